#pragma once

// What the rest of the editor asks of the photo-edit window. Panels, lists and menus take it
// from the main window each time; it may be missing.

#include <string>

namespace editor {

class CWorkspace;

class IImageEditWindow {
public:
    virtual ~IImageEditWindow() = default;
    // Opens the photo in a canvas of its own (or shows its canvas when it is open already).
    virtual bool LoadPhoto(const std::u16string& path) = 0;
    // The canvas now shown, or null.
    virtual CWorkspace* GetWorkspace() = 0;
    // The canvas of an open photo, or null.
    virtual CWorkspace* FindWorkspace(const std::u16string& path) = 0;
    virtual bool IsModified() const = 0;
    // The shown canvas's file now holds its picture.
    virtual void MarkSaved() = 0;
};

} // namespace editor
