#pragma once

// Click statistics of the slideshow (window kind 8): the bar's buttons and the slideshow
// dialogs. The program installs the sender; without one nothing is counted.

#include "core/input/ViewerInputHandlers.h"

namespace viewer {

namespace slideshow {

inline constexpr int kSlideClickKind = 8;

enum SlideClick : int {
    kClickInterval = 0,
    kClickPlayPause = 1,
    kClickThemeDialog = 2,
    kClickMusicDialog = 3,
    kClickThemeApply = 10,
    kClickMusicOnOff = 11,
    kClickDefaultMusic = 12,
    kClickOwnMusic = 13,
    kClickMusicFile = 14,
    kClickMusicOk = 15,
};

inline void SendSlideClick(SlideClick entry)
{
    SendClickCode(kSlideClickKind, entry);
}

} // namespace slideshow

} // namespace viewer
