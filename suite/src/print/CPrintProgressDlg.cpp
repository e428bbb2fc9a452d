/*
 * Shows a modeless progress dialog while a longer job runs on the same thread. The job calls
 * Create, then reports through SetPos and calls PumpMessages between steps, since a click on the
 * cancel button arrives only while messages are pumped. Cancelling just sets a flag and hides the
 * window, which lives on until Destroy or the destructor.
 */
#include "suite/print/CPrintProgressDlg.h"
#include "suite/ProgramIcon.h"

#include "commctrl.h"
#include "winuserdlg.h"

namespace suite {

namespace {

void RegisterTemplate()
{
    // The static initialiser runs once, so later dialogs reuse the template registered by the
    // first.
    static const bool done = [] {
        user::DialogTemplateBuilder t(
            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 201, 72, u"포토 전송");
        t.Font(9, u"굴림");
        t.Item(u"Static", u"포토를 전송하고 있습니다. 잠시만 기다려 주십시오.", CPrintProgressDlg::kMessage,
            WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 10, 181, 20);
        t.Item(PROGRESS_CLASSW, u"", CPrintProgressDlg::kBar, WS_CHILD | WS_VISIBLE, 10, 32, 181, 10);
        t.Item(u"Button", u"취소", CPrintProgressDlg::kCancel, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 75,
            50, 50, 14);
        user::RegisterDialogResource(MAKEINTRESOURCEW(CPrintProgressDlg::IDD), t.Build());
        return true;
    }();
    (void)done;
}

} // namespace

CPrintProgressDlg::~CPrintProgressDlg()
{
    Destroy();
}

bool CPrintProgressDlg::Create(HWND owner)
{
    RegisterTemplate();
    // Clears a cancel left from an earlier run of the same object.
    m_cancelled = false;
    if (!CDialogImpl<CPrintProgressDlg>::Create(owner))
        return false;
    ShowWindow(SW_SHOW);
    return true;
}

BOOL CPrintProgressDlg::OnInitDialog(HWND, LPARAM)
{
    user::SetWindowIconsFromResource(m_hWnd, MAKEINTRESOURCEW(kProgramIcon));
    ::SendDlgItemMessageW(m_hWnd, kBar, PBM_SETRANGE32, 0, 100);
    ::SendDlgItemMessageW(m_hWnd, kBar, PBM_SETPOS, 0, 0);
    // An empty text leaves the template's own message standing.
    if (!m_text.empty())
        ::SetDlgItemTextW(m_hWnd, kMessage, m_text.c_str());
    CenterWindow(GetParent());
    return TRUE;
}

void CPrintProgressDlg::SetPos(int percent)
{
    if (m_hWnd)
        ::SendDlgItemMessageW(m_hWnd, kBar, PBM_SETPOS, WPARAM(percent), 0);
}

void CPrintProgressDlg::PumpMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A quit asked for while printing is left for the program's own loop.
        if (msg.message == WM_QUIT) {
            // PeekMessageW has already removed the quit, so it is posted again, and returning at
            // once keeps this loop from fetching it forever.
            PostQuitMessage(int(msg.wParam));
            return;
        }
        // A message the dialog has handled must not be dispatched a second time.
        if (m_hWnd && IsDialogMessageW(m_hWnd, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void CPrintProgressDlg::Destroy()
{
    if (m_hWnd)
        DestroyWindow();
}

void CPrintProgressDlg::OnCancel(UINT, int, HWND)
{
    m_cancelled = true;
    ShowWindow(SW_HIDE);
}

} // namespace suite
