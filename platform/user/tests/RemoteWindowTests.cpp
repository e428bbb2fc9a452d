// Windows of another program, reached through the channel: a child program (user_testchild)
// shows one window and answers the messages below.

#include "TempEnv.h"
#include "synchapi.h"
#include "userchannel.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

// Handed to posix_spawn, so the child starts with the environment as it stands after env has been
// set up.
extern char** environ;

namespace {

// These numbers are a private agreement between the two programs, so a change here must be made in
// the child as well.
constexpr UINT kTriple = WM_APP + 1;
constexpr UINT kEchoPost = WM_APP + 2;
constexpr UINT kEchoed = WM_APP + 3;
constexpr UINT kBlock = WM_APP + 4;
constexpr UINT kAskBack = WM_APP + 5;
constexpr UINT kAnswer = WM_APP + 6;
constexpr UINT kState = WM_APP + 8;
constexpr UINT kMinimise = WM_APP + 9;
constexpr UINT kFind = WM_APP + 10;
// Upper limit for waits that should end much sooner; reaching it means a failure, not a slow pass.
constexpr int kSafetyMs = 20000;

// Hashes byte by byte, XOR first and then multiply, with the unsigned product wrapping at 64 bits.
// The child's reply to WM_COPYDATA is compared with this, so both sides need the same start value
// and multiplier. Empty input gives the start value.
uint64_t Fnv(const void* data, size_t size)
{
    uint64_t h = 1469598103934665603ull;
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

struct Received {
    HWND sender;
    ULONG_PTR kind;
    // Held by length rather than as a terminated string, because the test data contains NULs.
    std::vector<char16_t> text;
};
// Global because ParentProc has no way to reach the fixture; SetUp empties it so that copies from
// an earlier test are not counted.
std::vector<Received> g_copies;

// Runs on the test's own thread, also while that thread is waiting inside SendMessageW for the
// child. That is how the child can send back before it has answered.
LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kAnswer)
        return 41;
    if (message == WM_COPYDATA) {
        auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        auto* chars = static_cast<const char16_t*>(cds->lpData);
        // The sender's data is valid only during this message, so it is copied out. cbData counts
        // bytes: 8192 of them make 4096 characters.
        g_copies.push_back({ reinterpret_cast<HWND>(wParam), cds->dwData,
            std::vector<char16_t>(chars, chars + cds->cbData / sizeof(char16_t)) });
        return 1;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

struct ChildProgram {
    // -1 means there is no process to stop; Stop puts it back to -1 when it is done.
    pid_t pid { -1 };
    int in { -1 }; // its standard input
    int out { -1 }; // its standard output
    HWND hwnd { nullptr };
};

class RemoteWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A window class lasts as long as the process, and registering the same name twice fails,
        // so only the first test does it.
        static bool registered = false;
        if (!registered) {
            WNDCLASSEXW wc {};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = ParentProc;
            wc.lpszClassName = u"UserLinkTest";
            ASSERT_NE(RegisterClassExW(&wc), 0);
            registered = true;
        }
        g_copies.clear();
        ASSERT_TRUE(user::JoinChannel());
        own = CreateWindowExW(0, u"UserLinkTest", u"부모", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
            nullptr, nullptr, nullptr);
        ASSERT_NE(own, nullptr);
    }

    void TearDown() override
    {
        // Children are stopped before the channel is left, because Stop reaches their windows
        // through it.
        for (auto& c : children)
            Stop(c);
        DestroyWindow(own);
        user::LeaveChannel();
    }

    // Starts the child with its standard input and output on pipes, then waits for its window
    // handle. The returned reference points into children, so another Spawn may leave it dangling.
    ChildProgram& Spawn(const char* cls, const char* title)
    {
        int toChild[2], fromChild[2];
        EXPECT_EQ(pipe(toChild), 0);
        EXPECT_EQ(pipe(fromChild), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        // Without these closes the child would hold the far ends of its own pipes and would not
        // see its input end when this process closes it.
        posix_spawn_file_actions_addclose(&actions, toChild[1]);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        ChildProgram c;
        std::string program = USER_TESTCHILD;
        char* argv[] = { program.data(), const_cast<char*>(cls), const_cast<char*>(title), nullptr };
        EXPECT_EQ(posix_spawn(&c.pid, program.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // The child has its own copies of these ends. Keeping them open here would hide the end of
        // file if the child died before reporting.
        close(toChild[0]);
        close(fromChild[1]);
        c.in = toChild[1];
        c.out = fromChild[0];
        // "ready <handle>" once its window is published.
        std::string line;
        char ch;
        pollfd p { c.out, POLLIN, 0 };
        // Reads one character at a time so that nothing after the newline is taken. A timeout, end
        // of file or error also ends the loop; the parse below then fails and shows what did
        // arrive. The time limit applies to each character, not to the whole line.
        while (line.find('\n') == std::string::npos && poll(&p, 1, kSafetyMs) == 1 && read(c.out, &ch, 1) == 1)
            line += ch;
        unsigned long handle = 0;
        EXPECT_EQ(std::sscanf(line.c_str(), "ready %lu", &handle), 1) << line;
        c.hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(handle));
        children.push_back(c);
        return children.back();
    }

    void Stop(ChildProgram& c)
    {
        // Lets TearDown call this again for a child that a test has already stopped. It also keeps
        // -1 away from kill and waitpid, which would take it to mean many processes.
        if (c.pid <= 0)
            return;
        PostMessageW(c.hwnd, WM_CLOSE, 0, 0);
        int status = 0;
        // waitpid gives 0 while the child is still running, and its pid once it has ended. 2000
        // tries of 10 ms make up the 20 seconds.
        for (int i = 0; i < kSafetyMs / 10 && waitpid(c.pid, &status, WNOHANG) == 0; ++i)
            usleep(10000); // safety net only: the child ends as soon as it reads WM_CLOSE
        // If the loop already collected the child, this call returns -1 rather than 0, so no
        // signal goes to a pid that is no longer ours.
        if (waitpid(c.pid, &status, WNOHANG) == 0) {
            kill(c.pid, SIGKILL);
            waitpid(c.pid, &status, 0);
        }
        close(c.in);
        close(c.out);
        c.pid = -1;
    }

    // Takes a posted message of this kind from the queue, waiting for it to arrive.
    static bool WaitPosted(UINT message, MSG& out)
    {
        const ULONGLONG until = GetTickCount64() + kSafetyMs;
        while (!PeekMessageW(&out, nullptr, message, message, PM_REMOVE)) {
            if (GetTickCount64() > until)
                return false;
            // Sleeps in slices of at most 100 ms so the deadline is checked regularly. Waking for
            // sent messages too lets the next PeekMessageW serve them, so a child sending to this
            // thread is not held up.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_POSTMESSAGE | QS_SENDMESSAGE);
        }
        return true;
    }

    static std::vector<HWND> TopLevels()
    {
        std::vector<HWND> out;
        // The vector travels through the LPARAM because the callback cannot capture. Returning
        // TRUE keeps the enumeration going, and the order of the list is kept for the tests that
        // compare positions.
        EnumWindows(
            [](HWND h, LPARAM p) {
                reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&out));
        return out;
    }

    glimmora::test::ScopedTempEnv env; // its own channel folder, before joining
    HWND own { nullptr };
    std::vector<ChildProgram> children;
};

TEST_F(RemoteWindows, FindEachOtherByClassAndTitle)
{
    ChildProgram& viewer = Spawn("UserLinkPeer", "사진 보기");
    ASSERT_NE(viewer.hwnd, nullptr);
    EXPECT_EQ(FindWindowW(u"UserLinkPeer", u"사진 보기"), viewer.hwnd);
    EXPECT_EQ(FindWindowW(u"userlinkpeer", nullptr), viewer.hwnd) << "names ignore case, as on Windows";
    EXPECT_EQ(FindWindowW(u"UserLinkPeer", u"편집"), nullptr);
    // The search starts after viewer, so finding nothing shows that it is the only window of its
    // class.
    EXPECT_EQ(FindWindowExW(nullptr, viewer.hwnd, u"UserLinkPeer", nullptr), nullptr);
    EXPECT_TRUE(IsWindow(viewer.hwnd));
    EXPECT_TRUE(IsWindowVisible(viewer.hwnd));

    WCHAR buffer[260] {};
    EXPECT_EQ(GetClassNameW(viewer.hwnd, buffer, 260), 12);
    EXPECT_EQ(std::u16string(buffer), u"UserLinkPeer");
    EXPECT_EQ(GetWindowTextW(viewer.hwnd, buffer, 260), 5);
    EXPECT_EQ(std::u16string(buffer), u"사진 보기");
    // Room for 3 characters means 2 of text and the terminating NUL.
    EXPECT_EQ(GetWindowTextW(viewer.hwnd, buffer, 3), 2) << "cut to the buffer";
    EXPECT_EQ(std::u16string(buffer), u"사진");
    EXPECT_EQ(GetWindowTextLengthW(viewer.hwnd), 5);
    DWORD pid = 0;
    EXPECT_NE(GetWindowThreadProcessId(viewer.hwnd, &pid), 0u);
    EXPECT_EQ(pid, static_cast<DWORD>(viewer.pid));

    auto all = TopLevels();
    EXPECT_NE(std::find(all.begin(), all.end(), viewer.hwnd), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), own), all.end());

    // And the other way round: the child finds this process's window.
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(viewer.hwnd, kFind, 0, 0)), own);

    // A pointer means nothing in the other process: such messages do not cross.
    SetLastError(0);
    EXPECT_EQ(SendMessageW(viewer.hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"x")), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The lParam of WM_TIMER is a callback address, so it is refused like the text pointer above.
    EXPECT_FALSE(PostMessageW(viewer.hwnd, WM_TIMER, 1, 0x1234));
    // Still the 5 characters of the first title, so the refused WM_SETTEXT changed nothing.
    EXPECT_EQ(GetWindowTextLengthW(viewer.hwnd), 5);
}

TEST_F(RemoteWindows, EnumerationListsTheLastActivatedWindowFirst)
{
    ChildProgram& peer = Spawn("UserLinkPeer", "peer");
    ASSERT_TRUE(SetForegroundWindow(own));
    auto all = TopLevels();
    // Captures all by reference, so it searches the new list after all is assigned again below.
    auto pos = [&](HWND h) { return std::find(all.begin(), all.end(), h) - all.begin(); };
    EXPECT_LT(pos(own), pos(peer.hwnd));

    ASSERT_TRUE(SetForegroundWindow(peer.hwnd));
    // Bit 1 of the child's state reports that it is in the foreground.
    EXPECT_EQ(SendMessageW(peer.hwnd, kState, 0, 0) & 1, 1) << "the child took the foreground";
    all = TopLevels();
    EXPECT_LT(pos(peer.hwnd), pos(own));
}

TEST_F(RemoteWindows, SendAndPostRoundTrip)
{
    ChildProgram& peer = Spawn("UserLinkPeer", "peer");
    // The child returns wParam * 3 + lParam: 5 * 3 + 2 = 17. Below, 100 * 3 - 1 = 299 shows that a
    // negative lParam crosses with its sign.
    EXPECT_EQ(SendMessageW(peer.hwnd, kTriple, 5, 2), 17);
    DWORD_PTR result = 0;
    EXPECT_TRUE(SendMessageTimeoutW(peer.hwnd, kTriple, 100, -1, SMTO_NORMAL, kSafetyMs, &result));
    EXPECT_EQ(result, 299u);

    // The lParam carries the window that the child should post its echo to.
    EXPECT_TRUE(PostMessageW(peer.hwnd, kEchoPost, 77, reinterpret_cast<LPARAM>(own)));
    EXPECT_TRUE(PostMessageW(peer.hwnd, kEchoPost, 78, reinterpret_cast<LPARAM>(own)));
    MSG m {};
    ASSERT_TRUE(WaitPosted(kEchoed, m));
    EXPECT_EQ(m.hwnd, own);
    EXPECT_EQ(m.wParam, 77u);
    ASSERT_TRUE(WaitPosted(kEchoed, m));
    EXPECT_EQ(m.wParam, 78u) << "posts arrive in order";
}

TEST_F(RemoteWindows, CopyDataOf4096CharactersArrivesWhole)
{
    ChildProgram& peer = Spawn("UserLinkPeer", "peer");
    std::vector<char16_t> text(4096);
    // Every seventh character is i % 128, which is NUL at 0, 896, 1792 and so on. A transfer that
    // stopped at the first NUL would lose everything.
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(i % 7 ? 0xAC00 + i % 11172 : i % 128); // Hangul, ASCII and NULs
    COPYDATASTRUCT cds { 6025, static_cast<DWORD>(text.size() * sizeof(char16_t)), text.data() };
    ASSERT_EQ(cds.cbData, 8192u);
    // The child hands the bytes back by WM_COPYDATA while this thread still waits for it.
    LRESULT r = SendMessageW(peer.hwnd, WM_COPYDATA, reinterpret_cast<WPARAM>(own), reinterpret_cast<LPARAM>(&cds));
    // The top bit is masked off, so the expected value is never negative as an LRESULT.
    EXPECT_EQ(static_cast<uint64_t>(r), Fnv(text.data(), 8192) & 0x7FFFFFFFFFFFFFFFull);
    ASSERT_EQ(g_copies.size(), 1u);
    // The child sends back the kind plus one, 6026 for 6025, which tells its copy from the one
    // sent.
    EXPECT_EQ(g_copies[0].kind, 6026u);
    EXPECT_EQ(g_copies[0].sender, peer.hwnd);
    EXPECT_EQ(g_copies[0].text, text);

    // A size of 16 with no data is refused before anything is delivered.
    COPYDATASTRUCT bad { 6025, 16, nullptr };
    EXPECT_EQ(SendMessageW(peer.hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&bad)), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(RemoteWindows, MutualSendsDoNotDeadlock)
{
    ChildProgram& a = Spawn("UserLinkPeer", "a");
    // The child answers by sending to this thread's window first.
    EXPECT_EQ(SendMessageW(a.hwnd, kAskBack, 0, reinterpret_cast<LPARAM>(own)), 42);
    DWORD_PTR result = 0;
    EXPECT_TRUE(
        SendMessageTimeoutW(a.hwnd, kAskBack, 0, reinterpret_cast<LPARAM>(own), SMTO_NORMAL, kSafetyMs, &result));
    EXPECT_EQ(result, 42u);
}

TEST_F(RemoteWindows, SendTimeoutGivesUpOnABusyProgram)
{
    ChildProgram& busy = Spawn("UserLinkPeer", "busy");
    // A marker value: a timed-out send must leave the result untouched.
    DWORD_PTR result = 123;
    SetLastError(0);
    EXPECT_FALSE(SendMessageTimeoutW(busy.hwnd, kBlock, 0, 0, SMTO_NORMAL, 200, &result));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_EQ(result, 123u);
    ASSERT_EQ(write(busy.in, "x", 1), 1); // lets the child go on
    // The reply to kBlock comes too late for its sender. Getting 1 * 3 + 0 = 3 here shows that it
    // is not taken for the answer to this message.
    EXPECT_EQ(SendMessageW(busy.hwnd, kTriple, 1, 0), 3);
}

TEST_F(RemoteWindows, RestoringBringsTheWindowForward)
{
    ChildProgram& peer = Spawn("UserLinkPeer", "peer");
    SendMessageW(peer.hwnd, kMinimise, 0, 0);
    EXPECT_EQ(SendMessageW(peer.hwnd, kState, 0, 0) & 2, 2);
    EXPECT_TRUE(ShowWindow(peer.hwnd, SW_RESTORE));
    // Compares the whole state, so the minimised bit, 2, must be clear as well.
    EXPECT_EQ(SendMessageW(peer.hwnd, kState, 0, 0), 1 | 4) << "restored, visible and in front";
    EXPECT_FALSE(ShowWindow(peer.hwnd, SW_HIDE)) << "another program's window is only brought forward";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    SendMessageW(peer.hwnd, kMinimise, 0, 0);
    EXPECT_TRUE(BringWindowToTop(peer.hwnd));
    EXPECT_EQ(SendMessageW(peer.hwnd, kState, 0, 0), 1 | 4);
}

TEST_F(RemoteWindows, WindowsGoWithTheirProgram)
{
    ChildProgram& peer = Spawn("UserLinkPeer", "gone");
    HWND h = peer.hwnd;
    ASSERT_TRUE(IsWindow(h));
    Stop(peer);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(FindWindowW(u"UserLinkPeer", nullptr), nullptr);
    SetLastError(0);
    EXPECT_FALSE(PostMessageW(h, kTriple, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(SendMessageW(h, kTriple, 1, 0), 0);
    // Starts with a character in it, so the check below proves that the failed call emptied the
    // buffer.
    WCHAR buffer[8] { u'x' };
    EXPECT_EQ(GetWindowTextW(h, buffer, 8), 0);
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(RemoteWindows, ALeftProcessIsAlone)
{
    ChildProgram& peer = Spawn("UserLinkPeer", "peer");
    user::LeaveChannel();
    EXPECT_EQ(FindWindowW(u"UserLinkPeer", nullptr), nullptr);
    EXPECT_FALSE(IsWindow(peer.hwnd));
    EXPECT_TRUE(IsWindow(own)) << "its own windows stay";
    // Joining again also matters for TearDown, which needs the channel to ask the child to close.
    ASSERT_TRUE(user::JoinChannel());
    EXPECT_EQ(FindWindowW(u"UserLinkPeer", nullptr), peer.hwnd);
}

} // namespace
