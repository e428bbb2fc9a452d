#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ltfil.h"
#include "ltkrn.h"

namespace imaging_test {

inline std::u16string U16(const std::filesystem::path& p)
{
    const std::string s = p.string();
    return std::u16string(s.begin(), s.end());
}

// Repeatable noise bytes, those below `low` and above `high` pushed to 0 and 255 so that
// filters meet the clamping often.
class ClampingNoise {
public:
    ClampingNoise(uint32_t seed, uint32_t low, uint32_t high)
        : m_seed(seed)
        , m_low(low)
        , m_high(high)
    {
    }
    uint8_t operator()()
    {
        m_seed = m_seed * 1103515245u + 12345u;
        const uint32_t v = (m_seed >> 16) & 0xFF;
        return uint8_t(v < m_low ? 0 : v > m_high ? 255 : v);
    }

private:
    uint32_t m_seed;
    uint32_t m_low;
    uint32_t m_high;
};

// A smooth picture whose every pixel says where it is: blue by x, green by y, red by both.
inline LTBITMAP Gradient(int32_t w, int32_t h, int32_t bits = 24)
{
    LTBITMAP b;
    LtCreateBitmap(&b, TYPE_CONV, w, h, bits == 8 ? 24 : bits, ORDER_BGR, nullptr, TOP_LEFT);
    const int bpp = b.BitsPerPixel / 8;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = b.Data + size_t(b.BytesPerLine) * y + size_t(x) * bpp;
            p[0] = uint8_t(x * 255 / std::max(w - 1, 1));
            p[1] = uint8_t(y * 255 / std::max(h - 1, 1));
            p[2] = uint8_t((x + y) * 255 / std::max(w + h - 2, 1));
            if (bpp == 4)
                p[3] = uint8_t(x % 2 ? 128 : 255);
        }
    return b;
}

// Largest difference of any channel between two bitmaps of the same size, compared as shown.
inline int MaxDifference(const LTBITMAP& a, const LTBITMAP& b)
{
    if (LtDisplayWidth(&a) != LtDisplayWidth(&b) || LtDisplayHeight(&a) != LtDisplayHeight(&b))
        return 1000;
    LTBITMAP ua, ub;
    LtCopyBitmap(&ua, &a);
    LtCopyBitmap(&ub, &b);
    LtApplyOrientation(&ua);
    LtApplyOrientation(&ub);
    int worst = 0;
    for (int32_t y = 0; y < ua.Height; ++y)
        for (int32_t x = 0; x < ua.Width; ++x) {
            uint8_t aa = 255, ab = 255;
            const COLORREF ca = LtGetPixelColor(&ua, y, x, &aa), cb = LtGetPixelColor(&ub, y, x, &ab);
            worst = std::max({ worst, std::abs(int(GetRValue(ca)) - int(GetRValue(cb))),
                std::abs(int(GetGValue(ca)) - int(GetGValue(cb))), std::abs(int(GetBValue(ca)) - int(GetBValue(cb))) });
            if (a.BitsPerPixel == 32 && b.BitsPerPixel == 32)
                worst = std::max(worst, std::abs(int(aa) - int(ab)));
        }
    return worst;
}

} // namespace imaging_test
