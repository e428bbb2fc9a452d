#include "core/layers/CVirtualBaseLayer.h"
#include "core/frame/CVirtualFrame.h"
#include "ViewerTestSupport.h"
#include "wingdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace viewer;

namespace {

using namespace viewertest;

std::vector<std::string> g_log;

// Records what reaches it as "name event x,y" and paints itself in one colour.
class LogLayer : public CVirtualBaseLayer {
public:
    LogLayer(std::string name, RECT rect, COLORREF colour, int consume = 1, IVirtualBaseLayer* owner = nullptr)
        : CVirtualBaseLayer(owner)
        , m_name(std::move(name))
        , m_colour(colour)
        , m_consume(consume)
    {
        SetRect(rect.left, rect.top, rect.right, rect.bottom);
    }
    int OnLButtonDown(UINT, int x, int y) override { return Log("down", x, y); }
    int OnLButtonUp(UINT, int x, int y) override { return Log("up", x, y); }
    int OnMouseMove(UINT, int x, int y) override { return Log("move", x, y); }
    int OnRButtonUp(UINT, int x, int y) override { return Log("rup", x, y); }
    int OnLButtonDblClk(UINT, int x, int y) override { return Log("dbl", x, y); }
    int OnSetCursor(WPARAM, int hit, int mouse) override { return Log("cursor", hit, mouse); }
    int OnMouseEnter() override { return Log("enter"); }
    int OnMouseLeave() override { return Log("leave"); }
    void OnDraw(HDC dc) override
    {
        HBRUSH brush = CreateSolidBrush(m_colour);
        const RECT all { 0, 0, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top };
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }

private:
    int Log(const char* event, int x = -1, int y = -1)
    {
        std::string text = m_name + " " + event;
        if (x != -1)
            text += " " + std::to_string(x) + "," + std::to_string(y);
        g_log.push_back(text);
        return m_consume;
    }
    std::string m_name;
    COLORREF m_colour;
    int m_consume;
};

class VirtualFrameTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        g_log.clear();
        m_window = MakeTestWindow();
        ShowWindow(m_window, SW_SHOW);
        m_frame.AttachWindow(m_window);
        m_frame.AddLayer(&m_back);
        m_frame.AddLayer(&m_front);
    }
    void TearDown() override
    {
        m_frame.RemoveLayer(&m_front);
        m_frame.RemoveLayer(&m_back);
        m_frame.AttachWindow(nullptr);
        DestroyWindow(m_window);
        ViewerTest::TearDown();
    }
    int Send(UINT message, int x, int y, HWND window = nullptr)
    {
        return m_frame.RouteMessage(window ? window : m_window, message, 0, MAKELPARAM(x, y));
    }
    std::vector<std::string> Log() { return std::exchange(g_log, {}); }

    HWND m_window { nullptr };
    CVirtualFrame m_frame;
    LogLayer m_back { "back", { 0, 0, 100, 100 }, RGB(255, 0, 0) };
    LogLayer m_front { "front", { 50, 50, 80, 80 }, RGB(0, 0, 255) };
};

TEST_F(VirtualFrameTest, MovesEnterTheNewestLayerUnderThePointAndLeaveOnExit)
{
    EXPECT_EQ(Send(WM_MOUSEMOVE, 60, 70), 0);
    EXPECT_EQ(Log(), (std::vector<std::string> { "front enter", "front move 10,20" }));
    // Out of the hover layer: that move only ends the hover.
    Send(WM_MOUSEMOVE, 20, 20);
    EXPECT_EQ(Log(), (std::vector<std::string> { "front leave" }));
    Send(WM_MOUSEMOVE, 20, 20);
    EXPECT_EQ(Log(), (std::vector<std::string> { "back enter", "back move 20,20" }));
    // A message of another window reaches nobody.
    const HWND other = MakeTestWindow();
    EXPECT_EQ(Send(WM_MOUSEMOVE, 60, 60, other), 0);
    EXPECT_EQ(Send(WM_RBUTTONUP, 60, 60, other), 0);
    EXPECT_TRUE(Log().empty());
    DestroyWindow(other);
}

TEST_F(VirtualFrameTest, HiddenLayersHearTheMouseOnlyWithOpacity)
{
    m_front.SetVisible(0);
    Send(WM_MOUSEMOVE, 60, 60);
    EXPECT_EQ(Log(), (std::vector<std::string> { "front enter", "front move 10,10" }));
    m_frame.OnMouseLeave();
    Log();
    m_front.SetOpacity(0);
    Send(WM_MOUSEMOVE, 60, 60);
    EXPECT_EQ(Log(), (std::vector<std::string> { "back enter", "back move 60,60" }));
    // Clicks never reach a hidden layer.
    EXPECT_EQ(Send(WM_RBUTTONUP, 60, 60), 1);
    EXPECT_EQ(Log(), (std::vector<std::string> { "back rup 60,60" }));
}

TEST_F(VirtualFrameTest, ButtonUpNeedsADownAndThenReachesEveryLayerUnderThePoint)
{
    EXPECT_EQ(Send(WM_LBUTTONUP, 60, 60), 0);
    EXPECT_TRUE(Log().empty());
    Send(WM_LBUTTONDOWN, 60, 60);
    EXPECT_EQ(Log(), (std::vector<std::string> { "front down 10,10" }));
    Send(WM_LBUTTONUP, 60, 60);
    EXPECT_EQ(Log(), (std::vector<std::string> { "front up 10,10", "back up 60,60" }));
}

TEST_F(VirtualFrameTest, TheCaptureLayerAloneGetsMovesAndTheUpEvenOutside)
{
    m_frame.SetCaptureLayer(&m_front);
    Send(WM_MOUSEMOVE, 5, 5);
    Send(WM_LBUTTONUP, 5, 5);
    EXPECT_EQ(Log(), (std::vector<std::string> { "front move -45,-45", "front up -45,-45" }));
    // Removing a layer that is not in the list still forgets it as hover and capture layer.
    LogLayer stranger { "stranger", { 0, 0, 1, 1 }, 0 };
    m_frame.SetHoverLayer(&stranger);
    m_frame.SetCaptureLayer(&stranger);
    m_frame.RemoveLayer(&stranger);
    EXPECT_EQ(m_frame.GetHoverLayer(), nullptr);
    EXPECT_EQ(m_frame.GetCaptureLayer(), nullptr);
    EXPECT_EQ(m_frame.LayerCount(), 2u);
}

// Double clicks, right-button ups and downs go newest first until a layer takes them; the
// cursor goes to the layers under the pointer the same way; a layer let through passes on.
TEST_F(VirtualFrameTest, ClicksAndTheCursorStopAtTheFirstLayerThatTakesThem)
{
    LogLayer glass { "glass", { 50, 50, 80, 80 }, 0, 0 };
    m_frame.AddLayer(&glass);
    struct Case {
        const char* name;
        UINT message;
        int x, y;
        int answer;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        { "double click through the glass", WM_LBUTTONDBLCLK, 60, 60, 1, { "glass dbl 10,10", "front dbl 10,10" } },
        { "double click beside the front", WM_LBUTTONDBLCLK, 10, 90, 1, { "back dbl 10,90" } },
        { "double click outside every layer", WM_LBUTTONDBLCLK, 150, 150, 0, {} },
        { "right up at the front's edge", WM_RBUTTONUP, 50, 50, 1, { "glass rup 0,0", "front rup 0,0" } },
        { "right up just past it", WM_RBUTTONUP, 80, 80, 1, { "back rup 80,80" } },
        { "down through the glass", WM_LBUTTONDOWN, 79, 79, 0, { "glass down 29,29", "front down 29,29" } },
        { "a right double click is no layer's", WM_RBUTTONDBLCLK, 60, 60, 0, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Send(c.message, c.x, c.y), c.answer);
        EXPECT_EQ(Log(), c.log);
    }
    // The cursor: the pointer over the glass and the front; the hit code and the mouse message
    // reach the layers.
    POINT at { 60, 60 };
    ClientToScreen(m_window, &at);
    SetCursorPos(at.x, at.y);
    EXPECT_EQ(m_frame.RouteMessage(
                  m_window, WM_SETCURSOR, reinterpret_cast<WPARAM>(m_window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
        1);
    EXPECT_EQ(Log(), (std::vector<std::string> { "glass cursor 1,512", "front cursor 1,512" }));
    // A hidden layer sets no cursor.
    m_front.SetVisible(0);
    EXPECT_EQ(m_frame.RouteMessage(m_window, WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 1);
    EXPECT_EQ(Log(), (std::vector<std::string> { "glass cursor 1,512", "back cursor 1,512" }));
    m_front.SetVisible(1);
    m_frame.RemoveLayer(&glass);
}

// A control of a toolbar that is the hover layer hears the moves over its toolbar in client
// coordinates; the toolbar itself hears nothing of them.
TEST_F(VirtualFrameTest, TheHoveredControlOfALayerHearsTheMovesOverItsOwner)
{
    LogLayer button { "button", { 55, 55, 65, 65 }, 0, 1, &m_front };
    m_frame.SetHoverLayer(&button);
    Send(WM_MOUSEMOVE, 60, 62);
    EXPECT_EQ(Log(), (std::vector<std::string> { "button move 60,62" }));
    EXPECT_EQ(m_frame.GetHoverLayer(), &button);
    m_frame.ClearHoverLayer();
}

// The base layer's own drawing: its cached picture is copied where it meets the asked rectangle,
// to (0, 0) for its own surface and at the offset into another's; nothing while hidden.
TEST(VirtualBaseLayer, DrawCopiesTheCachedPartThatMeetsTheRectangle)
{
    struct Cached : CVirtualBaseLayer {
        void Fill()
        {
            m_surface.Create(nullptr, 20, 10);
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 20; ++x)
                    static_cast<DWORD*>(m_surface.Bits())[y * 20 + x] = static_cast<DWORD>(x << 8 | y);
        }
    } layer;
    layer.SetRect(100, 50, 120, 60);
    layer.Fill();
    DibSurface target;
    target.Create(nullptr, 30, 30);
    const auto pixel = [&](int x, int y) { return target.Pixels()[y * 30 + x] & 0xFFFFFF; };
    const auto clear = [&] {
        DWORD* bits = static_cast<DWORD*>(target.Bits());
        std::fill(bits, bits + 30 * 30, 0xABCDEFu);
    };
    clear();
    // Another's surface: the rectangle (110, 55)-(140, 85) meets the layer at (110, 55)-(120, 60).
    layer.Draw(nullptr, target.GetDC(), 110, 55, 140, 85, 1);
    EXPECT_EQ(pixel(0, 0), static_cast<DWORD>(10 << 8 | 5));
    EXPECT_EQ(pixel(9, 4), static_cast<DWORD>(19 << 8 | 9));
    EXPECT_EQ(pixel(10, 4), 0xABCDEFu);
    EXPECT_EQ(pixel(0, 5), 0xABCDEFu);
    clear();
    // A rectangle starting left of the layer: the part goes to its offset in the rectangle.
    layer.Draw(nullptr, target.GetDC(), 95, 50, 125, 80, 1);
    EXPECT_EQ(pixel(4, 0), 0xABCDEFu);
    EXPECT_EQ(pixel(5, 0), 0u);
    EXPECT_EQ(pixel(24, 9), static_cast<DWORD>(19 << 8 | 9));
    clear();
    // Its own surface: to (0, 0) whatever the rectangle.
    layer.Draw(&layer, target.GetDC(), 95, 50, 125, 80, 1);
    EXPECT_EQ(pixel(0, 0), 0u);
    EXPECT_EQ(pixel(19, 9), static_cast<DWORD>(19 << 8 | 9));
    clear();
    layer.Draw(nullptr, target.GetDC(), 95, 50, 125, 80, 0);
    layer.SetVisible(0);
    layer.Draw(nullptr, target.GetDC(), 95, 50, 125, 80, 1);
    EXPECT_EQ(pixel(5, 0), 0xABCDEFu) << "not enabled, then hidden: nothing drawn";
}

// Marking a layer for redraw marks its parents too, only when asked and only for 1.
TEST(VirtualBaseLayer, RedrawMarksReachTheParentsOnlyWhenAsked)
{
    CVirtualBaseLayer top, middle, leaf;
    middle.SetParentLayer(&top);
    leaf.SetParentLayer(&middle);
    for (IVirtualBaseLayer* layer : { &top, &middle, &leaf })
        layer->SetRedrawFlag(0);
    SetDirty(&leaf, 1, 0);
    EXPECT_EQ(
        std::vector<int>({ top.GetRedraw(), middle.GetRedraw(), leaf.GetRedraw() }), std::vector<int>({ 0, 0, 1 }));
    SetDirty(&leaf, 1, 1);
    EXPECT_EQ(
        std::vector<int>({ top.GetRedraw(), middle.GetRedraw(), leaf.GetRedraw() }), std::vector<int>({ 1, 1, 1 }));
    SetDirty(&leaf, 0, 1);
    EXPECT_EQ(
        std::vector<int>({ top.GetRedraw(), middle.GetRedraw(), leaf.GetRedraw() }), std::vector<int>({ 1, 1, 0 }));
}

TEST_F(VirtualFrameTest, PaintingComposesOldestFirstAtTheClientSize)
{
    HDC dc = GetDC(m_window);
    m_frame.Paint(dc, nullptr);
    ReleaseDC(m_window, dc);
    const DibSurface& surface = m_frame.Surface();
    ASSERT_TRUE(surface.IsValid());
    RECT client {};
    GetClientRect(m_window, &client);
    EXPECT_EQ(surface.Width(), client.right);
    const auto pixel = [&](int x, int y) { return surface.Pixels()[y * surface.Width() + x] & 0xFFFFFF; };
    EXPECT_EQ(pixel(10, 10), 0xFF0000u); // back: red (BGRA)
    EXPECT_EQ(pixel(60, 60), 0x0000FFu); // front drawn last: blue
    EXPECT_EQ(pixel(90, 90), 0xFF0000u);
    // After a resize the next paint makes the surface again at the new size.
    SetWindowPos(m_window, nullptr, 0, 0, 60, 40, SWP_NOMOVE | SWP_NOZORDER);
    dc = GetDC(m_window);
    m_frame.Paint(dc, nullptr);
    ReleaseDC(m_window, dc);
    GetClientRect(m_window, &client);
    EXPECT_EQ(m_frame.Surface().Width(), client.right);
    EXPECT_EQ(m_frame.Surface().Height(), client.bottom);
    // A hidden window is not painted.
    ShowWindow(m_window, SW_HIDE);
    SetWindowPos(m_window, nullptr, 0, 0, 30, 30, SWP_NOMOVE | SWP_NOZORDER);
    dc = GetDC(m_window);
    m_frame.PaintIfVisible(dc, nullptr);
    ReleaseDC(m_window, dc);
    EXPECT_NE(m_frame.Surface().Width(), 30);
}

} // namespace

namespace {

TEST(DibSurface, MakesTopDownSurfacesOfAnySignedSizeAndDepth)
{
    struct Case {
        int width, height, bits;
        bool made;
        int rowBytes;
    };
    const Case cases[] = {
        { 3, 2, 32, true, 12 },
        { -3, -2, 32, true, 12 },
        { 3, -2, 24, true, 12 }, // 9 bytes of pixels, rounded up to whole 4-byte units
        { 4, 2, 24, true, 12 },
        { 5, 1, 16, true, 12 },
        { 5, 1, 8, false, 0 },
        { 0, 2, 32, false, 0 },
        { 3, 2, 12, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.bits));
        DibSurface surface;
        EXPECT_EQ(surface.Create(nullptr, c.width, c.height, c.bits), c.made);
        EXPECT_EQ(surface.IsValid(), c.made);
        EXPECT_EQ(surface.RowBytes(), c.rowBytes);
        if (!c.made) {
            EXPECT_EQ(surface.Bits(), nullptr);
            EXPECT_FALSE(surface.Release());
            continue;
        }
        EXPECT_EQ(surface.Width(), std::abs(c.width));
        EXPECT_EQ(surface.Height(), std::abs(c.height));
        EXPECT_EQ(surface.BitsPerPixel(), c.bits);
        EXPECT_EQ(surface.ByteLength(), size_t(c.rowBytes) * std::abs(c.height));
        const auto* bytes = static_cast<const uint8_t*>(surface.Bits());
        EXPECT_TRUE(std::all_of(bytes, bytes + surface.ByteLength(), [](uint8_t b) { return b == 0; }));
        EXPECT_TRUE(surface.Release());
        EXPECT_FALSE(surface.Release());
    }
}

TEST(DibSurface, ClearsAndCopiesFromItsOriginToATarget)
{
    DibSurface source;
    DibSurface target;
    ASSERT_TRUE(source.Create(nullptr, -4, -3));
    ASSERT_TRUE(target.Create(nullptr, 10, 10));
    // Rows run top down: the first row in memory is the top one.
    SetPixel(source.GetDC(), 0, 0, RGB(255, 0, 0));
    EXPECT_EQ(source.Pixels()[0] & 0xFFFFFF, 0xFF0000u);
    SetPixel(source.GetDC(), 3, 2, RGB(0, 0, 255));
    EXPECT_EQ(source.Pixels()[2 * 4 + 3] & 0xFFFFFF, 0x0000FFu);

    EXPECT_TRUE(source.BlitTo(target.GetDC(), 5, 6, 4, 3));
    EXPECT_EQ(GetPixel(target.GetDC(), 5, 6), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(target.GetDC(), 8, 8), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(target.GetDC(), 4, 6), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(target.GetDC(), 9, 9), RGB(0, 0, 0));
    EXPECT_FALSE(source.BlitTo(nullptr, 0, 0, 4, 3));

    source.Clear();
    EXPECT_EQ(source.Pixels()[0], 0u);
    EXPECT_EQ(source.Pixels()[11], 0u);
    source.Release();
    EXPECT_FALSE(source.BlitTo(target.GetDC(), 0, 0, 4, 3));
}

} // namespace
