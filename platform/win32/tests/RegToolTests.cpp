/*
 * Runs the registry command-line tool as a separate process and compares its exit code and
 * standard output with the registry that the test process sees through the API. Run builds a shell
 * command, reads the pipe to its end and turns the wait status into an exit code. Both processes
 * reach the same database through the test's environment, so each test also checks that one side's
 * writes are visible to the other.
 */
#include "RegTestSupport.h"

#include <cstdio>

#include <sys/wait.h>

namespace {

using regtest::DwordBytes;
using regtest::ReadValue;
using regtest::WideBytes;
using regtest::WriteValue;

class RegTool : public regtest::RegTest {
protected:
    // An exitCode of -1 means that the pipe could not be opened or that the command did not exit
    // normally.
    struct Result {
        int exitCode { -1 };
        std::string out;
    };

    // Runs glimmora-reg with the test's environment (its XDG_CONFIG_HOME).
    Result Run(const std::vector<std::string>& args)
    {
        // Single quotes keep backslashes, spaces and empty arguments intact through the shell, so
        // an argument must not itself contain a single quote.
        std::string command = "'" GLIMMORA_REGTOOL "'";
        for (const auto& arg : args)
            command += " '" + arg + "'";
        command += " 2>/dev/null";
        Result result;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return result;
        char buffer[256];
        size_t got = 0;
        // Output is drained before pclose, because a child that still has output to write could
        // otherwise block or be ended by a broken pipe.
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            result.out.append(buffer, got);
        int status = pclose(pipe);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }
};

constexpr const char* kProductKey = "HKLM\\SOFTWARE\\Tessaly Corporation\\Glimmora";

TEST_F(RegTool, WritesWhatTheProgramsRead)
{
    ASSERT_EQ(Run({ "set-sz", kProductKey, "InstallDir", "/opt/글리모라 app" }).exitCode, 0);
    ASSERT_EQ(Run({ "set-sz", kProductKey, "Install Language", "1042" }).exitCode, 0);

    HKEY key = Open(u"SOFTWARE\\Tessaly Corporation\\Glimmora", KEY_READ, HKEY_LOCAL_MACHINE);
    ASSERT_NE(key, nullptr);
    auto language = ReadValue(key, u"Install Language");
    EXPECT_EQ(language.type, REG_SZ);
    EXPECT_EQ(language.data, WideBytes(u"1042")); // (4 + 1) * 2 bytes
    EXPECT_EQ(ReadValue(key, u"InstallDir").data, WideBytes(u"/opt/글리모라 app"));
}

TEST_F(RegTool, CommandsAndExitCodes)
{
    HKEY key = Key(u"Software\\Tessaly Corporation\\Glimmora\\Environ");
    ASSERT_EQ(WriteValue(key, u"AutoRotate", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);
    ASSERT_EQ(WriteValue(key, u"LoginID", REG_SZ, WideBytes(u"사용자")), ERROR_SUCCESS);

    // The cases run in order on one database and build on each other: Counter is set to 0x10, read
    // back as 16, deleted, and then its absence gives exit code 1.
    const std::string environKey = "HKCU\\Software\\Tessaly Corporation\\Glimmora\\Environ";
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out;
    } cases[] = {
        { { "list", "HKCU\\Software\\Tessaly Corporation\\Glimmora" }, 0, "Environ\\\n" },
        { { "list", environKey }, 0, "AutoRotate (type 4)\nLoginID (type 1)\n" },
        { { "get", environKey, "autorotate" }, 0, "1\n" },
        { { "get", "hkey_current_user\\SOFTWARE\\TESSALY CORPORATION\\glimmora\\environ\\", "LoginID" }, 0,
            "사용자\n" },
        { { "get", environKey, "Missing" }, 1, "" },
        { { "get", "HKCU\\Software\\Nowhere", "x" }, 1, "" },
        { { "set-dword", environKey, "Counter", "0x10" }, 0, "" },
        { { "get", environKey, "Counter" }, 0, "16\n" },
        { { "set-sz", environKey, "", "default text" }, 0, "" },
        { { "get", environKey, "" }, 0, "default text\n" },
        { { "delete-value", environKey, "Counter" }, 0, "" },
        { { "get", environKey, "Counter" }, 1, "" },
        { { "get", "HKXX\\Software", "x" }, 2, "" },
        { { "set-dword", environKey, "Bad", "12abc" }, 2, "" },
        { { "bogus", environKey }, 2, "" },
        { { "delete-tree", "HKCU" }, 2, "" },
        { { "delete-tree", "HKCU\\Software\\Tessaly Corporation" }, 0, "" },
        { { "get", environKey, "AutoRotate" }, 1, "" },
        { { "delete-tree", "HKCU\\Software\\Tessaly Corporation" }, 0, "" },
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const auto& a : c.args)
            trace += a + " ";
        SCOPED_TRACE(trace);
        auto result = Run(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.out, c.out);
    }
    // The deletion happened in the other process, while this one still holds the key it created.
    EXPECT_FALSE(Exists(u"Software\\Tessaly Corporation"));
    EXPECT_TRUE(Exists(u"Software"));
}

} // namespace
