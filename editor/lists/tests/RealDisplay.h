#pragma once

// The X server the tests of a real display run on: its screen's pixels and real pointer input
// (XTest). Kept apart so that Xlib's macros stay out of the tests' sources.

#include <cstdint>

namespace listtest::xdisplay {

// Opens the server named by DISPLAY; false without one.
bool Open();
void Close();
// The colour shown at a screen point (0xRRGGBB); 0xFFFFFFFF when it cannot be read.
uint32_t ScreenColour(int x, int y);
void MovePointer(int x, int y);
void LeftButton(bool down);
// The place and size of the top window the pointer is in, as the server finds it for input;
// false when the pointer is over no window of the root.
bool WindowUnderPointer(int& x, int& y, int& width, int& height);

} // namespace listtest::xdisplay
