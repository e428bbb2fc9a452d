/*
 * Runs the edit actions on a real canvas and checks what they leave behind: pixels and size, the
 * function history, the record history, the tool shapes and the calls made to the program. An
 * action is given its settings and handed to the canvas, whose function history then holds the
 * result either as a recorded, counted step or as a mere current preview. The calls to the program
 * collect in one log that tests empty just before the action they examine. Many checks build on
 * the steps made earlier in the same test, so their order matters.
 */
#include "EditorCoreFixture.h"
#include "LogCapture.h"

#include "Action/EditActions.h"
#include "Effect/ApplyEffectAlgorithm.h"
#include "Effect/CMacroCommandFunction.h"
#include "Effect/Composition/FrameEffect.h"
#include "Effect/Composition/GeometryEffects.h"
#include "Effect/Composition/ResizeLayoutEffect.h"
#include "Effect/Correction/ColorCorrection.h"
#include "Effect/EffectItemFactory.h"
#include "ObjectManager/CHistoryMemento.h"
#include "winuser.h"
#include "winutf.h"

#include <filesystem>

namespace editor::test {
namespace {

namespace fs = std::filesystem;
using Log = std::vector<std::string>;

// The program's side of the actions: the photo list's mark and the top toolbar's read-out.
struct ActionServices : IWorkspaceServices {
    // Calls are logged as text in the order they arrive, so comparing logs checks the order as
    // well as the values.
    void SetEditState(const std::u16string&, int state) override { log.push_back("mark " + std::to_string(state)); }
    bool IsInCacheFolder(const std::u16string&) override { return false; }
    std::u16string ThumbPathToOrgPath(const std::u16string&) override { return {}; }
    void SetResizeTarget(int width, int height) override
    {
        log.push_back("target " + std::to_string(width) + "x" + std::to_string(height));
    }
    void ClearResizeTarget() override { log.push_back("no target"); }
    // Hands over the entries and leaves the log empty, so the next check sees just the calls made
    // since.
    Log Take() { return std::exchange(log, {}); }
    Log log;
};

// The least a tool shape needs to be counted; tests add one to see whether an action drops it.
struct PlainShape : IToolShape {
    RECT GetRect() const override { return {}; }
};

std::shared_ptr<CEffectItem> BrightnessItem(int value)
{
    std::shared_ptr<CEffectItem> item = EffectItemFactory::GetInstance().Create(103);
    // The cast is unchecked: the id passed to the factory must be one whose item really is a
    // CBrightnessProperty.
    static_cast<CBrightnessProperty&>(*item).SetValue(value);
    return item;
}

class EditActionTest : public EditorCoreTest {
protected:
    void SetUp() override
    {
        canvas = OpenCanvas(MakeGradient(40, 20));
        ASSERT_TRUE(canvas);
        // Set after opening, so the log holds nothing from the opening itself.
        canvas->SetServices(&program);
    }
    void Run(IWorkspaceAction& action, bool record = true, bool redraw = true)
    {
        // The canvas takes the flags by address; they point at this call's parameters and are
        // valid only until it returns.
        canvas->RunAction(action, &record, &redraw);
    }
    // A recorded brightness step (+value) or a preview of one.
    void Step(int value, bool record)
    {
        const bool redraw = true;
        canvas->PushHistory(std::make_shared<CBrightnessEffect>(canvas.get(), BrightnessItem(value)), &record, &redraw);
    }
    std::shared_ptr<CMacroCommandFunction> LastMacro()
    {
        // Null when there is no current function or it is not a macro, which tests use as the sign
        // that an action made nothing.
        return std::dynamic_pointer_cast<CMacroCommandFunction>(canvas->GetFunctionHistory()->GetCurrent());
    }
    ObjectManager::CFunctionHistoryMgr& Functions() { return *canvas->GetFunctionHistory(); }

    // Declared before the canvas, which keeps a pointer to it: members are destroyed in reverse
    // order, so the canvas goes first.
    ActionServices program;
    std::unique_ptr<CWorkspace> canvas;
};

TEST_F(EditActionTest, WithoutACanvasOrAHistoryNothingHappens)
{
    CHistoryUndoAction undo;
    CHistoryRedoAction redo;
    CEffectApplyAction apply;
    CEffectResetAction reset;
    COriginalRecoveryAction recover;
    CImageHueAction hue;
    // The actions that need settings get some, so that doing nothing is due to the missing canvas
    // and not to a lack of work.
    hue.SetSteps({ { 10, HueStep::kBrightness } });
    CRotateAction rotate;
    rotate.SetSteps({ { 0.0, 0xFFFFFF, false, 1 } });
    CResizeAction resize;
    resize.SetSize({ 10, 10 }, CResizeProperty::kSizeField);
    CResizeLayoutAction layout(std::make_shared<CResizeLayoutProperty>());
    CRemoveRedEyeAction redEye;
    IWorkspaceAction* actions[] = { &undo, &redo, &apply, &reset, &recover, &hue, &rotate, &resize, &layout, &redEye };
    const bool record = true, redraw = true;
    for (IWorkspaceAction* action : actions) {
        HistoryPtr result;
        action->PerformAction(result, nullptr, &record, &redraw);
        EXPECT_EQ(result, nullptr);
    }
    // A canvas without a history: the history actions leave its picture and shapes alone.
    CWorkspace bare(nullptr);
    bare.SetServices(&program);
    bare.AddToolShape(std::make_unique<PlainShape>());
    for (IWorkspaceAction* action : { static_cast<IWorkspaceAction*>(&apply), static_cast<IWorkspaceAction*>(&reset),
             static_cast<IWorkspaceAction*>(&recover) }) {
        HistoryPtr result;
        action->PerformAction(result, &bare, &record, &redraw);
    }
    // On a canvas with a history, recovery drops the shapes; here the shape has to survive all
    // three actions.
    EXPECT_EQ(bare.GetToolCount(), 1);
    EXPECT_TRUE(program.log.empty());
}

TEST_F(EditActionTest, AnActionRunsWithTheWaitCursorOnItsOwnCanvas)
{
    // Notes what it sees while running, since the wait cursor is gone again by the time RunAction
    // returns.
    struct Probe : IWorkspaceAction {
        void PerformAction(HistoryPtr&, CWorkspace* workspace, const bool* record, const bool* redraw) override
        {
            cursor = GetCursor();
            canvas = workspace;
            flags = { record, redraw };
        }
        HCURSOR cursor { nullptr };
        CWorkspace* canvas { nullptr };
        std::pair<const bool*, const bool*> flags;
    } probe;
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    // Starts from a known cursor, so the last check can tell that it was put back.
    SetCursor(arrow);
    const bool record = false, redraw = true;
    canvas->RunAction(probe, &record, &redraw);
    // LoadCursorW returns the same shared handle for a stock cursor each time, so handles can be
    // compared.
    EXPECT_EQ(probe.cursor, LoadCursorW(nullptr, IDC_WAIT));
    EXPECT_EQ(probe.canvas, canvas.get());
    // Compares addresses, not values: the action must receive the caller's own flag pointers.
    EXPECT_EQ(probe.flags, std::make_pair(&record, &redraw));
    EXPECT_EQ(GetCursor(), arrow);
}

TEST_F(EditActionTest, UndoAndRedoDropTheToolShapes)
{
    Step(10, true);
    canvas->AddToolShape(std::make_unique<PlainShape>());
    CHistoryUndoAction undo;
    Run(undo);
    EXPECT_EQ(canvas->GetToolCount(), 0);
    // The undone step stays in the history for redo; only the position moves, from 1 to 0.
    EXPECT_EQ(Functions().GetPosition(), 0);
    canvas->AddToolShape(std::make_unique<PlainShape>());
    CHistoryRedoAction redo;
    Run(redo);
    EXPECT_EQ(canvas->GetToolCount(), 0);
    EXPECT_EQ(Functions().GetPosition(), 1);
    // With nothing to move the shapes still go.
    canvas->AddToolShape(std::make_unique<PlainShape>());
    Run(redo);
    EXPECT_EQ(canvas->GetToolCount(), 0);
    EXPECT_EQ(Functions().GetPosition(), 1);
}

TEST_F(EditActionTest, HueStepsMakeOneEffectPerCorrection)
{
    struct Case {
        const char* name;
        std::vector<HueStep> steps;
        std::vector<int> ids; // the effects' property ids, in the macro's order; empty: no macro
        std::vector<int64_t> values;
    } cases[] = {
        { "level", { { -20, HueStep::kLevel } }, { 104 }, { -20 } },
        { "temperature cut to 16 bits and clamped", { { 65536 + 6000, HueStep::kTemperature } }, { 102 }, { 6000 } },
        { "temperature clamped", { { 100, HueStep::kTemperature } }, { 102 }, { 2000 } },
        { "another kind makes nothing", { { 10, 6 }, { 10, 0 } }, {}, {} },
        { "a refused value makes nothing", { { -101, HueStep::kSaturation } }, {}, {} },
        { "the last setting of each, in the order of their last setting",
            { { 10, HueStep::kBrightness }, { 5, HueStep::kContrast }, { 20, HueStep::kBrightness },
                { 7, HueStep::kSaturation }, { 101, HueStep::kContrast } },
            { 105, 103, 106 }, { 5, 20, 7 } },
    };
    // In the last case brightness 20 replaces 10 and moves behind contrast 5. Contrast 101 is
    // refused, so it neither replaces the 5 nor moves it to the end. That leaves contrast 5,
    // brightness 20, saturation 7.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a case that makes nothing would find the macro of the case before it.
        Functions().ClearCurrent();
        CImageHueAction hue;
        hue.SetSteps(c.steps);
        Run(hue);
        auto macro = LastMacro();
        if (c.ids.empty()) {
            EXPECT_EQ(macro, nullptr);
            continue;
        }
        ASSERT_TRUE(macro);
        ASSERT_EQ(macro->GetEffectCount(), int(c.ids.size()));
        for (size_t i = 0; i < c.ids.size(); ++i) {
            CEffectItem* property = macro->GetEffect(int(i))->GetProperty();
            ASSERT_NE(property, nullptr);
            EXPECT_EQ(property->GetId(), c.ids[i]);
            // The temperature property is not a CRangeProperty, so it takes the other branch,
            // whose unchecked cast relies on the id compared just above.
            if (auto* range = dynamic_cast<CRangeProperty*>(property))
                EXPECT_EQ(range->GetValue(), c.values[i]);
            else
                EXPECT_EQ(static_cast<CColorTemperatureProperty*>(property)->GetValue(), c.values[i]);
        }
        EXPECT_EQ(macro->GetGroupItem().GetName(), EffectItemFactory::GetInstance().GetEffectName(101));
    }
    // Run asked for recording each time, yet nothing was counted: hue corrections stay previews
    // until they are applied.
    EXPECT_EQ(Functions().GetCount(), 0);
}

TEST_F(EditActionTest, RotationStepsMapTheirKindsAndFitTheView)
{
    CRotateAction rotate;
    // Kinds 2 and 4 become property kinds 1 and 4. Kind 7 has no counterpart and leaves the
    // property as it was made. The tiny rotation gets a property type of its own, with angle,
    // background and keep-size flag.
    rotate.SetSteps({ { 0.0, 0xFFFFFF, false, 2 }, { 0.0, 0xFFFFFF, false, 4 }, { 0.0, 0xFFFFFF, false, 7 },
        { 12.5, 0x123456, true, RotationStep::kTiny } });
    Run(rotate, true);
    auto macro = LastMacro();
    ASSERT_TRUE(macro);
    EXPECT_EQ(Functions().GetCount(), 0); // always a preview
    ASSERT_EQ(macro->GetEffectCount(), 4);
    // Read from a new property instead of written as a number, so the check follows the default if
    // that changes.
    const uint16_t made = CRotationProperty().GetKind();
    const uint16_t kinds[] = { 1, 4, made };
    for (int i = 0; i < 3; ++i) {
        auto* property = dynamic_cast<CRotationProperty*>(macro->GetEffect(i)->GetProperty());
        ASSERT_NE(property, nullptr) << i;
        EXPECT_EQ(property->GetId(), 21);
        EXPECT_EQ(property->GetKind(), kinds[i]) << i;
    }
    auto* tiny = dynamic_cast<CTinyRotationProperty*>(macro->GetEffect(3)->GetProperty());
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(tiny->GetId(), 22);
    EXPECT_EQ(tiny->GetAngle(), 12.5);
    EXPECT_EQ(tiny->GetBackground(), COLORREF(0x123456));
    EXPECT_TRUE(tiny->GetKeepSize());
    EXPECT_EQ(macro->GetGroupItem().GetId(), 20);
    EXPECT_EQ(macro->GetName(), u"회전");
    EXPECT_NE(dynamic_cast<CApplyEffectGdiPlus*>(&macro->GetApplyEffectAlgorithm()), nullptr);
    // The steps were used up.
    Functions().ClearCurrent();
    // Run again without SetSteps: with no steps left, no macro may appear.
    Run(rotate);
    EXPECT_EQ(LastMacro(), nullptr);

    // A quarter turn re-fits a fitted view to the turned picture; a zoomed view keeps its zoom.
    auto fitted = [](int width, int height) {
        auto view = OpenCanvas(MakeGradient(width, height));
        view->SetClientSize(200, 100);
        view->FitToWindow();
        return view;
    };
    // The width limits the first picture, to at most 200/400 or 50 percent, and the height the
    // second, to at most 100/400 or 25 percent. They have to differ, or the cases below could not
    // tell a new fit from the old one.
    const int across = fitted(400, 100)->GetZoomPercent(), upright = fitted(100, 400)->GetZoomPercent();
    ASSERT_NE(across, upright);
    struct Case {
        const char* name;
        bool zoomed;
        bool redraw;
        int percent;
    } cases[] = {
        { "fitted", false, true, upright },
        { "fitted, no redraw", false, false, across },
        { "zoomed", true, true, 300 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = fitted(400, 100);
        if (c.zoomed)
            view->SetZoomPercent(300);
        CRotateAction turn;
        turn.SetSteps({ { 0.0, 0xFFFFFF, false, 1 } });
        const bool record = false;
        view->RunAction(turn, &record, &c.redraw);
        // The picture turns from 400 to 100 wide in all three cases; redraw and zoom affect only
        // the view.
        EXPECT_EQ(view->GetImageSize().cx, 100);
        EXPECT_EQ(view->GetZoomPercent(), c.percent);
    }
}

TEST_F(EditActionTest, ResizeRecordsTheSizeShowsItAndFits)
{
    // Larger than the picture, so a fit would give 100 percent and can be told from the 300 set
    // next.
    canvas->SetClientSize(400, 400);
    canvas->SetZoomPercent(300);
    program.Take();
    CResizeAction resize;
    resize.SetSize({ 30, 12 }, CResizeProperty::kSizeField);
    Run(resize);
    EXPECT_EQ(canvas->GetImageSize().cx, 30);
    EXPECT_EQ(canvas->GetImageSize().cy, 12);
    EXPECT_EQ(Functions().GetCount(), 1);
    EXPECT_EQ(program.Take(), (Log { "mark 1", "target 30x12" }));
    EXPECT_EQ(canvas->GetZoomPercent(), 100); // fitted: a fit never enlarges

    CResizeAction half;
    half.SetPercent(50.0);
    canvas->SetZoomPercent(300);
    Run(half, true, false);
    EXPECT_EQ(canvas->GetImageSize().cx, 15);
    // Half of the 30x12 left by the first resize, not of the 40x20 photo.
    EXPECT_EQ(program.Take(), (Log { "mark 1", "target 15x6" }));
    EXPECT_EQ(canvas->GetZoomPercent(), 300); // no redraw, no fit

    // A file-size target is refused: the picture keeps its size, which the read-out shows.
    CResizeAction bytes;
    bytes.SetFileSize(1000);
    Run(bytes);
    EXPECT_EQ(canvas->GetImageSize().cx, 15);
    // Still the two earlier resizes: the refused one records no step, although it sends the same
    // calls.
    EXPECT_EQ(Functions().GetCount(), 2);
    EXPECT_EQ(program.Take(), (Log { "mark 1", "target 15x6" }));
}

TEST_F(EditActionTest, RedEyeRecordsFromTheLayerAndPreviewsOnTheToolsArea)
{
    CRemoveRedEyeAction redEye;
    Run(redEye, false);
    auto preview = Functions().GetCurrent();
    ASSERT_TRUE(preview);
    // The function is cast unchecked to reach its algorithm; the dynamic cast then tells which
    // algorithm was chosen, and that is the difference between preview and recording.
    EXPECT_NE(dynamic_cast<CApplyEffectPartLeadTools*>(
                  &std::static_pointer_cast<CStateEffectFunction>(preview)->GetApplyEffectAlgorithm()),
        nullptr);
    EXPECT_EQ(Functions().GetCount(), 0); // no tool: nothing to preview on
    Run(redEye, true);
    auto recorded = Functions().GetNewestUndo();
    ASSERT_TRUE(recorded);
    EXPECT_NE(dynamic_cast<CApplyEffectFromLayer*>(
                  &std::static_pointer_cast<CStateEffectFunction>(recorded)->GetApplyEffectAlgorithm()),
        nullptr);
    EXPECT_EQ(recorded->GetProperty()->GetId(), 108);
    // The record history is separate from the function history; its newest entry must carry the
    // property of the effect just recorded.
    auto* record = dynamic_cast<CHistoryMemento*>(canvas->GetRecordHistory()->GetNewest().get());
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->GetProperties().size(), 1u);
    EXPECT_EQ(record->GetProperties()[0]->GetId(), 108);
}

TEST_F(EditActionTest, TheFrameStepKeepsTheFrameItWasMadeWith)
{
    CFrameApplyAction frame;
    frame.SetFrame(405, u"", 0);
    Run(frame);
    // Changes the action after it ran. The recorded step must still say 405, so it cannot share
    // its property with the action.
    frame.SetFrame(406, u"", 0);
    auto step = Functions().GetNewestUndo();
    ASSERT_TRUE(step);
    EXPECT_EQ(static_cast<CFrameProperty*>(step->GetProperty())->GetFrameId(), 405u);
    EXPECT_EQ(step->GetText(), u"4번");
}

TEST_F(EditActionTest, ApplyRecordsOnlyAnUnrecordedPreview)
{
    CEffectApplyAction apply;
    Run(apply); // nothing previewed
    EXPECT_EQ(Functions().GetCount(), 0);
    Step(10, true);
    Step(20, true);
    CHistoryUndoAction undo;
    Run(undo);
    // The last added function is forgotten by undo; set back, it is the newest redo entry.
    Functions().SetCurrent(Functions().GetNewestRedo());
    Run(apply);
    EXPECT_EQ(Functions().GetCount(), 2);
    // The position is the telling check. Recording the function again would drop the redo entry
    // and add a new one, so the count would be 2 either way, but the position would move to 2.
    EXPECT_EQ(Functions().GetPosition(), 1);
    // A real preview at position 1: applying it takes the place of the undone step, so the count
    // stays 2 while the position moves on.
    Step(30, false);
    Run(apply);
    EXPECT_EQ(Functions().GetCount(), 2); // the redo entry went
    EXPECT_EQ(Functions().GetPosition(), 2);
}

TEST_F(EditActionTest, ResetBringsBackTheNewestRecord)
{
    // A preview of the photo's first edit: unedited again, and the read-out goes.
    const uint32_t original = PixelOf(*canvas, 5, 5);
    Step(60, false);
    program.Take();
    CEffectResetAction reset;
    Run(reset);
    EXPECT_EQ(PixelOf(*canvas, 5, 5), original);
    EXPECT_EQ(program.Take(), (Log { "no target", "mark 0" }));

    Step(40, true);
    // The pixel after the recorded step is what the next reset must return to, not the photo as
    // opened.
    const uint32_t applied = PixelOf(*canvas, 5, 5);
    // The step's record carries the effect's property.
    auto* recorded = dynamic_cast<CHistoryMemento*>(canvas->GetRecordHistory()->GetNewest().get());
    ASSERT_NE(recorded, nullptr);
    ASSERT_EQ(recorded->GetProperties().size(), 1u);
    EXPECT_EQ(recorded->GetProperties()[0]->GetId(), 103);
    Step(60, false);
    // The preview has to change this pixel, or the check after the reset would pass without any
    // reset.
    ASSERT_NE(PixelOf(*canvas, 5, 5), applied);
    program.Take();
    Run(reset);
    EXPECT_EQ(PixelOf(*canvas, 5, 5), applied);
    EXPECT_EQ(Functions().GetCount(), 1);
    EXPECT_EQ(Functions().GetCurrent(), nullptr);
    EXPECT_TRUE(program.Take().empty()); // a step remains: still edited

    // A step to redo counts as well.
    CHistoryUndoAction undo;
    Run(undo);
    Step(60, false);
    program.Take();
    Run(reset);
    // With its one step undone, the canvas goes back to the photo as opened. The step waiting for
    // redo keeps the count at 1, so no mark is sent.
    EXPECT_EQ(PixelOf(*canvas, 5, 5), original);
    EXPECT_EQ(Functions().GetCount(), 1);
    EXPECT_TRUE(program.Take().empty());

    // A record that cannot be read changes nothing and marks nothing.
    Step(60, false);
    const uint32_t previewed = PixelOf(*canvas, 5, 5);
    auto* newest = dynamic_cast<CHistoryMemento*>(canvas->GetRecordHistory()->GetNewest().get());
    // Deletes the file but leaves the memento in the history, so the reset finds a record and then
    // fails to read it.
    ASSERT_TRUE(fs::remove(fs::path(win32::ToUtf8(newest->GetPath()))));
    program.Take();
    Run(reset);
    EXPECT_EQ(PixelOf(*canvas, 5, 5), previewed);
    EXPECT_TRUE(program.Take().empty());

    // A canvas without records (a new collage) keeps its picture and says so in the log.
    CWorkspace collage(std::make_unique<CHistoryStore>(), { u"a", u"b" }, 30, 20);
    collage.SetServices(&program);
    const bool record = true, redraw = true;
    // Begins capturing once the collage is built, so the message found comes from the reset.
    LogCapture log;
    // Called directly because Run works on the fixture's own canvas.
    collage.RunAction(reset, &record, &redraw);
    EXPECT_EQ(collage.GetImageSize().cx, 30);
    EXPECT_TRUE(program.Take().empty());
    EXPECT_TRUE(log.Has(u"원본 이미지가 객체 관리자에 없습니다. 객체 관리자 내용을 확인해 주세요."));
}

TEST_F(EditActionTest, RecoveryGoesBackToThePhotoAsOpened)
{
    const uint32_t original = PixelOf(*canvas, 5, 5);
    Step(40, true);
    Step(60, true);
    CHistoryUndoAction undo;
    // Leaves one step on each side of the position, so recovery has to clear the redo side as well
    // as the undo side.
    Run(undo);
    canvas->AddToolShape(std::make_unique<PlainShape>());
    program.Take();
    COriginalRecoveryAction recover;
    Run(recover);
    EXPECT_EQ(PixelOf(*canvas, 5, 5), original);
    EXPECT_EQ(Functions().GetCount(), 0);
    // The record that remains is the photo as opened; recovery needs it to work a second time.
    EXPECT_EQ(canvas->GetRecordHistory()->GetUndoCount(), 1);
    EXPECT_EQ(canvas->GetRecordHistory()->GetRedoCount(), 0);
    EXPECT_EQ(canvas->GetToolCount(), 0);
    EXPECT_EQ(program.Take(), (Log { "no target", "mark 0" }));

    // The first record gone: the picture stays, the history is reverted and the marks go all the same.
    Step(40, true);
    const uint32_t edited = PixelOf(*canvas, 5, 5);
    // Recovery reads the first record, whereas reset reads the newest. The record of the step just
    // made is still there, but recovery must not fall back on it.
    auto* first = dynamic_cast<CHistoryMemento*>(canvas->GetRecordHistory()->GetFirst().get());
    ASSERT_TRUE(fs::remove(fs::path(win32::ToUtf8(first->GetPath()))));
    program.Take();
    Run(recover);
    // The brightness of 40 stays in the picture even though the history no longer counts a step.
    EXPECT_EQ(PixelOf(*canvas, 5, 5), edited);
    EXPECT_EQ(Functions().GetCount(), 0);
    EXPECT_EQ(program.Take(), (Log { "no target", "mark 0" }));
}

} // namespace
} // namespace editor::test
