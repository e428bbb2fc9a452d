#pragma once

// The picker's texts and magnifier geometry, apart from the window so they can be checked alone.

#include "wintypes.h"

#include <string>

namespace pixelpicker {

// Screen pixels taken around the cursor and how much larger they are shown.
constexpr int kSourceWidth = 18;
constexpr int kSourceHeight = 15;
constexpr int kZoom = 10;
// Where the enlarged picture sits in the dialog's client area.
constexpr int kImageLeft = 30;
constexpr int kImageTop = 25;
constexpr int kImageWidth = kSourceWidth * kZoom;
constexpr int kImageHeight = kSourceHeight * kZoom;
// The cursor's pixel within the source: column 9, row 7.
constexpr int kCursorColumn = kSourceWidth / 2;
constexpr int kCursorRow = kSourceHeight / 2;

// The screen rectangle the magnifier copies for a cursor position.
RECT SourceRect(POINT cursor);
// The client rectangle of the cursor's block (framed in blue).
RECT CursorBlockRect();

// One channel as the value fields show it: "%d", or "0x%X" (no leading zeros).
std::u16string ChannelText(unsigned value, bool hex);

// The red, green and blue channels of a COLORREF (red is the lowest byte).
unsigned RedOf(COLORREF colour);
unsigned GreenOf(COLORREF colour);
unsigned BlueOf(COLORREF colour);

// What the copy command puts on the clipboard from the three fields' texts.
std::u16string ClipboardText(const std::u16string& red, const std::u16string& green, const std::u16string& blue);

} // namespace pixelpicker
