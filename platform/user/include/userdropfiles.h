#pragma once

// File lists as Windows hands them around: a DROPFILES block (CF_HDROP on the clipboard,
// the HDROP of WM_DROPFILES). The block is a 20-byte header followed, at pFiles, by the
// names, each zero-terminated, the list ended by one more zero; fWide says UTF-16.
//
// Files dropped from other programs reach the window under the pointer through
// DeliverDroppedFiles: the OLE layer takes them for windows registered with
// RegisterDragDrop, else WM_DROPFILES goes to the nearest window with WS_EX_ACCEPTFILES.

#include "winuser.h"

#include <functional>
#include <string>
#include <vector>

struct DROPFILES {
    DWORD pFiles; // offset of the names from the start of the block
    POINT pt; // drop point, client coordinates of the receiving window
    BOOL fNC; // the point is in the non-client area
    BOOL fWide; // UTF-16 names, else the ANSI code page
};
static_assert(sizeof(DROPFILES) == 20);

namespace user {

// A movable global block holding a DROPFILES header and the paths as UTF-16.
HGLOBAL MakeDropFiles(const std::vector<std::u16string>& paths, POINT pt = {}, bool nonClient = false);
// The names of a DROPFILES block of `size` bytes; names running past the block are cut there.
std::vector<std::u16string> ReadDropFiles(const void* block, size_t size);
// The same for a global block.
std::vector<std::u16string> ReadDropFiles(HGLOBAL block);

// Who takes files dropped from other programs before WM_DROPFILES is tried. Called on the
// display thread; returns true when it took the drop (and delivers it on the window's thread).
using DroppedFilesHandler = std::function<bool(HWND window, POINT screen, const std::vector<std::u16string>& paths)>;
void SetDroppedFilesHandler(DroppedFilesHandler handler);

// Files dropped at `screen` on the top-level window `topLevel` by another program.
// Returns false when no window took them.
bool DeliverDroppedFiles(HWND topLevel, POINT screen, const std::vector<std::u16string>& paths);

} // namespace user
