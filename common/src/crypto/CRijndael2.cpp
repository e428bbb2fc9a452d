/*
 * Runs a Rijndael cipher over whole blocks in ECB, CBC or CFB mode. SetKey must come first: it
 * fixes the sizes, derives both key schedules and loads the chain block. The data methods check
 * the length, then feed blocks one at a time to the block methods, which choose the 16-byte or the
 * general routine. CBC and CFB keep the link between blocks in the object, so interleaved messages
 * need separate objects.
 */
#include "common/crypto/CRijndael2.h"

#include <cstring>
#include <stdexcept>

namespace common {

const uint8_t CRijndael2::sm_chain0[MAX_BLOCK_SIZE] = {};

namespace {

bool ValidSize(int bytes)
{
    return bytes == 16 || bytes == 24 || bytes == 32;
}

void Xor(uint8_t* target, const uint8_t* with, int n)
{
    for (int i = 0; i < n; ++i)
        target[i] ^= with[i];
}

} // namespace

void CRijndael2::SetKey(const uint8_t* key, const uint8_t* chain, int keyLength, int blockSize)
{
    // The checks come before the first assignment, so a refused call leaves an earlier key in use.
    if (!key)
        throw std::runtime_error("Empty key");
    if (!ValidSize(keyLength))
        throw std::runtime_error("Incorrect key length");
    if (!ValidSize(blockSize))
        throw std::runtime_error("Incorrect block length");

    m_keyLength = keyLength;
    m_blockSize = blockSize;
    std::memcpy(m_chain0, chain ? chain : sm_chain0, blockSize);
    // The working chain advances with the data and carries over between calls; another SetKey
    // restarts it.
    std::memcpy(m_chain, m_chain0, blockSize);
    // Sizes go in as 32-bit words: a 32-byte key is 8, a 16-byte block 4.
    m_rounds = rijndael::ExpandKey(key, keyLength / 4, blockSize / 4, m_encKeys);
    rijndael::MakeDecryptionKeys(m_encKeys, m_rounds, blockSize / 4, m_decKeys);
    m_keySet = true;
}

void CRijndael2::CheckKey() const
{
    if (!m_keySet)
        throw std::runtime_error("Object not Initialized");
}

void CRijndael2::CheckData(size_t n) const
{
    CheckKey();
    // Nothing is padded here: 24 bytes with 16-byte blocks leave 8 over and throw, as does an
    // empty input.
    if (n == 0 || n % static_cast<size_t>(m_blockSize) != 0)
        throw std::runtime_error("Data not multiple of Block Size");
}

void CRijndael2::EncryptBlock(const uint8_t* in, uint8_t* out)
{
    CheckKey();
    if (m_blockSize == 16)
        rijndael::Encrypt16(m_encKeys, m_rounds, in, out);
    else
        rijndael::EncryptGeneric(m_encKeys, m_rounds, m_blockSize / 4, in, out);
}

void CRijndael2::DecryptBlock(const uint8_t* in, uint8_t* out)
{
    CheckKey();
    if (m_blockSize == 16)
        rijndael::Decrypt16(m_decKeys, m_rounds, in, out);
    else
        rijndael::DecryptGeneric(m_decKeys, m_rounds, m_blockSize / 4, in, out);
}

void CRijndael2::EncryptData(const uint8_t* in, uint8_t* out, size_t n, int mode)
{
    CheckData(n);
    const int bs = m_blockSize;
    uint8_t plain[MAX_BLOCK_SIZE];
    for (size_t i = 0; i < n; i += bs, in += bs, out += bs) {
        switch (mode) {
        case CBC:
            // The input is mixed into the chain and stays unchanged itself, so out may be the same
            // buffer.
            Xor(m_chain, in, bs);
            EncryptBlock(m_chain, out);
            std::memcpy(m_chain, out, bs);
            break;
        case CFB:
            // Kept because out may be the input buffer, and the key stream is written there first.
            std::memcpy(plain, in, bs);
            EncryptBlock(m_chain, out);
            Xor(out, plain, bs);
            std::memcpy(m_chain, out, bs);
            break;
        default: EncryptBlock(in, out); break;
        }
    }
}

void CRijndael2::DecryptData(const uint8_t* in, uint8_t* out, size_t n, int mode)
{
    CheckData(n);
    const int bs = m_blockSize;
    // The cipher block is kept before the output is written, so in and out may coincide.
    uint8_t cipher[MAX_BLOCK_SIZE];
    for (size_t i = 0; i < n; i += bs, in += bs, out += bs) {
        std::memcpy(cipher, in, bs);
        switch (mode) {
        case CBC:
            DecryptBlock(cipher, out);
            Xor(out, m_chain, bs);
            std::memcpy(m_chain, cipher, bs);
            break;
        case CFB:
            // CFB decrypts with the forward cipher, since both directions need the same key
            // stream.
            EncryptBlock(m_chain, out);
            Xor(out, cipher, bs);
            std::memcpy(m_chain, cipher, bs);
            break;
        default: DecryptBlock(cipher, out); break;
        }
    }
}

} // namespace common
