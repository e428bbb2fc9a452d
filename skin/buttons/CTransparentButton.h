/*
 * Superclasses the system STATIC and replaces its painting and mouse handling. The state is the
 * frame index itself: hover sets 1, leave 0 and press 2 through SetStateTo, while OnPaint sets 3
 * for a disabled window.
 */
#pragma once

// One frame of a four-frame skin strip at the top-left corner of a static: normal, resting
// over, pressed, disabled. It never erases and tells nobody.

#include "Grafolo.h"
#include "atlimage.h"
#include "atlwin.h"

namespace skin {

class CTransparentButton : public CWindowImpl<CTransparentButton> {
public:
    DECLARE_WND_SUPERCLASS(u"SkinTransparentButton", u"STATIC")

    static constexpr UINT kHoverMs = 1;

    BEGIN_MSG_MAP(CTransparentButton)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnZero)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_MOUSEHOVER, OnMouseHover)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnZero)
    END_MSG_MAP()

    void SetImage(LPCWSTR path, int frames) { m_images.Create(path, frames); }
    // States run from 0 to 3, so a strip needs four frames for each state to have its own picture.
    void SetImage(CImage* image, const GUID& format, int frames) { m_images.Create(image, format, frames); }
    int State() const { return m_state; }

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    // Keeps the erase and the button release from the STATIC class. The release changes no state,
    // so the pressed frame stays until the next hover or leave.
    LRESULT OnZero(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseHover(UINT, WPARAM, LPARAM, BOOL&) { return SetStateTo(1); }
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&) { return SetStateTo(0); }
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&) { return SetStateTo(2); }
    LRESULT SetStateTo(int state);

    CGDIPImageList m_images;
    int m_state { 0 };
};

} // namespace skin
