/*
 * Turns a scroll state into pixel positions along a bar and a drag back into a scroll position.
 * Thumb places the thumb within the track, and extents, hit tests and drags build on it, so they
 * agree whenever something scrolls. The state is held by reference: it must outlive this object,
 * and changes to it show at the next call.
 */
#include "scroll/SkinScrollGeometry.h"

#include <algorithm>

namespace skin {

namespace {

constexpr int kMinThumb = 16;

} // namespace

int SkinScrollGeometry::Track() const
{
    return std::max(0, m_s.length - 2 * m_s.thickness);
}

long long SkinScrollGeometry::Range() const
{
    // Widened before the subtraction, because 0 to INT_MAX would overflow an int once 1 is added.
    const long long range = static_cast<long long>(m_s.maximum) - m_s.minimum + 1;
    return range > 0 ? range : 0;
}

int SkinScrollGeometry::Page() const
{
    return static_cast<int>(std::clamp<long long>(m_s.page, 0, Range()));
}

long long SkinScrollGeometry::Scrollable() const
{
    return Range() - Page();
}

SkinThumb SkinScrollGeometry::Thumb(bool forHitTest) const
{
    const int track = Track();
    const long long range = Range();
    if (range == 0)
        return { 0, 0 }; // an empty range has no thumb
    // Length 126 and thickness 13 leave a track of 100; with range 1000 and page 200 the thumb is
    // 20 long.
    int thumb = static_cast<int>(Page() * static_cast<long long>(track) / range);
    if (thumb < kMinThumb)
        thumb = kMinThumb;
    if (track < kMinThumb)
        thumb = 0;
    const long long scrollable = Scrollable();
    if (scrollable == 0 && !forHitTest)
        thumb = 0;
    const int free = std::max(0, track - thumb);
    // Leaving here also keeps the division below from dividing by zero.
    if (scrollable == 0)
        return { free / 2, thumb };
    const int p = m_s.trackPosition != -1 ? m_s.trackPosition : m_s.position;
    const long long from = std::clamp<long long>(static_cast<long long>(p) - m_s.minimum, 0, scrollable);
    // In the same example 80 pixels are free and 800 positions scroll, so position 400 puts the
    // thumb at 40.
    return { static_cast<int>(free * from / scrollable), thumb };
}

void SkinScrollGeometry::PartExtent(int part, int& start, int& end) const
{
    const int t = m_s.thickness;
    const SkinThumb thumb = Thumb(false);
    switch (part) {
    case SB_LINEUP:
        start = 0;
        end = t;
        break;
    case SB_PAGEUP:
        start = t;
        end = t + thumb.offset;
        break;
    case SB_THUMBTRACK:
        start = t + thumb.offset;
        end = start + thumb.length;
        break;
    case SB_PAGEDOWN:
        start = t + thumb.offset + thumb.length;
        end = m_s.length - t;
        break;
    default:
        start = m_s.length - t;
        end = m_s.length;
        break;
    }
}

int SkinScrollGeometry::HitTest(int c) const
{
    if (c < 0)
        return kPartNone;
    const int t = m_s.thickness;
    const SkinThumb thumb = Thumb(true);
    if (c < t)
        return SB_LINEUP;
    if (c < t + thumb.offset)
        return SB_PAGEUP;
    if (c < t + thumb.offset + thumb.length)
        return SB_THUMBTRACK;
    // Comes after the thumb test; a point past the bar's end also counts as this arrow.
    if (c >= m_s.length - t)
        return SB_LINEDOWN;
    return SB_PAGEDOWN;
}

int SkinScrollGeometry::DragPosition(int startPosition, int delta) const
{
    if (!CanDrag())
        return startPosition;
    const SkinThumb thumb = Thumb(true);
    const int free = std::max(1, Track() - thumb.length);
    const long long scrollable = Scrollable();
    // Multiplying before dividing keeps precision: 800 * 8 / 80 moves 80 positions for 8 pixels.
    const long long moved = static_cast<long long>(startPosition) + scrollable * delta / free;
    return static_cast<int>(std::clamp<long long>(moved, m_s.minimum, m_s.minimum + scrollable));
}

} // namespace skin
