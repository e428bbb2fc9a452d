// The lookup request's notices to a caller's window, and how the connection finds its host.

#include "TempEnv.h"

#include "webdav/lookup/CHttpRead.h"
#include "webdav/transport/CDnsQuery.h"
#include "webdav/transport/CWebDAVSocket.h"

#include "LoopbackServer.h"
#include "common/windows/WindowUtil.h"
#include "libloaderapi.h"
#include "winuser.h"

#include <arpa/inet.h>
#include <resolv.h>

#include <gtest/gtest.h>

#include <vector>

namespace webdav {
namespace {

using glimmora::test::LoopbackConnection;
using glimmora::test::LoopbackServer;
using glimmora::test::ReceivedRequest;

struct Notice {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Notice> g_notices;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CHttpRead::kOpenFailedMessage || message == CHttpRead::kReplyLengthMessage) {
        g_notices.push_back({ message, wParam, lParam });
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class HttpReadNoticeTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        g_notices.clear();
        WNDCLASSW wc {};
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = u"glimmora_httpread_test";
        RegisterClassW(&wc);
        m_window = CreateWindowExW(
            0, wc.lpszClassName, nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(m_window, nullptr);
    }
    void TearDown() override { DestroyWindow(m_window); }
    HWND m_window { nullptr };
};

TEST_F(HttpReadNoticeTest, TheWindowHearsTheReplysLength)
{
    const std::string body(70000, 'x');
    LoopbackServer server(
        [&](const ReceivedRequest&, LoopbackConnection& c) { c.Send(LoopbackServer::Reply(200, body)); });
    CHttpRead http;
    ASSERT_EQ(http.Open(m_window, u"127.0.0.1", static_cast<uint16_t>(server.port())), 1);
    http.SetObjectName("/x");
    ASSERT_EQ(http.SendRequest(CHttpRead::kModeMemory, {}, false), 1);
    PumpMessages();
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0].message, CHttpRead::kReplyLengthMessage);
    EXPECT_EQ(g_notices[0].wParam, 0u);
    EXPECT_EQ(g_notices[0].lParam, static_cast<LPARAM>(body.size()));

    // Without a window nothing is posted anywhere.
    g_notices.clear();
    ASSERT_EQ(http.Open(u"127.0.0.1", static_cast<uint16_t>(server.port())), 1);
    http.SetObjectName("/x");
    ASSERT_EQ(http.SendRequest(CHttpRead::kModeMemory, {}, false), 1);
    PumpMessages();
    EXPECT_TRUE(g_notices.empty());
}

TEST(DnsQuery, OptionsReachTheResolver)
{
    struct Case {
        const char* name;
        uint32_t options;
        unsigned long base;
        unsigned long expected;
        bool wire;
    };
    const Case cases[] = {
        { "standard", kDnsQueryStandard, RES_RECURSE, RES_RECURSE, false },
        { "bypass cache only", kDnsQueryBypassCache, RES_RECURSE, RES_RECURSE, false },
        { "truncated", kDnsQueryAcceptTruncated, RES_RECURSE, RES_RECURSE | RES_IGNTC, true },
        { "tcp", kDnsQueryUseTcpOnly, RES_RECURSE, RES_RECURSE | RES_USEVC, true },
        { "no recursion", kDnsQueryNoRecursion, RES_RECURSE | RES_DEFNAMES, RES_DEFNAMES, true },
        { "no hosts file", kDnsQueryNoHostsFile, RES_RECURSE, RES_RECURSE, true },
        { "wire only", kDnsQueryWireOnly, RES_RECURSE, RES_RECURSE, true },
        { "tcp without recursion", kDnsQueryUseTcpOnly | kDnsQueryNoRecursion, RES_RECURSE, RES_USEVC, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CDnsQuery::ResolverOptions(c.base, c.options), c.expected);
        EXPECT_EQ(CDnsQuery::NeedsWire(c.options), c.wire);
    }
}

TEST(DnsQuery, AddressTextsAnswerThemselvesAndNamesGoToTheResolver)
{
    std::vector<uint32_t> addresses;
    // An address text needs no query, whatever the options.
    ASSERT_EQ(CDnsQuery().Query("127.0.0.1", kDnsQueryCacheOnly | kDnsQueryNoHostsFile, addresses), 0);
    ASSERT_EQ(addresses.size(), 1u);
    EXPECT_EQ(addresses[0], htonl(INADDR_LOOPBACK));
    // Nothing is cached here, so a cache-only question about a name has no answer.
    EXPECT_EQ(CDnsQuery().Query("localhost", kDnsQueryCacheOnly, addresses), kDnsNoRecords);
    EXPECT_TRUE(addresses.empty());
    // A plain query reads the hosts file like any resolver.
    ASSERT_EQ(CDnsQuery().Query("localhost", kDnsQueryStandard, addresses), 0);
    ASSERT_FALSE(addresses.empty());
    EXPECT_EQ(addresses[0], htonl(INADDR_LOOPBACK));
    EXPECT_EQ(CDnsQuery().Query("", kDnsQueryStandard, addresses), kDnsNameError);
}

// A query without an answer still reaches the host through the system's resolver.
TEST(DnsQuery, TheSocketFallsBackWhenTheQueryHasNoAnswer)
{
    LoopbackServer server([](const ReceivedRequest&, LoopbackConnection&) {});
    for (int32_t useDns : { 0, 1 }) {
        SCOPED_TRACE(useDns);
        CWebDAVSocket socket;
        struct Sink : CSocketCallback {
            void OnSocketClose(int32_t) override { }
            int32_t OnReadHandling(const char*, int32_t length) override { return length; }
        } sink;
        ASSERT_EQ(socket.InitSocket(&sink, 7), 1);
        EXPECT_EQ(socket.Connect("localhost", static_cast<uint16_t>(server.port()), useDns, kDnsQueryCacheOnly, 0), 1);
        EXPECT_EQ(socket.peerText(), "127.0.0.1");
        socket.Shutdown();
    }
}

} // namespace
} // namespace webdav
