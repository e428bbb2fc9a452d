/*
 * Helpers around WinINet and the browser: picking fields out of cookie texts, storing login
 * cookies for the portal, opening an address and turning failed calls into exceptions. Login
 * cookies are cut from a private copy by SplitNextToken, trimmed, filtered by name and stored
 * under the portal home address. That address is the state shared here, and a mutex guards it.
 */
#include "common/web/WebUtil.h"

#include "fileapi.h"
#include "processthreadsapi.h"
#include "stringapiset.h"
#include "wformat.h"
#include "wininet.h"
#include "winreg.h"
#include "winstring.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace common {

namespace {

constexpr char16_t kCookieDelimiters[] = u"&;";
constexpr char16_t kLoginCookiePrefix[] = u"qid";
// Must stay equal to the length of kLoginCookiePrefix, since only this many characters are
// compared.
constexpr int kLoginCookiePrefixLength = 3;
constexpr char16_t kSessionIdCookie[] = u"qid_sid";
constexpr char16_t kSslCookie[] = u"zvid_ssl";
constexpr size_t kCookieTextCapacity = 8192;
constexpr DWORD kPathCapacity = MAX_PATH;
constexpr int kDataAvailableAttempts = 1025;
constexpr char16_t kWindowsKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr char16_t kProgramFilesValue[] = u"ProgramFilesDir";
constexpr char16_t kBrowserFolder[] = u"Internet Explorer";
constexpr char16_t kBrowserProgram[] = u"iexplore.exe";
constexpr char16_t kDefaultPortalHomeUrl[] = u"http://www.velora.example/";

// Guards g_portalHomeUrl. The getter returns a copy, so callers can use the address after the lock
// is released.
std::mutex g_portalMutex;
std::u16string g_portalHomeUrl = kDefaultPortalHomeUrl;

bool IsDelimiter(char16_t ch)
{
    // wcschr also finds the terminator of the delimiter list, so a NUL would count as a delimiter
    // without the first test.
    return ch != u'\0' && wcschr(kCookieDelimiters, ch) != nullptr;
}

// Joins with exactly one separator, as the shell's path append does.
void AppendPathPart(std::u16string& path, std::u16string_view part)
{
    if (!path.empty() && path.back() != u'\\' && path.back() != u'/')
        path += u'\\';
    path += part;
}

std::u16string ReadProgramFilesDir()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kWindowsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    char16_t buffer[kPathCapacity] = {};
    DWORD type = 0;
    DWORD size = sizeof buffer - sizeof(char16_t); // room kept for a terminator the value lacks
    LSTATUS status = RegQueryValueExW(key, kProgramFilesValue, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    return buffer;
}

} // namespace

// Copies the first field whose name contains the wanted text, as a whole and without leading
// blanks. Looking for "sid" in "a=1; qsid=7" gives "qsid=7", not just "7".
BOOL FindCookieField(LPCWSTR name, LPCWSTR cookies, LPWSTR buffer, int capacity)
{
    if (!name || !cookies)
        return FALSE;
    std::u16string_view text(cookies);
    size_t start = 0;
    while (start < text.size()) {
        while (start < text.size() && IsDelimiter(text[start]))
            ++start;
        size_t end = start;
        while (end < text.size() && !IsDelimiter(text[end]))
            ++end;
        // Only delimiters were left at the end of the text.
        if (end == start)
            break;
        std::u16string token(text.substr(start, end - start));
        start = end;

        const char16_t* found = wcsstr(token.c_str(), name);
        const char16_t* equals = wcschr(token.c_str(), u'=');
        // The match must begin before the first "=", so a hit inside the value does not count.
        // Fields without a name or without "=" are passed over.
        if (!found || !equals || equals == token.c_str() || found >= equals)
            continue;
        if (!buffer || capacity <= 0)
            return FALSE;
        size_t first = 0;
        while (first < token.size() && iswspace(token[first]))
            ++first;
        // _TRUNCATE shortens a field that is too long and still terminates it.
        wcsncpy_s(buffer, static_cast<size_t>(capacity), token.c_str() + first, _TRUNCATE);
        return TRUE;
    }
    return FALSE;
}

std::u16string GetPortalHomeUrl()
{
    std::lock_guard lock(g_portalMutex);
    return g_portalHomeUrl;
}

void SetPortalHomeUrl(LPCWSTR url)
{
    std::lock_guard lock(g_portalMutex);
    // A null or empty address brings back the default.
    g_portalHomeUrl = url && *url ? url : kDefaultPortalHomeUrl;
}

// Returns the outcome of the last cookie stored, or FALSE when no piece qualified.
BOOL SetPortalLoginCookies(LPCWSTR cookies)
{
    if (!cookies)
        return FALSE;
    std::u16string home = GetPortalHomeUrl();
    // SplitNextToken and TrimSpaces write into the text they work on, so they get a copy,
    // terminator included.
    std::vector<char16_t> copy(cookies, cookies + wcslen(cookies) + 1);
    LPWSTR cursor = copy.data();
    BOOL result = FALSE;
    while (*cursor) {
        LPWSTR piece = SplitNextToken(cursor, u";");
        LPWSTR value = piece;
        // Only the first "=" splits: "qid=a=b" gives the name "qid" and the value "a=b".
        LPWSTR name = SplitNextToken(value, u"=");
        TrimSpaces(name);
        TrimSpaces(value);
        // "qid_sid" begins with the login prefix and would pass the next test, so it has to be
        // dropped here. These names are compared with exact case, the prefix without.
        if (wcscmp(name, kSslCookie) == 0 || wcscmp(name, kSessionIdCookie) == 0)
            continue;
        if (CompareNoCaseN(name, kLoginCookiePrefix, kLoginCookiePrefixLength) != 0)
            continue;
        char16_t text[kCookieTextCapacity] = {};
        _snwprintf_s(text, kCookieTextCapacity, _TRUNCATE, u"%s=%s", name, value);
        result = InternetSetCookieW(home.c_str(), nullptr, text);
    }
    return result;
}

// Cuts the text in place, returns the piece before the delimiter and moves the cursor behind it.
// With "a;b" the result is "a" and the cursor stands at "b". Without a delimiter the cursor ends
// on the terminator, which is how callers' loops stop.
LPWSTR SplitNextToken(LPWSTR& cursor, LPCWSTR delimiter)
{
    LPWSTR token = cursor;
    int length = delimiter ? static_cast<int>(wcslen(delimiter)) : 0;
    // An empty delimiter matches nowhere, so the walk always advances.
    for (; *cursor; ++cursor) {
        if (length > 0 && CompareNoCaseN(cursor, delimiter, length) == 0) {
            *cursor = u'\0';
            cursor += length;
            break;
        }
    }
    return token;
}

void TrimSpaces(LPWSTR text)
{
    if (!text)
        return;
    size_t length = wcslen(text);
    size_t first = 0;
    while (first < length && iswspace(text[first]))
        ++first;
    size_t end = length;
    // Stopping at first keeps a text of blanks only from being walked past its start; it ends up
    // empty.
    while (end > first && iswspace(text[end - 1]))
        --end;
    std::copy(text + first, text + end, text);
    text[end - first] = u'\0';
}

// Tells only equal (0) from different (1), so it cannot be used for sorting. A count of zero or
// less is equal; otherwise a null on either side is different.
int CompareNoCaseN(LPCWSTR a, LPCWSTR b, int count)
{
    if (count <= 0)
        return 0;
    if (!a || !b)
        return 1;
    // Never reads past a terminator, so a text shorter than count simply differs.
    auto boundedLength = [count](LPCWSTR text) {
        int n = 0;
        while (n < count && text[n])
            ++n;
        return n;
    };
    int result = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a, boundedLength(a), b, boundedLength(b));
    return result == CSTR_EQUAL ? 0 : 1;
}

BOOL OpenInInternetExplorer(LPCWSTR url, int showCommand)
{
    std::u16string browser = ReadProgramFilesDir();
    AppendPathPart(browser, kBrowserFolder);
    AppendPathPart(browser, kBrowserProgram);
    DWORD attributes = GetFileAttributesW(browser.c_str());
    // The path must name an existing file, not a folder. Otherwise the address itself is opened
    // with whatever program is registered for it.
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        ShellExecuteW(nullptr, u"open", browser.c_str(), url, nullptr, showCommand);
    else
        ShellExecuteW(nullptr, u"open", url, nullptr, nullptr, showCommand);
    return TRUE;
}

// Asks again only while the request is pending, up to a fixed number of attempts; other errors end
// it at once. TRUE can also mean zero bytes available, which is the end of the data.
BOOL WaitInternetDataAvailable(HINTERNET request)
{
    for (int attempt = 0; attempt < kDataAvailableAttempts; ++attempt) {
        DWORD available = 0;
        if (InternetQueryDataAvailable(request, &available, 0, 0))
            return TRUE;
        if (GetLastError() != ERROR_IO_PENDING)
            return FALSE;
    }
    return FALSE;
}

// Throws the error code itself as a DWORD, so handlers must catch that type. Call it straight
// after the API call, because another call in between can replace the last error.
void ThrowLastErrorIfNull(const void* handle)
{
    if (!handle)
        throw static_cast<DWORD>(GetLastError());
}

void ThrowLastErrorIfFalse(BOOL result)
{
    if (!result)
        throw static_cast<DWORD>(GetLastError());
}

} // namespace common
