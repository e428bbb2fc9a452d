/*
 * Renders the GDI slide themes frame by frame over fake photos of one flat colour, then reads
 * pixels and counters back. Show ties a theme to its output surface, photo source and optional
 * export sink, and tests advance it with Render. A cycle is a transition followed by held frames,
 * 40 by default outside SnapShot, so frame counts are written as sums such as 20 + 40 + 1. Themes
 * that draw random numbers use a process-wide source, which a test must replace before it builds
 * the theme. Static helpers for easing, offsets and layout are checked directly with numbers.
 */
#include "SlideshowTestSupport.h"

#include "slideshow/themes/CZPESlideCarousel.h"
#include "slideshow/themes/CZPESlideDissolve.h"
#include "slideshow/themes/CZPESlideRotate.h"
#include "slideshow/themes/CZPESlideSnapShot.h"
#include "slideshow/themes/CZPESlideStripe.h"
#include "slideshow/themes/CZPESlideThemeRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace viewer {

using namespace slideshow;
using slidetest::Photo;
using slidetest::PixelAt;

namespace {

// Opaque ARGB for the photos. Pixels read back are compared without the top byte, so red is
// expected as 0xFF0000.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;

// A theme on an output surface of its own, fed by a fake resource.
template <typename Theme>
struct Show {
    // Init receives pointers to this object's own members, so a Show has to stay where it was
    // built. The surface is created first because init needs its DC.
    Show(std::vector<Photo> photos, int w = 120, int h = 96, std::u16string caption = {}, bool sink = false)
        : resource(std::move(photos))
    {
        output.Create(w, h, false);
        SlideThemeInit init;
        init.width = w;
        init.height = h;
        init.hdc = output.DC();
        init.caption = std::move(caption);
        init.resource = &resource;
        init.exportSink = sink ? &frames : nullptr;
        theme.Init(init);
    }
    // Releases the theme while the surface, sink and resource it was given still exist.
    ~Show() { theme.Release(); }
    // Returns the percentage reported by the last frame, or 0 when n is 0.
    int Render(int n)
    {
        int percent = 0;
        for (int i = 0; i < n; ++i)
            percent = theme.RenderFrame();
        return percent;
    }
    // The parameter carries the address of a local, so the theme has to read the value during the
    // call.
    void SetFramesPerPhoto(int32_t frames)
    {
        SlideThemeParam p { kParamFramesPerPhoto, 4, &frames };
        theme.SetParam(&p);
    }
    uint32_t At(int x, int y) const { return PixelAt(output, x, y); }

    // The order matters: members are destroyed in reverse, so the theme goes before the surface,
    // sink and resource it points to.
    slidetest::FakePhotoResource resource;
    slidetest::CountingSink frames;
    GdiFrameSurface output;
    Theme theme;
};

// Equal sizes and different colours, so one pixel near the centre tells which photo is showing. A
// photo with colour 0 stands for one that cannot be decoded.
const std::vector<Photo> kThree { { 60, 40, kRed }, { 60, 40, kGreen }, { 60, 40, kBlue } };

// Transition length, and a way to ask each theme where its cycle is.
template <typename Theme>
void CheckCycle(int transition)
{
    // With a transition of 20, frames 1 to 20 are the transition, 21 to 60 are held and 61 is the
    // first of the next one. TransitionFrame falls back to 0 on the transition's last frame and
    // stays there during the hold, while HoldFrames counts up from 0.
    Show<Theme> show(kThree);
    show.Render(1);
    EXPECT_EQ(show.theme.TransitionFrame(), 1) << "the first frame already belongs to the first transition";
    show.Render(transition - 1);
    EXPECT_EQ(show.theme.TransitionFrame(), 0);
    EXPECT_TRUE(show.theme.Holding());
    EXPECT_EQ(show.theme.HoldFrames(), 0);
    EXPECT_FALSE(show.theme.FirstPhoto());
    show.Render(40);
    EXPECT_EQ(show.theme.HoldFrames(), 40);
    EXPECT_EQ(show.theme.TransitionFrame(), 0);
    show.Render(1);
    EXPECT_EQ(show.theme.TransitionFrame(), 1) << "after 40 held frames the next transition starts";
}

// SnapShot is not in this list because its entry and hold lengths depend on the output height; it
// has its own test below.
TEST(GdiThemeCycle, HoldThenTransitionWithEachThemesLength)
{
    CheckCycle<CZPESlideDissolve>(20);
    CheckCycle<CZPESlideCarousel>(40);
    CheckCycle<CZPESlideCarouselRandom>(40);
    CheckCycle<CZPESlideStripe>(15);
    CheckCycle<CZPESlideRotate>(20);
}

// The theme still reports holding after frame 20, but with no frames to hold, frame 21 already
// belongs to the next transition.
TEST(GdiThemeCycle, ZeroFramesPerPhotoChainsTheTransitions)
{
    Show<CZPESlideDissolve> show(kThree);
    show.SetFramesPerPhoto(0);
    show.Render(20);
    EXPECT_TRUE(show.theme.Holding());
    show.Render(1);
    EXPECT_EQ(show.theme.TransitionFrame(), 1);
}

// Without a caption the first photo is decoded before any frame is drawn. With one, decoding waits
// for the last title frame, and frame 41 opens the first transition.
TEST(GdiThemeCycle, ACaptionOpensWithFortyTitleFramesAndTheFortiethLoadsThePhoto)
{
    Show<CZPESlideDissolve> show(kThree, 120, 96, u"My show");
    EXPECT_TRUE(show.theme.HasTitleCard());
    show.Render(39);
    EXPECT_EQ(show.resource.decodes, 0);
    EXPECT_EQ(show.theme.TransitionFrame(), 0);
    show.Render(1);
    EXPECT_EQ(show.resource.decodes, 1);
    show.Render(1);
    EXPECT_EQ(show.theme.TransitionFrame(), 1);
}

// The font height is a ninth of the output height: 576 / 9 = 64. Green stays at 255 for the first
// 20 frames and then follows (40 - c) * 12, so it steps from 255 to 240 at c = 20 and ends at 12.
TEST(GdiThemeCycle, TitleCardFontAndGreen)
{
    EXPECT_EQ(GdiSlideTheme::TitleFontHeight(576), 64);
    EXPECT_EQ(GdiSlideTheme::TitleFontHeight(864), 96);
    struct Case {
        int c, green;
    };
    for (Case c : { Case { 0, 255 }, Case { 19, 255 }, Case { 20, 240 }, Case { 39, 12 } })
        EXPECT_EQ(GdiSlideTheme::TitleGreen(c.c), c.green) << c.c;
}

TEST(GdiThemeCycle, TheTitleCardIsGreenTextCentredOnBlackOnTheOutput)
{
    // The caption only switches the title card on. The width check below counts sixteen letters,
    // not the nine characters given here.
    Show<CZPESlideDissolve> show(kThree, 480, 270, u"not drawn");
    // The brightest green of a frame, and the box of every lit pixel.
    auto look = [&](int& brightest, int& left, int& right, int& top, int& bottom) {
        brightest = 0;
        // An inverted box, so that the first lit pixel sets all four sides. If nothing is lit,
        // right stays below left, which the assertion after the first look catches.
        left = 480, right = -1, top = 270, bottom = -1;
        int foreign = 0;
        for (int y = 0; y < 270; ++y)
            for (int x = 0; x < 480; ++x) {
                const uint32_t p = show.At(x, y) & 0xFFFFFF;
                if (p == 0)
                    continue;
                foreign += (p & 0xFF00FF) != 0 ? 1 : 0;
                // The brightest pixel stands for the text colour, since smoothed letter edges are
                // darker.
                brightest = std::max(brightest, static_cast<int>((p >> 8) & 0xFF));
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        EXPECT_EQ(foreign, 0) << "only green on black";
    };
    int green = 0, left = 0, right = 0, top = 0, bottom = 0;
    show.Render(1);
    look(green, left, right, top, bottom);
    EXPECT_EQ(green, 255);
    ASSERT_GE(right, left) << "the text is drawn";
    EXPECT_NEAR((left + right) / 2.0, 240, 10) << "centred across";
    EXPECT_NEAR((top + bottom) / 2.0, 135, 12) << "centred down";
    EXPECT_GT(right - left, 100) << "sixteen letters in a 30-pixel cell";
    EXPECT_LT(bottom - top, 40);
    show.Render(25); // c = 25: (40 - 25) x 12
    look(green, left, right, top, bottom);
    EXPECT_EQ(green, 180);
    show.Render(14); // c = 39, the last title frame
    look(green, left, right, top, bottom);
    EXPECT_EQ(green, 12);
}

// With no hold, every 20 frames complete one change. The first change reports 25 and the second
// repeats it, so four photos need five changes to reach 100.
TEST(GdiThemeCycle, PercentDoneTrailsTheResourceByOneChange)
{
    Show<CZPESlideDissolve> show({ { 8, 8, kRed }, { 8, 8, kGreen }, { 8, 8, kBlue }, { 8, 8, kRed } });
    show.SetFramesPerPhoto(0);
    std::vector<int> seen { show.theme.PercentDone() };
    for (int change = 0; change < 5; ++change)
        seen.push_back(show.Render(20));
    EXPECT_EQ(seen, (std::vector<int> { 0, 25, 25, 50, 75, 100 }));
}

// With nothing to show the percentage stays at 0 however long the theme runs, so a caller cannot
// wait for it to reach 100.
TEST(GdiThemeCycle, NoPhotosMeansZeroPercentAndBlackFrames)
{
    Show<CZPESlideDissolve> show({});
    EXPECT_EQ(show.Render(300), 0);
    EXPECT_EQ(show.At(60, 48), 0u);
}

TEST(GdiThemeCycle, EveryFrameGoesToTheExportSinkHeldOnesToo)
{
    Show<CZPESlideRotate> show(kThree, 40, 30, {}, true);
    // 20 transition frames, 40 held ones and 5 of the next transition make 65 sink calls, each
    // with a whole 40 x 30 frame of 4 bytes a pixel.
    show.Render(20 + 40 + 5);
    ASSERT_EQ(show.frames.lengths.size(), 65u);
    for (int length : show.frames.lengths)
        EXPECT_EQ(length, 40 * 30 * 4);
}

// Runs each theme without an output DC or a caption. Release may be called twice and answers 1
// both times, and DestroyTheme afterwards has to cope with a theme already released. The resource
// is declared first, so it outlives the theme.
TEST(GdiThemeCycle, ReleaseTwiceAndDestroyFreeEverythingOnce)
{
    CZPESlideThemeRegistry& registry = CZPESlideThemeRegistry::GetInstance();
    for (int id : { 10, 11, 12, 13, 14, 15 }) {
        SCOPED_TRACE(id);
        slidetest::FakePhotoResource resource(kThree);
        IZPESlideTheme* theme = registry.CreateTheme(id);
        SlideThemeInit init;
        init.width = 64;
        init.height = 48;
        init.resource = &resource;
        theme->Init(init);
        // 70 frames take a theme with a 20-frame transition into its second one, so buffers from
        // more than one photo are in use when it is released.
        for (int i = 0; i < 70; ++i)
            theme->RenderFrame();
        EXPECT_EQ(theme->Release(), 1);
        EXPECT_EQ(theme->Release(), 1);
        registry.DestroyTheme(theme);
    }
}

// Opacity in frame k is (k + 1) / 20, so the first frame shows 0.05 * 255, about 13, and the
// twentieth shows the full colour.
TEST(Dissolve, FadesTheFirstPhotoInFromBlackThenCrossFades)
{
    Show<CZPESlideDissolve> show(kThree);
    // The 60 x 40 photo keeps its size, centred: (30, 28) to (90, 68).
    show.Render(1);
    EXPECT_NEAR(slidetest::Red(show.At(60, 48)), 13, 2); // opacity 0.05
    EXPECT_EQ(show.At(10, 10), 0u);
    show.Render(19);
    EXPECT_EQ(show.At(60, 48), 0xFF0000u);
    // x = 29 and x = 30 straddle the photo's left edge, which proves that it is neither scaled nor
    // shifted.
    EXPECT_EQ(show.At(29, 48), 0u);
    EXPECT_EQ(show.At(30, 48), 0xFF0000u);
    show.Render(40 + 1);
    // Green comes in at 0.05 under red at 0.95.
    EXPECT_NEAR(slidetest::Red(show.At(60, 48)), 242, 3);
    EXPECT_LT(slidetest::Green(show.At(60, 48)), 20);
    show.Render(19);
    EXPECT_EQ(show.At(60, 48), 0x00FF00u);
}

// Each change decodes only the incoming photo: the outgoing one is the photo that came in last
// time. A walk moved meanwhile decodes the photo it now stands on.
template <typename Theme>
void CheckOneDecodeAChange(int transition)
{
    // Red is decoded before any frame, green by the end of the first change and blue by the end of
    // the second. Decoding the outgoing photo again would push the count higher.
    Show<Theme> show(kThree);
    EXPECT_EQ(show.resource.decodes, 1);
    show.Render(transition);
    EXPECT_EQ(show.resource.decodes, 2) << "the first change";
    show.Render(40 + transition);
    EXPECT_EQ(show.resource.decodes, 3) << "the second change";
    // The first frame of the third change: (65, 48) still shows the photo being left (Stripe's
    // first bands are x 60..61 and 90..91).
    show.Render(40 + 1);
    EXPECT_GT(slidetest::Green(show.At(65, 48)), 200) << "green is the photo being left";

    // Here the kept photo no longer matches the walk. Reusing it would leave the count at 3 and
    // show green in the last check, so the theme must notice the move and decode two photos.
    Show<Theme> moved(kThree);
    moved.Render(transition);
    moved.resource.MovePhoto(1); // the walk now stands on blue, not on green
    moved.Render(40 + transition);
    EXPECT_EQ(moved.resource.decodes, 4) << "blue decoded afresh, then red";
    moved.Render(40 + 1);
    // The limit of 200 leaves room for Dissolve, which already shows the outgoing photo at 0.95,
    // about 242.
    EXPECT_GT(slidetest::Blue(moved.At(65, 48)), 200) << "blue is the photo being left";
}

TEST(GdiThemeCycle, EachChangeDecodesOnlyTheIncomingPhoto)
{
    CheckOneDecodeAChange<CZPESlideDissolve>(20);
    CheckOneDecodeAChange<CZPESlideCarousel>(40);
    CheckOneDecodeAChange<CZPESlideStripe>(15);
}

TEST(Dissolve, AnUndecodablePhotoFadesToBlack)
{
    Show<CZPESlideDissolve> show({ { 60, 40, kRed }, { 60, 40, 0 } });
    // Runs to the last frame of the second transition, where red has faded out completely and
    // nothing has come in to replace it.
    show.Render(20 + 40 + 20);
    EXPECT_EQ(show.At(60, 48), 0u);
}

TEST(Dissolve, AMissingPhotoOnEitherSideFadesAgainstBlackAndALargePhotoFills)
{
    {
        // The next photo cannot be decoded: red alone fades out, half way at k = 9.
        Show<CZPESlideDissolve> show({ { 60, 40, kRed }, { 60, 40, 0 } });
        // The tenth frame of the second transition is k = 9, so red keeps 1 - 10 / 20 of its
        // value: 255 * 10 / 20 is 127 in whole numbers.
        show.Render(20 + 40 + 10);
        EXPECT_NEAR(slidetest::Red(show.At(60, 48)), 255 * 10 / 20, 3);
        EXPECT_EQ(slidetest::Green(show.At(60, 48)), 0);
    }
    {
        // The current photo cannot be decoded: green fades in from black.
        Show<CZPESlideDissolve> show({ { 60, 40, 0 }, { 60, 40, kGreen } });
        show.Render(20);
        EXPECT_EQ(show.At(60, 48), 0u) << "nothing to fade in first";
        show.Render(40 + 1);
        EXPECT_NEAR(slidetest::Green(show.At(60, 48)), 13, 2);
        EXPECT_EQ(slidetest::Red(show.At(60, 48)), 0);
    }
    {
        // Twice the output's size at its aspect: shrunk to fill it, corner to corner.
        Show<CZPESlideDissolve> show({ { 240, 192, kBlue } });
        // 240 x 192 shrinks to exactly 120 x 96, so even the corner pixels must be blue, with no
        // black border.
        show.Render(20);
        for (auto [x, y] : { std::pair { 0, 0 }, std::pair { 119, 95 }, std::pair { 0, 95 } })
            EXPECT_EQ(show.At(x, y), 0x0000FFu) << x << "," << y;
    }
}

// The table holds 1 - (1 - k / 40)^5 rounded to six decimals: k = 10 gives 1 - 0.75^5 = 0.762695.
// Rounding turns k = 38 into 1.0, so the slide stands still for its last two frames.
TEST(Carousel, EasingTableAndOffsets)
{
    struct Ease {
        int k;
        double e;
    };
    for (Ease e : { Ease { 0, 0.0 }, Ease { 1, 0.118904 }, Ease { 10, 0.762695 }, Ease { 20, 0.96875 },
             Ease { 30, 0.999023 }, Ease { 37, 0.999998 }, Ease { 38, 1.0 }, Ease { 39, 1.0 } })
        EXPECT_DOUBLE_EQ(CZPESlideCarousel::kEase[e.k], e.e) << e.k;

    struct Case {
        int direction, k;
        CZPESlideCarousel::Offsets o;
    };
    // The incoming photo travels from one full width or height to 0 while the current one leaves
    // the opposite way. Fractions are cut toward zero: at k = 10, 720 * 0.237305 = 170.9 gives 170
    // and -720 * 0.762695 = -549.1 gives -549, so the two may be a pixel short of the full width
    // apart.
    const Case cases[] = {
        { 1, 0, { 720, 0, 0, 0 } },
        { 1, 10, { 170, 0, -549, 0 } },
        { 1, 39, { 0, 0, -720, 0 } },
        { 2, 0, { -720, 0, 0, 0 } },
        { 2, 39, { 0, 0, 720, 0 } },
        { 3, 0, { 0, 576, 0, 0 } },
        { 3, 39, { 0, 0, 0, -576 } },
        { 4, 0, { 0, -576, 0, 0 } },
        { 4, 10, { 0, -136, 0, 439 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction << " " << c.k);
        CZPESlideCarousel::Offsets o = CZPESlideCarousel::FrameOffsets(c.direction, c.k, 720, 576);
        EXPECT_EQ(o.nextX, c.o.nextX);
        EXPECT_EQ(o.nextY, c.o.nextY);
        EXPECT_EQ(o.currentX, c.o.currentX);
        EXPECT_EQ(o.currentY, c.o.currentY);
    }
}

TEST(Carousel, TheNewPhotoSlidesInFromTheRight)
{
    Show<CZPESlideCarousel> show(kThree);
    EXPECT_EQ(show.theme.CurrentDirection(), 1);
    show.Render(1);
    EXPECT_EQ(show.At(60, 48), 0u) << "frame 0 draws the photo a whole width to the right";
    show.Render(39);
    EXPECT_EQ(show.At(60, 48), 0xFF0000u);
}

TEST(Carousel, TheIncomingPhotoGainsItsOpacityFrameByFrame)
{
    Show<CZPESlideCarousel> show(kThree);
    // The second transition's frame 20: green has slid to 3 pixels right of its place at
    // opacity 21/40, red has left the frame.
    show.Render(40 + 40 + 21);
    EXPECT_NEAR(slidetest::Green(show.At(60, 48)), 134, 2);
    EXPECT_EQ(slidetest::Red(show.At(60, 48)), 0);
}

TEST(CarouselRandom, TheDirectionComesFromTheSecondsGenerator)
{
    for (int first : { 0, 1, 2, 3, 6, 32767 }) {
        // Put in place before Show because the first direction is already drawn during Init. The
        // direction is the number modulo 4 plus 1: 6 gives 3 and 32767 gives 4.
        slidetest::FixedRandom fixed(first);
        Show<CZPESlideCarouselRandom> show(kThree);
        EXPECT_EQ(show.theme.CurrentDirection(), first % 4 + 1);
        show.Render(40);
        EXPECT_EQ(show.theme.CurrentDirection(), first % 4 + 1) << "same second, same direction";
    }
    // The default generator, seeded with the same second twice, repeats itself.
    RandomSource s;
    // With the clock held still the generator gets the same seed on both calls.
    s.nowSeconds = [] { return int64_t(1234567); };
    SetRandomSource(s);
    EXPECT_EQ(SeededRandom(), SeededRandom());
    // The source is shared by the whole process, so leaving the frozen clock in place would affect
    // later tests.
    ResetRandomSource();
}

// Bands start every 30 pixels and are 2 * (k + 1) wide in frame k: 2 in the first frame, 28 in the
// fourteenth and 30 in the fifteenth, when they meet. The width of 75 is no multiple of 30, so the
// last band is cut off at the edge.
TEST(Stripe, StripsWidenByTwoPixelsEveryThirtyAndCoverAtTheEnd)
{
    Show<CZPESlideStripe> show({ { 75, 40, kRed } }, 75, 40);
    show.Render(1);
    for (int x : { 0, 1, 30, 31, 60, 61 })
        EXPECT_EQ(show.At(x, 20), 0xFF0000u) << x;
    for (int x : { 2, 29, 32, 62, 74 })
        EXPECT_EQ(show.At(x, 20), 0u) << x;
    show.Render(13);
    EXPECT_EQ(show.At(29, 20), 0u) << "frame 13: 28 pixels wide";
    show.Render(1);
    EXPECT_EQ(show.At(29, 20), 0xFF0000u);
    EXPECT_EQ(show.At(74, 20), 0xFF0000u);
    EXPECT_EQ(show.theme.TransitionFrame(), 0) << "fifteen frames make the transition";
}

// A tall photo is scaled to the output height and may stick out at the sides: 1600 * 576 / 900 =
// 1024 wide, so X = (720 - 1024) / 2 = -152. A smaller photo is not enlarged, only centred: (720 -
// 100) / 2 = 310 and (576 - 50) / 2 = 263.
TEST(Stripe, PhotosFitTheOutputsHeightOnly)
{
    const Gdiplus::Rect r = CZPESlideStripe::HeightFit(1600, 900, 720, 576);
    EXPECT_EQ(r.X, -152);
    EXPECT_EQ(r.Y, 0);
    EXPECT_EQ(r.Width, 1024);
    EXPECT_EQ(r.Height, 576);
    const Gdiplus::Rect small = CZPESlideStripe::HeightFit(100, 50, 720, 576);
    EXPECT_EQ(small.X, 310);
    EXPECT_EQ(small.Y, 263);
}

// Each finished frame is kept as the ground on which the next photo spins in. That is why
// Background is read as well as the output, and why a narrow photo leaves the previous one visible
// beside it.
TEST(Rotate, SpinsInAndLeavesTheFinishedFrameAsGround)
{
    Show<CZPESlideRotate> show({ { 120, 96, kRed }, { 40, 96, kGreen } });
    show.Render(1);
    // 5 % of the photo at the centre, the rest black.
    EXPECT_EQ(show.At(60, 48), 0xFF0000u);
    // At 5 % the photo is about 6 pixels wide, so ten pixels left of the centre is already outside
    // it.
    EXPECT_EQ(show.At(50, 48), 0u);
    show.Render(19);
    EXPECT_EQ(show.At(2, 2), 0xFF0000u) << "frame 19 is upright and full size";
    EXPECT_EQ(PixelAt(show.theme.Background(), 2, 2), 0xFF0000u);
    show.Render(40 + 20);
    // The narrow green photo covers the middle; red stays visible at its sides.
    EXPECT_EQ(show.At(60, 48), 0x00FF00u);
    EXPECT_EQ(show.At(5, 48), 0xFF0000u);
}

TEST(Rotate, AMissingPhotoRepeatsTheGround)
{
    Show<CZPESlideRotate> show({ { 120, 96, kRed }, { 40, 96, 0 } });
    // Stops ten frames into the second transition, where a photo that could be decoded would be
    // partly drawn.
    show.Render(20 + 40 + 10);
    EXPECT_EQ(show.At(60, 48), 0xFF0000u);
}

TEST(SnapShot, CardLayoutFromThePhotoAndTheOutput)
{
    struct Case {
        int w, h, W, H;
        CZPESlideSnapShot::CardLayout c;
    };
    // The border is added on both sides: 569 + 2 * 6 = 581. The expected ranges are four tenths of
    // the free width with the fraction dropped: 720 - 581 = 139 gives 55, and 12 - 10 = 2 gives 0.
    const Case cases[] = {
        { 1000, 800, 720, 576, { 569, 456, 6, 581, 468, 55 } },
        { 600, 456, 720, 576, { 600, 456, 6, 612, 468, 43 } },
        { 0, 0, 720, 576, { 456, 456, 6, 468, 468, 100 } }, // an empty photo counts as 1 x 1
        { 10, 10, 12, 12, { 10, 10, 0, 10, 10, 0 } }, // no room to move: range 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.W << "x" << c.H);
        const auto l = CZPESlideSnapShot::LayoutCard(c.w, c.h, c.W, c.H);
        EXPECT_EQ(l.pictureWidth, c.c.pictureWidth);
        EXPECT_EQ(l.pictureHeight, c.c.pictureHeight);
        EXPECT_EQ(l.border, c.c.border);
        EXPECT_EQ(l.cardWidth, c.c.cardWidth);
        EXPECT_EQ(l.cardHeight, c.c.cardHeight);
        EXPECT_EQ(l.offsetRange, c.c.offsetRange);
    }
}

// The curve is 1 - (1 - k / n)^5 rounded to six decimals, the same as Carousel's table when n is
// 40. Outputs less than 500 high use 20 frames for both entry and hold, others 40, so 499 and 500
// test the border. The lengths are set by Init, without photos or rendering.
TEST(SnapShot, EntryTablesAndLengthsFollowTheOutputHeight)
{
    const double e20[] = { 0, 0.226219, 0.40951, 0.556295, 0.67232, 0.762695, 0.83193, 0.883971, 0.92224, 0.949672,
        0.96875, 0.981547, 0.98976, 0.994748, 0.99757, 0.999023, 0.99968, 0.999924, 0.99999, 1.0 };
    for (int k = 0; k < 20; ++k)
        EXPECT_DOUBLE_EQ(CZPESlideSnapShot::EntryEase(20, k), e20[k]) << k;
    EXPECT_DOUBLE_EQ(CZPESlideSnapShot::EntryEase(40, 1), 0.118904);

    struct Case {
        int height, entry, frames;
    };
    for (Case c : { Case { 480, 20, 20 }, Case { 499, 20, 20 }, Case { 500, 40, 40 }, Case { 576, 40, 40 } }) {
        Show<CZPESlideSnapShot> show({}, 32, c.height);
        EXPECT_EQ(show.theme.EntryLength(), c.entry) << c.height;
        EXPECT_EQ(show.theme.FramesPerPhoto(), c.frames) << c.height;
    }
}

TEST(SnapShot, OffsetAndAngleComeFromTheSameSecond)
{
    // Has to come before Show, since the first card with its angle and offset exists before any
    // frame is rendered. The 110 below is twice the range of 55 that the layout gives for a 1000 x
    // 800 photo.
    slidetest::FixedRandom fixed(13);
    Show<CZPESlideSnapShot> show({ { 1000, 800, kRed } }, 720, 576);
    EXPECT_TRUE(show.theme.HasCard('B'));
    EXPECT_FLOAT_EQ(show.theme.CardAngle('B'), -2.0f); // 13 mod 10 - 5
    EXPECT_EQ(show.theme.CardOffset('B'), -42); // 13 mod 110 - 55
}

// A card with no room to move has no range, and taking the random number modulo twice that range
// would divide by zero, so the offset has to be 0 by a separate rule. The 50 frames cover the
// entry, the hold and the start of the next entry.
TEST(SnapShot, ANarrowOutputKeepsTheCardCentred)
{
    slidetest::FixedRandom fixed(13);
    Show<CZPESlideSnapShot> show({ { 100, 100, kRed } }, 4, 96);
    EXPECT_EQ(show.theme.CardOffset('B'), 0);
    show.Render(50);
}

TEST(SnapShot, TheOldestCardIsPrintedGreyAtTheSecondSettle)
{
    slidetest::FixedRandom fixed(5); // angle 0, offset in the middle of its range
    Show<CZPESlideSnapShot> show({ { 60, 40, kRed }, { 60, 40, kGreen }, { 60, 40, kBlue } });
    // Looking at every fourth pixel is enough to notice something as large as a card.
    auto pileIsBlack = [&] {
        for (int y = 0; y < 96; y += 4)
            for (int x = 0; x < 120; x += 4)
                if (PixelAt(show.theme.Pile(), x, y) != 0)
                    return false;
        return true;
    };
    // Entry 20 and hold 20 frames (a small output); the first settle keeps the pile black.
    show.Render(20);
    EXPECT_TRUE(show.theme.Holding());
    show.Render(20);
    EXPECT_FALSE(show.theme.Holding());
    EXPECT_TRUE(show.theme.HasCard('A'));
    EXPECT_FALSE(show.theme.HasCard('C'));
    EXPECT_TRUE(pileIsBlack());
    // Another 20 entry and 20 hold frames lead to the second settle, the first one that prints
    // anything on the pile.
    show.Render(40);
    EXPECT_TRUE(show.theme.HasCard('C'));
    EXPECT_FALSE(pileIsBlack());
    // The red photo printed in grey: 0.299 x 255 in every channel.
    bool grey = false;
    for (int y = 0; y < 96 && !grey; ++y)
        for (int x = 0; x < 120 && !grey; ++x) {
            // Equal channels alone would also match black, so the level must lie within 2 of 0.299
            // * 255, about 76.
            const uint32_t p = PixelAt(show.theme.Pile(), x, y);
            grey = slidetest::Red(p) == slidetest::Green(p) && slidetest::Green(p) == slidetest::Blue(p)
                && std::abs(slidetest::Red(p) - 76) <= 2;
        }
    EXPECT_TRUE(grey);
}

TEST(SnapShot, TheEnteringCardIsWashedOutAndRisesFromBelow)
{
    slidetest::FixedRandom fixed(5);
    Show<CZPESlideSnapShot> show({ { 60, 40, kRed } });
    show.Render(1);
    // Frame 0 puts the card one output height below the centre: nothing of it shows.
    EXPECT_EQ(show.At(60, 48), 0u);
    // The twentieth entry frame has ease 1.0, so the card is already in place, but a trace of the
    // whitening remains until the hold begins.
    show.Render(19);
    const uint32_t centre = show.At(60, 48);
    EXPECT_EQ(slidetest::Red(centre), 255);
    // The last entry frame whitens by 0.5 / 20 x 255, about 6.
    EXPECT_NEAR(slidetest::Green(centre), 6, 2);
    show.Render(1);
    EXPECT_EQ(show.At(60, 48), 0xFF0000u) << "held cards show their own colours";
}

} // namespace

} // namespace viewer
