/*
 * Looks the mail program up on PATH, starts it with one attach pair per photo and waits for its
 * exit code, which decides the result. Each way to fail, from no program found to a non-zero exit,
 * ends in the same message and 0.
 */
#include "importsend/send/CMAPIExport.h"

#include "dialogs/xaml/DialogMessages.h"
#include "common/windows/WindowUtil.h"
#include "importsend/dialogs/ImportDialogKit.h"
#include "win32/ProgramStart.h"

#include "processthreadsapi.h"
#include "synchapi.h"
#include "winutf.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace viewer {

using namespace common;

namespace importsend {

namespace {

// The longest wait between two rounds of window messages; a larger step makes the windows answer
// more slowly while the mail program runs.
constexpr DWORD kPumpStepMs = 50;

// The program's absolute path from PATH, empty when it is nowhere.
std::u16string FindOnPath(const std::u16string& name)
{
    const char* path = std::getenv("PATH");
    if (!path)
        return {};
    const std::string program = win32::ToUtf8(name);
    std::string_view rest(path);
    // With "/usr/bin:bin::/bin" this tries /usr/bin, skips "bin" and the empty entry, then tries
    // /bin; the first executable match wins.
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (dir.empty() || dir.front() != '/')
            continue; // a relative entry would depend on the current folder
        const std::string candidate = std::string(dir) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return win32::FromUtf8(candidate);
    }
    return {};
}

} // namespace

std::vector<std::u16string> CMAPIExport::Arguments(const PathList& paths)
{
    std::vector<std::u16string> arguments;
    for (const std::u16string& path : paths) {
        // Two photos give four elements. A path with spaces stays whole because it is an element
        // of its own.
        arguments.push_back(u"--attach");
        arguments.push_back(path);
    }
    return arguments;
}

int CMAPIExport::Export(HWND owner, PathList& paths)
{
    win32::ProgramStart start;
    start.program = FindOnPath(kMailProgram);
    start.arguments = Arguments(paths);
    // Starts as a failure, so a program that is not found or does not start needs no branch of its
    // own.
    DWORD exitCode = 1;
    if (!start.program.empty()) {
        if (HANDLE process = win32::StartProgram(start)) {
            // A mail program may keep xdg-email waiting until its window closes: the viewer's
            // windows stay live meanwhile.
            while (WaitForSingleObject(process, kPumpStepMs) == WAIT_TIMEOUT)
                PumpMessages();
            if (!GetExitCodeProcess(process, &exitCode))
                exitCode = 1;
            CloseHandle(process);
        }
    }
    if (exitCode == 0)
        return 1;
    AskDialogQuestion(owner, ImportText(u"SEND_MAIL_PROGRAM_FAILED"), ImportText(u"DLG_TITLE"), MB_OK);
    return 0;
}

} // namespace importsend

} // namespace viewer
