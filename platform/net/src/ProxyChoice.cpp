/*
 * Picks the proxy for one request, with nullopt meaning none. ChooseProxy tries the cases in
 * order, and in both proxy cases the bypass list is consulted before an address is parsed. Text
 * that yields no host or no valid port also ends as nullopt, so a malformed setting is not
 * reported as an error. No state is kept: the environment is read anew on each call that needs it.
 */
#include "ProxyChoice.h"

#include "wininet.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace net {

namespace {

std::string Lower(std::string text)
{
    std::transform(
        text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsLoopback(const std::string& host)
{
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

std::optional<ProxyAddress> ParseProxy(std::string text)
{
    if (size_t scheme = text.find("://"); scheme != std::string::npos)
        text.erase(0, scheme + 3);
    text.erase(std::min(text.find('/'), text.size()));
    if (size_t at = text.rfind('@'); at != std::string::npos)
        text.erase(0, at + 1);
    ProxyAddress proxy;
    size_t colon = text.rfind(':');
    proxy.host = text.substr(0, colon);
    proxy.port = 80;
    if (colon != std::string::npos)
        proxy.port = static_cast<unsigned>(std::strtoul(text.c_str() + colon + 1, nullptr, 10));
    // strtoul gives 0 when no number follows the colon, so "proxy:" and "proxy:abc" end here.
    // Without a colon the port stays 80.
    if (proxy.host.empty() || proxy.port == 0 || proxy.port > 65535)
        return std::nullopt;
    return proxy;
}

// True when `host` is in a no_proxy style list (commas or blanks or ';', suffixes match).
bool Bypassed(const std::string& host, const std::string& list)
{
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find_first_of(",; \t", start);
        std::string entry = Lower(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? list.size() : end + 1;
        if (entry.empty())
            continue;
        if (entry == "*")
            return true;
        if (entry.front() == '.')
            entry.erase(0, 1);
        if (host == entry
            || (host.size() > entry.size() && host.compare(host.size() - entry.size(), entry.size(), entry) == 0
                && host[host.size() - entry.size() - 1] == '.'))
            return true;
    }
    return false;
}

const char* Env(const char* lower, const char* upper)
{
    // An empty variable counts as unset, so an empty lower-case one falls through to the
    // upper-case name.
    const char* value = std::getenv(lower);
    if (!value || !*value)
        value = std::getenv(upper);
    return value && *value ? value : nullptr;
}

} // namespace

std::optional<ProxyAddress> ChooseProxy(
    DWORD accessType, const std::string& proxyList, const std::string& bypass, const UrlParts& url)
{
    if (IsLoopback(url.host))
        return std::nullopt;
    if (accessType == INTERNET_OPEN_TYPE_PROXY) {
        if (Bypassed(url.host, bypass))
            return std::nullopt;
        // "host:port", or per-scheme entries "http=host:port https=host:port".
        std::string wanted = url.scheme + "=";
        std::string chosen;
        size_t start = 0;
        const std::string& list = proxyList;
        while (start < list.size()) {
            size_t end = list.find_first_of(" ;", start);
            std::string entry = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
            start = end == std::string::npos ? list.size() : end + 1;
            // An entry for the URL's scheme ends the search at once, while the first entry without
            // '=' is just a fallback. For https, "p:80 https=q:81" gives "q:81".
            if (entry.rfind(wanted, 0) == 0) {
                chosen = entry.substr(wanted.size());
                break;
            }
            if (chosen.empty() && entry.find('=') == std::string::npos)
                chosen = entry;
        }
        return chosen.empty() ? std::nullopt : ParseProxy(chosen);
    }
    if (accessType != INTERNET_OPEN_TYPE_PRECONFIG)
        return std::nullopt;
    const char* proxy = url.secure() ? Env("https_proxy", "HTTPS_PROXY") : Env("http_proxy", "HTTP_PROXY");
    if (!proxy)
        return std::nullopt;
    if (const char* noProxy = Env("no_proxy", "NO_PROXY"); noProxy && Bypassed(url.host, noProxy))
        return std::nullopt;
    return ParseProxy(proxy);
}

} // namespace net
