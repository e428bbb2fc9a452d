/*
 * Checks how events travel from an element up through its ancestors, using simulated pointer input
 * on a small tree of a root, a panel and two pictures. Record adds handlers that write short
 * strings to a shared log, and a test compares the log with the expected order. The same log shows
 * which element heard an event and which one raised it. Hover and layout events arrive only after
 * the fixture's Hover or Pump, so these calls belong between the action and the check.
 */
#include "ElementFixture.h"

#include "xamlui/ImageElements.h"

using namespace XamlUi;
using namespace xamltest;

namespace {

class RoutedEvents : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        // Pic covers 10 to 50 both ways inside the panel and Off covers 60 to 100 across, so a
        // click at (140, 70) meets bare panel.
        loader = &Build(Document(u"<Grid x:Name=\"Panel\" Width=\"150\" Height=\"80\" HorizontalAlignment=\"Left\" "
                                 u"VerticalAlignment=\"Top\">"
                                 u"<Image x:Name=\"Pic\" Width=\"40\" Height=\"40\" HorizontalAlignment=\"Left\" "
                                 u"VerticalAlignment=\"Top\" Margin=\"10\"/>"
                                 u"<Image x:Name=\"Off\" IsEnabled=\"False\" Width=\"40\" Height=\"40\" "
                                 u"HorizontalAlignment=\"Left\" VerticalAlignment=\"Top\" Margin=\"60,10,0,0\"/>"
                                 u"</Grid>"));
        root = Find(*loader, u"Root");
        panel = Find(*loader, u"Panel");
        pic = Find(*loader, u"Pic");
        off = Find(*loader, u"Off");
    }
    // Records "<who>:<event>:<sender>" for the handler added on `on`.
    void Record(FrameworkElement* on, EventHandlerList FrameworkElement::*event, const std::string& what)
    {
        (on->*event).Add([this, on, what](FrameworkElement* sender, EventArgs* args) {
            // The final part is added whenever there are arguments, so an event with empty text
            // ends in a colon: "Panel:down:Pic:" means the panel's handler ran for an event raised
            // by Pic.
            log.push_back(Name(on) + ":" + what + ":" + Name(sender)
                + (args ? ":" + std::string(args->GetText().begin(), args->GetText().end()) : ""));
        });
    }
    // Narrows each UTF-16 unit to one char, which is enough for the plain ASCII names used here.
    static std::string Name(FrameworkElement* e)
    {
        auto n = e->GetName();
        return std::string(n.begin(), n.end());
    }

    // Points to the loader Build returned by reference; this class does not delete it.
    XamlLoader* loader {};
    FrameworkElement *root {}, *panel {}, *pic {}, *off {};
    std::vector<std::string> log;
};

TEST_F(RoutedEvents, ButtonEventsClimbToTheRootWithTheOriginalSender)
{
    Record(pic, &FrameworkElement::MouseLeftButtonDown, "down");
    Record(panel, &FrameworkElement::MouseLeftButtonDown, "down");
    Record(root, &FrameworkElement::MouseLeftButtonDown, "down");
    ClickAt(pic->GetHwnd(), 5, 5);
    // The listening element changes on the way up while the sender remains Pic.
    EXPECT_EQ(log, (std::vector<std::string> { "Pic:down:Pic:", "Panel:down:Pic:", "Root:down:Pic:" }));
}

TEST_F(RoutedEvents, HandledStopsTheClimb)
{
    Record(panel, &FrameworkElement::MouseLeftButtonUp, "up");
    Record(root, &FrameworkElement::MouseLeftButtonUp, "up");
    // The arguments are shared along the climb, so setting them handled at Pic keeps both the
    // panel and the root from hearing the event.
    pic->MouseLeftButtonUp.Add([](FrameworkElement*, EventArgs* args) { args->SetHandled(1); });
    ClickAt(pic->GetHwnd(), 5, 5);
    EXPECT_TRUE(log.empty());
    // A handler on the panel itself still sees the panel's own events.
    ClickAt(panel->GetHwnd(), 140, 70);
    EXPECT_EQ(log, (std::vector<std::string> { "Panel:up:Panel:", "Root:up:Panel:" }));
}

TEST_F(RoutedEvents, NewestHandlerFirstAndRemovedHandlersStaySilent)
{
    auto first = pic->MouseLeftButtonDown.Add([&](FrameworkElement*, EventArgs*) { log.push_back("A"); });
    pic->MouseLeftButtonDown.Add([&](FrameworkElement*, EventArgs*) { log.push_back("B"); });
    ClickAt(pic->GetHwnd(), 5, 5);
    // Add returns a connection, and disconnecting it removes just that handler. The first click
    // logs B then A, the second only B.
    first.Disconnect();
    ClickAt(pic->GetHwnd(), 5, 5);
    EXPECT_EQ(log, (std::vector<std::string> { "B", "A", "B" }));
}

TEST_F(RoutedEvents, DoubleClickOrder)
{
    Record(pic, &FrameworkElement::MouseLeftButtonDown, "down");
    Record(pic, &FrameworkElement::MouseLeftButtonUp, "up");
    Record(pic, &FrameworkElement::MouseLeftButtonDoubleClick, "double");
    ClickAt(pic->GetHwnd(), 5, 5);
    // A second press at the same place arrives as a double click in place of a second down, while
    // its release is still an ordinary up.
    Press(true);
    Press(false);
    EXPECT_EQ(log, (std::vector<std::string> { "Pic:down:Pic:", "Pic:up:Pic:", "Pic:double:Pic:", "Pic:up:Pic:" }));
}

TEST_F(RoutedEvents, DisabledElementRaisesNoButtonEventsButStillMoves)
{
    Record(panel, &FrameworkElement::MouseLeftButtonDown, "down");
    Record(panel, &FrameworkElement::MouseLeftButtonUp, "up");
    Record(panel, &FrameworkElement::MouseMove, "move");
    ClickAt(off->GetHwnd(), 5, 5);
    // The loop below would pass on an empty log, so at least one move has to be there first.
    ASSERT_FALSE(log.empty());
    for (auto& l : log)
        EXPECT_EQ(l, "Panel:move:Off:");
}

TEST_F(RoutedEvents, EnterAfterHoverAndLeaveWhenThePointerGoes)
{
    Record(pic, &FrameworkElement::MouseEnter, "enter");
    Record(pic, &FrameworkElement::MouseLeave, "leave");
    MouseTo(pic->GetHwnd(), 5, 5);
    EXPECT_TRUE(log.empty()); // not before the hover time
    Hover();
    EXPECT_EQ(log, (std::vector<std::string> { "Pic:enter:Pic:" }));
    // Pic is 40 by 40, so (45, 45) in its coordinates lies outside it and ends the hover.
    MouseTo(pic->GetHwnd(), 45, 45);
    EXPECT_EQ(log, (std::vector<std::string> { "Pic:enter:Pic:", "Pic:leave:Pic:" }));
}

TEST_F(RoutedEvents, QuickPassRaisesNeitherEnterNorLeave)
{
    Record(pic, &FrameworkElement::MouseEnter, "enter");
    Record(pic, &FrameworkElement::MouseLeave, "leave");
    MouseTo(pic->GetHwnd(), 5, 5);
    // The pointer is gone before the hover time has passed, so there is no enter, and without an
    // enter no leave follows.
    MouseTo(pic->GetHwnd(), 45, 45);
    Hover();
    EXPECT_TRUE(log.empty());
}

TEST_F(RoutedEvents, VisibilityChangesAreReportedOnlyForNamedElements)
{
    auto& other = Build(Document(u"<Image Width=\"10\" Height=\"10\"/>"));
    std::vector<FrameworkElement*> children;
    // An element without a name cannot be looked up by Find, so it is reached through the root's
    // children.
    static_cast<FrameworkElement*>(other.GetRoot())->GetChildren(children);
    ASSERT_EQ(children.size(), 1u);
    auto* unnamed = children[0];
    int unnamedEvents = 0;
    unnamed->IsVisibleChanged.Add([&](FrameworkElement*, EventArgs*) { ++unnamedEvents; });
    Record(pic, &FrameworkElement::IsVisibleChanged, "visible");
    Record(panel, &FrameworkElement::IsVisibleChanged, "visible");
    pic->SetVisibility(Collapsed);
    pic->SetVisibility(Visible);
    unnamed->SetVisibility(Collapsed);
    // The text tells hiding from showing. The panel has a recorder too but logs nothing, because
    // this event stays with the element that changed.
    EXPECT_EQ(log, (std::vector<std::string> { "Pic:visible:Pic:hide", "Pic:visible:Pic:show" })); // not routed
    EXPECT_EQ(unnamedEvents, 0);
}

TEST_F(RoutedEvents, LayoutUpdatedClimbsWithTheChildAsSenderUntilHandled)
{
    std::vector<std::string> senders;
    root->LayoutUpdated.Add([&](FrameworkElement* sender, EventArgs*) { senders.push_back(Name(sender)); });
    // Asking for layout on one picture leads to a pass over the whole tree, which is why Off
    // reports as well.
    pic->RequestLayout();
    Pump();
    // The root hears its own pass and each descendant's, children before their parents.
    EXPECT_EQ(senders, (std::vector<std::string> { "Pic", "Off", "Panel", "Root" }));

    senders.clear();
    // Handling at the panel stops the events of Pic and Off and also the panel's own, so the root
    // is left with just its own.
    panel->LayoutUpdated.Add([](FrameworkElement*, EventArgs* args) { args->SetHandled(1); });
    pic->RequestLayout();
    Pump();
    EXPECT_EQ(senders, (std::vector<std::string> { "Root" }));
}

TEST_F(RoutedEvents, ADisabledAncestorStillHearsItsChildrensButtons)
{
    // Disabling the panel does not disable Pic: its presses are still raised and climb through the
    // panel's handlers.
    panel->SetIsEnabled(0);
    Record(panel, &FrameworkElement::MouseLeftButtonDown, "down");
    Record(panel, &FrameworkElement::MouseLeftButtonUp, "up");
    ClickAt(pic->GetHwnd(), 5, 5);
    EXPECT_EQ(log, (std::vector<std::string> { "Panel:down:Pic:", "Panel:up:Pic:" }));
    log.clear();
    ClickAt(panel->GetHwnd(), 140, 70); // its own window's presses are swallowed
    EXPECT_TRUE(log.empty());
}

} // namespace
