/*
 * Checks the editor's effects from their argument formulas up to steps on a canvas. Properties
 * come from the factory by id, hold and validate the values, and are shared with the effect that
 * reads them when it runs. The pixel tests need no canvas: they run an effect's chain on a copy of
 * an image. The canvas tests then cover macros, preview jobs computed on another thread, replay of
 * stored items, collage sizes, cancellation and tool regions. Two counts recur: the function
 * history counts recorded steps, while the record history also has the opened photo.
 */
#include "EditorCoreFixture.h"
#include "NoticeCanvas.h"

#include "Action/EditActions.h"
#include "Effect/Composition/ResizeLayoutEffect.h"

#include "Effect/ApplyEffectAlgorithm.h"
#include "Effect/CEffectJob.h"
#include "Effect/CMacroCommandFunction.h"
#include "Effect/Composition/GeometryEffects.h"
#include "Effect/Correction/ColorCorrection.h"
#include "Effect/EffectItemFactory.h"
#include "Effect/Filter/FilterEffects.h"
#include "Effect/Filter/VeloraCameraEffect.h"
#include "ltkrn.h"
#include "winuser.h"

#include <json/json.h>

#include <cmath>
#include <set>
#include <thread>

namespace editor::test {
namespace {

EffectItemFactory& Factory()
{
    return EffectItemFactory::GetInstance();
}

// The cast is unchecked, so P must be the class made for this id or a base of it. An unknown id
// gives a null pointer.
template <typename P> std::shared_ptr<P> Make(int id)
{
    return std::shared_ptr<P>(static_cast<P*>(Factory().Create(id).release()));
}

// Runs an effect function on a copy of the image the way the whole-image strategy does.
std::unique_ptr<CSurface> RunEffect(CStateEffectFunction& effect, const CSurface& image)
{
    // Works on a clone, so the caller can still compare with the input. The last argument is the
    // job state, null here because nothing can cancel the run. Null comes back when an effect
    // refuses.
    return effect.GetApplyEffectAlgorithm().RunChain(image.Clone(), effect.GetChain(), nullptr);
}

TEST(EffectArgumentTest, CorrectionArguments)
{
    struct Case {
        // Brightness is 8.5 per unit, cut toward zero: 1 gives 8 and -1 gives -8, not -9. The
        // gamma rows fit 100 + 6 * value above zero and 101 + value from zero down, hence 101 for
        // 0 but 106 for 1.
        int value, brightness, levelGamma;
    } cases[] = { { 100, 850, 700 }, { -100, -850, 1 }, { 1, 8, 106 }, { -1, -8, 100 }, { 0, 0, 101 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(BrightnessAmount(c.value), c.brightness);
        EXPECT_EQ(LevelGamma(c.value), c.levelGamma);
    }
    struct Temperature {
        uint16_t kelvin;
        int a, b;
    } temperatures[] = { { 5000, 1, -25 }, { 4999, 0, -16 }, { 6500, -590, 664 }, { 2000, 300, -406 },
        { 9300, -1696, 1952 } };
    for (const Temperature& t : temperatures) {
        SCOPED_TRACE(t.kelvin);
        EXPECT_EQ(TemperatureShifts(t.kelvin), std::make_pair(t.a, t.b));
    }
    struct Grey {
        int tone;
        // Factors scale with the tone and lose their fraction: at tone 1, 2.98, 5.87 and 1.09
        // become 2, 5 and 1. At tone 50, 293.5 becomes 293.
        std::array<int32_t, 3> factors;
    } greys[] = { { 100, { 298, 587, 109 } }, { 1, { 2, 5, 1 } }, { 0, { 0, 0, 0 } }, { -100, { -298, -587, -109 } },
        { 50, { 149, 293, 54 } } };
    for (const Grey& g : greys) {
        SCOPED_TRACE(g.tone);
        EXPECT_EQ(GreyFactors(g.tone), g.factors);
    }
    // From 0 to 100 the first entry rises by 100 and the third falls by 100; the second and fourth
    // do not depend on the value.
    EXPECT_EQ(WarmRedRecord(100), (std::array<int32_t, 4> { 200, 10, -90, -5 }));
    EXPECT_EQ(WarmRedRecord(0), (std::array<int32_t, 4> { 100, 10, 10, -5 }));
}

TEST(EffectPropertyTest, RangesAreCheckedAtTheirBounds)
{
    struct Case {
        int id;
        // Both bounds belong to the range; the loop tries one step beyond each.
        int64_t low, high;
    } cases[] = {
        { 103, -100, 100 }, { 104, -100, 100 }, { 105, -100, 100 }, { 106, -100, 100 }, { 107, -100, 100 },
        { 201, 0, 100 }, { 202, 1, 20 }, { 204, 0, 100 }, { 205, 1, 100 }, { 206, 0, 100 }, { 208, 0, 200 },
        { 209, 1, 100 }, { 210, -100, 100 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A common base class is enough here, since only the range check and the stored value are
        // used.
        auto p = Make<CRangeProperty>(c.id);
        ASSERT_TRUE(p);
        const int64_t before = p->GetValue();
        EXPECT_FALSE(p->SetValue(c.low - 1));
        EXPECT_FALSE(p->SetValue(c.high + 1));
        // A refused value leaves the old one in place; it is not clamped to the nearest bound.
        EXPECT_EQ(p->GetValue(), before);
        EXPECT_TRUE(p->SetValue(c.low));
        EXPECT_TRUE(p->SetValue(c.high));
        EXPECT_EQ(p->GetValue(), c.high);
    }
    // Temperature is the exception to the refusals above: it clamps, so 100 becomes 2000 and 12000
    // becomes 9300.
    auto t = Make<CColorTemperatureProperty>(102);
    t->SetValue(100);
    EXPECT_EQ(t->GetValue(), 2000);
    t->SetValue(12000);
    EXPECT_EQ(t->GetValue(), 9300);
    auto noise = Make<CNoiseProperty>(203);
    // The initial amount of 300 lies above what SetValue accepts: 101 is refused further down.
    // Once changed, it cannot be set back this way.
    EXPECT_EQ(noise->GetAmount(), 300u);
    noise->SetValue(100, 2);
    // Amount and channel are checked apart: 50 is taken, while channel 7 is refused and channel 2
    // stays.
    noise->SetValue(50, 7);
    EXPECT_EQ(noise->GetAmount(), 50u);
    EXPECT_EQ(noise->GetChannel(), 2u);
    noise->SetValue(101, 1);
    EXPECT_EQ(noise->GetAmount(), 50u);
    auto zoom = Make<CZoomBlurProperty>(207);
    zoom->SetValue(0);
    EXPECT_EQ(zoom->GetSize(), 30u);
    auto sharpen = Make<CSharpenProperty>(107);
    sharpen->SetValue(25);
    EXPECT_EQ(sharpen->ToText(), u"+25");
    sharpen->SetValue(0);
    EXPECT_EQ(sharpen->ToText(), u"0");
    auto redEye = Make<CRemoveRedeyeProperty>(108);
    EXPECT_EQ(redEye->GetQuickEditable(), 0);
    // A threshold of 256 is not taken; 125 is what the property still reports.
    redEye->SetValue(0x123456, 256, 10);
    EXPECT_EQ(redEye->GetThreshold(), 125u);
}

TEST(EffectPropertyTest, GeometryTexts)
{
    auto tiny = Make<CTinyRotationProperty>(22);
    tiny->SetValue(7.5, 0xFFFFFF, true);
    EXPECT_EQ(tiny->ToText(), u"각도 +7.5도, 사진크기유지 On, 배경색 Red : 255 Green : 255 Blue : 255");
    // The colour has red in its lowest byte, so 0x0000FF reads as red 255. Only positive angles
    // get a sign added, and whole ones show no decimals.
    tiny->SetValue(-3, 0x0000FF, false);
    EXPECT_EQ(tiny->ToText(), u"각도 -3도, 사진크기유지 Off, 배경색 Red : 255 Green : 0 Blue : 0");
    // An angle beyond a full turn is refused and the previous -3 remains.
    tiny->SetValue(361, 0, true);
    EXPECT_EQ(tiny->GetAngle(), -3);
    auto cut = Make<CCutProperty>(10);
    cut->SetRect({ 10, 20, 310, 220 });
    // The text shows width and height, not the right and bottom edges: 310 - 10 = 300 and 220 - 20
    // = 200.
    EXPECT_EQ(cut->ToText(), u"시작 X : 10, 시작 Y : 20, 넓이 : 300, 높이 : 200");
    EXPECT_EQ(cut->GetRatio(), 1.0);
    // Before the image size is known the ratio is 1.0. This preset takes the ratio from the image,
    // 1200 / 800 = 1.5, so both sides are set before the preset is chosen.
    cut->SetImageWidth(1200);
    cut->SetImageHeight(800);
    cut->SetRatioPreset(603);
    EXPECT_EQ(cut->GetRatio(), 1.5);
    auto resize = Make<CResizeProperty>(1);
    resize->SetPercent(50);
    EXPECT_EQ(resize->ToText(), u"50 %");
    // Writing slots directly goes past the setters, as values read from storage do. Restore then
    // brings the property in line with them, and 700 does not survive as a preset.
    resize->Slot(1).ushortValue = 0;
    resize->Slot(3).uintValue = 700;
    resize->Restore();
    EXPECT_EQ(resize->GetPreset(), 602u);
}

TEST(RotationGeometryTest, BoundsAndScales)
{
    struct Case {
        int w, h;
        double degrees;
        RECT bounds;
        // A fit of 0 in the table means that the fit scale is not checked for that row.
        double fit, coverX, coverY;
    } cases[] = {
        { 400, 300, 10, { -52, 0, 394, 365 }, 0.821918, 1.342087, 1.346667 },
        { 400, 300, -10, { 0, -69, 446, 295 }, 0, 1.339759, 1.347193 },
        { 300, 400, 45, { -283, 0, 212, 495 }, 0.606061, 1.999378, 2.415 },
        { 400, 300, 0, { 0, 0, 400, 300 }, 1.0, 1.0, 1.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const RECT b = GetRotatedBounds(c.w, c.h, c.degrees);
        EXPECT_EQ(b.left, c.bounds.left);
        EXPECT_EQ(b.top, c.bounds.top);
        EXPECT_EQ(b.right, c.bounds.right);
        EXPECT_EQ(b.bottom, c.bounds.bottom);
        if (c.fit > 0) {
            // The fit scale is the smaller of the two side ratios. For the first row the bounds
            // are 446 × 365, and 300 / 365 = 0.821918 is below 400 / 446, so the turned picture
            // fits inside the old frame.
            EXPECT_NEAR(GetFitScale(c.w, c.h, b), c.fit, 1e-6);
        }
        const auto [x, y] = GetCoverScale(c.w, c.h, c.degrees, b);
        EXPECT_NEAR(x, c.coverX, 1e-6);
        // The tolerance is wider here because the table gives some of these heights to three
        // decimals only, such as 2.415.
        EXPECT_NEAR(y, c.coverY, 1e-3);
    }
}

// Every effect at its neutral value leaves the picture; each changes it in its own direction.
TEST(EffectPixelTest, NeutralValuesLeaveThePicture)
{
    std::unique_ptr<CSurface> image = MakeGradient(16, 12);
    struct Case {
        int id;
        int64_t neutral;
    } cases[] = { { 103, 0 }, { 105, 0 }, { 106, 0 }, { 107, 0 }, { 206, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto p = Make<CRangeProperty>(c.id);
        ASSERT_TRUE(p->SetValue(c.neutral));
        // Gives null for the three colour corrections; the other two ids in the table get their
        // effect from the factory.
        auto effect = Factory().CreateEffect(c.id, nullptr, p);
        if (!effect) {
            // Colour corrections are not replayed alone: make them directly.
            if (c.id == 103)
                effect = std::make_shared<CBrightnessEffect>(nullptr, p);
            else if (c.id == 105)
                effect = std::make_shared<CColorContrastEffect>(nullptr, p);
            else if (c.id == 106)
                effect = std::make_shared<CColorSaturationEffect>(nullptr, p);
        }
        ASSERT_TRUE(effect);
        std::unique_ptr<CSurface> out = RunEffect(*effect, *image);
        ASSERT_TRUE(out);
        EXPECT_TRUE(SamePixels(*out, *image));
    }
    // No value is set, so this runs at the property's initial temperature.
    auto temperature = Make<CColorTemperatureProperty>(102);
    CColorTemperatureEffect warmth(nullptr, temperature);
    std::unique_ptr<CSurface> out = RunEffect(warmth, *image);
    ASSERT_TRUE(out);
    // 5000 K shifts by (1, -25) ten-thousandths: at most one level off.
    for (int x = 0; x < 16; ++x) {
        // Only red is compared, along row 5, where it runs from 0 to 255 and thus covers dark and
        // bright levels.
        const uint32_t a = *out->GetPixel(x, 5), b = *image->GetPixel(x, 5);
        EXPECT_LE(std::abs(int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF)), 1);
    }
}

TEST(EffectPixelTest, FilterProperties)
{
    std::unique_ptr<CSurface> image = MakeGradient(40, 30);
    // Invert twice is the picture again.
    auto invert = Factory().CreateEffect(212, nullptr, Make<CInvertProperty>(212));
    std::unique_ptr<CSurface> once = RunEffect(*invert, *image);
    // The first gradient pixel is 0xFF000040: red and green 0 become 0xFF, blue 0x40 becomes 0xBF,
    // and alpha is kept.
    EXPECT_EQ(*once->GetPixel(0, 0), 0xFFFFFFBFu);
    EXPECT_TRUE(SamePixels(*RunEffect(*invert, *once), *image));
    // Grey has equal channels.
    for (int id : { 210, 211 }) {
        SCOPED_TRACE(id);
        auto grey = Factory().CreateEffect(id, nullptr, std::shared_ptr<CEffectItem>(Factory().Create(id)));
        if (id == 210)
            static_cast<CGreyScaleProperty&>(*grey->GetProperty()).SetValue(100);
        std::unique_ptr<CSurface> out = RunEffect(*grey, *image);
        ASSERT_TRUE(out);
        // In the source this pixel has red 130, green 131 and blue 64, so equal channels
        // afterwards are the work of the effect.
        const uint32_t p = *out->GetPixel(20, 15);
        if (id == 210) {
            EXPECT_EQ((p >> 16) & 0xFF, (p >> 8) & 0xFF);
            EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF);
        } else {
            EXPECT_GT((p >> 16) & 0xFF, p & 0xFF); // sepia is warm
        }
    }
    // The poster keeps at most its level count of values per channel.
    auto poster = Make<CPosterProperty>(208);
    poster->SetValue(4);
    std::unique_ptr<CSurface> posterised = RunEffect(*Factory().CreateEffect(208, nullptr, poster), *image);
    std::set<uint32_t> reds;
    for (int x = 0; x < 40; ++x)
        reds.insert((*posterised->GetPixel(x, 0) >> 16) & 0xFF);
    // Four levels split 255 into three steps of 85. Red climbs from 0 to 255 in steps of 6 or 7
    // along the row, so each level is hit.
    EXPECT_EQ(reds, (std::set<uint32_t> { 0, 85, 170, 255 }));
    // The mosaic fills tiles with one colour.
    auto mosaic = Make<CMosaicProperty>(202);
    mosaic->SetValue(10);
    std::unique_ptr<CSurface> tiles = RunEffect(*Factory().CreateEffect(202, nullptr, mosaic), *image);
    // With a tile size of 10 the first tile covers 0 to 9 in both directions; x = 10 already
    // belongs to the next one.
    EXPECT_EQ(*tiles->GetPixel(0, 0), *tiles->GetPixel(9, 9));
    EXPECT_NE(*tiles->GetPixel(9, 9), *tiles->GetPixel(10, 9));
}

TEST(EffectPixelTest, GeometrySizes)
{
    std::unique_ptr<CSurface> image = MakeGradient(1001, 600);
    auto resize = Make<CResizeProperty>(1);
    resize->SetPercent(50);
    CResizeEffect half(nullptr, resize);
    std::unique_ptr<CSurface> small = RunEffect(half, *image);
    ASSERT_TRUE(small);
    // Half of 1001 is 500.5, and the fraction is dropped.
    EXPECT_EQ(small->GetWidth(), 500);
    EXPECT_EQ(small->GetHeight(), 300);
    // A file-size target from a stored quick edit is refused, not a thumbnail.
    resize->SetFileSize(100000);
    // The effect shares the property, so the new mode applies to it without making another.
    // Callers must expect a null image from a refused resize.
    EXPECT_EQ(RunEffect(half, *image), nullptr);

    auto cut = Make<CCutProperty>(10);
    cut->SetRect({ 10, 20, 310, 220 });
    std::unique_ptr<CSurface> cropped = RunEffect(*Factory().CreateEffect(10, nullptr, cut), *image);
    ASSERT_TRUE(cropped);
    EXPECT_EQ(cropped->GetWidth(), 300);
    EXPECT_EQ(cropped->GetHeight(), 200);
    // The crop copies pixels without scaling: its first pixel is the one at the rectangle's left
    // and top edge. Right and bottom are exclusive, hence 300 × 200.
    EXPECT_EQ(*cropped->GetPixel(0, 0), *image->GetPixel(10, 20));

    auto tiny = Make<CTinyRotationProperty>(22);
    tiny->SetValue(0, 0xFFFFFF, true);
    std::unique_ptr<CSurface> same = RunEffect(*std::make_shared<CTinyRotationEffect>(nullptr, tiny), *image);
    ASSERT_TRUE(same);
    // A zero angle must return the picture exactly, with no loss from resampling and no change of
    // size.
    EXPECT_TRUE(SamePixels(*same, *image));
}

TEST(EffectPixelTest, ZoomBlurCentreIsTheImageCentre)
{
    // A dot at the centre stays sharp: every sample of the centre pixel is the centre.
    auto image = MakeFilled(41, 31, 0xFF000000);
    *image->GetPixel(20, 15) = 0xFFFFFFFF;
    auto zoom = Make<CZoomBlurProperty>(207);
    zoom->SetValue(100);
    std::unique_ptr<CSurface> out = RunEffect(*Factory().CreateEffect(207, nullptr, zoom), *image);
    EXPECT_EQ(*out->GetPixel(20, 15), 0xFFFFFFFFu);
}

TEST(EffectPixelTest, CameraPresetsRunWithTheirOwnProgress)
{
    auto property = Make<CVeloraCameraProperty>(228);
    ASSERT_TRUE(property);
    EXPECT_EQ(property->GetIndex(), 0);
    Json::Value values(Json::arrayValue);
    // The parameters are written in order into a JSON array, each entry under a key that names its
    // type.
    property->WriteValue(values);
    EXPECT_EQ(values[1]["int"].asInt(), 15);
    std::unique_ptr<CSurface> image = MakeGradient(64, 64);
    CVeloraCameraEffect effect(nullptr, property);
    std::unique_ptr<CSurface> tiles = RunEffect(effect, *image);
    ASSERT_TRUE(tiles);
    EXPECT_FALSE(SamePixels(*tiles, *image));
    // A finished run reports 99 and then 100.
    std::vector<int32_t> seen;
    EXPECT_TRUE(effect.ApplyEffectImage(*image, imaging::Progress([&](int32_t p) {
        seen.push_back(p);
        // Returning true lets the run go on; false would ask it to stop.
        return true;
    })));
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[seen.size() - 2], 99);
    EXPECT_EQ(seen.back(), 100);
    // A stop request ends the run with no result.
    EffectJobState stopped;
    // The flag is set before the chain starts, so the result does not depend on timing.
    stopped.cancel = true;
    EXPECT_EQ(effect.GetApplyEffectAlgorithm().RunChain(image->Clone(), effect.GetChain(), &stopped), nullptr);
}

TEST_F(EditorCoreTest, MacroRunsItsEffectsAsOneStep)
{
    // One grey colour is enough: the test asks whether the canvas changed and how many steps were
    // counted, not for exact pixels.
    auto canvas = OpenCanvas(MakeFilled(8, 8, 0xFF808080));
    auto macro = std::make_shared<CMacroCommandFunction>(canvas.get());
    const bool record = true, redraw = true;
    canvas->PushHistory(macro, &record, &redraw);
    EXPECT_EQ(canvas->GetFunctionHistory()->GetCount(), 0); // an empty macro is no step
    auto b = Make<CBrightnessProperty>(103);
    b->SetValue(12);
    auto c = Make<CColorContrastProperty>(105);
    c->SetValue(-5);
    macro->AddEffect(std::make_shared<CBrightnessEffect>(canvas.get(), b));
    macro->AddEffect(std::make_shared<CColorContrastEffect>(canvas.get(), c));
    EXPECT_EQ(macro->GetText(), u"밝기 12, 대비 -5");
    EXPECT_EQ(macro->IsQuickEditable(), 1);
    canvas->PushHistory(macro, &record, &redraw);
    EXPECT_EQ(canvas->GetFunctionHistory()->GetCount(), 1);
    // The photo's record and one for the macro. A record for each inner effect would make it
    // three.
    EXPECT_EQ(canvas->GetRecordHistory()->GetUndoCount(), 2);
    EXPECT_NE(PixelOf(*canvas, 0, 0), 0xFF808080u);
    auto again = std::make_shared<CBrightnessEffect>(canvas.get(), b);
    // The old brightness is removed and the new one appended, so contrast moves to index 0 and the
    // new effect is at index 1.
    macro->ReplaceEffectOfSameType(again);
    EXPECT_EQ(macro->GetEffectCount(), 2);
    EXPECT_EQ(macro->GetEffect(1), again);
}

TEST_F(EditorCoreTest, APreviewJobComputesAwayAndCommitsOnTheCanvasThread)
{
    auto canvas = std::shared_ptr<CWorkspace>(OpenCanvas(MakeFilled(64, 48, 0xFF102030)));
    // Both jobs are prepared here, on the canvas thread, before the worker starts. Compute then
    // runs on the worker without being given the canvas, and Commit brings the result back on this
    // thread.
    auto first = CEffectJob::Prepare(canvas, std::make_shared<CInvertEffect>(canvas.get(), Make<CInvertProperty>(212)));
    auto brightness = Make<CBrightnessProperty>(103);
    brightness->SetValue(50);
    auto second = CEffectJob::Prepare(canvas, std::make_shared<CBrightnessEffect>(canvas.get(), brightness));
    ASSERT_TRUE(first && second);
    // A newer preview cancels the waiting one.
    first->Cancel();
    bool firstDone = true, secondDone = false;
    std::thread worker([&] {
        firstDone = first->Compute();
        secondDone = second->Compute();
    });
    // The two results are plain bools written by the worker; they may be read only after the join.
    worker.join();
    EXPECT_FALSE(firstDone);
    EXPECT_TRUE(secondDone);
    const bool redraw = true;
    EXPECT_EQ(first->Commit(canvas.get(), &redraw), CEffectJob::CommitResult::Dropped);
    EXPECT_EQ(PixelOf(*canvas, 0, 0), 0xFF102030u);
    // Not for another canvas.
    CWorkspace other;
    // Refusal by the wrong canvas does not use up the job: the same result is committed to its own
    // canvas right after.
    EXPECT_EQ(second->Commit(&other, &redraw), CEffectJob::CommitResult::Dropped);
    EXPECT_EQ(second->Commit(canvas.get(), &redraw), CEffectJob::CommitResult::Done);
    EXPECT_GT(PixelOf(*canvas, 0, 0) & 0xFF, 0x30u);
    // A preview is no step, so the count stays 0, but its function is held as the current one.
    EXPECT_EQ(canvas->GetFunctionHistory()->GetCount(), 0);
    EXPECT_NE(canvas->GetFunctionHistory()->GetCurrent(), nullptr);
    // The region strategy needs the canvas's tool: it is not run away from the canvas.
    EXPECT_EQ(CEffectJob::Prepare(canvas, std::make_shared<CRemoveRedeyeEffect>(canvas.get(), Make<CRemoveRedeyeProperty>(108), false)),
        nullptr);
}

TEST_F(EditorCoreTest, CancelStopsAnEffectEarly)
{
    std::unique_ptr<CSurface> image = MakeGradient(512, 512);
    CInvertEffect effect(nullptr, Make<CInvertProperty>(212));
    EffectJobState job;
    int reports = 0;
    imaging::Progress progress([&](int32_t percent) {
        ++reports;
        // Asks to stop at the first report of 20 percent or more.
        return percent < 20;
    });
    std::unique_ptr<CSurface> copy = image->Clone();
    // This call works in place, unlike the chain, so an aborted run leaves the copy partly
    // changed. The caller has to discard it on this code.
    EXPECT_EQ(effect.ApplyEffect(copy->GetBuffer(), progress), LTERR_USER_ABORT);
    // Ten reports or more would mean that the effect reports too often or does not stop when
    // asked.
    EXPECT_LT(reports, 10);
    // The last rows were not reached.
    EXPECT_EQ(*copy->GetPixel(0, 511), *image->GetPixel(0, 511));
}

TEST(EffectFactoryTest, CreateNamesAndTexts)
{
    auto b = Factory().Create(103);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetId(), 103);
    EXPECT_EQ(b->GetName(), u"밝기");
    // These ids have no property of their own. Ids 20 and 101 are used as groups, which exist only
    // as plain items with children.
    for (int id : { 0, 20, 101, 301, 401, 500, 700 })
        EXPECT_EQ(Factory().Create(id), nullptr) << id;
    // Names are looked up apart from creation: id 20 has a name although Create gives null for it.
    // An unknown id has an empty name, not an error.
    EXPECT_EQ(Factory().GetEffectName(20), u"회전");
    EXPECT_EQ(Factory().GetEffectName(21), u"회전");
    EXPECT_EQ(Factory().GetEffectName(999), u"");
    auto camera = Factory().Create(213);
    // The camera presets share one property class and differ by index, which does not follow the
    // order of the ids: 213 has index 12, while 228 has index 0.
    EXPECT_EQ(static_cast<CVeloraCameraProperty&>(*camera).GetIndex(), 12);
    EXPECT_EQ(camera->GetName(), u"클리어");

    static_cast<CBrightnessProperty&>(*b).SetValue(12);
    EXPECT_EQ(Factory().ItemToText(*b), u"<밝기> 12");
    CEffectItem group;
    group.SetId(101);
    group.SetName(u"색상 및 노출");
    CEffectItem contrast;
    // Copies the property into a plain item. The value lives in numbered slots that the base class
    // also has, so the text and JSON functions work on items whose class has been lost, as after
    // loading.
    Factory().Create(105)->CopyTo(contrast);
    contrast.Slot(1).intValue = -5;
    CEffectItem plainB;
    b->CopyTo(plainB);
    group.GetChildren() = { plainB, contrast };
    // Only the group's name stands in brackets; the children follow as name and value, joined by
    // commas.
    EXPECT_EQ(Factory().ItemToText(group), u"<색상 및 노출> 밝기 12, 대비 -5");
    Json::Value value;
    Json::Value object(Json::objectValue);
    EXPECT_EQ(Factory().WriteItem(group, value, object), 1);
    // A group has no value of its own. Its children go into the second output under "child", and
    // the first is left null.
    EXPECT_TRUE(value.isNull());
    EXPECT_EQ(object["child"][1]["value"][0]["int"].asInt(), -5);
    CEffectItem sticker;
    sticker.SetId(301);
    // An item of an id that the factory cannot write is answered with 0.
    EXPECT_EQ(Factory().WriteItem(sticker, value, object), 0);

    // CopyTo appends children.
    CEffectItem target;
    target.GetChildren().push_back(CEffectItem());
    group.CopyTo(target);
    // One child was there and two were added. Copying into a used item therefore does not replace
    // its children.
    EXPECT_EQ(target.GetChildren().size(), 3u);
}

TEST_F(EditorCoreTest, ReplayByIdAppliesStoredSteps)
{
    auto canvas = OpenCanvas(MakeFilled(10, 10, 0xFF808080));
    const bool redraw = true;
    CEffectItem invert;
    Factory().Create(212)->CopyTo(invert);
    // Without a canvas the answer is 0, the only such case in this test.
    EXPECT_EQ(Factory().ApplyById(invert, nullptr, 212, &redraw), 0);
    EXPECT_EQ(Factory().ApplyById(invert, canvas.get(), 212, &redraw), 1);
    EXPECT_EQ(PixelOf(*canvas, 0, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(canvas->GetFunctionHistory()->GetCount(), 1);
    CEffectItem alone;
    Factory().Create(21)->CopyTo(alone);
    // A single turn is accepted but makes no step by itself, and the same goes for the unknown id
    // 500. The result 1 thus does not say that the picture changed; the step count does.
    EXPECT_EQ(Factory().ApplyById(alone, canvas.get(), 21, &redraw), 1);
    EXPECT_EQ(Factory().ApplyById(alone, canvas.get(), 500, &redraw), 1);
    EXPECT_EQ(canvas->GetFunctionHistory()->GetCount(), 1);

    // A rotation group replays as one recorded step.
    CEffectItem group;
    group.SetId(20);
    CEffectItem turn;
    Factory().Create(21)->CopyTo(turn);
    turn.Slot(1).ushortValue = 1;
    group.GetChildren() = { turn };
    EXPECT_EQ(Factory().ApplyById(group, canvas.get(), 20, &redraw), 1);
    EXPECT_EQ(canvas->GetFunctionHistory()->GetCount(), 2);
    // A stored file-size resize changes nothing.
    CEffectItem resize;
    Factory().Create(1)->CopyTo(resize);
    // Sets the file-size mode directly in the slots, the way a stored item would carry it. The
    // resize gives no image, so size and step count stay, though the call still answers 1.
    resize.Slot(1).ushortValue = 2;
    resize.Slot(2).uintValue = 1000;
    EXPECT_EQ(Factory().ApplyById(resize, canvas.get(), 1, &redraw), 1);
    EXPECT_EQ(canvas->GetImageSize().cx, 10);
    EXPECT_EQ(canvas->GetFunctionHistory()->GetCount(), 2);
}

} // namespace
} // namespace editor::test


namespace editor::test {
namespace {

TEST(ResizeLayoutTest, SizesFromPresetsAndRatios)
{
    struct Case {
        const char* name;
        int preset;
        double ratio;
        bool horizontal;
        int orientation;
        SIZE reference;
        // Preset 706 has a long side of 800, and 800 * 0.75 = 600; upright, the two sides change
        // places. Preset 714 gives 2560 and 2560 * 0.5625 = 1440. With ratio 0 nothing can be
        // derived, so the height of the reference, 700, is used.
        SIZE expected;
    } cases[] = {
        { "4:3 across", 706, 0.75, true, 0, { 0, 0 }, { 800, 600 } },
        { "4:3 upright", 706, 0.75, false, 1, { 0, 0 }, { 600, 800 } },
        { "square", 706, 1.0, false, 1, { 0, 0 }, { 800, 800 } },
        { "no ratio keeps the reference height", 706, 0.0, true, 0, { 1000, 700 }, { 800, 700 } },
        { "16:9", 714, 0.5625, true, 0, { 0, 0 }, { 2560, 1440 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CResizeLayoutProperty p;
        p.SetPresetAndSizes(c.preset, c.reference, { 0, 0 }, c.orientation);
        p.SetRatio(c.ratio, c.reference);
        p.SetHorizontal(c.horizontal);
        const SIZE s = p.GetSize();
        EXPECT_EQ(s.cx, c.expected.cx);
        EXPECT_EQ(s.cy, c.expected.cy);
    }
    // Preset 701 takes the size as typed in place of a length from the table.
    CResizeLayoutProperty typed;
    typed.SetPresetAndSize(701, { 333, 444 });
    EXPECT_EQ(typed.GetSize().cy, 444);
    EXPECT_EQ(CResizeLayoutProperty::GetRatioForPreset(803), 2.0 / 3.0);
    // Zero stands for no fixed ratio, the same value that the table above passes for it.
    EXPECT_EQ(CResizeLayoutProperty::GetRatioForPreset(801), 0.0);
    EXPECT_EQ(CResizeLayoutProperty::GetPresetLength(715), 0);
}

TEST_F(EditorCoreTest, CollageSizeReplacesTheCanvasWithinItsLimits)
{
    // Made straight from a store, three names and a size: a collage has no photo to open.
    CWorkspace collage(std::make_unique<CHistoryStore>(), { u"a", u"b", u"c" }, 300, 200);
    struct Case {
        SIZE size;
        bool accepted;
    } cases[] = { { { 100, 600 }, false }, { { 6000, 600 }, false }, { { 120, 120 }, true }, { { 5120, 5120 }, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.cx);
        // Read anew in each round, because an accepted size becomes the starting point of the next
        // case.
        const SIZE before = collage.GetImageSize();
        auto p = std::make_shared<CResizeLayoutProperty>();
        p->SetPresetAndSize(701, c.size);
        CResizeLayoutAction action(p);
        const bool record = true, redraw = true;
        collage.RunAction(action, &record, &redraw);
        EXPECT_EQ(collage.GetImageSize().cx, c.accepted ? c.size.cx : before.cx);
        // The size is replaced through an action, not an effect function, so it adds no step here.
        EXPECT_EQ(collage.GetFunctionHistory()->GetCount(), 0);
    }
}

} // namespace
} // namespace editor::test

namespace editor::test {
namespace {

TEST_F(EditorCoreTest, APreviewPreparedBeforeARecordedStepIsDropped)
{
    auto canvas = std::shared_ptr<CWorkspace>(OpenCanvas(MakeFilled(16, 16, 0xFF102030)));
    auto job = CEffectJob::Prepare(canvas, std::make_shared<CInvertEffect>(canvas.get(), Make<CInvertProperty>(212)));
    ASSERT_TRUE(job);
    // The job finishes normally; what makes it stale is the step recorded afterwards, not a
    // cancel.
    ASSERT_TRUE(job->Compute());
    auto b = Make<CBrightnessProperty>(103);
    b->SetValue(10);
    const bool record = true, redraw = true;
    canvas->PushHistory(std::make_shared<CBrightnessEffect>(canvas.get(), b), &record, &redraw);
    const uint32_t recorded = PixelOf(*canvas, 0, 0);
    // The result was computed from the picture before the brightness step. Committing it would
    // show an inversion without that step, so the job is dropped and the recorded pixels stay.
    EXPECT_EQ(job->Commit(canvas.get(), &redraw), CEffectJob::CommitResult::Dropped);
    EXPECT_EQ(PixelOf(*canvas, 0, 0), recorded);
}

TEST_F(EditorCoreTest, ACancelledRecordedStepLeavesPreviewsStartingFromTheSamePicture)
{
    auto canvas = OpenCanvas(MakeFilled(64, 64, 0xFF404040));
    const bool preview = false, record = true, redraw = true;
    auto b = Make<CBrightnessProperty>(103);
    b->SetValue(20);
    canvas->PushHistory(std::make_shared<CBrightnessEffect>(canvas.get(), b), &preview, &redraw);
    // Kept as the reference for both checks below: the state after the cancelled run and the
    // result of the repeated preview.
    const uint32_t previewed = PixelOf(*canvas, 0, 0);
    // The recorded run is cancelled half-way on the working copy itself.
    canvas->SetCancelEffect(true);
    canvas->PushHistory(std::make_shared<CInvertEffect>(canvas.get(), Make<CInvertProperty>(212)), &record, &redraw);
    canvas->SetCancelEffect(false);
    // The cancelled run puts back what was shown before it, which is the preview and not the
    // photo.
    EXPECT_EQ(PixelOf(*canvas, 0, 0), previewed);
    EXPECT_EQ(canvas->GetFunctionHistory()->GetCount(), 0);
    // The next preview starts from the photo, not from the preview nor a half-inverted copy.
    canvas->PushHistory(std::make_shared<CBrightnessEffect>(canvas.get(), b), &preview, &redraw);
    // The same value of 20 gives the same colour only when it starts from the photo; on top of the
    // preview it would be brighter still.
    EXPECT_EQ(PixelOf(*canvas, 0, 0), previewed);
    // The last pixel is checked too, since a run that stops half-way changes the upper rows and
    // leaves the lower ones.
    EXPECT_EQ(PixelOf(*canvas, 63, 63), previewed);
}

} // namespace
} // namespace editor::test

namespace editor::test {
namespace {

TEST_F(EditorCoreTest, RunTellsTheCanvasStartThenFinishOrCancelAndKeepsItsStrategy)
{
    NoticeCanvas canvas;
    ASSERT_TRUE(canvas.OpenImage(u"/photos/a.jpg", MakeGradient(16, 16)));
    const bool record = true, preview = false, redraw = true;
    CInvertEffect recorded(&canvas, Make<CInvertProperty>(212));
    EXPECT_TRUE(recorded.Run(&record, &redraw));
    // The finish notice differs with and without a record, so a listener can tell a step from a
    // preview.
    EXPECT_EQ(canvas.notices, (std::vector<std::string> { "start", "finish with record" }));

    // Notices pile up in the canvas; clearing them lets each part compare a complete list.
    canvas.notices.clear();
    CInvertEffect previewed(&canvas, Make<CInvertProperty>(212));
    EXPECT_FALSE(previewed.Run(&preview, &redraw));
    EXPECT_EQ(canvas.notices, (std::vector<std::string> { "start", "finish" }));

    // Cancelled at its first progress report: no result, cancel instead of finish.
    canvas.notices.clear();
    canvas.SetCancelEffect(true);
    CInvertEffect cancelled(&canvas, Make<CInvertProperty>(212));
    // Taken after the preview, so the check below compares with the inverted picture on show, not
    // with the photo.
    const uint32_t before = PixelOf(canvas, 3, 3);
    EXPECT_FALSE(cancelled.Run(&record, &redraw));
    EXPECT_EQ(canvas.notices, (std::vector<std::string> { "start", "cancel" }));
    EXPECT_EQ(PixelOf(canvas, 3, 3), before);
    canvas.SetCancelEffect(false);

    // No strategy replaces the one a function has.
    IApplyEffectAlgorithm* strategy = &recorded.GetApplyEffectAlgorithm();
    recorded.SetApplyEffectAlgorithm(nullptr);
    EXPECT_EQ(&recorded.GetApplyEffectAlgorithm(), strategy);
}

// A fixed rectangle in view coordinates, which may lie outside the image or have its edges
// swapped.
struct RegionTool : IToolShape {
    RECT GetRect() const override { return rect; }
    RECT rect {};
};

TEST_F(EditorCoreTest, TheRegionStrategyChangesOnlyThePartOfTheToolInsideTheImage)
{
    // A 40 × 30 photo at 1:1 in a 100 × 100 view: origin (30, 35).
    const struct {
        const char* name;
        RECT client;
        // View minus origin, cut to the image. In the second row, 20 - 30 = -10 and 35 - 30 = 5
        // leave columns 0 to 5; 25 - 35 and 40 - 35 do the same for the rows. In the third, 90 -
        // 30 = 60 is cut to 40 and 90 - 35 = 55 to 30.
        RECT changed; // image pixels; empty when nothing may change
    } cases[] = {
        { "inside", { 40, 45, 50, 55 }, { 10, 10, 20, 20 } },
        { "partly outside", { 20, 25, 35, 40 }, { 0, 0, 5, 5 } },
        { "reaching past the right and bottom", { 65, 60, 90, 90 }, { 35, 25, 40, 30 } },
        { "wholly outside", { 0, 0, 10, 10 }, {} },
        { "right before left", { 50, 45, 40, 55 }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new canvas for each case, so that neither the tool nor the changed pixels of one case
        // reach the next.
        auto canvas = OpenCanvas(MakeGradient(40, 30));
        ASSERT_TRUE(canvas);
        canvas->SetClientSize(100, 100);
        canvas->OnKeyDown(VK_DIVIDE);
        canvas->Compose();
        // The expected rectangles hold only for this origin, so a different one ends the test
        // before any pixel is compared.
        ASSERT_EQ(canvas->GetImageOrigin().x, 30);
        ASSERT_EQ(canvas->GetImageOrigin().y, 35);
        auto tool = std::make_unique<RegionTool>();
        tool->rect = c.client;
        canvas->AddToolShape(std::move(tool));
        std::unique_ptr<CSurface> before = canvas->GetFirstLayerSurface()->Clone();

        auto effect = std::make_shared<CInvertEffect>(canvas.get(), Make<CInvertProperty>(212));
        effect->SetApplyEffectAlgorithm(std::make_unique<CApplyEffectPartLeadTools>(effect.get()));
        const bool record = true, redraw = true;
        canvas->PushHistory(effect, &record, &redraw);

        // A region with no pixels must not add a step either, even though recording was asked for.
        const bool any = c.changed.right > c.changed.left;
        EXPECT_EQ(canvas->GetFunctionHistory()->GetCount(), any ? 1 : 0);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                // Left and top belong to the region, right and bottom do not, as is usual for a
                // RECT.
                const bool inside = x >= c.changed.left && x < c.changed.right && y >= c.changed.top && y < c.changed.bottom;
                const uint32_t was = *before->GetPixel(x, y);
                // The whole image is compared, so a change outside the region is found as well.
                // ASSERT stops at the first wrong pixel, which is printed, instead of reporting up
                // to 1200 of them.
                ASSERT_EQ(PixelOf(*canvas, x, y), inside ? (was ^ 0x00FFFFFFu) : was) << x << "," << y;
            }
    }
}

} // namespace
} // namespace editor::test

namespace editor::test {
namespace {

// Returns a property made for id 212. The test expects the registered id on it all the same, so
// the factory has to set that id after calling this maker.
std::unique_ptr<CEffectItem> MakeRegisteredProperty()
{
    return EffectItemFactory::GetInstance().Create(212);
}

// A plain function, because the factory is given its address. The property is moved on into the
// effect, which must keep this very object.
std::shared_ptr<CStateEffectFunction> MakeRegisteredEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property)
{
    return std::make_shared<CInvertEffect>(workspace, std::move(property));
}

TEST(EffectFactoryTest, IdsRegisteredFromAboveMakeTheirPropertyAndEffectUntilTakenBack)
{
    constexpr int kId = 950;
    EffectItemFactory& factory = EffectItemFactory::GetInstance();
    // The id has to be free, or the checks below would pass on somebody else's makers.
    ASSERT_EQ(factory.Create(kId), nullptr);
    factory.RegisterMakers(kId, &MakeRegisteredProperty, &MakeRegisteredEffect);
    std::shared_ptr<CEffectItem> property = factory.Create(kId);
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->GetId(), kId);
    std::shared_ptr<CStateEffectFunction> effect = factory.CreateEffect(kId, nullptr, property);
    EXPECT_NE(dynamic_cast<CInvertEffect*>(effect.get()), nullptr);
    // Guards against a null effect, so that a failure above is reported without a crash here.
    EXPECT_EQ(effect ? effect->GetPropertyPtr() : nullptr, property);
    // A property alone is a registration too; both makers null take it back.
    factory.RegisterMakers(kId, &MakeRegisteredProperty, nullptr);
    EXPECT_NE(factory.Create(kId), nullptr);
    EXPECT_EQ(factory.CreateEffect(kId, nullptr, property), nullptr);
    // The factory is one object shared by the tests of this program; without this call the id
    // would stay registered after the test.
    factory.RegisterMakers(kId, nullptr, nullptr);
    EXPECT_EQ(factory.Create(kId), nullptr);
    EXPECT_EQ(factory.CreateEffect(kId, nullptr, property), nullptr);
}

} // namespace
} // namespace editor::test
