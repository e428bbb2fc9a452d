#pragma once

// The prompt for the password of an encrypted archive (template 266). The caller sets the
// archive text and, from the second asking on, the wrong flag; it reads the password after
// IDOK. Its check box shows the typed password in plain text.

#include "atlcrack.h"
#include "atldialog.h"
#include "atlwin.h"

#include <string>

namespace viewer {

inline constexpr WORD kZipPasswordTemplate = 266;
inline constexpr int kZipPasswordEdit = 1044;
inline constexpr int kZipShowBox = 1046;
inline constexpr int kZipArchiveText = 1047;
inline constexpr int kZipMessageLine = 1048;

void RegisterZipPasswordTemplate();

class CZPZipPasswordDlg : public CDialogImpl<CZPZipPasswordDlg> {
public:
    enum { IDD = kZipPasswordTemplate };

    INT_PTR DoModal(HWND owner = ::GetActiveWindow(), LPARAM init = 0);

    std::u16string m_password;
    std::u16string m_archive;
    int m_wrong { 0 };

    BEGIN_MSG_MAP_EX(CZPZipPasswordDlg)
    MSG_WM_INITDIALOG(OnInitDialog)
    COMMAND_HANDLER_EX(IDOK, BN_CLICKED, OnOk)
    COMMAND_HANDLER_EX(IDCANCEL, BN_CLICKED, OnCancel)
    COMMAND_HANDLER_EX(kZipShowBox, BN_CLICKED, OnShow)
    COMMAND_HANDLER_EX(kZipPasswordEdit, EN_CHANGE, OnTyped)
    END_MSG_MAP()

private:
    BOOL OnInitDialog(HWND focus, LPARAM param);
    void OnOk(UINT, int, HWND);
    void OnCancel(UINT, int, HWND);
    void OnShow(UINT, int, HWND);
    void OnTyped(UINT, int, HWND);

    HWND m_edit { nullptr };
    HWND m_showBox { nullptr };
    std::u16string m_prompt;
    std::u16string m_wrongText;
};

} // namespace viewer
