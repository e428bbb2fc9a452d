/*
 * Checks the HTTP client over loopback: which replies count as success, what is left in memory or
 * on disk, and what goes out on the wire. Most tests set a canned answer for a path, send a
 * request, then compare the result, status, body and file, or the request the server recorded.
 * Replies that need exact framing are given as raw bytes in the last FakeReply field. The
 * kept-alive test runs its own server loop instead, because it has to know which connection
 * carried each request.
 */
#include "CloudFixture.h"
#include "FakeAlbumServer.h"

#include "api/http/CPocoHttp.h"

#include <gtest/gtest.h>

#include <Poco/Net/NameValueCollection.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

using namespace cloud;

using namespace glimmora::test;

namespace {

class PocoHttpTest : public CloudTest { };

// Both servers answer the same path and differ only in port. A client that held on to its first
// session would read "one" twice and leave the second server without a request.
TEST_F(PocoHttpTest, ARequestToAnotherHostGetsItsOwnSession)
{
    FakeAlbumServer first;
    FakeAlbumServer second;
    first.Answer("/x", FakeReply { 200, "one", {}, {} });
    second.Answer("/x", FakeReply { 200, "two", {}, {} });
    CPocoHttp http;
    ASSERT_TRUE(http.Get(first.Base() + "/x", nullptr));
    EXPECT_EQ(http.GetResponseBody(), "one");
    ASSERT_TRUE(http.Get(second.Base() + "/x", nullptr));
    EXPECT_EQ(http.GetResponseBody(), "two");
    EXPECT_EQ(first.Requests().size(), 1u);
    EXPECT_EQ(second.Requests().size(), 1u);
}

TEST_F(PocoHttpTest, StatusDecidesAndStaysReadable)
{
    struct Case {
        FakeReply reply;
        bool ok;
        int status;
    };
    // Only 200 and 201 pass here. A 204 or a 301 fails yet keeps its own status, and the redirect
    // is not followed. The last reply announces 9 bytes and sends 3, so its status reads 500
    // although its status line said 200.
    const Case cases[] = {
        { { 200, "a", {}, {} }, true, 200 },
        { { 201, "", {}, {} }, true, 201 },
        { { 204, "", {}, {} }, false, 204 },
        { { 301, "", { { "Location", "/elsewhere" } }, {} }, false, 301 },
        { { 0, "", {}, "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc" }, false, 500 },
    };
    FakeAlbumServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        server.Answer("/s", c.reply);
        CPocoHttp http;
        EXPECT_EQ(http.Post(server.Base() + "/s", "k=v", nullptr), c.ok);
        EXPECT_EQ(http.GetStatus(), c.status);
    }
    // With nothing listening on port 1 there is no reply to take a status from, and GetStatus
    // reads 500 just as for a cut reply.
    CPocoHttp refused;
    EXPECT_FALSE(refused.Get("http://127.0.0.1:1/", nullptr));
    EXPECT_EQ(refused.GetStatus(), 500);
    EXPECT_FALSE(refused.Get("file:///etc/passwd", nullptr));
}

TEST_F(PocoHttpTest, DownloadsMakeTheirFoldersAndKeepOnlyGoodFiles)
{
    FakeAlbumServer server;
    server.Answer("/good", FakeReply { 200, "DATA", {}, {} });
    server.Answer("/empty", FakeReply { 200, "", {}, {} });
    server.Answer("/missing", FakeReply { 404, "not here", {}, {} });
    server.Answer("/cut", FakeReply { 0, "", {}, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial" });
    struct Case {
        const char* path;
        bool ok;
        bool kept;
    };
    // An empty 200 fails as a download, although a plain Get accepts one. A 404 fails too, and its
    // text must not end up in the file.
    const Case cases[] = { { "/good", true, true }, { "/empty", false, false }, { "/missing", false, false },
        { "/cut", false, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The path without its slash names the file, so "/good" becomes a/b/good.jpg. Neither
        // folder exists before the first download.
        const auto file = tempDir() / "a" / "b" / (std::string(c.path + 1) + ".jpg");
        CPocoHttp http;
        EXPECT_EQ(http.Download(server.Base() + c.path, file.string(), nullptr), c.ok);
        EXPECT_EQ(std::filesystem::exists(file), c.kept);
        // A download leaves nothing in the memory body, not even the text of the 404.
        EXPECT_TRUE(http.GetResponseBody().empty());
    }
    EXPECT_EQ(ReadFile(tempDir() / "a/b/good.jpg"), "DATA");
}

// A reply saved to a file counts only when the file holds the whole announced length; a cut one
// is not left behind.
TEST_F(PocoHttpTest, AReplySavedToAFileCountsOnlyWhole)
{
    FakeAlbumServer server;
    server.Answer("/whole", FakeReply { 0, "", {}, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nDATA" });
    server.Answer("/cut", FakeReply { 0, "", {}, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nDATA" });
    server.Answer("/unsized", FakeReply { 0, "", {}, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nDATA" });
    struct Case {
        const char* path;
        bool ok;
    };
    // "/cut" announces 5 bytes and delivers 4. "/unsized" announces no length, so the close of the
    // connection marks its end and there is nothing to compare the 4 bytes with.
    const Case cases[] = { { "/whole", true }, { "/cut", false }, { "/unsized", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto file = tempDir() / (std::string(c.path + 1) + ".bin");
        CPocoHttp http;
        EXPECT_EQ(http.Request(server.Base() + c.path, "", "GET", nullptr, file.string()), c.ok);
        EXPECT_EQ(std::filesystem::exists(file), c.ok);
        if (c.ok) {
            EXPECT_EQ(ReadFile(file), "DATA");
        }
    }
}

// A chunked reply counts only once its last chunk has come, every chunk framed as its size line
// says: a body cut short or broken fails the request and leaves no downloaded file.
TEST_F(PocoHttpTest, AChunkedReplyCountsOnlyWhenWhole)
{
    const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    struct Case {
        const char* name;
        std::string raw;
        bool ok;
        std::string body;
    };
    // In "whole" the chunks of 5 and 3 bytes join to 8, and the extension ";x=1" is dropped. Size
    // 3 before "abcde" leaves "de" where the line end belongs. Size 5 before "abc" swallows the
    // line end as data and then meets "0" instead of another one. The close right after "0" still
    // passes, since the last chunk has come.
    const Case cases[] = {
        { "whole", head + "5\r\nabcde\r\n3;x=1\r\nfgh\r\n0\r\n\r\n", true, "abcdefgh" },
        { "trailers", head + "4\r\nDATA\r\n0\r\nX-Sum: 4\r\n\r\n", true, "DATA" },
        { "closed right after the last chunk", head + "4\r\nDATA\r\n0\r\n", true, "DATA" },
        { "cut before the last chunk", head + "5\r\nabcde\r\n", false, "" },
        { "cut in a chunk", head + "9\r\nabc", false, "" },
        { "size not hex", head + "zz\r\nabc\r\n0\r\n\r\n", false, "" },
        { "chunk longer than its size", head + "3\r\nabcde\r\n0\r\n\r\n", false, "" },
        { "chunk shorter than its size", head + "5\r\nabc\r\n0\r\n\r\n", false, "" },
    };
    FakeAlbumServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Answer("/c", FakeReply { 0, "", {}, c.raw });
        CPocoHttp http;
        EXPECT_EQ(http.Post(server.Base() + "/c", "k=v", nullptr), c.ok);
        // A broken body turns the status into 500 even though the head said 200, and the part
        // already read is not handed out.
        EXPECT_EQ(http.GetStatus(), c.ok ? 200 : 500);
        EXPECT_EQ(http.GetResponseBody(), c.body);

        const auto kept = tempDir() / "kept.bin";
        CPocoHttp toFile;
        EXPECT_EQ(toFile.Request(server.Base() + "/c", "", "GET", nullptr, kept.string()), c.ok);
        EXPECT_EQ(std::filesystem::exists(kept), c.ok);
        if (c.ok) {
            EXPECT_EQ(ReadFile(kept), c.body);
        }
        // Removed so that a file kept from a good case cannot be mistaken for one left by the next
        // broken case.
        std::filesystem::remove(kept);

        // This file is not removed between cases. The first broken case therefore finds the copy
        // from the good one before it, and a failed download has to leave no file at that path,
        // old or new.
        const auto file = tempDir() / "d" / "c.jpg";
        CPocoHttp download;
        EXPECT_EQ(download.Download(server.Base() + "/c", file.string(), nullptr), c.ok);
        EXPECT_EQ(std::filesystem::exists(file), c.ok);
        if (c.ok) {
            EXPECT_EQ(ReadFile(file), c.body);
        }
    }
}

// On a kept-alive connection a chunked body is read up to its end and no further: the next reply
// on that connection is read whole. After a broken one the next request goes on a new connection.
TEST_F(PocoHttpTest, AChunkedReplyLeavesAKeptConnectionReadyForTheNext)
{
    std::mutex lock;
    std::vector<std::string> served; // "<connection>:<target>"
    int connections = 0;
    // The handler serves one connection for as long as it lasts, so the number taken at its start
    // marks every request that arrives on it. The lock covers the counter and the list, which
    // connections and the test share.
    LoopbackServer server([&](LoopbackConnection& connection) {
        int id = 0;
        {
            std::lock_guard hold(lock);
            id = ++connections;
        }
        std::string buffer;
        for (;;) {
            size_t end;
            // Bytes may arrive in pieces, so it keeps receiving until a blank line ends the head.
            // A failed receive ends this connection.
            while ((end = buffer.find("\r\n\r\n")) == std::string::npos)
                if (!connection.Receive(buffer))
                    return;
            const std::string line = buffer.substr(0, buffer.find("\r\n"));
            buffer.erase(0, end + 4); // every request here has a body of length 0
            // Takes what stands between the first and the last space: in "GET /plain HTTP/1.1"
            // these are at 3 and 10, which gives 6 characters from 4, "/plain".
            const std::string target = line.substr(line.find(' ') + 1, line.rfind(' ') - line.find(' ') - 1);
            {
                std::lock_guard hold(lock);
                served.push_back(std::to_string(id) + ":" + target);
            }
            // The trailer line X-T follows the last chunk and has to be read as well, or it would
            // be taken for the start of the next reply.
            if (target == "/chunked")
                connection.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\nX-T: 1\r\n\r\n");
            else if (target == "/broken")
                connection.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcdef\r\n0\r\n\r\n");
            else
                connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nplain");
        }
    });
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    CPocoHttp http;
    ASSERT_TRUE(http.Get(base + "/chunked", nullptr));
    EXPECT_EQ(http.GetResponseBody(), "abc");
    ASSERT_TRUE(http.Get(base + "/plain", nullptr));
    EXPECT_EQ(http.GetResponseBody(), "plain");
    EXPECT_FALSE(http.Get(base + "/broken", nullptr));
    // The server does not close after the broken reply, so it is the client that must give up the
    // connection; bytes left over from "abcdef" could otherwise pass for the next reply.
    ASSERT_TRUE(http.Get(base + "/plain", nullptr));
    EXPECT_EQ(http.GetResponseBody(), "plain");
    server.Stop();
    std::lock_guard hold(lock);
    // The first three requests share connection 1, which proves the reuse; only the one after the
    // broken reply opens connection 2.
    EXPECT_EQ(served, (std::vector<std::string> { "1:/chunked", "1:/plain", "1:/broken", "2:/plain" }));
}

TEST_F(PocoHttpTest, AnHttpsHostMustBeNamedByItsCertificateOnLoopbackToo)
{
    FakeAlbumServer server(LoopbackServer::TrustedTlsContext());
    server.Answer("/x", FakeReply { 200, "secret", {}, {} });
    const std::string port = server.Host().substr(server.Host().find(':') + 1);
    struct Case {
        std::string host;
        bool ok;
    };
    for (const Case& c : { Case { "127.0.0.1", true }, Case { "127.1", false } }) {
        SCOPED_TRACE(c.host);
        CPocoHttp http;
        EXPECT_EQ(http.Get("https://" + c.host + ":" + port + "/x", nullptr), c.ok);
    }
    // Only the accepted host's request arrives; the other attempt ends before any request is
    // recorded.
    EXPECT_EQ(server.Requests().size(), 1u);
}

// A link in the place of the target file is replaced by a plain file, with or without a root. A
// linked folder on the way below the root makes the download fail.
TEST_F(PocoHttpTest, DownloadsNeverWriteThroughALink)
{
    namespace fs = std::filesystem;
    FakeAlbumServer server;
    server.Answer("/good", FakeReply { 200, "DATA", {}, {} });
    const fs::path root = tempDir() / "mirror";
    const fs::path outside = tempDir() / "outside";
    fs::create_directories(root);
    fs::create_directories(outside);
    WriteFile(outside / "precious.jpg", "precious");
    fs::create_symlink(outside / "precious.jpg", root / "to-file.jpg");
    fs::create_symlink(outside / "made.jpg", root / "dangling.jpg");
    fs::create_symlink(outside, root / "linked");
    struct Case {
        const char* name;
        fs::path file;
        bool withRoot;
        bool ok;
    };
    // Both cases below "linked" would land in the outside folder, the second only after making
    // "new" there, so the folders have to be checked before any are created.
    const Case cases[] = {
        { "link to a file", root / "to-file.jpg", true, true },
        { "dangling link", root / "dangling.jpg", true, true },
        { "linked folder", root / "linked" / "x.jpg", true, false },
        { "a folder to make in a linked folder", root / "linked" / "new" / "x.jpg", true, false },
        { "a file that is a link, without a root", root / "again.jpg", false, true },
    };
    // A second link to the same outside file, because the first is already a plain file by the
    // time the last case runs.
    fs::create_symlink(outside / "precious.jpg", root / "again.jpg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPocoHttp http;
        if (c.withRoot)
            http.SetFileRoot(root.string());
        EXPECT_EQ(http.Download(server.Base() + "/good", c.file.string(), nullptr), c.ok);
        if (c.ok) {
            EXPECT_FALSE(fs::is_symlink(c.file));
            EXPECT_EQ(ReadFile(c.file), "DATA");
        }
    }
    // Checked after all cases: the linked file keeps its content, and nothing was created outside,
    // neither the dangling link's target nor a file or folder through "linked".
    EXPECT_EQ(ReadFile(outside / "precious.jpg"), "precious");
    EXPECT_FALSE(fs::exists(outside / "made.jpg"));
    EXPECT_FALSE(fs::exists(outside / "x.jpg"));
    EXPECT_FALSE(fs::exists(outside / "new"));
}

TEST_F(PocoHttpTest, ExtraHeadersGoOutInNameOrderAndKeepTheirFirstValue)
{
    FakeAlbumServer server;
    server.Answer("/h", FakeReply { 200, "", {}, {} });
    CPocoHttp http;
    http.AddHeader("userid", "u");
    http.AddHeader("API-Agent", "Brushwell");
    // The second "userid" is ignored, not appended and not put in place of the first, so the
    // server sees "u".
    http.AddHeader("userid", "second");
    ASSERT_TRUE(http.Get(server.Base() + "/h", nullptr));
    const ReceivedRequest sent = server.Requests().back();
    std::vector<std::string> names;
    for (const auto& [name, value] : sent.headers)
        names.push_back(name);
    const auto agent = std::find(names.begin(), names.end(), "API-Agent");
    const auto user = std::find(names.begin(), names.end(), "userid");
    ASSERT_NE(agent, names.end());
    ASSERT_NE(user, names.end());
    // "userid" was added first but goes out after "API-Agent", so the order comes from the names
    // and not from the calls.
    EXPECT_LT(agent, user);
    EXPECT_EQ(sent.Header("userid"), "u");
}

TEST_F(PocoHttpTest, EveryRequestIsAFormWithItsLengthAndTheCookiesInOneField)
{
    FakeAlbumServer server;
    server.Answer("/", FakeReply { 200, "root", { { "Set-Cookie", "sid=abc" }, { "Set-Cookie", "lang=ko" } }, {} });
    server.Answer("/f", FakeReply { 200, "FILE", {}, {} });
    // Two separate entries here must leave as the single field "a=1; b=2".
    Poco::Net::NameValueCollection cookies;
    cookies.add("a", "1");
    cookies.add("b", "2");
    CPocoHttp http;
    // Scheme and host alone ask for "/"; a GET still says its form type and a length of 0.
    ASSERT_TRUE(http.Get(server.Base(), &cookies));
    const ReceivedRequest get = server.Requests().back();
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.target, "/");
    EXPECT_EQ(get.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(get.Header("Content-Length"), "0");
    EXPECT_EQ(get.Header("Connection"), "Keep-Alive");
    EXPECT_EQ(get.Header("Cookie"), "a=1; b=2");
    EXPECT_EQ(http.GetResponseBody(), "root");

    // The reply's cookies are added to a collection, repeated names accumulating.
    Poco::Net::NameValueCollection merged;
    // The old "sid" is there to show that merging adds and does not replace: afterwards "sid" is
    // held twice, once with each value.
    merged.add("sid", "old");
    http.MergeResponseCookies(merged);
    std::vector<std::pair<std::string, std::string>> pairs(merged.begin(), merged.end());
    // Sorted so that the comparison does not depend on the order in which the collection yields
    // its entries.
    std::sort(pairs.begin(), pairs.end());
    EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>> {
                         { "lang", "ko" }, { "sid", "abc" }, { "sid", "old" } }));
    EXPECT_EQ(http.GetResponseHeader("X-Missing"), "");

    // A POST carries its body and its length; with a file the body goes there, not to memory.
    const auto file = tempDir() / "reply.bin";
    CPocoHttp post;
    ASSERT_TRUE(post.Request(server.Base() + "/f", "k=%ED%95%9C", "POST", nullptr, file.string()));
    EXPECT_EQ(server.Requests().back().body, "k=%ED%95%9C");
    // The body is already percent-encoded and goes out as it is: 2 characters for "k=" and 9 for
    // the three encoded bytes make 11.
    EXPECT_EQ(server.Requests().back().Header("Content-Length"), "11");
    EXPECT_EQ(post.GetResponseBody(), "");
    EXPECT_EQ(ReadFile(file), "FILE");
}

TEST_F(PocoHttpTest, AnUploadSendsTheWholeFileOrNothing)
{
    FakeAlbumServer server;
    server.Answer("/u", FakeReply { 201, "", {}, {} });
    CPocoHttp http;
    // The missing file is noticed before anything is sent, so the server has no request to show
    // for it.
    EXPECT_FALSE(http.UploadFile(server.Base() + "/u", (tempDir() / "none.jpg").string(), nullptr));
    EXPECT_TRUE(server.Requests().empty()) << "nothing is sent without the file";
    const auto file = tempDir() / "up.jpg";
    const std::string bytes(20000, 'x');
    { std::ofstream(file, std::ios::binary) << bytes; }
    EXPECT_TRUE(http.UploadFile(server.Base() + "/u", file.string(), nullptr));
    // Exactly one request, since the failed attempt above left none, and its body must match all
    // 20000 bytes of the file.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests().back().method, "POST");
    EXPECT_EQ(server.Requests().back().body, bytes);
    EXPECT_EQ(http.GetStatus(), 201);
}

} // namespace
