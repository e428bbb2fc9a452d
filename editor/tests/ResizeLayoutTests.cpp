#include "EditorCoreFixture.h"

#include "Action/EditActions.h"
#include "Effect/Composition/ResizeLayoutEffect.h"

#include <json/json.h>

namespace editor::test {
namespace {

// Turns a SIZE, which has no comparison of its own, into a list that the test macros can compare
// and print.
std::vector<LONG> Sides(SIZE s)
{
    return { s.cx, s.cy };
}

TEST(CollageSizeTest, PresetLengthsAndRatios)
{
    const int lengths[] = { 0, 1, 600, 500, 550, 740, 800, 1024, 1280, 1366, 1440, 1680, 1920, 2048, 2560, 0 };
    // Each preset is looked up by its distance from 700, so 706 gives 800 and 709 gives 1366. Both
    // ends of the range, 700 and 715, give 0.
    for (int preset = 700; preset <= 715; ++preset)
        EXPECT_EQ(CResizeLayoutProperty::GetPresetLength(preset), lengths[preset - 700]) << preset;
    const double ratios[] = { 0.0, 0.0, 1.0, 2.0 / 3.0, 0.75, 0.5625, 0.625, 0.0 };
    // A ratio is the short side over the long one, 805 giving 9/16 = 0.5625. The presets that give
    // 0 name no ratio.
    for (int preset = 800; preset <= 807; ++preset)
        EXPECT_DOUBLE_EQ(CResizeLayoutProperty::GetRatioForPreset(preset), ratios[preset - 800]) << preset;
    EXPECT_EQ(Sides(CResizeLayoutProperty::GetMinSize()), (std::vector<LONG> { 120, 120 }));
    EXPECT_EQ(Sides(CResizeLayoutProperty::GetMaxSize()), (std::vector<LONG> { 5120, 5120 }));
    // No catalogue entry: no id, no name; the defaults of a new property.
    CResizeLayoutProperty fresh;
    EXPECT_EQ(fresh.GetId(), 0);
    EXPECT_EQ(fresh.GetName(), u"");
    EXPECT_EQ(fresh.GetPreset(), 701);
    EXPECT_EQ(Sides(fresh.GetCanvasSize()), (std::vector<LONG> { 0, 0 }));
}

TEST(CollageSizeTest, SizesFromPresetOrientationAndRatio)
{
    // The preset's length is the long side and the ratio gives the other: 800 and 0.75 make 600 ×
    // 800 when upright. For 709 the product is 1366 × 0.5625 = 768.375, cut to 768. With ratio 0
    // the length is the width and the height is the 700 of the reference size.
    struct Case {
        const char* name;
        int preset;
        double ratio;
        bool horizontal;
        int orientation;
        SIZE expected;
    } cases[] = {
        { "upright by orientation alone", 706, 0.75, true, 1, { 600, 800 } },
        { "square across", 706, 1.0, true, 0, { 800, 800 } },
        { "the product is truncated", 709, 0.5625, true, 0, { 1366, 768 } },
        { "no ratio takes the reference height whatever the orientation", 706, 0.0, false, 1, { 800, 700 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CResizeLayoutProperty p;
        // The odd { 5, 5 } would show in the result if the wrong size were taken for the
        // reference.
        p.SetPresetAndSizes(c.preset, { 1000, 700 }, { 5, 5 }, c.orientation);
        p.SetRatio(c.ratio, { 1000, 700 });
        p.SetHorizontal(c.horizontal);
        EXPECT_EQ(Sides(p.GetSize()), Sides(c.expected));
        // The size is kept, and mirrored once a setter runs.
        EXPECT_EQ(Sides(p.GetCanvasSize()), Sides(c.expected));
    }
    // Free size: the typed size, untouched by the ratio.
    CResizeLayoutProperty typed;
    typed.SetPresetAndSize(CResizeLayoutProperty::kFreeSize, { 333, 444 });
    typed.SetRatio(0.5, { 333, 444 });
    EXPECT_EQ(Sides(typed.GetSize()), (std::vector<LONG> { 333, 444 }));
    EXPECT_EQ(typed.GetPreset(), CResizeLayoutProperty::kFreeSize);
}

TEST(CollageSizeTest, SettersMirrorTheirSlotsAndRestoreReadsThem)
{
    CResizeLayoutProperty p;
    p.SetPresetAndSize(706, { 300, 200 });
    // One setter fills all four slots, so the untouched ratio and direction appear with their
    // defaults, 1.0 and true.
    EXPECT_EQ(p.Slot(1).uintValue, 706u);
    EXPECT_EQ(Sides(p.Slot(2).sizeValue), (std::vector<LONG> { 300, 200 }));
    EXPECT_EQ(p.Slot(3).doubleValue, 1.0);
    EXPECT_TRUE(p.Slot(4).boolValue);
    p.SetRatio(0.75, { 300, 200 });
    EXPECT_EQ(p.Slot(3).doubleValue, 0.75);
    p.SetHorizontal(false);
    EXPECT_FALSE(p.Slot(4).boolValue);
    p.SetPreset(707);
    EXPECT_EQ(p.Slot(1).uintValue, 707u);
    // Called for its side effect: it changes the canvas size, and the setter after it then copies
    // that into slot 2.
    p.GetSize();
    p.SetReference({ 10, 10 }, 0);
    EXPECT_EQ(Sides(p.Slot(2).sizeValue), Sides(p.GetCanvasSize()));

    Json::Value values(Json::arrayValue);
    // Adds one object per slot, in slot order and keyed by the value's type, so element 0 is slot
    // 1.
    EXPECT_EQ(p.WriteValue(values), 1);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0]["uint"].asUInt(), 707u);
    EXPECT_EQ(values[1]["size"]["cx"].asInt(), p.GetCanvasSize().cx);
    EXPECT_EQ(values[1]["size"]["cy"].asInt(), p.GetCanvasSize().cy);
    EXPECT_EQ(values[2]["double"].asDouble(), 0.75);
    EXPECT_FALSE(values[3]["bool"].asBool());

    CResizeLayoutProperty restored;
    // Filling the slots by hand, as loading would, changes no field until Restore() runs.
    restored.Slot(1).uintValue = 706;
    restored.Slot(2).sizeValue = { 8, 6 };
    restored.Slot(3).doubleValue = 2.0 / 3.0;
    restored.Slot(4).boolValue = false;
    EXPECT_EQ(restored.Restore(), 1);
    EXPECT_EQ(restored.GetPreset(), 706);
    EXPECT_EQ(Sides(restored.GetCanvasSize()), (std::vector<LONG> { 8, 6 }));
    // The parts follow each other without a separator: 706, then 8 x 6, then 0.666667 %, then 0
    // for the false flag.
    EXPECT_EQ(restored.ToText(), u"7068 x 60.666667 %0");
    // Upright by the flag, the ratio read back: (1, 800), then the height from the width.
    EXPECT_EQ(Sides(restored.GetSize()), (std::vector<LONG> { 1, 1 }));
    restored.Slot(4).boolValue = true;
    // Without this call the changed flag would stay in its slot and GetSize() would still work
    // with the old one.
    restored.Restore();
    // Across, the length is the width: 800 × 2/3 = 533.33, cut to 533.
    EXPECT_EQ(Sides(restored.GetSize()), (std::vector<LONG> { 800, 533 }));
}

// Notes each size it is told and does nothing else, so the test can count the calls.
struct FakeLayout : ILayoutShape {
    RECT GetRect() const override { return {}; }
    void Resize(SIZE size) override { sizes.push_back(Sides(size)); }
    std::vector<std::vector<LONG>> sizes;
};

// A tool that is no layout, to stand as the current shape while the layout should hear nothing.
struct Other : IToolShape {
    RECT GetRect() const override { return {}; }
};

TEST_F(EditorCoreTest, TheCollageSizeReachesTheLayoutToolWithoutARepaintOfItsOwn)
{
    CWorkspace collage(std::make_unique<CHistoryStore>(), { u"a", u"b" }, 300, 200);
    auto owned = std::make_unique<FakeLayout>();
    // The canvas takes ownership next; this pointer is for looking only and is used until the end
    // of the test, after another shape has been added.
    FakeLayout* layout = owned.get();
    collage.AddToolShape(std::move(owned));
    int repaints = 0;
    collage.SetInvalidateHandler([&] { ++repaints; });
    // A redraw is asked for, so the count of 0 below is not owed to the flag.
    const bool record = true, redraw = true;
    auto panel = std::make_shared<CResizeLayoutProperty>();
    // Reuses the one panel property with a new action each time, as a panel that stays open would.
    auto run = [&](SIZE size) {
        panel->SetPresetAndSize(CResizeLayoutProperty::kFreeSize, size);
        CResizeLayoutAction action(panel);
        collage.RunAction(action, &record, &redraw);
    };
    run({ 400, 500 });
    EXPECT_EQ(layout->sizes, (std::vector<std::vector<LONG>> { { 400, 500 } }));
    // The step works on a copy: the panel's property may change afterwards.
    auto* used = dynamic_cast<CResizeLayoutProperty*>(collage.GetFunctionHistory()->GetCurrent()->GetProperty());
    ASSERT_NE(used, nullptr);
    EXPECT_NE(used, panel.get());
    EXPECT_EQ(Sides(used->GetCanvasSize()), (std::vector<LONG> { 400, 500 }));
    EXPECT_EQ(Sides(collage.GetImageSize()), (std::vector<LONG> { 400, 500 }));
    EXPECT_EQ(repaints, 0); // the layout tool repaints once it has laid its cells out
    // One below the smallest side of 120: the step is turned down and the layout is not told.
    run({ 119, 500 });
    EXPECT_EQ(layout->sizes.size(), 1u);
    // Only the current shape is told.
    collage.AddToolShape(std::make_unique<Other>());
    run({ 200, 200 });
    EXPECT_EQ(layout->sizes.size(), 1u);
    // The canvas takes the new size even when no layout is there to follow it.
    EXPECT_EQ(Sides(collage.GetImageSize()), (std::vector<LONG> { 200, 200 }));

    // The effect reads like its property and needs a canvas.
    auto p = std::make_shared<CResizeLayoutProperty>();
    p->SetPresetAndSize(CResizeLayoutProperty::kFreeSize, { 300, 300 });
    CResizeLayoutEffect effect(&collage, p);
    EXPECT_EQ(effect.GetName(), u"");
    EXPECT_EQ(effect.GetText(), p->ToText());
    EXPECT_EQ(effect.Execute(nullptr, &record, &redraw), nullptr);
    // The result is null here too, although the effect worked; the new image size is what tells
    // the two calls apart.
    EXPECT_EQ(effect.Execute(&collage, &record, &redraw), nullptr);
    EXPECT_EQ(Sides(collage.GetImageSize()), (std::vector<LONG> { 300, 300 }));
}

} // namespace
} // namespace editor::test
