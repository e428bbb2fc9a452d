/*
 * Turns a file name into a format id and fits the requested bit depth and quality to what that
 * format takes. An id of 0 means that the extension is not in the table, and callers have to check
 * for it.
 */
#include "suite/saveas/SaveAsFormats.h"

#include "content/bitmap/IZPBitmap.h"
#include "ltfil.h"

#include <algorithm>

namespace suite {

using namespace content;

namespace saveas {

namespace {

struct ExtensionFormat {
    std::u16string_view extension;
    int formatId;
};

constexpr ExtensionFormat kExtensions[] = {
    { u".jpg", zpformat::kJpeg },
    { u".jpeg", zpformat::kJpeg },
    { u".jpe", zpformat::kJpeg },
    { u".png", zpformat::kPng },
    { u".bmp", zpformat::kBmp },
    { u".gif", zpformat::kGif },
    { u".tif", zpformat::kTiff },
    { u".tiff", zpformat::kTiff },
    { u".pcx", zpformat::kPcx },
};

constexpr int kMaxPngLevel = 9;

char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

} // namespace

int FormatIdForName(std::u16string_view path)
{
    // The folder is cut off first so that a dot in it cannot pass for an extension: "/a.png/b"
    // gives 0. A name whose only dot comes first, such as ".jpg", also gives 0.
    const size_t slash = path.find_last_of(u"/\\");
    const std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos || dot == 0)
        return 0;
    std::u16string extension(name.substr(dot));
    std::transform(extension.begin(), extension.end(), extension.begin(), Lower);
    for (const auto& e : kExtensions)
        if (e.extension == extension)
            return e.formatId;
    return 0;
}

int BitsForFormat(int formatId, int bits)
{
    switch (formatId) {
    case zpformat::kGif:
    case zpformat::kPcx: return std::min(bits, 8);
    // A depth of 16 is raised to 24; other depths pass unchanged.
    case zpformat::kBmp: return bits == 16 ? 24 : bits;
    case zpformat::kJpeg: return bits == 8 ? 8 : 24;
    default: return bits;
    }
}

int KitQuality(int formatId, int quality)
{
    if (formatId == zpformat::kJpeg)
        return LtJpegFactorFromQuality(quality);
    // Maps 0 to 100 onto levels 0 to 9 with integer division: 50 gives 450 / 100 = 4.
    if (formatId == zpformat::kPng)
        return std::clamp(quality * kMaxPngLevel / 100, 0, kMaxPngLevel);
    return 0;
}

} // namespace saveas

} // namespace suite
