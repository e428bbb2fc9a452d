#pragma once

// Folders leaving the panes by drag and drop, and the panes' own drop targets. A folder is
// offered as an ordinary file drop (CF_HDROP), so any target that takes files sees a folder.

#include "gdi/GdiObject.h"
#include "wintypes.h"

#include <string>

namespace common { class CIDropTarget; }

namespace viewer {

// Runs the drag of one folder until the buttons are released or Escape is pressed. `image`
// (may be null; white is transparent) is shown with the cursor at `offset` in it. Answers
// the effect of the drop, DROPEFFECT_NONE when nothing took it or the drag could not start.
DWORD DragFolderOut(const std::u16string& path, HBITMAP image, POINT offset);

// The picture of a dragged folder row, drawn where the row is: a white bitmap from the
// window's origin to `box`'s right edge (and 2 pixels below it), `box` framed in the selection blue, the folder
// mark at its left and `name` in `text`. Empty when the box is empty.
GdiObject<HBITMAP> MakeFolderDragImage(HFONT font, const RECT& box, const RECT& text, const std::u16string& name);

// A window's registration for file drops: while registered it gets the drag messages
// 1055–1058 (DropRecord) for drags of files over it.
class PaneDropTarget {
public:
    PaneDropTarget() = default;
    ~PaneDropTarget() { Revoke(); }
    PaneDropTarget(const PaneDropTarget&) = delete;
    PaneDropTarget& operator=(const PaneDropTarget&) = delete;

    // False when the window cannot take drops (then it gets none).
    bool Register(HWND window);
    void Revoke();
    bool IsRegistered() const { return m_window != nullptr; }

private:
    HWND m_window { nullptr };
};

} // namespace viewer
