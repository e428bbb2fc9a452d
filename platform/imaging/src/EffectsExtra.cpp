/*
 * Corrects tone and colour, converts to grey, and applies median, mosaic and noise effects, all in
 * place. Tone corrections are worked out once as tables of 256 entries and applied by ApplyLuts;
 * other colour effects pass a function to ForEachRgb or ForEach. These paths meet in Prepare,
 * which widens 8-bit bitmaps to 24 bits before a pixel is touched. Effects that need a histogram
 * or neighbours call Prepare first and read the pixels themselves. Rows may run on several
 * threads, so a pixel function must not change shared data.
 */
#include "ltefx.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int64_t kParallelPixels = 1 << 18;

uint8_t Clamp(int32_t v)
{
    return uint8_t(std::clamp(v, 0, 255));
}
uint8_t ClampF(double v)
{
    // Adding a half before the fraction is cut rounds to the nearest level: 12.6 becomes 13.
    // Limiting comes before the cast, because a double outside the range of uint8_t must not be
    // converted.
    return uint8_t(std::clamp(v + 0.5, 0.0, 255.0));
}

// Must run before a Layout or a pixel size is taken, since the change from 8 to 24 bits makes
// older values wrong.
int Prepare(LTBITMAP* bitmap)
{
    if (!LtIsAllocated(bitmap))
        return LTERR_NO_BITMAP;
    if (bitmap->BitsPerPixel == 8)
        return LtColorResBitmap(bitmap, 24, bitmap->Order);
    return LT_SUCCESS;
}

// Byte offsets of the channels and the pixel size, fixed when it is built. It does not follow a
// later change of the bitmap's depth or order.
struct Layout {
    int ro, go, bo, bpp;
    explicit Layout(const LTBITMAP* b)
        : ro(b->Order == ORDER_RGB ? 0 : 2)
        , go(1)
        , bo(b->Order == ORDER_RGB ? 2 : 0)
        , bpp(b->BitsPerPixel / 8)
    {
    }
};

// fn(x, y, r, g, b) for every pixel; rows split across threads.
template <typename Fn> int ForEach(LTBITMAP* bitmap, Fn fn)
{
    int res = Prepare(bitmap);
    if (res != LT_SUCCESS)
        return res;
    const Layout l(bitmap);
    const int32_t w = bitmap->Width, h = bitmap->Height;
#pragma omp parallel for schedule(static) if (int64_t(w) * h > kParallelPixels)
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = bitmap->Data + size_t(bitmap->BytesPerLine) * y;
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = row + size_t(x) * l.bpp;
            fn(x, y, p[l.ro], p[l.go], p[l.bo]);
        }
    }
    return LT_SUCCESS;
}

template <typename Fn> int ForEachRgb(LTBITMAP* bitmap, Fn fn)
{
    return ForEach(bitmap, [&](int32_t, int32_t, uint8_t& r, uint8_t& g, uint8_t& b) { fn(r, g, b); });
}

using Lut = std::array<uint8_t, 256>;

int ApplyLuts(LTBITMAP* bitmap, const Lut& r, const Lut& g, const Lut& b)
{
    return ForEachRgb(bitmap, [&](uint8_t& pr, uint8_t& pg, uint8_t& pb) {
        pr = r[pr];
        pg = g[pg];
        pb = b[pb];
    });
}

// Maps InLow..InHigh onto OutLow..OutHigh along a gamma curve. With inputs 50 to 150, outputs 0 to
// 255 and a Gamma of 100, the value 100 lies at t = 0.5 and gives 128; a Gamma of 200 makes the
// exponent 0.5 and lifts t = 0.25 to 0.5. Values outside the input range land on the output ends.
Lut LevelLut(const LTLEVELCHANNEL& c)
{
    Lut lut {};
    // At least 1, so equal or swapped input bounds do not divide by zero or by a negative span.
    // Gamma is held to at least 1 in the same way.
    const double span = std::max(1, c.InHigh - c.InLow);
    const double exponent = 100.0 / std::max(1, c.Gamma);
    for (int v = 0; v < 256; ++v) {
        const double t = std::clamp((v - c.InLow) / span, 0.0, 1.0);
        lut[size_t(v)] = ClampF(c.OutLow + std::pow(t, exponent) * (c.OutHigh - c.OutLow));
    }
    return lut;
}

// One table with the effect of two passes. The order matters: first is looked up, then its result
// in then.
Lut Compose(const Lut& first, const Lut& then)
{
    Lut out {};
    for (size_t v = 0; v < 256; ++v)
        out[v] = then[first[v]];
    return out;
}

// Lets a channel without a correction go through the same table path.
Lut Identity()
{
    Lut lut {};
    for (size_t v = 0; v < 256; ++v)
        lut[v] = uint8_t(v);
    return lut;
}

// A pure function of position and channel, with unsigned arithmetic that may wrap. It has no
// running state, so the noise does not depend on how rows are shared among threads.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t c)
{
    uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ c * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    return h ^ (h >> 15);
}

} // namespace

int LtGammaCorrect(LTBITMAP* bitmap, int32_t gammaHundredths)
{
    if (gammaHundredths <= 0)
        return LTERR_INV_PARAMETER;
    LTLEVELCHANNEL c;
    // Just Gamma is set; the other fields keep the defaults of LTLEVELCHANNEL.
    c.Gamma = gammaHundredths;
    const Lut lut = LevelLut(c);
    return ApplyLuts(bitmap, lut, lut, lut);
}

int LtGrayScaleBitmap(LTBITMAP* bitmap, int32_t bits)
{
    if (bits != 8 && bits != 24 && bits != 32)
        return LTERR_BPP;
    int res = ForEachRgb(bitmap, [](uint8_t& r, uint8_t& g, uint8_t& b) {
        const uint8_t l = uint8_t((r * 299 + g * 587 + b * 114 + 500) / 1000);
        r = g = b = l;
    });
    // After a failed conversion below, the caller's bitmap is already grey but still has its
    // former depth.
    if (res != LT_SUCCESS || bits == bitmap->BitsPerPixel)
        return res;
    if (bits != 8)
        return LtColorResBitmap(bitmap, bits, bitmap->Order);
    LTBITMAP grey;
    res = LtCreateBitmap(
        &grey, TYPE_CONV, bitmap->Width, bitmap->Height, 8, bitmap->Order, nullptr, bitmap->ViewPerspective);
    if (res != LT_SUCCESS)
        return res;
    const int bpp = bitmap->BitsPerPixel / 8;
    for (int32_t y = 0; y < bitmap->Height; ++y) {
        const uint8_t* in = bitmap->Data + size_t(bitmap->BytesPerLine) * y;
        uint8_t* out = grey.Data + size_t(grey.BytesPerLine) * y;
        // The three channels are equal by now, and byte 1 is green in either channel order.
        for (int32_t x = 0; x < bitmap->Width; ++x)
            out[x] = in[size_t(x) * bpp + 1];
    }
    grey.Palette.clear();
    // The old pixels go only after the new bitmap is complete.
    LtFreeBitmap(bitmap);
    *bitmap = std::move(grey);
    return LT_SUCCESS;
}

int LtChangeHue(LTBITMAP* bitmap, int32_t degrees, uint32_t)
{
    if (degrees < -360 || degrees > 360)
        return LTERR_INV_PARAMETER;
    // Rotation about the grey axis, weighted so that luminance stays.
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    const double lr = 0.299, lg = 0.587, lb = 0.114;
    // At 0 degrees c is 1 and s is 0, which leaves the identity. The cosine and sine parts of each
    // row add up to zero and the weights to 1, so grey pixels keep their value at any angle.
    const double m[3][3] = {
        { lr + c * (1 - lr) + s * -lr, lg + c * -lg + s * -lg, lb + c * -lb + s * (1 - lb) },
        { lr + c * -lr + s * 0.143, lg + c * (1 - lg) + s * 0.140, lb + c * -lb + s * -0.283 },
        { lr + c * -lr + s * -(1 - lr), lg + c * -lg + s * lg, lb + c * (1 - lb) + s * lb },
    };
    // The matrix in fixed point, 65536 standing for 1.0, so the pixel loop needs whole numbers
    // only. The 32768 added below is one half, for rounding before the shift.
    int32_t k[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            k[i][j] = int32_t(std::lround(m[i][j] * 65536));
    return ForEachRgb(bitmap, [&](uint8_t& r, uint8_t& g, uint8_t& b) {
        // The old values are kept because each result needs all three, and r is overwritten first.
        const int32_t R = r, G = g, B = b;
        r = Clamp((k[0][0] * R + k[0][1] * G + k[0][2] * B + 32768) >> 16);
        g = Clamp((k[1][0] * R + k[1][1] * G + k[1][2] * B + 32768) >> 16);
        b = Clamp((k[2][0] * R + k[2][1] * G + k[2][2] * B + 32768) >> 16);
    });
}

int LtAutoLevels(LTBITMAP* bitmap, int32_t, int32_t lowClip, int32_t highClip, uint32_t flags)
{
    int res = Prepare(bitmap);
    if (res != LT_SUCCESS)
        return res;
    // The clips are parts of 10000 of the pixels. Together they must stay below the whole, or no
    // pixel would be left between the bounds.
    if (lowClip < 0 || highClip < 0 || lowClip + highClip >= 10000)
        return LTERR_INV_PARAMETER;
    const Layout l(bitmap);
    std::array<std::array<uint64_t, 256>, 3> hist {};
    for (int32_t y = 0; y < bitmap->Height; ++y) {
        const uint8_t* row = bitmap->Data + size_t(bitmap->BytesPerLine) * y;
        for (int32_t x = 0; x < bitmap->Width; ++x) {
            const uint8_t* p = row + size_t(x) * l.bpp;
            ++hist[0][p[l.ro]];
            ++hist[1][p[l.go]];
            ++hist[2][p[l.bo]];
        }
    }
    const uint64_t total = uint64_t(bitmap->Width) * bitmap->Height;
    // Moves each bound inwards while the pixels passed over stay within the allowed count. With
    // 1000 pixels and a clip of 50 the count is 5: levels holding 3, 2 and 4 pixels give 3, then
    // 5, then 9, so the bound stops at the third level. A clip of 0 skips just the empty levels.
    auto bounds = [&](const std::array<uint64_t, 256>& h, int* lo, int* hi) {
        const uint64_t lowCount = total * uint64_t(lowClip) / 10000, highCount = total * uint64_t(highClip) / 10000;
        uint64_t sum = 0;
        *lo = 0;
        while (*lo < 255 && sum + h[size_t(*lo)] <= lowCount)
            sum += h[size_t((*lo)++)];
        sum = 0;
        *hi = 255;
        while (*hi > 0 && sum + h[size_t(*hi)] <= highCount)
            sum += h[size_t((*hi)--)];
    };
    int lo[3], hi[3];
    // One range for the three channels keeps their balance. The averaged histogram has about as
    // many entries as there are pixels, so the same limits apply to it.
    if (flags & AUTOLEVEL_LINKED) {
        std::array<uint64_t, 256> all {};
        for (size_t v = 0; v < 256; ++v)
            all[v] = (hist[0][v] + hist[1][v] + hist[2][v]) / 3;
        bounds(all, &lo[0], &hi[0]);
        lo[1] = lo[2] = lo[0];
        hi[1] = hi[2] = hi[0];
    } else {
        for (int c = 0; c < 3; ++c)
            bounds(hist[size_t(c)], &lo[c], &hi[c]);
    }
    Lut luts[3];
    for (int c = 0; c < 3; ++c) {
        // A channel with a single level has no range to stretch. It stays as it is instead of
        // being driven to an end of the scale.
        if (hi[c] <= lo[c]) {
            luts[c] = Identity();
            continue;
        }
        LTLEVELCHANNEL ch;
        ch.InLow = lo[c];
        ch.InHigh = hi[c];
        luts[c] = LevelLut(ch);
    }
    return ApplyLuts(bitmap, luts[0], luts[1], luts[2]);
}

int LtChangeColorTemperature(LTBITMAP* bitmap, int32_t redShift, int32_t blueShift, uint32_t)
{
    Lut r {}, b {};
    for (int v = 0; v < 256; ++v) {
        // Shifts are parts of 10000: a red shift of 1000 multiplies by 1.1, so 200 becomes 220.
        // Green keeps its values.
        r[size_t(v)] = ClampF(v * (1.0 + redShift / 10000.0));
        b[size_t(v)] = ClampF(v * (1.0 + blueShift / 10000.0));
    }
    return ApplyLuts(bitmap, r, Identity(), b);
}

int LtApplyLevels(LTBITMAP* bitmap, const LTLEVELS* levels, uint32_t flags)
{
    if (!levels)
        return LTERR_INV_PARAMETER;
    const Lut master = flags & LEVELS_MASTER ? LevelLut(levels->Master) : Identity();
    // The master curve runs first and the channel's own curve on its result. A channel whose flag
    // is not set gets the master alone.
    const Lut r = flags & LEVELS_RED ? Compose(master, LevelLut(levels->Red)) : master;
    const Lut g = flags & LEVELS_GREEN ? Compose(master, LevelLut(levels->Green)) : master;
    const Lut b = flags & LEVELS_BLUE ? Compose(master, LevelLut(levels->Blue)) : master;
    return ApplyLuts(bitmap, r, g, b);
}

int LtMixChannels(
    LTBITMAP* bitmap, const LTMIXCHANNEL* red, const LTMIXCHANNEL* green, const LTMIXCHANNEL* blue, uint32_t)
{
    if (!red || !green || !blue)
        return LTERR_INV_PARAMETER;
    // Copied, so the pixel loop does not depend on the caller's structures.
    const LTMIXCHANNEL m[3] = { *red, *green, *blue };
    auto mix = [](const LTMIXCHANNEL& c, int32_t r, int32_t g, int32_t b) {
        const int32_t v = r * c.Red + g * c.Green + b * c.Blue;
        // The weights are percentages. The half is added with the sign of v because division cuts
        // towards zero: -150 becomes -2 and -130 becomes -1. The offset is in levels and is added
        // after the division.
        return Clamp((v >= 0 ? v + 50 : v - 50) / 100 + c.Offset);
    };
    return ForEachRgb(bitmap, [&](uint8_t& r, uint8_t& g, uint8_t& b) {
        // The old values must outlive the first assignment, since each output mixes all three.
        const int32_t R = r, G = g, B = b;
        r = mix(m[0], R, G, B);
        g = mix(m[1], R, G, B);
        b = mix(m[2], R, G, B);
    });
}

// Running it twice brings the colours back, though an 8-bit bitmap stays at 24 bits.
int LtInvertBitmap(LTBITMAP* bitmap, uint32_t)
{
    return ForEachRgb(bitmap, [](uint8_t& r, uint8_t& g, uint8_t& b) {
        r = uint8_t(255 - r);
        g = uint8_t(255 - g);
        b = uint8_t(255 - b);
    });
}

int LtRemoveRedEye(LTBITMAP* bitmap, COLORREF colour, int32_t threshold, int32_t lightness, uint32_t)
{
    if (threshold < 0 || threshold > 255 || lightness < 0)
        return LTERR_INV_PARAMETER;
    const int32_t cr = GetRValue(colour), cg = GetGValue(colour), cb = GetBValue(colour);
    return ForEachRgb(bitmap, [=](uint8_t& r, uint8_t& g, uint8_t& b) {
        // A pixel counts as red eye when red is above the threshold and more than twice the larger
        // of green and blue. 200, 60, 40 passes a threshold of 100, as 200 is above 120; 200, 110,
        // 40 does not.
        if (r <= threshold || r <= 2 * std::max(g, b))
            return;
        // Brightness comes from green and blue, leaving out the red glare. 60 and 40 at a
        // lightness of 100 add 50 to the target colour, which keeps highlights in the eye visible.
        const int32_t l = (g + b) / 2 * lightness / 100;
        r = Clamp(cr + l);
        g = Clamp(cg + l);
        b = Clamp(cb + l);
    });
}

int LtMedianFilter(LTBITMAP* bitmap, int32_t radius, uint32_t)
{
    int res = Prepare(bitmap);
    if (res != LT_SUCCESS)
        return res;
    if (radius < 0 || radius > 16)
        return LTERR_INV_PARAMETER;
    if (radius == 0)
        return LT_SUCCESS;
    // Windows must read unfiltered pixels, and the rows above would already have been changed in
    // the bitmap itself.
    LTBITMAP src;
    if ((res = LtCopyBitmap(&src, bitmap)) != LT_SUCCESS)
        return res;
    const int bpp = bitmap->BitsPerPixel / 8, channels = std::min(bpp, 3);
    const int32_t w = bitmap->Width, h = bitmap->Height;
#pragma omp parallel for schedule(static) if (int64_t(w) * h * radius > kParallelPixels)
    for (int32_t y = 0; y < h; ++y) {
        // The window is cut at the edges rather than filled with repeated pixels, so it holds
        // fewer samples there.
        const int32_t y0 = std::max(0, y - radius), y1 = std::min(h - 1, y + radius);
        uint8_t* out = bitmap->Data + size_t(bitmap->BytesPerLine) * y;
        for (int c = 0; c < channels; ++c) {
            // Histogram of the window, slid along the row.
            std::array<int32_t, 256> hist {};
            int32_t count = 0;
            // Adds a column of the window with d = 1 and removes it with d = -1. count follows, so
            // the median position stays right near the left and right edges.
            auto column = [&](int32_t x, int32_t d) {
                for (int32_t yy = y0; yy <= y1; ++yy)
                    hist[src.Data[size_t(src.BytesPerLine) * yy + size_t(x) * bpp + c]] += d;
                count += d * (y1 - y0 + 1);
            };
            // The window for x = 0, without the columns left of the picture. Each later x adds one
            // column and drops one, where these exist.
            for (int32_t x = 0; x <= std::min(w - 1, radius); ++x)
                column(x, 1);
            for (int32_t x = 0; x < w; ++x) {
                if (x > 0) {
                    if (x + radius < w)
                        column(x + radius, 1);
                    if (x - radius - 1 >= 0)
                        column(x - radius - 1, -1);
                }
                // The first level whose running count exceeds half. With 9 samples need is 4 and
                // the fifth smallest is taken; with 4 samples it is the third. When the loop runs
                // out, v is 255, the one level left.
                int32_t need = count / 2, v = 0;
                for (int32_t acc = 0; v < 255; ++v) {
                    acc += hist[size_t(v)];
                    if (acc > need)
                        break;
                }
                out[size_t(x) * bpp + c] = uint8_t(v);
            }
        }
    }
    return LT_SUCCESS;
}

int LtMosaicBitmap(LTBITMAP* bitmap, int32_t tileSize, uint32_t)
{
    int res = Prepare(bitmap);
    if (res != LT_SUCCESS)
        return res;
    if (tileSize <= 0)
        return LTERR_INV_PARAMETER;
    const int bpp = bitmap->BitsPerPixel / 8, channels = std::min(bpp, 3);
    // Rounded up, so a height of 100 with tiles of 32 gives 4 rows of tiles, the last 4 pixels
    // high. A tile row is handled by one thread, which makes it possible to work in place.
    const int32_t w = bitmap->Width, h = bitmap->Height, rows = (h + tileSize - 1) / tileSize;
#pragma omp parallel for schedule(static) if (int64_t(w) * h > kParallelPixels)
    for (int32_t ty = 0; ty < rows; ++ty) {
        const int32_t y0 = ty * tileSize, y1 = std::min(h, y0 + tileSize);
        for (int32_t x0 = 0; x0 < w; x0 += tileSize) {
            const int32_t x1 = std::min(w, x0 + tileSize);
            // The real number of pixels, smaller for tiles cut by the right or bottom edge, so
            // their mean is not darkened.
            const int32_t n = (x1 - x0) * (y1 - y0);
            for (int c = 0; c < channels; ++c) {
                int64_t sum = 0;
                for (int32_t y = y0; y < y1; ++y)
                    for (int32_t x = x0; x < x1; ++x)
                        sum += bitmap->Data[size_t(bitmap->BytesPerLine) * y + size_t(x) * bpp + c];
                const uint8_t v = uint8_t((sum + n / 2) / n);
                for (int32_t y = y0; y < y1; ++y)
                    for (int32_t x = x0; x < x1; ++x)
                        bitmap->Data[size_t(bitmap->BytesPerLine) * y + size_t(x) * bpp + c] = v;
            }
        }
    }
    return LT_SUCCESS;
}

int LtAddNoise(LTBITMAP* bitmap, int32_t amount, int32_t channel, uint32_t)
{
    if (amount < 0 || amount > 1000 || channel < 0 || channel > 3)
        return LTERR_INV_PARAMETER;
    const int32_t range = amount * 255 / 1000;
    // Amounts below 4 come to a range of 0. The bitmap is still widened to 24 bits, as it would be
    // with noise.
    if (range == 0)
        return Prepare(bitmap);
    auto noise = [range](int32_t x, int32_t y, uint32_t c) {
        // An even spread from -range to range: an amount of 100 gives a range of 25, the remainder
        // of 51 lies in 0..50, and the result in -25..25. The same position gets the same noise on
        // each run.
        return int32_t(Hash(uint32_t(x), uint32_t(y), c) % uint32_t(2 * range + 1)) - range;
    };
    return ForEach(bitmap, [&](int32_t x, int32_t y, uint8_t& r, uint8_t& g, uint8_t& b) {
        // Channel 0 adds one value to all three colours, which changes brightness rather than hue;
        // 1, 2 and 3 disturb red, green or blue alone.
        if (channel == 0) {
            const int32_t n = noise(x, y, 0);
            r = Clamp(r + n);
            g = Clamp(g + n);
            b = Clamp(b + n);
        } else {
            uint8_t& v = channel == 1 ? r : channel == 2 ? g : b;
            v = Clamp(v + noise(x, y, uint32_t(channel)));
        }
    });
}
