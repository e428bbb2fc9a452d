#pragma once

// What a drop of files onto a folder of a list does: copy, move or nothing.

#include "wintypes.h"

#include <string>
#include <vector>

namespace viewer {

// Same file system (device id of the folder and of the first dropped item): move, copy with
// Ctrl. Different file systems: copy, move with Shift. Nothing when any dropped item is the
// folder itself, one of its ancestors (compared component by component, so "/a/b" does not
// contain "/a/bc"), or already lies directly in the folder; nothing when an item is gone.
DWORD ComputeDropEffect(const std::u16string& targetFolder, const std::vector<std::u16string>& dropped, DWORD keyState);

// True when `ancestor` is `path` or one of its parent folders, by whole components.
bool IsSameOrAncestorPath(const std::u16string& ancestor, const std::u16string& path);

} // namespace viewer
