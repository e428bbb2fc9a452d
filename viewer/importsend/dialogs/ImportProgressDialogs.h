/*
 * Three modal dialogs, each holding a reference to the engine and implementing the listener
 * interfaces through which the engine reports back. Control goes from DoModal to OnInitDialog,
 * from there by a posted message to OnStart, and on into the engine. The caller learns the outcome
 * from DoModal's return value: IDOK to go on, IDCANCEL to stop. The engine has to outlive the
 * dialogs, as they do not own it.
 */
#pragma once

// The dialogs an import runs through while it works: the search, the copy progress and the
// copy progress with the backup's second bar. Each starts its engine step from a message it
// posts to itself, so the step runs inside the dialog's own loop and its Cancel stays live.

#include "atlcrack.h"
#include "atldialog.h"
#include "atlwin.h"

#include "importsend/dialogs/ImportDialogKit.h"
#include "importsend/engine/ImportRecords.h"

#include <mutex>
#include <string>

namespace viewer {

namespace importsend {

class CImportEngine;

// Returns IDOK when files were found, and IDCANCEL when none were or the user stopped the search.
class CImportSearchDlg : public CDialogImpl<CImportSearchDlg>, public IShowSearchItem {
public:
    enum { IDD = kSearchTemplate };
    static constexpr int kCount = 1181;
    static constexpr int kPath = 1182;

    explicit CImportSearchDlg(CImportEngine& engine)
        : m_engine(engine)
    {
    }
    // Hides the base class's DoModal to register the templates first; a call through the base type
    // would miss that step.
    INT_PTR DoModal(HWND owner = ::GetActiveWindow(), LPARAM init = 0);

    void OnItemFound(const std::u16string& path, int count) override;
    // OnStart takes the outcome from Search's return value, so this report and the next need no
    // work.
    void OnSearchCancelled() override { }
    void OnSearchFinished() override { }

    BEGIN_MSG_MAP_EX(CImportSearchDlg)
    MSG_WM_INITDIALOG(OnInitDialog)
    MESSAGE_HANDLER_EX(WM_ENTERIDLE, OnEnterIdle)
    MESSAGE_HANDLER_EX(kStartWorkMessage, OnStart)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnCancel)
    END_MSG_MAP()

private:
    LRESULT OnEnterIdle(UINT, WPARAM wParam, LPARAM lParam) { return ForwardEnterIdle(m_hWnd, wParam, lParam); }
    BOOL OnInitDialog(HWND focus, LPARAM param);
    LRESULT OnStart(UINT, WPARAM, LPARAM);
    void OnCancel(UINT, int, HWND);

    CImportEngine& m_engine;
    // Handed by reference to PostStartOnce, which sets it so that the work cannot be started
    // twice.
    bool m_posted { false };
    // Set in OnCancel and read in OnStart after Search returns. Both run on the dialog's thread,
    // so a plain bool is enough.
    bool m_cancelled { false };
};

// Shows one bar for the copy and closes by itself when the engine's run returns.
class CImportProgressDlg : public CDialogImpl<CImportProgressDlg>, public IShowProgressLocal {
public:
    enum { IDD = kProgressTemplate };
    static constexpr int kText1 = 1179;
    static constexpr int kFile = 1180;
    // Control ids need to be unique within one dialog only: 1182 is the path text in the search
    // dialog and the bar here.
    static constexpr int kCount = 1181;
    static constexpr int kBar = 1182;

    explicit CImportProgressDlg(CImportEngine& engine)
        : m_engine(engine)
    {
    }
    INT_PTR DoModal(HWND owner = ::GetActiveWindow(), LPARAM init = 0);
    void OnCopyProgress(const std::u16string& path, int number, int total) override;

    BEGIN_MSG_MAP_EX(CImportProgressDlg)
    MSG_WM_INITDIALOG(OnInitDialog)
    MESSAGE_HANDLER_EX(WM_ENTERIDLE, OnEnterIdle)
    MESSAGE_HANDLER_EX(kStartWorkMessage, OnStart)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnCancel)
    END_MSG_MAP()

private:
    LRESULT OnEnterIdle(UINT, WPARAM wParam, LPARAM lParam) { return ForwardEnterIdle(m_hWnd, wParam, lParam); }
    BOOL OnInitDialog(HWND focus, LPARAM param);
    LRESULT OnStart(UINT, WPARAM, LPARAM);
    void OnCancel(UINT, int, HWND);

    CImportEngine& m_engine;
    bool m_posted { false };
    // A cancel ends the dialog with IDCANCEL; the end of the run must not turn that into IDOK.
    bool m_cancelled { false };
};

// Shows the copy and the backup side by side. Copy reports write to the controls directly, while
// backup reports pass through the stored fields and a message. The dialog closes on the backup's
// last report or on Cancel, not at the end of the copy.
class CImportProgressBackupDlg : public CDialogImpl<CImportProgressBackupDlg>,
                                 public IShowProgressLocal,
                                 public IShowProgressStovia {
public:
    enum { IDD = kProgressBackupTemplate };
    static constexpr int kText1 = 1179;
    static constexpr int kCopyFile = 1180;
    static constexpr int kCopyCount = 1189;
    static constexpr int kCopyBar = 1188;
    static constexpr int kBackupFile = 1184;
    static constexpr int kBackupCount = 1186;
    static constexpr int kBackupBar = 1187;
    // The backup's reports reach the dialog's thread by this message.
    static constexpr UINT kBackupReportMessage = WM_APP + 0x152;

    explicit CImportProgressBackupDlg(CImportEngine& engine)
        : m_engine(engine)
    {
    }
    INT_PTR DoModal(HWND owner = ::GetActiveWindow(), LPARAM init = 0);
    void OnCopyProgress(const std::u16string& path, int number, int total) override;
    // Any thread.
    void OnBackupProgress(const std::u16string& path, int done, int total) override;

    BEGIN_MSG_MAP_EX(CImportProgressBackupDlg)
    MSG_WM_INITDIALOG(OnInitDialog)
    MESSAGE_HANDLER_EX(WM_ENTERIDLE, OnEnterIdle)
    MESSAGE_HANDLER_EX(kStartWorkMessage, OnStart)
    MESSAGE_HANDLER_EX(kBackupReportMessage, OnBackupReport)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnCancel)
    END_MSG_MAP()

private:
    LRESULT OnEnterIdle(UINT, WPARAM wParam, LPARAM lParam) { return ForwardEnterIdle(m_hWnd, wParam, lParam); }
    BOOL OnInitDialog(HWND focus, LPARAM param);
    LRESULT OnStart(UINT, WPARAM, LPARAM);
    LRESULT OnBackupReport(UINT, WPARAM, LPARAM);
    void OnCancel(UINT, int, HWND);

    CImportEngine& m_engine;
    bool m_posted { false };
    // Guards the three fields below, which are written and read as one set, so a path is never
    // shown with the count of another report.
    std::mutex m_reportLock;
    std::u16string m_reportPath;
    int m_reportDone { 0 };
    int m_reportTotal { 0 };
};

} // namespace importsend

} // namespace viewer
