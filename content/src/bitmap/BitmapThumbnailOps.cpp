#include "content/bitmap/BitmapThumbnailOps.h"

#include "content/folders/CZPContentBase.h"
#include "content/bitmap/IZPBitmap.h"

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
