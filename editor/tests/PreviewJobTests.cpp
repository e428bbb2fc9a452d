#include "EditorCoreFixture.h"

#include "Action/EditActions.h"
#include "Effect/CEffectJob.h"
#include "Effect/CMacroCommandFunction.h"
#include "Effect/Composition/FrameEffect.h"
#include "Effect/Composition/GeometryEffects.h"
#include "Effect/Correction/ColorCorrection.h"
#include "Effect/EffectItemFactory.h"
#include "Effect/Filter/FilterEffects.h"

namespace editor::test {
namespace {

template <typename P> std::shared_ptr<P> Item(int id)
{
    return std::shared_ptr<P>(static_cast<P*>(EffectItemFactory::GetInstance().Create(id).release()));
}

std::shared_ptr<CStateEffectFunction> Sharpen(CWorkspace& canvas, int value)
{
    auto property = Item<CSharpenProperty>(107);
    property->SetValue(value);
    return std::make_shared<CSharpenEffect>(&canvas, property);
}

std::shared_ptr<CStateEffectFunction> Invert(CWorkspace& canvas)
{
    return std::make_shared<CInvertEffect>(&canvas, Item<CInvertProperty>(212));
}

std::shared_ptr<CStateEffectFunction> Mosaic(CWorkspace& canvas)
{
    auto property = Item<CMosaicProperty>(202);
    property->SetValue(8);
    return std::make_shared<CMosaicEffect>(&canvas, property);
}

// A gradient with fine detail for the neighbourhood effects to change.
std::unique_ptr<CSurface> Textured(int width, int height)
{
    std::unique_ptr<CSurface> image = MakeGradient(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *image->GetPixel(x, y) ^= uint32_t((x * 7 + y * 13) % 5) * 0x00080808u;
    return image;
}

// A canvas that shows a 400 × 300 photo shrunk into a small window.
std::shared_ptr<CWorkspace> ShrunkCanvas()
{
    std::shared_ptr<CWorkspace> canvas(OpenCanvas(Textured(400, 300)));
    canvas->SetClientSize(220, 170);
    return canvas;
}

TEST_F(EditorCoreTest, APreviewOfAShrunkPhotoShowsTheShownSizeFirstThenTheWholePhoto)
{
    auto canvas = ShrunkCanvas();
    const SIZE shown = canvas->GetScaledImageSize();
    ASSERT_LE(int64_t(shown.cx) * shown.cy * 2, 400 * 300);
    const std::unique_ptr<CSurface> original = canvas->GetFirstLayerSurface()->Clone();

    auto job = CEffectJob::Prepare(canvas, Sharpen(*canvas, 60));
    ASSERT_TRUE(job);
    ASSERT_TRUE(job->Compute());
    const bool redraw = true;
    EXPECT_FALSE(job->IsRefining());
    ASSERT_EQ(job->Commit(canvas.get(), &redraw), CEffectJob::CommitResult::Shown);
    EXPECT_TRUE(job->IsRefining());
    ASSERT_NE(canvas->GetPreviewPicture(), nullptr);
    EXPECT_EQ(canvas->GetPreviewPicture()->GetWidth(), shown.cx);
    EXPECT_EQ(canvas->GetPreviewPicture()->GetHeight(), shown.cy);
    // The photo itself is untouched and nothing is the previewed function yet.
    EXPECT_TRUE(SamePixels(*canvas->GetFirstLayerSurface(), *original));
    EXPECT_EQ(canvas->GetFunctionHistory()->GetCurrent(), nullptr);
    // What is copied, printed or saved is still the photo, never the small picture.
    EXPECT_TRUE(SamePixels(*canvas->CreateCanvasSurface(), *original));

    ASSERT_TRUE(job->Compute());
    ASSERT_EQ(job->Commit(canvas.get(), &redraw), CEffectJob::CommitResult::Done);
    EXPECT_EQ(canvas->GetPreviewPicture(), nullptr);
    EXPECT_NE(canvas->GetFunctionHistory()->GetCurrent(), nullptr);
    CEffectApplyAction apply;
    const bool record = true;
    canvas->RunAction(apply, &record, &redraw);

    // The same step run on the canvas's thread: bit for bit the same photo.
    std::shared_ptr<CWorkspace> direct(OpenCanvas(Textured(400, 300)));
    direct->PushHistory(Sharpen(*direct, 60), &record, &redraw);
    EXPECT_FALSE(SamePixels(*direct->GetFirstLayerSurface(), *original));
    EXPECT_TRUE(SamePixels(*canvas->GetFirstLayerSurface(), *direct->GetFirstLayerSurface()));
    EXPECT_EQ(canvas->GetFunctionHistory()->GetCount(), 1);
}

// The first preview of a photo (or after a step) needs the canvas's working copy, a copy of
// the whole photo: it is made only once the shown-size result is up.
TEST_F(EditorCoreTest, TheFirstPreviewMakesTheWorkingCopyOnlyAfterItsShownSize)
{
    auto canvas = ShrunkCanvas();
    ASSERT_FALSE(canvas->HasWorkingLayer());
    auto job = CEffectJob::Prepare(canvas, Invert(*canvas));
    ASSERT_TRUE(job);
    EXPECT_FALSE(canvas->HasWorkingLayer());
    ASSERT_TRUE(job->Compute());
    const bool redraw = false;
    ASSERT_EQ(job->Commit(canvas.get(), &redraw), CEffectJob::CommitResult::Shown);
    EXPECT_TRUE(canvas->HasWorkingLayer());
    ASSERT_TRUE(job->Compute());
    EXPECT_EQ(job->Commit(canvas.get(), &redraw), CEffectJob::CommitResult::Done);
    // The next setting starts from the working copy, shown size first as well.
    auto next = CEffectJob::Prepare(canvas, Invert(*canvas));
    ASSERT_TRUE(next && next->Compute());
    EXPECT_EQ(next->Commit(canvas.get(), &redraw), CEffectJob::CommitResult::Shown);

    // A photo whose layer was replaced before the shown size came: the result is of another
    // picture and is dropped.
    auto other = ShrunkCanvas();
    auto stale = CEffectJob::Prepare(other, Invert(*other));
    ASSERT_TRUE(stale && stale->Compute());
    other->ReplaceLayer(0, std::make_unique<CBitmapLayer>(MakeFilled(400, 300, 0xFF808080)), &redraw);
    EXPECT_EQ(stale->Commit(other.get(), &redraw), CEffectJob::CommitResult::Dropped);
    EXPECT_EQ(other->GetPreviewPicture(), nullptr);
    EXPECT_FALSE(other->HasWorkingLayer());
}

TEST_F(EditorCoreTest, TheShownPictureIsTheEffectOnTheShrunkPhoto)
{
    auto canvas = ShrunkCanvas();
    const SIZE shown = canvas->GetScaledImageSize();
    // The nearest pixel of the photo for each shown pixel.
    const CSurface& photo = *canvas->GetFirstLayerSurface();
    auto sample = [&](int x, int y) { return *photo.GetPixel(x * 400 / shown.cx, y * 300 / shown.cy); };
    auto job = CEffectJob::Prepare(canvas, Invert(*canvas));
    ASSERT_TRUE(job && job->Compute());
    const bool redraw = false;
    ASSERT_EQ(job->Commit(canvas.get(), &redraw), CEffectJob::CommitResult::Shown);
    const CSurface* picture = canvas->GetPreviewPicture();
    ASSERT_NE(picture, nullptr);
    for (POINT p : { POINT { 0, 0 }, POINT { shown.cx / 2, shown.cy / 3 }, POINT { shown.cx - 1, shown.cy - 1 }, POINT { 7, shown.cy - 2 } })
        EXPECT_EQ(*picture->GetPixel(p.x, p.y), sample(p.x, p.y) ^ 0x00FFFFFFu) << p.x << "," << p.y;
}

TEST_F(EditorCoreTest, OnlyAShownSizeOfAtMostHalfThePixelsIsComputedFirst)
{
    // 12 × 9 = 108 pixels; the shown size truncates.
    struct Case {
        int numerator, denominator;
        CEffectJob::CommitResult first;
    } cases[] = {
        { 74, 100, CEffectJob::CommitResult::Shown }, // 8 × 6 = 48
        { 3, 4, CEffectJob::CommitResult::Shown }, // 9 × 6 = 54, exactly half
        { 78, 100, CEffectJob::CommitResult::Done }, // 9 × 7 = 63
        { 1, 1, CEffectJob::CommitResult::Done },
        { 10, 100, CEffectJob::CommitResult::Done }, // 1 × 0: nothing shown
    };
    for (const Case& c : cases) {
        std::shared_ptr<CWorkspace> canvas(OpenCanvas(MakeGradient(12, 9)));
        canvas->SetClientSize(1000, 1000);
        canvas->SetScale(CScaleFactor(c.numerator, c.denominator));
        ASSERT_EQ(canvas->GetScale().Numerator() * c.denominator, c.numerator * canvas->GetScale().Denominator());
        auto job = CEffectJob::Prepare(canvas, Invert(*canvas));
        ASSERT_TRUE(job && job->Compute());
        const bool redraw = false;
        EXPECT_EQ(job->Commit(canvas.get(), &redraw), c.first) << c.numerator << "/" << c.denominator;
    }
}

TEST_F(EditorCoreTest, EffectsWithSizesInPixelsAreComputedOnTheWholePhotoOnly)
{
    auto canvas = ShrunkCanvas();
    auto macro = std::make_shared<CMacroCommandFunction>(canvas.get());
    macro->AddEffect(Invert(*canvas));
    macro->AddEffect(Mosaic(*canvas));
    // A frame without a folder is a plain copy: it runs, but only on the whole photo.
    auto frame = std::make_shared<CFrameEffect>(canvas.get(), Item<CFrameProperty>(400));
    for (const auto& function :
        { Mosaic(*canvas), std::shared_ptr<CStateEffectFunction>(macro), std::shared_ptr<CStateEffectFunction>(frame) }) {
        auto job = CEffectJob::Prepare(canvas, function);
        ASSERT_TRUE(job && job->Compute());
        const bool redraw = false;
        EXPECT_EQ(job->Commit(canvas.get(), &redraw), CEffectJob::CommitResult::Done);
        EXPECT_EQ(canvas->GetPreviewPicture(), nullptr);
    }
}

TEST_F(EditorCoreTest, AShownSizeResultOfAnotherShapeIsNotShown)
{
    auto canvas = ShrunkCanvas();
    auto turn = Item<CRotationProperty>(21);
    turn->SetValue(CRotationProperty::kClockwise);
    auto job = CEffectJob::Prepare(canvas, std::make_shared<CRotationEffect>(canvas.get(), turn));
    ASSERT_TRUE(job && job->Compute());
    const bool redraw = false;
    ASSERT_EQ(job->Commit(canvas.get(), &redraw), CEffectJob::CommitResult::Shown);
    EXPECT_EQ(canvas->GetPreviewPicture(), nullptr);
    ASSERT_TRUE(job->Compute());
    ASSERT_EQ(job->Commit(canvas.get(), &redraw), CEffectJob::CommitResult::Done);
    EXPECT_EQ(canvas->GetImageSize().cx, 300);
    EXPECT_EQ(canvas->GetImageSize().cy, 400);
}

TEST_F(EditorCoreTest, AShownSizePictureIsDrawnInPlaceOfThePhotoUntilTheWorkingCopyChanges)
{
    auto canvas = ShrunkCanvas();
    const SIZE shown = canvas->GetScaledImageSize();
    // The left quarter green, the rest blue.
    auto picture = std::make_unique<CSurface>(shown.cx, shown.cy);
    picture->Fill(0xFF00FF00);
    for (int y = 0; y < shown.cy; ++y)
        for (int x = shown.cx / 4; x < shown.cx; ++x)
            *picture->GetPixel(x, y) = 0xFF0000FF;
    canvas->GetWorkingLayer();
    canvas->ShowPreviewPicture(std::move(picture));
    auto at = [&](int x, int y) {
        const POINT origin = canvas->GetImageOrigin();
        return *canvas->Compose()->GetPixel(origin.x + x, origin.y + y);
    };
    EXPECT_EQ(at(2, 2), 0xFF00FF00u);
    EXPECT_EQ(at(shown.cx / 4 - 2, shown.cy - 2), 0xFF00FF00u);
    EXPECT_EQ(at(shown.cx / 4 + 2, 2), 0xFF0000FFu);
    EXPECT_EQ(at(shown.cx - 1, shown.cy - 1), 0xFF0000FFu);

    // Zoomed in: the visible part of the image maps onto the same part of the picture.
    canvas->ZoomActualSize();
    canvas->ScrollToCenter({ 390, 150 }, true);
    const RECT visible = canvas->GetVisibleImageRect();
    ASSERT_GE(visible.left, 150);
    EXPECT_EQ(*canvas->Compose()->GetPixel(5, 5), 0xFF0000FFu);
    canvas->ScrollToCenter({ 10, 150 }, true);
    EXPECT_EQ(*canvas->Compose()->GetPixel(5, 5), 0xFF00FF00u);

    // A hidden layer is not drawn, its picture neither.
    canvas->GetLayers().front()->SetVisible(false);
    canvas->SetModified(true);
    EXPECT_NE(*canvas->Compose()->GetPixel(5, 5), 0xFF00FF00u);
    canvas->GetLayers().front()->SetVisible(true);

    canvas->DiscardWorkingLayer();
    EXPECT_EQ(canvas->GetPreviewPicture(), nullptr);
    const POINT scroll = canvas->GetScrollPosition();
    EXPECT_EQ(*canvas->Compose()->GetPixel(5, 5), *canvas->GetFirstLayerSurface()->GetPixel(5 + scroll.x, 5 + scroll.y));
}

} // namespace
} // namespace editor::test
