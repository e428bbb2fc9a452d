/*
 * Checks the frame format and the window id scheme from the outside, through what the writer, the
 * peek function and the reader return. Frames built by FrameWriter or by hand go through
 * PeekFrame, which judges the length header, and then the body alone goes to FrameReader, which
 * hands the fields back in the order they were written. The last test packs slots and window
 * numbers into ids and takes them apart again.
 */
#include "ipc/WindowId.h"
#include "ipc/Wire.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace glimmora::ipc;

namespace {

// The claimed length and the real body size are separate on purpose: Header(8, 4) promises eight
// bytes and delivers four. The body is zero-filled, so it suits PeekFrame but holds no valid
// magic.
std::vector<std::byte> Header(uint32_t length, size_t bodyBytes)
{
    std::vector<std::byte> frame(kFrameHeaderSize + bodyBytes);
    std::memcpy(frame.data(), &length, sizeof length);
    return frame;
}

TEST(WireFrame, RoundTripsEveryFieldKind)
{
    const std::vector<std::byte> payload = { std::byte { 0 }, std::byte { 0xFF }, std::byte { 7 } };
    FrameWriter out;
    out.U32(0xDEADBEEF).U64(0x0123456789ABCDEFull).Bytes(payload).Text(u"창 제목").Text(u"");
    const auto frame = out.Finish();

    uint32_t length = 0;
    ASSERT_EQ(PeekFrame(frame, length), FrameState::Complete);
    ASSERT_EQ(length, frame.size() - kFrameHeaderSize);
    FrameReader in(std::span<const std::byte>(frame).subspan(kFrameHeaderSize));
    // The test never writes the magic; FrameWriter puts it first in the body, so it has to be read
    // before the fields.
    uint32_t magic = 0, a = 0;
    uint64_t b = 0;
    std::span<const std::byte> bytes;
    // Starts as "x" so that the final check proves Text overwrites its target even when the text
    // read is empty.
    std::u16string text, empty = u"x";
    ASSERT_TRUE(in.U32(magic) && in.U32(a) && in.U64(b) && in.Bytes(bytes) && in.Text(text) && in.Text(empty));
    EXPECT_TRUE(in.Done());
    EXPECT_EQ(magic, kWireMagic);
    EXPECT_EQ(a, 0xDEADBEEFu);
    EXPECT_EQ(b, 0x0123456789ABCDEFull);
    EXPECT_EQ(std::vector<std::byte>(bytes.begin(), bytes.end()), payload);
    EXPECT_EQ(text, u"창 제목");
    EXPECT_EQ(empty, u"");
}

TEST(WireFrame, PeekJudgesTheLengthBeforeTheBodyArrives)
{
    struct Case {
        const char* name;
        std::vector<std::byte> buffer;
        FrameState expected;
    };
    const Case cases[] = {
        { "no header yet", std::vector<std::byte>(3), FrameState::Incomplete },
        { "body still coming", Header(8, 4), FrameState::Incomplete },
        { "whole", Header(8, 8), FrameState::Complete },
        { "whole with more behind", Header(8, 20), FrameState::Complete },
        { "too short for the magic", Header(3, 3), FrameState::Invalid },
        { "empty body", Header(0, 0), FrameState::Invalid },
        { "one byte over the limit", Header(kMaxFrameBody + 1, 0), FrameState::Invalid },
        { "huge", Header(0xFFFFFFFF, 0), FrameState::Invalid },
    };
    // A bad length is Invalid at once, even with no body present, so a receiver need not wait for
    // bytes that could never make a good frame. Header(3, 3) is whole yet Invalid, since the magic
    // alone takes four bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t length = 0;
        EXPECT_EQ(PeekFrame(c.buffer, length), c.expected);
    }
    // The limit itself is still allowed: with no body yet the answer is Incomplete, not Invalid.
    uint32_t length = 0;
    EXPECT_EQ(PeekFrame(Header(kMaxFrameBody, 0), length), FrameState::Incomplete);
}

TEST(WireFrame, ReaderFailsOnFieldsThatOverrunTheBody)
{
    auto body = [](auto write) {
        FrameWriter out;
        write(out);
        auto frame = out.Finish();
        return std::vector<std::byte>(frame.begin() + kFrameHeaderSize, frame.end());
    };
    struct Case {
        const char* name;
        std::vector<std::byte> body;
        bool bytesFit; // the count read as bytes is within the body
    };
    // The second case separates the two units. A count of 3 is followed by four bytes: three bytes
    // fit, but three UTF-16 units need six.
    const Case cases[] = {
        { "byte count past the end", body([](FrameWriter& w) { w.U32(100).U32(1); }), false },
        { "text count past the end", body([](FrameWriter& w) { w.U32(3).U32('a'); }), true },
        { "text count above the limit", body([](FrameWriter& w) { w.U32(kMaxTextChars + 1); }), false },
        { "byte count near 4 GiB", body([](FrameWriter& w) { w.U32(0xFFFFFFFF); }), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameReader bytesReader(c.body);
        uint32_t magic = 0;
        std::span<const std::byte> bytes;
        EXPECT_TRUE(bytesReader.U32(magic));
        EXPECT_EQ(bytesReader.Bytes(bytes), c.bytesFit);
        // Holds even where Bytes succeeded: three of the four bytes were taken, and Done also
        // wants nothing left over.
        EXPECT_FALSE(bytesReader.Done());
        FrameReader textReader(c.body);
        std::u16string text;
        EXPECT_TRUE(textReader.U32(magic));
        EXPECT_FALSE(textReader.Text(text));
        EXPECT_FALSE(textReader.Done());
    }
    // A count that is not there at all.
    const std::vector<std::byte> two(2);
    FrameReader shortCount(two);
    std::span<const std::byte> none;
    EXPECT_FALSE(shortCount.Bytes(none));
    EXPECT_TRUE(none.empty());
    // A failed reader stays failed even when later reads would fit.
    const std::vector<std::byte> four(4);
    // Four bytes are too few for the U64 but enough for the U32, which is refused all the same.
    // Callers can therefore chain reads and test once at the end.
    FrameReader in(four);
    uint64_t big = 0;
    uint32_t small = 0;
    EXPECT_FALSE(in.U64(big));
    EXPECT_FALSE(in.U32(small));
    EXPECT_FALSE(in.Done());
}

TEST(WindowIdScheme, EncodesTheSlotAndStaysAPositiveLong)
{
    struct Case {
        int slot;
        uint32_t number;
    };
    const Case cases[] = { { 0, 1 }, { 0, kMaxWindowNumber }, { 5, 42 }, { kSlotCount - 1, kMaxWindowNumber } };
    for (const Case& c : cases) {
        const uint32_t id = MakeWindowId(c.slot, c.number);
        EXPECT_EQ(SlotOfWindowId(id), c.slot);
        EXPECT_EQ(WindowNumberOfId(id), c.number);
        EXPECT_GT(static_cast<int32_t>(id), 0);
        // The bits above the window number are nonzero even for slot 0, which keeps real ids clear
        // of the small values below.
        EXPECT_GE(id, 1u << kWindowNumberBits);
    }
    // Small values are kept for special handles, and an id needs a window number.
    for (uint32_t notAnId : { 0u, 1u, 0xFFFFu, kMaxWindowNumber, MakeWindowId(3, 0), 0x80000000u, 0xFFFFFFFFu })
        EXPECT_EQ(SlotOfWindowId(notAnId), -1) << notAnId;
}

} // namespace
