#pragma once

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

namespace glimmora::test {

// One request as it arrived on the wire.
struct ReceivedRequest {
    std::string method;
    std::string target;
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that name (any case), "" when absent.
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
};

// The server side of one connection, handed to the handler. Whatever the handler leaves
// open is closed in an orderly way when it returns.
class LoopbackConnection {
public:
    explicit LoopbackConnection(Poco::Net::StreamSocket& socket, const std::atomic<bool>& stopping, std::mutex& mutex,
        std::condition_variable& stopped);
    // A send the client no longer takes closes the connection.
    void Send(std::string_view bytes);
    // Each piece in its own send, so the client sees the bytes arrive in parts.
    void SendSplit(std::string_view bytes, size_t pieceBytes);
    // Closes after what was sent (the client sees the end of the stream).
    void Close();
    // Aborts the connection: the client sees a reset.
    void Reset();
    // Keeps the connection open, sending nothing, until the server stops.
    void Stall();
    // The same, until `released` says so (checked whenever the server is woken) or the server stops.
    void StallUntil(const std::function<bool()>& released);
    // Raw connections: appends what arrives next to `buffer`; false at the end of the stream,
    // once closed, or when the server stops.
    bool Receive(std::string& buffer);
    bool closed() const { return m_closed; }
    bool stopping() const { return m_stopping; }

private:
    Poco::Net::StreamSocket& m_socket;
    const std::atomic<bool>& m_stopping;
    std::mutex& m_mutex;
    std::condition_variable& m_stopped;
    bool m_closed { false };
};

// A small HTTP (or HTTPS) server on 127.0.0.1 with a free port, serving one request per
// connection on its own thread. The handler writes raw bytes, so tests can send malformed,
// truncated or stalled replies; every request is recorded for checks on what was sent.
class LoopbackServer {
public:
    using Handler = std::function<void(const ReceivedRequest&, LoopbackConnection&)>;
    // Raw connections: the handler reads and frames the bytes itself (kept-alive connections,
    // several requests each); every connection is served on a thread of its own.
    using ConnectionHandler = std::function<void(LoopbackConnection&)>;

    explicit LoopbackServer(Handler handler, Poco::Net::Context::Ptr tls = nullptr);
    explicit LoopbackServer(ConnectionHandler handler, Poco::Net::Context::Ptr tls = nullptr);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    unsigned port() const { return m_port; }
    // "http://127.0.0.1:<port>" (https for a TLS server) followed by the path.
    std::string Url(std::string_view path = "/") const;
    std::vector<ReceivedRequest> Requests() const;
    void Stop();
    // Wakes the connections waiting in StallUntil to check their condition again.
    void Wake();

    // A whole reply: status line, the headers, Content-Length and the body.
    static std::string Reply(
        int status, std::string_view body, const std::vector<std::pair<std::string, std::string>>& headers = {});
    // Server contexts: a certificate for 127.0.0.1/localhost signed by the test authority
    // (TestAuthorityFile), and a self-signed one nobody trusts.
    static Poco::Net::Context::Ptr TrustedTlsContext();
    static Poco::Net::Context::Ptr UntrustedTlsContext();
    static std::string TestAuthorityFile();

private:
    void Listen(Poco::Net::Context::Ptr tls);
    void Run();
    void Serve(Poco::Net::StreamSocket& socket);
    void ServeRaw(std::unique_ptr<Poco::Net::StreamSocket> socket);

    Handler m_handler;
    ConnectionHandler m_connectionHandler;
    bool m_tls { false };
    std::unique_ptr<Poco::Net::ServerSocket> m_listener;
    unsigned m_port { 0 };
    std::atomic<bool> m_stopping { false };
    mutable std::mutex m_mutex;
    std::condition_variable m_stopped;
    std::vector<ReceivedRequest> m_requests;
    std::thread m_thread;
    std::vector<std::thread> m_connections;
};

} // namespace glimmora::test
