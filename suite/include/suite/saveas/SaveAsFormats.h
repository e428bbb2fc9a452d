#pragma once

// The formats the save-as dialog writes and how a target's name picks its format.

#include <string>
#include <string_view>

namespace suite {

struct SaveAsFormat {
    const char16_t* shown;
    const char16_t* extension;
    int formatId; // the imaging kit's
    const char16_t* bits[3]; // the bits-per-pixel list, null-padded
    int defaultBits;
};

// Index = selection of the format list.
inline constexpr SaveAsFormat kSaveAsFormats[] = {
    { u"JPG", u".jpg", 10, { u"24", u"8", nullptr }, 24 },
    { u"PNG", u".png", 75, { u"32", u"24", u"8" }, 24 },
    { u"BMP", u".bmp", 6, { u"24", u"16", u"8" }, 24 },
    { u"GIF", u".gif", 2, { u"8", nullptr, nullptr }, 8 },
    { u"TIF", u".tif", 3, { u"24", u"8", nullptr }, 24 },
};
inline constexpr int kSaveAsFormatCount = int(std::size(kSaveAsFormats));

namespace saveas {

// The kit's format id for a name's extension (any case): JPEG, PNG, BMP, GIF, TIFF and PCX;
// 0 for a name without one of them.
int FormatIdForName(std::u16string_view path);

// What a format id writes for the bits asked for: GIF and PCX at most 8; BMP has no 16-bit
// writer, so 16 becomes 24 (the picture keeps all its colours).
int BitsForFormat(int formatId, int bits);

// The value handed to the kit: the quality factor for JPEG (0..100 → 255..2), the zlib level
// (at most 9) for PNG, 0 elsewhere.
int KitQuality(int formatId, int quality);

} // namespace saveas

} // namespace suite
