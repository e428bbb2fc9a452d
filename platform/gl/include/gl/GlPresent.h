#pragma once

// What presenting a GL frame on a device context means here: the finished frame of the current
// context is read back (32-bit BGRA, rows bottom first) into the DIB section selected into the
// DC, which is where the live show takes its frames from.

#include "wingdi.h"

namespace gl {

// False when the DC has no 32-bit DIB section selected; the frame is then only finished.
bool SwapBuffers(HDC hdc);

} // namespace gl
