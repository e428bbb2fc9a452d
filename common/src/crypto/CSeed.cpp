/*
 * Encrypts byte buffers to upper-case hex text with the SEED block cipher and decrypts such text
 * again. A key must be set first, through SetKeyFromText or SetRoundKeys, because both directions
 * read the same m_roundKeys. Input is padded with zero bytes to whole 16-byte blocks, and the
 * blocks are processed independently. The buffers handed back come from calloc, so the caller owns
 * them and releases them with free.
 */
#include "common/crypto/CSeed.h"

#include <cstdlib>
#include <cstring>

namespace common {

namespace {

constexpr int kBlock = 16;
constexpr int kHexPerBlock = 32;

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The encryptor writes upper case, but a stored value may have been retyped in lower case.
uint32_t DigitValue(char c)
{
    // Both letter cases map to 10 to 15: 'a' - 'a' + 10 is 10, and 'A' (65) - 55 is 10 as well.
    if (c >= 'a' && c <= 'f')
        return static_cast<uint32_t>(c - 'a' + 10);
    return static_cast<uint32_t>(IsLetter(c) ? c - 55 : c - 48);
}

} // namespace

void CSeed::SetKeyFromText(const char* keyText)
{
    const char* text = keyText ? keyText : "";
    size_t n = std::strlen(text);
    // Starts at 1, the neutral value for the products below, which wrap modulo 256. The text "AB"
    // gives 65, 66, 0, 1.
    uint8_t key[4] = { 1, 1, 1, 1 };
    // The terminator takes part as the last factor, so key[n % 4] always ends as zero.
    for (size_t i = 0; i <= n; ++i)
        key[i % 4] = static_cast<uint8_t>(key[i % 4] * static_cast<uint8_t>(text[i]));
    SetRoundKeys(key);
}

void CSeed::SetRoundKeys(const uint8_t key[4])
{
    // Each key byte is the top byte of one big-endian key word.
    uint8_t full[16] = {};
    for (int i = 0; i < 4; ++i)
        full[4 * i] = key[i];
    seed::KeySchedule(full, m_roundKeys);
}

void CSeed::EncryptBlock(uint8_t block[16]) const
{
    seed::EncryptBlock(m_roundKeys, block);
}
void CSeed::DecryptBlock(uint8_t block[16]) const
{
    seed::DecryptBlock(m_roundKeys, block);
}

uint8_t* CSeed::PadCopy(const uint8_t* plain, int length, int& blocks)
{
    blocks = 0;
    if (length < 0)
        return nullptr;
    int count = length / kBlock + (length % kBlock ? 1 : 0);
    // The extra byte keeps the request above zero, so an empty input still yields a buffer and not
    // null. Zero filling supplies the padding: 17 bytes give count 2 and 33 allocated bytes.
    auto* copy = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(count) * kBlock + 1, 1));
    if (!copy)
        return nullptr;
    if (plain && length > 0)
        std::memcpy(copy, plain, length);
    blocks = count;
    return copy;
}

// Yields 32 digits per padded block plus a terminator, so 17 bytes become 64 digits and length 0
// becomes an empty string.
char* CSeed::EncryptToHex(const uint8_t* plain, int length)
{
    int blocks = 0;
    uint8_t* padded = PadCopy(plain, length, blocks);
    if (!padded)
        return nullptr;
    auto* hex = static_cast<char*>(std::calloc(static_cast<size_t>(blocks) * kHexPerBlock + 1, 1));
    if (!hex) {
        std::free(padded);
        return nullptr;
    }

    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int b = 0; b < blocks; ++b) {
        uint8_t block[kBlock];
        std::memcpy(block, padded + b * kBlock, kBlock);
        EncryptBlock(block);
        // Each 4-byte group is printed as a little-endian 32-bit number: last byte first.
        char* out = hex + b * kHexPerBlock;
        for (int group = 0; group < 4; ++group) {
            for (int i = 3; i >= 0; --i) {
                uint8_t v = block[4 * group + i];
                *out++ = kDigits[v >> 4];
                *out++ = kDigits[v & 15];
            }
        }
    }
    std::free(padded);
    return hex;
}

uint8_t* CSeed::DecryptFromHex(const char* hex, int& outSize)
{
    outSize = 0;
    if (!hex)
        return nullptr;
    size_t blocks = std::strlen(hex) / kHexPerBlock;
    // Two zero bytes follow the decrypted data and are counted in outSize: 32 digits give 18.
    size_t size = blocks * kBlock + 2;
    if (size > static_cast<size_t>(INT32_MAX))
        return nullptr;
    auto* plain = static_cast<uint8_t*>(std::calloc(size, 1));
    if (!plain)
        return nullptr;

    for (size_t b = 0; b < blocks; ++b) {
        uint8_t block[kBlock];
        for (int group = 0; group < 4; ++group) {
            uint32_t v = HexToWord(hex + b * kHexPerBlock + group * 8);
            // Undoes the printed order: the lowest byte of the number is the first byte of the
            // group.
            for (int i = 0; i < 4; ++i)
                block[4 * group + i] = static_cast<uint8_t>(v >> (8 * i));
        }
        DecryptBlock(block);
        std::memcpy(plain + b * kBlock, block, kBlock);
    }
    outSize = static_cast<int>(size);
    return plain;
}

uint32_t CSeed::HexToWord(const char* digits)
{
    uint32_t value = 0;
    for (int i = 0; i < 8; ++i) {
        value = value * 16 + DigitValue(digits[i]);
    }
    return value;
}

// Treats a final ASCII digit as the number of bytes to drop, itself included: a buffer ending in
// '3' loses three bytes, which are zeroed, and '0' drops nothing.
int CSeed::RemoveDigitPadding(uint8_t* buffer, int length)
{
    if (!buffer || length < 1)
        return length < 0 ? 0 : length;
    uint8_t last = buffer[length - 1];
    if (last < '0' || last > '9')
        return length;
    int n = last - '0';
    if (n > length)
        return length;
    std::memset(buffer + length - n, 0, n);
    return length - n;
}

} // namespace common
