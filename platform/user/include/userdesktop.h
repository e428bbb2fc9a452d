#pragma once

// What the desktop itself shows, for programs that look at the whole screen (the colour
// picker): the pointer and the pixels of the X display's root window. Only an X display can be
// read this way; under Wayland the desktop does not let programs read the screen, and on a
// display without X (or the null backend without one) every call fails.

#include "wintypes.h"

#include <cstdint>
#include <vector>

namespace user {

// True when an X display can be read (DISPLAY set and reachable).
bool DesktopReadable();

// The pointer's position on the desktop, in screen pixels.
bool DesktopPointer(POINT& pt);

// The pixels of the rectangle as 0x00BBGGRR (COLORREF order), row by row. Pixels outside the
// screen are CLR_INVALID (0xFFFFFFFF), as GetPixel answers off the screen. False (and
// nothing) when the display cannot be read.
bool ReadDesktopPixels(int x, int y, int width, int height, std::vector<uint32_t>& pixels);

} // namespace user
