// KelvoViewer started on a photo, or with its stores in a poor state: the photo opens at once,
// and the viewer runs without a thumbnail cache when it cannot have one.

#include "ViewerAppDriver.h"
#include "core/view/CViewerView.h"
#include "PhotoRecords.h"
#include "TempEnv.h"
#include "core/app/ViewerStartup.h"
#include "core/view/ViewerWindowTypes.h"
#include "ViewerWindows.h"
#include "browse/navigator/NaviGeometry.h"
#include "browse/panes/BrowserList.h"
#include "common/files/AppFolders.h"
#include "fileapi.h"
#include "core/control/CViewerControl.h"
#include "suitelists/CZPCacheManager.h"
#include "imageview/layers/CVirtualViewLayer.h"
#include "imageview/page/CZPVImageObj.h"
#include "imageview/page/CZPVImagePageView.h"
#include "imageview/toolwnd/CImageViewToolWnd.h"
#include "imageview/window/CImageViewWnd.h"
#include "secret/MemorySecretStore.h"
#include "secretstore.h"
#include "thumbs/tests/ThumbsTestSupport.h"
#include "usertest_paint.h"
#include "winreg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>

#include <sys/stat.h>

namespace viewer {

using namespace common;

using namespace suitelists;

namespace {

namespace fs = std::filesystem;

HWND FindChildOfClass(HWND parent, const char16_t* className)
{
    struct Search {
        const char16_t* name;
        HWND found;
    } search { className, nullptr };
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            WCHAR name[64] {};
            GetClassNameW(child, name, 64);
            if (std::u16string(name) != s->name)
                return TRUE;
            s->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

class PhotoStartTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        win32::ResetRegistryForTests();
        glimmora::detail::ResetUserDataFolderForTests();
        secret::SetDefaultStoreForTests(&m_secrets);
        SetUpdateCheck(nullptr);
        InstallBrowserPanes();
        InstallPhotoRecords();
        // The default-viewer question as a real display asks it: it runs messages until it is
        // answered, then is cancelled.
        ViewerProgramHooks hooks;
        hooks.isDefaultViewer = [] { return 0; };
        hooks.askDefaultViewer = [this](HWND) {
            ++m_asked;
            m_driver.PumpUntilIdle();
            return m_dontAskAgain;
        };
        SetViewerProgramHooks(std::move(hooks));
    }
    void TearDown() override
    {
        m_driver.Stop();
        SetViewerProgramHooks({});
        RemovePhotoRecords();
        SetUpdateCheck(nullptr);
        secret::SetDefaultStoreForTests(nullptr);
        glimmora::detail::ResetUserDataFolderForTests();
        win32::ResetRegistryForTests();
    }

    // Three photos, each strongly one colour.
    fs::path Photos(const std::string& name = "여름")
    {
        const fs::path folder = tempDir() / name;
        EXPECT_TRUE(thumbstest::WritePhoto(folder / "1-red.jpg", 400, 300, 220, 40, 40));
        EXPECT_TRUE(thumbstest::WritePhoto(folder / "2-green.jpg", 400, 300, 40, 200, 60));
        EXPECT_TRUE(thumbstest::WritePhoto(folder / "3-blue.png", 400, 300, 40, 60, 220, FILE_PNG));
        return folder;
    }

    CImageViewWnd* PhotoWindow()
    {
        CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
        if (!view || view->GetCurrentWndType() != kWndImageView)
            return nullptr;
        return dynamic_cast<CImageViewWnd*>(view->GetViewerWnd(kWndImageView, 0));
    }

    // The photo window shows the photo at `position` of 3, and its strip lists all three.
    void ExpectShown(const char16_t* position)
    {
        CImageViewWnd* window = PhotoWindow();
        ASSERT_NE(window, nullptr) << "the photo window is in front";
        CImageViewToolWnd* tools = window->GetToolWnd();
        ASSERT_TRUE(tools && tools->m_hWnd);
        EXPECT_EQ(tools->CounterText(1), position);
        EXPECT_EQ(tools->CounterText(2), u"/ 3");
        HWND strip = FindChildOfClass(window->m_hWnd, u"ThumbNailNavi");
        ASSERT_NE(strip, nullptr);
        EXPECT_TRUE(IsWindowVisible(strip));
    }

    HWND Strip()
    {
        CImageViewWnd* window = PhotoWindow();
        return window ? FindChildOfClass(window->m_hWnd, u"ThumbNailNavi") : nullptr;
    }

    // The colour in the strip's cell `position` (0xRRGGBB), `y` down from the cell's top: three
    // cells fit without scrolling and without a slider, so they start after the left arrow, 16
    // down.
    uint32_t StripCellColour(int position, int y)
    {
        const int x = navi::kSideWidth + 4 + position * navi::kPitch + navi::kCellWidth / 2;
        return user::test::SurfacePixel(Strip(), x, 16 + y) & 0xFFFFFFu;
    }

    // The strip's cell `position` holds its photo's thumbnail: the photo's colour in the middle
    // and its dark top stripe (an eighth of the photo, so the cell's rows 1 to 3 inside its
    // frame), dimmed (x 204 / 255) unless it is the photo shown; JPEG and scaling move a channel
    // by a few steps only.
    ::testing::AssertionResult StripCellHolds(int position, int shown)
    {
        struct Colour {
            int r, g, b;
        };
        constexpr Colour kPhotos[] = { { 220, 40, 40 }, { 40, 200, 60 }, { 40, 60, 220 } };
        constexpr Colour kStripe { 20, 20, 20 };
        const int scale = position == shown ? 255 : 204;
        for (const auto& [y, c] :
            { std::pair { navi::kCellHeight / 2, kPhotos[position] }, std::pair { 2, kStripe } }) {
            const uint32_t pixel = StripCellColour(position, y);
            const int want[] = { c.r * scale / 255, c.g * scale / 255, c.b * scale / 255 };
            const int got[] = { static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF),
                static_cast<int>(pixel & 0xFF) };
            for (int i = 0; i < 3; ++i)
                if (std::abs(want[i] - got[i]) > 12)
                    return ::testing::AssertionFailure()
                        << "cell " << position << " row " << y << " shows " << std::hex << pixel;
        }
        return ::testing::AssertionSuccess();
    }
    bool StripHoldsThePhotos(int shown)
    {
        for (int p = 0; p < 3; ++p)
            if (!StripCellHolds(p, shown))
                return false;
        return true;
    }

    // The photo window's page view has the photo at `index` decoded.
    bool Loaded(int index)
    {
        CImageViewWnd* window = PhotoWindow();
        CZPVImagePageView* page = window ? window->GetPageView() : nullptr;
        CZPVImageObj* image = page && page->MainLayer() ? page->MainLayer()->GetImageObject() : nullptr;
        return image && image->HasPhoto() && image->GetIndex() == index;
    }

    std::u16string FrameTitle()
    {
        CMainFrame* frame = m_driver.Frame();
        return frame ? frame->WindowTitle() : std::u16string();
    }

    viewertest::ViewerAppDriver m_driver;
    MemorySecretStore m_secrets;
    int m_asked { 0 };
    int m_dontAskAgain { 0 }; // the question's box, as the user leaves it
};

} // namespace

// A photo given by its absolute path (it starts with '/', as a switch does) opens without the
// start-up question, at its position.
TEST_F(PhotoStartTest, APhotoGivenByItsAbsolutePathOpensWithoutTheStartQuestion)
{
    const fs::path folder = Photos();
    ASSERT_TRUE(m_driver.StartOn(folder / "2-green.jpg"));
    EXPECT_EQ(m_asked, 0) << "a photo to open is no switch";
    ExpectShown(u"2");
    m_driver.SendKey(VK_RIGHT);
    ExpectShown(u"3");
}

// The question is still asked for a start that opens nothing, and for a switch.
TEST_F(PhotoStartTest, TheStartQuestionIsAskedOnlyWhenNothingIsOpened)
{
    ASSERT_TRUE(m_driver.StartOn(""));
    EXPECT_EQ(m_asked, 1);
    m_driver.Stop();
    win32::ResetRegistryForTests();
    ASSERT_TRUE(m_driver.StartOn("/Init"));
    EXPECT_EQ(m_asked, 2);
}

// The question's box decides whether it comes again: ticked, both settings say so and the
// next start does not ask; left empty, the next start asks again.
TEST_F(PhotoStartTest, TheStartQuestionsBoxKeepsItFromComingAgain)
{
    struct Case {
        const char* name;
        int tick;
        int alertCheck; // DefaultViewerAlertCheck after the first start
        int alert; // AlertDefaultViewer after the first start
        int askedTwice;
    };
    const Case cases[] = {
        { "box left empty", 0, 0, 1, 2 },
        { "box ticked", 1, 1, 0, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win32::ResetRegistryForTests();
        m_asked = 0;
        m_dontAskAgain = c.tick;
        ASSERT_TRUE(m_driver.StartOn(""));
        ASSERT_EQ(m_asked, 1);
        CViewerModel* model = m_driver.Model();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetSettings().GetDefaultViewerAlertCheck(), c.alertCheck);
        EXPECT_EQ(model->GetSettings().GetAlertDefaultViewer(), c.alert);
        m_driver.Stop();
        ASSERT_TRUE(m_driver.StartOn(""));
        EXPECT_EQ(m_asked, c.askedTwice);
        m_driver.Stop();
    }
}

// A data folder the viewer cannot write: it starts, says so once, shows the photo's thumbnails
// made afresh, and leaves what stands in the folder's place as it was. A read-only folder
// binds only a user other than root; a file in the data folder's place binds root too.
TEST_F(PhotoStartTest, AnUnwritableDataFolderCostsTheCacheNotTheStart)
{
    const fs::path folder = Photos();
    const fs::path data = m_env.dataHome();
    struct Case {
        const char* name;
        std::function<bool()> block; // false: the way does not bind this user
        std::function<void()> unblock;
    };
    const Case cases[] = {
        { "read-only folder",
            [&] {
                fs::create_directories(data);
                if (chmod(data.c_str(), 0500) != 0)
                    return false;
                return access((data / ".").c_str(), W_OK) != 0;
            },
            [&] { chmod(data.c_str(), 0700); } },
        { "a file in the data folder's place",
            [&] {
                fs::create_directories(data / "Velora");
                std::ofstream(data / "Velora" / "Glimmora") << "not a folder";
                return true;
            },
            [] {} },
    };
    // Every path under the data home with a regular file's bytes.
    auto contents = [&] {
        std::map<std::string, std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(data)) {
            std::string bytes;
            if (entry.is_regular_file())
                bytes.assign(std::istreambuf_iterator<char>(std::ifstream(entry.path()).rdbuf()), {});
            found[fs::relative(entry.path(), data).string()] = bytes;
        }
        return found;
    };
    int ran = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        const bool binds = c.block();
        if (!binds) {
            c.unblock();
            std::cout << "[ NOTE ] " << c.name << " does not bind this user (root)\n";
            continue;
        }
        ++ran;
        const auto before = contents();
        const bool started = m_driver.StartOn(folder / "1-red.jpg");
        const bool shown = started && m_driver.PumpUntil([&] { return StripHoldsThePhotos(0); });
        if (started)
            ExpectShown(u"1");
        m_driver.Stop();
        const auto after = contents();
        c.unblock();
        win32::ResetRegistryForTests();
        glimmora::detail::ResetUserDataFolderForTests();
        ASSERT_TRUE(started) << "the main window comes";
        EXPECT_EQ(viewertest::ViewerAppDriver::NoCacheNotices(), 1);
        EXPECT_TRUE(shown) << "the strip shows the thumbnails";
        EXPECT_EQ(after, before) << "nothing is written in, or instead of, the data folder, up to the end";
    }
    EXPECT_GE(ran, 1);
}

// A name with a backslash (any character but '/' may be in a Linux name) opens from the command
// line and is listed and shown with its folder.
TEST_F(PhotoStartTest, ANameWithABackslashOpens)
{
    const fs::path folder = Photos("bs");
    fs::rename(folder / "2-green.jpg", folder / "2-gr\\een.jpg");
    const std::string path = (folder / "2-gr\\een.jpg").string();
    char* argv[] = { const_cast<char*>("KelvoViewer"), const_cast<char*>(path.c_str()) };
    const std::u16string commandLine = ViewerCommandLine(2, argv);
    EXPECT_EQ(std::count(commandLine.begin(), commandLine.end(), win32::kNameBackslash), 1) << "no separator";
    EXPECT_EQ(win32::NativePath(commandLine), path) << "the command line keeps the name";
    ASSERT_TRUE(m_driver.StartOn(folder / "2-gr\\een.jpg"));
    ExpectShown(u"2");
}

// Started on a photo, the frame's title names the photo shown, not the folder the browser opens
// beside it, and the next one after moving on.
TEST_F(PhotoStartTest, TheTitleNamesThePhotoShownFromTheStart)
{
    const fs::path folder = Photos();
    ASSERT_TRUE(m_driver.StartOn(folder / "1-red.jpg"));
    ExpectShown(u"1");
    EXPECT_EQ(FrameTitle().rfind(u"1-red.jpg - ", 0), 0u) << "title: " << win32::ToUtf8(FrameTitle());
    m_driver.SendKey(VK_RIGHT);
    ExpectShown(u"2");
    EXPECT_EQ(FrameTitle().rfind(u"2-green.jpg - ", 0), 0u) << "title: " << win32::ToUtf8(FrameTitle());
}

// The strip under the photo shows each photo's thumbnail, the one shown bright and the others
// dimmed by a fifth, from a cold cache and again from the warm one, and after moving on.
TEST_F(PhotoStartTest, TheStripShowsThePhotosThumbnails)
{
    const fs::path folder = Photos();
    for (const char* cache : { "cold", "warm" }) {
        SCOPED_TRACE(cache);
        ASSERT_TRUE(m_driver.StartOn(folder / "1-red.jpg"));
        ExpectShown(u"1");
        m_driver.PumpUntil([&] { return StripHoldsThePhotos(0); });
        EXPECT_TRUE(m_driver.KeptScreenshot(tempDir() / (std::string("strip-") + cache + ".png")));
        for (int p = 0; p < 3; ++p)
            EXPECT_TRUE(StripCellHolds(p, 0));
        m_driver.SendKey(VK_RIGHT);
        ExpectShown(u"2");
        m_driver.PumpUntil([&] { return StripHoldsThePhotos(1); });
        EXPECT_TRUE(m_driver.KeptScreenshot(tempDir() / (std::string("strip-next-") + cache + ".png")));
        for (int p = 0; p < 3; ++p)
            EXPECT_TRUE(StripCellHolds(p, 1));
        m_driver.Stop();
        win32::ResetRegistryForTests();
    }
}

// The photo window's first photo loads before the frame is on the screen (as when a question
// at start-up runs messages and timers first): once shown, the frame names the photo, the
// counter gives its position and the strip holds every photo of the folder.
TEST_F(PhotoStartTest, APhotoLoadedBeforeTheFrameIsShownHasItsTitlePositionAndStrip)
{
    const fs::path folder = Photos();
    ASSERT_TRUE(m_driver.StartOn(folder));
    const HWND frame = m_driver.FrameHwnd();
    ShowWindow(frame, SW_HIDE);
    CViewerApplication::GetInstance()->GetViewerControl()->ImageView(win32::FromUtf8((folder / "1-red.jpg").string()));
    // Its first load done: the neighbours are decoded only after it.
    CZPCacheManager& cache = m_driver.Model()->GetCacheManager();
    ASSERT_TRUE(m_driver.PumpUntil([&] { return Loaded(0) && cache.HasBitmap(1) && cache.HasBitmap(2); }));
    ASSERT_FALSE(IsWindowVisible(frame));
    ShowWindow(frame, SW_SHOWNORMAL);
    m_driver.PumpUntil([&] { return StripHoldsThePhotos(0); });
    EXPECT_TRUE(m_driver.KeptScreenshot(tempDir() / "shown-after-load.png"));
    ExpectShown(u"1");
    EXPECT_EQ(FrameTitle().rfind(u"1-red.jpg - ", 0), 0u) << "title: " << win32::ToUtf8(FrameTitle());
    for (int p = 0; p < 3; ++p)
        EXPECT_TRUE(StripCellHolds(p, 0));
}

} // namespace viewer
