#pragma once

// WM_PAINT drawn whole into a memory bitmap of the client's size and copied to the window at
// once, so that a list or a bar never shows half a drawing.

#include "wintypes.h"

#include <functional>

namespace editorlists {

// Answers the window's WM_PAINT: `draw` gets the memory DC and the client rectangle.
void PaintBuffered(HWND window, const std::function<void(HDC dc, const RECT& client)>& draw);

} // namespace editorlists
