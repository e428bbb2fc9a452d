#pragma once

// The scroll arithmetic of the thumbnail lists of both programs: scroll-bar requests, the
// wheel, the rubber band's auto-scroll and the clamp every layout applies. Offsets are content
// pixels at the client top.

namespace ListScroll {

constexpr int kLineStep = 20;
constexpr int kWheelStep = 100;
constexpr int kAutoScrollStep = 100;

struct BarState {
    int minimum { 0 };
    int maximum { 0 };
    int page { 0 };
    int position { 0 };
};

// The offset a WM_VSCROLL request asks for (before the layout's clamp). `requestWord` is the
// message's wParam, `trackPosition` the lParam the skinned scroll bar fills for a thumb track.
int OffsetForRequest(const BarState& bar, unsigned requestWord, int trackPosition);

// The clamp of every layout: no room below the content's end, never above its top.
int ClampOffset(int offset, int contentHeight, int clientHeight);

// One wheel notch: up (delta > 0) by a step down to 0, down by a step up to the last page.
int WheelOffset(int offset, int wheelDelta, int clientTop, int clientBottom, int contentHeight);

// One auto-scroll tick of a rubber band whose point is at `pointY` in client coordinates.
int AutoScrollOffset(int offset, int pointY, int clientHeight, int contentHeight);

} // namespace ListScroll
