/*
 * Checks the SHA-2 functions for 224, 256, 384 and 512 bits against fixed digests, against
 * Crypto++ and against each other. A message goes either through one call or through Sha2Begin,
 * any number of Sha2Update calls and Sha2End, with Sha2Context carrying the state between them.
 * The generic entries take the size as a number and answer 0, or 1 for a size they do not know;
 * the remaining tests pin that choice and what a refusal leaves untouched.
 */
#include "common/crypto/Sha2.h"

#include "TestHex.h"

#include <cryptopp/sha.h>
#include <gtest/gtest.h>

#include <string>

using namespace common;

using namespace commontest;

namespace {

// The numbers in the names are lengths in bits. These 56 bytes plus the 0x80 byte and the 8-byte
// length make 65, one more than a 64-byte block, so padding needs a second block. Likewise 112 + 1
// + 16 = 129 overflows the 128-byte block of the wider variants.
const std::string kMsg448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const std::string kMsg896 = "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlm"
                            "nopqrsmnopqrstnopqrstu";
// Fills exactly 15625 blocks of 64 bytes, but 7812 and a half blocks of 128.
const std::string kMillionA(1000000, 'a');

std::string Digest(unsigned bits, const std::string& message)
{
    uint8_t digest[64] = {};
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not compile
    // in a function that returns a string.
    EXPECT_EQ(Sha2Digest(digest, bits, reinterpret_cast<const uint8_t*>(message.data()), message.size()), 0);
    return ToHex(digest, bits / 8);
}

TEST(Sha2, MeetsPublishedVectors)
{
    struct Case {
        unsigned bits;
        const std::string* message;
        const char* digest;
    };
    // The cases hold pointers to the messages, so these strings have to be named objects that
    // outlive the table.
    const std::string abc = "abc";
    const std::string empty;
    const Case cases[] = {
        { 224, &abc, "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7" },
        { 224, &empty, "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f" },
        { 224, &kMsg448, "75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525" },
        { 224, &kMillionA, "20794655980c91d8bbb4c1ea97618a4bf03f42581948b2ee4ee7ad67" },
        { 256, &abc, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { 256, &empty, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { 256, &kMsg448, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
        { 256, &kMillionA, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0" },
        { 384, &abc,
            "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7" },
        { 384, &empty,
            "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b" },
        { 384, &kMsg896,
            "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039" },
        { 384, &kMillionA,
            "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985" },
        { 512, &abc,
            "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d442364"
            "3ce80e2a9ac94fa54ca49f" },
        { 512, &empty,
            "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47"
            "417a81a538327af927da3e" },
        { 512, &kMsg896,
            "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6"
            "dd26545e96e55b874be909" },
        { 512, &kMillionA,
            "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb009c5c2c"
            "49aa2e4eadb217ad8cc09b" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Digest(c.bits, *c.message), c.digest) << c.bits << " over " << c.message->size() << " bytes";
}

TEST(Sha2, Sha256BufferIsSha256)
{
    uint8_t digest[32] = {};
    Sha256Buffer(reinterpret_cast<const uint8_t*>("abc"), 3, digest);
    EXPECT_EQ(ToHex(digest, 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // A null pointer is accepted together with length 0 and gives the digest of the empty message.
    // Reusing the buffer also shows that the earlier result is fully replaced.
    Sha256Buffer(nullptr, 0, digest);
    EXPECT_EQ(ToHex(digest, 32), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// Every length around the block and length-field boundaries of both widths, against Crypto++.
TEST(Sha2, AgreesWithCryptoppForEveryLengthUpTo300)
{
    std::mt19937 rng(7);
    Bytes data = RandomBytes(rng, 300);
    // The bound is inclusive, so all 300 bytes are hashed too. The range crosses 55 to 56 and 111
    // to 112, where the padding spills into another block, as well as 64 and 128, where a block is
    // just full.
    for (size_t n = 0; n <= data.size(); ++n) {
        uint8_t ours[64];
        uint8_t theirs[64];
        Sha224Digest(ours, data.data(), n);
        CryptoPP::SHA224().CalculateDigest(theirs, data.data(), n);
        // Only the digest's own length is compared, since the bytes behind it are unset or left
        // from a longer digest of the previous round.
        ASSERT_EQ(ToHex(ours, 28), ToHex(theirs, 28)) << n;
        Sha256Digest(ours, data.data(), n);
        CryptoPP::SHA256().CalculateDigest(theirs, data.data(), n);
        ASSERT_EQ(ToHex(ours, 32), ToHex(theirs, 32)) << n;
        Sha384Digest(ours, data.data(), n);
        CryptoPP::SHA384().CalculateDigest(theirs, data.data(), n);
        ASSERT_EQ(ToHex(ours, 48), ToHex(theirs, 48)) << n;
        Sha512Digest(ours, data.data(), n);
        CryptoPP::SHA512().CalculateDigest(theirs, data.data(), n);
        ASSERT_EQ(ToHex(ours, 64), ToHex(theirs, 64)) << n;
    }
}

TEST(Sha2, UpdatesInPiecesMatchOneCall)
{
    std::mt19937 rng(11);
    // 517 is 8 * 64 + 5 and also 4 * 128 + 5, so both block widths end with a partial block.
    Bytes data = RandomBytes(rng, 517);
    for (unsigned bits : { 224u, 256u, 384u, 512u }) {
        uint8_t whole[64];
        ASSERT_EQ(Sha2Digest(whole, bits, data.data(), data.size()), 0);
        // The sizes lie just below, at and just above both block lengths, so pieces fill the
        // buffered block exactly, leave it short or run over its end.
        for (size_t piece : { 1u, 3u, 55u, 63u, 64u, 65u, 111u, 127u, 128u, 129u }) {
            Sha2Context ctx;
            ASSERT_EQ(Sha2Begin(bits, ctx), 0);
            // The last piece is cut to what is left: with pieces of 64, eight full ones are
            // followed by one of 5 bytes.
            for (size_t at = 0; at < data.size(); at += piece)
                Sha2Update(data.data() + at, std::min(piece, data.size() - at), ctx);
            uint8_t pieces[64];
            // Sha2End gets no size; the context knows it from Sha2Begin.
            Sha2End(pieces, ctx);
            EXPECT_EQ(ToHex(pieces, bits / 8), ToHex(whole, bits / 8)) << bits << " in pieces of " << piece;
        }
    }
}

TEST(Sha2, BeginSelectsBySizeInBitsOrBytes)
{
    // Bits and bytes cannot be confused: the largest size in bytes is 64 and the smallest in bits
    // is 224.
    struct Case {
        unsigned size;
        int result;
        uint32_t digestLength;
    } cases[] = {
        { 224, 0, 28 },
        { 28, 0, 28 },
        { 256, 0, 32 },
        { 32, 0, 32 },
        { 384, 0, 48 },
        { 48, 0, 48 },
        { 512, 0, 64 },
        { 64, 0, 64 },
        { 160, 1, 99 },
        { 20, 1, 99 },
        { 0, 1, 99 },
        { 1, 1, 99 },
    };
    for (const auto& c : cases) {
        Sha2Context ctx;
        // A marker that no variant uses. After a refused size it must still be there, which shows
        // that Sha2Begin left the length alone.
        ctx.digestLength = 99;
        EXPECT_EQ(Sha2Begin(c.size, ctx), c.result) << c.size;
        EXPECT_EQ(ctx.digestLength, c.digestLength) << c.size;
    }
}

TEST(Sha2, DigestOfUnknownSizeWritesNothing)
{
    uint8_t digest[64];
    // The fill makes any write visible. Since a refused call leaves the old content in place, only
    // the return value tells the caller that there is no digest.
    std::fill(std::begin(digest), std::end(digest), 0xa5);
    EXPECT_EQ(Sha2Digest(digest, 160, reinterpret_cast<const uint8_t*>("abc"), 3), 1);
    for (uint8_t b : digest)
        EXPECT_EQ(b, 0xa5);
}

TEST(Sha2, GenericEntryMatchesTheNamedFunctions)
{
    const auto* abc = reinterpret_cast<const uint8_t*>("abc");
    uint8_t named[64];
    uint8_t generic[64];
    Sha224Digest(named, abc, 3);
    // Passes the size in bytes, so the byte form is covered through Sha2Digest as well and not
    // just through Sha2Begin.
    Sha2Digest(generic, 28, abc, 3);
    EXPECT_EQ(ToHex(named, 28), ToHex(generic, 28));
    Sha384Digest(named, abc, 3);
    Sha2Digest(generic, 48, abc, 3);
    EXPECT_EQ(ToHex(named, 48), ToHex(generic, 48));
}

} // namespace
