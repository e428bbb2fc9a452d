/*
 * Puts a CTextTool on a workspace and checks its box geometry, cursors, keyboard handling, styles
 * and rendering. AddText creates the box; the tests then call the tool directly or send input
 * through a ToolManager to the current tool. A new box starts in editing state with its sample
 * text selected, so typing replaces the sample, Delete works on characters and styles go to the
 * selection. Once the text is left, by a click on the frame or by Deactivate, Delete and styles
 * apply to the whole box.
 */
#include "ToolFixture.h"

#include "Effect/DrawingProperties.h"
#include "tools/canvas/CTextTool.h"
#include "tools/canvas/ToolManager.h"
#include "WindowPump.h"

#include "wingdi.h"

#include <chrono>
#include <thread>

namespace editor::tools::test {
namespace {

// The 400 × 300 photo lies at (200, 150) - (600, 450) on the canvas.
class TextToolTest : public ToolTest {
protected:
    // The workspace owns the tool once it is added. The returned pointer is only borrowed and
    // dangles when the box is removed or its workspace is destroyed.
    CTextTool* AddText(CWorkspace* on = nullptr)
    {
        CWorkspace* target = on ? on : canvas.get();
        auto tool = std::make_unique<CTextTool>(target, std::make_shared<ShapeProperty>(), std::make_shared<TextProperty>());
        CTextTool* raw = tool.get();
        target->AddToolShape(std::move(tool));
        return raw;
    }
    ToolManager manager { *canvas, nullptr };
};

TEST_F(TextToolTest, ANewBoxHoldsTheSampleSelectedAndFitsItsContent)
{
    CTextTool* text = AddText();
    const RichEditPanel& panel = text->GetPanel();
    EXPECT_EQ(panel.GetText(), u"Velora Glimmora로 편집");
    // The sample is 19 UTF-16 units long: 6 + 1 + 8 up to the end of the second word, then 1 + 1 +
    // 2. The range is therefore the whole text.
    EXPECT_EQ(panel.GetSelection(), (std::pair<size_t, size_t> { 0, 19 }));
    EXPECT_TRUE(text->IsEditing());
    EXPECT_FALSE(text->IsDeletedByKey());
    // 320 wide, centred; its height is the content's plus the 8-pixel insets.
    const RECT r = text->GetRect();
    EXPECT_EQ(r.left, 240);
    EXPECT_EQ(r.top, 280);
    EXPECT_EQ(r.right, 560);
    EXPECT_EQ(r.bottom - r.top, panel.GetContentHeight() + 16);
    EXPECT_EQ(RectText(panel.GetRect()), RectText({ 248, 288, 552, r.bottom - 8 }));
}

// A width of 320 equals the default box width, 200 is below it, and 400 has room for it but is
// only 30 high.
TEST_F(TextToolTest, ABoxOnASmallPhotoIsFittedAndCentred)
{
    struct Case {
        SIZE image;
    } cases[] = { { { 320, 40 } }, { { 200, 300 } }, { { 400, 30 } } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.image.cx) + "x" + std::to_string(c.image.cy));
        auto small = std::make_unique<CWorkspace>();
        small->OpenImage(u"/photos/small.jpg", MakeFilled(c.image.cx, c.image.cy, kGrey));
        small->SetClientSize(800, 600);
        CTextTool* text = AddText(small.get());
        const RECT r = text->GetRect();
        const RECT image { 400 - c.image.cx / 2, 300 - c.image.cy / 2, 400 - c.image.cx / 2 + c.image.cx,
            300 - c.image.cy / 2 + c.image.cy };
        EXPECT_LT(r.right - r.left, c.image.cx);
        EXPECT_GE(r.left, image.left);
        EXPECT_LE(r.right, image.right);
        // Comparing left + right compares doubled centres, so a difference of 1 allows the half
        // pixel that odd and even widths cannot avoid.
        EXPECT_LE(std::abs((r.left + r.right) - (image.left + image.right)), 1);
        EXPECT_GE(r.top, image.top);
    }
}

// The new height is the requested one plus both insets: 40 + 16 = 56, so a top of 200 gives a
// bottom of 256. A wrap with the caret at 365, which is 27 from the text's right edge at 392,
// widens the box to 427 and keeps its height. At 364, which is 28 away, the box gets taller
// instead.
TEST_F(TextToolTest, TheBoxGrowsWithItsContentAndNeverShrinks)
{
    CTextTool* text = AddText();
    // Text area (308, 208) - (392, 232): 24 high.
    const RECT box { 300, 200, 400, 240 };
    // A box ending at 590 can widen only to the photo's edge at 600, so it also gets taller. One
    // with its top at 420 would end at 476, past the photo's bottom at 450, so it moves up to 394
    // and keeps its height of 56.
    struct Case {
        const char* name;
        RECT box;
        LONG requestHeight;
        RichEditCaretState caret;
        RECT expected;
    } cases[] = {
        { "lower request", box, 24, { false, 300 }, box },
        { "Enter", box, 40, { true, 390 }, { 300, 200, 400, 256 } },
        { "wrap near the edge", box, 40, { false, 400 - 8 - 27 }, { 300, 200, 427, 240 } },
        { "wrap further in", box, 40, { false, 400 - 8 - 28 }, { 300, 200, 400, 256 } },
        { "at the image's edge", { 560, 200, 590, 240 }, 40, { false, 580 }, { 560, 200, 600, 256 } },
        { "kept on the image", { 300, 420, 400, 440 }, 40, { true, 300 }, { 300, 394, 400, 450 } },
        { "empty request", box, 0, { true, 300 }, box },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from its own box, since growth from the case before would otherwise
        // carry over. SetRect does not count as the user setting the width.
        text->SetRect(c.box);
        const RECT t = text->TextRectFromBox(c.box, false);
        text->OnRequestResize({ t.left, t.top, t.right, t.top + c.requestHeight }, c.caret);
        EXPECT_EQ(RectText(text->GetRect()), RectText(c.expected));
    }
}

TEST_F(TextToolTest, AfterTheUserSetsTheWidthWrapsOnlyMakeItTaller)
{
    CTextTool* text = AddText();
    text->SetRect({ 300, 200, 400, 240 });
    // Leave the text with a click on the frame's body, then drag the right handle.
    text->OnLButtonDown(0, { 305, 212 });
    EXPECT_FALSE(text->IsEditing());
    text->OnLButtonUp(0, { 305, 212 });
    EXPECT_FALSE(text->IsWidthSetByUser()); // a body drag does not count
    // (399, 220) is on the right handle. The edge goes to the pointer's position and not by the
    // distance moved: it ends at 409, not at 400 + 10.
    text->OnLButtonDown(0, { 399, 220 });
    text->OnMouseMove(MK_LBUTTON, { 409, 220 });
    text->OnLButtonUp(0, { 409, 220 });
    EXPECT_TRUE(text->IsWidthSetByUser());
    EXPECT_EQ(RectText(text->GetRect()), "300,200,409,240");
    const RECT t = text->TextRectFromBox(text->GetRect(), false);
    // The caret is 1 pixel from the text's right edge at 401, where a wrap would normally widen
    // the box. With the width set by the user, only the height changes.
    text->OnRequestResize({ t.left, t.top, t.right, t.top + 40 }, { false, 400 });
    EXPECT_EQ(RectText(text->GetRect()), "300,200,409,256");
}

// Handles reach 3 pixels outside the box and 4 inside, so an edge at 300 gives 297 to 304. Side
// handles are just 4 long, around the middle: 220 - 2 to 220 + 2.
TEST_F(TextToolTest, TheSideHandlesAreShort)
{
    CTextTool* text = AddText();
    text->SetRect({ 300, 200, 400, 240 });
    EXPECT_EQ(RectText(text->GetHandle(CShapeTool::kZoneLeft)), "297,218,304,222");
    EXPECT_EQ(RectText(text->GetHandle(CShapeTool::kZoneTop)), "348,197,352,204");
    EXPECT_EQ(RectText(text->GetHandle(CShapeTool::kZoneRight)), "396,218,403,222");
    EXPECT_EQ(RectText(text->GetHandle(CShapeTool::kZoneBottom)), "348,236,352,243");
    EXPECT_EQ(RectText(text->GetHandle(CShapeTool::kZoneTopLeft)), "297,197,304,204");
}

TEST_F(TextToolTest, TheTextShowsTheIBeamAndTheFrameItsZonesCursors)
{
    CTextTool* text = AddText();
    text->SetRect({ 300, 200, 400, 240 });
    ASSERT_EQ(RectText(text->GetPanel().GetRect()), "308,208,392,232");
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    // Right and bottom edges are exclusive. (303, 217) is in the left handle's columns but one row
    // above it, (402, 242) is the last pixel of the bottom-right handle, and (296, 220) is one
    // column outside the left one.
    struct Case {
        POINT point;
        const char16_t* cursor; // null: not handled
    } cases[] = {
        { { 308, 220 }, IDC_IBEAM }, // the text's first and last pixels
        { { 391, 231 }, IDC_IBEAM },
        { { 307, 220 }, IDC_SIZEALL }, // the frame between the edge and the text
        { { 392, 220 }, IDC_SIZEALL },
        { { 350, 207 }, IDC_SIZEALL },
        { { 350, 232 }, IDC_SIZEALL },
        { { 303, 220 }, IDC_SIZEWE }, // the short side handles
        { { 397, 220 }, IDC_SIZEWE },
        { { 350, 198 }, IDC_SIZENS },
        { { 350, 242 }, IDC_SIZENS },
        { { 303, 217 }, IDC_SIZEALL }, // beside a short handle: the frame
        { { 300, 200 }, IDC_SIZENWSE },
        { { 402, 242 }, IDC_SIZENWSE },
        { { 398, 200 }, IDC_SIZENESW },
        { { 300, 239 }, IDC_SIZENESW },
        { { 296, 220 }, nullptr },
        { { 350, 244 }, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        // Reset each time, so that a cursor left by the previous case cannot pass for an answer.
        SetCursor(arrow);
        EXPECT_EQ(text->OnSetCursor(c.point), c.cursor != nullptr);
        EXPECT_EQ(GetCursor(), c.cursor ? LoadCursorW(nullptr, c.cursor) : arrow);
    }
}

TEST_F(TextToolTest, TypingReplacesTheSampleAndDeleteWaitsUntilTheBoxIsLeft)
{
    CTextTool* text = AddText();
    manager.OnChar('A', 1, 0);
    manager.OnChar(u'한', 1, 0);
    EXPECT_EQ(text->GetPanel().GetText(), u"A한");
    const LONG width = text->GetRect().right - text->GetRect().left;
    const LONG height = text->GetRect().bottom - text->GetRect().top;
    manager.OnChar('\r', 1, 0);
    manager.OnChar('B', 1, 0);
    EXPECT_EQ(text->GetRect().right - text->GetRect().left, width);
    EXPECT_GT(text->GetRect().bottom - text->GetRect().top, height);
    // While typing, Delete deletes characters.
    manager.OnKeyDown(VK_LEFT, 1, 0);
    manager.OnKeyDown(VK_DELETE, 1, 0);
    EXPECT_EQ(text->GetPanel().GetText(), u"A한\r");
    EXPECT_EQ(canvas->GetToolCount(), 1);
    // Deleting never makes the box lower.
    EXPECT_GT(text->GetRect().bottom - text->GetRect().top, height);
    // A click on the frame leaves the text; then Delete removes the box.
    const RECT r = text->GetRect();
    // This point is on the top-left corner handle, but pressing and releasing at the same place
    // drags nothing.
    manager.OnLButtonDown(0, { r.left + 2, r.top + 2 });
    manager.OnLButtonUp(0, { r.left + 2, r.top + 2 });
    EXPECT_FALSE(text->IsEditing());
    manager.OnKeyDown(VK_DELETE, 1, 0);
    EXPECT_EQ(canvas->GetToolCount(), 0);
}

TEST_F(TextToolTest, StylesGoToTheSelectionWhileTypingElseToEverything)
{
    CTextTool* text = AddText();
    text->GetPanel().SetSelection(0, 6);
    text->SetBold(true);
    text->SetFontSize(20);
    const RichText& content = text->GetPanel().GetContent();
    EXPECT_TRUE(content.StyleAt(0).bold);
    EXPECT_FALSE(content.StyleAt(7).bold);
    EXPECT_EQ(content.StyleAt(0).points, 24);
    EXPECT_EQ(content.StyleAt(7).points, 20);
    // Characters 0 to 5 were selected, yet after this the styles reach index 18, the last one.
    text->Deactivate();
    text->SetItalic(true);
    text->SetTextColor(RGB(0, 0, 255));
    EXPECT_TRUE(content.StyleAt(0).italic);
    EXPECT_TRUE(content.StyleAt(18).italic);
    EXPECT_EQ(content.StyleAt(18).colour, RGB(0, 0, 255));
}

// A box made from a panel's click: the clicked control takes the keyboard after handing over the
// click, and the box takes it back, so the first key typed replaces the sample.
TEST_F(TextToolTest, ANewBoxTakesTheKeyboardBackFromTheControlThatMadeIt)
{
    HWND top = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 600, nullptr, nullptr, nullptr, nullptr);
    HWND canvasWindow = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 0, 0, 800, 600, top, nullptr, nullptr, nullptr);
    HWND control = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 800, 0, 200, 600, top, nullptr, nullptr, nullptr);
    SetForegroundWindow(top);
    SetFocus(control);
    {
        ToolManager shown(*canvas, canvasWindow);
        CTextTool* text = AddText();
        // The canvas window's first painting gives the box its window, inside the control's click.
        shown.OnSetCursor({ 5, 5 });
        // The box has the keyboard already; the next call plays the clicked control taking it away
        // again.
        EXPECT_EQ(GetFocus(), canvasWindow);
        SetFocus(control);
        // Taken back by a timer, which is due no sooner than the window layer's minimum.
        std::this_thread::sleep_for(std::chrono::milliseconds(USER_TIMER_MINIMUM + 5));
        glimmora::test::PumpAndPaint();
        EXPECT_EQ(GetFocus(), canvasWindow);
        EXPECT_TRUE(shown.OnChar('x', 1, 0));
        EXPECT_EQ(text->GetPanel().GetText(), u"x");
    }
    DestroyWindow(top);
}

TEST_F(TextToolTest, TheTextIsRenderedIntoThePhotoInsideTheBox)
{
    CTextTool* text = AddText();
    text->GetPanel().SetText(u"■■■■");
    text->Deactivate();
    const RECT box = text->GetImageRect();
    auto flat = canvas->CreateCanvasSurface();
    ASSERT_TRUE(flat);
    int dark = 0;
    int changedOutside = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            const uint32_t p = *flat->GetPixel(x, y);
            EXPECT_EQ(p >> 24, 0xFFu);
            // Counted in photo pixels. The 8-pixel inset band is treated as outside, so a frame
            // drawn into the photo would fail the test.
            const bool inside = x >= box.left + 8 && x < box.right - 8 && y >= box.top + 8 && y < box.bottom - 8;
            if (!inside && p != kGrey)
                ++changedOutside;
            if (inside && (p & 0xFF) < 0x20)
                ++dark;
        }
    EXPECT_GT(dark, 100);
    EXPECT_EQ(changedOutside, 0);
}

} // namespace
} // namespace editor::tools::test
