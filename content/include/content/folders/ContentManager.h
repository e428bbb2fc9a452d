#pragma once

// Turns paths into folder objects, keeps the current folder of a browsing window and sets up
// the process-wide shell objects the contents use.

#include "content/folders/CZPFolder.h"
#include "content/folders/ContentRefPtr.h"
#include "content/folders/IZPFileOperator.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace content {

class IZPUnzipper;

class ContentManager {
public:
    using FolderHolder = ContentRefPtr<CZPFolder>;
    using FolderChanged = std::function<void(const FolderHolder&, int32_t flags)>;

    ContentManager();
    ~ContentManager();
    ContentManager(const ContentManager&) = delete;
    ContentManager& operator=(const ContentManager&) = delete;

    FolderHolder OpenFolder(LPCWSTR path, int32_t flags, int32_t notify);
    FolderHolder OpenFolderFromPidl(LPCITEMIDLIST absolute, LPCITEMIDLIST last, LPCWSTR path);
    CZPFolder* CreateFolderForPath(LPCWSTR path);
    CZPFolder* CreateFolderForPidl(LPCITEMIDLIST absolute, LPCITEMIDLIST last, LPCWSTR path);
    CZPZIPBaseItem* FindArchiveItem(LPCWSTR path);
    IZPUnzipper* GetOpenUnzipper();
    FolderHolder GetCurrentFolder() { return m_current; }
    FolderHolder FindChildFolder(LPCITEMIDLIST item, int32_t wholePath);
    void NotifyFolderChanged(const FolderHolder& folder, int32_t flags);

    using ListenerId = uint64_t;
    // Listeners are called in the order they were added. A listener removed during a
    // notification (itself or another) is not called again, not even later in that round; one
    // added during a notification is first called by the next.
    ListenerId AddListener(FolderChanged listener);
    // Forgets a listener; an id never given, or already removed, is ignored.
    void RemoveListener(ListenerId id);
    size_t ListenerCount() const { return m_listeners.size(); }
    // What happens to an archive extracted from inside another (the shell's "open" by default).
    void SetOpenExtracted(std::function<void(LPCWSTR)> open) { m_openExtracted = std::move(open); }

private:
    std::u16string FindArchivePath(LPCWSTR path);
    // Extracts an archive entry into a new private temporary folder; the path of the file
    // written, or empty when the extraction failed or wrote no regular file there.
    std::u16string ExtractNestedArchive(const CZPZIPBaseItem& entry);

    struct Listener {
        ListenerId id;
        std::shared_ptr<FolderChanged> call;
    };
    std::vector<Listener> m_listeners;
    ListenerId m_nextListener { 1 };
    FolderHolder m_current;
    std::unique_ptr<CZPShellOperatorBuilder> m_builder;
    std::unique_ptr<IZPUnzipper> m_unzipper;
    std::function<void(LPCWSTR)> m_openExtracted;
    // Folders ExtractNestedArchive made; removed with the manager, when the program ends.
    std::vector<std::u16string> m_extracted;
};

} // namespace content
