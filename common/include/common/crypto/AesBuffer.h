#pragma once

// AES-256 over whole buffers.

#include <cstdint>

namespace common {

// ECB under a key text (cut or zero-padded to 32 bytes); the data is zero-padded to a multiple
// of 16 bytes, and an empty buffer gives one block. Return the cipher bytes written, n; 0 when
// outSize is below n (nothing is written then).
int AesEncryptBuffer(const char* keyText, const uint8_t* data, int length, uint8_t* out, int outSize);

// The mirror of AesEncryptBuffer. Returns the length of the plain text up to its first zero
// byte, looked for only within the deciphered bytes and the output buffer; 0 when outSize is
// below the rounded-up cipher length.
int AesDecryptBuffer(const char* keyText, const uint8_t* cipher, int length, uint8_t* out, int outSize);

// CBC with padding under a 32-byte key; without an iv the key's first 16 bytes serve as iv.
// On success *out is a new buffer from malloc (the caller frees it) and the result is 1;
// on failure *out is null and the result 0.
int AesCbcEncryptBuffer(
    const uint8_t* key, const uint8_t* data, int length, uint8_t** out, int* outLength, const uint8_t* iv = nullptr);
int AesCbcDecryptBuffer(
    const uint8_t* key, const uint8_t* cipher, int length, uint8_t** out, int* outLength, const uint8_t* iv = nullptr);

} // namespace common
