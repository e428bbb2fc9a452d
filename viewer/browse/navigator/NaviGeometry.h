#pragma once

// The navigator strip's scroll arithmetic: 40-pixel cells 44 pixels apart, a scroll offset in
// pixels, and a slider whose thumb stands for the part in view.

namespace viewer {

namespace navi {

constexpr int kPitch = 44;
constexpr int kCellWidth = 40;
constexpr int kCellHeight = 30;
constexpr int kSideWidth = 19;
constexpr int kMinGripWidth = 18;

inline int TotalWidth(int count)
{
    return count * kPitch + 4;
}

// The offset that shows item position `p` (-1: none): after a click only as far as needed
// (`keepPosition`), otherwise with the item centred.
int ComputeScrollOffset(int p, int count, int viewWidth, int offset, bool keepPosition);

struct Thumb {
    bool sliderShown { true };
    int left { 0 }; // from the track's left
    int width { 0 };
};
Thumb LayoutThumb(int count, int viewWidth, int trackWidth, int offset);

struct Page {
    int offset;
    int thumbLeft;
};
Page PagePrev(int offset, int viewWidth, int thumbLeft, int thumbWidth);
Page PageNext(int offset, int viewWidth, int totalWidth, int thumbLeft, int thumbWidth, int trackWidth);
// The grip dragged by dx pixels.
Page DragGrip(int dx, int offset, int viewWidth, int totalWidth, int thumbLeft, int thumbWidth, int trackWidth);

// The item position under client x (the strip starts after the left arrow), -1 outside.
int ItemAt(int offset, int x, int count);
// First and last item positions in view.
int FirstVisible(int offset);
int LastVisible(int offset, int viewWidth, int count);

} // namespace navi

} // namespace viewer
