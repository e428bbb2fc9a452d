#include "FakeDriveServer.h"

#include <Poco/Exception.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SecureServerSocket.h>
#include <Poco/Net/SecureStreamSocket.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>

#include <chrono>

namespace webdav::test {

namespace {

const Poco::Timespan kStep(0, 100000);

} // namespace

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

void DriveConnection::Send(std::string_view bytes)
{
    if (m_closed)
        return;
    try {
        size_t sent = 0;
        while (sent < bytes.size()) {
            int n = m_socket.sendBytes(bytes.data() + sent, static_cast<int>(bytes.size() - sent));
            if (n <= 0)
                break;
            sent += static_cast<size_t>(n);
        }
    } catch (const Poco::Exception&) {
        m_closed = true;
    }
}

void DriveConnection::SendSplit(std::string_view bytes, size_t pieceBytes)
{
    for (size_t at = 0; at < bytes.size() && !m_closed; at += pieceBytes) {
        Send(bytes.substr(at, pieceBytes));
    }
}

void DriveConnection::Close()
{
    if (m_closed)
        return;
    m_closed = true;
    try {
        m_socket.shutdownSend();
    } catch (const Poco::Exception&) {
    }
    m_socket.close();
}

void DriveConnection::Hold()
{
    std::unique_lock lock(m_server.m_mutex);
    m_server.m_changed.wait(lock, [this] { return m_server.m_released || m_server.m_stopping; });
}

FakeDriveServer::FakeDriveServer(Handler handler, Poco::Net::Context::Ptr tls)
    : m_handler(std::move(handler))
{
    Poco::Net::SocketAddress address("127.0.0.1", 0);
    if (tls)
        m_listener = std::make_unique<Poco::Net::SecureServerSocket>(address, 16, tls);
    else
        m_listener = std::make_unique<Poco::Net::ServerSocket>(address, 16);
    m_port = m_listener->address().port();
    m_acceptThread = std::thread([this] { Accept(); });
}

FakeDriveServer::~FakeDriveServer()
{
    Stop();
}

void FakeDriveServer::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    for (auto& t : m_connections)
        if (t.joinable())
            t.join();
    m_connections.clear();
}

void FakeDriveServer::Release()
{
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
    }
    m_changed.notify_all();
}

std::vector<DriveRequest> FakeDriveServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool FakeDriveServer::WaitForRequests(size_t n)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_requests.size() >= n; });
}

void FakeDriveServer::Accept()
{
    while (!m_stopping) {
        try {
            if (!m_listener->poll(kStep, Poco::Net::Socket::SELECT_READ))
                continue;
            auto socket = std::make_unique<Poco::Net::StreamSocket>(m_listener->acceptConnection());
            std::lock_guard lock(m_mutex);
            m_connections.emplace_back([this, s = std::move(socket)]() mutable { Serve(std::move(s)); });
        } catch (const Poco::Exception&) {
            // A handshake that failed (an untrusting client) ends that connection only.
        }
    }
}

void FakeDriveServer::Serve(std::unique_ptr<Poco::Net::StreamSocket> socket)
{
    socket->setNoDelay(true);
    DriveConnection connection(*socket, *this);
    std::string buffer;
    char chunk[65536];
    auto readMore = [&]() -> bool {
        while (!m_stopping && !connection.closed()) {
            try {
                if (!socket->poll(kStep, Poco::Net::Socket::SELECT_READ))
                    continue;
                int n = socket->receiveBytes(chunk, sizeof chunk);
                if (n <= 0)
                    return false;
                buffer.append(chunk, static_cast<size_t>(n));
                return true;
            } catch (const Poco::Exception&) {
                return false;
            }
        }
        return false;
    };
    while (!m_stopping && !connection.closed()) {
        size_t end;
        while ((end = buffer.find("\r\n\r\n")) == std::string::npos)
            if (!readMore())
                return;
        DriveRequest request;
        request.head = buffer.substr(0, end + 4);
        buffer.erase(0, end + 4);
        size_t lineEnd = request.head.find("\r\n");
        std::string line = request.head.substr(0, lineEnd);
        size_t s1 = line.find(' ');
        size_t s2 = line.rfind(' ');
        request.method = line.substr(0, s1);
        request.target = line.substr(s1 + 1, s2 - s1 - 1);
        size_t at = lineEnd + 2;
        size_t length = 0;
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
        if (length > 0 && stopReadingBodies) {
            connection.Hold();
            return;
        }
        size_t closeAfter = closeAfterBodyBytes;
        while (buffer.size() < length) {
            if (closeAfter && buffer.size() >= closeAfter) {
                connection.Close();
                return;
            }
            if (!readMore())
                return;
        }
        request.body = buffer.substr(0, length);
        buffer.erase(0, length);
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
        }
        m_changed.notify_all();
        m_handler(request, connection);
    }
}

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

std::string FakeDriveServer::ResultXml(int code, std::string_view message, std::string_view rest)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><result><resultcode>" + std::to_string(code)
        + "</resultcode><message>" + std::string(message) + "</message></result>" + std::string(rest);
}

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
