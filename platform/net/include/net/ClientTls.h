#pragma once

#include <Poco/Net/Context.h>

namespace net {

// The one TLS client context of the process: the system's certificate authorities (and those
// a test added), peer and host-name verification on, nothing that would accept a certificate
// that fails them. For modules that talk HTTPS through POCO directly.
Poco::Net::Context::Ptr ClientTlsContext();

} // namespace net
