#pragma once

// Message pumping during long work, and bringing a window to the front.

#include "winuser.h"

namespace common {

// Removes and dispatches the calling thread's pending messages (translate, then dispatch)
// until the queue is empty or `count` messages went (0: no limit). False when WM_QUIT was
// met: it ends the pump and stays queued for the thread's own message loop.
bool PumpMessagesUpTo(int count);
// Dispatches every pending message; an exception from a handler ends the pump quietly.
// WM_QUIT ends it too and stays queued.
void PumpMessages();

// Brings the window to the top and makes it the foreground window; the foreground lock
// time-out is as it was afterwards. The window may belong to another program of the suite.
void ForceForegroundWindow(HWND hwnd);

// The notification area's toolbar. Linux desktops have no such window, so this finds
// nothing (unless a program made windows of those classes) and RefreshTrayIcons does nothing:
// icons of ended programs go away with their programs there.
HWND FindTrayToolbar();
void RefreshTrayIcons();

} // namespace common
