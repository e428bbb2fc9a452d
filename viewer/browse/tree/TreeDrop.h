#pragma once

// What a drop of files on a tree folder does: move or copy by the volumes and keys, never a
// folder into itself, its own subtree or the folder it is already in, and nothing out of the
// cloud drive's mirror.

#include "wintypes.h"

#include <string>

namespace viewer {

// `sameVolume`: the dragged item and the target lie on one file system.
DWORD TreeDropEffect(const std::u16string& target, const std::u16string& dragged, DWORD keyState, bool sameVolume,
    bool draggedFromCloud);

} // namespace viewer
