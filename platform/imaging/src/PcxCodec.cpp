// PCX, our own reader: 1, 2, 4 and 8 bits in planes, RLE, the 16-colour header palette and the
// 256-colour palette at the end. A file cut short is an error, not a partly black picture.

#include <cstdio>
#include <cstring>

#include "Codec.h"

namespace imaging {

namespace {

struct Header {
    uint8_t bits { 0 };
    uint8_t planes { 0 };
    // Bytes of one line in one plane, including any padding; a full line takes this times planes.
    uint16_t bytesPerLine { 0 };
    int32_t width { 0 };
    int32_t height { 0 };
    bool rle { true };
};

// Reads the fixed 128-byte header and refuses layouts that Decode cannot unpack. Decode relies on
// these checks for its buffer indexes and for subtracting 128 from size.
int Parse(const uint8_t* data, size_t size, Header* h)
{
    if (size < 128 || data[0] != 0x0A)
        return LTERR_BAD_DATA;
    ByteReader r { data, size };
    r.Seek(2);
    h->rle = r.U8() == 1;
    h->bits = r.U8();
    const uint16_t xmin = r.U16(), ymin = r.U16(), xmax = r.U16(), ymax = r.U16();
    // Jumps over the header palette, which Decode reads straight from the data when it needs it.
    r.Seek(65);
    h->planes = r.U8();
    h->bytesPerLine = r.U16();
    if (xmax < xmin || ymax < ymin)
        return LTERR_BAD_DATA;
    // The corners are inclusive: columns 0 to 639 make a width of 640.
    h->width = xmax - xmin + 1;
    h->height = ymax - ymin + 1;
    const bool known = (h->bits == 8 && (h->planes == 1 || h->planes == 3 || h->planes == 4))
        || ((h->bits == 1 || h->bits == 2 || h->bits == 4) && h->planes >= 1 && h->planes <= 4);
    if (!known)
        return LTERR_NOT_SUPPORTED;
    // Each plane's line must hold the whole width, though it may be longer: 10 pixels of 1 bit
    // need at least 2 bytes. Without this Decode would read past its line buffer.
    if (h->bytesPerLine == 0 || size_t(h->bytesPerLine) * 8 < size_t(h->width) * h->bits)
        return LTERR_BAD_DATA;
    return LT_SUCCESS;
}

int Info(const uint8_t* data, size_t size, LTFILEINFO* info, bool totalPages, int32_t page)
{
    if (page > 1)
        return LTERR_PAGE_NOT_FOUND;
    Header h;
    int r = Parse(data, size, &h);
    if (r != LT_SUCCESS)
        return r;
    info->Width = h.width;
    info->Height = h.height;
    // The bits of a pixel are spread over the planes: 3 planes of 8 give 24, and 4 planes of 1
    // give 4.
    info->BitsPerPixel = h.bits * h.planes;
    std::snprintf(info->Compression, sizeof info->Compression, "%s", h.rle ? "RLE" : "none");
    if (totalPages)
        info->TotalPages = 1;
    return LT_SUCCESS;
}

int Decode(const uint8_t* data, size_t size, const DecodeOptions& options, Raster* out)
{
    if (options.page > 1)
        return LTERR_PAGE_NOT_FOUND;
    Header h;
    int r = Parse(data, size, &h);
    if (r != LT_SUCCESS)
        return r;
    // One line of the file holds its planes one after the other, so 3 planes of 100 bytes make
    // 300.
    const size_t scan = size_t(h.bytesPerLine) * h.planes;
    std::vector<uint8_t> line(scan);
    // A run gives at most 63 bytes and stops at the end of a line: the data must be able to
    // fill every line before the picture's memory is taken.
    const uint64_t leastPerLine = h.rle ? (scan + 62) / 63 * 2 : scan;
    // For a 300-byte line at least 5 runs of 2 bytes are needed, so RLE data must offer 10 bytes
    // per line; unpacked data must offer all 300.
    if (size - 128 < leastPerLine * uint64_t(h.height))
        return LTERR_BAD_DATA;
    Raster raster;
    // A fourth plane is read past with the line but does not reach the picture.
    const bool truecolour = h.bits == 8 && h.planes >= 3;
    if (!raster.Allocate(h.width, h.height, truecolour ? 3 : 1))
        return LTERR_NO_MEMORY;
    size_t pos = 128;
    for (int32_t y = 0; y < h.height; ++y) {
        size_t filled = 0;
        while (filled < scan) {
            if (pos >= size)
                return LTERR_BAD_DATA;
            uint8_t b = data[pos++];
            size_t run = 1;
            // Two set top bits mark a run whose low six bits are the count: 0xC5 0x20 gives five
            // bytes of 0x20. A literal of 0xC0 or more therefore has to be stored as a run of one.
            // A count of 0 adds nothing but still moves pos, so the loop ends.
            if (h.rle && (b & 0xC0) == 0xC0) {
                run = b & 0x3F;
                if (pos >= size)
                    return LTERR_BAD_DATA;
                b = data[pos++];
            }
            // Whatever part of a run goes beyond the line is dropped, so each row starts with a
            // fresh code.
            for (size_t i = 0; i < run && filled < scan; ++i)
                line[filled++] = b;
        }
        uint8_t* d = raster.Row(y);
        for (int32_t x = 0; x < h.width; ++x) {
            if (truecolour) {
                // Planes come as red, green, blue and the raster wants BGR, so plane 0 goes to the
                // third byte.
                d[size_t(x) * 3 + 2] = line[size_t(x)];
                d[size_t(x) * 3 + 1] = line[h.bytesPerLine + size_t(x)];
                d[size_t(x) * 3] = line[2 * size_t(h.bytesPerLine) + size_t(x)];
                continue;
            }
            // Index bits gathered across planes.
            uint8_t index = 0;
            for (int p = 0; p < h.planes; ++p) {
                const size_t bit = size_t(x) * h.bits;
                const uint8_t byte = line[size_t(p) * h.bytesPerLine + bit / 8];
                // Pixels are packed from the high bit down. With 1 bit per pixel, x = 10 is in
                // byte 1, shifted right by 5.
                const uint8_t value = uint8_t((byte >> (8 - h.bits - bit % 8)) & ((1 << h.bits) - 1));
                // Plane 0 supplies the lowest bits: with four 1-bit planes, bits set in planes 0
                // and 2 give index 5.
                index |= uint8_t(value << (p * h.bits));
            }
            d[x] = index;
        }
    }
    if (!truecolour) {
        raster.paletted = true;
        // All 256 entries exist, so no 8-bit index can fall outside the palette.
        raster.palette.assign(256, LTRGBQUAD {});
        if (h.bits == 8 && h.planes == 1) {
            // The palette is the last 768 bytes, preceded by a 0x0C marker. It must begin after
            // the pixel data just read, or picture bytes would be taken for colours.
            if (size < 769 || data[size - 769] != 0x0C || size - 769 < pos)
                return LTERR_BAD_DATA;
            const uint8_t* p = data + size - 768;
            for (int i = 0; i < 256; ++i)
                raster.palette[i] = { p[i * 3 + 2], p[i * 3 + 1], p[i * 3], 0 };
        } else if (h.bits * h.planes == 1) {
            // Single-bit pictures ignore the header palette: 0 stays black and 1 is white.
            raster.palette[1] = { 255, 255, 255, 0 };
        } else {
            // The header holds 16 entries of red, green and blue from byte 16, all within the 128
            // bytes Parse has checked.
            for (int i = 0; i < 16; ++i)
                raster.palette[i] = { data[16 + i * 3 + 2], data[16 + i * 3 + 1], data[16 + i * 3], 0 };
        }
    }
    *out = std::move(raster);
    return LT_SUCCESS;
}

// Writing goes through GraphicsMagick.
int Encode(const Raster& raster, int format, int32_t bits, int32_t quality, const LTSAVEOPTIONS* options,
    std::vector<uint8_t>* out)
{
    // All arguments go on unchanged, so the colour reduction and the error codes are those of that
    // codec.
    return MagickCodec().encode(raster, format, bits, quality, options, out);
}

const Codec kPcx { FILE_PCX, "PCX", Info, Decode, Encode, nullptr };

} // namespace

const Codec& PcxCodec()
{
    return kPcx;
}

} // namespace imaging
