#pragma once

// The browser's receiver of the file monitor's events: keeps the shown folder, and through it
// the list, in step with files and folders created, deleted, changed or renamed outside the
// viewer. Folder-tree upkeep (drives, media, folders elsewhere) belongs to the tree's panes.

#include "core/files/CZPFileMonitorObserver.h"
#include "content/folders/CZPContentObserver.h"

#include <string>
#include <vector>

namespace viewer {

class CThumbnailWnd;

class CZPFileChangeThumbEvent {
public:
    explicit CZPFileChangeThumbEvent(CThumbnailWnd& browser);
    // Unhooks what it hooked.
    ~CZPFileChangeThumbEvent();
    CZPFileChangeThumbEvent(const CZPFileChangeThumbEvent&) = delete;
    CZPFileChangeThumbEvent& operator=(const CZPFileChangeThumbEvent&) = delete;

    void OnFileRename(const std::u16string& newPath, const std::u16string& oldPath);
    void OnFileCreate(const std::u16string& path);
    void OnFileDelete(const std::u16string& path) { OnFileCreate(path); }
    void OnFileUpdated(const std::u16string& path);
    void OnDirRename(const std::u16string& newPath, const std::u16string& oldPath);
    void OnDirCreate(const std::u16string& path);
    void OnDirDelete(const std::u16string& path);
    void OnDirUpdated(const std::u16string& path);

    // A name the lists show: a supported photo or an archive.
    static bool IsSupportedName(const std::u16string& name);
    // Splits at the last separator ('/' or '\\'); compared without case, as the viewer does.
    static void SplitPath(const std::u16string& path, std::u16string& parent, std::u16string& name);
    static bool SamePath(const std::u16string& a, const std::u16string& b);

private:
    void RefreshFolder();
    content::FolderRef ShownFolder() const;
    bool BrowserInFront() const;

    CThumbnailWnd& m_browser;
    std::vector<CZPFileMonitorObserver::Cookie> m_cookies;
};

} // namespace viewer
