#pragma once

// Where the parts of a skin scroll bar lie and what a thumb drag makes of a mouse movement.
// Along the bar only: across it every part spans the bar's thickness.

#include "winuser.h"

namespace skin {

// Part codes are the scroll requests they make.
constexpr int kPartNone = -1;

struct SkinScrollState {
    int thickness { 13 }; // also the side of the two arrow squares
    int length { 0 };
    int minimum { 0 };
    int maximum { 0 };
    int page { 0 };
    int position { 0 };
    int trackPosition { -1 }; // -1 while no thumb drag runs
};

struct SkinThumb {
    int offset { 0 }; // from the track's start
    int length { 0 };
};

class SkinScrollGeometry {
public:
    explicit SkinScrollGeometry(const SkinScrollState& s)
        : m_s(s)
    {
    }

    int Track() const;
    // max - min + 1, or 0 for an empty range (a maximum below the minimum).
    long long Range() const;
    // The page, never more than the range.
    int Page() const;
    // How far the position can move: range - page.
    long long Scrollable() const;
    // The thumb as drawn (none when nothing scrolls) or as hit-tested.
    SkinThumb Thumb(bool forHitTest) const;
    // [start, end) along the bar of a part.
    void PartExtent(int part, int& start, int& end) const;
    int HitTest(int along) const;
    // The position a drag that started at `startPosition` reaches after moving `delta` pixels;
    // clamped to [minimum, maximum - page + 1].
    int DragPosition(int startPosition, int delta) const;
    bool CanDrag() const { return Range() > 0; }

private:
    const SkinScrollState& m_s;
};

} // namespace skin
