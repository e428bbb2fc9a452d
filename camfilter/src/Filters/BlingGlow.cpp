/*
 * Adds a soft glow by overlaying the picture with a blurred, brightened copy of itself. The first
 * pass writes the resaturated picture both to the destination and to a packed work buffer, and
 * only the work buffer is then blurred. The second pass combines the two in the destination, so it
 * depends on the first pass and the blur being complete.
 */
#include "FilterCommon.h"

#include <algorithm>
#include <vector>

namespace camfilter {

namespace {

constexpr int32_t kSaturation = 70;
constexpr int32_t kBlurRadius = 16;

constexpr ToneTable MakeLift()
{
    ToneTable table {};
    // Rises from 95 at 0 through 175 at 115 to 255 at 230, and stays there.
    for (int32_t i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(std::min(255, 95 + 160 * i / 230));
    return table;
}

constexpr ToneTable kLift = MakeLift();

// Progress over two passes, each counting for half.
class HalvesProgress {
public:
    HalvesProgress(int32_t height, int32_t offset)
        : m_height(height)
        , m_step(height / 10)
        , m_next(2 * (height / 10))
        , m_offset(offset)
    {
    }

    bool BeforeRow(int32_t y)
    {
        // Below 10 rows the step is 0, and leaving here also avoids dividing by it.
        if (m_step <= 0 || y < m_next || !ProgressEnabled())
            return true;
        const int32_t k = ((y + 1) / m_step) / 2;
        if (ReportProgress(std::min(10 * k, 50) + m_offset) == kProgressStop)
            return false;
        // With 100 rows the reports come at rows 20, 40, 60, 80 and 99, as 10 to 50 plus the
        // offset. The limit of the last row is what lets the final 50 be reached.
        m_next = static_cast<int32_t>(
            std::min<int64_t>(2 * (static_cast<int64_t>(m_height) * (k + 1) / 10), static_cast<int64_t>(m_height) - 1));
        return true;
    }

private:
    int32_t m_height;
    int32_t m_step;
    int32_t m_next;
    int32_t m_offset;
};

} // namespace

int32_t FilterBlingGlow(CAMFILTER_SHORT_ARGS)
{
    const int32_t rowBytes = width * 3;
    std::vector<uint8_t> work(static_cast<size_t>(rowBytes) * height);
    HalvesProgress first(height, 0);
    for (int32_t y = 0; y < height; ++y) {
        if (!first.BeforeRow(y))
            return kCameraFilterStopped;
        const uint8_t* in = source + static_cast<int64_t>(y) * sourceStride;
        uint8_t* out = destination + static_cast<int64_t>(y) * destinationStride;
        uint8_t* copy = work.data() + static_cast<size_t>(y) * rowBytes;
        for (int32_t x = 0; x < rowBytes; x += 3) {
            int32_t r = in[x], g = in[x + 1], b = in[x + 2];
            MixSaturation(r, g, b, kSaturation);
            out[x] = copy[x] = static_cast<uint8_t>(r);
            out[x + 1] = copy[x + 1] = static_cast<uint8_t>(g);
            out[x + 2] = copy[x + 2] = static_cast<uint8_t>(b);
        }
    }
    // Blurs the work buffer onto itself; the sharp picture survives in the destination.
    StackBlurRgb(work.data(), work.data(), width, height, rowBytes, rowBytes, kBlurRadius);
    HalvesProgress second(height, 50);
    for (int32_t y = 0; y < height; ++y) {
        if (!second.BeforeRow(y))
            return kCameraFilterStopped;
        uint8_t* out = destination + static_cast<int64_t>(y) * destinationStride;
        const uint8_t* blurred = work.data() + static_cast<size_t>(y) * rowBytes;
        for (int32_t x = 0; x < rowBytes; ++x) {
            const int32_t b = out[x];
            const int32_t t = kLift[blurred[x]];
            // An overlay that multiplies dark bytes and screens light ones. With t 175, a byte of
            // 100 becomes 136 and one of 200 becomes 221.
            const int32_t v = b < 128 ? (2 * b * t) >> 8 : 255 - ((2 * (255 - b) * (255 - t)) >> 8);
            out[x] = static_cast<uint8_t>(ClampByte(v));
        }
    }
    return kCameraFilterDone;
}

} // namespace camfilter
