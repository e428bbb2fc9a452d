/*
 * Hands out rising ids for request/reply pairs and keeps each pair until its id is removed or the
 * registry is cleared. One lock guards the making and deleting of the instance, another the map
 * inside it. Lookup returns bare pointers that are used after the lock is gone, so the id must
 * stay registered as long as they are in use.
 */
#include "api/framework/RequestRegistry.h"

#include "api/framework/DataObject.h"

namespace cloud {

namespace {

std::mutex g_instanceLock;
RequestRegistry* g_instance { nullptr };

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

int RequestRegistry::Register(std::unique_ptr<DataObject> request, std::unique_ptr<DataObject> reply)
{
    if (!request && !reply)
        return 0;
    std::lock_guard lock(m_lock);
    // Remove and Clear leave the counter alone: after ids 1 and 2 are removed, the next pair gets
    // 3.
    const int id = ++m_lastId;
    m_entries[id] = { std::move(request), std::move(reply) };
    return id;
}

RequestRegistry::Pair RequestRegistry::Lookup(int id) const
{
    std::lock_guard lock(m_lock);
    auto it = m_entries.find(id);
    return it == m_entries.end() ? Pair { nullptr, nullptr } : Pair { it->second.request.get(), it->second.reply.get() };
}

void RequestRegistry::MarkCompleted(int id)
{
    std::lock_guard lock(m_lock);
    if (auto it = m_entries.find(id); it != m_entries.end())
        it->second.completed = true;
}

bool RequestRegistry::IsCompleted(int id) const
{
    std::lock_guard lock(m_lock);
    auto it = m_entries.find(id);
    return it != m_entries.end() && it->second.completed;
}

void RequestRegistry::Remove(int id)
{
    Entry gone; // declared before the lock: the records are deleted once it is released
    std::lock_guard lock(m_lock);
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    gone = std::move(it->second);
    m_entries.erase(it);
}

void RequestRegistry::Clear()
{
    // Locals are destroyed in reverse order, so the lock is released before the records are
    // deleted, and a record's destructor cannot block on m_lock.
    std::map<int, Entry> gone;
    std::lock_guard lock(m_lock);
    gone.swap(m_entries);
}

} // namespace cloud
