// Animated photos play on the window's own thread: frames come when the page's timer ticks
// and their delay has run out, never from another thread.

#include "BitmapFiles.h"
#include "TempEnv.h"
#include "imageview/page/CZPVAnimation.h"

#include <gtest/gtest.h>

namespace viewer {

using namespace bitmap_test;

namespace {

int64_t FakeNow(void* user)
{
    return *static_cast<int64_t*>(user);
}

LTBITMAP Filled(int w, int h, COLORREF c)
{
    LTBITMAP b;
    LtCreateBitmap(&b, TYPE_CONV, w, h, 24, ORDER_BGR, nullptr, TOP_LEFT);
    LtFillBitmap(&b, c);
    return b;
}

class AnimationTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override { CZPVAnimation::SetClockForTests(FakeNow, &m_now); }
    void TearDown() override { CZPVAnimation::SetClockForTests(nullptr, nullptr); }

    // Red for 300 ms, then green for 150 ms, played `loops` times (0: forever).
    std::filesystem::path WriteGif(int loops)
    {
        LTPAGELIST list;
        list.Width = 8;
        list.Height = 6;
        list.Loop = loops;
        list.Pages.push_back(Filled(8, 6, RGB(255, 0, 0)));
        list.Pages.back().DelayMs = 300;
        list.Pages.push_back(Filled(8, 6, RGB(0, 255, 0)));
        list.Pages.back().DelayMs = 150;
        const auto path = tempDir() / "anim.gif";
        EXPECT_EQ(LtSaveFilePages(U16(path).c_str(), &list, FILE_GIF, 8, 0, nullptr), LT_SUCCESS);
        return path;
    }

    int64_t m_now { 1000 };
};

TEST_F(AnimationTest, FramesAdvanceOnlyWhenTheirDelayHasRunOut)
{
    CZPVAnimation animation;
    ASSERT_TRUE(animation.Open(U16(WriteGif(0))));
    EXPECT_EQ(animation.Width(), 8);
    EXPECT_EQ(animation.Height(), 6);
    EXPECT_EQ(animation.FrameIndex(), 0);
    // The red frame's delay runs: ticks change nothing.
    m_now += 299;
    EXPECT_FALSE(animation.Tick());
    EXPECT_EQ(animation.FrameIndex(), 0);
    m_now += 1;
    EXPECT_TRUE(animation.Tick());
    EXPECT_EQ(animation.FrameIndex(), 1);
    m_now += 150;
    EXPECT_TRUE(animation.Tick());
    EXPECT_EQ(animation.FrameIndex(), 0);
    EXPECT_FALSE(animation.HasEnded());
}

TEST_F(AnimationTest, AStillPictureIsNoAnimation)
{
    const auto path = tempDir() / "still.gif";
    LTBITMAP still = Filled(4, 4, RGB(0, 0, 255));
    ASSERT_TRUE(Write(path, still, FILE_GIF, 8));
    CZPVAnimation animation;
    EXPECT_FALSE(animation.Open(U16(path)));
    EXPECT_FALSE(animation.Tick());
    EXPECT_FALSE(animation.Open(u"/no/such/file.gif"));
}

} // namespace

} // namespace viewer
