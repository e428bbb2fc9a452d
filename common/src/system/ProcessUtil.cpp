/*
 * Finds, ends and starts processes. Ending by name goes through a snapshot lookup that yields an
 * id, then an open handle, a terminate and a bounded wait; the exit code tells whether the process
 * is gone. Starting goes through the shell, either waiting for a silent run to finish or handing
 * the process handle to the caller. Functions that keep a handle to themselves close it before
 * they return.
 */
#include "common/system/ProcessUtil.h"

#include "common/system/InstallInfo.h"

#include "handleapi.h"
#include "processthreadsapi.h"
#include "synchapi.h"
#include "winstring.h"

#include <string>

namespace common {

namespace {

// Zero cannot mark "not found", because the system idle process has id 0.
constexpr DWORD kNoProcess = static_cast<DWORD>(-1);
constexpr int kKillRounds = 20;
constexpr DWORD kKillTimeBudgetMs = 5000;
constexpr char16_t kViewerProgram[] = u"KelvoViewer.exe";
constexpr char16_t kSilentSwitch[] = u"/S";

struct SplitPath {
    std::u16string folder;
    std::u16string file;
};

// At the last separator; a path without one is all file name.
SplitPath Split(LPCWSTR path)
{
    std::u16string text = path ? path : u"";
    size_t separator = text.find_last_of(u"\\/");
    if (separator == std::u16string::npos)
        return { {}, text };
    // "C:\Temp\setup.exe" gives "C:\Temp" and "setup.exe". A separator at index 0 is kept, so
    // "\setup.exe" gives the root "\" and not an empty folder.
    return { text.substr(0, separator == 0 ? 1 : separator), text.substr(separator + 1) };
}

DWORD ExitCodeOf(HANDLE process)
{
    // STILL_ACTIVE also stands for a code that could not be read, so callers treat an unknown
    // state as not ended.
    DWORD code = STILL_ACTIVE;
    if (!GetExitCodeProcess(process, &code))
        return STILL_ACTIVE;
    return code;
}

} // namespace

DWORD FindProcessIdByName(LPCWSTR exeName)
{
    if (!exeName || !*exeName)
        return kNoProcess;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE || !snapshot)
        return kNoProcess;
    DWORD found = kNoProcess;
    PROCESSENTRY32W entry {};
    // Process32FirstW fails unless the size is filled in beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (win32::ProcessNameMatches(entry.szExeFile, exeName)) {
            found = entry.th32ProcessID;
            break;
        }
    }
    CloseHandle(snapshot);
    return found;
}

// TerminateProcess only starts the ending, so the exit code is read after a wait of at most
// kTerminateWaitMs. The handle needs both terminate and query rights and stays the caller's to
// close.
DWORD TerminateAndWait(HANDLE process)
{
    if (!process)
        return STILL_ACTIVE;
    TerminateProcess(process, 0);
    WaitForSingleObject(process, kTerminateWaitMs);
    return ExitCodeOf(process);
}

BOOL EndProcessByName(LPCWSTR exeName)
{
    DWORD id = FindProcessIdByName(exeName);
    // Nothing to end counts as success. Otherwise only the first match is ended;
    // KillProcessesByName is the one that goes on to further instances.
    if (id == kNoProcess)
        return TRUE;
    HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, id);
    if (!process)
        return FALSE;
    DWORD code = TerminateAndWait(process);
    CloseHandle(process);
    return code != STILL_ACTIVE;
}

BOOL KillProcessesByName(LPCWSTR exeName)
{
    // A process we cannot open or end would be found on every round: stop after a while.
    ULONGLONG deadline = GetTickCount64() + kKillTimeBudgetMs;
    // Each round ends at most one instance and then takes a fresh snapshot. The time budget is
    // checked between rounds only, so a wait already under way can run past it.
    for (int round = 0; round < kKillRounds && GetTickCount64() < deadline; ++round) {
        DWORD id = FindProcessIdByName(exeName);
        if (id == kNoProcess)
            return TRUE;
        HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, id);
        if (process) {
            TerminateAndWait(process);
            CloseHandle(process);
        }
    }
    // The last round may have ended the last instance: with exactly 20 of them, only this final
    // look can report success.
    return FindProcessIdByName(exeName) == kNoProcess;
}

DWORD RunSilentAndWait(LPCWSTR file, LPCWSTR folder, DWORD timeoutMs)
{
    SHELLEXECUTEINFOW info {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = u"open";
    info.lpFile = file;
    info.lpParameters = kSilentSwitch;
    info.lpDirectory = folder && *folder ? folder : nullptr;
    info.nShow = SW_HIDE;
    // The shell can succeed without returning a process handle, for example when a running program
    // takes the request. There is then nothing to wait for, and the run counts as failed.
    if (!ShellExecuteExW(&info) || !info.hProcess)
        return kRunFailed;
    WaitForSingleObject(info.hProcess, timeoutMs);
    // After a timeout this yields STILL_ACTIVE. Closing the handle does not stop the program,
    // which goes on running.
    DWORD code = ExitCodeOf(info.hProcess);
    CloseHandle(info.hProcess);
    return code;
}

DWORD RunInstallerSilently(LPCWSTR path, DWORD timeoutMs)
{
    SplitPath parts = Split(path);
    return RunSilentAndWait(parts.file.c_str(), parts.folder.c_str(), timeoutMs);
}

// The record is overwritten completely, so a process handle still held in it must be closed
// beforehand. After a successful start hProcess, if set, belongs to the caller. lpFile and
// lpDirectory keep pointing at the caller's texts.
BOOL StartProgram(SHELLEXECUTEINFOW& record, LPCWSTR file, LPCWSTR folder)
{
    record = SHELLEXECUTEINFOW {};
    record.cbSize = sizeof record;
    record.fMask = SEE_MASK_NOCLOSEPROCESS;
    record.lpVerb = u"open";
    record.lpFile = file;
    record.lpParameters = nullptr;
    record.lpDirectory = folder && *folder ? folder : nullptr;
    record.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&record);
}

BOOL StartProgramInItsFolder(SHELLEXECUTEINFOW& record, LPCWSTR path)
{
    // The split texts live only during the call: the record is not left pointing at them.
    SplitPath parts = Split(path);
    BOOL started = StartProgram(record, parts.file.c_str(), parts.folder.c_str());
    record.lpFile = nullptr;
    record.lpDirectory = nullptr;
    return started;
}

int ShellOpenFile(LPCWSTR path, LPCWSTR parameters)
{
    ShellExecuteW(nullptr, u"open", path, parameters, nullptr, SW_SHOW);
    return 0;
}

BOOL LaunchViewer(LPCWSTR parameters)
{
    WCHAR folder[MAX_PATH] {};
    if (ReadProductRegistryValue(folder, u"InstallDir", sizeof folder) != ERROR_SUCCESS)
        return FALSE;
    std::u16string program = std::u16string(folder) + u"/" + kViewerProgram;
    SHELLEXECUTEINFOW info {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = u"open";
    info.lpFile = program.c_str();
    info.lpParameters = parameters;
    info.nShow = SW_SHOW;
    BOOL started = ShellExecuteExW(&info);
    // Closing the handle leaves the viewer running. It can be null even after a successful start.
    if (info.hProcess)
        CloseHandle(info.hProcess);
    return started;
}

} // namespace common
