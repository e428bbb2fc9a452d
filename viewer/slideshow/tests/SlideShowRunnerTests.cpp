#include "SlideshowTestSupport.h"

#include "slideshow/page/SlideShowRunner.h"
#include "slideshow/photos/SlidePhotoList.h"

#include "TempEnv.h"
#include "gdiplus.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace viewer {

using namespace slideshow;
namespace fs = std::filesystem;

namespace {

class RunnerTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        ClearSlidePhotos();
        CLSID png {};
        ASSERT_TRUE(slidetest::EncoderFor(u"image/png", &png));
        const Gdiplus::Color colours[] = { Gdiplus::Color(255, 220, 40, 40), Gdiplus::Color(255, 40, 200, 60),
            Gdiplus::Color(255, 40, 60, 220) };
        for (int i = 1; i <= 3; ++i) {
            Gdiplus::Bitmap b(32, 24, Gdiplus::PixelFormat32bppARGB);
            {
                Gdiplus::Graphics g(&b);
                Gdiplus::SolidBrush brush(colours[i - 1]);
                g.FillRectangle(&brush, 0, 0, 32, 24);
            }
            const std::u16string path = win32::FromUtf8((tempDir() / (std::to_string(i) + ".png")).string());
            ASSERT_EQ(b.Save(path.c_str(), &png), Gdiplus::Ok);
            photos.push_back(path);
        }
    }
    void TearDown() override { ClearSlidePhotos(); }

    SlideShowRunner::StartInfo Info(int themeId = 10, int start = 1)
    {
        SlideShowRunner::StartInfo info;
        info.photos = photos;
        info.themeId = themeId;
        info.startIndex = start;
        info.framesPerPhoto = 1;
        info.width = 64;
        info.height = 48;
        return info;
    }
    // Waits (a safety time-out only) until the runner has drawn `n` more frames. An OpenGL theme's
    // first frame loads all its art and photos: on a loaded machine under the sanitizers that
    // took more than 20 seconds.
    bool WaitFrames(int n)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        const int target = m_frames + n;
        return m_changed.wait_for(lock, std::chrono::seconds(90), [&] { return m_frames >= target; });
    }
    void OnFrame()
    {
        {
            std::lock_guard<std::mutex> g(m_lock);
            ++m_frames;
        }
        m_changed.notify_all();
    }

    std::vector<std::u16string> photos;
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_frames { 0 };
};

TEST(SlideShowRunnerTables, ThemeIndicesAndFramesPerPhoto)
{
    const int ids[] = { 10, 11, 12, 14, 13, 15, 8, 9, 7, 6, 2 };
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(SlideShowRunner::ThemeIdForIndex(i), ids[i]) << i;
    EXPECT_EQ(SlideShowRunner::ThemeIdForIndex(11), 10);
    EXPECT_EQ(SlideShowRunner::ThemeIdForIndex(-1), 10);
    struct Case {
        int seconds, frames;
    };
    for (Case c : { Case { 1, 30 }, Case { 3, 90 }, Case { 5, 151 }, Case { 30, 909 } })
        EXPECT_EQ(SlideShowRunner::FramesPerPhotoFor(c.seconds), c.frames) << c.seconds;
}

TEST_F(RunnerTest, AFolderWithoutPhotosStartsNoThread)
{
    SlideShowRunner runner(nullptr);
    SlideShowRunner::StartInfo info = Info();
    info.photos = { u"/p/a.txt", u"/p/b.raw" };
    EXPECT_FALSE(runner.Start(info));
    EXPECT_FALSE(runner.IsRunning());
    info = Info();
    info.width = 0;
    EXPECT_FALSE(runner.Start(info));
}

TEST_F(RunnerTest, DrawsFramesThatTheUiThreadCopies)
{
    SlideShowRunner runner([this] { OnFrame(); });
    ASSERT_TRUE(runner.Start(Info()));
    ASSERT_TRUE(WaitFrames(3));
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(runner.CopyFrame(pixels, w, h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(pixels.size(), 64u * 48 * 4);
    EXPECT_EQ(runner.RunningThemeId(), 10);
    runner.Stop();
    EXPECT_FALSE(runner.IsRunning());
    EXPECT_EQ(GetSlidePhotoCount(), 3);
}

TEST_F(RunnerTest, TheFramesPerPhotoHoldTheFirstPhoto)
{
    SlideShowRunner runner([this] { OnFrame(); });
    SlideShowRunner::StartInfo info = Info();
    info.framesPerPhoto = SlideShowRunner::FramesPerPhotoFor(30);
    ASSERT_TRUE(runner.Start(info));
    ASSERT_TRUE(WaitFrames(26));
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(runner.CopyFrame(pixels, w, h));
    const uint8_t* centre = pixels.data() + (static_cast<size_t>(h / 2) * w + w / 2) * 4;
    EXPECT_EQ(centre[2], 220);
    EXPECT_EQ(centre[1], 40);
}

TEST_F(RunnerTest, ARestartEndsTheRunningShowFirst)
{
    SlideShowRunner runner([this] { OnFrame(); });
    ASSERT_TRUE(runner.Start(Info()));
    ASSERT_TRUE(WaitFrames(1));
    // The second start joins the first thread before its own begins: never two drawers.
    ASSERT_TRUE(runner.Start(Info(13)));
    ASSERT_TRUE(WaitFrames(2));
    EXPECT_EQ(runner.RunningThemeId(), 13);
}

TEST_F(RunnerTest, APausedShowResumesAndStopsWhilePaused)
{
    SlideShowRunner runner([this] { OnFrame(); });
    ASSERT_TRUE(runner.Start(Info()));
    ASSERT_TRUE(WaitFrames(1));
    runner.SetPaused(true);
    EXPECT_TRUE(runner.IsPaused());
    runner.SetPaused(false);
    ASSERT_TRUE(WaitFrames(2));
    runner.SetPaused(true);
    runner.Stop(); // a paused thread wakes for the stop
    EXPECT_FALSE(runner.IsRunning());
}

TEST_F(RunnerTest, TheStartIndexIsKeptInRange)
{
    struct Case {
        int start, position;
    };
    for (Case c : { Case { 2, 2 }, Case { 3, 3 }, Case { 4, 1 }, Case { 0, 1 }, Case { -5, 1 } }) {
        SCOPED_TRACE(c.start);
        SlideShowRunner runner([this] { OnFrame(); });
        ASSERT_TRUE(runner.Start(Info(10, c.start)));
        ASSERT_TRUE(WaitFrames(1));
        runner.Stop();
        EXPECT_EQ(GetSlidePhotoIndex(), c.position);
        EXPECT_EQ(runner.RunningThemeId(), 10);
    }
}

// Where no OpenGL context can be made, an OpenGL theme's show plays Dissolve over the same photos;
// a 2D theme keeps its own.
TEST_F(RunnerTest, WithoutAContextAnOpenGlThemePlaysDissolve)
{
    slidetest::NoGlContexts noGl;
    struct Case {
        int asked, played;
    };
    for (Case c : { Case { 2, 10 }, Case { 6, 10 }, Case { 7, 10 }, Case { 8, 10 }, Case { 9, 10 }, Case { 13, 13 } }) {
        SCOPED_TRACE(c.asked);
        SlideShowRunner runner([this] { OnFrame(); });
        SlideShowRunner::StartInfo info = Info(c.asked);
        info.framesPerPhoto = 30; // red is held long after it has come in
        ASSERT_TRUE(runner.Start(info));
        ASSERT_TRUE(WaitFrames(20));
        runner.Stop();
        EXPECT_EQ(runner.RunningThemeId(), c.played);
        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
        ASSERT_TRUE(runner.CopyFrame(pixels, w, h));
        ASSERT_EQ(w, 64);
        // By the twentieth frame the first photo (red) has come in, not a black frame.
        const uint8_t* centre = pixels.data() + (24 * 64 + 32) * 4;
        EXPECT_GT(centre[2], 150);
        EXPECT_LT(centre[1], 90);
    }
}

TEST_F(RunnerTest, GlThemesRunOnAnOffscreenContextOfTheOutputSize)
{
    for (int id : { 2, 6, 7, 8, 9 }) {
        SCOPED_TRACE(id);
        SlideShowRunner runner([this] { OnFrame(); });
        ASSERT_TRUE(runner.Start(Info(id)));
        ASSERT_TRUE(WaitFrames(2));
        runner.Stop();
        EXPECT_EQ(runner.RunningThemeId(), id);
        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
        ASSERT_TRUE(runner.CopyFrame(pixels, w, h));
        EXPECT_EQ(w, 64);
        EXPECT_EQ(h, 48);
        if (id == 8) {
            // Origami opens with photos 1 and 2 side by side: red on the left, green on the right.
            const uint8_t* left = pixels.data() + (24 * 64 + 16) * 4;
            const uint8_t* right = pixels.data() + (24 * 64 + 48) * 4;
            EXPECT_GT(left[2], 150);
            EXPECT_LT(left[1], 90);
            EXPECT_GT(right[1], 150);
            EXPECT_LT(right[2], 90);
        }
    }
}

// A context made and warmed ahead is taken by the next show of its size, whatever its theme;
// another size, a 2D theme's preparation or none start cold.
TEST_F(RunnerTest, APreparedContextIsTakenByTheNextShowOfItsSize)
{
    struct Case {
        const char* name;
        int preparedTheme, preparedWidth, preparedHeight;
        int shownTheme;
        bool warm;
    };
    const Case cases[] = {
        { "same theme and size", 9, 64, 48, 9, true },
        { "another OpenGL theme", 8, 64, 48, 9, true },
        { "narrower", 9, 63, 48, 9, false },
        { "lower", 9, 64, 47, 9, false },
        { "not prepared", 0, 0, 0, 9, false },
        { "a 2D theme prepares nothing", 13, 64, 48, 9, false },
        { "a 2D show takes no context", 9, 64, 48, 13, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlideShowRunner runner([this] { OnFrame(); });
        if (c.preparedTheme != 0)
            runner.Prepare(c.preparedTheme, c.preparedWidth, c.preparedHeight);
        ASSERT_TRUE(runner.Start(Info(c.shownTheme)));
        ASSERT_TRUE(WaitFrames(2));
        EXPECT_EQ(runner.StartedWarm(), c.warm);
        EXPECT_EQ(runner.RunningThemeId(), c.shownTheme);
        runner.Stop();
        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
        ASSERT_TRUE(runner.CopyFrame(pixels, w, h));
        EXPECT_EQ(w, 64);
        EXPECT_EQ(h, 48);
    }
}

// A show leaves its context to the next show of its size (a restart with another theme, after a
// save); a show of another size makes its own.
TEST_F(RunnerTest, AShowLeavesItsContextToTheNextShowOfItsSize)
{
    SlideShowRunner runner([this] { OnFrame(); });
    ASSERT_TRUE(runner.Start(Info(9)));
    ASSERT_TRUE(WaitFrames(1));
    EXPECT_FALSE(runner.StartedWarm());
    ASSERT_TRUE(runner.Start(Info(8)));
    ASSERT_TRUE(WaitFrames(1));
    EXPECT_TRUE(runner.StartedWarm());
    EXPECT_EQ(runner.RunningThemeId(), 8);
    SlideShowRunner::StartInfo larger = Info(8);
    larger.width = 80;
    ASSERT_TRUE(runner.Start(larger));
    ASSERT_TRUE(WaitFrames(1));
    EXPECT_FALSE(runner.StartedWarm());
    runner.Stop();
    runner.DropWarmContext();
    ASSERT_TRUE(runner.Start(larger));
    ASSERT_TRUE(WaitFrames(1));
    EXPECT_FALSE(runner.StartedWarm()) << "dropped";
}

// Where no context can be made, preparing makes nothing and the prepared OpenGL theme's show
// plays Dissolve; once contexts can be made again, the same preparation is made.
TEST_F(RunnerTest, WithoutAContextPreparingMakesNothingAndTheShowPlaysDissolve)
{
    SlideShowRunner runner([this] { OnFrame(); });
    {
        slidetest::NoGlContexts noGl;
        runner.Prepare(9, 64, 48);
        ASSERT_TRUE(runner.Start(Info(9)));
        ASSERT_TRUE(WaitFrames(2));
        runner.Stop();
        EXPECT_EQ(runner.RunningThemeId(), 10);
        EXPECT_FALSE(runner.StartedWarm());
    }
    runner.Prepare(9, 64, 48);
    ASSERT_TRUE(runner.Start(Info(9)));
    ASSERT_TRUE(WaitFrames(2));
    runner.Stop();
    EXPECT_EQ(runner.RunningThemeId(), 9);
    EXPECT_TRUE(runner.StartedWarm());
}

} // namespace

} // namespace viewer
