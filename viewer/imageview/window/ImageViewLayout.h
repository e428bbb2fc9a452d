#pragma once

// Where the parts of the image view windows go, and the full-screen bar's slide steps.

#include "wintypes.h"

#include <string>

namespace imageviewlayout {
constexpr int kFrameTop = 26; // the main frame's top bar above the image view
constexpr int kToolbarHeight = 61;
constexpr int kToolWndHeight = 34;
constexpr int kStripWidth = 107;
constexpr int kInfoWidth = 250;
constexpr COLORREF kWindowColour = 0x616161;
constexpr COLORREF kBandColour = 0x222222;

// The page view's rectangle in an image view window of w × h.
RECT PageRect(int width, int height, bool stripShown, bool infoShown);
// The 34-pixel band of the tool window and the toolbar below it.
RECT ToolWndRect(int width, int height);
RECT ToolbarRect(int width, int height);
// The information view's 250 pixels at the right, above the tool window.
RECT InfoRect(int width, int height);
// The page strip shows for two or more pages of a ".tif" or ".tiff" file, in any case.
bool ShowsTiffStrip(int pageCount, const std::u16string& path);
} // namespace imageviewlayout

namespace fullscreenbar {
constexpr int kHeight = 95;
constexpr int kStepMs = 33;
constexpr int kCounterStep = 8;
constexpr int kLeaveDistance = 105;

// One step of sliding in (t the step counter): the new shown height.
int SlideInStep(int clientHeight, int shown, int t);
int SlideOutStep(int clientHeight, int shown, int t);
// The bar starts sliding in on the last pixel row, out when the mouse is more than 105
// pixels above the bottom (and no information pane is shown).
bool StartsSlideIn(int shown, int mouseY, int clientBottom);
bool StartsSlideOut(int shown, int mouseY, int clientBottom, bool infoShown);
} // namespace fullscreenbar
