#pragma once

// What the control asks of the slideshow window (viewer window type 2): hold or run the show.

namespace viewer {

class ISlideShowWnd {
public:
    virtual ~ISlideShowWnd() = default;
    virtual int IsPlaying() const = 0;
    // Playing flag = !pause, then the page's pause toggle.
    virtual void PauseShow(bool pause) = 0;
    // The running show takes the bar's interval as its frames per photo.
    virtual void ApplyInterval() = 0;
};

} // namespace viewer
