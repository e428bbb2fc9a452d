#include "net/ClientTls.h"

#include <Poco/Net/NetSSL.h>
#include <Poco/Net/X509Certificate.h>

#include <mutex>

namespace net {

namespace {

constexpr int kVerificationDepth = 9;

std::once_flag g_tlsOnce;
Poco::Net::Context::Ptr g_context;

} // namespace

Poco::Net::Context::Ptr ClientTlsContext()
{
    std::call_once(g_tlsOnce, [] {
        Poco::Net::initializeSSL();
        g_context = new Poco::Net::Context(
            Poco::Net::Context::TLS_CLIENT_USE, "", Poco::Net::Context::VERIFY_RELAXED, kVerificationDepth, true);
    });
    return g_context;
}

void TrustInClientTlsContextForTests(const std::string& pemFile)
{
    ClientTlsContext()->addCertificateAuthority(Poco::Net::X509Certificate(pemFile));
}

} // namespace net
