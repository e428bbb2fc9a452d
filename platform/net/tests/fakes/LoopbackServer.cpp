#include "LoopbackServer.h"

#include <Poco/Exception.h>
#include <Poco/Net/NetSSL.h>
#include <Poco/Net/SecureServerSocket.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/String.h>
#include <Poco/Timespan.h>

#include <cstdlib>
#include <sstream>

namespace glimmora::test {

namespace {

// Safety nets only: a test that goes wrong ends instead of hanging.
const Poco::Timespan kPollInterval(0, 50 * 1000);
// Bounds each single receive in Serve, not the request as a whole.
const Poco::Timespan kReadTimeout(10, 0);
// Tested before a chunk is appended, so a head can exceed this by up to one 4096-byte read.
constexpr size_t kMaxHead = 64 * 1024;

// Strips "\r" as well because std::getline splits at "\n" and leaves it behind: " close\r" has
// start 1 and end 5, giving the 5 characters "close".
std::string Trim(const std::string& text)
{
    size_t start = text.find_first_not_of(" \t\r");
    // Blank text has no start, and substr would throw on npos.
    if (start == std::string::npos)
        return {};
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(start, end - start + 1);
}

const char* ReasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

Poco::Net::Context::Ptr ServerContext(const std::string& certificate, const std::string& key)
{
    Poco::Net::initializeSSL();
    std::string dir = GLIMMORA_NET_TEST_DATA;
    // The context takes the key file before the certificate file, the reverse of this function's
    // parameters. VERIFY_NONE means clients are not asked for a certificate.
    return new Poco::Net::Context(Poco::Net::Context::TLS_SERVER_USE, dir + "/" + key, dir + "/" + certificate, "",
        Poco::Net::Context::VERIFY_NONE);
}

} // namespace

// The first match wins when a header is repeated. A missing header and an empty one both give an
// empty string; HasHeader tells them apart.
std::string ReceivedRequest::Header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        if (Poco::icompare(key, std::string(name)) == 0)
            return value;
    }
    return {};
}

bool ReceivedRequest::HasHeader(std::string_view name) const
{
    for (const auto& entry : headers) {
        if (Poco::icompare(entry.first, std::string(name)) == 0)
            return true;
    }
    return false;
}

// Keeps references to the socket and to the server's flag, mutex and condition, so a handler must
// not hold on to the connection after it returns.
LoopbackConnection::LoopbackConnection(Poco::Net::StreamSocket& socket, const std::atomic<bool>& stopping,
    std::mutex& mutex, std::condition_variable& stopped)
    : m_socket(socket)
    , m_stopping(stopping)
    , m_mutex(mutex)
    , m_stopped(stopped)
{
}

void LoopbackConnection::Send(std::string_view bytes)
{
    if (m_closed)
        return;
    try {
        size_t sent = 0;
        // One call may accept just part of the data, so the loop continues from the first unsent
        // byte.
        while (sent < bytes.size()) {
            int n = m_socket.sendBytes(bytes.data() + sent, static_cast<int>(bytes.size() - sent));
            if (n <= 0)
                break;
            sent += static_cast<size_t>(n);
        }
    } catch (const Poco::Exception&) {
        // The client went away; the test sees that on its side.
        Reset();
    }
}

// Ten bytes in pieces of 4 go out as 4, 4 and 2. pieceBytes must be above zero or the loop would
// not advance.
void LoopbackConnection::SendSplit(std::string_view bytes, size_t pieceBytes)
{
    for (size_t at = 0; at < bytes.size() && !m_closed; at += pieceBytes)
        Send(bytes.substr(at, pieceBytes));
}

void LoopbackConnection::Close()
{
    if (m_closed)
        return;
    // Set first so that a second Close or Reset, or a later Send, does nothing.
    m_closed = true;
    try {
        m_socket.shutdownSend();
    } catch (const Poco::Exception&) {
    }
    m_socket.close();
}

void LoopbackConnection::Reset()
{
    if (m_closed)
        return;
    m_closed = true;
    try {
        // A linger time of zero makes close abort the connection and drop unsent data, so the
        // client sees a reset instead of an orderly end.
        m_socket.setLinger(true, 0);
    } catch (const Poco::Exception&) {
    }
    m_socket.close();
}

void LoopbackConnection::Stall()
{
    StallUntil(nullptr);
}

// The predicate runs with the server's mutex held, so it must not call Requests() or Wake(), which
// lock the same mutex. A change in what it tests is noticed after Wake().
void LoopbackConnection::StallUntil(const std::function<bool()>& released)
{
    std::unique_lock lock(m_mutex);
    m_stopped.wait(lock, [&] { return m_stopping.load() || (released && released()); });
}

// Appends one chunk per call; callers repeat it until they have enough. False covers the peer's
// end, an error, a closed connection and a stopping server, which the short poll lets it notice.
bool LoopbackConnection::Receive(std::string& buffer)
{
    char chunk[65536];
    while (!m_stopping && !m_closed) {
        try {
            if (!m_socket.poll(kPollInterval, Poco::Net::Socket::SELECT_READ))
                continue;
            int n = m_socket.receiveBytes(chunk, sizeof chunk);
            if (n <= 0)
                return false;
            buffer.append(chunk, static_cast<size_t>(n));
            return true;
        } catch (const Poco::Exception&) {
            return false;
        }
    }
    return false;
}

LoopbackServer::LoopbackServer(Handler handler, Poco::Net::Context::Ptr tls)
    : m_handler(std::move(handler))
{
    Listen(tls);
}

// Leaves m_handler empty; Run picks its mode by testing which handler is set.
LoopbackServer::LoopbackServer(ConnectionHandler handler, Poco::Net::Context::Ptr tls)
    : m_connectionHandler(std::move(handler))
{
    Listen(tls);
}

void LoopbackServer::Listen(Poco::Net::Context::Ptr tls)
{
    m_tls = !tls.isNull();
    // Port 0 lets the system choose a free port, which is read back before the thread starts. The
    // socket already listens when the constructor returns, so clients can connect at once.
    Poco::Net::SocketAddress address("127.0.0.1", 0);
    if (tls)
        m_listener = std::make_unique<Poco::Net::SecureServerSocket>(address, 16, tls);
    else
        m_listener = std::make_unique<Poco::Net::ServerSocket>(address, 16);
    m_port = m_listener->address().port();
    m_thread = std::thread([this] { Run(); });
}

LoopbackServer::~LoopbackServer()
{
    Stop();
}

// May be called again, as the destructor does: joined threads are skipped and the list is empty by
// then. It waits for running handlers, so a handler has to return once the server is stopping.
void LoopbackServer::Stop()
{
    {
        // Without the lock, a handler that had just tested the flag but was not yet asleep could
        // miss the notification and block the join.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_stopped.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    // No new connection after the accept loop ended, so the list no longer changes.
    for (auto& connection : m_connections)
        if (connection.joinable())
            connection.join();
    m_connections.clear();
}

void LoopbackServer::Wake()
{
    {
        // Taking the lock waits out a handler that is between its test and its sleep, so the
        // notification reaches it.
        std::lock_guard lock(m_mutex);
    }
    m_stopped.notify_all();
}

std::string LoopbackServer::Url(std::string_view path) const
{
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

// Returns a copy, since the accept thread may append while the test looks at the list.
std::vector<ReceivedRequest> LoopbackServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::string LoopbackServer::Reply(
    int status, std::string_view body, const std::vector<std::pair<std::string, std::string>>& headers)
{
    std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + ReasonFor(status) + "\r\n";
    for (const auto& [name, value] : headers)
        reply += name + ": " + value + "\r\n";
    // The length is counted from the body, 11 for "secret page", and the connection is announced
    // as closing because Serve handles one request per connection.
    reply += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    reply += body;
    return reply;
}

Poco::Net::Context::Ptr LoopbackServer::TrustedTlsContext()
{
    return ServerContext("server.pem", "server.key");
}

Poco::Net::Context::Ptr LoopbackServer::UntrustedTlsContext()
{
    return ServerContext("untrusted.pem", "untrusted.key");
}

std::string LoopbackServer::TestAuthorityFile()
{
    return std::string(GLIMMORA_NET_TEST_DATA) + "/test-ca.pem";
}

void LoopbackServer::Run()
{
    while (!m_stopping) {
        try {
            if (!m_listener->poll(kPollInterval, Poco::Net::Socket::SELECT_READ))
                continue;
            if (m_connectionHandler) {
                auto socket = std::make_unique<Poco::Net::StreamSocket>(m_listener->acceptConnection());
                // The thread owns the socket; the lambda is mutable so that it can move it on to
                // ServeRaw.
                m_connections.emplace_back([this, s = std::move(socket)]() mutable { ServeRaw(std::move(s)); });
                continue;
            }
            Poco::Net::StreamSocket socket = m_listener->acceptConnection();
            // Runs on the accept thread, so a stalled handler leaves later clients waiting in the
            // listen backlog.
            Serve(socket);
        } catch (const Poco::Exception&) {
            // A failed handshake or a client that gave up: wait for the next one.
        }
    }
}

void LoopbackServer::Serve(Poco::Net::StreamSocket& socket)
{
    socket.setReceiveTimeout(kReadTimeout);
    std::string data;
    char buffer[4096];
    size_t headEnd = std::string::npos;
    // Searches all the data again after each receive because the blank line may be split between
    // two of them.
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        int n = socket.receiveBytes(buffer, sizeof buffer);
        if (n <= 0 || data.size() > kMaxHead)
            return;
        data.append(buffer, static_cast<size_t>(n));
    }

    ReceivedRequest request;
    std::istringstream head(data.substr(0, headEnd));
    std::string line;
    std::getline(head, line);
    std::istringstream first(Trim(line));
    first >> request.method >> request.target >> request.version;
    while (std::getline(head, line)) {
        size_t colon = line.find(':');
        if (colon != std::string::npos)
            request.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    // Bytes after the 4-byte separator that came along with the head are the start of the body.
    request.body = data.substr(headEnd + 4);
    // A missing header reads as 0, so no further body is awaited.
    size_t length = static_cast<size_t>(std::strtoull(request.Header("Content-Length").c_str(), nullptr, 10));
    while (request.body.size() < length) {
        int n = socket.receiveBytes(buffer, sizeof buffer);
        if (n <= 0)
            break;
        request.body.append(buffer, static_cast<size_t>(n));
    }
    {
        // Recorded before the handler replies, so a test that has its answer finds the request
        // listed. The lock is released first because a stalling handler takes it too.
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
    }

    LoopbackConnection connection(socket, m_stopping, m_mutex, m_stopped);
    m_handler(request, connection);
    // Does nothing if the handler has already closed or reset the connection.
    connection.Close();
}

void LoopbackServer::ServeRaw(std::unique_ptr<Poco::Net::StreamSocket> socket)
{
    // Lets small pieces from SendSplit leave without waiting to be merged.
    socket->setNoDelay(true);
    LoopbackConnection connection(*socket, m_stopping, m_mutex, m_stopped);
    m_connectionHandler(connection);
    connection.Close();
}

} // namespace glimmora::test
