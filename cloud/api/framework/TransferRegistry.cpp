#include "api/framework/TransferRegistry.h"

#include "api/transfer/TransferItems.h"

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

int TransferRegistry::Register(FileDownloadItem* item)
{
    if (!item || item->cloudPath.empty() || item->localPath.empty())
        return 0;
    std::lock_guard lock(m_lock);
    const int id = ++m_lastId;
    m_entries[id] = item;
    return id;
}

FileDownloadItem* TransferRegistry::Lookup(int id) const
{
    std::lock_guard lock(m_lock);
    auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : it->second;
}

void TransferRegistry::With(int id, const std::function<void(FileDownloadItem*)>& use) const
{
    std::lock_guard lock(m_lock);
    auto it = m_entries.find(id);
    use(it == m_entries.end() ? nullptr : it->second);
}

void TransferRegistry::Remove(int id)
{
    std::lock_guard lock(m_lock);
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    delete it->second;
    m_entries.erase(it);
}

void TransferRegistry::Clear()
{
    std::lock_guard lock(m_lock);
    for (auto& [id, item] : m_entries)
        delete item;
    m_entries.clear();
}
