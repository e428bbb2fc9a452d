// Steps as the history and the quick-edit store keep them: a property's values through its slots,
// and the rotation and colour groups replayed from stored items.

#include "EditorCoreFixture.h"
#include "Action/EditActions.h"
#include "Effect/Composition/GeometryEffects.h"
#include "Effect/Correction/ColorCorrection.h"
#include "Effect/ApplyEffectAlgorithm.h"
#include "Effect/EffectItemFactory.h"
#include "Effect/Filter/FilterEffects.h"
#include "imaging/PixelOps.h"
#include "ltkrn.h"

namespace editor::test {
namespace {

// One instance serves the whole test program, so whatever a test registers in it has to be taken
// back.
EffectItemFactory& Catalogue()
{
    return EffectItemFactory::GetInstance();
}

// The cast is unchecked: P must be the very class that the catalogue creates for `id`. Ownership
// passes from the base pointer to the typed one.
template <typename P> std::unique_ptr<P> MakeProperty(int id)
{
    return std::unique_ptr<P>(static_cast<P*>(Catalogue().Create(id).release()));
}

// A property of the same kind filled from `stored`'s slots only, as a stored step is read back.
template <typename P> std::unique_ptr<P> ReadBack(const CEffectItem& stored)
{
    auto back = MakeProperty<P>(stored.GetId());
    stored.CopyTo(*back);
    // Restore has to follow CopyTo, because it sets the typed values from the slots just filled.
    back->Restore();
    return back;
}

TEST(StoredStepTest, PropertiesComeBackFromTheirSlots)
{
    auto redeye = MakeProperty<CRemoveRedeyeProperty>(108);
    // The three colour bytes differ, so a swapped channel would show, and the two numbers differ,
    // so swapped slots would too.
    redeye->SetValue(0x123456, 77, 201);
    auto eye = ReadBack<CRemoveRedeyeProperty>(*redeye);
    EXPECT_EQ(eye->GetColour(), COLORREF(0x123456));
    EXPECT_EQ(eye->GetThreshold(), 77u);
    EXPECT_EQ(eye->GetLightness(), 201);

    auto tiny = MakeProperty<CTinyRotationProperty>(22);
    // A negative angle with a fraction shows that neither the sign nor the half degree is lost in
    // the slots.
    tiny->SetValue(-12.5, 0x00FF00, true);
    auto turned = ReadBack<CTinyRotationProperty>(*tiny);
    EXPECT_EQ(turned->GetAngle(), -12.5);
    EXPECT_EQ(turned->GetBackground(), COLORREF(0x00FF00));
    EXPECT_TRUE(turned->GetKeepSize());

    auto resize = MakeProperty<CResizeProperty>(1);
    resize->SetSize({ 640, 480 }, 605);
    auto sized = ReadBack<CResizeProperty>(*resize);
    EXPECT_EQ(sized->GetMode(), CResizeProperty::kToSize);
    EXPECT_EQ(sized->GetSize().cx, 640);
    EXPECT_EQ(sized->GetSize().cy, 480);
    EXPECT_EQ(sized->GetPreset(), 605u);
}

TEST(StoredStepTest, AResizeNamesItsOwnKindOfTarget)
{
    auto resize = MakeProperty<CResizeProperty>(1);
    // One property is reused: each setter also switches the kind of target, and the text follows
    // the last call.
    resize->SetPercent(40);
    EXPECT_EQ(resize->ToText(), u"40 %");
    resize->SetFileSize(250000);
    EXPECT_EQ(resize->ToText(), u"250000 byte");
    resize->SetSize({ 800, 600 }, CResizeProperty::kSizeField);
    EXPECT_EQ(resize->ToText(), u"800 x 600");
}

// Stands in for the resize panel's table, which lives above the core: two of its presets.
EffectItemFactory::ResizePreset TwoPanelPresets(int preset, SIZE image)
{
    if (preset == 604) {
        // Fits the longer side to 800: a tall or square image gets its width from the height, a
        // wide one its height from the width.
        const bool tall = image.cx <= image.cy;
        return { u"긴축을 800px로 조절", KeepAspectRatio(image, 800, 800, tall) };
    }
    if (preset == 614)
        return { u"Velora 블로그 사진 (가로 740)", KeepAspectRatio(image, 740, 0, false) };
    // An empty result means that there is no size for this preset, and the resize is then refused.
    return {};
}

// Ties the registration to a scope. The destructor also runs when an ASSERT leaves the test early,
// so the shared catalogue does not carry these presets into other tests.
struct PanelPresetsRegistered {
    PanelPresetsRegistered() { Catalogue().RegisterResizePresets(&TwoPanelPresets); }
    ~PanelPresetsRegistered() { Catalogue().RegisterResizePresets(nullptr); }
};

TEST_F(EditorCoreTest, AStoredResizeToAPanelPresetTakesThePresetsSizeForThisPhoto)
{
    // Stored from another photo: the preset, not the size it gave then, decides.
    auto resize = MakeProperty<CResizeProperty>(1);
    // 640 x 480 is deliberately a size that preset 604 gives for none of the photos below, so a
    // result taken from the stored size would be noticed.
    resize->SetSize({ 640, 480 }, 604);
    CEffectItem stored;
    resize->CopyTo(stored);
    const bool redraw = true;

    {
        // Nobody registered the panel's presets: refused, no step, and the text is the size.
        auto canvas = OpenCanvas(MakeFilled(100, 75, 0xFF336699));
        Catalogue().ApplyById(stored, canvas.get(), 1, &redraw);
        EXPECT_EQ(canvas->GetImageSize().cx, 100);
        EXPECT_EQ(canvas->GetImageSize().cy, 75);
        EXPECT_EQ(canvas->GetFunctionHistory()->GetCount(), 0);
        EXPECT_EQ(ReadBack<CResizeProperty>(stored)->ToText(), u"640 x 480");
    }

    // Registered from here to the end of the test; the block above depends on running before this
    // line.
    PanelPresetsRegistered presets;
    EXPECT_EQ(ReadBack<CResizeProperty>(stored)->ToText(), u"긴축을 800px로 조절");
    // 30 x 121 is tall, so its height becomes 800 and its width 800 × 30 / 121 = 198.3, cut to
    // 198. Preset 614 fixes the width: 740 × 150 / 200 = 555.
    const struct {
        int width, height;
        uint32_t preset;
        int toWidth, toHeight;
    } cases[] = {
        { 100, 75, 604, 800, 600 },
        { 30, 121, 604, 198, 800 },
        { 100, 100, 604, 800, 800 },
        { 200, 150, 614, 740, 555 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        SCOPED_TRACE(c.width);
        resize->SetSize({ 640, 480 }, c.preset);
        CEffectItem step;
        resize->CopyTo(step);
        auto canvas = OpenCanvas(MakeFilled(c.width, c.height, 0xFF336699));
        Catalogue().ApplyById(step, canvas.get(), 1, &redraw);
        EXPECT_EQ(canvas->GetImageSize().cx, c.toWidth);
        EXPECT_EQ(canvas->GetImageSize().cy, c.toHeight);
        EXPECT_EQ(canvas->GetFunctionHistory()->GetCount(), 1);
        // The far corner still has the photo's colour, so the picture was scaled to the new size
        // and not merely given a larger canvas.
        EXPECT_EQ(PixelOf(*canvas, c.toWidth - 1, c.toHeight - 1), 0xFF336699u);
    }

    // A preset the lookup has no size for is refused as before; the size field is not affected.
    resize->SetSize({ 640, 480 }, 610);
    CEffectItem unknown;
    resize->CopyTo(unknown);
    auto canvas = OpenCanvas(MakeFilled(100, 75, 0xFF336699));
    Catalogue().ApplyById(unknown, canvas.get(), 1, &redraw);
    EXPECT_EQ(canvas->GetImageSize().cx, 100);
    EXPECT_EQ(canvas->GetFunctionHistory()->GetCount(), 0);
    EXPECT_EQ(ReadBack<CResizeProperty>(unknown)->ToText(), u"640 x 480");
    // With kSizeField the stored size itself decides, even while presets are registered. The
    // canvas is the one left untouched by the refused step.
    resize->SetSize({ 50, 40 }, CResizeProperty::kSizeField);
    EXPECT_EQ(resize->ToText(), u"50 x 40");
    CEffectItem sized;
    resize->CopyTo(sized);
    Catalogue().ApplyById(sized, canvas.get(), 1, &redraw);
    EXPECT_EQ(canvas->GetImageSize().cx, 50);
    EXPECT_EQ(canvas->GetImageSize().cy, 40);
}

TEST(StoredStepTest, KeepAspectRatioTruncatesTheOtherSide)
{
    // The flag chooses which given side counts; the other is recomputed. 500 × 600 / 1001 = 299.7
    // gives 299. An image with a zero side has no ratio, so both given sides come back as they
    // are. In the last case 40000 × 60000 is 2,400,000,000, more than a signed 32-bit integer
    // holds.
    const struct {
        SIZE image;
        int width, height;
        bool widthFromHeight;
        SIZE expected;
    } cases[] = {
        { { 1001, 600 }, 500, 0, false, { 500, 299 } },
        { { 1001, 600 }, 0, 300, true, { 500, 300 } },
        { { 3, 2 }, 4, 9, false, { 4, 2 } },
        { { 3, 2 }, 4, 9, true, { 13, 9 } },
        { { 0, 600 }, 7, 8, false, { 7, 8 } },
        { { 600, 0 }, 7, 8, true, { 7, 8 } },
        { { 40000, 30000 }, 0, 60000, true, { 80000, 60000 } },
    };
    for (const auto& c : cases) {
        const SIZE s = KeepAspectRatio(c.image, c.width, c.height, c.widthFromHeight);
        EXPECT_EQ(s.cx, c.expected.cx) << c.image.cx << " x " << c.image.cy;
        EXPECT_EQ(s.cy, c.expected.cy) << c.image.cx << " x " << c.image.cy;
    }
}

TEST(StoredStepTest, TemperatureShiftsStartAtOneThousandKelvin)
{
    // Just below the threshold there is no shift at all; at 1000 the pair starts at once with its
    // large values.
    EXPECT_EQ(TemperatureShifts(999), std::make_pair(0, 0));
    EXPECT_EQ(TemperatureShifts(1000), std::make_pair(400, -536));
}

TEST(StoredStepTest, AColourStepNeedsACanvas)
{
    CImageHueAction hue;
    // A step is set first, so the null result comes from the absent canvas and not from an empty
    // list.
    hue.SetSteps({ { 30, HueStep::kBrightness } });
    EXPECT_EQ(hue.MakeFunction(nullptr), nullptr);
}

// 3 x 2 pixels, each its own value, so that every turn and flip puts another pixel first.
std::unique_ptr<CSurface> SixPixels()
{
    // Blue values by row: 0x10, 0x20, 0x30 above 0x40, 0x50, 0x60.
    auto s = std::make_unique<CSurface>(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            *s->GetPixel(x, y) = 0xFF000000u | uint32_t(y * 3 + x + 1) * 0x10;
    return s;
}

// Builds a group item with nothing but its id and children, the form in which a rotation or colour
// group is handed to ApplyById.
CEffectItem Group(int id, std::vector<CEffectItem> children)
{
    CEffectItem group;
    group.SetId(id);
    group.GetChildren() = std::move(children);
    return group;
}

TEST_F(EditorCoreTest, AStoredRotationGroupReplaysEachTurnAsStored)
{
    // A counter-clockwise turn and a mirror both bring the top right pixel to the origin; the
    // swapped size, 2 x 3, tells them apart. The same holds for a clockwise turn and a flip with
    // the bottom left pixel.
    const uint32_t first = 0xFF000010u, topRight = 0xFF000030u, bottomLeft = 0xFF000040u;
    struct Case {
        uint16_t kind;
        int width, height;
        uint32_t atOrigin;
    } cases[] = {
        { CRotationProperty::kCounterClockwise, 2, 3, topRight },
        { CRotationProperty::kClockwise, 2, 3, bottomLeft },
        { CRotationProperty::kMirror, 3, 2, topRight },
        { CRotationProperty::kFlip, 3, 2, bottomLeft },
    };
    const bool redraw = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto canvas = OpenCanvas(SixPixels());
        ASSERT_EQ(PixelOf(*canvas, 0, 0), first);
        auto turn = MakeProperty<CRotationProperty>(21);
        turn->SetValue(c.kind);
        CEffectItem stored;
        turn->CopyTo(stored);
        // The result is the number of steps replayed from the group, here its single child.
        EXPECT_EQ(Catalogue().ApplyById(Group(EffectItemFactory::kRotationGroup, { stored }), canvas.get(),
                      EffectItemFactory::kRotationGroup, &redraw),
            1);
        EXPECT_EQ(canvas->GetImageSize().cx, c.width);
        EXPECT_EQ(canvas->GetImageSize().cy, c.height);
        EXPECT_EQ(PixelOf(*canvas, 0, 0), c.atOrigin);
        EXPECT_EQ(canvas->GetFunctionHistory()->GetCount(), 1);
    }

    // A small turn is replayed too: fitted in, it shows its background (red) in the corners.
    auto canvas = OpenCanvas(MakeFilled(40, 30, 0xFF808080));
    auto tiny = MakeProperty<CTinyRotationProperty>(22);
    // A COLORREF keeps red in its low byte, so 0x0000FF is the red that a surface pixel holds as
    // 0xFFFF0000.
    tiny->SetValue(10, 0x0000FF, true);
    CEffectItem stored;
    tiny->CopyTo(stored);
    EXPECT_EQ(Catalogue().ApplyById(Group(EffectItemFactory::kRotationGroup, { stored }), canvas.get(),
                  EffectItemFactory::kRotationGroup, &redraw),
        1);
    EXPECT_EQ(canvas->GetImageSize().cx, 40);
    EXPECT_EQ(PixelOf(*canvas, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelOf(*canvas, 20, 15), 0xFF808080u);
    EXPECT_EQ(canvas->GetFunctionHistory()->GetCount(), 1);
}

TEST_F(EditorCoreTest, AStoredColourGroupReplaysItsSteps)
{
    auto canvas = OpenCanvas(MakeFilled(8, 8, 0xFF606060));
    auto brighter = MakeProperty<CBrightnessProperty>(103);
    ASSERT_TRUE(brighter->SetValue(50));
    CEffectItem stored;
    brighter->CopyTo(stored);
    CEffectItem unknown; // a child no property is made for is passed over
    unknown.SetId(9999);
    const bool redraw = true;
    // The unknown child stands first, which shows that it does not stop the replay of those after
    // it; it is also left out of the returned count.
    EXPECT_EQ(Catalogue().ApplyById(Group(EffectItemFactory::kColourGroup, { unknown, stored }), canvas.get(),
                  EffectItemFactory::kColourGroup, &redraw),
        1);
    EXPECT_EQ(canvas->GetFunctionHistory()->GetCount(), 1);
    EXPECT_GT(PixelOf(*canvas, 0, 0) & 0xFF, 0x60u);
    // A group of nothing usable is no step.
    EXPECT_EQ(Catalogue().ApplyById(Group(EffectItemFactory::kColourGroup, { unknown }), canvas.get(),
                  EffectItemFactory::kColourGroup, &redraw),
        0);
    EXPECT_EQ(canvas->GetFunctionHistory()->GetCount(), 1);
}

// Lomo darkens towards the corners by twice its strength (all of it from 50 on), then adds four
// times its strength of contrast.
TEST_F(EditorCoreTest, LomoVignettesByTwiceItsStrength)
{
    auto canvas = OpenCanvas(MakeGradient(33, 25));
    // The doubled strengths are 40, 100, 102 and 200, so the cap of 100 is first reached at 50 and
    // first cuts at 51.
    for (int strength : { 20, 50, 51, 100 }) {
        SCOPED_TRACE(strength);
        std::shared_ptr<CEffectItem> property = Catalogue().Create(209);
        ASSERT_TRUE(static_cast<CLomoProperty&>(*property).SetValue(strength));
        CLomoEffect lomo(canvas.get(), property);
        const std::unique_ptr<CSurface> source = MakeGradient(33, 25);
        // The chain takes over the surface it is given, so it gets a clone and `source` stays
        // intact for building the expected picture.
        std::unique_ptr<CSurface> result = lomo.GetApplyEffectAlgorithm().RunChain(source->Clone(), lomo.GetChain(), nullptr);
        ASSERT_TRUE(result);
        std::unique_ptr<CSurface> expected = source->Clone();
        // The centre is half of each side, cut: 33 / 2 = 16 and 25 / 2 = 12. The vignette has to
        // come before the contrast, since contrast limits its results to the channel range and the
        // reverse order would give other pixels.
        ASSERT_EQ(imaging::Vignette(expected->GetBuffer(), std::min(100, 2 * strength), { 16, 12 }, {}), LT_SUCCESS);
        ASSERT_EQ(imaging::ChangeContrast(expected->GetBuffer(), 4 * strength, {}), LT_SUCCESS);
        EXPECT_TRUE(SamePixels(*result, *expected));
    }
}

} // namespace
} // namespace editor::test
