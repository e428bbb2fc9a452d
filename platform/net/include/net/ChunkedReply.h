#pragma once

// Reply bodies sent with "Transfer-Encoding: chunked", decoded here rather than by POCO: the
// POCO of this system ends such a body quietly when the connection closes before the last
// chunk, or when the framing is broken, and hands over the part that came as if it were whole.
// The one decoder of the suite: WinINet's exchange, the album API's client (CPocoHttp) and the
// online module's exchange all read chunked bodies through it.

#include <Poco/Net/HTTPClientSession.h>

#include <cstddef>
#include <cstdint>
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>

namespace Poco::Net {
class HTTPResponse;
}

namespace net {

// The framing of a chunked body, fed the bytes after the reply's head as they arrive. Chunk
// extensions (";name=value") are skipped, and so are the trailer fields after the last chunk.
class ChunkDecoder {
public:
    enum class State {
        SizeLine, // reading a chunk's size line
        Data, // inside a chunk's data
        DataEnd, // expecting the line end after a chunk's data
        Trailer, // after the last (zero-size) chunk, up to the blank line
        Done,
        Malformed,
    };

    // Takes bytes of `raw`, appending the data they carry to `body`; answers how many it took,
    // fewer than given only once the body is complete or found broken.
    size_t Feed(std::string_view raw, std::string& body);
    State state() const { return m_state; }
    bool Done() const { return m_state == State::Done; }
    bool Malformed() const { return m_state == State::Malformed; }
    // Whether the body is whole when the connection ends now: the last chunk has come (its
    // trailer fields may be cut; the data is all there).
    bool WholeAtEnd() const { return m_state == State::Done || m_state == State::Trailer; }
    // How many bytes can be taken without reading past the body: the rest of the current chunk's
    // data, else 1 (a line is read a byte at a time); 0 once complete or broken.
    uint64_t Wanted() const;

    // A size line (or trailer line) longer than this is refused.
    static constexpr size_t kMaxLine = 4096;
    // All trailer lines together.
    static constexpr size_t kMaxTrailer = 64 * 1024;
    // Hex digits of a chunk size: 15 (under 2^60).
    static constexpr int kMaxSizeDigits = 15;

private:
    bool EndSizeLine();

    State m_state { State::SizeLine };
    std::string m_line;
    uint64_t m_remaining { 0 };
    bool m_sawCr { false };
    size_t m_trailerBytes { 0 };
};

// Where a chunked body is read from: the connection after the reply's head.
class ChunkSource {
public:
    virtual ~ChunkSource() = default;
    // Up to `length` bytes (at least one); 0 once the connection has ended.
    virtual int ReadRaw(char* buffer, int length) = 0;
};

// An HTTP(S) client session whose reply bodies can also be read raw.
template <class Session> class RawReadSession : public Session, public ChunkSource {
public:
    using Session::Session;

    int ReadRaw(char* buffer, int length) override
    {
        // Through the session's buffer (peek fills it when empty), so that a line read byte by
        // byte does not cost a call of the system each. A TLS peer that closes without saying so
        // throws here, which fails the body even in its trailer fields.
        this->peek();
        return this->read(buffer, length);
    }
};

// The decoded body as a stream buffer; the read throws, so the reading stream goes bad, when
// the connection ends before the last chunk (Poco::Net::ConnectionAbortedException) or the
// framing is broken (Poco::Net::MessageException). A failure of the connection itself passes
// through as it came.
class ChunkedBodyBuf : public std::streambuf {
public:
    explicit ChunkedBodyBuf(ChunkSource& source)
        : m_source(source)
    {
    }

protected:
    int_type underflow() override;

private:
    ChunkSource& m_source;
    ChunkDecoder m_decoder;
    std::string m_decoded;
    bool m_ended { false };
    char m_raw[8192];
};

class ChunkedBodyStream : public std::istream {
public:
    explicit ChunkedBodyStream(ChunkSource& source)
        : std::istream(nullptr)
        , m_buffer(source)
    {
        rdbuf(&m_buffer);
    }

private:
    ChunkedBodyBuf m_buffer;
};

// Whether POCO would read the reply to a request of `method` as chunked: a reply that has a
// body (not to HEAD, nor 1xx, 204 or 304) and says so.
bool HasChunkedBody(const std::string& method, const Poco::Net::HTTPResponse& response);

} // namespace net
