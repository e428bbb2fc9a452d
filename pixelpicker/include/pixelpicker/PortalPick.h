#pragma once

// Where programs cannot read the screen (a Wayland desktop), the desktop portal lets the user
// pick one pixel's colour: one pick per call, no live pointer.

#include "wintypes.h"

#include <chrono>
#include <memory>

namespace pixelpicker {

class ScreenSource;

struct PortalPick {
    enum class Outcome { Picked, Cancelled, Unavailable };
    Outcome outcome { Outcome::Unavailable };
    COLORREF colour { 0 };
};

// Asks the portal of the session bus ($DBUS_SESSION_BUS_ADDRESS) for a colour and waits for the
// user's answer, at most `limit`. Only the portal's own reply counts.
PortalPick PickColourThroughPortal(std::chrono::milliseconds limit);

// A channel of the portal's colour (0..1) as 0..255, rounded; out-of-range values are clamped.
unsigned PortalChannel(double value);

// A screen that is the picked colour everywhere: the dialog shows the pick without a live
// magnifier.
std::unique_ptr<ScreenSource> PickedColourScreen(COLORREF colour);

} // namespace pixelpicker
