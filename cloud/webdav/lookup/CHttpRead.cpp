/*
 * Sends one HTTP request over WinINet and collects what the reply carries: the body, two chosen
 * headers and the login cookies. Open makes the session and connection handles, the setters only
 * store text, and SendRequest joins that text into a request and reads the reply. The agent has to
 * be set before Open, which hands it to the session. Post data has to be set after Open, because
 * Open starts with Close, and that empties the body and returns the method to GET. Path, header
 * lines and cookies outlive Close.
 */
#include "webdav/lookup/CHttpRead.h"

#include "webdav/util/TextRoutines.h"

#include "winerror.h"
#include "winuser.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace webdav {

namespace {

constexpr DWORD kReadChunk = 65536;

struct HandleCloser {
    void operator()(void* h) const
    {
        if (h)
            InternetCloseHandle(static_cast<HINTERNET>(h));
    }
};
using RequestHandle = std::unique_ptr<void, HandleCloser>;

// clear() by itself would only reset the length and leave the old characters in the buffer, so
// they are overwritten first.
void Wipe(std::string& text)
{
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

bool StartsWithQid(std::u16string_view value)
{
    if (value.size() < 3)
        return false;
    auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; };
    return lower(value[0]) == u'q' && lower(value[1]) == u'i' && lower(value[2]) == u'd';
}

} // namespace

CHttpRead::CHttpRead() = default;

CHttpRead::~CHttpRead()
{
    Close();
}

// Gives 1 with both handles set, or 0 with neither. An empty host fails early, with no message to
// the window and the error left at 0. InternetConnectW only prepares a handle for HTTP; the server
// is first contacted in SendRequest, which also decides on TLS.
int32_t CHttpRead::Open(HWND notifyWindow, const std::u16string& host, uint16_t port)
{
    Close();
    if (host.empty())
        return 0;
    m_notifyWindow = notifyWindow;
    m_internet
        = InternetOpenW(reinterpret_cast<LPCWSTR>(m_agent.c_str()), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (m_internet)
        m_connection = InternetConnectW(
            m_internet, reinterpret_cast<LPCWSTR>(host.c_str()), port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!m_internet || !m_connection) {
        // Taken before the clean-up, since closing a handle may overwrite the thread's last error.
        m_lastError = GetLastError();
        if (m_internet)
            InternetCloseHandle(m_internet);
        m_internet = nullptr;
        if (m_notifyWindow)
            PostMessageW(m_notifyWindow, kOpenFailedMessage, 0, -1);
        return 0;
    }
    return 1;
}

// Can be called repeatedly, because the handles are nulled after closing; Open and the destructor
// rely on that.
void CHttpRead::Close()
{
    if (m_connection)
        InternetCloseHandle(m_connection);
    if (m_internet)
        InternetCloseHandle(m_internet);
    m_connection = nullptr;
    m_internet = nullptr;
    Wipe(m_body);
    WipeReply();
    m_method = "GET";
    m_lastError = 0;
}

void CHttpRead::WipeReply()
{
    Wipe(m_reply);
    m_hasReply = false;
}

void CHttpRead::SetAgent(const std::u16string& agent)
{
    m_agent = agent.substr(0, 254);
}

void CHttpRead::SetObjectName(const std::string& path)
{
    m_path = path.substr(0, 2047);
    WipeReply();
}

void CHttpRead::SetPostData(const std::string& body)
{
    Wipe(m_body);
    m_body = body;
    m_method = body.empty() ? "GET" : "POST";
}

// Replaces the default form type, while AddHeader and AddCookie append one line per call.
void CHttpRead::SetContentType(const std::u16string& line)
{
    if (!line.empty())
        m_baseHeader = line + u"\r\n";
}

void CHttpRead::AddHeader(const std::u16string& line)
{
    if (!line.empty())
        m_extraHeaders += line + u"\r\n";
}

void CHttpRead::AddCookie(const std::u16string& value)
{
    if (!value.empty())
        m_cookieHeaders += u"Cookie: " + value + u"\r\n";
}

void CHttpRead::SetQueryHeader1(const std::string& name)
{
    m_queryName1 = AnsiToUtf16(name).substr(0, 254);
}

void CHttpRead::SetQueryHeader2(const std::string& name)
{
    m_queryName2 = AnsiToUtf16(name).substr(0, 1023);
}

// One buffer carries the header name in and its value out. The setters cap names at 1023
// characters or fewer, so a terminating zero remains within the 1024. A value that does not fit
// gives an empty string, the same as a missing header.
std::u16string CHttpRead::QueryCustom(HINTERNET request, const std::u16string& name)
{
    if (name.empty())
        return {};
    std::vector<char16_t> buffer(1024, u'\0');
    std::copy(name.begin(), name.end(), buffer.begin());
    DWORD size = static_cast<DWORD>(buffer.size() * sizeof(char16_t));
    if (!HttpQueryInfoW(request, HTTP_QUERY_CUSTOM, buffer.data(), &size, nullptr))
        return {};
    return std::u16string(buffer.data(), size / sizeof(char16_t));
}

// WinINet gives one Set-Cookie line per call and moves the index on after a success; running out
// of lines is the failure that ends the loop.
void CHttpRead::CollectCookies(HINTERNET request)
{
    m_cookieText.clear();
    for (DWORD index = 0;;) {
        std::vector<char16_t> buffer(3072, u'\0');
        DWORD size = static_cast<DWORD>(buffer.size() * sizeof(char16_t));
        DWORD at = index;
        if (!HttpQueryInfoW(request, HTTP_QUERY_SET_COOKIE, buffer.data(), &size, &at)) {
            if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
                break;
            // On this error size holds the bytes needed, so the same index is asked for again with
            // a buffer that large.
            buffer.assign(size / sizeof(char16_t) + 1, u'\0');
            at = index;
            if (!HttpQueryInfoW(request, HTTP_QUERY_SET_COOKIE, buffer.data(), &size, &at))
                break;
        }
        std::u16string value(buffer.data(), size / sizeof(char16_t));
        // Each login value is followed by "; "; other cookies add nothing, not even a separator.
        if (StartsWithQid(value)) {
            m_cookieText += Utf16ToAnsi(value);
            if (m_cookieText.back() != ';')
                m_cookieText += "; ";
        }
        index = at;
    }
}

int32_t CHttpRead::SendRequest(int mode, const std::string& filePath, bool secure)
{
    if (!m_connection || !m_internet)
        return 0;
    // INTERNET_FLAG_NO_COOKIES keeps WinINet's own cookie store out, so the Cookie lines added by
    // the caller are the ones sent. Without automatic redirects a 302 arrives here as a status and
    // fails the test for 200.
    DWORD flags
        = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_AUTO_REDIRECT;
    if (secure)
        flags |= INTERNET_FLAG_SECURE;
    std::u16string method = AnsiToUtf16(m_method);
    std::u16string path = AnsiToUtf16(m_path);
    RequestHandle request(HttpOpenRequestW(m_connection, reinterpret_cast<LPCWSTR>(method.c_str()),
        reinterpret_cast<LPCWSTR>(path.c_str()), nullptr, nullptr, nullptr, flags, 0));
    if (!request) {
        m_lastError = GetLastError();
        return 0;
    }
    HINTERNET h = static_cast<HINTERNET>(request.get());
    std::u16string headers = m_baseHeader + m_extraHeaders + m_cookieHeaders;
    bool post = m_method == "POST";
    if (!HttpSendRequestW(h, reinterpret_cast<LPCWSTR>(headers.c_str()), static_cast<DWORD>(headers.size()),
            post ? m_body.data() : nullptr, post ? static_cast<DWORD>(m_body.size()) : 0)) {
        // Certificate and channel failures end the request; there is nobody to ask.
        m_lastError = GetLastError();
        return 0;
    }
    // From here a return of 0 can come with GetError() still 0, when the status or the size is
    // refused. Headers and cookies are read before the status test, so the caller has them for a
    // non-200 reply too.
    m_lastError = 0;
    m_queryHeader1 = QueryCustom(h, m_queryName1);
    m_queryHeader2 = QueryCustom(h, m_queryName2);
    CollectCookies(h);

    // Only a 200 reply is an answer (a redirect included: it is not followed).
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!HttpQueryInfoW(h, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) || status != 200)
        return 0;
    DWORD length = 0;
    size = sizeof length;
    bool hasLength = HttpQueryInfoW(h, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &size, nullptr);
    // With no announced length the window is told 0 and the loop reads until InternetReadFile
    // delivers nothing.
    if (!hasLength)
        length = 0;
    if (mode == kModeMemory && length > kMaxReplyBytes)
        return 0;
    if (m_notifyWindow)
        PostMessageW(m_notifyWindow, kReplyLengthMessage, 0, static_cast<LPARAM>(length));
    FILE* file = nullptr;
    if (mode == kModeFile) {
        file = std::fopen(filePath.c_str(), "wb");
        if (!file) {
            m_lastError = ERROR_ACCESS_DENIED;
            return 0;
        }
    }
    if (mode == kModeMemory) {
        WipeReply();
        m_reply.reserve(length);
    }
    std::vector<char> buffer(kReadChunk);
    std::string gathered;
    DWORD total = 0;
    BOOL ok = TRUE;
    for (;;) {
        DWORD read = 0;
        ok = InternetReadFile(h, buffer.data(), kReadChunk, &read);
        if (!ok || read == 0)
            break;
        if (mode == kModeMemory) {
            // Takes no more than was announced: with a length of 70000, after a first chunk of
            // 65536 at most 4464 bytes are added. length - total cannot wrap, because the loop
            // ends once total reaches length.
            DWORD take = hasLength ? std::min(read, length - total) : read;
            // A reply with no announced length passes the earlier check, so the limit is tested
            // before each append.
            if (m_reply.size() + take > kMaxReplyBytes) {
                WipeReply();
                std::fill(buffer.begin(), buffer.end(), '\0');
                return 0;
            }
            m_reply.append(buffer.data(), take);
        } else if (mode == kModeFile) {
            std::fwrite(buffer.data(), 1, read, file);
        }
        total += read;
        if (hasLength && total >= length)
            break;
    }
    if (!ok)
        m_lastError = GetLastError();
    // An empty 200 reply returns 1, yet GetResponse gives null.
    if (mode == kModeMemory)
        m_hasReply = !m_reply.empty();
    if (file)
        std::fclose(file);
    std::fill(buffer.begin(), buffer.end(), '\0');
    return ok ? 1 : 0;
}

} // namespace webdav
