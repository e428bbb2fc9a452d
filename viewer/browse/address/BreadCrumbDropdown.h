#pragma once

// The address bar's drop-down: a popup list of (name, path) rows under an item of the bar (its
// sub-folders, the hidden components with the volumes, or the typed-address history). It rolls
// open under the point it is given, kept inside the monitor's work area, takes the keyboard,
// lights the row under the pointer, hands on the path of a clicked row and tells when it loses
// the keyboard. Each row leads with the shell's small icon of its path.

#include "browse/address/BreadCrumbRules.h"

#include "SkinFont.h"
#include "atlwin.h"

#include <functional>
#include <string>
#include <vector>

namespace viewer {

class BreadCrumbDropdown : public CWindowImpl<BreadCrumbDropdown> {
public:
    DECLARE_WND_CLASS_EX(u"BreadCrumbDropdown", CS_DROPSHADOW, COLOR_WINDOW)

    static constexpr int kRowHeight = 18;
    static constexpr int kListWidth = 250;
    static constexpr int kEmptyHistoryHeight = 200;
    // The row's icon: 16 pixels, 2 from the left edge, centred in the row; the name after it.
    static constexpr int kIconSize = 16;
    static constexpr int kIconLeft = 2;
    static constexpr int kTextLeft = kIconLeft + kIconSize + 4;

    BEGIN_MSG_MAP(BreadCrumbDropdown)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouseWheel)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
    MESSAGE_HANDLER(WM_SETCURSOR, OnSetCursor)
    END_MSG_MAP()

    using Selected = std::function<void(const std::u16string& path)>;
    using Closed = std::function<void()>;
    HWND Create(HWND owner, Selected selected, Closed closed);

    // Shows the rows at a screen point; height -1: as many rows as fit within 25..300 pixels.
    void ShowList(POINT screen, const std::vector<breadcrumb::Component>& entries, int width, int height);
    // Each string is a row naming itself; without strings an empty list 200 pixels high.
    void ShowStrings(POINT screen, int width, const std::vector<std::u16string>& strings);
    void Hide();

    const std::vector<breadcrumb::Component>& Entries() const { return m_entries; }
    // The system small-icon index of each row's path, as looked up when the list was shown.
    const std::vector<int>& IconIndices() const { return m_icons; }
    int SelectedRow() const { return m_selected; }
    int TopRow() const { return m_top; }
    // The row under a point of the client area, -1 for none.
    int RowAt(POINT client) const;

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseWheel(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSetCursor(UINT, WPARAM, LPARAM, BOOL&);
    int VisibleRows() const;

    std::vector<breadcrumb::Component> m_entries;
    std::vector<int> m_icons;
    Selected m_onSelected;
    Closed m_onClosed;
    int m_selected { -1 };
    int m_top { 0 };
    skin::CSkinFont m_font;
};

} // namespace viewer
