#include "DialogsTestSupport.h"

#include "core/app/ViewerStartup.h"
#include "common/registry/CRegistry.h"
#include "content/folders/CSupportFileFormat.h"

namespace viewer {

using namespace common;

using namespace content;

namespace {

constexpr char16_t kFormatKey[] = u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Format";

class FormatTableTest : public DialogsRegistryTest { };

// The viewer's start fills the current user's Format key and the process table from it.
TEST_F(FormatTableTest, StartUpLoadsTheUsersFormatKey)
{
    CRegistry registry(HKEY_CURRENT_USER);
    registry.WriteDword(kFormatKey, u"raw", 0);
    registry.WriteString(kFormatKey, u"heic", u"1");
    registry.WriteDword(kFormatKey, nullptr, 1);
    LoadFormatSettings();
    CSupportFileFormat& table = GetSupportFileFormat();
    EXPECT_TRUE(table.IsSupportedImage(u"/p/photo.RAW")) << "any DWORD value names a photo extension";
    EXPECT_FALSE(table.IsSupportedImage(u"/p/photo.heic")) << "a text value is skipped";

    // Without the marker the defaults come back, beside what the user added.
    registry.WriteDword(kFormatKey, nullptr, 0);
    LoadFormatSettings();
    DWORD flags = 0;
    EXPECT_TRUE(registry.ReadDword(kFormatKey, u"jpg", flags));
    EXPECT_EQ(flags, 5u);
    EXPECT_TRUE(registry.ReadDword(kFormatKey, u"psd", flags));
    EXPECT_EQ(flags, 4u);
    EXPECT_TRUE(registry.ReadDword(kFormatKey, u"raw", flags));
    EXPECT_TRUE(registry.ReadDword(kFormatKey, nullptr, flags));
    EXPECT_EQ(flags, 1u);
    EXPECT_TRUE(table.IsSupportedImage(u"a.wmf"));
}

} // namespace

} // namespace viewer
