/*
 * Checks which pixels windows end up with when they paint, clip, layer, take a shape, scroll,
 * print or are saved as a picture. A test puts one flat colour per window into a shared map, then
 * Pump or a forced update sends the messages whose handlers fill the windows, so the colours must
 * be set before that. Results are read at three stages: SurfacePixel gives what was drawn,
 * ShownPixel adds the window's region, alpha and colour key, and ScreenPixel gives the mix of the
 * windows above each other. The WindowShape tests need no window, and the Screenshot tests load
 * the written PNG files again.
 */
#include "UserFixture.h"
#include "TempEnv.h"
#include "atlimage.h"
#include "winutf.h"
#include "gdi/Surface.h"
#include "userscreen.h"
#include "usertest_paint.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

using namespace usertest;
using user::test::ScreenPixel;
using user::test::ShownPixel;
using user::test::SurfacePixel;

namespace {

// Opaque ARGB values, the form the pixel readers return, so they can be compared directly.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;

// Swaps the byte order: ARGB keeps red in bits 16 to 23, COLORREF in bits 0 to 7. kRed,
// 0xFFFF0000, becomes 0x000000FF; the alpha is dropped.
COLORREF AsColorRef(uint32_t argb)
{
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

// Windows paint themselves in one colour each, by WM_PAINT and by WM_PRINTCLIENT.
class PaintSurface : public UserTest {
protected:
    // The fill colour of each window as ARGB. A window without an entry still handles its paint
    // messages but draws nothing, which leaves earlier pixels in place.
    std::map<HWND, uint32_t> colours;
    // Counts handled WM_PAINT messages only; printing through WM_PRINTCLIENT does not add to it.
    int paints { 0 };

    void SetUp() override
    {
        UserTest::SetUp();
        // BeginPaint and EndPaint run even for a window without a colour, because they validate
        // the update region; without them WM_PAINT would stay pending.
        rec.handlers[WM_PAINT] = [this](HWND h, WPARAM, LPARAM) -> std::optional<LRESULT> {
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(h, &ps);
            EXPECT_NE(hdc, nullptr);
            Fill(h, hdc);
            EndPaint(h, &ps);
            ++paints;
            return 0;
        };
        // WM_PRINTCLIENT brings the target DC in wParam, so there is no BeginPaint here and no
        // update region is touched.
        rec.handlers[WM_PRINTCLIENT] = [this](HWND h, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
            Fill(h, reinterpret_cast<HDC>(wp));
            return 0;
        };
    }
    void TearDown() override
    {
        // The handlers capture this fixture, so they go before the base teardown and no message
        // sent during it can reach them.
        rec.handlers.clear();
        UserTest::TearDown();
    }
    // Fills the whole client area every time. Which of those pixels change is left to the clipping
    // of the DC, and that is what the clipping tests measure.
    void Fill(HWND h, HDC hdc)
    {
        auto it = colours.find(h);
        if (it == colours.end())
            return;
        RECT rc;
        GetClientRect(h, &rc);
        HBRUSH brush = CreateSolidBrush(AsColorRef(it->second));
        FillRect(hdc, &rc, brush);
        DeleteObject(brush);
    }
};

TEST_F(PaintSurface, ParentAndChildPaintTheirOwnPixels)
{
    // The right and bottom edges are exclusive, so the child covers 50 to 149 of its parent. Its
    // own pixel (99, 99) is the parent's (149, 149), and (150, 150) is the parent's again.
    HWND top = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 200, 200 });
    HWND child = Child(top, { 50, 50, 150, 150 });
    colours = { { top, kRed }, { child, kBlue } };
    Pump();
    EXPECT_EQ(SurfacePixel(top, 10, 10), kRed);
    EXPECT_EQ(SurfacePixel(top, 199, 199), kRed);
    EXPECT_EQ(SurfacePixel(child, 0, 0), kBlue);
    EXPECT_EQ(SurfacePixel(child, 99, 99), kBlue);
    EXPECT_EQ(SurfacePixel(top, 150, 150), kRed);
    EXPECT_EQ(ShownPixel(top, 60, 60), kBlue);
}

TEST_F(PaintSurface, ParentPaintCoversChildrenOnlyWithoutClipChildren)
{
    struct Case {
        const char* name;
        DWORD style;
        uint32_t childAfter;
    };
    // Both windows draw on the same pixels. The child's (10, 10) is the parent's (60, 60), so a
    // parent fill that is not clipped turns it red, and nothing asks the child to paint again.
    const Case cases[] = {
        { "plain parent paints over its child", WS_POPUP | WS_VISIBLE, kRed },
        { "WS_CLIPCHILDREN leaves the child alone", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, kBlue },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND top = Top(c.style, { 0, 0, 200, 200 });
        HWND child = Child(top, { 50, 50, 150, 150 });
        colours = { { top, kRed }, { child, kBlue } };
        Pump();
        // Blue must be there first, so that red afterwards can only come from the parent's
        // separate repaint.
        ASSERT_EQ(SurfacePixel(child, 10, 10), kBlue);
        // Only the parent repaints; the child keeps no update region of its own.
        RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN | RDW_UPDATENOW);
        EXPECT_EQ(SurfacePixel(child, 10, 10), c.childAfter);
        EXPECT_EQ(SurfacePixel(top, 10, 10), kRed);
        DestroyWindow(top);
    }
}

TEST_F(PaintSurface, SiblingsClipEachOtherWithClipSiblings)
{
    HWND top = Top(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, { 0, 0, 200, 200 });
    HWND a = Child(top, { 0, 0, 100, 100 }, 1, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    HWND b = Child(top, { 50, 50, 150, 150 }, 2, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    // GW_CHILD gives the child at the top of the Z order. Asking for it keeps the test free of any
    // assumption about whether the first or the last child created is in front.
    HWND front = GetWindow(top, GW_CHILD);
    HWND back = front == a ? b : a;
    colours = { { top, kRed }, { a, kBlue }, { b, kGreen } };
    Pump();
    // The overlap belongs to the front sibling, even when the back one paints last.
    InvalidateRect(back, nullptr, FALSE);
    UpdateWindow(back);
    // (75, 75) lies in the overlap, which runs from 50 to 99 in both directions.
    EXPECT_EQ(SurfacePixel(top, 75, 75), colours[front]);
}

TEST_F(PaintSurface, BeginPaintDrawsOnlyInTheUpdateRegion)
{
    HWND top = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 100, 100 });
    colours = { { top, kRed } };
    Pump();
    // Changing the map invalidates nothing, so green will appear only where the next update lets
    // the fill through.
    colours[top] = kGreen;
    HRGN rgn = CreateRectRgn(10, 10, 20, 20);
    HRGN second = CreateRectRgn(60, 60, 70, 80);
    CombineRgn(rgn, rgn, second, RGN_OR);
    InvalidateRgn(top, rgn, FALSE);
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    // Two rectangles that do not touch make a COMPLEXREGION. FALSE leaves the background erase out
    // and the region stays pending for UpdateWindow.
    EXPECT_EQ(GetUpdateRgn(top, got, FALSE), COMPLEXREGION);
    EXPECT_TRUE(EqualRgn(got, rgn));
    UpdateWindow(top);
    EXPECT_EQ(SurfacePixel(top, 15, 15), kGreen);
    EXPECT_EQ(SurfacePixel(top, 65, 75), kGreen);
    EXPECT_EQ(SurfacePixel(top, 40, 40), kRed);
    // The column is inside the second rectangle but row 85 is below its exclusive bottom of 80, so
    // the old red remains.
    EXPECT_EQ(SurfacePixel(top, 65, 85), kRed);
    for (HRGN r : { rgn, second, got })
        DeleteObject(r);
}

TEST_F(PaintSurface, GetDCDrawsAtTheChildsPlaceAndLockedWindowsStayUntouched)
{
    HWND top = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 200, 200 });
    HWND child = Child(top, { 50, 50, 150, 150 });
    // The child has no colour, so its area keeps the parent's red until the test draws there
    // itself.
    colours = { { top, kRed } };
    Pump();
    // The DC's origin is the child's corner: the rectangle from 0 to 10 lands on 50 to 60 of the
    // parent, which is why (55, 55) is read below.
    HDC hdc = GetDC(child);
    RECT r { 0, 0, 10, 10 };
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(hdc, &r, blue);
    RECT outside { -40, -40, 0, 0 }; // clipped to the child
    FillRect(hdc, &outside, blue);
    EXPECT_EQ(ReleaseDC(child, hdc), 1);
    EXPECT_EQ(SurfacePixel(top, 55, 55), kBlue);
    EXPECT_EQ(SurfacePixel(top, 30, 30), kRed);

    // While the window is locked, a DC obtained for it has nothing visible to draw on, so the blue
    // fill leaves the red alone. Passing nullptr later ends the lock, of which there can be only
    // one at a time.
    ASSERT_TRUE(LockWindowUpdate(top));
    hdc = GetDC(top);
    RECT all { 0, 0, 200, 200 };
    FillRect(hdc, &all, blue);
    ReleaseDC(top, hdc);
    EXPECT_EQ(SurfacePixel(top, 10, 10), kRed);
    LockWindowUpdate(nullptr);
    DeleteObject(blue);
}

TEST_F(PaintSurface, LayeredWindowsComposeWithAlphaAndColourKey)
{
    HWND below = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 100, 100 });
    HWND above = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 100, 100 }, WS_EX_LAYERED | WS_EX_TOPMOST);
    colours = { { below, kBlue }, { above, kRed } };
    Pump();

    ASSERT_TRUE(SetLayeredWindowAttributes(above, 0, 128, LWA_ALPHA));
    // Colours are premultiplied: red 255 at alpha 128 is stored as 0x80. The blue below adds 255 -
    // 128 = 127, or 0x7F, to the screen pixel.
    EXPECT_EQ(ShownPixel(above, 5, 5), 0x80800000u);
    EXPECT_EQ(ScreenPixel(5, 5), 0xFF80007Fu); // half red over blue

    // With LWA_COLORKEY alone the alpha is no longer applied. Every pixel of the window has the
    // key colour, so it shows nothing and the blue window comes through.
    ASSERT_TRUE(SetLayeredWindowAttributes(above, RGB(255, 0, 0), 255, LWA_COLORKEY));
    EXPECT_EQ(ShownPixel(above, 5, 5), 0u);
    EXPECT_EQ(ScreenPixel(5, 5), kBlue);
}

TEST_F(PaintSurface, UpdateLayeredWindowKeepsPerPixelAlpha)
{
    HWND below = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 100, 100 });
    colours = { { below, kBlue } };
    Pump();
    HWND layered = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 10, 10 }, WS_EX_LAYERED | WS_EX_TOPMOST);

    BITMAPINFO bi {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = 40;
    // A negative height makes the bitmap top-down, so index i is row i / 40 and column i % 40,
    // counted from the upper left.
    bi.bmiHeader.biHeight = -20;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bmp, nullptr);
    auto* px = static_cast<uint32_t*>(bits);
    for (int i = 0; i < 40 * 20; ++i)
        px[i] = (i % 40) < 20 ? 0x80800000u : 0u; // left half: half-transparent red, premultiplied
    HGDIOBJ old = SelectObject(mem, bmp);

    POINT dst { 30, 30 };
    SIZE size { 40, 20 };
    POINT src { 0, 0 };
    // A constant alpha of 255 changes nothing by itself; AC_SRC_ALPHA makes the premultiplied
    // alpha of each pixel count.
    BLENDFUNCTION blend { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
    // The call sets position, size and contents together: the 10 by 10 window becomes 40 by 20 at
    // (30, 30). Screen (35, 35) is then its pixel (5, 5) in the red half, and (65, 35) its pixel
    // (35, 5) in the transparent half.
    ASSERT_TRUE(UpdateLayeredWindow(layered, nullptr, &dst, &size, mem, &src, 0, &blend, ULW_ALPHA));
    RECT wr;
    GetWindowRect(layered, &wr);
    EXPECT_EQ(wr.left, 30);
    EXPECT_EQ(wr.right - wr.left, 40);
    EXPECT_EQ(ShownPixel(layered, 5, 5), 0x80800000u);
    EXPECT_EQ(ScreenPixel(35, 35), 0xFF80007Fu);
    EXPECT_EQ(ScreenPixel(65, 35), kBlue);

    // A window given attributes first refuses per-pixel contents.
    HWND other = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 10, 10 }, WS_EX_LAYERED);
    SetLayeredWindowAttributes(other, 0, 200, LWA_ALPHA);
    EXPECT_FALSE(UpdateLayeredWindow(other, nullptr, nullptr, &size, mem, &src, 0, &blend, ULW_ALPHA));
    // A bitmap must not be deleted while it is selected into a DC, so the former one goes back
    // first.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
}

TEST_F(PaintSurface, WindowRegionShapesWhatIsShownAndDrawn)
{
    HWND top = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 100, 100 });
    colours = { { top, kRed } };
    Pump();
    // After a successful call the system owns the region, so the test must not delete it. The
    // corner pixel (2, 2) is about 68 from the centre (50, 50), outside the radius of 50.
    ASSERT_TRUE(SetWindowRgn(top, CreateEllipticRgn(0, 0, 100, 100), TRUE));
    RECT box;
    EXPECT_NE(GetWindowRgnBox(top, &box), ERROR);
    EXPECT_EQ(box.right, 100);
    EXPECT_EQ(ShownPixel(top, 50, 50), kRed);
    EXPECT_EQ(ShownPixel(top, 2, 2), 0u);

    // Drawing outside the region does not reach the surface.
    HDC hdc = GetDC(top);
    RECT all { 0, 0, 100, 100 };
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(hdc, &all, green);
    ReleaseDC(top, hdc);
    DeleteObject(green);
    EXPECT_EQ(SurfacePixel(top, 50, 50), kGreen);
    // The corner keeps the red of the first paint: the region hides and protects that pixel but
    // does not clear it.
    EXPECT_EQ(SurfacePixel(top, 2, 2), kRed);

    SetWindowRgn(top, nullptr, FALSE);
    // Without the region the corner's old red is shown again, with no repaint needed.
    EXPECT_EQ(ShownPixel(top, 2, 2), kRed);
}

TEST_F(PaintSurface, ATopLevelWindowsRegionIsHandedToItsNativeWindow)
{
    // The shape is optional: no value means a plain rectangle. A window without a native window
    // makes value() throw, so it cannot pass as unshaped.
    auto shapeOf = [](HWND h) { return user::test::NativeWindow(h).value().shape; };
    using Rects = std::vector<RECT>;
    // Compares the edges one by one because RECT has no equality operator. The order of the
    // rectangles counts too, top band first.
    auto same = [](const Rects& a, const Rects& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const RECT& x, const RECT& y) {
            return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
        });
    };

    HWND top = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 100, 80 });
    EXPECT_FALSE(shapeOf(top).has_value()) << "a new window is a plain rectangle";
    ASSERT_TRUE(SetWindowRgn(top, CreateRectRgn(0, 0, 60, 40), FALSE));
    ASSERT_TRUE(shapeOf(top).has_value());
    EXPECT_TRUE(same(*shapeOf(top), Rects { { 0, 0, 60, 40 } }));

    // Two bands: the top band narrower than the bottom one, as a frame with a cut corner.
    HRGN cut = CreateRectRgn(3, 0, 100, 3);
    HRGN body = CreateRectRgn(0, 3, 100, 80);
    CombineRgn(cut, cut, body, RGN_OR);
    // CombineRgn copied this region into the other one, so it is still the test's to delete, while
    // the combined region is handed over to the window.
    DeleteObject(body);
    ASSERT_TRUE(SetWindowRgn(top, cut, TRUE));
    EXPECT_TRUE(same(*shapeOf(top), Rects { { 3, 0, 100, 3 }, { 0, 3, 100, 80 } }));

    SetWindowRgn(top, nullptr, FALSE);
    EXPECT_FALSE(shapeOf(top).has_value()) << "no region: unshaped again";

    // A child's region only clips it; it becomes the outline once the child is a top-level window.
    HWND child = Child(top, { 10, 10, 50, 50 });
    ASSERT_TRUE(SetWindowRgn(child, CreateRectRgn(0, 0, 20, 20), FALSE));
    EXPECT_FALSE(shapeOf(top).has_value());
    EXPECT_FALSE(user::test::NativeWindow(child).has_value());
    // Being top-level now gives the child its own native window, and the region set earlier must
    // be applied to it without a new SetWindowRgn call.
    SetParent(child, nullptr);
    ASSERT_TRUE(user::test::NativeWindow(child).has_value());
    ASSERT_TRUE(shapeOf(child).has_value());
    EXPECT_TRUE(same(*shapeOf(child), Rects { { 0, 0, 20, 20 } }));
    DestroyWindow(child);
}

TEST_F(PaintSurface, ARegionSetWhileTheWindowIsCreatedShapesItsNativeWindow)
{
    // The region is set before CreateWindowExW has returned. Returning 0 lets the creation go on;
    // -1 would abandon it.
    rec.handlers[WM_CREATE] = [](HWND h, WPARAM, LPARAM) -> std::optional<LRESULT> {
        SetWindowRgn(h, CreateRectRgn(5, 0, 95, 50), FALSE);
        return 0;
    };
    HWND top = Top(WS_POPUP, { 0, 0, 100, 50 });
    // Removed at once so that no window created later is shaped as well.
    rec.handlers.erase(WM_CREATE);
    const auto shape = user::test::NativeWindow(top).value().shape;
    ASSERT_TRUE(shape.has_value());
    ASSERT_EQ(shape->size(), 1u);
    EXPECT_EQ((*shape)[0].left, 5);
    EXPECT_EQ((*shape)[0].right, 95);
}

TEST(WindowShape, RectanglesAreClippedToTheShapeExtensionsRange)
{
    struct Case {
        const char* name;
        RECT in;
        // When false, the rectangle must disappear from the result and the expected output is not
        // looked at.
        bool kept;
        RECT out;
    };
    // Coordinates are cut to the signed 16-bit range, and what has no width or height after that
    // is dropped. A rectangle from -40000 to 40000 becomes -32768 to 32767, while one from row
    // 32767 to 40000 ends up with both edges at 32767 and goes.
    const Case cases[] = {
        { "inside", { 0, 0, 10, 10 }, true, { 0, 0, 10, 10 } },
        { "at the limits", { -32768, -32768, 32767, 32767 }, true, { -32768, -32768, 32767, 32767 } },
        { "past the limits", { -40000, 5, 40000, 70000 }, true, { -32768, 5, 32767, 32767 } },
        { "empty", { 5, 5, 5, 9 }, false, {} },
        { "upside down", { 5, 9, 9, 5 }, false, {} },
        { "no height", { 5, 5, 9, 5 }, false, {} },
        { "one pixel at the far corner", { 32766, 32766, 32767, 32767 }, true, { 32766, 32766, 32767, 32767 } },
        { "wholly past the bottom", { 0, 32767, 10, 40000 }, false, {} },
        { "wholly past the top", { 0, -50000, 10, -40000 }, false, {} },
        { "wholly past the right", { 32767, 0, 40000, 10 }, false, {} },
        { "wholly past the left", { -50000, 0, -40000, 10 }, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<RECT> out = user::detail::ShapeRectangles({ c.in });
        ASSERT_EQ(out.size(), c.kept ? 1u : 0u);
        if (!c.kept)
            continue;
        EXPECT_EQ(out[0].left, c.out.left);
        EXPECT_EQ(out[0].top, c.out.top);
        EXPECT_EQ(out[0].right, c.out.right);
        EXPECT_EQ(out[0].bottom, c.out.bottom);
    }
}

TEST(WindowShape, OnlyTheEmptyRectanglesOfARegionAreLeftOutAndTheOthersKeepTheirOrder)
{
    // The second rectangle has no width and the fourth no height. The first and third must survive
    // in that order.
    const std::vector<RECT> out
        = user::detail::ShapeRectangles({ { 0, 0, 5, 5 }, { 5, 5, 5, 9 }, { 1, 2, 3, 4 }, { 0, 7, 9, 7 } });
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].right, 5);
    EXPECT_EQ(out[0].bottom, 5);
    EXPECT_EQ(out[1].left, 1);
    EXPECT_EQ(out[1].top, 2);
    EXPECT_EQ(out[1].right, 3);
    EXPECT_EQ(out[1].bottom, 4);
}

TEST_F(PaintSurface, ScrollWindowExMovesPixelsAndInvalidatesWhatItUncovers)
{
    HWND top = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 100, 100 });
    // Uses up the first update region, so that what is pending later comes from the scroll alone.
    // The window has no colour, so its WM_PAINT handler does not draw over the two bands.
    Pump();
    HDC hdc = GetDC(top);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT upper { 0, 0, 100, 50 }, lower { 0, 50, 100, 100 };
    FillRect(hdc, &upper, red);
    FillRect(hdc, &lower, blue);
    ReleaseDC(top, hdc);

    HRGN update = CreateRectRgn(0, 0, 0, 0);
    RECT updateRect {};
    // Moving up by 30 puts row 55 on row 25 and leaves rows 70 to 99 without a source.
    // SW_INVALIDATE adds that strip to the window's update region, besides reporting it through
    // the two output arguments.
    EXPECT_EQ(ScrollWindowEx(top, 0, -30, nullptr, nullptr, update, &updateRect, SW_INVALIDATE), SIMPLEREGION);
    EXPECT_EQ(SurfacePixel(top, 50, 10), kRed);
    EXPECT_EQ(SurfacePixel(top, 50, 25), kBlue); // was at 55
    EXPECT_EQ(SurfacePixel(top, 50, 65), kBlue);
    // The cast to a const reference allows taking the address of a temporary RECT, which lives
    // until the whole expression is done.
    EXPECT_TRUE(EqualRect(&updateRect, &(const RECT&)RECT { 0, 70, 100, 100 }));
    RECT pending;
    ASSERT_TRUE(GetUpdateRect(top, &pending, FALSE));
    EXPECT_TRUE(EqualRect(&pending, &updateRect));

    // A scroll rectangle limits what moves; nothing moves from outside it.
    ValidateRect(top, nullptr);
    RECT part { 0, 0, 50, 100 };
    // Only columns 0 to 49 move down by 20: row 25 there takes the red of row 5, while column 60
    // keeps its blue. With flags of 0 the uncovered part is reported but not invalidated.
    ScrollWindowEx(top, 0, 20, &part, nullptr, nullptr, &updateRect, 0);
    EXPECT_EQ(SurfacePixel(top, 10, 25), kRed);
    EXPECT_EQ(SurfacePixel(top, 60, 25), kBlue);
    EXPECT_FALSE(GetUpdateRect(top, nullptr, FALSE));
    DeleteObject(update);
    DeleteObject(red);
    DeleteObject(blue);
}

TEST_F(PaintSurface, PrintWindowDrawsParentAndChildrenIntoAnotherDC)
{
    HWND top = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 100, 100 });
    HWND child = Child(top, { 20, 20, 40, 40 });
    colours = { { top, kRed }, { child, kBlue } };
    HDC mem = CreateCompatibleDC(nullptr);
    // The bitmap is made to match the screen because a new memory DC holds a monochrome bitmap,
    // and one compatible with that would have no colours.
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 100, 100);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    // No Pump has run, so the test does not count on earlier WM_PAINT messages; the fixture can
    // fill the given DC through WM_PRINTCLIENT.
    ASSERT_TRUE(PrintWindow(top, mem, 0));
    EXPECT_EQ(GetPixel(mem, 5, 5), RGB(255, 0, 0));
    // (25, 25) is inside the child, which covers 20 to 39; (45, 45) is past it and belongs to the
    // parent.
    EXPECT_EQ(GetPixel(mem, 25, 25), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(mem, 45, 45), RGB(255, 0, 0));
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
}

TEST_F(PaintSurface, EraseUsesTheClassBrushInSystemColours)
{
    HWND top = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 50, 50 });
    // The system owns this brush, so it is not deleted. The class is shared by its windows, which
    // is why the background is set back to 0 at the end.
    SetClassLongPtrW(top, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(GetSysColorBrush(COLOR_HIGHLIGHT)));
    InvalidateRect(top, nullptr, TRUE);
    // With this handler gone no test code draws, so the colour can only come from the background
    // erase.
    rec.handlers.erase(WM_PAINT);
    Pump();
    COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
    // COLORREF has red in the lowest byte, so the ARGB value is put together channel by channel.
    EXPECT_EQ(SurfacePixel(top, 10, 10), 0xFF000000u | (GetRValue(hl) << 16) | (GetGValue(hl) << 8) | GetBValue(hl));
    // Colour-index brushes in the drawing layer follow the window system's colours.
    EXPECT_EQ(gdi::SysColor(COLOR_HIGHLIGHT), hl);
    SetClassLongPtrW(top, GCLP_HBRBACKGROUND, 0);
}

TEST_F(PaintSurface, NonClientMetricsNameTheKoreanUiFont)
{
    NONCLIENTMETRICSW m {};
    m.cbSize = sizeof m;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0));
    EXPECT_EQ(std::u16string(m.lfMessageFont.lfFaceName), u"맑은 고딕");
    // A negative height asks for a character height without the internal leading: 12 pixels, which
    // is 9 points at 96 DPI.
    EXPECT_EQ(m.lfMessageFont.lfHeight, -12);
    EXPECT_EQ(m.iScrollWidth, GetSystemMetrics(SM_CXVSCROLL));
    HFONT font = CreateFontIndirectW(&m.lfMessageFont);
    // The face name stays the Korean one, but the family that supplies a Hangul character is one
    // with Nanum in its name.
    EXPECT_NE(gdi::ResolvedFontFamily(font, U'가').find("Nanum"), std::string::npos);
    DeleteObject(font);

    // A structure size too small for the metrics must be refused.
    m.cbSize = 12;
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 12, &m, 0));
}

class Screenshot : public PaintSurface {
protected:
    glimmora::test::ScopedTempEnv env;
};

TEST_F(Screenshot, WindowPngIsWrittenAndReadsBack)
{
    HWND top = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 64, 32 });
    HWND child = Child(top, { 32, 0, 64, 32 });
    colours = { { top, kRed }, { child, kBlue } };
    Pump();
    // TMPDIR must be set by now, since a std::string cannot be built from a null pointer.
    std::string path = std::string(std::getenv("TMPDIR")) + "/shot.png";
    ASSERT_TRUE(user::WriteWindowPng(child, path)); // any window names its top-level window
    CImage image;
    ASSERT_EQ(image.Load(win32::FromUtf8(path).c_str()), S_OK);
    // The picture has the full 64 pixels of the top-level window although the child passed in is
    // 32 wide. Column 40 is the child's column 8, hence blue.
    EXPECT_EQ(image.GetWidth(), 64);
    EXPECT_EQ(image.GetHeight(), 32);
    EXPECT_EQ(image.GetPixel(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(image.GetPixel(40, 5), RGB(0, 0, 255));
    // A value that names no window gives false.
    EXPECT_FALSE(user::WriteWindowPng(reinterpret_cast<HWND>(0x7777), path));
}

TEST_F(Screenshot, ScreenshotDirGetsEachWindowOnceWhenIdle)
{
    std::string dir = std::string(std::getenv("TMPDIR")) + "/shots";
    std::filesystem::create_directories(dir);
    // The variable must be set before Pump, during which the picture is written, and is removed
    // afterwards so that later tests write none.
    setenv("GLIMMORA_SCREENSHOT_DIR", dir.c_str(), 1);
    HWND top = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 20, 20 });
    colours = { { top, kGreen } };
    Pump();
    unsetenv("GLIMMORA_SCREENSHOT_DIR");
    std::vector<std::filesystem::path> files;
    for (auto& e : std::filesystem::directory_iterator(dir))
        files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    CImage image;
    ASSERT_EQ(image.Load(win32::FromUtf8(files[0].string()).c_str()), S_OK);
    EXPECT_EQ(image.GetPixel(10, 10), RGB(0, 255, 0)); // painted before it was written
}

} // namespace

namespace {

// A hidden window that was never drawn has no pixels yet; shaping its child presents nothing
// and, once shown, both paint where they belong (the child only inside its region).
TEST_F(PaintSurface, ShapingInAWindowNeverDrawnPresentsNothingUntilShown)
{
    HWND top = Top(WS_POPUP, { 0, 0, 200, 200 });
    HWND child = Child(top, { 50, 50, 150, 150 });
    colours = { { top, kRed }, { child, kBlue } };
    // Both redraw flags are tried while there are no pixels to present. Each call hands over a new
    // region, since the window owns the one it was given.
    EXPECT_TRUE(SetWindowRgn(child, CreateRectRgn(0, 0, 20, 20), TRUE));
    EXPECT_TRUE(SetWindowRgn(child, CreateRectRgn(0, 0, 20, 20), FALSE));
    EXPECT_EQ(paints, 0);
    // Shows the window without activating it; only now do both windows get to paint.
    ShowWindow(top, SW_SHOWNA);
    Pump();
    EXPECT_EQ(SurfacePixel(top, 10, 10), kRed);
    EXPECT_EQ(SurfacePixel(child, 5, 5), kBlue);
    // The region's edge at 20 is exclusive, so (19, 19) is the last pixel the child may draw.
    EXPECT_EQ(SurfacePixel(child, 19, 19), kBlue);
    EXPECT_EQ(SurfacePixel(child, 20, 20), kRed); // outside the child's region: the parent's paint
    EXPECT_EQ(SurfacePixel(top, 199, 199), kRed);
}

} // namespace
