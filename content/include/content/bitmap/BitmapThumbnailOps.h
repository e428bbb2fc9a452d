#pragma once

namespace content {
// Connects the content model's thumbnails to the bitmap objects. The programs call this once
// at start, before any content draws or measures a thumbnail.
void InstallBitmapThumbnailOps();
} // namespace content

#include "content/bitmap/BitmapPtr.h"
#include "wintypes.h"

#include <vector>

namespace content {

// The thumbnail the cache stores for a decoded picture, fitted to width × height as shown, with
// the orientation applied when asked, as IZPBitmap::MakeThumbnail makes it; `encoded` gets
// the record's image bytes (empty on failure or above maxBytes). With `takeSource`, a 24-bit
// source that has the size already becomes the thumbnail itself and is compressed straight
// from its rows (JPEG, 4:2:0), so nothing is copied; anything else goes through MakeThumbnail.
BitmapPtr MakeCacheThumbnail(const BitmapPtr& source, int width, int height, UINT resizeFlags, int applyOrientation,
    int maxBytes, bool takeSource, std::vector<BYTE>& encoded);

} // namespace content
