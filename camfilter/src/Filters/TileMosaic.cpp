/*
 * Replaces each square tile with its average colour and draws grooves along the tile borders. A
 * tile is summed completely before it is written and reads only its own pixels, so source and
 * destination may be the same buffer with the same stride.
 */
#include "FilterCommon.h"

#include <algorithm>

namespace camfilter {

namespace {

constexpr int32_t kShade = 216;
constexpr int32_t kLightOffset = 10200;

} // namespace

int32_t FilterTileMosaic(CAMFILTER_LONG_ARGS)
{
    const int32_t tile = Param(p1);
    // A tile size of 0 would keep both tile loops from advancing.
    if (tile < 1)
        return kCameraFilterBadArguments;
    // The grooves: shade on each tile's top row and right column, light on its
    // left column and second row.
    auto shaded = [tile](int32_t row, int32_t column) { return column == tile - 1 || row == 0; };
    auto lit = [](int32_t row, int32_t column) { return column == 0 || row == 1; };

    const int32_t step = (height - tile) / 10;
    int32_t next = height / 10;
    // The counter is 64-bit so that adding a very large tile size cannot overflow.
    for (int64_t band = 0; band < height; band += tile) {
        const int32_t y = static_cast<int32_t>(band);
        if (step > 0 && ProgressEnabled() && y >= next) {
            const int32_t k = (y + 1) / step;
            if (ReportProgress(10 * k) == kProgressStop)
                return kCameraFilterStopped;
            // With height 1000 and tile 20, step is 98 and the reports come at rows 100, 200 and
            // so on. After row 900 the cap of 979 replaces 1000, so the last band, at row 980,
            // still reports 100.
            next = static_cast<int32_t>(std::min<int64_t>(
                static_cast<int64_t>(height) * (k + 1) / 10, static_cast<int64_t>(height) - tile - 1));
        }
        // Tiles at the bottom and right are cut to the picture, and their average covers just the
        // pixels they have.
        const int32_t rows = static_cast<int32_t>(std::min<int64_t>(tile, height - y));
        for (int64_t column = 0; column < width; column += tile) {
            const int32_t x = static_cast<int32_t>(column);
            const int32_t columns = static_cast<int32_t>(std::min<int64_t>(tile, width - x));
            uint64_t sum[3] = { 0, 0, 0 };
            for (int32_t r = 0; r < rows; ++r) {
                const uint8_t* in = source + static_cast<int64_t>(y + r) * sourceStride + static_cast<int64_t>(x) * 3;
                for (int32_t c = 0; c < columns * 3; c += 3) {
                    sum[0] += in[c];
                    sum[1] += in[c + 1];
                    sum[2] += in[c + 2];
                }
            }
            const uint64_t n = static_cast<uint64_t>(rows) * columns;
            // The 16.16 reciprocal vanishes for tiles over 65536 pixels; those divide directly.
            const uint64_t factor = 65536 / n;
            // With n = 100 the factor is 655, so a tile of solid 255 averages (25500 × 655) >> 16
            // = 254.
            int32_t average[3];
            for (int i = 0; i < 3; ++i)
                average[i] = static_cast<int32_t>(n <= 65536 ? (sum[i] * factor) >> 16 : sum[i] / n);
            for (int32_t r = 0; r < rows; ++r) {
                uint8_t* out
                    = destination + static_cast<int64_t>(y + r) * destinationStride + static_cast<int64_t>(x) * 3;
                for (int32_t c = 0; c < columns; ++c) {
                    for (int i = 0; i < 3; ++i) {
                        int32_t v = average[i];
                        // A pixel that is both shaded and lit gets both steps in this order: 200
                        // becomes 168, then 181. Light alone takes 200 to 208 and leaves 255 at
                        // 255, so the byte cannot overflow.
                        if (shaded(r, c))
                            v = (v * kShade) >> 8;
                        if (lit(r, c))
                            v = (v * kShade + kLightOffset) >> 8;
                        out[c * 3 + i] = static_cast<uint8_t>(v);
                    }
                }
            }
        }
    }
    return kCameraFilterDone;
}

} // namespace camfilter
