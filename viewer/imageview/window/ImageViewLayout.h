#pragma once

// Where the parts of the image view windows go, and the full-screen bar's slide steps.

#include "wintypes.h"

#include <string>

namespace viewer {

namespace imageviewlayout {
constexpr int kFrameTop = 26; // the main frame's top bar above the image view
constexpr int kToolbarHeight = 61;
constexpr int kToolWndHeight = 34;
constexpr int kStripWidth = 107;
constexpr int kInfoWidth = 250;
constexpr COLORREF kWindowColour = 0x616161;
constexpr COLORREF kBandColour = 0x222222;
// The bars between the strip and the page and between the page and the information view,
// which the user drags. The strip and the page beside it keep at least 107 pixels, the
// information view and the page beside it at least 250.
constexpr int kBarWidth = 4;

// The widths the user gave the strip and the information view by dragging their bars.
struct PaneSizes {
    int strip { kStripWidth };
    int info { kInfoWidth };
};

// The sizes as laid out in an image view window `width` pixels wide: each kept within the
// minimum of its pane and of the pane beside it (the strip first, then the information view).
PaneSizes ClampPanes(int width, bool stripShown, bool infoShown, PaneSizes panes);
// The page view's rectangle in an image view window of w × h.
RECT PageRect(int width, int height, bool stripShown, bool infoShown, PaneSizes panes = {});
// The 34-pixel band of the tool window and the toolbar below it.
RECT ToolWndRect(int width, int height);
RECT ToolbarRect(int width, int height);
// The information view at the right and the strip at the left, above the tool window.
RECT InfoRect(int width, int height, bool stripShown = false, PaneSizes panes = {});
RECT StripRect(int width, int height, PaneSizes panes = {});

enum class SplitBar { None, Strip, Info };
RECT BarRect(SplitBar bar, int width, int height, bool stripShown, bool infoShown, PaneSizes panes);
// The bar under a point of the window's client area.
SplitBar HitBar(int width, int height, bool stripShown, bool infoShown, PaneSizes panes, POINT point);
// The sizes after a bar was dragged dx pixels from where it was when pressed (`start`).
PaneSizes DragBar(SplitBar bar, int width, bool stripShown, bool infoShown, PaneSizes start, int dx);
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

// The parts of a full-screen window of w × h with the bar `shown` pixels high: the tool window
// takes the bar's first 34 pixels (all of it while it is lower), the toolbar the rest; the
// information pane is 250 pixels at the right of the photo area, the TIFF strip 107 pixels at
// its left.
RECT PageRect(int width, int height, int shown, bool infoShown, bool stripShown = false);
RECT InfoRect(int width, int height, int shown, bool stripShown = false);
RECT StripRect(int width, int height, int shown);
RECT ToolWndRect(int width, int height, int shown);
RECT ToolbarRect(int width, int height, int shown);
} // namespace fullscreenbar

} // namespace viewer
