#pragma once

// The listener registry: a list of listener pointers (not owned, duplicates allowed) and calls
// of one member function on each. One re-entrant lock per listener interface, shared by every
// registry of that interface.

#include <algorithm>
#include <list>
#include <mutex>
#include <tuple>
#include <type_traits>
#include <vector>

namespace cloud {

template <class T> class Observed {
public:
    virtual ~Observed() = default;

    void Add(T* listener)
    {
        std::lock_guard lock(Lock());
        m_listeners.push_back(listener);
    }

    void Remove(T* listener)
    {
        std::lock_guard lock(Lock());
        m_listeners.remove(listener);
    }

    bool Contains(T* listener) const
    {
        std::lock_guard lock(Lock());
        return std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end();
    }

    // Walks a snapshot, so a listener may add or remove listeners while it is called; one that
    // was removed meanwhile is skipped rather than called after it may have gone.
    // The arguments are copied once, so a listener that changes the caller's values does not
    // change what the later listeners are told.
    template <class Method, class... Args> void Notify(Method method, const Args&... args)
    {
        std::lock_guard lock(Lock());
        const std::tuple<std::decay_t<Args>...> bound(args...);
        const std::vector<T*> snapshot(m_listeners.begin(), m_listeners.end());
        for (T* listener : snapshot) {
            if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
                continue;
            std::apply([&](const auto&... values) { (listener->*method)(values...); }, bound);
        }
    }

    static std::recursive_mutex& Lock()
    {
        static std::recursive_mutex lock;
        return lock;
    }

private:
    std::list<T*> m_listeners;
};

} // namespace cloud
