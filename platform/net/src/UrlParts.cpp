/*
 * Splits http and https URLs into parts, joins them again and resolves redirect targets against
 * them. ResolveLocation hands absolute and "//host" values to ParseHttpUrl, so these pass the same
 * checks as a first URL; other values replace just the path part in a copy of the base. Malformed
 * URLs come back as nullopt, and UrlScheme answers with an empty string.
 */
#include "UrlParts.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace net {

namespace {

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(
        out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

unsigned DefaultPort(std::string_view scheme)
{
    return scheme == "https" ? 443 : 80;
}

} // namespace

std::string UrlParts::path() const
{
    return pathEtc.substr(0, pathEtc.find_first_of("?#"));
}

std::string UrlParts::hostForHeader() const
{
    // The stored host has no brackets, so a colon in it marks an IPv6 address: "::1" with port
    // 8080 gives "[::1]:8080". The scheme's default port is left out.
    std::string name = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    if (port != DefaultPort(scheme))
        name += ":" + std::to_string(port);
    return name;
}

std::string UrlParts::ToString() const
{
    return scheme + "://" + hostForHeader() + pathEtc;
}

std::string UrlScheme(std::string_view url)
{
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return {};
    std::string_view scheme = url.substr(0, colon);
    // Only the syntax is checked, so "localhost:8080" has the scheme "localhost"; ParseHttpUrl is
    // what refuses it.
    if (!std::isalpha(static_cast<unsigned char>(scheme[0])))
        return {};
    for (char c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return {};
    }
    return Lower(scheme);
}

std::optional<UrlParts> ParseHttpUrl(std::string_view url)
{
    UrlParts parts;
    parts.scheme = UrlScheme(url);
    if (parts.scheme != "http" && parts.scheme != "https")
        return std::nullopt;
    // Lower keeps the length, so the size of the lower-case scheme also fits the original text.
    std::string_view rest = url.substr(parts.scheme.size() + 1);
    if (rest.substr(0, 2) != "//")
        return std::nullopt;
    rest.remove_prefix(2);
    size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view pathEtc = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
    if (size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);

    std::string_view host = authority;
    std::string_view port;
    // Brackets are handled before the search for a port, since the last colon inside an IPv6
    // address would otherwise be taken for the separator.
    if (!authority.empty() && authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        host = authority.substr(1, close - 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                return std::nullopt;
            port = after.substr(1);
        }
    } else if (size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty())
        return std::nullopt;
    for (char c : host) {
        if (static_cast<unsigned char>(c) <= ' ' || c == '/' || c == '\\')
            return std::nullopt;
    }
    parts.host = Lower(host);
    parts.port = DefaultPort(parts.scheme);
    // "host:" with nothing after the colon keeps the default port. from_chars must consume the
    // whole text, so "80x" is refused, as are 0 and 65536.
    if (!port.empty()) {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (ec != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535)
            return std::nullopt;
        parts.port = value;
    }
    // The slash is supplied when the URL has no path: "?x=1" becomes "/?x=1".
    parts.pathEtc = pathEtc.empty() || pathEtc.front() != '/' ? "/" + std::string(pathEtc) : std::string(pathEtc);
    return parts;
}

std::optional<UrlParts> ResolveLocation(const UrlParts& base, std::string_view location)
{
    while (!location.empty() && (location.front() == ' ' || location.front() == '\t'))
        location.remove_prefix(1);
    if (location.empty())
        return std::nullopt;
    if (!UrlScheme(location).empty())
        return ParseHttpUrl(location);
    if (location.substr(0, 2) == "//")
        return ParseHttpUrl(base.scheme + ":" + std::string(location));
    UrlParts target = base;
    if (location.front() == '/') {
        target.pathEtc = std::string(location);
    } else if (location.front() == '?') {
        target.pathEtc = base.path() + std::string(location);
    } else {
        // The last segment gives way to the new value: against "/a/b?q=1", "c" resolves to "/a/c".
        // path() drops the query first, so a slash in it cannot be mistaken for a directory.
        std::string dir = base.path();
        dir.erase(dir.rfind('/') + 1);
        target.pathEtc = dir + std::string(location);
    }
    return target;
}

bool IsIpAddress(std::string_view host)
{
    // UrlParts keeps the port apart from the host, so a colon here belongs to an IPv6 address.
    if (host.find(':') != std::string_view::npos)
        return true;
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) || c == '.';
    });
}

} // namespace net
