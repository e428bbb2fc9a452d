// A few small frames rendered for real (Mesa's llvmpipe through an off-screen EGL context) and
// read back from the output surface by pixel.

#include "SlideshowTestSupport.h"

#include "slideshow/themes/CZPESlideThemeKenBurns.h"
#include "slideshow/themes/CZPESlideThemeMemento.h"
#include "slideshow/themes/CZPESlideThemeOrigami.h"

#include "gl/OffscreenContext.h"

#include <gtest/gtest.h>

using namespace slideshow;
using slidetest::Blue;
using slidetest::Green;
using slidetest::Photo;
using slidetest::Red;

namespace {

template <typename Theme>
struct RealShow {
    RealShow(std::vector<Photo> photos, int w, int h, std::u16string caption = {})
        : resource(std::move(photos))
    {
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

} // namespace
