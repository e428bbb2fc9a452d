/*
 * Builds small icon theme trees in a temporary directory and checks which file FindThemedIcon
 * picks for a name and a size. The search directories and the theme list are settings of the whole
 * process, so the fixture points them at its own tree before each test and clears them afterwards.
 * Lookups settle the theme before the size: within the first theme that has the name, the exact
 * size wins, then the next larger, then the nearest smaller. A miss is reported as an empty
 * string.
 */
#include "shell/IconTheme.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class IconThemeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array is needed because mkdtemp replaces the X characters in place with the
        // name it chose.
        char pattern[] = "/tmp/icon-theme-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        shell::SetIconThemeDirectories({ m_root.string() });
        // An empty list leaves the default order, in which the tests expect Adwaita to come before
        // hicolor.
        shell::SetIconThemes({});
    }
    void TearDown() override
    {
        shell::SetIconThemeDirectories({});
        fs::remove_all(m_root);
    }
    // Returns the path a successful lookup should give, such as
    // m_root/Adwaita/16x16/places/folder.png. The content is no real image, as the tests compare
    // paths and decode nothing.
    fs::path Icon(const std::string& theme, int size, const std::string& context, const std::string& name)
    {
        const fs::path path
            = m_root / theme / (std::to_string(size) + "x" + std::to_string(size)) / context / (name + ".png");
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "png";
        return path;
    }
    fs::path m_root;
};

TEST_F(IconThemeTest, SizesThemesAndGenericFallbacks)
{
    const auto folder16 = Icon("Adwaita", 16, "places", "folder");
    const auto folder48 = Icon("Adwaita", 48, "places", "folder");
    const auto folder256 = Icon("Adwaita", 256, "places", "folder");
    const auto zipHicolor = Icon("hicolor", 32, "mimetypes", "application-zip");
    const auto generic = Icon("Adwaita", 32, "mimetypes", "image-x-generic");
    Icon("Adwaita", 32, "places", "folder-symbolic");
    // Bait for the "cabinet" case: if the generic name were tried for a name without a dash, this
    // file would be found.
    Icon("Adwaita", 32, "places", "cabinet-x-generic");
    fs::create_directories(m_root / "Adwaita" / "scalable" / "places");
    fs::create_directories(m_root / "Adwaita" / "32x32@2" / "places");
    std::ofstream(m_root / "Adwaita" / "32x32@2" / "places" / "folder.png") << "png";

    struct Case {
        const char* name;
        int size;
        fs::path expected;
    };
    // For image-jpeg the part before the dash gives image-x-generic, which exists at 32. An empty
    // expected path turns into the empty string that a failed lookup returns.
    const Case cases[] = {
        { "folder", 16, folder16 },
        { "folder", 48, folder48 },
        { "folder", 32, folder48 }, // no 32 (the @2 folder is not a size): the next larger
        { "folder", 300, folder256 }, // nothing larger: the nearest smaller
        { "application-zip", 32, zipHicolor }, // only hicolor has it
        { "image-jpeg", 32, generic }, // a type without its own icon
        { "audio-x-generic", 32, {} },
        { "cabinet", 32, {} }, // a name without a dash has no generic family
        { "", 32, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.size));
        EXPECT_EQ(shell::FindThemedIcon(c.name, c.size), c.expected.string());
    }
}

TEST_F(IconThemeTest, TheFirstThemeWithTheNameWins)
{
    const auto adwaita = Icon("Adwaita", 16, "places", "folder");
    Icon("hicolor", 48, "places", "folder");
    // The Adwaita icon of size 16 beats the exact 48 in hicolor, because sizes are compared only
    // within the chosen theme.
    EXPECT_EQ(shell::FindThemedIcon("folder", 48), adwaita.string());
    shell::SetIconThemes({ "hicolor", "Adwaita" });
    EXPECT_EQ(shell::FindThemedIcon("folder", 48), (m_root / "hicolor/48x48/places/folder.png").string());
}

// Only "<n>x<n>" folders are sizes: a scaled folder (even one whose halves match), a folder
// without an "x" or before it, a zero size and unequal halves are passed over.
TEST_F(IconThemeTest, FoldersThatAreNoPlainSizeArePassedOver)
{
    const auto folder48 = Icon("Adwaita", 48, "places", "folder");
    for (const char* label : { "32@2x32@2", "scalable", "x32", "0x0", "32x33", "32x" }) {
        fs::create_directories(m_root / "Adwaita" / label / "places");
        std::ofstream(m_root / "Adwaita" / label / "places" / "folder.png") << "png";
    }
    // The 48 folder is the one plain size here, so a request for 32 goes up to it. Had "32x33" or
    // "32x" been read as 32, its file would have been returned instead.
    EXPECT_EQ(shell::FindThemedIcon("folder", 32), folder48.string());
    // A size of zero or less finds nothing, although 48 would count as the next larger one.
    EXPECT_EQ(shell::FindThemedIcon("folder", 0), "");
    EXPECT_EQ(shell::FindThemedIcon("folder", -32), "");
}

} // namespace
