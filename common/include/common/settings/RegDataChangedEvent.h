#pragma once

// The settings store's change event: every handler is called with the change-event id on the
// thread that made the change, the most recently hooked first.

#include "common/sync/NullEventLock.h"

#include <functional>
#include <vector>

namespace common {

class RegDataChangedEvent {
public:
    using Handler = std::function<void(int id)>;

    // Returns a cookie for Unhook.
    int Hook(Handler handler);
    void Unhook(int cookie);
    void Raise(int id);

private:
    struct Entry {
        int cookie;
        Handler handler;
    };

    NullEventLock m_lock;
    std::vector<Entry> m_handlers;
    int m_nextCookie { 1 };
};

} // namespace common
