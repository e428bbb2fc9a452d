// The browser and photo windows as the program joins them: the folder header learns the list's
// selection, the photo window's thumbnail strip is the browsing panes' navigator following the
// shown photo, and every photo it shows goes into the recent list.

#include "ViewerAppDriver.h"
#include "BrowserListSelection.h"
#include "browse/cloud/IStoviaPaneDrive.h"
#include "browse/tests/fakes/MirrorDrive.h"
#include "browse/panes/BrowserList.h"
#include "core/view/CViewerView.h"
#include "PhotoRecords.h"
#include "TempEnv.h"
#include "core/app/ViewerStartup.h"
#include "core/view/ViewerWindowTypes.h"
#include "ViewerWindows.h"
#include "common/settings/CZPRegData.h"
#include "imageview/window/CImageViewWnd.h"
#include "secret/MemorySecretStore.h"
#include "secretstore.h"
#include "thumbs/lists/CLocalSearchThumbList.h"
#include "thumbs/tests/ThumbsTestSupport.h"
#include "usertest_paint.h"
#include "winreg.h"

#include "core/input/ViewerInputHandlers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace viewer {

using namespace common;

namespace {

namespace fs = std::filesystem;

// The using declaration makes CollectPaths public here, so a test can read the recorded paths by
// building a RecentList on the stack, with no list window.
struct RecentList : CLocalRecentThumbList {
    using CLocalSearchThumbList::CollectPaths;
};

// Turns backslashes into forward slashes, so that a folder reported in Windows style compares
// equal to a path built with std::filesystem. The string is taken by value, so the caller's copy
// stays as it was.
std::u16string Slashed(std::u16string path)
{
    std::replace(path.begin(), path.end(), u'\\', u'/');
    return path;
}

// Returns the first window of exactly this class at any depth below the parent, since
// EnumChildWindows also walks the children of children; null when there is none.
HWND FindChildOfClass(HWND parent, const char16_t* className)
{
    struct Search {
        const char16_t* name;
        HWND found;
    } search { className, nullptr };
    // The callback must be a plain function, so the lambda captures nothing and gets the search
    // through the LPARAM. The struct may live on the stack because the enumeration ends before the
    // call returns.
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            // A longer class name would be cut to 63 characters and could not match.
            WCHAR name[64] {};
            GetClassNameW(child, name, 64);
            if (std::u16string(name) != s->name)
                return TRUE;
            // Returning FALSE ends the walk, so a later window of the same class does not replace
            // this one.
            s->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Pixels of the navigator's frame around the shown photo's cell.
int CurrentFramePixels(HWND strip)
{
    RECT client {};
    GetClientRect(strip, &client);
    int count = 0;
    // The top byte is masked off and the rest must match exactly, so blended edge pixels are not
    // counted.
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x)
            count += (user::test::SurfacePixel(strip, x, y) & 0xFFFFFF) == 0x1B8FFF ? 1 : 0;
    return count;
}

// Pixels of the strip in the colour of one of the test photos (each strongly one channel).
int PhotoPixels(HWND strip, int channel)
{
    RECT client {};
    GetClientRect(strip, &client);
    int count = 0;
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x) {
            const uint32_t c = user::test::SurfacePixel(strip, x, y);
            const int rgb[3] = { int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF) };
            // The stronger of the two other channels, found by wrapping round: for channel 2 they
            // are 0 and 1. The red photo (220, 40, 40) gives 40, and 220 > 120 counts; a grey
            // pixel has equal channels and does not.
            const int other = std::max(rgb[(channel + 1) % 3], rgb[(channel + 2) % 3]);
            count += rgb[channel] > other + 80 ? 1 : 0;
        }
    return count;
}

// Runs the whole program on a temporary folder with a reset registry, a secret store in memory,
// and the browser panes and photo records installed before any window opens.
class JoinedPhotoWindowTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        win32::ResetRegistryForTests();
        secret::SetDefaultStoreForTests(&m_secrets);
        SetUpdateCheck(nullptr);
        InstallBrowserPanes();
        InstallPhotoRecords();
    }
    void TearDown() override
    {
        // The program stops first, while the records, the store and the registry it may use at its
        // close are still in place. Closing writes the window placement, so the registry is reset
        // last.
        m_driver.Stop();
        RemovePhotoRecords();
        SetUpdateCheck(nullptr);
        secret::SetDefaultStoreForTests(nullptr);
        win32::ResetRegistryForTests();
    }

    // Starts on the folder and opens its first photo (Home, Enter): the photo window, or null.
    CImageViewWnd* OpenFirstPhoto(const fs::path& folder)
    {
        // A failed start gives null here, as does a missing view, so callers need only one check
        // of the result.
        CViewerView* view = m_driver.StartOn(folder) ? CViewerApplication::GetInstance()->GetViewerView() : nullptr;
        if (!view)
            return nullptr;
        m_driver.SendKey(VK_HOME);
        m_driver.SendKey(VK_RETURN);
        // Enter must have switched windows by the time SendKey returns; the pumping below only
        // lets the opened photo settle.
        if (view->GetCurrentWndType() != kWndImageView)
            return nullptr;
        m_driver.PumpUntilIdle();
        return dynamic_cast<CImageViewWnd*>(view->GetViewerWnd(kWndImageView, 0));
    }

    viewertest::ViewerAppDriver m_driver;
    // Destroyed before m_driver, as members go in reverse order, so TearDown must already have
    // stopped the program and withdrawn the store.
    MemorySecretStore m_secrets;
};

} // namespace

TEST_F(JoinedPhotoWindowTest, TheStripFollowsTheShownPhotoAndTheRecentListRecordsIt)
{
    const fs::path folder = tempDir() / "여름 사진";
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "1 red.jpg", 400, 300, 220, 40, 40));
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "2 green.jpg", 400, 300, 40, 200, 60));
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "3 blue.png", 400, 300, 40, 60, 220, FILE_PNG));

    CImageViewWnd* window = OpenFirstPhoto(folder);
    ASSERT_TRUE(window);

    HWND strip = FindChildOfClass(window->m_hWnd, u"ThumbNailNavi");
    ASSERT_NE(strip, nullptr) << "the toolbars have the navigator strip";
    ASSERT_TRUE(IsWindowVisible(strip));
    // Pixels are read from what was last painted, so pending paints have to run before counting.
    user::test::PaintPending();
    EXPECT_GT(CurrentFramePixels(strip), 20) << "the shown photo's cell is framed";

    m_driver.SendKey(VK_RIGHT);
    // Going idle between the two keys lets the second photo be shown in its own right; the recent
    // list below is expected to hold all three.
    m_driver.PumpUntilIdle();
    m_driver.SendKey(VK_RIGHT);
    m_driver.PumpUntilIdle();
    user::test::PaintPending();
    EXPECT_GT(CurrentFramePixels(strip), 20);
    for (int channel : { 0, 1, 2 })
        EXPECT_GT(PhotoPixels(strip, channel), 300) << "the thumbnail of the photo in channel " << channel;
    const fs::path shot = tempDir() / "strip.png";
    EXPECT_TRUE(m_driver.Screenshot(shot));
    // Only a run with this variable set keeps the picture. The folder must exist already:
    // copy_file does not create it and throws on failure.
    if (const char* keep = std::getenv("GLIMMORA_SHOT_KEEP"))
        fs::copy_file(shot, fs::path(keep) / "joined-strip.png", fs::copy_options::overwrite_existing);

    // Newest first; the same photo shown twice is one row.
    RecentList recent;
    const std::vector<std::u16string> paths = recent.CollectPaths();
    // Stops the test on a wrong count, so front() and back() are not called on an empty vector.
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths.front(), win32::FromUtf8((folder / "3 blue.png").string()));
    EXPECT_EQ(paths.back(), win32::FromUtf8((folder / "1 red.jpg").string()));

    // A click on a cell is counted under the docked photo window's kind (the full screen's
    // strip counts under its own).
    std::vector<std::pair<int, int>> clicks;
    // The sender holds a reference to the local vector, so it has to be removed before the test
    // returns.
    SetClickCodeSender([&](int kind, int entry) { clicks.emplace_back(kind, entry); });
    for (int y : { 19, 26 }) { // the cells' top without and with the slider
        ::SendMessageW(strip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(19 + 30, y));
        ::SendMessageW(strip, WM_LBUTTONUP, 0, MAKELPARAM(19 + 30, y));
    }
    m_driver.PumpUntilIdle();
    SetClickCodeSender(nullptr);
    // One of the two heights may miss the cell, so at least one click is required and not an exact
    // number.
    ASSERT_FALSE(clicks.empty());
    for (const auto& click : clicks)
        EXPECT_EQ(click.first, 5);
}

// The full screen records the photos it shows as the photo window does.
TEST_F(JoinedPhotoWindowTest, PhotosShownFullScreenGoIntoTheRecentList)
{
    const fs::path folder = tempDir() / "겨울";
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "1 red.jpg", 400, 300, 220, 40, 40));
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "2 green.jpg", 400, 300, 40, 200, 60));
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "3 blue.png", 400, 300, 40, 60, 220, FILE_PNG));
    ASSERT_TRUE(m_driver.StartOn(folder));
    CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
    ASSERT_NE(view, nullptr);
    m_driver.SendKey(VK_HOME);
    // F11 goes from the list straight to the full screen, so the photo window is not what fills
    // the recent list here.
    m_driver.SendKey(VK_F11);
    ASSERT_EQ(view->GetCurrentWndType(), kWndFullScreen);
    m_driver.PumpUntilIdle();
    // Gives the full screen the keyboard focus, so that the Right key reaches it.
    SetFocus(view->GetViewerWnd(kWndFullScreen, 0)->m_hWnd);
    m_driver.SendKey(VK_RIGHT);
    m_driver.PumpUntilIdle();

    RecentList recent;
    const std::vector<std::u16string> paths = recent.CollectPaths();
    // Photos 1 and 2 were shown; the third was not reached and must be absent.
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths.front(), win32::FromUtf8((folder / "2 green.jpg").string()));
    EXPECT_EQ(paths.back(), win32::FromUtf8((folder / "1 red.jpg").string()));
}

// Opening a photo and stepping on leaves rows for an ordinary folder, as the first test shows;
// here the folder lies below the root of the installed drive, and no row may appear.
TEST_F(JoinedPhotoWindowTest, PhotosOfTheCloudDrivesMirrorStayOutOfTheRecentList)
{
    const fs::path mirror = tempDir() / "drive";
    const fs::path folder = mirror / "여름";
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "1 red.jpg", 400, 300, 220, 40, 40));
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "2 green.jpg", 400, 300, 40, 200, 60));
    // Set before the start, so the drive is known when the first photo is shown.
    SetStoviaDrive(std::make_unique<MirrorDrive>(win32::FromUtf8(mirror.string())));

    ASSERT_TRUE(m_driver.StartOn(folder));
    CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
    ASSERT_NE(view, nullptr);
    m_driver.SendKey(VK_HOME);
    m_driver.SendKey(VK_RETURN);
    EXPECT_EQ(view->GetCurrentWndType(), kWndImageView);
    m_driver.PumpUntilIdle();
    m_driver.SendKey(VK_RIGHT);
    m_driver.PumpUntilIdle();
    RecentList recent;
    EXPECT_TRUE(recent.CollectPaths().empty());
    // The program ends before its drive is taken away. TearDown calls Stop again, so a second Stop
    // has to be harmless.
    m_driver.Stop();
    SetStoviaDrive(nullptr);
}

// "사진 보기에서 썸네일 목록 보이기" applies to the open photo window at once, both ways, and the
// strip that comes back has its place in the bar.
TEST_F(JoinedPhotoWindowTest, TheThumbnailStripSettingAppliesAtOnce)
{
    const fs::path folder = tempDir() / "사진";
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "1 red.jpg", 400, 300, 220, 40, 40));
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "2 green.jpg", 400, 300, 40, 200, 60));
    CImageViewWnd* window = OpenFirstPhoto(folder);
    ASSERT_TRUE(window);
    const HWND strip = FindChildOfClass(window->m_hWnd, u"ThumbNailNavi");
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(IsWindowVisible(strip));
    RECT before {};
    GetWindowRect(strip, &before);
    // These are the running program's own settings, so the open window can react to the change
    // without a restart.
    CZPRegData& settings = m_driver.Model()->GetSettings();

    // The second argument is the switch: 0 hides the strip, 1 shows it. Both waits pump messages
    // until the window has followed.
    settings.SetShowThumbNail(1, 0);
    EXPECT_TRUE(m_driver.PumpUntil([&] { return !IsWindowVisible(strip); })) << "still shown";
    settings.SetShowThumbNail(1, 1);
    EXPECT_TRUE(m_driver.PumpUntil([&] { return IsWindowVisible(strip) != FALSE; })) << "not shown again";
    RECT after {};
    GetWindowRect(strip, &after);
    // Left, right and bottom must return to the same screen position; the top edge is not
    // compared.
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
}

TEST_F(JoinedPhotoWindowTest, TheHeaderLearnsTheListsFolderAndSelectedName)
{
    // Has to be asked before StartOn, which creates the browser.
    EXPECT_EQ(CurrentBrowserList(), nullptr) << "no browser yet";
    const fs::path folder = tempDir() / "가을";
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "a 단풍.jpg", 200, 150, 200, 90, 30));
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "b 하늘.jpg", 200, 150, 60, 90, 230));
    ASSERT_TRUE(m_driver.StartOn(folder));
    m_driver.SendKey(VK_HOME);
    EXPECT_EQ(GetBrowserListSelection().name, u"a 단풍.jpg");
    m_driver.SendKey(VK_RIGHT);
    // Fetched again after the key, since the selection has moved from the first name to the
    // second.
    const BrowserListSelection selection = GetBrowserListSelection();
    EXPECT_EQ(Slashed(selection.folder), win32::FromUtf8(folder.string()));
    EXPECT_EQ(selection.name, u"b 하늘.jpg");
}

} // namespace viewer
