#pragma once

// One list of handlers for one event of one source, with typed arguments. A receiver hooks one
// of its member operations; a raise calls every hooked operation, the one hooked last first.
//
// The handlers live in the skin library's event list (XamlUi::EventHandlerList), which gives
// the re-entrancy: a raise calls the handlers present when it starts, so a handler may hook or
// unhook anything during a raise, itself included; one unhooked meanwhile is not called any more
// and one hooked meanwhile is first called by the next raise. This adds the typed arguments and
// the unhooking of one node at a time.

#include "xamlui/EventHandlerList.h"
#include "xamlui/XamlLoader.h"

#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace viewer {

template <typename... Args> class EventHandlerList {
public:
    EventHandlerList() = default;
    EventHandlerList(const EventHandlerList&) = delete;
    EventHandlerList& operator=(const EventHandlerList&) = delete;

    // Links a node at the head; hooking the same handler twice links two nodes. Returns 0.
    template <typename R> int Hook(R* receiver, void (R::*handler)(Args...))
    {
        XamlUi::EventHandlerList::Connection connection
            = m_list.Add([receiver, handler](XamlUi::FrameworkElement*, XamlUi::EventArgs* args) {
                  std::apply(
                      [&](auto&... values) { (receiver->*handler)(values...); }, static_cast<Arguments*>(args)->values);
              });
        m_nodes.insert(m_nodes.begin(), Node { receiver, KeyOf(handler), std::move(connection) });
        return 0;
    }

    // Removes the newest live node of this receiver and handler: 0, or 1 when none matched.
    template <typename R> int Unhook(R* receiver, void (R::*handler)(Args...))
    {
        const std::string key = KeyOf(handler);
        for (auto it = m_nodes.begin(); it != m_nodes.end(); ++it) {
            if (it->receiver != static_cast<const void*>(receiver) || it->handler != key || !it->connection.Connected())
                continue;
            it->connection.Disconnect();
            // The raise walks the skin list's own copy, never this bookkeeping.
            m_nodes.erase(it);
            return 0;
        }
        return 1;
    }

    void Raise(Args... args)
    {
        Arguments packed(std::forward<Args>(args)...);
        m_list.Raise(nullptr, &packed);
    }

    // Live nodes (tests and the hook sets' bookkeeping).
    int Count() const { return static_cast<int>(m_list.Count()); }
    bool Empty() const { return Count() == 0; }

private:
    struct Arguments : XamlUi::EventArgs {
        explicit Arguments(Args... a)
            : values(std::forward<Args>(a)...)
        {
        }
        std::tuple<Args...> values;
    };
    struct Node {
        const void* receiver { nullptr };
        std::string handler;
        XamlUi::EventHandlerList::Connection connection;
    };

    template <typename H> static std::string KeyOf(H handler)
    {
        std::string key(sizeof handler, '\0');
        std::memcpy(key.data(), &handler, sizeof handler);
        return key;
    }

    XamlUi::EventHandlerList m_list;
    // Newest first, beside the skin list's records, to unhook one node by receiver and handler.
    std::vector<Node> m_nodes;
};

} // namespace viewer
