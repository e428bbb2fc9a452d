#pragma once

#include "UrlParts.h"

#include "wintypes.h"

#include <optional>
#include <string>

namespace net {

struct ProxyAddress {
    std::string host;
    unsigned port { 0 };
};

// The proxy a request to `url` goes through. INTERNET_OPEN_TYPE_PRECONFIG follows the
// environment (http_proxy / https_proxy, no_proxy), INTERNET_OPEN_TYPE_PROXY the session's
// own list and bypass list; loopback addresses are always asked directly.
std::optional<ProxyAddress> ChooseProxy(
    DWORD accessType, const std::string& proxyList, const std::string& bypass, const UrlParts& url);

} // namespace net
