#include "suitelists/ThumbnailMaker.h"

#include <gtest/gtest.h>

#include <climits>

using namespace suitelists;

namespace {

using suitelists::ThumbnailMaker;
using Step = ThumbnailMaker::CellFit::Step;

TEST(ThumbnailMakerFit, FitsIntoTheBoxAndNeverGrows)
{
    struct Case {
        int width, height, box;
        LONG cx, cy;
    };
    const Case cases[] = {
        { 680, 340, 340, 340, 170 }, // wide: the width fills the box
        { 170, 680, 340, 85, 340 }, // tall: the height fills it
        { 340, 340, 340, 340, 340 }, // exactly the box
        { 200, 100, 340, 200, 100 }, // smaller: kept
        { 0, 50, 340, 1, 1 }, // no picture
        { 50, 0, 340, 1, 1 },
    };
    for (const Case& c : cases) {
        const SIZE fit = ThumbnailMaker::Fit(c.width, c.height, c.box, c.box);
        EXPECT_EQ(fit.cx, c.cx) << c.width << "x" << c.height;
        EXPECT_EQ(fit.cy, c.cy) << c.width << "x" << c.height;
    }
}

TEST(ThumbnailMakerFit, EncodeCapacityCoversWhole8By8BlocksAndHeaders)
{
    struct Case {
        int width, height, bytes;
    };
    const Case cases[] = {
        { 1, 1, 8 * 8 * 6 + 2048 },
        { 0, -5, 8 * 8 * 6 + 2048 }, // nothing still gets one block
        { 8, 8, 8 * 8 * 6 + 2048 },
        { 9, 8, 16 * 8 * 6 + 2048 }, // one column past a block takes another
        { 8, 9, 8 * 16 * 6 + 2048 },
        { 340, 255, 344 * 256 * 6 + 2048 },
        { 100000, 100000, INT_MAX }, // clamped, not wrapped
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThumbnailMaker::EncodeCapacity(c.width, c.height), c.bytes) << c.width << "x" << c.height;
}

TEST(ThumbnailMakerCells, PictureAreaOfACell)
{
    // The list's 150-pixel cells: box 129 x 105 with insets 10 and 14.
    const ThumbnailMaker::CellArea area = ThumbnailMaker::AreaOf(150, { 10, 14, 129, 105 });
    EXPECT_TRUE(area.inCells);
    EXPECT_EQ(area.width, 109);
    EXPECT_EQ(area.height, 76);
}

// The 109 x 76 picture area of the list's 150-pixel cells.
constexpr ThumbnailMaker::CellArea kArea { true, 109, 76 };
constexpr SIZE kCell { 150, 150 };

TEST(ThumbnailMakerCells, ALargeFileIsCutToTheAreasAspectAboutItsMiddleThenResized)
{
    struct Case {
        const char* name;
        SIZE bitmap;
        SIZE file;
        RECT crop;
    };
    const Case cases[] = {
        // 4:3 is narrower than the area's 109:76: cut top and bottom.
        { "four by three", { 340, 255 }, { 4000, 3000 }, { 0, 9, 340, 246 } },
        // 2:1 is wider: cut left and right.
        { "two by one", { 340, 170 }, { 2000, 1000 }, { 48, 0, 291, 170 } },
    };
    for (const Case& c : cases) {
        const ThumbnailMaker::CellFit plan = ThumbnailMaker::PlanCellFit(c.bitmap, {}, c.file, kCell, kArea);
        EXPECT_EQ(plan.step, Step::CropAndResize) << c.name;
        EXPECT_EQ(plan.crop.left, c.crop.left) << c.name;
        EXPECT_EQ(plan.crop.top, c.crop.top) << c.name;
        EXPECT_EQ(plan.crop.right, c.crop.right) << c.name;
        EXPECT_EQ(plan.crop.bottom, c.crop.bottom) << c.name;
        EXPECT_EQ(plan.size.cx, 109) << c.name;
        EXPECT_EQ(plan.size.cy, 76) << c.name;
    }
}

TEST(ThumbnailMakerCells, AFileLargerOnOneSideOnlyIsCutOnThatSide)
{
    struct Case {
        const char* name;
        SIZE bitmap;
        SIZE file;
        Step step;
        RECT crop;
    };
    const Case cases[] = {
        { "as large as the area", { 109, 76 }, { 109, 76 }, Step::Keep, {} },
        { "one column wider", { 110, 76 }, { 110, 76 }, Step::Crop, { 0, 0, 109, 76 } },
        { "wider, as high", { 200, 76 }, { 200, 76 }, Step::Crop, { 45, 0, 154, 76 } },
        { "higher, as wide", { 109, 200 }, { 109, 200 }, Step::Crop, { 0, 62, 109, 138 } },
        // A cut higher than the thumbnail keeps its whole height.
        { "a thin strip", { 340, 4 }, { 4000, 50 }, Step::Crop, { 115, 0, 224, 4 } },
        // One row higher than the area too: both sides, so cut and resized.
        { "wider and a row higher", { 200, 77 }, { 200, 77 }, Step::CropAndResize, {} },
    };
    for (const Case& c : cases) {
        const ThumbnailMaker::CellFit plan = ThumbnailMaker::PlanCellFit(c.bitmap, {}, c.file, kCell, kArea);
        EXPECT_EQ(plan.step, c.step) << c.name;
        if (c.step != Step::Crop)
            continue;
        EXPECT_EQ(plan.crop.left, c.crop.left) << c.name;
        EXPECT_EQ(plan.crop.top, c.crop.top) << c.name;
        EXPECT_EQ(plan.crop.right, c.crop.right) << c.name;
        EXPECT_EQ(plan.crop.bottom, c.crop.bottom) << c.name;
    }
}

TEST(ThumbnailMakerCells, OutsideTheListsFolderTheWholePictureFillsTheCellLessItsFrame)
{
    struct Case {
        SIZE bitmap;
        SIZE cell;
        SIZE size;
    };
    const Case cases[] = {
        { { 32, 16 }, { 72, 72 }, { 64, 32 } }, // 8 pixels of frame: 64 wide
        { { 16, 32 }, { 72, 40 }, { 16, 32 } }, // the height bounds it
        { { 32, 16 }, { 8, 8 }, { 1, 1 } }, // no room left: one pixel, never none
    };
    for (const Case& c : cases) {
        const ThumbnailMaker::CellFit plan = ThumbnailMaker::PlanCellFit(c.bitmap, {}, { 4000, 2000 }, c.cell, {});
        EXPECT_EQ(plan.step, Step::Resize);
        EXPECT_EQ(plan.size.cx, c.size.cx) << c.cell.cx << "x" << c.cell.cy;
        EXPECT_EQ(plan.size.cy, c.size.cy) << c.cell.cx << "x" << c.cell.cy;
    }
}

TEST(ThumbnailMakerCells, ACutIsCentredOnTheThumbnailNotOnItsStoredSize)
{
    // Decoded reduced (170 x 85) from a stored 340 x 170: the cut lies on the pixels at hand.
    const ThumbnailMaker::CellFit plan
        = ThumbnailMaker::PlanCellFit({ 170, 85 }, { 340, 170 }, { 2000, 76 }, kCell, kArea);
    ASSERT_EQ(plan.step, Step::Crop);
    EXPECT_EQ(plan.crop.left, 30);
    EXPECT_EQ(plan.crop.right, 139);
    EXPECT_EQ(plan.crop.top, 4);
    EXPECT_EQ(plan.crop.bottom, 80);
}

} // namespace
