#include "browse/panes/CPaneHub.h"

#include <gtest/gtest.h>

namespace viewer {

namespace {

// Only the addresses matter: the registry never looks inside what it holds.
template <class T> T* Fake(int n)
{
    return reinterpret_cast<T*>(static_cast<uintptr_t>(0x1000 * n));
}

TEST(PaneHub, FirstRegistrationOfAStyleStays)
{
    CPaneHub hub;
    hub.RegisterList(32935, Fake<CBaseList>(1));
    hub.RegisterList(32935, Fake<CBaseList>(2));
    hub.RegisterListEvent(32935, Fake<CBaseListEvent>(3));
    hub.RegisterListEvent(32935, Fake<CBaseListEvent>(4));
    EXPECT_EQ(hub.GetList(32935), Fake<CBaseList>(1));
    EXPECT_EQ(hub.GetListEvent(32935), Fake<CBaseListEvent>(3));
    EXPECT_EQ(hub.GetList(32937), nullptr);
    EXPECT_EQ(hub.GetListEvent(32939), nullptr);
}

// A list or listener leaves every style it holds, and only those: a style another one holds
// stays with it, and a style freed takes the next registration.
TEST(PaneHub, AListLeavesOnlyTheStylesItHolds)
{
    struct Case {
        const char* name;
        int leaving; // the Fake number that leaves
        CBaseList* local; // what 32935 and 32939 then hold
        CBaseList* cloud;
    } const cases[] = {
        { "the local list", 1, nullptr, Fake<CBaseList>(2) },
        { "the cloud list", 2, Fake<CBaseList>(1), nullptr },
        { "a list registered second, never held", 3, Fake<CBaseList>(1), Fake<CBaseList>(2) },
        { "a list never registered", 9, Fake<CBaseList>(1), Fake<CBaseList>(2) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPaneHub hub;
        hub.RegisterList(32935, Fake<CBaseList>(1));
        hub.RegisterList(32939, Fake<CBaseList>(2));
        hub.RegisterList(32939, Fake<CBaseList>(3)); // ignored: 2 came first
        hub.RegisterListEvent(32935, Fake<CBaseListEvent>(1));
        hub.UnregisterList(Fake<CBaseList>(c.leaving));
        EXPECT_EQ(hub.GetList(32935), c.local);
        EXPECT_EQ(hub.GetList(32939), c.cloud);
        // The listener is not the list, even at the same address.
        EXPECT_EQ(hub.GetListEvent(32935), Fake<CBaseListEvent>(1));
        // Leaving twice changes nothing more.
        hub.UnregisterList(Fake<CBaseList>(c.leaving));
        EXPECT_EQ(hub.GetList(32935), c.local);
        EXPECT_EQ(hub.GetList(32939), c.cloud);
    }

    CPaneHub hub;
    // One list under two styles leaves both; the freed style takes the next list.
    hub.RegisterList(32937, Fake<CBaseList>(4));
    hub.RegisterList(32938, Fake<CBaseList>(4));
    hub.RegisterList(32935, Fake<CBaseList>(5));
    hub.UnregisterList(Fake<CBaseList>(4));
    EXPECT_EQ(hub.GetList(32937), nullptr);
    EXPECT_EQ(hub.GetList(32938), nullptr);
    EXPECT_EQ(hub.GetList(32935), Fake<CBaseList>(5));
    hub.RegisterList(32937, Fake<CBaseList>(6));
    EXPECT_EQ(hub.GetList(32937), Fake<CBaseList>(6));
    // Listeners leave the same way, and the panes' slots are untouched by either.
    hub.SetFolderTree(Fake<CFolderTreeCtrl>(7));
    hub.RegisterListEvent(32935, Fake<CBaseListEvent>(8));
    hub.RegisterListEvent(32939, Fake<CBaseListEvent>(9));
    hub.UnregisterListEvent(Fake<CBaseListEvent>(8));
    EXPECT_EQ(hub.GetListEvent(32935), nullptr);
    EXPECT_EQ(hub.GetListEvent(32939), Fake<CBaseListEvent>(9));
    EXPECT_EQ(hub.GetList(32935), Fake<CBaseList>(5));
    EXPECT_EQ(hub.GetFolderTree(), Fake<CFolderTreeCtrl>(7));
}

TEST(PaneHub, CurrentCompanionFollowsTheCurrentTree)
{
    CPaneHub hub;
    EXPECT_EQ(hub.GetCurrentTreeCompanion(), nullptr);
    hub.SetFolderTreeCompanion(Fake<CZPFolderTreeCtrlEvent>(1));
    // No cloud tree, no current tree: the local companion.
    EXPECT_EQ(hub.GetCurrentTreeCompanion(), Fake<CZPFolderTreeCtrlEvent>(1));
    hub.SetFolderTree(Fake<CFolderTreeCtrl>(2));
    hub.SetStoviaTree(Fake<CFolderTreeCtrl>(3));
    hub.SetStoviaTreeCompanion(Fake<CZPFolderTreeCtrlEvent>(4));
    hub.SetCurrentTree(Fake<CFolderTreeCtrl>(3));
    EXPECT_EQ(hub.GetCurrentTreeCompanion(), Fake<CZPFolderTreeCtrlEvent>(4));
    hub.SetCurrentTree(Fake<CFolderTreeCtrl>(2));
    EXPECT_EQ(hub.GetCurrentTreeCompanion(), Fake<CZPFolderTreeCtrlEvent>(1));
    hub.Reset();
    EXPECT_EQ(hub.GetCurrentTree(), nullptr);
    EXPECT_EQ(hub.GetCurrentTreeCompanion(), nullptr);
}

} // namespace

} // namespace viewer
