#pragma once

#include "wintypes.h"

#include "net/ClientTls.h"

#include <Poco/Net/Context.h>

namespace net {

// Maps the exception being handled to a WinINet error code.
DWORD ErrorFromCurrentException();

} // namespace net
