#pragma once

// TLS over a connected non-blocking socket of the drive's connection, with the process's
// client context: the peer's certificate must chain to a trusted authority and name the host
// (or address) that was asked for.

#include <memory>
#include <string>

struct ssl_st;

namespace webdav {

class TlsChannel {
public:
    static constexpr int kWantRead = -2;
    static constexpr int kWantWrite = -3;
    static constexpr int kFailed = -1;

    // Runs the handshake within the time; null (and a reason) when it fails or the
    // certificate is refused.
    static std::unique_ptr<TlsChannel> Handshake(int fd, const std::string& peerName, int timeoutMs, std::string& why);
    ~TlsChannel();

    // Bytes moved, 0 for an orderly close (reads), or one of the codes above.
    int Read(char* data, int size);
    int Write(const char* data, int size);
    bool HasPending() const;

private:
    explicit TlsChannel(ssl_st* ssl)
        : m_ssl(ssl)
    {
    }
    ssl_st* m_ssl;
};

} // namespace webdav
