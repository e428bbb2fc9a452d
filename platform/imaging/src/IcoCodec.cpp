// Icons and cursors read by our own reader, so their transparency survives: the largest,
// deepest entry is taken; a BMP entry's alpha comes from its alpha channel or, where that is
// zero everywhere or absent, from its AND mask; a PNG entry goes through the PNG codec.

#include <cstdio>
#include <cstring>

#include "Codec.h"

namespace imaging {

namespace {

// Parse walks the icon directory, reads each entry's own header through ReadEntryHeader and leaves
// one Entry chosen. Info and Decode both start with that call, then branch on its png flag: a PNG
// entry's bytes go to PngCodec, while a BMP entry goes through Layout, which works out and
// bounds-checks every offset before a pixel is read. Layout relies on the size checks
// ReadEntryHeader has already made, so Parse has to run first.
constexpr uint8_t kPngMagic[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };

struct Entry {
    size_t offset { 0 };
    size_t size { 0 };
    bool png { false };
    int64_t width { 0 };
    int64_t height { 0 };
    int bits { 0 };
};

// Size and depth an entry says it has, from its own header (a cursor's directory holds the
// hot spot where an icon's holds the depth).
bool ReadEntryHeader(const uint8_t* p, size_t n, Entry* e)
{
    // 26 bytes reach just past the colour type: signature 8, chunk length and type 8, width and
    // height 8, depth and colour type 2.
    if (n >= 26 && std::memcmp(p, kPngMagic, 8) == 0) {
        ByteReader r { p, n };
        r.Seek(16);
        e->png = true;
        e->width = r.B32();
        e->height = r.B32();
        const int depth = r.U8(), colourType = r.U8();
        // Samples per pixel, indexed by PNG colour type; 1 and 5 are not defined and give 0. Type
        // 6 at depth 8 gives 32 bits.
        const int channels[] = { 1, 0, 3, 1, 2, 0, 4 };
        e->bits = colourType <= 6 ? depth * channels[colourType] : 0;
        return r.ok;
    }
    ByteReader r { p, n };
    const uint32_t headerSize = r.U32();
    const int32_t width = int32_t(r.U32()), height = int32_t(r.U32());
    r.Skip(2);
    e->bits = r.U16();
    // Layout halves the height again without checks of its own, so an odd, zero or negative size
    // must stop here.
    if (!r.ok || headerSize < 40 || width <= 0 || height <= 1 || (height & 1))
        return false;
    e->width = width;
    e->height = height / 2; // colour rows, then as many mask rows
    return true;
}

int Parse(const uint8_t* data, size_t size, Entry* chosen)
{
    ByteReader r { data, size };
    const uint16_t reserved = r.U16(), type = r.U16(), count = r.U16();
    if (!r.ok || reserved != 0 || (type != 1 && type != 2) || count == 0)
        return LTERR_BAD_DATA;
    bool found = false;
    for (uint16_t i = 0; i < count; ++i) {
        r.Skip(8);
        const uint32_t bytes = r.U32(), offset = r.U32();
        // Offsets may not fall inside the directory: with 3 entries the lowest is 6 + 48 = 54.
        // Testing offset against size first keeps size - offset from wrapping.
        if (!r.ok || offset < 6 + 16u * count || offset > size || bytes > size - offset)
            return LTERR_BAD_DATA; // a directory that points outside the file
        Entry e;
        e.offset = offset;
        e.size = bytes;
        if (!ReadEntryHeader(data + offset, bytes, &e))
            return LTERR_BAD_DATA;
        // Area decides, then depth; on a full tie the earlier entry stays.
        if (!found || e.width * e.height > chosen->width * chosen->height
            || (e.width * e.height == chosen->width * chosen->height && e.bits > chosen->bits))
            *chosen = e, found = true;
    }
    if (TooManyPixels(chosen->width, chosen->height))
        return LTERR_IMAGE_TOO_LARGE;
    return LT_SUCCESS;
}

struct BmpLayout {
    int32_t width, height, bits;
    size_t paletteAt, paletteCount, pixelsAt, stride, maskAt, maskStride;
    bool hasMask;
};

int Layout(const uint8_t* p, size_t n, BmpLayout* l)
{
    ByteReader r { p, n };
    const uint32_t headerSize = r.U32();
    l->width = int32_t(r.U32());
    l->height = int32_t(r.U32()) / 2;
    r.Skip(2);
    l->bits = r.U16();
    const uint32_t compression = r.U32();
    r.Skip(12);
    const uint32_t colours = r.U32();
    if (!r.ok || headerSize > n)
        return LTERR_BAD_DATA;
    if (compression != 0)
        return LTERR_NOT_SUPPORTED;
    if (l->bits != 1 && l->bits != 4 && l->bits != 8 && l->bits != 24 && l->bits != 32)
        return LTERR_NOT_SUPPORTED;
    l->paletteAt = headerSize;
    // A colour count of 0 means the full palette, so 256 at 8 bits. A smaller count is kept as
    // given, which is why DecodeBmp checks each index.
    l->paletteCount = l->bits <= 8 ? (colours ? colours : 1u << l->bits) : 0;
    if (l->paletteCount > 256u)
        return LTERR_BAD_DATA;
    l->pixelsAt = l->paletteAt + 4 * l->paletteCount;
    // Rows are padded to 4 bytes: 17 pixels at 4 bits are 68 bits, so 12 bytes, and their mask row
    // takes 4.
    l->stride = (uint64_t(l->width) * uint64_t(l->bits) + 31) / 32 * 4;
    l->maskStride = (uint64_t(l->width) + 31) / 32 * 4;
    const uint64_t colourBytes = uint64_t(l->stride) * uint64_t(l->height);
    const uint64_t maskBytes = uint64_t(l->maskStride) * uint64_t(l->height);
    // Once this passes, maskAt is at most n, so the subtraction for hasMask cannot wrap.
    if (l->pixelsAt > n || colourBytes > n - l->pixelsAt)
        return LTERR_BAD_DATA;
    l->maskAt = l->pixelsAt + size_t(colourBytes);
    l->hasMask = maskBytes <= n - l->maskAt;
    // Without alpha the mask is all the transparency there is; a 32-bit entry may lack it.
    if (!l->hasMask && l->bits != 32)
        return LTERR_BAD_DATA;
    return LT_SUCCESS;
}

int DecodeBmp(const uint8_t* p, size_t n, Raster* out)
{
    BmpLayout l;
    int result = Layout(p, n, &l);
    if (result != LT_SUCCESS)
        return result;
    Raster raster;
    if (!raster.Allocate(l.width, l.height, 4))
        return TooManyPixels(l.width, l.height) ? LTERR_IMAGE_TOO_LARGE : LTERR_NO_MEMORY;
    bool anyAlpha = false;
    for (int32_t y = 0; y < l.height; ++y) {
        const uint8_t* src = p + l.pixelsAt + l.stride * size_t(l.height - 1 - y); // bottom-up
        uint8_t* dst = raster.Row(y);
        for (int32_t x = 0; x < l.width; ++x, dst += 4) {
            if (l.bits >= 24) {
                const uint8_t* s = src + size_t(x) * (l.bits / 8);
                dst[0] = s[0], dst[1] = s[1], dst[2] = s[2];
                dst[3] = l.bits == 32 ? s[3] : 255;
                // One nonzero alpha byte is enough to keep the whole channel and ignore the mask.
                anyAlpha |= l.bits == 32 && s[3] != 0;
                continue;
            }
            const size_t bit = size_t(x) * size_t(l.bits);
            // The leftmost pixel sits in the highest bits: at 4 bits, x = 3 starts at bit 12, so
            // byte 1 is shifted by 0 and its low half is the index.
            const unsigned index = (src[bit / 8] >> (8 - l.bits - bit % 8)) & ((1u << l.bits) - 1);
            if (index >= l.paletteCount)
                return LTERR_BAD_DATA;
            const uint8_t* c = p + l.paletteAt + 4 * size_t(index);
            dst[0] = c[0], dst[1] = c[1], dst[2] = c[2], dst[3] = 255;
        }
    }
    if (!anyAlpha) {
        for (int32_t y = 0; y < l.height; ++y) {
            const uint8_t* mask = l.hasMask ? p + l.maskAt + l.maskStride * size_t(l.height - 1 - y) : nullptr;
            uint8_t* dst = raster.Row(y);
            // A set mask bit means transparent; x = 10 reads byte 1 shifted right by 5. Without a
            // mask every pixel becomes opaque.
            for (int32_t x = 0; x < l.width; ++x)
                dst[4 * size_t(x) + 3] = mask && (mask[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
        }
    }
    raster.hasAlpha = true;
    *out = std::move(raster);
    return LT_SUCCESS;
}

int Info(const uint8_t* data, size_t size, LTFILEINFO* info, bool totalPages, int32_t)
{
    Entry e;
    int result = Parse(data, size, &e);
    if (result != LT_SUCCESS)
        return result;
    // Low byte of the little-endian type field, which Parse has limited to 1 or 2.
    const char* name = data[2] == 2 ? "CUR" : "ICO";
    if (e.png) {
        result = PngCodec().info(data + e.offset, e.size, info, false, 1);
        if (result != LT_SUCCESS)
            return result;
    } else {
        BmpLayout l;
        result = Layout(data + e.offset, e.size, &l);
        if (result != LT_SUCCESS)
            return result;
        info->Width = l.width;
        info->Height = l.height;
        info->BitsPerPixel = 32; // an alpha channel or an AND mask, either way transparency
        info->Flags |= FILEINFO_HAS_ALPHA;
    }
    // Written after the PNG branch, so the container's name replaces any label the PNG codec put
    // there.
    std::snprintf(info->Compression, sizeof info->Compression, "%s", name);
    if (totalPages)
        info->TotalPages = 1;
    return LT_SUCCESS;
}

int Decode(const uint8_t* data, size_t size, const DecodeOptions&, Raster* out)
{
    Entry e;
    int result = Parse(data, size, &e);
    if (result != LT_SUCCESS)
        return result;
    if (e.png) {
        // Fresh options: the caller's page and minimum size are not passed on.
        DecodeOptions png;
        png.format = FILE_PNG;
        return PngCodec().decode(data + e.offset, e.size, png, out);
    }
    return DecodeBmp(data + e.offset, e.size, out);
}

const Codec kIco { FILE_ICO, "ICO", Info, Decode, nullptr, nullptr };

} // namespace

const Codec& IcoCodec()
{
    return kIco;
}

} // namespace imaging
