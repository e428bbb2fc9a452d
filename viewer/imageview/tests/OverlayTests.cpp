/*
 * Tests the overlay drawing from the bottom up: pixel routines on buffers of a few pixels, then
 * buttons, check boxes, bars and the select toolbar on a page frame. In the control tests the
 * cursor is placed first, then a handler is called directly or a message goes through the frame.
 * The control changes its visual state and reports either to the page window's queue or, as a
 * child, to its parent. Notifications empties that queue, so a test sees what was sent since the
 * last call. A four-colour strip lets one pixel tell which state was drawn.
 */
#include "OverlayFixture.h"

#include "core/frame/CVirtualFrame.h"
#include "imageview/overlay/CZPBitmapButton.h"
#include "imageview/overlay/CZPBitmapCheckBox.h"
#include "imageview/overlay/CZPBitmapWindow.h"
#include "imageview/overlay/CZPSelectToolbar.h"
#include "imageview/overlay/PixelRoutines.h"

#include <cstring>

namespace viewer {

using namespace imageviewtest;
using namespace overlay;

namespace {

// ---- pixel routines on small bitmaps ------------------------------------------------------

struct BlendCase {
    const char* name;
    DWORD destination;
    DWORD source; // alpha in the top byte
    // 179 is full opacity and larger values count as 179.
    int opacity;
    DWORD expected;
};

// Even an opaque source at full opacity gets a weight of 255 / 256, so 0xFF over black becomes 255
// * 255 / 256 = 254, or 0xFE. Alpha 2 gives 255 * 2 / 256 = 1.99, cut to 1. At opacity 90, about
// half of 179, the value 200 comes out as 100, or 0x64.
TEST(OverlayPixels, OpacityBlendWeighsEachPixelByItsAlphaAndTheOpacity)
{
    const BlendCase cases[] = {
        { "full opacity, opaque source", 0x00000000, 0xFFFFFFFF, 179, 0x00FEFEFE },
        { "full opacity, half alpha", 0x00000000, 0x80FF0000, 179, 0x007F0000 },
        { "no opacity leaves the target", 0x00102030, 0xFFFFFFFF, 0, 0x00102030 },
        { "transparent source leaves the target but not its alpha", 0x11102030, 0x00FFFFFF, 179, 0x11102030 },
        { "alpha 1 at full opacity: 65536 is not above 0xFFFF", 0x00102030, 0x01FFFFFF, 179, 0x00102030 },
        { "alpha 2 moves by 2/256", 0x00000000, 0x02FF0000, 179, 0x00010000 },
        { "darkening reaches the source, never below it", 0x00FFFFFF, 0xFF000000, 179, 0x00000000 },
        // The select toolbar's buttons ask for 255: that is full opacity, never past the source.
        { "opacity 255 is clamped to full", 0x00000000, 0xFFFFFFFF, 255, 0x00FEFEFE },
        { "opacity 255 over white with black", 0x00FFFFFF, 0xFF000000, 255, 0x00000000 },
        { "half opacity", 0x00000000, 0xFFC8C8C8, 90, 0x00646464 },
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The routine blends in place, so a case needs its own copy of the target.
        DWORD target = c.destination;
        const DWORD source = c.source;
        // A bitmap is passed as pixels, width, height and stride in pixels. The target and its
        // position come first, then the source and its position, then the size of the area.
        PixelBlendOpacity({ &target, 1, 1, 1 }, 0, 0, { &source, 1, 1, 1 }, 0, 0, 1, 1, c.opacity);
        EXPECT_EQ(target, c.expected) << std::hex << target;
    }
}

// The two routines stop at different tops. The blend goes no higher than 255 / 256, so 0xFF
// arrives as 0xFE even for 400, while the tint reaches 256 / 256 and with it the exact colour. At
// half, 255 * 128 / 256 is cut to 127, or 0x7F.
TEST(OverlayPixels, ConstantBlendAndTintMoveEveryChannelTowardTheSource)
{
    struct Case {
        const char* name;
        int amount;
        DWORD blended; // 0x000000 toward 0xFF80FF (alpha ignored)
        DWORD tinted; // 0x000000 toward COLORREF RGB(255, 128, 0)
    };
    const Case cases[] = {
        { "nothing", 0, 0x00000000, 0x00000000 },
        { "half", 128, 0x007F407F, 0x007F4000 },
        { "all but a step", 255, 0x00FE7FFE, 0x00FE7F00 },
        { "past the top is clamped", 400, 0x00FE7FFE, 0x00FF8000 },
        { "below zero is nothing", -5, 0x00000000, 0x00000000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The top byte starts as 0xFF and is expected to be 0 afterwards, even when the amount is
        // 0: both routines clear the target's alpha.
        DWORD target = 0xFF000000;
        const DWORD source = 0x00FF80FF;
        PixelBlendConstant({ &target, 1, 1, 1 }, 0, 0, { &source, 1, 1, 1 }, 0, 0, 1, 1, c.amount);
        EXPECT_EQ(target, c.blended) << std::hex << target;
        DWORD tinted = 0xFF000000;
        // A COLORREF keeps red in its lowest byte, a pixel here keeps it in the third. The
        // expected 0x00FF8000 for RGB(255, 128, 0) shows that the tint swaps them.
        PixelTint({ &tinted, 1, 1, 1 }, 0, 0, 1, 1, RGB(255, 128, 0), c.amount);
        EXPECT_EQ(tinted, c.tinted) << std::hex << tinted;
    }
}

TEST(OverlayPixels, CopyAndBlendsStayInsideBothBuffersAndHonourTheStride)
{
    // A 3 × 2 target with a stride of 4 (the fourth column must never be touched).
    std::vector<DWORD> target(8, 0xAAAAAAAA);
    const std::vector<DWORD> source { 1, 2, 3, 4 }; // 2 × 2
    // Only the source's first pixel fits: column 3 and row 2 are outside the 3 × 2 target. It
    // lands at index 1 * 4 + 2 = 6, counted with the stride of 4 and not the width of 3.
    PixelCopy({ target.data(), 3, 2, 4 }, 2, 1, { source.data(), 2, 2, 2 }, 0, 0, 2, 2);
    EXPECT_EQ(target,
        (std::vector<DWORD> { 0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA, 1, 0xAAAAAAAA }));
    // Negative positions lose the part outside.
    std::vector<DWORD> small(4, 0);
    // Moved up and left by one, just the source's bottom-right pixel, 4, still hits the target, at
    // its top-left corner. The source offset has to move along with the cut, otherwise a 1 would
    // arrive there.
    PixelCopy({ small.data(), 2, 2, 2 }, -1, -1, { source.data(), 2, 2, 2 }, 0, 0, 2, 2);
    EXPECT_EQ(small, (std::vector<DWORD> { 4, 0, 0, 0 }));
    // A source offset past its end copies nothing.
    PixelCopy({ small.data(), 2, 2, 2 }, 0, 0, { source.data(), 2, 2, 2 }, 2, 0, 2, 2);
    EXPECT_EQ(small, (std::vector<DWORD> { 4, 0, 0, 0 }));
    std::vector<DWORD> tint(8, 0);
    // A 5 × 5 area from column 1 is cut to columns 1 and 2 of both rows, so indexes 3 and 7 in the
    // padding column stay 0.
    PixelTint({ tint.data(), 3, 2, 4 }, 1, 0, 5, 5, RGB(0, 0, 255), 256);
    EXPECT_EQ(tint, (std::vector<DWORD> { 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0 }));
}

// ---- controls on a frame --------------------------------------------------------------------

constexpr uint32_t kNormal = 0xFF0000FF;
constexpr uint32_t kHover = 0xFF00FF00;
constexpr uint32_t kPressed = 0xFFFF0000;
constexpr uint32_t kDisabled = 0xFF808080;

// A layer that fills the page with one colour, under the controls.
class Backdrop : public CVirtualBaseLayer {
public:
    // The tests expect this 0x202020 wherever no control is drawn, and the bar's tint is worked
    // out from it. The rectangle is far larger than the page, so the whole page is covered.
    void Paint(HDC dc) override
    {
        HBRUSH brush = CreateSolidBrush(RGB(0x20, 0x20, 0x20));
        const RECT all { 0, 0, 4000, 4000 };
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
};

class OverlayControls : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        OpenPage(100, 100, 200, 120);
        m_backdrop.SetRect(0, 0, 200, 120);
        m_frame.AddLayer(&m_backdrop);
        // Four states of 40 × 20 side by side, in the order normal, hover, pressed, disabled; x /
        // 40 picks the colour. The size matches the buttons at (10, 10)-(50, 30), so the picture
        // covers them without scaling.
        m_strip.Create(40 * 4, 20, 32, ATL::CImage::createAlphaChannel);
        const uint32_t colours[4] = { kNormal, kHover, kPressed, kDisabled };
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 160; ++x)
                std::memcpy(
                    static_cast<uint8_t*>(m_strip.GetBits()) + y * m_strip.GetPitch() + x * 4, &colours[x / 40], 4);
    }
    void TearDown() override
    {
        // Off the frame while both still exist: the backdrop belongs to this class and is
        // destroyed before the frame in the base class.
        m_frame.RemoveLayer(&m_backdrop);
        PageTest::TearDown();
    }
    // Takes the messages off the queue, so a second call returns just what came after the first.
    // The range leaves window messages such as WM_PAINT alone.
    std::vector<MSG> Notifications() { return Drain(m_window, 33768, 35768); }

    Backdrop m_backdrop;
    ATL::CImage m_strip;
};

TEST_F(OverlayControls, ButtonShowsItsStatesAndTellsPressAndClickWithThePointAsValue)
{
    CZPBitmapButton button;
    button.Attach(&m_frame, nullptr, 7, 10, 10, 50, 30);
    ASSERT_EQ(button.SetImage(&m_strip), 1);
    button.SetOpacity(kFullOpacity);
    m_frame.AddLayer(&button);
    PaintNow();
    EXPECT_EQ(At(20, 20), Rgb(kNormal) - 0x000001); // 255 of 256 toward the frame
    EXPECT_EQ(At(5, 5), 0x202020u);

    Cursor(20, 15);
    EXPECT_EQ(button.OnMouseMove(0, 0, 0), 1);
    EXPECT_EQ(button.GetVisualState(), CZPBitmapButton::kHover);
    EXPECT_EQ(m_frame.GetHoverLayer(), &button);

    // Press and release use points different from the hover point and from each other, so the
    // checks show which point went into which message.
    Cursor(21, 16);
    EXPECT_EQ(button.OnLButtonDown(MK_LBUTTON, 0, 0), 1);
    EXPECT_EQ(button.GetVisualState(), CZPBitmapButton::kPressed);
    PaintNow();
    EXPECT_EQ(At(20, 20), 0xFE0000u);
    Cursor(30, 20);
    EXPECT_EQ(button.OnLButtonUp(0, 0, 0), 1);
    EXPECT_EQ(button.GetVisualState(), CZPBitmapButton::kHover);
    const auto seen = Notifications();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, kNotifyButtonPressed);
    EXPECT_EQ(seen[0].wParam, 7u);
    // The points are in the page's coordinates. Relative to the button, whose corner is at (10,
    // 10), this one would be (11, 6).
    EXPECT_EQ(PressPointOf(seen[0].lParam).x, 21);
    EXPECT_EQ(PressPointOf(seen[0].lParam).y, 16);
    EXPECT_EQ(seen[1].message, kNotifyButtonClicked);
    EXPECT_EQ(PressPointOf(seen[1].lParam).x, 30);
    EXPECT_EQ(PressPointOf(seen[1].lParam).y, 20);

    button.SetEnabled(0);
    PaintNow();
    EXPECT_EQ(At(20, 20), 0x7F7F7Fu);

    // Disabled while held down: the release inside clicks nothing.
    button.SetEnabled(1);
    Cursor(21, 16);
    ASSERT_EQ(button.OnLButtonDown(MK_LBUTTON, 0, 0), 1);
    button.SetEnabled(0);
    EXPECT_EQ(button.OnLButtonUp(0, 0, 0), 0);
    EXPECT_EQ(button.GetVisualState(), CZPBitmapButton::kDisabled);
    const auto held = Notifications();
    // The earlier messages were drained above, so one message here means the press was told and
    // the release was not.
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].message, kNotifyButtonPressed);
    m_frame.RemoveLayer(&button);
}

// At full opacity a hovered or pressed button shows its new state at once; at any other opacity
// only when the page paints next.
TEST_F(OverlayControls, OnlyAFullyOpaqueButtonRedrawsItsStateAtOnce)
{
    struct Case {
        const char* name;
        int opacity;
        bool atOnce;
    };
    const Case cases[] = { { "full opacity", kFullOpacity, true }, { "faded", kFullOpacity - 1, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZPBitmapButton button;
        button.Attach(&m_frame, nullptr, 7, 10, 10, 50, 30);
        ASSERT_EQ(button.SetImage(&m_strip), 1);
        button.SetOpacity(c.opacity);
        m_frame.AddLayer(&button);
        // Draws the normal state before the pointer arrives. Without it there would be no earlier
        // picture to compare the hover state with.
        PaintNow();
        const uint32_t normal = At(20, 20);
        Cursor(20, 15);
        ASSERT_EQ(button.OnMouseMove(0, 0, 0), 1);
        ASSERT_EQ(button.GetVisualState(), CZPBitmapButton::kHover);
        // Read before PaintNow on purpose: a change visible here can only have been drawn by
        // OnMouseMove itself.
        if (c.atOnce)
            EXPECT_EQ(At(20, 20), Rgb(kHover) - 0x000100) << std::hex << At(20, 20);
        else
            EXPECT_EQ(At(20, 20), normal) << "shown before the page painted";
        PaintNow();
        const uint32_t hover = At(20, 20);
        EXPECT_NE(hover, normal);
        EXPECT_EQ((hover >> 8) & 0xFF, c.atOnce ? 0xFEu : 0xFCu) << std::hex << hover;
        // Ends the hover while the button still exists; the next round of the loop works with a
        // new one.
        button.OnMouseLeave();
        m_frame.RemoveLayer(&button);
    }
}

// A bar that keeps what its children tell it.
class RecordingBar : public CZPBitmapWindow {
public:
    // Overrides the parent's handler without calling the base, so the message is kept here and
    // goes no further. That is why the page's queue is expected to be empty in the routing test.
    void HandleChildEvent(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        told.push_back({ nullptr, message, wParam, lParam, 0, {} });
    }
    std::vector<MSG> told;
};

TEST_F(OverlayControls, TheFrameRoutesThePageWindowsMouseToAChildOfAToolbar)
{
    RecordingBar bar;
    bar.Attach(&m_frame, nullptr, 1, 100, 50, 180, 90);
    bar.SetTintColour(RGB(0, 0, 0));
    auto child = std::make_unique<CZPBitmapButton>();
    // The plain pointer is taken before the move, since AddChild takes over ownership. It is valid
    // for as long as the bar is.
    CZPBitmapButton* button = child.get();
    // A child's rectangle counts from its parent's corner. With the bar at (100, 50) the button
    // covers (110, 60)-(150, 80) on the page, so the points sent below hit it.
    button->Attach(&m_frame, &bar, 9, 10, 10, 50, 30);
    button->SetImage(&m_strip);
    bar.AddChild(std::move(child));
    bar.SetOpacity(kFullOpacity);
    m_frame.AddLayer(&bar);
    // Sets the real cursor and the message's coordinates to the same point, so the frame's routing
    // and the control's own cursor reading agree.
    auto send = [&](UINT message, int x, int y, WPARAM keys) {
        Cursor(x, y);
        m_frame.RouteMessage(m_window, message, keys, MAKELPARAM(x, y));
    };
    send(WM_MOUSEMOVE, 120, 65, 0);
    EXPECT_EQ(button->GetVisualState(), CZPBitmapButton::kHover);
    send(WM_LBUTTONDOWN, 120, 65, MK_LBUTTON);
    // The capture belongs to the child that was hit, not to the bar, so the release is routed to
    // the button as well.
    EXPECT_EQ(m_frame.GetCaptureLayer(), button);
    send(WM_LBUTTONUP, 125, 66, 0);
    EXPECT_TRUE(Notifications().empty()); // a child tells its parent, not the page
    const auto& seen = bar.told;
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].message, kNotifyButtonClicked);
    EXPECT_EQ(seen[1].wParam, 9u);
    EXPECT_EQ(PressPointOf(seen[1].lParam).x, 125);
    // Off the button the hover ends.
    send(WM_MOUSEMOVE, 20, 20, 0);
    EXPECT_EQ(button->GetVisualState(), CZPBitmapButton::kNormal);
    m_frame.RemoveLayer(&bar);
}

TEST_F(OverlayControls, ReleaseOutsideNotifiesOnlyWhenAsked)
{
    // The press is told in both rounds. The release at (150, 100), outside the button, adds a
    // second message only with the flag set, hence 1 + notifyOutside. The state returns to normal
    // and the capture ends either way.
    for (int notifyOutside : { 0, 1 }) {
        SCOPED_TRACE(notifyOutside);
        CZPBitmapButton button(nullptr, notifyOutside);
        button.Attach(&m_frame, nullptr, 3, 10, 10, 50, 30);
        button.SetImage(&m_strip);
        button.SetOpacity(kFullOpacity);
        Cursor(20, 20);
        button.OnLButtonDown(MK_LBUTTON, 0, 0);
        Cursor(150, 100);
        EXPECT_EQ(button.OnLButtonUp(0, 0, 0), 1);
        EXPECT_EQ(button.GetVisualState(), CZPBitmapButton::kNormal);
        const auto seen = Notifications();
        ASSERT_EQ(seen.size(), size_t(1 + notifyOutside));
        EXPECT_EQ(seen[0].message, kNotifyButtonPressed);
        EXPECT_EQ(m_frame.GetCaptureLayer(), nullptr);
    }
}

TEST_F(OverlayControls, CheckBoxSendsItsIdOrItsAlternativeValueAndToggles)
{
    CZPBitmapCheckBox box;
    // 11 is the id and 12 the alternative value. The box sends the one that belongs to its state
    // before the click: 11 when it was unchecked, 12 when it was checked.
    box.AttachWithValue(&m_frame, nullptr, 11, 12, { 10, 10, 50, 30 });
    struct Step {
        int checkedBefore;
        WPARAM sent;
        int visualAfter;
    };
    // Visual states of a checked box lie 4 above those of an unchecked one: pressed is 2 or 6, and
    // after the toggle the box shows 4 or 0. Three clicks leave it checked, which the checks after
    // the loop rely on.
    const Step steps[] = { { 0, 11, 4 }, { 1, 12, 0 }, { 0, 11, 4 } };
    for (const Step& s : steps) {
        EXPECT_EQ(box.IsChecked(), s.checkedBefore);
        Cursor(20, 20);
        box.OnLButtonDown(MK_LBUTTON, 0, 0);
        EXPECT_EQ(box.GetVisualState(), s.checkedBefore ? 6 : 2);
        box.OnLButtonUp(0, 0, 0);
        const auto seen = Notifications();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].message, kNotifyCheckClicked);
        EXPECT_EQ(seen[0].wParam, s.sent);
        EXPECT_EQ(box.GetVisualState(), s.visualAfter);
    }
    // Released outside: no click, no toggle.
    box.OnLButtonDown(MK_LBUTTON, 0, 0);
    Cursor(150, 100);
    box.OnLButtonUp(0, 0, 0);
    // Unlike the button, a check box does not tell the press, so a press released outside leaves
    // the queue empty.
    EXPECT_TRUE(Notifications().empty());
    EXPECT_EQ(box.IsChecked(), 1);
    box.SetEnabled(0);
    EXPECT_EQ(box.GetVisualState(), 7);
}

TEST_F(OverlayControls, OpacityHidesAndShowsAndChildrenFollowTheirParent)
{
    CZPBitmapWindow bar;
    bar.Attach(&m_frame, nullptr, 1, 100, 50, 180, 90);
    bar.SetTintColour(RGB(255, 255, 255));
    auto child = std::make_unique<CZPBitmapButton>();
    CZPBitmapButton* button = child.get();
    button->Attach(&m_frame, &bar, 2, 10, 10, 50, 30);
    button->SetImage(&m_strip);
    bar.AddChild(std::move(child));
    EXPECT_EQ(button->IsMovable(), 0);
    bar.SetOpacity(kFullOpacity);
    // The opacity was set on the bar alone, after the child was added, and has been passed down to
    // it.
    EXPECT_EQ(button->GetOpacity(), kFullOpacity);
    m_frame.AddLayer(&bar);
    // The tint adds (0xFF - 0x20) * 179 / 256 = 155 to the backdrop's 32, which makes 187, or
    // 0xBB.
    PaintNow();
    // The bar tints the page 179/256 toward white; the button lies at (110, 60) in the page.
    EXPECT_EQ(At(105, 55), 0xBBBBBBu);
    EXPECT_EQ(At(115, 65), Rgb(kNormal) - 1);
    RECT r {};
    // GetFrameRect answers in page coordinates by adding the parent's corner: 100 + 10 = 110.
    // After the bar moves to 20 the same child reports 30, although its own rectangle was never
    // changed.
    button->GetFrameRect(&r);
    EXPECT_EQ(r.left, 110);
    EXPECT_EQ(r.top, 60);
    bar.Move(20, 20, 80, 40, 1);
    button->GetFrameRect(&r);
    EXPECT_EQ(r.left, 30);
    // Without a rectangle to fill the calls do nothing.
    button->GetFrameRect(nullptr);
    button->GetRect(nullptr);
    button->GetClientRect(nullptr);

    bar.SetOpacity(0);
    EXPECT_EQ(bar.IsVisible(), 0);
    EXPECT_EQ(button->IsVisible(), 0);
    PaintNow();
    // This point lies inside the moved bar and inside its button, so the plain backdrop shows that
    // neither was drawn.
    EXPECT_EQ(At(35, 35), 0x202020u);
    bar.SetOpacity(90);
    EXPECT_EQ(bar.IsVisible(), 1);
    m_frame.RemoveLayer(&bar);
}

TEST_F(OverlayControls, AMovableTopLevelControlFollowsTheMouseAndAChildNever)
{
    CZPBitmapWindow panel;
    panel.Attach(&m_frame, nullptr, 1, 10, 10, 60, 40);
    panel.SetOpacity(kFullOpacity);
    Cursor(20, 20);
    EXPECT_EQ(panel.OnLButtonDown(MK_LBUTTON, 0, 0), 1);
    EXPECT_EQ(m_frame.GetCaptureLayer(), &panel);
    // The cursor moves by (50, 30), and the panel's corner follows from (10, 10) to (60, 40) with
    // its width of 50 unchanged.
    Cursor(70, 50);
    EXPECT_EQ(panel.OnMouseMove(MK_LBUTTON, 0, 0), 1);
    RECT r {};
    panel.GetRect(&r);
    EXPECT_EQ(r.left, 60);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right - r.left, 50);
    panel.OnLButtonUp(0, 0, 0);
    EXPECT_EQ(m_frame.GetCaptureLayer(), nullptr);
    EXPECT_EQ(panel.IsDragging(), 0);

    CZPBitmapWindow child;
    // The child covers (60, 40)-(70, 50) on the page, so the cursor at (62, 42) is inside it. The
    // press is refused because the control has a parent, not because it missed.
    child.Attach(&m_frame, &panel, 2, 0, 0, 10, 10);
    Cursor(62, 42);
    EXPECT_EQ(child.OnLButtonDown(MK_LBUTTON, 0, 0), 0);
    EXPECT_EQ(m_frame.GetCaptureLayer(), nullptr);
}

TEST_F(OverlayControls, SetImageTakesOnly24And32BitPictures)
{
    CZPBitmapWindow control;
    // The 8-bit picture comes last, so the check after the loop also shows that a refused picture
    // does not remove the one already set.
    for (int bpp : { 24, 32, 8 }) {
        SCOPED_TRACE(bpp);
        ATL::CImage picture;
        picture.Create(4, 2, bpp);
        EXPECT_EQ(control.SetImage(&picture), bpp == 8 ? 0 : 1);
    }
    ASSERT_NE(control.GetImage(), nullptr);
    EXPECT_EQ(control.GetImageWidth(), 4);
    ATL::CImage rgb;
    rgb.Create(1, 1, 24);
    rgb.SetPixel(0, 0, RGB(1, 2, 3));
    control.SetImage(&rgb);
    // A 24-bit picture has no alpha, so its pixels are stored as opaque with 0xFF on top. The
    // colour ends up as red, green, blue from high to low, not in COLORREF order.
    EXPECT_EQ(control.GetImage()->pixels[0], 0xFF010203u);
}

TEST_F(OverlayControls, SelectToolbarBuildsItsButtonsAndPassesTheirClicksToThePage)
{
    // The toolbar's pictures and texts come from this package, so it has to be open before Attach
    // builds the buttons.
    OpenPackage(
        { { "/Assets/Images/Main/Toolbar/btn_body_save_01.png", 30, 24, { kNormal, kHover, kPressed, kDisabled } },
            { "/Assets/Images/Main/Toolbar/btn_body_copy_01.png", 26, 24, { kNormal, kHover, kPressed, kDisabled } } },
        { { "TOOLBAR_SAVE_PICTURE", "사진 저장" }, { "TOOLBAR_COPY_CLIP", "클립보드로 복사" } });
    CZPSelectToolbar bar;
    bar.Attach(&m_frame, nullptr, 5, 40, 40, 100, 64);
    ASSERT_NE(bar.SaveButton(), nullptr);
    RECT save {};
    RECT copy {};
    bar.SaveButton()->GetRect(&save);
    bar.CopyButton()->GetRect(&copy);
    // The buttons take their widths from one state of their pictures, 30 and 26, and stand edge to
    // edge: -1 + 30 = 29 and 29 + 26 = 55.
    EXPECT_EQ(save.left, -1);
    EXPECT_EQ(save.right, 29);
    EXPECT_EQ(copy.left, 29);
    EXPECT_EQ(copy.right, 55);
    EXPECT_EQ(copy.bottom, 24);
    bar.SetTintColour(RGB(0, 0, 0));
    bar.SetOpacity(kFullOpacity);
    m_frame.AddLayer(&bar);
    PaintNow();
    // A button at the clamped opacity of 255 never goes past its own colour.
    EXPECT_EQ(At(45, 50), Rgb(kNormal) - 1);
    // With the bar at (40, 40) the copy button covers 69 to 95 across, so x = 75 hits it. The
    // press is given to the bar, which hands it on to the button under the cursor.
    Cursor(75, 50);
    EXPECT_EQ(bar.OnLButtonDown(MK_LBUTTON, 0, 0), 1);
    EXPECT_EQ(bar.CopyButton()->OnLButtonUp(0, 0, 0), 1);
    const auto seen = Notifications();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].message, kNotifyButtonClicked);
    // The page gets the button's own id rather than the bar's 5, so it can tell copy from save.
    // Here the toolbar passes its children's messages on, which RecordingBar does not.
    EXPECT_EQ(seen[1].wParam, WPARAM(CZPSelectToolbar::kCopyId));
    Screenshot(m_window, "overlay-select-toolbar");
    m_frame.RemoveLayer(&bar);
}

} // namespace

} // namespace viewer
