#pragma once

// What the rest of the editor asks of the photo-edit window. Panels, lists, tools and menus take
// it from UIInterfaceMgr each time; it may be missing.

#include "ImageFileInfo.h"
#include "workspace/CSurface.h"

#include <memory>
#include <string>
#include <vector>

namespace editor {

class CWorkspace;
namespace ObjectManager {
class CHistoryAllManager;
}

// Told about the photo-edit window's photo; every notification has an empty default.
class IImageEditWindowListener {
public:
    virtual ~IImageEditWindowListener() = default;
    virtual void OnImageChanging() { }
    virtual void OnImageLoaded(const ImageFileInfo& /*info*/) { }
    virtual void OnViewModeChanged(int /*mode*/) { }
    virtual void OnRedo() { }
    virtual void OnUndo() { }
    virtual void OnOriginalRestored() { }
};

// The open photos as the save facade sees them.
class IEditedPhotos {
public:
    virtual ~IEditedPhotos() = default;
    // The canvas now shown, or null.
    virtual CWorkspace* GetWorkspace() = 0;
    // The canvas of an open photo, or null.
    virtual CWorkspace* FindWorkspace(const std::u16string& path) = 0;
    // Any open photo has edits not saved yet.
    virtual bool IsModified() const = 0;
    // The shown photo has edits not saved yet.
    virtual bool IsShownModified() const { return IsModified(); }
    // The shown canvas's file now holds its picture.
    virtual void MarkSaved() = 0;
    // The picture of an open photo whose edits are not saved, and the file it is saved over;
    // null for a photo not open, unchanged or a collage (its file on disk is the picture then).
    virtual std::unique_ptr<CSurface> EditedPicture(const std::u16string& /*path*/, std::u16string& /*file*/)
    {
        return nullptr;
    }
    // `file`, as EditedPicture named it, now holds its picture.
    virtual void MarkFileSaved(const std::u16string& /*file*/) { }
    // The files of the open photos whose edits are not saved, in the order they were opened;
    // never a collage.
    virtual std::vector<std::u16string> GetUnsavedFiles() const { return {}; }
};

class IImageEditWindow : public IEditedPhotos {
public:
    // View modes.
    static constexpr int kViewEdited = 0;
    static constexpr int kViewOriginal = 1;
    static constexpr int kViewBoth = 2;

    virtual void AddListener(IImageEditWindowListener* listener) = 0;
    virtual void RemoveListener(IImageEditWindowListener* listener) = 0;
    // Opens the photos checked for sending (newest last) as a collage.
    virtual void OpenCollageFromSendList() = 0;
    // Opens the photo in a canvas of its own (or shows its canvas when it is open already).
    // False when the path names no readable photo.
    virtual bool LoadPhoto(const std::u16string& path) = 0;
    // The zoom operations act on the original view in view mode 1, else on the shown canvas.
    virtual void ZoomActualSize() = 0;
    virtual void ZoomFitWindow() = 0;
    virtual void ZoomFitWidth() = 0;
    virtual void ZoomFitHeight() = 0;
    // Fits the shown canvas, only in view mode 0.
    virtual void RefitImage() = 0;
    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    virtual void SetZoom(int percent) = 0;
    // The flattened canvas as a bitmap on the clipboard.
    virtual void CopyToClipboard() = 0;
    // Closes the photos' canvases; their edits are dropped without a question.
    virtual void ClosePhotos(const std::vector<std::u16string>& paths) = 0;
    // The shown canvas's photo, "" without one.
    virtual std::u16string GetPhotoPath() = 0;
    virtual void SetViewMode(int mode) = 0;
    virtual int GetViewMode() const = 0;
    // The shown canvas's undo history, or null (the history and quick-edit windows).
    virtual ObjectManager::CHistoryAllManager* GetHistoryManager() = 0;
};

} // namespace editor
