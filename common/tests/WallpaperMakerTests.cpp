/*
 * Checks how CWallpaperMaker turns a photo into the wallpaper bitmap, the Control Panel\Desktop
 * values and the commands for the running desktop, and how it composes a preview. Marked paints a
 * picture, Photo saves it in the test's folder, and the maker under test gets FakeDesktop as its
 * command runner, so no real desktop is changed. The environment variable, the registry, the data
 * folder setting and the monitors are shared by the whole process, so the fixture resets them
 * around each test. The preview tests add a fixed monitor and read the composed bitmap back
 * through PreviewCapture.
 */
#include "common/photo/CWallpaperMaker.h"

#include "common/files/AppFolders.h"
#include "common/text/AppText.h"
#include "common/registry/CRegistry.h"

#include "ExifFiles.h"
#include "TempEnv.h"

#include "ltfil.h"
#include "ltkrn.h"
#include "user/UserBackend.h"
#include "usertest.h"
#include "wingdi.h"
#include "winreg.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

using namespace common;

using glimmora::test::WriteExif;
namespace fs = std::filesystem;

namespace {

// Each pair of these colours differs by at least 100 in some channel, far beyond the default
// tolerance of Near, so JPEG loss cannot make one pass for another. Red and grey, for example, are
// 230 - 128 = 102 apart in red.
constexpr COLORREF kRed = RGB(230, 20, 20);
constexpr COLORREF kGreen = RGB(20, 200, 20);
constexpr COLORREF kBlue = RGB(20, 20, 220);
constexpr COLORREF kGrey = RGB(128, 128, 128);

// The maker and the imaging kit take UTF-16 paths while the path holds UTF-8 bytes, so the Korean
// wallpaper name has to be decoded rather than widened byte by byte.
std::u16string U16(const fs::path& p)
{
    return DecodeUtf8(p.string());
}

// Each channel is compared by itself, so a large error in one cannot be hidden by the other two.
// The default of 40 allows for JPEG loss; tests on scaled PNG pictures pass 8.
bool Near(COLORREF a, COLORREF b, int tolerance = 40)
{
    return std::abs(int(GetRValue(a)) - int(GetRValue(b))) <= tolerance
        && std::abs(int(GetGValue(a)) - int(GetGValue(b))) <= tolerance
        && std::abs(int(GetBValue(a)) - int(GetBValue(b))) <= tolerance;
}

// Grey with a red 8 x 8 block at the stored top-left corner and a green one at the top-right.
LTBITMAP Marked(int32_t w, int32_t h, COLORREF fill = kGrey)
{
    LTBITMAP b;
    LtCreateBitmap(&b, TYPE_CONV, w, h, 24, ORDER_BGR, nullptr, TOP_LEFT);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            COLORREF c = fill;
            // The marks are painted only on the default grey, so a picture filled with kBlue is
            // one plain colour. Below a width of 16 the blocks overlap and red wins: at width 10,
            // columns 0 to 7 are red and only 8 and 9 are green.
            if (fill == kGrey && y < 8 && x < 8)
                c = kRed;
            else if (fill == kGrey && y < 8 && x >= w - 8)
                c = kGreen;
            // Rows are stepped by BytesPerLine rather than w * 3, so padding at the end of a row
            // is skipped. The bitmap was created as ORDER_BGR, hence blue goes first.
            uint8_t* p = b.Data + size_t(b.BytesPerLine) * y + size_t(x) * 3;
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    return b;
}

// Records every command and answers from a script of exit codes and outputs.
struct FakeDesktop {
    std::vector<std::vector<std::string>> commands;
    std::map<std::string, std::string> outputs; // by the command's words joined with blanks
    std::string failOn; // a command starting with this fails
    int failCode { 1 };

    // The returned function captures this, so the FakeDesktop has to stay alive and in place for
    // as long as a maker can still run commands through it.
    DesktopCommandRunner Runner()
    {
        return [this](const std::vector<std::string>& argv, std::string* output) {
            // Recording comes before the outcome is decided, so a refused command is counted as
            // well.
            commands.push_back(argv);
            std::string joined;
            for (const auto& a : argv)
                joined += (joined.empty() ? "" : " ") + a;
            // The lookup by count keeps operator[] from adding empty entries, and leaves the
            // caller's output alone for a command that has no scripted text.
            if (output && outputs.count(joined))
                *output = outputs[joined];
            // Calling rfind with position 0 is a "starts with" test. An empty failOn would match
            // every command, so it is ruled out first and means that nothing fails.
            if (!failOn.empty() && joined.rfind(failOn, 0) == 0)
                return failCode;
            return 0;
        };
    }
};

class WallpaperTest : public glimmora::test::TempEnvTest {
protected:
    // The desktop name of the machine running the tests has to go, or tests that expect no
    // commands would depend on it. DataFolder() is deliberately not created here: a write needs it
    // to exist, and one test relies on its absence.
    void SetUp() override
    {
        win32::ResetRegistryForTests();
        glimmora::detail::ResetUserDataFolderForTests();
        unsetenv("XDG_CURRENT_DESKTOP");
        fs::create_directories(Dir());
    }
    void TearDown() override
    {
        unsetenv("XDG_CURRENT_DESKTOP");
        // WallpaperPreviewTest installs its own monitor and has no TearDown, so the monitors are
        // put back here for both fixtures.
        user::test::ResetMonitors();
        win32::ResetRegistryForTests();
        glimmora::detail::ResetUserDataFolderForTests();
    }

    fs::path Dir() const { return root() / "pics"; }
    fs::path DataFolder() const { return m_env.dataHome() / "Velora" / "Glimmora"; }
    fs::path WallpaperFile() const { return DataFolder() / "Glimmora 바탕화면.bmp"; }

    // With orientation 0 no Exif tag is written at all, which is not the same file as one tagged
    // 1. A failed save is reported by EXPECT and the test goes on with the path.
    fs::path Photo(const std::string& name, const LTBITMAP& b, int orientation = 0, int format = FILE_JPEG)
    {
        const fs::path path = Dir() / name;
        EXPECT_EQ(LtSaveFile(U16(path).c_str(), &b, format, 24, 2, nullptr), LT_SUCCESS);
        if (orientation)
            WriteExif(path, { { "Exif.Image.Orientation", std::to_string(orientation) } });
        return path;
    }

    // An empty result stands for a value that is absent or empty; callers cannot tell these two
    // apart.
    static std::u16string Desktop(const char16_t* name)
    {
        std::u16string text;
        CRegistry(HKEY_CURRENT_USER).ReadString(u"Control Panel\\Desktop", name, text);
        return text;
    }

    // Loads a picture for pixel checks. Only the two unrotated perspectives are accepted, because
    // any other would mean that the file itself is not upright. Applying the orientation
    // afterwards lets callers count rows from the top whichever way the file stores them.
    static LTBITMAP LoadStored(const fs::path& path)
    {
        LTBITMAP b;
        EXPECT_EQ(LtLoadFile(U16(path).c_str(), &b, 24, ORDER_BGR, nullptr, nullptr), LT_SUCCESS);
        EXPECT_EQ(b.ViewPerspective == TOP_LEFT || b.ViewPerspective == BOTTOM_LEFT, true);
        LtApplyOrientation(&b);
        return b;
    }
};

TEST_F(WallpaperTest, FileLivesInTheDataFolder)
{
    EXPECT_EQ(CWallpaperMaker::GetWallpaperFilePath(), U16(DataFolder()) + u"/Glimmora 바탕화면.bmp");
}

// Runs one maker through the styles in turn, each call replacing the file and values of the one
// before. Tile gives TileWallpaper 1 and WallpaperStyle 0, centre gives 0 and 0, stretch gives 0
// and 2.
TEST_F(WallpaperTest, WritesTheBitmapAndTheDesktopValues)
{
    fs::create_directories(DataFolder());
    const fs::path photo = Photo("photo.jpg", Marked(64, 40));
    FakeDesktop desktop;
    CWallpaperMaker maker(desktop.Runner());

    ASSERT_EQ(maker.SetWallpaperFromFile(U16(photo).c_str(), kWallpaperTile, 0), 1);
    ASSERT_TRUE(fs::exists(WallpaperFile()));
    EXPECT_EQ(Desktop(u"TileWallpaper"), u"1");
    EXPECT_EQ(Desktop(u"WallpaperStyle"), u"0");
    LTFILEINFO info;
    ASSERT_EQ(LtFileInfo(U16(WallpaperFile()).c_str(), &info, 0, nullptr), LT_SUCCESS);
    EXPECT_EQ(info.Format, FILE_BMP);
    EXPECT_EQ(info.BitsPerPixel, 24);
    EXPECT_TRUE(desktop.commands.empty()); // no known desktop: only written

    // Another size and colour than the first photo, so a wallpaper file left over from the
    // previous call would be noticed.
    const fs::path other = Photo("other.jpg", Marked(30, 20, kBlue));
    ASSERT_EQ(maker.SetWallpaperFromFile(U16(other).c_str(), kWallpaperCenter, 0), 1);
    EXPECT_EQ(Desktop(u"TileWallpaper"), u"0");
    EXPECT_EQ(Desktop(u"WallpaperStyle"), u"0");
    LTBITMAP written = LoadStored(WallpaperFile());
    EXPECT_EQ(written.Width, 30);
    EXPECT_TRUE(Near(LtGetPixelColor(&written, 10, 10), kBlue));

    ASSERT_EQ(maker.SetWallpaperFromFile(U16(other).c_str(), kWallpaperStretch, 0), 1);
    EXPECT_EQ(Desktop(u"WallpaperStyle"), u"2");
    EXPECT_EQ(Desktop(u"TileWallpaper"), u"0");
    // Style 7 is none of the known ones. The call still succeeds, but the values "2" and "0" from
    // the stretch call must be gone rather than left behind.
    ASSERT_EQ(maker.SetWallpaperFromFile(U16(other).c_str(), 7, 0), 1);
    EXPECT_EQ(Desktop(u"WallpaperStyle"), u"");
    EXPECT_EQ(Desktop(u"TileWallpaper"), u"");
}

TEST_F(WallpaperTest, FailuresChangeNothing)
{
    // With a known desktop set, a maker that got past the failure would send commands, which is
    // what gives the checks for an empty command list their meaning.
    setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    FakeDesktop desktop;
    CWallpaperMaker maker(desktop.Runner());
    const fs::path photo = Photo("photo.jpg", Marked(16, 16));

    // The data folder does not exist yet.
    EXPECT_EQ(maker.SetWallpaperFromFile(U16(photo).c_str(), kWallpaperTile, 0), -1);
    EXPECT_FALSE(fs::exists(WallpaperFile()));
    EXPECT_EQ(Desktop(u"TileWallpaper"), u"");
    EXPECT_TRUE(desktop.commands.empty());

    // A photo that does not load.
    fs::create_directories(DataFolder());
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the maker tries to load it.
    std::ofstream(Dir() / "broken.jpg") << "not a picture";
    EXPECT_EQ(maker.SetWallpaperFromFile(U16(Dir() / "broken.jpg").c_str(), kWallpaperTile, 0), -1);
    EXPECT_EQ(maker.SetWallpaperFromFile(nullptr, kWallpaperTile, 0), -1);
    EXPECT_FALSE(fs::exists(WallpaperFile()));
    EXPECT_TRUE(desktop.commands.empty());
    EXPECT_EQ(maker.SetWallpaperFromBitmap(nullptr, kWallpaperTile), -1);
    // Loading refuses a missing path or picture before reading anything.
    LTBITMAP image {};
    EXPECT_FALSE(CWallpaperMaker::LoadWallpaperImage(nullptr, &image, 0));
    EXPECT_FALSE(CWallpaperMaker::LoadWallpaperImage(u"", &image, 0));
    EXPECT_FALSE(CWallpaperMaker::LoadWallpaperImage(U16(photo).c_str(), nullptr, 0));
}

TEST_F(WallpaperTest, TheDesktopRefusingIsReported)
{
    fs::create_directories(DataFolder());
    setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    const fs::path photo = Photo("photo.jpg", Marked(16, 16));
    // 1 stands for a command that ran and refused, -1 for one that could not be started, as
    // RunDesktopCommand reports them. The maker must answer -1 to both.
    for (int code : { 1, -1 }) {
        SCOPED_TRACE(code);
        FakeDesktop desktop;
        // The blank at the end matters: without it the prefix would also match the
        // picture-uri-dark key.
        desktop.failOn = "gsettings set org.gnome.desktop.background picture-uri ";
        desktop.failCode = code;
        CWallpaperMaker maker(desktop.Runner());
        EXPECT_EQ(maker.SetWallpaperFromFile(U16(photo).c_str(), kWallpaperCenter, 0), -1);
        // The file was written before the desktop was asked; nothing more was asked after the refusal.
        EXPECT_TRUE(fs::exists(WallpaperFile()));
        // The two are the list-keys query and the refused picture-uri; picture-options is not sent
        // any more.
        EXPECT_EQ(desktop.commands.size(), 2u);
    }
}

TEST_F(WallpaperTest, ArgumentVectorsPerDesktop)
{
    fs::create_directories(DataFolder());
    const std::string folder = DataFolder().string();
    // The expected address is built from the folder name as it stands, so the folder may hold only
    // characters that need no percent escape. A temporary folder with a blank in its name would
    // stop the test here instead of producing confusing differences.
    ASSERT_EQ(folder.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/-_.~"),
        std::string::npos);
    // The same file in the two forms desktops take: MATE, KDE and Xfce get the plain UTF-8 path,
    // GNOME and Cinnamon the file address. In the address the blank becomes %20 and each Korean
    // syllable, three bytes long, becomes three escapes.
    const std::string path = folder + "/Glimmora \xEB\xB0\x94\xED\x83\x95\xED\x99\x94\xEB\xA9\xB4.bmp";
    const std::string uri = "file://" + folder + "/Glimmora%20%EB%B0%94%ED%83%95%ED%99%94%EB%A9%B4.bmp";
    const std::string gnome = "org.gnome.desktop.background";
    using Commands = std::vector<std::vector<std::string>>;
    // Only the last-image lines select a backdrop, so color-style leads to no command. The first
    // monitor already has an image-style, which is simply set; monitorHDMI-1 has none, so there
    // the expected command creates it with -n and a type.
    const std::string xfceList = "/backdrop/screen0/monitor0/workspace0/color-style\n"
                                 "/backdrop/screen0/monitor0/workspace0/image-style\n"
                                 "/backdrop/screen0/monitor0/workspace0/last-image\n"
                                 "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n";
    // Each row gives the desktop name, the style, the scripted outputs and the exact commands in
    // order. The dark picture is set only if list-keys names its key. Style 9 is unknown, so the
    // picture is set and picture-options is left alone. Weston is not a known desktop: no command
    // is sent and the call still succeeds.
    const struct {
        const char* desktop;
        int style;
        std::map<std::string, std::string> outputs;
        Commands expected;
    } cases[] = {
        { "GNOME", kWallpaperTile,
            { { "gsettings list-keys " + gnome, "picture-options\npicture-uri\npicture-uri-dark\n" } },
            { { "gsettings", "list-keys", gnome }, { "gsettings", "set", gnome, "picture-uri", uri },
                { "gsettings", "set", gnome, "picture-uri-dark", uri },
                { "gsettings", "set", gnome, "picture-options", "wallpaper" } } },
        { "ubuntu:GNOME", kWallpaperCenter, { { "gsettings list-keys " + gnome, "picture-options\npicture-uri\n" } },
            { { "gsettings", "list-keys", gnome }, { "gsettings", "set", gnome, "picture-uri", uri },
                { "gsettings", "set", gnome, "picture-options", "centered" } } },
        { "Budgie:GNOME", 9, {},
            { { "gsettings", "list-keys", gnome }, { "gsettings", "set", gnome, "picture-uri", uri } } },
        { "X-Cinnamon", kWallpaperStretch, {},
            { { "gsettings", "set", "org.cinnamon.desktop.background", "picture-uri", uri },
                { "gsettings", "set", "org.cinnamon.desktop.background", "picture-options", "stretched" } } },
        { "MATE", kWallpaperTile, {},
            { { "gsettings", "set", "org.mate.background", "picture-filename", path },
                { "gsettings", "set", "org.mate.background", "picture-options", "wallpaper" } } },
        { "KDE", kWallpaperCenter, {}, { { "plasma-apply-wallpaperimage", path } } },
        { "XFCE", kWallpaperCenter, { { "xfconf-query -c xfce4-desktop -l", xfceList } },
            { { "xfconf-query", "-c", "xfce4-desktop", "-l" },
                { "xfconf-query", "-c", "xfce4-desktop", "-p", "/backdrop/screen0/monitor0/workspace0/last-image", "-s",
                    path },
                { "xfconf-query", "-c", "xfce4-desktop", "-p", "/backdrop/screen0/monitor0/workspace0/image-style",
                    "-s", "1" },
                { "xfconf-query", "-c", "xfce4-desktop", "-p", "/backdrop/screen0/monitorHDMI-1/workspace0/last-image",
                    "-s", path },
                { "xfconf-query", "-c", "xfce4-desktop", "-p", "/backdrop/screen0/monitorHDMI-1/workspace0/image-style",
                    "-n", "-t", "int", "-s", "1" } } },
        { "Weston", kWallpaperTile, {}, {} },
    };
    const fs::path photo = Photo("photo.jpg", Marked(16, 16));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktop);
        setenv("XDG_CURRENT_DESKTOP", c.desktop, 1);
        // A new recorder for each row, so the commands of earlier desktops do not add up in the
        // comparison.
        FakeDesktop desktop;
        desktop.outputs = c.outputs;
        CWallpaperMaker maker(desktop.Runner());
        EXPECT_EQ(maker.SetWallpaperFromFile(U16(photo).c_str(), c.style, 0), 1);
        EXPECT_EQ(desktop.commands, c.expected);
    }

    // Xfce without any backdrop to set: the desktop did not take the picture.
    setenv("XDG_CURRENT_DESKTOP", "XFCE", 1);
    // No output is scripted, so the property list comes back empty. This differs from the Weston
    // row: here a known desktop was asked and nothing could be set, which counts as a failure.
    FakeDesktop empty;
    CWallpaperMaker maker(empty.Runner());
    EXPECT_EQ(maker.SetWallpaperFromFile(U16(photo).c_str(), kWallpaperTile, 0), -1);
}

TEST_F(WallpaperTest, ClearingTakesThePictureOffPerDesktop)
{
    using Commands = std::vector<std::vector<std::string>>;
    // Clearing goes by image-style, where setting goes by last-image. So monitor1, which has no
    // last-image, is still cleared, and the last-image of monitor0 leads to no command.
    const std::string xfceList = "/backdrop/screen0/monitor0/workspace0/image-style\n"
                                 "/backdrop/screen0/monitor0/workspace0/last-image\n"
                                 "/backdrop/screen0/monitor1/workspace0/image-style\n";
    // The result tells whether the picture is off. KDE gives FALSE without any command, and Xfce
    // gives FALSE when the list names no image-style, while DesktopKind::None has nothing to do
    // and gives TRUE.
    const struct {
        DesktopKind desktop;
        std::map<std::string, std::string> outputs;
        BOOL result;
        Commands expected;
    } cases[] = {
        { DesktopKind::Gnome, {}, TRUE,
            { { "gsettings", "set", "org.gnome.desktop.background", "picture-options", "none" } } },
        { DesktopKind::Cinnamon, {}, TRUE,
            { { "gsettings", "set", "org.cinnamon.desktop.background", "picture-options", "none" } } },
        { DesktopKind::Mate, {}, TRUE, { { "gsettings", "set", "org.mate.background", "picture-options", "none" } } },
        { DesktopKind::Kde, {}, FALSE, {} },
        { DesktopKind::Xfce, { { "xfconf-query -c xfce4-desktop -l", xfceList } }, TRUE,
            { { "xfconf-query", "-c", "xfce4-desktop", "-l" },
                { "xfconf-query", "-c", "xfce4-desktop", "-p", "/backdrop/screen0/monitor0/workspace0/image-style",
                    "-s", "0" },
                { "xfconf-query", "-c", "xfce4-desktop", "-p", "/backdrop/screen0/monitor1/workspace0/image-style",
                    "-s", "0" } } },
        { DesktopKind::Xfce, {}, FALSE, { { "xfconf-query", "-c", "xfce4-desktop", "-l" } } },
        { DesktopKind::None, {}, TRUE, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.desktop));
        FakeDesktop desktop;
        desktop.outputs = c.outputs;
        CWallpaperMaker maker(desktop.Runner());
        // The desktop kind is passed in, so this test does not set XDG_CURRENT_DESKTOP.
        EXPECT_EQ(maker.ClearWallpaper(c.desktop), c.result);
        EXPECT_EQ(desktop.commands, c.expected);
    }
    FakeDesktop refusing;
    refusing.failOn = "gsettings";
    EXPECT_FALSE(CWallpaperMaker(refusing.Runner()).ClearWallpaper(DesktopKind::Gnome));
}

TEST(DesktopCommand, RunsTheArgumentVectorWithoutAShell)
{
    std::string output;
    // printf repeats its format for every further argument, so each argument comes out followed by
    // a bar. A shell would have split "a b", ended the command at the semicolon and replaced $HOME
    // and `x`; here all four arrive unchanged.
    EXPECT_EQ(RunDesktopCommand({ "printf", "%s|", "a b", "c;d", "$HOME", "`x`" }, &output), 0);
    EXPECT_EQ(output, "a b|c;d|$HOME|`x`|");
    // A program's own exit code is passed on, while -1 is kept for a program that cannot be
    // started or an empty argument vector.
    EXPECT_EQ(RunDesktopCommand({ "false" }, nullptr), 1);
    EXPECT_EQ(RunDesktopCommand({ "glimmora-no-such-program" }, nullptr), -1);
    EXPECT_EQ(RunDesktopCommand({}, nullptr), -1);
}

TEST_F(WallpaperTest, TheWrittenPictureIsUprightForEveryOrientation)
{
    fs::create_directories(DataFolder());
    FakeDesktop desktop;
    CWallpaperMaker maker(desktop.Runner());
    // Where the stored top-left (red) and top-right (green) blocks are shown: x and y as 0 or 1
    // for the left/top and right/bottom side.
    const struct {
        int orientation;
        int redX, redY, greenX, greenY;
    } cases[] = {
        { 1, 0, 0, 1, 0 }, { 2, 1, 0, 0, 0 }, { 3, 1, 1, 0, 1 }, { 4, 0, 1, 1, 1 }, { 5, 0, 0, 0, 1 },
        { 6, 1, 0, 1, 1 }, // turned clockwise
        { 7, 1, 1, 1, 0 }, { 8, 0, 1, 0, 0 }, // turned anticlockwise
    };
    constexpr int kW = 64, kH = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        const fs::path photo = Photo("o" + std::to_string(c.orientation) + ".jpg", Marked(kW, kH), c.orientation);
        ASSERT_EQ(maker.SetWallpaperFromFile(U16(photo).c_str(), kWallpaperCenter, 0), 1);
        LTBITMAP shown = LoadStored(WallpaperFile());
        // Orientations 5 to 8 swap the sides, so the 64 x 40 photo has to be written as 40 x 64.
        const bool turned = c.orientation >= 5;
        ASSERT_EQ(shown.Width, turned ? kH : kW);
        ASSERT_EQ(shown.Height, turned ? kW : kH);
        // Samples three pixels in from the chosen edges, 3 or 60 on a side of 64, which is inside
        // the 8 x 8 block and clear of its blurred border. LtGetPixelColor takes the row before
        // the column.
        auto at = [&](int sideX, int sideY) {
            return LtGetPixelColor(&shown, sideY ? shown.Height - 4 : 3, sideX ? shown.Width - 4 : 3);
        };
        EXPECT_TRUE(Near(at(c.redX, c.redY), kRed));
        EXPECT_TRUE(Near(at(c.greenX, c.greenY), kGreen));

        // The same pixels the kit shows for the photo.
        LTBITMAP expected;
        // Exact equality is possible although the photo is a JPEG: both pictures come from
        // decoding the same file, and the 24-bit bitmap adds no loss of its own.
        ASSERT_EQ(LtLoadFile(U16(photo).c_str(), &expected, 24, ORDER_BGR, nullptr, nullptr), LT_SUCCESS);
        ASSERT_EQ(LtApplyOrientation(&expected), LT_SUCCESS);
        for (int32_t y = 0; y < shown.Height; y += 5)
            for (int32_t x = 0; x < shown.Width; x += 5)
                ASSERT_EQ(LtGetPixelColor(&shown, y, x), LtGetPixelColor(&expected, y, x)) << x << "," << y;

        // Without rotation the picture is written as stored.
        ASSERT_EQ(maker.SetWallpaperFromFile(U16(photo).c_str(), kWallpaperCenter, 1), 1);
        // The last argument 1 turned rotation off, so for every orientation the width stays 64,
        // with red at the left and green at the right of the top rows.
        LTBITMAP stored = LoadStored(WallpaperFile());
        EXPECT_EQ(stored.Width, kW);
        EXPECT_TRUE(Near(LtGetPixelColor(&stored, 3, 3), kRed));
        EXPECT_TRUE(Near(LtGetPixelColor(&stored, 3, kW - 4), kGreen));
    }
}

} // namespace

namespace {

// Copies the composed desktop out of the GDI bitmap handed to the preview.
struct PreviewCapture {
    int width { 0 };
    int height { 0 };
    std::vector<uint32_t> pixels; // 0x00RRGGBB, top row first
    int calls { 0 };

    // The returned function writes into this object, so the capture must outlive the call it is
    // passed to. It answers TRUE only if every row was copied.
    CWallpaperMaker::PreviewTarget Target()
    {
        return [this](HBITMAP bitmap) -> BOOL {
            // Counted before any check, so a call with a null bitmap shows up too and calls == 0
            // proves that the target was not reached.
            ++calls;
            BITMAP info {};
            if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info))
                return FALSE;
            width = info.bmWidth;
            height = info.bmHeight;
            BITMAPINFO header {};
            header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            header.bmiHeader.biWidth = width;
            // A negative height asks for the rows from the top down, which lets At use y * width +
            // x without flipping.
            header.bmiHeader.biHeight = -height;
            header.bmiHeader.biPlanes = 1;
            // At 32 bits a row needs no padding, so one uint32_t for each pixel is exactly the
            // room GetDIBits fills.
            header.bmiHeader.biBitCount = 32;
            header.bmiHeader.biCompression = BI_RGB;
            pixels.assign(size_t(width) * height, 0);
            HDC dc = CreateCompatibleDC(nullptr);
            const int rows = GetDIBits(dc, bitmap, 0, UINT(height), pixels.data(), &header, DIB_RGB_COLORS);
            DeleteDC(dc);
            return rows == height;
        };
    }
    // Rebuilds the colour because a DIB pixel keeps red in the high byte and COLORREF keeps it in
    // the low one. The position is not checked, so a capture has to have succeeded first.
    COLORREF At(int x, int y) const
    {
        const uint32_t p = pixels[size_t(y) * width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
};

class WallpaperPreviewTest : public WallpaperTest {
protected:
    void SetUp() override
    {
        WallpaperTest::SetUp();
        // The work area is 40 rows shorter than the monitor. The sizes expected below use the full
        // 1024 rows, so a preview based on the work area would fail.
        user::test::SetMonitors(
            { user::DisplayMonitor { { 0, 0, 1280, 1024 }, { 0, 0, 1280, 984 }, true, u"\\\\.\\DISPLAY1" } });
    }
};

TEST_F(WallpaperPreviewTest, CentredPhotoLargerThanTheScreenIsFitted)
{
    const fs::path photo = Photo("wide.png", Marked(4000, 1000, kBlue), 0, FILE_PNG);
    PreviewCapture capture;
    FakeDesktop desktop;
    CWallpaperMaker maker(desktop.Runner());
    // The width decides the scale: 1280 / 4000 = 0.32 gives 320 rows, and (1024 - 320) / 2 = 352
    // rows of background stay above and below.
    ASSERT_EQ(maker.ComposeWallpaperPreview(U16(photo).c_str(), capture.Target(), kWallpaperCenter, 0), 1);
    ASSERT_EQ(capture.width, 1280);
    ASSERT_EQ(capture.height, 1024);
    const COLORREF background = GetSysColor(COLOR_BACKGROUND);
    // 1280 x 320 in the middle: rows 352 to 671.
    EXPECT_TRUE(Near(capture.At(640, 512), kBlue, 8));
    EXPECT_TRUE(Near(capture.At(0, 352), kBlue, 8));
    EXPECT_TRUE(Near(capture.At(1279, 671), kBlue, 8));
    EXPECT_EQ(capture.At(640, 351), background);
    EXPECT_EQ(capture.At(640, 672), background);
    EXPECT_EQ(CWallpaperMaker::FitWallpaperSize(4000, 1000, 1280, 1024, kWallpaperCenter).cy, 320);
}

TEST_F(WallpaperPreviewTest, CentredSmallPhotoKeepsItsSize)
{
    const fs::path photo = Photo("small.png", Marked(100, 50, kBlue), 0, FILE_PNG);
    PreviewCapture capture;
    FakeDesktop desktop;
    CWallpaperMaker maker(desktop.Runner());
    // A photo that fits is not enlarged. Its corner is at (1280 - 100) / 2 = 590 and (1024 - 50) /
    // 2 = 487, and since a PNG drawn unscaled loses nothing, the colours are compared exactly.
    ASSERT_EQ(maker.ComposeWallpaperPreview(U16(photo).c_str(), capture.Target(), kWallpaperCenter, 0), 1);
    const COLORREF background = GetSysColor(COLOR_BACKGROUND);
    // (590, 487) to (690, 537).
    EXPECT_EQ(capture.At(590, 487), kBlue);
    EXPECT_EQ(capture.At(689, 536), kBlue);
    EXPECT_EQ(capture.At(589, 500), background);
    EXPECT_EQ(capture.At(690, 500), background);
    EXPECT_EQ(capture.At(600, 486), background);
    EXPECT_EQ(capture.At(600, 537), background);
}

TEST_F(WallpaperPreviewTest, StretchedFillsAndTiledRepeats)
{
    const fs::path photo = Photo("tile.png", Marked(100, 50), 0, FILE_PNG);
    PreviewCapture stretched;
    FakeDesktop desktop;
    CWallpaperMaker maker(desktop.Runner());
    // Width and height are scaled separately, by 12.8 and 20.48, so the square marks turn into
    // tall ones and the whole screen is covered.
    ASSERT_EQ(maker.ComposeWallpaperPreview(U16(photo).c_str(), stretched.Target(), kWallpaperStretch, 0), 1);
    // The 8 x 8 corner blocks become 102 x 163 on the 1280 x 1024 screen.
    EXPECT_TRUE(Near(stretched.At(20, 20), kRed, 8));
    EXPECT_TRUE(Near(stretched.At(1260, 20), kGreen, 8));
    EXPECT_TRUE(Near(stretched.At(640, 900), kGrey, 8));

    PreviewCapture tiled;
    ASSERT_EQ(maker.ComposeWallpaperPreview(U16(photo).c_str(), tiled.Target(), kWallpaperTile, 0), 1);
    // Tiles start at the top-left corner of the screen and repeat every 100 columns and 50 rows.
    // Within a tile, column 2 lies in the red block and column 95 in the green one, which covers
    // 92 to 99.
    for (int x : { 0, 100, 1100 })
        for (int y : { 0, 50, 950 }) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            EXPECT_EQ(tiled.At(x + 2, y + 2), kRed);
            EXPECT_EQ(tiled.At(x + 95, y + 2), kGreen);
            EXPECT_EQ(tiled.At(x + 50, y + 20), kGrey);
        }
}

TEST_F(WallpaperPreviewTest, PreviewNeedsAPathAPhotoAndATarget)
{
    const fs::path photo = Photo("p.png", Marked(10, 10), 0, FILE_PNG);
    PreviewCapture capture;
    FakeDesktop desktop;
    CWallpaperMaker maker(desktop.Runner());
    // An empty or null path, a null target and a missing photo all give 0 before the target is
    // called, which the call count confirms.
    EXPECT_EQ(maker.ComposeWallpaperPreview(u"", capture.Target(), kWallpaperTile, 0), 0);
    EXPECT_EQ(maker.ComposeWallpaperPreview(nullptr, capture.Target(), kWallpaperTile, 0), 0);
    EXPECT_EQ(maker.ComposeWallpaperPreview(U16(photo).c_str(), nullptr, kWallpaperTile, 0), 0);
    EXPECT_EQ(maker.ComposeWallpaperPreview(U16(Dir() / "none.png").c_str(), capture.Target(), kWallpaperTile, 0), 0);
    EXPECT_EQ(capture.calls, 0);
    // A target that refuses the picture.
    EXPECT_EQ(maker.ComposeWallpaperPreview(
                  U16(photo).c_str(), [](HBITMAP) { return FALSE; }, kWallpaperTile, 0),
        0);

    LTBITMAP image = Marked(20, 10);
    // PreviewBitmap hands the picture over at its own size, so the capture is 20 wide and not as
    // wide as the screen. An LTBITMAP without a picture is refused.
    ASSERT_EQ(maker.PreviewBitmap(image, capture.Target()), 1);
    EXPECT_EQ(capture.width, 20);
    EXPECT_EQ(capture.At(2, 2), kRed);
    EXPECT_EQ(maker.PreviewBitmap(LTBITMAP(), capture.Target()), 0);
}

} // namespace
