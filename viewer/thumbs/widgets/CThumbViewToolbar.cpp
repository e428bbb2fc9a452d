/*
 * Builds and runs the strip of buttons and the size slider under the thumbnail list. OnCreate
 * makes the child controls from constant rows and sorts them into a left and a right group. On a
 * size change RecalcLayout feeds the button widths to Compute, which touches no window, then
 * places what fits and collects the rest of the right group in m_folded, the source of the
 * overflow menu. Clicks arrive in OnCommand, which opens that menu, calls the menu target or posts
 * the id to m_notify. DrawBackground serves both the strip's own painting and the copies handed to
 * the buttons.
 */
#include "thumbs/widgets/CThumbViewToolbar.h"

#include "thumbs/widgets/StripControls.h"

#include "core/app/UiTextTable.h"
#include "atlimage.h"
#include "menu/CSkinMenu.h"
#include "xamlui/ZipManager.h"

#include <algorithm>

namespace viewer {

using namespace skin;

namespace {

constexpr LPCWSTR kImageBase = u"/Assets/Images/Main/";
constexpr int kLeftStart = 10;
constexpr int kButtonTop = 9;
constexpr int kRightInset = 14;
constexpr int kTooltipWidth = 500;

// One button as constant data, turned into a window by CreateButton. The image path is relative to
// kImageBase.
struct ButtonRow {
    UINT id;
    LPCWSTR image;
    LPCWSTR text; // a text key, or null
    LPCWSTR tooltip; // a text key
    // False means that tooltip holds the literal text to show, as in kLayoutRow and kEditRow, so
    // CreateButton skips the lookup.
    bool tooltipIsKey;
    // Holds only for the moment of creation: PlaceButton shows the window, so the layout button
    // starts hidden and appears once RecalcLayout finds room for it.
    bool visible;
};

constexpr ButtonRow kFullListRow { CThumbViewToolbar::kFullList, u"Button/btn_Btm_fullscreen_01.png", nullptr,
    u"FULLTOOLBAR_TITLE_FULLLIST", true, true };
constexpr ButtonRow kSlideShowRow { CThumbViewToolbar::kSlideShow, u"Button/btn_Btm_slide_01.png",
    u"FULLTOOLBAR_TITLE_SLIDESHOW", u"FULLTOOLBAR_TOOLTIP_SLIDESHOW", true, true };
constexpr ButtonRow kZoomOutRow { CThumbViewToolbar::kZoomOut, u"Button/img_btm_resize_03.png", nullptr,
    u"FULLSCREENWND_TOOLTIP_ZOOMOUT", true, true };
constexpr ButtonRow kZoomInRow { CThumbViewToolbar::kZoomIn, u"Button/img_btm_resize_04.png", nullptr,
    u"FULLSCREENWND_TOOLTIP_ZOOMIN", true, true };
constexpr ButtonRow kInfoRow { CThumbViewToolbar::kInfoPane, u"Button/btn_Btm_info_01.png",
    u"FULLTOOLBAR_TITLE_INFOVIEW", u"FULLTOOLBAR_TOOLTIP_INFOVIEW", true, true };
constexpr ButtonRow kLayoutRow { CThumbViewToolbar::kLayout, u"Button/btn_btm_layout_01.png", nullptr,
    u"선택한 사진을 사진 바구니에 담고\r\n레이아웃을 편집할 수 있습니다.", false, false };
constexpr ButtonRow kEditRow { CThumbViewToolbar::kEdit, u"Button/btn_Btm_edit_01.png", nullptr,
    u"선택한 사진을 사진 바구니에 담고\r\nGlimmora 편집기에서 편집할 수 있습니다.", false, false };
constexpr ButtonRow kChevronRow { CThumbViewToolbar::kOverflow, u"Button/btn_btm_arrow_01.png", nullptr,
    u"FULLTOOLBAR_TOOLTIP_CHEVRON", true, false };

// Click statistics of the posted ids: (area, entry).
struct Statistic {
    UINT id;
    int area;
    int entry;
};
// The zoom buttons have no entry, so their clicks are posted but not counted. The full list is
// counted in OnCommand instead, after its command has run.
constexpr Statistic kStatistics[] = { { CThumbViewToolbar::kSlideShow, 0, 9 }, { CThumbViewToolbar::kInfoPane, 1, 5 },
    { CThumbViewToolbar::kEdit, 0, 17 }, { CThumbViewToolbar::kLayout, 25, 25 } };

// Room for the sign at the left of a button that has a text.
constexpr int kTextOffset = 26;

std::u16string Text(LPCWSTR key)
{
    return UiTextTable::GetInstance()->GetText(key);
}

void CreateButton(CImageButton& button, HWND parent, const ButtonRow& row)
{
    const std::u16string text = row.text ? Text(row.text) : std::u16string();
    // The button starts without a size; RecalcLayout gives it one through PlaceButton.
    RECT none {};
    button.Create(parent, &none, text.c_str(), WS_CHILD | (row.visible ? WS_VISIBLE : 0), 0, row.id);
    button.SetImage(StripImage(std::u16string(kImageBase) + row.image), Gdiplus::ImageFormatPNG, 4);
    // The text stands right of the picture's sign.
    if (!text.empty())
        button.SetOffset(kTextOffset, 0);
    const std::u16string tip = row.tooltipIsKey ? Text(row.tooltip) : std::u16string(row.tooltip);
    // These four tooltips get kTooltipWidth, the others pass 0. A new row that needs the wide
    // tooltip has to be added here by id.
    const bool wide = row.id == CThumbViewToolbar::kFullList || row.id == CThumbViewToolbar::kSlideShow
        || row.id == CThumbViewToolbar::kLayout || row.id == CThumbViewToolbar::kEdit;
    button.SetToolTip(tip.c_str(), wide ? kTooltipWidth : 0, 0, 0, 0);
}

// A missing picture counts as width 0, which lets the layout and the background code go on without
// it.
int ImageWidth(const ATL::CImage* image)
{
    return image ? image->GetWidth() : 0;
}

} // namespace

// Lays the left group and the zoom controls out from the left edge, then the right group from the
// right edge inwards. Left widths 50 and 100, a separator of 2 and zoom buttons of 20 give
// separatorX 166, zoom out at 180, the slider at 204, zoom in at 304 and a limit of 344. For right
// widths 60, 40, 40 and a client width of 500 the right buttons land at 426, 386 and 346, and all
// fit.
ThumbToolbarLayout ThumbToolbarLayout::Compute(int W, const std::vector<int>& leftWidths, int separatorWidth,
    int zoomOutWidth, int zoomInWidth, const std::vector<int>& rightWidths, int overflowWidth)
{
    ThumbToolbarLayout layout;
    int x = kLeftStart;
    for (int width : leftWidths) {
        layout.left.push_back({ x, kButtonTop, true });
        x += width;
    }
    layout.separatorX = x + 6;
    // The gap starts at the end of the left group, so it has to span the separator as well as the
    // space around it: 2 pixels of separator give 20, no separator gives 12.
    const int gap = separatorWidth > 0 ? separatorWidth + 18 : 12;
    layout.zoomOut = { x + gap, 25, true };
    x += gap + zoomOutWidth;
    layout.slider = { x + 4, 25, true };
    // Covers the 4 pixels before the slider and the 96 pixels of width that RecalcLayout gives it,
    // so the two must change together.
    x += 100;
    layout.zoomIn = { x + 4, 23, true };
    x += 4 + zoomInWidth;
    // A right button must start beyond this point, which keeps more than 20 pixels free after the
    // zoom-in button.
    const int limit = x + 20;

    int r = W - kRightInset;
    bool folding = false;
    std::vector<bool> shown;
    for (int width : rightWidths) {
        r -= width;
        // Once one button does not fit, all after it fold too, so the shown ones are always the
        // first of the group. In the example above a width of 480 gives 406, 366 and 326; the last
        // is not beyond 344, so only the third button folds.
        folding = folding || !(limit < r);
        shown.push_back(!folding);
    }
    r = W - kRightInset;
    for (size_t i = 0; i < rightWidths.size(); ++i) {
        if (!shown[i]) {
            // A folded button still gets an entry, because RecalcLayout reads layout.right by the
            // index of the button in m_rightGroup.
            layout.right.push_back({ 0, 0, false });
            continue;
        }
        r -= rightWidths[i];
        layout.right.push_back({ r, kButtonTop, true });
    }
    layout.overflow = { W - overflowWidth - 2, 4, folding };
    return layout;
}

CThumbViewToolbar::CThumbViewToolbar() = default;

// Destroying the window here lets OnDestroy run while the buttons and lists still exist; in the
// base destructor they would already be gone.
CThumbViewToolbar::~CThumbViewToolbar()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

// An id without a case of its own, kSlider included, yields the overflow button, so the result
// cannot tell a caller that the id was unknown.
CImageButton& CThumbViewToolbar::Button(UINT id)
{
    switch (id) {
    case kFullList: return m_fullList;
    case kSlideShow: return m_slideShow;
    case kZoomOut: return m_zoomOut;
    case kZoomIn: return m_zoomIn;
    case kInfoPane: return m_info;
    case kLayout: return m_layout;
    case kEdit: return m_edit;
    default: return m_chevron;
    }
}

LRESULT CThumbViewToolbar::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    // The parent is the default receiver. Creation overwrites m_notify and the slider's listener,
    // so SetNotifyWindow has to be called after the window exists.
    m_notify = GetParent();
    m_leftCap = StripImage(u"/Assets/Images/Main/Background/br_btm_left.png");
    m_middle = StripImage(u"/Assets/Images/Main/Background/br_btm_middle_01.png");
    m_rightCap = StripImage(u"/Assets/Images/Main/Background/br_btm_right.png");
    m_separator = StripImage(u"/Assets/Images/Main/Background/img_Btm_line_02.png");
    m_grip.Load(StripImage(u"/Assets/Images/Main/Background/img_btm_line_01.png"), Gdiplus::ImageFormatPNG);

    CreateButton(m_fullList, m_hWnd, kFullListRow);
    CreateButton(m_slideShow, m_hWnd, kSlideShowRow);
    CreateButton(m_zoomOut, m_hWnd, kZoomOutRow);
    RECT none {};
    m_slider.Create(m_hWnd, &none, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, kSlider);
    const std::u16string slider = u"/Assets/Images/Main/Slider/MainWnd/";
    auto part = [&](const char16_t* name) { return StripImage(slider + name); };
    m_slider.SetImages(part(u"Slider_ProGress_Back.png"), part(u"Slider_Progress_Back_Left.png"),
        part(u"Slider_Progress_Back_Right.png"), part(u"Slider_ProGress.png"), part(u"Slider_ProGress_Left.png"),
        part(u"Slider_Progress_Right.png"), part(u"Slider_Btn.png"), part(u"Slider_BG.png"), nullptr, nullptr);
    m_slider.SetListener(m_hWnd);
    CreateButton(m_zoomIn, m_hWnd, kZoomInRow);
    CreateButton(m_info, m_hWnd, kInfoRow);
    m_info.SetCheckState(m_infoChecked);
    CreateButton(m_edit, m_hWnd, kEditRow);
    CreateButton(m_layout, m_hWnd, kLayoutRow);
    // The order in the groups, not the order of creation, decides the place. The first of the
    // right group stands at the far right and folds last, so edit is the first to fold.
    m_leftGroup = { &m_fullList, &m_slideShow };
    m_rightGroup = { &m_info, &m_layout, &m_edit };
    CreateButton(m_chevron, m_hWnd, kChevronRow);
    CSkinMenu_AttachWindow(m_hWnd, 1, nullptr, nullptr);
    return 0;
}

// Detaches the menu skin that OnCreate attached and drops the button pointers. Clearing handled
// lets the message go on to further processing.
LRESULT CThumbViewToolbar::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    CSkinMenu_DetachWindow(m_hWnd);
    m_leftGroup.clear();
    m_rightGroup.clear();
    m_shown.clear();
    m_folded.clear();
    handled = FALSE;
    return 0;
}

void CThumbViewToolbar::SetNotifyWindow(HWND window)
{
    m_notify = window;
    m_slider.SetListener(window);
}

void CThumbViewToolbar::SetThumbSizeRange(int minimum, int maximum)
{
    m_slider.SetRange(minimum, maximum);
}

// Keeps the value the slider really took after clamping, which RecalcLayout sets again after a
// layout.
int CThumbViewToolbar::SetThumbSize(int size)
{
    m_lastSliderValue = SetSliderSize(m_slider, size);
    return 1;
}

int CThumbViewToolbar::SyncThumbSize(HWND source, int size)
{
    // A change that came from the slider itself is not written back, since the slider already
    // stands there.
    if (source != m_slider.m_hWnd)
        SetThumbSize(size);
    m_lastSliderValue = size;
    return 1;
}

// The state is remembered even before the button has a window; OnCreate then applies it.
void CThumbViewToolbar::SetInfoViewChecked(int state)
{
    m_infoChecked = state;
    if (m_info.m_hWnd) {
        m_info.SetCheckState(state);
        m_info.Invalidate();
    }
}

// The button works only when the slideshow is allowed and the folder is not on a cloud drive. The
// first argument has no effect.
void CThumbViewToolbar::EnableSlideShow(int, int slideShowAllowed, int onCloudDrive)
{
    if (m_slideShow.m_hWnd)
        m_slideShow.EnableWindow(slideShowAllowed != 0 && onCloudDrive == 0);
}

int CThumbViewToolbar::LeftGroupWidth() const
{
    int width = 0;
    for (const CImageButton* button : m_leftGroup)
        width += ButtonWidth(*button);
    return width;
}

void CThumbViewToolbar::RecalcLayout()
{
    RECT client {};
    GetClientRect(&client);
    // An empty client area, as in a strip not yet sized, leaves the last placement and the folded
    // list as they were.
    if (IsRectEmpty(&client))
        return;
    std::vector<int> left, right;
    for (CImageButton* b : m_leftGroup)
        left.push_back(ButtonWidth(*b));
    for (CImageButton* b : m_rightGroup)
        right.push_back(ButtonWidth(*b));
    const ThumbToolbarLayout layout = ThumbToolbarLayout::Compute(client.right, left, ImageWidth(m_separator),
        ButtonWidth(m_zoomOut), ButtonWidth(m_zoomIn), right, ButtonWidth(m_chevron));
    for (size_t i = 0; i < m_leftGroup.size(); ++i)
        PlaceButton(*m_leftGroup[i], layout.left[i].x, layout.left[i].y);
    PlaceButton(m_zoomOut, layout.zoomOut.x, layout.zoomOut.y);
    if (m_slider.m_hWnd)
        m_slider.SetWindowPos(nullptr, layout.slider.x, layout.slider.y, 96, 12, SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceButton(m_zoomIn, layout.zoomIn.x, layout.zoomIn.y);
    m_shown.clear();
    m_folded.clear();
    for (size_t i = 0; i < m_rightGroup.size(); ++i) {
        CImageButton* button = m_rightGroup[i];
        // A button without a window goes into neither list; its width counted as 0, so it took no
        // room from the others.
        if (!button->m_hWnd)
            continue;
        if (layout.right[i].shown) {
            m_shown.push_back(button);
            PlaceButton(*button, layout.right[i].x, layout.right[i].y);
        } else {
            m_folded.push_back(button);
            button->ShowWindow(SW_HIDE);
        }
    }
    // Goes by m_folded and not by layout.overflow.shown, because a button skipped above would add
    // nothing to the menu.
    if (m_chevron.m_hWnd) {
        if (m_folded.empty())
            m_chevron.ShowWindow(SW_HIDE);
        else
            PlaceButton(m_chevron, layout.overflow.x, layout.overflow.y);
    }
    m_slider.SetPos(m_lastSliderValue);
}

LRESULT CThumbViewToolbar::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    // The grip goes away only while a known main frame is maximized. This must be settled before
    // the repaint below, which reads m_showGrip.
    m_showGrip = !m_mainFrame || (::GetWindowLongW(m_mainFrame, GWL_STYLE) & WS_MAXIMIZE) == 0;
    RecalcLayout();
    Invalidate();
    UpdateWindow();
    return 0;
}

void CThumbViewToolbar::DrawBackground(HDC dc, const RECT& client) const
{
    const int W = client.right - client.left, H = client.bottom - client.top;
    const int leftWidth = ImageWidth(m_leftCap), rightWidth = ImageWidth(m_rightCap);
    if (m_leftCap)
        m_leftCap->Draw(dc, 0, 0, leftWidth, H);
    if (m_rightCap)
        m_rightCap->Draw(dc, W - rightWidth, 0, rightWidth, H);
    // The middle picture is stretched over what the caps leave, and skipped when they leave
    // nothing: a width of 500 with caps of 10 gives it 480.
    if (m_middle && W - leftWidth - rightWidth > 0)
        m_middle->Draw(dc, leftWidth, 0, W - leftWidth - rightWidth, H);
    // Must match separatorX in Compute, which uses the same start, group width and offset of 6;
    // change them together.
    if (m_separator)
        m_separator->Draw(dc, kLeftStart + LeftGroupWidth() + 6, 21);
    if (m_showGrip && m_grip.IsLoaded())
        m_grip.Draw(dc, W - m_grip.GetWidth() - 3, H - m_grip.GetHeight() - 3);
}

LRESULT CThumbViewToolbar::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd);
    FillRect(paint.dc(), &paint.client(), static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawBackground(paint.dc(), paint.client());
    return 0;
}

// Erases nothing, as OnPaint fills the whole client area. It renews the buttons' copies of the
// background, so they follow a new strip size or grip state.
LRESULT CThumbViewToolbar::OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&)
{
    GiveButtonsBackground(m_hWnd, RGB(255, 255, 255),
        [this](HDC dc, const RECT& client) { DrawBackground(dc, client); },
        { &m_fullList, &m_slideShow, &m_zoomOut, &m_zoomIn, &m_info, &m_layout, &m_edit });
    return 0;
}

HMENU CThumbViewToolbar::BuildOverflowMenu()
{
    if (m_folded.empty())
        return nullptr;
    HMENU menu = CreatePopupMenu();
    // Runs parallel to m_folded, so an index found here names the button there. The 0 stays for a
    // button without a window and matches no menu item.
    m_menuIds.assign(m_folded.size(), 0);
    UINT next = kFirstMenuItem;
    for (size_t i = 0; i < m_folded.size(); ++i) {
        CImageButton* button = m_folded[i];
        if (!button->m_hWnd)
            continue;
        m_menuIds[i] = next;
        const int length = ::GetWindowTextLengthW(button->m_hWnd);
        std::u16string text(static_cast<size_t>(length) + 1, u'\0');
        ::GetWindowTextW(button->m_hWnd, text.data(), length + 1);
        text.resize(static_cast<size_t>(length));
        // Each item goes in at the top, so the menu lists the buttons in reverse: with layout and
        // edit folded, layout gets 32973, edit gets 32974 and stands first.
        InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, next, text.c_str());
        ++next;
    }
    return menu;
}

void CThumbViewToolbar::ShowOverflowMenu()
{
    HMENU menu = BuildOverflowMenu();
    if (!menu)
        return;
    RECT button {};
    m_chevron.GetWindowRect(&button);
    // With TPM_BOTTOMALIGN this is the menu's lower edge, 4 pixels above the button.
    POINT at { button.left, button.top - 4 };
    // Keep the menu on the nearest monitor's horizontal extent.
    MONITORINFO info {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &info))
        at.x = std::clamp<LONG>(at.x, info.rcMonitor.left, info.rcMonitor.right - 1);
    // Without TPM_RETURNCMD the choice comes back to this window as WM_COMMAND. OnCommand needs
    // only the id, so the menu can be destroyed right away.
    TrackPopupMenu(menu, TPM_BOTTOMALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
    DestroyMenu(menu);
}

LRESULT CThumbViewToolbar::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    const UINT id = LOWORD(wParam);
    // Translates a menu item back to the control id of its folded button. The loop checks both
    // sizes because RecalcLayout rebuilds m_folded but leaves m_menuIds alone.
    if (id >= kFirstMenuItem && id < kFirstMenuItem + m_menuIds.size()) {
        for (size_t i = 0; i < m_menuIds.size() && i < m_folded.size(); ++i)
            if (m_menuIds[i] == id && m_notify)
                ::PostMessageW(m_notify, WM_COMMAND, static_cast<WPARAM>(m_folded[i]->GetDlgCtrlID()), 0);
        return 0;
    }
    // A click has notification code 0; other notifications of the child controls are left to
    // further processing.
    if (HIWORD(wParam) != 0) {
        handled = FALSE;
        return 0;
    }
    // Has to come before the range test below: kOverflow is 356 and lies between kZoomOut (342)
    // and kLayout (507), so it would be posted instead.
    if (id == kOverflow) {
        ShowOverflowMenu();
        return 0;
    }
    if (id == kFullList) {
        // Runs through the main menu's target and not through m_notify, and is counted only when
        // the target reports that it ran.
        if (m_menuTarget && m_menuTarget(kFullListMenuCommand))
            SendToolbarStatistic(0, 8);
        return 0;
    }
    if (id >= kZoomOut && id <= kLayout) {
        if (m_notify)
            ::PostMessageW(m_notify, WM_COMMAND, id, 0);
        for (const Statistic& s : kStatistics)
            if (s.id == id)
                SendToolbarStatistic(s.area, s.entry);
        return 0;
    }
    handled = FALSE;
    return 0;
}

} // namespace viewer
