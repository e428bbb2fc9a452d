// KelvoViewer started on a photo, or with its stores in a poor state: the photo opens at once,
// and the viewer runs without a thumbnail cache when it cannot have one.

#include "ViewerAppDriver.h"
#include "CViewerView.h"
#include "PhotoRecords.h"
#include "TempEnv.h"
#include "ViewerStartup.h"
#include "ViewerWindowTypes.h"
#include "ViewerWindows.h"
#include "browse/panes/BrowserList.h"
#include "common/files/AppFolders.h"
#include "fileapi.h"
#include "imageview/toolwnd/CImageViewToolWnd.h"
#include "imageview/window/CImageViewWnd.h"
#include "secret/MemorySecretStore.h"
#include "secretstore.h"
#include "thumbs/tests/ThumbsTestSupport.h"
#include "winreg.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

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
            return 0;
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

    viewertest::ViewerAppDriver m_driver;
    MemorySecretStore m_secrets;
    int m_asked { 0 };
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

// A data folder the viewer cannot write: it starts, says so once, and still shows thumbnails.
TEST_F(PhotoStartTest, AnUnwritableDataFolderCostsTheCacheNotTheStart)
{
    const fs::path folder = Photos();
    const fs::path data = m_env.dataHome();
    fs::create_directories(data);
    ASSERT_EQ(chmod(data.c_str(), 0500), 0);
    if (access((data / ".").c_str(), W_OK) == 0) {
        chmod(data.c_str(), 0700);
        GTEST_SKIP() << "the folder stays writable (running as root)";
    }
    const bool started = m_driver.StartOn(folder / "1-red.jpg");
    chmod(data.c_str(), 0700);
    ASSERT_TRUE(started) << "the main window comes";
    EXPECT_EQ(viewertest::ViewerAppDriver::NoCacheNotices(), 1);
    ExpectShown(u"1");
    EXPECT_FALSE(fs::exists(data / "Velora"));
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
