#pragma once

// Where the picker reads the pointer and the screen's pixels: the desktop in the program, a
// fixed picture in tests of the dialog alone.

#include "wintypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pixelpicker {

class ScreenSource {
public:
    virtual ~ScreenSource() = default;
    virtual bool Pointer(POINT& pt) = 0;
    // Pixels of the rectangle as COLORREF values, row by row; CLR_INVALID off the screen.
    virtual bool Read(const RECT& rect, std::vector<uint32_t>& pixels) = 0;
};

// The X display's root window and pointer (user::ReadDesktopPixels).
std::unique_ptr<ScreenSource> DesktopScreen();

} // namespace pixelpicker
