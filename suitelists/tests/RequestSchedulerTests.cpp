/*
 * Drives RequestScheduler from a single thread, with the test playing both the list that asks and
 * the worker that answers. A request names a folder, a queue and a range; it stays pending until a
 * round switches to the folder and takes the range, and then each queue's two walks are marked
 * done. The tests read the state between these steps to see when the worker is woken, when it must
 * drop its item and what it may still accept. Ranges are written as first, last, first visible,
 * last visible and an extra value.
 */
#include "suitelists/RequestScheduler.h"

#include "TempEnv.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace content;

using namespace suitelists;

namespace {

using suitelists::QueueRange;
using suitelists::RequestScheduler;

constexpr int kSmall = 1;
constexpr int kLarge = 3;

class RequestSchedulerTest : public glimmora::test::TempEnvTest {
protected:
    // Creates the directory if needed and takes over the reference that the manager returns.
    // Calling it twice with one name gives two folder objects for the same path, which the wake
    // test relies on.
    ContentRefPtr<CZPFolder> Folder(const char* name)
    {
        const std::filesystem::path path = tempDir() / name;
        std::filesystem::create_directories(path);
        return ContentRefPtr<CZPFolder>::Adopt(m_contents.CreateFolderForPath(win32::FromUtf8(path.string()).c_str()));
    }
    // What the worker does with a round: takes the folder and every range, and walks them all.
    void WorkThrough()
    {
        // The round comes first because it tells whether another folder was asked for; until
        // SwitchFolder runs, CurrentFolder still gives the old one.
        if (m_scheduler.BeginRound().switching)
            m_scheduler.SwitchFolder();
        for (int queue = 0; queue < RequestScheduler::kQueueCount; ++queue) {
            // Taken before the marks are set, so that they stand for the range just taken.
            m_scheduler.TakeRequest(queue);
            m_scheduler.SetDone(queue, 0, true);
            m_scheduler.SetDone(queue, 1, true);
        }
        // Closes the round, after which WaitUntilIdle(0) can report an idle worker.
        m_scheduler.Ended();
    }

    ContentManager m_contents;
    RequestScheduler m_scheduler;
};

TEST_F(RequestSchedulerTest, ARequestWakesTheWorkerOnlyWhenSomethingIsLeftToDo)
{
    auto photos = Folder("photos");
    ASSERT_TRUE(photos);
    EXPECT_TRUE(m_scheduler.Request(photos.Get(), kSmall, { 0, 9, 0, 3, 1 }, false)) << "a new folder";
    WorkThrough();
    EXPECT_TRUE(m_scheduler.WaitUntilIdle(0));

    struct Case {
        const char* name;
        int queue;
        QueueRange range;
        bool force;
        bool wakes;
    };
    // The cases share one scheduler and run in order, each starting from the range the earlier
    // ones left. Force overrides an unchanged range, but not a queue number outside the valid
    // ones.
    const Case cases[] = {
        { "the same range", kSmall, { 0, 9, 0, 3, 1 }, false, false },
        { "only its extra value changed", kSmall, { 0, 9, 0, 3, 7 }, false, false },
        { "forced", kSmall, { 0, 9, 0, 3, 1 }, true, true },
        { "one more visible", kSmall, { 0, 9, 0, 4, 1 }, false, true },
        { "another queue", kLarge, { 0, 9, 0, 3, 1 }, false, true },
        { "past the last queue", RequestScheduler::kQueueCount, { 0, 9, 0, 3, 1 }, true, false },
        { "before the first queue", -1, { 0, 9, 0, 3, 1 }, true, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_scheduler.Request(photos.Get(), c.queue, c.range, c.force), c.wakes) << c.name;
        // A wait of 0 only asks for the state: a request that wakes the worker leaves it not idle
        // until the round is worked through.
        EXPECT_EQ(m_scheduler.WaitUntilIdle(0), !c.wakes) << c.name;
        WorkThrough();
    }
    // A number that is no queue yields an empty range starting at -1 instead of another queue's
    // data.
    EXPECT_EQ(m_scheduler.Requested(RequestScheduler::kQueueCount).first, -1);

    // A walk left undone wakes the worker for the same range.
    m_scheduler.SetDone(kSmall, 1, false);
    EXPECT_TRUE(m_scheduler.Request(photos.Get(), kSmall, { 0, 9, 0, 3, 1 }, false));
    WorkThrough();

    // Another object of the same path is another folder: its thumbnails live on its own items.
    auto again = Folder("photos");
    // The first folder is still held here, so the range and path are equal and only the object
    // differs.
    EXPECT_TRUE(m_scheduler.Request(again.Get(), kSmall, { 0, 9, 0, 3, 1 }, false));
    EXPECT_TRUE(m_scheduler.HasNext());
    EXPECT_EQ(m_scheduler.ShownFolder().Get(), again.Get()) << "the list shows what it asked for";
    EXPECT_EQ(m_scheduler.CurrentFolder().Get(), photos.Get()) << "until the worker takes it";
    WorkThrough();
    EXPECT_EQ(m_scheduler.CurrentFolder().Get(), again.Get());
    EXPECT_FALSE(m_scheduler.HasNext());
}

TEST_F(RequestSchedulerTest, TheWorkerDropsItsItemWhenItsQueueOrFolderMovesOn)
{
    auto photos = Folder("photos");
    m_scheduler.Start();
    // Both queues ask for the same folder before the worker has taken anything, so one round
    // serves both.
    m_scheduler.Request(photos.Get(), kSmall, { 0, 9, 0, 3, 0 }, false);
    m_scheduler.Request(photos.Get(), kLarge, { 0, 9, 0, 3, 0 }, false);
    EXPECT_TRUE(m_scheduler.Interrupted(kSmall)) << "the folder is not taken yet";
    WorkThrough();
    EXPECT_FALSE(m_scheduler.Interrupted(kSmall));
    EXPECT_FALSE(m_scheduler.Interrupted(kLarge));

    // The range moves from 0-9 to 2-11 within the same folder, so only this queue has something
    // new to take.
    m_scheduler.Request(photos.Get(), kSmall, { 2, 11, 2, 5, 0 }, false);
    EXPECT_TRUE(m_scheduler.Interrupted(kSmall));
    EXPECT_FALSE(m_scheduler.Interrupted(kLarge)) << "another queue's range goes on";
    EXPECT_TRUE(m_scheduler.RequestChanged(kSmall));
    // Taking this one range is enough to go on; no new round is needed because the folder has not
    // changed.
    m_scheduler.TakeRequest(kSmall);
    EXPECT_FALSE(m_scheduler.Interrupted(kSmall));
    EXPECT_FALSE(m_scheduler.IsDone(kSmall, 0)) << "a new range is walked again";
    EXPECT_FALSE(m_scheduler.IsDone(kSmall, 1));
    EXPECT_TRUE(m_scheduler.IsDone(kLarge, 1));

    // New settings drop every queue's item until the worker starts a walk again.
    m_scheduler.AbortAndWake();
    EXPECT_TRUE(m_scheduler.Interrupted(kLarge));
    EXPECT_FALSE(m_scheduler.IsDone(kLarge, 0));
    // Lifts the interruption without a new request, since the folder and ranges are still the ones
    // taken.
    m_scheduler.ClearAbort();
    EXPECT_FALSE(m_scheduler.Interrupted(kLarge));

    auto other = Folder("other");
    // Only the small queue asks, yet the large one is interrupted too, because a change of folder
    // concerns every queue.
    m_scheduler.Request(other.Get(), kSmall, { 0, 9, 0, 3, 0 }, false);
    EXPECT_TRUE(m_scheduler.Interrupted(kLarge)) << "the whole folder is left";
    WorkThrough();
    // The first stop reports true and leaves the queues interrupted even though their work was
    // finished.
    EXPECT_TRUE(m_scheduler.Stop());
    EXPECT_TRUE(m_scheduler.Interrupted(kSmall));
    EXPECT_FALSE(m_scheduler.Stop()) << "stopped once";
}

TEST_F(RequestSchedulerTest, VisibleIsTheInclusiveVisibleRangeTakenByTheWorker)
{
    auto photos = Folder("photos");
    // Items 0 to 9 are wanted and 3 to 5 of them are visible.
    m_scheduler.Request(photos.Get(), kSmall, { 0, 9, 3, 5, 0 }, false);
    EXPECT_FALSE(m_scheduler.IsVisible(kSmall, 4)) << "not taken yet";
    WorkThrough();
    struct Case {
        int index;
        bool visible;
    };
    // Probes both ends and the first index beyond each.
    for (const Case& c : { Case { 2, false }, Case { 3, true }, Case { 5, true }, Case { 6, false } })
        EXPECT_EQ(m_scheduler.IsVisible(kSmall, c.index), c.visible) << c.index;
    // A first visible index of -1 means that nothing is visible, so item 0 is refused although it
    // lies below the last index 5.
    m_scheduler.Request(photos.Get(), kSmall, { 0, 9, -1, 5, 0 }, false);
    WorkThrough();
    EXPECT_FALSE(m_scheduler.IsVisible(kSmall, 0)) << "no visible range";
}

TEST_F(RequestSchedulerTest, RecordsAreReadAheadOnlyBeforeTheFirstFolderAndNothingAfterClosing)
{
    // An empty path is refused and leaves nothing to prepare.
    EXPECT_FALSE(m_scheduler.Prepare(u""));
    EXPECT_TRUE(m_scheduler.Prepare(u"/photos"));
    EXPECT_FALSE(m_scheduler.WaitUntilIdle(0)) << "the worker is woken for it";
    // The round hands over the path alone; no folder was requested, so there is none to switch to.
    const RequestScheduler::Round round = m_scheduler.BeginRound();
    EXPECT_EQ(round.prepare, u"/photos");
    EXPECT_FALSE(round.switching);
    EXPECT_TRUE(m_scheduler.BeginRound().prepare.empty()) << "taken once";
    m_scheduler.Ended();

    auto photos = Folder("photos");
    m_scheduler.Request(photos.Get(), kSmall, { 0, 9, 0, 3, 0 }, false);
    // Refused as soon as the request is made, even before the worker has taken the folder.
    EXPECT_FALSE(m_scheduler.Prepare(u"/photos")) << "a folder is asked for";
    WorkThrough();
    EXPECT_FALSE(m_scheduler.Prepare(u"/photos")) << "a folder is in view";

    m_scheduler.Close();
    // A changed range and force would each wake an open scheduler; after closing neither does.
    EXPECT_FALSE(m_scheduler.Request(photos.Get(), kSmall, { 0, 9, 0, 4, 0 }, true));
    m_scheduler.Wake();
    EXPECT_TRUE(m_scheduler.WaitUntilIdle(0)) << "a closed, stopped worker is not woken";
}

} // namespace

namespace {

// The loader's five queues are 0 to 4; any other number is no queue.
TEST_F(RequestSchedulerTest, TheQueuesAreZeroToFour)
{
    // The queue numbers are literal here, so a changed kQueueCount fails this test, while the
    // cases written with the constant would move along with it.
    auto photos = Folder("photos");
    ASSERT_TRUE(photos);
    EXPECT_TRUE(m_scheduler.Request(photos.Get(), 4, { 0, 9, 0, 3, 1 }, false));
    EXPECT_EQ(m_scheduler.Requested(4).last, 9);
    WorkThrough();
    // Force does not help a number past the last queue, and its range reads back as -1.
    EXPECT_FALSE(m_scheduler.Request(photos.Get(), 5, { 0, 9, 0, 3, 1 }, true));
    EXPECT_EQ(m_scheduler.Requested(5).last, -1);
    // Marking a queue that does not exist has no effect, so it still reads as not done.
    m_scheduler.SetDone(5, 1, true);
    EXPECT_FALSE(m_scheduler.IsDone(5, 1));
}

} // namespace
