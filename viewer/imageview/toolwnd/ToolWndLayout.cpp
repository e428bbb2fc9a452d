/*
 * Computes positions for the bar's parts from their natural sizes and the client size, without
 * touching a window. A running x lays the size buttons and zoom group from the left, a second
 * cursor lays the other buttons from the right, and previous and next are set last because they
 * depend on where the zoom group ended. A missing button counts as zero wide and gets no entry,
 * though the fixed gaps around it stay.
 */
#include "imageview/toolwnd/ToolWndLayout.h"

namespace viewer {

using namespace toolwnd;

namespace {

constexpr int kTop = 5;
constexpr int kLeftStart = 11;
constexpr int kZoomTop = 11;
constexpr int kZoomInTop = 9;
constexpr int kSliderTop = 10;
constexpr int kRightMargin = 10;
constexpr int kRightGap = 5;
constexpr int kCentreGap = 32;
constexpr int kNarrowGap = 14;

} // namespace

ToolWndLayout ComputeToolWndLayout(const ToolWndLayoutInput& in)
{
    ToolWndLayout out;
    auto width = [&](int id) { return in.buttons.count(id) ? int(in.buttons.at(id).cx) : 0; };
    auto place = [&](int id, int x, int y) {
        if (in.buttons.count(id))
            out.at[id] = { x, y };
    };
    out.counter = { 0, 0, in.width, in.height };

    int x = kLeftStart;
    for (int id : { kOriginal, kFit, kFitMenu }) {
        place(id, x, kTop);
        x += width(id);
    }
    if (!in.fullScreen) {
        x += in.separatorWidth >= 0 ? in.separatorWidth + 17 : 19;
        place(kZoomOut, x, kZoomTop);
        out.hover.left = x - 11;
    } else {
        out.hover.left = x;
        x += 11;
        place(kZoomOut, x, kZoomTop);
    }
    out.hover.top = 0;
    x += width(kZoomOut);
    out.slider = { x + 4, kSliderTop, x + 4 + kSliderWidth, kSliderTop + kSliderHeight };
    // 95 is the slider's 4 pixel lead plus its width of 91, so x now stands at the slider's right
    // edge.
    x += 95;
    place(kZoomIn, x + 4, kZoomInTop);
    x += width(kZoomIn) + 4;
    out.hover.right = x + 9;
    out.hover.bottom = in.height;

    int right = in.width - width(kDelete) - kRightMargin;
    place(kDelete, right, kTop);
    right -= kRightGap + width(kRotateRight);
    place(kRotateRight, right, kTop);
    right -= width(kRotateLeft);
    place(kRotateLeft, right, kTop);
    right -= kRightGap + width(kBasket);
    place(kBasket, right, kTop);
    right -= kRightGap + width(kBatch);
    place(kBatch, right, kTop);

    int middle = in.width / 2;
    int previous = middle - width(kPrevious) - kCentreGap;
    // On a narrow bar the counter takes the 64 pixels between the two buttons, and next starts at
    // its right edge, since middle adds 32 twice.
    if (previous < x + kNarrowGap) {
        previous = x + kNarrowGap;
        out.counter.left = previous + width(kPrevious);
        out.counter.right = out.counter.left + kCounterGap;
        middle = previous + width(kPrevious) + kCentreGap;
    }
    place(kPrevious, previous, kTop);
    place(kNext, middle + kCentreGap, kTop);
    return out;
}

int BalloonArrowX(int position, const RECT& slider, int arrowWidth)
{
    // With a slider from 100 to 191 and an arrow 10 wide, position 0 gives 95 + 6 = 101, 50 gives
    // 140 + 3 = 143 and 100 gives 186 - 5 = 181.
    int x = position * (slider.right - slider.left) / 100 + slider.left - arrowWidth / 2;
    if (position < 50)
        x += 6 * (50 - position) / 50;
    else if (position > 50)
        x += 5 * (50 - position) / 50;
    else
        x += 3;
    return x;
}

} // namespace viewer
