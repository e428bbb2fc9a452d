/*
 * Implements the bitmap interface on GDI+: loading, copying, drawing and saving one picture. An
 * object owns its GDI+ token, the Bitmap, the encoded bytes that bitmap was made from, and a
 * Graphics that exists while an image DC is lent out. A load from another source drops the old
 * picture first and keeps the new one only if its status is Ok, so a failed load leaves the object
 * empty. Copies into another object hand the new bitmap over through ReplaceImage.
 */
#include "content/bitmap/CZPGdiplusBitmap.h"

#include "bitmap/GdiplusImageCalls.h"

#include "fileapi.h"
#include "objidl.h"
#include "shlwapi.h"
#include "wingdi.h"
#include "winutf.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace content {

using namespace Gdiplus;

namespace {

constexpr ARGB kWhite = 0xFFFFFFFF;
// Larger files are no pictures the programs can show; the imaging kit has the same bound.
constexpr uint64_t kMaxEncodedBytes = uint64_t(1) << 31;

// Null means that no encoder is known, which makes EncoderFor and both file saves fail.
const char16_t* MimeFor(int format)
{
    if (zpformat::IsJpegFamily(format))
        return u"image/jpeg";
    switch (format) {
    case zpformat::kGif: return u"image/gif";
    case zpformat::kTiff: return u"image/tiff";
    case zpformat::kBmp: return u"image/bmp";
    case zpformat::kPng: return u"image/png";
    default: return nullptr;
    }
}

bool SameGuid(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// A new bitmap of the image drawn over white, through a GDI bitmap; null when it fails.
Bitmap* OverWhite(Bitmap* image)
{
    HBITMAP hbm = nullptr;
    // GetHBITMAP blends transparent pixels with the given colour and hands over a GDI bitmap that
    // must be deleted here.
    if (image->GetHBITMAP(Color(kWhite), &hbm) != Ok || !hbm)
        return nullptr;
    auto* made = Bitmap::FromHBITMAP(hbm, nullptr);
    DeleteObject(hbm);
    return made;
}

} // namespace

CZPGdiplusBitmap::CZPGdiplusBitmap()
{
    GdiplusStartupInput input;
    // A zero token records that startup failed, so the destructor skips the shutdown.
    if (GdiplusStartup(&m_token, &input, nullptr) != Ok)
        m_token = 0;
}

CZPGdiplusBitmap::~CZPGdiplusBitmap()
{
    if (m_graphics)
        delete m_graphics;
    Free();
    // GDI+ objects must be gone before the shutdown, so this comes after Free.
    if (m_token)
        GdiplusShutdown(m_token);
}

bool CZPGdiplusBitmap::IsValid() const
{
    // A bitmap can be non-null and still unusable, because GDI+ reports construction errors
    // through the status.
    return m_image && m_image->GetLastStatus() == Ok;
}

// Takes ownership. Null is refused before Free, so the present picture survives such a call.
BOOL CZPGdiplusBitmap::Attach(Bitmap* image)
{
    if (!image)
        return 0;
    Free();
    m_image = image;
    return 1;
}

// The caller becomes the owner and must delete the bitmap; the encoded bytes stay behind in this
// object.
Bitmap* CZPGdiplusBitmap::Detach()
{
    Bitmap* image = m_image;
    m_image = nullptr;
    return image;
}

// Owns `image` from the call on: it is either stored, or deleted when its status is bad, in which
// case the old picture stays.
void CZPGdiplusBitmap::ReplaceImage(Bitmap* image)
{
    if (!image)
        return;
    if (image->GetLastStatus() != Ok) {
        delete image;
        return;
    }
    if (image != m_image)
        delete m_image;
    m_image = image;
}

// The order matters: the Graphics draws on the image and goes first, and the encoded bytes go
// after the bitmap made from them. Clearing a vector keeps its capacity, hence shrink_to_fit.
BOOL CZPGdiplusBitmap::Free()
{
    if (m_graphics) {
        delete m_graphics;
        m_graphics = nullptr;
    }
    delete m_image;
    m_image = nullptr;
    m_encoded.clear();
    m_encoded.shrink_to_fit();
    return 1;
}

BOOL CZPGdiplusBitmap::LoadEncoded(std::vector<uint8_t>&& bytes)
{
    // Moved into the member before decoding, so the bitmap is made from memory that this object
    // keeps beside it. The old m_image is overwritten, not deleted, so callers must run Free
    // first.
    m_encoded = std::move(bytes);
    m_image = Bitmap::FromMemory(m_encoded.data(), m_encoded.size());
    if (m_image && m_image->GetLastStatus() == Ok)
        return 1;
    delete m_image;
    m_image = nullptr;
    m_encoded.clear();
    return 0;
}

BOOL CZPGdiplusBitmap::LoadFile(const WCHAR* path, int)
{
    Free();
    if (!IsUsableBitmapPath(path))
        return 0;
    std::vector<uint8_t> bytes;
    // The size bound is handed to the reader, and an empty file counts as a failure.
    if (!win32::ReadRegularFile(path, bytes, kMaxEncodedBytes) || bytes.empty())
        return 0;
    return LoadEncoded(std::move(bytes));
}

BOOL CZPGdiplusBitmap::LoadFromMemory(const BYTE* buffer, int size, int, int)
{
    Free();
    if (!buffer || size <= 0)
        return 0;
    // Works on a copy, so the caller may release its buffer at once.
    return LoadEncoded(std::vector<uint8_t>(buffer, buffer + size));
}

BOOL CZPGdiplusBitmap::LoadFromHBITMAP(HBITMAP bitmap)
{
    Free();
    if (!bitmap)
        return 0;
    m_image = Bitmap::FromHBITMAP(bitmap, nullptr);
    if (IsValid())
        return 1;
    Free();
    return 0;
}

BOOL CZPGdiplusBitmap::LoadFromBitmapObject(IZPBitmap* other)
{
    auto* source = dynamic_cast<CZPGdiplusBitmap*>(other);
    // Tested before Free, which would otherwise delete the very picture to be copied.
    if (source == this)
        return source->IsValid() ? 1 : 0;
    Free();
    if (!source || !source->IsValid())
        return 0;
    // The copy is flattened over white, so transparency is lost.
    m_image = OverWhite(source->m_image);
    if (IsValid())
        return 1;
    Free();
    return 0;
}

BOOL CZPGdiplusBitmap::LoadFromStorage(IStorage* storage, const WCHAR* streamName)
{
    Free();
    if (!storage || !streamName)
        return 0;
    IStream* stream = nullptr;
    // Compound storages require exclusive sharing when a stream is opened.
    if (FAILED(storage->OpenStream(streamName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream)) || !stream)
        return 0;
    m_image = Bitmap::FromStream(stream, FALSE);
    // Gives up just the reference obtained here.
    stream->Release();
    if (IsValid())
        return 1;
    Free();
    return 0;
}

BOOL CZPGdiplusBitmap::LoadFromResource(HMODULE module, int resourceId)
{
    Free();
    // Windows takes a name pointer below 0x10000 as a numeric resource id, which is why the id is
    // cut to 16 bits and cast.
    m_image = Bitmap::FromResource(module, reinterpret_cast<const WCHAR*>(static_cast<ULONG_PTR>(resourceId & 0xFFFF)));
    if (IsValid())
        return 1;
    Free();
    return 0;
}

BOOL CZPGdiplusBitmap::LoadFileAsThumbnail(
    const WCHAR* path, int*, int, int boxWidth, int boxHeight, COLORREF, int, UINT, int)
{
    Free();
    if (!IsUsableBitmapPath(path) || boxWidth <= 0 || boxHeight <= 0)
        return 0;
    std::unique_ptr<Bitmap> file(GdiplusBitmapFromFile(path, FALSE));
    if (!file || file->GetLastStatus() != Ok)
        return 0;
    const int w = int(file->GetWidth()), h = int(file->GetHeight());
    if (w <= 0 || h <= 0)
        return 0;
    // Fits the picture into the box with its proportions kept, trying full width first. In a 160
    // by 120 box a 4000 by 2000 picture gives 160 by 80 and stays so. A 3000 by 4000 one gives a
    // height of 213, which is too tall, so the height becomes 120 and the width 90. MulDiv
    // multiplies in 64 bits and rounds.
    int thumbW = boxWidth, thumbH = MulDiv(boxWidth, h, w);
    if (thumbH >= boxHeight) {
        thumbW = MulDiv(boxHeight, w, h);
        thumbH = boxHeight;
    }
    // Very long pictures can round to 0 on one side: 10000 by 10 in that box gives a height of 0,
    // raised here to 1.
    std::unique_ptr<Image> thumb(
        GdiplusGetThumbnailImage(file.get(), UINT(std::max(thumbW, 1)), UINT(std::max(thumbH, 1))));
    auto* asBitmap = dynamic_cast<Bitmap*>(thumb.get());
    if (!asBitmap || asBitmap->GetLastStatus() != Ok)
        return 0;
    // Released only after the cast and the status are good; until then the unique_ptr deletes the
    // thumbnail on return.
    thumb.release();
    m_image = asBitmap;
    return 1;
}

HBITMAP CZPGdiplusBitmap::CreateHBitmap()
{
    if (!IsValid())
        return nullptr;
    HBITMAP hbm = nullptr;
    // The caller owns the resulting handle and must delete it. Transparent parts come out white.
    if (m_image->GetHBITMAP(Color(kWhite), &hbm) != Ok)
        return nullptr;
    return hbm;
}

BOOL CZPGdiplusBitmap::CopyTo(BitmapPtr& target)
{
    // The target must already hold an object of this class; a null or different one gives 0.
    auto* other = dynamic_cast<CZPGdiplusBitmap*>(target.get());
    if (!other || !IsValid())
        return 0;
    if (other == this)
        return 1;
    Bitmap* made = OverWhite(m_image);
    if (!made)
        return 0;
    // Read before the hand-over, because ReplaceImage deletes a bitmap whose status is bad.
    const bool ok = made->GetLastStatus() == Ok;
    other->ReplaceImage(made);
    return ok ? 1 : 0;
}

BOOL CZPGdiplusBitmap::CopyRegionTo(IZPBitmap* target, int x, int y, int width, int height)
{
    auto* other = dynamic_cast<CZPGdiplusBitmap*>(target);
    if (!other || !IsValid())
        return 0;
    // Cloned in the picture's own pixel format, so unlike CopyTo this does not flatten it over
    // white.
    Bitmap* clone = GdiplusCloneBitmapArea(m_image, x, y, width, height, GdiplusGetPixelFormat(m_image));
    if (!clone)
        return 0;
    other->ReplaceImage(clone);
    return 1;
}

HDC CZPGdiplusBitmap::GetImageDC()
{
    if (!IsValid())
        return nullptr;
    delete m_graphics;
    // The DC belongs to this Graphics, which is therefore kept in a member until ReleaseImageDC.
    // Pair the two calls, since the image is tied up while the DC is out.
    m_graphics = Graphics::FromImage(m_image);
    return m_graphics->GetHDC();
}

void CZPGdiplusBitmap::ReleaseImageDC(HDC dc)
{
    if (!m_graphics)
        return;
    m_graphics->ReleaseHDC(dc);
    delete m_graphics;
    m_graphics = nullptr;
}

// On success the caller owns the array and must free it with delete[]; on failure neither output
// is written.
BOOL CZPGdiplusBitmap::SaveToMemory(BYTE** buffer, int* size, int, int, int)
{
    if (!buffer || !size || !IsValid())
        return 0;
    const UINT w = m_image->GetWidth(), h = m_image->GetHeight();
    Rect whole(0, 0, INT(w), INT(h));
    BitmapData data {};
    // GDI+ converts whatever format the picture has to 32 bits, laid out in memory as blue, green,
    // red, alpha. The loop below copies the first three.
    if (GdiplusBitmapLockBits(m_image, &whole, ImageLockModeRead, PixelFormat32bppARGB, &data) != Ok)
        return 0;
    // Three bytes (blue, green, red) of every pixel, rows top to bottom without padding.
    const size_t bytes = size_t(w) * h * 3;
    // The size is reported as an int, so more than 2147483647 bytes is refused: 30000 by 30000
    // pixels would need 2700000000. The lock has to be undone on this way out too.
    if (bytes > size_t(INT32_MAX)) {
        GdiplusBitmapUnlockBits(m_image, &data);
        return 0;
    }
    auto* out = new BYTE[bytes == 0 ? 1 : bytes];
    for (UINT row = 0; row < h; ++row) {
        // Stride counts bytes and is negative for bottom-up rows, hence the signed cast.
        const BYTE* src = static_cast<const BYTE*>(data.Scan0) + ptrdiff_t(data.Stride) * row;
        BYTE* dst = out + size_t(row) * w * 3;
        for (UINT col = 0; col < w; ++col) {
            dst[col * 3] = src[col * 4];
            dst[col * 3 + 1] = src[col * 4 + 1];
            dst[col * 3 + 2] = src[col * 4 + 2];
        }
    }
    GdiplusBitmapUnlockBits(m_image, &data);
    *buffer = out;
    *size = int(bytes);
    return 1;
}

bool CZPGdiplusBitmap::EncoderFor(int format, CLSID* clsid)
{
    const char16_t* mime = MimeFor(format);
    if (!mime)
        return false;
    UINT count = 0, size = 0;
    if (GetImageEncodersSize(&count, &size) != Ok || count == 0 || size < count * sizeof(ImageCodecInfo))
        return false;
    // Sized in bytes as GDI+ asks, not by count: the codec records point to strings stored behind
    // them in the same block.
    std::vector<uint8_t> block(size);
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(block.data());
    if (GetImageEncoders(count, size, codecs) != Ok)
        return false;
    for (UINT i = 0; i < count; ++i) {
        if (codecs[i].MimeType && std::u16string_view(codecs[i].MimeType) == mime) {
            *clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

BOOL CZPGdiplusBitmap::SaveFileDefault(const WCHAR* path, int format)
{
    CLSID clsid {};
    if (!IsUsableBitmapPath(path) || !IsValid() || !EncoderFor(format, &clsid))
        return 0;
    return m_image->Save(path, &clsid, nullptr) == Ok ? 1 : 0;
}

BOOL CZPGdiplusBitmap::SaveFile(const WCHAR* path, int format, int bitsPerPixel, int quality)
{
    CLSID clsid {};
    if (!IsUsableBitmapPath(path) || !IsValid() || !EncoderFor(format, &clsid))
        return 0;
    // EncoderParameters declares room for a single parameter; this has the same layout with space
    // for two.
    struct {
        UINT Count;
        EncoderParameter Parameter[2];
    } params {};
    // The parameters store pointers to these two locals, which must stay alive until Save returns.
    LONG qualityValue = quality;
    LONG depthValue = bitsPerPixel;
    params.Count = 2;
    params.Parameter[0] = EncoderParameter { EncoderQuality, 1, EncoderParameterValueTypeLong, &qualityValue };
    params.Parameter[1] = EncoderParameter { EncoderColorDepth, 1, EncoderParameterValueTypeLong, &depthValue };
    if (PathFileExistsW(path))
        DeleteFileW(path);
    return m_image->Save(path, &clsid, reinterpret_cast<const EncoderParameters*>(&params)) == Ok ? 1 : 0;
}

BOOL CZPGdiplusBitmap::Draw(HDC dc, const RECT* source, const RECT*, const RECT* dest, const RECT*, int quality)
{
    if (!m_image || !dc || !dest)
        return 0;
    Graphics graphics(dc);
    // The masked bits pick the mode: print quality gets bicubic scaling, any other value the fast
    // one.
    if ((quality & kZPDrawQualityMask) == kZPDrawPrintQuality) {
        graphics.SetCompositingQuality(CompositingQualityHighQuality);
        graphics.SetInterpolationMode(InterpolationModeBicubic);
    } else {
        graphics.SetCompositingQuality(CompositingQualityHighSpeed);
        graphics.SetInterpolationMode(InterpolationModeLowQuality);
    }
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    // RECT holds edges while Rect holds a size: left 10, top 20, right 110, bottom 70 become 100
    // by 50 at (10, 20).
    const Rect target(dest->left, dest->top, dest->right - dest->left, dest->bottom - dest->top);
    if (source) {
        const Status s = graphics.DrawImage(m_image, target, source->left, source->top, source->right - source->left,
            source->bottom - source->top, UnitPixel);
        return s == Ok ? 1 : 0;
    }
    return graphics.DrawImage(m_image, target) == Ok ? 1 : 0;
}

BOOL CZPGdiplusBitmap::IsAllocated()
{
    return IsValid() ? 1 : 0;
}
int CZPGdiplusBitmap::GetFileWidth()
{
    // A picture that is not valid reports 0; GetWidth asks merely for a bitmap to be present.
    return IsValid() ? int(m_image->GetWidth()) : 0;
}
int CZPGdiplusBitmap::GetFileHeight()
{
    return IsValid() ? int(m_image->GetHeight()) : 0;
}
int CZPGdiplusBitmap::GetFileBits()
{
    return IsValid() ? int(GdiplusGetPixelFormat(m_image)) : 0;
}
int CZPGdiplusBitmap::GetWidth()
{
    return m_image ? int(m_image->GetWidth()) : 0;
}
int CZPGdiplusBitmap::GetHeight()
{
    return m_image ? int(m_image->GetHeight()) : 0;
}
int CZPGdiplusBitmap::GetBitsPerPixel()
{
    return m_image ? int(GdiplusGetPixelFormat(m_image)) : 0;
}

// Compares the GUID GDI+ keeps for the picture's source format. A format that is not matched below
// gives 0, the same answer as no picture.
int CZPGdiplusBitmap::GetFileFormat()
{
    if (!m_image || m_image->GetRawFormat(&m_rawFormat) != Ok)
        return 0;
    if (SameGuid(m_rawFormat, ImageFormatJPEG))
        return zpformat::kJpeg;
    if (SameGuid(m_rawFormat, ImageFormatBMP))
        return zpformat::kBmp;
    if (SameGuid(m_rawFormat, ImageFormatPNG))
        return zpformat::kPng;
    if (SameGuid(m_rawFormat, ImageFormatGIF))
        return zpformat::kGif;
    if (SameGuid(m_rawFormat, ImageFormatTIFF))
        return zpformat::kGdiplusTiff;
    return 0;
}

} // namespace content
