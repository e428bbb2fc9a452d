#pragma once

// The name-entry dialog of a rename (template 105), shared by both programs: SetName before
// DoModal, GetName after it.
// OK returns IDOK with the trimmed name when it is an acceptable file name; an empty name or
// one that is only an extension ends with IDCANCEL; a name with a separator, NUL, "." or ".."
// keeps the dialog open (with a beep) until it is corrected or cancelled.

#include "common/files/FileNameRules.h"

#include "atlcrack.h"
#include "atldialog.h"
#include "atlwin.h"

#include <string>

namespace suite {

inline constexpr WORD kRenameDialogTemplate = 105;
inline constexpr int kRenameEdit = 500;

void RegisterRenameDialogTemplate();

class CDlgRename : public CDialogImpl<CDlgRename> {
public:
    enum { IDD = kRenameDialogTemplate };

    INT_PTR DoModal(HWND owner = ::GetActiveWindow(), LPARAM init = 0);

    void SetName(std::u16string name) { m_name = std::move(name); }
    const std::u16string& GetName() const { return m_name; }
    // Why the last OK was refused (Ok after a successful OK).
    common::RenameVerdict GetLastVerdict() const { return m_verdict; }

    BEGIN_MSG_MAP_EX(CDlgRename)
    MSG_WM_INITDIALOG(OnInitDialog)
    COMMAND_ID_HANDLER_EX(IDOK, OnOk)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnCancel)
    END_MSG_MAP()

private:
    BOOL OnInitDialog(HWND focus, LPARAM param);
    void OnOk(UINT code, int id, HWND control);
    void OnCancel(UINT code, int id, HWND control);

    std::u16string m_name;
    common::RenameVerdict m_verdict { common::RenameVerdict::Ok };
};

} // namespace suite
