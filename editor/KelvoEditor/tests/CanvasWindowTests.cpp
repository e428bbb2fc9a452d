/*
 * Checks the canvas window by what it really paints: the cases send window messages or call the
 * edit window, pump and paint, then read colours back and compare them with the canvas's own
 * geometry or known fill colours. PackageTest opens the image package and fixes the teardown
 * order; CanvasPaintTest shows a bare CanvasWindow, while PreviewProgressTest drives a whole
 * CImageEditWnd with a loaded photo. Effects that block until released hold the job queue's worker
 * at a known point, so progress, cancelling and two-stage previews can be checked without relying
 * on timing.
 */
#include "CImageEditWnd.h"
#include "CanvasProgress.h"
#include "CanvasWindow.h"
#include "EditorTestSupport.h"
#include "Effect/CBaseEffectFunction.h"
#include "Effect/CEffectJob.h"
#include "Effect/CatalogueProperty.h"
#include "Effect/EffectItemFactory.h"
#include "IWorkspaceToolInfo.h"
#include "PhotoFixtures.h"
#include "UIInterfaceMgr.h"
#include "WindowPump.h"
#include "imaging/PixelOps.h"
#include "ltkrn.h"
#include "winmem.h"
#include "workspace/CSurface.h"
#include "workspace/CWorkspace.h"
#include "xamlui/ZipManager.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace editor::test {
namespace {

using glimmora::test::PumpAndPaint;
using glimmora::test::ShownColour;

// Every pixel its own colour: red grows with x, green with y (two steps a pixel).
std::unique_ptr<CSurface> Gradient(int width, int height)
{
    auto surface = std::make_unique<CSurface>(width, height);
    // Neighbouring pixels differ, so a picture painted one pixel off is noticed: (10, 20) is
    // 0xFF142840. Keep both sides at 128 or less, since from 128 on the doubled coordinate no
    // longer fits its byte and spills into the next channel.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *surface->GetPixel(x, y) = 0xFF000000u | uint32_t(x * 2) << 16 | uint32_t(y * 2) << 8 | 0x40;
    return surface;
}

std::unique_ptr<CSurface> Filled(int width, int height, uint32_t colour)
{
    auto surface = std::make_unique<CSurface>(width, height);
    surface->Fill(colour);
    return surface;
}

// Each channel has to be below 0x60, so caption text and the black frame count as dark, while the
// canvas's grey 0xBABABA and the divider's 0x707070 do not.
bool IsDark(uint32_t rgb)
{
    return ((rgb >> 16) & 0xFF) < 0x60 && ((rgb >> 8) & 0xFF) < 0x60 && (rgb & 0xFF) < 0x60;
}

// Pixels of the client rectangle `r` whose colour passes the test.
template <class F> int CountIn(HWND hwnd, const RECT& r, F test)
{
    int n = 0;
    // Right and bottom are exclusive, as in any RECT, so the count can reach exactly width ×
    // height.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += test(ShownColour(hwnd, x, y)) ? 1 : 0;
    return n;
}

// Records just the cursor positions, in the order they arrive; the other notifications are dropped
// because no case looks at them.
class CursorReadOut : public IWorkspaceToolInfo {
public:
    void SetCursorPos(POINT point) override { positions.push_back(point); }
    void ShowCursorPos(bool) override { }
    void SetSelectionSize(int, int) override { }
    void ShowSelectionSize(bool) override { }
    void ClearResizeTarget() override { }
    void SetResizeTarget(int, int) override { }
    std::vector<POINT> positions;
};

// The asset package open (progress box, close button) for the test; the windows of the test
// are closed (CloseWindows) before it goes.
class PackageTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // Drops an instance left by an earlier test, so the package is opened in a fresh manager.
        XamlUi::ZipManager::ReleaseInstance();
        ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(GLIMMORA_PACKAGE_DIR u"/GlimmoraApp.zip"));
    }
    void TearDown() override
    {
        // The order matters: the windows go first and their pending messages are pumped while the
        // package is still open, and only then is the manager released.
        CloseWindows();
        PumpAndPaint();
        XamlUi::ZipManager::ReleaseInstance();
        EditorTest::TearDown();
    }
    // Called from TearDown and not from a destructor, where the derived fixture that owns the
    // windows would already be gone.
    virtual void CloseWindows() = 0;
};

class CanvasPaintTest : public PackageTest {
protected:
    void CloseWindows() override
    {
        // TearDown also runs after a SetUp that failed, when no window was created yet.
        if (m_window.m_hWnd)
            m_window.DestroyWindow();
    }

    // The window at 0,0 of the given size showing a canvas with `image` as its photo.
    std::shared_ptr<CWorkspace> Show(std::unique_ptr<CSurface> image, int width, int height)
    {
        RECT rect { 0, 0, width, height };
        // A popup without a border has a client area of the full size asked for, which the pixel
        // positions in the cases rely on. EXPECT is used because the ASSERT macros need a function
        // returning void.
        EXPECT_NE(m_window.Create(nullptr, rect, nullptr, WS_POPUP | WS_VISIBLE), nullptr);
        m_canvas = std::make_shared<CWorkspace>();
        EXPECT_TRUE(m_canvas->OpenImage(u"/photos/a.jpg", std::move(image)));
        // The window gets a plain pointer; m_canvas holds the reference that keeps the canvas
        // alive, even when a case ignores the returned one.
        m_window.SetWorkspace(m_canvas.get());
        PumpAndPaint();
        return m_canvas;
    }
    HWND Hwnd() const { return m_window.m_hWnd; }
    RECT Client() const
    {
        RECT r {};
        ::GetClientRect(Hwnd(), &r);
        return r;
    }
    void Send(UINT message, WPARAM wParam, LPARAM lParam = 0)
    {
        ::SendMessageW(Hwnd(), message, wParam, lParam);
        PumpAndPaint();
    }

    // The image pixel the window shows at client point p, by the canvas's own placement and
    // ratio (nearest pixel: only for ratios of 1 and more).
    uint32_t ExpectedAt(const CWorkspace& canvas, const CSurface& image, POINT p) const
    {
        // Takes the origin off first, because ScreenToImagePoint is given points relative to the
        // picture. With the origin at (40, 35) and 1:1, client point (100, 80) becomes image pixel
        // (60, 45), which is 0x785A40 in the gradient. The alpha byte is masked off because shown
        // colours have none.
        const POINT origin = canvas.GetImageOrigin();
        const POINT ip = canvas.ScreenToImagePoint({ p.x - origin.x, p.y - origin.y });
        return *image.GetPixel(ip.x, ip.y) & 0xFFFFFF;
    }

    // The canvas outlives the window that shows it.
    std::shared_ptr<CWorkspace> m_canvas;
    // Declared after m_canvas, since members are destroyed in reverse order and the window has to
    // go first.
    CanvasWindow m_window;
};

// Walks one window through fitting, zooming in, scrolling, panning and zooming out. Each stage
// starts from the scroll position and ratio the one before left, so the order of the blocks
// matters.
TEST_F(CanvasPaintTest, ThePhotoIsPaintedWhereTheCanvasPlacesItAtEachZoom)
{
    const std::unique_ptr<CSurface> image = Gradient(120, 90);
    std::shared_ptr<CWorkspace> canvas = Show(image->Clone(), 200, 160);
    ASSERT_TRUE(canvas);

    // Fitted: the photo fits at 1:1, centred, with a black frame around it.
    EXPECT_EQ(canvas->GetZoomPercent(), 100);
    // The 120 × 90 photo in a 200 × 160 client leaves (200 - 120) / 2 = 40 and (160 - 90) / 2 =
    // 35.
    POINT o = canvas->GetImageOrigin();
    EXPECT_EQ(o.x, 40);
    EXPECT_EQ(o.y, 35);
    EXPECT_EQ(ShownColour(Hwnd(), 5, 5), 0xBABABAu);
    EXPECT_EQ(ShownColour(Hwnd(), o.x - 1, o.y + 10), 0u);
    // Column 120 is the first one past the photo, whose own columns are 0 to 119.
    EXPECT_EQ(ShownColour(Hwnd(), o.x + 120, o.y + 10), 0u);
    EXPECT_EQ(ShownColour(Hwnd(), o.x + 10, o.y - 1), 0u);
    EXPECT_EQ(ShownColour(Hwnd(), o.x + 10, o.y + 90), 0u);
    // Two pixels out is grey again, so the frame is exactly one pixel thick.
    EXPECT_EQ(ShownColour(Hwnd(), o.x - 2, o.y + 10), 0xBABABAu);
    // The first pixel, the last one (40 + 119, 35 + 89) and one inside: a shift or a scale error
    // would show at a corner.
    for (const POINT p : { POINT { 40, 35 }, POINT { 159, 124 }, POINT { 100, 80 } })
        EXPECT_EQ(ShownColour(Hwnd(), p.x, p.y), ExpectedAt(*canvas, *image, p)) << p.x << "," << p.y;

    // Ctrl+wheel up zooms in a step: 200 %, larger than the client on both axes, so it scrolls
    // (bars shown), hard pixels, no frame on a scrolled axis.
    Send(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120));
    EXPECT_EQ(canvas->GetZoomPercent(), 200);
    const RECT client = Client();
    EXPECT_LT(client.right, 200) << "the vertical bar takes its width";
    EXPECT_LT(client.bottom, 160) << "the horizontal bar takes its height";
    o = canvas->GetImageOrigin();
    EXPECT_LT(o.x, 0);
    EXPECT_LT(o.y, 0);
    // The view centre stays on the image point it showed (60, 45).
    const POINT centre = canvas->ScreenToImagePoint({ client.right / 2 - o.x, client.bottom / 2 - o.y });
    EXPECT_NEAR(centre.x, 60, 1);
    EXPECT_NEAR(centre.y, 45, 1);
    // At 200 % an image pixel covers 2 × 2 screen pixels, so the neighbours of (0, 0) show whether
    // the blocks have hard edges and start at the right offset.
    for (const POINT p : { POINT { 0, 0 }, POINT { 1, 0 }, POINT { 0, 1 }, POINT { 57, 33 }, POINT { client.right - 1, client.bottom - 1 } })
        EXPECT_EQ(ShownColour(Hwnd(), p.x, p.y), ExpectedAt(*canvas, *image, p)) << p.x << "," << p.y;
    // The gradient's blue is 0x40 throughout, so neither the grey nor black can come from the
    // photo itself.
    EXPECT_EQ(CountIn(Hwnd(), client, [](uint32_t c) { return c == 0xBABABAu || c == 0; }), 0);

    // A scroll bar's line step moves 20 screen pixels; the picture follows.
    const POINT before = canvas->GetScrollPosition();
    // SB_LINEDOWN has the same value as SB_LINERIGHT, so on the horizontal bar it is a step to the
    // right.
    Send(WM_HSCROLL, SB_LINEDOWN);
    EXPECT_EQ(canvas->GetScrollPosition().x, before.x + 20);
    EXPECT_EQ(ShownColour(Hwnd(), 30, 30), ExpectedAt(*canvas, *image, { 30, 30 }));
    // The high word carries the thumb's position, which is taken as the absolute scroll position
    // and not as a step.
    Send(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 7));
    EXPECT_EQ(canvas->GetScrollPosition().y, 7);
    EXPECT_EQ(ShownColour(Hwnd(), 30, 30), ExpectedAt(*canvas, *image, { 30, 30 }));

    // Dragging with the left button pans: the image follows the mouse.
    const POINT start = canvas->GetScrollPosition();
    // The colour under the mouse is kept, because after the drag the same image pixel must lie
    // under the new mouse position.
    const uint32_t grabbed = ShownColour(Hwnd(), 80, 60);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(80, 60));
    Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(90, 55));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(90, 55));
    // The mouse goes 10 right and 5 up, so the scroll position changes by the opposite amounts:
    // -10 and +5.
    EXPECT_EQ(canvas->GetScrollPosition().x, start.x - 10);
    EXPECT_EQ(canvas->GetScrollPosition().y, start.y + 5);
    EXPECT_EQ(ShownColour(Hwnd(), 90, 55), grabbed);
    // A move without the button does not pan.
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    EXPECT_EQ(canvas->GetScrollPosition().x, start.x - 10);

    // Numpad − twice: 100 % then 66 %, smoothed and centred again with the frame back.
    Send(WM_KEYDOWN, VK_SUBTRACT);
    Send(WM_KEYDOWN, VK_SUBTRACT);
    EXPECT_EQ(canvas->GetZoomPercent(), 66);
    o = canvas->GetImageOrigin();
    const SIZE scaled = canvas->GetScaledImageSize();
    // 120 × 66 / 100 is 79.2, cut to 79 columns.
    EXPECT_EQ(scaled.cx, 79);
    EXPECT_EQ(o.x, (Client().right - 79) / 2);
    EXPECT_EQ(ShownColour(Hwnd(), o.x - 1, o.y + 5), 0u);
    // Smoothed, the red at a screen column is about that of its image column.
    for (const int x : { 10, 40, 70 }) {
        const uint32_t shown = ShownColour(Hwnd(), o.x + x, o.y + 20);
        const int red = int((shown >> 16) & 0xFF);
        // Smoothing mixes neighbouring columns, so the red may be off by 6, which is three image
        // columns. Screen column 40 falls on image column 60, where the expected red is 120.
        EXPECT_NEAR(red, 2 * (x * 100 / 66), 6) << x;
    }
}

// Uses photos of one flat colour, so any other colour inside the box's rectangle must come from
// the box, and a changed colour outside it means the layers were composed again.
TEST_F(CanvasPaintTest, TheProgressBoxCoversTheBottomAndTheLayersWaitUntilItGoes)
{
    // At 1:1 the photo covers the bottom strip where the box goes.
    std::shared_ptr<CWorkspace> canvas = Show(Filled(380, 290, 0xFF2080C0), 400, 300);
    ASSERT_TRUE(canvas);
    Send(WM_KEYDOWN, VK_DIVIDE);
    const RECT client = Client();
    // The effect style's box: 163 wide, centred, 43 above the bottom.
    const int x0 = (client.right - 163) / 2;
    // In a 400 × 300 client this is 118 to 281 across and 257 to 290 down, which lies inside the
    // centred 380 × 290 photo.
    const RECT box { x0, client.bottom - 43, x0 + 163, client.bottom - 10 };
    const auto photo = [](uint32_t c) { return c == 0x2080C0u; };
    const int plain = CountIn(Hwnd(), box, photo);
    // Makes sure that the photo fills the whole strip beforehand; otherwise the later count would
    // take bare canvas for the box.
    EXPECT_EQ(plain, (box.right - box.left) * (box.bottom - box.top));

    canvas->SetProgress(99);
    PumpAndPaint();
    const int covered = (box.right - box.left) * (box.bottom - box.top) - CountIn(Hwnd(), box, photo);
    // The box has 33 rows of 163 pixels, so over 20 rows' worth must have changed. The rest leaves
    // room for transparent parts of the images.
    EXPECT_GT(covered, (box.right - box.left) * 20) << "the box's images are drawn";
    // Outside the box the photo is as it was.
    EXPECT_EQ(ShownColour(Hwnd(), client.right / 2, 80), 0x2080C0u);

    // The filled bar: at 90 % more of the bar's row differs from the empty bar than at 10 %.
    const auto barRow = [&](int percent) {
        canvas->SetProgress(percent);
        ::InvalidateRect(Hwnd(), nullptr, FALSE);
        PumpAndPaint();
        std::vector<uint32_t> row;
        for (int x = box.left; x < box.right; ++x)
            row.push_back(ShownColour(Hwnd(), x, box.top + 16));
        return row;
    };
    // The row at 0 % has no filled part and serves as the base: a column counts as changed when it
    // differs from that row.
    const std::vector<uint32_t> empty = barRow(0), tenth = barRow(10), most = barRow(90);
    int changedTenth = 0, changedMost = 0;
    for (size_t i = 0; i < empty.size(); ++i) {
        changedTenth += tenth[i] != empty[i];
        changedMost += most[i] != empty[i];
    }
    EXPECT_GT(changedMost, changedTenth);
    EXPECT_GT(changedTenth, 0);

    // A new layer while the box shows is not composed ...
    const bool redraw = true;
    // Even with the redraw flag set, the new layer must stay unseen while the box is up.
    canvas->ReplaceLayer(0, std::make_unique<CBitmapLayer>(Filled(380, 290, 0xFF10E010)), &redraw);
    PumpAndPaint();
    EXPECT_EQ(ShownColour(Hwnd(), client.right / 2, 80), 0x2080C0u);
    // ... until the box is hidden and the canvas repainted.
    canvas->SetProgress(100);
    canvas->SetModified(true);
    PumpAndPaint();
    EXPECT_EQ(ShownColour(Hwnd(), client.right / 2, 80), 0x10E010u);
    // Every pixel of the strip has the new colour, so nothing of the box is left behind.
    EXPECT_EQ(CountIn(Hwnd(), box, [](uint32_t c) { return c == 0x10E010u; }), (box.right - box.left) * (box.bottom - box.top));
}

// Two flat colours tell the photos apart: the original, red, has to appear on the left although it
// is the second argument of SetComparison.
TEST_F(CanvasPaintTest, TheComparisonShowsBothPhotosCaptionedAndRelaysOutWhenResized)
{
    RECT rect { 0, 0, 300, 200 };
    ASSERT_NE(m_window.Create(nullptr, rect, nullptr, WS_POPUP | WS_VISIBLE), nullptr);
    CWorkspace original, edited;
    ASSERT_TRUE(original.OpenImage(u"/photos/o.jpg", Filled(60, 40, 0xFFE02020)));
    ASSERT_TRUE(edited.OpenImage(u"/photos/e.jpg", Filled(60, 40, 0xFF2020E0)));
    m_window.SetComparison(&edited, &original);
    PumpAndPaint();
    ASSERT_TRUE(m_window.IsComparing());
    // Derives all positions from the window's size, so the same checks serve both sizes. At 300 ×
    // 200, c is 150; the left picture starts at 11 + 69 / 2 = 45 and the right one at 162 + 67 / 2
    // = 195, both at row 33 + 116 / 2 = 91.
    const auto check = [&](int width, int height) {
        SCOPED_TRACE(width);
        const int c = width / 2;
        // Halves (11, 33, c − 10, h − 11) and (c + 12, 33, w − 11, h − 11); 60 × 40 stays 1:1.
        const RECT left { 11 + (c - 10 - 11 - 60) / 2, 33 + (height - 44 - 40) / 2, 0, 0 };
        const RECT right { c + 12 + (width - 11 - c - 12 - 60) / 2, left.top, 0, 0 };
        EXPECT_EQ(ShownColour(Hwnd(), left.left, left.top), 0xE02020u);
        EXPECT_EQ(ShownColour(Hwnd(), left.left + 59, left.top + 39), 0xE02020u);
        EXPECT_EQ(ShownColour(Hwnd(), left.left - 1, left.top), 0u);
        EXPECT_EQ(ShownColour(Hwnd(), right.left, right.top), 0x2020E0u);
        EXPECT_EQ(ShownColour(Hwnd(), right.left + 60, right.top + 5), 0u);
        EXPECT_EQ(ShownColour(Hwnd(), c, 5), 0x707070u);
        EXPECT_EQ(ShownColour(Hwnd(), 3, 3), 0xBABABAu);
        // A caption in the 12 rows above each picture, nothing dark further up.
        const RECT leftBand { left.left, left.top - 22, left.left + 60, left.top - 10 };
        const RECT rightBand { right.left, right.top - 22, right.left + 60, right.top - 10 };
        EXPECT_GT(CountIn(Hwnd(), leftBand, IsDark), 10);
        EXPECT_GT(CountIn(Hwnd(), rightBand, IsDark), 10);
        EXPECT_EQ(CountIn(Hwnd(), { left.left, 0, left.left + 60, left.top - 24 }, IsDark), 0);
    };
    check(300, 200);
    ::MoveWindow(Hwnd(), 0, 0, 420, 260, TRUE);
    // SetComparison is not called again, so the new positions must come from the window's handling
    // of its size change.
    PumpAndPaint();
    check(420, 260);
    // The comparison takes no input: the wheel does not reach a canvas.
    Send(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120));
    EXPECT_EQ(edited.GetZoomPercent(), 100);
    // Both canvases are locals of this test and die before TearDown destroys the window, so the
    // window has to let go of them here.
    m_window.SetWorkspace(nullptr);
}

TEST_F(CanvasPaintTest, TheCursorIsReportedInImagePixelsAndAsZeroWhenItLeaves)
{
    CursorReadOut readOut;
    UIInterfaceMgr::EditWindowParts parts;
    parts.toolInfo = &readOut;
    // The manager now leads to a local object, so the parts are cleared again before the test
    // returns.
    UIInterfaceMgr::SetEditWindowParts(parts);
    std::shared_ptr<CWorkspace> canvas = Show(Gradient(120, 90), 200, 160);
    // Clears the list before sending, so that an old position cannot pass for a new one; (-1, -1)
    // means that nothing was reported.
    const auto reported = [&](UINT message, LPARAM at) {
        readOut.positions.clear();
        ::SendMessageW(Hwnd(), message, 0, at);
        return readOut.positions.empty() ? POINT { -1, -1 } : readOut.positions.back();
    };
    POINT p = reported(WM_MOUSEMOVE, MAKELPARAM(50, 45)); // origin (40, 35) at 1:1
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 10);
    // Zooms in to 200 %, so the distance from the picture's origin has to be halved from here on.
    Send(WM_KEYDOWN, VK_ADD);
    const POINT o = canvas->GetImageOrigin();
    p = reported(WM_MOUSEMOVE, MAKELPARAM(21, 31));
    EXPECT_EQ(p.x, (21 - o.x) / 2);
    EXPECT_EQ(p.y, (31 - o.y) / 2);
    // Leaving the window reports a position too, (0, 0), and does not just stay silent: silence
    // would give -1 here.
    p = reported(WM_MOUSELEAVE, 0);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    UIInterfaceMgr::ClearEditWindowParts();
}

TEST_F(CanvasPaintTest, TheRightButtonTakesTheFocusAndOpensTheMenuAtItsScreenPoint)
{
    std::vector<POINT> opened;
    m_window.SetContextMenuHandler([&](POINT screen) { opened.push_back(screen); });
    Show(Gradient(40, 30), 200, 160);
    ::SetFocus(nullptr);
    Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(30, 40));
    EXPECT_EQ(::GetFocus(), Hwnd());
    ASSERT_EQ(opened.size(), 1u);
    // The message carries client coordinates, while the handler must receive screen coordinates.
    POINT expected { 30, 40 };
    ::ClientToScreen(Hwnd(), &expected);
    EXPECT_EQ(opened[0].x, expected.x);
    EXPECT_EQ(opened[0].y, expected.y);
    // Not on release, and not while the comparison shows.
    Send(WM_RBUTTONUP, 0, MAKELPARAM(30, 40));
    CWorkspace original;
    ASSERT_TRUE(original.OpenImage(u"/photos/o.jpg", Filled(8, 8, 0xFF000000)));
    m_window.SetComparison(m_canvas.get(), &original);
    Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(30, 40));
    // Still one: neither the release nor the press during the comparison added a second call.
    EXPECT_EQ(opened.size(), 1u);
    // `original` is a local, so the window must drop the comparison before it goes out of scope.
    m_window.SetWorkspace(nullptr);
}

TEST_F(CanvasPaintTest, TheStickersCloseButtonShowsThePackagesButtonAtRest)
{
    Show(Filled(150, 120, 0xFF204060), 200, 160);
    const ATL::CImage* image = XamlUi::ZipManager::GetInstance()->GetCImage(
        u"/Assets/Images/editor/sidebar/sticker/btn_sticker_close.png");
    ASSERT_NE(image, nullptr);
    // The image holds four square button states side by side; the loops read the first square, the
    // button at rest.
    const int side = image->GetWidth() / 4;
    ASSERT_EQ(side, image->GetHeight());
    // The window draws it only while a tool manager holds the canvas's tools.
    ASSERT_NE(m_window.GetToolManager(), nullptr);
    m_canvas->MoveCloseButton({ 60, 50, 60 + side, 50 + side });
    m_canvas->ShowCloseButton(true);
    ::InvalidateRect(Hwnd(), nullptr, FALSE);
    PumpAndPaint();
    int same = 0, opaque = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const COLORREF c = image->GetPixel(x, y);
            // Compare only where the picture covers the photo whole.
            const uint8_t* bits = static_cast<const uint8_t*>(image->GetBits()) + ptrdiff_t(y) * image->GetPitch() + x * 4;
            // Half-transparent pixels are mixed with the photo on screen and have no fixed colour
            // to compare. An image without alpha skips this test and is compared whole.
            if (image->GetBPP() == 32 && image->HasAlphaChannel() && bits[3] != 0xFF)
                continue;
            ++opaque;
            // COLORREF keeps red in its lowest byte, so the channels are put in the order
            // ShownColour uses.
            const uint32_t rgb = uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
            same += ShownColour(Hwnd(), 60 + x, 50 + y) == rgb;
        }
    // Without this a picture with hardly any opaque pixel would pass the equality below with
    // almost nothing compared.
    EXPECT_GT(opaque, side * side / 4);
    EXPECT_EQ(same, opaque);
    m_canvas->ShowCloseButton(false);
    ::InvalidateRect(Hwnd(), nullptr, FALSE);
    PumpAndPaint();
    // The photo's colour is back in the middle of the button, so hiding it repaints what was
    // underneath.
    EXPECT_EQ(ShownColour(Hwnd(), 60 + side / 2, 50 + side / 2), 0x204060u);
}

// An effect that tells how far it got, waits until released and then stops when cancelled.
class HeldEffect : public CStateEffectFunction {
public:
    explicit HeldEffect(CWorkspace* workspace)
        : CStateEffectFunction(workspace, u"held")
    {
    }
    // Runs on the queue's worker while the test thread waits in WaitReached. The reports decide
    // the outcome: a refused one ends the run with LTERR_USER_ABORT, and the pixels are touched
    // only after 50 was accepted.
    int ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress) override
    {
        if (!progress.Report(40))
            return LTERR_USER_ABORT;
        {
            std::unique_lock<std::mutex> hold(lock);
            // Set after 40 was reported, so a test that returns from WaitReached can rely on that
            // percentage.
            reached = true;
            wake.notify_all();
            // Waiting gives up the lock, so Release can take it. The condition also covers a
            // Release that came first: the run then does not stop at all.
            wake.wait(hold, [this] { return released; });
        }
        // The point where a run cancelled during the hold ends, before any pixel has changed.
        if (!progress.Report(50))
            return LTERR_USER_ABORT;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                image.Row(y)[x] ^= 0x00FFFFFF;
        return progress.Report(100) ? LT_SUCCESS : LTERR_USER_ABORT;
    }
    void WaitReached()
    {
        std::unique_lock<std::mutex> hold(lock);
        wake.wait(hold, [this] { return reached; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> hold(lock);
        released = true;
        wake.notify_all();
    }

private:
    std::mutex lock;
    std::condition_variable wake;
    // Both flags are guarded by `lock` and never set back, so one object holds a run once; after
    // Release later runs pass straight through.
    bool reached { false };
    bool released { false };
};

class PreviewProgressTest : public PackageTest {
protected:
    void SetUp() override
    {
        PackageTest::SetUp();
        // A failed ASSERT in the base's SetUp leaves only that function, so this one has to check
        // before it goes on.
        if (HasFatalFailure())
            return;
        RECT rect { 0, 0, 900, 700 };
        ASSERT_NE(m_edit.Create(nullptr, rect, u"edit", WS_POPUP | WS_VISIBLE), nullptr);
        const std::filesystem::path path = tempDir() / "photos" / "p.jpg";
        std::filesystem::create_directories(path.parent_path());
        WriteJpeg(path, 64, 48, 1);
        ASSERT_TRUE(m_edit.LoadPhoto(path.u16string()));
    }
    void CloseWindows() override
    {
        // A failed case must not leave the worker waiting: closing the window joins it.
        if (m_effect)
            m_effect->Release();
        if (m_edit.m_hWnd)
            m_edit.DestroyWindow();
    }
    HWND Canvas() { return m_edit.Canvas().m_hWnd; }
    // Pixels of the bottom strip of the canvas window where the box sits that are not the
    // canvas's grey.
    int BoxPixels()
    {
        RECT r {};
        ::GetClientRect(Canvas(), &r);
        // The place of the effect style's box, 163 wide and 33 high. The count means something
        // only while the photo does not reach into this strip.
        const int x0 = (r.right - 163) / 2;
        return CountIn(Canvas(), { x0, r.bottom - 43, x0 + 163, r.bottom - 10 }, [](uint32_t c) { return c != 0xBABABAu; });
    }
    // Reads the layer's own pixel and not the screen, so it tells whether an effect was committed
    // to the photo.
    uint32_t Pixel() { return *m_edit.GetWorkspace()->GetFirstLayerSurface()->GetPixel(5, 5); }

    // Shared with the fixture so that CloseWindows can release the effect when a case stops
    // half-way.
    std::shared_ptr<HeldEffect> m_effect;
    CImageEditWnd m_edit;
};

// Follows one preview from the held worker to the commit. The percentage is certain to be 40,
// because the effect has reported it and waits before the next report.
TEST_F(PreviewProgressTest, APreviewComputedAwayShowsItsPercentUntilItIsCommitted)
{
    const uint32_t original = Pixel();
    auto effect = m_effect = std::make_shared<HeldEffect>(m_edit.GetWorkspace());
    m_edit.QueueEffect(effect);
    effect->WaitReached();
    m_edit.ShowPreviewProgress();
    PumpAndPaint();
    EXPECT_EQ(m_edit.GetWorkspace()->GetProgress(), 40);
    EXPECT_EQ(m_edit.GetWorkspace()->GetProgressStyle(), CWorkspace::kProgressEffect);
    EXPECT_GT(BoxPixels(), 163 * 20);

    effect->Release();
    // The pixels are finished once the queue is idle; CommitFinishedPreviews then puts them into
    // the photo on the test's thread.
    m_edit.Queue().WaitIdle();
    m_edit.CommitFinishedPreviews();
    m_edit.ShowPreviewProgress();
    PumpAndPaint();
    // -1 stands for no progress, the state in which no box is drawn.
    EXPECT_EQ(m_edit.GetWorkspace()->GetProgress(), -1);
    // Inverted exactly once: an effect applied twice would give the original colours again.
    EXPECT_EQ(Pixel() & 0xFFFFFF, ~original & 0xFFFFFF);
    EXPECT_EQ(BoxPixels(), 0);
}

// Cancels while the worker is certainly still inside the effect, then lets it run on and checks
// that neither the photo nor the history has changed.
TEST_F(PreviewProgressTest, CancellingARunningPreviewStopsItAndTakesTheBoxAway)
{
    const uint32_t original = Pixel();
    const int opened = m_edit.GetHistoryManager()->GetPosition();
    auto effect = m_effect = std::make_shared<HeldEffect>(m_edit.GetWorkspace());
    m_edit.QueueEffect(effect);
    effect->WaitReached();
    m_edit.ShowPreviewProgress();
    ASSERT_EQ(m_edit.GetWorkspace()->GetProgress(), 40);

    // The panel's cancel: the box goes at once, while the effect has not yet reached the progress
    // check where it stops.
    m_edit.CancelFilter();
    PumpAndPaint();
    EXPECT_EQ(m_edit.GetWorkspace()->GetProgress(), -1);
    EXPECT_EQ(BoxPixels(), 0);
    // The queue has already given up the job, although its effect is still waiting on the worker.
    EXPECT_EQ(m_edit.Queue().GetActiveJob(), nullptr);
    effect->Release();
    m_edit.Queue().WaitIdle();
    // Called on purpose after a cancel: there must be no leftover result to commit.
    m_edit.CommitFinishedPreviews();
    EXPECT_EQ(Pixel(), original);
    EXPECT_EQ(m_edit.GetHistoryManager()->GetPosition(), opened);
}

// Inverts a shown-size copy at once and the whole photo only once released.
class HeldOnWholePhoto : public HeldEffect {
public:
    HeldOnWholePhoto(CWorkspace* workspace, int width)
        : HeldEffect(workspace)
        , m_width(width)
    {
    }
    int ApplyEffect(const imaging::PixelBuffer& image, const imaging::Progress& progress) override
    {
        // The width tells the passes apart: the whole photo goes through the held run, while any
        // other width counts as the shown-size copy and is inverted without waiting.
        if (image.width == m_width)
            return HeldEffect::ApplyEffect(image, progress);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                image.Row(y)[x] ^= 0x00FFFFFF;
        return LT_SUCCESS;
    }

private:
    // The full width of the photo; the shown-size copy must be narrower, or the first pass would
    // be held as well.
    int m_width;
};

class ShownSizePreviewTest : public PreviewProgressTest {
protected:
    void SetUp() override
    {
        PreviewProgressTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::filesystem::path path = tempDir() / "photos" / "large.jpg";
        WriteJpeg(path, 1200, 900, 1);
        ASSERT_TRUE(m_edit.LoadPhoto(path.u16string()));
        const SIZE shown = m_edit.GetWorkspace()->GetScaledImageSize();
        // The shown picture may have at most half the photo's 1,080,000 pixels, which is 540,000.
        // The cases below need a photo big enough for a shown-size preview first. The product is
        // taken in 64 bits so that it cannot overflow.
        ASSERT_LE(int64_t(shown.cx) * shown.cy * 2, 1200 * 900);
    }
};

// Checks the two passes apart. The whole-photo pass starts only with the first commit: were it
// queued earlier, the WaitIdle before that commit would never return, as nothing has released the
// effect yet.
TEST_F(ShownSizePreviewTest, TheShownSizeComesFirstAndTheWholePhotoFollowsWithoutABox)
{
    CWorkspace* canvas = m_edit.GetWorkspace();
    const uint32_t original = Pixel();
    auto effect = m_effect = std::make_shared<HeldOnWholePhoto>(canvas, 1200);
    m_edit.QueueEffect(effect);
    m_edit.Queue().WaitIdle();
    // True here while the whole photo is still to be computed; the second commit below returns
    // false.
    ASSERT_TRUE(m_edit.CommitFinishedPreviews());
    ASSERT_NE(canvas->GetPreviewPicture(), nullptr);
    effect->WaitReached();
    m_edit.ShowPreviewProgress();
    PumpAndPaint();
    // The small picture is up and the photo is still the original.
    EXPECT_EQ(canvas->GetProgress(), -1);
    EXPECT_EQ(BoxPixels(), 0);
    ASSERT_NE(m_edit.Queue().GetActiveJob(), nullptr);
    EXPECT_TRUE(m_edit.Queue().GetActiveJob()->IsRefining());
    // The shown-size result is kept as a separate picture and does not touch the layer.
    EXPECT_EQ(Pixel(), original);
    RECT client {};
    ::GetClientRect(Canvas(), &client);
    const POINT origin = canvas->GetImageOrigin();
    const uint32_t shownPixel = *canvas->GetPreviewPicture()->GetPixel(20, 20);
    // The preview picture is drawn without scaling from the image's origin, so its pixel (20, 20)
    // lies 20 pixels in from there.
    EXPECT_EQ(ShownColour(Canvas(), origin.x + 20, origin.y + 20), shownPixel & 0xFFFFFF);

    effect->Release();
    m_edit.Queue().WaitIdle();
    EXPECT_FALSE(m_edit.CommitFinishedPreviews());
    EXPECT_EQ(canvas->GetPreviewPicture(), nullptr);
    EXPECT_EQ(Pixel() & 0xFFFFFF, ~original & 0xFFFFFF);
}

// The picture has to go with the cancel itself, while the whole-photo pass is still held; the run
// that ends later must not bring it back or change the photo.
TEST_F(ShownSizePreviewTest, CancellingWhileTheWholePhotoIsComputedTakesThePictureAway)
{
    CWorkspace* canvas = m_edit.GetWorkspace();
    const uint32_t original = Pixel();
    const int opened = m_edit.GetHistoryManager()->GetPosition();
    auto effect = m_effect = std::make_shared<HeldOnWholePhoto>(canvas, 1200);
    m_edit.QueueEffect(effect);
    m_edit.Queue().WaitIdle();
    ASSERT_TRUE(m_edit.CommitFinishedPreviews());
    effect->WaitReached();
    m_edit.CancelFilter();
    EXPECT_EQ(canvas->GetPreviewPicture(), nullptr);
    effect->Release();
    m_edit.Queue().WaitIdle();
    EXPECT_FALSE(m_edit.CommitFinishedPreviews());
    EXPECT_EQ(Pixel(), original);
    EXPECT_EQ(m_edit.GetHistoryManager()->GetPosition(), opened);
}

TEST_F(ShownSizePreviewTest, ANewerSettingKeepsThePictureAndApplyRecordsTheWholePhoto)
{
    CWorkspace* canvas = m_edit.GetWorkspace();
    // A copy, because ApplyFilter changes the layer and the untouched pixels are needed again for
    // the comparison.
    const std::unique_ptr<CSurface> original = canvas->GetFirstLayerSurface()->Clone();
    const int opened = m_edit.GetHistoryManager()->GetPosition();
    m_edit.PreviewSharpen(40);
    m_edit.Queue().WaitIdle();
    ASSERT_TRUE(m_edit.CommitFinishedPreviews());
    ASSERT_NE(canvas->GetPreviewPicture(), nullptr);
    // Until the newer setting's own picture comes, the last one stays (no flash of the photo).
    m_edit.PreviewSharpen(80);
    EXPECT_NE(canvas->GetPreviewPicture(), nullptr);
    m_edit.ApplyFilter();
    EXPECT_EQ(canvas->GetPreviewPicture(), nullptr);
    // One step for the applied setting; the two previews have added none of their own.
    EXPECT_EQ(m_edit.GetHistoryManager()->GetPosition(), opened + 1);

    // The same step on the canvas's thread over the same photo: the same pixels, bit for bit.
    CWorkspace direct;
    ASSERT_TRUE(direct.OpenImage(u"/direct.jpg", original->Clone()));
    // Builds the same setting without the edit window, as a property from the factory with the
    // value 80. The reference cast throws if the property is not a range, so a wrong type cannot
    // go unnoticed.
    std::shared_ptr<CEffectItem> property(EffectItemFactory::GetInstance().Create(107));
    ASSERT_TRUE(dynamic_cast<CRangeProperty&>(*property).SetValue(80));
    const bool record = true, redraw = false;
    direct.PushHistory(EffectItemFactory::GetInstance().CreateEffect(107, &direct, property), &record, &redraw);
    const CSurface& edited = *canvas->GetFirstLayerSurface();
    const CSurface& expected = *direct.GetFirstLayerSurface();
    ASSERT_EQ(edited.GetWidth(), expected.GetWidth());
    ASSERT_EQ(edited.GetHeight(), expected.GetHeight());
    int differing = 0, changed = 0;
    for (int y = 0; y < edited.GetHeight(); ++y)
        for (int x = 0; x < edited.GetWidth(); ++x) {
            differing += *edited.GetPixel(x, y) != *expected.GetPixel(x, y);
            changed += *edited.GetPixel(x, y) != *original->GetPixel(x, y);
        }
    // No difference shows that the step used 80 and not the earlier 40, and that it was computed
    // on the whole photo and not scaled up from the preview.
    EXPECT_EQ(differing, 0);
    // Guards the check above, which would also hold if neither side had changed anything.
    EXPECT_GT(changed, 0);
}

} // namespace
} // namespace editor::test

namespace editor::test {
namespace {

// Adds nothing to the fixture; it gives the clipboard case a suite name of its own with the same
// window and photo.
class EditCanvasTest : public PreviewProgressTest { };

// Replaces the photo by three pixels, two opaque and one transparent, so that the mixing with
// white shows in a single row. With one row it does not matter whether the bitmap is stored
// top-down or bottom-up.
TEST_F(EditCanvasTest, TheClipboardGetsTheCanvasOverWhite)
{
    auto picture = std::make_unique<CSurface>(3, 1);
    *picture->GetPixel(0, 0) = 0xFF0000FFu; // opaque blue
    *picture->GetPixel(1, 0) = 0xFF00FF00u; // opaque green
    *picture->GetPixel(2, 0) = 0x00000000u; // transparent
    const bool redraw = true;
    m_edit.GetWorkspace()->ReplaceLayer(0, std::make_unique<CBitmapLayer>(std::move(picture)), &redraw);
    m_edit.CopyToClipboard();

    ASSERT_TRUE(::OpenClipboard(nullptr));
    // The handle stays the clipboard's property: it is locked for reading and unlocked, but not
    // freed.
    HANDLE dib = ::GetClipboardData(CF_DIB);
    ASSERT_NE(dib, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(::GlobalLock(dib));
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes, sizeof header);
    std::vector<uint32_t> row(3);
    // Copies the pixels only when the header fits three 32-bit pixels a row, so another format
    // does not lead to a wrong read.
    if (header.biWidth == 3 && header.biBitCount == 32)
        std::memcpy(row.data(), bytes + header.biSize, 3 * 4);
    ::GlobalUnlock(dib);
    ::CloseClipboard();
    // Checked only now, so that a wrong format does not leave the memory locked and the clipboard
    // open for later tests.
    ASSERT_EQ(header.biWidth, 3);
    ASSERT_EQ(header.biBitCount, 32);
    // Allows 2 steps a channel for rounding and ignores the top byte, which carries no colour.
    const auto near = [](uint32_t bgra, int r, int g, int b) {
        return std::abs(int((bgra >> 16) & 0xFF) - r) <= 2 && std::abs(int((bgra >> 8) & 0xFF) - g) <= 2
            && std::abs(int(bgra & 0xFF) - b) <= 2;
    };
    EXPECT_TRUE(near(row[0], 0, 0, 255)) << std::hex << row[0];
    EXPECT_TRUE(near(row[1], 0, 255, 0)) << std::hex << row[1];
    // The transparent pixel has black colour channels, so a copy that merely dropped alpha would
    // give black here and not white.
    EXPECT_TRUE(near(row[2], 255, 255, 255)) << std::hex << row[2];
}

} // namespace
} // namespace editor::test
