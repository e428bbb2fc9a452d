/*
 * Fetches a text over HTTP and keeps only its markup, from the first "<" to the last ">". Opening,
 * status check and reading follow one another, and each failure returns at once with an error
 * code; 0 means success. The handles sit in owning pointers, so every return closes them.
 */
#include "common/web/DownloadText.h"

#include "wininet.h"
#include "winutf.h"

#include <memory>

namespace common {

namespace {

constexpr char16_t kAgentName[] = u"velora-KelvoViewer-agent";
constexpr char16_t kAcceptHeader[] = u"Accept: */*\r\n\r\n";
constexpr DWORD kReadChunk = 1024;
// A reply the server marked as failed (not 2xx) is no document.
constexpr DWORD kErrorStatusFailure = ERROR_HTTP_INVALID_SERVER_RESPONSE;

struct InternetCloser {
    void operator()(HINTERNET handle) const { InternetCloseHandle(handle); }
};
using InternetPtr = std::unique_ptr<std::remove_pointer_t<HINTERNET>, InternetCloser>;

void KeepMarkup(std::string& text)
{
    size_t first = text.find('<');
    size_t last = text.rfind('>');
    // "xx<a>yy" has its marks at 2 and 4 and keeps the three characters "<a>". Text without such a
    // pair in this order becomes empty, and the download still succeeds.
    if (first == std::string::npos || last == std::string::npos || last < first)
        text.clear();
    else
        text = text.substr(first, last - first + 1);
}

} // namespace

DWORD DownloadText(const char* url, std::string& text)
{
    InternetPtr root(InternetOpenW(kAgentName, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!root)
        return GetLastError();
    std::u16string wideUrl = win32::FromUtf8(url ? url : "");
    // Length -1 tells WinINet to measure the header text itself. Declared after root, the request
    // is closed before the session it belongs to.
    InternetPtr request(InternetOpenUrlW(
        root.get(), wideUrl.c_str(), kAcceptHeader, static_cast<DWORD>(-1), INTERNET_FLAG_NO_CACHE_WRITE, 0));
    if (!request)
        return GetLastError();

    // Failures before this point leave the caller's text untouched; a failed read later leaves the
    // part received so far.
    text.clear();
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!HttpQueryInfoW(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
        return GetLastError();
    if (status < 200 || status > 299)
        return kErrorStatusFailure;

    // Appended by byte count: a zero byte in the body is data, not the end of it.
    char buffer[kReadChunk];
    for (;;) {
        DWORD read = 0;
        if (!InternetReadFile(request.get(), buffer, kReadChunk, &read))
            return GetLastError();
        // A successful read of zero bytes marks the end of the reply.
        if (read == 0)
            break;
        text.append(buffer, read);
    }
    KeepMarkup(text);
    return 0;
}

} // namespace common
