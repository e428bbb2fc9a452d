/*
 * Exercises a zoom ratio held as two integers, from its making out of decimals through comparison,
 * clamping and stepping to the scaling of lengths, points and sizes. Expected results are mostly
 * written as raw numerator and denominator, so a value that is equal but differently reduced
 * fails. The step tests build on the decimal conversion, since a step comes back in the same
 * partly reduced form, such as 5/10 for one half. The last test picks the smaller of two ratios to
 * fit an image into an area.
 */
#include "workspace/CScaleFactor.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace editor::test {
namespace {

using Fraction = std::pair<int, int>;

// Pairs the raw terms, so that 1/2 and 2/4 differ here although Equals takes them as the same
// ratio.
Fraction Of(const CScaleFactor& scale)
{
    return { scale.Numerator(), scale.Denominator() };
}

// Decimals are cut to thousandths; the reduction stops once its divisor reaches the smaller term,
// so some fractions keep a common factor.
TEST(ScaleFactorTest, DecimalsBecomeFractionsOfThousandthsPartlyReduced)
{
    // 0.1 becomes 100/1000, then 50/500, 25/250 and 5/50; dividing by 5 stops there because the
    // numerator is already 5. 0.0129 is cut to 12/1000, not rounded to 13, and ends as 3/250.
    const struct {
        double x;
        Fraction expected;
    } cases[] = {
        { 0.1, { 5, 50 } }, { 0.12, { 3, 25 } }, { 0.16, { 4, 25 } }, { 0.25, { 5, 20 } }, { 0.33, { 33, 100 } },
        { 0.5, { 5, 10 } }, { 0.66, { 33, 50 } }, { 1.0, { 5, 5 } }, { 2.0, { 10, 5 } }, { 3.0, { 15, 5 } },
        { 4.0, { 20, 5 } }, { 0.999, { 999, 1000 } }, { 57.9, { 579, 10 } }, { 0.0129, { 3, 250 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Of(CScaleFactor::FromDecimal(c.x)), c.expected) << c.x;
}

TEST(ScaleFactorTest, OnlyAPositiveDenominatorAndANonNegativeNumeratorAreTaken)
{
    // A refused pair is replaced as a whole by 1/1, while an accepted one keeps its terms
    // unreduced. Zero over five is accepted, which is why the conversions below must cope with a
    // zero numerator.
    EXPECT_EQ(Of(CScaleFactor()), Fraction(1, 1));
    EXPECT_EQ(Of(CScaleFactor(5, 0)), Fraction(1, 1));
    EXPECT_EQ(Of(CScaleFactor(-1, 5)), Fraction(1, 1));
    EXPECT_EQ(Of(CScaleFactor(0, 5)), Fraction(0, 5));
    EXPECT_EQ(Of(CScaleFactor(3, 1)), Fraction(3, 1));
}

TEST(ScaleFactorTest, ComparisonsAreExactByCrossMultiplication)
{
    EXPECT_TRUE(CScaleFactor(1, 2).Equals(CScaleFactor(2, 4)));
    EXPECT_TRUE(CScaleFactor(5, 5).Equals(CScaleFactor(1, 1)));
    // 1 × 100 = 100 against 33 × 3 = 99, so the third is greater although both ratios read as 33
    // percent.
    EXPECT_TRUE(CScaleFactor(1, 3).Greater(CScaleFactor(33, 100)));
    EXPECT_TRUE(CScaleFactor(33, 100).Less(CScaleFactor(1, 3)));
    EXPECT_FALSE(CScaleFactor(1, 2).Less(CScaleFactor(2, 4)));
    EXPECT_FALSE(CScaleFactor(1, 2).Greater(CScaleFactor(2, 4)));
    // Min takes the second on equality.
    const CScaleFactor a(1, 2), b(2, 4);
    // Min returns a reference to one of its arguments, so the addresses tell which one won the
    // tie.
    EXPECT_EQ(&CScaleFactor::Min(a, b), &b);
    EXPECT_EQ(Of(CScaleFactor::Min(CScaleFactor(1, 3), CScaleFactor(1, 4))), Fraction(1, 4));
}

TEST(ScaleFactorTest, PercentsTruncateAndClampKeepsTheZoomBetweenTenAndFourHundred)
{
    const struct {
        Fraction scale;
        int percent;
    } cases[] = { { { 33, 100 }, 33 }, { { 33, 50 }, 66 }, { { 3, 25 }, 12 }, { { 1, 3 }, 33 }, { { 20, 5 }, 400 },
        { { 999, 1000 }, 99 } };
    for (const auto& c : cases)
        EXPECT_EQ(CScaleFactor(c.scale.first, c.scale.second).GetPercent(), c.percent)
            << c.scale.first << "/" << c.scale.second;

    // A replaced value shows by its terms: too small gives 10/100, too large gives 4/1. 99/1000 is
    // 9.9 percent and is still raised, so the limit is tested on the exact ratio.
    EXPECT_EQ(Of(CScaleFactor(1, 20).Clamp()), Fraction(10, 100));
    EXPECT_EQ(Of(CScaleFactor(99, 1000).Clamp()), Fraction(10, 100));
    EXPECT_EQ(Of(CScaleFactor(1, 10).Clamp()), Fraction(1, 10)) << "the minimum itself stays";
    EXPECT_EQ(Of(CScaleFactor(4, 1).Clamp()), Fraction(4, 1));
    EXPECT_EQ(Of(CScaleFactor(401, 100).Clamp()), Fraction(4, 1));
    EXPECT_EQ(Of(CScaleFactor(1, 2).Clamp()), Fraction(1, 2));
}

// The eleven steps, walked both ways from each end: the ends hold.
TEST(ScaleFactorTest, ZoomingWalksTheElevenStepsAndStopsAtBothEnds)
{
    const std::vector<int> percents { 10, 12, 16, 25, 33, 50, 66, 100, 200, 300, 400 };
    // Eleven moves from the minimum give twelve entries: ten moves reach 400 and the eleventh
    // repeats it. The comparison therefore drops the last entry.
    std::vector<int> up { CScaleFactor::Minimum().GetPercent() };
    CScaleFactor scale = CScaleFactor::Minimum();
    for (int i = 0; i < 11; ++i) {
        scale = scale.NextStepUp();
        up.push_back(scale.GetPercent());
    }
    EXPECT_EQ(std::vector<int>(up.begin(), up.end() - 1), percents);
    EXPECT_EQ(up.back(), 400);

    std::vector<int> down { scale.GetPercent() };
    for (int i = 0; i < 11; ++i) {
        scale = scale.NextStepDown();
        down.push_back(scale.GetPercent());
    }
    // Read backwards, the list starts with the repeated 10, which the + 1 skips.
    EXPECT_EQ(std::vector<int>(down.rbegin() + 1, down.rend()), percents);
    EXPECT_EQ(down.back(), 10);
}

// Between steps a ratio goes to the step beyond it; within 0.005 of a step it counts as on it.
TEST(ScaleFactorTest, AStepFromBetweenStepsGoesToTheNextStepBeyond)
{
    // 996/1000 is 0.004 from 1, so it moves on to 2 or down to 0.66; 994/1000 is 0.006 away, so
    // its step up is 1 itself. Ratios outside the range, 1/20 and 579/10, go to the nearest end in
    // both directions.
    const struct {
        Fraction from;
        Fraction up;
        Fraction down;
    } cases[] = {
        { { 1, 3 }, { 5, 10 }, { 5, 20 } },
        { { 4, 1 }, { 20, 5 }, { 15, 5 } },
        { { 1, 1 }, { 10, 5 }, { 33, 50 } },
        { { 1, 2 }, { 33, 50 }, { 33, 100 } },
        { { 1, 10 }, { 3, 25 }, { 5, 50 } },
        { { 1, 20 }, { 5, 50 }, { 5, 50 } },
        { { 579, 10 }, { 20, 5 }, { 20, 5 } },
        { { 3, 4 }, { 5, 5 }, { 33, 50 } },
        { { 996, 1000 }, { 10, 5 }, { 33, 50 } },
        { { 994, 1000 }, { 5, 5 }, { 33, 50 } },
        { { 1004, 1000 }, { 10, 5 }, { 33, 50 } },
        { { 1006, 1000 }, { 10, 5 }, { 5, 5 } },
    };
    for (const auto& c : cases) {
        const CScaleFactor scale(c.from.first, c.from.second);
        const std::string at = std::to_string(c.from.first) + "/" + std::to_string(c.from.second);
        EXPECT_EQ(Of(scale.NextStepUp()), c.up) << at;
        EXPECT_EQ(Of(scale.NextStepDown()), c.down) << at;
    }
}

TEST(ScaleFactorTest, ConversionsTruncateAndANullRatioDividesNothing)
{
    const CScaleFactor scale(3, 25);
    // 5 × 25 / 3 = 41.67 gives 41, and 41 × 3 / 25 = 4.92 gives 4, so a round trip can lose a
    // unit. Negative values are cut towards zero.
    EXPECT_EQ(scale.UnscaleInt(5), 41);
    EXPECT_EQ(scale.ScaleInt(41), 4);
    EXPECT_EQ(scale.ScaleInt(-41), -4);
    const POINT p = CScaleFactor(2, 3).ScalePoint({ 10, -10 });
    EXPECT_EQ(p.x, 6);
    EXPECT_EQ(p.y, -6);
    const SIZE s = CScaleFactor(2, 3).UnscaleSize({ 5, 7 });
    EXPECT_EQ(s.cx, 7);
    EXPECT_EQ(s.cy, 10);
    EXPECT_FLOAT_EQ(CScaleFactor(1, 3).ScaleFloat(1.5f), 0.5f);
    EXPECT_FLOAT_EQ(CScaleFactor(1, 3).UnscaleFloat(0.5f), 1.5f);
    // Unscaling divides by the numerator; when that is zero the value comes back unchanged.
    EXPECT_EQ(CScaleFactor(0, 5).UnscaleInt(9), 9);
    EXPECT_FLOAT_EQ(CScaleFactor(0, 5).UnscaleFloat(2.5f), 2.5f);
}

TEST(ScaleFactorTest, TheFitRatioIsTheSmallerSideAndAnEmptySideTakesTheFallback)
{
    const CScaleFactor fallback(1, 1);
    // The arguments come as two pairs, width then height: 300/600 against 100/400, and the smaller
    // ratio wins with its terms unreduced.
    EXPECT_EQ(Of(MakeFitScaleFactor(300, 600, 100, 400, fallback)), Fraction(100, 400));
    EXPECT_EQ(Of(MakeFitScaleFactor(100, 400, 300, 600, fallback)), Fraction(100, 400));
    // The fallback stands in for the unusable side and still takes part in the comparison: 1/1
    // loses to 300/600 here, but 1/4 wins two lines below.
    EXPECT_EQ(Of(MakeFitScaleFactor(0, 600, 300, 600, fallback)), Fraction(300, 600));
    EXPECT_EQ(Of(MakeFitScaleFactor(300, 0, 900, 600, fallback)), Fraction(1, 1));
    EXPECT_EQ(Of(MakeFitScaleFactor(300, 600, -1, 600, CScaleFactor(1, 4))), Fraction(1, 4));
    EXPECT_EQ(Of(MakeFitScaleFactor(0, 0, 0, 0, CScaleFactor(2, 3))), Fraction(2, 3));
    // Equal ratios: the height's.
    EXPECT_EQ(Of(MakeFitScaleFactor(200, 400, 100, 200, fallback)), Fraction(100, 200));
}

} // namespace
} // namespace editor::test
