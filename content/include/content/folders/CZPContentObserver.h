#pragma once

// The process-wide source of content events. Events are raised synchronously on the thread
// that made the change, while it still holds the folder or thumbnail lock.

#include "content/folders/ContentRefPtr.h"
#include "wintypes.h"

#include <functional>
#include <mutex>
#include <vector>

namespace content {

class IZPContentBase;
class CZPFolder;

using FolderRef = ContentRefPtr<CZPFolder>;
using ContentRef = ContentRefPtr<IZPContentBase>;

class CZPContentObserver {
public:
    using Cookie = int;
    using FolderLoaded = std::function<void(const FolderRef&)>;
    using ContentChanged = std::function<void(const FolderRef&, const ContentRef&)>;
    using ContentRenamed = std::function<void(const FolderRef&, const ContentRef&, LPCWSTR oldName)>;
    using ThumbnailUpdated = std::function<void(const FolderRef&, const ContentRef&, int32_t large)>;

    static CZPContentObserver& Instance();

    // Each hook returns a cookie for Unhook; handlers run in the order they were hooked.
    Cookie HookFolderLoaded(FolderLoaded handler);
    Cookie HookContentAdded(ContentChanged handler);
    Cookie HookContentRemoved(ContentChanged handler);
    Cookie HookContentRenamed(ContentRenamed handler);
    Cookie HookContentModified(ContentChanged handler);
    Cookie HookThumbNailUpdated(ThumbnailUpdated handler);
    void Unhook(Cookie cookie);

    void RaiseFolderLoaded(CZPFolder* folder);
    void RaiseContentAdded(CZPFolder* folder, IZPContentBase* content);
    void RaiseContentRemoved(CZPFolder* folder, IZPContentBase* content);
    void RaiseContentRenamed(CZPFolder* folder, IZPContentBase* content, LPCWSTR oldName);
    void RaiseContentModified(CZPFolder* folder, IZPContentBase* content);
    void RaiseThumbNailUpdated(CZPFolder* folder, IZPContentBase* content, int32_t large);

private:
    template <typename H> struct Entry {
        Cookie cookie;
        H handler;
    };
    template <typename H> Cookie Add(std::vector<Entry<H>>& list, H handler);
    template <typename H, typename... A> void Raise(const std::vector<Entry<H>>& list, A&&... args);

    // Guards the lists only: handlers are called on a copy, so one may unhook itself.
    std::mutex m_lock;
    Cookie m_next { 1 };
    std::vector<Entry<FolderLoaded>> m_folderLoaded;
    std::vector<Entry<ContentChanged>> m_added;
    std::vector<Entry<ContentChanged>> m_removed;
    std::vector<Entry<ContentRenamed>> m_renamed;
    std::vector<Entry<ContentChanged>> m_modified;
    std::vector<Entry<ThumbnailUpdated>> m_thumbnail;
};

} // namespace content
