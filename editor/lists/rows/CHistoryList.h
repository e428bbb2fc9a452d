#pragma once

// The rows of the history drop-down: "원본 보기" and then one row per recorded edit step, each
// with its name on the left and its values on the right. Steps up to the current one are drawn
// applied, later ones greyed as undone; the current one is selected. A click selects its row,
// marks the rows up to it applied, then tells the listener; the wheel scrolls a row a notch.

#include "atlwin.h"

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

class CHistoryList : public CWindowImpl<CHistoryList> {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorHistoryList", CS_DBLCLKS, COLOR_WINDOW)

    static constexpr int kDefaultRowHeight = 27;
    static constexpr int kTextInset = 10;
    static constexpr COLORREF kAppliedText = RGB(51, 51, 51);
    static constexpr COLORREF kUndoneText = RGB(170, 170, 170);
    static constexpr COLORREF kSelectedBack = RGB(207, 226, 245);
    static constexpr COLORREF kRowLine = RGB(226, 226, 226);

    BEGIN_MSG_MAP(CHistoryList)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouseWheel)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    END_MSG_MAP()

    CHistoryList() = default;
    ~CHistoryList() override;

    void SetRowHeight(int height) { m_rowHeight = height > 0 ? height : kDefaultRowHeight; }
    int GetRowHeight() const { return m_rowHeight; }
    void SetBackColor(COLORREF colour) { m_back = colour; }
    void SetEventListener(IHistoryListEvent* listener) { m_listener = listener; }

    // Replaces the rows; `selected` (-1: none) is the current step.
    void SetRows(std::vector<HistoryRow> rows, int selected);
    const std::vector<HistoryRow>& GetRows() const { return m_rows; }
    int GetFirstSelected() const { return m_selected; }
    // The row under a client point's y; -1 below the last row.
    int RowAt(int y) const;
    int GetScrollOffset() const { return m_offset; }

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseWheel(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    void ClampOffset();
    HFONT Font();

    std::vector<HistoryRow> m_rows;
    int m_selected { -1 };
    int m_rowHeight { kDefaultRowHeight };
    int m_offset { 0 };
    COLORREF m_back { RGB(243, 243, 243) };
    IHistoryListEvent* m_listener { nullptr };
    HFONT m_font { nullptr };
};

} // namespace editorlists
