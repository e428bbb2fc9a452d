#pragma once

// How an import ends: the short completion dialogs (with and without backup), the report of
// the photos that were not imported or not backed up, and the notice after copying the report.
// The completion dialogs and the report answer 1 from GetResult when the user chose to see the
// photos in the viewer.

#include "atlcrack.h"
#include "atldialog.h"
#include "atlwin.h"

#include "core/control/CLabel.h"
#include "importsend/dialogs/ImportDialogKit.h"

#include <string>
#include <vector>

namespace viewer {

namespace importsend {

class CImportEngine;

// Sends a click of the import's window kind (the click-statistics table's "imp" row) through
// the viewer's click sender.
void SendImportClick(int index);
inline constexpr int kImportClickKind = 12;
enum ImportClick : int {
    kClickFolder = 0,
    kClickSkip = 1,
    kClickBackup = 2,
    kClickOk = 3,
    kClickViewer = 4,
    kClickAlbum = 5,
    kClickCopy = 6,
};

// The photo-album page of the backup folder, through the installed opener.
bool CanOpenBackupAlbumPage();
void OpenBackupAlbumPage();

class CImportComplateDlg : public CDialogImpl<CImportComplateDlg> {
public:
    enum { IDD = kCompleteTemplate };
    static constexpr int kText = 1175;
    static constexpr int kShowInViewer = 1040;
    INT_PTR DoModal(HWND owner = ::GetActiveWindow(), LPARAM init = 0);
    int GetResult() const { return m_result; }

    BEGIN_MSG_MAP_EX(CImportComplateDlg)
    MSG_WM_INITDIALOG(OnInitDialog)
    COMMAND_ID_HANDLER_EX(kShowInViewer, OnShow)
    COMMAND_ID_HANDLER_EX(IDOK, OnClose)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnClose)
    END_MSG_MAP()

private:
    BOOL OnInitDialog(HWND, LPARAM);
    void OnShow(UINT, int, HWND);
    void OnClose(UINT, int, HWND) { EndDialog(IDCANCEL); }
    int m_result { 0 };
};

class CImportBackupComplateDlg : public CDialogImpl<CImportBackupComplateDlg> {
public:
    enum { IDD = kBackupCompleteTemplate };
    static constexpr int kText = 1175;
    static constexpr int kShowInViewer = 1040;
    static constexpr int kShowAlbum = 1050;
    INT_PTR DoModal(HWND owner = ::GetActiveWindow(), LPARAM init = 0);
    int GetResult() const { return m_result; }

    BEGIN_MSG_MAP_EX(CImportBackupComplateDlg)
    MSG_WM_INITDIALOG(OnInitDialog)
    COMMAND_ID_HANDLER_EX(kShowInViewer, OnShow)
    COMMAND_ID_HANDLER_EX(kShowAlbum, OnAlbum)
    COMMAND_ID_HANDLER_EX(IDOK, OnOk)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnCancel)
    END_MSG_MAP()

private:
    BOOL OnInitDialog(HWND, LPARAM);
    void OnShow(UINT, int, HWND);
    void OnAlbum(UINT, int, HWND);
    void OnOk(UINT, int, HWND) { EndDialog(IDOK); }
    void OnCancel(UINT, int, HWND) { EndDialog(IDCANCEL); }
    int m_result { 0 };
};

class CImportComplete : public CDialogImpl<CImportComplete> {
public:
    enum { IDD = kReportTemplate };
    static constexpr int kPicturePath = 1182;
    static constexpr int kReport = 1192;
    static constexpr int kCopyLink = 1174;
    static constexpr int kShowInViewer = 1196;
    static constexpr int kShowAlbum = 376;

    explicit CImportComplete(CImportEngine& engine)
        : m_engine(engine)
    {
    }
    INT_PTR DoModal(HWND owner = ::GetActiveWindow(), LPARAM init = 0);
    void SetPhotoPath(std::u16string path) { m_photoPath = std::move(path); }
    void SetBackupForm(int on) { m_backupForm = on; }
    int GetResult() const { return m_result; }
    // One stretch of the report: a heading (bold) or the lines of its files (regular).
    struct ReportRun {
        std::u16string text;
        bool bold;
    };
    static std::vector<ReportRun> ReportRuns(const CImportEngine& engine);
    // The report text as the dialog shows it.
    static std::u16string BuildReport(const CImportEngine& engine);
    CLabel& PathLabel() { return m_pathLabel; }

    BEGIN_MSG_MAP_EX(CImportComplete)
    MSG_WM_INITDIALOG(OnInitDialog)
    MESSAGE_HANDLER_EX(WM_ENTERIDLE, OnEnterIdle)
    MESSAGE_HANDLER_EX(kStartReportMessage, OnBuild)
    COMMAND_ID_HANDLER_EX(kShowInViewer, OnShow)
    COMMAND_ID_HANDLER_EX(kShowAlbum, OnAlbum)
    COMMAND_ID_HANDLER_EX(kCopyLink, OnCopy)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnClose)
    COMMAND_ID_HANDLER_EX(IDOK, OnClose)
    END_MSG_MAP()

private:
    LRESULT OnEnterIdle(UINT, WPARAM wParam, LPARAM lParam) { return ForwardEnterIdle(m_hWnd, wParam, lParam); }
    BOOL OnInitDialog(HWND, LPARAM);
    LRESULT OnBuild(UINT, WPARAM, LPARAM);
    void OnShow(UINT, int, HWND);
    void OnAlbum(UINT, int, HWND);
    void OnCopy(UINT, int, HWND);
    void OnClose(UINT, int, HWND) { EndDialog(IDCANCEL); }

    CImportEngine& m_engine;
    CLabel m_pathLabel;
    std::u16string m_photoPath;
    int m_backupForm { 0 };
    int m_result { 0 };
    bool m_posted { false };
};

class CCopyCompleteDlg : public CDialogImpl<CCopyCompleteDlg> {
public:
    enum { IDD = kCopyCompleteTemplate };
    INT_PTR DoModal(HWND owner = ::GetActiveWindow(), LPARAM init = 0);

    BEGIN_MSG_MAP_EX(CCopyCompleteDlg)
    MSG_WM_INITDIALOG(OnInitDialog)
    COMMAND_ID_HANDLER_EX(IDOK, OnEnd)
    COMMAND_ID_HANDLER_EX(IDCANCEL, OnEnd)
    END_MSG_MAP()

private:
    BOOL OnInitDialog(HWND, LPARAM)
    {
        CentreOverOwner(m_hWnd);
        return TRUE;
    }
    void OnEnd(UINT, int id, HWND) { EndDialog(id); }
};

} // namespace importsend

} // namespace viewer
