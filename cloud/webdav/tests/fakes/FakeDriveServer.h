#pragma once

// A cloud-drive server of our own on 127.0.0.1: kept-alive connections, requests framed by
// Content-Length, replies written raw by the test's handler, so that replies can be split,
// merged with server pushes, held back, cut off or closed. The loopback server underneath
// listens, accepts and owns the connections.

#include "LoopbackServer.h"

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
    DriveConnection(glimmora::test::LoopbackConnection& connection, FakeDriveServer& server)
        : m_connection(connection)
        , m_server(server)
    {
    }
    void Send(std::string_view bytes) { m_connection.Send(bytes); }
    // Each piece in its own send, so the client sees the reply arrive in parts.
    void SendSplit(std::string_view bytes, size_t pieceBytes) { m_connection.SendSplit(bytes, pieceBytes); }
    void Close() { m_connection.Close(); }
    // Waits until the test releases held replies (or the server stops).
    void Hold();
    bool closed() const { return m_connection.closed(); }

private:
    friend class FakeDriveServer;
    glimmora::test::LoopbackConnection& m_connection;
    FakeDriveServer& m_server;
};

class FakeDriveServer {
public:
    using Handler = std::function<void(const DriveRequest&, DriveConnection&)>;

    explicit FakeDriveServer(Handler handler, Poco::Net::Context::Ptr tls = nullptr);
    ~FakeDriveServer();
    FakeDriveServer(const FakeDriveServer&) = delete;
    FakeDriveServer& operator=(const FakeDriveServer&) = delete;

    unsigned port() const { return m_server.port(); }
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
    // A successful login of user "kim" (index 7, data centre 9).
    static std::string LoginReplyXml();
    static std::string Notify(std::string_view path, std::string_view bodyXml);
    static std::string Attachment(std::string_view data, int status = 206);

private:
    friend class DriveConnection;
    void Serve(glimmora::test::LoopbackConnection& connection);
    // Reads one request off the connection; false when the connection ends first (or a switch
    // ends it).
    bool ReadRequest(DriveConnection& connection, std::string& buffer, DriveRequest& request);

    Handler m_handler;
    std::atomic<bool> m_released { false };
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<DriveRequest> m_requests;
    glimmora::test::LoopbackServer m_server; // last: its connections end before the rest goes
};

} // namespace webdav::test
