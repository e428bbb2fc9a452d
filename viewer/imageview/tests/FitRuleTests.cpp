/*
 * Checks the arithmetic that places a photo in a view, and the percent steps of the zoom, with
 * plain numbers and no window. CreatePhotoCalcRect makes a rule from a fit kind and the photo's
 * previous rectangle; CalcRect then turns the area, the photo size and two change flags into the
 * new rectangle. The last scale and the pinned flag outlive the rule object that set them, so one
 * layout can influence the next. Tests that depend on them therefore start with ResetShared.
 */
#include "imageview/fit/CZPVPhotoCalcRect.h"
#include "imageview/page/ZoomSteps.h"

#include <gtest/gtest.h>

namespace viewer {

namespace {

// 4:3, like the 800 x 600 photos below, so those fit at exactly 0.5 with no border.
constexpr RECT kArea { 0, 0, 400, 300 };

// RECT is a plain struct without operator==, so EXPECT_EQ cannot compare two of them.
bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text(const RECT& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", "
        + std::to_string(r.bottom) + ")";
}

struct FitCase {
    const char* name;
    int kind;
    int iw, ih;
    int kindChanged, newPicture;
    RECT expected;
    // In each row this is the expected width divided by the photo's width, so it includes the
    // rounding of the rectangle: 226 / 300 for the portrait photo, where an exact fit would be 225
    // wide.
    double scale;
    int pinned; // -1: not checked
};

TEST(FitRules, WorkedCases)
{
    // The flags decide where an oversized photo lands. Width fit makes 300 x 400 into 400 x 532:
    // as a new picture its top is at 0, later it is centred at (300 - 532) / 2 = -116. Likewise
    // 1000 x 800 at original size starts at (0, 0) when new, but at (-300, -250) after a mere kind
    // change.
    const FitCase cases[] = {
        { "small photo at its own size", fitkind::kAutoFitIfBig, 100, 50, 1, 1, { 150, 125, 250, 175 }, 1.0, 0 },
        { "small photo enlarged", fitkind::kAutoFit, 100, 50, 1, 1, { 0, 50, 400, 250 }, 4.0, 0 },
        { "same aspect takes the height branch, if big", fitkind::kAutoFitIfBig, 800, 600, 1, 1, { 0, 0, 400, 300 },
            0.5, 0 },
        { "same aspect takes the height branch", fitkind::kAutoFit, 800, 600, 1, 1, { 0, 0, 400, 300 }, 0.5, 0 },
        { "portrait into landscape", fitkind::kAutoFit, 300, 400, 1, 1, { 87, 0, 313, 300 }, 226.0 / 300, 0 },
        { "width fit pins a new tall photo", fitkind::kWidthFit, 300, 400, 1, 1, { 0, 0, 400, 532 }, 400.0 / 300, 1 },
        { "width fit later reaches past both edges", fitkind::kWidthFit, 300, 400, 0, 0, { 0, -116, 400, 416 },
            400.0 / 300, -1 },
        { "height fit centres across", fitkind::kHeightFit, 300, 400, 1, 1, { 87, 0, 313, 300 }, 226.0 / 300, -1 },
        { "height fit pins a new wide photo", fitkind::kHeightFit, 800, 300, 1, 1, { 0, 0, 800, 300 }, 1.0, 1 },
        { "original size pins a large new photo", fitkind::kOriginal, 1000, 800, 1, 1, { 0, 0, 1000, 800 }, 1.0, 1 },
        { "original size centred after a kind change", fitkind::kOriginal, 1000, 800, 1, 0, { -300, -250, 700, 550 },
            1.0, -1 },
        { "original size small photo centred", fitkind::kOriginal, 100, 50, 1, 1, { 150, 125, 250, 175 }, 1.0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the scale and the flag could be left over from the previous row.
        CZPVPhotoCalcRect::ResetShared();
        auto rule = CreatePhotoCalcRect(c.kind, {});
        ASSERT_TRUE(rule);
        const RECT r = rule->CalcRect(kArea, c.iw, c.ih, 0.0, c.kindChanged, c.newPicture);
        EXPECT_TRUE(Same(r, c.expected)) << Text(r);
        EXPECT_TRUE(Same(rule->GetRect(), c.expected));
        EXPECT_DOUBLE_EQ(CZPVPhotoCalcRect::GetLastScale(), c.scale);
        if (c.pinned >= 0) {
            EXPECT_EQ(CZPVPhotoCalcRect::GetPinned(), c.pinned);
        }
    }
}

TEST(FitRules, AutoFitClearsThePinnedFlagAndWidthFitLeavesIt)
{
    CZPVPhotoCalcRect::ResetShared();
    CreatePhotoCalcRect(fitkind::kWidthFit, {})->CalcRect(kArea, 300, 400, 0, 1, 1);
    EXPECT_EQ(CZPVPhotoCalcRect::GetPinned(), 1);
    // 800 x 600 becomes 400 x 300 here and does not overflow, so the 1 read next is still the one
    // set by the tall photo before it.
    CreatePhotoCalcRect(fitkind::kWidthFit, {})->CalcRect(kArea, 800, 600, 0, 1, 1);
    EXPECT_EQ(CZPVPhotoCalcRect::GetPinned(), 1);
    CreatePhotoCalcRect(fitkind::kAutoFit, {})->CalcRect(kArea, 800, 600, 0, 1, 1);
    EXPECT_EQ(CZPVPhotoCalcRect::GetPinned(), 0);
}

TEST(FitRules, OriginalSizeFollowsThePannedRectangleOnLaterLayouts)
{
    // Only gaps are closed, each axis by itself. In the second row the left edge moves back by 20
    // to 0, and the bottom edge moves down by 100 from 200 to 300.
    struct Case {
        const char* name;
        RECT was;
        RECT expected;
    } const cases[] = {
        { "right edge left of the area's right edge", { -700, 0, 300, 800 }, { -600, 0, 400, 800 } },
        { "left edge right of the area's left edge", { 20, -600, 1020, 200 }, { 0, -500, 1000, 300 } },
        { "inside both edges stays", { -123, -45, 877, 755 }, { -123, -45, 877, 755 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rule = CreatePhotoCalcRect(fitkind::kOriginal, c.was);
        // With both flags 0 the rule starts from the rectangle given at creation instead of
        // placing the photo afresh.
        const RECT r = rule->CalcRect(kArea, 1000, 800, 0, 0, 0);
        EXPECT_TRUE(Same(r, c.expected)) << Text(r);
    }
}

TEST(FitRules, ZoomKeepsTheCentrePointThenCoversTheArea)
{
    // From scale 0.5 to 1.0 distances double around the area's centre (200, 150). In the second
    // row the centre is 50 from the photo's left edge, then 100, which would put the edge at 100;
    // that gap is closed to 0. In the third it is 310 below the top, then 620, giving top -470 and
    // bottom 130, so the photo moves down until its bottom is at 300.
    struct Case {
        const char* name;
        RECT was;
        double scale;
        RECT expected;
    } const cases[] = {
        { "centre point stays", { 0, 0, 400, 300 }, 1.0, { -200, -150, 600, 450 } },
        { "a gap at the left is closed", { 150, 0, 550, 300 }, 1.0, { 0, -150, 800, 450 } },
        { "a gap at the bottom is closed", { 0, -160, 400, 140 }, 1.0, { -200, -300, 600, 300 } },
        { "smaller than the area is centred", { 0, 0, 400, 300 }, 0.25, { 100, 75, 300, 225 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CZPVPhotoCalcRect::ResetShared();
        // The previous layout was a fit at scale 0.5.
        CreatePhotoCalcRect(fitkind::kAutoFit, {})->CalcRect(kArea, 800, 600, 0, 1, 1);
        // The expected rectangles rest on this starting scale, so a wrong one stops the test here.
        ASSERT_DOUBLE_EQ(CZPVPhotoCalcRect::GetLastScale(), 0.5);
        auto rule = CreatePhotoCalcRect(fitkind::kZoom, c.was);
        const RECT r = rule->CalcRect(kArea, 800, 600, c.scale, 0, 0);
        EXPECT_TRUE(Same(r, c.expected)) << Text(r);
        EXPECT_DOUBLE_EQ(CZPVPhotoCalcRect::GetLastScale(), c.scale);
    }
}

TEST(FitRules, ZoomOfANewPictureCentresAndPins)
{
    CZPVPhotoCalcRect::ResetShared();
    auto rule = CreatePhotoCalcRect(fitkind::kZoom, {});
    RECT r = rule->CalcRect(kArea, 800, 600, 1.5, 1, 1);
    // 800 x 600 at 1.5 overflows the area both ways, and a new picture then starts at the area's
    // top left corner.
    EXPECT_TRUE(Same(r, { 0, 0, 1200, 900 })) << Text(r);
    EXPECT_EQ(CZPVPhotoCalcRect::GetPinned(), 1);
    // A kind change without the new-picture flag centres without pinning.
    CZPVPhotoCalcRect::ResetShared();
    // The same rule object is used again; (400 - 1200) / 2 = -400 and (300 - 900) / 2 = -300.
    r = rule->CalcRect(kArea, 800, 600, 1.5, 1, 0);
    EXPECT_TRUE(Same(r, { -400, -300, 800, 600 })) << Text(r);
}

TEST(FitRules, ZoomFromAVanishingPreviousScaleNeedsNoDivision)
{
    CZPVPhotoCalcRect::ResetShared();
    // The last scale makes the previous width 0 pixels: the position comes from centring.
    CreatePhotoCalcRect(fitkind::kAutoFit, {})->CalcRect({ 0, 0, 1, 1 }, 800, 600, 0, 1, 1);
    auto rule = CreatePhotoCalcRect(fitkind::kZoom, { 0, 0, 1, 1 });
    // Centring alone gives (400 - 2) / 2 = 199 and (300 - 2) / 2 = 149.
    const RECT r = rule->CalcRect(kArea, 2, 2, 1.0, 0, 0);
    EXPECT_TRUE(Same(r, { 199, 149, 201, 151 })) << Text(r);
}

TEST(FitRules, KindsWithoutARuleAndEmptyPhotos)
{
    // For a kind it has no rule for, the factory returns null, so callers must test the result.
    for (int kind : { 0, -5, 2, -7 })
        EXPECT_FALSE(CreatePhotoCalcRect(kind, {})) << kind;
    CZPVPhotoCalcRect::ResetShared();
    auto rule = CreatePhotoCalcRect(fitkind::kAutoFit, {});
    // One zero side is enough for an all-zero rectangle, even though the height is 50.
    EXPECT_TRUE(Same(rule->CalcRect(kArea, 0, 50, 0, 1, 1), {}));
    EXPECT_DOUBLE_EQ(CZPVPhotoCalcRect::GetLastScale(), 0.0);
}

TEST(FitRules, SettingValuesMapToKinds)
{
    // Settings outside 0 to 4 get the same kind as setting 0.
    const std::pair<int, int> rows[]
        = { { 0, -1 }, { 1, -2 }, { 2, -3 }, { 3, -4 }, { 4, 1 }, { 5, -1 }, { 7, -1 }, { -1, -1 } };
    for (auto [setting, kind] : rows)
        EXPECT_EQ(fitkind::FromSetting(setting), kind) << setting;
}

TEST(ZoomSteps, SliderMapping)
{
    // Percentages beyond 10 to 400 go to the ends of the slider. The two mappings are not exact
    // inverses: 100 % sits at position 49, while position 49 gives 98 % and position 50 gives 100
    // %.
    const std::pair<int, int> toPos[] = { { 10, 0 }, { 100, 49 }, { 101, 50 }, { 400, 100 }, { 5, 0 }, { 1000, 100 },
        { 200, 66 }, { 396, 98 }, { 398, 100 } };
    for (auto [percent, pos] : toPos)
        EXPECT_EQ(zoomsteps::ZoomToSliderPos(percent), pos) << percent;
    // These values match 1.8 % per position up to 50 and 6 % above it, cut to whole numbers:
    // position 1 is 11.8, so 11, and position 51 is 106.
    const std::pair<int, int> toZoom[]
        = { { 0, 10 }, { 49, 98 }, { 50, 100 }, { 100, 400 }, { -3, 10 }, { 120, 400 }, { 1, 11 }, { 51, 106 } };
    for (auto [pos, percent] : toZoom)
        EXPECT_EQ(zoomsteps::SliderPosToZoom(pos), percent) << pos;
}

TEST(ZoomSteps, StepsStopAtTheLimits)
{
    EXPECT_EQ(zoomsteps::StepIn(395), 400);
    EXPECT_EQ(zoomsteps::StepIn(400), 400);
    EXPECT_EQ(zoomsteps::StepIn(390), 400);
    // The default step is 10, so 389 is the last value here that takes a whole step without
    // reaching the limit of 400.
    EXPECT_EQ(zoomsteps::StepIn(389), 399);
    EXPECT_EQ(zoomsteps::StepOut(15), 10);
    EXPECT_EQ(zoomsteps::StepOut(10), 10);
    EXPECT_EQ(zoomsteps::StepOut(100, 25), 75);
    EXPECT_EQ(zoomsteps::ClampPercent(9), 10);
    EXPECT_EQ(zoomsteps::ClampPercent(401), 400);
    EXPECT_EQ(zoomsteps::ClampPercent(0), 10);
}

} // namespace

} // namespace viewer
