#pragma once

// Creating and removing whole folder trees. Paths take "\" or "/" as separators.

#include "wintypes.h"

namespace common {

// Creates the folder and every missing parent; TRUE when the folder exists afterwards.
BOOL CreateFolderTree(LPCWSTR path);
// TRUE when the folder was created; otherwise cuts the last component from `path` (a MAX_PATH
// buffer) and returns whether that cut anything.
BOOL CreateFolderOrTrim(LPWSTR path);
// Removes the folder with everything in it, except subfolders whose name starts with ".".
// Symbolic links are removed as links and never followed. TRUE only when the folder itself is
// gone at the end. Paths of 4 characters or fewer, and roots, are refused.
BOOL DeleteFolderTree(LPCWSTR path);
// Deletes every file of the folder and its subfolders except those named `keepName`
// (without regard to case); folders stay. FALSE only when the path is refused or cannot be listed.
BOOL DeleteFilesExcept(LPCWSTR path, LPCWSTR keepName);

} // namespace common
