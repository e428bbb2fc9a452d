#pragma once

// Wraps a scrollable window in skin scroll bars. The wrapped window keeps its own scroll state
// and handling; its native bars are pushed out of sight and the skin bars translate both ways.

#include "atlwin.h"
#include "scroll/CSkinScrollBar.h"
#include "scroll/SkinScrollImages.h"

namespace skin {

// Asks the host to lay its windows out again: wParam = the wrapped window, lParam = non-zero
// for a vertical bar on the left.
constexpr UINT WM_SKINSCROLL_RELAYOUT = WM_USER + 100;

// The wrapped window's new parent: it clips the native bars away.
class CMidWnd : public CWindowImpl<CMidWnd> {
public:
    DECLARE_WND_CLASS_EX(u"SkinScrollMidWnd", CS_DBLCLKS, COLOR_WINDOW)

    BEGIN_MSG_MAP(CMidWnd)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    END_MSG_MAP()

    bool m_forwarding { false };

private:
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
};

class CSkinScrollWnd : public CWindowImpl<CSkinScrollWnd> {
public:
    DECLARE_WND_CLASS_EX(u"SkinScrollWnd", CS_DBLCLKS, COLOR_WINDOW)

    static constexpr UINT_PTR kPollTimer = 100;
    static constexpr UINT kPollMs = 100;

    BEGIN_MSG_MAP(CSkinScrollWnd)
    MESSAGE_HANDLER(WM_WINDOWPOSCHANGED, OnWindowPosChanged)
    MESSAGE_HANDLER(WM_VSCROLL, OnScroll)
    MESSAGE_HANDLER(WM_HSCROLL, OnScroll)
    MESSAGE_HANDLER(WM_SKINSCROLL_VTRACK, OnTrack)
    MESSAGE_HANDLER(WM_SKINSCROLL_HTRACK, OnTrack)
    MESSAGE_HANDLER(WM_SYSCOMMAND, OnSysCommand)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_SKINSCROLL_RELAYOUT, OnRelayout)
    MESSAGE_HANDLER(WM_RBUTTONDOWN, OnIgnore)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouseWheel)
    END_MSG_MAP()

    CSkinScrollWnd() = default;
    ~CSkinScrollWnd() override;

    // False when `wnd` is not a window.
    bool Attach(HWND wnd, const SkinScrollImages& images);
    bool SetImages(const SkinScrollImages& images);
    // Gives the wrapped window back to the host's parent (a popup back to the screen) and
    // destroys the host's windows.
    bool Detach();

    HWND Wrapped() const { return m_wrapped; }
    CSkinScrollBar& VerticalBar() { return m_vertical; }
    CSkinScrollBar& HorizontalBar() { return m_horizontal; }
    int Thickness() const { return m_thickness; }
    int Corner() const { return m_corner; }

private:
    static LRESULT SkinScrollSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    LRESULT OnWindowPosChanged(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnScroll(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTrack(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSysCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRelayout(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnIgnore(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseWheel(UINT, WPARAM, LPARAM, BOOL&);

    void AfterWrappedMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void CalcSize(HWND hwnd, NCCALCSIZE_PARAMS* params);
    void Relayout(bool left);
    void CopyScrollInfo(int bar, CSkinScrollBar& skin, bool onlyWhenChanged);
    // Gives the wrapped window its own procedure back.
    void Unsubclass();

    int m_thickness { 13 };
    int m_corner { 0 };
    COLORREF m_background { RGB(255, 255, 255) };
    CSkinScrollBar m_horizontal { FrameLayout::Stacked };
    CSkinScrollBar m_vertical;
    CMidWnd m_mid;
    HWND m_wrapped { nullptr };
    // A wrapped popup (a drop-down list): the host is the popup on screen, owned as it was.
    bool m_wrappedPopup { false };
    // Per orientation, so a vertical drag never hides a horizontal position; reset at each
    // drag's start and end.
    int m_lastTrack[2] { -1, -1 };
    WNDPROC m_previous { nullptr };
};

} // namespace skin
