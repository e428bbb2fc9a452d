/*
 * Exercises the WinINet calls against loopback servers that send fixed replies and record what
 * they receive. A test usually goes from session to connection to request, sends, and then
 * compares the recorded request, the bytes read or the error number with what programs written for
 * this API rely on. Opening and reading fail separately: a reply with a broken body still opens,
 * and the error comes from the read. The last tests cover the proxy taken from the environment and
 * the mapping of exceptions to error numbers.
 */
#include "LoopbackServer.h"
#include "NetTls.h"
#include "ScopedEnv.h"
#include "TempEnv.h"
#include "WinInetTestUtil.h"

#include <Poco/Net/DNS.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SSLException.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace glimmora::test;

namespace {

// Each test gets a session of its own in a temporary environment, so options set on the session do
// not reach other tests.
class WinInetRequest : public TempEnvTest {
protected:
    InternetHandle m_session { InternetOpenW(u"test-agent/1.0", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0) };

    // Returns the bare handle, null on failure, and the caller wraps it in an InternetHandle to
    // have it closed. Tests that expect a failure use the result directly.
    HINTERNET Open(
        const std::string& url, DWORD flags = INTERNET_FLAG_NO_CACHE_WRITE, const char16_t* headers = nullptr)
    {
        std::u16string wide = Wide(url);
        // A header length of -1 says that the text ends at its terminator.
        return InternetOpenUrlW(m_session.get(), wide.c_str(), headers, static_cast<DWORD>(-1), flags, 0);
    }

    // A connection to 127.0.0.1; nothing goes out until a request is sent.
    HINTERNET Connect(unsigned port)
    {
        return InternetConnectW(m_session.get(), u"127.0.0.1", static_cast<INTERNET_PORT>(port), nullptr, nullptr,
            INTERNET_SERVICE_HTTP, 0, 0);
    }

    static DWORD Status(HINTERNET request)
    {
        DWORD status = 0;
        DWORD size = sizeof status;
        // The number flag makes the call write a DWORD instead of text, with the size given in
        // bytes. If the query fails, the test is marked failed and 0 comes back.
        EXPECT_TRUE(HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr));
        return status;
    }
};

TEST_F(WinInetRequest, BodiesArriveByteForByteOrFailWhenCutShort)
{
    // The explicit length keeps the zero bytes, which would otherwise end the string: ten bytes
    // written out and the literal's own terminator make 11.
    const std::string binary("a\0b\0\0c<x>\0", 11);
    // Trailer fields of 63 lines of 1 KiB, a last one of `last` bytes and the blank line: 65536
    // bytes in all with a last line of 1020.
    auto manyTrailers = [](size_t last) {
        std::string lines;
        for (int i = 0; i < 63; ++i)
            lines += std::string(1022, 't') + "\r\n";
        return lines + std::string(last, 't') + "\r\n\r\n";
    };
    struct Case {
        const char* name;
        std::string reply;
        // The bytes handed out before the end or the error. Data that arrived before a failure
        // must not be lost.
        std::string expected;
        // What ReadAll returns, 0 for a body that ended properly. A connection closed too early
        // and broken chunk framing have different numbers, so a caller can tell them apart.
        DWORD error;
    } cases[] = {
        { "plain", LoopbackServer::Reply(200, "hello world"), "hello world", 0 },
        { "nul bytes", LoopbackServer::Reply(200, binary), binary, 0 },
        { "empty", LoopbackServer::Reply(200, ""), "", 0 },
        { "closed before Content-Length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789", "0123456789",
            ERROR_INTERNET_CONNECTION_ABORTED },
        { "chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n3\r\nfgh\r\n0\r\n\r\n",
            "abcdefgh", 0 },
        { "chunked without its last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n",
            "abcde", ERROR_INTERNET_CONNECTION_ABORTED },
        { "chunked cut inside a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nabc", "abc",
            ERROR_INTERNET_CONNECTION_ABORTED },
        { "until close", "HTTP/1.0 200 OK\r\n\r\nall of it", "all of it", 0 },
        // A chunk-size line may fill 4096 bytes (its CR included) and no more.
        { "longest chunk line",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;" + std::string(4093, 'x')
                + "\r\nabcde\r\n0\r\n\r\n",
            "abcde", 0 },
        { "chunk line too long",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;" + std::string(4094, 'x')
                + "\r\nabcde\r\n0\r\n\r\n",
            "", ERROR_HTTP_INVALID_SERVER_RESPONSE },
        // Broken framing is refused, not read past: text after a chunk's size, a chunk longer than
        // its size, and trailer fields beyond their limits.
        { "chunk size followed by other text",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n5x\r\nabcde\r\n0\r\n\r\n", "abc",
            ERROR_HTTP_INVALID_SERVER_RESPONSE },
        { "chunk longer than its size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcde\r\n0\r\n\r\n",
            "abc", ERROR_HTTP_INVALID_SERVER_RESPONSE },
        { "trailer line too long",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n" + std::string(4097, 't')
                + "\r\n\r\n",
            "abc", ERROR_HTTP_INVALID_SERVER_RESPONSE },
        { "trailers over 64 KiB",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n" + manyTrailers(1021), "abc",
            ERROR_HTTP_INVALID_SERVER_RESPONSE },
        { "trailers of 64 KiB",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n" + manyTrailers(1020), "abc", 0 },
        { "closed in the trailers", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\nX-Su", "abc",
            0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server(
            [&](const ReceivedRequest&, LoopbackConnection& connection) { connection.Send(c.reply); });
        // Opening succeeds in every row, as status line and headers are sound throughout. What is
        // wrong with a body shows up in the read.
        InternetHandle request(Open(server.Url("/doc")));
        ASSERT_TRUE(request) << GetLastError();
        std::string body;
        EXPECT_EQ(ReadAll(request.get(), body), c.error);
        EXPECT_EQ(body, c.expected);
        // The end, orderly or not, stays the answer of later calls.
        char byte = 0;
        // Starts at 1, so that the 0 expected below proves that the call wrote the count.
        DWORD read = 1;
        EXPECT_EQ(InternetReadFile(request.get(), &byte, 1, &read), c.error == 0 ? TRUE : FALSE);
        EXPECT_EQ(read, 0u);
    }
}

TEST_F(WinInetRequest, ResetMidBodyFailsTheRead)
{
    LoopbackServer server([](const ReceivedRequest&, LoopbackConnection& connection) {
        // Announces 1000 bytes and sends 7, so the body can't count as whole at the point of the
        // reset.
        connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\npartial");
        connection.Reset();
    });
    InternetHandle request(Open(server.Url()));
    ASSERT_TRUE(request) << GetLastError();
    std::string body;
    DWORD error = ReadAll(request.get(), body, 1000);
    // Either number will do. What matters is that the read fails and the short body does not pass
    // for a complete one.
    EXPECT_TRUE(error == ERROR_INTERNET_CONNECTION_RESET || error == ERROR_INTERNET_CONNECTION_ABORTED) << error;
}

TEST_F(WinInetRequest, ErrorStatusIsReportedNotHidden)
{
    LoopbackServer server([](const ReceivedRequest&, LoopbackConnection& connection) {
        connection.Send(LoopbackServer::Reply(404, "<missing/>"));
    });
    InternetHandle request(Open(server.Url("/none")));
    // A 404 is an answer like any other: the handle is valid, and the program has to ask for the
    // status itself.
    ASSERT_TRUE(request) << GetLastError();
    EXPECT_EQ(Status(request.get()), 404u);
    char16_t text[32] = {};
    DWORD size = sizeof text;
    ASSERT_TRUE(HttpQueryInfoW(request.get(), HTTP_QUERY_STATUS_TEXT, text, &size, nullptr));
    EXPECT_EQ(std::u16string(text), u"Not Found");
    // On success the size is in bytes and leaves out the terminator: 9 characters of 2 bytes, 18.
    // When the buffer is too small, the size needed includes it.
    EXPECT_EQ(size, 9u * sizeof(char16_t));
    // Without a place for the size the call can't know how large the buffer is, so it is refused
    // even though the text exists.
    EXPECT_FALSE(HttpQueryInfoW(request.get(), HTTP_QUERY_STATUS_TEXT, text, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(WinInetRequest, StalledServerTimesOut)
{
    LoopbackServer server([](const ReceivedRequest&, LoopbackConnection& connection) {
        connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nab");
        connection.Stall();
    });
    DWORD timeout = 200;
    // Set on the session before the request is opened, because a request takes over its timeouts
    // from there.
    ASSERT_TRUE(InternetSetOptionW(m_session.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout));
    InternetHandle request(Open(server.Url()));
    ASSERT_TRUE(request) << GetLastError();
    std::string body;
    // The number itself: programs compare it and look its message up.
    EXPECT_EQ(ReadAll(request.get(), body, 64), 12002u);
    server.Stop();
}

TEST_F(WinInetRequest, RequestCarriesAgentHeadersAndBody)
{
    LoopbackServer server([](const ReceivedRequest&, LoopbackConnection& connection) {
        connection.Send(LoopbackServer::Reply(200, "ok"));
    });
    InternetHandle connection(InternetConnectW(m_session.get(), u"127.0.0.1", static_cast<INTERNET_PORT>(server.port()),
        nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    ASSERT_TRUE(connection);
    // The list ends with a null pointer, and its entries go out joined in one Accept field.
    LPCWSTR accept[] = { u"text/*", u"application/xml", nullptr };
    InternetHandle request(HttpOpenRequestW(connection.get(), u"POST", u"/api/v1?x=%2F", u"HTTP/1.0", u"http://ref/",
        accept, INTERNET_FLAG_NO_CACHE_WRITE, 0));
    ASSERT_TRUE(request);
    ASSERT_TRUE(HttpAddRequestHeadersW(
        request.get(), u"X-One: 1\r\nX-Two: 2\r\n", static_cast<DWORD>(-1), HTTP_ADDREQ_FLAG_ADD));
    // The three calls show the modes in turn. ADD puts in both fields, REPLACE turns X-One from 1
    // into 3, and ADD_IF_NEW fails for X-Two and leaves its 2 in place.
    ASSERT_TRUE(HttpAddRequestHeadersW(request.get(), u"X-One: 3", static_cast<DWORD>(-1), HTTP_ADDREQ_FLAG_REPLACE));
    EXPECT_FALSE(
        HttpAddRequestHeadersW(request.get(), u"X-Two: 4", static_cast<DWORD>(-1), HTTP_ADDREQ_FLAG_ADD_IF_NEW));
    EXPECT_EQ(GetLastError(), ERROR_HTTP_HEADER_ALREADY_EXISTS);
    // Eight bytes with a zero in the middle. The body's length comes from the argument and not
    // from a terminator, so the 'z' must arrive as well.
    std::string body("a=1&b=\0z", 8);
    ASSERT_TRUE(HttpSendRequestW(request.get(), u"Content-Type: application/x-www-form-urlencoded\r\n",
        static_cast<DWORD>(-1), body.data(), static_cast<DWORD>(body.size())));
    EXPECT_EQ(Status(request.get()), 200u);

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const ReceivedRequest& sent = requests[0];
    EXPECT_EQ(sent.method, "POST");
    // The "%2F" must reach the server as written. Decoding or encoding it again would change what
    // is asked for.
    EXPECT_EQ(sent.target, "/api/v1?x=%2F");
    EXPECT_EQ(sent.version, "HTTP/1.0");
    EXPECT_EQ(sent.Header("User-Agent"), "test-agent/1.0");
    EXPECT_EQ(sent.Header("Referer"), "http://ref/");
    EXPECT_EQ(sent.Header("Accept"), "text/*, application/xml");
    EXPECT_EQ(sent.Header("X-One"), "3");
    EXPECT_EQ(sent.Header("X-Two"), "2");
    EXPECT_EQ(sent.Header("Content-Type"), "application/x-www-form-urlencoded");
    // The port is part of the field here, because the server listens on a port that is not the
    // default one.
    EXPECT_EQ(sent.Header("Host"), "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(sent.body, body);
}

TEST_F(WinInetRequest, StreamedBodyGoesOutAtTheEnd)
{
    LoopbackServer server([](const ReceivedRequest&, LoopbackConnection& connection) {
        connection.Send(LoopbackServer::Reply(201, "made"));
    });
    InternetHandle connection(InternetConnectW(m_session.get(), u"127.0.0.1", static_cast<INTERNET_PORT>(server.port()),
        nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    InternetHandle request(HttpOpenRequestW(connection.get(), u"POST", u"/upload", nullptr, nullptr, nullptr, 0, 0));
    ASSERT_TRUE(request);
    DWORD written = 0;
    // Data can be written only between HttpSendRequestExW and HttpEndRequestW. Before that the
    // request is in the wrong state, which is a different error from a handle of the wrong kind.
    EXPECT_FALSE(InternetWriteFile(request.get(), "x", 1, &written));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);

    ASSERT_TRUE(HttpAddRequestHeadersW(request.get(), u"Content-Type: multipart/form-data; boundary=B\r\n",
        static_cast<DWORD>(-1), HTTP_ADDREQ_FLAG_ADD_IF_NEW));
    INTERNET_BUFFERSW buffers {};
    // The structure's size has to be filled in by the caller. The other fields stay zero, so no
    // total length is announced.
    buffers.dwStructSize = sizeof buffers;
    ASSERT_TRUE(HttpSendRequestExW(request.get(), &buffers, nullptr, HSR_INITIATE, 0));
    // Starting the request has not sent it yet, which is why the full length can still go into the
    // headers later.
    EXPECT_TRUE(server.Requests().empty());
    // The parts contain a zero byte and end in a lone CR, so any treatment of them as text would
    // show in the body received.
    const std::string parts[] = { "--B\r\n", std::string("bin\0ary", 7), "\r\n--B--\r" };
    for (const std::string& part : parts) {
        ASSERT_TRUE(InternetWriteFile(request.get(), part.data(), static_cast<DWORD>(part.size()), &written));
        EXPECT_EQ(written, part.size());
    }
    ASSERT_TRUE(HttpEndRequestW(request.get(), nullptr, HSR_INITIATE, 0));
    EXPECT_EQ(Status(request.get()), 201u);

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, parts[0] + parts[1] + parts[2]);
    // The length is the sum of the parts, 5 + 7 + 8 = 20, known once HttpEndRequestW closes the
    // body.
    EXPECT_EQ(requests[0].Header("Content-Length"), std::to_string(requests[0].body.size()));
    EXPECT_EQ(requests[0].Header("Content-Type"), "multipart/form-data; boundary=B");
}

TEST_F(WinInetRequest, QueryInfoFollowsTheBufferRules)
{
    LoopbackServer server([](const ReceivedRequest&, LoopbackConnection& connection) {
        connection.Send(LoopbackServer::Reply(
            200, "12345", { { "Set-Cookie", "a=1" }, { "X-Custom", "val" }, { "Set-Cookie", "b=2" } }));
    });
    // The flag keeps these cookies out of the store, yet the Set-Cookie fields can still be read
    // from the reply below.
    InternetHandle request(Open(server.Url(), INTERNET_FLAG_NO_COOKIES));
    ASSERT_TRUE(request);

    DWORD length = 0;
    DWORD size = sizeof length;
    ASSERT_TRUE(
        HttpQueryInfoW(request.get(), HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &size, nullptr));
    EXPECT_EQ(length, 5u);

    // Asking with too small a buffer gives the bytes needed, terminator included.
    size = 0;
    EXPECT_FALSE(HttpQueryInfoW(request.get(), HTTP_QUERY_SET_COOKIE, nullptr, &size, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // Room for the first cookie alone, "a=1" and its terminator, 4 characters or 8 bytes, although
    // the reply has two such fields.
    EXPECT_EQ(size, 4u * sizeof(char16_t));

    DWORD index = 0;
    std::u16string cookies;
    // Each successful call returns one field and moves `index` to the next. The loop ends with the
    // call that finds no third field, and the index then stands at 2.
    for (;;) {
        char16_t text[16] = {};
        // The size is both input and output, so it has to be set to the buffer's full size before
        // every call.
        size = sizeof text;
        if (!HttpQueryInfoW(request.get(), HTTP_QUERY_SET_COOKIE, text, &size, &index))
            break;
        cookies += text;
        cookies += u'|';
    }
    EXPECT_EQ(GetLastError(), ERROR_HTTP_HEADER_NOT_FOUND);
    EXPECT_EQ(cookies, u"a=1|b=2|");
    EXPECT_EQ(index, 2u);

    // For a custom query the buffer carries the field's name in and its value out. The name is
    // matched without regard to case, as "x-custom" finds X-Custom.
    char16_t custom[32] = u"x-custom";
    size = sizeof custom;
    ASSERT_TRUE(HttpQueryInfoW(request.get(), HTTP_QUERY_CUSTOM, custom, &size, nullptr));
    EXPECT_EQ(std::u16string(custom), u"val");

    size = sizeof custom;
    EXPECT_FALSE(HttpQueryInfoW(request.get(), HTTP_QUERY_LOCATION, custom, &size, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_HTTP_HEADER_NOT_FOUND);
}

TEST_F(WinInetRequest, DataAvailableCountsBufferedBytes)
{
    LoopbackServer server([](const ReceivedRequest&, LoopbackConnection& connection) {
        connection.Send(LoopbackServer::Reply(200, "abcdef"));
    });
    InternetHandle request(Open(server.Url()));
    ASSERT_TRUE(request);
    DWORD available = 0;
    ASSERT_TRUE(InternetQueryDataAvailable(request.get(), &available, 0, 0));
    // A range and not an exact 6, since the body may reach the client in pieces. At least one byte
    // must be reported while the body is unread.
    EXPECT_GE(available, 1u);
    EXPECT_LE(available, 6u);
    std::string body;
    EXPECT_EQ(ReadAll(request.get(), body), 0u);
    ASSERT_TRUE(InternetQueryDataAvailable(request.get(), &available, 0, 0));
    // At the end of the body the call still succeeds, and the 0 is how a caller learns that
    // nothing more will come.
    EXPECT_EQ(available, 0u);
}

TEST_F(WinInetRequest, RedirectsStayOnTheWeb)
{
    struct Case {
        const char* name;
        std::string location;
        DWORD flags;
        DWORD error; // of InternetOpenUrlW
        DWORD status; // when it succeeds
        // Also shows what was not done: a count of 1 means that the refused or unfollowed redirect
        // led to no second request. In the endless row 11 is the first request and ten redirects
        // followed.
        size_t requests; // the server saw
    } cases[] = {
        { "relative", "/final", 0, 0, 200, 2 },
        { "to a file", "file:///etc/passwd", 0, ERROR_HTTP_REDIRECT_FAILED, 0, 1 },
        { "to a program", "javascript:alert(1)", 0, ERROR_HTTP_REDIRECT_FAILED, 0, 1 },
        { "not followed on request", "/final", INTERNET_FLAG_NO_AUTO_REDIRECT, 0, 302, 1 },
        { "endless", "/start", 0, ERROR_HTTP_REDIRECT_FAILED, 0, 11 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server([&](const ReceivedRequest& request, LoopbackConnection& connection) {
            if (request.target == "/final")
                connection.Send(LoopbackServer::Reply(200, "done"));
            else
                connection.Send(LoopbackServer::Reply(302, "", { { "Location", c.location } }));
        });
        InternetHandle request(Open(server.Url("/start"), c.flags));
        // A redirect that can't be followed makes the opening itself fail, and no handle comes
        // back. With automatic redirects turned off, the 302 is an ordinary reply that the caller
        // reads.
        if (c.error) {
            EXPECT_FALSE(request);
            EXPECT_EQ(GetLastError(), c.error);
        } else {
            ASSERT_TRUE(request) << GetLastError();
            EXPECT_EQ(Status(request.get()), c.status);
        }
        EXPECT_EQ(server.Requests().size(), c.requests);
    }
}

TEST_F(WinInetRequest, CredentialsNeverFollowARedirectToAnotherHost)
{
    // Lives across the rows and keeps the requests it has received. One row alone redirects to it,
    // so the total of two below holds; with a second such row the earlier request would be counted
    // again.
    LoopbackServer other([](const ReceivedRequest&, LoopbackConnection& connection) {
        connection.Send(LoopbackServer::Reply(200, "other"));
    });
    struct Case {
        const char* name;
        std::string location;
        bool credentials; // reach the final request
    };
    const Case cases[] = {
        { "same host", "/final", true },
        { "another host", "http://127.1:" + std::to_string(other.port()) + "/final", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server([&](const ReceivedRequest& request, LoopbackConnection& connection) {
            if (request.target == "/final")
                connection.Send(LoopbackServer::Reply(200, "done"));
            else
                connection.Send(LoopbackServer::Reply(302, "", { { "Location", c.location } }));
        });
        InternetHandle request(Open(server.Url("/start"), INTERNET_FLAG_NO_CACHE_WRITE,
            u"Cookie: sid=secret\r\nAuthorization: Basic c2VjcmV0\r\nX-Trace: 7\r\n"));
        ASSERT_TRUE(request) << GetLastError();
        EXPECT_EQ(Status(request.get()), 200u);
        // Joined in the order of sending: the first server always gets the original request, and
        // the followed one is either its second or the only one at the other server.
        std::vector<ReceivedRequest> seen = server.Requests();
        for (const ReceivedRequest& r : other.Requests())
            seen.push_back(r);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].Header("Cookie"), "sid=secret");
        EXPECT_EQ(seen[1].HasHeader("Cookie"), c.credentials);
        EXPECT_EQ(seen[1].HasHeader("Authorization"), c.credentials);
        // An ordinary header follows the redirect in both rows, so just the credentials are held
        // back and not the caller's whole header block.
        EXPECT_EQ(seen[1].Header("X-Trace"), "7");
    }
}

TEST_F(WinInetRequest, HandlesAndAddressesAreChecked)
{
    EXPECT_FALSE(Open("ftp://127.0.0.1/x"));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    EXPECT_FALSE(Open("not a url"));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INVALID_URL);
    // 99999 is above 65535, the highest port there is, so the address is refused before any
    // connection is tried.
    EXPECT_FALSE(Open("http://127.0.0.1:99999/"));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INVALID_URL);

    unsigned freePort = 0;
    {
        LoopbackServer probe([](const ReceivedRequest&, LoopbackConnection&) {});
        // The probe server's port is free again once the block ends, and with nothing listening
        // there the connection below is refused.
        freePort = probe.port();
    }
    EXPECT_FALSE(Open("http://127.0.0.1:" + std::to_string(freePort) + "/"));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_CANNOT_CONNECT);

    // A session is no request, and a closed handle is gone for good.
    char byte;
    DWORD read = 0;
    EXPECT_FALSE(InternetReadFile(m_session.get(), &byte, 1, &read));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    HINTERNET other = InternetOpenW(u"x", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    ASSERT_TRUE(other);
    EXPECT_TRUE(InternetCloseHandle(other));
    // The second close is made on purpose: a handle that was closed must be reported as invalid
    // and not closed twice.
    EXPECT_FALSE(InternetCloseHandle(other));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(WinInetRequest, ObjectNamesAlwaysGoOutAsAnAbsolutePath)
{
    // A request line needs a path that starts with a slash. No name and an empty name both become
    // "/", "doc" gets its slash in front, and a name that has one does not get a second.
    const struct {
        const char16_t* object;
        const char* target;
    } cases[] = {
        { nullptr, "/" },
        { u"", "/" },
        { u"doc", "/doc" },
        { u"/a/b?x=1", "/a/b?x=1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        LoopbackServer server([](const ReceivedRequest&, LoopbackConnection& connection) {
            connection.Send(LoopbackServer::Reply(200, "ok"));
        });
        InternetHandle connection(InternetConnectW(m_session.get(), u"127.0.0.1",
            static_cast<INTERNET_PORT>(server.port()), nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
        InternetHandle request(HttpOpenRequestW(connection.get(), u"GET", c.object, nullptr, nullptr, nullptr, 0, 0));
        ASSERT_TRUE(request);
        ASSERT_TRUE(HttpSendRequestW(request.get(), nullptr, 0, nullptr, 0)) << GetLastError();
        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(server.Requests()[0].target, c.target);
    }
}

// Each line of a multi-line block is a header of its own, the last one without a line end too.
TEST_F(WinInetRequest, EveryLineOfAHeaderBlockGoesOutOnce)
{
    LoopbackServer server([](const ReceivedRequest&, LoopbackConnection& connection) {
        connection.Send(LoopbackServer::Reply(200, "ok"));
    });
    InternetHandle connection(Connect(server.port()));
    InternetHandle request(HttpOpenRequestW(connection.get(), u"GET", u"/", nullptr, nullptr, nullptr, 0, 0));
    ASSERT_TRUE(request);
    // The three headers are separated in two ways, by CR LF and by a bare LF, and the last has no
    // line end.
    ASSERT_TRUE(HttpAddRequestHeadersW(
        request.get(), u"X-A: 1\r\nX-B: 2\nX-C: 3", static_cast<DWORD>(-1), HTTP_ADDREQ_FLAG_ADD));
    ASSERT_TRUE(HttpSendRequestW(request.get(), nullptr, 0, nullptr, 0)) << GetLastError();
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    std::vector<std::pair<std::string, std::string>> added;
    for (const auto& header : requests[0].headers) {
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix and drops fields such as Host that the request adds by itself.
        if (header.first.rfind("X-", 0) == 0)
            added.push_back(header);
    }
    const std::vector<std::pair<std::string, std::string>> expected { { "X-A", "1" }, { "X-B", "2" }, { "X-C", "3" } };
    // Comparing the whole list also catches a header that goes out twice or in another order,
    // which a lookup by name would miss.
    EXPECT_EQ(added, expected);
}

// Reading and asking what is available need a request that was sent; the read's own arguments
// are checked before that.
TEST_F(WinInetRequest, UnsentRequestHasNoBody)
{
    InternetHandle connection(Connect(80));
    InternetHandle request(HttpOpenRequestW(connection.get(), u"GET", u"/", nullptr, nullptr, nullptr, 0, 0));
    ASSERT_TRUE(request);
    char buffer[4];
    // Starts at a value that no call here would give, so that the 0 checked after the loop shows
    // that the failing calls reset it.
    DWORD read = 77;
    const struct {
        const char* name;
        char* buffer;
        DWORD toRead;
        DWORD* read;
        // The request is unsent in each row, so an 87 proves that the arguments were checked
        // first. A null buffer is an error only when bytes are wanted: with 0 wanted it passes
        // that check and the missing send is reported.
        DWORD error;
    } cases[] = {
        { "no count", buffer, 4, nullptr, 87 },
        { "no buffer", nullptr, 4, &read, 87 },
        { "no buffer, nothing wanted", nullptr, 0, &read, 12019 },
        { "all given", buffer, 4, &read, 12019 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(InternetReadFile(request.get(), c.buffer, c.toRead, c.read));
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(read, 0u);
    DWORD available = 77;
    EXPECT_FALSE(InternetQueryDataAvailable(request.get(), &available, 0, 0));
    EXPECT_EQ(GetLastError(), 12019u);
    // The count is cleared on failure too, so a caller that ignores the result does not see a
    // stale number.
    EXPECT_EQ(available, 0u);
}

// Asked right after the last byte was read, before any read came back empty: nothing is left,
// and a body shorter than announced fails there.
TEST_F(WinInetRequest, DataAvailableAtTheEndOfTheBody)
{
    // Both replies carry the same six bytes. They differ in the length announced, 6 or 10, and
    // only that decides whether the end is orderly.
    const struct {
        const char* name;
        std::string reply;
        BOOL answered;
        DWORD error;
    } cases[] = {
        { "whole", LoopbackServer::Reply(200, "abcdef"), TRUE, 0 },
        { "cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcdef", FALSE, 12030 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server([&c](const ReceivedRequest&, LoopbackConnection& connection) {
            connection.Send(c.reply);
            connection.Close();
        });
        InternetHandle request(Open(server.Url()));
        ASSERT_TRUE(request) << GetLastError();
        // Exactly as long as the data, so one read takes it all and the connection's end has not
        // been met when the query below is made.
        char buffer[6];
        DWORD read = 0;
        ASSERT_TRUE(InternetReadFile(request.get(), buffer, sizeof buffer, &read));
        EXPECT_EQ(std::string(buffer, read), "abcdef");
        DWORD available = 77;
        // A successful call need not touch the last error, so it is cleared first to make the 0 of
        // the whole row meaningful.
        SetLastError(0);
        EXPECT_EQ(InternetQueryDataAvailable(request.get(), &available, 0, 0), c.answered);
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(available, 0u);
    }
}

// Options that belong to one kind of handle are refused on the others.
TEST_F(WinInetRequest, OptionsOfAnotherHandleKindAreRefused)
{
    InternetHandle connection(Connect(80));
    InternetHandle request(HttpOpenRequestW(connection.get(), u"GET", u"/", nullptr, nullptr, nullptr, 0, 0));
    ASSERT_TRUE(request);
    const struct {
        const char* name;
        HINTERNET handle;
        DWORD option;
    } cases[] = {
        { "security flags of a session", m_session.get(), INTERNET_OPTION_SECURITY_FLAGS },
        { "security flags of a connection", connection.get(), INTERNET_OPTION_SECURITY_FLAGS },
        { "agent of a request", request.get(), INTERNET_OPTION_USER_AGENT },
        { "agent of a connection", connection.get(), INTERNET_OPTION_USER_AGENT },
        { "address of a session", m_session.get(), INTERNET_OPTION_URL },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Large enough for the values concerned, so that a lack of room is not what makes the
        // query fail.
        char16_t buffer[64] = {};
        DWORD size = sizeof buffer;
        EXPECT_FALSE(InternetQueryOptionW(c.handle, c.option, buffer, &size));
        EXPECT_EQ(GetLastError(), 12018u);
    }
}

TEST_F(WinInetRequest, TimeoutsAreInheritedFromTheSession)
{
    DWORD value = 1234;
    // Set before the connection and the request exist. The value passes down through both of them
    // as they are created.
    ASSERT_TRUE(InternetSetOptionW(m_session.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &value, sizeof value));
    // The name does not have to resolve, as no request is sent in this test.
    InternetHandle connection(InternetConnectW(m_session.get(), u"example.invalid", INTERNET_DEFAULT_HTTP_PORT, nullptr,
        nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    InternetHandle request(HttpOpenRequestW(connection.get(), nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0));
    DWORD read = 0;
    DWORD size = sizeof read;
    ASSERT_TRUE(InternetQueryOptionW(request.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &read, &size));
    EXPECT_EQ(read, 1234u);
    value = 99;
    // Written through one option and read back through the other: both names stand for a single
    // receive timeout.
    ASSERT_TRUE(InternetSetOptionW(request.get(), INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, &value, sizeof value));
    ASSERT_TRUE(InternetQueryOptionW(request.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &read, &size));
    EXPECT_EQ(read, 99u);
    ASSERT_TRUE(InternetQueryOptionW(connection.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &read, &size));
    // A change on the request does not climb to its parent. The connection still has 30000, the
    // value in force when nobody has set one.
    EXPECT_EQ(read, 30000u);
}

} // namespace

namespace {

using glimmora::test::ScopedEnv;

TEST_F(WinInetRequest, SystemProxySettingsAreFollowed)
{
    LoopbackServer proxy([](const ReceivedRequest&, LoopbackConnection& connection) {
        connection.Send(LoopbackServer::Reply(200, "via proxy"));
    });
    // The fixture opened its session before this variable was set, so the proxy settings have to
    // be looked up later than that, when a request needs them.
    ScopedEnv httpProxy("http_proxy", "http://127.0.0.1:" + std::to_string(proxy.port()));
    {
        // The host is one that only the proxy gets to see. The client connects to the proxy's
        // address and leaves the name to it.
        InternetHandle request(Open("http://portal.example/page?x=1"));
        ASSERT_TRUE(request) << GetLastError();
        std::string body;
        EXPECT_EQ(ReadAll(request.get(), body), 0u);
        EXPECT_EQ(body, "via proxy");
    }
    auto requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // A proxy needs the complete address in the request line, unlike a server, which gets the path
    // alone. The port is written out here even though it is the default, while the Host field
    // leaves it off.
    EXPECT_EQ(requests[0].target, "http://portal.example:80/page?x=1");
    EXPECT_EQ(requests[0].Header("Host"), "portal.example");
}

} // namespace

namespace {

// What went wrong underneath reaches the caller as a fixed number; an exception of a kind
// nobody expected is the internal error, never a success.
TEST(WinInetErrors, EachFailureHasItsNumber)
{
    const struct {
        const char* name;
        // Held as a pointer to the exception, so that failures of unrelated types fit into one
        // table and keep their real type when thrown again.
        std::exception_ptr failure;
        DWORD error;
    } cases[] = {
        { "certificate refused", std::make_exception_ptr(Poco::Net::CertificateValidationException("x")), 12169 },
        { "unknown authority", std::make_exception_ptr(Poco::Net::SSLException("Certificate verify failed")), 12045 },
        { "channel", std::make_exception_ptr(Poco::Net::SSLException("handshake failure")), 12157 },
        { "timeout", std::make_exception_ptr(Poco::TimeoutException("x")), 12002 },
        { "refused", std::make_exception_ptr(Poco::Net::ConnectionRefusedException("x")), 12029 },
        { "reset", std::make_exception_ptr(Poco::Net::ConnectionResetException("x")), 12031 },
        { "aborted", std::make_exception_ptr(Poco::Net::ConnectionAbortedException("x")), 12030 },
        { "host not found", std::make_exception_ptr(Poco::Net::HostNotFoundException("x")), 12007 },
        { "no address", std::make_exception_ptr(Poco::Net::NoAddressFoundException("x")), 12007 },
        { "name lookup", std::make_exception_ptr(Poco::Net::DNSException("x")), 12007 },
        { "no reply", std::make_exception_ptr(Poco::Net::NoMessageException("x")), 12152 },
        { "bad reply", std::make_exception_ptr(Poco::Net::MessageException("x")), 12152 },
        { "other network", std::make_exception_ptr(Poco::Net::NetException("x")), 12030 },
        { "input/output", std::make_exception_ptr(Poco::IOException("x")), 12030 },
        { "memory", std::make_exception_ptr(std::bad_alloc()), 8 },
        { "unexpected", std::make_exception_ptr(std::runtime_error("x")), 12004 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No row expects 0, so a failure that was not mapped can't pass unnoticed.
        DWORD error = 0;
        try {
            std::rethrow_exception(c.failure);
        } catch (...) {
            // Has to be called inside the handler, because the function takes no argument and
            // looks at the exception being handled at that moment.
            error = net::ErrorFromCurrentException();
        }
        EXPECT_EQ(error, c.error);
    }
}

} // namespace
