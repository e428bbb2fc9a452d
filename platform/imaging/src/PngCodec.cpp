// PNG through libpng: alpha is kept; palettes stay palettes when 8 bits are asked for.

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <png.h>

#include "Codec.h"

namespace imaging {

namespace {

// Read position over the caller's bytes. ReadFn keeps pos at or below size, so size - pos cannot
// wrap.
struct Source {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void ReadFn(png_structp png, png_bytep out, png_size_t length)
{
    auto* s = static_cast<Source*>(png_get_io_ptr(png));
    // Comparing with the remainder avoids an overflowing pos + length. png_error does not return;
    // it ends in ErrorFn.
    if (length > s->size - s->pos)
        png_error(png, "truncated");
    std::memcpy(out, s->data + s->pos, length);
    s->pos += length;
}

void WriteFn(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// WriteFn stores straight into a vector, so there is nothing to flush.
void FlushFn(png_structp)
{
}
void WarnFn(png_structp, png_const_charp)
{
}
// libpng requires that an error handler never returns. The jump lands at the setjmp of the running
// Info, Decode or Encode, which turns it into an error code.
void ErrorFn(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Frees the libpng structures on every way out, the setjmp branch included. info stays null if
// either creation fails, so callers need to test only info.
struct Reader {
    png_structp png { nullptr };
    png_infop info { nullptr };
    Reader()
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorFn, WarnFn);
        if (png)
            info = png_create_info_struct(png);
    }
    ~Reader() { png_destroy_read_struct(&png, &info, nullptr); }
};

// Bytes of compressed picture data (all IDAT chunks), read from the chunk headers.
uint64_t IdatBytes(const uint8_t* data, size_t size)
{
    ByteReader r { data, size };
    // Skips the 8-byte PNG signature.
    r.Seek(8);
    uint64_t total = 0;
    while (r.ok && r.pos + 8 <= size) {
        const uint32_t length = r.B32();
        const bool idat = std::memcmp(data + r.pos, "IDAT", 4) == 0;
        r.Skip(4);
        // The length is capped at the bytes left, so a chunk header that claims more than the file
        // holds cannot inflate the total.
        if (idat)
            total += std::min<uint64_t>(length, size - r.pos);
        // The type was already skipped, hence the step back of 4.
        if (std::memcmp(data + r.pos - 4, "IEND", 4) == 0)
            break;
        // Steps over the chunk data and its 4-byte checksum.
        r.Skip(size_t(length) + 4);
    }
    return total;
}

// A deflate stream gives at most 1032 bytes for each byte (258 bytes from a 2-bit code pair).
constexpr uint64_t kMaxDeflateExpansion = 1032;

// Reads only the chunks before the picture data, so no pixels are decoded. Flags are added with
// OR, so bits already set in info stay set.
int Info(const uint8_t* data, size_t size, LTFILEINFO* info, bool totalPages, int32_t page)
{
    if (page > 1)
        return LTERR_PAGE_NOT_FOUND;
    Reader r;
    if (!r.info)
        return LTERR_NO_MEMORY;
    Source src { data, size, 0 };
    if (setjmp(png_jmpbuf(r.png)))
        return LTERR_BAD_DATA;
    png_set_read_fn(r.png, &src, ReadFn);
    png_read_info(r.png, r.info);
    info->Width = int32_t(png_get_image_width(r.png, r.info));
    info->Height = int32_t(png_get_image_height(r.png, r.info));
    const int colourType = png_get_color_type(r.png, r.info);
    const int depth = png_get_bit_depth(r.png, r.info);
    const int channels = png_get_channels(r.png, r.info);
    // Describes the file, not the decoded raster: 16-bit RGBA gives 64, although Decode delivers 8
    // bits per channel.
    info->BitsPerPixel = depth * channels;
    if (colourType & PNG_COLOR_MASK_ALPHA || png_get_valid(r.png, r.info, PNG_INFO_tRNS))
        info->Flags |= FILEINFO_HAS_ALPHA;
    if (png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE)
        info->Flags |= FILEINFO_INTERLACED;
    png_uint_32 xr = 0, yr = 0;
    int unit = 0;
    // pHYs counts pixels per metre and an inch is 0.0254 m: 2835 * 254 / 10000 gives 72 dots per
    // inch. Without a metre unit the resolution fields are left alone.
    if (png_get_pHYs(r.png, r.info, &xr, &yr, &unit) && unit == PNG_RESOLUTION_METER) {
        info->XResolution = int32_t(xr * 254 / 10000);
        info->YResolution = int32_t(yr * 254 / 10000);
    }
    png_color_16p background = nullptr;
    if (png_get_bKGD(r.png, r.info, &background) && background)
        info->BackgroundColor = RGB(background->red, background->green, background->blue);
    std::snprintf(info->Compression, sizeof info->Compression, "Deflate");
    if (totalPages)
        info->TotalPages = 1;
    return LT_SUCCESS;
}

int Decode(const uint8_t* data, size_t size, const DecodeOptions& options, Raster* out)
{
    if (options.page > 1)
        return LTERR_PAGE_NOT_FOUND;
    Reader r;
    if (!r.info)
        return LTERR_NO_MEMORY;
    Source src { data, size, 0 };
    // raster and rows are declared before setjmp, so that an error jump does not leave their scope
    // without running the destructors.
    Raster raster;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(r.png)))
        return LTERR_BAD_DATA;
    png_set_read_fn(r.png, &src, ReadFn);
    png_read_info(r.png, r.info);
    const int colourType = png_get_color_type(r.png, r.info);
    const int depth = png_get_bit_depth(r.png, r.info);
    const bool trns = png_get_valid(r.png, r.info, PNG_INFO_tRNS);
    const int32_t w = int32_t(png_get_image_width(r.png, r.info));
    const int32_t h = int32_t(png_get_image_height(r.png, r.info));
    // Refuse before taking memory when the data is too short for the picture it declares.
    const uint64_t storedBits = uint64_t(w) * uint64_t(h) * uint64_t(depth) * png_get_channels(r.png, r.info);
    // Example: 1000 x 1000 RGB at 8 bits is 3,000,000 bytes, so at least 2907 bytes of IDAT data
    // are needed.
    if ((storedBits + 7) / 8 > IdatBytes(data, size) * kMaxDeflateExpansion)
        return LTERR_BAD_DATA;
    int channels = 4;
    if (depth == 16)
        png_set_strip_16(r.png);
    // A palette with tRNS takes the last branch instead, because its alpha would be lost in the
    // indexed form.
    if (colourType == PNG_COLOR_TYPE_PALETTE && !trns) {
        // Keep the indices and the palette.
        if (depth < 8)
            png_set_packing(r.png);
        channels = 1;
        png_colorp palette = nullptr;
        int count = 0;
        png_get_PLTE(r.png, r.info, &palette, &count);
        raster.paletted = true;
        // Always 256 entries, so any index byte finds one even when PLTE is shorter.
        raster.palette.assign(256, LTRGBQUAD {});
        for (int i = 0; i < count && i < 256; ++i)
            raster.palette[i] = { palette[i].blue, palette[i].green, palette[i].red, 0 };
    } else if (colourType == PNG_COLOR_TYPE_GRAY && !trns) {
        // Unlike packing of indices, this scales the samples: a 1-bit 1 becomes 255.
        if (depth < 8)
            png_set_expand_gray_1_2_4_to_8(r.png);
        channels = 1;
    } else {
        // Palette, low-depth grey and tRNS are expanded to full samples and grey to three
        // channels. With real or filler alpha, every picture in this branch ends up as four bytes
        // in BGRA order.
        png_set_expand(r.png);
        if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(r.png);
        png_set_bgr(r.png);
        if (colourType & PNG_COLOR_MASK_ALPHA || trns) {
            raster.hasAlpha = true;
        } else {
            png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
        }
    }
    // Interlacing and all conversions must be set before png_read_update_info, which works out the
    // row size they lead to.
    png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    if (!raster.Allocate(w, h, channels))
        return LTERR_NO_MEMORY;
    // libpng writes this many bytes through each row pointer, so a mismatch would overrun or
    // misplace rows.
    if (png_get_rowbytes(r.png, r.info) != raster.Stride())
        return LTERR_BAD_DATA;
    rows.resize(size_t(h));
    for (int32_t y = 0; y < h; ++y)
        rows[size_t(y)] = raster.Row(y);
    png_read_image(r.png, rows.data());
    png_read_end(r.png, nullptr);
    if (channels == 4 && !raster.hasAlpha) {
        // Filler alpha is opaque already; keep the raster as BGR.
        Raster bgr;
        if (!bgr.Allocate(w, h, 3))
            return LTERR_NO_MEMORY;
        // Both buffers are walked as one run of pixels, which relies on rows without padding.
        const size_t n = size_t(w) * h;
        for (size_t i = 0; i < n; ++i)
            std::memcpy(bgr.pixels.data() + i * 3, raster.pixels.data() + i * 4, 3);
        raster = std::move(bgr);
    }
    *out = std::move(raster);
    return LT_SUCCESS;
}

int Encode(
    const Raster& input, int, int32_t bits, int32_t quality, const LTSAVEOPTIONS* options, std::vector<uint8_t>* out)
{
    // Conversions work on a copy, so the caller's raster is unchanged.
    Raster raster = input;
    if (bits <= 8)
        PaletteRaster(&raster);
    else if (bits <= 24 && raster.channels == 4) {
        // Alpha is dropped, not blended, when 24 bits or fewer are asked for.
        Raster bgr;
        if (!bgr.Allocate(raster.width, raster.height, 3))
            return LTERR_NO_MEMORY;
        const size_t n = size_t(raster.width) * raster.height;
        for (size_t i = 0; i < n; ++i)
            std::memcpy(bgr.pixels.data() + i * 3, raster.pixels.data() + i * 4, 3);
        raster = std::move(bgr);
    } else if (raster.channels == 1 && (bits > 8 || raster.paletted)) {
        ExpandRaster(&raster, bits == 32);
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorFn, WarnFn);
    if (!png)
        return LTERR_NO_MEMORY;
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> bytes;
    std::vector<png_color> palette;
    std::vector<png_bytep> rows;
    // A missing info and any later libpng error share this cleanup. *out is assigned only at the
    // very end, so a failed encode leaves it untouched.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return LTERR_FILE_WRITE;
    }
    png_set_write_fn(png, &bytes, WriteFn, FlushFn);
    int level = quality;
    // quality is used as the zlib level 0 to 9; anything else, such as 75, becomes 6.
    if (level < 0 || level > 9)
        level = 6;
    png_set_compression_level(png, level);
    int colourType = PNG_COLOR_TYPE_RGB;
    if (raster.channels == 1)
        colourType = raster.paletted ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY;
    else if (raster.channels == 4)
        colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    // Samples are always written with 8 bits, whatever bits asks for. A three-channel raster stays
    // RGB even when 32 is asked for.
    png_set_IHDR(png, info, png_uint_32(raster.width), png_uint_32(raster.height), 8, colourType,
        (options && (options->Flags & ESO_INTERLACED)) ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        for (const LTRGBQUAD& q : raster.palette)
            palette.push_back({ q.rgbRed, q.rgbGreen, q.rgbBlue });
        // Pads a short palette with black and cuts a long one, since 256 entries are handed over
        // below.
        palette.resize(256);
        png_set_PLTE(png, info, palette.data(), 256);
    }
    png_write_info(png, info);
    // Concerns only the rows, so it may follow the header but must come before png_write_image.
    if (raster.channels >= 3)
        png_set_bgr(png);
    rows.resize(size_t(raster.height));
    for (int32_t y = 0; y < raster.height; ++y)
        rows[size_t(y)] = raster.Row(y);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    *out = std::move(bytes);
    return LT_SUCCESS;
}

const Codec kPng { FILE_PNG, "PNG", Info, Decode, Encode, nullptr };

} // namespace

const Codec& PngCodec()
{
    return kPng;
}

} // namespace imaging
