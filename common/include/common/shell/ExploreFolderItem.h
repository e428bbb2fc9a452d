#pragma once

// Opening a shell folder item in the desktop's file manager.

#include "wintypes.h"

#include <functional>

struct ITEMIDLIST;

namespace common {

// Starts the file manager on a folder: `xdg-open` with the folder as its one argument.
using FolderLauncher = std::function<BOOL(LPCWSTR folder)>;

// Shows the folder the item names. FALSE, nothing started, when the item is not a folder of
// the file system or the launcher fails.
BOOL ExploreFolderItem(const ITEMIDLIST* item);

// Replaces the launcher (tests); an empty one puts the default back.
void SetFolderLauncher(FolderLauncher launcher);

} // namespace common
