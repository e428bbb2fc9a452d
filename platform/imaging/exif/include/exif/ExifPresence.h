#pragma once

// A quick look at an encoded file's structure, without exiv2: decoding a picture through GDI+
// (every skin image at start) must not open the module for files that hold no EXIF tags.

#include <cstddef>
#include <cstdint>

namespace exif {

// False only when exiv2 would surely find no EXIF tags: GIF and BMP files, JPEG files without an
// APP1 "Exif" segment before their scan, and whole PNG files without an eXIf chunk or a text
// chunk holding a raw profile. Anything else, damaged structure included, may hold some.
bool MayHoldExifTags(const uint8_t* data, size_t size);

} // namespace exif
