#pragma once

// The rows of the two quick-edit drop-downs: the make list (one row per recorded step, with a
// check mark; steps that cannot be replayed show why in their tip and keep their mark) and the
// quick-edit list (one row per stored quick edit, with an information box that shows what the
// quick edit does and a delete box). Both scroll by a row per wheel notch and tell their host
// window of every click.

#include "SkinFont.h"
#include "atlwin.h"
#include "lists/rows/RowViews.h"

#include <functional>
#include <string>
#include <vector>

namespace editorlists {

class IQuickEditMakeListEvent {
public:
    virtual ~IQuickEditMakeListEvent() = default;
    virtual void OnItemClicked(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) = 0;
};

class IQuickEditListEvent {
public:
    virtual ~IQuickEditListEvent() = default;
    virtual void OnItemClicked(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) = 0;
    virtual void OnInfoClicked(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) = 0;
    virtual void OnDeleteClicked(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) = 0;
};

// Row lists and their vertical bar: where a WM_VSCROLL code moves an offset of rows of one
// height in a window `page` high over `content` pixels (not yet clamped), and the bar for an
// offset (range the content, page the client height).
int RowScrollTarget(WPARAM code, int offset, int rowHeight, int page, int content);
void SetRowScrollBar(HWND list, int content, int offset);

// What the two lists share: rows of one height under a scroll offset (the vertical scroll bar
// and the wheel move it), a selected row and a tooltip window of their own.
class CQuickRowList : public CWindowImpl<CQuickRowList> {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorQuickEditRows", CS_DBLCLKS, COLOR_WINDOW)

    static constexpr int kDefaultRowHeight = 27;
    static constexpr int kTipWidth = 500;
    static constexpr COLORREF kGround = CRowView::kGround;
    static constexpr COLORREF kRowLine = CRowView::kLine;
    static constexpr COLORREF kText = RGB(0, 0, 0);
    static constexpr COLORREF kSelectedText = RGB(255, 255, 255);
    static constexpr COLORREF kGreyText = RGB(0x92, 0x92, 0x92);
    static constexpr int kTextInset = CRowView::kTextInset;
    static constexpr int kDetailGap = 4;

    BEGIN_MSG_MAP(CQuickRowList)
    MESSAGE_RANGE_HANDLER(WM_MOUSEFIRST, WM_MOUSELAST, OnMouse)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouseWheel)
    MESSAGE_HANDLER(WM_VSCROLL, OnVScroll)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    END_MSG_MAP()

    CQuickRowList();
    ~CQuickRowList() override;

    void SetRowHeight(int height) { m_rowHeight = height > 0 ? height : kDefaultRowHeight; }
    int GetRowHeight() const { return m_rowHeight; }
    void SetBackColor(COLORREF colour) { m_back = colour; }
    int GetFirstSelected() const { return m_selected; }
    // The row under the pointer; -1 when it is over none or outside the list.
    int GetHoverRow() const { return m_hover; }
    // The row under a client point's y; -1 above the first or below the last row.
    int RowAt(int y) const;
    RECT RowRect(int row) const;
    int GetScrollOffset() const { return m_offset; }
    HWND GetTooltip() const { return m_tip; }
    // Puts the rows into view again after they changed and repaints.
    void Relayout();

protected:
    virtual int RowCount() const = 0;
    virtual void PaintRow(HDC dc, int row, const RECT& rect) = 0;
    // Whether a press on `row` (-1: below the rows) selects it and reaches OnPress.
    virtual bool TakesPress(int) const { return true; }
    // After the row under the press (or -1) was selected.
    virtual void OnPress(int row, POINT point, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual void OnTipsChanged() { }
    virtual void OnMouseMoved(POINT) { }
    void ActivateTip(bool on);
    // Frame `frame` of the list picture `index` (a strip of `frames` equal frames) with its top
    // left at `at`; its size (one frame), 0 x 0 without the picture.
    static SIZE DrawListImage(HDC dc, int index, POINT at, int frames = 1, int frame = 0);
    static SIZE ListImageSize(int index, int frames = 1);
    // The name in bold, then the detail in the regular face 4 pixels after it; one line,
    // vertically centred, cut with an ellipsis.
    void DrawNameAndDetail(
        HDC dc, RECT rect, const std::u16string& name, const std::u16string& detail, COLORREF colour, bool bold = true);

    int m_selected { -1 };
    int m_hover { -1 };
    POINT m_mouse { -1, -1 };

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseWheel(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnVScroll(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouse(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    void ClampOffset();
    // The vertical bar follows the rows: range the content height, page the client height.
    void UpdateScrollBar();
    void ScrollTo(int offset);
    void SetHover(int row);

    int m_rowHeight { kDefaultRowHeight };
    int m_offset { 0 };
    COLORREF m_back { kGround };
    skin::CSkinFont m_bold;
    skin::CSkinFont m_regular;

protected:
    HWND m_tip { nullptr };
};

struct QuickEditMakeRow {
    int index { 0 };
    std::u16string title;
    std::u16string subText;
    int effectId { 0 };
    bool checked { true };
};

class CQuickEditMakeList : public CQuickRowList {
public:
    static constexpr char16_t kCannotReplayTip[] = u"적목제거, 스티커, 도형은 빠른편집으로\n만들 수 없습니다.";
    // List pictures of the check box: off, on, and dimmed for a step that cannot be replayed.
    static constexpr int kCheckOff = 30;
    static constexpr int kCheckOn = 31;
    static constexpr int kCheckDimmed = 32;
    static constexpr int kCheckGap = 5;

    void SetEventListener(IQuickEditMakeListEvent* listener) { m_listener = listener; }
    void SetRows(std::vector<QuickEditMakeRow> rows);
    const std::vector<QuickEditMakeRow>& GetRows() const { return m_rows; }
    // The tip text of a row as the tooltip holds it.
    static std::u16string TipOf(const QuickEditMakeRow& row);

protected:
    int RowCount() const override { return static_cast<int>(m_rows.size()); }
    void PaintRow(HDC dc, int row, const RECT& rect) override;
    void OnPress(int row, POINT point, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTipsChanged() override;

private:
    std::vector<QuickEditMakeRow> m_rows;
    IQuickEditMakeListEvent* m_listener { nullptr };
    std::vector<RECT> m_checkRects;

public:
    // Where the row's check box was drawn last (empty before).
    RECT CheckRect(int row) const;
};

struct QuickEditRow {
    int index { 0 };
    std::u16string name;
};

class CQuickEditList : public CQuickRowList {
public:
    static constexpr int kBoxSize = 15;
    static constexpr int kDeleteRight = 6; // the delete box's right edge from the row's right
    static constexpr int kBoxGap = 5; // between the information box and the delete box
    // List pictures of the row's buttons, strips of four states.
    static constexpr int kInfoImage = 28;
    static constexpr int kDeleteImage = 29;
    static constexpr int kButtonFrames = 4;
    static constexpr UINT kTipShowMs = 5000;
    static constexpr UINT kTipDelayMs = 100;

    using Describer = std::function<std::u16string(const std::u16string& name)>;

    void SetEventListener(IQuickEditListEvent* listener) { m_listener = listener; }
    // What the information box's tip says of a quick edit (unset: an empty tip).
    void SetDescriber(Describer describer) { m_describe = std::move(describer); }
    void SetRows(std::vector<QuickEditRow> rows);
    const std::vector<QuickEditRow>& GetRows() const { return m_rows; }
    void RemoveRow(int row);
    // Where the row's buttons are (they show only while it is selected or hovered).
    RECT InfoBox(int row) const;
    RECT DeleteBox(int row) const;
    // The pointer is over the shown button of the hovered or selected row.
    bool IsOverInfoButton() const;
    bool IsOverDeleteButton() const;
    // The information box whose tip shows (empty: none).
    RECT GetTipRect() const { return m_tipRect; }
    std::u16string GetTipText() const { return m_tipText; }

protected:
    int RowCount() const override { return static_cast<int>(m_rows.size()); }
    void PaintRow(HDC dc, int row, const RECT& rect) override;
    void OnPress(int row, POINT point, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnMouseMoved(POINT point) override;

private:
    void ShowTip(int row);

    std::vector<QuickEditRow> m_rows;
    IQuickEditListEvent* m_listener { nullptr };
    Describer m_describe;
    RECT m_tipRect {};
    std::u16string m_tipText;
};

} // namespace editorlists
