/*
 * Gives the channel tests a request handler that records what a host passes to it, and a helper
 * that fills in window entries. The host calls the overrides while the test calls the rest from
 * its own thread, so one mutex guards the records and switches, and the getters return copies.
 * Posts and sends also signal a condition variable, on which the two waiting methods sleep.
 */
#pragma once

#include "ipc/WindowHost.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace glimmora::ipc::test {

// Safety net for waits on another thread or process; tests never wait for it to pass.
constexpr auto kSafetyWait = std::chrono::seconds(20);

struct PostedMessage {
    uint32_t window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Records posts; answers sends with wParam * 2 at once, or keeps them when told to.
class RecordingHandler final : public RequestHandler {
public:
    bool Post(uint32_t window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        std::lock_guard lock(m_mutex);
        // A post is recorded even when AcceptPosts(false) makes the answer false, so it still
        // counts for WaitForPosts.
        m_posts.push_back({ window, message, wParam, lParam });
        m_changed.notify_all();
        return m_acceptPosts;
    }

    void Send(uint32_t, UINT, WPARAM wParam, LPARAM, SendReply reply) override
    {
        std::lock_guard lock(m_mutex);
        // Keeping wins over dropping. A dropped reply is destroyed uncompleted when this call
        // ends; otherwise a wParam of 21 is answered with 42.
        if (m_keepSends)
            m_kept.push_back(std::move(reply));
        else if (!m_dropSends)
            reply.Complete(static_cast<LRESULT>(wParam * 2));
        m_changed.notify_all();
    }

    void CopyData(uint32_t, uint32_t sender, ULONG_PTR kind, std::vector<std::byte> data, SendReply reply) override
    {
        std::lock_guard lock(m_mutex);
        m_copies.push_back({ sender, kind, std::move(data) });
        // The size comes from the stored copy because data has been moved from by now.
        reply.Complete(static_cast<LRESULT>(m_copies.back().data.size()));
    }

    bool Activate(uint32_t window) override
    {
        std::lock_guard lock(m_mutex);
        m_activated.push_back(window);
        return true;
    }

    // Waits until count posts arrived; false when the safety net ran out.
    bool WaitForPosts(size_t count)
    {
        std::unique_lock lock(m_mutex);
        // The condition is tested before sleeping, so posts that came earlier count. The count
        // runs from the handler's creation, not from the last wait.
        return m_changed.wait_for(lock, kSafetyWait, [&] { return m_posts.size() >= count; });
    }

    bool WaitForKept(size_t count)
    {
        std::unique_lock lock(m_mutex);
        // Counts the replies held now; TakeKept empties the list and the count starts again from
        // zero.
        return m_changed.wait_for(lock, kSafetyWait, [&] { return m_kept.size() >= count; });
    }

    std::vector<PostedMessage> Posts()
    {
        std::lock_guard lock(m_mutex);
        return m_posts;
    }

    std::vector<SendReply> TakeKept()
    {
        std::lock_guard lock(m_mutex);
        return std::move(m_kept);
    }

    struct Copy {
        uint32_t sender;
        ULONG_PTR kind;
        std::vector<std::byte> data;
    };
    std::vector<Copy> Copies()
    {
        std::lock_guard lock(m_mutex);
        return m_copies;
    }

    std::vector<uint32_t> Activated()
    {
        std::lock_guard lock(m_mutex);
        return m_activated;
    }

    void KeepSends(bool keep)
    {
        std::lock_guard lock(m_mutex);
        m_keepSends = keep;
    }

    void DropSends(bool drop)
    {
        std::lock_guard lock(m_mutex);
        m_dropSends = drop;
    }

    void AcceptPosts(bool accept)
    {
        std::lock_guard lock(m_mutex);
        m_acceptPosts = accept;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<PostedMessage> m_posts;
    std::vector<SendReply> m_kept;
    std::vector<Copy> m_copies;
    std::vector<uint32_t> m_activated;
    bool m_keepSends { false };
    bool m_dropSends { false };
    bool m_acceptPosts { true };
};

inline WindowInfo MakeWindow(const WindowHost& host, uint32_t number, std::u16string className, std::u16string title)
{
    WindowInfo info;
    // The id carries the host's slot, so the host must be started first; a stopped host's MakeId
    // gives 0.
    info.id = host.MakeId(number);
    info.visible = true;
    info.className = std::move(className);
    info.title = std::move(title);
    return info;
}

} // namespace glimmora::ipc::test
