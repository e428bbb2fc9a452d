/*
 * Runs the client side of TLS on a non-blocking socket with OpenSSL. Handshake returns a channel
 * only once the certificate chain and the peer's name have been accepted; Read and Write then move
 * bytes and turn OpenSSL's results into the class's codes through ClassifyError. The caller does
 * the waiting after the handshake, and must allow one call at a time, since the channel has no
 * lock.
 */
#include "webdav/transport/TlsChannel.h"

#include "net/ClientTls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <poll.h>

#include <chrono>

namespace webdav {

namespace {

int ClassifyError(SSL* ssl, int result)
{
    // SSL_get_error also looks at the calling thread's error queue, so each TLS call is preceded
    // by ERR_clear_error; a stale entry could make a mere wait look like a failure.
    switch (SSL_get_error(ssl, result)) {
    case SSL_ERROR_WANT_READ: return TlsChannel::kWantRead;
    case SSL_ERROR_WANT_WRITE: return TlsChannel::kWantWrite;
    case SSL_ERROR_ZERO_RETURN: return 0;
    default: return TlsChannel::kFailed;
    }
}

} // namespace

std::unique_ptr<TlsChannel> TlsChannel::Handshake(int fd, const std::string& peerName, int timeoutMs, std::string& why)
{
    SSL_CTX* context = net::ClientTlsContext()->sslContext();
    SSL* ssl = context ? SSL_new(context) : nullptr;
    if (!ssl) {
        why = "no TLS context";
        return nullptr;
    }
    // The channel owns the SSL object from here, so every early return frees it. The descriptor
    // stays the caller's to close.
    std::unique_ptr<TlsChannel> channel(new TlsChannel(ssl));
    // Partial writes let Send advance by what went out, and a retried write may come from another
    // buffer address.
    SSL_set_mode(ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    SSL_set_verify(ssl, SSL_VERIFY_PEER, nullptr);
    in_addr address {};
    // The server name extension carries host names only, so an address text is not sent.
    if (inet_pton(AF_INET, peerName.c_str(), &address) != 1)
        SSL_set_tlsext_host_name(ssl, peerName.c_str());
    SSL_set_fd(ssl, fd);
    // One deadline spans all rounds of the handshake; each poll gets only what is left of it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        ERR_clear_error();
        int r = SSL_connect(ssl);
        if (r == 1)
            break;
        int code = ClassifyError(ssl, r);
        if (code != kWantRead && code != kWantWrite) {
            long verify = SSL_get_verify_result(ssl);
            why = verify != X509_V_OK ? X509_verify_cert_error_string(verify) : "TLS handshake failed";
            return nullptr;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            why = "TLS handshake timed out";
            return nullptr;
        }
        pollfd p { fd, static_cast<short>(code == kWantRead ? POLLIN : POLLOUT), 0 };
        poll(&p, 1, static_cast<int>(left.count()));
    }
    // The peer's name is checked as every channel of the suite checks it.
    if (SSL_get_verify_result(ssl) != X509_V_OK
        || !net::PeerNameMatches(SSL_get0_peer_certificate(ssl), peerName)) {
        why = "certificate refused";
        return nullptr;
    }
    return channel;
}

TlsChannel::~TlsChannel()
{
    SSL_free(m_ssl);
}

int TlsChannel::Read(char* data, int size)
{
    ERR_clear_error();
    int r = SSL_read(m_ssl, data, size);
    return r > 0 ? r : ClassifyError(m_ssl, r);
}

int TlsChannel::Write(const char* data, int size)
{
    ERR_clear_error();
    int r = SSL_write(m_ssl, data, size);
    return r > 0 ? r : ClassifyError(m_ssl, r);
}

bool TlsChannel::HasPending() const
{
    return SSL_pending(m_ssl) > 0;
}

} // namespace webdav
