/*
 * Fills a popup with rows, paints them and turns mouse input into a lit row, a scroll position or
 * a chosen path. Create has to come first, since ShowList does nothing without a window;
 * ShowStrings goes through ShowList too. Painting, hit testing and scrolling share m_entries,
 * m_top and the fixed row height, so a point maps to the row drawn there. Neither a click nor a
 * loss of focus hides the list here: both only call back, and hiding is left to the callbacks or
 * to a call of Hide.
 */
#include "browse/address/BreadCrumbDropdown.h"

#include "browse/panes/PaneHelpers.h"

#include "SkinPaint.h"
#include "shlobj.h"
#include "suitelists/CThumbImageCache.h"
#include "winuser.h"

#include <algorithm>

namespace viewer {

using namespace skin;

using namespace suitelists;

namespace {

constexpr COLORREF kDropdownBack = RGB(255, 255, 255);
constexpr COLORREF kDropdownText = RGB(0, 0, 0);
constexpr COLORREF kDropdownSelectedBack = RGB(51, 153, 255);
constexpr COLORREF kDropdownSelectedText = RGB(255, 255, 255);
constexpr int kDropdownFontPoints = 9;
constexpr DWORD kDropdownRollOpenMs = 50;

} // namespace

HWND BreadCrumbDropdown::Create(HWND owner, Selected selected, Closed closed)
{
    m_onSelected = std::move(selected);
    m_onClosed = std::move(closed);
    RECT none { 0, 0, 0, 0 };
    // Starts hidden and without a size; ShowList gives it both.
    HWND hwnd = CWindowImpl::Create(owner, none, u"", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER, 0);
    if (hwnd)
        m_font.Acquire(kDropdownFontPoints, FW_NORMAL, 0);
    return hwnd;
}

void BreadCrumbDropdown::ShowList(
    POINT screen, const std::vector<breadcrumb::Component>& entries, int width, int height)
{
    if (!m_hWnd)
        return;
    m_entries = entries;
    // Icons are looked up once per showing and kept in step with m_entries, so painting needs no
    // shell calls.
    m_icons.clear();
    for (const breadcrumb::Component& entry : m_entries) {
        // A path the shell cannot resolve keeps the index the look-up left: the generic one.
        SHFILEINFOW info {};
        SHGetFileInfoW(entry.path.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
        m_icons.push_back(info.iIcon);
    }
    m_selected = -1;
    m_top = 0;
    const int rows = static_cast<int>(m_entries.size());
    // A height of 0 or more is taken as it is. With -1 the row count decides, and without rows the
    // window shrinks to a 2 by 2 pixel box.
    RECT rect { screen.x, screen.y, screen.x + width, screen.y };
    if (height >= 0)
        rect.bottom = screen.y + height;
    else if (rows > 0)
        rect.bottom = screen.y + breadcrumb::ListHeight(rows, kRowHeight);
    else
        rect = { -1, -1, 1, 1 };
    MONITORINFO monitor { sizeof monitor, {}, {}, 0 };
    if (GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &monitor))
        rect = breadcrumb::FitToWorkArea(rect, monitor.rcWork);
    SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
        SWP_NOZORDER | SWP_NOACTIVATE);
    AnimateWindow(m_hWnd, kDropdownRollOpenMs, AW_VER_POSITIVE);
    // If the roll-open animation fails, the list is still shown, without being activated.
    if (!IsWindowVisible())
        ShowWindow(SW_SHOWNA);
    Invalidate();
    // Without the focus here no WM_KILLFOCUS would follow, and the owner would not hear that the
    // list closed.
    SetFocus();
}

void BreadCrumbDropdown::ShowStrings(POINT screen, int width, const std::vector<std::u16string>& strings)
{
    std::vector<breadcrumb::Component> entries;
    // The string doubles as the path, so a click hands back the text itself.
    for (const std::u16string& s : strings)
        entries.push_back({ s, s });
    ShowList(screen, entries, width, entries.empty() ? kEmptyHistoryHeight : -1);
}

void BreadCrumbDropdown::Hide()
{
    if (m_hWnd && IsWindowVisible())
        ShowWindow(SW_HIDE);
}

int BreadCrumbDropdown::VisibleRows() const
{
    RECT client {};
    ::GetClientRect(m_hWnd, &client);
    // Counts whole rows only: a client height of 100 gives 5. The minimum of 1 holds even when the
    // window is lower than one row.
    return std::max<int>(1, (client.bottom - client.top) / kRowHeight);
}

int BreadCrumbDropdown::RowAt(POINT client) const
{
    RECT area {};
    ::GetClientRect(m_hWnd, &area);
    if (client.x < area.left || client.x >= area.right || client.y < 0 || client.y >= area.bottom)
        return -1;
    // With m_top 3, a point at y 40 is in the third row shown, which is row 5. Space below the
    // last entry gives -1.
    const int row = m_top + client.y / kRowHeight;
    return row < static_cast<int>(m_entries.size()) ? row : -1;
}

LRESULT BreadCrumbDropdown::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd);
    HDC dc = paint.dc();
    const RECT client = paint.client();
    FillSolid(dc, client, kDropdownBack);
    HGDIOBJ old = m_font.Get() ? SelectObject(dc, m_font.Get()) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    // The system small-icon list, installed with the browser; without it the rows show names only.
    const CThumbImageCache::IconList& icons = CThumbImageCache::GetInstance().GetSystemImageList(1);
    // A row cut off by the bottom edge is still drawn, though VisibleRows does not count it.
    for (int row = m_top, y = 0; row < static_cast<int>(m_entries.size()) && y < client.bottom; ++row, y += kRowHeight) {
        RECT line { client.left, y, client.right, y + kRowHeight };
        const bool selected = row == m_selected;
        if (selected)
            FillSolid(dc, line, kDropdownSelectedBack);
        SetTextColor(dc, selected ? kDropdownSelectedText : kDropdownText);
        if (icons && static_cast<size_t>(row) < m_icons.size())
            icons.draw(dc, m_icons[static_cast<size_t>(row)], line.left + kIconLeft, y + (kRowHeight - kIconSize) / 2, kIconSize);
        RECT text { line.left + kTextLeft, line.top, line.right - 2, line.bottom };
        const std::u16string& name = m_entries[static_cast<size_t>(row)].name;
        DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    if (old)
        SelectObject(dc, old);
    return 0;
}

LRESULT BreadCrumbDropdown::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const int row = RowAt({ GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
    // Off the rows the last lit row stays lit, and moves within one row cause no repaint.
    if (row >= 0 && row != m_selected) {
        m_selected = row;
        Invalidate();
    }
    return 0;
}

LRESULT BreadCrumbDropdown::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    // A click takes the row it lands on; a click beside every row does nothing.
    const int row = RowAt({ GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
    if (row < 0)
        return 0;
    m_selected = row;
    // A copy, because the callback may refill m_entries through ShowList while the path is in use.
    const std::u16string path = m_entries[static_cast<size_t>(row)].path;
    if (m_onSelected)
        m_onSelected(path);
    return 0;
}

LRESULT BreadCrumbDropdown::OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    const int rows = static_cast<int>(m_entries.size());
    // The last top row that still fills the window: 12 rows with 5 visible give 7, and a list that
    // fits gives 0.
    const int last = std::max(0, rows - VisibleRows());
    const int step = GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? -3 : 3;
    const int top = std::clamp(m_top + step, 0, last);
    if (top != m_top) {
        m_top = top;
        Invalidate();
    }
    return 0;
}

LRESULT BreadCrumbDropdown::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // Leaves the message to the default handling as well.
    handled = FALSE;
    if (m_onClosed)
        m_onClosed();
    return 0;
}

LRESULT BreadCrumbDropdown::OnSetCursor(UINT, WPARAM, LPARAM, BOOL&)
{
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    return TRUE;
}

} // namespace viewer
