/*
 * Keeps the process-wide table from handle values to shared kernel objects and implements waiting
 * on them. The table and any running wait each hold a reference, so closing a handle doesn't
 * destroy an object still in use. Waits share one mutex and one condition variable: a waiter tests
 * its objects under the mutex, takes them if they are signaled, and otherwise sleeps until
 * StateChanged or a time limit wakes it.
 */
#include "win32/KernelObject.h"

#include "handleapi.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace win32 {

namespace {

struct HandleTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    // Handle values are multiples of 4 and never reused in a run, so a stale handle
    // can never reach a newer object.
    uintptr_t next { 0x1000 };
};

HandleTable& Table()
{
    static HandleTable* table = new HandleTable; // lives until exit; threads may still close handles then
    return *table;
}

// Shared by all objects, so each waiter has to test its own objects again after waking.
std::condition_variable& WaitCondition()
{
    static std::condition_variable* cv = new std::condition_variable;
    return *cv;
}

// Upper bound on the sleep while waiting on objects that ask for polling.
constexpr auto kPollInterval = std::chrono::milliseconds(5);

} // namespace

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object)
{
    auto& t = Table();
    std::lock_guard guard(t.lock);
    uintptr_t value = t.next;
    t.next += 4;
    t.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

// Returns a counted reference, so the object outlives a CloseHandle on another thread.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle)
{
    auto& t = Table();
    std::lock_guard guard(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == t.objects.end() ? nullptr : it->second;
}

std::mutex& WaitMutex()
{
    static std::mutex* m = new std::mutex;
    return *m;
}

// Change the state under WaitMutex() before calling this; otherwise a waiter that has just tested
// the old state can go to sleep and miss the notification.
void StateChanged()
{
    WaitCondition().notify_all();
}

DWORD CurrentThreadId()
{
    thread_local DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
    return id;
}

} // namespace win32

using namespace win32;

BOOL CloseHandle(HANDLE handle)
{
    // Holds the reference past the locked block. The object's destructor must run without the
    // table lock, because it may close handles itself and the mutex isn't recursive.
    std::shared_ptr<KernelObject> doomed;
    {
        auto& t = Table();
        std::lock_guard guard(t.lock);
        auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
        if (it == t.objects.end())
            return FailWith(ERROR_INVALID_HANDLE);
        doomed = std::move(it->second);
        t.objects.erase(it);
    }
    // The object itself goes when its last user (a pending wait, a running thread) lets go.
    doomed.reset();
    return TRUE;
}

// Both handles refer to the same object, not to a copy. The process, access and inheritance
// arguments are ignored.
BOOL DuplicateHandle(HANDLE, HANDLE source, HANDLE, LPHANDLE target, DWORD, BOOL, DWORD options)
{
    auto object = LookupHandle(source);
    if (!object || !target)
        return FailWith(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    *target = RegisterHandle(object);
    // Closed only after the new handle is registered, so the table always holds a reference.
    if (options & DUPLICATE_CLOSE_SOURCE)
        CloseHandle(source);
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<KernelObject>> objects;
    objects.reserve(count);
    bool poll = false;
    for (DWORD i = 0; i < count; ++i) {
        auto object = LookupHandle(handles[i]);
        if (!object || !object->IsWaitable()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        poll = poll || object->NeedsPolling();
        objects.push_back(std::move(object));
    }

    const DWORD self = CurrentThreadId();
    // Also computed for INFINITE, but not used in that case.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock lock(WaitMutex());
    for (;;) {
        if (waitAll) {
            // Nothing is acquired until all objects are signaled under the same lock, so a wait
            // that times out holds none of them.
            bool all = true;
            for (auto& o : objects)
                all = all && o->IsSignaled(self);
            if (all) {
                bool abandoned = false;
                // Acquire stands on the left of || so that it still runs for the remaining objects
                // after one was abandoned.
                for (auto& o : objects)
                    abandoned = o->Acquire(self) || abandoned;
                lock.unlock();
                StateChanged();
                return abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
            }
        } else {
            // The lowest signaled index wins, and only that object is acquired; index 2 returns
            // WAIT_OBJECT_0 + 2.
            for (DWORD i = 0; i < count; ++i) {
                if (objects[i]->IsSignaled(self)) {
                    bool abandoned = objects[i]->Acquire(self);
                    lock.unlock();
                    StateChanged();
                    return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
                }
            }
        }
        // Checked after the test above, so a zero timeout still makes one attempt.
        if (milliseconds == 0)
            return WAIT_TIMEOUT;
        auto now = std::chrono::steady_clock::now();
        if (milliseconds != INFINITE && now >= deadline)
            return WAIT_TIMEOUT;
        // INFINITE sleeps in hour-long slices and simply loops. An early or spurious wake-up is
        // harmless, as each pass tests the objects again.
        auto until = (milliseconds == INFINITE) ? now + std::chrono::hours(1) : deadline;
        if (poll)
            until = std::min(until, now + kPollInterval);
        WaitCondition().wait_until(lock, until);
    }
}
