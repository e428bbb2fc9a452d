#pragma once

// Finding, starting, waiting for and ending other programs. Programs are started with an
// argument vector (parameters split by Windows' rules), never through a shell. Every wait and
// every kill loop is bounded.

#include "wintypes.h"

struct SHELLEXECUTEINFOW;

namespace common {

// Returned by RunSilentAndWait when the program could not be started.
constexpr DWORD kRunFailed = 0xFFFFFFFF;
// How long RunSilentAndWait waits for an installer by default.
constexpr DWORD kSilentRunTimeoutMs = 30 * 60 * 1000;
// How long TerminateAndWait waits for a killed process.
constexpr DWORD kTerminateWaitMs = 400;

// The id of the first process whose program name matches (case and ".exe" ignored); (DWORD)-1.
DWORD FindProcessIdByName(LPCWSTR exeName);
// Kills the process with exit code 0 and waits for it a little; its exit code, STILL_ACTIVE
// (259) while it still runs or for a null handle.
DWORD TerminateAndWait(HANDLE process);
// TRUE when no such process exists or the first one was ended.
BOOL EndProcessByName(LPCWSTR exeName);
// Ends every process of that name; gives up after a bounded number of rounds. TRUE when none
// is left.
BOOL KillProcessesByName(LPCWSTR exeName);
// Starts the program hidden with "/S" and waits for it (at most `timeoutMs`): its exit code,
// kRunFailed when it could not be started, STILL_ACTIVE when it still runs at the time-out.
DWORD RunSilentAndWait(LPCWSTR file, LPCWSTR folder, DWORD timeoutMs = kSilentRunTimeoutMs);
// Splits the path into folder and file name and runs it like RunSilentAndWait.
DWORD RunInstallerSilently(LPCWSTR path, DWORD timeoutMs = kSilentRunTimeoutMs);
// Fills the record and starts the program shown normally; the caller owns record.hProcess.
BOOL StartProgram(SHELLEXECUTEINFOW& record, LPCWSTR file, LPCWSTR folder);
BOOL StartProgramInItsFolder(SHELLEXECUTEINFOW& record, LPCWSTR path);
// Opens a file, folder or address with its associated program. Always 0.
int ShellOpenFile(LPCWSTR path, LPCWSTR parameters = nullptr);
// Starts the viewer program of the install folder with the parameters.
BOOL LaunchViewer(LPCWSTR parameters);

} // namespace common
