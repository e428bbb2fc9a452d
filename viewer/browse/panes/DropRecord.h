#pragma once

// What the viewer's drop target hands its window with each drag message: the panes take
// drops through these four messages.

#include "objidl.h"
#include "wintypes.h"

#include <string>
#include <vector>

namespace viewer {

constexpr UINT kMsgDragEnter = 1055;
constexpr UINT kMsgDragOver = 1056;
constexpr UINT kMsgDragLeave = 1057;
constexpr UINT kMsgDrop = 1058;

struct DropRecord {
    IDataObject* data { nullptr }; // none with drag over
    DWORD keyState { 0 };
    LONG x { 0 }; // screen coordinates
    LONG y { 0 };
    DWORD* effect { nullptr };
};

// The file names a data object offers as CF_HDROP; empty when it offers none.
std::vector<std::u16string> DroppedPaths(IDataObject* data);

} // namespace viewer
