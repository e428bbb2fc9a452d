/*
 * Starts real programs through win32::StartProgram and checks that arguments arrive unchanged,
 * that a stray open descriptor stays behind, and that a relative or missing path gives a null
 * handle with its own error code.
 */
#include "win32/ProgramStart.h"

#include "TempEnv.h"
#include "handleapi.h"
#include "synchapi.h"
#include "processthreadsapi.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

class ProgramStartTest : public glimmora::test::TempEnvTest { };

TEST_F(ProgramStartTest, ArgumentsArriveExactlyAndNoDescriptorIsInherited)
{
    // A descriptor without close-on-exec, as a library might leave one.
    const int leaked = open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 0);
    const int high = dup2(leaked, 77);
    ASSERT_EQ(high, 77);
    const std::string out = (tempDir() / "out").string();
    // sh -c takes the first word after the script as $0, so the out path is the redirect target
    // and "$@" holds just the three arguments under test.
    const std::u16string script = u"printf '%s|' \"$@\" > \"$0\"; ls /proc/self/fd >> \"$0\"";
    HANDLE process = win32::StartProgram({ u"/bin/sh",
        { u"-c", script, std::u16string(out.begin(), out.end()), u"a -import", u"\"quoted\" b", u"$HOME" } });
    ASSERT_TRUE(process);
    EXPECT_EQ(WaitForSingleObject(process, 20000), WAIT_OBJECT_0);
    DWORD code = 1;
    EXPECT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, 0u);
    CloseHandle(process);
    close(leaked);
    close(high);
    const std::string text = glimmora::test::ReadFile(out);
    // printf writes no newline, so the first line of ls, 0, joins it: hence the final |0.
    EXPECT_EQ(text.substr(0, text.find('\n')), "a -import|\"quoted\" b|$HOME|0");
    EXPECT_EQ(text.find("\n77\n"), std::string::npos) << text;
}

TEST_F(ProgramStartTest, ARelativeOrMissingProgramFails)
{
    EXPECT_EQ(win32::StartProgram({ u"sh", {} }), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(win32::StartProgram({ u"/nonexistent/program", {} }), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

} // namespace
