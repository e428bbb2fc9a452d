/*
 * Tests a port by starting a non-blocking connect and polling until it is decided or time runs
 * out. The host is resolved to an IPv4 address first, and the Socket object closes the descriptor
 * on every return path.
 */
#include "core/util/TcpReachable.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace viewer {

namespace {

class Socket {
public:
    Socket()
        : m_fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP))
    {
    }
    ~Socket()
    {
        if (m_fd >= 0) {
            shutdown(m_fd, SHUT_WR);
            close(m_fd);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

bool FirstIpv4Address(const std::string& host, in_addr& address)
{
    if (host.empty())
        return false;
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // The hints ask for AF_INET only, which makes the sockaddr_in cast below valid.
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

} // namespace

int TcpReachable(const std::string& host, int port, int timeoutMs)
{
    in_addr address {};
    // The range is checked before the cast to 16 bits, which would turn 65537 into port 1.
    if (port <= 0 || port > 0xFFFF || !FirstIpv4Address(host, address))
        return 0;
    Socket socket;
    if (socket.fd() < 0)
        return 0;
    sockaddr_in target {};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    target.sin_addr = address;
    if (connect(socket.fd(), reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0)
        return 1;
    if (errno != EINPROGRESS)
        return 0;
    // The clock starts after the name lookup, which is not counted. A negative time-out acts as 0:
    // one poll without waiting.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        // Worked out again after each interrupted poll, so signals do not prolong the wait: of
        // 3000 ms, 1800 remain after 1200.
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd entry { socket.fd(), POLLOUT, 0 };
        const int ready = poll(&entry, 1, static_cast<int>(left.count() > 0 ? left.count() : 0));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return 0;
        // A refused connection also makes the socket ready, so only SO_ERROR tells success (0)
        // from failure.
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return 0;
        return 1;
    }
}

std::future<int> TcpReachableAsync(const std::string& host, int port, int timeoutMs)
{
    // The host is captured by copy, so the caller's string may go. The returned future's
    // destructor waits for the test to end.
    return std::async(std::launch::async, [host, port, timeoutMs] { return TcpReachable(host, port, timeoutMs); });
}

} // namespace viewer
