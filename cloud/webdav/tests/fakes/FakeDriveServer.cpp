/*
 * Turns the raw bytes of a loopback connection into DriveRequest objects and hands them to the
 * test's handler, which writes its answer through a DriveConnection. Serve loops per connection:
 * ReadRequest frames one request, the request is recorded under m_mutex, waiters are woken, and
 * then the handler runs. The static functions build reply and push texts but send nothing. Held
 * connections wait on m_released, which Release sets.
 */
#include "FakeDriveServer.h"

#include <chrono>

namespace webdav::test {

// Names are compared case-sensitively, and the first match wins when a header is repeated.
std::string DriveRequest::Header(std::string_view name) const
{
    for (const auto& [n, v] : headers)
        if (n == name)
            return v;
    return {};
}

bool DriveRequest::HasHeader(std::string_view name) const
{
    for (const auto& h : headers)
        if (h.first == name)
            return true;
    return false;
}

// The '=' must follow the key directly, so asking for "userid" skips "useridx=7" and finds
// "userid=kim". The value is returned as sent, with escapes left undecoded.
std::string DriveRequest::Field(std::string_view key) const
{
    size_t at = 0;
    while (at <= body.size()) {
        size_t end = body.find('&', at);
        if (end == std::string::npos)
            end = body.size();
        std::string_view pair(body.data() + at, end - at);
        if (pair.substr(0, key.size()) == key && pair.size() > key.size() && pair[key.size()] == '=')
            return std::string(pair.substr(key.size() + 1));
        at = end + 1;
    }
    return {};
}

void DriveConnection::Hold()
{
    m_connection.StallUntil([this] { return m_server.m_released.load(); });
}

FakeDriveServer::FakeDriveServer(Handler handler, Poco::Net::Context::Ptr tls)
    : m_handler(std::move(handler))
    , m_server([this](glimmora::test::LoopbackConnection& connection) { Serve(connection); }, tls)
{
}

// Stop may already have been called by the test, so the server underneath has to accept a second
// call.
FakeDriveServer::~FakeDriveServer()
{
    Stop();
}

void FakeDriveServer::Stop()
{
    m_server.Stop();
}

void FakeDriveServer::Release()
{
    // The flag is set before the wake, so a woken Hold finds its condition true. Nothing here
    // resets it, so later holds find it true as well.
    m_released = true;
    m_server.Wake();
}

std::vector<DriveRequest> FakeDriveServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// The count covers all requests since the server was made, not those since the last call. False
// means the time ran out.
bool FakeDriveServer::WaitForRequests(size_t n)
{
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, std::chrono::seconds(10), [&] { return m_requests.size() >= n; });
}

void FakeDriveServer::Serve(glimmora::test::LoopbackConnection& raw)
{
    DriveConnection connection(raw, *this);
    // The buffer outlives each request: bytes received beyond one request's body are the start of
    // the next.
    std::string buffer;
    while (!raw.stopping() && !raw.closed()) {
        DriveRequest request;
        if (!ReadRequest(connection, buffer, request))
            return;
        {
            // Recording comes before the handler, so a test can wait for a request whose reply is
            // still held back. Requests that ReadRequest gives up on are not recorded.
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
        }
        m_arrived.notify_all();
        m_handler(request, connection);
    }
}

bool FakeDriveServer::ReadRequest(DriveConnection& connection, std::string& buffer, DriveRequest& request)
{
    size_t end;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos)
        if (!connection.m_connection.Receive(buffer))
            return false;
    request.head = buffer.substr(0, end + 4);
    buffer.erase(0, end + 4);
    size_t lineEnd = request.head.find("\r\n");
    std::string line = request.head.substr(0, lineEnd);
    size_t s1 = line.find(' ');
    // The last space is taken, so a target containing spaces stays whole. For "PUT /a HTTP/1.1"
    // the spaces are at 3 and 6, and the target is the two characters from 4.
    size_t s2 = line.rfind(' ');
    request.method = line.substr(0, s1);
    request.target = line.substr(s1 + 1, s2 - s1 - 1);
    size_t at = lineEnd + 2;
    size_t length = 0;
    // The bound leaves out the final CRLF, so the empty line is not parsed as a header.
    while (at < request.head.size() - 2) {
        size_t next = request.head.find("\r\n", at);
        std::string h = request.head.substr(at, next - at);
        size_t colon = h.find(": ");
        if (colon != std::string::npos) {
            request.headers.emplace_back(h.substr(0, colon), h.substr(colon + 2));
            if (h.substr(0, colon) == "Content-Length")
                length = std::stoull(h.substr(colon + 2));
        }
        at = next + 2;
    }
    // Once the hold ends, false makes Serve leave its loop, so this request never reaches the
    // handler.
    if (length > 0 && stopReadingBodies) {
        connection.Hold();
        return false;
    }
    size_t closeAfter = closeAfterBodyBytes;
    while (buffer.size() < length) {
        // Body bytes that arrived along with the head count too. A body that is already complete
        // skips the loop and is not cut.
        if (closeAfter && buffer.size() >= closeAfter) {
            connection.Close();
            return false;
        }
        if (!connection.m_connection.Receive(buffer))
            return false;
    }
    request.body = buffer.substr(0, length);
    buffer.erase(0, length);
    return true;
}

// The close flag only writes the header; a handler that wants the connection ended must call Close
// itself. Content-Length is added here, so callers leave it out of their headers.
std::string FakeDriveServer::Reply(
    int status, std::string_view body, const std::vector<std::pair<std::string, std::string>>& headers, bool close)
{
    std::string reply = "HTTP/1.1 " + std::to_string(status) + (status < 300 ? " OK" : " Error") + "\r\n";
    for (const auto& [name, value] : headers)
        reply += name + ": " + value + "\r\n";
    reply += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    reply += close ? "Connection: close\r\n\r\n" : "Connection: Keep-Alive\r\n\r\n";
    reply += body;
    return reply;
}

std::string FakeDriveServer::LoginReplyXml()
{
    return ResultXml(0, "ok", "<response><setidc>9</setidc><useridx>7</useridx><userid>kim</userid></response>");
}

// The rest is placed after the closed result element, and both texts go in unescaped, so callers
// pass valid XML.
std::string FakeDriveServer::ResultXml(int code, std::string_view message, std::string_view rest)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><result><resultcode>" + std::to_string(code)
        + "</resultcode><message>" + std::string(message) + "</message></result>" + std::string(rest);
}

// A push starts with a request line instead of a status line, which sets it apart from a reply on
// the same connection.
std::string FakeDriveServer::Notify(std::string_view path, std::string_view bodyXml)
{
    std::string body(bodyXml);
    return "NOTIFY " + std::string(path) + " HTTP/1.1\r\nType: 3\r\nContent-Length: " + std::to_string(body.size())
        + "\r\n\r\n" + body;
}

std::string FakeDriveServer::Attachment(std::string_view data, int status)
{
    return Reply(status, data, { { "Content-Disposition", "attachment" } });
}

} // namespace webdav::test
