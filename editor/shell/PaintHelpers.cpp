/*
 * Fills rectangles and draws single-line labels with GDI objects made and deleted within each
 * call.
 */
#include "PaintHelpers.h"

#include "winuser.h"

namespace editor {

void FillSolid(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void DrawLabel(HDC dc, const std::u16string& text, RECT rect, UINT format, COLORREF colour, int height, int weight)
{
    // A negative height asks for character height, without internal leading.
    HFONT font = CreateFontW(-height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MiruvoGothic");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    // DT_NOPREFIX draws an ampersand as itself.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format | DT_SINGLELINE | DT_NOPREFIX);
    // A font must leave the DC before it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
}

} // namespace editor
