/*
 * Runs GenericHTTPClient against a loopback server and compares what crosses the wire byte for
 * byte. A test adds arguments, the fixture's Send turns a path into the server's address and calls
 * Request, and the server records the request and answers through the handler it was built with.
 * The test then reads both ends: the recorded request on the server, and the content, headers,
 * byte count or error code on the client. Trust in the test certificate authority is set up once
 * for the suite, before any test runs.
 */
#include "DialogsTestSupport.h"

#include "core/net/GenericHTTPClient.h"

#include "LoopbackServer.h"
#include "common/registry/CRegistry.h"
#include "net/NetTesting.h"

#include <string>

namespace viewer {

using namespace common;

namespace {

using glimmora::test::LoopbackConnection;
using glimmora::test::LoopbackServer;
using glimmora::test::ReceivedRequest;

// The boundary named in the Content-Type header already starts with two dashes, and multipart puts
// two more before each part, which makes four here.
constexpr char kBoundaryLine[] = "----MULTI-PARTS-FORM-DATA-BOUNDARY\r\n";
// The two extra dashes at the end close the whole body, so this line appears once, after the last
// part.
constexpr char kClosingLine[] = "----MULTI-PARTS-FORM-DATA-BOUNDARY--\r\n";

class HttpClientTest : public DialogsRegistryTest {
protected:
    // The TLS test needs this authority to be trusted before it connects. It does not cover the
    // untrusted context, whose certificate must still be refused.
    static void SetUpTestSuite() { net::TrustCertificateAuthorityForTests(LoopbackServer::TestAuthorityFile()); }

    // The body must not be empty, because the client reports a reply without content as a failure.
    static void ReplyOk(const ReceivedRequest&, LoopbackConnection& connection)
    {
        connection.Send(LoopbackServer::Reply(200, "ok"));
    }

    // Passes on the result of Request, 1 for success and 0 for failure, and sends no cookie. The
    // address is held in a local string so that the pointer stays valid for the whole call.
    int Send(GenericHTTPClient& client, const LoopbackServer& server, int kind, const char* path = "/upload")
    {
        const std::u16string url = Wide(server.Url(path));
        return client.Request(nullptr, url.c_str(), kind, u"Kelvo-Client");
    }
};

// A missing scheme is read as http, and a missing path gives an empty object, not "/". The object
// keeps its query. Port 99999 does not fit in 16 bits and gives 0, not the wrapped value 34463.
TEST_F(HttpClientTest, UrlsSplitIntoSchemeHostPortAndObject)
{
    struct Case {
        const char16_t* url;
        const char16_t* scheme;
        const char16_t* host;
        INTERNET_PORT port;
        const char16_t* object;
    };
    const Case cases[] = {
        { u"http://host:8080/a/b?c=d", u"http", u"host", 8080, u"/a/b?c=d" },
        { u"host/x", u"http", u"host", 80, u"/x" },
        { u"https://host", u"https", u"host", 443, u"" },
        { u"HTTPS://host/", u"HTTPS", u"host", 80, u"/" },
        { u"http://host:99999/", u"http", u"host", 0, u"/" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.url));
        const auto parts = GenericHTTPClient::ParseUrl(c.url);
        EXPECT_EQ(parts.scheme, c.scheme);
        EXPECT_EQ(parts.host, c.host);
        EXPECT_EQ(parts.port, c.port);
        EXPECT_EQ(parts.object, c.object);
    }
}

TEST_F(HttpClientTest, AMultipartTextFieldGoesOutByteForByte)
{
    LoopbackServer server(ReplyOk);
    GenericHTTPClient client;
    client.AddArgument(u"icount", u"1");
    ASSERT_EQ(Send(client, server, GenericHTTPClient::RequestPostMultipart), 1) << client.GetLastErrorCode();
    EXPECT_EQ(client.GetContentText(), u"ok");
    // The count is in bytes as received, not in converted characters; for "ok" both are 2.
    EXPECT_EQ(client.GetReceivedCount(), 2u);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const ReceivedRequest& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/upload");
    EXPECT_EQ(request.version, "HTTP/1.0");
    EXPECT_EQ(request.Header("Content-Type"), "multipart/form-data; boundary=--MULTI-PARTS-FORM-DATA-BOUNDARY");
    EXPECT_EQ(request.Header("Accept"), "*/*");
    EXPECT_EQ(request.Header("User-Agent"), "Kelvo-Client");
    const std::string expected = std::string(kBoundaryLine) + "Content-Disposition: form-data; name=\"icount\"\r\n"
        + "\r\n" + "1\r\n" + kClosingLine;
    EXPECT_EQ(request.body, expected);
    // The length covers the part headers and both boundary lines as well as the value: 36 + 47 + 2
    // + 3 + 38 = 126 bytes for this one field.
    EXPECT_EQ(request.Header("Content-Length"), std::to_string(expected.size()));
}

TEST_F(HttpClientTest, AFileFieldSendsItsBaseNameTypeAndWholeContent)
{
    // The part's type is looked up by extension in the registry. Writing it here makes the
    // expected type independent of the machine, and the file without an extension falls back to
    // application/octet-stream.
    CRegistry(HKEY_CLASSES_ROOT).WriteString(u".jpg", u"Content Type", u"image/jpeg");
    std::string bytes(40000, '\0');
    // Since 7 is odd, the values run through all 256 bytes before they repeat. Zeros and line
    // breaks are among them, so a copy that stops at a zero or translates line ends would show.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    // The folder has Korean letters, a space and quotes, none of which may reach the request, as
    // only the base name is sent. The quote in the file's own name must arrive with a backslash
    // before it.
    const auto folder = tempDir() / "사진 \"모음\"";
    glimmora::test::WriteFile(folder / "a\"b.jpg", bytes);
    glimmora::test::WriteFile(folder / "notes", "plain");

    LoopbackServer server(ReplyOk);
    GenericHTTPClient client;
    client.AddArgument(u"attach_file", Wide((folder / "a\"b.jpg").string()).c_str(), TRUE);
    client.AddArgument(u"other", Wide((folder / "notes").string()).c_str(), TRUE);
    client.AddArgument(u"icount", u"1");
    ASSERT_EQ(Send(client, server, GenericHTTPClient::RequestPostMultipart), 1) << client.GetLastErrorCode();
    const std::string expected = std::string(kBoundaryLine)
        + "Content-Disposition: form-data; name=\"attach_file\"; filename=\"a\\\"b.jpg\"\r\n"
        + "Content-Type: image/jpeg\r\n\r\n" + bytes + "\r\n" + kBoundaryLine
        + "Content-Disposition: form-data; name=\"other\"; filename=\"notes\"\r\n"
        + "Content-Type: application/octet-stream\r\n\r\nplain\r\n" + kBoundaryLine
        + "Content-Disposition: form-data; name=\"icount\"\r\n\r\n1\r\n" + kClosingLine;
    ASSERT_EQ(server.Requests().size(), 1u);
    // Compared as a plain condition so that a failure prints the two sizes and not 40000 bytes of
    // binary data.
    EXPECT_TRUE(server.Requests()[0].body == expected)
        << "body differs; sizes " << server.Requests()[0].body.size() << " and " << expected.size();
}

// A line break inside a name would end the header line and begin another one, so such a field
// stops the whole request before anything is sent.
TEST_F(HttpClientTest, RequestsThatCannotBeBuiltSafelyAreNotSent)
{
    struct Case {
        const char* name;
        const char16_t* field;
        std::string file; // empty: a text field
        DWORD error;
    };
    const Case cases[] = {
        { "a file that cannot be opened", u"attach_file", "missing.jpg", ERROR_FILE_NOT_FOUND },
        { "a name with a line break", u"x\r\nContent-Type: evil", "", ERROR_INVALID_PARAMETER },
        { "a file name with a line break", u"attach_file", "bad\nname.jpg", ERROR_INVALID_PARAMETER },
        { "a folder given as the file", u"attach_file", "folder.jpg", ERROR_READ_FAULT },
    };
    LoopbackServer server(ReplyOk);
    std::filesystem::create_directories(tempDir() / "folder.jpg");
    // This file has to exist, so that its row fails because of the name and not because the file
    // is missing.
    glimmora::test::WriteFile(tempDir() / "bad\nname.jpg", "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row has its own client, so no field or error code carries over from the row before.
        GenericHTTPClient client;
        if (c.file.empty())
            client.AddArgument(c.field, u"v");
        else
            client.AddArgument(c.field, Wide((tempDir() / c.file).string()).c_str(), TRUE);
        EXPECT_EQ(Send(client, server, GenericHTTPClient::RequestPostMultipart), 0);
        EXPECT_EQ(client.GetLastErrorCode(), c.error);
    }
    // One server serves all rows, so a single check at the end shows that none of them sent
    // anything.
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(HttpClientTest, FormFieldsArePercentEncodedAndKeptWhole)
{
    LoopbackServer server(ReplyOk);
    GenericHTTPClient client;
    const std::u16string longValue(300, u'v');
    client.AddArgument(u"a b", u"x&y=z");
    client.AddArgument(u"이름", u"사진 1");
    client.AddArgument(u"long", longValue.c_str());
    client.AddArgumentInt(u"n", -42);
    ASSERT_EQ(client.GetArguments()[2].value.size(), 300u) << "values are not cut";
    ASSERT_EQ(Send(client, server, GenericHTTPClient::RequestPostForm, "/form?x=1"), 1);
    const ReceivedRequest request = server.Requests().at(0);
    EXPECT_EQ(request.target, "/form?x=1");
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    // Pairs keep the order in which they were added. A space becomes %20 and not a plus sign, and
    // Korean text is encoded from its UTF-8 bytes, so 이 turns into %EC%9D%B4. The minus sign of
    // -42 goes out as it is.
    EXPECT_EQ(request.body,
        "a%20b=x%26y%3Dz&%EC%9D%B4%EB%A6%84=%EC%82%AC%EC%A7%84%201&long=" + std::string(300, 'v') + "&n=-42");

    client.ClearArguments();
    // Names are cut where values are not: 300 characters shrink to kMaxNameLength. The clearing
    // before this makes the new field index 0.
    client.AddArgument(std::u16string(300, u'n').c_str(), u"1");
    EXPECT_EQ(client.GetArguments()[0].name.size(), GenericHTTPClient::kMaxNameLength);
}

TEST_F(HttpClientTest, AGetReadsALargeReplyWholeWithItsHeaders)
{
    // Korean text in the ANSI code page, long enough that reads split its characters.
    std::string reply;
    for (int i = 0; i < 30000; ++i)
        reply += "\xC7\xD1"; // 한
    LoopbackServer server([&](const ReceivedRequest&, LoopbackConnection& connection) {
        // The single x moves each two-byte character to an odd offset, so a read that ends on an
        // even offset cuts one in half.
        connection.Send(LoopbackServer::Reply(200, "x" + reply, { { "X-Test", "yes" } }));
    });
    GenericHTTPClient client;
    ASSERT_EQ(Send(client, server, GenericHTTPClient::RequestGet, "/page"), 1) << client.GetLastErrorCode();
    // Counts bytes: 30000 characters of two bytes and the x make 60001, while the converted text
    // below has 30001 characters.
    EXPECT_EQ(client.GetReceivedCount(), reply.size() + 1);
    EXPECT_EQ(client.GetContentText(), u"x" + std::u16string(30000, u'한'));
    EXPECT_NE(client.GetHeaderText().find(u"X-Test: yes\r\n"), std::u16string::npos);
    // Searching backwards from position 0 can match at the very start only, so this tests a
    // prefix.
    EXPECT_EQ(client.GetHeaderText().rfind(u"HTTP/1.", 0), 0u);
    const ReceivedRequest request = server.Requests().at(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_TRUE(request.body.empty());
}

// Status 200 alone does not make a success: with no content received, Request returns 0.
TEST_F(HttpClientTest, AnEmptyReplyIsAFailure)
{
    LoopbackServer server([](const ReceivedRequest&, LoopbackConnection& connection) {
        connection.Send(LoopbackServer::Reply(200, ""));
    });
    GenericHTTPClient client;
    EXPECT_EQ(Send(client, server, GenericHTTPClient::RequestGet), 0);
    EXPECT_EQ(client.GetReceivedCount(), 0u);
}

TEST_F(HttpClientTest, TheCallersCookieGoesOutUnlessItIsTheNoCookieText)
{
    // The text INVALID_COOKIE stands for having no cookie, so the first request must lack the
    // header altogether, while the second carries its text unchanged.
    LoopbackServer server(ReplyOk);
    const std::u16string url = Wide(server.Url("/c"));
    {
        GenericHTTPClient client;
        ASSERT_EQ(client.Request(u"INVALID_COOKIE", url.c_str(), GenericHTTPClient::RequestGet, u"a"), 1);
    }
    {
        GenericHTTPClient client;
        ASSERT_EQ(client.Request(u"session=abc123", url.c_str(), GenericHTTPClient::RequestGet, u"a"), 1);
    }
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].HasHeader("Cookie"));
    EXPECT_EQ(requests[1].Header("Cookie"), "session=abc123");
    // The session cookie would otherwise go to every later test's loopback server.
    InternetSetOptionW(nullptr, INTERNET_OPTION_END_BROWSER_SESSION, nullptr, 0);
}

TEST_F(HttpClientTest, HttpsGoesOverCheckedTls)
{
    {
        LoopbackServer server(ReplyOk, LoopbackServer::TrustedTlsContext());
        GenericHTTPClient client;
        client.AddArgument(u"icount", u"1");
        ASSERT_EQ(Send(client, server, GenericHTTPClient::RequestPostMultipart), 1) << client.GetLastErrorCode();
        EXPECT_EQ(server.Requests().size(), 1u);
    }
    LoopbackServer untrusted(ReplyOk, LoopbackServer::UntrustedTlsContext());
    GenericHTTPClient client;
    client.AddArgument(u"icount", u"1");
    EXPECT_EQ(Send(client, untrusted, GenericHTTPClient::RequestPostMultipart), 0);
    const DWORD error = client.GetLastErrorCode();
    // The refusal may be reported as an unknown authority or as a bad certificate, so either code
    // is accepted.
    EXPECT_TRUE(error == ERROR_INTERNET_INVALID_CA || error == ERROR_INTERNET_SEC_INVALID_CERT) << error;
    // The certificate is checked before the request goes out, so the server must not have seen the
    // fields.
    EXPECT_TRUE(untrusted.Requests().empty());
}

} // namespace

} // namespace viewer
