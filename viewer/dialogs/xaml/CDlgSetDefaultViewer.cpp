/*
 * Asks whether to become the default viewer and, on yes, switches on every file type and applies
 * the associations. Both answers first record the "don't ask again" box, then end the dialog with
 * IDOK or IDCANCEL.
 */
#include "dialogs/xaml/CDlgSetDefaultViewer.h"
#include "core/frame/ProgramIcon.h"

#include "dialogs/pages/SettingsServices.h"
#include "dialogs/xaml/DialogMessages.h"

#include "winuser.h"
#include "winuserdlg.h"

namespace viewer {

void RegisterDefaultViewerTemplate()
{
    // Runs once per process; DoModal calls this before the base class needs the template.
    static const bool registered = [] {
        user::DialogTemplateBuilder t(
            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 222, 79, u"Velora Glimmora");
        t.Font(8, u"MS Shell Dlg");
        t.Item(u"STATIC",
            u"Velora Glimmora가 기본 뷰어로 설정 되어 있지 않습니다.\r\n\n기본 뷰어로 설정하고 실행하시겠습니까?",
            static_cast<WORD>(-1), WS_CHILD | WS_VISIBLE, 10, 10, 202, 30);
        t.Item(u"BUTTON", u"이 메시지를 다시 보지 않음", kDontAskAgainBox,
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 44, 202, 10);
        t.Item(u"BUTTON", u"예", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 110, 58, 50, 15);
        t.Item(u"BUTTON", u"아니오", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 164, 58, 50, 15);
        user::RegisterDialogResource(MAKEINTRESOURCEW(kDefaultViewerTemplate), t.Build());
        return true;
    }();
    (void)registered;
}

INT_PTR CDlgSetDefaultViewer::DoModal(HWND owner, LPARAM init)
{
    RegisterDefaultViewerTemplate();
    return CDialogImpl<CDlgSetDefaultViewer>::DoModal(owner, init);
}

BOOL CDlgSetDefaultViewer::OnInitDialog(HWND, LPARAM)
{
    user::SetWindowIconsFromResource(m_hWnd, MAKEINTRESOURCEW(kProgramIcon));
    m_dontAskAgain = 0;
    CheckDlgButton(m_hWnd, kDontAskAgainBox, BST_UNCHECKED);
    // The associations are the user's own on this desktop: no elevation, so no shield.
    CenterWindow(GetWindow(GW_OWNER));
    ::BringWindowToTop(m_hWnd);
    return TRUE;
}

// Must run before EndDialog, while the check box can still be read; afterwards only m_dontAskAgain
// holds the answer.
void CDlgSetDefaultViewer::TakeCheckBox()
{
    m_dontAskAgain = IsDlgButtonChecked(m_hWnd, kDontAskAgainBox) == BST_CHECKED ? 1 : 0;
}

// The result is IDOK even when applying failed, so IDOK means only that the user agreed; m_applied
// tells whether it worked. A missing list counts as a failure and shows the same message.
void CDlgSetDefaultViewer::OnYes(UINT, int, HWND)
{
    TakeCheckBox();
    IFileTypeList* list = GetFileTypeList();
    m_applied = false;
    if (list) {
        // All types are enabled before the single ApplyAll, which overrides any types the user had
        // switched off in the list.
        for (int i = 0; i < list->GetCount(); ++i)
            list->SetEnabledAt(i, 1);
        m_applied = list->ApplyAll();
    }
    if (!m_applied)
        ShowDialogMessage(m_hWnd, kDefaultViewerFailed);
    EndDialog(IDOK);
}

void CDlgSetDefaultViewer::OnNo(UINT, int, HWND)
{
    TakeCheckBox();
    EndDialog(IDCANCEL);
}

} // namespace viewer
