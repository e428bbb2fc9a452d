/*
 * Tests the SEED block cipher in two layers. The seed:: functions are held against the RFC vectors
 * and Crypto++, and then serve as the reference for CSeed, which makes its round keys from only
 * four key bytes or from a text. On top of single blocks CSeed turns buffers into hex text and
 * back, so later tests follow data through EncryptToHex and DecryptFromHex and pin the padding,
 * digit order and sizes. Both calls must use the same key, and the caller frees the buffers they
 * return.
 */
#include "common/crypto/CSeed.h"
#include "common/crypto/SeedCore.h"

#include "TestHex.h"

#include <cryptopp/seed.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using namespace common;

using namespace commontest;

namespace {

struct FreeDeleter {
    // The buffers come from CSeed as raw pointers and are released with free; the default deleter
    // of unique_ptr would call delete on them.
    void operator()(void* p) const { std::free(p); }
};
using HexText = std::unique_ptr<char, FreeDeleter>;
using PlainBuffer = std::unique_ptr<uint8_t, FreeDeleter>;

// RFC 4269, appendix B.
struct RfcCase {
    const char* key;
    const char* plain;
    const char* cipher;
};
// AllZeroKeyBytesMeetTheRfcZeroKeyVector picks the first entry by index, so further vectors belong
// after it.
const RfcCase kRfc4269[] = {
    { "00000000000000000000000000000000", "000102030405060708090a0b0c0d0e0f", "5ebac6e0054e166819aff1cc6d346cdb" },
    { "000102030405060708090a0b0c0d0e0f", "00000000000000000000000000000000", "c11f22f20140505084483597e4370f43" },
    { "4706480851e61be85d74bfb3fd956185", "83a2f8a288641fb9a4e9a5cc2f131c7d", "ee54d13ebcae706d226bc3142cd40d4a" },
    { "28dbc3bc49ffd87dcfa509b11d422be7", "b41e6be2eba84a148e2eed84593c5ec7", "9b9b7bfcd1813cb95d0b3618f40f5122" },
};

TEST(SeedCore, MeetsRfc4269Vectors)
{
    for (const auto& c : kRfc4269) {
        uint32_t rk[seed::kRoundKeyWords];
        seed::KeySchedule(FromHex(c.key).data(), rk);
        Bytes block = FromHex(c.plain);
        // Works in place: the block now holds the cipher bytes, which DecryptBlock then turns back
        // with the same round keys in the same order.
        seed::EncryptBlock(rk, block.data());
        EXPECT_EQ(ToHex(block), c.cipher) << c.key;
        seed::DecryptBlock(rk, block.data());
        EXPECT_EQ(ToHex(block), c.plain) << c.key;
    }
}

TEST(SeedCore, AgreesWithCryptopp)
{
    // The fixed seed gives the same 64 pairs of key and block on every run, so a failing index can
    // be repeated.
    std::mt19937 rng(23);
    for (int i = 0; i < 64; ++i) {
        Bytes key = RandomBytes(rng, 16);
        Bytes block = RandomBytes(rng, 16);
        uint8_t theirs[16];
        // Crypto++ must go first, as it writes to a separate buffer while seed::EncryptBlock
        // overwrites the input.
        CryptoPP::SEED::Encryption(key.data(), 16).ProcessBlock(block.data(), theirs);
        uint32_t rk[seed::kRoundKeyWords];
        seed::KeySchedule(key.data(), rk);
        seed::EncryptBlock(rk, block.data());
        ASSERT_EQ(ToHex(block), ToHex(theirs, 16)) << i;
    }
}

TEST(CSeed, AllZeroKeyBytesMeetTheRfcZeroKeyVector)
{
    CSeed seed;
    const uint8_t zero[4] = {};
    seed.SetRoundKeys(zero);
    Bytes block = FromHex(kRfc4269[0].plain);
    seed.EncryptBlock(block.data());
    EXPECT_EQ(ToHex(block), kRfc4269[0].cipher);
    seed.DecryptBlock(block.data());
    EXPECT_EQ(ToHex(block), kRfc4269[0].plain);
}

TEST(CSeed, UnsetKeyEnciphersWithZeroRoundKeys)
{
    CSeed fresh;
    Bytes a(16, 0x5a), b(16, 0x5a);
    fresh.EncryptBlock(a.data());
    // These zeros are the round keys themselves and KeySchedule never runs. That differs from
    // calling SetRoundKeys with zero bytes, where the schedule mixes in its constants.
    uint32_t zero[seed::kRoundKeyWords] = {};
    seed::EncryptBlock(zero, b.data());
    EXPECT_EQ(a, b);
}

// The four key bytes sit at the top of the four big-endian key words.
TEST(CSeed, RoundKeysComeFromFourKeyBytes)
{
    const uint8_t k[4] = { 0x11, 0x22, 0x33, 0x44 };
    CSeed seed;
    seed.SetRoundKeys(k);
    uint32_t rk[seed::kRoundKeyWords];
    seed::KeySchedule(FromHex("11000000220000003300000044000000").data(), rk);
    // Equal cipher blocks stand for equal round keys, since the test compares the keys only
    // through their effect.
    Bytes a(16, 7), b(16, 7);
    seed.EncryptBlock(a.data());
    seed::EncryptBlock(rk, b.data());
    EXPECT_EQ(a, b);
}

// Each key byte starts at 1, and the character at position i is multiplied into byte i % 4, modulo
// 256. The terminator takes part as a factor 0, so a text of length n always clears byte n % 4:
// "abcd" has its terminator at position 4 and loses byte 0, "abcde" loses byte 1.
TEST(CSeed, KeyFromTextMultipliesBytesByPositionAndEndsWithTheTerminator)
{
    struct Case {
        const char* text;
        uint8_t key[4];
    } cases[] = {
        { "", { 0, 1, 1, 1 } }, { "abc", { 97, 98, 99, 0 } }, { "abcd", { 0, 98, 99, 100 } }, // 97 * 0
        { "abcde", { 69, 0, 99, 100 } }, // 97 * 101 mod 256, 98 * 0
        { "\xff\xff\xff\xff\xff", { 1, 0, 255, 255 } }, // 255 * 255 mod 256 = 1
    };
    for (const auto& c : cases) {
        CSeed fromText, fromBytes;
        fromText.SetKeyFromText(c.text);
        fromBytes.SetRoundKeys(c.key);
        Bytes a(16, 1), b(16, 1);
        fromText.EncryptBlock(a.data());
        fromBytes.EncryptBlock(b.data());
        EXPECT_EQ(a, b) << '"' << c.text << '"';
    }
}

TEST(CSeed, KeyTextsWithEqualProductsPerPositionGiveTheSameKey)
{
    CSeed a, b, c;
    a.SetKeyFromText("abcde");
    b.SetKeyFromText("ebcda"); // position 0 gets 'e' * 'a' as well
    // Position 0 gets 97 * 102 mod 256 = 166 here, against 97 * 101 mod 256 = 69 for the other two
    // texts.
    c.SetKeyFromText("abcdf");
    Bytes text = AsBytes("secret");
    HexText ha(a.EncryptToHex(text.data(), 6));
    HexText hb(b.EncryptToHex(text.data(), 6));
    HexText hc(c.EncryptToHex(text.data(), 6));
    EXPECT_STREQ(ha.get(), hb.get());
    EXPECT_STRNE(ha.get(), hc.get());
}

TEST(CSeed, HexLengthIs32DigitsPerStartedBlock)
{
    CSeed seed;
    seed.SetKeyFromText("key");
    Bytes data(40, 'x');
    struct Case {
        int length;
        size_t digits;
    } cases[] = { { 0, 0 }, { 1, 32 }, { 15, 32 }, { 16, 32 }, { 17, 64 }, { 32, 64 }, { 33, 96 } };
    for (const auto& c : cases) {
        HexText hex(seed.EncryptToHex(data.data(), c.length));
        ASSERT_TRUE(hex) << c.length;
        EXPECT_EQ(std::strlen(hex.get()), c.digits) << c.length;
        EXPECT_EQ(std::strspn(hex.get(), "0123456789ABCDEF"), c.digits) << c.length;
    }
    EXPECT_EQ(seed.EncryptToHex(data.data(), -1), nullptr);
}

// Each group of four cipher bytes is written as a little-endian number: last byte first.
TEST(CSeed, HexShowsEachFourByteGroupLastByteFirst)
{
    CSeed seed;
    seed.SetKeyFromText("order");
    // Exactly 16 bytes, so no padding enters and a single EncryptBlock call yields the same cipher
    // bytes.
    Bytes plain = AsBytes("sixteen byte msg");
    HexText hex(seed.EncryptToHex(plain.data(), 16));
    Bytes block = plain;
    seed.EncryptBlock(block.data());
    std::string expected;
    for (int group = 0; group < 4; ++group) {
        // Group 0 gives bytes 3, 2, 1, 0 and group 1 gives 7, 6, 5, 4; the groups themselves stay
        // in order.
        for (int i = 3; i >= 0; --i)
            expected += ToHex(&block[4 * group + i], 1);
    }
    // ToHex writes lower case, EncryptToHex upper case.
    for (auto& ch : expected)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(hex.get(), expected);
}

TEST(CSeed, RoundTripGivesTextZeroPaddedPlusTwo)
{
    CSeed seed;
    seed.SetKeyFromText("로그인 key");
    for (int length : { 0, 1, 15, 16, 17, 40 }) {
        std::mt19937 rng(length);
        Bytes plain = RandomBytes(rng, length);
        for (auto& b : plain)
            b |= 1; // no zero bytes, so the text's end is the padding's start
        HexText hex(seed.EncryptToHex(plain.data(), length));
        int size = -1;
        PlainBuffer back(seed.DecryptFromHex(hex.get(), size));
        ASSERT_TRUE(back);
        // Rounds up to whole blocks: 17 bytes make 2 blocks, so the size is 34 and indices 17 to
        // 33 must be zero. Length 0 makes no block and leaves just the two extra zero bytes. The
        // reported size is therefore not the length of the text.
        int blocks = (length + 15) / 16;
        EXPECT_EQ(size, blocks * 16 + 2) << length;
        EXPECT_EQ(Bytes(back.get(), back.get() + length), plain);
        for (int i = length; i < size; ++i)
            EXPECT_EQ(back.get()[i], 0) << length << " at " << i;
    }
}

TEST(CSeed, PartialGroupsOfDigitsAreIgnored)
{
    CSeed seed;
    seed.SetKeyFromText("k");
    Bytes plain = AsBytes("0123456789abcdef");
    HexText hex(seed.EncryptToHex(plain.data(), 16));

    int size = -1;
    // One digit short of a block means no block is decrypted, and only the two closing zero bytes
    // remain.
    PlainBuffer shortText(seed.DecryptFromHex(std::string(hex.get(), 31).c_str(), size));
    EXPECT_EQ(size, 2);
    EXPECT_EQ(shortText.get()[0], 0);
    EXPECT_EQ(shortText.get()[1], 0);

    // The 33rd digit is dropped: one block plus two gives 18.
    PlainBuffer longer(seed.DecryptFromHex((std::string(hex.get()) + "F").c_str(), size));
    EXPECT_EQ(size, 18);
    EXPECT_EQ(std::memcmp(longer.get(), plain.data(), 16), 0);

    // Null input differs from input without a full block: no buffer comes back, and size is set to
    // 0, not 2.
    EXPECT_EQ(seed.DecryptFromHex(nullptr, size), nullptr);
    EXPECT_EQ(size, 0);
}

TEST(CSeed, EqualAlignedBlocksGiveEqualDigits)
{
    CSeed seed;
    seed.SetKeyFromText("ecb");
    // Each half is exactly 16 bytes, so the shared text fills the second block in both buffers.
    // Blocks are enciphered independently, without position or chaining, so the digits from offset
    // 32 on agree.
    Bytes a = AsBytes("first block 0001shared block 002");
    Bytes b = AsBytes("other block 0002shared block 002");
    HexText ha(seed.EncryptToHex(a.data(), 32));
    HexText hb(seed.EncryptToHex(b.data(), 32));
    EXPECT_NE(std::string(ha.get(), 32), std::string(hb.get(), 32));
    EXPECT_EQ(std::string(ha.get() + 32), std::string(hb.get() + 32));
}

TEST(CSeed, HexToWordReadsDigitsOfEitherCase)
{
    // The first digit is the most significant, so the text reads like the number. This matches the
    // last-byte-first groups that EncryptToHex writes.
    struct Case {
        const char* digits;
        uint32_t value;
    } cases[] = {
        { "00000000", 0 },
        { "FFFFFFFF", 0xffffffff },
        { "0123ABCD", 0x0123abcd },
        { "89EF4567", 0x89ef4567 },
        { "ffffffff", 0xffffffff },
        { "0123abcd", 0x0123abcd },
        { "aBcDeF09", 0xabcdef09 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSeed::HexToWord(c.digits), c.value) << c.digits;
}

TEST(CSeed, DecryptFromHexReadsLowerCaseText)
{
    CSeed seed;
    seed.SetKeyFromText("case");
    Bytes plain = AsBytes("a value typed back in lower case");
    HexText hex(seed.EncryptToHex(plain.data(), static_cast<int>(plain.size())));
    std::string lower(hex.get());
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Guards the test itself: digits without any letter would be unchanged by tolower and prove
    // nothing about case.
    ASSERT_NE(lower, std::string(hex.get()));
    int size = 0;
    PlainBuffer back(seed.DecryptFromHex(lower.c_str(), size));
    ASSERT_NE(back, nullptr);
    // Compares only the original 32 bytes, as the buffer goes on with the two extra zeros.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back.get()), plain.size()), std::string(plain.begin(), plain.end()));
}

TEST(CSeed, RemoveDigitPadding)
{
    // The last character, if a digit, tells how many bytes to cut, itself included. "abcde3" has 6
    // bytes, so 3 remain and the cut ones are zeroed in place. With a count of 0, a count above
    // the length or no digit, the buffer and its length stay as they are.
    struct Case {
        std::string buffer;
        int result;
        std::string after;
    } cases[] = {
        { "abcde3", 3, std::string("abc\0\0\0", 6) },
        { "abc0", 4, "abc0" },
        { "ab9", 3, "ab9" }, // counts more bytes than there are
        { "abcX", 4, "abcX" }, // no digit
        { "", 0, "" },
    };
    for (auto c : cases) {
        Bytes buffer(c.buffer.begin(), c.buffer.end());
        EXPECT_EQ(CSeed::RemoveDigitPadding(buffer.data(), static_cast<int>(buffer.size())), c.result) << c.buffer;
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), c.after) << c.buffer;
    }
}

} // namespace
