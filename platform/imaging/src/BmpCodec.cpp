// Windows bitmaps, our own reader and writer: 1/4/8/16/24/32 bits, RLE4/RLE8, bit fields,
// bottom-up and top-down rows. Every read is bounded by the buffer.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Codec.h"

namespace imaging {

namespace {

// Turns Windows bitmap bytes into a Raster and a Raster back into bitmap bytes. Reading has two
// stages: ParseHeader checks the info header and fills a Header, then DecodeWith uses it to find
// palette and pixels and delivers top-down rows of index bytes, BGR or BGRA. Files come in through
// ParseFile, which steps over the 14-byte file header; a DIB in memory starts at its info header
// and comes in through LtConvertFromDIB. DecodeWith trusts the Header's offsets, so it must follow
// a successful ParseHeader on the same buffer. Encode is separate and writes uncompressed
// bottom-up files.
constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6;

// What ParseHeader learned, with offsets counted from the start of the buffer. After success,
// width and height are positive and bitsAt lies inside the buffer.
struct Header {
    size_t headerAt { 0 }; // start of the info header
    uint32_t headerSize { 0 };
    int32_t width { 0 };
    // The sign is moved into topDown, so this is a plain row count.
    int32_t height { 0 };
    bool topDown { false };
    uint16_t bits { 0 };
    uint32_t compression { 0 };
    // Palette entries present in the data. Up to 8 bits it is 1 to 1 << bits; above that the
    // palette only matters for finding the pixels.
    uint32_t colours { 0 };
    // Red, green, blue, alpha; a zero alpha mask means the pixels carry none.
    uint32_t masks[4] {};
    size_t paletteAt { 0 };
    uint32_t paletteEntrySize { 4 };
    size_t bitsAt { 0 }; // 0: right after the palette
    int32_t xppm { 0 }, yppm { 0 };
};

// `at` is where the info header starts: 14 in a file, 0 in a bare DIB. A bitsOffset of 0 means
// that no offset is known and the pixels are taken to follow the palette.
int ParseHeader(const uint8_t* data, size_t size, size_t at, size_t bitsOffset, Header* h)
{
    ByteReader r { data, size };
    r.Seek(at);
    h->headerAt = at;
    h->headerSize = r.U32();
    if (!r.ok)
        return LTERR_BAD_DATA;
    if (h->headerSize == 12) {
        h->width = r.U16();
        // The cast keeps the sign, so a negative height marks top-down rows in the 12-byte header
        // as well.
        h->height = int16_t(r.U16());
        r.U16();
        h->bits = r.U16();
        h->paletteEntrySize = 3;
    } else if (h->headerSize >= 40 && h->headerSize <= 124) {
        h->width = int32_t(r.U32());
        h->height = int32_t(r.U32());
        r.U16();
        h->bits = r.U16();
        h->compression = r.U32();
        r.U32();
        h->xppm = int32_t(r.U32());
        h->yppm = int32_t(r.U32());
        h->colours = r.U32();
        r.U32();
        if (h->compression == BI_BITFIELDS || h->compression == BI_ALPHABITFIELDS) {
            // Masks follow a 40-byte header, or sit inside a larger one.
            for (int i = 0; i < (h->compression == BI_ALPHABITFIELDS || h->headerSize >= 56 ? 4 : 3); ++i)
                h->masks[i] = r.U32();
        } else if (h->headerSize >= 56) {
            // Without bit fields the colour masks do not apply, but the alpha mask is kept because
            // Info reports alpha from it.
            r.Skip(12);
            h->masks[3] = r.U32();
        }
    } else {
        return LTERR_BAD_DATA;
    }
    // One check covers the whole group of reads: after the first read past the end, ByteReader
    // returns 0 and its ok flag stays false.
    if (!r.ok)
        return LTERR_BAD_DATA;
    if (h->height < 0) {
        // INT32_MIN has no positive counterpart, so negating it below would overflow.
        if (h->height == INT32_MIN)
            return LTERR_BAD_DATA;
        h->topDown = true;
        h->height = -h->height;
    }
    if (h->width <= 0 || h->height <= 0)
        return LTERR_BAD_DATA;
    switch (h->bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: return LTERR_BAD_DATA;
    }
    if ((h->compression == BI_RLE8 && h->bits != 8) || (h->compression == BI_RLE4 && h->bits != 4))
        return LTERR_BAD_DATA;
    if (h->compression > BI_BITFIELDS && h->compression != BI_ALPHABITFIELDS)
        return LTERR_NOT_SUPPORTED;
    // Only the 40-byte header has its masks behind it; larger ones count them in headerSize. In a
    // file with three masks the palette starts at 14 + 40 + 12 = 66.
    size_t masksAfter = 0;
    if (h->headerSize == 40 && h->compression == BI_BITFIELDS)
        masksAfter = 12;
    if (h->headerSize == 40 && h->compression == BI_ALPHABITFIELDS)
        masksAfter = 16;
    h->paletteAt = at + h->headerSize + masksAfter;
    // Zero stands for a full palette, and a count too big for the depth is cut to it: at 4 bits
    // both 0 and 300 become 16. DecodeWith relies on this limit when it fills its 256 entries.
    if (h->bits <= 8 && (h->colours == 0 || h->colours > (1u << h->bits)))
        h->colours = 1u << h->bits;
    if (h->bits > 8)
        h->colours = std::min<uint32_t>(h->colours, 256);
    // For a bare 4-bit DIB with a 40-byte header and a full palette this gives 40 + 16 * 4 = 104.
    h->bitsAt = bitsOffset ? bitsOffset : h->paletteAt + size_t(h->colours) * h->paletteEntrySize;
    // DecodeWith reads the palette through a raw pointer, so all of it has to be inside the buffer
    // here.
    if (h->bits <= 8 && h->paletteAt + size_t(h->colours) * h->paletteEntrySize > size)
        return LTERR_BAD_DATA;
    if (h->bitsAt >= size)
        return LTERR_BAD_DATA;
    return LT_SUCCESS;
}

int ParseFile(const uint8_t* data, size_t size, Header* h)
{
    // 14 bytes of file header plus the smallest info header, which has 12.
    if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M')
        return LTERR_BAD_DATA;
    ByteReader r { data, size };
    r.Seek(10);
    const uint32_t offset = r.U32();
    return ParseHeader(data, size, 14, offset, h);
}

// Counts the zero bits below the mask's lowest set bit; 0x7C00 gives 10. A zero mask gives 0, as
// the loop would otherwise not end.
int Shift(uint32_t mask)
{
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// Moves the masked bits down and stretches their range to 0..255. With mask 0x7C00 the largest
// value is 31, so 31 becomes 255 and 16 becomes 16 * 255 / 31 = 131. The test for a zero mask also
// prevents a division by zero.
uint8_t Channel(uint32_t pixel, uint32_t mask)
{
    if (!mask)
        return 0;
    const int s = Shift(mask);
    const uint32_t max = mask >> s;
    return uint8_t(((pixel & mask) >> s) * 255 / max);
}

// RLE into one index per pixel; rows are in file order (bottom up). Without a raster, only
// checks that the data is whole.
int DecodeRle(const uint8_t* data, size_t size, const Header& h, Raster* raster)
{
    ByteReader r { data, size };
    r.Seek(h.bitsAt);
    int32_t x = 0, y = 0;
    // x advances even when nothing is stored, so pixels past the right edge are dropped instead of
    // running into the next row.
    auto put = [&](uint8_t v) {
        if (raster && x < h.width && y < h.height)
            raster->Row(y)[x] = v;
        ++x;
    };
    const bool four = h.compression == BI_RLE4;
    while (r.ok && y < h.height) {
        const uint8_t count = r.U8();
        const uint8_t value = r.U8();
        if (!r.ok)
            return LTERR_BAD_DATA;
        // An encoded run repeats one byte. In RLE4 that byte holds two indices used in turn, high
        // half first: count 3 with 0x4A gives 4, 10, 4.
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(four ? uint8_t((i & 1) ? value & 0x0F : value >> 4) : value);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            // The end marker is accepted on any row.
            return LT_SUCCESS;
        } else if (value == 2) {
            // A delta moves the position right and on by whole rows without storing anything.
            x += r.U8();
            y += r.U8();
        } else {
            // A literal run of 3 to 255 indices. RLE4 packs two to a byte, so 5 indices take 3
            // bytes.
            const int n = value;
            const size_t bytes = four ? size_t(n + 1) / 2 : size_t(n);
            // The loop below reads data directly, not through the reader, so the whole run must be
            // checked first.
            if (!r.Need(bytes))
                return LTERR_BAD_DATA;
            for (int i = 0; i < n; ++i) {
                const uint8_t b = data[r.pos + (four ? size_t(i) / 2 : size_t(i))];
                put(four ? uint8_t((i & 1) ? b & 0x0F : b >> 4) : b);
            }
            // Literal runs are padded to an even length: 3 bytes of indices move the position by
            // 4.
            r.Skip((bytes + 1) & ~size_t(1));
        }
    }
    // Files that end at the last row without an end marker are common enough to accept.
    return y >= h.height - 1 ? LT_SUCCESS : LTERR_BAD_DATA;
}

// Decodes into a local raster and moves it to *out at the very end, so a failure leaves *out
// untouched.
int DecodeWith(const uint8_t* data, size_t size, const Header& h, Raster* out)
{
    Raster raster;
    const bool indexed = h.bits <= 8;
    std::vector<LTRGBQUAD> palette;
    if (indexed) {
        // All 256 entries exist even if the file has fewer, so any index byte has a colour; the
        // extra ones stay zero.
        palette.assign(256, LTRGBQUAD {});
        for (uint32_t i = 0; i < h.colours; ++i) {
            const uint8_t* p = data + h.paletteAt + size_t(i) * h.paletteEntrySize;
            palette[i] = { p[0], p[1], p[2], 0 };
        }
    }
    // The data must be able to fill the picture before its memory is taken.
    const bool rle = h.compression == BI_RLE8 || h.compression == BI_RLE4;
    const size_t stride = size_t(LtBytesPerLine(h.width, h.bits));
    // RLE data gets a dry run without a raster. For plain rows the division avoids overflow in
    // height * stride, and the stride test keeps it from dividing by zero.
    if (rle ? DecodeRle(data, size, h, nullptr) != LT_SUCCESS
            : stride == 0 || h.bitsAt > size || size_t(h.height) > (size - h.bitsAt) / stride)
        return LTERR_BAD_DATA;
    if (!raster.Allocate(h.width, h.height, indexed ? 1 : 4))
        return LTERR_NO_MEMORY;
    if (rle) {
        int r = DecodeRle(data, size, h, &raster);
        if (r != LT_SUCCESS)
            return r;
    } else {
        uint32_t masks[4] = { h.masks[0], h.masks[1], h.masks[2], h.masks[3] };
        // Uncompressed 16-bit pixels bring no masks; their fixed layout is five bits per channel
        // with the top bit unused.
        if (h.compression == BI_RGB && h.bits == 16) {
            masks[0] = 0x7C00;
            masks[1] = 0x03E0;
            masks[2] = 0x001F;
            masks[3] = 0;
        }
        for (int32_t y = 0; y < h.height; ++y) {
            const uint8_t* s = data + h.bitsAt + stride * size_t(y);
            uint8_t* d = raster.Row(y);
            for (int32_t x = 0; x < h.width; ++x) {
                switch (h.bits) {
                // The leftmost pixel is in the highest bit: x = 10 reads byte 1 shifted right by
                // 5.
                case 1: d[x] = (s[x / 8] >> (7 - x % 8)) & 1; break;
                case 4: d[x] = (x & 1) ? s[x / 2] & 0x0F : s[x / 2] >> 4; break;
                case 8: d[x] = s[x]; break;
                case 24:
                    d[size_t(x) * 4] = s[size_t(x) * 3];
                    d[size_t(x) * 4 + 1] = s[size_t(x) * 3 + 1];
                    d[size_t(x) * 4 + 2] = s[size_t(x) * 3 + 2];
                    d[size_t(x) * 4 + 3] = 255;
                    break;
                case 16:
                case 32: {
                    const uint32_t px = h.bits == 16
                        ? uint32_t(s[size_t(x) * 2] | (s[size_t(x) * 2 + 1] << 8))
                        : uint32_t(s[size_t(x) * 4]) | (uint32_t(s[size_t(x) * 4 + 1]) << 8)
                            | (uint32_t(s[size_t(x) * 4 + 2]) << 16) | (uint32_t(s[size_t(x) * 4 + 3]) << 24);
                    // The bytes are already in BGRA order. The fourth is copied as it is, and
                    // whether it counts as alpha is decided after all rows are read.
                    if (h.bits == 32 && h.compression == BI_RGB) {
                        d[size_t(x) * 4] = uint8_t(px);
                        d[size_t(x) * 4 + 1] = uint8_t(px >> 8);
                        d[size_t(x) * 4 + 2] = uint8_t(px >> 16);
                        d[size_t(x) * 4 + 3] = uint8_t(px >> 24);
                    } else {
                        // Masks are ordered red first but pixels are stored blue first, hence the
                        // reversed indices.
                        d[size_t(x) * 4] = Channel(px, masks[2]);
                        d[size_t(x) * 4 + 1] = Channel(px, masks[1]);
                        d[size_t(x) * 4 + 2] = Channel(px, masks[0]);
                        d[size_t(x) * 4 + 3] = masks[3] ? Channel(px, masks[3]) : 255;
                    }
                    break;
                }
                }
            }
        }
    }
    // Bottom-up rows are swapped in place from both ends. With 5 rows, 0 and 4 then 1 and 3 change
    // places, and row 2 stays.
    if (!h.topDown) {
        std::vector<uint8_t> tmp(raster.Stride());
        for (int32_t y = 0; y < h.height / 2; ++y) {
            std::memcpy(tmp.data(), raster.Row(y), tmp.size());
            std::memcpy(raster.Row(y), raster.Row(h.height - 1 - y), tmp.size());
            std::memcpy(raster.Row(h.height - 1 - y), tmp.data(), tmp.size());
        }
    }
    if (indexed) {
        raster.paletted = true;
        raster.palette = std::move(palette);
    } else {
        // 32-bit files without an alpha mask often leave the fourth byte zero: that is no alpha.
        bool anyAlpha = false, allZero = true;
        // This loop and the copy below treat the pixels as one run, so they need raster rows
        // without padding.
        const size_t n = size_t(h.width) * h.height;
        for (size_t i = 0; i < n; ++i) {
            const uint8_t a = raster.pixels[i * 4 + 3];
            anyAlpha |= a != 255;
            allZero &= a == 0;
        }
        if (allZero)
            for (size_t i = 0; i < n; ++i)
                raster.pixels[i * 4 + 3] = 255;
        // Alpha survives only for 32-bit sources with at least one value other than 255 and not
        // all zero. Otherwise the raster shrinks to three channels, which also drops alpha from
        // 16-bit files.
        raster.hasAlpha = h.bits == 32 && anyAlpha && !allZero;
        if (!raster.hasAlpha) {
            Raster bgr;
            if (!bgr.Allocate(h.width, h.height, 3))
                return LTERR_NO_MEMORY;
            for (size_t i = 0; i < n; ++i)
                std::memcpy(bgr.pixels.data() + i * 3, raster.pixels.data() + i * 4, 3);
            raster = std::move(bgr);
        }
    }
    *out = std::move(raster);
    return LT_SUCCESS;
}

// Reads the header only, never the pixels.
int Info(const uint8_t* data, size_t size, LTFILEINFO* info, bool totalPages, int32_t page)
{
    if (page > 1)
        return LTERR_PAGE_NOT_FOUND;
    Header h;
    int r = ParseFile(data, size, &h);
    if (r != LT_SUCCESS)
        return r;
    info->Width = h.width;
    info->Height = h.height;
    info->BitsPerPixel = h.bits;
    // Reported for bottom-up files too, since DecodeWith turns their rows over.
    info->ViewPerspective = TOP_LEFT;
    info->Order = ORDER_BGR;
    // Pixels per metre to whole dots per inch: 3780 * 254 / 10000 = 96. The 64-bit product cannot
    // overflow.
    info->XResolution = int32_t(int64_t(h.xppm) * 254 / 10000);
    info->YResolution = int32_t(int64_t(h.yppm) * 254 / 10000);
    // Judged from the header alone; DecodeWith looks at the pixels and may still drop the alpha.
    if (h.bits == 32 && (h.masks[3] || h.compression == BI_RGB))
        info->Flags |= FILEINFO_HAS_ALPHA;
    std::snprintf(info->Compression, sizeof info->Compression, "%s",
        h.compression == BI_RLE8       ? "RLE8"
            : h.compression == BI_RLE4 ? "RLE4"
                                       : "none");
    if (totalPages)
        info->TotalPages = 1;
    return LT_SUCCESS;
}

// Ignores the minimum size in the options and decodes at full size.
int Decode(const uint8_t* data, size_t size, const DecodeOptions& options, Raster* out)
{
    if (options.page > 1)
        return LTERR_PAGE_NOT_FOUND;
    Header h;
    int r = ParseFile(data, size, &h);
    return r == LT_SUCCESS ? DecodeWith(data, size, h, out) : r;
}

// Copies the value in host byte order, which is the file's order on a little-endian machine. The
// vector must already reach past `at`, as it is not grown here.
void Put16(std::vector<uint8_t>& v, size_t at, uint16_t x)
{
    std::memcpy(v.data() + at, &x, 2);
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    std::memcpy(v.data() + at, &x, 4);
}

// Works on a copy, since the pixels may be renumbered or expanded. The requested depth is a wish:
// 1 or 4 bits become 8 when the colours do not fit, and depths above 8 other than 32 become 24.
int Encode(const Raster& input, int, int32_t bits, int32_t, const LTSAVEOPTIONS*, std::vector<uint8_t>* out)
{
    Raster raster = input;
    if (bits <= 8) {
        PaletteRaster(&raster);
        // A raster still without a palette has its values taken as grey levels and gets a grey
        // ramp.
        if (!raster.paletted) {
            raster.paletted = true;
            raster.palette.resize(256);
            for (int i = 0; i < 256; ++i)
                raster.palette[i] = { uint8_t(i), uint8_t(i), uint8_t(i), 0 };
        }
        if (bits < 8) {
            // Renumber the colours in use densely so that few colours fit in 1 or 4 bits.
            int map[256];
            // -1 marks a colour not met yet. Numbers are given in order of first appearance:
            // pixels 200, 7, 200 become 0, 1, 0.
            std::fill(std::begin(map), std::end(map), -1);
            std::vector<LTRGBQUAD> dense;
            for (uint8_t& v : raster.pixels) {
                if (map[v] < 0) {
                    map[v] = int(dense.size());
                    dense.push_back(raster.palette[v]);
                }
                v = uint8_t(map[v]);
            }
            dense.resize(256);
            raster.palette = std::move(dense);
        }
        // Fewer bits only when every index fits.
        const uint8_t maxIndex
            = raster.pixels.empty() ? 0 : *std::max_element(raster.pixels.begin(), raster.pixels.end());
        // Three colours asked for at 1 bit go straight to 8 bits, not to 4.
        if (bits == 1 && maxIndex > 1)
            bits = 8;
        else if (bits == 4 && maxIndex > 15)
            bits = 8;
        else if (bits != 1 && bits != 4)
            bits = 8;
    } else {
        if (raster.channels == 1)
            ExpandRaster(&raster, bits == 32);
        bits = bits == 32 ? 32 : 24;
    }
    const uint32_t colours = bits <= 8 ? (1u << bits) : 0;
    const size_t stride = size_t(LtBytesPerLine(raster.width, bits));
    // File header, info header and four bytes per colour: 62 for 1 bit, 54 for 24 bits.
    const size_t bitsAt = 14 + 40 + size_t(colours) * 4;
    // The zero fill matters: it supplies the header fields not set below, among them compression
    // BI_RGB, as well as the row padding, and the 1- and 4-bit cases OR into it.
    std::vector<uint8_t> bytes(bitsAt + stride * size_t(raster.height), 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 2, uint32_t(bytes.size()));
    Put32(bytes, 10, uint32_t(bitsAt));
    Put32(bytes, 14, 40);
    Put32(bytes, 18, uint32_t(raster.width));
    // A positive height declares bottom-up rows, matching the row order written below.
    Put32(bytes, 22, uint32_t(raster.height));
    Put16(bytes, 26, 1);
    Put16(bytes, 28, uint16_t(bits));
    Put32(bytes, 34, uint32_t(stride * size_t(raster.height)));
    // A fixed resolution, which Info reads back as 96 dots per inch.
    Put32(bytes, 38, 3780);
    Put32(bytes, 42, 3780);
    Put32(bytes, 46, colours);
    for (uint32_t i = 0; i < colours; ++i) {
        const LTRGBQUAD q = i < raster.palette.size() ? raster.palette[i] : LTRGBQUAD {};
        bytes[54 + i * 4] = q.rgbBlue;
        bytes[54 + i * 4 + 1] = q.rgbGreen;
        bytes[54 + i * 4 + 2] = q.rgbRed;
    }
    for (int32_t y = 0; y < raster.height; ++y) {
        // The first row in the file is the raster's last.
        const uint8_t* s = raster.Row(raster.height - 1 - y);
        uint8_t* d = bytes.data() + bitsAt + stride * size_t(y);
        for (int32_t x = 0; x < raster.width; ++x) {
            switch (bits) {
            case 1: d[x / 8] |= uint8_t((s[x] & 1) << (7 - x % 8)); break;
            case 4: d[x / 2] |= uint8_t((x & 1) ? (s[x] & 0x0F) : (s[x] << 4)); break;
            case 8: d[x] = s[x]; break;
            // Steps by the raster's channel count, so a four-channel source simply loses its
            // alpha.
            case 24: std::memcpy(d + size_t(x) * 3, s + size_t(x) * raster.channels, 3); break;
            case 32:
                std::memcpy(d + size_t(x) * 4, s + size_t(x) * raster.channels, 3);
                d[size_t(x) * 4 + 3] = raster.channels == 4 ? s[size_t(x) * 4 + 3] : 255;
                break;
            }
        }
    }
    *out = std::move(bytes);
    return LT_SUCCESS;
}

// Has no page lister, in line with Info and Decode, which refuse pages above 1.
const Codec kBmp { FILE_BMP, "BMP", Info, Decode, Encode, nullptr };

} // namespace

const Codec& BmpCodec()
{
    return kBmp;
}

} // namespace imaging

// Takes a DIB without a file header, so the pixels must directly follow the palette. Up to 8 bits
// the bitmap gets 8, 32 stays 32 even if the raster lost its alpha, and 16 and 24 give 24.
int LtConvertFromDIB(LTBITMAP* bitmap, const uint8_t* dib, size_t size)
{
    using namespace imaging;
    if (!bitmap || !dib || size < 12)
        return LTERR_INV_PARAMETER;
    Header h;
    int r = ParseHeader(dib, size, 0, 0, &h);
    if (r != LT_SUCCESS)
        return r;
    Raster raster;
    r = DecodeWith(dib, size, h, &raster);
    if (r != LT_SUCCESS)
        return r;
    return RasterToBitmap(std::move(raster), h.bits <= 8 ? 8 : h.bits == 32 ? 32 : 24, ORDER_BGR, bitmap);
}
