/*
 * Checks DownloadText against a loopback server that sends back prepared replies, so status,
 * length and chunk framing can be right or broken as a case needs. The two table tests start a new
 * server for each case, preset the output string to "stale", and compare both the returned error
 * and the string, because the string shows whether the call wrote to it. The other tests look at
 * the request the server received and at addresses that must be refused.
 */
#include "common/web/DownloadText.h"

#include "LoopbackServer.h"
#include "TempEnv.h"

#include "wininet.h"

#include <gtest/gtest.h>

using namespace common;

using glimmora::test::LoopbackConnection;
using glimmora::test::LoopbackServer;
using glimmora::test::ReceivedRequest;
using glimmora::test::TempEnvTest;

namespace {

class DownloadTextTest : public TempEnvTest { };

TEST_F(DownloadTextTest, KeepsTheMarkupOfASuccessfulReply)
{
    // The length must be given because the literal holds a zero byte: 3 + 1 + 1 + 1 + 4 = 10.
    // Built from the bare pointer, the string would end after "<v>a".
    const std::string withNul("<v>a\0b</v>", 10);
    const std::string large = "<big>" + std::string(5000, 'x') + "</big>";
    struct Case {
        const char* name;
        std::string reply;
        // In these cases the text runs from the first '<' to the last '>': "xx<a>1</a>yy" gives
        // "<a>1</a>", while "junk <a" has no '>' and gives nothing.
        std::string text;
    } cases[] = {
        { "junk around the markup", LoopbackServer::Reply(200, "xx<a>1</a>yy"), "<a>1</a>" },
        { "no markup at all", LoopbackServer::Reply(200, "plain text"), "" },
        { "opened but never closed", LoopbackServer::Reply(200, "junk <a"), "" },
        { "zero bytes are data", LoopbackServer::Reply(200, "\0" + withNul + std::string("\0", 1)), withNul },
        { "longer than one read", LoopbackServer::Reply(200, "head " + large + " tail"), large },
        { "chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\n<a>\r\n4\r\n</a>\r\n0\r\n\r\n",
            "<a></a>" },
        { "no content status", "HTTP/1.1 204 No Content\r\n\r\n", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server(
            [&](const ReceivedRequest&, LoopbackConnection& connection) { connection.Send(c.reply); });
        // The preset shows that a good reply without markup empties the string instead of leaving
        // the old value.
        std::string text = "stale";
        EXPECT_EQ(DownloadText(server.Url("/update.xml").c_str(), text), 0u);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(DownloadTextTest, FailsOnErrorStatusAndBrokenTransfers)
{
    // The string has three outcomes here: an error status empties it, a body cut short leaves what
    // arrived with its tail untrimmed ("<a>cut", 6 of the 50 announced bytes), and a failure
    // before any usable reply leaves "stale".
    struct Case {
        const char* name;
        std::string reply;
        DWORD error;
        std::string text; // what was read before the failure
    } cases[] = {
        { "not found", LoopbackServer::Reply(404, "<error>missing</error>"), ERROR_HTTP_INVALID_SERVER_RESPONSE, "" },
        { "server error", LoopbackServer::Reply(500, "<error/>"), ERROR_HTTP_INVALID_SERVER_RESPONSE, "" },
        { "closed before its length", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n<a>cut",
            ERROR_INTERNET_CONNECTION_ABORTED, "<a>cut" },
        { "chunked cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\n<a>\r\n",
            ERROR_INTERNET_CONNECTION_ABORTED, "<a>" },
        { "no reply", "", ERROR_HTTP_INVALID_SERVER_RESPONSE, "stale" },
        { "redirect to a file", LoopbackServer::Reply(302, "", { { "Location", "file:///etc/passwd" } }),
            ERROR_HTTP_REDIRECT_FAILED, "stale" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server(
            [&](const ReceivedRequest&, LoopbackConnection& connection) { connection.Send(c.reply); });
        std::string text = "stale";
        EXPECT_EQ(DownloadText(server.Url("/update.xml").c_str(), text), c.error);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(DownloadTextTest, SendsItsAgentAndAcceptHeader)
{
    LoopbackServer server([](const ReceivedRequest&, LoopbackConnection& connection) {
        connection.Send(LoopbackServer::Reply(200, "<ok/>"));
    });
    std::string text;
    ASSERT_EQ(DownloadText(server.Url("/check?ver=1.0").c_str(), text), 0u);
    auto requests = server.Requests();
    // This also guards the indexing below, which needs one recorded request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/check?ver=1.0");
    EXPECT_EQ(requests[0].Header("User-Agent"), "velora-KelvoViewer-agent");
    EXPECT_EQ(requests[0].Header("Accept"), "*/*");
}

TEST_F(DownloadTextTest, RefusesAddressesThatAreNotWebPages)
{
    // A refused address must leave the string alone, unlike an error status, which empties it.
    std::string text = "kept";
    EXPECT_EQ(DownloadText("file:///etc/passwd", text), ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    EXPECT_EQ(DownloadText("", text), ERROR_INTERNET_INVALID_URL);
    EXPECT_EQ(DownloadText(nullptr, text), ERROR_INTERNET_INVALID_URL);
    EXPECT_EQ(text, "kept");
}

} // namespace
