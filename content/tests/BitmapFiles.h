#pragma once

// Pictures the bitmap tests write with the imaging kit's own encoders.

#include "ltfil.h"
#include "ltkrn.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace bitmap_test {

inline std::u16string U16(const std::filesystem::path& p)
{
    const std::string s = p.string();
    return std::u16string(s.begin(), s.end());
}

constexpr COLORREF kRed = RGB(230, 20, 20);
constexpr COLORREF kGreen = RGB(20, 200, 20);
constexpr COLORREF kGrey = RGB(128, 128, 128);

// Grey picture with an 8 x 8 red block at the stored top-left corner and a green one at the
// stored top-right corner: enough to tell all eight orientations apart.
inline LTBITMAP Marked(int32_t w, int32_t h, int32_t bits = 24)
{
    LTBITMAP b;
    LtCreateBitmap(&b, TYPE_CONV, w, h, bits, ORDER_BGR, nullptr, TOP_LEFT);
    const int bpp = bits / 8;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            COLORREF c = kGrey;
            if (y < 8 && x < 8)
                c = kRed;
            else if (y < 8 && x >= w - 8)
                c = kGreen;
            uint8_t* p = b.Data + size_t(b.BytesPerLine) * y + size_t(x) * bpp;
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
            if (bpp == 4)
                p[3] = 255;
        }
    return b;
}

// Stored left half `left`, right half `right` (red and green unless told): turned by
// orientation 6 the left half is on top.
inline LTBITMAP Halves(int32_t w, int32_t h, COLORREF left = kRed, COLORREF right = kGreen)
{
    LTBITMAP b;
    LtCreateBitmap(&b, TYPE_CONV, w, h, 24, ORDER_BGR, nullptr, TOP_LEFT);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = b.Data + size_t(b.BytesPerLine) * y + size_t(x) * 3;
            const COLORREF c = x < w / 2 ? left : right;
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    return b;
}

inline bool Write(const std::filesystem::path& path, const LTBITMAP& b, int format, int32_t bits, int32_t quality = 2)
{
    return LtSaveFile(U16(path).c_str(), &b, format, bits, quality, nullptr) == LT_SUCCESS;
}

inline bool Near(COLORREF a, COLORREF b, int tolerance = 40)
{
    return std::abs(int(GetRValue(a)) - int(GetRValue(b))) <= tolerance
        && std::abs(int(GetGValue(a)) - int(GetGValue(b))) <= tolerance
        && std::abs(int(GetBValue(a)) - int(GetBValue(b))) <= tolerance;
}

inline void Truncate(const std::filesystem::path& path, double keep)
{
    const auto size = std::filesystem::file_size(path);
    std::filesystem::resize_file(path, uintmax_t(double(size) * keep));
}

} // namespace bitmap_test
