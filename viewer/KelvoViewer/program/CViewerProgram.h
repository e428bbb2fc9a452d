#pragma once

// KelvoViewer from start to end: the checks and platform start before any window, the fonts
// and the asset package, the update decision, the crash monitor, the application with its
// main frame, the message loop, and the teardown in reverse order. The phases are apart so
// that tests can drive the program in-process; RunKelvoViewer runs them all.

#include "CCrashMonitor.h"
#include "core/view/IMainFrame.h"
#include "core/app/ViewerStartup.h"
#include "atlapp.h"
#include "wintypes.h"

#include <functional>
#include <memory>
#include <string>

namespace viewer {

class CMainFrame;
class CProgramMenus;

// What start-up asks of parts of the suite that are not linked into the program yet. An
// empty hook is that feature switched off.
struct ViewerProgramHooks {
    // Slideshow engine: records the full-screen multisample format; true when one exists.
    std::function<bool()> probeMultisample;
    // Dialogs and associations: registers the viewer for the image formats ("/Init", "/Setup").
    std::function<void()> registerAssociations;
    // 1 when the viewer is the default for every format.
    std::function<int()> isDefaultViewer;
    // The default-viewer question over `owner`; answers the "do not ask again" tick (0 or 1).
    std::function<int(HWND owner)> askDefaultViewer;
    // The import dialog for `source`: 1 when photos were imported and `target` is to be shown.
    std::function<int(const std::u16string& source, HWND owner, std::u16string& target)> runImport;
};
void SetViewerProgramHooks(ViewerProgramHooks hooks);

class CViewerProgram {
public:
    struct Options {
        // Where GlimmoraApp.zip and the fonts are; the running program's folder when empty.
        std::u16string programFolder;
        // How start-up talks to the user; message boxes when left empty.
        StartupPrompts prompts;
        // The folder command-line paths are resolved against; the working folder when empty.
        std::u16string startFolder;
        // Tells that the asset package cannot be used; a message box when null.
        void (*reportPackage)(const std::u16string& message) = nullptr;
        // The viewer windows' factory; the program's own when empty.
        ViewerWndFactory windows;
    };

    CViewerProgram();
    ~CViewerProgram();
    CViewerProgram(const CViewerProgram&) = delete;
    CViewerProgram& operator=(const CViewerProgram&) = delete;

    // Everything up to a shown main frame. False when the program ends without running its
    // loop (assets unusable, upgrade handed over, "/Setup", import cancelled, no frame);
    // ExitCode() then tells the code.
    bool Start(const std::u16string& commandLine, int show, const Options& options);
    // The thread's message loop until the frame closes.
    int RunMessageLoop();
    // The teardown, in reverse order of the start; safe to call more than once.
    void Shutdown();

    int ExitCode() const { return m_exitCode; }
    CMainFrame* Frame() const;
    CMessageLoop& Loop() { return m_loop; }
    bool CrashMonitorRunning() const { return m_crash.IsRunning(); }

private:
    bool RunViewer(const std::u16string& commandLine, int show, const Options& options);

    CMessageLoop m_loop;
    CCrashMonitor m_crash;
    std::unique_ptr<CProgramMenus> m_menus;
    int m_exitCode { 0 };
    bool m_comStarted { false };
    bool m_moduleStarted { false };
    bool m_framework { false };
    bool m_menuHook { false };
    bool m_loopAdded { false };
    bool m_gdiplus { false };
    bool m_application { false };
    // The content manager's listener that drops the archive password; 0 for none.
    uint64_t m_passwordListener { 0 };
    ULONG_PTR m_gdiplusToken { 0 };
};

// The whole run; the program's exit code.
int RunKelvoViewer(const std::u16string& commandLine, int show);

// The program's command line from its arguments (without the program path): each argument
// quoted when it holds a blank.
std::u16string ViewerCommandLine(int argc, char** argv);

} // namespace viewer
