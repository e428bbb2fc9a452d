#pragma once

#include <cmath>
#include <cstdint>

namespace camfilter {

// Grey with the weights 0.30, 0.59, 0.11 in 16-bit fixed point.
inline int32_t WeightedGrey(int32_t r, int32_t g, int32_t b)
{
    return (19660 * r + 38666 * g + 7208 * b) >> 16;
}

// 100 / (100 − amount); an amount of exactly 100 would divide by zero, so it
// counts as the steepest finite stretch (every grey away from 128 goes to 0 or 255).
inline double GreyContrastFactor(int32_t amount)
{
    if (amount == 100)
        return 1e9;
    return 100.0 / (100 - static_cast<double>(amount));
}

// 128 + (grey − 128) × factor truncated toward zero and limited to 0..255. The
// limit is taken before the conversion so no out-of-range double is converted.
inline int32_t StretchGrey(int32_t grey, double factor)
{
    double v = 128 + (grey - 128) * factor;
    if (std::isnan(v))
        return 128;
    if (v <= 0)
        return 0;
    if (v >= 255)
        return 255;
    return static_cast<int32_t>(v);
}

} // namespace camfilter
