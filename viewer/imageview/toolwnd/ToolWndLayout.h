#pragma once

// Where the tool window's parts go: the size buttons from the left, the zoom group after them,
// the rotate, batch, basket and delete buttons from the right, and previous and next around the
// centre, pushed right of the zoom group (with the counter between them) when the bar is narrow.
// Also where the ratio balloon's arrow points.

#include "wintypes.h"

#include <map>

namespace viewer {

namespace toolwnd {
constexpr int kOriginal = 363;
constexpr int kFit = 364;
constexpr int kFitMenu = 362;
constexpr int kZoomOut = 342;
constexpr int kZoomIn = 343;
constexpr int kRotateLeft = 366;
constexpr int kRotateRight = 365;
constexpr int kPrevious = 360;
constexpr int kNext = 361;
constexpr int kBatch = 396;
constexpr int kBasket = 397;
constexpr int kDelete = 399;
constexpr int kSliderId = 1;
constexpr int kSliderWidth = 91;
constexpr int kSliderHeight = 16;
constexpr int kCounterGap = 64;
} // namespace toolwnd

struct ToolWndLayoutInput {
    int width { 0 };
    int height { 0 };
    // Natural sizes by id; a missing id has no window and is skipped.
    std::map<int, SIZE> buttons;
    int separatorWidth { -1 }; // -1: no separator image
    bool fullScreen { false };
};

struct ToolWndLayout {
    std::map<int, POINT> at;
    RECT slider {};
    RECT hover {}; // client coordinates
    RECT counter {};
};

ToolWndLayout ComputeToolWndLayout(const ToolWndLayoutInput& in);

// The left edge of the balloon's arrow over a slider position (0–100).
int BalloonArrowX(int position, const RECT& slider, int arrowWidth);

} // namespace viewer
