/*
 * Turns the choices of a save into what the writer needs: a format code from the file name, a
 * quality from that code, and a bitmap cut and scaled to the chosen area. LoadSaveArea loads the
 * photo, lets ResolveSaveArea work out the rectangle and target size from the loaded dimensions,
 * then crops and resizes only where needed.
 */
#include "core/control/SaveAsFormat.h"

#include "content/bitmap/CZPLeadBitmap.h"
#include "content/processing/CLTImageProcessor.h"
#include "ltkrn.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace viewer {

using namespace content;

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

// The codes that get quality 2: kFormatJpeg (10) is among them, kFormatPng (75) is not.
constexpr int kLossyFormats[] = { 10, 21, 23, 98, 101 };

// No written picture larger than the zoom's 400 % of a big photo needs.
constexpr double kMaxSavePixels = 400.0 * 1000 * 1000;

} // namespace

int SaveFormatFromName(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"\\/");
    const size_t dot = path.find_last_of(u'.');
    // A dot before the last slash belongs to a folder, so "shots.png/photo" has no extension and
    // falls back to JPEG.
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return kFormatJpeg;
    std::u16string extension = path.substr(dot);
    for (char16_t& c : extension) {
        // Only ASCII letters are folded, which is enough for the table: ".JPG" becomes ".jpg".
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

bool ResolveSaveArea(const SaveAsArea& area, int width, int height, RECT* part, SIZE* size)
{
    // Written as !(scale > 0) so that NaN is refused too; isfinite then stops infinity.
    if (width < 1 || height < 1 || !(area.scale > 0) || !std::isfinite(area.scale))
        return false;
    const RECT& s = area.selection;
    RECT cut { 0, 0, width, height };
    if (s.right > s.left && s.bottom > s.top) {
        cut = { std::max<LONG>(s.left, 0), std::max<LONG>(s.top, 0), std::min<LONG>(s.right, width),
            std::min<LONG>(s.bottom, height) };
        // A selection wholly beside the photo turns inside out when clipped: 120..150 on a width
        // of 100 gives 120..100.
        if (cut.right <= cut.left || cut.bottom <= cut.top)
            return false;
    }
    // A selection of 90..150 on a width of 100 is cut to 90..100 and at scale 0.5 is written 5
    // pixels wide.
    const double w = std::max(1.0, std::round((cut.right - cut.left) * area.scale));
    const double h = std::max(1.0, std::round((cut.bottom - cut.top) * area.scale));
    // The product is taken in doubles, so it cannot overflow an int, and the limit keeps both
    // sides within LONG for the casts below.
    if (w * h > kMaxSavePixels)
        return false;
    *part = cut;
    *size = { static_cast<LONG>(w), static_cast<LONG>(h) };
    return true;
}

std::shared_ptr<CZPLeadBitmap> LoadSaveArea(const std::u16string& path, const SaveAsArea& area)
{
    auto bitmap = std::make_shared<CZPLeadBitmap>();
    if (path.empty() || !bitmap->LoadFile(path.c_str(), 1))
        return nullptr;
    RECT part {};
    SIZE size {};
    if (!ResolveSaveArea(area, bitmap->GetWidth(), bitmap->GetHeight(), &part, &size))
        return nullptr;
    CLTImageProcessor* processor = bitmap->GetProcessor();
    if (!processor)
        return nullptr;
    const bool whole
        = part.left == 0 && part.top == 0 && part.right == bitmap->GetWidth() && part.bottom == bitmap->GetHeight();
    // Crop comes before Resize because `part` is in full-size photo pixels, while `size` is that
    // of the cut part.
    if (!whole && !processor->Crop(part))
        return nullptr;
    if ((size.cx != part.right - part.left || size.cy != part.bottom - part.top)
        && !processor->Resize(size.cx, size.cy, SIZE_RESAMPLE))
        return nullptr;
    return bitmap;
}

} // namespace viewer
