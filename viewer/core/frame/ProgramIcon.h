#pragma once

// The program's icon, made of the asset package's picture, for the viewer's top-level windows.

#include "wintypes.h"

namespace viewer {

// A new icon (the caller destroys it), or null without the picture.
HICON MakeProgramIcon();

} // namespace viewer
