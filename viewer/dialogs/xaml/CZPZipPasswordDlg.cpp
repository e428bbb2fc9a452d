/*
 * Asks for an archive password through public fields: the caller fills them before DoModal,
 * WM_INITDIALOG copies them into the controls, and OnOk copies the typed text back. The message
 * line shows either the prompt or the wrong-password text, and goes back to the prompt as soon as
 * the user types. The texts come from UiTextTable at each showing and replace those in the
 * template.
 */
#include "dialogs/xaml/CZPZipPasswordDlg.h"
#include "core/frame/ProgramIcon.h"

#include "dialogs/xaml/ControlText.h"

#include "core/app/UiTextTable.h"

#include "winuser.h"
#include "winuserdlg.h"

namespace viewer {

namespace {

std::u16string Text(std::u16string_view key)
{
    return UiTextTable::GetInstance()->GetText(key);
}

} // namespace

void RegisterZipPasswordTemplate()
{
    static const bool registered = [] {
        user::DialogTemplateBuilder t(
            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 189, 84, u"비밀번호 입력");
        t.Font(8, u"MS Shell Dlg");
        t.Item(u"STATIC", u"", kZipMessageLine, WS_CHILD | WS_VISIBLE, 8, 8, 173, 10);
        // SS_NOPREFIX shows an ampersand in the archive text as it is; otherwise "a&b.zip" would
        // lose it and underline the b.
        t.Item(u"STATIC", u"", kZipArchiveText, WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 8, 20, 173, 10);
        t.Item(u"EDIT", u"", kZipPasswordEdit,
            WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL, 8, 34, 173, 13);
        t.Item(u"BUTTON", u"비밀번호 보이기", kZipShowBox, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 8, 51,
            120, 10);
        t.Item(u"BUTTON", u"확인", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 77, 65, 50, 14);
        t.Item(u"BUTTON", u"취소", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 131, 65, 50, 14);
        user::RegisterDialogResource(MAKEINTRESOURCEW(kZipPasswordTemplate), t.Build());
        return true;
    }();
    (void)registered;
}

INT_PTR CZPZipPasswordDlg::DoModal(HWND owner, LPARAM init)
{
    RegisterZipPasswordTemplate();
    return CDialogImpl<CZPZipPasswordDlg>::DoModal(owner, init);
}

BOOL CZPZipPasswordDlg::OnInitDialog(HWND, LPARAM)
{
    user::SetWindowIconsFromResource(m_hWnd, MAKEINTRESOURCEW(kProgramIcon));
    m_edit = GetDlgItem(kZipPasswordEdit);
    m_showBox = GetDlgItem(kZipShowBox);
    // A password left in the field by the caller or an earlier showing is offered again.
    if (!SetWindowTextW(m_edit, m_password.c_str())) {
        MessageBeep(static_cast<UINT>(-1));
        ::SetFocus(m_edit);
    }
    SendMessageW(m_edit, EM_SETPASSWORDCHAR, u'*', 0);
    SetWindowTextW(m_hWnd, Text(u"ZIPDLG_WINDOW_TEXT").c_str());
    m_prompt = Text(u"ZIPDLG_STATIC_TEXT");
    m_wrongText = Text(u"ZIPDLG_WRONG_TEXT");
    if (m_showBox)
        SetWindowTextW(m_showBox, Text(u"ZIPDLG_CHECK_TEXT").c_str());
    SetDlgItemTextW(m_hWnd, kZipArchiveText, m_archive.c_str());
    // This must come after the edit is filled: setting its text can raise EN_CHANGE, and OnTyped
    // would then write the prompt over the wrong-password text.
    SetDlgItemTextW(m_hWnd, kZipMessageLine, (m_wrong ? m_wrongText : m_prompt).c_str());
    CenterWindow(GetParent());
    return FALSE;
}

void CZPZipPasswordDlg::OnOk(UINT, int, HWND)
{
    // Read here because the edit no longer exists once DoModal has returned.
    m_password = ControlText(m_edit);
    EndDialog(IDOK);
}

void CZPZipPasswordDlg::OnCancel(UINT, int, HWND)
{
    // m_password is left as it was before the dialog was shown, so the caller must go by the
    // result and not by the field.
    EndDialog(IDCANCEL);
}

void CZPZipPasswordDlg::OnShow(UINT, int, HWND)
{
    bool shown = SendMessageW(m_showBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
    LONG style = GetWindowLongW(m_edit, GWL_STYLE);
    SetWindowLongW(m_edit, GWL_STYLE, shown ? (style & ~ES_PASSWORD) : (style | ES_PASSWORD));
    // A password character of 0 shows the text as typed and '*' masks it; the style bit above is
    // switched to match.
    SendMessageW(m_edit, EM_SETPASSWORDCHAR, shown ? 0 : u'*', 0);
    ::InvalidateRect(m_edit, nullptr, TRUE);
}

void CZPZipPasswordDlg::OnTyped(UINT, int, HWND)
{
    // m_wrong itself is not reset, so the caller has to set it before each showing.
    SetDlgItemTextW(m_hWnd, kZipMessageLine, m_prompt.c_str());
}

} // namespace viewer
