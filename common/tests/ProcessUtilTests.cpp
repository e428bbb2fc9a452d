/*
 * Runs real child processes to check the helpers that find, end and start programs by name or
 * path. The fixture copies /bin/sleep under a name of its own for each test process, and
 * StartSleeper launches that copy and records the handle so that TearDown can end it.
 * MakeInstaller writes a shell script that notes its arguments and working folder in ran.txt,
 * which the tests read back to learn how the program was started. The results therefore depend on
 * a system with /bin/sh and /bin/sleep.
 */
#include "common/system/ProcessUtil.h"

#include "TempEnv.h"

#include "handleapi.h"
#include "processthreadsapi.h"
#include "synchapi.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace common;

namespace fs = std::filesystem;
using glimmora::test::WriteFile;

namespace {

// Programs with names no other process has, so that ending them by name hits only ours.
class ProcessHelpers : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        // The process id keeps two copies of this test program, running side by side, from ending
        // each other's sleepers.
        m_name = "UtilSleeper" + std::to_string(getpid());
        m_sleeper = tempDir() / m_name;
        fs::copy_file("/bin/sleep", m_sleeper);
        chmod(m_sleeper.c_str(), 0755);
    }
    void TearDown() override
    {
        // Cleans up even after a failed assertion. The handles belong to this list, so a test must
        // not close one that StartSleeper returned.
        for (HANDLE h : m_started) {
            TerminateProcess(h, 0);
            WaitForSingleObject(h, 5000);
            CloseHandle(h);
        }
    }

    std::u16string Name() const { return win32::FromUtf8(m_name); }
    std::u16string Wide(const fs::path& path) const { return win32::FromUtf8(path.string()); }

    HANDLE StartSleeper()
    {
        SHELLEXECUTEINFOW info {};
        // Must stay alive until ShellExecuteExW returns, because lpFile points into it.
        std::u16string file = Wide(m_sleeper);
        info.cbSize = sizeof info;
        // Asks for hProcess to be filled in; without it there would be no handle to wait on or
        // end.
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpFile = file.c_str();
        info.lpParameters = u"60";
        EXPECT_TRUE(ShellExecuteExW(&info));
        m_started.push_back(info.hProcess);
        return info.hProcess;
    }

    // A stand-in installer in its own folder: records its arguments and folder, exits with 7.
    fs::path MakeInstaller(const std::string& body = "exit 7")
    {
        fs::path setup = tempDir() / "install dir" / "Setup";
        // The record is written before the body runs, so it exists even when the body exits or
        // replaces the shell. The space in "install dir" makes the run fail if a path is split at
        // blanks.
        WriteFile(setup,
            "#!/bin/sh\nprintf '%s|%s' \"$*\" \"$(pwd)\" > \"" + (tempDir() / "ran.txt").string() + "\"\n" + body
                + "\n");
        chmod(setup.c_str(), 0755);
        return setup;
    }

    std::string m_name;
    fs::path m_sleeper;
    std::vector<HANDLE> m_started;
};

TEST_F(ProcessHelpers, FindsProcessesByNameIgnoringCase)
{
    HANDLE process = StartSleeper();
    ASSERT_NE(process, nullptr);
    std::u16string upper = win32::FromUtf8(m_name);
    // Shifts ASCII letters alone, so "UtilSleeper12" becomes "UTILSLEEPER12" and the digits stay.
    for (char16_t& c : upper)
        c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
    EXPECT_EQ(FindProcessIdByName((upper + u".EXE").c_str()), GetProcessId(process));
    EXPECT_EQ(FindProcessIdByName(Name().c_str()), GetProcessId(process));
    // One letter more finds nothing: the whole name has to match, not just its beginning.
    EXPECT_EQ(FindProcessIdByName((Name() + u"x").c_str()), static_cast<DWORD>(-1));
    EXPECT_EQ(FindProcessIdByName(u""), static_cast<DWORD>(-1));
}

TEST_F(ProcessHelpers, EndsProcessesByName)
{
    EXPECT_TRUE(EndProcessByName((Name() + u".exe").c_str())); // none running
    HANDLE process = StartSleeper();
    EXPECT_TRUE(EndProcessByName((Name() + u".exe").c_str()));
    // A wait of 0 ms succeeds only if the process is already gone when EndProcessByName returns.
    EXPECT_EQ(WaitForSingleObject(process, 0), WAIT_OBJECT_0);

    StartSleeper();
    StartSleeper();
    StartSleeper();
    EXPECT_TRUE(KillProcessesByName(Name().c_str()));
    EXPECT_EQ(FindProcessIdByName(Name().c_str()), static_cast<DWORD>(-1));
}

TEST_F(ProcessHelpers, TerminateAndWaitGivesTheExitCode)
{
    EXPECT_EQ(TerminateAndWait(nullptr), STILL_ACTIVE);
    HANDLE process = StartSleeper();
    EXPECT_EQ(TerminateAndWait(process), 0u);
}

TEST_F(ProcessHelpers, RunsInstallersSilentlyInTheirFolder)
{
    fs::path setup = MakeInstaller();
    EXPECT_EQ(RunInstallerSilently(Wide(setup).c_str()), 7u);
    EXPECT_EQ(glimmora::test::ReadFile(tempDir() / "ran.txt"), "/S|" + setup.parent_path().string());

    fs::remove(tempDir() / "ran.txt");
    // The file on disk is "Setup", so the ".exe" in the request must not stop it from being found.
    // The old record was removed first, so a new one proves a second run.
    EXPECT_EQ(RunSilentAndWait(u"Setup.exe", Wide(setup.parent_path()).c_str()), 7u);
    EXPECT_TRUE(fs::exists(tempDir() / "ran.txt"));

    EXPECT_EQ(RunSilentAndWait(u"NoSuchSetup.exe", Wide(setup.parent_path()).c_str()), kRunFailed);
    EXPECT_EQ(RunInstallerSilently(Wide(tempDir() / "nowhere" / "Setup").c_str()), kRunFailed);
}

TEST_F(ProcessHelpers, SilentRunGivesUpAtItsTimeOut)
{
    // The installer turns into our sleeper, so that it can be ended by name afterwards.
    fs::path setup = MakeInstaller("exec \"" + m_sleeper.string() + "\" 60");
    // The script lasts 60 seconds against a limit of 50 ms. Giving up leaves it running, which is
    // why it is ended by name next.
    EXPECT_EQ(RunInstallerSilently(Wide(setup).c_str(), 50), STILL_ACTIVE);
    EXPECT_TRUE(KillProcessesByName(Name().c_str()));
}

TEST_F(ProcessHelpers, StartsProgramsWithTheirHandle)
{
    fs::path setup = MakeInstaller("exit 3");
    SHELLEXECUTEINFOW record {};
    ASSERT_TRUE(StartProgramInItsFolder(record, Wide(setup).c_str()));
    ASSERT_NE(record.hProcess, nullptr);
    EXPECT_EQ(record.nShow, SW_SHOWNORMAL);
    EXPECT_EQ(WaitForSingleObject(record.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(record.hProcess, &code);
    EXPECT_EQ(code, 3u);
    // The caller owns the handle that StartProgramInItsFolder leaves in the record.
    CloseHandle(record.hProcess);
    // No parameters: the program ran without any.
    EXPECT_EQ(glimmora::test::ReadFile(tempDir() / "ran.txt"), "|" + setup.parent_path().string());
}

} // namespace
