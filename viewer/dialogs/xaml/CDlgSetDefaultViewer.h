#pragma once

// The question at start-up when the viewer is not the default program of every image type
// (template 104): Yes makes it the default of all of them, and tells the user when that could
// not be done; the check box asks never to be asked again.

#include "atlcrack.h"
#include "atldialog.h"
#include "atlwin.h"

namespace viewer {

inline constexpr WORD kDefaultViewerTemplate = 104;
inline constexpr int kDontAskAgainBox = 340;

void RegisterDefaultViewerTemplate();

class CDlgSetDefaultViewer : public CDialogImpl<CDlgSetDefaultViewer> {
public:
    enum { IDD = kDefaultViewerTemplate };

    INT_PTR DoModal(HWND owner = ::GetActiveWindow(), LPARAM init = 0);

    int GetDontAskAgain() const { return m_dontAskAgain; }
    // False when Yes was pressed and the types could not all be given to the viewer.
    bool GetApplied() const { return m_applied; }

    BEGIN_MSG_MAP_EX(CDlgSetDefaultViewer)
    MSG_WM_INITDIALOG(OnInitDialog)
    COMMAND_ID_HANDLER_EX(IDOK, OnYes)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnNo)
    END_MSG_MAP()

private:
    BOOL OnInitDialog(HWND focus, LPARAM param);
    void OnYes(UINT, int, HWND);
    void OnNo(UINT, int, HWND);
    void TakeCheckBox();

    int m_dontAskAgain { 0 };
    bool m_applied { true };
};

} // namespace viewer
