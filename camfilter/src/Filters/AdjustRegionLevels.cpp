/*
 * Raises local contrast in three phases. The first copies each pixel's largest channel and gathers
 * statistics, from which the two weights are set. The second stretches that value between levels
 * taken from the pixel's neighbourhood and rebuilds the colour with its hue and saturation kept.
 * The third works in place on the destination: it measures the new histogram, moves the darkest
 * share to black and applies a gain curve. The phases must run in this order, since each reads
 * what the one before it left.
 */
#include "FilterCommon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace camfilter {

namespace {

constexpr int32_t kBlockRows = 2;
constexpr double kLevelLimit = 1e6;
constexpr int32_t kDefaultClipShare = 10; // in 0.01 % of the image

struct GainPoint {
    int32_t index;
    double gain;
};

constexpr GainPoint kGainPoints[] = { { 0, 0.0 }, { 1, 0.664361 }, { 2, 0.669476 }, { 16, 0.746888 }, { 32, 0.850327 },
    { 48, 0.972865 }, { 51, 0.998276 }, { 52, 1.010549 }, { 64, 1.110862 }, { 80, 1.157291 }, { 93, 1.164884 },
    { 96, 1.164645 }, { 112, 1.156203 }, { 128, 1.140991 }, { 160, 1.104025 }, { 192, 1.066576 }, { 224, 1.031710 },
    { 240, 1.015461 }, { 254, 1.001890 }, { 255, 1.000944 } };

// Multiplier for a pixel whose largest channel is the index: geometric steps
// between the fixed rows, so the rise and fall stay smooth.
std::array<double, 256> MakeToneGainTable()
{
    std::array<double, 256> table {};
    // Starts at the second row because the first has gain 0, and a geometric step from it would
    // divide by zero.
    for (size_t p = 1; p + 1 < std::size(kGainPoints); ++p) {
        const GainPoint a = kGainPoints[p];
        const GainPoint b = kGainPoints[p + 1];
        for (int32_t i = a.index; i <= b.index; ++i) {
            double t = static_cast<double>(i - a.index) / (b.index - a.index);
            // Entry 9 lies halfway between rows 2 and 16, so it is the root of 0.669476 ×
            // 0.746888, about 0.7071.
            table[i] = a.gain * std::pow(b.gain / a.gain, t);
        }
    }
    table[0] = 0.0;
    return table;
}

// Hue comes out in degrees from 0 to 360, saturation as 0..1, and value stays on the scale of the
// input. A grey has no hue and gets the marker -1, which HsvToRgb expects together with saturation
// 0.
void RgbToHsv(double r, double g, double b, double& hue, double& saturation, double& value)
{
    value = std::max({ r, g, b });
    const double low = std::min({ r, g, b });
    const double delta = value - low;
    saturation = value == 0 ? 0 : delta / value;
    if (saturation == 0) {
        hue = -1;
        return;
    }
    if (r == value)
        hue = (g - b) / delta;
    else if (g == value)
        hue = (b - r) / delta + 2;
    else
        hue = (r - g) / delta + 4;
    hue *= 60;
    // Happens when red is largest and blue exceeds green, which puts the hue just below a full
    // turn.
    if (hue < 0)
        hue += 360;
}

void HsvToRgb(double hue, double saturation, double value, double& r, double& g, double& b)
{
    if (saturation == 0) {
        r = g = b = hue == -1 ? value : -1;
        return;
    }
    // 360 degrees is the same colour as 0. Without this the sector would be 6, which the switch
    // does not handle.
    double h = hue == 360 ? 0 : hue / 60;
    int32_t i = static_cast<int32_t>(h);
    double f = h - i;
    double p = value * (1 - saturation);
    double q = value * (1 - saturation * f);
    double t = value * (1 - saturation * (1 - f));
    switch (i) {
    case 0:
        r = value;
        g = t;
        b = p;
        break;
    case 1:
        r = q;
        g = value;
        b = p;
        break;
    case 2:
        r = p;
        g = value;
        b = t;
        break;
    case 3:
        r = p;
        g = q;
        b = value;
        break;
    case 4:
        r = t;
        g = p;
        b = value;
        break;
    case 5:
        r = value;
        g = p;
        b = q;
        break;
    default: break;
    }
}

uint8_t ToByte(double v)
{
    // The fraction is dropped, not rounded: 146.9 becomes 146.
    return static_cast<uint8_t>(std::clamp(static_cast<int32_t>(v), 0, 255));
}

} // namespace

int32_t AdjustRegionLevels(CAMFILTER_LONG_ARGS)
{
    static const std::array<double, 256> gainTable = MakeToneGainTable();
    const int32_t strength = Param(p1);
    const int32_t clipShare = Param(p2) > 0 ? Param(p2) : kDefaultClipShare;
    const int64_t pixels = static_cast<int64_t>(width) * height;

    // Phase 1: the value (largest channel) of every pixel and its statistics.
    std::vector<uint8_t> values(static_cast<size_t>(pixels));
    int32_t maxV = 0, minV = 255;
    std::array<int64_t, 256> histogram {};
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = source + static_cast<int64_t>(y) * sourceStride;
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t v = std::max({ in[x * 3], in[x * 3 + 1], in[x * 3 + 2] });
            // Phase 2 reads neighbours from this copy, so it still sees the original values when
            // source and destination are the same buffer.
            values[static_cast<size_t>(y) * width + x] = v;
            maxV = std::max<int32_t>(maxV, v);
            minV = std::min<int32_t>(minV, v);
            ++histogram[v];
        }
    }
    float whiteWeight = 1.0f;
    float blackWeight = 1.0f;
    if (strength > 0) {
        // A weight of 1 puts the upper level at the image's maximum; a smaller one pulls it
        // towards the local average, which brightens more. Strength 30 gives 0.7. With strength 0
        // or below, the weight is taken from the mean and spread of the histogram instead.
        whiteWeight = 1.0f - strength / 100.0f;
    } else {
        double mean = 0;
        for (int32_t i = 0; i < 256; ++i)
            mean += static_cast<double>(i) * histogram[i];
        mean /= static_cast<double>(pixels);
        double variance = 0;
        for (int32_t i = 0; i < 256; ++i)
            variance += (i - mean) * (i - mean) * histogram[i];
        variance /= static_cast<double>(pixels);
        const double sd = std::sqrt(variance);
        whiteWeight = std::min(1.0f, static_cast<float>(mean / 255) * 0.85f + static_cast<float>(sd / 128) * 0.15f);
        // Only a mostly bright picture lowers the black weight, which raises the lower level above
        // the image's minimum and deepens the shadows. Mean 204 with deviation 25.6 gives 0.09 +
        // 0.45 + 0.02 = 0.56.
        if (mean - sd > 150)
            blackWeight = std::min(
                1.0f, static_cast<float>((255 - mean) / 255) * 0.45f + 0.45f + static_cast<float>(sd / 128) * 0.1f);
    }
    if (ReportProgress(10) == kProgressStop)
        return kCameraFilterStopped;

    // Phase 2: stretch every 1 × 2 block between the levels of its neighbourhood.
    const float segment = height / 8.0f;
    const int32_t segmentRows = static_cast<int32_t>(segment);
    int32_t next = height / 8;
    for (int32_t y = 0; y < height; y += kBlockRows) {
        // Below 8 rows segmentRows is 0 and the division that follows would fail, so such pictures
        // skip these reports. With 800 rows the reports run from 20 at row 100 to 90 at row 798.
        if (segmentRows > 0 && ProgressEnabled() && y >= next) {
            const int32_t k = (y + 2) / segmentRows;
            if (ReportProgress(10 * k + 10) == kProgressStop)
                return kCameraFilterStopped;
            next = static_cast<int32_t>(std::min((k + 1) * segment, static_cast<float>(height - 2)));
        }
        for (int32_t x = 0; x < width; ++x) {
            double weights = 0, a = 0, b = 0;
            // The window is the block plus one pixel on each side, cut at the image borders.
            // Dividing by the summed weights, 24 for a full window, keeps the levels right where
            // cells are absent.
            for (int32_t wy = std::max(y - 1, 0); wy <= std::min(y + 2, height - 1); ++wy) {
                for (int32_t wx = std::max(x - 1, 0); wx <= std::min(x + 1, width - 1); ++wx) {
                    const float v = values[static_cast<size_t>(wy) * width + wx];
                    const double w = (wy < y + 2 && wx < x + 1) ? 3 : 1;
                    weights += w;
                    a += w * (v + (maxV - v) * whiteWeight);
                    b += w * (v - blackWeight * (v - minV));
                }
            }
            // Levels far outside 0..255 (from extreme strengths) give the same table
            // entries as these limits, which keep the conversion defined.
            const int64_t hi = static_cast<int64_t>(std::clamp(a / weights, -kLevelLimit, kLevelLimit));
            const int64_t lo = static_cast<int64_t>(std::clamp(b / weights, -kLevelLimit, kLevelLimit));
            // Entry u of the block's table: lo..hi stretched over 0..255.
            auto level = [hi, lo](int64_t u) {
                // Widening the range to include u keeps the result within 0..255 and leaves top
                // equal to bottom only if all three agree. With lo 20 and hi 198, u 100 becomes 80
                // × 255 / 178 = 114; a u above hi becomes 255.
                const int64_t top = std::max(u, hi);
                const int64_t bottom = std::min(u, lo);
                return static_cast<double>(top == bottom ? u : (u - bottom) * 255 / (top - bottom));
            };
            // Both rows share the levels found above; with an odd height the last row is handled
            // alone.
            for (int32_t row = y; row < std::min(y + kBlockRows, height); ++row) {
                const uint8_t* in = source + static_cast<int64_t>(row) * sourceStride + x * 3;
                uint8_t* out = destination + static_cast<int64_t>(row) * destinationStride + x * 3;
                double hue, saturation, value, r = 0, g = 0, bl = 0;
                RgbToHsv(in[0], in[1], in[2], hue, saturation, value);
                // Changing only the value scales the three channels alike: 200, 100, 50 with its
                // value raised to 240 becomes 240, 120, 60, apart from rounding.
                HsvToRgb(hue, saturation, level(static_cast<int64_t>(value)), r, g, bl);
                out[0] = ToByte(r);
                out[1] = ToByte(g);
                out[2] = ToByte(bl);
            }
        }
    }

    // Phase 3: clip the darkest share to black and lift the mid-tones.
    std::array<int64_t, 256> largest {};
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = destination + static_cast<int64_t>(y) * destinationStride;
        for (int32_t x = 0; x < width; ++x)
            ++largest[std::max({ row[x * 3], row[x * 3 + 1], row[x * 3 + 2] })];
    }
    // The default share of 10 on 800000 pixels gives 800, so black becomes the lowest level at
    // which at least 800 pixels have been counted.
    const double threshold = clipShare * 0.0001 * static_cast<double>(pixels);
    int32_t black = -1;
    int32_t brightest = 0;
    int64_t cumulative = 0;
    for (int32_t i = 0; i < 256; ++i) {
        cumulative += largest[i];
        if (largest[i] > 0)
            brightest = i;
        if (black < 0 && static_cast<double>(cumulative) >= threshold)
            black = i;
    }
    // A share above the whole image reaches no level: the brightest present is taken.
    if (black < 0)
        black = brightest;
    // With black at 255 every channel is at or below it and becomes 0 whatever the scale.
    const float scale = black < 255 ? 255.0f / static_cast<float>(255 - black) : 1.0f;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = destination + static_cast<int64_t>(y) * destinationStride;
        for (int32_t x = 0; x < width; ++x) {
            int32_t c[3];
            for (int i = 0; i < 3; ++i) {
                // With black at 20 the scale is 255 / 235, so 100 becomes 86 and 255 stays at the
                // top. Channels below black turn negative and are clamped to 0.
                const float v = static_cast<float>(row[x * 3 + i] - black) * scale;
                c[i] = static_cast<int32_t>(std::clamp(v, 0.0f, 255.0f));
            }
            // One gain for all three channels preserves their proportions. A largest channel of
            // 128 rises to 146, while one of 16 falls to 11.
            const double gain = gainTable[std::max({ c[0], c[1], c[2] })];
            for (int i = 0; i < 3; ++i)
                row[x * 3 + i] = ToByte(c[i] * gain);
        }
    }
    if (ReportProgress(100) == kProgressStop)
        return kCameraFilterStopped;
    return kCameraFilterDone;
}

} // namespace camfilter
