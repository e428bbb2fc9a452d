#pragma once

namespace viewer {

// Told by the view after every switch of the window in front.
class IViewChangeEvent {
public:
    virtual ~IViewChangeEvent() = default;
    virtual void OnViewChanged(int previousType, int newType) = 0;
};

} // namespace viewer
