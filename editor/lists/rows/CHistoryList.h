#pragma once

// The rows of the history drop-down: "원본 보기" and then one row per recorded edit step, each
// with its name on the left and its values on the right (also its tip). Steps up to the current
// one are drawn applied, later ones greyed as undone; the current one is selected. A click
// selects the row under it (none below the last row), marks the rows up to it applied, then
// tells the listener. The wheel scrolls a row a notch.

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
    // Replaces the rows by `CHistoryView` cells; `selected` (-1: none) is the current step.
    void SetRows(const std::vector<HistoryRow>& rows, int selected);
    // The rows as their cells hold them now.
    std::vector<HistoryRow> GetRows() const;
    CHistoryView* ViewAt(int row) const { return dynamic_cast<CHistoryView*>(RowView(row)); }

protected:
    void OnPress(int row, POINT point, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTipsChanged() override;

private:
    IHistoryListEvent* m_listener { nullptr };
};

} // namespace editorlists
