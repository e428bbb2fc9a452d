/*
 * Asks for a new file name in a small modal dialog. DoModal registers the template before opening,
 * OnInitDialog shows the current name, and OnOk trims and judges what was typed. Only an accepted
 * name replaces m_name and ends with IDOK; an empty one counts as a cancel, and any other verdict
 * keeps the dialog open.
 */
#include "suite/rename/CDlgRename.h"
#include "suite/ProgramIcon.h"

#include "suite/batch/ChangeAllUi.h"
#include "winuser.h"
#include "winuserdlg.h"

namespace suite {

void RegisterRenameDialogTemplate()
{
    // Registered once per process, on the first call.
    static const bool registered = [] {
        user::DialogTemplateBuilder t(
            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 186, 66, u"파일 이름 바꾸기");
        t.Font(8, u"MS Shell Dlg");
        t.Item(u"STATIC", u"변경할 이름 입력", static_cast<WORD>(-1), WS_CHILD | WS_VISIBLE, 7, 7, 172, 10);
        t.Item(
            u"EDIT", u"", kRenameEdit, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 20, 172, 14);
        t.Item(u"BUTTON", u"확인", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 75, 43, 50, 16);
        t.Item(u"BUTTON", u"취소", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 129, 43, 50, 16);
        user::RegisterDialogResource(MAKEINTRESOURCEW(kRenameDialogTemplate), t.Build());
        return true;
    }();
    (void)registered;
}

INT_PTR CDlgRename::DoModal(HWND owner, LPARAM init)
{
    RegisterRenameDialogTemplate();
    return CDialogImpl<CDlgRename>::DoModal(owner, init);
}

BOOL CDlgRename::OnInitDialog(HWND, LPARAM)
{
    user::SetWindowIconsFromResource(m_hWnd, MAKEINTRESOURCEW(kProgramIcon));
    SetDlgItemTextW(m_hWnd, kRenameEdit, m_name.c_str());
    CenterWindow(GetWindow(GW_OWNER));
    return TRUE;
}

void CDlgRename::OnOk(UINT, int, HWND)
{
    HWND edit = GetDlgItem(kRenameEdit);
    // The trimmed text is what gets judged and stored, so blanks around a name never reach m_name.
    std::u16string name = common::TrimBlanks(changeall::ControlText(edit), common::Blanks::AllWhiteSpace);
    m_verdict = common::JudgeNewName(name);
    switch (m_verdict) {
    case common::RenameVerdict::Ok:
        // The name is moved only after the verdict, so a refused entry leaves the old name in
        // place.
        m_name = std::move(name);
        EndDialog(IDOK);
        return;
    case common::RenameVerdict::Empty: EndDialog(IDCANCEL); return;
    default:
        // A name that would leave the folder or be cut short: let the user correct it.
        MessageBeep(MB_ICONWARNING);
        ::SetFocus(edit);
        return;
    }
}

void CDlgRename::OnCancel(UINT, int, HWND)
{
    EndDialog(IDCANCEL);
}

} // namespace suite
