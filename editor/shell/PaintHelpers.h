#pragma once

// Small drawing steps the editor's plain windows share.

#include "wingdi.h"

#include <string>

namespace editor {

void FillSolid(HDC dc, const RECT& rect, COLORREF colour);
// One line of text in the editor's face, clipped to `rect`.
void DrawLabel(HDC dc, const std::u16string& text, RECT rect, UINT format, COLORREF colour, int height,
    int weight = FW_NORMAL);

} // namespace editor
