#pragma once

// One list of handlers for one event of one source. A receiver hooks one of its member
// operations; a raise calls every hooked operation, the one hooked last first.
//
// A handler may hook or unhook anything during a raise, itself included: a node unhooked
// during a raise is only marked and is not called any more; it is freed when the outermost
// raise ends. A node hooked during a raise is first called by the next raise.

#include <cstring>
#include <functional>
#include <list>
#include <string>

template <typename... Args> class EventHandlerList {
public:
    EventHandlerList() = default;
    EventHandlerList(const EventHandlerList&) = delete;
    EventHandlerList& operator=(const EventHandlerList&) = delete;

    // Links a node at the head; hooking the same handler twice links two nodes. Returns 0.
    template <typename R> int Hook(R* receiver, void (R::*handler)(Args...))
    {
        Node node;
        node.receiver = receiver;
        node.handler = KeyOf(handler);
        node.call = [receiver, handler](Args... args) { (receiver->*handler)(args...); };
        node.generation = m_generation;
        m_nodes.push_front(std::move(node));
        return 0;
    }

    // Removes the first live node of this receiver and handler: 0, or 1 when none matched.
    template <typename R> int Unhook(R* receiver, void (R::*handler)(Args...))
    {
        const std::string key = KeyOf(handler);
        for (auto it = m_nodes.begin(); it != m_nodes.end(); ++it) {
            if (it->dead || it->receiver != static_cast<const void*>(receiver) || it->handler != key)
                continue;
            if (m_raising > 0)
                it->dead = true;
            else
                m_nodes.erase(it);
            return 0;
        }
        return 1;
    }

    void Raise(Args... args)
    {
        const unsigned generation = ++m_generation;
        ++m_raising;
        for (auto it = m_nodes.begin(); it != m_nodes.end(); ++it) {
            if (!it->dead && it->generation < generation)
                it->call(args...);
        }
        if (--m_raising == 0)
            m_nodes.remove_if([](const Node& node) { return node.dead; });
    }

    // Live nodes (tests and the hook sets' bookkeeping).
    int Count() const
    {
        int count = 0;
        for (const Node& node : m_nodes)
            count += node.dead ? 0 : 1;
        return count;
    }
    bool Empty() const { return Count() == 0; }

private:
    struct Node {
        const void* receiver { nullptr };
        std::string handler;
        std::function<void(Args...)> call;
        unsigned generation { 0 };
        bool dead { false };
    };

    template <typename H> static std::string KeyOf(H handler)
    {
        std::string key(sizeof handler, '\0');
        std::memcpy(key.data(), &handler, sizeof handler);
        return key;
    }

    // std::list: nodes keep their place while others are linked in front during a raise.
    std::list<Node> m_nodes;
    unsigned m_generation { 0 };
    int m_raising { 0 };
};
