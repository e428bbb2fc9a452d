// The photo-edit window's bars: the edit title toolbar, the top toolbar and the collage bottom
// toolbar, over the asset package and with fake collage parts where the collage is not the point.

#include "CImageEditTopToolbar.h"
#include "CImageEditToolbar.h"
#include "CImageEditWnd.h"
#include "ObjectManager/CHistoryAllManager.h"
#include "usertest.h"
#include "CLayoutBottomToolbar.h"
#include "EditorTestSupport.h"
#include "PhotoFixtures.h"
#include "EditorLogin.h"
#include "UIInterfaceMgr.h"
#include "ZoomSlider.h"
#include "suite/db/EditorDb.h"
#include "WindowPump.h"
#include "lists/edit/ThumbListInterfaces.h"
#include "lists/sync/CThumbListSyncMgr.h"
#include "winutf.h"
#include "winuserpaint.h"
#include "atlimage.h"
#include "workspace/CWorkspace.h"
#include "xamlui/ZipManager.h"

#include <filesystem>
#include <map>
#include <memory>

using namespace suite;

using namespace common;

using namespace skin;

namespace editor::test {
namespace {

namespace fs = std::filesystem;
using Click = std::pair<int, int>;

// One object plays both collage interfaces, so a single log holds their calls in true order. That
// lets a test compare "mode 1", "clear", "fill 2" as one sequence, although the first comes
// through IEditToolWnd and the others through ILayout. Methods with an empty body leave no trace
// in the log.
class FakeLayoutParts : public ILayout, public IEditToolWnd {
public:
    // ILayout
    void OpenLayout(const std::vector<std::u16string>&) override { }
    void SetCellLineValue(int) override { }
    void SetBackgroundColor(COLORREF) override { }
    void SetBackgroundSkin(const std::u16string&) override { }
    void SetCellLineWidth(int) override { }
    void SetCellLineFlag(bool) override { }
    void SetCellLineColor(COLORREF) override { }
    void ApplyTemplate(const std::u16string&) override { }
    void ClearCells() override { calls.push_back("clear"); }
    void PutPhoto(const std::u16string&) override { }
    // The log gets the number of photos, while filled keeps the paths of the last call alone,
    // because it is assigned and not appended to.
    void FillCells(const std::vector<std::u16string>& paths) override
    {
        calls.push_back("fill " + std::to_string(paths.size()));
        filled = paths;
    }
    void RotateSelectedCell(int) override { }
    void SetSelectedCellValue(int) override { }
    void ClearCellAt(POINT) override { }
    void RemovePhoto(const std::u16string&) override { }
    bool IsSelectedCellEmpty() override { return true; }
    int GetFilledCellCount() override { return 0; }
    void ExcludeSelectedPhoto() override { }
    void ApplyLayout() override { calls.push_back("apply"); }
    // Nothing in this class changes the flag, so it stays set even after ApplyLayout. A test that
    // needs a saved collage has to clear it by hand.
    bool IsLayoutModified() override { return modified; }
    // IEditToolWnd
    void SetCollageMode(int on) override
    {
        mode = on;
        calls.push_back("mode " + std::to_string(on));
    }
    int GetToolMode() override { return mode; }
    void OpenCollage(const std::vector<std::u16string>&) override { }

    int mode { 0 };
    bool modified { false };
    std::vector<std::string> calls;
    std::vector<std::u16string> filled;
};

// The members fall into two groups: selected and indexes are what a test puts in, reselected,
// selectedIndexes and clearFlag are what the code under test sent back. The groups are not linked,
// so a SelectPaths call does not change what GetSelectedPaths returns afterwards.
class FakeBaseList : public IBaseThumbList {
public:
    // Appends to the caller's vector without clearing it first, so paths already in there are kept
    // in front.
    void GetSelectedPaths(std::vector<std::u16string>& paths) override
    {
        paths.insert(paths.end(), selected.begin(), selected.end());
    }
    void GetSelectedIndexes(std::vector<int>& out) override { out.insert(out.end(), indexes.begin(), indexes.end()); }
    int SelectIndexes(const std::vector<int>& given, int clearFirst) override
    {
        selectedIndexes = given;
        clearFlag = clearFirst;
        return int(given.size());
    }
    int SelectPaths(const std::vector<std::u16string>& paths, int clearFirst) override
    {
        reselected = paths;
        clearFlag = clearFirst;
        return int(paths.size());
    }
    // The count comes from the selected paths. A test that fills indexes alone still has a
    // selection count of 0.
    int GetSelectedCount() override { return int(selected.size()); }
    int GetSelectedModifiedCount() override { return 0; }
    int GetModifiedCloudCount() override { return 0; }

    std::vector<std::u16string> selected;
    std::vector<int> indexes;
    std::vector<std::u16string> reselected;
    std::vector<int> selectedIndexes;
    // -1 means that neither select method has run, which keeps "not called" apart from a passed 0
    // or 1. Both methods write the same flag, so it tells about the last call.
    int clearFlag { -1 };
};

// Marks are kept in call order with repeats, so the size of the list also tells how often a photo
// was marked or unmarked.
class FakeMarks : public ILayoutThumbList {
public:
    void SetPhotoUsed(const std::u16string& path, bool used) override { marks.push_back({ path, used }); }
    std::vector<std::pair<std::u16string, bool>> marks;
};

// An image box list without a window. The lists it hands out are its own members, so a pointer
// obtained from it is good for just as long as this object lives.
class FakeBoxList : public IImageBoxList {
public:
    HWND Create(HWND, const RECT&, DWORD) override { return nullptr; }
    HWND GetHwnd() const override { return nullptr; }
    void Relayout() override { }
    std::vector<std::u16string> GetPaths() const override { return paths; }
    IBaseThumbList* GetBaseThumbList() override { return &base; }
    IToolThumbList* GetToolThumbList() override { return nullptr; }
    // With hasMarks off the object still returns its paths but has no collage list, which is how a
    // test builds the case of photos without a collage list to fill from.
    ILayoutThumbList* GetLayoutThumbList() override { return hasMarks ? &marks : nullptr; }

    std::vector<std::u16string> paths;
    FakeBaseList base;
    FakeMarks marks;
    bool hasMarks { true };
};

// A copy of the arguments of one menu call. The item ids are copied out because the span passed to
// the chooser does not own its items and need not outlive the call.
struct ShownMenu {
    std::vector<UINT> items;
    std::set<UINT> greyed;
    POINT at {};
    UINT flags { 0 };
    UINT radio { 0 };
};

// The photo-edit window with the package open, its clicks, questions and menus recorded.
class ToolbarTest : public EditorTest {
protected:
    // The package singleton is released first so that one left open by an earlier test is not
    // reused, and the package is open before the window is created. A failed ASSERT here makes the
    // test body be skipped, but TearDown still runs, which is why it checks the window handle.
    void SetUp() override
    {
        EditorTest::SetUp();
        XamlUi::ZipManager::ReleaseInstance();
        ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(GLIMMORA_PACKAGE_DIR u"/GlimmoraApp.zip"));
        // The handler is global and captures this fixture, so TearDown has to remove it before the
        // fixture goes. It returns 1 for whatever command arrives.
        UIInterfaceMgr::SetEditCommandHandler([this](int id, int argument) {
            commands.push_back({ id, argument });
            return 1;
        });
        RECT rect { 0, 0, 1000, 760 };
        ASSERT_NE(m_edit.Create(nullptr, rect, u"edit", WS_POPUP | WS_VISIBLE), nullptr);
        auto record = [this](int kind, int index) { clicks.push_back({ kind, index }); };
        // Text and caption are joined with a bar, so one string compare covers both. The answer is
        // read when the question is asked, so a test can change it between two clicks.
        auto ask = [this](HWND, const std::u16string& text, const std::u16string& caption, UINT) {
            asked.push_back(text + u"|" + caption);
            return answer;
        };
        // Stands in for the popup menu: it records the call and returns menuAnswer at once. The
        // default of 0 is a menu closed without a choice.
        auto menu = [this](HWND, std::span<const MenuItem> items, const std::set<UINT>& greyed, POINT at, UINT flags,
                        UINT radio) {
            ShownMenu shown { {}, greyed, at, flags, radio };
            for (const MenuItem& item : items)
                shown.items.push_back(item.id);
            menus.push_back(shown);
            return menuAnswer;
        };
        m_edit.TitleBar().SetClickSender(record);
        m_edit.TitleBar().SetAsk(ask);
        // Sets a flag and saves nothing, so a photo marked as modified keeps that state after the
        // answer Yes.
        m_edit.TitleBar().SetSaveAllModified([this] { savedAll = true; });
        m_edit.TopBar().SetClickSender(record);
        m_edit.TopBar().SetMenuChooser(menu);
        m_edit.LayoutBottomBar().SetClickSender(record);
        m_edit.LayoutBottomBar().SetAsk(ask);
        m_edit.BottomBar().SetClickSender(record);
        m_edit.BottomBar().SetAsk(ask);
        m_edit.LayoutBottomBar().SetMenuChooser(menu);
        glimmora::test::PumpAndPaint();
    }
    // The order matters. The list pointers are cleared first because they may point at this
    // fixture's fakes while the window is being destroyed. The window handle goes before the C++
    // object, and the object before the synchroniser.
    void TearDown() override
    {
        UIInterfaceMgr::EditParts().editToolList = nullptr;
        UIInterfaceMgr::EditParts().layoutList = nullptr;
        if (m_edit.m_hWnd)
            m_edit.DestroyWindow();
        glimmora::test::PumpAndPaint();
        // The window's lists leave the synchroniser when they go: before it goes.
        m_window.reset();
        UIInterfaceMgr::SetEditCommandHandler({});
        editorlists::CThumbListSyncMgr::DestroyInstance();
        XamlUi::ZipManager::ReleaseInstance();
        EditorTest::TearDown();
    }
    // Writes a real JPEG into the test's temporary folder and returns its path in the same UTF-16
    // form that the tests later compare with the window's own paths.
    std::u16string Photo(const std::string& name, int width, int height)
    {
        const fs::path path = tempDir() / "photos" / name;
        fs::create_directories(path.parent_path());
        WriteJpeg(path, width, height, 1);
        return path.u16string();
    }
    // The fakes stand in for the window's collage parts.
    void UseFakeCollage()
    {
        UIInterfaceMgr::EditParts().layout = &layout;
        UIInterfaceMgr::EditParts().editToolWnd = &layout;
        UIInterfaceMgr::EditParts().editToolList = &editList;
        UIInterfaceMgr::EditParts().layoutList = &layoutList;
    }
    // Gives a child's rectangle in its parent's client coordinates. The rectangle is handed over
    // as two points, so the left top and the right bottom corner are both converted from screen
    // coordinates.
    static RECT Place(HWND child)
    {
        RECT r {};
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    // The window is held by pointer so that TearDown can destroy it at a chosen moment. The
    // reference below binds to it, so the declaration order must stay as it is and the reference
    // must not be used after the reset.
    std::unique_ptr<CImageEditWnd> m_window { std::make_unique<CImageEditWnd>() };
    CImageEditWnd& m_edit { *m_window };
    FakeLayoutParts layout;
    FakeBoxList editList, layoutList;
    std::vector<Click> clicks;
    std::vector<std::pair<int, int>> commands;
    std::vector<std::u16string> asked;
    std::vector<ShownMenu> menus;
    int answer { IDYES };
    UINT menuAnswer { 0 };
    bool savedAll { false };
};

// --- the edit title toolbar ------------------------------------------------------------------

TEST_F(ToolbarTest, TheTitleBarHidesRightButtonsThatWouldReachTheLeftGroup)
{
    CImageEditToolbar& bar = m_edit.TitleBar();
    // The expected positions below are worked out from these image widths. With other images in
    // the package the test stops here and does not report a list of wrong positions.
    ASSERT_EQ(bar.Button(CImageEditToolbar::kShowViewer).GetStateWidth(), 24);
    ASSERT_EQ(bar.Button(CImageEditToolbar::kCollage).GetStateWidth(), 24);
    ASSERT_EQ(bar.Button(CImageEditToolbar::kEdit).GetStateWidth(), 24);
    // The left group ends at 10 + 24 + 24 + 20 = 78; a right button fits when its left edge is
    // past that.
    struct Case {
        int width;
        bool collageShown;
        int collageLeft;
        bool editShown;
        int editLeft;
    };
    // The collage button sits 14 pixels from the right edge and the edit button directly left of
    // it. At width 141 that is 141 - 14 - 24 = 103 and 103 - 24 = 79, just past 78, so both show.
    // At 140 the edit button would start at 78 and is hidden. At 116 the collage button would
    // start at 116 - 38 = 78 and goes too.
    for (const Case& c : { Case { 250, true, 212, true, 188 }, Case { 141, true, 103, true, 79 },
             Case { 140, true, 102, false, 0 }, Case { 117, true, 79, false, 0 }, Case { 116, false, 0, false, 0 } }) {
        SCOPED_TRACE(c.width);
        bar.SetWindowPos(nullptr, 0, 0, c.width, 61, SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_EQ(Place(bar.Button(CImageEditToolbar::kShowViewer)).left, 10);
        // The basket button follows the viewer button without a gap: 10 + 24 = 34.
        EXPECT_EQ(Place(bar.Button(CImageEditToolbar::kPhotoBasket)).left, 34);
        EXPECT_EQ(Place(bar.Button(CImageEditToolbar::kPhotoBasket)).top, 9);
        EXPECT_EQ(bar.Button(CImageEditToolbar::kCollage).IsWindowVisible() != FALSE, c.collageShown);
        EXPECT_EQ(bar.Button(CImageEditToolbar::kEdit).IsWindowVisible() != FALSE, c.editShown);
        if (c.collageShown) {
            EXPECT_EQ(Place(bar.Button(CImageEditToolbar::kCollage)).left, c.collageLeft);
        }
        if (c.editShown) {
            EXPECT_EQ(Place(bar.Button(CImageEditToolbar::kEdit)).left, c.editLeft);
        }
    }
}

TEST_F(ToolbarTest, TheTitleBarIsDrawnUnderABlackTopLine)
{
    CImageEditToolbar& bar = m_edit.TitleBar();
    RECT c {};
    bar.GetClientRect(&c);
    ASSERT_EQ(c.bottom, 61);
    ASSERT_EQ(c.right, 1000);
    bar.Invalidate(FALSE);
    glimmora::test::PumpAndPaint();
    // The first and last columns are among the samples, so a line that stops short of either edge
    // is noticed.
    for (int x : { 0, 5, 500, 999 })
        EXPECT_EQ(glimmora::test::ShownColour(bar.m_hWnd, x, 0), 0x000000u) << x;
    // Below the line the strip's painted background, not the white it starts from.
    EXPECT_NE(glimmora::test::ShownColour(bar.m_hWnd, 500, 30), 0xFFFFFFu);
    // Row 1 is already background, so the black line is one pixel high.
    EXPECT_NE(glimmora::test::ShownColour(bar.m_hWnd, 500, 1), 0x000000u);
}

// The button of the mode that is showing is disabled and the other one enabled. The test goes from
// editing to collage and back, so it also covers that leaving a collage undoes what opening it
// changed in the three bars.
TEST_F(ToolbarTest, TheTitleBarFollowsTheSideBarMode)
{
    CImageEditToolbar& bar = m_edit.TitleBar();
    EXPECT_FALSE(bar.Button(CImageEditToolbar::kEdit).IsWindowEnabled());
    EXPECT_TRUE(bar.Button(CImageEditToolbar::kCollage).IsWindowEnabled());
    EXPECT_TRUE(m_edit.BottomBar().IsWindowVisible());
    EXPECT_FALSE(m_edit.LayoutBottomBar().IsWindowVisible());
    EXPECT_TRUE(m_edit.TopBar().Button(CImageEditTopToolbar::kEditList).IsWindowEnabled());

    m_edit.OpenCollage({});
    EXPECT_TRUE(bar.Button(CImageEditToolbar::kEdit).IsWindowEnabled());
    EXPECT_FALSE(bar.Button(CImageEditToolbar::kCollage).IsWindowEnabled());
    EXPECT_FALSE(m_edit.BottomBar().IsWindowVisible());
    EXPECT_TRUE(m_edit.LayoutBottomBar().IsWindowVisible());
    EXPECT_FALSE(m_edit.TopBar().Button(CImageEditTopToolbar::kEditList).IsWindowEnabled());
    EXPECT_FALSE(m_edit.TopBar().Button(CImageEditTopToolbar::kViewMode).IsWindowVisible()) << "a collage";

    m_edit.SetCollageMode(0);
    EXPECT_FALSE(bar.Button(CImageEditToolbar::kEdit).IsWindowEnabled());
    EXPECT_TRUE(bar.Button(CImageEditToolbar::kCollage).IsWindowEnabled());
    EXPECT_TRUE(m_edit.BottomBar().IsWindowVisible());
    EXPECT_TRUE(m_edit.TopBar().Button(CImageEditTopToolbar::kEditList).IsWindowEnabled());
}

TEST_F(ToolbarTest, TheViewerButtonSendsItsCommand)
{
    // A WM_COMMAND with the button's id takes the place of a mouse click. SendMessage returns
    // after the handler has run, so the records can be compared without pumping messages.
    m_edit.TitleBar().SendMessage(WM_COMMAND, MAKEWPARAM(355, 0), 0);
    EXPECT_EQ(clicks, (std::vector<Click> { { 22, 6 } }));
    EXPECT_EQ(commands, (std::vector<std::pair<int, int>> { { kCmdShowViewer, 0 } }));
}

TEST_F(ToolbarTest, LeavingACollageAsksOnlyWhenItHoldsChangesAndCancelStops)
{
    const std::u16string question
        = u"작업 중인 레이아웃이 있습니다.\n작업 중인 레이아웃을 저장하시겠습니까?|레이아웃 만들기";
    struct Case {
        int mode;
        bool modified;
        int answer;
        bool asks;
        bool applies;
        bool goesOn;
    };
    // The question needs both collage mode and unsaved changes, so in the first two rows the
    // IDCANCEL is not used and the command goes through. With a question, Cancel stops everything,
    // No goes on without saving, and Yes calls ApplyLayout before going on.
    for (const Case& c : { Case { 0, true, IDCANCEL, false, false, true }, Case { 1, false, IDCANCEL, false, false, true },
             Case { 1, true, IDCANCEL, true, false, false }, Case { 1, true, IDNO, true, false, true },
             Case { 1, true, IDYES, true, true, true } }) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.modified) + " " + std::to_string(c.answer));
        UseFakeCollage();
        layout.mode = c.mode;
        layout.modified = c.modified;
        layout.calls.clear();
        // A photo in the collage list is needed to see the last effect of leaving: its used mark
        // is taken away, recorded as this path with false.
        layoutList.paths = { u"/p/a.jpg" };
        layoutList.marks.marks.clear();
        clicks.clear();
        commands.clear();
        asked.clear();
        answer = c.answer;
        m_edit.TitleBar().SendMessage(WM_COMMAND, MAKEWPARAM(349, 0), 0);
        // The click is counted in all five rows, so it is sent before the question and a cancelled
        // click counts as well.
        EXPECT_EQ(clicks, (std::vector<Click> { { 22, 7 } }));
        EXPECT_EQ(asked, c.asks ? std::vector<std::u16string> { question } : std::vector<std::u16string> {});
        EXPECT_EQ(layout.calls, c.applies ? std::vector<std::string> { "apply" } : std::vector<std::string> {});
        EXPECT_EQ(commands.size(), c.goesOn ? 1u : 0u);
        if (c.goesOn) {
            EXPECT_EQ(commands[0].first, kCmdShowEditList);
            EXPECT_EQ(layoutList.marks.marks, (std::vector<std::pair<std::u16string, bool>> { { u"/p/a.jpg", false } }));
        } else {
            EXPECT_TRUE(layoutList.marks.marks.empty());
        }
    }
}

TEST_F(ToolbarTest, WithoutTheSideBarTheBasketButtonOnlyCounts)
{
    // Without this pointer the handlers cannot ask for the mode. They have to record the click and
    // then stop, with no question and no command.
    UIInterfaceMgr::EditParts().editToolWnd = nullptr;
    m_edit.TitleBar().SendMessage(WM_COMMAND, MAKEWPARAM(349, 0), 0);
    EXPECT_EQ(clicks, (std::vector<Click> { { 22, 7 } }));
    EXPECT_TRUE(commands.empty());
    m_edit.TitleBar().SendMessage(WM_COMMAND, MAKEWPARAM(346, 0), 0);
    EXPECT_EQ(clicks.back(), (Click { 25, 2 }));
    EXPECT_TRUE(asked.empty());
}

TEST_F(ToolbarTest, TheEditButtonLeavesTheCollageAndOpensTheFirstSelectedPhoto)
{
    const std::u16string a = Photo("a.jpg", 40, 30), b = Photo("b.jpg", 30, 20);
    UseFakeCollage();
    layout.mode = 1;
    layout.modified = true;
    // The photo named b comes first in the selection, so opening it shows that the order of the
    // selection decides and not the order of the names.
    editList.base.selected = { b, a };
    answer = IDCANCEL;
    m_edit.TitleBar().SendMessage(WM_COMMAND, MAKEWPARAM(346, 0), 0);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0],
        u"작업 중인 레이아웃이 있습니다.\n작업 중인 레이아웃을 저장하고 사진 편집을 시작하시겠습니까?|레이아웃 만들기");
    EXPECT_TRUE(layout.calls.empty()) << "cancelled";
    EXPECT_EQ(m_edit.GetPhotoPath(), u"");

    answer = IDNO;
    m_edit.TitleBar().SendMessage(WM_COMMAND, MAKEWPARAM(346, 0), 0);
    // The answer No gives "mode 0" without an "apply" before it: the collage is left and its
    // changes are not saved.
    EXPECT_EQ(layout.calls, (std::vector<std::string> { "mode 0" }));
    EXPECT_EQ(m_edit.GetPhotoPath(), b);
    // The whole selection is set again after the switch, with the flag that clears the old one,
    // although just the first photo is opened.
    EXPECT_EQ(editList.base.reselected, (std::vector<std::u16string> { b, a }));
    EXPECT_EQ(editList.base.clearFlag, 1);
    EXPECT_EQ(clicks, (std::vector<Click> { { 25, 2 }, { 25, 2 } }));
}

TEST_F(ToolbarTest, TheCollageButtonAsksToSaveEditedPhotosThenFillsTheCollageFromTheSelection)
{
    UseFakeCollage();
    editList.base.selected = { u"/p/b.jpg", u"/p/c.jpg" };
    editList.base.indexes = { 1, 2 };
    // The edited photo is not one of the two selected ones. The question depends on a modified
    // photo being anywhere in the edit set, not on the selection.
    const std::u16string edited = Photo("e.jpg", 20, 20);
    editorlists::CThumbListSyncMgr* sync = editorlists::CThumbListSyncMgr::GetInstance();
    // An empty notice is installed before the list changes, so that adding a file and changing its
    // state have no effect outside the synchroniser.
    sync->SetNotice([] { });
    sync->AddFiles({ edited }, 0);
    sync->SetState(edited, editorlists::kStateModified);
    ASSERT_TRUE(sync->AnyModified());

    answer = IDCANCEL;
    m_edit.TitleBar().SendMessage(WM_COMMAND, MAKEWPARAM(362, 0), 0);
    EXPECT_EQ(asked, (std::vector<std::u16string> { u"편집 중인 사진이 있습니다.\n편집 중인 사진을 저장하시겠습니까?|Glimmora 편집기 닫기" }));
    EXPECT_TRUE(layout.calls.empty());
    EXPECT_FALSE(savedAll);

    answer = IDYES;
    m_edit.TitleBar().SendMessage(WM_COMMAND, MAKEWPARAM(362, 0), 0);
    EXPECT_TRUE(savedAll);
    // The log proves the order: the mode is switched first, the cells are cleared, and then the
    // two selected photos are put in. Filling before clearing would leave an empty collage.
    EXPECT_EQ(layout.calls, (std::vector<std::string> { "mode 1", "clear", "fill 2" }));
    EXPECT_EQ(layout.filled, (std::vector<std::u16string> { u"/p/b.jpg", u"/p/c.jpg" }));
    // The selection is carried over by index to the collage list, replacing what was selected
    // there.
    EXPECT_EQ(layoutList.base.selectedIndexes, (std::vector<int> { 1, 2 }));
    EXPECT_EQ(layoutList.base.clearFlag, 1);
    EXPECT_EQ(clicks, (std::vector<Click> { { 25, 3 }, { 25, 3 } }));

    // Nothing edited: no question.
    sync->SetState(edited, editorlists::kStateNormal);
    asked.clear();
    m_edit.TitleBar().SendMessage(WM_COMMAND, MAKEWPARAM(362, 0), 0);
    EXPECT_TRUE(asked.empty());
}

// The photo's edit marks it modified in the edit set, so the collage button asks about it; a
// return to the original takes the mark away again.
TEST_F(ToolbarTest, AnEditedPhotoMakesTheCollageButtonAsk)
{
    UseFakeCollage();
    const std::u16string photo = Photo("edited.jpg", 32, 24);
    editorlists::CThumbListSyncMgr* sync = editorlists::CThumbListSyncMgr::GetInstance();
    sync->SetNotice([] { });
    sync->AddFiles({ photo }, 0);
    ASSERT_TRUE(m_edit.LoadPhoto(photo));
    EXPECT_EQ(sync->GetState(photo), editorlists::kStateNormal) << "opening is no edit";
    // Cancel is set although no question is expected. If one did come, its text would be in asked
    // and the next check would fail.
    answer = IDCANCEL;
    m_edit.TitleBar().SendMessage(WM_COMMAND, MAKEWPARAM(362, 0), 0);
    EXPECT_TRUE(asked.empty());

    // The click before went through without a question and filled the collage, so its entries are
    // removed to let the later check see just the cancelled click.
    layout.calls.clear();
    // The state is checked after preview and apply together. It is the pair that makes the edit
    // here, as in the other tests of this document that need a modified photo.
    m_edit.PreviewInvert();
    m_edit.ApplyFilter();
    EXPECT_EQ(sync->GetState(photo), editorlists::kStateModified);
    m_edit.TitleBar().SendMessage(WM_COMMAND, MAKEWPARAM(362, 0), 0);
    EXPECT_EQ(asked, (std::vector<std::u16string> { u"편집 중인 사진이 있습니다.\n편집 중인 사진을 저장하시겠습니까?|Glimmora 편집기 닫기" }));
    EXPECT_TRUE(layout.calls.empty()) << "cancelled";

    // Restoring the original asks through the window's own question function, which is separate
    // from the title bar's, so this Yes does not show up in asked.
    m_edit.SetAsk([](HWND, const std::u16string&, const std::u16string&, UINT) { return IDYES; });
    m_edit.RestoreOriginal();
    EXPECT_EQ(sync->GetState(photo), editorlists::kStateNormal);
    asked.clear();
    m_edit.TitleBar().SendMessage(WM_COMMAND, MAKEWPARAM(362, 0), 0);
    EXPECT_TRUE(asked.empty());

    // Saved work is no unsaved photo either.
    m_edit.PreviewInvert();
    m_edit.ApplyFilter();
    ASSERT_EQ(sync->GetState(photo), editorlists::kStateModified);
    // The photo keeps its edit but is no longer unsaved, so its state goes back to normal as it
    // did after the restore.
    m_edit.MarkSaved();
    EXPECT_EQ(sync->GetState(photo), editorlists::kStateNormal);
}

// --- the top toolbar -------------------------------------------------------------------------

TEST(TopBarPlanTest, TextsAreCentredOrTheFirstIsCutByTheOverflow)
{
    // The layout is a plain function of measured sizes, so it can be tested with invented numbers
    // and without a window or a font.
    TopBarMeasures m;
    m.textWidth[0] = 100;
    m.textWidth[1] = 80;
    m.textHeight = 13;
    m.separatorWidth = 12;
    m.dividerWidth = 1;
    m.iconWidth[1] = m.iconWidth[2] = m.iconWidth[3] = 10;
    m.viewButtonWidth = 60;
    // x0 = 127; text 1 at 135..235, text 2 at 265..345: 218 wide. Available: right - 232.
    struct Case {
        int clientRight;
        RECT first, second;
        POINT divider, icon;
    };
    // At 600 the room is 600 - 232 = 368, so the 218 wide group moves right by 184 - 109 = 75 and
    // text 1 starts at 135 + 75 = 210. At 450 the room is exactly 218 and nothing moves. At 400
    // there are 168, so 50 are cut from the right of text 1, and divider, icon and text 2 move
    // left by 50.
    for (const Case& c : {
             Case { 600, { 210, 9, 310, 22 }, { 340, 9, 420, 22 }, { 318, 10 }, { 327, 10 } },
             Case { 450, { 135, 9, 235, 22 }, { 265, 9, 345, 22 }, { 243, 10 }, { 252, 10 } },
             Case { 449, { 135, 9, 234, 22 }, { 264, 9, 344, 22 }, { 242, 10 }, { 251, 10 } },
             Case { 400, { 135, 9, 185, 22 }, { 215, 9, 295, 22 }, { 193, 10 }, { 202, 10 } },
         }) {
        SCOPED_TRACE(c.clientRight);
        m.clientRight = c.clientRight;
        const TopBarTextPlan plan = PlanTopBarTexts(m);
        EXPECT_TRUE(EqualRect(&plan.pieces[0].text, &c.first));
        EXPECT_TRUE(EqualRect(&plan.pieces[1].text, &c.second));
        EXPECT_EQ(plan.pieces[1].divider.x, c.divider.x);
        EXPECT_EQ(plan.pieces[1].divider.y, c.divider.y);
        EXPECT_EQ(plan.pieces[1].icon.x, c.icon.x);
        EXPECT_FALSE(plan.pieces[2].shown);
    }
    // Cursor and selection: each after the one before, with its own icon.
    m.shown[2] = m.shown[3] = true;
    m.textWidth[2] = 30;
    m.textWidth[3] = 40;
    // The narrower icon changes the next start: text 3 ends at 405, the icon is at 405 + 8 + 1 + 8
    // = 422, and text 4 begins 3 pixels after it, at 422 + 5 + 3 = 430.
    m.iconWidth[3] = 5;
    m.clientRight = 2000;
    const TopBarTextPlan plan = PlanTopBarTexts(m);
    // Texts end at 345, 375..405 and 430..470: 343 wide; available 1768; shift 884 - 171 = 713.
    EXPECT_EQ(plan.pieces[2].text.left, 375 + 713);
    EXPECT_EQ(plan.pieces[3].text.left, 430 + 713);
    EXPECT_EQ(plan.pieces[3].text.right, 470 + 713);
    EXPECT_EQ(plan.pieces[3].icon.x, 405 + 1 + 16 + 713);
}

TEST_F(ToolbarTest, TheTopBarShowsTheFileAndTheReadOuts)
{
    CImageEditTopToolbar& bar = m_edit.TopBar();
    struct Size {
        int64_t bytes;
        const char16_t* shown;
    };
    // 500000 / 1024 gives 488 KB. 1500000 / 1024 gives 1464 KB, and a thousand of those count as
    // one MB, hence 1.46. A file that has bytes but less than one KB is shown as 1 KB, so that 0
    // KB stays reserved for an empty file.
    for (const Size& s : { Size { 1500000, u"a.jpg (1.46 MB)" }, Size { 500000, u"a.jpg (488 KB)" },
             Size { 1023, u"a.jpg (1 KB)" }, Size { 1, u"a.jpg (1 KB)" }, Size { 0, u"a.jpg (0 KB)" } }) {
        bar.SetImageInfo(u"/photos/a.jpg", 800, 600, s.bytes, 24, 0);
        EXPECT_EQ(bar.InfoText(0), s.shown);
    }
    EXPECT_EQ(bar.InfoText(1), u"800 x 600 x 24b");
    // The target size is added behind the real size and does not replace it. Clearing it has to
    // bring back exactly the earlier text.
    bar.SetResizeTarget(400, 300);
    EXPECT_EQ(bar.InfoText(1), u"800 x 600 x 24b -> 400 x 300");
    bar.ClearResizeTarget();
    EXPECT_EQ(bar.InfoText(1), u"800 x 600 x 24b");

    bar.SetCursorPos({ 3, 4 });
    EXPECT_EQ(bar.InfoText(2), u"3 x 4");
    bar.ShowCursorPos(false);
    EXPECT_EQ(bar.InfoText(2), u"");
    EXPECT_EQ(bar.InfoText(3), u"") << "no selection at first";
    // One side of 0 is still a selection and is shown. It takes 0 for both sides to empty the
    // read-out.
    bar.SetSelectionSize(5, 0);
    EXPECT_EQ(bar.InfoText(3), u"5 x 0");
    bar.SetSelectionSize(0, 0);
    EXPECT_EQ(bar.InfoText(3), u"");

    // An empty path with -1 for the sizes stands for no photo: the four texts go empty, including
    // those set before, and the view-mode button is hidden.
    bar.SetImageInfo(u"", 0, 0, -1, -1, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bar.InfoText(i), u"") << i;
    EXPECT_FALSE(bar.Button(CImageEditTopToolbar::kViewMode).IsWindowVisible());
}

TEST_F(ToolbarTest, TheCursorReadOutFollowsThePointerAndGoesToZeroWhenItLeavesTheCanvas)
{
    ASSERT_TRUE(m_edit.LoadPhoto(Photo("pointed.jpg", 64, 48)));
    m_edit.ZoomActualSize();
    CImageEditTopToolbar& bar = m_edit.TopBar();
    CWorkspace* canvas = m_edit.GetWorkspace();
    ASSERT_NE(canvas, nullptr);
    const HWND window = m_edit.Canvas().m_hWnd;
    // A client point over the photo, away from its edges, and the image point under it as the
    // canvas works it out.
    RECT client {};
    GetClientRect(window, &client);
    POINT at { -1, -1 }, inside { -1, -1 };
    // Searches the client area in steps of two pixels for a point whose image point lies more than
    // 10 pixels inside the 64 x 48 photo, so x stays below 54 and y below 38. Both loops test
    // at.x, so the first hit ends the whole search.
    for (int y = 0; y < client.bottom && at.x < 0; y += 2)
        for (int x = 0; x < client.right && at.x < 0; x += 2)
            if (const POINT p = canvas->CursorImagePoint({ x, y }); p.x > 10 && p.y > 10 && p.x < 54 && p.y < 38)
                at = { x, y }, inside = p;
    ASSERT_GE(at.x, 0) << "the photo is on the canvas";
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    ASSERT_GT(inside.x, 0);
    ASSERT_GT(inside.y, 0);
    // The text holds digits, blanks and an x, all ASCII, so widening it byte by byte below gives
    // correct UTF-16.
    const std::string expected = std::to_string(inside.x) + " x " + std::to_string(inside.y);
    EXPECT_EQ(bar.InfoText(2), std::u16string(expected.begin(), expected.end()));
    SendMessageW(window, WM_MOUSELEAVE, 0, 0);
    // After leaving, the read-out shows zeros and is not emptied. The empty text belongs to
    // ShowCursorPos(false).
    EXPECT_EQ(bar.InfoText(2), u"0 x 0");
}

TEST_F(ToolbarTest, TheTopBarDrawsThePhotosTextsAndNoneForACollage)
{
    ASSERT_TRUE(m_edit.LoadPhoto(Photo("shown.jpg", 64, 48)));
    CImageEditTopToolbar& bar = m_edit.TopBar();
    EXPECT_EQ(bar.InfoText(1), u"64 x 48 x 24b");
    // Loading a photo is expected to leave the top bar registered as the listener for size changes
    // of the canvas.
    EXPECT_EQ(UIInterfaceMgr::GetCanvasSizeListener(), &bar);
    bar.Invalidate(FALSE);
    glimmora::test::PumpAndPaint();
    RECT c {};
    bar.GetClientRect(&c);
    ASSERT_EQ(c.bottom, 33);
    // The read-outs are black text between the separator and the view-mode button.
    auto blackInTexts = [&] {
        int n = 0;
        for (int y = 9; y < 24; ++y)
            for (int x = 140; x < c.right - 120; ++x) {
                const uint32_t colour = glimmora::test::ShownColour(bar.m_hWnd, x, y);
                n += (colour >> 16) < 0x40 && ((colour >> 8) & 0xFF) < 0x40 && (colour & 0xFF) < 0x40 ? 1 : 0;
            }
        return n;
    };
    // The threshold of 20 just asks for some text to be there and does not depend on the exact
    // shapes of a font.
    EXPECT_GT(blackInTexts(), 20);
    m_edit.OpenCollage({});
    bar.Invalidate(FALSE);
    glimmora::test::PumpAndPaint();
    EXPECT_EQ(blackInTexts(), 0);
}

TEST_F(ToolbarTest, TheCanvasReportsTheCursorInImagePixels)
{
    ASSERT_TRUE(m_edit.LoadPhoto(Photo("c.jpg", 40, 30)));
    m_edit.ZoomActualSize();
    CWorkspace* canvas = m_edit.GetWorkspace();
    // The image point under the client corner may well lie outside the photo. It serves as the
    // zero point: at 100 % the pointer at (100, 80) must read exactly 100 and 80 more than this.
    const POINT origin = canvas->CursorImagePoint({ 0, 0 });
    m_edit.Canvas().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100, 80));
    // At 100 % a client pixel is an image pixel.
    EXPECT_EQ(m_edit.TopBar().InfoText(2),
        win32::FromUtf8(std::to_string(origin.x + 100) + " x " + std::to_string(origin.y + 80)));
}

TEST_F(ToolbarTest, TheViewModeMenuLabelsItsButtonAndSetsTheWindowsMode)
{
    ASSERT_TRUE(m_edit.LoadPhoto(Photo("v.jpg", 40, 30)));
    CImageEditTopToolbar& bar = m_edit.TopBar();
    CImageButton& button = bar.Button(CImageEditTopToolbar::kViewMode);
    WCHAR label[32] {};
    button.GetWindowText(label, 32);
    EXPECT_EQ(std::u16string(label), u"편집 사진");
    // The answer is put in place before the click, because the menu opens and returns within the
    // same SendMessage.
    menuAnswer = kMenuViewOriginal;
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(365, 0), 0);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].items, (std::vector<UINT> { 32817, 32818, 32819 }));
    EXPECT_EQ(menus[0].flags, UINT(TPM_LEFTBUTTON));
    RECT r {};
    button.GetWindowRect(&r);
    // The menu hangs from the lower left corner of the button. GetWindowRect gives screen
    // coordinates, and the menu's position is expected in the same system.
    EXPECT_EQ(menus[0].at.x, r.left);
    EXPECT_EQ(menus[0].at.y, r.bottom);
    EXPECT_EQ(m_edit.GetViewMode(), IImageEditWindow::kViewOriginal);
    button.GetWindowText(label, 32);
    EXPECT_EQ(std::u16string(label), u"원본 사진");
    // Two records for one use of the menu: {22, 9} for the button and {22, 11} for the chosen
    // entry.
    EXPECT_EQ(clicks, (std::vector<Click> { { 22, 9 }, { 22, 11 } }));
    // The label is wider than the image: the button grows and stays at the right edge.
    RECT client {};
    bar.GetClientRect(&client);
    // The button was 24 wide for its image alone. Its right edge stays 10 pixels from the bar's
    // end, so the extra width has to go to the left.
    EXPECT_GT(Place(button).right - Place(button).left, 24);
    EXPECT_EQ(Place(button).right, client.right - 10);
}

TEST_F(ToolbarTest, TheListMenuGreysEditedPhotosWhileNoneIsAndSetsTheListMode)
{
    CImageEditTopToolbar& bar = m_edit.TopBar();
    CImageButton& button = bar.Button(CImageEditTopToolbar::kEditList);
    WCHAR label[32] {};
    button.GetWindowText(label, 32);
    EXPECT_EQ(std::u16string(label), u"사진 바구니");
    EXPECT_EQ(Place(button).left, 10);
    EXPECT_EQ(Place(button).top, 4);
    // The recorded chooser returns its answer without looking at the greyed entries, so the change
    // of mode can be tested while no photo has been edited.
    menuAnswer = kMenuListEdited;
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(347, 0), 0);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].items, (std::vector<UINT> { 32811, 32812 }));
    EXPECT_EQ(menus[0].greyed, (std::set<UINT> { 32812 }));
    // Opening the menu is counted here but the choice is not, unlike in the view-mode menu.
    EXPECT_EQ(clicks, (std::vector<Click> { { 22, 0 } }));
    // The mode is kept in the shared synchroniser. TearDown destroys that instance, so the change
    // does not reach the next test.
    EXPECT_EQ(editorlists::CThumbListSyncMgr::GetInstance()->GetMode(), editorlists::kModeEditedOnly);
    button.GetWindowText(label, 32);
    EXPECT_EQ(std::u16string(label), u"편집 중 사진");
}

// --- the collage bottom toolbar --------------------------------------------------------------

TEST_F(ToolbarTest, TheCollageBarsSliderFollowsTheZoom)
{
    CLayoutBottomToolbar& bar = m_edit.LayoutBottomBar();
    // The slider has two halves. Zooms from 10 to 100 percent use positions 0 to 49, and 101 to
    // 400 use 50 to 100, so 250, about half way up the second range, gives 74. Values beyond
    // either end stay at the end, as 5 and 1000 show.
    for (auto [zoom, position] : { std::pair { 5, 0 }, { 10, 0 }, { 100, 49 }, { 101, 50 }, { 250, 74 }, { 400, 100 },
             { 1000, 100 } }) {
        bar.SetZoom(zoom);
        EXPECT_EQ(bar.Slider().GetPos(), position) << zoom;
    }
    bar.SetZoom(250);
    bar.SetWindowPos(nullptr, 0, 0, 700, 34, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(bar.Slider().GetPos(), 74) << "a resize keeps the zoom's position";
    // The balloon holds the zoom in percent, not the slider's position of 74, and a new layout
    // must not change it.
    EXPECT_EQ(bar.Balloon().GetValue(), 250);
}

TEST_F(ToolbarTest, TheCollageBarsButtonsAreLaidOutFromBothEnds)
{
    CLayoutBottomToolbar& bar = m_edit.LayoutBottomBar();
    bar.SetWindowPos(nullptr, 0, 0, 700, 34, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(Place(bar.Button(CLayoutBottomToolbar::kAddPhotos)).left, 10);
    // After the separator image: its width + 115, then each overlapping the one before by a pixel.
    ATL::CImage* separator = XamlUi::ZipManager::GetInstance()->GetCImage(u"/Assets/Images/editor/editwnd/img_btm_line_01.png");
    ASSERT_NE(separator, nullptr);
    // The expected start of the next button depends on this width: 24 + 115 = 139.
    ASSERT_EQ(separator->GetWidth(), 24);
    const int setSize = Place(bar.Button(CLayoutBottomToolbar::kSetSize)).left;
    EXPECT_EQ(setSize, 139);
    const int w = bar.Button(CLayoutBottomToolbar::kSetSize).GetStateWidth();
    EXPECT_EQ(Place(bar.Button(CLayoutBottomToolbar::kFit)).left, setSize + w - 1);
    const RECT empty = Place(bar.Button(CLayoutBottomToolbar::kEmpty));
    // The right group is measured from the bar's end: 700 - 10 = 690. The fill button then ends 5
    // pixels before the left edge of the empty button.
    EXPECT_EQ(empty.right, 690);
    EXPECT_EQ(Place(bar.Button(CLayoutBottomToolbar::kFill)).right, 690 - (empty.right - empty.left) - 5);
    EXPECT_EQ(bar.SliderFrame().top, 11);
    // The collage bar is hidden while a photo is edited, so a collage has to be open before a
    // pixel of the bar can be read from the screen.
    m_edit.OpenCollage({});
    bar.Invalidate(FALSE);
    glimmora::test::PumpAndPaint();
    EXPECT_EQ(glimmora::test::ShownColour(bar.m_hWnd, 300, 0), 0x464646u);
}

TEST_F(ToolbarTest, TheFitMenuMarksTheFitModeAndFitsTheCollageThatWay)
{
    ASSERT_TRUE(m_edit.LoadPhoto(Photo("f.jpg", 800, 600)));
    CLayoutBottomToolbar& bar = m_edit.LayoutBottomBar();
    // menuAnswer is still 0, so opening the menu chooses nothing. The choices are sent as separate
    // commands below, and the menu is opened again to see which entry is marked.
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(368, 0), 0);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].radio, 32943u);
    EXPECT_EQ(menus[0].flags, UINT(TPM_RIGHTBUTTON));
    EXPECT_TRUE(clicks.empty()) << "the whole-collage mode sends no code";

    bar.SendMessage(WM_COMMAND, MAKEWPARAM(kMenuFitWidth, 0), 0);
    EXPECT_EQ(bar.GetFitMode(), CLayoutBottomToolbar::kFitModeWidth);
    EXPECT_EQ(m_edit.GetWorkspace()->GetFitMode(), CWorkspace::kFitWidth);
    EXPECT_EQ(bar.Button(CLayoutBottomToolbar::kFit).GetCheckState(), 1);
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(368, 0), 0);
    EXPECT_EQ(menus[1].radio, 32941u);
    EXPECT_EQ(clicks, (std::vector<Click> { { 25, 6 } }));

    bar.SendMessage(WM_COMMAND, MAKEWPARAM(kMenuFitHeight, 0), 0);
    EXPECT_EQ(m_edit.GetWorkspace()->GetFitMode(), CWorkspace::kFitHeight);
    // Going to 100 percent checks the size button and unchecks the fit button. The bar
    // nevertheless remembers the fit mode, which the next command brings back as fit to height.
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(363, 0), 0);
    EXPECT_EQ(m_edit.GetWorkspace()->GetZoomPercent(), 100);
    EXPECT_EQ(bar.Button(CLayoutBottomToolbar::kSetSize).GetCheckState(), 1);
    EXPECT_EQ(bar.Button(CLayoutBottomToolbar::kFit).GetCheckState(), 0);
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(360, 0), 0);
    EXPECT_EQ(m_edit.GetWorkspace()->GetFitMode(), CWorkspace::kFitHeight) << "the fit mode chosen last";
    EXPECT_EQ(clicks, (std::vector<Click> { { 25, 6 }, { 25, 4 }, { 25, 5 } }));
}

// Both bars below the canvas add photos the same way.
template <class Bar>
void CheckAddingPhotosSkipsPsdAndTiffWithOneMessage(Bar& bar, std::vector<std::u16string>& asked, std::vector<Click>& clicks)
{
    std::vector<std::vector<std::u16string>> added;
    bar.SetPhotoAdder([&added](const std::vector<std::u16string>& paths) { added.push_back(paths); });
    // The list covers how a file type is recognised: capitals in .TIF still count, a folder called
    // p.tif does not make its png a TIFF, and a name without an extension is let through. Two
    // files are skipped here, but one message is shown.
    std::vector<std::u16string> chosen { u"/p/a.jpg", u"/p/b.TIF", u"/p/c.psd", u"/p.tif/d.png", u"/p/noext" };
    // The chooser captures the list by reference, so assigning to chosen later changes what the
    // next dialog returns.
    bar.SetPhotoChooser([&chosen](HWND) { return chosen; });
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(356, 0), 0);
    EXPECT_EQ(added, (std::vector<std::vector<std::u16string>> { { u"/p/a.jpg", u"/p.tif/d.png", u"/p/noext" } }));
    EXPECT_EQ(asked, (std::vector<std::u16string> { u"TIFF, PSD 파일은 편집할 수 없습니다.\r\n다른 사진을 선택해주세요.|사진 추가하기" }));
    EXPECT_EQ(clicks, (std::vector<Click> { { 22, 3 } }));

    chosen = { u"/p/x.tiff" };
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(356, 0), 0);
    EXPECT_EQ(added.back(), std::vector<std::u16string> {}) << "handed on even when none is left";
    EXPECT_EQ(asked.size(), 2u);
    // An empty list is what a cancelled dialog returns. It has to be told apart from the case
    // above, where files were chosen but none was left after skipping.
    chosen = {};
    asked.clear();
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(356, 0), 0);
    EXPECT_EQ(added.size(), 2u) << "a cancelled dialog changes nothing";
    EXPECT_TRUE(asked.empty());
}

TEST_F(ToolbarTest, AddingPhotosToTheCollageSkipsPsdAndTiffWithOneMessage)
{
    CheckAddingPhotosSkipsPsdAndTiffWithOneMessage(m_edit.LayoutBottomBar(), asked, clicks);
}

TEST_F(ToolbarTest, AddingPhotosToTheEditListSkipsPsdAndTiffWithOneMessage)
{
    CheckAddingPhotosSkipsPsdAndTiffWithOneMessage(m_edit.BottomBar(), asked, clicks);
}

// The photos the add button takes go into the edit set, and the first that can be edited shows.
TEST_F(ToolbarTest, AddedPhotosEnterTheEditSetAndTheFirstIsShown)
{
    const std::u16string first = Photo("first.jpg", 40, 30);
    const std::u16string second = Photo("second.jpg", 50, 30);
    // Only the chooser is replaced. The adder stays the one the window installed, so the photos
    // take the real way into the edit set.
    m_edit.BottomBar().SetPhotoChooser([&](HWND) { return std::vector<std::u16string> { first, second }; });
    m_edit.BottomBar().SendMessage(WM_COMMAND, MAKEWPARAM(356, 0), 0);
    EXPECT_EQ(m_edit.GetPhotoPath(), first);
    // A separate database object reads what the window stored. The second photo must be there as
    // well, although the first is the one on show.
    EditorDb db;
    ASSERT_TRUE(db.Open());
    EXPECT_TRUE(db.HasEditable(first));
    EXPECT_TRUE(db.HasEditable(second));
}

TEST_F(ToolbarTest, TheBatchButtonRunsTheBatchOnTheSelectedPhotosOfTheCurrentList)
{
    CImageEditBottomToolbar& bar = m_edit.BottomBar();
    std::vector<std::vector<std::u16string>> batches;
    bar.SetBatchRunner([&](const std::vector<std::u16string>& paths) { batches.push_back(paths); });
    EXPECT_TRUE(bar.Button(CImageEditBottomToolbar::kBatch).IsWindowEnabled());
    // No list: only the click is counted.
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(CImageEditBottomToolbar::kBatch, 0), 0);
    EXPECT_TRUE(batches.empty());
    EXPECT_EQ(clicks, (std::vector<Click> { { 22, 8 } }));

    UseFakeCollage();
    // The mode decides which list the batch reads: the edit list while editing, the collage list
    // in a collage.
    layout.mode = IEditToolWnd::kEditMode;
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(CImageEditBottomToolbar::kBatch, 0), 0);
    EXPECT_TRUE(batches.empty()) << "nothing selected";
    // Both lists have a selection with different paths, so reading the wrong one would show in the
    // recorded batches.
    editList.base.selected = { u"/p/a.jpg", u"/p/b.png" };
    layoutList.base.selected = { u"/p/collage.jpg" };
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(CImageEditBottomToolbar::kBatch, 0), 0);
    layout.mode = IEditToolWnd::kCollageMode;
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(CImageEditBottomToolbar::kBatch, 0), 0);
    EXPECT_EQ(batches,
        (std::vector<std::vector<std::u16string>> { { u"/p/a.jpg", u"/p/b.png" }, { u"/p/collage.jpg" } }));

    // A photo of the cloud drive's cache cannot be batch-changed; a local one again can.
    bar.OnFileShown(true);
    EXPECT_FALSE(bar.Button(CImageEditBottomToolbar::kBatch).IsWindowEnabled());
    // Switching off the zoom controls must leave the button for adding photos alone, since the two
    // groups are enabled separately.
    bar.EnableZoomControls(false);
    EXPECT_TRUE(bar.Button(CImageEditBottomToolbar::kAddPhotos).IsWindowEnabled()) << "not a zoom control";
    bar.OnFileShown(false);
    EXPECT_TRUE(bar.Button(CImageEditBottomToolbar::kBatch).IsWindowEnabled());
    bar.EnableZoomControls(true);
}

// The photo basket's remove menu reaches both bars below the canvas.
TEST_F(ToolbarTest, TheRemoveMenusCommandsRemoveFromTheBasketInBothBars)
{
    // The first command has 1 in the high word, as an accelerator sends it, and the second has 0,
    // as a menu does. Both must work. The third id, 32817, belongs to the view-mode menu and must
    // do nothing here, so two commands and two clicks remain from three messages.
    for (HWND bar : { m_edit.BottomBar().m_hWnd, m_edit.LayoutBottomBar().m_hWnd }) {
        commands.clear();
        clicks.clear();
        ::SendMessageW(bar, WM_COMMAND, MAKEWPARAM(32815, 1), 0);
        ::SendMessageW(bar, WM_COMMAND, MAKEWPARAM(32816, 0), 0);
        ::SendMessageW(bar, WM_COMMAND, MAKEWPARAM(32817, 0), 0);
        EXPECT_EQ(commands, (std::vector<std::pair<int, int>> { { kCmdRemoveSelectedThumb, 0 }, { kCmdRemoveAllThumb, 0 } }));
        EXPECT_EQ(clicks, (std::vector<Click> { { 21, 7 }, { 21, 8 } }));
    }
}

TEST_F(ToolbarTest, ThePhotoBarsRatioBalloonShowsTheZoomAndTheBarIsPaintedDark)
{
    ASSERT_TRUE(m_edit.LoadPhoto(Photo("zoomed.jpg", 640, 480)));
    CImageEditBottomToolbar& bar = m_edit.BottomBar();
    m_edit.ZoomActualSize();
    EXPECT_EQ(bar.Slider().GetPos(), 49);
    EXPECT_EQ(bar.Balloon().GetValue(), 100);
    // The size of a zoom step is not fixed by the test. It is enough that the result is above 100,
    // and the later checks use the value that the canvas reports.
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(CImageEditBottomToolbar::kZoomIn, 0), 0);
    const int zoomed = m_edit.GetWorkspace()->GetZoomPercent();
    ASSERT_GT(zoomed, 100);
    EXPECT_EQ(bar.GetZoom(), zoomed);
    EXPECT_EQ(bar.Balloon().GetValue(), zoomed) << "the zoom, not the slider's position";
    EXPECT_EQ(bar.Balloon().Label(), win32::FromUtf8(std::to_string(zoomed)));
    bar.SetWindowPos(nullptr, 0, 0, 700, 34, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(bar.Slider().GetPos(), ZoomToSliderPos(zoomed)) << "a resize keeps the zoom's position";

    // Laid out as the collage bar: after the separator, and batch at the right edge.
    EXPECT_EQ(Place(bar.Button(CImageEditBottomToolbar::kAddPhotos)).left, 10);
    EXPECT_EQ(Place(bar.Button(CImageEditBottomToolbar::kBatch)).right, 700 - 10);
    const RECT frame = bar.SliderFrame();
    EXPECT_GT(frame.right, frame.left);
    // The buttons, the slider frame and the slider must not overlap: the fit button ends before
    // the frame, and the slider starts inside it.
    EXPECT_LT(Place(bar.Button(CImageEditBottomToolbar::kFit)).right, frame.left);
    EXPECT_GT(Place(bar.Slider().m_hWnd).left, frame.left);
    bar.Invalidate(FALSE);
    glimmora::test::PumpAndPaint();
    EXPECT_EQ(glimmora::test::ShownColour(bar.m_hWnd, 400, 0), 0x464646u) << "the top line";
}

TEST_F(ToolbarTest, FillTakesTheFirstFiftyPhotosOfTheCollageListAndEmptyClears)
{
    UseFakeCollage();
    // 51 photos, numbered 0 to 50, are one more than a fill takes. The last one used is number 49,
    // and number 50 is left out.
    for (int i = 0; i < 51; ++i)
        layoutList.paths.push_back(u"/p/" + win32::FromUtf8(std::to_string(i)) + u".jpg");
    CLayoutBottomToolbar& bar = m_edit.LayoutBottomBar();
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(366, 0), 0);
    ASSERT_EQ(layout.filled.size(), 50u);
    EXPECT_EQ(layout.filled.back(), u"/p/49.jpg");
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(367, 0), 0);
    EXPECT_EQ(layout.calls, (std::vector<std::string> { "fill 50", "clear" }));
    EXPECT_EQ(clicks, (std::vector<Click> { { 25, 8 }, { 25, 9 } }));

    // The paths are still in the list, so it is the absent collage list alone that stops the fill.
    // The count of calls stays at 2.
    layoutList.hasMarks = false;
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(366, 0), 0);
    EXPECT_EQ(layout.calls.size(), 2u) << "no collage list, no fill";
}

TEST_F(ToolbarTest, InCollageModeTheZoomReachesTheCollageBar)
{
    m_edit.OpenCollage({});
    CWorkspace* canvas = m_edit.GetWorkspace();
    ASSERT_NE(canvas, nullptr);
    // The canvas is driven directly and not through the bar, so the bar can know the zoom only
    // because the canvas reports it.
    canvas->ZoomActualSize();
    EXPECT_EQ(m_edit.LayoutBottomBar().GetZoom(), 100);
    EXPECT_EQ(m_edit.LayoutBottomBar().Button(CLayoutBottomToolbar::kSetSize).GetCheckState(), 1);
    // Fit to height moves the check mark from the size button to the fit button, so just one of
    // the two is checked.
    canvas->SetFitMode(CWorkspace::kFitHeight);
    EXPECT_EQ(m_edit.LayoutBottomBar().Button(CLayoutBottomToolbar::kFit).GetCheckState(), 1);
    EXPECT_EQ(m_edit.LayoutBottomBar().Button(CLayoutBottomToolbar::kSetSize).GetCheckState(), 0);
}

} // namespace
} // namespace editor::test

#include "CAppMain.h"
#include "CMainAccelerator.h"
#include "account/AccountSettings.h"
#include "account/CLoginManager.h"
#include "common/registry/CRegistry.h"
#include "winreg.h"
#include "common/settings/CZPRegData.h"
#include "secret/MemorySecretStore.h"

#include <algorithm>

using namespace common;

using namespace skin;

namespace editor::test {
namespace {

TEST(MainMenuTest, ItemsFollowTheSignInAndGreyingFollowsTheWindow)
{
    // Gives the ids in menu order. An id of 0 is a separator, and separators count among the 12
    // entries.
    auto ids = [](bool signedIn) {
        std::vector<UINT> out;
        for (const MenuItem& item : MainMenuItems(signedIn))
            out.push_back(item.id);
        return out;
    };
    EXPECT_EQ(ids(false),
        (std::vector<UINT> { 32800, 32807, 0, 32788, 32820, 32787, 32940, 32802, 0, 32803, 0, 32805 }));
    // Signing in replaces the first entry, 32800 for signing in by 32801 for signing out, and
    // leaves the number of entries as it was.
    EXPECT_EQ(ids(true).front(), 32801u);
    EXPECT_EQ(ids(true).size(), 12u);

    struct Case {
        MainMenuState state;
        std::set<UINT> greyed;
    };
    // The state is edit window in front, collage mode, number of marked photos. A collage greys
    // four entries. Behind the basket 32940 is greyed in each row, while 32787 is available for
    // exactly one marked photo, so both 0 and 2 grey it.
    for (const Case& c : {
             Case { { true, false, 0 }, {} },
             Case { { true, true, 0 }, { 32788, 32820, 32940, 32802 } },
             Case { { false, false, 0 }, { 32787, 32940 } },
             Case { { false, false, 1 }, { 32940 } },
             Case { { false, false, 2 }, { 32787, 32940 } },
         }) {
        EXPECT_EQ(MainMenuGreyed(c.state), c.greyed)
            << c.state.editWindowCurrent << c.state.collageMode << c.state.markedPhotos;
    }
    // Every item's click index (window kind 22) and edit command.
    struct Row {
        UINT id;
        int click, command;
    };
    // A command of 0 means that the entry has no edit command and is handled elsewhere. The last
    // row is an id of another menu, for which the click index is -1.
    for (const Row& r : { Row { 32787, 16, kCmdSaveAs }, Row { 32788, 14, kCmdCreateWallPaper }, Row { 32800, 21, 0 },
             Row { 32801, 22, 0 }, Row { 32802, 18, kCmdPrint }, Row { 32803, 19, 0 }, Row { 32805, 20, 0 },
             Row { 32807, 13, kCmdShowViewer }, Row { 32820, 15, kCmdSave }, Row { 32940, 17, kCmdCopyAndSaveImage },
             Row { 32811, -1, 0 } }) {
        EXPECT_EQ(MainMenuActionOf(r.id).clickIndex, r.click) << r.id;
        EXPECT_EQ(MainMenuActionOf(r.id).editCommand, r.command) << r.id;
    }
}

// Runs the whole editor window with its questions, menus, saves and clicks replaced by recorders.
// MakeMain is separate from SetUp because several tests destroy the window and build it again, to
// change an option or to see what the next window reads back.
class MainMenuWindowTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        MakeMain();
    }
    void MakeMain()
    {
        CAppMain::Options options;
        options.ask = [this](HWND, const std::u16string& text, const std::u16string& caption, UINT) {
            asked.push_back(text + u"|" + caption);
            // Answers queued in the vector are used up one by one, and askAnswer serves when the
            // queue is empty. A test with two different questions in a row needs the queue.
            if (answers.empty())
                return askAnswer;
            const int next = answers.front();
            answers.erase(answers.begin());
            return next;
        };
        options.saveCloudPhotos = [this] { ++cloudSaves; };
        options.saveAllModified = [this] { ++allSaves; };
        options.chooseMenu = [this](std::span<const MenuItem> items, const std::set<UINT>& greyed, POINT at) {
            // The shown members describe the last menu alone, since each call overwrites them. The
            // clicks and commands, in contrast, pile up until a test clears them.
            shownItems = items.size();
            shownIds.clear();
            for (const MenuItem& item : items)
                shownIds.push_back(item.id);
            shownGreyed = greyed;
            shownAt = at;
            return answer;
        };
        options.sendClick = [this](int kind, int index) { clicks.push_back({ kind, index }); };
        // Copied at this moment, so a test has to set frameImage before it calls MakeMain. Setting
        // it later has no effect on a window that exists.
        options.frameImage = frameImage;
        m_main = std::make_unique<CAppMain>(options);
        // An ASSERT in a helper returns from the helper but not from the test that called it. A
        // test that rebuilds the window goes on after a failure here.
        ASSERT_NE(m_main->CreateMain(u"editor"), nullptr);
        UIInterfaceMgr::SetEditCommandHandler([this](int id, int) {
            commands.push_back(id);
            return 1;
        });
    }
    // The window may be closed already, or m_main may be empty, because some tests destroy it
    // themselves. Both are checked before the handle is used. The command handler captures this
    // fixture and is removed first.
    void TearDown() override
    {
        UIInterfaceMgr::SetEditCommandHandler({});
        if (m_main && m_main->m_hWnd)
            m_main->DestroyWindow();
        glimmora::test::PumpAndPaint();
        m_main.reset();
        editorlists::CThumbListSyncMgr::DestroyInstance();
        EditorTest::TearDown();
    }
    std::unique_ptr<CAppMain> m_main;
    std::vector<std::u16string> asked;
    int askAnswer { IDNO };
    // Answers taken in turn before askAnswer.
    std::vector<int> answers;
    int cloudSaves { 0 };
    int allSaves { 0 };
    std::vector<UINT> shownIds;
    size_t shownItems { 0 };
    std::set<UINT> shownGreyed;
    POINT shownAt {};
    UINT answer { 0 };
    std::vector<Click> clicks;
    std::vector<int> commands;
    std::function<ATL::CImage*(const std::u16string&)> frameImage;
};

// The frame maximizes onto the work area itself: the system's maximize (a double click on the
// caption, SC_MAXIMIZE) is refused, and the caption's system menu offers no sizing or moving.
TEST_F(MainMenuWindowTest, TheCaptionsSystemMenuIsReducedAndTheSystemsMaximizeRefused)
{
    HWND window = m_main->m_hWnd;
    m_main->ShowWindow(SW_SHOWNORMAL);
    SetWindowPos(window, nullptr, 100, 50, 1000, 781, SWP_NOZORDER);
    const auto width = [window] {
        RECT r {};
        GetWindowRect(window, &r);
        return r.right - r.left;
    };
    // Caption messages carry screen coordinates. The window's top is at 50, so this point lies 12
    // rows down in the caption strip, while 50 + 26 further on is the first row below it.
    const LPARAM caption = MAKELPARAM(600, 50 + 12);
    SendMessageW(window, WM_NCLBUTTONDBLCLK, HTCAPTION, caption);
    SendMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, caption);
    glimmora::test::PumpAndPaint();
    EXPECT_EQ(width(), 1000);
    EXPECT_FALSE(IsZoomed(window));

    // Below the strip, or not on the caption: no menu.
    SendMessageW(window, WM_NCRBUTTONDOWN, HTCAPTION, MAKELPARAM(600, 50 + 26));
    SendMessageW(window, WM_NCRBUTTONDOWN, HTCLIENT, caption);
    EXPECT_EQ(shownItems, 0u);

    // The editor's own menu is the permitted way to maximize: the same SC_MAXIMIZE that was
    // refused as a system command is carried out when it comes back from the chooser.
    answer = SC_MAXIMIZE;
    SendMessageW(window, WM_NCRBUTTONDOWN, HTCAPTION, caption);
    EXPECT_EQ(shownGreyed, (std::set<UINT> { SC_SIZE, SC_MOVE, SC_RESTORE }));
    for (UINT id : { SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE, SC_CLOSE })
        EXPECT_NE(std::find(shownIds.begin(), shownIds.end(), id), shownIds.end()) << id;
    glimmora::test::PumpAndPaint();
    EXPECT_EQ(width(), 1920);

    // The maximized window starts at the top of the work area, so the caption is now met at row 12
    // and no longer at 62. The greyed entries swap too: maximize is greyed and restore can be
    // chosen.
    answer = SC_RESTORE;
    shownGreyed.clear();
    SendMessageW(window, WM_NCRBUTTONDOWN, HTCAPTION, MAKELPARAM(600, 12));
    EXPECT_EQ(shownGreyed, (std::set<UINT> { SC_SIZE, SC_MOVE, SC_MAXIMIZE }));
    glimmora::test::PumpAndPaint();
    EXPECT_EQ(width(), 1000);

    answer = SC_CLOSE;
    SendMessageW(window, WM_NCRBUTTONDOWN, HTCAPTION, caption);
    glimmora::test::PumpAndPaint();
    EXPECT_FALSE(IsWindow(window));
}

// Keys are read with the modifiers of their own moment: Ctrl released before the Z is taken
// from the queue still makes an undo (a fast typist's or a remote session's Ctrl+Z).
TEST_F(MainMenuWindowTest, AQuickCtrlZIsAnUndoThoughCtrlIsUpWhenItIsRead)
{
    const fs::path photo = tempDir() / "photos" / "quick.jpg";
    fs::create_directories(photo.parent_path());
    WriteJpeg(photo, 20, 20, 1);
    CImageEditWnd& edit = m_main->EditWindow();
    ASSERT_TRUE(edit.LoadPhoto(photo.u16string()));
    edit.PreviewInvert();
    edit.ApplyFilter();
    // One applied edit puts the history at 1. An undo must bring it to 0 and a redo back to 1,
    // which is what the key sequences are judged by.
    ASSERT_EQ(edit.GetHistoryManager()->GetPosition(), 1);
    glimmora::test::PumpAndPaint();
    m_main->ShowWindow(SW_SHOWNORMAL);
    ::SetActiveWindow(m_main->m_hWnd);
    ::SetFocus(m_main->m_hWnd);
    // The whole sequence of keys goes in before the first message is read. When the Z is taken
    // out, Ctrl is already up, so a handler that asks for the current key state would miss the
    // undo. PreTranslateMessage comes first, as in a message loop with accelerators.
    const auto type = [this](std::initializer_list<std::pair<int, bool>> keys) {
        for (const auto& [vk, down] : keys)
            user::test::Key(vk, down);
        MSG message {};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (m_main->PreTranslateMessage(&message))
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    };
    type({ { VK_CONTROL, true }, { 'Z', true }, { 'Z', false }, { VK_CONTROL, false } });
    EXPECT_EQ(edit.GetHistoryManager()->GetPosition(), 0);
    // Ctrl was released in the sequence before and must not still count as held here.
    type({ { 'Y', true }, { 'Y', false } });
    EXPECT_EQ(edit.GetHistoryManager()->GetPosition(), 0) << "Y alone is no redo";
    type({ { VK_CONTROL, true }, { VK_SHIFT, true }, { 'Z', true }, { 'Z', false }, { VK_SHIFT, false },
        { VK_CONTROL, false } });
    EXPECT_EQ(edit.GetHistoryManager()->GetPosition(), 1);
}

TEST_F(MainMenuWindowTest, ClosingAsksAboutTheCollageThenAboutEveryModifiedPhoto)
{
    constexpr char16_t kLayout[] = u"작업 중인 레이아웃이 있습니다.\n작업 중인 레이아웃을 저장하시겠습니까?|레이아웃 만들기";
    constexpr char16_t kPhotos[] = u"편집 중인 사진이 있습니다.\n편집 중인 사진을 저장하시겠습니까?|Glimmora 편집기 닫기";
    const fs::path photo = tempDir() / "photos" / "edited.jpg";
    fs::create_directories(photo.parent_path());
    WriteJpeg(photo, 20, 20, 1);
    const std::u16string edited = photo.u16string();
    // One way of closing: which window is in front, what is modified, the answers in turn, and
    // then the questions and effects to expect. Rows without a message of their own use WM_CLOSE.
    struct Row {
        const char* name;
        int area;
        int mode;
        bool layoutModified;
        bool photoModified;
        std::vector<int> answers;
        std::vector<std::u16string> asks;
        bool applied;
        bool marksCleared;
        int saves;
        bool closed;
        UINT message { WM_CLOSE };
    };
    // The collage is asked about when it is in front, in collage mode and modified. Then comes the
    // question about the photos, unless Cancel ended it. In "collage no, photos cancel" the used
    // marks are already gone when the second answer keeps the window open. With the basket in
    // front the collage changes raise no question. A hand-over asks one question and leaves the
    // window open.
    const std::vector<Row> rows {
        { "nothing modified", 1, 1, false, false, {}, {}, false, false, 0, true },
        { "collage yes", 1, 1, true, false, { IDYES }, { kLayout }, true, true, 0, true },
        { "collage no", 1, 1, true, false, { IDNO }, { kLayout }, false, true, 0, true },
        { "collage cancel", 1, 1, true, false, { IDCANCEL }, { kLayout }, false, false, 0, false },
        { "collage yes, photos yes", 1, 1, true, true, { IDYES, IDYES }, { kLayout, kPhotos }, true, true, 1, true },
        { "collage no, photos cancel", 1, 1, true, true, { IDNO, IDCANCEL }, { kLayout, kPhotos }, false, true, 0,
            false },
        { "photos yes", 1, 0, false, true, { IDYES }, { kPhotos }, false, false, 1, true },
        { "photos no", 1, 0, false, true, { IDNO }, { kPhotos }, false, false, 0, true },
        { "photos cancel", 1, 0, false, true, { IDCANCEL }, { kPhotos }, false, false, 0, false },
        { "layout edits outside collage mode", 1, 0, true, false, {}, {}, false, false, 0, true },
        { "collage edits behind the basket", 0, 1, true, true, { IDNO }, { kPhotos }, false, false, 0, true },
        // A hand-over asks about the collage or, without one, about the photos.
        { "hand-over, collage yes", 1, 1, true, true, { IDYES }, { kLayout }, true, true, 0, false,
            WM_EDITOR_EDIT_HANDOVER },
        { "hand-over, photos yes", 1, 0, false, true, { IDYES }, { kPhotos }, false, false, 1, false,
            WM_EDITOR_EDIT_HANDOVER },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts from a fresh editor and edit set.
        if (m_main->m_hWnd)
            m_main->DestroyWindow();
        m_main.reset();
        editorlists::CThumbListSyncMgr::DestroyInstance();
        MakeMain();
        FakeLayoutParts layout;
        layout.mode = r.mode;
        layout.modified = r.layoutModified;
        FakeBoxList layoutList;
        layoutList.paths = { u"/p/a.jpg" };
        // Keeps the pointers that the new window registered, to put them back in case it is still
        // open after the message.
        const UIInterfaceMgr::EditWindowParts before = UIInterfaceMgr::EditParts();
        UIInterfaceMgr::EditParts().layout = &layout;
        UIInterfaceMgr::EditParts().editToolWnd = &layout;
        UIInterfaceMgr::EditParts().layoutList = &layoutList;
        editorlists::CThumbListSyncMgr* sync = editorlists::CThumbListSyncMgr::GetInstance();
        sync->SetNotice([] { });
        sync->AddFiles({ edited }, 0);
        sync->SetState(edited, r.photoModified ? editorlists::kStateModified : editorlists::kStateNormal);
        // The area is chosen after the edit set has been prepared and before the message is sent,
        // since the window in front helps decide which question comes.
        m_main->Switcher().ShowWindowById(r.area);
        ASSERT_EQ(sync->AnyModified(), r.photoModified);
        asked.clear();
        answers = r.answers;
        allSaves = 0;

        m_main->SendMessage(r.message);
        EXPECT_EQ(asked, r.asks);
        // Builds the expected log. Yes to the collage question gives "apply", and a hand-over out
        // of collage mode adds "mode 0" after it.
        std::vector<std::string> calls = r.applied ? std::vector<std::string> { "apply" } : std::vector<std::string> {};
        // An editing hand-over takes the photo-edit window out of collage mode.
        if (r.message == WM_EDITOR_EDIT_HANDOVER && r.mode != 0)
            calls.push_back("mode 0");
        EXPECT_EQ(layout.calls, calls);
        EXPECT_EQ(layoutList.marks.marks.size(), r.marksCleared ? 1u : 0u);
        EXPECT_EQ(allSaves, r.saves);
        EXPECT_EQ(!m_main->m_hWnd, r.closed);
        // A closed editor took its own parts with it.
        UIInterfaceMgr::EditParts() = m_main->m_hWnd ? before : UIInterfaceMgr::EditWindowParts {};
    }
}

TEST_F(MainMenuWindowTest, TheMenuButtonOpensTheMainMenuUnderItAndRunsTheChoice)
{
    // The button's rectangle is in client coordinates. Its lower left corner is converted to the
    // screen below, to be compared with the place where the menu opened.
    const RECT button = m_main->ButtonRect(kCommandMenu);
    EXPECT_EQ(button.left, 6) << "at the caption's left end";
    EXPECT_EQ(button.top, 1);
    // With the photo-edit window in front (a basket the lists registered would come first).
    m_main->Switcher().ShowWindowById(CMainWndSwitcher::kEditId);
    answer = kMenuWallpaper;
    // The button and the chosen entry are handled within this one message, because the chooser
    // returns its answer at once. The click and the command are therefore both recorded when it
    // returns.
    m_main->SendMessage(WM_COMMAND, MAKEWPARAM(371, 0), 0);
    POINT corner { button.left, button.bottom };
    m_main->ClientToScreen(&corner);
    EXPECT_EQ(shownAt.x, corner.x);
    EXPECT_EQ(shownAt.y, corner.y);
    EXPECT_EQ(shownItems, 12u);
    EXPECT_TRUE(shownGreyed.empty());
    EXPECT_EQ(clicks, (std::vector<Click> { { 22, 14 } }));
    EXPECT_EQ(commands, (std::vector<int> { kCmdCreateWallPaper }));

    // The same menu with a collage open: four entries that were available a moment ago are greyed,
    // with no need to rebuild the window.
    m_main->EditWindow().OpenCollage({});
    answer = kMenuOpenViewer;
    m_main->SendMessage(WM_COMMAND, MAKEWPARAM(371, 0), 0);
    EXPECT_EQ(shownGreyed, (std::set<UINT> { 32788, 32820, 32940, 32802 }));
    EXPECT_EQ(commands.back(), kCmdShowViewer);
    EXPECT_EQ(clicks.back(), (Click { 22, 13 }));

    // A chosen menu command comes as WM_COMMAND too.
    m_main->SendMessage(WM_COMMAND, MAKEWPARAM(kMenuPrint, 0), 0);
    EXPECT_EQ(commands.back(), kCmdPrint);
    m_main->SendMessage(WM_COMMAND, MAKEWPARAM(kMenuExit, 0), 0);
    glimmora::test::PumpAndPaint();
    EXPECT_FALSE(::IsWindow(m_main->m_hWnd)) << "exit closes the window (nothing was edited)";
}

// The login dialog as the login manager runs it: it records its owner and is cancelled.
class RecordingLoginServices : public account::ILoginServices {
public:
    // The list of owners is held by reference, so the test can read it after the services have
    // been moved into the login manager. It has to outlive that manager.
    explicit RecordingLoginServices(std::vector<HWND>& owners) : m_owners(owners) { }
    // Returns 0 for a cancelled dialog, so the manager stays signed out.
    int RunLoginDialog(HWND parent, const std::u16string&, int, account::CLoginProtocol&) override
    {
        m_owners.push_back(parent);
        return 0;
    }

private:
    std::vector<HWND>& m_owners;
};

class LoginEvents : public account::ILoginEventListener {
public:
    void OnLoginEvent(int result) override { events.push_back(result); }
    std::vector<int> events;
};

TEST_F(MainMenuWindowTest, SignInAndOutGoThroughTheEditorsLoginAndWithoutOneOnlyCount)
{
    // Looks in the entries of the last menu shown, so a menu has to be opened before each
    // question.
    auto hasItem = [this](UINT id) { return std::find(shownIds.begin(), shownIds.end(), id) != shownIds.end(); };
    // No login registered: signed out, and signing in is only counted.
    answer = kMenuLogin;
    m_main->SendMessage(WM_COMMAND, MAKEWPARAM(kCommandMenu, 0), 0);
    EXPECT_TRUE(hasItem(kMenuLogin));
    EXPECT_FALSE(hasItem(kMenuLogout));
    EXPECT_EQ(clicks, (std::vector<Click> { { 22, 21 } }));
    EXPECT_TRUE(commands.empty());

    // Nothing may leave the machine: the logout request goes where nobody answers.
    ASSERT_TRUE(CRegistry(HKEY_CURRENT_USER)
                    .WriteString(account::settings::kSettingsKey, account::settings::kIdServiceValue, u"https://127.0.0.1:9"));
    // The order of these locals matters: the manager uses the secrets, the settings and the list
    // of owners, and locals are destroyed in reverse order, so it goes before them.
    MemorySecretStore secrets;
    CZPRegData settings { &secrets };
    std::vector<HWND> dialogOwners;
    account::CLoginManager login(account::LoginManagerOptions::Editor(), settings, u"/opt/kelvo",
        std::make_unique<RecordingLoginServices>(dialogOwners), &secrets);
    LoginEvents events;
    login.AddLoginListener(&events);
    // The editor's login over this manager, as the program installs its own.
    class ManagerLogin final : public IEditorLogin {
    public:
        explicit ManagerLogin(account::CLoginManager& manager)
            : m_manager(manager)
        {
        }
        bool CanLogin() override { return true; }
        bool IsLoggedIn() override { return m_manager.IsLoggedIn(); }
        int Login(HWND owner) override { return m_manager.Login(owner); }
        void Logout() override { m_manager.Logout(); }

    private:
        account::CLoginManager& m_manager;
    };
    // The installed login refers to the manager above. The guard declared after it removes the
    // login at the end of the scope, before the manager is destroyed, even when an ASSERT leaves
    // the test early.
    InstallEditorLogin(std::make_unique<ManagerLogin>(login));
    struct Unregister {
        ~Unregister() { RemoveEditorLogin(); }
    } unregister;

    // The menu's answer is still the sign-in entry, so opening the menu also runs the login
    // dialog.
    m_main->SendMessage(WM_COMMAND, MAKEWPARAM(kCommandMenu, 0), 0);
    EXPECT_EQ(dialogOwners, (std::vector<HWND> { m_main->m_hWnd })) << "the login dialog over the main window";
    EXPECT_FALSE(login.IsLoggedIn());
    EXPECT_TRUE(hasItem(kMenuLogin)) << "still signed out after a cancelled dialog";

    // Signing out with edited cloud photos asks first; Cancel keeps the login, Yes saves them.
    int cloudModified = 1;
    // The number of edited cloud photos is read through a reference, so setting cloudModified to 0
    // further down is enough to make the question disappear.
    editorlists::CThumbListSyncMgr::GetInstance()->SetModifiedCloudCount([&] { return cloudModified; });
    askAnswer = IDCANCEL;
    m_main->SendMessage(WM_COMMAND, MAKEWPARAM(kMenuLogout, 0), 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], u"편집 중인 Stovia 사진이 있습니다.\n편집 중인 사진을 저장하시겠습니까?|Velora 로그아웃");
    // Nobody was signed in during this test, as the dialog was cancelled. A sign-out is therefore
    // recognised by the login event and not by a change of IsLoggedIn.
    EXPECT_TRUE(events.events.empty()) << "cancelled: no sign-out";
    askAnswer = IDYES;
    m_main->SendMessage(WM_COMMAND, MAKEWPARAM(kMenuLogout, 0), 0);
    EXPECT_EQ(cloudSaves, 1);
    EXPECT_EQ(events.events, (std::vector<int> { 0 }));
    cloudModified = 0;
    m_main->SendMessage(WM_COMMAND, MAKEWPARAM(kMenuLogout, 0), 0);
    EXPECT_EQ(asked.size(), 2u) << "nothing edited on the drive: no question";
    EXPECT_EQ(events.events, (std::vector<int> { 0, 0 }));
    EXPECT_EQ(clicks.back(), (Click { 22, 22 }));
    // The listener was declared after the manager and is destroyed before it, so it has to be
    // taken off the manager's list while both still exist.
    login.RemoveLoginListener(&events);
}

} // namespace
} // namespace editor::test

namespace editor::test {
namespace {

// A collage tool that records what the window asks of it; one cell answers at x < 100.
class RecordingLayoutTool : public ILayoutTool {
public:
    // The log belongs to the kit, not to the tool, so the entries can be read even when the window
    // has destroyed the tool.
    explicit RecordingLayoutTool(std::vector<std::string>& log) : m_log(log) { }
    RECT GetRect() const override { return {}; }
    void SetCellLineValue(int) override { }
    void SetCellLineWidth(float) override { }
    void SetCellLineFlag(bool) override { }
    void SetCellLineColor(COLORREF) override { }
    void DrawBackgroundColor(COLORREF) override { }
    void DrawBackgroundSkin(const std::u16string&) override { }
    void ApplyTemplate(const std::u16string&) override { }
    void ClearCells() override { m_log.push_back("clear"); }
    void PutPhoto(const std::u16string&) override { }
    // The count is added up over calls, and ClearCells does not lower it. It is enough for telling
    // a collage that was filled from one that was not.
    void FillCells(const std::vector<std::u16string>& paths) override
    {
        m_log.push_back("fill " + std::to_string(paths.size()));
        filled += int(paths.size());
    }
    void RotateSelectedCell(int direction) override { m_log.push_back("rotate " + std::to_string(direction)); }
    void SetSelectedCellValue(int) override { }
    void ClearCellAt(POINT p) override { m_log.push_back("clear at " + std::to_string(p.x)); }
    void RemovePhoto(const std::u16string&) override { }
    // A point outside a cell counts as empty, just as a selected cell without a photo does.
    bool IsSelectedCellEmpty() const override { return !selected || cellEmpty; }
    int GetFilledCellCount() const override { return filled; }
    void ExcludeSelectedPhoto() override { m_log.push_back("exclude"); }
    void Resize(SIZE) override { }
    // Sets the selection as a hit test would: x below 100 is the cell, the rest is background. The
    // selection is dropped again by a click on the background, which is what decides between the
    // two menus.
    bool SelectCellAt(POINT p) override
    {
        selected = p.x < 100;
        return selected;
    }
    bool selected { false };
    bool cellEmpty { false };
    int filled { 0 };

private:
    std::vector<std::string>& m_log;
};

// Makes the recording collage tool and returns nothing for the other kinds. The window owns the
// tool it is given, and the plain pointer kept here is just for looking at it and for setting
// cellEmpty.
class RecordingKit : public IEditorToolKit {
public:
    std::unique_ptr<IRedEyeTool> MakeRedEyeTool(CWorkspace&, int) override { return nullptr; }
    std::unique_ptr<ILayoutTool> MakeLayoutTool(CWorkspace&, const std::vector<std::u16string>&, const std::u16string&) override
    {
        auto made = std::make_unique<RecordingLayoutTool>(log);
        tool = made.get();
        return made;
    }
    std::unique_ptr<IWorkspaceAction> MakeSigningAddAction(int, std::shared_ptr<SignatureData>, ISigningTool**) override
    {
        return nullptr;
    }
    std::unique_ptr<IWorkspaceAction> MakeSigningEditAction(int, int, const std::u16string&,
        std::shared_ptr<SignatureData>) override
    {
        return nullptr;
    }
    std::unique_ptr<IWorkspaceAction> MakeSigningApplyAction(int, int) override { return nullptr; }
    RecordingLayoutTool* tool { nullptr };
    std::vector<std::string> log;
};

TEST_F(ToolbarTest, ACollagesRightClickOpensTheCellsOrTheBackgroundsMenu)
{
    RecordingKit kit;
    // The kit is needed only while the collage opens, which is when the tool is made. It is a
    // local object, so the global pointer is taken back straight afterwards.
    UIInterfaceMgr::SetToolKit(&kit);
    m_edit.OpenCollage({});
    UIInterfaceMgr::SetToolKit(nullptr);
    ASSERT_NE(kit.tool, nullptr);
    std::vector<std::vector<UINT>> shown;
    std::vector<std::set<UINT>> greyed;
    UINT choice = 0;
    m_edit.SetMenuChooser([&](std::span<const MenuItem> items, const std::set<UINT>& grey, POINT) {
        std::vector<UINT> ids;
        for (const MenuItem& item : items)
            ids.push_back(item.id);
        shown.push_back(ids);
        greyed.push_back(grey);
        return choice;
    });
    // ShowCanvasMenu takes a screen point, so the client point is converted first. The choice is
    // set beforehand because the menu answers within the call.
    auto rightClickAt = [&](int x, UINT chosen) {
        choice = chosen;
        POINT screen { x, 50 };
        m_edit.Canvas().ClientToScreen(&screen);
        m_edit.ShowCanvasMenu(screen);
    };
    const std::vector<UINT> cellMenu { 32849, 0, 32852, 32854, 0, 32857 };
    const std::vector<UINT> backgroundMenu { 32858, 32838, 0, 32840, 0, 32846, 32844 };

    rightClickAt(40, kMenuCellRotateRight);
    EXPECT_EQ(shown.back(), cellMenu);
    EXPECT_TRUE(greyed.back().empty());
    rightClickAt(40, kMenuCellRotateLeft);
    rightClickAt(40, kMenuCellRemove);
    rightClickAt(40, kMenuCellRemoveFromBasket);
    // The entry "clear at 40" shows that the point has been turned back into canvas coordinates
    // before it reached the tool.
    EXPECT_EQ(kit.log, (std::vector<std::string> { "rotate 90", "rotate -90", "clear at 40", "exclude" }));
    // For a cell without a photo the same menu comes up with its four commands greyed. The answer
    // 0 chooses nothing, so the log does not grow.
    kit.tool->cellEmpty = true;
    rightClickAt(40, 0);
    EXPECT_EQ(greyed.back(), (std::set<UINT> { 32849, 32852, 32854, 32857 }));

    kit.log.clear();
    rightClickAt(300, kMenuLayoutEmpty);
    EXPECT_EQ(shown.back(), backgroundMenu);
    EXPECT_EQ(greyed.back(), (std::set<UINT> { 32840 })) << "nothing to save yet";
    UseFakeCollage();
    // The fake lists stay, but the layout pointer goes back to the real window. The fill then
    // passes through the window to the recording tool and not into the fake layout.
    UIInterfaceMgr::EditParts().layout = &m_edit;
    layoutList.paths = { u"/p/a.jpg", u"/p/b.jpg" };
    rightClickAt(300, kMenuLayoutFill);
    // The "clear" is from the empty command before the lists were swapped, and the "fill 2" from
    // the fill command with its two paths.
    EXPECT_EQ(kit.log, (std::vector<std::string> { "clear", "fill 2" }));
    rightClickAt(300, kMenuLayoutActualSize);
    // Two cells now count as filled, so 32840 is no longer greyed.
    EXPECT_TRUE(greyed.back().empty());
    EXPECT_EQ(m_edit.GetWorkspace()->GetZoomPercent(), 100);
    rightClickAt(300, kMenuLayoutFit);
    EXPECT_EQ(m_edit.GetWorkspace()->GetFitMode(), CWorkspace::kFitWindow);
}

// The window's placement outlives the editor: maximized comes back maximized, minimized comes
// back shown normally, at the saved normal rectangle.
TEST_F(MainMenuWindowTest, ThePlacementIsSavedAndTheNextWindowTakesIt)
{
    const RECT normal { 40, 30, 1000, 760 };
    struct Case {
        const char* name;
        bool maximize;
        bool minimize;
        UINT saved;
    };
    // A minimized window is stored as a normal one, so that the next start does not begin
    // minimized. The maximized state is kept.
    for (const Case& c : { Case { "normal", false, false, SW_SHOWNORMAL }, Case { "minimized", false, true, SW_SHOWNORMAL },
             Case { "maximized", true, false, SW_SHOWMAXIMIZED } }) {
        SCOPED_TRACE(c.name);
        m_main->SetWindowPos(nullptr, normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top,
            SWP_NOZORDER);
        if (c.maximize)
            m_main->ToggleMaximize();
        if (c.minimize)
            m_main->ShowWindow(SW_MINIMIZE);
        m_main->SavePlacement();
        // Reads the stored bytes as the Windows structure itself, to check what was saved apart
        // from how the editor reads it back.
        WINDOWPLACEMENT stored {};
        ASSERT_TRUE(CRegistry(HKEY_CURRENT_USER)
                        .ReadBinary(u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Environ", u"SaveEditWindowPos",
                            reinterpret_cast<BYTE*>(&stored), sizeof stored));
        EXPECT_EQ(stored.length, sizeof(WINDOWPLACEMENT));
        EXPECT_EQ(stored.showCmd, c.saved);
        // The normal rectangle is stored in all three rows, also when the window was maximized, so
        // restoring can go back to it.
        EXPECT_EQ(stored.rcNormalPosition.left, normal.left);
        EXPECT_EQ(stored.rcNormalPosition.right, normal.right);

        m_main->DestroyWindow();
        m_main.reset();
        // A new window object gets its placement from the stored value alone, as the next start of
        // the program would.
        MakeMain();
        m_main->RestorePlacement(SW_SHOWNORMAL);
        EXPECT_FALSE(m_main->IsIconic());
        RECT now {};
        m_main->GetWindowRect(&now);
        MONITORINFO monitor {};
        monitor.cbSize = sizeof(MONITORINFO);
        GetMonitorInfoW(MonitorFromWindow(m_main->m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
        // A maximized window fills the work area of its monitor. The other two rows must return to
        // the rectangle set at the start.
        const RECT expected = c.maximize ? monitor.rcWork : normal;
        EXPECT_EQ(now.left, expected.left);
        EXPECT_EQ(now.top, expected.top);
        EXPECT_EQ(now.right, expected.right);
        EXPECT_EQ(now.bottom, expected.bottom);
    }
}

// A maximized window minimized to the task bar comes back maximized; activated while minimized
// it comes back at all.
TEST_F(MainMenuWindowTest, AMinimizedWindowComesBackAsItWas)
{
    HWND window = m_main->m_hWnd;
    m_main->ShowWindow(SW_SHOWNORMAL);
    SetWindowPos(window, nullptr, 100, 50, 1000, 781, SWP_NOZORDER);
    MONITORINFO monitor {};
    monitor.cbSize = sizeof(MONITORINFO);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    const auto rect = [window] {
        RECT r {};
        GetWindowRect(window, &r);
        return r;
    };

    m_main->ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(m_main->IsIconic());
    SendMessageW(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    EXPECT_TRUE(m_main->IsIconic()) << "made inactive, it stays minimized";
    // Being activated brings a minimized window back without a restore command. The saved edges
    // are 100 and 100 + 1000 = 1100.
    SendMessageW(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    glimmora::test::PumpAndPaint();
    EXPECT_FALSE(m_main->IsIconic());
    EXPECT_EQ(rect().left, 100);
    EXPECT_EQ(rect().right, 1100);

    // From here the window is maximized before it is minimized. Restoring it must give the work
    // area and not the normal rectangle, so the editor has to remember that it was maximized.
    m_main->ToggleMaximize();
    // The task bar's other commands still reach the system while maximized.
    SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(m_main->IsIconic());
    SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    glimmora::test::PumpAndPaint();
    EXPECT_FALSE(m_main->IsIconic());
    EXPECT_EQ(rect().left, monitor.rcWork.left);
    EXPECT_EQ(rect().top, monitor.rcWork.top);
    EXPECT_EQ(rect().right, monitor.rcWork.right);
    EXPECT_EQ(rect().bottom, monitor.rcWork.bottom);
    // Still maximized: the restore button brings the normal rectangle back.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(kCommandRestore, 0), 0);
    glimmora::test::PumpAndPaint();
    EXPECT_EQ(rect().left, 100);
    EXPECT_EQ(rect().right, 1100);
}

// A saved placement of the wrong size or type is no placement: the window takes its own 1000 ×
// 781 at the origin of the work area.
TEST_F(MainMenuWindowTest, ADamagedSavedPlacementGivesTheDefaultRectangle)
{
    constexpr LPCWSTR key = u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Environ";
    constexpr LPCWSTR value = u"SaveEditWindowPos";
    WINDOWPLACEMENT placement {};
    placement.length = sizeof placement;
    // The value is a usable placement apart from the damage done in each case. If it were used all
    // the same, the window would be maximized or would stand at 300, 200.
    placement.showCmd = SW_SHOWMAXIMIZED;
    placement.rcNormalPosition = { 300, 200, 1300, 981 };
    struct Case {
        const char* name;
        std::function<void()> store;
    };
    // The structure has 44 bytes. The first case stores 40 of them, the second a number instead of
    // binary data, whose value is 44 to match the size, and the third the full size with a wrong
    // length inside.
    const Case cases[] = {
        { "shorter", [&] { CRegistry(HKEY_CURRENT_USER).WriteBinary(key, value, reinterpret_cast<const BYTE*>(&placement), 40); } },
        { "a number", [&] { CRegistry(HKEY_CURRENT_USER).WriteDword(key, value, 44); } },
        { "wrong length field", [&] {
             WINDOWPLACEMENT damaged = placement;
             damaged.length = 12;
             CRegistry(HKEY_CURRENT_USER).WriteBinary(key, value, reinterpret_cast<const BYTE*>(&damaged), sizeof damaged);
         } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.store();
        m_main->DestroyWindow();
        m_main.reset();
        MakeMain();
        // Moves the window away from the default first, so the default rectangle can only come
        // from RestorePlacement.
        m_main->SetWindowPos(nullptr, 250, 150, 950, 720, SWP_NOZORDER);
        m_main->RestorePlacement(SW_SHOWNORMAL);
        glimmora::test::PumpAndPaint();
        MONITORINFO monitor {};
        monitor.cbSize = sizeof(MONITORINFO);
        GetMonitorInfoW(MonitorFromWindow(m_main->m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
        RECT now {};
        m_main->GetWindowRect(&now);
        // The position is the telling part: the damaged value describes a rectangle of 1000 x 781
        // too, but one that starts at 300, 200.
        EXPECT_EQ(now.left, monitor.rcWork.left);
        EXPECT_EQ(now.top, monitor.rcWork.top);
        EXPECT_EQ(now.right - now.left, 1000);
        EXPECT_EQ(now.bottom - now.top, 781);
    }
}

// Behind the photo basket the main menu greys save-a-copy, and save-as unless exactly one photo
// is marked.
TEST_F(MainMenuWindowTest, BehindTheBasketTheMenuGreysByTheMarkedPhotos)
{
    // A basket without a window that supplies a base list. Its selected paths are the marked
    // photos that the menu counts.
    struct Basket : IBasketWindow {
        HWND Create(HWND, const RECT&, DWORD) override { return nullptr; }
        HWND GetHwnd() const override { return nullptr; }
        IBaseThumbList* GetBaseThumbList() override { return &list; }
        IEditThumbList* GetEditThumbList() override { return nullptr; }
        FakeBaseList list;
    } basket;
    UIInterfaceMgr::SetBasketWindow(&basket);
    UIInterfaceMgr::SetCurrentAreaId(UIInterfaceMgr::kBasketWindowId);
    struct Case {
        std::vector<std::u16string> marked;
        std::set<UINT> greyed;
    };
    for (const Case& c : { Case { {}, { 32787, 32940 } }, Case { { u"/p/a.jpg" }, { 32940 } },
             Case { { u"/p/a.jpg", u"/p/b.jpg" }, { 32787, 32940 } } }) {
        basket.list.selected = c.marked;
        // The menu is opened again for each row, since the greyed entries are worked out at the
        // moment of opening.
        m_main->ShowMainMenu();
        EXPECT_EQ(shownGreyed, c.greyed) << c.marked.size();
    }
    // With the edit window in front the marked photos no longer matter. Two are still marked in
    // the list, yet nothing is greyed.
    UIInterfaceMgr::SetCurrentAreaId(UIInterfaceMgr::kEditWindowId);
    m_main->ShowMainMenu();
    EXPECT_TRUE(shownGreyed.empty());
    // The basket is a local object, so its registration has to end before the test returns.
    UIInterfaceMgr::SetBasketWindow(nullptr);
}

TEST_F(MainMenuWindowTest, CtrlPPrintsAndHelpOpensTheHelpPage)
{
    EXPECT_TRUE(m_main->RunCommand(kCommandPrint));
    EXPECT_EQ(commands, (std::vector<int> { kCmdPrint }));

    // The page is on the ID service's host of the settings; the menu item and F1 open it.
    struct Way {
        const char* name;
        std::function<void()> choose;
    };
    const std::u16string portal = u"https://nid.tessaly.com/ops/step2/faq.tessaly?parentId=13069&depth=2";
    EXPECT_EQ(HelpPageAddress(), portal);
    ASSERT_TRUE(CRegistry(HKEY_CURRENT_USER)
                    .WriteString(account::settings::kSettingsKey, account::settings::kIdServiceValue, u"https://help.test:8443"));
    const std::u16string configured = u"https://help.test:8443/ops/step2/faq.tessaly?parentId=13069&depth=2";
    // Just the host part follows the setting, while the path and the query stay the same. The
    // setting is read at each call, so the change shows without a restart.
    EXPECT_EQ(HelpPageAddress(), configured);
    // MakeMain does not set a page opener, so this test builds its own window with one. The
    // command handler installed earlier stays active and would record a stray edit command.
    m_main->DestroyWindow();
    m_main.reset();
    std::vector<std::u16string> opened;
    CAppMain::Options options;
    options.chooseMenu = [](std::span<const MenuItem>, const std::set<UINT>&, POINT) { return kMenuHelp; };
    options.sendClick = [this](int kind, int index) { clicks.push_back({ kind, index }); };
    // Records the address, so no browser is started.
    options.openPage = [&opened](const std::u16string& address) { opened.push_back(address); };
    m_main = std::make_unique<CAppMain>(options);
    ASSERT_NE(m_main->CreateMain(u"editor"), nullptr);
    clicks.clear();
    for (const Way& way : {
             Way { "menu", [this] { m_main->ShowMainMenu(); } },
             Way { "F1",
                 [this] {
                     // The key message is handed straight to PreTranslateMessage. A true result
                     // means that the key has been used up and must not be dispatched again.
                     MSG key { m_main->m_hWnd, WM_KEYDOWN, VK_F1, 0, 0, {} };
                     EXPECT_TRUE(m_main->PreTranslateMessage(&key));
                 } },
         }) {
        opened.clear();
        clicks.clear();
        way.choose();
        EXPECT_EQ(opened, (std::vector<std::u16string> { configured })) << way.name;
        EXPECT_EQ(clicks, (std::vector<Click> { { 22, 19 } })) << way.name;
    }
    // The one command is still the print from the start, so neither way to the help page sent an
    // edit command.
    EXPECT_EQ(commands.size(), 1u);
}

} // namespace
} // namespace editor::test

namespace editor::test {
namespace {

// A picture of one colour with magenta at the given pixels.
std::unique_ptr<ATL::CImage> Picture(int width, int height, COLORREF colour, std::initializer_list<POINT> magenta = {})
{
    // A 32-bit image filled pixel by pixel. The magenta points are set after the fill, since the
    // fill would paint over them.
    auto image = std::make_unique<ATL::CImage>();
    image->Create(width, height, 32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->SetPixel(x, y, colour);
    for (POINT p : magenta)
        image->SetPixel(p.x, p.y, RGB(255, 0, 255));
    return image;
}

// The caption strip: the left image at its own width, the right one against the right edge, the
// middle one stretched between them. The corner masks cut the window's corners, each placed by
// its own size, only while the window is not maximized.
TEST_F(MainMenuWindowTest, TheCaptionImagesAndTheCornerMasksShapeTheFrame)
{
    std::map<std::u16string, std::unique_ptr<ATL::CImage>> images;
    const std::u16string folder = u"/Assets/Images/Main/Background/";
    images[folder + u"br_top_left.png"] = Picture(8, 26, RGB(255, 0, 0));
    images[folder + u"br_top_middle.png"] = Picture(4, 26, RGB(0, 255, 0));
    images[folder + u"br_top_right.png"] = Picture(6, 26, RGB(0, 0, 255));
    images[folder + u"bg_top_l_trans.png"] = Picture(3, 3, RGB(255, 255, 255), { { 0, 0 }, { 1, 0 }, { 0, 1 } });
    images[folder + u"bg_top_r_trans.png"] = Picture(3, 3, RGB(255, 255, 255), { { 1, 0 }, { 2, 0 }, { 2, 1 } });
    images[folder + u"bg_btm_l_trans.png"] = Picture(3, 2, RGB(255, 255, 255), { { 0, 1 } });
    images[folder + u"bg_btm_r_trans.png"] = Picture(2, 2, RGB(255, 255, 255), { { 1, 1 } });
    // Looks an image up by its full path and gives null for a name the map does not have. The map
    // keeps ownership.
    frameImage = [&images](const std::u16string& path) {
        auto found = images.find(path);
        return found == images.end() ? nullptr : found->second.get();
    };
    // The window from SetUp was made without these images, so it is replaced by one that asks for
    // them.
    m_main->DestroyWindow();
    m_main.reset();
    MakeMain();
    const HWND window = m_main->m_hWnd;
    m_main->ShowWindow(SW_SHOWNORMAL);
    m_main->SetWindowPos(nullptr, 100, 50, 1000, 781, SWP_NOZORDER);
    glimmora::test::PumpAndPaint();

    struct Pixel {
        int x, y;
        uint32_t colour;
    };
    // The left image is 8 wide, so column 7 is red and column 8 green. The right one is 6 wide and
    // starts at 1000 - 6 = 994, so 993 is still green. Columns 0 and 999 belong to the frame's
    // border, which is drawn over the images.
    const Pixel strip[] = {
        { 1, 3, 0xFF0000 }, { 7, 25, 0xFF0000 }, { 8, 3, 0x00FF00 }, { 500, 25, 0x00FF00 }, { 993, 3, 0x00FF00 },
        { 994, 3, 0x0000FF }, { 998, 25, 0x0000FF }, { 0, 12, 0x616161 }, { 999, 12, 0x616161 },
    };
    for (const Pixel& p : strip)
        EXPECT_EQ(glimmora::test::ShownColour(window, p.x, p.y), p.colour) << p.x << "," << p.y;

    // GetWindowRgn copies the window's region into the one passed in and returns ERROR when the
    // window has none, in which case no point counts as inside. The created region is the test's
    // own and has to be deleted.
    const auto inside = [window](int x, int y) {
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        const bool in = GetWindowRgn(window, region) != ERROR && PtInRegion(region, x, y);
        DeleteObject(region);
        return in;
    };
    struct Case {
        POINT point;
        bool inside;
    };
    // Mask points are moved by the mask's own size. The top right mask is 3 wide and starts at
    // 997, so its point (2, 1) cuts (999, 1). The bottom left one is 2 high and starts at row 779,
    // so its point (0, 1) cuts (0, 780).
    const Case normal[] = {
        { { 0, 0 }, false }, { { 1, 0 }, false }, { { 0, 1 }, false }, { { 2, 0 }, true }, { { 1, 1 }, true },
        { { 999, 0 }, false }, { { 998, 0 }, false }, { { 999, 1 }, false }, { { 997, 0 }, true }, { { 998, 1 }, true },
        { { 0, 780 }, false }, { { 0, 779 }, true }, { { 1, 780 }, true },
        { { 999, 780 }, false }, { { 998, 780 }, true }, { { 999, 779 }, true },
        { { 500, 390 }, true }, { { 1000, 390 }, false }, { { 500, 781 }, false },
    };
    for (const Case& c : normal)
        EXPECT_EQ(inside(c.point.x, c.point.y), c.inside) << c.point.x << "," << c.point.y;

    // A new height alone, then a new width alone, reshape the window too.
    struct Resize {
        int width, height;
        std::vector<Case> cases;
    };
    // Points such as (500, 750) and (975, 300) lie in the old size but outside the new one, so a
    // region that was not rebuilt would be noticed. At width 950 the right mask starts at 947,
    // whose first pixel is not cut.
    const Resize resizes[] = {
        { 1000, 720, { { { 0, 719 }, false }, { { 0, 718 }, true }, { { 999, 719 }, false }, { { 500, 750 }, false } } },
        { 950, 720, { { { 949, 0 }, false }, { { 947, 0 }, true }, { { 949, 719 }, false }, { { 975, 300 }, false } } },
    };
    for (const Resize& r : resizes) {
        m_main->SetWindowPos(nullptr, 0, 0, r.width, r.height, SWP_NOMOVE | SWP_NOZORDER);
        glimmora::test::PumpAndPaint();
        for (const Case& c : r.cases)
            EXPECT_EQ(inside(c.point.x, c.point.y), c.inside) << r.width << "x" << r.height << ": " << c.point.x << "," << c.point.y;
    }

    m_main->ToggleMaximize();
    glimmora::test::PumpAndPaint();
    RECT work {};
    m_main->GetClientRect(&work);
    ASSERT_EQ(work.right, 1920);
    // The corners that were cut in the normal window must be whole again, as a maximized window
    // meets the edges of the screen.
    for (POINT p : { POINT { 0, 0 }, POINT { 1919, 0 }, POINT { 0, work.bottom - 1 }, POINT { 1919, work.bottom - 1 } })
        EXPECT_TRUE(inside(p.x, p.y)) << "maximized: " << p.x << "," << p.y;
    EXPECT_FALSE(inside(1920, 0));
    // Column 1914 is the first one of the right image at this width: 1920 - 6.
    EXPECT_EQ(glimmora::test::ShownColour(window, 1919 - 5, 3), 0x0000FFu) << "the right image follows the edge";
}

// With the package's own masks the four corners are rounded: the outermost pixels are cut, the
// edges next to the arc and the inside stay.
TEST_F(MainMenuWindowTest, ThePackagesCornerMasksRoundTheFramesCorners)
{
    // The package has to be open before the window is made, so the window from SetUp is dropped,
    // the package opened, and a new window built over it.
    m_main->DestroyWindow();
    m_main.reset();
    XamlUi::ZipManager::ReleaseInstance();
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(GLIMMORA_PACKAGE_DIR u"/GlimmoraApp.zip"));
    MakeMain();
    const HWND window = m_main->m_hWnd;
    m_main->ShowWindow(SW_SHOWNORMAL);
    m_main->SetWindowPos(nullptr, 100, 50, 1000, 781, SWP_NOZORDER);
    glimmora::test::PumpAndPaint();
    const auto inside = [window](int x, int y) {
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        const bool in = GetWindowRgn(window, region) != ERROR && PtInRegion(region, x, y);
        DeleteObject(region);
        return in;
    };
    struct Case {
        POINT point;
        bool inside;
    };
    // In the first row and column, pixels 0 to 3 are cut and 4 stays. On the diagonal (1, 1) is
    // cut and (2, 2) stays, which gives a round corner and not a square notch. The right side
    // mirrors this: 996 is cut and 995 stays.
    const Case cases[] = {
        { { 0, 0 }, false }, { { 3, 0 }, false }, { { 4, 0 }, true }, { { 0, 3 }, false }, { { 0, 4 }, true },
        { { 1, 1 }, false }, { { 2, 2 }, true },
        { { 999, 0 }, false }, { { 996, 0 }, false }, { { 995, 0 }, true }, { { 999, 4 }, true },
        { { 0, 780 }, false }, { { 3, 780 }, false }, { { 4, 780 }, true }, { { 0, 776 }, true },
        { { 999, 780 }, false }, { { 998, 779 }, false }, { { 997, 778 }, true }, { { 999, 776 }, true },
        { { 500, 0 }, true }, { { 0, 390 }, true }, { { 500, 780 }, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(inside(c.point.x, c.point.y), c.inside) << c.point.x << "," << c.point.y;
    // The window goes before the package whose images it used. TearDown accepts the empty m_main
    // that is left.
    m_main->DestroyWindow();
    glimmora::test::PumpAndPaint();
    m_main.reset();
    XamlUi::ZipManager::ReleaseInstance();
}

// A login whose state the test sets; sign-in and sign-out as the account service would answer.
class SwitchedLogin final : public IEditorLogin {
public:
    // The id is the whole state: a non-empty one means signed in.
    bool CanLogin() override { return true; }
    bool IsLoggedIn() override { return !id.empty(); }
    std::u16string UserId() override { return id; }
    // Takes over the id that the test placed in next. With next left empty this is a cancelled
    // dialog and returns 0.
    int Login(HWND) override
    {
        id = next;
        return id.empty() ? 0 : 1;
    }
    void Logout() override { id.clear(); }
    // A state of 0 reports a sign-in and leaves the id as it is. Other values report a sign-out
    // and clear it.
    void OnLoginChanged(WPARAM state) override
    {
        if (state != 0)
            id.clear();
    }
    std::u16string id;
    std::u16string next;
};

// The user label on the caption strip follows the sign-in: empty (nothing drawn) until the
// account service says someone is signed in, "<id> 님" in black then, and gone after a sign-out.
TEST_F(MainMenuWindowTest, TheCaptionsUserLabelFollowsTheSignIn)
{
    auto installed = std::make_unique<SwitchedLogin>();
    // The reference is taken before ownership moves to the installed login. It stays good until
    // the guard below removes that login at the end of the test.
    SwitchedLogin& login = *installed;
    InstallEditorLogin(std::move(installed));
    struct Unregister {
        ~Unregister() { RemoveEditorLogin(); }
    } unregister;
    m_main->ShowWindow(SW_SHOWNORMAL);
    m_main->SetWindowPos(nullptr, 0, 0, 1000, 781, SWP_NOZORDER);
    const HWND window = m_main->m_hWnd;
    // The label's band: from the menu button's width + 9 (no package here: 0) to the right, rows 7 to 27.
    const auto labelInk = [window] {
        glimmora::test::PumpAndPaint();
        int ink = 0;
        for (int y = 7; y < 26; ++y)
            for (int x = 9; x < 400; ++x)
                ink += glimmora::test::ShownColour(window, x, y) < 0x404040u;
        return ink;
    };
    EXPECT_EQ(m_main->UserLabel(), u"");
    EXPECT_EQ(labelInk(), 0) << "signed out at start";

    // Another suite program signed in: the label takes the account's id.
    login.id = u"tester";
    SendMessageW(window, WM_SUITE_LOGIN_CHANGED, 0, 0);
    // The message carries a state but no name, so the label must have asked the installed login
    // for the id.
    EXPECT_EQ(m_main->UserLabel(), u"tester 님");
    const int signedIn = labelInk();
    EXPECT_GT(signedIn, 20) << "the label is drawn";
    EXPECT_EQ(glimmora::test::ShownColour(window, 8, 15), 0xFFFFFFu) << "nothing left of x 9";

    // Signed out there: the label goes.
    SendMessageW(window, WM_SUITE_LOGIN_CHANGED, 1, 0);
    EXPECT_EQ(m_main->UserLabel(), u"");
    EXPECT_EQ(labelInk(), 0);

    // The menu's sign-in: a cancelled dialog leaves it empty, a sign-in shows the id; sign-out clears it.
    m_main->SendMessage(WM_COMMAND, MAKEWPARAM(kMenuLogin, 0), 0);
    // The entry next is still empty, so this sign-in fails and the label has to stay as it was.
    EXPECT_EQ(m_main->UserLabel(), u"");
    login.next = u"kim";
    m_main->SendMessage(WM_COMMAND, MAKEWPARAM(kMenuLogin, 0), 0);
    EXPECT_EQ(m_main->UserLabel(), u"kim 님");
    EXPECT_GT(labelInk(), 0);
    m_main->SendMessage(WM_COMMAND, MAKEWPARAM(kMenuLogout, 0), 0);
    EXPECT_EQ(m_main->UserLabel(), u"");
    EXPECT_EQ(labelInk(), 0);
}

TEST_F(MainMenuWindowTest, TheFirstTimerTickGivesTheWindowItsShadowOnce)
{
    // The shadow's window class has to be registered before a shadow can be created. The timer
    // message is sent by hand, so the test does not have to wait.
    CWndShadow::Initialize(::GetModuleHandleW(nullptr));
    EXPECT_FALSE(m_main->Shadow().IsCreated());
    m_main->SendMessage(WM_TIMER, CAppMain::kShadowTimer + 1, 0);
    EXPECT_FALSE(m_main->Shadow().IsCreated()) << "another timer";
    m_main->SendMessage(WM_TIMER, CAppMain::kShadowTimer, 0);
    ASSERT_TRUE(m_main->Shadow().IsCreated());
    const HWND shadow = m_main->Shadow().ShadowWindow();
    EXPECT_TRUE(::IsWindow(shadow));
    // A second tick must not create another shadow. The same window handle as before proves that
    // the first one was kept.
    m_main->SendMessage(WM_TIMER, CAppMain::kShadowTimer, 0);
    EXPECT_EQ(m_main->Shadow().ShadowWindow(), shadow);
}

} // namespace
} // namespace editor::test
