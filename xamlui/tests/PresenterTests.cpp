/*
 * Draws the presenters into an in-memory bitmap and reads pixels back, so most checks here need no
 * screen output. The fixture packs small pictures of one colour or two, and a test sets a
 * presenter's source, fills the bitmap with a background, draws into a rectangle and probes points
 * in and around it. A background that survives shows that nothing was drawn there. The text tests
 * measure sizes and read the font key instead of drawing.
 */
#include "ElementFixture.h"

#include "xamlui/Presenters.h"

using namespace XamlUi;
using namespace xamltest;

namespace {

// A different colour for each part lets a single pixel tell which part was drawn there.
constexpr uint32_t kCornerLeft = 0x800000, kCorner = 0xFF0000, kTop = 0x00FF00, kTopRight = 0x0000FF, kLeft = 0xFFFF00,
                   kCentre = 0x00FFFF, kRight = 0xFF00FF, kBottomLeft = 0x804000, kBottom = 0x408000,
                   kBottomRight = 0x004080;

class Presenters : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        auto dir = root();
        OpenPackage({
            { "Assets/p1.png", Png(dir, 8, 8, kCorner, 3, kCornerLeft) },
            { "Assets/p2.png", Png(dir, 4, 8, kTop) },
            { "Assets/p3.png", Png(dir, 8, 8, kTopRight) },
            { "Assets/p4.png", Png(dir, 8, 4, kLeft) },
            { "Assets/p5.png", Png(dir, 4, 4, kCentre) },
            { "Assets/p6.png", Png(dir, 8, 4, kRight) },
            { "Assets/p7.png", Png(dir, 8, 8, kBottomLeft) },
            { "Assets/p8.png", Png(dir, 4, 8, kBottom) },
            { "Assets/p9.png", Png(dir, 8, 8, kBottomRight) },
            { "Assets/solid.png", Png(dir, 2, 2, 0x123456) },
        });
        target.Create(60, 50, 32);
    }
    // COLORREF keeps red in the lowest byte, so the channels are reordered to 0xRRGGBB to match
    // the constants.
    uint32_t At(int x, int y)
    {
        COLORREF c = target.GetPixel(x, y);
        return static_cast<uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
    }
    void Fill(uint32_t rgb)
    {
        for (int y = 0; y < target.GetHeight(); ++y)
            for (int x = 0; x < target.GetWidth(); ++x)
                target.SetPixel(x, y, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    }
    // The DC is released before returning, since CImage wants each GetDC paired with a ReleaseDC
    // and the tests read pixels afterwards.
    void Draw(Presenter& p, RECT r)
    {
        HDC dc = target.GetDC();
        p.Draw(dc, r);
        target.ReleaseDC();
    }
    // Adding k to the character 0 gives the part's digit, which works because parts run from 1 to
    // 9.
    static void LoadAll(XamlUiEx::Image9Presenter& p)
    {
        for (int k = 1; k <= 9; ++k)
            p.SetImage(k, u"/Assets/p" + std::u16string(1, char16_t(u'0' + k)) + u".png");
    }

    ATL::CImage target;
};

TEST_F(Presenters, NinePartFrameKeepsItsCornersAndStretchesTheRest)
{
    XamlUiEx::Image9Presenter p;
    LoadAll(p);
    EXPECT_EQ(p.GetSize().cx, 20);
    EXPECT_EQ(p.GetSize().cy, 20);
    Fill(0xFFFFFF);
    // The frame is 40 by 30. The right column starts at 50 - 8 = 42 and the bottom row at 35 - 8 =
    // 27, so the middle spans x 18 to 41 and y 13 to 26. The probes sit on both sides of these
    // borders.
    Draw(p, RECT { 10, 5, 50, 35 });
    struct Probe {
        int x, y;
        uint32_t want;
    };
    const Probe probes[] = {
        { 10, 5, kCornerLeft }, { 12, 12, kCornerLeft }, { 13, 5, kCorner }, { 17, 12, kCorner }, // corner unscaled
        { 18, 5, kTop }, { 41, 12, kTop }, { 42, 5, kTopRight }, { 49, 12, kTopRight }, { 10, 13, kLeft },
        { 17, 26, kLeft }, { 30, 20, kCentre }, { 49, 20, kRight }, { 10, 27, kBottomLeft }, { 30, 34, kBottom },
        { 49, 34, kBottomRight }, { 9, 5, 0xFFFFFF }, { 50, 20, 0xFFFFFF }, { 30, 35, 0xFFFFFF }, // nothing outside
    };
    for (auto& pr : probes) {
        SCOPED_TRACE(std::to_string(pr.x) + "," + std::to_string(pr.y));
        EXPECT_EQ(At(pr.x, pr.y), pr.want);
    }
}

// A frame is drawn whole or not at all: 19 pixels in either direction is below the natural 20, and
// one absent part also stops the drawing.
TEST_F(Presenters, NinePartFrameDrawsNothingWhenIncompleteOrTooSmall)
{
    struct Case {
        const char* name;
        RECT rect;
        int parts;
    };
    const Case cases[] = {
        { "one pixel narrower than natural", { 0, 0, 19, 40 }, 9 },
        { "one pixel lower than natural", { 0, 0, 40, 19 }, 9 },
        { "eight parts", { 0, 0, 40, 40 }, 8 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        XamlUiEx::Image9Presenter p;
        for (int k = 1; k <= c.parts; ++k)
            p.SetImage(k, u"Assets/p" + std::u16string(1, char16_t(u'0' + k)) + u".png");
        Fill(0xFFFFFF);
        Draw(p, c.rect);
        EXPECT_EQ(At(0, 0), 0xFFFFFFu);
        EXPECT_EQ(At(10, 10), 0xFFFFFFu);
    }
    // Exactly the natural size must still draw, which fixes the limit at 20 and not 21.
    XamlUiEx::Image9Presenter exact;
    LoadAll(exact);
    Draw(exact, RECT { 0, 0, 20, 20 });
    EXPECT_EQ(At(19, 19), kBottomRight);
}

TEST_F(Presenters, NinePartFrameTakesPartsFromThePackageOnly)
{
    // A picture on disk under the path must not stand in for a package entry.
    auto file = root() / "outside.png";
    {
        std::ofstream out(file, std::ios::binary);
        out << Png(root(), 8, 8, 0x00FF00);
    }
    XamlUiEx::Image9Presenter p;
    LoadAll(p);
    p.SetImage(1, file.u16string());
    // The presenter reports the path it was given even though it could not load a picture for it.
    EXPECT_EQ(p.GetImage(1), file.u16string());
    Fill(0xFFFFFF);
    Draw(p, RECT { 0, 0, 30, 30 });
    // This point lies in the top left corner to the right of its three differing columns. The disk
    // picture is green and would show here.
    EXPECT_EQ(At(5, 1), kCorner); // the package image stayed
}

TEST_F(Presenters, ImageKeepsItsPictureWhenThePathIsMissingOrEmpty)
{
    Image1Presenter p;
    EXPECT_EQ(p.GetSize().cx, 0);
    p.SetSource(u"/Assets/solid.png");
    EXPECT_EQ(p.GetSize().cx, 2);
    const auto* image = p.GetImage();
    p.SetSource(u"Assets/none.png");
    // The path that fails is remembered, but the picture loaded before stays in place.
    EXPECT_EQ(p.GetImage(), image);
    EXPECT_EQ(p.GetSource(), u"Assets/none.png");
    // An empty path is ignored altogether, so the last non-empty one is still reported.
    p.SetSource(u"");
    EXPECT_EQ(p.GetSource(), u"Assets/none.png");
    Fill(0xFFFFFF);
    // The 2 by 2 picture is stretched over 20 by 10 pixels. The right and bottom edges are
    // exclusive, so (24, 14) is painted and (25, 15) is not.
    Draw(p, RECT { 5, 5, 25, 15 });
    EXPECT_EQ(At(5, 5), 0x123456u);
    EXPECT_EQ(At(24, 14), 0x123456u);
    EXPECT_EQ(At(25, 15), 0xFFFFFFu);
}

TEST_F(Presenters, SolidBrushDropsAlphaAndPaintsEmptyAsWhite)
{
    struct Case {
        const char16_t* color;
        uint32_t want;
    };
    // Half-transparent black paints full black instead of mixing with the grey background, and a
    // colour without its # is treated like an empty one.
    const Case cases[] = {
        { u"#80000000", 0x000000 },
        { u"", 0xFFFFFF },
        { u"#102030", 0x102030 },
        { u"102030", 0xFFFFFF },
    };
    for (auto& c : cases) {
        SolidBrushPresenter p;
        p.SetColor(c.color);
        Fill(0x777777);
        Draw(p, RECT { 0, 0, 10, 10 });
        EXPECT_EQ(At(9, 9), c.want);
        EXPECT_EQ(At(10, 10), 0x777777u);
    }
    SolidBrushPresenter empty;
    EXPECT_EQ(empty.GetColor(), u"#ffffffff");
}

TEST_F(Presenters, TextFontFollowsSizeWeightAndExactUnderline)
{
    struct Case {
        int size;
        int weight;
        const char16_t* decorations;
        const char16_t* keyStart;
    };
    // The key starts with the size plus one, then 400 or 700 for weight 0 or 1, then the underline
    // flag: size 15 with weight 1 gives 16_700_0_. The decoration name is case sensitive, so
    // "underline" sets no flag.
    const Case cases[] = {
        { 10, 0, u"", u"11_400_0_" },
        { 15, 1, u"", u"16_700_0_" },
        { 12, 0, u"Underline", u"13_400_1_" },
        { 12, 0, u"underline", u"13_400_0_" },
    };
    for (auto& c : cases) {
        TextPresenter p;
        p.SetOwnerWindow(host);
        p.SetFontFamily(u"돋움");
        p.SetFontSize(c.size);
        p.SetFontWeight(c.weight);
        p.SetTextDecorations(c.decorations);
        p.SetText(u"가나다");
        SIZE s = p.GetSize();
        EXPECT_GT(s.cx, 0);
        // Searching backwards from position 0 can match only at the start, so this tests a prefix.
        EXPECT_EQ(p.GetFontKey().rfind(c.keyStart, 0), 0u) << std::string(p.GetFontKey().begin(), p.GetFontKey().end());
    }
}

TEST_F(Presenters, TextNeedsFamilySizeAndOwner)
{
    TextPresenter p;
    p.SetText(u"가");
    p.SetFontSize(12);
    // With no earlier family to fall back on, an empty one leaves the text unmeasurable. Once a
    // family is set, the same call further down changes nothing.
    p.SetFontFamily(u"");
    p.SetOwnerWindow(host);
    EXPECT_EQ(p.GetSize().cx, 0); // no family
    p.SetFontFamily(u"돋움");
    EXPECT_GT(p.GetSize().cx, 0);
    p.SetFontFamily(u""); // ignored
    EXPECT_GT(p.GetSize().cx, 0);
    SIZE plain = p.GetSize();
    p.SetTextDecorations(u"Underline");
    // Underlining makes the text one pixel taller, so layout that depends on the height moves with
    // it.
    EXPECT_EQ(p.GetSize().cy, plain.cy + 1);
    p.SetFontSize(0);
    EXPECT_EQ(p.GetSize().cx, 0);
}

} // namespace
