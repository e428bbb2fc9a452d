#pragma once

#include <Poco/Net/Context.h>

#include <string>

namespace net {

// The one TLS client context of the process: the system's certificate authorities (and those
// tests add with TrustCertificateAuthorityForTests), peer and host-name verification on,
// nothing that would accept a certificate that fails them. For modules that talk HTTPS
// through POCO directly, or run TLS over sockets of their own with its SSL_CTX (sslContext()).
// The WinINet module keeps a context of its own.
Poco::Net::Context::Ptr ClientTlsContext();

// Adds a certificate authority to this context only; tests call
// TrustCertificateAuthorityForTests (NetTesting.h), which reaches every context of the process.
void TrustInClientTlsContextForTests(const std::string& pemFile);

} // namespace net
