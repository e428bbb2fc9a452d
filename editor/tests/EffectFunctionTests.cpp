/*
 * Runs effect functions against a canvas that notes what it is told, and checks the notices, the
 * pixels and the two histories after each run. A function asks its canvas for progress and
 * cancellation, while its apply strategy decides which picture the run starts from and what is
 * kept. Whole-image previews start from the recorded picture, region runs build on the working
 * copy, and the layer strategy records that copy as it stands. A macro passes the same path with
 * several effects as one step. The run flags are passed by address, so the fixture keeps them as
 * members.
 */
#include "EditorCoreFixture.h"
#include "LogCapture.h"
#include "NoticeCanvas.h"

#include "Action/EditActions.h"
#include "Effect/ApplyEffectAlgorithm.h"
#include "Effect/CMacroCommandFunction.h"
#include "Effect/Composition/GeometryEffects.h"
#include "Effect/Correction/ColorCorrection.h"
#include "Effect/EffectItemFactory.h"
#include "Effect/Filter/FilterEffects.h"
#include "ObjectManager/CHistoryMemento.h"
#include "ltkrn.h"
#include "winuser.h"

namespace editor::test {
namespace {

// Ownership moves from the factory's unique pointer to a shared one. The cast is unchecked, so P
// must match the property the factory makes for this id; an id it does not know ends up as a null
// pointer.
template <typename P> std::shared_ptr<P> NewProperty(int id)
{
    return std::shared_ptr<P>(static_cast<P*>(EffectItemFactory::GetInstance().Create(id).release()));
}

// The result of SetValue is ignored. Brightness takes -100 to 100, and a value outside that range
// would leave the property as it was created.
std::shared_ptr<CBrightnessProperty> BrightnessOf(int value)
{
    auto p = NewProperty<CBrightnessProperty>(103);
    p->SetValue(value);
    return p;
}

class EffectFunctionTest : public EditorCoreTest {
protected:
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    void Open(std::unique_ptr<CSurface> image) { ASSERT_TRUE(m_canvas.OpenImage(u"/photos/a.jpg", std::move(image))); }
    uint32_t Pixel(int x, int y) const { return *m_canvas.GetFirstLayerSurface()->GetPixel(x, y); }
    // Gives null when the current record is of another class, which is why tests assert on it
    // before use. The pointer does not own the record.
    CHistoryMemento* CurrentRecord()
    {
        return dynamic_cast<CHistoryMemento*>(m_canvas.GetRecordHistory()->GetCurrent().get());
    }

    NoticeCanvas m_canvas;
    const bool m_record { true };
    const bool m_preview { false };
    const bool m_redraw { true };
};

TEST_F(EffectFunctionTest, ProgressAnswersCancelOnceAskedAndEverAfter)
{
    Open(MakeGradient(8, 8));
    CInvertEffect effect(&m_canvas, NewProperty<CInvertProperty>(212));
    struct Step {
        int answer;
        bool cancel, cancelled;
    } steps[] = {
        { 0, false, false },
        { 1, true, true },
        { 0, true, true }, // the listener says go on: the function stays cancelled
    };
    for (const Step& s : steps) {
        m_canvas.answer = s.answer;
        // Starts as true, so the false expected in the first step proves that NotifyProgress
        // writes the flag and does not merely leave it alone.
        bool cancel = true;
        effect.NotifyProgress(40, &cancel);
        EXPECT_EQ(cancel, s.cancel);
        EXPECT_EQ(effect.IsCancelled(), s.cancelled);
    }
    // The canvas is asked on each report, even after the function is cancelled; its later answer
    // just no longer matters.
    EXPECT_EQ(m_canvas.percents, (std::vector<int> { 40, 40, 40 }));

    // Without a canvas there is no one to ask: the answer is the function's own.
    CInvertEffect alone(nullptr, NewProperty<CInvertProperty>(212));
    bool cancel = true;
    alone.NotifyProgress(5, &cancel);
    EXPECT_FALSE(cancel);
    // With no canvas the function's own flag is the answer: false before this call, true after it.
    alone.SetCancelled();
    alone.NotifyProgress(6, &cancel);
    EXPECT_TRUE(cancel);

    // The default listener lets every effect go on.
    CEffectHandler handler;
    cancel = true;
    handler.OnEffectProgress(&alone, 7, &cancel);
    EXPECT_FALSE(cancel);
}

TEST_F(EffectFunctionTest, AFunctionCancelledOnceCancelsItsNextRunAtTheFirstReport)
{
    Open(MakeGradient(64, 64));
    auto effect = std::make_shared<CInvertEffect>(&m_canvas, NewProperty<CInvertProperty>(212));
    effect->SetCancelled();
    // The canvas votes to go on, so the cancellation can come only from the flag set before the
    // run.
    m_canvas.answer = 0;
    EXPECT_EQ(effect->Run(&m_record, &m_redraw), nullptr);
    EXPECT_EQ(m_canvas.notices, (std::vector<std::string> { "start", "cancel" }));
    // One report is enough: the run stops at the first answer, before the picture on the canvas
    // changes.
    ASSERT_EQ(m_canvas.percents.size(), 1u);
    EXPECT_EQ(Pixel(3, 3), *MakeGradient(64, 64)->GetPixel(3, 3));
}

TEST_F(EffectFunctionTest, TheBaseFunctionHasNoPixelStepAndFailsQuietly)
{
    Open(MakeFilled(6, 6, 0xFF203040));
    CStateEffectFunction plain(&m_canvas, u"Plain Effect");
    EXPECT_EQ(plain.GetName(), u"Plain Effect");
    EXPECT_EQ(plain.GetText(), u"");
    EXPECT_EQ(plain.GetProperty(), nullptr);
    EXPECT_EQ(plain.GetPropertyPtr(), nullptr);
    EXPECT_EQ(plain.IsQuickEditable(), 0);
    EXPECT_EQ(plain.GetWorkspace(), &m_canvas);
    // Called directly, the two pixel steps show their different ways to report nothing done: 0
    // from the in-place one, null from the one that returns an image.
    std::unique_ptr<CSurface> image = MakeFilled(2, 2, 0xFF000000);
    EXPECT_EQ(plain.ApplyEffect(image->GetBuffer(), imaging::Progress()), 0);
    EXPECT_EQ(plain.ApplyEffectImage(*image, imaging::Progress()), nullptr);
    EXPECT_EQ(plain.Revert(&m_canvas), nullptr);
    plain.SetName(u"Renamed");
    EXPECT_EQ(plain.GetName(), u"Renamed");

    // Its application fails: no record, finish (not cancel), the canvas as it was.
    EXPECT_EQ(plain.Run(&m_record, &m_redraw), nullptr);
    // A failed application is not a cancelled one. The cancel notice depends on the function's own
    // cancelled flag, which nobody set here.
    EXPECT_EQ(m_canvas.notices, (std::vector<std::string> { "start", "finish" }));
    EXPECT_EQ(Pixel(0, 0), 0xFF203040u);

    // Made without a canvas: nobody to tell, nothing to change.
    CStateEffectFunction detached(nullptr, u"Detached");
    EXPECT_EQ(detached.GetWorkspace(), nullptr);
    EXPECT_EQ(detached.Run(&m_record, &m_redraw), nullptr);
    // Still the two notices of the earlier run: the detached function has sent none to this
    // canvas.
    EXPECT_EQ(m_canvas.notices.size(), 2u);
}

TEST_F(EffectFunctionTest, QuickEditableFollowsTheProperty)
{
    Open(MakeGradient(4, 4));
    EXPECT_EQ(CBrightnessEffect(&m_canvas, BrightnessOf(3)).IsQuickEditable(), 1);
    // Red-eye properties are not quick editable, so their effect is not either. A missing
    // property, as in the next line, counts as 0 too.
    EXPECT_EQ(CRemoveRedeyeEffect(&m_canvas, NewProperty<CRemoveRedeyeProperty>(108), true).IsQuickEditable(), 0);
    EXPECT_EQ(CBrightnessEffect(&m_canvas, nullptr).IsQuickEditable(), 0);
    auto property = BrightnessOf(3);
    CBrightnessEffect shared(&m_canvas, property);
    EXPECT_EQ(shared.GetPropertyPtr(), property);
    EXPECT_EQ(shared.GetProperty(), property.get());
}

TEST_F(EffectFunctionTest, RevertPutsBackTheStatesOfTheFirstApplication)
{
    Open(MakeGradient(8, 8));
    // The record made by opening the photo. Previews add no record, so this stays the current one
    // for the whole test and its property list can be changed by hand.
    CHistoryMemento* original = CurrentRecord();
    ASSERT_TRUE(original);
    auto effect = std::make_shared<CBrightnessEffect>(&m_canvas, BrightnessOf(10));
    auto never = std::make_shared<CBrightnessEffect>(&m_canvas, BrightnessOf(20));
    auto first = std::make_shared<CEffectItem>();
    auto second = std::make_shared<CEffectItem>();

    // Each run saves the state it finds. Two runs with a property added in between give two
    // different states, of 0 and 1 properties, so the test can tell which one a revert picks.
    effect->Run(&m_preview, &m_redraw); // state: no properties
    original->AddProperty(first);
    effect->Run(&m_preview, &m_redraw); // state: one property
    original->AddProperty(second);

    // Never applied: nothing to put back.
    never->Undo();
    EXPECT_EQ(original->GetProperties().size(), 2u);
    EXPECT_EQ(effect->Revert(&m_canvas), nullptr);
    // Empty means that the first state came back; the second would have left one property.
    EXPECT_TRUE(original->GetProperties().empty());

    // The saved states survive a revert: after the list is filled again, Undo empties it once
    // more.
    original->AddProperty(first);
    effect->Undo();
    EXPECT_TRUE(original->GetProperties().empty());
}

TEST_F(EffectFunctionTest, ANullStrategyIsRefusedAndLogged)
{
    // Must exist before the refused call, or the message would not be captured.
    LogCapture log;
    CInvertEffect effect(nullptr, NewProperty<CInvertProperty>(212));
    // The address identifies the strategy the effect was built with; comparing it later shows that
    // the null neither replaced nor cleared it.
    IApplyEffectAlgorithm* before = &effect.GetApplyEffectAlgorithm();
    effect.SetApplyEffectAlgorithm(nullptr);
    EXPECT_EQ(&effect.GetApplyEffectAlgorithm(), before);
    EXPECT_TRUE(log.Has(u"pApplyEffect Null 포인터"));
    EXPECT_TRUE(log.Has(u"SetApplyEffectAlgorithm"));
    // A real one replaces it.
    effect.SetApplyEffectAlgorithm(std::make_unique<CApplyEffectGdiPlus>(&effect));
    EXPECT_NE(dynamic_cast<CApplyEffectGdiPlus*>(&effect.GetApplyEffectAlgorithm()), nullptr);
}

// The apply strategies.

TEST_F(EffectFunctionTest, PreviewsOfDifferentValuesStartFromTheSamePictureAndTheStepIsRecordedWithItsProperty)
{
    std::unique_ptr<CSurface> photo = MakeGradient(16, 16);
    // The expected picture, computed with no canvas from a fresh copy of the photo. Since it never
    // sees an earlier preview, a match shows that the canvas did not pile one preview on another.
    auto direct = [&](int value) {
        CBrightnessEffect e(nullptr, BrightnessOf(value));
        return e.GetApplyEffectAlgorithm().RunChain(photo->Clone(), e.GetChain(), nullptr);
    };
    Open(photo->Clone());
    // If previews added up, the second round would show 60 on top of 30 and differ from the direct
    // result.
    for (int value : { 30, 60, -40 }) {
        SCOPED_TRACE(value);
        m_canvas.PushHistory(std::make_shared<CBrightnessEffect>(&m_canvas, BrightnessOf(value)), &m_preview, &m_redraw);
        EXPECT_TRUE(SamePixels(*m_canvas.GetFirstLayerSurface(), *direct(value)));
    }
    auto property = BrightnessOf(50);
    m_canvas.PushHistory(std::make_shared<CBrightnessEffect>(&m_canvas, property), &m_record, &m_redraw);
    EXPECT_TRUE(SamePixels(*m_canvas.GetFirstLayerSurface(), *direct(50)));
    ASSERT_TRUE(CurrentRecord());
    ASSERT_EQ(CurrentRecord()->GetProperties().size(), 1u);
    // Compares pointers: the record holds the very property object of the effect, not a copy.
    EXPECT_EQ(CurrentRecord()->GetProperties()[0], property);
    // The stored image is loaded again and must equal what the canvas shows, since later steps and
    // undo rely on it.
    std::unique_ptr<CSurface> kept = CurrentRecord()->LoadImage();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(SamePixels(*kept, *m_canvas.GetFirstLayerSurface()));
    // The next one starts from the recorded result.
    std::unique_ptr<CSurface> recorded = m_canvas.GetFirstLayerSurface()->Clone();
    m_canvas.PushHistory(std::make_shared<CInvertEffect>(&m_canvas, NewProperty<CInvertProperty>(212)), &m_preview, &m_redraw);
    // Flipping the low 24 bits turns each channel c into 255 - c and keeps alpha: 0x55 becomes
    // 0xAA. The base is the recorded brightness step, not the photo.
    EXPECT_EQ(Pixel(5, 5), *recorded->GetPixel(5, 5) ^ 0x00FFFFFFu);
}

// The least a region strategy needs from a tool: a rectangle in view coordinates, set freely by
// the test.
struct RectTool : IToolShape {
    RECT GetRect() const override { return rect; }
    RECT rect {};
};

TEST_F(EffectFunctionTest, RegionPreviewsAddUpInTheWorkingCopyAndNeedATool)
{
    Open(MakeGradient(40, 30));
    m_canvas.SetClientSize(100, 100);
    m_canvas.OnKeyDown(VK_DIVIDE);
    m_canvas.Compose();
    // The 40-pixel-wide image is centred in the 100-pixel view: (100 - 40) / 2 = 30, and likewise
    // (100 - 30) / 2 = 35 down. The tool rectangle below is built on this origin, so a wrong one
    // must stop the test here.
    ASSERT_EQ(m_canvas.GetImageOrigin().x, 30);
    std::unique_ptr<CSurface> before = m_canvas.GetFirstLayerSurface()->Clone();
    auto invertRegion = [&] {
        auto effect = std::make_shared<CInvertEffect>(&m_canvas, NewProperty<CInvertProperty>(212));
        // Replaces the whole-image strategy. A new effect is made for each call, so no state of an
        // earlier run is carried over.
        effect->SetApplyEffectAlgorithm(std::make_unique<CApplyEffectPartLeadTools>(effect.get()));
        return effect;
    };
    // No tool: nothing happens.
    EXPECT_EQ(invertRegion()->Run(&m_record, &m_redraw), nullptr);
    EXPECT_TRUE(SamePixels(*m_canvas.GetFirstLayerSurface(), *before));

    auto tool = std::make_unique<RectTool>();
    tool->rect = { 40, 45, 50, 55 }; // image (10, 10) to (20, 20)
    m_canvas.AddToolShape(std::move(tool));
    invertRegion()->Run(&m_preview, &m_redraw);
    EXPECT_EQ(Pixel(10, 10), *before->GetPixel(10, 10) ^ 0x00FFFFFFu);
    // A second unrecorded application works on what the first left: inverted back.
    invertRegion()->Run(&m_preview, &m_redraw);
    EXPECT_TRUE(SamePixels(*m_canvas.GetFirstLayerSurface(), *before));
    // The third preview leaves the region inverted and the recorded run inverts it back. The match
    // with the first picture shows that a recorded region run also starts from the working copy,
    // unlike the whole-image strategy.
    invertRegion()->Run(&m_preview, &m_redraw);
    EXPECT_TRUE(invertRegion()->Run(&m_record, &m_redraw));
    EXPECT_TRUE(SamePixels(*m_canvas.GetFirstLayerSurface(), *before));
}

TEST_F(EffectFunctionTest, AGdiplusChainStopsAtTheFirstEffectWithoutAResult)
{
    Open(MakeGradient(20, 10));
    auto macro = std::make_shared<CMacroCommandFunction>(&m_canvas);
    auto turn = NewProperty<CRotationProperty>(21);
    // The turn comes first and does give an image, so the test shows that a later refusal also
    // discards what earlier effects made.
    macro->AddEffect(std::make_shared<CRotationEffect>(&m_canvas, turn));
    auto resize = NewProperty<CResizeProperty>(1);
    resize->SetFileSize(1000); // refused: no image
    macro->AddEffect(std::make_shared<CResizeEffect>(&m_canvas, resize));
    macro->SetApplyEffectAlgorithm(std::make_unique<CApplyEffectGdiPlus>(macro.get()));
    m_canvas.PushHistory(macro, &m_record, &m_redraw);
    EXPECT_EQ(m_canvas.GetImageSize().cx, 20);
    EXPECT_EQ(m_canvas.GetFunctionHistory()->GetCount(), 0);
    EXPECT_TRUE(SamePixels(*m_canvas.GetFirstLayerSurface(), *MakeGradient(20, 10)));
    // Each effect gets the image the one before made.
    resize->SetPercent(50);
    m_canvas.PushHistory(macro, &m_record, &m_redraw);
    // The turn makes 20 × 10 into 10 × 20, and half of that is 5 × 10. Had the resize seen the
    // original picture, the result would not have these sides.
    EXPECT_EQ(m_canvas.GetImageSize().cx, 5);
    EXPECT_EQ(m_canvas.GetImageSize().cy, 10);
}

TEST_F(EffectFunctionTest, TheLayerStrategyRecordsTheWorkingCopyAsItIs)
{
    Open(MakeFilled(8, 8, 0xFF306090));
    // A preview leaves a changed working copy, which the layer strategy records unchanged.
    auto invert = std::make_shared<CInvertEffect>(&m_canvas, NewProperty<CInvertProperty>(212));
    invert->SetApplyEffectAlgorithm(std::make_unique<CApplyEffectPartLeadTools>(invert.get()));
    m_canvas.SetClientSize(100, 100);
    m_canvas.OnKeyDown(VK_DIVIDE);
    m_canvas.Compose();
    const POINT origin = m_canvas.GetImageOrigin();
    auto tool = std::make_unique<RectTool>();
    // Covers the 4 × 4 top left corner of the image, so pixel (0, 0) is changed and (7, 7) is not;
    // the record is checked at both.
    tool->rect = { origin.x, origin.y, origin.x + 4, origin.y + 4 };
    m_canvas.AddToolShape(std::move(tool));
    invert->Run(&m_preview, &m_redraw);
    // Each channel is inverted: 0x30 to 0xCF, 0x60 to 0x9F, 0x90 to 0x6F.
    ASSERT_EQ(Pixel(0, 0), 0xFFCF9F6Fu);
    const int records = m_canvas.GetRecordHistory()->GetUndoCount();

    auto property = NewProperty<CRemoveRedeyeProperty>(108);
    auto fromLayer = std::make_shared<CRemoveRedeyeEffect>(&m_canvas, property, true);
    // Unrecorded, this strategy has nothing to do: no record is added and the working copy with
    // its changed pixels stays.
    EXPECT_EQ(fromLayer->Run(&m_preview, &m_redraw), nullptr);
    EXPECT_EQ(m_canvas.GetRecordHistory()->GetUndoCount(), records);
    EXPECT_EQ(Pixel(0, 0), 0xFFCF9F6Fu);
    auto [index, working] = m_canvas.GetWorkingLayer();
    ASSERT_TRUE(working);
    EXPECT_EQ(*working->GetSurface()->GetPixel(0, 0), 0xFFCF9F6Fu);

    HistoryPtr record = fromLayer->Run(&m_record, &m_redraw);
    auto* memento = dynamic_cast<CHistoryMemento*>(record.get());
    ASSERT_TRUE(memento);
    ASSERT_EQ(memento->GetProperties().size(), 1u);
    EXPECT_EQ(memento->GetProperties()[0], property);
    std::unique_ptr<CSurface> kept = memento->LoadImage();
    ASSERT_TRUE(kept);
    // The inverted corner and the untouched far pixel are both in the stored image: it is the
    // working copy, with no red-eye change added.
    EXPECT_EQ(*kept->GetPixel(0, 0), 0xFFCF9F6Fu);
    EXPECT_EQ(*kept->GetPixel(7, 7), 0xFF306090u);
    // The working copy is dropped: the next one is made again from the layer.
    EXPECT_NE(m_canvas.GetWorkingLayer().second, working);
}

TEST_F(EffectFunctionTest, ALayerRecordThatCannotBeWrittenIsNoRecordAndKeepsTheWorkingCopy)
{
    Open(MakeFilled(8, 8, 0xFF306090));
    auto [index, working] = m_canvas.GetWorkingLayer();
    ASSERT_TRUE(working);
    // The history folder turns into a file: no image can be written from now on.
    const std::filesystem::path folder = m_env.dataHome() / "Velora" / "Glimmora" / "HistoryImageFile";
    // The photo has to be open before this point, because opening it makes the first record. A
    // plain file then takes the folder's name, so the folder cannot be used again.
    std::filesystem::remove_all(folder);
    glimmora::test::WriteFile(folder, "not a folder");
    auto fromLayer = std::make_shared<CRemoveRedeyeEffect>(&m_canvas, NewProperty<CRemoveRedeyeProperty>(108), true);
    EXPECT_EQ(fromLayer->Run(&m_record, &m_redraw), nullptr);
    // The same working copy is still in place, so the user's unrecorded changes are not lost with
    // the failed write.
    EXPECT_EQ(m_canvas.GetWorkingLayer().second, working);
    // The one record is that of the opened photo.
    EXPECT_EQ(m_canvas.GetRecordHistory()->GetUndoCount(), 1);
}

// The macro effect.

TEST_F(EffectFunctionTest, AMacroNamesItsEffectsAndKeepsOneOfEachClass)
{
    Open(MakeFilled(4, 4, 0xFF808080));
    CMacroCommandFunction macro(&m_canvas);
    EXPECT_EQ(macro.GetName(), u"Macro Effect");
    EXPECT_EQ(macro.GetText(), u"");
    EXPECT_EQ(macro.GetProperty(), nullptr);
    EXPECT_EQ(macro.IsQuickEditable(), 1);
    EXPECT_EQ(macro.GetGroupItem().GetId(), 0);
    EXPECT_EQ(macro.GetGroupItem().GetName(), u"");
    macro.GetGroupItem().SetId(101);
    EXPECT_EQ(macro.GetGroupItem().GetId(), 101);
    macro.SetName(u"색상 및 노출");
    EXPECT_EQ(macro.GetName(), u"색상 및 노출");

    auto brightness = std::make_shared<CBrightnessEffect>(&m_canvas, BrightnessOf(12));
    auto contrast = NewProperty<CColorContrastProperty>(105);
    contrast->SetValue(-5);
    auto contrastEffect = std::make_shared<CColorContrastEffect>(&m_canvas, contrast);
    EXPECT_FALSE(macro.HasEffectOfSameType(*brightness));
    macro.AddEffect(brightness);
    macro.AddEffect(contrastEffect);
    EXPECT_TRUE(macro.HasEffectOfSameType(*brightness));
    // Only the class is compared, so an effect with neither canvas nor property will do for the
    // question.
    EXPECT_FALSE(macro.HasEffectOfSameType(CInvertEffect(nullptr, nullptr)));
    EXPECT_EQ(macro.GetText(), u"밝기 12, 대비 -5");
    // A second brightness replaces the first and goes to the end.
    auto again = std::make_shared<CBrightnessEffect>(&m_canvas, BrightnessOf(7));
    // Adding does not replace. The macro now holds brightness 12, contrast -5 and brightness 1;
    // the next call removes both brightness effects and appends the new one, which leaves two.
    macro.AddEffect(std::make_shared<CBrightnessEffect>(&m_canvas, BrightnessOf(1)));
    macro.ReplaceEffectOfSameType(again);
    ASSERT_EQ(macro.GetEffectCount(), 2);
    EXPECT_EQ(macro.GetEffect(0), contrastEffect);
    EXPECT_EQ(macro.GetEffect(1), again);
    EXPECT_EQ(macro.GetText(), u"대비 -5, 밝기 7");
}

TEST_F(EffectFunctionTest, AMacroStepIsUndoneThroughTheRecordsNotItsRevert)
{
    Open(MakeFilled(8, 8, 0xFF808080));
    auto macro = std::make_shared<CMacroCommandFunction>(&m_canvas);
    // Empty: no result, nothing touched.
    EXPECT_EQ(macro->Run(&m_record, &m_redraw), nullptr);
    EXPECT_EQ(Pixel(0, 0), 0xFF808080u);
    EXPECT_EQ(m_canvas.GetRecordHistory()->GetUndoCount(), 1);

    macro->AddEffect(std::make_shared<CBrightnessEffect>(&m_canvas, BrightnessOf(40)));
    macro->AddEffect(std::make_shared<CInvertEffect>(&m_canvas, NewProperty<CInvertProperty>(212)));
    m_canvas.PushHistory(macro, &m_record, &m_redraw);
    const uint32_t edited = Pixel(0, 0);
    EXPECT_NE(edited, 0xFF808080u);
    // Two effects, yet only one more record: the macro is stored as a single step.
    EXPECT_EQ(m_canvas.GetRecordHistory()->GetUndoCount(), 2);
    // The record has no property of its own.
    ASSERT_TRUE(CurrentRecord());
    EXPECT_TRUE(CurrentRecord()->GetProperties().empty());
    // Its own revert changes nothing.
    EXPECT_EQ(macro->Revert(&m_canvas), nullptr);
    EXPECT_EQ(Pixel(0, 0), edited);
    CHistoryUndoAction undo;
    m_canvas.RunAction(undo, &m_record, &m_redraw);
    EXPECT_EQ(Pixel(0, 0), 0xFF808080u);
}

TEST_F(EffectFunctionTest, AMacroWhoseEffectIsCancelledFinishesWithoutAResult)
{
    Open(MakeGradient(64, 64));
    auto macro = std::make_shared<CMacroCommandFunction>(&m_canvas);
    auto brightness = std::make_shared<CBrightnessEffect>(&m_canvas, BrightnessOf(40));
    macro->AddEffect(brightness);
    // The canvas now answers each progress report with cancel. The report comes from the inner
    // effect, so that effect's flag is set, not the macro's.
    m_canvas.answer = 1;
    EXPECT_EQ(macro->Run(&m_record, &m_redraw), nullptr);
    // The effect reported and was cancelled; the macro itself was not.
    EXPECT_TRUE(brightness->IsCancelled());
    EXPECT_FALSE(macro->IsCancelled());
    // Which notice ends a run depends on the function that was run. The macro's own flag is clear,
    // so it finishes, only without a record.
    EXPECT_EQ(m_canvas.notices, (std::vector<std::string> { "start", "finish" }));
    EXPECT_TRUE(SamePixels(*m_canvas.GetFirstLayerSurface(), *MakeGradient(64, 64)));
}

} // namespace
} // namespace editor::test
