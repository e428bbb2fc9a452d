#pragma once

// The rows of the two quick-edit drop-downs: the make list (one row per recorded step, with a
// check mark; steps that cannot be replayed show why in their tip and keep their mark) and the
// quick-edit list (one row per stored quick edit, with an information box that shows what the
// quick edit does and a delete box), their rows `CQuickEditMakeItem` and `CQuickEditView` cells.
// Both scroll by a row per wheel notch and tell their host window of every click.

#include "lists/framework/CThumbList.h"
#include "lists/rows/RowListParts.h"
#include "lists/rows/RowViews.h"

#include <functional>
#include <memory>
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

// What the three row lists share: a list window over a folder view of their own whose cells
// are full-width rows of one height, a tooltip window of their own, and whole-row scrolling (the
// vertical bar and the wheel move the rows by rows). A press is the list's own (it selects the
// row under the pointer) before each list's reaction.
class CQuickRowList : public CThumbList {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorQuickEditRows", CS_DBLCLKS, COLOR_WINDOW)

    static constexpr int kDefaultRowHeight = editorlists::kDefaultRowHeight;
    static constexpr int kTipWidth = 500;
    static constexpr COLORREF kGround = CRowView::kGround;
    static constexpr COLORREF kRowLine = CRowView::kLine;
    static constexpr COLORREF kText = CRowView::kText;
    static constexpr COLORREF kSelectedText = CRowView::kSelectedText;
    static constexpr COLORREF kGreyText = CRowView::kGreyText;
    static constexpr int kTextInset = CRowView::kTextInset;

    BEGIN_MSG_MAP(CQuickRowList)
    MESSAGE_RANGE_HANDLER(WM_MOUSEFIRST, WM_MOUSELAST, OnMouseRelay)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroyList)
    MESSAGE_HANDLER(WM_SIZE, OnSizeList)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnClick)
    MESSAGE_HANDLER(WM_MOUSEWHEEL, OnRowWheel)
    MESSAGE_HANDLER(WM_VSCROLL, OnRowScroll)
    CHAIN_MSG_MAP(CThumbList)
    END_MSG_MAP()

    CQuickRowList();
    ~CQuickRowList() override;

    // The rows' window, under the row lists' own class.
    HWND Create(HWND parent, _U_RECT rect = nullptr, LPCWSTR name = nullptr, DWORD style = 0, DWORD exStyle = 0,
        _U_MENUorID id = 0U, LPVOID param = nullptr)
    {
        return CreateAs(GetWndClassInfo(), parent, rect, name, style, exStyle, id, param);
    }

    void SetRowHeight(int height);
    int GetRowHeight() const { return m_rowHeight; }
    int GetFirstSelected() const { return GetFirstSelectedIndex(); }
    // The row under the pointer; -1 when it is over none or outside the list.
    int GetHoverRow() const;
    // The row under a client point's y; -1 above the first or below the last row.
    int RowAt(int y) const;
    // A row's rectangle in client coordinates.
    RECT RowRect(int row) const;
    int GetScrollOffset() const { return m_position; }
    HWND GetTooltip() const { return m_tip; }
    // Lays the rows out for the list's size, the bar follows; the tips follow the rows.
    void Relayout() override;

protected:
    // After the list's own press selected the row under the pointer (or none): `row` is the row
    // under it, -1 below the rows.
    virtual void OnPress(int row, POINT point, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual void OnTipsChanged() { }
    virtual void OnMouseMoved(POINT) { }
    void ActivateTip(bool on);
    // Replaces the rows by `rows` (index order), nothing selected.
    void ResetRows(std::vector<std::unique_ptr<CRowView>> rows);
    CRowView* RowView(int row) const;
    int RowCount() const { return m_rows.GetItemCount(); }

    HWND m_tip { nullptr };

private:
    LRESULT OnMouseRelay(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroyList(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSizeList(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnClick(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRowWheel(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRowScroll(UINT, WPARAM, LPARAM, BOOL&);
    void ScrollTo(int offset);
    // Every row as wide as the list and one row height high.
    void SizeRows();

    suitelists::CBaseLocalFolderView m_rows;
    int m_rowHeight { kDefaultRowHeight };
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
    static constexpr int kCheckOff = CQuickEditMakeItem::kCheckOff;
    static constexpr int kCheckOn = CQuickEditMakeItem::kCheckOn;
    static constexpr int kCheckDimmed = CQuickEditMakeItem::kCheckDimmed;
    static constexpr int kCheckGap = CQuickEditMakeItem::kCheckGap;

    void SetEventListener(IQuickEditMakeListEvent* listener) { m_listener = listener; }
    // One `CQuickEditMakeItem` per row.
    void SetRows(const std::vector<QuickEditMakeRow>& rows);
    // The rows as their cells hold them now.
    std::vector<QuickEditMakeRow> GetRows() const;
    CQuickEditMakeItem* ItemAt(int row) const { return dynamic_cast<CQuickEditMakeItem*>(RowView(row)); }
    // The tip text of a row as the tooltip holds it.
    static std::u16string TipOf(const QuickEditMakeRow& row);
    // Where the row's check box was drawn last (empty before).
    RECT CheckRect(int row) const;

protected:
    void OnPress(int row, POINT point, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTipsChanged() override;

private:
    IQuickEditMakeListEvent* m_listener { nullptr };
};

struct QuickEditRow {
    int index { 0 };
    std::u16string name;
};

class CQuickEditList : public CQuickRowList {
public:
    static constexpr int kInfoImage = CQuickEditView::kInfoImage;
    static constexpr int kDeleteImage = CQuickEditView::kDeleteImage;
    static constexpr int kButtonFrames = CQuickEditView::kButtonFrames;
    static constexpr UINT kTipShowMs = 5000;
    static constexpr UINT kTipDelayMs = 100;

    using Describer = std::function<std::u16string(const std::u16string& name)>;

    void SetEventListener(IQuickEditListEvent* listener) { m_listener = listener; }
    // What the information box's tip says of a quick edit (unset: an empty tip).
    void SetDescriber(Describer describer) { m_describe = std::move(describer); }
    // One `CQuickEditView` per row.
    void SetRows(const std::vector<QuickEditRow>& rows);
    std::vector<QuickEditRow> GetRows() const;
    CQuickEditView* ViewAt(int row) const { return dynamic_cast<CQuickEditView*>(RowView(row)); }
    // Takes the row out (the rows after it move up); lay the list out again afterwards.
    void RemoveRow(int row);
    // Where the row's buttons are (they show only while it is selected or hovered); empty for
    // no row.
    RECT InfoBox(int row) const;
    RECT DeleteBox(int row) const;
    // The pointer is over that button of the row under it.
    bool IsOverInfoButton() const;
    bool IsOverDeleteButton() const;
    // The information box whose tip shows (empty: none).
    RECT GetTipRect() const { return m_tipRect; }
    std::u16string GetTipText() const { return m_tipText; }

protected:
    void OnPress(int row, POINT point, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnMouseMoved(POINT point) override;

private:
    void ShowTip(int row);

    IQuickEditListEvent* m_listener { nullptr };
    Describer m_describe;
    RECT m_tipRect {};
    std::u16string m_tipText;
};

} // namespace editorlists
