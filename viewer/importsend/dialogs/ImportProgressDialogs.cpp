/*
 * Runs the engine's search and copy steps behind modal dialogs and shows their progress. DoModal
 * registers the templates, OnInitDialog hooks the dialog up as listener and posts the start
 * message, and OnStart then calls the engine, whose reports come back through the listener
 * methods. The search and the plain copy end their dialog when the engine call returns. The copy
 * with backup stays open after that, until the backup's final report arrives. That report may come
 * from another thread, so it is stored under a lock and shown by a posted message.
 */
#include "importsend/dialogs/ImportProgressDialogs.h"
#include "core/frame/ProgramIcon.h"

#include "dialogs/xaml/DialogMessages.h"
#include "importsend/engine/CImportEngine.h"

#include "commctrl.h"
#include "shlwapi.h"
#include "winuserdlg.h"

namespace viewer {

namespace importsend {

namespace {

// DS_SETFONT tells the system that the template carries a font, which the Font calls below supply.
constexpr DWORD kPopupProgress = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
// SS_NOPREFIX keeps an ampersand in a file name visible: without it "A&B.jpg" would show as
// "AB.jpg" with the B underlined. SS_ENDELLIPSIS shortens a path too long for its line.
constexpr DWORD kLeftTextProgress = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS;
constexpr DWORD kRightTextProgress = WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_NOPREFIX;
constexpr DWORD kBarProgress = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButtonProgress = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

// Has to run before the base class's DoModal, which finds the template by its id. The
// function-local static makes the registration happen once, however many dialogs are opened.
void RegisterProgressTemplates()
{
    static const bool registered = [] {
        {
            user::DialogTemplateBuilder t(kPopupProgress, 0, 0, 230, 71, u"사진 가져오기");
            t.Font(9, u"돋움");
            t.Item(u"STATIC", u"가져온 사진 : 0장", CImportSearchDlg::kCount, kLeftTextProgress, 10, 10, 210, 12);
            t.Item(u"STATIC", u"검색 위치: C:", CImportSearchDlg::kPath, kLeftTextProgress, 10, 26, 210, 12);
            t.Item(u"BUTTON", u"취소", IDCANCEL, kButtonProgress, 90, 48, 50, 15);
            user::RegisterDialogResource(MAKEINTRESOURCEW(kSearchTemplate), t.Build());
        }
        {
            user::DialogTemplateBuilder t(kPopupProgress, 0, 0, 249, 98, u"사진 가져오기");
            t.Font(9, u"돋움");
            t.Item(u"STATIC", u"사진을 가져오는 중입니다.", CImportProgressDlg::kText1,
                WS_CHILD | WS_VISIBLE | SS_CENTER, 10, 8, 229, 12);
            t.Item(u"BUTTON", u"", 1183, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 7, 22, 235, 50);
            t.Item(u"STATIC", u"사진가져오기", CImportProgressDlg::kFile, kLeftTextProgress, 14, 32, 150, 12);
            t.Item(u"STATIC", u"", CImportProgressDlg::kCount, kRightTextProgress, 164, 32, 70, 12);
            t.Item(PROGRESS_CLASSW, u"", CImportProgressDlg::kBar, kBarProgress, 14, 48, 220, 12);
            t.Item(u"BUTTON", u"취소", IDCANCEL, kButtonProgress, 100, 78, 50, 15);
            user::RegisterDialogResource(MAKEINTRESOURCEW(kProgressTemplate), t.Build());
        }
        {
            using D = CImportProgressBackupDlg;
            user::DialogTemplateBuilder t(kPopupProgress, 0, 0, 250, 145, u"Dialog");
            t.Font(9, u"돋움");
            t.Item(u"STATIC", u"사진을 가져오는 중입니다.", D::kText1, WS_CHILD | WS_VISIBLE | SS_CENTER, 10, 8, 230, 12);
            t.Item(u"BUTTON", u"", 1183, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 7, 22, 236, 98);
            t.Item(u"STATIC", u"사진가져오기", D::kCopyFile, kLeftTextProgress, 14, 32, 150, 12);
            t.Item(u"STATIC", u"사진을 가져오는 중입니다.", D::kCopyCount, kRightTextProgress, 164, 32, 72, 12);
            t.Item(PROGRESS_CLASSW, u"", D::kCopyBar, kBarProgress, 14, 48, 222, 12);
            t.Item(u"STATIC", u"포토앨범에 백업", D::kBackupFile, kLeftTextProgress, 14, 70, 150, 12);
            t.Item(u"STATIC", u"사진을 가져오는 중입니다.", D::kBackupCount, kRightTextProgress, 164, 70, 72, 12);
            t.Item(PROGRESS_CLASSW, u"", D::kBackupBar, kBarProgress, 14, 86, 222, 12);
            t.Item(u"BUTTON", u"취소", IDCANCEL, kButtonProgress, 100, 125, 50, 15);
            user::RegisterDialogResource(MAKEINTRESOURCEW(kProgressBackupTemplate), t.Build());
        }
        return true;
    }();
    (void)registered;
}

void ShowText(HWND dialog, int id, const std::u16string& text)
{
    SetDlgItemTextW(dialog, id, text.c_str());
}

void SetRange(HWND dialog, int id, int count)
{
    // The range starts at 1, so with 10 files position 1 is an empty bar and position 10 a full
    // one.
    SendDlgItemMessageW(dialog, id, PBM_SETRANGE, 0, MAKELPARAM(1, count));
}

std::u16string FileName(const std::u16string& path)
{
    // The call returns a pointer into the path, and the return type copies the text from there. A
    // path without a separator comes back whole.
    return PathFindFileNameW(path.c_str());
}

// The copy's row of both progress dialogs: the file, the count and the bar.
void ShowCopyProgress(HWND dialog, int fileId, int countId, int barId, const std::u16string& path, int number, int total)
{
    ShowText(dialog, fileId, FormatImportText(u"IMPORT_PROGRESS_LOCAL_PATH", { FileName(path) }, {}));
    ShowText(dialog, countId, CountText(number, total));
    SendDlgItemMessageW(dialog, barId, PBM_SETPOS, number, 0);
}

} // namespace

// ---- search

INT_PTR CImportSearchDlg::DoModal(HWND owner, LPARAM init)
{
    RegisterProgressTemplates();
    return CDialogImpl<CImportSearchDlg>::DoModal(owner, init);
}

BOOL CImportSearchDlg::OnInitDialog(HWND, LPARAM)
{
    user::SetWindowIconsFromResource(m_hWnd, MAKEINTRESOURCEW(kProgramIcon));
    SetKeyCaption(m_hWnd, u"IMPORT_MAIN_TITLE");
    SetKeyText(m_hWnd, IDCANCEL, u"CANCEL");
    CentreOverOwner(m_hWnd);
    // The listener is in place before the start message is posted, so the first found file is
    // already reported.
    m_engine.SetSearchListener(this);
    // The search is posted, not called: this handler must return before DoModal can show the
    // dialog.
    PostStartOnce(m_hWnd, m_posted, kStartWorkMessage);
    return TRUE;
}

LRESULT CImportSearchDlg::OnStart(UINT, WPARAM, LPARAM)
{
    const int found = m_engine.Search();
    // The engine must not keep a pointer to the dialog past this point, since the dialog may be
    // gone soon after.
    m_engine.SetSearchListener(nullptr);
    if (found == 0) {
        AskDialogQuestion(m_hWnd, ImportText(u"IMPORT_NOT_EXIST_FILE"), ImportText(u"IMPORT_FOLDER_CONFIRMATION"), MB_OK);
        EndDialog(IDCANCEL);
    } else if (!m_cancelled) {
        EndDialog(IDOK);
    }
    return 0;
}

void CImportSearchDlg::OnCancel(UINT, int, HWND)
{
    // Set before the engine is told to stop, so OnStart sees the flag as soon as Search returns.
    m_cancelled = true;
    m_engine.CancelSearch();
    EndDialog(IDCANCEL);
}

void CImportSearchDlg::OnItemFound(const std::u16string& path, int count)
{
    ShowText(m_hWnd, kCount, FormatImportText(u"IMPORT_SEARCH_COUNT", {}, { count }));
    ShowText(m_hWnd, kPath, FormatImportText(u"IMPORT_SEARCH_PATH", { path }, {}));
}

// ---- copy

INT_PTR CImportProgressDlg::DoModal(HWND owner, LPARAM init)
{
    RegisterProgressTemplates();
    return CDialogImpl<CImportProgressDlg>::DoModal(owner, init);
}

BOOL CImportProgressDlg::OnInitDialog(HWND, LPARAM)
{
    user::SetWindowIconsFromResource(m_hWnd, MAKEINTRESOURCEW(kProgramIcon));
    m_engine.SetOwnerWindow(m_hWnd);
    SetKeyCaption(m_hWnd, u"IMPORT_MAIN_TITLE");
    SetKeyText(m_hWnd, kText1, u"IMPORT_PROGRESS_TEXT1");
    SetKeyText(m_hWnd, kFile, u"IMPORT_PROGRESS_TEXT2");
    SetKeyText(m_hWnd, IDCANCEL, u"CANCEL");
    m_engine.SetCopyListener(this);
    // The file count has to be final by now, so the search comes before this dialog. The range
    // must be set before the first report, because a bar limits positions to its range: with the
    // default of 0 to 100, file 150 would look like file 100.
    SetRange(m_hWnd, kBar, m_engine.FileCount());
    CentreOverOwner(m_hWnd);
    PostStartOnce(m_hWnd, m_posted, kStartWorkMessage);
    return TRUE;
}

LRESULT CImportProgressDlg::OnStart(UINT, WPARAM, LPARAM)
{
    m_engine.Run();
    m_engine.SetCopyListener(nullptr);
    // Ends also when the last report never came (nothing to copy); a cancel has ended it.
    if (IsWindow() && !m_cancelled)
        EndDialog(IDOK);
    return 0;
}

void CImportProgressDlg::OnCopyProgress(const std::u16string& path, int number, int total)
{
    ShowCopyProgress(m_hWnd, kFile, kCount, kBar, path, number, total);
}

void CImportProgressDlg::OnCancel(UINT, int, HWND)
{
    // On "no" the handler returns before it touches the flag or the engine, so the import carries
    // on.
    if (AskDialogQuestion(m_hWnd, ImportText(u"IMPORT_CANCEL_COPY"), ImportText(u"IMPORT_CANCEL_TITLE"), MB_YESNO)
        == IDNO)
        return;
    // The flag goes first, so that OnStart, once Run returns, leaves the IDCANCEL below as the
    // result.
    m_cancelled = true;
    m_engine.CancelCopy();
    EndDialog(IDCANCEL);
}

// ---- copy with backup

INT_PTR CImportProgressBackupDlg::DoModal(HWND owner, LPARAM init)
{
    RegisterProgressTemplates();
    return CDialogImpl<CImportProgressBackupDlg>::DoModal(owner, init);
}

BOOL CImportProgressBackupDlg::OnInitDialog(HWND, LPARAM)
{
    user::SetWindowIconsFromResource(m_hWnd, MAKEINTRESOURCEW(kProgramIcon));
    m_engine.SetOwnerWindow(m_hWnd);
    SetKeyCaption(m_hWnd, u"IMPORT_MAIN_TITLE");
    SetKeyText(m_hWnd, kText1, u"IMPORT_PROGRESS_TEXT1");
    SetKeyText(m_hWnd, kCopyFile, u"IMPORT_PROGRESS_TEXT2");
    SetKeyText(m_hWnd, kBackupFile, u"IMPORT_PROGRESS_TEXT3");
    SetKeyText(m_hWnd, IDCANCEL, u"CANCEL");
    m_engine.SetCopyListener(this);
    m_engine.SetBackupListener(this);
    SetRange(m_hWnd, kCopyBar, m_engine.FileCount());
    SetRange(m_hWnd, kBackupBar, m_engine.FileCount());
    CentreOverOwner(m_hWnd);
    PostStartOnce(m_hWnd, m_posted, kStartWorkMessage);
    return TRUE;
}

LRESULT CImportProgressBackupDlg::OnStart(UINT, WPARAM, LPARAM)
{
    m_engine.Run();
    // The end of Run does not close this dialog, since the backup may still be working. Its
    // listener therefore stays set, and OnBackupReport ends the dialog.
    m_engine.SetCopyListener(nullptr);
    return 0;
}

void CImportProgressBackupDlg::OnCopyProgress(const std::u16string& path, int number, int total)
{
    ShowCopyProgress(m_hWnd, kCopyFile, kCopyCount, kCopyBar, path, number, total);
}

// May run on a worker thread, so it touches no control. It keeps the newest report and posts a
// message for the dialog's thread. If three reports arrive before the first message is handled,
// all three messages show the third report.
void CImportProgressBackupDlg::OnBackupProgress(const std::u16string& path, int done, int total)
{
    {
        std::lock_guard lock(m_reportLock);
        m_reportPath = path;
        m_reportDone = done;
        m_reportTotal = total;
    }
    // A report that comes while there is no window is stored but not posted.
    if (m_hWnd && ::IsWindow(m_hWnd))
        PostMessageW(m_hWnd, kBackupReportMessage, 0, 0);
}

// Runs on the dialog's thread. A report of "a.jpg" with 5 of 5 fills the bar and leaves the dialog
// open; the report without a name, again 5 of 5, closes it with IDOK.
LRESULT CImportProgressBackupDlg::OnBackupReport(UINT, WPARAM, LPARAM)
{
    std::u16string path;
    int done = 0, total = 0;
    {
        // The values are copied out so that the lock is not held while the controls are updated,
        // and the reporting thread does not wait for the drawing.
        std::lock_guard lock(m_reportLock);
        path = m_reportPath;
        done = m_reportDone;
        total = m_reportTotal;
    }
    // The closing report has no name, so the last file's name stays on show.
    if (!path.empty())
        ShowText(m_hWnd, kBackupFile, FormatImportText(u"IMPORT_PROGRESS_BACKUP_PATH", { FileName(path) }, {}));
    ShowText(m_hWnd, kBackupCount, CountText(done, total));
    SendDlgItemMessageW(m_hWnd, kBackupBar, PBM_SETPOS, done, 0);
    // The backup's last report names no file; it comes once everything has ended.
    if (path.empty() && done == total)
        EndDialog(IDOK);
    return 0;
}

void CImportProgressBackupDlg::OnCancel(UINT, int, HWND)
{
    if (AskDialogQuestion(m_hWnd, ImportText(u"IMPORT_CANCEL_BACKUP"), ImportText(u"IMPORT_CANCEL_TITLE"), MB_YESNO)
        == IDNO)
        return;
    // Both steps are told to stop, because the backup can still be running when the copy is
    // already through.
    m_engine.CancelCopy();
    m_engine.CancelBackup();
    EndDialog(IDCANCEL);
}

} // namespace importsend

} // namespace viewer
