#pragma once

// SEED in ECB mode under a key derived from a key text, with the cipher bytes as upper-case
// hexadecimal text. The buffers returned come from malloc; the caller frees them.

#include "common/crypto/SeedCore.h"

#include <cstdint>

namespace common {

class CSeed {
public:
    CSeed() = default;
    virtual ~CSeed() = default;

    void SetKeyFromText(const char* keyText);

    // 32 hex digits per 16-byte block, the last block zero-padded; an empty text for length 0.
    // Null for a negative length or when memory runs out.
    char* EncryptToHex(const uint8_t* plain, int length);

    // Deciphers every whole group of 32 digits; outSize receives 16 * blocks + 2, the size of
    // the returned buffer, whose tail is zero. Null (outSize 0) for a null text or out of memory.
    uint8_t* DecryptFromHex(const char* hex, int& outSize);

    void SetRoundKeys(const uint8_t key[4]);
    void EncryptBlock(uint8_t block[16]) const;
    void DecryptBlock(uint8_t block[16]) const;

    // Zero-filled copy of blocks * 16 + 1 bytes.
    static uint8_t* PadCopy(const uint8_t* plain, int length, int& blocks);
    static uint32_t HexToWord(const char* digits);
    // The last byte is a digit '0'..'9' counting the padding bytes to zero; a buffer whose last
    // byte is no digit, or counts more bytes than it has, is left as it is.
    static int RemoveDigitPadding(uint8_t* buffer, int length);

private:
    uint32_t m_roundKeys[seed::kRoundKeyWords] {};
};

} // namespace common
