#pragma once

// What a press at a screen point means to the window system that hosts a top-level window
// (the sdl backend asks it before a press becomes input, to let the window system move or
// size the window).

#include "wintypes.h"

namespace user::detail {

// The top-level window's own WM_NCHITTEST answer (caption, sizing edges) where no child window
// takes the point; a child's spot is HTCLIENT, as a child never moves its top-level window
// (a child answering HTTRANSPARENT hands the point to its parent). False when a window did not
// answer within `timeoutMs`. No locks held by the caller.
bool NativeHitTest(HWND top, POINT screen, UINT timeoutMs, LRESULT& hit);

} // namespace user::detail
