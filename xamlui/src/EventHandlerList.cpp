/*
 * Keeps event handlers in a list that can change, or be destroyed, while it is being raised. The
 * list shares ownership of its State, the State holds the Records, and a Connection has weak
 * pointers to both, so it can outlive the list. Removal flags a record as well as dropping it, and
 * Raise checks that flag while it walks a copy.
 */
#include "xamlui/EventHandlerList.h"

#include <algorithm>

namespace XamlUi {

struct EventHandlerList::Record {
    Handler handler;
    const void* receiver { nullptr };
    std::vector<unsigned char> member;
    bool removed { false };
};

struct EventHandlerList::State {
    // Newest first.
    std::vector<std::shared_ptr<Record>> records;

    void Erase(const Record* r)
    {
        records.erase(
            std::remove_if(records.begin(), records.end(), [r](auto& p) { return p.get() == r; }), records.end());
    }
};

void EventHandlerList::Connection::Disconnect()
{
    auto state = m_state.lock();
    auto record = m_record.lock();
    if (state && record) {
        // A Raise in progress may still hold this record in its snapshot; the flag makes it skip
        // the handler.
        record->removed = true;
        state->Erase(record.get());
    }
    m_state.reset();
    m_record.reset();
}

bool EventHandlerList::Connection::Connected() const
{
    auto record = m_record.lock();
    return record && !record->removed && !m_state.expired();
}

EventHandlerList::EventHandlerList()
    : m_state(std::make_shared<State>())
{
}

EventHandlerList::~EventHandlerList() = default;

EventHandlerList::Connection EventHandlerList::AddRecord(
    Handler handler, const void* receiver, std::vector<unsigned char> member)
{
    auto record = std::make_shared<Record>();
    record->handler = std::move(handler);
    record->receiver = receiver;
    record->member = std::move(member);
    m_state->records.insert(m_state->records.begin(), record);
    return Connection(m_state, record);
}

void EventHandlerList::RemoveMatching(const void* receiver, const std::vector<unsigned char>* member)
{
    auto& records = m_state->records;
    // A null member matches all handlers of the receiver. Records without a receiver are not
    // removed here.
    for (auto& r : records)
        if (r->receiver && r->receiver == receiver && (!member || r->member == *member))
            r->removed = true;
    records.erase(std::remove_if(records.begin(), records.end(), [](auto& r) { return r->removed; }), records.end());
}

void EventHandlerList::Raise(FrameworkElement* sender, EventArgs* args)
{
    // A handler may remove handlers, or delete the element and with it this list.
    auto state = m_state;
    // Handlers added during the raise are not in this copy and first run at the next one.
    auto snapshot = state->records;
    for (auto& r : snapshot)
        if (!r->removed)
            r->handler(sender, args);
}

size_t EventHandlerList::Count() const
{
    return m_state->records.size();
}

} // namespace XamlUi
