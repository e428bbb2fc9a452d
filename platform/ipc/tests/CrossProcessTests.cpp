/*
 * Runs the window channel between two real processes and checks that windows are found, that
 * messages and data get across, and what happens when the other process is killed or belongs to
 * another user. The fixture starts a host here and then the test child, which prints its slot and
 * window ids once it serves. Tests use those ids for client calls, and the recording handler
 * collects what the child sends back. The child lives as long as its standard input is open, and
 * teardown closes that and expects exit code 0.
 */
#include "ChannelTestSupport.h"
#include "TempEnv.h"
#include "TestMessages.h"
#include "ipc/WindowClient.h"
#include "ipc/WindowHost.h"
#include "ipc/WindowId.h"
#include "winerror.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace glimmora::ipc;
using namespace glimmora::ipc::test;
using glimmora::test::TempEnvTest;

namespace {

// The test child as another process: its standard input keeps it alive.
class Child {
public:
    explicit Child(std::vector<std::string> args)
    {
        int in[2], out[2];
        // Close-on-exec keeps the parent's pipe ends out of the child. If the child held a write
        // end of its own input, closing ours would not end it. The dup2 copies below lose the flag
        // and stay open.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        std::vector<char*> argv;
        // Built before the fork, because the child of a threaded process should make only
        // async-signal-safe calls until it execs.
        argv.push_back(const_cast<char*>(IPC_TESTCHILD));
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            execv(IPC_TESTCHILD, argv.data());
            _exit(127);
        }
        // While the parent held the child's output end, reading m_stdout could not report the end
        // of a dead child's output.
        close(in[0]);
        close(out[1]);
        m_stdin = in[1];
        m_stdout = out[0];
    }

    ~Child()
    {
        // The input closes before the wait, since the child lives until its input ends and the
        // wait would otherwise hang.
        CloseInput();
        if (m_stdout >= 0)
            close(m_stdout);
        if (m_pid > 0 && !m_reaped)
            Wait();
    }

    pid_t Pid() const { return m_pid; }

    // The "ready SLOT ID..." line of a serving child: the window ids, empty on failure.
    std::vector<uint32_t> WaitReady()
    {
        std::string line;
        char ch;
        while (line.find('\n') == std::string::npos) {
            // The time limit applies to each byte. Reading single bytes takes nothing beyond the
            // newline from the pipe.
            pollfd p { m_stdout, POLLIN, 0 };
            if (poll(&p, 1, std::chrono::milliseconds(kSafetyWait).count()) <= 0 || read(m_stdout, &ch, 1) != 1)
                return {};
            line += ch;
        }
        // A line "ready 1 65 66" would set the slot to 1 and return 65 and 66.
        std::istringstream words(line);
        std::string ready;
        words >> ready >> m_slot;
        std::vector<uint32_t> ids;
        for (uint32_t id; words >> id;)
            ids.push_back(id);
        return ids;
    }

    int Slot() const { return m_slot; }

    void CloseInput()
    {
        if (m_stdin >= 0)
            close(m_stdin);
        m_stdin = -1;
    }

    void Kill() { kill(m_pid, SIGKILL); }

    // The exit code, or -1 when it did not exit normally.
    int Wait()
    {
        int status = 0;
        waitpid(m_pid, &status, 0);
        // Tells the destructor not to wait for a child that has already been collected.
        m_reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid { -1 };
    int m_stdin { -1 };
    int m_stdout { -1 };
    int m_slot { -1 };
    bool m_reaped { false };
};

// This process publishes one window; the child publishes a viewer and an editor window.
class CrossProcessTest : public TempEnvTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_host.Start(m_handler), ERROR_SUCCESS);
        m_mine = MakeWindow(m_host, 1, u"VeloraBrushwell", u"This one");
        m_host.Publish(m_mine);
        // The arguments after serve are pairs of class and title, one per window, and the ids come
        // back in the same order.
        m_child.emplace(std::vector<std::string> { "serve", "VeloraGlimmora", "사진 보기", "VeloraBrushwell", "편집" });
        m_childWindows = m_child->WaitReady();
        ASSERT_EQ(m_childWindows.size(), 2u);
    }

    void TearDown() override
    {
        // Empty when a test has already disposed of the child, as the one that kills it does.
        if (m_child) {
            m_child->CloseInput();
            EXPECT_EQ(m_child->Wait(), 0);
        }
    }

    std::optional<uint32_t> FindWindow(std::u16string_view className, std::u16string_view title)
    {
        for (const WindowInfo& w : EnumerateWindows(m_host.Slot()))
            if (w.className == className && w.title == title)
                return w.id;
        return std::nullopt;
    }

    std::filesystem::path Folder() const { return m_env.runtimeDir() / "glimmora"; }

    RecordingHandler m_handler;
    WindowHost m_host;
    WindowInfo m_mine;
    std::optional<Child> m_child;
    std::vector<uint32_t> m_childWindows;
};

TEST_F(CrossProcessTest, FindsTheOtherProgramsWindowsByClassAndTitle)
{
    auto viewer = FindWindow(u"VeloraGlimmora", u"사진 보기");
    auto editor = FindWindow(u"VeloraBrushwell", u"편집");
    ASSERT_TRUE(viewer && editor);
    EXPECT_EQ(*viewer, m_childWindows[0]);
    EXPECT_EQ(*editor, m_childWindows[1]);
    EXPECT_FALSE(FindWindow(u"VeloraBrushwell", u"This one")) << "the caller's own windows are its own business";
    EXPECT_FALSE(FindWindow(u"velorabrushwell", u"편집")) << "classes compare exactly";

    WindowInfo info;
    ASSERT_EQ(QueryWindow(*editor, info), ERROR_SUCCESS);
    EXPECT_EQ(info.processId, static_cast<DWORD>(m_child->Pid()));
    EXPECT_EQ(info.className, u"VeloraBrushwell");

    // The child sees this process's window the same way.
    LRESULT found = 0;
    // The child sends kAdd with 20 and 1 back to this process, where the recording handler doubles
    // wParam whatever the message, giving 40. This thread is blocked meanwhile, so the host has to
    // answer on another one.
    ASSERT_EQ(SendToWindow(*editor, kAskBack, 20, static_cast<LPARAM>(m_mine.id), 10000, found), ERROR_SUCCESS);
    EXPECT_EQ(found, 40) << "the child's nested send to this process came back doubled";
}

TEST_F(CrossProcessTest, PostedMessagesAreAnsweredByAPostBack)
{
    ASSERT_EQ(PostToWindow(m_childWindows[1], kPing, 41, static_cast<LPARAM>(m_mine.id)), ERROR_SUCCESS);
    // The post back travels separately from the status of the first post, so it may still be on
    // its way.
    ASSERT_TRUE(m_handler.WaitForPosts(1));
    auto posts = m_handler.Posts();
    EXPECT_EQ(posts[0].window, m_mine.id);
    EXPECT_EQ(posts[0].message, kPong);
    EXPECT_EQ(posts[0].wParam, 42u);
    EXPECT_EQ(posts[0].lParam, static_cast<LPARAM>(m_childWindows[1]));
}

TEST_F(CrossProcessTest, SentMessagesReturnTheReceiversResultOrTimeOut)
{
    struct Case {
        WPARAM wParam;
        LPARAM lParam;
        LRESULT expected;
    };
    // The last case needs the full 64 bits: cut to 32, wParam would be 0 and the sum 1.
    for (const Case& c : { Case { 2, 40, 42 }, Case { 0, -7, -7 }, Case { 0x100000000ull, 1, 0x100000001ll } }) {
        LRESULT result = 0;
        ASSERT_EQ(SendToWindow(m_childWindows[0], kAdd, c.wParam, c.lParam, kWaitForever, result), ERROR_SUCCESS);
        EXPECT_EQ(result, c.expected);
    }

    // 123 marks the variable, to show that a time-out leaves the caller's result alone.
    LRESULT result = 123;
    EXPECT_EQ(SendToWindow(m_childWindows[0], kIgnore, 0, 0, 100, result), ERROR_TIMEOUT);
    EXPECT_EQ(result, 123);
    // The receiver is still there for the next message.
    ASSERT_EQ(SendToWindow(m_childWindows[0], kAdd, 1, 1, 10000, result), ERROR_SUCCESS);
    EXPECT_EQ(result, 2);
}

TEST_F(CrossProcessTest, CopyDataCarriesAWholeTextBufferIntact)
{
    // 4096 UTF-16 characters of editor-to-editor data, all code units used, NULs included.
    std::u16string text(4096, u'\0');
    // 40503 is odd, so no two of the 4096 values repeat. Index 0 gives a NUL and index 3 gives
    // 0xDAA5, a surrogate without its partner, which a text conversion on the way could damage.
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>((i * 40503u) & 0xFFFF);
    const auto* bytes = reinterpret_cast<const std::byte*>(text.data());
    const std::vector<std::byte> data(bytes, bytes + text.size() * sizeof(char16_t));
    ASSERT_EQ(data.size(), 8192u);

    struct Case {
        ULONG_PTR kind;
        size_t size;
    };
    for (const Case& c : { Case { 6025, 8192 }, Case { 0, 8192 }, Case { 6025, 1 } }) {
        const std::vector<std::byte> sent(data.begin(), data.begin() + static_cast<long>(c.size));
        LRESULT result = 0;
        ASSERT_EQ(CopyDataToWindow(m_childWindows[1], m_mine.id, c.kind, sent, 10000, result), ERROR_SUCCESS);
        // The digest covers kind, sender and bytes, so a change to one of the three shows.
        EXPECT_EQ(static_cast<uint32_t>(result), CopyDataDigest(c.kind, m_mine.id, sent)) << c.kind << " " << c.size;
    }
}

TEST_F(CrossProcessTest, ActivatingAWindowPutsItFirst)
{
    // The newest activation comes first, so the order has to hold across two processes: own
    // window, viewer, editor.
    ASSERT_EQ(ActivateWindow(m_childWindows[1]), ERROR_SUCCESS);
    ASSERT_EQ(ActivateWindow(m_childWindows[0]), ERROR_SUCCESS);
    m_host.Touch(m_mine.id);
    auto all = EnumerateWindows();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].id, m_mine.id);
    EXPECT_EQ(all[1].id, m_childWindows[0]);
    EXPECT_EQ(all[2].id, m_childWindows[1]);
}

TEST_F(CrossProcessTest, AKilledProcessLeavesNoWindowsAndLosesItsSocket)
{
    const auto socket = Folder() / ("win-" + std::to_string(m_child->Slot()) + ".sock");
    // SIGKILL gives the child no chance to clean up, so its socket file stays behind until an
    // enumeration clears it.
    m_child->Kill();
    EXPECT_EQ(m_child->Wait(), -1);
    m_child.reset();
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(socket)));

    EXPECT_TRUE(EnumerateWindows(m_host.Slot()).empty());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(socket)));
    EXPECT_EQ(PostToWindow(m_childWindows[0], kPing, 0, 0), ERROR_INVALID_WINDOW_HANDLE);

    // A new process takes the freed slot over.
    Child next({ "serve", "VeloraGlimmora", "again" });
    auto ids = next.WaitReady();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_TRUE(FindWindow(u"VeloraGlimmora", u"again"));
    next.CloseInput();
    EXPECT_EQ(next.Wait(), 0);
}

TEST_F(CrossProcessTest, AConnectionFromAnotherUserIsRefused)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    // Give the other user a way to the socket, which the private folder otherwise denies.
    const auto open = root() / "open";
    ASSERT_EQ(mkdir(open.c_str(), 0777), 0);
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    // Search permission alone lets the other user pass through without listing the folder.
    ASSERT_EQ(chmod(root().c_str(), 0711), 0);
    const auto socket = Folder() / ("win-" + std::to_string(m_host.Slot()) + ".sock");
    // A hard link is a second name for the same socket, so connecting to it reaches the host
    // without passing the private folder. The chmod below matters because connecting needs write
    // permission on the socket file.
    ASSERT_EQ(link(socket.c_str(), (open / "s.sock").c_str()), 0);
    ASSERT_EQ(chmod((open / "s.sock").c_str(), 0777), 0);

    const size_t refused = m_host.RefusedConnections();
    Child intruder({ "connect", (open / "s.sock").string() });
    EXPECT_EQ(intruder.Wait(), 0) << "0: closed unanswered, 1: answered, 2: could not connect, 3: no user change";
    EXPECT_EQ(m_host.RefusedConnections(), refused + 1);
    // The owner's own clients are not affected.
    EXPECT_EQ(EnumerateWindows(m_child->Slot()).size(), 1u);
}

} // namespace
