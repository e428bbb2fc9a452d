/*
 * Checks the device-independent bitmap that the picture class hands to the clipboard, in three
 * stages. The first test packs a plain GDI bitmap, the second packs regions of a turned picture,
 * and the third sends such a region through the real clipboard. Unpack turns a global memory block
 * into a Dib and frees it, then At reads single pixels from that copy. Since Unpack takes
 * ownership, a block that belongs to the clipboard has to be duplicated first.
 */
#include "content/bitmap/CZPLeadBitmap.h"
#include "BitmapFiles.h"
#include "bitmap/ClipboardDib.h"

#include "TempEnv.h"

#include "wingdi.h"
#include "winmem.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace content;

using namespace bitmap_test;
namespace fs = std::filesystem;

namespace {

// A plain copy of a packed DIB, so checks can go on after the global block is freed. blockSize is
// what GlobalSize reported and includes the header.
struct Dib {
    BITMAPINFOHEADER header {};
    std::vector<uint8_t> bits;
    size_t blockSize { 0 };
};

// Reads and frees a CF_DIB block.
Dib Unpack(HGLOBAL block)
{
    Dib out;
    out.blockSize = GlobalSize(block);
    const auto* base = static_cast<const uint8_t*>(GlobalLock(block));
    std::memcpy(&out.header, base, sizeof(out.header));
    // Everything behind the header is taken as pixels, which holds because a 32-bit BI_RGB block
    // has no colour table.
    out.bits.assign(base + sizeof(BITMAPINFOHEADER), base + out.blockSize);
    GlobalUnlock(block);
    GlobalFree(block);
    return out;
}

// Expects 32-bit pixels, a positive height and coordinates inside the picture. In the 5 x 3
// bitmap, (0, 0) is in the last stored row, so it starts at byte 20 * 2 = 40. Bytes are stored
// blue, green, red, hence the reversed indexes.
COLORREF At(const Dib& dib, int x, int y)
{
    // Rows run bottom up.
    const size_t line = size_t(dib.header.biWidth) * 4;
    const uint8_t* p = dib.bits.data() + line * size_t(dib.header.biHeight - 1 - y) + size_t(x) * 4;
    return RGB(p[2], p[1], p[0]);
}

TEST(ClipboardDib, HeaderAndBottomUpRowsOfAScreenBitmap)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP ddb = CreateCompatibleBitmap(dc, 5, 3);
    HGDIOBJ old = SelectObject(dc, ddb);
    const RECT top { 0, 0, 5, 1 };
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &top, red);
    DeleteObject(red);
    // The bitmap must leave the DC before it is packed, because GDI does not read the bits of a
    // bitmap that is still selected.
    SelectObject(dc, old);
    DeleteDC(dc);

    HGLOBAL block = CreatePackedDIB(ddb, BI_RGB);
    ASSERT_NE(block, nullptr);
    const Dib dib = Unpack(block);
    EXPECT_EQ(dib.header.biSize, 40u);
    EXPECT_EQ(dib.header.biWidth, 5);
    EXPECT_EQ(dib.header.biHeight, 3);
    EXPECT_EQ(dib.header.biPlanes, 1);
    EXPECT_EQ(dib.header.biBitCount, 32);
    EXPECT_EQ(dib.header.biCompression, BI_RGB);
    EXPECT_EQ(dib.header.biSizeImage, 5u * 4 * 3);
    // 32 bits: no colour table, the rows straight after the header.
    EXPECT_EQ(dib.blockSize, 40u + 5 * 4 * 3);
    EXPECT_EQ(At(dib, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(At(dib, 4, 2), RGB(0, 0, 0));
    EXPECT_EQ(dib.bits[0], 0); // the first stored row is the bottom one

    // Another compression than BI_RGB, or no bitmap at all, gives null instead of a block.
    EXPECT_EQ(CreatePackedDIB(ddb, BI_BITFIELDS), nullptr);
    EXPECT_EQ(CreatePackedDIB(nullptr, BI_RGB), nullptr);
    DeleteObject(ddb);
}

class LeadBitmapClipboardTest : public glimmora::test::TempEnvTest { };

TEST_F(LeadBitmapClipboardTest, TheDibHoldsTheRegionAsShownAndScaled)
{
    const fs::path path = root() / "o.jpg";
    ASSERT_TRUE(Write(path, Marked(48, 32), FILE_JPEG, 24));
    // Orientation 6 shows the stored 48 x 32 picture turned clockwise, 32 wide and 48 high. Stored
    // (3, 3) in the red mark appears at x = 31 - 3 = 28, y = 3.
    ASSERT_EQ(LtWriteFileOrientation(U16(path).c_str(), 6), LT_SUCCESS);
    BitmapPtr b = CreateBitmapObject(1);
    ASSERT_TRUE(b->LoadFile(U16(path).c_str(), 1));
    auto* lead = dynamic_cast<CZPLeadBitmap*>(b.get());

    const Dib whole = Unpack(lead->CreateClipboardDIB(nullptr, 1, 1.0));
    EXPECT_EQ(whole.header.biWidth, 32);
    EXPECT_EQ(whole.header.biHeight, 48);
    EXPECT_TRUE(Near(At(whole, 28, 3), kRed));
    EXPECT_TRUE(Near(At(whole, 28, 44), kGreen));

    // The region is in shown coordinates, and 16 pixels at zoom 1.5 give 24. Zoomed pixel (20, 4)
    // comes from about (29, 2), inside the red mark.
    const RECT corner { 16, 0, 32, 16 };
    const Dib zoomed = Unpack(lead->CreateClipboardDIB(&corner, 0, 1.5));
    EXPECT_EQ(zoomed.header.biWidth, 24);
    EXPECT_EQ(zoomed.header.biHeight, 24);
    EXPECT_EQ(zoomed.header.biSizeImage, 24u * 4 * 24);
    EXPECT_TRUE(Near(At(zoomed, 20, 4), kRed));
    EXPECT_TRUE(Near(At(zoomed, 4, 20), kGrey));

    // Left edge 40 is beyond the shown width of 32, so nothing remains to copy.
    const RECT outside { 40, 0, 50, 10 };
    EXPECT_EQ(lead->CreateClipboardDIB(&outside, 1, 1.0), nullptr);
    EXPECT_EQ(lead->CreateClipboardDIB(&corner, 0, 0.0), nullptr);
    CZPLeadBitmap empty;
    EXPECT_EQ(empty.CreateClipboardDIB(nullptr, 1, 1.0), nullptr);
}

TEST_F(LeadBitmapClipboardTest, CopyPutsThePixelsOnTheClipboardAsADib)
{
    const fs::path path = root() / "c.jpg";
    ASSERT_TRUE(Write(path, Marked(48, 32), FILE_JPEG, 24));
    ASSERT_EQ(LtWriteFileOrientation(U16(path).c_str(), 6), LT_SUCCESS);
    BitmapPtr b = CreateBitmapObject(1);
    ASSERT_TRUE(b->LoadFile(U16(path).c_str(), 1));

    const RECT corner { 16, 0, 32, 16 };
    ASSERT_TRUE(b->CopyToClipboard(&corner, 0, 1.5));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_DIB);
    ASSERT_NE(data, nullptr);
    // Copy the block out: the clipboard keeps its own.
    const SIZE_T size = GlobalSize(data);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(copy), GlobalLock(data), size);
    GlobalUnlock(data);
    GlobalUnlock(copy);
    CloseClipboard();
    // Unpack frees this duplicate; passing it the handle from GetClipboardData would free memory
    // the clipboard still owns.
    const Dib dib = Unpack(copy);
    EXPECT_EQ(dib.header.biWidth, 24);
    EXPECT_EQ(dib.header.biHeight, 24);
    EXPECT_TRUE(Near(At(dib, 20, 4), kRed));
    EXPECT_TRUE(Near(At(dib, 4, 20), kGrey));

    // Nothing to copy, or a clipboard held by another window: the clipboard stays as it was.
    const RECT outside { 40, 0, 50, 10 };
    EXPECT_FALSE(b->CopyToClipboard(&outside, 1, 1.0));
    // An open clipboard belongs to one window at a time, so while this one holds it the copy must
    // report failure.
    HWND holder = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(OpenClipboard(holder));
    EXPECT_FALSE(b->CopyToClipboard(nullptr, 1, 1.0));
    CloseClipboard();
    DestroyWindow(holder);
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The block of the first, successful copy is still there with its old size.
    EXPECT_EQ(GlobalSize(GetClipboardData(CF_DIB)), size);
    EmptyClipboard();
    CloseClipboard();
}

} // namespace
