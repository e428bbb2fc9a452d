#include "core/util/CQueueTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace viewer {

namespace {

// A listener whose first call waits until the test lets it go.
class HeldListener : public IZPTimerHandler {
public:
    void OnTimer(int timerId) override
    {
        std::unique_lock lock(m_mutex);
        ++calls;
        lastId = timerId;
        entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return released; });
        doneAt = ++*sequence;
    }
    void WaitEntered()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return entered; });
    }
    void Release()
    {
        std::lock_guard lock(m_mutex);
        released = true;
        m_changed.notify_all();
    }

    std::atomic<int>* sequence { nullptr };
    int calls { 0 };
    int lastId { 0 };
    bool entered { false };
    bool released { false };
    int doneAt { 0 };

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

TEST(TimerQueueTest, StopWaitsForARunningCallback)
{
    std::atomic<int> sequence { 0 };
    HeldListener listener;
    listener.sequence = &sequence;
    CQueueTimer timer;
    ASSERT_EQ(timer.Start(0, 60000, 5203, &listener), 1);
    listener.WaitEntered();
    EXPECT_EQ(listener.lastId, 5203);

    std::atomic<int> stopReturnedAt { 0 };
    std::thread stopper([&] {
        EXPECT_EQ(timer.Stop(), 1);
        stopReturnedAt = ++sequence;
    });
    // Whether Stop is entered before or after the release, it must not return first.
    listener.Release();
    stopper.join();
    EXPECT_LT(listener.doneAt, stopReturnedAt.load());
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(listener.calls, 1);
}

class CountingListener : public IZPTimerHandler {
public:
    explicit CountingListener(CQueueTimer* stopInside = nullptr)
        : m_stopInside(stopInside)
    {
    }
    void OnTimer(int) override
    {
        {
            std::lock_guard lock(m_mutex);
            ++calls;
            if (m_stopInside)
                stopResult = m_stopInside->Stop();
        }
        m_called.notify_all();
    }
    void WaitCalls(int count)
    {
        std::unique_lock lock(m_mutex);
        m_called.wait(lock, [&] { return calls >= count; });
    }

    int calls { 0 };
    int stopResult { -1 };

private:
    CQueueTimer* m_stopInside;
    std::mutex m_mutex;
    std::condition_variable m_called;
};

TEST(TimerQueueTest, StartTwiceKeepsTheFirstTimerAndStopOnIdleIsFine)
{
    CQueueTimer timer;
    EXPECT_EQ(timer.Stop(), 1) << "idle";
    CountingListener first;
    CountingListener second;
    ASSERT_EQ(timer.Start(0, 1, 1, &first), 1);
    EXPECT_EQ(timer.Start(0, 1, 2, &second), 1);
    first.WaitCalls(3);
    EXPECT_EQ(timer.Stop(), 1);
    EXPECT_EQ(second.calls, 0);
    const int calls = first.calls;
    EXPECT_EQ(timer.Stop(), 1);
    EXPECT_EQ(first.calls, calls) << "no call after Stop returned";
}

TEST(TimerQueueTest, ACallbackCanStopItsOwnTimer)
{
    CQueueTimer timer;
    CountingListener listener(&timer);
    ASSERT_EQ(timer.Start(0, 1, 7, &listener), 1);
    listener.WaitCalls(1);
    // Stop from the callback returned without waiting for itself; the timer ends.
    while (timer.IsRunning())
        std::this_thread::yield();
    EXPECT_EQ(timer.Stop(), 1);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.stopResult, 1);
}

} // namespace

// A callback that stopped its own timer is still running when the owner destroys the timer: the
// destructor waits for it, so the callback's last touch of the timer is not of freed memory.
TEST(TimerQueueDestroy, TheDestructorWaitsForACallbackThatStoppedItsTimer)
{
    struct Listener : IZPTimerHandler {
        CQueueTimer* timer { nullptr };
        std::promise<void> entered;
        std::shared_future<void> release;
        void OnTimer(int) override
        {
            timer->Stop();
            entered.set_value();
            release.wait();
        }
    };
    std::promise<void> release;
    Listener listener;
    listener.release = release.get_future().share();
    auto timer = std::make_unique<CQueueTimer>();
    listener.timer = timer.get();
    std::future<void> entered = listener.entered.get_future();
    ASSERT_EQ(timer->Start(0, 0, 1, &listener), 1);
    entered.wait();
    std::atomic<bool> destroyed { false };
    std::thread owner([&] {
        timer.reset();
        destroyed = true;
    });
    // Give the owner time to reach the destructor before the callback may end.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(destroyed.load()) << "destroyed while its callback still ran";
    release.set_value();
    owner.join();
    EXPECT_TRUE(destroyed.load());
}

} // namespace viewer
