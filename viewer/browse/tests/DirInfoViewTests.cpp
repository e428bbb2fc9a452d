#include "browse/address/CDirInfoView.h"
#include "browse/panes/CBrowsePanes.h"
#include "browse/panes/CPaneHub.h"
#include "browse/tree/CFolderTreeCtrl.h"
#include "browse/panes/BrowserList.h"
#include "BrowseFixture.h"
#include "IBrowserWnd.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/IZPContentBase.h"
#include "commctrl.h"

#include "ViewerCommandIds.h"
#include "ViewerStartup.h"
#include "common/controls/CZPControlBase.h"
#include "common/controls/CommandArgs.h"
#include "common/controls/ICommandHandler.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using browsetest::U16;

namespace {

// The viewer's command handler as far as these panes need it: history commands go to the
// panes, every command is remembered.
struct RecordingHandler : ICommandHandler {
    std::vector<int> commands;
    BOOL Handle(int id, const CommandArgs& args) override
    {
        commands.push_back(id);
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

struct TestControl : CZPControlBase {
    void Init() override { }
    void Exit() override { }
};

class DirInfoViewTest : public browsetest::BrowseTest {
protected:
    void SetUp() override
    {
        BrowseTest::SetUp();
        m_pictures = m_env->home() / "Pictures";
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
        m_tree.AddFolderChangedForDirInfoView(
            [this](CZPFolder* f, int flag, void* value) { m_view.OnFolderChanged(f, flag, value); });
        m_tree.AddFolderLeaving([this] { m_view.RememberListSelection(); });
        Pump();
    }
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
    void Visit(const char* name) { ASSERT_EQ(m_tree.SelectPathText(U16(m_pictures / name), 1), 1); }
    NavHistory& History() { return CBrowsePanes::GetInstance().History(); }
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
    ContentManager m_manager;
    TestControl m_control;
    RecordingHandler m_handler;
    CFolderTreeCtrl m_tree;
    CDirInfoView m_view;
};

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
    EXPECT_EQ(::SendMessageW(m_view.ToolTipWindow(), TTM_GETTOOLCOUNT, 0, 0), 5);
    EXPECT_EQ(m_view.ToolTipText(CDirInfoView::kIdBack), m_view.BackTip());
    EXPECT_EQ(m_view.ToolTipText(CDirInfoView::kIdHistory), u"폴더 히스토리 보기");
    Visit("가족");
    Visit("여행");
    EXPECT_NE(m_view.ToolTipText(CDirInfoView::kIdBack).find(u"가족"), std::u16string::npos);
    EXPECT_EQ(m_view.ToolTipText(CDirInfoView::kIdNext), m_view.NextTip());
    PressButton(CDirInfoView::kIdBack, 100);
    EXPECT_NE(m_view.ToolTipText(CDirInfoView::kIdNext).find(u"여행"), std::u16string::npos);
    m_view.SetShowNameToggle(1);
    const std::u16string withNames = m_view.ToolTipText(CDirInfoView::kIdShowNames);
    m_view.SetShowNameToggle(0);
    EXPECT_NE(m_view.ToolTipText(CDirInfoView::kIdShowNames), withNames);
    EXPECT_FALSE(withNames.empty());
}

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
    explicit FakeList(ContentManager& manager)
        : manager(manager)
    {
    }
    HWND GetHwnd() override { return nullptr; }
    int GetItemCount() override { return 0; }
    int GetSelectedCount() override { return selected.empty() ? 0 : 1; }
    std::vector<ContentRefPtr<IZPContentBase>> GetSelectedContents() override
    {
        ContentRefPtr<CZPFolder> folder = GetCurrentFolder();
        IZPContentBase* content = folder && !selected.empty() ? folder->FindByName(selected.c_str()) : nullptr;
        if (!content)
            return {};
        return { ContentRefPtr<IZPContentBase>(content) };
    }
    int GetFocusIndex() override { return -1; }
    void SetFocusIndex(int) override { }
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
    void SelectIndexInFolder(CZPFolder* folder, int index, int) override
    {
        // As the thumbnail list: only an index of the folder it shows.
        if (std::u16string_view(folder->GetPath()) != GetCurrentFolder()->GetPath())
            return;
        ContentRefPtr<IZPContentBase> content = folder->GetAt(index);
        selected = content ? content->GetName() : u"";
        ++reselections;
    }
    void Refresh(int, int) override { }
    int IndexOfName(LPCWSTR) override { return -1; }
    void Sort(int, int) override { }
    void SetThumbSize(int, int) override { }
    void ApplyThumbSize() override { }
    void SetHideNames(int) override { }
    void OpenFocusedItem() override { }
    void ClearCutMarks() override { }
    void MarkCut(IZPContentBase*) override { }

    ContentManager& manager;
    std::u16string selected;
    int reselections { 0 };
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
    SetBrowserListSource([&list]() -> IBaseList* { return &list; });
    Visit("가족");
    list.selected = u"b.jpg";
    Visit("여행"); // leaving 가족 with b.jpg selected
    EXPECT_EQ(History().GetSelectedName(U16(m_pictures / "가족")), u"b.jpg");
    list.selected.clear();
    Visit("일상"); // leaving 여행 with nothing selected
    EXPECT_TRUE(History().GetSelectedName(U16(m_pictures / "여행")).empty());

    CBrowsePanes::GetInstance().PrevAddresPath(); // back to 여행: nothing to reselect
    EXPECT_EQ(list.reselections, 0);
    CBrowsePanes::GetInstance().PrevAddresPath(); // back to 가족
    EXPECT_EQ(m_tree.GetSelectedItem()->path, U16(m_pictures / "가족"));
    EXPECT_EQ(list.selected, u"b.jpg");
    EXPECT_EQ(list.reselections, 1);
    SetBrowserListSource(nullptr);
}

TEST_F(DirInfoViewTest, HoldingBackOpensTheMenuInsteadOfGoingBack)
{
    Visit("가족");
    Visit("여행");
    int menus = 0;
    History().SetMenuTracker([&](HMENU, POINT, HWND) {
        ++menus;
        return UINT(0);
    });
    PressButton(CDirInfoView::kIdBack, 1001);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(m_handler.Count(kPrevAddresPath), 0);
    EXPECT_EQ(History().GetCurrent(), U16(m_pictures / "여행"));
    PressButton(CDirInfoView::kIdBack, 999);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(m_handler.Count(kPrevAddresPath), 1);
}

TEST_F(DirInfoViewTest, AddressBarChoiceGoesToTheBrowser)
{
    Visit("가족");
    m_view.OnBreadCrumbPathSelected(U16(m_pictures) + u"/");
    EXPECT_EQ(m_view.GetSelectedPath(), U16(m_pictures) + u"/");
    MSG msg {};
    EXPECT_TRUE(PeekMessageW(&msg, m_host, CDirInfoView::kMsgPathChosen, CDirInfoView::kMsgPathChosen, PM_REMOVE));
}

TEST_F(DirInfoViewTest, CollectionsShowAsOnePlainItem)
{
    Visit("가족");
    m_view.SetListStyle(CDirInfoView::kListStyleRecent, u"최근 사진");
    EXPECT_EQ(m_view.Bar().Items().size(), 2u);
    EXPECT_FALSE(m_view.Bar().IsWindowEnabled());
    EXPECT_EQ(History().GetCurrent(), u"최근 사진");
    EXPECT_EQ(History().FindItemIdList(u"최근 사진"), nullptr);
}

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

TEST_F(DirInfoViewTest, DrawsTheHeader)
{
    Visit("여행");
    Pump();
    KeepPicture("dir-info-view");
    EXPECT_EQ(m_view.SortCaption(), u"이름순");
}

} // namespace
