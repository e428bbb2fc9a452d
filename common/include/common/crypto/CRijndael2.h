#pragma once

// Rijndael with 16-, 24- or 32-byte keys and blocks, in ECB, CBC or CFB over whole blocks.
// Failures are thrown as std::runtime_error carrying the message text.

#include "common/crypto/RijndaelCore.h"

#include <cstddef>
#include <cstdint>

namespace common {

class CRijndael2 {
public:
    enum { ECB = 0, CBC = 1, CFB = 2 };
    static constexpr int DEFAULT_BLOCK_SIZE = 16;
    static constexpr int MAX_BLOCK_SIZE = 32;

    // Zero chain block, long enough for the largest block size.
    static const uint8_t sm_chain0[MAX_BLOCK_SIZE];

    CRijndael2() = default;
    virtual ~CRijndael2() = default;

    void SetKey(const uint8_t* key, const uint8_t* chain, int keyLength = DEFAULT_BLOCK_SIZE,
        int blockSize = DEFAULT_BLOCK_SIZE);

    void EncryptBlock(const uint8_t* in, uint8_t* out);
    void DecryptBlock(const uint8_t* in, uint8_t* out);

    // in and out may be the same buffer.
    void EncryptData(const uint8_t* in, uint8_t* out, size_t n, int mode = ECB);
    void DecryptData(const uint8_t* in, uint8_t* out, size_t n, int mode = ECB);

    int GetKeyLength() const { return m_keyLength; }
    int GetBlockSize() const { return m_blockSize; }
    int GetRounds() const { return m_rounds; }

private:
    void CheckKey() const;
    void CheckData(size_t n) const;

    bool m_keySet { false };
    uint32_t m_encKeys[rijndael::kMaxRoundKeyWords] {};
    uint32_t m_decKeys[rijndael::kMaxRoundKeyWords] {};
    int m_keyLength { 0 };
    int m_blockSize { 0 };
    int m_rounds { 0 };
    uint8_t m_chain0[MAX_BLOCK_SIZE] {};
    uint8_t m_chain[MAX_BLOCK_SIZE] {};
};

} // namespace common
