// Transparency through every way the kit reads a picture: the file information reports the
// bits needed to keep it, and each load at those bits gives the alpha a reference decoder gives.

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <filesystem>
#include <fstream>

#include "PngFiles.h"
#include "TempEnv.h"
#include "TestImages.h"
#include "ltfil.h"

using namespace imaging_test;
namespace fs = std::filesystem;

namespace {

// Adds to TempEnvTest a way to turn encoded bytes into a file, so that path-taking loads get the
// same picture as memory loads.
class TransparencyTest : public glimmora::test::TempEnvTest {
protected:
    fs::path WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const fs::path path = tempDir() / name;
        // The stream is a temporary that ends with this statement, so the file is flushed and
        // closed before the path is handed out. Opening truncates, which lets the PNG table reuse
        // t.png for each case.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
};

// The depth the file information should report: stored bits per pixel, raised to at least 32 when
// the case is transparent. An 8-bit palette picture with transparency goes from 8 to 32, while a
// 16-bit RGBA one stays at 64.
int32_t ExpectedBits(const png_test::Case& c)
{
    // Indexed by PNG colour type: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA. Types 1 and
    // 5 do not exist and hold 0.
    const int channels[] = { 1, 0, 3, 1, 2, 0, 4 };
    const int32_t stored = c.depth * channels[c.colourType];
    return png_test::IsTransparent(c) ? std::max(stored, 32) : stored;
}

// Every pixel of the picture as shown against the table; alpha is 255 where a bitmap has none.
void ExpectPixels(const png_test::Case& c, const LTBITMAP& b)
{
    // A failed ASSERT leaves just this helper; the calling test goes on to its next load.
    ASSERT_EQ(LtDisplayWidth(&b), png_test::kWidth);
    ASSERT_EQ(LtDisplayHeight(&b), png_test::kHeight);
    int wrong = 0;
    for (int y = 0; y < png_test::kHeight; ++y)
        for (int x = 0; x < png_test::kWidth; ++x) {
            // Starts at 0 so that a call which left alpha unwritten would fail on opaque pixels.
            uint8_t alpha = 0;
            const COLORREF got = LtGetPixelColor(&b, y, x, &alpha);
            const png_test::Rgba want = png_test::Expected(c, x, y);
            if (got != RGB(want.r, want.g, want.b) || alpha != want.a) {
                // Three wrong pixels are described and the rest counted, so a wholly wrong load
                // does not flood the log.
                if (++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": got " << std::hex << got << " alpha " << std::dec
                                  << int(alpha) << ", want " << int(want.r) << "," << int(want.g) << "," << int(want.b)
                                  << " alpha " << int(want.a);
            }
        }
    EXPECT_EQ(wrong, 0);
}

} // namespace

TEST_F(TransparencyTest, PngTableThroughEveryKitLoad)
{
    for (const png_test::Case& c : png_test::AllCases()) {
        SCOPED_TRACE(png_test::Describe(c));
        const std::vector<uint8_t> bytes = png_test::Encode(c);
        const std::u16string path = U16(WriteBytes("t.png", bytes));

        LTFILEINFO info;
        ASSERT_EQ(LtFileInfo(path.c_str(), &info, FILEINFO_TOTALPAGES, nullptr), LT_SUCCESS);
        EXPECT_EQ(info.BitsPerPixel, ExpectedBits(c));
        EXPECT_EQ((info.Flags & FILEINFO_HAS_ALPHA) != 0, png_test::IsTransparent(c));
        LTFILEINFO fromMemory;
        ASSERT_EQ(LtFileInfoMemory(bytes.data(), &fromMemory, bytes.size(), 0, nullptr), LT_SUCCESS);
        EXPECT_EQ(fromMemory.BitsPerPixel, info.BitsPerPixel);

        // "At the file's bits", as the bitmap objects ask.
        const int32_t bits = info.BitsPerPixel > 24 ? 32 : 24;
        LTBITMAP b;
        // Up to 24 reported bits load at 24 and deeper ones at 32: 1-bit grey loads at 24, opaque
        // 48-bit RGB at 32, where its alpha must read 255.
        ASSERT_EQ(LtLoadFile(path.c_str(), &b, bits, ORDER_BGR, nullptr, nullptr), LT_SUCCESS);
        ExpectPixels(c, b);
        ASSERT_EQ(LtLoadMemory(bytes.data(), &b, bits, ORDER_BGR, 0, nullptr, nullptr, bytes.size(), nullptr, nullptr),
            LT_SUCCESS);
        ExpectPixels(c, b);
        // The target is the picture's own size, so resampling must leave the exact pixel values in
        // place.
        ASSERT_EQ(LtLoadFileResize(path.c_str(), &b, png_test::kWidth, png_test::kHeight, bits, SIZE_RESAMPLE,
                      ORDER_BGR, nullptr, nullptr),
            LT_SUCCESS);
        ExpectPixels(c, b);
        LTPAGELIST pages;
        ASSERT_EQ(LtLoadFilePages(path.c_str(), &pages, bits, ORDER_BGR), LT_SUCCESS);
        ASSERT_EQ(pages.Pages.size(), 1u);
        ExpectPixels(c, pages.Pages[0]);
    }
}

TEST_F(TransparencyTest, GifWithTransparentIndexReportsAndKeepsAlpha)
{
    const fs::path path = tempDir() / "t.gif";
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    ASSERT_NE(gif, nullptr);
    const GifColorType colours[4] = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 9, 9, 9 } };
    ColorMapObject* map = GifMakeMapObject(4, colours);
    // Has to come before the screen descriptor, because giflib writes the file's version signature
    // there. The graphics control extension belongs to GIF89a.
    EGifSetGifVersion(gif, true);
    ASSERT_EQ(EGifPutScreenDesc(gif, 5, 3, 2, 0, map), GIF_OK);
    GraphicsControlBlock gcb {};
    gcb.TransparentColor = 3;
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    GifByteType ext[4];
    const size_t extLength = EGifGCBToExtension(&gcb, ext);
    // A graphics control block applies to the image that follows it, so it goes out before the
    // image descriptor.
    ASSERT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(extLength), ext), GIF_OK);
    ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, 5, 3, false, nullptr), GIF_OK);
    for (int y = 0; y < 3; ++y) {
        GifPixelType row[5];
        // Diagonal stripes of the four indices: row 0 is 0 1 2 3 0, row 1 is 1 2 3 0 1, so each
        // row has a transparent pixel.
        for (int x = 0; x < 5; ++x)
            row[x] = GifPixelType((x + y) % 4);
        ASSERT_EQ(EGifPutLine(gif, row, 5), GIF_OK);
    }
    // Closing completes the file for the loads below. giflib keeps its own copy of the colour map,
    // so the one made here is freed separately.
    ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    GifFreeMapObject(map);

    LTFILEINFO info;
    ASSERT_EQ(LtFileInfo(U16(path).c_str(), &info, 0, nullptr), LT_SUCCESS);
    EXPECT_EQ(info.BitsPerPixel, 32);
    LTBITMAP b;
    ASSERT_EQ(LtLoadFile(U16(path).c_str(), &b, 32, ORDER_BGR, nullptr, nullptr), LT_SUCCESS);
    LTPAGELIST pages;
    ASSERT_EQ(LtLoadFilePages(U16(path).c_str(), &pages, 32, ORDER_BGR), LT_SUCCESS);
    ASSERT_EQ(pages.Pages.size(), 1u);
    for (const LTBITMAP* picture : { &b, &pages.Pages[0] }) {
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
                uint8_t alpha = 0;
                const COLORREF c = LtGetPixelColor(picture, y, x, &alpha);
                const int i = (x + y) % 4;
                EXPECT_EQ(alpha, i == 3 ? 0 : 255);
                if (i != 3) {
                    EXPECT_EQ(c, RGB(colours[i].Red, colours[i].Green, colours[i].Blue));
                }
            }
        }
    }
}

TEST_F(TransparencyTest, OpaqueLoadsAndSavesFlattenOverWhite)
{
    const png_test::Case rgba { "rgba", png_test::kRgbAlpha, 8, false, false };
    const std::u16string path = U16(WriteBytes("a.png", png_test::Encode(rgba)));
    LTBITMAP b;
    ASSERT_EQ(LtLoadFile(path.c_str(), &b, 24, ORDER_BGR, nullptr, nullptr), LT_SUCCESS);
    for (int y = 0; y < png_test::kHeight; ++y)
        for (int x = 0; x < png_test::kWidth; ++x) {
            const png_test::Rgba p = png_test::Expected(rgba, x, y);
            // Blends over white, rounding to nearest: v 0 at alpha 128 gives (0 + 32385 + 127) /
            // 255 = 127. Alpha 0 gives 255 and alpha 255 gives v back, so both ends are exact.
            auto over = [&](int v) { return (v * p.a + 255 * (255 - p.a) + 127) / 255; };
            ASSERT_EQ(LtGetPixelColor(&b, y, x), RGB(over(p.r), over(p.g), over(p.b))) << x << "," << y;
        }

    // A JPEG of a half-transparent picture shows it over white; an alpha channel that is zero
    // everywhere (as GDI leaves it) is no transparency and keeps the colours.
    struct Case {
        const char* name;
        uint8_t alpha;
        COLORREF expect;
    };
    // The first two cases are filled with the same colour and zero alpha. What separates them is
    // the single opaque pixel set in "clear", which makes the alpha channel count and turns the
    // others white.
    for (const Case& c : { Case { "clear", 0, RGB(255, 255, 255) }, Case { "zero-everywhere", 0, RGB(0, 0, 200) },
             Case { "opaque", 255, RGB(0, 0, 200) } }) {
        SCOPED_TRACE(c.name);
        LTBITMAP solid;
        ASSERT_EQ(LtCreateBitmap(&solid, TYPE_CONV, 16, 16, 32, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
        ASSERT_EQ(LtFillBitmap(&solid, RGB(0, 0, 200), c.alpha), LT_SUCCESS);
        if (std::string(c.name) == "clear")
            solid.Data[3] = 255; // one opaque pixel: the others are really clear
        std::vector<uint8_t> jpeg;
        ASSERT_EQ(LtSaveMemory(&solid, jpeg, FILE_JPEG, 24, 2, nullptr), LT_SUCCESS);
        LTBITMAP back;
        ASSERT_EQ(LtLoadMemory(jpeg.data(), &back, 24, ORDER_BGR, 0, nullptr, nullptr, jpeg.size(), nullptr, nullptr),
            LT_SUCCESS);
        // Pixel 12,12 lies outside the 8x8 block that holds the opaque corner pixel, and the
        // tolerance of 6 allows for JPEG loss.
        const COLORREF got = LtGetPixelColor(&back, 12, 12);
        EXPECT_NEAR(GetRValue(got), GetRValue(c.expect), 6);
        EXPECT_NEAR(GetGValue(got), GetGValue(c.expect), 6);
        EXPECT_NEAR(GetBValue(got), GetBValue(c.expect), 6);
    }
}
