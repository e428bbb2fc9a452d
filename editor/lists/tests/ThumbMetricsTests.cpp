/*
 * Covers the table that turns a thumbnail cell's width into layout measurements and image paths.
 * SetCellWidth picks a row, GetMetrics returns that row, and the path getters build package paths
 * from the row's key. Until a width is set they give empty paths and no image.
 */
#include "lists/metrics/ThumbMetrics.h"

#include <gtest/gtest.h>

using editorlists::ThumbMetrics;
using skin::ThumbCellMetrics;

namespace {

TEST(ThumbMetricsTest, ACellSizeTakesTheLastRowNotAboveIt)
{
    struct Case {
        int size;
        ThumbCellMetrics row;
    };
    // A width between two rows falls back to the lower one: 208 still uses row 201, while 209 has
    // a row of its own. Below the first row there is nothing to fall back to, so 87 takes row 88;
    // above the last, 340 takes 265.
    const Case cases[] = {
        { 87, { 88, 5, 11, 82, 71, 8, 2, 154, 154, 8, 2 } },
        { 88, { 88, 5, 11, 82, 71, 8, 2, 154, 154, 8, 2 } },
        { 153, { 145, 10, 14, 129, 105, 11, 10, 154, 154, 11, 10 } },
        { 154, { 154, 10, 15, 138, 111, 11, 10, 154, 154, 11, 10 } },
        { 161, { 161, 10, 15, 145, 118, 14, 11, 201, 201, 14, 11 } },
        { 208, { 201, 10, 17, 185, 150, 14, 14, 201, 201, 14, 14 } },
        { 209, { 209, 10, 18, 193, 158, 17, 16, 265, 265, 17, 16 } },
        { 340, { 265, 10, 20, 249, 202, 17, 22, 265, 265, 17, 22 } },
    };
    ThumbMetrics metrics;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        metrics.SetCellWidth(c.size);
        EXPECT_EQ(metrics.GetMetrics(), c.row);
    }
    EXPECT_EQ(ThumbMetrics::Rows().size(), 22u);
}

TEST(ThumbMetricsTest, PathsFollowTheChosenRowsKey)
{
    ThumbMetrics metrics;
    // Before a size is chosen nothing is drawn.
    EXPECT_TRUE(metrics.GetPath(ThumbMetrics::kSlotFolder).empty());
    EXPECT_TRUE(metrics.GetDigitPath(3, ThumbMetrics::kSlotCountDigits).empty());
    EXPECT_EQ(metrics.GetImage(ThumbMetrics::kSlotFolder), nullptr);

    const std::u16string base = u"/Assets/Images/Main/ThumnailList/Folder/";
    // Width 160 leads to the key 154, so paths that depend on the size hold 154, not 160. The
    // archive icons and drag and drop digits have one folder for all sizes, and an archive's own
    // icon repeats the key as folder and file name.
    metrics.SetCellWidth(160);
    EXPECT_EQ(metrics.GetPath(ThumbMetrics::kSlotCountDigits), base + u"Number/154/");
    EXPECT_EQ(metrics.GetPath(ThumbMetrics::kSlotFolderSelected), base + u"Folder/select/154.png");
    EXPECT_EQ(metrics.GetPath(ThumbMetrics::kSlotArchiveIcons), base + u"Compression/Icon/");
    EXPECT_EQ(metrics.GetPath(ThumbMetrics::kSlotTifDigits), base + u"TifNumber/154/");
    EXPECT_EQ(metrics.GetDigitPath(7, ThumbMetrics::kSlotTifDigits), base + u"TifNumber/154/7.png");
    EXPECT_EQ(metrics.GetDigitPath(2, ThumbMetrics::kSlotDragAndDrop), base + u"DragAndDrop/2.png");
    EXPECT_EQ(metrics.GetArchiveIconPath(u"zip"), base + u"Compression/Icon/zip/154/154.png");
    EXPECT_TRUE(metrics.GetPath(ThumbMetrics::kSlotCount).empty());
}

} // namespace
