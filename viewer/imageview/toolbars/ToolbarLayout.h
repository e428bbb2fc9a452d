#pragma once

// Where the toolbar's parts go for a bar of a given size: the left group from the left edge,
// the right group from the right edge as far as it fits (the rest goes to the chevron's menu),
// and the thumbnail strip centred in what is left, cut to an odd number of cells.

#include "wintypes.h"

#include <vector>

namespace viewer {

struct ToolbarLayoutInput {
    int width { 0 };
    int height { 0 };
    std::vector<int> left; // natural widths of the left group, in order
    std::vector<int> right; // natural widths of the right group, in order
    int photoCount { 0 };
    int chevronWidth { 0 };
};

struct ToolbarLayout {
    std::vector<POINT> left;
    std::vector<size_t> shown; // indexes into the right group that fit
    std::vector<POINT> shownAt;
    std::vector<size_t> overflow; // indexes into the right group that went to the menu
    int stripLeft { 0 };
    int stripWidth { 0 }; // 0 or less: no strip
    bool chevron { false };
    POINT chevronAt {};
};

namespace toolbar {
constexpr int kButtonTop = 9;
constexpr int kLeftStart = 10;
constexpr int kRightMargin = 14;
constexpr int kStripGap = 20;
constexpr int kCellWidth = 44;
constexpr int kStripEnds = 42;
constexpr int kStripMarginPercent = 23;
constexpr int kChevronTop = 4;
constexpr int kChevronMargin = 2;
} // namespace toolbar

ToolbarLayout ComputeToolbarLayout(const ToolbarLayoutInput& in);

} // namespace viewer
