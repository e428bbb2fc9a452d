/*
 * Runs the camera presets, ids 213 to 228, through the effect that applies them, and checks what a
 * stored step and the filter's record receive. Preset makes a typed property from the catalogue,
 * Values reads its index and three parameters back as JSON, and CVeloraCameraEffect turns the
 * property into a new picture or null. The last test takes the longer path, from a quick-edit file
 * through the factory onto a canvas, and compares the result with a fresh run.
 */
#include "EditorCoreFixture.h"

#include "Effect/ApplyEffectAlgorithm.h"
#include "Effect/EffectItemFactory.h"
#include "Effect/Filter/VeloraCameraEffect.h"
#include "ObjectManager/CQuickEditMgr.h"
#include "winutf.h"

#include <json/json.h>

namespace editor::test {
namespace {

std::shared_ptr<CVeloraCameraProperty> Preset(int id)
{
    std::unique_ptr<CEffectItem> item = EffectItemFactory::GetInstance().Create(id);
    auto* typed = dynamic_cast<CVeloraCameraProperty*>(item.get());
    if (!typed)
        return nullptr;
    // The cast comes first so that an item of another class is still freed by the unique_ptr;
    // ownership leaves it only when the shared_ptr takes over.
    item.release();
    return std::shared_ptr<CVeloraCameraProperty>(typed);
}

std::vector<int> Values(const CVeloraCameraProperty& property)
{
    Json::Value array(Json::arrayValue);
    EXPECT_EQ(property.WriteValue(array), 1);
    std::vector<int> values;
    for (const Json::Value& v : array) {
        // Each entry must hold an int and nothing else, so a value written under another type name
        // fails here.
        EXPECT_EQ(v.getMemberNames(), std::vector<std::string> { "int" });
        values.push_back(v["int"].asInt());
    }
    return values;
}

// The table itself (names, filters, parameters) is the catalogue's; here each preset runs.
TEST(CameraPresetTest, EveryPresetRunsItsFilterThroughTheNewImageStrategy)
{
    const std::unique_ptr<CSurface> image = MakeGradient(32, 24);
    for (int id = 213; id <= 228; ++id) {
        SCOPED_TRACE(id);
        auto property = Preset(id);
        ASSERT_TRUE(property);
        EXPECT_EQ(property->ToText(), property->GetName());
        const std::vector<int> values = Values(*property);
        ASSERT_EQ(values.size(), 4u);
        EXPECT_EQ(values[0], property->GetIndex());
        CVeloraCameraEffect effect(nullptr, property);
        EXPECT_EQ(effect.GetName(), property->GetName());
        EXPECT_EQ(effect.GetText(), u"");
        ASSERT_NE(dynamic_cast<CApplyEffectGdiPlus*>(&effect.GetApplyEffectAlgorithm()), nullptr);
        // RunChain consumes the surface it is given, so each preset gets its own clone and starts
        // from the same gradient.
        std::unique_ptr<CSurface> out = effect.GetApplyEffectAlgorithm().RunChain(image->Clone(), effect.GetChain(), nullptr);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->GetWidth(), 32);
        EXPECT_EQ(out->GetHeight(), 24);
    }
    // 212 does exist, but as another class, so the cast refuses it; 229 has no property at all.
    EXPECT_EQ(Preset(212), nullptr);
    EXPECT_EQ(Preset(229), nullptr);
}

TEST(CameraPresetTest, RestoreTakesTheSlotsOnlyWhenTheFirstIsSet)
{
    auto tile = Preset(228);
    ASSERT_TRUE(tile);
    tile->Slot(1).intValue = 0;
    // With 0 in slot 1 this 99 is ignored and the preset's own 15 stays; a nonzero slot 1, the 7
    // below, brings in all four slots.
    tile->Slot(2).intValue = 99;
    EXPECT_EQ(tile->Restore(), 1);
    EXPECT_EQ(Values(*tile), (std::vector<int> { 0, 15, 0, 0 }));
    tile->Slot(1).intValue = 7;
    tile->Slot(2).intValue = 1;
    tile->Slot(3).intValue = -2;
    tile->Slot(4).intValue = 3;
    EXPECT_EQ(tile->Restore(), 1);
    EXPECT_EQ(Values(*tile), (std::vector<int> { 7, 1, -2, 3 }));
}

TEST(CameraPresetTest, TheFilterRecordPointsAtTheSurfacesPixels)
{
    CVeloraCameraProperty property(12, 4, 5, 6);
    const camfilter::CameraFilterParams none = property.FillFilterParams(nullptr);
    EXPECT_EQ(none.index, 0);
    EXPECT_EQ(none.source, nullptr);
    EXPECT_EQ(none.destination, nullptr);
    EXPECT_EQ(none.width + none.height + none.sourceStride + none.destinationStride + none.p1 + none.p2 + none.p3, 0);
    auto image = MakeGradient(9, 7);
    // A view has the stride of the picture it is cut from.
    std::unique_ptr<CSurface> view = image->SubView({ 2, 1, 7, 4 });
    ASSERT_TRUE(view);
    // The view is 5 x 3 pixels, from 7 - 2 and 4 - 1, yet its rows lie as far apart as those of
    // the picture 9 pixels wide. A filter stepping by the view's width would hit the wrong pixels.
    const camfilter::CameraFilterParams p = property.FillFilterParams(view.get());
    EXPECT_EQ(p.index, 12);
    EXPECT_EQ(p.source, view->GetBits());
    EXPECT_EQ(p.destination, view->GetBits());
    EXPECT_EQ(p.width, 5);
    EXPECT_EQ(p.height, 3);
    EXPECT_EQ(p.sourceStride, image->GetStride());
    EXPECT_EQ(p.destinationStride, image->GetStride());
    EXPECT_EQ(std::vector<int>({ p.p1, p.p2, p.p3 }), std::vector<int>({ 4, 5, 6 }));
}

TEST(CameraPresetTest, AFilterThatDoesNotRunGivesNoPicture)
{
    auto image = MakeGradient(16, 16);
    // An index the library has no filter for.
    CVeloraCameraEffect missing(nullptr, std::make_shared<CVeloraCameraProperty>(99, 0, 0, 0));
    EXPECT_EQ(missing.ApplyEffectImage(*image, imaging::Progress()), nullptr);
    // A property of another effect.
    CVeloraCameraEffect other(nullptr, EffectItemFactory::GetInstance().Create(212));
    EXPECT_EQ(other.ApplyEffectImage(*image, imaging::Progress()), nullptr);
    // A stop answered in a report ends the run with no picture; the source is untouched.
    image = MakeGradient(64, 64);
    const std::unique_ptr<CSurface> before = image->Clone();
    CVeloraCameraEffect tile(nullptr, Preset(228));
    int reports = 0;
    // The first report raises the count to 1, and 1 < 1 is false, so the run is told to stop at
    // once.
    EXPECT_EQ(tile.ApplyEffectImage(*image, imaging::Progress([&](int32_t) { return ++reports < 1; })), nullptr);
    EXPECT_GE(reports, 1);
    EXPECT_TRUE(SamePixels(*image, *before));
}

TEST_F(EditorCoreTest, AStoredTilePresetRunsAsTheFreshOne)
{
    // The tile preset as the quick-edit file keeps it: index 0 in slot 1 leaves the preset's values.
    glimmora::test::WriteFile(m_env.dataHome() / "q.json",
        R"([{"name":"t","data":[{"id":228,"value":[{"int":0},{"int":15},{"int":0},{"int":0}]}]}])");
    ObjectManager::CQuickEditMgr store(win32::FromUtf8((m_env.dataHome() / "q.json").string()));
    ASSERT_EQ(store.GetAll().count(u"t"), 1u);
    const CEffectItem& stored = store.GetAll().at(u"t")[0];
    auto canvas = OpenCanvas(MakeGradient(32, 24));
    const bool redraw = true;
    EXPECT_NE(EffectItemFactory::GetInstance().ApplyById(stored, canvas.get(), 228, &redraw), 0);
    CVeloraCameraEffect fresh(nullptr, Preset(228));
    std::unique_ptr<CSurface> expected
        = fresh.GetApplyEffectAlgorithm().RunChain(MakeGradient(32, 24), fresh.GetChain(), nullptr);
    ASSERT_TRUE(expected);
    // Guards the comparison below: a filter that changed nothing would make both pictures equal
    // without showing that the preset ran.
    EXPECT_FALSE(SamePixels(*expected, *MakeGradient(32, 24)));
    EXPECT_TRUE(SamePixels(*canvas->GetFirstLayerSurface(), *expected));
}

} // namespace
} // namespace editor::test
