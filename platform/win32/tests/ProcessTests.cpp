/*
 * Runs real child processes to check the Win32 process, mutex, shell, environment and module calls
 * on Linux. Most process tests build a command line for the helper program, start it through
 * RunChild and judge it by its exit code or by a file it wrote, which ReadArgs or ReadFile reads
 * back. Shell tests put their own xdg-open first in PATH and read its log. PATH and the other
 * variables belong to the whole process, so the tests that change them put them back or remove
 * them.
 */
#include "libloaderapi.h"
#include "processthreadsapi.h"
#include "synchapi.h"
#include "winutf.h"

#include "TempEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using glimmora::test::ReadFile;
using glimmora::test::TempEnvTest;
using glimmora::test::WriteFile;

namespace {

constexpr const char16_t* kChild = u"win32_testchild.exe";

// Takes the path's bytes as UTF-8, so names such as Korean ones reach the wide calls intact.
std::u16string Wide(const fs::path& path)
{
    return win32::FromUtf8(path.string());
}

// Runs the child with the command line and returns its exit code (or -1 when it did not start).
long RunChild(std::u16string commandLine, LPCWSTR folder = nullptr)
{
    // The command line was taken by value because CreateProcessW wants a writable buffer; the
    // caller's string, or a literal, is left alone.
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info {};
    if (!CreateProcessW(
            nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, folder, &startup, &info))
        return -1;
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
    // Once the process has ended its thread must have ended too, so a zero timeout is enough here.
    EXPECT_EQ(WaitForSingleObject(info.hThread, 0), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    // Both handles belong to the caller, and closing one does not close the other.
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return code;
}

// The child's "args" report: what main() received, then what it split from its command line.
struct ArgsReport {
    std::vector<std::string> received;
    std::vector<std::string> resplit;
};

// Each argument in the file ends with a NUL, and one newline separates the two lists, as in "x NUL
// a NUL newline x NUL a NUL". NULs are used because an argument may contain spaces or quotes.
ArgsReport ReadArgs(const fs::path& file)
{
    ArgsReport report;
    std::string text = ReadFile(file);
    auto* target = &report.received;
    size_t i = 0;
    while (i < text.size()) {
        // A newline counts as the separator only at the start of an entry and only while the first
        // list is being read. Inside an argument it is kept as text.
        if (text[i] == '\n' && target == &report.received) {
            target = &report.resplit;
            ++i;
            continue;
        }
        size_t end = text.find('\0', i);
        // An empty argument is a lone NUL: end equals i and an empty string is added, which the
        // case with a leading pair of quotes relies on.
        target->push_back(text.substr(i, end - i));
        i = end + 1;
    }
    return report;
}

class Processes : public TempEnvTest { };

TEST_F(Processes, CommandLineIsSplitByWindowsRules)
{
    // Each tail is what follows the program name, the "args" command and the output path. Where
    // backslashes come before a quote they count in pairs: four source characters for two
    // backslashes, then a quote, give one backslash and an opening quote.
    struct Case {
        std::u16string tail;
        std::vector<std::string> arguments;
    } cases[] = {
        { u"a b\tc", { "a", "b", "c" } },
        { u"\"a b\" c", { "a b", "c" } },
        { u"a\\\\b c\\", { "a\\\\b", "c\\" } }, // backslashes without a quote stay
        { u"\"a\\\"b\"", { "a\"b" } }, // \" is a quote mark
        { u"a\\\\\"b c\"", { "a\\b c" } }, // 2n backslashes and a quote: n, and the quote groups
        { u"a\\\\\\\"b", { "a\\\"b" } }, // 2n+1 backslashes and a quote: n and a quote mark
        { u"\"\" x", { "", "x" } },
        { u"사진\" 폴더\"", { "사진 폴더" } },
    };
    const fs::path out = tempDir() / "args out.txt";
    for (const auto& c : cases) {
        std::u16string line = u"win32_testchild.exe args \"" + Wide(out) + u"\" " + c.tail;
        // The child's exit code is expected to be its argument count, and the first three are the
        // program, "args" and the output path. The tail with a, b and c therefore gives 6.
        EXPECT_EQ(RunChild(line), static_cast<long>(3 + c.arguments.size())) << win32::ToUtf8(c.tail);
        auto report = ReadArgs(out);
        // Stops the test here if the report is short, because begin() + 3 below would otherwise
        // run past the end.
        ASSERT_GE(report.received.size(), 3u);
        EXPECT_EQ(report.received[0], "win32_testchild.exe");
        EXPECT_EQ(std::vector<std::string>(report.received.begin() + 3, report.received.end()), c.arguments)
            << win32::ToUtf8(c.tail);
        // GetCommandLineW quotes the arguments so that they split back the same.
        EXPECT_EQ(report.resplit, report.received) << win32::ToUtf8(c.tail);
    }
}

TEST_F(Processes, ProgramIsFoundWithOrWithoutFolderAndExe)
{
    // The helper is looked for beside the running test program, so the case with a full path
    // builds it from that folder, with a backslash before the name.
    const fs::path programFolder = fs::read_symlink("/proc/self/exe").parent_path();
    struct Case {
        std::u16string program;
        long code;
    } cases[] = {
        { u"win32_testchild.exe", 3 },
        { u"WIN32_TESTCHILD", -1 }, // Linux names keep their case
        { u"win32_testchild", 3 },
        { Wide(programFolder) + u"\\win32_testchild.exe", 3 },
        { u"no_such_program.exe", -1 },
    };
    // -1 is RunChild's own sign that the program did not start; 3 shows that it started and
    // received its arguments.
    for (const auto& c : cases)
        EXPECT_EQ(RunChild(u"\"" + c.program + u"\" exit 3"), c.code) << win32::ToUtf8(c.program);

    // With an application name given, the "x" is never looked up as a program. It only becomes the
    // child's first argument.
    std::u16string line = u"x exit 1";
    PROCESS_INFORMATION info {};
    EXPECT_FALSE(CreateProcessW(
        u"no_such_program.exe", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // The application name picks the program; the command line is still its argv.
    EXPECT_TRUE(CreateProcessW(kChild, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    EXPECT_EQ(code, 1u);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
}

TEST_F(Processes, CurrentDirectoryIsHonoured)
{
    const fs::path folder = tempDir() / "work dir";
    fs::create_directories(folder);
    const fs::path out = tempDir() / "cwd.txt";
    // The output path is absolute, so the child finds it whatever folder it was started in.
    EXPECT_EQ(RunChild(u"win32_testchild.exe cwd \"" + Wide(out) + u"\"", Wide(folder).c_str()), 0);
    EXPECT_EQ(ReadFile(out), folder.string());

    std::u16string line = u"win32_testchild.exe exit 0";
    PROCESS_INFORMATION info {};
    // A missing start folder fails the call itself, with ERROR_DIRECTORY to tell it from a missing
    // program.
    EXPECT_FALSE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
        Wide(tempDir() / "missing").c_str(), nullptr, &info));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
}

TEST_F(Processes, RunningChildIsSeenOpenedAndTerminated)
{
    // The "block" command keeps the child running until it is terminated below, so the checks in
    // between cannot race with its exit.
    std::u16string line = u"win32_testchild.exe block";
    PROCESS_INFORMATION info {};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW | DETACHED_PROCESS,
        nullptr, nullptr, nullptr, &info));
    EXPECT_EQ(GetProcessId(info.hProcess), info.dwProcessId);
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    // STILL_ACTIVE is an ordinary number returned with success, so the zero-timeout wait below
    // confirms that the process is running.
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WAIT_TIMEOUT);

    // The snapshot lists the child as "win32_testchild.exe", with this process as parent.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    PROCESSENTRY32W entry {};
    // dwSize has to be set before the first call, which uses it to check the structure.
    entry.dwSize = sizeof(entry);
    bool foundChild = false;
    bool foundSelf = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == info.dwProcessId) {
            foundChild = true;
            EXPECT_EQ(std::u16string(entry.szExeFile), u"win32_testchild.exe");
            // The child was started directly by this process, so no shell or helper may appear as
            // its parent.
            EXPECT_EQ(entry.th32ParentProcessID, GetCurrentProcessId());
            EXPECT_TRUE(win32::ProcessNameMatches(entry.szExeFile, u"WIN32_TestChild"));
        }
        if (entry.th32ProcessID == GetCurrentProcessId()) {
            foundSelf = true;
            EXPECT_TRUE(
                win32::ProcessNameMatches(entry.szExeFile, Wide(fs::read_symlink("/proc/self/exe").filename())));
            EXPECT_GE(entry.cntThreads, 1u);
        }
    }
    // The loop ends on FALSE for a failure as well as for the end of the list; the last error
    // tells which. It is read before any other call can change it.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(foundChild);
    EXPECT_TRUE(foundSelf);
    CloseHandle(snapshot);

    // Opens a second handle from the id alone. Ending the process through it must also show on the
    // handle that CreateProcessW gave.
    HANDLE opened = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, info.dwProcessId);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(TerminateProcess(opened, 5));
    HANDLE both[] = { info.hProcess, opened };
    // TRUE waits for both handles, and WAIT_OBJECT_0 then means that all of them are signalled.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, INFINITE), WAIT_OBJECT_0);
    for (HANDLE h : both) {
        GetExitCodeProcess(h, &code);
        EXPECT_EQ(code, 5u);
    }
    // A process that has already ended cannot be terminated again, even though the handle is still
    // open.
    EXPECT_FALSE(TerminateProcess(opened, 6));
    CloseHandle(opened);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
}

TEST_F(Processes, OpenProcessOfMissingIdFails)
{
    // Pid numbers above the kernel's limit never exist.
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 0x7FFFFFF0u), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Id 0 names no process that can be opened, so it must not be passed on as a process group or
    // as "this process".
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 0), nullptr);
}

TEST(ProcessNames, MatchIgnoresCaseAndExe)
{
    // Case and a trailing ".exe" on either side are ignored, but the rest must match in full:
    // "Kelvo" is only a prefix and does not match.
    struct Case {
        std::u16string exeFile;
        std::u16string wanted;
        bool match;
    } cases[] = {
        { u"KelvoViewer.exe", u"KELVOVIEWER.EXE", true },
        { u"KelvoViewer.exe", u"kelvoviewer", true },
        { u"KelvoViewer", u"KelvoViewer.exe", true },
        { u"KelvoViewer.exe", u"KelvoViewer2.exe", false },
        { u"KelvoViewer.exe", u"Kelvo", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(win32::ProcessNameMatches(c.exeFile, c.wanted), c.match) << win32::ToUtf8(c.wanted);
}

// ---- Named mutexes between processes ----------------------------------------------------------

TEST_F(Processes, NamedMutexIsSharedWithChild)
{
    // The name holds a backslash, a space, a slash and a colon, so it cannot serve as a file name
    // unchanged. The last part of the test looks at what became of it.
    const std::u16string name = u"Global\\glimmora test/mutex:1";
    const std::u16string quoted = u" \"" + name + u"\"";
    // The child's "openmutex" exits with 2 while the mutex does not exist and with 0 once it does.
    EXPECT_EQ(RunChild(u"win32_testchild.exe openmutex" + quoted), 2);
    EXPECT_EQ(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // TRUE makes this thread the owner at once, without a wait.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
    ASSERT_NE(mutex, nullptr);
    // The failed open above left ERROR_FILE_NOT_FOUND, so a fresh creation has to reset the last
    // error. Callers tell new from existing only by it.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(RunChild(u"win32_testchild.exe mutex" + quoted), 1); // ERROR_ALREADY_EXISTS there
    EXPECT_EQ(RunChild(u"win32_testchild.exe openmutex" + quoted), 0);
    EXPECT_EQ(RunChild(u"win32_testchild.exe trylock" + quoted), 3); // we own it
    EXPECT_TRUE(ReleaseMutex(mutex));
    // The same "trylock" gave 3 while the mutex was owned here; after the release the child can
    // take it.
    EXPECT_EQ(RunChild(u"win32_testchild.exe trylock" + quoted), 0);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); // the child let go again
    EXPECT_TRUE(ReleaseMutex(mutex));

    // "Local\" and no prefix name the same mutex.
    HANDLE second = CreateMutexW(nullptr, FALSE, u"Local\\glimmora test/mutex:1");
    // The first handle was made under "Global\", so the prefixes do not keep names apart here:
    // both lead to one mutex.
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(second);

    // This is the last open handle, so the name must disappear with it. The child then fails to
    // open the mutex and can create it anew.
    CloseHandle(mutex);
    EXPECT_EQ(RunChild(u"win32_testchild.exe openmutex" + quoted), 2);
    EXPECT_EQ(RunChild(u"win32_testchild.exe mutex" + quoted), 0);

    // The lock file sits in the runtime folder under a name without separators.
    std::vector<std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(m_env.runtimeDir()))
        if (item.is_regular_file())
            files.push_back(fs::relative(item.path(), m_env.runtimeDir()).string());
    // One file is left although the mutex was created by several processes and under two prefixes.
    // It outlasts the handles.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].rfind("glimmora/mutex-", 0), 0u) << files[0];
    // The search starts at 9, just past the eight letters of "glimmora" and its slash, so a slash
    // from the mutex name would be found.
    EXPECT_EQ(files[0].find('/', 9), std::string::npos) << files[0];
}

TEST_F(Processes, NamedMutexWaitsForOwnerInOtherProcess)
{
    const std::u16string name = u"glimmora-wait-test";
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    // A second open in this process shares the object; ownership still excludes other threads.
    HANDLE again = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.c_str());
    ASSERT_NE(again, nullptr);
    // Ownership is taken through one handle and tested through the other, which works only if both
    // refer to the same object.
    EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_OBJECT_0);
    DWORD other = 0;
    // A separate thread is needed because a mutex lets its owning thread in again. Joining at once
    // makes sure the result is written before it is read.
    std::thread([&] { other = WaitForSingleObject(mutex, 0); }).join();
    EXPECT_EQ(other, WAIT_TIMEOUT);
    // Released through the handle that was not used to take it; ownership belongs to the thread,
    // not to the handle.
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(again);
    CloseHandle(mutex);
}

TEST_F(Processes, NamedMutexAbandonedByEndedProcess)
{
    const std::u16string name = u"glimmora-abandon-test";
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(mutex, nullptr);
    // The child takes the mutex and ends without releasing it. The handle opened here beforehand
    // keeps the mutex in existence meanwhile.
    EXPECT_EQ(RunChild(u"win32_testchild.exe holdmutex " + name), 0);
    // WAIT_ABANDONED still grants ownership and only warns that the last owner ended while holding
    // the mutex, so a release has to follow.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(mutex));
    // Released properly this time: the next owner elsewhere is not told of abandonment.
    EXPECT_EQ(RunChild(u"win32_testchild.exe trylock " + name), 0);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
}

// ---- Shell execution -------------------------------------------------------------------------

class ShellExecution : public TempEnvTest {
protected:
    void SetUp() override
    {
        // A stand-in xdg-open that records its arguments, found first in PATH.
        const fs::path bin = tempDir() / "bin";
        // Writes one line per argument, so a path that was wrongly split at a space would show up
        // as several lines.
        WriteFile(bin / "xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$OPENED_LOG\"\n");
        // The file must be executable, or the search through PATH would pass over it and could
        // reach the system's xdg-open.
        chmod((bin / "xdg-open").c_str(), 0755);
        m_log = tempDir() / "opened.log";
        const char* path = getenv("PATH");
        // getenv may return null, and a std::string cannot be built from that.
        m_savedPath = path ? path : "";
        setenv("PATH", (bin.string() + ":" + m_savedPath).c_str(), 1);
        setenv("OPENED_LOG", m_log.c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", m_savedPath.c_str(), 1);
        unsetenv("OPENED_LOG");
    }

    // Runs ShellExecuteExW, waits for what it started and returns its exit code.
    DWORD RunAndWait(SHELLEXECUTEINFOW& info)
    {
        info.cbSize = sizeof(info);
        // Without this flag no process handle is returned and there would be nothing to wait for.
        // It is added to the caller's flags, not put in their place.
        info.fMask |= SEE_MASK_NOCLOSEPROCESS;
        EXPECT_TRUE(ShellExecuteExW(&info));
        // hInstApp is no real handle here: values above 32 mean success, and lower ones are error
        // codes.
        EXPECT_GT(reinterpret_cast<intptr_t>(info.hInstApp), 32);
        // A null handle gives a code that none of the tests expects, so the caller's comparison
        // fails instead of waiting on nothing.
        if (!info.hProcess)
            return 0xFFFFFFFF;
        WaitForSingleObject(info.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(info.hProcess, &code);
        CloseHandle(info.hProcess);
        return code;
    }

    fs::path m_log;
    std::string m_savedPath;
};

TEST_F(ShellExecution, DocumentsAndUrlsGoToXdgOpenAsOneArgument)
{
    // The space, the apostrophe and the double quotes would each break the name if it passed
    // through a shell or were split again.
    const fs::path photo = tempDir() / "my photo's \"best\".jpg";
    WriteFile(photo, "jpeg");
    struct Case {
        std::u16string file;
        LPCWSTR verb;
        std::string opened;
    } cases[] = {
        { Wide(photo), u"open", photo.string() },
        { Wide(tempDir()), u"explore", tempDir().string() },
        { u"https://example.invalid/a b?c=\"d\"&e", nullptr, "https://example.invalid/a b?c=\"d\"&e" },
        { u"mailto:someone@example.invalid", u"open", "mailto:someone@example.invalid" },
    };
    for (const auto& c : cases) {
        // Removes the previous case's log, so a case in which xdg-open never ran cannot pass on
        // old content.
        fs::remove(m_log);
        SHELLEXECUTEINFOW info {};
        info.lpVerb = c.verb;
        info.lpFile = c.file.c_str();
        // Parameters are meant for programs. For a document or an address they must not reach
        // xdg-open, and the exact match on the log would show them.
        info.lpParameters = u"ignored parameters";
        info.nShow = SW_SHOWNORMAL;
        EXPECT_EQ(RunAndWait(info), 0u);
        EXPECT_EQ(ReadFile(m_log), c.opened + "\n") << c.opened;
    }
}

TEST_F(ShellExecution, ProgramsRunWithSplitParameters)
{
    const fs::path out = tempDir() / "shell args.txt";
    SHELLEXECUTEINFOW info {};
    info.lpVerb = u"open";
    info.lpFile = kChild;
    std::u16string parameters = u"args \"" + Wide(out) + u"\" \"two words\" a\\\"b";
    info.lpParameters = parameters.c_str();
    info.nShow = SW_HIDE;
    // Five arguments are expected: the program, "args", the output path, "two words" and a"b,
    // where the escaped quote stays as text.
    EXPECT_EQ(RunAndWait(info), 5u);
    auto report = ReadArgs(out);
    ASSERT_EQ(report.received.size(), 5u);
    EXPECT_EQ(report.received[3], "two words");
    EXPECT_EQ(report.received[4], "a\"b");

    // A bare program name is also looked for in the given folder, as installers are started.
    const fs::path setup = tempDir() / "installer" / "Setup";
    // Exits with 7 only when its first argument is /S, so the 7 below proves both that the script
    // was found and that the parameter arrived.
    WriteFile(setup, "#!/bin/sh\n[ \"$1\" = /S ] && exit 7\nexit 1\n");
    chmod(setup.c_str(), 0755);
    SHELLEXECUTEINFOW silent {};
    // The file is called "Setup", without an extension, so the search has to try the name without
    // ".exe" as well, in the folder set as lpDirectory.
    silent.lpFile = u"Setup.exe";
    silent.lpParameters = u"/S";
    std::u16string folder = Wide(setup.parent_path());
    silent.lpDirectory = folder.c_str();
    EXPECT_EQ(RunAndWait(silent), 7u);
}

TEST_F(ShellExecution, FailuresGiveShellErrorCodes)
{
    // A missing file and a missing folder give different codes. In the fourth case the target
    // exists but the start folder does not, which counts as a missing path.
    struct Case {
        LPCWSTR verb;
        std::u16string file;
        std::u16string folder;
        intptr_t result;
        DWORD error;
    } cases[] = {
        { u"open", Wide(tempDir() / "missing.jpg"), u"", SE_ERR_FNF, ERROR_FILE_NOT_FOUND },
        { u"open", Wide(tempDir() / "no folder" / "a.jpg"), u"", SE_ERR_PNF, ERROR_PATH_NOT_FOUND },
        { u"open", u"missing_program.exe", u"", SE_ERR_FNF, ERROR_FILE_NOT_FOUND },
        { u"open", Wide(tempDir()), Wide(tempDir() / "nowhere"), SE_ERR_PNF, ERROR_PATH_NOT_FOUND },
        { u"print", Wide(tempDir()), u"", 31, 1155 }, // SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION
    };
    for (const auto& c : cases) {
        // ShellExecuteW returns its error as a small number in place of an instance handle, so the
        // result is compared as an integer.
        auto result = reinterpret_cast<intptr_t>(ShellExecuteW(
            nullptr, c.verb, c.file.c_str(), nullptr, c.folder.empty() ? nullptr : c.folder.c_str(), SW_SHOW));
        EXPECT_EQ(result, c.result) << win32::ToUtf8(c.file);
        EXPECT_EQ(GetLastError(), c.error) << win32::ToUtf8(c.file);
    }
    // None of the failing cases may have reached xdg-open, which would have created the log.
    EXPECT_FALSE(fs::exists(m_log));
}

// ---- Command line and environment -----------------------------------------------------------

TEST(CommandLine, SplitsLikeCommandLineToArgvW)
{
    // In the case with "a""b" c, the doubled quote gives a quote mark and ends the quoted part, b
    // follows outside, and the next quote opens a new part that runs to the end. The space before
    // c is therefore kept and the argument is a"b c.
    struct Case {
        std::u16string line;
        std::vector<std::u16string> arguments;
    } cases[] = {
        { u"\"C:\\Program Files\\Velora\\x.exe\" -add \"C:\\a b\\c.jpg\"",
            { u"C:\\Program Files\\Velora\\x.exe", u"-add", u"C:\\a b\\c.jpg" } },
        { u"C:\\dir\\x.exe \"trailing\\\\\"", { u"C:\\dir\\x.exe", u"trailing\\" } },
        { u"x\\\"y a", { u"x\\y a" } }, // the program name keeps backslashes; quotes only group
        { u"  x   a  ", { u"x", u"a" } },
        { u"x \"a\"\"b\" c", { u"x", u"a\"b c" } }, // "" in quotes: a quote mark, and the quotes end
        { u"x \"unterminated quote", { u"x", u"unterminated quote" } },
    };
    for (const auto& c : cases) {
        int count = -1;
        LPWSTR* argv = CommandLineToArgvW(c.line.c_str(), &count);
        ASSERT_NE(argv, nullptr);
        std::vector<std::u16string> got(argv, argv + count);
        EXPECT_EQ(got, c.arguments) << win32::ToUtf8(c.line);
        // The array ends with a null pointer after the last argument, as main's argv does.
        EXPECT_EQ(argv[count], nullptr);
        // The strings lie in the same block as the array of pointers, so one free releases
        // everything.
        free(argv);
    }
    int count = 0;
    // An empty line does not give an empty list: the running program's full path comes back as the
    // only argument.
    LPWSTR* argv = CommandLineToArgvW(u"", &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(win32::ToUtf8(argv[0]), fs::read_symlink("/proc/self/exe").string());
    free(argv);
}

TEST(CommandLine, OwnCommandLineStartsWithProgram)
{
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    ASSERT_GE(count, 1);
    // Only the file names are compared, because the program may have been started with a relative
    // path.
    EXPECT_EQ(fs::path(win32::ToUtf8(argv[0])).filename(), fs::read_symlink("/proc/self/exe").filename());
    free(argv);
}

class Environment : public TempEnvTest { };

TEST_F(Environment, GetSetAndBufferSizes)
{
    // The Korean syllable is one UTF-16 unit but three UTF-8 bytes. The value is 7 units long, so
    // a length counted in bytes would show up as 9.
    ASSERT_TRUE(SetEnvironmentVariableW(u"GLIMMORA_TEST_VAR", u"값 value"));
    WCHAR buffer[32];
    EXPECT_EQ(GetEnvironmentVariableW(u"GLIMMORA_TEST_VAR", buffer, 32), 7u);
    EXPECT_EQ(std::u16string(buffer), u"값 value");
    EXPECT_EQ(GetEnvironmentVariableW(u"glimmora_test_var", buffer, 32), 7u); // names ignore case
    EXPECT_EQ(GetEnvironmentVariableW(u"GLIMMORA_TEST_VAR", buffer, 7), 8u); // too small: size needed
    EXPECT_EQ(GetEnvironmentVariableW(u"GLIMMORA_TEST_VAR", buffer, 8), 7u); // exactly the size needed
    // The two kinds of result differ by the terminator: 7 when the value was copied, 8 as the size
    // a buffer must have. A result not below the given size therefore means that nothing usable
    // was copied.
    EXPECT_EQ(GetEnvironmentVariableW(u"GLIMMORA_TEST_VAR", nullptr, 0), 8u);

    // A null value removes the variable instead of setting it to an empty string.
    ASSERT_TRUE(SetEnvironmentVariableW(u"GLIMMORA_TEST_VAR", nullptr));
    EXPECT_EQ(GetEnvironmentVariableW(u"GLIMMORA_TEST_VAR", buffer, 32), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
    // An equals sign separates name and value in the environment, so a name containing one is
    // refused.
    EXPECT_FALSE(SetEnvironmentVariableW(u"A=B", u"x"));
}

TEST_F(Environment, WindowsFoldersHaveLinuxAnswers)
{
    WCHAR buffer[1024];
    // The length is asserted first because the buffer starts uninitialised and holds nothing to
    // convert when the call fails.
    ASSERT_GT(GetEnvironmentVariableW(u"TEMP", buffer, 1024), 0u);
    EXPECT_EQ(win32::ToUtf8(buffer), tempDir().string());
    ASSERT_GT(GetEnvironmentVariableW(u"LocalAppData", buffer, 1024), 0u);
    EXPECT_EQ(win32::ToUtf8(buffer), m_env.dataHome().string());
}

TEST_F(Environment, ExpandsPercentForms)
{
    SetEnvironmentVariableW(u"GLIMMORA_A", u"alpha");
    SetEnvironmentVariableW(u"GLIMMORA_B", u"beta");
    // A name that is not set stays in the text as written, and its closing percent sign may open
    // the next name. In the fifth case "%NO_SUCH_VAR_X" is copied, then "%GLIMMORA_B%" is read as
    // a variable and gives "beta".
    struct Case {
        std::u16string source;
        std::u16string expanded;
    } cases[] = {
        { u"%GLIMMORA_A%\\x", u"alpha\\x" },
        { u"%GLIMMORA_A%%GLIMMORA_B%", u"alphabeta" },
        { u"%NO_SUCH_VAR_X%\\%GLIMMORA_B%", u"%NO_SUCH_VAR_X%\\beta" },
        { u"100% sure", u"100% sure" },
        { u"%NO_SUCH_VAR_X%GLIMMORA_B%", u"%NO_SUCH_VAR_Xbeta" }, // the unused '%' opens the next name
        { u"%%", u"%%" },
        { u"", u"" },
    };
    for (const auto& c : cases) {
        // The first call only measures, and its count includes the terminator: "alpha\x" has 7
        // characters and needs 8, and an empty source still needs 1.
        DWORD needed = ExpandEnvironmentStringsW(c.source.c_str(), nullptr, 0);
        EXPECT_EQ(needed, c.expanded.size() + 1) << win32::ToUtf8(c.source);
        // Filled with question marks so that a missing terminator would show as extra characters
        // in the comparison.
        std::u16string out(needed, u'?');
        EXPECT_EQ(ExpandEnvironmentStringsW(c.source.c_str(), out.data(), needed), needed);
        EXPECT_EQ(std::u16string(out.c_str()), c.expanded) << win32::ToUtf8(c.source);
    }
    SetEnvironmentVariableW(u"GLIMMORA_A", nullptr);
    SetEnvironmentVariableW(u"GLIMMORA_B", nullptr);
    char16_t untouched[4] = u"abc";
    // Clears the last error so that the code checked below must come from the failed call, which
    // also has to leave the buffer as it was.
    SetLastError(0);
    EXPECT_EQ(ExpandEnvironmentStringsW(nullptr, untouched, 4), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(std::u16string(untouched), u"abc");
}

TEST_F(Environment, ChildInheritsChangedEnvironment)
{
    // The child's shell-less start passes this process's environment as it is now.
    const fs::path out = tempDir() / "env.txt";
    // Set through the Win32 call and read by a real shell script, so the change has to reach the
    // environment that children inherit.
    SetEnvironmentVariableW(u"OPENED_LOG", Wide(out).c_str());
    const fs::path script = tempDir() / "envtool";
    WriteFile(script, "#!/bin/sh\nprintf '%s' \"$GLIMMORA_CHILD_VALUE\" > \"$OPENED_LOG\"\n");
    chmod(script.c_str(), 0755);
    SetEnvironmentVariableW(u"GLIMMORA_CHILD_VALUE", u"from parent");
    // The path is quoted so that a space in the temporary folder could not split it.
    std::u16string line = u"\"" + Wide(script) + u"\"";
    PROCESS_INFORMATION info {};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    // The script prints without a newline, so the file must match the value exactly. The wait
    // above makes sure that it is fully written.
    EXPECT_EQ(ReadFile(out), "from parent");
    SetEnvironmentVariableW(u"GLIMMORA_CHILD_VALUE", nullptr);
    SetEnvironmentVariableW(u"OPENED_LOG", nullptr);
}

// ---- Modules ---------------------------------------------------------------------------------

TEST(Modules, FileNameTruncatesAsWindows)
{
    const std::u16string exe = Wide(fs::read_symlink("/proc/self/exe"));
    // Exactly large enough for the path and its terminator, which tests the limit at which nothing
    // is cut.
    std::vector<WCHAR> buffer(exe.size() + 1, u'?');
    // On success the returned length leaves the terminator out.
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size())), exe.size());
    EXPECT_EQ(std::u16string(buffer.data()), exe);
    EXPECT_EQ(
        GetModuleFileNameW(GetModuleHandleW(nullptr), buffer.data(), static_cast<DWORD>(buffer.size())), exe.size());

    // One character short: cut to size-1 characters and a terminator.
    const auto small = static_cast<DWORD>(exe.size());
    // When the path is cut, the buffer size itself is returned and not the number of characters
    // kept. For a path of 30 characters and a buffer of 30, the buffer holds 29 and a terminator,
    // and 30 comes back.
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer.data(), small), small);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(buffer.data()), exe.substr(0, small - 1));
}

int Add(int a, int b)
{
    return a + b;
}

int Twice(int a)
{
    return 2 * a;
}

TEST(Modules, StandInLibrariesResolveSymbolsAndOrdinals)
{
    // One symbol is registered by name and the other as "#5", the form used for an export that is
    // found by its number.
    win32::RegisterModule(u"TestStandIn.dll", { { "Add", &Add }, { "#5", &Twice } });

    EXPECT_EQ(LoadLibraryW(u"NoSuchLibrary.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

    // The folder does not exist here and the case differs, so only the file name may count,
    // compared without regard to case.
    HMODULE module = LoadLibraryW(u"C:\\Program Files\\Velora\\teststandin.DLL");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(GetModuleHandleW(u"TestStandIn"), module);
    auto add = reinterpret_cast<int (*)(int, int)>(GetProcAddress(module, "Add"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 3), 5);
    // An ordinal is passed as a small integer in place of the name pointer, so the lookup must
    // recognise it by value and never read it as a string. Here 5 leads to the "#5" entry.
    auto twice
        = reinterpret_cast<int (*)(int)>(GetProcAddress(module, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(5))));
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice(21), 42);
    EXPECT_EQ(GetProcAddress(module, "Missing"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    // One LoadLibraryW call is matched by one successful FreeLibrary. GetModuleHandleW above added
    // no reference, so the second call has nothing left to release.
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_FALSE(FreeLibrary(module));
    EXPECT_EQ(GetModuleHandleW(u"kernel32"), nullptr);
}

} // namespace
