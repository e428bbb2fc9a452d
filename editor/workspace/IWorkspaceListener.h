#pragma once

// What a canvas tells the windows that show it.

#include "wintypes.h"

#include <string>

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
};

// The canvas's current tool shape, as far as the canvas needs it: its rectangle in client
// coordinates.
class IToolShape {
public:
    virtual ~IToolShape() = default;
    virtual RECT GetRect() const = 0;
};

} // namespace editor
