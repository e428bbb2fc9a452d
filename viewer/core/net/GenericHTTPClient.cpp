/*
 * Sends an HTTP request through WinINet and gathers the answer. Arguments are collected first and
 * become the body of a form or multipart post. Request splits the URL, then runs Connect,
 * SendRequest and ReadResponse, each only if the one before it succeeded, and closes the handles
 * whatever the outcome. These steps share the session, connection and request handles, and failed
 * calls leave their error code through Fail. Request does not clear the arguments, so a second
 * post on the same object sends them again.
 */
#include "core/net/GenericHTTPClient.h"

#include "common/registry/CRegistry.h"

#include "stringapiset.h"
#include "winerror.h"
#include "winreg.h"
#include "winutf.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace viewer {

using namespace common;

namespace {

constexpr char16_t kVersion[] = u"HTTP/1.0";
constexpr char16_t kAcceptHeader[] = u"Accept: */*\r\n";
constexpr char16_t kFormContentType[] = u"Content-Type: application/x-www-form-urlencoded\r\n";
constexpr char kDefaultContentType[] = "application/octet-stream";
constexpr DWORD kReadChunk = 16384;
constexpr DWORD kBaseFlags = INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION;

// Text of the multipart headers and fields goes in the ANSI code page, as the servers expect.
std::string Ansi(const std::u16string& text)
{
    // The conversion call treats a length of 0 as an error, so empty text never reaches it.
    if (text.empty())
        return {};
    // The first call only measures and the second fills the buffer. The length given leaves out
    // the terminator, so none ends up in the result.
    const int length
        = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(
        CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::u16string FromAnsi(const std::string& bytes)
{
    if (bytes.empty())
        return {};
    const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string wide(static_cast<size_t>(length > 0 ? length : 0), u'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), length);
    return wide;
}

std::string PercentEncoded(const std::u16string& text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    // Works on UTF-8 bytes, not characters: "é" is C3 A9 and becomes "%C3%A9". A space becomes
    // "%20", not "+".
    for (unsigned char c : win32::ToUtf8(text)) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            // The byte is unsigned, so the shift gives 0 to 15. With a signed char, bytes from
            // 0x80 up would index in front of the table.
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

// A quoted header parameter: quotes and backslashes escaped (CR and LF are refused earlier).
std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

bool HasLineBreak(const std::u16string& text)
{
    return text.find_first_of(u"\r\n") != std::u16string::npos;
}

std::u16string BaseName(const std::u16string& path)
{
    // Either kind of slash ends the folder part. A path without one is returned whole, and one
    // that ends in a slash gives an empty name.
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::string ContentTypeOf(const std::u16string& path)
{
    const size_t dot = path.rfind(u'.');
    // The dot stays on, as in ".jpg", because the classes root names its extension keys that way.
    const std::u16string extension = dot == std::u16string::npos ? path : path.substr(dot);
    std::u16string type;
    // A type with a line break in it would add header lines to the part, so it gives way to the
    // default, as a missing or empty one does.
    if (CRegistry(HKEY_CLASSES_ROOT).ReadString(extension.c_str(), u"Content Type", type) && !type.empty()
        && !HasLineBreak(type))
        return Ansi(type);
    return kDefaultContentType;
}

} // namespace

GenericHTTPClient::~GenericHTTPClient()
{
    CloseHandles();
}

void GenericHTTPClient::AddArgument(LPCWSTR name, LPCWSTR value, BOOL isFile)
{
    // A null name or value becomes empty text, and a name over the limit is cut rather than
    // refused. For a file the value is its path; the file itself is opened only when the multipart
    // body is built.
    std::u16string fieldName = name ? name : u"";
    if (fieldName.size() > kMaxNameLength)
        fieldName.resize(kMaxNameLength);
    m_arguments.push_back({ std::move(fieldName), value ? value : u"", isFile ? FileArgument : TextArgument });
}

void GenericHTTPClient::AddArgumentInt(LPCWSTR name, int number)
{
    const std::u16string text = win32::FromUtf8(std::to_string(number));
    AddArgument(name, text.c_str(), FALSE);
}

GenericHTTPClient::UrlParts GenericHTTPClient::ParseUrl(const std::u16string& url)
{
    UrlParts parts;
    size_t hostStart = 0;
    const size_t colon = url.find(u':');
    // Only a colon with a slash right after it ends a scheme. In "host:8080/x" the colon is
    // followed by 8, so the scheme becomes http and the colon is left for the port search below.
    if (colon != std::u16string::npos && colon + 1 < url.size() && url[colon + 1] == u'/') {
        parts.scheme = url.substr(0, colon);
        hostStart = colon + 3;
    } else {
        parts.scheme = u"http";
    }
    // "http:/" is 6 characters long, yet hostStart comes to 7, and substr throws for a start
    // beyond the end.
    if (hostStart > url.size())
        hostStart = url.size();
    size_t hostEnd = url.find(u'/', hostStart);
    if (hostEnd == std::u16string::npos)
        hostEnd = url.size();
    const std::u16string span = url.substr(hostStart, hostEnd - hostStart);
    const size_t portColon = span.find(u':');
    if (portColon != std::u16string::npos) {
        parts.host = span.substr(0, portColon);
        unsigned port = 0;
        // Stopping once the value passes 65535 keeps a long run of digits from overflowing. "8080"
        // gives 8080, while "700000" stops at 70000 and the port becomes 0.
        for (size_t i = portColon + 1; i < span.size() && span[i] >= u'0' && span[i] <= u'9' && port <= 0xFFFF; ++i)
            port = port * 10 + (span[i] - u'0');
        parts.port = static_cast<INTERNET_PORT>(port <= 0xFFFF ? port : 0);
    } else {
        parts.host = span;
        parts.port = parts.scheme == u"https" ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
    }
    // Path and query together, from the slash on; empty when the URL ends with the host.
    parts.object = url.substr(hostEnd);
    return parts;
}

std::string GenericHTTPClient::BuildFormBody() const
{
    std::string body;
    for (const Argument& argument : m_arguments) {
        // Even an argument with an empty name and value adds "=", so an empty body reliably marks
        // the first one.
        if (!body.empty())
            body += '&';
        body += PercentEncoded(argument.name) + "=" + PercentEncoded(argument.value);
    }
    return body;
}

// Builds the body in memory, file contents included, so that SendRequest can state its exact
// length. On failure body may hold the parts finished so far and must not be sent.
bool GenericHTTPClient::BuildMultipartBody(std::string& body)
{
    const std::string delimiter = std::string("--") + kBoundary + "\r\n";
    body.clear();
    for (const Argument& argument : m_arguments) {
        // A line break in a name would end the part's headers early.
        if (HasLineBreak(argument.name) || (argument.kind == FileArgument && HasLineBreak(BaseName(argument.value))))
            return Fail(ERROR_INVALID_PARAMETER);
        body += delimiter;
        body += "Content-Disposition: form-data; name=" + Quoted(Ansi(argument.name));
        if (argument.kind != FileArgument) {
            // The empty line ends the part's headers. The line break after the value belongs to
            // the next delimiter, not to the value.
            body += "\r\n\r\n" + Ansi(argument.value) + "\r\n";
            continue;
        }
        // Only the last part of the path is sent, so the server does not learn the local folder.
        body += "; filename=" + Quoted(Ansi(BaseName(argument.value))) + "\r\n";
        body += "Content-Type: " + ContentTypeOf(argument.value) + "\r\n\r\n";
        std::ifstream file(win32::ToUtf8(argument.value), std::ios::binary);
        if (!file)
            return Fail(ERROR_FILE_NOT_FOUND);
        // A read error (a folder given as the file) throws from the stream buffer itself.
        bool read = true;
        try {
            body.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        } catch (const std::ios_base::failure&) {
            read = false;
        }
        if (!read || file.bad())
            return Fail(ERROR_READ_FAULT);
        body += "\r\n";
    }
    // The two dashes after the boundary mark the end of the body; without arguments this line is
    // all there is.
    body += std::string("--") + kBoundary + "--\r\n";
    return true;
}

bool GenericHTTPClient::Fail(DWORD error)
{
    // A failure with code 0 is stored as ERROR_GEN_FAILURE, so it cannot look like success. The
    // fixed false result lets callers record and return in one statement.
    m_lastError = error ? error : ERROR_GEN_FAILURE;
    return false;
}

int GenericHTTPClient::Request(LPCWSTR cookie, LPCWSTR url, int kind, LPCWSTR userAgent)
{
    m_received = 0;
    const UrlParts parts = ParseUrl(url ? url : u"");
    // Refused before a handle is opened. The comparison is exact and ParseUrl keeps the case, so
    // "HTTP" does not pass.
    if (parts.host.empty() || (parts.scheme != u"http" && parts.scheme != u"https")) {
        Fail(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
        return 0;
    }
    bool result = Connect(parts, cookie, userAgent) && SendRequest(parts, kind) && ReadResponse();
    // Fail has stored its error code by now, so closing the handles cannot overwrite it.
    CloseHandles();
    return result ? 1 : 0;
}

bool GenericHTTPClient::Connect(const UrlParts& url, LPCWSTR cookie, LPCWSTR userAgent)
{
    m_session = InternetOpenW(userAgent, INTERNET_OPEN_TYPE_PRECONFIG, u"", u"", 0);
    if (!m_session)
        return Fail(GetLastError());
    m_connection = InternetConnectW(
        m_session, url.host.c_str(), url.port, nullptr, nullptr, INTERNET_SERVICE_HTTP, kBaseFlags, 0);
    if (!m_connection)
        return Fail(GetLastError());
    if (InternetAttemptConnect(0) != ERROR_SUCCESS)
        return Fail(GetLastError());
    // The kNoCookie text stands for no cookie, just as null and empty text do.
    if (cookie && *cookie && std::u16string(cookie) != kNoCookie) {
        const std::u16string cookieUrl = url.scheme + u"://" + url.host;
        // With a null name, the cookie text itself carries "name=value". It is set before the
        // request is opened so that WinINet can send it along; a refused cookie does not stop the
        // request.
        InternetSetCookieW(cookieUrl.c_str(), nullptr, cookie);
    }
    return true;
}

bool GenericHTTPClient::OpenRequest(const UrlParts& url, LPCWSTR verb, DWORD flags)
{
    // HttpOpenRequestW finds the end of this list by its null entry.
    LPCWSTR acceptTypes[] = { u"text/*", nullptr };
    if (url.scheme == u"https")
        flags |= INTERNET_FLAG_SECURE;
    m_request = HttpOpenRequestW(m_connection, verb, url.object.c_str(), kVersion, nullptr, acceptTypes, flags, 0);
    if (!m_request)
        return Fail(GetLastError());
    // Puts this Accept line in place of the one the list above asked for. A length of -1 has the
    // call measure the text itself.
    if (!HttpAddRequestHeadersW(m_request, kAcceptHeader, static_cast<DWORD>(-1), HTTP_ADDREQ_FLAG_REPLACE))
        return Fail(GetLastError());
    return true;
}

bool GenericHTTPClient::SendRequest(const UrlParts& url, int kind)
{
    if (kind == RequestPostForm) {
        std::string body = BuildFormBody();
        if (!OpenRequest(url, u"POST", kBaseFlags | INTERNET_FLAG_FORMS_SUBMIT))
            return false;
        if (!HttpSendRequestW(
                m_request, kFormContentType, static_cast<DWORD>(-1), body.data(), static_cast<DWORD>(body.size())))
            return Fail(GetLastError());
        return true;
    }
    if (kind == RequestPostMultipart) {
        std::string body;
        // The body comes before the request handle, so a missing file ends the attempt before
        // anything is sent.
        if (!BuildMultipartBody(body))
            return false;
        if (!OpenRequest(url, u"POST", kBaseFlags | INTERNET_FLAG_FORMS_SUBMIT))
            return false;
        const std::u16string contentType
            = u"Content-Type: multipart/form-data; boundary=" + win32::FromUtf8(kBoundary) + u"\r\n";
        const std::u16string contentLength
            = u"Content-Length: " + win32::FromUtf8(std::to_string(body.size())) + u"\r\n";
        if (!HttpAddRequestHeadersW(m_request, contentType.c_str(), static_cast<DWORD>(-1), HTTP_ADDREQ_FLAG_ADD_IF_NEW)
            || !HttpAddRequestHeadersW(
                m_request, contentLength.c_str(), static_cast<DWORD>(-1), HTTP_ADDREQ_FLAG_ADD_IF_NEW))
            return Fail(GetLastError());
        INTERNET_BUFFERSW buffers {};
        buffers.dwStructSize = sizeof buffers;
        // Only the headers go out here, as the buffers name no body. That is why the length was
        // added as a header above and the body follows through InternetWriteFile.
        if (!HttpSendRequestExW(m_request, &buffers, nullptr, HSR_INITIATE, 0))
            return Fail(GetLastError());
        DWORD written = 0;
        // A short write counts as a failure too, since the server was promised the full length.
        if (!InternetWriteFile(m_request, body.data(), static_cast<DWORD>(body.size()), &written)
            || written != body.size())
            return Fail(GetLastError());
        // A request begun with HttpSendRequestExW has to be ended this way before its response can
        // be read.
        if (!HttpEndRequestW(m_request, nullptr, HSR_INITIATE, 0))
            return Fail(GetLastError());
        return true;
    }
    // Every kind other than the two posts ends up here as a GET. The arguments are not added, so a
    // query must already be part of the URL.
    if (!OpenRequest(url, u"GET", kBaseFlags))
        return false;
    if (!HttpSendRequestW(m_request, nullptr, 0, nullptr, 0))
        return Fail(GetLastError());
    return true;
}

// The body is gathered whole and converted once, so no character is split between reads.
bool GenericHTTPClient::ReadResponse()
{
    if (!m_request)
        return Fail(ERROR_INVALID_HANDLE);
    // Text from an earlier request is dropped only at this point. If Connect or SendRequest fails,
    // the old text stays while m_received is already 0.
    m_content.clear();
    m_received = 0;
    std::string body;
    std::string chunk(kReadChunk, '\0');
    for (;;) {
        DWORD read = 0;
        if (!InternetReadFile(m_request, chunk.data(), kReadChunk, &read))
            return Fail(GetLastError());
        // A successful read of 0 bytes marks the end of the response.
        if (read == 0)
            break;
        // Checked before appending, so body never grows past the limit. A response of exactly that
        // size passes; a larger one fails as a whole and leaves m_content empty.
        if (body.size() + read > kMaxResponseBytes)
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        body.append(chunk.data(), read);
    }
    // Counts bytes as received, which can differ from the number of characters in m_content.
    m_received = static_cast<DWORD>(body.size());
    m_content = FromAnsi(body);

    m_headers.clear();
    DWORD size = 0;
    // Called without a buffer just to learn the size in bytes, so its failure is expected and not
    // checked.
    HttpQueryInfoW(m_request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size, nullptr);
    // A size of 200 bytes gives 101 characters, one of them spare for the terminator.
    std::u16string headers(size / sizeof(char16_t) + 1, u'\0');
    size = static_cast<DWORD>(headers.size() * sizeof(char16_t));
    if (!HttpQueryInfoW(m_request, HTTP_QUERY_RAW_HEADERS_CRLF, headers.data(), &size, nullptr))
        return Fail(GetLastError());
    // After success size holds the bytes written without the terminator, so this trims the spare
    // room.
    headers.resize(size / sizeof(char16_t));
    m_headers = std::move(headers);
    // An empty body makes the request fail without a new error code, though the headers are kept.
    // The HTTP status is not looked at: an error page with text in it counts as success.
    return m_received > 0;
}

void GenericHTTPClient::CloseHandles()
{
    // Closed from the inside out, request before connection before session. Clearing each handle
    // makes a second call harmless, as when the destructor runs after Request.
    for (HINTERNET* handle : { &m_request, &m_connection, &m_session }) {
        if (*handle)
            InternetCloseHandle(*handle);
        *handle = nullptr;
    }
}

} // namespace viewer
