/*
 * Computes SHA-224, SHA-256, SHA-384 and SHA-512. One set of templates does the work, with a
 * traits type supplying the word size, round count and rotations. A digest takes a Begin call, any
 * number of Update calls and one End call on the same context, which carries the hash words, the
 * byte count and the partly filled block between them. The Digest functions run that sequence in
 * one go, and the Sha2 functions choose the variant at run time.
 */
#include "common/crypto/Sha2.h"

#include <cstring>

namespace common {

namespace {

// The variants that share a compression function differ in their starting words and in how much of
// the result is kept. These words equal the low halves of kSha384Init.
constexpr uint32_t kSha224Init[8] = {
    0xc1059ed8,
    0x367cd507,
    0x3070dd17,
    0xf70e5939,
    0xffc00b31,
    0x68581511,
    0x64f98fa7,
    0xbefa4fa4,
};
// Equal to the high halves of kSha512Init.
constexpr uint32_t kSha256Init[8] = {
    0x6a09e667,
    0xbb67ae85,
    0x3c6ef372,
    0xa54ff53a,
    0x510e527f,
    0x9b05688c,
    0x1f83d9ab,
    0x5be0cd19,
};
constexpr uint64_t kSha384Init[8] = {
    0xcbbb9d5dc1059ed8,
    0x629a292a367cd507,
    0x9159015a3070dd17,
    0x152fecd8f70e5939,
    0x67332667ffc00b31,
    0x8eb44a8768581511,
    0xdb0c2e0d64f98fa7,
    0x47b5481dbefa4fa4,
};
constexpr uint64_t kSha512Init[8] = {
    0x6a09e667f3bcc908,
    0xbb67ae8584caa73b,
    0x3c6ef372fe94f82b,
    0xa54ff53a5f1d36f1,
    0x510e527fade682d1,
    0x9b05688c2b3e6c1f,
    0x1f83d9abfb41bd6b,
    0x5be0cd19137e2179,
};

// Equal to the high halves of the first 64 entries of kK512, which gives a way to check either
// table.
constexpr uint32_t kK256[64] = {
    0x428a2f98,
    0x71374491,
    0xb5c0fbcf,
    0xe9b5dba5,
    0x3956c25b,
    0x59f111f1,
    0x923f82a4,
    0xab1c5ed5,
    0xd807aa98,
    0x12835b01,
    0x243185be,
    0x550c7dc3,
    0x72be5d74,
    0x80deb1fe,
    0x9bdc06a7,
    0xc19bf174,
    0xe49b69c1,
    0xefbe4786,
    0x0fc19dc6,
    0x240ca1cc,
    0x2de92c6f,
    0x4a7484aa,
    0x5cb0a9dc,
    0x76f988da,
    0x983e5152,
    0xa831c66d,
    0xb00327c8,
    0xbf597fc7,
    0xc6e00bf3,
    0xd5a79147,
    0x06ca6351,
    0x14292967,
    0x27b70a85,
    0x2e1b2138,
    0x4d2c6dfc,
    0x53380d13,
    0x650a7354,
    0x766a0abb,
    0x81c2c92e,
    0x92722c85,
    0xa2bfe8a1,
    0xa81a664b,
    0xc24b8b70,
    0xc76c51a3,
    0xd192e819,
    0xd6990624,
    0xf40e3585,
    0x106aa070,
    0x19a4c116,
    0x1e376c08,
    0x2748774c,
    0x34b0bcb5,
    0x391c0cb3,
    0x4ed8aa4a,
    0x5b9cca4f,
    0x682e6ff3,
    0x748f82ee,
    0x78a5636f,
    0x84c87814,
    0x8cc70208,
    0x90befffa,
    0xa4506ceb,
    0xbef9a3f7,
    0xc67178f2,
};

constexpr uint64_t kK512[80] = {
    0x428a2f98d728ae22,
    0x7137449123ef65cd,
    0xb5c0fbcfec4d3b2f,
    0xe9b5dba58189dbbc,
    0x3956c25bf348b538,
    0x59f111f1b605d019,
    0x923f82a4af194f9b,
    0xab1c5ed5da6d8118,
    0xd807aa98a3030242,
    0x12835b0145706fbe,
    0x243185be4ee4b28c,
    0x550c7dc3d5ffb4e2,
    0x72be5d74f27b896f,
    0x80deb1fe3b1696b1,
    0x9bdc06a725c71235,
    0xc19bf174cf692694,
    0xe49b69c19ef14ad2,
    0xefbe4786384f25e3,
    0x0fc19dc68b8cd5b5,
    0x240ca1cc77ac9c65,
    0x2de92c6f592b0275,
    0x4a7484aa6ea6e483,
    0x5cb0a9dcbd41fbd4,
    0x76f988da831153b5,
    0x983e5152ee66dfab,
    0xa831c66d2db43210,
    0xb00327c898fb213f,
    0xbf597fc7beef0ee4,
    0xc6e00bf33da88fc2,
    0xd5a79147930aa725,
    0x06ca6351e003826f,
    0x142929670a0e6e70,
    0x27b70a8546d22ffc,
    0x2e1b21385c26c926,
    0x4d2c6dfc5ac42aed,
    0x53380d139d95b3df,
    0x650a73548baf63de,
    0x766a0abb3c77b2a8,
    0x81c2c92e47edaee6,
    0x92722c851482353b,
    0xa2bfe8a14cf10364,
    0xa81a664bbc423001,
    0xc24b8b70d0f89791,
    0xc76c51a30654be30,
    0xd192e819d6ef5218,
    0xd69906245565a910,
    0xf40e35855771202a,
    0x106aa07032bbd1b8,
    0x19a4c116b8d2d0c8,
    0x1e376c085141ab53,
    0x2748774cdf8eeb99,
    0x34b0bcb5e19b48a8,
    0x391c0cb3c5c95a63,
    0x4ed8aa4ae3418acb,
    0x5b9cca4f7763e373,
    0x682e6ff3d6b2b8a3,
    0x748f82ee5defb2fc,
    0x78a5636f43172f60,
    0x84c87814a1f0ab72,
    0x8cc702081a6439ec,
    0x90befffa23631e28,
    0xa4506cebde82bde9,
    0xbef9a3f7b2c67915,
    0xc67178f2e372532b,
    0xca273eceea26619c,
    0xd186b8c721c0c207,
    0xeada7dd6cde0eb1e,
    0xf57d4f7fee6ed178,
    0x06f067aa72176fba,
    0x0a637dc5a2c898a6,
    0x113f9804bef90dae,
    0x1b710b35131c471b,
    0x28db77f523047d84,
    0x32caab7b40c72493,
    0x3c9ebe0a15c9bebc,
    0x431d67c49c100d4c,
    0x4cc5d4becb3e42b6,
    0x597f299cfc657e2a,
    0x5fcb6fab3ad6faec,
    0x6c44198c4a475817,
};

// n must be at least 1 and below the word width, because a shift by the full width is undefined.
template <typename T> constexpr T Rotr(T x, unsigned n)
{
    return (x >> n) | (x << (sizeof(T) * 8 - n));
}

template <typename T> T LoadBigEndian(const uint8_t* p)
{
    T v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v = (v << 8) | p[i];
    return v;
}

// Writes from the last byte to the first. The test comes before the decrement takes effect, so the
// unsigned index still reaches 0 and the loop ends.
template <typename T> void StoreBigEndian(T v, uint8_t* p)
{
    for (size_t i = sizeof(T); i-- > 0; v >>= 8)
        p[i] = static_cast<uint8_t>(v);
}

// Both widths share one shape; only the word type, round count and rotation amounts differ.
struct Traits256 {
    using Word = uint32_t;
    static constexpr int kRounds = 64;
    static constexpr const uint32_t* K = kK256;
    // S0 and S1 mix the working variables in every round, while s0 and s1 extend the message
    // schedule.
    static Word S0(Word x) { return Rotr(x, 2) ^ Rotr(x, 13) ^ Rotr(x, 22); }
    static Word S1(Word x) { return Rotr(x, 6) ^ Rotr(x, 11) ^ Rotr(x, 25); }
    // The last term is a plain shift, not a rotation, here and in s1.
    static Word s0(Word x) { return Rotr(x, 7) ^ Rotr(x, 18) ^ (x >> 3); }
    static Word s1(Word x) { return Rotr(x, 17) ^ Rotr(x, 19) ^ (x >> 10); }
};

struct Traits512 {
    using Word = uint64_t;
    static constexpr int kRounds = 80;
    static constexpr const uint64_t* K = kK512;
    static Word S0(Word x) { return Rotr(x, 28) ^ Rotr(x, 34) ^ Rotr(x, 39); }
    static Word S1(Word x) { return Rotr(x, 14) ^ Rotr(x, 18) ^ Rotr(x, 41); }
    static Word s0(Word x) { return Rotr(x, 1) ^ Rotr(x, 8) ^ (x >> 7); }
    static Word s1(Word x) { return Rotr(x, 19) ^ Rotr(x, 61) ^ (x >> 6); }
};

// The message schedule lives in a 16-word window that is rewritten as the rounds go.
template <typename Tr> void Compress(typename Tr::Word hash[8], const uint8_t* block)
{
    using Word = typename Tr::Word;
    Word w[16];
    for (int i = 0; i < 16; ++i)
        w[i] = LoadBigEndian<Word>(block + i * sizeof(Word));

    Word a = hash[0], b = hash[1], c = hash[2], d = hash[3];
    Word e = hash[4], f = hash[5], g = hash[6], h = hash[7];
    for (int j = 0; j < Tr::kRounds; j += 16) {
        for (int i = 0; i < 16; ++i) {
            // The first 16 rounds use the block itself. After that w[i] still holds the word from
            // 16 rounds ago, and the offsets 14, 9 and 1 reach the words from 2, 7 and 15 rounds
            // ago. At i = 0 these are w[14], w[9] and w[1].
            if (j > 0)
                w[i] += Tr::s1(w[(i + 14) & 15]) + w[(i + 9) & 15] + Tr::s0(w[(i + 1) & 15]);
            // The middle term picks bits of f where e is 1 and bits of g where e is 0.
            Word t1 = h + Tr::S1(e) + ((e & f) ^ (~e & g)) + Tr::K[i + j] + w[i];
            // The second term is the bitwise majority of a, b and c.
            Word t2 = Tr::S0(a) + ((a & b) ^ (a & c) ^ (b & c));
            // The variables move down from h to a, so each is read before it is overwritten; e and
            // a take in the new sums.
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
    }
    // Adds the result to the old hash, which chains this block to the ones before it.
    hash[0] += a;
    hash[1] += b;
    hash[2] += c;
    hash[3] += d;
    hash[4] += e;
    hash[5] += f;
    hash[6] += g;
    hash[7] += h;
}

// Counts the input in bytes over two words, low word first, and compresses each block as soon as
// it is full. The block is therefore never full between calls, and Finish can rely on a free byte.
template <typename Tr, typename Ctx> void Update(const uint8_t* data, size_t length, Ctx& ctx)
{
    using Word = typename Tr::Word;
    constexpr size_t kBlock = sizeof(ctx.block);
    // The fill level is not stored but derived from the count, so it must be read before the count
    // moves on.
    size_t used = static_cast<size_t>(ctx.count[0] % kBlock);

    Word low = ctx.count[0];
    ctx.count[0] += static_cast<Word>(length);
    // An unsigned sum smaller than the old value has wrapped, so one is carried into the high
    // word.
    if (ctx.count[0] < low)
        ++ctx.count[1];
    // With 32-bit words and a 64-bit size_t, the cast above drops the upper half of length, which
    // is added here. A length of 0x100000005 adds 5 to the low word and 1 to the high word.
    if constexpr (sizeof(Word) < sizeof(size_t))
        ctx.count[1] += static_cast<Word>(static_cast<uint64_t>(length) >> 32);

    while (length > 0) {
        size_t take = kBlock - used < length ? kBlock - used : length;
        std::memcpy(ctx.block + used, data, take);
        used += take;
        data += take;
        length -= take;
        if (used == kBlock) {
            Compress<Tr>(ctx.hash, ctx.block);
            used = 0;
        }
    }
}

// Pads the last block, appends the bit count and writes the first digestLength bytes of the hash.
// The context is left in its final state, so it needs a new Begin before it can be used again.
template <typename Tr, typename Ctx> void Finish(uint8_t* digest, size_t digestLength, Ctx& ctx)
{
    using Word = typename Tr::Word;
    constexpr size_t kBlock = sizeof(ctx.block);
    constexpr size_t kLengthField = 2 * sizeof(Word);
    size_t used = static_cast<size_t>(ctx.count[0] % kBlock);

    ctx.block[used++] = 0x80;
    // If the length field no longer fits, the padding spills into a second block. With 64-byte
    // blocks a tail of 55 bytes reaches 56 with the marker and fits, while 56 bytes reach 57 and
    // do not.
    if (used > kBlock - kLengthField) {
        std::memset(ctx.block + used, 0, kBlock - used);
        Compress<Tr>(ctx.hash, ctx.block);
        used = 0;
    }
    std::memset(ctx.block + used, 0, kBlock - kLengthField - used);

    // Bit count = byte count * 8, carried across the two words.
    constexpr unsigned kBits = sizeof(Word) * 8;
    // The top three bits of the low word move into the high word. With 32-bit words, 0x20000000
    // bytes give high = 1 and low = 0, which is 2^32 bits.
    Word high = (ctx.count[1] << 3) | (ctx.count[0] >> (kBits - 3));
    Word low = ctx.count[0] << 3;
    StoreBigEndian(high, ctx.block + kBlock - kLengthField);
    StoreBigEndian(low, ctx.block + kBlock - sizeof(Word));
    Compress<Tr>(ctx.hash, ctx.block);

    // The full hash goes to a local buffer first, because the caller's digest may be shorter:
    // SHA-224 keeps 28 of the 32 bytes.
    uint8_t full[8 * sizeof(Word)];
    for (int i = 0; i < 8; ++i)
        StoreBigEndian(ctx.hash[i], full + i * sizeof(Word));
    std::memcpy(digest, full, digestLength);
}

// Leaves the block as it is, since a count of zero means that none of its bytes are in use.
template <typename Ctx, typename Word> void Begin(Ctx& ctx, const Word (&init)[8])
{
    ctx.count[0] = ctx.count[1] = 0;
    std::memcpy(ctx.hash, init, sizeof(ctx.hash));
}

} // namespace

// Shares the context type with SHA-256, so the caller must pair this with Sha224End; the context
// does not record which variant was started.
void Sha224Begin(Sha256Context& ctx)
{
    Begin(ctx, kSha224Init);
}
void Sha256Begin(Sha256Context& ctx)
{
    Begin(ctx, kSha256Init);
}
// Shares the context type with SHA-512 in the same way, and must be paired with Sha384End.
void Sha384Begin(Sha512Context& ctx)
{
    Begin(ctx, kSha384Init);
}
void Sha512Begin(Sha512Context& ctx)
{
    Begin(ctx, kSha512Init);
}

// Serves SHA-224 and SHA-256 alike, because they differ only at the start and at the end.
void Sha256Update(const uint8_t* data, size_t length, Sha256Context& ctx)
{
    Update<Traits256>(data, length, ctx);
}
// Serves both SHA-384 and SHA-512.
void Sha512Update(const uint8_t* data, size_t length, Sha512Context& ctx)
{
    Update<Traits512>(data, length, ctx);
}

void Sha224End(uint8_t digest[28], Sha256Context& ctx)
{
    Finish<Traits256>(digest, SHA224_DIGEST_SIZE, ctx);
}
void Sha256End(uint8_t digest[32], Sha256Context& ctx)
{
    Finish<Traits256>(digest, SHA256_DIGEST_SIZE, ctx);
}
void Sha384End(uint8_t digest[48], Sha512Context& ctx)
{
    Finish<Traits512>(digest, SHA384_DIGEST_SIZE, ctx);
}
void Sha512End(uint8_t digest[64], Sha512Context& ctx)
{
    Finish<Traits512>(digest, SHA512_DIGEST_SIZE, ctx);
}

void Sha224Digest(uint8_t digest[28], const uint8_t* data, size_t length)
{
    Sha256Context ctx;
    Sha224Begin(ctx);
    Sha256Update(data, length, ctx);
    Sha224End(digest, ctx);
}

void Sha256Digest(uint8_t digest[32], const uint8_t* data, size_t length)
{
    Sha256Context ctx;
    Sha256Begin(ctx);
    Sha256Update(data, length, ctx);
    Sha256End(digest, ctx);
}

void Sha384Digest(uint8_t digest[48], const uint8_t* data, size_t length)
{
    Sha512Context ctx;
    Sha384Begin(ctx);
    Sha512Update(data, length, ctx);
    Sha384End(digest, ctx);
}

void Sha512Digest(uint8_t digest[64], const uint8_t* data, size_t length)
{
    Sha512Context ctx;
    Sha512Begin(ctx);
    Sha512Update(data, length, ctx);
    Sha512End(digest, ctx);
}

// Same result as Sha256Digest, but with the digest as the last argument.
void Sha256Buffer(const uint8_t* data, size_t length, uint8_t digest[32])
{
    Sha256Digest(digest, data, length);
}

// Accepts the digest size in bits or in bytes, so 256 and 32 mean the same. Returns 0 on success;
// any other size returns 1 and leaves ctx untouched.
int Sha2Begin(unsigned digestSize, Sha2Context& ctx)
{
    switch (digestSize) {
    case 224:
    case 28:
        // Clears the member of the union that this variant uses before its start values are set.
        ctx.u.ctx256 = {};
        Sha224Begin(ctx.u.ctx256);
        // Recorded because Sha2Update and Sha2End use it to tell which context member is in use.
        ctx.digestLength = SHA224_DIGEST_SIZE;
        return 0;
    case 256:
    case 32:
        ctx.u.ctx256 = {};
        Sha256Begin(ctx.u.ctx256);
        ctx.digestLength = SHA256_DIGEST_SIZE;
        return 0;
    case 384:
    case 48:
        ctx.u.ctx512 = {};
        Sha384Begin(ctx.u.ctx512);
        ctx.digestLength = SHA384_DIGEST_SIZE;
        return 0;
    case 512:
    case 64:
        ctx.u.ctx512 = {};
        Sha512Begin(ctx.u.ctx512);
        ctx.digestLength = SHA512_DIGEST_SIZE;
        return 0;
    default: return 1;
    }
}

// Needs a context from a successful Sha2Begin. A digestLength that matches no case makes the call
// do nothing.
void Sha2Update(const uint8_t* data, size_t length, Sha2Context& ctx)
{
    switch (ctx.digestLength) {
    case SHA224_DIGEST_SIZE:
    case SHA256_DIGEST_SIZE: Sha256Update(data, length, ctx.u.ctx256); break;
    case SHA384_DIGEST_SIZE:
    case SHA512_DIGEST_SIZE: Sha512Update(data, length, ctx.u.ctx512); break;
    }
}

// Writes digestLength bytes, so digest must have room for the size chosen in Sha2Begin.
void Sha2End(uint8_t* digest, Sha2Context& ctx)
{
    switch (ctx.digestLength) {
    case SHA224_DIGEST_SIZE: Sha224End(digest, ctx.u.ctx256); break;
    case SHA256_DIGEST_SIZE: Sha256End(digest, ctx.u.ctx256); break;
    case SHA384_DIGEST_SIZE: Sha384End(digest, ctx.u.ctx512); break;
    case SHA512_DIGEST_SIZE: Sha512End(digest, ctx.u.ctx512); break;
    }
}

int Sha2Digest(uint8_t* digest, unsigned digestSize, const uint8_t* data, size_t length)
{
    Sha2Context ctx;
    // An unknown size ends here with 1, before digest is written.
    if (Sha2Begin(digestSize, ctx) != 0)
        return 1;
    Sha2Update(data, length, ctx);
    Sha2End(digest, ctx);
    return 0;
}

} // namespace common
