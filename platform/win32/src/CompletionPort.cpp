/*
 * Implements a completion port as a mutex-guarded first-in, first-out queue inside the process. A
 * post appends a packet and wakes one waiter; a get blocks until a packet is there, the time runs
 * out or the port closes. Ports are never tied to files here, so packets come only from
 * PostQueuedCompletionStatus. The port object and its waiting threads share ownership of the
 * queue.
 */
#include "ioapiset.h"

#include "win32/KernelObject.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

using namespace win32;

namespace {

struct Packet {
    DWORD bytes;
    ULONG_PTR key;
    LPOVERLAPPED overlapped;
};

// Outlives the port object while threads still wait on it, so they can be told it closed.
struct PortQueue {
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<Packet> packets;
    bool closed { false };
};

class PortObject final : public KernelObject {
public:
    ~PortObject() override
    {
        {
            std::lock_guard guard(queue->lock);
            // Set under the lock, or a waiter could test the flag, miss this change and then sleep
            // through the notify below.
            queue->closed = true;
        }
        queue->arrived.notify_all();
    }

    std::shared_ptr<PortQueue> queue { std::make_shared<PortQueue>() };
};

} // namespace

HANDLE CreateIoCompletionPort(HANDLE fileHandle, HANDLE existingPort, ULONG_PTR, DWORD)
{
    if (fileHandle != INVALID_HANDLE_VALUE || existingPort) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    return RegisterHandle(std::make_shared<PortObject>());
}

BOOL PostQueuedCompletionStatus(HANDLE port, DWORD bytesTransferred, ULONG_PTR completionKey, LPOVERLAPPED overlapped)
{
    auto object = LookupHandleAs<PortObject>(port);
    if (!object)
        return FailWith(ERROR_INVALID_HANDLE);
    {
        std::lock_guard guard(object->queue->lock);
        object->queue->packets.push_back({ bytesTransferred, completionKey, overlapped });
    }
    object->queue->arrived.notify_one();
    return TRUE;
}

BOOL GetQueuedCompletionStatus(
    HANDLE port, LPDWORD bytesTransferred, PULONG_PTR completionKey, LPOVERLAPPED* overlapped, DWORD milliseconds)
{
    if (!bytesTransferred || !completionKey || !overlapped)
        return FailWith(ERROR_INVALID_PARAMETER);
    *overlapped = nullptr;
    std::shared_ptr<PortQueue> queue;
    if (auto object = LookupHandleAs<PortObject>(port))
        queue = object->queue;
    else
        return FailWith(ERROR_INVALID_HANDLE);
    // From here on only the queue is held, so closing the port's last handle ends the wait.

    std::unique_lock lock(queue->lock);
    auto ready = [&] { return queue->closed || !queue->packets.empty(); };
    // INFINITE needs its own branch: taken as a count, 0xFFFFFFFF milliseconds would end the wait
    // after about 49.7 days.
    if (milliseconds == INFINITE)
        queue->arrived.wait(lock, ready);
    else if (!queue->arrived.wait_for(lock, std::chrono::milliseconds(milliseconds), ready))
        return FailWith(WAIT_TIMEOUT);
    // Packets win over the closed flag, so those posted before the close are still handed out. An
    // empty queue at this point means the port has closed.
    if (queue->packets.empty())
        return FailWith(ERROR_ABANDONED_WAIT_0);
    Packet packet = queue->packets.front();
    queue->packets.pop_front();
    *bytesTransferred = packet.bytes;
    *completionKey = packet.key;
    *overlapped = packet.overlapped;
    return TRUE;
}
