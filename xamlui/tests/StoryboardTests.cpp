/*
 * Checks storyboards read from markup, and the timer that drives them. Make builds a document with
 * one storyboard aimed at the element Box and puts its timer on the manual clock, which has to
 * happen before Begin. Advance then moves that clock and pumps messages, so a tick evaluates the
 * tracks and writes the values to Box. The values can also be asked for at a given time without
 * starting anything, and the last test ticks a timer by hand with no storyboard.
 */
#include "ElementFixture.h"

#include "xamlui/Storyboard.h"

using namespace XamlUi;
using namespace xamltest;

namespace {

// Four tracks for Box. Width runs from 100 to 200 and the margin from 0 to 10,20,30,40 within one
// second; the colour goes from opaque black to white with alpha 0x80; visibility has a single key
// frame at 500 ms.
const std::u16string kTracks
    = u"<DoubleAnimationUsingKeyFrames Storyboard.TargetName=\"Box\" "
      u"Storyboard.TargetProperty=\"(FrameworkElement.Width)\">"
      u"<EasingDoubleKeyFrame KeyTime=\"0:0:0\" Value=\"100\"/><EasingDoubleKeyFrame KeyTime=\"0:0:1\" Value=\"200\"/>"
      u"</DoubleAnimationUsingKeyFrames>"
      u"<ObjectAnimationUsingKeyFrames Storyboard.TargetName=\"Box\" "
      u"Storyboard.TargetProperty=\"(FrameworkElement.Margin)\">"
      u"<DiscreteObjectKeyFrame "
      u"KeyTime=\"0:0:0\"><DiscreteObjectKeyFrame.Value><Thickness>0,0,0,0</Thickness></DiscreteObjectKeyFrame.Value></"
      u"DiscreteObjectKeyFrame>"
      u"<DiscreteObjectKeyFrame "
      u"KeyTime=\"0:0:1\"><DiscreteObjectKeyFrame.Value><Thickness>10,20,30,40</Thickness></"
      u"DiscreteObjectKeyFrame.Value></DiscreteObjectKeyFrame>"
      u"</ObjectAnimationUsingKeyFrames>"
      u"<ObjectAnimationUsingKeyFrames Storyboard.TargetName=\"Box\" "
      u"Storyboard.TargetProperty=\"(UIElement.Visibility)\">"
      u"<DiscreteObjectKeyFrame "
      u"KeyTime=\"0:0:0.500\"><DiscreteObjectKeyFrame.Value><Visibility>Collapsed</Visibility></"
      u"DiscreteObjectKeyFrame.Value></DiscreteObjectKeyFrame>"
      u"</ObjectAnimationUsingKeyFrames>"
      u"<ColorAnimationUsingKeyFrames Storyboard.TargetName=\"Box\" "
      u"Storyboard.TargetProperty=\"(Panel.Background).(SolidColorBrush.Color)\">"
      u"<EasingColorKeyFrame KeyTime=\"0:0:0\" Value=\"#FF000000\"/><EasingColorKeyFrame KeyTime=\"0:0:1\" "
      u"Value=\"#80FFFFFF\"/>"
      u"</ColorAnimationUsingKeyFrames>";

class Storyboards : public FrameworkTest {
protected:
    Storyboard* Make(const std::u16string& attributes)
    {
        loader = &Build(Document(u"<Grid.Resources><Storyboard x:Name=\"Anim\" " + attributes + u">" + kTracks
                + u"</Storyboard></Grid.Resources>"
                  u"<Grid x:Name=\"Box\" Width=\"100\" Height=\"20\" HorizontalAlignment=\"Left\" "
                  u"VerticalAlignment=\"Top\"/>",
            u"Width=\"400\" Height=\"300\""));
        auto* sb = dynamic_cast<Storyboard*>(loader->FindStoryboard(u"Anim"));
        // A fatal assertion cannot be used in a function that returns a value, so a missing
        // storyboard is reported here and the callers assert on the pointer again.
        EXPECT_NE(sb, nullptr);
        if (sb)
            sb->Timer().SetClock([] { return static_cast<DWORD>(user::test::Now()); });
        box = Find(*loader, u"Box");
        return sb;
    }
    // The clock moves in one jump and the pump comes after it, so a tick sees the whole time
    // passed.
    void Advance(DWORD ms)
    {
        user::test::AdvanceClock(ms);
        Pump();
    }
    XamlLoader* loader {};
    FrameworkElement* box {};
};

TEST_F(Storyboards, ReadsTracksAndEvaluatesThem)
{
    Storyboard* sb = Make(u"");
    ASSERT_NE(sb, nullptr);
    EXPECT_EQ(sb->Tracks().size(), 4u);
    // The duration comes from the latest key frame, at one second.
    EXPECT_EQ(sb->GetDuration(), 1000u);
    EXPECT_EQ(sb->GetRepeatBehavior(), u"ForEver");
    EXPECT_DOUBLE_EQ(sb->GetDoubleAt(u"Box", u".Width", 500), 150.0);
    EXPECT_DOUBLE_EQ(sb->GetDoubleAt(u"Box", u".Width", 0), 100.0);
    // Past the last key frame its value is held.
    EXPECT_DOUBLE_EQ(sb->GetDoubleAt(u"Box", u".Width", 5000), 200.0);
    // The margin is blended between its key frames although they are written as discrete ones:
    // halfway to 10,20,30,40 is 5,10,15,20. The rectangle of nines would be the answer only
    // without a track.
    RECT m = sb->GetThicknessAt(u"Box", u".Margin", 500, RECT { 9, 9, 9, 9 });
    EXPECT_EQ(m.left, 5);
    EXPECT_EQ(m.top, 10);
    EXPECT_EQ(m.right, 15);
    EXPECT_EQ(m.bottom, 20);
    // Before its only key frame the first one counts.
    EXPECT_EQ(sb->GetVisibilityAt(u"Box", u".Visibility", 0), 1);
    // Channels are blended one by one and cut to whole numbers: alpha is halfway from 255 to 128,
    // 191.5, so 0xBF, and the others are 127.5, so 0x7F.
    EXPECT_EQ(sb->GetColorAt(u"Box", u".Color", 500), 0xBF7F7F7Fu);
    // No track: the fixed answers.
    EXPECT_DOUBLE_EQ(sb->GetDoubleAt(u"Nobody", u".Width", 500), 0.0);
    EXPECT_EQ(sb->GetVisibilityAt(u"Box", u".Opacity", 500), 0);
    // Target names are case-sensitive, so "box" finds no track and gives opaque white.
    EXPECT_EQ(sb->GetColorAt(u"box", u".Color", 500), 0xFFFFFFFFu);
    RECT kept = sb->GetThicknessAt(u"Nobody", u".Margin", 500, RECT { 1, 2, 3, 4 });
    EXPECT_EQ(kept.right, 3);
}

TEST_F(Storyboards, TicksSetTheTargetsOnTheManualClock)
{
    Storyboard* sb = Make(u"RepeatBehavior=\"1x\"");
    ASSERT_NE(sb, nullptr);
    sb->Begin();
    Advance(500);
    EXPECT_EQ(sb->Timer().GetElapsed(), 500u);
    EXPECT_EQ(box->GetWidth(), 150);
    EXPECT_EQ(box->GetMargin().top, 10);
    EXPECT_EQ(box->GetVisibility(), Collapsed);
    Pump();
    RECT r {};
    GetClientRect(box->GetHwnd(), &r);
    EXPECT_EQ(r.right, 150); // the setters asked for a layout
    // Past the end a storyboard that does not repeat stops with the last values.
    Advance(600);
    EXPECT_EQ(box->GetWidth(), 200);
    // No key frame gives 42, so a storyboard still running would overwrite it on a later tick.
    box->SetWidth(42);
    Advance(1000);
    EXPECT_EQ(box->GetWidth(), 42);
}

TEST_F(Storyboards, SpeedRatioAndRepeatForever)
{
    Storyboard* sb = Make(u"SpeedRatio=\"2\"");
    ASSERT_NE(sb, nullptr);
    sb->Begin();
    Advance(250);
    // At double speed 250 ms count as 500, the middle of the width track.
    EXPECT_EQ(box->GetWidth(), 150);
    Advance(260); // t = 1020 > 1000: last values, then the time starts again
    EXPECT_EQ(box->GetWidth(), 200);
    // The 20 ms past the end are dropped, not carried into the next round, so another 250 ms land
    // on 150 again.
    EXPECT_EQ(sb->Timer().GetElapsed(), 0u);
    Advance(250);
    EXPECT_EQ(box->GetWidth(), 150);
}

TEST_F(Storyboards, PauseKeepsTheTimeAndOtherTimersAreIgnored)
{
    Storyboard* sb = Make(u"");
    ASSERT_NE(sb, nullptr);
    sb->Begin();
    Advance(200);
    sb->Pause();
    Advance(5000);
    // The 5000 ms spent paused are not counted; after resuming, the time goes on from 200.
    EXPECT_EQ(sb->Timer().GetElapsed(), 200u);
    EXPECT_EQ(box->GetWidth(), 120);
    sb->Resume();
    Advance(100);
    EXPECT_EQ(sb->Timer().GetElapsed(), 300u);
    EXPECT_EQ(box->GetWidth(), 130);

    CWin32Timer other;
    // A storyboard acts only on its own timer, so a call with another one must change nothing. The
    // width 7 lies outside the track's range and would show a write.
    sb->OnTimer(&other);
    box->SetWidth(7);
    sb->OnTimer(&other);
    EXPECT_EQ(box->GetWidth(), 7);
}

TEST_F(Storyboards, TheTimerTellsItsListenersInOrderWithWallClockTime)
{
    struct Listener : IWin32Timer_Listener {
        Listener(char n, std::string& log)
            : name(n)
            , out(log)
        {
        }
        // Writes name and elapsed time, so one string shows both who was told and in what order.
        void OnTimer(CWin32Timer* timer) override { out += name + std::to_string(timer->GetElapsed()) + " "; }
        char name;
        std::string& out;
    };
    std::string log;
    Listener a('a', log), b('b', log), c('c', log);
    DWORD now = 1000;
    CWin32Timer timer;
    // The clock reads the local variable by reference, so adding to it is all it takes to pass
    // time.
    timer.SetClock([&] { return now; });
    EXPECT_EQ(timer.GetInterval(), 100u);
    timer.AddListener(&a);
    timer.AddListener(&b);
    timer.AddListener(&a); // twice: told twice
    timer.RemoveListener(&c); // not there: nothing
    timer.Start(30);
    EXPECT_EQ(timer.GetInterval(), 30u);
    now += 70; // one late tick counts the time that passed, not one interval
    timer.Tick();
    EXPECT_EQ(log, "a70 b70 a70 ");

    log.clear();
    timer.RemoveListener(&a); // the first of the two goes
    now += 5;
    // Tick does not reset the time: 70 and 5 add up to 75. With the first entry of a gone, b now
    // comes first.
    timer.Tick();
    EXPECT_EQ(log, "b75 a75 ");

    log.clear();
    now += 500;
    timer.Start(30); // starts the time again
    now += 10;
    timer.Tick();
    EXPECT_EQ(log, "b10 a10 ");
}

} // namespace
