#pragma once

// Asks the cloud-drive service which server to use.

#include "webdav/records/WebDAVReplies.h"

#include <cstdint>
#include <string>

namespace webdav {

constexpr int32_t kLookupOk = 0;
constexpr int32_t kLookupRefused = -1;
constexpr int32_t kLookupNoText = -997;
constexpr int32_t kLookupRequestFailed = -1000;

// Fills the record from the service's reply. The server address it hands out must lie in the
// allowed domain of the settings, or the lookup fails (-1) with an empty address. The cookie
// goes only to a lookup host inside that domain.
int32_t SVAPI_GetCmsInfoFromEms(int32_t clientType, const std::u16string& cookie, WebDAVCmsInfoResult* record);

// A server the lookup names on the https port is spoken to over TLS, certificate checked.
constexpr uint16_t kHttpsPort = 443;
inline bool ServerWantsTls(uint16_t port)
{
    return port == kHttpsPort;
}

// The service's codes as the client reports them.
int32_t MapEmsResultCode(int32_t code);

} // namespace webdav
