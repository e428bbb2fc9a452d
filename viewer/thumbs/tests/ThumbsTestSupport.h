#pragma once

// Photos and folders for the list and browser tests.

#include "ltfil.h"
#include "ltkrn.h"
#include "winutf.h"

#include <filesystem>

namespace viewer {

namespace thumbstest {

// A 24-bit JPEG (or PNG) of one colour with a dark stripe at the top, so its orientation shows.
inline bool WritePhoto(
    const std::filesystem::path& path, int width, int height, uint8_t r, uint8_t g, uint8_t b, int format = FILE_JPEG)
{
    std::filesystem::create_directories(path.parent_path());
    LTBITMAP bitmap;
    if (LtCreateBitmap(&bitmap, TYPE_CONV, width, height, 24, ORDER_BGR, nullptr, TOP_LEFT) != LT_SUCCESS)
        return false;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.Data + static_cast<size_t>(y) * bitmap.BytesPerLine;
        for (int x = 0; x < width; ++x) {
            const bool stripe = y < height / 8;
            row[x * 3 + 0] = stripe ? 20 : b;
            row[x * 3 + 1] = stripe ? 20 : g;
            row[x * 3 + 2] = stripe ? 20 : r;
        }
    }
    const int result = LtSaveFile(
        win32::FromUtf8(path.string()).c_str(), &bitmap, format, 24, format == FILE_JPEG ? 90 : 6, nullptr);
    LtFreeBitmap(&bitmap);
    return result == LT_SUCCESS;
}

} // namespace thumbstest

} // namespace viewer
