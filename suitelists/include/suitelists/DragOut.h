#pragma once

// Dragging photos out of a list, shared by both programs' lists: the drag picture (up to four
// selected cells stacked, with a count badge when more than one is dragged) and the OLE drag of
// the files as CF_HDROP.

#include "gdi/GdiObject.h"
#include "wintypes.h"

#include <functional>
#include <string>
#include <vector>

struct IDataObject;

namespace suitelists {

class CFolderView;

constexpr RECT kDragImageRect { 0, 0, 112, 105 };
constexpr RECT kDragThumbRect { 12, 12, 100, 100 };
constexpr POINT kDragHotSpot { 56, 95 };
// Pixels of this colour are see-through in the drag picture.
constexpr COLORREF kDragImageKey = 0x393B2F;
constexpr int kMaxDragPictures = 4;
constexpr int kCountBadgeHeight = 17;

// The count badge: centred in `around`, 17 high, as wide as both end pieces, 3 px of padding on
// each side and 11 px per digit.
RECT CountBadgeRect(const RECT& around, int count, int leftWidth, int rightWidth);
// Draws the badge from the package's three pictures; nothing when one of them is missing.
void DrawCountBadge(HDC dc, const RECT& around, int count);

// The drag picture of the view's selection (the parent-folder cell left out), 112 × 105 on the
// key colour; empty when nothing selected can be drawn. `drawnCount` gets the cells drawn.
GdiObject<HBITMAP> ComposeDragImage(HWND window, const CFolderView& view, int* drawnCount = nullptr);

// The OLE drag every list and pane starts: DoDragDrop over a data object holding the files
// (CF_HDROP), with the picture when there is one (`imageKey` is see-through in it, the cursor at
// `hotSpot`). Answers the effect the receiver took; DROPEFFECT_NONE when nothing took the
// files or the drag could not start. Tests replace the OLE loop (null: the real one).
using DragLoop = std::function<DWORD(IDataObject* data, DWORD okEffects)>;
void SetDragLoopForTests(DragLoop loop);
DWORD DragFilesOut(const std::vector<std::u16string>& paths, DWORD okEffects, HBITMAP image, POINT hotSpot,
    COLORREF imageKey = kDragImageKey);

// The files a dragged data object carries as CF_HDROP; none without one.
std::vector<std::u16string> DroppedFiles(IDataObject* data);

} // namespace suitelists
