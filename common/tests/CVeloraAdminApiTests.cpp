/*
 * Checks that the administrator API does nothing until it is initialised and then carries out file
 * and HKEY_CLASSES_ROOT changes. Its answers are not taken on their own: most effects are
 * confirmed through the file system or direct registry calls. One test uses a fresh object, the
 * other the shared instance, which is initialised there.
 */
#include "common/system/CVeloraAdminApi.h"

#include "RegistryTestSupport.h"

#include "winutf.h"

#include <filesystem>

using namespace common;

namespace fs = std::filesystem;

namespace {

class AdminOperations : public RegistryTest {
protected:
    std::u16string Wide(const fs::path& path) const { return win32::FromUtf8(path.string()); }
};

TEST_F(AdminOperations, NothingHappensBeforeInitialisation)
{
    // A local object is needed here: the shared instance could already have been initialised by
    // another test in the same process.
    CVeloraAdminApi api;
    EXPECT_FALSE(api.IsUsable());
    EXPECT_FALSE(api.CreateDirectory(Wide(tempDir() / "made").c_str()));
    EXPECT_FALSE(fs::exists(tempDir() / "made"));
    EXPECT_FALSE(api.RegSetValue(HKEY_CLASSES_ROOT, u"glimmora", REG_SZ, nullptr, u"x", 1));
    HKEY none = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"glimmora", 0, KEY_READ, &none), ERROR_SUCCESS);
}

TEST_F(AdminOperations, WorkDirectlyOnceUsable)
{
    CVeloraAdminApi& api = CVeloraAdminApi::GetInstance();
    EXPECT_EQ(&api, &CVeloraAdminApi::GetInstance());
    // An ASSERT, since everything below depends on a usable instance.
    ASSERT_TRUE(api.Initialize());
    EXPECT_TRUE(api.IsUsable());

    fs::path folder = tempDir() / "protected";
    EXPECT_TRUE(api.CreateDirectory(Wide(folder).c_str()));
    EXPECT_TRUE(fs::is_directory(folder));
    glimmora::test::WriteFile(tempDir() / "src.bin", "payload");
    EXPECT_TRUE(api.CopyFile(Wide(tempDir() / "src.bin").c_str(), Wide(folder / "dst.bin").c_str()));
    EXPECT_EQ(glimmora::test::ReadFile(folder / "dst.bin"), "payload");
    // An existing target is overwritten.
    glimmora::test::WriteFile(tempDir() / "src.bin", "second");
    EXPECT_TRUE(api.CopyFile(Wide(tempDir() / "src.bin").c_str(), Wide(folder / "dst.bin").c_str()));
    EXPECT_EQ(glimmora::test::ReadFile(folder / "dst.bin"), "second");
    EXPECT_TRUE(api.DeleteFile(Wide(folder / "dst.bin").c_str()));
    EXPECT_FALSE(fs::exists(folder / "dst.bin"));
    EXPECT_FALSE(api.DeleteFile(Wide(folder / "dst.bin").c_str()));

    // The protocol handler text: 5 characters given, stored with a terminator.
    const char16_t* key = u"glimmora\\shell\\open\\command";
    EXPECT_TRUE(api.RegSetValue(HKEY_CLASSES_ROOT, key, REG_SZ, nullptr, u"a \"b\"", 5));
    DWORD type = 0;
    char16_t text[16] {};
    // In and out value: the call takes the buffer size in bytes and replaces it with the size of
    // the data.
    DWORD size = sizeof text;
    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &opened), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(opened, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
    RegCloseKey(opened);
    EXPECT_EQ(type, REG_SZ);
    // Five characters and the added terminator at two bytes each make 12, though the length passed
    // in was 5.
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(std::u16string(text), u"a \"b\"");

    // One value goes, the key stays; a value that is not there is a failure.
    EXPECT_TRUE(api.RegSetValue(HKEY_CLASSES_ROOT, key, REG_SZ, u"Other", u"x", 1));
    EXPECT_TRUE(api.RegDelValue(HKEY_CLASSES_ROOT, key, u"Other"));
    EXPECT_FALSE(api.RegDelValue(HKEY_CLASSES_ROOT, key, u"Other"));
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &opened), ERROR_SUCCESS);
    // The earlier query left 12 here, so the full buffer size is set again before the next one.
    size = sizeof text;
    // A null name reads the key's default value, which must have survived the removal of "Other".
    EXPECT_EQ(RegQueryValueExW(opened, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
    RegCloseKey(opened);

    // One call removes the key together with the shell\open\command keys below it.
    EXPECT_TRUE(api.RegDelKey(HKEY_CLASSES_ROOT, u"glimmora"));
    HKEY gone = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"glimmora", 0, KEY_READ, &gone), ERROR_SUCCESS);
    // An empty name would mean the root itself, so it is refused.
    EXPECT_FALSE(api.RegDelKey(HKEY_CLASSES_ROOT, u""));
}

} // namespace
