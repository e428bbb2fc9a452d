/*
 * Common window behaviour of the photo lists: scrolling, mouse, keyboard, painting and dragging
 * out. The window keeps the scroll position, while the attached folder view keeps the items, their
 * selection and the rubber band. Input is passed to the view or turned into a new position;
 * Relayout then settles that position, updates the scroll bar and places the items, and an
 * Invalidate leads to the buffered repaint. A list may be without a view or a window for a time,
 * so methods test for them before use.
 */
#include "lists/framework/CThumbList.h"

#include "lists/framework/BufferedPaint.h"

#include "scroll/ListScroll.h"
#include "wingdi.h"
#include "winuser.h"

#include <algorithm>
#include <cstring>
#include "oleidl.h"

using namespace suitelists;

namespace editorlists {

void FillSolid(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// With content of 1000, a window of 300 and a clamped position of 250, the view rectangle runs
// from -250 to 750. With content of 200 at position 0 its bottom would be 200, so the client
// rectangle is used instead.
ListGeometry ComputeListGeometry(int position, int height, const RECT& client)
{
    ListGeometry g;
    const int clientHeight = client.bottom - client.top;
    g.contentHeight = height;
    g.position = ListScroll::ClampOffset(position, height, clientHeight);
    g.barMaximum = height;
    g.barPage = clientHeight;
    g.viewRect = { client.left, -g.position, client.right, height - g.position };
    // Content shorter than the window is laid out over the whole client area.
    if (g.viewRect.bottom < client.bottom)
        g.viewRect = client;
    return g;
}

DWORD DragOutEffects(bool anyInArchive)
{
    // One photo inside an archive is enough to offer no effect for the whole drag.
    return anyInArchive ? DROPEFFECT_NONE : DROPEFFECT_COPY;
}

CThumbList::~CThumbList()
{
    if (m_hWnd)
        DestroyWindow();
}

void CThumbList::SetFolderView(CBaseLocalFolderView* view)
{
    m_view = view;
    if (!m_view)
        return;
    // The view gets the window handle of this moment. Item size and name display are remembered by
    // the list and handed on here, whereas gaps, margins and multi-select go straight to the view
    // and are dropped when none is attached, so set those afterwards.
    m_view->SetWindow(m_hWnd);
    m_view->SetItemSize(m_itemSize.cx, m_itemSize.cy);
    m_view->SetShowName(m_showNames);
}

void CThumbList::SetItemSpacing(int x, int y)
{
    if (m_view)
        m_view->SetGaps(x, y);
}

void CThumbList::SetMargins(int left, int top, int right, int bottom)
{
    if (m_view)
        m_view->SetMargins(left, top, right, bottom);
}

void CThumbList::SetViewValue(int multiSelect)
{
    if (m_view)
        m_view->SetMultiSelect(multiSelect);
}

void CThumbList::SetItemSize(int width, int height)
{
    m_itemSize = { width, height };
    if (m_view)
        m_view->SetItemSize(width, height);
    // The hook runs before the layout, so whatever a derived list adjusts in it is in place when
    // the cells are arranged.
    OnItemSizeChanged();
    Relayout();
}

void CThumbList::SetShowNames(int show)
{
    m_showNames = show;
    if (m_view)
        m_view->SetShowName(show);
    Relayout();
    if (m_hWnd)
        Invalidate(FALSE);
}

// Follows the steps of ATL's CWindowImpl::Create but takes the class info as an argument, so that
// a derived list can register under a window class of its own. If registration fails the atom is 0
// and ATL's Create returns null.
HWND CThumbList::CreateAs(CWndClassInfo& info, HWND parent, _U_RECT rect, LPCWSTR name, DWORD style, DWORD exStyle,
    _U_MENUorID id, LPVOID param)
{
    const ATOM atom = info.Register(&m_pfnSuperWindowProc);
    if (!rect.m_lpRect)
        rect.m_lpRect = &CWindow::rcDefault;
    return CWindowImplBaseT<CWindow, CControlWinTraits>::Create(
        parent, rect, name, GetWndStyle(style), GetWndExStyle(exStyle), id, atom, param);
}

int CThumbList::ClientHeight() const
{
    RECT client {};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &client);
    return client.bottom - client.top;
}

// The one place where a new scroll position takes effect. Callers may store an unclamped value in
// m_position first; it comes back within the range that ClampOffset allows. Without a view or a
// window nothing happens and the value stays as stored.
void CThumbList::Relayout()
{
    if (!m_view || !m_hWnd)
        return;
    RECT client {};
    GetClientRect(&client);
    m_view->SetClientRect(client);
    const ListGeometry g = ComputeListGeometry(m_position, m_view->GetTotalHeight(), client);
    m_position = g.position;
    m_contentHeight = g.contentHeight;
    SCROLLINFO info {};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS | SIF_PAGE | SIF_RANGE;
    info.nMin = 0;
    info.nMax = g.barMaximum;
    // A negative height would turn into a huge page size in the unsigned field.
    info.nPage = static_cast<UINT>(std::max(0, g.barPage));
    info.nPos = g.position;
    if (m_keepsScrollInfo)
        SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
    m_view->SetViewRect(g.viewRect);
    m_view->Layout();
    RequestVisibleThumbnails(0);
    EndRename();
}

void CThumbList::SetScrollPosition(int position)
{
    m_position = position;
    Relayout();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CThumbList::DrawContent(HDC dc, const RECT& paint)
{
    if (m_view)
        m_view->Draw(dc, paint);
}

void CThumbList::DrawList(HDC dc, const RECT& client)
{
    FillSolid(dc, client, m_background);
    // Text drawn by the items then lets the ground show through.
    SetBkMode(dc, TRANSPARENT);
    DrawContent(dc, client);
    // Drawn last so that the band lies over the items.
    if (m_view)
        m_view->DrawRubberBand(dc);
}

int CThumbList::GetItemCount() const
{
    return m_view ? m_view->GetItemCount() : 0;
}

int CThumbList::GetSelectedCount() const
{
    return m_view ? m_view->GetSelectedCount(1) : 0;
}

int CThumbList::GetFirstSelectedIndex() const
{
    return m_view ? m_view->GetFirstSelected() : -1;
}

int CThumbList::GetNextSelectedIndex(int after) const
{
    if (!m_view)
        return 0;
    // Passing -1 starts the search at item 0; passing the last index gives -1.
    const int next = after + 1;
    if (next < 0 || next >= m_view->GetItemCount())
        return -1;
    for (int i = next; i < m_view->GetItemCount(); ++i) {
        CBaseLocalView* item = m_view->GetItem(i);
        if (item && item->IsSelected())
            return i;
    }
    return -1;
}

void CThumbList::SelectAll()
{
    if (!m_view)
        return;
    m_view->SelectAll();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CThumbList::ClearSelection(int post)
{
    if (!m_view)
        return;
    m_view->ClearSelection(post);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CThumbList::ClearSelectionQuietly()
{
    ClearSelection(0);
}

void CThumbList::SelectIndex(int index)
{
    if (!m_view)
        return;
    CBaseLocalView* item = m_view->GetItem(index);
    if (!item)
        return;
    item->SetSelected(1);
    if (m_hWnd) {
        const RECT cell = item->GetRect();
        InvalidateRect(&cell, FALSE);
    }
}

void CThumbList::SetItemStateAt(int index, int state)
{
    if (!m_view)
        return;
    // Here the index leaves out a leading up-folder item: when HasUpItem gives 1, index 2
    // addresses item 3 of the view. SelectIndex and ItemPath use the view's own numbering instead.
    m_view->SelectIndex(index + m_view->HasUpItem(), state);
    if (m_hWnd)
        Invalidate(TRUE);
}

void CThumbList::EnsureVisible(int index)
{
    if (!m_view || !m_hWnd)
        return;
    const int before = m_position;
    // The view moves m_position itself when the item is out of sight; comparing it with the old
    // value saves a layout when nothing moved.
    m_view->EnsureVisible(index, m_position);
    if (m_position != before) {
        Relayout();
        Invalidate(FALSE);
    }
}

GdiObject<HBITMAP> CThumbList::CreateDragImage(int* drawnCount) const
{
    if (!m_view)
        return {};
    return suitelists::ComposeDragImage(m_hWnd, *m_view, drawnCount);
}

std::u16string CThumbList::ItemPath(int index) const
{
    CBaseLocalView* item = m_view ? m_view->GetItem(index) : nullptr;
    return item ? item->GetPath() : std::u16string();
}

DWORD CThumbList::StartDrag()
{
    if (!m_dragOut || !m_view)
        return DROPEFFECT_NONE;
    std::vector<std::u16string> paths;
    bool inArchive = false;
    for (int i = m_view->GetFirstSelected(); i >= 0; i = m_view->GetNextSelected(i)) {
        CBaseLocalView* item = m_view->GetItem(i);
        // The entry leading to the parent folder can be selected but is not a file to drag.
        if (!item || item->GetViewType() == kViewUpFolder)
            continue;
        inArchive = inArchive || item->GetViewType() == kViewArchivePhoto;
        paths.push_back(ItemPath(i));
    }
    const GdiObject<HBITMAP> image = CreateDragImage();
    // The button release that would normally end the capture and the auto-scroll timer goes to the
    // drag operation, so both are ended before it starts.
    if (::GetCapture() == m_hWnd)
        ReleaseCapture();
    KillTimer(kAutoScrollTimer);
    return suitelists::DragFilesOut(paths, DragOutEffects(inArchive), image.Get(), suitelists::kDragHotSpot);
}

void CThumbList::ClearViews()
{
    if (m_view)
        m_view->RemoveAllItems();
}

void CThumbList::PressAt(POINT point)
{
    if (!m_view)
        return;
    RECT client {};
    GetClientRect(&client);
    m_view->OnLButtonDown(point, m_position, client);
    // With the capture, moves and the release arrive even outside the window. The timer runs for
    // the whole press, and OnLButtonUp or StartDrag ends both.
    SetCapture();
    SetTimer(kAutoScrollTimer, kAutoScrollMs, nullptr);
    Invalidate(FALSE);
}

bool CThumbList::StartSlowClick(POINT point, WPARAM keys)
{
    if (!m_view || !m_view->SlowClickTarget(point, m_mouseState, keys))
        return false;
    // Kept because the timer tests the same point again before it counts the press as a slow
    // click.
    m_pressPoint = point;
    SetTimer(CFolderView::kSlowClickTimer, CFolderView::kSlowClickMs, nullptr);
    return true;
}

void CThumbList::UpdateHover(POINT point)
{
    if (!m_view || m_view->IsRubberBandActive())
        return;
    // Walks the visible items only, the end index excluded. Besides the item under the pointer,
    // one that still carries the hover mark is handled, so that the old highlight is cleared and
    // repainted.
    for (int i = m_view->GetFirstVisible(); i < m_view->GetLastVisible(); ++i) {
        CBaseLocalView* item = m_view->GetItem(i);
        if (!item)
            continue;
        const RECT picture = item->GetPictureRect();
        const bool over = PtInRect(&picture, point) != FALSE;
        if (!over && !item->IsHover())
            continue;
        item->SetHover(over ? 1 : 0);
        item->SetMousePos(over ? point : POINT {});
        const RECT cell = item->GetRect();
        InvalidateRect(&cell, FALSE);
    }
}

LRESULT CThumbList::OnVScroll(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    SCROLLINFO info {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
    GetScrollInfo(m_hWnd, SB_VERT, &info);
    const ListScroll::BarState bar { info.nMin, info.nMax, static_cast<int>(info.nPage), info.nPos };
    m_position = ListScroll::OffsetForRequest(bar, static_cast<unsigned>(wParam), static_cast<int>(lParam));
    Relayout();
    Invalidate(FALSE);
    // Paints at once; WM_PAINT otherwise waits behind the other messages, and the content would
    // lag while the thumb is dragged.
    UpdateWindow();
    return 0;
}

LRESULT CThumbList::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PaintBuffered(m_hWnd, [this](HDC dc, const RECT& client) { DrawList(dc, client); });
    return 0;
}

LRESULT CThumbList::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    KillTimer(kAutoScrollTimer);
    KillTimer(CFolderView::kSlowClickTimer);
    ClearViews();
    // Lets the message go on to further handling after the timers and items are gone.
    handled = FALSE;
    return 0;
}

LRESULT CThumbList::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    Relayout();
    return 0;
}

LRESULT CThumbList::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    SetFocus();
    PressAt({ GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
    m_mouseState = 0;
    return 0;
}

LRESULT CThumbList::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    if (m_view)
        m_view->OnLButtonUp({ GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
    SetFocus();
    Invalidate(FALSE);
    // The capture is given up only if it is this window's own.
    if (::GetCapture() == m_hWnd)
        ReleaseCapture();
    KillTimer(kAutoScrollTimer);
    return 0;
}

LRESULT CThumbList::OnMouseMove(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    if (m_view)
        m_view->OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), (wParam & MK_LBUTTON) ? 1 : 0);
    // A tracking request is used up by the hover or leave it reports, so every move asks again.
    // After 10 ms of rest OnMouseHover sets the highlight, and OnMouseLeave removes it.
    TRACKMOUSEEVENT track {};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE | TME_HOVER;
    track.hwndTrack = m_hWnd;
    track.dwHoverTime = 10;
    TrackMouseEvent(&track);
    return 0;
}

LRESULT CThumbList::OnMouseHover(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    UpdateHover({ GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
    return 0;
}

LRESULT CThumbList::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    if (!m_view)
        return 0;
    for (int i = m_view->GetFirstVisible(); i < m_view->GetLastVisible(); ++i) {
        CBaseLocalView* item = m_view->GetItem(i);
        if (!item || !item->IsHover())
            continue;
        item->SetHover(0);
        item->SetMousePos({});
        const RECT cell = item->GetRect();
        InvalidateRect(&cell, FALSE);
    }
    return 0;
}

LRESULT CThumbList::OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    // A window without the vertical scroll style ignores the wheel.
    if (!m_view || !(GetStyle() & WS_VSCROLL))
        return 0;
    RECT client {};
    GetClientRect(&client);
    // This is a copy, which has to be given back with SetDragState. Scrolling from 100 to 160
    // lowers the band's origin.y by 60, as the content moves up by that much.
    CFolderView::DragState state = m_view->GetDragState();
    const int position = ListScroll::WheelOffset(
        m_position, GET_WHEEL_DELTA_WPARAM(wParam), client.top, client.bottom, m_contentHeight);
    // The band's anchor stays on the same content point.
    if (state.active)
        state.origin.y += m_position - position;
    m_position = position;
    m_view->SetDragState(state);
    Relayout();
    // The band is matched against the cells after Relayout has moved them to their new places.
    m_view->UpdateRubberBandSelection(0);
    Invalidate(FALSE);
    return 0;
}

LRESULT CThumbList::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (wParam == CFolderView::kSlowClickTimer) {
        KillTimer(CFolderView::kSlowClickTimer);
        // Still the only selected item, its name still under the press.
        if (m_view && m_view->SlowClickTarget(m_pressPoint, m_mouseState, 0))
            OnSlowClick();
        return 0;
    }
    if (wParam != kAutoScrollTimer) {
        handled = FALSE;
        return 0;
    }
    // The timer ticks during every press, but only an active rubber band scrolls the list.
    if (!m_view || !m_view->IsRubberBandActive())
        return 0;
    CFolderView::DragState state = m_view->GetDragState();
    const int position = ListScroll::AutoScrollOffset(m_position, state.current.y, ClientHeight(), m_contentHeight);
    // No movement, for instance at the end of the content, means no layout and no repaint.
    if (position == m_position)
        return 0;
    // Same correction as for the wheel: going from 100 to 90 adds 10 to the origin, so the band
    // keeps its start in the content.
    state.origin.y += m_position - position;
    m_position = position;
    m_view->SetDragState(state);
    Relayout();
    m_view->UpdateRubberBandSelection(0);
    Invalidate(FALSE);
    return 0;
}

LRESULT CThumbList::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    if (!m_view)
        return 0;
    // The view is given the scroll position along with the key; layout and repaint follow for
    // every key, whether or not it changed anything.
    m_view->OnKeyDown(static_cast<UINT>(wParam), m_position);
    Relayout();
    Invalidate(FALSE);
    return 0;
}

LRESULT CThumbList::OnSelectionChangedMessage(UINT, WPARAM, LPARAM, BOOL&)
{
    NotifySelectionChanged();
    return 0;
}

} // namespace editorlists
