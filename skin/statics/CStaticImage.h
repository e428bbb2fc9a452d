#pragma once

// A picture button or picture check box drawn from one image of frames side by side.

#include "atlimage.h"
#include "atlwin.h"

namespace skin {

// Sent to the parent: wParam = the control id, lParam = the new checked state in toggle mode, else 0.
constexpr UINT WM_STATICIMAGE_CLICK = WM_USER + 1001;

class CStaticImage : public CWindowImpl<CStaticImage> {
public:
    DECLARE_WND_SUPERCLASS(u"SkinStaticImage", u"STATIC")

    BEGIN_MSG_MAP(CStaticImage)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    END_MSG_MAP()

    // Not owned. False for null (the earlier image stays); else whether it holds a bitmap.
    bool SetImage(CImage* image, int frames);
    int GetFrameWidth() const { return m_frameWidth; }
    int GetFrameHeight() const { return m_frameHeight; }
    void SetToggle(bool toggle) { m_toggle = toggle; }
    void SetState(int state);
    int GetState() const { return m_state; }
    void SetDisabled(bool disabled);
    void SetChecked(bool checked);
    bool GetChecked() const { return m_checked; }

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    void InvalidateOnParent();

    CImage* m_image { nullptr };
    int m_frameWidth { 0 };
    int m_frameHeight { 0 };
    int m_frames { 0 };
    int m_state { 0 };
    bool m_tracked { false };
    bool m_toggle { false };
    bool m_checked { false };
};

} // namespace skin
