#pragma once

// URLs for the API gateway: the URL gets "msgpad" (the time in whole seconds, times 1000) and
// "md" (URL-encoded Base64 of HMAC-SHA1 over the URL's first 255 bytes and that time stamp).

#include <cstdint>
#include <string>

namespace cloud {

// The signed URL, or "" when no signing key is configured (the request must then fail).
std::string SignUrl(const std::string& url);

std::string MakeSignatureQuery(const std::string& url, const std::string& key);
std::string MakeSignatureQueryAt(const std::string& url, const std::string& key, int64_t timeStamp);
std::string MakeUrlDigest(const std::string& message, const std::string& key);
std::string MakeSignedMessage(const std::string& url, int64_t timeStamp);

} // namespace cloud
