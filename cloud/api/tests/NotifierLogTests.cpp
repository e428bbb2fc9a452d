// The notifier's trace of thumbnail ends: one line when posted, one when handled, no more.

#include "CloudFixture.h"

#include "api/framework/Communicator.h"
#include "api/framework/ResponseEventImpl.h"
#include "api/framework/ResponseNotifier.h"
#include "api/transfer/FileTransferMgr.h"
#include "api/transfer/ThumbnailDownloadPool.h"

#include "common/log/DebugLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include <Poco/NotificationQueue.h>

using namespace common;

using namespace cloud;

using namespace glimmora::test;

namespace {

std::mutex g_linesLock;
std::vector<std::u16string> g_lines;

// Pool threads write too.
void Record(const std::u16string& text)
{
    std::lock_guard lock(g_linesLock);
    g_lines.push_back(text);
}

// Counts under the lock because a pool thread may be appending while the test thread searches.
size_t LinesWith(const std::u16string& part)
{
    std::lock_guard lock(g_linesLock);
    return static_cast<size_t>(std::count_if(
        g_lines.begin(), g_lines.end(), [&](const std::u16string& line) { return line.find(part) != line.npos; }));
}

class NotifierLogTest : public CloudTest {
protected:
    void SetUp() override
    {
        CloudTest::SetUp();
        glimmora::detail::ResetLogForTests();
        // The list is file-wide, so lines from an earlier test would upset the exact counts.
        g_lines.clear();
        SetLogMessageBoxHandler(Record);
    }
    void TearDown() override
    {
        glimmora::detail::ResetLogForTests();
        SetLogMessageBoxHandler(nullptr);
        CloudTest::TearDown();
    }
};

TEST_F(NotifierLogTest, AThumbnailEndIsTracedWhenPostedAndWhenHandled)
{
    ResponseNotifier notifier;
    ASSERT_TRUE(notifier.EnsureWindow());
    // The mask goes on only after the window exists, so the two lines counted below come from the
    // post and its handling alone.
    SetLogMask(kLogToMessageBox);
    ASSERT_TRUE(notifier.PostThumbnailDispatched(42));
    // Posting writes the start line at once; the end line needs the message to be handled, which
    // happens in this pump.
    PumpOnce();
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_NE(g_lines[0].find(u"썸네일 다운로드 Dispatch 시작 id : 42"), std::u16string::npos);
    EXPECT_NE(g_lines[1].find(u"썸네일 다운로드 Dispatch 끝 id : 42"), std::u16string::npos);

    // With the log off nothing is written.
    SetLogMask(0);
    ASSERT_TRUE(notifier.PostThumbnailDispatched(43));
    PumpOnce();
    EXPECT_EQ(g_lines.size(), 2u);
}

// A thumbnail id whose item is gone is still announced, once, by the thread that took it.
TEST_F(NotifierLogTest, AThumbnailIdWithoutItsItemIsStillAnnouncedOnce)
{
    ResponseNotifier notifier;
    ASSERT_TRUE(notifier.EnsureWindow());
    ResponseEventImpl events;
    FileTransferMgr::SetSessionFactory({});
    ASSERT_TRUE(FileTransferMgr::GetInstance()->Init(&events, &notifier));
    SetLogMask(kLogToMessageBox);
    Poco::NotificationQueue queue;
    {
        ThumbnailDownloadPool pool(queue);
        ASSERT_TRUE(pool.Start());
        // The queue takes ownership of the notification, so the bare new is not leaked.
        queue.enqueueNotification(new SendNotification(77));
        // The end line appears only when this thread pumps the message posted from the pool, so a
        // plain sleep would never see it.
        ASSERT_TRUE(PumpUntil([] { return LinesWith(u"Dispatch 끝 id : 77") == 1; }));
        // The pool stops while the queue it refers to still exists; the queue is declared outside
        // this block for that reason.
        pool.Stop();
    }
    EXPECT_EQ(LinesWith(u"Dispatch 시작 id : 77"), 1u);
    SetLogMask(0);
    FileTransferMgr::GetInstance()->Uninit();
}

} // namespace
