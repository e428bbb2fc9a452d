// The drive connection's transport on its own: connect, send, disconnect, the last error and
// the worker thread base, against the fake drive on 127.0.0.1.

#include "fakes/FakeDriveServer.h"

#include "webdav/transport/CThreadBody.h"
#include "webdav/transport/CWebDAVSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace webdav {
namespace {

using test::DriveConnection;
using test::DriveRequest;
using test::FakeDriveServer;

// Accepts all input and counts close notices. The counter is atomic because a notice may come from
// a thread other than the test's.
struct Sink : CSocketCallback {
    void OnSocketClose(int32_t) override { ++closes; }
    // Returning the full length reports every byte as used, so none is held back to be offered
    // again.
    int32_t OnReadHandling(const char*, int32_t length) override { return length; }
    std::atomic<int> closes { 0 };
};

class SocketTest : public ::testing::Test {
protected:
    // The handler sends no answer; tests look only at what the server recorded. The socket is set
    // up here but not connected, so each test chooses when to call Connect().
    void SetUp() override
    {
        server = std::make_unique<FakeDriveServer>([](const DriveRequest&, DriveConnection&) {});
        ASSERT_EQ(socket.InitSocket(&sink, 7), 1);
        EXPECT_EQ(socket.GetSocketError(), kSocketReady);
    }
    int32_t Connect() { return socket.Connect("127.0.0.1", static_cast<uint16_t>(server->port()), 1, 0, 0); }
    // A request head announcing a body of the given size.
    static std::string Head(size_t bodyBytes)
    {
        // The blank line ends the head, and the announced length tells the server how much body
        // belongs to the request.
        return "PUT /a HTTP/1.1\r\nHost: drive.test\r\nContent-Length: " + std::to_string(bodyBytes) + "\r\n\r\n";
    }

    // Members are destroyed in reverse order, so the socket goes first, while the sink it was
    // given still exists. Keep the sink declared ahead of it.
    Sink sink;
    std::unique_ptr<FakeDriveServer> server;
    CWebDAVSocket socket;
};

TEST_F(SocketTest, TheLastErrorAndTheIdleClockFollowTheConnection)
{
    // No connection: nothing goes out, and the socket was never busy.
    EXPECT_EQ(socket.Send("x", 1), -1);
    // The failed send itself changes the error, which was kSocketReady after set-up.
    EXPECT_EQ(socket.GetSocketError(), kSocketDropped);
    EXPECT_EQ(socket.IsIdleFor(0), 0);
    ASSERT_EQ(Connect(), 1);
    EXPECT_EQ(socket.GetSocketError(), kSocketReady);
    // A threshold of 0 is met at once on a live connection, while the same call gives 0 before
    // connecting and after Disconnect(). A result of 0 can therefore mean either recently used or
    // not connected.
    EXPECT_EQ(socket.IsIdleFor(0), 1);
    EXPECT_EQ(socket.IsIdleFor(3600000), 0);
    const std::string head = Head(0);
    EXPECT_EQ(socket.Send(head.data(), static_cast<int32_t>(head.size())), static_cast<int32_t>(head.size()));
    EXPECT_EQ(socket.GetSocketError(), kSocketReady);
    // Send() returning says only that the bytes left this side; the server's record may be read
    // only after this wait.
    ASSERT_TRUE(server->WaitForRequests(1));
    EXPECT_EQ(server->Requests()[0].target, "/a");
    socket.Disconnect();
    EXPECT_EQ(socket.IsAlive(), 0);
    EXPECT_EQ(socket.GetSocketError(), kSocketDropped);
    EXPECT_EQ(socket.IsIdleFor(0), 0);
    // Dropping the connection ourselves tells nobody.
    EXPECT_EQ(sink.closes, 0);
    socket.Shutdown();
}

TEST_F(SocketTest, ConnectingWhileConnectedKeepsTheConnection)
{
    ASSERT_EQ(Connect(), 1);
    EXPECT_EQ(Connect(), 0);
    EXPECT_EQ(socket.IsAlive(), 1);
    // The last error follows the latest attempt, not the state of the link: the refused second
    // Connect() leaves kSocketConnecting although the first connection still works, as the send
    // below shows.
    EXPECT_EQ(socket.GetSocketError(), kSocketConnecting);
    const std::string head = Head(0);
    EXPECT_EQ(socket.Send(head.data(), static_cast<int32_t>(head.size())), static_cast<int32_t>(head.size()));
    ASSERT_TRUE(server->WaitForRequests(1));
    socket.Shutdown();
}

TEST_F(SocketTest, ASendLargerThanTheSocketTakesCompletesWhole)
{
    ASSERT_EQ(Connect(), 1);
    // 16 MiB is meant to exceed what the system buffers in one go, so Send() has to carry on after
    // partial writes until the whole is out.
    const size_t bodyBytes = 16 * 1024 * 1024;
    std::string bytes = Head(bodyBytes) + std::string(bodyBytes, 'z');
    EXPECT_EQ(socket.Send(bytes.data(), static_cast<int32_t>(bytes.size())), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(socket.GetSocketError(), kSocketReady);
    ASSERT_TRUE(server->WaitForRequests(1));
    EXPECT_EQ(server->Requests()[0].body.size(), bodyBytes);
    socket.Shutdown();
}

TEST_F(SocketTest, AConnectionResetDuringASendReturnsWhatWentOut)
{
    // The server drops the connection after 1024 body bytes. With 32 MiB to send, most of it is
    // still waiting when that happens, so the send is cut off midway.
    server->closeAfterBodyBytes = 1024;
    ASSERT_EQ(Connect(), 1);
    const size_t bodyBytes = 32 * 1024 * 1024;
    std::string bytes = Head(bodyBytes) + std::string(bodyBytes, 'z');
    int32_t sent = socket.Send(bytes.data(), static_cast<int32_t>(bytes.size()));
    // A send cut short reports a count of zero or more, unlike the -1 for a send with no
    // connection at all. The count stays below the full size.
    EXPECT_GE(sent, 0);
    EXPECT_LT(sent, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(socket.IsAlive(), 0);
    EXPECT_EQ(socket.GetSocketError(), kSocketDropped);
    socket.Shutdown();
}

uint32_t LoopbackAddress(int last)
{
    // Addresses are in network byte order, as the look-up hands them over. For 2 the host value is
    // 0x7F000002, that is 127.0.0.2.
    return htonl((127u << 24) | static_cast<uint32_t>(last));
}

// The look-up's answer is tried in its order, two addresses at most, with no fallback when
// both fail. Only 127.0.0.1 listens; the other loopback addresses refuse at once.
TEST_F(SocketTest, OnlyTheFirstTwoAddressesOfTheLookUpAreTried)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> answer;
        int32_t connected;
        const char* peer;
    };
    const Case cases[] = {
        { "the second answers", { LoopbackAddress(2), LoopbackAddress(1), LoopbackAddress(3) }, 1, "127.0.0.1" },
        { "the third is never tried", { LoopbackAddress(2), LoopbackAddress(3), LoopbackAddress(1) }, 0, "127.0.0.3" },
        { "one address", { LoopbackAddress(1) }, 1, "127.0.0.1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> asked;
        socket.SetAddressQuery([&](const std::string& host, uint32_t options, std::vector<uint32_t>& out) {
            // Records host and options together, so the single expected entry "drive.test/8"
            // checks that the 8 given to Connect() is passed on and that one connect asks just
            // once.
            asked.push_back(host + "/" + std::to_string(options));
            out = c.answer;
            return 0;
        });
        EXPECT_EQ(socket.Connect("drive.test", static_cast<uint16_t>(server->port()), 1, 8, 0), c.connected);
        EXPECT_EQ(asked, std::vector<std::string> { "drive.test/8" });
        EXPECT_EQ(socket.peerText(), c.peer);
        EXPECT_EQ(socket.GetSocketError(), c.connected ? kSocketReady : kSocketConnecting);
        // Connect() returns 0 while a connection is up, so each round must end its own before the
        // next begins.
        socket.Shutdown();
    }
    // Without the use-DNS flag the look-up is not asked: the system resolver's answer is used.
    bool queried = false;
    socket.SetAddressQuery([&](const std::string&, uint32_t, std::vector<uint32_t>&) {
        queried = true;
        return 0;
    });
    EXPECT_EQ(socket.Connect("localhost", static_cast<uint16_t>(server->port()), 0, 0, 0), 1);
    EXPECT_FALSE(queried);
    socket.Shutdown();
    // A look-up that fails, or answers nothing, falls back to the resolver.
    for (int32_t error : { 9003, 0 }) {
        // 9003 stands for a look-up that fails; 0 reports success, but with the list cleared there
        // is no address to try.
        SCOPED_TRACE(error);
        socket.SetAddressQuery([&](const std::string&, uint32_t, std::vector<uint32_t>& out) {
            out.clear();
            return error;
        });
        EXPECT_EQ(socket.Connect("localhost", static_cast<uint16_t>(server->port()), 1, 0, 0), 1);
        EXPECT_EQ(socket.peerText(), "127.0.0.1");
        socket.Shutdown();
    }
    EXPECT_EQ(socket.Connect("", static_cast<uint16_t>(server->port()), 1, 0, 0), 0);
    EXPECT_EQ(socket.GetSocketError(), kSocketConnecting);
}

// Bytes the callback leaves are offered again with what arrives next; a callback that refuses
// the bytes ends the connection, and is told.
TEST(SocketReceive, UnusedBytesAreOfferedAgainWithTheNextOnes)
{
    // Each target gets its own three-byte answer, so the test decides what arrives and when by the
    // request it sends.
    FakeDriveServer server([](const DriveRequest& request, DriveConnection& connection) {
        connection.Send(request.target == "/first" ? "abc" : request.target == "/second" ? "def" : "bad");
    });
    struct Keeper : CSocketCallback {
        void OnSocketClose(int32_t) override { ++closes; }
        int32_t OnReadHandling(const char* data, int32_t length) override
        {
            // The callback adds to the list while the test polls it, so both sides take the lock.
            std::lock_guard lock(mutex);
            offered.emplace_back(data, static_cast<size_t>(length));
            // This check comes before the length check; otherwise "bad", being shorter than six
            // bytes, would merely be kept for later.
            if (std::string(data, static_cast<size_t>(length)).find("bad") != std::string::npos)
                return -1;
            // Nothing is used until the whole "abcdef" is there; then all of it.
            return length < 6 ? 0 : length;
        }
        // Returns a copy made under the lock, so the caller can examine it while more bytes
        // arrive.
        std::vector<std::string> Offered()
        {
            std::lock_guard lock(mutex);
            return offered;
        }
        std::mutex mutex;
        std::vector<std::string> offered;
        std::atomic<int> closes { 0 };
    } keeper;
    // Counts calls to the callback, not bytes, and gives up after about ten seconds (1000 waits of
    // 10 ms).
    auto waitFor = [&](size_t n) {
        for (int i = 0; i < 1000 && keeper.Offered().size() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return keeper.Offered().size() >= n;
    };
    CWebDAVSocket socket;
    ASSERT_EQ(socket.InitSocket(&keeper, 7), 1);
    ASSERT_EQ(socket.Connect("127.0.0.1", static_cast<uint16_t>(server.port()), 1, 0, 0), 1);
    auto send = [&](const std::string& target) {
        const std::string head = "GET " + target + " HTTP/1.1\r\nHost: drive.test\r\n\r\n";
        return socket.Send(head.data(), static_cast<int32_t>(head.size())) == static_cast<int32_t>(head.size());
    };
    ASSERT_TRUE(send("/first"));
    // Waiting for each offer before the next request keeps the answers apart. Sent back to back,
    // "abc" and "def" could arrive together and be offered just once.
    ASSERT_TRUE(waitFor(1));
    ASSERT_TRUE(send("/second"));
    ASSERT_TRUE(waitFor(2));
    ASSERT_TRUE(send("/third"));
    ASSERT_TRUE(waitFor(3));
    // The socket is marked dead before the callback hears of it: wait for both.
    for (int i = 0; i < 1000 && (socket.IsAlive() || keeper.closes == 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // "abc" was left unused, so it returns in front of "def". All six bytes were then used, which
    // is why "bad" is offered alone.
    EXPECT_EQ(keeper.Offered(), (std::vector<std::string> { "abc", "abcdef", "bad" }));
    EXPECT_EQ(socket.IsAlive(), 0);
    EXPECT_EQ(socket.GetSocketError(), kSocketDropped);
    // One notice exactly: the refusal reports the close, and the wait above ends only once it has
    // been counted.
    EXPECT_EQ(keeper.closes, 1);
    socket.Shutdown();
}

// A socket is set up once; closing it gives everything back, and it may be set up again.
TEST(SocketSetUp, InitOnceUntilClosed)
{
    Sink sink;
    CWebDAVSocket socket;
    ASSERT_EQ(socket.InitSocket(&sink, 7), 1);
    // The second set-up is turned away and leaves kSocketInitialising as the last error, which
    // CloseSocket() then sets back to kSocketReady.
    EXPECT_EQ(socket.InitSocket(&sink, 7), 0);
    EXPECT_EQ(socket.GetSocketError(), kSocketInitialising);
    socket.CloseSocket();
    EXPECT_EQ(socket.GetSocketError(), kSocketReady);
    EXPECT_EQ(socket.IsAlive(), 0);
    EXPECT_EQ(socket.InitSocket(&sink, 7), 1);
    EXPECT_EQ(socket.GetSocketError(), kSocketReady);
}

// A body that runs until told to stop, with a switch that makes its stop signal impossible to
// create.
class Worker final : public CThreadBody {
public:
    explicit Worker(bool eventMade)
        : m_eventMade(eventMade)
    {
    }
    // The thread runs this class's overrides and reads its members, so it must be stopped here; by
    // the time the base destructor runs they are already gone.
    ~Worker() override { StopThread(); }
    std::atomic<int> bodies { 0 };
    // The stop flag stays set after StopThread(), and a restarted body would leave its loop at
    // once. Call this only between a stop and the next start.
    void Reset() { m_stop = false; }

protected:
    int32_t CreateThreadEvent() override { return m_eventMade ? 1 : 0; }
    void SignalStop() override
    {
        // The loop sees the flag after its current sleep, about 5 ms at most, so stopping is
        // quick.
        m_stop = true;
    }
    uint32_t DoWorkThreadBody() override
    {
        // Counted before the flag is looked at, so a stop that comes right after the start still
        // leaves one count for that run.
        ++bodies;
        while (!m_stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 0;
    }

private:
    bool m_eventMade;
    std::atomic<bool> m_stop { false };
};

TEST(ThreadBody, OneThreadAtATimeAndNoneWithoutItsStopSignal)
{
    Worker running(true);
    ASSERT_EQ(running.StartThread(), 1);
    EXPECT_TRUE(running.IsThreadRunning());
    // A start while the thread runs is refused; the count of 1 checked after the stop shows that
    // it launched no second body.
    EXPECT_EQ(running.StartThread(), 0);
    running.StopThread();
    EXPECT_FALSE(running.IsThreadRunning());
    EXPECT_EQ(running.bodies, 1);
    // A stopped body may be started again.
    running.Reset();
    ASSERT_EQ(running.StartThread(), 1);
    running.StopThread();
    EXPECT_EQ(running.bodies, 2);

    Worker refused(false);
    // When CreateThreadEvent() returns 0 the start fails before the body is entered, so no thread
    // runs that could not be told to stop.
    EXPECT_EQ(refused.StartThread(), 0);
    EXPECT_FALSE(refused.IsThreadRunning());
    EXPECT_EQ(refused.bodies, 0);
}

} // namespace
} // namespace webdav
