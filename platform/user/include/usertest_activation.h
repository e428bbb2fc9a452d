#pragma once

// Test probe of activation on the null display.

#include "winuser.h"

namespace user::test {

// How often the window system was asked to bring the top-level window to the front.
int ActivationCount(HWND hwnd);

} // namespace user::test
