#pragma once

// A short owner-drawn list of one-line entries that sends its owner a command when one is
// clicked: the "recent" and "important" buttons of the My PC pane. An entry may carry a small
// delete mark at its right end, which posts its own command instead.

#include "SkinFont.h"
#include "atlwin.h"

#include <string>
#include <vector>

namespace viewer {

class CTreeButtonsWnd : public CWindowImpl<CTreeButtonsWnd> {
public:
    DECLARE_WND_CLASS_EX(u"TreeButtonsWnd", CS_DBLCLKS, COLOR_WINDOW)

    static constexpr size_t kMaxItems = 6;
    static constexpr int kEmptyHeight = 46;
    static constexpr UINT kMsgLayoutChanged = 7821;
    static constexpr UINT kMsgCellButton = 6025;
    static constexpr int kMarkSize = 12;
    static constexpr char16_t kHoverPicture[] = u"/Assets/Images/Main/Tree/img_left_over_02.png";
    static constexpr char16_t kDeletePicture[] = u"/Assets/Images/Main/Tree/btn_left_delete_01.png";

    enum State : int { kNormal = 0x20, kSelected = 0x01, kHovered = 0x10 };

    struct Item {
        std::u16string text;
        int command { 0 };
        int buttonCommand { 0 }; // 0: no delete mark
        const char16_t* icon { nullptr }; // a picture of the asset package, drawn at its size
        RECT rect {};
        int state { kNormal };
    };

    BEGIN_MSG_MAP(CTreeButtonsWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    END_MSG_MAP()

    void SetOwnerWindow(HWND owner) { m_owner = owner; }
    void SetMargins(int left, int top, int right, int bottom) { m_margin = { left, top, right, bottom }; }
    void SetRowHeight(int height) { m_rowHeight = height; }
    void AddItem(const Item& item, bool layout);
    int InsertItem(const Item& item, int index, bool layout);
    void Layout(bool notify);
    int GetWantedHeight() const;
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    const std::vector<Item>& Items() const { return m_items; }
    void MarkCommand(int command);
    bool SelectAt(POINT p);
    // Asks the window to scroll an entry partly outside into view (WM_VSCROLL line steps; the
    // window's owner may scroll it) and lays the entries out again.
    void EnsureVisible(int index);
    RECT MarkRect(int index) const;

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKeyDown(UINT, WPARAM, LPARAM, BOOL&);
    void NotifySelected();
    void DrawItem(HDC dc, int index) const;

    std::vector<Item> m_items;
    RECT m_margin {};
    int m_rowHeight { 23 };
    HWND m_owner { nullptr };
    POINT m_press { -1, -1 };
    POINT m_pointer { -1, -1 };
    skin::CSkinFont m_font;
};

} // namespace viewer
