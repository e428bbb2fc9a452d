/*
 * Loads, holds, edits and re-encodes raster images around a BitmapStore whose working rows are
 * 32-bit premultiplied pixels. Encoded bytes go through DecodeBytes, which picks a codec by
 * signature and premultiplies what it returns; saving runs the other way and unpremultiplies
 * before calling the encoder. A store can also sit over pixels the caller owns, so methods call
 * SyncIn before using pixels and SyncOut after changing them. Failures are kept as a status on the
 * image object, which GetLastStatus reads and resets. The codec registry and the start-up count
 * are process-wide, each behind its own mutex.
 */
#include "BitmapStore.h"
#include "gdiplus/Codecs.h"

#include "gdi/Surface.h"
#include "fileapi.h"
#include "libloaderapi.h"
#include "winutf.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

namespace Gdiplus {

// ---- start-up --------------------------------------------------------------------------------

namespace {
// Guards the two counters below; each function that touches them takes it first.
std::mutex g_startupLock;
int g_startups = 0;
// Starts at 1 because GdiplusShutdown treats token 0 as "no start-up" and ignores it.
ULONG_PTR g_nextToken = 1;
} // namespace

// Both early returns come before the lock, so a refused call neither raises the count nor uses up
// a token. The output block is optional and is merely reset to its defaults.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output)
{
    if (!token || !input)
        return InvalidParameter;
    if (input->GdiplusVersion < 1 || input->GdiplusVersion > 3)
        return UnsupportedGdiplusVersion;
    std::lock_guard guard(g_startupLock);
    ++g_startups;
    *token = g_nextToken++;
    if (output)
        *output = {};
    return Ok;
}

// Tokens are not remembered individually: a nonzero token lowers the shared count by one, and the
// count stops at zero instead of going negative.
void GdiplusShutdown(ULONG_PTR token)
{
    std::lock_guard guard(g_startupLock);
    if (token && g_startups > 0)
        --g_startups;
}

int GdiplusStartupCount()
{
    std::lock_guard guard(g_startupLock);
    return g_startups;
}

namespace detail {

// Scales each colour channel by alpha/255 with rounding but without a division. For channel 200
// and alpha 128, t = 25728 and (25728 + 100) >> 8 = 100. Alpha 255 returns the pixel unchanged,
// and alpha 0 gives plain 0, so the colour of a fully transparent pixel is lost.
uint32_t Premultiply(uint32_t p)
{
    uint32_t a = p >> 24;
    if (a == 255)
        return p;
    if (a == 0)
        return 0;
    auto mul = [a](uint32_t c) {
        uint32_t t = c * a + 128;
        return (t + (t >> 8)) >> 8;
    };
    return (a << 24) | (mul((p >> 16) & 0xFF) << 16) | (mul((p >> 8) & 0xFF) << 8) | mul(p & 0xFF);
}

// Inverse of Premultiply, up to rounding: channel 100 at alpha 128 gives (25500 + 64) / 128 = 199,
// although it may have started as 200. Alpha 0 is handled before the division, which would
// otherwise divide by zero.
uint32_t Unpremultiply(uint32_t p)
{
    uint32_t a = p >> 24;
    if (a == 255 || a == 0)
        return a == 0 ? 0 : p;
    // The cap matters when a channel is larger than its alpha, which premultiplied data should not
    // contain but a caller can supply: 200 at alpha 100 would give 510 and spill into the next
    // channel.
    auto div = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (div((p >> 16) & 0xFF) << 16) | (div((p >> 8) & 0xFF) << 8) | div(p & 0xFF);
}

// Tests the flag bits inside the format value, so straight and premultiplied alpha formats both
// count. The answer decides whether stored pixels must be forced opaque.
bool HasAlpha(PixelFormat format)
{
    return (format & (PixelFormatAlpha | PixelFormatPAlpha)) != 0;
}

// Allocates a store that owns its pixels, whatever format is asked for: the rows are 32 bits per
// pixel and `format` records how to present them. Returns null for sizes outside 1 to 32768, which
// also keeps width * 4 well within an int.
std::unique_ptr<BitmapStore> BitmapStore::Create(int width, int height, PixelFormat format)
{
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768)
        return nullptr;
    auto s = std::make_unique<BitmapStore>();
    s->width = width;
    s->height = height;
    s->format = format;
    // Formats without alpha start opaque black; with alpha, transparent.
    s->owned.assign(static_cast<size_t>(width) * height, HasAlpha(format) ? 0u : 0xFF000000u);
    // `top` points into `owned`, so code that replaces or resizes the vector must set `top` again,
    // as Image::RotateFlip does.
    s->top = reinterpret_cast<uint8_t*>(s->owned.data());
    s->stride = width * 4;
    return s;
}

// Refreshes the working rows from the caller's memory, which the caller may have written since the
// last call. It has to run before a partial edit too: SyncOut writes the whole image back, and
// stale rows would overwrite the caller's newer pixels.
void BitmapStore::SyncIn()
{
    if (!NeedsSync())
        return;
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = external + static_cast<ptrdiff_t>(y) * externalStride;
        uint32_t* dst = Row(y);
        for (int x = 0; x < width; ++x) {
            // 24-bit pixels lie in memory as blue, green, red; alpha is filled with 255 because
            // the working rows carry an alpha byte for each format.
            if (format == PixelFormat24bppRGB) {
                dst[x] = 0xFF000000u | (src[3 * x + 2] << 16) | (src[3 * x + 1] << 8) | src[3 * x];
            } else {
                // Copied through memcpy because the caller's rows need not be aligned for 32-bit
                // access.
                uint32_t v;
                std::memcpy(&v, src + 4 * x, 4);
                dst[x] = format == PixelFormat32bppARGB ? Premultiply(v) : v | 0xFF000000u;
            }
        }
    }
}

// Writes the working rows back to the caller's memory in the caller's format. Run it after each
// change to the pixels, or the caller keeps seeing the old image.
void BitmapStore::SyncOut()
{
    if (!NeedsSync())
        return;
    for (int y = 0; y < height; ++y) {
        uint8_t* dst = external + static_cast<ptrdiff_t>(y) * externalStride;
        const uint32_t* src = Row(y);
        for (int x = 0; x < width; ++x) {
            if (format == PixelFormat24bppRGB) {
                dst[3 * x] = src[x] & 0xFF;
                dst[3 * x + 1] = (src[x] >> 8) & 0xFF;
                dst[3 * x + 2] = (src[x] >> 16) & 0xFF;
            } else {
                // Only straight-alpha memory needs the division; other 32-bit formats take the
                // working value as it is.
                uint32_t v = format == PixelFormat32bppARGB ? Unpremultiply(src[x]) : src[x];
                std::memcpy(dst + 4 * x, &v, 4);
            }
        }
    }
}

// Wraps the working pixels without copying them. The caller must destroy the returned surface, and
// the store's memory has to stay in place until then. One cairo format serves all stores, which is
// why pixels of formats without alpha are kept at alpha 255.
cairo_surface_t* BitmapStore::Surface() const
{
    return cairo_image_surface_create_for_data(top, CAIRO_FORMAT_ARGB32, width, height, stride);
}

// Copies a rectangle into a new store that owns its pixels. The area must be non-empty and lie
// wholly inside the image; it is refused with null, not clipped. The caller has to run SyncIn
// first, since this const method reads the working rows as they stand.
std::unique_ptr<BitmapStore> BitmapStore::Copy(const Rect& area, PixelFormat newFormat) const
{
    if (area.X < 0 || area.Y < 0 || area.Width <= 0 || area.Height <= 0 || area.GetRight() > width
        || area.GetBottom() > height)
        return nullptr;
    auto s = Create(area.Width, area.Height, newFormat);
    if (!s)
        return nullptr;
    // The copy counts as a memory bitmap, and properties are not carried over. Image::Clone puts
    // both back for a full copy.
    s->raw = ImageFormatMemoryBMP;
    s->dpiX = dpiX;
    s->dpiY = dpiY;
    // Dropping alpha restores the full colour before setting alpha to 255, so half-transparent
    // pixels do not turn dark: 0x80640000 becomes 0x80C70000 and then 0xFFC70000. Between two
    // formats with alpha the stored value is copied untouched, as both use premultiplied rows.
    bool dropAlpha = !HasAlpha(newFormat);
    for (int y = 0; y < area.Height; ++y) {
        const uint32_t* src = Row(area.Y + y) + area.X;
        uint32_t* dst = s->Row(y);
        for (int x = 0; x < area.Width; ++x)
            dst[x] = dropAlpha ? (Unpremultiply(src[x]) | 0xFF000000u) : src[x];
    }
    return s;
}

// Appends to `out` without clearing it. A read that returns less than a full buffer is taken as
// the end of the stream, so the callback must fill the buffer whenever more data is still to come.
Status ReadWholeStream(void* context, size_t (*read)(void*, void*, size_t), std::vector<uint8_t>& out)
{
    uint8_t buffer[65536];
    for (;;) {
        size_t n = read(context, buffer, sizeof(buffer));
        if (n == 0)
            break;
        out.insert(out.end(), buffer, buffer + n);
        if (n < sizeof(buffer))
            break;
    }
    return Ok;
}

} // namespace detail

using detail::BitmapStore;

// ---- codecs ----------------------------------------------------------------------------------

namespace codecs {

namespace {

constexpr BYTE kPngSignature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
constexpr BYTE kBmpSignature[] = { 'B', 'M' };

// Cursor over the encoded bytes for ReadPng. It does not own them; they must outlive the decode
// call.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos { 0 };
};

// cairo wants exactly `length` bytes or an error, so a request running past the end fails instead
// of delivering a short block.
cairo_status_t ReadPng(void* closure, unsigned char* out, unsigned int length)
{
    auto* r = static_cast<Reader*>(closure);
    if (r->pos + length > r->size)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

// Appends to the vector passed as closure, so the output starts at whatever the vector already
// holds; SaveToMemory empties it beforehand.
cairo_status_t WritePng(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// Turns cairo's premultiplied surface into the straight ARGB that codecs exchange through Pixels;
// DecodeBytes premultiplies it again for the store.
bool DecodePng(const uint8_t* data, size_t size, Pixels& out)
{
    Reader reader { data, size };
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
    // cairo reports failure through the surface's status rather than by a null pointer, and even
    // an error surface is released with destroy.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return false;
    }
    cairo_surface_flush(s);
    out.width = cairo_image_surface_get_width(s);
    out.height = cairo_image_surface_get_height(s);
    bool alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
    out.format = alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB;
    out.rawFormat = ImageFormatPNG;
    const uint8_t* bits = cairo_image_surface_get_data(s);
    // cairo chooses the row stride, so rows are addressed through it, while `argb` is packed with
    // no padding.
    int stride = cairo_image_surface_get_stride(s);
    out.argb.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(bits + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < out.width; ++x)
            out.argb[static_cast<size_t>(y) * out.width + x]
                = alpha ? detail::Unpremultiply(row[x]) : (row[x] | 0xFF000000u);
    }
    cairo_surface_destroy(s);
    return true;
}

// Builds a temporary cairo surface, with or without alpha according to the source format, and
// streams it through WritePng. The encoder parameters are not used.
bool EncodePng(const Pixels& in, const EncoderParameters*, std::vector<uint8_t>& out)
{
    bool alpha = detail::HasAlpha(in.format);
    cairo_surface_t* s
        = cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, in.width, in.height);
    uint8_t* bits = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < in.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bits + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < in.width; ++x) {
            uint32_t p = in.argb[static_cast<size_t>(y) * in.width + x];
            row[x] = alpha ? detail::Premultiply(p) : (p | 0xFF000000u);
        }
    }
    // The pixels were written behind cairo's back, so it must be told before it reads the surface
    // again.
    cairo_surface_mark_dirty(s);
    bool ok = cairo_surface_write_to_png_stream(s, WritePng, &out) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

// Reads four bytes as a little-endian number at any alignment. The top byte is widened to unsigned
// first, because shifting a byte of 128 or more by 24 would run into the sign bit of int.
uint32_t Le32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Checks the headers itself, then lets SetDIBits convert the source depth and row order into a
// top-down 32-bit DIB section. The sizes are tested before any pixel is read, so a file that ends
// before its last row is refused.
bool DecodeBmp(const uint8_t* data, size_t size, Pixels& out)
{
    if (size < 14 + sizeof(BITMAPINFOHEADER))
        return false;
    // Offset of the pixels from the start of the file. It cannot be less than 54, the file header
    // (14) plus the info header (40), which also keeps `offBits - 14` below from wrapping.
    uint32_t offBits = Le32(data + 10);
    if (offBits < 14 + sizeof(BITMAPINFOHEADER) || offBits > size)
        return false;
    // The header and colour table, copied to aligned memory.
    std::vector<uint32_t> infoBuffer((offBits - 14 + 3) / 4 + 1, 0);
    // With offBits 54 the buffer above has 43 / 4 + 1 = 11 words, 44 bytes for 40 bytes of header.
    // The spare word covers the one colour entry that BITMAPINFO declares even if the file has no
    // colour table.
    std::memcpy(infoBuffer.data(), data + 14, offBits - 14);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(infoBuffer.data());
    BITMAPINFOHEADER h;
    std::memcpy(&h, data + 14, sizeof(h));
    int w = h.biWidth;
    int ht = std::abs(h.biHeight);
    if (w <= 0 || ht <= 0 || w > 32768 || ht > 32768 || offBits >= size)
        return false;
    // Rows are padded to four bytes: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so
    // 12 bytes. The 64-bit type keeps the size check below from overflowing on large dimensions.
    uint64_t stride = ((static_cast<uint64_t>(w) * h.biBitCount + 31) / 32) * 4;
    if (offBits + stride * ht > size)
        return false;
    // Reuse GDI's DIB reader through a DIB section.
    void* bits = nullptr;
    BITMAPINFO target {};
    // The negative height makes the target top-down, so its rows come in the same order as
    // Pixels::argb whichever way the file stores them.
    target.bmiHeader = { sizeof(BITMAPINFOHEADER), w, -ht, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
    HBITMAP bm = CreateDIBSection(nullptr, &target, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bm)
        return false;
    std::vector<uint8_t> pixels(data + offBits, data + offBits + stride * ht);
    int lines = SetDIBits(nullptr, bm, 0, static_cast<UINT>(ht), pixels.data(), info, DIB_RGB_COLORS);
    // A smaller line count means the conversion was refused or incomplete; a partly filled image
    // is not returned.
    if (lines != ht) {
        DeleteObject(bm);
        return false;
    }
    out.width = w;
    out.height = ht;
    out.format = h.biBitCount == 32 ? PixelFormat32bppRGB : PixelFormat24bppRGB;
    out.rawFormat = ImageFormatBMP;
    out.argb.resize(static_cast<size_t>(w) * ht);
    // `bits` belongs to the DIB section, so the pixels are copied out before DeleteObject. A
    // 32-bit row has no padding, which lets one flat loop cover the image. Alpha is set to 255
    // because the reported formats have none.
    const auto* px = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < out.argb.size(); ++i)
        out.argb[i] = px[i] | 0xFF000000u;
    DeleteObject(bm);
    return true;
}

// Writes a 24-bit uncompressed file whatever the source format, so alpha is dropped and the colour
// is stored as it stands. The buffer starts zeroed, which takes care of row padding and of header
// fields not set below.
bool EncodeBmp(const Pixels& in, const EncoderParameters*, std::vector<uint8_t>& out)
{
    uint32_t stride = static_cast<uint32_t>(((in.width * 24 + 31) / 32) * 4);
    uint32_t image = stride * static_cast<uint32_t>(in.height);
    out.assign(14 + sizeof(BITMAPINFOHEADER) + image, 0);
    auto put16 = [&](size_t at, uint16_t v) {
        out[at] = v & 0xFF;
        out[at + 1] = v >> 8;
    };
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = (v >> (8 * i)) & 0xFF;
    };
    // Low byte first gives 'B' then 'M', the same two bytes DecodeBytes looks for in
    // kBmpSignature.
    put16(0, 0x4D42);
    put32(2, static_cast<uint32_t>(out.size()));
    put32(10, 14 + sizeof(BITMAPINFOHEADER));
    put32(14, sizeof(BITMAPINFOHEADER));
    put32(18, static_cast<uint32_t>(in.width));
    put32(22, static_cast<uint32_t>(in.height));
    put16(26, 1);
    put16(28, 24);
    put32(34, image);
    put32(38, 3780);
    put32(42, 3780);
    // A positive height in the header means bottom-up rows, so image row 0 goes last: with height
    // 3, y = 0 is written to file row 2.
    for (int y = 0; y < in.height; ++y) {
        uint8_t* row = out.data() + 14 + sizeof(BITMAPINFOHEADER) + static_cast<size_t>(in.height - 1 - y) * stride;
        for (int x = 0; x < in.width; ++x) {
            uint32_t p = in.argb[static_cast<size_t>(y) * in.width + x];
            row[3 * x] = p & 0xFF;
            row[3 * x + 1] = (p >> 8) & 0xFF;
            row[3 * x + 2] = (p >> 16) & 0xFF;
        }
    }
    return true;
}

// Built on the first call with the two built-in codecs. It does no locking itself, so callers must
// hold g_registryLock while they use the returned reference.
std::vector<Codec>& Registry()
{
    static std::vector<Codec> codecs {
        { { 0x557cf400, 0x1a04, 0x11d3, { 0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e } }, ImageFormatBMP,
            u"Built-in BMP Codec", u"*.BMP;*.DIB;*.RLE", u"image/bmp", kBmpSignature, sizeof(kBmpSignature), DecodeBmp,
            EncodeBmp },
        { { 0x557cf406, 0x1a04, 0x11d3, { 0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e } }, ImageFormatPNG,
            u"Built-in PNG Codec", u"*.PNG", u"image/png", kPngSignature, sizeof(kPngSignature), DecodePng, EncodePng },
    };
    return codecs;
}

// Held while the list is read or changed, but not while a codec runs: DecodeBytes copies the list
// and SaveToMemory copies the function pointer first.
std::mutex g_registryLock;

} // namespace

// Adds a codec, or replaces the one with the same class id. The signature is held by pointer, so
// its bytes must outlive the registration.
void RegisterCodec(const Codec& codec)
{
    std::lock_guard guard(g_registryLock);
    auto& list = Registry();
    for (auto& c : list)
        if (c.clsid == codec.clsid) {
            // Replacing in place keeps the codec's position, which matters because DecodeBytes
            // uses the first entry whose signature matches.
            c = codec;
            return;
        }
    list.push_back(codec);
}

} // namespace codecs

// Shared body of the four query functions below. It builds the filtered list, then reports its
// size, copies it out, or both, depending on which pointers are set. Entries lacking the wanted
// direction (encode or decode) are left out.
static Status ListCodecs(bool encoders, UINT* count, UINT* size, UINT wantCount, UINT wantSize, ImageCodecInfo* out)
{
    std::lock_guard guard(codecs::g_registryLock);
    std::vector<ImageCodecInfo> list;
    for (const auto& c : codecs::Registry()) {
        if (encoders ? !c.encode : !c.decode)
            continue;
        ImageCodecInfo info {};
        info.Clsid = c.clsid;
        info.FormatID = c.format;
        info.CodecName = c.name;
        info.DllName = nullptr;
        info.FormatDescription = c.name;
        info.FilenameExtension = c.extension;
        info.MimeType = c.mime;
        info.Flags = encoders ? 1u : 2u;
        info.Version = 1;
        info.SigCount = c.signature ? 1 : 0;
        info.SigSize = static_cast<DWORD>(c.signatureSize);
        info.SigPattern = c.signature;
        info.SigMask = nullptr;
        list.push_back(info);
    }
    UINT n = static_cast<UINT>(list.size());
    UINT bytes = n * static_cast<UINT>(sizeof(ImageCodecInfo));
    if (count)
        *count = n;
    if (size)
        *size = bytes;
    if (out) {
        // The count must match exactly, while the buffer may be larger than needed. If a codec is
        // registered between the size query and this call, the counts differ and the caller has to
        // query again.
        if (wantCount != n || wantSize < bytes)
            return GenericError;
        std::copy(list.begin(), list.end(), out);
    }
    return Ok;
}

// First half of a two-step query: the caller allocates `size` bytes and then passes both numbers
// on to GetImageEncoders.
Status GetImageEncodersSize(UINT* count, UINT* size)
{
    if (!count || !size)
        return InvalidParameter;
    return ListCodecs(true, count, size, 0, 0, nullptr);
}

Status GetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders)
{
    if (!encoders)
        return InvalidParameter;
    return ListCodecs(true, nullptr, nullptr, count, size, encoders);
}

Status GetImageDecodersSize(UINT* count, UINT* size)
{
    if (!count || !size)
        return InvalidParameter;
    return ListCodecs(false, count, size, 0, 0, nullptr);
}

Status GetImageDecoders(UINT count, UINT size, ImageCodecInfo* decoders)
{
    if (!decoders)
        return InvalidParameter;
    return ListCodecs(false, nullptr, nullptr, count, size, decoders);
}

namespace detail {

// Picks a decoder by the leading bytes, never by file name, and builds a store from its result. On
// failure it returns null with the reason in `status`. `keepCut` is handed to the decoder through
// Pixels.
std::unique_ptr<BitmapStore> DecodeBytes(const std::vector<uint8_t>& bytes, Status& status, bool keepCut)
{
    if (bytes.empty()) {
        status = UnknownImageFormat;
        return nullptr;
    }
    // Works on a copy so that a slow decode does not hold the lock, and so that a decoder may
    // itself use the registry.
    std::vector<codecs::Codec> list;
    {
        std::lock_guard guard(codecs::g_registryLock);
        list = codecs::Registry();
    }
    for (const auto& c : list) {
        if (!c.decode || !c.signature || bytes.size() < c.signatureSize
            || std::memcmp(bytes.data(), c.signature, c.signatureSize) != 0)
            continue;
        codecs::Pixels px;
        px.keepCut = keepCut;
        // A matching signature settles the choice: if that codec fails, no other is tried. The
        // pixel count is checked against the dimensions because the loop below writes argb.size()
        // entries into a buffer sized by width and height.
        if (!c.decode(bytes.data(), bytes.size(), px) || px.width <= 0 || px.height <= 0
            || px.argb.size() != static_cast<size_t>(px.width) * px.height) {
            status = GenericError;
            return nullptr;
        }
        auto store = BitmapStore::Create(px.width, px.height, px.format);
        if (!store) {
            status = OutOfMemory;
            return nullptr;
        }
        store->raw = px.rawFormat;
        store->dpiX = px.dpiX;
        store->dpiY = px.dpiY;
        // Codecs deliver straight alpha, while the store keeps premultiplied rows.
        for (size_t i = 0; i < px.argb.size(); ++i)
            store->owned[i] = Premultiply(px.argb[i]);
        store->properties = ReadProperties(bytes);
        status = Ok;
        return store;
    }
    status = UnknownImageFormat;
    return nullptr;
}

} // namespace detail

// Folders, devices and files past this size are no pictures.
static Status ReadFile(const WCHAR* filename, std::vector<uint8_t>& bytes)
{
    constexpr uint64_t kMaxFileBytes = uint64_t(1) << 31;
    if (!filename)
        return InvalidParameter;
    return win32::ReadRegularFile(filename, bytes, kMaxFileBytes) ? Ok : FileNotFound;
}

// With null data the size is ignored and the result is empty, which DecodeBytes then reports as
// UnknownImageFormat.
static std::vector<uint8_t> BytesAt(const void* data, size_t size)
{
    const auto* at = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(at, at + (data ? size : 0));
}

// Returns a new object even when decoding fails; the caller owns it and learns of the failure from
// GetLastStatus, not from a null pointer.
static Bitmap* Decoded(const std::vector<uint8_t>& bytes, bool keepCut)
{
    Status status = Ok;
    auto store = detail::DecodeBytes(bytes, status, keepCut);
    return new Bitmap(std::move(store), status);
}

// ---- Image -----------------------------------------------------------------------------------

Image::Image() = default;

// A missing store can never pass as Ok. Clone relies on this: it passes Ok together with a copy
// that may be null, and the result then reports GenericError.
Image::Image(std::unique_ptr<BitmapStore> store, Status status)
    : m_store(std::move(store))
    , m_status(status)
{
    if (!m_store && m_status == Ok)
        m_status = GenericError;
}

Image::~Image() = default;

// An image read as an image, not as a bitmap to work on, keeps a picture whose data was cut:
// its size and its properties (a camera's EXIF sits before the pixels) stay readable, and it
// shows what decoded.
Image* Image::FromFile(const WCHAR* filename, BOOL)
{
    std::vector<uint8_t> bytes;
    if (Status read = ReadFile(filename, bytes); read != Ok)
        return new Bitmap(std::unique_ptr<detail::BitmapStore>(), read);
    return Decoded(bytes, true);
}

Image* Image::FromMemory(const void* data, size_t size)
{
    return Decoded(BytesAt(data, size), true);
}

// Makes an independent copy that owns its pixels, even if this image sits on the caller's memory.
// Without a store the clone carries over the current status.
Image* Image::Clone() const
{
    if (!m_store)
        return new Bitmap(std::unique_ptr<detail::BitmapStore>(), m_status);
    m_store->SyncIn();
    auto copy = m_store->Copy(Rect(0, 0, m_store->width, m_store->height), m_store->format);
    if (copy) {
        // Copy marks its result as a memory bitmap without properties; a full clone keeps the
        // source's format id and metadata.
        copy->raw = m_store->raw;
        copy->properties = m_store->properties;
    }
    return new Bitmap(std::move(copy), Ok);
}

UINT Image::GetWidth() const
{
    return m_store ? static_cast<UINT>(m_store->width) : 0;
}
UINT Image::GetHeight() const
{
    return m_store ? static_cast<UINT>(m_store->height) : 0;
}
PixelFormat Image::GetPixelFormat() const
{
    return m_store ? m_store->format : PixelFormatUndefined;
}
ImageType Image::GetType() const
{
    return m_store ? ImageTypeBitmap : ImageTypeUnknown;
}
REAL Image::GetHorizontalResolution() const
{
    return m_store ? m_store->dpiX : 0;
}
REAL Image::GetVerticalResolution() const
{
    return m_store ? m_store->dpiY : 0;
}

// Gives 0x12 for formats with alpha, 0x10 for those without, and 0 when there is no image.
UINT Image::GetFlags() const
{
    if (!m_store)
        return 0;
    constexpr UINT hasAlpha = 0x2;
    constexpr UINT colorSpaceRgb = 0x10;
    return (detail::HasAlpha(m_store->format) ? hasAlpha : 0) | colorSpaceRgb;
}

Status Image::GetRawFormat(GUID* format) const
{
    if (!format || !m_store)
        return SetStatus(InvalidParameter);
    *format = m_store->raw;
    return SetStatus(Ok);
}

Status Image::GetBounds(RectF* rect, Unit* unit) const
{
    if (!rect || !unit || !m_store)
        return SetStatus(InvalidParameter);
    *rect = RectF(0, 0, static_cast<REAL>(m_store->width), static_cast<REAL>(m_store->height));
    *unit = UnitPixel;
    return SetStatus(Ok);
}

// Reports the size in pixels; the resolution does not enter into it.
Status Image::GetPhysicalDimension(SizeF* size) const
{
    if (!size || !m_store)
        return SetStatus(InvalidParameter);
    *size = SizeF(static_cast<REAL>(m_store->width), static_cast<REAL>(m_store->height));
    return SetStatus(Ok);
}

// Reading resets the status, so a second call in a row returns Ok. Callers that need the value
// more than once must keep it.
Status Image::GetLastStatus() const
{
    Status s = m_status;
    m_status = Ok;
    return s;
}

namespace {
// Returns null for a missing store as well as for an unknown id, so callers need one test for
// both. The pointer refers into the store's list and is good only while that list is unchanged.
const detail::PropertyValue* FindProperty(const detail::BitmapStore* store, PROPID id)
{
    if (!store)
        return nullptr;
    for (const auto& p : store->properties)
        if (p.id == id)
            return &p;
    return nullptr;
}

// The header, with the value written right behind `valueAt`.
void WriteProperty(const detail::PropertyValue& p, PropertyItem* item, uint8_t* valueAt)
{
    item->id = p.id;
    item->length = static_cast<ULONG>(p.value.size());
    item->type = p.type;
    item->value = valueAt;
    std::memcpy(valueAt, p.value.data(), p.value.size());
}
} // namespace

UINT Image::GetPropertyCount() const
{
    return m_store ? static_cast<UINT>(m_store->properties.size()) : 0;
}

// The count has to equal GetPropertyCount. Without a store that is 0, so the loop does not run and
// m_store is not touched.
Status Image::GetPropertyIdList(UINT count, PROPID* list) const
{
    if (!list || count != GetPropertyCount())
        return SetStatus(InvalidParameter);
    for (UINT i = 0; i < count; ++i)
        list[i] = m_store->properties[i].id;
    return SetStatus(Ok);
}

// Size of the header plus the value, which is the buffer GetPropertyItem requires. A size of 0
// means the id was not found, with the status set to match.
UINT Image::GetPropertyItemSize(PROPID id) const
{
    const detail::PropertyValue* p = FindProperty(m_store.get(), id);
    if (!p) {
        m_status = PropertyNotFound;
        return 0;
    }
    m_status = Ok;
    return static_cast<UINT>(sizeof(PropertyItem) + p->value.size());
}

// Fills one caller buffer with the header and, right behind it, the value. The `value` field
// points into that same buffer, so the result cannot be moved by copying its bytes elsewhere.
Status Image::GetPropertyItem(PROPID id, UINT size, PropertyItem* item) const
{
    const detail::PropertyValue* p = FindProperty(m_store.get(), id);
    if (!p)
        return SetStatus(PropertyNotFound);
    if (!item || size < sizeof(PropertyItem) + p->value.size())
        return SetStatus(InvalidParameter);
    WriteProperty(*p, item, reinterpret_cast<uint8_t*>(item + 1));
    return SetStatus(Ok);
}

// Gives the two numbers that GetAllPropertyItems expects back. Without a store both are 0 and the
// call still succeeds.
Status Image::GetPropertySize(UINT* totalSize, UINT* count) const
{
    if (!totalSize || !count)
        return SetStatus(InvalidParameter);
    *count = GetPropertyCount();
    size_t total = 0;
    if (m_store)
        for (const auto& p : m_store->properties)
            total += sizeof(PropertyItem) + p.value.size();
    *totalSize = static_cast<UINT>(total);
    return SetStatus(Ok);
}

// The headers first, then the values one after another, as GDI+ lays them out.
Status Image::GetAllPropertyItems(UINT totalSize, UINT count, PropertyItem* items) const
{
    // Asks for the current numbers again, so a call whose count no longer fits is refused before
    // anything is written.
    UINT needed = 0, have = 0;
    GetPropertySize(&needed, &have);
    if (!items || count != have || totalSize < needed)
        return SetStatus(InvalidParameter);
    // Values start behind the last header and follow each other without padding. With two values
    // of 4 and 10 bytes, the first lies at items + 2 and the second 4 bytes later.
    uint8_t* valueAt = reinterpret_cast<uint8_t*>(items + count);
    for (UINT i = 0; i < count; ++i) {
        const auto& p = m_store->properties[i];
        WriteProperty(p, &items[i], valueAt);
        valueAt += p.value.size();
    }
    return SetStatus(Ok);
}

// Scales the image to exactly the requested size, so the proportions change if the caller's do.
// The abort callback and its data are not used. The caller owns the returned image; null means the
// status holds the reason.
Image* Image::GetThumbnailImage(UINT width, UINT height, GetThumbnailImageAbort, VOID*)
{
    if (!m_store || width == 0 || height == 0) {
        SetStatus(InvalidParameter);
        return nullptr;
    }
    m_store->SyncIn();
    auto thumb = BitmapStore::Create(static_cast<int>(width), static_cast<int>(height), PixelFormat32bppPARGB);
    if (!thumb) {
        SetStatus(OutOfMemory);
        return nullptr;
    }
    cairo_surface_t* src = m_store->Surface();
    cairo_surface_t* dst = thumb->Surface();
    cairo_t* cr = cairo_create(dst);
    cairo_scale(cr, static_cast<double>(width) / m_store->width, static_cast<double>(height) / m_store->height);
    cairo_set_source_surface(cr, src, 0, 0);
    // Filtering at the border samples beyond the image; repeating the edge pixels there keeps the
    // thumbnail's edges from fading into transparency.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(dst);
    cairo_surface_destroy(src);
    // Changes only the format reported to callers. The working rows are premultiplied for both
    // formats, so no pixel needs converting.
    thumb->format = PixelFormat32bppARGB;
    SetStatus(Ok);
    return new Bitmap(std::move(thumb), Ok);
}

// Rotates first and then mirrors horizontally, with the low two bits of `type` as quarter turns
// and bit 4 as the mirror. In a 2 x 3 image with type 5, pixel (0,0) turns to (2,0) in the 3 x 2
// result and is then mirrored to (0,0).
Status Image::RotateFlip(RotateFlipType type)
{
    if (!m_store)
        return SetStatus(InvalidParameter);
    // A lock remembers a rectangle in the present orientation, which UnlockBits would write back
    // to the wrong place after a turn.
    if (m_store->locked)
        return SetStatus(WrongState);
    int rotation = type & 3;
    // A Graphics on this bitmap holds its memory: moving the pixels would pull it away.
    if (m_store->graphics > 0 && (rotation || type & 4))
        return SetStatus(ObjectBusy); // quarter turns clockwise
    bool flipX = type & 4;
    if (rotation == 0 && !flipX)
        return SetStatus(Ok);
    m_store->SyncIn();
    int w = m_store->width;
    int h = m_store->height;
    int nw = rotation % 2 ? h : w;
    int nh = rotation % 2 ? w : h;
    if (m_store->external && rotation % 2)
        return SetStatus(InvalidParameter); // the caller's memory has the old shape
    // Built in a separate buffer because source and target positions overlap; writing in place
    // would destroy pixels not yet read.
    std::vector<uint32_t> out(static_cast<size_t>(nw) * nh);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = m_store->Row(y);
        for (int x = 0; x < w; ++x) {
            int nx = x;
            int ny = y;
            switch (rotation) {
            case 1:
                nx = h - 1 - y;
                ny = x;
                break;
            case 2:
                nx = w - 1 - x;
                ny = h - 1 - y;
                break;
            case 3:
                nx = y;
                ny = w - 1 - x;
                break;
            default: break;
            }
            // `nw` is the width after rotation, so the mirror applies to the turned image.
            if (flipX)
                nx = nw - 1 - nx;
            out[static_cast<size_t>(ny) * nw + nx] = row[x];
        }
    }
    // Caller memory cannot be swapped for a new buffer, so the result is copied into the existing
    // rows and then synced out. Only shapes that keep width and height get this far.
    if (m_store->external) {
        for (int y = 0; y < nh; ++y)
            std::memcpy(m_store->Row(y), &out[static_cast<size_t>(y) * nw], static_cast<size_t>(nw) * 4);
        m_store->SyncOut();
    } else {
        // The buffer is replaced, so the size, `top` and `stride` must follow together; otherwise
        // Row would address freed memory or use the old shape.
        m_store->owned = std::move(out);
        m_store->width = nw;
        m_store->height = nh;
        m_store->top = reinterpret_cast<uint8_t*>(m_store->owned.data());
        m_store->stride = nw * 4;
        std::swap(m_store->dpiX, m_store->dpiY);
    }
    return SetStatus(Ok);
}

// Converts the image to straight ARGB and runs the encoder with the given class id. `out` is left
// untouched if the arguments are refused or no encoder is found, and is emptied just before
// encoding.
Status Image::SaveToMemory(std::vector<uint8_t>& out, const CLSID* encoder, const EncoderParameters* params)
{
    if (!m_store || !encoder)
        return SetStatus(InvalidParameter);
    codecs::EncodeFn encode = nullptr;
    {
        std::lock_guard guard(codecs::g_registryLock);
        for (const auto& c : codecs::Registry())
            if (c.clsid == *encoder)
                encode = c.encode;
    }
    // Covers both an unknown class id and a registered codec that can only decode.
    if (!encode)
        return SetStatus(FileNotFound); // what GDI+ reports for an encoder it does not have
    m_store->SyncIn();
    codecs::Pixels px;
    px.width = m_store->width;
    px.height = m_store->height;
    px.format = m_store->format;
    px.rawFormat = m_store->raw;
    px.dpiX = m_store->dpiX;
    px.dpiY = m_store->dpiY;
    px.argb.resize(static_cast<size_t>(px.width) * px.height);
    for (int y = 0; y < px.height; ++y)
        for (int x = 0; x < px.width; ++x)
            px.argb[static_cast<size_t>(y) * px.width + x] = detail::Unpremultiply(m_store->Row(y)[x]);
    out.clear();
    if (!encode(px, params, out))
        return SetStatus(GenericError);
    return SetStatus(Ok);
}

// Encodes fully in memory before the file is opened, so a failed encode does not truncate an
// existing file.
Status Image::Save(const WCHAR* filename, const CLSID* encoder, const EncoderParameters* params)
{
    if (!filename)
        return SetStatus(InvalidParameter);
    std::vector<uint8_t> bytes;
    Status s = SaveToMemory(bytes, encoder, params);
    if (s != Ok)
        return s;
    // The path goes to the standard library as UTF-8 with forward slashes, so callers may pass
    // Windows-style separators.
    std::string path = win32::ToUtf8(filename);
    std::replace(path.begin(), path.end(), '\\', '/');
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return SetStatus(Win32Error);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return SetStatus(out ? Ok : Win32Error);
}

// ---- Bitmap ----------------------------------------------------------------------------------

Bitmap::Bitmap() = default;

Bitmap::Bitmap(std::unique_ptr<BitmapStore> store, Status status)
    : Image(std::move(store), status)
{
}

// Creates an empty bitmap: opaque black for formats without alpha, transparent for the others.
// Undefined and indexed formats are refused, as are sizes that Create rejects.
Bitmap::Bitmap(INT width, INT height, PixelFormat format)
{
    if (format != PixelFormat24bppRGB && format != PixelFormat32bppRGB && format != PixelFormat32bppARGB
        && format != PixelFormat32bppPARGB) {
        // Other formats are kept as 32-bit with alpha; they report what was asked for.
        if (format == PixelFormatUndefined || IsIndexedPixelFormat(format)) {
            m_status = InvalidParameter;
            return;
        }
    }
    m_store = BitmapStore::Create(width, height, format);
    m_status = m_store ? Ok : InvalidParameter;
}

// Builds a bitmap over the caller's pixels, or an ordinary owned one when `scan0` is null. The
// caller keeps ownership of the memory and must keep it alive as long as the bitmap.
Bitmap::Bitmap(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0)
{
    if (!scan0) {
        m_store = BitmapStore::Create(width, height, format);
        m_status = m_store ? Ok : InvalidParameter;
        return;
    }
    bool supported = format == PixelFormat24bppRGB || format == PixelFormat32bppRGB || format == PixelFormat32bppARGB
        || format == PixelFormat32bppPARGB;
    // The stride is compared by absolute value because it may be negative for images stored
    // bottom-up, where `scan0` is the top row and later rows lie at lower addresses.
    if (!supported || width <= 0 || height <= 0
        || std::abs(stride) < width * static_cast<int>(GetPixelFormatSize(format) / 8)) {
        m_status = InvalidParameter;
        return;
    }
    auto s = std::make_unique<BitmapStore>();
    s->width = width;
    s->height = height;
    s->format = format;
    s->external = scan0;
    s->externalStride = stride;
    // This format already matches the working layout, so the store uses the caller's memory
    // directly and changes show up there at once. Other formats get a converted buffer of their
    // own, filled by the first SyncIn.
    if (format == PixelFormat32bppPARGB) {
        s->top = scan0;
        s->stride = stride;
    } else {
        s->owned.assign(static_cast<size_t>(width) * height, 0);
        s->top = reinterpret_cast<uint8_t*>(s->owned.data());
        s->stride = width * 4;
        s->SyncIn();
    }
    m_store = std::move(s);
}

// The Graphics argument is ignored; the bitmap is always premultiplied 32-bit.
Bitmap::Bitmap(INT width, INT height, Graphics*)
    : Bitmap(width, height, PixelFormat32bppPARGB)
{
}

Bitmap::Bitmap(const WCHAR* filename, BOOL)
{
    std::vector<uint8_t> bytes;
    m_status = ReadFile(filename, bytes);
    if (m_status == Ok)
        m_store = detail::DecodeBytes(bytes, m_status);
}

// Replaces the current image. On failure the old store is gone as well, and the status says why.
void Image::LoadBytes(const std::vector<uint8_t>& bytes)
{
    m_store = detail::DecodeBytes(bytes, m_status);
}

Bitmap* Bitmap::FromMemory(const void* data, size_t size)
{
    return Decoded(BytesAt(data, size), false);
}

// A missing resource becomes null data of size 0, so the caller gets a Bitmap with status
// UnknownImageFormat instead of a null pointer.
Bitmap* Bitmap::FromResource(HINSTANCE instance, const WCHAR* name)
{
    HRSRC resource = FindResourceW(instance, name, RT_BITMAP);
    const void* data = resource ? LockResource(LoadResource(instance, resource)) : nullptr;
    return FromMemory(data, data ? SizeofResource(instance, resource) : 0);
}

// Copies the GDI bitmap's pixels, so the handle stays with the caller and later changes to it do
// not show here. The palette argument is not used.
Bitmap::Bitmap(HBITMAP hbm, HPALETTE)
{
    BITMAP info {};
    if (!hbm || GetObjectW(hbm, sizeof(info), &info) == 0) {
        m_status = InvalidParameter;
        return;
    }
    m_store = BitmapStore::Create(info.bmWidth, info.bmHeight, PixelFormat32bppRGB);
    if (!m_store) {
        m_status = OutOfMemory;
        return;
    }
    BITMAPINFO bi {};
    // Top-down 32-bit rows have the same layout as `owned`, which lets GetDIBits write straight
    // into the store.
    bi.bmiHeader = { sizeof(BITMAPINFOHEADER), info.bmWidth, -info.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
    HDC dc = CreateCompatibleDC(nullptr);
    GetDIBits(dc, hbm, 0, static_cast<UINT>(info.bmHeight), m_store->owned.data(), &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    // A GDI bitmap's fourth byte is not alpha to GDI+.
    for (auto& p : m_store->owned)
        p |= 0xFF000000u;
}

// Converts the caller's DIB to 32 bits through a temporary DIB section, the same way DecodeBmp
// does. The bits are copied, so the caller may free them afterwards.
Bitmap::Bitmap(const BITMAPINFO* info, VOID* bits)
{
    if (!info || !bits) {
        m_status = InvalidParameter;
        return;
    }
    int w = info->bmiHeader.biWidth;
    int h = std::abs(info->bmiHeader.biHeight);
    m_store = BitmapStore::Create(w, h, info->bmiHeader.biBitCount == 32 ? PixelFormat32bppRGB : PixelFormat24bppRGB);
    if (!m_store) {
        m_status = InvalidParameter;
        return;
    }
    void* dib = nullptr;
    BITMAPINFO target {};
    target.bmiHeader = { sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
    HBITMAP bm = CreateDIBSection(nullptr, &target, DIB_RGB_COLORS, &dib, nullptr, 0);
    // SetDIBits returns the number of lines copied; anything other than the full height counts as
    // failure.
    if (bm && SetDIBits(nullptr, bm, 0, static_cast<UINT>(h), bits, info, DIB_RGB_COLORS) == h) {
        const auto* px = static_cast<const uint32_t*>(dib);
        for (size_t i = 0; i < m_store->owned.size(); ++i)
            m_store->owned[i] = px[i] | 0xFF000000u;
    } else {
        m_status = InvalidParameter;
    }
    if (bm)
        DeleteObject(bm);
}

Image* Bitmap::Clone() const
{
    return Image::Clone();
}

// Copies part of the image into a new bitmap that the caller owns. PixelFormatDontCare keeps the
// present format. A rectangle reaching outside the image gives null and InvalidParameter.
Bitmap* Bitmap::Clone(const Rect& rect, PixelFormat format) const
{
    if (!m_store) {
        SetStatus(InvalidParameter);
        return nullptr;
    }
    m_store->SyncIn();
    auto copy = m_store->Copy(rect, format == PixelFormatDontCare ? m_store->format : format);
    if (!copy) {
        SetStatus(InvalidParameter);
        return nullptr;
    }
    return new Bitmap(std::move(copy), Ok);
}

Bitmap* Bitmap::Clone(INT x, INT y, INT width, INT height, PixelFormat format) const
{
    return Clone(Rect(x, y, width, height), format);
}

// The casts cut towards zero, so a rectangle at 10.9 with width 5.9 starts at 10 and is 5 wide.
Bitmap* Bitmap::Clone(const RectF& rect, PixelFormat format) const
{
    return Clone(Rect(static_cast<INT>(rect.X), static_cast<INT>(rect.Y), static_cast<INT>(rect.Width),
                     static_cast<INT>(rect.Height)),
        format);
}

Bitmap* Bitmap::Clone(REAL x, REAL y, REAL width, REAL height, PixelFormat format) const
{
    return Clone(RectF(x, y, width, height), format);
}

// Gives the caller a buffer holding a rectangle in the requested format, which need not be the
// bitmap's own. It must be paired with UnlockBits, which writes changes back. One lock at a time
// is allowed, and the rectangle must lie inside the image.
Status Bitmap::LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data)
{
    if (!m_store || !data)
        return SetStatus(InvalidParameter);
    if (m_store->locked)
        return SetStatus(WrongState);
    Rect area = rect ? *rect : Rect(0, 0, m_store->width, m_store->height);
    if (area.X < 0 || area.Y < 0 || area.Width <= 0 || area.Height <= 0 || area.GetRight() > m_store->width
        || area.GetBottom() > m_store->height)
        return SetStatus(InvalidParameter);
    if (format != PixelFormat24bppRGB && format != PixelFormat32bppRGB && format != PixelFormat32bppARGB
        && format != PixelFormat32bppPARGB)
        return SetStatus(InvalidParameter);
    int bpp = static_cast<int>(GetPixelFormatSize(format) / 8);
    BYTE* buffer;
    int stride;
    // The caller can bring its own buffer, possibly with a negative stride; otherwise one is
    // allocated in the store and lives until UnlockBits.
    if (flags & ImageLockModeUserInputBuf) {
        if (!data->Scan0 || std::abs(data->Stride) < area.Width * bpp)
            return SetStatus(InvalidParameter);
        buffer = static_cast<BYTE*>(data->Scan0);
        stride = data->Stride;
    } else {
        // Rounds rows up to four bytes: 3 pixels at 24 bits take 9 bytes, so the stride is 12.
        stride = ((area.Width * bpp + 3) / 4) * 4;
        m_store->lockBuffer.assign(static_cast<size_t>(stride) * area.Height, 0);
        buffer = m_store->lockBuffer.data();
    }
    // Needed for write-only locks too: UnlockBits syncs the whole image out, so pixels outside the
    // rectangle must be current.
    m_store->SyncIn();
    // Without the read flag the buffer does not receive the current pixels. As UnlockBits copies
    // back the full rectangle, a write-only caller has to fill all of it.
    if (flags & ImageLockModeRead) {
        for (int y = 0; y < area.Height; ++y) {
            const uint32_t* src = m_store->Row(area.Y + y) + area.X;
            BYTE* dst = buffer + static_cast<ptrdiff_t>(y) * stride;
            for (int x = 0; x < area.Width; ++x) {
                uint32_t p = src[x];
                if (format == PixelFormat24bppRGB) {
                    uint32_t s = detail::Unpremultiply(p);
                    dst[3 * x] = s & 0xFF;
                    dst[3 * x + 1] = (s >> 8) & 0xFF;
                    dst[3 * x + 2] = (s >> 16) & 0xFF;
                    continue;
                }
                // Premultiplied output is the stored value itself; straight alpha needs the
                // division, and the format without alpha also gets its fourth byte set to 255.
                uint32_t v = format == PixelFormat32bppPARGB ? p
                    : format == PixelFormat32bppARGB         ? detail::Unpremultiply(p)
                                                             : (detail::Unpremultiply(p) | 0xFF000000u);
                std::memcpy(dst + 4 * x, &v, 4);
            }
        }
    }
    // From here until UnlockBits, SetPixel, RotateFlip and a second LockBits return WrongState.
    // The rectangle, flags and format are remembered because UnlockBits works from these and not
    // from the caller's structure.
    m_store->locked = true;
    m_store->lockRect = area;
    m_store->lockFlags = flags;
    m_store->lockFormat = format;
    data->Width = static_cast<UINT>(area.Width);
    data->Height = static_cast<UINT>(area.Height);
    data->Stride = stride;
    data->PixelFormat = format;
    data->Scan0 = buffer;
    data->Reserved = 0;
    return SetStatus(Ok);
}

// Ends the lock and, if it was taken for writing, converts the buffer back into the working rows.
Status Bitmap::UnlockBits(BitmapData* data)
{
    if (!m_store || !data)
        return SetStatus(InvalidParameter);
    if (!m_store->locked)
        return SetStatus(WrongState);
    // After a read-only lock the buffer is dropped, so edits made in it do not reach the image.
    if (m_store->lockFlags & ImageLockModeWrite) {
        const Rect& area = m_store->lockRect;
        PixelFormat format = m_store->lockFormat;
        // The address and stride are taken from the caller's structure, so it must still hold the
        // values LockBits put there, and the buffer must still exist.
        const BYTE* buffer = static_cast<const BYTE*>(data->Scan0);
        for (int y = 0; y < area.Height; ++y) {
            uint32_t* dst = m_store->Row(area.Y + y) + area.X;
            const BYTE* src = buffer + static_cast<ptrdiff_t>(y) * data->Stride;
            for (int x = 0; x < area.Width; ++x) {
                if (format == PixelFormat24bppRGB) {
                    dst[x] = 0xFF000000u | (src[3 * x + 2] << 16) | (src[3 * x + 1] << 8) | src[3 * x];
                    continue;
                }
                uint32_t v;
                std::memcpy(&v, src + 4 * x, 4);
                dst[x] = format == PixelFormat32bppPARGB ? v
                    : format == PixelFormat32bppARGB     ? detail::Premultiply(v)
                                                         : (v | 0xFF000000u);
            }
        }
        m_store->SyncOut();
    }
    m_store->locked = false;
    // clear alone would keep the capacity; shrinking asks for the memory back. Pointers the caller
    // got from LockBits are invalid from here on unless it supplied the buffer.
    m_store->lockBuffer.clear();
    m_store->lockBuffer.shrink_to_fit();
    return SetStatus(Ok);
}

// Returns straight alpha, so a translucent pixel can differ slightly from the colour given to
// SetPixel because of rounding.
Status Bitmap::GetPixel(INT x, INT y, Color* color) const
{
    if (!m_store || !color || x < 0 || y < 0 || x >= m_store->width || y >= m_store->height)
        return SetStatus(InvalidParameter);
    m_store->SyncIn();
    *color = Color(detail::Unpremultiply(m_store->Row(y)[x]));
    return SetStatus(Ok);
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color)
{
    if (!m_store || x < 0 || y < 0 || x >= m_store->width || y >= m_store->height)
        return SetStatus(InvalidParameter);
    if (m_store->locked)
        return SetStatus(WrongState);
    // Brings in the caller's latest pixels first, because the SyncOut below writes back the whole
    // image and not just this pixel.
    m_store->SyncIn();
    uint32_t v = color.GetValue();
    // Alpha is forced before premultiplying: 0x00FF0000 is stored as opaque red, whereas
    // premultiplying first would reduce it to 0.
    if (!detail::HasAlpha(m_store->format))
        v |= 0xFF000000u;
    m_store->Row(y)[x] = detail::Premultiply(v);
    m_store->SyncOut();
    return SetStatus(Ok);
}

// Changes only the recorded resolution; the pixels and their number stay as they are.
Status Bitmap::SetResolution(REAL dpiX, REAL dpiY)
{
    if (!m_store || dpiX <= 0 || dpiY <= 0)
        return SetStatus(InvalidParameter);
    m_store->dpiX = dpiX;
    m_store->dpiY = dpiY;
    return SetStatus(Ok);
}

// Creates a top-down 32-bit DIB section with the image blended over `background`. The bitmap is a
// copy, and the caller must free it with DeleteObject.
Status Bitmap::GetHBITMAP(const Color& background, HBITMAP* out) const
{
    if (!m_store || !out)
        return SetStatus(InvalidParameter);
    m_store->SyncIn();
    BITMAPINFO bi {};
    bi.bmiHeader = { sizeof(BITMAPINFOHEADER), m_store->width, -m_store->height, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bm)
        return SetStatus(OutOfMemory);
    auto* dst = static_cast<uint32_t*>(bits);
    // Premultiplied like the image rows, so both operands of the blend below use the same scale.
    uint32_t bg = detail::Premultiply(background.GetValue());
    for (int y = 0; y < m_store->height; ++y) {
        const uint32_t* src = m_store->Row(y);
        for (int x = 0; x < m_store->width; ++x) {
            uint32_t s = src[x];
            uint32_t inv = 255 - (s >> 24);
            // Computes source + background * (255 - alpha) / 255 for one channel. Pixel 0x80640000
            // over white has inv = 127, so red is 100 + 127 = 227, green and blue are 127 and
            // alpha is 255, giving 0xFFE37F7F. The cap keeps a channel above its alpha from
            // spilling into its neighbour.
            auto over = [&](int shift) {
                uint32_t t = ((bg >> shift) & 0xFF) * inv + 128;
                return std::min<uint32_t>(255, ((s >> shift) & 0xFF) + ((t + (t >> 8)) >> 8));
            };
            dst[static_cast<size_t>(y) * m_store->width + x]
                = (over(24) << 24) | (over(16) << 16) | (over(8) << 8) | over(0);
        }
    }
    *out = bm;
    return SetStatus(Ok);
}

} // namespace Gdiplus
