// Icons and cursors keep their transparency: alpha channels, AND masks and PNG entries, built
// byte by byte; damaged directories and entries are refused.

#include <gtest/gtest.h>

#include <functional>

#include "PngFiles.h"
#include "TempEnv.h"
#include "ltfil.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, as the ICO and BMP fields are stored. Bits above the sixteenth are dropped.
void Put16(Bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v)
{
    Put16(b, v & 0xFFFF), Put16(b, v >> 16);
}

constexpr int kW = 5; // odd, so rows and mask rows are padded
constexpr int kH = 3;

uint8_t Blue(int x, int y)
{
    return uint8_t(20 + 40 * x + y);
}
uint8_t Green(int x, int y)
{
    return uint8_t(200 - 30 * y - x);
}
uint8_t Red(int x, int y)
{
    return uint8_t(7 * x + 11 * y);
}
// Runs from 0 at pixel 0,0 to 206 at 4,2, so it never reaches the 255 that FromMask gives an
// opaque pixel: reading the wrong source of transparency shows up.
uint8_t Alpha(int x, int y)
{
    return uint8_t(x * 50 + y * 3);
}
bool Masked(int x, int y)
{
    return (x + y) % 3 == 0;
} // AND bit 1: transparent

// A BMP entry: header with doubled height, palette, bottom-up colour rows, then the AND mask.
Bytes BmpEntry(int bits, bool zeroAlpha, bool withMask)
{
    Bytes b;
    // The height field counts the colour rows and the mask rows together, 6 for a 3-row picture,
    // and stays doubled even when withMask is false.
    Put32(b, 40), Put32(b, kW), Put32(b, 2 * kH), Put16(b, 1), Put16(b, uint32_t(bits));
    // The fifth value, 32 bytes into the header, is the palette count: 15 at 8 bits, one colour
    // for each pixel.
    Put32(b, 0), Put32(b, 0), Put32(b, 0), Put32(b, 0), Put32(b, bits == 8 ? kW * kH : 0), Put32(b, 0);
    if (bits == 8)
        for (int i = 0; i < kW * kH; ++i) { // one palette entry per pixel
            const int x = i % kW, y = i / kW;
            b.push_back(Blue(x, y)), b.push_back(Green(x, y)), b.push_back(Red(x, y)), b.push_back(0);
        }
    // The bottom row is stored first, but palette entries run from the top, so the first 8-bit row
    // written holds indices 10 to 14.
    for (int y = kH - 1; y >= 0; --y) {
        const size_t start = b.size();
        for (int x = 0; x < kW; ++x) {
            if (bits == 8) {
                b.push_back(uint8_t(y * kW + x));
                continue;
            }
            b.push_back(Blue(x, y)), b.push_back(Green(x, y)), b.push_back(Red(x, y));
            if (bits == 32)
                b.push_back(zeroAlpha ? 0 : Alpha(x, y));
        }
        // Padding is counted from the start of the row. Five pixels take 15 bytes at 24 bits and
        // grow to 16, or 5 at 8 bits and grow to 8; at 32 bits the 20 bytes need none.
        while ((b.size() - start) % 4)
            b.push_back(0);
    }
    if (withMask)
        for (int y = kH - 1; y >= 0; --y) {
            // The leftmost pixel is the highest bit. Row 0 masks x 0 and 3, giving 0x90; row 1
            // gives 0x20 and row 2 gives 0x48. Three zero bytes then fill the row to four.
            uint8_t bitsOfRow = 0;
            for (int x = 0; x < kW; ++x)
                if (Masked(x, y))
                    bitsOfRow |= uint8_t(0x80 >> x);
            b.push_back(bitsOfRow), b.push_back(0), b.push_back(0), b.push_back(0);
        }
    return b;
}

// Lays out the 6-byte header, one 16-byte directory entry for each blob, then the blobs in the
// same order. Every directory entry says 5x3, and 32 bits for an icon, whatever its blob really
// holds.
Bytes Icon(const std::vector<Bytes>& entries, uint16_t type = 1)
{
    Bytes b;
    Put16(b, 0), Put16(b, type), Put16(b, uint32_t(entries.size()));
    // The first blob starts right after the directory: at 22 with one entry, at 38 with two.
    uint32_t offset = uint32_t(6 + 16 * entries.size());
    for (const Bytes& e : entries) {
        b.push_back(kW), b.push_back(kH), b.push_back(0), b.push_back(0);
        Put16(b, type == 2 ? 2 : 1), Put16(b, type == 2 ? 1 : 32); // a cursor's hot spot
        Put32(b, uint32_t(e.size())), Put32(b, offset);
        offset += uint32_t(e.size());
    }
    for (const Bytes& e : entries)
        b.insert(b.end(), e.begin(), e.end());
    return b;
}

struct Want {
    int32_t width, height;
    std::function<uint32_t(int, int)> rgb; // RGB() of the pixel
    std::function<uint8_t(int, int)> alpha;
};

// RGB() keeps red in the low byte: pixel 1,0 has red 7, green 199 and blue 60, so it is 0x3CC707.
uint32_t Colour(int x, int y)
{
    return RGB(Red(x, y), Green(x, y), Blue(x, y));
}
uint8_t FromMask(int x, int y)
{
    return Masked(x, y) ? 0 : 255;
}

// Checks that the information call and the load agree on size, depth and alpha, then compares
// every pixel. A failed ASSERT leaves only this helper, so a caller's loop goes on to its next
// case.
void ExpectIcon(const Bytes& file, const Want& want)
{
    LTFILEINFO info {};
    ASSERT_EQ(LtFileInfoMemory(file.data(), &info, file.size(), 0, nullptr), LT_SUCCESS);
    EXPECT_EQ(info.Width, want.width);
    EXPECT_EQ(info.Height, want.height);
    EXPECT_EQ(info.BitsPerPixel, 32);
    EXPECT_TRUE(info.Flags & FILEINFO_HAS_ALPHA);
    LTBITMAP b;
    ASSERT_EQ(
        LtLoadMemory(file.data(), &b, 0, ORDER_BGR, 0, nullptr, nullptr, file.size(), nullptr, nullptr), LT_SUCCESS);
    EXPECT_EQ(b.BitsPerPixel, 32);
    ASSERT_EQ(b.Width, want.width);
    ASSERT_EQ(b.Height, want.height);
    int wrong = 0;
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x) {
            uint8_t alpha = 0;
            // The row comes before the column in this call, unlike the x, y order of the Want
            // functions.
            const COLORREF got = LtGetPixelColor(&b, y, x, &alpha);
            const uint8_t wantAlpha = want.alpha(x, y);
            // Fully transparent pixels may carry any colour.
            if (((wantAlpha != 0 && got != want.rgb(x, y)) || alpha != wantAlpha) && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << x << "," << y << ": got " << std::hex << got << " alpha " << std::dec
                              << int(alpha) << ", want " << std::hex << want.rgb(x, y) << " alpha " << std::dec
                              << int(wantAlpha);
        }
    EXPECT_EQ(wrong, 0);
    LtFreeBitmap(&b);
}

class IcoTest : public glimmora::test::TempEnvTest { };

TEST_F(IcoTest, BmpEntriesKeepTheirTransparency)
{
    struct Case {
        const char* name;
        Bytes file;
        std::function<uint8_t(int, int)> alpha;
    };
    const Case cases[] = {
        { "32-bit with alpha (mask ignored)", Icon({ BmpEntry(32, false, true) }), Alpha },
        { "32-bit with alpha, no mask", Icon({ BmpEntry(32, false, false) }), Alpha },
        { "32-bit with zero alpha takes the mask", Icon({ BmpEntry(32, true, true) }), FromMask },
        { "24-bit with mask", Icon({ BmpEntry(24, false, true) }), FromMask },
        { "8-bit palette with mask", Icon({ BmpEntry(8, false, true) }), FromMask },
        { "cursor, 24-bit with mask", Icon({ BmpEntry(24, false, true) }, 2), FromMask },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectIcon(c.file, { kW, kH, Colour, c.alpha });
    }
}

// Icon writes the same size and 32 bits for both directory entries, so the depth can only be
// learned from the BMP headers. Both orders are tried, so neither taking the first entry nor the
// last would pass.
TEST_F(IcoTest, TheDeepestOfSameSizedEntriesIsRead)
{
    // The 24-bit entry comes first; the 32-bit one, with its own alpha, wins.
    ExpectIcon(Icon({ BmpEntry(24, false, true), BmpEntry(32, false, true) }), { kW, kH, Colour, Alpha });
    ExpectIcon(Icon({ BmpEntry(32, false, true), BmpEntry(8, false, true) }), { kW, kH, Colour, Alpha });
}

TEST_F(IcoTest, PngEntriesGoThroughThePngReader)
{
    const png_test::Case rgba { "rgba8", png_test::kRgbAlpha, 8, false, false };
    // The directory gives 5x3 for the PNG as well, so the expected size can come only from the PNG
    // data.
    const Bytes file = Icon({ BmpEntry(24, false, true), png_test::Encode(rgba) }); // larger: 11x7
    ExpectIcon(file,
        { png_test::kWidth, png_test::kHeight,
            [&](int x, int y) {
                auto p = png_test::Expected(rgba, x, y);
                return uint32_t(RGB(p.r, p.g, p.b));
            },
            [&](int x, int y) { return png_test::Expected(rgba, x, y).a; } });
}

TEST_F(IcoTest, DamagedIconsAreRefused)
{
    const Bytes good = Icon({ BmpEntry(24, false, true) });
    // Where the BMP header starts: its width is at +4, its doubled height at +8 and its palette
    // count at +32. In the directory entry before it, the blob's size is at byte 14 and its offset
    // at 18.
    const size_t entryAt = 6 + 16;
    // Each change is made to a fresh copy, so a case carries one kind of damage only.
    auto with = [&](std::function<void(Bytes&)> change) {
        Bytes b = good;
        change(b);
        return b;
    };
    auto set32 = [](Bytes& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
    };
    struct Case {
        const char* name;
        Bytes file;
    };
    // The good file is 122 bytes: 22 of directory, then a 100-byte entry. A size of 101 therefore
    // ends one byte too far. With the count set to 3, the second directory entry falls on the BMP
    // header and reads as 6 bytes at offset 0x180001. Height 7 cannot be halved into colour and
    // mask rows.
    const Case cases[] = {
        { "cut inside the directory", Bytes(good.begin(), good.begin() + 14) },
        { "cut inside the pixels", Bytes(good.begin(), good.end() - 20) },
        { "size one byte past the end", with([&](Bytes& b) { set32(b, 14, uint32_t(good.size() - entryAt + 1)); }) },
        { "offset past the end", with([&](Bytes& b) { set32(b, 18, uint32_t(good.size() + 1)); }) },
        { "offset inside the directory", with([&](Bytes& b) { set32(b, 18, 6); }) },
        { "more entries than written", with([&](Bytes& b) { b[4] = 3; }) },
        { "huge width", with([&](Bytes& b) { set32(b, entryAt + 4, 0x40000000); }) },
        { "negative height", with([&](Bytes& b) { set32(b, entryAt + 8, uint32_t(-2 * kH)); }) },
        { "odd height", with([&](Bytes& b) { set32(b, entryAt + 8, 2 * kH + 1); }) },
        { "header larger than the entry", with([&](Bytes& b) { set32(b, entryAt, 0x10000); }) },
        { "8-bit index past the palette",
            [] {
                Bytes b = Icon({ BmpEntry(8, false, true) });
                // Lowers the palette count from 15 to 14 while the pixels still use index 14.
                b[6 + 16 + 32] = kW * kH - 1;
                return b;
            }() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LTFILEINFO info {};
        LTBITMAP b;
        const int infoResult = LtFileInfoMemory(c.file.data(), &info, c.file.size(), 0, nullptr);
        const int loadResult
            = LtLoadMemory(c.file.data(), &b, 0, ORDER_BGR, 0, nullptr, nullptr, c.file.size(), nullptr, nullptr);
        EXPECT_LT(loadResult, 0);
        // A refused load must not leave pixels behind in the caller's bitmap.
        EXPECT_FALSE(LtIsAllocated(&b));
        // The case is picked out by its name, so the two strings must change together. Its
        // directory and header look sound, so the information call is not checked.
        if (std::string(c.name) != "8-bit index past the palette") {
            EXPECT_LT(infoResult, 0); // the directory or header alone shows the damage
        }
    }
}

TEST_F(IcoTest, ThePixelLimitHolds)
{
    const Bytes file = Icon({ BmpEntry(24, false, true) });
    // One below the 15 pixels is refused and exactly 15 is accepted, so the limit is inclusive and
    // counts 3 rows, not the doubled 6. The setting outlasts a load, so the earlier value is put
    // back at the end.
    const int64_t previous = LtSetMaxPixels(kW * kH - 1);
    LTBITMAP b;
    EXPECT_EQ(LtLoadMemory(file.data(), &b, 0, ORDER_BGR, 0, nullptr, nullptr, file.size(), nullptr, nullptr),
        LTERR_IMAGE_TOO_LARGE);
    LtSetMaxPixels(kW * kH);
    ASSERT_EQ(
        LtLoadMemory(file.data(), &b, 0, ORDER_BGR, 0, nullptr, nullptr, file.size(), nullptr, nullptr), LT_SUCCESS);
    LtFreeBitmap(&b);
    LtSetMaxPixels(previous);
}

} // namespace
