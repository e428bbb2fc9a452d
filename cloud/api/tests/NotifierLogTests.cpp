// The notifier's trace of thumbnail ends: one line when posted, one when handled, no more.

#include "CloudFixture.h"

#include "api/framework/ResponseNotifier.h"

#include "common/log/DebugLog.h"

#include <gtest/gtest.h>

#include <vector>

using namespace glimmora::test;

namespace {

std::vector<std::u16string> g_lines;

void Record(const std::u16string& text)
{
    g_lines.push_back(text);
}

class NotifierLogTest : public CloudTest {
protected:
    void SetUp() override
    {
        CloudTest::SetUp();
        glimmora::detail::ResetLogForTests();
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
    SetLogMask(kLogToMessageBox);
    ASSERT_TRUE(notifier.PostThumbnailDispatched(42));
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

} // namespace
