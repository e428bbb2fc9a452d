/*
 * Shows how an import ended: a short completion notice with or without backup, or a full report of
 * the files that failed, were skipped or were cancelled. Each DoModal registers the templates
 * first, and the init handlers then fill in texts by key and set the album button's state. The
 * report's text is made as a list of bold and plain runs from the engine's results. OnBuild writes
 * these runs into the rich edit control once the dialog is up, and OnCopy takes the text back out
 * of that control for the clipboard. The buttons send a click code before they act.
 */
#include "importsend/dialogs/ImportResultDialogs.h"
#include "core/frame/ProgramIcon.h"

#include "core/input/ViewerInputHandlers.h"
#include "importsend/engine/CBackUpImageCtrl.h"
#include "importsend/engine/CImportEngine.h"

#include "richedit.h"
#include "winmem.h"
#include "winuserdlg.h"

#include <cstring>

namespace viewer {

namespace importsend {

namespace {

constexpr DWORD kPopupResult = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
constexpr DWORD kButtonResult = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kCentredResult = WS_CHILD | WS_VISIBLE | SS_CENTER;

// Registers all four templates on the first call; later calls do nothing. It must come before the
// base class's DoModal, which looks the template up by id.
void RegisterResultTemplates()
{
    static const bool registered = [] {
        {
            user::DialogTemplateBuilder t(kPopupResult, 0, 0, 180, 62, u"사진 가져오기");
            t.Font(9, u"돋움");
            t.Item(u"STATIC", u"사진 저장이 완료 되었습니다.", CImportComplateDlg::kText, kCentredResult, 10, 12, 160, 12);
            t.Item(u"BUTTON", u"Glimmora로 보기", CImportComplateDlg::kShowInViewer, kButtonResult | BS_DEFPUSHBUTTON, 25,
                38, 70, 15);
            t.Item(u"BUTTON", u"닫기", IDOK, kButtonResult, 105, 38, 50, 15);
            user::RegisterDialogResource(MAKEINTRESOURCEW(kCompleteTemplate), t.Build());
        }
        {
            using D = CImportBackupComplateDlg;
            user::DialogTemplateBuilder t(kPopupResult, 0, 0, 237, 60, u"Dialog");
            t.Font(9, u"돋움");
            t.Item(u"STATIC", u"사진 저장이 완료 되었습니다.", D::kText, kCentredResult, 10, 12, 217, 12);
            t.Item(u"BUTTON", u"Glimmora로 보기", D::kShowInViewer, kButtonResult | BS_DEFPUSHBUTTON, 10, 36, 70, 15);
            t.Item(u"BUTTON", u"포토앨범으로 보기", D::kShowAlbum, kButtonResult, 86, 36, 80, 15);
            t.Item(u"BUTTON", u"닫기", IDOK, kButtonResult, 174, 36, 50, 15);
            user::RegisterDialogResource(MAKEINTRESOURCEW(kBackupCompleteTemplate), t.Build());
        }
        {
            using D = CImportComplete;
            user::DialogTemplateBuilder t(kPopupResult, 0, 0, 252, 151, u"사진 가져오기 완료");
            t.Font(9, u"돋움");
            t.Item(u"STATIC", u"사진 경로 : C:", D::kPicturePath, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_ENDELLIPSIS, 10,
                8, 232, 12);
            // ES_READONLY stops the user from typing but not the EM_REPLACESEL messages with which
            // OnBuild fills the control.
            t.Item(u"RichEdit20W", u"", D::kReport,
                WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 10, 24,
                232, 84);
            t.Item(u"STATIC", u"사진 가져오기가 완료되었습니다.", 1173, WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 112, 160, 12);
            t.Item(u"BUTTON", u"&복사하기", D::kCopyLink, kButtonResult, 192, 110, 50, 14);
            t.Item(u"BUTTON", u"Glimmora로 보기", D::kShowInViewer, kButtonResult | BS_DEFPUSHBUTTON, 34, 130, 70, 15);
            t.Item(u"BUTTON", u"포토앨범으로 보기", D::kShowAlbum, kButtonResult, 110, 130, 74, 15);
            // Close is IDCANCEL in this dialog, while in the two completion notices it is IDOK.
            t.Item(u"BUTTON", u"닫기", IDCANCEL, kButtonResult, 190, 130, 50, 15);
            user::RegisterDialogResource(MAKEINTRESOURCEW(kReportTemplate), t.Build());
        }
        {
            user::DialogTemplateBuilder t(kPopupResult, 0, 0, 158, 80, u"복사하기 확인");
            t.Font(9, u"돋움");
            // The id -1, or 0xFFFF as a WORD, is the usual one for static texts that code does not
            // address, so the three lines can share it.
            t.Item(u"STATIC", u"복사가 완료되었습니다.", static_cast<WORD>(-1), kCentredResult, 5, 10, 148, 12);
            t.Item(u"STATIC", u"붙여넣기 또는 Ctrl+V 하시면", static_cast<WORD>(-1), kCentredResult, 5, 26, 148, 12);
            t.Item(u"STATIC", u"복사된 내용을 확인하실 수 있습니다.", static_cast<WORD>(-1), kCentredResult, 5, 40, 148, 12);
            t.Item(u"BUTTON", u"확인", IDOK, kButtonResult | BS_DEFPUSHBUTTON, 54, 58, 50, 15);
            user::RegisterDialogResource(MAKEINTRESOURCEW(kCopyCompleteTemplate), t.Build());
        }
        return true;
    }();
    (void)registered;
}

void InitCommon(HWND dialog, std::u16string_view titleKey)
{
    user::SetWindowIconsFromResource(dialog, MAKEINTRESOURCEW(kProgramIcon));
    // An empty key keeps the template's caption; the report dialog relies on this.
    if (!titleKey.empty())
        SetKeyCaption(dialog, titleKey);
    CentreOverOwner(dialog);
}

// Replaces the clipboard's content with the text and returns whether that worked. The clipboard is
// closed again on every path after a successful open.
bool PutOnClipboard(HWND owner, const std::u16string& text)
{
    if (!OpenClipboard(owner))
        return false;
    // Must come before SetClipboardData: it makes the given window the clipboard's owner and drops
    // the other formats of the old content.
    EmptyClipboard();
    // CF_UNICODETEXT ends with a null character, so that is counted too: "abc" takes 4 characters,
    // or 8 bytes.
    const size_t bytes = (text.size() + 1) * sizeof(char16_t);
    // SetClipboardData requires a block allocated as moveable, which is why it must be locked to
    // get an address.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    bool done = false;
    if (block) {
        if (void* at = GlobalLock(block)) {
            std::memcpy(at, text.c_str(), bytes);
            GlobalUnlock(block);
            done = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        }
        // After a successful SetClipboardData the system owns the block and it must not be freed
        // here. If the lock or the hand-over failed, it is still ours.
        if (!done)
            GlobalFree(block);
    }
    CloseClipboard();
    return done;
}

} // namespace

void SendImportClick(int index)
{
    SendClickCode(kImportClickKind, index);
}

// The album page needs both an opener and a backup folder. The init handlers use this to enable
// the album button, and OpenBackupAlbumPage asks again before it calls the opener.
bool CanOpenBackupAlbumPage()
{
    return GetAlbumPageOpener() && !CBackUpImageCtrl::BackupFolder().empty();
}

void OpenBackupAlbumPage()
{
    // The folder is passed with a slash at its end: "trip" is opened as "trip/".
    if (CanOpenBackupAlbumPage())
        GetAlbumPageOpener()(CBackUpImageCtrl::BackupFolder() + u"/");
}

// ---- completion without backup

INT_PTR CImportComplateDlg::DoModal(HWND owner, LPARAM init)
{
    RegisterResultTemplates();
    return CDialogImpl<CImportComplateDlg>::DoModal(owner, init);
}

BOOL CImportComplateDlg::OnInitDialog(HWND, LPARAM)
{
    InitCommon(m_hWnd, u"IMPORT_COMPLATE_TITLE");
    SetKeyText(m_hWnd, kText, u"IMPORT_COMPLATE_STATIC_SAVE");
    SetKeyText(m_hWnd, kShowInViewer, u"IMPORT_COMPLATE_SHOW_GLIMMORA");
    SetKeyText(m_hWnd, IDOK, u"CLOSE");
    return TRUE;
}

void CImportComplateDlg::OnShow(UINT, int, HWND)
{
    // The close button's id is IDOK as well, so m_result, not the code given to EndDialog, records
    // that the viewer was chosen.
    m_result = 1;
    SendImportClick(kClickViewer);
    EndDialog(IDOK);
}

// ---- completion with backup

INT_PTR CImportBackupComplateDlg::DoModal(HWND owner, LPARAM init)
{
    RegisterResultTemplates();
    return CDialogImpl<CImportBackupComplateDlg>::DoModal(owner, init);
}

BOOL CImportBackupComplateDlg::OnInitDialog(HWND, LPARAM)
{
    InitCommon(m_hWnd, u"IMPORT_COMPLATE_TITLE");
    SetKeyText(m_hWnd, kText, u"IMPORT_COMPLATE_STATIC_BACKUP_SAVE");
    SetKeyText(m_hWnd, kShowInViewer, u"IMPORT_COMPLATE_SHOW_GLIMMORA");
    SetKeyText(m_hWnd, kShowAlbum, u"IMPORT_COMPLATE_SHOW_PHOTOALBUM");
    SetKeyText(m_hWnd, IDOK, u"CLOSE");
    ::EnableWindow(GetDlgItem(kShowAlbum), CanOpenBackupAlbumPage() ? TRUE : FALSE);
    return TRUE;
}

void CImportBackupComplateDlg::OnShow(UINT, int, HWND)
{
    SendImportClick(kClickViewer);
    m_result = 1;
    EndDialog(IDOK);
}

// Leaves the dialog open, so the user can still go to the viewer afterwards.
void CImportBackupComplateDlg::OnAlbum(UINT, int, HWND)
{
    SendImportClick(kClickAlbum);
    OpenBackupAlbumPage();
}

// ---- report

INT_PTR CImportComplete::DoModal(HWND owner, LPARAM init)
{
    RegisterResultTemplates();
    return CDialogImpl<CImportComplete>::DoModal(owner, init);
}

BOOL CImportComplete::OnInitDialog(HWND, LPARAM)
{
    InitCommon(m_hWnd, u"");
    m_pathLabel.BindToControl(GetDlgItem(kPicturePath));
    // The path follows the key's text directly, so any space between them has to be part of that
    // text. The path must be set before the dialog opens, as it is read here once.
    m_pathLabel.SetBold(1).SetLabelText((ImportText(u"IMPORT_COMPLETE_PICPATH") + m_photoPath).c_str());
    if (!m_backupForm) {
        // Without the album button the other two close the gap it leaves.
        HWND album = GetDlgItem(kShowAlbum);
        RECT r {};
        ::GetWindowRect(album, &r);
        // In template units the album button is 74 wide, so half is 37: the viewer button moves
        // from 34 to 71 and the close button from 190 to 153, which leaves 12 between them.
        const int half = (r.right - r.left) / 2;
        ::ShowWindow(album, SW_HIDE);
        for (auto [id, dx] : { std::pair { kShowInViewer, half }, std::pair { int(IDCANCEL), -half } }) {
            HWND button = GetDlgItem(id);
            RECT b {};
            ::GetWindowRect(button, &b);
            // GetWindowRect gives screen coordinates, but SetWindowPos places a child in its
            // parent's client coordinates, so the corner is converted first.
            POINT p { b.left, b.top };
            ::ScreenToClient(m_hWnd, &p);
            ::SetWindowPos(button, nullptr, p.x + dx, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    ::EnableWindow(GetDlgItem(kShowAlbum), CanOpenBackupAlbumPage() ? TRUE : FALSE);
    // Filling the report is put off to a message, so the dialog is set up before OnBuild reads the
    // results.
    PostStartOnce(m_hWnd, m_posted, kStartReportMessage);
    return TRUE;
}

// Turns the engine's results into a bold heading and a plain block of lines for each section that
// has entries. With no entries at all the list is empty, and so is the report.
std::vector<CImportComplete::ReportRun> CImportComplete::ReportRuns(const CImportEngine& engine)
{
    struct Section {
        bool backup;
        int code;
        const char16_t* key;
    };
    // This order is the order in the report. The first entry's text is filled without a separator
    // and the others get one as their first "%s", so putting another section in front also means
    // adapting the texts.
    static constexpr Section kSections[] {
        { false, kImportFailed, u"IMPORT_FAIL_COUNT" },
        { true, kImportFailed, u"IMPORT_BACKUP_FAIL_COUNT" },
        { false, kImportSkipped, u"IMPORT_SKIP_COUNT" },
        { true, kImportSkipped, u"IMPORT_BACKUP_SKIP_COUNT" },
        { false, kImportCancelled, u"IMPORT_CANCLE_COUNT" },
        { true, kImportCancelled, u"IMPORT_BACKUP_CANCLE_COUNT" },
    };
    std::vector<ReportRun> runs;
    for (const Section& section : kSections) {
        std::vector<ImportResult> list;
        if (section.backup)
            engine.CollectBackupResults(section.code, list);
        else
            engine.CollectCopyResults(section.code, list);
        if (list.empty())
            continue;
        // With no failures and 2 skipped files, the skip heading is the first run and its
        // separator is empty. After a failure section it would be a blank line.
        const int count = static_cast<int>(list.size());
        // The first heading takes only the number; the others the separator first.
        if (section.key == kSections[0].key)
            runs.push_back({ FormatImportText(section.key, {}, { count }), true });
        else
            runs.push_back({ FormatImportText(section.key, { runs.empty() ? u"" : u"\n\n" }, { count }), true });
        // Each line starts with its own break, so it follows the heading directly: "a.jpg" with
        // detail 5 adds "\na.jpg - (5)". The path is passed as a value, so a per cent sign in it
        // is not taken for a placeholder.
        std::u16string lines;
        for (const ImportResult& r : list)
            lines += FillPlaceholders(u"\n%s - (%d)", { r.path }, { r.detail });
        runs.push_back({ lines, false });
    }
    return runs;
}

// Joins the same runs that OnBuild shows, without the bold marks.
std::u16string CImportComplete::BuildReport(const CImportEngine& engine)
{
    std::u16string text;
    for (const ReportRun& run : ReportRuns(engine))
        text += run.text;
    return text;
}

LRESULT CImportComplete::OnBuild(UINT, WPARAM, LPARAM)
{
    HWND report = GetDlgItem(kReport);
    ::SetWindowTextW(report, u"");
    CHARFORMATW format {};
    // The size must be filled in before the message is sent, as the control tells the structure's
    // version by it.
    format.cbSize = sizeof format;
    ::SendMessageW(report, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    // The control applies just the attributes named in the mask; without this bit the bold effect
    // could be ignored.
    format.dwMask |= CFM_BOLD;
    for (const ReportRun& run : ReportRuns(m_engine)) {
        // An empty selection at the end makes EM_REPLACESEL append. The order matters: first the
        // selection, then its format, then the text, which takes on that format.
        const LONG length = ::GetWindowTextLengthW(report);
        CHARRANGE end { length, length };
        ::SendMessageW(report, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
        // The same structure serves all runs, so bold has to be cleared for plain lines or they
        // would keep the heading's look.
        format.dwEffects = run.bold ? (format.dwEffects | CFE_BOLD) : (format.dwEffects & ~CFE_BOLD);
        ::SendMessageW(report, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
        ::SendMessageW(report, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(run.text.c_str()));
    }
    return 0;
}

void CImportComplete::OnShow(UINT, int, HWND)
{
    SendImportClick(kClickViewer);
    m_result = 1;
    EndDialog(IDOK);
}

void CImportComplete::OnAlbum(UINT, int, HWND)
{
    SendImportClick(kClickAlbum);
    OpenBackupAlbumPage();
}

// Copies what the control shows instead of building the report again, then opens the notice.
void CImportComplete::OnCopy(UINT, int, HWND)
{
    SendImportClick(kClickCopy);
    const int length = ::GetWindowTextLengthW(GetDlgItem(kReport));
    // The call below counts the closing null in its limit: a text of 10 characters needs a buffer
    // of 11. The resize then cuts the null off, since PutOnClipboard adds its own.
    std::u16string text(size_t(length) + 1, u'\0');
    ::GetDlgItemTextW(m_hWnd, kReport, text.data(), length + 1);
    text.resize(size_t(length));
    PutOnClipboard(m_hWnd, text);
    CCopyCompleteDlg notice;
    notice.DoModal(::GetActiveWindow());
}

// ---- copied notice

INT_PTR CCopyCompleteDlg::DoModal(HWND owner, LPARAM init)
{
    // When the report dialog opens this notice the templates are already registered and the call
    // has no effect; it lets the notice be opened on its own too.
    RegisterResultTemplates();
    return CDialogImpl<CCopyCompleteDlg>::DoModal(owner, init);
}

} // namespace importsend

} // namespace viewer
