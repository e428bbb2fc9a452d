#include "common/settings/RegDataChangedEvent.h"

#include <algorithm>

namespace common {

int RegDataChangedEvent::Hook(Handler handler)
{
    m_lock.Lock();
    int cookie = m_nextCookie++;
    m_handlers.push_back({ cookie, std::move(handler) });
    m_lock.Unlock();
    return cookie;
}

void RegDataChangedEvent::Unhook(int cookie)
{
    m_lock.Lock();
    std::erase_if(m_handlers, [cookie](const Entry& entry) { return entry.cookie == cookie; });
    m_lock.Unlock();
}

void RegDataChangedEvent::Raise(int id)
{
    m_lock.Lock();
    // A copy, so a handler may hook or unhook while the event is raised; newest first.
    std::vector<Entry> handlers = m_handlers;
    for (auto entry = handlers.rbegin(); entry != handlers.rend(); ++entry)
        entry->handler(id);
    m_lock.Unlock();
}

} // namespace common
