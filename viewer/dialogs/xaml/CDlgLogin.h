#pragma once

// The legacy portal login of the blog and web-mail send path (template 101): an id box with
// the recently used ids, a password, automatic login and secure connection, and two links to
// the portal's help pages. The legacy web login has no service behind it in this system, so
// every attempt ends in the failure message and the dialog is left by cancelling.

#include "atlcrack.h"
#include "atldialog.h"
#include "atlwin.h"

#include <memory>
#include <string>
#include <string_view>

namespace common { class CZPRegData; }
namespace viewer {

class CZPRecentList;

inline constexpr WORD kLoginTemplate = 101;
inline constexpr int kLoginPassword = 310;
inline constexpr int kLoginButton = 311;
inline constexpr int kLoginIdBox = 312;
inline constexpr int kLoginAutoBox = 313;
inline constexpr int kLoginSecureBox = 314;
inline constexpr int kLoginFindLink = 315;
inline constexpr int kLoginJoinLink = 316;
inline constexpr UINT kClearIdBoxMessage = WM_USER + 150;
inline constexpr UINT kPutIdBoxMessage = WM_USER + 151;
inline constexpr int kRecentIdLimit = 5;
// How long the portal may take to accept a connection before the attempt gives up.
inline constexpr int kPortalReachMs = 3000;

void RegisterLoginTemplate();

// The legacy web login: a login code (6, 11 and 25 are success). Kept as the empty routine
// the suite has: always 0.
int LegacyWebLogin(const std::u16string& id, const std::u16string& password, int secure);
// Whether the legacy login holds a session: always 0, like the routine above.
int LegacyLoginState();
// The main window re-reads the login state and repaints its login display.
void RefreshMainFrameLoginState();

class CDlgLogin : public CDialogImpl<CDlgLogin> {
public:
    enum { IDD = kLoginTemplate };

    // The viewer's settings store, found through the application.
    CDlgLogin();
    explicit CDlgLogin(common::CZPRegData* store);
    ~CDlgLogin() override;

    INT_PTR DoModal(HWND owner = ::GetActiveWindow(), LPARAM init = 0);

    // The portal host tried before a login (a setting of the program; port 80 by default).
    static void SetPortalHost(std::string host, int port);
    static bool IsValidId(std::u16string_view id);
    static bool IsValidPassword(std::u16string_view password);
    // The text key of a login code; empty for success.
    static const char16_t* LoginCodeKey(int code);

    const std::u16string& GetId() const { return m_id; }

    BEGIN_MSG_MAP_EX(CDlgLogin)
    MSG_WM_INITDIALOG(OnInitDialog)
    MESSAGE_HANDLER(kClearIdBoxMessage, OnClearIdBox)
    MESSAGE_HANDLER(kPutIdBoxMessage, OnPutIdBox)
    COMMAND_ID_HANDLER_EX(kLoginButton, OnLoginButton)
    COMMAND_ID_HANDLER_EX(IDOK, OnLoginButton)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER_EX(kLoginSecureBox, OnSecure)
    COMMAND_HANDLER_EX(kLoginIdBox, CBN_SELCHANGE, OnIdChosen)
    COMMAND_HANDLER_EX(kLoginIdBox, CBN_EDITCHANGE, OnIdEdited)
    COMMAND_HANDLER_EX(kLoginFindLink, STN_CLICKED, OnLink)
    COMMAND_HANDLER_EX(kLoginJoinLink, STN_CLICKED, OnLink)
    END_MSG_MAP()

private:
    BOOL OnInitDialog(HWND focus, LPARAM param);
    LRESULT OnClearIdBox(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPutIdBox(UINT, WPARAM wParam, LPARAM, BOOL&);
    void OnLoginButton(UINT, int, HWND);
    void OnCancel(UINT, int, HWND);
    void OnSecure(UINT, int, HWND);
    void OnIdChosen(UINT, int, HWND);
    void OnIdEdited(UINT, int, HWND);
    void OnLink(UINT, int id, HWND);

    std::u16string ItemText(int id) const;
    void FillIdBox();
    void TryLogin();

    std::u16string m_id;
    std::unique_ptr<CZPRecentList> m_recent;
    common::CZPRegData* m_store { nullptr };
    // The id box's text before the clear-all item replaced it.
    std::u16string m_typed;
    // Kept for kPutIdBoxMessage, which carries a pointer to it.
    std::u16string m_restore;
};

} // namespace viewer
