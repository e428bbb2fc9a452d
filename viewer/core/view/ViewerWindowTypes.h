#pragma once

namespace viewer {

// The viewer windows, by type. Exactly one is in front at a time.
enum ViewerWndType : int {
    kWndNone = -1, // no window yet; also the bottom of the back stack
    kWndBrowser = 0,
    kWndImageView = 1,
    kWndSlideShow = 2,
    kWndFullScreen = 3,
};

} // namespace viewer
