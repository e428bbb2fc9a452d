/*
 * Exercises the photo canvas, its before-and-after comparison view and its cloud-original loading
 * through public calls, then checks pixels, sizes, histories and service calls. The usual path
 * opens a small generated picture, drives it with effects, actions, keys or mouse events, and
 * reads the state back at once. Two histories matter: the record history already holds one entry
 * after a photo is opened, while the function history counts recorded effects and also exposes the
 * last previewed one. View tests set the client size before the zoom, because setting the size
 * fits the picture. The cloud tests attach a fake drive before opening, since opening is what
 * looks for the original.
 */
#include "EditorCoreFixture.h"

#include "Action/EditActions.h"
#include "Effect/CBaseEffectFunction.h"
#include "Effect/CMacroCommandFunction.h"
#include "Effect/Correction/ColorCorrection.h"
#include "Effect/EffectItemFactory.h"
#include "Effect/Filter/FilterEffects.h"
#include "ltkrn.h"
#include "winuser.h"
#include "winutf.h"
#include "workspace/CWorkspaceCompare.h"

namespace editor::test {
namespace {

// Remembers the last zoom report so a test can compare it with the canvas's own getters. Both zoom
// fields start at -1, so a report that never arrived cannot pass for a real percentage.
class Watch : public IWorkspaceListener {
public:
    void OnCanvasChanged() override { ++canvasChanges; }
    void OnZoomChanged(int percent, int mode) override
    {
        zoom = percent;
        fitMode = mode;
    }
    int canvasChanges { 0 };
    int zoom { -1 };
    int fitMode { -1 };
};

// Builds the settings item that a brightness effect takes. The factory hands back the base type,
// and static_cast makes no check at run time, so id 103 must go on producing a CBrightnessProperty
// or SetValue would write into the wrong object.
std::shared_ptr<CEffectItem> Brightness(int value)
{
    std::shared_ptr<CEffectItem> item = EffectItemFactory::GetInstance().Create(103);
    static_cast<CBrightnessProperty&>(*item).SetValue(value);
    return item;
}

TEST_F(EditorCoreTest, OpeningAPhotoMakesOneLayerAndOneRecord)
{
    auto canvas = OpenCanvas(MakeGradient(8, 6));
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->GetLayers().size(), 1u);
    // The opened picture itself is the first record, so the count is 1 before any edit.
    EXPECT_EQ(canvas->GetRecordHistory()->GetUndoCount(), 1);
    EXPECT_EQ(canvas->GetImageSize().cx, 8);
    // The same file in other letters is the photo already shown: nothing changes.
    EXPECT_FALSE(canvas->OpenImage(u"/PHOTOS/A.JPG", MakeGradient(3, 3)));
    EXPECT_EQ(canvas->GetImageSize().cx, 8);
    EXPECT_EQ(canvas->GetRecordHistory()->GetUndoCount(), 1);
    // A picture that cannot be had leaves the canvas reset and empty.
    EXPECT_FALSE(canvas->OpenImage(u"/photos/b.jpg", nullptr));
    EXPECT_TRUE(canvas->GetLayers().empty());
}

// Two equal previews in a row must give the same pixel. If the second one started from the first
// one's result, the brightness would add up and the picture would drift each time a slider moved.
TEST_F(EditorCoreTest, PreviewsStartFromThePictureBeforeTheFirstPreview)
{
    auto canvas = OpenCanvas(MakeFilled(4, 4, 0xFF404040));
    ASSERT_TRUE(canvas);
    // The flags are passed by address, so they need names here. The first one decides whether the
    // step is recorded or only previewed.
    const bool preview = false, record = true, redraw = true;
    canvas->PushHistory(std::make_shared<CBrightnessEffect>(canvas.get(), Brightness(20)), &preview, &redraw);
    const uint32_t once = PixelOf(*canvas, 0, 0);
    // The mask takes the lowest byte, which is blue. The picture is grey, so one channel is enough
    // to tell brighter from darker.
    EXPECT_GT(once & 0xFF, 0x40u);
    canvas->PushHistory(std::make_shared<CBrightnessEffect>(canvas.get(), Brightness(20)), &preview, &redraw);
    EXPECT_EQ(PixelOf(*canvas, 0, 0), once);
    EXPECT_EQ(canvas->GetFunctionHistory()->GetCount(), 0);

    // Apply records the previewed step once; applying again does nothing.
    CEffectApplyAction apply;
    canvas->RunAction(apply, &preview, &redraw);
    // The count goes from 0 to 1 while the pixel stays equal to the preview. Running the effect a
    // second time on its own result would have made it brighter.
    EXPECT_EQ(canvas->GetFunctionHistory()->GetCount(), 1);
    EXPECT_EQ(PixelOf(*canvas, 0, 0), once);
    canvas->RunAction(apply, &preview, &redraw);
    EXPECT_EQ(canvas->GetFunctionHistory()->GetCount(), 1);

    // The next effect starts from the recorded result.
    canvas->PushHistory(std::make_shared<CBrightnessEffect>(canvas.get(), Brightness(20)), &record, &redraw);
    // The same +20 that changed nothing as a repeated preview now brightens further, because the
    // applied step has become the new starting picture.
    EXPECT_GT(PixelOf(*canvas, 0, 0) & 0xFF, once & 0xFF);
}

// Follows the edit state that the canvas reports to its services: 1 once a preview has changed the
// picture, and 0 when a reset leaves the photo as it was opened.
TEST_F(EditorCoreTest, ResetAfterAFirstPreviewBringsThePhotoBackAndMarksItUnedited)
{
    // Keeps only the latest state report. It is declared before the canvas, so it is destroyed
    // after it and the pointer given to SetServices stays valid for the canvas's whole life.
    struct Marks : IWorkspaceServices {
        void SetEditState(const std::u16string& path, int state) override { last = { path, state }; }
        bool IsInCacheFolder(const std::u16string&) override { return false; }
        std::u16string ThumbPathToOrgPath(const std::u16string&) override { return {}; }
        // The state starts at -1, which neither expected value matches, so a missing call cannot
        // look like a report of 0 or 1.
        std::pair<std::u16string, int> last { u"", -1 };
    } marks;
    auto canvas = OpenCanvas(MakeFilled(4, 4, 0xFF404040));
    canvas->SetServices(&marks);
    const bool preview = false, redraw = true;
    canvas->PushHistory(std::make_shared<CInvertEffect>(canvas.get(), EffectItemFactory::GetInstance().Create(212)),
        &preview, &redraw);
    // Inverting takes each colour from 255 and leaves alpha alone: 255 - 0x40 = 0xBF.
    EXPECT_EQ(PixelOf(*canvas, 1, 1), 0xFFBFBFBFu);
    EXPECT_EQ(marks.last.second, 1);
    CEffectResetAction reset;
    canvas->RunAction(reset, &preview, &redraw);
    EXPECT_EQ(PixelOf(*canvas, 1, 1), 0xFF404040u);
    EXPECT_EQ(marks.last, std::make_pair(std::u16string(u"/photos/a.jpg"), 0));
    EXPECT_EQ(canvas->GetFunctionHistory()->GetCurrent(), nullptr);
}

// Four steps go in and two effects come out. Brightness 150 is refused, contrast 20 is kept, and
// the saturation of 10 is replaced by the later 30, which gives the text with 20 and 30 and puts
// contrast at index 0.
TEST_F(EditorCoreTest, HueActionKeepsOneEffectPerCorrectionAndSkipsRefusedValues)
{
    auto canvas = OpenCanvas(MakeFilled(2, 2, 0xFF808080));
    CImageHueAction hue;
    hue.SetSteps({ { 150, HueStep::kBrightness }, { 20, HueStep::kContrast }, { 10, HueStep::kSaturation },
        { 30, HueStep::kSaturation } });
    // Record is true on purpose: this action must still only preview, which the count of 0 below
    // shows.
    const bool record = true, redraw = true;
    canvas->RunAction(hue, &record, &redraw);
    // Always a preview: nothing recorded, the macro is the last previewed function.
    EXPECT_EQ(canvas->GetFunctionHistory()->GetCount(), 0);
    auto macro = std::dynamic_pointer_cast<CMacroCommandFunction>(canvas->GetFunctionHistory()->GetCurrent());
    ASSERT_TRUE(macro);
    ASSERT_EQ(macro->GetEffectCount(), 2);
    EXPECT_EQ(macro->GetEffect(0)->GetName(), u"대비");
    EXPECT_EQ(macro->GetText(), u"대비 20, 채도 30");
    EXPECT_EQ(macro->GetName(), u"색상 및 노출");
    EXPECT_EQ(macro->GetGroupItem().GetId(), 101);
    // Run again: the steps were used up.
    canvas->RunAction(hue, &record, &redraw);
    // This compares pointers, not contents. A second run that rebuilt an equal macro would fail
    // here, so it proves that the run without steps left the history alone.
    EXPECT_EQ(canvas->GetFunctionHistory()->GetCurrent(), macro);
}

TEST_F(EditorCoreTest, RotateActionTurnsAndFlipsAsOneStep)
{
    std::unique_ptr<CSurface> image = MakeGradient(6, 4);
    // The corner colours are read now because the surface is moved into the canvas on the next
    // line and the pointer is empty afterwards.
    const uint32_t topLeft = *image->GetPixel(0, 0), bottomLeft = *image->GetPixel(0, 3);
    auto canvas = OpenCanvas(std::move(image));
    CRotateAction rotate;
    // Step kind 1 is the clockwise quarter turn, kind 3 the mirror.
    rotate.SetSteps({ { 0.0, 0xFFFFFF, false, 1 }, { 0.0, 0xFFFFFF, false, 3 } });
    // With record false the pair of steps is only previewed, so the macro is fetched as the
    // current function and not from the recorded ones.
    const bool record = false, redraw = true;
    canvas->RunAction(rotate, &record, &redraw);
    // One quarter turn swaps the sides, so 6 x 4 becomes 4 x 6; the mirror keeps that size.
    EXPECT_EQ(canvas->GetImageSize().cx, 4);
    EXPECT_EQ(canvas->GetImageSize().cy, 6);
    // Clockwise: the bottom-left corner goes to the top-left; the mirror then moves it right.
    EXPECT_EQ(PixelOf(*canvas, 3, 0), bottomLeft);
    // The top-left pixel is turned to the top right at (3, 0), and the mirror brings it back to
    // (0, 0). Mirroring first would swap the two corners checked here, so the order of the steps
    // is tested too.
    EXPECT_EQ(PixelOf(*canvas, 0, 0), topLeft);
    auto macro = std::dynamic_pointer_cast<CMacroCommandFunction>(canvas->GetFunctionHistory()->GetCurrent());
    ASSERT_TRUE(macro);
    EXPECT_EQ(macro->GetEffect(0)->GetName(), u"+90도 회전");
    EXPECT_EQ(macro->GetEffect(1)->GetName(), u"좌우반전");
}

// Time comes from a variable instead of the clock, so the limit can be tested to the millisecond.
TEST_F(EditorCoreTest, ProgressRepaintsAtMostEveryTwoHundredMilliseconds)
{
    auto canvas = OpenCanvas(MakeFilled(2, 2, 0xFF000000));
    uint32_t now = 1000;
    int repaints = 0;
    canvas->SetTickSource([&] { return now; });
    canvas->SetInvalidateHandler([&] { ++repaints; });
    canvas->SetProgress(100); // forget the tick taken when the canvas was made
    now = 2000;
    // The count in each row is the running total of repaints. From the repaint at 2000, a gap of
    // 200 is still too short and 201 is enough. At 99 percent a repaint comes after only 1 ms, so
    // the end of the work is not held back by the limit. At 100 the progress becomes -1, meaning
    // no bar, and the total stays at 3.
    struct Case {
        uint32_t at;
        int percent;
        int repaints;
        int progress;
    } cases[] = {
        { 2000, 10, 1, 10 }, { 2200, 20, 1, 20 }, { 2201, 30, 2, 30 }, { 2202, 99, 3, 99 }, { 2203, 100, 3, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        now = c.at;
        canvas->SetProgress(c.percent);
        EXPECT_EQ(repaints, c.repaints);
        EXPECT_EQ(canvas->GetProgress(), c.progress);
    }
}

TEST_F(EditorCoreTest, TheCancelFlagAnswersTheProgressOfARunningEffect)
{
    auto canvas = OpenCanvas(MakeGradient(64, 64));
    // The flag has to be set before the effect is pushed, because the effect has already run by
    // the time PushHistory returns and its pixels are checked.
    canvas->SetCancelEffect(true);
    const bool record = true, redraw = true;
    auto effect = std::make_shared<CInvertEffect>(canvas.get(), EffectItemFactory::GetInstance().Create(212));
    // This pixel is the reference for both runs: a cancelled effect must leave no trace in the
    // picture, and it is not recorded although record is true.
    const uint32_t before = PixelOf(*canvas, 5, 5);
    canvas->PushHistory(effect, &record, &redraw);
    EXPECT_TRUE(effect->IsCancelled());
    EXPECT_EQ(PixelOf(*canvas, 5, 5), before);
    EXPECT_EQ(canvas->GetFunctionHistory()->GetCount(), 0);
    // Cancelled stays cancelled: a second run answers cancel whatever the canvas says.
    canvas->SetCancelEffect(false);
    // The same effect object is pushed again on purpose. A new one would start without the
    // cancelled mark and would invert the picture.
    canvas->PushHistory(effect, &record, &redraw);
    EXPECT_EQ(PixelOf(*canvas, 5, 5), before);
}

TEST_F(EditorCoreTest, FlattenedCanvasBlendsVisibleLayers)
{
    // A half-transparent photo keeps its colour and alpha, so the clipboard can mix it into white.
    auto canvas = OpenCanvas(MakeFilled(3, 3, 0x80204060));
    std::unique_ptr<CSurface> flat = canvas->CreateCanvasSurface();
    ASSERT_TRUE(flat);
    EXPECT_EQ(*flat->GetPixel(1, 1), 0x80204060u);
    // A half-transparent layer over an opaque one mixes into it and stays opaque.
    CSurface photo(2, 1), overlay(2, 1);
    photo.Fill(0xFFFFFFFFu);
    overlay.Fill(0x80000000u);
    *overlay.GetPixel(1, 0) = 0x00000000u;
    CSurface flattened(2, 1);
    // Layers are blended from the bottom up, so the photo must go in before the overlay.
    flattened.BlendOver(photo);
    flattened.BlendOver(overlay);
    // Black at alpha 0x80 over white leaves 255 x (255 - 128) / 255 = 127, which is 0x7F, and the
    // result is opaque because the lower layer was.
    EXPECT_EQ(*flattened.GetPixel(0, 0), 0xFF7F7F7Fu);
    // The overlay has alpha 0 here, so the white below comes through unchanged.
    EXPECT_EQ(*flattened.GetPixel(1, 0), 0xFFFFFFFFu);
}

// The folder number follows the number of photos from 2 to 7 in the rows tested. With 0 or 1 photo
// the template for 3 is used, and 9 photos fall back to the one for 7.
TEST_F(EditorCoreTest, CollageTemplateDependsOnThePhotoCount)
{
    struct Case {
        int photos;
        const char16_t* expected;
    } cases[] = { { 0, u"3\\layout_0.json" }, { 1, u"3\\layout_0.json" }, { 2, u"2\\layout_0.json" },
        { 7, u"7\\layout_0.json" }, { 9, u"7\\layout_0.json" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.photos);
        CWorkspace collage(std::make_unique<CHistoryStore>(), std::vector<std::u16string>(size_t(c.photos), u"x"), 4, 4);
        EXPECT_TRUE(collage.IsLayoutMode());
        EXPECT_EQ(collage.GetLayoutTemplatePath(), c.expected);
        // A new collage has no record yet, whereas opening a photo makes one straight away.
        EXPECT_EQ(collage.GetRecordHistory()->GetUndoCount(), 0);
    }
}

// The view: placement, zoom and scrolling.
TEST_F(EditorCoreTest, FitToWindowNeverEnlarges)
{
    auto canvas = OpenCanvas(MakeFilled(100, 100, 0xFF000000));
    canvas->SetClientSize(1000, 800);
    EXPECT_EQ(canvas->GetZoomPercent(), 100);
    // The picture stays at 1:1 and is centred: (1000 - 100) / 2 = 450 across and (800 - 100) / 2 =
    // 350 down.
    EXPECT_EQ(canvas->GetImageOrigin().x, 450);
    EXPECT_EQ(canvas->GetImageOrigin().y, 350);
}

// Taken with the margin used for the width, the height alone would allow (600 - 20 - 1) / 10 =
// 57.9 times, so the upper limit of 40.958 decides. The width gives 38.95, which is below the
// limit and is used as it is.
TEST_F(EditorCoreTest, FitHeightIsLimitedByTheLargestRatio)
{
    auto canvas = OpenCanvas(MakeFilled(20, 10, 0xFF000000));
    canvas->SetClientSize(800, 600);
    canvas->SetFitMode(CWorkspace::kFitHeight);
    // The fraction is compared in whole thousandths, which avoids depending on how its numerator
    // and denominator are reduced.
    EXPECT_EQ(canvas->GetScale().Numerator() * 1000 / canvas->GetScale().Denominator(), 40958);
    EXPECT_EQ(canvas->GetMaxScale().GetRatio(), 40.958);
    // Fit width: (800 - 20 - 1) / 20.
    canvas->SetFitMode(CWorkspace::kFitWidth);
    EXPECT_EQ(canvas->GetZoomPercent(), 3895);
}

TEST_F(EditorCoreTest, RectanglesConvertWithTheCornerTruncatedAndTheSizeRoundedUp)
{
    auto canvas = OpenCanvas(MakeFilled(400, 300, 0xFF000000));
    canvas->SetClientSize(200, 200);
    // The scale is set after the client size, because setting the size fits the picture to the
    // window and would choose a scale of its own.
    canvas->SetScale(CScaleFactor(2, 3));
    struct Case {
        RECT from, screenToImage, imageToScreen;
    } cases[] = {
        // 1 screen pixel is 1.5 image pixels: the corner truncates to 1, the size rounds up to 2.
        { { 1, 1, 2, 2 }, { 1, 1, 3, 3 }, { 0, 0, 1, 1 } },
        { { 2, 4, 5, 10 }, { 3, 6, 8, 15 }, { 1, 2, 3, 6 } },
        { { 3, 3, 4, 5 }, { 4, 4, 6, 7 }, { 2, 2, 3, 4 } },
        { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.left << "," << c.from.top << "," << c.from.right << "," << c.from.bottom);
        // Both conversions start from the same input rectangle; this is not a round trip. For (2,
        // 4, 5, 10) the way to the image gives corner (3, 6) and size 4.5 x 9, rounded up to 5 x
        // 9, so it ends at (8, 15). The way to the screen truncates the corner (1.33, 2.67) to (1,
        // 2) and adds 2 x 4.
        const RECT i = canvas->ScreenToImageRect(c.from), s = canvas->ImageToScreenRect(c.from);
        // RECT has no comparison operator, so the four edges are compared as vectors, which also
        // lets a failure print all the numbers.
        EXPECT_EQ(std::vector<LONG>({ i.left, i.top, i.right, i.bottom }),
            std::vector<LONG>({ c.screenToImage.left, c.screenToImage.top, c.screenToImage.right,
                c.screenToImage.bottom }));
        EXPECT_EQ(std::vector<LONG>({ s.left, s.top, s.right, s.bottom }),
            std::vector<LONG>({ c.imageToScreen.left, c.imageToScreen.top, c.imageToScreen.right,
                c.imageToScreen.bottom }));
    }
    // The float forms keep the fractions.
    const Gdiplus::PointF p = canvas->ImageToScreenPointF({ 3, 1.5f });
    EXPECT_FLOAT_EQ(p.X, 2);
    EXPECT_FLOAT_EQ(p.Y, 1);
    const Gdiplus::PointF q = canvas->ScreenToImagePointF({ 1, 0.5f });
    EXPECT_FLOAT_EQ(q.X, 1.5f);
    EXPECT_FLOAT_EQ(q.Y, 0.75f);
    const Gdiplus::SizeF z = canvas->ScreenToImageSizeF({ 2, 1 });
    EXPECT_FLOAT_EQ(z.Width, 3);
    EXPECT_FLOAT_EQ(z.Height, 1.5f);
    const Gdiplus::SizeF y = canvas->ImageToScreenSizeF({ 3, 1 });
    EXPECT_FLOAT_EQ(y.Width, 2);
    EXPECT_NEAR(y.Height, 2.0 / 3, 1e-6);
    // RectF holds a width and a height, not a right and bottom edge, so all four numbers are
    // simply multiplied by 1.5. Nothing is rounded, which is why the way back gives the starting
    // rectangle again.
    const Gdiplus::RectF r = canvas->ScreenToImageRectF({ 1, 2, 3, 4 });
    EXPECT_FLOAT_EQ(r.X, 1.5f);
    EXPECT_FLOAT_EQ(r.Y, 3);
    EXPECT_FLOAT_EQ(r.Width, 4.5f);
    EXPECT_FLOAT_EQ(r.Height, 6);
    const Gdiplus::RectF back = canvas->ImageToScreenRectF(r);
    EXPECT_FLOAT_EQ(back.X, 1);
    EXPECT_FLOAT_EQ(back.Y, 2);
    EXPECT_FLOAT_EQ(back.Width, 3);
    EXPECT_FLOAT_EQ(back.Height, 4);
}

TEST_F(EditorCoreTest, ClientRectanglesMapThroughTheScrollOffsetOrTheCentringOffset)
{
    // Centred: 100 x 100 at 1:1 in 1000 x 800 starts at (450, 350); nothing is scrolled.
    auto small = OpenCanvas(MakeFilled(100, 100, 0xFF000000));
    small->SetClientSize(1000, 800);
    small->Compose();
    // The centring offset is taken off first: 451 - 450 = 1 and 350 - 350 = 0, and the far edges
    // become 10 and 11.
    RECT r = small->ClientToImageRect({ 451, 350, 460, 361 });
    EXPECT_EQ(std::vector<LONG>({ r.left, r.top, r.right, r.bottom }), std::vector<LONG>({ 1, 0, 10, 11 }));
    EXPECT_EQ(small->GetScrollOffset().x, 0);
    r = small->GetScrolledClientRect();
    EXPECT_EQ(std::vector<LONG>({ r.left, r.top, r.right, r.bottom }), std::vector<LONG>({ 0, 0, 1000, 800 }));
    EXPECT_EQ(small->GetVisibleTopLeft().x, 0);
    EXPECT_EQ(small->GetVisibleTopLeft().y, 0);

    // Scrolled at 200 %: an odd scroll position truncates to the image pixel it is in.
    auto big = OpenCanvas(MakeFilled(400, 300, 0xFF000000));
    big->SetClientSize(200, 200);
    big->SetScale(CScaleFactor(2, 1));
    // The first argument picks the axis: false moves across and true moves down.
    big->OnScroll(false, SB_THUMBTRACK, 37);
    big->OnScroll(true, SB_THUMBTRACK, 55);
    big->Compose();
    EXPECT_EQ(big->GetScrollOffset().x, 37);
    EXPECT_EQ(big->GetScrollOffset().y, 55);
    r = big->GetScrolledClientRect();
    EXPECT_EQ(std::vector<LONG>({ r.left, r.top, r.right, r.bottom }), std::vector<LONG>({ 37, 55, 237, 255 }));
    // The scroll offset is added before dividing by 2. The corner (37, 55) becomes (18, 27) by
    // truncation, and the size of 3 becomes 1.5, rounded up to 2, so the far corner is (20, 29).
    r = big->ClientToImageRect({ 0, 0, 3, 3 });
    EXPECT_EQ(std::vector<LONG>({ r.left, r.top, r.right, r.bottom }), std::vector<LONG>({ 18, 27, 20, 29 }));
    r = big->ClientToImageRect({ 1, 1, 5, 4 });
    EXPECT_EQ(std::vector<LONG>({ r.left, r.top, r.right, r.bottom }), std::vector<LONG>({ 19, 28, 21, 30 }));
    EXPECT_EQ(big->GetVisibleTopLeft().x, 18);
    EXPECT_EQ(big->GetVisibleTopLeft().y, 27);
    // The client is 200 pixels wide and high, which is 100 image pixels at 200 %, counted from the
    // truncated corner (18, 27).
    r = big->GetVisibleImageRect();
    EXPECT_EQ(std::vector<LONG>({ r.left, r.top, r.right, r.bottom }), std::vector<LONG>({ 18, 27, 118, 127 }));
}

// A fit of 4000 pixels into a client of 100 would need about 2 %, so the lower limit decides. It
// must also hold for a zoom step and for a ratio set directly.
TEST_F(EditorCoreTest, ZoomStaysWithinItsLimitsAndEmptySizesNeverDivide)
{
    auto canvas = OpenCanvas(MakeFilled(4000, 3000, 0xFF000000));
    canvas->SetClientSize(100, 100);
    // A fit below the smallest step stops at 10 %.
    EXPECT_EQ(canvas->GetZoomPercent(), 10);
    canvas->ZoomOut();
    EXPECT_EQ(canvas->GetZoomPercent(), 10);
    canvas->SetZoom(0.01);
    EXPECT_EQ(canvas->GetZoomPercent(), 10);

    // This workspace has no picture, so its image size is 0 x 0. Fitting meets a zero client first
    // and then a zero image under a real client, and neither may end in a division by zero.
    CWorkspace empty;
    empty.SetClientSize(0, 0);
    empty.SetClientSize(200, 100);
    empty.FitToWindow();
    empty.ZoomIn();
    EXPECT_EQ(empty.GetImageSize().cx, 0);
    EXPECT_EQ(empty.GetVisibleImageRect().right, 0);
}

TEST_F(EditorCoreTest, KeysWheelAndDoubleClickZoomByStepsAndScroll)
{
    auto canvas = OpenCanvas(MakeFilled(400, 300, 0xFF000000));
    Watch watch;
    canvas->AddListener(&watch);
    canvas->SetClientSize(200, 200);
    EXPECT_TRUE(canvas->OnKeyDown(VK_DIVIDE));
    EXPECT_EQ(canvas->GetZoomPercent(), 100);
    EXPECT_EQ(canvas->GetFitMode(), CWorkspace::kActualSize);
    // The second argument stands for the control key: with it the wheel zooms by a step, without
    // it the wheel scrolls.
    canvas->OnMouseWheel(120, true);
    EXPECT_EQ(canvas->GetZoomPercent(), 200);
    EXPECT_EQ(watch.zoom, 200);
    EXPECT_EQ(watch.fitMode, CWorkspace::kFreeZoom);
    canvas->OnLButtonDblClk(true);
    EXPECT_EQ(canvas->GetZoomPercent(), 100);
    // Numpad * refits but keeps the fit mode.
    canvas->OnKeyDown(VK_MULTIPLY);
    // The mode still says free zoom although the picture is fitted again, so the mode alone does
    // not tell whether the whole picture is visible.
    EXPECT_EQ(canvas->GetFitMode(), CWorkspace::kFreeZoom);
    EXPECT_EQ(canvas->GetZoomPercent(), 44); // (180 - 1) / 400 → 447/1000
    canvas->OnKeyDown(VK_DIVIDE);
    // Scrolling: the wheel pages down, a line is 20 pixels, Home goes back across first.
    // At 1:1 the view centre stays: scrolled to (100, 50), pages of 201 pixels.
    EXPECT_EQ(canvas->GetScrollPosition().x, 100);
    EXPECT_EQ(canvas->GetScrollPosition().y, 50);
    EXPECT_EQ(canvas->GetScrollBar(true).nPage, 201);
    // One page down from 50 would reach 251, past the end of the range at 100.
    canvas->OnMouseWheel(-120, false);
    EXPECT_EQ(canvas->GetScrollPosition().y, 100); // the page stops at the bottom
    canvas->OnKeyDown(VK_RIGHT);
    EXPECT_EQ(canvas->GetScrollPosition().x, 120);
    canvas->OnKeyDown(VK_HOME);
    EXPECT_EQ(canvas->GetScrollPosition().x, 0);
    EXPECT_TRUE(canvas->OnKeyDown(VK_RIGHT));
    // The return value tells the caller whether the key was used; a key without a meaning here
    // must come back false.
    EXPECT_FALSE(canvas->OnKeyDown('A'));
}

TEST_F(EditorCoreTest, ThumbTrackMovesBothAxesAndPanningFollowsTheMouse)
{
    auto canvas = OpenCanvas(MakeFilled(400, 300, 0xFF000000));
    canvas->SetClientSize(100, 100);
    canvas->OnKeyDown(VK_DIVIDE);
    canvas->OnScroll(false, SB_THUMBTRACK, 37);
    canvas->OnScroll(true, SB_THUMBTRACK, 55);
    EXPECT_EQ(canvas->GetScrollPosition().x, 37);
    EXPECT_EQ(canvas->GetScrollPosition().y, 55);
    canvas->OnLButtonDown({ 50, 50 });
    // The picture follows the mouse, so the scroll position moves the other way: 10 pixels to the
    // left turns 37 into 47, and 5 pixels up turns 55 into 60.
    canvas->OnMouseMove({ 40, 45 }, true);
    EXPECT_EQ(canvas->GetScrollPosition().x, 47);
    EXPECT_EQ(canvas->GetScrollPosition().y, 60);
    // A move with the button up ends the drag. The next move has the button down but no new press
    // before it, so it must not scroll.
    canvas->OnMouseMove({ 0, 0 }, false);
    canvas->OnMouseMove({ 10, 10 }, true);
    EXPECT_EQ(canvas->GetScrollPosition().x, 47);
    // Scrolling to the left end keeps the image's left edge at the client's left edge.
    canvas->OnScroll(false, SB_TOP, 0);
    EXPECT_EQ(canvas->GetImageOrigin().x, 0);
}

TEST_F(EditorCoreTest, ADoubleClickZoomsInOrWithControlOutButNeverOnACollage)
{
    auto canvas = OpenCanvas(MakeFilled(400, 300, 0xFF000000));
    canvas->SetClientSize(200, 200);
    // The steps are counted from actual size, so the view is put there first: one step up from 100
    // is 200, and the control variant comes back down to 100.
    canvas->OnKeyDown(VK_DIVIDE);
    canvas->OnLButtonDblClk(false);
    EXPECT_EQ(canvas->GetZoomPercent(), 200);
    canvas->OnLButtonDblClk(true);
    EXPECT_EQ(canvas->GetZoomPercent(), 100);

    CWorkspace collage(std::make_unique<CHistoryStore>(), std::vector<std::u16string>(3, u"x"), 400, 300);
    collage.SetClientSize(200, 200);
    collage.OnKeyDown(VK_DIVIDE);
    collage.OnLButtonDblClk(false);
    collage.OnLButtonDblClk(true);
    EXPECT_EQ(collage.GetZoomPercent(), 100);
}

TEST_F(EditorCoreTest, ComposedViewShowsFrameCheckerboardAndPixels)
{
    // The picture is fully transparent except for one red pixel, so a single composed view shows
    // both how opaque pixels are copied and what appears behind transparent ones.
    auto canvas = OpenCanvas(MakeFilled(20, 10, 0x00000000));
    *canvas->GetFirstLayerSurface()->GetPixel(0, 0) = 0xFFFF0000;
    canvas->SetClientSize(60, 50);
    // Actual size makes one image pixel one screen pixel, so the offsets below can be counted
    // directly. The origin is (60 - 20) / 2 = 20 and (50 - 10) / 2 = 20.
    canvas->OnKeyDown(VK_DIVIDE);
    CSurface* view = canvas->Compose();
    ASSERT_TRUE(view);
    const POINT o = canvas->GetImageOrigin();
    EXPECT_EQ(o.x, 20);
    EXPECT_EQ(o.y, 20);
    EXPECT_EQ(*view->GetPixel(0, 0), 0xFFBABABAu); // background
    EXPECT_EQ(*view->GetPixel(o.x - 1, o.y + 3), 0xFF000000u); // frame
    // The image covers 20 columns from the origin, so this is the first column to its right. The
    // frame lies outside the picture and hides none of its pixels.
    EXPECT_EQ(*view->GetPixel(o.x + 20, o.y + 3), 0xFF000000u);
    EXPECT_EQ(*view->GetPixel(o.x, o.y), 0xFFFF0000u); // the opaque pixel
    EXPECT_EQ(*view->GetPixel(o.x + 1, o.y) & 0x00FFFFFF, 0xBFBFBFu); // transparent: checkerboard
}

} // namespace
} // namespace editor::test

namespace editor::test {
namespace {

TEST(WorkspaceCompareTest, BothHalvesAreFittedAndFramed)
{
    CWorkspaceCompare compare;
    std::unique_ptr<CSurface> original = MakeFilled(100, 50, 0xFF0000FF);
    // The first picture is handed over and appears in the right half. The second is passed as a
    // plain pointer and appears in the left half; the test keeps owning it and keeps it alive
    // until after Compose.
    compare.SetImages(MakeFilled(1000, 1000, 0xFF00FF00), original.get());
    compare.Relayout({ 400, 300 });
    // Left half (11, 33, 190, 289): a smaller image stays 1:1, centred.
    const RECT l = compare.GetLeftRect();
    // The left half is 190 - 11 = 179 wide, so the picture starts at 11 + 39 = 50.
    EXPECT_EQ(l.left, 11 + (179 - 100) / 2);
    EXPECT_EQ(l.right - l.left, 100);
    EXPECT_EQ(l.bottom - l.top, 50);
    // Right half (212, 33, 389, 289): a larger image is shrunk to (176 / 1000).
    const RECT r = compare.GetRightRect();
    // The right half is 389 - 212 = 177 wide and 289 - 33 = 256 high, so the width is the tighter
    // side and 1000 shrinks to 176 on both.
    EXPECT_EQ(r.right - r.left, 176);
    EXPECT_EQ(r.bottom - r.top, 176);
    CSurface* view = compare.Compose();
    ASSERT_TRUE(view);
    EXPECT_EQ(*view->GetPixel(l.left, l.top), 0xFF0000FFu);
    EXPECT_EQ(*view->GetPixel(r.left + 5, r.top + 5), 0xFF00FF00u);
    // Column 200 is the middle of the 400 wide client, between the two halves and outside both
    // pictures.
    EXPECT_EQ(*view->GetPixel(200, 10), 0xFF707070u);
    EXPECT_EQ(*view->GetPixel(l.left - 1, l.top), 0xFF000000u);
    EXPECT_EQ(*view->GetPixel(5, 5), 0xFFBABABAu);
}

} // namespace
} // namespace editor::test

namespace editor::test {
namespace {

// A cloud drive whose thumbnail cache is "/cache/…" and whose originals are files of the test.
class FakeDrive : public IWorkspaceServices {
public:
    // Edit states are left out of the log, so the expected lists hold only the steps taken to
    // find, fetch or show an original.
    void SetEditState(const std::u16string&, int) override { }
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix
    // and not for the text anywhere in the path.
    bool IsInCacheFolder(const std::u16string& path) override { return path.rfind(u"/cache/", 0) == 0; }
    std::u16string ThumbPathToOrgPath(const std::u16string& path) override
    {
        return IsInCacheFolder(path) ? original : std::u16string();
    }
    bool IsLoggedIn() override { return loggedIn; }
    // Answers with the entry's key only while the entry counts as listed. An empty answer makes
    // the canvas ask for a folder listing and then try once more.
    std::u16string FindCachedEntryKey(const std::u16string& path) override
    {
        log.push_back("find " + win32::ToUtf8(path));
        return listed ? key : std::u16string();
    }
    bool RequestFolderListing(const std::u16string&) override
    {
        log.push_back("list");
        // A listing that works makes the next lookup succeed, and one that fails also hides an
        // entry known before. Tests that depend on this flag therefore set it again for each case.
        listed = listingWorks;
        return listingWorks;
    }
    std::u16string GetFileTimeKey(const std::u16string&) override { return fileKey; }
    // Only the call is noted; the file on disk stays, so the test's own files remain under its
    // control.
    void DeleteCachedFile(const std::u16string&) override { log.push_back("delete original"); }
    // Says that the download has started but transfers nothing. The tests play the transfer
    // themselves by sending events to the canvas.
    bool DownloadOriginal(const std::u16string& path, CWorkspace&) override
    {
        log.push_back("download " + win32::ToUtf8(path));
        return true;
    }
    void RefreshCachedItem(const std::u16string& path) override { log.push_back("refresh " + win32::ToUtf8(path)); }
    void OnOriginalLoaded(const std::u16string&) override { log.push_back("shown"); }

    std::u16string original;
    bool loggedIn { true };
    bool listed { true };
    bool listingWorks { true };
    std::u16string key { u"20261216010203" };
    // Equal to the entry's key by default, which makes the original on disk count as current. A
    // test makes it out of date by changing this one value.
    std::u16string fileKey { u"20261216010203" };
    std::vector<std::string> log;
};

class OriginalTest : public EditorCoreTest {
protected:
    // A canvas showing the 4 × 3 cached thumbnail "/cache/a.jpg" through the drive.
    std::unique_ptr<CWorkspace> OpenThumbnail()
    {
        auto canvas = std::make_unique<CWorkspace>();
        // The drive must be attached before the picture is opened, because the search for the
        // original happens during OpenImage.
        canvas->SetServices(&drive);
        // EXPECT is used because ASSERT returns without a value on failure, which does not compile
        // in a function that returns a pointer.
        EXPECT_TRUE(canvas->OpenImage(u"/cache/a.jpg", MakeFilled(4, 3, 0xFF808080)));
        return canvas;
    }
    // The original is 40 x 30 and the thumbnail 4 x 3, so the width alone tells a test which of
    // them is shown.
    std::u16string WriteOriginal()
    {
        const std::filesystem::path file = tempDir() / "originals" / "a.png";
        glimmora::test::WriteFile(file, PngBytes(*MakeFilled(40, 30, 0xFF102030)));
        return file.u16string();
    }
    // The drive belongs to the fixture and so outlives the canvases that the test bodies create
    // and point at it.
    FakeDrive drive;
};

TEST_F(OriginalTest, ACurrentOriginalInTheCacheReplacesTheThumbnail)
{
    drive.original = WriteOriginal();
    auto canvas = OpenThumbnail();
    EXPECT_EQ(canvas->GetImageSize().cx, 40);
    EXPECT_EQ(canvas->GetSourceKind(), 1);
    EXPECT_EQ(canvas->GetFilePath(), u"/cache/a.jpg") << "the source stays the path first opened";
    EXPECT_EQ(canvas->GetRecordHistory()->GetUndoCount(), 1) << "the original is record 0";
    // Equal keys mean that one lookup is enough: no listing, no deletion and no download appear in
    // the log.
    EXPECT_EQ(drive.log, (std::vector<std::string> { "find /cache/a.jpg", "shown" }));
}

// Each row gives the state of the file and the drive and the exact calls that must follow. An
// existing file is first looked up, and a differing key has it deleted and fetched again. A
// missing file goes straight to a listing and is downloaded only if the listing works. When an
// existing file's entry stays unknown, the thumbnail is kept and nothing is fetched.
TEST_F(OriginalTest, AnOutOfDateOrMissingOriginalIsDownloaded)
{
    struct Case {
        const char* name;
        bool write;
        bool listed;
        bool listingWorks;
        const char16_t* fileKey;
        std::vector<std::string> log;
    } cases[] = {
        { "out of date", true, true, true, u"20250101000000", { "find /cache/a.jpg", "delete original", "download /cache/a.jpg" } },
        { "entry known after a listing", true, false, true, u"20261216010203",
            { "find /cache/a.jpg", "list", "find /cache/a.jpg", "shown" } },
        { "entry unknown", true, false, false, u"20261216010203", { "find /cache/a.jpg", "list" } },
        { "missing", false, true, true, u"", { "list", "download /cache/a.jpg" } },
        { "missing, listing failed", false, true, false, u"", { "list" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drive.original = c.write ? WriteOriginal() : (tempDir() / "none.png").u16string();
        // Set again for each row, because a listing in the row before may have changed it.
        drive.listed = c.listed;
        drive.listingWorks = c.listingWorks;
        drive.fileKey = c.fileKey;
        drive.log.clear();
        auto canvas = OpenThumbnail();
        EXPECT_EQ(drive.log, c.log);
        // The outcome is read from the last expected call, so back() needs a log with at least one
        // entry in each row.
        const bool downloading = c.log.back().rfind("download", 0) == 0;
        const bool shown = c.log.back() == "shown";
        // The conditional applies to the whole condition before it. The download style is thus
        // expected in both rows with a missing file, even where the listing failed, and in the
        // out-of-date row; the other two rows keep the effect style.
        EXPECT_EQ(canvas->GetProgressStyle(), downloading || (!shown && !c.write) ? CWorkspace::kProgressDownload : CWorkspace::kProgressEffect);
        EXPECT_EQ(canvas->GetImageSize().cx, shown ? 40 : 4);
        // Until the original comes, the thumbnail keeps its record 0.
        EXPECT_EQ(canvas->GetRecordHistory()->GetUndoCount(), 1);
        std::filesystem::remove_all(tempDir() / "originals");
    }
}

TEST_F(OriginalTest, OtherPhotosAndSignedOutUsersKeepTheirPicture)
{
    drive.original = WriteOriginal();
    auto local = std::make_unique<CWorkspace>();
    local->SetServices(&drive);
    ASSERT_TRUE(local->OpenImage(u"/photos/a.jpg", MakeFilled(4, 3, 0xFF808080)));
    EXPECT_EQ(local->GetSourceKind(), 0);
    drive.loggedIn = false;
    auto cached = OpenThumbnail();
    EXPECT_EQ(cached->GetImageSize().cx, 4);
    // One check covers both cases: neither a photo outside the cache nor a signed-out user may
    // cause a single lookup on the drive.
    EXPECT_TRUE(drive.log.empty());
}

TEST_F(OriginalTest, TransferEventsMoveTheBarAndTheFinishedOriginalIsShown)
{
    // The original must be missing when the thumbnail is opened, so that the canvas waits for a
    // download. The real file is written only after the progress steps.
    drive.original = (tempDir() / "none.png").u16string();
    drive.listingWorks = true;
    auto canvas = OpenThumbnail();
    ASSERT_EQ(canvas->GetProgressStyle(), CWorkspace::kProgressDownload);
    uint32_t now = 1000;
    int repaints = 0;
    canvas->SetTickSource([&] { return now; });
    canvas->SetInvalidateHandler([&] { ++repaints; });
    // Kind 0 reports bytes so far. Half of 2 to the power of 40 gives 50 only if the counts and
    // the sum stay in 64 bits. All bytes received gives 98 and not 100, because 100 would remove
    // the bar before the finished event has come.
    struct Step {
        int kind;
        int64_t total, done;
        int progress;
    } steps[] = {
        { 0, 0, 500, -1 }, // no size: 0 %, no bar
        { 0, 200, 50, 25 },
        { 0, (int64_t(1) << 40), (int64_t(1) << 40) / 2, 50 }, // 64-bit counts
        { 0, 100, 100, 98 }, // all bytes but not finished: the bar stays
    };
    for (const Step& s : steps) {
        // Moves the time well past the 200 ms repaint limit, so each step counts as a separate
        // moment.
        now += 1000;
        canvas->OnTransferEvent({ s.kind, u"", s.total, s.done });
        EXPECT_EQ(canvas->GetProgress(), s.progress) << s.total << " " << s.done;
    }
    const std::u16string arrived = WriteOriginal();
    drive.log.clear();
    // Kind 2 means finished and carries the path of the file that arrived. The canvas loads that
    // file but keeps the cache path as its own.
    canvas->OnTransferEvent({ 2, arrived, 1000, 1000 });
    EXPECT_EQ(canvas->GetProgress(), -1);
    EXPECT_EQ(canvas->GetImageSize().cx, 40);
    EXPECT_EQ(canvas->GetFilePath(), u"/cache/a.jpg");
    EXPECT_EQ(drive.log, (std::vector<std::string> { "shown" }));
}

TEST_F(OriginalTest, StoppedFailedAndShortTransfersTakeTheBarAway)
{
    // The kinds 1 and -1 end the transfer without an original. Kind 2 says finished, but 60 of 100
    // bytes is too short to be believed, so the thumbnail stays in this case as well.
    for (const int kind : { 1, -1, 2 }) {
        SCOPED_TRACE(kind);
        drive.original = (tempDir() / "none.png").u16string();
        auto canvas = OpenThumbnail();
        canvas->OnTransferEvent({ 0, u"", 100, 40 });
        ASSERT_EQ(canvas->GetProgress(), 40);
        int repaints = 0;
        // Attached only after the bar is at 40, so the count belongs to the ending event alone.
        canvas->SetInvalidateHandler([&] { ++repaints; });
        canvas->OnTransferEvent({ kind, u"/cache/a.jpg", 100, 60 });
        EXPECT_EQ(canvas->GetProgress(), -1);
        EXPECT_GE(repaints, 1) << "the layers are shown again";
        EXPECT_EQ(canvas->GetImageSize().cx, 4);
    }
    // An upload that finished refreshes its cache entry.
    drive.log.clear();
    auto canvas = OpenThumbnail();
    // Opening the thumbnail has chosen the download style, so the upload style must be set
    // afterwards. That style makes the same finished event refresh the cache entry instead of
    // loading a picture.
    canvas->SetUploadProgressStyle();
    canvas->OnTransferEvent({ 2, u"/cache/a.jpg", 10, 10 });
    // Only the last entry is checked, because opening the thumbnail has already logged its own
    // listing and download.
    EXPECT_EQ(drive.log.back(), "refresh /cache/a.jpg");
    EXPECT_EQ(canvas->GetProgress(), -1);
}

TEST_F(OriginalTest, AFinishedDownloadThatCannotBeReadKeepsTheThumbnail)
{
    drive.original = (tempDir() / "none.png").u16string();
    auto canvas = OpenThumbnail();
    ASSERT_EQ(canvas->GetProgressStyle(), CWorkspace::kProgressDownload);
    const std::filesystem::path broken = tempDir() / "originals" / "broken.png";
    glimmora::test::WriteFile(broken, "not a picture");
    drive.log.clear();
    // The byte counts agree, so only decoding the file can fail. The bar must still go away, or
    // the view would wait for a transfer that is over.
    canvas->OnTransferEvent({ 2, broken.u16string(), 10, 10 });
    EXPECT_TRUE(drive.log.empty()) << "nothing new is shown";
    EXPECT_EQ(canvas->GetProgress(), -1);
}

TEST_F(OriginalTest, AFinishedTransferNeitherDownloadNorUploadLoadsAndRefreshesNothing)
{
    auto canvas = std::make_unique<CWorkspace>();
    canvas->SetServices(&drive);
    ASSERT_TRUE(canvas->OpenImage(u"/photos/a.jpg", MakeFilled(4, 3, 0xFF808080)));
    ASSERT_EQ(canvas->GetProgressStyle(), CWorkspace::kProgressEffect);
    drive.log.clear();
    // The file is a readable picture 40 pixels wide, so a width that stays at 4 shows that the
    // event was ignored and not that loading failed.
    canvas->OnTransferEvent({ 2, WriteOriginal(), 10, 10 });
    EXPECT_TRUE(drive.log.empty());
    EXPECT_EQ(canvas->GetImageSize().cx, 4);
}

// Only the cache is known: the defaults are a drive nobody is signed in to.
class CacheOnly : public IWorkspaceServices {
public:
    void SetEditState(const std::u16string&, int) override { }
    bool IsInCacheFolder(const std::u16string&) override { return true; }
    std::u16string ThumbPathToOrgPath(const std::u16string&) override { return u"/nowhere/a.jpg"; }
};

// A cached path and a known original path are not enough to start a search. The source kind stays
// 0, where a found original would make it 1, and no download is awaited.
TEST_F(EditorCoreTest, WithoutASignedInDriveACachedPhotoStaysAsOpened)
{
    CacheOnly cache;
    CWorkspace canvas;
    canvas.SetServices(&cache);
    ASSERT_TRUE(canvas.OpenImage(u"/cache/a.jpg", MakeFilled(4, 3, 0xFF808080)));
    EXPECT_EQ(canvas.GetSourceKind(), 0);
    EXPECT_EQ(canvas.GetProgressStyle(), CWorkspace::kProgressEffect);
}

} // namespace
} // namespace editor::test
