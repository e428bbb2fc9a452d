/*
 * Creates, places and runs the floating bar that rotates and zooms the current collage photo.
 * ShowCellBar makes the window on first use, once a canvas is known, and OnCreate builds the
 * controls. Slider moves arrive in OnZoom, and the minus and plus buttons send the same message,
 * so both paths store m_zoom and pass it to the current tool. Placement runs through GetBarRect
 * and PlaceClearOf, both at creation and in Reposition.
 */
#include "tools/collage/CZPBitmapLayoutBarWnd.h"

#include "SkinPaint.h"
#include "atlimage.h"
#include "workspace/CWorkspace.h"
#include "xamlui/ZipManager.h"

using namespace skin;

namespace editor::tools {
namespace {

constexpr char16_t kBackground[] = u"/Assets/Images/editor/Layout/cellProperty/img_body_bar_01.png";
constexpr char16_t kRotateLeftImage[] = u"/Assets/Images/editor/Layout/cellProperty/btn_body_bar_90_01.png";
constexpr char16_t kRotateRightImage[] = u"/Assets/Images/editor/Layout/cellProperty/btn_body_bar_90_02.png";
constexpr char16_t kMinusImage[] = u"/Assets/Images/editor/Layout/sideBar/btn_body_bar_minus_01.png";
constexpr char16_t kPlusImage[] = u"/Assets/Images/editor/Layout/sideBar/btn_body_bar_plus_01.png";
constexpr char16_t kBalloonBody[] = u"/Assets/Images/Main/Slider/RatioBalloon/img_layer_box_02.png";
constexpr char16_t kBalloonArrow[] = u"/Assets/Images/Main/Slider/RatioBalloon/img_layer_arrow_02.png";
constexpr DWORD kBarChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr int kBarHeight = 33; // the height the buttons are centred in
constexpr SIZE kSliderSize { 102, 13 };

CImage* SideBarImage(const char16_t* name)
{
    return XamlUi::ZipManager::GetInstance()->GetCImage(std::u16string(u"/Assets/Images/editor/Layout/sideBar/") + name);
}

// The picture holds four frames side by side, so an 80 by 20 sheet gives a 20 by 20 button.
// Without the picture the button keeps its starting size of 20 by 20.
void MakeButton(CImageButton& button, HWND parent, int id, const char16_t* asset)
{
    RECT place { 0, 0, 20, 20 };
    button.Create(parent, place, u"", kBarChildStyle, 0, static_cast<UINT>(id));
    button.SetCommandId(id);
    if (CImage* image = XamlUi::ZipManager::GetInstance()->GetCImage(asset)) {
        button.SetImage(image, Gdiplus::ImageFormatPNG, 4);
        button.SetWindowPos(nullptr, 0, 0, image->GetWidth() / 4, image->GetHeight(),
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

SIZE WindowSize(HWND window)
{
    RECT r {};
    ::GetWindowRect(window, &r);
    return { r.right - r.left, r.bottom - r.top };
}

} // namespace

CZPBitmapLayoutBarWnd::CZPBitmapLayoutBarWnd(CWorkspace* workspace)
    : m_workspace(workspace)
{
}

CZPBitmapLayoutBarWnd::~CZPBitmapLayoutBarWnd()
{
    // Destroyed while the members still exist, because DestroyWindow runs OnDestroy on this
    // object, which uses the balloon.
    if (m_hWnd)
        DestroyWindow();
}

bool CZPBitmapLayoutBarWnd::GetBarRect(const RECT& client, RECT* bar)
{
    CImage* background = XamlUi::ZipManager::GetInstance()->GetCImage(kBackground);
    if (!background || !bar)
        return false;
    // Both halves are rounded down: a client 801 wide and a picture 200 wide give left = 400 - 100
    // = 300. A client narrower than the picture gives a negative left, so the bar is cut on both
    // sides.
    const int w = background->GetWidth();
    const int left = (client.right - client.left) / 2 - w / 2;
    const int top = client.top + kTopMargin;
    *bar = { left, top, left + w, top + background->GetHeight() };
    return true;
}

RECT CZPBitmapLayoutBarWnd::PlaceClearOf(const RECT& place, const RECT& buttons)
{
    // An empty `buttons` intersects nothing, so the initial m_keepClear leaves the place as it is.
    // With place at y 15 to 48 and buttons at y 20 to 40, the shift is 40 + 3 - 15 = 28 and the
    // new top is 43.
    RECT overlap {};
    if (!IntersectRect(&overlap, &place, &buttons))
        return place;
    RECT moved = place;
    OffsetRect(&moved, 0, buttons.bottom + kClearGap - place.top);
    return moved;
}

bool CZPBitmapLayoutBarWnd::CreateBar(HWND canvas)
{
    if (m_hWnd)
        return true;
    m_canvas = canvas;
    RECT client {};
    ::GetClientRect(canvas, &client);
    RECT place {};
    if (!GetBarRect(client, &place))
        return false;
    // KeepClearOf may have been called before the window existed, so its rectangle is applied here
    // too.
    RECT clear = PlaceClearOf(place, m_keepClear);
    return Create(canvas, clear, u"LayoutBar", kBarChildStyle) != nullptr;
}

void CZPBitmapLayoutBarWnd::SetZoomRange(int value, int minimum, int maximum)
{
    // Stored before the window check, so GetZoomValue answers correctly even while there is no
    // slider.
    m_zoom = value;
    if (!m_slider.m_hWnd)
        return;
    // The range goes first, so the new position is not set against the previous cell's range.
    m_slider.SetRange(minimum, maximum);
    m_slider.SetPos(value);
}

void CZPBitmapLayoutBarWnd::EnableZoom(bool enable)
{
    // Controls not created yet have a null handle and are skipped. The rotate buttons are left
    // out: rotating stays possible when there is no room to zoom.
    for (HWND control : { m_slider.m_hWnd, m_minus.m_hWnd, m_balloon.m_hWnd, m_plus.m_hWnd })
        if (control)
            ::EnableWindow(control, enable ? TRUE : FALSE);
}

void CZPBitmapLayoutBarWnd::OnCanvasSize()
{
    Reposition();
}

void CZPBitmapLayoutBarWnd::KeepClearOf(const RECT& buttons)
{
    m_keepClear = buttons;
    Reposition();
}

void CZPBitmapLayoutBarWnd::Reposition()
{
    // Before the bar exists there is nothing to move; CreateBar works out the place afresh.
    if (!m_hWnd || !m_canvas)
        return;
    RECT client {};
    ::GetClientRect(m_canvas, &client);
    RECT place {};
    // An empty canvas, as in a minimised window, leaves the bar where it was.
    if (IsRectEmpty(&client) || !GetBarRect(client, &place))
        return;
    place = PlaceClearOf(place, m_keepClear);
    // Called from the canvas's paint: moving only on a change ends the repaint it causes.
    RECT now {};
    // This comes in screen coordinates and is mapped to the canvas's own, the ones in which
    // `place` is given and a child window is moved.
    GetWindowRect(&now);
    ::MapWindowPoints(nullptr, m_canvas, reinterpret_cast<POINT*>(&now), 2);
    if (EqualRect(&now, &place))
        return;
    SetWindowPos(nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
        SWP_NOZORDER | SWP_NOACTIVATE);
}

void CZPBitmapLayoutBarWnd::ShowCellBar(int zoomMin, int zoomMax, int zoomValue)
{
    if (!m_hWnd && (!m_canvas || !CreateBar(m_canvas)))
        return;
    // SW_SHOWNA shows the bar without activating it, so the focus stays where it was.
    if (!IsWindowVisible())
        ShowWindow(SW_SHOWNA);
    // A range such as 100 to 300 makes the slider usable; an equal or reversed one, such as 0 to
    // 0, resets it to 0 and disables zooming.
    if (zoomMin < zoomMax) {
        EnableZoom(true);
        SetZoomRange(zoomValue, zoomMin, zoomMax);
    } else {
        SetZoomRange(0, 0, 0);
        EnableZoom(false);
    }
}

void CZPBitmapLayoutBarWnd::HideCellBar()
{
    if (m_hWnd && IsWindowVisible())
        ShowWindow(SW_HIDE);
}

CLayoutTool* CZPBitmapLayoutBarWnd::CurrentLayoutTool() const
{
    // Looked up at each use because the current tool can change while the bar exists. Callers must
    // accept null, which means no workspace or a tool other than the collage.
    return m_workspace ? dynamic_cast<CLayoutTool*>(m_workspace->GetCurrentTool()) : nullptr;
}

LRESULT CZPBitmapLayoutBarWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    m_background = XamlUi::ZipManager::GetInstance()->GetCImage(kBackground);
    MakeButton(m_rotateLeft, m_hWnd, kRotateLeft, kRotateLeftImage);
    m_rotateLeft.SetToolTip(u"왼쪽으로 회전합니다.", 0, 0, 0, 0);
    MakeButton(m_rotateRight, m_hWnd, kRotateRight, kRotateRightImage);
    m_rotateRight.SetToolTip(u"오른쪽으로 회전합니다.", 0, 0, 0, 0);
    RECT sliderPlace { 0, 0, kSliderSize.cx, kSliderSize.cy };
    m_slider.Create(m_hWnd, sliderPlace, u"", kBarChildStyle | WS_TABSTOP);
    m_slider.SetListener(m_hWnd);
    m_slider.SetImages(SideBarImage(u"img_body_bar_line_off_02.png"), SideBarImage(u"img_body_bar_line_off_01.png"),
        SideBarImage(u"img_body_bar_line_off_03.png"), SideBarImage(u"img_body_bar_line_on_02.png"),
        SideBarImage(u"img_body_bar_line_on_01.png"), SideBarImage(u"img_body_bar_line_on_03.png"),
        SideBarImage(u"btn_right_controller_01.png"), SideBarImage(u"bg_slide_01.png"),
        SideBarImage(u"img_body_bar_line_off_02.png"), SideBarImage(u"img_body_bar_line_on_02.png"));
    MakeButton(m_minus, m_hWnd, kMinus, kMinusImage);
    MakeButton(m_plus, m_hWnd, kPlus, kPlusImage);
    // LayoutControls places these from left to right in this order.
    m_leftButtons = { &m_rotateLeft, &m_rotateRight };

    m_slider.SetRange(0, 100);
    m_slider.SetPos(0);
    m_balloon.SetFormat(0);
    // The balloon is created on the slider's window, so the slider has to exist by now.
    m_balloon.CreateBalloon(m_slider.m_hWnd);
    XamlUi::ZipManager* package = XamlUi::ZipManager::GetInstance();
    m_balloon.SetImages(package->GetImage(kBalloonBody), package->GetImage(kBalloonArrow));
    m_balloon.SetBalloonSize(37, 26);
    m_balloon.SetVerticalOffset(-1);
    m_slider.SetBalloon(&m_balloon);

    const CLayoutTool* tool = CurrentLayoutTool();
    m_zoom = tool ? tool->GetCurrentZoom() : 0;
    m_slider.SetPos(m_zoom);

    // Cut corners: two rows narrowed by 3 and one by 1 at the top and the bottom.
    RECT client {};
    GetClientRect(&client);
    const int w = client.right;
    const int h = client.bottom;
    // Right and bottom are exclusive: for a bar of 200 by 33 the first rectangle covers x 3 to 196
    // at y 0, and the middle one covers y 2 to 30 at full width.
    const RECT rows[] = { { 3, 0, w - 3, 1 }, { 1, 1, w - 1, 2 }, { 0, 2, w, h - 2 }, { 1, h - 2, w - 1, h - 1 },
        { 3, h - 1, w - 3, h } };
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : rows) {
        // CombineRgn copies the row into the region, so each row is deleted straight away.
        HRGN row = CreateRectRgnIndirect(&r);
        CombineRgn(region, region, row, RGN_OR);
        DeleteObject(row);
    }
    ::SetWindowRgn(m_hWnd, region, TRUE); // the window owns the region now
    LayoutControls();
    return 0;
}

LRESULT CZPBitmapLayoutBarWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // The balloon is a pop-up, not our child: it would outlive the bar and its object.
    if (m_balloon.m_hWnd)
        m_balloon.DestroyWindow();
    // Leaves the message marked as unhandled, so the default processing still follows.
    handled = FALSE;
    return 0;
}

// Places the controls from left to right by their real widths. With rotate buttons 20 wide, x goes
// 1, 22, 43 and minus lands at 54; if minus is 15 wide, the slider starts at 74 and plus at 74 +
// 102 + 5 = 181. A rotate button 20 high gets y = (33 - 20) / 2 = 6. Calling it again gives the
// same places, so creation, sizing and painting can all use it.
void CZPBitmapLayoutBarWnd::LayoutControls()
{
    RECT client {};
    GetClientRect(&client);
    if (IsRectEmpty(&client) || !m_slider.m_hWnd)
        return;
    constexpr UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    int x = 1;
    for (CImageButton* button : m_leftButtons) {
        const SIZE size = WindowSize(button->m_hWnd);
        button->SetWindowPos(nullptr, x, (kBarHeight - size.cy) / 2, 0, 0, flags);
        x += size.cx + 1;
    }
    const int minusX = x + 11;
    m_minus.SetWindowPos(nullptr, minusX, 9, 0, 0, flags);
    const int sliderX = minusX + WindowSize(m_minus.m_hWnd).cx + 5;
    m_slider.SetWindowPos(nullptr, sliderX, 10, kSliderSize.cx, kSliderSize.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    m_plus.SetWindowPos(nullptr, sliderX + kSliderSize.cx + 5, 9, 0, 0, flags);
    m_slider.SetPos(m_zoom);
}

LRESULT CZPBitmapLayoutBarWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    LayoutControls();
    // No erase is requested, as OnPaint draws the background itself; UpdateWindow then paints at
    // once instead of waiting for the queue.
    Invalidate(FALSE);
    UpdateWindow();
    return 0;
}

void CZPBitmapLayoutBarWnd::DrawBackground(HDC dc) const
{
    if (m_background)
        m_background->Draw(dc, 0, 0);
}

LRESULT CZPBitmapLayoutBarWnd::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd, reinterpret_cast<HDC>(wParam));
    HDC dc = paint.dc();
    DrawBackground(dc);
    LayoutControls();
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, paint.client().right, 0);
    // The pen has to leave the DC before it is deleted, as GDI does not delete a selected object.
    SelectObject(dc, old);
    DeleteObject(pen);
    return 0;
}

// Draws nothing on the screen. It renders the bar's background into a memory bitmap and offers
// that to the four buttons as the picture behind them. The DC is gone when the handler ends, so
// they can use it only during the call.
LRESULT CZPBitmapLayoutBarWnd::OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&)
{
    RECT client {};
    GetClientRect(&client);
    if (IsRectEmpty(&client))
        return 0;
    HDC screen = ::GetDC(m_hWnd);
    HDC memory = CreateCompatibleDC(screen);
    // Made from the screen DC: a fresh memory DC holds a monochrome bitmap, and one compatible
    // with it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = SelectObject(memory, bitmap);
    DrawBackground(memory);
    for (CImageButton* button : { &m_rotateLeft, &m_rotateRight, &m_minus, &m_plus })
        if (button->m_hWnd)
            button->CreateBackgroundDC(memory);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ::ReleaseDC(m_hWnd, screen);
    return 0;
}

// Reached from the slider and from OnStep. The value is kept even without a collage tool, and a
// negative one from OnStep survives the trip through WPARAM because of the cast back to int.
LRESULT CZPBitmapLayoutBarWnd::OnZoom(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    m_zoom = static_cast<int>(wParam);
    if (CLayoutTool* tool = CurrentLayoutTool())
        tool->SetCurrentZoom(static_cast<int>(wParam));
    return 0;
}

LRESULT CZPBitmapLayoutBarWnd::OnRotate(WORD, WORD id, HWND, BOOL&)
{
    CLayoutTool* tool = CurrentLayoutTool();
    if (!tool)
        return 0;
    // The message map lets just the two rotate ids in, so anything but kRotateLeft means a right
    // turn.
    tool->RotateCurrent(id == kRotateLeft ? -90 : 90);
    if (m_canvas)
        ::InvalidateRect(m_canvas, nullptr, FALSE);
    return 0;
}

LRESULT CZPBitmapLayoutBarWnd::OnStep(WORD, WORD id, HWND, BOOL&)
{
    // Not clamped here: the cell keeps its zoom within its own range.
    m_zoom = m_slider.GetPos() + (id == kMinus ? -1 : 1);
    // With the slider at 40, plus makes m_zoom 41 and moves the slider there. SendMessage then
    // runs OnZoom before it returns, so the tool has the new zoom by the time the balloon appears.
    m_slider.SetPos(m_zoom);
    SendMessage(kZoomMessage, static_cast<WPARAM>(m_zoom));
    m_slider.ShowBalloon(2000);
    return 0;
}

} // namespace editor::tools
