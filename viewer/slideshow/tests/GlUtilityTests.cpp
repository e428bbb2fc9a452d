/*
 * Exercises the slideshow's texture helpers and its folding panel groups. Pictures are drawn with
 * GDI+ or given as plain pixel arrays, and the results are compared with values worked out by
 * hand. A GlRecorder on the stack takes the GL calls made while it lives: it keeps each call as
 * text, in order, and each upload's pixels and size under the bound texture's name. The order of
 * calls and the printed form of their numbers are therefore part of what is checked. The panel
 * tests also follow the group's step counter, which carries over from one call to the next, so
 * their statements can't be reordered freely. One test swaps the shared random source and has to
 * put it back.
 */
#include "GlRecorder.h"
#include "SlideshowTestSupport.h"

#include "slideshow/themes/GlTextureUtils.h"
#include "slideshow/themes/PanelGroup.h"
#include "slideshow/themes/ThemeRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace viewer {

using namespace slideshow;
using slidetest::GlRecorder;

namespace {

// Only a side above the cap triggers scaling. The other side follows in proportion and loses its
// fraction.
TEST(GlTextureUtils, CapsTheLongerSide)
{
    struct Case {
        int w, h, cap, ew, eh;
    };
    // For 1001 x 10 the short side is 10 * 1000 / 1001 = 9.99, which truncates to 9; rounding
    // would give 10. The 800 x 600 and 1000 x 1000 rows show that a picture at or under the cap is
    // never enlarged or changed.
    const Case cases[] = {
        { 3000, 1500, 1000, 1000, 500 },
        { 1500, 3000, 1000, 500, 1000 },
        { 1200, 1200, 1000, 1000, 1000 },
        { 800, 600, 1000, 800, 600 },
        { 1000, 1000, 1000, 1000, 1000 },
        { 1001, 10, 1000, 1000, 9 },
        { 3000, 1500, 2000, 2000, 1000 },
    };
    for (const Case& c : cases) {
        // CapSides rewrites both sides in place, so it gets copies and the case keeps the original
        // size for the failure text.
        int w = c.w, h = c.h;
        CapSides(w, h, c.cap);
        EXPECT_EQ(w, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.eh) << c.w << "x" << c.h;
    }
}

// The bands start just above 200, 150, 100 and 50: a value exactly on a limit falls into the
// darker band. The greys come in pairs around each limit to pin that down.
TEST(GlTextureUtils, BrightnessBands)
{
    struct Case {
        uint32_t bgra;
        int layer;
    };
    const Case cases[] = {
        { 0xFFFFFFFF, 0 },
        { 0xFF000000, 4 },
        { 0xFFC9C9C9, 0 }, // Y 201
        { 0xFFC8C8C8, 1 }, // Y exactly 200
        { 0xFF979797, 1 }, // 151
        { 0xFF969696, 2 }, // exactly 150
        { 0xFF656565, 2 }, // 101
        { 0xFF646464, 3 }, // exactly 100
        { 0xFF333333, 3 }, // 51
        { 0xFF323232, 4 }, // exactly 50
        { 0xFF0000FF, 3 }, // blue alone weighs 0.34: Y 86
        { 0xFFFF0000, 3 }, // red alone weighs 0.33: Y 84
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrightnessLayer(c.bgra), c.layer) << std::hex << c.bgra;
}

TEST(GlTextureUtils, PicturePixelsComeBottomRowFirst)
{
    Gdiplus::Bitmap b(3, 2, Gdiplus::PixelFormat32bppARGB);
    {
        // The inner scope ends the Graphics before the bitmap's pixels are read back, so the
        // drawing is finished by then.
        Gdiplus::Graphics g(&b);
        Gdiplus::SolidBrush red { Gdiplus::Color(0xFFFF0000) };
        Gdiplus::SolidBrush blue { Gdiplus::Color(0xFF0000FF) };
        g.FillRectangle(&red, 0, 0, 3, 1);
        g.FillRectangle(&blue, 0, 1, 3, 1);
    }
    TextureImage t = LoadTextureImage(&b);
    // ASSERT leaves the test on failure, so the pixel reads below never run on a picture without
    // pixels.
    ASSERT_EQ(t.valid, 1);
    EXPECT_EQ(t.width, 3);
    EXPECT_EQ(t.height, 2);
    // The mask drops the alpha byte, so just the colour is compared here. Index 0 is the bottom
    // row's first pixel; index 5 is row 1, column 2, the last pixel of the top row.
    EXPECT_EQ(t.pixels[0] & 0xFFFFFF, 0x0000FFu) << "the bottom (blue) row first";
    EXPECT_EQ(t.pixels[5] & 0xFFFFFF, 0xFF0000u) << "the top row last";
    // The caller owns the pixels of a loaded picture. Freeing also nulls the pointer in the
    // record, so a stale use is easy to notice.
    FreeTextureImage(t);
    EXPECT_EQ(t.pixels, nullptr);

    TextureImage none = LoadTextureImage(nullptr);
    EXPECT_EQ(none.valid, 0);
    Gdiplus::Bitmap broken(u"");
    EXPECT_EQ(LoadTextureImage(&broken).valid, 0) << "an undecodable picture reads 0 x 0";
}

// Read as it is (the size fits) or drawn smaller (it does not), a picture comes bottom row
// first, left to right, opaque. Pixels are taken three in from the edges and the bands' borders.
TEST(GlTextureUtils, PicturesComeBottomRowFirstReadOrScaled)
{
    struct Case {
        int width, height, textureWidth, textureHeight;
    };
    // The first two cases fit within 1000 and keep their size; the last two have to shrink. 1001 x
    // 40 becomes 1000 x 39, as 40 * 1000 / 1001 = 39.96 is truncated, and 2000 x 40 is halved
    // exactly.
    const Case cases[] = { { 40, 20, 40, 20 }, { 1000, 20, 1000, 20 }, { 1001, 40, 1000, 39 }, { 2000, 40, 1000, 20 } };
    for (const Case& c : cases) {
        // Top half green, bottom half blue; the left quarter of the bottom red.
        Gdiplus::Bitmap b(c.width, c.height, Gdiplus::PixelFormat32bppARGB);
        {
            Gdiplus::Graphics g(&b);
            Gdiplus::SolidBrush green { Gdiplus::Color(0xFF00FF00) };
            Gdiplus::SolidBrush blue { Gdiplus::Color(0xFF0000FF) };
            Gdiplus::SolidBrush red { Gdiplus::Color(0xFFFF0000) };
            g.FillRectangle(&green, 0, 0, c.width, c.height / 2);
            g.FillRectangle(&blue, 0, c.height / 2, c.width, c.height - c.height / 2);
            // Painted last because it covers the left quarter of the blue band.
            g.FillRectangle(&red, 0, c.height / 2, c.width / 4, c.height - c.height / 2);
        }
        TextureImage t = LoadTextureImage(&b);
        ASSERT_EQ(t.valid, 1) << c.width;
        ASSERT_EQ(t.width, c.textureWidth) << c.width;
        ASSERT_EQ(t.height, c.textureHeight) << c.width;
        const int w = t.width;
        // Rows count from the bottom of the picture, so row 3 lies in the lower band and row
        // height - 4 in the upper one.
        auto at = [&](int x, int row) { return t.pixels[static_cast<size_t>(row) * w + x]; };
        // The whole word is compared here, alpha included, since the scaled path has to give
        // opaque pixels just as the direct one does.
        EXPECT_EQ(at(3, 3), 0xFFFF0000u) << c.width << ": the bottom rows come first, red on the left";
        EXPECT_EQ(at(w - 4, 3), 0xFF0000FFu) << c.width << ": blue on their right";
        EXPECT_EQ(at(3, t.height - 4), 0xFF00FF00u) << c.width << ": the top rows last";
        FreeTextureImage(t);
    }
}

// A refused upload must return false before its first GL call; otherwise a texture would be bound
// or changed with nothing to fill it.
TEST(GlTextureUtils, UploadsRefuseEmptyPicturesAndNullRecordsWithoutTouchingGl)
{
    GlRecorder gl;
    TextureImage none = MakeTextTextureImage(u"x", 0, 10, 0xFFFFFF, 0);
    EXPECT_EQ(none.valid, 0);
    TextureParam size;
    GLuint names[6] = { 1, 2, 3, 4, 5, 6 };
    EXPECT_FALSE(UploadTexture(&size, none, 1));
    EXPECT_FALSE(UploadBrightnessLayers(&size, none, names));
    uint32_t px[4] = { 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF };
    TextureImage two { 1, px, 2, 2 };
    // The picture is good here and the size record is missing, which is refused as well.
    EXPECT_FALSE(UploadTextureClamped(nullptr, two, 1));
    EXPECT_TRUE(gl.calls.empty());

    // The same picture with a size record goes through, so the refusal above came from the null
    // record and not from the pixels.
    EXPECT_TRUE(UploadTextureSharpClamped(&size, two, 7));
    EXPECT_EQ(size.width, 2);
    // The bind has to come first, because the parameters and the mipmap build act on whichever
    // texture is bound at that moment.
    const std::vector<std::string> expected { "BindTexture(7)",
        "TexParameteri(" + std::to_string(GL_TEXTURE_MAG_FILTER) + "," + std::to_string(GL_NEAREST) + ")",
        "TexParameteri(" + std::to_string(GL_TEXTURE_MIN_FILTER) + "," + std::to_string(GL_NEAREST) + ")",
        "TexParameteri(" + std::to_string(GL_TEXTURE_WRAP_S) + "," + std::to_string(GL_CLAMP) + ")",
        "TexParameteri(" + std::to_string(GL_TEXTURE_WRAP_T) + "," + std::to_string(GL_CLAMP) + ")",
        "Build2DMipmaps(2,2)" };
    EXPECT_EQ(gl.calls, expected);
}

// The three uploads differ just in filter and wrapping, so a table of function pointers runs them
// through identical checks. The unclamped one sets no wrap mode at all, and an added parameter
// call would fail the comparison.
TEST(GlTextureUtils, EachSingleUploadSetsItsFiltersAndWrapping)
{
    const auto param = [](GLenum name, GLint value) {
        return "TexParameteri(" + std::to_string(name) + "," + std::to_string(value) + ")";
    };
    const std::string clampS = param(GL_TEXTURE_WRAP_S, GL_CLAMP), clampT = param(GL_TEXTURE_WRAP_T, GL_CLAMP);
    const std::string linearMag = param(GL_TEXTURE_MAG_FILTER, GL_LINEAR),
                      linearMin = param(GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    struct Case {
        const char* what;
        bool (*upload)(TextureParam*, const TextureImage&, GLuint);
        std::vector<std::string> params;
    };
    const Case cases[] = {
        { "linear", UploadTexture, { linearMag, linearMin } },
        { "linear clamped", UploadTextureClamped, { linearMag, linearMin, clampS, clampT } },
        { "sharp clamped", UploadTextureSharpClamped,
            { param(GL_TEXTURE_MAG_FILTER, GL_NEAREST), param(GL_TEXTURE_MIN_FILTER, GL_NEAREST), clampS, clampT } },
    };
    uint32_t px[6] = { 1, 2, 3, 4, 5, 6 };
    // Three by two rather than square, so that swapped sides would show up in the recorded size.
    const TextureImage three { 1, px, 3, 2 };
    for (const Case& c : cases) {
        // A fresh recorder for each case keeps the calls of the previous upload out of the
        // comparison.
        GlRecorder gl;
        TextureParam size;
        ASSERT_TRUE(c.upload(&size, three, 5)) << c.what;
        EXPECT_EQ(size.width, 3) << c.what;
        EXPECT_EQ(size.height, 2) << c.what;
        std::vector<std::string> expected { "BindTexture(5)" };
        expected.insert(expected.end(), c.params.begin(), c.params.end());
        expected.push_back("Build2DMipmaps(3,2)");
        EXPECT_EQ(gl.calls, expected) << c.what;
        // The words 1 to 6 all differ, so this also shows that the upload keeps the pixel order it
        // was given.
        EXPECT_EQ(gl.uploads[5].pixels, std::vector<uint32_t>(px, px + 6)) << c.what;
    }
}

TEST(GlTextureUtils, TextPictureIsCentredInkOnTheBackColourBottomRowFirst)
{
    // Ink 0x0000FF is red as a COLORREF: red sits in the third byte of a pixel word.
    TextureImage t = MakeTextTextureImage(u"T", 300, 200, 0xFFFFFF, 0x0000FF);
    ASSERT_EQ(t.valid, 1);
    ASSERT_EQ(t.width, 300);
    ASSERT_EQ(t.height, 200);
    // The bounds start inside out: with no ink found, right stays -1 and left stays 300, and the
    // check after the loop stops the test before the averages are taken.
    int left = 300, right = -1, bottom = 200, top = -1, red = 0, foreign = 0;
    std::vector<int> inkPerRow(200, 0);
    for (int row = 0; row < 200; ++row)
        for (int x = 0; x < 300; ++x) {
            const uint32_t p = t.pixels[row * 300 + x] & 0xFFFFFF;
            if (p == 0xFFFFFF)
                continue;
            // Smoothed edges mix red into white: red stays full, green and blue fall together.
            foreign += (p >> 16) != 0xFF || ((p >> 8) & 0xFF) != (p & 0xFF) ? 1 : 0;
            // Counts fully inked pixels alone; blended edge pixels still widen the bounds and the
            // row counts below.
            red += p == 0xFF0000 ? 1 : 0;
            ++inkPerRow[row];
            left = std::min(left, x);
            right = std::max(right, x);
            bottom = std::min(bottom, row);
            top = std::max(top, row);
        }
    ASSERT_GE(right, left) << "the text is drawn";
    EXPECT_EQ(foreign, 0) << "only the ink and the back colour";
    EXPECT_GT(red, 200);
    EXPECT_GT(top - bottom, 40) << "a 120-unit cell";
    EXPECT_NEAR((left + right) / 2.0, 150, 8) << "centred across";
    EXPECT_NEAR((bottom + top) / 2.0, 100, 25) << "centred down (the cell's baseline leaves some slack)";
    // Rows are counted from the bottom, so the row with the most ink, the T's crossbar, must have
    // an index above the middle of the letter. An upside-down picture would put it below.
    const int widest = static_cast<int>(std::max_element(inkPerRow.begin(), inkPerRow.end()) - inkPerRow.begin());
    EXPECT_GT(widest, (bottom + top) / 2) << "the bar of the T is on top, so in a late row";
    // The first and last pixels are opposite corners, bottom left and top right, and both lie
    // outside the centred letter.
    EXPECT_EQ(t.pixels[0] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(t.pixels[300 * 200 - 1] & 0xFFFFFF, 0xFFFFFFu);
    FreeTextureImage(t);

    // A zero width, a zero height and a negative width are each refused, and the record comes back
    // with no pixels to free.
    for (const auto& [w, h] : { std::pair { 0, 10 }, std::pair { 10, 0 }, std::pair { -1, 5 } }) {
        TextureImage none = MakeTextTextureImage(u"x", w, h, 0xFFFFFF, 0);
        EXPECT_EQ(none.valid, 0) << w << "x" << h;
        EXPECT_EQ(none.pixels, nullptr);
    }
    TextureImage one = MakeTextTextureImage(u"", 1, 1, 0x00FF00, 0);
    ASSERT_EQ(one.valid, 1) << "one pixel is the smallest picture";
    // Green is the middle byte, so this colour reads the same in either byte order and the check
    // doesn't depend on the swap described above.
    EXPECT_EQ(one.pixels[0] & 0xFFFFFF, 0x00FF00u);
    FreeTextureImage(one);
}

// Two limits apply to the same bitmap: LoadTextureImage stops at 1000 and ImageToTexture, called
// without a cap, at 2000.
TEST(GlTextureUtils, PicturesAreCappedAtAThousandForLayersAndTwoThousandForWholeTextures)
{
    Gdiplus::Bitmap wide(2500, 50, Gdiplus::PixelFormat32bppARGB);
    TextureImage t = LoadTextureImage(&wide);
    ASSERT_EQ(t.valid, 1);
    EXPECT_EQ(t.width, 1000);
    // 50 * 1000 / 2500 = 20 exactly. The tall picture below loses a fraction instead: 40 * 1000 /
    // 1001 = 39.96 gives 39.
    EXPECT_EQ(t.height, 20);
    FreeTextureImage(t);
    Gdiplus::Bitmap tall(40, 1001, Gdiplus::PixelFormat32bppARGB);
    t = LoadTextureImage(&tall);
    EXPECT_EQ(t.width, 39);
    EXPECT_EQ(t.height, 1000);
    FreeTextureImage(t);

    GlRecorder gl;
    TextureParam size;
    // Starts again from the 2500-wide bitmap, not from the capped copy, so the result is 2000 x 40
    // and not 1000 x 20.
    ImageToTexture(&wide, 4, &size);
    EXPECT_EQ(size.width, 2000);
    EXPECT_EQ(size.height, 40);
    EXPECT_EQ(gl.uploads[4].width, 2000);
    const std::vector<std::string> expected { "BindTexture(4)",
        "TexParameteri(" + std::to_string(GL_TEXTURE_MAG_FILTER) + "," + std::to_string(GL_LINEAR) + ")",
        "TexParameteri(" + std::to_string(GL_TEXTURE_MIN_FILTER) + "," + std::to_string(GL_LINEAR) + ")",
        "Build2DMipmaps(2000,40)" };
    EXPECT_EQ(gl.calls, expected);
}

// Each picture becomes six textures: five sheets of the full size, each holding its share of the
// pixels in their original places, and the whole picture under the sixth name.
TEST(GlTextureUtils, BrightnessLayersSortPixelsIntoBands)
{
    GlRecorder gl;
    // White, black, grey 200 and grey 120: bands 0, 4, 1 and 2.
    uint32_t px[4] = { 0xFFFFFFFF, 0xFF000000, 0xFFC8C8C8, 0xFF787878 };
    TextureImage t { 1, px, 2, 2 };
    GLuint names[6] = { 11, 12, 13, 14, 15, 16 };
    TextureParam size;
    ASSERT_TRUE(UploadBrightnessLayers(&size, t, names));
    // One row for each name, in order. A sheet has 0, fully transparent, wherever the pixel
    // belongs to another band, so the five laid over one another give the picture back.
    const std::vector<std::vector<uint32_t>> expected {
        { 0xFFFFFFFF, 0, 0, 0 },
        { 0, 0, 0xFFC8C8C8, 0 },
        { 0, 0, 0, 0xFF787878 },
        { 0, 0, 0, 0 },
        { 0, 0xFF000000, 0, 0 },
        { 0xFFFFFFFF, 0xFF000000, 0xFFC8C8C8, 0xFF787878 },
    };
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(gl.uploads[names[k]].pixels, expected[k]) << "layer " << k;

    // The five sheets alone leave the whole picture to a later upload of its own.
    {
        // This recorder takes over from the outer one until the block ends; the scatter checks
        // further down read the outer recorder again.
        GlRecorder sheets;
        GLuint later[6] = { 21, 22, 23, 24, 25, 26 };
        ASSERT_TRUE(UploadBrightnessLayers(&size, t, later, false));
        EXPECT_EQ(sheets.Named("Build2DMipmaps").size(), 5u);
        // The sixth name must stay untouched until UploadWholePicture fills it.
        EXPECT_EQ(sheets.uploads.count(26), 0u);
        EXPECT_EQ(sheets.uploads[21].pixels, expected[0]);
        ASSERT_TRUE(UploadWholePicture(t, 26));
        EXPECT_EQ(sheets.uploads[26].pixels, expected[5]);
        // Nothing to put up: a picture not (or no longer) valid, or one without pixels.
        sheets.calls.clear();
        const TextureImage refused[] = { { 0, px, 2, 2 }, { 1, nullptr, 2, 2 }, { 0, nullptr, 2, 2 } };
        for (const TextureImage& r : refused)
            EXPECT_FALSE(UploadWholePicture(r, 27));
        EXPECT_TRUE(sheets.calls.empty());
    }

    // Scatter layers start opaque white; each pixel goes to the layer its own draw names, modulo 5.
    {
        int draw = 0;
        // Modulo 5 these are 2, 3, 4 and 0: pixel 0 goes to layer 2, pixel 1 to layer 3, pixel 2
        // to layer 4 and pixel 3 to layer 0. Layer 1 gets nothing and stays white.
        const int draws[4] = { 7, 3, 14, 5 };
        RandomSource fixed;
        fixed.next = [&] { return draws[draw++ % 4]; };
        SetRandomSource(fixed);
        uint32_t four[4] = { 0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004 };
        TextureImage f { 1, four, 2, 2 };
        ASSERT_TRUE(UploadScatterLayers(&size, f, names));
        // The source holds references to draw and draws, which end with this block, so the default
        // has to be back before then.
        ResetRandomSource();
        EXPECT_EQ(draw, 4) << "one draw per pixel";
        const uint32_t w = 0xFFFFFFFF;
        const std::vector<std::vector<uint32_t>> scattered {
            { w, w, w, 0xFF000004 },
            { w, w, w, w },
            { 0xFF000001, w, w, w },
            { w, 0xFF000002, w, w },
            { w, w, 0xFF000003, w },
            { 0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004 },
        };
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(gl.uploads[names[k]].pixels, scattered[k]) << "scatter layer " << k;
    }
    // With the real generator each pixel still lands in exactly one of the five.
    uint32_t dark[4] = { 0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030 };
    TextureImage d { 1, dark, 2, 2 };
    ASSERT_TRUE(UploadScatterLayers(&size, d, names));
    for (int i = 0; i < 4; ++i) {
        // Counts the layers that hold pixel i. The sixth upload is left out, because it has the
        // whole picture and would add one each time.
        int holders = 0;
        for (int k = 0; k < 5; ++k) {
            const uint32_t v = gl.uploads[names[k]].pixels[i];
            EXPECT_TRUE(v == 0xFF102030 || v == 0xFFFFFFFF);
            holders += v == 0xFF102030 ? 1 : 0;
        }
        EXPECT_EQ(holders, 1);
    }
}

TEST(GlTextureUtils, ImageToTextureRecordsTheCappedSize)
{
    GlRecorder gl;
    Gdiplus::Bitmap b(30, 15, Gdiplus::PixelFormat32bppARGB);
    TextureParam size;
    ImageToTexture(&b, 3, &size);
    EXPECT_EQ(size.width, 30);
    EXPECT_EQ(size.height, 15);
    EXPECT_EQ(gl.uploads[3].width, 30);
    Gdiplus::Bitmap broken(u"");
    // The size record still holds 30 x 15 from the call above, so the zeros checked next prove
    // that a failed load overwrites it.
    ImageToTexture(&broken, 4, &size);
    EXPECT_EQ(size.width, 0) << "an undecodable picture leaves a 0 x 0 size and no texture";
    EXPECT_EQ(gl.uploads.count(4), 0u);
    ImageToTexture(nullptr, 4, &size);
    // Its halves: no picture makes an empty record, which uploads nothing.
    TextureImage none = PictureWords(nullptr);
    EXPECT_EQ(none.valid, 0);
    EXPECT_EQ(none.pixels, nullptr);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
    UploadPictureWords(none, 5);
    EXPECT_EQ(gl.uploads.count(5), 0u);
    // ImageToTexture's work can also be done in two steps: PictureWords reads and caps the pixels,
    // and UploadPictureWords sends them to GL. With a cap of 10, 30 x 15 becomes 10 x 5. The words
    // stay the caller's, so they are freed after the upload.
    TextureImage words = PictureWords(&b, 10);
    EXPECT_EQ(words.width, 10);
    EXPECT_EQ(words.height, 5);
    UploadPictureWords(words, 6);
    EXPECT_EQ(gl.uploads[6].width, 10);
    FreeTextureImage(words);
}

// A smaller cap shrinks the texture; a cap below one counts as one and one above 2000 as 2000.
TEST(GlTextureUtils, ImageToTextureTakesACapWithinOneAndTwoThousand)
{
    struct Case {
        int width, height, cap, textureWidth, textureHeight;
    };
    // In the 2 x 1 rows the cap becomes 1, so the height is 1 * 1 / 2, which truncates to 0. In
    // the last row the cap of 2500 becomes 2000 and the height 6 * 2000 / 3000 = 4; an unlimited
    // cap would have given 2500 x 5.
    const Case cases[] = {
        { 40, 20, 10, 10, 5 },
        { 40, 20, 40, 40, 20 },
        { 4, 2, 2, 2, 1 },
        { 2, 1, 0, 1, 0 }, // one column and no rows: nothing uploaded
        { 2, 1, -5, 1, 0 },
        { 3000, 6, 2500, 2000, 4 },
    };
    for (const Case& c : cases) {
        GlRecorder gl;
        Gdiplus::Bitmap b(c.width, c.height, Gdiplus::PixelFormat32bppARGB);
        TextureParam size;
        ImageToTexture(&b, 3, &size, c.cap);
        EXPECT_EQ(size.width, c.textureWidth) << c.cap;
        EXPECT_EQ(size.height, c.textureHeight) << c.cap;
        // The size is recorded even when a side comes out as 0, but no texture is uploaded then.
        EXPECT_EQ(gl.uploads.count(3), c.textureHeight > 0 ? 1u : 0u) << c.cap;
    }
}

TEST(GlTextureUtils, ViewportAndPerspective)
{
    GlRecorder gl;
    SetViewportPerspective(800, 600, 800, 600, 30.0);
    EXPECT_EQ(gl.Named("Viewport"), std::vector<std::string> { "Viewport(0,0,800,600)" });
    EXPECT_EQ(gl.Named("Perspective"), std::vector<std::string> { "Perspective(30,1.33333,0.1,100)" });
    // The modelview matrix is selected and reset last, so that drawing after this call starts from
    // a clean matrix and doesn't alter the projection.
    EXPECT_EQ(gl.calls.back(), "LoadIdentity()");
    EXPECT_EQ(gl.calls[gl.calls.size() - 2], "MatrixMode(" + std::to_string(GL_MODELVIEW) + ")");
    gl.Reset();
    // The viewport is centred and may reach past the window: x is (720 - 691) / 2 = 14.5, cut to
    // 14, and y is (1 - 577) / 2 = -288.
    SetViewportPerspective(720, 0, 691, 577, 30.0);
    EXPECT_EQ(gl.Named("Viewport"), std::vector<std::string> { "Viewport(14,-288,691,577)" })
        << "a window height of 0 counts as 1; halves truncate toward zero";
}

// The corners run counter-clockwise from the lower left. The last two arguments are depths, 5 for
// the left edge and 6 for the right, so a quad can be tilted, while the normal stays (0,0,1).
TEST(GlTextureUtils, TexturedQuadCornersInOrder)
{
    GlRecorder gl;
    DrawTexturedQuad(0.1f, 0.9f, 0.2f, 0.8f, -1, 2, -3, 4, 5, 6);
    const std::vector<std::string> expected { "Begin(" + std::to_string(GL_QUADS) + ")", "Normal3f(0,0,1)",
        "TexCoord2f(0.1,0.2)", "Vertex3f(-1,-3,5)", "TexCoord2f(0.9,0.2)", "Vertex3f(2,-3,6)", "TexCoord2f(0.9,0.8)",
        "Vertex3f(2,4,6)", "TexCoord2f(0.1,0.8)", "Vertex3f(-1,4,5)", "End()" };
    EXPECT_EQ(gl.calls, expected);
}

TEST(GlTextureUtils, AspectFits)
{
    // A square in 400 x 300 is limited by the height: 300 x 300, with (400 - 300) / 2 = 50 left on
    // each side. As texture coordinates the same margins are 50 / 400 = 0.125 and 350 / 400 =
    // 0.875.
    const IntRect r = FitAspectRect(1.0f, 400, 300);
    EXPECT_EQ(r.x, 50);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.cx, 300);
    EXPECT_EQ(r.cy, 300);
    const TexRect t = FitAspectTexCoords(1.0f, 400, 300);
    EXPECT_FLOAT_EQ(t.s0, 0.125f);
    EXPECT_FLOAT_EQ(t.s1, 0.875f);
    EXPECT_FLOAT_EQ(t.t0, 0.0f);
    EXPECT_FLOAT_EQ(t.t1, 1.0f);
    // Wider crop than the picture: full width, the height centred; t measured from the bottom.
    const TexRect w = FitAspectTexCoords(2.0f, 400, 300);
    EXPECT_FLOAT_EQ(w.s0, 0.0f);
    EXPECT_FLOAT_EQ(w.s1, 1.0f);
    EXPECT_FLOAT_EQ(w.t0, 50.0f / 300);
    EXPECT_FLOAT_EQ(w.t1, 250.0f / 300);
    int fw = 0, fh = 0;
    FitAspectSize(400.0f / 300.0f, 400, 300, fw, fh);
    EXPECT_EQ(fw, 400) << "equal proportions take the width branch";
    EXPECT_EQ(fh, 300);
    // A picture without size must give a plain zero here and not the result of a division by zero.
    const TexRect empty = FitAspectTexCoords(1.0f, 0, 0);
    EXPECT_EQ(empty.s1, 0.0f);
    EXPECT_FLOAT_EQ(ViewUnit(), 0.21435936f);
}

// The three curves map a step number to degrees. Eased climbs to 90 and stays there. Linear adds
// 15 a step, rests at 90 for steps 6 and 7, then goes on to 180. Bounce also rests at 90, swings
// past 180 and settles back on it.
TEST(PanelGroup, AngleTables)
{
    struct Case {
        int step;
        float eased, bounce, linear;
    };
    // The steps sit where a curve changes: the rest at 6 and 7, linear's arrival at 13, the end of
    // the easing at 40. Step 500 shows that a counter that keeps running holds the final angle.
    const Case cases[] = {
        { 0, 0.0f, 0.0f, 0.0f },
        { 1, 0.64059f, 15.0f, 15.0f },
        { 6, 9.425289f, 90.0f, 90.0f },
        { 7, 11.885131f, 90.0f, 90.0f },
        { 10, 20.364153f, 180.0f, 135.0f },
        { 12, 26.874371f, 90.0f + 90.0f * 1.36412f, 165.0f },
        { 13, 30.380394f, 90.0f + 90.0f * 1.35355f, 180.0f },
        { 14, 34.055069f, 90.0f + 90.0f * 1.25747f, 180.0f },
        { 39, 89.996521f, 90.0f + 90.0f * 1.00195f, 180.0f },
        { 40, 90.0f, 90.0f + 90.0f * 1.0f, 180.0f },
        { 46, 90.0f, 180.0f, 180.0f },
        { 47, 90.0f, 180.0f, 180.0f },
        { 500, 90.0f, 180.0f, 180.0f },
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(EasedAngle(c.step), c.eased) << c.step;
        EXPECT_FLOAT_EQ(BounceAngle(c.step), c.bounce) << c.step;
        EXPECT_FLOAT_EQ(LinearAngle(c.step), c.linear) << c.step;
    }
    // The same value in plain degrees: 90 + 90 * 1.36412 = 212.7708, about 33 past the final 180.
    EXPECT_NEAR(BounceAngle(12), 212.7708f, 1e-3);
}

// Builds the group the panel tests share. The four pivots all have different values, so a recorded
// translation tells which one a fold used. The step and the panel's lower texture corner keep
// their defaults, which the tests expect to be 0.
PanelGroup OnePanel()
{
    PanelGroup g;
    g.axisY = 1;
    g.pivotX0 = 1;
    g.pivotX1 = 2;
    g.pivotY2 = 3;
    g.pivotY3 = 4;
    g.slideX = 0.5f;
    g.slideZ = 2;
    g.slideZOffset = -1;
    Panel p;
    p.x0 = -1;
    p.x1 = 1;
    p.y0 = -1;
    p.y1 = 1;
    p.s1 = 1;
    p.t1 = 1;
    p.texture = 9;
    g.panels.push_back(p);
    return g;
}

TEST(PanelGroup, FoldsTurnAboutTheirPivotLine)
{
    struct Case {
        int type;
        const char* in;
        const char* out;
    };
    // Types 0 and 1 turn about a vertical line at pivotX0 or pivotX1, types 2 and 3 about a
    // horizontal one at pivotY2 or pivotY3. Type 7 has no pivot and turns about the origin. The
    // way back negates x and y, which is why a zero prints as -0.
    const Case cases[] = {
        { 0, "Translatef(1,0,0)", "Translatef(-1,-0,0)" },
        { 1, "Translatef(2,0,0)", "Translatef(-2,-0,0)" },
        { 2, "Translatef(0,3,0)", "Translatef(-0,-3,0)" },
        { 3, "Translatef(0,4,0)", "Translatef(-0,-4,0)" },
        { 7, "Translatef(0,0,0)", "Translatef(-0,-0,0)" },
    };
    for (const Case& c : cases) {
        GlRecorder gl;
        PanelGroup g = OnePanel();
        FoldPanels(c.type, g, 45.0f, 0, 1, 0);
        // Guards the four indexed reads below, which would run past the end if the fold made fewer
        // calls.
        ASSERT_GE(gl.calls.size(), 4u);
        EXPECT_EQ(gl.calls[0], c.in) << c.type;
        EXPECT_EQ(gl.calls[1], "Rotatef(45,0,1,0)");
        EXPECT_EQ(gl.calls[2], c.out) << c.type;
        EXPECT_EQ(gl.calls[3], "BindTexture(9)");
        EXPECT_EQ(g.step, 0) << "a fold alone takes no step";
    }
}

// A fold reads its angle at the current step and then advances: at step 39 it turns by 89.9965,
// the value for 39, and leaves 40.
TEST(PanelGroup, StepFunctionsAdvanceAndUseTheirCurve)
{
    GlRecorder gl;
    PanelGroup g = OnePanel();
    g.step = 39;
    FoldStepEased(g);
    EXPECT_EQ(gl.calls[0], "Translatef(2,0,0)") << "eased folds are type 1";
    EXPECT_EQ(gl.calls[1], "Rotatef(89.9965,0,1,0)");
    EXPECT_EQ(g.step, 40);
    gl.Reset();
    g.step = 12;
    FoldStepBounce(g);
    EXPECT_EQ(gl.calls[0], "Translatef(0,4,0)") << "bounce folds are type 3";
    EXPECT_EQ(gl.calls[1], "Rotatef(212.771,0,1,0)");
    EXPECT_EQ(g.step, 13);
    gl.Reset();
    // Continues from step 13, where the linear curve has just reached 180.
    FoldStepLinear(2, g);
    EXPECT_EQ(gl.calls[1], "Rotatef(180,0,1,0)");
    EXPECT_EQ(g.step, 14);
    gl.Reset();
    PanelGroup fresh = OnePanel();
    // Sliding counts the step first, unlike the folds: from step 0 it already moves by one slide.
    // In z that is 2 * 1 - 1 = 1, and on the next call 2 * 2 - 1 = 3.
    SlidePanels(fresh);
    EXPECT_EQ(fresh.step, 1);
    EXPECT_EQ(gl.calls[0], "Translatef(0.5,0,1)") << "one slide step plus the z offset";
    gl.Reset();
    SlidePanels(fresh);
    EXPECT_EQ(gl.calls[0], "Translatef(1,0,3)");
}

TEST(PanelGroup, PanelsDrawInOrderFlatWithTheirOwnTexturesAndTheGroupsAxisAndSlide)
{
    GlRecorder gl;
    PanelGroup g = OnePanel();
    Panel second;
    second.x0 = 2;
    second.x1 = 3;
    second.y0 = 4;
    second.y1 = 5;
    second.s0 = 0.25f;
    second.s1 = 0.5f;
    second.t0 = 0.125f;
    second.t1 = 0.75f;
    second.texture = 4;
    g.panels.push_back(second);
    DrawPanels(g);
    const std::vector<std::string> expected { "BindTexture(9)", "Begin(" + std::to_string(GL_QUADS) + ")",
        "Normal3f(0,0,1)", "TexCoord2f(0,0)", "Vertex3f(-1,-1,0)", "TexCoord2f(1,0)", "Vertex3f(1,-1,0)",
        "TexCoord2f(1,1)", "Vertex3f(1,1,0)", "TexCoord2f(0,1)", "Vertex3f(-1,1,0)", "End()", "BindTexture(4)",
        "Begin(" + std::to_string(GL_QUADS) + ")", "Normal3f(0,0,1)", "TexCoord2f(0.25,0.125)", "Vertex3f(2,4,0)",
        "TexCoord2f(0.5,0.125)", "Vertex3f(3,4,0)", "TexCoord2f(0.5,0.75)", "Vertex3f(3,5,0)",
        "TexCoord2f(0.25,0.75)", "Vertex3f(2,5,0)", "End()" };
    EXPECT_EQ(gl.calls, expected);
    EXPECT_EQ(g.step, 0);

    // The zoom draws the narrowed rectangle of every panel, not the one it had.
    gl.Reset();
    DrawPanelsZooming(g);
    const auto coords = gl.Named("TexCoord2f");
    ASSERT_EQ(coords.size(), 8u);
    // The expected text is built from float arithmetic and printed with six significant digits, to
    // match the recorder's form. Each side moves inwards by 1/3000 of the rectangle's extent, here
    // 0.25 across and 0.625 up.
    char text[64];
    std::snprintf(text, sizeof text, "TexCoord2f(%.6g,%.6g)", double(0.25f + 0.25f / 3000.0f),
        double(0.125f + 0.625f / 3000.0f));
    // Each quad has four corners, so index 4 is the first corner of the second panel.
    EXPECT_EQ(coords[4], text);
    EXPECT_EQ(gl.Named("BindTexture"), (std::vector<std::string> { "BindTexture(9)", "BindTexture(4)" }));

    // Steps turn about the group's own axis and slide along all three of its directions.
    gl.Reset();
    g.axisX = 0.25f;
    g.axisY = 0.5f;
    g.axisZ = 0.75f;
    // The calls below share this counter: linear at 3 gives 3 * 15 = 45, eased runs at 4, bounce
    // at 5 gives 75, and the slide then moves to 7. Adding or moving a call shifts the values
    // after it.
    g.step = 3;
    FoldStepLinear(0, g);
    EXPECT_EQ(gl.calls[1], "Rotatef(45,0.25,0.5,0.75)");
    gl.Reset();
    FoldStepEased(g);
    EXPECT_EQ(gl.calls[1], "Rotatef(5.1264,0.25,0.5,0.75)");
    gl.Reset();
    FoldStepBounce(g);
    EXPECT_EQ(gl.calls[1], "Rotatef(75,0.25,0.5,0.75)");
    gl.Reset();
    g.slideX = 1;
    g.slideY = -2;
    g.slideZ = 3;
    g.slideZOffset = 0.5f;
    SlidePanels(g);
    EXPECT_EQ(g.step, 7);
    // Seven steps of (1, -2, 3), with the offset of 0.5 added once, to z: 7 * 3 + 0.5 = 21.5.
    EXPECT_EQ(gl.calls[0], "Translatef(7,-14,21.5)");
}

TEST(PanelGroup, ZoomNarrowsTheTextureRectangleAndRectsCopy)
{
    GlRecorder gl;
    PanelGroup g = OnePanel();
    DrawPanelsZooming(g);
    // The narrowed rectangle is written back to the panel, so each further call zooms on from the
    // last one. From 0 to 1, one call moves every side by 1/3000 = 0.000333.
    EXPECT_NEAR(g.panels[0].s0, 0.00033333f, 1e-7);
    EXPECT_NEAR(g.panels[0].s1, 0.99966667f, 1e-7);
    EXPECT_NEAR(g.panels[0].t0, 0.00033333f, 1e-7);
    EXPECT_NEAR(g.panels[0].t1, 0.99966667f, 1e-7);
    EXPECT_EQ(g.step, 0);

    // Starts with values no panel holds, so an untouched rectangle can be told from a copied one.
    // The group has one panel, which makes index 1 the first one out of range.
    TexRect r { 5, 6, 7, 8 };
    GetPanelTexRect(g, 1, r);
    EXPECT_EQ(r.s0, 5) << "an index at the end leaves the rectangle";
    GetPanelTexRect(g, 0, r);
    EXPECT_FLOAT_EQ(r.s1, g.panels[0].s1);
    SetPanelTexRect(g, 1, TexRect { 0, 0, 0, 0 });
    SetPanelTexRect(g, 0, TexRect { 0.1f, 0.2f, 0.3f, 0.4f });
    EXPECT_FLOAT_EQ(g.panels[0].t1, 0.4f);
}

} // namespace

} // namespace viewer
