/*
 * Runs the drop-downs' row lists: a shared base that owns, sizes, scrolls and hit-tests the rows,
 * and two lists that fill it and react to presses. A list's SetRows builds cells, hands them to
 * ResetRows and then calls Relayout, which places them, sets the scroll bar and renews the tips.
 * Scroll and wheel messages change m_position through ScrollTo and end in the same Relayout. A
 * click goes through the base list's press handling first and then to the list's own OnPress,
 * which tells the listener.
 */
#include "lists/rows/QuickEditRows.h"

#include "lists/rows/RowListParts.h"
#include "lists/rows/RowTips.h"

#include "commctrl.h"
#include "content/folders/CZPFolder.h"
#include "suitelists/CBaseNameView.h"
#include "winuser.h"

#include <algorithm>

using namespace suitelists;

namespace editorlists {

namespace {

constexpr int kWheelNotch = 120;

} // namespace

// ---- what the row lists share ----------------------------------------------------------------

CQuickRowList::CQuickRowList()
{
    m_background = CRowView::kGround;
}

CQuickRowList::~CQuickRowList() = default;

LRESULT CQuickRowList::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    // The tip window comes first, because the OnTipsChanged overrides pass m_tip on.
    m_tip = StartRowList(*this, m_rows);
    // Rows touch each other and the list's edges; one row is chosen at a time.
    SetItemSpacing(0, 0);
    SetMargins(0, 0, 0, 0);
    SetShowNames(0);
    SetViewValue(0);
    OnTipsChanged();
    return 0;
}

LRESULT CQuickRowList::OnDestroyList(UINT, WPARAM, LPARAM, BOOL& handled)
{
    EndRowTip(m_tip);
    // Leaving the message unhandled lets it go on to the handlers after this one in the message
    // map; OnSizeList and OnMouseRelay do the same.
    handled = FALSE;
    return 0;
}

void CQuickRowList::SizeRows()
{
    SizeRowsToList(m_hWnd, m_rows, m_rowHeight);
}

void CQuickRowList::SetRowHeight(int height)
{
    // A height of zero or less falls back to the default, so the scroll steps computed from it
    // never stand still or run backwards.
    m_rowHeight = height > 0 ? height : kDefaultRowHeight;
    SizeRows();
    Relayout();
}

LRESULT CQuickRowList::OnSizeList(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // The rows get their new size before the message goes on, so a later handler that lays the
    // list out finds them already fitted.
    SizeRows();
    handled = FALSE;
    return 0;
}

LRESULT CQuickRowList::OnMouseRelay(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    RelayToTip(m_tip, m_hWnd, message, wParam, lParam);
    if (message == WM_MOUSEMOVE)
        OnMouseMoved({ GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
    handled = FALSE;
    return 0;
}

void CQuickRowList::ActivateTip(bool on)
{
    if (m_tip)
        ::SendMessageW(m_tip, TTM_ACTIVATE, on ? TRUE : FALSE, 0);
}

// Takes over the cells and numbers them by position, which is the index that hit tests report
// back. It does not lay them out, so the caller must call Relayout before relying on any row
// rectangle.
void CQuickRowList::ResetRows(std::vector<std::unique_ptr<CRowView>> rows)
{
    ClearViews();
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i]->SetIndex(static_cast<int>(i));
        rows[i]->SetWindow(m_hWnd);
        m_rows.AddItem(std::move(rows[i]));
    }
}

CRowView* CQuickRowList::RowView(int row) const
{
    return dynamic_cast<CRowView*>(m_rows.GetItem(row));
}

int CQuickRowList::GetHoverRow() const
{
    for (int i = 0; i < RowCount(); ++i)
        if (const CRowView* row = RowView(i); row && row->IsHover())
            return i;
    return -1;
}

int CQuickRowList::RowAt(int y) const
{
    // Testing at x = 0 is enough because the margins are zero and the rows begin at the list's
    // left edge.
    const CBaseLocalView* hit = m_rows.HitTest({ 0, y });
    return hit ? hit->GetIndex() : -1;
}

RECT CQuickRowList::RowRect(int row) const
{
    return m_rows.GetItemRect(row);
}

void CQuickRowList::Relayout()
{
    // The base lays the rows out first, since the scroll bar and the tips below are taken from the
    // resulting heights, position and rectangles.
    CThumbList::Relayout();
    if (!m_hWnd)
        return;
    for (int i = m_rows.GetFirstVisible(); i < m_rows.GetLastVisible(); ++i)
        if (CRowView* row = RowView(i))
            row->SyncPictureToCell();
    // The drop-downs' bar runs over the rows' pixels, the last one included.
    SetRowScrollBar(m_hWnd, m_rows.GetTotalHeight(), m_position);
    OnTipsChanged();
    Invalidate(FALSE);
}

void CQuickRowList::ScrollTo(int offset)
{
    // The offset is stored as it comes, even when it is negative or past the end; bringing it into
    // range is left to the relayout.
    m_position = offset;
    Relayout();
}

int RowScrollTarget(WPARAM code, int offset, int rowHeight, int page, int content)
{
    // A page is at least one row: with rows of 24 and a client height of 10, a page down from 100
    // goes to 124.
    page = std::max(rowHeight, page);
    switch (LOWORD(code)) {
    case SB_LINEUP: return offset - rowHeight;
    case SB_LINEDOWN: return offset + rowHeight;
    case SB_PAGEUP: return offset - page;
    case SB_PAGEDOWN: return offset + page;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return static_cast<short>(HIWORD(code));
    case SB_TOP: return 0;
    case SB_BOTTOM: return content;
    // Codes that move nothing, such as SB_ENDSCROLL, keep the offset, and OnRowScroll then skips
    // the relayout.
    default: return offset;
    }
}

void SetRowScrollBar(HWND list, int content, int offset)
{
    RECT client {};
    ::GetClientRect(list, &client);
    // The range is inclusive, hence content - 1. For 240 pixels of rows in a 100 pixel client the
    // maximum is 239, and Windows lets the thumb reach 239 - 100 + 1 = 140, exactly where the last
    // row meets the bottom edge.
    SCROLLINFO info { sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, content - 1),
        static_cast<UINT>(std::max<LONG>(0, client.bottom - client.top)), offset, 0 };
    SetScrollInfo(list, SB_VERT, &info, TRUE);
}

LRESULT CQuickRowList::OnRowScroll(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    const int target = RowScrollTarget(wParam, m_position, m_rowHeight, ClientHeight(), m_rows.GetTotalHeight());
    if (target != m_position)
        ScrollTo(target);
    return 0;
}

LRESULT CQuickRowList::OnRowWheel(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    // The high word is signed: 120 is one notch up and takes one row height off the position, -240
    // is two notches down and adds two.
    const int notches = static_cast<short>(HIWORD(wParam)) / kWheelNotch;
    ScrollTo(m_position - notches * m_rowHeight);
    return 0;
}

LRESULT CQuickRowList::OnClick(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    // The base handles the press first, so OnPress runs after the selection has been dealt with. A
    // press on no row reaches it as -1.
    CThumbList::OnLButtonDown(message, wParam, lParam, handled);
    const POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    const CBaseLocalView* hit = m_rows.HitTest(point);
    OnPress(hit ? hit->GetIndex() : -1, point, message, wParam, lParam);
    handled = TRUE;
    return 0;
}

// ---- the make list ---------------------------------------------------------------------------

void CQuickEditMakeList::SetRows(const std::vector<QuickEditMakeRow>& rows)
{
    std::vector<std::unique_ptr<CRowView>> views;
    for (const QuickEditMakeRow& row : rows) {
        auto view = std::make_unique<CQuickEditMakeItem>();
        view->SetName(row.title);
        view->SetDetail(row.subText);
        view->SetEffectId(row.effectId);
        view->SetChecked(row.checked ? 1 : 0);
        views.push_back(std::move(view));
    }
    ResetRows(std::move(views));
    Relayout();
}

std::vector<QuickEditMakeRow> CQuickEditMakeList::GetRows() const
{
    std::vector<QuickEditMakeRow> rows;
    for (int i = 0; i < RowCount(); ++i)
        if (const CQuickEditMakeItem* item = ItemAt(i))
            rows.push_back({ i, item->GetName(), item->GetDetail(), item->GetEffectId(), item->IsChecked() != 0 });
    return rows;
}

std::u16string CQuickEditMakeList::TipOf(const QuickEditMakeRow& row)
{
    return row.effectId != 0 ? row.subText : kCannotReplayTip;
}

void CQuickEditMakeList::OnTipsChanged()
{
    std::vector<std::pair<RECT, std::u16string>> tools;
    const std::vector<QuickEditMakeRow> rows = GetRows();
    // Numbering the tips by position in GetRows works because SetRows fills the list with make
    // items only, so GetRows skips none.
    for (size_t i = 0; i < rows.size(); ++i)
        tools.emplace_back(RowRect(static_cast<int>(i)), TipOf(rows[i]));
    ResetRowTips(m_tip, m_hWnd, tools);
}

RECT CQuickEditMakeList::CheckRect(int row) const
{
    const CQuickEditMakeItem* item = ItemAt(row);
    return item ? item->GetCheckRect() : RECT {};
}

void CQuickEditMakeList::OnPress(int row, POINT, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A step that cannot be replayed keeps its mark; the host hears of the click all the same.
    if (CQuickEditMakeItem* item = ItemAt(row); item && item->GetEffectId() != 0)
        item->SetChecked(item->IsChecked() ? 0 : 1);
    if (m_listener) {
        BOOL handled = TRUE;
        m_listener->OnItemClicked(message, wParam, lParam, handled);
    }
}

// ---- the quick-edit list ---------------------------------------------------------------------

void CQuickEditList::SetRows(const std::vector<QuickEditRow>& rows)
{
    std::vector<std::unique_ptr<CRowView>> views;
    for (const QuickEditRow& row : rows) {
        auto view = std::make_unique<CQuickEditView>();
        view->SetName(row.name);
        views.push_back(std::move(view));
    }
    ResetRows(std::move(views));
    // The old tip rectangle belonged to a row that is now gone; emptied, it makes the next mouse
    // move switch the tip off.
    m_tipRect = {};
    Relayout();
}

std::vector<QuickEditRow> CQuickEditList::GetRows() const
{
    std::vector<QuickEditRow> rows;
    for (int i = 0; i < RowCount(); ++i)
        if (const CQuickEditView* view = ViewAt(i))
            rows.push_back({ i, view->GetName() });
    return rows;
}

void CQuickEditList::RemoveRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    std::vector<QuickEditRow> rows = GetRows();
    // Read before SetRows, which replaces every cell and the selection with them.
    const int selected = GetFirstSelected();
    rows.erase(rows.begin() + row);
    SetRows(rows);
    // With row 3 selected, removing row 1 selects 2, removing row 4 keeps 3, and removing row 3
    // itself leaves nothing selected.
    const int keep = selected == row ? -1 : selected > row ? selected - 1 : selected;
    if (keep >= 0)
        SelectIndex(keep);
}

// The places in the row as laid out now, also for a row the last layout did not reach.
RECT CQuickEditList::DeleteBox(int row) const
{
    return ViewAt(row) ? CQuickEditView::DeleteButtonPlace(RowRect(row)) : RECT {};
}

RECT CQuickEditList::InfoBox(int row) const
{
    return ViewAt(row) ? CQuickEditView::InfoButtonPlace(RowRect(row)) : RECT {};
}

bool CQuickEditList::IsOverInfoButton() const
{
    const CQuickEditView* view = ViewAt(GetHoverRow());
    return view && view->IsOverInfoButton();
}

bool CQuickEditList::IsOverDeleteButton() const
{
    const CQuickEditView* view = ViewAt(GetHoverRow());
    return view && view->IsOverDeleteButton();
}

void CQuickEditList::ShowTip(int row)
{
    // The rectangle and text are stored even without a tip window, as OnMouseMoved tests the
    // rectangle. Without a describer or a matching row the text is empty.
    m_tipRect = InfoBox(row);
    const CQuickEditView* view = ViewAt(row);
    m_tipText = m_describe && view ? m_describe(view->GetName()) : std::u16string();
    if (!m_tip)
        return;
    ::SendMessageW(m_tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, kTipShowMs);
    ::SendMessageW(m_tip, TTM_SETDELAYTIME, TTDT_INITIAL, kTipDelayMs);
    // The list's tool 0 is deleted and added again, so each press replaces the previous row's
    // rectangle and text instead of adding another tool.
    TTTOOLINFOW tool = RowTipTool(m_hWnd, 0);
    ::SendMessageW(m_tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    tool.rect = m_tipRect;
    tool.lpszText = m_tipText.data();
    ::SendMessageW(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(m_tip, TTM_SETMAXTIPWIDTH, 0, kTipWidth);
    ActivateTip(true);
}

void CQuickEditList::OnPress(int row, POINT point, UINT message, WPARAM wParam, LPARAM lParam)
{
    BOOL handled = TRUE;
    if (m_listener)
        m_listener->OnItemClicked(message, wParam, lParam, handled);
    bool tipShown = false;
    // The row is looked up only after OnItemClicked, so the button boxes come from the rows as the
    // listener left them. Nothing uses the row after OnDeleteClicked, so the listener may remove
    // it there.
    if (ViewAt(row)) {
        const RECT info = InfoBox(row);
        const RECT del = DeleteBox(row);
        if (PtInRect(&info, point)) {
            ShowTip(row);
            tipShown = true;
            if (m_listener)
                m_listener->OnInfoClicked(message, wParam, lParam, handled);
        } else if (PtInRect(&del, point) && m_listener) {
            m_listener->OnDeleteClicked(message, wParam, lParam, handled);
        }
    }
    // A press anywhere but on an info button ends the tip through the emptied rectangle.
    if (!tipShown)
        m_tipRect = {};
}

void CQuickEditList::OnMouseMoved(POINT point)
{
    // An empty rectangle contains no point, so without a shown tip every move deactivates the tip
    // window until ShowTip turns it on again.
    if (!PtInRect(&m_tipRect, point))
        ActivateTip(false);
}

} // namespace editorlists
