#pragma once

// The drive connection's transport: one TCP connection (TLS when asked) on a non-blocking
// POSIX socket, with an event thread that polls the socket and an eventfd. Sends go out on the
// caller's thread and wait for room in bounded steps; every received byte goes to the callback,
// and bytes it has not used yet are kept and offered again with what follows.

#include "webdav/transport/CThreadBody.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct sockaddr_in;

namespace webdav {

class TlsChannel;

class CSocketCallback {
public:
    virtual ~CSocketCallback() = default;
    virtual void OnSocketClose(int32_t error) = 0;
    // Returns the bytes used, or a negative value to drop the connection.
    virtual int32_t OnReadHandling(const char* data, int32_t length) = 0;
};

// Last error values.
constexpr int32_t kSocketReady = 0;
constexpr int32_t kSocketInitialising = -1;
constexpr int32_t kSocketSending = -999;
constexpr int32_t kSocketDropped = -995;
constexpr int32_t kSocketConnecting = -1000;

class CWebDAVSocket final : public CThreadBody {
public:
    static constexpr int32_t kReceiveBufferBytes = 1048576;
    static constexpr int kDefaultTimeoutMs = 20000;

    CWebDAVSocket();
    ~CWebDAVSocket() override;

    int32_t InitSocket(CSocketCallback* callback, int32_t clientMode);
    // With use-DNS, the query's first two addresses (dnsOptions: kDnsQuery… bits); without it,
    // or when the query has no answer, the system resolver's first address.
    int32_t Connect(const std::string& host, uint16_t port, int32_t useDns, uint32_t dnsOptions, int32_t ssl);
    int32_t ConnectAddress(const sockaddr_in& address, int32_t ssl, const std::string& peerName);
    // The count when all went out; fewer when the connection broke or the peer took nothing for
    // the send time-out (the connection is dropped then); -1 without a connection.
    int32_t Send(const char* data, int32_t count);
    // Ends the connection; the event thread leaves at its next wake-up. No callback.
    void Disconnect();
    // Disconnect, stop and join the event thread, release the socket.
    void Shutdown();
    void CloseSocket();
    int32_t IsAlive() const { return m_connected ? 1 : 0; }
    int32_t IsIdleFor(uint32_t milliseconds) const;
    int32_t GetSocketError() const { return m_lastError; }
    void SetTimeouts(int connectMs, int sendMs);
    // The use-DNS look-up (CDnsQuery by default): host, options, addresses out; 0 on success.
    using AddressQuery = std::function<int32_t(const std::string&, uint32_t, std::vector<uint32_t>&)>;
    void SetAddressQuery(AddressQuery query) { m_query = std::move(query); }
    const std::string& peerText() const { return m_peerText; }

protected:
    int32_t CreateThreadEvent() override;
    void SignalStop() override;
    uint32_t DoWorkThreadBody() override;

private:
    // 0: keep going; non-zero: the connection is gone.
    int32_t OnRecvSocket();
    void LoseConnection(int32_t error);
    void ReleaseHandle();
    int RawRead(char* data, int size);
    int RawWrite(const char* data, int size, short& waitFor);
    void Touch();

    std::atomic<bool> m_connected { false };
    std::atomic<bool> m_stop { false };
    int m_fd { -1 };
    int m_wakeFd { -1 };
    std::unique_ptr<TlsChannel> m_tls;
    std::mutex m_tlsLock; // one TLS call at a time across the two threads
    std::atomic<int64_t> m_lastActivity { 0 };
    std::atomic<int32_t> m_lastError { 0 };
    CSocketCallback* m_callback { nullptr };
    std::vector<char> m_receive;
    int32_t m_held { 0 };
    std::recursive_mutex m_socketLock;
    std::mutex m_sendLock;
    std::mutex m_stateLock;
    int32_t m_clientMode { 0 };
    bool m_initialised { false };
    std::string m_peerText;
    int32_t m_peerPort { 0 };
    int m_connectTimeoutMs { kDefaultTimeoutMs };
    int m_sendTimeoutMs { kDefaultTimeoutMs };
    AddressQuery m_query;
};

} // namespace webdav
