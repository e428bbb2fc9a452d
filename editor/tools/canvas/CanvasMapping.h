#pragma once

// Conversions between the canvas window's client pixels and image pixels that the tools need
// beyond what the canvas offers. Sizes go through the canvas's own rounding.

#include "wintypes.h"

namespace editor {
class CWorkspace;
}

namespace editor::tools {

// The image area on the canvas (client coordinates).
RECT GetImageScreenRect(const CWorkspace& workspace);
// A client rectangle in image pixels.
RECT ScreenToImageRect(const CWorkspace& workspace, const RECT& rect);
// An image-size rectangle scaled to the screen, centred on the visible part of the image.
RECT GetCenteredScreenRect(const CWorkspace& workspace, SIZE size);
// A new tool's size fitted into the image; `fitted` tells whether it changed.
SIZE FitSizeToImage(const CWorkspace& workspace, SIZE size, bool& fitted);
RECT NormalizedRect(const RECT& rect);

} // namespace editor::tools
