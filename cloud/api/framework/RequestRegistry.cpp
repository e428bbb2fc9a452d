#include "api/framework/RequestRegistry.h"

#include "api/framework/DataObject.h"

namespace {

std::mutex g_instanceLock;
RequestRegistry* g_instance { nullptr };

void DeletePair(const RequestRegistry::Pair& pair)
{
    delete pair.first;
    delete pair.second;
}

} // namespace

RequestRegistry* RequestRegistry::GetInstance()
{
    std::lock_guard lock(g_instanceLock);
    if (!g_instance)
        g_instance = new RequestRegistry();
    return g_instance;
}

void RequestRegistry::Destroy()
{
    std::lock_guard lock(g_instanceLock);
    delete g_instance;
    g_instance = nullptr;
}

RequestRegistry::~RequestRegistry() = default;

int RequestRegistry::Register(DataObject* request, DataObject* reply)
{
    if (!request && !reply)
        return 0;
    std::lock_guard lock(m_lock);
    const int id = ++m_lastId;
    m_entries[id] = { request, reply };
    return id;
}

RequestRegistry::Pair RequestRegistry::Lookup(int id) const
{
    std::lock_guard lock(m_lock);
    auto it = m_entries.find(id);
    return it == m_entries.end() ? Pair { nullptr, nullptr } : it->second;
}

void RequestRegistry::Remove(int id)
{
    std::lock_guard lock(m_lock);
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    DeletePair(it->second);
    m_entries.erase(it);
}

void RequestRegistry::Clear()
{
    std::lock_guard lock(m_lock);
    for (auto& [id, pair] : m_entries)
        DeletePair(pair);
    m_entries.clear();
}
