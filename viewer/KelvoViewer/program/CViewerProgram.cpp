/*
 * Runs the viewer from its command line to its exit code. Start brings up the platform, the asset
 * package, the texts and the update decision, then RunViewer builds the application and shows its
 * frame; the message loop follows, and Shutdown takes everything down. Each stage that succeeds
 * sets a flag, and Shutdown undoes just the flagged stages, so it fits a start that stopped at any
 * point. Features from other parts come in through one set of hooks, which has to be filled before
 * Start because Start reads it first thing.
 */
#include "CViewerProgram.h"
#include "core/frame/ProgramIcon.h"

#include "ArchivePasswordPrompt.h"
#include "BrowserListDialogs.h"
#include "core/frame/CMainFrame.h"
#include "core/app/CViewerApplication.h"
#include "core/model/CViewerModel.h"
#include "core/view/CViewerView.h"
#include "core/control/CommandPath.h"
#include "ProgramMenus.h"
#include "ProgramServices.h"
#include "common/windows/TerminationWatcher.h"
#include "core/app/UiTextTable.h"
#include "ViewerWindows.h"
#include "common/files/AppFolders.h"
#include "common/settings/CZPRegData.h"
#include "core/menus/ViewerMenuResources.h"
#include "commctrl.h"
#include "fileapi.h"
#include "gdiplus.h"
#include "imaging/GdiplusCodecs.h"
#include "libloaderapi.h"
#include "menu/CSkinMenu.h"
#include "popup/CWndShadow.h"
#include "unknwn.h"
#include "winstring.h"
#include "winuser.h"
#include "winuserdlg.h"
#include "winutf.h"
#include "winver.h"
#include "xamlui/XamlUi.h"
#include "xamlui/ZipManager.h"

#include <clocale>
#include <unistd.h>

namespace viewer {

using namespace common;

using namespace skin;

namespace {

// Both go into the crash report: the project into its file name and "program" line, the display
// name into its "name" line.
constexpr char kCrashProject[] = "VeloraGlimmoraForWin32";
constexpr char kCrashDisplayName[] = "VeloraGlimmora";

ViewerProgramHooks& Hooks()
{
    static ViewerProgramHooks hooks;
    return hooks;
}

bool IsSwitch(const std::u16string& commandLine, LPCWSTR name)
{
    // The whole command line is compared, without regard to case: "/init" matches "/Init", but
    // "/Init photo.jpg" does not.
    return lstrcmpiW(commandLine.c_str(), name) == 0;
}

// A command line that opens nothing: none, or a switch ("/Init"). Here a file's absolute path
// starts with '/' too; a switch is one word without a further '/' or a '.' naming nothing.
bool OpensNothing(const std::u16string& commandLine)
{
    if (commandLine.empty())
        return true;
    const std::u16string word = commandLine.substr(0, commandLine.find_first_of(u" \t"));
    // "/Init" passes unless a file of that name exists; "/home/a.jpg" fails at its second '/', and
    // "a.jpg" at its first character.
    return !word.empty() && word.front() == u'/' && word.find_first_of(u"/.", 1) == std::u16string::npos
        && GetFileAttributesW(word.c_str()) == INVALID_FILE_ATTRIBUTES;
}

std::u16string Quoted(const std::u16string& path)
{
    return path.find_first_of(u" \t") == std::u16string::npos ? path : u"\"" + path + u"\"";
}

// "major.minor.build.revision" of the program file, empty when it carries no version.
std::string GetFileVersionText()
{
    WCHAR path[4096] {};
    if (!GetModuleFileNameW(nullptr, path, 4096))
        return {};
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (!size)
        return {};
    std::vector<BYTE> block(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    // info points into block and is valid only as long as block lives, so the text is made before
    // returning.
    if (!GetFileVersionInfoW(path, 0, size, block.data())
        || !VerQueryValueW(block.data(), u"\\", reinterpret_cast<LPVOID*>(&info), &length) || !info)
        return {};
    char text[128];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
        HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS));
    return text;
}

int AskUpdateByMessageBox(const std::u16string& text, const std::u16string& caption)
{
    // There is no main frame yet at the update decision, so the box has no owner. The answer is
    // the button's id, IDOK or IDCANCEL.
    return MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OKCANCEL);
}

void TellUpdateFailedByMessageBox(int code)
{
    const std::u16string text = u"업데이트 프로그램을 시작하지 못했습니다. (오류 "
        + win32::FromUtf8(std::to_string(code)) + u")\n프로그램을 그대로 시작합니다.";
    MessageBoxW(
        nullptr, text.c_str(), UiTextTable::GetInstance()->GetText(u"DLG_TITLE").c_str(), MB_OK | MB_ICONWARNING);
}

void TellNoThumbnailCacheByMessageBox(HWND owner)
{
    const UiTextTable* texts = UiTextTable::GetInstance();
    MessageBoxW(owner, texts->GetText(u"FAIL_MAKE_CACHE_FOLDER").c_str(), texts->GetTitle().c_str(),
        MB_OK | MB_ICONWARNING);
}

// Start-up's probe of a multisample format for the slideshow: it never stops the start.
bool ProbeFullScreenAntialiasing()
{
    const auto& probe = Hooks().probeMultisample;
    return probe ? probe() : false;
}

std::u16string WorkingFolder()
{
    WCHAR folder[4096] {};
    return GetCurrentDirectoryW(4096, folder) ? std::u16string(folder) : std::u16string();
}

} // namespace

void SetViewerProgramHooks(ViewerProgramHooks hooks)
{
    // Replaces the whole set; a hook left empty in the new one is switched off, even if it was set
    // before.
    Hooks() = std::move(hooks);
}

CViewerProgram::CViewerProgram() = default;

CViewerProgram::~CViewerProgram()
{
    Shutdown();
}

CMainFrame* CViewerProgram::Frame() const
{
    // The application is asked for only between its creation in RunViewer and its end in Shutdown;
    // outside that span the frame is null.
    CViewerApplication* app = m_application ? CViewerApplication::GetInstance() : nullptr;
    CViewerView* view = app ? app->GetViewerView() : nullptr;
    return view ? static_cast<CMainFrame*>(view->GetMainFrame()) : nullptr;
}

bool CViewerProgram::Start(const std::u16string& commandLine, int show, const Options& options)
{
    m_exitCode = 0;
    // Before any window: they all take their icons from it.
    RegisterProgramIcon();
    // The rich-edit control is part of the window layer: nothing to load.
    ProbeFullScreenAntialiasing();
    // S_FALSE, for a thread already initialised, counts as success too and needs its own
    // CoUninitialize.
    m_comStarted = SUCCEEDED(CoInitialize(nullptr));
    const INITCOMMONCONTROLSEX controls { sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES };
    InitCommonControlsEx(&controls);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    CWndShadow::Initialize(instance);
    GetViewerModule().Init(nullptr, instance);
    m_moduleStarted = true;

    // Command-line paths belong to the folder the program was started in.
    SetStartFolder(options.startFolder.empty() ? WorkingFolder() : options.startFolder);
    std::u16string folder = options.programFolder.empty() ? GetAppFolder() : options.programFolder;
    // Trailing separators go, since the package name is joined with a '/' below: "/opt/app/"
    // becomes "/opt/app". The root "/" stays as it is.
    while (folder.size() > 1 && (folder.back() == u'/' || folder.back() == u'\\'))
        folder.pop_back();
    const XamlUi::FontList fonts = XamlUi::ProgramFontList(folder);
    if (!XamlUi::InitXamlUiExOrReport(&fonts, folder + u"/" + XamlUi::ZipManager::kPackageFileName, options.reportPackage))
        return false;
    m_framework = true;
    // The texts come out of the asset package, so this has to follow its loading and come before
    // the first prompt that shows one.
    UiTextTable::SetTextSource(
        [](std::u16string_view id) { return XamlUi::ZipManager::GetInstance()->GetString(std::u16string(id)); });

    LoadFormatSettings();
    // A copy, because the options are const and the empty prompts are filled with message boxes
    // here.
    StartupPrompts prompts = options.prompts;
    if (!prompts.askUpdate)
        prompts.askUpdate = AskUpdateByMessageBox;
    if (!prompts.tellUpdateFailed)
        prompts.tellUpdateFailed = TellUpdateFailedByMessageBox;
    // The two switches skip the update check. An answer of 1 ends this start, with the exit code
    // still 0.
    if (!IsSwitch(commandLine, u"/Init") && !IsSwitch(commandLine, u"/Setup")
        && CheckForUpdateAtStart(commandLine, prompts) == 1)
        return false;
    m_menuHook = CSkinMenu_InstallHook();
    // Whatever the monitor answers, the viewer runs.
    const std::string version = GetFileVersionText();
    // A program file without a version gives an empty string, not null, so the monitor still
    // starts and reports "(none)".
    m_crash.StartA(kCrashProject, version.c_str(), kCrashDisplayName);
    return RunViewer(commandLine, show, options);
}

bool CViewerProgram::RunViewer(const std::u16string& commandLine, int show, const Options& options)
{
    m_loopAdded = GetViewerModule().AddMessageLoop(&m_loop);
    // Both switches register the associations. "/Init" then goes on to a normal start, while
    // "/Setup" ends here with exit code 1.
    if (IsSwitch(commandLine, u"/Init") || IsSwitch(commandLine, u"/Setup")) {
        if (Hooks().registerAssociations)
            Hooks().registerAssociations();
        if (IsSwitch(commandLine, u"/Setup")) {
            m_exitCode = 1;
            return false;
        }
    }
    std::setlocale(LC_ALL, "");
    Gdiplus::GdiplusStartupInput gdiplus {};
    m_gdiplus = Gdiplus::GdiplusStartup(&m_gdiplusToken, &gdiplus, nullptr) == Gdiplus::Ok;
    // The information view reads a photo's EXIF fields through GDI+, which knows JPEG and TIFF
    // only through the kit's codecs.
    imaging::RegisterGdiplusCodecs();

    // An import request is "source -import". Without the import part the source is shown.
    const std::u16string importSource = ImportSourceOf(commandLine);
    const bool importAvailable = !importSource.empty() && Hooks().runImport;
    // Three cases: an ordinary command line is passed on unchanged; an import that can run leaves
    // the arguments empty, as its folder is opened at the end; an import without its hook passes
    // the source as a path to show.
    SetViewerArguments(importSource.empty() ? commandLine : importAvailable ? std::u16string() : Quoted(importSource));

    RegisterViewerMenus();
    m_menus = std::make_unique<CProgramMenus>();
    SetViewerMenus(m_menus.get());
    InstallViewerFactories(options.windows);
    CViewerApplication* app = CViewerApplication::GetInstance();
    const int initialised = app->Initialize();
    // Set whatever Initialize answered, so that Shutdown also terminates an application that
    // failed halfway. The failure itself shows below as a null view, which ends the start.
    m_application = true;
    if (CViewerModel* model = app->GetViewerModel())
        m_passwordListener = DropArchivePasswordOnLeaving(model->GetContentManager(), model->GetCacheManager());

    int imported = 0;
    std::u16string importTarget;
    if (importAvailable) {
        imported = Hooks().runImport(importSource, GetActiveWindow(), importTarget);
        // 0 ends the start before any frame is shown. Only 1 opens the target folder later; other
        // answers just continue.
        if (imported == 0)
            return false;
    }
    CViewerView* view = initialised ? app->GetViewerView() : nullptr;
    IMainFrame* frame = view ? view->GetMainFrame() : nullptr;
    if (frame && !frame->GetHwnd())
        frame = nullptr;

    if (OpensNothing(commandLine)) {
        CViewerModel* model = app->GetViewerModel();
        CZPRegData* settings = model ? &model->GetSettings() : nullptr;
        const ViewerProgramHooks& hooks = Hooks();
        // The settings are tested first, so the associations are looked up only when the question
        // is still wanted. Both hooks are needed, and only a clear 0 asks.
        if (settings && settings->GetAlertDefaultViewer() == 1 && settings->GetDefaultViewerAlertCheck() == 0
            && hooks.isDefaultViewer && hooks.askDefaultViewer && hooks.isDefaultViewer() == 0) {
            const int tick = hooks.askDefaultViewer(GetActiveWindow()) ? 1 : 0;
            // The tick is stored in either case; when set, the alert setting is written as well.
            settings->SetDefaultViewerAlertCheck(0, tick);
            if (tick)
                settings->SetAlertDefaultViewer(0, 0);
        }
    }
    if (!frame)
        return false;
    ShowWindow(frame->GetHwnd(), show);
    frame->ApplySettingsAndOpenStartContent();
    frame->RestorePlacement();
    // Comes after the start content, so that the imported folder is the last one opened.
    if (imported == 1)
        frame->OpenImportedFolder(importTarget);
    if (CViewerModel* model = app->GetViewerModel(); model && model->TakeNoCacheNotice()) {
        const auto tell = options.prompts.tellNoThumbnailCache ? options.prompts.tellNoThumbnailCache
                                                               : TellNoThumbnailCacheByMessageBox;
        tell(frame->GetHwnd());
    }
    return true;
}

int CViewerProgram::RunMessageLoop()
{
    // The loop's result replaces the exit code that Start left.
    m_exitCode = m_loop.Run();
    return m_exitCode;
}

void CViewerProgram::Shutdown()
{
    if (m_application) {
        // Closing the frame ends the loop, so the window is usually gone by now; it is destroyed
        // here only if it still exists.
        if (HWND frame = Frame() ? Frame()->GetHwnd() : nullptr; frame && IsWindow(frame))
            DestroyWindow(frame);
        // The listener reaches the cache manager, which the terminating model shuts down.
        if (CViewerModel* model = CViewerApplication::GetInstance()->GetViewerModel())
            model->GetContentManager().RemoveListener(m_passwordListener);
        m_passwordListener = 0;
        CViewerApplication::GetInstance()->Terminate();
        CViewerApplication::DestroyInstance();
        m_application = false;
    }
    if (m_menus) {
        // The registered pointer is cleared before the object it points to is deleted.
        SetViewerMenus(nullptr);
        m_menus.reset();
    }
    if (m_gdiplus) {
        Gdiplus::GdiplusShutdown(m_gdiplusToken);
        m_gdiplus = false;
    }
    // The one step without a flag, so it runs on every call. It comes before the asset package
    // that supplies the texts is closed.
    DestroyUiTextTable();
    if (m_loopAdded) {
        GetViewerModule().RemoveMessageLoop();
        m_loopAdded = false;
    }
    // Stopped only now, so that a crash while the application is torn down is still reported.
    m_crash.Stop();
    if (m_menuHook) {
        CSkinMenu_RemoveHook();
        m_menuHook = false;
    }
    if (m_framework) {
        // The text source reads from the package, so it is taken away before the package goes.
        UiTextTable::SetTextSource(nullptr);
        XamlUi::UninitXamlUiEx();
        m_framework = false;
    }
    if (m_moduleStarted) {
        GetViewerModule().Term();
        m_moduleStarted = false;
    }
    if (m_comStarted) {
        CoUninitialize();
        m_comStarted = false;
    }
}

int RunKelvoViewer(const std::u16string& commandLine, int show)
{
    // Declared before the program, so it outlives it.
    TerminationWatcher watcher;
    InstallProgramServices();
    InstallBrowserListDialogs();
    CViewerProgram program;
    InstallBrowserPanes();
    if (program.Start(commandLine, show, {})) {
        if (CMainFrame* frame = program.Frame())
            watcher.SetFrame(frame->GetHwnd());
        program.RunMessageLoop();
        // The frame's window does not outlast the loop, so the watcher must let go of its handle.
        watcher.SetFrame(nullptr);
    }
    // Called here and not left to the destructor, which would run only after the dialogs and
    // services are removed. It also cleans up after a Start that answered false.
    program.Shutdown();
    RemoveBrowserListDialogs();
    RemoveProgramServices();
    return program.ExitCode();
}

std::u16string ViewerCommandLine(int argc, char** argv)
{
    std::u16string line;
    // Begins at 1 to leave out the program path. The arguments /a b.jpg and -import give "/a
    // b.jpg" -import, with the quotes around the first.
    for (int i = 1; i < argc; ++i) {
        if (!line.empty())
            line += u' ';
        line += Quoted(win32::WidePath(argv[i]));
    }
    return line;
}

} // namespace viewer
