#pragma once

#include "wintypes.h"

#include <Poco/Net/Context.h>

namespace net {

// The one TLS client context: the system's certificate authorities, peer verification on,
// no handler that would accept a certificate that fails it.
Poco::Net::Context::Ptr ClientTlsContext();

// Maps the exception being handled to a WinINet error code.
DWORD ErrorFromCurrentException();

} // namespace net
