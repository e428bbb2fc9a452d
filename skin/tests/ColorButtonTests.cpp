// The colour picker button: popup layout, keyboard moves, notification order and the map of
// buttons.

#include "SkinFixture.h"

#include "color/CColorButton.h"
#include "gdiplus.h"
#include "commctrl.h"
#include "winuserctl.h"

#include <functional>

using namespace skin;

using namespace skintest;

// The cells form a ring: default row, colours 0 to 39, custom row, then the default row again. A
// step of 1 moves along the colours and a step of 8 by a whole row; stepping off the grid at
// either end lands on the text row there, whatever the column. A missing text row is passed over.
TEST(ColorPicker, ArrowKeysMoveThroughCellsAndRows)
{
    struct Case {
        const char* name;
        int hot, step;
        bool hasDefault, hasCustom;
        int target;
    };
    // Worked from the table: 3 - 8 is below 0, so it gives the default row, and 35 + 8 = 43 is
    // past 39, so it gives the custom row. With no text rows 39 + 1 wraps to 0 and 0 - 1 to 39.
    const Case cases[] = {
        { "none, forward: the default row", kCellNone, 1, true, true, kCellDefault },
        { "none, backward: the custom row", kCellNone, -1, true, true, kCellCustom },
        { "default, forward: the first colour", kCellDefault, 8, true, true, 0 },
        { "default, backward: the custom row", kCellDefault, -1, true, true, kCellCustom },
        { "custom, forward: the default row", kCellCustom, 1, true, true, kCellDefault },
        { "custom, backward: the last colour", kCellCustom, -8, true, true, 39 },
        { "up from the first row", 3, -8, true, true, kCellDefault },
        { "down from the last row", 35, 8, true, true, kCellCustom },
        { "left from colour 0", 0, -1, true, true, kCellDefault },
        { "right within the grid", 7, 1, true, true, 8 },
        { "no default row: forward from none to 0", kCellNone, 1, false, true, 0 },
        { "no default row: up from the top to the custom row", 2, -8, false, true, kCellCustom },
        { "no rows at all: the colours cycle", 39, 1, false, false, 0 },
        { "no rows at all: back from 0 to the last", 0, -1, false, false, 39 },
        { "no custom row: forward from the last colour", 39, 1, true, false, kCellDefault },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StepColorPicker(c.hot, c.step, c.hasDefault, c.hasCustom), c.target);
    }
}

// The picker's 40 colours in their cells, row by row (8 to a row), with their names.
TEST(ColorPicker, EveryCellsColourAndName)
{
    struct Row {
        int r, g, b;
        const char16_t* name;
    };
    const Row rows[] = {
        { 0, 0, 0, u"Black" },
        { 165, 42, 0, u"Brown" },
        { 0, 64, 64, u"Dark Olive Green" },
        { 0, 85, 0, u"Dark Green" },
        { 0, 0, 94, u"Dark Teal" },
        { 0, 0, 139, u"Dark blue" },
        { 75, 0, 130, u"Indigo" },
        { 40, 40, 40, u"Dark grey" },
        { 139, 0, 0, u"Dark red" },
        { 255, 104, 32, u"Orange" },
        { 139, 139, 0, u"Dark yellow" },
        { 0, 147, 0, u"Green" },
        { 56, 142, 142, u"Teal" },
        { 0, 0, 255, u"Blue" },
        { 123, 123, 192, u"Blue-grey" },
        { 102, 102, 102, u"Grey - 40" },
        { 255, 0, 0, u"Red" },
        { 255, 173, 91, u"Light orange" },
        { 50, 205, 50, u"Lime" },
        { 60, 179, 113, u"Sea green" },
        { 127, 255, 212, u"Aqua" },
        { 125, 158, 192, u"Light blue" },
        { 128, 0, 128, u"Violet" },
        { 127, 127, 127, u"Grey - 50" },
        { 255, 192, 203, u"Pink" },
        { 255, 215, 0, u"Gold" },
        { 255, 255, 0, u"Yellow" },
        { 0, 255, 0, u"Bright green" },
        { 64, 224, 208, u"Turquoise" },
        { 192, 255, 255, u"Skyblue" },
        { 72, 0, 72, u"Plum" },
        { 192, 192, 192, u"Light grey" },
        { 255, 228, 225, u"Rose" },
        { 210, 180, 140, u"Tan" },
        { 255, 255, 224, u"Light yellow" },
        { 152, 251, 152, u"Pale green " },
        { 175, 238, 238, u"Pale turquoise" },
        { 104, 131, 139, u"Pale blue" },
        { 230, 230, 250, u"Lavender" },
        { 255, 255, 255, u"White" },
    };
    // Must stop the test here on a mismatch, since the loop reads rows up to kColorCount.
    ASSERT_EQ(std::size(rows), size_t(kColorCount));
    for (int i = 0; i < kColorCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kColorTable[i].colour, RGB(rows[i].r, rows[i].g, rows[i].b));
        EXPECT_EQ(std::u16string(kColorTable[i].name), rows[i].name);
        // Two cells of one colour could not both pass, because StartCellOf gives one answer per
        // colour; so this also shows the colours are all different.
        EXPECT_EQ(StartCellOf(kColorTable[i].colour, false, false), i);
    }
}

TEST(ColorPicker, LayoutHitTestAndStartCell)
{
    const ColorPickerLayout bare = LayOutColorPicker({ 0, 0 }, false, false);
    // Eight columns of 18 pixels make 144 and five rows of 18 make 90. Without text rows nothing
    // is added, so the custom row's bottom is also 90.
    EXPECT_EQ(bare.grid.right - bare.grid.left, 144);
    EXPECT_EQ(bare.grid.bottom - bare.grid.top, 90);
    EXPECT_EQ(bare.customRow.bottom, 90);
    // A text 200 wide is wider than the 144 of the grid, which is then centred: (200 - 144) / 2 =
    // 28. Its top is 24 because the default row of that height lies above it.
    const ColorPickerLayout rows = LayOutColorPicker({ 200, 24 }, true, true);
    EXPECT_EQ(rows.grid.left, 28);
    EXPECT_EQ(rows.grid.top, 24);
    struct Case {
        POINT p;
        int cell;
    };
    // The points sit on the boundaries. Cell 0 covers x 28 to 45, so 28 + 18 = 46 is cell 1; (171,
    // 113) is the last pixel of the grid and (27, 30) is just left of it. The custom row takes y
    // 114 to 137, so 138 is outside.
    for (const Case& c : { Case { { 5, 5 }, kCellDefault }, Case { { 28, 24 }, 0 }, Case { { 28 + 17, 24 + 17 }, 0 },
             Case { { 28 + 18, 24 }, 1 }, Case { { 28 + 143, 24 + 89 }, 39 }, Case { { 27, 30 }, kCellNone },
             Case { { 100, 24 + 90 }, kCellCustom }, Case { { 100, 24 + 90 + 24 }, kCellNone } }) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(HitTestColorPicker(rows, c.p), c.cell);
    }
    // Automatic is no table colour: it starts on the default row, or on the custom row where there
    // is no default one. A colour not in the table starts on no cell if there is no custom row.
    EXPECT_EQ(StartCellOf(kColorAutomatic, true, true), kCellDefault);
    EXPECT_EQ(StartCellOf(kColorAutomatic, false, true), kCellCustom);
    EXPECT_EQ(StartCellOf(RGB(255, 215, 0), false, true), 25);
    EXPECT_EQ(StartCellOf(RGB(1, 2, 3), false, false), kCellNone);
    EXPECT_EQ(std::u16string(kColorTable[35].name), u"Pale green ");
    // Near the bottom the popup opens above the button; near the right edge it moves left.
    const RECT work { 0, 0, 1000, 700 };
    // The popup is 150 × 110. Its right edge moves from 1100 to 1000; its bottom, 760, is past
    // 700, so it goes above the button: up by its own height of 110 and by the button's 20, giving
    // 520.
    const RECT fitted = FitOnWorkArea({ 950, 650, 1100, 760 }, work, 20);
    EXPECT_EQ(fitted.right, 1000);
    EXPECT_EQ(fitted.top, 650 - 110 - 20);
}

namespace {

// A real 60 × 22 BUTTON, subclassed by a CColorButton whose colour starts as black, the same as
// cell 0 of the table. That matters to the tests that count CLRBN_SELCHANGE. The parent is the
// host window, whose received messages the tests read back.
class ColorButtons : public SkinTest {
protected:
    void SetUp() override
    {
        SkinTest::SetUp();
        button = CreateWindowExW(0, u"BUTTON", u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 20, 20,
            60, 22, m_host, reinterpret_cast<HMENU>(static_cast<INT_PTR>(77)), nullptr, nullptr);
        colour.SubclassButton(button);
        colour.SetDefaultText(u"");
        colour.SetColor(RGB(0, 0, 0));
        SetFocus(m_host);
        Pump();
        ClearSeen();
    }
    void TearDown() override
    {
        // A test may already have destroyed the button.
        if (IsWindow(button))
            DestroyWindow(button);
        SkinTest::TearDown();
    }
    std::vector<UINT> Codes() const
    {
        std::vector<UINT> codes;
        // The recorded lParam of a WM_NOTIFY is read as the notification code itself, not as a
        // pointer to a header.
        for (const Seen& s : SeenBetween(WM_NOTIFY, WM_NOTIFY))
            codes.push_back(UINT(s.lParam));
        return codes;
    }
    // Queues the presses ahead of time. Opening the popup with SendMessageW does not return until
    // the picker closes, so its own loop must find the keys waiting; the last key given therefore
    // has to be one that ends it.
    void Keys(std::initializer_list<int> keys)
    {
        for (int vk : keys) {
            user::test::Key(vk, true);
            user::test::Key(vk, false);
        }
    }

    HWND button { nullptr };
    CColorButton colour;
};

} // namespace

// With a skin image (mode 1) the button is the image's state frame alone: no push-button frame
// or colour drawn over it.
TEST_F(ColorButtons, ASkinnedButtonIsItsImageFrameAlone)
{
    const COLORREF frames[] = { RGB(10, 200, 30), RGB(20, 20, 20), RGB(30, 30, 30), RGB(40, 40, 40) };
    Gdiplus::Bitmap strip(4 * 60, 22, Gdiplus::PixelFormat32bppARGB);
    for (int f = 0; f < 4; ++f)
        for (int x = 0; x < 60; ++x)
            for (int y = 0; y < 22; ++y)
                strip.SetPixel(f * 60 + x, y,
                    Gdiplus::Color(255, GetRValue(frames[f]), GetGValue(frames[f]), GetBValue(frames[f])));
    // Red differs from all four frames, so any swatch drawn over the image would show up at the
    // middle probe.
    colour.SetColor(RGB(255, 0, 0));
    colour.SetSkinImage(&strip, 1);
    InvalidateRect(button, nullptr, TRUE);
    Pump();
    for (POINT p : { POINT { 0, 0 }, POINT { 1, 1 }, POINT { 30, 11 }, POINT { 58, 20 } }) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(Pixel(button, p.x, p.y), frames[0]);
    }
    // The strip is a local bitmap, gone when the test returns, while the button lives on until
    // TearDown.
    colour.SetSkinImage(nullptr, 0);
}

TEST_F(ColorButtons, KeyboardPickTellsTheParentInOrder)
{
    Keys({ VK_RIGHT, VK_RIGHT, VK_RETURN }); // none → colour 0 (no default row) → 1
    SendMessageW(button, WM_COLORBUTTON_OPEN, 0, 0);
    EXPECT_EQ(colour.GetColor(), kColorTable[1].colour);
    // The new colour is announced before the closing, and the outcome comes last.
    EXPECT_EQ(Codes(), (std::vector<UINT> { CLRBN_DROPDOWN, CLRBN_SELCHANGE, CLRBN_CLOSEUP, CLRBN_SELENDOK }));
    EXPECT_FALSE(colour.IsPopupOpen());
    EXPECT_EQ(colour.PickerWindow(), nullptr);
}

TEST_F(ColorButtons, EscapeAndTheSameColourChangeNothing)
{
    Keys({ VK_DOWN, VK_ESCAPE });
    SendMessageW(button, WM_COLORBUTTON_OPEN, 0, 0);
    EXPECT_EQ(colour.GetColor(), RGB(0, 0, 0));
    // Moving the hot cell reports nothing outside track mode, so no CLRBN_SELCHANGE appears.
    EXPECT_EQ(Codes(), (std::vector<UINT> { CLRBN_DROPDOWN, CLRBN_CLOSEUP, CLRBN_SELENDCANCEL }));
    ClearSeen();
    Keys({ VK_RIGHT, VK_RETURN }); // colour 0: black again
    SendMessageW(button, WM_COLORBUTTON_OPEN, 0, 0);
    // Choosing the colour the button already has still ends in CLRBN_SELENDOK, but without a
    // CLRBN_SELCHANGE.
    EXPECT_EQ(Codes(), (std::vector<UINT> { CLRBN_DROPDOWN, CLRBN_CLOSEUP, CLRBN_SELENDOK }));
    ClearSeen();
    Keys({ VK_RETURN }); // nothing hot: cancels
    SendMessageW(button, WM_COLORBUTTON_OPEN, 0, 0);
    EXPECT_EQ(Codes().back(), CLRBN_SELENDCANCEL);
}

TEST_F(ColorButtons, TrackModeFollowsTheHotCellAndEscapePutsTheColourBack)
{
    colour.SetTrackSelection(true);
    Keys({ VK_RIGHT, VK_RIGHT, VK_ESCAPE });
    SendMessageW(button, WM_COLORBUTTON_OPEN, 0, 0);
    EXPECT_EQ(colour.GetColor(), RGB(0, 0, 0));
    // Three changes: reaching cell 0, reaching cell 1, and Escape restoring the start colour. Cell
    // 0 is black like the button, yet it is reported too, so track mode announces the move and not
    // a difference in colour.
    EXPECT_EQ(Codes(),
        (std::vector<UINT> {
            CLRBN_DROPDOWN, CLRBN_SELCHANGE, CLRBN_SELCHANGE, CLRBN_SELCHANGE, CLRBN_CLOSEUP, CLRBN_SELENDCANCEL }));
}

TEST_F(ColorButtons, ClickingOutsideCancelsAndTheMapForgetsDestroyedButtons)
{
    // The popup opens under the button; a release far away hits no cell.
    PostMessageW(m_host, WM_LBUTTONUP, 0, MAKELPARAM(390, 290));
    SendMessageW(button, WM_COLORBUTTON_OPEN, 0, 0);
    EXPECT_EQ(Codes().back(), CLRBN_SELENDCANCEL);
    EXPECT_EQ(CColorButton::FromButton(button), &colour);
    DestroyWindow(button);
    // The CColorButton object is still alive here; it is the window's destruction that removes the
    // entry.
    EXPECT_EQ(CColorButton::FromButton(button), nullptr);
}

namespace {

// Steps run from inside the picker's own loop, which dispatches what it does not handle: each
// message posted to the probe window runs the next step.
std::vector<std::function<void()>> g_probes;

LRESULT CALLBACK PickerProbeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_APP)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    if (!g_probes.empty()) {
        // Moved out and erased before it runs, so that each posted message uses up exactly one
        // step and the next message, even one handled while this step runs, finds the next step at
        // the front.
        auto probe = std::move(g_probes.front());
        g_probes.erase(g_probes.begin());
        probe();
        // A step that stopped on a failure must not leave the picker waiting.
        if (::testing::Test::HasFatalFailure()) {
            // Drops the remaining steps and queues an Escape, so that the blocked SendMessageW in
            // the test body can return and the failure is reported.
            g_probes.clear();
            PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
        }
    }
    return 0;
}

// One hidden window shared by the probing tests. The class is registered once, in the static
// initialiser; the window is made on first use and again if it has been destroyed meanwhile.
HWND PickerProbeWindow()
{
    static const bool registered = [] {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = PickerProbeProc;
        wc.lpszClassName = u"PickerProbe";
        return RegisterClassExW(&wc) != 0;
    }();
    static HWND window = nullptr;
    if (registered && !IsWindow(window))
        window = CreateWindowExW(0, u"PickerProbe", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    return window;
}

void PostProbe(HWND)
{
    PostMessageW(PickerProbeWindow(), WM_APP, 0, 0);
}

POINT CellCentre(const ColorPickerLayout& layout, int index)
{
    // Cells are 18 pixels square, so the middle is 9 in from each edge. Index 20 is column 4, row
    // 2, which gives grid left + 81 and grid top + 45.
    return { layout.grid.left + (index % 8) * 18 + 9, layout.grid.top + (index / 8) * 18 + 9 };
}

// The colour of the ring `inset` pixels inside colour cell `index` of the open popup.
COLORREF CellRing(HWND picker, const ColorPickerLayout& layout, int index, int inset)
{
    // Sampled halfway down the cell, so only inset decides the ring: 0 is the outermost, 1 the
    // next, 2 the swatch's frame and 3 or more its colour.
    const uint32_t argb = user::test::SurfacePixel(
        picker, layout.grid.left + (index % 8) * 18 + inset, layout.grid.top + (index / 8) * 18 + 9);
    // The surface holds red in bits 16 to 23, while a COLORREF keeps red in the lowest byte, so
    // the channels are swapped over.
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

} // namespace

// While the popup is open each colour cell names its colour as a tooltip; the cell of the
// button's colour is drawn picked (highlight edge, mixed fill), the cell under the mouse hot
// (highlight), the others plain (menu colour round the shadowed swatch).
TEST_F(ColorButtons, PopupNamesItsCellsAndDrawsPickedHotAndPlainCells)
{
    colour.SetColor(kColorTable[9].colour); // orange
    const COLORREF menu = GetSysColor(COLOR_MENU), highlight = GetSysColor(COLOR_HIGHLIGHT);
    // The expected fill, channel by channel: about four fifths menu colour and one fifth
    // highlight. A menu channel of 240 and a highlight channel of 51 give (49680 + 2448) / 256 =
    // 203.
    const COLORREF mixed = RGB((GetRValue(menu) * 207 + GetRValue(highlight) * 48) / 256,
        (GetGValue(menu) * 207 + GetGValue(highlight) * 48) / 256,
        (GetBValue(menu) * 207 + GetBValue(highlight) * 48) / 256);
    // If the system colours made the mix equal to either one, the ring checks below would prove
    // nothing.
    ASSERT_NE(mixed, menu);
    ASSERT_NE(mixed, highlight);
    bool probed = false;
    g_probes = {
        [&] {
            HWND picker = colour.PickerWindow();
            ASSERT_NE(picker, nullptr);
            const ColorPickerLayout& layout = colour.Layout();
            EXPECT_EQ(colour.StartCell(), 9);
            HWND tips = colour.PickerTips();
            ASSERT_NE(tips, nullptr);
            EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 40);
            struct Case {
                int index;
                const char16_t* name;
            };
            for (const Case& c : { Case { 0, u"Black" }, Case { 13, u"Blue" }, Case { 35, u"Pale green " },
                     Case { 39, u"White" } }) {
                SCOPED_TRACE(c.index);
                TTHITTESTINFOW hit {};
                hit.hwnd = picker;
                hit.pt = CellCentre(layout, c.index);
                hit.ti.cbSize = sizeof hit.ti;
                ASSERT_TRUE(SendMessageW(tips, TTM_HITTESTW, 0, reinterpret_cast<LPARAM>(&hit)));
                char16_t text[80] {};
                TOOLINFOW tool {};
                tool.cbSize = sizeof tool;
                tool.hwnd = picker;
                tool.uId = hit.ti.uId;
                tool.lpszText = text;
                SendMessageW(tips, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
                EXPECT_EQ(std::u16string(text), c.name);
            }
            // Picked: highlight edge, mixed ring, shadow frame, then the colour.
            EXPECT_EQ(CellRing(picker, layout, 9, 0), highlight);
            EXPECT_EQ(CellRing(picker, layout, 9, 1), mixed);
            EXPECT_EQ(CellRing(picker, layout, 9, 2), GetSysColor(COLOR_BTNSHADOW));
            EXPECT_EQ(CellRing(picker, layout, 9, 3), kColorTable[9].colour);
            // Plain: two pixels of menu colour round the frame.
            EXPECT_EQ(CellRing(picker, layout, 20, 0), menu);
            EXPECT_EQ(CellRing(picker, layout, 20, 1), menu);
            EXPECT_EQ(CellRing(picker, layout, 20, 2), GetSysColor(COLOR_BTNSHADOW));
            EXPECT_EQ(CellRing(picker, layout, 20, 9), kColorTable[20].colour);
            const POINT over = CellCentre(layout, 20);
            // Posted messages keep their order, so the picker handles this move before the next
            // step runs; by then cell 20 must be both hot and redrawn.
            PostMessageW(picker, WM_MOUSEMOVE, 0, MAKELPARAM(over.x, over.y));
            PostProbe(m_host);
        },
        [&] {
            HWND picker = colour.PickerWindow();
            const ColorPickerLayout& layout = colour.Layout();
            EXPECT_EQ(colour.HotCell(), 20);
            EXPECT_EQ(CellRing(picker, layout, 20, 0), highlight);
            EXPECT_EQ(CellRing(picker, layout, 20, 1), highlight);
            EXPECT_EQ(CellRing(picker, layout, 20, 9), kColorTable[20].colour);
            // Set in the last step: without it the test could pass with no check ever having run.
            probed = true;
            PostMessageW(picker, WM_KEYDOWN, VK_ESCAPE, 0);
        },
    };
    // Posted before the popup opens, because the next call blocks until the picker closes.
    PostProbe(m_host);
    SendMessageW(button, WM_COLORBUTTON_OPEN, 0, 0);
    EXPECT_TRUE(probed);
    EXPECT_TRUE(g_probes.empty());
    EXPECT_EQ(colour.GetColor(), kColorTable[9].colour);
    EXPECT_EQ(colour.PickerTips(), nullptr);
    EXPECT_EQ(Codes(), (std::vector<UINT> { CLRBN_DROPDOWN, CLRBN_CLOSEUP, CLRBN_SELENDCANCEL }));
}

// A click on a colour cell picks it; a click on the popup's edge, off every cell, picks nothing.
TEST_F(ColorButtons, ClickingACellPicksItsColour)
{
    struct Case {
        const char* name;
        int cell; // -1: the popup's top-left corner, on its edge
        COLORREF expected;
        UINT end;
    };
    const Case cases[] = {
        { "Teal", 12, RGB(56, 142, 142), CLRBN_SELENDOK },
        { "White, the last cell", 39, RGB(255, 255, 255), CLRBN_SELENDOK },
        { "the edge", -1, RGB(0, 0, 0), CLRBN_SELENDCANCEL },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        colour.SetColor(RGB(0, 0, 0));
        ClearSeen();
        g_probes = { [&] {
            HWND picker = colour.PickerWindow();
            ASSERT_NE(picker, nullptr);
            const POINT at = c.cell >= 0 ? CellCentre(colour.Layout(), c.cell) : POINT { 0, 0 };
            PostMessageW(picker, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        } };
        PostProbe(m_host);
        SendMessageW(button, WM_COLORBUTTON_OPEN, 0, 0);
        EXPECT_EQ(colour.GetColor(), c.expected);
        EXPECT_EQ(Codes().back(), c.end);
    }
}

// In track mode the "More Colors..." cell shows its own colour while hot; Escape puts the
// button's colour back.
TEST_F(ColorButtons, TrackModeShowsTheCustomCellsColourWhileItIsHot)
{
    colour.SetTrackSelection(true);
    COLORREF whileHot = 0;
    g_probes = {
        [&] {
            // From no cell back to the custom row.
            PostMessageW(colour.PickerWindow(), WM_KEYDOWN, VK_LEFT, 0);
            PostProbe(m_host);
        },
        [&] {
            EXPECT_EQ(colour.HotCell(), kCellCustom);
            whileHot = colour.GetColor();
            PostMessageW(colour.PickerWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
        },
    };
    PostProbe(m_host);
    SendMessageW(button, WM_COLORBUTTON_OPEN, 0, 0);
    EXPECT_EQ(whileHot, RGB(244, 244, 244));
    EXPECT_EQ(colour.GetColor(), RGB(0, 0, 0));
    // One change for the custom cell becoming hot and one for Escape restoring black.
    EXPECT_EQ(Codes(),
        (std::vector<UINT> { CLRBN_DROPDOWN, CLRBN_SELCHANGE, CLRBN_SELCHANGE, CLRBN_CLOSEUP, CLRBN_SELENDCANCEL }));
}

// The face: the colour in a black frame left of an etched line and the black arrow; disabled,
// no colour and a grey arrow; automatic, no colour. Two buttons on one parent each draw their
// own colour (the parent's draw requests reach each through the map of buttons).
TEST_F(ColorButtons, TheFaceShowsTheColourAndTheArrow)
{
    // 60 × 22: inside the push frame and the edges the content is (4, 4)-(56, 18); the arrow's
    // tip column is 53, the swatch (4, 4)-(45, 18) with its black frame.
    HWND second = CreateWindowExW(0, u"BUTTON", u"", WS_CHILD | WS_VISIBLE, 20, 60, 60, 22, m_host,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(78)), nullptr, nullptr);
    CColorButton other;
    other.SubclassButton(second);
    other.SetColor(RGB(0, 0, 255));
    colour.SetColor(RGB(255, 0, 0));
    InvalidateRect(button, nullptr, TRUE);
    InvalidateRect(second, nullptr, TRUE);
    Pump();
    struct Probe {
        int x, y;
        COLORREF expected;
    };
    // The swatch ends before x 45, so 44 is its black right edge and 43 the last red column; (4,
    // 11) and (20, 4) are on its left and top edges, and (53, 10) lies in the arrow.
    for (const Probe& p : { Probe { 20, 11, RGB(255, 0, 0) }, Probe { 43, 10, RGB(255, 0, 0) }, Probe { 44, 10, RGB(0, 0, 0) },
             Probe { 4, 11, RGB(0, 0, 0) }, Probe { 20, 4, RGB(0, 0, 0) }, Probe { 53, 10, RGB(0, 0, 0) } }) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(Pixel(button, p.x, p.y), p.expected);
    }
    EXPECT_EQ(Pixel(second, 20, 11), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(second, 53, 10), RGB(0, 0, 0));

    EnableWindow(button, FALSE);
    InvalidateRect(button, nullptr, TRUE);
    Pump();
    EXPECT_NE(Pixel(button, 20, 11), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(button, 53, 10), GetSysColor(COLOR_GRAYTEXT));
    EnableWindow(button, TRUE);
    colour.SetColor(kColorAutomatic);
    InvalidateRect(button, nullptr, TRUE);
    Pump();
    EXPECT_NE(Pixel(button, 20, 11), RGB(255, 0, 0));
    // With the automatic colour the swatch's black frame is gone as well, not just its fill.
    EXPECT_NE(Pixel(button, 4, 11), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(button, 53, 10), RGB(0, 0, 0));
    DestroyWindow(second);
}

// Two colour buttons share their parent's subclass; when the button holding it goes, the
// other takes it over and still draws its colour.
TEST_F(ColorButtons, ASecondButtonKeepsDrawingWhenTheFirstGoes)
{
    // A parent of its own, so these two buttons are the only ones sharing its subclass; the host
    // already serves the fixture's button.
    HWND panel = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 0, 100, 200, 80, m_host, nullptr, nullptr,
        nullptr);
    HWND first = CreateWindowExW(0, u"BUTTON", u"", WS_CHILD | WS_VISIBLE, 10, 10, 60, 22, panel,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(81)), nullptr, nullptr);
    HWND second = CreateWindowExW(0, u"BUTTON", u"", WS_CHILD | WS_VISIBLE, 10, 40, 60, 22, panel,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(82)), nullptr, nullptr);
    // Held by pointer so that the first object can be destroyed in the middle of the test.
    auto a = std::make_unique<CColorButton>();
    CColorButton b;
    a->SubclassButton(first);
    b.SubclassButton(second);
    a->SetColor(RGB(255, 0, 0));
    b.SetColor(RGB(0, 0, 255));
    RedrawWindow(panel, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump();
    EXPECT_EQ(Pixel(first, 20, 11), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(second, 20, 11), RGB(0, 0, 255));
    DestroyWindow(first);
    a.reset();
    // A new colour, so pixels left from the earlier paint cannot satisfy the check.
    b.SetColor(RGB(0, 128, 0));
    RedrawWindow(second, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
    EXPECT_EQ(Pixel(second, 20, 11), RGB(0, 128, 0));
    DestroyWindow(panel);
}

// Each text row shows its own label: a one-dot default text leaves ink only near the middle
// of its row, while the long custom text spreads across its row.
TEST_F(ColorButtons, EachTextRowShowsItsOwnLabel)
{
    colour.SetDefaultText(u".");
    colour.SetCustomText(u"MMMMMMMMMMMMMMMM");
    struct Ink {
        // Starts with left above right, which stands for no ink; the first differing pixel sets
        // both. The later assertions that left is not above right rely on this.
        int left { INT_MAX }, right { INT_MIN }, centre { 0 };
    };
    Ink inDefault, inCustom;
    bool probed = false;
    g_probes = {
        [&] {
            HWND picker = colour.PickerWindow();
            ASSERT_NE(picker, nullptr);
            const ColorPickerLayout& layout = colour.Layout();
            ASSERT_TRUE(layout.hasDefault);
            ASSERT_TRUE(layout.hasCustom);
            const uint32_t menu = GetSysColor(COLOR_MENU);
            const uint32_t plain = (GetRValue(menu) << 16) | (GetGValue(menu) << 8) | GetBValue(menu);
            auto scan = [&](const RECT& row, Ink& ink) {
                ink.centre = (row.left + row.right) / 2;
                // The outer 3 pixels of the row are skipped, so an edge drawn round it is not
                // taken for text.
                for (int y = row.top + 3; y < row.bottom - 3; ++y)
                    for (int x = row.left + 3; x < row.right - 3; ++x)
                        if ((user::test::SurfacePixel(picker, x, y) & 0xFFFFFFu) != plain) {
                            ink.left = std::min(ink.left, x);
                            ink.right = std::max(ink.right, x);
                        }
            };
            scan(layout.defaultRow, inDefault);
            scan(layout.customRow, inCustom);
            probed = true;
            PostMessageW(picker, WM_KEYDOWN, VK_ESCAPE, 0);
        },
    };
    PostProbe(m_host);
    SendMessageW(button, WM_COLORBUTTON_OPEN, 0, 0);
    ASSERT_TRUE(probed);
    ASSERT_LE(inDefault.left, inDefault.right) << "the dot is drawn";
    // For a row from 0 to 200 the centre is 100: the dot's ink must lie within 92 to 108, while
    // the custom text must reach left of 70 and right of 130. Swapped labels would fail both.
    EXPECT_GE(inDefault.left, inDefault.centre - 8);
    EXPECT_LE(inDefault.right, inDefault.centre + 8);
    ASSERT_LE(inCustom.left, inCustom.right);
    EXPECT_LT(inCustom.left, inCustom.centre - 30);
    EXPECT_GT(inCustom.right, inCustom.centre + 30);
}
