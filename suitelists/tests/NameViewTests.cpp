/*
 * Checks the name line under a thumbnail, first as geometry and then as pixels. LayOutEditName is
 * called with plain numbers, while the views draw into a memory bitmap whose changed pixels are
 * counted. The drawing test runs CEditNameView before CPhotoNameView on the same white surface, so
 * the first must leave it untouched for the second count to mean anything.
 */
#include "suitelists/CBaseNameView.h"

#include "suitelists/CThumbImageCache.h"

#include "wingdi.h"

#include <gtest/gtest.h>

#include <vector>

using namespace suitelists;

namespace {

TEST(EditNameLineTest, MarksAndTextAreOneCentredLineOrStartAtTheLeftWhenTooWide)
{
    struct Case {
        int textWidth;
        bool editing;
        bool cloud;
        int editX, cloudX, textLeft, textRight;
    };
    // A row 100 wide from 10; marks 12 and 16 wide, each followed by 3 px.
    const Case cases[] = {
        { 40, false, false, 40, 40, 40, 80 }, // centred as a plain label
        { 40, true, false, 32, 47, 47, 87 },
        { 40, false, true, 30, 30, 49, 89 },
        { 40, true, true, 23, 38, 57, 97 },
        { 66, true, true, 10, 25, 44, 110 }, // exactly the row's width
        { 67, true, true, 10, 25, 44, 110 }, // one more: from the left, cut at the right
        { 200, false, false, 10, 10, 10, 110 },
    };
    for (const Case& c : cases) {
        // Packs the case into one number for the failure message: width 40 with both marks reads
        // 403.
        SCOPED_TRACE(c.textWidth * 10 + c.editing * 2 + c.cloud);
        // With both marks and text 40 wide the line takes 12 + 3 + 16 + 3 + 40 = 74, leaving 26 of
        // the row's 100. Half of that puts the edit mark at 10 + 13 = 23, the cloud mark at 38 and
        // the text at 57.
        const EditNameLine line = LayOutEditName({ 10, 0, 110, 20 }, c.textWidth, 12, 16, c.editing, c.cloud);
        // A mark's position counts only when the mark is shown; the table's value is otherwise not
        // compared.
        if (c.editing) {
            EXPECT_EQ(line.editX, c.editX);
        }
        if (c.cloud) {
            EXPECT_EQ(line.cloudX, c.cloudX);
        }
        EXPECT_EQ(line.text.left, c.textLeft);
        EXPECT_EQ(line.text.right, c.textRight);
        EXPECT_EQ(line.text.top, 0);
        EXPECT_EQ(line.text.bottom, 20);
    }
}

TEST(EditNameLineTest, WithoutTheMarkPicturesNothingIsWritten)
{
    CThumbImageCache::GetInstance().Unload(); // no package is open: the marks are missing
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 120;
    // A negative height makes the rows run from the top down.
    info.bmiHeader.biHeight = -40;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    auto* pixels = static_cast<uint32_t*>(bits);
    std::fill(pixels, pixels + 120 * 40, 0x00FFFFFFu);
    CEditNameView view;
    view.SetColor(RGB(0, 0, 0));
    view.Draw(dc, 0, 0, 120, 30, u"사진.jpg", 0);
    // GDI may batch drawing, so it is flushed before the bitmap's memory is read directly.
    GdiFlush();
    EXPECT_EQ(std::count(pixels, pixels + 120 * 40, 0x00FFFFFFu), 120 * 40);
    // The plain label writes the same name.
    CPhotoNameView plain;
    plain.SetColor(RGB(0, 0, 0));
    plain.Draw(dc, 0, 0, 120, 30, u"사진.jpg", 0);
    GdiFlush();
    // Fewer white pixels prove that this surface and name do produce visible text, so the
    // unchanged count above is not just a failed drawing.
    EXPECT_LT(std::count(pixels, pixels + 120 * 40, 0x00FFFFFFu), 120 * 40);
    // The bitmap must leave the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

} // namespace
