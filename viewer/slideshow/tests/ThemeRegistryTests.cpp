/*
 * Exercises the theme registry and the parts of the theme base class that need no drawn frame. The
 * registry tests share the one instance that GetInstance returns, and check which ids give a
 * theme, in what order the factories stand and who may destroy a theme. The parameter, fit and art
 * tests mostly go through BareTheme, a subclass with stub rendering, and compare results with
 * tables of worked numbers. The last test feeds LoadImageFromItem one item of each kind and checks
 * who owns the image that comes back.
 */
#include "SlideshowTestSupport.h"

#include "slideshow/themes/CZPESlideCarousel.h"
#include "slideshow/themes/CZPESlideDissolve.h"
#include "slideshow/themes/CZPESlideTheme.h"
#include "slideshow/themes/CZPESlideThemeRegistry.h"
#include "slideshow/themes/IZPESlideTheme.h"

#include "TempEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace viewer {

using namespace slideshow;

namespace {

// The base alone, with an output size.
class BareTheme : public CZPESlideTheme {
public:
    // Writes the size straight into m_init, so FitRect can be tested without a call to Init.
    BareTheme(int w, int h)
    {
        m_init.width = w;
        m_init.height = h;
    }
    int Init(const SlideThemeInit& init) override
    {
        // Replaces the whole record, so a size set by the constructor is lost unless init carries
        // it too.
        m_init = init;
        return 1;
    }
    int Release() override { return 1; }
    int RenderFrame() override { return 0; }
    int GetThemeId() override { return 0; }
};

} // namespace

// Ids on both sides of the known ranges are tried, with the gap between 2 and 6, so a theme added
// or dropped shows up here.
TEST(ThemeRegistry, CreatesTheThemesItKnowsByIdAndNothingElse)
{
    struct Case {
        int id;
        bool made;
    };
    const Case cases[] = { { 0, false }, { 1, false }, { 2, true }, { 3, false }, { 4, false }, { 5, false },
        { 6, true }, { 7, true }, { 8, true }, { 9, true }, { 10, true },
        { 11, true }, { 12, true }, { 13, true }, { 14, true }, { 15, true }, { 16, false }, { -1, false } };
    CZPESlideThemeRegistry& registry = CZPESlideThemeRegistry::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        IZPESlideTheme* theme = registry.CreateTheme(c.id);
        // Comparing the two flags covers both directions: a known id that gives null fails, and so
        // does an unknown id that gives a theme.
        ASSERT_EQ(theme != nullptr, c.made);
        if (theme) {
            // Catches a derived theme that forgets its own id: CarouselRandom inherits from
            // Carousel and would report 11 instead of 12 without its override.
            EXPECT_EQ(theme->GetThemeId(), c.id);
            registry.DestroyTheme(theme);
        }
    }
    // The id alone does not prove the class, so the cast checks that 10 really builds the dissolve
    // theme.
    EXPECT_NE(dynamic_cast<CZPESlideDissolve*>(registry.CreateTheme(10)), nullptr);
}

TEST(ThemeRegistry, ListsTheFactoriesInOrderWithTheirNames)
{
    const std::pair<int, std::u16string> expected[] = { { 2, u"Memento" }, { 6, u"PhotoFly" },
        { 7, u"PhotoHangings" }, { 8, u"Origami" }, { 9, u"KenBurns" }, { 10, u"Dissolve" }, { 11, u"Carousel" },
        { 12, u"CarouselRandom" }, { 13, u"Stripe" }, { 14, u"SnapShot" }, { 15, u"Rotate" } };
    const auto& factories = CZPESlideThemeRegistry::GetInstance().Factories();
    // Must stop the test on a mismatch, because the loop below indexes expected by the number of
    // factories.
    ASSERT_EQ(factories.size(), std::size(expected));
    for (size_t i = 0; i < factories.size(); ++i) {
        std::u16string name;
        factories[i]->GetName(name);
        EXPECT_EQ(factories[i]->GetThemeId(), expected[i].first);
        EXPECT_EQ(name, expected[i].second);
    }
}

TEST(ThemeRegistry, AFactoryLeavesAThemeOfAnotherFactoryAlone)
{
    CZPESlideThemeRegistry& registry = CZPESlideThemeRegistry::GetInstance();
    IZPESlideTheme* dissolve = registry.CreateTheme(10);
    IZPESlideTheme* carousel = registry.CreateTheme(11);
    // The carousel factory does not know the dissolve theme: it stays alive and usable.
    registry.FindFactory(11)->Destroy(dissolve);
    EXPECT_EQ(dissolve->GetThemeId(), 10);
    EXPECT_EQ(carousel->GetThemeId(), 11);
    registry.DestroyTheme(dissolve);
    registry.DestroyTheme(carousel);
    // Destroying null has to be accepted without effect.
    registry.DestroyTheme(nullptr);
}

// Eight threads fetch the registry and create and destroy a theme at the same time. Each records
// the address it got, so a set of one element means that all of them saw the same instance.
TEST(ThemeRegistry, IsBuiltOnceWhenManyThreadsAskFirst)
{
    std::vector<std::thread> threads;
    std::set<const void*> seen;
    std::mutex lock;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            CZPESlideThemeRegistry& r = CZPESlideThemeRegistry::GetInstance();
            IZPESlideTheme* t = r.CreateTheme(13);
            r.DestroyTheme(t);
            // Taken only after the registry calls, so that those still overlap; it guards the
            // shared set.
            std::lock_guard<std::mutex> g(lock);
            seen.insert(&r);
            EXPECT_EQ(r.Factories().size(), 11u);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(seen.size(), 1u);
}

TEST(ThemeParams, SetParamTakesOnlyAMatchingIdOfAFittingLength)
{
    struct Case {
        const char* name;
        int id;
        int len;
        int value;
        int result;
        int framesAfter;
    };
    // A length up to the four stored bytes is accepted, and a refused call must leave the default
    // of 40. In the last case one byte is copied: 40 fits in the lowest byte and the other three
    // are zero, so overwriting that byte with 7 gives exactly 7 on a little-endian machine.
    const Case cases[] = {
        { "frames per photo", 1, 4, 90, 1, 90 },
        { "unknown id", 2, 4, 90, 0, 40 },
        { "longer than the stored value", 1, 8, 90, 0, 40 },
        { "negative length", 1, -1, 90, 0, 40 },
        { "shorter copies what it has", 1, 1, 7, 1, 7 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BareTheme theme(720, 576);
        // Eight bytes wide, so that the case with length 8 describes memory that really exists.
        int64_t value = c.value;
        SlideThemeParam p { c.id, c.len, &value };
        EXPECT_EQ(theme.SetParam(&p), c.result);
        EXPECT_EQ(theme.FramesPerPhoto(), c.framesAfter);
    }
    BareTheme theme(720, 576);
    EXPECT_EQ(theme.SetParam(nullptr), 0);
    std::vector<SlideThemeParam*> own;
    theme.GetParams(&own);
    // The theme's own record, or one pointing at its data, changes nothing.
    EXPECT_EQ(theme.SetParam(own[0]), 0);
    // Id and length are those of an accepted call, so only the shared data pointer can be the
    // reason for the refusal.
    SlideThemeParam alias { 1, 4, own[0]->data };
    EXPECT_EQ(theme.SetParam(&alias), 0);
    EXPECT_EQ(theme.FramesPerPhoto(), 40);
}

TEST(ThemeParams, AFreshThemeHasOneParameterOfFortyFrames)
{
    BareTheme theme(720, 576);
    // Starts with two null entries to show that GetParams replaces the content of the list:
    // appending would give a size of 3.
    std::vector<SlideThemeParam*> params { nullptr, nullptr };
    EXPECT_EQ(theme.GetParams(&params), 1);
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0]->id, 1);
    EXPECT_EQ(params[0]->len, 4);
    EXPECT_EQ(*static_cast<int32_t*>(params[0]->data), 40);
}

TEST(ThemeFit, FitRectCentresShrinksAndNeverEnlarges)
{
    struct Case {
        int W, H, w, h;
        int x, y, width, height;
    };
    // The tighter side sets the scale and results are truncated. For 1440x576 the width halves to
    // 720, the height becomes 288 and y is (576 - 288) / 2 = 144. For 720x577 the width is 720 *
    // 576 / 577 = 718.75, cut to 718, which leaves x = 1. An empty picture gives an empty
    // rectangle at the centre.
    const Case cases[] = {
        { 720, 576, 1440, 576, 0, 144, 720, 288 },
        { 720, 576, 300, 600, 216, 0, 288, 576 },
        { 720, 576, 100, 50, 310, 263, 100, 50 },
        { 720, 576, 1440, 1152, 0, 0, 720, 576 }, // same proportions: the width branch
        { 720, 576, 720, 577, 1, 0, 718, 576 }, // one row taller: the height branch
        { 720, 576, 0, 0, 360, 288, 0, 0 }, // no picture: nothing to divide by
        { 720, 576, 100, 0, 360, 288, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        BareTheme theme(c.W, c.H);
        Gdiplus::Rect r = theme.FitRect(c.w, c.h);
        EXPECT_EQ(r.X, c.x);
        EXPECT_EQ(r.Y, c.y);
        EXPECT_EQ(r.Width, c.width);
        EXPECT_EQ(r.Height, c.height);
    }
}

TEST(ThemeFit, CarouselShrinksPhotosAboveThreeHundredPixelsToEightyPercent)
{
    struct Case {
        int w, h;
        int x, y, width, height;
    };
    // The limit applies to the size after the base fit. 1000x800 first becomes 720x576, then
    // 576x460 (460.8 truncated), centred at 72, 58. 300 is still left alone, while 301x200 shrinks
    // to 240x160; one side over the limit is enough.
    const Case cases[] = {
        { 1000, 800, 72, 58, 576, 460 },
        { 300, 200, 210, 188, 300, 200 },
        { 301, 200, 240, 208, 240, 160 },
        { 200, 301, 280, 168, 160, 240 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        CZPESlideCarousel theme;
        SlideThemeInit init;
        init.width = 720;
        init.height = 576;
        // FitRect centres within m_init, so the size has to be set through Init first.
        theme.Init(init);
        Gdiplus::Rect r = theme.FitRect(c.w, c.h);
        EXPECT_EQ(r.X, c.x);
        EXPECT_EQ(r.Y, c.y);
        EXPECT_EQ(r.Width, c.width);
        EXPECT_EQ(r.Height, c.height);
        theme.Release();
    }
}

TEST(ThemeArt, FrameRecordsComeFromTheResourcesSizeTable)
{
    class Sizes : public slidetest::FakePhotoResource {
    public:
        Sizes()
            : FakePhotoResource({})
        {
        }
        // Ids other than these two leave the outputs untouched, which stands for art without a
        // known size.
        void GetArtFrameSize(int id, int* w, int* h) override
        {
            if (id == 15) {
                *w = 445;
                *h = 600;
            } else if (id == 25) {
                *w = 47;
                *h = 67;
            }
        }
    } sizes;
    BareTheme theme(720, 576);
    SlideThemeInit init;
    init.resource = &sizes;
    theme.Init(init);
    theme.LoadThemeArt();
    // Record 0 takes its size from art id 15 and record 10 from id 25. The padded size is the art
    // size plus 32: 445 + 32 = 477 and 600 + 32 = 632.
    const ThemeFrameRecord& first = theme.FrameRecord(0);
    EXPECT_EQ(first.artWidth, 445);
    EXPECT_EQ(first.artHeight, 600);
    for (int inset : first.insets)
        EXPECT_EQ(inset, 18);
    EXPECT_EQ(first.paddedWidth, 477);
    EXPECT_EQ(first.paddedHeight, 632);
    EXPECT_EQ(theme.FrameRecord(10).paddedWidth, 79);
    EXPECT_EQ(theme.FrameRecord(10).paddedHeight, 99);
    // Art id 20 has no size here, so just the padding of 32 remains.
    EXPECT_EQ(theme.FrameRecord(5).paddedWidth, 32);
}

namespace {

class ThemeItemImage : public glimmora::test::TempEnvTest { };

} // namespace

// A photo item becomes an image by its kind: a file, encoded bytes, or the image it holds.
TEST_F(ThemeItemImage, LoadImageFromItemFollowsTheItemsKind)
{
    CLSID png {};
    ASSERT_TRUE(slidetest::EncoderFor(u"image/png", &png));
    const std::filesystem::path file = tempDir() / "item.png";
    {
        // Width and height differ, so swapped sides would be noticed; the held bitmap below has
        // yet another size.
        Gdiplus::Bitmap b(5, 3, Gdiplus::PixelFormat32bppARGB);
        ASSERT_EQ(b.Save(file.u16string().c_str(), &png), Gdiplus::Ok);
    }
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    Gdiplus::Bitmap held(2, 7, Gdiplus::PixelFormat32bppARGB);

    PhotoItem fromFile;
    fromFile.kind = PhotoItem::kPath;
    fromFile.path = file.u16string();
    PhotoItem fromBytes;
    fromBytes.kind = PhotoItem::kData;
    fromBytes.data = bytes.data();
    fromBytes.dataSize = int(bytes.size());
    // Keeps the valid data pointer, so the zero size alone must lead to null.
    PhotoItem noBytes = fromBytes;
    noBytes.dataSize = 0;
    PhotoItem holding;
    holding.kind = PhotoItem::kImage;
    holding.image = &held;
    // Keeps a path that loads, so the item can only be refused for its kind.
    PhotoItem unknown = fromFile;
    unknown.kind = 4;

    for (const PhotoItem* item : { &fromFile, &fromBytes }) {
        // Images made from a file or from bytes are new objects that the caller must delete.
        std::unique_ptr<Gdiplus::Image> image(CZPESlideTheme::LoadImageFromItem(item));
        ASSERT_NE(image, nullptr) << item->kind;
        EXPECT_EQ(image->GetWidth(), 5u) << item->kind;
        EXPECT_EQ(image->GetHeight(), 3u) << item->kind;
    }
    // Here the very pointer in the item comes back and no copy is made. It must not go into a
    // unique_ptr as above, since that would delete a bitmap living on the stack.
    EXPECT_EQ(CZPESlideTheme::LoadImageFromItem(&holding), &held);
    EXPECT_EQ(CZPESlideTheme::LoadImageFromItem(&noBytes), nullptr);
    EXPECT_EQ(CZPESlideTheme::LoadImageFromItem(&unknown), nullptr);
    EXPECT_EQ(CZPESlideTheme::LoadImageFromItem(nullptr), nullptr);
}

} // namespace viewer
