/*
 * Shows the id and password prompt and turns a login attempt into either stored settings and a
 * closed dialog, or a message. Opening it loads the recent ids and, with automatic login on,
 * submits the saved id and password by itself. A button press checks the input first; both ways
 * meet in TryLogin, which probes the portal host, asks for a login code and looks that code up in
 * a table. The settings store may be null, and each use of it is guarded. The id box's last entry
 * is a command that erases the remembered ids.
 */
#include "dialogs/xaml/CDlgLogin.h"
#include "core/frame/ProgramIcon.h"

#include "core/util/CZPRecentList.h"
#include "core/util/TcpReachable.h"
#include "dialogs/xaml/ControlText.h"
#include "dialogs/xaml/DialogMessages.h"

#include "common/registry/CRegistry.h"
#include "common/settings/CZPRegData.h"
#include "common/web/WebUtil.h"

#include "core/app/EnvironKey.h"
#include "core/app/CViewerApplication.h"
#include "core/model/CViewerModel.h"
#include "core/view/CViewerView.h"
#include "core/view/IMainFrame.h"
#include "core/app/UiTextTable.h"

#include "winreg.h"
#include "winuser.h"
#include "winuserctl.h"
#include "winuserdlg.h"
#include "winuseredit.h"

#include <mutex>

namespace viewer {

using namespace common;

namespace {

constexpr char16_t kProductKey[] = u"SOFTWARE\\Tessaly Corporation\\Glimmora";
constexpr char16_t kRecentBase[] = u"recent_id";
constexpr char16_t kFindPage[] = u"https://id.tessaly.com/help/work.php?work=idinquiry";
constexpr char16_t kJoinPage[] = u"https://id.tessaly.com/join.html";
constexpr char16_t kMainPage[] = u"https://www.tessaly.com/";
constexpr int kIdLimit = 25;
constexpr int kPasswordLimit = 16;
constexpr size_t kMinIdLength = 3;
constexpr size_t kMinPasswordLength = 6;

struct Portal {
    std::mutex lock;
    std::string host { "www.tessaly.com" };
    int port { 80 };
};

// Shared by all dialogs of the process. Its lock must be held while host or port is read or
// written, since SetPortalHost may be called from another thread.
Portal& PortalHost()
{
    static Portal portal;
    return portal;
}

struct CodeRow {
    int code;
    const char16_t* key;
    bool opensMainPage;
};

// An empty key marks a success, so a failure code must never be given one here. Codes not listed,
// such as 7, fall back to kOtherCodeKey. Where opensMainPage is set, the message also offers
// Cancel, and OK opens the portal's main page.
constexpr CodeRow kCodeRows[] = {
    { 1, u"WEB_LOGIN_AUTH_FAIL", false },
    { 2, u"WEB_LOGIN_INVALID_ID", false },
    { 3, u"WEB_LOGIN_INVALID_PWD", false },
    { 4, u"WEB_LOGIN_FOREIGNER", false },
    { 5, u"WEB_LOGIN_REALNAME", false },
    { 6, u"", false },
    { 9, u"WEB_LOGIN_ABUSER", false },
    { 10, u"WEB_LOGIN_PARENT_AGREE", false },
    { 11, u"", false },
    { 12, u"WEB_LOGIN_RESTRICT_IP", false },
    { 14, u"WEB_LOGIN_AUTH_FAIL", false },
    { 15, u"WEB_LOGIN_ETC", false },
    { 16, u"WEB_LOGIN_DANGEROUS_IP", false },
    { 17, u"WEB_LOGIN_UMATCH_NM_IN_DIP", true },
    { 21, u"WEB_LOGIN_SKEY_EXPIRE", false },
    { 24, u"WEB_LOGIN_MUST_ALT_PW", true },
    { 25, u"", false },
    { 26, u"WEB_LOGIN_WAIT_GRPID", false },
    { 27, u"WEB_LOGIN_NO_AUTH_GRPID", false },
    { 28, u"WEB_LOGIN_UNCONFIRM_MINOR", true },
    { 9898, u"WEB_LOGIN_NOT_BETA_USER", false },
};
constexpr char16_t kOtherCodeKey[] = u"WEB_LOGIN_FAIL";

// Null means the code is not in the table, which callers treat as a plain failure.
const CodeRow* RowOf(int code)
{
    for (const auto& row : kCodeRows)
        if (row.code == code)
            return &row;
    return nullptr;
}

std::u16string Text(std::u16string_view key)
{
    return UiTextTable::GetInstance()->GetText(key);
}

// Takes the first entry of the model's settings set, or null when the application has no model;
// the dialog then runs without saving anything.
CZPRegData* ApplicationSettings()
{
    CViewerModel* model = CViewerApplication::GetInstance()->GetViewerModel();
    return model ? static_cast<CZPRegData*>(model->GetRegDataSet().Get(0)) : nullptr;
}

} // namespace

int LegacyWebLogin(const std::u16string&, const std::u16string&, int)
{
    return 0;
}

int LegacyLoginState()
{
    return 0;
}

// Invalidating alone would leave the repaint to a later message; UpdateWindow has it done before
// this returns. Without a view or a frame window nothing happens.
void RefreshMainFrameLoginState()
{
    CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
    HWND frame = view ? view->GetMainFrameHwnd() : nullptr;
    if (!frame)
        return;
    InvalidateRect(frame, nullptr, TRUE);
    UpdateWindow(frame);
}

void RegisterLoginTemplate()
{
    // The static's initializer runs once per process, so repeated calls register the template a
    // single time.
    static const bool registered = [] {
        user::DialogTemplateBuilder t(
            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 185, 107, u"로그인");
        t.Font(8, u"MS Shell Dlg");
        const WORD none = static_cast<WORD>(-1);
        t.Item(u"BUTTON", u"로그인 정보 입력", none, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 7, 5, 171, 70);
        t.Item(u"STATIC", u"아이디", none, WS_CHILD | WS_VISIBLE, 15, 20, 40, 10);
        // The box has no CBS_SORT style, and must not get one: OnIdChosen relies on the items
        // keeping the order of the recent list, with the clear-all item last.
        t.Item(u"COMBOBOX", u"", kLoginIdBox,
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 55, 18, 70, 80);
        t.Item(u"STATIC", u"비밀번호", none, WS_CHILD | WS_VISIBLE, 15, 38, 40, 10);
        t.Item(u"EDIT", u"", kLoginPassword,
            WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL, 55, 36, 70, 13);
        t.Item(
            u"BUTTON", u"로그인", kLoginButton, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 130, 18, 42, 31);
        t.Item(u"BUTTON", u"자동 로그인", kLoginAutoBox, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 15, 56,
            60, 10);
        t.Item(u"BUTTON", u"보안접속", kLoginSecureBox, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 80, 56,
            60, 10);
        // SS_NOTIFY makes a static control report clicks; without it STN_CLICKED never reaches
        // OnLink.
        t.Item(u"STATIC", u"아이디,비밀번호 찾기", kLoginFindLink, WS_CHILD | WS_VISIBLE | SS_NOTIFY, 15, 84, 80, 10);
        t.Item(u"STATIC", u"Velora 회원가입", kLoginJoinLink, WS_CHILD | WS_VISIBLE | SS_NOTIFY, 105, 84, 70, 10);
        user::RegisterDialogResource(MAKEINTRESOURCEW(kLoginTemplate), t.Build());
        return true;
    }();
    (void)registered;
}

CDlgLogin::CDlgLogin()
    : CDlgLogin(ApplicationSettings())
{
}

CDlgLogin::CDlgLogin(CZPRegData* store)
    : m_recent(std::make_unique<CZPRecentList>())
    , m_store(store)
{
}

CDlgLogin::~CDlgLogin() = default;

// The template has to be registered before the base class looks it up by its id.
INT_PTR CDlgLogin::DoModal(HWND owner, LPARAM init)
{
    RegisterLoginTemplate();
    return CDialogImpl<CDlgLogin>::DoModal(owner, init);
}

void CDlgLogin::SetPortalHost(std::string host, int port)
{
    std::lock_guard<std::mutex> hold(PortalHost().lock);
    PortalHost().host = std::move(host);
    PortalHost().port = port;
}

// Accepts lower-case letters, digits, dot and underscore: "ab_1" passes, "Ab1" does not. An empty
// id passes too, so the caller checks the length.
bool CDlgLogin::IsValidId(std::u16string_view id)
{
    for (char16_t c : id)
        if (!(c == u'.' || c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z')))
            return false;
    return true;
}

// Accepts the printable ASCII characters from '!' (33) to '~' (126), which leaves out the space
// (32). Empty text passes; the minimum length is the caller's check.
bool CDlgLogin::IsValidPassword(std::u16string_view password)
{
    for (char16_t c : password)
        if (c < 33 || c > 126)
            return false;
    return true;
}

const char16_t* CDlgLogin::LoginCodeKey(int code)
{
    const CodeRow* row = RowOf(code);
    return row ? row->key : kOtherCodeKey;
}

std::u16string CDlgLogin::ItemText(int id) const
{
    return ControlText(::GetDlgItem(m_hWnd, id));
}

// Item i of the box is entry i of the recent list, and the clear-all item follows at index
// GetCount(). With three ids, indexes 0 to 2 are ids and 3 is the command; OnIdChosen tells them
// apart by this.
void CDlgLogin::FillIdBox()
{
    HWND box = GetDlgItem(kLoginIdBox);
    for (UINT i = 0; i < m_recent->GetCount(); ++i)
        SendMessageW(box, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(m_recent->GetAt(i)));
    std::u16string clearAll = Text(u"CLEAR_RECENT_USER_ID");
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(clearAll.c_str()));
}

BOOL CDlgLogin::OnInitDialog(HWND, LPARAM)
{
    CenterWindow(GetWindow(GW_OWNER));
    user::SetWindowIconsFromResource(m_hWnd, MAKEINTRESOURCEW(kProgramIcon));
    // A list that cannot be read is empty; the clear-all item is there in every case.
    m_recent->Load(HKEY_CURRENT_USER, kProductKey, kRecentBase, kRecentIdLimit);
    FillIdBox();
    if (m_store && m_store->GetUseAutoLogin())
        CheckDlgButton(m_hWnd, kLoginAutoBox, BST_CHECKED);
    // The secure box starts checked at every opening, whatever was stored, and the store is set to
    // match because TryLogin reads the setting from there and not from the box.
    CheckDlgButton(m_hWnd, kLoginSecureBox, BST_CHECKED);
    if (m_store)
        m_store->SetUseSSL(0, 1);

    // These limits hold back typing only; text set by the program is not cut.
    SendDlgItemMessageW(m_hWnd, kLoginIdBox, CB_LIMITTEXT, kIdLimit, 0);
    SendDlgItemMessageW(m_hWnd, kLoginPassword, EM_LIMITTEXT, kPasswordLimit, 0);
    if (m_recent->GetCount() > 0) {
        SetDlgItemTextW(m_hWnd, kLoginIdBox, m_recent->GetAt(m_recent->GetCount() - 1));
        ::SetFocus(GetDlgItem(kLoginPassword));
    } else {
        ::SetFocus(GetDlgItem(kLoginIdBox));
    }
    // The saved id replaces the recent one put in the box above. TryLogin takes the id from m_id
    // but the password from its control, so both must be filled in before the call.
    if (m_store && m_store->GetUseAutoLogin()) {
        std::u16string id = m_store->GetLoginID();
        std::u16string password = m_store->GetLoginPassword();
        SetDlgItemTextW(m_hWnd, kLoginIdBox, id.c_str());
        SetDlgItemTextW(m_hWnd, kLoginPassword, password.c_str());
        if (!id.empty() && !password.empty()) {
            CheckDlgButton(m_hWnd, kLoginAutoBox, BST_CHECKED);
            m_id = id;
            TryLogin();
        }
    }
    // FALSE tells the dialog manager to keep the focus set above; TRUE would move it to the
    // default control.
    return FALSE;
}

// Ids need 3 characters and passwords 6, on top of the character checks. m_id takes the typed id
// before the checks, so GetId also returns one that was refused.
void CDlgLogin::OnLoginButton(UINT, int, HWND)
{
    m_id = ItemText(kLoginIdBox);
    std::u16string password = ItemText(kLoginPassword);
    if (m_id.size() >= kMinIdLength && password.size() >= kMinPasswordLength && IsValidId(m_id)
        && IsValidPassword(password)) {
        TryLogin();
        return;
    }
    AskDialogQuestion(m_hWnd, Text(u"ENTER_USERID"), Text(u"DLG_TITLE"), MB_OK);
}

void CDlgLogin::TryLogin()
{
    std::string host;
    int port = 0;
    {
        // Host and port are copied so that the lock is released before the probe, which may wait
        // up to kPortalReachMs and would otherwise block SetPortalHost for that time.
        std::lock_guard<std::mutex> hold(PortalHost().lock);
        host = PortalHost().host;
        port = PortalHost().port;
    }
    HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    if (!TcpReachable(host, port, kPortalReachMs)) {
        SetCursor(old);
        AskDialogQuestion(m_hWnd, Text(u"NETWORK_CONNECTION_FAIL"), Text(u"DLG_TITLE"), MB_OK);
        return;
    }
    std::u16string password = ItemText(kLoginPassword);
    // Without a store the secure flag is taken as 1, the same as the box's initial state.
    int code = LegacyWebLogin(m_id, password, m_store ? m_store->GetUseSSL() : 1);
    SetCursor(old);

    const CodeRow* row = RowOf(code);
    // Success needs a listed code with an empty key. LegacyWebLogin's 0 has no row, so it goes on
    // to the failure text under kOtherCodeKey.
    if (row && !*row->key) {
        if (m_store) {
            int automatic = IsDlgButtonChecked(m_hWnd, kLoginAutoBox) == BST_CHECKED ? 1 : 0;
            m_store->SetUseAutoLogin(0, automatic);
            m_store->SetUseSSL(0, IsDlgButtonChecked(m_hWnd, kLoginSecureBox) == BST_CHECKED ? 1 : 0);
            m_store->SetLoginID(0, m_id.c_str());
            // The password is stored only with automatic login; otherwise an empty one overwrites
            // what an earlier login left.
            m_store->SetLoginPassword(0, automatic ? password.c_str() : u"");
        }
        m_recent->Add(m_id, 1);
        EndDialog(IDOK);
        return;
    }
    // A code whose text the package lacks still says that the login failed.
    std::u16string text = Text(LoginCodeKey(code));
    if (text.empty())
        text = Text(kOtherCodeKey);
    bool opensMainPage = row && row->opensMainPage;
    int answer = AskDialogQuestion(m_hWnd, text, Text(u"DLG_TITLE"), opensMainPage ? MB_OKCANCEL : MB_OK);
    if (opensMainPage && answer == IDOK)
        OpenInInternetExplorer(kMainPage, SW_SHOWNORMAL);
}

void CDlgLogin::OnCancel(UINT, int, HWND)
{
    EndDialog(IDCANCEL);
}

// The choice is stored at once, not at login, so cancelling the dialog does not take it back.
void CDlgLogin::OnSecure(UINT, int, HWND)
{
    if (m_store)
        m_store->SetUseSSL(0, IsDlgButtonChecked(m_hWnd, kLoginSecureBox) == BST_CHECKED ? 1 : 0);
}

// Handles both kinds of item: an id goes into the edit field, while the clear-all item asks first
// and then wipes the list, the fields and the stored login.
void CDlgLogin::OnIdChosen(UINT, int, HWND)
{
    HWND box = GetDlgItem(kLoginIdBox);
    LRESULT chosen = SendMessageW(box, CB_GETCURSEL, 0, 0);
    if (chosen < 0)
        return;
    if (static_cast<UINT>(chosen) < m_recent->GetCount()) {
        SetWindowTextW(box, m_recent->GetAt(static_cast<UINT>(chosen)));
        return;
    }
    int answer = AskDialogQuestion(m_hWnd, Text(u"MSG_LOGIN_DELETE_ALL_ID"), Text(u"MSG_LOGIN_OK"), MB_YESNO);
    if (answer != IDYES) {
        // The message is handled after this method has returned, so the text it points to lives in
        // a member. A copy separate from m_typed keeps the pointer valid if the box is edited in
        // between.
        m_restore = m_typed;
        PostMessageW(m_hWnd, kPutIdBoxMessage, reinterpret_cast<WPARAM>(m_restore.c_str()), 0);
        return;
    }
    SendMessageW(box, CB_RESETCONTENT, 0, 0);
    m_recent->Clear();
    m_id.clear();
    SendDlgItemMessageW(m_hWnd, kLoginPassword, WM_CLEAR, 0, 0);
    SetDlgItemTextW(m_hWnd, kLoginPassword, u"");
    SetWindowTextW(box, u"");
    // The values are deleted from the registry directly, so they go even when there is no store to
    // blank.
    CRegistry registry(HKEY_CURRENT_USER);
    registry.Delete(kEnvironKey, u"LoginID");
    registry.Delete(kEnvironKey, u"LoginPassword");
    if (m_store) {
        m_store->SetLoginID(0, u"");
        m_store->SetLoginPassword(0, u"");
    }
    // Resetting the box removed the clear-all item as well; it comes back at index 0, which
    // matches the now empty recent list.
    std::u16string clearAll = Text(u"CLEAR_RECENT_USER_ID");
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(clearAll.c_str()));
    // Posted so that the edit field is emptied once more after the selection notification has been
    // dealt with.
    PostMessageW(m_hWnd, kClearIdBoxMessage, 0, 0);
}

LRESULT CDlgLogin::OnClearIdBox(UINT, WPARAM, LPARAM, BOOL&)
{
    SetDlgItemTextW(m_hWnd, kLoginIdBox, u"");
    return 0;
}

LRESULT CDlgLogin::OnPutIdBox(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    if (wParam)
        SetDlgItemTextW(m_hWnd, kLoginIdBox, reinterpret_cast<LPCWSTR>(wParam));
    ::SetFocus(GetDlgItem(kLoginIdBox));
    return 0;
}

// The box shows a chosen item before it reports the choice, so what was typed is kept as it
// changes; the clear-all item's own text is not an id.
void CDlgLogin::OnIdEdited(UINT, int, HWND)
{
    std::u16string text = ItemText(kLoginIdBox);
    if (text != Text(u"CLEAR_RECENT_USER_ID"))
        m_typed = std::move(text);
}

// Serves both links; an id other than the find link opens the join page.
void CDlgLogin::OnLink(UINT, int id, HWND)
{
    OpenInInternetExplorer(id == kLoginFindLink ? kFindPage : kJoinPage, SW_SHOWNORMAL);
}

} // namespace viewer
