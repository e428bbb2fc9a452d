#pragma once

// What the rest of the editor asks of its photo lists through UIInterfaceMgr: the current base
// list's selection and marks, and the photo strip's removals.

#include <string>
#include <vector>

namespace editor {

class IBaseThumbList {
public:
    virtual ~IBaseThumbList() = default;
    // Appends the path of every selected photo, in index order.
    virtual void GetSelectedPaths(std::vector<std::u16string>& paths) = 0;
    virtual void GetSelectedIndexes(std::vector<int>& indexes) = 0;
    // Selects every valid index (after clearing the selection quietly when `clearFirst` is 1);
    // returns the number of indexes given.
    virtual int SelectIndexes(const std::vector<int>& indexes, int clearFirst) = 0;
    virtual int SelectPaths(const std::vector<std::u16string>& paths, int clearFirst) = 0;
    virtual int GetSelectedCount() = 0;
    // Selected photos marked modified.
    virtual int GetSelectedModifiedCount() = 0;
    // Photos marked both cloud and modified, selected or not.
    virtual int GetModifiedCloudCount() = 0;
};

class IToolThumbList {
public:
    virtual ~IToolThumbList() = default;
    virtual void RemovePhoto(const std::u16string& path) = 0;
    virtual void RemovePhotos(const std::vector<std::u16string>& paths) = 0;
    // Removes the first selected photo once the current message is done.
    virtual void RemoveSelectedLater() = 0;
};

// The basket list's listeners: its edit toolbar (Ctrl+wheel, selection) and its bottom toolbar
// (the photo in focus).
class IEidtThumbListListener {
public:
    virtual ~IEidtThumbListListener() = default;
    // 1 when the wheel turned up with Ctrl held, else 0.
    virtual void OnZoomWheel(int up) = 0;
    virtual void OnSelectionChanged(int hasSelection, int state) = 0;
};

class IEditListFileChangeListener {
public:
    virtual ~IEditListFileChangeListener() = default;
    virtual void OnFileChanged(const std::u16string& path, int width, int height, unsigned sizeLow, unsigned sizeHigh,
        int bitsPerPixel, int count)
        = 0;
};

// The photo basket's list.
class IEditThumbList {
public:
    virtual ~IEditThumbList() = default;
    virtual void AddThumbListListener(IEidtThumbListListener* listener) = 0;
    virtual void RemoveThumbListListener(IEidtThumbListListener* listener) = 0;
    virtual void AddFileChangeListener(IEditListFileChangeListener* listener) = 0;
    virtual void RemoveFileChangeListener(IEditListFileChangeListener* listener) = 0;
    virtual void SetItemSize(int width, int height) = 0;
};

} // namespace editor
