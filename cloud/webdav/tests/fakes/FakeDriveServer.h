#pragma once

// A cloud-drive server of our own on 127.0.0.1: kept-alive connections, requests framed by
// Content-Length, replies written raw by the test's handler, so that replies can be split,
// merged with server pushes, held back, cut off or closed.

#include <Poco/Net/Context.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace Poco::Net {
class ServerSocket;
class StreamSocket;
} // namespace Poco::Net

namespace webdav::test {

struct DriveRequest {
    std::string method;
    std::string target;
    std::string head; // request line and headers, as sent, up to and with the empty line
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    std::string Header(std::string_view name) const; // exact name; "" when absent
    bool HasHeader(std::string_view name) const;
    std::string Field(std::string_view key) const; // a form field of the body
};

class FakeDriveServer;

class DriveConnection {
public:
    DriveConnection(Poco::Net::StreamSocket& socket, FakeDriveServer& server)
        : m_socket(socket)
        , m_server(server)
    {
    }
    void Send(std::string_view bytes);
    // Each piece in its own send, so the client sees the reply arrive in parts.
    void SendSplit(std::string_view bytes, size_t pieceBytes);
    void Close();
    // Waits until the test releases held replies (or the server stops).
    void Hold();
    bool closed() const { return m_closed; }

private:
    Poco::Net::StreamSocket& m_socket;
    FakeDriveServer& m_server;
    bool m_closed { false };
};

class FakeDriveServer {
public:
    using Handler = std::function<void(const DriveRequest&, DriveConnection&)>;

    explicit FakeDriveServer(Handler handler, Poco::Net::Context::Ptr tls = nullptr);
    ~FakeDriveServer();
    FakeDriveServer(const FakeDriveServer&) = delete;
    FakeDriveServer& operator=(const FakeDriveServer&) = delete;

    unsigned port() const { return m_port; }
    std::vector<DriveRequest> Requests() const;
    // Waits (at most 10 s, a safety net) until n requests have arrived.
    bool WaitForRequests(size_t n);
    void Release();
    void Stop();

    // Switches.
    // After reading the head of a request with a body, stop reading: the client's sends stall.
    std::atomic<bool> stopReadingBodies { false };
    // Close the connection once this many body bytes of a request have arrived (0: never).
    std::atomic<size_t> closeAfterBodyBytes { 0 };

    static std::string Reply(int status, std::string_view body,
        const std::vector<std::pair<std::string, std::string>>& headers = {}, bool close = false);
    static std::string ResultXml(int code, std::string_view message, std::string_view rest = "");
    static std::string Notify(std::string_view path, std::string_view bodyXml);
    static std::string Attachment(std::string_view data, int status = 206);

private:
    friend class DriveConnection;
    void Accept();
    void Serve(std::unique_ptr<Poco::Net::StreamSocket> socket);
    bool stopping() const { return m_stopping; }

    Handler m_handler;
    std::unique_ptr<Poco::Net::ServerSocket> m_listener;
    unsigned m_port { 0 };
    std::atomic<bool> m_stopping { false };
    bool m_released { false };
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<DriveRequest> m_requests;
    std::thread m_acceptThread;
    std::vector<std::thread> m_connections;
};

} // namespace webdav::test
