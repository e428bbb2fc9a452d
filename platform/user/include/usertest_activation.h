#pragma once

// Test probe of activation on the null display.

#include "winuser.h"

#include <optional>

namespace user::test {

// How often the window system was asked to bring the top-level window to the front.
int ActivationCount(HWND hwnd);

// The last move or size the window system was asked to run for the top-level window: the
// press's hit code and screen point.
struct MoveSizeRequest {
    LRESULT hit { 0 };
    POINT start {};
};
std::optional<MoveSizeRequest> MoveSizeAsked(HWND hwnd);

} // namespace user::test
