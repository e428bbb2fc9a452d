#pragma once

// The tools' own pointers, drawn by us once per process and shared: the zoom pointer over the
// inside of a selection (a magnifier with a plus, 32 by 32, hotspot at its top-left), and the
// panning tool's open and closed hands (16 by 16, hotspot in the middle).

#include "wintypes.h"

namespace viewer {

namespace toolcursor {

HCURSOR Zoom();
HCURSOR OpenHand();
HCURSOR ClosedHand();

} // namespace toolcursor

} // namespace viewer
