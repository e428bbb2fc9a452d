/*
 * Drives the folder header (CDirInfoView) together with a real folder tree, the pane singletons
 * and the navigation history, all on the fixture's host window. A visit selects a folder in the
 * tree, whose callbacks reach the header; a button press goes from the header through the
 * control's command center to RecordingHandler, which passes history steps to CBrowsePanes. Fakes
 * stand in for the photo list and the program's menus, and menu trackers answer in place of
 * popups. Several of these hooks are global and point at a test's local variables, so the tests
 * that set them clear them again before they end.
 */
#include "browse/address/CDirInfoView.h"
#include "browse/cloud/IStoviaPaneDrive.h"
#include "browse/tests/fakes/MirrorDrive.h"
#include "browse/panes/CBrowsePanes.h"
#include "browse/panes/CPaneHub.h"
#include "browse/tree/CFolderTreeCtrl.h"
#include "browse/panes/BrowserList.h"
#include "browse/bookmarks/CBookMarkView.h"
#include "BrowseFixture.h"
#include "MenuHookCheck.h"
#include "winutf.h"
#include "core/app/UiTextTable.h"
#include "core/view/IBrowserWnd.h"
#include "core/view/IViewerMenus.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/IZPContentBase.h"
#include "commctrl.h"
#include "usertest_paint.h"

#include "core/commands/ViewerCommandIds.h"
#include "core/input/ViewerInputHandlers.h"
#include "core/app/ViewerStartup.h"
#include "common/controls/CZPControlBase.h"
#include "common/controls/CommandArgs.h"
#include "common/controls/ICommandHandler.h"

#include <gtest/gtest.h>

namespace viewer {

using namespace common;

using namespace content;

namespace fs = std::filesystem;
using browsetest::U16;

namespace {

// The viewer's command handler as far as these panes need it: history commands go to the
// panes, every command is remembered.
struct RecordingHandler : ICommandHandler {
    // Command ids in the order they arrive, including those the handler does nothing else with.
    std::vector<int> commands;
    // Optional extra step for one test. It runs before the history step, so it sees the panes as
    // they were before the move.
    std::function<void(int, const CommandArgs&)> also;
    // Records first, then calls the hook, then carries out history steps. It returns TRUE for an
    // unknown id too, so each command counts as handled.
    BOOL Handle(int id, const CommandArgs& args) override
    {
        commands.push_back(id);
        if (also)
            also(id, args);
        CBrowsePanes& panes = CBrowsePanes::GetInstance();
        switch (id) {
        case kPrevAddresPath: panes.PrevAddresPath(); break;
        case kNextAddresPath: panes.NextAddresPath(); break;
        case kPrevAddresMenu: panes.PrevAddresMenu(args.Get<HWND>(0), args.Get<int>(1), args.Get<int>(2)); break;
        default: break;
        }
        return TRUE;
    }
    int Count(int id) const { return static_cast<int>(std::count(commands.begin(), commands.end(), id)); }
};

// Gives the header a command center to send through; the tests need no start or stop work from it.
struct TestControl : CZPControlBase {
    void Init() override { }
    void Exit() override { }
};

class DirInfoViewTest : public browsetest::BrowseTest {
protected:
    // Builds from the outside in: folders on disk, the command handler, the panes, the tree, then
    // the header. The tree's callbacks are connected last, when the header they call already has
    // its history, its control and its window.
    void SetUp() override
    {
        BrowseTest::SetUp();
        m_pictures = m_env->home() / "Pictures";
        // Three sibling folders are enough for a history with one entry behind and one ahead of
        // the current one.
        for (const char* name : { "가족", "여행", "일상" })
            fs::create_directories(m_pictures / name);
        m_control.GetCommandCenter().AddHandler(&m_handler);
        CBrowsePanes& panes = CBrowsePanes::GetInstance();
        panes.Install(&m_manager, &m_control);
        RECT treeArea { 0, 40, 200, 340 };
        ASSERT_TRUE(m_tree.Create(m_host, treeArea, nullptr, WS_CHILD | WS_VISIBLE));
        m_tree.Init(&m_manager);
        CPaneHub::GetInstance().SetFolderTree(&m_tree);
        CPaneHub::GetInstance().SetCurrentTree(&m_tree);
        m_view.SetHistory(&panes.History());
        m_view.SetControl(&m_control);
        RECT area { 0, 0, 480, CDirInfoView::kHeight };
        ASSERT_TRUE(m_view.Create(m_host, area, nullptr, WS_CHILD | WS_VISIBLE));
        // This callback is how a folder change in the tree reaches the header; the tests rely on
        // it for the address, the button states and the recorded visits.
        m_tree.AddFolderChangedForDirInfoView(
            [this](CZPFolder* f, int flag, void* value) { m_view.OnFolderChanged(f, flag, value); });
        // Runs as a folder is being left, while the list's selection still belongs to that folder,
        // so the selected name can be stored under the right path.
        m_tree.AddFolderLeaving([this] { m_view.RememberListSelection(); });
        Pump();
    }
    // The windows go first, then the singletons drop their pointers to the tree, the manager and
    // the control, and the host goes last. The window checks are needed because a test may already
    // have destroyed the header.
    void TearDown() override
    {
        if (m_view.IsWindow())
            m_view.DestroyWindow();
        if (m_tree.IsWindow())
            m_tree.DestroyWindow();
        CPaneHub::GetInstance().Reset();
        CBrowsePanes::GetInstance().Uninstall();
        BrowseTest::TearDown();
    }
    // Goes through the tree, so the callbacks connected in SetUp run. A failed assertion here ends
    // this helper but not the test that called it.
    void Visit(const char* name) { ASSERT_EQ(m_tree.SelectPathText(U16(m_pictures / name), 1), 1); }
    NavHistory& History() { return CBrowsePanes::GetInstance().History(); }
    // Presses the middle of a button and lets it go after holdMs on the manual clock, so a hold of
    // 1001 ms takes no real time. The Pump after the clock moves lets a timer that has come due
    // run while the button is still down.
    void PressButton(int id, DWORD holdMs)
    {
        HWND button = m_view.ButtonWindow(id);
        RECT r {};
        ::GetWindowRect(button, &r);
        user::test::MouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Pump();
        user::test::MouseButton(VK_LBUTTON, true);
        Pump();
        user::test::AdvanceClock(holdMs);
        Pump();
        user::test::MouseButton(VK_LBUTTON, false);
        Pump();
    }

    fs::path m_pictures;
    // Declared before the tree and the header, so it is destroyed after them: members go in
    // reverse order, and the tree was given a pointer to it.
    ContentManager m_manager;
    TestControl m_control;
    RecordingHandler m_handler;
    CFolderTreeCtrl m_tree;
    CDirInfoView m_view;
};

// The first visit only fills the current place. The second moves 가족 to the back list, which gives
// the count of 1, enables back and puts its name in the tip, while next stays disabled.
TEST_F(DirInfoViewTest, VisitsAreRecordedAndLabelTheButtons)
{
    EXPECT_FALSE(::IsWindowEnabled(m_view.ButtonWindow(CDirInfoView::kIdHistory)));
    Visit("가족");
    Visit("여행");
    EXPECT_EQ(History().GetCurrent(), U16(m_pictures / "여행"));
    ASSERT_EQ(History().GetBackCount(), 1u);
    EXPECT_TRUE(::IsWindowEnabled(m_view.ButtonWindow(CDirInfoView::kIdBack)));
    EXPECT_FALSE(::IsWindowEnabled(m_view.ButtonWindow(CDirInfoView::kIdNext)));
    EXPECT_TRUE(::IsWindowEnabled(m_view.ButtonWindow(CDirInfoView::kIdHistory)));
    EXPECT_NE(m_view.BackTip().find(u"가족"), std::u16string::npos);
    EXPECT_EQ(m_view.Bar().GetPath(), U16(m_pictures / "여행"));
}

TEST_F(DirInfoViewTest, ButtonTooltipsFollowTheHistoryAndTheToggle)
{
    ASSERT_NE(m_view.ToolTipWindow(), nullptr);
    // One tool for each of the header's buttons: back, next, history, sort and show names.
    EXPECT_EQ(::SendMessageW(m_view.ToolTipWindow(), TTM_GETTOOLCOUNT, 0, 0), 5);
    EXPECT_EQ(m_view.ToolTipText(CDirInfoView::kIdBack), m_view.BackTip());
    EXPECT_EQ(m_view.ToolTipText(CDirInfoView::kIdHistory), u"폴더 히스토리 보기");
    Visit("가족");
    Visit("여행");
    EXPECT_NE(m_view.ToolTipText(CDirInfoView::kIdBack).find(u"가족"), std::u16string::npos);
    EXPECT_EQ(m_view.ToolTipText(CDirInfoView::kIdNext), m_view.NextTip());
    PressButton(CDirInfoView::kIdBack, 100);
    // After the step back 여행 lies ahead, so the next button's tip has to name it.
    EXPECT_NE(m_view.ToolTipText(CDirInfoView::kIdNext).find(u"여행"), std::u16string::npos);
    m_view.SetShowNameToggle(1);
    const std::u16string withNames = m_view.ToolTipText(CDirInfoView::kIdShowNames);
    m_view.SetShowNameToggle(0);
    EXPECT_NE(m_view.ToolTipText(CDirInfoView::kIdShowNames), withNames);
    // The two texts could differ with one of them empty, so the text for the switched-on state is
    // checked on its own.
    EXPECT_FALSE(withNames.empty());
}

// Going back also selects the folder in the tree, as a visit does, so the header has to tell the
// two apart. With 가족 then 여행 visited, back leaves 0 behind and 1 ahead, next restores 1 behind,
// and the visit to 일상 makes it 2.
TEST_F(DirInfoViewTest, BackThroughTheHistoryIsNotRecordedAgain)
{
    Visit("가족");
    Visit("여행");
    PressButton(CDirInfoView::kIdBack, 100);
    EXPECT_EQ(m_handler.Count(kPrevAddresPath), 1);
    EXPECT_EQ(History().GetCurrent(), U16(m_pictures / "가족"));
    EXPECT_EQ(History().GetBackCount(), 0u) << "the move adds no back entry";
    EXPECT_EQ(History().GetForwardCount(), 1u);
    EXPECT_EQ(m_tree.GetSelectedItem()->path, U16(m_pictures / "가족"));
    EXPECT_TRUE(::IsWindowEnabled(m_view.ButtonWindow(CDirInfoView::kIdNext)));
    PressButton(CDirInfoView::kIdNext, 100);
    EXPECT_EQ(History().GetCurrent(), U16(m_pictures / "여행"));
    EXPECT_EQ(History().GetBackCount(), 1u);
    // A new visit after that is recorded as usual and empties the forward list.
    Visit("일상");
    EXPECT_EQ(History().GetBackCount(), 2u);
    EXPECT_EQ(History().GetForwardCount(), 0u);
}

// The browser's list as the panes see it: it follows the content manager's current folder and
// has at most one selected photo, chosen by name.
struct FakeList : IBaseList {
    // Keeps a reference, so the manager must outlive the list; here it is a member of the fixture
    // and the list is local to a test.
    explicit FakeList(ContentManager& manager)
        : manager(manager)
    {
    }
    HWND GetHwnd() override { return nullptr; }
    int GetItemCount() override { return 0; }
    // Counts the name alone, whether or not the current folder has such a photo;
    // GetSelectedContents is the one that looks it up.
    int GetSelectedCount() override { return selected.empty() ? 0 : 1; }
    // Looks the name up in the folder shown now. The result is empty when there is no folder, no
    // selected name or no item of that name.
    std::vector<ContentRefPtr<IZPContentBase>> GetSelectedContents() override
    {
        ContentRefPtr<CZPFolder> folder = GetCurrentFolder();
        IZPContentBase* content = folder && !selected.empty() ? folder->FindByName(selected.c_str()) : nullptr;
        if (!content)
            return {};
        return { ContentRefPtr<IZPContentBase>(content) };
    }
    int GetFocusIndex() override { return focus; }
    void SetFocusIndex(int index) override { focus = index; }
    // Loads the folder on first use, so that lookups by name or index find its items. It returns
    // null while the manager has no current folder.
    ContentRefPtr<CZPFolder> GetCurrentFolder() override
    {
        ContentRefPtr<CZPFolder> shown = manager.GetCurrentFolder();
        int32_t hidden = 0;
        if (shown && !shown->IsLoaded())
            shown->Load(hidden);
        return shown;
    }
    void SelectAll() override { }
    void ClearSelection(int) override { selected.clear(); }
    // Needs a current folder, because its path is compared with the given one. A call for another
    // folder changes neither the selection nor the count.
    void SelectIndexInFolder(CZPFolder* folder, int index, int) override
    {
        // As the thumbnail list: only an index of the folder it shows.
        if (std::u16string_view(folder->GetPath()) != GetCurrentFolder()->GetPath())
            return;
        // An index without an item clears the selection, but the call still counts as a
        // reselection.
        ContentRefPtr<IZPContentBase> content = folder->GetAt(index);
        selected = content ? content->GetName() : u"";
        ++reselections;
    }
    void Refresh(int, int) override { }
    int IndexOfName(LPCWSTR) override { return -1; }
    // Reorders the folder object itself, so later reads through GetAt follow the new order.
    void Sort(int key, int ascending) override
    {
        if (ContentRefPtr<CZPFolder> folder = GetCurrentFolder())
            folder->Sort(key, ascending);
    }
    void SetThumbSize(int, int) override { }
    void ApplyThumbSize() override { }
    void SetHideNames(int) override { }
    void OpenFocusedItem() override { }
    void ClearCutMarks() override { }
    void MarkCut(IZPContentBase*) override { }

    ContentManager& manager;
    std::u16string selected;
    // Calls to SelectIndexInFolder that passed its path check; shows whether the panes asked for a
    // selection at all.
    int reselections { 0 };
    // Starts at -1, so any index the panes set can be told from no call.
    int focus { -1 };
};

TEST_F(DirInfoViewTest, ThePhotoSelectedWhenAFolderIsLeftIsSelectedOnReturn)
{
    LoadFormatSettings();
    for (const char* name : { "a.jpg", "b.jpg" })
        MakeFile(m_pictures / "가족" / name);
    MakeFile(m_pictures / "여행" / "sea.jpg");

    // Without a list nothing is remembered and moving back selects nothing.
    Visit("가족");
    Visit("여행");
    EXPECT_TRUE(History().GetSelectedName(U16(m_pictures / "가족")).empty());

    FakeList list(m_manager);
    // Installed only after the first two visits, so that those show what happens without a list.
    SetBrowserListSource([&list]() -> IBaseList* { return &list; });
    Visit("가족");
    list.selected = u"b.jpg";
    Visit("여행"); // leaving 가족 with b.jpg selected
    EXPECT_EQ(History().GetSelectedName(U16(m_pictures / "가족")), u"b.jpg");
    // The fake keeps its selected name when the folder changes, so the test has to empty it before
    // the next folder is left.
    list.selected.clear();
    Visit("일상"); // leaving 여행 with nothing selected
    EXPECT_TRUE(History().GetSelectedName(U16(m_pictures / "여행")).empty());

    // The history now runs 가족, 여행, 가족, 여행, 일상, so two steps back pass 여행 and reach 가족 again.
    CBrowsePanes::GetInstance().PrevAddresPath(); // back to 여행: nothing to reselect
    EXPECT_EQ(list.reselections, 0);
    CBrowsePanes::GetInstance().PrevAddresPath(); // back to 가족
    EXPECT_EQ(m_tree.GetSelectedItem()->path, U16(m_pictures / "가족"));
    EXPECT_EQ(list.selected, u"b.jpg");
    EXPECT_EQ(list.reselections, 1);
    // By name b.jpg comes after a.jpg, so it has index 1; the focus moves along with the
    // selection.
    EXPECT_EQ(list.focus, 1);

    // The first photo is where the list starts: it is not selected again.
    list.selected = u"a.jpg";
    Visit("여행");
    EXPECT_EQ(History().GetSelectedName(U16(m_pictures / "가족")), u"a.jpg");
    list.selected.clear();
    // Selection and focus are emptied so that a reselection would show: the count would rise above
    // 1 and the focus would leave -1. The name a.jpg is remembered, yet its index 0 calls for no
    // move.
    list.focus = -1;
    CBrowsePanes::GetInstance().PrevAddresPath();
    EXPECT_EQ(m_tree.GetSelectedItem()->path, U16(m_pictures / "가족"));
    EXPECT_EQ(list.reselections, 1);
    EXPECT_EQ(list.focus, -1);
    // The source refers to the local list, so it is cleared before the list goes out of scope. The
    // checks above are EXPECTs, which let a failing test still get here.
    SetBrowserListSource(nullptr);
}

TEST_F(DirInfoViewTest, HoldingBackOpensTheMenuInsteadOfGoingBack)
{
    Visit("가족");
    Visit("여행");
    int menus = 0;
    // Answers in place of the popup. Returning 0 means that nothing was chosen, so the menu itself
    // causes no move.
    History().SetMenuTracker([&](HMENU, POINT, HWND) {
        ++menus;
        return UINT(0);
    });
    // 1001 and 999 lie on either side of a one second limit: the longer hold opens the menu and
    // sends no back command, the shorter one does the reverse.
    PressButton(CDirInfoView::kIdBack, 1001);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(m_handler.Count(kPrevAddresPath), 0);
    EXPECT_EQ(History().GetCurrent(), U16(m_pictures / "여행"));
    PressButton(CDirInfoView::kIdBack, 999);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(m_handler.Count(kPrevAddresPath), 1);
}

// The release decides the direction, provided the press began on one of the two history buttons.
// The command counts are checked along with the current folder, so a wrong command that happened
// to end in the right place would still be noticed.
TEST_F(DirInfoViewTest, APressReleasedOverTheOtherHistoryButtonStepsThatWay)
{
    Visit("가족");
    Visit("여행");
    Visit("일상");
    PressButton(CDirInfoView::kIdBack, 100);
    ASSERT_EQ(History().GetCurrent(), U16(m_pictures / "여행")); // both ways open
    // Like PressButton, but with a move between press and release. The clock stands still, so the
    // press cannot turn into a hold that opens the menu.
    auto pressMoveRelease = [&](int from, int to) {
        RECT a {};
        RECT b {};
        ::GetWindowRect(m_view.ButtonWindow(from), &a);
        ::GetWindowRect(m_view.ButtonWindow(to), &b);
        user::test::MouseMove((a.left + a.right) / 2, (a.top + a.bottom) / 2);
        Pump();
        user::test::MouseButton(VK_LBUTTON, true);
        Pump();
        user::test::MouseMove((b.left + b.right) / 2, (b.top + b.bottom) / 2);
        Pump();
        user::test::MouseButton(VK_LBUTTON, false);
        Pump();
    };
    pressMoveRelease(CDirInfoView::kIdBack, CDirInfoView::kIdNext);
    EXPECT_EQ(History().GetCurrent(), U16(m_pictures / "일상")) << "pressed on back, released on next: forward";
    EXPECT_EQ(m_handler.Count(kNextAddresPath), 1);
    EXPECT_EQ(m_handler.Count(kPrevAddresPath), 1);
    PressButton(CDirInfoView::kIdBack, 100);
    pressMoveRelease(CDirInfoView::kIdNext, CDirInfoView::kIdBack);
    EXPECT_EQ(History().GetCurrent(), U16(m_pictures / "가족")) << "pressed on next, released on back: back";
    // Three back commands so far: the first press, the press just before this gesture, and the
    // gesture itself.
    EXPECT_EQ(m_handler.Count(kPrevAddresPath), 3);
    EXPECT_EQ(m_handler.Count(kNextAddresPath), 1);
    // From the middle, where both ways are open: a press on back released over neither button,
    // and a press that began on the header itself released over next, move nothing.
    PressButton(CDirInfoView::kIdNext, 100);
    ASSERT_EQ(History().GetCurrent(), U16(m_pictures / "여행"));
    auto pressAtRelease = [&](POINT from, POINT to) {
        user::test::MouseMove(from.x, from.y);
        Pump();
        user::test::MouseButton(VK_LBUTTON, true);
        Pump();
        user::test::MouseMove(to.x, to.y);
        Pump();
        user::test::MouseButton(VK_LBUTTON, false);
        Pump();
    };
    RECT back {};
    RECT next {};
    RECT header {};
    ::GetWindowRect(m_view.ButtonWindow(CDirInfoView::kIdBack), &back);
    ::GetWindowRect(m_view.ButtonWindow(CDirInfoView::kIdNext), &next);
    ::GetWindowRect(m_view, &header);
    const POINT onBack { (back.left + back.right) / 2, (back.top + back.bottom) / 2 };
    const POINT onNext { (next.left + next.right) / 2, (next.top + next.bottom) / 2 };
    // A point 40 pixels below the header, so the release lands outside it altogether.
    pressAtRelease(onBack, { back.left + 2, header.bottom + 40 });
    EXPECT_EQ(History().GetCurrent(), U16(m_pictures / "여행")) << "released over neither";
    pressAtRelease({ header.right - 150, header.top + 2 }, onNext);
    EXPECT_EQ(History().GetCurrent(), U16(m_pictures / "여행")) << "pressed on the header, released over next";
    // The two forward steps are the first crossed gesture and the plain press that returned to 여행.
    // Both counts are unchanged since then, so the last two gestures sent nothing.
    EXPECT_EQ(m_handler.Count(kNextAddresPath), 2);
    EXPECT_EQ(m_handler.Count(kPrevAddresPath), 3);
}

TEST_F(DirInfoViewTest, BackToACollectionKeepsItsListBackToAFolderShowsTheFolderList)
{
    const std::u16string recent = u"최근 본 사진";
    const std::u16string important = u"중요 사진";
    // Gives the two collections their names. The history holds a collection under its shown name,
    // so these must equal the captions passed to SetListStyle below; other ids get an empty text.
    UiTextTable::SetTextSource([&](std::u16string_view id) {
        return id == u"DIRINFOVIEW_RECENT_TEXT" ? recent : id == u"DIRINFOVIEW_IMPORTANT_TEXT" ? important : u"";
    });
    // Counts the requests to switch to the folder list; a view style command with another first
    // argument is left out.
    int toFolderList = 0;
    m_handler.also = [&](int id, const CommandArgs& args) {
        if (id == kSetViewStyle && args.Get<int>(0) == CDirInfoView::kListStyleLocal)
            ++toFolderList;
    };
    Visit("가족");
    m_view.SetListStyle(CDirInfoView::kListStyleRecent, recent);
    m_view.SetListStyle(CDirInfoView::kListStyleImportant, important);
    // The visit and the two collections leave 가족 and the recent photos behind the important ones,
    // so one step back lands on a collection and not on a folder.
    ASSERT_EQ(History().PeekBackName(), recent);
    PressButton(CDirInfoView::kIdBack, 100);
    EXPECT_EQ(toFolderList, 0) << "back to the recent photos keeps the collection list";

    // Back to a folder while a collection shows: the folder list comes back.
    History().SetCurrent(important);
    History().Record(U16(m_pictures / "여행"));
    m_view.SetListStyle(CDirInfoView::kListStyleImportant, u"");
    PressButton(CDirInfoView::kIdBack, 100);
    EXPECT_EQ(toFolderList, 1);
    // The hook and the text source both refer to locals of this test, so both are removed before
    // it ends.
    m_handler.also = nullptr;
    UiTextTable::SetTextSource(nullptr);
}

TEST_F(DirInfoViewTest, AddressBarChoiceGoesToTheBrowser)
{
    Visit("가족");
    // The trailing slash is part of the choice and must come back unchanged from GetSelectedPath.
    m_view.OnBreadCrumbPathSelected(U16(m_pictures) + u"/");
    EXPECT_EQ(m_view.GetSelectedPath(), U16(m_pictures) + u"/");
    MSG msg {};
    // The choice arrives as a message posted to the host. It is taken straight from the queue with
    // a filter for this one message; a Pump before this line would dispatch it to HostProc and the
    // check would find nothing.
    EXPECT_TRUE(PeekMessageW(&msg, m_host, CDirInfoView::kMsgPathChosen, CDirInfoView::kMsgPathChosen, PM_REMOVE));
}

TEST_F(DirInfoViewTest, CollectionsShowAsOnePlainItem)
{
    Visit("가족");
    m_view.SetListStyle(CDirInfoView::kListStyleRecent, u"최근 사진");
    EXPECT_EQ(m_view.Bar().Items().size(), 2u);
    EXPECT_FALSE(m_view.Bar().IsWindowEnabled());
    // The history entry of a collection is its caption. It is not a place in the file system, so
    // no item id list is stored with it.
    EXPECT_EQ(History().GetCurrent(), u"최근 사진");
    EXPECT_EQ(History().FindItemIdList(u"최근 사진"), nullptr);
}

// Needs no window, since the function is static. The two direction commands 32955 and 32956 have
// no caption, just like an unknown id such as 1; callers can take an empty text as "keep the
// present caption".
TEST(DirInfoSort, CaptionTable)
{
    struct Case {
        int command;
        const char16_t* caption;
    };
    const Case cases[] = {
        { 32830, u"이름순" },
        { 32831, u"형식순" },
        { 32832, u"날짜순" },
        { 32835, u"크기순" },
        { 32955, u"" },
        { 32956, u"" },
        { 1, u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(CDirInfoView::SortCaptionFor(c.command), c.caption);
    }
}

// A sort item's text gets "순" unless its last character already is that text.
TEST(DirInfoSort, CaptionsEndInTheOrderSuffixOnce)
{
    // 순서 contains the suffix but does not end in it, so it becomes 순서순. An empty text stays empty
    // instead of turning into a bare 순.
    const std::pair<std::u16string, std::u16string> cases[] = { { u"이름", u"이름순" }, { u"업로드순", u"업로드순" },
        { u"순", u"순" }, { u"가", u"가순" }, { u"순서", u"순서순" }, { u"", u"" } };
    for (const auto& [text, caption] : cases) {
        SCOPED_TRACE(win32::ToUtf8(text));
        EXPECT_EQ(CDirInfoView::SortCaptionOf(text), caption);
    }
}

TEST_F(DirInfoViewTest, DrawsTheHeader)
{
    Visit("여행");
    Pump();
    KeepPicture("dir-info-view");
    // No order was chosen in this test, so this is the caption the header starts with; the picture
    // itself is for a person to judge.
    EXPECT_EQ(m_view.SortCaption(), u"이름순");
}

// The names of the folder the list shows, in the list's order.
std::vector<std::u16string> NamesInOrder(FakeList& list)
{
    // No current folder gives an empty result, and an index without an item is skipped.
    std::vector<std::u16string> names;
    ContentRefPtr<CZPFolder> folder = list.GetCurrentFolder();
    for (int i = 0; folder && i < folder->GetCount(); ++i)
        if (ContentRefPtr<IZPContentBase> content = folder->GetAt(i))
            names.push_back(content->GetName());
    return names;
}

TEST_F(DirInfoViewTest, SortMenuChecksTheListsOrderAndChoosingSortsTheList)
{
    LoadFormatSettings();
    // Names and sizes in different orders: b is the smallest, a the largest.
    MakeFile(m_pictures / "가족" / "a.jpg", std::string(300, 'x'));
    MakeFile(m_pictures / "가족" / "b.jpg", std::string(100, 'x'));
    MakeFile(m_pictures / "가족" / "c.jpg", std::string(200, 'x'));
    FakeList list(m_manager);
    SetBrowserListSource([&list]() -> IBaseList* { return &list; });
    // Closes the loop that the browser would close: the header sends a sort command with key and
    // direction, and this applies them to the list, from which the next menu takes its check
    // marks.
    m_handler.also = [&list](int id, const CommandArgs& args) {
        if (id == kSortExplorerList)
            list.Sort(args.Get<int>(0), args.Get<int>(1));
    };
    Visit("가족");
    // Starts from name, ascending, so each case below has a known state to change.
    list.Sort(0, 1);

    struct Case {
        UINT choice;
        std::vector<std::u16string> order;
        const char16_t* caption;
        std::vector<UINT> checkedAfter; // what the next menu shows checked
    };
    // The cases run in order and each builds on the one before. By size the order is b (100), c
    // (200), a (300); 32956 turns it to a, c, b; choosing the name key keeps descending and gives
    // c, b, a; 32955 turns that to a, b, c.
    const Case cases[] = {
        { 32835, { u"b.jpg", u"c.jpg", u"a.jpg" }, u"크기순", { 32835, 32955 } },
        { 32956, { u"a.jpg", u"c.jpg", u"b.jpg" }, u"크기순", { 32835, 32956 } }, // the key stays
        { 32830, { u"c.jpg", u"b.jpg", u"a.jpg" }, u"이름순", { 32830, 32956 } }, // the direction stays
        { 32955, { u"a.jpg", u"b.jpg", u"c.jpg" }, u"이름순", { 32830, 32955 } },
        { 0, { u"a.jpg", u"b.jpg", u"c.jpg" }, u"이름순", { 32830, 32955 } }, // dismissed: nothing changes
    };
    std::vector<UINT> checked;
    UINT next = 0;
    // Stands in for the popup: it notes the checked items and returns the choice the loop has set.
    m_view.SetSortMenuTracker([&](HMENU menu, POINT, HWND owner) {
        EXPECT_EQ(owner, m_view.m_hWnd);
        checked.clear();
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            const UINT id = GetMenuItemID(menu, i);
            // Separators have the id 0 and submenus give -1, so neither is asked for its state.
            if (id != 0 && id != UINT(-1) && (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED))
                checked.push_back(id);
            EXPECT_NE(id, 32833u) << "no cloud-drive keys for a local folder";
        }
        return next;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        next = c.choice;
        ::SendMessageW(m_view, WM_COMMAND, MAKEWPARAM(CDirInfoView::kIdSort, BN_CLICKED), 0);
        EXPECT_EQ(NamesInOrder(list), c.order);
        EXPECT_EQ(m_view.SortCaption(), c.caption);
        // Opens the menu a second time and dismisses it, which shows the check marks left by the
        // choice without changing anything.
        next = 0;
        ::SendMessageW(m_view, WM_COMMAND, MAKEWPARAM(CDirInfoView::kIdSort, BN_CLICKED), 0);
        EXPECT_EQ(checked, c.checkedAfter);
    }
    SetBrowserListSource(nullptr);
}

// The program's menus as far as the header uses them: what it is asked, and the sort item's
// text of a small table of its own.
struct RecordingMenus : IViewerMenus {
    std::vector<std::string> log;
    // The remembered sort item of each menu, indexed by the cloud flag: [0] for local folders, [1]
    // for the drive.
    int current[2] { 0, 32834 };
    void SelectForWindowType(int) override { }
    bool PopupMainMenu(HWND, int, int) override { return false; }
    bool DispatchMenuCommand(int) override { return false; }
    bool TranslateKey(HWND, UINT, WPARAM, LPARAM) override { return false; }
    void PopupListMenu(HWND, int, int) override { }
    // Writes owner, position and kind as one line, so a test can compare the whole call. Any
    // window that is not null is logged as "header".
    bool PopupSortMenu(HWND owner, int x, int y, bool cloud) override
    {
        log.push_back("popup " + std::string(owner ? "header" : "none") + " " + std::to_string(x) + ","
            + std::to_string(y) + (cloud ? " cloud" : " local"));
        return true;
    }
    bool DispatchHeaderCommand(int id, bool cloud) override
    {
        log.push_back("dispatch " + std::to_string(id) + (cloud ? " cloud" : " local"));
        // Remembers each id, also a direction such as 32956, for which GetSortItemText then has no
        // text.
        current[cloud] = id;
        return true;
    }
    void SetSortItem(int id, bool cloud) override { current[cloud] = id; }
    // The texts come without the order suffix, which the header adds: 형식 becomes 형식순. An empty
    // text leaves its caption alone.
    std::u16string GetSortItemText(bool cloud) override
    {
        switch (current[cloud]) {
        case 32831: return u"형식";
        case 32832: return u"날짜";
        default: return u"";
        }
    }
};

TEST_F(DirInfoViewTest, TheProgramsSortMenuPopsUpUnderTheButtonAndNamesTheCaption)
{
    RecordingMenus menus;
    SetViewerMenus(&menus);
    // Once the program's menus are set they replace the header's own, so a call to this tracker is
    // a failure.
    m_view.SetSortMenuTracker([](HMENU, POINT, HWND) {
        ADD_FAILURE() << "the header's own menu was shown";
        return UINT(0);
    });
    RECT button {};
    ::GetWindowRect(m_view.ButtonWindow(CDirInfoView::kIdSort), &button);
    ::SendMessageW(m_view, WM_COMMAND, MAKEWPARAM(CDirInfoView::kIdSort, BN_CLICKED), 0);
    // The expected place is the button's lower left corner in screen coordinates, so that the menu
    // hangs from the button.
    const std::string at = std::to_string(button.left) + "," + std::to_string(button.bottom);
    EXPECT_EQ(menus.log, (std::vector<std::string> { "popup header " + at + " local" }));

    // The choice comes back as a command: the menus carry it out and name the caption.
    menus.log.clear();
    ::SendMessageW(m_view, WM_COMMAND, MAKEWPARAM(32831, 0), 0);
    EXPECT_EQ(menus.log, (std::vector<std::string> { "dispatch 32831 local" }));
    EXPECT_EQ(m_view.SortCaption(), u"형식순");
    // With the program's menus present the sorting is left to them, so the header must not send a
    // sort command of its own as well.
    EXPECT_EQ(m_handler.Count(kSortExplorerList), 0);
    // A direction the menu does not name leaves the caption.
    ::SendMessageW(m_view, WM_COMMAND, MAKEWPARAM(32956, 0), 0);
    EXPECT_EQ(m_view.SortCaption(), u"형식순");
    // The browser's sort key reaches the menu's remembered item.
    m_view.SetSortType(3);
    // Sort key 3 stands for command 32832, as the table in CommandOfTheListsSortKey has it, and
    // the caption follows from the item's text 날짜.
    EXPECT_EQ(menus.current[0], 32832);
    EXPECT_EQ(m_view.SortCaption(), u"날짜순");
    // The menus object is local to this test, so the global pointer to it must not stay behind.
    SetViewerMenus(nullptr);
}

// No list source is set here. The header has nothing to sort, so it takes the caption of the
// choice and sends no command.
TEST_F(DirInfoViewTest, SortChoiceWithoutAListOnlySetsTheCaption)
{
    m_view.SetSortMenuTracker([](HMENU, POINT, HWND) { return UINT(32832); });
    ::SendMessageW(m_view, WM_COMMAND, MAKEWPARAM(CDirInfoView::kIdSort, BN_CLICKED), 0);
    EXPECT_EQ(m_view.SortCaption(), u"날짜순");
    EXPECT_EQ(m_handler.Count(kSortExplorerList), 0);
}

TEST(DirInfoSort, CommandOfTheListsSortKey)
{
    // Keys and commands do not run in parallel: key 2 is 32835 and key 3 is 32832. Keys 6 and 7
    // belong to the drive's menu, and a key without an entry, such as 4, 8 or -1, falls back to
    // 32830, the name order.
    const std::pair<int, int> cases[] = { { 0, 32830 }, { 1, 32831 }, { 2, 32835 }, { 3, 32832 }, { 4, 32830 },
        { 5, 32830 }, { 6, 32833 }, { 7, 32834 }, { 8, 32830 }, { -1, 32830 } };
    for (const auto& [kind, command] : cases) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(CDirInfoView::SortCommandOfKind(kind), command);
    }
}

TEST_F(DirInfoViewTest, ButtonClicksAreCountedOnlyThroughTheStatisticsSender)
{
    std::vector<std::pair<int, int>> clicks;
    SetClickCodeSender([&](int kind, int entry) { clicks.emplace_back(kind, entry); });
    // Both trackers return 0 at once, so pressing the history and sort buttons neither waits for a
    // choice nor changes anything.
    m_view.SetSortMenuTracker([](HMENU, POINT, HWND) { return UINT(0); });
    History().SetMenuTracker([](HMENU, POINT, HWND) { return UINT(0); });
    Visit("가족");
    Visit("여행");
    PressButton(CDirInfoView::kIdBack, 100);
    PressButton(CDirInfoView::kIdNext, 100);
    PressButton(CDirInfoView::kIdHistory, 100);
    PressButton(CDirInfoView::kIdShowNames, 100);
    PressButton(CDirInfoView::kIdSort, 100);
    // One pair for each press, in the order pressed: the first number is the same for the whole
    // header, the second tells the button, from 0 for back to 4 for sort.
    const std::vector<std::pair<int, int>> expected { { 1, 0 }, { 1, 1 }, { 1, 2 }, { 1, 3 }, { 1, 4 } };
    EXPECT_EQ(clicks, expected);
    // Without a sender the same clicks do their work and count nowhere.
    SetClickCodeSender(nullptr);
    clicks.clear();
    PressButton(CDirInfoView::kIdBack, 100);
    // The earlier back and next presses ended on 여행 again, so this press has somewhere to go: one
    // back command from before and one now.
    EXPECT_EQ(m_handler.Count(kPrevAddresPath), 2);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(DirInfoViewTest, DrawsTheHeaderFromThePackage)
{
    UsePackage();
    // A header made after the package opened takes its pictures.
    m_view.DestroyWindow();
    RECT area { 0, 0, 480, CDirInfoView::kHeight };
    ASSERT_TRUE(m_view.Create(m_host, area, nullptr, WS_CHILD | WS_VISIBLE));
    m_tree.AddFolderChangedForDirInfoView(
        [this](CZPFolder* f, int flag, void* value) { m_view.OnFolderChanged(f, flag, value); });
    Visit("가족");
    Visit("여행");
    m_view.SetShowNameToggle(1);
    m_view.Invalidate();
    Pump();
    KeepPicture("dir-info-view-package");
    // Masks off the top byte, so only the colour is compared.
    auto pixel = [](HWND window, int x, int y) { return user::test::SurfacePixel(window, x, y) & 0xFFFFFF; };
    // Each button is one state of its strip; the band shows between them.
    struct Case {
        int id;
        int width, height;
        uint32_t face; // the fill of the state shown (normal, pressed or checked, disabled)
    };
    // The expected size is the size of one state in the button's strip, and the fill is read three
    // pixels from the left at half height. The two visits make back enabled and next disabled, and
    // the toggle was switched on above.
    const Case cases[] = {
        { CDirInfoView::kIdBack, 26, 24, 0x42454Cu },
        { CDirInfoView::kIdNext, 26, 24, 0x3C3E44u }, // disabled: nothing ahead
        { CDirInfoView::kIdHistory, 20, 22, 0x42454Cu }, { CDirInfoView::kIdSort, 72, 24, 0x42454Cu },
        { CDirInfoView::kIdShowNames, 26, 24, 0x2F80EDu }, // checked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        HWND button = m_view.ButtonWindow(c.id);
        RECT r {};
        ::GetClientRect(button, &r);
        EXPECT_EQ(r.right, c.width);
        EXPECT_EQ(r.bottom, c.height);
        EXPECT_EQ(pixel(button, 3, c.height / 2), c.face);
    }
    EXPECT_EQ(pixel(m_view, 3, 3), 0x36383Eu) << "the band";
    EXPECT_EQ(pixel(m_view, 3, CDirInfoView::kHeight - 1), 0x24262Au) << "its foot line";
    EXPECT_EQ(m_view.SortCaption(), u"이름순");
    // The address bar sits between the history and sort buttons, all of it on the header.
    RECT bar {};
    ::GetWindowRect(m_view.Bar(), &bar);
    RECT sort {};
    ::GetWindowRect(m_view.ButtonWindow(CDirInfoView::kIdSort), &sort);
    RECT history {};
    ::GetWindowRect(m_view.ButtonWindow(CDirInfoView::kIdHistory), &history);
    // In header coordinates the bar runs from 85 to 363: history ends at 60 + 20 and sort starts
    // at 368, with a gap of 5 on either side.
    EXPECT_EQ(bar.left, history.right + 5);
    EXPECT_EQ(bar.right, sort.left - 5);
    // Back, next and history touch from x 8 (history a pixel lower); the toggle ends 9 from the
    // right edge and the sort button 5 left of it.
    struct Place {
        int id;
        POINT at;
    };
    // Worked out for the 480 wide header: back 8, next 8 + 26 = 34, history 34 + 26 = 60; from the
    // right the toggle starts at 480 - 9 - 26 = 445 and the sort button at 445 - 5 - 72 = 368.
    const Place places[] = { { CDirInfoView::kIdBack, { 8, 5 } }, { CDirInfoView::kIdNext, { 34, 5 } },
        { CDirInfoView::kIdHistory, { 60, 6 } }, { CDirInfoView::kIdShowNames, { 480 - 9 - 26, 5 } },
        { CDirInfoView::kIdSort, { 480 - 9 - 26 - 5 - 72, 5 } } };
    for (const Place& p : places) {
        SCOPED_TRACE(p.id);
        // Filled in screen coordinates and then mapped as two points, the corners, into the
        // header's own, which is what the table uses.
        RECT r {};
        ::GetWindowRect(m_view.ButtonWindow(p.id), &r);
        ::MapWindowPoints(nullptr, m_view, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, p.at.x);
        EXPECT_EQ(r.top, p.at.y);
    }
}


TEST_F(DirInfoViewTest, MirrorFoldersHaveTheDrivesSortMenuWithItsOwnItem)
{
    // The drive's mirror is the folder 여행, so that path counts as cloud while its neighbour 가족
    // stays local.
    SetStoviaDrive(std::make_unique<MirrorDrive>(U16(m_pictures / "여행")));
    std::vector<UINT> items;
    UINT next = 0;
    m_view.SetSortMenuTracker([&](HMENU menu, POINT, HWND) {
        items.clear();
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
            if (const UINT id = GetMenuItemID(menu, i); id != 0 && id != UINT(-1))
                items.push_back(id);
        return next;
    });
    // Sets the answer first and then sends the click. SendMessageW returns after the tracker has
    // run, so items is filled when this returns.
    auto open = [&](UINT choice) {
        next = choice;
        ::SendMessageW(m_view, WM_COMMAND, MAKEWPARAM(CDirInfoView::kIdSort, BN_CLICKED), 0);
    };
    // The drive's menu trades the type, date and size keys for 32833 and 32834; both menus share
    // the name key and the two directions.
    const std::vector<UINT> local { 32830, 32831, 32832, 32835, 32955, 32956 };
    const std::vector<UINT> cloud { 32830, 32833, 32834, 32955, 32956 };
    struct Step {
        const char* folder;
        UINT choice;
        bool cloud;
        std::vector<UINT> items;
        const char16_t* caption;
    };
    // The steps share one header, and each menu remembers its own item. 32833 chosen in 여행 is
    // still the drive's caption in the last step, although 32832 was chosen for the local folder
    // in between.
    const Step steps[] = {
        { "가족", 0, false, local, u"이름순" },
        { "여행", 0, true, cloud, u"업로드순" }, // the drive's menu starts on the upload order
        { "여행", 32833, true, cloud, u"촬영일순" },
        { "가족", 32832, false, local, u"날짜순" }, // the local item is the local menu's own
        { "여행", 0, true, cloud, u"촬영일순" },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.folder);
        Visit(step.folder);
        open(step.choice);
        EXPECT_EQ(m_view.IsCloudMode(), step.cloud);
        EXPECT_EQ(items, step.items);
        EXPECT_EQ(m_view.SortCaption(), step.caption);
    }
    // The drive is global, so it is taken away again; otherwise paths in later tests could count
    // as cloud.
    SetStoviaDrive(nullptr);
}

// The folder tree's own menu: "add bookmark" takes the tree's caret folder, once; "open" opens
// the first photo of the folder shown. Both only while the tree has the keyboard.
TEST_F(DirInfoViewTest, TheTreesMenuBookmarksItsFolderOnceAndOpensItsFirstPhoto)
{
    CBookMarkView bookmarks;
    std::vector<std::u16string> told;
    // Answers the message in place of a dialog and keeps its text, so the test can count how often
    // the user would be told something.
    bookmarks.SetAsk([&](const std::u16string& text, const std::u16string&, UINT) {
        told.push_back(text);
        return IDOK;
    });
    RECT area { 200, 40, 400, 200 };
    ASSERT_TRUE(bookmarks.Create(m_host, area, nullptr, WS_CHILD | WS_VISIBLE));
    CPaneHub::GetInstance().SetBookmarkList(&bookmarks);
    CBrowsePanes& panes = CBrowsePanes::GetInstance();
    LoadFormatSettings();
    const std::u16string family = U16(m_pictures / "가족");
    // Comes before the photos by name, so taking the folder's first item of any kind would be
    // noticed.
    MakeFile(m_pictures / "가족" / "a_memo.txt");
    MakeFile(m_pictures / "가족" / "b.jpg");
    MakeFile(m_pictures / "가족" / "c.jpg");

    // A tree with no folder under its caret opens nothing and bookmarks nothing, even with a
    // folder of photos shown.
    ASSERT_EQ(m_tree.GetSelectedItem(), nullptr);
    // Opened through the manager and not through the tree, which leaves the caret empty while a
    // folder with photos is shown.
    m_manager.OpenFolder(family.c_str(), 0, 0);
    ::SetFocus(m_tree);
    // True although no photo opens: the result says that the tree had the keyboard and took the
    // command. Below, without the focus, the same call returns false.
    EXPECT_TRUE(panes.OpenFromCurrentTree());
    panes.BookmarkAdd();
    EXPECT_EQ(m_handler.Count(kImageView), 0);
    EXPECT_TRUE(bookmarks.Model().Items().empty());
    EXPECT_TRUE(told.empty());

    Visit("가족");
    Pump();

    // Without the keyboard the tree's commands do nothing.
    ::SetFocus(m_host);
    panes.BookmarkAdd();
    EXPECT_FALSE(bookmarks.HasPath(family));
    EXPECT_FALSE(panes.OpenFromCurrentTree());
    EXPECT_EQ(m_handler.Count(kImageView), 0);

    ::SetFocus(m_tree);
    panes.BookmarkAdd();
    EXPECT_TRUE(bookmarks.HasPath(family));
    EXPECT_TRUE(told.empty());
    const size_t count = bookmarks.Model().Items().size();
    panes.BookmarkAdd();
    EXPECT_EQ(bookmarks.Model().Items().size(), count);
    // A fatal check, because the next line reads the first element. The second attempt adds no
    // entry and tells the user once.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], UiTextTable::GetInstance()->GetText(u"EXIST_BOOKMARK"));

    std::u16string opened;
    m_handler.also = [&](int id, const CommandArgs& args) {
        if (id == kImageView)
            opened = args.Get<std::u16string>(0);
    };
    EXPECT_TRUE(panes.OpenFromCurrentTree());
    EXPECT_EQ(m_handler.Count(kImageView), 1);
    // The path may come with backslashes, so both sides are brought to the same separators before
    // they are compared.
    std::replace(opened.begin(), opened.end(), u'\\', u'/');
    EXPECT_EQ(opened, U16(m_pictures / "가족" / "b.jpg")) << "the first photo, not the text file";
    m_handler.also = nullptr;
    // The hub holds a pointer to this local view, so it is cleared before the window and the
    // object go.
    CPaneHub::GetInstance().SetBookmarkList(nullptr);
    bookmarks.DestroyWindow();
}

// A path for the browser makes the tree it lies in current: the cloud drive's for its mirror.
TEST_F(DirInfoViewTest, APathMakesTheTreeItLiesInCurrent)
{
    // No window is made for it: the test only compares which tree the hub calls current.
    CFolderTreeCtrl cloudTree;
    CPaneHub& hub = CPaneHub::GetInstance();
    hub.SetStoviaTree(&cloudTree);
    CBrowsePanes& panes = CBrowsePanes::GetInstance();
    panes.MakeTreeCurrentFor(U16(m_pictures / "여행"));
    EXPECT_EQ(hub.GetCurrentTree(), &m_tree) << "no drive: every path is local";
    SetStoviaDrive(std::make_unique<MirrorDrive>(U16(m_pictures / "여행")));
    // A path below the mirror is enough. This test makes no folder 봄, as the choice depends on
    // where the path lies.
    panes.MakeTreeCurrentFor(U16(m_pictures / "여행" / "봄"));
    EXPECT_EQ(hub.GetCurrentTree(), &cloudTree);
    panes.MakeTreeCurrentFor(U16(m_pictures / "가족"));
    EXPECT_EQ(hub.GetCurrentTree(), &m_tree);
    SetStoviaDrive(nullptr);
    hub.SetStoviaTree(nullptr);
}

// The folder information view is attached to the menu hook while it lives (its history and
// sort menus come back owner-drawn) and lets go of it in its own WM_DESTROY; the tree beside it
// keeps its own attachment.
TEST_F(DirInfoViewTest, IsSkinnedWhileItLivesAndLetsGoWhenDestroyed)
{
    glimmora::test::ScopedMenuHook hook;
    // Kept apart from the view, because the last checks ask about this handle after its window is
    // gone.
    const HWND window = m_view.m_hWnd;
    EXPECT_TRUE(skin::CSkinMenu_IsAttached(window));
    EXPECT_TRUE(glimmora::test::PopupComesBackSkinned(window));
    // Windows sends WM_DESTROY to a parent before its children. The probe notes whether the parent
    // was still attached when its own turn came, which tells letting go in the view's WM_DESTROY
    // from letting go at some later point.
    glimmora::test::DetachProbe probe(window);
    ASSERT_TRUE(probe.Made());
    m_view.DestroyWindow();
    EXPECT_TRUE(probe.Destroyed());
    EXPECT_FALSE(probe.ParentWasAttached());
    EXPECT_FALSE(skin::CSkinMenu_IsAttached(window));
    // Checks that the view removed its own attachment and not the one of the tree under the same
    // host.
    EXPECT_TRUE(skin::CSkinMenu_IsAttached(m_tree.m_hWnd));
}

} // namespace

} // namespace viewer
