/*
 * Implements the SEED key schedule and its 16-round Feistel cipher on 16-byte blocks. The look-up
 * tables are built at compile time from field powers and affine maps. KeySchedule must fill the 32
 * round-key words first; EncryptBlock and DecryptBlock then run the same rounds in place and
 * differ only in the order of the key pairs.
 */
#include "common/crypto/SeedCore.h"

#include <array>

namespace seed {
namespace {

// GF(2^8) modulo x^8 + x^6 + x^5 + x + 1, the field of the SEED S-boxes.
constexpr uint8_t Mul(uint8_t a, uint8_t b)
{
    unsigned r = 0;
    unsigned x = a;
    while (b) {
        if (b & 1)
            r ^= x;
        x <<= 1;
        // x is wider than a byte so that the ninth bit can be seen; 0x163 clears it and reduces
        // the value.
        if (x & 0x100)
            x ^= 0x163;
        b >>= 1;
    }
    return static_cast<uint8_t>(r);
}

// Square and multiply. Zero stays zero for the exponents used here, so S1(0) is just the constant
// 169.
constexpr uint8_t Power(uint8_t x, int e)
{
    uint8_t r = 1;
    for (; e > 0; e >>= 1) {
        if (e & 1)
            r = Mul(r, x);
        x = Mul(x, x);
    }
    return r;
}

// S1(x) = A1 . x^247 + 169 and S2(x) = A2 . x^251 + 56; each matrix is given by the images of
// the input bits 0 (least significant) to 7.
constexpr uint8_t kA1[8] = { 0x2c, 0xd0, 0x69, 0xc2, 0x41, 0x44, 0x58, 0xe2 };
constexpr uint8_t kA2[8] = { 0xd0, 0x2a, 0xe1, 0x2c, 0x21, 0x30, 0xa2, 0x6c };

// XORs c with the image of each bit set in v. With kA1, v = 5 and c = 169 this is 0xa9 ^ 0x2c ^
// 0x69 = 0xec.
constexpr uint8_t Affine(const uint8_t (&a)[8], uint8_t v, uint8_t c)
{
    uint8_t r = c;
    for (int bit = 0; bit < 8; ++bit) {
        if (v & (1 << bit))
            r ^= a[bit];
    }
    return r;
}

struct Tables {
    uint32_t ss[4][256] {};
};

// SS0..SS3 fold the S-boxes and the G function's byte masks into one look-up per byte.
constexpr Tables MakeTables()
{
    // Each mask clears a different pair of bits, so every output byte of G draws on all four input
    // bytes.
    constexpr uint8_t m0 = 0xfc, m1 = 0xf3, m2 = 0xcf, m3 = 0x3f;
    auto word = [](uint8_t b3, uint8_t b2, uint8_t b1, uint8_t b0) {
        return (uint32_t(b3) << 24) | (uint32_t(b2) << 16) | (uint32_t(b1) << 8) | b0;
    };
    Tables t {};
    for (int x = 0; x < 256; ++x) {
        uint8_t s1 = Affine(kA1, Power(static_cast<uint8_t>(x), 247), 169);
        uint8_t s2 = Affine(kA2, Power(static_cast<uint8_t>(x), 251), 56);
        t.ss[0][x] = word(s1 & m3, s1 & m2, s1 & m1, s1 & m0);
        t.ss[1][x] = word(s2 & m0, s2 & m3, s2 & m2, s2 & m1);
        t.ss[2][x] = word(s1 & m1, s1 & m0, s1 & m3, s1 & m2);
        t.ss[3][x] = word(s2 & m2, s2 & m1, s2 & m0, s2 & m3);
    }
    return t;
}

constexpr Tables kTables = MakeTables();

uint32_t G(uint32_t x)
{
    const auto& ss = kTables.ss;
    return ss[0][x & 0xff] ^ ss[1][(x >> 8) & 0xff] ^ ss[2][(x >> 16) & 0xff] ^ ss[3][x >> 24];
}

// The test for 0 avoids an undefined shift by 32; KeySchedule calls this with n = 0 in its first
// step.
constexpr uint32_t Rotl(uint32_t x, int n)
{
    return n ? (x << n) | (x >> (32 - n)) : x;
}

uint32_t Load(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void Store(uint32_t v, uint8_t* p)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// F of one round: the right half (c, d) with the round's key pair.
void F(uint32_t k0, uint32_t k1, uint32_t c, uint32_t d, uint32_t& out0, uint32_t& out1)
{
    uint32_t t0 = c ^ k0;
    uint32_t t1 = d ^ k1;
    // Each of the three G passes feeds the other half before the next one starts, so the order of
    // these lines is part of the cipher. The additions wrap modulo 2^32.
    t1 ^= t0;
    t1 = G(t1);
    t0 += t1;
    t0 = G(t0);
    t1 += t0;
    t1 = G(t1);
    t0 += t1;
    out0 = t0;
    out1 = t1;
}

// Taking the key pairs from 15 down to 0 makes the same network undo itself, so F needs no
// inverse.
void Rounds(const uint32_t* rk, bool reverse, uint8_t block[16])
{
    uint32_t l0 = Load(block), l1 = Load(block + 4), r0 = Load(block + 8), r1 = Load(block + 12);
    for (int i = 0; i < 16; ++i) {
        int round = reverse ? 15 - i : i;
        uint32_t f0, f1;
        F(rk[2 * round], rk[2 * round + 1], r0, r1, f0, f1);
        // Computed before the halves move, because the old left half is overwritten next.
        uint32_t n0 = l0 ^ f0, n1 = l1 ^ f1;
        l0 = r0;
        l1 = r1;
        r0 = n0;
        r1 = n1;
    }
    // The last round does not swap the halves.
    Store(r0, block);
    Store(r1, block + 4);
    Store(l0, block + 8);
    Store(l1, block + 12);
}

} // namespace

void KeySchedule(const uint8_t key[16], uint32_t rk[kRoundKeyWords])
{
    constexpr uint32_t kGolden = 0x9e3779b9;
    uint32_t a = Load(key), b = Load(key + 4), c = Load(key + 8), d = Load(key + 12);
    for (int i = 0; i < 16; ++i) {
        uint32_t kc = Rotl(kGolden, i);
        rk[2 * i] = G(a + c - kc);
        rk[2 * i + 1] = G(b - d + kc);
        // Even steps rotate the 64-bit pair a:b right by one byte, odd steps rotate c:d left by
        // one byte. t keeps the word that is overwritten first.
        if (i % 2 == 0) {
            uint32_t t = a;
            a = (a >> 8) | (b << 24);
            b = (b >> 8) | (t << 24);
        } else {
            uint32_t t = c;
            c = (c << 8) | (d >> 24);
            d = (d << 8) | (t >> 24);
        }
    }
}

void EncryptBlock(const uint32_t rk[kRoundKeyWords], uint8_t block[16])
{
    Rounds(rk, false, block);
}
void DecryptBlock(const uint32_t rk[kRoundKeyWords], uint8_t block[16])
{
    Rounds(rk, true, block);
}

} // namespace seed
