/*
 * Asks whether to overwrite a file that already exists and keeps the choice for the caller. The
 * caller sets the label and form, runs the dialog, then reads the answer and the apply-to-all
 * flag. The template is built in code, and its texts are set again from text keys as the window
 * opens.
 */
#include "importsend/dialogs/CImportExistFileDlg.h"
#include "core/frame/ProgramIcon.h"

#include "winuserdlg.h"

namespace viewer {

namespace importsend {

namespace {

void RegisterExistFileTemplate()
{
    // The initializer of the static runs on the first call only, so later dialogs reuse the
    // registered template.
    static const bool registered = [] {
        user::DialogTemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 206, 97);
        t.Font(9, u"돋움");
        t.Item(u"STATIC", u"워크샵사진", CImportExistFileDlg::kFileLabel,
            WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 10, 10, 186, 12);
        t.Item(u"STATIC", u"선택하신 폴더에 동일한 파일이 이미 존재합니다.", CImportExistFileDlg::kText1,
            WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 28, 186, 12);
        t.Item(u"STATIC", u"덮어쓰시겠습니까?", CImportExistFileDlg::kText2, WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 42,
            186, 12);
        t.Item(u"BUTTON", u"모든 파일에 적용", CImportExistFileDlg::kApplyToAll,
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 58, 186, 12);
        t.Item(u"BUTTON", u"예", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 48, 76, 50, 15);
        t.Item(u"BUTTON", u"아니오", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 108, 76, 50, 15);
        user::RegisterDialogResource(MAKEINTRESOURCEW(CImportExistFileDlg::IDD), t.Build());
        return true;
    }();
    (void)registered;
}

} // namespace

INT_PTR CImportExistFileDlg::DoModal(HWND owner, LPARAM init)
{
    RegisterExistFileTemplate();
    return CDialogImpl<CImportExistFileDlg>::DoModal(owner, init);
}

// Clears the form as well, so SetForm has to come after Reset; the file label stays until it is
// set again.
void CImportExistFileDlg::Reset()
{
    m_applyToAll = 0;
    m_answer = 0;
    m_form = 0;
}

BOOL CImportExistFileDlg::OnInitDialog(HWND, LPARAM)
{
    user::SetWindowIconsFromResource(m_hWnd, MAKEINTRESOURCEW(kProgramIcon));
    SetKeyCaption(m_hWnd, u"IMPORT_FIlE_EXIST_TITLE");
    ::SetDlgItemTextW(m_hWnd, kFileLabel, m_label.c_str());
    SetKeyText(m_hWnd, kText1, m_form == kFormBackup ? u"IMPORT_FIlE_EXIST_TEXT3" : u"IMPORT_FIlE_EXIST_TEXT1");
    SetKeyText(m_hWnd, kText2, u"IMPORT_FIlE_EXIST_TEXT2");
    SetKeyText(m_hWnd, kApplyToAll, u"IMPORT_FIlE_EXIST_ALLFILE");
    SetKeyText(m_hWnd, IDOK, u"IMPORT_FIlE_EXIST_IDOK");
    SetKeyText(m_hWnd, IDCANCEL, u"IMPORT_FIlE_EXIST_IDCANCEL");
    CentreOverOwner(m_hWnd);
    return TRUE;
}

int CImportExistFileDlg::Checked() const
{
    return ::IsDlgButtonChecked(m_hWnd, kApplyToAll) == BST_CHECKED ? 1 : 0;
}

void CImportExistFileDlg::OnYes(UINT, int, HWND)
{
    // Read before EndDialog, while the checkbox still exists; the caller asks for the value after
    // the window has gone.
    m_applyToAll = Checked();
    m_answer = 1;
    EndDialog(IDOK);
}

// Esc and the close box also arrive here as IDCANCEL, so dismissing the question means No. A
// ticked box still counts: the result is then m_answer 0 with m_applyToAll 1.
void CImportExistFileDlg::OnNo(UINT, int, HWND)
{
    m_answer = 0;
    m_applyToAll = Checked();
    EndDialog(IDCANCEL);
}

} // namespace importsend

} // namespace viewer
