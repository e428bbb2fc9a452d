/*
 * Computes the rectangles of stacked pane sections from a client size and fold flags, without
 * touching a window. Positions grow downward in y from the bookmark header and upward in bottom
 * from the basket; the tree and the Stovia pane share what is left between. Sections that are not
 * shown keep empty rectangles. A client without height returns with placed false and nothing else
 * set.
 */
#include "browse/panes/MyPCLayout.h"

namespace viewer {

MyPCLayoutResult LayoutMyPC(const MyPCLayoutInput& in)
{
    MyPCLayoutResult out;
    const int left = in.client.left;
    const int right = in.client.right - 1; // the dark edge line keeps the last column
    int bottom = in.client.bottom - 1;
    if (bottom - in.client.top <= 0)
        return out;
    out.placed = true;
    out.bookmarkFold = { left, 0, right, kFoldHeight };
    int y = kFoldHeight;
    if (!in.bookmarksFolded) {
        y = kFoldHeight + in.bookmarkContentHeight;
        out.bookmarks = { left, kFoldHeight, right, y };
        out.myPCTopLine = true;
    }
    out.myPCFold = { left, y, right, y + kFoldHeight };
    out.basket = { left, bottom - kBasketHeight, right, bottom };
    bottom -= kBasketHeight;
    if (!in.toolsFolded) {
        out.toolButtons = { left, bottom - in.toolsWantedHeight, right, bottom };
        bottom -= in.toolsWantedHeight;
    }
    out.toolsFold = { left, bottom - kToolsFoldHeight, right, bottom };
    const int top = y + kFoldHeight;
    const int middleBottom = bottom - kToolsFoldHeight;
    const int a = middleBottom - kFoldHeight;
    if (!in.myPCFolded && !in.stoviaFolded) {
        // With the login shown, the lower pane gets exactly kLoginPaneHeight: top 100 and
        // middleBottom 500 give a = 467 and h = 237, so stoviaPane runs from 370 to 500.
        const int h = in.loginShown ? a - top - kLoginPaneHeight : (a - top) / 2;
        out.folderTree = { left, top, right, top + h };
        out.stoviaFold = { left, top + h, right, top + h + kFoldHeight };
        out.stoviaPane = { left, top + h + kFoldHeight, right, middleBottom };
        out.stoviaTopLine = true;
    } else if (in.myPCFolded && in.stoviaFolded) {
        out.stoviaFold = { left, top, right, top + kFoldHeight };
    } else if (in.stoviaFolded) {
        out.folderTree = { left, top, right, middleBottom - kFoldHeight };
        out.stoviaFold = { left, middleBottom - kFoldHeight, right, middleBottom };
        out.stoviaTopLine = true;
    } else {
        out.stoviaFold = { left, top, right, top + kFoldHeight };
        out.stoviaPane = { left, top + kFoldHeight, right, middleBottom };
    }
    return out;
}

} // namespace viewer
