/*
 * Drives the WinINet-style client calls over TLS against an in-process server and checks that a
 * page arrives only when the certificate chains to the test authority and names the host in the
 * URL. The fixture registers that authority once for the suite and opens a new session for each
 * test. A network test starts a server, opens a URL or builds a request by hand, then compares the
 * client's error with the requests the server recorded. The last test calls the name check
 * directly on a certificate read from disk, with no session or server.
 */
#include "LoopbackServer.h"
#include "net/ClientTls.h"
#include "net/NetTesting.h"
#include "TempEnv.h"
#include "WinInetTestUtil.h"

#include <Poco/Net/X509Certificate.h>

#include <gtest/gtest.h>

using namespace glimmora::test;

namespace {

class WinInetTls : public TempEnvTest {
protected:
    static void SetUpTestSuite() { net::TrustCertificateAuthorityForTests(LoopbackServer::TestAuthorityFile()); }

    // Closed with the fixture after the test body has ended, so request and connection handles
    // local to a test are closed before their session.
    InternetHandle m_session { InternetOpenW(u"tls-test", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0) };

    // The caller owns the returned handle and wraps it in InternetHandle; null means the open
    // failed and GetLastError() holds the reason.
    HINTERNET Open(const std::string& url, DWORD flags = 0)
    {
        std::u16string wide = Wide(url);
        return InternetOpenUrlW(m_session.get(), wide.c_str(), nullptr, 0, flags, 0);
    }
};

void ReplyOk(const ReceivedRequest&, LoopbackConnection& connection)
{
    connection.Send(LoopbackServer::Reply(200, "secret page"));
}

TEST_F(WinInetTls, TrustedCertificateServesThePage)
{
    LoopbackServer server(ReplyOk, LoopbackServer::TrustedTlsContext());
    InternetHandle request(Open(server.Url("/secure")));
    ASSERT_TRUE(request) << GetLastError();
    std::string body;
    // The 11-byte body does not fit one 7-byte read, so this also covers a body fetched in several
    // pieces.
    EXPECT_EQ(ReadAll(request.get(), body), 0u);
    EXPECT_EQ(body, "secret page");
    DWORD flags = 0;
    DWORD size = sizeof flags;
    ASSERT_TRUE(InternetQueryOptionW(request.get(), INTERNET_OPTION_SECURITY_FLAGS, &flags, &size));
    EXPECT_TRUE(flags & SECURITY_FLAG_SECURE);
}

TEST_F(WinInetTls, UntrustedCertificateIsRefusedWhateverTheFlags)
{
    const DWORD flagSets[] = { 0, INTERNET_FLAG_IGNORE_CERT_CN_INVALID | INTERNET_FLAG_IGNORE_CERT_DATE_INVALID };
    for (DWORD flags : flagSets) {
        SCOPED_TRACE(flags);
        // A new server for each flag set keeps the request count below tied to this one attempt.
        LoopbackServer server(ReplyOk, LoopbackServer::UntrustedTlsContext());
        InternetHandle request(Open(server.Url("/secure"), flags));
        EXPECT_FALSE(request);
        DWORD error = GetLastError();
        EXPECT_TRUE(error == ERROR_INTERNET_INVALID_CA || error == ERROR_INTERNET_SEC_INVALID_CERT) << error;
        // The server records a request once its whole head has arrived, so an empty list shows
        // that no complete request was sent to the unverified peer.
        EXPECT_TRUE(server.Requests().empty());
    }
}

TEST_F(WinInetTls, SecurityFlagsDoNotSwitchVerificationOff)
{
    LoopbackServer server(ReplyOk, LoopbackServer::UntrustedTlsContext());
    InternetHandle connection(InternetConnectW(m_session.get(), u"127.0.0.1", static_cast<INTERNET_PORT>(server.port()),
        nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    InternetHandle request(
        HttpOpenRequestW(connection.get(), u"GET", u"/", nullptr, nullptr, nullptr, INTERNET_FLAG_SECURE, 0));
    ASSERT_TRUE(request);
    DWORD ignore = SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_REVOCATION | SECURITY_FLAG_IGNORE_WRONG_USAGE;
    // The option has to be set before the send, when the handshake happens. Setting it succeeds,
    // yet the send below must still fail.
    ASSERT_TRUE(InternetSetOptionW(request.get(), INTERNET_OPTION_SECURITY_FLAGS, &ignore, sizeof ignore));
    EXPECT_FALSE(HttpSendRequestW(request.get(), nullptr, 0, nullptr, 0));
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(WinInetTls, AHostTheCertificateDoesNotNameIsRefusedOnLoopbackToo)
{
    LoopbackServer server(ReplyOk, LoopbackServer::TrustedTlsContext());
    // "127.1" reaches the same server, but the certificate names 127.0.0.1 and localhost only.
    const std::string port = std::to_string(server.port());
    struct Case {
        std::string url;
        bool served;
    };
    for (const Case& c : { Case { "https://127.0.0.1:" + port + "/", true }, Case { "https://127.1:" + port + "/", false } }) {
        SCOPED_TRACE(c.url);
        InternetHandle request(Open(c.url));
        EXPECT_EQ(static_cast<bool>(request), c.served);
        if (!c.served) {
            // The authority is trusted here and the name alone is wrong, so just one error code is
            // accepted.
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_SEC_INVALID_CERT));
        }
    }
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(PeerNames, TheCertificateMustNameTheHostWhateverItIs)
{
    const Poco::Net::X509Certificate certificate(std::string(GLIMMORA_NET_TEST_DATA) + "/server.pem");
    // A borrowed pointer: certificate keeps ownership and must outlive every use of x509.
    X509* x509 = const_cast<X509*>(certificate.certificate());
    struct Case {
        const char* host;
        bool matches;
    };
    // Names compare as text without regard to case. "127.1" fails although it reaches the same
    // address, and a name that merely begins with "localhost" fails too.
    const Case cases[] = {
        { "127.0.0.1", true },
        { "localhost", true },
        { "LocalHost", true },
        { "drive.tessaly.com", false },
        { "localhost.tessaly.com", false },
        { "127.0.0.2", false },
        { "127.1", false },
        { "::1", false },
        { "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(net::PeerNameMatches(x509, c.host), c.matches);
    }
    EXPECT_FALSE(net::PeerNameMatches(nullptr, "localhost"));
}

} // namespace
