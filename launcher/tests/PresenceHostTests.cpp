/*
 * Tests the host at two levels. Framing, answers and manifest texts are checked by calling the
 * functions directly; the streams, exit codes and command line are checked on the built program,
 * LAUNCHER_PROGRAM, started as a child by Host. Requests are packed with Framed and the child's
 * output is taken apart with Unframe, which uses the launcher's own ReadMessage. A test with a
 * child closes its input before it reads the output or waits for the exit, since the host serves
 * until its input ends.
 */
#include "launcher/LauncherProgram.h"
#include "launcher/PresenceHost.h"

#include "TempEnv.h"
#include "winutf.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <regex>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. Host passes it on, so the child sees the same HOME
// as the test and writes where HostManifests says.
extern char** environ;

using namespace launcher;
namespace fs = std::filesystem;

namespace {

// Takes the length apart from the body so that a case can state a wrong one. The bytes are copied
// in native order, as ReadMessage expects them.
std::string Framed(const std::string& body, uint32_t length)
{
    std::string out(sizeof length, '\0');
    std::memcpy(out.data(), &length, sizeof length);
    return out + body;
}

std::string Framed(const std::string& body)
{
    return Framed(body, static_cast<uint32_t>(body.size()));
}

// A parse failure is recorded with the text but does not stop the test, because a function
// returning a value cannot use a fatal assertion.
Json::Value Parse(const std::string& text)
{
    Json::Value v;
    std::istringstream in(text);
    std::string errors;
    EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &v, &errors)) << text;
    return v;
}

TEST(Messages, ReadingFramesAtTheirBoundaries)
{
    struct Case {
        const char* name;
        std::string input;
        ReadResult result;
        std::string message;
    };
    // The two zero-byte cases would look like a length of 0 if only the value were tested. "A cut
    // body" states 5 bytes and brings 2. The last two sit on either side of kMaxRequestBytes, 64 *
    // 1024 = 65536.
    const Case cases[] = {
        { "a message", Framed("{}"), ReadResult::Message, "{}" },
        { "an empty message", Framed(""), ReadResult::Message, "" },
        { "nothing", "", ReadResult::End, "" },
        { "half a length", std::string(2, '\x01'), ReadResult::Broken, "" },
        { "half of a zero length", std::string(2, '\0'), ReadResult::Broken, "" },
        { "three bytes of a zero length", std::string(3, '\0'), ReadResult::Broken, "" },
        { "a cut body", Framed("{}", 5), ReadResult::Broken, "" },
        { "the largest length", Framed(std::string(65536, ' ')), ReadResult::Message, std::string(65536, ' ') },
        { "one byte more", Framed(std::string(65537, ' ')), ReadResult::Broken, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.input);
        std::string message;
        EXPECT_EQ(ReadMessage(in, message), c.result);
        // On other results the buffer has no agreed content; the cut body, for one, leaves "{}"
        // followed by three zero bytes.
        if (c.result == ReadResult::Message) {
            EXPECT_EQ(message, c.message);
        }
    }
}

TEST(Messages, AnswersToRequests)
{
    // Viewer and editor differ, so an answer that mixed up the two would fail.
    const Presence presence { "1.2.3.4", true, false };
    const Json::Value yes = Parse(Answer(R"({"query":"presence"})", presence));
    EXPECT_TRUE(yes["installed"].asBool());
    EXPECT_EQ(yes["product"].asString(), "VeloraPhotoLauncher");
    EXPECT_EQ(yes["version"].asString(), "1.2.3.4");
    EXPECT_TRUE(yes["viewer"].asBool());
    EXPECT_FALSE(yes["editor"].asBool());
    struct Case {
        const char* request;
        const char* error;
    };
    // The first three parse as objects and fail on the query: another word, a number, no key. The
    // others never get that far: an array, a missing brace, a key given twice, which the reader is
    // set to reject, and no text at all.
    const Case cases[] = {
        { R"({"query":"install"})", "unknown request" },
        { R"({"query":1})", "unknown request" },
        { R"({})", "unknown request" },
        { R"(["presence"])", "not a request" },
        { R"({"query":"presence")", "not a request" },
        { R"({"query":"presence","query":"presence"})", "not a request" },
        { "", "not a request" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        const Json::Value v = Parse(Answer(c.request, presence));
        EXPECT_EQ(v["error"].asString(), c.error);
        // A page could take the mere presence of this key for a yes, so an error must not carry
        // it.
        EXPECT_FALSE(v.isMember("installed"));
    }
}

// The host as a browser runs it: a child with pipes on its standard input and output.
struct Host {
    pid_t pid { -1 };
    int toHost { -1 };
    int fromHost { -1 };

    // The default argument stands for what a browser passes: being neither --install nor
    // --uninstall, it leads RunLauncher to serve.
    explicit Host(const std::vector<std::string>& extra = { "chrome-extension://abc/" })
    {
        int in[2], out[2];
        // Close-on-exec keeps the child from inheriting the pipe ends as they are; the copies dup2
        // makes on its standard input and output do not carry the flag. Otherwise the child would
        // hold the writing end of its own input and never see it end.
        EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // posix_spawn wants pointers to non-const char but does not write through them. They point
        // into extra, which outlives the call, and the list must end in null.
        std::vector<char*> argv { const_cast<char*>(LAUNCHER_PROGRAM) };
        for (const auto& e : extra)
            argv.push_back(const_cast<char*>(e.c_str()));
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid, LAUNCHER_PROGRAM, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // The child has its own copies by now. If the test kept the writing end of the output
        // open, ReadAll would wait for ever.
        close(in[0]);
        close(out[1]);
        toHost = in[1];
        fromHost = out[0];
    }
    ~Host()
    {
        // Closing the input first lets the host leave its loop, so the wait below can finish even
        // when a test returned early. After a test's own Exit, pid is −1 and nothing is waited for
        // twice.
        CloseInput();
        if (fromHost >= 0)
            close(fromHost);
        if (pid > 0)
            Exit();
    }
    // Expects a single write to take everything, which holds for the short requests here. A failed
    // assertion returns from Send only; the test itself goes on.
    void Send(const std::string& bytes) { ASSERT_EQ(write(toHost, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    void CloseInput()
    {
        if (toHost >= 0)
            close(toHost);
        // Marks the end as closed, so the destructor can call this again after a test has.
        toHost = -1;
    }
    // Everything the host writes until it closes its output.
    std::string ReadAll()
    {
        std::string all;
        char buffer[4096];
        // Ends at 0, when the host has closed its output, or at −1 on an error. With the input
        // still open the host would wait for more and so would this.
        for (ssize_t n; (n = read(fromHost, buffer, sizeof buffer)) > 0;)
            all.append(buffer, size_t(n));
        return all;
    }
    int Exit()
    {
        int status = 0;
        const pid_t waited = waitpid(pid, &status, 0);
        pid = -1;
        // A child ended by a signal gives −1, which no expected exit code equals.
        return waited > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// Stops at the first End or Broken, so an answer cut short is left out and shows in the count.
std::vector<std::string> Unframe(const std::string& stream)
{
    std::istringstream in(stream);
    std::vector<std::string> messages;
    std::string m;
    while (ReadMessage(in, m) == ReadResult::Message)
        messages.push_back(m);
    return messages;
}

TEST(OverStdio, AnswersEachRequestInOrderAndEndsWithItsInput)
{
    Host host;
    // All three go out in one write, so the host has to separate them by their lengths. The
    // unknown one in the middle shows that an error answer does not end the loop.
    host.Send(Framed(R"({"query":"presence"})") + Framed(R"({"query":"other"})") + Framed(R"({"query":"presence"})"));
    host.CloseInput();
    const auto answers = Unframe(host.ReadAll());
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_TRUE(Parse(answers[0])["installed"].asBool());
    EXPECT_EQ(Parse(answers[1])["error"].asString(), "unknown request");
    EXPECT_TRUE(Parse(answers[2])["installed"].asBool());
    EXPECT_EQ(host.Exit(), 0);
}

TEST(OverStdio, ABrokenStreamEndsTheHostWithoutAnAnswer)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The first states 65537 bytes and is refused on its length alone; the second states 100 and
    // sends 20; the third has two of the length's four bytes. That one gives its size explicitly,
    // because the literal contains a zero byte where a plain conversion would stop.
    const Case cases[] = {
        { "oversized length", Framed("{}", kMaxRequestBytes + 1) },
        { "cut body", Framed(R"({"query":"presence"})", 100) },
        { "cut length", std::string("\x05\x00", 2) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        host.Send(c.bytes);
        host.CloseInput();
        EXPECT_EQ(host.ReadAll(), "");
        EXPECT_EQ(host.Exit(), 1);
    }
}

// The tests take their scratch folder from tempDir() and compare the manifest paths with the home
// folder in m_env.
class Manifests : public glimmora::test::TempEnvTest { };

TEST_F(Manifests, PresenceNamesTheProgramsBesideTheHost)
{
    const fs::path folder = tempDir() / "suite";
    fs::create_directories(folder);
    Presence p = PresenceBeside(folder.string());
    EXPECT_FALSE(p.viewer);
    EXPECT_FALSE(p.editor);
    // Any regular file of the right name counts as the program. This one holds no version data, so
    // the viewer is reported with an empty version.
    glimmora::test::WriteFile(folder / "KelvoViewer", "x");
    p = PresenceBeside(folder.string());
    EXPECT_TRUE(p.viewer);
    EXPECT_FALSE(p.editor);
    EXPECT_EQ(p.version, "");
    glimmora::test::WriteFile(folder / "KelvoEditor", "x");
    EXPECT_TRUE(PresenceBeside(folder.string()).editor);
}

TEST_F(Manifests, ChromiumChromeAndFirefoxGetTheirOwnForm)
{
    const auto manifests = HostManifests("/opt/g/VeloraPhotoLauncher", { "chrome-extension://abcdef/" }, { "x@y" });
    ASSERT_EQ(manifests.size(), 3u);
    const std::string home = m_env.home().string();
    EXPECT_EQ(manifests[0].path, home + "/.config/chromium/NativeMessagingHosts/com.tessaly.glimmora.launcher.json");
    EXPECT_EQ(manifests[1].path, home + "/.config/google-chrome/NativeMessagingHosts/com.tessaly.glimmora.launcher.json");
    EXPECT_EQ(manifests[2].path, home + "/.mozilla/native-messaging-hosts/com.tessaly.glimmora.launcher.json");
    // Only the first of the two Chromium manifests is read, as both are made from the same value.
    const Json::Value chrome = Parse(manifests[0].text);
    EXPECT_EQ(chrome["name"].asString(), "com.tessaly.glimmora.launcher");
    EXPECT_EQ(chrome["path"].asString(), "/opt/g/VeloraPhotoLauncher");
    EXPECT_EQ(chrome["type"].asString(), "stdio");
    ASSERT_EQ(chrome["allowed_origins"].size(), 1u);
    EXPECT_EQ(chrome["allowed_origins"][0].asString(), "chrome-extension://abcdef/");
    EXPECT_FALSE(chrome.isMember("allowed_extensions"));
    const Json::Value firefox = Parse(manifests[2].text);
    ASSERT_EQ(firefox["allowed_extensions"].size(), 1u);
    EXPECT_EQ(firefox["allowed_extensions"][0].asString(), "x@y");
    // Each browser family has its own key for who may call the host, and neither manifest may
    // contain the other's.
    EXPECT_FALSE(firefox.isMember("allowed_origins"));

    // The ids do not enter into the paths, so the list made above also tells where these files go.
    ASSERT_TRUE(InstallManifests("/opt/g/VeloraPhotoLauncher", {}, {}, true));
    for (const auto& m : manifests)
        EXPECT_TRUE(fs::exists(m.path)) << m.path;
    ASSERT_TRUE(InstallManifests("/opt/g/VeloraPhotoLauncher", {}, {}, false));
    for (const auto& m : manifests)
        EXPECT_FALSE(fs::exists(m.path)) << m.path;
}

// The program as a user runs it to register the host: its own path goes into the manifests.
TEST_F(Manifests, InstallAndUninstallFromTheCommandLine)
{
    // Needed for its paths only; the texts the child writes are read back from the disk.
    const auto manifests = HostManifests(LAUNCHER_PROGRAM, {}, {});
    ASSERT_EQ(manifests.size(), 3u);
    {
        // The origins are split by a Firefox id to show that options may be mixed and that the
        // origins keep their order.
        Host host({ "--install", "--chrome-origin", "chrome-extension://one/", "--firefox-id", "a@b",
            "--chrome-origin", "chrome-extension://two/" });
        host.CloseInput();
        EXPECT_EQ(host.ReadAll(), "");
        EXPECT_EQ(host.Exit(), 0);
    }
    for (const auto& m : manifests)
        ASSERT_TRUE(fs::exists(m.path)) << m.path;
    const Json::Value chrome = Parse(glimmora::test::ReadFile(manifests[1].path));
    // The child was not told its path: it found it out itself, and it must be the one the test
    // started.
    EXPECT_EQ(chrome["path"].asString(), LAUNCHER_PROGRAM);
    ASSERT_EQ(chrome["allowed_origins"].size(), 2u);
    EXPECT_EQ(chrome["allowed_origins"][0].asString(), "chrome-extension://one/");
    EXPECT_EQ(chrome["allowed_origins"][1].asString(), "chrome-extension://two/");
    const Json::Value firefox = Parse(glimmora::test::ReadFile(manifests[2].path));
    ASSERT_EQ(firefox["allowed_extensions"].size(), 1u);
    EXPECT_EQ(firefox["allowed_extensions"][0].asString(), "a@b");

    {
        // Needs none of the ids given at installation.
        Host host({ "--uninstall" });
        host.CloseInput();
        EXPECT_EQ(host.Exit(), 0);
    }
    for (const auto& m : manifests)
        EXPECT_FALSE(fs::exists(m.path)) << m.path;
}

TEST_F(Manifests, AnUnknownInstallOptionWritesNothing)
{
    // A valid pair comes before the unknown one, so a program that wrote while still reading its
    // options would leave a manifest behind. Element 3 is the unknown option in both cases and
    // names the case in the trace.
    const std::vector<std::string> cases[] = {
        { "--install", "--chrome-origin", "chrome-extension://one/", "--edge-origin", "x" },
        { "--install", "--firefox-id", "a@b", "--firefox", "c@d" },
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments[3]);
        Host host(arguments);
        host.CloseInput();
        EXPECT_EQ(host.ReadAll(), "");
        EXPECT_EQ(host.Exit(), 64);
        for (const auto& m : HostManifests(LAUNCHER_PROGRAM, {}, {}))
            EXPECT_FALSE(fs::exists(m.path)) << m.path;
    }
}

// The built program carries the suite's stamped version; a file without one reads as "".
TEST_F(Manifests, PresenceReadsTheViewersStampedVersion)
{
    const std::string stamped = FileVersionText(win32::FromUtf8(LAUNCHER_PROGRAM));
    EXPECT_TRUE(std::regex_match(stamped, std::regex(R"([0-9]+\.[0-9]+\.[0-9]+\.[0-9]+)"))) << stamped;
    EXPECT_NE(stamped, "0.0.0.0");

    const fs::path folder = tempDir() / "suite";
    fs::create_directories(folder);
    // The launcher, copied under the viewer's name, serves as a viewer with a known version, so
    // the expected text is the one read from the original.
    fs::copy_file(LAUNCHER_PROGRAM, folder / "KelvoViewer");
    EXPECT_EQ(PresenceBeside(folder.string()).version, stamped);

    struct Case {
        const char* name;
        std::string bytes;
    };
    // The last case still begins like the real program but ends after 4096 bytes, so the reader
    // has to cope with data that is no longer there.
    const Case cases[] = {
        { "an empty file", "" },
        { "a script", "#!/bin/sh\nexit 0\n" },
        { "the program cut short", glimmora::test::ReadFile(LAUNCHER_PROGRAM).substr(0, 4096) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glimmora::test::WriteFile(folder / "KelvoViewer", c.bytes);
        EXPECT_EQ(FileVersionText(win32::FromUtf8((folder / "KelvoViewer").string())), "");
        // The file exists in each case, so the version is looked for and not found, instead of
        // being skipped for want of a viewer.
        EXPECT_EQ(PresenceBeside(folder.string()).version, "");
    }
    EXPECT_EQ(FileVersionText(win32::FromUtf8((folder / "missing").string())), "");
}

} // namespace
