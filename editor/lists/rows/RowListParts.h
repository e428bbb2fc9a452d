#pragma once

// What the drop-down row lists (the quick-edit rows, the font faces) do alike in their window's
// life: the list shows a folder view of their own, every row is as wide as the list and one
// height high, and a tooltip window of their own is made with the list and goes with it.

#include "lists/framework/CThumbList.h"

#include "suitelists/CFolderView.h"
#include "wintypes.h"

namespace editorlists {

constexpr int kDefaultRowHeight = 27;

// On the list's WM_CREATE: `rows` become the list's folder view (100 × 100 cells until the list
// is sized); answers the rows' tooltip window, null when none could be made.
HWND StartRowList(CThumbList& list, suitelists::CBaseLocalFolderView& rows);
// On its WM_DESTROY: the tooltip window goes; `tip` is null after.
void EndRowTip(HWND& tip);
// The size of every row in a client area: as wide as it and `height` high; 0 × 0 while the area
// is empty (the rows keep their last size then).
SIZE RowSizeIn(const RECT& client, int height);
// Sizes the rows for the client area of `list` (nothing while it has none).
void SizeRowsToList(HWND list, suitelists::CBaseLocalFolderView& rows, int height);

} // namespace editorlists
