#include "GlRecorder.h"
#include "SlideshowTestSupport.h"

#include "slideshow/themes/CZPESlideThemeKenBurns.h"
#include "slideshow/themes/CZPESlideThemeMemento.h"
#include "slideshow/themes/CZPESlideThemeOrigami.h"
#include "slideshow/themes/CZPESlideThemePhotoFly.h"
#include "slideshow/themes/CZPESlideThemePhotoHanging.h"
#include "slideshow/themes/CZPESlideThemeRegistry.h"

#include <gtest/gtest.h>

#include <set>

using namespace slideshow;
using slidetest::GlRecorder;
using slidetest::Photo;

namespace {

// Photo n (1-based) of a made-up show: a colour that names it.
uint32_t Colour(int n)
{
    return 0xFF000000u | static_cast<uint32_t>(n * 10);
}

std::vector<Photo> Photos(int count, int w = 8, int h = 6)
{
    std::vector<Photo> photos;
    for (int n = 1; n <= count; ++n)
        photos.push_back({ w, h, Colour(n) });
    return photos;
}

// A GL theme fed by a fake resource, its calls going to a recorder.
template <typename Theme>
struct GlShow {
    explicit GlShow(std::vector<Photo> photos, int w = 64, int h = 48, std::u16string caption = {},
        int framesPerPhoto = -1, bool sink = false)
        : resource(std::move(photos))
    {
        output.Create(w, h, false);
        init.width = w;
        init.height = h;
        init.hdc = output.DC();
        init.caption = std::move(caption);
        init.resource = &resource;
        init.exportSink = sink ? &frames : nullptr;
        if (framesPerPhoto >= 0)
            SetFramesPerPhoto(framesPerPhoto);
    }
    void Start() { theme.Init(init); }
    ~GlShow() { theme.Release(); }
    int Render(int n)
    {
        int percent = 0;
        for (int i = 0; i < n; ++i)
            percent = theme.RenderFrame();
        return percent;
    }
    void SetFramesPerPhoto(int32_t frames)
    {
        SlideThemeParam p { kParamFramesPerPhoto, 4, &frames };
        theme.SetParam(&p);
    }
    // The photo number a texture name holds (0 when none).
    int PhotoIn(GLuint name)
    {
        auto it = gl.uploads.find(name);
        if (it == gl.uploads.end() || it->second.pixels.empty())
            return 0;
        return static_cast<int>(it->second.pixels[0] & 0xFF) / 10;
    }

    GlRecorder gl;
    slidetest::FakePhotoResource resource;
    slidetest::CountingSink frames;
    GdiFrameSurface output;
    SlideThemeInit init;
    Theme theme;
};

TEST(GlThemeRegistry, MakesEachOpenGlThemeOfItsId)
{
    CZPESlideThemeRegistry& r = CZPESlideThemeRegistry::GetInstance();
    IZPESlideTheme* memento = r.CreateTheme(2);
    EXPECT_NE(dynamic_cast<CZPESlideThemeMemento*>(memento), nullptr);
    IZPESlideTheme* fly = r.CreateTheme(6);
    EXPECT_NE(dynamic_cast<CZPESlideThemePhotoFly*>(fly), nullptr);
    IZPESlideTheme* hanging = r.CreateTheme(7);
    EXPECT_NE(dynamic_cast<CZPESlideThemePhotoHanging*>(hanging), nullptr);
    IZPESlideTheme* origami = r.CreateTheme(8);
    EXPECT_NE(dynamic_cast<CZPESlideThemeOrigami*>(origami), nullptr);
    IZPESlideTheme* kenBurns = r.CreateTheme(9);
    EXPECT_NE(dynamic_cast<CZPESlideThemeKenBurns*>(kenBurns), nullptr);
    for (IZPESlideTheme* t : { memento, fly, hanging, origami, kenBurns })
        r.DestroyTheme(t);
}

TEST(MementoTheme, CycleLengthFollowsFramesPerPhotoWithAFloorOfTen)
{
    struct Case {
        int framesPerPhoto, cycle;
    };
    for (const Case c : { Case { 5, 40 }, Case { 9, 40 }, Case { 10, 40 }, Case { 40, 70 }, Case { 90, 120 } }) {
        slidetest::FixedRandom fixed(0);
        GlShow<CZPESlideThemeMemento> show(Photos(3), 64, 48, {}, c.framesPerPhoto);
        show.gl.keep = false;
        show.Start();
        EXPECT_EQ(show.theme.CycleLength(), c.cycle) << c.framesPerPhoto;
        show.Render(c.cycle - 1);
        EXPECT_EQ(show.theme.Frame(), c.cycle - 1);
        show.Render(1);
        EXPECT_EQ(show.theme.Frame(), 0) << "the cycle ends after " << c.cycle << " frames";
    }
}

TEST(MementoTheme, FourPhotosLoadInPairsAndReachOneHundredOnTheLastCycle)
{
    slidetest::FixedRandom fixed(2); // mode 3
    GlShow<CZPESlideThemeMemento> show(Photos(4));
    show.gl.keep = false;
    show.Start();
    EXPECT_EQ(show.theme.Mode(), 3);
    // The first cycle turns photo 1 into itself, then 1 to 2, 2 to 3, 3 to 4.
    std::vector<std::pair<int, int>> pairs;
    std::vector<int> percents;
    auto look = [&] {
        GLuint out = 0, in = 0;
        // Texture 5 of each set is the whole picture: names 6 and 12 of the first generation.
        out = 6;
        in = 12;
        pairs.emplace_back(show.PhotoIn(out), show.PhotoIn(in));
    };
    look();
    int last = 0;
    for (int cycle = 0; cycle < 4; ++cycle) {
        for (int f = 0; f < 70; ++f)
            last = show.theme.RenderFrame();
        look();
        percents.push_back(last);
    }
    const std::vector<std::pair<int, int>> expectedPairs { { 1, 1 }, { 1, 2 }, { 2, 3 }, { 3, 4 }, { 4, 1 } };
    EXPECT_EQ(pairs, expectedPairs);
    EXPECT_EQ(show.theme.FirstPhoto(), false);
    const std::vector<int> expected { 25, 50, 75, 100 };
    EXPECT_EQ(percents, expected) << "the value the frame that ends each cycle returns";
}

TEST(MementoTheme, CaptionIntroIsSixtyFramesOfGreenOnWhiteThenTheFirstPhotoIntoItself)
{
    slidetest::FixedRandom fixed(0);
    GlShow<CZPESlideThemeMemento> show(Photos(2), 64, 48, u"Hi");
    show.Start();
    EXPECT_EQ(show.theme.Mode(), 0);
    EXPECT_EQ(show.theme.CycleLength(), 60);
    EXPECT_EQ(show.resource.decodes, 0) << "no photo is loaded for the intro";
    // The whole caption picture (texture 6): white with green text somewhere.
    const auto& caption = show.gl.uploads[6];
    ASSERT_EQ(caption.width, 640);
    ASSERT_EQ(caption.height, 400);
    size_t green = 0;
    for (uint32_t p : caption.pixels)
        green += (p & 0xFFFFFF) == 0x00FF00 ? 1 : 0;
    EXPECT_EQ(caption.pixels[0] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_GT(green, 100u);
    show.gl.keep = false;
    show.Render(60);
    EXPECT_EQ(show.theme.Frame(), 0);
    EXPECT_TRUE(show.theme.FirstPhoto()) << "the intro leaves the first-photo flag set";
    EXPECT_EQ(show.PhotoIn(6), 1);
    EXPECT_EQ(show.PhotoIn(12), 1);
    EXPECT_EQ(show.theme.Mode(), 1);
}

TEST(MementoTheme, FanOpensAndClosesSheetByAngleTable)
{
    struct Case {
        int c, k;
        float angle;
    };
    const Case cases[] = { { 0, 4, 0 }, { 9, 2, 36 }, { 10, 2, 36 }, { 18, 4, 72 }, { 19, 4, 66 }, { 29, 1, 1.5f },
        { 29, 4, 6 } };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CZPESlideThemeMemento::FanAngle(c.c, c.k), c.angle) << c.c << " " << c.k;
}

TEST(MementoTheme, FlipStandsEdgeOnHalfwayAndShowsOnlyTheIncomingPhotoAfterwards)
{
    slidetest::FixedRandom fixed(0); // mode 1
    GlShow<CZPESlideThemeMemento> show(Photos(2));
    show.Start();
    ASSERT_EQ(show.theme.Mode(), 1);
    show.gl.keep = false;
    show.Render(15);
    show.gl.keep = true;
    show.gl.Reset();
    show.Render(1);
    EXPECT_EQ(show.gl.Named("Rotatef")[0], "Rotatef(90,0,1,0)") << "at c = 15 the stack stands edge-on";
    show.gl.keep = false;
    show.Render(14);
    show.gl.keep = true;
    show.gl.Reset();
    show.Render(1);
    // The still picture: the outgoing whole picture turned away, the incoming one mirrored.
    EXPECT_EQ(show.gl.Named("Rotatef"), std::vector<std::string> { "Rotatef(180,0,1,0)" });
    EXPECT_EQ(show.gl.Named("BindTexture"), (std::vector<std::string> { "BindTexture(6)", "BindTexture(12)" }));
}

TEST(KenBurnsTheme, ZoomWindowsByDirection)
{
    const TexRect d2 = CZPESlideThemeKenBurns::ZoomWindow(2, 900, 600, 59);
    EXPECT_FLOAT_EQ(d2.t0, 0.0f);
    EXPECT_NEAR(d2.t1, 0.9705f, 1e-6);
    const TexRect d0 = CZPESlideThemeKenBurns::ZoomWindow(0, 900, 600, 59);
    EXPECT_NEAR(d0.s0, 0.04425f, 1e-6);
    EXPECT_FLOAT_EQ(d0.s1, 1.0f);
    EXPECT_NEAR(d0.t0, 0.01475f, 1e-6);
    EXPECT_NEAR(d0.t1, 1 - 0.01475f, 1e-6);
    const TexRect d1 = CZPESlideThemeKenBurns::ZoomWindow(1, 900, 600, 59);
    EXPECT_FLOAT_EQ(d1.s0, 0.0f);
    EXPECT_NEAR(d1.s1, 1 - 0.04425f, 1e-6);
    const TexRect d3 = CZPESlideThemeKenBurns::ZoomWindow(3, 900, 600, 59);
    EXPECT_NEAR(d3.s0, 0.022125f, 1e-6);
    EXPECT_NEAR(d3.t0, 0.0295f, 1e-6);
    EXPECT_FLOAT_EQ(d3.t1, 1.0f);
}

TEST(KenBurnsTheme, IgnoresParametersAndCyclesEverySixtyFrames)
{
    slidetest::FixedRandom fixed(3);
    GlShow<CZPESlideThemeKenBurns> show(Photos(4), 64, 48, {}, 100);
    show.gl.keep = false;
    EXPECT_EQ(show.theme.SetParam(nullptr), 1);
    std::vector<SlideThemeParam*> params { nullptr };
    EXPECT_EQ(show.theme.GetParams(&params), 1);
    EXPECT_EQ(params.size(), 1u) << "the vector is left as it was";
    show.Start();
    EXPECT_EQ(show.theme.Direction(), 3);
    std::vector<int> percents;
    for (int cycle = 0; cycle < 5; ++cycle) {
        show.Render(59);
        EXPECT_EQ(show.theme.Frame(), 59);
        percents.push_back(show.Render(1));
        EXPECT_EQ(show.theme.Frame(), 0);
    }
    EXPECT_EQ(percents, (std::vector<int> { 25, 25, 50, 75, 100 }));
}

TEST(KenBurnsTheme, NewPhotoFadesInOverTwentyFramesWhileThePreviousFadesOut)
{
    slidetest::FixedRandom fixed(0);
    GlShow<CZPESlideThemeKenBurns> show(Photos(2, 15, 10));
    show.Start();
    show.gl.Reset();
    show.Render(1);
    EXPECT_EQ(show.gl.Named("Color4f"), std::vector<std::string> { "Color4f(1,1,1,0)" })
        << "the first photo fades in from black, nothing before it";
    show.gl.keep = false;
    show.Render(59);
    show.gl.keep = true;
    show.gl.Reset();
    show.Render(1);
    EXPECT_EQ(show.gl.Named("Color4f"), (std::vector<std::string> { "Color4f(1,1,1,1)", "Color4f(1,1,1,0)" }));
    show.gl.keep = false;
    show.Render(18);
    show.gl.keep = true;
    show.gl.Reset();
    show.Render(1);
    EXPECT_EQ(show.gl.Named("Color4f"), (std::vector<std::string> { "Color4f(1,1,1,0.05)", "Color4f(1,1,1,0.95)" }));
    show.gl.Reset();
    show.Render(1);
    EXPECT_EQ(show.gl.Named("Color4f"), std::vector<std::string> { "Color4f(1,1,1,1)" });
    // The quad: the photo at its own aspect, exactly as high as the view.
    const float g = ViewUnit();
    const auto v = show.gl.Named("Vertex3f");
    ASSERT_EQ(v.size(), 4u);
    char expected[64];
    std::snprintf(expected, sizeof expected, "Vertex3f(%.6g,%.6g,0)", double(-72 * (10.0f * 64 / 48) * 0.5f * g / 64),
        double(-5 * g));
    EXPECT_EQ(v[0], expected);
}

TEST(KenBurnsTheme, AnUndecodablePhotoIsNotDrawn)
{
    slidetest::FixedRandom fixed(0);
    GlShow<CZPESlideThemeKenBurns> show({ { 8, 6, 0 } });
    show.Start();
    show.gl.Reset();
    show.Render(1);
    EXPECT_TRUE(show.gl.Named("Begin").empty());
}

const ThemeFrameRecord* Frames()
{
    static ThemeFrameRecord frames[11];
    const int sizes[11][2] = { { 445, 600 }, { 600, 445 }, { 302, 219 }, { 227, 169 }, { 130, 93 }, { 66, 47 },
        { 219, 302 }, { 169, 227 }, { 79, 105 }, { 55, 76 }, { 47, 67 } };
    for (int i = 0; i < 11; ++i)
        frames[i] = { sizes[i][0], sizes[i][1], { 18, 18, 18, 18 }, sizes[i][0] + 32, sizes[i][1] + 32 };
    return frames;
}

TEST(PhotoFlyTheme, LayoutTableHasOneRowPerKeyWithMatchingSlots)
{
    const auto& rows = CZPESlideThemePhotoFly::LayoutTable();
    ASSERT_EQ(rows.size(), 56u);
    std::set<std::tuple<int, bool, int>> keys;
    for (const FlyLayoutRow& row : rows) {
        keys.insert({ row.photos, row.firstLandscape, row.landscapePhotos });
        ASSERT_EQ(static_cast<int>(row.slots.size()), row.photos);
        EXPECT_EQ(row.slots[0].landscape, row.firstLandscape);
        EXPECT_EQ(row.slots[0].frame, row.firstLandscape ? 2 : 6);
        int landscapes = 0;
        for (size_t j = 0; j < row.slots.size(); ++j) {
            landscapes += row.slots[j].landscape ? 1 : 0;
            EXPECT_EQ(row.slots[j].landscape, row.slots[j].frame >= 2 && row.slots[j].frame <= 5);
            if (j > 0) {
                EXPECT_LT(row.slots[j].anchor, static_cast<int>(j));
            }
        }
        EXPECT_EQ(landscapes, row.landscapePhotos) << row.photos;
    }
    EXPECT_EQ(keys.size(), 56u);
    for (int n = 1; n <= 7; ++n)
        for (int l = 0; l <= n; ++l) {
            if (l < n) {
                EXPECT_NE(CZPESlideThemePhotoFly::FindLayout(n, false, l), nullptr) << n << " " << l;
            }
            if (l > 0) {
                EXPECT_NE(CZPESlideThemePhotoFly::FindLayout(n, true, l), nullptr) << n << " " << l;
            }
        }
}

TEST(PhotoFlyTheme, LayoutPlacesAndRecentres)
{
    // Two landscape prints, one pixel per unit: L2 at the origin, L4 right-top of it, then both
    // moved left by half the overhang.
    FlyPrint prints[2];
    prints[0].size = { 40, 30 };
    prints[1].size = { 30, 30 };
    int w = 0, h = 0;
    ASSERT_TRUE(CZPESlideThemePhotoFly::Layout(prints, 2, Frames(), 1.0f, w, h));
    EXPECT_EQ(prints[0].frame, 2);
    EXPECT_EQ(prints[1].frame, 4);
    EXPECT_FLOAT_EQ(prints[0].x, -82.5f);
    EXPECT_FLOAT_EQ(prints[0].y, 0.0f);
    EXPECT_FLOAT_EQ(prints[1].x, 168.5f);
    EXPECT_FLOAT_EQ(prints[1].y, 63.0f);
    EXPECT_FLOAT_EQ(prints[0].z, -6.0f);
    EXPECT_EQ(w, 499);
    EXPECT_EQ(h, 251);

    // One portrait print: frame 6 at the centre. A square print counts as landscape.
    FlyPrint one[1];
    one[0].size = { 30, 40 };
    ASSERT_TRUE(CZPESlideThemePhotoFly::Layout(one, 1, Frames(), 0.5f, w, h));
    EXPECT_EQ(one[0].frame, 6);
    EXPECT_EQ(w, 251);
    EXPECT_EQ(h, 334);
    one[0].size = { 30, 30 };
    ASSERT_TRUE(CZPESlideThemePhotoFly::Layout(one, 1, Frames(), 0.5f, w, h));
    EXPECT_EQ(one[0].frame, 2);

    // Three prints, portrait first with one landscape: P6; P8 right-top of 0; L5 left-bottom of 0.
    // The landscape print (loaded second) takes the third slot.
    FlyPrint three[3];
    three[0].size = { 30, 40 };
    three[1].size = { 40, 30 };
    three[2].size = { 20, 40 };
    ASSERT_TRUE(CZPESlideThemePhotoFly::Layout(three, 3, Frames(), 1.0f, w, h));
    EXPECT_EQ(three[0].frame, 6);
    EXPECT_EQ(three[2].frame, 8);
    EXPECT_EQ(three[1].frame, 5);
    // Slot 1 (frame 8, 111 x 137): x = (111 + 251) / 2 + 3 = 184, y = (334 - 137) / 2 = 98
    // (truncated); it reaches 239.5 against the box's 125.5: everything moves 57 left.
    // Slot 2 (frame 5, 98 x 79) against slot 0 at -57: x = -57 - ((98 + 251) / 2 + 3) = -234,
    // y = -(334 - 79) / 2 = -127; it reaches -283 against -182.5: everything moves 50.25 right;
    // its bottom -166.5 stays inside -167.
    EXPECT_FLOAT_EQ(three[0].x, -6.75f);
    EXPECT_FLOAT_EQ(three[0].y, 0.0f);
    EXPECT_FLOAT_EQ(three[2].x, 177.25f);
    EXPECT_FLOAT_EQ(three[2].y, 98.0f);
    EXPECT_FLOAT_EQ(three[1].x, -183.75f);
    EXPECT_FLOAT_EQ(three[1].y, -127.0f);
    EXPECT_EQ(w, 465);
    EXPECT_EQ(h, 334);
}

TEST(PhotoFlyTheme, FlyOrderFollowsTheDirection)
{
    FlyPrint p[3];
    p[0].x = 1;
    p[0].y = 5;
    p[1].x = 3;
    p[1].y = -2;
    p[2].x = 3;
    p[2].y = 0;
    struct Case {
        int angle;
        std::vector<int> order;
    };
    const Case cases[] = {
        { 0, { 1, 2, 0 } }, // largest x first; equal x: the lower index
        { 89, { 1, 2, 0 } },
        { 90, { 1, 2, 0 } }, // smallest y first
        { 91, { 0, 1, 2 } }, // smallest x first
        { 269, { 0, 1, 2 } },
        { 270, { 0, 2, 1 } }, // largest y first
        { 271, { 1, 2, 0 } },
        { 375, { 1, 2, 0 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CZPESlideThemePhotoFly::FlyOrder(p, 3, c.angle), c.order) << c.angle;
}

TEST(PhotoFlyTheme, BatchesOfSevenAndPercent)
{
    GlShow<CZPESlideThemePhotoFly> show(Photos(10));
    show.gl.keep = false;
    show.Start();
    EXPECT_EQ(CZPESlideThemePhotoFly::FlyAngle(), 0) << "the first batch comes in at 0 degrees";
    EXPECT_EQ(show.theme.BatchSize(), 7);
    EXPECT_EQ(show.resource.GetCurrentIndex(), 7);
    const int first = show.theme.BatchFrames();
    EXPECT_EQ(first, 7 * 110 + 41);
    int percent = show.Render(first - 1);
    EXPECT_EQ(percent, 70) << "the first batch ends at 70 percent";
    show.Render(1);
    EXPECT_EQ(show.theme.Frame(), 0);
    EXPECT_EQ(show.theme.BatchSize(), 3);
    EXPECT_EQ(CZPESlideThemePhotoFly::FlyAngle(), 15);
    percent = show.Render(3 * 110 + 40);
    EXPECT_EQ(percent, 100);
    show.Render(1);
    EXPECT_EQ(show.theme.BatchSize(), 7) << "after the last photo the show starts over";
    EXPECT_EQ(show.Render(1), 100) << "a smaller value after the wrap reports 100";
}

TEST(PhotoFlyTheme, OneLandscapePhotoLastsOneHundredFiftyOneFrames)
{
    GlShow<CZPESlideThemePhotoFly> show(Photos(1));
    show.gl.keep = false;
    show.Start();
    EXPECT_EQ(show.theme.BatchSize(), 1);
    EXPECT_EQ(show.theme.Print(0).frame, 2);
    EXPECT_FLOAT_EQ(show.theme.Print(0).x, 0.0f);
    EXPECT_EQ(show.Render(150), 100);
    EXPECT_EQ(show.theme.Frame(), 150);
    show.Render(1);
    EXPECT_EQ(show.theme.Frame(), 0);
    EXPECT_EQ(show.theme.BatchSize(), 1) << "the same photo again";
}

TEST(PhotoFlyTheme, BatchesFlyInFromTheirAngleAndOutTheOtherSide)
{
    // One print on a 64 x 48 output: the layout is its frame's padded 32 pixels (no frame art
    // sizes here), the travel half of 64 + 32 pixels at tan(30) x 12 / 48 units each.
    GlShow<CZPESlideThemePhotoFly> show(Photos(1));
    show.Start();
    auto offset = [&](float x, float y) {
        show.gl.keep = true;
        show.gl.Reset();
        show.Render(1);
        show.gl.keep = false;
        // The background's move first, then the print's offset.
        float ox = 99, oy = 99, oz = 99;
        std::sscanf(show.gl.Named("Translatef")[1].c_str(), "Translatef(%f,%f,%f)", &ox, &oy, &oz);
        EXPECT_NEAR(ox, x, 1e-4);
        EXPECT_NEAR(oy, y, 1e-4);
        EXPECT_EQ(oz, 0.0f);
    };
    SCOPED_TRACE("f = 0: at 0 degrees the batch comes from the left");
    offset(-6.9282f, 0);
    show.Render(9);
    SCOPED_TRACE("f = 10: (1 - sin 45 degrees) of the way");
    offset(-6.9282f * 0.29289322f, 0);
    show.Render(20 + 110 - 11);
    SCOPED_TRACE("f = 130: the fly-out starts in place");
    offset(0, 0);
    show.Render(19);
    SCOPED_TRACE("f = 150: gone to the right");
    offset(6.9282f, 0);
    SCOPED_TRACE("the second batch comes in at 15 degrees: from the left and above");
    offset(-6.69213f, 1.79315f);
    EXPECT_EQ(show.theme.Frame(), 1);
}

TEST(PhotoFlyTheme, FeaturedPrintGrowsToTheMiddleAndZooms)
{
    GlShow<CZPESlideThemePhotoFly> show(Photos(2, 8, 6));
    show.Start();
    show.gl.keep = false;
    show.Render(20 + 50);
    show.gl.keep = true;
    show.gl.Reset();
    show.Render(1); // g = 50 of print 0: inset 35 x 0.0005
    const auto tex = show.gl.Named("TexCoord2f");
    // Background (4), print 1 (picture 4 + border 32), then print 0's picture.
    ASSERT_GE(tex.size(), 4u + 36u + 1u);
    EXPECT_EQ(tex[40], "TexCoord2f(0.0175,0.0175)");
    const auto colours = show.gl.Named("Color4f");
    EXPECT_EQ(colours[0], "Color4f(1,1,1,0)") << "the others vanish";
    EXPECT_EQ(colours[2], "Color4f(1,1,1,1)");
}

TEST(PhotoHangingTheme, PosesFromTheRandomDraws)
{
    struct Case {
        int r, swing, tilt;
        float clamp;
    };
    const Case cases[] = { { 0, -1200, -2, 0.3f }, { 4, 1200, 2, 0.7f }, { 7, 900, -1, 0.4f }, { 9, -900, 1, 0.6f },
        { 11, -300, 3, 0.8f }, { 12, 1200, -2, 0.3f } };
    for (const Case& c : cases) {
        EXPECT_EQ(CZPESlideThemePhotoHanging::SwingFor(c.r), c.swing) << c.r;
        EXPECT_EQ(CZPESlideThemePhotoHanging::TiltFor(c.r), c.tilt) << c.r;
        EXPECT_FLOAT_EQ(CZPESlideThemePhotoHanging::ClampPlaceFor(c.r), c.clamp) << c.r;
    }
}

struct HangingRandom {
    HangingRandom()
    {
        RandomSource s;
        s.nowSeconds = [] { return int64_t { 7 }; };
        s.seededValues = [](uint32_t, int count) {
            std::vector<int> v;
            for (int i = 0; i < count; ++i)
                v.push_back(i);
            return v;
        };
        SetRandomSource(std::move(s));
    }
    ~HangingRandom() { ResetRandomSource(); }
};

TEST(PhotoHangingTheme, ThreePhotosFillTenPrintsAndReachOneHundredAtTheGroupsEnd)
{
    HangingRandom random;
    GlShow<CZPESlideThemePhotoHanging> show(Photos(3));
    show.gl.keep = false;
    show.Start();
    std::vector<int> hung;
    for (int i = 0; i < 10; ++i)
        hung.push_back(show.PhotoIn(show.theme.PhotoTexture(i)));
    EXPECT_EQ(hung, (std::vector<int> { 1, 2, 3, 1, 2, 3, 1, 2, 3, 1 }));
    // Print 1 drew 2 and 3: swing (2 % 8) x 300 - 1200, tilt 3 % 6 - 2, clamp 0.6.
    EXPECT_EQ(show.theme.Swing(1), -600);
    EXPECT_EQ(show.theme.Tilt(1), 1);
    EXPECT_FLOAT_EQ(show.theme.ClampPlace(1), 0.6f);
    EXPECT_EQ(show.Render(709), 99);
    EXPECT_EQ(show.Render(1), 100);
    EXPECT_EQ(show.theme.Frame(), 0);
    EXPECT_EQ(show.Render(1), 100) << "the next group starts lower: 100 stays";
}

TEST(PhotoHangingTheme, LongPhotoTimesHoldTheLastFrameOfEachTurn)
{
    struct Case {
        int framesPerPhoto, draws;
    };
    for (const Case c : { Case { 40, 1 }, Case { 60, 1 }, Case { 61, 1 }, Case { 62, 2 }, Case { 150, 90 } }) {
        HangingRandom random;
        GlShow<CZPESlideThemePhotoHanging> show(Photos(3), 64, 48, {}, c.framesPerPhoto);
        show.gl.keep = false;
        show.Start();
        show.Render(50 + 59);
        ASSERT_EQ(show.theme.Frame(), 109);
        show.Render(c.draws - 1);
        EXPECT_EQ(show.theme.Frame(), 109) << c.framesPerPhoto;
        show.Render(1);
        EXPECT_EQ(show.theme.Frame(), 110) << c.framesPerPhoto;
        EXPECT_EQ(show.theme.HoldCount(), 0);
    }
}

TEST(OrigamiTheme, ViewportIsTheLargestCentredOnePointTwoRectangle)
{
    struct Case {
        int w, h, x, y, cx, cy;
    };
    const Case cases[] = { { 720, 576, 14, 0, 691, 576 }, { 800, 600, 40, 0, 720, 600 },
        { 600, 600, 0, 50, 600, 500 }, { 600, 500, 0, 0, 600, 500 } };
    for (const Case& c : cases) {
        const IntRect r = CZPESlideThemeOrigami::Viewport(c.w, c.h);
        EXPECT_EQ(r.x, c.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.cx, c.cx) << c.w << "x" << c.h;
        EXPECT_EQ(r.cy, c.cy) << c.w << "x" << c.h;
    }
}

TEST(OrigamiTheme, SlotsCarryOverFromSceneToScene)
{
    GlShow<CZPESlideThemeOrigami> show(Photos(14));
    show.gl.keep = false;
    show.Start();
    auto slots = [&] {
        std::vector<int> v;
        for (int i = 0; i < show.theme.SlotsInUse(); ++i)
            v.push_back(show.PhotoIn(show.theme.SlotTexture(i)));
        return v;
    };
    const std::vector<std::vector<int>> expected {
        { 1, 2 }, // scene 1
        { 1, 2, 3, 4, 5 }, // 2
        { 3, 4, 5, 6 }, // 3
        { 3, 4, 5, 6, 7, 8, 9 }, // 4
        { 6, 7, 8, 9, 10 }, // 5
        { 7, 8, 9, 10, 11 }, // 6
        { 10, 11, 12 }, // 7
        { 12, 10 }, // 1 again: nothing new
        { 12, 10, 13, 14, 1 }, // 2: the walk wraps
    };
    for (size_t scene = 0; scene < expected.size(); ++scene) {
        EXPECT_EQ(show.theme.Scene(), static_cast<int>(scene % 7) + 1);
        EXPECT_EQ(slots(), expected[scene]) << "scene set-up " << scene;
        show.Render(show.theme.Scene() == 7 ? 10 : 100);
    }
}

TEST(OrigamiTheme, PercentBySceneForSmallShows)
{
    GlShow<CZPESlideThemeOrigami> show(Photos(5));
    show.gl.keep = false;
    show.Start();
    std::vector<int> percents { show.Render(1) };
    for (int scene = 1; scene <= 7; ++scene)
        percents.push_back(show.Render(scene == 7 ? 10 : 100));
    EXPECT_EQ(percents, (std::vector<int> { 14, 28, 42, 57, 71, 85, 100, 14 }));
}

TEST(OrigamiTheme, PercentFollowsThePhotoNumberForLargeShowsAndMarksTheWrap)
{
    GlShow<CZPESlideThemeOrigami> show(Photos(13));
    show.gl.keep = false;
    show.Start();
    EXPECT_EQ(show.Render(1), 1 * 100 / 13) << "the photo number before the set-up loads";
    std::vector<int> percents;
    for (int scene = 1; scene <= 8; ++scene)
        percents.push_back(show.Render(show.theme.Scene() == 7 ? 10 : 100));
    // Photo numbers before each set-up: 2, 5, 6, 9, 10, 11, 12, 12 (scene 1 loaded none).
    EXPECT_EQ(percents, (std::vector<int> { 15, 38, 46, 69, 76, 84, 92, 92 }));
    EXPECT_EQ(show.Render(100), 100) << "the number wrapped to 2";
    EXPECT_EQ(show.Render(100), 3 * 100 / 13) << "the set-up after the wrap reports the ordinary value";
}

// One zoom step of a texture window, as a frame of DrawPanelsZooming takes it.
TexRect Narrowed(TexRect r)
{
    const float c = (r.s1 - r.s0) / 3000.0f;
    const float d = (r.t1 - r.t0) / 3000.0f;
    return { r.s0 + c, r.s1 - c, r.t0 + d, r.t1 - d };
}

TEST(OrigamiTheme, TheZoomingPhotoKeepsItsWindowAcrossScenes)
{
    GlShow<CZPESlideThemeOrigami> show(Photos(12, 12, 10));
    show.gl.keep = false;
    show.Start();
    show.Render(99);
    TexRect zoomed;
    GetPanelTexRect(show.theme.Groups()[1], 0, zoomed);
    EXPECT_GT(zoomed.s0, 0.0f) << "99 zoom steps narrowed the window";
    zoomed = Narrowed(zoomed); // the last frame of the scene zooms once more
    show.Render(1);
    ASSERT_EQ(show.theme.Scene(), 2);
    const auto& g = show.theme.Groups();
    const float mid = (zoomed.s0 + zoomed.s1) / 2;
    TexRect r;
    GetPanelTexRect(g[3], 0, r);
    EXPECT_FLOAT_EQ(r.s0, mid);
    EXPECT_FLOAT_EQ(r.s1, zoomed.s1);
    EXPECT_FLOAT_EQ(r.t0, zoomed.t0);
    GetPanelTexRect(g[4], 0, r);
    EXPECT_FLOAT_EQ(r.s0, zoomed.s0);
    EXPECT_FLOAT_EQ(r.s1, mid);
    GetPanelTexRect(g[7], 0, r);
    EXPECT_FLOAT_EQ(r.s0, mid);
    GetPanelTexRect(g[7], 1, r);
    EXPECT_FLOAT_EQ(r.s0, 0.25f) << "the back of the last flap: a fresh photo's left half of its 0.6 crop";
    // Scene 2 ends zooming group 8; scene 3 hands it to its group 1.
    show.Render(99);
    GetPanelTexRect(show.theme.Groups()[8], 0, zoomed);
    zoomed = Narrowed(zoomed);
    show.Render(1);
    ASSERT_EQ(show.theme.Scene(), 3);
    GetPanelTexRect(show.theme.Groups()[1], 0, r);
    EXPECT_FLOAT_EQ(r.s0, zoomed.s0);
    EXPECT_FLOAT_EQ(r.t1, zoomed.t1);
}

TEST(OrigamiTheme, SceneFiveFoldsToNinetyDegreesAtStepForty)
{
    GlShow<CZPESlideThemeOrigami> show(Photos(12));
    show.gl.keep = false;
    show.Start();
    show.Render(400);
    ASSERT_EQ(show.theme.Scene(), 5);
    show.Render(39);
    show.gl.keep = true;
    show.gl.Reset();
    show.Render(1); // f = 39: step 39
    auto rotations = show.gl.Named("Rotatef");
    ASSERT_EQ(rotations.size(), 3u);
    EXPECT_EQ(rotations[0], "Rotatef(89.9965,0,-1,0)");
    EXPECT_EQ(rotations[1], "Rotatef(179.993,0,1,0)");
    EXPECT_TRUE(show.gl.Named("Disable(" + std::to_string(GL_DEPTH_TEST)).empty()) << "no zoom before f = 40";
    show.gl.Reset();
    show.Render(1);
    rotations = show.gl.Named("Rotatef");
    EXPECT_EQ(rotations[0], "Rotatef(90,0,-1,0)");
    EXPECT_EQ(rotations[1], "Rotatef(180,0,1,0)");
    EXPECT_EQ(rotations[2], "Rotatef(90,0,-1,0)");
    EXPECT_EQ(show.gl.Named("Disable(" + std::to_string(GL_DEPTH_TEST)).size(), 1u)
        << "the new photo's zoom starts at f = 40";
}

TEST(GlThemes, ExportSinkGetsEveryFrame)
{
    slidetest::FixedRandom fixed(0);
    GlShow<CZPESlideThemeKenBurns> show(Photos(2), 16, 12, {}, -1, true);
    show.gl.keep = false;
    show.Start();
    show.Render(3);
    EXPECT_EQ(show.frames.lengths, (std::vector<int> { 768, 768, 768 }));
}

} // namespace
