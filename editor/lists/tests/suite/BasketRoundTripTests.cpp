// The edit set between the two programs: the viewer runs in-process (its frame, browser and My PC
// pane with the photo basket), beside the editor's image box over the edit set. Both read and
// write the editor database's table editable, and each tells the other's main windows.

#include "FakeEditWindow.h"
#include "PhotoFiles.h"
#include "ViewerAppDriver.h"

#include "core/view/CViewerView.h"
#include "core/view/CViewerWndBase.h"
#include "core/view/IBrowserWnd.h"
#include "PhotoRecords.h"
#include "TempEnv.h"
#include "UIInterfaceMgr.h"
#include "core/app/ViewerStartup.h"
#include "core/view/ViewerWindowTypes.h"
#include "ViewerWindows.h"
#include "browse/basket/CBasketWnd.h"
#include "common/registry/CRegistry.h"
#include "common/windows/SuiteWindows.h"
#include "lists/edit/CEditToolThumbList.h"
#include "lists/sync/CThumbListSyncMgr.h"
#include "secret/MemorySecretStore.h"
#include "secretstore.h"
#include "thumbs/browser/CThumbnailWnd.h"
#include "thumbs/lists/CBaseList.h"
#include "winreg.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace viewer;

using namespace common;

namespace {

namespace fs = std::filesystem;
using editorlists::CEditToolThumbList;
using editorlists::CThumbListSyncMgr;

// The editor's main window as the program answers the viewer's notice: the set is read again.
CThumbListSyncMgr* g_editorSet = nullptr;

LRESULT CALLBACK EditorMainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SUITE_EDITLIST_CHANGED && lParam == 0 && g_editorSet)
        g_editorSet->SyncWithDb(1);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class BasketRoundTripTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        win32::ResetRegistryForTests();
        secret::SetDefaultStoreForTests(&m_secrets);
        SetUpdateCheck(nullptr);
        // Nothing answers there: the start's update check reaches no server.
        ASSERT_TRUE(CRegistry(HKEY_CURRENT_USER)
                .WriteString(u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Upgrader", u"Server", u"https://127.0.0.1:9"));
        InstallBrowserPanes();
        InstallPhotoRecords(); // as the program's services do
        m_folder = tempDir() / "바구니 사진";
        for (const char* name : { "강.jpg", "it's.jpg" })
            phototest::WritePhoto(m_folder / name, 80, 60, phototest::kRed, phototest::kBlue);

        // The editor: its main window, the edit set and the image box's strip.
        g_editorSet = &m_set;
        m_set.SetAskUser([](HWND, const std::u16string&, const std::u16string&, UINT) { return IDYES; });
        editor::UIInterfaceMgr::EditWindowParts parts;
        parts.window = &m_editWindow;
        editor::UIInterfaceMgr::SetEditWindowParts(parts);
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = EditorMainProc;
        wc.lpszClassName = kEditorWindowClass;
        RegisterClassExW(&wc);
        m_editorMain = CreateWindowExW(0, kEditorWindowClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, 105, 300, nullptr,
            nullptr, nullptr, nullptr);
        ASSERT_NE(m_editorMain, nullptr);
        ASSERT_NE(m_strip.Create(m_editorMain, { 0, 0, 105, 300 }, WS_CHILD | WS_VISIBLE), nullptr);
    }
    void TearDown() override
    {
        m_driver.Stop();
        m_strip.DestroyWindow();
        DestroyWindow(m_editorMain);
        g_editorSet = nullptr;
        editor::UIInterfaceMgr::ClearEditWindowParts();
        SetBrowserPanesFactory(nullptr);
        RemovePhotoRecords();
        SetUpdateCheck(nullptr);
        secret::SetDefaultStoreForTests(nullptr);
        win32::ResetRegistryForTests();
    }

    CBasketWnd* Basket() const
    {
        struct Find {
            HWND found { nullptr };
        } find;
        EnumChildWindows(
            m_driver.FrameHwnd(),
            [](HWND window, LPARAM param) -> BOOL {
                char16_t name[64] {};
                GetClassNameW(window, name, 64);
                if (std::u16string_view(name) != u"BasketWnd")
                    return TRUE;
                reinterpret_cast<Find*>(param)->found = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&find));
        return find.found ? static_cast<CBasketWnd*>(CBasketWnd::FromHandle(find.found)) : nullptr;
    }
    HWND ListWindow() const
    {
        CViewerWndBase* window = CViewerApplication::GetInstance()->GetViewerView()->GetViewerWnd(kWndBrowser, 0);
        IBrowserWnd* browser = window ? window->AsBrowser() : nullptr;
        IBaseList* list = browser ? browser->GetListObject() : nullptr;
        return list ? list->GetHwnd() : nullptr;
    }
    static std::vector<std::u16string> Names(const std::vector<std::u16string>& paths)
    {
        std::vector<std::u16string> names;
        for (const std::u16string& path : paths)
            names.push_back(fs::path(path).filename().u16string());
        return names;
    }

    MemorySecretStore m_secrets;
    viewertest::ViewerAppDriver m_driver;
    fs::path m_folder;
    CThumbListSyncMgr m_set;
    listtest::FakeEditWindow m_editWindow;
    HWND m_editorMain { nullptr };
    CEditToolThumbList m_strip { m_set };
};

TEST_F(BasketRoundTripTest, PhotosPutInTheViewersBasketReachTheImageBoxAndRemovalsComeBack)
{
    ASSERT_TRUE(m_driver.StartOn(m_folder));
    CBasketWnd* basket = Basket();
    ASSERT_NE(basket, nullptr);
    EXPECT_EQ(basket->GetCount(), 0);
    EXPECT_TRUE(m_strip.GetPaths().empty());

    // The user selects every photo of the list and puts them into the basket (Ctrl+1).
    const HWND list = ListWindow();
    ASSERT_NE(list, nullptr);
    SetFocus(list);
    user::test::Key(VK_CONTROL, true);
    m_driver.SendKey('A');
    m_driver.SendKey('1');
    user::test::Key(VK_CONTROL, false);
    ASSERT_TRUE(m_driver.PumpUntil([&] { return m_strip.GetPaths().size() == 2; }))
        << "the editor read the set again on the viewer's notice";
    std::vector<std::u16string> names = Names(m_strip.GetPaths());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string> { u"it's.jpg", u"강.jpg" }));
    EXPECT_TRUE(m_driver.PumpUntil([&] { return basket->GetCount() == 2; })) << "the viewer's own basket follows";

    // The editor removes one from its image box: it goes from the viewer's basket too.
    const std::u16string removed = m_strip.GetPaths().front();
    m_strip.RemovePhoto(removed);
    EXPECT_EQ(m_strip.GetPaths().size(), 1u);
    ASSERT_TRUE(m_driver.PumpUntil([&] { return basket->GetCount() == 1; }));
    std::vector<std::u16string> left;
    for (const std::u16string& path : m_strip.GetPaths())
        left.push_back(path);
    EXPECT_NE(left.front(), removed);

    // And the last one: the basket is empty again.
    m_strip.RemovePhoto(left.front());
    EXPECT_TRUE(m_strip.GetPaths().empty());
    EXPECT_TRUE(m_driver.PumpUntil([&] { return basket->GetCount() == 0; }));
}

} // namespace
