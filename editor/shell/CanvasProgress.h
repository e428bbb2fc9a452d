#pragma once

// The progress box the canvas window draws at the bottom of the canvas while an effect runs, a
// photo uploads or an original downloads: a background of three images, a caption and a bar
// whose filled part grows with the percent.

#include "wintypes.h"

#include <array>
#include <vector>

namespace editor {

enum ProgressImage {
    kProgressBackLeft,
    kProgressBackMiddle,
    kProgressBackRight,
    kProgressCaption,
    kProgressOffLeft,
    kProgressOffMiddle,
    kProgressOffRight,
    kProgressOnLeft,
    kProgressOnMiddle,
    kProgressOnRight,
    kProgressImageCount
};

// One image drawn at (x, y): its first `width` pixel columns, at its own height.
struct ProgressPiece {
    int image;
    int x;
    int y;
    int width;
    bool operator==(const ProgressPiece&) const = default;
};

using ProgressImageWidths = std::array<int, kProgressImageCount>;

// The pieces, in drawing order, for the client rectangle, the style (0 effect, 1 upload,
// 2 original download), the percent (0 … 99; the bar is empty at 0) and the images' widths.
// A middle image is tiled: copies side by side, the last one cut to what is left.
std::vector<ProgressPiece> LayoutProgress(const RECT& client, int style, int percent, const ProgressImageWidths& widths);

// The style's image path in the asset package.
const char16_t* ProgressImagePath(int style, int image);

// Draws the box with the asset package's images; an image that is missing is skipped.
void DrawProgress(HDC dc, const RECT& client, int style, int percent);

} // namespace editor
