/*
 * Drives a real CEditToolWnd in real windows with fake tab pages and checks which pages get made,
 * which buttons are enabled and which codes are sent. The fixture registers a page factory and an
 * edit-command handler with UIInterfaceMgr, so made pages land in m_pages, messages to their
 * panels in m_log and commands in m_commands. Make builds the bar with a given edit flag under a
 * visible parent and collects click codes in m_clicks. The last two tests leave the fixture's bar
 * aside: one checks menu greying through plain functions, the other runs a whole edit window with
 * a photo.
 */
#include "CEditToolWnd.h"
#include "CImageEditWnd.h"
#include "EditorMenus.h"
#include "EditorTestSupport.h"
#include "PhotoFixtures.h"
#include "UIInterfaceMgr.h"
#include "WindowPump.h"
#include "workspace/CSurface.h"
#include "workspace/CWorkspace.h"

#include <filesystem>

namespace editor::test {
namespace {

namespace fs = std::filesystem;

// A tab page whose expanded panel is a window that records the messages it gets.
class RecordingPanel : public CWindowImpl<RecordingPanel> {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorTestPanel", 0, COLOR_WINDOW)
    BEGIN_MSG_MAP(RecordingPanel)
    MESSAGE_HANDLER(6274, OnShown) // the panels' shown/hidden notice
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    END_MSG_MAP()
    LRESULT OnShown(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
    {
        (*log).push_back("shown " + std::to_string(wParam) + "," + std::to_string(lParam) + " " + name);
        return 0;
    }
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&)
    {
        (*log).push_back("command " + std::to_string(LOWORD(wParam)) + " " + name);
        return 0;
    }
    // The handlers use it unchecked, so it has to be set before the window is created; FakePage's
    // constructor does that.
    std::vector<std::string>* log { nullptr };
    std::string name;
};

// A page made of a plain STATIC window with a RecordingPanel as its child, so a test can steer
// what the bar is told and read what the panel was sent.
class FakePage : public ISideBarPage {
public:
    FakePage(int tab, std::vector<std::string>& log) : m_tab(tab) { m_panel.log = &log; }
    // The panel object must not go away while its window still exists, because messages would then
    // reach a destroyed object.
    ~FakePage() override
    {
        if (m_panel.m_hWnd)
            m_panel.DestroyWindow();
        if (m_hwnd)
            ::DestroyWindow(m_hwnd);
    }
    HWND Create(HWND parent, const RECT& rect, DWORD style) override
    {
        m_hwnd = ::CreateWindowExW(0, u"STATIC", u"", style, rect.left, rect.top, rect.right - rect.left,
            rect.bottom - rect.top, parent, nullptr, nullptr, nullptr);
        // The panel needs no size and is not visible; it only has to be a window that can receive
        // messages.
        RECT none {};
        m_panel.name = "tab" + std::to_string(m_tab);
        m_panel.Create(m_hwnd, none, nullptr, WS_CHILD);
        return m_hwnd;
    }
    HWND GetHwnd() const override { return m_hwnd; }
    void SetEditFlag(int flag) override { editFlag = flag; }
    // Each id from 0 up gives the same panel and a negative id gives none, so a test picks the
    // expanded item by setting expandedId alone.
    HWND GetExpandedItemWindow() const override { return expandedId >= 0 ? m_panel.m_hWnd : nullptr; }
    int GetExpandedItemId() const override { return expandedId; }
    // -1 until the bar calls SetEditFlag, so a check for 0 or 1 also proves that the call was
    // made.
    int editFlag { -1 };
    int expandedId { 0 };

private:
    int m_tab;
    HWND m_hwnd { nullptr };
    RecordingPanel m_panel;
};

class SideBarTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // The bar gets the page through the unique_ptr, while m_pages keeps a plain pointer for
        // the checks. The tab indexes an array of four, so it has to be 0 to 3.
        UIInterfaceMgr::SetSideBarPageFactory([this](int tab) {
            auto page = std::make_unique<FakePage>(tab, m_log);
            m_pages[tab] = page.get();
            return page;
        });
        // The command is recorded but not carried out, so a test can see what a button maps to
        // without a photo being open.
        UIInterfaceMgr::SetEditCommandHandler([this](int id, int) {
            m_commands.push_back(id);
            return 1;
        });
    }
    // Windows go first, the bar before its parent, and the pump lets pending messages run while
    // the hooks are still in place. The hooks capture this fixture, so they are emptied before it
    // goes away.
    void TearDown() override
    {
        if (m_bar.m_hWnd)
            m_bar.DestroyWindow();
        if (m_parent)
            ::DestroyWindow(m_parent);
        glimmora::test::PumpAndPaint();
        UIInterfaceMgr::SetSideBarPageFactory({});
        UIInterfaceMgr::SetEditCommandHandler({});
        EditorTest::TearDown();
    }
    // The edit flag is a constructor argument, so the member is destroyed and built again in
    // place. This needs the bar to have no window at that moment. The click sender belongs to the
    // new object and is set before Create, so a code sent during creation would be caught too.
    void Make(int editFlag)
    {
        m_bar.~CEditToolWnd();
        new (&m_bar) CEditToolWnd(editFlag);
        m_bar.SetClickSender([this](int kind, int index) { m_clicks.push_back({ kind, index }); });
        m_parent = ::CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 250, 600, nullptr, nullptr, nullptr, nullptr);
        RECT rect { 0, 0, 250, 600 };
        ASSERT_NE(m_bar.Create(m_parent, rect, nullptr, WS_CHILD | WS_VISIBLE), nullptr);
        glimmora::test::PumpAndPaint();
    }
    bool Enabled(int id) { return ::IsWindowEnabled(m_bar.Button(id).m_hWnd) != FALSE; }
    // Sends the bar what a real button click sends to its parent. SendMessage returns after the
    // bar has handled it, so the effects can be checked at once.
    void Click(int id) { m_bar.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(m_bar.Button(id).m_hWnd)); }

    CEditToolWnd m_bar { 1 };
    HWND m_parent { nullptr };
    std::vector<std::string> m_log;
    // Not owned. A null entry means the factory was not called for that tab.
    FakePage* m_pages[4] {};
    std::vector<std::pair<int, int>> m_clicks;
    std::vector<int> m_commands;
};

// A side bar that cannot be seen (its window hidden behind the basket at start) makes no page,
// not even when a tab is chosen; once it is shown, the chosen tab's page is made.
TEST_F(SideBarTest, PagesAreMadeOnlyOnceTheSideBarCanBeSeen)
{
    // Without WS_VISIBLE on the parent, the bar counts as not visible even though it has that
    // style itself.
    m_parent = ::CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 250, 600, nullptr, nullptr, nullptr, nullptr);
    RECT rect { 0, 0, 250, 600 };
    ASSERT_NE(m_bar.Create(m_parent, rect, nullptr, WS_CHILD | WS_VISIBLE), nullptr);
    glimmora::test::PumpAndPaint();
    EXPECT_EQ(m_bar.GetPage(0), nullptr);
    // Button 602 stands for tab 2. The choice is kept although no page can be made for it yet.
    m_bar.SelectTab(602, nullptr);
    m_bar.ShowCurrentPage();
    EXPECT_EQ(m_bar.GetCurrentTab(), 2);
    for (FakePage* page : m_pages)
        EXPECT_EQ(page, nullptr);
    EXPECT_TRUE(m_log.empty());

    ::ShowWindow(m_parent, SW_SHOW);
    m_bar.ShowCurrentPage();
    ASSERT_NE(m_pages[2], nullptr);
    EXPECT_EQ(m_bar.GetPage(2), m_pages[2]);
    EXPECT_TRUE(::IsWindowVisible(m_pages[2]->GetHwnd()));
    EXPECT_EQ(m_pages[0], nullptr) << "only the chosen tab's page";
    EXPECT_EQ(m_pages[2]->editFlag, 1);
    EXPECT_TRUE(m_clicks.empty());
    // Shown again, a page that is there is left alone: its panel hears nothing.
    glimmora::test::PumpAndPaint();
    // Notices from the first showing are pumped out before the log is cleared, so an entry found
    // later could only come from the second ShowCurrentPage.
    m_log.clear();
    m_bar.ShowCurrentPage();
    glimmora::test::PumpAndPaint();
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(m_bar.GetPage(2), m_pages[2]);
}

TEST_F(SideBarTest, TheFirstTabIsShownWithoutAClickCodeAndAClickedTabSendsOne)
{
    Make(1);
    ASSERT_NE(m_pages[0], nullptr);
    EXPECT_EQ(m_pages[0]->editFlag, 1);
    EXPECT_EQ(m_bar.GetCurrentTab(), 0);
    EXPECT_TRUE(::IsWindowVisible(m_pages[0]->GetHwnd()));
    EXPECT_TRUE(m_clicks.empty());
    // The two numbers are the notice's wParam and lParam: 1 when shown, 0 when hidden, with lParam
    // 0 in both cases.
    EXPECT_EQ(m_log, (std::vector<std::string> { "shown 1,0 tab0" }));
    m_log.clear();

    Click(602);
    EXPECT_EQ(m_clicks, (std::vector<std::pair<int, int>> { { 15, 2 } }));
    EXPECT_FALSE(::IsWindowVisible(m_pages[0]->GetHwnd()));
    EXPECT_TRUE(::IsWindowVisible(m_pages[2]->GetHwnd()));
    Click(602); // the current tab again: hidden and shown
    glimmora::test::PumpAndPaint();
    // The order matters: the old tab's panel hears that it is hidden before the new one hears that
    // it is shown. The second click adds the last two entries, both for tab2.
    EXPECT_EQ(m_log, (std::vector<std::string> { "shown 0,0 tab0", "shown 1,0 tab2", "shown 0,0 tab2", "shown 1,0 tab2" }));
    EXPECT_EQ(m_bar.Button(602).GetCheckState(), 1);
    EXPECT_EQ(m_bar.Button(600).GetCheckState(), 0);
}

TEST_F(SideBarTest, CommittingSendsOkToTheExpandedPanelExceptTheCropPanel)
{
    Make(1);
    glimmora::test::PumpAndPaint();
    m_log.clear();
    m_bar.CommitCurrentPanel();
    m_pages[0]->expandedId = 1; // the crop panel
    m_bar.CommitCurrentPanel();
    m_pages[0]->expandedId = -1; // nothing expanded
    m_bar.CommitCurrentPanel();
    // Three commits leave one entry. Item 0 gets command 10701, item 1 is passed over although it
    // has a window, and with -1 there is no window to send to.
    EXPECT_EQ(m_log, (std::vector<std::string> { "command 10701 tab0" }));
}

TEST_F(SideBarTest, HistoryStateEnablesUndoRedoAndRevert)
{
    Make(1);
    // Revert goes by the count alone: with count 1 and undo off, as in the third case, it is still
    // enabled.
    struct Case {
        int count;
        bool undo, redo;
    } const cases[] = { { 0, false, false }, { 3, true, false }, { 1, false, true }, { 2, true, true } };
    for (const Case& c : cases) {
        m_bar.OnHistoryChanged(c.count, c.undo, c.redo);
        EXPECT_EQ(Enabled(CEditToolWnd::kRevert), c.count != 0) << c.count;
        EXPECT_EQ(Enabled(CEditToolWnd::kUndo), c.undo) << c.count;
        EXPECT_EQ(Enabled(CEditToolWnd::kRedo), c.redo) << c.count;
    }
}

TEST_F(SideBarTest, InThePhotoBasketThePhotoButtonsAreDisabled)
{
    Make(0);
    for (int id : { 501, 502, 507, 508, 600, 601, 602, 603, 504, 505, 506 })
        EXPECT_FALSE(Enabled(id)) << id;
    // The basket's bar still makes its first page and passes the flag 0 on to it.
    ASSERT_NE(m_pages[0], nullptr);
    EXPECT_EQ(m_pages[0]->editFlag, 0);
}

// In the basket the save button and its menu follow the basket's selection: enabled while a
// photo is selected, disabled again when none is; the photo-edit window's side bar ignores it.
TEST_F(SideBarTest, InTheBasketSaveFollowsTheSelection)
{
    // The window hands itself out as its own thumbnail list, so the one selected field decides
    // what GetSelectedCount answers.
    struct Basket : IBasketWindow, IBaseThumbList {
        HWND Create(HWND, const RECT&, DWORD) override { return nullptr; }
        HWND GetHwnd() const override { return nullptr; }
        IBaseThumbList* GetBaseThumbList() override { return this; }
        IEditThumbList* GetEditThumbList() override { return nullptr; }
        void GetSelectedPaths(std::vector<std::u16string>&) override { }
        void GetSelectedIndexes(std::vector<int>&) override { }
        int SelectIndexes(const std::vector<int>&, int) override { return 0; }
        int SelectPaths(const std::vector<std::u16string>&, int) override { return 0; }
        int GetSelectedCount() override { return selected; }
        int GetSelectedModifiedCount() override { return 0; }
        int GetModifiedCloudCount() override { return 0; }
        int selected { 0 };
    } basket;
    UIInterfaceMgr::SetBasketWindow(&basket);
    UIInterfaceMgr::NoteCurrentAreaId(UIInterfaceMgr::kBasketWindowId);
    // UIInterfaceMgr holds a pointer to the local basket. This object is declared after the basket
    // and so is destroyed before it, taking the pointer back however the test is left.
    struct Restore {
        ~Restore()
        {
            UIInterfaceMgr::SetBasketWindow(nullptr);
            UIInterfaceMgr::NoteCurrentAreaId(UIInterfaceMgr::kEditWindowId);
        }
    } restore;
    Make(0);
    EXPECT_FALSE(Enabled(CEditToolWnd::kSave));
    for (int selected : { 1, 0, 3, 0 }) {
        // The basket's count and the notice change together, so the bar gets the same answer from
        // either. The run 1, 0, 3, 0 covers switching on and off twice.
        basket.selected = selected;
        m_bar.OnSelectionChanged(selected > 0, 0);
        EXPECT_EQ(Enabled(CEditToolWnd::kSave), selected > 0) << selected;
        EXPECT_EQ(Enabled(CEditToolWnd::kSaveMenu), selected > 0) << selected;
    }
    for (int id : { 501, 502, 600, 603, 504, 505, 506 })
        EXPECT_FALSE(Enabled(id)) << id << " stays off in the basket";

    // Make rebuilds the bar in place and overwrites m_parent, so both old windows have to be gone
    // first.
    m_bar.DestroyWindow();
    ::DestroyWindow(m_parent);
    Make(1);
    basket.selected = 0;
    m_bar.OnSelectionChanged(0, 0);
    EXPECT_TRUE(Enabled(CEditToolWnd::kSave)) << "the photo-edit window's save does not follow the basket";
}

TEST_F(SideBarTest, SaveButtonsSendTheSaveCommandsAndOnlyTheirMenuItemsSendClickCodes)
{
    Make(1);
    Click(CEditToolWnd::kSave);
    m_bar.OnSaveMenuCommand(32820);
    m_bar.OnSaveMenuCommand(32787);
    m_bar.OnSaveMenuCommand(32940);
    m_bar.OnSaveMenuCommand(32800);
    // Five actions come to four commands and three click codes: the save button adds a command but
    // no click code, and one of the four menu ids adds nothing to either list.
    EXPECT_EQ(m_commands, (std::vector<int> { kCmdSave, kCmdSave, kCmdSaveAs, kCmdCopyAndSaveImage }));
    EXPECT_EQ(m_clicks, (std::vector<std::pair<int, int>> { { 15, 8 }, { 15, 9 }, { 15, 10 } }));
}

TEST(EditorMenuTest, SaveAndCanvasMenusGreyByTheirRules)
{
    // Each set holds the items that are greyed, so an empty set means that all are usable. With
    // the first flag set and the second clear, 0 or 1 marked photos grey nothing, while 2 grey
    // kMenuSaveAs.
    struct Case {
        MenuState state;
        std::set<UINT> saveAs, workspace;
    } const cases[] = {
        { { true, false, 0 }, {}, {} },
        { { true, false, 1 }, {}, {} },
        { { true, false, 2 }, { kMenuSaveAs }, {} },
        { { false, false, 1 }, { kMenuSaveCopy }, {} },
        { { true, true, 0 }, { kMenuSaveCopy }, { kMenuSaveCopy, kMenuWorkspaceWallpaper, kMenuWorkspaceExplorer } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SaveAsMenuGreyed(c.state), c.saveAs) << c.state.markedPhotos;
        EXPECT_EQ(WorkspaceMenuGreyed(c.state), c.workspace) << c.state.cloudPhoto;
    }
    EXPECT_EQ(EditCommandOfMenu(kMenuWorkspaceSaveAs), kCmdSaveAs);
    EXPECT_EQ(EditCommandOfMenu(kMenuWorkspaceWallpaper), kCmdCreateWallPaper);
    // 0 is the answer for a menu item that has no edit command.
    EXPECT_EQ(EditCommandOfMenu(kMenuWorkspaceCopy), 0);
}

TEST_F(SideBarTest, TheEditWindowsSideBarFollowsTheShownPhotosHistory)
{
    CImageEditWnd edit;
    RECT rect { 0, 0, 900, 700 };
    ASSERT_NE(edit.Create(nullptr, rect, u"edit", WS_POPUP | WS_VISIBLE), nullptr);
    CEditToolWnd* side = edit.SideBar();
    ASSERT_NE(side, nullptr);
    // Enabled would ask the fixture's own bar, which has no window here; this asks the bar inside
    // the edit window.
    auto enabled = [side](int id) { return ::IsWindowEnabled(side->Button(id).m_hWnd) != FALSE; };
    EXPECT_FALSE(enabled(CEditToolWnd::kUndo));
    const fs::path photo = tempDir() / "photos" / "s.jpg";
    fs::create_directories(photo.parent_path());
    WriteJpeg(photo, 32, 24, 1);
    ASSERT_TRUE(edit.LoadPhoto(photo.u16string()));
    // The preview and its applying together make one history step, which is why a single undo
    // below turns undo off and redo on.
    edit.PreviewInvert();
    edit.ApplyFilter();
    EXPECT_TRUE(enabled(CEditToolWnd::kUndo));
    EXPECT_TRUE(enabled(CEditToolWnd::kRevert));
    EXPECT_FALSE(enabled(CEditToolWnd::kRedo));
    // The pixel is copied by value and the surface is fetched again after the undo, so no pointer
    // is kept across a change of the image.
    const uint32_t inverted = *edit.GetWorkspace()->GetFirstLayerSurface()->GetPixel(0, 0);
    side->SendMessage(WM_COMMAND, MAKEWPARAM(CEditToolWnd::kUndo, BN_CLICKED), 0);
    EXPECT_NE(*edit.GetWorkspace()->GetFirstLayerSurface()->GetPixel(0, 0), inverted);
    EXPECT_TRUE(enabled(CEditToolWnd::kRedo));
    EXPECT_FALSE(enabled(CEditToolWnd::kUndo));
    edit.DestroyWindow();
}

} // namespace
} // namespace editor::test
