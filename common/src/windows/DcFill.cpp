/*
 * Fills a rectangle with one colour by drawing an empty opaque text, then puts the previous
 * background colour back.
 */
#include "common/windows/DcFill.h"

namespace common {

void Dc_FillSolidRect(HDC hdc, const RECT* rect, COLORREF colour)
{
    const COLORREF previous = SetBkColor(hdc, colour);
    if (previous == CLR_INVALID)
        return;
    ExtTextOutW(hdc, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    SetBkColor(hdc, previous);
}

} // namespace common
