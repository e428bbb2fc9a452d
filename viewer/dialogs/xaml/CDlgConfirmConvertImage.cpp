/*
 * Asks whether photos may be converted before they are sent, and whether that should happen
 * without asking from now on. DoModal registers the template and returns IDOK or IDCANCEL. The
 * answer to the second question is left in the public m_alwaysConvert, which the caller reads
 * after the dialog has closed.
 */
#include "dialogs/xaml/CDlgConfirmConvertImage.h"
#include "core/frame/ProgramIcon.h"

#include "core/app/UiTextTable.h"

#include "winutf.h"
#include "winuser.h"
#include "winuserdlg.h"

#include <string>

namespace viewer {

void RegisterConfirmConvertTemplate()
{
    // Registered on the first call only, and needed before the base class opens the template by
    // its number.
    static const bool registered = [] {
        user::DialogTemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 246, 116);
        t.Font(8, u"MS Shell Dlg");
        t.Item(u"STATIC", u"", kConfirmText, WS_CHILD | WS_VISIBLE, 7, 15, 231, 25);
        t.Item(u"STATIC", u"", kConfirmLimitText, WS_CHILD | WS_VISIBLE, 7, 41, 232, 24);
        t.Item(u"BUTTON", u"확인", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 65, 79, 54, 16);
        t.Item(u"BUTTON", u"취소", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 126, 79, 54, 16);
        t.Item(u"BUTTON", u"전송시 앞으로도 항상 자동 변환 이용", kAlwaysConvertBox,
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 99, 230, 15);
        user::RegisterDialogResource(MAKEINTRESOURCEW(kConfirmConvertTemplate), t.Build());
        return true;
    }();
    (void)registered;
}

CDlgConfirmConvertImage::CDlgConfirmConvertImage(int alwaysConvert, int serviceKind)
    : m_alwaysConvert(alwaysConvert)
    , m_serviceKind(serviceKind)
{
}

INT_PTR CDlgConfirmConvertImage::DoModal(HWND owner, LPARAM init)
{
    RegisterConfirmConvertTemplate();
    return CDialogImpl<CDlgConfirmConvertImage>::DoModal(owner, init);
}

BOOL CDlgConfirmConvertImage::OnInitDialog(HWND, LPARAM)
{
    user::SetWindowIconsFromResource(m_hWnd, MAKEINTRESOURCEW(kProgramIcon));
    // The template leaves both text fields empty, and they are filled for this service only. With
    // another kind they stay blank and the title is not set.
    if (m_serviceKind == kPersonalBlogService) {
        UiTextTable* texts = UiTextTable::GetInstance();
        SetDlgItemTextW(m_hWnd, kConfirmText, texts->GetText(u"CONFIRM_BLOG").c_str());
        // The package's text holds one "%d"; it is filled in, never used as a format.
        std::u16string limit = texts->GetText(u"CONFIRM_PHOTOLOG_SEND_LIMIT");
        // Only the first "%d" is replaced, here by "1024"; a text without one is shown as it is.
        size_t at = limit.find(u"%d");
        if (at != std::u16string::npos)
            limit.replace(at, 2, win32::FromUtf8(std::to_string(kPersonalBlogLimit)));
        SetDlgItemTextW(m_hWnd, kConfirmLimitText, limit.c_str());
        SetWindowTextW(m_hWnd, texts->GetText(u"DAYVO_WNDTEXT").c_str());
    }
    CenterWindow(GetWindow(GW_OWNER));
    return TRUE;
}

// Serves both buttons: the command id itself becomes the result of DoModal.
void CDlgConfirmConvertImage::OnEnd(UINT, int id, HWND)
{
    EndDialog(id);
}

// An automatic check box has already changed its state when the click is reported, so this reads
// the new one. The value is stored at once, so Cancel does not take it back, and without a click
// the constructor's value remains.
void CDlgConfirmConvertImage::OnAlways(UINT, int, HWND)
{
    m_alwaysConvert = IsDlgButtonChecked(m_hWnd, kAlwaysConvertBox) == BST_CHECKED ? 1 : 0;
}

} // namespace viewer
