#pragma once

// Numbered copy names, drive-letter comparison, opening a file manager, named mutexes.

#include "wintypes.h"

#include <string>

namespace common {

// While something exists at the path: inserts " (1)" before the extension, or counts an
// existing "(n)" there up to 99 ("photo (1).jpg", …, "photo (99) (1).jpg").
void MakeUniqueFileName(std::u16string& path);
// The same on a buffer of `capacity` characters; FALSE, buffer unchanged, when it would not fit.
BOOL MakeUniqueFileName(LPWSTR path, DWORD capacity);
// TRUE when both texts are non-empty and start with the same letter, ignoring case.
BOOL IsSameDriveLetter(LPCWSTR a, LPCWSTR b);
// Opens the folder in the file manager, or a file's folder when `select` is set; a file without
// `select` opens with its program. Goes through xdg-open with the path as one argument.
BOOL OpenInExplorer(LPCWSTR path, BOOL select);
// The folder browser (BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE, no title) over
// `owner` (the active window when null), opening at `initialFolder` selected and expanded. The
// chosen folder's path, or empty when cancelled or not a file-system folder.
std::u16string BrowseForFolder(HWND owner, LPCWSTR initialFolder);
// TRUE only when a handle was had and the mutex existed already.
BOOL CreateNamedMutex(LPCWSTR name, HANDLE& mutex);
BOOL TryOpenMutex(LPCWSTR name, HANDLE& mutex);

} // namespace common
