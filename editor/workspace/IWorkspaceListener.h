#pragma once

// What a canvas tells the windows that show it.

#include "wintypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace editor {

class CWorkspace;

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
    // The top toolbar's read-out of the size a resize gave the picture, and its removal.
    virtual void SetResizeTarget(int /*width*/, int /*height*/) { }
    virtual void ClearResizeTarget() { }

    // The cloud drive's side of a photo opened from its thumbnail cache (the defaults: no drive).
    virtual bool IsLoggedIn() { return false; }
    // The drive's modification key ("%04d%02d%02d%02d%02d%02d") of the cached entry of a cache
    // path; empty when the entry is not known.
    virtual std::u16string FindCachedEntryKey(const std::u16string& /*path*/) { return {}; }
    // Fetches the listing of the path's folder from the drive (synchronously); false on failure.
    virtual bool RequestFolderListing(const std::u16string& /*path*/) { return false; }
    // A local file's last write, in local time, in the drive's key form; empty when unknown.
    virtual std::u16string GetFileTimeKey(const std::u16string& /*path*/) { return {}; }
    virtual void DeleteCachedFile(const std::u16string& /*path*/) { }
    // Requests the original of a cache path and starts its download; its progress comes to the
    // canvas's OnTransferEvent on the canvas's thread. False when it did not start.
    virtual bool DownloadOriginal(const std::u16string& /*path*/, CWorkspace& /*canvas*/) { return false; }
    // An upload of the path finished: its cache entry is out of date.
    virtual void RefreshCachedItem(const std::u16string& /*path*/) { }
    // The canvas now shows the original at this path (the photo's information changed).
    virtual void OnOriginalLoaded(const std::u16string& /*path*/) { }
};

// A step of a cloud-drive transfer the canvas shows (kinds: 2 finished, 1 stopped, −1 failed;
// anything else is progress).
struct TransferEvent {
    int kind { 0 };
    std::u16string path;
    int64_t total { 0 };
    int64_t done { 0 };
};

} // namespace editor
