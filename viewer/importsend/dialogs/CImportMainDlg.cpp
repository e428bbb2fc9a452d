/*
 * Runs the main import dialog: it collects the folders and options, checks them, hands them to the
 * engine and opens the search, progress and report dialogs in turn. OnInitDialog fills the
 * controls from the stored settings, and OnOK reads them back and stores them once the folders
 * pass. The local and the backup run return 1 after showing a closing dialog and 0 when they stop
 * earlier, which leaves this dialog open for another try.
 */
#include "importsend/dialogs/CImportMainDlg.h"
#include "core/frame/ProgramIcon.h"

#include "core/app/CViewerApplication.h"
#include "core/model/CViewerModel.h"
#include "common/settings/CZPRegData.h"
#include "common/shell/AppShell.h"
#include "dialogs/xaml/DialogMessages.h"
#include "importsend/dialogs/ImportProgressDialogs.h"
#include "importsend/dialogs/ImportResultDialogs.h"
#include "importsend/engine/CImportEngine.h"
#include "importsend/engine/ImportFolders.h"

#include "commctrl.h"
#include "shlobj.h"
#include "shlwapi.h"
#include "winuserdlg.h"

namespace viewer {

using namespace common;

namespace importsend {

namespace {

void RegisterMainTemplate()
{
    static const bool registered = [] {
        using D = CImportMainDlg;
        constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
        constexpr DWORD kText = WS_CHILD | WS_VISIBLE | SS_LEFT;
        constexpr DWORD kEdit = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
        user::DialogTemplateBuilder t(
            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 286, 140, u"사진 가져오기");
        t.Font(9, u"돋움");
        t.Item(u"STATIC", u"가져올 위치 ", D::kSourceLabel, kText, 10, 12, 50, 12);
        t.Item(u"EDIT", u"", D::kSource, kEdit, 62, 10, 160, 14);
        t.Item(u"BUTTON", u"찾아보기", D::kBrowseSource, kButton, 228, 10, 48, 14);
        t.Item(u"STATIC", std::u16string(100, u'-').c_str(), D::kLine, kText | SS_NOPREFIX, 10, 28, 266, 6);
        t.Item(u"STATIC", u"저장할 위치", D::kTargetLabel, kText, 10, 40, 50, 12);
        t.Item(u"EDIT", u"", D::kTarget, kEdit, 62, 38, 160, 14);
        t.Item(u"BUTTON", u"찾아보기", D::kBrowseTarget, kButton, 228, 38, 48, 14);
        t.Item(u"BUTTON", u"하위 폴더 만들어 저장", D::kSubFolder, kButton | BS_AUTOCHECKBOX, 10, 58, 120, 12);
        // The height of 60 includes the dropped-down list; the closed box takes its height from
        // the font.
        t.Item(u"COMBOBOX", u"", D::kDateList, kButton | CBS_DROPDOWNLIST | WS_VSCROLL, 136, 56, 90, 60);
        t.Item(u"STATIC", u"※ 저장할 위치 하위에 폴더가 생성되어 저장됩니다", D::kNote, kText, 22, 72, 254, 12);
        t.Item(u"BUTTON", u"동일한 파일명이 있는 경우 건너 뜀", D::kSkip, kButton | BS_AUTOCHECKBOX, 10, 86, 266, 12);
        t.Item(u"BUTTON", u"포토앨범에도 백업 ([백업 폴더])", D::kBackup, kButton | BS_AUTOCHECKBOX, 10, 100, 266, 12);
        t.Item(u"BUTTON", u"확인", IDOK, kButton | BS_DEFPUSHBUTTON, 86, 120, 50, 15);
        t.Item(u"BUTTON", u"취소", IDCANCEL, kButton, 146, 120, 50, 15);
        user::RegisterDialogResource(MAKEINTRESOURCEW(CImportMainDlg::IDD), t.Build());
        return true;
    }();
    (void)registered;
}

// Null while the application or its model does not exist, so callers test the result before using
// it.
CZPRegData* Settings()
{
    CViewerApplication* app = CViewerApplication::GetInstance();
    CViewerModel* model = app ? app->GetViewerModel() : nullptr;
    return model ? &model->GetSettings() : nullptr;
}

std::u16string PicturesFolder()
{
    // SHGetFolderPathW may write up to MAX_PATH (260) characters, which 520 more than holds.
    WCHAR buffer[520] {};
    // On failure the target box starts blank, and OnOK refuses it until an existing folder is
    // entered.
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_MYPICTURES, nullptr, 0, buffer)))
        return {};
    return buffer;
}

} // namespace

CImportMainDlg::CImportMainDlg(CImportEngine& engine)
    : m_engine(engine)
{
}

// Covers a handle that OnDestroy did not release; that handler nulls the member, so it is not
// closed twice.
CImportMainDlg::~CImportMainDlg()
{
    if (m_mutex)
        CloseHandle(m_mutex);
}

INT_PTR CImportMainDlg::DoModal(HWND owner, LPARAM init)
{
    RegisterMainTemplate();
    return CDialogImpl<CImportMainDlg>::DoModal(owner, init);
}

BOOL CImportMainDlg::OnInitDialog(HWND, LPARAM)
{
    // Held until OnDestroy, so the name also stays taken during the search, progress and report
    // dialogs, which run inside OnOK.
    if (CreateNamedMutex(kMutexName, m_mutex)) {
        // Another import dialog of this user is open.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    user::SetWindowIconsFromResource(m_hWnd, MAKEINTRESOURCEW(kProgramIcon));
    CentreOverOwner(m_hWnd);
    SetKeyCaption(m_hWnd, u"IMPORT_MAIN_TITLE");
    struct KeyedText {
        int id;
        const char16_t* key;
    };
    static constexpr KeyedText kTexts[] {
        { kSourceLabel, u"IMPORT_MAIN_STATIC_IMPORT" },
        { kBrowseSource, u"IMPORT_MAIN_BTN_IMPORT" },
        { kTargetLabel, u"IMPORT_MAIN_STATIC_SAVE" },
        { kBrowseTarget, u"IMPORT_MAIN_BTN_SAVE" },
        { kSubFolder, u"IMPORT_MAIN_CHECK_SAVE_SUBFOLDER" },
        { kNote, u"IMPORT_MAIN_CHECK_STATIC_NOTI" },
        { kSkip, u"IMPORT_MAIN_CHECK_PASS" },
        { kBackup, u"IMPORT_MAIN_CHECK_BACKUP" },
        { IDOK, u"OK" },
        { IDCANCEL, u"CANCEL" },
    };
    for (const KeyedText& t : kTexts)
        SetKeyText(m_hWnd, t.id, t.key);
    // The order of adding gives the index that OnOK compares with kDateToday and that the settings
    // store, so a new entry must not shift these two.
    for (const char16_t* key : { u"IMPORT_MAIN_COMBO_EXIF_DATE", u"IMPORT_MAIN_COMBO_TODAY" })
        SendDlgItemMessageW(m_hWnd, kDateList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ImportText(key).c_str()));
    // Has to come before the drive test below, which clears the backup box that this may tick.
    LoadSettings();
    if (!m_engine.Backup().HasDrive()) {
        // No cloud drive in this program: no backup to offer.
        CheckDlgButton(m_hWnd, kBackup, BST_UNCHECKED);
        ::EnableWindow(GetDlgItem(kBackup), FALSE);
    }
    m_engine.SetOwnerWindow(m_hWnd);
    return TRUE;
}

void CImportMainDlg::OnDestroy()
{
    // The name is freed as the window goes, not with the object, so another import dialog can open
    // while this object is still alive.
    if (m_mutex) {
        CloseHandle(m_mutex);
        m_mutex = nullptr;
    }
}

void CImportMainDlg::LoadSettings()
{
    // Before the viewer's model exists (an import asked for on the command line) the stored
    // choices are not at hand: the defaults stand in for them.
    CZPRegData* settings = Settings();
    std::u16string target = settings ? settings->GetImportSavePath() : std::u16string();
    // An empty stored path counts as none, so it too gives the Pictures folder.
    if (target.empty())
        target = PicturesFolder();
    SetDlgItemTextW(m_hWnd, kTarget, target.c_str());
    SetDlgItemTextW(m_hWnd, kSource, m_source.c_str());
    const int subFolder = settings ? settings->GetImportSubFolder() : 0;
    CheckDlgButton(m_hWnd, kSubFolder, subFolder ? BST_CHECKED : BST_UNCHECKED);
    SendDlgItemMessageW(
        m_hWnd, kDateList, CB_SETCURSEL, settings ? settings->GetImportSubFolderIndex() : CImportEngine::kDateExif, 0);
    ::EnableWindow(GetDlgItem(kDateList), subFolder ? TRUE : FALSE);
    // Without settings the skip and backup boxes start ticked, while the subfolder box above
    // starts clear.
    CheckDlgButton(m_hWnd, kSkip, !settings || settings->GetImportPass() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(m_hWnd, kBackup, !settings || settings->GetImportUploadToStovia() ? BST_CHECKED : BST_UNCHECKED);
}

// Takes the target from m_target, so OnOK must have read the edit box first. The source folder is
// not stored.
void CImportMainDlg::SaveSettings()
{
    CZPRegData* settings = Settings();
    if (!settings)
        return;
    settings->SetImportSavePath(0, m_target.c_str());
    settings->SetImportSubFolderIndex(0, static_cast<int>(SendDlgItemMessageW(m_hWnd, kDateList, CB_GETCURSEL, 0, 0)));
    settings->SetImportSubFolder(0, Checked(kSubFolder));
    settings->SetImportPass(0, Checked(kSkip));
    // An unavailable backup does not overwrite the user's choice.
    if (::IsWindowEnabled(GetDlgItem(kBackup)))
        settings->SetImportUploadToStovia(0, Checked(kBackup));
}

std::u16string CImportMainDlg::ItemText(int id) const
{
    HWND item = ::GetDlgItem(m_hWnd, id);
    const int length = ::GetWindowTextLengthW(item);
    // GetWindowTextW also writes a terminating null, hence the extra character, cut off again
    // below: a text of 3 characters needs a buffer of 4 and ends as a string of 3.
    std::u16string text(size_t(length) + 1, u'\0');
    ::GetWindowTextW(item, text.data(), length + 1);
    text.resize(size_t(length));
    return text;
}

int CImportMainDlg::Checked(int id) const
{
    return IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED ? 1 : 0;
}

// Serves both browse buttons; the button's id picks the edit box that is read and filled.
void CImportMainDlg::OnBrowse(UINT, int id, HWND)
{
    const int edit = id == kBrowseSource ? kSource : kTarget;
    std::u16string start = ItemText(edit);
    // A typed path that does not exist is dropped, so browsing starts without a preset folder.
    if (!PathFileExistsW(start.c_str()))
        start.clear();
    const std::u16string chosen = BrowseForFolder(m_hWnd, start.c_str());
    // An empty result leaves the text in the box as it was.
    if (!chosen.empty())
        SetDlgItemTextW(m_hWnd, edit, chosen.c_str());
}

void CImportMainDlg::OnSubFolder(UINT, int, HWND)
{
    ::EnableWindow(GetDlgItem(kDateList), Checked(kSubFolder) ? TRUE : FALSE);
    SendImportClick(kClickFolder);
}

void CImportMainDlg::OnSkip(UINT, int, HWND)
{
    SendImportClick(kClickSkip);
}

void CImportMainDlg::OnBackup(UINT, int, HWND)
{
    SendImportClick(kClickBackup);
}

// Shows the message, then puts the focus on the box to correct. OnOK discards the false and
// returns, so the dialog stays open.
bool CImportMainDlg::Refuse(std::u16string_view key, int focus)
{
    AskDialogQuestion(m_hWnd, ImportText(key), ImportText(u"IMPORT_MAIN_TITLE"), MB_OK);
    ::SetFocus(GetDlgItem(focus));
    return false;
}

void CImportMainDlg::OnOK(UINT, int, HWND)
{
    m_source = ItemText(kSource);
    m_target = ItemText(kTarget);
    // The engine gets the values before they are checked. After a refusal it still holds them, and
    // the next OK overwrites them.
    m_engine.SetSourceFolder(m_source);
    m_engine.SetTargetFolder(m_target);
    m_engine.SetSkipExisting(Checked(kSkip));
    m_engine.SetSubFolder(Checked(kSubFolder));
    const int date = static_cast<int>(SendDlgItemMessageW(m_hWnd, kDateList, CB_GETCURSEL, 0, 0));
    // With nothing selected CB_GETCURSEL gives CB_ERR (-1); whatever is not kDateToday becomes the
    // EXIF date.
    m_engine.SetDateSource(date == CImportEngine::kDateToday ? CImportEngine::kDateToday : CImportEngine::kDateExif);
    // The source is tested first, so when both folders are wrong the focus goes to the source box.
    if (!PathIsDirectoryW(m_source.c_str()))
        return (void)Refuse(u"IMPORT_MAIN_MSG_CHECK_COPY_PATH", kSource);
    if (!PathIsDirectoryW(m_target.c_str()))
        return (void)Refuse(u"IMPORT_MAIN_MSG_CHECK_COPY_PATH", kTarget);
    // One folder however it is written, or one inside the other: the copies would land among
    // the photos being imported.
    if (RelateFolders(m_source, m_target) != FolderRelation::Apart)
        return (void)Refuse(u"IMPORT_MAIN_MSG_SAME_PATH", kTarget);
    // Comes after the checks, so a refused path does not replace the stored one. The choices stay
    // stored even if the search is then cancelled.
    SaveSettings();
    const int ran = Checked(kBackup) ? RunBackupImport() : RunLocalImport();
    // A run that gave 0 sends no OK click and keeps the dialog open with its entries.
    if (ran == 1) {
        SendImportClick(kClickOk);
        EndDialog(IDOK);
    }
}

int CImportMainDlg::RunLocalImport()
{
    {
        // The block destroys the search dialog object before the progress dialog is made.
        CImportSearchDlg search(m_engine);
        if (search.DoModal(m_hWnd) == IDCANCEL)
            return 0;
    }
    {
        CImportProgressDlg progress(m_engine);
        // The return value is not looked at: however the progress dialog ends, one of the two
        // closing dialogs follows.
        progress.DoModal(m_hWnd);
    }
    // A count of 0 gets the plain closing dialog; from 1 up, the report that is handed the engine.
    if (m_engine.CopyResultCount() <= 0) {
        CImportComplateDlg done;
        done.DoModal(m_hWnd);
        m_result = done.GetResult();
    } else {
        CImportComplete report(m_engine);
        report.SetPhotoPath(ItemText(kSource));
        report.SetBackupForm(0);
        report.DoModal(m_hWnd);
        m_result = report.GetResult();
    }
    return 1;
}

int CImportMainDlg::RunBackupImport()
{
    {
        CImportSearchDlg search(m_engine);
        if (search.DoModal(m_hWnd) == IDCANCEL)
            return 0;
    }
    // If the backup does not start, the run ends with no progress dialog or report.
    if (!m_engine.StartBackup(m_hWnd))
        return 0;
    {
        CImportProgressBackupDlg progress(m_engine);
        progress.DoModal(m_hWnd);
        // The progress dialog dies with this block, so the listener is cleared while it still
        // exists and the engine is not left pointing at it.
        m_engine.SetBackupListener(nullptr);
    }
    // Either count is enough: 0 copy results with 3 backup results still open the full report.
    if (m_engine.CopyResultCount() > 0 || m_engine.BackupResultCount() > 0) {
        CImportComplete report(m_engine);
        report.SetPhotoPath(ItemText(kSource));
        report.SetBackupForm(1);
        report.DoModal(m_hWnd);
        m_result = report.GetResult();
    } else {
        CImportBackupComplateDlg done;
        done.DoModal(m_hWnd);
        m_result = done.GetResult();
    }
    return 1;
}

} // namespace importsend

} // namespace viewer
