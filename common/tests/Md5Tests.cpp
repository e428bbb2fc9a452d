/*
 * Checks the MD5 of a block of memory against known digests, then uses it as the reference for the
 * MD5 of a file. The file function returns 0 and fills the sixteen bytes, or returns 1 and leaves
 * them alone. Files are written under the test's temporary folder, and digests are compared as
 * lowercase hex text.
 */
#include "common/crypto/Md5.h"

#include "TempEnv.h"
#include "TestHex.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace common;

using namespace commontest;

namespace {

// Padding adds one byte and an eight-byte length, and the total must be a multiple of 64. So 55
// bytes fill one block exactly (55 + 1 + 8), 56 need a second one, 119 fill two and 120 need a
// third.
TEST(Md5, BufferMeetsRfc1321Suite)
{
    struct Case {
        std::string message;
        const char* digest;
    } cases[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "a", "0cc175b9c0f1b6a831c399e269772661" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            "57edf4a22be3c955ac49da2e2107b67a" },
        // Bytes with the high bit set, at the lengths where the padding takes one block or two.
        { std::string(55, '\xFF'), "fd696aa639acaba9ce0e0964028fbe81" },
        { std::string(56, '\xFF'), "74444b7e7b01632f3277365c8ca35ec2" },
        { std::string(63, '\xFF'), "2e8381ef75aa4df05c31143466ecc2a8" },
        { std::string(64, '\xFF'), "aabd2b2a451504e119a243d8e775fdad" },
        { std::string(119, '\xFF'), "091a3f536c65cb7a219d167ca4f11ac9" },
        { std::string(120, '\xFF'), "cbe6d15e968dc8757f8e69ed60fa2450" },
    };
    for (const auto& c : cases) {
        uint8_t digest[16];
        BufferMd5(reinterpret_cast<const uint8_t*>(c.message.data()), c.message.size(), digest);
        EXPECT_EQ(ToHex(digest, 16), c.digest) << c.message.size() << " bytes";
    }
}

class FileMd5Test : public glimmora::test::TempEnvTest { };

TEST_F(FileMd5Test, MatchesBufferMd5OfTheContents)
{
    // The fixed seed gives the same bytes on each run, so a failure can be repeated. 300000 is not
    // a multiple of 64: the last 32 bytes are left for the final block.
    std::mt19937 rng(1);
    struct Case {
        const char* name;
        Bytes contents;
    } cases[] = {
        { "empty.bin", {} },
        { "abc.txt", AsBytes("abc") },
        { "big.bin", RandomBytes(rng, 300000) },
    };
    for (const auto& c : cases) {
        auto path = tempDir() / c.name;
        glimmora::test::WriteFile(path, std::string(c.contents.begin(), c.contents.end()));
        uint8_t fromFile[16], fromBuffer[16];
        // Stops the test here on failure, since fromFile would otherwise be compared without
        // having been filled.
        ASSERT_EQ(FileMd5(path.c_str(), fromFile), 0) << c.name;
        BufferMd5(c.contents.data(), c.contents.size(), fromBuffer);
        EXPECT_EQ(ToHex(fromFile, 16), ToHex(fromBuffer, 16)) << c.name;
    }
}

TEST_F(FileMd5Test, EmptyFileGivesTheEmptyMessageDigest)
{
    auto path = tempDir() / "empty";
    glimmora::test::WriteFile(path, "");
    uint8_t digest[16];
    ASSERT_EQ(FileMd5(path.c_str(), digest), 0);
    // Compared with the published digest rather than with BufferMd5, so a mistake shared by both
    // functions would still show.
    EXPECT_EQ(ToHex(digest, 16), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(FileMd5Test, BackslashesSeparateFolders)
{
    auto path = tempDir() / "update" / "setup.exe";
    glimmora::test::WriteFile(path, "abc");
    // On Linux a backslash is an ordinary character in a file name, so this path opens only if
    // FileMd5 turns it into a separator. The digest expected is that of "abc".
    std::string windowsStyle = (tempDir() / "update").string() + "\\setup.exe";
    uint8_t digest[16];
    ASSERT_EQ(FileMd5(windowsStyle.c_str(), digest), 0);
    EXPECT_EQ(ToHex(digest, 16), "900150983cd24fb0d6963f7d28e17f72");
}

// No digest for what cannot be read: the output stays as it was and nothing is thrown.
TEST_F(FileMd5Test, UnreadableNamesGiveNoDigest)
{
    std::filesystem::create_directories(tempDir() / "folder");
    const std::string missing = (tempDir() / "missing.bin").string();
    const std::string folder = (tempDir() / "folder").string();
    // The cast gives the null the same type as the other two, which the braced list needs. Both
    // strings are named variables because the loop keeps only pointers into them.
    for (const char* name : { missing.c_str(), folder.c_str(), static_cast<const char*>(nullptr) }) {
        uint8_t digest[16];
        std::fill(std::begin(digest), std::end(digest), 0x77);
        EXPECT_EQ(FileMd5(name, digest), 1) << (name ? name : "null");
        for (uint8_t b : digest)
            EXPECT_EQ(b, 0x77);
    }
}

} // namespace
