#include "lists/rows/CHistoryList.h"

#include "lists/rows/RowTips.h"

#include "winuser.h"

namespace editorlists {

void CHistoryList::SetRows(std::vector<HistoryRow> rows, int selected)
{
    m_rows = std::move(rows);
    m_selected = selected >= 0 && selected < static_cast<int>(m_rows.size()) ? selected : -1;
    Relayout();
}

void CHistoryList::PaintRow(HDC dc, int i, const RECT& rect)
{
    const HistoryRow& row = m_rows[static_cast<size_t>(i)];
    const bool selected = i == m_selected;
    if (selected)
        DrawRowOverlay(dc, rect);
    const COLORREF ink = selected ? kSelectedText : row.applied ? kAppliedText : kUndoneText;
    const RECT text { rect.left + kTextInset, rect.top, rect.right - kTextInset, rect.bottom };
    DrawNameAndDetail(dc, text, row.title, row.subText, ink);
}

void CHistoryList::OnPress(int row, POINT, UINT message, WPARAM wParam, LPARAM lParam)
{
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i)
        m_rows[static_cast<size_t>(i)].applied = i <= row;
    if (m_listener) {
        BOOL handled = TRUE;
        m_listener->OnItemClicked(message, wParam, lParam, handled);
    }
}

void CHistoryList::OnTipsChanged()
{
    std::vector<std::pair<RECT, std::u16string>> tools;
    for (int i = 0; i < RowCount(); ++i)
        tools.emplace_back(RowRect(i), m_rows[static_cast<size_t>(i)].subText);
    ResetRowTips(m_tip, m_hWnd, tools);
}

} // namespace editorlists
