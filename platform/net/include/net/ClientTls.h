#pragma once

#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPSClientSession.h>

#include <openssl/types.h>

#include <string>

namespace net {

// The one TLS client context of the process: the system's certificate authorities (and those
// tests add with TrustCertificateAuthorityForTests), peer and host-name verification on,
// nothing that would accept a certificate that fails them. For modules that talk HTTPS
// through POCO directly, or run TLS over sockets of their own with its SSL_CTX (sslContext()).
// The WinINet module keeps a context of its own.
Poco::Net::Context::Ptr ClientTlsContext();

// True when the certificate names `host`: for an address text that address, otherwise a DNS
// name of the certificate (wildcards only as a whole left-most label). Every TLS channel of the
// suite checks its peer with this, loopback hosts included.
bool PeerNameMatches(X509* certificate, const std::string& host);

// An HTTPS client session that checks the server's name with PeerNameMatches as soon as the
// handshake is done, before any request goes out. POCO's own check is skipped for loopback
// hosts in its relaxed mode.
class HttpsClientSession : public Poco::Net::HTTPSClientSession {
public:
    HttpsClientSession(const std::string& host, Poco::UInt16 port, Poco::Net::Context::Ptr context);

protected:
    void connect(const Poco::Net::SocketAddress& address) override;
};

// Adds a certificate authority to this context only; tests call
// TrustCertificateAuthorityForTests (NetTesting.h), which reaches every context of the process.
void TrustInClientTlsContextForTests(const std::string& pemFile);

} // namespace net
