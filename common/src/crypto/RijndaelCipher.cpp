/*
 * Runs Rijndael with 16-byte blocks over whole buffers in ECB, CBC or one-bit CFB mode. Setup
 * checks the parameters and builds both key schedules, and the other public calls refuse to work
 * until it has succeeded. EncryptBlocks and DecryptBlocks take whole blocks and return a count of
 * bits, while EncryptPadded and DecryptPadded handle any positive byte length and return bytes. No
 * data call changes m_iv, so each one starts its chain from the vector given to Setup.
 */
#include "common/crypto/RijndaelCipher.h"

#include <cstring>

namespace common {

namespace {

// Works byte by byte at equal positions, so target may be the same buffer as a or b.
void Xor16(uint8_t* target, const uint8_t* a, const uint8_t* b)
{
    for (int i = 0; i < 16; ++i)
        target[i] = a[i] ^ b[i];
}

} // namespace

int RijndaelCipher::Setup(int mode, int direction, const uint8_t* key, int keyLength, const uint8_t* iv)
{
    // Cleared first, so a Setup that fails leaves the object unusable even if an earlier one had
    // succeeded.
    m_state = Invalid;
    if (mode != ECB && mode != CBC && mode != CFB1)
        return RIJNDAEL_UNSUPPORTED_MODE;
    m_mode = mode;
    if (direction != Encrypt && direction != Decrypt)
        return RIJNDAEL_UNSUPPORTED_DIRECTION;
    m_direction = direction;
    if (iv)
        std::memcpy(m_iv, iv, kBlockSize);
    else
        std::memset(m_iv, 0, kBlockSize);
    if (keyLength != 16 && keyLength != 24 && keyLength != 32)
        return RIJNDAEL_BAD_KEY;
    if (!key)
        return RIJNDAEL_NO_KEY;
    // The key length is passed in 32-bit words: 16 bytes are 4 words and give 10 rounds, 32 bytes
    // are 8 words and give 14.
    m_rounds = rijndael::ExpandKey(key, keyLength / 4, 4, m_encKeys);
    rijndael::MakeDecryptionKeys(m_encKeys, m_rounds, 4, m_decKeys);
    m_state = Valid;
    return RIJNDAEL_SUCCESS;
}

void RijndaelCipher::EncryptOne(const uint8_t* in, uint8_t* out) const
{
    rijndael::Encrypt16(m_encKeys, m_rounds, in, out);
}

void RijndaelCipher::DecryptOne(const uint8_t* in, uint8_t* out) const
{
    rijndael::Decrypt16(m_decKeys, m_rounds, in, out);
}

// Each bit: the top bit of E(register) masks one data bit, and the register shifts in the
// cipher bit.
void RijndaelCipher::Cfb1(const uint8_t* in, int blocks, uint8_t* out, bool decrypt) const
{
    uint8_t reg[kBlockSize];
    std::memcpy(reg, m_iv, kBlockSize);
    uint8_t mask[kBlockSize];
    for (int b = 0; b < blocks; ++b, in += kBlockSize, out += kBlockSize) {
        // Copied before out is cleared, so in and out may be the same buffer.
        uint8_t src[kBlockSize];
        std::memcpy(src, in, kBlockSize);
        std::memset(out, 0, kBlockSize);
        for (int k = 0; k < 128; ++k) {
            EncryptOne(reg, mask);
            int byte = k / 8;
            // Bits are taken from the most significant end: k = 10 is byte 1, shift 5.
            int shift = 7 - (k % 8);
            int inBit = (src[byte] >> shift) & 1;
            int outBit = inBit ^ (mask[0] >> 7);
            out[byte] |= static_cast<uint8_t>(outBit << shift);
            // The register takes the ciphertext bit in both directions, which keeps the two sides
            // in step; when decrypting, that is the input bit.
            int cipherBit = decrypt ? inBit : outBit;
            // Ascending order lets each byte take the top bit of its neighbour before the
            // neighbour is shifted.
            for (int t = 0; t < kBlockSize - 1; ++t)
                reg[t] = static_cast<uint8_t>((reg[t] << 1) | (reg[t + 1] >> 7));
            reg[kBlockSize - 1] = static_cast<uint8_t>((reg[kBlockSize - 1] << 1) | cipherBit);
        }
    }
}

int RijndaelCipher::EncryptBlocks(const uint8_t* in, int inputBits, uint8_t* out)
{
    if (m_state != Valid)
        return RIJNDAEL_NOT_INITIALIZED;
    if (m_direction == Decrypt)
        return RIJNDAEL_BAD_DIRECTION;
    if (!in || inputBits <= 0)
        return 0;
    // Bits beyond the last whole block are ignored: 300 bits give 2 blocks and a result of 256.
    int blocks = inputBits / 128;
    uint8_t block[kBlockSize];
    switch (m_mode) {
    case ECB:
        for (int i = 0; i < blocks; ++i, in += kBlockSize, out += kBlockSize)
            EncryptOne(in, out);
        break;
    case CBC: {
        // Points at the previous ciphertext block, first the vector and then the output just
        // written, so no copy is needed.
        const uint8_t* chain = m_iv;
        for (int i = 0; i < blocks; ++i, in += kBlockSize, out += kBlockSize) {
            Xor16(block, chain, in);
            EncryptOne(block, out);
            chain = out;
        }
        break;
    }
    case CFB1: Cfb1(in, blocks, out, false); break;
    default: return RIJNDAEL_UNSUPPORTED_MODE;
    }
    return 128 * blocks;
}

int RijndaelCipher::DecryptBlocks(const uint8_t* in, int inputBits, uint8_t* out)
{
    if (m_state != Valid)
        return RIJNDAEL_NOT_INITIALIZED;
    // CFB1 is let through because its decryption also runs the forward cipher and needs no
    // decryption keys.
    if (m_direction == Encrypt && m_mode != CFB1)
        return RIJNDAEL_BAD_DIRECTION;
    if (!in || inputBits <= 0)
        return 0;
    int blocks = inputBits / 128;
    uint8_t chain[kBlockSize];
    uint8_t cipher[kBlockSize];
    switch (m_mode) {
    case ECB:
        for (int i = 0; i < blocks; ++i, in += kBlockSize, out += kBlockSize)
            DecryptOne(in, out);
        break;
    case CBC:
        std::memcpy(chain, m_iv, kBlockSize);
        for (int i = 0; i < blocks; ++i, in += kBlockSize, out += kBlockSize) {
            // Saved before out is written, because in may be the same buffer and the next block is
            // chained to this ciphertext.
            std::memcpy(cipher, in, kBlockSize);
            DecryptOne(cipher, out);
            Xor16(out, out, chain);
            std::memcpy(chain, cipher, kBlockSize);
        }
        break;
    case CFB1: Cfb1(in, blocks, out, true); break;
    default: return RIJNDAEL_UNSUPPORTED_MODE;
    }
    return 128 * blocks;
}

// Adds 1 to 16 bytes, each holding the number added, so out needs room for up to 16 bytes more
// than the input. With 20 bytes, rest is 4, twelve bytes of value 12 follow and 32 is returned; 16
// bytes also grow to 32. An empty input returns 0 and writes no padding block.
int RijndaelCipher::EncryptPadded(const uint8_t* in, int inputBytes, uint8_t* out)
{
    if (m_state != Valid || m_direction == Decrypt)
        return RIJNDAEL_NOT_INITIALIZED;
    if (!in || inputBytes <= 0)
        return 0;
    if (m_mode != ECB && m_mode != CBC)
        return RIJNDAEL_UNSUPPORTED_MODE;

    int blocks = inputBytes / kBlockSize;
    int rest = inputBytes - blocks * kBlockSize;
    uint8_t block[kBlockSize];
    const uint8_t* chain = m_iv;
    auto encrypt = [&](const uint8_t* plain, uint8_t* dest) {
        if (m_mode == CBC) {
            Xor16(block, chain, plain);
            EncryptOne(block, dest);
            chain = dest;
        } else {
            EncryptOne(plain, dest);
        }
    };
    for (int i = 0; i < blocks; ++i, in += kBlockSize, out += kBlockSize)
        encrypt(in, out);

    uint8_t last[kBlockSize];
    std::memcpy(last, in, rest);
    std::memset(last + rest, kBlockSize - rest, kBlockSize - rest);
    encrypt(last, out);
    return kBlockSize * (blocks + 1);
}

// Reverses EncryptPadded and returns the length without padding: 32 bytes ending in twelve 12s
// give 20. When the padding check fails, the blocks before the last have already been written to
// out.
int RijndaelCipher::DecryptPadded(const uint8_t* in, int inputBytes, uint8_t* out)
{
    if (m_state != Valid)
        return RIJNDAEL_NOT_INITIALIZED;
    if (m_direction == Encrypt)
        return RIJNDAEL_BAD_DIRECTION;
    if (!in || inputBytes <= 0)
        return 0;
    if (inputBytes % kBlockSize != 0)
        return RIJNDAEL_CORRUPTED_DATA;
    if (m_mode != ECB && m_mode != CBC)
        return RIJNDAEL_UNSUPPORTED_MODE;

    int blocks = inputBytes / kBlockSize;
    uint8_t chain[kBlockSize];
    uint8_t cipher[kBlockSize];
    uint8_t plain[kBlockSize];
    std::memcpy(chain, m_iv, kBlockSize);
    auto decrypt = [&](const uint8_t* src, uint8_t* dest) {
        std::memcpy(cipher, src, kBlockSize);
        DecryptOne(cipher, dest);
        if (m_mode == CBC) {
            Xor16(dest, dest, chain);
            std::memcpy(chain, cipher, kBlockSize);
        }
    };
    // Stops one block short, because the last one has to be checked before it is copied.
    for (int i = 0; i < blocks - 1; ++i, in += kBlockSize, out += kBlockSize)
        decrypt(in, out);

    // The last block holds the padding; only its data bytes reach the output.
    decrypt(in, plain);
    int pad = plain[kBlockSize - 1];
    if (pad < 1 || pad > kBlockSize)
        return RIJNDAEL_CORRUPTED_DATA;
    // All the padding bytes must agree, not just the last.
    for (int i = kBlockSize - pad; i < kBlockSize; ++i) {
        if (plain[i] != pad)
            return RIJNDAEL_CORRUPTED_DATA;
    }
    std::memcpy(out, plain, kBlockSize - pad);
    return inputBytes - pad;
}

} // namespace common
