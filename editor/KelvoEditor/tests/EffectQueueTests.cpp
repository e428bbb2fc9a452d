#include "EditorTestSupport.h"
#include "Effect/CBaseEffectFunction.h"
#include "Effect/CEffectJob.h"
#include "EffectQueue.h"
#include "ltkrn.h"
#include "workspace/CSurface.h"
#include "workspace/CWorkspace.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace editor::test {
namespace {

// Counts its runs. Held until released, it then checks its progress (a cancel stops it there);
// held until cancelled, it keeps checking.
class GateEffect : public CStateEffectFunction {
public:
    enum class Hold { None, UntilReleased, UntilCancelled };
    GateEffect(CWorkspace* workspace, Hold hold)
        : CStateEffectFunction(workspace, u"gate")
        , m_hold(hold)
    {
    }
    int ApplyEffect(const imaging::PixelBuffer&, const imaging::Progress& progress) override
    {
        ++runs;
        std::unique_lock<std::mutex> hold(m_lock);
        m_reached = true;
        m_wake.notify_all();
        if (m_hold == Hold::UntilReleased)
            m_wake.wait(hold, [this] { return m_released; });
        hold.unlock();
        while (m_hold == Hold::UntilCancelled) {
            if (!progress.Report(10))
                return LTERR_USER_ABORT;
            std::this_thread::yield();
        }
        return progress.Report(100) ? LT_SUCCESS : LTERR_USER_ABORT;
    }
    void WaitReached()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_wake.wait(hold, [this] { return m_reached; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_released = true;
        m_wake.notify_all();
    }

    std::atomic<int> runs { 0 };

private:
    Hold m_hold;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_reached { false };
    bool m_released { false };
};
using Hold = GateEffect::Hold;

class EffectQueueTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        auto image = std::make_unique<CSurface>(16, 12);
        image->Fill(0xFF204060);
        ASSERT_TRUE(m_canvas->OpenImage(u"/photos/q.jpg", std::move(image)));
    }
    std::shared_ptr<CEffectJob> Job(const std::shared_ptr<GateEffect>& effect)
    {
        return CEffectJob::Prepare(m_canvas, effect);
    }

    std::shared_ptr<CWorkspace> m_canvas { std::make_shared<CWorkspace>() };
};

TEST_F(EffectQueueTest, OfABurstWhileAPreviewRunsOnlyTheNewestIsComputed)
{
    std::atomic<int> finished { 0 };
    EffectQueue queue([&finished] { ++finished; });
    auto running = std::make_shared<GateEffect>(m_canvas.get(), Hold::UntilReleased);
    auto first = Job(running);
    ASSERT_TRUE(queue.Queue(first));
    running->WaitReached();

    std::vector<std::shared_ptr<GateEffect>> burst;
    std::vector<std::shared_ptr<CEffectJob>> jobs;
    for (int i = 0; i < 9; ++i) {
        burst.push_back(std::make_shared<GateEffect>(m_canvas.get(), Hold::None));
        jobs.push_back(Job(burst.back()));
        ASSERT_TRUE(queue.Queue(jobs.back()));
    }
    // The running preview was asked to stop by the first newer request; it stops at its next
    // progress check.
    EXPECT_TRUE(first->IsCancelled());
    running->Release();
    queue.WaitIdle();

    for (size_t i = 0; i + 1 < burst.size(); ++i) {
        EXPECT_EQ(burst[i]->runs.load(), 0) << i;
        EXPECT_TRUE(jobs[i]->IsCancelled()) << i;
    }
    EXPECT_EQ(burst.back()->runs.load(), 1);
    EXPECT_EQ(queue.TakeFinished(), jobs.back());
    EXPECT_EQ(queue.TakeFinished(), nullptr) << "taken once";
    // The worker tells after it went idle; once joined it has told all it will.
    queue.Stop();
    EXPECT_EQ(finished.load(), 1) << "the stopped preview finished nothing";
}

TEST_F(EffectQueueTest, StoppingCancelsTheRunningPreviewAndJoinsWithoutWaitingForIt)
{
    EffectQueue queue;
    auto running = std::make_shared<GateEffect>(m_canvas.get(), Hold::UntilCancelled);
    auto job = Job(running);
    ASSERT_TRUE(queue.Queue(job));
    running->WaitReached();
    // Only the cancel lets the effect end, so a join that did not cancel would
    // never return.
    queue.Stop();
    EXPECT_TRUE(job->IsCancelled());
    EXPECT_FALSE(queue.IsRunning());
    EXPECT_EQ(queue.TakeFinished(), nullptr);

    // A stopped queue drops what it is given, unrun.
    auto late = std::make_shared<GateEffect>(m_canvas.get(), Hold::None);
    auto dropped = Job(late);
    EXPECT_FALSE(queue.Queue(dropped));
    EXPECT_TRUE(dropped->IsCancelled());
    EXPECT_EQ(late->runs.load(), 0);
    EXPECT_FALSE(queue.Queue(nullptr));
}

TEST_F(EffectQueueTest, ANewerJobMakesAFinishedOneStaleAndCancelAllStopsTheRunningOne)
{
    EffectQueue queue;
    auto done = std::make_shared<GateEffect>(m_canvas.get(), Hold::None);
    ASSERT_TRUE(queue.Queue(Job(done)));
    queue.WaitIdle();
    auto running = std::make_shared<GateEffect>(m_canvas.get(), Hold::UntilCancelled);
    auto job = Job(running);
    // A newer job makes the uncommitted older result stale.
    ASSERT_TRUE(queue.Queue(job));
    running->WaitReached();
    EXPECT_EQ(queue.GetActiveJob(), job);
    queue.CancelAll();
    EXPECT_EQ(queue.GetActiveJob(), nullptr);
    queue.WaitIdle();
    EXPECT_EQ(queue.TakeFinished(), nullptr);
    EXPECT_EQ(done->runs.load(), 1);
}

} // namespace
} // namespace editor::test
