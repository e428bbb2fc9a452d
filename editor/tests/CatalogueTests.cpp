/*
 * Checks the effect catalogue from ids to pixels: which ids yield a property, how values travel
 * through an item's slots, and what the effects do to a picture. The usual path is Create, a
 * setter, CopyTo into a plain CEffectItem as the stored step, CopyTo into a new property, and
 * Restore, which turns slots into values again. ReplayTest takes such items through ApplyById onto
 * a canvas and counts history steps, while the other tests apply effects to bare surfaces with a
 * null canvas. Refusals and failures are read back through LogCapture.
 */
#include "EditorCoreFixture.h"
#include "LogCapture.h"

#include "Effect/ApplyEffectAlgorithm.h"
#include "Effect/CMacroCommandFunction.h"
#include "Effect/Composition/GeometryEffects.h"
#include "Effect/Correction/ColorCorrection.h"
#include "Effect/EffectItemFactory.h"
#include "Effect/Filter/FilterEffects.h"
#include "Effect/Filter/VeloraCameraEffect.h"
#include "ltkrn.h"

#include <json/json.h>

#include <cmath>
#include <functional>
#include <set>

namespace editor::test {
namespace {

EffectItemFactory& Catalogue()
{
    return EffectItemFactory::GetInstance();
}

// The cast is unchecked, so the class named must be the one the catalogue makes for that id. An id
// without a property comes out as an empty pointer, since casting null gives null.
template <typename P> std::shared_ptr<P> Property(int id)
{
    return std::shared_ptr<P>(static_cast<P*>(Catalogue().Create(id).release()));
}

std::string JsonOf(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    // An empty indentation puts the text on one line, and JsonCpp keeps object members in key
    // order, which is why the expected rectangles read bottom, left, right, top.
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

// What a property writes into a step's "value".
std::string ValuesOf(const CEffectItem& property)
{
    // Starting as an array rather than null makes a property that writes nothing print as [],
    // which the tables expect for red-eye, sepia and invert.
    Json::Value values(Json::arrayValue);
    property.WriteValue(values);
    return JsonOf(values);
}

std::unique_ptr<CSurface> Applied(CStateEffectFunction& effect, const CSurface& image)
{
    // RunChain takes the surface over, so a clone goes in and the caller's picture can be reused
    // and compared. Null comes back when the effect refuses. The property is read at each run, so
    // a test may change it and call again.
    return effect.GetApplyEffectAlgorithm().RunChain(image.Clone(), effect.GetChain(), nullptr);
}

// Effect items and the factory.

TEST(CatalogueItemTest, APlainItemIsNeutralAndCopiesWhole)
{
    CEffectItem item;
    EXPECT_EQ(item.GetId(), 0);
    EXPECT_EQ(item.GetName(), u"");
    EXPECT_TRUE(item.GetChildren().empty());
    EXPECT_EQ(item.GetQuickEditable(), 1);
    EXPECT_EQ(item.Slot(4).intValue, 0);
    // A base item has no values of its own: Restore and WriteValue both answer 0 and the array
    // stays empty. Sepia and invert also leave the array empty but answer 1, so the two cases
    // differ only in the result.
    EXPECT_EQ(item.Restore(), 0);
    EXPECT_EQ(ValuesOf(item), "[]");
    EXPECT_EQ(item.WriteValue(*std::make_unique<Json::Value>(Json::arrayValue)), 0);
    EXPECT_EQ(item.ToText(), u"");

    item.SetId(101);
    item.SetName(u"색상 및 노출");
    item.Slot(2).rectValue = { 1, 2, 3, 4 };
    item.SetQuickEditable(0);
    CEffectItem child;
    child.SetId(103);
    child.Slot(1).intValue = 12;
    item.GetChildren().push_back(child);
    CEffectItem copy(item);
    // Changed after the copy was made: the copy must still read 12, which holds only if children
    // are copied by value and not shared.
    item.GetChildren()[0].Slot(1).intValue = 99;
    EXPECT_EQ(copy.GetId(), 101);
    EXPECT_EQ(copy.GetName(), u"색상 및 노출");
    EXPECT_EQ(copy.Slot(2).rectValue.bottom, 4);
    EXPECT_EQ(copy.GetQuickEditable(), 0);
    ASSERT_EQ(copy.GetChildren().size(), 1u);
    EXPECT_EQ(copy.GetChildren()[0].Slot(1).intValue, 12);

    // CopyTo hands the quick-edit flag on as well.
    CEffectItem target;
    // The target starts with the flag at 1, so reading 0 afterwards shows that CopyTo overwrote
    // it. Otherwise a step kept out of quick editing would become editable on being copied.
    copy.CopyTo(target);
    EXPECT_EQ(target.GetQuickEditable(), 0);
    EXPECT_EQ(target.Slot(2).rectValue.left, 1);
}

TEST(CatalogueItemTest, IdsMakeTheirPropertyWithItsNameOrNothing)
{
    // Three outcomes are covered: ids with a name and a property, ids with a name alone (20, 101,
    // 301 and 500), and ids with neither, for which GetEffectName answers an empty string. A name
    // is therefore no sign that Create will answer. Red-eye removal, 108, is the one property here
    // with its quick-edit flag off.
    struct Case {
        int id;
        const char16_t* name;
        bool property;
    } cases[] = {
        { 0, u"", false }, { 1, u"크기 조정", true }, { 2, u"", false }, { 10, u"자르기", true }, { 20, u"회전", false },
        { 21, u"회전", true }, { 22, u"미세회전", true }, { 99, u"", false }, { 100, u"", false },
        { 101, u"색상 및 노출", false }, { 102, u"색온도", true }, { 103, u"밝기", true }, { 104, u"레벨", true },
        { 105, u"대비", true }, { 106, u"채도", true }, { 107, u"선명도", true }, { 108, u"적목 제거", true },
        { 109, u"", false }, { 200, u"", false }, { 201, u"스케치", true }, { 202, u"모자이크", true },
        { 203, u"필름입자", true }, { 204, u"따뜻하게", true }, { 205, u"흐리게", true }, { 206, u"강조", true },
        { 207, u"줌블러", true }, { 208, u"포스터", true }, { 209, u"로모", true }, { 210, u"흑백", true },
        { 211, u"세피아", true }, { 212, u"반전", true }, { 229, u"", false }, { 300, u"", false },
        { 301, u"스티커", false }, { 399, u"", false }, { 400, u"액자", true }, { 401, u"", false },
        { 499, u"", false }, { 500, u"도형", false }, { 501, u"", false }, { 599, u"", false },
        { 601, u"", false }, { 700, u"", false }, { -1, u"", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Catalogue().GetEffectName(c.id), c.name);
        std::unique_ptr<CEffectItem> p = Catalogue().Create(c.id);
        ASSERT_EQ(p != nullptr, c.property);
        if (p) {
            EXPECT_EQ(p->GetId(), c.id);
            EXPECT_EQ(p->GetName(), c.name);
            EXPECT_EQ(p->GetQuickEditable(), c.id == 108 ? 0 : 1);
        }
    }
}

TEST(CatalogueItemTest, CameraPresetsCarryTheirFilterAndFirstValue)
{
    struct Case {
        int id;
        const char16_t* name;
        // p1 is the second number written, right after the index. Preset 228 stands out: its
        // filter index is 0, the same number an unset slot holds, and it is the one row with a
        // parameter other than 0.
        int index, p1;
    } cases[] = {
        { 213, u"클리어", 12, 0 }, { 214, u"토이", 19, 0 }, { 215, u"블링블링", 13, 0 }, { 216, u"시크", 37, 0 },
        { 217, u"바닐라", 9, 0 }, { 218, u"시에스타", 34, 0 }, { 219, u"써니", 33, 0 }, { 220, u"러블리", 26, 0 },
        { 221, u"스위티", 25, 0 }, { 222, u"로맨틱", 21, 0 }, { 223, u"캔디", 35, 0 }, { 224, u"엔틱", 16, 0 },
        { 225, u"빈티지", 36, 0 }, { 226, u"블루지", 15, 0 }, { 227, u"1960", 23, 0 }, { 228, u"타일", 0, 15 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto p = Property<CVeloraCameraProperty>(c.id);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->GetName(), c.name);
        EXPECT_EQ(p->GetIndex(), c.index);
        Json::Value values(Json::arrayValue);
        p->WriteValue(values);
        EXPECT_EQ(values[1]["int"].asInt(), c.p1);
        EXPECT_EQ(values[2]["int"].asInt(), 0);
        EXPECT_EQ(values[3]["int"].asInt(), 0);
    }
}

// Every property made, copied into a plain item and restored by a new one writes the same
// values: defaults included, which the slots must carry from the start.
TEST(CatalogueItemTest, EveryPropertySurvivesACopyThroughAPlainItem)
{
    for (int id : { 1, 10, 21, 22, 102, 103, 104, 105, 106, 107, 108, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210,
             211, 212, 213, 228, 400 }) {
        SCOPED_TRACE(id);
        std::unique_ptr<CEffectItem> made = Catalogue().Create(id);
        ASSERT_TRUE(made);
        CEffectItem plain;
        made->CopyTo(plain);
        std::unique_ptr<CEffectItem> again = Catalogue().Create(id);
        // CopyTo sees its target as a plain item, so the values arrive in slots; Restore has to
        // follow before the property's getters and text reflect them.
        plain.CopyTo(*again);
        again->Restore();
        EXPECT_EQ(ValuesOf(*again), ValuesOf(*made));
        EXPECT_EQ(again->ToText(), made->ToText());
    }
    // The defaults the panel never sets reach a replayed step.
    auto zoom = Property<CZoomBlurProperty>(207);
    // Only the size is set here, yet strength 1 must arrive as well, so slot 2 has to hold it
    // although no setter was given it.
    zoom->SetValue(50);
    CEffectItem stored;
    zoom->CopyTo(stored);
    auto replayed = Property<CZoomBlurProperty>(207);
    stored.CopyTo(*replayed);
    replayed->Restore();
    EXPECT_EQ(replayed->GetSize(), 50u);
    EXPECT_EQ(replayed->GetStrength(), 1u);
    auto level = Property<CColorLevelProperty>(104);
    // The stored item is reused, and CopyTo replaces the zoom blur step in it. Level is copied
    // with nothing set, so its slot must already hold the default -100 and not the 0 of a bare
    // slot.
    level->CopyTo(stored);
    auto restoredLevel = Property<CColorLevelProperty>(104);
    stored.CopyTo(*restoredLevel);
    restoredLevel->Restore();
    EXPECT_EQ(restoredLevel->GetValue(), -100);
}

TEST(CatalogueItemTest, StepsAreWrittenAsTypedValues)
{
    auto brightness = Property<CBrightnessProperty>(103);
    brightness->SetValue(12);
    auto cut = Property<CCutProperty>(10);
    cut->SetRect({ 10, 20, 810, 600 });
    CEffectItem sticker;
    sticker.SetId(301);
    CEffectItem sepia;
    sepia.SetId(211);
    CEffectItem group;
    group.SetId(101);
    CEffectItem b, c;
    brightness->CopyTo(b);
    auto contrast = Property<CColorContrastProperty>(105);
    contrast->SetValue(-5);
    contrast->CopyTo(c);
    // The children are copies, so later changes to b or c would not reach the group. The sticker
    // has no property, yet it must still appear in the written child list, with a null value.
    group.GetChildren() = { b, c, sticker };
    CEffectItem rotation;
    rotation.SetId(20);

    struct Case {
        const char* name;
        const CEffectItem* item;
        int result;
        std::string value, object;
    } cases[] = {
        { "brightness", brightness.get(), 1, R"([{"int":12}])", "{}" },
        { "crop", cut.get(), 1, R"([{"rect":{"bottom":600,"left":10,"right":810,"top":20}}])", "{}" },
        { "sepia has no values", &sepia, 1, "[]", "{}" },
        { "sticker has no property", &sticker, 0, "null", "{}" },
        { "colour group", &group, 1, "null",
            R"({"child":[{"id":103,"value":[{"int":12}]},{"id":105,"value":[{"int":-5}]},{"id":301,"value":null}]})" },
        { "empty rotation group", &rotation, 1, "null", R"({"child":[]})" },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Both outputs start neutral, so a row shows which one WriteItem touched. Single steps
        // fill the value and leave the object at {}; groups put a child list into the object and
        // leave the value null. An id without a property answers 0 and writes neither, while an
        // empty group still answers 1 with an empty list.
        Json::Value value;
        Json::Value object(Json::objectValue);
        EXPECT_EQ(Catalogue().WriteItem(*k.item, value, object), k.result);
        EXPECT_EQ(JsonOf(value), k.value);
        EXPECT_EQ(JsonOf(object), k.object);
    }
}

TEST(CatalogueItemTest, ItemTextsNameTheStepAndItsValues)
{
    auto brightness = Property<CBrightnessProperty>(103);
    brightness->SetValue(12);
    CEffectItem sticker;
    sticker.SetId(301);
    sticker.SetName(u"스티커");
    CEffectItem rotation;
    rotation.SetId(20);
    rotation.SetName(u"회전");
    CEffectItem turn, tiny;
    auto turnProperty = Property<CRotationProperty>(21);
    turnProperty->SetValue(3);
    turnProperty->CopyTo(turn);
    auto tinyProperty = Property<CTinyRotationProperty>(22);
    // The colour's lowest byte is red, so 0x0000FF is shown as Red 255; false is the keep-size
    // flag, shown as Off.
    tinyProperty->SetValue(-3, 0x0000FF, false);
    tinyProperty->CopyTo(tiny);
    rotation.GetChildren() = { turn, sticker, tiny };
    CEffectItem emptyGroup;
    emptyGroup.SetId(101);
    emptyGroup.SetName(u"색상 및 노출");

    EXPECT_EQ(Catalogue().ItemToText(*brightness), u"<밝기> 12");
    EXPECT_EQ(Catalogue().ItemToText(sticker), u"<스티커> ");
    EXPECT_EQ(Catalogue().ItemToText(emptyGroup), u"<색상 및 노출> ");
    // A group's own name stands in angle brackets; its children follow without them, joined by a
    // comma and a space. A child with no value keeps the space after its name, hence the space
    // before the comma behind the sticker.
    EXPECT_EQ(Catalogue().ItemToText(rotation),
        u"<회전> 회전 좌우반전, 스티커 , 미세회전 각도 -3도, 사진크기유지 Off, 배경색 Red : 255 Green : 0 Blue : 0");
}

// Gives each replay test its own 40 x 30 gradient canvas whose history starts at zero, so the step
// counts in the tests are absolute. The unequal sides make a quarter turn visible as a swap of
// width and height.
class ReplayTest : public EditorCoreTest {
protected:
    void SetUp() override
    {
        m_canvas = OpenCanvas(MakeGradient(40, 30));
        ASSERT_TRUE(m_canvas);
    }
    int Steps() { return m_canvas->GetFunctionHistory()->GetCount(); }
    // Empty when the newest step is no macro, so tests assert the pointer before they look at the
    // effects inside.
    std::shared_ptr<CMacroCommandFunction> LastMacro()
    {
        return std::dynamic_pointer_cast<CMacroCommandFunction>(m_canvas->GetFunctionHistory()->GetCurrent());
    }

    std::unique_ptr<CWorkspace> m_canvas;
    const bool m_redraw { true };
};

TEST_F(ReplayTest, IdsWithoutAReplayDoNothing)
{
    std::unique_ptr<CSurface> before = m_canvas->GetFirstLayerSurface()->Clone();
    CEffectItem item;
    Catalogue().Create(212)->CopyTo(item);
    // An answer of 1 does not mean that something was replayed. Ids that belong inside a group,
    // such as 21 or 103, and also 500 answer 1 yet add no step and leave the pixels alone. The
    // item is an invert item throughout; if its own id counted instead of the one passed, the rows
    // would invert the canvas.
    struct Case {
        int id;
        int result;
    } cases[] = {
        { 0, 0 }, { 21, 1 }, { 22, 1 }, { 102, 1 }, { 103, 1 }, { 106, 1 }, { 108, 1 }, { 301, 0 }, { 401, 0 },
        { 499, 0 }, { 500, 1 }, { 600, 0 }, { 700, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Catalogue().ApplyById(item, m_canvas.get(), c.id, &m_redraw), c.result);
        EXPECT_EQ(Steps(), 0);
        EXPECT_TRUE(SamePixels(*m_canvas->GetFirstLayerSurface(), *before));
    }
    // A missing canvas is answered with 0 even for an id that can replay.
    EXPECT_EQ(Catalogue().ApplyById(item, nullptr, 212, &m_redraw), 0);
    EXPECT_EQ(item.GetId(), 212);
}

// A quick-edit file is outside input: whatever numbers its steps carry, a replay changes the
// picture or refuses, without a fault.
TEST_F(ReplayTest, StoredStepsWithExtremeValuesReplaySafely)
{
    // Held in 64 bits so that one list can carry both INT32_MIN and UINT32_MAX, and so that
    // negating INT32_MIN for the rectangle does not overflow before the narrowing.
    const int64_t values[] = { INT32_MIN, -1000, -1, 0, 1, 255, 256, 1000, INT32_MAX, UINT32_MAX };
    for (int id : { 10, 107, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 228, 400 }) {
        for (int64_t v : values) {
            SCOPED_TRACE(testing::Message() << id << " " << v);
            CEffectItem item;
            item.SetId(id);
            for (int slot = 1; slot <= CEffectItem::kSlots; ++slot) {
                // Several typed fields are filled because properties read different kinds of value
                // from a slot. The casts wrap: UINT32_MAX is -1 as a signed int and 65535 as a
                // ushort. A positive number gives a rectangle around the origin, a negative one an
                // inverted rectangle.
                EffectValue& value = item.Slot(slot);
                value.intValue = int32_t(v);
                value.uintValue = uint32_t(v);
                value.ushortValue = uint16_t(v);
                value.pointValue = { LONG(v), LONG(v) };
                value.rectValue = { LONG(-v), LONG(-v), LONG(v), LONG(v) };
            }
            // The answer is left unchecked, since applying and refusing are both allowed; what
            // must hold is that a layer is still there. All steps run on one canvas, so each
            // starts from what the earlier ones left.
            Catalogue().ApplyById(item, m_canvas.get(), id, &m_redraw);
            ASSERT_TRUE(m_canvas->GetFirstLayerSurface());
        }
    }
}

TEST_F(ReplayTest, TheIdGivenDecidesTheStepNotTheItemsOwn)
{
    // A brightness item replayed as 212 is an invert step, its values read by the invert
    // property (which has none).
    CEffectItem item;
    auto brightness = Property<CBrightnessProperty>(103);
    brightness->SetValue(80);
    brightness->CopyTo(item);
    std::unique_ptr<CSurface> before = m_canvas->GetFirstLayerSurface()->Clone();
    EXPECT_EQ(Catalogue().ApplyById(item, m_canvas.get(), 212, &m_redraw), 1);
    EXPECT_EQ(Steps(), 1);
    // Xor with 0x00FFFFFF flips the three colour channels and leaves alpha alone, which is exactly
    // what an invert step does.
    EXPECT_EQ(PixelOf(*m_canvas, 3, 4), *before->GetPixel(3, 4) ^ 0x00FFFFFFu);
    // And a crop item replayed as a resize is a resize of its (restored) mode.
    CEffectItem resize;
    auto percent = Property<CResizeProperty>(1);
    percent->SetPercent(50);
    percent->CopyTo(resize);
    // Only the label becomes 10; the slots still hold percent mode and 50, so the resize that
    // follows turns the width 40 into 20.
    resize.SetId(10);
    EXPECT_EQ(Catalogue().ApplyById(resize, m_canvas.get(), 1, &m_redraw), 1);
    EXPECT_EQ(m_canvas->GetImageSize().cx, 20);
    // A size step replays its size.
    auto sized = Property<CResizeProperty>(1);
    sized->SetSize({ 17, 45 }, 602);
    sized->CopyTo(resize);
    EXPECT_EQ(Catalogue().ApplyById(resize, m_canvas.get(), 1, &m_redraw), 1);
    EXPECT_EQ(m_canvas->GetImageSize().cx, 17);
    EXPECT_EQ(m_canvas->GetImageSize().cy, 45);
    // One step each for the invert, the percentage and the size.
    EXPECT_EQ(Steps(), 3);
}

TEST_F(ReplayTest, GroupsReplayTheirChildrenAsOneStep)
{
    CEffectItem rotation;
    rotation.SetId(20);
    CEffectItem turn, tiny, sticker;
    auto turnProperty = Property<CRotationProperty>(21);
    turnProperty->SetValue(1);
    turnProperty->CopyTo(turn);
    auto tinyProperty = Property<CTinyRotationProperty>(22);
    tinyProperty->SetValue(3.5, 0xFFFFFF, true);
    tinyProperty->CopyTo(tiny);
    sticker.SetId(301);
    // The sticker has no replay, so it is dropped and the macro holds 2 effects in child order:
    // the quarter turn at 0, the free rotation at 1.
    rotation.GetChildren() = { sticker, turn, tiny };
    EXPECT_EQ(Catalogue().ApplyById(rotation, m_canvas.get(), 20, &m_redraw), 1);
    EXPECT_EQ(Steps(), 1);
    std::shared_ptr<CMacroCommandFunction> macro = LastMacro();
    ASSERT_TRUE(macro);
    ASSERT_EQ(macro->GetEffectCount(), 2);
    auto* quarter = dynamic_cast<CRotationProperty*>(macro->GetEffect(0)->GetProperty());
    ASSERT_TRUE(quarter);
    EXPECT_EQ(quarter->GetKind(), CRotationProperty::kCounterClockwise);
    auto* free = dynamic_cast<CTinyRotationProperty*>(macro->GetEffect(1)->GetProperty());
    ASSERT_TRUE(free);
    EXPECT_EQ(free->GetAngle(), 3.5);
    // The quarter turn swaps 40 x 30 into 30 x 40; the free rotation was set to keep the size, so
    // it changes neither side.
    EXPECT_EQ(m_canvas->GetImageSize().cx, 30);
    EXPECT_EQ(m_canvas->GetImageSize().cy, 40);
    // Each quarter-turn kind reaches the effect as itself (through steps 2, 1, 3 and 4).
    for (uint16_t kind : { 1, 2, 3, 4 }) {
        // Each pass adds one macro to the same canvas, so the four kinds take the count from 1 to
        // 5. The kind is read from the newest macro, which is why the replay is asserted first:
        // after a refusal the previous macro would be examined instead.
        SCOPED_TRACE(kind);
        CEffectItem one;
        one.SetId(20);
        CEffectItem child;
        auto p = Property<CRotationProperty>(21);
        p->SetValue(kind);
        p->CopyTo(child);
        one.GetChildren() = { child };
        ASSERT_EQ(Catalogue().ApplyById(one, m_canvas.get(), 20, &m_redraw), 1);
        ASSERT_TRUE(LastMacro());
        auto* replayed = dynamic_cast<CRotationProperty*>(LastMacro()->GetEffect(0)->GetProperty());
        ASSERT_TRUE(replayed);
        EXPECT_EQ(replayed->GetKind(), kind);
    }
    EXPECT_EQ(Steps(), 5);

    CEffectItem colour;
    colour.SetId(101);
    CEffectItem b, c;
    auto brightness = Property<CBrightnessProperty>(103);
    brightness->SetValue(12);
    brightness->CopyTo(b);
    auto contrast = Property<CColorContrastProperty>(105);
    contrast->SetValue(-5);
    contrast->CopyTo(c);
    colour.GetChildren() = { b, sticker, c };
    EXPECT_EQ(Catalogue().ApplyById(colour, m_canvas.get(), 101, &m_redraw), 1);
    EXPECT_EQ(Steps(), 6);
    ASSERT_TRUE(LastMacro());
    // The macro's text lists name and value of each effect in child order, and the dropped sticker
    // leaves no gap or extra comma.
    EXPECT_EQ(LastMacro()->GetText(), u"밝기 12, 대비 -5");
    // Every child kind reaches its own correction.
    CEffectItem t, l, s;
    auto temperature = Property<CColorTemperatureProperty>(102);
    temperature->SetValue(6500);
    temperature->CopyTo(t);
    auto level = Property<CColorLevelProperty>(104);
    level->SetValue(30);
    level->CopyTo(l);
    auto saturation = Property<CColorSaturationProperty>(106);
    saturation->SetValue(-40);
    saturation->CopyTo(s);
    // Listed as 106, 104, 102, so the text shows that the order of the children is kept and not
    // sorted by id.
    colour.GetChildren() = { s, l, t };
    EXPECT_EQ(Catalogue().ApplyById(colour, m_canvas.get(), 101, &m_redraw), 1);
    ASSERT_TRUE(LastMacro());
    EXPECT_EQ(LastMacro()->GetText(), u"채도 -40, 레벨 30, 색온도 6500");

    // Groups without usable children replay nothing.
    CEffectItem empty;
    // The item's own id stays 0; the 20 and 101 passed in make it a group. A sticker alone leaves
    // nothing to run, so no empty macro may enter the history and the count stays at 7.
    empty.GetChildren() = { sticker };
    EXPECT_EQ(Catalogue().ApplyById(empty, m_canvas.get(), 20, &m_redraw), 0);
    EXPECT_EQ(Catalogue().ApplyById(empty, m_canvas.get(), 101, &m_redraw), 0);
    EXPECT_EQ(Steps(), 7);
}

// Effect functions of the catalogue: names and the property's text.

TEST(CatalogueEffectTest, InternalNamesShowWithoutAProperty)
{
    using Maker = std::function<std::shared_ptr<CStateEffectFunction>()>;
    struct Case {
        const char16_t* name;
        // A maker instead of a finished effect lets the two loops below each work on a fresh
        // object, with nothing carried over from an earlier run.
        Maker make;
    } cases[] = {
        { u"Resize Effect", [] { return std::make_shared<CResizeEffect>(nullptr, nullptr); } },
        { u"Cut Effect", [] { return std::make_shared<CCutEffect>(nullptr, nullptr); } },
        { u"Tiny Rotation Effect", [] { return std::make_shared<CTinyRotationEffect>(nullptr, nullptr); } },
        { u"Temperature Effect", [] { return std::make_shared<CColorTemperatureEffect>(nullptr, nullptr); } },
        { u"Brightness Effect", [] { return std::make_shared<CBrightnessEffect>(nullptr, nullptr); } },
        { u"Level Effect", [] { return std::make_shared<CColorLevelEffect>(nullptr, nullptr); } },
        { u"Contrast Effect", [] { return std::make_shared<CColorContrastEffect>(nullptr, nullptr); } },
        { u"Saturation Effect", [] { return std::make_shared<CColorSaturationEffect>(nullptr, nullptr); } },
        { u"Sharpen Effect", [] { return std::make_shared<CSharpenEffect>(nullptr, nullptr); } },
        { u"RemoveRedeye Effect", [] { return std::make_shared<CRemoveRedeyeEffect>(nullptr, nullptr, true); } },
        { u"Pencil Sketch Effect", [] { return std::make_shared<CPencilSketchEffect>(nullptr, nullptr); } },
        { u"Mosaic Effect", [] { return std::make_shared<CMosaicEffect>(nullptr, nullptr); } },
        { u"Noise Effect", [] { return std::make_shared<CNoiseEffect>(nullptr, nullptr); } },
        { u"Warm Effect", [] { return std::make_shared<CWarmEffect>(nullptr, nullptr); } },
        { u"SoftFocus Effect", [] { return std::make_shared<CSoftFocusEffect>(nullptr, nullptr); } },
        { u"Emphasis Effect", [] { return std::make_shared<CEmphasisEffect>(nullptr, nullptr); } },
        { u"ZoomBlur Effect", [] { return std::make_shared<CZoomBlurEffect>(nullptr, nullptr); } },
        { u"Poster Effect", [] { return std::make_shared<CPosterEffect>(nullptr, nullptr); } },
        { u"Lomo Effect", [] { return std::make_shared<CLomoEffect>(nullptr, nullptr); } },
        { u"GrayScale Effect", [] { return std::make_shared<CGreyScaleEffect>(nullptr, nullptr); } },
        { u"Sepia Effect", [] { return std::make_shared<CSepiaEffect>(nullptr, nullptr); } },
        { u"Invert Effect", [] { return std::make_shared<CInvertEffect>(nullptr, nullptr); } },
    };
    std::unique_ptr<CSurface> image = MakeGradient(4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        std::shared_ptr<CStateEffectFunction> effect = c.make();
        EXPECT_EQ(effect->GetName(), c.name);
        EXPECT_EQ(effect->GetText(), u"");
        // Without its property an effect has nothing to apply (sepia and invert need none).
        const bool needsNone = c.name == std::u16string(u"Sepia Effect") || c.name == std::u16string(u"Invert Effect");
        std::unique_ptr<CSurface> copy = image->Clone();
        // Some effects work in place on a buffer and others return a new image, so success by
        // either route counts as applied. In-place work goes to the copy, which keeps the gradient
        // unchanged for the next row.
        const bool applied = effect->ApplyEffect(copy->GetBuffer(), imaging::Progress()) == LT_SUCCESS
            || effect->ApplyEffectImage(*image, imaging::Progress()) != nullptr;
        EXPECT_EQ(applied, needsNone);
    }
    // The geometry effects that change the size make new images.
    for (const Case& c : cases) {
        const std::u16string name = c.name;
        const std::shared_ptr<CStateEffectFunction> effect = c.make();
        IApplyEffectAlgorithm& strategy = effect->GetApplyEffectAlgorithm();
        // The three that can change the picture's size must use the strategy for new images, the
        // others CApplyEffectLeadTools. Red-eye removal is left out because its strategy depends
        // on the flag it is constructed with.
        if (name == u"Resize Effect" || name == u"Cut Effect" || name == u"Tiny Rotation Effect") {
            EXPECT_NE(dynamic_cast<CApplyEffectGdiPlus*>(&strategy), nullptr);
        } else if (name != u"RemoveRedeye Effect") {
            EXPECT_NE(dynamic_cast<CApplyEffectLeadTools*>(&strategy), nullptr);
        }
    }
    EXPECT_NE(dynamic_cast<CApplyEffectGdiPlus*>(&CRotationEffect(nullptr, nullptr).GetApplyEffectAlgorithm()), nullptr);
    // The quarter turn is named by its property's text.
    EXPECT_EQ(CRotationEffect(nullptr, Property<CRotationProperty>(21)).GetName(), u"+90도 회전");
    // The turn's description already serves as the name, so the text stays empty, whereas other
    // effects put the property's text here.
    EXPECT_EQ(CRotationEffect(nullptr, Property<CRotationProperty>(21)).GetText(), u"");
}

TEST(CatalogueEffectTest, EffectsShowTheDisplayNameAndTheValue)
{
    auto sharpen = Property<CSharpenProperty>(107);
    sharpen->SetValue(25);
    auto grey = Property<CGreyScaleProperty>(210);
    grey->SetValue(-5);
    auto resize = Property<CResizeProperty>(1);
    resize->SetSize({ 640, 480 }, 602);
    // Name and text come from the property, not from the internal names. Sharpen writes a plus
    // before a positive value, while the filters write the bare number. Rows without a SetValue
    // show the catalogue's defaults, such as 10 for mosaic and 5000 for temperature.
    struct Case {
        std::shared_ptr<CStateEffectFunction> effect;
        const char16_t* name;
        const char16_t* text;
    } cases[] = {
        { std::make_shared<CSharpenEffect>(nullptr, sharpen), u"선명도", u"+25" },
        { std::make_shared<CGreyScaleEffect>(nullptr, grey), u"흑백", u"-5" },
        { std::make_shared<CMosaicEffect>(nullptr, Property<CMosaicProperty>(202)), u"모자이크", u"10" },
        { std::make_shared<CZoomBlurEffect>(nullptr, Property<CZoomBlurProperty>(207)), u"줌블러", u"30" },
        { std::make_shared<CNoiseEffect>(nullptr, Property<CNoiseProperty>(203)), u"필름입자", u"300" },
        { std::make_shared<CSepiaEffect>(nullptr, Property<CSepiaProperty>(211)), u"세피아", u"" },
        { std::make_shared<CInvertEffect>(nullptr, Property<CInvertProperty>(212)), u"반전", u"" },
        { std::make_shared<CRemoveRedeyeEffect>(nullptr, Property<CRemoveRedeyeProperty>(108), false), u"적목 제거", u"" },
        { std::make_shared<CColorTemperatureEffect>(nullptr, Property<CColorTemperatureProperty>(102)), u"색온도", u"5000" },
        { std::make_shared<CResizeEffect>(nullptr, resize), u"크기 조정", u"640 x 480" },
        { std::make_shared<CTinyRotationEffect>(nullptr, Property<CTinyRotationProperty>(22)), u"미세회전",
            u"각도 0도, 사진크기유지 On, 배경색 Red : 255 Green : 255 Blue : 255" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.effect->GetName(), c.name);
        EXPECT_EQ(c.effect->GetText(), c.text) << std::string(c.effect->GetName().begin(), c.effect->GetName().end());
    }
}

// Geometry.

TEST(CatalogueGeometryTest, ResizeModesWriteAndRestoreTheirOwnSlots)
{
    // Slot 1 holds the mode, 0 for a size, 1 for a percentage and 2 for a file size, and decides
    // what is written after it. 100.0 / 3 sets the two formats apart: the JSON keeps enough digits
    // to restore the same number, while the text stops at six significant digits, 33.3333.
    struct Case {
        const char* name;
        std::function<void(CResizeProperty&)> set;
        std::string values;
        std::u16string text;
    } cases[] = {
        { "size", [](CResizeProperty& p) { p.SetSize({ 800, 600 }, 602); },
            R"([{"ushort":0},{"size":{"cx":800,"cy":600}},{"uint":602}])", u"800 x 600" },
        { "percent", [](CResizeProperty& p) { p.SetPercent(100.0 / 3); }, R"([{"ushort":1},{"double":33.333333333333336}])",
            u"33.3333 %" },
        { "whole percent", [](CResizeProperty& p) { p.SetPercent(150); }, R"([{"ushort":1},{"double":150.0}])",
            u"150 %" },
        { "file size", [](CResizeProperty& p) { p.SetFileSize(120000); }, R"([{"ushort":2},{"uint":120000}])",
            u"120000 byte" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = Property<CResizeProperty>(1);
        c.set(*p);
        EXPECT_EQ(ValuesOf(*p), c.values);
        EXPECT_EQ(p->ToText(), c.text);
        CEffectItem plain;
        p->CopyTo(plain);
        auto back = Property<CResizeProperty>(1);
        plain.CopyTo(*back);
        EXPECT_EQ(back->Restore(), 1);
        EXPECT_EQ(ValuesOf(*back), c.values);
    }
    // A size step gives exactly that size, whatever the picture's ratio.
    std::unique_ptr<CSurface> image = MakeGradient(40, 30);
    auto sized = Property<CResizeProperty>(1);
    sized->SetSize({ 17, 45 }, 602);
    // The effect shares this property, so each SetSize or SetPercent below changes what the next
    // Applied call does without building a new effect.
    CResizeEffect resize(nullptr, sized);
    std::unique_ptr<CSurface> out = Applied(resize, *image);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetWidth(), 17);
    EXPECT_EQ(out->GetHeight(), 45);
    // No size, or a preset whose size belongs to the resize panel: refused.
    sized->SetSize({ 0, 45 }, 602);
    EXPECT_EQ(Applied(resize, *image), nullptr);
    sized->SetSize({ 17, 45 }, 604);
    EXPECT_EQ(Applied(resize, *image), nullptr);
    // 0.1 % of 40 x 30 is 0.04 by 0.03 pixels, less than one pixel either way, so there is no
    // picture to make.
    sized->SetPercent(0.1);
    EXPECT_EQ(Applied(resize, *image), nullptr);
    // Percentages from a stored step that no picture can have are refused, not converted.
    for (double percent : { 1e12, -50.0, std::nan(""), HUGE_VAL }) {
        SCOPED_TRACE(percent);
        // The slots are written directly, past the setter, as a step read from a file would
        // arrive; Restore then takes them in. Converting NaN, infinity or a side of 4e11 pixels to
        // an int would be undefined behaviour, so the refusal has to come before the conversion.
        sized->Slot(1).ushortValue = CResizeProperty::kByPercent;
        sized->Slot(2).doubleValue = percent;
        sized->Restore();
        EXPECT_EQ(Applied(resize, *image), nullptr);
    }
    // A stored preset outside 602..616 is the size field.
    for (uint32_t preset : { 601u, 602u, 616u, 617u, 700u }) {
        CResizeProperty p;
        p.Slot(3).uintValue = preset;
        p.Restore();
        EXPECT_EQ(p.GetPreset(), preset >= 602 && preset <= 616 ? preset : 602u) << preset;
    }
}

TEST(CatalogueGeometryTest, CropRatiosByPreset)
{
    struct Case {
        int preset;
        double ratio;
    } cases[] = { { 601, 1.0 }, { 602, 0.0 }, { 603, 1.5 }, { 604, 1.0 }, { 605, 2.0 / 3.0 }, { 606, 4.0 / 3.0 },
        { 607, 1.25 }, { 608, 1.6 }, { 609, 16.0 / 9.0 }, { 610, 1.6 }, { 611, 1.0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        CCutProperty p;
        p.SetRatioPreset(c.preset);
        // The preset alone is not enough: the ratio stays at 1.0 until both sides of the picture
        // are known, so width and height must be set before the answer means anything. Preset 602
        // shows it clearly, going from 1.0 to 0.0 once the height arrives.
        EXPECT_EQ(p.GetRatio(), 1.0); // no image size yet
        p.SetImageWidth(1200);
        EXPECT_EQ(p.GetRatio(), 1.0);
        p.SetImageHeight(800);
        EXPECT_DOUBLE_EQ(p.GetRatio(), c.ratio);
    }
    // Only the rectangle is kept in the slots; restoring answers 0.
    CCutProperty cut;
    cut.SetCropWidth(30);
    cut.SetCropHeight(40);
    cut.SetRect({ 1, 2, 31, 42 });
    CEffectItem plain;
    cut.CopyTo(plain);
    CCutProperty back;
    plain.CopyTo(back);
    // This 0 does not mean that nothing was read: the rectangle is back, with its right edge at
    // 31. The crop width and height are not part of a stored step, so the 30 and 40 set above are
    // gone.
    EXPECT_EQ(back.Restore(), 0);
    EXPECT_EQ(back.GetRect().right, 31);
    EXPECT_EQ(back.GetCropWidth(), 0);
}

TEST(CatalogueGeometryTest, QuarterTurnsAndFlipsMoveCornersAndNameThemselves)
{
    // A 5 x 3 picture shows a turn by its width, 5 becoming 3, while the new top-left pixel tells
    // the direction: clockwise brings the old bottom-left corner there, counterclockwise the old
    // top-right.
    std::unique_ptr<CSurface> image = MakeGradient(5, 3);
    const uint32_t topLeft = *image->GetPixel(0, 0), topRight = *image->GetPixel(4, 0),
                   bottomLeft = *image->GetPixel(0, 2);
    struct Case {
        uint16_t kind;
        const char16_t* text;
        int width;
        uint32_t newTopLeft;
    } cases[] = {
        { 1, u"-90도 회전", 3, topRight },
        { 2, u"+90도 회전", 3, bottomLeft },
        { 3, u"좌우반전", 5, topRight },
        { 4, u"상하반전", 5, bottomLeft },
        { 7, u"", 3, bottomLeft }, // any other kind turns clockwise
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto p = Property<CRotationProperty>(21);
        p->SetValue(c.kind);
        EXPECT_EQ(p->ToText(), c.text);
        // Kind 7 is stored as given and not replaced by a known one; it has no text, and the
        // effect falls back to clockwise.
        EXPECT_EQ(p->Slot(1).ushortValue, c.kind);
        CRotationEffect effect(nullptr, p);
        std::unique_ptr<CSurface> out = Applied(effect, *image);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->GetWidth(), c.width);
        EXPECT_EQ(*out->GetPixel(0, 0), c.newTopLeft);
    }
    // With equal corners, the pixel check could not tell a mirrored picture from an unchanged one.
    EXPECT_NE(topLeft, topRight);
    EXPECT_EQ(CRotationProperty().GetKind(), CRotationProperty::kClockwise);
}

TEST(CatalogueGeometryTest, FreeRotationRangeValuesAndBackground)
{
    LogCapture log;
    auto p = Property<CTinyRotationProperty>(22);
    p->SetValue(10, 0x00FF00, false);
    // Angle, colour and keep-size flag are accepted or refused together: with an angle outside
    // -360 to 360, or NaN, the earlier 10, green and false all remain. NaN fails every ordered
    // comparison, so a plain test for too small or too large would let it in.
    for (double refused : { -360.5, 360.01, 1000.0, std::nan("") }) {
        p->SetValue(refused, 0x0000FF, true);
        EXPECT_EQ(p->GetAngle(), 10);
        EXPECT_EQ(p->GetBackground(), 0x00FF00u);
        EXPECT_FALSE(p->GetKeepSize());
    }
    EXPECT_TRUE(log.Has(u"값 설정 범위 초과. 범위 : -360 ~ 360 설정된 값 :  회전 각도 : -360.5"));
    for (double accepted : { -360.0, 360.0 }) {
        p->SetValue(accepted, 0x0000FF, true);
        EXPECT_EQ(p->GetAngle(), accepted);
    }
    p->SetValue(7.5, 0x102030, false);
    // The colour has red in its lowest byte: 0x102030 is red 0x30 = 48, green 0x20 = 32 and blue
    // 0x10 = 16.
    EXPECT_EQ(ValuesOf(*p), R"([{"double":7.5},{"color":{"blue":16,"green":32,"red":48}},{"bool":false}])");
    CEffectItem plain;
    p->CopyTo(plain);
    CTinyRotationProperty back;
    plain.CopyTo(back);
    EXPECT_EQ(back.Restore(), 1);
    EXPECT_EQ(back.GetAngle(), 7.5);
    EXPECT_EQ(back.GetBackground(), 0x102030u);
    EXPECT_FALSE(back.GetKeepSize());

    // Angle 0 draws the picture where it was, odd sizes included, whichever way it is scaled.
    std::unique_ptr<CSurface> odd = MakeGradient(101, 61);
    for (bool keep : { true, false }) {
        SCOPED_TRACE(keep);
        auto still = Property<CTinyRotationProperty>(22);
        still->SetValue(0, 0x0000FF, keep);
        CTinyRotationEffect effect(nullptr, still);
        std::unique_ptr<CSurface> out = Applied(effect, *odd);
        ASSERT_TRUE(out);
        // With odd sides the centre lies in the middle of a pixel, so a rotation centre half a
        // pixel off would shift or blur the picture even at angle 0.
        EXPECT_TRUE(SamePixels(*out, *odd));
    }
    // Kept in size, a turned picture leaves its corners to the opaque background colour.
    auto turned = Property<CTinyRotationProperty>(22);
    turned->SetValue(10, 0x0000FF, true);
    CTinyRotationEffect effect(nullptr, turned);
    std::unique_ptr<CSurface> out = Applied(effect, *odd);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetWidth(), 101);
    // The property has red in its low byte, the pixel has it above green and blue with alpha on
    // top, so 0x0000FF becomes 0xFFFF0000. Two opposite corners are sampled, both uncovered by the
    // turn of 10 degrees.
    EXPECT_EQ(*out->GetPixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(*out->GetPixel(100, 60), 0xFFFF0000u);
    // An angle restored from a stored step is checked before it is used.
    for (double stored : { 400.0, std::nan(""), -HUGE_VAL }) {
        CTinyRotationProperty restored;
        restored.Slot(1).doubleValue = stored;
        // Restore's answer is not looked at; the refusal shows when the effect is applied. Falling
        // back to the default angle 0 would have returned the picture unchanged, so the null below
        // rules that out.
        restored.Restore();
        CTinyRotationEffect unusable(nullptr, std::make_shared<CTinyRotationProperty>(restored));
        EXPECT_EQ(Applied(unusable, *odd), nullptr) << stored;
    }
    // Covering, no background shows.
    turned->SetValue(10, 0x0000FF, false);
    // The effect still shares this property, so the keep-size flag changed just above applies to
    // this run.
    out = Applied(effect, *odd);
    ASSERT_TRUE(out);
    EXPECT_NE(*out->GetPixel(0, 0), 0xFFFF0000u);
    EXPECT_NE(*out->GetPixel(100, 60), 0xFFFF0000u);
}

// Colour corrections.

TEST(CatalogueCorrectionTest, DefaultsValuesAndRangeLog)
{
    LogCapture log;
    struct Case {
        int id;
        std::string defaults;
    } cases[] = {
        { 102, R"([{"ushort":5000}])" }, { 103, R"([{"int":0}])" }, { 104, R"([{"int":-100}])" },
        { 105, R"([{"int":0}])" }, { 106, R"([{"int":0}])" }, { 107, R"([{"int":0}])" }, { 108, "[]" },
    };
    // Red-eye removal has settings but writes none into a step: its array stays empty and
    // WriteValue answers 0, where the other ids in the table answer 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::unique_ptr<CEffectItem> p = Catalogue().Create(c.id);
        EXPECT_EQ(ValuesOf(*p), c.defaults);
        Json::Value values(Json::arrayValue);
        EXPECT_EQ(p->WriteValue(values), c.id == 108 ? 0 : 1);
    }
    auto brightness = Property<CBrightnessProperty>(103);
    brightness->SetValue(40);
    // A refused value changes neither the field nor the slot. If the slot took the 101, CopyTo
    // would carry it into a stored step while the property still showed 40.
    EXPECT_FALSE(brightness->SetValue(101));
    EXPECT_EQ(brightness->GetValue(), 40);
    EXPECT_EQ(brightness->Slot(1).intValue, 40);
    EXPECT_TRUE(log.Has(u"값 설정 범위 초과. 범위 : -100 ~ 100 설정된 값 : 101"));
    EXPECT_EQ(CSharpenProperty().ToText(), u"0");
    auto sharpen = Property<CSharpenProperty>(107);
    sharpen->SetValue(-7);
    EXPECT_EQ(sharpen->ToText(), u"-7");

    // Red-eye: threshold and lightness 0..255, the colour unchecked.
    auto redEye = Property<CRemoveRedeyeProperty>(108);
    struct RedEye {
        uint32_t threshold;
        int32_t lightness;
        bool accepted;
    } redEyes[] = { { 0, 0, true }, { 255, 255, true }, { 256, 10, false }, { 10, -1, false }, { 10, 256, false } };
    for (const RedEye& r : redEyes) {
        SCOPED_TRACE(r.threshold);
        // Valid settings go in first, so a refusal can be told from an acceptance: after 256 or -1
        // all three must be the old ones, the colour included, although the colour itself has no
        // limits.
        redEye->SetValue(0x123456, 7, 8);
        redEye->SetValue(0xABCDEF, r.threshold, r.lightness);
        EXPECT_EQ(redEye->GetThreshold(), r.accepted ? r.threshold : 7u);
        EXPECT_EQ(redEye->GetLightness(), r.accepted ? r.lightness : 8);
        EXPECT_EQ(redEye->GetColour(), r.accepted ? 0xABCDEFu : 0x123456u);
        EXPECT_EQ(redEye->Slot(2).uintValue, redEye->GetThreshold());
    }
    EXPECT_TRUE(log.Has(u"설정된 값 :  uThreshold : 256 nLightness : 10"));
    EXPECT_EQ(redEye->ToText(), u"");
}

TEST(CatalogueCorrectionTest, RedEyeRemovalAlwaysRunsWithItsOwnSettings)
{
    auto property = Property<CRemoveRedeyeProperty>(108);
    // These settings do not survive a run: applying the effect puts colour 0, threshold 150 and
    // lightness 100 into the shared property itself, as the checks further down show.
    property->SetValue(0xFFFFFF, 3, 4);
    CRemoveRedeyeEffect effect(nullptr, property, false);
    // The last constructor argument picks the strategy: false gives CApplyEffectPartLeadTools,
    // true gives CApplyEffectFromLayer.
    EXPECT_NE(dynamic_cast<CApplyEffectPartLeadTools*>(&effect.GetApplyEffectAlgorithm()), nullptr);
    EXPECT_NE(dynamic_cast<CApplyEffectFromLayer*>(
                  &CRemoveRedeyeEffect(nullptr, property, true).GetApplyEffectAlgorithm()),
        nullptr);
    // A red eye on grey: the whole picture is searched, the red turns dark.
    std::unique_ptr<CSurface> image = MakeFilled(12, 12, 0xFF808080);
    *image->GetPixel(6, 6) = 0xFFF01010;
    EXPECT_EQ(effect.ApplyEffect(image->GetBuffer(), imaging::Progress()), LT_SUCCESS);
    EXPECT_EQ(property->GetColour(), 0u);
    EXPECT_EQ(property->GetThreshold(), 150u);
    EXPECT_EQ(property->GetLightness(), 100);
    // The red byte must end up below the 0xF0 set below it for this test's eye pixel; how far
    // below is left open. The grey pixel checked next must stay exactly as it was, so the
    // correction may not spill over.
    EXPECT_LT((*image->GetPixel(6, 6) >> 16) & 0xFF, 0xF0u);
    EXPECT_EQ(*image->GetPixel(1, 1), 0xFF808080u);
}

TEST(CatalogueCorrectionTest, EachCorrectionMovesThePictureItsOwnWay)
{
    // Red 0x80, green 0x60, blue 0x40.
    std::unique_ptr<CSurface> image = MakeFilled(8, 8, 0xFF806040);
    // Works for an id whose property derives from CRangeProperty; the cast is unchecked, so an id
    // of another kind must not be passed.
    auto range = [](int id, int value) {
        auto p = std::shared_ptr<CRangeProperty>(static_cast<CRangeProperty*>(Catalogue().Create(id).release()));
        p->SetValue(value);
        return p;
    };
    auto warmest = Property<CColorTemperatureProperty>(102);
    warmest->SetValue(9300);
    struct Case {
        const char* name;
        std::shared_ptr<CStateEffectFunction> effect;
        // Only directions are checked, not amounts. For contrast, 0x80 lies just above the middle
        // and must rise, while 0x40 lies below it and must fall; 9300 must lower red and raise
        // blue.
        std::function<bool(int red, int green, int blue)> moved;
    } cases[] = {
        { "brightness up", std::make_shared<CBrightnessEffect>(nullptr, range(103, 50)),
            [](int r, int g, int b) { return r > 0x80 && g > 0x60 && b > 0x40; } },
        { "contrast spreads from the middle", std::make_shared<CColorContrastEffect>(nullptr, range(105, 60)),
            [](int r, int, int b) { return r > 0x80 && b < 0x40; } },
        { "no saturation is grey", std::make_shared<CColorSaturationEffect>(nullptr, range(106, -100)),
            [](int r, int g, int b) { return r == g && g == b; } },
        { "level up lightens", std::make_shared<CColorLevelEffect>(nullptr, range(104, 100)),
            [](int, int g, int) { return g > 0x60; } },
        { "9300 K cools", std::make_shared<CColorTemperatureEffect>(nullptr, warmest),
            [](int r, int, int b) { return r < 0x80 && b > 0x40; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CSurface> out = Applied(*c.effect, *image);
        ASSERT_TRUE(out);
        // The picture is one flat colour, so a single inner pixel stands for all of it; the shifts
        // take red, green and blue out of the ARGB word.
        const uint32_t p = *out->GetPixel(4, 4);
        EXPECT_TRUE(c.moved(int(p >> 16) & 0xFF, int(p >> 8) & 0xFF, int(p) & 0xFF)) << std::hex << p;
    }
}

TEST(CatalogueCorrectionTest, FailuresAreLoggedUnlessStopped)
{
    LogCapture log;
    std::unique_ptr<CSurface> image = MakeGradient(64, 64);
    // A buffer without pixels forces a real failure, since a valid picture with default values
    // would succeed and log nothing.
    const imaging::PixelBuffer none {};
    CBrightnessEffect brightness(nullptr, Property<CBrightnessProperty>(103));
    const int failed = brightness.ApplyEffect(none, imaging::Progress());
    EXPECT_NE(failed, LT_SUCCESS);
    EXPECT_TRUE(log.Has(u"CBrightnessEffect::ApplyEffect(): Logging: 효과 적용 실패. 실패 에러 번호 : " + DecimalText(failed)));
    EXPECT_TRUE(log.Has(u"ColorCorrection.cpp("));
    // Cleared so that the next match has to come from the temperature effect and not from the
    // brightness failure.
    log.Clear();
    CColorTemperatureEffect temperature(nullptr, Property<CColorTemperatureProperty>(102));
    EXPECT_NE(temperature.ApplyEffect(none, imaging::Progress()), LT_SUCCESS);
    EXPECT_TRUE(log.Has(u"CColorTemperatureEffect::ApplyEffect(): Logging: 색상온도 효과 적용 실패. 실패 에러 번호 : "));
    // Filters and geometry name their own function too.
    CMosaicEffect mosaic(nullptr, Property<CMosaicProperty>(202));
    EXPECT_NE(mosaic.ApplyEffect(none, imaging::Progress()), LT_SUCCESS);
    EXPECT_TRUE(log.Has(u"CMosaicEffect::ApplyEffect(): Logging: 효과 적용 실패. 실패 에러 번호 : "));
    auto outside = Property<CCutProperty>(10);
    // The rectangle starts at 100 in a 64 x 64 picture, so no part of it lies inside and there is
    // nothing to cut.
    outside->SetRect({ 100, 100, 120, 120 });
    CCutEffect cut(nullptr, outside);
    EXPECT_EQ(cut.ApplyEffectImage(*image, imaging::Progress()), nullptr);
    EXPECT_TRUE(log.Has(u"GeometryEffects.cpp("));
    EXPECT_TRUE(log.Has(u"CCutEffect::ApplyEffectImage(): Logging: 효과 적용 실패. 실패 에러 번호 : "));
    // A stop is no failure to log.
    log.Clear();
    // Answering false at the first report stops the run. A stop has its own code,
    // LTERR_USER_ABORT, and the log must stay empty, so callers can tell it from a failed effect.
    const imaging::Progress stop([](int32_t) { return false; });
    EXPECT_EQ(brightness.ApplyEffect(image->GetBuffer(), stop), LTERR_USER_ABORT);
    EXPECT_TRUE(log.Lines().empty());
    // A property of another class is no value to apply.
    CBrightnessEffect mismatched(nullptr, Property<CColorContrastProperty>(105));
    // Contrast and brightness are both range properties holding an int, so a looser check would
    // let the contrast value pass as brightness; the effect has to insist on its own class.
    EXPECT_NE(mismatched.ApplyEffect(image->GetBuffer(), imaging::Progress()), LT_SUCCESS);
}

// Filters.

TEST(CatalogueFilterTest, DefaultsAndValues)
{
    struct Case {
        int id;
        std::string defaults;
        std::u16string text;
    } cases[] = {
        { 201, R"([{"uint":90}])", u"90" }, { 202, R"([{"uint":10}])", u"10" },
        { 203, R"([{"uint":300},{"uint":0}])", u"300" }, { 204, R"([{"uint":0}])", u"0" },
        { 205, R"([{"uint":35}])", u"35" }, { 206, R"([{"uint":35}])", u"35" },
        { 207, R"([{"uint":30},{"uint":1},{"point":{"x":0,"y":0}}])", u"30" }, { 208, R"([{"uint":15}])", u"15" },
        { 209, R"([{"uint":22}])", u"22" }, { 210, R"([{"int":1}])", u"1" }, { 211, "[]", u"" }, { 212, "[]", u"" },
    };
    // Noise is the odd row: its default 300 lies above the 100 that SetValue accepts, so it cannot
    // be set again that way once changed. Sepia and invert have no values but still answer 1 from
    // both calls, unlike red-eye removal.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::unique_ptr<CEffectItem> p = Catalogue().Create(c.id);
        EXPECT_EQ(ValuesOf(*p), c.defaults);
        EXPECT_EQ(p->ToText(), c.text);
        Json::Value values(Json::arrayValue);
        EXPECT_EQ(p->WriteValue(values), 1);
        EXPECT_EQ(p->Restore(), 1);
    }
    LogCapture log;
    auto mosaic = Property<CMosaicProperty>(202);
    mosaic->SetValue(21);
    EXPECT_TRUE(log.Has(u"값 설정 범위 초과. 범위 : 1 ~ 20 설정된 값 : 21"));
    EXPECT_EQ(mosaic->GetValue(), 10);
    // Noise: the amount up to 100; a channel outside 0..3 keeps the one before.
    auto noise = Property<CNoiseProperty>(203);
    // Amount and channel are judged differently. A channel of 4 is dropped while the 40 beside it
    // is taken, leaving 40 and 3; an amount of 101 refuses the whole call, so the valid channel 0
    // given with it is not taken either.
    noise->SetValue(100, 3);
    noise->SetValue(40, 4);
    EXPECT_EQ(noise->GetAmount(), 40u);
    EXPECT_EQ(noise->GetChannel(), 3u);
    EXPECT_EQ(ValuesOf(*noise), R"([{"uint":40},{"uint":3}])");
    noise->SetValue(101, 0);
    EXPECT_EQ(noise->GetChannel(), 3u);
    EXPECT_TRUE(log.Has(u"범위 : 0 ~ 100 설정된 값 : 101"));
    // Zoom blur: the size alone is set; the rest comes back from the slots.
    auto zoom = Property<CZoomBlurProperty>(207);
    zoom->SetValue(0);
    zoom->SetValue(101);
    EXPECT_EQ(zoom->GetSize(), 30u);
    zoom->SetValue(100);
    CZoomBlurProperty stored;
    zoom->CopyTo(stored);
    // CopyTo brought the size 100 into the slots. Strength and centre are then changed there
    // directly, and Restore has to read all three, not the size alone.
    stored.Slot(2).uintValue = 4;
    stored.Slot(3).pointValue = { 7, 9 };
    EXPECT_EQ(stored.Restore(), 1);
    EXPECT_EQ(ValuesOf(stored), R"([{"uint":100},{"uint":4},{"point":{"x":7,"y":9}}])");
    EXPECT_EQ(stored.GetCentre().y, 9);
}

TEST(CatalogueFilterTest, StoredValuesOutsideTheirRangeAreRefusedOnRestore)
{
    LogCapture log;
    struct Case {
        int id;
        int64_t stored;
        std::string restored;
    } cases[] = {
        { 202, 0, R"([{"uint":10}])" }, // mosaic tiles 1..20: the default stays
        { 202, 21, R"([{"uint":10}])" },
        { 202, 20, R"([{"uint":20}])" },
        { 208, 200, R"([{"uint":200}])" },
        { 208, 201, R"([{"uint":15}])" },
        { 103, -101, R"([{"int":0}])" },
        { 104, INT32_MAX, R"([{"int":-100}])" },
        { 104, 100, R"([{"int":100}])" },
        { 210, -100, R"([{"int":-100}])" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.stored);
        std::unique_ptr<CEffectItem> p = Catalogue().Create(c.id);
        // The number goes into both fields because the rows mix signed and unsigned properties:
        // mosaic writes a uint, brightness an int.
        p->Slot(1).intValue = int32_t(c.stored);
        p->Slot(1).uintValue = uint32_t(c.stored);
        // Restore answers 1 even when it refuses the stored value, so the refusal shows only in
        // the log and in the value that stays in force.
        EXPECT_EQ(p->Restore(), 1);
        EXPECT_EQ(ValuesOf(*p), c.restored);
        // The slot agrees with what is in force.
        CEffectItem plain;
        p->CopyTo(plain);
        std::unique_ptr<CEffectItem> again = Catalogue().Create(c.id);
        plain.CopyTo(*again);
        again->Restore();
        EXPECT_EQ(ValuesOf(*again), c.restored);
    }
    EXPECT_TRUE(log.Has(u"범위 : 1 ~ 20 설정된 값 : 21"));
    // Noise: its out-of-range default comes back, other amounts above 100 do not.
    struct Noise {
        uint32_t stored, amount;
    } noises[] = { { 300, 300 }, { 100, 100 }, { 101, 300 }, { 4000000000u, 300 } };
    for (const Noise& n : noises) {
        CNoiseProperty p;
        // 300 passes because it is the default, although SetValue stops at 100, while 101 falls
        // back to 300. The slot is corrected too, so a further copy carries the amount in force.
        p.Slot(1).uintValue = n.stored;
        p.Restore();
        EXPECT_EQ(p.GetAmount(), n.amount) << n.stored;
        EXPECT_EQ(p.Slot(1).uintValue, n.amount);
    }
    // Zoom blur: the size 1..100.
    for (uint32_t size : { 0u, 101u, 50u }) {
        CZoomBlurProperty p;
        p.Slot(1).uintValue = size;
        p.Restore();
        EXPECT_EQ(p.GetSize(), size == 50 ? 50u : 30u) << size;
    }
}

TEST(CatalogueFilterTest, ArgumentsThatShapeThePicture)
{
    std::unique_ptr<CSurface> image = MakeGradient(48, 40);
    // A bright 8 x 8 square on the gradient gives the filters that work on edges, emphasis and
    // pencil, a sharp border to find.
    for (int y = 16; y < 24; ++y)
        for (int x = 16; x < 24; ++x)
            *image->GetPixel(x, y) = 0xFFF0F0F0u;
    auto emphasis = [&](int strength) {
        auto p = Property<CEmphasisProperty>(206);
        p->SetValue(strength);
        CEmphasisEffect e(nullptr, p);
        return Applied(e, *image);
    };
    // The strength is halved with truncation: 34 and 35 are one setting, 36 another.
    EXPECT_TRUE(SamePixels(*emphasis(34), *emphasis(35)));
    // Halved, 34 and 35 both give 17, while 36 gives 18.
    EXPECT_FALSE(SamePixels(*emphasis(35), *emphasis(36)));
    // Noise channels 0 to 3 each give their own grain; the stored channel is used.
    std::set<std::string> grains;
    for (uint32_t channel : { 0u, 1u, 2u, 3u }) {
        auto p = Property<CNoiseProperty>(203);
        p->SetValue(60, channel);
        CNoiseEffect e(nullptr, p);
        std::unique_ptr<CSurface> out = Applied(e, *image);
        ASSERT_TRUE(out);
        // The encoded pictures go into a set, where equal ones collapse, so four entries at the
        // end mean that no two channels gave the same grain.
        grains.insert(PngBytes(*out));
    }
    EXPECT_EQ(grains.size(), 4u);
    // A stored channel outside 0..3 is channel 0.
    auto wideChannel = Property<CNoiseProperty>(203);
    wideChannel->SetValue(60, 0);
    // Written to the slot because SetValue would keep the earlier channel. Restore lets the 7
    // through and the property reports it; it is the effect that falls back to channel 0 when it
    // runs.
    wideChannel->Slot(2).uintValue = 7;
    wideChannel->Restore();
    EXPECT_EQ(wideChannel->GetChannel(), 7u);
    CNoiseEffect outside(nullptr, wideChannel);
    std::unique_ptr<CSurface> grain = Applied(outside, *image);
    ASSERT_TRUE(grain);
    auto channel0 = Property<CNoiseProperty>(203);
    channel0->SetValue(60, 0);
    CNoiseEffect zeroChannel(nullptr, channel0);
    // Comparing two separate runs works only because the grain repeats for the same amount and
    // channel.
    EXPECT_TRUE(SamePixels(*grain, *Applied(zeroChannel, *image)));
    // Warmth 0 still runs its record: the red weight of 100 with 10 % of green and blue.
    auto warm = Property<CWarmProperty>(204);
    CWarmEffect zero(nullptr, warm);
    std::unique_ptr<CSurface> warmed = Applied(zero, *image);
    ASSERT_TRUE(warmed);
    EXPECT_FALSE(SamePixels(*warmed, *image));
    // The pencil draws the edges dark on white, in grey; strength 0 leaves only white.
    auto pencil = [&](int strength) {
        auto p = Property<CPencilSketchProperty>(201);
        p->SetValue(strength);
        CPencilSketchEffect e(nullptr, p);
        return Applied(e, *image);
    };
    std::unique_ptr<CSurface> sketch = pencil(90);
    ASSERT_TRUE(sketch);
    // (16, 20) lies on the left border of the bright square and (40, 5) well away from it, so the
    // first must come out darker than the second.
    const uint32_t edge = *sketch->GetPixel(16, 20), plain = *sketch->GetPixel(40, 5);
    EXPECT_EQ((edge >> 16) & 0xFF, edge & 0xFF);
    EXPECT_EQ((edge >> 8) & 0xFF, edge & 0xFF);
    EXPECT_LT(edge & 0xFF, plain & 0xFF);
    EXPECT_TRUE(SamePixels(*pencil(0), *MakeFilled(48, 40, 0xFFFFFFFF)));
    // Soft focus spreads an edge (black left half, white right half) further the stronger it is.
    std::unique_ptr<CSurface> halves = MakeFilled(48, 40, 0xFF000000);
    for (int y = 0; y < 40; ++y)
        for (int x = 24; x < 48; ++x)
            *halves->GetPixel(x, y) = 0xFFFFFFFFu;
    // Reads column 21, three columns left of the border at 24, where the input is black, so any
    // brightness there has spread from the white half. A refused run answers 0 and fails the first
    // check below.
    auto soften = [&](int strength) {
        auto p = Property<CSoftFocusProperty>(205);
        p->SetValue(strength);
        CSoftFocusEffect e(nullptr, p);
        std::unique_ptr<CSurface> out = Applied(e, *halves);
        return out ? *out->GetPixel(21, 20) & 0xFF : 0u;
    };
    EXPECT_GT(soften(20), 0u);
    EXPECT_GT(soften(60), soften(20));
    // Lomo darkens towards the corners, around the picture's centre.
    auto lomo = Property<CLomoProperty>(209);
    lomo->SetValue(60);
    CLomoEffect vignette(nullptr, lomo);
    // Odd sides give the picture a true middle pixel, (20, 15), equally far from all four corners,
    // and a single colour means that any difference comes from the effect.
    std::unique_ptr<CSurface> flat = MakeFilled(41, 31, 0xFF909090);
    std::unique_ptr<CSurface> lomoed = Applied(vignette, *flat);
    ASSERT_TRUE(lomoed);
    const uint32_t centre = *lomoed->GetPixel(20, 15) & 0xFF;
    for (POINT corner : { POINT { 0, 0 }, POINT { 40, 0 }, POINT { 0, 30 }, POINT { 40, 30 } })
        EXPECT_LT(*lomoed->GetPixel(corner.x, corner.y) & 0xFF, centre);
    EXPECT_EQ(*lomoed->GetPixel(0, 0), *lomoed->GetPixel(40, 30));
    // Sepia and invert replay from a step without values.
    CEffectItem sepia;
    sepia.SetId(211);
    auto restored = Catalogue().Create(211);
    // The step has an id and no values. CopyTo overwrites the item's data, not the object's class,
    // so Restore and the effect still see a sepia property.
    sepia.CopyTo(*restored);
    EXPECT_EQ(restored->Restore(), 1);
    CSepiaEffect tinted(nullptr, std::shared_ptr<CEffectItem>(std::move(restored)));
    std::unique_ptr<CSurface> brown = Applied(tinted, *image);
    ASSERT_TRUE(brown);
    // This pixel lies inside the bright square, where all three channels started at 0xF0, so more
    // red than blue can only be the tint.
    const uint32_t p = *brown->GetPixel(20, 20);
    EXPECT_GT((p >> 16) & 0xFF, p & 0xFF);
}

} // namespace
} // namespace editor::test

namespace editor::test {
namespace {

TEST(CatalogueCorrectionTest, ContrastAndSaturationStepsAreTenthsOfTheirScale)
{
    // Red 0x80, green 0x60, blue 0x40. A step of the panel is ten of the pixel operation's
    // thousandths: contrast 60 stretches by 1000 / 400 around 127.5; saturation 50 moves each
    // channel half as far again from the grey 102.
    std::unique_ptr<CSurface> image = MakeFilled(4, 4, 0xFF806040);
    auto range = [](int id, int value) {
        auto p = std::shared_ptr<CRangeProperty>(static_cast<CRangeProperty*>(Catalogue().Create(id).release()));
        p->SetValue(value);
        return p;
    };
    struct Case {
        const char* name;
        std::shared_ptr<CStateEffectFunction> effect;
        // Contrast takes 128 to 127.5 + 0.5 x 2.5 = 128.75, stored as 0x81; 96 becomes 48.75,
        // stored as 0x31; 64 would be -31.25 and stops at 0. Saturation takes 128 to 102 + 26 x
        // 1.5 = 141, 96 to 93 and 64 to 45, which are 0x8D, 0x5D and 0x2D.
        uint32_t pixel;
    } cases[] = {
        { "contrast 60", std::make_shared<CColorContrastEffect>(nullptr, range(105, 60)), 0xFF813100u },
        { "saturation 50", std::make_shared<CColorSaturationEffect>(nullptr, range(106, 50)), 0xFF8D5D2Du },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CSurface> out = Applied(*c.effect, *image);
        ASSERT_TRUE(out);
        EXPECT_EQ(*out->GetPixel(2, 2), c.pixel) << std::hex << *out->GetPixel(2, 2);
    }
}

} // namespace
} // namespace editor::test
