/*
 * Holds the check, enabled and frame state of a button that draws itself from a strip of four
 * pictures.
 */
#pragma once

// A small button that flips between checked and unchecked at each press and tells its parent.

#include "Grafolo.h"
#include "atlimage.h"
#include "atlwin.h"

namespace skin {

// Sent with both parameters 0, so the parent asks GetCheck for the new state.
constexpr UINT WM_TOGGLE_CLICKED = 5656;

class CToggleButton : public CWindowImpl<CToggleButton> {
public:
    DECLARE_WND_CLASS_EX(u"SkinToggleButton", CS_DBLCLKS, COLOR_WINDOW)

    BEGIN_MSG_MAP(CToggleButton)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

    void SetImage(CImage* image, const GUID& format);
    // A disabled button reads as unchecked, though m_checked keeps its value for when it is
    // enabled again.
    int GetCheck() const { return m_enabled ? m_checked : 0; }
    void SetCheck(bool checked);
    void SetEnabled(bool enabled);
    int Frame() const { return m_frame; }

private:
    LRESULT OnCreate(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&)
    {
        // The default result is dropped; returning 0 lets the window's creation go on.
        DefWindowProc(msg, wParam, lParam);
        return 0;
    }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);

    int m_frame { 0 };
    int m_checked { 0 };
    // The button's own flag, separate from the window's enabled state: SetEnabled does not call
    // EnableWindow.
    int m_enabled { 1 };
    CGDIPImageList m_images;
};

} // namespace skin
