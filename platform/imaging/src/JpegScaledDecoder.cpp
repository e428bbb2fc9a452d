// Reduced-size decoding of baseline JPEGs over threads. The transforms and the colour
// conversion are libjpeg's own arithmetic (jidctred's 1x1, 2x2 and 4x4, jdcolor's tables), so
// 4:4:4, 4:2:0 and grey pictures come out as libjpeg decodes them; chroma halved one way only
// is repeated where libjpeg interpolates.

#include "JpegScaledDecoder.h"

#include "Codec.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// wintypes.h has INT32 already; keep libjpeg from declaring its own.
#define XMD_H
#include <jpeglib.h>

namespace imaging {

namespace {

constexpr int kLookBits = 9;
// Zero bytes after the data: a damaged block cannot read further than this before the
// decoder notices that it ran past the end.
constexpr size_t kPadding = 4096;
// Pieces smaller than this are not worth a thread.
constexpr size_t kMinChunkBytes = size_t(128) << 10;
// Split over fewer cores than this, the two passes cost more than libjpeg's one: the
// caller decodes with libjpeg instead.
constexpr int kMinCores = 4;
// Pieces per core: threads that finish early take more, so one thread the system holds back
// does not hold up the picture.
constexpr int kChunksPerCore = 4;
// The data read and unstuffed a step: the scan is decoded in windows of this size, never held
// whole, so an open's memory is the pictures' and little more.
constexpr size_t kWindowBytes = size_t(512) << 10;
// A window's pieces are no smaller than this, so that speculation finds its step in each.
constexpr size_t kMinPieceBytes = size_t(16) << 10;
// MCUs that start this close to the end of the data held wait for the next window: an MCU of six
// blocks takes at most about 1.5 KB, damaged or not.
constexpr size_t kMarginBytes = size_t(8) << 10;

constexpr uint8_t kNatural[64] = { 0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41,
    34, 27, 20, 13, 6, 7, 14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45,
    38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63 };

struct HuffTable {
    uint16_t lookup[1 << kLookBits] {}; // length << 8 | value; 0 for longer codes
    // AC codes whose value bits fit in the lookup too: value << 8 | run << 4 | bits used.
    int32_t fastAc[1 << kLookBits] {};
    int32_t maxcode[17] {};
    int32_t valoffset[17] {};
    uint8_t values[256] {};

    bool Build(const JHUFF_TBL& table)
    {
        std::memcpy(values, table.huffval, sizeof values);
        int32_t code = 0, index = 0;
        for (int length = 1; length <= 16; ++length) {
            const int n = table.bits[length];
            maxcode[length] = n ? code + n - 1 : -1;
            valoffset[length] = index - code;
            for (int i = 0; i < n; ++i, ++code, ++index) {
                if (index > 255)
                    return false;
                if (length <= kLookBits) {
                    const int spare = kLookBits - length;
                    for (int j = 0; j < (1 << spare); ++j)
                        lookup[(code << spare) | j] = uint16_t(length << 8 | values[index]);
                }
            }
            if (code > (1 << length))
                return false; // more codes than the length holds
            code <<= 1;
        }
        for (int i = 0; i < (1 << kLookBits); ++i) {
            const int length = lookup[i] >> 8, run = (lookup[i] >> 4) & 15, size = lookup[i] & 15;
            if (!length || !size || length + size > kLookBits)
                continue;
            const int32_t bits = ((i << length) & ((1 << kLookBits) - 1)) >> (kLookBits - size);
            const int32_t value = bits < (1 << (size - 1)) ? bits - (1 << size) + 1 : bits;
            fastAc[i] = int32_t(uint32_t(value) << 8) | run << 4 | (length + size);
        }
        return true;
    }
};

// Reads the unstuffed data (0xFF 0x00 already turned into 0xFF) most significant bit first,
// through a 64-bit buffer refilled without branches.
struct BitReader {
    const uint8_t* data;
    const uint8_t* next;
    uint64_t buffer { 0 };
    int count { 0 };

    BitReader(const uint8_t* bytes, uint64_t bit)
        : data(bytes)
        , next(bytes + (bit >> 3))
    {
        Refill();
        Consume(int(bit & 7));
    }
    uint64_t Pos() const { return uint64_t(next - data) * 8 - uint64_t(count); }
    // At least 56 bits in the buffer afterwards.
    void Refill()
    {
        uint64_t word;
        std::memcpy(&word, next, sizeof word);
        buffer |= __builtin_bswap64(word) >> count;
        const int bytes = (63 - count) >> 3;
        next += bytes;
        count += bytes << 3;
    }
    void Consume(int bits)
    {
        buffer <<= bits;
        count -= bits;
    }
    int Symbol(const HuffTable& table)
    {
        const uint16_t hit = table.lookup[buffer >> (64 - kLookBits)];
        if (hit >> 8) {
            Consume(hit >> 8);
            return hit & 0xFF;
        }
        int length = 0;
        const int value = LongSymbol(table, buffer, &length);
        Consume(length);
        return value;
    }
    // Codes longer than the lookup; out of line so that the reader stays in registers.
    [[gnu::noinline]] static int LongSymbol(const HuffTable& table, uint64_t buffer, int* used)
    {
        const uint32_t peek = uint32_t(buffer >> 48);
        for (int length = kLookBits + 1; length <= 16; ++length) {
            const int32_t code = int32_t(peek >> (16 - length));
            if (code <= table.maxcode[length]) {
                *used = length;
                return table.values[(code + table.valoffset[length]) & 0xFF];
            }
        }
        *used = 0;
        return -1;
    }
    int32_t Receive(int size)
    {
        const int32_t v = int32_t(buffer >> (64 - size));
        Consume(size);
        return v < (1 << (size - 1)) ? v - (1 << size) + 1 : v;
    }
};

struct Component {
    int index { 0 }; // 0 Y (or grey), 1 Cb, 2 Cr
    int h { 1 };
    int v { 1 };
    HuffTable dc;
    HuffTable ac;
    int32_t quant[64] {};
    int scale { 2 }; // samples per block side
};

struct Layout {
    int count { 0 }; // components in the scan
    Component comp[3];
    int maxH { 1 };
    int maxV { 1 };
    int64_t mcusX { 0 };
    int64_t mcusY { 0 };
    int blocks { 0 }; // blocks per MCU
    uint8_t blockComp[6] {};
    uint8_t blockX[6] {};
    uint8_t blockY[6] {};
    int scale { 2 }; // samples per block side: 2 (1/4) or 1 (1/8)
    int64_t restartInterval { 0 };
    int64_t Mcus() const { return mcusX * mcusY; }
};

// One block: the DC predictor is updated; coefficients go to coef (natural order) when
// kStore. The reader is worked on as a local so that it lives in registers.
template <bool kStore> bool DecodeBlock(BitReader& reader, const Component& c, int32_t& pred, int16_t* coef)
{
    BitReader bits = reader;
    bits.Refill();
    const int s = bits.Symbol(c.dc);
    if (s < 0 || s > 15)
        return false;
    if (s)
        pred += bits.Receive(s);
    if constexpr (kStore)
        coef[0] = int16_t(pred);
    for (int k = 1; k < 64; ++k) {
        // A coefficient takes at most 31 bits (a 16-bit code and 15 value bits).
        if (bits.count < 31)
            bits.Refill();
        const int32_t fast = c.ac.fastAc[bits.buffer >> (64 - kLookBits)];
        if (fast) {
            bits.Consume(fast & 15);
            k += (fast >> 4) & 15;
            if (k > 63)
                return false;
            if constexpr (kStore)
                coef[kNatural[k]] = int16_t(fast >> 8);
            continue;
        }
        const int rs = bits.Symbol(c.ac);
        if (rs < 0)
            return false;
        const int run = rs >> 4, size = rs & 15;
        if (size) {
            k += run;
            if (k > 63)
                return false;
            if constexpr (kStore)
                coef[kNatural[k]] = int16_t(bits.Receive(size));
            else
                bits.Consume(size);
        } else {
            if (run != 15)
                break;
            k += 15;
        }
    }
    reader = bits;
    return true;
}

bool SkipMcu(const Layout& l, BitReader& bits, int32_t* pred)
{
    for (int b = 0; b < l.blocks; ++b) {
        const int ci = l.blockComp[b];
        if (!DecodeBlock<false>(bits, l.comp[ci], pred[ci], nullptr))
            return false;
    }
    return true;
}

// libjpeg's post-IDCT range limit: x & 1023 as its table reads it.
uint8_t IdctLimit(int32_t x)
{
    const int32_t i = x & 1023;
    return uint8_t(i < 128 ? i + 128 : i < 512 ? 255 : i < 896 ? 0 : i - 896);
}

int32_t Descale(int64_t x, int n)
{
    return int32_t((x + (int64_t(1) << (n - 1))) >> n);
}

// jidctred.c's jpeg_idct_2x2 (slow-integer accuracy).
void Idct2x2(const int16_t* coef, const int32_t* quant, uint8_t* out, int stride)
{
    constexpr int kConstBits = 13, kPass1Bits = 2;
    constexpr int64_t k0720 = 5906, k0850 = 6967, k1272 = 10426, k3624 = 29692;
    int32_t work[16];
    for (int col : { 0, 1, 3, 5, 7 }) {
        auto in = [&](int row) { return int64_t(coef[row * 8 + col]) * quant[row * 8 + col]; };
        if (!coef[8 + col] && !coef[24 + col] && !coef[40 + col] && !coef[56 + col]) {
            // No odd terms: both rows are the DC term (what the general case gives as well).
            work[col] = work[8 + col] = int32_t(in(0) << kPass1Bits);
            continue;
        }
        const int64_t tmp10 = in(0) << (kConstBits + 2);
        const int64_t tmp0 = in(7) * -k0720 + in(5) * k0850 + in(3) * -k1272 + in(1) * k3624;
        work[col] = Descale(tmp10 + tmp0, kConstBits - kPass1Bits + 2);
        work[8 + col] = Descale(tmp10 - tmp0, kConstBits - kPass1Bits + 2);
    }
    for (int row = 0; row < 2; ++row) {
        const int32_t* w = work + row * 8;
        const int64_t tmp10 = int64_t(w[0]) << (kConstBits + 2);
        const int64_t tmp0 = w[7] * -k0720 + w[5] * k0850 + w[3] * -k1272 + w[1] * k3624;
        out[row * stride] = IdctLimit(Descale(tmp10 + tmp0, kConstBits + kPass1Bits + 3 + 2));
        out[row * stride + 1] = IdctLimit(Descale(tmp10 - tmp0, kConstBits + kPass1Bits + 3 + 2));
    }
}

// jidctred.c's jpeg_idct_4x4 (slow-integer accuracy): chroma of 4:2:0 pictures at 1/4, as
// libjpeg decodes it larger instead of upsampling.
void Idct4x4(const int16_t* coef, const int32_t* quant, uint8_t* out, int stride)
{
    constexpr int kConstBits = 13, kPass1Bits = 2;
    constexpr int64_t k0211 = 1730, k0509 = 4176, k0601 = 4926, k0765 = 6270, k0899 = 7373, k1061 = 8697, k1451 = 11893,
                      k1847 = 15137, k2172 = 17799, k2562 = 20995;
    int32_t work[32];
    for (int col : { 0, 1, 2, 3, 5, 6, 7 }) {
        auto in = [&](int row) { return int64_t(coef[row * 8 + col]) * quant[row * 8 + col]; };
        const int64_t tmp0e = in(0) << (kConstBits + 1);
        const int64_t tmp2e = in(2) * k1847 + in(6) * -k0765;
        const int64_t tmp10 = tmp0e + tmp2e, tmp12 = tmp0e - tmp2e;
        const int64_t z1 = in(7), z2 = in(5), z3 = in(3), z4 = in(1);
        const int64_t tmp0 = z1 * -k0211 + z2 * k1451 + z3 * -k2172 + z4 * k1061;
        const int64_t tmp2 = z1 * -k0509 + z2 * -k0601 + z3 * k0899 + z4 * k2562;
        constexpr int n = kConstBits - kPass1Bits + 1;
        work[0 * 8 + col] = Descale(tmp10 + tmp2, n);
        work[3 * 8 + col] = Descale(tmp10 - tmp2, n);
        work[1 * 8 + col] = Descale(tmp12 + tmp0, n);
        work[2 * 8 + col] = Descale(tmp12 - tmp0, n);
    }
    for (int row = 0; row < 4; ++row) {
        const int32_t* w = work + row * 8;
        const int64_t tmp0e = int64_t(w[0]) << (kConstBits + 1);
        const int64_t tmp2e = w[2] * k1847 + w[6] * -k0765;
        const int64_t tmp10 = tmp0e + tmp2e, tmp12 = tmp0e - tmp2e;
        const int64_t z1 = w[7], z2 = w[5], z3 = w[3], z4 = w[1];
        const int64_t tmp0 = z1 * -k0211 + z2 * k1451 + z3 * -k2172 + z4 * k1061;
        const int64_t tmp2 = z1 * -k0509 + z2 * -k0601 + z3 * k0899 + z4 * k2562;
        constexpr int n = kConstBits + kPass1Bits + 3 + 1;
        uint8_t* o = out + row * stride;
        o[0] = IdctLimit(Descale(tmp10 + tmp2, n));
        o[3] = IdctLimit(Descale(tmp10 - tmp2, n));
        o[1] = IdctLimit(Descale(tmp12 + tmp0, n));
        o[2] = IdctLimit(Descale(tmp12 - tmp0, n));
    }
}

// jdcolor.c's YCbCr to RGB tables.
struct ColorTables {
    int32_t crR[256], cbB[256], crG[256], cbG[256];
    ColorTables()
    {
        constexpr int kScale = 16;
        constexpr int64_t kHalf = int64_t(1) << (kScale - 1);
        auto fix = [](double v) { return int64_t(v * (1 << kScale) + 0.5); };
        for (int i = 0; i < 256; ++i) {
            const int64_t x = i - 128;
            crR[i] = int32_t((fix(1.40200) * x + kHalf) >> kScale);
            cbB[i] = int32_t((fix(1.77200) * x + kHalf) >> kScale);
            crG[i] = int32_t(-fix(0.71414) * x);
            cbG[i] = int32_t(-fix(0.34414) * x + kHalf);
        }
    }
};

const ColorTables& Colors()
{
    static const ColorTables tables;
    return tables;
}

uint8_t Clamp(int32_t v)
{
    return uint8_t(std::clamp(v, 0, 255));
}

struct Output {
    LTBITMAP* bitmap;
    int channels; // 1, 3 or 4
    bool rgb; // red first
};

// Decodes one MCU and writes its pixels.
bool DecodeMcu(const Layout& l, BitReader& bits, int32_t* pred, int64_t mcu, const Output& out)
{
    uint8_t samples[3][16]; // per component, (h * scale) x (v * scale), rows of 4
    int16_t coef[64];
    for (int b = 0; b < l.blocks; ++b) {
        const int ci = l.blockComp[b];
        const Component& c = l.comp[ci];
        std::memset(coef, 0, sizeof coef);
        if (!DecodeBlock<true>(bits, c, pred[ci], coef))
            return false;
        uint8_t* at = &samples[c.index][l.blockY[b] * c.scale * 4 + l.blockX[b] * c.scale];
        if (c.scale == 4)
            Idct4x4(coef, c.quant, at, 4);
        else if (c.scale == 2)
            Idct2x2(coef, c.quant, at, 4);
        else
            *at = IdctLimit(Descale(int64_t(coef[0]) * c.quant[0], 3));
    }
    LTBITMAP& bm = *out.bitmap;
    const int pw = l.maxH * l.scale, ph = l.maxV * l.scale;
    const int64_t x0 = (mcu % l.mcusX) * pw, y0 = (mcu / l.mcusX) * ph;
    const int w = int(std::min<int64_t>(pw, bm.Width - x0)), h = int(std::min<int64_t>(ph, bm.Height - y0));
    const ColorTables& t = Colors();
    for (int y = 0; y < h; ++y) {
        uint8_t* row = bm.Data + size_t(bm.BytesPerLine) * size_t(y0 + y) + size_t(x0) * out.channels;
        const uint8_t* luma = &samples[0][y * 4];
        if (l.count == 1) {
            for (int x = 0; x < w; ++x) {
                for (int ch = 0; ch < std::min(out.channels, 3); ++ch)
                    row[x * out.channels + ch] = luma[x];
                if (out.channels == 4)
                    row[x * 4 + 3] = 255;
            }
            continue;
        }
        // Both colour components share sampling; repeated where they are smaller.
        const int cy = y * l.comp[1].v * l.comp[1].scale / ph;
        const uint8_t* cbRow = &samples[1][cy * 4];
        const uint8_t* crRow = &samples[2][cy * 4];
        for (int x = 0; x < w; ++x) {
            const int cx = x * l.comp[1].h * l.comp[1].scale / pw;
            const int32_t yy = luma[x], cb = cbRow[cx], cr = crRow[cx];
            const uint8_t red = Clamp(yy + t.crR[cr]);
            const uint8_t green = Clamp(yy + ((t.cbG[cb] + t.crG[cr]) >> 16));
            const uint8_t blue = Clamp(yy + t.cbB[cb]);
            uint8_t* p = row + x * out.channels;
            p[0] = out.rgb ? red : blue;
            p[1] = green;
            p[2] = out.rgb ? blue : red;
            if (out.channels == 4)
                p[3] = 255;
        }
    }
    return true;
}

int Cores()
{
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// The cores no other thread wants now, from the system's count of runnable threads.
int FreeCores()
{
    char text[128] = {};
    FILE* f = std::fopen("/proc/loadavg", "re");
    if (!f)
        return Cores();
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = 0;
    return FreeCoresFrom(text, Cores());
}

bool BuildLayout(const jpeg_decompress_struct& c, unsigned denom, Layout* l)
{
    if (c.progressive_mode || c.arith_code || c.data_precision != 8 || (denom != 4 && denom != 8))
        return false;
    const bool grey = c.num_components == 1 && c.jpeg_color_space == JCS_GRAYSCALE;
    const bool ycc = c.num_components == 3 && c.jpeg_color_space == JCS_YCbCr;
    if ((!grey && !ycc) || c.comps_in_scan != c.num_components)
        return false;
    l->count = c.num_components;
    l->scale = int(8 / denom);
    l->restartInterval = c.restart_interval;
    for (int i = 0; i < l->count; ++i) {
        const jpeg_component_info* info = c.cur_comp_info[i];
        Component& comp = l->comp[i];
        comp.index = info->component_index;
        if (comp.index < 0 || comp.index >= l->count)
            return false;
        comp.h = grey ? 1 : info->h_samp_factor;
        comp.v = grey ? 1 : info->v_samp_factor;
        const JHUFF_TBL* dc
            = info->dc_tbl_no >= 0 && info->dc_tbl_no < NUM_HUFF_TBLS ? c.dc_huff_tbl_ptrs[info->dc_tbl_no] : nullptr;
        const JHUFF_TBL* ac
            = info->ac_tbl_no >= 0 && info->ac_tbl_no < NUM_HUFF_TBLS ? c.ac_huff_tbl_ptrs[info->ac_tbl_no] : nullptr;
        const JQUANT_TBL* q = info->quant_tbl_no >= 0 && info->quant_tbl_no < NUM_QUANT_TBLS
            ? c.quant_tbl_ptrs[info->quant_tbl_no]
            : nullptr;
        if (!dc || !ac || !q || !comp.dc.Build(*dc) || !comp.ac.Build(*ac))
            return false;
        for (int k = 0; k < 64; ++k)
            comp.quant[k] = q->quantval[k];
    }
    // Colour pictures: luma 1x1, 2x1, 1x2 or 2x2, chroma 1x1, as the colour loop expects.
    if (ycc) {
        std::sort(l->comp, l->comp + 3, [](const Component& a, const Component& b) { return a.index < b.index; });
        for (int i = 1; i < 3; ++i)
            if (l->comp[i].h != 1 || l->comp[i].v != 1)
                return false;
        if (l->comp[0].h < 1 || l->comp[0].h > 2 || l->comp[0].v < 1 || l->comp[0].v > 2)
            return false;
    }
    l->maxH = l->comp[0].h;
    l->maxV = l->comp[0].v;
    // As libjpeg does, chroma halved both ways is decoded twice as large rather than repeated.
    for (int i = 0; i < l->count; ++i)
        l->comp[i].scale = i > 0 && l->maxH == 2 && l->maxV == 2 ? 2 * l->scale : l->scale;
    l->mcusX = (int64_t(c.image_width) + 8 * l->maxH - 1) / (8 * l->maxH);
    l->mcusY = (int64_t(c.image_height) + 8 * l->maxV - 1) / (8 * l->maxV);
    // Blocks of an MCU in the scan's order of components.
    l->blocks = 0;
    for (int i = 0; i < l->count; ++i) {
        const jpeg_component_info* info = c.cur_comp_info[i];
        const int ci = int(std::find_if(l->comp, l->comp + l->count, [&](const Component& x) {
            return x.index == info->component_index;
        }) - l->comp);
        const Component& comp = l->comp[ci];
        for (int by = 0; by < comp.v; ++by)
            for (int bx = 0; bx < comp.h; ++bx) {
                l->blockComp[l->blocks] = uint8_t(ci);
                l->blockX[l->blocks] = uint8_t(bx);
                l->blockY[l->blocks] = uint8_t(by);
                ++l->blocks;
            }
    }
    return true;
}

// What a window's data unstuffs to.
struct Unstuffed {
    size_t kept { 0 };
    bool ended { false }; // a marker other than a restart ends the scan here
    std::vector<size_t> restarts; // offsets in the output
};

// Unstuffs `size` bytes of `data` in place (0xFF 0x00 becomes 0xFF, fill bytes and restart
// markers go), ending at any other marker. One pass at memory speed: the output never
// overtakes the input.
Unstuffed Unstuff(uint8_t* data, size_t size, bool restarts)
{
    Unstuffed result;
    size_t i = 0, o = 0;
    while (i < size) {
        const auto* ff = static_cast<const uint8_t*>(std::memchr(data + i, 0xFF, size - i));
        const size_t run = ff ? size_t(ff - (data + i)) : size - i;
        if (o != i)
            std::memmove(data + o, data + i, run);
        o += run;
        i += run;
        if (!ff)
            break;
        if (i + 1 >= size) {
            result.ended = true;
            break;
        }
        const uint8_t next = data[i + 1];
        if (next == 0) {
            data[o++] = 0xFF;
            i += 2;
        } else if (next == 0xFF) {
            ++i; // fill byte before a marker
        } else if (restarts && next >= JPEG_RST0 && next <= JPEG_RST0 + 7) {
            result.restarts.push_back(o);
            i += 2;
        } else {
            result.ended = true;
            break;
        }
    }
    result.kept = o;
    return result;
}

// Threads kept for a whole decode, which goes through the scan a window at a time: each step
// hands them indices to work on. Waiting threads block rather than spin, which matters on a
// busy machine; a thread that cannot be had leaves its share to the others.
class Team {
public:
    explicit Team(int threads)
    {
        for (int t = 1; t < threads; ++t) {
            try {
                m_helpers.emplace_back([this] { Serve(); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }
    ~Team()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_helpers)
            t.join();
    }
    Team(const Team&) = delete;
    Team& operator=(const Team&) = delete;

    // Runs work(i) for every i below count, on the team and this thread.
    template <typename Work> void ForEach(int64_t count, const Work& work)
    {
        const std::function<void(int64_t)> job = work;
        const int helpers = int(std::min<int64_t>(int64_t(m_helpers.size()), std::max<int64_t>(count - 1, 0)));
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_job = &job;
            m_count = count;
            m_next = 0;
            m_wanted = helpers;
            m_busy = helpers;
            ++m_generation;
        }
        if (helpers > 0)
            m_wake.notify_all();
        Run(job, count);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this] { return m_busy == 0; });
        m_job = nullptr;
    }

private:
    void Run(const std::function<void(int64_t)>& job, int64_t count)
    {
        for (int64_t i; (i = m_next.fetch_add(1)) < count;)
            job(i);
    }
    void Serve()
    {
        uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [&] { return m_quit || (m_generation != seen && m_wanted > 0); });
            if (m_quit)
                return;
            seen = m_generation;
            --m_wanted;
            const std::function<void(int64_t)>* job = m_job;
            const int64_t count = m_count;
            lock.unlock();
            Run(*job, count);
            lock.lock();
            if (--m_busy == 0)
                m_done.notify_one();
        }
    }

    std::vector<std::thread> m_helpers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(int64_t)>* m_job { nullptr };
    int64_t m_count { 0 };
    std::atomic<int64_t> m_next { 0 };
    uint64_t m_generation { 0 };
    int m_wanted { 0 };
    int m_busy { 0 };
    bool m_quit { false };
};

struct Mark {
    uint64_t bit;
    int32_t dc[3];
};

// What a speculative decoder noted in its piece: the first MCU starts (where the true decoder
// falls into step, within a few MCUs as a rule) and the last, not every one.
struct Marks {
    std::vector<Mark> first;
    Mark last { 0, { 0, 0, 0 } };
    int64_t count { 0 };
};
constexpr size_t kKeptMarks = 256;

struct Start {
    uint64_t bit;
    int64_t mcu;
    int32_t dc[3];
};

// A decoder started at an arbitrary bit of the piece, noting where each MCU it believes in
// begins; it stops at the first MCU starting at or after `stop`.
void Speculate(const Layout& l, const uint8_t* data, uint64_t begin, uint64_t stop, uint64_t end, Marks* marks)
{
    BitReader bits(data, begin);
    int32_t pred[3] = { 0, 0, 0 };
    while (true) {
        const uint64_t at = bits.Pos();
        marks->last = { at, { pred[0], pred[1], pred[2] } };
        if (marks->first.size() < kKeptMarks)
            marks->first.push_back(marks->last);
        ++marks->count;
        if (at >= stop || at >= end)
            return;
        if (!SkipMcu(l, bits, pred) || bits.Pos() > end)
            bits = BitReader(data, at + 1); // not a place where an MCU starts: try the next bit
    }
}

// Where pieces of the bits from `first` up to `stop` decoded side by side start: the true
// state at the first MCU start of each piece that the true decoder shares with the
// speculative one. `end` is where the data held ends.
bool FindStarts(const Layout& l, const uint8_t* data, const Start& first, uint64_t stop, uint64_t end, int chunks,
    Team& team, std::vector<Start>* starts)
{
    const int64_t total = l.Mcus();
    std::vector<Marks> marks(static_cast<size_t>(chunks));
    // Allocated here, so that the team's threads take no memory of their own.
    for (Marks& m : marks)
        m.first.reserve(kKeptMarks);
    auto boundary = [&](int i) { return first.bit + (stop - first.bit) * uint64_t(i) / uint64_t(chunks); };
    team.ForEach(chunks - 1, [&](int64_t k) {
        const int i = int(k) + 1;
        Speculate(l, data, boundary(i), boundary(i + 1), end, &marks[size_t(i)]);
    });
    Start t = first;
    starts->assign(1, t);
    for (int i = 1; i < chunks; ++i) {
        const Marks& m = marks[size_t(i)];
        if (m.count == 0)
            continue;
        bool found = false;
        int64_t at = 0; // index of the MCU start where the two met
        Mark met {};
        while (t.mcu < total && t.bit <= m.last.bit) {
            if (t.bit >= m.first.front().bit) {
                const auto it = std::lower_bound(
                    m.first.begin(), m.first.end(), t.bit, [](const Mark& x, uint64_t bit) { return x.bit < bit; });
                if (it != m.first.end() && it->bit == t.bit) {
                    found = true;
                    at = int64_t(it - m.first.begin());
                    met = *it;
                    break;
                }
                if (t.bit == m.last.bit) {
                    found = true;
                    at = m.count - 1;
                    met = m.last;
                    break;
                }
            }
            BitReader bits(data, t.bit);
            if (!SkipMcu(l, bits, t.dc) || bits.Pos() > end)
                return false;
            t.bit = bits.Pos();
            ++t.mcu;
        }
        if (!found)
            continue;
        starts->push_back(t);
        t.mcu += m.count - 1 - at;
        t.bit = m.last.bit;
        for (int c = 0; c < 3; ++c)
            t.dc[c] += m.last.dc[c] - met.dc[c];
    }
    return true;
}

} // namespace

int FreeCoresFrom(const char* loadavg, int cores)
{
    // "0.52 0.58 0.59 3/467 12345": the fourth field counts the runnable threads, this one too.
    double averages[3];
    int runnable = 0, total = 0;
    if (!loadavg || std::sscanf(loadavg, "%lf %lf %lf %d/%d", &averages[0], &averages[1], &averages[2], &runnable, &total) != 5
        || runnable < 1)
        return cores;
    return std::max(0, cores - (runnable - 1));
}

bool WantsThreadedDecode(const jpeg_decompress_struct& header, size_t size, unsigned denom)
{
    Layout l;
    return size / kMinChunkBytes >= size_t(kMinCores) && FreeCores() >= kMinCores && BuildLayout(header, denom, &l);
}

namespace {

// The decode, with `read(dst, n, at)` giving the n bytes of data from `at` (false when they
// cannot be had). The data is read, unstuffed and decoded a window at a time, so that the
// scan is never held whole; `window` is the bytes read a step (0: kWindowBytes), more when a
// restart interval does not fit in one.
template <typename Read>
int DecodeScan(const jpeg_decompress_struct& header, size_t size, unsigned denom, int chunks, size_t window,
    LTBITMAP* out, const Read& read)
{
    Layout l;
    if (!out || !out->Data || !BuildLayout(header, denom, &l))
        return LTERR_NOT_SUPPORTED;
    const int64_t outW = (int64_t(header.image_width) + denom - 1) / denom;
    const int64_t outH = (int64_t(header.image_height) + denom - 1) / denom;
    const int channels = out->BitsPerPixel / 8;
    if (out->Width != outW || out->Height != outH
        || (channels != 3 && channels != 4 && !(channels == 1 && l.count == 1)))
        return LTERR_NOT_SUPPORTED;
    const Output target { out, channels, out->Order == ORDER_RGB };
    // Pieces of a window worked on side by side: a few per free core, none very small. Threads
    // that must wait for cores others hold make the decode later than libjpeg alone.
    int threads = Cores();
    const bool chosen = chunks > 0;
    if (!chosen) {
        threads = FreeCores();
        if (threads < kMinCores || size / kMinChunkBytes < size_t(kMinCores))
            return LTERR_NOT_SUPPORTED;
    }
    window = std::max<size_t>(window ? window : kWindowBytes, 1);
    auto piecesFor = [&](size_t bytes) {
        return chosen ? chunks : int(std::clamp<size_t>(bytes / kMinPieceBytes, 1, size_t(threads) * kChunksPerCore));
    };
    Team team(threads);
    const int64_t total = l.Mcus();
    const bool restarts = l.restartInterval > 0;
    std::vector<uint8_t> buffer;
    buffer.reserve(std::min<size_t>(window, size) + kMarginBytes + kPadding);
    size_t held = 0; // clean bytes at the buffer's start
    uint64_t taken = 0; // data bytes read and unstuffed
    bool ended = false;
    std::vector<size_t> segments(1, 0); // restart intervals' starts in the buffer, from t's on
    Start t { 0, 0, { 0, 0, 0 } };
    while (t.mcu < total) {
        if (!ended) {
            const size_t want = size_t(std::min<uint64_t>(window, size - taken));
            try {
                // Exactly what is needed: a doubled vector would hold twice the window.
                if (buffer.capacity() < held + want + kPadding)
                    buffer.reserve(held + want + kPadding);
                buffer.resize(held + want + kPadding);
            } catch (const std::bad_alloc&) {
                return LTERR_FILE_READ;
            }
            uint8_t* raw = buffer.data() + held;
            if (want > 0 && !read(raw, want, taken))
                return LTERR_FILE_READ;
            // A 0xFF at the window's end pairs with the next window's first byte: keep it for then.
            size_t use = want;
            if (taken + want < size)
                while (use > 0 && raw[use - 1] == 0xFF)
                    --use;
            if (use == 0 && want > 0)
                return LTERR_BAD_DATA; // a window of fill bytes is no scan
            const Unstuffed u = Unstuff(raw, use, restarts);
            for (size_t r : u.restarts)
                segments.push_back(held + r);
            held += u.kept;
            taken += use;
            ended = u.ended || taken >= size;
            std::memset(buffer.data() + held, 0, kPadding);
        }
        const uint8_t* data = buffer.data();
        const uint64_t endBits = uint64_t(held) * 8;
        // Pieces decoded side by side: restart intervals whose end is held, or pieces found by
        // speculation among the MCUs starting before the last kMarginBytes held.
        std::vector<Start> starts;
        std::vector<uint64_t> limits; // bit each piece must not pass
        uint64_t stopBits = endBits;
        size_t keepFrom = 0; // the buffer's bytes still needed after this window
        if (restarts) {
            const int64_t first = t.mcu / l.restartInterval;
            const size_t whole = ended ? segments.size() : segments.size() - 1;
            for (size_t k = 0; k < whole; ++k) {
                starts.push_back({ uint64_t(segments[k]) * 8, (first + int64_t(k)) * l.restartInterval, { 0, 0, 0 } });
                limits.push_back(k + 1 < segments.size() ? uint64_t(segments[k + 1]) * 8 : endBits);
            }
            const int64_t intervals = (total + l.restartInterval - 1) / l.restartInterval;
            if (first + int64_t(whole) > intervals || (ended && first + int64_t(whole) < intervals))
                return LTERR_BAD_DATA; // more or fewer intervals than the picture has
            if (starts.empty()) {
                window *= 2; // an interval larger than a window
                continue;
            }
            keepFrom = ended ? held : segments.back();
        } else {
            if (!ended) {
                stopBits = held > kMarginBytes ? uint64_t(held - kMarginBytes) * 8 : 0;
                if (t.bit >= stopBits) {
                    window *= 2;
                    continue;
                }
            }
            if (!FindStarts(l, data, t, stopBits, endBits, piecesFor(size_t((stopBits - t.bit) / 8)), team, &starts))
                return LTERR_BAD_DATA;
            for (size_t u = 0; u < starts.size(); ++u)
                limits.push_back(u + 1 < starts.size() ? starts[u + 1].bit : endBits);
        }
        std::atomic<bool> failed { false };
        Start next = t;
        team.ForEach(int64_t(starts.size()), [&](int64_t k) {
            const size_t u = size_t(k);
            const Start& s = starts[u];
            const bool lastPiece = u + 1 == starts.size();
            const int64_t last = restarts ? std::min(s.mcu + l.restartInterval, total)
                : lastPiece                 ? total
                                            : starts[u + 1].mcu;
            BitReader bits(data, s.bit);
            int32_t pred[3] = { s.dc[0], s.dc[1], s.dc[2] };
            bool ok = true;
            int64_t mcu = s.mcu;
            // The last speculative piece goes on while its MCUs start before the margin: each
            // ends within the data held, which is what the window's next step starts from.
            for (; ok && mcu < last && (restarts || !lastPiece || bits.Pos() < stopBits); ++mcu)
                ok = DecodeMcu(l, bits, pred, mcu, target) && bits.Pos() <= limits[u];
            // A speculative piece must end exactly where the next one was found to start.
            if (!ok || (!restarts && !lastPiece && bits.Pos() != limits[u]))
                failed = true;
            if (!restarts && lastPiece)
                next = { bits.Pos(), mcu, { pred[0], pred[1], pred[2] } };
        });
        if (failed)
            return LTERR_BAD_DATA;
        if (restarts) {
            t.mcu = std::min(t.mcu - t.mcu % l.restartInterval + int64_t(starts.size()) * l.restartInterval, total);
            segments.erase(segments.begin(), segments.begin() + int64_t(starts.size()));
            for (size_t& s : segments)
                s -= keepFrom;
            if (segments.empty())
                segments.push_back(0);
        } else {
            t = next;
            keepFrom = size_t(t.bit / 8);
            t.bit -= uint64_t(keepFrom) * 8;
        }
        if (t.mcu < total && ended)
            return LTERR_BAD_DATA; // the data ran out before the picture
        std::memmove(buffer.data(), buffer.data() + keepFrom, held - keepFrom);
        held -= keepFrom;
    }
    return LT_SUCCESS;
}

} // namespace

int DecodeJpegScaled(const jpeg_decompress_struct& header, const uint8_t* entropy, size_t size, unsigned denom,
    int chunks, LTBITMAP* out, size_t window)
{
    return DecodeScan(header, size, denom, chunks, window, out, [&](uint8_t* dst, size_t n, uint64_t at) {
        std::memcpy(dst, entropy + at, n);
        return true;
    });
}

int DecodeJpegScaledFile(const jpeg_decompress_struct& header, int fd, uint64_t offset, size_t size, unsigned denom,
    int chunks, LTBITMAP* out, size_t window)
{
    return DecodeScan(header, size, denom, chunks, window, out, [&](uint8_t* dst, size_t n, uint64_t at) {
        return ReadAt(fd, dst, n, offset + at) == LT_SUCCESS;
    });
}

} // namespace imaging
