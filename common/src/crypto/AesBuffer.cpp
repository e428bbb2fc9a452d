/*
 * Encrypts and decrypts whole buffers in two ways. The ECB pair turns a key text into 32
 * zero-padded key bytes and writes whole blocks into the caller's buffer. The CBC pair takes a raw
 * 32-byte key, leaves padding to the cipher class and returns a malloc buffer. Each call builds
 * its own cipher object, so no chaining state passes between calls.
 */
#include "common/crypto/AesBuffer.h"

#include "common/crypto/CRijndael2.h"
#include "common/crypto/RijndaelCipher.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace common {

namespace {

constexpr int kKeyBytes = 32;
constexpr int kBlock = 16;

// Whole blocks needed, at least one: 0 gives 16, 16 stays 16, 17 gives (17 + 15) / 16 * 16 = 32.
int RoundedLength(int length)
{
    if (length <= 0)
        return kBlock;
    return (length + kBlock - 1) / kBlock * kBlock;
}

enum class Direction { Encrypt, Decrypt };

// Returns the number of bytes written to out, or 0 when they would not fit.
int EcbBuffer(Direction direction, const char* keyText, const uint8_t* data, int length, uint8_t* out, int outSize)
{
    if (!out || outSize <= 0 || length > INT32_MAX - kBlock)
        return 0;
    const int n = RoundedLength(length);
    // Cleared before the input is copied and before the size check, so the input must not overlap
    // it, and a buffer that is too small still comes back zeroed.
    std::memset(out, 0, outSize);
    if (outSize < n)
        return 0;

    uint8_t key[kKeyBytes + 1] = {};
    if (keyText)
        std::memcpy(key, keyText, strnlen(keyText, kKeyBytes));

    std::vector<uint8_t> padded(n + 1, 0);
    if (data && length > 0)
        std::memcpy(padded.data(), data, length);

    CRijndael2 cipher;
    cipher.SetKey(key, CRijndael2::sm_chain0, kKeyBytes, kBlock);
    if (direction == Direction::Encrypt)
        cipher.EncryptData(padded.data(), out, n, CRijndael2::ECB);
    else
        cipher.DecryptData(padded.data(), out, n, CRijndael2::ECB);
    return n;
}

int CbcBuffer(int direction, const uint8_t* key, const uint8_t* data, int length, uint8_t** out, int* outLength,
    const uint8_t* iv)
{
    if (!out)
        return 0;
    *out = nullptr;
    RijndaelCipher cipher;
    if (cipher.Setup(RijndaelCipher::CBC, direction, key, kKeyBytes, iv ? iv : key) != RijndaelCipher::RIJNDAEL_SUCCESS)
        return 0;
    if (!data || length < 1 || length > INT32_MAX - kBlock)
        return 0;

    auto* buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length) + kBlock));
    if (!buffer)
        return 0;
    int written = direction == RijndaelCipher::Encrypt ? cipher.EncryptPadded(data, length, buffer)
                                                       : cipher.DecryptPadded(data, length, buffer);
    // On failure the caller's pointer is already null and outLength stays untouched.
    if (written < 1) {
        std::free(buffer);
        return 0;
    }
    *out = buffer;
    // The caller now owns the buffer and must release it with free.
    if (outLength)
        *outLength = written;
    return 1;
}

} // namespace

int AesEncryptBuffer(const char* keyText, const uint8_t* data, int length, uint8_t* out, int outSize)
{
    return EcbBuffer(Direction::Encrypt, keyText, data, length, out, outSize);
}

int AesDecryptBuffer(const char* keyText, const uint8_t* cipher, int length, uint8_t* out, int outSize)
{
    int n = EcbBuffer(Direction::Decrypt, keyText, cipher, length, out, outSize);
    if (n == 0)
        return 0;
    // The zero padding is not recorded, so the count ends at the first NUL or, when the blocks are
    // full, at n.
    return static_cast<int>(strnlen(reinterpret_cast<const char*>(out), n));
}

int AesCbcEncryptBuffer(
    const uint8_t* key, const uint8_t* data, int length, uint8_t** out, int* outLength, const uint8_t* iv)
{
    return CbcBuffer(RijndaelCipher::Encrypt, key, data, length, out, outLength, iv);
}

int AesCbcDecryptBuffer(
    const uint8_t* key, const uint8_t* cipher, int length, uint8_t** out, int* outLength, const uint8_t* iv)
{
    return CbcBuffer(RijndaelCipher::Decrypt, key, cipher, length, out, outLength, iv);
}

} // namespace common
