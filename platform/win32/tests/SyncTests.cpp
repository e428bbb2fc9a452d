/*
 * Exercises the Win32 synchronisation calls, and the clocks and completion ports beside them,
 * through their return values and last-error codes. Each test creates its own kernel-style
 * objects, drives them to a known state and then probes them, mostly with zero-timeout waits that
 * report the state without blocking. Where a second thread is needed, results travel back through
 * captured locals that are read only after the thread has been joined. A probing wait is not
 * neutral: on an auto-reset event, mutex or semaphore a successful one changes the state, so the
 * order of the checks is part of each test.
 */
#include "processthreadsapi.h"
#include "synchapi.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Closes a handle at the end of a scope.
struct Handle {
    // Null means there is nothing to close, so a failed create call can be stored here and checked
    // afterwards.
    HANDLE value { nullptr };
    // Left implicit so that a create call can initialise a Handle directly with the equals sign.
    Handle(HANDLE h)
        : value(h)
    {
    }
    ~Handle()
    {
        if (value)
            CloseHandle(value);
    }
    // A copy would close the same handle twice, so ownership stays with one object.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    // Lends the raw handle to API calls and handle arrays; the Handle must outlive such uses.
    operator HANDLE() const { return value; }
};

TEST(Events, AutoResetWakesOneWaiterManualResetStays)
{
    struct Case {
        // Passed as the manual-reset argument of CreateEventW.
        BOOL manual;
        // Expected result of a second wait after a single SetEvent. The auto-reset event was
        // consumed by the first wait and times out, while the manual-reset event is still set.
        DWORD secondWait;
    } cases[] = {
        { FALSE, WAIT_TIMEOUT },
        { TRUE, WAIT_OBJECT_0 },
    };
    for (const auto& c : cases) {
        Handle event = CreateEventW(nullptr, c.manual, FALSE, nullptr);
        ASSERT_NE(event.value, nullptr);
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
        ASSERT_TRUE(SetEvent(event));
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(event, 0), c.secondWait) << c.manual;
        // Matters for the manual-reset case, which would otherwise stay set; the auto-reset event
        // is already unset here.
        ResetEvent(event);
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    }
}

TEST(Events, SetFromAnotherThreadEndsInfiniteWait)
{
    Handle ready = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    Handle go = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::thread worker([&] {
        WaitForSingleObject(go, INFINITE);
        SetEvent(ready);
    });
    // The worker sets ready only after go, and go is not set yet, so this holds whether or not the
    // worker has started.
    EXPECT_EQ(WaitForSingleObject(ready, 0), WAIT_TIMEOUT);
    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(ready, INFINITE), WAIT_OBJECT_0);
    worker.join();
}

TEST(Events, TimedWaitOnUnsetEventTimesOut)
{
    Handle event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ULONGLONG start = GetTickCount64();
    EXPECT_EQ(WaitForSingleObject(event, 30), WAIT_TIMEOUT);
    // Leaves one millisecond of slack below the 30 requested, since the tick count moves in whole
    // milliseconds.
    EXPECT_GE(GetTickCount64() - start, 29u);
}

TEST(Events, NamedEventIsSharedWithinProcess)
{
    // Plants a stale error code, so the next check passes only if creating a new named event
    // resets the last error to success.
    SetLastError(ERROR_ALREADY_EXISTS);
    Handle first = CreateEventW(nullptr, TRUE, FALSE, u"Local\\test-event");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // With no prefix the name reaches the same event as the Local one. The create call still
    // returns a usable handle, and only the last error tells that the event existed before.
    Handle second = CreateEventW(nullptr, TRUE, FALSE, u"test-event");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // The Global prefix also leads to the same event here. The access asked for covers setting it,
    // and the set must then be seen through the first handle.
    Handle opened = OpenEventW(EVENT_MODIFY_STATE, FALSE, u"Global\\test-event");
    ASSERT_NE(opened.value, nullptr);
    SetEvent(opened);
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);

    EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"no-such-event"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Events, NamedEventGoesWithItsLastHandle)
{
    // A raw handle, because the close has to happen in the middle of the test. It is the only one,
    // so the name must vanish with it.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, u"short-lived");
    CloseHandle(event);
    EXPECT_EQ(OpenEventW(EVENT_ALL_ACCESS, FALSE, u"short-lived"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Waits, MultipleObjectsAnyAndAll)
{
    Handle a = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Handle b = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Handle c = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // Position in this array decides the result of a wait for any: a is 0, b is 1 and c is 2.
    HANDLE all[] = { a, b, c };

    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_TIMEOUT);
    SetEvent(b);
    // Only b is set, so the result carries its index, 1. Being manual-reset, b stays set for the
    // later waits.
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0 + 1);
    // Two of the three are still unset, so the wait for all has to give up without a partial
    // success.
    EXPECT_EQ(WaitForMultipleObjects(3, all, TRUE, 0), WAIT_TIMEOUT);
    SetEvent(a);
    SetEvent(c);
    EXPECT_EQ(WaitForMultipleObjects(3, all, TRUE, 0), WAIT_OBJECT_0);
    // The wait for all consumed the auto-reset event, and only that.
    EXPECT_EQ(WaitForSingleObject(c, 0), WAIT_TIMEOUT);
    // A count of 2 leaves out c, which is spent. The manual-reset a and b are still set and
    // satisfy the wait again.
    EXPECT_EQ(WaitForMultipleObjects(2, all, TRUE, 0), WAIT_OBJECT_0);
}

TEST(Waits, WaitAllCompletesWhenLastObjectIsSetElsewhere)
{
    Handle a = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    Handle b = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE both[] = { a, b };
    // The set may land before or during the wait below. Both orders must complete it, because a is
    // set from the start and b keeps its signal until a wait takes it.
    std::thread setter([&] { SetEvent(b); });
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, INFINITE), WAIT_OBJECT_0);
    setter.join();
}

TEST(Mutexes, OwnershipIsRecursiveAndPerThread)
{
    // The second argument makes this thread the owner at creation, so the hold count starts at 1
    // and the wait below raises it to 2.
    Handle mutex = CreateMutexW(nullptr, TRUE, nullptr);
    ASSERT_NE(mutex.value, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); // count 2

    // Both results start at the opposite of what is expected (0 equals WAIT_OBJECT_0), so the
    // checks fail if the thread does not write them.
    DWORD otherWait = 0;
    BOOL otherRelease = TRUE;
    // Joining at once runs the thread to its end before the results are read. Its wait times out,
    // so it never owns the mutex and its release has to be refused.
    std::thread([&] {
        otherWait = WaitForSingleObject(mutex, 0);
        otherRelease = ReleaseMutex(mutex);
    }).join();
    EXPECT_EQ(otherWait, WAIT_TIMEOUT);
    EXPECT_FALSE(otherRelease);

    // Takes the count from 2 to 1, which must not let another thread in yet.
    EXPECT_TRUE(ReleaseMutex(mutex));
    std::thread([&] { otherWait = WaitForSingleObject(mutex, 0); }).join();
    EXPECT_EQ(otherWait, WAIT_TIMEOUT); // still owned once
    EXPECT_TRUE(ReleaseMutex(mutex));
    // The count reached 0 with the release before this one, so the thread is no longer the owner
    // and a further release fails.
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
}

TEST(Mutexes, EndedOwnerAbandonsMutex)
{
    Handle mutex = CreateMutexW(nullptr, FALSE, nullptr);
    // The thread takes the mutex and ends without releasing it; after the join the abandonment has
    // already happened.
    std::thread([&] { WaitForSingleObject(mutex, INFINITE); }).join();
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED);
    // Abandonment is reported once; the mutex now belongs to this thread.
    EXPECT_TRUE(ReleaseMutex(mutex));
    // The release cleared the abandoned state, so taking the mutex again gives the ordinary
    // result.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
}

// Bundles the handles for a thread that receives a single pointer. It borrows them, and the
// instance sits on the test's stack, so the thread must be done with it before the test returns.
struct AbandonCase {
    HANDLE mutex;
    HANDLE owned;
    HANDLE finish;
};

// Covers the case where the owner may end while another thread is already blocked on the mutex.
// The owned event tells when the mutex is held, and the finish event lets the owner run out
// without releasing it.
TEST(Mutexes, WaiterGetsMutexAbandonedByEndingThread)
{
    Handle mutex = CreateMutexW(nullptr, FALSE, nullptr);
    Handle owned = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Handle finish = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    AbandonCase shared { mutex, owned, finish };
    // The lambda captures nothing, which is what lets it convert to the plain function pointer
    // that CreateThread takes.
    Handle thread = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* c = static_cast<AbandonCase*>(p);
            WaitForSingleObject(c->mutex, INFINITE);
            SetEvent(c->owned);
            WaitForSingleObject(c->finish, INFINITE);
            return 0;
        },
        &shared, 0, nullptr);
    // Without this wait the zero-timeout probe below could run before the thread has the mutex,
    // and would take it.
    ASSERT_EQ(WaitForSingleObject(owned, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
    // Setting the event from another thread lets this one already be blocked on the mutex when the
    // owner ends. If the owner ends first, the result is the same.
    std::thread release([&] { SetEvent(finish); });
    EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_ABANDONED);
    release.join();
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
}

TEST(Semaphores, CountsAndLimit)
{
    // Starts with 2 of at most 3 counts, so two waits succeed and the third times out.
    Handle semaphore = CreateSemaphoreW(nullptr, 2, 3, nullptr);
    ASSERT_NE(semaphore.value, nullptr);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);

    LONG previous = -1;
    // Raises the count from 0 to 2 and reports the count before the release, 0.
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
    EXPECT_EQ(previous, 0);
    // 2 + 2 would exceed the limit of 3. The call is refused as a whole, with no partial release,
    // so the count stays 2.
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 2, &previous));
    EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
    EXPECT_EQ(previous, 0); // untouched by the failed call
    // Reports 2, which proves the refused call added nothing, and fills the semaphore to 3 for the
    // loop below.
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 1, &previous));
    EXPECT_EQ(previous, 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0) << i;
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
}

// The cases are a negative initial count, an initial count above the maximum and a maximum of
// zero; each must yield null and ERROR_INVALID_PARAMETER.
TEST(Semaphores, RejectsBadCounts)
{
    struct Case {
        LONG initial;
        LONG maximum;
    } cases[] = { { -1, 2 }, { 3, 2 }, { 0, 0 } };
    for (const auto& c : cases) {
        EXPECT_EQ(CreateSemaphoreW(nullptr, c.initial, c.maximum, nullptr), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

TEST(Semaphores, WaitAllTakesOneCountOfEach)
{
    Handle s1 = CreateSemaphoreW(nullptr, 1, 5, nullptr);
    Handle s2 = CreateSemaphoreW(nullptr, 2, 5, nullptr);
    HANDLE both[] = { s1, s2 };
    // Takes one count from each, leaving s1 at 0 and s2 at 1.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
    // s1 is empty, so the wait fails and must leave the remaining count of s2 alone. The next line
    // takes that count to prove it.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(s2, 0), WAIT_OBJECT_0);
}

TEST(CriticalSections, ReentrantUnderContention)
{
    CRITICAL_SECTION section;
    ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&section, 4000));
    long counter = 0; // guarded by the section only
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                EnterCriticalSection(&section);
                EnterCriticalSection(&section); // nested, as a nested scoped lock does
                // Reading and writing in separate steps widens the window for a lost update, so a
                // section that let two threads in would leave the total short of 8 * 2000 = 16000.
                long seen = counter;
                counter = seen + 1;
                // The first leave only undoes the nested entry; the section opens to other threads
                // with the second.
                LeaveCriticalSection(&section);
                LeaveCriticalSection(&section);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, kThreads * kRounds);
    // Comes after the joins, since no thread may still be using the section when it is deleted.
    DeleteCriticalSection(&section);
}

TEST(CriticalSections, TryEnterFailsOnlyForOtherThreads)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    // A try by the owner succeeds and counts as another entry, hence the recursion count of 2 and
    // the two leaves below.
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    EXPECT_EQ(section.RecursionCount, 2);
    // The owner is stored as a thread id here, with 0 standing for no owner once the last leave is
    // done.
    EXPECT_EQ(section.OwningThread, GetCurrentThreadId());
    BOOL other = TRUE;
    std::thread([&] { other = TryEnterCriticalSection(&section); }).join();
    EXPECT_FALSE(other);
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    EXPECT_EQ(section.OwningThread, 0u);
    // The thread leaves the section itself, because a section must be left by the thread that
    // entered it, and it has to be free before it is deleted.
    std::thread([&] {
        other = TryEnterCriticalSection(&section);
        if (other)
            LeaveCriticalSection(&section);
    }).join();
    EXPECT_TRUE(other);
    DeleteCriticalSection(&section);
}

// Pins down which calls return the new value and which the old: increment and decrement give the
// new one, while exchange, exchange-add and compare-exchange give the one before. So adding 3 to 9
// returns 9 and leaves 12.
TEST(Interlocked, OperationsReturnWindowsValues)
{
    volatile LONG value = 5;
    EXPECT_EQ(InterlockedIncrement(&value), 6);
    EXPECT_EQ(InterlockedDecrement(&value), 5);
    EXPECT_EQ(InterlockedExchange(&value, 9), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&value, 3), 9);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 7), 12); // no match: unchanged
    EXPECT_EQ(value, 12);
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 12), 12);
    EXPECT_EQ(value, 1);

    // Needs more than 32 bits, so an operation that cut the value to a LONG would be noticed.
    volatile LONGLONG big = 0x100000000LL;
    EXPECT_EQ(InterlockedIncrement64(&big), 0x100000001LL);
    EXPECT_EQ(InterlockedCompareExchange64(&big, 7, 0x100000001LL), 0x100000001LL);
    EXPECT_EQ(big, 7);

    int a = 0, b = 0;
    PVOID volatile pointer = &a;
    // The comparand is null but the pointer holds the address of a, so nothing is stored and the
    // current value comes back.
    EXPECT_EQ(InterlockedCompareExchangePointer(&pointer, &b, nullptr), &a);
    EXPECT_EQ(pointer, &a);
    EXPECT_EQ(InterlockedExchangePointer(&pointer, &b), &a);
    EXPECT_EQ(pointer, &b);
}

// Eight threads add 10000 each without a lock; one lost increment would leave the total below
// 80000.
TEST(Interlocked, CountsWithoutLosingUpdates)
{
    volatile LONG counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i)
                InterlockedIncrement(&counter);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000);
}

TEST(Clocks, AreMonotonicAndAgree)
{
    LARGE_INTEGER frequency {}, before {}, after {};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    // One count is therefore a nanosecond, and the 2 ms sleep below must advance the counter by at
    // least 2000000.
    EXPECT_EQ(frequency.QuadPart, 1000000000);
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    ULONGLONG tick = GetTickCount64();
    Sleep(2);
    ASSERT_TRUE(QueryPerformanceCounter(&after));
    EXPECT_GE(after.QuadPart - before.QuadPart, 2000000);
    EXPECT_GE(GetTickCount64(), tick + 2);
    // The 32-bit count is expected to follow the low half of the 64-bit one. Unsigned subtraction
    // keeps the difference right even if the count wraps between the two readings.
    EXPECT_GE(GetTickCount() - static_cast<DWORD>(tick), 2u); // wraps like the 64-bit count
}

} // namespace

namespace {

TEST(CompletionPorts, CarryPacketsInOrderToWaitingWorker)
{
    // INVALID_HANDLE_VALUE asks for a new port that is tied to no file.
    HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
    ASSERT_NE(port, nullptr);
    DWORD bytes = 0;
    ULONG_PTR key = 0;
    // Any non-null value will do; it shows that a timed-out call sets the pointer to null. It is
    // never dereferenced.
    LPOVERLAPPED overlapped = reinterpret_cast<LPOVERLAPPED>(&bytes);
    EXPECT_FALSE(GetQueuedCompletionStatus(port, &bytes, &key, &overlapped, 0));
    EXPECT_EQ(GetLastError(), WAIT_TIMEOUT);
    EXPECT_EQ(overlapped, nullptr);

    // A worker in the shape of a database writer: key 2 is work, key 1 ends it.
    std::vector<ULONG_PTR> seen;
    std::thread worker([&] {
        for (;;) {
            DWORD n = 0;
            ULONG_PTR k = 0;
            LPOVERLAPPED o = nullptr;
            if (!GetQueuedCompletionStatus(port, &n, &k, &o, INFINITE))
                continue;
            // Packs key and byte count into one number, so key 2 with 5 bytes is recorded as 205
            // and the closing packet as 100.
            seen.push_back(k * 100 + n);
            if (k == 1)
                break;
        }
    });
    // With a single worker, the order of posting must be the order in which the packets are seen.
    // The key 1 packet goes last because it ends the loop.
    EXPECT_TRUE(PostQueuedCompletionStatus(port, 5, 2, nullptr));
    EXPECT_TRUE(PostQueuedCompletionStatus(port, 6, 2, nullptr));
    EXPECT_TRUE(PostQueuedCompletionStatus(port, 0, 1, nullptr));
    worker.join();
    EXPECT_EQ(seen, (std::vector<ULONG_PTR> { 205, 206, 100 }));
    CloseHandle(port);

    // Any other handle would ask to bind a file to a port, which is refused with a null result.
    EXPECT_EQ(CreateIoCompletionPort(reinterpret_cast<HANDLE>(0x1234), nullptr, 0, 1), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

TEST(CompletionPorts, ClosingPortEndsWait)
{
    HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
    HANDLE waiting = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD error = 0;
    std::thread worker([&] {
        DWORD n = 0;
        ULONG_PTR k = 0;
        LPOVERLAPPED o = nullptr;
        // Set just before the blocking call, so the main thread cannot know whether the wait has
        // begun. The check at the end accepts the error for either order.
        SetEvent(waiting);
        if (!GetQueuedCompletionStatus(port, &n, &k, &o, INFINITE))
            error = GetLastError();
    });
    WaitForSingleObject(waiting, INFINITE);
    CloseHandle(port);
    worker.join();
    // Either the wait was under way or the handle was already gone.
    EXPECT_TRUE(error == ERROR_ABANDONED_WAIT_0 || error == ERROR_INVALID_HANDLE) << error;
    CloseHandle(waiting);
}

} // namespace
