#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

struct UrlParts;

struct Cookie {
    std::string name;
    std::string value;
    std::string domain; // lower case, no leading dot
    std::string path;
    int64_t expires { 0 }; // seconds since 1970; 0 for a session cookie
    bool secure { false };
    bool httpOnly { false };
    bool hostOnly { true };
};

// Reads a Set-Cookie text ("name=value; Path=/; Max-Age=…") received from `url`; nullopt
// when it is malformed or names a domain the URL may not set cookies for.
std::optional<Cookie> ParseSetCookie(std::string_view text, const UrlParts& url, int64_t now);

// The user's cookies. Persistent cookies live in an SQLite file of the data folder (mode
// 0600), session cookies only in this process. Values are never logged.
class CookieJar {
public:
    // Stores, replaces or (when already expired) removes a cookie. False when the store failed.
    static bool Store(const Cookie& cookie, int64_t now);
    static std::vector<Cookie> CookiesFor(const UrlParts& url, bool includeHttpOnly, int64_t now);
    // "a=1; b=2" for a Cookie header; empty when nothing matches.
    static std::string HeaderFor(const UrlParts& url, int64_t now);
    static void EndSession();
    static std::filesystem::path DatabasePath();
};

int64_t UnixNow();

} // namespace net
