#pragma once

// The question an import asks when a photo's name already exists where it is to go: in the
// copy form for the target folder, in the backup form for the cloud drive. The answers stay in
// the object after it closes until Reset.

#include "atlcrack.h"
#include "atldialog.h"
#include "atlwin.h"

#include "importsend/dialogs/ImportDialogKit.h"

#include <string>

namespace viewer {

namespace importsend {

class CImportExistFileDlg : public CDialogImpl<CImportExistFileDlg> {
public:
    enum { IDD = kExistFileTemplate };
    static constexpr int kFileLabel = 1178;
    static constexpr int kText1 = 1179;
    static constexpr int kText2 = 1180;
    static constexpr int kApplyToAll = 1177;
    static constexpr int kFormCopy = 0;
    static constexpr int kFormBackup = 1;

    INT_PTR DoModal(HWND owner = ::GetActiveWindow(), LPARAM init = 0);

    void Reset();
    void SetFileLabel(std::u16string text) { m_label = std::move(text); }
    void SetForm(int form) { m_form = form; }
    int GetApplyToAll() const { return m_applyToAll; }
    int GetAnswer() const { return m_answer; }
    int GetForm() const { return m_form; }

    BEGIN_MSG_MAP_EX(CImportExistFileDlg)
    MSG_WM_INITDIALOG(OnInitDialog)
    COMMAND_ID_HANDLER_EX(IDOK, OnYes)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnNo)
    END_MSG_MAP()

private:
    BOOL OnInitDialog(HWND focus, LPARAM param);
    void OnYes(UINT, int, HWND);
    void OnNo(UINT, int, HWND);
    int Checked() const;

    int m_applyToAll { 0 };
    int m_answer { 0 };
    int m_form { 0 };
    std::u16string m_label;
};

} // namespace importsend

} // namespace viewer
