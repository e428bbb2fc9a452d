/*
 * Builds the sign-in notice as an in-memory dialog template, shows it modally and turns its two
 * buttons into the results IDOK and IDCANCEL. The click sender is one process-wide slot, shared by
 * all instances of the dialog.
 */
#include "rename/CDlgDifferentID.h"

#include "winuserdlg.h"

namespace {

CDlgDifferentID::ClickSender& Sender()
{
    static CDlgDifferentID::ClickSender sender;
    return sender;
}

constexpr const char16_t* kLines[] {
    u"현재 Stovia 웹과 Glimmora에서 ",
    u"사용중인 아이디가 달라서",
    u"선택한 사진을 편집할 수 없습니다.",
    u"Stovia를 사용하는 아이디로 로그인해주세요.",
};

void RegisterDifferentIdTemplate()
{
    // The static initialiser runs once per process, so later dialogs reuse the registered
    // template.
    static const bool registered = [] {
        user::DialogTemplateBuilder t(
            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 211, 97, u"로그인");
        t.Font(8, u"MS Shell Dlg");
        // The lines start at 10, 23, 36 and 49 and are 10 high, so the last ends at 59, above the
        // buttons at 72.
        for (int i = 0; i < 4; ++i)
            t.Item(u"STATIC", kLines[i], static_cast<WORD>(-1), WS_CHILD | WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 7,
                static_cast<short>(10 + i * 13), 197, 10);
        t.Item(u"BUTTON", u"로그인", CDlgDifferentID::kLogin, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 50,
            72, 50, 16);
        t.Item(u"BUTTON", u"취소", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 110, 72, 50, 16);
        user::RegisterDialogResource(MAKEINTRESOURCEW(CDlgDifferentID::IDD), t.Build());
        return true;
    }();
    (void)registered;
}

} // namespace

void CDlgDifferentID::SetClickSender(ClickSender sender)
{
    Sender() = std::move(sender);
}

INT_PTR CDlgDifferentID::DoModal(HWND owner, LPARAM init)
{
    // The base class looks the template up by IDD, so it has to be registered first.
    RegisterDifferentIdTemplate();
    return CDialogImpl<CDlgDifferentID>::DoModal(owner, init);
}

BOOL CDlgDifferentID::OnInitDialog(HWND, LPARAM)
{
    CenterWindow(GetWindow(GW_OWNER));
    return TRUE;
}

void CDlgDifferentID::OnLogin(UINT, int, HWND)
{
    // An empty sender must not be called: std::function would throw.
    if (Sender())
        Sender()(kLoginClick, kLoginClickKind);
    EndDialog(IDOK);
}

void CDlgDifferentID::OnCancel(UINT, int, HWND)
{
    EndDialog(IDCANCEL);
}
