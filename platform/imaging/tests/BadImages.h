#pragma once

// Pictures made by the tests, good ones and ones whose headers lie about what their data
// holds; shared by the bad-input tests and the mutation loops.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#define XMD_H
#include <jpeglib.h>

#include "TestImages.h"
#include "ltfil.h"

namespace imaging_test {

using Bytes = std::vector<uint8_t>;

inline void Le16(Bytes& v, uint16_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
inline void Le32(Bytes& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}
inline void Be16(Bytes& v, uint16_t x)
{
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x));
}
inline void Be32(Bytes& v, uint32_t x)
{
    for (int i = 3; i >= 0; --i)
        v.push_back(uint8_t(x >> (8 * i)));
}
inline void SetLe16(Bytes& v, size_t at, uint16_t x)
{
    v[at] = uint8_t(x);
    v[at + 1] = uint8_t(x >> 8);
}
inline void SetLe32(Bytes& v, size_t at, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v[at + i] = uint8_t(x >> (8 * i));
}
inline void SetBe32(Bytes& v, size_t at, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v[at + i] = uint8_t(x >> (8 * (3 - i)));
}

// A good file of the type, made by the kit's own encoder from a gradient.
inline Bytes Encoded(int format, int32_t w = 32, int32_t h = 24, int32_t bits = 24)
{
    LTBITMAP b = Gradient(w, h, bits == 8 ? 24 : bits);
    Bytes out;
    LTSAVEOPTIONS options;
    LtGetDefaultSaveOptions(&options);
    options.Flags &= ~ESO_WRITE_COMMENTS;
    LtSaveMemory(&b, out, format, bits, format == FILE_PNG ? 6 : 0, &options);
    return out;
}

// A JPEG (of 64 x 48, say) whose frame header declares another size: the scan holds its own size only.
inline Bytes JpegDeclaring(Bytes jpeg, uint16_t w, uint16_t h)
{
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2 || jpeg[i + 1] == 0xC9 || jpeg[i + 1] == 0xCA)) {
            jpeg[i + 5] = uint8_t(h >> 8);
            jpeg[i + 6] = uint8_t(h);
            jpeg[i + 7] = uint8_t(w >> 8);
            jpeg[i + 8] = uint8_t(w);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// Noise, so that every block takes data.
inline Bytes NoisyBgr(int32_t w, int32_t h)
{
    Bytes pixels(size_t(w) * size_t(h) * 3);
    uint32_t seed = 17;
    for (uint8_t& p : pixels) {
        seed = seed * 1103515245u + 12345u;
        p = uint8_t(seed >> 24);
    }
    return pixels;
}

// Packed pixels (`components` a pixel, in `space`) encoded by libjpeg itself, `configure` applied
// after its defaults: for what the kit's encoder does not write.
template <typename Configure>
inline Bytes LibjpegEncode(
    int32_t w, int32_t h, int components, J_COLOR_SPACE space, const Bytes& pixels, Configure configure)
{
    jpeg_compress_struct c {};
    jpeg_error_mgr err {};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&c, &buffer, &length);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = components;
    c.in_color_space = space;
    jpeg_set_defaults(&c);
    configure(c);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(pixels.data()) + size_t(c.next_scanline) * size_t(w) * size_t(components);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes out(buffer, buffer + length);
    std::free(buffer);
    return out;
}

// BGR pixels arithmetic-coded by libjpeg, 4:2:0 (the kit writes Huffman codes only).
inline Bytes ArithmeticJpeg(int32_t w, int32_t h, const Bytes& bgr, unsigned restartRows = 0)
{
    return LibjpegEncode(w, h, 3, JCS_EXT_BGR, bgr, [&](jpeg_compress_struct& c) {
        c.arith_code = TRUE;
        c.restart_in_rows = int(restartRows);
    });
}

inline Bytes ArithmeticJpeg(int32_t w, int32_t h)
{
    return ArithmeticJpeg(w, h, NoisyBgr(w, h));
}

// A little-endian TIFF with its directory first and the strips after it: RGB, 8 bits.
// `strips` are the stored strips; `declared` (when not 0) is the number of entries the strip
// tables claim, so a table can be cut short.
struct TiffSpec {
    uint32_t width { 0 }, height { 0 }, rowsPerStrip { 0 };
    uint16_t compression { 1 };
    std::vector<Bytes> strips;
    uint32_t declared { 0 };
};

inline Bytes Tiff(const TiffSpec& t)
{
    const uint32_t n = t.declared ? t.declared : uint32_t(t.strips.size());
    constexpr uint16_t kEntries = 10;
    const uint32_t ifdSize = 2 + kEntries * 12 + 4;
    const uint32_t bitsAt = 8 + ifdSize;
    const uint32_t offsetsAt = bitsAt + 6, countsAt = offsetsAt + 4 * n, dataAt = countsAt + 4 * n;
    Bytes v { 'I', 'I', 42, 0 };
    Le32(v, 8);
    Le16(v, kEntries);
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        Le16(v, tag);
        Le16(v, type);
        Le32(v, count);
        if (type == 3 && count == 1) {
            Le16(v, uint16_t(value));
            Le16(v, 0);
        } else
            Le32(v, value);
    };
    entry(256, 4, 1, t.width);
    entry(257, 4, 1, t.height);
    entry(258, 3, 3, bitsAt);
    entry(259, 3, 1, t.compression);
    entry(262, 3, 1, 2); // RGB
    entry(273, 4, n, n == 1 ? dataAt : offsetsAt);
    entry(277, 3, 1, 3);
    entry(278, 4, 1, t.rowsPerStrip);
    entry(279, 4, n, n == 1 ? uint32_t(t.strips.empty() ? 0 : t.strips[0].size()) : countsAt);
    entry(284, 3, 1, 1); // contiguous
    Le32(v, 0);
    Le16(v, 8);
    Le16(v, 8);
    Le16(v, 8);
    std::vector<uint32_t> offsets, counts;
    uint32_t at = dataAt;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t size = i < t.strips.size() ? uint32_t(t.strips[i].size()) : 0;
        offsets.push_back(at);
        counts.push_back(size);
        at += size;
    }
    for (uint32_t o : offsets)
        Le32(v, o);
    for (uint32_t c : counts)
        Le32(v, c);
    if (n == 1)
        v.resize(dataAt);
    for (const Bytes& s : t.strips)
        v.insert(v.end(), s.begin(), s.end());
    return v;
}

// Uncompressed strips of a gradient.
inline std::vector<Bytes> RawStrips(uint32_t w, uint32_t h, uint32_t rowsPerStrip)
{
    std::vector<Bytes> strips;
    for (uint32_t y0 = 0; y0 < h; y0 += rowsPerStrip) {
        Bytes s;
        for (uint32_t y = y0; y < std::min(h, y0 + rowsPerStrip); ++y)
            for (uint32_t x = 0; x < w; ++x)
                s.insert(s.end(), { uint8_t(x * 7), uint8_t(y * 5), uint8_t(x + y) });
        strips.push_back(std::move(s));
    }
    return strips;
}

// PackBits strips: each row one literal run per 128 bytes.
inline std::vector<Bytes> PackBitsStrips(uint32_t w, uint32_t h, uint32_t rowsPerStrip)
{
    std::vector<Bytes> strips;
    for (const Bytes& raw : RawStrips(w, h, rowsPerStrip)) {
        Bytes s;
        for (size_t i = 0; i < raw.size(); i += 128) {
            const size_t n = std::min<size_t>(128, raw.size() - i);
            s.push_back(uint8_t(n - 1));
            s.insert(s.end(), raw.begin() + long(i), raw.begin() + long(i + n));
        }
        strips.push_back(std::move(s));
    }
    return strips;
}

inline uint32_t Crc32(const uint8_t* p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// A PNG whose header declares another size (its CRC kept right, so only the size lies).
inline Bytes PngDeclaring(Bytes png, uint32_t w, uint32_t h)
{
    SetBe32(png, 16, w);
    SetBe32(png, 20, h);
    SetBe32(png, 29, Crc32(png.data() + 12, 17));
    return png;
}

// Offset of a GIF's first image descriptor (0x2C), after the colour table and extensions.
inline size_t GifFirstFrame(const Bytes& gif)
{
    size_t at = 13;
    if (gif[10] & 0x80)
        at += size_t(3) << ((gif[10] & 7) + 1);
    while (at < gif.size() && gif[at] == 0x21) {
        at += 2;
        while (at < gif.size() && gif[at] != 0)
            at += size_t(gif[at]) + 1;
        ++at;
    }
    return at;
}

// A layered-image file (composite only): RGB, 8 bits, raw or PackBits rows.
inline Bytes Psd(uint32_t w, uint32_t h, uint16_t compression, const Bytes& data)
{
    Bytes v { '8', 'B', 'P', 'S' };
    Be16(v, 1);
    v.insert(v.end(), 6, 0);
    Be16(v, 3);
    Be32(v, h);
    Be32(v, w);
    Be16(v, 8);
    Be16(v, 3);
    Be32(v, 0);
    Be32(v, 0);
    Be32(v, 0);
    Be16(v, compression);
    v.insert(v.end(), data.begin(), data.end());
    return v;
}

inline Bytes PsdRaw(uint32_t w, uint32_t h)
{
    Bytes data;
    for (uint32_t c = 0; c < 3; ++c)
        for (uint32_t i = 0; i < w * h; ++i)
            data.push_back(uint8_t(i * (c + 1)));
    return Psd(w, h, 0, data);
}

// The same picture with PackBits rows: the row table, then one literal run per 128 bytes.
inline Bytes PsdPacked(uint32_t w, uint32_t h)
{
    Bytes table, rows;
    for (uint32_t c = 0; c < 3; ++c)
        for (uint32_t y = 0; y < h; ++y) {
            Bytes row;
            for (uint32_t x = 0; x < w; x += 128) {
                const uint32_t n = std::min<uint32_t>(128, w - x);
                row.push_back(uint8_t(n - 1));
                for (uint32_t i = 0; i < n; ++i)
                    row.push_back(uint8_t((y * w + x + i) * (c + 1)));
            }
            Be16(table, uint16_t(row.size()));
            rows.insert(rows.end(), row.begin(), row.end());
        }
    table.insert(table.end(), rows.begin(), rows.end());
    return Psd(w, h, 1, table);
}

// An 8-bit RLE bitmap of w × h whose stream holds `rows` rows of runs (and an end marker
// only when it covers every row).
inline Bytes BmpRle8(int32_t w, int32_t h, int32_t rows)
{
    Bytes v { 'B', 'M' };
    Bytes stream;
    for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x = 0; x < w; x += 255) {
            stream.push_back(uint8_t(std::min(255, w - x)));
            stream.push_back(uint8_t(y));
        }
        stream.insert(stream.end(), { 0, 0 });
    }
    if (rows >= h)
        stream.insert(stream.end(), { 0, 1 });
    const uint32_t bitsAt = 14 + 40 + 256 * 4;
    Le32(v, bitsAt + uint32_t(stream.size()));
    Le32(v, 0);
    Le32(v, bitsAt);
    Le32(v, 40);
    Le32(v, uint32_t(w));
    Le32(v, uint32_t(h));
    Le16(v, 1);
    Le16(v, 8);
    Le32(v, 1);
    Le32(v, uint32_t(stream.size()));
    Le32(v, 0);
    Le32(v, 0);
    Le32(v, 256);
    Le32(v, 0);
    for (int i = 0; i < 256; ++i)
        v.insert(v.end(), { uint8_t(i), uint8_t(i), uint8_t(i), 0 });
    v.insert(v.end(), stream.begin(), stream.end());
    return v;
}

} // namespace imaging_test
