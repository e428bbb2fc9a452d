/*
 * Builds progress bars from markup and checks both their geometry and their pixels. Two sets of
 * nine small pictures supply the track and the fill, in one colour each. Make writes the markup
 * for a bar 200 pixels wide, so one percent of the default range is 2 pixels. Tests of the moving
 * segment advance a test clock and pump messages, which makes the steps repeatable without real
 * waiting.
 */
#include "ElementFixture.h"

#include "xamlui/ProgressBarEx.h"

using namespace XamlUi;
using namespace XamlUiEx;
using namespace xamltest;

namespace {

constexpr uint32_t kTrack = 0xDDDDDD, kFill = 0x2F80ED;

class ProgressBars : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        std::vector<PackageEntry> entries;
        for (int k = 1; k <= 9; ++k) {
            std::string n = std::to_string(k);
            // Track parts are 4 by 4 and fill parts 2 by 2, so the natural frames are 12 and 6
            // pixels across. The bar's height of 12 just fits the track, and a fill narrower than
            // 6 is not drawn.
            entries.push_back({ "bg" + n + ".png", Png(root(), 4, 4, kTrack) });
            entries.push_back({ "fg" + n + ".png", Png(root(), 2, 2, kFill) });
        }
        OpenPackage(entries);
    }
    // Extra holds further attributes as markup text. A test that makes two bars passes another top
    // so that they do not overlap.
    ProgressBarEx* Make(const std::u16string& name, const std::u16string& extra, int top = 10)
    {
        std::u16string images;
        for (int k = 1; k <= 9; ++k) {
            std::u16string n(1, char16_t(u'0' + k));
            images += u"Image_" + n + u"_Bg=\"bg" + n + u".png\" Image_" + n + u"_Fg=\"fg" + n + u".png\" ";
        }
        std::string t = std::to_string(top);
        auto& loader = Build(Document(u"<ex:ProgressBarEx x:Name=\"" + name
                + u"\" Width=\"200\" Height=\"12\" HorizontalAlignment=\"Left\" "
                  u"VerticalAlignment=\"Top\" Margin=\"0,"
                + std::u16string(t.begin(), t.end()) + u",0,0\" " + images + extra + u"/>",
            u"Width=\"400\" Height=\"300\""));
        return Find<ProgressBarEx>(loader, name);
    }
    // Moving the clock only makes timers due; the pump delivers them to the bar.
    void Tick(DWORD ms)
    {
        user::test::AdvanceClock(ms);
        Pump();
    }
};

TEST_F(ProgressBars, FillCoversValuesShareWithoutClamping)
{
    struct Case {
        const char16_t* attributes;
        LONG right;
    };
    // The right edge is 200 * (value - minimum) / (maximum - minimum), so 150 of 100 gives 300 and
    // -10 gives -20, both outside the bar. An empty range gives 0 instead of a division by zero.
    const Case cases[] = {
        { u"Value=\"50\"", 100 }, { u"Value=\"150\"", 300 }, { u"Value=\"-10\"", -20 },
        { u"Value=\"5\" Minimum=\"0\" Maximum=\"0\"", 0 }, { u"Value=\"30\" Minimum=\"20\" Maximum=\"30\"", 200 },
        { u"Value=\"50\" Maximum=\"abc\"", 0 }, // a text without a number is 0, not 100
    };
    for (auto& c : cases) {
        std::u16string attributes = c.attributes;
        SCOPED_TRACE(std::string(attributes.begin(), attributes.end()));
        auto* bar = Make(u"Bar", attributes);
        EXPECT_EQ(bar->FillRect().left, 0);
        EXPECT_EQ(bar->FillRect().right, c.right);
    }
}

TEST_F(ProgressBars, DrawsTrackAndFill)
{
    auto* bar = Make(u"Bar", u"Value=\"25\"");
    Pump();
    EXPECT_EQ(Pixel(bar->GetHwnd(), 10, 6), kFill);
    // A quarter of 200 is 50, so the fill covers columns 0 to 49 and the track shows from column
    // 50.
    EXPECT_EQ(Pixel(bar->GetHwnd(), 49, 6), kFill);
    EXPECT_EQ(Pixel(bar->GetHwnd(), 50, 6), kTrack);
    EXPECT_EQ(Pixel(bar->GetHwnd(), 199, 11), kTrack);

    auto* tiny = Make(u"Tiny", u"Value=\"2\"", 40); // 4 pixels: narrower than the fill frame
    Pump();
    EXPECT_EQ(Pixel(tiny->GetHwnd(), 1, 6), kTrack);
    int changes = 0;
    tiny->ValueChanged.Add([&](FrameworkElement*, EventArgs*) { ++changes; });
    tiny->SetValue(50);
    // Setting the value it already has raises no event, so the count stays at one.
    tiny->SetValue(50);
    Pump();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Pixel(tiny->GetHwnd(), 90, 6), kFill);
}

TEST_F(ProgressBars, IndeterminateSegmentGoesBackAndForth)
{
    auto* bar = Make(u"Bar", u"IsIndeterminate=\"True\"");
    EXPECT_TRUE(bar->TimerRunning());
    EXPECT_EQ(bar->Segment().right, 0); // only the track before the first tick
    std::vector<std::pair<LONG, LONG>> seen;
    for (int i = 0; i < 11; ++i) {
        Tick(300);
        seen.emplace_back(bar->Segment().left, bar->Segment().right);
    }
    // The segment is half the bar wide and moves a tenth of it, 20 pixels, per step. It turns when
    // its right edge reaches 200 and again when its left edge reaches 0, so ten steps make a full
    // round and the eleventh repeats the first.
    const std::vector<std::pair<LONG, LONG>> want { { 20, 120 }, { 40, 140 }, { 60, 160 }, { 80, 180 }, { 100, 200 },
        { 80, 180 }, { 60, 160 }, { 40, 140 }, { 20, 120 }, { 0, 100 }, { 20, 120 } };
    EXPECT_EQ(seen, want);
    Pump();
    // After the last step the segment covers 20 to 120, so column 25 is fill and column 15 is
    // track.
    EXPECT_EQ(Pixel(bar->GetHwnd(), 25, 6), kFill);
    EXPECT_EQ(Pixel(bar->GetHwnd(), 15, 6), kTrack);
}

TEST_F(ProgressBars, EachBarKeepsItsOwnPace)
{
    auto* slow = Make(u"Slow", u"IsIndeterminate=\"True\"", 10);
    auto* fast = Make(u"Fast", u"IsIndeterminate=\"True\" Indeterminate_Duration=\"0.15\"", 40);
    // Two ticks of 150 give the fast bar a pump after each of its periods. The slow bar has the
    // default of 300 ms, so in the same time it moves once while the fast one moves twice.
    Tick(150);
    Tick(150);
    EXPECT_EQ(slow->Segment().left, 20);
    EXPECT_EQ(fast->Segment().left, 40);
}

TEST_F(ProgressBars, DeterminateModeStopsTheTimer)
{
    auto* bar = Make(u"Bar", u"IsIndeterminate=\"True\" Indeterminate_Duration=\"1.5\"");
    // One millisecond short of the duration there is still no segment, and the next millisecond
    // brings the first step.
    Tick(1499);
    EXPECT_EQ(bar->Segment().right, 0);
    Tick(1);
    EXPECT_EQ(bar->Segment().left, 20);
    bar->SetIsIndeterminate(0);
    EXPECT_FALSE(bar->TimerRunning());
    Tick(3000);
    // Phase is the segment's left edge as a share of the width, 20 / 200 = 0.1. It stays put while
    // the timer is stopped, and switching back goes on from there to 0.2.
    EXPECT_NEAR(bar->Phase(), 0.1, 1e-9);
    bar->SetIsIndeterminate(1);
    Tick(1500);
    EXPECT_NEAR(bar->Phase(), 0.2, 1e-9);

    // The attribute is matched with its exact spelling, so "true" in lower case leaves the bar
    // determinate.
    auto* lower = Make(u"Lower", u"IsIndeterminate=\"true\"", 40);
    EXPECT_EQ(lower->GetIsIndeterminate(), 0);
    EXPECT_FALSE(lower->TimerRunning());
}

} // namespace
