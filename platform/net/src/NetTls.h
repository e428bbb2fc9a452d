#pragma once

#include "net/ClientTls.h"
#include "wintypes.h"

#include <Poco/Net/Context.h>

namespace net {

// Maps the exception being handled to a WinINet error code.
DWORD ErrorFromCurrentException();

} // namespace net
