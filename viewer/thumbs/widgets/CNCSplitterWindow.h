#pragma once

// Two-pane splitter windows that tile the browser and the photo windows. The splitter itself
// is transparent to the mouse and ignores double clicks: its owners set the bar positions, so
// the splitters serve as layout frames. CMySplitterWindow hit-tests normally (the left pane edge
// of the browser). Notifications of the panes climb through any number of splitters.

#include "atlwin.h"

namespace viewer {

// The splitter state and rules the owners rely on; the window below drives it.
class CSplitterCore {
public:
    enum ExtendedStyle : DWORD {
        kProportional = 1,
        kNonInteractive = 2,
        kRightAligned = 4,
    };
    static constexpr int kNoPosition = -1;

    explicit CSplitterCore(bool vertical)
        : m_vertical(vertical)
    {
    }

    bool IsVertical() const { return m_vertical; }
    void SetHost(HWND host) { m_host = host; }
    void SetPanes(HWND first, HWND second, bool update);
    HWND GetPane(int pane) const { return pane == 0 || pane == 1 ? m_panes[pane] : nullptr; }
    // -1 puts the bar in the middle; clamped to the minimum pane sizes. True when it moved.
    bool SetPosition(int position, bool update);
    int GetPosition() const { return m_position; }
    // Null: the host's client rectangle. Applies the stored proportion or right-aligned size.
    void SetRect(const RECT* rect, bool update);
    const RECT& GetRect() const { return m_rect; }
    void UpdateLayout();
    RECT GetPaneRect(int pane) const;
    RECT GetBarRect() const;
    // 0 or 1 shows only that pane, -1 both; anything else is refused.
    bool SetSinglePaneMode(int pane);
    int GetSinglePaneMode() const { return m_singlePane; }
    int GetFreeSize() const;

    void SetBarWidth(int width) { m_barWidth = width; }
    int GetBarWidth() const { return m_barWidth; }
    void SetMinPaneSize(int size) { m_minPane = size; }
    int GetMinPaneSize() const { return m_minPane; }
    void SetBarEdge(int edge) { m_barEdge = edge; }
    void SetExtendedStyle(DWORD style) { m_style = style; }
    DWORD GetExtendedStyle() const { return m_style; }
    int GetStoredProportion() const { return m_proportional; }
    void SetDefaultActivePane(int pane) { m_defaultActive = pane; }
    int GetDefaultActivePane() const { return m_defaultActive; }
    void SetFullDrag(bool full) { m_fullDrag = full; }

protected:
    int Size() const;
    void StoreProportion();

    bool m_vertical;
    HWND m_host { nullptr };
    HWND m_panes[2] {};
    RECT m_rect {};
    int m_position { kNoPosition };
    int m_defaultActive { -1 };
    int m_barWidth { 0 };
    int m_minPane { 0 };
    int m_barEdge { 0 };
    bool m_fullDrag { true };
    int m_dragOffset { 0 };
    int m_proportional { 0 };
    bool m_updateProportional { true };
    DWORD m_style { kProportional };
    int m_singlePane { -1 };
};

class CNCSplitterWindowImpl : public CWindowImpl<CNCSplitterWindowImpl, CWindow, CControlWinTraits>,
                              public CSplitterCore {
public:
    DECLARE_WND_CLASS_EX(u"WTL_SplitterWindow", CS_DBLCLKS, COLOR_WINDOW)

    explicit CNCSplitterWindowImpl(bool vertical)
        : CSplitterCore(vertical)
    {
    }

    BEGIN_MSG_MAP(CNCSplitterWindowImpl)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_NCHITTEST, OnNcHitTest)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnDoubleClick)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_SETCURSOR, OnSetCursor)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_CAPTURECHANGED, OnCaptureChanged)
    MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
    MESSAGE_HANDLER(WM_MOUSEACTIVATE, OnMouseActivate)
    MESSAGE_HANDLER(WM_SETTINGCHANGE, OnSettingChange)
    if (IsForwarded(uMsg)) {
        lResult = ::SendMessageW(GetParent(), uMsg, wParam, lParam);
        return TRUE;
    }
    END_MSG_MAP()

    // The notifications a splitter hands on to its parent unchanged.
    static bool IsForwarded(UINT message);

protected:
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnNcHitTest(UINT, WPARAM, LPARAM, BOOL&) { return HTTRANSPARENT; }
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDoubleClick(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSetCursor(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCaptureChanged(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseActivate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSettingChange(UINT, WPARAM, LPARAM, BOOL&);
    void ReadSystemSettings();
    bool IsOverBar(POINT point) const;
    bool m_dragging { false };
};

template <bool t_vertical> class CNCSplitterWindowT : public CNCSplitterWindowImpl {
public:
    CNCSplitterWindowT()
        : CNCSplitterWindowImpl(t_vertical)
    {
    }
};

using CNCVerticalSplitter = CNCSplitterWindowT<true>;
using CNCHorizontalSplitter = CNCSplitterWindowT<false>;

class CMySplitterWindow : public CNCSplitterWindowT<true> {
public:
    BEGIN_MSG_MAP(CMySplitterWindow)
    if (uMsg == WM_NCHITTEST) {
        lResult = ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
        return TRUE;
    }
    CHAIN_MSG_MAP(CNCSplitterWindowImpl)
    END_MSG_MAP()
};

} // namespace viewer
