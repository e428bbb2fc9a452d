// The client against owners that are not a well-behaved host: stale and stray socket files in
// the channel folder, an owner that answers with more than its reply, and one run by another
// user.

#include "ChannelTestSupport.h"
#include "TempEnv.h"
#include "ipc/ChannelFolder.h"
#include "ipc/WindowClient.h"
#include "ipc/WindowId.h"
#include "ipc/Wire.h"
#include "winerror.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace glimmora::ipc;
using glimmora::ipc::test::kSafetyWait;
namespace fs = std::filesystem;

// Opens the channel folder up front so that tests can put socket files there by hand in place of a
// host. The client picks the file from the slot in a window id: slot 7 leads to win-7.sock.
class ClientEdgeTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        TempEnvTest::SetUp();
        ASSERT_EQ(OpenChannelFolder(m_folder), static_cast<DWORD>(ERROR_SUCCESS));
    }
    fs::path SocketPath(int slot) const { return m_folder / ("win-" + std::to_string(slot) + ".sock"); }

    // A socket file bound at the path; listening or left stale (connecting is refused).
    int Bind(const fs::path& path, bool listening)
    {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
        // Closing a bound socket does not remove its file, which is how the stale kind is made. A
        // listening descriptor belongs to the caller, who closes it.
        if (listening)
            EXPECT_EQ(listen(fd, 4), 0);
        else
            close(fd);
        return listening ? fd : -1;
    }

    fs::path m_folder;
};

// Reads one request frame from a connection and writes `reply` back.
void AnswerOnce(int listener, const std::vector<std::byte>& reply)
{
    pollfd p { listener, POLLIN, 0 };
    // The wait is bounded so that the thread running this ends, and can be joined, even if the
    // client never connects.
    if (poll(&p, 1, std::chrono::milliseconds(kSafetyWait).count()) <= 0)
        return;
    int fd = accept(listener, nullptr, nullptr);
    if (fd < 0)
        return;
    std::vector<std::byte> got;
    uint32_t length = 0;
    // A stream may deliver a frame in pieces, so bytes are gathered until PeekFrame sees more than
    // a partial frame. If the client hangs up first, the reply is still attempted.
    while (PeekFrame(got, length) == FrameState::Incomplete) {
        std::byte chunk[4096];
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        got.insert(got.end(), chunk, chunk + n);
    }
    // The client may have closed its end already; MSG_NOSIGNAL turns that into an error return
    // where SIGPIPE would end the test.
    [[maybe_unused]] ssize_t sent = send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    close(fd);
}

TEST_F(ClientEdgeTest, StaleSocketsOfSlotsAreClearedAndNamesBeyondTheLastSlotAreLeftAlone)
{
    struct Case {
        const char* name;
        int slot;
        bool removed;
    };
    // Slots run from 0 to kSlotCount - 1, so the cases sit on both ends and one step past.
    const Case cases[] = { { "first slot", 0, true }, { "last slot", kSlotCount - 1, true },
        { "one past the last slot", kSlotCount, false } };
    for (const Case& c : cases)
        Bind(SocketPath(c.slot), false);
    EXPECT_TRUE(EnumerateWindows().empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::exists(fs::symlink_status(SocketPath(c.slot))), !c.removed);
    }
}

TEST_F(ClientEdgeTest, AReplyWithBytesAfterItsResultIsRefused)
{
    const int slot = 7;
    const uint32_t window = MakeWindowId(slot, 1);
    struct Case {
        const char* name;
        bool extra;
        DWORD expected;
    };
    const Case cases[] = { { "exact reply", false, ERROR_SUCCESS }, { "a word too many", true, ERROR_INVALID_DATA } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int listener = Bind(SocketPath(slot), true);
        FrameWriter reply;
        // A reply to a send is a status word and an eight-byte result; the extra word makes the
        // frame four bytes longer than the client expects.
        reply.U32(ERROR_SUCCESS).U64(42);
        if (c.extra)
            reply.U32(1);
        // The socket listens before the thread starts, so a client that connects first waits in
        // the queue. The thread uses locals by reference and must be joined before they go.
        std::thread owner([&] { AnswerOnce(listener, reply.Finish()); });
        LRESULT result = 0;
        EXPECT_EQ(SendToWindow(window, 0x8000, 21, 0, 5000, result), c.expected);
        if (c.expected == ERROR_SUCCESS)
            EXPECT_EQ(result, 42);
        owner.join();
        close(listener);
        // bind fails on a name that exists, and the next case uses the same slot.
        fs::remove(SocketPath(slot));
    }
}

// Every connection's descriptor is closed once, and no other: standard input stays open.
TEST_F(ClientEdgeTest, ClientCallsCloseOnlyTheirOwnDescriptors)
{
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    // Descriptor 0 becomes a pipe end, so it is known to be open before the calls; a client that
    // closed a descriptor left at zero would hit it.
    const int savedInput = dup(0);
    ASSERT_EQ(dup2(input[0], 0), 0);
    const int slot = 5;
    const int listener = Bind(SocketPath(slot), true);
    FrameWriter reply;
    reply.U32(ERROR_SUCCESS).U64(42);
    std::thread owner([&] { AnswerOnce(listener, reply.Finish()); });
    LRESULT result = 0;
    EXPECT_EQ(SendToWindow(MakeWindowId(slot, 1), 0x8000, 21, 0, 5000, result), static_cast<DWORD>(ERROR_SUCCESS));
    owner.join();
    EnumerateWindows();
    EXPECT_NE(fcntl(0, F_GETFD), -1) << "standard input was closed";
    dup2(savedInput, 0);
    close(savedInput);
    close(input[0]);
    close(input[1]);
    close(listener);
}

// With no descriptor left the client says so, rather than talking over a socket it never got.
TEST_F(ClientEdgeTest, NoDescriptorLeftIsReportedAsTooManyOpenFiles)
{
    const int slot = 6;
    const int listener = Bind(SocketPath(slot), true);
    // dup returns the lowest free number and closing gives it back. The limit is one above the
    // highest number allowed: with 0 to 8 open, lowestFree is 9, a limit of 9 refuses it, and
    // descriptors already open keep working.
    const int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    LRESULT result = 0;
    const DWORD status = SendToWindow(MakeWindowId(slot, 1), 0x8000, 21, 0, 500, result);
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(status, static_cast<DWORD>(ERROR_TOO_MANY_OPEN_FILES));
    close(listener);
}

TEST_F(ClientEdgeTest, AnOwnerRunningAsAnotherUserIsNotTalkedTo)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to listen as another user";
    const int slot = 9;
    // Bound here (the folder is private), listening as the other user: the peer's
    // credentials are those it listens with.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, SocketPath(slot).c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        close(ready[0]);
        // The group goes first, because after setuid the process no longer has the right to change
        // it.
        if (setgid(65534) != 0 || setuid(65534) != 0 || listen(fd, 4) != 0)
            _exit(3);
        [[maybe_unused]] ssize_t w = write(ready[1], "x", 1);
        FrameWriter reply;
        reply.U32(ERROR_SUCCESS).U64(42);
        AnswerOnce(fd, reply.Finish());
        // _exit skips the exit handlers and buffered output inherited from the test process.
        _exit(0);
    }
    // With this copy closed, the read below returns 0 if the child ends without listening, instead
    // of blocking.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the other user did not listen";
    close(ready[0]);
    LRESULT result = 0;
    EXPECT_EQ(
        SendToWindow(MakeWindowId(slot, 1), 0x8000, 21, 0, 5000, result), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(result, 0);
    // The child may still be waiting for a request, so it is ended and then reaped.
    kill(other, SIGTERM);
    waitpid(other, nullptr, 0);
    close(fd);
}

} // namespace
