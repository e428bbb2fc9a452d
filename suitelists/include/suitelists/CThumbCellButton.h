#pragma once

// A small button drawn inside a window that owns it (a cell's favourite star, the basket's add
// button): a strip of four frames, one per state; a click posts kClickMessage to the owner.

#include "wingdi.h"

namespace Gdiplus {
class Image;
}

namespace suitelists {

class CThumbCellButton {
public:
    enum State : int { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };
    static constexpr UINT kClickMessage = 6025;

    void SetRect(const RECT& rect) { m_rect = rect; }
    const RECT& GetRect() const { return m_rect; }
    void SetImage(Gdiplus::Image* image) { m_image = image; }
    void SetCommandId(UINT id) { m_commandId = id; }
    UINT GetCommandId() const { return m_commandId; }
    void SetWindow(HWND window) { m_window = window; }
    int GetWidth() const;
    int GetHeight() const;
    bool HitTest(POINT point) const { return PtInRect(&m_rect, point) != FALSE; }
    void Track(POINT point);
    void Click(POINT point);
    void SetChecked(int value);
    int IsChecked() const { return m_checked; }
    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }
    void Draw(HDC dc) const;

private:
    RECT m_rect {};
    int m_state { kNormal };
    int m_checked { 0 };
    HWND m_window { nullptr };
    UINT m_commandId { 0 };
    Gdiplus::Image* m_image { nullptr };
};

} // namespace suitelists
