/*
 * Keeps a process-wide list of handlers, each tied to one event and known by a cookie, and calls
 * the matching ones on the thread that raises the event. The list is guarded by a lock.
 */
#include "core/files/CZPFileMonitorObserver.h"

#include <algorithm>

namespace viewer {

CZPFileMonitorObserver& CZPFileMonitorObserver::Instance()
{
    static CZPFileMonitorObserver instance;
    return instance;
}

CZPFileMonitorObserver::Cookie CZPFileMonitorObserver::Attach(FileEvent event, Handler handler)
{
    std::lock_guard guard(m_lock);
    const Cookie cookie = m_next++;
    // Inserted at the front, so the handler attached last is called first.
    m_entries.insert(m_entries.begin(), Entry { cookie, event, std::move(handler) });
    return cookie;
}

int CZPFileMonitorObserver::Detach(Cookie cookie)
{
    std::lock_guard guard(m_lock);
    const auto found
        = std::find_if(m_entries.begin(), m_entries.end(), [cookie](const Entry& e) { return e.cookie == cookie; });
    // An unknown cookie, or one detached before, gives 1; success is 0.
    if (found == m_entries.end())
        return 1;
    m_entries.erase(found);
    return 0;
}

void CZPFileMonitorObserver::Raise(FileEvent event, const std::u16string& first, const std::u16string& second)
{
    // A handler detached while this runs may still be called once from the copy.
    std::vector<Handler> handlers;
    {
        std::lock_guard guard(m_lock);
        for (const Entry& entry : m_entries) {
            if (entry.event == event)
                handlers.push_back(entry.handler);
        }
    }
    // Called on a copy, so a handler may detach itself.
    for (const Handler& handler : handlers)
        handler(first, second);
}

} // namespace viewer
