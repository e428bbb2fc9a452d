/*
 * Turns Set-Cookie texts into cookies, keeps them and picks those that go back to a URL.
 * ParseSetCookie builds a Cookie, and Store uses its expiry to place it: session cookies in a map
 * of this process, dated ones in an SQLite table. CookiesFor filters both places by the same rules
 * and merges them into one order, which HeaderFor joins into header text. The database is opened
 * anew for each call, so changes made by another process show up at the next one. One mutex covers
 * the map, the creation counter and the database work.
 */
#include "CookieJar.h"

#include "UrlParts.h"

#include <Poco/DateTime.h>
#include <Poco/DateTimeParser.h>
#include <Poco/Timestamp.h>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace net {

namespace {

// Returns a view into the caller's text, so the result lasts only as long as that text. Line ends
// are cut at the back only.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// The size check comes first because std::equal reads as many characters of b as a has. The casts
// matter since tolower is undefined for negative char values.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(
        out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The path a cookie gets when it names none: the URL's path up to its last slash, without that
// slash. "/a/b/c" gives "/a/b", "/a/" gives "/a", and "/a" or an empty path gives "/".
std::string DefaultPath(const UrlParts& url)
{
    std::string path = url.path();
    size_t slash = path.rfind('/');
    if (path.empty() || path.front() != '/' || slash == 0 || slash == std::string::npos)
        return "/";
    return path.substr(0, slash);
}

// Expects both names in lower case. For the domain "example.com" the host "a.example.com" matches,
// since the tail is equal and the character before it is a dot; "badexample.com" has the same tail
// but fails on the dot. An IP address matches only as a whole, because its tail is not a parent
// domain.
bool DomainMatches(const Cookie& cookie, const std::string& host)
{
    if (cookie.hostOnly)
        return host == cookie.domain;
    if (host == cookie.domain)
        return true;
    return !IsIpAddress(host) && host.size() > cookie.domain.size()
        && host.compare(host.size() - cookie.domain.size(), cookie.domain.size(), cookie.domain) == 0
        && host[host.size() - cookie.domain.size() - 1] == '.';
}

// A prefix counts only when it ends at a path segment: "/docs" covers "/docs" and "/docs/x" but
// not "/docsx". The first test also rejects request paths shorter than the cookie's, which keeps
// the index in the last line within range. The cookie path must not be empty, as back() reads its
// last character.
bool PathMatches(const std::string& cookiePath, const std::string& requestPath)
{
    if (requestPath.compare(0, cookiePath.size(), cookiePath) != 0)
        return false;
    return requestPath.size() == cookiePath.size() || cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

// An empty URL path is compared as "/", so a cookie for "/" still matches it.
bool Applies(const Cookie& cookie, const UrlParts& url, bool includeHttpOnly)
{
    return DomainMatches(cookie, url.host) && PathMatches(cookie.path, url.path().empty() ? "/" : url.path())
        && (!cookie.secure || url.secure()) && (includeHttpOnly || !cookie.httpOnly);
}

using CookieKey = std::tuple<std::string, std::string, std::string>; // domain, path, name

// The creation time is kept beside the cookie so that CookiesFor can rank it against the table's
// created column.
struct SessionCookie {
    Cookie cookie;
    int64_t created { 0 };
};

// Guards the session cookies and serialises this process's use of the database file.
std::mutex& JarMutex()
{
    // Not recursive: the helpers called under it must not lock it again, and neither may anyone
    // call CookiesFor or Store while holding it.
    static std::mutex mutex;
    return mutex;
}

std::map<CookieKey, SessionCookie>& SessionCookies()
{
    static std::map<CookieKey, SessionCookie> cookies;
    return cookies;
}

// Creation times order cookies of equal path length; strictly increasing within the process.
int64_t CreationStamp()
{
    // Has no lock of its own; Store calls it with JarMutex held. If the clock stands still or
    // steps back, the last stamp plus one is used: after 1000, a clock reading of 1000 yields
    // 1001.
    static int64_t last = 0;
    int64_t now = static_cast<int64_t>(Poco::Timestamp().epochMicroseconds());
    last = std::max(now, last + 1);
    return last;
}

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DbCloser>;

struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// The mutex covers this process only; this is how long SQLite waits for a lock held by another
// one.
constexpr int kBusyTimeoutMs = 5000;
// The primary key has the same three parts as CookieKey, and the ON CONFLICT clause in Store
// depends on it.
constexpr char kSchema[]
    = "CREATE TABLE IF NOT EXISTS cookies (domain TEXT NOT NULL, path TEXT NOT NULL, name TEXT NOT NULL,"
      " value TEXT NOT NULL, expires INTEGER NOT NULL, secure INTEGER NOT NULL, httponly INTEGER NOT NULL,"
      " hostonly INTEGER NOT NULL, created INTEGER NOT NULL, PRIMARY KEY (domain, path, name))";

// Opens (creating when needed) the user's cookie file, readable by the user only.
Database OpenDatabase(bool create)
{
    std::filesystem::path path = CookieJar::DatabasePath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        // Callers that only read or delete pass false, so they leave no empty database behind.
        if (!create)
            return nullptr;
        std::filesystem::create_directories(path.parent_path(), ec);
        // The file is made here rather than by SQLite so that it has mode 0600 from its first
        // moment. The chmod below narrows a file that already existed.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return nullptr;
        ::close(fd);
    }
    ::chmod(path.c_str(), 0600);
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Takes ownership before rc is checked, because SQLite usually hands out a handle even when
    // opening fails, and that handle must be closed too.
    Database db(raw);
    if (rc != SQLITE_OK)
        return nullptr;
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    if (sqlite3_exec(db.get(), kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return nullptr;
    return db;
}

Statement Prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return nullptr;
    return Statement(stmt);
}

void BindText(sqlite3_stmt* stmt, int index, const std::string& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the string may go away before the statement
    // runs.
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* stmt, int column)
{
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    // The byte count is asked for after the text, so it is the length of the UTF-8 form just
    // returned. NULL becomes an empty string.
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

bool DeletePersistent(sqlite3* db, const Cookie& cookie)
{
    Statement stmt = Prepare(db, "DELETE FROM cookies WHERE domain = ?1 AND path = ?2 AND name = ?3");
    if (!stmt)
        return false;
    BindText(stmt.get(), 1, cookie.domain);
    BindText(stmt.get(), 2, cookie.path);
    BindText(stmt.get(), 3, cookie.name);
    // SQLITE_DONE also comes back when no row matched, so removing an unknown cookie is a success.
    return sqlite3_step(stmt.get()) == SQLITE_DONE;
}

std::optional<int64_t> ParseExpires(std::string_view text)
{
    Poco::DateTime when;
    int zone = 0;
    if (!Poco::DateTimeParser::tryParse(std::string(text), when, zone))
        return std::nullopt;
    // The zone is an offset in seconds: 12:00 with +0100 is parsed with 3600 and becomes 11:00
    // UTC.
    when.makeUTC(zone);
    return static_cast<int64_t>(when.timestamp().epochTime());
}

} // namespace

int64_t UnixNow()
{
    return static_cast<int64_t>(std::time(nullptr));
}

std::optional<Cookie> ParseSetCookie(std::string_view text, const UrlParts& url, int64_t now)
{
    size_t semicolon = text.find(';');
    std::string_view pair = Trim(text.substr(0, semicolon));
    std::string_view attributes = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
    Cookie cookie;
    size_t equals = pair.find('=');
    if (equals == std::string_view::npos) {
        cookie.value = std::string(pair); // a nameless cookie, as browsers keep it
    } else {
        cookie.name = std::string(Trim(pair.substr(0, equals)));
        cookie.value = std::string(Trim(pair.substr(equals + 1)));
    }
    if (cookie.name.empty() && cookie.value.empty())
        return std::nullopt;

    // Attributes are collected first and weighed after the loop, so their order in the text does
    // not decide between Max-Age and Expires. Unknown keys are skipped.
    std::optional<int64_t> maxAge;
    std::optional<int64_t> expires;
    std::string domain;
    std::string path;
    while (!attributes.empty()) {
        size_t end = attributes.find(';');
        std::string_view attribute = Trim(attributes.substr(0, end));
        attributes = end == std::string_view::npos ? std::string_view() : attributes.substr(end + 1);
        size_t eq = attribute.find('=');
        std::string_view key = Trim(attribute.substr(0, eq));
        std::string_view value = eq == std::string_view::npos ? std::string_view() : Trim(attribute.substr(eq + 1));
        if (EqualsNoCase(key, "expires")) {
            expires = ParseExpires(value);
        } else if (EqualsNoCase(key, "max-age")) {
            int64_t seconds = 0;
            auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
            // The whole value must be a number in range; "60x" or an overflowing one leaves maxAge
            // as it was.
            if (ec == std::errc() && p == value.data() + value.size())
                maxAge = seconds;
        } else if (EqualsNoCase(key, "domain")) {
            domain = Lower(value);
            if (!domain.empty() && domain.front() == '.')
                domain.erase(0, 1);
        } else if (EqualsNoCase(key, "path")) {
            path = std::string(value);
        } else if (EqualsNoCase(key, "secure")) {
            cookie.secure = true;
        } else if (EqualsNoCase(key, "httponly")) {
            cookie.httpOnly = true;
        }
    }

    // Max-Age wins over Expires. With now at 1000, Max-Age=60 gives 1060. Zero or less gives 1, a
    // moment long past, because 0 would mark a session cookie instead of a removal; the same floor
    // applies to Expires.
    if (maxAge)
        cookie.expires = *maxAge <= 0 ? 1 : now + *maxAge;
    else if (expires)
        cookie.expires = std::max<int64_t>(*expires, 1);

    // Without a Domain attribute only this exact host gets the cookie back. Naming the host itself
    // stores the same domain but opens the cookie to its subdomains.
    if (domain.empty() || domain == url.host) {
        cookie.domain = url.host;
        cookie.hostOnly = domain.empty();
    } else {
        // Only the host itself or a parent of it with a dot inside; never another site.
        Cookie probe;
        // Lets DomainMatches judge the claim as if the cookie were already stored: "a.example.com"
        // may set "example.com", but not "b.example.com".
        probe.domain = domain;
        probe.hostOnly = false;
        if (domain.find('.') == std::string::npos || !DomainMatches(probe, url.host))
            return std::nullopt;
        cookie.domain = domain;
        cookie.hostOnly = false;
    }
    cookie.path = !path.empty() && path.front() == '/' ? path : DefaultPath(url);
    return cookie;
}

std::filesystem::path CookieJar::DatabasePath()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    // A relative XDG_DATA_HOME is ignored in favour of the home folder.
    if (dataHome && *dataHome == '/') {
        base = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home ? home : "/") / ".local" / "share";
    }
    return base / "Velora" / "Glimmora" / "cookies.db";
}

// A key is meant to live in one place at a time, so storing in one also clears it from the other.
// Otherwise a cookie that changes between session and dated would be sent twice.
bool CookieJar::Store(const Cookie& cookie, int64_t now)
{
    std::lock_guard lock(JarMutex());
    CookieKey key { cookie.domain, cookie.path, cookie.name };
    auto& session = SessionCookies();
    bool expired = cookie.expires != 0 && cookie.expires <= now;
    if (cookie.expires == 0) {
        // Replacing a session cookie gives it a new stamp, unlike the update of a row below.
        session[key] = SessionCookie { cookie, CreationStamp() };
        if (Database db = OpenDatabase(false))
            DeletePersistent(db.get(), cookie);
        return true;
    }
    session.erase(key);
    Database db = OpenDatabase(!expired);
    // With no database open, a removal counts as done while a cookie that should be kept counts as
    // failed.
    if (!db)
        return expired;
    if (expired)
        return DeletePersistent(db.get(), cookie);

    // Housekeeping whose result is ignored: CookiesFor skips expired rows anyway.
    Statement purge = Prepare(db.get(), "DELETE FROM cookies WHERE expires <= ?1");
    if (purge) {
        sqlite3_bind_int64(purge.get(), 1, now);
        sqlite3_step(purge.get());
    }
    // The update leaves created alone, so a refreshed cookie keeps its place among those of equal
    // path length.
    Statement stmt = Prepare(db.get(),
        "INSERT INTO cookies (domain, path, name, value, expires, secure, httponly, hostonly, created)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) ON CONFLICT (domain, path, name) DO UPDATE SET"
        " value = excluded.value, expires = excluded.expires, secure = excluded.secure,"
        " httponly = excluded.httponly, hostonly = excluded.hostonly");
    if (!stmt)
        return false;
    BindText(stmt.get(), 1, cookie.domain);
    BindText(stmt.get(), 2, cookie.path);
    BindText(stmt.get(), 3, cookie.name);
    BindText(stmt.get(), 4, cookie.value);
    sqlite3_bind_int64(stmt.get(), 5, cookie.expires);
    sqlite3_bind_int(stmt.get(), 6, cookie.secure);
    sqlite3_bind_int(stmt.get(), 7, cookie.httpOnly);
    sqlite3_bind_int(stmt.get(), 8, cookie.hostOnly);
    sqlite3_bind_int64(stmt.get(), 9, CreationStamp());
    return sqlite3_step(stmt.get()) == SQLITE_DONE;
}

std::vector<Cookie> CookieJar::CookiesFor(const UrlParts& url, bool includeHttpOnly, int64_t now)
{
    struct Found {
        Cookie cookie;
        int64_t order;
    };
    std::vector<Found> found;
    std::lock_guard lock(JarMutex());
    // When no database can be opened, the session cookies alone make up the answer.
    if (Database db = OpenDatabase(false)) {
        Statement stmt = Prepare(db.get(),
            "SELECT domain, path, name, value, expires, secure, httponly, hostonly, created FROM cookies WHERE expires "
            "> ?1");
        if (stmt) {
            sqlite3_bind_int64(stmt.get(), 1, now);
            while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
                Cookie c;
                c.domain = ColumnText(stmt.get(), 0);
                c.path = ColumnText(stmt.get(), 1);
                c.name = ColumnText(stmt.get(), 2);
                c.value = ColumnText(stmt.get(), 3);
                c.expires = sqlite3_column_int64(stmt.get(), 4);
                c.secure = sqlite3_column_int(stmt.get(), 5) != 0;
                c.httpOnly = sqlite3_column_int(stmt.get(), 6) != 0;
                c.hostOnly = sqlite3_column_int(stmt.get(), 7) != 0;
                if (Applies(c, url, includeHttpOnly))
                    found.push_back({ std::move(c), sqlite3_column_int64(stmt.get(), 8) });
            }
        }
    }
    for (const auto& [key, entry] : SessionCookies()) {
        if (Applies(entry.cookie, url, includeHttpOnly))
            found.push_back({ entry.cookie, entry.created });
    }
    // Longer paths come first, then older cookies: "/docs/x" precedes "/docs", which precedes "/".
    // Stamps from both stores compare directly, as both come from CreationStamp.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.cookie.path.size() != b.cookie.path.size())
            return a.cookie.path.size() > b.cookie.path.size();
        return a.order < b.order;
    });
    std::vector<Cookie> cookies;
    cookies.reserve(found.size());
    for (auto& f : found)
        cookies.push_back(std::move(f.cookie));
    return cookies;
}

// CookiesFor takes the lock, so none is taken here. HttpOnly cookies are included, since this text
// goes to the server. A nameless cookie is written as its bare value: "sid=1; x".
std::string CookieJar::HeaderFor(const UrlParts& url, int64_t now)
{
    std::string header;
    for (const Cookie& cookie : CookiesFor(url, true, now)) {
        if (!header.empty())
            header += "; ";
        header += cookie.name.empty() ? cookie.value : cookie.name + "=" + cookie.value;
    }
    return header;
}

void CookieJar::EndSession()
{
    std::lock_guard lock(JarMutex());
    SessionCookies().clear();
}

} // namespace net
