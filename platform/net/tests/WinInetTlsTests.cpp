#include "LoopbackServer.h"
#include "net/NetTesting.h"
#include "TempEnv.h"
#include "WinInetTestUtil.h"

#include <gtest/gtest.h>

using namespace glimmora::test;

namespace {

class WinInetTls : public TempEnvTest {
protected:
    static void SetUpTestSuite() { net::TrustCertificateAuthorityForTests(LoopbackServer::TestAuthorityFile()); }

    InternetHandle m_session { InternetOpenW(u"tls-test", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0) };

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
        LoopbackServer server(ReplyOk, LoopbackServer::UntrustedTlsContext());
        InternetHandle request(Open(server.Url("/secure"), flags));
        EXPECT_FALSE(request);
        DWORD error = GetLastError();
        EXPECT_TRUE(error == ERROR_INTERNET_INVALID_CA || error == ERROR_INTERNET_SEC_INVALID_CERT) << error;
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
    ASSERT_TRUE(InternetSetOptionW(request.get(), INTERNET_OPTION_SECURITY_FLAGS, &ignore, sizeof ignore));
    EXPECT_FALSE(HttpSendRequestW(request.get(), nullptr, 0, nullptr, 0));
    EXPECT_TRUE(server.Requests().empty());
}

} // namespace
