/*
 * Resizes a 32-bit frame by copying, for each output pixel, one source pixel chosen by
 * ScaleSourceIndex for its row and column, without blending.
 */
#include "slideshow/export/FrameScale.h"

#include <cmath>
#include <vector>

namespace viewer {

namespace slideshow {

int ScaleSourceIndex(int dstIndex, int srcCount, int dstCount)
{
    if (srcCount <= 0 || dstCount <= 0)
        return 0;
    // From 3 to 2, index 1 gives 1.5 and takes source 1. From 2 to 5, index 4 gives 1.6, rounds to
    // 2 and is clamped to 1.
    const double exact = double(dstIndex) * double(srcCount) / double(dstCount);
    // Only a fraction above one half rounds up.
    const int index = int(std::ceil(exact - 0.5));
    return index < srcCount ? (index < 0 ? 0 : index) : srcCount - 1;
}

void ScaleFrame(const uint8_t* src, int srcWidth, int srcHeight, uint8_t* dst, int dstWidth, int dstHeight)
{
    // A size of zero or less leaves the destination untouched.
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0)
        return;
    // The column choice is the same in every row, so it is worked out once.
    std::vector<int> sourceColumns(static_cast<size_t>(dstWidth));
    for (int x = 0; x < dstWidth; ++x)
        sourceColumns[size_t(x)] = ScaleSourceIndex(x, srcWidth, dstWidth);
    for (int y = 0; y < dstHeight; ++y) {
        const uint8_t* srcRow = src + size_t(ScaleSourceIndex(y, srcHeight, dstHeight)) * size_t(srcWidth) * 4;
        uint8_t* out = dst + size_t(y) * size_t(dstWidth) * 4;
        for (int x = 0; x < dstWidth; ++x, out += 4) {
            const uint8_t* p = srcRow + size_t(sourceColumns[size_t(x)]) * 4;
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
            out[3] = 0;
        }
    }
}

} // namespace slideshow

} // namespace viewer
