/*
 * Runs HTTP requests one after another over a session that is kept open, and counts only status
 * 200 and 201 as success. Get and Post go through Request, while Download and UploadFile have
 * their own paths. All of them first call PrepareSession, which picks the session and decides
 * whether cookies and identifying headers may go out, and then AddFields, which applies that
 * decision. m_status starts at 500 and takes the reply's status late in each call, so an exception
 * on the way ends as a failure. Cancel is meant for another thread and breaks off the transfer
 * under way.
 */
#include "api/http/CPocoHttp.h"

#include "api/config/CloudSettings.h"
#include "net/ChunkedReply.h"
#include "net/ClientTls.h"
#include "webdav/tree/DriveMirror.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPCookie.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/URI.h>

#include <filesystem>
#include <fstream>
#include <iostream>

namespace cloud {

namespace {

constexpr const char* kFormContentType = "application/x-www-form-urlencoded";
// Headers that identify the user: like the cookies, they go to the service domain only.
constexpr const char* kCredentialHeaders[] = { "userid" };

bool IsSuccess(int status)
{
    // Other codes of the 2xx range, such as 204, count as failure, and so do redirects.
    return status == Poco::Net::HTTPResponse::HTTP_OK || status == Poco::Net::HTTPResponse::HTTP_CREATED;
}

bool IsCredentialHeader(const std::string& name)
{
    for (const char* header : kCredentialHeaders) {
        // HTTP header names ignore case, so "UserId" has to match "userid" as well.
        if (Poco::icompare(name, std::string(header)) == 0)
            return true;
    }
    return false;
}

void ReportFailure(const Poco::Exception& error)
{
    std::cerr << "cloud http: " << error.displayText() << '\n';
}

} // namespace

CPocoHttp::CPocoHttp()
    : m_response(std::make_unique<Poco::Net::HTTPResponse>())
{
}

CPocoHttp::~CPocoHttp() = default;

void CPocoHttp::AddHeader(const std::string& name, const std::string& value)
{
    // Requests read this list without emptying it, so a header added once also goes out with later
    // requests.
    m_headers.emplace(name, value);
}

bool CPocoHttp::Get(const std::string& url, const Poco::Net::NameValueCollection* cookies)
{
    return Request(url, {}, "GET", cookies, {});
}

bool CPocoHttp::Post(const std::string& url, const std::string& body, const Poco::Net::NameValueCollection* cookies)
{
    return Request(url, body, "POST", cookies, {});
}

std::string CPocoHttp::PrepareSession(const std::string& url)
{
    const Poco::URI uri(url);
    const std::string scheme = Poco::toLower(uri.getScheme());
    if (scheme != "http" && scheme != "https")
        throw Poco::InvalidArgumentException("not a web address");
    std::string target = uri.getPathAndQuery();
    if (target.empty())
        target = "/";

    // Keeps Cancel, which runs on another thread, from touching m_session while it is being
    // replaced.
    std::lock_guard lock(m_lock);
    if (!m_session || scheme != m_sessionScheme || uri.getHost() != m_sessionHost || uri.getPort() != m_sessionPort) {
        if (scheme == "https") {
            auto secure = std::make_unique<net::RawReadSession<net::HttpsClientSession>>(
                uri.getHost(), uri.getPort(), net::ClientTlsContext());
            // Points into the object that m_session is about to own, so the two must always be
            // replaced together. BodyOf reads chunked bodies through it.
            m_raw = secure.get();
            m_session = std::move(secure);
        } else {
            auto plain
                = std::make_unique<net::RawReadSession<Poco::Net::HTTPClientSession>>(uri.getHost(), uri.getPort());
            m_raw = plain.get();
            m_session = std::move(plain);
        }
        m_sessionScheme = scheme;
        m_sessionHost = uri.getHost();
        m_sessionPort = uri.getPort();
    }
    m_session->setKeepAlive(true);
    m_session->setTimeout(Poco::Timespan(m_timeoutSeconds, 0));
    // Worked out anew for each request from the host connected to, so an address outside the
    // service domain gets neither the cookies nor the userid header.
    m_sendCredentials = CloudSettings::IsServiceHost(m_sessionHost);
    return target;
}

// Picks the stream to read the body from; m_response must already hold the reply's headers. The
// caller owns `chunked` and must keep it alive as long as it reads. It stays null for a body that
// is not chunked, which tells callers that an announced length can be checked.
std::istream& CPocoHttp::BodyOf(std::istream& poco, const std::string& method, std::unique_ptr<std::istream>& chunked)
{
    // POCO's own chunked stream takes a body cut short (or badly framed) for a whole one.
    if (!net::HasChunkedBody(method, *m_response))
        return poco;
    chunked = std::make_unique<net::ChunkedBodyStream>(*m_raw);
    return *chunked;
}

// Relies on m_sendCredentials, so PrepareSession must have run for the same address.
void CPocoHttp::AddFields(Poco::Net::HTTPRequest& request, const Poco::Net::NameValueCollection* cookies) const
{
    for (const auto& [name, value] : m_headers) {
        if (!m_sendCredentials && IsCredentialHeader(name))
            continue;
        request.add(name, value);
    }
    if (cookies && !cookies->empty() && m_sendCredentials)
        request.setCookies(*cookies);
}

// Sends one request and keeps the reply in m_responseBody, or in filePath when that is given;
// m_responseBody then stays empty, as WriteFile has already used up the stream. An empty method
// means GET.
bool CPocoHttp::Request(const std::string& url, const std::string& body, std::string method,
    const Poco::Net::NameValueCollection* cookies, std::string filePath)
{
    // A cancel holds only for the request under way; starting the next one clears it.
    m_cancelled = false;
    m_status = 500;
    m_responseBody.clear();
    try {
        const std::string target = PrepareSession(url);
        if (method.empty())
            method = Poco::Net::HTTPRequest::HTTP_GET;
        Poco::Net::HTTPRequest request(method, target, Poco::Net::HTTPMessage::HTTP_1_1);
        request.setContentType(kFormContentType);
        request.setKeepAlive(true);
        AddFields(request, cookies);
        request.setContentLength(static_cast<std::streamsize>(body.size()));
        m_session->sendRequest(request) << body;

        *m_response = Poco::Net::HTTPResponse();
        std::unique_ptr<std::istream> chunked;
        std::istream& reply = BodyOf(m_session->receiveResponse(*m_response), method, chunked);
        if (m_cancelled)
            return false;
        if (!filePath.empty() && !WriteFile(reply, filePath, true)) {
            if (reply.bad())
                Disconnect(); // the rest of a broken body would be read as the next reply
            return false;
        }
        // A file cut short of the announced length is no reply either, and is not left behind.
        if (!filePath.empty() && !chunked && m_response->hasContentLength()
            && Poco::File(filePath).getSize() != static_cast<Poco::File::FileSize>(m_response->getContentLength64())) {
            std::error_code ignored;
            std::filesystem::remove(std::filesystem::path(filePath), ignored);
            return false;
        }
        char chunk[kChunkBytes];
        std::string received;
        // The last read usually comes up short and puts the stream in a failed state, but gcount
        // still counts its bytes. The read after it gives 0 and ends the loop.
        while (reply.read(chunk, sizeof chunk).gcount() > 0) {
            // Tested before the append, so the buffer does not grow past the limit. One byte too
            // many fails the whole request, with m_responseBody empty and m_status at 500.
            if (received.size() + static_cast<size_t>(reply.gcount()) > kMaxResponseBytes)
                return false;
            received.append(chunk, static_cast<size_t>(reply.gcount()));
        }
        // A body that broke off, or was cut short of its announced length, is no reply (a
        // chunked body's own framing says where it ends).
        if (reply.bad()) {
            Disconnect();
            return false;
        }
        // With 100 bytes announced and 60 received, the call fails and m_status stays 500. The
        // length is compared only without a file: otherwise `received` is empty and the file's
        // size was compared above.
        if (m_cancelled
            || (filePath.empty() && !chunked && m_response->hasContentLength()
                && received.size() != static_cast<size_t>(m_response->getContentLength64())))
            return false;
        // Stored only once the body is known to be whole, so a failed transfer shows no partial
        // text. A complete error page, say with status 404, is still kept here although the result
        // is false.
        m_responseBody = std::move(received);
        m_status = m_response->getStatus();
    } catch (const Poco::Exception& error) {
        ReportFailure(error);
    } catch (const std::exception&) {
    }
    return IsSuccess(m_status);
}

// Fetches an address into a file. Unlike Request, it refuses an empty body and writes the file
// only for a success status. With an empty filePath, only the status and headers are read.
bool CPocoHttp::Download(const std::string& url, std::string filePath, const Poco::Net::NameValueCollection* cookies)
{
    m_cancelled = false;
    m_status = 500;
    m_responseBody.clear();
    try {
        const std::string target = PrepareSession(url);
        Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, target, Poco::Net::HTTPMessage::HTTP_1_1);
        AddFields(request, cookies);
        m_session->sendRequest(request);
        *m_response = Poco::Net::HTTPResponse();
        std::unique_ptr<std::istream> chunked;
        std::istream& reply
            = BodyOf(m_session->receiveResponse(*m_response), Poco::Net::HTTPRequest::HTTP_GET, chunked);
        if (m_cancelled)
            return false;
        if (!filePath.empty()) {
            // An error page, an empty body, a cut or a cancelled transfer must not leave a file
            // that passes for the thumbnail on the next request.
            const bool written = IsSuccess(m_response->getStatus()) && WriteFile(reply, filePath, false);
            if (!written || m_cancelled
                || (!chunked && m_response->hasContentLength()
                    && Poco::File(filePath).getSize()
                        != static_cast<Poco::File::FileSize>(m_response->getContentLength64()))) {
                // The real status is kept on failure: a reply cut off at 40 of 100 bytes can leave
                // 200 here while the call returns false. Callers must go by the return value.
                m_status = m_cancelled ? 500 : m_response->getStatus();
                if (reply.bad())
                    Disconnect();
                std::error_code ignored;
                // Whatever lies at filePath goes, including an older file when the server answered
                // with an error.
                std::filesystem::remove(std::filesystem::path(filePath), ignored);
                return false;
            }
        }
        m_status = m_response->getStatus();
    } catch (const Poco::Exception& error) {
        ReportFailure(error);
    } catch (const std::exception&) {
    }
    return IsSuccess(m_status);
}

// Copies the stream to the file and removes the file again when a write, the close or the stream
// fails; keepEmpty decides whether an empty body is a success. A cancel ends the loop without
// counting as an error here, so callers test m_cancelled themselves.
bool CPocoHttp::WriteFile(std::istream& reply, const std::string& filePath, bool keepEmpty)
{
    const std::filesystem::path path(filePath);
    const webdav::DriveMirror mirror(m_fileRoot.empty() ? path.parent_path() : std::filesystem::path(m_fileRoot));
    webdav::MirrorFile file = mirror.OpenForWriting(path, webdav::DriveMirror::Write::Truncate, true);
    if (!file)
        return false;
    char chunk[kChunkBytes];
    bool ok = true;
    bool any = false;
    while (ok && !m_cancelled && reply.read(chunk, sizeof chunk).gcount() > 0) {
        any = true;
        const size_t count = static_cast<size_t>(reply.gcount());
        ok = std::fwrite(chunk, 1, count, file.get()) == count;
    }
    // fclose stands first so that it runs even after a failed write. It also flushes the last
    // buffered bytes, so a full disk may show only here. The file has to be closed before the
    // removal below, because Windows does not normally delete an open file.
    ok = std::fclose(file.release()) == 0 && ok && !reply.bad() && (any || keepEmpty);
    if (!ok) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    return ok;
}

bool CPocoHttp::UploadFile(const std::string& url, std::string filePath, const Poco::Net::NameValueCollection* cookies)
{
    m_status = 500;
    try {
        // Opened before the session is prepared, so an unreadable file fails without any network
        // traffic.
        std::ifstream file(filePath, std::ios::binary);
        if (!file)
            return false;
        const std::string target = PrepareSession(url);
        Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_POST, target, Poco::Net::HTTPMessage::HTTP_1_1);
        AddFields(request, cookies);
        // The length is announced before the content is streamed, so the file must not change size
        // during the upload.
        request.setContentLength64(static_cast<Poco::Int64>(Poco::File(filePath).getSize()));
        std::ostream& out = m_session->sendRequest(request);
        out << file.rdbuf();
        *m_response = Poco::Net::HTTPResponse();
        m_session->receiveResponse(*m_response);
        m_status = m_response->getStatus();
    } catch (const Poco::Exception&) {
    } catch (const std::exception&) {
    }
    return IsSuccess(m_status);
}

void CPocoHttp::MergeResponseCookies(Poco::Net::NameValueCollection& cookies) const
{
    std::vector<Poco::Net::HTTPCookie> received;
    m_response->getCookies(received);
    // Only name and value are taken over, not domain, path or expiry. add appends, so a name
    // already in the collection stays beside the new entry.
    for (const Poco::Net::HTTPCookie& cookie : received)
        cookies.add(cookie.getName(), cookie.getValue());
}

std::string CPocoHttp::GetResponseHeader(const std::string& name) const
{
    // A missing header and one with an empty value both give an empty string.
    return m_response->get(name, std::string());
}

void CPocoHttp::Cancel()
{
    // Set before the abort, so the thread whose read breaks off already finds the flag. Requests
    // do not hold m_lock while they transfer, so this call need not wait for them to finish.
    m_cancelled = true;
    std::lock_guard lock(m_lock);
    if (m_session) {
        try {
            m_session->abort();
        } catch (const Poco::Exception&) {
        }
    }
}

void CPocoHttp::Disconnect()
{
    std::lock_guard lock(m_lock);
    if (m_session) {
        try {
            // Closes the connection but keeps the session object, so the next request to the same
            // host connects afresh and cannot read leftovers of the broken reply. m_lock must not
            // be held by the caller.
            m_session->detachSocket().close();
        } catch (const Poco::Exception&) {
        }
    }
}

} // namespace cloud
