#pragma once

// Threads, processes, the process snapshot, shell execution, the command line and the
// environment.
//
// Threads end by returning from their function (or by _endthreadex, which unwinds the
// thread's stack). They cannot be suspended or killed from outside: SuspendThread and
// TerminateThread fail with ERROR_NOT_SUPPORTED, so callers stop workers with a flag.
// Other processes are ours to start, wait for and end.

#include "handleapi.h"
#include "winerror.h"
#include "wintypes.h"

#include <string_view>

constexpr DWORD STILL_ACTIVE = 259;

// ---- Threads -------------------------------------------------------------------------------

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);
using PTHREAD_START_ROUTINE = LPTHREAD_START_ROUTINE;

// The thread waits before running its function until ResumeThread is called.
constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr DWORD STACK_SIZE_PARAM_IS_A_RESERVATION = 0x00010000;

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

// The handle is signalled when the thread function has returned; the thread keeps running
// (and its object alive) when the handle is closed earlier. The stack size is a hint only.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
    DWORD creationFlags, LPDWORD threadId);

using _beginthreadex_proc_type = unsigned (*)(void* parameter);
// Returns the thread handle as an integer, 0 on failure.
uintptr_t _beginthreadex(void* security, unsigned stackSize, _beginthreadex_proc_type start, void* parameter,
    unsigned initFlags, unsigned* threadId);
// Ends the calling thread (started by CreateThread or _beginthreadex) with the exit code.
// Unlike Windows the stack is unwound, so destructors run; a catch (...) in the thread
// function must rethrow what it does not know.
[[noreturn]] void _endthreadex(unsigned exitCode);

// Pseudo-handles that mean "the calling thread/process" in the calls that take them.
HANDLE GetCurrentThread();
DWORD GetCurrentThreadId();
DWORD GetThreadId(HANDLE thread);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

// Priorities are recorded and read back; the scheduler is not asked for them.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);

// Only the initial suspension of CREATE_SUSPENDED can be resumed; returns the previous count.
DWORD ResumeThread(HANDLE thread);
// Not supported: returns (DWORD)-1 with ERROR_NOT_SUPPORTED.
DWORD SuspendThread(HANDLE thread);
// Not supported: returns FALSE with ERROR_NOT_SUPPORTED and leaves the thread running.
BOOL TerminateThread(HANDLE thread, DWORD exitCode);

// ---- Processes -----------------------------------------------------------------------------

constexpr DWORD DEBUG_PROCESS = 0x00000001;
constexpr DWORD DETACHED_PROCESS = 0x00000008;
constexpr DWORD CREATE_NEW_CONSOLE = 0x00000010;
constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;
constexpr DWORD IDLE_PRIORITY_CLASS = 0x00000040;
constexpr DWORD HIGH_PRIORITY_CLASS = 0x00000080;
constexpr DWORD CREATE_NEW_PROCESS_GROUP = 0x00000200;
constexpr DWORD CREATE_UNICODE_ENVIRONMENT = 0x00000400;
constexpr DWORD BELOW_NORMAL_PRIORITY_CLASS = 0x00004000;
constexpr DWORD ABOVE_NORMAL_PRIORITY_CLASS = 0x00008000;
constexpr DWORD CREATE_BREAKAWAY_FROM_JOB = 0x01000000;
constexpr DWORD CREATE_DEFAULT_ERROR_MODE = 0x04000000;
constexpr DWORD CREATE_NO_WINDOW = 0x08000000;

constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
constexpr DWORD STARTF_USESIZE = 0x00000002;
constexpr DWORD STARTF_USEPOSITION = 0x00000004;
constexpr DWORD STARTF_USESTDHANDLES = 0x00000100;

constexpr DWORD PROCESS_TERMINATE = 0x0001;
constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;
constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;
constexpr DWORD PROCESS_ALL_ACCESS = 0x001FFFFF;

struct STARTUPINFOW {
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
using LPSTARTUPINFOW = STARTUPINFOW*;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// Starts a program with an argument vector split from the command line by Windows' rules;
// no shell is involved. "X.exe" (with or without a folder) runs the Linux program "X";
// a name without a folder is looked for in the program folder, the current folder and
// PATH. The process and thread handles are signalled when the process ends. The start-up
// information (window placement, standard handles) and the priority classes are accepted
// and ignored; CREATE_SUSPENDED and DEBUG_PROCESS fail with ERROR_NOT_SUPPORTED.
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
    LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo, LPPROCESS_INFORMATION processInformation);

HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();
DWORD GetProcessId(HANDLE process);
// Any process that exists can be opened for waiting and ending; ERROR_INVALID_PARAMETER
// when there is none with that id.
HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD processId);
// The exit code of a process we did not start is not known: it reads as 0 once it ended
// (or as the code given to TerminateProcess).
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
// Kills the process (SIGKILL); its exit code reads as `exitCode`. Ending the current process
// exits at once without running destructors.
BOOL TerminateProcess(HANDLE process, UINT exitCode);

// ---- Process snapshot ----------------------------------------------------------------------

constexpr DWORD TH32CS_SNAPPROCESS = 0x00000002;

// szExeFile is the executable's file name with ".exe" added, so the Linux program
// "KelvoViewer" is listed as "KelvoViewer.exe" and callers compare names as on Windows.
struct PROCESSENTRY32W {
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    ULONG_PTR th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    WCHAR szExeFile[MAX_PATH];
};
using LPPROCESSENTRY32W = PROCESSENTRY32W*;

// Only TH32CS_SNAPPROCESS; the handle is closed with CloseHandle.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry);
BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry);

namespace win32 {
// Whether a snapshot name matches a wanted program name, ignoring case and ".exe" on
// either side ("kelvoviewer" matches "KelvoViewer.exe").
bool ProcessNameMatches(std::u16string_view exeFile, std::u16string_view wanted);
} // namespace win32

// ---- Shell execution -----------------------------------------------------------------------

// Show commands; a window header may carry the same block under the same guard.
#ifndef GLIMMORA_SHOW_COMMANDS
#define GLIMMORA_SHOW_COMMANDS
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;
#endif

constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_PNF = 3;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_OOM = 8;
constexpr int SE_ERR_NOASSOC = 31;

constexpr ULONG SEE_MASK_DEFAULT = 0x00000000;
constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x00000040;
constexpr ULONG SEE_MASK_FLAG_DDEWAIT = 0x00000100;
constexpr ULONG SEE_MASK_DOENVSUBST = 0x00000200;
constexpr ULONG SEE_MASK_FLAG_NO_UI = 0x00000400;
constexpr ULONG SEE_MASK_NOASYNC = 0x00000100;
constexpr ULONG SEE_MASK_NO_CONSOLE = 0x00008000;
constexpr ULONG SEE_MASK_WAITFORINPUTIDLE = 0x02000000;

struct SHELLEXECUTEINFOW {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void* lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    union {
        HANDLE hIcon;
        HANDLE hMonitor;
    };
    HANDLE hProcess;
};
using LPSHELLEXECUTEINFOW = SHELLEXECUTEINFOW*;

// Verbs NULL, "open", "explore" and "runas" (no elevation: it runs as "open"); other verbs
// give SE_ERR_NOASSOC. A program of the suite (or any executable file) runs as with
// CreateProcessW, with the parameters split by Windows' rules; documents, folders and URLs
// are handed to `xdg-open`, and the parameters are then ignored. Returns a value above 32
// on success, else an SE_ERR_* code (and the last error is set).
HINSTANCE ShellExecuteW(
    HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, int showCommand);
// With SEE_MASK_NOCLOSEPROCESS, hProcess is a waitable handle of the started process (for a
// document: of `xdg-open`, which may end before the document's program does).
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);

// ---- Command line and environment ----------------------------------------------------------

// This process's arguments (from /proc/self/cmdline), each quoted by Windows' rules where needed.
LPWSTR GetCommandLineW();
// Splits by the rules of CommandLineToArgvW. The array and its strings are one block from
// malloc(): free it with LocalFree (or free). An empty line gives the executable's path.
LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* argumentCount);

// Names are matched exactly first, then without regard to case. TEMP, TMP, USERPROFILE,
// APPDATA and LOCALAPPDATA have Linux answers when not set ($TMPDIR or /tmp, $HOME,
// $XDG_DATA_HOME or ~/.local/share).
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
// A null value removes the variable.
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
// Replaces %NAME% forms; unknown names stay as written. Returns the characters needed
// including the terminator.
DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size);
