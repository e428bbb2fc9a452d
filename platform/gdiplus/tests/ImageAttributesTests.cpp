#include "gdiplus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

using namespace Gdiplus;

namespace {

ColorMatrix Diagonal(const float (&scale)[4], const float (&shift)[4])
{
    ColorMatrix m {};
    for (int k = 0; k < 4; ++k) {
        m.m[k][k] = scale[k];
        m.m[4][k] = shift[k];
    }
    m.m[4][4] = 1;
    return m;
}

ColorMatrix Fade(float opacity)
{
    return Diagonal({ 1, 1, 1, opacity }, { 0, 0, 0, 0 });
}

std::vector<uint32_t> Applied(const ColorMatrix& m, std::vector<uint32_t> pixels)
{
    ImageAttributes attributes;
    attributes.SetColorMatrix(&m);
    attributes.Apply(pixels.data(), pixels.size());
    return pixels;
}

// Opaque pixels skip the straight values: every value of every channel gives what the full
// row-times-matrix sum gives (one negligible cross term sends a matrix down the full sum).
TEST(ImageAttributesTest, OpaquePixelsMatchTheFullSumForEveryValue)
{
    const struct {
        float scale[4];
        float shift[4];
    } cases[] = {
        { { 1, 1, 1, 0.5f }, { 0, 0, 0, 0 } },
        { { 1, 1, 1, 0.05f }, { 0, 0, 0, 0 } },
        { { 1, 1, 1, 0.95f }, { 0, 0, 0, 0 } },
        { { 1, 1, 1, 0 }, { 0, 0, 0, 0 } },
        { { 0.8f, 1.2f, 0.5f, 0.6f }, { 0.1f, -0.05f, 0.2f, 0 } },
        { { 1, 1, 1, 1 }, { 0, 0, 0, -0.25f } },
        { { 1, 1, 1, 1 }, { 0.2f, 0, 0, 0.5f } },
    };
    std::vector<uint32_t> pixels;
    for (uint32_t v = 0; v < 256; ++v) {
        pixels.push_back(0xFF000000u | v << 16 | (255 - v) << 8 | (v * 7 % 256));
        pixels.push_back(0xFF000000u | (v * 13 % 256) << 16 | v << 8 | (255 - v));
    }
    for (const auto& c : cases) {
        const std::vector<uint32_t> tables = Applied(Diagonal(c.scale, c.shift), pixels);
        ColorMatrix crossed = Diagonal(c.scale, c.shift);
        crossed.m[0][1] = 1e-30f;
        EXPECT_EQ(tables, Applied(crossed, pixels)) << c.scale[3] << " " << c.shift[3];
        EXPECT_NE(tables, pixels);
    }
}

// Written-down results: a fade on opaque and translucent pixels, a colour key beside a fade,
// a matrix set again, a cleared matrix, and a reset.
TEST(ImageAttributesTest, FadesKeysAndClearedMatricesGiveTheirPixels)
{
    enum Step { kFadeHalf, kFadeQuarter, kKeyRed, kClear, kReset };
    const struct {
        const char* what;
        std::vector<Step> steps;
        uint32_t in;
        uint32_t out;
    } cases[] = {
        { "opaque, half", { kFadeHalf }, 0xFF804020u, 0x80402010u },
        { "opaque white, half", { kFadeHalf }, 0xFFFFFFFFu, 0x80808080u },
        { "opaque black, half", { kFadeHalf }, 0xFF000000u, 0x80000000u },
        { "translucent, half", { kFadeHalf }, 0x80402010u, 0x40201008u },
        { "transparent, half", { kFadeHalf }, 0u, 0u },
        { "opaque, quarter", { kFadeQuarter }, 0xFFFFFFFFu, 0x40404040u },
        { "the later matrix holds", { kFadeHalf, kFadeQuarter }, 0xFF804020u, 0x40201008u },
        { "keyed opaque", { kFadeHalf, kKeyRed }, 0xFFFF0000u, 0u },
        { "beside the key", { kFadeHalf, kKeyRed }, 0xFFFE0000u, 0x807F0000u },
        { "key alone", { kKeyRed }, 0xFFFE0000u, 0xFFFE0000u },
        { "cleared", { kFadeHalf, kClear }, 0xFF804020u, 0xFF804020u },
        { "cleared, then set", { kFadeHalf, kClear, kFadeQuarter }, 0xFFFFFFFFu, 0x40404040u },
        { "reset", { kFadeHalf, kReset }, 0xFF804020u, 0xFF804020u },
    };
    for (const auto& c : cases) {
        ImageAttributes attributes;
        for (Step s : c.steps) {
            const ColorMatrix m = Fade(s == kFadeHalf ? 0.5f : 0.25f);
            if (s == kFadeHalf || s == kFadeQuarter)
                attributes.SetColorMatrix(&m);
            else if (s == kKeyRed)
                attributes.SetColorKey(Color(255, 0, 0), Color(255, 0, 0));
            else if (s == kClear)
                attributes.ClearColorMatrix();
            else
                attributes.Reset();
        }
        uint32_t pixel = c.in;
        attributes.Apply(&pixel, 1);
        EXPECT_EQ(pixel, c.out) << c.what;
    }
}

// Matrices that move one channel into another are not taken for channel-wise ones, whatever
// their diagonal holds: red to green, green to blue, blue to red, alpha from the constant row.
TEST(ImageAttributesTest, MatricesThatMoveChannelsTakeTheFullSum)
{
    const struct {
        const char* what;
        float diagonal;
        uint32_t in;
        uint32_t out;
    } cases[] = {
        { "rotated, empty diagonal", 0.0f, 0xFF102030u, 0xFF301020u },
        { "rotated, translucent in", 0.0f, 0x80081018u, 0xFF301020u },
        { "rotated plus each channel", 1.0f, 0xFF102030u, 0xFF403050u },
    };
    for (const auto& c : cases) {
        ColorMatrix m {};
        m.m[0][1] = 1; // red into green
        m.m[1][2] = 1; // green into blue
        m.m[2][0] = 1; // blue into red
        for (int k = 0; k < 3; ++k)
            m.m[k][k] = c.diagonal;
        m.m[4][3] = 1; // opaque
        m.m[4][4] = 1;
        ImageAttributes attributes;
        attributes.SetColorMatrix(&m);
        uint32_t pixel = c.in;
        attributes.Apply(&pixel, 1);
        EXPECT_EQ(pixel, c.out) << c.what;
    }
}

// A faded photo drawn at an offset over black: each pixel in place, the rest untouched.
TEST(ImageAttributesTest, AFadedDrawingLandsInPlace)
{
    Bitmap photo(3, 2, PixelFormat32bppARGB);
    const ARGB colours[2][3] = { { 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu }, { 0xFFFFFFFFu, 0xFF804020u, 0xFF000000u } };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            photo.SetPixel(x, y, Color(colours[y][x]));
    Bitmap target(6, 4, PixelFormat32bppARGB);
    Graphics g(&target);
    g.Clear(Color(255, 0, 0, 0));
    const ColorMatrix half = Fade(0.5f);
    ImageAttributes attributes;
    attributes.SetColorMatrix(&half);
    ASSERT_EQ(g.DrawImage(&photo, Rect(2, 1, 3, 2), 0, 0, 3, 2, UnitPixel, &attributes), Ok);
    // Half of each colour over black (the target is opaque, so the read-back is straight).
    const ARGB expected[2][3] = { { 0xFF800000u, 0xFF008000u, 0xFF000080u }, { 0xFF808080u, 0xFF402010u, 0xFF000000u } };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            Color c;
            ASSERT_EQ(target.GetPixel(x, y, &c), Ok);
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(c.GetValue(), inside ? expected[y - 1][x - 2] : 0xFF000000u) << x << "," << y;
        }
}

} // namespace

namespace {

// A column of four colours, top to bottom.
const ARGB kColumn[4] = { 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu };

} // namespace

// Drawing without attributes reads the source where it lies; where the source is the target's
// own memory, what it reads must still be the pixels from before the drawing. Each case moves the
// column one row down: red, red, green, blue.
TEST(DrawImageTest, ASourceSharingTheTargetsPixelsIsReadBeforeItIsWritten)
{
    const ARGB moved[4] = { 0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu };
    {
        Bitmap self(1, 4, PixelFormat32bppARGB);
        for (int y = 0; y < 4; ++y)
            self.SetPixel(0, y, Color(kColumn[y]));
        {
            Graphics g(&self);
            ASSERT_EQ(g.DrawImage(&self, Rect(0, 1, 1, 3), 0, 0, 1, 3, UnitPixel), Ok);
        }
        for (int y = 0; y < 4; ++y) {
            Color c;
            ASSERT_EQ(self.GetPixel(0, y, &c), Ok);
            EXPECT_EQ(c.GetValue(), moved[y]) << "onto itself, row " << y;
        }
    }
    {
        // A bitmap over the very memory of the device context's picture.
        BITMAPINFO bi {};
        bi.bmiHeader = { sizeof(BITMAPINFOHEADER), 1, -4, 1, 32, BI_RGB, 0, 0, 0, 0, 0 }; // top-down
        void* bits = nullptr;
        HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(dib, nullptr);
        std::copy(std::begin(kColumn), std::end(kColumn), static_cast<uint32_t*>(bits));
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, dib);
        {
            Bitmap over(1, 4, 4, PixelFormat32bppPARGB, static_cast<BYTE*>(bits));
            Graphics g(dc);
            ASSERT_EQ(g.DrawImage(&over, Rect(0, 1, 1, 3), 0, 0, 1, 3, UnitPixel), Ok);
        }
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(static_cast<uint32_t*>(bits)[y], moved[y]) << "over the device's memory, row " << y;
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(dib);
    }
}

// Another picture's part drawn in place, stretched with nearest neighbours and without: each
// target pixel holds its source pixel, the rest keeps the background, and a translucent source
// pixel is laid over it.
TEST(DrawImageTest, APartOfAnotherPictureLandsInPlace)
{
    Bitmap source(3, 4, PixelFormat32bppARGB);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            source.SetPixel(x, y, Color(x == 2 ? 0x80000000u : kColumn[y]));
    const struct {
        const char* what;
        Rect dest;
        int srcX, srcY, srcW, srcH;
        std::vector<std::pair<Point, ARGB>> expected;
    } cases[] = {
        { "one to one", Rect(3, 2, 2, 2), 0, 1, 2, 2,
            { { Point(3, 2), 0xFF00FF00u }, { Point(4, 3), 0xFF0000FFu }, { Point(2, 2), 0xFF808080u },
                { Point(5, 3), 0xFF808080u }, { Point(3, 4), 0xFF808080u }, { Point(3, 1), 0xFF808080u } } },
        { "doubled", Rect(0, 0, 2, 4), 0, 2, 1, 2,
            { { Point(0, 0), 0xFF0000FFu }, { Point(1, 1), 0xFF0000FFu }, { Point(0, 2), 0xFFFFFFFFu },
                { Point(1, 3), 0xFFFFFFFFu }, { Point(2, 0), 0xFF808080u } } },
        { "translucent over grey", Rect(6, 5, 1, 1), 2, 0, 1, 1,
            { { Point(6, 5), 0xFF404040u }, { Point(5, 5), 0xFF808080u } } },
    };
    for (const auto& c : cases) {
        Bitmap target(8, 6, PixelFormat32bppARGB);
        Graphics g(&target);
        g.Clear(Color(255, 128, 128, 128));
        g.SetInterpolationMode(InterpolationModeNearestNeighbor);
        ASSERT_EQ(g.DrawImage(&source, c.dest, c.srcX, c.srcY, c.srcW, c.srcH, UnitPixel), Ok) << c.what;
        for (const auto& [at, argb] : c.expected) {
            Color px;
            ASSERT_EQ(target.GetPixel(at.X, at.Y, &px), Ok);
            EXPECT_EQ(px.GetValue(), argb) << c.what << " at " << at.X << "," << at.Y;
        }
    }
}
