/*
 * Carries one client connection over plain TCP or TLS. After InitSocket has set the callback and
 * buffer, Connect resolves the host and gives its addresses to ConnectAddress, which opens the
 * socket, runs any TLS handshake and starts the event thread. That thread polls and lets
 * OnRecvSocket read and pass bytes to the callback, while Send writes on its caller's thread.
 * Disconnect only shuts the socket down and signals; ReleaseHandle frees the descriptor and TLS
 * object and belongs after the event thread has ended.
 */
#include "webdav/transport/CWebDAVSocket.h"

#include "webdav/transport/CDnsQuery.h"
#include "webdav/transport/TlsChannel.h"
#include "webdav/util/TextRoutines.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace webdav {

namespace {

constexpr int kPollStepMs = 1000;
constexpr int kMaxAddressesTried = 2;

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

CWebDAVSocket::CWebDAVSocket() = default;

CWebDAVSocket::~CWebDAVSocket()
{
    CloseSocket();
}

void CWebDAVSocket::SetTimeouts(int connectMs, int sendMs)
{
    m_connectTimeoutMs = connectMs;
    m_sendTimeoutMs = sendMs;
}

int32_t CWebDAVSocket::InitSocket(CSocketCallback* callback, int32_t clientMode)
{
    m_lastError = kSocketInitialising;
    if (m_initialised)
        return 0;
    m_callback = callback;
    try {
        // The buffer gets its full size once; m_held, not the vector's size, tells how much of it
        // is filled.
        m_receive.assign(kReceiveBufferBytes, '\0');
    } catch (const std::bad_alloc&) {
        CloseSocket();
        return 0;
    }
    m_held = 0;
    m_clientMode = clientMode;
    m_initialised = true;
    m_lastError = kSocketReady;
    return 1;
}

int32_t CWebDAVSocket::Connect(const std::string& host, uint16_t port, int32_t useDns, uint32_t dnsOptions, int32_t ssl)
{
    m_lastError = kSocketConnecting;
    if (host.empty())
        return 0;
    std::vector<uint32_t> addresses;
    size_t tries = 1;
    auto query = [&] {
        return m_query ? m_query(host, dnsOptions, addresses) : CDnsQuery().Query(host, dnsOptions, addresses);
    };
    // With three addresses from this query the first two are tried. The fallback look-up clears
    // the vector and leaves tries at 1, so of its three only the first is.
    if (useDns && query() == 0 && !addresses.empty()) {
        // The query's answer: its first two addresses, and nothing else when both fail.
        tries = kMaxAddressesTried;
    } else if (CDnsQuery().Query(host, kDnsQueryStandard, addresses) != 0 || addresses.empty()) {
        return 0;
    }
    int32_t result = 0;
    for (size_t i = 0; i < addresses.size() && i < tries && !result; ++i) {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = addresses[i];
        address.sin_port = htons(port);
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
        m_peerText = text;
        m_peerPort = port;
        // The certificate must name the host that was asked for, not the address it gave.
        result = ConnectAddress(address, ssl, host);
    }
    return result;
}

int32_t CWebDAVSocket::ConnectAddress(const sockaddr_in& address, int32_t ssl, const std::string& peerName)
{
    m_lastError = kSocketConnecting;
    // A live connection is not replaced; it has to be disconnected first.
    if (m_connected)
        return 0;
    // A previous connection's thread has been told to leave; wait for it before reusing.
    StopThread();
    ReleaseHandle();
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return 0;
    // Lingering for zero seconds makes close reset the connection and discard unsent data instead
    // of finishing in the background.
    linger abortOnClose { 1, 0 };
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortOnClose, sizeof abortOnClose);
    int one = 1;
    // Small writes go out at once instead of being held back to be merged with later ones.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Until m_fd takes it over below, the descriptor belongs to this call, so each failure has to
    // close it here.
    auto fail = [&] {
        close(fd);
        m_lastError = kSocketConnecting;
        return 0;
    };
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS)
            return fail();
        pollfd p { fd, POLLOUT, 0 };
        if (poll(&p, 1, m_connectTimeoutMs) != 1)
            return fail();
        // Being writable only says that the connection attempt is over; SO_ERROR says whether it
        // succeeded.
        int error = 0;
        socklen_t size = sizeof error;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
        if (error != 0)
            return fail();
    }
    std::unique_ptr<TlsChannel> tls;
    if (ssl) {
        std::string why;
        tls = TlsChannel::Handshake(fd, peerName, m_connectTimeoutMs, why);
        if (!tls) {
            Trace("CWebDAVSocket::ConnectAddress: SSL init failed");
            return fail();
        }
    }
    {
        // All of this is set before the thread starts, because its loop ends at once when
        // m_connected is false or m_stop is true, and the StopThread call above has left m_stop
        // true.
        std::lock_guard lock(m_stateLock);
        m_fd = fd;
        m_tls = std::move(tls);
        m_held = 0;
        m_stop = false;
        m_connected = true;
    }
    Touch();
    if (!StartThread()) {
        Disconnect();
        ReleaseHandle();
        // Disconnect has just stored kSocketDropped; a failed start is reported as a connect error
        // instead.
        m_lastError = kSocketConnecting;
        return 0;
    }
    m_lastError = kSocketReady;
    return 1;
}

int32_t CWebDAVSocket::CreateThreadEvent()
{
    // A new eventfd for each start keeps a wake-up left from an earlier stop away from the new
    // thread. StartThread has joined the old thread by now, so nothing there polls the old
    // descriptor.
    if (m_wakeFd >= 0)
        close(m_wakeFd);
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return m_wakeFd >= 0;
}

void CWebDAVSocket::SignalStop()
{
    // The flag goes first, so that a thread woken by the write finds it set.
    m_stop = true;
    if (m_wakeFd >= 0) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(m_wakeFd, &one, sizeof one);
    }
}

uint32_t CWebDAVSocket::DoWorkThreadBody()
{
    while (!m_stop && m_connected) {
        pollfd fds[2] = { { m_fd, POLLIN, 0 }, { m_wakeFd, POLLIN, 0 } };
        // After a quiet second or an interrupted call both revents are 0 and the loop just checks
        // its flags again.
        int r = poll(fds, 2, kPollStepMs);
        if (r < 0 && errno != EINTR)
            break;
        if (fds[1].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] ssize_t n = read(m_wakeFd, &count, sizeof count);
        }
        if (m_stop || !m_connected)
            break;
        // Hang-ups and errors take the read path too: reading collects bytes that came before the
        // end and leads to LoseConnection.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            if (OnRecvSocket() != 0)
                break;
        }
    }
    return 0;
}

// Plain sockets answer with TlsChannel's codes, so OnRecvSocket needs no case of its own for them;
// 0 is the peer's orderly close.
int CWebDAVSocket::RawRead(char* data, int size)
{
    if (m_tls) {
        std::lock_guard lock(m_tlsLock);
        return m_tls->Read(data, size);
    }
    ssize_t n = recv(m_fd, data, static_cast<size_t>(size), 0);
    if (n >= 0)
        return static_cast<int>(n);
    return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? TlsChannel::kWantRead : TlsChannel::kFailed;
}

int CWebDAVSocket::RawWrite(const char* data, int size, short& waitFor)
{
    waitFor = POLLOUT;
    if (m_tls) {
        std::lock_guard lock(m_tlsLock);
        int r = m_tls->Write(data, size);
        // TLS may have to read before it can write on; waitFor tells Send which event to poll for.
        if (r == TlsChannel::kWantRead)
            waitFor = POLLIN;
        // A zero means the peer has closed TLS. Passed on as 0, it would look to Send like a full
        // socket and be waited on until the deadline.
        return r == 0 ? TlsChannel::kFailed : r;
    }
    // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE, which
    // by default ends the process.
    ssize_t n = send(m_fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
    if (n >= 0)
        return static_cast<int>(n);
    return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? TlsChannel::kWantWrite : TlsChannel::kFailed;
}

void CWebDAVSocket::Touch()
{
    m_lastActivity = NowMs();
}

int32_t CWebDAVSocket::OnRecvSocket()
{
    std::lock_guard lock(m_socketLock);
    for (;;) {
        if (!m_connected)
            return kSocketDropped;
        if (m_receive.empty())
            return -994;
        int32_t room = static_cast<int32_t>(m_receive.size()) - m_held;
        if (room <= 0) {
            // A reply head that does not fit the buffer can never complete: fail at once.
            LoseConnection(-994);
            return -994;
        }
        int n = RawRead(m_receive.data() + m_held, room);
        Touch();
        if (n == TlsChannel::kWantRead || n == TlsChannel::kWantWrite)
            return 0;
        if (n == 0) {
            LoseConnection(0);
            return kSocketDropped;
        }
        if (n < 0) {
            LoseConnection(kSocketDropped);
            return kSocketDropped;
        }
        m_held += n;
        int32_t used = m_held;
        if (m_callback) {
            used = m_callback->OnReadHandling(m_receive.data(), m_held);
            if (used < 0) {
                LoseConnection(-987);
                return -987;
            }
        }
        // The limit keeps the length of the move below from going negative and turning into a huge
        // size_t. Without a callback all bytes count as used.
        if (used > m_held)
            used = m_held;
        // With 1000 bytes held and 600 used, the other 400 move to the front, m_held becomes 400
        // and the next read lands behind them.
        std::memmove(m_receive.data(), m_receive.data() + used, static_cast<size_t>(m_held - used));
        m_held -= used;
        // The connection may have ended while the callback ran.
        if (!m_connected)
            return kSocketDropped;
        bool more = false;
        if (m_tls) {
            std::lock_guard tlsLock(m_tlsLock);
            // Bytes OpenSSL has already taken from the socket do not make it readable, so poll
            // would not wake for them; they must be read before returning.
            more = m_tls->HasPending();
        }
        if (!more && n < room)
            return 0;
    }
}

// The connection is gone on the event thread: drop it and tell the callback once, so that a
// request waiting for its reply wakes at once instead of at its time-out.
void CWebDAVSocket::LoseConnection(int32_t error)
{
    // Read before Disconnect clears it: when the owner has already disconnected, the callback is
    // not told.
    bool wasConnected = m_connected;
    Disconnect();
    if (wasConnected && m_callback)
        m_callback->OnSocketClose(error);
}

int32_t CWebDAVSocket::Send(const char* data, int32_t count)
{
    // One sender at a time, so the bytes of two calls cannot mix on the wire.
    std::lock_guard lock(m_sendLock);
    m_lastError = kSocketSending;
    int32_t sent = 0;
    // Set once for the whole call; progress does not extend it, and it is checked only when a
    // write cannot go on.
    int64_t deadline = NowMs() + m_sendTimeoutMs;
    while (sent < count) {
        if (!m_connected) {
            m_lastError = kSocketDropped;
            return sent > 0 ? sent : -1;
        }
        short waitFor = POLLOUT;
        int n = RawWrite(data + sent, count - sent, waitFor);
        Touch();
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n == TlsChannel::kFailed) {
            Disconnect();
            return sent;
        }
        int64_t left = deadline - NowMs();
        if (left <= 0) {
            // The peer has stopped taking bytes: give up rather than wait for ever.
            Disconnect();
            return sent;
        }
        pollfd p { m_fd, waitFor, 0 };
        // Waits 200 ms at most, or less near the deadline, so a drop on another thread is noticed
        // soon.
        poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 200)));
    }
    // A drop seen on the event thread while the last bytes went out stays the socket's state.
    int32_t sending = kSocketSending;
    m_lastError.compare_exchange_strong(sending, kSocketReady);
    return count;
}

void CWebDAVSocket::Disconnect()
{
    // The cause is set before the socket reads as gone, so whoever sees it gone sees why.
    m_lastError = kSocketDropped;
    {
        // ReleaseHandle closes under the same lock, so the shutdown cannot hit a descriptor number
        // that has been closed and reused.
        std::lock_guard lock(m_stateLock);
        if (m_connected) {
            m_connected = false;
            // Shutting down wakes a thread that is polling the socket, and the descriptor stays
            // valid for it until ReleaseHandle.
            shutdown(m_fd, SHUT_RDWR);
        }
    }
    m_lastActivity = 0;
    SignalStop();
}

void CWebDAVSocket::ReleaseHandle()
{
    std::lock_guard lock(m_stateLock);
    m_tls.reset();
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
    m_held = 0;
}

void CWebDAVSocket::Shutdown()
{
    Disconnect();
    StopThread();
    ReleaseHandle();
}

void CWebDAVSocket::CloseSocket()
{
    // Waits for a Send in progress, whose descriptor and TLS object would otherwise vanish under
    // it.
    std::lock_guard lock(m_sendLock);
    Disconnect();
    StopThread();
    ReleaseHandle();
    if (m_wakeFd >= 0) {
        close(m_wakeFd);
        m_wakeFd = -1;
    }
    m_callback = nullptr;
    // Swapping with an empty vector gives the memory back, which clear would not do. InitSocket is
    // needed before the next use.
    std::vector<char>().swap(m_receive);
    m_initialised = false;
    m_lastError = kSocketReady;
}

int32_t CWebDAVSocket::IsIdleFor(uint32_t milliseconds) const
{
    int64_t last = m_lastActivity;
    // A last activity of 0 marks a dropped connection, which never counts as idle. With activity
    // at 5000 and a limit of 60000, the answer turns to 1 at 65000.
    return last != 0 && NowMs() - last >= static_cast<int64_t>(milliseconds) ? 1 : 0;
}

} // namespace webdav
