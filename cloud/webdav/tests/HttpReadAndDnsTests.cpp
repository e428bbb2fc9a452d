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

#include <fstream>
#include <iterator>
#include <vector>

using namespace common;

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
// A window procedure is a plain function with no test object at hand, so the notices are kept in a
// global that the fixture clears before each test.
std::vector<Notice> g_notices;

// Keeps the reader's two notices and passes everything else on to the default procedure, including
// the messages a window gets while it is being created.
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
        // The result is not read here: without a registered class the window cannot be created,
        // and the assert below catches that.
        RegisterClassW(&wc);
        // An empty popup without the visible style: it is never shown and serves only as a target
        // for messages.
        m_window = CreateWindowExW(
            0, wc.lpszClassName, nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(m_window, nullptr);
    }
    void TearDown() override { DestroyWindow(m_window); }
    HWND m_window { nullptr };
};

TEST_F(HttpReadNoticeTest, TheWindowHearsTheReplysLength)
{
    // Longer than the 65536-byte read buffer, so the body takes more than one read, yet only one
    // notice is expected. Declared before the server because the reply handler refers to it.
    const std::string body(70000, 'x');
    LoopbackServer server(
        [&](const ReceivedRequest&, LoopbackConnection& c) { c.Send(LoopbackServer::Reply(200, body)); });
    CHttpRead http;
    ASSERT_EQ(http.Open(m_window, u"127.0.0.1", static_cast<uint16_t>(server.port())), 1);
    http.SetObjectName("/x");
    ASSERT_EQ(http.SendRequest(CHttpRead::kModeMemory, {}, false), 1);
    // Posted messages wait in the thread's queue, and RecordingProc sees them only once they are
    // pumped.
    PumpMessages();
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0].message, CHttpRead::kReplyLengthMessage);
    EXPECT_EQ(g_notices[0].wParam, 0u);
    EXPECT_EQ(g_notices[0].lParam, static_cast<LPARAM>(body.size()));

    // Without a window nothing is posted anywhere.
    g_notices.clear();
    // The same reader is opened again without a window, so this also shows that the window from
    // the first Open is not kept.
    ASSERT_EQ(http.Open(u"127.0.0.1", static_cast<uint16_t>(server.port())), 1);
    http.SetObjectName("/x");
    ASSERT_EQ(http.SendRequest(CHttpRead::kModeMemory, {}, false), 1);
    PumpMessages();
    EXPECT_TRUE(g_notices.empty());
}

TEST(HttpRead, WhatTheRequestCarries)
{
    LoopbackServer server([](const ReceivedRequest&, LoopbackConnection& c) { c.Send(LoopbackServer::Reply(200, "ok")); });
    CHttpRead http;
    http.SetAgent(u"agent-x"); // taken when the reader opens
    ASSERT_EQ(http.Open(u"127.0.0.1", static_cast<uint16_t>(server.port())), 1);
    http.SetObjectName("/GetCms.do?a=1");
    http.AddCookie(u"qid=abc");
    // An empty cookie or header must leave no trace: the server is expected to see the Cookie
    // header as exactly "qid=abc", with no stray separator.
    http.AddCookie(u"");
    http.AddHeader(u"X-One: 1");
    http.AddHeader(u"");
    ASSERT_EQ(http.SendRequest(CHttpRead::kModeMemory, {}, false), 1);
    ASSERT_NE(http.GetResponse(), nullptr);
    EXPECT_EQ(*http.GetResponse(), "ok");

    // Takes the whole header line, name included, while the server sees just the value
    // "text/plain".
    http.SetContentType(u"Content-Type: text/plain");
    http.SetContentType(u""); // changes nothing
    // The body decides the method: setting one turns the request into a POST, and setting an empty
    // one turns it back into a GET.
    http.SetPostData("k=v");
    EXPECT_EQ(http.method(), "POST");
    ASSERT_EQ(http.SendRequest(CHttpRead::kModeMemory, {}, false), 1);
    http.SetPostData("");
    EXPECT_EQ(http.method(), "GET");

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/GetCms.do?a=1");
    EXPECT_EQ(requests[0].Header("User-Agent"), "agent-x");
    // The form type is the default and is sent even with a GET that has no body.
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].Header("Cookie"), "qid=abc");
    EXPECT_EQ(requests[0].Header("X-One"), "1");
    EXPECT_EQ(requests[0].body, "");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].Header("Content-Type"), "text/plain");
    EXPECT_EQ(requests[1].body, "k=v");
}

TEST(HttpRead, RepliesThatAreAnswersAndThoseThatAreNot)
{
    // One canned reply with the expected result of SendRequest and the body that GetResponse
    // should then hold.
    struct Case {
        const char* name;
        std::string reply;
        int32_t result;
        const char* body; // nullptr: no reply kept
    };
    // Fills the read buffer exactly, the edge where a reader could stop too early or wait for
    // more. It has to outlive the table, which points into it.
    const std::string full(65536, 'a');
    const Case cases[] = {
        { "200 with a length", LoopbackServer::Reply(200, "abc"), 1, "abc" },
        { "404 with a length", LoopbackServer::Reply(404, "gone"), 0, nullptr },
        { "404 without a length", "HTTP/1.1 404 Not Found\r\nConnection: close\r\n\r\ngone", 0, nullptr },
        { "200 without a length, read to the end", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nto the end", 1,
            "to the end" },
        { "302 is not followed", LoopbackServer::Reply(302, "", { { "Location", "/elsewhere" } }), 0, nullptr },
        { "exactly one read buffer", LoopbackServer::Reply(200, full), 1, full.c_str() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server and reader for each case, so no reply or connection state carries over.
        LoopbackServer server([&](const ReceivedRequest&, LoopbackConnection& conn) { conn.Send(c.reply); });
        CHttpRead http;
        ASSERT_EQ(http.Open(u"127.0.0.1", static_cast<uint16_t>(server.port())), 1);
        http.SetObjectName("/x");
        EXPECT_EQ(http.SendRequest(CHttpRead::kModeMemory, {}, false), c.result);
        if (c.body) {
            ASSERT_NE(http.GetResponse(), nullptr);
            EXPECT_EQ(*http.GetResponse(), c.body);
        } else {
            // An error reply's body is dropped rather than kept: "gone" arrives with the 404 but
            // cannot be read.
            EXPECT_EQ(http.GetResponse(), nullptr);
        }
        // A new path drops the reply.
        http.SetObjectName("/y");
        EXPECT_EQ(http.GetResponse(), nullptr);
    }
}

TEST(HttpRead, OnlyLoginCookiesAreGatheredInReplyOrder)
{
    LoopbackServer server([](const ReceivedRequest&, LoopbackConnection& c) {
        // Two of the four cookies are to be kept. "QID2" shows that the case of the name does not
        // matter and that more may follow "qid"; "qi" is too short to match.
        c.Send(LoopbackServer::Reply(200, "x",
            { { "Set-Cookie", "qid=one; path=/" }, { "Set-Cookie", "other=2" }, { "Set-Cookie", "QID2=two;" },
                { "Set-Cookie", "qi=3" } }));
    });
    CHttpRead http;
    ASSERT_EQ(http.Open(u"127.0.0.1", static_cast<uint16_t>(server.port())), 1);
    http.SetObjectName("/x");
    ASSERT_EQ(http.SendRequest(CHttpRead::kModeMemory, {}, false), 1);
    // A value ending in ";" gets no second one.
    EXPECT_EQ(http.cookieText(), "qid=one; path=/; QID2=two;");
}

TEST(HttpRead, TheTwoAskedReplyHeadersAreRead)
{
    LoopbackServer server([](const ReceivedRequest&, LoopbackConnection& c) {
        c.Send(LoopbackServer::Reply(200, "x", { { "X-Result", "7" }, { "X-Note", "note-2" } }));
    });
    CHttpRead http;
    ASSERT_EQ(http.Open(u"127.0.0.1", static_cast<uint16_t>(server.port())), 1);
    // The names are set before sending, because the values are picked out of the reply that
    // SendRequest receives.
    http.SetQueryHeader1("X-Result");
    http.SetQueryHeader2("X-Missing");
    http.SetObjectName("/x");
    ASSERT_EQ(http.SendRequest(CHttpRead::kModeMemory, {}, false), 1);
    EXPECT_EQ(http.queryHeader1(), u"7");
    EXPECT_EQ(http.queryHeader2(), u"") << "a header the reply lacks reads empty";
    // A new name takes effect with the next request; the reader need not be opened again.
    http.SetQueryHeader2("X-Note");
    ASSERT_EQ(http.SendRequest(CHttpRead::kModeMemory, {}, false), 1);
    EXPECT_EQ(http.queryHeader2(), u"note-2");
}

TEST(HttpRead, FileModeWritesTheBodyAndAClosedReaderSendsNothing)
{
    glimmora::test::ScopedTempEnv env;
    LoopbackServer server([](const ReceivedRequest&, LoopbackConnection& c) { c.Send(LoopbackServer::Reply(200, "file body")); });
    CHttpRead http;
    EXPECT_EQ(http.SendRequest(CHttpRead::kModeMemory, {}, false), 0) << "never opened";
    // An empty host is refused, and the valid Open that follows still works on the same reader.
    EXPECT_EQ(http.Open(u"", 80), 0);
    ASSERT_EQ(http.Open(u"127.0.0.1", static_cast<uint16_t>(server.port())), 1);
    http.SetObjectName("/f");
    const std::string file = (env.root() / "reply.bin").string();
    ASSERT_EQ(http.SendRequest(CHttpRead::kModeFile, file, false), 1);
    // In file mode the body goes to the file only, so there is no reply in memory.
    EXPECT_EQ(http.GetResponse(), nullptr);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "file body");
    http.Close();
    EXPECT_EQ(http.SendRequest(CHttpRead::kModeMemory, {}, false), 0);
    // Just the file request reached the server; the sends before Open and after Close failed
    // without going out.
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(DnsQuery, OptionsReachTheResolver)
{
    // The query options go in with the resolver flags in force; expected is the flags that come
    // out, and wire tells whether the options need a real query on the network.
    struct Case {
        const char* name;
        uint32_t options;
        unsigned long base;
        unsigned long expected;
        bool wire;
    };
    // Some options add a flag, while "no recursion" removes one and leaves the rest, such as
    // RES_DEFNAMES. In the last row RES_USEVC is added to RES_RECURSE, which is then cleared,
    // leaving RES_USEVC alone. "No hosts file" and "wire only" change no flag and show only in
    // wire.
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
    // Addresses come back in network byte order, hence the htonl.
    EXPECT_EQ(addresses[0], htonl(INADDR_LOOPBACK));
    // Nothing is cached here, so a cache-only question about a name has no answer.
    EXPECT_EQ(CDnsQuery().Query("localhost", kDnsQueryCacheOnly, addresses), kDnsNoRecords);
    // The vector still held the address from the first query, so a query without an answer must
    // empty it.
    EXPECT_TRUE(addresses.empty());
    // A plain query reads the hosts file like any resolver.
    ASSERT_EQ(CDnsQuery().Query("localhost", kDnsQueryStandard, addresses), 0);
    ASSERT_FALSE(addresses.empty());
    EXPECT_EQ(addresses[0], htonl(INADDR_LOOPBACK));
    // An empty name is an error of its own, distinct from the "no records" result above.
    EXPECT_EQ(CDnsQuery().Query("", kDnsQueryStandard, addresses), kDnsNameError);
}

// A query without an answer still reaches the host through the system's resolver.
TEST(DnsQuery, TheSocketFallsBackWhenTheQueryHasNoAnswer)
{
    // The handler sends nothing, as the test needs only a port that accepts connections.
    LoopbackServer server([](const ReceivedRequest&, LoopbackConnection&) {});
    // With 0 the query is not asked for. With 1 it is, but a cache-only question about "localhost"
    // has no answer, so the connection depends on the fallback.
    for (int32_t useDns : { 0, 1 }) {
        SCOPED_TRACE(useDns);
        CWebDAVSocket socket;
        // Declared after the socket and so destroyed before it, which is why the socket is shut
        // down while the sink still exists.
        struct Sink : CSocketCallback {
            void OnSocketClose(int32_t) override { }
            // Returning the full length reports all the data as handled.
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
