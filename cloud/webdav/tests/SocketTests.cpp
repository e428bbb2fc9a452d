// The drive connection's transport on its own: connect, send, disconnect, the last error and
// the worker thread base, against the fake drive on 127.0.0.1.

#include "fakes/FakeDriveServer.h"

#include "webdav/transport/CThreadBody.h"
#include "webdav/transport/CWebDAVSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace webdav {
namespace {

using test::DriveConnection;
using test::DriveRequest;
using test::FakeDriveServer;

struct Sink : CSocketCallback {
    void OnSocketClose(int32_t) override { ++closes; }
    int32_t OnReadHandling(const char*, int32_t length) override { return length; }
    std::atomic<int> closes { 0 };
};

class SocketTest : public ::testing::Test {
protected:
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
        return "PUT /a HTTP/1.1\r\nHost: drive.test\r\nContent-Length: " + std::to_string(bodyBytes) + "\r\n\r\n";
    }

    Sink sink;
    std::unique_ptr<FakeDriveServer> server;
    CWebDAVSocket socket;
};

TEST_F(SocketTest, TheLastErrorAndTheIdleClockFollowTheConnection)
{
    // No connection: nothing goes out, and the socket was never busy.
    EXPECT_EQ(socket.Send("x", 1), -1);
    EXPECT_EQ(socket.GetSocketError(), kSocketDropped);
    EXPECT_EQ(socket.IsIdleFor(0), 0);
    ASSERT_EQ(Connect(), 1);
    EXPECT_EQ(socket.GetSocketError(), kSocketReady);
    EXPECT_EQ(socket.IsIdleFor(0), 1);
    EXPECT_EQ(socket.IsIdleFor(3600000), 0);
    const std::string head = Head(0);
    EXPECT_EQ(socket.Send(head.data(), static_cast<int32_t>(head.size())), static_cast<int32_t>(head.size()));
    EXPECT_EQ(socket.GetSocketError(), kSocketReady);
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
    EXPECT_EQ(socket.GetSocketError(), kSocketConnecting);
    const std::string head = Head(0);
    EXPECT_EQ(socket.Send(head.data(), static_cast<int32_t>(head.size())), static_cast<int32_t>(head.size()));
    ASSERT_TRUE(server->WaitForRequests(1));
    socket.Shutdown();
}

TEST_F(SocketTest, ASendLargerThanTheSocketTakesCompletesWhole)
{
    ASSERT_EQ(Connect(), 1);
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
    server->closeAfterBodyBytes = 1024;
    ASSERT_EQ(Connect(), 1);
    const size_t bodyBytes = 32 * 1024 * 1024;
    std::string bytes = Head(bodyBytes) + std::string(bodyBytes, 'z');
    int32_t sent = socket.Send(bytes.data(), static_cast<int32_t>(bytes.size()));
    EXPECT_GE(sent, 0);
    EXPECT_LT(sent, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(socket.IsAlive(), 0);
    EXPECT_EQ(socket.GetSocketError(), kSocketDropped);
    socket.Shutdown();
}

class Worker final : public CThreadBody {
public:
    explicit Worker(bool eventMade)
        : m_eventMade(eventMade)
    {
    }
    ~Worker() override { StopThread(); }
    std::atomic<int> bodies { 0 };
    void Reset() { m_stop = false; }

protected:
    int32_t CreateThreadEvent() override { return m_eventMade ? 1 : 0; }
    void SignalStop() override
    {
        m_stop = true;
    }
    uint32_t DoWorkThreadBody() override
    {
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
    EXPECT_EQ(refused.StartThread(), 0);
    EXPECT_FALSE(refused.IsThreadRunning());
    EXPECT_EQ(refused.bodies, 0);
}

} // namespace
} // namespace webdav
