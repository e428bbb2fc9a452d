/*
 * Decodes a chunked HTTP body into a stream buffer, so a reader sees only the data. underflow()
 * serves the current chunk piece by piece and reads the next size line once m_remaining is zero;
 * the zero-size chunk sets m_done and ends the stream. A connection that closes before that chunk,
 * or broken framing, throws instead of looking like the end.
 */
#include "ChunkedBody.h"

#include <Poco/Net/NetException.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace net {

namespace {

constexpr size_t kMaxLine = 4096;
// Fifteen hex digits hold 60 bits, so a size cannot overflow uint64_t.
constexpr int kMaxSizeDigits = 15;

} // namespace

void ChunkedBody::ReadLine(std::string& line)
{
    line.clear();
    for (;;) {
        int ch = m_source.GetRaw();
        if (ch < 0)
            throw Poco::Net::ConnectionAbortedException("chunked body cut short");
        if (ch == '\n')
            break;
        if (line.size() >= kMaxLine)
            throw Poco::Net::MessageException("chunk line too long");
        line += static_cast<char>(ch);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}

// Stops at the first character that is not a hex digit, so "1A;name=x" gives 1 * 16 + 10 = 26 and
// the extension is dropped.
uint64_t ChunkedBody::ReadChunkSize()
{
    std::string line;
    ReadLine(line);
    size_t start = line.find_first_not_of(" \t");
    uint64_t size = 0;
    int digits = 0;
    for (size_t i = start == std::string::npos ? line.size() : start;
         i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i])); ++i) {
        if (++digits > kMaxSizeDigits)
            throw Poco::Net::MessageException("chunk size too large");
        size = size * 16
            + static_cast<uint64_t>(
                std::isdigit(static_cast<unsigned char>(line[i])) ? line[i] - '0' : std::tolower(line[i]) - 'a' + 10);
    }
    if (digits == 0)
        throw Poco::Net::MessageException("invalid chunk size");
    return size;
}

ChunkedBody::int_type ChunkedBody::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (m_done)
        return traits_type::eof();
    if (m_remaining == 0) {
        std::string line;
        // Nothing precedes the first size line; only later chunks have a line end to consume.
        if (m_started) {
            ReadLine(line); // the line end after the previous chunk's data
            if (!line.empty())
                throw Poco::Net::MessageException("chunk longer than announced");
        }
        m_started = true;
        m_remaining = ReadChunkSize();
        if (m_remaining == 0) {
            // Trailer lines up to the empty one; a server that closes right after the last
            // chunk has still sent the whole body.
            for (;;) {
                std::string trailer;
                int ch = m_source.GetRaw();
                for (; ch >= 0 && ch != '\n'; ch = m_source.GetRaw()) {
                    // Characters past the limit are read but not kept, so memory stays bounded.
                    if (trailer.size() < kMaxLine)
                        trailer += static_cast<char>(ch);
                }
                if (ch < 0 || trailer.empty() || trailer == "\r")
                    break;
            }
            m_done = true;
            return traits_type::eof();
        }
    }
    // Never asks past the current chunk, or the framing after it would be delivered as data.
    std::streamsize wanted = static_cast<std::streamsize>(std::min<uint64_t>(m_remaining, sizeof m_buffer));
    int n = m_source.ReadRaw(m_buffer, wanted);
    if (n <= 0)
        throw Poco::Net::ConnectionAbortedException("chunked body cut short");
    m_remaining -= static_cast<uint64_t>(n);
    setg(m_buffer, m_buffer, m_buffer + n);
    return traits_type::to_int_type(*gptr());
}

} // namespace net
