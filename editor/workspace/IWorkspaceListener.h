#pragma once

// What a canvas tells the windows that show it.

#include "wintypes.h"

#include <string>
#include <vector>

namespace editor {

class IWorkspaceListener {
public:
    virtual ~IWorkspaceListener() = default;
    virtual void OnZoomChanged(int /*zoomPercent*/, int /*fitMode*/) { }
    virtual void OnCanvasChanged() { }
    virtual void OnHistoryChanged(int /*count*/, bool /*canUndo*/, bool /*canRedo*/) { }
    // An undo image could not be read back; the canvas and its history stay as they were.
    virtual void OnHistoryRestoreFailed() { }
};

// The neighbouring services a canvas uses; the editor program supplies them. Without them a
// canvas works on local files only and marks no list entry.
class IWorkspaceServices {
public:
    virtual ~IWorkspaceServices() = default;
    // The photo list's edited mark (0 unedited, 1 edited).
    virtual void SetEditState(const std::u16string& path, int state) = 0;
    virtual bool IsInCacheFolder(const std::u16string& path) = 0;
    virtual std::u16string ThumbPathToOrgPath(const std::u16string& path) = 0;
    // The collage save dialog (save form, centred over the canvas window) opened on the
    // proposed path with the filter (text and pattern pairs, double-zero-terminated) and the
    // filter index given; false when cancelled or there is no window. On true, the chosen path
    // and the filter index the dialog ended with.
    virtual bool ShowCollageSaveDialog(const std::u16string& /*proposed*/, const std::u16string& /*filter*/,
        int& /*filterIndex*/, std::u16string& /*chosen*/)
    {
        return false;
    }
    // New files for the edit set (shown in the photo lists).
    virtual void AddEditFiles(const std::vector<std::u16string>& /*paths*/) { }
};

} // namespace editor
