/*
 * Runs the history drop-down: a list of edit steps with a skinned scroll bar, a make button and a
 * close button. Show places the window and FillRows reads the steps from the history source; a
 * click on a row goes through OnItemClicked to a rollback. Closing hides the window and posts a
 * command to the notify window, and m_shown keeps a closed window from reporting again when the
 * focus timer ticks. Scroll bar codes are turned into wheel messages, since the base list moves by
 * notches.
 */
#include "CHistoryWnd.h"

#include "ObjectManager/CHistoryAllManager.h"
#include "PanelHub.h"
#include "QuickEditModel.h"
#include "QuickEditRows.h"

#include <algorithm>
#include <climits>

namespace editor::panels {

namespace {

constexpr int kTooltipWidth = 500;
constexpr char16_t kMakeAsset[] = u"/Assets/Images/editor/sidebar/top_area/btn_layer_make_01.png";
constexpr char16_t kCloseAsset[] = u"/Assets/Images/editor/sidebar/top_area/btn_layer_cencel_01.png";
constexpr char16_t kMakeTip[] = u"히스토리에 있는 편집 항목을 선택하여\n빠른편집을 만들 수 있습니다.";

} // namespace

void CHistoryRows::SetRows(std::vector<editorlists::HistoryRow> rows, int selected)
{
    CHistoryList::SetRows(std::move(rows), selected);
    UpdateScrollBar();
}

void CHistoryRows::UpdateScrollBar()
{
    // Rows may be set before the window exists; there is no bar to update then.
    if (m_hWnd)
        SetRowScrollBar(m_hWnd, ContentHeight(), GetScrollOffset());
}

// Finds the pixel offset the bar code asks for, turns the distance into whole rows and sends it to
// the list as wheel notches. An offset of 0 or the last one rounds the distance up so that the end
// is really reached: with 40-pixel rows, going from 50 to 0 takes (50 + 39) / 40 = 2 notches.
LRESULT CHistoryRows::OnVScroll(UINT, WPARAM code, LPARAM, BOOL&)
{
    RECT client {};
    GetClientRect(&client);
    const int row = GetRowHeight();
    const int page = client.bottom - client.top;
    const int offset = GetScrollOffset();
    const int last = std::max(0, ContentHeight() - page);
    const int target = std::clamp(RowScrollTarget(code, offset, row, page, ContentHeight()), 0, last);
    // Whole rows, to the nearest one; the ends are reached exactly (the list clamps there).
    int rows = 0;
    if (target == 0)
        rows = -((offset + row - 1) / row);
    else if (target == last)
        rows = (last - offset + row - 1) / row;
    else
        rows = (target - offset + (target >= offset ? row / 2 : -row / 2)) / row;
    // The wheel distance travels as a signed 16-bit word, so one message carries at most 32767 /
    // 120 = 273 notches; longer moves are split.
    constexpr int kChunk = SHRT_MAX / WHEEL_DELTA;
    while (rows != 0) {
        const int step = std::clamp(rows, -kChunk, kChunk);
        // The sign flips because a positive wheel distance scrolls up while positive rows here
        // mean down.
        CHistoryList::SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-step * WHEEL_DELTA)), 0);
        rows -= step;
    }
    UpdateScrollBar();
    return 0;
}

// Runs the base list's handling first, by calling its message map directly, because the bar must
// show the offset that results from it.
LRESULT CHistoryRows::OnThenBar(UINT message, WPARAM wParam, LPARAM lParam, BOOL&)
{
    LRESULT result = 0;
    CHistoryList::ProcessWindowMessage(m_hWnd, message, wParam, lParam, result, 0);
    UpdateScrollBar();
    return result;
}

CHistoryWnd::~CHistoryWnd()
{
    // The window is destroyed while the members are still whole, since its last messages are still
    // dispatched to this object.
    if (m_hWnd)
        DestroyWindow();
}

HWND CHistoryWnd::Create(HWND anchor)
{
    m_anchor = anchor;
    RECT rect { 0, 0, kWidth, kHeight };
    return CWindowImpl<CHistoryWnd>::Create(anchor, rect, u"", dropdown::kPopupStyle, 0);
}

LRESULT CHistoryWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    // The list starts with an empty rectangle; OnSize gives it its place.
    RECT rect {};
    m_list.Create(m_hWnd, rect, u"", dropdown::kChildStyle, 0, kListId);
    m_list.SetBackColor(kInside);
    m_list.SetRowHeight(editorlists::CHistoryList::kDefaultRowHeight);
    dropdown::AttachListScroll(m_frame, m_list.m_hWnd);
    m_size = { 0, 0, kWidth, kHeight };
    dropdown::CreateButton(m_hWnd, m_make, kMakeId, kMakeAsset, u"빠른편집 만들기");
    m_make.SetToolTip(kMakeTip, kTooltipWidth, 0, 0, 0);
    dropdown::CreateButton(m_hWnd, m_close, kCloseId, kCloseAsset, u"닫기");
    // The handles are copied, so this must follow the creation of every control; OnTimer uses them
    // to tell focus inside the drop-down from focus elsewhere.
    m_own = { m_list.m_hWnd, m_frame.m_hWnd, m_make.m_hWnd, m_close.m_hWnd, m_hWnd };
    m_list.SetEventListener(this);
    m_make.EnableWindow(FALSE);
    return 0;
}

LRESULT CHistoryWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    const RECT inner = dropdown::Inner(m_hWnd);
    if (m_list.m_hWnd)
        ::MoveWindow(dropdown::ListFrame(m_frame, m_list.m_hWnd), inner.left, inner.top, inner.right - inner.left,
            kListHeight, TRUE);
    dropdown::PlaceButtonPair(inner, m_make, m_close, inner.top + kListHeight + kButtonTop);
    Invalidate(FALSE);
    return 0;
}

LRESULT CHistoryWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT paint {};
    HDC dc = BeginPaint(&paint);
    dropdown::PaintFrame(dc, m_hWnd);
    const RECT inner = dropdown::Inner(m_hWnd);
    if (m_list.m_hWnd)
        dropdown::DoubleLine(dc, inner, inner.top + kListHeight);
    EndPaint(&paint);
    return 0;
}

void CHistoryWnd::Show()
{
    if (m_shown || !m_hWnd)
        return;
    dropdown::PlaceUnder(m_hWnd, m_anchor, kWidth, kHeight);
    m_shown = 1;
    SetFocus();
    FillRows();
}

void CHistoryWnd::Hide()
{
    if (m_hWnd)
        ShowWindow(SW_HIDE);
    m_shown = 0;
}

void CHistoryWnd::FillRows()
{
    ObjectManager::CHistoryAllManager* history = m_history ? m_history() : nullptr;
    if (!history)
        return;
    // The list's own count of applied steps: the position runs on past the steps the bound dropped.
    const int position = history->GetAppliedCount();
    std::vector<editorlists::HistoryRow> rows;
    for (const HistoryEntry& entry : BuildHistoryEntries(history->GetFunctionSnapshot(), position))
        rows.push_back({ entry.index, entry.title, entry.subText, entry.applied });
    // Counted before the rows are moved into the list. The position can exceed the rows kept, so
    // it is limited to the last one: position 5 with 4 rows selects row 3.
    const int count = static_cast<int>(rows.size());
    m_list.SetRows(std::move(rows), std::clamp(position, 0, count - 1));
    m_make.EnableWindow(count > 1 ? TRUE : FALSE);
}

void CHistoryWnd::OnItemClicked(UINT, WPARAM, LPARAM, BOOL&)
{
    ObjectManager::CHistoryAllManager* history = m_history ? m_history() : nullptr;
    if (!history)
        return;
    RollbackToEntry(history, m_list.GetFirstSelected());
}

void CHistoryWnd::Notify(WPARAM command)
{
    dropdown::Post(m_notify, command);
}

LRESULT CHistoryWnd::OnKeyDown(UINT, WPARAM key, LPARAM, BOOL&)
{
    if (key == VK_ESCAPE) {
        Hide();
        Notify(kClosedCommand);
    }
    return 0;
}

LRESULT CHistoryWnd::OnMake(WORD, WORD, HWND, BOOL&)
{
    Hide();
    PanelHub::SendStatistic(kStatHistory, kStatMake);
    // Killed after Hide, because hiding can take the focus away and start this timer.
    KillTimer(kFocusTimer);
    Notify(kOpenMakeCommand);
    return 0;
}

LRESULT CHistoryWnd::OnCloseButton(WORD, WORD, HWND, BOOL&)
{
    Hide();
    Notify(kClosedCommand);
    PanelHub::SendStatistic(kStatHistory, kStatClose);
    return 0;
}

LRESULT CHistoryWnd::OnKillFocus(UINT, WPARAM, LPARAM, BOOL&)
{
    SetTimer(kFocusTimer, kFocusMs);
    return 0;
}

LRESULT CHistoryWnd::OnTimer(UINT, WPARAM id, LPARAM, BOOL& handled)
{
    if (id != kFocusTimer) {
        handled = FALSE;
        return 0;
    }
    // The timer repeats, so moving the focus between the window's own controls just leads to
    // another look; m_shown stops later ticks from posting the close command twice.
    if (dropdown::FocusLeft(m_hWnd, false, m_own) && m_shown) {
        Hide();
        Notify(kClosedCommand);
    }
    return 0;
}

} // namespace editor::panels
