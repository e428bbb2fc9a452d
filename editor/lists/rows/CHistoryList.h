#pragma once

// The rows of the history drop-down: "원본 보기" and then one row per recorded edit step, each
// with its name on the left and its values on the right (also its tip). Steps up to the current
// one are drawn applied, later ones greyed as undone; the current one is selected. A click on a
// row selects it, marks the rows up to it applied, then tells the listener; below the last row
// nothing happens. The wheel scrolls a row a notch.

#include "lists/rows/QuickEditRows.h"

#include <string>
#include <vector>

namespace editorlists {

struct HistoryRow {
    int index { 0 };
    std::u16string title;
    std::u16string subText;
    bool applied { true };
};

class IHistoryListEvent {
public:
    virtual ~IHistoryListEvent() = default;
    virtual void OnItemClicked(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) = 0;
};

class CHistoryList : public CQuickRowList {
public:
    static constexpr COLORREF kAppliedText = kText;
    static constexpr COLORREF kUndoneText = kGreyText;

    void SetEventListener(IHistoryListEvent* listener) { m_listener = listener; }
    // Replaces the rows; `selected` (-1: none) is the current step.
    void SetRows(std::vector<HistoryRow> rows, int selected);
    const std::vector<HistoryRow>& GetRows() const { return m_rows; }

protected:
    int RowCount() const override { return static_cast<int>(m_rows.size()); }
    bool TakesPress(int row) const override { return row >= 0; }
    void PaintRow(HDC dc, int row, const RECT& rect) override;
    void OnPress(int row, POINT point, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTipsChanged() override;

private:
    std::vector<HistoryRow> m_rows;
    IHistoryListEvent* m_listener { nullptr };
};

} // namespace editorlists
