#include "EditorProgram.h"
#include "suite/ProgramIcon.h"

#include "EditorLogin.h"

#include "account/CUpdateCheck.h"

#include "common/log/EditorLogFlag.h"

#include "imaging/GdiplusCodecs.h"

#include "EditorDesktopEntry.h"
#include "EditorPlugIns.h"
#include "StartParameters.h"
#include "common/files/AppFolders.h"
#include "common/log/DebugLog.h"
#include "common/registry/CRegistry.h"
#include "common/settings/CRegDataMgr.h"
#include "common/windows/SuiteWindows.h"
#include "common/windows/TerminationWatcher.h"
#include "commctrl.h"
#include "fileapi.h"
#include "lists/ImageBoxLists.h"
#include "lists/loader/ThumbnailLoader.h"
#include "lists/sync/CThumbListSyncMgr.h"
#include "gdiplus.h"
#include "libloaderapi.h"
#include "menu/CSkinMenu.h"
#include "popup/CWndShadow.h"
#include "processthreadsapi.h"
#include "suitelists/ShellIconLists.h"
#include "unknwn.h"
#include "userchannel.h"
#include "winreg.h"
#include "winutf.h"
#include "xamlui/XamlUi.h"
#include "xamlui/ZipManager.h"

using namespace common;

using namespace skin;

using namespace suitelists;

namespace editor {
namespace {

constexpr LPCWSTR kTitleFallback = u"Glimmora 편집기";
constexpr LPCWSTR kRequiredUpdateText
    = u"Velora Glimmora 편집기의 원활한 사용을 위해\r\n최신 버전으로 업데이트가 필요합니다.\r\n계속 하시겠습니까?";

CAppModule& EditorModule()
{
    static CAppModule module;
    return module;
}

std::u16string ProgramFolder(const EditorProgramOptions& options)
{
    std::u16string folder = options.programFolder.empty() ? GetAppFolder() : options.programFolder;
    while (folder.size() > 1 && (folder.back() == u'/' || folder.back() == u'\\'))
        folder.pop_back();
    return folder;
}

std::u16string WorkingFolder()
{
    WCHAR folder[4096] {};
    return GetCurrentDirectoryW(4096, folder) ? std::u16string(folder) : std::u16string();
}

bool IsSetupSwitch(const std::vector<std::u16string>& arguments)
{
    return arguments.size() > 1 && lstrcmpiW(arguments[1].c_str(), u"/Init") == 0;
}

} // namespace

CEditorProgram::CEditorProgram() = default;

CEditorProgram::~CEditorProgram()
{
    Shutdown();
}

bool CEditorProgram::Start(const std::vector<std::u16string>& arguments, const std::u16string& commandLine, int show,
    const EditorProgramOptions& options)
{
    m_exitCode = 0;
    common::ReadEditorLogFlag([](DWORD mask) { EnableDebugLog(mask); });
    if (IsSetupSwitch(arguments)) {
        WCHAR program[4096] {};
        GetModuleFileNameW(nullptr, program, 4096);
        m_exitCode = RegisterProtocol(win32::NativePath(program)) ? 0 : 1;
        return false;
    }
    m_kind = DispatchArguments(arguments);
    // Before any window: they all take their icons from it. The editor has no picture of its
    // own; the system's application picture stands for it.
    user::RegisterIconResource(nullptr, MAKEINTRESOURCEW(suite::kProgramIcon),
        [] { return CopyIcon(LoadIconW(nullptr, IDI_APPLICATION)); });
    // Photos named without a switch are handed over as the viewer hands them: through table
    // editable. Only a first argument that is neither a switch nor a photo asks for updates.
    std::vector<std::u16string> photos;
    if (m_kind == kStartNone)
        photos = PhotoArguments(arguments, options.startFolder.empty() ? WorkingFolder() : options.startFolder);
    if (!photos.empty() && AddEditablePhotos(photos) > 0)
        m_kind = kStartAdd;
    else if (m_kind == kStartNone && arguments.size() > 1 && !arguments[1].empty() && options.promptRequiredUpdate
        && options.promptRequiredUpdate(arguments[1]) == 1)
        m_kind = kStartLeave;
    if (m_kind == kStartLeave)
        return false;

    m_lock = std::make_unique<EditorInstanceLock>();
    if (!m_lock->Valid())
        return false;
    if (!m_lock->IsFirst()) {
        const HWND running = HandOverToRunningEditor(
            m_kind, commandLine, ParameterFactory::GetInstance().ShouldForwardToRunningInstance());
        if (running && !photos.empty())
            PostMessageW(running, WM_EDITOR_EDIT_HANDOVER, 0, 0);
        m_lock.reset();
        return false;
    }
    if (m_kind == kStartAdd || m_kind == kStartToolbar)
        BroadcastToSuiteWindows(0, SuiteTargetViewer, nullptr, 1);

    m_comStarted = SUCCEEDED(CoInitialize(nullptr));
    const INITCOMMONCONTROLSEX controls { sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES };
    InitCommonControlsEx(&controls);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    CWndShadow::Initialize(instance);
    EditorModule().Init(nullptr, instance);
    // The fonts and the asset package: without them the editor still starts, without their texts.
    const std::u16string folder = ProgramFolder(options);
    const XamlUi::FontList fonts = XamlUi::ProgramFontList(folder);
    XamlUi::InitXamlUiEx(&fonts, folder + u"/" + XamlUi::ZipManager::kPackageFileName);
    m_framework = true;
    Gdiplus::GdiplusStartupInput gdiplus {};
    m_gdiplus = Gdiplus::GdiplusStartup(&m_gdiplusToken, &gdiplus, nullptr) == Gdiplus::Ok;
    // Collages, print and wallpaper pictures are written through GDI+'s encoders.
    imaging::RegisterGdiplusCodecs();
    m_menuHook = CSkinMenu_InstallHook();
    // The user's options (automatic rotation among them), shared with the viewer.
    CRegDataMgr::GetInstance()->Load();
    m_settings = true;
    // The image box's photo strip, over the edit set read from its table; files without a
    // thumbnail show the shell's icon, as in the viewer's lists.
    InstallShellIconLists();
    editorlists::InstallImageBoxLists();
    // The side bar's panels and the canvas tools.
    InstallEditorPlugIns();
    // The portal login, shared with the suite's other programs.
    EditorLogin::Options login;
    login.suiteFolder = options.suiteFolder;
    if (options.loginServices)
        login.services = options.loginServices();
    // Sign-ins the window does not start itself (the album pages') reach its label too.
    login.showUser = [this](const std::u16string&) {
        if (m_main && m_main->m_hWnd)
            m_main->RefreshUserLabel();
    };
    InstallEditorLogin(std::make_unique<EditorLogin>(std::move(login)));

    m_loopAdded = EditorModule().AddMessageLoop(&m_loop);
    std::u16string title = XamlUi::ZipManager::GetInstance()->GetString(u"DLG_TITLE");
    if (title.empty())
        title = kTitleFallback;
    CAppMain::Options main;
    main.suiteFolder = options.suiteFolder;
    main.ask = options.ask;
    if (const std::shared_ptr<IParameter> current = ParameterFactory::GetInstance().GetCurrentParameter()) {
        main.openStart = current->OpenStart();
        main.layoutStart = current->LayoutStart();
    }
    main.photos = std::move(photos);
    m_main = std::make_unique<CAppMain>(std::move(main));
    if (!m_main->CreateMain(title)) {
        m_main.reset();
        return false;
    }
    m_loop.AddMessageFilter(m_main.get());
    m_main->RestorePlacement(show);
    // A "DIZ://" start: the album download runs once the window stands.
    if (ParameterFactory::GetInstance().ShouldForwardToRunningInstance())
        PostMessageW(m_main->m_hWnd, WM_EDITOR_ALBUM_DOWNLOAD, 0, 0);
    return true;
}

int CEditorProgram::RunMessageLoop()
{
    m_exitCode = m_loop.Run();
    return m_exitCode;
}

void CEditorProgram::Shutdown()
{
    if (m_main) {
        m_loop.RemoveMessageFilter(m_main.get());
        if (m_main->m_hWnd && IsWindow(m_main->m_hWnd))
            m_main->DestroyWindow();
        m_main.reset();
    }
    // The edit set's synchroniser was made for this run (bound to its data folder): it goes with
    // the lists that listened to it.
    editorlists::CThumbListSyncMgr::DestroyInstance();
    RemoveEditorLogin();
    UninstallEditorPlugIns();
    // The lists' thumbnail loader ends here, while the shell's allocator its folders go back to
    // is still there (not at exit).
    editorlists::DestroyThumbnailLoader();
    ParameterFactory::DestroyInstance();
    if (m_settings) {
        CRegDataMgr::GetInstance()->Save(0);
        m_settings = false;
    }
    m_lock.reset();
    if (m_loopAdded) {
        EditorModule().RemoveMessageLoop();
        m_loopAdded = false;
    }
    if (m_menuHook) {
        CSkinMenu_RemoveHook();
        m_menuHook = false;
    }
    if (m_gdiplus) {
        Gdiplus::GdiplusShutdown(m_gdiplusToken);
        m_gdiplus = false;
    }
    if (m_framework) {
        XamlUi::UninitXamlUiEx();
        m_framework = false;
        EditorModule().Term();
    }
    if (m_comStarted) {
        CoUninitialize();
        m_comStarted = false;
    }
}

RequiredUpdateSteps DefaultRequiredUpdateSteps()
{
    auto update = std::make_shared<account::CUpdateCheck>();
    RequiredUpdateSteps steps;
    steps.check = [update](bool& needed) {
        int kind = 0;
        return update->CheckForUpdate(needed, kind, true);
    };
    steps.ask = [](const std::u16string& text, const std::u16string& caption) {
        return MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_YESNO);
    };
    steps.startUpgrade = [update] { return update->StartUpgrade(1); };
    return steps;
}

int PromptRequiredUpdate(const RequiredUpdateSteps& steps)
{
    bool needed = false;
    if (!steps.check || steps.check(needed) != account::CUpdateCheck::kOk || !needed)
        return 0;
    if (!steps.ask || steps.ask(kRequiredUpdateText, kTitleFallback) != IDYES)
        return 0;
    return steps.startUpgrade && steps.startUpgrade() == account::CUpdateCheck::kOk ? 1 : 0;
}

int RunKelvoEditor(const std::vector<std::u16string>& arguments, int show)
{
    // Before any thread starts, so that none of them takes the signals.
    TerminationWatcher watcher;
    // A second start must find the running editor through the window channel, on any display.
    user::JoinChannel();
    CEditorProgram program;
    EditorProgramOptions options;
    options.promptRequiredUpdate = [](const std::u16string&) { return PromptRequiredUpdate(DefaultRequiredUpdateSteps()); };
    if (program.Start(arguments, GetCommandLineW(), show, options)) {
        watcher.SetFrame(program.MainWindow()->m_hWnd);
        program.RunMessageLoop();
        watcher.SetFrame(nullptr);
    }
    program.Shutdown();
    return program.ExitCode();
}

} // namespace editor
