/*
 * Checks how window frames are painted and hit tested: caption buttons, active and inactive
 * captions, one-pixel borders and the caption icon. Most positions are not hard-coded: HitArea
 * gives the screen rectangle belonging to a hit-test code, and the colours painted there are then
 * counted, so drawing and hit testing are held against each other. Tests activate a window, pump
 * its messages, let PaintPending draw, and only then read pixels; reading earlier would show the
 * surface as it was before the change.
 */
#include "UserFixture.h"
#include "usertest_paint.h"

#include <algorithm>

using namespace usertest;

namespace {

// Moves red from the low byte of a COLORREF to bits 16 to 23 and sets alpha: RGB(232, 17, 35)
// becomes 0xFFE81123.
constexpr uint32_t Opaque(COLORREF c)
{
    return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// The close button's lit and pressed fills are fixed colours, not system colours, so they are
// spelled out here.
const uint32_t kCloseHot = Opaque(RGB(232, 17, 35));
const uint32_t kClosePressed = Opaque(RGB(241, 112, 122));
const uint32_t kWhite = Opaque(RGB(255, 255, 255));

// Pixels of `top` inside a screen rectangle, in the colours they show.
struct Pixels {
    int total { 0 };
    std::map<uint32_t, int> count;
    // A lookup that adds no entry, so it works on a const object and gives 0 for a colour that was
    // not seen.
    int Of(uint32_t c) const { return count.count(c) ? count.at(c) : 0; }
};

// The pixel drawn at a screen point (frames lie at negative client coordinates).
uint32_t DrawnAt(HWND top, int x, int y)
{
    POINT at { x, y };
    ScreenToClient(top, &at);
    return user::test::SurfacePixel(top, at.x, at.y);
}

Pixels Inside(HWND top, const RECT& screen)
{
    // Right and bottom are exclusive, as in a RECT: a 16 by 16 square counts 256 pixels, and an
    // empty rectangle gives a total of 0.
    Pixels p;
    for (int y = screen.top; y < screen.bottom; ++y)
        for (int x = screen.left; x < screen.right; ++x) {
            ++p.count[DrawnAt(top, x, y)];
            ++p.total;
        }
    return p;
}

// A caption pixel away from the title and the buttons.
uint32_t CaptionFace(HWND top)
{
    // The middle of the caption's hit area. This holds only while the title is short enough not to
    // reach it, so keep test titles short or windows wide.
    RECT caption = HitArea(top, HTCAPTION);
    return DrawnAt(top, (caption.left + caption.right) / 2, (caption.top + caption.bottom) / 2);
}

void MoveTo(const RECT& r)
{
    user::test::MouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

class Captions : public UserTest { };

} // namespace

TEST_F(Captions, ButtonsTheStyleAsksForAreDrawn)
{
    struct Case {
        const char* name;
        DWORD style;
        // True when both boxes are expected. Either style bit brings up the pair, so the
        // minimise-only row is true as well.
        bool minMax;
    } cases[] = {
        { "overlapped", WS_OVERLAPPEDWINDOW, true },
        { "dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, false },
        { "minimise only", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND top = Top(c.style | WS_VISIBLE, { 100, 100, 500, 400 });
        SetActiveWindow(top);
        Pump();
        user::test::PaintPending();
        const uint32_t face = CaptionFace(top);
        EXPECT_EQ(face, Opaque(GetSysColor(COLOR_ACTIVECAPTION)));
        const uint32_t glyph = Opaque(GetSysColor(COLOR_CAPTIONTEXT));

        const RECT close = HitArea(top, HTCLOSE);
        // Without a close button the pixel counts below would say nothing, so the test stops here.
        ASSERT_FALSE(IsRectEmpty(&close));
        Pixels p = Inside(top, close);
        // Glyphs are checked by a minimum count of pixels in the exact glyph colour, which leaves
        // their precise shape open. The face must still fill more than half, so the button is not
        // lit.
        EXPECT_GT(p.Of(glyph), 4);
        EXPECT_GT(p.Of(face), p.total / 2);

        const RECT max = HitArea(top, HTMAXBUTTON), min = HitArea(top, HTMINBUTTON);
        EXPECT_EQ(!IsRectEmpty(&max), c.minMax);
        EXPECT_EQ(!IsRectEmpty(&min), c.minMax);
        if (c.minMax) {
            // Right edges are exclusive, so equality means minimise, maximise and close stand in
            // that order with no gap between them.
            EXPECT_EQ(max.right, close.left);
            EXPECT_EQ(min.right, max.left);
            // A box the style leaves out is drawn greyed.
            const uint32_t maxGlyph = (c.style & WS_MAXIMIZEBOX) ? glyph : Opaque(GetSysColor(COLOR_GRAYTEXT));
            EXPECT_GT(Inside(top, max).Of(maxGlyph), 4);
            EXPECT_GT(Inside(top, min).Of(glyph), 2);
        } else {
            // Left of the close button is plain caption.
            const RECT left { close.left - (close.right - close.left), close.top, close.left, close.bottom };
            EXPECT_EQ(Inside(top, left).Of(face), Inside(top, left).total);
        }
        DestroyWindow(top);
        Pump();
    }
}

TEST_F(Captions, CloseButtonLightsUpHoldsAndClosesOnRelease)
{
    HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, { 100, 100, 500, 400 });
    SetActiveWindow(top);
    Pump();
    user::test::PaintPending();
    // Taken once, since the window does not move. They stay valid for all the mouse steps below.
    const RECT close = HitArea(top, HTCLOSE), caption = HitArea(top, HTCAPTION), max = HitArea(top, HTMAXBUTTON);
    const uint32_t face = CaptionFace(top);
    // Pumping lets the window react to the mouse and PaintPending draws the result, so both have
    // to come before the count. Only the close button is returned, but other parts are up to date
    // afterwards too.
    auto look = [&] {
        Pump();
        user::test::PaintPending();
        return Inside(top, close);
    };

    MoveTo(close);
    Pixels hot = look();
    EXPECT_GT(hot.Of(kCloseHot), hot.total / 2);
    EXPECT_GT(hot.Of(kWhite), 4);
    // The lit fill covers the whole button, leaving no caption face showing.
    EXPECT_EQ(hot.Of(face), 0);

    // Leaving for another button moves the light with the mouse.
    MoveTo(max);
    EXPECT_EQ(look().Of(kCloseHot), 0);
    // Relies on the look() call just above having pumped and painted.
    EXPECT_GT(Inside(top, max).Of(Opaque(GetSysColor(COLOR_BTNFACE))), 0);

    // Pressed, then dragged off and released elsewhere: nothing happens.
    MoveTo(close);
    user::test::MouseButton(VK_LBUTTON, true);
    Pixels pressed = look();
    EXPECT_GT(pressed.Of(kClosePressed), pressed.total / 2);
    MoveTo(caption);
    // With the mouse button still held, the close button goes back to its plain look as soon as
    // the pointer leaves it.
    EXPECT_GT(look().Of(face), 0);
    user::test::MouseButton(VK_LBUTTON, false);
    Pump();
    EXPECT_TRUE(IsWindow(top));
    EXPECT_TRUE(rec.Of(WM_CLOSE).empty());

    // Pressed and released over it: the window is asked to close.
    MoveTo(close);
    user::test::Click();
    Pump();
    // `rec` is not cleared in this test. The count was shown to be empty after the cancelled
    // press, so the one message comes from this click.
    EXPECT_EQ(rec.Of(WM_CLOSE).size(), 1u);
    // The handling of WM_CLOSE destroys the window.
    EXPECT_FALSE(IsWindow(top));
}

TEST_F(Captions, OnlyTheActiveWindowHasAnActiveCaption)
{
    HWND owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, { 100, 100, 700, 500 });
    SetActiveWindow(owner);
    Pump();
    // The owned window starts 100 pixels below the owner's top edge, so it leaves the owner's
    // caption clear. Activating it must turn the owner's caption inactive, ownership
    // notwithstanding.
    HWND owned = Top(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, { 200, 200, 500, 400 }, 0, u"Rec", owner);
    SetActiveWindow(owned);
    Pump();
    user::test::PaintPending();
    const uint32_t active = Opaque(GetSysColor(COLOR_ACTIVECAPTION));
    const uint32_t inactive = Opaque(GetSysColor(COLOR_INACTIVECAPTION));
    EXPECT_EQ(CaptionFace(owned), active);
    EXPECT_EQ(CaptionFace(owner), inactive);

    // Switching back repaints both captions, so neither may keep its earlier colour.
    SetActiveWindow(owner);
    Pump();
    user::test::PaintPending();
    EXPECT_EQ(CaptionFace(owner), active);
    EXPECT_EQ(CaptionFace(owned), inactive);
}

TEST_F(Captions, OnePixelBordersUseTheWindowFrameColour)
{
    HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, { 100, 100, 500, 400 });
    SetActiveWindow(top);
    HWND bordered = Child(top, { 20, 20, 120, 60 }, 1, WS_CHILD | WS_VISIBLE | WS_BORDER);
    HWND plain = Child(top, { 20, 80, 120, 120 }, 2, WS_CHILD | WS_VISIBLE);
    (void)plain;
    Pump();
    user::test::PaintPending();
    // The window rectangle includes the border, so its top left pixel is the border itself and one
    // pixel further in on both axes is past it.
    RECT r {};
    GetWindowRect(bordered, &r);
    POINT corner { r.left, r.top }, inside { r.left + 1, r.top + 1 };
    // The child is drawn on the surface of `top`, so its points are converted to that window's
    // client coordinates.
    ScreenToClient(top, &corner);
    ScreenToClient(top, &inside);
    const uint32_t frame = Opaque(GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(user::test::SurfacePixel(top, corner.x, corner.y), frame);
    // Points along the top and down the left side of the 100 by 40 child show that the border is a
    // line and not just a corner.
    EXPECT_EQ(user::test::SurfacePixel(top, corner.x + 50, corner.y), frame);
    EXPECT_EQ(user::test::SurfacePixel(top, corner.x, corner.y + 20), frame);
    EXPECT_NE(user::test::SurfacePixel(top, inside.x, inside.y), frame);
}

namespace {

// A square icon of one opaque colour.
HICON PlainIcon(int size, uint32_t colour)
{
    BITMAPINFO info {};
    // The negative height makes the rows run from the top down. At 32 bits a pixel, rows have no
    // padding, so one fill of size * size values covers the picture.
    info.bmiHeader = { sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::fill_n(static_cast<uint32_t*>(bits), size * size, colour);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
    ICONINFO ii { TRUE, 0, 0, mask, picture };
    HICON icon = CreateIconIndirect(&ii);
    // CreateIconIndirect makes its own copies of both bitmaps, so these are released here.
    DeleteObject(picture);
    DeleteObject(mask);
    return icon;
}

} // namespace

// The small icon shows at the caption's left, where a press opens the system menu, and the
// title moves right of it; without an icon or a system menu the caption starts with the title.
TEST_F(Captions, TheWindowsIconShowsWhereThePressOpensTheSystemMenu)
{
    const uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u;
    // Two colours, so a pixel tells which of the two icons was drawn.
    HICON small = PlainIcon(16, red);
    HICON big = PlainIcon(32, green);
    struct Case {
        const char* name;
        DWORD style;
        HICON smallIcon, bigIcon;
        // 0 cannot clash with a drawn colour, because the icon colours have FF as alpha.
        uint32_t shown; // 0: no icon
    };
    // A small icon wins over a big one, and a big one alone is shrunk from 32 to 16. Without
    // WS_SYSMENU neither shows, although both are set.
    const Case cases[] = {
        { "small icon", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, small, big, red },
        { "big icon only", WS_POPUP | WS_CAPTION | WS_SYSMENU, nullptr, big, green },
        { "no icon", WS_POPUP | WS_CAPTION | WS_SYSMENU, nullptr, nullptr, 0 },
        { "no system menu", WS_POPUP | WS_CAPTION, small, big, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND top = Top(c.style | WS_VISIBLE, { 100, 100, 500, 400 });
        SendMessageW(top, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(c.smallIcon));
        SendMessageW(top, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(c.bigIcon));
        SetWindowTextW(top, u"MMMM");
        SetActiveWindow(top);
        Pump();
        // The icon and title are set after the window is shown, so the frame is marked for
        // repainting. RDW_FRAME has effect only together with RDW_INVALIDATE.
        RedrawWindow(top, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
        user::test::PaintPending();
        RECT client {};
        GetClientRect(top, &client);
        POINT origin { 0, 0 };
        ClientToScreen(top, &origin);
        RECT wr {};
        GetWindowRect(top, &wr);
        // The icon's square: from the frame's inner edge, 16 wide, centred over the caption band.
        const int size = 16;
        // Centres 16 pixels between the window's top and the client area. With the window at 100
        // and a client area starting at 131, say, y is 100 + (31 - 16) / 2 = 107.
        const int y = wr.top + (origin.y - wr.top - size) / 2;
        const RECT square { origin.x, y, origin.x + size, y + size };
        const Pixels p = Inside(top, square);
        const uint32_t face = Opaque(GetSysColor(COLOR_ACTIVECAPTION));
        if (c.shown) {
            EXPECT_EQ(p.Of(c.shown), size * size);
            // One pixel is probed beyond each of the four sides. Together with the full count of
            // 256, this pins the icon to exactly this square.
            EXPECT_NE(DrawnAt(top, square.left - 1, y + size / 2), c.shown) << "the icon starts at the frame";
            EXPECT_NE(DrawnAt(top, square.right, y + size / 2), c.shown) << "and is 16 wide";
            EXPECT_NE(DrawnAt(top, square.left, y - 1), c.shown);
            EXPECT_NE(DrawnAt(top, square.left, y + size), c.shown);
            // The title starts right of the icon: the left edge of what is not caption face.
            int firstInk = wr.right;
            for (int x = square.right; x < square.right + 40 && firstInk == wr.right; ++x)
                for (int yy = square.top; yy < square.bottom; ++yy)
                    if (DrawnAt(top, x, yy) != face) {
                        firstInk = x;
                        break;
                    }
            EXPECT_GE(firstInk, square.right + 4);
            EXPECT_LT(firstInk, square.right + 8);
            // WM_NCHITTEST takes screen coordinates. The two opposite corners are tried, the far
            // one at -1 because right and bottom are exclusive.
            EXPECT_EQ(SendMessageW(top, WM_NCHITTEST, 0, MAKELPARAM(square.left, square.top)), HTSYSMENU);
            EXPECT_EQ(SendMessageW(top, WM_NCHITTEST, 0, MAKELPARAM(square.right - 1, square.bottom - 1)), HTSYSMENU);
        } else {
            EXPECT_EQ(p.Of(red) + p.Of(green), 0);
            // The title's ink is what keeps the square from being all caption face.
            EXPECT_LT(p.Of(face), p.total) << "the title starts inside the square";
        }
        DestroyWindow(top);
        Pump();
    }
    // WM_SETICON does not hand over ownership, and the rows share these icons, so they are
    // destroyed only after the last window is gone.
    DestroyIcon(small);
    DestroyIcon(big);
}
