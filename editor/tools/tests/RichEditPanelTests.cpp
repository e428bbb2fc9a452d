/*
 * Drives a rich edit panel with the messages its host window would pass on, and checks text,
 * selection, formatting, resize requests, mouse capture and drawn pixels. The host is a plain
 * Static window that knows nothing of the panel, so the tests call the panel's handlers
 * themselves; a handler returns 1 for input it took and 0 for input it refused. Typing, keys,
 * clicks and composition need SetActive(true) first, while setting text, formatting, hit-testing
 * and drawing work without it. Notifications go to a recording sink. Positions are UTF-16 offsets
 * in which a paragraph break counts as one '\r'.
 */
#include "TempEnv.h"
#include "tools/text/RichEditPanel.h"
#include "WhiteDib.h"

#include "imm.h"
#include "usertest.h"
#include "wingdi.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace editor::tools::test {
namespace {

// Records what the panel reports. Rectangle and caret state are copied at the moment of the call,
// so a test can later see what the caret was when a request went out, not what it became
// afterwards.
struct Sink : RichEditNotify {
    void OnRichEditNotify(UINT code, void* data, const RichEditCaretState& caret) override
    {
        codes.push_back(code);
        // The data pointer is cast to a resize request under this code alone; for other codes just
        // the code is kept.
        if (code == RichEditPanel::kRequestResize)
            requests.push_back({ static_cast<RichEditResizeRequest*>(data)->rect, caret });
    }
    struct Request {
        RECT rect;
        RichEditCaretState caret;
    };
    std::vector<UINT> codes;
    std::vector<Request> requests;
};

// A panel at (10, 10) - (210, 60) on a small host window, with a 12-point face.
class RichEditPanelTest : public glimmora::test::TempEnvTest {
protected:
    RichEditPanelTest()
    {
        // The input state is reset before the window exists. The panel comes last, because it
        // takes the window handle, the font and the address of the sink.
        user::test::ResetInputState();
        host = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        LOGFONTW font {};
        font.lfHeight = 12;
        font.lfWeight = FW_NORMAL;
        panel = std::make_unique<RichEditPanel>(host, RECT { 10, 10, 210, 60 }, &font, RGB(0, 0, 0), &sink);
    }
    ~RichEditPanelTest() override
    {
        // The panel goes first, while its host window and the sink it reports to still exist.
        panel.reset();
        DestroyWindow(host);
    }
    // Sends one character message per UTF-16 unit, without key-down messages. The panel must be
    // active, or the characters are refused and the text stays as it was.
    void Type(std::u16string_view text)
    {
        for (char16_t c : text)
            panel->OnChar(c, 1, 0);
    }
    // Cuts the selected part out of the text by its half-open range: (0, 3) in "one two" gives
    // "one", and an empty selection gives an empty string.
    std::u16string Selected() const
    {
        const auto [s, e] = panel->GetSelection();
        return panel->GetText().substr(s, e - s);
    }

    HWND host {};
    // Declared before the panel, which holds its address, so that it is destroyed after it.
    Sink sink;
    std::unique_ptr<RichEditPanel> panel;
};

TEST_F(RichEditPanelTest, AnInactivePanelTakesNoInput)
{
    panel->SetText(u"abc");
    EXPECT_EQ(panel->OnChar('x', 1, 0), 0);
    EXPECT_EQ(panel->OnKeyDown(VK_DELETE, 1, 0), 0);
    EXPECT_EQ(panel->ForwardImeMessage(WM_IME_STARTCOMPOSITION, 0, 0), 0);
    EXPECT_EQ(panel->OnLButtonDown(0, { 20, 20 }, true), 0);
    EXPECT_EQ(panel->GetText(), u"abc");
    // Formatting and the stored form still work.
    panel->SetBold(0, -1, true);
    // Bold was applied from 0 to -1, the whole story, on a panel that is still inactive.
    EXPECT_TRUE(panel->GetContent().StyleAt(1).bold);
}

TEST_F(RichEditPanelTest, TypingEditsTheStoryWithoutItsFinalMark)
{
    EXPECT_EQ(panel->GetText(), u"");
    panel->SetActive(true);
    Type(u"abc");
    EXPECT_EQ(panel->GetText(), u"abc");
    panel->OnChar(VK_BACK, 1, 0);
    EXPECT_EQ(panel->GetText(), u"ab");
    // Left puts the caret between a and b, so Delete takes the b and leaves the caret after the a.
    // Enter and z then follow it, which gives "a\rz".
    panel->OnKeyDown(VK_LEFT, 1, 0);
    panel->OnKeyDown(VK_DELETE, 1, 0);
    EXPECT_EQ(panel->GetText(), u"a");
    panel->OnChar('\r', 1, 0);
    // The flag describes the latest key alone: Enter sets it and the next typed character clears
    // it.
    EXPECT_TRUE(panel->GetCaretState().lastKeyEnter);
    Type(u"z");
    EXPECT_FALSE(panel->GetCaretState().lastKeyEnter);
    EXPECT_EQ(panel->GetText(), u"a\rz");
    // Control characters type nothing; a selection is replaced by what is typed.
    panel->OnChar(0x01, 1, 0);
    panel->SelectAll();
    Type(u"한");
    EXPECT_EQ(panel->GetText(), u"한");
}

TEST_F(RichEditPanelTest, ClicksOutsideAndTheWheelAreRefused)
{
    panel->SetText(u"abc");
    panel->SetActive(true);
    // The panel begins at (10, 10), so this point lies outside it.
    EXPECT_EQ(panel->OnLButtonDown(0, { 5, 5 }, false), 0);
    // The wheel message is refused although its point is inside the panel.
    EXPECT_EQ(panel->ForwardImeMessage(0x20A, 0, MAKELPARAM(20, 20)), 0);
    // Inside the rectangle too, a move is refused as long as no press came before it.
    EXPECT_EQ(panel->OnMouseMove(0, { 20, 20 }), 0);
    // A press inside takes the capture: moves and the release outside then reach the text.
    EXPECT_EQ(panel->OnLButtonDown(0, { 10, 20 }, false), 1);
    EXPECT_EQ(panel->GetSelection(), (std::pair<size_t, size_t> { 0, 0 }));
    // Far to the right of the panel the move still extends the selection, up to the end of the
    // line: 0 to 3 in "abc".
    EXPECT_EQ(panel->OnMouseMove(0, { 400, 20 }), 1);
    EXPECT_EQ(panel->GetSelection(), (std::pair<size_t, size_t> { 0, 3 }));
    EXPECT_EQ(panel->OnLButtonUp(0, { 400, 20 }), 1);
    // The release ended the capture, so moves are refused again.
    EXPECT_EQ(panel->OnMouseMove(0, { 5, 5 }), 0);
}

TEST_F(RichEditPanelTest, DoubleClickSelectsAWordAndAThirdClickEverything)
{
    // A press after a double click selects everything if the pointer strayed at most 3 pixels on
    // either axis and no key came between. Otherwise it is an ordinary press, which leaves an
    // empty selection.
    struct Case {
        const char* name;
        POINT between; // a move between the double click and the third click
        bool key; // a key press between them
        std::u16string selected;
    } cases[] = {
        { "still", { 0, 0 }, false, u"one two" },
        { "3 px", { 3, -3 }, false, u"one two" },
        { "4 px", { 4, 0 }, false, u"" },
        { "4 px down", { 0, 4 }, false, u"" },
        { "key", { 0, 0 }, true, u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->SetActive(false);
        panel->SetText(u"one two");
        panel->SetActive(true);
        // The click point comes from the caret rectangle before the second letter, at half its
        // height. It therefore hits the first word whatever the width of the letters.
        const RECT caret = panel->CaretRect(1);
        const POINT at { caret.left, (caret.top + caret.bottom) / 2 };
        panel->OnLButtonDown(0, at, true);
        panel->OnLButtonUp(0, at);
        panel->OnLButtonDblClk(0, at, true);
        // The word is selected without the space after it.
        EXPECT_EQ(Selected(), u"one");
        panel->OnLButtonUp(0, at);
        panel->OnMouseMove(0, { at.x + c.between.x, at.y + c.between.y });
        if (c.key)
            panel->OnKeyDown(VK_SHIFT, 1, 0);
        // The third click arrives as an ordinary button-down message, so the panel itself has to
        // recognise it from the double click before it.
        panel->OnLButtonDown(0, at, true);
        panel->OnLButtonUp(0, at);
        EXPECT_EQ(Selected(), c.selected);
    }
}

TEST_F(RichEditPanelTest, SizesZoomAndRanges)
{
    panel->SetText(u"abcd");
    panel->SetFontSize(0, -1, 20);
    // SetFontSize does not store the given number as it is: 20 reads back as 24 points.
    // SetRangeFont further down keeps its height of 30.
    EXPECT_EQ(panel->GetContent().StyleAt(0).points, 24);
    struct Zoom {
        int percent;
        int numerator;
    } zooms[] = { { 150, 96 }, { 33, 21 }, { 100, 64 }, { 25, 16 } };
    // The zoom is held in 64ths with the fraction cut off: 150 % is 150 * 64 / 100 = 96, and 33 %
    // is 21.12, kept as 21.
    for (const Zoom& z : zooms) {
        panel->SetRect({ 10, 10, 210, 60 }, z.percent);
        EXPECT_EQ(panel->GetZoomNumerator(), z.numerator) << z.percent;
    }
    // (0, 0) is the selection; another pair is a range, an end below 0 the story's end.
    panel->SetActive(true);
    panel->SetSelection(1, 2);
    // With the selection at 1 to 2, the pair (0, 0) makes character 1 bold and leaves its
    // neighbours alone. The pair (2, -1) below covers characters 2 and 3.
    panel->SetBold(0, 0, true);
    panel->SetItalic(2, -1, true);
    // This reference is read again after the later SetRangeFont calls, so it has to show the
    // panel's live content and not a copy.
    const RichText& text = panel->GetContent();
    EXPECT_FALSE(text.StyleAt(0).bold);
    EXPECT_TRUE(text.StyleAt(1).bold);
    EXPECT_FALSE(text.StyleAt(2).bold);
    EXPECT_FALSE(text.StyleAt(1).italic);
    EXPECT_TRUE(text.StyleAt(3).italic);
    LOGFONTW font {};
    font.lfHeight = 30;
    font.lfWeight = FW_BOLD;
    font.lfUnderline = 1;
    // Four units: the three letters and the terminating null.
    std::char_traits<char16_t>::copy(font.lfFaceName, u"굴림체", 4);
    panel->SetRangeFont(0, 1, &font, RGB(1, 2, 3));
    EXPECT_EQ(text.StyleAt(0).face, u"굴림체");
    EXPECT_EQ(text.StyleAt(0).points, 30);
    EXPECT_TRUE(text.StyleAt(0).bold);
    EXPECT_TRUE(text.StyleAt(0).underline);
    EXPECT_EQ(text.StyleAt(0).colour, RGB(1, 2, 3));
    // The end of a range is exclusive, so character 1 keeps its black.
    EXPECT_EQ(text.StyleAt(1).colour, RGB(0, 0, 0));
    // Without a font only the colour changes.
    panel->SetRangeFont(3, 4, nullptr, RGB(9, 9, 9));
    EXPECT_EQ(text.StyleAt(3).colour, RGB(9, 9, 9));
    EXPECT_EQ(text.StyleAt(3).points, 24);
}

TEST_F(RichEditPanelTest, RtfRoundTripKeepsKoreanAndFormatting)
{
    // The two Korean letters are 0 and 1, the space is 2 and "abc" is 3 to 5. Bold therefore
    // covers the Korean part and red the Latin part.
    panel->SetText(u"서명 abc");
    panel->SetBold(0, 2, true);
    panel->SetTextColor(3, -1, RGB(255, 0, 0));
    const std::u16string rtf = panel->GetRtf();
    EXPECT_NE(rtf.find(u"\\u"), std::u16string::npos);
    for (char16_t c : rtf)
        EXPECT_LT(c, 0x80);
    // The second panel is made without a font and without a sink, and must still load and return
    // content.
    RichEditPanel other(host, { 0, 0, 100, 20 }, nullptr, 0, nullptr);
    ASSERT_TRUE(other.SetRtf(rtf));
    EXPECT_EQ(other.GetText(), u"서명 abc");
    EXPECT_TRUE(other.GetContent().StyleAt(1).bold);
    EXPECT_FALSE(other.GetContent().StyleAt(3).bold);
    EXPECT_EQ(other.GetContent().StyleAt(4).colour, RGB(255, 0, 0));
    // Each character travels as its low byte: U+0141 is 'A'.
    ASSERT_TRUE(other.SetRtf(u"{\\rtf1 \u0141b}"));
    EXPECT_EQ(other.GetText(), u"Ab");
    // Unreadable RTF leaves the content as it was.
    EXPECT_FALSE(other.SetRtf(u"not rtf"));
    EXPECT_EQ(other.GetText(), u"Ab");
}

TEST_F(RichEditPanelTest, ContentGrowthIsRequestedWithTheCaretOfTheLastKey)
{
    panel->SetActive(true);
    Type(u"a");
    // The first key already brings a request. The ASSERT matters because back() on an empty vector
    // is undefined.
    ASSERT_FALSE(sink.requests.empty());
    const int oneLine = sink.requests.back().rect.bottom - sink.requests.back().rect.top;
    EXPECT_GT(oneLine, 0);
    // A request changes the height alone: left and right stay those of the panel.
    EXPECT_EQ(sink.requests.back().rect.left, 10);
    EXPECT_EQ(sink.requests.back().rect.right, 210);
    const size_t before = sink.requests.size();
    Type(u"b");
    EXPECT_EQ(sink.requests.size(), before); // same height: nothing asked
    // Saved before Enter, to compare with the caret state that travels with the request.
    const int caretBefore = panel->GetCaretState().caretX;
    panel->OnChar('\r', 1, 0);
    ASSERT_EQ(sink.requests.size(), before + 1);
    EXPECT_TRUE(sink.requests.back().caret.lastKeyEnter);
    // The request goes out before the caret moves to the new line.
    EXPECT_EQ(sink.requests.back().caret.caretX, caretBefore);
    // Two lines ask for exactly twice the height of one.
    EXPECT_EQ(sink.requests.back().rect.bottom - sink.requests.back().rect.top, 2 * oneLine);
    // An explicit request always answers.
    panel->RequestResize();
    EXPECT_EQ(sink.requests.size(), before + 2);
    // Deactivating reports the focus loss; a detached sink hears nothing more.
    panel->SetActive(false);
    // Checked as the last code, so nothing may be reported after the focus loss.
    EXPECT_EQ(sink.codes.back(), RichEditPanel::kKillFocus);
    panel->DetachNotify(&sink);
    panel->RequestResize();
    EXPECT_EQ(sink.requests.size(), before + 2);
    // A null sink is refused with false; detaching goes through DetachNotify.
    EXPECT_FALSE(panel->SetNotify(nullptr));
}

TEST_F(RichEditPanelTest, HitTestingFollowsTheLayout)
{
    panel->SetText(u"abc\rdef");
    // The paragraph mark is offset 3, "def" begins at 4 and the end is 7. A point right of the
    // first line gives 3, in front of the mark, and points below the text count for the last line:
    // 4 at the left, 7 at the right.
    EXPECT_EQ(panel->HitTest({ 0, 0 }), 0u);
    EXPECT_EQ(panel->HitTest({ 500, 11 }), 3u);
    EXPECT_EQ(panel->HitTest({ 500, 500 }), 7u);
    EXPECT_EQ(panel->HitTest({ 0, 500 }), 4u);
    const RECT a = panel->CaretRect(0);
    const RECT b = panel->CaretRect(2);
    const RECT d = panel->CaretRect(4);
    EXPECT_EQ(a.left, 10);
    EXPECT_EQ(a.top, 10);
    EXPECT_GT(b.left, a.left);
    EXPECT_EQ(d.left, 10);
    // Lines follow each other without a gap: the second caret begins where the first one ends.
    EXPECT_EQ(d.top, a.bottom);
    // Right alignment puts the line's end at the right edge.
    panel->SetSelection(0, 7);
    panel->SetAlignment(Alignment::Right);
    // The right edge is 210; two pixels are left for rounding in the line's width.
    EXPECT_GE(panel->CaretRect(3).left, 208);
}

TEST_F(RichEditPanelTest, HomeAndEndGoToTheEndsOfTheLine)
{
    panel->SetText(u"abc\rdefg\rhi");
    panel->SetActive(true);
    // The middle line covers offsets 4 to 8. From 5, End goes to 8, in front of the paragraph
    // mark, Home to 4, and Up from there to the start of the first line.
    panel->SetSelection(5, 5);
    panel->OnKeyDown(VK_END, 1, 0);
    EXPECT_EQ(panel->GetSelection(), (std::pair<size_t, size_t> { 8, 8 }));
    panel->OnKeyDown(VK_HOME, 1, 0);
    EXPECT_EQ(panel->GetSelection(), (std::pair<size_t, size_t> { 4, 4 }));
    panel->OnKeyDown(VK_UP, 1, 0);
    EXPECT_EQ(panel->GetSelection(), (std::pair<size_t, size_t> { 0, 0 }));
    // Points far outside still hit the nearest place.
    EXPECT_EQ(panel->HitTest({ 2000000000, 11 }), 3u);
    EXPECT_EQ(panel->HitTest({ -2000000000, 11 }), 0u);
}

TEST_F(RichEditPanelTest, CompositionShowsUntilTheResultReplacesIt)
{
    // Composition messages go to the window with the focus, so the host needs it before composing
    // starts.
    SetForegroundWindow(host);
    SetFocus(host);
    panel->SetText(u"ab");
    panel->SetActive(true);
    panel->SetSelection(1, 2);
    // Empties the message queue and does the host's work: composition messages go to the panel,
    // which must take them, and the rest are dispatched as usual. It has to run after each
    // simulated step, or the panel has not heard of it yet.
    auto pump = [&] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message >= WM_IME_STARTCOMPOSITION && msg.message <= WM_IME_COMPOSITION)
                EXPECT_EQ(panel->ForwardImeMessage(msg.message, msg.wParam, msg.lParam), 1);
            else
                DispatchMessageW(&msg);
        }
    };
    user::test::ImeCompose(u"ㅎ", 1);
    pump();
    // The syllable replaced the selection but is not text yet.
    EXPECT_EQ(panel->GetComposition(), u"ㅎ");
    // The selected "b" is already gone, while the unfinished syllable is held apart from the text.
    EXPECT_EQ(panel->GetText(), u"a");
    user::test::ImeCompose(u"하", 1);
    pump();
    EXPECT_EQ(panel->GetComposition(), u"하");
    user::test::ImeCommit(u"한");
    pump();
    EXPECT_EQ(panel->GetComposition(), u"");
    EXPECT_EQ(panel->GetText(), u"a한");
    // The committed syllable went in at offset 1, so the caret stands after it at 2.
    EXPECT_EQ(panel->GetSelection(), (std::pair<size_t, size_t> { 2, 2 }));
}

TEST_F(RichEditPanelTest, DrawsTheTextInsideItsRectangleOnly)
{
    panel->SetText(u"II");
    WhiteDib dib(64, 24);
    // The rectangle leaves a white margin inside the bitmap, so that drawing beyond it would show.
    // Draw takes this target rectangle rather than the panel's own position.
    const RECT rect { 8, 4, 56, 20 };
    panel->Draw(dib.dc, rect, true);
    EXPECT_GT(dib.Changed(rect), 0);
    EXPECT_EQ(dib.Changed({ 0, 0, 64, 4 }), 0);
    EXPECT_EQ(dib.Changed({ 0, 0, 8, 24 }), 0);
    EXPECT_EQ(dib.Changed({ 0, 20, 64, 24 }), 0);
    // Black text on white: the darkest pixel is close to black and stays opaque.
    uint32_t darkest = 0xFFFFFFFF;
    for (int y = 4; y < 20; ++y)
        for (int x = 8; x < 56; ++x)
            if ((dib.At(x, y) & 0xFF) < (darkest & 0xFF))
                darkest = dib.At(x, y);
    EXPECT_LT(darkest & 0xFF, 0x40u);
    EXPECT_EQ(darkest >> 24, 0xFFu);
}

TEST_F(RichEditPanelTest, FinalDrawingIsAtOneToOneWithoutSelection)
{
    panel->SetText(u"WW");
    panel->SetActive(true);
    panel->SelectAll();
    // At 200 % the same text drawn for the canvas reaches further right than the final drawing,
    // which ignores the zoom.
    panel->SetRect({ 0, 0, 64, 24 }, 200);
    const RECT rect { 0, 0, 64, 24 };
    WhiteDib zoomed(64, 24);
    panel->Draw(zoomed.dc, rect, false);
    WhiteDib final(64, 24);
    panel->Draw(final.dc, rect, true);
    int zoomedRight = 0;
    int finalRight = 0;
    zoomed.Changed(rect, &zoomedRight);
    final.Changed(rect, &finalRight);
    // The margin of 4 keeps a pixel or two of smoothing from passing for a zoom.
    EXPECT_GT(zoomedRight, finalRight + 4);
    // The selection shows behind the text on the canvas only: its light blue fills the gaps.
    auto isSelection = [](uint32_t p) { return (p & 0xFF) == 0xFF && ((p >> 16) & 0xFF) < 0xC0; };
    int blueZoomed = 0;
    int blueFinal = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 64; ++x) {
            // A bool adds 0 or 1. White has full red and black has no blue, so neither is counted
            // as selection.
            blueZoomed += isSelection(zoomed.At(x, y));
            blueFinal += isSelection(final.At(x, y));
        }
    EXPECT_GT(blueZoomed, 20);
    EXPECT_EQ(blueFinal, 0);
    // Drawing changed neither the selection nor the zoom.
    EXPECT_EQ(Selected(), u"WW");
    // 200 % in 64ths is 128.
    EXPECT_EQ(panel->GetZoomNumerator(), 128);
}

// A press takes the host's capture and the release gives it back, but never a capture another
// window took in between.
TEST_F(RichEditPanelTest, TheReleaseGivesBackOnlyTheCaptureThePressTook)
{
    panel->SetText(u"abc");
    panel->SetActive(true);
    // If a window already held the capture, the checks below would prove nothing.
    ASSERT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(panel->OnLButtonDown(0, { 20, 20 }, false), 1);
    EXPECT_EQ(::GetCapture(), host);
    EXPECT_EQ(panel->OnLButtonUp(0, { 20, 20 }), 1);
    EXPECT_EQ(::GetCapture(), nullptr);

    HWND other = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 400, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(panel->OnLButtonDown(0, { 20, 20 }, false), 1);
    ::SetCapture(other);
    // The release is still handled although the capture has moved on, and it has to leave that
    // capture with the other window.
    EXPECT_EQ(panel->OnLButtonUp(0, { 20, 20 }), 1);
    EXPECT_EQ(::GetCapture(), other);
    ::ReleaseCapture();
    DestroyWindow(other);
}

} // namespace
} // namespace editor::tools::test
