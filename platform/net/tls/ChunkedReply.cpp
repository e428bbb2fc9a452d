/*
 * Decodes chunked HTTP bodies as their bytes arrive and serves the result as a stream buffer.
 * ChunkedBodyBuf::underflow asks the decoder how much it wants, reads at most that from its source
 * and passes it to Feed, which goes from size line to data to line end and round again until a
 * zero size leads to the trailer. The decoder keeps its state between calls, so input may be split
 * anywhere. HasChunkedBody tells beforehand whether a reply has such a body.
 */
#include "net/ChunkedReply.h"

#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NetException.h>

#include <algorithm>
#include <charconv>

namespace net {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

// Reads m_line as a hexadecimal size, with blanks around it and an extension after ';' allowed:
// "1a ;x=1" gives 26 and the Data state, "0" the Trailer state. False leaves the state alone, and
// Feed then sets Malformed.
bool ChunkDecoder::EndSizeLine()
{
    std::string_view line(m_line);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    size_t at = 0;
    while (at < line.size() && IsBlank(line[at]))
        ++at;
    uint64_t size = 0;
    const char* const digits = line.data() + at;
    // A "0x10" is read as 0 up to the 'x', which the extension check below refuses. A value too
    // large for 64 bits comes back as an error.
    const auto [end, error] = std::from_chars(digits, line.data() + line.size(), size, 16);
    if (error != std::errc() || end == digits || end - digits > kMaxSizeDigits)
        return false;
    at = size_t(end - line.data());
    while (at < line.size() && IsBlank(line[at]))
        ++at;
    // Only an extension may follow the size.
    if (at < line.size() && line[at] != ';')
        return false;
    // The trailer collects its lines in m_line too, and a leftover size would hide the blank line
    // that ends it.
    m_line.clear();
    m_remaining = size;
    m_state = size == 0 ? State::Trailer : State::Data;
    return true;
}

// Returns how many bytes were used, fewer than given only once the body is done or malformed.
// "5\r\nhello\r\n0\r\n\r\n" appends "hello" and takes all 15.
size_t ChunkDecoder::Feed(std::string_view raw, std::string& body)
{
    size_t taken = 0;
    while (taken < raw.size() && m_state != State::Done && m_state != State::Malformed) {
        if (m_state == State::Data) {
            const size_t n = size_t(std::min<uint64_t>(m_remaining, raw.size() - taken));
            body.append(raw.data() + taken, n);
            taken += n;
            m_remaining -= n;
            if (m_remaining == 0) {
                m_state = State::DataEnd;
                m_sawCr = false;
            }
            continue;
        }
        const char c = raw[taken++];
        switch (m_state) {
        case State::SizeLine:
            if (c == '\n') {
                if (!EndSizeLine())
                    m_state = State::Malformed;
            } else if (m_line.size() >= kMaxLine) {
                m_state = State::Malformed;
            } else {
                m_line += c;
            }
            break;
        case State::DataEnd:
            // Anything but the line end here means the chunk was longer than its size said.
            if (c == '\r' && !m_sawCr)
                m_sawCr = true;
            else if (c == '\n')
                m_state = State::SizeLine;
            else
                m_state = State::Malformed;
            break;
        case State::Trailer:
            // Counts across all trailer lines, line ends included, so many short fields are
            // limited as well as one long one.
            if (++m_trailerBytes > kMaxTrailer) {
                m_state = State::Malformed;
            } else if (c == '\n') {
                if (!m_line.empty() && m_line.back() == '\r')
                    m_line.pop_back();
                if (m_line.empty())
                    m_state = State::Done;
                m_line.clear();
            } else if (m_line.size() >= kMaxLine) {
                m_state = State::Malformed;
            } else {
                m_line += c;
            }
            break;
        default: break;
        }
    }
    return taken;
}

// How much can be read without running past the body: the rest of the chunk, or a single byte
// within the framing, where the next one may be the last.
uint64_t ChunkDecoder::Wanted() const
{
    switch (m_state) {
    case State::Data: return m_remaining;
    case State::Done:
    case State::Malformed: return 0;
    default: return 1;
    }
}

ChunkedBodyBuf::int_type ChunkedBodyBuf::underflow()
{
    m_decoded.clear();
    // Loops because a read may bring only framing and no data.
    while (m_decoded.empty() && !m_decoder.Done() && !m_ended) {
        if (m_decoder.Malformed())
            throw Poco::Net::MessageException("malformed chunked body");
        // At least 1, since finished and malformed decoders were ruled out above.
        const int wanted = int(std::min<uint64_t>(m_decoder.Wanted(), sizeof m_raw));
        const int n = m_source.ReadRaw(m_raw, wanted);
        if (n > 0)
            m_decoder.Feed(std::string_view(m_raw, size_t(n)), m_decoded);
        else if (m_decoder.WholeAtEnd())
            m_ended = true; // trailer fields may be cut: the data is all there
        else
            throw Poco::Net::ConnectionAbortedException("chunked body cut short");
    }
    if (m_decoder.Malformed())
        throw Poco::Net::MessageException("malformed chunked body");
    if (m_decoded.empty())
        return traits_type::eof();
    // The get area points into m_decoded, so that string must stay unchanged until the next
    // underflow.
    setg(m_decoded.data(), m_decoded.data(), m_decoded.data() + m_decoded.size());
    return traits_type::to_int_type(*gptr());
}

// Replies to HEAD and those with status 1xx, 204 or 304 have no body even when the header
// announces chunks; waiting for a size line there would be wrong.
bool HasChunkedBody(const std::string& method, const Poco::Net::HTTPResponse& response)
{
    const int status = int(response.getStatus());
    return method != Poco::Net::HTTPRequest::HTTP_HEAD && status >= 200
        && status != Poco::Net::HTTPResponse::HTTP_NO_CONTENT && status != Poco::Net::HTTPResponse::HTTP_NOT_MODIFIED
        && response.getChunkedTransferEncoding();
}

} // namespace net
