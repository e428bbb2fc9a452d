#pragma once

// Connects the content model's thumbnails to the bitmap objects. The programs call this once
// at start, before any content draws or measures a thumbnail.
void InstallBitmapThumbnailOps();
