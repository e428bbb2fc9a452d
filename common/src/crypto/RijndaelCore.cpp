/*
 * Provides the Rijndael key schedule and block transforms. The S-boxes and round tables are
 * computed at compile time from the field arithmetic, each step building on the one before.
 * ExpandKey produces the encryption keys and the round count, and MakeDecryptionKeys turns them
 * into the schedule that the decrypting functions expect. Encrypt16 and Decrypt16 use table
 * look-ups for four-column blocks, while the generic pair works on a byte matrix for other widths
 * as well.
 */
#include "common/crypto/RijndaelCore.h"

#include <array>
#include <cstring>

namespace rijndael {
namespace {

// Multiplies by 2 in GF(2^8). A bit shifted out at the top is folded back with 0x1b, so 0x80
// becomes 0x1b.
constexpr uint8_t XTime(uint8_t x)
{
    return static_cast<uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1b : 0));
}

// Shift-and-add multiplication in which addition is XOR. For a = 0x80 and b = 3 the result is 0x80
// ^ 0x1b = 0x9b.
constexpr uint8_t Mul(uint8_t a, uint8_t b)
{
    uint8_t r = 0;
    while (b) {
        if (b & 1)
            r ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return r;
}

// S-box from its definition: multiplicative inverse in GF(2^8), then the affine map.
constexpr std::array<uint8_t, 256> MakeSBox()
{
    std::array<uint8_t, 256> s {};
    for (int x = 0; x < 256; ++x) {
        // Zero has no inverse and keeps 0 here, so s[0] becomes 0x63.
        uint8_t inv = 0;
        for (int y = 1; y < 256 && x != 0; ++y) {
            if (Mul(static_cast<uint8_t>(x), static_cast<uint8_t>(y)) == 1) {
                inv = static_cast<uint8_t>(y);
                break;
            }
        }
        uint8_t v = inv;
        uint8_t r = 0x63;
        // XORs the inverse with its left rotations by 1 to 4 bits. For x = 1 this is 0x1f, and
        // with 0x63 it gives 0x7c.
        for (int i = 0; i < 5; ++i) {
            r ^= v;
            v = static_cast<uint8_t>((v << 1) | (v >> 7));
        }
        s[x] = r;
    }
    return s;
}

constexpr std::array<uint8_t, 256> kSBox = MakeSBox();

// Swaps index and value. This fills every entry because the S-box is a permutation.
constexpr std::array<uint8_t, 256> MakeInvSBox()
{
    std::array<uint8_t, 256> s {};
    for (int x = 0; x < 256; ++x)
        s[kSBox[x]] = static_cast<uint8_t>(x);
    return s;
}

constexpr std::array<uint8_t, 256> kInvSBox = MakeInvSBox();

// b0 goes to the top byte. The table layout and the round keys depend on this order, in which the
// top byte is row 0 of a column.
constexpr uint32_t Word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    return (uint32_t(b0) << 24) | (uint32_t(b1) << 16) | (uint32_t(b2) << 8) | b3;
}

// Rotates right by n bytes. n must be 1 to 3, since 0 would shift by 32, which is undefined;
// MakeTables handles index 0 itself.
constexpr uint32_t Rotr8(uint32_t x, int n)
{
    return (x >> (8 * n)) | (x << (32 - 8 * n));
}

// Each entry joins the substitution of one byte with its share of the column mix, so a round needs
// four look-ups and XORs per column. Table i serves the byte in row i.
struct Tables {
    uint32_t te[4][256] {};
    uint32_t td[4][256] {};
};

constexpr Tables MakeTables()
{
    Tables t {};
    for (int x = 0; x < 256; ++x) {
        uint8_t s = kSBox[x];
        // The effect of a row 0 byte on all four rows, with factors 2, 1, 1, 3. For x = 0, s is
        // 0x63 and the word is 0xc66363a5.
        uint32_t e = Word(Mul(s, 2), s, s, Mul(s, 3));
        uint8_t si = kInvSBox[x];
        // The same for decryption, with the inverse factors 14, 9, 13, 11.
        uint32_t d = Word(Mul(si, 14), Mul(si, 9), Mul(si, 13), Mul(si, 11));
        for (int i = 0; i < 4; ++i) {
            t.te[i][x] = i ? Rotr8(e, i) : e;
            t.td[i][x] = i ? Rotr8(d, i) : d;
        }
    }
    return t;
}

constexpr Tables kTables = MakeTables();

uint32_t Load(const uint8_t* p)
{
    return Word(p[0], p[1], p[2], p[3]);
}

void Store(uint32_t v, uint8_t* p)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

uint32_t SubWord(uint32_t w)
{
    return Word(kSBox[w >> 24], kSBox[(w >> 16) & 0xff], kSBox[(w >> 8) & 0xff], kSBox[w & 0xff]);
}

uint32_t InvMixColumn(uint32_t w)
{
    // Td applied to S-box outputs cancels the inverse S-box and leaves InvMixColumns.
    const auto& td = kTables.td;
    return td[0][kSBox[w >> 24]] ^ td[1][kSBox[(w >> 16) & 0xff]] ^ td[2][kSBox[(w >> 8) & 0xff]]
        ^ td[3][kSBox[w & 0xff]];
}

// Row shift offsets for 4, 6 and 8 columns.
void ShiftOffsets(int columns, int (&shift)[4])
{
    shift[0] = 0;
    shift[1] = 1;
    shift[2] = columns == 8 ? 3 : 2;
    shift[3] = columns == 8 ? 4 : 3;
}

using State = uint8_t[4][kMaxColumns]; // [row][column]

// Fills the matrix column by column: input byte 6 lands in column 1, row 2.
void LoadState(State s, const uint8_t* in, int columns)
{
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < 4; ++r)
            s[r][c] = in[4 * c + r];
}

void StoreState(const State s, uint8_t* out, int columns)
{
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < 4; ++r)
            out[4 * c + r] = s[r][c];
}

// The top byte of a key word belongs to row 0, matching Load.
void AddRoundKey(State s, const uint32_t* rk, int columns)
{
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < 4; ++r)
            s[r][c] ^= static_cast<uint8_t>(rk[c] >> (24 - 8 * r));
}

void SubBytes(State s, int columns, const std::array<uint8_t, 256>& box)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < columns; ++c)
            s[r][c] = box[s[r][c]];
}

// Row 0 has offset 0 and is left out. Adding columns before the remainder keeps the inverse index
// from going negative: with 4 columns, row 1, c = 0 reads from column 3.
void ShiftRows(State s, int columns, bool inverse)
{
    int shift[4];
    ShiftOffsets(columns, shift);
    for (int r = 1; r < 4; ++r) {
        // A separate row is needed, because a cell written in place could still be wanted as a
        // source.
        uint8_t row[kMaxColumns];
        for (int c = 0; c < columns; ++c) {
            int from = inverse ? (c - shift[r] + columns) % columns : (c + shift[r]) % columns;
            row[c] = s[r][from];
        }
        std::memcpy(s[r], row, columns);
    }
}

void MixColumns(State s, int columns, bool inverse)
{
    // The factors for row 0; the other rows use the same four, rotated by one place per row.
    const uint8_t m[4] = { static_cast<uint8_t>(inverse ? 14 : 2), static_cast<uint8_t>(inverse ? 11 : 3),
        static_cast<uint8_t>(inverse ? 13 : 1), static_cast<uint8_t>(inverse ? 9 : 1) };
    for (int c = 0; c < columns; ++c) {
        // The old column is kept, because all four results depend on all four inputs.
        uint8_t a[4] = { s[0][c], s[1][c], s[2][c], s[3][c] };
        for (int r = 0; r < 4; ++r)
            s[r][c]
                = Mul(a[r], m[0]) ^ Mul(a[(r + 1) % 4], m[1]) ^ Mul(a[(r + 2) % 4], m[2]) ^ Mul(a[(r + 3) % 4], m[3]);
    }
}

} // namespace

// Returns the round count and fills columns * (rounds + 1) words, which w must have room for. Four
// key words with four columns give 10 rounds and 44 words; eight key words give 14 rounds and 60.
int ExpandKey(const uint8_t* key, int keyWords, int columns, uint32_t* w)
{
    int rounds = (keyWords > columns ? keyWords : columns) + 6;
    int total = columns * (rounds + 1);
    for (int i = 0; i < keyWords; ++i)
        w[i] = Load(key + 4 * i);
    uint8_t rcon = 1;
    for (int i = keyWords; i < total; ++i) {
        uint32_t temp = w[i - 1];
        // At the start of each key-length group the previous word is rotated by one byte,
        // substituted and mixed with a round constant that doubles in the field each time.
        if (i % keyWords == 0) {
            temp = SubWord((temp << 8) | (temp >> 24)) ^ (uint32_t(rcon) << 24);
            rcon = XTime(rcon);
        } else if (keyWords > 6 && i % keyWords == 4) {
            // Keys longer than six words get one more substitution in the middle of the group.
            temp = SubWord(temp);
        }
        w[i] = w[i - keyWords] ^ temp;
    }
    return rounds;
}

// Reverses the order of the round keys and passes the inner ones through InvMixColumn. Decryption
// can then mix columns before it adds the key, the same step order as encryption.
void MakeDecryptionKeys(const uint32_t* enc, int rounds, int columns, uint32_t* dec)
{
    for (int round = 0; round <= rounds; ++round) {
        const uint32_t* from = enc + (rounds - round) * columns;
        uint32_t* to = dec + round * columns;
        // The first and last keys stay as they are, because no column mix stands next to them.
        bool inner = round > 0 && round < rounds;
        for (int c = 0; c < columns; ++c)
            to[c] = inner ? InvMixColumn(from[c]) : from[c];
    }
}

void Encrypt16(const uint32_t* rk, int rounds, const uint8_t* in, uint8_t* out)
{
    const auto& te = kTables.te;
    // The whole input is loaded before anything is stored, so in and out may be the same buffer.
    uint32_t s0 = Load(in) ^ rk[0];
    uint32_t s1 = Load(in + 4) ^ rk[1];
    uint32_t s2 = Load(in + 8) ^ rk[2];
    uint32_t s3 = Load(in + 12) ^ rk[3];
    for (int r = 1; r < rounds; ++r) {
        rk += 4;
        // Taking the bytes from s0, s1, s2, s3 in turn performs the row shift; the tables do the
        // substitution and the column mix.
        uint32_t t0 = te[0][s0 >> 24] ^ te[1][(s1 >> 16) & 0xff] ^ te[2][(s2 >> 8) & 0xff] ^ te[3][s3 & 0xff] ^ rk[0];
        uint32_t t1 = te[0][s1 >> 24] ^ te[1][(s2 >> 16) & 0xff] ^ te[2][(s3 >> 8) & 0xff] ^ te[3][s0 & 0xff] ^ rk[1];
        uint32_t t2 = te[0][s2 >> 24] ^ te[1][(s3 >> 16) & 0xff] ^ te[2][(s0 >> 8) & 0xff] ^ te[3][s1 & 0xff] ^ rk[2];
        uint32_t t3 = te[0][s3 >> 24] ^ te[1][(s0 >> 16) & 0xff] ^ te[2][(s1 >> 8) & 0xff] ^ te[3][s2 & 0xff] ^ rk[3];
        // The new words are held back until here because each one is computed from all four old
        // ones.
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    // The last round has no column mix, so it uses the plain S-box in place of the tables.
    auto last = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        return Word(kSBox[a >> 24], kSBox[(b >> 16) & 0xff], kSBox[(c >> 8) & 0xff], kSBox[d & 0xff]);
    };
    Store(last(s0, s1, s2, s3) ^ rk[0], out);
    Store(last(s1, s2, s3, s0) ^ rk[1], out + 4);
    Store(last(s2, s3, s0, s1) ^ rk[2], out + 8);
    Store(last(s3, s0, s1, s2) ^ rk[3], out + 12);
}

// rk must come from MakeDecryptionKeys with the same round count, not straight from ExpandKey.
void Decrypt16(const uint32_t* rk, int rounds, const uint8_t* in, uint8_t* out)
{
    const auto& td = kTables.td;
    uint32_t s0 = Load(in) ^ rk[0];
    uint32_t s1 = Load(in + 4) ^ rk[1];
    uint32_t s2 = Load(in + 8) ^ rk[2];
    uint32_t s3 = Load(in + 12) ^ rk[3];
    for (int r = 1; r < rounds; ++r) {
        rk += 4;
        // The source words run the other way, s0, s3, s2, s1, which is the inverse row shift.
        uint32_t t0 = td[0][s0 >> 24] ^ td[1][(s3 >> 16) & 0xff] ^ td[2][(s2 >> 8) & 0xff] ^ td[3][s1 & 0xff] ^ rk[0];
        uint32_t t1 = td[0][s1 >> 24] ^ td[1][(s0 >> 16) & 0xff] ^ td[2][(s3 >> 8) & 0xff] ^ td[3][s2 & 0xff] ^ rk[1];
        uint32_t t2 = td[0][s2 >> 24] ^ td[1][(s1 >> 16) & 0xff] ^ td[2][(s0 >> 8) & 0xff] ^ td[3][s3 & 0xff] ^ rk[2];
        uint32_t t3 = td[0][s3 >> 24] ^ td[1][(s2 >> 16) & 0xff] ^ td[2][(s1 >> 8) & 0xff] ^ td[3][s0 & 0xff] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    auto last = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        return Word(kInvSBox[a >> 24], kInvSBox[(b >> 16) & 0xff], kInvSBox[(c >> 8) & 0xff], kInvSBox[d & 0xff]);
    };
    Store(last(s0, s3, s2, s1) ^ rk[0], out);
    Store(last(s1, s0, s3, s2) ^ rk[1], out + 4);
    Store(last(s2, s1, s0, s3) ^ rk[2], out + 8);
    Store(last(s3, s2, s1, s0) ^ rk[3], out + 12);
}

// Performs the steps one by one for any width that State can hold. It takes the schedule from
// ExpandKey made with the same column count.
void EncryptGeneric(const uint32_t* rk, int rounds, int columns, const uint8_t* in, uint8_t* out)
{
    State s;
    LoadState(s, in, columns);
    AddRoundKey(s, rk, columns);
    for (int r = 1; r <= rounds; ++r) {
        SubBytes(s, columns, kSBox);
        ShiftRows(s, columns, false);
        if (r < rounds)
            MixColumns(s, columns, false);
        AddRoundKey(s, rk + r * columns, columns);
    }
    StoreState(s, out, columns);
}

// Mirrors EncryptGeneric with the inverse steps. Mixing before the key is added gives the right
// result only with keys prepared by MakeDecryptionKeys.
void DecryptGeneric(const uint32_t* dk, int rounds, int columns, const uint8_t* in, uint8_t* out)
{
    State s;
    LoadState(s, in, columns);
    AddRoundKey(s, dk, columns);
    for (int r = 1; r <= rounds; ++r) {
        SubBytes(s, columns, kInvSBox);
        ShiftRows(s, columns, true);
        if (r < rounds)
            MixColumns(s, columns, true);
        AddRoundKey(s, dk + r * columns, columns);
    }
    StoreState(s, out, columns);
}

} // namespace rijndael
