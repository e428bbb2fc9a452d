#pragma once

// A clickable four-frame skin image inside an owner-drawn view, with no window of its own.

#include "gdiplus.h"
#include "windows.h"

namespace skin {

// Posted to the notify window: wParam = the item's id, lParam = the state after the click.
constexpr UINT WM_STATEITEM_CLICKED = 6025;

class CStateImageItem {
public:
    enum State { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };

    CStateImageItem() = default;
    ~CStateImageItem() { m_image = nullptr; }

    void SetNotifyWindow(HWND window) { m_notify = window; }
    void SetId(int id) { m_id = id; }
    int GetId() const { return m_id; }
    // Not owned: the owner's skin table keeps it.
    void SetImage(Gdiplus::Image* image) { m_image = image; }
    void SetItemRect(int left, int top, int right, int bottom) { m_rect = { left, top, right, bottom }; }
    RECT* GetItemRect(RECT* out) const;
    void SetState(int state) { m_state = state; }
    int GetState() const { return m_state; }
    void SetChecked(int checked);
    int GetChecked() const { return m_checked; }

    int HitTest(POINT p) const;
    void UpdateHover(POINT p);
    void Click(POINT p);
    void PostClicked() const;

    void Draw(HDC dc) const;
    void DrawFrame(HDC dc, int frame) const;
    int GetFrameWidth() const;
    int GetImageHeight() const;
    int HasImage() const { return m_image ? 1 : 0; }

private:
    RECT m_rect {};
    int m_state { Normal };
    int m_checked { 0 };
    HWND m_notify { nullptr };
    int m_id { 0 };
    Gdiplus::Image* m_image { nullptr };
};

} // namespace skin
