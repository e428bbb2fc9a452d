#include "ToolFixture.h"
#include "WhiteDib.h"

#include "Action/ToolShapeActions.h"
#include "Effect/DrawingProperties.h"
#include "tools/canvas/CCropShapeTool.h"
#include "tools/canvas/CFigureTool.h"
#include "tools/canvas/CImageShapeTool.h"
#include "tools/canvas/COutfocusShapeTool.h"
#include "tools/canvas/CSpeechBubbleTool.h"
#include "tools/canvas/CTextTool.h"
#include "tools/canvas/ToolFactory.h"
#include "tools/canvas/ToolManager.h"

#include "wingdi.h"

namespace editor::tools::test {
namespace {


class CanvasToolTest : public ToolTest {
protected:
    // The body runs after the members are built, so the factory whose address the canvas keeps
    // already exists.
    CanvasToolTest() { canvas->SetToolFactory(&factory); }
    // Adds a figure of the panel's kind with a red fill and no outline.
    CFigureTool* AddFigure(int kind, CWorkspace* target = nullptr)
    {
        CWorkspace* on = target ? target : canvas.get();
        auto shape = std::make_shared<ShapeProperty>();
        shape->SetFillColor(RGB(255, 0, 0));
        shape->SetLineEnabled(false);
        CFigureAddAction add(kind, on, std::make_shared<TextProperty>(), shape);
        on->RunAction(add, nullptr, nullptr);
        // The cast gives null when the new tool is not a CFigureTool, which the kind 0 check of
        // the first test relies on.
        return dynamic_cast<CFigureTool*>(on->GetCurrentTool());
    }
    ToolFactory factory;
    ToolManager manager { *canvas, nullptr };
};

// A 200 × 200 figure centred in the 400 × 300 photo starts at ((400 - 200) / 2, (300 - 200) / 2) =
// (100, 50), which is (300, 200) in the client area.
TEST_F(CanvasToolTest, ANewFigureIsCentredAndRenderedInsideItsFrame)
{
    CFigureTool* figure = AddFigure(2);
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(RectText(figure->GetRect()), "300,200,500,400");
    EXPECT_EQ(RectText(figure->GetImageRect()), "100,50,300,250");
    // The flattened surface is addressed in photo coordinates, so the points below compare with
    // GetImageRect, not GetRect.
    auto flat = canvas->CreateCanvasSurface();
    ASSERT_TRUE(flat);
    // Drawn inside (101, 51) - (297, 247); the pixels on those lines are partly covered.
    struct Case {
        POINT p;
        uint32_t colour;
    } cases[] = {
        { { 100, 50 }, kGrey },
        { { 102, 52 }, kRed },
        { { 200, 150 }, kRed },
        { { 297, 247 }, kRed },
        { { 299, 249 }, kGrey },
        { { 300, 250 }, kGrey },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.p.x) + "," + std::to_string(c.p.y));
        EXPECT_EQ(*flat->GetPixel(c.p.x, c.p.y), c.colour);
    }
    // Kind 0 is a text box: it goes on top.
    EXPECT_EQ(AddFigure(0), nullptr);
    EXPECT_NE(dynamic_cast<CTextTool*>(canvas->GetCurrentTool()), nullptr);
    // The text box joins the figure instead of replacing it.
    EXPECT_EQ(canvas->GetToolCount(), 2);
}

// The kinds fall into three runs: 0 is a text box, 1 to 14 are figures and 15 to 17 are speech
// bubbles. A new kind has to keep these borders, or the chain of tests below has to change with
// it.
TEST_F(CanvasToolTest, TheFactoryMakesTheToolOfEachFigureKind)
{
    for (int kind = 0; kind <= 17; ++kind) {
        SCOPED_TRACE(kind);
        auto tool = factory.MakeFigureTool(*canvas, *FindFigureKind(kind), nullptr, std::make_shared<ShapeProperty>());
        if (kind == 0)
            EXPECT_NE(dynamic_cast<CTextTool*>(tool.get()), nullptr);
        else if (kind <= 14)
            EXPECT_NE(dynamic_cast<CFigureTool*>(tool.get()), nullptr);
        else
            EXPECT_NE(dynamic_cast<CSpeechBubbleTool*>(tool.get()), nullptr);
    }
    EXPECT_NE(dynamic_cast<CCropShapeTool*>(factory.MakeCropTool(*canvas, { 10, 10 }).get()), nullptr);
    EXPECT_NE(dynamic_cast<CImageShapeTool*>(factory.MakeImageShapeTool(*canvas).get()), nullptr);
}

// The constructor gave the factory only to the fixture's own canvas, so this second workspace
// needs it set before an add action can make a tool.
TEST_F(CanvasToolTest, AFigureOnASmallPhotoIsFittedIntoIt)
{
    auto small = std::make_unique<CWorkspace>();
    small->OpenImage(u"/photos/small.jpg", MakeFilled(150, 300, kGrey));
    small->SetClientSize(800, 600);
    small->SetToolFactory(&factory);
    CFigureTool* figure = AddFigure(1, small.get());
    ASSERT_NE(figure, nullptr);
    // 149 / 2 truncates to 74, and 74 pixels on both sides of the centre make 148.
    const RECT r = figure->GetImageRect();
    // 149 × 149 around the centre, halves truncated.
    EXPECT_EQ(r.right - r.left, 148);
    EXPECT_EQ(r.bottom - r.top, 148);
}

TEST_F(CanvasToolTest, OptionHandlesChangeOnlyTheOptionAndFollowTheFigure)
{
    CFigureTool* figure = AddFigure(3);
    ASSERT_NE(figure, nullptr);
    const OptionPtr& radius = figure->GetOption(0);
    ASSERT_TRUE(radius);
    EXPECT_EQ(figure->GetOption(1), nullptr);
    // Guide from (300, 200), 100 pixels; 33 %.
    ASSERT_EQ(radius->GetValue(), 33);
    const RECT handle = radius->GetHandleRect();
    // Three pixels in from the handle's corner is the point the guide position refers to, as the
    // later check of left + 3 against 280 + 73 shows.
    const POINT grip { handle.left + 3, handle.top + 3 };
    ASSERT_TRUE(figure->OnLButtonDown(MK_LBUTTON, grip));
    EXPECT_TRUE(figure->OnMouseMove(MK_LBUTTON, { grip.x + 40, grip.y + 30 }));
    figure->OnLButtonUp(0, { grip.x + 40, grip.y + 30 });
    // On a guide of 100 pixels one pixel is one percent, so 40 pixels to the right turn 33 into
    // 73. The 30 pixels downwards have no effect.
    EXPECT_EQ(radius->GetValue(), 73);
    EXPECT_EQ(RectText(figure->GetRect()), "300,200,500,400");
    // Moving the figure moves the handle and keeps its percentage.
    ASSERT_TRUE(figure->OnLButtonDown(MK_LBUTTON, { 400, 350 }));
    figure->OnMouseMove(MK_LBUTTON, { 380, 340 });
    figure->OnLButtonUp(0, { 380, 340 });
    // The pointer went 20 left and 10 up, and the frame moved by the same amount without changing
    // size.
    EXPECT_EQ(RectText(figure->GetRect()), "280,190,480,390");
    EXPECT_EQ(radius->GetHandleRect().left + 3, 280 + 73);
    EXPECT_EQ(radius->GetPercent(), 73.0f);
    // The settings of the panel reach the drawer's shape property.
    figure->SetOpacity(100);
    // The two scales run in opposite directions: a panel value of 100 leaves an alpha of 0.
    EXPECT_EQ(figure->GetDrawer()->GetShapeProperty()->GetAlpha(), 0);
}

// The return value tells whether the key was used. A figure takes Delete and disappears, while a
// crop frame declines it and remains on the canvas.
TEST_F(CanvasToolTest, DeleteRemovesAFigureAndTheCropFrameStays)
{
    AddFigure(1);
    EXPECT_TRUE(manager.OnKeyDown(VK_DELETE, 1, 0));
    EXPECT_EQ(canvas->GetToolCount(), 0);
    manager.AddTool(new CCropShapeTool(canvas.get(), { 100, 100 }));
    EXPECT_FALSE(manager.OnKeyDown(VK_DELETE, 1, 0));
    EXPECT_EQ(canvas->GetToolCount(), 1);
}

// The frame is one pixel larger than the picture on every side, so a 100 × 50 picture gives 102 ×
// 52.
TEST_F(CanvasToolTest, AStickerTakesItsFirstPicturesSizeAndDrawsItInsideItsFrame)
{
    auto* sticker = new CImageShapeTool(canvas.get());
    sticker->SetImage(*MakeFilled(100, 50, kBlue));
    manager.AddTool(sticker);
    const RECT r = sticker->GetImageRect();
    EXPECT_EQ(r.right - r.left, 102);
    EXPECT_EQ(r.bottom - r.top, 52);
    // A later picture keeps the size.
    sticker->SetImage(*MakeFilled(10, 10, kBlue));
    EXPECT_EQ(RectText(sticker->GetImageRect()), RectText(r));
    auto flat = canvas->CreateCanvasSurface();
    // The frame's own corner stays grey because the border is not drawn into the photo; the
    // picture starts one pixel further in.
    EXPECT_EQ(*flat->GetPixel(r.left, r.top), kGrey);
    EXPECT_EQ(*flat->GetPixel(r.left + 1, r.top + 1), kBlue);
    EXPECT_EQ(*flat->GetPixel(r.left + 50, r.top + 30), kBlue);
    // The right edge is exclusive, so this pixel is already outside the sticker.
    EXPECT_EQ(*flat->GetPixel(r.right, r.top + 30), kGrey);
    // An empty picture changes nothing.
    CSurface empty;
    sticker->SetImage(empty);
    EXPECT_TRUE(sticker->HasImage());
}

// The button is 20 pixels wide and sits 3 pixels from the sticker. With the sticker's right edge
// at 577 it ends at 577 + 3 + 20 = 600, exactly the photo's right edge. At 578 it would end at
// 601, so it changes to the left side: the sticker starts at 476 and the button ends at 473.
TEST_F(CanvasToolTest, TheCloseButtonSitsBesideTheStickerOnTheSideWithRoom)
{
    auto* sticker = new CImageShapeTool(canvas.get());
    sticker->SetImage(*MakeFilled(100, 50, kBlue));
    manager.AddTool(sticker);
    ASSERT_EQ(RectText(sticker->GetRect()), "349,274,451,326");
    EXPECT_TRUE(canvas->IsCloseButtonShown());
    EXPECT_EQ(RectText(canvas->GetCloseButtonRect()), "454,274,474,293");
    struct Case {
        LONG right;
        const char* button;
    } cases[] = {
        { 577, "580,274,600,293" },
        { 578, "453,274,473,293" },
    };
    for (const Case& c : cases) {
        // An arrow key moves the sticker by one pixel. The first case needs 577 - 451 = 126 steps,
        // and the second starts from there and needs one.
        const LONG dx = c.right - sticker->GetRect().right;
        for (LONG i = 0; i < (dx < 0 ? -dx : dx); ++i)
            sticker->OnKeyDown(dx < 0 ? VK_LEFT : VK_RIGHT, 1, 0);
        sticker->Activate();
        EXPECT_EQ(RectText(canvas->GetCloseButtonRect()), c.button);
    }
    // Selecting nothing hides it; removing the sticker too.
    manager.OnLButtonDown(0, { 10, 10 });
    EXPECT_FALSE(canvas->IsCloseButtonShown());
    // The sticker now spans 476 to 578 across and 274 to 326 down, so this press lands on it and
    // selects it again.
    manager.OnLButtonDown(MK_LBUTTON, { 500, 300 });
    EXPECT_TRUE(canvas->IsCloseButtonShown());
    manager.OnCloseButton();
    EXPECT_FALSE(canvas->IsCloseButtonShown());
    EXPECT_EQ(canvas->GetToolCount(), 0);
}

TEST_F(CanvasToolTest, TheCropFrameShadesOutsideAndRedrawsFromAnOutsideClick)
{
    auto* crop = new CCropShapeTool(canvas.get(), { 100, 80 });
    manager.AddTool(crop);
    ASSERT_FALSE(edit.toolbar.cutSizes.empty());
    EXPECT_EQ(edit.toolbar.cutSizes.back().cx, 100);
    // Set before the outside drag so that a ratio exists to be ignored: the drag below must give
    // 100 × 60, not a square.
    crop->ApplyAspectRatio(1.0);
    // Outside the frame: a new frame from the click, the ratio not applied.
    EXPECT_TRUE(manager.OnLButtonDown(MK_LBUTTON, { 220, 170 }));
    EXPECT_TRUE(manager.OnMouseMove(MK_LBUTTON, { 320, 230 }));
    manager.OnLButtonUp(0, { 320, 230 });
    EXPECT_EQ(RectText(crop->GetRect()), "220,170,320,230");
    EXPECT_EQ(edit.toolbar.cutSizes.back().cx, 100);
    EXPECT_EQ(edit.toolbar.cutSizes.back().cy, 60);
    // Its own corner keeps a ratio set on it.
    crop->ApplyAspectRatio(1.0);
    ASSERT_EQ(RectText(crop->GetRect()), "220,170,280,230");
    // One pixel inside the exclusive corner (280, 230), so the press takes the corner instead of
    // starting a new frame.
    EXPECT_TRUE(manager.OnLButtonDown(MK_LBUTTON, { 279, 229 }));
    EXPECT_TRUE(manager.OnMouseMove(MK_LBUTTON, { 380, 300 }));
    manager.OnLButtonUp(0, { 380, 300 });
    // From the fixed corner (220, 170) the pointer spans 160 × 130. The smaller side decides the
    // square, which gives 130 × 130.
    EXPECT_EQ(RectText(crop->GetRect()), "220,170,350,300");
    // Drawn past the image, the new frame keeps its size and is pushed back inside.
    manager.OnLButtonDown(MK_LBUTTON, { 550, 400 });
    manager.OnMouseMove(MK_LBUTTON, { 700, 500 });
    // The drag spans 150 × 100, but the photo ends at (600, 450), so the frame goes back 100 to
    // the left and 50 up.
    EXPECT_EQ(RectText(crop->GetRect()), "450,350,600,450");

    CSurface buffer(800, 600);
    buffer.Fill(kGrey);
    manager.Paint(buffer.GetDC());
    const uint32_t shaded = *buffer.GetPixel(300, 300);
    // Compares only the lowest colour byte and allows a difference of one for rounding in the
    // blend.
    EXPECT_NEAR(int(shaded & 0xFF), 94, 1);
    EXPECT_EQ(*buffer.GetPixel(575, 425), kGrey);
    // This point lies left of and above the photo, and the shade covers only the photo outside the
    // frame.
    EXPECT_EQ(*buffer.GetPixel(100, 100), kGrey);
    // Never into the photo.
    auto flat = canvas->CreateCanvasSurface();
    EXPECT_EQ(*flat->GetPixel(10, 10), kGrey);
}

// The circle follows a move without any button pressed. Its square is pushed back inside the photo
// when the pointer is too near the border or beyond it, as with (195, 145).
TEST_F(CanvasToolTest, TheRedEyeCircleFollowsTheMouseInsideTheImage)
{
    auto* circle = new COutfocusShapeTool(canvas.get(), 10);
    manager.AddTool(circle);
    EXPECT_FALSE(circle->IsResizable());
    // The point is outside the photo, yet it counts as a hit, so the tool gets the mouse wherever
    // it is.
    EXPECT_TRUE(circle->HitTest({ 0, 0 }));
    EXPECT_TRUE(manager.OnMouseMove(0, { 300, 300 }));
    EXPECT_EQ(RectText(circle->GetRect()), "290,290,310,310");
    manager.OnMouseMove(0, { 195, 145 });
    EXPECT_EQ(RectText(circle->GetRect()), "200,150,220,170");
    circle->SetSquareSize(30);
    // Resizing keeps the centre: the square 0 to 20 has its centre at 10, and 30 pixels around
    // that run from -5 to 25. Only the next mouse move brings it back inside the photo.
    EXPECT_EQ(RectText(circle->GetImageRect()), "-5,-5,25,25");
    manager.OnMouseMove(0, { 210, 160 });
    EXPECT_EQ(RectText(circle->GetRect()), "200,150,230,180");
    EXPECT_TRUE(manager.OnLButtonDown(MK_LBUTTON, { 700, 10 }));
    EXPECT_TRUE(manager.OnLButtonUp(0, { 700, 10 }));
    // The press and release pair asks for one preview, even though both are outside the photo.
    EXPECT_EQ(edit.toolbar.previews, 1);
    // Without an edit window the release is still handled, but no further preview is requested.
    windows.edit = nullptr;
    EXPECT_TRUE(manager.OnLButtonUp(0, { 700, 10 }));
    EXPECT_EQ(edit.toolbar.previews, 1);
    auto flat = canvas->CreateCanvasSurface();
    EXPECT_EQ(*flat->GetPixel(10, 10), kGrey);
}

TEST_F(CanvasToolTest, ASpeechBubbleTailStaysOnTheImageAndFollowsTheBubble)
{
    auto shape = std::make_shared<ShapeProperty>();
    shape->SetFillColor(RGB(255, 0, 0));
    shape->SetLineEnabled(false);
    // The shape is kept here because the last check reads its alpha, and AddFigure does not hand
    // it out.
    CFigureAddAction add(15, canvas.get(), std::make_shared<TextProperty>(), shape);
    canvas->RunAction(add, nullptr, nullptr);
    auto* bubble = dynamic_cast<CSpeechBubbleTool*>(canvas->GetCurrentTool());
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(RectText(bubble->GetRect()), "300,200,500,400");
    EXPECT_EQ(RectText(bubble->GetTailHandle()), "363,417,370,424");
    // The handle is 7 pixels wide and its middle is the tail's point: (366, 420) in the client
    // area is (166, 270) in the photo.
    EXPECT_EQ(bubble->GetTailImagePoint().x, 166);
    EXPECT_EQ(bubble->GetTailImagePoint().y, 270);
    // The tail is painted into the photo below the bubble.
    auto flat = canvas->CreateCanvasSurface();
    EXPECT_EQ(*flat->GetPixel(160, 255), kRed);
    EXPECT_EQ(*flat->GetPixel(120, 260), kGrey);
    EXPECT_EQ(*flat->GetPixel(200, 150), kRed);

    struct Case {
        const char* name;
        POINT from;
        POINT to;
        const char* box;
        const char* tail;
    } cases[] = {
        { "resizing keeps the tail's relative place", { 499, 399 }, { 549, 449 }, "300,200,549,449", "382,473,389,480" },
        { "moving moves the tail", { 400, 300 }, { 420, 290 }, "320,190,569,439", "402,463,409,470" },
        { "the tail stops at the image border", { 405, 466 }, { 700, 10 }, "320,190,569,439", "597,147,604,154" },
    };
    // The cases share one bubble and must stay in this order, since each press aims at the place
    // where the previous drag left the corner, the body or the tail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(manager.OnLButtonDown(MK_LBUTTON, c.from));
        EXPECT_TRUE(manager.OnMouseMove(MK_LBUTTON, c.to));
        manager.OnLButtonUp(0, c.to);
        EXPECT_EQ(RectText(bubble->GetRect()), c.box);
        EXPECT_EQ(RectText(bubble->GetTailHandle()), c.tail);
    }
    // The pointer went to (700, 10), but the tail stopped at the photo's top right corner, client
    // point (600, 150).
    EXPECT_EQ(bubble->GetTailImagePoint().x, 400);
    EXPECT_EQ(bubble->GetTailImagePoint().y, 0);
    // Zoomed in, the tail keeps its place on the photo.
    canvas->SetZoom(2.0);
    manager.OnMouseMove(0, { 0, 0 });
    const POINT origin = canvas->GetImageOrigin();
    // Measured from the image's origin, because that moves with the zoom. At zoom 2 the photo
    // point (400, 0) lies 800 pixels to the right of it.
    EXPECT_EQ(bubble->GetTailPoint().x - origin.x, 800);
    EXPECT_EQ(bubble->GetTailPoint().y - origin.y, 0);
    bubble->SetOpacity(100);
    EXPECT_EQ(shape->GetAlpha(), 0);
}

// The handle covers 363 to 369 across and 417 to 423 down, as its right and bottom edges are
// exclusive. The sample points are fixed to that place, so the rectangle is asserted before they
// are used.
TEST_F(CanvasToolTest, TheSpeechBubblesTailHandleIsAYellowCircleOnTheCanvasOnly)
{
    CFigureAddAction add(15, canvas.get(), std::make_shared<TextProperty>(), std::make_shared<ShapeProperty>());
    canvas->RunAction(add, nullptr, nullptr);
    auto* bubble = dynamic_cast<CSpeechBubbleTool*>(canvas->GetCurrentTool());
    ASSERT_NE(bubble, nullptr);
    ASSERT_EQ(RectText(bubble->GetTailHandle()), "363,417,370,424");
    struct Case {
        POINT p;
        uint32_t colour;
    } cases[] = {
        { { 366, 420 }, 0xFFF200 }, // the middle: yellow
        { { 364, 419 }, 0xFFF200 },
        { { 363, 420 }, 0x000000 }, // its black rim, left and right
        { { 369, 420 }, 0x000000 },
        { { 366, 417 }, 0x000000 },
        { { 363, 417 }, 0xFFFFFF }, // the corners stay clear: a circle
        { { 369, 423 }, 0xFFFFFF },
        { { 370, 420 }, 0xFFFFFF }, // past it
        { { 366, 424 }, 0xFFFFFF },
    };
    // The bitmap starts white, so a white sample means that nothing was painted there.
    WhiteDib screen(800, 600);
    bubble->PaintSelection(screen.dc, false);
    for (const Case& c : cases)
        EXPECT_EQ(screen.Colour(c.p.x, c.p.y), c.colour) << c.p.x << "," << c.p.y;
    // Nothing of it goes into the picture.
    WhiteDib picture(800, 600);
    // The second argument selects painting into the picture, where the handle must leave no pixel
    // changed.
    bubble->PaintSelection(picture.dc, true);
    EXPECT_EQ(picture.Changed(bubble->GetTailHandle()), 0);
}

} // namespace
} // namespace editor::tools::test
