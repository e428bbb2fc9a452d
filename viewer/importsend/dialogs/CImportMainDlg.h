#pragma once

// The dialog in which the user starts a photo import: source and target folders, date
// folders, skipping names that exist, backup to the cloud drive. Its OK runs the whole import
// through the search, progress and result dialogs. One import dialog at a time per user (the
// named mutex is a lock file in the runtime folder).

#include "atlcrack.h"
#include "atldialog.h"
#include "atlwin.h"

#include "importsend/dialogs/ImportDialogKit.h"

#include <string>

namespace viewer {

namespace importsend {

class CImportEngine;

class CImportMainDlg : public CDialogImpl<CImportMainDlg> {
public:
    enum { IDD = kMainTemplate };
    static constexpr int kSourceLabel = 1171;
    static constexpr int kSource = 1164;
    static constexpr int kBrowseSource = 1039;
    static constexpr int kLine = 1174;
    static constexpr int kTargetLabel = 1172;
    static constexpr int kTarget = 1165;
    static constexpr int kBrowseTarget = 1049;
    static constexpr int kSubFolder = 1166;
    static constexpr int kDateList = 1167;
    static constexpr int kNote = 1173;
    static constexpr int kSkip = 1168;
    static constexpr int kBackup = 1169;
    static constexpr char16_t kMutexName[] = u"GlimmoraImportMutex";

    explicit CImportMainDlg(CImportEngine& engine);
    ~CImportMainDlg() override;

    INT_PTR DoModal(HWND owner = ::GetActiveWindow(), LPARAM init = 0);
    void SetSourceFolder(std::u16string folder) { m_source = std::move(folder); }
    int GetResult() const { return m_result; }
    const std::u16string& GetTargetFolder() const { return m_target; }

    BEGIN_MSG_MAP_EX(CImportMainDlg)
    MSG_WM_INITDIALOG(OnInitDialog)
    MESSAGE_HANDLER_EX(WM_ENTERIDLE, OnEnterIdle)
    MSG_WM_DESTROY(OnDestroy)
    COMMAND_ID_HANDLER_EX(kBrowseSource, OnBrowse)
    COMMAND_ID_HANDLER_EX(kBrowseTarget, OnBrowse)
    COMMAND_ID_HANDLER_EX(kSubFolder, OnSubFolder)
    COMMAND_ID_HANDLER_EX(kSkip, OnSkip)
    COMMAND_ID_HANDLER_EX(kBackup, OnBackup)
    COMMAND_ID_HANDLER_EX(IDOK, OnOK)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnCancel)
    END_MSG_MAP()

private:
    LRESULT OnEnterIdle(UINT, WPARAM wParam, LPARAM lParam) { return ForwardEnterIdle(m_hWnd, wParam, lParam); }
    BOOL OnInitDialog(HWND focus, LPARAM param);
    void OnDestroy();
    void OnBrowse(UINT, int id, HWND);
    void OnSubFolder(UINT, int, HWND);
    void OnSkip(UINT, int, HWND);
    void OnBackup(UINT, int, HWND);
    void OnOK(UINT, int, HWND);
    void OnCancel(UINT, int, HWND) { EndDialog(IDCANCEL); }

    void LoadSettings();
    void SaveSettings();
    bool Refuse(std::u16string_view key, int focus);
    int RunLocalImport();
    int RunBackupImport();
    std::u16string ItemText(int id) const;
    int Checked(int id) const;

    CImportEngine& m_engine;
    std::u16string m_source;
    int m_result { 0 };
    std::u16string m_target;
    HANDLE m_mutex { nullptr };
};

} // namespace importsend

} // namespace viewer
