/*
 * Works out positions from plain numbers, with no window calls: the left group sets how far left
 * the strip may start, the right group how far right it may reach, and the strip is sized between.
 */
#include "imageview/toolbars/ToolbarLayout.h"

#include <algorithm>

namespace viewer {

using namespace toolbar;

ToolbarLayout ComputeToolbarLayout(const ToolbarLayoutInput& in)
{
    ToolbarLayout out;
    int x = kLeftStart;
    for (int w : in.left) {
        out.left.push_back({ x, kButtonTop });
        x += w;
    }
    const int stripLimit = x + kStripGap;

    int r = in.width - kRightMargin;
    // Because r keeps shrinking, once one button fails to fit the later ones overflow too.
    for (size_t i = 0; i < in.right.size(); ++i) {
        r -= in.right[i];
        (stripLimit < r ? out.shown : out.overflow).push_back(i);
    }
    int edge = in.width - kRightMargin;
    for (size_t i : out.shown) {
        edge -= in.right[i];
        out.shownAt.push_back({ edge, kButtonTop });
    }

    const int wanted = in.photoCount * kCellWidth + kStripEnds;
    const int margin = in.width * kStripMarginPercent / 100;
    int left = std::max({ (in.width - wanted) / 2, margin, stripLimit });
    const int right = std::min({ left + wanted, in.width - margin, r });
    int width = right - left;
    if (width < wanted) {
        // With 250 pixels left, (250 - 42) / 44 gives 4 cells, reduced to 3; the strip becomes 174
        // wide and moves 38 right.
        int cells = (width - kStripEnds) / kCellWidth;
        if (cells % 2 == 0)
            --cells;
        const int cut = cells * kCellWidth + kStripEnds;
        left += (width - cut) / 2;
        width = cut;
    }
    out.stripLeft = left;
    out.stripWidth = width;

    out.chevron = !out.overflow.empty();
    if (out.chevron)
        out.chevronAt = { in.width - in.chevronWidth - kChevronMargin, kChevronTop };
    return out;
}

} // namespace viewer
