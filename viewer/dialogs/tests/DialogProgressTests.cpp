/*
 * Checks two windows that show progress while their caller keeps working: neither runs a modal
 * loop, so clicks take effect through PumpMessages and the caller polls IsCancelled. One makes its
 * window at the first message, the other in Create.
 */
#include "DialogFixture.h"

#include "suite/batch/CDlgProgress.h"
#include "dialogs/xaml/CDlgSendingBlog.h"

#include "commctrl.h"

using namespace suite;

namespace viewer {

using namespace dialogtest;
using glimmora::test::WindowText;

namespace {

class ProgressDialogs : public DialogTest { };

} // namespace

TEST_F(ProgressDialogs, ProgressWindowIsMadeOnFirstUseAndOnlyFlagsACancel)
{
    // Kept outside the block so that the handle can still be tested after the progress object is
    // destroyed.
    HWND shown = nullptr;
    {
        changeall::CDlgProgress progress(owner);
        progress.SetPos(3); // nothing to move yet
        EXPECT_EQ(progress.m_hWnd, nullptr);
        progress.SetMessage(u"3 / 10 바꾸는 중");
        ASSERT_NE(progress.m_hWnd, nullptr);
        shown = progress.m_hWnd;
        // Setting the message makes the window but leaves it hidden; it is visible by the time
        // range, title and position are set.
        EXPECT_FALSE(IsWindowVisible(shown));
        progress.SetRange(0, 10, 1);
        progress.SetTitle(u"한꺼번에 바꾸기");
        progress.SetPos(3);
        EXPECT_TRUE(IsWindowVisible(shown));
        EXPECT_EQ(WindowText(shown), u"한꺼번에 바꾸기");
        EXPECT_EQ(WindowText(GetDlgItem(shown, changeall::kProgressText)), u"3 / 10 바꾸는 중");
        HWND bar = GetDlgItem(shown, changeall::kProgressBar);
        EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 3);
        // With FALSE the message returns the upper limit of the range.
        EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 10);
        Pump();
        Shot(shown, "Progress");
        EXPECT_GT(Count(GetDlgItem(shown, changeall::kProgressText), Dark), 40);

        EXPECT_FALSE(progress.IsCancelled());
        // Posted, so the click waits in the queue until PumpMessages dispatches it.
        PostMessageW(GetDlgItem(shown, changeall::kProgressCancel), BM_CLICK, 0, 0);
        progress.PumpMessages();
        EXPECT_TRUE(progress.IsCancelled());
    }
    EXPECT_FALSE(IsWindow(shown));
}

TEST_F(ProgressDialogs, SendingWindowShowsTheMessageSetBeforeItWasMade)
{
    CDlgSendingBlog sending;
    sending.SetMessage(u"사진 3장을 보내고 있습니다.");
    HWND hwnd = sending.Create(owner);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(WindowText(GetDlgItem(hwnd, kSendingText)), u"사진 3장을 보내고 있습니다.");
    HWND bar = GetDlgItem(hwnd, kSendingBar);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 0);
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 100);
    sending.SetPos(40);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 40);
    // Set afterwards, the message does not reach the window.
    sending.SetMessage(u"다른 글");
    EXPECT_EQ(WindowText(GetDlgItem(hwnd, kSendingText)), u"사진 3장을 보내고 있습니다.");
    SendMessageW(GetDlgItem(hwnd, kSendingCancel), BM_CLICK, 0, 0);
    sending.PumpMessages();
    EXPECT_TRUE(sending.IsCancelled());
    // A quit asked for meanwhile is left for the program's loop.
    PostQuitMessage(7);
    sending.PumpMessages();
    MSG msg {};
    // The filter admits WM_QUIT alone, and PM_REMOVE takes it out so that it cannot end a later
    // loop. The exit code 7 travels in wParam.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit is still there";
    EXPECT_EQ(msg.wParam, 7u);
    sending.DestroyWindow();
}

} // namespace viewer
