#include "ToolFixture.h"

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
#include "wingdi.h"

#include <filesystem>
#include <string>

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
    CLayoutTool* Start(Bar& bar, const std::u16string& second)
    {
        std::vector<std::u16string> photos { Photo("big.png", 400, 300) };
        if (!second.empty())
            photos.push_back(second);
        auto* tool = new CLayoutTool(canvas.get(), u"2\\layout_0.json", photos);
        tool->SetCellBar(&bar);
        bar.SetCanvasWindow(host);
        manager = std::make_unique<ToolManager>(*canvas, nullptr);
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

} // namespace
} // namespace editor::tools::test
