/*
 * Declares a tree control and the items it owns. An item carries its own state and the rectangles
 * the last layout gave it, and derives from NMHDR so that it can be sent as its own notification.
 * A concrete item supplies drawing and measuring; the control supplies position, scrolling,
 * selection and expansion. The usual order is to set an item's parent, add it, and call
 * RecalcLayout once the items are in.
 */
#pragma once

// A tree of its own: rows laid out from the items' heights, scrolled by its own offsets, drawn
// double-buffered; expansion and selection go to a notify window as tree-view notifications.
// The items draw and measure themselves.

#include "SkinFont.h"
#include "atlwin.h"
#include "winuserctl.h"

#include <map>
#include <string>
#include <vector>

namespace skin {

// Rectangles are in client coordinates, already scrolled, and hold only until the next layout.
class CBaseTreeItem : public NMHDR {
public:
    CBaseTreeItem()
        : NMHDR {}
    {
    }
    virtual ~CBaseTreeItem() = default;
    virtual void Draw(HDC dc) = 0;
    virtual int MeasureWidth(HDC dc) = 0;

    CBaseTreeItem* m_parent { nullptr };
    std::u16string m_tag;
    // The area that toggles the item when clicked. The control reads it but does not fill it in;
    // left empty, it catches no click.
    RECT m_expander {};
    RECT m_itemRect {};
    RECT m_rowRect {};
    // Depth from the layout, 0 for roots.
    int m_level { 0 };
    int m_expanded { 0 };
    int m_selected { 0 };
    int m_hot { 0 };
    // The layout sets this when it finds children and does not clear it, so a 1 given through Set
    // stays even while no children have been added.
    int m_hasChildren { 0 };
    // Read at every layout, so a change shows after the next RecalcLayout.
    int m_height { 30 };
};

// Still abstract: it holds the text, and a derived class has to draw and measure it.
class CTextTreeItem : public CBaseTreeItem {
public:
    // Call before AddItem, which files the item under the parent set here. Set itself adds nothing
    // to a tree.
    void Set(
        const std::u16string& text, CBaseTreeItem* parent, int hasChildren, int expanded, const std::u16string& tag)
    {
        m_text = text;
        m_parent = parent;
        m_hasChildren = hasChildren;
        m_expanded = expanded;
        m_tag = tag;
    }
    std::u16string m_text;
};

// The values of the Unicode tree-view notifications, counted down from -400: 51, 54 and 55 below
// it.
constexpr UINT kTvnSelChanged = UINT(-451);
constexpr UINT kTvnItemExpanding = UINT(-454);
constexpr UINT kTvnItemExpanded = UINT(-455);

class CSkinTreeCtrl : public CWindowImpl<CSkinTreeCtrl> {
public:
    DECLARE_WND_CLASS_EX(u"SkinTreeCtrl", CS_DBLCLKS, COLOR_WINDOW)

    static constexpr int kLineStep = 20;

    BEGIN_MSG_MAP(CSkinTreeCtrl)
    MESSAGE_HANDLER(WM_CREATE, OnZero)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnZero)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_MOUSEHOVER, OnMouseHover)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLButtonDblClk)
    MESSAGE_HANDLER(WM_RBUTTONDOWN, OnRButtonDown)
    MESSAGE_HANDLER(WM_VSCROLL, OnScroll)
    MESSAGE_HANDLER(WM_HSCROLL, OnScroll)
    MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouseWheel)
    END_MSG_MAP()

    CSkinTreeCtrl();
    ~CSkinTreeCtrl() override;

    CBaseTreeItem* AddItem(CBaseTreeItem* item);
    // Called once for each item by DeleteAllItems. An override can dispose of items in another
    // way.
    virtual void DeleteItem(CBaseTreeItem* item) { delete item; }
    void DeleteAllItems();
    void SetNotifyWindow(HWND window) { m_notify = window; }
    void SetBkColor(COLORREF colour) { m_background = colour; }
    // With a bar disabled, RecalcLayout neither updates that bar nor limits its offset.
    void EnableVScroll(bool enable) { m_vscroll = enable; }
    void EnableHScroll(bool enable) { m_hscroll = enable; }
    void RecalcLayout();
    // Only rows laid out on screen answer: collapsed children keep stale rectangles.
    CBaseTreeItem* HitTest(POINT p) const;
    int ContentHeight() const { return m_contentHeight; }
    int ContentWidth() const { return m_contentWidth; }
    int VerticalOffset() const { return m_vOffset; }
    const std::vector<CBaseTreeItem*>& VisibleItems() const { return m_visible; }
    static bool IsRootItem(const CBaseTreeItem* item) { return item && !item->m_parent; }

private:
    LRESULT OnZero(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseHover(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDblClk(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnScroll(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseWheel(UINT, WPARAM, LPARAM, BOOL&);

    void LayoutChildren(CBaseTreeItem* parent, RECT& cursor, int& depth, const RECT& client, HDC dc);
    void UpdateScroll(int bar, int& offset, int content, int page);
    void Notify(CBaseTreeItem* item, UINT code);
    void Toggle(CBaseTreeItem* item);
    void ClickItem(CBaseTreeItem* item, POINT p);
    // Visits every item, collapsed and off-screen ones too. The order is that of the parent
    // pointers in the map, not the order on screen. f must not add to the child list being walked,
    // as that could invalidate the loop.
    template <typename F> void ForEachItem(F f)
    {
        for (auto& [parent, children] : m_children)
            for (CBaseTreeItem* item : children)
                f(item);
    }

    // Left, top, right and bottom, as the layout uses them.
    int m_margin[4] { 10, 10, 10, 10 };
    COLORREF m_background { RGB(255, 255, 255) };
    int m_contentWidth { 0 };
    // Height of all rows in expanded branches plus the top and bottom margins: two rows of 30 give
    // 80.
    int m_contentHeight { 0 };
    int m_vOffset { 0 };
    int m_hOffset { 0 };
    CSkinFont m_font;
    bool m_vscroll { true };
    bool m_hscroll { true };
    HWND m_notify { nullptr };
    // Owns the items. Children keep the order in which they were added.
    std::map<CBaseTreeItem*, std::vector<CBaseTreeItem*>> m_children;
    // Rows overlapping the client area, from top to bottom; rebuilt by each layout and emptied
    // before items are deleted.
    std::vector<CBaseTreeItem*> m_visible;
};

} // namespace skin
