/*
 * Checks how recent paths travel from an in-memory queue to the table, and how the table is
 * trimmed, renamed and cleared. Enqueue only queues until a batch is full; Contains, GetList and
 * closing write what is waiting. Count and QueuedCount show the two sides apart, and StoredRows
 * reads the file through its own connection. Paths are matched without regard to ASCII case, and
 * the newest spelling is kept.
 */
#include "LocalDbTestSupport.h"

#include "suite/db/MruDb.h"

#include <gtest/gtest.h>

#include <string>

using namespace suite;

namespace {

// PathNo(7) is "/Photos/7.JPG". The digits go through a filesystem path only to become UTF-16.
std::u16string PathNo(int i)
{
    return u"/Photos/" + std::filesystem::path(std::to_string(i)).u16string() + u".JPG";
}

class MruDbTest : public LocalDbTest {
protected:
    // Paths still waiting in a queue are not counted, as this reads the file and not the object.
    int StoredRows() { return std::stoi(QueryText("zpmru_01.db", "select count(*) from mrutable")); }
};

TEST_F(MruDbTest, FiftyQueuedPathsWaitAndTheFiftyFirstWritesThemAll)
{
    MruDb mru;
    ASSERT_TRUE(mru.Open());
    // The remainder makes the last of the fifty adds repeat path 0, so the queue holds 50 entries
    // but 49 different paths. Repeats are not merged while they wait.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(mru.Enqueue(PathNo(i % 49)));
    EXPECT_EQ(mru.Count(), 0);
    EXPECT_EQ(mru.QueuedCount(), 50u);

    // With this one 51 entries are written, which make 50 rows because path 0 occurs twice.
    ASSERT_TRUE(mru.Enqueue(PathNo(49)));
    // The writer takes the batch before it answers the count.
    EXPECT_EQ(mru.Count(), 50);
    EXPECT_EQ(mru.QueuedCount(), 0u);
    // Each path once, the one recorded again at its latest place.
    const std::vector<StoredPath> paths = mru.GetList();
    ASSERT_EQ(paths.size(), 50u);
    EXPECT_EQ(paths[0].path, PathNo(49));
    // Path 0 was recorded again after path 48, so it stands between 49 and 48 and not at the end.
    EXPECT_EQ(paths[1].path, PathNo(0));
    EXPECT_EQ(paths[2].path, PathNo(48));
}

TEST_F(MruDbTest, ListingWritesTheQueueFirstAndARecordedPathMovesToTheTop)
{
    MruDb mru;
    mru.Enqueue(u"/a.jpg");
    mru.Enqueue(u"/b.jpg");
    mru.Enqueue(u"/A.JPG");
    const std::vector<StoredPath> paths = mru.GetList();
    ASSERT_EQ(paths.size(), 2u);
    // The newest spelling of a path.
    EXPECT_EQ(paths[0].path, u"/A.JPG");
    EXPECT_EQ(paths[1].path, u"/b.jpg");
}

TEST_F(MruDbTest, TheTableIsTrimmedToTheNewestTwoHundred)
{
    struct Case {
        int recorded;
        int left;
    };
    // For 201 paths the oldest, number 0, is dropped and number 1 becomes the last; for 230 the
    // last is number 30. Path 0 survives only when nothing had to be trimmed.
    for (const Case c : { Case { 200, 200 }, Case { 201, 200 }, Case { 230, 200 } }) {
        SCOPED_TRACE(c.recorded);
        {
            MruDb mru;
            mru.Clear();
            for (int i = 0; i < c.recorded; ++i)
                ASSERT_TRUE(mru.Enqueue(PathNo(i)));
            // Contains writes the queue and trims.
            EXPECT_TRUE(mru.Contains(PathNo(c.recorded - 1)));
            EXPECT_EQ(mru.Count(), c.left);
            EXPECT_EQ(mru.Contains(PathNo(0)), c.recorded == c.left);
            const std::vector<StoredPath> paths = mru.GetList();
            ASSERT_EQ(paths.size(), size_t(c.left));
            EXPECT_EQ(paths.front().path, PathNo(c.recorded - 1));
            EXPECT_EQ(paths.back().path, PathNo(c.recorded - c.left));
        }
        EXPECT_EQ(StoredRows(), c.left);
    }
}

TEST_F(MruDbTest, ClosingWritesWhatIsQueued)
{
    struct Case {
        const char* name;
        int queued;
        bool writerRunning;
    };
    const Case cases[] = {
        { "ten queued, no writer yet", 10, false },
        { "ten queued, writer idle", 10, true },
        { "a batch and more in flight", 120, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            MruDb mru;
            mru.Clear();
            // Closing after Clear makes the adds below start on a closed database, so destruction
            // has to open it to write them.
            if (!c.writerRunning)
                mru.Close();
            for (int i = 0; i < c.queued; ++i)
                mru.Enqueue(PathNo(i));
            // Destruction closes.
        }
        EXPECT_EQ(StoredRows(), c.queued);
        // The count alone would not show the order: the last path queued must also be the newest
        // row.
        EXPECT_EQ(QueryText("zpmru_01.db", "select path from mrutable order by idx desc limit 1"),
            Utf8(PathNo(c.queued - 1)));
    }
}

TEST_F(MruDbTest, AClosedDatabaseOpensAgainOnItsNextUse)
{
    MruDb mru;
    mru.Enqueue(u"/one.jpg");
    mru.Close();
    // Queued while the database is closed; the lookup below opens it again and writes the path
    // first.
    mru.Enqueue(u"/two.jpg");
    EXPECT_TRUE(mru.Contains(u"/ONE.jpg"));
    EXPECT_TRUE(mru.Contains(u"/two.jpg"));
    mru.Close();
    EXPECT_EQ(StoredRows(), 2);
}

TEST_F(MruDbTest, RenameAndRemoveFindPathsWhateverTheirAsciiCase)
{
    MruDb mru;
    mru.Enqueue(u"/Photos/Old.jpg");
    mru.Enqueue(u"/photos/other.jpg");
    // The failed rename still lets the queue be written, so the count that follows sees both
    // paths.
    EXPECT_FALSE(mru.Rename(u"/photos/none.jpg", u"/photos/x.jpg"));
    EXPECT_EQ(mru.Count(), 2);

    EXPECT_TRUE(mru.Rename(u"/PHOTOS/OLD.JPG", u"/Photos/New.jpg"));
    EXPECT_FALSE(mru.Contains(u"/photos/old.jpg"));
    EXPECT_TRUE(mru.Contains(u"/photos/NEW.jpg"));
    // The renamed path keeps its place.
    EXPECT_EQ(mru.GetList().back().path, u"/Photos/New.jpg");

    // Renaming onto a stored path leaves one row for it.
    EXPECT_TRUE(mru.Rename(u"/photos/new.jpg", u"/photos/other.jpg"));
    EXPECT_EQ(mru.Count(), 1);

    EXPECT_TRUE(mru.Remove(u"/Photos/Other.JPG"));
    EXPECT_EQ(mru.Count(), 0);
    mru.Enqueue(u"/a.jpg");
    mru.Enqueue(u"/b.jpg");
    mru.RemoveList({ u"/A.jpg", u"/b.JPG" });
    EXPECT_EQ(mru.Count(), 0);
}

TEST_F(MruDbTest, AnEmptyPathIsNeverRecorded)
{
    MruDb mru;
    mru.Enqueue(u"");
    mru.Enqueue(u"/kept.jpg");
    mru.Enqueue(u"");
    const std::vector<StoredPath> paths = mru.GetList();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].path, u"/kept.jpg");
    // Empty paths must not stay behind in the queue either, where they would count towards a
    // batch.
    EXPECT_EQ(mru.QueuedCount(), 0u);
    EXPECT_FALSE(mru.Contains(u""));
}

TEST_F(MruDbTest, ClearingEmptiesTheTableQueueIncluded)
{
    MruDb mru;
    // Sixty adds pass the batch limit of 51, so when Clear runs some paths may be written or on
    // their way while others still wait. None of them may turn up afterwards.
    for (int i = 0; i < 60; ++i)
        mru.Enqueue(PathNo(i));
    mru.Enqueue(u"/queued.jpg");
    mru.Clear();
    EXPECT_EQ(mru.QueuedCount(), 0u);
    EXPECT_EQ(mru.Count(), 0);
    EXPECT_TRUE(mru.GetList().empty());
    mru.Enqueue(u"/after.jpg");
    EXPECT_TRUE(mru.Contains(u"/after.jpg"));
    EXPECT_FALSE(mru.Contains(u"/queued.jpg"));
    mru.Close();
    // Only "/after.jpg" is left; a late write of the old batch would show here as extra rows.
    EXPECT_EQ(StoredRows(), 1);
}

} // namespace
