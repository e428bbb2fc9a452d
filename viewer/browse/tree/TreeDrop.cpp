/*
 * Picks the effect of a drop by ruling out the forbidden targets first, so that the keys can only
 * choose between move and copy.
 */
#include "browse/tree/TreeDrop.h"
#include "browse/panes/PaneHelpers.h"

#include "fileapi.h"
#include "oleidl.h"
#include "winuser.h"

namespace viewer {

DWORD TreeDropEffect(const std::u16string& targetPath, const std::u16string& draggedPath, DWORD keyState,
    bool sameVolume, bool draggedFromCloud)
{
    if (draggedFromCloud)
        return DROPEFFECT_NONE;
    const std::u16string target = WithoutTrailingSeparators(targetPath);
    const std::u16string dragged = WithoutTrailingSeparators(draggedPath);
    if (IsSameOrUnder(target, dragged) || target == ParentFolder(dragged))
        return DROPEFFECT_NONE;
    // Ctrl turns the move within a volume into a copy; Shift turns the copy across volumes into a
    // move.
    if (sameVolume)
        return (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    return (keyState & MK_SHIFT) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
}

} // namespace viewer
