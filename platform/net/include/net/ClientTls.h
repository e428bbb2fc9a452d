#pragma once

#include <Poco/Net/Context.h>

namespace net {

// The one TLS client context of the process: the system's certificate authorities (and those
// tests add with TrustCertificateAuthorityForTests), peer and host-name verification on,
// nothing that would accept a certificate that fails them. For modules that talk HTTPS
// through POCO directly, or run TLS over sockets of their own with its SSL_CTX (sslContext()).
Poco::Net::Context::Ptr ClientTlsContext();

} // namespace net
