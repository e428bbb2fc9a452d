/*
 * Drives a batch photo dialog as a small wizard: an intro with three task toggles, then child
 * pages for renaming, resizing and format, shown one at a time. The pages share the worker's photo
 * list by pointer and post messages back here to move on or to start the run. The next page is
 * worked out from the toggles, and the format page ends every path. OnRunBatch hands the pages'
 * apply values to the worker with this dialog as its host; the overwrite, progress and cancel
 * methods serve that run, and ReportRun tells the user how it ended.
 */
#include "suite/batch/CDlgChangeAll.h"
#include "suite/ProgramIcon.h"
#include "fileapi.h"

#include "suite/batch/ChangeAllRules.h"

#include "winuserdlg.h"

namespace suite {

using namespace skin;

using namespace content;

using namespace changeall;

namespace {

// Help line i has control id 1210 + i, so ids 1210 to 1214 are taken; the template and ShowIntro
// both count on this.
constexpr int kHelpFirst = 1210;
constexpr int kHelpCount = 5;
// Indexed by task number, so the order must stay name, size, format, like the check box ids.
constexpr const char16_t* kTaskPictures[] {
    u"/Assets/Images/ChangeAll/btn_layer_name_01.png",
    u"/Assets/Images/ChangeAll/btn_layer_size_01.png",
    u"/Assets/Images/ChangeAll/btn_layer_format_01.png",
};
// Pixels, not dialog units: the toggles start at 32, 167 and 302, and a width of 124 leaves a gap
// of 11 between them.
constexpr int kTaskLeft = 32;
constexpr int kTaskStep = 135;
constexpr int kTaskTop = 38;
constexpr int kTaskWidth = 124;
constexpr int kTaskHeight = 100;
constexpr int kCheckTop = 20;
constexpr size_t kListedFailures = 10;
constexpr char16_t kOverwriteQuestion[] = u" 같은 이름의 파일이 이미 존재합니다. 기존 파일을 새 파일로 바꾸시겠습니까?";

constexpr const char16_t* kHelpLines[kHelpCount] {
    u"여러 장의 사진을 한꺼번에 바꿉니다. 할 일을 골라 주세요.",
    u"이름 변경: 정한 규칙으로 사진 이름을 바꿉니다.",
    u"크기 변환: 사진의 가로, 세로 크기를 바꿉니다.",
    u"포맷 변환: 사진의 파일 형식과 저장할 곳을 정합니다.",
    u"이름 변경->크기 변환->포맷 변환 차례대로 작업이 진행됩니다.",
};

void RegisterChangeAllTemplate()
{
    // The static initialiser runs the lambda once per process, however often the dialog is opened.
    static const bool registered = [] {
        user::DialogTemplateBuilder t(
            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 305, 197, u"일괄변환");
        t.Font(8, u"MS Shell Dlg");
        // The three check boxes are created without WS_VISIBLE; OnInitDialog moves them above
        // their pictures and then shows them.
        t.Item(
            u"BUTTON", u"이름 변경", CDlgChangeAll::kNameCheck, WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 20, 5, 60, 10);
        t.Item(u"BUTTON", u"크기 변환", CDlgChangeAll::kSizeCheck, WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 110, 5, 60,
            10);
        t.Item(u"BUTTON", u"포맷 변환", CDlgChangeAll::kFormatCheck, WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, 200, 5,
            60, 10);
        for (int i = 0; i < kHelpCount; ++i)
            t.Item(u"STATIC", kHelpLines[i], static_cast<WORD>(kHelpFirst + i), WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 20,
                static_cast<short>(100 + i * 12), 270, 10);
        t.Item(u"BUTTON", u"다음 >", CDlgChangeAll::kIntroNext, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
            208, 175, 44, 15);
        t.Item(u"BUTTON", u"취소", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 255, 175, 43, 15);
        user::RegisterDialogResource(MAKEINTRESOURCEW(CDlgChangeAll::IDD), t.Build());
        return true;
    }();
    (void)registered;
}

// Returns null for an outcome that is not listed as a failure, and ReportRun skips those reports.
const char16_t* Describe(PhotoOutcome outcome)
{
    switch (outcome) {
    case PhotoOutcome::BadName: return u"쓸 수 없는 이름";
    case PhotoOutcome::Collision: return u"같은 이름의 다른 사진";
    case PhotoOutcome::ReadFailed: return u"읽지 못함";
    case PhotoOutcome::WriteFailed: return u"저장하지 못함";
    case PhotoOutcome::SourceKept: return u"원본을 지우지 못함";
    default: return nullptr;
    }
}

} // namespace

// The pages receive pointers into m_worker, so m_worker has to be declared before them in the
// class: members are initialised in declaration order.
CDlgChangeAll::CDlgChangeAll()
    : m_sizePage(&m_worker.Items())
    , m_namePage(&m_worker.Items())
    , m_formatPage(&m_worker.Items(), &m_worker.Options())
{
}

CDlgChangeAll::~CDlgChangeAll() = default;

void CDlgChangeAll::SetItems(const std::vector<IZPContentBase*>& items)
{
    for (IZPContentBase* item : items)
        if (item)
            m_worker.AddPhoto(item);
}

void CDlgChangeAll::SetFiles(const std::vector<std::u16string>& paths)
{
    for (const std::u16string& path : paths) {
        WIN32_FILE_ATTRIBUTE_DATA data {};
        // A path whose attributes cannot be read is left out of the batch without a message.
        if (::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
            m_worker.AddPhotoFile(path, data.ftCreationTime);
    }
}

INT_PTR CDlgChangeAll::DoModal(HWND owner, LPARAM init)
{
    // The template must be registered before the base class looks it up by IDD.
    RegisterChangeAllTemplate();
    return CDialogImpl<CDlgChangeAll>::DoModal(owner, init);
}

BOOL CDlgChangeAll::OnInitDialog(HWND, LPARAM)
{
    user::SetWindowIconsFromResource(m_hWnd, MAKEINTRESOURCEW(kProgramIcon));
    for (int task = 0; task < 3; ++task) {
        const int left = kTaskLeft + task * kTaskStep;
        CreateToggle(m_toggles[static_cast<size_t>(task)], m_hWnd, kTaskPictures[task],
            RECT { left, kTaskTop, left + kTaskWidth, kTaskTop + kTaskHeight });
        // Relies on the three check ids being consecutive in task order. The check box keeps its
        // size and takes the left edge of its picture.
        HWND check = GetDlgItem(kNameCheck + task);
        RECT r {};
        ::GetWindowRect(check, &r);
        ::SetWindowPos(check, nullptr, left, kCheckTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::ShowWindow(check, SW_SHOW);
    }
    m_sizePage.SetStore(m_formatStore);
    m_sizePage.Create(m_hWnd);
    m_namePage.Create(m_hWnd);
    // The store and the size page are set before Create, because Create runs the page's
    // OnInitDialog, which reads the store at once.
    m_formatPage.SetStore(m_formatStore);
    m_formatPage.SetSizePage(&m_sizePage);
    m_formatPage.Create(m_hWnd);
    m_step = kIntro;
    // A valid start task skips the intro. With kSize, the size toggle is set, OnToggle copies it
    // to the check box, and GoNext opens the size page.
    if (m_startTask >= kName && m_startTask <= kFormat) {
        m_toggles[static_cast<size_t>(m_startTask)].SetCheck(true);
        OnToggle(0, 0, 0);
        GoNext();
    }
    CenterWindow(GetWindow(GW_OWNER));
    return TRUE;
}

std::array<bool, 3> CDlgChangeAll::Tasks()
{
    std::array<bool, 3> on {};
    for (int task = 0; task < 3; ++task)
        on[static_cast<size_t>(task)] = m_toggles[static_cast<size_t>(task)].GetCheck() != 0;
    // Choosing nothing counts as choosing everything, so Next on an untouched intro walks through
    // all three pages.
    if (!on[kName] && !on[kSize] && !on[kFormat])
        on = { true, true, true };
    return on;
}

void CDlgChangeAll::ShowIntro(bool show)
{
    const int how = show ? SW_SHOW : SW_HIDE;
    for (int id : { kIntroNext, static_cast<int>(IDCANCEL), kNameCheck, kSizeCheck, kFormatCheck })
        ::ShowWindow(GetDlgItem(id), how);
    for (int i = 0; i < kHelpCount; ++i)
        ::ShowWindow(GetDlgItem(kHelpFirst + i), how);
    for (CToggleButton& toggle : m_toggles)
        toggle.ShowWindow(how);
}

void CDlgChangeAll::ShowStep(Step step)
{
    m_sizePage.ShowWindow(step == kSizeStep ? SW_SHOW : SW_HIDE);
    m_namePage.ShowWindow(step == kNameStep ? SW_SHOW : SW_HIDE);
    m_formatPage.ShowWindow(step == kFormatStep ? SW_SHOW : SW_HIDE);
    // Compares with the old m_step, so m_step must be assigned last. The format default is set on
    // entering the page, not when the page is shown again while already current; leaving and
    // coming back sets it anew.
    if (step == kFormatStep && m_step != kFormatStep)
        m_formatPage.SetFormatDefault(Tasks()[kFormat]);
    ShowIntro(step == kIntro);
    m_step = step;
}

// With name and format on, the path is intro, name, format. The format page is reached even when
// its task is off, since the run is started from there.
void CDlgChangeAll::GoNext()
{
    const std::array<bool, 3> on = Tasks();
    switch (m_step) {
    case kIntro: ShowStep(on[kName] ? kNameStep : on[kSize] ? kSizeStep : kFormatStep); break;
    case kNameStep: ShowStep(on[kSize] ? kSizeStep : kFormatStep); break;
    case kSizeStep: ShowStep(kFormatStep); break;
    default: break;
    }
}

void CDlgChangeAll::GoPrev()
{
    const std::array<bool, 3> on = Tasks();
    switch (m_step) {
    case kNameStep: ShowStep(kIntro); break;
    case kSizeStep: ShowStep(on[kName] ? kNameStep : kIntro); break;
    case kFormatStep: ShowStep(on[kSize] ? kSizeStep : on[kName] ? kNameStep : kIntro); break;
    default: break;
    }
}

LRESULT CDlgChangeAll::OnNavigate(UINT, WPARAM forward, LPARAM)
{
    // Pages must not change under a running batch; a navigation message that arrives meanwhile is
    // dropped.
    if (m_worker.IsRunning())
        return 0;
    if (forward == 1)
        GoNext();
    else
        GoPrev();
    return 0;
}

// Copies the toggles to the check boxes, while OnCheck copies the other way. CheckDlgButton raises
// no click notification, so the two do not call each other in a loop. Tasks reads the toggles
// alone.
LRESULT CDlgChangeAll::OnToggle(UINT, WPARAM, LPARAM)
{
    for (int task = 0; task < 3; ++task)
        CheckDlgButton(
            m_hWnd, kNameCheck + task, m_toggles[static_cast<size_t>(task)].GetCheck() ? BST_CHECKED : BST_UNCHECKED);
    return 0;
}

void CDlgChangeAll::OnCheck(UINT, int id, HWND)
{
    m_toggles[static_cast<size_t>(id - kNameCheck)].SetCheck(IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED);
}

// The move is posted, so this click handler returns before the page changes. ShowIntro brings both
// buttons back when the user returns.
void CDlgChangeAll::OnIntroNext(UINT, int, HWND)
{
    ::ShowWindow(GetDlgItem(kIntroNext), SW_HIDE);
    ::ShowWindow(GetDlgItem(IDCANCEL), SW_HIDE);
    ::PostMessageW(m_hWnd, UM_CHANGEALL_NAVIGATE, 1, 0);
}

void CDlgChangeAll::OnCancel(UINT, int, HWND)
{
    // While photos are being changed, Cancel stops after the current photo; the dialog
    // closes only once the batch has ended.
    if (m_worker.IsRunning()) {
        // CancelRequested reports this flag to the running batch.
        m_stopRequested = true;
        return;
    }
    if (ChangeAllMessageBox(
            m_hWnd, ChangeAllText(u"CLOSE_CHANGE_ALL"), ChangeAllText(u"CLOSE_CHANGE_ALL_TITLE"), MB_OKCANCEL)
        == IDOK)
        EndDialog(IDCANCEL);
}

LRESULT CDlgChangeAll::OnRunBatch(UINT, WPARAM, LPARAM)
{
    if (m_worker.IsRunning())
        return 0;
    // Cleared before Run, so that a Cancel left from an earlier attempt cannot stop this one.
    m_stopRequested = false;
    m_worker.SetHost(this);
    // The apply values go in the order size, name, format, which differs from the page order.
    const int result = m_worker.Run(m_sizePage.GetApply(), m_namePage.GetApply(), m_formatPage.GetApply());
    ReportRun(result);
    return 0;
}

void CDlgChangeAll::ReportRun(int result)
{
    // The dialog stays open here, so the user can change the settings and try again.
    if (result == kRunRefused || result == kRunBusy)
        return;
    if (result == kRunDone) {
        ChangeAllMessageBox(
            m_hWnd, ChangeAllText(u"SUCESS_CHANGE_ALL"), ChangeAllText(u"SUCESS_CHANGE_ALL_TITLE"), MB_OK);
        EndDialog(0);
        return;
    }
    std::u16string text = ChangeAllText(result == kRunCancelled ? u"CHANGE_FORMAT_ERROR_CANCEL"
            : result == kRunReadFailures                        ? u"CHANGE_FORMAT_ERROR_LOAD"
                                                                : u"CHANGE_FORMAT_ERROR_SAVE");
    size_t failed = 0;
    for (const PhotoReport& report : m_worker.Reports()) {
        const char16_t* why = Describe(report.outcome);
        if (!why)
            continue;
        // Counts each failure but lists the first ten: 13 failures give ten lines and then "…
        // (3)".
        if (++failed <= kListedFailures)
            text += u"\n" + changeall::FileNameOf(report.source) + u": " + why;
    }
    if (failed > kListedFailures)
        text += FillNumbers(u"\n… (%d)", { static_cast<long long>(failed - kListedFailures) });
    ChangeAllMessageBox(m_hWnd, text, ChangeAllText(u"CHANGE_FORMAT_TITLE"), MB_OK);
    // The photos that were changed stay changed: the caller refreshes as after a full run.
    EndDialog(0);
}

void CDlgChangeAll::ShowNameTooLong(int limit)
{
    ChangeAllMessageBox(nullptr, FillNumbers(ChangeAllText(u"CHANGE_ALERT_NAME_MAX"), { limit, limit }),
        ChangeAllText(u"CHANGE_FORMAT_TITLE"), MB_OK);
}

// The question text begins with a space because it is joined straight onto the path. An answer
// other than Yes means no.
bool CDlgChangeAll::AskOverwrite(const std::u16string& target)
{
    return ChangeAllMessageBox(m_hWnd, target + kOverwriteQuestion, ChangeAllText(u"CHANGE_FORMAT_TITLE"), MB_YESNO)
        == IDYES;
}

void CDlgChangeAll::BeginProgress(int64_t count)
{
    // EndProgress destroys the window, so each run gets a new one with no cancel state left from
    // the last.
    if (!m_progress)
        m_progress = std::make_unique<changeall::CDlgProgress>(m_hWnd);
    m_progress->SetTitle(ChangeAllText(u"CHANGE_ALL_MSG_TITLE"));
    m_progress->SetRange(0, static_cast<int>(count), 1);
    m_progress->SetMessage(FillNumbers(ChangeAllText(u"CHANGE_ALL_WAIT"), { 1, count }));
    m_progress->ShowWindow(SW_SHOW);
}

void CDlgChangeAll::SetProgress(int64_t done, int64_t count)
{
    if (!m_progress)
        return;
    m_progress->SetPos(static_cast<int>(done));
    m_progress->SetMessage(FillNumbers(ChangeAllText(u"CHANGE_ALL_WAIT"), { done, count }));
    // Run occupies the dialog's message handler, so messages are pumped here to let a click on
    // Cancel get through between photos.
    m_progress->PumpMessages();
}

bool CDlgChangeAll::CancelRequested()
{
    // Either Cancel stops the batch: the dialog's own, through OnCancel, or the one in the
    // progress window.
    return m_stopRequested || (m_progress && m_progress->IsCancelled());
}

void CDlgChangeAll::EndProgress()
{
    if (m_progress) {
        m_progress->ShowWindow(SW_HIDE);
        m_progress.reset();
    }
}

} // namespace suite
