#include "shlwapi.h"

#include "TempEnv.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string Apply(BOOL (*operation)(LPWSTR), std::u16string text, BOOL& result)
{
    WCHAR buffer[MAX_PATH] {};
    std::copy(text.begin(), text.end(), buffer);
    result = operation(buffer);
    return buffer;
}

TEST(ShellPaths, FindFileNameAndExtension)
{
    struct Case {
        const char16_t* path;
        const char16_t* name;
        const char16_t* extension;
    };
    const Case cases[] = {
        { u"/a/b/photo.jpg", u"photo.jpg", u".jpg" },
        { u"C:\\a\\b.TIF", u"b.TIF", u".TIF" },
        { u"archive.tar.gz", u"archive.tar.gz", u".gz" },
        { u"/a.b/noext", u"noext", u"" },
        { u"/a/.profile", u".profile", u".profile" },
        { u"", u"", u"" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::u16string(PathFindFileNameW(c.path)), c.name) << win32::ToUtf8(c.path);
        EXPECT_EQ(std::u16string(PathFindExtensionW(c.path)), c.extension) << win32::ToUtf8(c.path);
    }
}

TEST(ShellPaths, AppendJoinsWithOneSeparator)
{
    struct Case {
        const char16_t* path;
        const char16_t* more;
        const char16_t* expected;
    };
    const Case cases[] = {
        { u"/usr/share", u"Velora/Glimmora", u"/usr/share/Velora/Glimmora" },
        { u"/usr/share/", u"/x", u"/usr/share/x" },
        { u"C:\\Program Files", u"velora", u"C:\\Program Files\\velora" },
        { u"name", u"x", u"name/x" },
        { u"", u"x", u"x" },
    };
    for (const Case& c : cases) {
        WCHAR buffer[MAX_PATH] {};
        std::u16string path = c.path;
        std::copy(path.begin(), path.end(), buffer);
        EXPECT_TRUE(PathAppendW(buffer, c.more));
        EXPECT_EQ(std::u16string(buffer), c.expected);
    }
    WCHAR full[MAX_PATH] {};
    std::fill(full, full + 250, u'a');
    EXPECT_FALSE(PathAppendW(full, u"0123456789"));
    EXPECT_EQ(std::u16string(full), std::u16string(250, u'a'));
}

TEST(ShellPaths, RemoveFileSpecKeepsRoots)
{
    struct Case {
        const char16_t* path;
        const char16_t* expected;
        BOOL result;
    };
    const Case cases[] = {
        { u"/a/b/c.txt", u"/a/b", TRUE },
        { u"/a", u"/", TRUE },
        { u"/", u"/", FALSE },
        { u"C:\\dir\\file", u"C:\\dir", TRUE },
        { u"dir//file", u"dir", TRUE },
        { u"file", u"", TRUE },
    };
    for (const Case& c : cases) {
        BOOL result = FALSE;
        EXPECT_EQ(Apply(PathRemoveFileSpecW, c.path, result), c.expected) << win32::ToUtf8(c.path);
        EXPECT_EQ(result, c.result) << win32::ToUtf8(c.path);
    }
    WCHAR text[MAX_PATH] = u"/a";
    EXPECT_NE(PathAddBackslashW(text), nullptr);
    EXPECT_EQ(std::u16string(text), u"/a/");
}

class ShellPathFiles : public glimmora::test::TempEnvTest { };

TEST_F(ShellPathFiles, ExistenceAndFolders)
{
    glimmora::test::WriteFile(tempDir() / "f.txt", "x");
    std::u16string folder = win32::FromUtf8(tempDir().string());
    EXPECT_TRUE(PathFileExistsW(folder.c_str()));
    EXPECT_TRUE(PathIsDirectoryW(folder.c_str()));
    EXPECT_TRUE(PathFileExistsW((folder + u"\\f.txt").c_str()));
    EXPECT_FALSE(PathIsDirectoryW((folder + u"/f.txt").c_str()));
    EXPECT_FALSE(PathFileExistsW((folder + u"/none").c_str()));
    EXPECT_FALSE(PathFileExistsW(u""));
    EXPECT_FALSE(PathFileExistsW(nullptr));
}

} // namespace

struct HlsCase {
    COLORREF rgb;
    WORD h, l, s;
};

TEST(ShellColours, RgbToHlsOnTheDialogScale)
{
    const HlsCase cases[] = {
        { RGB(255, 0, 0), 0, 120, 240 }, { RGB(0, 255, 0), 80, 120, 240 }, { RGB(0, 0, 255), 160, 120, 240 },
        { RGB(255, 255, 0), 40, 120, 240 }, { RGB(0, 0, 0), 160, 0, 0 }, { RGB(255, 255, 255), 160, 240, 0 },
        { RGB(128, 128, 128), 160, 120, 0 }, // (256 * 240 + 255) / 510 = 120.97 rounds down
        { RGB(128, 0, 0), 0, 60, 240 }, { RGB(255, 128, 128), 0, 180, 240 },
        { RGB(255, 0, 8), 239, 120, 240 }, // a hue below 0 wraps to the top of the scale
        { RGB(255, 0, 1), 0, 120, 240 }, // too little blue to move the hue
    };
    for (const auto& c : cases) {
        WORD h = 999, l = 999, s = 999;
        ColorRGBToHLS(c.rgb, &h, &l, &s);
        EXPECT_EQ(h, c.h) << std::hex << c.rgb;
        EXPECT_EQ(l, c.l) << std::hex << c.rgb;
        EXPECT_EQ(s, c.s) << std::hex << c.rgb;
    }
}

TEST(ShellColours, HlsToRgbAndBack)
{
    const HlsCase cases[] = {
        { RGB(255, 0, 0), 0, 120, 240 }, { RGB(255, 255, 0), 40, 120, 240 }, { RGB(0, 255, 255), 120, 120, 240 },
        { RGB(128, 0, 0), 0, 60, 240 }, { RGB(255, 0, 0), 240, 120, 240 }, // 240 is the same hue as 0
        { RGB(0, 0, 0), 80, 0, 240 }, { RGB(255, 255, 255), 80, 240, 100 }, { RGB(128, 128, 128), 10, 120, 0 },
        { RGB(255, 255, 255), 0, 500, 0 }, // out-of-range levels are clamped
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorHLSToRGB(c.h, c.l, c.s), c.rgb) << c.h << " " << c.l << " " << c.s;

    // Every basic colour of the dialog survives the trip both ways.
    for (COLORREF rgb : { RGB(0, 128, 128), RGB(128, 0, 128), RGB(192, 192, 192), RGB(255, 0, 255), RGB(0, 128, 0) }) {
        WORD h = 0, l = 0, s = 0;
        ColorRGBToHLS(rgb, &h, &l, &s);
        EXPECT_EQ(ColorHLSToRGB(h, l, s), rgb) << std::hex << rgb;
    }
}
