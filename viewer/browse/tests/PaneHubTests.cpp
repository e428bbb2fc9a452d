#include "browse/panes/CPaneHub.h"

#include <gtest/gtest.h>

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
