/*
 * Implements the wide-character WinINet calls over shared session, connection and request objects
 * that callers see as handles. A typical call looks up the object, checks and converts the
 * arguments to UTF-8, and leaves the HTTP work to SendHttpRequest, ReadHttpBody or
 * QueryHttpAvailable, which run here with the request's m_mutex held. A request goes out in one
 * step through HttpSendRequestW or InternetOpenUrlW, or in stages through HttpSendRequestExW,
 * InternetWriteFile and HttpEndRequestW, in that order. Headers can be queried once a response
 * exists. The cookie calls need no handle and work on CookieJar directly.
 */
#include "wininet.h"

#include "CookieJar.h"
#include "InternetHandles.h"

#include "winutf.h"

#include <Poco/Net/HTTPResponse.h>
#include <Poco/String.h>

#include <cstring>

using namespace net;

namespace {

std::string Utf8(LPCWSTR text)
{
    return text ? win32::ToUtf8(text) : std::string();
}

// A length of -1 means the text ends at its terminator; other lengths count UTF-16 units, and the
// text then needs no terminator. Null gives an empty view whatever the length, so callers may pass
// on optional headers unchecked.
std::u16string_view WideView(LPCWSTR text, DWORD length)
{
    if (!text)
        return {};
    return length == static_cast<DWORD>(-1) ? std::u16string_view(text) : std::u16string_view(text, length);
}

std::string Trim(const std::string& text)
{
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return {};
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(start, end - start + 1);
}

// "Name: value" lines separated by CR LF (or LF); blank lines are skipped.
bool ParseHeaderLines(std::u16string_view text, HeaderList& headers)
{
    std::string all = win32::ToUtf8(text);
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? all.size() : end + 1;
        // The search is for LF alone, so with CR LF line ends the CR is still attached here.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (Trim(line).empty())
            continue;
        // The first colon splits the line, so "Host: a:80" gives the value "a:80". A line without
        // a name fails the whole text, but entries parsed before it stay in headers; callers pass
        // a local list and drop it on failure.
        size_t colon = line.find(':');
        if (colon == std::string::npos || Trim(line.substr(0, colon)).empty())
            return false;
        headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    return true;
}

// Sets the error and supplies the return value in one expression, so a failing call can return
// directly. FailHandle does the same for calls that return a handle.
BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

HINTERNET FailHandle(DWORD error)
{
    SetLastError(error);
    return nullptr;
}

// Copies text out as Windows does for the query calls: sizes in bytes, the terminator
// needed on the way in and not counted on the way out.
BOOL CopyTextOut(const std::u16string& text, LPVOID buffer, LPDWORD bufferLength)
{
    // "OK" needs 6 bytes with its terminator, and a successful copy then reports 4. A null or
    // short buffer gets the needed size back with ERROR_INSUFFICIENT_BUFFER, so callers can ask
    // for the size first and repeat the call.
    DWORD needed = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
    if (!buffer || *bufferLength < needed) {
        *bufferLength = needed;
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, text.data(), text.size() * sizeof(char16_t));
    static_cast<char16_t*>(buffer)[text.size()] = u'\0';
    *bufferLength = static_cast<DWORD>(text.size() * sizeof(char16_t));
    return TRUE;
}

BOOL CopyNumberOut(DWORD value, LPVOID buffer, LPDWORD bufferLength)
{
    if (!buffer || *bufferLength < sizeof(DWORD)) {
        *bufferLength = sizeof(DWORD);
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    // memcpy is used because the caller's buffer need not be aligned for a DWORD.
    std::memcpy(buffer, &value, sizeof(value));
    *bufferLength = sizeof(DWORD);
    return TRUE;
}

struct HeaderLevel {
    DWORD level;
    const char* name;
};

// The header levels that HttpQueryInfoW can look up by name. A level that is neither listed here
// nor handled there on its own is refused, so support for another plain header starts with a row
// in this table.
constexpr HeaderLevel kHeaderLevels[] = {
    { HTTP_QUERY_CONTENT_TYPE, "Content-Type" },
    { HTTP_QUERY_CONTENT_LENGTH, "Content-Length" },
    { HTTP_QUERY_DATE, "Date" },
    { HTTP_QUERY_LOCATION, "Location" },
    { HTTP_QUERY_SET_COOKIE, "Set-Cookie" },
};

bool IsTimeoutOption(DWORD option)
{
    return option == INTERNET_OPTION_CONNECT_TIMEOUT || option == INTERNET_OPTION_SEND_TIMEOUT
        || option == INTERNET_OPTION_RECEIVE_TIMEOUT || option == INTERNET_OPTION_DATA_SEND_TIMEOUT
        || option == INTERNET_OPTION_DATA_RECEIVE_TIMEOUT;
}

// The data time-outs are the same settings as the plain ones here.
DWORD CanonicalOption(DWORD option)
{
    // Both the setter and the query map through here, so a value stored under one name is found
    // under the other.
    if (option == INTERNET_OPTION_DATA_SEND_TIMEOUT)
        return INTERNET_OPTION_SEND_TIMEOUT;
    if (option == INTERNET_OPTION_DATA_RECEIVE_TIMEOUT)
        return INTERNET_OPTION_RECEIVE_TIMEOUT;
    return option;
}

// The request takes on the connection's flags as well as its own, so INTERNET_FLAG_SECURE given to
// InternetConnectW reaches each request opened on that connection.
std::shared_ptr<InternetRequest> NewRequest(const std::shared_ptr<InternetConnection>& connection, DWORD flags)
{
    auto request = std::make_shared<InternetRequest>(connection);
    request->flags = flags | connection->flags;
    return request;
}

} // namespace

HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass, DWORD flags)
{
    // Calls here complete before they return, so a session that asks for asynchronous use is
    // refused at the start.
    if (flags & INTERNET_FLAG_ASYNC)
        return FailHandle(ERROR_NOT_SUPPORTED);
    if (accessType != INTERNET_OPEN_TYPE_PRECONFIG && accessType != INTERNET_OPEN_TYPE_DIRECT
        && accessType != INTERNET_OPEN_TYPE_PROXY)
        return FailHandle(ERROR_INVALID_PARAMETER);
    auto session = std::make_shared<InternetSession>();
    session->agent = Utf8(agent);
    session->accessType = accessType;
    // The two lists are taken over just for explicit proxy access, where an empty proxy list is an
    // error. For the other access types the arguments are ignored.
    if (accessType == INTERNET_OPEN_TYPE_PROXY) {
        session->proxy = Utf8(proxy);
        session->bypass = Utf8(proxyBypass);
        if (session->proxy.empty())
            return FailHandle(ERROR_INVALID_PARAMETER);
    }
    return AddHandle(std::move(session));
}

HINTERNET InternetConnectW(HINTERNET sessionHandle, LPCWSTR serverName, INTERNET_PORT serverPort, LPCWSTR, LPCWSTR,
    DWORD service, DWORD flags, DWORD_PTR)
{
    auto session = FindHandleOf<InternetSession>(sessionHandle);
    if (!session)
        return nullptr;
    // HTTP is the one service supported. Nothing is contacted here: the call records host, port
    // and flags for the requests opened later.
    if (service != INTERNET_SERVICE_HTTP)
        return FailHandle(ERROR_NOT_SUPPORTED);
    std::string host = Utf8(serverName);
    if (host.empty())
        return FailHandle(ERROR_INVALID_PARAMETER);
    auto connection = std::make_shared<InternetConnection>(session);
    connection->host = host;
    connection->port = serverPort;
    connection->flags = flags;
    return AddHandle(std::move(connection));
}

HINTERNET InternetOpenUrlW(
    HINTERNET sessionHandle, LPCWSTR url, LPCWSTR headers, DWORD headersLength, DWORD flags, DWORD_PTR)
{
    auto session = FindHandleOf<InternetSession>(sessionHandle);
    if (!session)
        return nullptr;
    std::string text = Utf8(url);
    std::string scheme = UrlScheme(text);
    if (scheme.empty())
        return FailHandle(ERROR_INTERNET_INVALID_URL);
    if (scheme != "http" && scheme != "https")
        return FailHandle(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    std::optional<UrlParts> parts = ParseHttpUrl(text);
    if (!parts)
        return FailHandle(ERROR_INTERNET_INVALID_URL);
    HeaderList extra;
    if (!ParseHeaderLines(WideView(headers, headersLength), extra))
        return FailHandle(ERROR_HTTP_INVALID_HEADER);

    // This connection gets no handle of its own, so the caller has just the request's handle to
    // close.
    auto connection = std::make_shared<InternetConnection>(session);
    connection->host = parts->host;
    connection->port = static_cast<INTERNET_PORT>(parts->port);
    // The secure flag follows from the URL's scheme, so an https address needs no flag from the
    // caller.
    auto request = NewRequest(connection, flags | (parts->secure() ? INTERNET_FLAG_SECURE : 0));
    request->objectName = parts->pathEtc;
    // No other thread can know the request yet, but SendHttpRequest is called under the lock
    // throughout this code. The guard is declared after the request and so is released before the
    // request can be destroyed on the failure path.
    std::lock_guard lock(request->m_mutex);
    if (DWORD error = SendHttpRequest(*request, extra, {}); error != ERROR_SUCCESS)
        return FailHandle(error);
    // The handle is made only after a successful send, so a failed one leaves nothing for the
    // caller to close.
    return AddHandle(request);
}

BOOL InternetCloseHandle(HINTERNET handle)
{
    if (!handle || !RemoveHandle(handle))
        return Fail(ERROR_INVALID_HANDLE);
    return TRUE;
}

HINTERNET HttpOpenRequestW(HINTERNET connectionHandle, LPCWSTR verb, LPCWSTR objectName, LPCWSTR version,
    LPCWSTR referrer, LPCWSTR* acceptTypes, DWORD flags, DWORD_PTR)
{
    auto connection = FindHandleOf<InternetConnection>(connectionHandle);
    if (!connection)
        return nullptr;
    auto request = NewRequest(connection, flags);
    // A null or empty argument leaves the value that InternetRequest was created with.
    if (verb && *verb)
        request->verb = Utf8(verb);
    if (objectName && *objectName)
        request->objectName = Utf8(objectName);
    if (version && *version)
        request->version = Utf8(version);
    if (referrer && *referrer)
        request->headers.emplace_back("Referer", Utf8(referrer));
    if (acceptTypes) {
        std::string accept;
        // The array ends with a null pointer. Its types are joined into a single header, so
        // "text/html" and "text/plain" become "text/html, text/plain".
        for (LPCWSTR* type = acceptTypes; *type; ++type)
            accept += (accept.empty() ? "" : ", ") + Utf8(*type);
        if (!accept.empty())
            request->headers.emplace_back("Accept", accept);
    }
    return AddHandle(std::move(request));
}

BOOL HttpAddRequestHeadersW(HINTERNET requestHandle, LPCWSTR headers, DWORD headersLength, DWORD modifiers)
{
    auto request = FindHandleOf<InternetRequest>(requestHandle);
    if (!request)
        return FALSE;
    HeaderList lines;
    // The text is parsed in full before the request is touched, so a malformed line leaves the
    // request's headers as they were. Text with nothing but blank lines is an error too.
    if (!headers || !ParseHeaderLines(WideView(headers, headersLength), lines) || lines.empty())
        return Fail(ERROR_HTTP_INVALID_HEADER);
    std::lock_guard lock(request->m_mutex);
    auto& list = request->headers;
    for (auto& [name, value] : lines) {
        auto same = [&name](const auto& entry) { return Poco::icompare(entry.first, name) == 0; };
        bool present = std::any_of(list.begin(), list.end(), same);
        // Replacing comes first, so it wins when both modifiers are given. It removes each header
        // of that name, compared without regard to case, and an empty value therefore just
        // deletes. With neither modifier a second header of the same name is added beside the
        // first.
        if (modifiers & HTTP_ADDREQ_FLAG_REPLACE) {
            list.erase(std::remove_if(list.begin(), list.end(), same), list.end());
            if (!value.empty())
                list.emplace_back(name, value);
        } else if ((modifiers & HTTP_ADDREQ_FLAG_ADD_IF_NEW) && present) {
            return Fail(ERROR_HTTP_HEADER_ALREADY_EXISTS);
        } else {
            list.emplace_back(name, value);
        }
    }
    return TRUE;
}

BOOL HttpSendRequestW(
    HINTERNET requestHandle, LPCWSTR headers, DWORD headersLength, LPVOID optional, DWORD optionalLength)
{
    auto request = FindHandleOf<InternetRequest>(requestHandle);
    if (!request)
        return FALSE;
    HeaderList extra;
    // These headers go along as an argument and are not added to request->headers here, unlike
    // those from HttpAddRequestHeadersW.
    if (!ParseHeaderLines(WideView(headers, headersLength), extra))
        return Fail(ERROR_HTTP_INVALID_HEADER);
    std::string body;
    // The length is passed on, so a body may hold zero bytes.
    if (optional && optionalLength)
        body.assign(static_cast<const char*>(optional), optionalLength);
    std::lock_guard lock(request->m_mutex);
    if (DWORD error = SendHttpRequest(*request, extra, body); error != ERROR_SUCCESS)
        return Fail(error);
    return TRUE;
}

BOOL HttpSendRequestExW(HINTERNET requestHandle, LPINTERNET_BUFFERSW buffersIn, LPINTERNET_BUFFERSW, DWORD, DWORD_PTR)
{
    auto request = FindHandleOf<InternetRequest>(requestHandle);
    if (!request)
        return FALSE;
    HeaderList extra;
    std::string body;
    // Headers and data pile up over the whole chain: two buffers with "ab" and "cd" give the body
    // "abcd". A null buffersIn is allowed and leaves both empty. The request is changed only after
    // the chain has been read, so a bad link leaves it untouched.
    for (LPINTERNET_BUFFERSW in = buffersIn; in; in = in->Next) {
        if (in->dwStructSize != sizeof(INTERNET_BUFFERSW))
            return Fail(ERROR_INVALID_PARAMETER);
        if (!ParseHeaderLines(WideView(in->lpcszHeader, in->dwHeadersLength), extra))
            return Fail(ERROR_HTTP_INVALID_HEADER);
        if (in->lpvBuffer && in->dwBufferLength)
            body.append(static_cast<const char*>(in->lpvBuffer), in->dwBufferLength);
    }
    std::lock_guard lock(request->m_mutex);
    // The earlier reply is dropped and the new request merely collected; nothing is sent before
    // HttpEndRequestW. Calling this again while streaming starts over with new headers and body.
    request->ResetReply();
    request->streaming = true;
    request->streamHeaders = std::move(extra);
    request->streamBody = std::move(body);
    return TRUE;
}

BOOL InternetWriteFile(HINTERNET requestHandle, LPCVOID buffer, DWORD toWrite, LPDWORD written)
{
    auto request = FindHandleOf<InternetRequest>(requestHandle);
    if (!request)
        return FALSE;
    // The count is required, and it is zeroed next so that a later failure reports nothing
    // written. A null buffer is accepted when toWrite is 0.
    if (!written || (!buffer && toWrite))
        return Fail(ERROR_INVALID_PARAMETER);
    *written = 0;
    std::lock_guard lock(request->m_mutex);
    // Data is accepted only between HttpSendRequestExW and HttpEndRequestW.
    if (!request->streaming)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    request->streamBody.append(static_cast<const char*>(buffer), toWrite);
    *written = toWrite;
    return TRUE;
}

BOOL HttpEndRequestW(HINTERNET requestHandle, LPINTERNET_BUFFERSW, DWORD, DWORD_PTR)
{
    auto request = FindHandleOf<InternetRequest>(requestHandle);
    if (!request)
        return FALSE;
    std::lock_guard lock(request->m_mutex);
    if (!request->streaming)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    // Streaming ends before the send, whatever its outcome. After a failed send the collected data
    // is gone, and a retry has to begin with HttpSendRequestExW again.
    request->streaming = false;
    HeaderList extra = std::move(request->streamHeaders);
    std::string body = std::move(request->streamBody);
    // A moved-from container has no guaranteed content, so both are emptied explicitly before the
    // request is used again.
    request->streamHeaders.clear();
    request->streamBody.clear();
    if (DWORD error = SendHttpRequest(*request, extra, body); error != ERROR_SUCCESS)
        return Fail(error);
    return TRUE;
}

BOOL HttpQueryInfoW(HINTERNET requestHandle, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index)
{
    auto request = FindHandleOf<InternetRequest>(requestHandle);
    if (!request)
        return FALSE;
    if (!bufferLength)
        return Fail(ERROR_INVALID_PARAMETER);
    // infoLevel combines the item wanted with modifier bits, which are split here. Queries for the
    // request's own headers are refused, as the code below reads the response.
    DWORD level = infoLevel & ~HTTP_QUERY_MODIFIER_FLAGS_MASK;
    bool asNumber = (infoLevel & HTTP_QUERY_FLAG_NUMBER) != 0;
    if (infoLevel & HTTP_QUERY_FLAG_REQUEST_HEADERS)
        return Fail(ERROR_HTTP_INVALID_QUERY_REQUEST);
    std::lock_guard lock(request->m_mutex);
    if (!request->response)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    const Poco::Net::HTTPResponse& response = *request->response;

    std::string value;
    if (level == HTTP_QUERY_STATUS_CODE) {
        value = std::to_string(static_cast<int>(response.getStatus()));
    } else if (level == HTTP_QUERY_STATUS_TEXT) {
        value = response.getReason();
    } else if (level == HTTP_QUERY_RAW_HEADERS_CRLF || level == HTTP_QUERY_RAW_HEADERS) {
        // Both raw forms share this code and differ in the separator, a zero byte or CR LF. The
        // status line and each header end with one, and a further one closes the block: "HTTP/1.1
        // 200 OK", separator, "Date: x", separator, separator.
        std::string separator = level == HTTP_QUERY_RAW_HEADERS ? std::string(1, '\0') : "\r\n";
        // The length matters from here on, since the zero-byte form would end at its first
        // separator if it were handled as a C string.
        value = response.getVersion() + " " + std::to_string(static_cast<int>(response.getStatus())) + " "
            + response.getReason() + separator;
        for (const auto& [name, text] : response)
            value += name + ": " + text + separator;
        value += separator;
    } else {
        std::string name;
        // For a custom query the buffer carries the header name in and the value out, so the name
        // is copied before anything is written. This is why a null buffer, which elsewhere asks
        // for the size, is an error here.
        if (level == HTTP_QUERY_CUSTOM) {
            if (!buffer)
                return Fail(ERROR_INVALID_PARAMETER);
            name = Utf8(static_cast<LPCWSTR>(buffer));
        } else {
            for (const HeaderLevel& entry : kHeaderLevels) {
                if (entry.level == level)
                    name = entry.name;
            }
            if (name.empty())
                return Fail(ERROR_HTTP_INVALID_QUERY_REQUEST);
        }
        // The index counts from 0 among headers of the same name: with 1, the second Set-Cookie is
        // returned. seen grows only on a name match, because && skips it otherwise. Without an
        // index the first match is taken.
        DWORD wanted = index ? *index : 0;
        DWORD seen = 0;
        bool found = false;
        for (const auto& [header, text] : response) {
            if (Poco::icompare(header, name) == 0 && seen++ == wanted) {
                value = text;
                found = true;
                break;
            }
        }
        if (!found)
            return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
    }

    BOOL ok = FALSE;
    if (asNumber) {
        char* end = nullptr;
        // The text must be a number to its end and fit a DWORD: "12 bytes" and "4294967296" both
        // fail, as does an empty value.
        unsigned long long number = std::strtoull(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || number > 0xFFFFFFFFull)
            return Fail(ERROR_HTTP_INVALID_HEADER);
        ok = CopyNumberOut(static_cast<DWORD>(number), buffer, bufferLength);
    } else {
        ok = CopyTextOut(win32::FromUtf8(value), buffer, bufferLength);
    }
    // The index moves on only after a successful copy. A call that just learned the needed size
    // can be repeated and still gets the same header, and a loop over repeated headers ends with
    // ERROR_HTTP_HEADER_NOT_FOUND.
    if (ok && index)
        ++*index;
    return ok;
}

BOOL InternetReadFile(HINTERNET requestHandle, LPVOID buffer, DWORD toRead, LPDWORD read)
{
    auto request = FindHandleOf<InternetRequest>(requestHandle);
    if (!request)
        return FALSE;
    if (!read || (!buffer && toRead))
        return Fail(ERROR_INVALID_PARAMETER);
    *read = 0;
    std::lock_guard lock(request->m_mutex);
    size_t count = 0;
    // The count is handed over before the error is looked at, so bytes that arrived ahead of a
    // failure are still reported.
    DWORD error = ReadHttpBody(*request, static_cast<char*>(buffer), toRead, count);
    *read = static_cast<DWORD>(count);
    return error == ERROR_SUCCESS ? TRUE : Fail(error);
}

BOOL InternetQueryDataAvailable(HINTERNET requestHandle, LPDWORD available, DWORD, DWORD_PTR)
{
    auto request = FindHandleOf<InternetRequest>(requestHandle);
    if (!request)
        return FALSE;
    std::lock_guard lock(request->m_mutex);
    DWORD bytes = 0;
    DWORD error = QueryHttpAvailable(*request, bytes);
    // The count is optional, and it is written on failure too, starting from 0.
    if (available)
        *available = bytes;
    return error == ERROR_SUCCESS ? TRUE : Fail(error);
}

BOOL InternetSetOptionW(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength)
{
    // Ending the browser session concerns the shared cookie jar, so it is handled before the
    // handle and the buffer are looked at; both are ignored.
    if (option == INTERNET_OPTION_END_BROWSER_SESSION) {
        CookieJar::EndSession();
        return TRUE;
    }
    if (!IsTimeoutOption(option) && option != INTERNET_OPTION_SECURITY_FLAGS)
        return Fail(ERROR_INTERNET_INVALID_OPTION);
    // A larger buffer is accepted, but only its first DWORD is used.
    if (!buffer || bufferLength < sizeof(DWORD))
        return Fail(ERROR_INTERNET_BAD_OPTION_LENGTH);
    DWORD value = 0;
    std::memcpy(&value, buffer, sizeof(value));
    // Without a handle the value becomes the default. Security flags have no default and are
    // settable on requests alone, so they are refused here and, below, for other kinds of handle.
    if (!handle) {
        if (option == INTERNET_OPTION_SECURITY_FLAGS)
            return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        SetDefaultOption(CanonicalOption(option), value);
        return TRUE;
    }
    std::shared_ptr<InternetObject> object = FindHandle(handle);
    if (!object)
        return Fail(ERROR_INVALID_HANDLE);
    if (option == INTERNET_OPTION_SECURITY_FLAGS && object->kind() != INTERNET_HANDLE_TYPE_HTTP_REQUEST)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    object->SetOption(CanonicalOption(option), value);
    return TRUE;
}

BOOL InternetQueryOptionW(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD bufferLength)
{
    if (!bufferLength)
        return Fail(ERROR_INVALID_PARAMETER);
    // A null handle is valid for time-outs, where EffectiveTimeout then gets no object. A handle
    // that is given but unknown is an error for each option.
    std::shared_ptr<InternetObject> object = handle ? FindHandle(handle) : nullptr;
    if (handle && !object)
        return Fail(ERROR_INVALID_HANDLE);
    if (IsTimeoutOption(option)) {
        return CopyNumberOut(EffectiveTimeout(object.get(), CanonicalOption(option)), buffer, bufferLength);
    }
    if (!object)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    switch (option) {
    case INTERNET_OPTION_HANDLE_TYPE: return CopyNumberOut(object->kind(), buffer, bufferLength);
    case INTERNET_OPTION_SECURITY_FLAGS: {
        auto request = std::dynamic_pointer_cast<InternetRequest>(object);
        if (!request)
            return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        // The stored value holds what was set, 0 if nothing was. The secure bit is added on the
        // way out from the request's own flags and is not stored.
        DWORD flags = request->Option(INTERNET_OPTION_SECURITY_FLAGS).value_or(0);
        if (request->flags & INTERNET_FLAG_SECURE)
            flags |= SECURITY_FLAG_SECURE;
        return CopyNumberOut(flags, buffer, bufferLength);
    }
    case INTERNET_OPTION_USER_AGENT: {
        auto session = std::dynamic_pointer_cast<InternetSession>(object);
        if (!session)
            return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return CopyTextOut(win32::FromUtf8(session->agent), buffer, bufferLength);
    }
    case INTERNET_OPTION_URL: {
        auto request = std::dynamic_pointer_cast<InternetRequest>(object);
        if (!request)
            return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        // The lock spans both the check and the copy, so response and url belong together. Before
        // a response exists there is no address to report.
        std::lock_guard lock(request->m_mutex);
        if (!request->response)
            return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
        return CopyTextOut(win32::FromUtf8(request->url.ToString()), buffer, bufferLength);
    }
    default: return Fail(ERROR_INTERNET_INVALID_OPTION);
    }
}

BOOL InternetSetCookieW(LPCWSTR url, LPCWSTR cookieName, LPCWSTR cookieData)
{
    std::optional<UrlParts> parts = ParseHttpUrl(Utf8(url));
    if (!parts || !cookieData)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string text = Utf8(cookieData);
    // Name and data are joined into the text of a Set-Cookie header: "a" and "b; path=/" give
    // "a=b; path=/". Without a name the data has to hold the whole text, and attributes in it are
    // parsed either way.
    if (cookieName && *cookieName)
        text = Utf8(cookieName) + "=" + text;
    // One reading of the clock serves both parsing and storing, so an expiry is judged against the
    // same moment.
    int64_t now = UnixNow();
    std::optional<Cookie> cookie = ParseSetCookie(text, *parts, now);
    if (!cookie)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!CookieJar::Store(*cookie, now))
        return Fail(ERROR_CANTWRITE);
    return TRUE;
}

BOOL InternetGetCookieW(LPCWSTR url, LPCWSTR cookieName, LPWSTR cookieData, LPDWORD size)
{
    // With flags of 0, cookies marked HTTP-only are not asked for.
    return InternetGetCookieExW(url, cookieName, cookieData, size, 0, nullptr);
}

BOOL InternetGetCookieExW(LPCWSTR url, LPCWSTR cookieName, LPWSTR cookieData, LPDWORD size, DWORD flags, LPVOID)
{
    std::optional<UrlParts> parts = ParseHttpUrl(Utf8(url));
    if (!parts || !size)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string name = Utf8(cookieName);
    std::string text;
    for (const Cookie& cookie : CookieJar::CookiesFor(*parts, (flags & INTERNET_COOKIE_HTTPONLY) != 0, UnixNow())) {
        // An absent or empty name selects all cookies for the URL; otherwise the comparison is
        // exact, including case.
        if (!name.empty() && cookie.name != name)
            continue;
        if (!text.empty())
            text += "; ";
        // A cookie without a name is written as its bare value, without a leading '='.
        text += cookie.name.empty() ? cookie.value : cookie.name + "=" + cookie.value;
    }
    if (text.empty())
        return Fail(ERROR_NO_MORE_ITEMS);
    std::u16string wide = win32::FromUtf8(text);
    // Sizes here count characters with the terminator, both ways, unlike the byte counts of
    // CopyTextOut: "a=b" needs 4. A null buffer is a size query and succeeds, while a short buffer
    // fails and also reports the size.
    DWORD needed = static_cast<DWORD>(wide.size() + 1);
    if (!cookieData) {
        *size = needed;
        return TRUE;
    }
    if (*size < needed) {
        *size = needed;
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(cookieData, wide.c_str(), needed * sizeof(char16_t));
    *size = needed;
    return TRUE;
}

BOOL InternetGetConnectedState(LPDWORD flags, DWORD)
{
    // The answer is fixed and no network is probed, so TRUE does not show that a server can be
    // reached.
    if (flags)
        *flags = INTERNET_CONNECTION_LAN | INTERNET_CONNECTION_CONFIGURED;
    return TRUE;
}

DWORD InternetAttemptConnect(DWORD)
{
    // Success is reported without an attempt to connect; connection errors show up when a request
    // is sent.
    return ERROR_SUCCESS;
}
