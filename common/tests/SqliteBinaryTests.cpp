/*
 * Checks the coding that turns arbitrary bytes into zero-terminated text fit for a quoted SQL
 * literal, first through the raw encode and decode functions, then through the class that holds
 * either form. Encoded text starts with an offset byte that is subtracted from the input, and
 * bytes that still collide with 0, 1 or the apostrophe are escaped. The raw tests go through small
 * helpers that size the buffers and keep the terminator. The last tests cover SQL text formatting
 * and a full trip through a database column.
 */
#include "common/sqlite/SqliteBinary.h"
#include "common/sqlite/SqliteBuffer.h"
#include "common/sqlite/SqliteDB.h"
#include "common/sqlite/SqliteException.h"

#include "TempEnv.h"
#include "TestHex.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

using namespace common;

using namespace commontest;

namespace {

// Upper bound for the encoded text with its terminator. For 256 bytes it gives 3 + 65792 / 254 =
// 262, while the text with all byte values needs 261.
size_t BufferSize(size_t length)
{
    return 3 + (257 * length) / 254;
}

struct Encoded {
    Bytes text; // with its terminator
    int result;
};

// The result counts the offset byte and the escapes but not the terminator, hence the + 1 that
// keeps it. Decoding takes no length and depends on that final zero.
Encoded Encode(const Bytes& in)
{
    Encoded e { Bytes(BufferSize(in.size())), 0 };
    e.result = encodeBinary(in.data(), static_cast<int>(in.size()), e.text.data());
    e.text.resize(e.result + 1);
    return e;
}

// The output never outgrows the text, because the offset byte yields nothing and an escape pair
// yields one byte. A failure and an empty input both return no bytes, so callers who must tell
// them apart pass result.
Bytes Decode(const Bytes& text, int* result = nullptr)
{
    Bytes out(text.size());
    int n = decodeBinary(text.data(), out.data());
    if (result)
        *result = n;
    out.resize(n < 0 ? 0 : n);
    return out;
}

// Checks that the text can stand between single quotes as a C string: one zero at the very end,
// and no apostrophe anywhere, the offset byte included.
void ExpectSafeText(const Encoded& e)
{
    ASSERT_EQ(e.text.back(), 0);
    for (size_t i = 0; i + 1 < e.text.size(); ++i) {
        ASSERT_NE(e.text[i], 0) << i;
        ASSERT_NE(e.text[i], '\'') << i;
    }
}

TEST(SqliteBinaryCoding, EmptyInputIsX)
{
    Encoded e = Encode({});
    EXPECT_EQ(e.result, 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(e.text.data())), "x");
    // Starts at a value decoding does not return here, so the 0 below must have been written by
    // it.
    int n = -5;
    EXPECT_TRUE(Decode(e.text, &n).empty());
    EXPECT_EQ(n, 0);
}

TEST(SqliteBinaryCoding, EveryByteValueOnceUsesOffsetOneAndRoundTrips)
{
    Bytes all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<uint8_t>(i);
    // Shifting all 256 values only reorders them, so every offset leaves exactly three to escape.
    // The tie goes to offset 1.
    Encoded e = Encode(all);
    ExpectSafeText(e);
    EXPECT_EQ(e.text[0], 1);
    EXPECT_EQ(e.result, 256 + 3 + 1); // three values need an escape
    EXPECT_EQ(Decode(e.text), all);
}

TEST(SqliteBinaryCoding, OneRepeatedValueNeedsNoEscape)
{
    for (int v = 0; v < 256; ++v) {
        Bytes same(50, static_cast<uint8_t>(v));
        Encoded e = Encode(same);
        ExpectSafeText(e);
        // 50 bytes plus the offset byte: for a single value there is an offset that moves it clear
        // of all three reserved ones.
        EXPECT_EQ(e.result, 51) << v;
        EXPECT_EQ(Decode(e.text), same) << v;
    }
}

// Every byte value at every position of the text, and pairs of values next to each other.
TEST(SqliteBinaryCoding, EveryValueEveryNeighbourRoundTrips)
{
    for (int a = 0; a < 256; ++a) {
        Bytes in;
        for (int b = 0; b < 256; ++b) {
            in.push_back(static_cast<uint8_t>(a));
            in.push_back(static_cast<uint8_t>(b));
        }
        Encoded e = Encode(in);
        ExpectSafeText(e);
        ASSERT_LE(e.text.size(), BufferSize(in.size()));
        ASSERT_EQ(Decode(e.text), in) << a;
    }
}

TEST(SqliteBinaryCoding, RandomBuffersRoundTripWithinTheBufferSize)
{
    // Fixed seeds give the same bytes on each run. The lengths around 254 sit where the division
    // in BufferSize steps: 253, 254 and 255 give 258, 260 and 261.
    std::mt19937 rng(31);
    for (size_t length : { 1u, 2u, 3u, 38u, 39u, 40u, 253u, 254u, 255u, 1000u, 65536u }) {
        for (int round = 0; round < 4; ++round) {
            Bytes in = RandomBytes(rng, length);
            Encoded e = Encode(in);
            ExpectSafeText(e);
            EXPECT_LE(e.text.size(), BufferSize(length)) << length;
            EXPECT_EQ(Decode(e.text), in) << length;
        }
    }
}

// The offset leaves the fewest bytes needing an escape (0, 1 or the apostrophe after the
// shift), the first such offset on ties; the text is input + escapes + offset byte long.
TEST(SqliteBinaryCoding, ChoosesTheFirstOffsetWithTheFewestEscapes)
{
    // Counts the escapes an offset would cost. The subtraction wraps at 256, so byte 0 with offset
    // 1 becomes 255 and needs none.
    auto escapesFor = [](const Bytes& in, int e) {
        int n = 0;
        for (uint8_t b : in) {
            auto x = static_cast<uint8_t>(b - e);
            n += x == 0 || x == 1 || x == '\'';
        }
        return n;
    };
    std::mt19937 rng(43);
    for (int round = 0; round < 40; ++round) {
        // Few distinct values, so that offsets compete and tie.
        Bytes in(200);
        int spread = 1 + round * 6;
        for (auto& b : in)
            b = static_cast<uint8_t>(rng() % spread);
        int bestOffset = 0;
        int best = INT_MAX;
        // Offset 0 and the apostrophe are left out because the offset is itself written into the
        // text, where neither may appear.
        for (int e = 1; e < 256; ++e) {
            if (e == '\'')
                continue;
            int n = escapesFor(in, e);
            // Strictly less keeps the earliest offset on a tie. In round 0 every byte is 0, so
            // offset 1 already costs nothing and the text is 201 long.
            if (n < best) {
                best = n;
                bestOffset = e;
            }
        }
        Encoded enc = Encode(in);
        EXPECT_EQ(enc.text[0], bestOffset) << "spread " << spread;
        EXPECT_EQ(enc.result, static_cast<int>(in.size()) + best + 1) << "spread " << spread;
        EXPECT_EQ(Decode(enc.text), in);
    }
}

// An escape needs a valid code after its 1, so an unknown code or the terminator in that place
// fails the whole text. The bytes after an early zero check that decoding stops there. A text
// without even an offset byte fails too, unlike the "x" of an empty input.
TEST(SqliteBinaryCoding, BadEscapesDoNotDecode)
{
    struct Case {
        const char* name;
        Bytes text;
    } cases[] = {
        { "1 then 4", { 'a', 'b', 1, 4, 'c', 0 } },
        { "1 then 0", { 'a', 'b', 1, 1, 1, 0 } },
        { "1 at the end", { 'a', 1, 0, 'z', 'z', 0 } },
        { "empty text", { 0, 'a', 'b', 0 } },
    };
    for (const auto& c : cases) {
        int n = 0;
        Decode(c.text, &n);
        EXPECT_EQ(n, -1) << c.name;
    }
    uint8_t out[4];
    EXPECT_EQ(decodeBinary(nullptr, out), -1);
}

TEST(SqliteBinaryCoding, DecodesInPlace)
{
    std::mt19937 rng(37);
    Bytes in = RandomBytes(rng, 777);
    Encoded e = Encode(in);
    // Source and target are the same buffer. This works because writing stays behind reading: the
    // offset byte is consumed first, and each escape reads two bytes for one written.
    int n = decodeBinary(e.text.data(), e.text.data());
    ASSERT_EQ(n, 777);
    EXPECT_EQ(Bytes(e.text.begin(), e.text.begin() + n), in);
}

TEST(SqliteBinary, SetBinaryEncodedBinaryRoundTrip)
{
    std::mt19937 rng(41);
    for (int length : { 0, 1, 255, 256, 5000 }) {
        Bytes in = RandomBytes(rng, length);
        SqliteBinary binary;
        binary.setBinary(in.data(), length);
        // The pointer belongs to binary, so it is used up here before binary is asked to turn back
        // into bytes further down.
        const uint8_t* text = binary.encoded();
        std::string encoded(reinterpret_cast<const char*>(text));
        EXPECT_EQ(encoded.find('\''), std::string::npos);

        SqliteBinary back;
        back.setEncoded(text);
        ASSERT_EQ(back.binaryLength(), length);
        EXPECT_EQ(Bytes(back.binary(), back.binary() + length), in);
        // The same object turns back as well.
        ASSERT_EQ(binary.binaryLength(), length);
        EXPECT_EQ(Bytes(binary.binary(), binary.binary() + length), in);
    }
}

// The argument points into the object's own storage, so a setter that released or overwrote it
// before copying would lose the data. The input holds 0, 1 and 39, the values the coding treats
// specially.
TEST(SqliteBinary, TakesItsOwnBufferBack)
{
    Bytes in = { 0, 1, 39, 200, 0, 5 };
    SqliteBinary binary;
    binary.setBinary(in.data(), 6);
    binary.setBinary(binary.binary(), 6);
    EXPECT_EQ(Bytes(binary.binary(), binary.binary() + 6), in);
    binary.setEncoded(binary.encoded());
    ASSERT_EQ(binary.binaryLength(), 6);
    EXPECT_EQ(Bytes(binary.binary(), binary.binary() + 6), in);
}

TEST(SqliteBinary, FreshObjectEncodesAsEmpty)
{
    SqliteBinary binary;
    EXPECT_STREQ(reinterpret_cast<const char*>(binary.encoded()), "x");
    EXPECT_EQ(binary.binaryLength(), 0);
}

TEST(SqliteBinary, UndecodableTextRaises)
{
    const uint8_t bad[] = { 'a', 1, 4, 0 };
    SqliteBinary binary;
    // Taking the text does not decode it; the error comes with the first request for bytes.
    binary.setEncoded(bad);
    try {
        binary.binary();
        ADD_FAILURE() << "no exception";
    } catch (const SqliteException& e) {
        EXPECT_EQ(e.errorCode(), SQLWRAP_ERROR);
        EXPECT_STREQ(e.errorMessage(), "SQLWRAP_ERROR[1000]: Cannot decode binary");
    }
    EXPECT_THROW(binary.binaryLength(), SqliteException); // still held as text
}

// By the BufferSize formula INT_MAX bytes would need about 2.17 billion, more than an int holds.
// The object stays usable after the refusal, as the small request shows.
TEST(SqliteBinary, OversizedBufferRaisesInsteadOfOverflowing)
{
    SqliteBinary binary;
    try {
        binary.allocBuffer(INT_MAX);
        ADD_FAILURE() << "no exception";
    } catch (const SqliteException& e) {
        EXPECT_STREQ(e.errorMessage(), "SQLWRAP_ERROR[1000]: Cannot allocate memory");
    }
    uint8_t* small = binary.allocBuffer(254);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(binary.binaryLength(), 254);
}

// %q doubles apostrophes but adds no outer quotes, while %Q adds them and writes NULL for a null
// pointer. The returned text belongs to the buffer and lasts until the next format or clear.
TEST(SqliteBuffer, FormatsWithSqliteQuoting)
{
    SqliteBuffer buffer;
    EXPECT_STREQ(buffer.format("insert into t values ('%q', %Q, %d)", "it's", nullptr, 7),
        "insert into t values ('it''s', NULL, 7)");
    EXPECT_STREQ(buffer.format("%Q", "a'b"), "'a''b'"); // the first text is freed
    EXPECT_STREQ(buffer.text(), "'a''b'");
    buffer.clear();
    EXPECT_EQ(buffer.text(), nullptr);
}

class SqliteBinaryInSqlTest : public glimmora::test::TempEnvTest { };

// Encoded bytes travel inside SQL text into a text column and come back whole.
TEST_F(SqliteBinaryInSqlTest, AllByteValuesSurviveATextColumn)
{
    SqliteDB db;
    db.open((tempDir() / "binary.db").string().c_str());
    db.execDML("create table thumb (id integer primary key, image text)");

    // 7 has no common factor with 256, so the 512 bytes hold each value exactly twice.
    Bytes all(512);
    for (int i = 0; i < 512; ++i)
        all[i] = static_cast<uint8_t>(i * 7);
    SqliteBinary binary;
    binary.setBinary(all.data(), static_cast<int>(all.size()));
    SqliteBuffer sql;
    // Plain %s is enough here because encoded text contains no apostrophe.
    sql.format("insert into thumb (image) values ('%s')", reinterpret_cast<const char*>(binary.encoded()));
    EXPECT_EQ(db.execDML(sql.text()), 1);

    SqliteQuery q = db.execQuery("select image from thumb");
    SqliteBinary back;
    // The field's text belongs to the cursor's current row, so it is handed over while q still
    // stands on that row.
    back.setEncoded(reinterpret_cast<const uint8_t*>(q.fieldValue(0)));
    ASSERT_EQ(back.binaryLength(), 512);
    EXPECT_EQ(Bytes(back.binary(), back.binary() + 512), all);
}

} // namespace
