#pragma once

// The picture that follows the pointer while a cell's photo is dragged onto another cell: the
// photo stretched over a small tile, the pointer at its centre. Pixels of the system's window
// colour are see-through, as in the drag images other programs show.

#include "wintypes.h"

namespace editor::tools {

class CCellDragImage {
public:
    static constexpr int kWidth = 110;
    static constexpr int kHeight = 105;
    // Under a photo with see-through parts.
    static constexpr COLORREF kGround = RGB(47, 59, 57);

    CCellDragImage() = default;
    CCellDragImage(const CCellDragImage&) = delete;
    CCellDragImage& operator=(const CCellDragImage&) = delete;
    ~CCellDragImage() { End(); }

    // Shows the picture (taken over: a kWidth × kHeight bitmap) centred on a screen point. False,
    // with the bitmap deleted, when there is no picture or no window for it.
    bool Begin(HBITMAP picture, POINT screen);
    void MoveTo(POINT screen);
    void End();
    // The window that shows the picture while a drag lasts (null otherwise).
    HWND GetWindow() const { return m_window; }

private:
    HWND m_window { nullptr };
};

} // namespace editor::tools
