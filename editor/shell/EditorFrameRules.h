#pragma once

// The main window's own frame: the hit-test bands of the frameless window and where a saved
// placement may land.

#include "wintypes.h"
#include "winuser.h"

namespace editor {

constexpr int kCaptionHeight = 26;
constexpr int kFrameBorder = 5;
constexpr int kSizeGrip = 15;
constexpr int kBottomDragBand = 61;
constexpr int kMinTrackWidth = 900;
constexpr int kMinTrackHeight = 703;

// The hit code for a client point of a W × H window, HTNOWHERE where the default applies.
int EditorFrameHitTest(POINT client, int width, int height, bool maximized);

// The normal rectangle moved (and shrunk when it must be) so that it lies inside `workArea`,
// and never smaller than the minimum window size when the work area has room for it.
RECT ClampToWorkArea(const RECT& normal, const RECT& workArea);

} // namespace editor
