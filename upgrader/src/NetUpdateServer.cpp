/*
 * Fetches texts and archives through WinINet. Open sets up the session and request and lets only
 * status 200 through; FetchText collects the body in memory up to a limit, while Download writes
 * it to a file and can be stopped by a flag. The handles close when the Request goes out of scope.
 */
#include "upgrader/NetUpdateServer.h"

#include "wininet.h"
#include "winutf.h"

#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace upgrader {
namespace {

constexpr char16_t kAgent[] = u"velora-KelvoViewer-agent";
constexpr char16_t kAccept[] = u"Accept: */*\r\n\r\n";
constexpr DWORD kChunk = 64 * 1024;
// Neither a description nor a notes page is ever this large.
constexpr size_t kMaxTextBytes = 4 * 1024 * 1024;

struct CloseInternet {
    void operator()(HINTERNET h) const { InternetCloseHandle(h); }
};
using Internet = std::unique_ptr<std::remove_pointer_t<HINTERNET>, CloseInternet>;

// Members are destroyed in reverse order, so the request closes before the session it came from;
// keep this order.
struct Request {
    Internet session;
    Internet url;
};

// The session and the request; null request when it failed or the status is not 200.
Request Open(const std::string& url, DWORD& contentLength, bool& hasLength)
{
    Request r;
    r.session.reset(InternetOpenW(kAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!r.session)
        return r;
    const std::u16string wide = win32::FromUtf8(url);
    // The length of -1 lets WinINet measure the zero-terminated header. The flags keep the reply
    // from being taken from the cache or written to it.
    r.url.reset(InternetOpenUrlW(r.session.get(), wide.c_str(), kAccept, DWORD(-1),
        INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_RELOAD, 0));
    if (!r.url)
        return r;
    DWORD status = 0, size = sizeof status;
    if (!HttpQueryInfoW(r.url.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr)
        || status != 200) {
        r.url.reset();
        return r;
    }
    // A reply without a content length is no failure; hasLength is then false and Download skips
    // its size check.
    size = sizeof contentLength;
    hasLength = HttpQueryInfoW(r.url.get(), HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &contentLength, &size,
                    nullptr)
        != FALSE;
    return r;
}

} // namespace

// When this returns false, text may hold part of the body, so look at the result first.
bool NetUpdateServer::FetchText(const std::string& url, std::string& text)
{
    DWORD length = 0;
    bool hasLength = false;
    Request r = Open(url, length, hasLength);
    if (!r.url)
        return false;
    text.clear();
    char buffer[1024];
    for (;;) {
        DWORD read = 0;
        if (!InternetReadFile(r.url.get(), buffer, sizeof buffer, &read))
            return false;
        if (read == 0)
            return true;
        text.append(buffer, read);
        if (text.size() > kMaxTextBytes)
            return false;
    }
}

int NetUpdateServer::Download(const std::string& url, const std::string& target, const std::atomic<bool>& running,
    const std::function<void(int)>& progress)
{
    if (url.empty() || target.empty())
        return kDownloadFailed;
    DWORD length = 0;
    bool hasLength = false;
    Request r = Open(url, length, hasLength);
    if (!r.url)
        return kDownloadFailed;
    // A new file of this user only: nothing of another's is followed or reused.
    const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return kDownloadFailed;
    progress(0);
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    uint64_t written = 0;
    bool failed = false;
    // The flag is tested between reads, so a stop takes effect once the current read returns.
    while (running) {
        DWORD read = 0;
        if (!InternetReadFile(r.url.get(), buffer.get(), kChunk, &read)) {
            failed = true;
            break;
        }
        if (read == 0)
            break;
        if (write(fd, buffer.get(), read) != ssize_t(read)) {
            failed = true;
            break;
        }
        written += read;
        // written has 64 bits, so the multiplication does not overflow on large archives. 3 MB of
        // 4 MB gives 75; with no known length each chunk reports 100.
        progress(hasLength && length ? int(written * 100 / length) : 100);
    }
    const bool closed = close(fd) == 0;
    // A stop takes precedence over a failure. The size comparison then catches a connection that
    // ended early.
    if (!running)
        return kDownloadStopped;
    if (failed || !closed || (hasLength && written != length))
        return kDownloadFailed;
    return kDownloaded;
}

} // namespace upgrader
