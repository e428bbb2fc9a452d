/*
 * Checks which window or list UIInterfaceMgr returns for the windows currently registered. The
 * tests change the fake windows' fields between calls and expect the next lookup to follow, with
 * null wherever the window needed is absent. The lists are only addresses to be compared, and no
 * list method may be called on them.
 */
#include "ToolFixture.h"

namespace editor::tools::test {
namespace {

struct FakeBasket : IBasketWindowInterfaces {
    // The address of an int stands in for a list, so the pointer must never be dereferenced as
    // one. Both getters return the same address.
    IBaseThumbList* GetPhotoList() override { return reinterpret_cast<IBaseThumbList*>(&photoList); }
    IEditThumbList* GetEditThumbList() override { return reinterpret_cast<IEditThumbList*>(&photoList); }
    int photoList { 0 };
};

// An edit window whose lists are told apart by address.
struct ListEditWindow : FakeEditWindow {
    bool HasEditToolWnd() override { return hasToolWnd; }
    int GetCurrentToolId() override { return toolId; }
    IToolThumbList* GetLayoutToolList() override { return reinterpret_cast<IToolThumbList*>(&layout); }
    IToolThumbList* GetEditToolList() override { return reinterpret_cast<IToolThumbList*>(&editTool); }
    IBaseThumbList* GetLayoutBaseList() override { return reinterpret_cast<IBaseThumbList*>(&layout); }
    IBaseThumbList* GetEditToolBaseList() override { return reinterpret_cast<IBaseThumbList*>(&editTool); }
    bool hasToolWnd { true };
    int toolId { 0 };
    // Hides the layout pointer inherited from FakeEditWindow, so the getters above take the
    // address of this int.
    int layout { 0 };
    int editTool { 0 };
};

TEST_F(ToolTest, InterfaceLookupsAnswerNullWithoutTheirWindow)
{
    UIInterfaceMgr& manager = UIInterfaceMgr::GetInstance();
    EXPECT_EQ(&manager, &UIInterfaceMgr::GetInstance());
    EXPECT_TRUE(manager.Initialize());
    EXPECT_TRUE(manager.Initialize());
    windows.edit = nullptr;
    EXPECT_EQ(manager.GetImageEditWindow(), nullptr);
    EXPECT_EQ(manager.GetCanvasSizeListener(), nullptr);
    EXPECT_EQ(manager.GetRemoveRedEye(), nullptr);
    EXPECT_EQ(manager.GetWorkspaceToCutUi(), nullptr);
    EXPECT_EQ(manager.GetToolThumbList(), nullptr);
    EXPECT_EQ(manager.GetLayoutType(), nullptr);
    EXPECT_EQ(manager.GetEditThumbList(), nullptr);
    // Putting the window back is enough for the lookup to find it again, without another
    // Initialize.
    windows.edit = &edit;
    EXPECT_EQ(manager.GetRemoveRedEye(), &edit.toolbar);
    manager.SetMainAreaWindows(nullptr);
    EXPECT_EQ(manager.GetRemoveRedEye(), nullptr);
    EXPECT_EQ(manager.GetBaseThumbList(), nullptr);
}

TEST_F(ToolTest, TheSizeListenerNeedsALiveToolbarWindow)
{
    UIInterfaceMgr& manager = UIInterfaceMgr::GetInstance();
    EXPECT_EQ(manager.GetCanvasSizeListener(), &edit.toolbar);
    // The handle stays non-null but is now stale, so the lookup has to test that the window exists
    // and not merely that a handle is set.
    DestroyWindow(edit.toolbarWindow);
    EXPECT_EQ(manager.GetCanvasSizeListener(), nullptr);
    // Covers the null handle, and also keeps the fixture's destructor from destroying the window a
    // second time.
    edit.toolbarWindow = nullptr;
    EXPECT_EQ(manager.GetCanvasSizeListener(), nullptr);
}

TEST_F(ToolTest, TheListInFrontDependsOnTheShownWindowAndSideBar)
{
    ListEditWindow lists;
    FakeBasket basket;
    windows.edit = &lists;
    windows.basket = &basket;
    UIInterfaceMgr& manager = UIInterfaceMgr::GetInstance();
    // Tool id 1 selects the layout list and 0 the edit-tool list. With the basket in front, the
    // base list comes from the basket while the tool list still comes from the edit window.
    struct Case {
        const char* name;
        int shown;
        bool hasToolWnd;
        int toolId;
        const void* tool;
        const void* base;
    } cases[] = {
        { "basket in front", IMainAreaWindows::kBasketWindowId, true, 1, &lists.layout, &basket.photoList },
        { "edit window, collage side bar", IMainAreaWindows::kEditWindowId, true, 1, &lists.layout, &lists.layout },
        { "edit window, edit-tool side bar", IMainAreaWindows::kEditWindowId, true, 0, &lists.editTool, &lists.editTool },
        { "no edit-tool window", IMainAreaWindows::kEditWindowId, false, 1, nullptr, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windows.shown = c.shown;
        lists.hasToolWnd = c.hasToolWnd;
        lists.toolId = c.toolId;
        EXPECT_EQ(static_cast<const void*>(manager.GetToolThumbList()), c.tool);
        EXPECT_EQ(static_cast<const void*>(manager.GetBaseThumbList()), c.base);
    }
    // The edit window is still the shown one here, from the last case, yet this list comes from
    // the basket.
    EXPECT_EQ(static_cast<const void*>(manager.GetEditThumbList()), &basket.photoList);
    windows.shown = IMainAreaWindows::kBasketWindowId;
    windows.basket = nullptr;
    EXPECT_EQ(manager.GetBaseThumbList(), nullptr);
}

} // namespace
} // namespace editor::tools::test
