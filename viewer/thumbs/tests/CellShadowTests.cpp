/*
 * Draws shadow frames, stroke frames and rounded corners onto small memory surfaces and reads
 * single pixels back. The fixture opens a picture package in a temporary folder for each test; a
 * drawer takes its pieces from the open package with LoadImages and then paints around a given
 * rectangle. Surfaces start white, so any other colour marks a drawn pixel. The later tests cover
 * what a drawer keeps between calls: rounding buffers, finished frames, and pictures that have to
 * go when the package changes.
 */
#include "CellTestSupport.h"

#include <cstring>

using namespace suitelists;

namespace viewer {

using namespace celltest;
namespace fs = std::filesystem;

namespace {

// The package is process-wide state, so it is opened afresh before each test and forgotten
// afterwards; otherwise a test could draw with pieces left by the one before.
class Shadows : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override { OpenCellPackage(tempDir()); }
    void TearDown() override { ForgetPackage(); }
};

TEST(CornerRounding, StylesMakeTheirCornerPixelsTransparent)
{
    struct Case {
        const char* name;
        int style, w, h;
        std::vector<std::tuple<int, int, int>> alphas; // x, y, alpha
    };
    // The corners mirror each other: on a 20 wide picture, x 2 and x 17 in row 0 both have alpha
    // 63. Style 0 fades over several pixels, while style 1 clears just the corner pixel, leaving
    // (1, 0) opaque. The last two cases pin the size limit: 12 wide stays opaque even at its
    // corners, 13 × 13 is rounded.
    const Case cases[] = {
        { "style 0", 0, 20, 20,
            { { 0, 0, 0 }, { 2, 0, 63 }, { 17, 0, 63 }, { 19, 19, 0 }, { 0, 17, 63 }, { 1, 1, 120 }, { 5, 0, 255 },
                { 10, 10, 255 } } },
        { "style 1", 1, 20, 20,
            { { 0, 0, 0 }, { 19, 0, 0 }, { 0, 19, 0 }, { 19, 19, 0 }, { 1, 0, 255 }, { 0, 1, 255 } } },
        { "12 wide is left alone", 0, 12, 20, { { 0, 0, 255 }, { 11, 19, 255 } } },
        { "13 wide is rounded", 0, 13, 13, { { 0, 0, 0 }, { 12, 12, 0 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> pixels(static_cast<size_t>(c.w * c.h * 4), 255);
        CThumbShadowDrawer::RoundCorners(pixels.data(), c.w * 4, c.w, c.h, c.style);
        for (auto [x, y, alpha] : c.alphas) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            const BYTE* p = &pixels[static_cast<size_t>((y * c.w + x) * 4)];
            EXPECT_EQ(p[3], alpha);
            // The buffer starts as opaque white, so scaling a colour by its alpha gives the alpha
            // itself: 255 × 63 / 255 = 63. A routine that changed the alpha alone would leave 255
            // here, and alpha blending would then draw bright corners.
            EXPECT_EQ(p[0], alpha) << "premultiplied colour follows the alpha";
        }
    }
}

TEST_F(Shadows, AFrameLiesOutsideTheRectangleAndOnItsLastRow)
{
    Surface s(200, 200);
    CThumbShadowDrawer drawer;
    drawer.LoadImages();
    const RECT r { 50, 50, 150, 150 };
    // The left band covers x 44 to 49, and the right one starts at 150, the first column outside.
    // The bottom band starts at row 149, one row inside the rectangle, so a picture painted after
    // its shadow covers that row.
    drawer.DrawShadowFrame(s.dc, r, 0);
    auto shaded = [&](int x, int y) { return s.At(x, y) != RGB(255, 255, 255); };
    EXPECT_TRUE(shaded(49, 100)) << "left";
    EXPECT_TRUE(shaded(44, 100)) << "six pixels wide";
    EXPECT_FALSE(shaded(43, 100));
    EXPECT_TRUE(shaded(150, 100)) << "right";
    EXPECT_TRUE(shaded(100, 49)) << "top";
    EXPECT_TRUE(shaded(100, 149)) << "bottom band starts on the last row";
    EXPECT_FALSE(shaded(100, 148));
    EXPECT_FALSE(shaded(100, 100)) << "inside untouched";

    Surface none(200, 200);
    drawer.DrawShadowFrame(none.dc, r, 5);
    drawer.DrawOpenShadowFrame(none.dc, r, 5);
    // A step of 7 is coarse but still crosses the places where a frame would be: 49 is a multiple
    // of 7 and lies in both the left and the top band.
    for (int x = 0; x < 200; x += 7)
        for (int y = 0; y < 200; y += 7)
            ASSERT_EQ(none.At(x, y), RGB(255, 255, 255)) << "style without a set";
}

TEST_F(Shadows, NarrowStrokesAreFourLinesWithoutCorners)
{
    Surface s(100, 100);
    CThumbShadowDrawer drawer;
    drawer.LoadImages();
    // The flag asks for corner pictures, but the rectangle is just 10 wide. The lines stand off
    // the rectangle: x 18 is two left of 20, x 32 two right of 30, and row 18 two above 20.
    drawer.DrawStrokeFrame(s.dc, { 20, 20, 30, 70 }, true);
    EXPECT_TRUE(Near(s.At(18, 45), CThumbShadowDrawer::kStrokeColour)) << "left line";
    EXPECT_TRUE(Near(s.At(32, 45), CThumbShadowDrawer::kStrokeColour)) << "right line";
    EXPECT_TRUE(Near(s.At(25, 18), CThumbShadowDrawer::kStrokeColour)) << "top line";
    EXPECT_TRUE(Near(s.At(25, 25), RGB(255, 255, 255)));
}

TEST_F(Shadows, RoundingBuffersAreReusedForEqualSizes)
{
    Surface s(100, 100);
    Surface source(40, 40);
    CThumbShadowDrawer drawer;
    drawer.DrawRounded(s.dc, source.bitmap, { 0, 0 }, { 40, 40 }, { 40, 40 }, { 0, 0 }, 0);
    drawer.DrawRounded(s.dc, source.bitmap, { 50, 0 }, { 40, 40 }, { 40, 40 }, { 0, 0 }, 0);
    EXPECT_EQ(drawer.BuffersMade(), 1);
    drawer.DrawRounded(s.dc, source.bitmap, { 0, 50 }, { 30, 40 }, { 30, 40 }, { 0, 0 }, 0);
    drawer.DrawRounded(s.dc, source.bitmap, { 50, 50 }, { 40, 40 }, { 40, 40 }, { 0, 0 }, 0);
    // The 30 × 40 drawing makes the second buffer, and going back to 40 × 40 makes a third. So one
    // size is kept at a time, and alternating sizes cost a new buffer on each call.
    EXPECT_EQ(drawer.BuffersMade(), 3);
    drawer.DrawRounded(s.dc, source.bitmap, { 0, 0 }, { 40, 40 }, { 40, 40 }, { 0, 0 }, 2);
    EXPECT_EQ(drawer.BuffersMade(), 3) << "style 2 draws nothing";
}

// The navigator's open frame starts at the rectangle's top; a wide stroke takes its corners from
// the package and joins them with lines.
TEST_F(Shadows, TheOpenFrameHasNoTopBandAndAWideStrokeHasCornerPictures)
{
    const fs::path dir = tempDir() / "navi";
    fs::create_directories(dir);
    const std::string navi = "Assets/Images/Main/NaviView/img_btm_shadow_";
    const std::string stroke = "Assets/Images/Main/Shadow/img_body_stroke_";
    // Two plain colours tell the sources apart: a red pixel comes from a corner picture, while the
    // stroke colour comes from a line drawn by code.
    const COLORREF ink = RGB(0, 0, 0);
    const COLORREF corner = RGB(255, 0, 0);
    const std::string zip = ziptest::Build({
        { navi + "top_01.png", Png(dir, 4, 5, ink) },
        { navi + "mid_01.png", Png(dir, 4, 1, ink) },
        { navi + "btm_l_01.png", Png(dir, 4, 6, ink) },
        { navi + "btm_m_01.png", Png(dir, 1, 3, ink) },
        { navi + "btm_r_01.png", Png(dir, 4, 6, ink) },
        { stroke + "top_l_01.png", Png(dir, 8, 8, corner) },
        { stroke + "top_r_01.png", Png(dir, 8, 8, corner) },
        { stroke + "btm_l_01.png", Png(dir, 8, 8, corner) },
        { stroke + "btm_r_01.png", Png(dir, 8, 8, corner) },
    });
    // This replaces the package the fixture opened, and it has to happen before LoadImages, which
    // takes its pieces from the package that is open at that moment.
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackageFromMemory(zip.data(), static_cast<int>(zip.size())));
    CThumbShadowDrawer drawer;
    drawer.LoadImages();
    const RECT r { 50, 50, 150, 150 };

    // Sides 4 wide from the top down; the bottom band of 3 from the last row.
    Surface open(200, 200);
    drawer.DrawOpenShadowFrame(open.dc, r, 2);
    // With sides 4 wide, the left one covers x 46 to 49 and the right one 150 to 153, both from
    // row 50 down. The bottom band of 3 covers rows 149 to 151. The points sit on the last pixel
    // of a band and on the first one beyond it.
    const struct {
        int x, y;
        bool shaded;
    } points[] = {
        { 48, 49, false }, { 48, 50, true }, { 100, 49, false }, { 46, 100, true }, { 45, 100, false },
        { 153, 100, true }, { 154, 100, false }, { 100, 148, false }, { 100, 149, true }, { 100, 151, true },
        { 100, 152, false }, { 46, 151, true }, { 153, 151, true }, { 100, 100, false },
    };
    for (const auto& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(open.At(p.x, p.y) != RGB(255, 255, 255), p.shaded);
    }

    Surface wide(200, 200);
    drawer.DrawStrokeFrame(wide.dc, r, true);
    // An 8 × 8 picture placed at 46 covers 46 to 53, so (47, 47) lies inside it. The same pixel
    // shows the stroke colour further down, when no corner pictures are asked for.
    EXPECT_TRUE(Near(wide.At(47, 47), corner)) << "top left picture at (L - 4, T - 4)";
    EXPECT_TRUE(Near(wide.At(152, 47), corner)) << "top right";
    EXPECT_TRUE(Near(wide.At(47, 152), corner)) << "bottom left";
    EXPECT_TRUE(Near(wide.At(152, 152), corner)) << "bottom right";
    EXPECT_TRUE(Near(wide.At(100, 48), CThumbShadowDrawer::kStrokeColour)) << "top line";
    EXPECT_TRUE(Near(wide.At(100, 151), CThumbShadowDrawer::kStrokeColour)) << "bottom line";
    EXPECT_TRUE(Near(wide.At(48, 100), CThumbShadowDrawer::kStrokeColour)) << "left line";
    EXPECT_TRUE(Near(wide.At(152, 100), CThumbShadowDrawer::kStrokeColour)) << "right line";
    EXPECT_TRUE(Near(wide.At(100, 100), RGB(255, 255, 255)));
    // Without corners the lines meet in the corners.
    Surface plain(200, 200);
    drawer.DrawStrokeFrame(plain.dc, r, false);
    EXPECT_TRUE(Near(plain.At(47, 47), CThumbShadowDrawer::kStrokeColour));
}

// A frame drawn from the one kept for its size equals its pieces drawn one by one, over any
// background, at the surface's edges and through a clip; kept frames are bounded.
TEST_F(Shadows, AKeptFrameEqualsItsPiecesDrawnOneByOne)
{
    struct Case {
        const char* name;
        RECT box;
        int style;
        bool clipped;
    };
    // The cut cases reach past the surface: a box starting at x 2 puts its six-wide left band from
    // -4 on. A kept frame has to be cropped there in the same way as the separate pieces are.
    const Case cases[] {
        { "middle", { 50, 50, 150, 130 }, 0, false },
        { "other style", { 50, 50, 150, 130 }, 1, false },
        { "editing style", { 40, 60, 120, 190 }, 3, false },
        { "cut by the top left edge", { 2, 1, 90, 80 }, 0, false },
        { "cut by the bottom right edge", { 120, 140, 200, 200 }, 0, false },
        { "narrow", { 60, 60, 64, 64 }, 0, false },
        { "clipped", { 50, 50, 150, 130 }, 0, true },
    };
    CThumbShadowDrawer drawer;
    drawer.LoadImages();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface kept(200, 200), pieces(200, 200);
        for (Surface* s : { &kept, &pieces }) {
            // A background that changes with each pixel makes blending errors visible. On plain
            // white, a frame captured together with its background could still look right.
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 200; ++x)
                    SetPixel(s->dc, x, y, RGB((x * 7) & 255, (y * 5) & 255, (x + y) & 255));
            if (c.clipped)
                IntersectClipRect(s->dc, 70, 0, 120, 200);
        }
        // Twice: made, then taken from the kept ones.
        drawer.DrawShadowFrame(kept.dc, c.box, c.style);
        drawer.DrawShadowFrameOneByOne(pieces.dc, c.box, c.style);
        EXPECT_EQ(std::memcmp(kept.bits, pieces.bits, 200 * 200 * 4), 0);
        // This goes over pixels that are already shaded, which is fine because both surfaces get
        // the same two layers. It is the call that has to use the kept frame.
        drawer.DrawShadowFrame(kept.dc, c.box, c.style);
        drawer.DrawShadowFrameOneByOne(pieces.dc, c.box, c.style);
        EXPECT_EQ(std::memcmp(kept.bits, pieces.bits, 200 * 200 * 4), 0);
    }
    // Each width is a new size and so a new frame to keep. Five more than the limit are drawn, so
    // the drawer has to drop some to stay within it.
    for (int w = 10; w < 10 + static_cast<int>(CThumbShadowDrawer::kMaxCapturedFrames) + 5; ++w) {
        Surface s(200, 200);
        drawer.DrawShadowFrame(s.dc, { 20, 20, 20 + w, 60 }, 0);
    }
    EXPECT_LE(drawer.CapturedFrames(), CThumbShadowDrawer::kMaxCapturedFrames);
    drawer.Unload();
    EXPECT_EQ(drawer.CapturedFrames(), 0u) << "the package's pieces are let go";
}

// The process's drawer and picture cache keep pictures of the package: another package, or
// none, shows at the next drawing (and nothing freed with the old one is touched).
TEST_F(Shadows, AClosedPackagesPicturesAreLetGo)
{
    const RECT r { 50, 50, 150, 150 };
    // Uses the process's own drawer on a fresh white surface, so a result shows the current
    // package and nothing from an earlier call. x 47 lies inside the left band, which spans 44 to
    // 49.
    auto leftShadow = [&] {
        Surface s(200, 200);
        CThumbShadowDrawer::GetInstance().DrawShadowFrame(s.dc, r, 0);
        return s.At(47, 100);
    };
    // The picture is asked for anew on each call. The pointer belongs to the package's pictures,
    // so one fetched before a change must not be used after it.
    auto star = [] { return CThumbImageCache::GetInstance().GetImage(CThumbImageCache::kStarOff); };
    CThumbImageCache::GetInstance().Load();
    const COLORREF black = leftShadow();
    EXPECT_LT(GetRValue(black), 255);
    EXPECT_EQ(GetRValue(black), GetGValue(black));
    ASSERT_NE(star(), nullptr);
    const int generation = CThumbImageCache::GetInstance().GetSkinGeneration();

    const fs::path other = tempDir() / "other";
    fs::create_directories(other);
    // Neither the drawer nor the cache is told to reload. Both have to notice the other package by
    // themselves at their next use.
    OpenCellPackage(other, RGB(255, 0, 0));
    const COLORREF red = leftShadow();
    EXPECT_GT(GetRValue(red), GetGValue(red)) << "the new package's red ink";
    // Red ink leaves the red channel of white paper alone and lowers green by its alpha, just as
    // black ink does. Equal green values therefore prove equal coverage, with a different colour.
    EXPECT_EQ(GetGValue(red), GetGValue(black)) << "as much ink as before";
    EXPECT_EQ(star(), XamlUi::ZipManager::GetInstance()->GetImage(CThumbImageCache::PathOf(CThumbImageCache::kStarOff)))
        << "read again from the new package";
    // The generation number goes up with the change of package, so code that keeps something made
    // from the pictures can compare numbers instead of pointers.
    EXPECT_GT(CThumbImageCache::GetInstance().GetSkinGeneration(), generation);

    XamlUi::ZipManager::ReleaseInstance();
    EXPECT_EQ(leftShadow(), RGB(255, 255, 255)) << "no package, no frame";
    EXPECT_EQ(star(), nullptr);
}

} // namespace

} // namespace viewer
