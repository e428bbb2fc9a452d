#pragma once

// The scrolling grid of picture cells the frame, sticker, filter and figure panels offer their
// choices in: a fixed number of columns, the cell width from the window width, each picture's
// height scaled to it; one listener hears clicks and double-clicks.

#include "ImageItem.h"
#include "ItemStorage.h"
#include "atlwin.h"

#include <optional>

namespace editor::panels {

class ImgSelectListener {
public:
    virtual ~ImgSelectListener() = default;
    virtual void OnImageSelected(ImageItem& item) = 0;
    virtual void OnImageDoubleClicked(ImageItem&) { }
};

class ImageCustomWnd : public CWindowImpl<ImageCustomWnd> {
public:
    DECLARE_WND_CLASS_EX(u"Panel_ImageGrid", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    static constexpr int kReservedScrollWidth = 16;
    static constexpr int kLineStep = 10;
    static constexpr int kPageStep = 20;
    static constexpr int kWheelStep = 40;

    BEGIN_MSG_MAP(ImageCustomWnd)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLButtonDblClk)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_HANDLER(WM_VSCROLL, OnVScroll)
    MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouseWheel)
    END_MSG_MAP()

    ImageCustomWnd() = default;
    ~ImageCustomWnd() override;

    HWND Create(HWND parent, RECT rect, int columns);
    void SetGaps(int horizontal, int vertical)
    {
        m_gapX = horizontal;
        m_gapY = vertical;
    }
    void SetMargins(int left, int top)
    {
        m_marginX = left;
        m_marginY = top;
    }
    void SetAutoScrollBar(bool on) { m_autoScroll = on; }
    void SetReserveScrollBar(bool on) { m_reserveScroll = on; }
    void SetBackgroundColor(COLORREF colour) { m_background = colour; }
    void SetListener(ImgSelectListener* listener) { m_listener = listener; }

    // Refused (false) for an unknown kind or an id already present. Neither lays out nor paints.
    bool AddItem(const ImageItemInfo& info);
    void Layout();
    // Selects the item at `index` and deselects the others (an index outside deselects all).
    int SelectIndex(int index);
    void ClearItems() { m_items.Clear(); }
    void UpdateScrollBar();

    int GetContentHeight() const { return m_contentHeight; }
    int GetItemCount() const { return m_items.Count(); }
    ImageItem* GetItemAt(int index) const { return m_items.GetAt(index); }

    // Cell width for a client width (integer divisions as the layout does them).
    static int CellWidth(int clientWidth, int margin, int columns, int gap);
    // New scroll position for a WM_VSCROLL code; none when the position does not change.
    static std::optional<int> ScrollTarget(int code, int position, int maximum, int thumb);
    static int WheelTarget(int position, int delta, int maximum);

private:
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDblClk(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnVScroll(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseWheel(UINT, WPARAM, LPARAM, BOOL&);

    ImgSelectListener* m_listener { nullptr };
    ItemStorage<ImageItem> m_items;
    int m_columns { 1 };
    int m_gapX { 0 };
    int m_gapY { 0 };
    int m_marginX { 0 };
    int m_marginY { 0 };
    int m_contentHeight { 0 };
    bool m_autoScroll { false };
    COLORREF m_background { RGB(224, 224, 224) };
    bool m_reserveScroll { false };
};

} // namespace editor::panels
