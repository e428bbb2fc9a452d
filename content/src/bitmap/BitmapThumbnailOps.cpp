/*
 * Gives the thumbnail code its bitmap operations and makes thumbnails for the cache.
 * InstallBitmapThumbnailOps registers functions that forward to IZPBitmap. MakeCacheThumbnail
 * returns a bitmap together with its encoded bytes: a Lead bitmap already at the wanted size can
 * be compressed directly and returned itself, and anything else goes through the source's own
 * MakeThumbnail.
 */
#include "content/bitmap/BitmapThumbnailOps.h"

#include "content/folders/CZPContentBase.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/bitmap/IZPBitmap.h"

#include "ltfil.h"
#include "ltkrn.h"

#include <memory>

namespace content {

// The functions capture nothing, so they stay usable after this returns.
void InstallBitmapThumbnailOps()
{
    ThumbnailBitmapOps ops;
    ops.width = [](IZPBitmap& bitmap) { return static_cast<int32_t>(bitmap.GetWidth()); };
    ops.height = [](IZPBitmap& bitmap) { return static_cast<int32_t>(bitmap.GetHeight()); };
    ops.fileWidth = [](IZPBitmap& bitmap) { return static_cast<int32_t>(bitmap.GetFileWidth()); };
    ops.fileHeight = [](IZPBitmap& bitmap) { return static_cast<int32_t>(bitmap.GetFileHeight()); };
    ops.draw = [](IZPBitmap& bitmap, HDC dc, const RECT* source, const RECT* sourceClip, const RECT* dest,
                   const RECT* destClip, DWORD flags) {
        return bitmap.Draw(dc, source, sourceClip, dest, destClip, static_cast<int>(flags));
    };
    SetThumbnailBitmapOps(std::move(ops));
}

namespace {

// The quality factor MakeThumbnail compresses cache thumbnails with.
constexpr int32_t kCacheJpegQuality = 30;

// These views exchange width and height. The range test relies on their constants being
// consecutive.
bool IsTransposingView(int view)
{
    return view >= LEFT_TOP && view <= LEFT_BOTTOM;
}

// Receives the compressor's output piece by piece; `user` is the vector given to
// LtStartCompressBuffer.
int AppendBytes(const uint8_t* data, size_t size, void* user)
{
    auto* out = static_cast<std::vector<BYTE>*>(user);
    out->insert(out->end(), data, data + size);
    return LT_SUCCESS;
}

// JPEG of the picture as shown, from its rows; a turned picture is turned upright first.
bool CompressUpright(const LTBITMAP& pixels, std::vector<BYTE>& encoded)
{
    const LTBITMAP* rows = &pixels;
    LTBITMAP upright;
    if (pixels.ViewPerspective != TOP_LEFT) {
        // The turn is made on a copy, so the caller's pixels keep their stored order.
        if (LtCopyBitmap(&upright, &pixels) != LT_SUCCESS || LtApplyOrientation(&upright) != LT_SUCCESS)
            return false;
        rows = &upright;
    }
    LTCOMPRESSOR* compressor = nullptr;
    if (LtStartCompressBuffer(&compressor, rows, kCacheJpegQuality, AppendBytes, &encoded) != LT_SUCCESS)
        return false;
    int r = LT_SUCCESS;
    for (int32_t row = 0; row < rows->Height && r == LT_SUCCESS; ++row)
        r = LtCompressBuffer(compressor, rows->Data + size_t(rows->BytesPerLine) * size_t(row), 1);
    // Called even after a failed row, so a compressor that was started is also ended. Success
    // needs both results.
    const int ended = LtEndCompressBuffer(&compressor);
    return r == LT_SUCCESS && ended == LT_SUCCESS;
}

} // namespace

BitmapPtr MakeCacheThumbnail(const BitmapPtr& source, int width, int height, UINT resizeFlags, int applyOrientation,
    int maxBytes, bool takeSource, std::vector<BYTE>& encoded)
{
    encoded.clear();
    if (!source || width < 1 || height < 1 || maxBytes <= 0)
        return {};
    auto* lead = dynamic_cast<CZPLeadBitmap*>(source.get());
    LTBITMAP* pixels = lead ? lead->GetBitmap() : nullptr;
    const int fileView = lead ? lead->GetOrientation() : TOP_LEFT;
    // An orientation that is not asked for, or is out of range, counts as upright.
    const int view = applyOrientation && fileView >= TOP_LEFT && fileView <= LEFT_BOTTOM ? fileView : TOP_LEFT;
    const bool turned = IsTransposingView(view);
    // The stored size is compared with the sides swapped for a turned picture: for a 160 by 120
    // thumbnail its rows must be 120 wide and 160 high. `takeSource` is the caller's leave to
    // change and return the source itself.
    const bool fast = takeSource && pixels && LtIsAllocated(pixels) && pixels->BitsPerPixel == 24
        && lead->GetFileBits() <= 24 && pixels->Width == (turned ? height : width)
        && pixels->Height == (turned ? width : height);
    if (!fast) {
        // Left unfilled: only the bytes MakeThumbnail reports are read.
        std::unique_ptr<BYTE[]> buffer(new BYTE[static_cast<size_t>(maxBytes)]);
        // Goes in as the buffer's capacity and comes back as the number of bytes to copy.
        int size = maxBytes;
        BitmapPtr thumb = source->MakeThumbnail(width, height, buffer.get(), &size, resizeFlags, applyOrientation);
        if (thumb)
            encoded.assign(buffer.get(), buffer.get() + size);
        return thumb;
    }
    // From here on the source itself is changed, and it stays so if compression fails.
    pixels->ViewPerspective = view;
    lead->SetOrientationApplied(applyOrientation);
    // The vector grows as needed, so the limit can be checked only afterwards.
    if (!CompressUpright(*pixels, encoded) || encoded.size() > static_cast<size_t>(maxBytes)) {
        encoded.clear();
        return {};
    }
    return source;
}

} // namespace content
