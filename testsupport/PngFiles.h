#pragma once

// PNG files of every colour type, bit depth, transparency (tRNS) and interlacing, written
// byte by byte, with the colours and alpha a reference decoder gives for each pixel. The
// tests of every load path walk the same table. Link zlib to use it.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace png_test {

constexpr int kGrey = 0;
constexpr int kRgb = 2;
constexpr int kPalette = 3;
constexpr int kGreyAlpha = 4;
constexpr int kRgbAlpha = 6;

struct Case {
    const char* name;
    int colourType;
    int depth; // 8 or 16
    bool trns; // a transparent colour or palette entries with alpha
    bool interlaced; // Adam7
};

struct Rgba {
    uint8_t r, g, b, a;
};

// Odd sizes, so every Adam7 pass has rows and some end short.
constexpr int kWidth = 11;
constexpr int kHeight = 7;

inline std::vector<Case> AllCases()
{
    static const char* names[] = { "grey", "", "rgb", "palette", "grey-alpha", "", "rgba" };
    std::vector<Case> cases;
    for (int type : { kGrey, kRgb, kPalette, kGreyAlpha, kRgbAlpha })
        for (int depth : { 8, 16 })
            for (bool trns : { false, true })
                for (bool interlaced : { false, true }) {
                    if (type == kPalette && depth == 16)
                        continue;
                    if ((type & 4) && trns) // tRNS is not allowed beside an alpha channel
                        continue;
                    cases.push_back(Case { names[type], type, depth, trns, interlaced });
                }
    return cases;
}

inline std::string Describe(const Case& c)
{
    return std::string(c.name) + " " + std::to_string(c.depth) + (c.trns ? " tRNS" : "")
        + (c.interlaced ? " interlaced" : "");
}

// Whether the picture carries any transparency.
inline bool IsTransparent(const Case& c)
{
    return c.trns || (c.colourType & 4);
}

// Sample values of the picture. Level k of 16 bits is k * 257, so reducing to 8 bits by
// shifting or by rounding gives the same byte; the transparent colour is level 40, and the
// 16-bit pictures also hold level 40 * 257 + 1, which a decoder must keep opaque.
constexpr uint8_t kKeyGrey = 40;
constexpr uint8_t kKeyRgb[3] = { 40, 90, 200 };

inline int Level(int x, int y)
{
    return (x * 23 + y * 37) % 251;
}
inline bool IsKey(int x, int y)
{
    return (x + 2 * y) % 5 == 0;
}
inline bool IsNearKey(int x, int y)
{
    return (x + 2 * y) % 5 == 1;
}
inline uint8_t AlphaAt(int x, int y)
{
    return uint8_t((x * 40 + y * 70) % 256);
}
constexpr int kPaletteSize = 5;
constexpr uint8_t kPaletteRgb[kPaletteSize][3]
    = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 40, 90, 200 }, { 250, 250, 250 } };
// tRNS shorter than the palette: the entries after it are opaque.
constexpr uint8_t kPaletteAlpha[3] = { 0, 128, 255 };

// 16-bit sample of a level, and whether the pixel holds the near-miss of the key colour.
inline uint16_t Sample16(const Case& c, int x, int y, uint8_t level)
{
    const bool near = c.depth == 16 && IsNearKey(x, y);
    return uint16_t(level * 257 + (near ? 1 : 0));
}

// What a reference decoder gives for the pixel.
inline Rgba Expected(const Case& c, int x, int y)
{
    const uint8_t v = uint8_t(Level(x, y));
    const bool key = IsKey(x, y), near = c.depth == 16 && IsNearKey(x, y);
    switch (c.colourType) {
    case kGrey: {
        const uint8_t g = key || near ? kKeyGrey : v;
        return { g, g, g, uint8_t(c.trns && key ? 0 : 255) };
    }
    case kRgb:
        if (key || near)
            return { kKeyRgb[0], kKeyRgb[1], kKeyRgb[2], uint8_t(c.trns && key ? 0 : 255) };
        return { v, uint8_t(255 - v), uint8_t(v / 2), 255 };
    case kPalette: {
        const int i = (x + y * kWidth) % kPaletteSize;
        return { kPaletteRgb[i][0], kPaletteRgb[i][1], kPaletteRgb[i][2],
            uint8_t(c.trns && i < 3 ? kPaletteAlpha[i] : 255) };
    }
    case kGreyAlpha: return { v, v, v, AlphaAt(x, y) };
    default: return { v, uint8_t(255 - v), uint8_t(v / 2), AlphaAt(x, y) };
    }
}

namespace detail {

inline void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift : { 24, 16, 8, 0 })
        out.push_back(uint8_t(v >> shift));
}

inline void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    Put32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

inline void PutSample(std::vector<uint8_t>& row, int depth, uint16_t v16, uint8_t v8)
{
    if (depth == 16) {
        row.push_back(uint8_t(v16 >> 8));
        row.push_back(uint8_t(v16));
    } else {
        row.push_back(v8);
    }
}

// The stored samples of one pixel.
inline void PutPixel(std::vector<uint8_t>& row, const Case& c, int x, int y)
{
    const uint8_t v = uint8_t(Level(x, y));
    const bool keyish = IsKey(x, y) || (c.depth == 16 && IsNearKey(x, y));
    auto put = [&](uint8_t level) { PutSample(row, c.depth, Sample16(c, x, y, level), level); };
    auto putPlain = [&](uint8_t level) { PutSample(row, c.depth, uint16_t(level * 257), level); };
    switch (c.colourType) {
    case kGrey: put(keyish ? kKeyGrey : v); break;
    case kRgb:
        if (keyish) {
            put(kKeyRgb[0]);
            put(kKeyRgb[1]);
            put(kKeyRgb[2]);
        } else {
            putPlain(v);
            putPlain(uint8_t(255 - v));
            putPlain(uint8_t(v / 2));
        }
        break;
    case kPalette: row.push_back(uint8_t((x + y * kWidth) % kPaletteSize)); break;
    case kGreyAlpha:
        putPlain(v);
        putPlain(AlphaAt(x, y));
        break;
    default:
        putPlain(v);
        putPlain(uint8_t(255 - v));
        putPlain(uint8_t(v / 2));
        putPlain(AlphaAt(x, y));
        break;
    }
}

} // namespace detail

inline std::vector<uint8_t> Encode(const Case& c)
{
    using namespace detail;
    std::vector<uint8_t> png { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    std::vector<uint8_t> ihdr;
    Put32(ihdr, kWidth);
    Put32(ihdr, kHeight);
    ihdr.push_back(uint8_t(c.depth));
    ihdr.push_back(uint8_t(c.colourType));
    ihdr.push_back(0);
    ihdr.push_back(0);
    ihdr.push_back(c.interlaced ? 1 : 0);
    Chunk(png, "IHDR", ihdr);
    if (c.colourType == kPalette) {
        std::vector<uint8_t> plte;
        for (const auto& e : kPaletteRgb)
            plte.insert(plte.end(), e, e + 3);
        Chunk(png, "PLTE", plte);
    }
    if (c.trns) {
        std::vector<uint8_t> trns;
        if (c.colourType == kPalette) {
            trns.assign(std::begin(kPaletteAlpha), std::end(kPaletteAlpha));
        } else if (c.colourType == kGrey) {
            trns = { uint8_t((kKeyGrey * 257) >> 8), uint8_t(kKeyGrey * 257) };
        } else {
            for (uint8_t k : kKeyRgb) {
                trns.push_back(uint8_t((k * 257) >> 8));
                trns.push_back(uint8_t(k * 257));
            }
        }
        // An 8-bit picture's key is the low byte alone.
        if (c.depth == 8 && c.colourType != kPalette)
            for (size_t i = 0; i < trns.size(); i += 2)
                trns[i] = 0;
        Chunk(png, "tRNS", trns);
    }
    // Scanlines, each with filter byte 0; interlaced pictures pass by pass.
    struct Pass {
        int x0, y0, dx, dy;
    };
    const std::vector<Pass> passes = c.interlaced ? std::vector<Pass> { { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 },
        { 2, 0, 4, 4 }, { 0, 2, 2, 4 }, { 1, 0, 2, 2 }, { 0, 1, 1, 2 } }
                                                  : std::vector<Pass> { { 0, 0, 1, 1 } };
    std::vector<uint8_t> raw;
    for (const Pass& p : passes) {
        if (p.x0 >= kWidth || p.y0 >= kHeight)
            continue;
        for (int y = p.y0; y < kHeight; y += p.dy) {
            raw.push_back(0);
            for (int x = p.x0; x < kWidth; x += p.dx)
                PutPixel(raw, c, x, y);
        }
    }
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> idat(size);
    compress2(idat.data(), &size, raw.data(), uLong(raw.size()), 9);
    idat.resize(size);
    Chunk(png, "IDAT", idat);
    Chunk(png, "IEND", {});
    return png;
}

} // namespace png_test
