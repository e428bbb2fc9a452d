// Transparent pictures keep their transparency through every way the bitmap objects load
// them, and their thumbnails are cached as PNG.

#include "content/bitmap/CZPGdiplusBitmap.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/bitmap/ZPImageEvents.h"
#include "BitmapFiles.h"

#include "PngFiles.h"
#include "TempEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace content;

using namespace bitmap_test;
namespace fs = std::filesystem;

namespace {

class TransparencyTest : public glimmora::test::TempEnvTest {
protected:
    // Each call overwrites the same t.png, so a returned path is good only until the next call.
    // The stream is a temporary that closes at the end of its statement, which puts the bytes on
    // disk before any loader opens the file.
    std::u16string Write(const std::vector<uint8_t>& bytes)
    {
        const fs::path path = tempDir() / "t.png";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return U16(path);
    }
};

// Works out the bits per pixel that a load should report. Depth 8 with colour type 2 gives 8 * 3 =
// 24, and transparency raises that to 32; depth 16 with type 6 gives 64, which the minimum of 32
// leaves alone.
int32_t ExpectedBits(const png_test::Case& c)
{
    // Indexed by the PNG colour type. Types 1 and 5 do not exist in PNG, so their zeros only keep
    // the later positions right.
    const int channels[] = { 1, 0, 3, 1, 2, 0, 4 };
    const int32_t stored = c.depth * channels[c.colourType];
    return png_test::IsTransparent(c) ? std::max(stored, 32) : stored;
}

// Every display pixel against the table.
void ExpectPixels(const png_test::Case& c, CZPLeadBitmap& b, const char* path)
{
    SCOPED_TRACE(path);
    // A failed ASSERT leaves only this function; the calling test goes on with its next check.
    ASSERT_EQ(b.GetWidth(), png_test::kWidth);
    ASSERT_EQ(b.GetHeight(), png_test::kHeight);
    int wrong = 0;
    for (int y = 0; y < png_test::kHeight; ++y)
        for (int x = 0; x < png_test::kWidth; ++x) {
            COLORREF got = 0;
            BYTE alpha = 0;
            ASSERT_TRUE(b.GetDisplayPixel(x, y, &got, &alpha));
            const png_test::Rgba want = png_test::Expected(c, x, y);
            // The counter rises only on a mismatch, because the comparison stands before it in the
            // condition. The first three bad pixels are printed and the rest are only counted,
            // which keeps a wholly wrong picture from flooding the log.
            if ((got != RGB(want.r, want.g, want.b) || alpha != want.a) && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << x << "," << y << ": alpha " << int(alpha) << " want " << int(want.a);
        }
    EXPECT_EQ(wrong, 0);
}

// Answers 1 on every call, and the load that uses it is expected to run to the end and give the
// same pixels as the others.
int KeepGoing(IFileReadCBData*)
{
    return 1;
}

} // namespace

TEST_F(TransparencyTest, PngTableThroughEveryBitmapLoad)
{
    for (const png_test::Case& c : png_test::AllCases()) {
        SCOPED_TRACE(png_test::Describe(c));
        const std::vector<uint8_t> bytes = png_test::Encode(c);
        const std::u16string path = Write(bytes);
        const bool transparent = png_test::IsTransparent(c);

        CZPLeadBitmap info;
        int bits = 0, width = 0, height = 0, pages = 0;
        ASSERT_TRUE(info.GetFileInfo(path.c_str(), &bits, &width, &height, &pages));
        EXPECT_EQ(bits, ExpectedBits(c));

        // Each load path, and what each leaves the object believing about alpha.
        const std::vector<std::pair<const char*, std::function<BOOL(CZPLeadBitmap&)>>> loads = {
            { "LoadFile", [&](CZPLeadBitmap& b) { return b.LoadFile(path.c_str(), 1); } },
            { "LoadFileWithCallback",
                [&](CZPLeadBitmap& b) { return b.LoadFileWithCallback(path.c_str(), KeepGoing, nullptr, 1, 1); } },
            { "LoadFromMemory",
                [&](CZPLeadBitmap& b) { return b.LoadFromMemory(bytes.data(), int(bytes.size()), 1, 0); } },
            { "LoadFileAsThumbnail",
                [&](CZPLeadBitmap& b) {
                    // ExpectPixels wants the picture at its own size, so the 100 by 100 limit
                    // passed here must not enlarge it.
                    int embedded = 1;
                    return b.LoadFileAsThumbnail(path.c_str(), &embedded, 1, 100, 100, 0xFFFFFF, 1, SIZE_RESAMPLE, 1);
                } },
            { "LoadFileFitted",
                [&](CZPLeadBitmap& b) { return b.LoadFileFitted(path.c_str(), 1, 100, 100, SIZE_RESAMPLE); } },
        };
        for (const auto& [name, load] : loads) {
            // A fresh object for each load, so the alpha state left by one path can't make the
            // next one pass.
            CZPLeadBitmap b;
            ASSERT_TRUE(load(b)) << name;
            ExpectPixels(c, b, name);
            EXPECT_EQ(b.GetFileBits(), ExpectedBits(c)) << name;
            EXPECT_EQ(b.HasAlphaContent(), transparent ? 1 : 0) << name;
        }

        // The thumbnail the cache stores: PNG for a transparent picture, and its alpha survives.
        CZPLeadBitmap loaded;
        ASSERT_TRUE(loaded.LoadFile(path.c_str(), 1));
        std::vector<BYTE> encoded(1 << 16);
        int size = int(encoded.size());
        // The requested size equals the picture's own, so the cached pixels can be compared one to
        // one. The size variable goes in as the buffer's capacity, 65536 bytes, and is used
        // afterwards as the encoded length.
        BitmapPtr thumb
            = loaded.MakeThumbnail(png_test::kWidth, png_test::kHeight, encoded.data(), &size, SIZE_RESAMPLE, 1);
        ASSERT_TRUE(thumb);
        const bool png = size > 8 && std::memcmp(encoded.data(), "\x89PNG", 4) == 0;
        if (transparent) {
            EXPECT_TRUE(png);
            // Decoding the encoded bytes again checks what was stored, not just the bitmap that
            // MakeThumbnail returned.
            CZPLeadBitmap cached;
            ASSERT_TRUE(cached.LoadFromMemory(encoded.data(), size, 1, 0));
            ExpectPixels(c, cached, "cached thumbnail");
        }

        // The GDI+ object: an alpha pixel format for a transparent picture, the same alpha.
        CZPGdiplusBitmap gdiplus;
        ASSERT_TRUE(gdiplus.LoadFile(path.c_str(), 0));
        EXPECT_EQ(Gdiplus::IsAlphaPixelFormat(gdiplus.GetImage()->GetPixelFormat()) != 0, transparent);
        for (int y = 0; y < png_test::kHeight; ++y)
            for (int x = 0; x < png_test::kWidth; ++x) {
                Gdiplus::Color colour;
                ASSERT_EQ(gdiplus.GetImage()->GetPixel(x, y, &colour), Gdiplus::Ok);
                const png_test::Rgba want = png_test::Expected(c, x, y);
                ASSERT_EQ(colour.GetA(), want.a) << x << "," << y;
                // Premultiplied storage rounds the colours of nearly clear pixels.
                if (want.a > 0) {
                    // The lower the alpha, the more a premultiplied colour loses: alpha 255 allows
                    // a difference of 2, alpha 51 allows 6, and alpha 1 allows 256, which accepts
                    // any colour. The test for alpha above 0 also keeps this division valid.
                    const int tolerance = 255 / want.a + 1;
                    EXPECT_NEAR(colour.GetR(), want.r, tolerance) << x << "," << y;
                    EXPECT_NEAR(colour.GetB(), want.b, tolerance) << x << "," << y;
                }
            }
    }
}
