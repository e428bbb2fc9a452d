/*
 * Checks AES and wide-block Rijndael at three levels: the rijndael round-key and block functions,
 * the CRijndael2 and RijndaelCipher classes, and the buffer functions that take a key and a whole
 * buffer. Expected bytes come from published vectors, from Crypto++ run on the same input, or from
 * a bitwise reference written here. The random generators have fixed seeds, so a failure repeats
 * with the same bytes. CRijndael2 carries its chain from call to call and throws on misuse;
 * RijndaelCipher restarts from its stored iv and returns codes. EncryptBlocks and DecryptBlocks
 * count in bits, the other calls in bytes.
 */
#include "common/crypto/AesBuffer.h"
#include "common/crypto/CRijndael2.h"
#include "common/crypto/RijndaelCipher.h"
#include "common/crypto/RijndaelCore.h"

#include "TestHex.h"

#include <cryptopp/aes.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <cstring>
#include <stdexcept>
#include <string>

using namespace common;

using namespace commontest;

namespace {

// Counts up from zero, so Sequence(4) is 00 01 02 03. This one pattern serves as the FIPS 197 key
// at 16, 24 and 32 bytes and as the SP 800-38A iv at 16.
Bytes Sequence(size_t n)
{
    Bytes out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(i);
    return out;
}

// FIPS 197, appendix C: AES-128, AES-192 and AES-256 over the same plain block.
struct Fips197Case {
    int keyBytes;
    // Lower-case hex, because it is compared as text with what ToHex returns.
    const char* cipher;
};
const Fips197Case kFips197[] = {
    { 16, "69c4e0d86a7b0430d8cdb78070b4c55a" },
    { 24, "dda97ca4864cdfe06eaf70a0ec0d7191" },
    { 32, "8ea2b7ca516745bfeafc49904b496089" },
};
const Bytes kFipsPlain = FromHex("00112233445566778899aabbccddeeff");

// A 4-word key with a 4-word block takes 10 rounds, and so 4 * (10 + 1) = 44 round-key words, w[0]
// to w[43]. The key itself fills w[0] to w[3], which makes w[4] the first derived word; w[40] and
// w[43] are the two ends of the last round key.
TEST(RijndaelCore, ExpandsTheFips197Key)
{
    uint32_t w[rijndael::kMaxRoundKeyWords];
    Bytes key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
    ASSERT_EQ(rijndael::ExpandKey(key.data(), 4, 4, w), 10);
    EXPECT_EQ(w[4], 0xa0fafe17u);
    EXPECT_EQ(w[40], 0xd014f9a8u);
    EXPECT_EQ(w[43], 0xb6630ca6u);
}

// Both implementations must reach the same published cipher text, so a slip in either one shows up
// without blaming the other. The key size is streamed into each check to tell which row failed.
TEST(RijndaelCore, TableAndGenericPathsMeetFips197)
{
    for (const auto& c : kFips197) {
        Bytes key = Sequence(c.keyBytes);
        uint32_t enc[rijndael::kMaxRoundKeyWords];
        uint32_t dec[rijndael::kMaxRoundKeyWords];
        // Key and block sizes go in as 32-bit words: 16, 24 and 32 key bytes become 4, 6 and 8,
        // and the block stays at 4.
        int rounds = rijndael::ExpandKey(key.data(), c.keyBytes / 4, 4, enc);
        // Needs the finished encryption schedule as its input. Both decrypting functions below
        // take dec, not enc.
        rijndael::MakeDecryptionKeys(enc, rounds, 4, dec);

        uint8_t fast[16], generic[16], back[16];
        rijndael::Encrypt16(enc, rounds, kFipsPlain.data(), fast);
        rijndael::EncryptGeneric(enc, rounds, 4, kFipsPlain.data(), generic);
        EXPECT_EQ(ToHex(fast, 16), c.cipher) << c.keyBytes;
        EXPECT_EQ(ToHex(generic, 16), c.cipher) << c.keyBytes;
        rijndael::Decrypt16(dec, rounds, fast, back);
        EXPECT_EQ(ToHex(back, 16), ToHex(kFipsPlain)) << c.keyBytes;
        // Writes over the result of Decrypt16, which is why that result is compared before this
        // call.
        rijndael::DecryptGeneric(dec, rounds, 4, fast, back);
        EXPECT_EQ(ToHex(back, 16), ToHex(kFipsPlain)) << c.keyBytes;
    }
}

TEST(CRijndael2, MeetsFips197)
{
    for (const auto& c : kFips197) {
        Bytes key = Sequence(c.keyBytes);
        CRijndael2 aes;
        aes.SetKey(key.data(), CRijndael2::sm_chain0, c.keyBytes, 16);
        uint8_t out[16], back[16];
        aes.EncryptBlock(kFipsPlain.data(), out);
        EXPECT_EQ(ToHex(out, 16), c.cipher);
        aes.DecryptBlock(out, back);
        EXPECT_EQ(ToHex(back, 16), ToHex(kFipsPlain));
        // Key lengths of 16, 24 and 32 bytes give 10, 12 and 14 rounds.
        EXPECT_EQ(aes.GetRounds(), c.keyBytes / 4 + 6);
    }
}

// Covers the nine pairings of key and block length. With no outside vector here for 24-byte and
// 32-byte blocks, the test relies on the round trip, the round count and the cipher text differing
// from the plain text.
TEST(CRijndael2, WideBlocksRoundTripForEveryKeyLength)
{
    std::mt19937 rng(3);
    for (int keyBytes : { 16, 24, 32 }) {
        for (int blockBytes : { 16, 24, 32 }) {
            Bytes key = RandomBytes(rng, keyBytes);
            Bytes chain = RandomBytes(rng, blockBytes);
            // Three blocks, so that chaining has to cross two block boundaries.
            Bytes plain = RandomBytes(rng, blockBytes * 3);
            for (int mode : { CRijndael2::ECB, CRijndael2::CBC, CRijndael2::CFB }) {
                // Two objects are needed because the chain moves with the data: one object would
                // start deciphering from the chain that its own enciphering left behind.
                CRijndael2 enc, dec;
                enc.SetKey(key.data(), chain.data(), keyBytes, blockBytes);
                dec.SetKey(key.data(), chain.data(), keyBytes, blockBytes);
                // The longer of key and block sets the number of rounds: a 16-byte key with a
                // 32-byte block gives 32 / 4 + 6 = 14, not 10.
                EXPECT_EQ(enc.GetRounds(), std::max(keyBytes, blockBytes) / 4 + 6);
                Bytes cipher(plain.size()), back(plain.size());
                enc.EncryptData(plain.data(), cipher.data(), plain.size(), mode);
                // A function that merely copied its input would pass the round trip; this check
                // catches it.
                EXPECT_NE(cipher, plain);
                dec.DecryptData(cipher.data(), back.data(), cipher.size(), mode);
                EXPECT_EQ(back, plain) << keyBytes << "/" << blockBytes << " mode " << mode;
            }
        }
    }
}

// Wider blocks are not AES: a 32-byte block must not just be two AES blocks side by side.
TEST(CRijndael2, WideBlockMixesAcrossTheWholeBlock)
{
    Bytes key = Sequence(32);
    Bytes plain(32, 0);
    CRijndael2 wide;
    wide.SetKey(key.data(), nullptr, 32, 32);
    Bytes a(32), b(32);
    wide.EncryptBlock(plain.data(), a.data());
    // Flips one bit in the last byte, which lies in the second half of the block. Two separate AES
    // blocks would leave bytes 0 to 15 as they were.
    plain[31] ^= 1;
    wide.EncryptBlock(plain.data(), b.data());
    int changedInFirstHalf = 0;
    for (int i = 0; i < 16; ++i)
        changedInFirstHalf += a[i] != b[i];
    // With full mixing a byte stays the same by chance about once in 256, so nearly 16 of the 16
    // bytes should differ. The bound of 8 leaves a wide margin, while side-by-side AES blocks
    // would score 0.
    EXPECT_GT(changedInFirstHalf, 8);
}

TEST(CRijndael2, AgreesWithCryptoppInEveryMode)
{
    std::mt19937 rng(5);
    for (int keyBytes : { 16, 24, 32 }) {
        Bytes key = RandomBytes(rng, keyBytes);
        Bytes iv = RandomBytes(rng, 16);
        Bytes plain = RandomBytes(rng, 16 * 5);
        // Pairs a CRijndael2 mode number with the output that Crypto++ gives for it, so one loop
        // can run the three modes.
        struct Mode {
            int mode;
            Bytes expected;
        };
        Bytes ecb(plain.size()), cbc(plain.size()), cfb(plain.size());
        CryptoPP::ECB_Mode<CryptoPP::AES>::Encryption(key.data(), key.size())
            .ProcessData(ecb.data(), plain.data(), plain.size());
        CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption(key.data(), key.size(), iv.data())
            .ProcessData(cbc.data(), plain.data(), plain.size());
        // Crypto++ feeds back a whole block in CFB unless told otherwise, so this is the 16-byte
        // feedback form and not the 1-bit one that RijndaelCipher offers.
        CryptoPP::CFB_Mode<CryptoPP::AES>::Encryption(key.data(), key.size(), iv.data())
            .ProcessData(cfb.data(), plain.data(), plain.size());
        for (const Mode& m :
            { Mode { CRijndael2::ECB, ecb }, Mode { CRijndael2::CBC, cbc }, Mode { CRijndael2::CFB, cfb } }) {
            CRijndael2 aes;
            aes.SetKey(key.data(), iv.data(), keyBytes, 16);
            // Two calls: the chain carries over from one to the next.
            Bytes out(plain.size());
            // The 80 bytes are split into 32 and 48, both whole blocks, since other lengths are
            // refused.
            aes.EncryptData(plain.data(), out.data(), 32, m.mode);
            aes.EncryptData(plain.data() + 32, out.data() + 32, plain.size() - 32, m.mode);
            EXPECT_EQ(ToHex(out), ToHex(m.expected)) << keyBytes << " mode " << m.mode;

            // A fresh object starts again at the iv; the chain in aes has by now moved on to the
            // end of the message.
            CRijndael2 back;
            back.SetKey(key.data(), iv.data(), keyBytes, 16);
            // With source and target the same, CBC and CFB must keep a cipher block before
            // overwriting it, as the next block is chained to it.
            back.DecryptData(out.data(), out.data(), out.size(), m.mode); // in place
            EXPECT_EQ(out, plain) << keyBytes << " mode " << m.mode;
        }
    }
}

// One block is enough to tell the modes apart: CBC enciphers iv XOR plain, whereas CFB enciphers
// the iv and XORs the plain block onto the result. Each mode gets its own object, because the
// first call would have moved the chain.
TEST(CRijndael2, MeetsSp80038aCbcAndCfbForAes256)
{
    Bytes key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    Bytes iv = Sequence(16);
    Bytes plain = FromHex("6bc1bee22e409f96e93d7e117393172a");
    uint8_t out[16];
    CRijndael2 cbc;
    cbc.SetKey(key.data(), iv.data(), 32, 16);
    cbc.EncryptData(plain.data(), out, 16, CRijndael2::CBC);
    EXPECT_EQ(ToHex(out, 16), "f58c4c04d6e5f1ba779eabfb5f7bfbd6");
    CRijndael2 cfb;
    cfb.SetKey(key.data(), iv.data(), 32, 16);
    cfb.EncryptData(plain.data(), out, 16, CRijndael2::CFB);
    EXPECT_EQ(ToHex(out, 16), "dc7e84bfda79164b7ecd8486985d3860");
}

// Each row runs a call that must throw and compares the message letter for letter, so rewording a
// message breaks this test.
TEST(CRijndael2, ThrowsItsMessages)
{
    Bytes key(32, 7);
    uint8_t block[32] = {};
    struct Case {
        const char* what;
        // The calls are stored, not made, while the table is built; they run inside the try block
        // below. The lambdas hold key and block by reference, which works because both outlive the
        // loop.
        std::function<void()> call;
    } cases[] = {
        { "Empty key", [] { CRijndael2().SetKey(nullptr, nullptr, 32, 16); } },
        { "Incorrect key length", [&] { CRijndael2().SetKey(key.data(), nullptr, 20, 16); } },
        { "Incorrect block length", [&] { CRijndael2().SetKey(key.data(), nullptr, 32, 20); } },
        { "Object not Initialized", [&] { CRijndael2().EncryptBlock(block, block); } },
        { "Object not Initialized", [&] { CRijndael2().DecryptBlock(block, block); } },
        { "Object not Initialized", [&] { CRijndael2().EncryptData(block, block, 16); } },
        { "Data not multiple of Block Size",
            [&] {
                CRijndael2 aes;
                aes.SetKey(key.data(), nullptr, 32, 16);
                // 20 bytes are one block of 16 and a remainder of 4.
                aes.EncryptData(block, block, 20);
            } },
        { "Data not multiple of Block Size",
            [&] {
                CRijndael2 aes;
                aes.SetKey(key.data(), nullptr, 32, 16);
                // Zero is refused as well, although it is arithmetically a multiple of 16.
                aes.DecryptData(block, block, 0);
            } },
        { "Data not multiple of Block Size",
            [&] {
                CRijndael2 aes;
                aes.SetKey(key.data(), nullptr, 32, 24);
                // The block length given to SetKey counts, not a fixed 16: 16 bytes would be one
                // AES block but are less than one block of 24.
                aes.EncryptData(block, block, 16);
            } },
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no exception, expected " << c.what;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.what);
        }
    }
}

// Reference CFB with 1-bit feedback, bit by bit over Crypto++'s AES block function.
Bytes ReferenceCfb1(const Bytes& key, const Bytes& iv, const Bytes& in, bool decrypt)
{
    // The forward cipher serves both directions, since CFB XORs its output onto the data and does
    // not run the data through the cipher.
    CryptoPP::AES::Encryption aes(key.data(), key.size());
    // The shift register starts as the iv and is a copy, so the caller's iv stays unchanged.
    Bytes reg = iv;
    Bytes out(in.size(), 0);
    for (size_t k = 0; k < in.size() * 8; ++k) {
        uint8_t mask[16];
        aes.ProcessBlock(reg.data(), mask);
        // Bits are taken from the top of each byte down. For k = 10 that is byte 1, shifted right
        // by 7 - 2 = 5.
        int inBit = (in[k / 8] >> (7 - k % 8)) & 1;
        int outBit = inBit ^ (mask[0] >> 7);
        // Sets bits by OR, which relies on out starting as zeros.
        out[k / 8] |= static_cast<uint8_t>(outBit << (7 - k % 8));
        // The register takes in cipher bits in both directions: the output bit when enciphering,
        // the input bit when deciphering.
        int feedback = decrypt ? inBit : outBit;
        // Shifts the 16-byte register left by one bit. Going upwards matters, because reg[t + 1]
        // must still hold its old value when its top bit moves into reg[t]. For example, 01 80 at
        // the front turns the first byte into 03.
        for (int t = 0; t < 15; ++t)
            reg[t] = static_cast<uint8_t>((reg[t] << 1) | (reg[t + 1] >> 7));
        reg[15] = static_cast<uint8_t>((reg[15] << 1) | feedback);
    }
    return out;
}

TEST(RijndaelCipher, SetupCodes)
{
    Bytes key(32, 1);
    struct Case {
        // Plain integers rather than enumerators, so that rows can pass values such as mode 3 and
        // direction 2 that Setup must reject.
        int mode, direction;
        const uint8_t* key;
        int keyLength;
        int result;
    } cases[] = {
        { 0, 0, key.data(), 32, 0 },
        { 1, 1, key.data(), 16, 0 },
        { 2, 0, key.data(), 24, 0 },
        { 3, 0, key.data(), 32, RijndaelCipher::RIJNDAEL_UNSUPPORTED_MODE },
        { 0, 2, key.data(), 32, RijndaelCipher::RIJNDAEL_UNSUPPORTED_DIRECTION },
        { 0, 0, key.data(), 20, RijndaelCipher::RIJNDAEL_BAD_KEY },
        { 0, 0, nullptr, 20, RijndaelCipher::RIJNDAEL_BAD_KEY }, // length is checked first
        { 0, 0, nullptr, 32, RijndaelCipher::RIJNDAEL_NO_KEY },
    };
    for (const auto& c : cases) {
        // A new object per row keeps an earlier successful Setup from affecting the next result.
        RijndaelCipher cipher;
        EXPECT_EQ(cipher.Setup(c.mode, c.direction, c.key, c.keyLength), c.result)
            << c.mode << "/" << c.direction << "/" << c.keyLength;
    }
}

TEST(RijndaelCipher, RefusesWhenNotSetUpOrTurnedTheWrongWay)
{
    Bytes key(32, 1);
    uint8_t in[32] = {}, out[48];
    RijndaelCipher none;
    EXPECT_EQ(none.EncryptBlocks(in, 128, out), RijndaelCipher::RIJNDAEL_NOT_INITIALIZED);
    EXPECT_EQ(none.DecryptBlocks(in, 128, out), RijndaelCipher::RIJNDAEL_NOT_INITIALIZED);
    EXPECT_EQ(none.EncryptPadded(in, 16, out), RijndaelCipher::RIJNDAEL_NOT_INITIALIZED);
    EXPECT_EQ(none.DecryptPadded(in, 16, out), RijndaelCipher::RIJNDAEL_NOT_INITIALIZED);

    // A failed Setup must also drop the key from the successful one before it. Otherwise a caller
    // who missed the error would go on enciphering under the old key.
    RijndaelCipher failed;
    EXPECT_EQ(failed.Setup(0, 0, key.data(), 32), 0);
    EXPECT_EQ(failed.Setup(0, 0, key.data(), 20), RijndaelCipher::RIJNDAEL_BAD_KEY);
    EXPECT_EQ(failed.EncryptBlocks(in, 128, out), RijndaelCipher::RIJNDAEL_NOT_INITIALIZED);

    RijndaelCipher enc;
    ASSERT_EQ(enc.Setup(RijndaelCipher::ECB, RijndaelCipher::Encrypt, key.data(), 32), 0);
    EXPECT_EQ(enc.DecryptBlocks(in, 128, out), RijndaelCipher::RIJNDAEL_BAD_DIRECTION);
    EXPECT_EQ(enc.DecryptPadded(in, 16, out), RijndaelCipher::RIJNDAEL_BAD_DIRECTION);
    // On an object set up for the right direction, null input and zero length give 0, meaning
    // nothing was processed, and not an error code.
    EXPECT_EQ(enc.EncryptBlocks(nullptr, 128, out), 0);
    EXPECT_EQ(enc.EncryptBlocks(in, 0, out), 0);
    EXPECT_EQ(enc.EncryptPadded(in, 0, out), 0);

    RijndaelCipher dec;
    ASSERT_EQ(dec.Setup(RijndaelCipher::ECB, RijndaelCipher::Decrypt, key.data(), 32), 0);
    EXPECT_EQ(dec.EncryptBlocks(in, 128, out), RijndaelCipher::RIJNDAEL_BAD_DIRECTION);
    // The same misuse is reported with different codes: EncryptBlocks answers with the direction
    // code, EncryptPadded with the not-initialized one. Callers that compare codes depend on this.
    EXPECT_EQ(dec.EncryptPadded(in, 16, out), RijndaelCipher::RIJNDAEL_NOT_INITIALIZED);
    // 20 bytes are not whole blocks, so they cannot be padded cipher text; zero bytes simply give
    // 0.
    EXPECT_EQ(dec.DecryptPadded(in, 20, out), RijndaelCipher::RIJNDAEL_CORRUPTED_DATA);
    EXPECT_EQ(dec.DecryptPadded(in, 0, out), 0);

    RijndaelCipher cfb;
    ASSERT_EQ(cfb.Setup(RijndaelCipher::CFB1, RijndaelCipher::Encrypt, key.data(), 32), 0);
    // Setup accepts CFB1, but padding is refused in that mode; data goes through EncryptBlocks
    // instead.
    EXPECT_EQ(cfb.EncryptPadded(in, 16, out), RijndaelCipher::RIJNDAEL_UNSUPPORTED_MODE);
}

TEST(RijndaelCipher, BlocksAgreeWithCryptopp)
{
    std::mt19937 rng(9);
    for (int keyBytes : { 16, 24, 32 }) {
        Bytes key = RandomBytes(rng, keyBytes);
        Bytes iv = RandomBytes(rng, 16);
        Bytes plain = RandomBytes(rng, 64);
        Bytes ecb(64), cbc(64);
        CryptoPP::ECB_Mode<CryptoPP::AES>::Encryption(key.data(), key.size()).ProcessData(ecb.data(), plain.data(), 64);
        CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption(key.data(), key.size(), iv.data())
            .ProcessData(cbc.data(), plain.data(), 64);
        for (auto [mode, expected] :
            { std::pair { RijndaelCipher::ECB, ecb }, std::pair { RijndaelCipher::CBC, cbc } }) {
            RijndaelCipher enc, dec;
            ASSERT_EQ(enc.Setup(mode, RijndaelCipher::Encrypt, key.data(), keyBytes, iv.data()), 0);
            ASSERT_EQ(dec.Setup(mode, RijndaelCipher::Decrypt, key.data(), keyBytes, iv.data()), 0);
            Bytes out(64), back(64);
            // Length and result are in bits: 64 * 8 + 5 = 517 holds four blocks of 128, so 512 are
            // done and the last 5 bits are ignored.
            EXPECT_EQ(enc.EncryptBlocks(plain.data(), 64 * 8 + 5, out.data()), 512); // whole blocks only
            EXPECT_EQ(out, expected) << keyBytes << " mode " << mode;
            // The stored iv does not move: a second call gives the same output.
            Bytes again(64);
            enc.EncryptBlocks(plain.data(), 512, again.data());
            EXPECT_EQ(again, expected);
            EXPECT_EQ(dec.DecryptBlocks(out.data(), 512, back.data()), 512);
            EXPECT_EQ(back, plain);
        }
    }
}

TEST(RijndaelCipher, Cfb1MatchesBitwiseReferenceInBothDirections)
{
    std::mt19937 rng(13);
    Bytes key = RandomBytes(rng, 32);
    Bytes iv = RandomBytes(rng, 16);
    Bytes plain = RandomBytes(rng, 48);
    // Expected output from the reference, which shares no cipher code with RijndaelCipher.
    Bytes expected = ReferenceCfb1(key, iv, plain, false);

    RijndaelCipher enc;
    ASSERT_EQ(enc.Setup(RijndaelCipher::CFB1, RijndaelCipher::Encrypt, key.data(), 32, iv.data()), 0);
    Bytes cipher(48);
    EXPECT_EQ(enc.EncryptBlocks(plain.data(), 48 * 8, cipher.data()), 384);
    EXPECT_EQ(ToHex(cipher), ToHex(expected));
    // Tests the reference itself: its deciphering must undo the cipher text that the class
    // produced.
    EXPECT_EQ(ToHex(ReferenceCfb1(key, iv, cipher, true)), ToHex(plain));

    // CFB deciphers with the forward cipher, so both directions must give the plain text back.
    for (int direction : { RijndaelCipher::Encrypt, RijndaelCipher::Decrypt }) {
        RijndaelCipher dec;
        ASSERT_EQ(dec.Setup(RijndaelCipher::CFB1, direction, key.data(), 32, iv.data()), 0);
        Bytes back(48);
        // In this mode DecryptBlocks accepts an object set up for Encrypt, which in ECB is refused
        // with RIJNDAEL_BAD_DIRECTION.
        EXPECT_EQ(dec.DecryptBlocks(cipher.data(), 48 * 8, back.data()), 384);
        EXPECT_EQ(back, plain) << "direction " << direction;
    }
}

TEST(RijndaelCipher, Cfb1MeetsSp80038aForAes256)
{
    Bytes key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    Bytes iv = Sequence(16);
    Bytes plain = FromHex("6bc1bee22e409f96e93d7e117393172a");
    RijndaelCipher enc;
    ASSERT_EQ(enc.Setup(RijndaelCipher::CFB1, RijndaelCipher::Encrypt, key.data(), 32, iv.data()), 0);
    uint8_t out[16];
    // Enciphers the full 128 bits, though just the two bytes covered by the listed bits are
    // compared.
    enc.EncryptBlocks(plain.data(), 128, out);
    // The standard lists the first 16 bits: 1001 0000 0010 1001.
    EXPECT_EQ(out[0], 0x90);
    // The second group of eight bits, 0010 1001, is 0x29; the first, 1001 0000, is 0x90.
    EXPECT_EQ(out[1], 0x29);
}

TEST(RijndaelCipher, PaddedLengthsAndPaddingBytes)
{
    Bytes key(32, 5);
    std::mt19937 rng(17);
    for (int length = 1; length <= 48; ++length) {
        Bytes plain = RandomBytes(rng, length);
        for (int mode : { RijndaelCipher::ECB, RijndaelCipher::CBC }) {
            // raw has the same setup as dec but is used through DecryptBlocks, which leaves the
            // padding in place where it can be inspected.
            RijndaelCipher enc, dec, raw;
            ASSERT_EQ(enc.Setup(mode, RijndaelCipher::Encrypt, key.data(), 32), 0);
            ASSERT_EQ(dec.Setup(mode, RijndaelCipher::Decrypt, key.data(), 32), 0);
            ASSERT_EQ(raw.Setup(mode, RijndaelCipher::Decrypt, key.data(), 32), 0);
            // Padding adds 1 to 16 bytes, so a whole number of blocks still grows: 15 becomes 16,
            // 16 becomes 32 and 48 becomes 64.
            int expected = 16 * (length / 16 + 1);
            Bytes cipher(expected);
            ASSERT_EQ(enc.EncryptPadded(plain.data(), length, cipher.data()), expected) << length;

            Bytes opened(expected);
            ASSERT_EQ(raw.DecryptBlocks(cipher.data(), expected * 8, opened.data()), expected * 8);
            // The value of each padding byte is the number of them: length 17 gives 32 - 17 = 15
            // bytes of value 15.
            int pad = expected - length;
            for (int i = length; i < expected; ++i)
                ASSERT_EQ(opened[i], pad) << length;

            // Has room for the plain text but none for the padding, so DecryptPadded must not
            // write the padding bytes out. For length 1 the target is one byte, although a block
            // of 16 is deciphered.
            Bytes back(length);
            ASSERT_EQ(dec.DecryptPadded(cipher.data(), expected, back.data()), length);
            EXPECT_EQ(back, plain);
        }
    }
}

TEST(RijndaelCipher, ThirtyTwoBytesGainAFullPaddingBlock)
{
    Bytes key(16, 9);
    Bytes plain(32, 'p');
    RijndaelCipher enc, dec;
    ASSERT_EQ(enc.Setup(RijndaelCipher::CBC, RijndaelCipher::Encrypt, key.data(), 16), 0);
    ASSERT_EQ(dec.Setup(RijndaelCipher::CBC, RijndaelCipher::Decrypt, key.data(), 16), 0);
    // Enciphering 32 bytes needs 48 bytes of room, while deciphering those 48 needs just 32.
    uint8_t cipher[48], back[32];
    EXPECT_EQ(enc.EncryptPadded(plain.data(), 32, cipher), 48);
    EXPECT_EQ(dec.DecryptPadded(cipher, 48, back), 32);
}

TEST(RijndaelCipher, BadPaddingIsCorruptedData)
{
    Bytes key(32, 3);
    // Builds a block of fill bytes whose last equalTail bytes are set to last. lastBlock(9, 4, 3)
    // is thirteen 9s and three 4s: the last byte claims four padding bytes, but the fourth from
    // the end is a 9.
    auto lastBlock = [](uint8_t fill, uint8_t last, int equalTail) {
        Bytes block(16, fill);
        for (int i = 16 - equalTail; i < 16; ++i)
            block[i] = last;
        return block;
    };
    struct Case {
        const char* name;
        Bytes plain;
        // Either an error code or the plain length left after the padding: 4 valid padding bytes
        // leave 12, and a block made up of padding leaves 0.
        int result;
    } cases[] = {
        { "last byte 0", lastBlock(0, 0, 1), RijndaelCipher::RIJNDAEL_CORRUPTED_DATA },
        { "last byte 17", lastBlock(17, 17, 16), RijndaelCipher::RIJNDAEL_CORRUPTED_DATA },
        { "last byte 200", lastBlock(200, 200, 16), RijndaelCipher::RIJNDAEL_CORRUPTED_DATA },
        { "4 claimed, 3 equal", lastBlock(9, 4, 3), RijndaelCipher::RIJNDAEL_CORRUPTED_DATA },
        { "4 claimed, 4 equal", lastBlock(9, 4, 4), 12 },
        { "16 of 16", lastBlock(16, 16, 16), 0 },
        { "1", lastBlock(9, 1, 1), 15 },
    };
    for (const auto& c : cases) {
        // raw enciphers without adding padding, so the crafted block reaches DecryptPadded exactly
        // as built.
        RijndaelCipher raw, dec;
        ASSERT_EQ(raw.Setup(RijndaelCipher::ECB, RijndaelCipher::Encrypt, key.data(), 32), 0);
        ASSERT_EQ(dec.Setup(RijndaelCipher::ECB, RijndaelCipher::Decrypt, key.data(), 32), 0);
        uint8_t cipher[16], out[16];
        raw.EncryptBlocks(c.plain.data(), 128, cipher);
        EXPECT_EQ(dec.DecryptPadded(cipher, 16, out), c.result) << c.name;
    }
}

TEST(RijndaelCipher, CbcPaddedAgreesWithCryptoppPkcs)
{
    std::mt19937 rng(21);
    Bytes key = RandomBytes(rng, 32);
    Bytes iv = RandomBytes(rng, 16);
    // Lengths on both sides of a block edge, plus a longer one: 16 grows to 32 and 100 to 112.
    for (int length : { 1, 15, 16, 17, 100 }) {
        Bytes plain = RandomBytes(rng, length);
        std::string theirs;
        CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption cbc(key.data(), key.size(), iv.data());
        // Passing true pumps the whole input through at once, so theirs is complete when the
        // statement ends. The source owns the filter and the filter owns the sink, hence no
        // delete.
        CryptoPP::StringSource(plain.data(), plain.size(), true,
            new CryptoPP::StreamTransformationFilter(cbc, new CryptoPP::StringSink(theirs)));
        RijndaelCipher enc;
        ASSERT_EQ(enc.Setup(RijndaelCipher::CBC, RijndaelCipher::Encrypt, key.data(), 32, iv.data()), 0);
        // Padding adds at most 16 bytes, so this fits before the vector is cut to the returned
        // length.
        Bytes ours(length + 16);
        int n = enc.EncryptPadded(plain.data(), length, ours.data());
        ours.resize(n);
        EXPECT_EQ(ToHex(ours), ToHex(AsBytes(theirs))) << length;
    }
}

// --- buffer functions

TEST(AesBuffer, EcbLengthsRoundUpToBlocks)
{
    // Unlike EncryptPadded, whole blocks gain nothing here: 16 stays 16 and 32 stays 32. Zero is
    // the exception, as it still gives one block.
    struct Case {
        int length;
        int result;
    } cases[] = { { 0, 16 }, { 1, 16 }, { 15, 16 }, { 16, 16 }, { 17, 32 }, { 31, 32 }, { 32, 32 }, { 33, 48 } };
    Bytes data(40, 'd');
    for (const auto& c : cases) {
        Bytes out(48, 0xee);
        EXPECT_EQ(AesEncryptBuffer("key", data.data(), c.length, out.data(), 48), c.result) << c.length;
    }
}

// The cipher is AES-256 in ECB over the zero-padded data, under the key text padded to 32 bytes.
TEST(AesBuffer, EcbIsAes256OverZeroPaddedData)
{
    // In UTF-8 the two Hangul letters take 3 bytes each, so the text has 12 + 6 + 10 = 28 bytes
    // and rounds up to 32.
    std::string plain = "saved login 정보 17+ bytes";
    Bytes out(64);
    int n = AesEncryptBuffer(
        "short key", reinterpret_cast<const uint8_t*>(plain.data()), static_cast<int>(plain.size()), out.data(), 64);
    ASSERT_EQ(n, 32);

    Bytes key(32, 0);
    std::memcpy(key.data(), "short key", 9);
    Bytes padded(32, 0);
    std::memcpy(padded.data(), plain.data(), plain.size());
    Bytes expected(32);
    CryptoPP::ECB_Mode<CryptoPP::AES>::Encryption(key.data(), 32).ProcessData(expected.data(), padded.data(), 32);
    out.resize(n);
    EXPECT_EQ(ToHex(out), ToHex(expected));
}

TEST(AesBuffer, KeyTextIsCutAt32Characters)
{
    const std::string base(32, 'k');
    Bytes data = AsBytes("the same data");
    Bytes a(16), b(16), c(16);
    AesEncryptBuffer((base + "one").c_str(), data.data(), 13, a.data(), 16);
    AesEncryptBuffer((base + "two").c_str(), data.data(), 13, b.data(), 16);
    // Changes character 32, the last one that counts, to show that the cut is not made too early.
    // The other two keys differ just from character 33 on.
    AesEncryptBuffer((base.substr(0, 31) + "x").c_str(), data.data(), 13, c.data(), 16);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(AesBuffer, EmptyDataGivesOneBlockOfZeros)
{
    Bytes out(16), block(16);
    // Null data is accepted when the length is 0.
    ASSERT_EQ(AesEncryptBuffer("k", nullptr, 0, out.data(), 16), 16);
    Bytes key(32, 0);
    key[0] = 'k';
    Bytes zeros(16, 0);
    CryptoPP::ECB_Mode<CryptoPP::AES>::Encryption(key.data(), 32).ProcessData(block.data(), zeros.data(), 16);
    EXPECT_EQ(out, block);
}

TEST(AesBuffer, DecryptReturnsTheTextAndItsLength)
{
    for (std::string text :
        { std::string("a"), std::string("exactly 16 bytes"), std::string("a longer text of 37 bytes, not round") }) {
        Bytes cipher(64);
        int n = AesEncryptBuffer(
            "pass", reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()), cipher.data(), 64);
        // Filled with 0xcc so that a missing terminator shows. The 16-byte text has no zero
        // padding in its cipher block, so the zero at plain[16] must be written by
        // AesDecryptBuffer itself.
        Bytes plain(n + 1, 0xcc);
        EXPECT_EQ(AesDecryptBuffer("pass", cipher.data(), n, plain.data(), n + 1), static_cast<int>(text.size()));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(plain.data())), text);
    }
}

TEST(AesBuffer, DecryptCutsAtAZeroByte)
{
    const uint8_t data[] = { 'a', 'b', 0, 'c', 'd' };
    Bytes cipher(16), plain(17);
    AesEncryptBuffer("k", data, 5, cipher.data(), 16);
    // The result is the length up to the first zero byte, here 2 of the 5 bytes. Zero padding
    // cannot be told from zero bytes in the data, so this pair suits text and not binary data.
    EXPECT_EQ(AesDecryptBuffer("k", cipher.data(), 16, plain.data(), 17), 2);
}

// The length scan stays inside the deciphered bytes even when the output buffer is exactly
// their size and holds no zero byte (ASan reports any read beyond it).
TEST(AesBuffer, DecryptLengthScanStaysInsideTheBuffer)
{
    // Two full blocks without a zero byte: there is no padding to stop the length scan.
    Bytes text(32, 'z');
    Bytes cipher(32);
    ASSERT_EQ(AesEncryptBuffer("k", text.data(), 32, cipher.data(), 32), 32);
    auto* exact = static_cast<uint8_t*>(std::malloc(32));
    EXPECT_EQ(AesDecryptBuffer("k", cipher.data(), 32, exact, 32), 32);
    EXPECT_EQ(std::memcmp(exact, text.data(), 32), 0);
    std::free(exact);
}

TEST(AesBuffer, RefusesAnOutputBufferThatIsTooSmall)
{
    Bytes data(17, 'q');
    // A heap block of exactly 20 bytes lets ASan report a write past its end.
    auto* small = static_cast<uint8_t*>(std::malloc(20)); // 32 needed
    EXPECT_EQ(AesEncryptBuffer("k", data.data(), 17, small, 20), 0);
    EXPECT_EQ(AesDecryptBuffer("k", data.data(), 17, small, 20), 0);
    std::free(small);
}

TEST(AesBuffer, CbcRoundTripsAndUsesTheKeyAsDefaultIv)
{
    // Bytes 100 to 131 are distinct, so an iv taken from another part of the key, or of zeros,
    // would change the output.
    Bytes key(32);
    for (int i = 0; i < 32; ++i)
        key[i] = static_cast<uint8_t>(100 + i);
    Bytes plain = AsBytes("cbc buffer text of some length");

    // The CBC functions allocate the output and hand it to the caller, who releases it with
    // std::free.
    uint8_t* withoutIv = nullptr;
    uint8_t* withKeyIv = nullptr;
    int lengthA = 0, lengthB = 0;
    ASSERT_EQ(AesCbcEncryptBuffer(key.data(), plain.data(), static_cast<int>(plain.size()), &withoutIv, &lengthA), 1);
    ASSERT_EQ(
        AesCbcEncryptBuffer(key.data(), plain.data(), static_cast<int>(plain.size()), &withKeyIv, &lengthB, key.data()),
        1);
    // 30 bytes of text and 2 of padding.
    EXPECT_EQ(lengthA, 32);
    EXPECT_EQ(ToHex(withoutIv, lengthA), ToHex(withKeyIv, lengthB));

    uint8_t* back = nullptr;
    int backLength = 0;
    // With no iv given, deciphering must fall back on the same default, or the first block would
    // come out wrong.
    ASSERT_EQ(AesCbcDecryptBuffer(key.data(), withoutIv, lengthA, &back, &backLength), 1);
    EXPECT_EQ(Bytes(back, back + backLength), plain);
    std::free(withoutIv);
    std::free(withKeyIv);
    std::free(back);
}

TEST(AesBuffer, CbcFailuresLeaveNoBuffer)
{
    Bytes key(32, 1);
    Bytes data(16, 2);
    uint8_t* out = reinterpret_cast<uint8_t*>(&key); // must be reset to null
    // A marker value: the failing calls must leave the length untouched, which is checked at the
    // end.
    int length = -5;
    // Empty input is an error here, whereas AesEncryptBuffer turns it into one block.
    EXPECT_EQ(AesCbcEncryptBuffer(key.data(), data.data(), 0, &out, &length), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(AesCbcEncryptBuffer(nullptr, data.data(), 16, &out, &length), 0);
    EXPECT_EQ(out, nullptr);
    // 16 bytes that do not end in valid padding.
    EXPECT_EQ(AesCbcDecryptBuffer(key.data(), data.data(), 16, &out, &length), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(AesCbcDecryptBuffer(key.data(), data.data(), 15, &out, &length), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(length, -5);
}

} // namespace
