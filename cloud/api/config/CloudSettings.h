#pragma once

// Where the cloud services live, read from the settings (HKCU
// "SOFTWARE\Tessaly Corporation\Glimmora\Cloud") on every call, so a changed value counts from
// the next request on; each has a built-in default. The gateway's signing key is never built
// in: it comes from the packaged configuration file beside the program.

#include <string>
#include <string_view>

namespace cloud {

namespace CloudSettings {

constexpr const char16_t* kSettingsKey = u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Cloud";
constexpr const char16_t* kAlbumApiBaseValue = u"AlbumApiBase";
constexpr const char16_t* kApiGatewayBaseValue = u"ApiGatewayBase";
constexpr const char16_t* kServiceDomainValue = u"ServiceDomain";

constexpr const char* kDefaultAlbumApiBase = "https://photo.tessaly.com";
constexpr const char* kDefaultApiGatewayBase = "https://openapi.tessaly.com";
constexpr const char* kDefaultServiceDomain = "tessaly.com";

// The configuration file and its key line: "gateway-signing-key=" and 64 letters and digits.
constexpr const char* kConfigFileName = "GlimmoraCloud.conf";
constexpr std::string_view kSigningKeyName = "gateway-signing-key";

// Scheme and host (and port), without a trailing slash.
std::string AlbumApiBase();
std::string ApiGatewayBase();
// Hosts that may receive the portal cookies and the user id: this domain and its sub-domains.
std::string ServiceDomain();
bool IsServiceHost(std::string_view host);

// Shared with the account settings: an address value of HKCU `key` (trailing '/' dropped),
// or `fallback` when it is missing or empty; and the dot-boundary domain test (lower-case
// `domain`; `host` in any case).
std::string ReadAddressSetting(const char16_t* key, const char16_t* name, const char* fallback);
bool HostInDomain(std::string_view host, std::string_view domain);

// The key from the configuration file (the program folder's, unless a test named another);
// empty when the file or a well-formed key is missing.
std::string SigningKey();
void SetConfigFileForTests(const std::string& path);

} // namespace CloudSettings

} // namespace cloud
