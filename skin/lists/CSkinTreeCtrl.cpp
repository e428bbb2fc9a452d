/*
 * Lays out, draws and operates a tree whose items sit in a map from parent to children, with the
 * roots under the null key. RecalcLayout walks the expanded part of that map, gives each row its
 * rectangle and collects the rows on screen in m_visible; painting, hovering and hit-testing then
 * use that list alone. Clicks and scrolling change item flags or offsets and run the layout again.
 * Adding items does not, so the caller runs RecalcLayout after filling the tree. Expansion and
 * selection by click are reported to the notify window by synchronous messages.
 */
#include "lists/CSkinTreeCtrl.h"

#include "SkinPaint.h"
#include "common/windows/WindowGeometry.h"

#include <algorithm>

using namespace common;

namespace skin {

CSkinTreeCtrl::CSkinTreeCtrl()
{
    m_font.Acquire(8, FW_NORMAL, 0);
}

// Inside a destructor a virtual call stays in this class, so a derived class with its own
// DeleteItem has to empty the tree in its own destructor.
CSkinTreeCtrl::~CSkinTreeCtrl()
{
    DeleteAllItems();
}

// Takes over the item, which must be added once only, as each entry is deleted. The parent is read
// here and not again: m_parent has to be set before, and changing it later does not move the item.
// An item whose parent is not in the tree is never laid out.
CBaseTreeItem* CSkinTreeCtrl::AddItem(CBaseTreeItem* item)
{
    if (item)
        m_children[item->m_parent].push_back(item);
    return item;
}

void CSkinTreeCtrl::DeleteAllItems()
{
    m_visible.clear();
    // The items are moved to a local map first, so that a DeleteItem override that looks at the
    // tree finds it empty and not half deleted.
    auto all = std::move(m_children);
    m_children.clear();
    for (auto& [parent, children] : all)
        for (CBaseTreeItem* item : children)
            DeleteItem(item);
}

// Safe to call without a window in the sense that no DC is taken; text widths then count as 0 and
// the client area is empty.
void CSkinTreeCtrl::RecalcLayout()
{
    for (CBaseTreeItem* item : m_visible)
        item->m_hot = 0;
    m_visible.clear();
    RECT client {};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &client);
    RECT cursor = client;
    // Rows start at the margin less the scrolled distance. With a margin of 10, an offset of 30
    // and rows of 30, the first row spans -20 to 10 and the second 10 to 40.
    cursor.top = client.top - m_vOffset + m_margin[1];
    cursor.left = client.left - m_hOffset + m_margin[0];
    m_contentHeight = m_margin[1] + m_margin[3];
    m_contentWidth = 0;
    int depth = 0;
    HDC dc = m_hWnd ? ::GetDC(m_hWnd) : nullptr;
    // Items measure with whatever font the DC holds, so the tree's font must be in it before the
    // walk.
    HGDIOBJ old = dc && m_font.Get() ? SelectObject(dc, m_font.Get()) : nullptr;
    LayoutChildren(nullptr, cursor, depth, client, dc);
    if (old)
        SelectObject(dc, old);
    if (dc)
        ::ReleaseDC(m_hWnd, dc);
    if (m_vscroll)
        UpdateScroll(SB_VERT, m_vOffset, m_contentHeight, client.bottom - client.top);
    if (m_hscroll)
        UpdateScroll(SB_HORZ, m_hOffset, m_contentWidth, client.right - client.left);
}

// Walks depth first, so rows come out in display order. The cursor and the depth are shared by all
// levels of the recursion: a child's rows push down the parent's next sibling, and the depth is
// put back after each branch.
void CSkinTreeCtrl::LayoutChildren(CBaseTreeItem* parent, RECT& cursor, int& depth, const RECT& client, HDC dc)
{
    auto it = m_children.find(parent);
    if (it == m_children.end())
        return;
    for (CBaseTreeItem* item : it->second) {
        const int w = (dc ? item->MeasureWidth(dc) : 0) + m_margin[0] + m_margin[2];
        cursor.bottom = cursor.top + item->m_height;
        cursor.right = client.right;
        // m_itemRect follows the left margin and the horizontal scroll, while m_rowRect spans the
        // client width regardless. Neither is indented by level; the level is only recorded.
        item->m_itemRect = cursor;
        item->m_rowRect = { client.left, cursor.top, client.right, cursor.bottom };
        cursor.top += item->m_height;
        item->m_level = depth;
        // Rows off screen still get rectangles and count towards the content size; they are just
        // kept out of m_visible.
        if (RectsOverlap(item->m_itemRect, client))
            m_visible.push_back(item);
        m_contentHeight += item->m_height;
        m_contentWidth = std::max(m_contentWidth, w);
        // A key exists only for a parent with at least one child, since AddItem alone creates
        // keys. count is used here because the index operator would add an empty one.
        if (m_children.count(item)) {
            item->m_hasChildren = 1;
            if (item->m_expanded) {
                ++depth;
                LayoutChildren(item, cursor, depth, client, dc);
                --depth;
            }
        }
    }
}

void CSkinTreeCtrl::UpdateScroll(int bar, int& offset, int content, int page)
{
    // Allows one pixel more than content minus page, to match the last position the bar can reach.
    // For content 500 and page 200, an offset of 301 stays, and 302 becomes 300.
    if (content + 1 < page + offset)
        offset = content - page;
    if (offset < 0)
        offset = 0;
    if (!m_hWnd)
        return;
    SCROLLINFO si { sizeof si, SIF_POS | SIF_PAGE | SIF_RANGE, 0, content, UINT(std::max(0, page)), offset, 0 };
    ::SetScrollInfo(m_hWnd, bar, &si, TRUE);
}

// PtInRect leaves out the bottom edge, so a point on the border of two rows belongs to the lower
// one.
CBaseTreeItem* CSkinTreeCtrl::HitTest(POINT p) const
{
    for (CBaseTreeItem* item : m_visible)
        if (PtInRect(&item->m_itemRect, p))
            return item;
    return nullptr;
}

// The item is itself the NMHDR that is sent. The cast matters: the class has virtual functions, so
// the NMHDR part need not start at the item's address, and the receiver must cast back from NMHDR
// with static_cast.
void CSkinTreeCtrl::Notify(CBaseTreeItem* item, UINT code)
{
    if (!m_notify)
        return;
    item->hwndFrom = m_hWnd;
    item->code = code;
    ::SendMessageW(m_notify, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(static_cast<NMHDR*>(item)));
}

void CSkinTreeCtrl::Toggle(CBaseTreeItem* item)
{
    // The flag is turned before the first notification, so both notifications show the new state.
    // The layout runs between them, and rows added by the receiver during the first are included
    // in it. The receiver's answer is not looked at.
    item->m_expanded = !item->m_expanded;
    Notify(item, kTvnItemExpanding);
    RecalcLayout();
    Notify(item, kTvnItemExpanded);
}

// The expander is tried first and leaves the selection alone. A point outside the row deselects
// it. On the row itself a collapsed item opens, and a row not yet selected becomes selected;
// clicking an open, selected row changes nothing.
void CSkinTreeCtrl::ClickItem(CBaseTreeItem* item, POINT p)
{
    if (PtInRect(&item->m_expander, p)) {
        Toggle(item);
        return;
    }
    if (!PtInRect(&item->m_itemRect, p)) {
        item->m_selected = 0;
        return;
    }
    const bool wasSelected = item->m_selected != 0;
    if (!item->m_expanded) {
        item->m_expanded = 1;
        if (m_children.count(item)) {
            // A row that was already selected opens without notifications.
            if (!wasSelected)
                Notify(item, kTvnItemExpanding);
            RecalcLayout();
            if (!wasSelected)
                Notify(item, kTvnItemExpanded);
        }
    }
    if (!wasSelected) {
        item->m_selected = 1;
        Notify(item, kTvnSelChanged);
    }
}

LRESULT CSkinTreeCtrl::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    RecalcLayout();
    return 0;
}

LRESULT CSkinTreeCtrl::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd, reinterpret_cast<HDC>(wParam));
    HDC dc = paint.dc();
    SetBkMode(dc, TRANSPARENT);
    RECT client = paint.client();
    HBRUSH brush = CreateSolidBrush(m_background);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    HGDIOBJ old = m_font.Get() ? SelectObject(dc, m_font.Get()) : nullptr;
    // Only rows touching the area to repaint are drawn. The fill above is needed because
    // WM_ERASEBKGND is answered without erasing.
    for (CBaseTreeItem* item : m_visible)
        if (RectsOverlap(item->m_itemRect, paint.paintRect()))
            item->Draw(dc);
    if (old)
        SelectObject(dc, old);
    return 0;
}

LRESULT CSkinTreeCtrl::OnMouseMove(UINT, WPARAM, LPARAM, BOOL&)
{
    // A hover request is used up once WM_MOUSEHOVER comes, so every move asks again. The hover
    // time of 1 ms makes the highlight follow the mouse almost at once.
    TRACKMOUSEEVENT track { sizeof track, TME_HOVER | TME_LEAVE, m_hWnd, 1 };
    TrackMouseEvent(&track);
    return 0;
}

LRESULT CSkinTreeCtrl::OnMouseHover(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    for (CBaseTreeItem* item : m_visible)
        item->m_hot = PtInRect(&item->m_itemRect, p) ? 1 : 0;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

LRESULT CSkinTreeCtrl::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    for (CBaseTreeItem* item : m_visible)
        item->m_hot = 0;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

LRESULT CSkinTreeCtrl::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    // Only rows on screen take the click: a collapsed item's children keep the rectangles of
    // the last layout that showed them and must not answer for the rows now there.
    const std::vector<CBaseTreeItem*> shown = m_visible;
    ForEachItem([&](CBaseTreeItem* item) {
        if (std::find(shown.begin(), shown.end(), item) == shown.end()) {
            item->m_selected = 0;
            return;
        }
        ClickItem(item, p);
    });
    ::SetFocus(m_hWnd);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

LRESULT CSkinTreeCtrl::OnLButtonDblClk(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    const std::vector<CBaseTreeItem*> shown = m_visible;
    ForEachItem([&](CBaseTreeItem* item) {
        // Worked out before Toggle, whose layout may move the rows. The selection set here is not
        // notified.
        const bool on = std::find(shown.begin(), shown.end(), item) != shown.end() && PtInRect(&item->m_itemRect, p);
        if (on && m_children.count(item))
            Toggle(item);
        item->m_selected = on ? 1 : 0;
    });
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

LRESULT CSkinTreeCtrl::OnRButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    const std::vector<CBaseTreeItem*> shown = m_visible;
    ForEachItem([&](CBaseTreeItem* item) {
        item->m_selected = std::find(shown.begin(), shown.end(), item) != shown.end() && PtInRect(&item->m_itemRect, p);
    });
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

LRESULT CSkinTreeCtrl::OnScroll(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const int bar = msg == WM_VSCROLL ? SB_VERT : SB_HORZ;
    int& offset = bar == SB_VERT ? m_vOffset : m_hOffset;
    SCROLLINFO si { sizeof si, SIF_ALL, 0, 0, 0, 0, 0 };
    ::GetScrollInfo(m_hWnd, bar, &si);
    // For content 500 and page 200 this is 500 - 200 + 1 = 301, the same limit UpdateScroll
    // accepts.
    const int last = si.nMax - int(si.nPage) + 1;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: offset = std::max(si.nPos - kLineStep, si.nMin); break;
    case SB_LINEDOWN: offset = std::min(si.nPos + kLineStep, last); break;
    case SB_PAGEUP: offset = std::max(si.nPos - int(si.nPage), si.nMin); break;
    case SB_PAGEDOWN: offset = std::min(si.nPos + int(si.nPage), last); break;
    case SB_THUMBPOSITION: offset = HIWORD(wParam); break;
    case SB_THUMBTRACK: offset = static_cast<int>(lParam); break; // the whole 32-bit position
    case SB_TOP: offset = 0; break;
    case SB_BOTTOM: offset = si.nMax; break;
    default: break;
    }
    RecalcLayout();
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
}

LRESULT CSkinTreeCtrl::OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    // The style is present while the bar is shown, so without a bar the wheel does nothing.
    if (!(::GetWindowLongPtrW(m_hWnd, GWL_STYLE) & WS_VSCROLL))
        return 0;
    RECT client {};
    ::GetClientRect(m_hWnd, &client);
    // Only the sign counts: each wheel message moves one line step. Near the end the step is cut
    // short: with content 500, client 200 and offset 290, 290 + 20 + 200 exceeds 500 and the
    // offset becomes 300.
    const short delta = static_cast<short>(HIWORD(wParam));
    if (delta > 0)
        m_vOffset = std::max(0, m_vOffset - kLineStep);
    else if (m_vOffset + kLineStep + client.bottom > m_contentHeight)
        m_vOffset = m_contentHeight - client.bottom;
    else
        m_vOffset += kLineStep;
    RecalcLayout();
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

} // namespace skin
