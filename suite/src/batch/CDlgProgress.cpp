/*
 * Shows a progress window with a message, a bar and a cancel button while files are being renamed.
 * The window is created by the first call that sets a title, message or range, and it stays hidden
 * until SetRange is asked to show it. Cancelling just records the wish in m_cancelled; the code
 * doing the work has to check it and stop.
 */
#include "suite/batch/CDlgProgress.h"

#include "commctrl.h"
#include "winuserdlg.h"

namespace suite {

namespace changeall {

namespace {

void RegisterProgressTemplate()
{
    static const bool registered = [] {
        user::DialogTemplateBuilder t(
            WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, 0, 0, 246, 69, u"파일 이름 변환");
        t.Font(8, u"MS Shell Dlg");
        t.Item(u"STATIC", u"파일 이름을 변경하고 있습니다. 잠시만 기다려 주세요.", kProgressText,
            WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 10, 10, 226, 10);
        t.Item(PROGRESS_CLASSW, u"", kProgressBar, WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 26, 226, 12);
        t.Item(
            u"BUTTON", u"취소", kProgressCancel, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 186, 47, 50, 15);
        user::RegisterDialogResource(MAKEINTRESOURCEW(CDlgProgress::IDD), t.Build());
        return true;
    }();
    (void)registered;
}

} // namespace

CDlgProgress::CDlgProgress(HWND owner)
    : m_owner(owner)
{
}

CDlgProgress::~CDlgProgress()
{
    // Windows destroys an owned window together with its owner, so the handle may already be dead
    // at this point.
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

void CDlgProgress::EnsureCreated()
{
    if (m_hWnd)
        return;
    RegisterProgressTemplate();
    Create(m_owner);
}

BOOL CDlgProgress::OnInitDialog(HWND, LPARAM)
{
    // Keeps the template's text as the current message until SetMessage replaces it.
    m_message = ControlText(GetDlgItem(kProgressText));
    CenterWindow(m_owner);
    return TRUE;
}

void CDlgProgress::SetTitle(const std::u16string& text)
{
    EnsureCreated();
    SetWindowTextW(m_hWnd, text.c_str());
}

void CDlgProgress::SetMessage(const std::u16string& text)
{
    // Must come before the assignment: creating the window runs OnInitDialog, which would
    // overwrite m_message with the template text.
    EnsureCreated();
    m_message = text;
    SetDlgItemTextW(m_hWnd, kProgressText, text.c_str());
}

void CDlgProgress::SetRange(int minimum, int maximum, int show)
{
    EnsureCreated();
    SendDlgItemMessageW(
        m_hWnd, kProgressBar, PBM_SETRANGE32, static_cast<WPARAM>(minimum), static_cast<LPARAM>(maximum));
    if (show)
        ShowWindow(SW_SHOW);
}

// Returns the bar's previous position, or 0 when no window exists yet; unlike the setters, it
// doesn't create one.
int CDlgProgress::SetPos(int position)
{
    if (!m_hWnd)
        return 0;
    return static_cast<int>(SendDlgItemMessageW(m_hWnd, kProgressBar, PBM_SETPOS, static_cast<WPARAM>(position), 0));
}

void CDlgProgress::OnCancel(UINT, int, HWND)
{
    m_cancelled = true;
    ShowWindow(SW_HIDE);
}

} // namespace changeall

} // namespace suite
