/*
 * Checks the library's bitmap resize byte for byte against a slow reference computed here. For
 * each axis the reference works out which source samples feed each output sample and with what
 * weights, then applies those lists first along rows and then along columns. The test fills a
 * source buffer with noise, wraps it and an output buffer as bitmaps, runs the library call and
 * compares the result with the reference. Sizes, filter flags and pixel depths are combined, and
 * one noise generator runs on through all of them, so the input of a case depends on the cases
 * before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "TestImages.h"
#include "ltkrn.h"

namespace {

// The filtered resize written as plainly as it can be: per output sample a list of weights,
// worked out in double, normalised as floats and rounded to 14-bit fixed point, the largest
// weight taking the rounding error; rows filtered across into clamped bytes, then down.
constexpr int kWeightBits = 14;

struct Sample {
    int32_t first { 0 };
    std::vector<int16_t> weights;
};

// Cubic convolution kernel with a = -0.5. It is 1 at 0 and 0 at distances 1 and 2, and dips below
// zero between them: Cubic(1.5) is -0.0625. Those negative weights are what can push a sum outside
// 0..255.
double Cubic(double x)
{
    x = std::abs(x);
    const double a = -0.5;
    if (x < 1)
        return (a + 2) * x * x * x - (a + 3) * x * x + 1;
    if (x < 2)
        return a * x * x * x - 5 * a * x * x + 8 * a * x - 4 * a;
    return 0;
}

// Builds one weight list per output position along one axis. Halving 4 samples to 2 with the
// linear filter, output 0 has centre 0.5 and support 2, so it reads samples 0 to 2 with weights
// 0.75, 0.75 and 0.25. Divided by 1.75 they become 7022, 7022 and 2341, one more than 16384, so
// the first drops to 7021.
std::vector<Sample> PlainTaps(int32_t in, int32_t out, bool cubic)
{
    std::vector<Sample> samples(static_cast<size_t>(out));
    const double scale = double(out) / in;
    const double support = (cubic ? 2.0 : 1.0) * (scale < 1 ? 1 / scale : 1);
    for (int32_t i = 0; i < out; ++i) {
        // Pixel centres lie at half positions, hence the two shifts by 0.5; with equal sizes the
        // centre is exactly i.
        const double centre = (i + 0.5) / scale - 0.5;
        // The +1 here and the -1 below leave out samples lying exactly at the support distance,
        // where the kernel is zero. The clamps cut the range at the picture's edge, and the
        // normalising makes up for the lost weights.
        int32_t lo = std::max(int32_t(std::floor(centre - support)) + 1, 0);
        int32_t hi = std::min(int32_t(std::ceil(centre + support)) - 1, in - 1);
        if (hi < lo)
            hi = lo = std::clamp(int32_t(std::lround(centre)), 0, in - 1);
        std::vector<float> f;
        double sum = 0;
        for (int32_t j = lo; j <= hi; ++j) {
            // When shrinking, distances are scaled down so that the kernel stretches over 1 /
            // scale source samples; when enlarging it keeps its natural width.
            const double d = (j - centre) * (scale < 1 ? scale : 1);
            const double w = cubic ? Cubic(d) : std::max(0.0, 1 - std::abs(d));
            f.push_back(float(w));
            sum += w;
        }
        // Falls back on the nearest source sample at full weight; sum becomes 1 so that the
        // division below leaves it alone.
        if (sum == 0) {
            f.assign(1, 1.0f);
            lo = std::clamp(int32_t(std::lround(centre)), 0, in - 1);
            sum = 1;
        }
        // The order of rounding matters: weights are already floats, the sum is of unrounded
        // doubles, and the quotient is rounded to float again. Other precision here could move a
        // weight by one unit.
        for (float& x : f)
            x = float(x / sum);
        Sample& s = samples[static_cast<size_t>(i)];
        s.first = lo;
        int32_t total = 0;
        size_t largest = 0;
        for (size_t k = 0; k < f.size(); ++k) {
            s.weights.push_back(int16_t(std::lround(f[k] * (1 << kWeightBits))));
            total += s.weights.back();
            // The strict comparison gives a tie to the earliest weight.
            if (std::abs(f[k]) > std::abs(f[largest]))
                largest = k;
        }
        // Makes the weights add up to exactly 16384, so a flat area keeps its value.
        s.weights[largest] = int16_t(s.weights[largest] + (1 << kWeightBits) - total);
    }
    return samples;
}

template <typename At> uint8_t Filter(const std::vector<int16_t>& weights, At at)
{
    // Starting at half a unit makes the shift round to nearest; the clamp has to come before the
    // narrowing, or sums out of range would wrap.
    int32_t a = 1 << (kWeightBits - 1);
    for (size_t k = 0; k < weights.size(); ++k)
        a += weights[k] * at(int32_t(k));
    return uint8_t(std::clamp(a >> kWeightBits, 0, 255));
}

// Tightly packed rows of the resized picture.
std::vector<uint8_t> PlainResize(const LTBITMAP& src, int32_t ow, int32_t oh, bool cubic)
{
    const int bpp = src.BitsPerPixel / 8;
    const size_t rowBytes = size_t(ow) * bpp;
    const auto cols = PlainTaps(src.Width, ow, cubic), rows = PlainTaps(src.Height, oh, cubic);
    // Output width by source height. Values are rounded and clamped to bytes between the passes,
    // so filtering down first could give different results.
    std::vector<uint8_t> across(rowBytes * size_t(src.Height));
    for (int32_t y = 0; y < src.Height; ++y)
        for (int32_t x = 0; x < ow; ++x)
            for (int c = 0; c < bpp; ++c) {
                const Sample& s = cols[size_t(x)];
                const uint8_t* row = src.Data + size_t(src.BytesPerLine) * y;
                across[rowBytes * y + size_t(x) * bpp + c]
                    = Filter(s.weights, [&](int32_t k) { return row[size_t(s.first + k) * bpp + c]; });
            }
    std::vector<uint8_t> out(rowBytes * size_t(oh));
    for (int32_t y = 0; y < oh; ++y)
        for (size_t i = 0; i < rowBytes; ++i) {
            const Sample& s = rows[size_t(y)];
            // Neighbouring taps are a whole row apart, so i can run over bytes without regard to
            // channels.
            out[rowBytes * y + i] = Filter(s.weights, [&](int32_t k) { return across[rowBytes * (s.first + k) + i]; });
        }
    return out;
}

} // namespace

// The resize filters several pixels and rows at a time and keeps its tables between calls; every
// output byte must still be exactly the plain sum. The bitmaps sit in buffers of exactly their
// size, so the sanitizer sees any read past the last pixel or store past the last row, and the
// noise is mostly full black and white, where the cubic kernel overshoots and the sums clamp.
TEST(Resize, FilteredResizeIsThePlainFixedPointSum)
{
    struct Case {
        const char* name;
        int32_t width, height, toWidth, toHeight;
    };
    // The order counts: the last case repeats the first after much larger ones, when tables kept
    // from those could still be around.
    const Case cases[] = {
        { "one pixel enlarged", 1, 1, 4, 3 },
        { "one column", 1, 9, 2, 4 },
        { "two columns", 2, 2, 5, 1 },
        { "three columns to one pixel", 3, 7, 1, 1 },
        { "narrow enlarged", 6, 5, 13, 11 },
        { "narrow, odd", 7, 3, 4, 6 },
        { "rows shorter and longer than a vector", 17, 5, 16, 5 },
        { "unchanged", 9, 9, 9, 9 },
        { "same width", 50, 40, 50, 17 },
        { "same height", 33, 20, 70, 20 },
        { "odd to even", 37, 29, 12, 10 },
        { "even to odd", 24, 16, 59, 41 },
        { "many taps", 400, 300, 7, 5 },
        { "thumbnail enlarged", 100, 69, 109, 76 },
        { "thumbnail shrunk", 170, 118, 109, 76 },
        { "several threads", 700, 500, 600, 450 },
        { "one pixel enlarged again", 1, 1, 4, 3 },
    };
    imaging_test::ClampingNoise noise(2024, 80, 175);
    for (const Case& c : cases) {
        // Both filters run back to back on the same sizes, so tables kept for one must not be used
        // for the other.
        for (const uint32_t flags : { SIZE_RESAMPLE, SIZE_BICUBIC }) {
            for (const int32_t bits : { 24, 8, 32 }) {
                SCOPED_TRACE(testing::Message() << c.name << ", " << bits << " bits, flags " << flags);
                const size_t inSize = size_t(LtBytesPerLine(c.width, bits)) * c.height;
                std::vector<uint8_t> in(inSize);
                // std::ref makes generate advance the shared generator; a copy would restart the
                // same sequence for each buffer.
                std::generate(in.begin(), in.end(), std::ref(noise));
                LTBITMAP src;
                ASSERT_EQ(LtCreateBitmap(&src, TYPE_USER, c.width, c.height, bits, ORDER_BGR, nullptr, TOP_LEFT,
                              in.data(), in.size()),
                    LT_SUCCESS);
                src.Palette.clear(); // grey levels, filtered like any channel
                constexpr uint8_t kUntouched = 0x5A;
                const size_t outLine = size_t(LtBytesPerLine(c.toWidth, bits));
                // Prefilled so that a store into the bytes after a row's pixels shows up.
                std::vector<uint8_t> out(outLine * c.toHeight, kUntouched);
                LTBITMAP dst;
                ASSERT_EQ(LtCreateBitmap(&dst, TYPE_USER, c.toWidth, c.toHeight, bits, ORDER_BGR, nullptr, TOP_LEFT,
                              out.data(), out.size()),
                    LT_SUCCESS);
                dst.Palette.clear();
                ASSERT_EQ(LtResizeBitmap(&src, &dst, flags), LT_SUCCESS);

                const std::vector<uint8_t> expected = PlainResize(src, c.toWidth, c.toHeight, flags & SIZE_BICUBIC);
                const size_t rowBytes = size_t(c.toWidth) * (bits / 8);
                // Counting gives one failure per combination instead of one per wrong byte.
                int differ = 0, padding = 0;
                for (int32_t y = 0; y < c.toHeight; ++y) {
                    for (size_t i = 0; i < rowBytes; ++i)
                        differ += out[outLine * y + i] != expected[rowBytes * y + i];
                    for (size_t i = rowBytes; i < outLine; ++i)
                        padding += out[outLine * y + i] != kUntouched;
                }
                EXPECT_EQ(differ, 0);
                EXPECT_EQ(padding, 0) << "bytes between rows written";
            }
        }
    }
}
