/*
 * Fills the history rows, reads them back and marks steps applied or undone on a press. The cells
 * themselves hold the state: SetRows builds them, GetRows and the tips read them, and a press
 * changes them before the listener is told.
 */
#include "lists/rows/CHistoryList.h"

#include "lists/rows/RowTips.h"

#include "content/folders/CZPFolder.h"
#include "suitelists/CBaseNameView.h"
#include "winuser.h"

namespace editorlists {

void CHistoryList::SetRows(const std::vector<HistoryRow>& rows, int selected)
{
    std::vector<std::unique_ptr<CRowView>> views;
    for (const HistoryRow& row : rows) {
        auto view = std::make_unique<CHistoryView>();
        view->SetName(row.title);
        view->SetDetail(row.subText);
        view->SetEnabled(row.applied ? 1 : 0);
        views.push_back(std::move(view));
    }
    ResetRows(std::move(views));
    // The selection must follow ResetRows, which clears the old cells; an index outside the new
    // rows selects nothing.
    if (selected >= 0 && selected < RowCount())
        SelectIndex(selected);
    Relayout();
}

std::vector<HistoryRow> CHistoryList::GetRows() const
{
    std::vector<HistoryRow> rows;
    for (int i = 0; i < RowCount(); ++i)
        if (const CHistoryView* view = ViewAt(i))
            rows.push_back({ i, view->GetName(), view->GetDetail(), view->IsEnabled() != 0 });
    return rows;
}

void CHistoryList::OnPress(int row, POINT, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Pressing row 2 of 5 enables rows 0 to 2 and disables 3 and 4. A press on no row changes no
    // mark, but the listener still hears of it.
    if (ViewAt(row))
        for (int i = 0; i < RowCount(); ++i)
            if (CHistoryView* view = ViewAt(i))
                view->SetEnabled(i <= row ? 1 : 0);
    if (m_listener) {
        BOOL handled = TRUE;
        m_listener->OnItemClicked(message, wParam, lParam, handled);
    }
}

void CHistoryList::OnTipsChanged()
{
    std::vector<std::pair<RECT, std::u16string>> tools;
    for (int i = 0; i < RowCount(); ++i)
        if (const CHistoryView* view = ViewAt(i))
            tools.emplace_back(RowRect(i), view->GetDetail());
    ResetRowTips(m_tip, m_hWnd, tools);
}

} // namespace editorlists
