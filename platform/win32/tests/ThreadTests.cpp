/*
 * Checks thread handles from creation to close: waiting, exit codes, suspended starts, early exit,
 * priorities and the calls that are refused. Most tests start WaitThenReturn with a Gate, look at
 * the thread while it is blocked on go, then set go and wait for it to end. The Gate is shared by
 * both threads, so a test must not leave its scope before the thread has finished with it.
 */
#include "processthreadsapi.h"
#include "synchapi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// Both events are manual-reset and start unsignalled. Once set they stay set, so it doesn't matter
// whether the signal or the wait comes first.
struct Gate {
    HANDLE go { CreateEventW(nullptr, TRUE, FALSE, nullptr) };
    HANDLE done { CreateEventW(nullptr, TRUE, FALSE, nullptr) };
    std::atomic<DWORD> seenId { 0 };
    std::atomic<int> ran { 0 };
    ~Gate()
    {
        CloseHandle(go);
        CloseHandle(done);
    }
};

DWORD WINAPI WaitThenReturn(LPVOID parameter)
{
    auto* gate = static_cast<Gate*>(parameter);
    gate->seenId = GetCurrentThreadId();
    WaitForSingleObject(gate->go, INFINITE);
    // Counted before done is set, so a test that has seen done can rely on the count.
    ++gate->ran;
    SetEvent(gate->done);
    return 42;
}

TEST(Threads, HandleSignalsOnReturnAndKeepsExitCode)
{
    Gate gate;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, WaitThenReturn, &gate, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(GetThreadId(thread), id);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    // The thread can't have returned yet, because go isn't set. That makes this check and the
    // zero-length wait below independent of timing.
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);

    SetEvent(gate.go);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(gate.seenId.load(), id);
    EXPECT_TRUE(CloseHandle(thread));
}

unsigned __stdcall EndsEarly(void* parameter)
{
    // A local whose destructor counts. It shows whether _endthreadex unwinds the stack or just
    // drops the thread.
    struct Marker {
        std::atomic<int>* destroyed;
        ~Marker() { ++*destroyed; }
    } marker { static_cast<std::atomic<int>*>(parameter) };
    _endthreadex(7);
}

TEST(Threads, BeginThreadExAndEndThreadEx)
{
    std::atomic<int> destroyed { 0 };
    unsigned id = 0;
    auto handle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, EndsEarly, &destroyed, 0, &id));
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(WaitForSingleObject(handle, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(handle, &code);
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(destroyed.load(), 1); // the stack was unwound
    CloseHandle(handle);
}

TEST(Threads, SuspendedThreadRunsAfterResume)
{
    auto gate = std::make_unique<Gate>();
    // With go already open, nothing but the suspension can hold the thread back, so the timeout
    // below proves that it hasn't started.
    SetEvent(gate->go);
    HANDLE thread = CreateThread(nullptr, 0, WaitThenReturn, gate.get(), CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 20), WAIT_TIMEOUT);
    EXPECT_EQ(gate->ran.load(), 0);
    // The result is the suspend count before the call: 1 for a thread created suspended, and 0
    // further down once it has run.
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(gate->ran.load(), 1);
    EXPECT_EQ(ResumeThread(thread), 0u);
    CloseHandle(thread);
}

TEST(Threads, ClosedHandleLeavesThreadRunning)
{
    Gate gate;
    HANDLE thread = CreateThread(nullptr, 0, WaitThenReturn, &gate, 0, nullptr);
    ASSERT_TRUE(CloseHandle(thread));
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetEvent(gate.go);
    // The thread handle is gone, so the done event is the only way left to learn that the thread
    // got through its work.
    EXPECT_EQ(WaitForSingleObject(gate.done, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(gate.ran.load(), 1);
}

TEST(Threads, NoSuspensionOrTermination)
{
    Gate gate;
    HANDLE thread = CreateThread(nullptr, 0, WaitThenReturn, &gate, 0, nullptr);
    EXPECT_EQ(SuspendThread(thread), static_cast<DWORD>(-1));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_FALSE(TerminateThread(thread, 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    // Both refused calls must have left the thread alive and still waiting at the gate.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    SetEvent(gate.go);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
}

TEST(Threads, PrioritiesAreRecorded)
{
    Gate gate;
    HANDLE thread = CreateThread(nullptr, 0, WaitThenReturn, &gate, 0, nullptr);
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_NORMAL);
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_LOWEST));
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_LOWEST);
    // The value is outside the accepted priorities, so the call must fail with a parameter error.
    EXPECT_FALSE(SetThreadPriority(thread, 7));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetEvent(gate.go);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);

    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_HIGHEST);
    // The test runner's own thread was changed, so it is put back for the tests that follow.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
}

} // namespace
