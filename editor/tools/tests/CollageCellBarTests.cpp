#include "ToolFixture.h"

#include "DragScript.h"

#include "content/bitmap/CZPGdiplusBitmap.h"
#include "tools/canvas/ToolManager.h"
#include "tools/collage/CLayoutCell.h"
#include "tools/collage/CLayoutProperty.h"
#include "tools/collage/CLayoutTool.h"
#include "tools/collage/CZPBitmapLayoutBarWnd.h"
#include "tools/collage/LayoutTemplate.h"
#include "winutf.h"
#include "xamlui/ZipManager.h"

#include "gdiplus.h"
#include "usertest_paint.h"
#include "WindowPump.h"
#include "wingdi.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace skin;

using namespace content;

namespace editor::tools::test {
namespace {

using Bar = CZPBitmapLayoutBarWnd;

class CollageCellBarTest : public ToolTest {
protected:
    CollageCellBarTest()
    {
        SetLayoutTemplateFolder(win32::FromUtf8(GLIMMORA_LAYOUT_TEMPLATES));
        XamlUi::ZipManager::ReleaseInstance();
        EXPECT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(GLIMMORA_PACKAGE_DIR u"/GlimmoraApp.zip"));
        CLayoutCellProperty::Default() = CLayoutCellProperty {};
        canvas = std::make_unique<CWorkspace>();
        canvas->OpenImage(u"/photos/collage.png", MakeFilled(400, 300, 0));
        canvas->SetClientSize(800, 600);
        host = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    }
    ~CollageCellBarTest() override
    {
        SetLayoutTemplateFolder(u"");
        manager.reset();
        barObject.reset();
        DestroyWindow(host);
        XamlUi::ZipManager::ReleaseInstance();
    }

    std::u16string Photo(const char* name, int width, int height)
    {
        auto surface = MakeFilled(width, height, kBlue);
        CLSID png {};
        EXPECT_TRUE(CZPGdiplusBitmap::EncoderFor(75, &png));
        const std::u16string path = win32::FromUtf8((root() / name).string());
        ToGdiplusBitmap(*surface)->Save(path.c_str(), &png);
        return path;
    }

    // A two-cell collage (left cell: a 400 × 300 photo, right: `second`) driven by the bar.
    CLayoutTool* Start(Bar& bar, const std::u16string& second, HWND canvasWindow = nullptr)
    {
        std::vector<std::u16string> photos { Photo("big.png", 400, 300) };
        if (!second.empty())
            photos.push_back(second);
        auto* tool = new CLayoutTool(canvas.get(), u"2\\layout_0.json", photos);
        tool->SetCellBar(&bar);
        bar.SetCanvasWindow(host);
        manager = std::make_unique<ToolManager>(*canvas, canvasWindow);
        manager->AddTool(tool);
        return tool;
    }

    Bar& MakeBar()
    {
        barObject = std::make_unique<Bar>(canvas.get());
        return *barObject;
    }
    void Click(POINT point)
    {
        manager->OnLButtonDown(MK_LBUTTON, point);
        manager->OnLButtonUp(0, point);
    }

    static void Command(Bar& bar, int id) { bar.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

    HWND host { nullptr };
    std::unique_ptr<Bar> barObject; // outlives the tool that points at it
    std::unique_ptr<ToolManager> manager;
};

TEST_F(CollageCellBarTest, TheBarSitsCentredFifteenPixelsBelowTheTop)
{
    // The background picture is 224 × 33.
    struct Case {
        RECT client;
        const char* bar;
    } cases[] = {
        { { 0, 0, 800, 600 }, "288,15,512,48" },
        { { 0, 0, 225, 50 }, "0,15,224,48" },
        { { 0, 0, 223, 50 }, "-1,15,223,48" },
        { { 0, 10, 24, 40 }, "-100,25,124,58" },
    };
    for (const Case& c : cases) {
        RECT r {};
        ASSERT_TRUE(Bar::GetBarRect(c.client, &r));
        EXPECT_EQ(RectText(r), c.bar);
    }
}

TEST_F(CollageCellBarTest, TheBarMovesBelowTheButtonsItWouldCover)
{
    const RECT place { 288, 15, 512, 48 };
    struct Case {
        const char* name;
        RECT buttons;
        const char* bar;
    } cases[] = {
        { "no buttons", { 0, 0, 0, 0 }, "288,15,512,48" },
        { "under the bar's middle", { 380, 21, 422, 40 }, "288,43,512,76" },
        { "one pixel under its right edge", { 511, 21, 553, 40 }, "288,43,512,76" },
        { "touching its right edge", { 512, 21, 554, 40 }, "288,15,512,48" },
        { "touching its left edge", { 246, 21, 288, 40 }, "288,15,512,48" },
        { "one row under its bottom", { 300, 47, 342, 66 }, "288,69,512,102" },
        { "just below it", { 300, 48, 342, 67 }, "288,15,512,48" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(RectText(Bar::PlaceClearOf(place, c.buttons)), c.bar) << c.name;
}

// Two cells side by side: the left cell's buttons sit at the canvas's middle, under the bar's
// usual place. Painted as current, the cell moves the bar off them, and the bar comes back to
// the top for the right cell.
TEST_F(CollageCellBarTest, TheCurrentCellsButtonsStayClickable)
{
    // The collage fills the canvas window, its top cells at the window's top.
    canvas->OpenImage(u"/photos/wide.png", MakeFilled(760, 560, 0));
    canvas->SetClientSize(800, 600);
    Bar& bar = MakeBar();
    CLayoutTool* tool = Start(bar, Photo("second.png", 300, 400));
    tool->SetWindow(host);
    CLayoutCell& left = *tool->GetCells()[0];
    CLayoutCell& right = *tool->GetCells()[1];
    const auto centre = [](const RECT& r) { return POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 }; };
    const auto barRect = [&] {
        RECT r {};
        bar.GetWindowRect(&r);
        ::MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    RECT usual {};
    RECT client {};
    ::GetClientRect(host, &client);
    ASSERT_TRUE(Bar::GetBarRect(client, &usual));
    HDC dc = CreateCompatibleDC(nullptr);

    Click(centre(left.GetInnerScreenRect()));
    ASSERT_EQ(tool->GetCurrentCell(), &left);
    const RECT move = left.GetMoveButtonRect(), close = left.GetCloseButtonRect();
    RECT overlap {};
    ASSERT_TRUE(IntersectRect(&overlap, &usual, &move)) << "the usual place covers the move button";
    tool->PaintSelection(dc, false);
    const RECT moved = barRect();
    EXPECT_FALSE(IntersectRect(&overlap, &moved, &move));
    EXPECT_FALSE(IntersectRect(&overlap, &moved, &close));
    EXPECT_EQ(moved.left, usual.left);
    EXPECT_EQ(moved.top, std::max(move.bottom, close.bottom) + Bar::kClearGap);
    for (POINT p : { centre(move), centre(close) })
        EXPECT_EQ(::ChildWindowFromPointEx(host, p, CWP_SKIPINVISIBLE), host) << "no bar over the button";
    // A picture of the whole collage has no buttons on screen: the bar stays.
    tool->PaintSelection(dc, true);
    EXPECT_EQ(RectText(barRect()), RectText(moved));

    Click(centre(right.GetInnerScreenRect()));
    ASSERT_EQ(tool->GetCurrentCell(), &right);
    tool->PaintSelection(dc, false);
    EXPECT_EQ(RectText(barRect()), RectText(usual));
    DeleteDC(dc);
}

TEST_F(CollageCellBarTest, ACellWithAPhotoShowsTheBarWithItsZoomRange)
{
    Bar& bar = MakeBar();
    CLayoutTool* tool = Start(bar, u"");
    EXPECT_EQ(bar.m_hWnd, nullptr);
    Click({ 300, 300 });
    ASSERT_NE(bar.m_hWnd, nullptr);
    EXPECT_TRUE(bar.IsWindowVisible());
    EXPECT_EQ(::GetParent(bar.m_hWnd), host);
    char16_t text[32] {};
    ::GetWindowTextW(bar.m_hWnd, text, 32);
    EXPECT_EQ(std::u16string(text), u"LayoutBar");
    RECT r {};
    bar.GetWindowRect(&r);
    EXPECT_EQ(RectText(r), "288,15,512,48");

    const CLayoutCellProperty& p = tool->GetCells()[0]->GetProperty();
    ASSERT_TRUE(p.IsZoomRangeValid());
    EXPECT_EQ(bar.Slider().GetRangeMin(), p.zoomMin);
    EXPECT_EQ(bar.Slider().GetRangeMax(), 400);
    EXPECT_EQ(bar.Slider().GetPos(), p.zoomMin);
    EXPECT_TRUE(bar.Slider().IsWindowEnabled());
    EXPECT_TRUE(bar.PlusButton().IsWindowEnabled());

    // The empty right cell hides it; the left one shows the same window again.
    Click({ 500, 300 });
    EXPECT_FALSE(bar.IsWindowVisible());
    HWND first = bar.m_hWnd;
    Click({ 300, 300 });
    EXPECT_TRUE(bar.IsWindowVisible());
    EXPECT_EQ(bar.m_hWnd, first);
}

// The canvas paints its whole client area, its children's too: whenever it repaints, the bar and
// every control on it are painted again over it.
// The photo-edit window's canvas clips its children; it paints its whole client red here, so a
// control the canvas or the bar painted over would show red.
TEST_F(CollageCellBarTest, TheBarAndItsControlsShowAgainOverTheRepaintedCanvas)
{
    static const char16_t kClass[] = u"PaintsOverChildren";
    WNDCLASSW paintsOver {};
    paintsOver.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m != WM_PAINT)
            return DefWindowProcW(w, m, wp, lp);
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        RECT all {};
        GetClientRect(w, &all);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &all, red);
        DeleteObject(red);
        EndPaint(w, &ps);
        return 0;
    };
    paintsOver.lpszClassName = kClass;
    RegisterClassW(&paintsOver);
    HWND canvasWindow = CreateWindowExW(
        0, kClass, u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    Bar& bar = MakeBar();
    Start(bar, u"");
    bar.SetCanvasWindow(canvasWindow);
    Click({ 300, 300 });
    ASSERT_NE(bar.m_hWnd, nullptr);
    ASSERT_EQ(::GetParent(bar.m_hWnd), canvasWindow);
    auto onCanvas = [&](HWND window, int x, int y) {
        RECT r {};
        ::GetWindowRect(window, &r);
        POINT point { r.left + x, r.top + y };
        ::ScreenToClient(canvasWindow, &point);
        return glimmora::test::ShownColour(canvasWindow, point.x, point.y);
    };
    auto centreOf = [&](HWND control) {
        RECT r {};
        ::GetWindowRect(control, &r);
        return onCanvas(control, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
    };
    const std::vector<HWND> controls { bar.LeftButtons()[0]->m_hWnd, bar.LeftButtons()[1]->m_hWnd,
        bar.MinusButton().m_hWnd, bar.PlusButton().m_hWnd, bar.Slider().m_hWnd };
    glimmora::test::PumpAndPaint();
    std::vector<uint32_t> first;
    for (HWND control : controls)
        first.push_back(centreOf(control));
    // The bar's paper between the rotate buttons and minus.
    constexpr uint32_t kPaper = 0xF4F6F8;
    // As first shown, after the canvas, the bar alone, and the canvas again painted anew.
    const std::vector<HWND> repainted { nullptr, canvasWindow, bar.m_hWnd, canvasWindow };
    for (size_t round = 0; round < repainted.size(); ++round) {
        SCOPED_TRACE(round);
        if (repainted[round]) {
            ::InvalidateRect(repainted[round], nullptr, FALSE);
            glimmora::test::PumpAndPaint();
        }
        for (size_t i = 0; i < controls.size(); ++i) {
            EXPECT_NE(centreOf(controls[i]), 0xFF0000u) << i;
            EXPECT_EQ(centreOf(controls[i]), first[i]) << i;
        }
        EXPECT_EQ(onCanvas(bar.m_hWnd, 56, 16), kPaper);
    }
    manager.reset();
    barObject.reset();
    DestroyWindow(canvasWindow);
}

TEST_F(CollageCellBarTest, TheBarGoesWithItsCanvasAndComesBackWithIt)
{
    Bar& bar = MakeBar();
    Start(bar, u"");
    Click({ 300, 300 });
    ASSERT_NE(bar.m_hWnd, nullptr);
    HWND first = bar.m_hWnd;

    // The window shows a photo canvas: the collage's manager goes, the photo's comes.
    manager.reset();
    EXPECT_FALSE(bar.IsWindowVisible());
    CWorkspace photo;
    photo.OpenImage(u"/photos/other.png", MakeFilled(40, 30, 0));
    {
        ToolManager other(photo, nullptr);
        other.OnMouseMove(0, { 300, 300 });
        EXPECT_FALSE(bar.IsWindowVisible());
    }
    // Back on the collage, its current cell with a photo shows the same bar again.
    manager = std::make_unique<ToolManager>(*canvas, nullptr);
    EXPECT_FALSE(bar.IsWindowVisible());
    manager->OnMouseMove(0, { 10, 10 });
    EXPECT_TRUE(bar.IsWindowVisible());
    EXPECT_EQ(bar.m_hWnd, first);

    // An empty current cell keeps it hidden after the round trip.
    Click({ 500, 300 });
    manager = std::make_unique<ToolManager>(*canvas, nullptr);
    manager->OnMouseMove(0, { 10, 10 });
    EXPECT_FALSE(bar.IsWindowVisible());
}

TEST_F(CollageCellBarTest, PlusAndMinusStepTheZoomAndTheCellClampsIt)
{
    Bar& bar = MakeBar();
    CLayoutTool* tool = Start(bar, u"");
    Click({ 300, 300 });
    CLayoutCell& cell = *tool->GetCells()[0];
    const int minimum = cell.GetProperty().zoomMin;
    Command(bar, Bar::kPlus);
    EXPECT_EQ(bar.GetZoomValue(), minimum + 1);
    EXPECT_EQ(cell.GetProperty().zoomValue, minimum + 1);
    Command(bar, Bar::kMinus);
    Command(bar, Bar::kMinus);
    EXPECT_EQ(bar.GetZoomValue(), minimum - 1);
    EXPECT_EQ(cell.GetProperty().zoomValue, minimum);
    // At the maximum the bar sends one more; the cell stays at 400.
    bar.SendMessage(Bar::kZoomMessage, 400);
    bar.Slider().SetPos(400);
    EXPECT_EQ(cell.GetProperty().zoomValue, 400);
    Command(bar, Bar::kPlus);
    EXPECT_EQ(bar.GetZoomValue(), 401);
    EXPECT_EQ(cell.GetProperty().zoomValue, 400);
}

TEST_F(CollageCellBarTest, RotatingLeftThenRightRestoresThePhoto)
{
    Bar& bar = MakeBar();
    CLayoutTool* tool = Start(bar, u"");
    Click({ 300, 300 });
    CLayoutCell& cell = *tool->GetCells()[0];
    const std::string source = RectText(cell.GetSource());
    Command(bar, Bar::kRotateLeft);
    EXPECT_EQ(cell.GetShownSize().cx, 300);
    EXPECT_EQ(cell.GetShownSize().cy, 400);
    Command(bar, Bar::kRotateRight);
    EXPECT_EQ(cell.GetShownSize().cx, 400);
    EXPECT_EQ(cell.GetShownSize().cy, 300);
    EXPECT_EQ(RectText(cell.GetSource()), source);
    Command(bar, Bar::kRotateRight);
    EXPECT_EQ(cell.GetShownSize().cx, 300);
}

TEST_F(CollageCellBarTest, WithAnotherToolCurrentTheCommandsDoNothing)
{
    Bar& bar = MakeBar();
    CLayoutTool* tool = Start(bar, u"");
    Click({ 300, 300 });
    CLayoutCell& cell = *tool->GetCells()[0];
    const int zoom = cell.GetProperty().zoomValue;
    canvas->SetCurrentTool(nullptr);
    Command(bar, Bar::kRotateLeft);
    Command(bar, Bar::kPlus);
    bar.SendMessage(Bar::kZoomMessage, 300);
    EXPECT_EQ(cell.GetShownSize().cx, 400);
    EXPECT_EQ(cell.GetProperty().zoomValue, zoom);
}

TEST_F(CollageCellBarTest, APhotoWithoutZoomRangeDisablesOnlyTheZoomControls)
{
    Bar& bar = MakeBar();
    Start(bar, Photo("tiny.png", 10, 10));
    Click({ 500, 300 });
    ASSERT_TRUE(bar.IsWindowVisible());
    EXPECT_EQ(bar.GetZoomValue(), 0);
    EXPECT_EQ(bar.Slider().GetRangeMin(), 0);
    EXPECT_EQ(bar.Slider().GetRangeMax(), 0);
    EXPECT_FALSE(bar.Slider().IsWindowEnabled());
    EXPECT_FALSE(bar.MinusButton().IsWindowEnabled());
    EXPECT_FALSE(bar.PlusButton().IsWindowEnabled());
    for (CImageButton* button : bar.LeftButtons())
        EXPECT_TRUE(button->IsWindowEnabled());
    // A photo with a range enables them again.
    Click({ 300, 300 });
    EXPECT_TRUE(bar.Slider().IsWindowEnabled());
    EXPECT_TRUE(bar.MinusButton().IsWindowEnabled());
}

TEST_F(CollageCellBarTest, ControlsAreLaidOutFromTheLeftAndTheCornersAreCut)
{
    Bar& bar = MakeBar();
    bar.SetCanvasWindow(host);
    bar.ShowCellBar(10, 100, 50);
    ASSERT_NE(bar.m_hWnd, nullptr);
    auto at = [&](HWND child) {
        RECT r {};
        ::GetWindowRect(child, &r);
        RECT bar_ {};
        bar.GetWindowRect(&bar_);
        return std::to_string(r.left - bar_.left) + "," + std::to_string(r.top - bar_.top);
    };
    // 24-pixel buttons: rotate at 1 and 26 (centred in 33), minus 11 after, slider and plus 5 after.
    ASSERT_EQ(bar.LeftButtons().size(), 2u);
    EXPECT_EQ(at(bar.LeftButtons()[0]->m_hWnd), "1,4");
    EXPECT_EQ(at(bar.LeftButtons()[1]->m_hWnd), "26,4");
    EXPECT_EQ(at(bar.MinusButton().m_hWnd), "62,9");
    EXPECT_EQ(at(bar.Slider().m_hWnd), "91,10");
    RECT slider {};
    bar.Slider().GetClientRect(&slider);
    EXPECT_EQ(RectText(slider), "0,0,102,13");
    EXPECT_EQ(at(bar.PlusButton().m_hWnd), "198,9");
    // Every control lies inside the bar's picture, so none is cut off on screen.
    RECT client {};
    bar.GetClientRect(&client);
    EXPECT_EQ(RectText(client), "0,0,224,33");
    RECT plus {};
    bar.PlusButton().GetClientRect(&plus);
    EXPECT_EQ(RectText(plus), "0,0,24,24");
    EXPECT_EQ(bar.Slider().GetPos(), 50);

    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(bar.m_hWnd, region), ERROR);
    struct Point {
        int x, y;
        bool inside;
    } points[] = { { 2, 0, false }, { 3, 0, true }, { 220, 0, true }, { 221, 0, false }, { 0, 1, false }, { 1, 1, true },
        { 222, 1, true }, { 223, 1, false }, { 0, 2, true }, { 223, 2, true }, { 224, 2, false }, { 0, 30, true },
        { 0, 31, false }, { 1, 31, true }, { 222, 31, true }, { 223, 31, false }, { 2, 32, false }, { 3, 32, true },
        { 220, 32, true }, { 221, 32, false }, { 112, 33, false } };
    for (const Point& p : points)
        EXPECT_EQ(PtInRegion(region, p.x, p.y) != FALSE, p.inside) << p.x << "," << p.y;
    DeleteObject(region);

    // The picture with a black line along the top edge.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 240, 40);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all { 0, 0, 240, 40 };
    FillRect(dc, &all, red);
    DeleteObject(red);
    bar.SendMessage(WM_PAINT, reinterpret_cast<WPARAM>(dc));
    EXPECT_EQ(GetPixel(dc, 5, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 223, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 224, 0), RGB(255, 0, 0));
    // The background picture's paper inside its grey edge, not the red underneath; nothing past it.
    EXPECT_EQ(GetPixel(dc, 112, 16), RGB(0xF4, 0xF6, 0xF8));
    EXPECT_EQ(GetPixel(dc, 0, 16), RGB(0xC9, 0xD1, 0xDA));
    EXPECT_EQ(GetPixel(dc, 223, 16), RGB(0xC9, 0xD1, 0xDA));
    EXPECT_EQ(GetPixel(dc, 112, 32), RGB(0xC9, 0xD1, 0xDA));
    EXPECT_EQ(GetPixel(dc, 112, 33), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 224, 16), RGB(255, 0, 0));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);

    bar.HideCellBar();
    EXPECT_FALSE(bar.IsWindowVisible());
}

// The current cell's move and close buttons: their strips' frames at their places, the hover
// frame while the pointer is over one, and a tooltip tool over each.
TEST_F(CollageCellBarTest, TheCurrentCellShowsItsButtonsWithHoverFramesAndTips)
{
    Bar& bar = MakeBar();
    CLayoutTool* tool = Start(bar, u"");
    CLayoutCell& cell = *tool->GetCells()[0];
    CLayoutCell& empty = *tool->GetCells()[1];
    // The cell made current; the manager has put the tools where the canvas shows them.
    const RECT first = cell.GetInnerScreenRect();
    Click({ (first.left + first.right) / 2, (first.top + first.bottom) / 2 });
    ASSERT_EQ(tool->GetCurrentCell(), &cell);
    tool->SetWindow(host);
    HDC screen = GetDC(nullptr);
    struct Canvas {
        HDC dc;
        HBITMAP bitmap;
        HGDIOBJ old;
    };
    const auto make = [&] {
        Canvas c { CreateCompatibleDC(screen), CreateCompatibleBitmap(screen, 800, 600), nullptr };
        c.old = SelectObject(c.dc, c.bitmap);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        RECT all { 0, 0, 800, 600 };
        FillRect(c.dc, &all, red);
        DeleteObject(red);
        return c;
    };
    const auto drop = [](Canvas& c) {
        SelectObject(c.dc, c.old);
        DeleteObject(c.bitmap);
        DeleteDC(c.dc);
    };
    // What a strip's frame looks like on the same ground, at the same place.
    const auto expected = [&](const char16_t* strip, const RECT& at, int frame) {
        Canvas c = make();
        ATL::CImage* image = XamlUi::ZipManager::GetInstance()->GetCImage(strip);
        const int w = image->GetWidth() / 4;
        image->Draw(c.dc, at.left, at.top, w, image->GetHeight(), frame * w, 0, w, image->GetHeight());
        return c;
    };
    const auto same = [](HDC a, HDC b, const RECT& r) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (GetPixel(a, x, y) != GetPixel(b, x, y))
                    return false;
        return true;
    };
    constexpr char16_t kMove[] = u"/Assets/Images/editor/Layout/cell/btn_body_move_01.png";
    constexpr char16_t kClose[] = u"/Assets/Images/editor/Layout/cell/btn_body_close_01.png";
    const RECT move = cell.GetMoveButtonRect();
    const RECT close = cell.GetCloseButtonRect();
    ASSERT_EQ(move.right - move.left, 19);
    ASSERT_EQ(close.left - move.right, 3);
    Canvas normalMove = expected(kMove, move, 0), hoverMove = expected(kMove, move, 1);
    Canvas normalClose = expected(kClose, close, 0);
    ASSERT_FALSE(same(normalMove.dc, hoverMove.dc, move)) << "the strip's frames differ";

    Canvas painted = make();
    cell.PaintSelection(painted.dc, false);
    EXPECT_TRUE(same(painted.dc, normalMove.dc, move));
    EXPECT_TRUE(same(painted.dc, normalClose.dc, close));
    // Over the move button: its hover frame; the close button stays.
    tool->OnMouseMove(0, { (move.left + move.right) / 2, (move.top + move.bottom) / 2 });
    EXPECT_EQ(cell.GetMoveButtonState(), 1);
    EXPECT_EQ(cell.GetCloseButtonState(), 0);
    Canvas hovered = make();
    cell.PaintSelection(hovered.dc, false);
    EXPECT_TRUE(same(hovered.dc, hoverMove.dc, move));
    EXPECT_TRUE(same(hovered.dc, normalClose.dc, close));
    tool->OnMouseMove(0, { close.left, close.top });
    EXPECT_EQ(cell.GetMoveButtonState(), 0);
    EXPECT_EQ(cell.GetCloseButtonState(), 1);
    tool->OnMouseMove(0, { close.right, close.bottom });
    EXPECT_EQ(cell.GetCloseButtonState(), 0) << "the rectangle's far edges are outside";

    // One tool per button over the canvas window, made again at every painting.
    HWND tip = cell.GetTooltip();
    ASSERT_NE(tip, nullptr);
    cell.PaintSelection(painted.dc, false);
    ASSERT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
    std::vector<std::u16string> texts;
    for (int i = 0; i < 2; ++i) {
        char16_t text[80] {};
        TTTOOLINFOW info {};
        info.cbSize = sizeof(TTTOOLINFOW);
        info.lpszText = text;
        ASSERT_TRUE(SendMessageW(tip, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&info)));
        texts.push_back(text);
        EXPECT_EQ(info.hwnd, host);
        EXPECT_TRUE(EqualRect(&info.rect, i == 0 ? &move : &close)) << i;
    }
    EXPECT_EQ(texts, (std::vector<std::u16string> { CLayoutCell::kMoveTip, CLayoutCell::kCloseTip }));

    // An empty cell has no buttons.
    Canvas bare = make();
    empty.PaintSelection(bare.dc, false);
    const RECT emptyMove = empty.GetMoveButtonRect();
    EXPECT_EQ(GetPixel(bare.dc, (emptyMove.left + emptyMove.right) / 2, (emptyMove.top + emptyMove.bottom) / 2),
        RGB(255, 0, 0));
    EXPECT_EQ(empty.GetTooltip(), nullptr);
    // Taking the photo out ends the hover.
    tool->OnMouseMove(0, { move.left + 1, move.top + 1 });
    cell.RemovePhoto(true);
    EXPECT_EQ(cell.GetMoveButtonState(), 0);
    for (Canvas* c : { &normalMove, &hoverMove, &normalClose, &painted, &hovered, &bare })
        drop(*c);
    ReleaseDC(nullptr, screen);
}

// An empty cell shows the package's picture over its caption, centred together; the picture
// alone where the caption does not fit, nothing where the picture does not fit either.
TEST_F(CollageCellBarTest, AnEmptyCellShowsItsPictureAboveTheCaption)
{
    auto* picture = dynamic_cast<Gdiplus::Bitmap*>(
        XamlUi::ZipManager::GetInstance()->GetImage(u"/Assets/Images/editor/Layout/cell/body_noimage.png"));
    ASSERT_NE(picture, nullptr);
    const int pw = int(picture->GetWidth()), ph = int(picture->GetHeight());
    Gdiplus::Color middle;
    picture->GetPixel(pw / 2, ph / 2, &middle);
    ASSERT_EQ(middle.GetA(), 255);
    const uint32_t mark = middle.GetValue() & 0xFFFFFF;
    ASSERT_NE(mark, 0xF1F1F1u);
    // The rows of the picture's middle column that show the picture's middle colour.
    const auto rowsOfMark = [&](const RECT& cellRect, RECT& inner) {
        CLayoutCell cell(canvas.get(), nullptr, cellRect, u"");
        inner = cell.GetInnerScreenRect();
        Gdiplus::Bitmap target(800, 600, Gdiplus::PixelFormat32bppARGB);
        {
            Gdiplus::Graphics graphics(&target);
            cell.Draw(&graphics, false);
        }
        std::vector<int> rows;
        const int cx = inner.left + (inner.right - inner.left - pw) / 2 + pw / 2;
        for (int y = inner.top; y < inner.bottom; ++y) {
            Gdiplus::Color c;
            target.GetPixel(cx, y, &c);
            if ((c.GetValue() & 0xFFFFFF) == mark)
                rows.push_back(y);
        }
        return rows;
    };
    RECT inner {};
    // Roomy: the picture sits above the middle (the caption below it).
    std::vector<int> rows = rowsOfMark({ 0, 0, 300, 300 }, inner);
    ASSERT_FALSE(rows.empty());
    EXPECT_LT(rows.back(), (inner.top + inner.bottom) / 2);
    // The caption below it is centred across the cell: as much room left of its ink as right.
    {
        CLayoutCell cell(canvas.get(), nullptr, { 0, 0, 300, 300 }, u"");
        Gdiplus::Bitmap target(800, 600, Gdiplus::PixelFormat32bppARGB);
        {
            Gdiplus::Graphics graphics(&target);
            cell.Draw(&graphics, false);
        }
        int first = inner.right, last = inner.left - 1;
        for (int y = rows.back() + 1; y < inner.bottom - 2; ++y)
            for (int x = inner.left + 2; x < inner.right - 2; ++x) {
                Gdiplus::Color c;
                target.GetPixel(x, y, &c);
                if (c.GetR() < 0xD0) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        ASSERT_LT(first, last);
        EXPECT_LE(std::abs((first - inner.left) - (inner.right - 1 - last)), 3);
    }
    // Too narrow for the caption: the picture alone, centred (its middle row at the middle).
    RECT probe {};
    rowsOfMark({ 0, 0, 100, 300 }, probe);
    const int gap = 100 - (probe.right - probe.left);
    rows = rowsOfMark({ 0, 0, pw + 1 + gap, 300 }, inner);
    ASSERT_EQ(inner.right - inner.left, pw + 1);
    ASSERT_FALSE(rows.empty());
    const int centre = inner.top + (inner.bottom - inner.top - ph) / 2 + ph / 2;
    EXPECT_LE(rows.front(), centre);
    EXPECT_GE(rows.back(), centre);
    // Exactly as wide as the picture: no picture.
    rows = rowsOfMark({ 0, 0, pw + gap, 300 }, inner);
    ASSERT_EQ(inner.right - inner.left, pw);
    EXPECT_TRUE(rows.empty());
}

TEST_F(CollageCellBarTest, DraggingAPhotoShowsItsPictureCentredOnThePointer)
{
    // Left half red; the right half see-through above and of the window colour below.
    const COLORREF key = GetSysColor(COLOR_WINDOW);
    auto surface = MakeFilled(400, 300, 0xFFFF0000);
    for (int y = 0; y < 300; ++y)
        for (int x = 200; x < 400; ++x)
            *surface->GetPixel(x, y) = y < 150 ? 0u : 0xFF000000u | (GetRValue(key) << 16) | (GetGValue(key) << 8) | GetBValue(key);
    CLSID png {};
    ASSERT_TRUE(CZPGdiplusBitmap::EncoderFor(75, &png));
    const std::u16string marked = win32::FromUtf8((root() / "marked.png").string());
    ToGdiplusBitmap(*surface)->Save(marked.c_str(), &png);

    // The canvas is not at the screen's corner: the picture follows screen points.
    SetWindowPos(host, nullptr, 30, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Bar& bar = MakeBar();
    CLayoutTool* tool = Start(bar, marked, host);
    CLayoutCell& from = *tool->GetCells()[1];
    const RECT inner = from.GetInnerScreenRect();
    Click({ (inner.left + inner.right) / 2, (inner.top + inner.bottom) / 2 });
    ASSERT_EQ(tool->GetCurrentCell(), &from);
    const auto centredOn = [&](POINT client) {
        POINT screen = client;
        ClientToScreen(host, &screen);
        return std::vector<LONG> { screen.x - 55, screen.y - 52, screen.x + 55, screen.y + 53 };
    };
    const auto windowRect = [](HWND w) {
        RECT r {};
        GetWindowRect(w, &r);
        return std::vector<LONG> { r.left, r.top, r.right, r.bottom };
    };
    const RECT move = from.GetMoveButtonRect();
    const POINT grip { move.left + 4, move.top + 6 };
    const RECT to = tool->GetCells()[0]->GetInnerScreenRect();
    const POINT over { (to.left + to.right) / 2, (to.top + to.bottom) / 2 };
    const auto screen = [&](POINT client) {
        ClientToScreen(host, &client);
        return client;
    };
    // The picture of a drag is the window system's, over everything under the pointer.
    HWND image = nullptr;
    std::vector<LONG> atGrip, atOver;
    std::vector<uint32_t> pixels;
    const auto find = [&] { image = FindWindowW(u"GlimmoraDragPicture", nullptr); };
    const auto shown = [&] {
        for (POINT p : { POINT { 0, 0 }, POINT { 52, 104 }, POINT { 20, 50 }, POINT { 58, 0 }, POINT { 109, 49 } })
            pixels.push_back(user::test::ShownPixel(image, p.x, p.y));
        for (POINT p : { POINT { 58, 55 }, POINT { 109, 104 } })
            pixels.push_back(user::test::ShownPixel(image, p.x, p.y) >> 24);
    };
    // The press must land on the canvas, not through it.
    SetWindowLongW(host, GWL_STYLE, GetWindowLongW(host, GWL_STYLE) | SS_NOTIFY);
    user::test::ResetInputState();
    SetForegroundWindow(host);
    const POINT press = screen(grip), there = screen(over);
    user::test::MouseMove(press.x, press.y);
    user::test::MouseButton(VK_LBUTTON, true);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    {
        DragScript script({ [&] {
                               find();
                               if (image)
                                   atGrip = windowRect(image), shown();
                           },
            [&] { user::test::MouseMove(there.x, there.y); }, [&] { atOver = image ? windowRect(image) : atOver; },
            [&] { user::test::MouseButton(VK_LBUTTON, false); } });
        manager->OnLButtonDown(MK_LBUTTON, grip);
        EXPECT_TRUE(DragScript::Done());
    }
    user::test::ResetInputState();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(atGrip, centredOn(grip));
    // The whole photo stretched over 110 × 105: red up to the middle column, the ground
    // through its see-through part, and nothing where it has the window colour.
    EXPECT_EQ(pixels,
        (std::vector<uint32_t> { 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFF2F3B39u, 0xFF2F3B39u, 0u, 0u }));
    // It follows the pointer, and goes when the photo is let go.
    EXPECT_EQ(atOver, centredOn(over));
    EXPECT_FALSE(IsWindow(image));
    EXPECT_EQ(tool->GetCells()[0]->GetPhotoPath(), marked);
    // No picture of no size.
    CLayoutCell& filled = *tool->GetCells()[0];
    for (SIZE none : { SIZE { 0, 105 }, SIZE { 110, 0 }, SIZE { -1, 105 } })
        EXPECT_EQ(filled.CreateDragImage(none, CLayoutCell::kDragGround).Get(), nullptr) << none.cx << "x" << none.cy;
    // An empty cell has no picture to drag.
    tool->GetCells()[1]->RemovePhoto(false);
    EXPECT_EQ(tool->GetCells()[1]
                  ->CreateDragImage({ CLayoutCell::kDragWidth, CLayoutCell::kDragHeight }, CLayoutCell::kDragGround)
                  .Get(),
        nullptr);
}

TEST_F(CollageCellBarTest, ThePhotoAndPanningCursorsAreThePackagesHands)
{
    Bar& bar = MakeBar();
    CLayoutTool* tool = Start(bar, u"", host);
    CLayoutCell& cell = *tool->GetCells()[0];
    const RECT inner = cell.GetInnerScreenRect();
    const POINT middle { (inner.left + inner.right) / 2, (inner.top + inner.bottom) / 2 };
    Click(middle);
    ASSERT_EQ(tool->GetCurrentCell(), &cell);
    const HCURSOR photo = CLayoutCell::GetPhotoCursor(), pan = CLayoutCell::GetPanCursor();
    const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND), arrows = LoadCursorW(nullptr, IDC_SIZEALL);
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_NE(photo, nullptr);
    ASSERT_NE(pan, nullptr);
    for (HCURSOR system : { hand, arrows, arrow }) {
        EXPECT_NE(photo, system);
        EXPECT_NE(pan, system);
    }
    EXPECT_NE(photo, pan);
    EXPECT_EQ(CLayoutCell::GetPhotoCursor(), photo); // made once

    // Cursors, not icons, 16 × 16 with the hot spot at the centre.
    for (HCURSOR cursor : { photo, pan }) {
        ICONINFO info {};
        ASSERT_TRUE(GetIconInfo(cursor, &info));
        EXPECT_FALSE(info.fIcon);
        EXPECT_EQ(info.xHotspot, 8u);
        EXPECT_EQ(info.yHotspot, 8u);
        BITMAP colour {};
        ASSERT_TRUE(GetObjectW(info.hbmColor, sizeof colour, &colour));
        EXPECT_EQ(colour.bmWidth, 16);
        EXPECT_EQ(colour.bmHeight, 16);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    // By pixels on a red ground: the ground shows around the hand, its palm is white inside a
    // black outline, and only the open hand has its middle finger up.
    const auto pixel = [](HCURSOR cursor, int x, int y) {
        HDC dc = CreateCompatibleDC(nullptr);
        HDC screen = GetDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        RECT all { 0, 0, 16, 16 };
        FillRect(dc, &all, red);
        DeleteObject(red);
        DrawIconEx(dc, 0, 0, cursor, 16, 16, 0, nullptr, DI_NORMAL);
        const COLORREF c = GetPixel(dc, x, y);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return c;
    };
    for (HCURSOR cursor : { photo, pan }) {
        EXPECT_EQ(pixel(cursor, 0, 0), RGB(255, 0, 0));
        EXPECT_EQ(pixel(cursor, 15, 15), RGB(255, 0, 0));
        EXPECT_EQ(pixel(cursor, 8, 12), RGB(255, 255, 255));
        EXPECT_EQ(pixel(cursor, 3, 12), RGB(0, 0, 0));
        EXPECT_EQ(pixel(cursor, 8, 14), RGB(0, 0, 0));
    }
    EXPECT_EQ(pixel(photo, 7, 2), RGB(255, 255, 255));
    EXPECT_EQ(pixel(pan, 7, 2), RGB(255, 0, 0));

    // The cursor set on hover: hand and four arrows over the buttons, the photo cursor over the
    // photo, none of the cell's in the gap outside it.
    const RECT close = cell.GetCloseButtonRect(), move = cell.GetMoveButtonRect();
    const struct {
        POINT at;
        bool set;
        HCURSOR cursor;
    } hovers[] = {
        { { close.left, close.top }, true, hand },
        { { close.right - 1, close.bottom - 1 }, true, hand },
        { { move.left, move.top }, true, arrows },
        { { move.right - 1, move.bottom - 1 }, true, arrows },
        { middle, true, photo },
        { { inner.left, inner.top }, true, photo },
        { { inner.right - 1, inner.bottom - 1 }, true, photo },
        { { inner.left - 1, middle.y }, false, arrow },
        { { middle.x, inner.bottom }, false, arrow },
    };
    for (const auto& h : hovers) {
        SetCursor(arrow);
        EXPECT_EQ(manager->OnSetCursor(h.at), h.set) << h.at.x << "," << h.at.y;
        EXPECT_EQ(GetCursor(), h.cursor) << h.at.x << "," << h.at.y;
    }
    // Panning: the panning cursor from the press to the release, then the photo cursor again.
    SetCursor(arrow);
    manager->OnLButtonDown(MK_LBUTTON, middle);
    EXPECT_EQ(GetCursor(), pan);
    SetCursor(arrow);
    EXPECT_TRUE(manager->OnSetCursor({ middle.x + 3, middle.y }));
    EXPECT_EQ(GetCursor(), pan);
    manager->OnLButtonUp(0, { middle.x + 3, middle.y });
    EXPECT_EQ(GetCursor(), photo);
    // Without a photo the cell sets no cursor.
    cell.RemovePhoto(false);
    SetCursor(arrow);
    EXPECT_FALSE(manager->OnSetCursor(middle));
    EXPECT_EQ(GetCursor(), arrow);
}

// The zoom a bar starts from is the current cell's, and 0 with no current cell or when the
// cell's photo has no zoom range (whatever zoom the cell holds).
TEST_F(CollageCellBarTest, TheCurrentZoomIsTheCurrentCellsOnlyWithinARange)
{
    Bar& bar = MakeBar();
    CLayoutTool* tool = Start(bar, Photo("tiny.png", 10, 10));
    EXPECT_EQ(tool->GetCurrentCell(), nullptr);
    EXPECT_EQ(tool->GetCurrentZoom(), 0);
    Click({ 500, 300 });
    ASSERT_NE(tool->GetCurrentCell(), nullptr);
    EXPECT_FALSE(tool->GetCurrentCell()->GetProperty().IsZoomRangeValid());
    EXPECT_NE(tool->GetCurrentCell()->GetProperty().zoomValue, 0);
    EXPECT_EQ(tool->GetCurrentZoom(), 0);
    Click({ 300, 300 });
    ASSERT_TRUE(tool->GetCurrentCell()->GetProperty().IsZoomRangeValid());
    tool->SetCurrentZoom(200);
    EXPECT_EQ(tool->GetCurrentZoom(), 200);
}

} // namespace
} // namespace editor::tools::test
