#pragma once

// The arithmetic of a photo layer's scrolling and panning: the scroll records of both axes,
// moving them, moving the photo rectangle, and the ranges after the photo or view changed.

#include "wintypes.h"

namespace viewer {

// One axis: minimum (0), maximum (the scaled photo size), page (the visible size) and
// position (the first visible pixel of the scaled photo).
struct ScrollAxis {
    int min { 0 };
    int max { 0 };
    unsigned page { 0 };
    int pos { 0 };
};

// The position moved by `delta`, kept within minimum and maximum less the client size.
int ScrollPosition(const ScrollAxis& axis, int delta, int clientSize);

// The photo rectangle moved against the drag by `dx`, `dy` on each axis where the photo is
// larger than the client area, then pushed back so that it covers the client area.
RECT PanPhotoRect(const RECT& photo, int dx, int dy, int clientWidth, int clientHeight);

// The photo rectangle's edge for a scroll to `to` (-1 keeps it): -clamp(to, 0, photo - client).
int ScrollToEdge(int to, int photoSize, int clientSize, int currentEdge);

// The base layer's range update: the view keeps its centre in proportion.
ScrollAxis ProportionalAxis(const ScrollAxis& previous, int scaledSize, int clientSize);

// The image layer's range update of one axis (`keep`: keep the position; `edge`: the photo
// rectangle's left or top).
ScrollAxis ImageLayerAxis(const ScrollAxis& previous, int scaledSize, int clientSize, bool keep, int edge);

// Where a kept view looks once the ranges are updated: it holds its positions when `hold` is set
// and neither maximum changed (`previousMax` is the maximum before the update), else it looks at
// the middle of the photo (`centre`) or at its top left.
void KeepFocus(ScrollAxis& horz, ScrollAxis& vert, int previousMaxH, int previousMaxV, bool hold, bool centre);

// The tool a photo gets: 3 (pan) when it is larger than the view in either direction,
// else 2 (select) in select mode, else 1 (normal).
int ToolForPhoto(int scaledWidth, int scaledHeight, int clientWidth, int clientHeight, bool selectMode);

} // namespace viewer
