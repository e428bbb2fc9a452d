/*
 * Drives an update as a state machine on the thread that runs the message loop. QueryNeedUpgrade
 * decides whether there is work, SetState enters a state and RunHandler calls its handler, from
 * closing the programs through notes, download and installation to an end state. Slow work runs on
 * one worker thread at a time, which reports back by posting messages to the main window, so the
 * state and the view are changed on the loop's thread. m_running is the flag both threads share:
 * clearing it stops a download.
 */
#include "upgrader/MainController.h"

#include "upgrader/UpgraderLog.h"
#include "upgrader/UpgraderTexts.h"

#include "libloaderapi.h"
#include "winuser.h"
#include "winutf.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace upgrader {

const char16_t kUpgraderClass[] = u"velora_glimmora_upgrader_class";

namespace {

// The worker thread posts these four; OnMessage turns them back into calls on the loop's thread.
constexpr UINT kMsgProgramsClosed = WM_APP + 1; // wParam: all closed
constexpr UINT kMsgDownloadProgress = WM_APP + 2; // wParam: percentage
constexpr UINT kMsgDownloadEnd = WM_APP + 3; // wParam: result
constexpr UINT kMsgInstallEnd = WM_APP + 4; // wParam: code
constexpr UINT_PTR kInstallTimer = 1;

struct SwitchMode {
    const char* text;
    int mode;
};
// Compared with the lower-cased argument, so the texts here must be in lower case.
constexpr SwitchMode kSwitches[] = {
    { "-silent", kModeSilent },
    { "-downview", kModeDownView },
    { "-updateinfo", kModeUpdateInfo },
    { "-install", kModeInstall },
};

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // WM_NCCREATE carries the pointer given to CreateWindowExW. Messages that come before it find
    // no controller and get the default handling.
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* controller = reinterpret_cast<MainController*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_DESTROY) {
        // The -1 goes unused: it ends the loop in Run, which returns m_exitCode.
        PostQuitMessage(-1);
        return 0;
    }
    return controller ? controller->OnMessage(hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Updates and their notes come over HTTPS only.
bool AllowedUrl(const std::string& url)
{
    return url.rfind("https://", 0) == 0;
}

// The last path component, as the installer's file name; nothing that could leave the folder.
std::string FileNameOf(const std::string& url)
{
    // The query and fragment go first, so that a slash inside them is not taken for a separator:
    // "host/dl/app.zip?from=a/b" gives "app.zip", and "host/dl/" gives "update.zip".
    std::string path = url.substr(0, url.find_first_of("?#"));
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return "update.zip";
    return name;
}

} // namespace

// A missing or unknown switch gives kModeUnknown, which QueryNeedUpgrade replaces later.
int ModeFromArgument(const char* firstArgument)
{
    if (!firstArgument)
        return kModeUnknown;
    std::string lower(firstArgument);
    // The cast matters because tolower is undefined for negative values, which a plain char may
    // hold.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const SwitchMode& s : kSwitches)
        if (lower == s.text)
            return s.mode;
    return kModeUnknown;
}

MainController::MainController(
    UpdateServer& server, Installation& installation, UpgraderView& view, ControllerOptions options)
    : m_server(server)
    , m_installation(installation)
    , m_view(view)
    , m_options(std::move(options))
{
}

// The worker uses this object, so it has to end before the members go. Clearing m_running first
// keeps the join from waiting for the rest of a download.
MainController::~MainController()
{
    m_running = false;
    JoinWorker();
    CleanUp();
}

// Ties the icon id that Run loads for the window class to a copy of the stock application icon.
void RegisterProgramIcon()
{
    user::RegisterIconResource(
        nullptr, MAKEINTRESOURCEW(kProgramIcon), [] { return CopyIcon(LoadIconW(nullptr, IDI_APPLICATION)); });
}

// Blocks until the main window is gone. Start runs before the loop; what its worker posts in the
// meantime waits in the queue.
int MainController::Run(int mode)
{
    WriteLog("**************** update started ****************");
    m_mode = mode;
    const HINSTANCE program = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = MainWindowProc;
    wc.lpszClassName = kUpgraderClass;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(program, MAKEINTRESOURCEW(kProgramIcon));
    wc.hIconSm = static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(kProgramIcon), IMAGE_ICON,
        GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    RegisterClassExW(&wc);
    m_main = CreateWindowExW(0, kUpgraderClass, u"Glimmora", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, this);
    if (!m_main) {
        WriteLog("error - MainFrame::Initialize()");
        return 0;
    }
    ShowWindow(m_main, SW_SHOWDEFAULT);
    Start();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // A download stops at this flag, but an installation has no such flag and the join waits until
    // it is done.
    m_running = false;
    JoinWorker();
    m_view.CloseWindows();
    // After WM_CLOSE the window is normally destroyed already; IsWindow prevents a second attempt.
    if (m_main && IsWindow(m_main))
        DestroyWindow(m_main);
    m_main = nullptr;
    CleanUp();
    WriteLog("**************** update finished ****************");
    return m_exitCode;
}

// The checks run in a fixed order (description, folder, installed version) and the first failure
// sets code and skips the rest. On failure the error state has already been entered when false is
// returned.
bool MainController::QueryNeedUpgrade()
{
    WriteLog("#### QueryNeedUpgrade()");
    int code = kCheckOk;
    bool needed = false;
    int silent = kModeSilent;
    std::string text;
    if (!AllowedUrl(m_options.server) || !m_server.FetchText(m_options.server + kUpdateInfoPath, text)
        || ParseUpdateInfo(TrimToMarkup(text), m_info) != kCheckOk)
        code = kNoUpdateInfo;
    std::string installed;
    if (code == kCheckOk) {
        if (m_installation.Folder().empty())
            code = kNoInstallPath;
        else if ((installed = m_installation.InstalledVersion()).empty())
            code = kNoProductVersion;
    }
    if (code == kCheckOk) {
        // A server cannot make the run silent: without a switch the user sees it.
        silent = m_info.silent == kModeSilent || m_info.silent == -1 ? kModeUpdateInfo : m_info.silent;
        WriteLog("\tUpdateManager::getRemoteVersion(). remote_version is (%s)", m_info.version.c_str());
        // No order means that one of the versions is not made of dotted numbers; the description
        // then counts as unusable.
        const std::optional<int> order = CompareVersions(m_info.version, installed);
        if (!order) {
            code = kNoUpdateInfo;
        } else if (*order < 0) {
            WriteLog("\tremote version (%s) is older than the installed (%s): refused", m_info.version.c_str(),
                installed.c_str());
        } else {
            // With equal versions the modules decide: a listed file that is missing or changed
            // makes the update needed, so a damaged installation gets replaced.
            needed = *order > 0 || !CheckModules(m_info, m_installation.Folder());
        }
    }
    // The description's mode counts only when no switch was given. After a failed check silent
    // still has its initial kModeSilent, so no message box appears. This must precede the SetState
    // below, whose handler reads m_mode.
    if (m_mode == kModeUnknown)
        m_mode = silent;
    if (code == kCheckOk)
        return needed;
    struct Failure {
        int code;
        const char* log;
        const char* detail;
    };
    static constexpr Failure kFailures[] = {
        { kNoInstallPath, "\t***ERROR - read.installPath.", "message.error.installpath" },
        { kNoUpdateInfo, "\t***ERROR - read.updateInfo.RemoteRead.", "message.error.updateinfo" },
        { kNoProductVersion, "\t***ERROR - read.updateinfo LocalRead.", "message.error.productversion" },
    };
    for (const Failure& f : kFailures)
        if (f.code == code) {
            WriteLog("%s", f.log);
            m_errorDetail = Text(f.detail);
        }
    if (m_state != kStateError)
        SetState(kStateError);
    return false;
}

void MainController::Start()
{
    const bool needed = QueryNeedUpgrade();
    if (needed && m_installation.FromPackageManager()) {
        // The package manager owns the installed files: it is only told that there is more.
        WriteLog("\tinstalled by the package manager: update %s only announced", m_info.version.c_str());
        if (m_mode != kModeSilent)
            m_view.ShowMessage(Text("message.packaged") + u"\n" + win32::FromUtf8(m_info.version), Text("app.title"));
        SetState(kStateNothing);
        return;
    }
    // A failed check leads to kStateNothing as well, after the error state; its handler starts the
    // installed viewer.
    const int next = needed ? kStateStart : kStateNothing;
    if (next != m_state)
        SetState(next);
}

// The value -1 means one step forward, from no state to kStateStart and at most to
// kStateCompleted. Any other value is entered as given, and naming the current state again does
// nothing. The handler runs inside this call and may itself change the state, so callers return
// right after it.
void MainController::SetState(int value)
{
    if (!m_main) {
        RequestEnd();
        return;
    }
    if (value == -1) {
        value = m_state == -1 ? kStateStart : std::min(m_state + 1, kStateCompleted);
    } else if (value == m_state) {
        return;
    }
    m_state = value;
    RunHandler();
}

void MainController::RunHandler()
{
    switch (m_state) {
    case kStateStart: OnStartProcessing(); break;
    case kStateShowInfo: OnShowUpdateInfo(); break;
    case kStateDownload: OnDownloadModule(); break;
    case kStateExecute: OnExecuteSetup(); break;
    // What is not listed above ends the run: completed, stopped, error or nothing to do.
    default: OnEndProcessing(m_state); break;
    }
}

void MainController::OnStartProcessing()
{
    WriteLog("#### OnStartProcessing()");
    JoinWorker();
    HWND main = m_main;
    // Closing programs can take the full waiting times, so it must not block the loop. The window
    // handle is captured by value and spares the worker a read of m_main.
    m_worker = std::thread([this, main] {
        const bool closed = m_installation.CloseRunningPrograms();
        PostMessageW(main, kMsgProgramsClosed, closed ? 1 : 0, 0);
    });
}

void MainController::OnProgramsClosed(bool closed)
{
    JoinWorker();
    // If the state moved on while the worker waited, its answer no longer counts.
    if (m_state != kStateStart)
        return;
    if (!closed) {
        EndWithError("message.error.running");
        return;
    }
    SetState(-1);
}

void MainController::OnShowUpdateInfo()
{
    WriteLog("#### OnShowUpdateInfo()");
    // Only kModeUpdateInfo stops here: with the window open the state stays as it is until
    // OnViewEvent moves it. The other modes pass straight on to the download.
    if (m_mode != kModeUpdateInfo) {
        SetState(-1);
        return;
    }
    if (m_view.OpenInformWindow(FetchNotes(), m_info.version)) {
        m_windowOpen = true;
        WriteLog("\tCInformWnd::Create(). succeed.");
        return;
    }
    WriteLog("\t***ERROR - CInformWnd::Create()");
    SetState(kStateError);
}

// Returns an empty text when there is no entry, the address is not HTTPS or the fetch fails; the
// window is opened all the same.
std::u16string MainController::FetchNotes()
{
    // The notes of the first language entry the description lists for Korean, else the first.
    const InfoEntry* chosen = nullptr;
    // For the ids 1033, 1042, 1042 the second entry is chosen: a 1042 replaces another language
    // but not an earlier 1042.
    for (const InfoEntry& e : m_info.infos)
        if (!chosen || (e.langId == "1042" && chosen->langId != "1042"))
            chosen = &e;
    WriteLog("\tUpdateManager::getSummaryUrl(). summaryurl is (%s)", chosen ? chosen->url.c_str() : "1042");
    std::string text;
    if (!chosen || !AllowedUrl(chosen->url) || !m_server.FetchText(chosen->url, text))
        return {};
    return win32::FromUtf8(text);
}

void MainController::OnDownloadModule()
{
    WriteLog("#### OnDownloadModule()");
    // An open notes window stays in use, so no second one is opened. If the download window fails
    // to open, that is logged and the download goes on.
    if (m_mode != kModeSilent && !m_windowOpen) {
        m_windowOpen = m_view.OpenDownloadWindow();
        WriteLog(m_windowOpen ? "\tDownloadWnd::Create(). succeed." : "\t***ERROR - DownloadWnd::Create()");
    }
    StartDownload();
}

// The link may be a path on the configured server, such as /files/a.zip, or a complete address.
// StartDownload applies the HTTPS test to the result in either case.
std::string MainController::ArchiveUrl() const
{
    if (m_info.updateLink.empty())
        return m_options.server + kDefaultArchivePath;
    if (m_info.updateLink.front() == '/')
        return m_options.server + m_info.updateLink;
    return m_info.updateLink;
}

void MainController::StartDownload()
{
    // One worker at a time: assigning to a thread that is still joinable would terminate the
    // program.
    if (m_running || m_worker.joinable())
        return;
    const std::string url = ArchiveUrl();
    if (!AllowedUrl(url)) {
        WriteLog("\t***ERROR - the update address is not https (%s)", url.c_str());
        // Failures before the worker exists take the same end path as a posted result, so the
        // state machine still reaches an end state.
        OnDownloadEnd(kDownloadFailed);
        return;
    }
    // The parent is the configured one, else a non-empty TMPDIR, else /tmp. mkdtemp makes a new
    // folder that only this user can enter, and CleanUp removes it.
    if (m_downloadFolder.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string parent = !m_options.downloadParent.empty() ? m_options.downloadParent : tmp && *tmp ? tmp : "/tmp";
        std::string pattern = parent + "/KelvoUpgrader-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            OnDownloadEnd(kDownloadFailed);
            return;
        }
        m_downloadFolder = pattern;
    }
    m_archive = m_downloadFolder + "/" + FileNameOf(url);
    // Must be set before the thread starts, since Download returns kDownloadStopped as soon as it
    // finds the flag cleared.
    m_running = true;
    HWND main = m_main;
    // The address and target are copies, while m_running is passed by reference, so that clearing
    // it here reaches the running loop.
    m_worker = std::thread([this, main, url, target = m_archive] {
        const int result = m_server.Download(url, target, m_running, [main](int percentage) {
            PostMessageW(main, kMsgDownloadProgress, static_cast<WPARAM>(percentage), 0);
        });
        // A stop that comes just after the last byte still counts as a stop.
        const int reported = result == kDownloaded && !m_running ? kDownloadStopped : result;
        PostMessageW(main, kMsgDownloadEnd, static_cast<WPARAM>(reported), 0);
    });
}

void MainController::OnDownloadEnd(int result)
{
    JoinWorker();
    m_running = false;
    // After a stop or in an end state the late result is dropped.
    if (m_ended || m_state >= kStateCompleted)
        return;
    int target = kStateError;
    if (result == kDownloadStopped) {
        target = kStateStopped;
    } else if (result == kDownloaded) {
        // Every mode verifies: nothing downloaded runs or is installed unchecked.
        const ArchiveCheck check = CheckArchive(m_info, m_archive, m_options.key);
        if (check != ArchiveCheck::Valid) {
            WriteLog("\t***ERROR - _CheckValidSetupFile()");
            std::error_code error;
            fs::remove(m_archive, error);
            EndWithError("message.error.invalidfile");
            return;
        }
        WriteLog("\t_CheckValidSetupFile() succeed.");
        // From the notes state one step would lead to the download again, so the execute state is
        // then named directly.
        if (m_state != kStateShowInfo) {
            SetState(-1);
            return;
        }
        target = kStateExecute;
    } else {
        std::error_code error;
        fs::remove(m_archive, error);
    }
    SetState(target);
}

void MainController::OnExecuteSetup()
{
    WriteLog("#### OnExecuteSetup()");
    if (m_archive.empty()) {
        WriteLog("\t***ERROR - _executeSetupFile.GetLength() is 0");
        SetState(kStateError);
        return;
    }
    WriteLog("\tWaiting setup...");
    // The gauge takes over at 90, where the download's share ends, and kInstallTimer moves it on
    // from there.
    m_percentage = 90;
    m_view.SetProgress(m_percentage);
    SetTimer(m_main, kInstallTimer, m_options.installTickMs, nullptr);
    JoinWorker();
    HWND main = m_main;
    // The worker gets its own copy of the archive path and sends back only the result code.
    m_worker = std::thread([this, main, archive = m_archive] {
        const int code = m_installation.Install(archive);
        PostMessageW(main, kMsgInstallEnd, static_cast<WPARAM>(code), 0);
    });
}

void MainController::OnInstallEnd(int code)
{
    JoinWorker();
    // Without this the ticks would go on moving the gauge. The code itself appears only in the
    // log; every non-zero value shows the same message.
    KillTimer(m_main, kInstallTimer);
    WriteLog("\tGetExitCodeProcess() is (%d)", code);
    if (code != 0) {
        EndWithError("message.error.opensetup");
        return;
    }
    SetState(-1);
}

void MainController::EndWithError(const char* detailId)
{
    // Stored first, because SetState shows the message before it returns.
    m_errorDetail = Text(detailId);
    SetState(kStateError);
}

void MainController::OnEndProcessing(int state)
{
    // An error with m_ended still false shows the message and starts no viewer. A stop from the
    // view arrives with m_ended already true and takes the last branch: no message, and the
    // installed viewer starts again.
    if ((state == kStateError || state == kStateStopped) && !m_ended) {
        m_ended = true;
        WriteLog("\tEnding Upgrader by %s", state == kStateError ? "Error" : "User");
        std::u16string message = Text("message.error.update");
        if (!m_errorDetail.empty())
            message += u"\n" + m_errorDetail;
        if (m_main && m_mode != kModeSilent)
            m_view.ShowMessage(message, Text("app.title"));
    } else if (state == kStateCompleted) {
        m_view.SetProgress(100);
        // Set to 0 only after a completed installation; the other end states leave the value as it
        // was.
        m_exitCode = 0;
        // The new programs are in place: the viewer starts again from them.
        StartViewerOnce();
    } else {
        StartViewerOnce();
    }
    WriteLog("#### OnEndProcessing()");
    RequestEnd();
}

// One run can pass through more than one end state. The flag is set before the start, so a failed
// start is not repeated.
void MainController::StartViewerOnce()
{
    if (m_viewerStarted)
        return;
    m_viewerStarted = true;
    m_installation.StartViewer();
}

// Posting lets the current handler finish first. WM_CLOSE then destroys the window, WM_DESTROY
// posts the quit message and the loop in Run ends.
void MainController::RequestEnd()
{
    if (m_main)
        PostMessageW(m_main, WM_CLOSE, 0, 0);
    else
        PostQuitMessage(m_exitCode);
}

// Type 1 goes on to the next state, type 2 stops the run and other types are ignored.
void MainController::OnViewEvent(int type)
{
    if (type == 1) {
        SetState(-1);
        return;
    }
    if (type != 2)
        return;
    // Clearing m_running ends the download loop. m_ended has to be set before SetState, as
    // OnEndProcessing and OnDownloadEnd both test it.
    m_running = false;
    m_ended = true;
    if (m_state != kStateStopped)
        SetState(kStateStopped);
}

LRESULT MainController::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case kMsgProgramsClosed: OnProgramsClosed(wParam != 0); return 0;
    // Values outside 21 to 90 are dropped: 20 and 95 change nothing, 50 is shown as 50.
    case kMsgDownloadProgress:
        // The download's part of the gauge.
        if (wParam >= 21 && wParam <= 90 && !m_ended)
            m_view.SetProgress(static_cast<int>(wParam));
        return 0;
    case kMsgDownloadEnd: OnDownloadEnd(static_cast<int>(wParam)); return 0;
    case kMsgInstallEnd: OnInstallEnd(static_cast<int>(wParam)); return 0;
    case WM_TIMER:
        // The gauge creeps on while the installation runs but reaches 100 only at the end.
        if (wParam == kInstallTimer && m_percentage < 99)
            m_view.SetProgress(++m_percentage);
        return 0;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// Does nothing without a worker, so it can be called at any time. The id test keeps a worker from
// joining itself, which would throw. Afterwards m_worker can take a new thread.
void MainController::JoinWorker()
{
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id())
        m_worker.join();
}

// The worker must be joined before this, as it may still be writing into the folder. Clearing the
// name makes the destructor's call after Run do nothing.
void MainController::CleanUp()
{
    // The download never stays behind, finished or not.
    if (!m_downloadFolder.empty()) {
        std::error_code error;
        fs::remove_all(m_downloadFolder, error);
        m_downloadFolder.clear();
    }
}

} // namespace upgrader
