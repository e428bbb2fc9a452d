#pragma once

// AES over 16-byte blocks in ECB, CBC or CFB with 1-bit feedback, with PKCS#7-style padding
// for the padded calls. Results are counts or the negative codes below.

#include "common/crypto/RijndaelCore.h"

#include <cstdint>

namespace common {

class RijndaelCipher {
public:
    enum Mode { ECB = 0, CBC = 1, CFB1 = 2 };
    enum Direction { Encrypt = 0, Decrypt = 1 };
    enum State { Valid = 0, Invalid = 1 };

    static constexpr int RIJNDAEL_SUCCESS = 0;
    static constexpr int RIJNDAEL_UNSUPPORTED_MODE = -1;
    static constexpr int RIJNDAEL_UNSUPPORTED_DIRECTION = -2;
    static constexpr int RIJNDAEL_BAD_KEY = -3;
    static constexpr int RIJNDAEL_NO_KEY = -4;
    static constexpr int RIJNDAEL_NOT_INITIALIZED = -5;
    static constexpr int RIJNDAEL_BAD_DIRECTION = -6;
    static constexpr int RIJNDAEL_CORRUPTED_DATA = -7;

    static constexpr int kBlockSize = 16;

    int Setup(int mode, int direction, const uint8_t* key, int keyLength, const uint8_t* iv = nullptr);

    // Lengths in bits; whole blocks only. Return the bits processed.
    int EncryptBlocks(const uint8_t* in, int inputBits, uint8_t* out);
    int DecryptBlocks(const uint8_t* in, int inputBits, uint8_t* out);

    // Lengths in bytes. out needs 16 * (length / 16 + 1) bytes for EncryptPadded, length bytes for
    // DecryptPadded. Return the output bytes.
    int EncryptPadded(const uint8_t* in, int inputBytes, uint8_t* out);
    int DecryptPadded(const uint8_t* in, int inputBytes, uint8_t* out);

private:
    void EncryptOne(const uint8_t* in, uint8_t* out) const;
    void DecryptOne(const uint8_t* in, uint8_t* out) const;
    void Cfb1(const uint8_t* in, int blocks, uint8_t* out, bool decrypt) const;

    int m_state { Invalid };
    int m_mode { ECB };
    int m_direction { Encrypt };
    uint8_t m_iv[kBlockSize] {};
    int m_rounds { 0 };
    // Both schedules are kept: CFB deciphers with the forward cipher whatever the direction.
    uint32_t m_encKeys[(rijndael::kMaxRounds + 1) * 4] {};
    uint32_t m_decKeys[(rijndael::kMaxRounds + 1) * 4] {};
};

} // namespace common
