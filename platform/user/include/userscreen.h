#pragma once

// What top-level windows show, as pictures: for tests and for people looking at a run.
// With GLIMMORA_SCREENSHOT_DIR set, each top-level window is written there as
// "<process id>-<window handle in hex>.png" the first time its thread has painted everything
// after the window was shown.

#include "wintypes.h"

#include <string>

namespace user {

// Writes the top-level window (window region, layering and opacity applied) as an RGBA PNG.
bool WriteWindowPng(HWND hwnd, const std::string& path);

} // namespace user
