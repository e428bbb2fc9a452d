#pragma once

#include <cstdint>
#include <ios>
#include <streambuf>

namespace net {

// Raw bytes of a connection after the reply's head.
class RawBodySource {
public:
    virtual ~RawBodySource() = default;
    // Bytes read, 0 at the end of the stream.
    virtual int ReadRaw(char* buffer, std::streamsize length) = 0;
    // One byte, or -1 at the end of the stream.
    virtual int GetRaw() = 0;
};

// A chunked body, decoded. Unlike POCO's own decoder it tells a body that stops before its
// last chunk from a complete one: the read fails with ConnectionAbortedException.
class ChunkedBody : public std::streambuf {
public:
    explicit ChunkedBody(RawBodySource& source)
        : m_source(source)
    {
    }

protected:
    int_type underflow() override;

private:
    void ReadLine(std::string& line);
    uint64_t ReadChunkSize();

    RawBodySource& m_source;
    uint64_t m_remaining { 0 };
    bool m_started { false };
    bool m_done { false };
    char m_buffer[8192];
};

} // namespace net
