#pragma once

// An owner-drawn scroll bar of skin strips. It reports to its parent (the scroll host) with
// scroll requests and, while the thumb is dragged, with the track position.

#include "Grafolo.h"
#include "atlimage.h"
#include "atlwin.h"
#include "scroll/SkinScrollGeometry.h"

namespace skin {

// Sent while the thumb is dragged (posted once more at its release): wParam = the full 32-bit
// track position, lParam = the bar window.
constexpr UINT WM_SKINSCROLL_VTRACK = WM_USER + 1001;
constexpr UINT WM_SKINSCROLL_HTRACK = WM_USER + 1002;

class CSkinScrollBar : public CWindowImpl<CSkinScrollBar> {
public:
    DECLARE_WND_SUPERCLASS(u"SkinScrollBar", u"SCROLLBAR")

    static constexpr UINT_PTR kRepeatTimer = 100;
    static constexpr UINT kRepeatMs = 50;

    // A horizontal bar's pieces have their frames stacked; a vertical bar's side by side. The
    // images may come before the window (and its style) exists, so the bar is told.
    explicit CSkinScrollBar(FrameLayout frames = FrameLayout::SideBySide)
        : m_firstArrow(frames)
        , m_secondArrow(frames)
        , m_nearCap(frames)
        , m_farCap(frames)
        , m_middle(frames)
        , m_grip(frames)
    {
    }

    BEGIN_MSG_MAP(CSkinScrollBar)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouseWheel)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnSwallow)
    MESSAGE_HANDLER(WM_CONTEXTMENU, OnSwallow)
    MESSAGE_HANDLER(SBM_SETSCROLLINFO, OnSetScrollInfo)
    MESSAGE_HANDLER(SBM_GETSCROLLINFO, OnGetScrollInfo)
    END_MSG_MAP()

    BOOL SetImages(CImage* firstArrow, CImage* secondArrow, CImage* track, CImage* nearCap, CImage* middle,
        CImage* farCap, CImage* grip);
    BOOL SetImagePaths(LPCWSTR firstArrow, LPCWSTR secondArrow, LPCWSTR track, LPCWSTR nearCap, LPCWSTR middle,
        LPCWSTR farCap, LPCWSTR grip, COLORREF background);
    void SetThickness(int thickness) { m_state.thickness = thickness; }
    int GetThickness() const { return m_state.thickness; }
    void SetBkColor(COLORREF colour) { m_background = colour; }

    bool IsVertical() const;
    const SkinScrollState& State() const { return m_state; }
    bool IsDragging() const { return m_dragging; }
    int ThumbState() const { return m_thumbState; }
    // The rectangle of a part in client coordinates.
    RECT GetPartRect(int part) const;
    int HitTest(POINT p) const;

private:
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseWheel(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSwallow(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnSetScrollInfo(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnGetScrollInfo(UINT, WPARAM, LPARAM, BOOL&);

    void RepeatStep();
    void Drag(POINT p);
    void EndDrag();
    void DrawThumb(HDC dc, const RECT& r) const;
    UINT ScrollMessage() const { return IsVertical() ? WM_VSCROLL : WM_HSCROLL; }
    UINT TrackMessage() const { return IsVertical() ? WM_SKINSCROLL_VTRACK : WM_SKINSCROLL_HTRACK; }

    SkinScrollState m_state;
    bool m_dragging { false };
    POINT m_dragStart {};
    int m_dragStartPosition { 0 };
    int m_heldPart { kPartNone };
    bool m_repeating { false };
    int m_lastHoverPart { kPartNone };
    CGDIPImage m_track;
    CGDIPImageList m_firstArrow, m_secondArrow, m_nearCap, m_farCap, m_middle, m_grip;
    COLORREF m_background { RGB(255, 255, 255) };
    COLORREF m_outline { RGB(191, 201, 214) };
    int m_thumbState { 0 };
    int m_pressedArrow { 0 };
};

} // namespace skin
