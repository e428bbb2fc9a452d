/*
 * Draws a short list of folder rows and turns mouse, keyboard and drop messages into changes of a
 * BookmarkList. Beside the model runs m_states, one set of flags per row, which SyncStates brings
 * to the model's length before it is indexed. Changes to the list end in Relayout, which refreshes
 * the tooltips, limits the scroll offset, repaints and, on request, posts a notice to the owner.
 * Hit testing and painting share RowRect, so both follow the same scroll offset. A drag is held in
 * m_mouseState between the press, move, drop and release handlers, and a rename lives in a child
 * edit whose visibility tells whether it is running.
 */
#include "browse/bookmarks/CBookMarkView.h"

#include "commctrl.h"
#include "oleidl.h"
#include "browse/panes/PaneHelpers.h"

#include "browse/panes/DropRecord.h"

#include "SkinPaint.h"
#include "common/files/FileNameRules.h"
#include "fileapi.h"
#include "shlwapi.h"
#include "wingdi.h"
#include "winuser.h"
#include "winutf.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace viewer {

using namespace common;

using namespace skin;

namespace {

constexpr COLORREF kBack = RGB(216, 215, 215);
constexpr COLORREF kFirstTopLine = RGB(205, 204, 204);
constexpr COLORREF kBottomLine = RGB(197, 196, 196);
constexpr COLORREF kTopLine = RGB(226, 225, 225);
constexpr COLORREF kSelectedBack = RGB(68, 149, 230);
constexpr COLORREF kHoverBack = RGB(236, 244, 252);
constexpr COLORREF kRenameOuter = RGB(168, 167, 167);
constexpr COLORREF kRenameInner = RGB(197, 196, 196);
constexpr COLORREF kMarker = RGB(45, 57, 82);
constexpr int kIconWidth = 16;
constexpr int kIconHeight = 16;
constexpr int kCloseSize = 11;
constexpr char16_t kOverPicture[] = u"/Assets/Images/Main/Tree/img_left_over_01.png";
constexpr char16_t kClosePicture[] = u"/Assets/Images/Main/Tree/brn_left_close_01.png";
// Wheel steps are pixels: with rows of 26, one notch down goes four rows and one notch up goes
// eight.
constexpr int kWheelDown = 104;
constexpr int kWheelUp = 208;
// Has the value of DROPEFFECT_MOVE, so it can be written straight into the effect of a drop
// record.
constexpr DWORD kEffectMove = 2;

void HLine(HDC dc, int left, int right, int y, COLORREF colour)
{
    FillSolid(dc, { left, y, right, y + 1 }, colour);
}

// Right and bottom are exclusive, so touching rows share no pixel: with no scroll, y 25 is in row
// 0 and y 26 in row 1.
bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

POINT Center(const RECT& r)
{
    return { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
}

} // namespace

// The 1 sends messages of the contained edit to ALT_MSG_MAP(1), which keeps its key and focus
// handlers apart from those of the list.
CBookMarkView::CBookMarkView()
    : m_edit(u"Edit", this, 1)
{
}

CBookMarkView::~CBookMarkView()
{
    if (m_editBrush)
        DeleteObject(m_editBrush);
}

LRESULT CBookMarkView::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    // An owner set before creation wins; the parent only fills the gap.
    if (!m_owner)
        m_owner = GetParent();
    m_font.Acquire(8, FW_NORMAL, 0);
    // The same colour as the inside of the rename frame, so the edit blends into it. The brush
    // must outlive the painting of the edit and is deleted in the destructor.
    m_editBrush = CreateSolidBrush(kRenameInner);
    RECT none {};
    // Created without WS_VISIBLE: CommitRename and CancelRename take a visible edit as the sign
    // that a rename is in progress.
    m_edit.Create(m_hWnd, none, nullptr, WS_CHILD | ES_AUTOHSCROLL, 0);
    if (m_edit.m_hWnd && m_font.Get())
        ::SendMessageW(m_edit.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), 0);
    m_toolTip = CreateWindowExW(
        0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0, m_hWnd, nullptr, nullptr, nullptr);
    // Without a registration the list takes no drops; rows still move inside it.
    m_dropTarget.Register(m_hWnd);
    SyncStates();
    UpdateToolTips();
    return 0;
}

LRESULT CBookMarkView::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    m_dropTarget.Revoke();
    if (m_toolTip)
        ::DestroyWindow(m_toolTip);
    m_toolTip = nullptr;
    m_toolCount = 0;
    m_font.Release();
    // Leaves the message unhandled so that default processing still sees it.
    handled = FALSE;
    return 0;
}

// Three rows give 78 pixels; an empty list keeps 60 to make room for its two lines of text.
int CBookMarkView::GetContentHeight() const
{
    const int rows = static_cast<int>(m_list.GetCount());
    return rows == 0 ? kEmptyHeight : rows * kRowHeight;
}

// Keeps the flags of rows that stay and gives new ones at the end kPlain. It matches lengths only:
// a caller that inserts or removes in the middle must shift the flags itself.
void CBookMarkView::SyncStates()
{
    m_states.resize(m_list.GetCount(), kPlain);
}

// Client coordinates, after scrolling: with m_scroll 56, row 2 starts at 2 * 26 - 56 = -4. Rows
// out of view still get a rectangle. Before the window exists the width is zero, so no point hits
// a row.
RECT CBookMarkView::RowRect(int index) const
{
    RECT client {};
    if (m_hWnd)
        GetClientRect(&client);
    const int top = index * kRowHeight - m_scroll;
    return { client.left, top, client.right, top + kRowHeight };
}

// Centres the 11 pixel mark in the row, 7 pixels from the right edge. In row 0 of a 200 pixel wide
// list it covers x 182 to 192 and y 7 to 17.
RECT CBookMarkView::CloseRect(int index) const
{
    const RECT row = RowRect(index);
    const int top = row.top + (kRowHeight - kCloseSize) / 2;
    return { row.right - kCloseSize - 7, top, row.right - 7, top + kCloseSize };
}

// Rebuilds the tools from scratch, because their rectangles and texts go stale when rows move,
// scroll or change. Tool ids are the row index plus one, so the old ones are removed by counting
// from 1 to m_toolCount.
void CBookMarkView::UpdateToolTips()
{
    if (!m_toolTip)
        return;
    TOOLINFOW tool {};
    tool.cbSize = sizeof(tool);
    tool.hwnd = m_hWnd;
    for (int id = 1; id <= m_toolCount; ++id) {
        tool.uId = static_cast<UINT_PTR>(id);
        ::SendMessageW(m_toolTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    m_toolCount = 0;
    for (size_t i = 0; i < m_list.GetCount(); ++i) {
        tool = {};
        tool.cbSize = sizeof(tool);
        tool.hwnd = m_hWnd;
        tool.uId = i + 1;
        tool.rect = RowRect(static_cast<int>(i));
        tool.lpszText = const_cast<LPWSTR>(m_list.Items()[i].path.c_str());
        if (::SendMessageW(m_toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)))
            ++m_toolCount;
    }
    ::SendMessageW(m_toolTip, TTM_ACTIVATE, m_toolCount > 0 ? 1 : 0, 0);
}

// The tools are added without TTF_SUBCLASS, so the tooltip learns of mouse messages only when they
// are relayed to it.
void CBookMarkView::RelayToToolTip(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_toolTip)
        return;
    MSG msg { m_hWnd, message, wParam, lParam, 0, {} };
    ::SendMessageW(m_toolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

// Call after a change of the list, the size or the scroll offset. `notify` posts kMsgListChanged
// to the owner, so the owner handles it after the current handler has returned.
void CBookMarkView::Relayout(bool notify)
{
    SyncStates();
    UpdateToolTips();
    if (m_hWnd) {
        RECT client {};
        GetClientRect(&client);
        const int page = client.bottom - client.top;
        const int content = GetContentHeight();
        // Pulls the offset back when the rows no longer reach the bottom of the page: content 156,
        // page 100 and offset 80 give 56. Content shorter than the page gives a negative value,
        // which the next step raises to 0.
        if (content < m_scroll + page)
            m_scroll = content - page;
        m_scroll = std::max(m_scroll, 0);
        Invalidate();
        if (notify && m_owner)
            ::PostMessageW(m_owner, kMsgListChanged, 0, 0);
    }
}

LRESULT CBookMarkView::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    Relayout(false);
    return 0;
}

int CBookMarkView::AskUser(const std::u16string& text, const std::u16string& caption, UINT type)
{
    if (m_ask)
        return m_ask(text, caption, type);
    return MessageBoxW(m_hWnd, text.c_str(), caption.c_str(), type);
}

// Inserts into the model, keeps the row flags in step and tells the user when the folder is known
// or the list is full. Returns the new index or -1; `notify` false leaves the Relayout to the
// caller.
int CBookMarkView::AddBookmark(const std::u16string& path, int index, bool notify)
{
    BookmarkList::AddResult result = BookmarkList::kAdded;
    const int at = m_list.AddBookmark(path, index, &result);
    SyncStates();
    if (at >= 0 && static_cast<size_t>(at) < m_states.size()) {
        // SyncStates has already added a flag at the end, so inserting at the new row makes one
        // too many and the last is dropped. Flags A, B with a row added at 0 go from A, B, plain
        // to plain, A, B.
        m_states.insert(m_states.begin() + at, kPlain);
        m_states.pop_back();
    }
    const std::u16string caption = PaneText(u"ADD_BOOKMARK_TITLE", u"즐겨찾기 추가");
    if (result == BookmarkList::kKnown)
        AskUser(PaneText(u"EXIST_BOOKMARK", u"이미 즐겨찾기에 있는 폴더입니다."), caption, MB_OK);
    else if (result == BookmarkList::kFull)
        AskUser(PaneText(u"BOOKMARK_ADD_ERROR_MAX", u"즐겨찾기는 6개까지 추가할 수 있습니다."), caption, MB_OK);
    if (at >= 0 && notify)
        Relayout(true);
    return at;
}

void CBookMarkView::AddBookmarkPath(const std::u16string& path)
{
    if (AddBookmark(path, -1, true) < 0)
        return;
    // The folder now open may be the one just added, so its row is marked at once.
    MarkPath(m_currentPath);
    if (m_owner)
        ::PostMessageW(m_owner, WM_COMMAND, kCmdUnfold, 0);
}

// Selects the row whose path equals `path` without regard to case; an empty path matches no row.
// Other rows fall back to kPlain and lose their hover as well.
void CBookMarkView::MarkPath(const std::u16string& path)
{
    SyncStates();
    for (size_t i = 0; i < m_states.size(); ++i) {
        const bool match = !path.empty() && lstrcmpiW(m_list.Items()[i].path.c_str(), path.c_str()) == 0;
        m_states[i] = match ? (m_states[i] | kSelected) : kPlain;
    }
}

// Null clears the selection. A path is remembered even when it has no row, so that AddBookmarkPath
// can mark it later.
void CBookMarkView::SetSelectedPath(const std::u16string* path)
{
    if (path) {
        m_currentPath = *path;
        MarkPath(*path);
    } else {
        // The point lies outside all rows, so with `clear` set each row becomes plain.
        UpdateHover({ -1, -1 }, true);
        m_currentPath.clear();
    }
    if (m_hWnd)
        Invalidate();
}

// Flags the row under `p` as hovered and takes the hover from the others. They keep their
// selection unless `clear` is set; the row under `p` keeps its own either way.
void CBookMarkView::UpdateHover(POINT p, bool clear)
{
    SyncStates();
    for (size_t i = 0; i < m_states.size(); ++i) {
        if (Inside(RowRect(static_cast<int>(i)), p))
            m_states[i] |= kHovered;
        else if (clear || !(m_states[i] & kSelected))
            m_states[i] = kPlain;
        else
            m_states[i] = kPlain | kSelected;
    }
}

int CBookMarkView::SelectedIndex() const
{
    for (size_t i = 0; i < m_states.size(); ++i)
        if (m_states[i] & kSelected)
            return static_cast<int>(i);
    return -1;
}

int CBookMarkView::IndexAt(POINT p) const
{
    for (size_t i = 0; i < m_list.GetCount(); ++i)
        if (Inside(RowRect(static_cast<int>(i)), p))
            return static_cast<int>(i);
    return -1;
}

// Splits each row at its middle: in row 0, from 0 to 26, y 12 gives 0 and y 13 gives 1. A point in
// no row gives the count, which means the end.
int CBookMarkView::InsertionIndexAt(POINT p) const
{
    const int count = static_cast<int>(m_list.GetCount());
    for (int i = 0; i < count; ++i) {
        RECT row = RowRect(i);
        if (i == 0)
            row.top = std::min<LONG>(row.top, 0);
        if (!Inside(row, p))
            continue;
        return p.y < (row.top + row.bottom) / 2 ? i : i + 1;
    }
    return count;
}

void CBookMarkView::OpenSelected()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    // A copy, because the owner may change the list while it handles the message and the pointer
    // handed over must stay valid.
    const std::u16string path = m_list.Items()[static_cast<size_t>(index)].path;
    if (path.empty())
        return;
    if (!PathFileExistsW(path.c_str())) {
        AskUser(PaneText(u"BOOKMARK_SELECT_ERROR_NO_EXIST", u"폴더가 없습니다."),
            PaneText(u"BOOKMARK_TITLE", u"즐겨찾기"), MB_OK);
        return;
    }
    // Sent, not posted: the pointer refers to a local string that is gone once this method
    // returns.
    if (m_owner)
        ::SendMessageW(m_owner, kMsgOpenBookmark, reinterpret_cast<WPARAM>(path.c_str()), 0);
}

// Removes the row under `p` if it is hovered or selected. Both the close mark and the Delete key
// come here, the key with the centre of the selected row.
void CBookMarkView::DeleteAt(POINT p)
{
    for (size_t i = 0; i < m_states.size(); ++i) {
        if (m_states[i] != kPlain && Inside(RowRect(static_cast<int>(i)), p)) {
            m_list.RemoveAt(static_cast<int>(i));
            // The flags go from the same position as the row, otherwise later rows would take over
            // the flags of their neighbours.
            m_states.erase(m_states.begin() + static_cast<long>(i));
            break;
        }
    }
    Relayout(true);
    // The next row has moved up under the point, so it takes the hover without waiting for a mouse
    // move.
    UpdateHover(p, false);
    if (m_hWnd)
        Invalidate();
}

// Moves the selection to the row under `p` and leaves hover flags alone. Without a row there the
// selection stays, which is what stops the arrow keys at both ends of the list.
void CBookMarkView::SelectAt(POINT p)
{
    const int hit = IndexAt(p);
    if (hit < 0)
        return;
    for (size_t i = 0; i < m_states.size(); ++i)
        m_states[i] = static_cast<int>(i) == hit ? (m_states[i] | kSelected) : (m_states[i] & ~kSelected) | kPlain;
    if (m_hWnd)
        Invalidate();
}

// Turns a press into a drag once the pointer is more than 10 pixels away on either axis, so a
// slightly shaky click remains a click. Otherwise it updates the hover and, during a drag inside
// the list, the insertion mark.
LRESULT CBookMarkView::OnMouseMove(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    RelayToToolTip(WM_MOUSEMOVE, wParam, lParam);
    const POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    m_mouse = p;
    if (m_mouseState == 1 && (wParam & MK_LBUTTON)
        && (std::abs(p.x - m_pressed.x) > kDragDistance || std::abs(p.y - m_pressed.y) > kDragDistance)) {
        // Must be set before StartDrag: OnDragEnter and OnDrop read state 2 as a row of this list
        // being moved, not a folder coming from elsewhere.
        m_mouseState = 2;
        m_dropEffect = kEffectMove;
        if (m_dropTarget.IsRegistered()) {
            // The drop on this list itself moves the row (OnDrop); elsewhere the folder goes.
            StartDrag();
            // The drag has ended by now, wherever the drop went, so its state is cleared here and
            // no button release is needed for it.
            m_dropEffect = 0;
            m_mouseState = 0;
            m_insertIndex = -1;
            Invalidate();
            return 0;
        }
        // Without drag and drop a row dragged inside the list still moves there.
        m_draggingBookmark = true;
    }
    if (m_mouseState == 2)
        m_insertIndex = InsertionIndexAt(p);
    UpdateHover(p, false);
    // Leave tracking ends with each WM_MOUSELEAVE, so it is requested again on every move.
    TRACKMOUSEEVENT track { sizeof(track), TME_LEAVE, m_hWnd, 0 };
    TrackMouseEvent(&track);
    Invalidate();
    return 0;
}

LRESULT CBookMarkView::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    // Off the client area, so that no close mark is drawn as being under the pointer.
    m_mouse = { -1, -1 };
    for (int& state : m_states)
        state = (state & kSelected) ? (kPlain | kSelected) : kPlain;
    Invalidate();
    return 0;
}

DWORD CBookMarkView::StartDrag()
{
    const int index = IndexAt(m_pressed);
    if (index < 0)
        return DROPEFFECT_NONE;
    // A copy, since a drop back on this list reorders the items during the call to DragFolderOut.
    const BookmarkEntry entry = m_list.Items()[static_cast<size_t>(index)];
    const RECT row = RowRect(index);
    const int iconTop = row.top + (kRowHeight - kIconHeight) / 2;
    const int textLeft = row.left + 20 + kIconWidth + 6;
    SIZE extent {};
    if (HDC dc = ::GetDC(m_hWnd)) {
        HGDIOBJ old = m_font.Get() ? SelectObject(dc, m_font.Get()) : nullptr;
        GetTextExtentPoint32W(dc, entry.name.c_str(), static_cast<int>(entry.name.size()), &extent);
        if (old)
            SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
    }
    // The drag image is as wide as the name plus 4 pixels, but ends 2 pixels before the row does.
    const int textRight = std::min<int>(textLeft + extent.cx + 4, row.right - 2);
    const RECT box { row.left + 21 - 6, iconTop - 4, textRight, iconTop + kIconHeight + 5 };
    const RECT text { textLeft, row.top + 1, textRight, row.bottom };
    const GdiObject<HBITMAP> image = MakeFolderDragImage(m_font.Get(), box, text, entry.name);
    // The cursor keeps its place on the row where it was pressed.
    m_draggingBookmark = true;
    const DWORD effect = DragFolderOut(entry.path, image.Get(), m_pressed);
    m_draggingBookmark = false;
    return effect;
}

LRESULT CBookMarkView::OnLButtonDown(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    RelayToToolTip(WM_LBUTTONDOWN, wParam, lParam);
    const POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    // Remembers which row was being renamed. The release needs it, because by then the edit is
    // hidden and m_editIndex is back to -1.
    m_pressEditIndex = CancelRename();
    if (IndexAt(p) >= 0) {
        m_pressed = p;
        m_mouseState = 1;
    }
    SetFocus();
    return 0;
}

// Finishes a row drag that ran without a registered drop target, or handles a click. A click
// counts for a row only if press and release both fall in it; then it deletes, starts a rename, or
// selects and opens.
LRESULT CBookMarkView::OnLButtonUp(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    RelayToToolTip(WM_LBUTTONUP, wParam, lParam);
    const POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    if (m_mouseState == 2) {
        const int from = IndexAt(m_pressed);
        const int to = InsertionIndexAt(p);
        m_mouseState = 0;
        m_dropEffect = 0;
        m_insertIndex = -1;
        m_draggingBookmark = false;
        // False when the row would stay put: pressing row 0 and releasing at y 20 gives insertion
        // index 1, just below itself, so nothing is posted.
        if (m_list.MoveBookmark(from, to)) {
            // The flags belong to positions, not to bookmarks, so after a move they are reset
            // instead of marking the wrong row.
            m_states.assign(m_list.GetCount(), kPlain);
            Relayout(true);
        }
        Invalidate();
        return 0;
    }
    m_mouseState = 0;
    int row = -1;
    for (size_t i = 0; i < m_list.GetCount(); ++i) {
        const RECT r = RowRect(static_cast<int>(i));
        if (Inside(r, p) && Inside(r, m_pressed)) {
            row = static_cast<int>(i);
            break;
        }
    }
    if (row >= 0) {
        const RECT close = CloseRect(row);
        if (Inside(close, p) && Inside(close, m_pressed)) {
            DeleteAt(p);
        } else if ((m_states[static_cast<size_t>(row)] & kSelected) && row != m_pressEditIndex) {
            // Returns before OpenSelected, so a rename does not open the folder as well. A click
            // on the row whose rename this press ended does not come here; it selects and opens
            // the row.
            BeginRename(row);
            return 0;
        } else {
            // With `clear` set the earlier selection goes, which leaves the clicked row as the
            // selected one.
            UpdateHover(p, true);
            m_states[static_cast<size_t>(row)] |= kSelected;
        }
    }
    OpenSelected();
    Invalidate();
    return 0;
}

LRESULT CBookMarkView::OnRButtonUp(UINT, WPARAM, LPARAM, BOOL&)
{
    CancelRename();
    return 0;
}

// The arrow keys move by hit testing one row height above or below the centre of the selected row,
// or pick the first row when none is selected. They only select; Enter opens.
LRESULT CBookMarkView::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    handled = FALSE;
    const int selected = SelectedIndex();
    const POINT center = selected >= 0 ? Center(RowRect(selected)) : Center(RowRect(0));
    switch (wParam) {
    case VK_RETURN: OpenSelected(); break;
    case VK_UP: SelectAt(selected >= 0 ? POINT { center.x, center.y - kRowHeight } : center); break;
    case VK_DOWN: SelectAt(selected >= 0 ? POINT { center.x, center.y + kRowHeight } : center); break;
    case VK_DELETE:
        if (selected >= 0)
            DeleteAt(center);
        else
            Relayout(true);
        break;
    case VK_F2:
        if (selected >= 0)
            BeginRename(selected);
        break;
    default: break;
    }
    return 0;
}

LRESULT CBookMarkView::OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    // The edit is placed at the position its row had when the rename began and would not scroll
    // with it.
    CancelRename();
    RECT client {};
    GetClientRect(&client);
    const int page = client.bottom - client.top;
    // With content 156 and page 100, a notch down from 0 stops at 56, not 104, and a notch up from
    // there stops at 0.
    if (GET_WHEEL_DELTA_WPARAM(wParam) < 0)
        m_scroll = std::min(m_scroll + kWheelDown, std::max(0, GetContentHeight() - page));
    else
        m_scroll = std::max(m_scroll - kWheelUp, 0);
    Relayout(false);
    return 0;
}

// Shows the edit over the row's name with all text selected. An index out of range or a missing
// edit does nothing.
void CBookMarkView::BeginRename(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_list.GetCount() || !m_edit.m_hWnd)
        return;
    m_editIndex = index;
    const RECT row = RowRect(index);
    const int textLeft = row.left + 20 + kIconWidth + 6;
    // In a row 200 pixels wide the frame runs from x 39 to 195 and the edit from 41 to 193, which
    // leaves the border drawn by OnPaint visible around it.
    m_renameFrame = { textLeft - 3, row.top + 3, row.right - 5, row.bottom - 3 };
    Invalidate();
    ::SetWindowTextW(m_edit.m_hWnd, m_list.Items()[static_cast<size_t>(index)].name.c_str());
    ::MoveWindow(m_edit.m_hWnd, textLeft - 1, row.top + 6, row.right - textLeft - 6, kRowHeight - 12, TRUE);
    ::ShowWindow(m_edit.m_hWnd, SW_SHOW);
    ::SendMessageW(m_edit.m_hWnd, EM_SETSEL, 0, -1);
    ::SetFocus(m_edit.m_hWnd);
}

// Takes the edit's text as the new name, then hides the edit whether or not the name changed. Does
// nothing when no rename is running.
void CBookMarkView::CommitRename()
{
    if (m_commitGuard || !m_edit.m_hWnd || !::IsWindowVisible(m_edit.m_hWnd))
        return;
    // The question about a taken name can pull the focus from the edit, and OnEditKillFocus would
    // then enter this method again while the first call is still waiting for the answer.
    m_commitGuard = true;
    const int length = ::GetWindowTextLengthW(m_edit.m_hWnd);
    // One place more than the text, for the terminating null that GetWindowTextW writes; the
    // resize afterwards cuts it off.
    std::u16string text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
    ::GetWindowTextW(m_edit.m_hWnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(length, 0)));
    const bool renamed = m_list.Rename(m_editIndex, text, [this](const std::u16string& taken) {
        const std::u16string question = PaneText(u"BOOKMARK_RENAME_ERROR_EXIST1", u"같은 이름의 즐겨찾기가 있습니다.")
            + u"\r\n" + taken + PaneText(u"BOOKMARK_RENAME_ERROR_EXIST2", u" (2)(으)로 바꿀까요?");
        return AskUser(question, PaneText(u"BOOKMARK_TITLE", u"즐겨찾기"), MB_YESNO) == IDYES;
    });
    if (renamed)
        Relayout(false);
    ::ShowWindow(m_edit.m_hWnd, SW_HIDE);
    m_renameFrame = {};
    m_editIndex = -1;
    m_commitGuard = false;
    Invalidate();
}

// Drops the typed text and hides the edit. Returns the row that was being renamed, or -1 when
// there was none.
int CBookMarkView::CancelRename()
{
    if (!m_edit.m_hWnd || !::IsWindowVisible(m_edit.m_hWnd))
        return -1;
    const int former = m_editIndex;
    m_renameFrame = {};
    ::ShowWindow(m_edit.m_hWnd, SW_HIDE);
    m_editIndex = -1;
    Invalidate();
    return former;
}

LRESULT CBookMarkView::OnEditKillFocus(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // Leaving the edit keeps the typed name. After Enter or Escape the edit is already hidden, so
    // this call does nothing.
    CommitRename();
    handled = FALSE;
    return 0;
}

LRESULT CBookMarkView::OnEditKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (wParam == VK_RETURN) {
        CommitRename();
        SetFocus();
        return 0;
    }
    if (wParam == VK_ESCAPE) {
        // Before SetFocus: with the edit still visible, the loss of focus would save the text that
        // Escape is meant to drop.
        CancelRename();
        SetFocus();
        return 0;
    }
    handled = FALSE;
    return 0;
}

LRESULT CBookMarkView::OnEditChar(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    // A refused character ends here as handled, so the edit does not receive it; others pass on to
    // its own processing.
    const char16_t c = static_cast<char16_t>(wParam);
    if (common::IsRefusedTypedChar(c))
        return 0;
    handled = FALSE;
    return 0;
}

LRESULT CBookMarkView::OnCtlColorEdit(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    HDC dc = reinterpret_cast<HDC>(wParam);
    // SetBkColor fills behind the letters and the returned brush fills the rest of the edit, so
    // both need the same colour.
    SetBkColor(dc, kRenameInner);
    SetTextColor(dc, RGB(0, 0, 0));
    return reinterpret_cast<LRESULT>(m_editBrush);
}

bool CBookMarkView::IsFolderOrFolderLink(std::u16string& path)
{
    const std::string native = win32::NativePath(path);
    struct stat st { };
    // lstat looks at the link itself; stat would follow it and hide that the path is a link.
    if (lstat(native.c_str(), &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode)) {
        // A link stands for its target, as a shortcut did; only links are followed.
        char* target = realpath(native.c_str(), nullptr);
        if (!target)
            return false;
        const std::string resolved = target;
        // realpath allocated this buffer, so it is freed here once copied, before any of the
        // returns below. A broken link has no target and was turned away above.
        free(target);
        if (stat(resolved.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
        // Reached only when the target is a directory; on failure the caller's path stays as it
        // was.
        path = win32::FromUtf8(resolved);
        return true;
    }
    return S_ISDIR(st.st_mode);
}

// One path that is not a folder refuses the whole drop. The loop works on copies, because the
// check may replace a link with its target.
int CBookMarkView::AcceptsDrop(const std::vector<std::u16string>& paths) const
{
    if (paths.empty())
        return 0;
    for (std::u16string path : paths)
        if (!IsFolderOrFolderLink(path))
            return 0;
    return static_cast<int>(kEffectMove);
}

bool CBookMarkView::AddDroppedFolders(const std::vector<std::u16string>& paths, int index)
{
    bool added = false;
    int requested = index;
    for (std::u16string path : paths) {
        if (!IsFolderOrFolderLink(path))
            continue;
        BookmarkList::AddResult result = BookmarkList::kAdded;
        // AddBookmark returns only -1 on failure, so the count tells which case it was: a full
        // list ends the loop, a known folder lets it go on.
        const bool full = m_list.GetCount() >= BookmarkList::kMaxShown;
        const int at = AddBookmark(path, requested, false);
        result = at >= 0 ? BookmarkList::kAdded : (full ? BookmarkList::kFull : BookmarkList::kKnown);
        if (at >= 0) {
            Relayout(true);
            added = true;
            // The next folder goes below the one just inserted: two folders dropped at 1 land at 1
            // and 2.
            requested = at == requested ? at + 1 : at;
        } else if (result == BookmarkList::kFull) {
            break;
        } else {
            requested = -1;
        }
    }
    return added;
}

LRESULT CBookMarkView::OnDragEnter(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    auto* record = reinterpret_cast<DropRecord*>(wParam);
    m_dragOver = true;
    // A row of this list may always be moved; anything else must pass the folder check. The answer
    // is stored, so OnDragOver can repeat it without going to the disk for each move.
    m_dropEffect = m_mouseState == 2 ? kEffectMove
                                     : static_cast<DWORD>(AcceptsDrop(DroppedPaths(record ? record->data : nullptr)));
    if (record && record->effect)
        *record->effect = m_dropEffect;
    Invalidate();
    return 0;
}

LRESULT CBookMarkView::OnDragOver(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    auto* record = reinterpret_cast<DropRecord*>(wParam);
    if (!record || !record->effect || *record->effect == 0)
        return 0;
    *record->effect = m_dropEffect;
    POINT p { record->x, record->y };
    ScreenToClient(&p);
    m_insertIndex = InsertionIndexAt(p);
    Invalidate();
    return 0;
}

LRESULT CBookMarkView::OnDragLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    m_dragOver = false;
    m_insertIndex = -1;
    // A row of this list may leave and come back, so its drag state is kept until the drag ends; a
    // foreign drag is forgotten.
    if (m_mouseState != 2) {
        m_dropEffect = 0;
        m_mouseState = 0;
    }
    Invalidate();
    return 0;
}

LRESULT CBookMarkView::OnDrop(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    auto* record = reinterpret_cast<DropRecord*>(wParam);
    m_dragOver = false;
    bool changed = false;
    if (record) {
        // Where it was released, also when no drag over came before (a quick drop).
        POINT p { record->x, record->y };
        ScreenToClient(&p);
        m_insertIndex = InsertionIndexAt(p);
    }
    if (m_mouseState == 2) {
        m_mouseState = 0;
        // The source row is found from the press point, the target from the release point.
        changed = m_list.MoveBookmark(IndexAt(m_pressed), m_insertIndex);
    } else {
        const std::vector<std::u16string> paths = DroppedPaths(record ? record->data : nullptr);
        if (AcceptsDrop(paths))
            changed = AddDroppedFolders(paths, m_insertIndex);
    }
    m_insertIndex = -1;
    m_dropEffect = 0;
    if (changed)
        Relayout(true);
    Invalidate();
    return 0;
}

void CBookMarkView::DrawEmptyText(HDC dc, const RECT& client) const
{
    SetTextColor(dc, RGB(0, 0, 0));
    const std::u16string first = PaneText(u"NO_BOOKMARK_ITEM_1", u"즐겨찾기한 폴더가 없습니다.");
    const std::u16string second = PaneText(u"NO_BOOKMARK_ITEM_2", u"폴더를 끌어다 놓아 추가하세요.");
    // Measures one line first, since its height depends on the font. The first line starts at 14
    // and the second follows 6 pixels below it: a height of 12 gives 14 to 26 and 32 to 44.
    RECT measure { 0, 0, client.right, 0 };
    DrawTextW(dc, first.c_str(), -1, &measure, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    const int h = measure.bottom - measure.top;
    RECT box { client.left, 14, client.right, 14 + h };
    DrawTextW(dc, first.c_str(), -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    OffsetRect(&box, 0, h + 6);
    DrawTextW(dc, second.c_str(), -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void CBookMarkView::DrawCloseMark(HDC dc, const RECT& close) const
{
    const bool under = Inside(close, m_mouse);
    // When the picture cannot be drawn, a cross drawn with a pen takes its place.
    if (DrawPictureFrame(dc, kClosePicture, under ? 1 : 0, 4, close))
        return;
    HPEN pen = CreatePen(PS_SOLID, 2, under ? RGB(200, 60, 60) : RGB(110, 110, 110));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, close.left + 2, close.top + 2, nullptr);
    LineTo(dc, close.right - 2, close.bottom - 2);
    MoveToEx(dc, close.right - 2, close.top + 2, nullptr);
    LineTo(dc, close.left + 2, close.bottom - 2);
    // The pen must leave the device context before it is deleted.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

LRESULT CBookMarkView::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd);
    HDC dc = paint.dc();
    const RECT client = paint.client();
    FillSolid(dc, client, kBack);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = m_font.Get() ? SelectObject(dc, m_font.Get()) : nullptr;
    SyncStates();
    if (m_list.GetCount() == 0 && !m_dragOver)
        DrawEmptyText(dc, client);
    for (size_t i = 0; i < m_list.GetCount(); ++i) {
        const int index = static_cast<int>(i);
        const RECT row = RowRect(index);
        const int state = m_states[i];
        // The row being renamed is drawn without the selected fill and without its name, which
        // would otherwise show around the edit.
        const bool renaming = m_renameFrame.right > m_renameFrame.left && index == m_editIndex;
        COLORREF text = RGB(0, 0, 0);
        if ((state & kSelected) && !renaming) {
            if (!DrawPicture(dc, kOverPicture, row))
                FillSolid(dc, row, kSelectedBack);
            text = RGB(255, 255, 255);
        } else if ((state & kHovered) && !(state & kSelected)) {
            // The over picture carries white text; the plain light fill keeps it black.
            if (DrawPicture(dc, kOverPicture, row))
                text = RGB(255, 255, 255);
            else
                FillSolid(dc, row, kHoverBack);
        } else {
            HLine(dc, row.left, row.right, row.top, i == 0 ? kFirstTopLine : kTopLine);
            // The sixth row gets no line below it, because no further row can follow.
            if (i + 1 < BookmarkList::kMaxShown)
                HLine(dc, row.left, row.right, row.bottom - 1, kBottomLine);
        }
        if (renaming) {
            FillSolid(dc, m_renameFrame, kRenameOuter);
            RECT inner = m_renameFrame;
            InflateRect(&inner, -1, -1);
            FillSolid(dc, inner, kRenameInner);
        }
        const int iconTop = row.top + (kRowHeight - kIconHeight) / 2;
        DrawFolderMark(dc, row.left + 21, iconTop + 1);
        // The text ends 24 pixels before the right edge and the close mark begins at 18, so a long
        // name is shortened before it reaches the mark.
        RECT textRect { row.left + 20 + kIconWidth + 6, row.top + 1, row.right - kCloseSize - 13, row.bottom };
        SetTextColor(dc, text);
        if (!renaming)
            DrawTextW(dc, m_list.Items()[i].name.c_str(), -1, &textRect,
                DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
        if (state & kHovered)
            DrawCloseMark(dc, CloseRect(index));
    }
    const int count = static_cast<int>(m_list.GetCount());
    // Draws where the drop will land: on the top edge of the row at the insertion index, or at the
    // bottom of the last row when the index equals the count. An empty list shows no mark.
    if ((m_dropEffect != 0 || m_mouseState == 2) && m_insertIndex >= 0 && count > 0) {
        const bool atEnd = m_insertIndex >= count;
        const RECT row = RowRect(atEnd ? count - 1 : m_insertIndex);
        const int y = atEnd ? row.bottom - 1 : row.top;
        HLine(dc, row.left, row.right, y, kMarker);
        // Three columns 7, 5 and 3 pixels high form an arrow head at each end of the line, both
        // pointing inward.
        for (int k = 0; k < 3; ++k) {
            FillSolid(dc, { row.left + k, y - 3 + k, row.left + k + 1, y + 4 - k }, kMarker);
            FillSolid(dc, { row.right - 1 - k, y - 3 + k, row.right - k, y + 4 - k }, kMarker);
        }
    }
    if (old)
        SelectObject(dc, old);
    return 0;
}

} // namespace viewer
