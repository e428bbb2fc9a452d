#pragma once

// Keeps the folder an image view shows in step with changes made to its files outside the
// program: renames, new, deleted and rewritten files, and the folder itself renamed or deleted.
// When the folder disappears or has nothing left, the viewer goes back to the list.

#include "core/files/CZPFileMonitorObserver.h"

#include <string>
#include <vector>

namespace viewer {

class CViewerControl;

} // namespace viewer

namespace content { class CZPFolder; }

namespace viewer {

class CZPFileChangeImageEvent {
public:
    explicit CZPFileChangeImageEvent(CViewerControl* control);
    ~CZPFileChangeImageEvent();
    CZPFileChangeImageEvent(const CZPFileChangeImageEvent&) = delete;
    CZPFileChangeImageEvent& operator=(const CZPFileChangeImageEvent&) = delete;

    // Attaches the seven handlers to the file monitor's events; the destructor detaches them.
    void Attach();
    void Detach();

    void OnFileRename(const std::u16string& newPath, const std::u16string& oldPath);
    void OnFileCreate(const std::u16string& path);
    void OnFileDelete(const std::u16string& path);
    void OnFileUpdated(const std::u16string& path);
    void OnDirRename(const std::u16string& newPath, const std::u16string& oldPath);
    void OnDirDelete(const std::u16string& path);
    void OnDirUpdated(const std::u16string& path);

    // Paths equal with either separator ("\\" as contents give them, "/" as the monitor does);
    // Linux file names tell case apart, so letters are compared as they are.
    static bool SamePath(const std::u16string& a, const std::u16string& b);
    // Splits a path at its last separator: the folder before it and the name after it.
    static void SplitPath(const std::u16string& path, std::u16string* parent, std::u16string* name);

private:
    content::CZPFolder* CurrentFolder() const;
    // The folder when `path`'s parent is the folder itself, else null.
    content::CZPFolder* FolderHolding(const std::u16string& path, std::u16string* name) const;
    bool IsFolder(const std::u16string& path) const;
    void BackToList() const;

    CViewerControl* m_control;
    std::vector<CZPFileMonitorObserver::Cookie> m_cookies;
};

} // namespace viewer
