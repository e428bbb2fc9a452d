#pragma once

// Tells the user that the cloud drive's web pages and the program are signed in with different
// ids (template 207), and offers to sign in with the cloud drive's id: 1 after "로그인", 2 after
// Cancel or the close box. The click statistic of "로그인" goes through the installed sender;
// without one nothing is counted.

#include "atlcrack.h"
#include "atldialog.h"
#include "atlwin.h"

#include "suite/batch/ChangeAllUi.h"

#include <functional>
#include <string>

class CDlgDifferentID : public CDialogImpl<CDlgDifferentID> {
public:
    enum { IDD = suite::EditorTemplate(207) };
    static constexpr int kLogin = 1003;
    static constexpr char16_t kLoginClick[] = u"wtp.login";
    static constexpr int kLoginClickKind = 24;

    using ClickSender = std::function<void(const std::u16string& code, int kind)>;
    static void SetClickSender(ClickSender sender);

    INT_PTR DoModal(HWND owner = ::GetActiveWindow(), LPARAM init = 0);

    BEGIN_MSG_MAP_EX(CDlgDifferentID)
    MSG_WM_INITDIALOG(OnInitDialog)
    COMMAND_ID_HANDLER_EX(kLogin, OnLogin)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnCancel)
    END_MSG_MAP()

private:
    BOOL OnInitDialog(HWND focus, LPARAM param);
    void OnLogin(UINT, int, HWND);
    void OnCancel(UINT, int, HWND);
};
