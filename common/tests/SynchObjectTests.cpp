/*
 * Tests the critical section wrapper and CZPLock, the scope guard that holds it. The section can
 * be entered again by the thread that owns it, so whether it is free can't be judged from that
 * thread. The tests therefore ask through a short-lived second thread before and after guards end,
 * detach or hand over their hold. Further tests cover waiting and contention between threads.
 */
#include "common/sync/CZPCriticalSection.h"
#include "common/sync/CZPLock.h"

#include "synchapi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace common;

namespace {

// Asks from another thread whether the section is free right now.
bool FreeSeenFromOtherThread(CZPCriticalSection& section)
{
    bool entered = false;
    // The probe has to leave the section itself, since a critical section belongs to the thread
    // that entered it. The join below makes it valid to read entered afterwards.
    std::thread probe([&] {
        entered = section.TryLock();
        if (entered)
            section.Unlock();
    });
    probe.join();
    return entered;
}

struct Event {
    // Manual reset and initially not set: once Set is called it stays signalled, so a Wait that
    // starts later still succeeds.
    HANDLE handle { CreateEventW(nullptr, TRUE, FALSE, nullptr) };
    ~Event() { CloseHandle(handle); }
    void Set() { SetEvent(handle); }
    // The limit of 30 seconds turns a lost signal into a failed test instead of an endless wait.
    bool Wait() { return WaitForSingleObject(handle, 30000) == WAIT_OBJECT_0; }
};

TEST(CZPLock, NullObjectDoesNothing)
{
    CZPLock lock(nullptr, -1);
    EXPECT_EQ(lock.IsLocked(), 0);
    EXPECT_EQ(lock.Detach(), nullptr);
}

TEST(CZPLock, NestedLocksOnOneThreadReleaseWithTheOuterOne)
{
    CZPCriticalSection section;
    {
        CZPLock outer(&section);
        EXPECT_NE(outer.IsLocked(), 0);
        {
            CZPLock inner(&section);
            EXPECT_NE(inner.IsLocked(), 0);
        }
        EXPECT_FALSE(FreeSeenFromOtherThread(section)) << "inner lock released the outer one's hold";
    }
    EXPECT_TRUE(FreeSeenFromOtherThread(section));
}

TEST(CZPLock, DetachLeavesTheObjectLockedAndAttachTakesItBack)
{
    CZPCriticalSection section;
    IZPSynchObject* detached = nullptr;
    {
        CZPLock lock(&section);
        // Detach gives up the guard's duty to unlock but not the lock, so the section must stay
        // held after the scope ends.
        detached = lock.Detach();
        EXPECT_EQ(lock.IsLocked(), 0);
    }
    EXPECT_EQ(detached, &section);
    EXPECT_FALSE(FreeSeenFromOtherThread(section));
    {
        CZPLock adopter(nullptr);
        // Attach takes over the existing hold without adding one; otherwise a single unlock by the
        // destructor would leave the section locked.
        EXPECT_EQ(adopter.Attach(detached), 1);
    }
    EXPECT_TRUE(FreeSeenFromOtherThread(section));

    CZPLock empty(nullptr);
    EXPECT_EQ(empty.Attach(nullptr), 0);
}

TEST(CZPCriticalSection, ZeroTimeOutStillWaitsForTheHolder)
{
    CZPCriticalSection section;
    Event waiterStarting;
    int guarded = 0;
    LONG waiterResult = 0;
    int seenByWaiter = -1;

    section.Lock(-1);
    std::thread waiter([&] {
        waiterStarting.Set();
        // The time-out is not honoured as a limit: Lock(0) blocks until the holder leaves and then
        // reports 1. Code that must not block needs TryLock.
        waiterResult = section.Lock(0);
        seenByWaiter = guarded;
        section.Unlock();
    });
    ASSERT_TRUE(waiterStarting.Wait());
    // Whatever the waiter does now, it cannot own the section before this write.
    guarded = 42;
    section.Unlock();
    waiter.join();

    EXPECT_EQ(waiterResult, 1);
    EXPECT_EQ(seenByWaiter, 42);
}

TEST(CZPCriticalSection, GuardsACounterUnderContention)
{
    CZPCriticalSection section;
    // A plain long on purpose: if two threads were ever inside together, increments could be lost
    // and the total would miss 8 * 20000 = 160000.
    long counter = 0;
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                CZPLock lock(&section);
                CZPLock again(&section); // re-entry under contention
                ++counter;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, long(kThreads) * kRounds);
    // Each round enters twice, so this also shows that the nested holds were all given back.
    EXPECT_TRUE(FreeSeenFromOtherThread(section));
}

TEST(CZPCriticalSection, TryLockFailsWhileAnotherThreadHoldsIt)
{
    CZPCriticalSection section;
    EXPECT_NE(section.TryLock(), 0);
    EXPECT_FALSE(FreeSeenFromOtherThread(section));
    section.Unlock();
    EXPECT_NE(section.GetSection(), nullptr);
}

} // namespace
