// The thumbnail cell table: each named slot's asset path at a width, the row a width selects
// and the paths past the last slot.

#include "cells/CThumbCellLayout.h"

#include <gtest/gtest.h>

#include <string>

using namespace skin;

namespace {

const std::u16string kBase = u"/Assets/Images/Main/ThumnailList/Folder/";

} // namespace

// Every slot by its name, at a width of the middle set (key 169, digit and icon set 201).
TEST(ThumbCellLayout, EachNamedSlotHasItsOwnFolder)
{
    struct Case {
        CThumbCellLayout::Slot slot;
        std::u16string path;
    };
    const Case cases[] = {
        { CThumbCellLayout::kSlotCountDigits, kBase + u"Number/201/" },
        { CThumbCellLayout::kSlotFolder, kBase + u"Folder/169.png" },
        { CThumbCellLayout::kSlotFolderSelected, kBase + u"Folder/select/169.png" },
        { CThumbCellLayout::kSlotFolderOverlay, kBase + u"img Folder/169.png" },
        { CThumbCellLayout::kSlotFolderOverlaySelected, kBase + u"img Folder/select/169.png" },
        { CThumbCellLayout::kSlotUpFolder, kBase + u"Upfolder/169.png" },
        { CThumbCellLayout::kSlotUpFolderSelected, kBase + u"Upfolder/select/169.png" },
        { CThumbCellLayout::kSlotArchiveBox, kBase + u"Compression/Back/169.png" },
        { CThumbCellLayout::kSlotArchiveBoxSelected, kBase + u"Compression/Back/select/169.png" },
        { CThumbCellLayout::kSlotArchiveIcons, kBase + u"Compression/Icon/" },
        { CThumbCellLayout::kSlotDragAndDrop, kBase + u"DragAndDrop/" },
        { CThumbCellLayout::kSlotTifDigits, kBase + u"TifNumber/201/" },
    };
    CThumbCellLayout layout;
    layout.SetCellWidth(176);
    ASSERT_EQ(CThumbCellLayout::kSlotCount, 12);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << unsigned(c.slot));
        EXPECT_EQ(layout.GetPath(c.slot), c.path);
    }
    EXPECT_EQ(layout.GetPath(12), u"") << "past the last slot";
    EXPECT_EQ(layout.GetDigitPath(0, CThumbCellLayout::kSlotTifDigits), kBase + u"TifNumber/201/0.png");
    EXPECT_EQ(layout.GetDigitPath(9, CThumbCellLayout::kSlotCountDigits), kBase + u"Number/201/9.png");
    EXPECT_EQ(layout.GetDigitPath(9, 12), u"");
    EXPECT_EQ(layout.GetArchiveIconPath(u"7Z"), kBase + u"Compression/Icon/7Z/201/201.png");
}
