/*
 * Maps a file name to a save format code through a table of extensions, and a format code to a
 * save quality through a list of lossy codes.
 */
#include "SaveAsFormat.h"

#include <algorithm>
#include <string_view>

namespace {

struct ExtensionRow {
    std::u16string_view extension;
    int format;
};

constexpr ExtensionRow kExtensions[] = {
    { u".jpg", kFormatJpeg },
    { u".jpeg", kFormatJpeg },
    { u".jpe", kFormatJpeg },
    { u".jfif", kFormatJpeg },
    { u".png", kFormatPng },
    { u".bmp", kFormatBmp },
    { u".dib", kFormatBmp },
    { u".rle", kFormatBmp },
    { u".gif", kFormatGif },
    { u".pcx", kFormatPcx },
    { u".tif", kFormatTiff },
    { u".tiff", kFormatTiff },
};

constexpr int kLossyFormats[] = { 10, 21, 23, 98, 101 };

} // namespace

int SaveFormatFromName(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"\\/");
    const size_t dot = path.find_last_of(u'.');
    // A dot before the last separator belongs to a folder name: in "C:\a.png\photo" the dot is at
    // 4 and the separator at 8, so the result is JPEG.
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return kFormatJpeg;
    std::u16string extension = path.substr(dot);
    // The table rows are lower case, so ".PNG" has to be folded before the exact comparison.
    for (char16_t& c : extension) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    // The whole extension is compared, so ".tiff" is TIFF and ".jpeg2" is none of these.
    for (const ExtensionRow& row : kExtensions) {
        if (extension == row.extension)
            return row.format;
    }
    return kFormatJpeg;
}

int SaveQualityForFormat(int format)
{
    return std::find(std::begin(kLossyFormats), std::end(kLossyFormats), format) != std::end(kLossyFormats) ? 2 : 0;
}
