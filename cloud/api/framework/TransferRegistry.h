#pragma once

// Transfer items of the file transfer manager, kept under an id while they cross threads.
// The registry owns what it holds: removing an id deletes the item.

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace cloud {

class FileDownloadItem;

class TransferRegistry {
public:
    static TransferRegistry* GetInstance();
    // Deletes the instance (callers Clear first); the next GetInstance starts over at id 1.
    static void Destroy();

    ~TransferRegistry();

    bool Init() { return true; }
    // 0 (the item is dropped) when it is null or its cloud or local path is empty; else the new id.
    int Register(std::unique_ptr<FileDownloadItem> item);
    // Valid only until someone removes the id; prefer With for anything that writes.
    FileDownloadItem* Lookup(int id) const;
    // Runs `use` with the id's item (null when gone) under the registry lock, so the item
    // cannot be removed while it is read or written.
    void With(int id, const std::function<void(FileDownloadItem*)>& use) const;
    void Remove(int id);
    void Clear();

private:
    TransferRegistry() = default;

    mutable std::mutex m_lock;
    int m_lastId { 0 };
    std::map<int, std::unique_ptr<FileDownloadItem>> m_entries;
};

} // namespace cloud
