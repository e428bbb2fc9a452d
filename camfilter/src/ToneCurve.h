#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace camfilter {

using ToneTable = std::array<uint8_t, 256>;

struct CurvePoint {
    int32_t in;
    int32_t out;
};

// Straight lines between neighbouring points, each entry rounded to the nearest
// integer with halves up. Inputs outside the points take the nearest end.
template <std::size_t N> constexpr ToneTable CurveFromPoints(const CurvePoint (&points)[N])
{
    ToneTable table {};
    for (int32_t x = 0; x < 256; ++x) {
        int32_t value = x <= points[0].in ? points[0].out : points[N - 1].out;
        for (std::size_t i = 0; i + 1 < N; ++i) {
            const CurvePoint a = points[i];
            const CurvePoint b = points[i + 1];
            if (x >= a.in && x <= b.in && b.in > a.in) {
                int32_t num = 2 * (b.out - a.out) * (x - a.in) + (b.in - a.in);
                int32_t den = 2 * (b.in - a.in);
                int32_t q = num / den;
                if (num % den != 0 && num < 0)
                    --q;
                value = a.out + q;
                break;
            }
        }
        table[x] = static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
    }
    return table;
}

// The fixed rows a curve is known by take their stated values where the
// straight lines between the points land one level off.
template <std::size_t N> constexpr ToneTable PinRows(ToneTable table, const CurvePoint (&rows)[N])
{
    for (const CurvePoint& row : rows)
        table[row.in] = static_cast<uint8_t>(row.out);
    return table;
}

// round(offset + i × numerator / denominator), halves up, limited to 0..255.
constexpr ToneTable LinearLevels(int32_t offset, int32_t numerator, int32_t denominator)
{
    ToneTable table {};
    for (int32_t i = 0; i < 256; ++i) {
        int32_t v = offset + (2 * i * numerator + denominator) / (2 * denominator);
        table[i] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
    return table;
}

} // namespace camfilter
