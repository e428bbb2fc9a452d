/*
 * Plugs the imaging kit's in-memory loader and saver into the GDI+ codec table and the CImage
 * loader hook. Decoding runs from a thin wrapper per format through Decode and DecodeToBgra, which
 * deliver 32-bit top-left rows, and ForEachPixel then packs those rows into a vector without
 * padding. Encoding goes the other way: a wrapper chooses file type, depth and quality, and Encode
 * copies the packed pixels into a kit bitmap and saves it. CImage has its own path because it
 * needs premultiplied colours. RegisterGdiplusCodecs has to run before any of this is reachable.
 */
#include "imaging/GdiplusCodecs.h"

#include <cstring>
#include <mutex>

#include "atlimage.h"
#include "gdiplus/Codecs.h"
#include "ltfil.h"

namespace {

using Gdiplus::codecs::Pixels;

// These are the class ids that GDI+ on Windows gives its built-in codecs, so code that carries the
// well-known values can match them. They must not be regenerated.
constexpr CLSID kBmpClsid { 0x557cf400, 0x1a04, 0x11d3, { 0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e } };
constexpr CLSID kJpegClsid { 0x557cf401, 0x1a04, 0x11d3, { 0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e } };
constexpr CLSID kGifClsid { 0x557cf402, 0x1a04, 0x11d3, { 0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e } };
constexpr CLSID kPngClsid { 0x557cf406, 0x1a04, 0x11d3, { 0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e } };
constexpr CLSID kTiffClsid { 0x557cf405, 0x1a04, 0x11d3, { 0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e } };
// Big-endian TIFF files have a signature of their own; this entry only decodes.
constexpr CLSID kTiffMMClsid { 0x557cf40f, 0x1a04, 0x11d3, { 0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e } };

constexpr BYTE kBmpSig[] = { 'B', 'M' };
// Three bytes only: the start marker and the 0xFF that opens the next marker. The fourth byte
// differs between kinds of JPEG.
constexpr BYTE kJpegSig[] = { 0xFF, 0xD8, 0xFF };
// Stops before the version digits, so both GIF87a and GIF89a match.
constexpr BYTE kGifSig[] = { 'G', 'I', 'F', '8' };
constexpr BYTE kPngSig[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
// The byte order mark is followed by 42 as a 16-bit number in that same order, hence 42, 0 here
// and 0, 42 in the big-endian signature.
constexpr BYTE kTiffIISig[] = { 'I', 'I', 42, 0 };
constexpr BYTE kTiffMMSig[] = { 'M', 'M', 0, 42 };

// Decodes the first page as stored (GDI+ does not turn pictures by their EXIF orientation).
bool DecodeToBgra(const uint8_t* data, size_t size, LTBITMAP& bitmap, LTFILEINFO& info, bool keepCut = false)
{
    LTLOADOPTIONS options;
    LtGetDefaultLoadOptions(&options);
    // Decode passes the caller's keepCut through, while LoadForCImage leaves it off, so only the
    // GDI+ path can ask for partial pictures.
    options.Flags |= ELO_IGNORE_ORIENTATION | (keepCut ? ELO_ALLOW_PARTIAL : 0);
    // The bitmap is always loaded at 32 bits, so its depth cannot tell whether the source had
    // alpha. The file information is read for that flag and for the resolution, with the same
    // options as the load.
    if (LtFileInfoMemory(data, &info, size, 0, &options) != LT_SUCCESS)
        return false;
    if (LtLoadMemory(data, &bitmap, 32, ORDER_BGR, 0, nullptr, nullptr, size, &options, nullptr) != LT_SUCCESS)
        return false;
    // Callers treat row 0 as the top row, so any other row order is converted here and a failed
    // conversion fails the decode.
    return bitmap.ViewPerspective == TOP_LEFT || LtChangeBitmapViewPerspective(&bitmap, TOP_LEFT) == LT_SUCCESS;
}

// Calls fn with the packed index and the address of the four source bytes. Rows are stepped by
// BytesPerLine, which may include padding, while the index counts pixels only: at width 3, the
// pixel x = 1, y = 1 has index 4.
template <typename Fn> void ForEachPixel(const LTBITMAP& b, Fn fn)
{
    for (int32_t y = 0; y < b.Height; ++y) {
        const uint8_t* row = b.Data + size_t(b.BytesPerLine) * y;
        for (int32_t x = 0; x < b.Width; ++x)
            fn(size_t(y) * b.Width + x, row + 4 * x);
    }
}

// out carries input too: keepCut is read before anything is written. On failure the function
// returns before touching out.
bool Decode(const uint8_t* data, size_t size, Pixels& out, const GUID& format)
{
    LTBITMAP bitmap;
    LTFILEINFO info;
    if (!DecodeToBgra(data, size, bitmap, info, out.keepCut))
        return false;
    const bool alpha = info.Flags & FILEINFO_HAS_ALPHA;
    out.width = bitmap.Width;
    out.height = bitmap.Height;
    out.format = alpha ? Gdiplus::PixelFormat32bppARGB : Gdiplus::PixelFormat24bppRGB;
    out.rawFormat = format;
    // A resolution of zero means none is known, and out keeps the value it came with.
    if (info.XResolution > 0)
        out.dpiX = Gdiplus::REAL(info.XResolution);
    if (info.YResolution > 0)
        out.dpiY = Gdiplus::REAL(info.YResolution);
    out.argb.resize(size_t(bitmap.Width) * bitmap.Height);
    ForEachPixel(bitmap, [&](size_t i, const uint8_t* p) {
        // Without the alpha flag the fourth byte is ignored and the pixel made opaque. Bytes 10 20
        // 30 80 (hex) become 0x80302010 with alpha and 0xFF302010 without.
        out.argb[i] = uint32_t(alpha ? p[3] : 255) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    });
    return true;
}

bool DecodeJpeg(const uint8_t* d, size_t n, Pixels& out)
{
    return Decode(d, n, out, Gdiplus::ImageFormatJPEG);
}
bool DecodeGif(const uint8_t* d, size_t n, Pixels& out)
{
    return Decode(d, n, out, Gdiplus::ImageFormatGIF);
}
bool DecodeTiff(const uint8_t* d, size_t n, Pixels& out)
{
    return Decode(d, n, out, Gdiplus::ImageFormatTIFF);
}
bool DecodeBmp(const uint8_t* d, size_t n, Pixels& out)
{
    return Decode(d, n, out, Gdiplus::ImageFormatBMP);
}
bool DecodePng(const uint8_t* d, size_t n, Pixels& out)
{
    return Decode(d, n, out, Gdiplus::ImageFormatPNG);
}

// Judges by the pixels, not by the declared format, so a fully opaque ARGB picture is saved at 24
// bits. An empty picture counts as opaque.
bool HasAlpha(const Pixels& in)
{
    for (uint32_t p : in.argb)
        if ((p >> 24) != 255)
            return true;
    return false;
}

// EncoderQuality 0..100 (default 75) as the kit's quality factor.
int32_t QualityFactor(const Gdiplus::EncoderParameters* params)
{
    int32_t quality = 75;
    for (UINT i = 0; params && i < params->Count; ++i) {
        const auto& p = params->Parameter[i];
        // The value is read as a ULONG and limited before the cast, so a huge number becomes 100
        // and not a negative quality. If the parameter occurs twice, the later one wins.
        if (p.Guid == Gdiplus::EncoderQuality && p.NumberOfValues >= 1 && p.Value)
            quality = int32_t(std::min<ULONG>(*static_cast<const ULONG*>(p.Value), 100));
    }
    return LtJpegFactorFromQuality(quality);
}

bool Encode(const Pixels& in, int format, int32_t bits, int32_t quality, std::vector<uint8_t>& out)
{
    // The loops below index argb by width and height, so the vector must hold exactly that many
    // pixels.
    if (in.width <= 0 || in.height <= 0 || in.argb.size() != size_t(in.width) * in.height)
        return false;
    LTBITMAP bitmap;
    if (LtCreateBitmap(&bitmap, TYPE_CONV, in.width, in.height, 32, ORDER_BGR, nullptr, TOP_LEFT) != LT_SUCCESS)
        return false;
    for (int32_t y = 0; y < in.height; ++y) {
        uint8_t* row = bitmap.Data + size_t(bitmap.BytesPerLine) * y;
        for (int32_t x = 0; x < in.width; ++x) {
            const uint32_t p = in.argb[size_t(y) * in.width + x];
            // The reverse of the packing in Decode: the low byte is blue, and 0x80302010 is stored
            // as 10 20 30 80 (hex).
            row[4 * x] = uint8_t(p);
            row[4 * x + 1] = uint8_t(p >> 8);
            row[4 * x + 2] = uint8_t(p >> 16);
            row[4 * x + 3] = uint8_t(p >> 24);
        }
    }
    out.clear();
    return LtSaveMemory(&bitmap, out, format, bits, quality, nullptr) == LT_SUCCESS;
}

// The one encoder here that reads the caller's parameters. At 24 bits the alpha channel is not
// stored.
bool EncodeJpeg(const Pixels& in, const Gdiplus::EncoderParameters* params, std::vector<uint8_t>& out)
{
    return Encode(in, FILE_JPEG_411, 24, QualityFactor(params), out);
}
bool EncodeGif(const Pixels& in, const Gdiplus::EncoderParameters*, std::vector<uint8_t>& out)
{
    return Encode(in, FILE_GIF, 8, 0, out);
}
bool EncodeTiff(const Pixels& in, const Gdiplus::EncoderParameters*, std::vector<uint8_t>& out)
{
    // The alpha channel is written only when some pixel needs it, as for BMP and PNG below.
    return Encode(in, FILE_TIF, HasAlpha(in) ? 32 : 24, 0, out);
}
bool EncodeBmp(const Pixels& in, const Gdiplus::EncoderParameters*, std::vector<uint8_t>& out)
{
    return Encode(in, FILE_BMP, HasAlpha(in) ? 32 : 24, 0, out);
}
bool EncodePng(const Pixels& in, const Gdiplus::EncoderParameters*, std::vector<uint8_t>& out)
{
    return Encode(in, FILE_PNG, HasAlpha(in) ? 32 : 24, 6, out);
}

// CImage: premultiplied pixels, for the types CImage does not read itself.
bool LoadForCImage(
    const uint8_t* data, size_t size, std::vector<uint32_t>& pixels, int& width, int& height, bool& hasAlpha)
{
    LTBITMAP bitmap;
    LTFILEINFO info;
    if (!DecodeToBgra(data, size, bitmap, info))
        return false;
    hasAlpha = info.Flags & FILEINFO_HAS_ALPHA;
    width = bitmap.Width;
    height = bitmap.Height;
    pixels.resize(size_t(width) * height);
    ForEachPixel(bitmap, [&](size_t i, const uint8_t* p) {
        const uint32_t a = hasAlpha ? p[3] : 255;
        // Adding 127 rounds to nearest: c = 201 with a = 128 gives 25855 / 255 = 101, where plain
        // division would give 100. With a = 255 the colour comes back unchanged, and the result
        // never exceeds a.
        auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
        pixels[i] = a << 24 | pm(p[2]) << 16 | pm(p[1]) << 8 | pm(p[0]);
    });
    return true;
}

} // namespace

namespace imaging {

void RegisterGdiplusCodecs()
{
    static std::once_flag once;
    // Later or concurrent calls register nothing again; a concurrent caller waits until the first
    // has finished.
    std::call_once(once, [] {
        using Gdiplus::codecs::Codec;
        using Gdiplus::codecs::RegisterCodec;
        RegisterCodec(Codec { kBmpClsid, Gdiplus::ImageFormatBMP, u"BMP Codec", u"*.BMP;*.DIB;*.RLE", u"image/bmp",
            kBmpSig, sizeof(kBmpSig), DecodeBmp, EncodeBmp });
        // PNG through the kit as well, so a PNG that lies about its size is refused before its
        // memory is taken, like every other picture.
        RegisterCodec(Codec { kPngClsid, Gdiplus::ImageFormatPNG, u"PNG Codec", u"*.PNG", u"image/png", kPngSig,
            sizeof(kPngSig), DecodePng, EncodePng });
        RegisterCodec(Codec { kJpegClsid, Gdiplus::ImageFormatJPEG, u"JPEG Codec", u"*.JPG;*.JPEG;*.JPE;*.JFIF",
            u"image/jpeg", kJpegSig, sizeof(kJpegSig), DecodeJpeg, EncodeJpeg });
        RegisterCodec(Codec { kGifClsid, Gdiplus::ImageFormatGIF, u"GIF Codec", u"*.GIF", u"image/gif", kGifSig,
            sizeof(kGifSig), DecodeGif, EncodeGif });
        RegisterCodec(Codec { kTiffClsid, Gdiplus::ImageFormatTIFF, u"TIFF Codec", u"*.TIF;*.TIFF", u"image/tiff",
            kTiffIISig, sizeof(kTiffIISig), DecodeTiff, EncodeTiff });
        // Shares its format id and decoder with the entry above but has no encoder, so TIFF files
        // are written through the little-endian entry.
        RegisterCodec(Codec { kTiffMMClsid, Gdiplus::ImageFormatTIFF, u"TIFF Codec (big-endian)", u"*.TIF;*.TIFF",
            u"image/tiff", kTiffMMSig, sizeof(kTiffMMSig), DecodeTiff, nullptr });
        gdi::RegisterImageLoader(LoadForCImage);
    });
}

} // namespace imaging
