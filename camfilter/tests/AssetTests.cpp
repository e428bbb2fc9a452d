/*
 * Checks the stored masks and textures by their look, not byte by byte. Masks are probed at named
 * spots against value ranges, textures by mean level, orientation and amount of black, and the
 * warm grey gradient by exact corner colours. Each copy function fills a buffer the test has sized
 * from the asset's constants.
 */
#include "Assets.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace camfilter {
namespace {

// Both bounds are inclusive; where only labels the failure message.
struct Probe {
    const char* where;
    int32_t x, y;
    int low, high;
};

void ExpectProfile(
    const char* mask, const std::vector<uint8_t>& pixels, int32_t width, std::initializer_list<Probe> probes)
{
    for (const Probe& p : probes) {
        const int v = pixels[static_cast<size_t>(p.y) * width + p.x];
        EXPECT_GE(v, p.low) << mask << " " << p.where;
        EXPECT_LE(v, p.high) << mask << " " << p.where;
    }
}

TEST(StoredMasks, FollowTheirProfiles)
{
    std::vector<uint8_t> mask(kMaskSize * kMaskSize);
    CopyRadialMask(mask.data(), 0);
    ExpectProfile("radial", mask, kMaskSize,
        { { "centre", 160, 160, 3, 7 }, { "1/16 out", 180, 160, 6, 11 }, { "1/4 out", 240, 160, 48, 62 },
            { "3/8 out", 280, 160, 120, 136 }, { "edge middle", 319, 160, 186, 200 }, { "corner", 0, 0, 234, 246 } });
    std::vector<uint8_t> inverted(mask.size());
    CopyRadialMask(inverted.data(), 1);
    // The inverse must be exact, not merely close. Since 997 is prime, the samples drift across
    // the columns instead of staying in one. This has to run before mask is refilled with the
    // vignette.
    for (size_t i = 0; i < mask.size(); i += 997)
        EXPECT_EQ(inverted[i], 255 - mask[i]);

    CopyVignetteMask(mask.data());
    ExpectProfile("vignette", mask, kMaskSize,
        { { "centre", 160, 160, 0, 2 }, { "inside the middle 60 %", 160 + 95, 160, 0, 7 },
            { "edge middle", 319, 160, 96, 124 }, { "top middle", 160, 0, 96, 124 },
            { "corner", 319, 319, 240, 252 } });

    std::vector<uint8_t> spot(kSpotMaskWidth * kSpotMaskHeight);
    CopySpotMask(spot.data());
    // Rows are kSpotMaskWidth long here, not kMaskSize. The spot is not round: the middle of the
    // left side stays far brighter than the middle of the top.
    ExpectProfile("spot", spot, kSpotMaskWidth,
        { { "centre", 150, 200, 250, 255 }, { "quarter in from the left", 75, 200, 212, 228 },
            { "quarter down from the top", 150, 100, 180, 195 }, { "left middle", 0, 200, 100, 123 },
            { "top middle", 150, 0, 14, 36 }, { "corner", 0, 0, 20, 40 } });

    CopyCentreGlowMask(mask.data(), 0);
    ExpectProfile("centre glow", mask, kMaskSize,
        { { "centre", 160, 160, 246, 253 }, { "32 out", 192, 160, 238, 248 }, { "96 out", 256, 160, 170, 182 },
            { "edge middle", 319, 160, 55, 75 }, { "corner", 0, 0, 8, 20 } });

    CopyVignetteMaskInverted(mask.data(), 0);
    ExpectProfile("plateau", mask, kMaskSize,
        { { "plateau", 160, 165, 255, 255 }, { "plateau edge", 80, 165, 250, 255 },
            { "edge middle", 319, 165, 185, 210 }, { "corner", 0, 0, 40, 75 } });
}

// The 0.0 start value makes the sum a double, so fractions are kept. The vector must not be empty.
double Mean(const std::vector<uint8_t>& v)
{
    return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

TEST(StoredTextures, HaveTheirCharacterAndOrientations)
{
    std::vector<uint8_t> scratch(kPaperSize * kPaperSize), paper(scratch.size());
    CopyScratchTexture(scratch.data(), 0);
    CopyPaperTexture(paper.data(), 0);
    EXPECT_NEAR(Mean(scratch), 211, 15);
    EXPECT_NEAR(Mean(paper), 182, 15);

    // Orientation 7 takes T[N−1−c][N−1−r]; 3 takes T[N−1−c][r].
    std::vector<uint8_t> turned(scratch.size());
    // Last valid index. Output row 5, column 9 is compared with source row n - 9, and with column
    // n - 5 for orientation 7 or column 5 for 3. Using different row and column numbers lets a
    // swapped pair show up.
    const int32_t n = kPaperSize - 1;
    CopyScratchTexture(turned.data(), 7);
    EXPECT_EQ(turned[5 * kPaperSize + 9], scratch[(n - 9) * kPaperSize + (n - 5)]);
    CopyScratchTexture(turned.data(), 3);
    EXPECT_EQ(turned[5 * kPaperSize + 9], scratch[(n - 9) * kPaperSize + 5]);

    const uint8_t* crumpled = CrumpledPaperTexture(0);
    // Copied into a vector so that Mean can take it; the returned pointer must cover kPaperSize ×
    // kPaperSize bytes.
    std::vector<uint8_t> dark(crumpled, crumpled + kPaperSize * kPaperSize);
    EXPECT_NEAR(Mean(dark), 32, 12);

    // Pattern images are lights on black.
    const uint8_t* hearts = HeartBokehPattern(0);
    int black = 0;
    // A pixel counts as black only when all three bytes are 0. More than a third must be black,
    // but not the whole picture, so an empty pattern fails too.
    for (int i = 0; i < kAssetSize * kAssetSize; ++i)
        black += hearts[i * 3] == 0 && hearts[i * 3 + 1] == 0 && hearts[i * 3 + 2] == 0;
    EXPECT_GT(black, kAssetSize * kAssetSize / 3);
    EXPECT_LT(black, kAssetSize * kAssetSize);
}


// The generated textures are 320 pixels square: each corner holds its own colour exactly
// (the centre's pull does not reach the corners).
TEST(StoredTextures, GradientsAre320SquareWithTheirCornerColours)
{
    struct Case {
        int x, y;
        uint8_t rgb[3];
    };
    // Each corner has a different colour, so a flipped or turned texture fails as well.
    const Case cases[] = {
        { 0, 0, { 175, 158, 140 } },
        { 319, 0, { 107, 91, 77 } },
        { 0, 319, { 206, 192, 177 } },
        { 319, 319, { 96, 90, 86 } },
    };
    const uint8_t* warm = WarmGreyTexture();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // Three bytes per pixel without row padding: corner (319, 0) starts at byte 957 and (0,
        // 319) at byte 306240.
        const uint8_t* p = warm + (static_cast<size_t>(c.y) * 320 + c.x) * 3;
        EXPECT_EQ(p[0], c.rgb[0]);
        EXPECT_EQ(p[1], c.rgb[1]);
        EXPECT_EQ(p[2], c.rgb[2]);
    }
}

} // namespace
} // namespace camfilter
