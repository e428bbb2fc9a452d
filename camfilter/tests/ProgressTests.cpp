/*
 * Checks the percentages the camera filters report while they run, how a callback stops a run, and
 * how filters that draw random numbers depend on the clock. Runs work on small Picture buffers,
 * and a ProgressLog collects the reports for comparison with exact lists. The progress callback
 * and the filter clock are process-wide, so each test that installs one must take it out again
 * before it ends; ScopedProgress and the SeededTest fixture do this for the tests that use them.
 */
#include "camfilter/FilterRandom.h"
#include "TestImage.h"

#include <gtest/gtest.h>

#include <set>

namespace camfilter {
namespace {

using test::ParamsFor;
using test::Picture;
using test::ProgressLog;
using test::ScopedProgress;

// One filter run and the exact reports expected from it. The lists are compared whole, so a
// missing, repeated or reordered percentage fails the case.
struct ScheduleCase {
    const char* name;
    int32_t index;
    int32_t width, height;
    int32_t p1;
    std::vector<int32_t> reports;
};

std::vector<int32_t> Tenths()
{
    return { 10, 20, 30, 40, 50, 60, 70, 80, 90, 100 };
}

TEST(Progress, EachFilterReportsOnItsOwnSchedule)
{
    const ScheduleCase cases[] = {
        { "invert, by tenths, 100 before the last row", 40, 4, 100, 0, Tenths() },
        { "vanilla", 9, 3, 100, 0, Tenths() },
        { "chic", 37, 3, 100, 0, Tenths() },
        { "vintage", 36, 3, 100, 0, Tenths() },
        { "clear", 12, 3, 100, 0, Tenths() },
        { "cross process", 44, 3, 100, 0, Tenths() },
        { "bling glow, two halves", 13, 3, 100, 0, Tenths() },
        { "vivid focus, three thirds and the end", 35, 3, 100, 0, Tenths() },
        { "tile mosaic, bands of 15", 0, 3, 100, 15, { 20, 30, 50, 70, 100 } },
        { "local levels, by eighths", 47, 2, 800, 0, Tenths() },
        { "grey stretch makes no reports", 3, 3, 100, 0, {} },
        { "scatter makes no reports", 24, 3, 100, 0, {} },
        { "local levels on a short picture: only the ends", 47, 3, 7, 0, { 10, 100 } },
        { "vivid focus on a short picture: only the end", 35, 3, 9, 0, { 100 } },
    };
    for (const ScheduleCase& c : cases) {
        // The log is declared before the scope, so it is destroyed after it: the callback is
        // removed while the log it points to still exists.
        ProgressLog log;
        ScopedProgress scope(log);
        Picture in(c.width, c.height), out(c.width, c.height);
        in.FillPattern();
        CameraFilterParams params = ParamsFor(c.index, in, out, c.p1);
        EXPECT_EQ(RunCameraFilter(&params), kCameraFilterDone) << c.name;
        EXPECT_EQ(log.reports, c.reports) << c.name;
    }
}

TEST(Progress, ShortPicturesNeverDivideByZeroOrReportPast100)
{
    for (int32_t index = 0; index < kCameraFilterCount; ++index) {
        // Heights 1 to 9 make an integer tenth of the height 0, and 10 to 24 cover the first
        // heights where it is 1 or 2.
        for (int32_t height = 1; height < 25; ++height) {
            ProgressLog log;
            ScopedProgress scope(log);
            Picture in(2, height), out(2, height);
            in.FillPattern();
            CameraFilterParams params = ParamsFor(index, in, out, 15);
            // The result is not checked, because this loop runs over every index and looks at the
            // reports alone.
            RunCameraFilter(&params);
            for (int32_t percent : log.reports) {
                EXPECT_GE(percent, 0) << index << " h=" << height;
                EXPECT_LE(percent, 100) << index << " h=" << height;
            }
            // Below ten rows the filters are expected to be silent, except these two, which the
            // schedule above shows reporting 10 and 100 at height 7 and 100 at height 9.
            if (height < 10 && index != kRegionLevels && index != kVividFocus) {
                EXPECT_TRUE(log.reports.empty()) << index << " h=" << height;
            }
        }
    }
}

TEST(Progress, StoppingReturnsThreeAndThePackedSurfaceStaysAsItWas)
{
    for (int32_t index : { kTileMosaic, kSpotlightVignette, kVanillaTone, kClearVignette, kBlingGlow, kAntiqueTone,
             kVividFocus, kVintage, kChic, kInvert, kCrossProcess, kRegionLevels }) {
        ProgressLog log;
        // The log stops on an exact match, so stopAt must be a percentage the filter really
        // reports. With p1 at 15 the mosaic starts at 20, as in the schedule above, and would run
        // past a stop set at 10.
        log.stopAt = index == kTileMosaic ? 20 : 10;
        ScopedProgress scope(log);
        Picture in(4, 100), out(4, 100);
        in.FillPattern();
        // 7 marks bytes that were not written; the last row must still hold it after the stop.
        out.Fill(7, 7, 7);
        CameraFilterParams params = ParamsFor(index, in, out, 15);
        EXPECT_EQ(RunCameraFilter(&params), kCameraFilterStopped) << index;
        // The stopping percentage is the last one logged, so no report may follow the callback's
        // refusal.
        EXPECT_EQ(log.reports.back(), log.stopAt) << index;
        // Rows after the stop are not written.
        EXPECT_EQ(out.Pixel(0, 99)[0], 7) << index;

        // Four pixels of four bytes give the stride of 16. Source and destination are the same
        // memory here, and a stopped packed run must leave all of it unchanged, while the
        // three-byte run above may keep the rows it finished. The index, size and p1 carry over
        // from that run, so the same stop is reached again.
        std::vector<uint8_t> surface(4 * 4 * 100, 33);
        const auto before = surface;
        params.source = params.destination = surface.data();
        params.sourceStride = params.destinationStride = 16;
        EXPECT_EQ(RunCameraFilterPacked(&params), kCameraFilterStopped) << index;
        EXPECT_EQ(surface, before) << index;
    }
}

// Tiles of one row on 100 rows: the first report comes at row 10 (a tenth of the height), so a
// stop there leaves rows 0-9 written and row 10 as it was.
TEST(Progress, TileMosaicsFirstReportComesAtATenthOfTheHeight)
{
    ProgressLog log;
    log.stopAt = 10;
    ScopedProgress scope(log);
    Picture in(4, 100), out(4, 100);
    // A flat 100 is well away from the marker 7, so a changed byte in row 9 shows that the row was
    // written.
    in.Fill(100, 100, 100);
    out.Fill(7, 7, 7);
    CameraFilterParams params = ParamsFor(kTileMosaic, in, out, 1);
    EXPECT_EQ(RunCameraFilter(&params), kCameraFilterStopped);
    EXPECT_EQ(log.reports, std::vector<int32_t> { 10 });
    EXPECT_NE(out.Pixel(0, 9)[0], 7);
    EXPECT_EQ(out.Pixel(0, 10)[0], 7);
}

TEST(Progress, ReportsCarryTheInstalledUserPointerAndStopWhenRemoved)
{
    ProgressLog first, second;
    Picture in(2, 50), out(2, 50);
    CameraFilterParams params = ParamsFor(kInvert, in, out);
    SetCameraFilterProgress(&ProgressLog::Callback, &first);
    RunCameraFilter(&params);
    SetCameraFilterProgress(&ProgressLog::Callback, &second);
    RunCameraFilter(&params);
    // A null callback with a user pointer still set must switch reporting off. If the third run
    // reported to the first log, its list would hold twenty entries instead of ten.
    SetCameraFilterProgress(nullptr, &first);
    RunCameraFilter(&params);
    EXPECT_EQ(first.reports, Tenths());
    EXPECT_EQ(second.reports, Tenths());
}

TEST(Progress, ARunWithItsOwnCallbackReportsOnlyToIt)
{
    // The process-wide callback hears nothing of a run that brought its own, and a stop asked by
    // the run's callback leaves the surface as it was.
    ProgressLog global, own, stopper;
    // Callback records a percentage before it compares it, so the stopper's list ends with the 30
    // that stopped the run.
    stopper.stopAt = 30;
    SetCameraFilterProgress(&ProgressLog::Callback, &global);
    std::vector<uint8_t> surface(4 * 2 * 50, 33);
    const auto before = surface;
    CameraFilterParams params;
    params.index = kInvert;
    params.source = params.destination = surface.data();
    params.width = 2;
    params.height = 50;
    params.sourceStride = params.destinationStride = 8;
    EXPECT_EQ(RunCameraFilterPacked(&params, &ProgressLog::Callback, &stopper), kCameraFilterStopped);
    EXPECT_EQ(surface, before);
    // The stopped run left the surface as it was, so this run starts from the same pixels and can
    // be compared with the same copy.
    EXPECT_EQ(RunCameraFilterPacked(&params, &ProgressLog::Callback, &own), kCameraFilterDone);
    EXPECT_NE(surface, before);
    EXPECT_EQ(own.reports, Tenths());
    EXPECT_EQ(stopper.reports, (std::vector<int32_t> { 10, 20, 30 }));
    EXPECT_TRUE(global.reports.empty());
    // Without a callback of its own the run reports nowhere, not to the process-wide one.
    EXPECT_EQ(RunCameraFilterPacked(&params, nullptr, nullptr), kCameraFilterDone);
    EXPECT_TRUE(global.reports.empty());
    // The process-wide one still works for runs without their own.
    RunCameraFilterPacked(&params);
    EXPECT_EQ(global.reports, Tenths());
    // The callback was installed by hand, and it must go before the local log does, or later runs
    // would report through a dangling pointer.
    SetCameraFilterProgress(nullptr, nullptr);
}

// ClockA and ClockB are fixed and one apart, so a pair of runs differs by the smallest step of the
// seed.
uint32_t ClockA()
{
    return 1000;
}

uint32_t ClockB()
{
    return 1001;
}

class SeededTest : public ::testing::Test {
protected:
    void TearDown() override { SetFilterClock(nullptr); }

    // Installs the clock, runs one filter on the same pattern each time and returns the raw
    // output. Two results of the same size can therefore differ through the index, p1 or the
    // clock, not through the input. The clock stays installed until TearDown.
    static std::vector<uint8_t> Run(int32_t index, int32_t p1, uint32_t (*clock)(), int32_t w = 24, int32_t h = 18)
    {
        SetFilterClock(clock);
        Picture in(w, h), out(w, h);
        in.FillPattern(11);
        CameraFilterParams params = ParamsFor(index, in, out, p1);
        EXPECT_EQ(RunCameraFilter(&params), kCameraFilterDone);
        return out.bytes;
    }
};

TEST_F(SeededTest, ClockSeededFiltersRepeatWithTheSameSecond)
{
    // Scatter, the random texture and pattern choices, all seeded from the clock.
    for (int32_t index : { kScatter, kAgedTexture, kBokehLights, kHeartBokeh, kCrumpledPaper }) {
        const int32_t p1 = index == kScatter ? 5 : 0;
        EXPECT_EQ(Run(index, p1, ClockA), Run(index, p1, ClockA)) << index;
    }
    // A differing second is checked on scatter alone: a filter that picks one of a few textures or
    // patterns may land on the same one from two seeds.
    EXPECT_NE(Run(kScatter, 5, ClockA), Run(kScatter, 5, ClockB));
}

TEST_F(SeededTest, ARandomChoiceIsOneOfTheExplicitOnes)
{
    struct Case {
        int32_t index;
        int32_t choices;
    };
    for (const Case c : { Case { 23, 16 }, Case { 26, 6 }, Case { 25, 24 }, Case { 42, 24 } }) {
        // Repeats the filter's draw by hand: the same seed, then the first number reduced to
        // 1..choices. A draw of 37 with 16 choices gives 37 % 16 + 1 = 6. This holds as long as
        // the choice is the first number the filter draws after seeding. The explicit run uses
        // ClockB, which also shows that a given choice does not depend on the clock.
        SeedFilterRandom(ClockA());
        const int32_t expected = FilterRandom() % c.choices + 1;
        EXPECT_EQ(Run(c.index, 0, ClockA), Run(c.index, expected, ClockB)) << c.index;
        // p1 past the choices also draws.
        EXPECT_EQ(Run(c.index, c.choices + 1, ClockA), Run(c.index, expected, ClockB)) << c.index;
    }
}

TEST_F(SeededTest, ExplicitChoicesDiffer)
{
    std::set<std::vector<uint8_t>> outputs;
    // The set drops equal outputs, so a size of 16 means that no two choices gave the same
    // picture.
    for (int32_t p1 = 1; p1 <= 16; ++p1)
        outputs.insert(Run(kAgedTexture, p1, ClockA, 40, 40));
    EXPECT_EQ(outputs.size(), 16u);
}

TEST_F(SeededTest, OldPhotoFrameBorderFollowsTheClockButNotTheInside)
{
    const int32_t w = 40, h = 30;
    // One byte per pixel, unlike the three-byte source and destination.
    std::vector<uint8_t> paper(static_cast<size_t>(w) * h, 180);
    auto run = [&](uint32_t (*clock)()) {
        SetFilterClock(clock);
        Picture in(w, h), out(w, h);
        in.FillPattern(2);
        // The long form takes its parameters by pointer, so these locals must live until the run
        // returns.
        int32_t p1 = 0, p2 = 0, p3 = 0;
        CameraFilterParamsEx params;
        params.index = kOldPhotoFrame;
        params.source = in.bytes.data();
        params.destination = out.bytes.data();
        params.width = w;
        params.height = h;
        params.sourceStride = params.destinationStride = w * 3;
        params.p1 = &p1;
        params.p2 = &p2;
        params.p3 = &p3;
        params.buffer1 = paper.data();
        EXPECT_EQ(RunCameraFilterEx(&params), kCameraFilterDone);
        return out;
    };
    const Picture a = run(ClockA), a2 = run(ClockA), b = run(ClockB);
    EXPECT_EQ(a.bytes, a2.bytes);
    EXPECT_NE(a.bytes, b.bytes);
    // The box leaves 12 columns at each side and 10 rows above and below in the 40 by 30 picture,
    // which keeps it clear of the border that changes with the clock.
    for (int y = 10; y < 20; ++y)
        for (int x = 12; x < 28; ++x) {
            EXPECT_EQ(a.Pixel(x, y)[0], b.Pixel(x, y)[0]);
            EXPECT_EQ(a.Pixel(x, y)[0], a.Pixel(x, y)[2]); // the inside is grey
        }
    // The border is off-white.
    EXPECT_GE(a.Pixel(0, 0)[0], 240);
}

} // namespace
} // namespace camfilter
