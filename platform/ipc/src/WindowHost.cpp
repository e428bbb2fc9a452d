/*
 * Serves a process's windows to other processes over a Unix socket that belongs to a locked slot.
 * One service thread polls the listener and the connections, cuts incoming bytes into frames and
 * answers Enumerate, Query, Post and Activate on the spot. Send and CopyData instead give the
 * handler a SendReply, which may be finished on another thread and comes back through the Mailbox
 * and its eventfd. The window table is shared with the callers' threads under tableMutex. Start
 * must succeed before MakeId gives usable ids, and Stop joins the thread before it takes the rest
 * down.
 */
#include "ipc/WindowHost.h"

#include "ChannelSocket.h"
#include "WindowRecord.h"
#include "ipc/ChannelFolder.h"
#include "ipc/WindowId.h"
#include "ipc/Wire.h"
#include "winerror.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace glimmora::ipc {

using Clock = std::chrono::steady_clock;

// Counts nanoseconds on the monotonic clock, which processes on one machine share, so stamps from
// different hosts can be compared and a change of wall time does not reorder them. For example, 12
// s and 5 ns give 12000000005.
uint64_t NewActivationStamp()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

namespace {

// Receive checks the buffer limit after each read, so this is also how far a connection's input
// can overshoot it.
constexpr size_t kReadChunk = 64 * 1024;

std::vector<std::byte> StatusFrame(DWORD status)
{
    FrameWriter out;
    out.U32(status);
    return out.Finish();
}

// Answers Send and CopyData. The result is widened to 64 bits with its sign kept, so -1 travels as
// 0xFFFFFFFFFFFFFFFF.
std::vector<std::byte> ResultFrame(DWORD status, LRESULT result)
{
    FrameWriter out;
    out.U32(status).U64(static_cast<uint64_t>(result));
    return out.Finish();
}

// 0xFFFFFFFF means no deadline. It maps to the largest time point, which Run recognises and turns
// into a poll without timeout.
Clock::time_point DeadlineAfter(uint32_t timeoutMs)
{
    if (timeoutMs == 0xFFFFFFFF)
        return Clock::time_point::max();
    return Clock::now() + std::chrono::milliseconds(timeoutMs);
}

} // namespace

// Replies finished on other threads, waiting for the service thread to send them.
struct Mailbox {
    std::mutex mutex;
    bool open { true };
    // Borrowed from Impl::wake. It stays valid while open is true, because Stop clears that flag
    // under the mutex before it resets the descriptor.
    int wakeFd { -1 };
    struct Reply {
        uint64_t connection;
        uint64_t request;
        std::vector<std::byte> frame;
    };
    std::vector<Reply> replies;

    // Runs on whichever thread finishes the reply. The flag test and the eventfd write share one
    // lock, so Stop cannot close the descriptor between them. A reply that comes after Stop is
    // dropped.
    void Deliver(uint64_t connection, uint64_t request, std::vector<std::byte> frame)
    {
        std::lock_guard lock(mutex);
        if (!open)
            return;
        replies.push_back({ connection, request, std::move(frame) });
        Wake();
    }

    // Adds 1 to the eventfd counter, which ends the poll in Run. The result can be ignored: a
    // non-blocking eventfd refuses the write when its counter is full, and then it is readable
    // anyway.
    void Wake() const
    {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(wakeFd, &one, sizeof one);
    }
};

// Holds what a SendReply needs to find its way back to one request. Whichever of Complete, Fail
// and the destructor first swaps done delivers, and later calls do nothing. Sharing the mailbox
// lets a reply outlive the host.
struct ReplyState {
    std::shared_ptr<Mailbox> mailbox;
    uint64_t connection { 0 };
    uint64_t request { 0 };
    Clock::time_point deadline;
    std::atomic<bool> done { false };
};

SendReply::SendReply(std::shared_ptr<ReplyState> state)
    : m_state(std::move(state))
{
}

// The source is left without state, so its destructor answers nothing.
SendReply::SendReply(SendReply&&) noexcept = default;

SendReply& SendReply::operator=(SendReply&& other) noexcept
{
    // The request held so far is failed before it is replaced; otherwise its sender would hear
    // nothing until the deadline.
    if (this != &other) {
        Fail(ERROR_INVALID_WINDOW_HANDLE);
        m_state = std::move(other.m_state);
    }
    return *this;
}

// A handler that drops its reply unanswered still releases the sender, with an error instead of a
// wait until the deadline.
SendReply::~SendReply()
{
    Fail(ERROR_INVALID_WINDOW_HANDLE);
}

void SendReply::Complete(LRESULT result)
{
    if (m_state && !m_state->done.exchange(true))
        m_state->mailbox->Deliver(m_state->connection, m_state->request, ResultFrame(ERROR_SUCCESS, result));
}

void SendReply::Fail(DWORD error)
{
    if (m_state && !m_state->done.exchange(true))
        m_state->mailbox->Deliver(m_state->connection, m_state->request, ResultFrame(error, 0));
}

// A moved-from reply has no state and reports the earliest time point, so it reads as long
// expired.
Clock::time_point SendReply::Deadline() const
{
    return m_state ? m_state->deadline : Clock::time_point::min();
}

struct WindowHost::Impl {
    struct Connection {
        UniqueFd fd;
        std::vector<std::byte> in;
        std::vector<std::byte> out;
        // Set while a Send or CopyData is unanswered. HandleFrames then leaves further frames in
        // the buffer, so answers go out in the order of the requests: a Query queued behind a Send
        // is answered after it.
        bool awaiting { false };
        // Numbers the requests on this connection, so that a late answer never meets a later request.
        uint64_t request { 0 };
        Clock::time_point deadline { Clock::time_point::max() };
    };

    // Guards windows. It is not held during handler calls, because a handler may call Touch or
    // Publish, which lock it again.
    mutable std::mutex tableMutex;
    std::vector<WindowInfo> windows;

    RequestHandler* handler { nullptr };
    std::filesystem::path folder;
    int slot { -1 };
    UniqueFd slotLock;
    UniqueFd listener;
    UniqueFd wake;
    std::shared_ptr<Mailbox> mailbox;
    std::thread thread;
    std::atomic<bool> stopping { false };
    // Atomic because RefusedConnections may read it while the service thread counts.
    std::atomic<size_t> refused { 0 };

    // Owned by the service thread.
    std::map<uint64_t, Connection> connections;
    // Serials are not reused, unlike descriptor numbers, so a late reply for a closed connection
    // cannot reach a newer one.
    uint64_t nextSerial { 1 };

    DWORD Start(RequestHandler& h);
    void Stop();
    void Run();
    void Accept();
    // False when the connection is to be closed.
    bool Receive(uint64_t serial, Connection& c);
    bool HandleFrames(uint64_t serial, Connection& c);
    bool Flush(Connection& c);
    bool HandleFrame(uint64_t serial, Connection& c, std::span<const std::byte> body);
    void TakeReplies();
    std::optional<WindowInfo> Find(uint32_t id) const;
};

// Takes the lowest slot it can lock, binds that slot's socket and starts the service thread. A
// failure after the lock gives the slot back and sets slot to -1 again, since the search below
// runs only while slot is negative.
DWORD WindowHost::Impl::Start(RequestHandler& h)
{
    if (DWORD error = OpenChannelFolder(folder); error != ERROR_SUCCESS)
        return error;
    for (int s = 0; s < kSlotCount && slot < 0; ++s) {
        if (int fd = TryLockSlot(folder, s); fd >= 0) {
            slotLock = UniqueFd(fd);
            slot = s;
        }
    }
    if (slot < 0)
        return ERROR_TOO_MANY_OPEN_FILES;

    const std::string path = SlotSocketPath(folder, slot).string();
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The comparison includes equality because the terminating zero must fit too: an array of 108
    // bytes takes a path of at most 107.
    if (path.size() >= sizeof address.sun_path) {
        slotLock = UniqueFd();
        slot = -1;
        return ERROR_FILENAME_EXCED_RANGE;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // A socket left by the slot's previous, dead owner.
    unlink(path.c_str());
    listener = UniqueFd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    wake = UniqueFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!listener || !wake || bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(listener.Get(), SOMAXCONN) != 0) {
        // Read before the cleanup, whose own system calls may overwrite errno.
        DWORD error = win32::ErrorFromErrno(errno);
        unlink(path.c_str());
        listener = UniqueFd();
        wake = UniqueFd();
        slotLock = UniqueFd();
        slot = -1;
        return error;
    }
    // A fresh mailbox for each start: replies left from an earlier run still point to the old,
    // closed one and cannot mix with new requests.
    mailbox = std::make_shared<Mailbox>();
    mailbox->wakeFd = wake.Get();
    // Set before the thread exists, so Run sees the handler without a lock.
    handler = &h;
    stopping = false;
    thread = std::thread([this] { Run(); });
    return ERROR_SUCCESS;
}

// Does nothing when no thread was started. It must not be called from a handler callback: those
// run on the service thread, which cannot join itself.
void WindowHost::Impl::Stop()
{
    if (!thread.joinable())
        return;
    // The flag is set before the wake-up, so the loop finds it when poll returns.
    stopping = true;
    mailbox->Wake();
    thread.join();
    {
        // Replies may still arrive from other threads after the join. Closing the mailbox here,
        // before wake is reset, keeps them from writing to a closed descriptor.
        std::lock_guard lock(mailbox->mutex);
        mailbox->open = false;
        mailbox->replies.clear();
    }
    connections.clear();
    // The socket goes before the slot is released, so that it never removes a successor's.
    unlink(SlotSocketPath(folder, slot).c_str());
    listener = UniqueFd();
    wake = UniqueFd();
    slotLock = UniqueFd();
    slot = -1;
    handler = nullptr;
}

// Returns a copy, so the caller can use the entry after the lock is gone, though the window may be
// withdrawn meanwhile.
std::optional<WindowInfo> WindowHost::Impl::Find(uint32_t id) const
{
    std::lock_guard lock(tableMutex);
    auto it = std::find_if(windows.begin(), windows.end(), [id](const WindowInfo& w) { return w.id == id; });
    if (it == windows.end())
        return std::nullopt;
    return *it;
}

// Each pass rebuilds the poll set, then takes finished replies, accepts new peers and serves the
// polled connections, including their expired deadlines.
void WindowHost::Impl::Run()
{
    std::vector<pollfd> fds;
    std::vector<uint64_t> serials;
    while (!stopping) {
        fds.clear();
        serials.clear();
        // The first two places are fixed, so the connection at serials[i] is found at fds[i + 2].
        fds.push_back({ wake.Get(), POLLIN, 0 });
        fds.push_back({ listener.Get(), POLLIN, 0 });
        Clock::time_point nearest = Clock::time_point::max();
        for (auto& [serial, c] : connections) {
            short events = POLLIN;
            if (!c.out.empty())
                events |= POLLOUT;
            fds.push_back({ c.fd.Get(), events, 0 });
            serials.push_back(serial);
            if (c.awaiting)
                nearest = std::min(nearest, c.deadline);
        }
        int timeout = -1;
        if (nearest != Clock::time_point::max()) {
            // Rounded up, so 0.4 ms left waits 1 ms instead of spinning on a zero timeout. The cap
            // keeps long waits within an int; a deadline further off than 60000 ms just takes
            // several passes.
            auto left = std::chrono::ceil<std::chrono::milliseconds>(nearest - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<long long>(left, 0, 60000));
        }
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
            break;
        // The counter is drained before the replies are taken. In the other order, a reply
        // delivered in between would lose its wake-up and sit in the mailbox until something else
        // ended the poll.
        if (fds[0].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] ssize_t n = read(wake.Get(), &count, sizeof count);
        }
        TakeReplies();
        if (fds[1].revents & POLLIN)
            Accept();
        // Looked up again by serial because TakeReplies may have erased the connection. Peers
        // accepted in this pass are not in serials and wait for the next poll.
        for (size_t i = 0; i < serials.size(); ++i) {
            auto it = connections.find(serials[i]);
            if (it == connections.end())
                continue;
            const short revents = fds[i + 2].revents;
            bool keep = true;
            if (revents & (POLLIN | POLLHUP | POLLERR))
                keep = Receive(it->first, it->second);
            if (keep && (revents & POLLOUT))
                keep = Flush(it->second);
            // The sender stops waiting now; tell it so, in case its own clock is behind.
            if (keep && it->second.awaiting && Clock::now() >= it->second.deadline) {
                // With a timeout of 0 this is reached in the same pass that read the request. A
                // reply that comes later is discarded by TakeReplies, as awaiting is false or the
                // request number has moved on.
                Connection& c = it->second;
                const auto frame = ResultFrame(ERROR_TIMEOUT, 0);
                c.out.insert(c.out.end(), frame.begin(), frame.end());
                c.awaiting = false;
                c.deadline = Clock::time_point::max();
                keep = HandleFrames(it->first, c) && Flush(c);
            }
            if (!keep)
                connections.erase(it);
        }
    }
}

// Takes peers until accept4 fails, normally because the queue is empty. A peer that fails the user
// check is counted and dropped before any of its bytes are read.
void WindowHost::Impl::Accept()
{
    for (;;) {
        int fd = accept4(listener.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        UniqueFd connection(fd);
        if (!PeerIsSameUser(fd)) {
            ++refused;
            continue;
        }
        connections[nextSerial++].fd = std::move(connection);
    }
}

// Reads until the socket has no more data, handling whole frames after each chunk so that the
// buffer stays bounded. End of stream closes the connection even when an answer is still owed.
bool WindowHost::Impl::Receive(uint64_t serial, Connection& c)
{
    for (;;) {
        const size_t old = c.in.size();
        c.in.resize(old + kReadChunk);
        ssize_t n = read(c.fd.Get(), c.in.data() + old, kReadChunk);
        // Trims the buffer back to the bytes really read; a failed read, with n at -1, adds none.
        c.in.resize(old + static_cast<size_t>(std::max<ssize_t>(n, 0)));
        if (n == 0)
            return false;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        if (!HandleFrames(serial, c))
            return false;
        if (n < 0)
            break;
    }
    return Flush(c);
}

// Handles buffered frames in order until one is incomplete or a request has to wait for its
// answer. It is called again once that answer or a timeout is queued, so frames already buffered
// are not stranded.
bool WindowHost::Impl::HandleFrames(uint64_t serial, Connection& c)
{
    while (!c.awaiting) {
        uint32_t length = 0;
        FrameState state = PeekFrame(c.in, length);
        if (state == FrameState::Invalid) {
            ++refused;
            return false;
        }
        if (state == FrameState::Incomplete)
            return true;
        // Copied out before the erase, because HandleFrame reads from the body through spans.
        std::vector<std::byte> body(c.in.begin() + kFrameHeaderSize, c.in.begin() + kFrameHeaderSize + length);
        c.in.erase(c.in.begin(), c.in.begin() + kFrameHeaderSize + length);
        if (!HandleFrame(serial, c, body)) {
            ++refused;
            return false;
        }
    }
    // A peer that keeps writing past one whole frame while it is owed an answer.
    if (c.in.size() > kFrameHeaderSize + kMaxFrameBody) {
        ++refused;
        return false;
    }
    return true;
}

// Sends what the socket takes and keeps the rest. A full socket counts as success: out stays
// non-empty, and Run then polls for POLLOUT.
bool WindowHost::Impl::Flush(Connection& c)
{
    while (!c.out.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error; otherwise SIGPIPE could end
        // the process.
        ssize_t n = send(c.fd.Get(), c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        c.out.erase(c.out.begin(), c.out.begin() + n);
    }
    return true;
}

void WindowHost::Impl::TakeReplies()
{
    std::vector<Mailbox::Reply> replies;
    {
        // The list is swapped out so the lock is free during HandleFrames below. That may call a
        // handler which completes its reply at once, and Deliver locks the same mutex.
        std::lock_guard lock(mailbox->mutex);
        replies.swap(mailbox->replies);
    }
    for (auto& [serial, request, frame] : replies) {
        auto it = connections.find(serial);
        // Suppose request 1 timed out and request 2 is now waiting: a late answer to 1 does not
        // match 2 and is skipped.
        if (it == connections.end() || !it->second.awaiting || it->second.request != request)
            continue;
        Connection& c = it->second;
        c.out.insert(c.out.end(), frame.begin(), frame.end());
        c.awaiting = false;
        c.deadline = Clock::time_point::max();
        // Requests the peer queued behind the answered one.
        if (!HandleFrames(serial, c) || !Flush(c))
            connections.erase(it);
    }
}

// Returns false for a malformed or unknown request, which closes the connection. An unknown window
// id is an ordinary error answer and keeps it open.
bool WindowHost::Impl::HandleFrame(uint64_t serial, Connection& c, std::span<const std::byte> body)
{
    FrameReader in(body);
    uint32_t magic = 0;
    uint32_t kind = 0;
    if (!in.U32(magic) || magic != kWireMagic || !in.U32(kind))
        return false;
    auto answer = [&c](const std::vector<std::byte>& frame) { c.out.insert(c.out.end(), frame.begin(), frame.end()); };

    switch (static_cast<Request>(kind)) {
    case Request::Enumerate: {
        if (!in.Done())
            return false;
        FrameWriter out;
        // Held over the count and the records, so the number announced matches the entries that
        // follow.
        std::lock_guard lock(tableMutex);
        out.U32(ERROR_SUCCESS).U32(static_cast<uint32_t>(windows.size()));
        for (const WindowInfo& w : windows)
            WriteWindowRecord(out, w);
        answer(out.Finish());
        return true;
    }
    case Request::Query: {
        uint32_t id = 0;
        if (!in.U32(id) || !in.Done())
            return false;
        auto window = Find(id);
        FrameWriter out;
        out.U32(window ? ERROR_SUCCESS : ERROR_INVALID_WINDOW_HANDLE);
        if (window)
            WriteWindowRecord(out, *window);
        answer(out.Finish());
        return true;
    }
    case Request::Post: {
        uint32_t id = 0, message = 0;
        uint64_t wParam = 0, lParam = 0;
        if (!in.U32(id) || !in.U32(message) || !in.U64(wParam) || !in.U64(lParam) || !in.Done())
            return false;
        DWORD status = ERROR_INVALID_WINDOW_HANDLE;
        // Find has released the table lock by now, so the handler is free to call back into the
        // host.
        if (Find(id))
            status = handler->Post(id, message, wParam, static_cast<LPARAM>(lParam)) ? ERROR_SUCCESS
                                                                                     : ERROR_TOO_MANY_POSTS;
        answer(StatusFrame(status));
        return true;
    }
    case Request::Activate: {
        uint32_t id = 0;
        if (!in.U32(id) || !in.Done())
            return false;
        DWORD status = ERROR_INVALID_WINDOW_HANDLE;
        if (Find(id))
            status = handler->Activate(id) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
        answer(StatusFrame(status));
        return true;
    }
    case Request::Send:
    case Request::CopyData: {
        const bool isSend = static_cast<Request>(kind) == Request::Send;
        uint32_t id = 0, message = 0, sender = 0, timeoutMs = 0;
        uint64_t wParam = 0, lParam = 0, dataKind = 0;
        std::span<const std::byte> data;
        bool ok = isSend ? in.U32(id) && in.U32(message) && in.U64(wParam) && in.U64(lParam) && in.U32(timeoutMs)
                         : in.U32(id) && in.U32(sender) && in.U64(dataKind) && in.Bytes(data) && in.U32(timeoutMs);
        if (!ok || !in.Done() || (!isSend && data.size() > kMaxCopyDataBytes))
            return false;
        // Answered directly, without setting awaiting, so the next buffered frame follows at once.
        if (!Find(id)) {
            answer(ResultFrame(ERROR_INVALID_WINDOW_HANDLE, 0));
            return true;
        }
        auto state = std::make_shared<ReplyState>();
        state->mailbox = mailbox;
        state->connection = serial;
        // Goes up with each waiting request on this connection, which lets TakeReplies tell an old
        // answer from the current one.
        state->request = ++c.request;
        state->deadline = DeadlineAfter(timeoutMs);
        c.awaiting = true;
        c.deadline = state->deadline;
        // The handler owns the reply from here on. The data is copied for CopyData because the
        // span points into a body that HandleFrames frees soon after.
        if (isSend)
            handler->Send(id, message, wParam, static_cast<LPARAM>(lParam), SendReply(state));
        else
            handler->CopyData(id, sender, dataKind, std::vector<std::byte>(data.begin(), data.end()), SendReply(state));
        return true;
    }
    }
    return false;
}

WindowHost::WindowHost()
    : m_impl(std::make_unique<Impl>())
{
}

WindowHost::~WindowHost()
{
    Stop();
}

DWORD WindowHost::Start(RequestHandler& handler)
{
    if (Running())
        return ERROR_ALREADY_EXISTS;
    return m_impl->Start(handler);
}

void WindowHost::Stop()
{
    m_impl->Stop();
}

// Stays true until Stop, even if the loop has already ended on a poll error, because the thread
// still has to be joined.
bool WindowHost::Running() const
{
    return m_impl->thread.joinable();
}

int WindowHost::Slot() const
{
    return m_impl->slot;
}

// The slot is part of the id, so the host must be started first. Returns 0 when it is not, or when
// number is outside 1 to kMaxWindowNumber.
uint32_t WindowHost::MakeId(uint32_t number) const
{
    if (m_impl->slot < 0 || number == 0 || number > kMaxWindowNumber)
        return 0;
    return MakeWindowId(m_impl->slot, number);
}

// Replaces the entry with the same id or adds a new one. processId is always set to this process,
// whatever the caller filled in.
void WindowHost::Publish(const WindowInfo& window)
{
    std::lock_guard lock(m_impl->tableMutex);
    auto& windows = m_impl->windows;
    auto it = std::find_if(windows.begin(), windows.end(), [&](const WindowInfo& w) { return w.id == window.id; });
    WindowInfo& slot = it == windows.end() ? windows.emplace_back() : *it;
    slot = window;
    slot.processId = static_cast<DWORD>(getpid());
}

// An unknown id is ignored. Sends already given to the handler are not cancelled here and still
// need their reply.
void WindowHost::Withdraw(uint32_t id)
{
    std::lock_guard lock(m_impl->tableMutex);
    std::erase_if(m_impl->windows, [id](const WindowInfo& w) { return w.id == id; });
}

namespace {

// Runs change under the table lock, so it must not call back into the host. Returns false when the
// id is not published.
template <typename Change>
bool ChangeWindow(std::mutex& mutex, std::vector<WindowInfo>& windows, uint32_t id, Change change)
{
    std::lock_guard lock(mutex);
    auto it = std::find_if(windows.begin(), windows.end(), [id](const WindowInfo& w) { return w.id == id; });
    if (it == windows.end())
        return false;
    change(*it);
    return true;
}

} // namespace

bool WindowHost::SetTitle(uint32_t id, std::u16string_view title)
{
    return ChangeWindow(m_impl->tableMutex, m_impl->windows, id, [&](WindowInfo& w) { w.title = title; });
}

bool WindowHost::SetVisible(uint32_t id, bool visible)
{
    return ChangeWindow(m_impl->tableMutex, m_impl->windows, id, [&](WindowInfo& w) { w.visible = visible; });
}

// Returns the stamp it stored, or 0 when the window is not published.
uint64_t WindowHost::Touch(uint32_t id)
{
    const uint64_t stamp = NewActivationStamp();
    return ChangeWindow(m_impl->tableMutex, m_impl->windows, id, [&](WindowInfo& w) { w.activationStamp = stamp; })
        ? stamp
        : 0;
}

std::vector<WindowInfo> WindowHost::Published() const
{
    std::lock_guard lock(m_impl->tableMutex);
    return m_impl->windows;
}

// Counts peers turned away by the user check, and connections closed for bad frames, malformed
// requests or too much queued input.
size_t WindowHost::RefusedConnections() const
{
    return m_impl->refused;
}

} // namespace glimmora::ipc
