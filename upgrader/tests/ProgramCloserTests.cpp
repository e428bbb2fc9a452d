// Closing running programs for real: stand-ins for KelvoViewer copied into an install folder,
// talking over the suite's channel.

#include "upgrader/ProgramCloser.h"
#include "upgrader/UpgraderLog.h"

#include "TempEnv.h"
#include "userchannel.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The current environment as a null-terminated list of "NAME=value" strings. POSIX leaves its
// declaration to the program.
extern char** environ;

using namespace upgrader;
namespace fs = std::filesystem;

namespace {

struct Child {
    pid_t pid { -1 };
    // Waits for the child's "ready" line (or its end).
    bool Ready(int out)
    {
        char c = 0;
        std::string line;
        // A read of 0 at end of file also ends the loop, so a child that dies before printing
        // gives an incomplete line and false.
        while (read(out, &c, 1) == 1 && c != '\n')
            line += c;
        close(out);
        return line == "ready";
    }
    int status { 0 };
    bool Ended()
    {
        // WNOHANG makes waitpid return 0 while the child still runs. A true result has also reaped
        // the child, so a later Wait changes nothing in status.
        return waitpid(pid, &status, WNOHANG) == pid;
    }
    void Wait() { waitpid(pid, &status, 0); }
};

// The children's libraries keep memory to the end: the leak check is for the tests' own code.
std::vector<std::string> ChildEnvironment()
{
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("ASAN_OPTIONS=", 0) != 0)
            variables.push_back(*e);
    // The inherited setting is left out above, so the child sees one ASAN_OPTIONS entry and not
    // two that disagree.
    variables.push_back("ASAN_OPTIONS=detect_leaks=0");
    return variables;
}

Child Start(const fs::path& program, const std::vector<std::string>& args, bool waitReady)
{
    std::vector<std::string> variables = ChildEnvironment();
    std::vector<char*> envp;
    // envp points into the strings of `variables`, so the loop takes references and the vector
    // must stay unchanged until posix_spawn returns.
    for (auto& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    int pipeFds[2];
    // With O_CLOEXEC both ends close when a child starts its program. The dup2 copy on standard
    // output does not inherit the flag and stays open, so no later child holds this pipe.
    EXPECT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    std::vector<char*> argv { const_cast<char*>(program.c_str()) };
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Child child;
    EXPECT_EQ(posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go before Ready reads, or a child that died early would never
    // give an end of file and the test would hang.
    close(pipeFds[1]);
    if (waitReady)
        EXPECT_TRUE(child.Ready(pipeFds[0]));
    else
        close(pipeFds[0]);
    return child;
}

class Closer : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        UseLogFolderForTests(tempDir().string());
        fs::create_directories(install);
        fs::create_directories(elsewhere);
        // The two copies have the same bytes and the same name, so the folder is all that tells
        // them apart.
        fs::copy_file(UPGRADER_TESTVIEWER, install / "KelvoViewer");
        fs::copy_file(UPGRADER_TESTVIEWER, elsewhere / "KelvoViewer");
    }
    void TearDown() override { user::LeaveChannel(); }
    const std::vector<std::string> names { "KelvoViewer", "KelvoEditor" };
    fs::path install { tempDir() / "install" };
    fs::path elsewhere { tempDir() / "elsewhere" };
};

TEST_F(Closer, OnlyTheInstalledExecutableOfThisUserIsFound)
{
    Child mine = Start(install / "KelvoViewer", {}, true);
    Child other = Start(elsewhere / "KelvoViewer", {}, true);
    const auto found = FindInstalledPrograms(install.string(), names);
    // Both copies are running under one user and one name here, so a count of 1 shows that the
    // folder is compared too.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], mine.pid);
    kill(mine.pid, SIGKILL);
    kill(other.pid, SIGKILL);
    mine.Wait();
    other.Wait();
}

TEST_F(Closer, AViewerThatClosesWhenAskedAndOneThatDoesNot)
{
    Child polite = Start(install / "KelvoViewer", {}, true);
    Child other = Start(elsewhere / "KelvoViewer", { "stubborn" }, true);
    // The first bound is long, so a slow exit is not taken for a refusal. For the stubborn viewer
    // below it is 300, because there the request is expected to fail.
    EXPECT_TRUE(CloseInstalledPrograms(install.string(), names, CloseBounds { 20000, 5000, 5000 }));
    polite.Wait();
    // Closed by the request, not by a signal.
    EXPECT_TRUE(WIFEXITED(polite.status));
    EXPECT_EQ(WEXITSTATUS(polite.status), 0);

    Child stubborn = Start(install / "KelvoViewer", { "stubborn" }, true);
    EXPECT_TRUE(CloseInstalledPrograms(install.string(), names, CloseBounds { 300, 20000, 20000 }));
    stubborn.Wait();
    EXPECT_TRUE(WIFSIGNALED(stubborn.status));
    // SIGTERM and not SIGKILL: the stubborn viewer ignores the request but still ends at the
    // milder signal.
    EXPECT_EQ(WTERMSIG(stubborn.status), SIGTERM);
    // The same program elsewhere was left alone.
    EXPECT_FALSE(other.Ended());
    kill(other.pid, SIGKILL);
    other.Wait();
}

TEST_F(Closer, AProgramThatCannotBeAskedIsNeverSignalled)
{
    // It has a wanted name in the install folder but runs plain sleep, which knows nothing of the
    // suite's channel and cannot answer a request.
    fs::copy_file("/bin/sleep", install / "KelvoEditor");
    // sleep prints no "ready" line, so waiting for one would fail. The listing is polled instead,
    // up to 1000 times with 1 ms pauses.
    Child silent = Start(install / "KelvoEditor", { "600" }, false);
    // It is listed once it runs the copied program.
    for (int i = 0; i < 1000 && FindInstalledPrograms(install.string(), names).empty(); ++i)
        usleep(1000);
    ASSERT_EQ(FindInstalledPrograms(install.string(), names).size(), 1u);
    EXPECT_FALSE(CloseInstalledPrograms(install.string(), names, CloseBounds { 100, 100, 100 }));
    EXPECT_FALSE(silent.Ended());
    kill(silent.pid, SIGKILL);
    silent.Wait();
}

} // namespace
