/*
 * Shows the two modal notices for a refused cloud-drive login and opens web pages through a
 * replaceable opener. ShowDriveRefusalNotice picks the dialog by the drive's code; each dialog's
 * constructor makes sure that the templates are registered before DoModal needs them. The buttons
 * act on the shared login manager: one notice opens the album page and signs out, the other signs
 * out and starts a new login. The opener and the registration flag are shared by the whole
 * process.
 */
#include "core/login/StoviaNotices.h"
#include "core/frame/ProgramIcon.h"

#include "core/app/EnvironKey.h"
#include "core/login/LoginSharing.h"
#include "shellapi.h"
#include "winreg.h"
#include "winuserdlg.h"

namespace viewer {

namespace {

constexpr char16_t kAlbumPageValue[] = u"StoviaAlbumPage";
constexpr char16_t kDefaultAlbumPage[] = u"https://stovia.velora.co.kr/album/uploads";
constexpr size_t kShownAccountCharacters = 4;
constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

bool OpenWithShell(const std::u16string& address)
{
    const auto result
        = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports success with a value above 32; smaller values are error codes.
    return result > 32;
}

WebPageOpener& Opener()
{
    static WebPageOpener opener = OpenWithShell;
    return opener;
}

// The two dialog resources of the notices, as the viewer's resource file lays them out.
void RegisterNoticeTemplates()
{
    // The initialiser of a function-local static runs once, so both constructors can call this for
    // every dialog and the templates are still built and registered a single time.
    static const bool registered = [] {
        user::DialogTemplateBuilder noti(kDialogStyle, 0, 0, 193, 52, u"로그인");
        noti.Font(8, u"MS Shell Dlg")
            .Item(u"Button", u"Stovia 사용하기", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 33, 31,
                81, 14)
            .Item(u"Button", u"닫기", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 118, 31, 36, 14)
            .Item(u"Static", u"Stovia 서비스를 사용하고 있지 않습니다.", 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, 16,
                13, 161, 13);
        user::RegisterDialogResource(MAKEINTRESOURCEW(kDlgNotiStovia), noti.Build());
        user::DialogTemplateBuilder notUse(kDialogStyle, 0, 0, 202, 80, u"로그인");
        notUse.Font(8, u"MS Shell Dlg")
            .Item(u"Button", u"다시 로그인하기", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 42, 59,
                69, 14)
            .Item(u"Button", u"닫기", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 116, 59, 40, 14)
            .Item(u"Static", u"현재 로그인한 아이디로는\r\nStovia를 사용할 수 없습니다.", 0xFFFF,
                WS_CHILD | WS_VISIBLE | SS_LEFT, 18, 10, 136, 17)
            .Item(u"Static", u"아이디로 로그인해서 이용해주세요.", kNotUseHintText, WS_CHILD | WS_VISIBLE | SS_CENTER,
                16, 43, 130, 11)
            .Item(u"Static", u"[ID 마스킹]", kNotUseAccountLabel, WS_CHILD | WS_VISIBLE | SS_LEFT, 17, 34, 65, 8);
        user::RegisterDialogResource(MAKEINTRESOURCEW(kDlgNotUseStovia), notUse.Build());
        return true;
    }();
    (void)registered;
}

} // namespace

void SetWebPageOpener(WebPageOpener opener)
{
    // An empty function restores the shell opener, so Opener() can be called without a check.
    Opener() = opener ? std::move(opener) : WebPageOpener(OpenWithShell);
}

bool OpenWebPage(const std::u16string& address)
{
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. It is case-sensitive, and the opener is not called when it fails.
    return address.rfind(u"https://", 0) == 0 && Opener()(address);
}

std::u16string StoviaAlbumPageAddress()
{
    HKEY key = nullptr;
    std::u16string address = kDefaultAlbumPage;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kEnvironKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return address;
    WCHAR value[1024] {};
    // The size is in bytes and leaves out the last character of the zeroed buffer: 2048 - 2 =
    // 2046. A value stored without its terminator therefore still ends in a zero. A longer value
    // makes the query fail and the default stays.
    DWORD size = sizeof value - sizeof(WCHAR);
    DWORD type = 0;
    // A value of another type or an empty string also leaves the default address in place.
    if (RegQueryValueExW(key, kAlbumPageValue, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS
        && type == REG_SZ && value[0])
        address = value;
    RegCloseKey(key);
    return address;
}

bool ShowDriveRefusalNotice(int detail, const std::u16string& account, HWND loginOwner)
{
    constexpr int kNotUsed = 5;
    constexpr int kRefused = 1;
    // GetActiveWindow knows only windows of the calling thread and may return null; the login's
    // owner then takes its place.
    HWND over = GetActiveWindow();
    if (!over)
        over = loginOwner;
    if (detail == kNotUsed) {
        CDlgNotiStovia notice;
        notice.DoModal(over);
        // True means that a notice was shown, whichever button closed it.
        return true;
    }
    if (detail == kRefused) {
        CDlgNotUseStovia notice;
        // Owner and account must be set before DoModal, which runs the whole dialog: OnShowWindow
        // reads the account and OnLoginAgain the owner.
        notice.SetLoginOwner(loginOwner);
        notice.SetAccountText(account);
        notice.DoModal(over);
        return true;
    }
    return false;
}

CDlgNotiStovia::CDlgNotiStovia()
{
    RegisterNoticeTemplates();
}

LRESULT CDlgNotiStovia::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
{
    CenterWindow(GetParent());
    user::SetWindowIconsFromResource(m_hWnd, MAKEINTRESOURCEW(kProgramIcon));
    return 0;
}

LRESULT CDlgNotiStovia::OnUseStovia(WORD, WORD, HWND, BOOL&)
{
    ILoginManager& login = GetLoginManager();
    if (login.IsSignedIn()) {
        // The page opens in the user's browser, which signs in on its own: the login text
        // never leaves the program.
        const std::u16string address = StoviaAlbumPageAddress();
        if (address.rfind(u"https://", 0) == 0)
            Opener()(address);
        // The sign-out does not depend on whether the page was opened.
        login.Logout(1);
    }
    EndDialog(IDCANCEL);
    return 0;
}

LRESULT CDlgNotiStovia::OnClose(WORD, WORD, HWND, BOOL&)
{
    EndDialog(IDCANCEL);
    return 0;
}

CDlgNotUseStovia::CDlgNotUseStovia()
{
    RegisterNoticeTemplates();
}

void CDlgNotUseStovia::SetAccountText(const std::u16string& account)
{
    m_account = account;
    // Masking keeps the length: "abcdefg" becomes "abcd***". Only the masked form is stored in the
    // dialog.
    for (size_t i = kShownAccountCharacters; i < m_account.size(); ++i)
        m_account[i] = u'*';
}

LRESULT CDlgNotUseStovia::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
{
    CenterWindow(GetParent());
    user::SetWindowIconsFromResource(m_hWnd, MAKEINTRESOURCEW(kProgramIcon));
    // The label is bound here because its control does not exist before the dialog is created;
    // OnShowWindow checks the binding before it writes the text.
    m_label.BindToControl(GetDlgItem(kNotUseAccountLabel));
    return 0;
}

LRESULT CDlgNotUseStovia::OnShowWindow(UINT, WPARAM shown, LPARAM, BOOL&)
{
    // WM_SHOWWINDOW also arrives when the dialog is hidden, with 0, and then the label is left
    // alone.
    if (shown == 1 && m_label.m_hWnd) {
        const std::u16string text = u"[" + m_account + u"]";
        m_label.SetBold(1).SetLabelText(text.c_str());
    }
    return 0;
}

LRESULT CDlgNotUseStovia::OnLoginAgain(WORD, WORD, HWND, BOOL&)
{
    ILoginManager& login = GetLoginManager();
    if (login.IsSignedIn())
        login.Logout(1);
    // EndDialog only marks the dialog as finished, so the login below still runs inside this
    // handler, before DoModal returns. It gets the stored owner window, not this closing dialog.
    EndDialog(IDCANCEL);
    login.Login(m_loginOwner);
    return 0;
}

LRESULT CDlgNotUseStovia::OnClose(WORD, WORD, HWND, BOOL&)
{
    EndDialog(IDCANCEL);
    return 0;
}

} // namespace viewer
