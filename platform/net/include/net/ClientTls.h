#pragma once

#include <Poco/Net/Context.h>

namespace net {

// The one TLS client context of the process: the system's certificate authorities (and those
// tests add with TrustCertificateAuthorityForTests), peer verification on, no handler that
// would accept a certificate that fails it. Modules that run TLS over sockets of their own
// take its SSL_CTX (sslContext()).
Poco::Net::Context::Ptr ClientTlsContext();

} // namespace net
