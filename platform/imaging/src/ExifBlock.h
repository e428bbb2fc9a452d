#pragma once

// A bounds-checked look into an EXIF (TIFF-structured) block: orientation, resolution and
// the embedded JPEG thumbnail. Editing the metadata goes through the exif module (Comments.cpp).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imaging {

struct ExifSummary {
    int orientation { 0 };
    size_t orientationOffset { 0 }; // offset of the 16-bit value inside the block, 0 if none
    bool bigEndian { false };
    int32_t xResolution { 0 };
    int32_t yResolution { 0 };
    bool hasThumbnail { false };
    size_t thumbnailOffset { 0 }; // inside the block
    size_t thumbnailLength { 0 };
};

bool ParseExifBlock(const uint8_t* block, size_t size, ExifSummary* summary);
// Sets the orientation tag of a JPEG's EXIF block to 1 in place; no-op without one.
void ResetJpegOrientation(std::vector<uint8_t>* jpeg);
// The EXIF block of a JPEG (after "Exif\0\0"), or false.
bool JpegExifBlock(const uint8_t* data, size_t size, const uint8_t** block, size_t* blockSize);

} // namespace imaging
