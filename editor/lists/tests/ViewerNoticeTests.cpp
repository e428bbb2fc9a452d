/*
 * Checks which program's main windows hear of a change to the thumb list set. One window per main
 * window class is made, both running the same procedure, which logs matching notices in
 * g_received. The test changes the set through CThumbListSyncMgr and then compares the windows
 * that Delivered() reports.
 */
#include "lists/sync/CThumbListSyncMgr.h"

#include "TempEnv.h"
#include "common/files/AppFolders.h"
#include "common/windows/SuiteWindows.h"
#include "common/windows/WindowUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace common;

using namespace editorlists;

namespace {

std::vector<std::pair<HWND, UINT>> g_received;

LRESULT CALLBACK Receive(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only a notice with both parameters zero counts, so one sent with other values would show up
    // as missing.
    if (message == WM_SUITE_EDITLIST_CHANGED && wParam == 0 && lParam == 0)
        g_received.emplace_back(hwnd, message);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeMainWindow(LPCWSTR windowClass)
{
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Receive;
    wc.lpszClassName = windowClass;
    RegisterClassExW(&wc);
    return CreateWindowExW(0, windowClass, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

class ViewerNoticeTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override { glimmora::detail::ResetUserDataFolderForTests(); }
    void TearDown() override
    {
        for (HWND window : { m_viewer, m_editor })
            DestroyWindow(window);
        PumpMessages();
        glimmora::detail::ResetUserDataFolderForTests();
    }

    std::vector<HWND> Delivered()
    {
        // Clearing comes before pumping, so the result holds just the notices still queued at this
        // call, in order of arrival; a window told twice appears twice.
        g_received.clear();
        PumpMessages();
        std::vector<HWND> windows;
        for (const auto& [window, message] : g_received)
            windows.push_back(window);
        return windows;
    }

    // Both windows exist before SetUp runs, and each needs the message pump in TearDown after its
    // destruction.
    HWND m_viewer { MakeMainWindow(kViewerWindowClass) };
    HWND m_editor { MakeMainWindow(kEditorWindowClass) };
};

TEST_F(ViewerNoticeTest, EveryChangeOfTheSetTellsTheViewersMainWindowsOnly)
{
    const std::filesystem::path photo = tempDir() / "photos" / "a.jpg";
    glimmora::test::WriteFile(photo, "jpeg");
    CThumbListSyncMgr sync;
    sync.SetAskUser([](HWND, const std::u16string&, const std::u16string&, UINT) { return IDYES; });

    sync.AddFiles({ photo.u16string() }, 1);
    EXPECT_EQ(Delivered(), std::vector<HWND> { m_viewer });
    sync.RemoveFiles({ photo.u16string() });
    EXPECT_EQ(Delivered(), std::vector<HWND> { m_viewer });
    sync.RemoveAll();
    EXPECT_EQ(Delivered(), std::vector<HWND> { m_viewer });

    // Refused removals change nothing and tell nobody.
    sync.AddFiles({ photo.u16string() }, 0);
    sync.SetState(photo.u16string(), kStateModified);
    // The result is dropped on purpose: this drains the notices of the two setup calls, so the
    // last check sees only what the refused removals cause.
    Delivered();
    sync.SetAskUser([](HWND, const std::u16string&, const std::u16string&, UINT) { return IDNO; });
    EXPECT_EQ(sync.RemoveFiles({ photo.u16string() }), 0);
    sync.RemoveAll();
    EXPECT_TRUE(Delivered().empty());
}

} // namespace
