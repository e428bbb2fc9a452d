#pragma once

// What the controls ask of an icon without copying its bitmaps out.

#include "winuser.h"

namespace user::detail {

// The icon's own size; 0 x 0 for no icon.
SIZE IconSize(HICON icon);
// Draws the icon at its own size, centred in `area`.
void DrawIconCentred(HDC hdc, HICON icon, const RECT& area);

} // namespace user::detail
