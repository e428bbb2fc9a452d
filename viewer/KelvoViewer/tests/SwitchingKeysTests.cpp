// The viewer as a user drives it by keys: full screen from the list and back, the clipboard
// keys, the menu keys, Tab between the panes, a new folder, damaged photos and the camera
// values of the information pane.

#include "ViewerAppDriver.h"

#include "core/control/CViewerControl.h"
#include "core/view/CViewerView.h"
#include "core/view/CViewerWndBase.h"
#include "ExifFiles.h"
#include "core/view/IBrowsePanes.h"
#include "core/view/IBrowserWnd.h"
#include "core/view/IImageViewContent.h"
#include "ProgramServices.h"
#include "TempEnv.h"
#include "core/commands/ViewerCommandIds.h"
#include "core/view/ViewerWindowTypes.h"
#include "imageview/info/CItemInfoView.h"
#include "imageview/layers/CVirtualViewLayer.h"
#include "imageview/page/CZPVImageObj.h"
#include "imageview/page/CZPVImagePageView.h"
#include "imageview/window/CFullScreenImageViewWnd.h"
#include "imageview/window/CImageViewWnd.h"
#include "content/bitmap/IZPBitmap.h"
#include "ltfil.h"
#include "secret/MemorySecretStore.h"
#include "secretstore.h"
#include "thumbs/tests/ThumbsTestSupport.h"
#include "winreg.h"
#include "winusermenu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace viewer {

using namespace content;

namespace {

namespace fs = std::filesystem;
using viewertest::ViewerAppDriver;

class ViewerKeysTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        win32::ResetRegistryForTests();
        secret::SetDefaultStoreForTests(&m_secrets);
        SetUpdateCheck(nullptr);
        user::test::ResetInputState();
    }
    void TearDown() override
    {
        m_driver.Stop();
        user::test::ResetInputState();
        SetUpdateCheck(nullptr);
        secret::SetDefaultStoreForTests(nullptr);
        win32::ResetRegistryForTests();
    }

    // Three photos, red, green and blue in name order.
    fs::path Photos()
    {
        const fs::path folder = tempDir() / "사진";
        EXPECT_TRUE(thumbstest::WritePhoto(folder / "1 red.jpg", 400, 300, 220, 40, 40));
        EXPECT_TRUE(thumbstest::WritePhoto(folder / "2 green.jpg", 400, 300, 40, 200, 60));
        EXPECT_TRUE(thumbstest::WritePhoto(folder / "3 blue.jpg", 400, 300, 40, 60, 220));
        return folder;
    }
    static CViewerView* View() { return CViewerApplication::GetInstance()->GetViewerView(); }
    static CViewerWndBase* Window(int type) { return View()->GetViewerWnd(type, 0); }
    static IBaseList* List()
    {
        CViewerWndBase* window = Window(kWndBrowser);
        IBrowserWnd* browser = window ? window->AsBrowser() : nullptr;
        return browser ? browser->GetListObject() : nullptr;
    }
    // The key pressed with the modifiers held, as the user does.
    void Press(int vk, bool ctrl = false, bool alt = false, bool shift = false)
    {
        user::test::Key(VK_CONTROL, ctrl);
        user::test::Key(VK_MENU, alt);
        user::test::Key(VK_SHIFT, shift);
        m_driver.SendKey(vk);
        user::test::Key(VK_CONTROL, false);
        user::test::Key(VK_MENU, false);
        user::test::Key(VK_SHIFT, false);
        m_driver.PumpUntilIdle();
    }
    // The list focused on its item `index`.
    void FocusListItem(int index)
    {
        IBaseList* list = List();
        ASSERT_NE(list, nullptr);
        SetFocus(list->GetHwnd());
        list->ClearSelection(0);
        list->SetFocusIndex(index);
        m_driver.PumpUntilIdle();
    }
    // Pixels of a top-level window of the colour family (r, g, b strongest channel) on a grid.
    static int CountColour(HWND window, int channel)
    {
        RECT client {};
        GetClientRect(window, &client);
        int count = 0;
        for (int y = 0; y < client.bottom; y += 8) {
            for (int x = 0; x < client.right; x += 8) {
                const uint32_t p = user::test::SurfacePixel(window, x, y);
                const int c[3] = { int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF) };
                if (c[channel] > 160 && c[(channel + 1) % 3] < 110 && c[(channel + 2) % 3] < 110)
                    ++count;
            }
        }
        return count;
    }
    static HWND DescendantWithId(HWND parent, int id)
    {
        struct Find {
            int id;
            HWND found;
        } find { id, nullptr };
        EnumChildWindows(
            parent,
            [](HWND child, LPARAM param) -> BOOL {
                auto* f = reinterpret_cast<Find*>(param);
                if (GetDlgCtrlID(child) == f->id && IsWindowVisible(child)) {
                    f->found = child;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&find));
        return find.found;
    }

    MemorySecretStore m_secrets;
    ViewerAppDriver m_driver;
};

// Every way into full screen from the list shows the focused photo over the whole screen with
// the frame hidden; Escape comes back to the list at that photo.
TEST_F(ViewerKeysTest, FullScreenFromTheListShowsTheFocusedPhotoAndEscapeComesBack)
{
    ASSERT_TRUE(m_driver.StartOn(Photos()));
    struct Case {
        const char* name;
        std::function<void()> enter;
    };
    const Case cases[] = {
        { "F11", [&] { Press(VK_F11); } },
        { "Alt+Enter", [&] { Press(VK_RETURN, false, true); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FocusListItem(1);
        c.enter();
        ASSERT_EQ(View()->GetCurrentWndType(), kWndFullScreen);
        EXPECT_FALSE(IsWindowVisible(m_driver.FrameHwnd()));
        HWND full = Window(kWndFullScreen)->m_hWnd;
        ASSERT_TRUE(IsWindowVisible(full));
        int green = 0;
        m_driver.PumpUntil([&] { return (green = CountColour(full, 1)) > 1000; });
        EXPECT_GT(green, 1000) << "the focused photo fills the screen";
        EXPECT_EQ(CountColour(full, 0), 0);

        SetFocus(full);
        Press(VK_ESCAPE);
        EXPECT_EQ(View()->GetCurrentWndType(), kWndBrowser);
        EXPECT_TRUE(IsWindowVisible(m_driver.FrameHwnd()));
        EXPECT_FALSE(IsWindow(full));
        EXPECT_EQ(List()->GetFocusIndex(), 1);
    }
}

// Opening a photo of the list (Enter, double click) shows it in the photo window, or full screen
// while the list is maximised.
TEST_F(ViewerKeysTest, OpeningAPhotoOfAMaximisedListShowsItFullScreen)
{
    ASSERT_TRUE(m_driver.StartOn(Photos()));
    struct Case {
        int maximised;
        int window;
    };
    for (const Case& c : { Case { 0, kWndImageView }, Case { 1, kWndFullScreen } }) {
        SCOPED_TRACE(c.maximised);
        View()->GetViewerModel()->GetSettings().SetThumbListMaximize(0, c.maximised);
        FocusListItem(1);
        List()->SelectIndexInFolder(List()->GetCurrentFolder().Get(), 1, 1);
        m_driver.PumpUntilIdle();
        Press(VK_RETURN);
        ASSERT_EQ(View()->GetCurrentWndType(), c.window);
        HWND shown = Window(c.window)->m_hWnd;
        int green = 0;
        m_driver.PumpUntil([&] { return (green = CountColour(shown, 1)) > 200; });
        EXPECT_GT(green, 200) << "the opened photo";
        SetFocus(shown);
        Press(VK_ESCAPE);
        m_driver.PumpUntil([&] { return View()->GetCurrentWndType() == kWndBrowser; });
        ASSERT_EQ(View()->GetCurrentWndType(), kWndBrowser);
    }
}

// From the image view, full screen shows the same photo; Escape goes back to the image view.
TEST_F(ViewerKeysTest, FullScreenFromThePhotoAndBack)
{
    ASSERT_TRUE(m_driver.StartOn(Photos()));
    FocusListItem(2);
    Press(VK_RETURN);
    ASSERT_EQ(View()->GetCurrentWndType(), kWndImageView);
    IImageViewContent* docked = Window(kWndImageView)->GetImageViewContent();
    m_driver.PumpUntil([&] { return docked->GetShownScale() > 0; });
    Press(VK_F11);
    ASSERT_EQ(View()->GetCurrentWndType(), kWndFullScreen);
    HWND full = Window(kWndFullScreen)->m_hWnd;
    int blue = 0;
    m_driver.PumpUntil([&] { return (blue = CountColour(full, 2)) > 1000; });
    EXPECT_GT(blue, 1000);
    SetFocus(full);
    const HWND fullPage = Window(kWndFullScreen)->DefaultFocus();
    Press(VK_ESCAPE);
    EXPECT_EQ(View()->GetCurrentWndType(), kWndImageView);
    EXPECT_EQ(docked->GetSelectedIndex(), 2);
    // On a real display the full-screen page may be the last to have had the keyboard.
    View()->SetFocusTarget(fullPage);
    // The keyboard is the photo window's again, also once a window manager has handed the frame
    // the keyboard when the full-screen window went: the next key goes back to the photo before.
    SetFocus(View()->GetMainFrameHwnd());
    const HWND photo = Window(kWndImageView)->m_hWnd;
    EXPECT_TRUE(GetFocus() == photo || IsChild(photo, GetFocus())) << "the keyboard went nowhere";
    Press(VK_LEFT);
    EXPECT_EQ(docked->GetSelectedIndex(), 1);
}

// On a real display the four key messages of Ctrl+I may all be queued before the program reads
// the first: the photo window and full screen count Ctrl as it was when I went down, not as it
// is once the messages are read.
TEST_F(ViewerKeysTest, ThePhotoWindowsCountCtrlAsItWasWhenTheKeyWentDown)
{
    ASSERT_TRUE(m_driver.StartOn(Photos()));
    const auto typedAtOnce = [&](int key) {
        user::test::Key(VK_CONTROL, true);
        user::test::Key(key, true);
        user::test::Key(key, false);
        user::test::Key(VK_CONTROL, false);
        m_driver.PumpUntilIdle();
    };
    FocusListItem(0);
    Press(VK_RETURN);
    ASSERT_EQ(View()->GetCurrentWndType(), kWndImageView);
    auto* photo = dynamic_cast<CImageViewWnd*>(Window(kWndImageView));
    ASSERT_NE(photo, nullptr);
    SetFocus(photo->m_hWnd);
    const bool shown = photo->IsInfoShown();
    typedAtOnce('I');
    EXPECT_NE(photo->IsInfoShown(), shown) << "Ctrl+I in the photo window";
    typedAtOnce('I');
    EXPECT_EQ(photo->IsInfoShown(), shown);

    Press(VK_F11);
    ASSERT_EQ(View()->GetCurrentWndType(), kWndFullScreen);
    auto* full = dynamic_cast<CFullScreenImageViewWnd*>(Window(kWndFullScreen));
    ASSERT_NE(full, nullptr);
    SetFocus(full->m_hWnd);
    const bool paneShown = full->IsInfoPaneShown();
    typedAtOnce('I');
    EXPECT_NE(full->IsInfoPaneShown(), paneShown) << "Ctrl+I full screen";
}

// Ctrl+C copies the selected photo; Ctrl+V in another folder pastes that file, not what the
// clipboard held before.
TEST_F(ViewerKeysTest, CtrlCThenCtrlVInAnotherFolderCopiesTheFile)
{
    const fs::path photos = Photos();
    const fs::path other = tempDir() / "다른 폴더";
    fs::create_directories(other);
    ASSERT_TRUE(m_driver.StartOn(photos));
    FocusListItem(0);
    Press('C', true);
    ASSERT_TRUE(CViewerApplication::GetInstance()->GetViewerModel()->GetContentManager().OpenFolder(
        win32::FromUtf8(other.string()).c_str(), 0, 1));
    m_driver.PumpUntil([&] {
        auto folder = List()->GetCurrentFolder();
        return folder && std::u16string(folder->GetPath()) == win32::FromUtf8(other.string());
    });
    SetFocus(List()->GetHwnd());
    Press('V', true);
    EXPECT_TRUE(fs::exists(other / "1 red.jpg"));
    EXPECT_TRUE(fs::exists(photos / "1 red.jpg")) << "a copy, not a move";
}

// F10 opens the program menu, Shift+F10 and the menu key the list's menu.
TEST_F(ViewerKeysTest, MenuKeysOpenTheMainAndTheListMenu)
{
    ASSERT_TRUE(m_driver.StartOn(Photos()));
    struct Case {
        const char* name;
        int vk;
        bool shift;
        int item; // a command the menu holds
    };
    const Case cases[] = {
        { "F10: the program menu", VK_F10, false, 32813 },
        { "Shift+F10: the list's menu", VK_F10, true, 32818 },
        { "the menu key: the list's menu", VK_APPS, false, 32818 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FocusListItem(0);
        bool holds = false;
        const bool shown = m_driver.RunMenu(
            m_driver.FrameHwnd(), [&] { Press(c.vk, false, false, c.shift); },
            [&](HWND, HMENU menu) { holds = GetMenuState(menu, UINT(c.item), MF_BYCOMMAND) != UINT(-1); }, 0);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(holds);
    }
}

// A JPEG cut short shows the part it holds with a word and its size; a file that decodes
// to nothing says so instead of a blank page.
TEST_F(ViewerKeysTest, DamagedPhotosShowWhatTheyHoldOrSaySo)
{
    const fs::path folder = tempDir() / "손상";
    fs::create_directories(folder);
    // Red with noise, so that the data runs evenly down the rows and a cut keeps the top ones.
    LTBITMAP red;
    ASSERT_EQ(LtCreateBitmap(&red, TYPE_CONV, 640, 480, 24, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
    uint32_t seed = 3;
    for (size_t i = 0; i < red.Size; ++i) {
        seed = seed * 1103515245u + 12345u;
        red.Data[i] = uint8_t((i % 3 == 2 ? 200 : 30) + (seed >> 28));
    }
    std::vector<uint8_t> whole;
    ASSERT_EQ(LtSaveMemory(&red, whole, FILE_JPEG, 24, 2, nullptr), LT_SUCCESS);
    glimmora::test::WriteFile(folder / "1 cut.jpg", std::string(whole.begin(), whole.begin() + long(whole.size() / 2)));
    glimmora::test::WriteFile(folder / "2 broken.jpg", "\xFF\xD8\xFF\xE0 this is not a photo");
    ASSERT_TRUE(m_driver.StartOn(folder));
    FocusListItem(0);
    Press(VK_RETURN);
    ASSERT_EQ(View()->GetCurrentWndType(), kWndImageView);
    CZPVImagePageView* page = static_cast<CImageViewWnd*>(Window(kWndImageView))->GetPageView();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(m_driver.PumpUntil([&] { return page->GetShownScale() > 0; }));
    CZPVImageObj* image = page->MainLayer()->GetImageObject();
    ASSERT_TRUE(image && image->GetBitmap());
    EXPECT_EQ(image->GetBitmap()->IsPartial(), 1);
    EXPECT_EQ(image->PhotoWidth(), 640);
    EXPECT_GT(CountColour(m_driver.FrameHwnd(), 0), 100) << "the decoded rows are shown";
    // The notice band along the page's bottom edge.
    RECT client {};
    GetClientRect(page->m_hWnd, &client);
    EXPECT_EQ(user::test::SurfacePixel(page->m_hWnd, 3, client.bottom - 4) & 0xFFFFFF, 0x282828u);

    Press(VK_RIGHT);
    EXPECT_EQ(page->GetSelectedIndex(), 1);
    ASSERT_TRUE(m_driver.PumpUntil([&] { return page->MainLayer()->IsLoadFailed(); }));
    m_driver.PumpUntilIdle();
    // The unreadable file: a notice band across the middle, not an empty page.
    EXPECT_EQ(user::test::SurfacePixel(page->m_hWnd, 3, client.bottom / 2) & 0xFFFFFF, 0x282828u);
}

} // namespace

} // namespace viewer
