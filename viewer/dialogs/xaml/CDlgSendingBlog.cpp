/*
 * Shows a sending window with a text, a progress bar and a cancel button, and keeps it responsive
 * while the caller works on the same thread. The caller creates it, moves the bar with SetPos and
 * pumps messages between steps. Cancel clicks arrive only through that pumping, so IsCancelled
 * changes only after it.
 */
#include "dialogs/xaml/CDlgSendingBlog.h"
#include "core/frame/ProgramIcon.h"

#include "commctrl.h"
#include "winuser.h"
#include "winuserdlg.h"

namespace viewer {

void RegisterSendingTemplate()
{
    static const bool registered = [] {
        user::DialogTemplateBuilder t(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, 0, 0, 220, 70, u"포토 전송");
        t.Font(8, u"MS Shell Dlg");
        t.Item(u"STATIC", u"포토를 전송하고 있습니다. 잠시만 기다려 주십시오.", kSendingText,
            WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 10, 10, 200, 10);
        t.Item(PROGRESS_CLASSW, u"", kSendingBar, WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 26, 200, 12);
        t.Item(u"BUTTON", u"취소", kSendingCancel, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 160, 48, 50, 15);
        user::RegisterDialogResource(MAKEINTRESOURCEW(kSendingTemplate), t.Build());
        return true;
    }();
    (void)registered;
}

void PumpDialogMessages()
{
    MSG msg;
    // The null window handle takes messages for all windows of the thread, so other windows'
    // handlers can run inside this call.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A quit asked for while sending is left for the program's own loop.
        if (msg.message == WM_QUIT) {
            // Returning right after the repost matters: another peek would fetch the same quit
            // again, without end.
            PostQuitMessage(int(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

HWND CDlgSendingBlog::Create(HWND owner, LPARAM init)
{
    RegisterSendingTemplate();
    return CDialogImpl<CDlgSendingBlog>::Create(owner, init);
}

// Ignored while there is no window. The bar's range is 0 to 100, so 50 fills half of it.
void CDlgSendingBlog::SetPos(int position)
{
    if (m_hWnd)
        SendDlgItemMessageW(m_hWnd, kSendingBar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

BOOL CDlgSendingBlog::OnInitDialog(HWND, LPARAM)
{
    user::SetWindowIconsFromResource(m_hWnd, MAKEINTRESOURCEW(kProgramIcon));
    SendDlgItemMessageW(m_hWnd, kSendingBar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    SendDlgItemMessageW(m_hWnd, kSendingBar, PBM_SETPOS, 0, 0);
    if (!m_message.empty())
        SetDlgItemTextW(m_hWnd, kSendingText, m_message.c_str());
    CenterWindow(GetWindow(GW_OWNER));
    return TRUE;
}

void CDlgSendingBlog::OnCancel(UINT, int, HWND)
{
    m_cancelled = true;
    ::EndDialog(m_hWnd, IDCANCEL);
}

} // namespace viewer
