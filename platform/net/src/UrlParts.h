#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace net {

// An http or https address split the way requests and cookies need it. The path keeps the
// caller's bytes (no decoding or re-encoding), so the request goes out as written.
struct UrlParts {
    std::string scheme; // "http" or "https", lower case
    std::string host; // lower case, without IPv6 brackets
    unsigned port { 0 }; // the scheme's default when none was given
    std::string pathEtc; // path, query and fragment; "/" at least

    bool secure() const { return scheme == "https"; }
    std::string path() const; // pathEtc without query and fragment
    std::string hostForHeader() const;
    std::string ToString() const;
};

// Splits an absolute http(s) URL; nullopt for other schemes or malformed text.
std::optional<UrlParts> ParseHttpUrl(std::string_view url);

// The scheme of a URL in lower case ("" when it has none).
std::string UrlScheme(std::string_view url);

// Resolves a Location value against the address it came from.
std::optional<UrlParts> ResolveLocation(const UrlParts& base, std::string_view location);

bool IsIpAddress(std::string_view host);

} // namespace net
