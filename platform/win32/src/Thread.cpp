/*
 * Runs Windows-style threads on detached std::thread objects. StartThread creates a ThreadObject,
 * shares it between the new thread and the handle table, and waits until the thread has published
 * its id; RunThread then calls the start function and records its exit code. Start-up state is
 * guarded by the object's own lock, while the finished flag and exit code are guarded by
 * WaitMutex. The pseudo handle for the current thread is not looked up like other handles, so
 * functions that accept it must test for it first.
 */
#include "processthreadsapi.h"

#include "win32/KernelObject.h"
#include "ProcessInternal.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <pthread.h>
#include <thread>

using namespace win32;

namespace {

const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

// Shared state of one thread. m_startLock guards m_id and m_suspended, with one condition variable
// serving both the thread that waits to be resumed and the creator that waits for the id.
class ThreadObject final : public KernelObject {
public:
    explicit ThreadObject(bool suspended)
        : m_suspended(suspended)
    {
    }

    bool IsWaitable() const override { return true; }
    // Nothing resets m_finished, so a thread that has ended stays signaled for every later wait.
    bool IsSignaled(DWORD) override { return m_finished; }

    // With WaitMutex held.
    DWORD ExitCode() const { return m_finished ? m_exitCode : STILL_ACTIVE; }
    void Finish(DWORD code)
    {
        m_exitCode = code;
        m_finished = true;
    }

    // Publishes the id before waiting for the resume. In the opposite order, creating a suspended
    // thread would block its creator in WaitForId for good.
    void Started(DWORD id)
    {
        std::unique_lock lock(m_startLock);
        m_id = id;
        m_startChanged.notify_all();
        m_startChanged.wait(lock, [this] { return !m_suspended; });
    }

    // An id of 0 means that the thread has not reached Started yet.
    DWORD WaitForId()
    {
        std::unique_lock lock(m_startLock);
        m_startChanged.wait(lock, [this] { return m_id != 0; });
        return m_id;
    }

    // Returns the earlier suspend count as Windows does, but there is only a flag behind it: the
    // first call on a suspended thread gives 1, further calls give 0.
    DWORD Resume()
    {
        std::lock_guard lock(m_startLock);
        DWORD previous = m_suspended ? 1 : 0;
        m_suspended = false;
        m_startChanged.notify_all();
        return previous;
    }

    DWORD Id()
    {
        std::lock_guard lock(m_startLock);
        return m_id;
    }

    // Atomic because other threads read and write it through a handle without taking a lock.
    std::atomic<int> priority { THREAD_PRIORITY_NORMAL };

private:
    std::mutex m_startLock;
    std::condition_variable m_startChanged;
    bool m_suspended;
    DWORD m_id { 0 };
    bool m_finished { false };
    DWORD m_exitCode { STILL_ACTIVE };
};

// Thrown by _endthreadex, caught where the thread function was called.
struct EndThread {
    DWORD code;
};

// Set only while RunThread is calling the body. The raw pointer stays valid because RunThread
// holds a shared reference for that whole time.
thread_local ThreadObject* t_thread = nullptr;
// Holds the priority of threads that have no ThreadObject, such as the main thread.
thread_local int t_priority = THREAD_PRIORITY_NORMAL;

// The order at the end matters: the thread's mutexes are abandoned before it is marked finished,
// so a waiter that sees it signaled does not get ahead of that step. StateChanged follows after
// WaitMutex has been released.
void RunThread(std::shared_ptr<ThreadObject> self, std::function<DWORD()> body)
{
    self->Started(CurrentThreadId());
    t_thread = self.get();
    DWORD code = 0;
    try {
        // The exit code is either the return value or the one carried by EndThread; both paths
        // continue with the same clean-up.
        code = body();
    } catch (const EndThread& end) {
        code = end.code;
    }
    t_thread = nullptr;
    detail::AbandonMutexesOfThisThread();
    {
        std::lock_guard lock(WaitMutex());
        self->Finish(code);
    }
    StateChanged();
}

HANDLE StartThread(std::function<DWORD()> body, DWORD flags, DWORD* id)
{
    auto object = std::make_shared<ThreadObject>((flags & CREATE_SUSPENDED) != 0);
    try {
        // The thread holds its own reference, so closing the handle early does not end it.
        std::thread(RunThread, object, std::move(body)).detach();
    } catch (const std::system_error&) {
        // std::thread throws system_error when the system cannot start another thread. No handle
        // has been registered at that point.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Blocks until the thread has stored its id, so the id is known before the handle is returned,
    // even for a suspended thread.
    DWORD threadId = object->WaitForId();
    if (id)
        *id = threadId;
    return RegisterHandle(object);
}

std::shared_ptr<ThreadObject> ThreadOf(HANDLE thread)
{
    auto object = LookupHandleAs<ThreadObject>(thread);
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

} // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD creationFlags,
    LPDWORD threadId)
{
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return StartThread([start, parameter] { return start(parameter); }, creationFlags, threadId);
}

uintptr_t _beginthreadex(
    void*, unsigned, _beginthreadex_proc_type start, void* parameter, unsigned initFlags, unsigned* threadId)
{
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DWORD id = 0;
    HANDLE handle = StartThread([start, parameter] { return static_cast<DWORD>(start(parameter)); }, initFlags, &id);
    if (threadId)
        *threadId = id;
    return reinterpret_cast<uintptr_t>(handle);
}

void _endthreadex(unsigned exitCode)
{
    // Throwing unwinds the stack, so destructors between here and RunThread run before the code is
    // recorded. A non-null t_thread shows that the matching catch is on the stack.
    if (t_thread)
        throw EndThread { exitCode };
    // A thread we did not start has no frame to return to.
    detail::AbandonMutexesOfThisThread();
    pthread_exit(nullptr);
}

HANDLE GetCurrentThread()
{
    return kCurrentThread;
}

DWORD GetCurrentThreadId()
{
    return CurrentThreadId();
}

DWORD GetThreadId(HANDLE thread)
{
    if (thread == kCurrentThread)
        return CurrentThreadId();
    auto object = ThreadOf(thread);
    return object ? object->Id() : 0;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode)
{
    if (!exitCode)
        return FailWith(ERROR_INVALID_PARAMETER);
    // A thread that asks about itself is still running, so no lookup is needed.
    if (thread == kCurrentThread) {
        *exitCode = STILL_ACTIVE;
        return TRUE;
    }
    auto object = ThreadOf(thread);
    if (!object)
        return FALSE;
    // RunThread stores the code and the finished flag under the same mutex, so the two are read as
    // a consistent pair.
    std::lock_guard lock(WaitMutex());
    *exitCode = object->ExitCode();
    return TRUE;
}

BOOL SetThreadPriority(HANDLE thread, int priority)
{
    // Besides the range from lowest to highest, only the two special values outside it are
    // accepted.
    bool valid = (priority >= THREAD_PRIORITY_LOWEST && priority <= THREAD_PRIORITY_HIGHEST)
        || priority == THREAD_PRIORITY_IDLE || priority == THREAD_PRIORITY_TIME_CRITICAL;
    if (!valid)
        return FailWith(ERROR_INVALID_PARAMETER);
    if (thread == kCurrentThread) {
        // The object gets a copy as well, so that GetThreadPriority through a real handle returns
        // the same value.
        t_priority = priority;
        if (t_thread)
            t_thread->priority = priority;
        return TRUE;
    }
    auto object = ThreadOf(thread);
    if (!object)
        return FALSE;
    object->priority = priority;
    return TRUE;
}

int GetThreadPriority(HANDLE thread)
{
    // The object takes precedence because another thread may have changed the priority through a
    // handle, which does not touch t_priority.
    if (thread == kCurrentThread)
        return t_thread ? t_thread->priority.load() : t_priority;
    auto object = ThreadOf(thread);
    return object ? object->priority.load() : THREAD_PRIORITY_ERROR_RETURN;
}

DWORD ResumeThread(HANDLE thread)
{
    auto object = ThreadOf(thread);
    // A result of -1 means a bad handle, since 0 already means that the thread was not suspended.
    return object ? object->Resume() : static_cast<DWORD>(-1);
}

DWORD SuspendThread(HANDLE)
{
    SetLastError(ERROR_NOT_SUPPORTED);
    return static_cast<DWORD>(-1);
}

BOOL TerminateThread(HANDLE, DWORD)
{
    return FailWith(ERROR_NOT_SUPPORTED);
}
