#pragma once

#include "ipc/WindowInfo.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

namespace glimmora::ipc {

struct ReplyState;

// The answer owed to a Send or CopyData request. Move it to the thread that handles the
// message and call Complete once, from any thread. Dropping it unanswered answers the
// sender with ERROR_INVALID_WINDOW_HANDLE; answers after the sender gave up are discarded.
class SendReply {
public:
    explicit SendReply(std::shared_ptr<ReplyState> state);
    SendReply(SendReply&&) noexcept;
    SendReply& operator=(SendReply&&) noexcept;
    ~SendReply();

    void Complete(LRESULT result);
    void Fail(DWORD error);
    // The sender stops waiting at this time; handling the message later is of no use to it.
    std::chrono::steady_clock::time_point Deadline() const;

private:
    std::shared_ptr<ReplyState> m_state;
};

// Receives the messages other processes address to this process's published windows.
// Every call comes on the host's service thread, one at a time, and only for a window id
// that is published at that moment. A call must return promptly: queue the message for the
// window's own thread and return. It must not wait for that thread, and must not call the
// channel's client functions (the service thread would then wait on itself).
// Messages carry plain numbers: wParam and lParam are never pointers into another process.
class RequestHandler {
public:
    virtual ~RequestHandler() = default;
    // PostMessageW: true when the message was queued.
    virtual bool Post(uint32_t window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // SendMessageW / SendMessageTimeoutW: answer through reply.
    virtual void Send(uint32_t window, UINT message, WPARAM wParam, LPARAM lParam, SendReply reply) = 0;
    // WM_COPYDATA: sender is the sending window's id (0 when it has none), data the copied bytes.
    virtual void CopyData(
        uint32_t window, uint32_t sender, ULONG_PTR kind, std::vector<std::byte> data, SendReply reply)
        = 0;
    // Bring the window to the front: true when it was done. The handler updates the
    // window's activation stamp (WindowHost::Touch) when the window becomes active.
    virtual bool Activate(uint32_t window) = 0;
};

// The receiving side of the channel in one process: it holds a channel slot, listens on the
// slot's socket, answers enumeration from the table of published windows and hands
// messages to the RequestHandler on its service thread.
class WindowHost {
public:
    WindowHost();
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Claims a slot and starts the service thread. The handler must outlive Stop().
    DWORD Start(RequestHandler& handler);
    // Stops the service thread and removes the socket; idempotent.
    void Stop();

    bool Running() const;
    int Slot() const;
    // The id of window number (1..kMaxWindowNumber) of this process; 0 before Start.
    uint32_t MakeId(uint32_t number) const;

    // The table of published windows; callable from any thread.
    void Publish(const WindowInfo& window);
    void Withdraw(uint32_t id);
    bool SetTitle(uint32_t id, std::u16string_view title);
    bool SetVisible(uint32_t id, bool visible);
    // Marks the window as activated now; returns its new stamp, 0 when it is not published.
    uint64_t Touch(uint32_t id);
    std::vector<WindowInfo> Published() const;

    // Connections closed for a foreign peer or a malformed frame.
    size_t RefusedConnections() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace glimmora::ipc
