/*
 * Builds the warning's template in code and runs it as a modal dialog whose result is the id of
 * the button pressed. DoModal registers the template first, because the dialog is created from its
 * number. The check box state is copied into m_check at each click, so GetCheck still answers when
 * the window is gone.
 */
#include "dialogs/xaml/CZPDlgLoss.h"
#include "core/frame/ProgramIcon.h"

#include "winuser.h"
#include "winuserdlg.h"

namespace viewer {

void RegisterLossTemplate()
{
    static const bool registered = [] {
        user::DialogTemplateBuilder t(
            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 279, 102, u"Velora Glimmora");
        t.Font(8, u"MS Shell Dlg");
        // The three text lines share the id -1, since nothing looks them up later.
        const WORD none = static_cast<WORD>(-1);
        t.Item(u"STATIC", u"선택하신 포토를 회전하면 품질이 떨어질 수 있습니다.", none, WS_CHILD | WS_VISIBLE, 12, 10,
            255, 10);
        t.Item(u"STATIC", u"그림을 회전이나 대칭하면 원래 이름을 사용하여 자동으로 저장합니다.", none,
            WS_CHILD | WS_VISIBLE, 12, 24, 255, 10);
        t.Item(u"STATIC", u"파일을 회전하시겠습니까?", none, WS_CHILD | WS_VISIBLE, 12, 42, 255, 10);
        t.Item(u"BUTTON", u"이 대화 상자를 다시 표시 안함", kLossCheckBox,
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 12, 60, 200, 10);
        t.Item(u"BUTTON", u"예", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 161, 80, 50, 15);
        t.Item(u"BUTTON", u"아니오", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 217, 80, 50, 15);
        user::RegisterDialogResource(MAKEINTRESOURCEW(kLossTemplate), t.Build());
        return true;
    }();
    (void)registered;
}

INT_PTR CZPDlgLoss::DoModal(HWND owner, LPARAM init)
{
    RegisterLossTemplate();
    return CDialogImpl<CZPDlgLoss>::DoModal(owner, init);
}

BOOL CZPDlgLoss::OnInitDialog(HWND, LPARAM)
{
    user::SetWindowIconsFromResource(m_hWnd, MAKEINTRESOURCEW(kProgramIcon));
    m_checkBox = GetDlgItem(kLossCheckBox);
    CenterWindow(GetWindow(GW_OWNER));
    return FALSE;
}

void CZPDlgLoss::OnCheck(UINT, int, HWND)
{
    // An automatic check box has already changed state when BN_CLICKED arrives, so this reads the
    // new state.
    m_check = SendMessageW(m_checkBox, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

void CZPDlgLoss::OnButton(UINT, int id, HWND)
{
    // Serves both buttons: the id, IDOK or IDCANCEL, becomes the result of DoModal. m_check keeps
    // its value either way.
    EndDialog(id);
}

} // namespace viewer
