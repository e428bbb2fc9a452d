#pragma once

// The skin images of a scroll host: seven for the vertical bar, seven for the horizontal one
// (first arrow, second arrow, track, thumb near cap, thumb middle, thumb far cap, thumb grip),
// then the colour of the corner square. The record owns nothing.

#include "atlimage.h"

namespace skin {

struct SkinScrollImages {
    static constexpr int kSlots = 14;
    enum Slot {
        VUp,
        VDown,
        VTrack,
        VThumbTop,
        VThumbMiddle,
        VThumbBottom,
        VGrip,
        HLeft,
        HRight,
        HTrack,
        HThumbLeft,
        HThumbMiddle,
        HThumbRight,
        HGrip,
    };

    SkinScrollImages() = default;

    CImage* images[kSlots] {};
    COLORREF background { RGB(255, 255, 255) };
};

} // namespace skin
