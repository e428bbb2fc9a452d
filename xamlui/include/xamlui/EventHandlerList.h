#pragma once

// One event of an element: handlers called newest first with (sender, arguments). A handler
// can be removed again, by the connection Add returned or by its receiver, and a
// ScopedConnection removes it when the receiver goes away before the element.

#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace XamlUi {

class FrameworkElement;
class EventArgs;

class EventHandlerList {
    struct Record;
    struct State;

public:
    using Handler = std::function<void(FrameworkElement* sender, EventArgs* args)>;

    // Names one added handler; outlives the list safely (it then does nothing).
    class Connection {
    public:
        Connection() = default;
        void Disconnect();
        bool Connected() const;

    private:
        friend class EventHandlerList;
        Connection(std::weak_ptr<State> state, std::weak_ptr<Record> record)
            : m_state(std::move(state))
            , m_record(std::move(record))
        {
        }
        std::weak_ptr<State> m_state;
        std::weak_ptr<Record> m_record;
    };

    // Disconnects on destruction.
    class ScopedConnection {
    public:
        ScopedConnection() = default;
        ScopedConnection(Connection c)
            : m_connection(std::move(c))
        {
        }
        ScopedConnection(ScopedConnection&& other) noexcept
            : m_connection(std::exchange(other.m_connection, {}))
        {
        }
        ScopedConnection& operator=(ScopedConnection&& other) noexcept
        {
            if (this != &other) {
                m_connection.Disconnect();
                m_connection = std::exchange(other.m_connection, {});
            }
            return *this;
        }
        ~ScopedConnection() { m_connection.Disconnect(); }
        void Disconnect() { m_connection.Disconnect(); }
        bool Connected() const { return m_connection.Connected(); }

    private:
        Connection m_connection;
    };

    EventHandlerList();
    ~EventHandlerList();
    EventHandlerList(const EventHandlerList&) = delete;
    EventHandlerList& operator=(const EventHandlerList&) = delete;

    // Puts a handler at the front. Adding the same pair twice makes two records.
    Connection Add(Handler handler) { return AddRecord(std::move(handler), nullptr, {}); }
    template <class R, class A> Connection Add(R* receiver, void (R::*member)(FrameworkElement*, A*))
    {
        return AddRecord(
            [receiver, member](FrameworkElement* s, EventArgs* a) { (receiver->*member)(s, static_cast<A*>(a)); },
            receiver, KeyOf(member));
    }

    // Removes every handler of the receiver, or of the receiver and member function.
    void Remove(const void* receiver) { RemoveMatching(receiver, nullptr); }
    template <class R, class A> void Remove(R* receiver, void (R::*member)(FrameworkElement*, A*))
    {
        auto key = KeyOf(member);
        RemoveMatching(receiver, &key);
    }

    // Calls the handlers present when the raise starts, newest first; one removed meanwhile
    // is skipped.
    void Raise(FrameworkElement* sender, EventArgs* args);
    size_t Count() const;

private:
    template <class M> static std::vector<unsigned char> KeyOf(M member)
    {
        std::vector<unsigned char> key(sizeof member);
        std::memcpy(key.data(), &member, sizeof member);
        return key;
    }
    Connection AddRecord(Handler handler, const void* receiver, std::vector<unsigned char> member);
    void RemoveMatching(const void* receiver, const std::vector<unsigned char>* member);

    std::shared_ptr<State> m_state;
};

} // namespace XamlUi
