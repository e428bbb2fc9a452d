#pragma once

// Test controls of the window manager: an injectable clock, input injection as the null
// backend's user would type and click, display configuration and state probes.

#include "user/UserBackend.h"
#include "winuser.h"

#include <optional>
#include <string>
#include <vector>

namespace user::test {

// Clock behind GetTickCount-based message times, timers, hover and double clicks.
void UseManualClock(ULONGLONG startMs = 1000000);
void AdvanceClock(DWORD milliseconds);
void UseSystemClock();
ULONGLONG Now();

// Input: positions in screen coordinates; buttons as VK_LBUTTON, VK_RBUTTON, VK_MBUTTON.
// `serverTime`: when the display server took the move, press or key (its own wrapping
// milliseconds), where it tells one. Such input is read in that order, even when it arrives out
// of it: a window manager holds the pointer back while it looks at a click, and a key typed after
// the click overtakes it.
void MouseMove(int x, int y, DWORD serverTime = 0);
void MouseButton(int vkButton, bool down, DWORD serverTime = 0);
inline void Click(int vkButton = VK_LBUTTON)
{
    MouseButton(vkButton, true);
    MouseButton(vkButton, false);
}
void MouseWheel(int delta);
void Key(int vk, bool down, DWORD serverTime = 0);
// A character as an input method would deliver it (WM_CHAR to the focus window).
void TypeChar(WCHAR ch);
// Input-method composition as the sdl backend's text editing delivers it to the focus window:
// the text being composed (an empty text ends the composition), then the finished text.
void ImeCompose(const std::u16string& text, int cursor);
void ImeCommit(const std::u16string& text);

// Displays of the null backend (the default: one 1920x1080 monitor, 40-px bar at the bottom).
void SetMonitors(std::vector<DisplayMonitor> monitors);
void ResetMonitors();

// Forgets focus, activation, capture, key and button state, cursor position and hooks;
// destroys nothing. For fixtures that start each test from a clean desk.
void ResetInputState();

struct CaretState {
    HWND owner { nullptr };
    RECT rect {};
    int hideCount { 0 };
};
CaretState Caret();

std::optional<NullNativeWindow> NativeWindow(HWND hwnd);
// The pointer's look last handed to the null backend; none before the first change.
std::optional<CursorLook> ShownCursor();

} // namespace user::test
