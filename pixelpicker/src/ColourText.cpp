/*
 * Computes the magnifier's rectangles and formats channel values and the clipboard line, without
 * touching a window or keeping state.
 */
#include "pixelpicker/ColourText.h"

#include <cstdio>

namespace pixelpicker {

// A cursor at (100, 100) gives columns 91 to 108 and rows 93 to 107; near the screen's edge values
// can be negative.
RECT SourceRect(POINT cursor)
{
    const LONG left = cursor.x - kSourceWidth / 2;
    const LONG top = cursor.y - kSourceHeight / 2;
    return RECT { left, top, left + kSourceWidth, top + kSourceHeight };
}

// Works out to (120, 95) to (130, 105).
RECT CursorBlockRect()
{
    const LONG left = kImageLeft + kZoom * kCursorColumn;
    const LONG top = kImageTop + kZoom * kCursorRow;
    return RECT { left, top, left + kZoom, top + kZoom };
}

// For 10 the result is "10", or "0xA" in hex.
std::u16string ChannelText(unsigned value, bool hex)
{
    char text[16];
    std::snprintf(text, sizeof text, hex ? "0x%X" : "%u", value);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

unsigned RedOf(COLORREF colour)
{
    return colour & 0xFF;
}

unsigned GreenOf(COLORREF colour)
{
    return (colour >> 8) & 0xFF;
}

unsigned BlueOf(COLORREF colour)
{
    return (colour >> 16) & 0xFF;
}

std::u16string ClipboardText(const std::u16string& red, const std::u16string& green, const std::u16string& blue)
{
    return u"Red:" + red + u", Green:" + green + u", Blue:" + blue + u"\r\n";
}

} // namespace pixelpicker
