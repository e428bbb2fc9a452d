/*
 * Checks the editor actions that put crop frames, figures and stickers on a canvas, change them,
 * burn them into the picture or save the result as a collage. Fake tools stand in for the real
 * ones: an action run on the canvas asks the fake factory for a tool or calls a setter on the
 * current one, and the fake writes that call as text into a log the factory owns. Tests compare
 * this shared log with the expected text, so they clear it before the run they want to look at.
 * Effects on the picture are read back from pixels, the tool count and the undo history.
 */
#include "EditorCoreFixture.h"

#include "Action/EditActions.h"
#include "Action/ToolShapeActions.h"
#include "Effect/ApplyEffectAlgorithm.h"
#include "Effect/DrawingProperties.h"
#include "ObjectManager/CHistoryMemento.h"
#include "common/registry/CRegistry.h"
#include "imaging/GdiplusCodecs.h"
#include "shlobj.h"
#include "sysinfoapi.h"
#include "winreg.h"
#include "winutf.h"
#include "workspace/ToolShapes.h"

#include <filesystem>
#include <sstream>

using namespace common;

namespace editor::test {
namespace {

using Log = std::vector<std::string>;

// Gives {40, 30} as "40x30". The expected log entries are spelled in this exact form.
std::string SizeText(SIZE s)
{
    return std::to_string(s.cx) + "x" + std::to_string(s.cy);
}

// Records the sizing calls as text instead of acting on them. GetRect answers with whatever the
// test stored in rect, which takes the place of a frame dragged by the user.
struct FakeCrop : ICropShapeTool {
    explicit FakeCrop(Log& l)
        : log(l)
    {
    }
    RECT GetRect() const override { return rect; }
    void SetInitialSize(SIZE s) override { log.push_back("initial " + SizeText(s)); }
    void SetSize(SIZE s) override { log.push_back("size " + SizeText(s)); }
    void SetAspectRatio(double r) override { log.push_back("ratio " + std::to_string(r)); }
    void ClearAspectRatio() override { log.push_back("free ratio"); }
    void SetSizeWithRatio(SIZE s, double r, bool widthFirst) override
    {
        log.push_back("size " + SizeText(s) + " ratio " + std::to_string(r) + (widthFirst ? " by width" : " by height"));
    }
    // Refers to the factory's log, so entries outlive the tool that wrote them, and the factory
    // has to outlive the tool.
    Log& log;
    RECT rect {};
};

// A figure, bubble or text tool that logs every setting and burns one pixel in.
struct FakeFigure : IFigureTool {
    FakeFigure(Log& l, const FigureKind& k)
        : log(l)
        , kind(k)
    {
    }
    RECT GetRect() const override { return {}; }
    // Touches pixel (0, 0) and nothing else. A test can then tell burnt-in shapes from the photo
    // at that pixel and check at (1, 0) that the rest was left alone.
    void Render(CSurface& surface) override { *surface.GetPixel(0, 0) = colour; }
    void SetAttributes(std::shared_ptr<TextProperty>, std::shared_ptr<ShapeProperty>) override { log.push_back("attributes"); }
    void SetFontFace(const std::u16string& f) override { log.push_back("face " + win32::ToUtf8(f)); }
    void SetFontSize(int v) override { log.push_back("font size " + std::to_string(v)); }
    // std::to_string turns a bool into 0 or 1, so the flag setters log "bold 1" rather than "bold
    // true".
    void SetBold(bool v) override { log.push_back("bold " + std::to_string(v)); }
    void SetUnderline(bool v) override { log.push_back("underline " + std::to_string(v)); }
    void SetItalic(bool v) override { log.push_back("italic " + std::to_string(v)); }
    void SetStrikeout(bool v) override { log.push_back("strikeout " + std::to_string(v)); }
    void SetTextColor(COLORREF c) override { log.push_back("text colour " + std::to_string(c)); }
    void SetFillOn(bool v) override { log.push_back("fill " + std::to_string(v)); }
    void SetFillColor(COLORREF c) override { log.push_back("fill colour " + std::to_string(c)); }
    void SetOutlineOn(bool v) override { log.push_back("outline " + std::to_string(v)); }
    void SetOutlineColor(COLORREF c) override { log.push_back("outline colour " + std::to_string(c)); }
    void SetLineWidth(float w) override
    {
        // A stream prints 2.5 as "2.5", while std::to_string would give "2.500000", as it does in
        // the crop tool's ratio entries.
        std::ostringstream text;
        text << "line width " << w;
        log.push_back(text.str());
    }
    void SetOpacity(int v) override { log.push_back("opacity " + std::to_string(v)); }
    Log& log;
    FigureKind kind;
    // Opaque green until a test changes it. Giving two figures different values shows which of
    // them was drawn last.
    uint32_t colour { 0xFF00FF00 };
};

// Logs the image it is given and ignores sizing. The entry holds the image size and the first
// pixel as a decimal number, enough to tell two test images apart.
struct FakeSticker : IImageShapeTool {
    explicit FakeSticker(Log& l)
        : log(l)
    {
    }
    RECT GetRect() const override { return {}; }
    void SetInitialSize(SIZE) override { }
    void SetSize(SIZE) override { }
    void SetAspectRatio(double) override { }
    void ClearAspectRatio() override { }
    void SetSizeWithRatio(SIZE, double, bool) override { }
    void SetImage(const CSurface& image) override
    {
        log.push_back("image " + SizeText(image.GetSize()) + " " + std::to_string(*image.GetPixel(0, 0)));
    }
    Log& log;
};

// Hands out the fake tools and keeps what the tests need to look at afterwards. Crop and sticker
// tools log their creation but figure tools do not, so adding a figure leaves the log as it was.
struct FakeFactory : IToolFactory {
    std::unique_ptr<ICropShapeTool> MakeCropTool(CWorkspace&, SIZE size) override
    {
        log.push_back("crop tool " + SizeText(size));
        auto tool = std::make_unique<FakeCrop>(log);
        // Keeps a plain pointer while ownership goes to the caller. It may be used as long as the
        // canvas still holds the crop frame, and no longer.
        crop = tool.get();
        return tool;
    }
    std::unique_ptr<IFigureTool> MakeFigureTool(CWorkspace&, const FigureKind& kind, std::shared_ptr<TextProperty> text,
        std::shared_ptr<ShapeProperty> shape) override
    {
        // Keeps the very objects passed in, not copies, so a test can compare pointers and see
        // that the tool shares them with the panel.
        lastText = std::move(text);
        lastShape = std::move(shape);
        return std::make_unique<FakeFigure>(log, kind);
    }
    std::unique_ptr<IImageShapeTool> MakeImageShapeTool(CWorkspace&) override
    {
        log.push_back("sticker tool");
        return std::make_unique<FakeSticker>(log);
    }
    Log log;
    FakeCrop* crop { nullptr };
    std::shared_ptr<TextProperty> lastText;
    std::shared_ptr<ShapeProperty> lastShape;
};

// Gives each test a canvas with a 100x80 gradient photo and the fake factory already installed.
class ToolActionTest : public EditorCoreTest {
protected:
    void SetUp() override
    {
        canvas = OpenCanvas(MakeGradient(100, 80));
        ASSERT_TRUE(canvas);
        canvas->SetToolFactory(&factory);
    }
    // Counts entries in the function history. Adding or editing a shape must leave this at 0;
    // cropping or burning in raises it.
    int Steps() { return canvas->GetFunctionHistory()->GetCount(); }
    // Runs an action through the canvas, as opposed to calling PerformAction directly. The flags
    // travel as pointers, hence the named local for redraw. With record false the change is a
    // preview that leaves no undo step.
    template <typename A> void Run(A& action, bool record = true)
    {
        const bool redraw = true;
        canvas->RunAction(action, &record, &redraw);
    }

    // Declared before the canvas so that it is destroyed after it. Tools still on the canvas refer
    // to this factory's log, and swapping the two members would leave them with a dead reference.
    FakeFactory factory;
    std::unique_ptr<CWorkspace> canvas;
};

TEST(FigureKindTest, TableOfKinds)
{
    using T = FigureKind::Tool;
    using D = FigureKind::Drawer;
    // Pins the kind numbers to their shapes, since callers pass bare numbers. Neighbouring rows
    // can differ in one field: 4 and 5 are both triangles and differ in rightAngle. The arrow
    // directions for 6 to 9 run 1, 0, 2, 3, not in ascending order, and stars 13 and 14 have a
    // fixed adjustment where 10 to 12 are adjustable.
    struct Row {
        int kind;
        T tool;
        D drawer;
        bool rightAngle;
        int direction, points, adjustment;
        bool adjustable;
    } rows[] = {
        { 0, T::Text, D::None, false, 0, 0, 0, false },
        { 1, T::Figure, D::Ellipse, false, 0, 0, 0, false },
        { 2, T::Figure, D::Rectangle, false, 0, 0, 0, false },
        { 3, T::Figure, D::RoundRectangle, false, 0, 0, 0, false },
        { 4, T::Figure, D::Triangle, false, 0, 0, 0, false },
        { 5, T::Figure, D::Triangle, true, 0, 0, 0, false },
        { 6, T::Figure, D::Arrow, false, 1, 0, 0, false },
        { 7, T::Figure, D::Arrow, false, 0, 0, 0, false },
        { 8, T::Figure, D::Arrow, false, 2, 0, 0, false },
        { 9, T::Figure, D::Arrow, false, 3, 0, 0, false },
        { 10, T::Figure, D::Star, false, 0, 4, 90, true },
        { 11, T::Figure, D::Star, false, 0, 5, 68, true },
        { 12, T::Figure, D::Star, false, 0, 6, 40, true },
        { 13, T::Figure, D::Star, false, 0, 4, 40, false },
        { 14, T::Figure, D::Star, false, 0, 5, 40, false },
        { 15, T::SpeechBubble, D::RectangleBubble, false, 0, 0, 0, false },
        { 16, T::SpeechBubble, D::RoundRectangleBubble, false, 0, 0, 0, false },
        { 17, T::SpeechBubble, D::EllipseBubble, false, 0, 0, 0, false },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        const FigureKind* k = FindFigureKind(r.kind);
        // Stops here on a missing kind, because the checks below dereference the pointer.
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->tool, r.tool);
        EXPECT_EQ(k->drawer, r.drawer);
        EXPECT_EQ(k->rightAngle, r.rightAngle);
        EXPECT_EQ(k->direction, r.direction);
        EXPECT_EQ(k->points, r.points);
        EXPECT_EQ(k->adjustment, r.adjustment);
        EXPECT_EQ(k->adjustable, r.adjustable);
    }
    // 18 is one past the last kind and -1 one before the first; both must give null and not a
    // neighbouring entry.
    EXPECT_EQ(FindFigureKind(18), nullptr);
    EXPECT_EQ(FindFigureKind(-1), nullptr);
}

TEST_F(ToolActionTest, FigureAddPutsTheToolOnTheCanvasOnly)
{
    // An unknown kind gives an action without a tool, and running it must leave the canvas empty.
    for (int kind : { 18, -1 }) {
        CFigureAddAction none(kind, canvas.get(), nullptr, nullptr);
        EXPECT_FALSE(none.HasTool());
        Run(none);
    }
    EXPECT_EQ(canvas->GetToolCount(), 0);
    // The tool is made with the panel's attribute objects themselves.
    auto text = std::make_shared<TextProperty>();
    auto shape = std::make_shared<ShapeProperty>();
    // The constructor already asks the factory for the tool, which is why the attribute objects
    // can be checked before the action runs.
    CFigureAddAction star(11, canvas.get(), text, shape);
    EXPECT_EQ(factory.lastText, text);
    EXPECT_EQ(factory.lastShape, shape);
    EXPECT_EQ(canvas->GetToolCount(), 0); // made, not yet on the canvas
    Run(star);
    // Running the action hands the tool over to the canvas, so the action no longer has one.
    EXPECT_FALSE(star.HasTool());
    ASSERT_EQ(canvas->GetToolCount(), 1);
    auto* tool = dynamic_cast<FakeFigure*>(canvas->GetCurrentTool());
    ASSERT_NE(tool, nullptr);
    // Kind 11 is the five-pointed star, which shows that the table entry reached the factory
    // unchanged.
    EXPECT_EQ(tool->kind.points, 5);
    EXPECT_EQ(Steps(), 0);
    // Without the program's tool layer there is no tool to add.
    canvas->SetToolFactory(nullptr);
    // The factory is consulted when the action is constructed, so it must be set on the canvas
    // before that, not just before the run.
    CFigureAddAction lone(1, canvas.get(), nullptr, nullptr);
    EXPECT_FALSE(lone.HasTool());
}

TEST_F(ToolActionTest, OnlyAShapeTheCanvasHoldsBecomesCurrent)
{
    CFigureAddAction first(1, canvas.get(), nullptr, nullptr), second(2, canvas.get(), nullptr, nullptr);
    Run(first);
    IToolShape* held = canvas->GetCurrentTool();
    Run(second);
    IToolShape* last = canvas->GetCurrentTool();
    // A newly added shape becomes the current one, so the second add moves the selection away from
    // the first.
    EXPECT_NE(held, last);
    canvas->SetCurrentTool(held);
    EXPECT_EQ(canvas->GetCurrentTool(), held);
    // A real figure that was never added to the canvas. Selecting it must be ignored and leave the
    // earlier selection in place, or the canvas would point at a shape it does not own.
    FakeFigure stranger(factory.log, *FindFigureKind(1));
    canvas->SetCurrentTool(&stranger);
    EXPECT_EQ(canvas->GetCurrentTool(), held);
    // The flattened canvas draws the current shape last.
    dynamic_cast<FakeFigure*>(held)->colour = 0xFF0000AA;
    dynamic_cast<FakeFigure*>(last)->colour = 0xFF0000BB;
    // Both figures write the same pixel, so the one drawn last decides its colour. The first shape
    // wins here although it was added earlier, because it is current.
    EXPECT_EQ(*canvas->CreateCanvasSurface()->GetPixel(0, 0), 0xFF0000AAu);
    canvas->SetCurrentTool(last);
    EXPECT_EQ(*canvas->CreateCanvasSurface()->GetPixel(0, 0), 0xFF0000BBu);
    // Null is accepted as "nothing selected", unlike the foreign shape above, and the shapes
    // themselves stay on the canvas.
    canvas->SetCurrentTool(nullptr);
    EXPECT_EQ(canvas->GetCurrentTool(), nullptr);
    EXPECT_EQ(canvas->GetToolCount(), 2);
    // Dropping the shapes repaints once; with none left there is nothing to repaint.
    int repaints = 0;
    // Installed this late so that the counter sees the two clear calls and not the adds and
    // selections before them.
    canvas->SetInvalidateHandler([&] { ++repaints; });
    canvas->ClearToolShapes();
    canvas->ClearToolShapes();
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(canvas->GetToolCount(), 0);
}

TEST_F(ToolActionTest, ActionsWithoutACanvasDoNothing)
{
    // Built with a real canvas so that it owns a tool, then performed without one. That makes it
    // possible to see that the tool stays with the action.
    CFigureAddAction add(1, canvas.get(), nullptr, nullptr);
    CCutAction cut;
    CFigureEditAction edit(13, 50.0f);
    CFigureApplyAction figures;
    CStickerAddAction sticker;
    sticker.SetSticker(u"/Assets/Images/editor/none.png", true);
    CStickerApplyAction stickers;
    CLayoutApplyAction layout;
    CFrameApplyAction frame;
    IWorkspaceAction* actions[] = { &add, &cut, &edit, &figures, &sticker, &stickers, &layout, &frame };
    const bool record = true, redraw = true;
    for (IWorkspaceAction* action : actions) {
        HistoryPtr result;
        // Calls the action directly, since going through the canvas would always supply one. The
        // result must stay null: no canvas means no history entry.
        action->PerformAction(result, nullptr, &record, &redraw);
        EXPECT_EQ(result, nullptr);
    }
    EXPECT_TRUE(add.HasTool()); // still the action's: no canvas took it
    EXPECT_FALSE(layout.WasSaved());
    EXPECT_TRUE(factory.log.empty());
}

TEST_F(ToolActionTest, FigureEditCallsOneSettingOfTheCurrentTool)
{
    // The number picks the setting, and the type of the second argument picks the constructor.
    // Conversions are part of what is checked: 12.7 is cut to 12 and not rounded to 13, 0x100 has
    // a zero low byte and so turns bold off, and colour 0x123456 is logged in decimal as 1193046.
    // The attribute form needs both objects; with one missing nothing is called.
    struct Case {
        const char* name;
        CFigureEditAction action;
        const char* call; // null: nothing
    } cases[] = {
        { "attributes", CFigureEditAction(std::make_shared<TextProperty>(), std::make_shared<ShapeProperty>()),
            "attributes" },
        { "attributes, one missing", CFigureEditAction(std::make_shared<TextProperty>(), nullptr), nullptr },
        { "face", CFigureEditAction(1, std::u16string(u"Nanum")), "face Nanum" },
        { "font size cut", CFigureEditAction(2, 12.7f), "font size 12" },
        { "bold low byte", CFigureEditAction(3, 0x100), "bold 0" },
        { "bold", CFigureEditAction(3, 1), "bold 1" },
        { "underline", CFigureEditAction(4, 1), "underline 1" },
        { "italic", CFigureEditAction(5, 1), "italic 1" },
        { "strikeout", CFigureEditAction(6, 0), "strikeout 0" },
        { "text colour", CFigureEditAction(7, COLORREF(0x123456)), "text colour 1193046" },
        { "fill", CFigureEditAction(8, 1), "fill 1" },
        { "fill colour", CFigureEditAction(9, COLORREF(255)), "fill colour 255" },
        { "outline", CFigureEditAction(10, 0), "outline 0" },
        { "outline colour", CFigureEditAction(11, COLORREF(7)), "outline colour 7" },
        { "line width", CFigureEditAction(12, 2.5f), "line width 2.5" },
        { "opacity cut", CFigureEditAction(13, 37.9f), "opacity 37" },
        { "unknown kind", CFigureEditAction(14, 1), nullptr },
    };
    // Without a figure tool current, nothing is called.
    CFigureEditAction early(13, 50.0f);
    Run(early);
    CCutAction crop;
    Run(crop);
    // Drops whatever the crop run logged, so an entry found after the next run could come only
    // from the edit.
    factory.log.clear();
    Run(early);
    EXPECT_TRUE(factory.log.empty());
    CFigureAddAction add(2, canvas.get(), nullptr, nullptr);
    Run(add);
    // Taken by non-const reference because Run takes the action that way.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        factory.log.clear();
        Run(c.action);
        if (c.call)
            EXPECT_EQ(factory.log, Log { c.call });
        else
            EXPECT_TRUE(factory.log.empty());
    }
    // Editing a shape changes the tool and not the picture, so none of these runs adds an undo
    // step.
    EXPECT_EQ(Steps(), 0);
}

TEST_F(ToolActionTest, CutModesSizeTheFrameAndCropToIt)
{
    // A client area larger than the 100x80 picture, so the whole picture can be shown at 100
    // percent.
    canvas->SetClientSize(200, 200);
    CCutAction action;
    // No tool layer: no crop frame.
    canvas->SetToolFactory(nullptr);
    Run(action);
    EXPECT_EQ(canvas->GetToolCount(), 0);
    canvas->SetToolFactory(&factory);
    // Without a crop frame, modes 1 to 4 do nothing.
    for (int mode : { 1, 2, 3, 4 }) {
        action.SetMode(mode);
        Run(action);
    }
    EXPECT_TRUE(factory.log.empty());
    // A new crop frame replaces the shapes on the canvas and shows the whole picture.
    CFigureAddAction figure(1, canvas.get(), nullptr, nullptr);
    Run(figure);
    // Zooms in first, so that finding 100 percent after the crop frame is added proves the action
    // reset it.
    canvas->SetZoomPercent(300);
    action.SetMode(CCutAction::kAdd);
    action.SetSize(40, 30);
    Run(action);
    // The same size goes to the factory and then to SetInitialSize, in that order.
    EXPECT_EQ(factory.log, (Log { "crop tool 40x30", "initial 40x30" }));
    EXPECT_EQ(canvas->GetToolCount(), 1);
    EXPECT_EQ(canvas->GetCurrentTool(), static_cast<IToolShape*>(factory.crop));
    EXPECT_EQ(canvas->GetZoomPercent(), 100);
    // Mode 1 changes the ratio alone, while modes 2 and 3 also send the 40x30 size and differ in
    // which side leads. A ratio of 0 means no fixed ratio: mode 1 then frees the frame, and modes
    // 2 and 3 fall back to the plain size call.
    struct Case {
        int mode;
        double ratio;
        const char* call;
    } cases[] = {
        { 1, 0.0, "free ratio" },
        { 1, 1.5, "ratio 1.500000" },
        { 2, 0.0, "size 40x30" },
        { 2, 1.5, "size 40x30 ratio 1.500000 by width" },
        { 3, 1.5, "size 40x30 ratio 1.500000 by height" },
        { 3, 0.0, "size 40x30" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        factory.log.clear();
        action.SetMode(c.mode);
        action.SetRatio(c.ratio);
        Run(action);
        EXPECT_EQ(factory.log, Log { c.call });
    }
    // Crop to the frame: its client rectangle in image pixels (as the canvas last drew it).
    ASSERT_NE(canvas->Compose(), nullptr);
    const POINT origin = canvas->GetImageOrigin();
    // The tool's rectangle is in client coordinates, so the image origin is added. At 100 percent
    // zoom this frames image pixels (10, 20) to (50, 50), an area of 40x30.
    factory.crop->rect = { origin.x + 10, origin.y + 20, origin.x + 50, origin.y + 50 };
    // Read before cropping: this pixel must end up at (0, 0) of the cropped picture.
    const uint32_t corner = PixelOf(*canvas, 10, 20);
    CCutProperty panel;
    panel.SetCropWidth(40);
    panel.SetCropHeight(30);
    panel.SetRatioPreset(605);
    panel.SetImageWidth(100);
    panel.SetImageHeight(80);
    // An id unlike the one expected later, so a wholesale copy of the panel's property would show
    // up.
    panel.SetId(77);
    action.SetProperty(panel);
    action.SetMode(CCutAction::kApply);
    Run(action);
    auto* cut = dynamic_cast<CCutProperty*>(canvas->GetFunctionHistory()->GetNewestUndo()->GetProperty());
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->GetId(), 10); // the made property's id, the panel's values
    EXPECT_EQ(std::vector<int>({ cut->GetCropWidth(), cut->GetCropHeight(), cut->GetRatioPreset(), cut->GetImageWidth(),
                  cut->GetImageHeight() }),
        std::vector<int>({ 40, 30, 605, 100, 80 }));
    // The recorded rectangle is in image pixels; the origin added to the frame has been taken off
    // again.
    EXPECT_EQ(std::vector<LONG>({ cut->GetRect().left, cut->GetRect().top, cut->GetRect().right, cut->GetRect().bottom }),
        std::vector<LONG>({ 10, 20, 50, 50 }));
    // Applying the crop also removes the frame, so factory.crop must not be used from here on.
    EXPECT_EQ(canvas->GetToolCount(), 0);
    EXPECT_EQ(canvas->GetImageSize().cx, 40);
    EXPECT_EQ(canvas->GetImageSize().cy, 30);
    EXPECT_EQ(PixelOf(*canvas, 0, 0), corner);
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(canvas->GetFunctionHistory()->GetNewestUndo()->GetName(), u"자르기");
}

TEST_F(ToolActionTest, ApplyBurnsTheShapesInAsOneStep)
{
    const uint32_t before = PixelOf(*canvas, 0, 0);
    CFigureApplyAction figures;
    Run(figures);
    EXPECT_EQ(Steps(), 0); // no shapes: no step

    struct Case {
        const char* name;
        bool sticker;
        bool record;
        const char16_t* stepName;
    } cases[] = {
        { "figures recorded", false, true, u"도형" },
        { "stickers recorded", true, true, u"스티커" },
        { "figures previewed", false, false, nullptr },
    };
    int steps = 0;
    // The rows share one canvas, so each has to start from the untouched photo. After a recorded
    // row the next one undoes that step first; steps remembers whether there is one to undo.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHistoryUndoAction undo;
        if (steps > 0)
            Run(undo); // back to the photo; a redo entry is dropped by the next step
        steps = c.record ? 1 : 0;
        // Guards the row: if the previous burn-in were still there, the green pixel checked below
        // would prove nothing.
        ASSERT_EQ(PixelOf(*canvas, 0, 0), before);
        CFigureAddAction add(1, canvas.get(), nullptr, nullptr);
        Run(add);
        if (c.sticker) {
            CStickerApplyAction apply;
            Run(apply, c.record);
        } else {
            CFigureApplyAction apply;
            Run(apply, c.record);
        }
        EXPECT_EQ(PixelOf(*canvas, 0, 0), 0xFF00FF00u);
        // Compares with a fresh gradient to show that burning in left the neighbouring pixel
        // alone.
        EXPECT_EQ(PixelOf(*canvas, 1, 0), *MakeGradient(100, 80)->GetPixel(1, 0));
        EXPECT_EQ(canvas->GetToolCount(), 0);
        // A preview changes the picture just as a recorded run does, but leaves nothing to undo.
        EXPECT_EQ(canvas->GetFunctionHistory()->CanUndo(), c.record);
        if (c.stepName) {
            EXPECT_EQ(canvas->GetFunctionHistory()->GetNewestUndo()->GetName(), c.stepName);
        }
        // A preview has no undo step, so a reset takes the place of the undo used for recorded
        // rows.
        if (!c.record) {
            CEffectResetAction reset;
            Run(reset);
        }
    }
}


TEST_F(ToolActionTest, BurnInStepsRecordThePictureWithoutAProperty)
{
    // The layout effect reports the same name as the figure effect, so the name does not tell the
    // two apart.
    struct Case {
        std::shared_ptr<CToolShapeEffect> effect;
        const char16_t* name;
    } cases[] = {
        { std::make_shared<CFigureEffect>(canvas.get()), u"Figure Effect" },
        { std::make_shared<CStickerEffect>(canvas.get()), u"Sticker Effect" },
        { std::make_shared<CLayoutEffect>(canvas.get()), u"Figure Effect" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.effect->GetName(), c.name);
        EXPECT_EQ(c.effect->GetProperty(), nullptr);
        // Casting the address gives null on a type mismatch, which the check can report; casting
        // the reference would throw.
        EXPECT_NE(dynamic_cast<CApplyEffectCanvasSurface*>(&c.effect->GetApplyEffectAlgorithm()), nullptr);
    }
    CFigureAddAction add(1, canvas.get(), nullptr, nullptr);
    Run(add);
    CFigureApplyAction apply;
    Run(apply);
    // The record history is separate from the function history counted by Steps. A burn-in has no
    // property to describe it, so its entry is checked for the finished picture instead, including
    // the green pixel.
    auto* record = dynamic_cast<CHistoryMemento*>(canvas->GetRecordHistory()->GetNewest().get());
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->GetProperties().empty());
    std::unique_ptr<CSurface> image = record->LoadImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(*image->GetPixel(0, 0), 0xFF00FF00u);
}

TEST_F(ToolActionTest, StickersComeFromFilesOrThePackage)
{
    const auto file = tempDir() / "sticker.png";
    glimmora::test::WriteFile(file, PngBytes(*MakeFilled(7, 5, 0xFF112233)));
    CStickerAddAction add;
    // The flag chooses between making a new sticker (true) and giving the current one another
    // image (false).
    add.SetSticker(win32::FromUtf8(file.string()), true);
    Run(add);
    EXPECT_EQ(factory.log, (Log { "sticker tool", "image 7x5 " + std::to_string(0xFF112233u) }));
    EXPECT_EQ(canvas->GetToolCount(), 1);
    factory.log.clear();
    // Overwrites the same path with another size and colour. Seeing 3x2 in the log proves the file
    // was read again, and the missing "sticker tool" entry proves the existing tool was kept.
    glimmora::test::WriteFile(file, PngBytes(*MakeFilled(3, 2, 0xFF445566)));
    add.SetSticker(win32::FromUtf8(file.string()), false);
    Run(add);
    EXPECT_EQ(factory.log, Log { "image 3x2 " + std::to_string(0xFF445566u) });
    EXPECT_EQ(canvas->GetToolCount(), 1);
    // Neither a file nor a package entry: nothing.
    factory.log.clear();
    add.SetSticker(u"/Assets/Images/editor/none.png", true);
    Run(add);
    EXPECT_TRUE(factory.log.empty());
    EXPECT_EQ(Steps(), 0);
    // A new image goes only to a current sticker.
    CFigureAddAction figure(1, canvas.get(), nullptr, nullptr);
    // Makes the figure current while the sticker stays on the canvas, so the following image
    // change has no current sticker to go to.
    Run(figure);
    add.SetSticker(win32::FromUtf8(file.string()), false);
    Run(add);
    EXPECT_TRUE(factory.log.empty());
    EXPECT_EQ(canvas->GetToolCount(), 2);
    // Without the program's tool layer no sticker is made.
    canvas->SetToolFactory(nullptr);
    add.SetSticker(win32::FromUtf8(file.string()), true);
    // The image file is still there, so the unchanged count of 2 comes from the missing factory
    // alone.
    Run(add);
    EXPECT_EQ(canvas->GetToolCount(), 2);
}

TEST(LayoutSaveTest, NamesFiltersAndCodes)
{
    SYSTEMTIME day {};
    // Month and day are written without a leading zero, so 7 May 2013 gives 2013-5-7.
    day.wYear = 2013, day.wMonth = 5, day.wDay = 7;
    EXPECT_EQ(CLayoutApplyAction::MakeDefaultName(day), u"layout 2013-5-7.jpg");
    day.wYear = 2026, day.wMonth = 12, day.wDay = 15;
    EXPECT_EQ(CLayoutApplyAction::MakeDefaultName(day), u"layout 2026-12-15.jpg");
    // Extensions match regardless of case, and an unknown one such as .webp falls back to filter
    // 1. In "dir.png/a" the dot belongs to the folder, so the file counts as having no extension
    // and also gets 1.
    struct Case {
        const char16_t* path;
        int index;
    } cases[] = {
        { u"a.jpg", 1 }, { u"a.JPEG", 1 }, { u"a.jfif", 1 }, { u"a.png", 2 }, { u"a.dib", 3 }, { u"a.rle", 3 },
        { u"a.gif", 4 }, { u"a.tiff", 5 }, { u"a.tif", 5 }, { u"a.webp", 1 }, { u"dir.png/a", 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLayoutApplyAction::FilterIndexForPath(c.path), c.index) << win32::ToUtf8(c.path);
    // Indexed by filter number. 0 and 6 lie outside the 1 to 5 that paths map to, and both get 10,
    // the code of filter 1.
    const int codes[] = { 10, 10, 75, 6, 2, 3, 10 };
    for (int i = 0; i <= 6; ++i)
        EXPECT_EQ(CLayoutApplyAction::FormatCodeForFilter(i), codes[i]) << i;
    const std::u16string filter = CLayoutApplyAction::MakeFilter();
    // The label is 32 characters long and the 33rd is the null that separates it from its pattern.
    // The null is appended by hand because building a string from a literal stops at the first
    // one.
    EXPECT_EQ(filter.substr(0, 33), std::u16string(u"JPEG (*.jpg;*.jpeg;*.jpe;*.jfif)") + u'\0');
    // Windows file dialogs take the filter as null-separated strings and find the end of the list
    // by a double null.
    EXPECT_EQ(filter.substr(filter.size() - 2), std::u16string(2, u'\0'));
}

// The program's side of the collage save: the dialog's answer, and the files added to the lists.
struct SaveServices : IWorkspaceServices {
    void SetEditState(const std::u16string&, int) override { }
    bool IsInCacheFolder(const std::u16string&) override { return false; }
    std::u16string ThumbPathToOrgPath(const std::u16string&) override { return {}; }
    // On entry index carries the proposed filter, on success the chosen one. An empty answer acts
    // as Cancel: the proposal is still recorded, but index and chosen stay untouched.
    bool ShowCollageSaveDialog(const std::u16string& p, const std::u16string&, int& index, std::u16string& chosen) override
    {
        proposed = p;
        proposedIndex = index;
        if (answer.empty())
            return false;
        chosen = answer;
        index = answerIndex;
        return true;
    }
    void AddEditFiles(const std::vector<std::u16string>& paths) override { added.insert(added.end(), paths.begin(), paths.end()); }
    std::u16string answer;
    int answerIndex { 1 };
    std::u16string proposed;
    int proposedIndex { 0 };
    std::vector<std::u16string> added;
};

TEST_F(ToolActionTest, TheCollageIsSavedWhereTheUserChoseAndOnlyThenReportedSaved)
{
    imaging::RegisterGdiplusCodecs(); // as the program does at start-up
    SaveServices services;
    canvas->SetServices(&services);
    CRegistry registry(HKEY_CURRENT_USER);
    const std::string folder = (tempDir() / "collages").string();
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(registry.WriteString(CLayoutApplyAction::kLayoutKey, CLayoutApplyAction::kLastSavePath,
        win32::FromUtf8(folder + "/").c_str()));
    SYSTEMTIME now {};
    GetLocalTime(&now);
    const std::string name = win32::ToUtf8(CLayoutApplyAction::MakeDefaultName(now));
    // Occupies today's default name, so the action has to propose a different one.
    glimmora::test::WriteFile(folder + "/" + name, "taken");

    CLayoutApplyAction layout;
    Run(layout);
    EXPECT_FALSE(layout.WasSaved()); // no shapes: nothing at all
    EXPECT_TRUE(services.proposed.empty());

    // The filter picked in the dialog decides the format, not the extension: out.jpg with filter 2
    // must start with the PNG signature. The last row has an accepted dialog but a folder that
    // does not exist, so the write fails and nothing may be reported as saved.
    struct Case {
        const char* name;
        std::string answer;
        int index;
        bool saved;
        const char* signature; // first bytes of the file written
    } cases[] = {
        { "cancelled", "", 1, false, nullptr },
        { "PNG filter with a .jpg name", folder + "/out.jpg", 2, true, "\x89PNG" },
        { "JPEG", folder + "/out2.jpg", 1, true, "\xFF\xD8\xFF" },
        { "folder missing", folder + "/missing/out.jpg", 1, false, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFigureAddAction add(1, canvas.get(), nullptr, nullptr);
        Run(add);
        services.answer = win32::FromUtf8(c.answer);
        services.answerIndex = c.index;
        services.added.clear();
        const int steps = Steps();
        Run(layout);
        // The step is in the history whatever the dialog did; the shapes stay on the canvas.
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_EQ(canvas->GetFunctionHistory()->GetNewestUndo()->GetName(), u"layout");
        EXPECT_EQ(canvas->GetToolCount(), 1);
        // Saving leaves the shapes in place, so they are removed here; otherwise the next row
        // would count two.
        canvas->ClearToolShapes();
        // Cutting four characters removes ".jpg", so "layout 2013-5-7.jpg" becomes "layout
        // 2013-5-7 (1).jpg". The proposal is the same in each row because it depends on the taken
        // name, not on earlier answers.
        EXPECT_EQ(services.proposed, win32::FromUtf8(folder + "/" + name.substr(0, name.size() - 4) + " (1).jpg"));
        EXPECT_EQ(services.proposedIndex, 1);
        EXPECT_EQ(layout.WasSaved(), c.saved);
        if (c.saved) {
            EXPECT_EQ(services.added, std::vector<std::u16string> { services.answer });
            // rfind with start position 0 can match only at the beginning, which makes this a
            // starts-with test.
            EXPECT_EQ(glimmora::test::ReadFile(c.answer).rfind(c.signature, 0), 0u);
        } else {
            EXPECT_TRUE(services.added.empty());
        }
    }
    // Without shapes a later run does nothing, and the flag keeps the last run's answer.
    services.answer = win32::FromUtf8(folder + "/again.jpg");
    // The last row failed, so the flag is false before this run. The pair of runs further down
    // repeats the check with the flag true, showing it is kept and not merely cleared.
    Run(layout);
    EXPECT_FALSE(layout.WasSaved());
    EXPECT_FALSE(std::filesystem::exists(folder + "/again.jpg"));
    CFigureAddAction add(1, canvas.get(), nullptr, nullptr);
    Run(add);
    Run(layout);
    EXPECT_TRUE(layout.WasSaved());
    canvas->ClearToolShapes();
    // This answer would make a save fail. With no shapes the dialog is not reached, so the flag
    // stays true and the remembered folder stays that of again.jpg.
    services.answer = win32::FromUtf8(folder + "/missing/again.jpg");
    Run(layout);
    EXPECT_TRUE(layout.WasSaved());
    // The chosen folder is remembered (the last answer's folder).
    std::u16string last;
    ASSERT_TRUE(registry.ReadString(CLayoutApplyAction::kLayoutKey, CLayoutApplyAction::kLastSavePath, last));
    EXPECT_EQ(last, win32::FromUtf8(folder + "/"));
}

// Adds one registry value at a time to show the order of precedence: the last save path, then the
// shell folders entry, then the system's picture folder.
TEST_F(EditorCoreTest, TheSaveFolderFallsBackToThePictureFolder)
{
    CRegistry registry(HKEY_CURRENT_USER);
    WCHAR pictures[MAX_PATH] {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_MYPICTURES | CSIDL_FLAG_CREATE, nullptr, 0, pictures)));
    EXPECT_EQ(CLayoutApplyAction::GetSaveFolder(), std::u16string(pictures) + u"/");
    registry.WriteString(CLayoutApplyAction::kShellFoldersKey, CLayoutApplyAction::kMyPictures, u"/pics/");
    EXPECT_EQ(CLayoutApplyAction::GetSaveFolder(), u"/pics/");
    // Without its trailing slash the stored folder must give the same result, since the file name
    // is appended directly to it.
    registry.WriteString(CLayoutApplyAction::kShellFoldersKey, CLayoutApplyAction::kMyPictures, u"/pics");
    EXPECT_EQ(CLayoutApplyAction::GetSaveFolder(), u"/pics/");
    registry.WriteString(CLayoutApplyAction::kLayoutKey, CLayoutApplyAction::kLastSavePath, u"");
    EXPECT_EQ(CLayoutApplyAction::GetSaveFolder(), u"/pics/");
    // The shell folders entry is still set, so this result shows that the last save path wins over
    // it.
    registry.WriteString(CLayoutApplyAction::kLayoutKey, CLayoutApplyAction::kLastSavePath, u"/last/");
    EXPECT_EQ(CLayoutApplyAction::GetSaveFolder(), u"/last/");
}

} // namespace
} // namespace editor::test
