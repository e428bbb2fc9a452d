/*
 * Keeps a column of equal-height rows and turns mouse and key input into selection, repaints and
 * messages to the owner. Layout gives each entry its rectangle from its position in the list, and
 * hit testing, key movement and drawing all read those rectangles, so they are current only after
 * a Layout. Hover and selection are bits in the entry's state. A click selects on release, then
 * NotifySelected sends the selected entry's command to the owner, while a delete mark posts a
 * separate message and leaves the selection alone.
 */
#include "browse/panes/CTreeButtonsWnd.h"
#include "browse/panes/PaneHelpers.h"
#include "core/input/ViewerInputHandlers.h"

#include "SkinPaint.h"
#include "wingdi.h"
#include "winuser.h"

namespace viewer {

using namespace skin;

namespace {

constexpr COLORREF kBack = RGB(234, 233, 233);
constexpr COLORREF kLit = RGB(68, 149, 230);

// The right and bottom edges are excluded, so touching rows share no point: with rows at 0 to 23
// and 23 to 46, y = 23 belongs to the second alone.
bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

LRESULT CTreeButtonsWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    // Replaces an owner set before the window was created, so a different one has to be set
    // afterwards.
    m_owner = GetParent();
    m_font.Acquire(8, FW_NORMAL, 0);
    return 0;
}

LRESULT CTreeButtonsWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    m_font.Release();
    // Left unhandled so that the default processing of the message still runs.
    handled = FALSE;
    return 0;
}

void CTreeButtonsWnd::AddItem(const Item& item, bool layout)
{
    m_items.push_back(item);
    if (layout)
        Layout(true);
}

// Answers the position the entry really got, or -1 once kMaxItems entries are present. A negative
// index, or one at or past the end, appends: index 9 in a list of two gives 2.
int CTreeButtonsWnd::InsertItem(const Item& item, int index, bool layout)
{
    if (m_items.size() >= kMaxItems)
        return -1;
    int at = index;
    if (index < 0 || static_cast<size_t>(index) >= m_items.size()) {
        m_items.push_back(item);
        at = static_cast<int>(m_items.size()) - 1;
    } else {
        m_items.insert(m_items.begin() + index, item);
    }
    if (layout) {
        Layout(true);
        EnsureVisible(at);
    }
    return at;
}

void CTreeButtonsWnd::EnsureVisible(int index)
{
    if (!m_hWnd || index < 0 || static_cast<size_t>(index) >= m_items.size())
        return;
    // A copy, so both corner tests below use the position from before the scroll request, even if
    // the entries are laid out again meanwhile.
    const RECT r = m_items[static_cast<size_t>(index)].rect;
    RECT client {};
    GetClientRect(&client);
    const POINT topLeft { r.left, r.top };
    const POINT belowTopLeft { r.left, r.top + m_rowHeight };
    const POINT bottomRight { r.right, r.bottom };
    const POINT aboveBottomRight { r.right, r.bottom - m_rowHeight };
    bool layout = false;
    // The top corner is outside but the point one row lower is inside, so the entry is cut by at
    // most a row and one line step is asked for.
    if (!::PtInRect(&client, topLeft) && ::PtInRect(&client, belowTopLeft))
        SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    else
        layout = true;
    if (!::PtInRect(&client, bottomRight) && !::PtInRect(&client, aboveBottomRight)) {
        Layout(false);
        return;
    }
    if (!::PtInRect(&client, bottomRight))
        SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    if (layout)
        Layout(false);
}

// An empty list still asks for at least kEmptyHeight. Otherwise it is rows plus margins: two rows
// of 23 with margins of 4 and 4 give 54.
int CTreeButtonsWnd::GetWantedHeight() const
{
    const int margins = m_margin.top + m_margin.bottom;
    if (m_items.empty())
        return std::max(margins, kEmptyHeight);
    return static_cast<int>(m_items.size()) * m_rowHeight + margins;
}

// Rows follow each other without gaps: with a top margin of 4 and rows of 23, the third entry
// spans 50 to 73. Before the window exists the client width counts as 0, and OnSize computes the
// rectangles again later.
void CTreeButtonsWnd::Layout(bool notify)
{
    RECT client {};
    if (m_hWnd)
        GetClientRect(&client);
    for (size_t i = 0; i < m_items.size(); ++i) {
        const int top = m_margin.top + static_cast<int>(i) * m_rowHeight;
        m_items[i].rect = { client.left + m_margin.left, top, client.right - m_margin.right, top + m_rowHeight };
    }
    if (!m_hWnd)
        return;
    Invalidate();
    // Posted rather than sent, so the owner reacts after the current call has finished. OnSize
    // passes false, which keeps an owner that resizes this window from being notified again by
    // that resize.
    if (notify && m_owner)
        ::PostMessageW(m_owner, kMsgLayoutChanged, 0, 0);
}

// Measured from the client's right edge, not the row's, so the right margin does not move it. In a
// client 200 wide, a row starting at 23 has its mark at 184 to 196 across and 25 to 37 down. The
// index must be valid.
RECT CTreeButtonsWnd::MarkRect(int index) const
{
    const RECT& r = m_items[static_cast<size_t>(index)].rect;
    RECT client {};
    GetClientRect(&client);
    return { client.right - kMarkSize - 4, r.top + 2, client.right - 4, r.top + 2 + kMarkSize };
}

LRESULT CTreeButtonsWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    Layout(false);
    return 0;
}

// Shows a selection without sending its command. A matching entry keeps its hover bit, the others
// lose both bits, and a command that no entry has clears the selection.
void CTreeButtonsWnd::MarkCommand(int command)
{
    for (Item& item : m_items)
        item.state = item.command == command ? (item.state | kSelected) : kNormal;
    if (m_hWnd)
        Invalidate();
}

// Moves the selection but sends nothing; hover bits stay. A point outside every row clears the
// selection and answers false.
bool CTreeButtonsWnd::SelectAt(POINT p)
{
    int found = -1;
    for (size_t i = 0; i < m_items.size(); ++i) {
        Item& item = m_items[i];
        if (Inside(item.rect, p)) {
            item.state |= kSelected;
            found = static_cast<int>(i);
        } else {
            item.state &= ~kSelected;
            item.state |= kNormal;
        }
    }
    if (m_hWnd)
        Invalidate();
    if (found >= 0)
        EnsureVisible(found);
    return found >= 0;
}

// Sent synchronously, for the first selected entry only; an entry whose command is 0 sends
// nothing.
void CTreeButtonsWnd::NotifySelected()
{
    for (const Item& item : m_items) {
        if (!(item.state & kSelected))
            continue;
        if (item.command && m_owner)
            ::SendMessageW(m_owner, WM_COMMAND, static_cast<WPARAM>(item.command), 0);
        break;
    }
    Invalidate();
}

LRESULT CTreeButtonsWnd::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    m_pointer = p;
    for (Item& item : m_items) {
        if (Inside(item.rect, p))
            item.state |= kHovered;
        else
            item.state = (item.state & kSelected) ? (kNormal | kSelected) : kNormal;
    }
    // Leave tracking ends once WM_MOUSELEAVE has been delivered, so it is requested again with
    // each move; without it the last hovered row would stay lit.
    TRACKMOUSEEVENT track { sizeof(track), TME_LEAVE, m_hWnd, 0 };
    TrackMouseEvent(&track);
    Invalidate();
    return 0;
}

LRESULT CTreeButtonsWnd::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    // A point outside the client area, so DrawItem does not show a delete mark as pointed at.
    m_pointer = { -1, -1 };
    for (Item& item : m_items)
        item.state = (item.state & kSelected) ? (kNormal | kSelected) : kNormal;
    Invalidate();
    return 0;
}

LRESULT CTreeButtonsWnd::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    for (size_t i = 0; i < m_items.size(); ++i)
        if (Inside(m_items[i].rect, p)) {
            m_press = p;
            // The click statistics count the first two entries (the recent and important photos).
            if (i < 2)
                SendClickCode(0, 6 + static_cast<int>(i));
            break;
        }
    // Takes the keyboard focus so that the arrow keys reach OnKeyDown.
    SetFocus();
    return 0;
}

LRESULT CTreeButtonsWnd::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    for (size_t i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        // Tested before the row itself, because the mark lies within the row and would otherwise
        // count as a click on the entry.
        if (item.buttonCommand && Inside(MarkRect(static_cast<int>(i)), p)) {
            // The delete mark: its own command, the entry is neither selected nor sent.
            if (m_owner)
                ::PostMessageW(m_owner, kMsgCellButton, static_cast<WPARAM>(item.buttonCommand), 0);
            Invalidate();
            return 0;
        }
        // Press and release must fall in the same row; sliding to another row before releasing
        // does not select that one.
        if (Inside(item.rect, p) && Inside(item.rect, m_press)) {
            EnsureVisible(static_cast<int>(i));
            for (Item& other : m_items)
                other.state = kNormal;
            m_items[i].state = kSelected | kHovered;
            break;
        }
    }
    NotifySelected();
    return 0;
}

LRESULT CTreeButtonsWnd::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    handled = FALSE;
    if (m_items.empty() || (wParam != VK_UP && wParam != VK_DOWN))
        return 0;
    const Item* selected = nullptr;
    for (const Item& item : m_items)
        if (item.state & kSelected) {
            selected = &item;
            break;
        }
    const RECT& r = selected ? selected->rect : m_items.front().rect;
    // One row from the selected entry's centre, or from the first entry's without a selection.
    POINT center { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
    center.y += wParam == VK_UP ? -m_rowHeight : m_rowHeight;
    // With rows of 23 from 0 and the first selected, Down moves from y = 11 to 34, inside the
    // second row. The command is not sent.
    SelectAt(center);
    return 0;
}

void CTreeButtonsWnd::DrawItem(HDC dc, int index) const
{
    const Item& item = m_items[static_cast<size_t>(index)];
    const bool lit = (item.state & (kSelected | kHovered)) != 0;
    // The plain fill stands in when the picture cannot be drawn.
    if (lit && !DrawPicture(dc, kHoverPicture, item.rect))
        FillSolid(dc, item.rect, kLit);
    ATL::CImage* icon = item.icon ? PanePicture(item.icon) : nullptr;
    // Without a picture a 16 by 16 box is assumed, which keeps the text aligned; in a row of 23 it
    // starts 3 pixels down.
    const SIZE iconSize { icon ? icon->GetWidth() : 16, icon ? icon->GetHeight() : 16 };
    const int iconLeft = item.rect.left + 13;
    const int iconTop = item.rect.top + (m_rowHeight - iconSize.cy) / 2;
    if (icon)
        icon->Draw(dc, iconLeft, iconTop);
    else
        FillSolid(dc, { iconLeft + 3, iconTop + 3, iconLeft + 13, iconTop + 13 },
            lit ? RGB(255, 255, 255) : RGB(120, 122, 128));
    RECT text { iconLeft + iconSize.cx + 4, item.rect.top, item.rect.right - 6, item.rect.bottom };
    SetTextColor(dc, lit ? RGB(255, 255, 255) : RGB(0, 0, 0));
    DrawTextW(dc, item.text.c_str(), -1, &text, DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    // The mark is drawn just on a selected or hovered entry that has a button command.
    if (!lit || !item.buttonCommand)
        return;
    const RECT mark = MarkRect(index);
    const int frame = PtInRect(&mark, m_pointer) ? 1 : 0;
    if (DrawPictureFrame(dc, kDeletePicture, frame, 4, mark))
        return;
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, mark.left + 2, mark.top + 2, nullptr);
    LineTo(dc, mark.right - 2, mark.bottom - 2);
    MoveToEx(dc, mark.right - 2, mark.top + 2, nullptr);
    LineTo(dc, mark.left + 2, mark.bottom - 2);
    // The pen has to leave the device context before it can be deleted.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

LRESULT CTreeButtonsWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd);
    HDC dc = paint.dc();
    // Covers the whole client area, since the erase handler paints nothing.
    FillSolid(dc, paint.client(), kBack);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = m_font.Get() ? SelectObject(dc, m_font.Get()) : nullptr;
    for (size_t i = 0; i < m_items.size(); ++i)
        DrawItem(dc, static_cast<int>(i));
    if (old)
        SelectObject(dc, old);
    return 0;
}

} // namespace viewer
