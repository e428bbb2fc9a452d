// 8- and 16-bit DIB sections: drawing through the 32-bit shadow and reading them back.

#include "wingdi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The table follows the header directly, so the struct can stand in for a BITMAPINFO that has room
// for 256 colours; BITMAPINFO itself declares a single entry.
struct DibInfo {
    BITMAPINFOHEADER header {};
    DWORD table[256] {};
    BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

// The table is a palette at 8 bits and the red, green and blue masks under BI_BITFIELDS; it must
// hold at most 256 entries. The caller deletes the bitmap, and bits points into its pixel memory.
HBITMAP MakeDib(int width, int height, int bpp, DWORD compression, std::vector<DWORD> table, uint8_t** bits)
{
    DibInfo info;
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height; // bottom-up
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bpp);
    info.header.biCompression = compression;
    info.header.biClrUsed = bpp == 8 ? static_cast<DWORD>(table.size()) : 0;
    std::copy(table.begin(), table.end(), info.table);
    return CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, reinterpret_cast<void**>(bits), nullptr, 0);
}

} // namespace

TEST(GdiDibDepth, EightBitSectionDrawsThroughItsColourTable)
{
    uint8_t* bits = nullptr;
    // Entry 3 repeats entry 0's colour: an untouched index 3 must survive a drawing call.
    HBITMAP bm = MakeDib(4, 2, 8, BI_RGB, { 0x000000, 0xFF0000, 0x0000FF, 0x000000 }, &bits);
    ASSERT_NE(bm, nullptr);
    // Four one-byte pixels fill a DWORD-aligned row without padding, so the two rows take the 8
    // bytes compared below.
    int stride = 4;
    bits[0] = 3; // bottom row, x 0
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 0, 0));
    SetPixel(dc, 1, 0, RGB(250, 5, 5)); // nearest: red (entry 1)
    SetPixel(dc, 2, 0, RGB(0, 0, 200)); // nearest: blue (entry 2)
    // The section is bottom-up, so y 0 is the second row in memory: x 1 lies at byte 1 * 4 + 1 =
    // 5.
    EXPECT_EQ(bits[1 * stride + 1], 1);
    EXPECT_EQ(bits[1 * stride + 2], 2);
    EXPECT_EQ(bits[0], 3);
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 0, 0));

    DibInfo read;
    read.header.biSize = sizeof(BITMAPINFOHEADER);
    // With null bits the call fills in the header, and its biSizeImage then sizes the buffer for
    // the second call.
    ASSERT_EQ(GetDIBits(dc, bm, 0, 2, nullptr, read.get(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(read.header.biBitCount, 8);
    std::vector<uint8_t> out(read.header.biSizeImage);
    ASSERT_EQ(GetDIBits(dc, bm, 0, 2, out.data(), read.get(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(std::memcmp(out.data(), bits, 8), 0);
    EXPECT_EQ(read.header.biClrUsed, 4u);
    // Table entries hold red in the high colour byte, 0xFF0000, whereas RGB(255, 0, 0) is
    // 0x0000FF.
    EXPECT_EQ(read.table[1], 0xFF0000u);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
}

TEST(GdiDibDepth, SixteenBitSectionsKeepTheirLayout)
{
    struct Case {
        DWORD compression;
        std::vector<DWORD> masks;
        uint16_t red; // pure red in the section's own layout
    };
    const Case cases[] = {
        { BI_RGB, {}, 0x7C00 },
        { BI_BITFIELDS, { 0xF800, 0x07E0, 0x001F }, 0xF800 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.red);
        uint8_t* bits = nullptr;
        HBITMAP bm = MakeDib(2, 1, 16, c.compression, c.masks, &bits);
        ASSERT_NE(bm, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bm);
        SetPixel(dc, 1, 0, RGB(255, 0, 0));
        // Pixel 1 starts at byte 2, low byte first: 0x7C00 is stored as 00 then 7C.
        EXPECT_EQ(bits[2] | (bits[3] << 8), c.red);
        EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 0, 0));

        DibInfo read;
        read.header.biSize = sizeof(BITMAPINFOHEADER);
        ASSERT_EQ(GetDIBits(dc, bm, 0, 1, nullptr, read.get(), DIB_RGB_COLORS), 1);
        EXPECT_EQ(read.header.biBitCount, 16);
        EXPECT_EQ(read.header.biCompression, c.compression);
        std::vector<uint8_t> out(read.header.biSizeImage);
        ASSERT_EQ(GetDIBits(dc, bm, 0, 1, out.data(), read.get(), DIB_RGB_COLORS), 1);
        EXPECT_EQ(out[2] | (out[3] << 8), c.red);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bm);
    }
    // Other 16-bit layouts are refused.
    uint8_t* bits = nullptr;
    // These masks put red in the low five bits and blue in the high five, the reverse of the
    // accepted 5-6-5 order.
    EXPECT_EQ(MakeDib(2, 1, 16, BI_BITFIELDS, { 0x001F, 0x07E0, 0xF800 }, &bits), nullptr);
}
