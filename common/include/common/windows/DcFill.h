#pragma once

#include "wingdi.h"

namespace common {

// Fills the rectangle with the colour through an opaque empty text run, keeping the DC's
// background colour; does nothing when the colour cannot be set.
void Dc_FillSolidRect(HDC hdc, const RECT* rect, COLORREF colour);

} // namespace common
