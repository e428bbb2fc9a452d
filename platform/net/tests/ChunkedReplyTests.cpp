/*
 * Pins down how a chunked HTTP body is decoded, at three levels. ChunkDecoder gets raw bytes
 * whole, split in two or one at a time, and must reach the same state, body and count of bytes
 * taken each way. ChunkedBodyStream then reads a body through a ChunkSource, here a scripted
 * connection, and must stop exactly where the body ends and tell a cut connection from broken
 * framing and from the connection's own failure. HasChunkedBody, last, decides from the request
 * method and the reply whether that decoding applies.
 */
#include "net/ChunkedReply.h"

#include <gtest/gtest.h>

#include <Poco/Exception.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NetException.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace net;

namespace {

using State = ChunkDecoder::State;

// What a run of feeding leaves behind. A `taken` below the input's length shows that the decoder
// stopped by itself, at the end of the body or at a framing error.
struct Fed {
    State state;
    std::string body;
    size_t taken;
};

Fed FeedAtOnce(const std::string& raw)
{
    ChunkDecoder decoder;
    std::string body;
    const size_t taken = decoder.Feed(raw, body);
    return { decoder.state(), body, taken };
}

// The same bytes arriving one at a time, as long as the decoder takes them.
Fed FeedByteByByte(const std::string& raw)
{
    ChunkDecoder decoder;
    std::string body;
    size_t taken = 0;
    while (taken < raw.size()) {
        const size_t n = decoder.Feed(std::string_view(raw).substr(taken, 1), body);
        // A finished or malformed decoder takes nothing more, so without this exit the loop would
        // offer it the same byte for ever.
        if (n == 0)
            break;
        taken += n;
    }
    return { decoder.state(), body, taken };
}

TEST(ChunkDecoder, FramesABodyWhicheverWayItsBytesArrive)
{
    const std::string longestLine = "5;" + std::string(4093, 'x') + "\r\n"; // 4096 bytes with its CR
    struct Case {
        const char* name;
        std::string raw;
        State state;
        std::string body;
        // Raw bytes consumed, framing included. The byte that reveals an error counts too:
        // "3\r\nabcde" stops at 7, three for the size line, three of data and the 'd' found where
        // a line end belongs. A bad size line of legal length is judged at its line feed, so
        // "zz\r\n" takes 4.
        size_t taken;
        // Whether a connection closing at this point still leaves a whole body. It turns true once
        // the line of the last chunk, size 0, is in, even if trailers or the blank line are
        // missing.
        bool wholeAtEnd;
    };
    // The rows come in pairs around each limit. Fifteen hex digits of f, 2^60 - 1, are still a
    // size, while the next number, a 1 and fifteen zeros, is refused. A size line of 4096 bytes
    // with its CR passes, and with one more 'x' the CR becomes byte 4097 and fails.
    const Case cases[] = {
        { "two chunks and the last", "5\r\nabcde\r\n3\r\nfgh\r\n0\r\n\r\n", State::Done, "abcdefgh", 23, true },
        { "upper and lower case hex", "A\r\n0123456789\r\nb\r\nabcdefghijk\r\n0\r\n\r\n", State::Done,
            "0123456789abcdefghijk", 36, true },
        { "bytes after the end are left", "3\r\nabc\r\n0\r\n\r\nHTTP/1.1", State::Done, "abc", 13, true },
        { "zero-length body", "0\r\n\r\n", State::Done, "", 5, true },
        { "size 0 with trailers", "0\r\nX-Sum: 1\r\nX-More: 2\r\n\r\n", State::Done, "", 26, true },
        { "size 0, its blank line not yet come", "0\r\n", State::Trailer, "", 3, true },
        { "size 0, a trailer not yet ended", "0\r\nX-Sum: 1\r\nX-Mo", State::Trailer, "", 17, true },
        { "extensions", "3;a=1;b=\"x y\"\r\nabc\r\n0;end\r\n\r\n", State::Done, "abc", 29, true },
        { "blanks around the size", " 3 \r\nabc\r\n0\t;e\r\n\r\n", State::Done, "abc", 18, true },
        { "bare line feeds", "3\nabc\n0\n\n", State::Done, "abc", 9, true },
        { "a chunk ending exactly where the bytes do", "5\r\nabcde", State::DataEnd, "abcde", 8, false },
        { "its CR come, not its LF", "5\r\nabcde\r", State::DataEnd, "abcde", 9, false },
        { "before the next size line", "5\r\nabcde\r\n", State::SizeLine, "abcde", 10, false },
        { "in a size line", "5\r\nabcde\r\n1", State::SizeLine, "abcde", 11, false },
        { "in a chunk", "9\r\nabc", State::Data, "abc", 6, false },
        { "nothing yet", "", State::SizeLine, "", 0, false },
        { "the longest size line", longestLine + "abcde\r\n0\r\n\r\n", State::Done, "abcde", 4097 + 12, true },
        { "a size line one byte longer", "5;" + std::string(4094, 'x') + "\r\n", State::Malformed, "", 4097, false },
        { "size not hex", "zz\r\nabc\r\n", State::Malformed, "", 4, false },
        { "empty size line", "\r\nabc", State::Malformed, "", 2, false },
        { "size followed by other text", "5x\r\nabcde\r\n", State::Malformed, "", 4, false },
        { "a sign before the size", "-5\r\nabcde\r\n", State::Malformed, "", 4, false },
        { "a 0x before the size", "0x5\r\nabcde\r\n", State::Malformed, "", 5, false },
        { "chunk longer than its size", "3\r\nabcde\r\n", State::Malformed, "abc", 7, false },
        { "chunk shorter than its size", "5\r\nabc\r\n0\r\n\r\n", State::Malformed, "abc\r\n", 9, false },
        { "no line end after a chunk", "3\r\nabc0\r\n\r\n", State::Malformed, "abc", 7, false },
        { "two CRs after a chunk", "3\r\nabc\r\r\n", State::Malformed, "abc", 8, false },
        { "15 hex digits", "fffffffffffffff\r\nab", State::Data, "ab", 19, false },
        { "16 hex digits", "1000000000000000\r\n", State::Malformed, "", 18, false },
        { "a trailer line too long", "0\r\n" + std::string(4097, 't') + "\r\n", State::Malformed, "", 3 + 4097, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both ways of feeding are held to the same expectations, so no result may depend on how
        // the network happened to cut the bytes.
        for (const Fed& fed : { FeedAtOnce(c.raw), FeedByteByByte(c.raw) }) {
            EXPECT_EQ(fed.state, c.state);
            EXPECT_EQ(fed.body, c.body);
            EXPECT_EQ(fed.taken, c.taken);
        }
        // Fed does not carry the answer of WholeAtEnd, so the bytes go through a decoder of their
        // own for it.
        ChunkDecoder decoder;
        std::string body;
        decoder.Feed(c.raw, body);
        EXPECT_EQ(decoder.WholeAtEnd(), c.wholeAtEnd);
    }
}

// Split anywhere, a body decodes to the same bytes: a split may end a chunk's data, its line
// end, or a size line.
TEST(ChunkDecoder, EverySplitOfABodyGivesTheSameBody)
{
    // The third chunk, E or 14 bytes, holds two line ends of its own: "in " and CR LF CR LF make
    // 7, "chunks." another 7. They must come out as data and not be taken for framing.
    const std::string raw = "4\r\nWiki\r\n6;x=y\r\npedia \r\nE\r\nin \r\n\r\nchunks.\r\n0\r\nX-T: 1\r\n\r\n";
    // Both ends of the range are meant: at 0 the first feed is empty, and at raw.size() the second
    // one is, offered to a decoder already done.
    for (size_t split = 0; split <= raw.size(); ++split) {
        SCOPED_TRACE(split);
        ChunkDecoder decoder;
        std::string body;
        const size_t first = decoder.Feed(std::string_view(raw).substr(0, split), body);
        EXPECT_EQ(first, split);
        EXPECT_EQ(decoder.Feed(std::string_view(raw).substr(split), body), raw.size() - split);
        EXPECT_TRUE(decoder.Done());
        EXPECT_EQ(body, "Wikipedia in \r\n\r\nchunks.");
    }
}

TEST(ChunkDecoder, WantsTheRestOfAChunkElseOneByte)
{
    ChunkDecoder decoder;
    std::string body;
    EXPECT_EQ(decoder.Wanted(), 1u);
    decoder.Feed("a\r\n", body);
    // The size is hex, so "a" announces 10 bytes. After "abcd" 6 of them are still to come.
    EXPECT_EQ(decoder.Wanted(), 10u);
    decoder.Feed("abcd", body);
    EXPECT_EQ(decoder.Wanted(), 6u);
    decoder.Feed("efghij", body);
    // Between chunks the decoder can't know how far the framing reaches, so it asks for single
    // bytes. A reader that never reads more than Wanted() can't run past the body into the next
    // reply.
    EXPECT_EQ(decoder.Wanted(), 1u) << "the line end after the data";
    decoder.Feed("\r\n0\r\n", body);
    EXPECT_EQ(decoder.Wanted(), 1u) << "the trailers";
    decoder.Feed("\r\n", body);
    EXPECT_EQ(decoder.Wanted(), 0u);
    // Once done, the decoder leaves later bytes alone and the body stays as it was.
    EXPECT_EQ(decoder.Feed("more", body), 0u);
    EXPECT_EQ(body, "abcdefghij");

    ChunkDecoder broken;
    broken.Feed("q\r\n", body);
    EXPECT_TRUE(broken.Malformed());
    EXPECT_EQ(broken.Wanted(), 0u);
}

// The trailer fields together may take 64 KiB, their line ends and the blank line included.
TEST(ChunkDecoder, TrailersHaveALimit)
{
    std::string lines;
    for (int i = 0; i < 63; ++i)
        lines += std::string(1022, 't') + "\r\n"; // 1 KiB each
    struct Case {
        const char* name;
        size_t lastLine;
        State state;
    };
    const Case cases[] = {
        { "at the limit", 1020, State::Done }, // 63 KiB + 1022 + the blank line = 65536
        { "one byte over", 1021, State::Malformed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The "0\r\n" line is not counted towards the limit: 63 * 1024 bytes of full lines, 1020 +
        // 2 for the last and 2 for the blank line already make 65536. Each line is short enough
        // that the limit on a single line can't be what refuses it.
        const std::string raw = "0\r\n" + lines + std::string(c.lastLine, 't') + "\r\n\r\n";
        EXPECT_EQ(FeedAtOnce(raw).state, c.state);
    }
    EXPECT_EQ(ChunkDecoder::kMaxTrailer, 65536u);
}

// A connection of the test's own: the bytes it holds, handed out in runs of at most `run` bytes.
class ScriptedSource : public ChunkSource {
public:
    ScriptedSource(std::string bytes, size_t run, bool failAtEnd = false)
        : m_bytes(std::move(bytes))
        , m_run(run)
        , m_failAtEnd(failAtEnd)
    {
    }
    int ReadRaw(char* buffer, int length) override
    {
        // Zero bytes returned means the end of the connection, so a request for zero bytes would
        // have no clear answer.
        EXPECT_GT(length, 0);
        // When the script runs out the connection either closes in order, which is a 0, or fails
        // with an exception, as `failAtEnd` says.
        if (m_at == m_bytes.size()) {
            if (m_failAtEnd)
                throw Poco::TimeoutException("no more");
            return 0;
        }
        // A read gives the smallest of what was asked for, what one run allows and what remains. A
        // run of 1 forces a read per byte, while a run above the script's length leaves the
        // stream's own request as the limit.
        const size_t n = std::min({ size_t(length), m_run, m_bytes.size() - m_at });
        std::memcpy(buffer, m_bytes.data() + m_at, n);
        m_at += n;
        return int(n);
    }
    // The bytes never handed out, which shows whether the stream read too far.
    std::string Left() const { return m_bytes.substr(m_at); }

private:
    std::string m_bytes;
    size_t m_run;
    bool m_failAtEnd;
    size_t m_at { 0 };
};

// How a read of the body ended.
enum class Ending {
    // Ended without a failure, which includes a close after the last chunk's size line.
    Whole,
    CutShort, // the connection ended before the last chunk
    Malformed,
    ConnectionFailed, // the connection's own failure, passed through
};

// Reads the whole body through a stream whose failures throw, so that which one it was shows;
// a byte at a time, so that none read before the failure is lost with it.
Ending ReadToEnd(ChunkSource& source, std::string& body)
{
    ChunkedBodyStream stream(source);
    // With badbit in the mask, the stream rethrows the exception that came out of its buffer
    // instead of just going bad. The end of the body sets other bits, so it ends the loop below
    // without throwing.
    stream.exceptions(std::ios::badbit);
    try {
        char byte = 0;
        while (stream.get(byte))
            body += byte;
    } catch (const Poco::Net::ConnectionAbortedException&) {
        return Ending::CutShort;
    } catch (const Poco::Net::MessageException&) {
        return Ending::Malformed;
    } catch (const Poco::TimeoutException&) {
        return Ending::ConnectionFailed;
    }
    return Ending::Whole;
}

TEST(ChunkedBodyStream, ReadsTheWholeBodyOrGoesBad)
{
    // 20000 is 4e20 in hex, the size its row announces.
    const std::string big(20000, 'z');
    struct Case {
        const char* name;
        std::string raw;
        size_t run;
        bool failAtEnd;
        bool bad;
        std::string body;
        std::string left; // what the stream must not have taken from the connection
        Ending ending;
    };
    // In the malformed rows `left` shows how far the stream went: after "abc" it took the 'd' that
    // should have been a CR and left "ef" and the rest. For a bad size line it stops right behind
    // that line.
    const Case cases[] = {
        { "whole", "5\r\nabcde\r\n3\r\nfgh\r\n0\r\n\r\n", 4096, false, false, "abcdefgh", "", Ending::Whole },
        { "whole, a byte at a time", "5\r\nabcde\r\n0\r\nX: 1\r\n\r\n", 1, false, false, "abcde", "", Ending::Whole },
        { "the next reply is left on the connection", "3\r\nabc\r\n0\r\nX: 1\r\n\r\nHTTP/1.1 200 OK\r\n", 4096, false,
            false, "abc", "HTTP/1.1 200 OK\r\n", Ending::Whole },
        { "a chunk larger than the buffer", "4e20\r\n" + big + "\r\n0\r\n\r\n", 100000, false, false, big, "",
            Ending::Whole },
        { "closed after the last chunk's line", "3\r\nabc\r\n0\r\n", 4096, false, false, "abc", "", Ending::Whole },
        { "closed in the trailers", "3\r\nabc\r\n0\r\nX-Su", 4096, false, false, "abc", "", Ending::Whole },
        { "cut before the last chunk", "3\r\nabc\r\n", 4096, false, true, "abc", "", Ending::CutShort },
        { "cut in a chunk", "9\r\nabc", 4096, false, true, "abc", "", Ending::CutShort },
        { "cut in a size line", "3\r\nabc\r\n1", 4096, false, true, "abc", "", Ending::CutShort },
        { "cut before any byte", "", 4096, false, true, "", "", Ending::CutShort },
        { "malformed", "3\r\nabcdef\r\n0\r\n\r\n", 4096, false, true, "abc", "ef\r\n0\r\n\r\n", Ending::Malformed },
        { "malformed size line", "3\r\nabc\r\n2x\r\nde\r\n0\r\n\r\n", 4096, false, true, "abc", "de\r\n0\r\n\r\n",
            Ending::Malformed },
        { "the connection fails in a chunk", "9\r\nabc", 4096, true, true, "abc", "", Ending::ConnectionFailed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            ScriptedSource source(c.raw, c.run, c.failAtEnd);
            ChunkedBodyStream stream(source);
            std::string body;
            char buffer[1000];
            // The last block is usually shorter than the buffer, and read() then reports failure
            // although gcount() bytes are valid. Testing gcount() as well keeps that tail.
            while (stream.read(buffer, sizeof buffer) || stream.gcount() > 0)
                body.append(buffer, size_t(stream.gcount()));
            EXPECT_EQ(stream.bad(), c.bad);
            // If a block read fails midway, the bytes already copied for that block are not
            // counted, so the body is compared here for good endings alone. The byte-wise read
            // below checks it for the others.
            if (!c.bad) {
                EXPECT_EQ(body, c.body);
            }
            EXPECT_EQ(source.Left(), c.left);
        }
        // The first pass used up its source, so the second one starts from a fresh copy of the
        // script.
        ScriptedSource source(c.raw, c.run, c.failAtEnd);
        std::string body;
        EXPECT_EQ(ReadToEnd(source, body), c.ending);
        // What came before a failure is handed out.
        EXPECT_EQ(body, c.body);
    }
}

// The replies whose body POCO would read as chunked, and so the decoder here reads instead.
TEST(ChunkedReply, OnlyAReplyWithABodyAndTheChunkedFramingIsDecoded)
{
    struct Case {
        const char* method;
        int status;
        const char* encoding; // nullptr: no Transfer-Encoding field
        bool chunked;
    };
    // HEAD, the 1xx range (199 is its upper edge), 204 and 304 have no body whatever their fields
    // say. 205 and 303 are still decoded, and the case of the coding's name does not matter.
    const Case cases[] = {
        { "GET", 200, "chunked", true },
        { "POST", 201, "Chunked", true },
        { "GET", 205, "chunked", true },
        { "GET", 303, "chunked", true },
        { "GET", 404, "chunked", true },
        { "GET", 200, nullptr, false },
        { "GET", 200, "identity", false },
        { "HEAD", 200, "chunked", false },
        { "GET", 199, "chunked", false },
        { "GET", 204, "chunked", false },
        { "GET", 304, "chunked", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.status) + " " + (c.encoding ? c.encoding : "-"));
        Poco::Net::HTTPResponse response(Poco::Net::HTTPResponse::HTTPStatus(c.status));
        if (c.encoding)
            response.set("Transfer-Encoding", c.encoding);
        EXPECT_EQ(HasChunkedBody(c.method, response), c.chunked);
    }
}

} // namespace
