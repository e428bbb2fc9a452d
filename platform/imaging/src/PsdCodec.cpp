// Layered image files: the flattened composite only (grey, indexed, RGB and CMYK; 8 or 16 bits;
// raw or PackBits), read with bounds on every step.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Codec.h"

namespace imaging {

namespace {

constexpr uint16_t kGrey = 1, kIndexed = 2, kRgb = 3, kCmyk = 4;

// paletteAt and dataAt are offsets from the start of the file and may be used only after
// ParseHeader has succeeded.
struct Header {
    uint16_t channels { 0 };
    uint32_t height { 0 };
    uint32_t width { 0 };
    uint16_t depth { 0 };
    uint16_t mode { 0 };
    size_t paletteAt { 0 };
    size_t paletteSize { 0 };
    size_t dataAt { 0 };
};

int ParseHeader(const uint8_t* data, size_t size, Header* h)
{
    ByteReader r { data, size };
    if (size < 26 || std::memcmp(data, "8BPS", 4) != 0)
        return LTERR_BAD_DATA;
    r.Seek(4);
    if (r.B16() != 1)
        return LTERR_NOT_SUPPORTED; // large-document variant
    r.Skip(6);
    h->channels = r.B16();
    h->height = r.B32();
    h->width = r.B32();
    h->depth = r.B16();
    h->mode = r.B16();
    // The size limit keeps both sides well inside int32_t and their product inside 64 bits.
    if (!r.ok || h->channels < 1 || h->channels > 56 || h->width == 0 || h->height == 0 || h->width > 300000
        || h->height > 300000)
        return LTERR_BAD_DATA;
    if (h->depth != 8 && h->depth != 16)
        return LTERR_NOT_SUPPORTED;
    if (h->mode != kGrey && h->mode != kIndexed && h->mode != kRgb && h->mode != kCmyk)
        return LTERR_NOT_SUPPORTED;
    const uint32_t colourData = r.B32();
    // Noted before skipping, because Decode comes back here for the palette.
    h->paletteAt = r.pos;
    h->paletteSize = colourData;
    r.Skip(colourData);
    // This section and the next each start with their own 4-byte length. Bounds are tested once,
    // after the last skip.
    r.Skip(r.B32()); // image resources
    r.Skip(r.B32()); // layers and masks
    // Leaves room for the 2-byte compression word, which Info reads without a further check.
    if (!r.ok || r.pos + 2 > size)
        return LTERR_BAD_DATA;
    h->dataAt = r.pos;
    // 256 reds, 256 greens and 256 blues, all of which Decode reads.
    if (h->mode == kIndexed && h->paletteSize < 768)
        return LTERR_BAD_DATA;
    return LT_SUCCESS;
}

// Channels the picture needs; further ones in the file, such as alpha, are not decoded.
int ColourChannels(const Header& h)
{
    switch (h.mode) {
    case kRgb: return 3;
    case kCmyk: return 4;
    default: return 1;
    }
}

// Checks, before the planes are allocated, that the data after the compression word holds
// every row the picture needs: raw rows whole, or a PackBits row table whose rows lie inside
// the data and are each long enough for a row (a pair of bytes gives at most 128).
bool DataCanHoldPicture(
    const uint8_t* data, size_t size, size_t at, uint16_t compression, const Header& h, int wanted, size_t rowBytes)
{
    const uint64_t rows = uint64_t(wanted) * h.height;
    // at is compared first, because size - at would wrap if it lay past the end.
    if (compression == 0)
        return at <= size && rows * rowBytes <= size - at;
    if (compression != 1)
        return true; // refused by the decoder
    // The table holds a 2-byte count for every row of every channel in the file, including
    // channels that are not decoded.
    const uint64_t table = uint64_t(h.channels) * h.height * 2;
    if (at > size || table > size - at)
        return false;
    // The least a row can take: 300 bytes need 3 pairs, so 6 bytes.
    const uint64_t minRow = (rowBytes + 127) / 128 * 2;
    uint64_t packed = 0;
    ByteReader counts { data, size };
    counts.Seek(at);
    // Channels are stored one after another, so the wanted rows have the first counts in the
    // table.
    for (uint64_t i = 0; i < rows; ++i) {
        const uint16_t n = counts.B16();
        if (n < minRow)
            return false;
        packed += n;
    }
    return packed <= size - at - table;
}

int Info(const uint8_t* data, size_t size, LTFILEINFO* info, bool totalPages, int32_t page)
{
    if (page > 1)
        return LTERR_PAGE_NOT_FOUND;
    Header h;
    int r = ParseHeader(data, size, &h);
    if (r != LT_SUCCESS)
        return r;
    info->Width = int32_t(h.width);
    info->Height = int32_t(h.height);
    // Gives the depth Decode delivers: CMYK becomes RGB and 16-bit samples become 8, so both a
    // CMYK and a 16-bit RGB file report 24.
    info->BitsPerPixel = (h.mode == kCmyk ? 3 : ColourChannels(h)) * 8;
    std::snprintf(info->Compression, sizeof info->Compression, "%s", data[h.dataAt + 1] == 1 ? "PackBits" : "none");
    if (totalPages)
        info->TotalPages = 1;
    return LT_SUCCESS;
}

int Decode(const uint8_t* data, size_t size, const DecodeOptions& options, Raster* out)
{
    if (options.page > 1)
        return LTERR_PAGE_NOT_FOUND;
    Header h;
    int r = ParseHeader(data, size, &h);
    if (r != LT_SUCCESS)
        return r;
    const int wanted = std::min<int>(ColourChannels(h), h.channels);
    // A file with fewer channels than its mode needs, such as RGB with two, is refused; the
    // conversion below reads all of them.
    if (wanted < ColourChannels(h))
        return LTERR_BAD_DATA;
    const size_t bytesPerSample = h.depth / 8;
    const size_t rowBytes = size_t(h.width) * bytesPerSample;
    ByteReader rd { data, size };
    rd.Seek(h.dataAt);
    const uint16_t compression = rd.B16();
    if (!DataCanHoldPicture(data, size, rd.pos, compression, h, wanted, rowBytes))
        return LTERR_BAD_DATA;
    // One byte per sample even for 16-bit files, with each channel a full plane. The check above
    // comes first, so a short file cannot cause a huge allocation.
    std::vector<uint8_t> planes(size_t(wanted) * h.height * h.width);
    std::vector<uint8_t> row(rowBytes);
    auto store = [&](int c, uint32_t y) {
        uint8_t* d = planes.data() + (size_t(c) * h.height + y) * h.width;
        for (uint32_t x = 0; x < h.width; ++x)
            d[x] = row[x * bytesPerSample]; // high byte of 16-bit samples
    };
    if (compression == 0) {
        for (int c = 0; c < wanted; ++c)
            for (uint32_t y = 0; y < h.height; ++y) {
                if (!rd.Need(rowBytes))
                    return LTERR_BAD_DATA;
                std::memcpy(row.data(), data + rd.pos, rowBytes);
                rd.Skip(rowBytes);
                store(c, y);
            }
    } else if (compression == 1) {
        // All counts must be read, even those of unused channels, to bring rd to the first row.
        // With 4 channels, 3 wanted and height 100, that is 400 counts of which 300 are used.
        const size_t rows = size_t(h.channels) * h.height;
        std::vector<uint16_t> counts(rows);
        for (size_t i = 0; i < rows; ++i)
            counts[i] = rd.B16();
        if (!rd.ok)
            return LTERR_BAD_DATA;
        for (int c = 0; c < wanted; ++c)
            for (uint32_t y = 0; y < h.height; ++y) {
                const size_t n = counts[size_t(c) * h.height + y];
                if (!rd.Need(n))
                    return LTERR_BAD_DATA;
                const uint8_t* p = data + rd.pos;
                size_t i = 0, o = 0;
                while (i < n && o < rowBytes) {
                    const int8_t len = int8_t(p[i++]);
                    if (len >= 0) {
                        // 0 to 127 means that len + 1 literal bytes follow. Input and output are
                        // both checked before the copy.
                        const size_t run = size_t(len) + 1;
                        if (i + run > n || o + run > rowBytes)
                            return LTERR_BAD_DATA;
                        std::memcpy(row.data() + o, p + i, run);
                        i += run;
                        o += run;
                    } else if (len != -128) {
                        // A negative length repeats the next byte 1 - len times, so -3 writes it 4
                        // times. -128 is a no-op and writes nothing.
                        const size_t run = size_t(1 - len);
                        if (i >= n || o + run > rowBytes)
                            return LTERR_BAD_DATA;
                        std::memset(row.data() + o, p[i++], run);
                        o += run;
                    }
                }
                // A row that ends short is refused, since row would still hold bytes of the
                // previous one.
                if (o != rowBytes)
                    return LTERR_BAD_DATA;
                // Advances by the count from the table, not by i, so unused bytes at the end of a
                // row do not shift the next.
                rd.Skip(n);
                store(c, y);
            }
    } else {
        return LTERR_NOT_SUPPORTED;
    }
    Raster raster;
    const bool single = h.mode == kGrey || h.mode == kIndexed;
    if (!raster.Allocate(int32_t(h.width), int32_t(h.height), single ? 1 : 3))
        return LTERR_NO_MEMORY;
    const size_t plane = size_t(h.width) * h.height;
    for (size_t i = 0; i < plane; ++i) {
        if (single) {
            raster.pixels[i] = planes[i];
            continue;
        }
        uint8_t* q = raster.pixels.data() + i * 3;
        if (h.mode == kRgb) {
            // Planes are stored red, green, blue, while the raster is BGR, hence the reversed
            // order.
            q[0] = planes[2 * plane + i];
            q[1] = planes[plane + i];
            q[2] = planes[i];
        } else {
            // Stored inverted: 255 means no ink.
            const uint32_t k = planes[3 * plane + i];
            // Each colour is scaled by black: 200 with k 128 gives 200 * 128 / 255 = 100.
            q[0] = uint8_t(planes[2 * plane + i] * k / 255);
            q[1] = uint8_t(planes[plane + i] * k / 255);
            q[2] = uint8_t(planes[i] * k / 255);
        }
    }
    if (h.mode == kIndexed) {
        raster.paletted = true;
        raster.palette.assign(256, LTRGBQUAD {});
        // The palette is planar too: entry 5 has its red at 5, green at 261 and blue at 517.
        // ParseHeader made sure that 768 bytes are there.
        const uint8_t* pal = data + h.paletteAt;
        for (int i = 0; i < 256; ++i)
            raster.palette[i] = { pal[512 + i], pal[256 + i], pal[i], 0 };
    }
    *out = std::move(raster);
    return LT_SUCCESS;
}

// Read only: the slot that holds Encode in the PNG codec is null here.
const Codec kPsd { FILE_PSD, "PSD", Info, Decode, nullptr, nullptr };

} // namespace

const Codec& PsdCodec()
{
    return kPsd;
}

} // namespace imaging
