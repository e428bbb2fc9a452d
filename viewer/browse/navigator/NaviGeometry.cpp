/*
 * Integer pixel arithmetic for a scrolled strip and its slider: which offset shows an item, where
 * the thumb belongs, and which items an offset exposes. Nothing is stored; callers feed returned
 * offsets and thumb positions into later calls.
 */
#include "browse/navigator/NaviGeometry.h"

#include <algorithm>

namespace viewer {

namespace navi {

int ComputeScrollOffset(int p, int count, int viewWidth, int offset, bool keepPosition)
{
    const int total = TotalWidth(count);
    // Scrolls just far enough to bring a partly hidden item fully into view, otherwise not at all.
    if (keepPosition) {
        if (p * kPitch + 48 > viewWidth + offset)
            return p * kPitch + 48 - viewWidth;
        if (p * kPitch < offset)
            return p * kPitch;
        return offset;
    }
    // With 9 visible of 20, half is 5: positions 0 to 4 give offset 0, position 5 scrolls one
    // pitch, and from 16 on the strip rests at its end.
    const int visible = viewWidth / kPitch + 1;
    const int half = (visible + 1) / 2;
    if (visible >= count || p < half)
        return 0;
    if (p < count + half - visible)
        return (p - half + 1) * kPitch;
    return total - viewWidth;
}

Thumb LayoutThumb(int count, int viewWidth, int trackWidth, int offset)
{
    Thumb thumb;
    const int total = TotalWidth(count);
    const int pages = viewWidth > 0 ? std::max(1, (total + viewWidth - 1) / viewWidth) : 1;
    thumb.width = trackWidth / pages;
    if (thumb.width >= trackWidth) {
        thumb.sliderShown = false;
        thumb.width = trackWidth;
        thumb.left = 0;
        return thumb;
    }
    // Proportion alone would stop short of the end: total 1000 with view and track 400 gives width
    // 133, and offset 600 would put the thumb at 240 instead of 267.
    if (offset == total - viewWidth)
        thumb.left = trackWidth - thumb.width;
    else
        thumb.left = total > 0 ? offset * trackWidth / total : 0;
    return thumb;
}

Page PagePrev(int offset, int viewWidth, int thumbLeft, int thumbWidth)
{
    if (offset - viewWidth > 0)
        return { offset - viewWidth, std::max(0, thumbLeft - thumbWidth) };
    return { 0, 0 };
}

Page PageNext(int offset, int viewWidth, int totalWidth, int thumbLeft, int thumbWidth, int trackWidth)
{
    // Unless more than a full page remains beyond the next one, the strip goes straight to its
    // end.
    if (offset + 2 * viewWidth < totalWidth)
        return { offset + viewWidth, std::min(trackWidth - thumbWidth, thumbLeft + thumbWidth) };
    return { totalWidth - viewWidth, trackWidth - thumbWidth };
}

Page DragGrip(int dx, int offset, int viewWidth, int totalWidth, int thumbLeft, int thumbWidth, int trackWidth)
{
    const int moved = thumbLeft + dx;
    if (moved <= 0)
        return { 0, 0 };
    if (moved + thumbWidth >= trackWidth)
        return { totalWidth - viewWidth, trackWidth - thumbWidth };
    const int span = trackWidth - thumbWidth;
    // Scales the thumb's free travel to the strip's: with the same widths, 10 pixels scroll 10 *
    // 600 / 267 = 22.
    const int next = span > 0 ? offset + dx * (totalWidth - viewWidth) / span : offset;
    return { std::clamp(next, 0, std::max(0, totalWidth - viewWidth)), moved };
}

int ItemAt(int offset, int x, int count)
{
    const int at = offset + x - 23;
    if (at < 0)
        return -1;
    // The gap after a cell counts as part of that cell.
    const int p = at / kPitch;
    return p < count ? p : -1;
}

int FirstVisible(int offset)
{
    return offset / kPitch;
}

int LastVisible(int offset, int viewWidth, int count)
{
    return std::min((offset + viewWidth) / kPitch, count - 1);
}

} // namespace navi

} // namespace viewer
