// A few small frames rendered for real (Mesa's llvmpipe through an off-screen EGL context) and
// read back from the output surface by pixel.

#include "SlideshowTestSupport.h"

#include "slideshow/photos/CZPEPhotoResouce.h"
#include "slideshow/themes/CZPESlideThemeKenBurns.h"
#include "slideshow/themes/CZPESlideThemeMemento.h"
#include "slideshow/themes/CZPESlideThemeOrigami.h"
#include "slideshow/themes/CZPESlideThemePhotoFly.h"

#include "gl/OffscreenContext.h"

#include <gtest/gtest.h>

namespace viewer {

using namespace slideshow;
using slidetest::Blue;
using slidetest::Green;
using slidetest::Photo;
using slidetest::Red;

namespace {

template <typename Theme>
struct RealShow {
    // `dress` fills the resource's art before the theme starts.
    RealShow(std::vector<Photo> photos, int w, int h, std::u16string caption = {},
        void (*dress)(slidetest::FakePhotoResource&) = nullptr)
        : resource(std::move(photos))
    {
        if (dress)
            dress(resource);
        contextMade = context.Create(w, h);
        output.Create(w, h, false);
        SlideThemeInit init;
        init.width = w;
        init.height = h;
        init.hdc = output.DC();
        init.caption = std::move(caption);
        init.resource = &resource;
        if (contextMade)
            theme.Init(init);
    }
    ~RealShow()
    {
        if (contextMade)
            theme.Release();
    }
    void Render(int n)
    {
        for (int i = 0; i < n; ++i)
            theme.RenderFrame();
    }
    uint32_t At(int x, int y) const { return slidetest::PixelAt(output, x, y); }

    gl::OffscreenContext context;
    bool contextMade { false };
    slidetest::FakePhotoResource resource;
    GdiFrameSurface output;
    Theme theme;
};

TEST(GlRender, KenBurnsShowsThePhotoAtFullHeightOnBlack)
{
    slidetest::FixedRandom fixed(0);
    RealShow<CZPESlideThemeKenBurns> show({ { 6, 6, 0xFFFF0000 } }, 40, 24);
    ASSERT_TRUE(show.contextMade) << show.context.Error();
    show.Render(1);
    EXPECT_LT(Red(show.At(20, 12)), 40) << "the first frame is still black (alpha 0)";
    show.Render(20);
    // A square photo at the full height: 24 pixels wide in the middle, black beside it.
    const uint32_t centre = show.At(20, 12);
    EXPECT_GT(Red(centre), 200);
    EXPECT_LT(Green(centre), 40);
    EXPECT_LT(Red(show.At(3, 12)), 30);
    EXPECT_LT(Red(show.At(36, 12)), 30);
}

TEST(GlRender, OrigamiDividesTheScreenIntoHalvesInsideItsViewport)
{
    RealShow<CZPESlideThemeOrigami> show({ { 6, 10, 0xFFFF0000 }, { 6, 10, 0xFF00FF00 } }, 48, 48);
    ASSERT_TRUE(show.contextMade) << show.context.Error();
    show.Render(1);
    // 48 x 48: a 48 x 40 picture with black bars of 4 rows above and below.
    const uint32_t left = show.At(12, 24), right = show.At(36, 24);
    EXPECT_GT(Red(left), 150);
    EXPECT_LT(Green(left), 60);
    EXPECT_GT(Green(right), 150);
    EXPECT_LT(Red(right), 60);
    const uint32_t bar = show.At(24, 1);
    EXPECT_LT(Red(bar) + Green(bar) + Blue(bar), 30);
}

TEST(GlRender, MementoStillShowsTheIncomingPhotoOnWhite)
{
    slidetest::FixedRandom fixed(1); // mode 2: the drift
    RealShow<CZPESlideThemeMemento> show({ { 10, 10, 0xFF0000FF } }, 40, 30);
    ASSERT_TRUE(show.contextMade) << show.context.Error();
    show.Render(31);
    const uint32_t centre = show.At(20, 15);
    EXPECT_GT(Blue(centre), 200);
    EXPECT_LT(Red(centre), 40);
    const uint32_t side = show.At(1, 15);
    EXPECT_GT(Red(side), 200) << "the clear colour is white";
    EXPECT_GT(Green(side), 200);
}

// PhotoFly's art: a light background, grey frame pieces and the package's frames at a quarter
// of their size, so that four prints lie well inside a 480 x 360 output.
void FlyArt(slidetest::FakePhotoResource& r)
{
    r.art[CZPESlideThemePhotoFly::kBackgroundArt] = { 4, 4, 0xFFE0E0E0 };
    for (int id = 7; id <= 14; ++id)
        r.art[id] = { 4, 4, 0xFF808080 };
    CZPEPhotoResouce package;
    for (int id = 15; id <= 25; ++id) {
        int w = 0, h = 0;
        package.GetArtFrameSize(id, &w, &h);
        r.frameSizes[id] = { w / 4, h / 4 };
    }
}

TEST(GlRender, PhotoFlyDecodesEachPrintBeforeAnyOfItShows)
{
    // Red, green, blue and yellow prints on a light grey background. A print drawn before its
    // photo was decoded shows as a white or black hole (a name without a picture).
    RealShow<CZPESlideThemePhotoFly> show({ { 8, 6, 0xFFFF0000 }, { 8, 6, 0xFF00FF00 }, { 8, 6, 0xFF0000FF },
                                              { 8, 6, 0xFFFFFF00 } },
        480, 360, {}, FlyArt);
    ASSERT_TRUE(show.contextMade) << show.context.Error();
    auto count = [&](auto test) {
        int n = 0;
        for (int y = 0; y < 360; ++y)
            for (int x = 0; x < 480; ++x)
                n += test(show.At(x, y)) ? 1 : 0;
        return n;
    };
    auto hole = [](uint32_t c) {
        return Red(c) + Green(c) + Blue(c) < 90 || (Red(c) > 245 && Green(c) > 245 && Blue(c) > 245);
    };
    auto red = [](uint32_t c) { return Red(c) > 200 && Green(c) < 60 && Blue(c) < 60; };
    auto green = [](uint32_t c) { return Green(c) > 200 && Red(c) < 60 && Blue(c) < 60; };
    auto blue = [](uint32_t c) { return Blue(c) > 200 && Red(c) < 60 && Green(c) < 60; };
    auto yellow = [](uint32_t c) { return Red(c) > 200 && Green(c) > 200 && Blue(c) < 60; };
    show.Render(1);
    EXPECT_EQ(show.resource.decodes, 0);
    EXPECT_EQ(count(hole), 0);
    EXPECT_EQ(count(red) + count(green) + count(blue) + count(yellow), 0) << "frame 0 shows the background alone";
    for (int f = 1; f <= CZPESlideThemePhotoFly::kFlyFrames; ++f) {
        show.Render(1);
        EXPECT_EQ(count(hole), 0) << "frame " << f;
    }
    EXPECT_EQ(show.resource.decodes, 4);
    for (auto colour : { +red, +green, +blue, +yellow })
        EXPECT_GT(count(colour), 50) << "every print is in place";
}

} // namespace

} // namespace viewer
