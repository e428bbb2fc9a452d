/*
 * Converts a packed DIB held in a byte vector to a PNG file, and a PNG file back to a DIB. One
 * direction checks the header, locates the masks, colour table and pixels behind it, unpacks each
 * row to RGBA and hands the result to libpng's simplified writer. The other drives libpng's row
 * reader over a small memory cursor, asks it for 8-bit BGRA and puts a header in front of the
 * rows. Both answer nullopt for input they cannot use.
 */
#include "DibPng.h"

#include "wingdi.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace user::detail {

namespace {

constexpr DWORD kBiRgb = 0;
constexpr DWORD kBiBitfields = 3;
// Longest side accepted in either direction, 32768 pixels; it is checked before a pixel buffer is
// sized from header fields.
constexpr size_t kMaxSide = 1 << 15;

uint32_t Read32(const BYTE* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Counts the zero bits below a mask's lowest set bit: 0x0000FF00 gives 8. A zero mask gives 0
// instead of looping for ever.
int Shift(uint32_t mask)
{
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

struct Reader {
    const std::vector<BYTE>* bytes;
    size_t at;
};

void ReadFromVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    // png_error does not return. It jumps to the setjmp in DibFromPng, so the copy below runs only
    // when the whole length is there.
    if (r->at + length > r->bytes->size())
        png_error(png, "truncated");
    std::memcpy(data, r->bytes->data() + r->at, length);
    r->at += length;
}

} // namespace

std::optional<std::vector<BYTE>> PngFromDib(const std::vector<BYTE>& dib)
{
    if (dib.size() < sizeof(BITMAPINFOHEADER))
        return std::nullopt;
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib.data(), sizeof h);
    const int bits = h.biBitCount;
    // The height is widened to 64 bits before it is negated, because the most negative LONG has no
    // positive counterpart.
    if (h.biSize < sizeof h || h.biSize > dib.size() || h.biWidth <= 0 || h.biHeight == 0
        || size_t(h.biWidth) > kMaxSide || size_t(h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight) > kMaxSide)
        return std::nullopt;
    if (!(bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32))
        return std::nullopt;
    if (!(h.biCompression == kBiRgb || (h.biCompression == kBiBitfields && bits == 32)))
        return std::nullopt;
    const size_t width = size_t(h.biWidth);
    const bool topDown = h.biHeight < 0;
    const size_t height = topDown ? size_t(-int64_t(h.biHeight)) : size_t(h.biHeight);

    uint32_t masks[3] { 0x00FF0000, 0x0000FF00, 0x000000FF };
    size_t at = h.biSize;
    if (h.biCompression == kBiBitfields) {
        // Masks follow a 40-byte header; later headers carry them inside.
        // After a 40-byte header, or inside a later one, at the same offset.
        const BYTE* m = dib.data() + 40;
        if (40 + 12 > dib.size())
            return std::nullopt;
        for (int i = 0; i < 3; ++i)
            masks[i] = Read32(m + 4 * i);
        if (h.biSize == 40)
            at += 12;
    }
    // With up to 8 bits a count of zero means the full table, 256 entries at 8 bits, and a count
    // larger than the depth can index is cut to that.
    size_t colours = 0;
    if (bits <= 8)
        colours = h.biClrUsed ? std::min<size_t>(h.biClrUsed, size_t(1) << bits) : size_t(1) << bits;
    else
        colours = h.biClrUsed; // an optional table that only helps palette devices
    const BYTE* table = dib.data() + at;
    at += colours * 4;
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32
    // * 4 gives 16 bytes.
    const size_t stride = (width * size_t(bits) + 31) / 32 * 4;
    // The first test keeps the subtraction in the second from wrapping below zero.
    if (at > dib.size() || stride * height > dib.size() - at)
        return std::nullopt;
    const BYTE* pixels = dib.data() + at;

    std::vector<BYTE> rgba(width * height * 4);
    bool anyAlpha = false;
    for (size_t y = 0; y < height; ++y) {
        // A positive height means the bottom row is stored first, so output row 0 then reads
        // stored row height - 1.
        const BYTE* row = pixels + stride * (topDown ? y : height - 1 - y);
        BYTE* out = rgba.data() + y * width * 4;
        for (size_t x = 0; x < width; ++x, out += 4) {
            if (bits <= 8) {
                const size_t perByte = 8 / size_t(bits);
                const BYTE byte = row[x / perByte];
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0.
                const int shift = int(8 - bits * (1 + x % perByte));
                const size_t index = (byte >> shift) & ((1u << bits) - 1);
                // An index beyond a short table becomes opaque black rather than a read past the
                // table.
                const BYTE* c = index < colours ? table + index * 4 : nullptr;
                out[0] = c ? c[2] : 0;
                out[1] = c ? c[1] : 0;
                out[2] = c ? c[0] : 0;
                out[3] = 255;
            } else if (bits == 24) {
                const BYTE* p = row + x * 3;
                out[0] = p[2];
                out[1] = p[1];
                out[2] = p[0];
                out[3] = 255;
            } else {
                const uint32_t v = Read32(row + x * 4);
                out[0] = BYTE((v & masks[0]) >> Shift(masks[0]));
                out[1] = BYTE((v & masks[1]) >> Shift(masks[1]));
                out[2] = BYTE((v & masks[2]) >> Shift(masks[2]));
                out[3] = BYTE(v >> 24);
                anyAlpha = anyAlpha || out[3] != 0;
            }
        }
    }
    if (bits == 32 && !anyAlpha)
        for (size_t i = 3; i < rgba.size(); i += 4)
            rgba[i] = 255;

    // The simplified writer needs no long jump, so nothing here can be clobbered by one.
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // Without a buffer the call only reports the room needed. The second call writes the file and
    // leaves the bytes used in size, hence the resize after it.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
        return std::nullopt;
    std::vector<BYTE> png(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    png.resize(size);
    return png;
}

std::optional<std::vector<BYTE>> DibFromPng(const std::vector<BYTE>& png)
{
    if (png.size() < 8 || png_sig_cmp(png.data(), 0, 8) != 0)
        return std::nullopt;
    png_structp read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = read ? png_create_info_struct(read) : nullptr;
    if (!info) {
        png_destroy_read_struct(&read, nullptr, nullptr);
        return std::nullopt;
    }
    // Everything that lives across png_error's long jump is made before it.
    std::vector<BYTE> dib;
    std::vector<BYTE> pixels;
    std::vector<png_bytep> rows;
    Reader reader { &png, 0 };
    if (setjmp(png_jmpbuf(read))) {
        png_destroy_read_struct(&read, &info, nullptr);
        return std::nullopt;
    }
    png_set_read_fn(read, &reader, ReadFromVector);
    png_read_info(read, info);
    const png_uint_32 width = png_get_image_width(read, info);
    const png_uint_32 height = png_get_image_height(read, info);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        png_error(read, "size");
    // Everything becomes 8-bit BGRA.
    png_set_expand(read);
    // Together these calls bring every colour type to one layout: 16-bit channels are cut to 8,
    // grey becomes RGB, and opaque alpha is added where the image has none.
    png_set_strip_16(read);
    png_set_gray_to_rgb(read);
    png_set_add_alpha(read, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(read);
    png_set_interlace_handling(read);
    png_read_update_info(read, info);
    // The row pointers below assume four bytes a pixel, so another layout is refused before libpng
    // writes through them.
    if (png_get_rowbytes(read, info) != size_t(width) * 4)
        png_error(read, "layout");
    pixels.resize(size_t(width) * height * 4);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels.data() + size_t(height - 1 - y) * width * 4; // bottom up
    png_read_image(read, rows.data());
    png_read_end(read, nullptr);
    png_destroy_read_struct(&read, &info, nullptr);

    BITMAPINFOHEADER h {};
    h.biSize = sizeof h;
    h.biWidth = LONG(width);
    h.biHeight = LONG(height);
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = kBiRgb;
    h.biSizeImage = DWORD(pixels.size());
    dib.resize(sizeof h + pixels.size());
    std::memcpy(dib.data(), &h, sizeof h);
    std::memcpy(dib.data() + sizeof h, pixels.data(), pixels.size());
    return dib;
}

} // namespace user::detail
