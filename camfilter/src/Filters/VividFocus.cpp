/*
 * Keeps a masked area of the picture sharp and blurs the rest, after a boost of contrast and
 * colour. The colour pass writes to the destination, the sharpening pass reads that and fills a
 * separate picture, and a blurred copy of it goes back to the destination. The last pass mixes
 * sharp and blurred through the spot mask. The three row passes report progress and can each stop
 * the filter early, which leaves the destination partly processed.
 */
#include "Assets.h"
#include "FilterCommon.h"

#include <algorithm>
#include <cstring>

namespace camfilter {

namespace {

constexpr CurvePoint kFirstPoints[]
    = { { 0, 0 }, { 49, 49 }, { 94, 109 }, { 145, 180 }, { 177, 215 }, { 204, 235 }, { 247, 253 }, { 255, 255 } };
constexpr CurvePoint kSecondPoints[] = { { 0, 0 }, { 72, 78 }, { 154, 171 }, { 202, 216 }, { 255, 255 } };

constexpr CurvePoint kFirstRows[] = { { 128, 157 } };
constexpr ToneTable kFirst = PinRows(CurveFromPoints(kFirstPoints), kFirstRows);
constexpr CurvePoint kSecondRows[] = { { 128, 142 } };
constexpr ToneTable kSecond = PinRows(CurveFromPoints(kSecondPoints), kSecondRows);

constexpr int32_t kFirstSaturation = 120;
constexpr int32_t kSecondSaturation = 110;
constexpr int32_t kBlurRadius = 5;

// Progress over three passes, each counting for a third (reports strictly after the threshold).
class ThirdsProgress {
public:
    ThirdsProgress(int32_t height, int32_t offset)
        : m_height(height)
        , m_step(height / 10)
        , m_next((height / 10) * 3)
        , m_offset(offset)
    {
    }

    bool BeforeRow(int32_t y)
    {
        // A picture under 10 rows has a step of 0 and reports nothing here, which also avoids
        // dividing by zero below.
        if (m_step <= 0 || y <= m_next || !ProgressEnabled())
            return true;
        // With height 100 the step is 10 and the first threshold 30. Row 31 gives k = (32 / 10) /
        // 3 = 1 and reports 10, and the next threshold is 60. Rows 61 and 91 report 20 and 30.
        const int32_t k = ((y + 1) / m_step) / 3;
        // The cap keeps a pass inside its own 30 points, so it cannot run into the range of the
        // next offset.
        if (ReportProgress(std::min(10 * k, 30) + m_offset) == kProgressStop)
            return false;
        m_next = static_cast<int32_t>(
            std::min<int64_t>(((k + 1) * static_cast<int64_t>(m_height) / 10) * 3, static_cast<int64_t>(m_height) - 1));
        return true;
    }

private:
    int32_t m_height;
    int32_t m_step;
    int32_t m_next;
    int32_t m_offset;
};

} // namespace

int32_t FilterVividFocus(CAMFILTER_SHORT_ARGS)
{
    // S and P are packed (rows of width × 3 bytes), the layout the blur works on.
    FilterImage sharp = InitImage(width, height, 3);
    FilterImage blurInput = InitImage(width, height, 3);
    FilterImage blurred = InitImage(width, height, 3);
    FilterImage stored = InitImage(kSpotMaskWidth, kSpotMaskHeight, 1);
    CopySpotMask(stored.pixels);
    const FilterImage mask = MaskAtSize(stored.pixels, kSpotMaskWidth, kSpotMaskHeight, width, height);
    auto dstRow = [&](int32_t y) { return destination + static_cast<int64_t>(y) * destinationStride; };

    ThirdsProgress colour(height, 0);
    for (int32_t y = 0; y < height; ++y) {
        if (!colour.BeforeRow(y))
            return kCameraFilterStopped;
        const uint8_t* in = source + static_cast<int64_t>(y) * sourceStride;
        uint8_t* out = dstRow(y);
        // The source pixel is read in full before its output is written, and the second curve
        // works on the already saturated colour.
        for (int32_t x = 0; x < width * 3; x += 3) {
            int32_t r = kFirst[in[x]], g = kFirst[in[x + 1]], b = kFirst[in[x + 2]];
            MixSaturation(r, g, b, kFirstSaturation);
            r = kSecond[r];
            g = kSecond[g];
            b = kSecond[b];
            MixSaturation(r, g, b, kSecondSaturation);
            out[x] = static_cast<uint8_t>(r);
            out[x + 1] = static_cast<uint8_t>(g);
            out[x + 2] = static_cast<uint8_t>(b);
        }
    }

    ThirdsProgress sharpen(height, 30);
    for (int32_t y = 0; y < height; ++y) {
        if (!sharpen.BeforeRow(y))
            return kCameraFilterStopped;
        const uint8_t* row = dstRow(y);
        // The result goes to its own picture because the rows below still need the unsharpened
        // values of this one.
        uint8_t* s = sharp.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            for (int i = 0; i < 3; ++i) {
                int32_t c = row[x * 3 + i];
                // Border pixels lack a neighbour on some side and keep their value.
                if (x > 0 && x < width - 1 && y > 0 && y < height - 1) {
                    int32_t around = dstRow(y - 1)[x * 3 + i] + dstRow(y + 1)[x * 3 + i] + row[(x - 1) * 3 + i]
                        + row[(x + 1) * 3 + i];
                    // Twice the pixel minus the mean of its four neighbours: 120 among neighbours
                    // of 100 becomes 240 - 100 = 140. The result can leave the byte range, hence
                    // the clamp.
                    c = 2 * c - ((around * 64) >> 8);
                }
                s[x * 3 + i] = static_cast<uint8_t>(ClampByte(c));
            }
        }
        // The blur gets this copy as its input, while the sharp picture is kept for the final mix.
        std::memcpy(blurInput.Row(y), s, static_cast<size_t>(width) * 3);
    }

    StackBlurRgb(blurred.pixels, blurInput.pixels, width, height, blurred.stride, blurInput.stride, kBlurRadius);
    // Copied row by row because the destination may have a different stride from the packed
    // picture.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(dstRow(y), blurred.Row(y), static_cast<size_t>(width) * 3);

    ThirdsProgress focus(height, 60);
    for (int32_t y = 0; y < height; ++y) {
        if (!focus.BeforeRow(y))
            return kCameraFilterStopped;
        uint8_t* out = dstRow(y);
        const uint8_t* s = sharp.Row(y);
        const uint8_t* m = mask.Row(y);
        // The destination holds the blurred picture and is overwritten in place, which works
        // because a byte depends only on values at its own position.
        for (int32_t x = 0; x < width; ++x)
            for (int i = 0; i < 3; ++i)
                out[x * 3 + i] = static_cast<uint8_t>(MaskMix(m[x], s[x * 3 + i], out[x * 3 + i]));
    }
    // The passes end at 90 at most, so 100 is reported here. A stop at this point still returns
    // the stopped code, although the picture is complete.
    if (ProgressEnabled() && ReportProgress(100) == kProgressStop)
        return kCameraFilterStopped;
    return kCameraFilterDone;
}

} // namespace camfilter
