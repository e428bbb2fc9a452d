#pragma once

// KelvoEditor from start to end: the log switch, the start switches, one editor per user
// (a second start hands over and leaves), the platform start, the main window with its saved
// placement, the message loop and the teardown in reverse order. The phases are apart so
// that tests drive the program in-process; RunKelvoEditor runs them all.

#include "CAppMain.h"
#include "EditorInstance.h"
#include "atlapp.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace editor {

struct EditorProgramOptions {
    // Where GlimmoraApp.zip and the fonts are; the running program's folder when empty.
    std::u16string programFolder;
    // The folder of the suite's programs, for checking peers; the running program's when empty.
    std::string suiteFolder;
    CAppMain::AskUser ask;
    // The required-update check of an unknown first argument (1: the upgrader took over).
    // Without the update part there is no check.
    std::function<int(const std::u16string& argument)> promptRequiredUpdate;
    // The folder relative photo paths belong to; the working folder when empty.
    std::u16string startFolder;
    // The login's dialog and cloud drive (the account part's when empty).
    std::function<std::unique_ptr<account::ILoginServices>()> loginServices;
};

class CEditorProgram {
public:
    CEditorProgram();
    ~CEditorProgram();
    CEditorProgram(const CEditorProgram&) = delete;
    CEditorProgram& operator=(const CEditorProgram&) = delete;

    // Up to a shown main window. False when the program ends without a loop: ExitCode() tells.
    // `arguments` has the program first; `commandLine` is what a second start hands over.
    bool Start(const std::vector<std::u16string>& arguments, const std::u16string& commandLine, int show,
        const EditorProgramOptions& options);
    int RunMessageLoop();
    void Shutdown();

    int ExitCode() const { return m_exitCode; }
    int StartKind() const { return m_kind; }
    CAppMain* MainWindow() const { return m_main.get(); }
    CMessageLoop& Loop() { return m_loop; }

private:
    CMessageLoop m_loop;
    std::unique_ptr<EditorInstanceLock> m_lock;
    std::unique_ptr<CAppMain> m_main;
    int m_exitCode { 0 };
    int m_kind { 0 };
    bool m_comStarted { false };
    bool m_framework { false };
    bool m_menuHook { false };
    bool m_settings { false };
    bool m_gdiplus { false };
    bool m_loopAdded { false };
    ULONG_PTR m_gdiplusToken { 0 };
};

// The required-update question of an unknown first argument, step by step (the account part's
// CUpdateCheck and a message box by default).
struct RequiredUpdateSteps {
    // CheckForUpdate's result, `needed` set when an update must be installed.
    std::function<int(bool& needed)> check;
    // MB_YESNO's answer.
    std::function<int(const std::u16string& text, const std::u16string& caption)> ask;
    // StartUpgrade's result: 0 when the upgrader was started.
    std::function<int()> startUpgrade;
};
RequiredUpdateSteps DefaultRequiredUpdateSteps();
// 1 when an update is needed, the user accepted it and the upgrader was started; else 0 (the
// editor starts).
int PromptRequiredUpdate(const RequiredUpdateSteps& steps);

int RunKelvoEditor(const std::vector<std::u16string>& arguments, int show);

} // namespace editor
