/*
 * Drives skinned check boxes and radio buttons with simulated mouse input and direct setter calls,
 * then reads back the checked state, the shown image, the mouse capture and the events raised. The
 * fixture opens a package of eight pictures, and the tests build their controls from markup that
 * names those pictures. Time is a manual clock: a test moves it, moves the pointer and pumps, so
 * hover delays are exact. Watch has to run after the build and before the input, because only
 * events raised after it reach the shared log.
 */
#include "ElementFixture.h"

#include "xamlui/SkinToggleEx.h"

#include <functional>

using namespace XamlUi;
using namespace XamlUiEx;
using namespace xamltest;

namespace {

// The three letters of a picture name spell the state: c or u for checked or unchecked, e or d for
// enabled or disabled, n or o for normal or over. ShownImage returning "cdo" therefore means
// checked, disabled and over. The trailing space keeps the last attribute apart from whatever
// Toggle appends.
constexpr char16_t kImages[] = u"Img_Checked_Enabled_Normal=\"cen\" Img_Checked_Enabled_Overred=\"ceo\" "
                               u"Img_Checked_Disabled_Normal=\"cdn\" Img_Checked_Disabled_Overred=\"cdo\" "
                               u"Img_Unchecked_Enabled_Normal=\"uen\" Img_Unchecked_Enabled_Overred=\"ueo\" "
                               u"Img_Unchecked_Disabled_Normal=\"udn\" Img_Unchecked_Disabled_Overred=\"udo\" ";

class SkinToggles : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        std::vector<PackageEntry> entries;
        // These names have to match the values in kImages, or the toggles would name pictures the
        // package does not hold.
        for (auto name : { "cen", "ceo", "cdn", "cdo", "uen", "ueo", "udn", "udo" })
            entries.push_back({ name, Png(root(), 16, 16, 0x336699) });
        OpenPackage(entries);
    }
    // Writes one element's markup. The top margin is built from a tens digit and a fixed 0, so top
    // must be a multiple of ten from 0 to 90: 40 gives "10,40,0,0", while 45 would also give 40
    // and 100 would put a colon in place of a digit.
    std::u16string Toggle(const std::u16string& tag, const std::u16string& name, const std::u16string& extra, int top)
    {
        return u"<ex:" + tag + u" x:Name=\"" + name
            + u"\" Width=\"16\" Height=\"16\" HorizontalAlignment=\"Left\" "
              u"VerticalAlignment=\"Top\" Margin=\"10,"
            + std::u16string(1, char16_t(u'0' + top / 10)) + u"0,0,0\" " + kImages + extra + u"/>";
    }
    // Events of the control, in order: "<name>:Checked", "<name>:Click".
    void Watch(SkinToggleEx* t)
    {
        // The name is narrowed one code unit at a time, which is right only for ASCII names such
        // as Box.
        auto n = t->GetName();
        std::string name(n.begin(), n.end());
        // The name is captured by value because the handler runs long after Watch has returned.
        t->Checked.Add([this, name](FrameworkElement*, EventArgs*) { events.push_back(name + ":Checked"); });
        t->Click.Add([this, name](FrameworkElement*, EventArgs*) { events.push_back(name + ":Click"); });
    }
    // One log for all watched toggles, so the order of events between two controls shows too. It
    // only grows until a test clears it.
    std::vector<std::string> events;
};

TEST_F(SkinToggles, CheckBoxTogglesWithCheckedThenClick)
{
    auto& loader = Build(Document(Toggle(u"CheckBoxEx", u"Box", {}, 10)));
    auto* box = Find<CheckBoxEx>(loader, u"Box");
    Watch(box);
    EXPECT_EQ(box->GetIsChecked(), 0);
    ClickAt(box->GetHwnd(), 4, 4);
    EXPECT_EQ(box->GetIsChecked(), 1);
    ClickAt(box->GetHwnd(), 4, 4);
    EXPECT_EQ(box->GetIsChecked(), 0);
    // Checked is raised for both directions, so switching off on the second click logs
    // "Box:Checked" again, before its Click.
    EXPECT_EQ(events, (std::vector<std::string> { "Box:Checked", "Box:Click", "Box:Checked", "Box:Click" }));
    EXPECT_EQ(GetFocus(), box->GetHwnd());

    // Released outside: only the flags change.
    events.clear();
    // A second passes so that the next press stands apart from the last click.
    user::test::AdvanceClock(1000);
    MouseTo(box->GetHwnd(), 4, 4);
    Press(true);
    EXPECT_TRUE(box->IsPressed());
    // The point lies outside the 16 by 16 box, but the capture taken by the press still brings the
    // release to it, which is how the pressed flag gets cleared.
    MouseTo(box->GetHwnd(), 60, 60);
    Press(false);
    EXPECT_FALSE(box->IsPressed());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(GetCapture(), nullptr);

    // Pressed elsewhere, released over it: a drag ending here, not a click.
    user::test::AdvanceClock(1000);
    // The press lands on the host window, so the box has no press of its own to complete when the
    // button comes up over it.
    MouseTo(host, 300, 200);
    Press(true);
    MouseTo(box->GetHwnd(), 4, 4);
    Press(false);
    EXPECT_EQ(box->GetIsChecked(), 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(SkinToggles, ImageFollowsCheckedEnabledAndOver)
{
    auto& loader = Build(Document(Toggle(u"CheckBoxEx", u"Box", u"IsChecked=\"True\"", 10)));
    auto* box = Find<CheckBoxEx>(loader, u"Box");
    EXPECT_EQ(box->ShownImage(), u"cen");
    MouseTo(box->GetHwnd(), 4, 4);
    // Moving onto the box is not enough to light it; the over flag needs the hover time to pass as
    // well.
    Hover();
    EXPECT_EQ(box->ShownImage(), u"ceo");
    box->SetIsEnabled(0); // the over flag stays until a leave is handled while enabled
    EXPECT_EQ(box->ShownImage(), u"cdo");
    MouseTo(box->GetHwnd(), 60, 60);
    // The pointer is outside now, but the leave came while the box was disabled, so the over flag
    // is still set.
    EXPECT_EQ(box->ShownImage(), u"cdo");
    box->SetIsChecked(0);
    EXPECT_EQ(box->ShownImage(), u"udo");
    // Enabling does not recompute the flag from the pointer position, so the over picture shows
    // with the pointer at 60, 60.
    box->SetIsEnabled(1);
    EXPECT_EQ(box->ShownImage(), u"ueo");
    SIZE d = box->MeasureDesired();
    EXPECT_EQ(d.cx, 16);
}

TEST_F(SkinToggles, DisablingWhilePressedEndsThePress)
{
    auto& loader = Build(Document(Toggle(u"CheckBoxEx", u"Box", {}, 10) + Toggle(u"RadioButtonEx", u"Radio", {}, 40)));
    // Both kinds go through the same steps as their shared base, so a difference in either one's
    // press handling would show.
    for (auto* t : { static_cast<SkinToggleEx*>(Find<CheckBoxEx>(loader, u"Box")),
             static_cast<SkinToggleEx*>(Find<RadioButtonEx>(loader, u"Radio")) }) {
        user::test::AdvanceClock(1000);
        MouseTo(t->GetHwnd(), 4, 4);
        Press(true);
        // Without the capture there would be no press to end, and the checks below would pass for
        // the wrong reason.
        ASSERT_EQ(GetCapture(), t->GetHwnd());
        t->SetIsEnabled(0);
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_FALSE(t->IsPressed());
        // The press was already cancelled by the disabling, so this late release must not complete
        // a click.
        Press(false);
        t->SetIsEnabled(1);
        EXPECT_EQ(t->GetIsChecked(), 0);
    }
}

// A disabled toggle takes no press, even one sent to it directly: no capture, no state, no
// events.
TEST_F(SkinToggles, ADisabledToggleTakesNoPress)
{
    auto& loader = Build(Document(Toggle(u"CheckBoxEx", u"Box", {}, 10)));
    auto* box = Find<CheckBoxEx>(loader, u"Box");
    Watch(box);
    box->SetIsEnabled(0);
    // Sent straight to the window, the message skips the simulated pointer, so the toggle's own
    // handler has to refuse it.
    SendMessageW(box->GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    EXPECT_NE(GetCapture(), box->GetHwnd());
    EXPECT_FALSE(box->IsPressed());
    SendMessageW(box->GetHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    EXPECT_EQ(box->GetIsChecked(), 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(SkinToggles, RadioGroupKeepsOneChecked)
{
    // The group names differ only in case, which checks that groups are matched case-sensitively.
    auto& loader = Build(Document(Toggle(u"RadioButtonEx", u"A", u"GroupName=\"g1\" IsChecked=\"True\"", 10)
        + Toggle(u"RadioButtonEx", u"B", u"GroupName=\"g1\"", 30)
        + Toggle(u"RadioButtonEx", u"Other", u"GroupName=\"G1\" IsChecked=\"True\"", 50)));
    auto *a = Find<RadioButtonEx>(loader, u"A"), *b = Find<RadioButtonEx>(loader, u"B"),
         *other = Find<RadioButtonEx>(loader, u"Other");
    Watch(a);
    Watch(b);
    ClickAt(b->GetHwnd(), 4, 4);
    EXPECT_EQ(a->GetIsChecked(), 0);
    EXPECT_EQ(b->GetIsChecked(), 1);
    EXPECT_EQ(other->GetIsChecked(), 1); // G1 is another group
    // The attribute follows the state even when the group, not the user, changed it.
    EXPECT_EQ(a->GetAttribute(u"IsChecked"), u"False");
    EXPECT_EQ(b->GetAttribute(u"IsChecked"), u"True");
    ClickAt(b->GetHwnd(), 4, 4); // already checked: Click only
    // A was watched too, yet it has no entry: being unchecked by its group raises no Checked
    // event.
    EXPECT_EQ(events, (std::vector<std::string> { "B:Checked", "B:Click", "B:Click" }));
}

// The rule also holds while markup loads. Both buttons ask to be checked, and B, built after A,
// unchecks it.
TEST_F(SkinToggles, RadioButtonsBuiltCheckedLeaveOnlyTheLast)
{
    auto& loader = Build(Document(Toggle(u"RadioButtonEx", u"A", u"GroupName=\"s\" IsChecked=\"True\"", 10)
        + Toggle(u"RadioButtonEx", u"B", u"GroupName=\"s\" IsChecked=\"True\"", 30)));
    EXPECT_EQ(Find<RadioButtonEx>(loader, u"A")->GetIsChecked(), 0);
    EXPECT_EQ(Find<RadioButtonEx>(loader, u"A")->GetAttribute(u"IsChecked"), u"False");
    EXPECT_EQ(Find<RadioButtonEx>(loader, u"B")->GetIsChecked(), 1);
}

// Groups are found by name alone and not per document, so checking B in the second document
// reaches A in the first.
TEST_F(SkinToggles, GroupsOfTwoDocumentsAreOne)
{
    auto& first = Build(Document(Toggle(u"RadioButtonEx", u"A", u"GroupName=\"shared\" IsChecked=\"True\"", 10)));
    auto& second = Build(Document(Toggle(u"RadioButtonEx", u"B", u"GroupName=\"shared\"", 10)));
    Find<RadioButtonEx>(second, u"B")->SetIsChecked(1);
    EXPECT_EQ(Find<RadioButtonEx>(first, u"A")->GetIsChecked(), 0);
}

TEST_F(SkinToggles, GroupsNeverHoldDestroyedOrRenamedButtons)
{
    auto& loader = Build(Document(Toggle(u"RadioButtonEx", u"A", u"GroupName=\"g\"", 10)
        + Toggle(u"RadioButtonEx", u"B", u"GroupName=\"g\"", 30)
        + Toggle(u"RadioButtonEx", u"C", u"GroupName=\"g\"", 50)));
    auto *a = Find<RadioButtonEx>(loader, u"A"), *b = Find<RadioButtonEx>(loader, u"B"),
         *c = Find<RadioButtonEx>(loader, u"C");
    EXPECT_EQ(RadioButtonEx::GroupMembers(u"g").size(), 3u);
    b->SetGroupName(u"h");
    // The vectors are compared in order, so this also pins that the remaining members keep the
    // order they were built in.
    EXPECT_EQ(RadioButtonEx::GroupMembers(u"g"), (std::vector<RadioButtonEx*> { a, c }));
    EXPECT_EQ(RadioButtonEx::GroupMembers(u"h"), (std::vector<RadioButtonEx*> { b }));
    b->SetIsChecked(1);
    c->SetIsChecked(1); // must not touch b, which left the group
    EXPECT_EQ(b->GetIsChecked(), 1);
    auto removed = static_cast<FrameworkElement*>(loader.GetRoot())->RemoveChild(a);
    // The removed child is owned here, so this destroys A, which has to take itself out of its
    // group.
    removed.reset();
    EXPECT_EQ(RadioButtonEx::GroupMembers(u"g"), (std::vector<RadioButtonEx*> { c }));
    // C is already checked, so it is unchecked first; the next call is then a real change that
    // goes through the group again.
    Find<RadioButtonEx>(loader, u"C")->SetIsChecked(0);
    c->SetIsChecked(1); // would reach the deleted button otherwise
    EXPECT_EQ(c->GetIsChecked(), 1);
}

TEST_F(SkinToggles, HookedSourceTogglesWithoutClick)
{
    auto& loader = Build(Document(Toggle(u"CheckBoxEx", u"Box", {}, 10)
        + u"<Image x:Name=\"Label\" Width=\"40\" Height=\"16\" HorizontalAlignment=\"Left\" VerticalAlignment=\"Top\" "
          u"Margin=\"40,10,0,0\"/>"));
    auto* box = Find<CheckBoxEx>(loader, u"Box");
    Watch(box);
    // From here a left press on the label toggles the box. The box itself is never pressed, so
    // Checked is raised without a Click.
    box->HookMouseLeftButtonDown(Find(loader, u"Label"));
    ClickAt(Find(loader, u"Label")->GetHwnd(), 4, 4);
    EXPECT_EQ(box->GetIsChecked(), 1);
    EXPECT_EQ(events, (std::vector<std::string> { "Box:Checked" }));
}

} // namespace

// After the pointer moved onto the enabled, unchecked box: unlit 9 ms later, lit at 10 ms.
void ExpectLitAfterTenMilliseconds(CheckBoxEx* box, const std::function<void()>& pump)
{
    EXPECT_EQ(box->ShownImage(), u"uen");
    // Stopping one millisecond short and then adding the last one pins the delay at exactly 10 ms,
    // and pumping after each step lets whatever has come due run.
    user::test::AdvanceClock(9);
    pump();
    EXPECT_EQ(box->ShownImage(), u"uen");
    user::test::AdvanceClock(1);
    pump();
    EXPECT_EQ(box->ShownImage(), u"ueo");
}

// The pointer resting 10 ms over an enabled toggle lights it; not a millisecond sooner.
TEST_F(SkinToggles, ThePointerRestingTenMillisecondsLightsIt)
{
    auto& loader = Build(Document(Toggle(u"CheckBoxEx", u"Box", {}, 10)));
    auto* box = Find<CheckBoxEx>(loader, u"Box");
    user::test::AdvanceClock(1000);
    MouseTo(box->GetHwnd(), 4, 4);
    // Pump is a member of the fixture, so the free helper gets it as a function.
    ExpectLitAfterTenMilliseconds(box, [this] { Pump(); });
}

// A button released over a disabled toggle neither clicks it nor repaints it.
TEST_F(SkinToggles, AReleaseOverADisabledToggleDoesNothing)
{
    auto& loader = Build(Document(Toggle(u"CheckBoxEx", u"Box", u"IsEnabled=\"False\"", 10)
        + Toggle(u"RadioButtonEx", u"Radio", u"IsEnabled=\"False\"", 40)));
    for (auto* t : { static_cast<SkinToggleEx*>(Find<CheckBoxEx>(loader, u"Box")),
             static_cast<SkinToggleEx*>(Find<RadioButtonEx>(loader, u"Radio")) }) {
        const std::u16string name = t->GetName();
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        Watch(t);
        Pump();
        // Clears what earlier painting left to do, so an update region found below can only come
        // from the release.
        ValidateRect(t->GetHwnd(), nullptr);
        SendMessageW(t->GetHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
        RECT dirty {};
        EXPECT_FALSE(GetUpdateRect(t->GetHwnd(), &dirty, FALSE));
        EXPECT_EQ(t->GetIsChecked(), 0);
        EXPECT_TRUE(events.empty());
    }
}

// Enabled again with the pointer still inside, a toggle lights after the pointer rests 10 ms on
// its own hover tracking (the element's stops once the pointer is inside).
TEST_F(SkinToggles, EnabledUnderThePointerItLightsAfterTenMilliseconds)
{
    auto& loader = Build(Document(Toggle(u"CheckBoxEx", u"Box", u"IsEnabled=\"False\"", 10)));
    auto* box = Find<CheckBoxEx>(loader, u"Box");
    user::test::AdvanceClock(1000);
    MouseTo(box->GetHwnd(), 4, 4);
    Hover();
    // Resting over a disabled toggle does not set the over flag, so the normal picture stays.
    EXPECT_EQ(box->ShownImage(), u"udn");
    box->SetIsEnabled(1);
    // A small move inside the box starts the toggle's own tracking, and the 10 ms count from here.
    MouseTo(box->GetHwnd(), 6, 6);
    ExpectLitAfterTenMilliseconds(box, [this] { Pump(); });
}
