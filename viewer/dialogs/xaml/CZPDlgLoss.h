#pragma once

// The warning before a photo file is rotated or flipped in place (template 106): the quality
// may drop and the result is saved under the photo's own name. Its check box stops the
// warning from coming again.

#include "atlcrack.h"
#include "atldialog.h"
#include "atlwin.h"

namespace viewer {

inline constexpr WORD kLossTemplate = 106;
inline constexpr int kLossCheckBox = 341;

void RegisterLossTemplate();

class CZPDlgLoss : public CDialogImpl<CZPDlgLoss> {
public:
    enum { IDD = kLossTemplate };

    INT_PTR DoModal(HWND owner = ::GetActiveWindow(), LPARAM init = 0);
    int GetCheck() const { return m_check; }

    BEGIN_MSG_MAP_EX(CZPDlgLoss)
    MSG_WM_INITDIALOG(OnInitDialog)
    COMMAND_HANDLER_EX(kLossCheckBox, BN_CLICKED, OnCheck)
    COMMAND_HANDLER_EX(IDOK, BN_CLICKED, OnButton)
    COMMAND_HANDLER_EX(IDCANCEL, BN_CLICKED, OnButton)
    END_MSG_MAP()

private:
    BOOL OnInitDialog(HWND focus, LPARAM param);
    void OnCheck(UINT, int, HWND);
    void OnButton(UINT, int id, HWND);

    int m_check { 0 };
    HWND m_checkBox { nullptr };
};

} // namespace viewer
