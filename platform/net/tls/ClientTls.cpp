/*
 * Provides the TLS context for client connections and checks that a server's certificate names the
 * host. ClientTlsContext builds one context on first use and shares it; HttpsClientSession
 * connects with the context it is given, then compares the peer's certificate with its host and
 * drops the connection on a mismatch.
 */
#include "net/ClientTls.h"

#include <Poco/Net/NetSSL.h>
#include <Poco/Net/SSLException.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/X509Certificate.h>

#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <mutex>

namespace net {

namespace {

constexpr int kVerificationDepth = 9;

std::once_flag g_tlsOnce;
Poco::Net::Context::Ptr g_context;

} // namespace

Poco::Net::Context::Ptr ClientTlsContext()
{
    // Threads that arrive during the first call wait for it; if it throws, the next call tries
    // again.
    std::call_once(g_tlsOnce, [] {
        Poco::Net::initializeSSL();
        g_context = new Poco::Net::Context(
            Poco::Net::Context::TLS_CLIENT_USE, "", Poco::Net::Context::VERIFY_RELAXED, kVerificationDepth, true);
    });
    return g_context;
}

bool PeerNameMatches(X509* certificate, const std::string& host)
{
    if (!certificate || host.empty())
        return false;
    in_addr v4 {};
    in6_addr v6 {};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1 || inet_pton(AF_INET6, host.c_str(), &v6) == 1)
        return X509_check_ip_asc(certificate, host.c_str(), 0) == 1;
    return X509_check_host(certificate, host.c_str(), host.size(), X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS, nullptr)
        == 1;
}

HttpsClientSession::HttpsClientSession(const std::string& host, Poco::UInt16 port, Poco::Net::Context::Ptr context)
    : Poco::Net::HTTPSClientSession(host, port, std::move(context))
{
}

void HttpsClientSession::connect(const Poco::Net::SocketAddress& address)
{
    // Comes first, as there is no peer certificate before the handshake.
    Poco::Net::HTTPSClientSession::connect(address);
    // Shares the session's underlying socket, so closing it closes the session's connection.
    Poco::Net::SecureStreamSocket secure(socket());
    const Poco::Net::X509Certificate peer = secure.peerCertificate();
    if (!PeerNameMatches(const_cast<X509*>(peer.certificate()), getHost())) {
        secure.close();
        throw Poco::Net::CertificateValidationException("the certificate does not name " + getHost());
    }
}

void TrustInClientTlsContextForTests(const std::string& pemFile)
{
    // Changes the shared context, so it affects every session that uses it.
    ClientTlsContext()->addCertificateAuthority(Poco::Net::X509Certificate(pemFile));
}

} // namespace net
