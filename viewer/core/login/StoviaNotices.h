#pragma once

// The two notices the login manager shows after a cloud-drive login that cannot be used: the
// drive is not in use for this account (CDlgNotiStovia), or the account may not use it
// (CDlgNotUseStovia, with the account masked).

#include "core/control/CLabel.h"
#include "atldialog.h"

#include <functional>
#include <string>

namespace viewer {

constexpr WORD kDlgNotiStovia = 281;
constexpr WORD kDlgNotUseStovia = 283;
constexpr WORD kNotUseAccountLabel = 334;
constexpr WORD kNotUseHintText = 331;

// Opens a web page in the user's browser; true when a browser was started.
using WebPageOpener = std::function<bool(const std::u16string& address)>;
// The opener the notices use (xdg-open through the shell by default); tests put their own in.
void SetWebPageOpener(WebPageOpener opener);
// Opens an https page through that opener; anything else is not opened (false).
bool OpenWebPage(const std::u16string& address);

// The page of the cloud drive that shows the album of uploads: the setting "StoviaAlbumPage"
// of the product's Environ key, with its default.
std::u16string StoviaAlbumPageAddress();

// The notice of a cloud-drive sign-in refused with the drive's code `detail` (5: not in use,
// 1: this id may not use it, shown masked), modal over the active window; its "log in again"
// runs over `loginOwner`. Any other code shows nothing (false).
bool ShowDriveRefusalNotice(int detail, const std::u16string& account, HWND loginOwner);

class CDlgNotiStovia : public CDialogImpl<CDlgNotiStovia> {
public:
    enum { IDD = kDlgNotiStovia };

    CDlgNotiStovia();

    BEGIN_MSG_MAP(CDlgNotiStovia)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDOK, OnUseStovia)
    COMMAND_ID_HANDLER(IDCANCEL, OnClose)
    END_MSG_MAP()

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnUseStovia(WORD, WORD, HWND, BOOL&);
    LRESULT OnClose(WORD, WORD, HWND, BOOL&);
};

class CDlgNotUseStovia : public CDialogImpl<CDlgNotUseStovia> {
public:
    enum { IDD = kDlgNotUseStovia };

    CDlgNotUseStovia();

    void SetLoginOwner(HWND owner) { m_loginOwner = owner; }
    // Keeps the first four characters; every later one is shown as '*'.
    void SetAccountText(const std::u16string& account);
    const std::u16string& AccountText() const { return m_account; }
    CLabel& AccountLabel() { return m_label; }

    BEGIN_MSG_MAP(CDlgNotUseStovia)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_SHOWWINDOW, OnShowWindow)
    COMMAND_ID_HANDLER(IDOK, OnLoginAgain)
    COMMAND_ID_HANDLER(IDCANCEL, OnClose)
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnShowWindow(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLoginAgain(WORD, WORD, HWND, BOOL&);
    LRESULT OnClose(WORD, WORD, HWND, BOOL&);

    HWND m_loginOwner { nullptr };
    std::u16string m_account;
    CLabel m_label;
};

} // namespace viewer
