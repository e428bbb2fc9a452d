/*
 * Joins a combo window to a popup list: a click on the combo toggles the list, and a click in the
 * list is sent back to the combo, which closes it. The list keeps the sum of its items' heights, a
 * height limit and a scroll offset; its window height, scroll bar and painting follow from these.
 * The first opening also wraps the list in a scroll host, and from then on moving, sizing and
 * hiding are applied to the host. The combo makes the list window during its own WM_CREATE and
 * takes it down in WM_DESTROY, with the destructor as a second chance.
 */
#include "lists/CSkinComboBox.h"

#include "SkinPaint.h"
#include "xamlui/ZipManager.h"

#include <algorithm>

namespace skin {

namespace {

constexpr char16_t kScrollFolder[] = u"/Assets/Images/Main/SkinScroll/tree/Vertical/";

} // namespace

void CSimpleStringItem::Draw(HDC dc, int)
{
    HGDIOBJ old = m_font ? SelectObject(dc, m_font) : nullptr;
    if (old)
        SelectObject(dc, old);
}

// ---- panel --------------------------------------------------------------------------------

void CSkinComboPanel::Create(CSkinComboBox* combo)
{
    // Set before the window is made, because Outer and ShowDropDown find the scroll host and the
    // combo's rectangle through this pointer.
    m_combo = combo;
    // A tool window on top: on a desktop the list is a drop-down the window manager leaves
    // where it is put, not a window it places and frames.
    CWindowImpl<CSkinComboPanel>::Create(combo->m_hWnd, nullptr, nullptr, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
        WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
}

// Works before the window exists too: the item and its height are recorded, and UpdateSize and
// UpdateScroll return at once until there is a window. A null item is ignored.
void CSkinComboPanel::AddItem(CSkinComboItem* item)
{
    if (!item)
        return;
    m_items.push_back(item);
    m_totalHeight += item->m_height;
    UpdateSize();
    Refresh();
}

void CSkinComboPanel::SetMaxHeight(int height)
{
    m_maxHeight = height;
    UpdateSize();
}

HWND CSkinComboPanel::Outer() const
{
    const HWND host = m_combo ? m_combo->ScrollHost().m_hWnd : nullptr;
    return host && ::IsWindow(host) ? host : m_hWnd;
}

// Brings the window on screen to the height of the items, capped by the limit. The height compared
// is the list's own, but the window moved is the outer one. Five items of 40 with a limit of 150
// want min(150, 200) = 150.
void CSkinComboPanel::UpdateSize()
{
    if (!m_hWnd)
        return;
    const int wanted = std::min(m_maxHeight, m_totalHeight);
    RECT r {};
    ::GetClientRect(m_hWnd, &r);
    if (r.bottom - r.top == wanted)
        return;
    // The outer window is a popup: its screen rectangle is its place.
    const HWND outer = Outer();
    RECT window {};
    ::GetWindowRect(outer, &window);
    ::MoveWindow(outer, window.left, window.top, window.right - window.left, wanted, TRUE);
}

void CSkinComboPanel::UpdateScroll()
{
    if (!m_hWnd)
        return;
    RECT r {};
    ::GetClientRect(m_hWnd, &r);
    const int h = r.bottom - r.top;
    // Pulls the offset back when the list has grown taller or the offset runs past the end. With
    // 400 of items and 150 of window, an offset of 400 becomes 250. Items shorter than the window
    // give a negative result, which the next test turns into 0.
    if (m_totalHeight < h + m_offset)
        m_offset = m_totalHeight - h;
    if (m_offset < 0)
        m_offset = 0;
    // The page is one more than the height because the range 0 to m_totalHeight has m_totalHeight
    // + 1 positions. A list that fits exactly then has a page as large as its range, and the bar
    // goes away.
    SCROLLINFO si { sizeof si, SIF_POS | SIF_PAGE | SIF_RANGE, 0, m_totalHeight, UINT(h + 1), m_offset, 0 };
    ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
}

void CSkinComboPanel::Refresh()
{
    UpdateScroll();
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Needs Create to have run, since opening reads the combo's window. Hiding may be repeated freely;
// opening an open list does nothing.
void CSkinComboPanel::ShowDropDown(bool show)
{
    if (!show) {
        m_shown = 0;
        ::ShowWindow(Outer(), SW_HIDE);
        return;
    }
    if (m_shown)
        return;
    // The list hangs from the combo's lower edge at the combo's width. SWP_NOACTIVATE leaves the
    // activation where it was.
    RECT combo {};
    ::GetWindowRect(m_combo->m_hWnd, &combo);
    ::SetWindowPos(Outer(), HWND_TOPMOST, combo.left, combo.bottom, combo.right - combo.left,
        std::min(m_maxHeight, m_totalHeight), SWP_SHOWWINDOW | SWP_NOACTIVATE);
    m_shown = 1;
    UpdateSize();
    // Done once, at the first opening. The test is on the host's window, so later openings reuse
    // the host and its images.
    if (!m_combo->ScrollHost().m_hWnd) {
        auto* zip = XamlUi::ZipManager::GetInstance();
        const std::u16string folder = kScrollFolder;
        SkinScrollImages images;
        images.images[SkinScrollImages::VUp] = zip->GetCImage(folder + u"Up_Btn.png");
        images.images[SkinScrollImages::VDown] = zip->GetCImage(folder + u"Down_Btn.png");
        images.images[SkinScrollImages::VThumbTop] = zip->GetCImage(folder + u"Thumb_Top.png");
        images.images[SkinScrollImages::VThumbMiddle] = zip->GetCImage(folder + u"Thumb_Middle.png");
        images.images[SkinScrollImages::VThumbBottom] = zip->GetCImage(folder + u"Thumb_Bottom.png");
        images.background = RGB(245, 246, 247);
        m_combo->ScrollHost().Attach(m_hWnd, images);
    }
    // Sent on every opening, not just the first: position 0, then the end of the scroll.
    if (HWND host = m_combo->ScrollHost().m_hWnd) {
        ::SendMessageW(host, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), reinterpret_cast<LPARAM>(host));
        ::SendMessageW(host, WM_VSCROLL, SB_ENDSCROLL, reinterpret_cast<LPARAM>(host));
    }
}

LRESULT CSkinComboPanel::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd, reinterpret_cast<HDC>(wParam));
    RECT client = paint.client();
    // The list's own background under the items, and the items moved by the scroll offset.
    FillRect(paint.dc(), &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The first item starts above the client area by the scroll offset. At offset 50 with items of
    // 40, the items are drawn at -50, -10, 30 and so on; rows outside the window are drawn as well
    // and clipped.
    int y = -m_offset;
    for (CSkinComboItem* item : m_items) {
        item->Draw(paint.dc(), y);
        y += item->m_height;
    }
    return 0;
}

LRESULT CSkinComboPanel::OnVScroll(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    SCROLLINFO si { sizeof si, SIF_ALL, 0, 0, 0, 0, 0 };
    ::GetScrollInfo(m_hWnd, SB_VERT, &si);
    // The largest useful position. Since UpdateScroll sets the page to height + 1, this comes to
    // total minus height: 400 - 151 + 1 = 250 for a window of 150.
    const int last = si.nMax - int(si.nPage) + 1;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: m_offset = std::max(si.nPos - kLineStep, si.nMin); break;
    case SB_LINEDOWN: m_offset = std::min(si.nPos + kLineStep, last); break;
    case SB_PAGEUP: m_offset = std::max(si.nPos - int(si.nPage), si.nMin); break;
    case SB_PAGEDOWN: m_offset = std::min(si.nPos + int(si.nPage), last); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: m_offset = HIWORD(wParam); break;
    case SB_TOP: m_offset = 0; break;
    // Beyond the last useful position on purpose of simplicity; Refresh calls UpdateScroll, which
    // brings it back before anything is painted.
    case SB_BOTTOM: m_offset = si.nMax; break;
    // Other codes, SB_ENDSCROLL among them, take over the position the bar already has.
    default: m_offset = si.nPos; break;
    }
    Refresh();
    return 0;
}

LRESULT CSkinComboPanel::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    Refresh();
    return 0;
}

LRESULT CSkinComboPanel::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&)
{
    ::SendMessageW(m_combo->m_hWnd, WM_SKINCOMBO_PANEL_CLICK, 4, 0);
    return 0;
}

// ---- combo --------------------------------------------------------------------------------

CSkinComboBox::CSkinComboBox() = default;

CSkinComboBox::~CSkinComboBox()
{
    DestroyPanel();
    if (m_brush)
        DeleteObject(m_brush);
}

// A null image leaves the present face in place.
void CSkinComboBox::SetImage(CImage* image, const GUID& format, int frames)
{
    if (image)
        m_face.Create(image, format, frames);
}

// The combo owns the brush, so the old one is deleted before its handle is overwritten, and the
// last one goes in the destructor.
void CSkinComboBox::SetBkColor(COLORREF colour)
{
    m_background = colour;
    if (m_brush)
        DeleteObject(m_brush);
    m_brush = CreateSolidBrush(colour);
}

LRESULT CSkinComboBox::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    m_panel.Create(this);
    return 0;
}

LRESULT CSkinComboBox::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd, reinterpret_cast<HDC>(wParam));
    // The image at index 1 is drawn whatever the state of the list; without one nothing is drawn
    // here.
    if (const CGDIPImage* face = m_face.GetGDIPImageAt(1))
        face->Draw2(paint.dc(), 0, 0, -1, -1);
    return 0;
}

// Acts on the release, not the press. The class has CS_DBLCLKS, so the second press of a fast pair
// arrives as a different message, but its release still comes here and toggles again.
LRESULT CSkinComboBox::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&)
{
    m_panel.ShowDropDown(!m_panel.IsShown());
    return 0;
}

LRESULT CSkinComboBox::OnPanelClick(UINT, WPARAM, LPARAM, BOOL&)
{
    // A click in the open list closes it (the choice itself is the items' owner's business).
    m_panel.ShowDropDown(false);
    return 0;
}

// Called from OnDestroy and again from the destructor. The IsWindow tests make the second call do
// nothing once the windows are gone. The host lets go of the list before the list's window is
// destroyed.
void CSkinComboBox::DestroyPanel()
{
    // The list is a popup of its own (wrapped by the scroll host once opened): it goes with the
    // combo, not after the objects that serve it.
    if (m_scroll.m_hWnd && ::IsWindow(m_scroll.m_hWnd))
        m_scroll.Detach();
    if (m_panel.m_hWnd && ::IsWindow(m_panel.m_hWnd))
        ::DestroyWindow(m_panel.m_hWnd);
}

LRESULT CSkinComboBox::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    DestroyPanel();
    // Lets the message go on to the default handling after the list is gone.
    handled = FALSE;
    return 0;
}

} // namespace skin
