/*
 * Tests the online module through its public calls, with each server it talks to on loopback. The
 * first group sends hand-written reply bytes through LoopbackServer to check exchanges, then URL
 * handling and opening the module. The OnlineCloudDriveTest fixture joins a fake album service,
 * thumbnail host and drive, and points the registry settings at them before a drive is opened. The
 * drive's reports arrive as messages on the test's thread, so those tests pump messages with
 * PumpUntil until a condition holds. One cloud drive can live at a time, so a test destroys its
 * drive before it resets the module.
 */
#include "online/Online.h"

#include "FakeAlbumServer.h"
#include "FakeDriveService.h"
#include "LoopbackServer.h"
#include "TempEnv.h"
#include "api/stovia/IStoviaDrive.h"
#include "common/registry/CRegistry.h"
#include "winreg.h"
#include "winuser.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace common;

using namespace cloud;

using namespace glimmora::test;

namespace {

// Makes the module trust the test authority, once per process however many tests ask. Without it,
// exchanges with the TLS loopback servers would end as kNotOpened at the handshake.
void TrustTestAuthority()
{
    static std::once_flag trusted;
    std::call_once(trusted, [] { online::TrustCertificateAuthorityForTests(LoopbackServer::TestAuthorityFile()); });
}

// Returns the value of the first header whose name matches exactly, case included. A missing
// header and one with an empty value both give an empty string.
std::string HeaderOf(const online::HttpReply& reply, const std::string& name)
{
    for (const auto& [key, value] : reply.headers)
        if (key == name)
            return value;
    return {};
}

TEST(OnlineModule, SendsTheRequestAsGivenOverVerifiedTls)
{
    TrustTestAuthority();
    LoopbackServer server(
        [](const ReceivedRequest&, LoopbackConnection& connection) {
            connection.Send(LoopbackServer::Reply(200, "a,b", { { "Set-Cookie", "qid=1; Path=/" } }));
        },
        LoopbackServer::TrustedTlsContext());
    ASSERT_TRUE(online::Available());

    online::HttpRequest request;
    request.method = "POST";
    request.url = server.Url("/login/form?x=1");
    request.userAgent = "agent/1";
    request.headers = { { "Cookie", "qid=7" }, { "Referer", "client://r" } };
    request.hasForm = true;
    // Nine bytes, already percent-encoded. The module must send them untouched, so the
    // Content-Length checked below is 9 and %26 does not become %2526.
    request.form = "a=1&b=%26";
    online::HttpReply reply;
    online::Exchange(request, reply);

    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "a,b");
    EXPECT_EQ(HeaderOf(reply, "Set-Cookie"), "qid=1; Path=/");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const ReceivedRequest& sent = requests[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/login/form?x=1");
    EXPECT_EQ(sent.Header("User-Agent"), "agent/1");
    // The request did not name this header. RunExchange sets it before it sets the caller's
    // headers, so a caller that gives its own Accept replaces it.
    EXPECT_EQ(sent.Header("Accept"), "*/*");
    EXPECT_EQ(sent.Header("Cookie"), "qid=7");
    EXPECT_EQ(sent.Header("Referer"), "client://r");
    EXPECT_EQ(sent.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(sent.Header("Content-Length"), "9");
    EXPECT_EQ(sent.body, "a=1&b=%26");
}

TEST(OnlineModule, AWholeReplyOrAFailureCode)
{
    TrustTestAuthority();
    struct Case {
        const char* name;
        std::string reply; // raw bytes the server sends
        size_t maxBody;
        int status;
        std::string body;
    };
    // The two limit rows fix the check as greater-than: five bytes pass a maxBody of 5, six do
    // not. A reply cut short has a head and so fails as kReadFailed, while a server that closes
    // without sending a byte gives no head at all and ends as kNotOpened. A 404 is a reply like
    // any other and keeps its body.
    const Case cases[] = {
        { "error page kept", LoopbackServer::Reply(404, "gone"), 64, 404, "gone" },
        { "body at the limit", LoopbackServer::Reply(200, "12345"), 5, 200, "12345" },
        { "body one over the limit", LoopbackServer::Reply(200, "123456"), 5, online::kReadFailed, "" },
        { "cut short of its length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n12345", 64, online::kReadFailed,
            "" },
        { "no reply at all", "", 64, online::kNotOpened, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.reply;
        LoopbackServer server(
            [bytes](const ReceivedRequest&, LoopbackConnection& connection) {
                if (!bytes.empty())
                    connection.Send(bytes);
                // The close is what ends the reply with 5 of its 10 announced bytes. With the
                // connection left open, the client would wait for the other five until its
                // timeout.
                connection.Close();
            },
            LoopbackServer::TrustedTlsContext());
        online::HttpRequest request;
        request.method = "GET";
        request.url = server.Url("/");
        request.maxBody = c.maxBody;
        online::HttpReply reply;
        online::Exchange(request, reply);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
    }
}

// A chunked reply is whole only once its last (zero-size) chunk has come with every chunk framed
// as its size line says; anything else fails as a body cut short, whatever came before.
TEST(OnlineModule, AChunkedReplyIsWholeOnlyWithItsLastChunk)
{
    TrustTestAuthority();
    const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    // A thousand chunks of one letter, each 6 bytes on the wire for 1 byte of body, so a single
    // 4096-byte read of the body has to cross many chunk boundaries.
    std::string smallChunks;
    for (int i = 0; i < 1000; ++i)
        smallChunks += "1\r\n" + std::string(1, char('a' + i % 26)) + "\r\n";
    std::string smallBody;
    for (int i = 0; i < 1000; ++i)
        smallBody += char('a' + i % 26);
    // 9000 is 2328 in hex, the size line used in the table. It is more than two of RunExchange's
    // 4096-byte reads, so one chunk has to last over several of them.
    const std::string big(9000, 'b');
    struct Case {
        const char* name;
        std::string reply; // raw bytes the server sends before it closes
        size_t maxBody;
        int status;
        std::string body;
        // Rows that leave out this member and the next send a GET and get the whole reply at once.
        const char* method = "GET";
        size_t run = 0; // sent in runs of this many bytes (0: at once)
    };
    // Rows that expect 200 vary the framing within what the reader accepts: hex in either case,
    // extensions, trailers, or a missing blank line at the end. Rows that expect kReadFailed break
    // it at one point each. The HEAD row has the same head as the row cut right after it, yet
    // succeeds, because a reply to HEAD carries no body to wait for.
    const Case cases[] = {
        { "whole", head + "5\r\nabcde\r\n3\r\nfgh\r\n0\r\n\r\n", 64, 200, "abcdefgh" },
        { "upper-case size", head + "A\r\n0123456789\r\n0\r\n\r\n", 64, 200, "0123456789" },
        { "extensions", head + "5;name=value\r\nabcde\r\n3 ;x\r\nfgh\r\n0;last=1\r\n\r\n", 64, 200, "abcdefgh" },
        { "trailers", head + "5\r\nabcde\r\n0\r\nX-Sum: 5\r\nX-More: 2\r\n\r\n", 64, 200, "abcde" },
        { "closed right after the last chunk", head + "5\r\nabcde\r\n0\r\n", 64, 200, "abcde" },
        { "many small chunks", head + smallChunks + "0\r\n\r\n", 4096, 200, smallBody },
        { "a chunk larger than one read", head + "2328\r\n" + big + "\r\n0\r\n\r\n", 9000, 200, big },
        { "arriving a byte at a time", head + "5\r\nabcde\r\n3\r\nfgh\r\n0\r\n\r\n", 64, 200, "abcdefgh", "GET", 1 },
        { "arriving in runs that end with a chunk", head + "3\r\nabc\r\n3\r\ndef\r\n0\r\n\r\n", 64, 200, "abcdef",
            "GET", head.size() + 8 },
        { "zero-length body", head + "0\r\n\r\n", 64, 200, "" },
        { "error page", "HTTP/1.1 404 Not Found\r\nTransfer-Encoding: chunked\r\n\r\n4\r\ngone\r\n0\r\n\r\n", 64, 404,
            "gone" },
        { "the framing, not the length, decides",
            "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nabcdef\r\n0\r\n\r\n", 64,
            200, "abcdef" },
        { "a reply to HEAD has no body", head, 64, 200, "", "HEAD" },
        { "body at the limit", head + "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n", 5, 200, "abcde" },
        { "body one over the limit", head + "3\r\nabc\r\n3\r\ndef\r\n0\r\n\r\n", 5, online::kReadFailed, "" },
        { "cut before the last chunk", head + "5\r\nabcde\r\n", 64, online::kReadFailed, "" },
        { "cut in a size line", head + "5\r\nabcde\r\n3", 64, online::kReadFailed, "" },
        { "cut in a chunk", head + "9\r\nabc", 64, online::kReadFailed, "" },
        { "cut right after a chunk's data", head + "5\r\nabcde", 64, online::kReadFailed, "" },
        { "cut with nothing after the head", head, 64, online::kReadFailed, "" },
        { "size not hex", head + "zz\r\nabc\r\n0\r\n\r\n", 64, online::kReadFailed, "" },
        { "size followed by other text", head + "5x\r\nabcde\r\n0\r\n\r\n", 64, online::kReadFailed, "" },
        { "empty size line", head + "\r\nabc\r\n0\r\n\r\n", 64, online::kReadFailed, "" },
        { "chunk longer than its size", head + "3\r\nabcde\r\n0\r\n\r\n", 64, online::kReadFailed, "" },
        { "chunk shorter than its size", head + "5\r\nabc\r\n0\r\n\r\n", 64, online::kReadFailed, "" },
        { "no line end after a chunk", head + "3\r\nabc0\r\n\r\n", 64, online::kReadFailed, "" },
    };
    // RunExchange builds a different session type for each transport, and the chunk reader takes
    // its bytes straight from that session, so the whole table runs over both.
    for (const bool tls : { true, false }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (tls ? " (https)" : " (http)"));
            const std::string bytes = c.reply;
            const size_t run = c.run;
            LoopbackServer server(
                [bytes, run](const ReceivedRequest&, LoopbackConnection& connection) {
                    // In the row whose run is head.size() + 8, the first chunk with its size line
                    // and line ends is 1 + 2 + 3 + 2 = 8 bytes. The first run therefore stops
                    // exactly where that chunk does, and the next size line comes in the second.
                    if (run > 0)
                        connection.SendSplit(bytes, run);
                    else
                        connection.Send(bytes);
                    // Ends the input for the replies that are cut short. The row closed right
                    // after its last chunk needs it too, as its final blank line never comes.
                    connection.Close();
                },
                tls ? LoopbackServer::TrustedTlsContext() : nullptr);
            online::HttpRequest request;
            request.method = c.method;
            request.url = server.Url("/");
            // RunExchange refuses http unless this is set, so the flag has to follow the transport
            // or the second pass would end as kRefused throughout.
            request.allowPlainHttp = !tls;
            request.maxBody = c.maxBody;
            request.timeoutSeconds = 5;
            online::HttpReply reply;
            online::Exchange(request, reply);
            EXPECT_EQ(reply.status, c.status);
            EXPECT_EQ(reply.body, c.body);
        }
    }
}

// A connection reset in the middle of a chunked reply is no whole reply either.
TEST(OnlineModule, AChunkedReplyEndedByAResetIsAFailure)
{
    TrustTestAuthority();
    LoopbackServer server(
        [](const ReceivedRequest&, LoopbackConnection& connection) {
            // Complete as a chunk but not as a body: the zero-size chunk is missing, so the five
            // letters already read must not come back in reply.body.
            connection.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n");
            connection.Reset();
        },
        LoopbackServer::TrustedTlsContext());
    online::HttpRequest request;
    request.method = "GET";
    request.url = server.Url("/");
    request.timeoutSeconds = 5;
    online::HttpReply reply;
    online::Exchange(request, reply);
    EXPECT_EQ(reply.status, online::kReadFailed);
    EXPECT_EQ(reply.body, "");
}

// A reply without a length ends when the connection does: one that stops sending before then
// (the read times out) is no whole reply.
TEST(OnlineModule, AReplyThatStallsBeforeItsEndIsAFailure)
{
    TrustTestAuthority();
    LoopbackServer server(
        [](const ReceivedRequest&, LoopbackConnection& connection) {
            // More than one read's worth, so part of it has been taken when the read fails.
            connection.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(10000, 'x'));
            // Longer than the one-second timeout set below, so the client gives up while the
            // connection is still open. Closing before the timeout would end the body in the
            // normal way and make the reply a whole one, since no length is announced.
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
            connection.Close();
        },
        LoopbackServer::TrustedTlsContext());
    online::HttpRequest request;
    request.method = "GET";
    request.url = server.Url("/");
    request.timeoutSeconds = 1;
    online::HttpReply reply;
    online::Exchange(request, reply);
    EXPECT_EQ(reply.status, online::kReadFailed);
    EXPECT_EQ(reply.body.size(), 0u);
}

TEST(OnlineModule, RefusesWhatIsNotVerifiedHttps)
{
    TrustTestAuthority();
    LoopbackServer untrusted([](const ReceivedRequest&, LoopbackConnection& connection) {
        connection.Send(LoopbackServer::Reply(200, "x"));
    },
        LoopbackServer::UntrustedTlsContext());
    LoopbackServer plain([](const ReceivedRequest&, LoopbackConnection& connection) {
        connection.Send(LoopbackServer::Reply(200, "plain"));
    });
    struct Case {
        const char* name;
        std::string url;
        bool allowPlain;
        int status;
    };
    // The kRefused rows are decided from the URL before a connection is made, so the last three
    // need no server behind them. The file row sets allowPlain and is still refused, which shows
    // that the flag admits http and nothing else.
    const Case cases[] = {
        { "certificate nobody trusts", untrusted.Url("/"), false, online::kNotOpened },
        { "http not allowed", plain.Url("/"), false, online::kRefused },
        { "http allowed", plain.Url("/"), true, 200 },
        { "user info", "https://me@127.0.0.1:1/", false, online::kRefused },
        { "other scheme", "file:///etc/passwd", true, online::kRefused },
        { "no host", "https:///x", false, online::kRefused },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        online::HttpRequest request;
        request.method = "GET";
        request.url = c.url;
        request.allowPlainHttp = c.allowPlain;
        request.timeoutSeconds = 5;
        online::HttpReply reply;
        online::Exchange(request, reply);
        EXPECT_EQ(reply.status, c.status);
    }
    EXPECT_EQ(untrusted.Requests().size(), 0u) << "nothing is sent over a refused handshake";
    // The one request is from the row that allows http. The row that does not allow it uses the
    // same server and must leave no trace there.
    EXPECT_EQ(plain.Requests().size(), 1u);
}

TEST(OnlineModule, ReadsAndResolvesAddresses)
{
    online::UrlParts parts;
    // Scheme and host come back in lower case and the fragment stays on the end of pathEtc. The
    // port is the written one, 8443; the next URL writes none and gets 443 from its scheme.
    ASSERT_TRUE(online::ParseUrl("HTTPS://u@Nid.Example:8443/a/b?q=1#f", parts));
    EXPECT_EQ(parts.scheme, "https");
    EXPECT_EQ(parts.userInfo, "u");
    EXPECT_EQ(parts.host, "nid.example");
    EXPECT_EQ(parts.port, 8443);
    EXPECT_EQ(parts.pathEtc, "/a/b?q=1#f");
    ASSERT_TRUE(online::ParseUrl("https://nid.example", parts));
    EXPECT_EQ(parts.port, 443);
    EXPECT_FALSE(online::ParseUrl("/relative/only", parts));
    // parts still held the result of the call before, so the empty host shows that a failed
    // ParseUrl clears it.
    EXPECT_EQ(parts.host, "");
    // The bracket of the IPv6 host is never closed. Poco throws on this, and the module turns the
    // exception into false; in the table below the same base gives an empty result.
    EXPECT_FALSE(online::ParseUrl("https://[::1", parts));

    struct Case {
        const char* base;
        const char* reference;
        const char* resolved;
    };
    // A relative reference replaces what follows the last slash of the base, and the query of the
    // base goes too: "next" against /x/y?z gives /x/next. Two dots climb from /x/ to the root. A
    // full URL replaces the base entirely.
    const Case cases[] = {
        { "https://a.example/x/y?z", "next", "https://a.example/x/next" },
        { "https://a.example/x/y", "/top", "https://a.example/top" },
        { "https://a.example/x/y", "../up", "https://a.example/up" },
        { "https://a.example/x/y", "https://b.example/p", "https://b.example/p" },
        // A network-path reference is read as a path: it cannot lead to another host.
        { "https://a.example/x/y", "//c.example/q", "https://a.example/c.example/q" },
        { "https://[::1", "next", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(online::ResolveUrl(c.base, c.reference), c.resolved) << c.base << " + " << c.reference;
}

TEST(OnlineModule, MakesTheCloudDrivesClient)
{
    const std::unique_ptr<IStoviaDrive> drive = online::CreateStoviaDrive();
    ASSERT_NE(drive, nullptr);
    // Making the client connects to nothing; it starts out unconnected.
    EXPECT_FALSE(drive->IsConnected());
}

// One cloud drive per process: a second is refused while the first lives. A drive never
// signed in has no mirror and lists nothing.
TEST(OnlineModule, OneCloudDriveAtATime)
{
    std::unique_ptr<online::ICloudDrive> first = online::OpenCloudDrive();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(online::OpenCloudDrive(), nullptr);
    EXPECT_FALSE(first->IsOpen());
    EXPECT_EQ(first->DriveRoot(), u"");
    // Filled beforehand so that there is something to clear: a SyncFolder that fails must not
    // leave an older listing in the caller's hands.
    std::vector<online::DriveEntry> entries { { u"left", false } };
    EXPECT_FALSE(first->SyncFolder(u"/tmp", entries));
    EXPECT_TRUE(entries.empty());
    // A cookie alone is not enough; with an empty user id the drive stays closed.
    EXPECT_FALSE(first->SignIn(u"", "qid=1").open);
    // Destroying the first drive frees the single place, so the next open succeeds. That second
    // drive is a temporary, gone by the end of its check, and holds the place no longer than that.
    first.reset();
    EXPECT_NE(online::OpenCloudDrive(), nullptr);
}

// A fresh process each: the module is opened once per run.
TEST(OnlineModule, WithoutTheModuleEverythingIsUnavailable)
{
    // In this style the test program is started anew for each EXPECT_EXIT, so the child has not
    // opened the real module yet and the path given to UseModuleFileForTests can still take
    // effect.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string notALibrary = testing::TempDir() + "online-not-a-library.so";
    std::ofstream(notALibrary) << "text";
    // Two ways for the load to fail: no file at the path, and a file there that is not a library.
    for (const std::string& path : { std::string("/nonexistent/libglimmora_online.so"), notALibrary }) {
        SCOPED_TRACE(path);
        // Each check adds its own power of two to the exit code, so the number tells which ones
        // failed: 5 would be Available (1) and ParseUrl (4). The reply is filled with a status of
        // 200 and a stale body first, to show that Exchange resets it even without a module. The
        // call that adds a trusted authority has no result; it merely has to return.
        EXPECT_EXIT(
            {
                online::UseModuleFileForTests(path.c_str());
                int faults = 0;
                faults += online::Available() ? 1 : 0;
                online::HttpRequest request;
                request.method = "GET";
                request.url = "https://127.0.0.1:1/";
                online::HttpReply reply;
                reply.status = 200;
                reply.body = "stale";
                online::Exchange(request, reply);
                faults += reply.status == online::kNotOpened && reply.body.empty() ? 0 : 2;
                online::UrlParts parts;
                faults += online::ParseUrl("https://a.example/", parts) ? 4 : 0;
                faults += online::ResolveUrl("https://a.example/", "b").empty() ? 0 : 8;
                faults += online::CreateStoviaDrive() ? 16 : 0;
                faults += online::OpenCloudDrive() ? 32 : 0;
                faults += online::CreateDriveUploader() ? 64 : 0;
                online::TrustCertificateAuthorityForTests(LoopbackServer::TestAuthorityFile());
                std::exit(faults);
            },
            testing::ExitedWithCode(0), "");
    }
    std::remove(notALibrary.c_str());
}

} // namespace

namespace {

// The module's cloud drive against the album API, its thumbnail host, and the drive's look-up
// service with the drive, all on loopback, in a home of the test's own.
class OnlineCloudDriveTest : public TempEnvTest {
protected:
    // Prepares the trust, the fake answers and the settings before the test body opens a drive.
    // The registry values send the look-up, album and thumbnail traffic to loopback, so they have
    // to be in place before SignIn.
    void SetUp() override
    {
        TrustTestAuthority();
        online::ResetModuleForTests();
        // The sign-in answer carries the thumbnail host, so the module learns of m_thumbs from
        // here and not from a registry value. The host is spliced in between two raw strings, the
        // second of which closes the JSON.
        m_album.Answer("/api/member/getInitData",
            FakeReply { 200,
                R"({"resultcode":"000","resultvalue":{"server":{"userid":"kim","setidc":"s1","thumbdomain":")"
                    + m_thumbs.Host() + R"("}}})",
                {}, {} });
        // The album service lists a.jpg alone, while the drive set up further down holds b.jpg as
        // well. The mirror test depends on this difference to show that b.jpg is left out.
        m_album.Answer("/api/stoviaFolder/getList",
            FakeReply { 200,
                R"({"resultcode":"000","resultvalue":{"folderPath":"/","totalCount":1,"list":[)"
                R"({"catalogType":"file","fileId":"k1","fileName":"a.jpg"}]}})",
                {}, {} });
        m_thumbs.Answer("/k1", FakeReply { 200, "THUMB", {}, {} });
        Write(u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Cloud", u"AlbumApiBase", m_album.Base());
        Write(u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Cloud", u"ServiceDomain", "127.0.0.1");
        Write(kDriveKey, u"LookupHost", "127.0.0.1");
        Write(kDriveKey, u"AllowedDomain", "127.0.0.1");
        // The port is that of the running fake, so it can be written only after m_drive exists.
        // Unlike the other settings it is a DWORD.
        ASSERT_TRUE(CRegistry(HKEY_CURRENT_USER).WriteDword(kDriveKey, u"LookupPort", m_drive.lookup().port()));
        m_drive.AddFolder("/trip/");
        m_drive.PutFile("/a.jpg", "JPEG");
        m_drive.PutFile("/b.jpg", "JPEG");
        // Entries a listing of "/" must not hand on: one climbing out, one deeper down.
        m_drive.AddRawEntry("/", "/../escaped/", true);
        m_drive.AddRawEntry("/", "/trip/inner/", true);
    }

    // A failed ASSERT_TRUE returns from this helper, not from its caller: the failure is recorded,
    // but the test goes on with the setting unwritten.
    static void Write(const char16_t* key, const char16_t* name, const std::string& value)
    {
        ASSERT_TRUE(CRegistry(HKEY_CURRENT_USER).WriteString(key, name, win32::FromUtf8(value).c_str()));
    }

    // Runs this thread's message loop until done() holds or about 20 seconds have passed, and
    // tells which it was. The drive's reports are handed over on this thread, so a test that
    // merely slept would not hear them. done() is asked before each wait, so a condition that
    // already holds returns at once with no message dispatched.
    template <class Done> static bool PumpUntil(Done done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // Wakes for a message or after 100 ms at the latest, so that conditions no message
            // announces, such as a file's time on disk, are looked at again too.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
            MSG message {};
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
        }
        return true;
    }

    static constexpr const char16_t* kDriveKey = u"Software\\Tessaly Corporation\\Glimmora\\CloudDrive";
    FakeAlbumServer m_album { LoopbackServer::TrustedTlsContext() };
    FakeAlbumServer m_thumbs;
    FakeDriveService m_drive;
};

TEST_F(OnlineCloudDriveTest, SignsInMirrorsAFolderAndRelaysTheThumbnailsEnd)
{
    std::unique_ptr<online::ICloudDrive> drive = online::OpenCloudDrive();
    ASSERT_NE(drive, nullptr);
    const online::DriveSignIn signIn = drive->SignIn(u"kim", "qid=abc");
    ASSERT_TRUE(signIn.open);
    EXPECT_EQ(signIn.detail, 0);
    EXPECT_TRUE(drive->IsOpen());
    const std::u16string root = drive->DriveRoot();
    const std::filesystem::path rootPath(win32::ToUtf8(root));
    EXPECT_EQ(rootPath, m_env.dataHome() / "Velora" / "Glimmora" / "Stovia" / "kim" / "Thumb" / "Stovia");
    EXPECT_TRUE(drive->IsInCacheFolder(root + u"/a.jpg"));
    EXPECT_FALSE(drive->IsInCacheFolder(u"/tmp/a.jpg"));
    EXPECT_EQ(drive->ToDisplayPath(root + u"/trip"), u"Stovia/trip");
    // A thumbnail's full-size file lies in the mirror's Org branch; other paths have none.
    EXPECT_EQ(std::filesystem::path(win32::ToUtf8(drive->FullSizePath(root + u"/trip/a.jpg"))),
        m_env.dataHome() / "Velora" / "Glimmora" / "Stovia" / "kim" / "Org" / "Stovia" / "trip" / "a.jpg");
    EXPECT_EQ(drive->FullSizePath(u"/tmp/a.jpg"), u"");
    struct NoProgress : online::IDriveDownloadListener {
        void OnDownloadProgress(int, const std::u16string&, int64_t, int64_t) override { ++calls; }
        int calls { 0 };
    } listener;
    // The path lies outside the mirror, so the call answers false at once. The listener's count is
    // checked at the end of the test, after a second refusal.
    EXPECT_FALSE(drive->DownloadFullSize(u"/tmp/a.jpg", &listener));
    drive->ForgetDownloadListener(&listener);

    std::filesystem::create_directories(rootPath);
    std::vector<online::DriveEntry> entries;
    ASSERT_TRUE(drive->SyncFolder(root, entries));
    std::vector<std::string> names;
    for (const online::DriveEntry& entry : entries)
        names.push_back(win32::ToUtf8(entry.name) + (entry.folder ? "/" : ""));
    // The drive lists trip, a.jpg, b.jpg and the two raw entries. b.jpg is missing from the
    // album's list and the raw entries are not direct children of the root, so two names remain,
    // with the folder first.
    EXPECT_EQ(names, (std::vector<std::string> { "trip/", "a.jpg" }));
    EXPECT_TRUE(std::filesystem::is_directory(rootPath / "trip"));
    EXPECT_FALSE(std::filesystem::exists(rootPath / "b.jpg"));
    EXPECT_FALSE(std::filesystem::exists(rootPath.parent_path() / "escaped"));
    const std::filesystem::path photo = rootPath / "a.jpg";
    constexpr time_t kDriveTime = 1330561800; // 2012-03-01 09:30 in Seoul
    // SyncFolder returns before the thumbnail has come, so this waits. It looks for the drive's
    // time on the file and not just for the file, which may be there before it is stamped.
    EXPECT_TRUE(PumpUntil([&] {
        struct stat info { };
        return stat(photo.c_str(), &info) == 0 && info.st_mtime == kDriveTime;
    }));
    EXPECT_EQ(ReadFile(photo), "THUMB");
    EXPECT_FALSE(drive->SyncFolder(rootPath.parent_path().u16string(), entries)) << "outside the drive's mirror";
    // entries held the two names from the listing above, so this shows that a refused folder
    // clears the list.
    EXPECT_TRUE(entries.empty());

    // root was kept from before because DriveRoot is empty once signed out. The calls below use
    // paths that worked a moment ago, so their failure comes from the sign-out alone.
    drive->SignOut();
    EXPECT_FALSE(drive->IsOpen());
    EXPECT_EQ(drive->DriveRoot(), u"");
    EXPECT_FALSE(drive->SyncFolder(root, entries));
    EXPECT_EQ(drive->FullSizePath(root + u"/a.jpg"), u"") << "signed out";
    EXPECT_FALSE(drive->DownloadFullSize(root + u"/a.jpg", &listener));
    EXPECT_EQ(listener.calls, 0);
    // The drive goes first, so that none is alive when the module is reset.
    drive.reset();
    online::ResetModuleForTests();
}

// Opening a drive photo: its full-size file comes from the drive through the module's file
// session into the mirror's Org branch, with its progress on this thread and the drive's time.
TEST_F(OnlineCloudDriveTest, DownloadsAFullSizePhotoIntoTheMirrorsOrgBranch)
{
    // The album service is asked whether the photo's path exists before the download starts: Y
    // lets it go ahead here, and the N set further down stops it.
    m_album.Answer(
        "/api/member/pathExists", FakeReply { 200, R"({"resultcode":"000","resultvalue":{"existsYN":"Y"}})", {}, {} });
    // Takes the place of the four-byte a.jpg from SetUp with a size that the reported totals can
    // be checked against.
    m_drive.PutFile("/a.jpg", std::string(70000, 'J'));
    std::unique_ptr<online::ICloudDrive> drive = online::OpenCloudDrive();
    ASSERT_NE(drive, nullptr);
    ASSERT_TRUE(drive->SignIn(u"kim", "qid=abc").open);
    const std::u16string root = drive->DriveRoot();
    std::filesystem::create_directories(std::filesystem::path(win32::ToUtf8(root)));
    std::vector<online::DriveEntry> entries;
    ASSERT_TRUE(drive->SyncFolder(root, entries));

    // Keeps the states in order but just the latest path and counts. Both counts start at -1, so a
    // field that no report has touched cannot pass for a real 0.
    struct Progress : online::IDriveDownloadListener {
        void OnDownloadProgress(int state, const std::u16string& path, int64_t total, int64_t done) override
        {
            states.push_back(state);
            lastPath = path;
            lastTotal = total;
            lastDone = done;
        }
        std::vector<int> states;
        std::u16string lastPath;
        int64_t lastTotal { -1 };
        int64_t lastDone { -1 };
    } progress;
    const std::u16string thumb = root + u"/a.jpg";
    const std::filesystem::path original(win32::ToUtf8(drive->FullSizePath(thumb)));
    // FullSizePath works out where the file belongs without needing it to exist; the download is
    // what creates it.
    EXPECT_FALSE(std::filesystem::exists(original));
    ASSERT_TRUE(drive->DownloadFullSize(thumb, &progress));
    // State 0 means still going. Waiting for a different state, and not for 2 itself, lets a
    // failed download show up in the next check at once instead of running into the time limit.
    ASSERT_TRUE(PumpUntil([&] { return !progress.states.empty() && progress.states.back() != 0; }));
    EXPECT_EQ(progress.states.back(), 2) << "done";
    EXPECT_EQ(std::filesystem::path(win32::ToUtf8(progress.lastPath)), original);
    EXPECT_EQ(progress.lastTotal, 70000);
    EXPECT_EQ(progress.lastDone, 70000);
    EXPECT_EQ(ReadFile(original), std::string(70000, 'J'));
    // The end may be told before the file has been given its time, so the time is waited for
    // separately.
    EXPECT_TRUE(PumpUntil([&] {
        struct stat info { };
        return stat(original.c_str(), &info) == 0 && info.st_mtime == 1330561800;
    })) << "the drive's time";
    EXPECT_GE(m_drive.CountRequests("GET"), 1u);

    // A path the drive no longer has starts nothing, and the listener hears nothing more.
    m_album.Answer(
        "/api/member/pathExists", FakeReply { 200, R"({"resultcode":"000","resultvalue":{"existsYN":"N"}})", {}, {} });
    // Taken before the refused call, so that a report for the missing photo would show as a larger
    // count.
    const size_t heard = progress.states.size();
    EXPECT_FALSE(drive->DownloadFullSize(root + u"/trip/none.jpg", &progress));
    drive->ForgetDownloadListener(&progress);
    EXPECT_EQ(progress.states.size(), heard);
    drive.reset();
    online::ResetModuleForTests();
}

// An album page's photo: the album service names its drive path, the drive its stamp, and the
// thumbnail host gives the photo by its image id into the mirror, stamped; only this
// requester hears the end, and no cookie goes out over plain HTTP.
TEST_F(OnlineCloudDriveTest, AnAlbumPhotoComesIntoTheMirrorByItsImageId)
{
    // The value is copied because the pointer from getenv may not survive the setenv that follows.
    // An unset TZ and an empty one are both saved as empty, and the end of the test unsets TZ for
    // either.
    const char* zone = std::getenv("TZ");
    const std::string savedZone = zone ? zone : "";
    setenv("TZ", "Asia/Seoul", 1);
    // Makes the C library take up the new zone now. The stamp checked further down is local time,
    // so its digits depend on it.
    tzset();
    m_album.Answer("/api/imageProperty/getStovPath",
        FakeReply { 200, R"({"resultcode":"000","resultvalue":[{"imageId":77,"path":"/trip/p.jpg","fileSize":5}]})",
            {}, {} });
    m_drive.PutFile("/trip/p.jpg", "DRIVE");
    m_thumbs.Answer("/77", FakeReply { 200, "ALBUM", {}, {} });
    m_thumbs.Answer("/404", FakeReply { 404, "gone", {}, {} });

    std::unique_ptr<online::ICloudDrive> drive = online::OpenCloudDrive();
    ASSERT_NE(drive, nullptr);
    std::vector<online::AlbumPhoto> photos;
    std::u16string stamp;
    std::u16string message;
    EXPECT_FALSE(drive->AlbumImagePaths(u"77", photos)) << "signed out";
    EXPECT_FALSE(drive->ItemStamp(u"/trip/p.jpg", stamp));
    EXPECT_EQ(drive->CachePath(u"/trip/p.jpg", true), u"");
    ASSERT_TRUE(drive->SignIn(u"kim", "qid=abc").open);

    ASSERT_TRUE(drive->AlbumImagePaths(u"77", photos));
    ASSERT_EQ(photos.size(), 1u);
    // The service sends the id as the number 77; the caller gets it as text.
    EXPECT_EQ(photos[0].imageId, u"77");
    EXPECT_EQ(photos[0].cloudPath, u"/trip/p.jpg");
    ASSERT_TRUE(drive->ItemStamp(u"/trip/p.jpg", stamp));
    // Fourteen digits from year to second, in local time. This is the moment 1330561800 of the
    // other tests, which is 00:30 in UTC and 09:30 in Seoul.
    EXPECT_EQ(stamp, u"20120301093000");
    EXPECT_FALSE(drive->ItemStamp(u"/trip/none.jpg", stamp));
    // The multi-edit list is signed; without the packaged key the gateway is not asked.
    const size_t asked = m_album.Requests().size();
    EXPECT_FALSE(drive->MultiEditPhotos(u"kim", u"5", photos, message));
    // The request count has not moved, so the refusal came from within the module and not from the
    // fake service.
    EXPECT_EQ(m_album.Requests().size(), asked);
    // With one, the gateway's list comes in its order with its stamps; a refusal brings its text.
    const std::filesystem::path config = m_env.tempDir() / "GlimmoraCloud.conf";
    WriteFile(config, "gateway-signing-key=" + std::string(64, 'k') + "\n");
    online::UseCloudConfigForTests(config.string());
    Write(u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Cloud", u"ApiGatewayBase", m_album.Base());
    // i2 with b.jpg is listed before i1 with a.jpg, so a result sorted by id or by path would be
    // told apart from one that keeps the gateway's order.
    m_album.Answer("/glimmora/kelvo/brushwell_getImageList.json",
        FakeReply { 200,
            R"({"resultcode":"000","resultvalue":{"userId":"kim","imageList":[)"
            R"({"imageId":"i2","path":"/trip/b.jpg","fileSize":3,"modifyDate":"20120304050607"},)"
            R"({"imageId":"i1","path":"/trip/a.jpg","fileSize":4,"modifyDate":"20120304050608"}]}})",
            {}, {} });
    ASSERT_TRUE(drive->MultiEditPhotos(u"kim", u"5", photos, message));
    ASSERT_EQ(photos.size(), 2u);
    EXPECT_EQ(photos[0].imageId, u"i2");
    EXPECT_EQ(photos[0].cloudPath, u"/trip/b.jpg");
    EXPECT_EQ(photos[0].stamp, u"20120304050607");
    EXPECT_EQ(photos[1].imageId, u"i1");
    // rfind with position 0 gives 0 only if the target begins with this text. Whatever follows the
    // two parameters is left unchecked.
    EXPECT_EQ(m_album.Requests().back().target.rfind("/glimmora/kelvo/brushwell_getImageList.json?editId=5&userId=kim", 0),
        0u);
    m_album.Answer("/glimmora/kelvo/brushwell_getImageList.json",
        FakeReply { 200, R"({"resultcode":"300","resultmessage":"없는 편집"})", {}, {} });
    EXPECT_FALSE(drive->MultiEditPhotos(u"kim", u"6", photos, message));
    // photos still held the two entries of the call that worked, so this shows that a refusal
    // empties the list.
    EXPECT_TRUE(photos.empty());
    // Takes the test's configuration file out of use again, so that later tests do not find its
    // signing key.
    online::UseCloudConfigForTests("");

    const std::u16string root = drive->DriveRoot();
    // The flag picks the branch of the mirror: true gives the thumbnail branch below DriveRoot,
    // false the Org branch. A cloud path that climbs out with two dots gives an empty string.
    const std::u16string target = drive->CachePath(u"/trip/p.jpg", true);
    EXPECT_EQ(target, root + u"/trip/p.jpg");
    EXPECT_EQ(std::filesystem::path(win32::ToUtf8(drive->CachePath(u"/trip/p.jpg", false))),
        m_env.dataHome() / "Velora" / "Glimmora" / "Stovia" / "kim" / "Org" / "Stovia" / "trip" / "p.jpg");
    EXPECT_EQ(drive->CachePath(u"/../p.jpg", true), u"");

    struct Ends : online::IAlbumDownloadListener {
        void OnAlbumDownloaded(bool ok, const std::u16string& path, bool last) override
        {
            heard.push_back({ ok, path, last });
        }
        struct End {
            bool ok;
            std::u16string path;
            bool last;
        };
        std::vector<End> heard;
    } ends;
    const online::AlbumPhoto photo { u"77", u"/trip/p.jpg", stamp };
    // The target has to be the place that belongs to the photo's cloud path, and the stamp must
    // not be empty. Both calls are refused before anything is queued, so neither adds an end to
    // the list counted below.
    EXPECT_FALSE(drive->DownloadToCache(photo, root + u"/elsewhere.jpg", true, &ends)) << "not the photo's place";
    EXPECT_FALSE(drive->DownloadToCache({ u"77", u"/trip/p.jpg", u"" }, target, true, &ends)) << "no stamp";
    ASSERT_TRUE(drive->DownloadToCache(photo, target, true, &ends));
    ASSERT_TRUE(PumpUntil([&] { return !ends.heard.empty(); }));
    // The mirror's own thumbnails do not reach the album's listener.
    std::vector<online::DriveEntry> entries;
    ASSERT_TRUE(drive->SyncFolder(root, entries));
    // The third argument comes back as the report's last flag: true for photo 77 above, false
    // here. The image id 404 leads to the fake's error page, so this download is accepted and then
    // ends with ok false.
    ASSERT_TRUE(drive->DownloadToCache({ u"404", u"/trip/q.jpg", stamp }, root + u"/trip/q.jpg", false, &ends));
    ASSERT_TRUE(PumpUntil([&] { return ends.heard.size() >= 2; }));
    // Waits until the mirror's own thumbnail is on disk as well, so that a report of it gone to
    // the wrong listener has had its chance before the count of two is checked.
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(std::filesystem::path(win32::ToUtf8(root)) / "a.jpg")
                                    && ReadFile(std::filesystem::path(win32::ToUtf8(root)) / "a.jpg") == "THUMB"; }));
    ASSERT_EQ(ends.heard.size(), 2u);
    EXPECT_TRUE(ends.heard[0].ok);
    EXPECT_EQ(ends.heard[0].path, target);
    EXPECT_TRUE(ends.heard[0].last);
    EXPECT_EQ(ReadFile(std::filesystem::path(win32::ToUtf8(target))), "ALBUM");
    EXPECT_EQ(drive->FileStamp(target), stamp);
    EXPECT_FALSE(ends.heard[1].ok) << "an error page is no photo";
    EXPECT_FALSE(ends.heard[1].last);
    // The failed download must leave no file behind, or the error page's text would pass for a
    // photo in the mirror.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(win32::ToUtf8(root + u"/trip/q.jpg"))));
    for (const ReceivedRequest& sent : m_thumbs.Requests())
        EXPECT_FALSE(sent.HasHeader("Cookie")) << sent.target;

    // A forgotten listener hears nothing more (the mirror stamps the file in the same round).
    m_thumbs.Answer("/77", FakeReply { 200, "AGAIN", {}, {} });
    // The new stamp marks a later version of a file the mirror already has. It also gives the wait
    // below something to look for, since the listener will not tell of the end.
    ASSERT_TRUE(drive->DownloadToCache({ u"77", u"/trip/p.jpg", u"20130101000000" }, target, true, &ends));
    // No message has been pumped since the call above, so its end cannot have been delivered yet;
    // forgetting the listener here comes in time.
    drive->ForgetAlbumListener(&ends);
    ASSERT_TRUE(PumpUntil([&] { return drive->FileStamp(target) == u"20130101000000"; }));
    EXPECT_EQ(ReadFile(std::filesystem::path(win32::ToUtf8(target))), "AGAIN");
    EXPECT_EQ(ends.heard.size(), 2u);

    drive.reset();
    online::ResetModuleForTests();
    if (savedZone.empty())
        unsetenv("TZ");
    else
        setenv("TZ", savedZone.c_str(), 1);
    tzset();
}

// The drive's refusal reaches the caller with its code; a drive that cannot be found is closed.
TEST_F(OnlineCloudDriveTest, TheDrivesLocalFolderIsMadeAtSignInOrReportedMissing)
{
    const std::filesystem::path user = m_env.dataHome() / "Velora" / "Glimmora" / "Stovia" / "kim";
    std::unique_ptr<online::ICloudDrive> drive = online::OpenCloudDrive();
    ASSERT_NE(drive, nullptr);
    online::DriveSignIn signIn = drive->SignIn(u"kim", "qid=abc");
    ASSERT_TRUE(signIn.open);
    EXPECT_FALSE(signIn.mirrorMissing);
    EXPECT_TRUE(std::filesystem::is_directory(user / "Thumb" / "Stovia"));
    drive->SignOut();

    // A file where the user's thumbnail branch belongs: nothing can be made below it.
    std::filesystem::remove_all(user / "Thumb");
    // The stream is a temporary and is closed by the end of this line, so the file is in place
    // before the second sign-in tries to make a folder of that name.
    std::ofstream(user / "Thumb") << "x";
    signIn = drive->SignIn(u"kim", "qid=abc");
    EXPECT_TRUE(signIn.open);
    // A mirror that cannot be made does not undo the sign-in: open stays true and this flag alone
    // carries the news.
    EXPECT_TRUE(signIn.mirrorMissing);
    drive.reset();
    online::ResetModuleForTests();
}

TEST_F(OnlineCloudDriveTest, ARefusedOrUnreachableDriveStaysClosed)
{
    std::unique_ptr<online::ICloudDrive> drive = online::OpenCloudDrive();
    ASSERT_NE(drive, nullptr);
    // Written after the drive was opened but before SignIn, which has to look the port up for
    // itself. With no look-up service to reach there, the drive's address stays unknown.
    ASSERT_TRUE(CRegistry(HKEY_CURRENT_USER).WriteDword(kDriveKey, u"LookupPort", 9));
    const online::DriveSignIn signIn = drive->SignIn(u"kim", "qid=abc");
    EXPECT_FALSE(signIn.open);
    EXPECT_FALSE(drive->IsOpen());
    EXPECT_EQ(drive->DriveRoot(), u"");
    // The look-up comes first, so when it fails the drive itself gets no request.
    EXPECT_TRUE(m_drive.Requests().empty());
    drive.reset();
    online::ResetModuleForTests();
}

// An import's backup: its own session makes the folder and sends each photo through the file
// transfer manager; a name on the drive is kept unless it is to be replaced.
TEST_F(OnlineCloudDriveTest, TheUploaderMakesItsFolderAndSendsEachPhoto)
{
    std::unique_ptr<online::IDriveUploader> uploader(online::CreateDriveUploader());
    ASSERT_NE(uploader, nullptr);
    const std::filesystem::path local = m_env.tempDir() / "import" / "p1.jpg";
    WriteFile(local, "FIRST");
    // Until the first successful Login the uploader's m_started is false, and Upload gives up
    // before it looks at the local file or asks the drive anything.
    EXPECT_EQ(uploader->Upload(local.u16string(), u"/backup/p1.jpg", true), online::DriveUpload::Failed)
        << "not signed in";
    ASSERT_EQ(uploader->Login(u"kim", u"qid=abc"), 0);
    EXPECT_TRUE(uploader->EnsureFolder(u"/backup"));
    m_drive.refuseFolderCode = 8; // there already
    EXPECT_TRUE(uploader->EnsureFolder(u"/backup"));
    // EnsureFolder takes the refusal codes 6 and 8 as a folder that is there. With 5 it tries once
    // more and then returns false, so a real refusal costs two requests.
    m_drive.refuseFolderCode = 5;
    EXPECT_FALSE(uploader->EnsureFolder(u"/elsewhere"));
    m_drive.refuseFolderCode = 0;

    EXPECT_EQ(uploader->Upload(local.u16string(), u"/backup/p1.jpg", false), online::DriveUpload::Done);
    EXPECT_EQ(m_drive.File("/backup/p1.jpg"), "FIRST");
    WriteFile(local, "SECOND");
    // Without overwrite, Upload asks the drive for the name first and returns before a byte is
    // sent, so the drive still holds FIRST although the local file now says SECOND.
    EXPECT_EQ(uploader->Upload(local.u16string(), u"/backup/p1.jpg", false), online::DriveUpload::Exists);
    EXPECT_EQ(m_drive.File("/backup/p1.jpg"), "FIRST");
    EXPECT_EQ(uploader->Upload(local.u16string(), u"/backup/p1.jpg", true), online::DriveUpload::Done);
    EXPECT_EQ(m_drive.File("/backup/p1.jpg"), "SECOND");
    // The local file does not exist, so its size cannot be read and Upload fails before it asks
    // the drive for its limits.
    EXPECT_EQ(uploader->Upload((m_env.tempDir() / "gone.jpg").u16string(), u"/backup/gone.jpg", true),
        online::DriveUpload::Failed);
    m_drive.uploadStatus = 500;
    EXPECT_EQ(uploader->Upload(local.u16string(), u"/backup/p2.jpg", true), online::DriveUpload::Failed);
    m_drive.uploadStatus = 200;

    // After a cancel nothing more goes up until the next login.
    uploader->Cancel();
    // The cancel was made with nothing in flight, yet it counts: the flag stays set, and Upload
    // checks it just before it would queue the file. Login is what clears it.
    EXPECT_EQ(uploader->Upload(local.u16string(), u"/backup/p3.jpg", true), online::DriveUpload::Cancelled);
    EXPECT_FALSE(m_drive.HasFile("/backup/p3.jpg"));
    ASSERT_EQ(uploader->Login(u"kim", u"qid=abc"), 0);
    EXPECT_EQ(uploader->Upload(local.u16string(), u"/backup/p3.jpg", true), online::DriveUpload::Done);

    // The drive's own limits, read before each upload: unreadable, and the free space on its
    // boundary (1024 used; the file's 6 bytes counted once).
    m_drive.diskSpaceCode = 3;
    EXPECT_EQ(uploader->Upload(local.u16string(), u"/backup/p4.jpg", true), online::DriveUpload::SpaceUnknown);
    m_drive.diskSpaceCode = 0;
    // SECOND is 6 bytes. A total of 1029 with 1024 used leaves 5, one too few; the 1030 set next
    // leaves exactly 6, which is enough. Counting the file twice would make that second upload
    // fail as well.
    m_drive.totalSpace = 1024 + 6 - 1;
    EXPECT_EQ(uploader->Upload(local.u16string(), u"/backup/p4.jpg", true), online::DriveUpload::NoRoom);
    m_drive.totalSpace = 1024 + 6;
    EXPECT_EQ(uploader->Upload(local.u16string(), u"/backup/p4.jpg", true), online::DriveUpload::Done);
    // The destructor calls Close again, so Close runs twice here and has to allow for that.
    uploader->Close();
    uploader.reset();
    online::ResetModuleForTests();
}

// A photo saved over its full-size file in the mirror goes back over the drive's item of that
// path, its progress and one end told on this thread with the local path; the mirror then
// fetches the item's fresh thumbnail. Nothing is queued, and nothing told, for a file outside
// the Org branch, a missing file, or while signed out.
TEST_F(OnlineCloudDriveTest, AFullSizeFileGoesBackToTheDriveAndItsThumbnailIsFetchedAgain)
{
    struct Heard : online::IDriveUploadProgress {
        struct Report {
            int state;
            std::u16string path;
            int64_t total;
            int64_t sent;
            bool operator==(const Report&) const = default;
        };
        void OnUploadProgress(int state, const std::u16string& path, int64_t total, int64_t sent) override
        {
            EXPECT_EQ(std::this_thread::get_id(), uiThread) << "told on the user-interface thread";
            reports.push_back({ state, path, total, sent });
        }
        // True once the latest report has a state other than 0, whether the upload was done (2) or
        // stopped (-1). It is false while nothing has been told yet.
        bool Ended() const { return !reports.empty() && reports.back().state != 0; }
        // Set when the object is made, which happens on the test's own thread; each report is then
        // compared with it.
        std::thread::id uiThread { std::this_thread::get_id() };
        std::vector<Report> reports;
    };
    using Report = Heard::Report;
    std::unique_ptr<online::ICloudDrive> drive = online::OpenCloudDrive();
    ASSERT_NE(drive, nullptr);
    auto heard = std::make_shared<Heard>();
    const std::filesystem::path mirror = m_env.dataHome() / "Velora" / "Glimmora" / "Stovia" / "kim";
    const std::filesystem::path full = mirror / "Org" / "Stovia" / "a.jpg";
    const std::filesystem::path thumb = mirror / "Thumb" / "Stovia" / "a.jpg";
    WriteFile(full, std::string(400000, 'E'));
    EXPECT_FALSE(drive->UploadFullSize(full.u16string(), heard)) << "signed out";

    ASSERT_TRUE(drive->SignIn(u"kim", "qid=abc").open);
    // Puts known old content in place, so that the later change to THUMB can only be a fresh
    // fetch.
    WriteFile(thumb, "OLD");
    EXPECT_FALSE(drive->UploadFullSize(thumb.u16string(), heard)) << "a thumbnail";
    EXPECT_FALSE(drive->UploadFullSize((m_env.tempDir() / "a.jpg").u16string(), heard)) << "outside the mirror";
    EXPECT_FALSE(drive->UploadFullSize((mirror / "Org" / "Stovia" / "none.jpg").u16string(), heard)) << "no file";
    // Without a listener the call is refused outright, even though the file and the sign-in are
    // both in order.
    EXPECT_FALSE(drive->UploadFullSize(full.u16string(), nullptr)) << "nobody to tell";

    ASSERT_TRUE(drive->UploadFullSize(full.u16string(), heard));
    ASSERT_TRUE(PumpUntil([&] { return heard->Ended(); }));
    const std::u16string path = full.u16string();
    // One whole part of 327680 bytes, then the short last one, which is told as the end.
    EXPECT_EQ(heard->reports, (std::vector<Report> { { 0, path, 400000, 327680 }, { 2, path, 400000, 400000 } }));
    EXPECT_EQ(m_drive.File("/a.jpg"), std::string(400000, 'E')) << "replaced on the drive";

    // Takes the path in the Org branch and fetches the thumbnail that lies at the same place in
    // the Thumb branch, not the full-size file itself.
    drive->RefreshFullSize(path);
    EXPECT_TRUE(PumpUntil([&] { return ReadFile(thumb) == "THUMB"; })) << "the thumbnail fetched again";

    // Refused by the drive before it started: one end, -1, with nothing sent.
    heard->reports.clear();
    m_drive.diskSpaceCode = 3;
    WriteFile(full, "SMALL");
    // This still answers true, because the file is queued first and the refusal comes later. The
    // listener then hears a single end with the total of 5 bytes for SMALL and 0 sent.
    ASSERT_TRUE(drive->UploadFullSize(path, heard));
    ASSERT_TRUE(PumpUntil([&] { return heard->Ended(); }));
    EXPECT_EQ(heard->reports, (std::vector<Report> { { -1, path, 5, 0 } }));
    // The drive still holds the 400000 bytes from the first upload, so the refused one has
    // replaced nothing.
    EXPECT_EQ(m_drive.File("/a.jpg"), std::string(400000, 'E'));
    m_drive.diskSpaceCode = 0;

    drive->SignOut();
    heard->reports.clear();
    EXPECT_FALSE(drive->UploadFullSize(path, heard)) << "signed out";
    WriteFile(thumb, "OLD");
    drive->RefreshFullSize(path);
    EXPECT_EQ(ReadFile(thumb), "OLD");
    EXPECT_TRUE(heard->reports.empty());
    drive.reset();
    online::ResetModuleForTests();
}

// Signed out while an upload's reports wait on this thread: the end is told at once (-1, the
// drive signed out first) and the reports that come after it reach nobody.
TEST_F(OnlineCloudDriveTest, ReportsLeftAfterSignOutReachNobody)
{
    struct Heard : online::IDriveUploadProgress {
        void OnUploadProgress(int state, const std::u16string&, int64_t total, int64_t sent) override
        {
            reports.push_back({ state, total, sent });
        }
        // State, total and sent of each report, all widened to int64_t so that a whole report
        // compares as one array.
        std::vector<std::array<int64_t, 3>> reports;
    };
    std::unique_ptr<online::ICloudDrive> drive = online::OpenCloudDrive();
    ASSERT_NE(drive, nullptr);
    ASSERT_TRUE(drive->SignIn(u"kim", "qid=abc").open);
    const std::filesystem::path full
        = m_env.dataHome() / "Velora" / "Glimmora" / "Stovia" / "kim" / "Org" / "Stovia" / "a.jpg";
    WriteFile(full, std::string(400000, 'E'));
    auto heard = std::make_shared<Heard>();
    ASSERT_TRUE(drive->UploadFullSize(full.u16string(), heard));
    // The transfer runs on its own thread; its reports wait here, unread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Watches the fake drive and sleeps instead of using PumpUntil. Pumping would deliver the very
    // reports that have to be still waiting when SignOut is called.
    while (m_drive.File("/a.jpg").size() != 400000 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(m_drive.File("/a.jpg").size(), 400000u);
    // A whole file on the drive does not mean that the transfer thread has handed over its last
    // report, so it gets a little longer.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    drive->SignOut();
    // The count is 0 although the file went up entirely: the progress reports were never
    // delivered, and SignOut tells the end without them.
    EXPECT_EQ(heard->reports, (std::vector<std::array<int64_t, 3>> { { -1, 400000, 0 } }));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    // The condition is nothing but the clock, so this pumps for the full half second and gives the
    // leftover reports every chance to arrive. The count of one below shows that they did not.
    PumpUntil([&] { return std::chrono::steady_clock::now() > until; });
    EXPECT_EQ(heard->reports.size(), 1u);
    drive.reset();
    online::ResetModuleForTests();
}

// The progress of each file that went up: after every part the drive took, the bytes sent of
// the file's size, then how it ended; nothing for an upload refused before it started.
TEST_F(OnlineCloudDriveTest, TheUploaderTellsHowFarEachFileWentAndHowItEnded)
{
    struct Heard : online::IDriveUploadProgress {
        struct Report {
            int state;
            std::u16string path;
            int64_t total;
            int64_t sent;
            bool operator==(const Report&) const = default;
        };
        // Progress comes through the transfer manager's callback, while the end is told by Upload
        // on the thread that called it, so the list needs a lock.
        std::mutex lock;
        std::vector<Report> reports;
        void OnUploadProgress(int state, const std::u16string& path, int64_t total, int64_t sent) override
        {
            std::lock_guard g(lock);
            reports.push_back({ state, path, total, sent });
        }
        // Hands over the reports gathered so far and leaves the list empty, so that each check
        // sees just the upload before it.
        std::vector<Report> Take()
        {
            std::lock_guard g(lock);
            return std::exchange(reports, {});
        }
    } heard;
    std::unique_ptr<online::IDriveUploader> uploader(online::CreateDriveUploader());
    ASSERT_NE(uploader, nullptr);
    uploader->SetProgressListener(&heard);
    ASSERT_EQ(uploader->Login(u"kim", u"qid=abc"), 0);
    // Two whole parts of 327680 bytes and a short one.
    const std::filesystem::path big = m_env.tempDir() / "big.jpg";
    WriteFile(big, std::string(700000, 'p'));
    const std::u16string bigPath = big.u16string();
    EXPECT_EQ(uploader->Upload(bigPath, u"/big.jpg", true), online::DriveUpload::Done);
    using Report = Heard::Report;
    // The last part is 700000 - 655360 = 44640 bytes. The full size is told twice: once as
    // progress when that part is taken, and once as the end, which Upload adds itself after the
    // transfer is over.
    EXPECT_EQ(heard.Take(),
        (std::vector<Report> { { 0, bigPath, 700000, 327680 }, { 0, bigPath, 700000, 655360 },
            { 0, bigPath, 700000, 700000 }, { 2, bigPath, 700000, 700000 } }));

    const std::filesystem::path small = m_env.tempDir() / "small.jpg";
    WriteFile(small, "SMALL");
    const std::u16string smallPath = small.u16string();
    m_drive.uploadStatus = 500; // the drive refuses the only part
    EXPECT_EQ(uploader->Upload(smallPath, u"/small.jpg", true), online::DriveUpload::Failed);
    // The drive took no part, so the count is still the 0 that Upload set at the start. An upload
    // that stops tells the bytes that went up, not the size of the file.
    EXPECT_EQ(heard.Take(), (std::vector<Report> { { 1, smallPath, 5, 0 } }));
    m_drive.uploadStatus = 200;

    m_drive.diskSpaceCode = 3;
    // The limits are read before the transfer is queued, and this early return also skips the end
    // report at the bottom of Upload. That is why the listener hears nothing at all.
    EXPECT_EQ(uploader->Upload(smallPath, u"/small.jpg", true), online::DriveUpload::SpaceUnknown);
    m_drive.diskSpaceCode = 0;
    EXPECT_TRUE(heard.Take().empty()) << "refused before it started";

    // A null listener switches the reports off and leaves the upload itself as it was; heard is
    // still alive, so a stray report would show.
    uploader->SetProgressListener(nullptr);
    EXPECT_EQ(uploader->Upload(smallPath, u"/small.jpg", true), online::DriveUpload::Done);
    EXPECT_TRUE(heard.Take().empty());
    uploader->Close();
    uploader.reset();
    online::ResetModuleForTests();
}

// The drive is asked to replace a file only when the upload says so: in the upload's check
// and in each part it sends.
TEST_F(OnlineCloudDriveTest, AnUploadAsksTheDriveToReplaceOnlyWhenToldTo)
{
    std::unique_ptr<online::IDriveUploader> uploader(online::CreateDriveUploader());
    ASSERT_NE(uploader, nullptr);
    ASSERT_EQ(uploader->Login(u"kim", u"qid=abc"), 0);
    const std::filesystem::path local = m_env.tempDir() / "o.jpg";
    WriteFile(local, "PHOTO");
    // The overwrite flags of the last upload: its check's, then each part's.
    auto lastFlags = [&] {
        std::string flags;
        for (const auto& sent : m_drive.Requests()) {
            // Each check starts the string afresh, so the flags of earlier uploads drop out and
            // those of the last one remain. PHOTO fits in one part, which gives two letters: one
            // for the check and one for the PUT.
            if (sent.target.rfind("/CheckUpload.stovia", 0) == 0)
                flags = sent.target.find("&overwrite=T&") != std::string::npos ? "T" : "F";
            else if (sent.method == "PUT")
                flags += sent.Header("Overwrite");
        }
        return flags;
    };
    EXPECT_EQ(uploader->Upload(local.u16string(), u"/o.jpg", false), online::DriveUpload::Done);
    EXPECT_EQ(lastFlags(), "FF");
    EXPECT_EQ(uploader->Upload(local.u16string(), u"/o.jpg", true), online::DriveUpload::Done);
    EXPECT_EQ(lastFlags(), "TT");
    uploader->Close();
    uploader.reset();
    online::ResetModuleForTests();
}

// The album service's answer decides an event entry: yes, no, or no answer; nothing while
// signed out.
TEST_F(OnlineCloudDriveTest, AnEventEntryIsPossibleOnlyWhenTheServiceSaysYes)
{
    std::unique_ptr<online::ICloudDrive> drive = online::OpenCloudDrive();
    ASSERT_NE(drive, nullptr);
    const std::string path = "/api/event/getGlimmoraEntryPossibility";
    m_album.Answer(path, FakeReply { 200, R"({"resultcode":"000","resultvalue":{"entryPossibleYN":"Y"}})", {}, {} });
    // The service would say yes at this point, so false here comes from being signed out and not
    // from the answer.
    EXPECT_FALSE(drive->EventPossible()) << "signed out";
    ASSERT_TRUE(drive->SignIn(u"kim", "qid=abc").open);
    EXPECT_TRUE(drive->EventPossible());
    m_album.Answer(path, FakeReply { 200, R"({"resultcode":"000","resultvalue":{"entryPossibleYN":"N"}})", {}, {} });
    EXPECT_FALSE(drive->EventPossible());
    // A server error with an empty body is no answer, and the caller gets the same false as for a
    // no.
    m_album.Answer(path, FakeReply { 500, "", {}, {} });
    EXPECT_FALSE(drive->EventPossible());
    drive.reset();
    online::ResetModuleForTests();
}

// A drive that does not send files back queues nothing: the full-size upload answers false,
// tells nobody and keeps no hold on the listener.
TEST(CloudDriveInterface, ADriveWithoutUploadsQueuesNothing)
{
    // Leaves the upload and album calls to the bodies that ICloudDrive itself provides, which are
    // what this test checks. IsOpen answers true, so the refusals below do not come from a closed
    // drive.
    struct Bare final : online::ICloudDrive {
        online::DriveSignIn SignIn(const std::u16string&, const std::string&) override { return {}; }
        void SignOut() override { }
        bool IsOpen() override { return true; }
        std::u16string DriveRoot() override { return {}; }
        bool SyncFolder(const std::u16string&, std::vector<online::DriveEntry>&) override { return false; }
        std::u16string ToDisplayPath(const std::u16string&) override { return {}; }
        bool IsInCacheFolder(const std::u16string&) override { return false; }
        void Deliver(unsigned, uintptr_t) override { }
        bool EventPossible() override { return false; }
        std::u16string FullSizePath(const std::u16string&) override { return {}; }
        bool DownloadFullSize(const std::u16string&, online::IDriveDownloadListener*) override { return false; }
        void ForgetDownloadListener(online::IDriveDownloadListener*) override { }
    } drive;
    struct Heard : online::IDriveUploadProgress {
        void OnUploadProgress(int, const std::u16string&, int64_t, int64_t) override { ++told; }
        int told { 0 };
    };
    auto heard = std::make_shared<Heard>();
    EXPECT_FALSE(drive.UploadFullSize(u"/mirror/Org/Stovia/a.jpg", heard));
    drive.RefreshFullSize(u"/mirror/Org/Stovia/a.jpg");
    EXPECT_EQ(heard->told, 0);
    // The test's own pointer is the only one left, so the interface's UploadFullSize kept no copy
    // of the listener.
    EXPECT_EQ(heard.use_count(), 1);

    // Nor does it answer any album call it leaves out.
    std::vector<online::AlbumPhoto> photos;
    std::u16string text;
    EXPECT_FALSE(drive.AlbumImagePaths(u"77", photos));
    EXPECT_FALSE(drive.MultiEditPhotos(u"kim", u"e1", photos, text));
    EXPECT_FALSE(drive.ItemStamp(u"/trip/p.jpg", text));
    // The calls that return text answer with an empty string where the others answer false, so a
    // caller has to treat empty as no path or no stamp.
    EXPECT_EQ(drive.CachePath(u"/trip/p.jpg", true), u"");
    EXPECT_EQ(drive.FileStamp(u"/tmp"), u"");
    EXPECT_FALSE(drive.DownloadToCache({ u"77", u"/trip/p.jpg", u"20120301093000" }, u"/m/p.jpg", true, nullptr));
}

} // namespace
