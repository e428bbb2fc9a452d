#pragma once

// The object model behind HANDLE, for the layer's own object kinds. Not for product code.
//
// Waits: every waitable object keeps its state under WaitMutex(); whoever changes a state
// calls StateChanged() with the mutex held or just after, and waiters re-check. Objects whose
// state can change outside this process (a child process, a named mutex held by another
// process) say NeedsPolling(), and waiters then re-check them every few milliseconds.

#include "wintypes.h"

#include <memory>
#include <mutex>

namespace win32 {

class KernelObject {
public:
    virtual ~KernelObject() = default;

    virtual bool IsWaitable() const { return false; }
    // With WaitMutex() held: could a wait by this thread be satisfied now?
    virtual bool IsSignaled(DWORD /*threadId*/) { return false; }
    // With WaitMutex() held: the wait by this thread was satisfied; take what it consumes
    // (auto-reset, a semaphore count, mutex ownership). Returns true when a mutex was abandoned.
    virtual bool Acquire(DWORD /*threadId*/) { return false; }
    virtual bool NeedsPolling() const { return false; }
};

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

template <class T> std::shared_ptr<T> LookupHandleAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

std::mutex& WaitMutex();
void StateChanged();

// The id waits and ownership use for the calling thread (same value as GetCurrentThreadId).
DWORD CurrentThreadId();

} // namespace win32
