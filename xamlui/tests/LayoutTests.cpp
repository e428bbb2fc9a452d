/*
 * Builds small XAML documents into live windows and checks where layout puts elements, how common
 * attributes are read, when layout passes and repaints happen, and what is left as elements or
 * windows go away. A test hands a document to Build, looks elements up by x:Name, and compares
 * rectangles, pixels or update regions with numbers worked out by hand. Layout requests are
 * queued, so a test that changes something after building pumps messages before it measures. The
 * fixture's loaders and host are shared state: clearing loaders deletes the trees, destroying host
 * takes their windows with it, and the lifetime tests try both orders.
 */
#include "ElementFixture.h"

#include "xamlui/Panels.h"

using namespace XamlUi;
using namespace xamltest;

namespace {

using Layout = FrameworkTest;

// Converts unit by unit, so only ASCII text comes through unchanged. That is enough for the
// attribute strings it turns into trace labels.
std::string Narrow(const std::u16string& s)
{
    return std::string(s.begin(), s.end());
}

TEST_F(Layout, FreePlacementFollowsAlignmentAndMargins)
{
    struct Case {
        const char16_t* attributes;
        RECT want; // in the 200 × 100 root
    };
    // Margins come off the free space before alignment is applied. Right with a right margin of 10
    // gives 200 - 10 - 50 = 140. Centre with Margin "10,0,30,0" leaves 160, so left is 10 + (160 -
    // 50) / 2 = 65. A misspelt keyword falls back to Stretch, which centres a sized element at
    // (200 - 50) / 2 = 75. "120px" reads as 120, and Auto on an empty Grid comes to height 0.
    const Case cases[] = {
        { u"Width=\"50\" Height=\"20\" HorizontalAlignment=\"Right\" VerticalAlignment=\"Top\" Margin=\"0,0,10,0\"",
            { 140, 0, 190, 20 } },
        { u"Width=\"50\" Height=\"20\" HorizontalAlignment=\"Center\" VerticalAlignment=\"Center\"",
            { 75, 40, 125, 60 } },
        { u"Width=\"50\" Height=\"20\" HorizontalAlignment=\"Left\" VerticalAlignment=\"Bottom\" Margin=\"5\"",
            { 5, 75, 55, 95 } },
        { u"Margin=\"10\"", { 10, 10, 190, 90 } }, // stretched both ways
        { u"Width=\"50\" Height=\"20\"", { 75, 40, 125, 60 } }, // stretch with a size centres
        { u"Width=\"50\" Height=\"20\" HorizontalAlignment=\"Center\" Margin=\"10,0,30,0\"", { 65, 40, 115, 60 } },
        { u"Width=\"50\" Height=\"20\" HorizontalAlignment=\"right\"",
            { 75, 40, 125, 60 } }, // keywords are case-sensitive
        { u"Width=\"120px\" Height=\"Auto\" HorizontalAlignment=\"Left\" VerticalAlignment=\"Top\"", { 0, 0, 120, 0 } },
    };
    for (auto& c : cases) {
        // Names the failing row in the test output, since the rows share the same assertions.
        SCOPED_TRACE(Narrow(c.attributes));
        auto& loader = Build(Document(u"<Grid x:Name=\"Child\" " + std::u16string(c.attributes) + u"/>"));
        RECT r = Placement(Find(loader, u"Child"));
        EXPECT_EQ(r.left, c.want.left);
        EXPECT_EQ(r.top, c.want.top);
        EXPECT_EQ(r.right, c.want.right);
        EXPECT_EQ(r.bottom, c.want.bottom);
    }
}

TEST_F(Layout, CommonAttributesAreReadOnceWithTheirDefaults)
{
    struct Case {
        const char16_t* attributes;
        RECT margin;
        RECT padding;
        int visibility;
        int enabled;
        int width;
        int horizontal;
    };
    // One number in a Margin or Padding sets the four sides, and two are repeated, so "5,10"
    // becomes 5,10,5,10. Three are refused as a whole and leave zeros. Empty entries are skipped,
    // so ",,7,,8" counts as the two numbers 7 and 8. Width drops its fraction (12.5 gives 12) and
    // may be negative. Keywords in the wrong case leave the default, so "false" keeps the element
    // enabled and "collapsed" keeps it visible.
    const Case cases[] = {
        { u"", { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, Visible, 1, 0, AlignStretch },
        { u"Margin=\"5\" Padding=\"5,10\" Width=\"12.5\"", { 5, 5, 5, 5 }, { 5, 10, 5, 10 }, Visible, 1, 12,
            AlignStretch },
        { u"Margin=\"1, 2, 3, 4\" Padding=\"1,2,3\" Visibility=\"Collapsed\" IsEnabled=\"False\"", { 1, 2, 3, 4 },
            { 0, 0, 0, 0 }, Collapsed, 0, 0, AlignStretch },
        { u"Visibility=\"collapsed\" IsEnabled=\"false\" HorizontalAlignment=\"center\" Width=\"-5\"", { 0, 0, 0, 0 },
            { 0, 0, 0, 0 }, Visible, 1, -5, AlignStretch },
        { u"Margin=\",,7,,8\" HorizontalAlignment=\"Center\"", { 7, 8, 7, 8 }, { 0, 0, 0, 0 }, Visible, 1, 0,
            AlignCenter },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(Narrow(c.attributes));
        auto& loader = Build(Document(u"<Image x:Name=\"E\" " + std::u16string(c.attributes) + u"/>"));
        auto* e = Find(loader, u"E");
        RECT m = e->GetMargin(), p = e->GetPadding();
        EXPECT_TRUE(EqualRect(&m, &c.margin));
        EXPECT_TRUE(EqualRect(&p, &c.padding));
        EXPECT_EQ(e->GetVisibility(), c.visibility);
        EXPECT_EQ(e->GetIsEnabled(), c.enabled);
        EXPECT_EQ(e->GetWidth(), c.width);
        EXPECT_EQ(e->GetHorizontalAlignment(), c.horizontal);
        // IsWindowVisible also looks at the ancestors, so the Visible rows hold only while the
        // host window itself is shown.
        EXPECT_EQ(IsWindowVisible(e->GetHwnd()) != FALSE, c.visibility == Visible);
        // Read once: a later change of the document is not seen.
        e->SetAttribute(u"Width", u"99");
        EXPECT_EQ(e->GetWidth(), c.width);
    }
}

TEST_F(Layout, StretchedChildFillsTheParentClientMinusMargins)
{
    // The second argument carries the root's own attributes. With a root 300 wide and a margin of
    // 10 on both sides, the stretched child gets 300 - 10 - 10 = 280.
    auto& loader = Build(Document(u"<Grid x:Name=\"Child\" Height=\"10\" Margin=\"10\" VerticalAlignment=\"Top\"/>",
        u"Width=\"300\" Height=\"100\""));
    RECT r = Placement(Find(loader, u"Child"));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right - r.left, 280);
}

TEST_F(Layout, StackPanelLinesUpVisibleChildren)
{
    // The stack has no size of its own, so its children decide it. A needs 2 + 40 + 4 = 46 across
    // and 3 + 10 + 5 = 18 down, while B and C need 20 by 10 each. Hidden is taller than the others
    // together, so counting it by mistake would show at once in the height.
    auto& loader = Build(Document(
        u"<StackPanel x:Name=\"Stack\" HorizontalAlignment=\"Left\" VerticalAlignment=\"Top\">"
        u"<Grid x:Name=\"A\" Width=\"40\" Height=\"10\" Margin=\"2,3,4,5\" HorizontalAlignment=\"Left\"/>"
        u"<Grid x:Name=\"Hidden\" Width=\"40\" Height=\"50\" Visibility=\"Collapsed\"/>"
        u"<Grid x:Name=\"B\" Width=\"20\" Height=\"10\" HorizontalAlignment=\"Center\"/>"
        u"<Grid x:Name=\"C\" Width=\"20\" Height=\"10\" Visibility=\"collapsed\" HorizontalAlignment=\"Left\"/>"
        u"</StackPanel>"));
    auto* stack = Find<StackPanel>(loader, u"Stack");
    EXPECT_EQ(stack->GetOrientation(), StackPanel::Vertical);
    SIZE d = stack->MeasureDesired();
    EXPECT_EQ(d.cx, 46); // widest child with margins
    EXPECT_EQ(d.cy, 18 + 10 + 10); // the collapsed one takes no space; "collapsed" is not Collapsed
    RECT a = Placement(Find(loader, u"A")), b = Placement(Find(loader, u"B")), c = Placement(Find(loader, u"C"));
    EXPECT_EQ(a.left, 2);
    EXPECT_EQ(a.top, 3);
    // B starts where A's bottom margin ends, at 18, and C follows at 28. Hidden stands between A
    // and B in the document but adds no gap.
    EXPECT_EQ(b.top, 3 + 10 + 5);
    EXPECT_EQ(b.left, (46 - 20) / 2); // centred across by its desired width
    EXPECT_EQ(c.top, b.top + 10);
    EXPECT_FALSE(IsWindowVisible(Find(loader, u"Hidden")->GetHwnd()));
}

TEST_F(Layout, OnlyTheExactHorizontalKeywordLaysAStackSideways)
{
    struct Case {
        const char16_t* attribute;
        int orientation;
    };
    // A value other than the exact word Horizontal falls back to Vertical without an error,
    // including a known word in the wrong case.
    const Case cases[] = {
        { u"Orientation=\"Horizontal\"", StackPanel::Horizontal },
        { u"Orientation=\"horizontal\"", StackPanel::Vertical },
        { u"Orientation=\"Sideways\"", StackPanel::Vertical },
        { u"Orientation=\"Vertical\"", StackPanel::Vertical },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(Narrow(c.attribute));
        auto& loader = Build(Document(u"<StackPanel x:Name=\"Stack\" " + std::u16string(c.attribute)
            + u" HorizontalAlignment=\"Left\" VerticalAlignment=\"Top\">"
              u"<Grid x:Name=\"A\" Width=\"10\" Height=\"10\"/><Grid x:Name=\"B\" Width=\"10\" Height=\"10\"/>"
              u"</StackPanel>"));
        EXPECT_EQ(Find<StackPanel>(loader, u"Stack")->GetOrientation(), c.orientation);
        RECT b = Placement(Find(loader, u"B"));
        // Both children are 10 by 10 and the stack shrinks to fit them, so B is offset by 10 along
        // the stacking direction and by 0 across it.
        EXPECT_EQ(b.left, c.orientation == StackPanel::Horizontal ? 10 : 0);
        EXPECT_EQ(b.top, c.orientation == StackPanel::Horizontal ? 0 : 10);
    }
}

TEST_F(Layout, HorizontalStackCentresOnlyChildrenWithAFixedHeight)
{
    // Across the stack's height of 60, Fixed has a height and no alignment, and is centred at (60
    // - 20) / 2 = 20. Loose has no height and starts at its top margin of 4. Centre lands at (60 -
    // 10) / 2 = 25, and along the stack at 30 + 30 + 5 = 65.
    auto& loader = Build(
        Document(u"<StackPanel x:Name=\"Stack\" Orientation=\"Horizontal\" Height=\"60\" VerticalAlignment=\"Top\">"
                 u"<Grid x:Name=\"Loose\" Width=\"30\" Margin=\"0,4,0,0\"/>"
                 u"<Grid x:Name=\"Fixed\" Width=\"30\" Height=\"20\"/>"
                 u"<Grid x:Name=\"Centre\" Width=\"10\" Height=\"10\" VerticalAlignment=\"Center\" Margin=\"5,0,0,0\"/>"
                 u"</StackPanel>"));
    RECT loose = Placement(Find(loader, u"Loose")), fixed = Placement(Find(loader, u"Fixed")),
         centre = Placement(Find(loader, u"Centre"));
    EXPECT_EQ(loose.top, 4);
    EXPECT_EQ(fixed.left, 30);
    EXPECT_EQ(fixed.top, 20);
    EXPECT_EQ(centre.left, 65);
    EXPECT_EQ(centre.top, 25);
}

TEST_F(Layout, StretchedGridMeasuresCollapsedChildrenToo)
{
    // Unlike a StackPanel, a Grid counts a collapsed child in its desired size: 70 + 1 + 1 = 72 by
    // 30 + 1 + 1 = 32.
    auto& loader = Build(Document(u"<Grid x:Name=\"Box\" HorizontalAlignment=\"Left\" VerticalAlignment=\"Stretch\">"
                                  u"<Grid Width=\"70\" Height=\"30\" Visibility=\"Collapsed\" Margin=\"1\"/></Grid>"));
    SIZE d = Find(loader, u"Box")->MeasureDesired();
    EXPECT_EQ(d.cx, 72);
    EXPECT_EQ(d.cy, 32);
}

TEST_F(Layout, LeftTopPositionIsKeptWhileCentredChildrenMove)
{
    auto& loader = Build(Document(u"<Grid x:Name=\"Fixed\" Width=\"20\" Height=\"20\" HorizontalAlignment=\"Left\" "
                                  u"VerticalAlignment=\"Top\" Margin=\"5\"/>"
                                  u"<Grid x:Name=\"Moving\" Width=\"20\" Height=\"20\" HorizontalAlignment=\"Center\" "
                                  u"VerticalAlignment=\"Top\"/>"));
    auto* fixed = Find(loader, u"Fixed");
    auto* moving = Find(loader, u"Moving");
    // Both margins change after the first layout. The element aligned Left and Top stays at 5,
    // where its original margin put it, while the centred one is placed again and takes its new
    // top margin of 30.
    fixed->SetMargin(RECT { 30, 30, 0, 0 });
    moving->SetMargin(RECT { 0, 30, 0, 0 });
    Pump();
    EXPECT_EQ(Placement(fixed).left, 5);
    EXPECT_EQ(Placement(moving).top, 30);
}

TEST_F(Layout, RequestsBeforeThePassCostOnePass)
{
    auto& loader = Build(Document(u"<Grid x:Name=\"Child\" Width=\"10\" Height=\"10\"/>"));
    auto* root = Find(loader, u"Root");
    int passes = 0;
    // The sender check keeps the count to the root's own passes.
    root->LayoutUpdated.Add([&](FrameworkElement* sender, EventArgs*) {
        if (sender == root)
            ++passes;
    });
    root->RequestLayout();
    root->RequestLayout();
    // A child's request joins the pass already waiting for the root, so three requests before the
    // pump still cost one pass.
    Find(loader, u"Child")->RequestLayout();
    Pump();
    EXPECT_EQ(passes, 1);
    // A request made after the pass has run must start a new one, which shows that the pending
    // mark is cleared by the pass.
    root->RequestLayout();
    Pump();
    EXPECT_EQ(passes, 2);
}

TEST_F(Layout, PanelsPaintTheirBackgroundUnderTheirChildren)
{
    // The sample points are chosen to miss other elements. In Blue, (50, 40) lies below Plain and
    // Inner, which take the top corners down to 20. In the root, (150, 20) lies right of Blue,
    // which ends at 100, and above White, which starts at 80.
    auto& loader = Build(Document(
        u"<Grid x:Name=\"Blue\" Width=\"100\" Height=\"50\" HorizontalAlignment=\"Left\" VerticalAlignment=\"Top\" "
        u"Background=\"#FF000080\">"
        u"<Image x:Name=\"Plain\" Width=\"20\" Height=\"20\" HorizontalAlignment=\"Left\" VerticalAlignment=\"Top\"/>"
        u"<Grid x:Name=\"Inner\" Width=\"20\" Height=\"20\" HorizontalAlignment=\"Right\" VerticalAlignment=\"Top\"/>"
        u"</Grid>"
        u"<Grid x:Name=\"White\" Width=\"20\" Height=\"20\" HorizontalAlignment=\"Right\" VerticalAlignment=\"Bottom\" "
        u"Background=\"\"/>",
        u"Width=\"200\" Height=\"100\""));
    Pump();
    EXPECT_EQ(Pixel(Find(loader, u"Plain")->GetHwnd(), 5, 5), 0x000080u); // lies on its panel's colour
    EXPECT_EQ(Pixel(Find(loader, u"Blue")->GetHwnd(), 50, 40), 0x000080u);
    EXPECT_EQ(Pixel(Find(loader, u"White")->GetHwnd(), 5, 5), 0xFFFFFFu);
    EXPECT_EQ(Pixel(Find(loader, u"Inner")->GetHwnd(), 5, 5), 0xFFFFFFu); // a Grid paints its own (empty: white)
    EXPECT_EQ(Pixel(Find(loader, u"Root")->GetHwnd(), 150, 20), 0xFFFFFFu);

    // This document is a lone Image without a panel around it, so it has to declare the XAML
    // namespace itself.
    auto& bare = Build(
        u"<Image xmlns=\"http://schemas.microsoft.com/winfx/2006/xaml/presentation\" Width=\"30\" Height=\"30\" "
        u"HorizontalAlignment=\"Left\" VerticalAlignment=\"Top\"/>");
    Pump();
    // The cast is unchecked and relies on the document's root being a FrameworkElement, as an
    // Image is.
    HWND bareRoot = static_cast<FrameworkElement*>(bare.GetRoot())->GetHwnd();
    EXPECT_EQ(Pixel(bareRoot, 10, 10), 0xFF00FFu); // a root without a background of its own
}

TEST_F(Layout, ElementWindowsTakeConsecutiveControlIds)
{
    // Sibling windows are created in document order, so B's id follows A's directly. The first id
    // is not fixed here beyond being above 1000.
    auto& loader = Build(Document(u"<Grid x:Name=\"A\"/><Grid x:Name=\"B\"/>"));
    int a = GetDlgCtrlID(Find(loader, u"A")->GetHwnd());
    int b = GetDlgCtrlID(Find(loader, u"B")->GetHwnd());
    EXPECT_GT(a, 1000);
    EXPECT_EQ(b, a + 1);
}

TEST_F(Layout, ARepaintRequestRepaintsOnceUntilTheNextInvalidate)
{
    auto& loader = Build(Document(u"<Grid x:Name=\"Child\" Width=\"20\" Height=\"20\"/>"));
    Pump();
    auto* child = Find(loader, u"Child");
    const HWND hwnd = child->GetHwnd();
    RECT dirty {};
    // Emptying the update region first means that whatever GetUpdateRect finds afterwards comes
    // from the message. No messages are pumped in between, as a paint would empty the region too.
    ValidateRect(hwnd, nullptr);
    SendMessageW(hwnd, WM_XAMLUI_REPAINT, 0, 0);
    EXPECT_TRUE(GetUpdateRect(hwnd, &dirty, FALSE));
    ValidateRect(hwnd, nullptr);
    SendMessageW(hwnd, WM_XAMLUI_REPAINT, 7, 9); // any parameters; already done
    EXPECT_FALSE(GetUpdateRect(hwnd, &dirty, FALSE));
    child->Invalidate(FALSE);
    // Invalidate may mark the window dirty by itself. Clearing that again proves that the next
    // message, allowed once more by Invalidate, is what dirties it.
    ValidateRect(hwnd, nullptr);
    SendMessageW(hwnd, WM_XAMLUI_REPAINT, 0, 0);
    EXPECT_TRUE(GetUpdateRect(hwnd, &dirty, FALSE));
}

TEST_F(Layout, ChildrenTakenOutStayAliveAndABadIndexIsRefused)
{
    auto& loader = Build(Document(u"<Grid x:Name=\"A\"/><Grid x:Name=\"B\"/>"));
    auto* root = Find(loader, u"Root");
    auto* b = Find(loader, u"B");
    // Valid indexes are 0 and 1. An index equal to the count already throws, and the check below
    // shows that the children are untouched.
    EXPECT_THROW(root->RemoveChildAt(2), std::out_of_range);
    std::vector<FrameworkElement*> children;
    root->GetChildren(children);
    EXPECT_EQ(children.size(), 2u);
    // Removal hands ownership to the caller. The element lives as long as taken does, which is
    // what keeps b usable below.
    auto taken = root->RemoveChildAt(1);
    EXPECT_EQ(taken.get(), b);
    EXPECT_EQ(b->GetParent(), root); // keeps its parent reference
    // GetChildren replaces what the vector held: it had two entries before this call and has one
    // after it.
    root->GetChildren(children);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->GetName(), u"A");
    // An element that is not a child: nothing is taken.
    EXPECT_EQ(root->RemoveChild(b), nullptr);
    root->GetChildren(children);
    EXPECT_EQ(children.size(), 1u);
    // taken is released at the end of the scope, so the element still exists while its window is
    // destroyed.
    DestroyWindow(b->GetHwnd());
}

TEST_F(Layout, VisibilityWithoutAWindowIsNotStored)
{
    auto& loader = Build(Document(u"<Grid x:Name=\"Child\"/>"));
    auto* child = Find(loader, u"Child");
    // taken must stay in scope: it owns the element that child points to.
    auto taken = Find(loader, u"Root")->RemoveChildAt(0);
    DestroyWindow(child->GetHwnd());
    // The element drops its handle once its window is destroyed, and that null handle is what
    // makes the SetVisibility below have no effect.
    ASSERT_EQ(child->GetHwnd(), nullptr);
    EXPECT_EQ(child->GetVisibility(), Visible);
    child->SetVisibility(Collapsed);
    EXPECT_EQ(child->GetVisibility(), Visible);
}

TEST_F(Layout, ARootWithoutChildrenIsLaidOutByBuildingAlone)
{
    // Its size comes from its own attributes at once; no later request is needed for it.
    auto& loader = Build(Document(u"", u"Width=\"200\" Height=\"100\""));
    Pump();
    RECT r {};
    GetClientRect(Find(loader, u"Root")->GetHwnd(), &r);
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 100);
}

TEST_F(Layout, DeletingTheTreeFirstDestroysItsWindows)
{
    auto& loader = Build(Document(u"<Grid x:Name=\"Child\"/>"));
    // The handles are copied now because the elements that hold them are gone after the clear.
    HWND root = Find(loader, u"Root")->GetHwnd();
    HWND child = Find(loader, u"Child")->GetHwnd();
    loaders.clear(); // the host window is still there
    EXPECT_FALSE(IsWindow(root));
    EXPECT_FALSE(IsWindow(child));
    Pump(); // a layout request still queued must not reach a deleted element
}

TEST_F(Layout, DestroyingTheHostFirstLeavesTheTreeToDelete)
{
    auto& loader = Build(Document(u"<Grid x:Name=\"Child\"/>"));
    auto* child = Find(loader, u"Child");
    // Destroying the host destroys its descendant windows too. The elements stay alive with null
    // handles, and clearing loaders afterwards has to delete them without a window.
    DestroyWindow(host);
    EXPECT_EQ(child->GetHwnd(), nullptr);
    loaders.clear();
}

} // namespace

// Setting the enabled state an element already has repaints nothing; a new one repaints it.
TEST_F(Layout, OnlyANewEnabledStateRepaints)
{
    auto& loader = Build(Document(u"<Grid x:Name=\"Child\" Width=\"20\" Height=\"20\"/>"));
    Pump();
    auto* child = Find(loader, u"Child");
    const HWND hwnd = child->GetHwnd();
    RECT dirty {};
    // Starts from an empty update region, so the two checks below see only what SetIsEnabled does.
    ValidateRect(hwnd, nullptr);
    child->SetIsEnabled(child->GetIsEnabled());
    EXPECT_FALSE(GetUpdateRect(hwnd, &dirty, FALSE));
    child->SetIsEnabled(child->GetIsEnabled() == 1 ? 0 : 1);
    EXPECT_TRUE(GetUpdateRect(hwnd, &dirty, FALSE));
}

// Other code asks an element window for a repaint by the message's number, 2025.
TEST_F(Layout, TheRepaintRequestIsMessage2025)
{
    auto& loader = Build(Document(u"<Grid x:Name=\"Child\" Width=\"20\" Height=\"20\"/>"));
    Pump();
    const HWND hwnd = Find(loader, u"Child")->GetHwnd();
    RECT dirty {};
    ValidateRect(hwnd, nullptr);
    // The bare number is deliberate here: with the named constant, a changed value would still
    // pass this test.
    SendMessageW(hwnd, 2025, 0, 0);
    EXPECT_TRUE(GetUpdateRect(hwnd, &dirty, FALSE));
}
