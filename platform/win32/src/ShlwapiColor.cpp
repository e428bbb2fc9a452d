// Integer RGB <-> HLS on the 0..240 scale, rounded as the colour dialog's fields expect.

#include "shlwapi.h"

#include <algorithm>

namespace {

constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;
// Reported for greys, which have no hue.
constexpr int kNoHue = kHlsMax * 2 / 3;

// One channel's level between n1 and n2 for a hue, on the HLS scale.
int HueToLevel(int n1, int n2, int hue)
{
    // Callers shift the hue by a third either way, giving -80 to 320, so one wrap is enough.
    if (hue < 0)
        hue += kHlsMax;
    if (hue > kHlsMax)
        hue -= kHlsMax;
    // The level climbs from n1 to n2 over the first sixth, holds to the half, falls back by two
    // thirds and then stays at n1. Adding 20 before dividing by 40 rounds to nearest.
    if (hue < kHlsMax / 6)
        return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2)
        return n2;
    if (hue < kHlsMax * 2 / 3)
        return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return n1;
}

// Rounds to nearest: level 120 gives (30600 + 120) / 240 = 128.
BYTE ToChannel(int level)
{
    return static_cast<BYTE>(std::clamp((level * kRgbMax + kHlsMax / 2) / kHlsMax, 0, kRgbMax));
}

} // namespace

void ColorRGBToHLS(COLORREF rgb, WORD* hue, WORD* luminance, WORD* saturation)
{
    const int r = GetRValue(rgb);
    const int g = GetGValue(rgb);
    const int b = GetBValue(rgb);
    const int high = std::max({ r, g, b });
    const int low = std::min({ r, g, b });
    const int l = ((high + low) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    int h = kNoHue;
    int s = 0;
    if (high != low) {
        const int span = high - low;
        // Neither divisor can be zero: the channels differ here, so their sum lies above 0 and
        // below 510.
        if (l <= kHlsMax / 2)
            s = (span * kHlsMax + (high + low) / 2) / (high + low);
        else
            s = (span * kHlsMax + (2 * kRgbMax - high - low) / 2) / (2 * kRgbMax - high - low);
        const int rd = ((high - r) * (kHlsMax / 6) + span / 2) / span;
        const int gd = ((high - g) * (kHlsMax / 6) + span / 2) / span;
        const int bd = ((high - b) * (kHlsMax / 6) + span / 2) / span;
        // The strongest channel picks the base, 0, 80 or 160, and the other two shift it by up to
        // 40. Magenta (255, 0, 255) gives 0 - 40, wrapped to 200.
        if (r == high)
            h = bd - gd;
        else if (g == high)
            h = kHlsMax / 3 + rd - bd;
        else
            h = 2 * kHlsMax / 3 + gd - rd;
        if (h < 0)
            h += kHlsMax;
        if (h > kHlsMax)
            h -= kHlsMax;
    }
    if (hue)
        *hue = static_cast<WORD>(h);
    if (luminance)
        *luminance = static_cast<WORD>(l);
    if (saturation)
        *saturation = static_cast<WORD>(s);
}

COLORREF ColorHLSToRGB(WORD hue, WORD luminance, WORD saturation)
{
    const int h = hue % (kHlsMax + 1);
    const int l = std::min<int>(luminance, kHlsMax);
    const int s = std::min<int>(saturation, kHlsMax);
    if (s == 0) {
        const BYTE grey = ToChannel(l);
        return RGB(grey, grey, grey);
    }
    // m2 is the strongest channel's level and m1 the weakest's. Pure red (0, 120, 240) gives 240
    // and 0, which the shifted hues turn into 255, 0, 0.
    const int m2
        = l <= kHlsMax / 2 ? (l * (kHlsMax + s) + kHlsMax / 2) / kHlsMax : l + s - (l * s + kHlsMax / 2) / kHlsMax;
    const int m1 = 2 * l - m2;
    return RGB(ToChannel(HueToLevel(m1, m2, h + kHlsMax / 3)), ToChannel(HueToLevel(m1, m2, h)),
        ToChannel(HueToLevel(m1, m2, h - kHlsMax / 3)));
}
