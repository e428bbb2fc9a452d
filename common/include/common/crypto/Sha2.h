#pragma once

// SHA-224, SHA-256, SHA-384 and SHA-512 (FIPS 180-2). Digests are written big-endian.

#include <cstddef>
#include <cstdint>

namespace common {

struct Sha256Context {
    uint32_t count[2] {}; // bytes hashed so far, low word first
    uint32_t hash[8] {};
    uint8_t block[64] {};
};

struct Sha512Context {
    uint64_t count[2] {}; // bytes hashed so far, low word first
    uint64_t hash[8] {};
    uint8_t block[128] {};
};

struct Sha2Context {
    union {
        Sha256Context ctx256;
        Sha512Context ctx512;
    } u { Sha256Context {} };
    uint32_t digestLength { 0 }; // 28, 32, 48 or 64 bytes
};

constexpr size_t SHA224_DIGEST_SIZE = 28;
constexpr size_t SHA256_DIGEST_SIZE = 32;
constexpr size_t SHA384_DIGEST_SIZE = 48;
constexpr size_t SHA512_DIGEST_SIZE = 64;

void Sha256Buffer(const uint8_t* data, size_t length, uint8_t digest[32]);

void Sha224Begin(Sha256Context& ctx);
void Sha256Begin(Sha256Context& ctx);
void Sha256Update(const uint8_t* data, size_t length, Sha256Context& ctx);
void Sha224End(uint8_t digest[28], Sha256Context& ctx);
void Sha256End(uint8_t digest[32], Sha256Context& ctx);
void Sha224Digest(uint8_t digest[28], const uint8_t* data, size_t length);
void Sha256Digest(uint8_t digest[32], const uint8_t* data, size_t length);

void Sha384Begin(Sha512Context& ctx);
void Sha512Begin(Sha512Context& ctx);
void Sha512Update(const uint8_t* data, size_t length, Sha512Context& ctx);
void Sha384End(uint8_t digest[48], Sha512Context& ctx);
void Sha512End(uint8_t digest[64], Sha512Context& ctx);
void Sha384Digest(uint8_t digest[48], const uint8_t* data, size_t length);
void Sha512Digest(uint8_t digest[64], const uint8_t* data, size_t length);

// digestSize is in bits (224, 256, 384, 512) or bytes (28, 32, 48, 64).
// Return 0, or 1 for any other size (the context or digest is left untouched).
int Sha2Begin(unsigned digestSize, Sha2Context& ctx);
void Sha2Update(const uint8_t* data, size_t length, Sha2Context& ctx);
void Sha2End(uint8_t* digest, Sha2Context& ctx);
int Sha2Digest(uint8_t* digest, unsigned digestSize, const uint8_t* data, size_t length);

} // namespace common
