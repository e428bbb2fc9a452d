/*
 * Gives each accepted transfer item the next id and owns it until Remove, Clear or the end of the
 * registry. Threads pass the id around and turn it back into the item with Lookup or With. The
 * instance and the map have separate locks, so work on items does not hold up GetInstance.
 */
#include "api/framework/TransferRegistry.h"

#include "api/transfer/TransferItems.h"

namespace cloud {

namespace {

std::mutex g_instanceLock;
TransferRegistry* g_instance { nullptr };

} // namespace

TransferRegistry* TransferRegistry::GetInstance()
{
    std::lock_guard lock(g_instanceLock);
    if (!g_instance)
        g_instance = new TransferRegistry();
    return g_instance;
}

void TransferRegistry::Destroy()
{
    std::lock_guard lock(g_instanceLock);
    delete g_instance;
    g_instance = nullptr;
}

TransferRegistry::~TransferRegistry() = default;

int TransferRegistry::Register(std::unique_ptr<FileDownloadItem> item)
{
    if (!item || item->cloudPath.empty() || item->localPath.empty())
        return 0;
    std::lock_guard lock(m_lock);
    // Counted only after the checks, so a refused item uses up no id: accepted, refused, accepted
    // gives 1, 0, 2.
    const int id = ++m_lastId;
    m_entries[id] = std::move(item);
    return id;
}

FileDownloadItem* TransferRegistry::Lookup(int id) const
{
    std::lock_guard lock(m_lock);
    auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : it->second.get();
}

void TransferRegistry::With(int id, const std::function<void(FileDownloadItem*)>& use) const
{
    std::lock_guard lock(m_lock);
    auto it = m_entries.find(id);
    // m_lock is held here and is not recursive, so the callback must not call any method of this
    // registry that locks it, and should be short.
    use(it == m_entries.end() ? nullptr : it->second.get());
}

void TransferRegistry::Remove(int id)
{
    std::unique_ptr<FileDownloadItem> gone; // deleted once the lock is released
    std::lock_guard lock(m_lock);
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    gone = std::move(it->second);
    m_entries.erase(it);
}

void TransferRegistry::Clear()
{
    std::map<int, std::unique_ptr<FileDownloadItem>> gone;
    std::lock_guard lock(m_lock);
    gone.swap(m_entries);
}

} // namespace cloud
