#include "browse/address/BreadCrumbRules.h"
#include "shlobj.h"
#include "browse/address/VBreadCrumbBar.h"
#include "BrowseFixture.h"
#include "core/app/ViewerStartup.h"
#include "shell/IconTheme.h"
#include "suitelists/CThumbImageCache.h"
#include "ZipWriter.h"
#include "usertest_paint.h"
#include "winutf.h"

#include <gtest/gtest.h>

namespace viewer {

using namespace suitelists;

using namespace breadcrumb;
using browsetest::U16;

namespace {

TEST(BreadCrumbRules, SplitTable)
{
    struct Case {
        const char16_t* path;
        std::vector<std::u16string> names;
        std::vector<std::u16string> paths;
    };
    const Case cases[] = {
        { u"/home/ann/Pictures", { u"/", u"home", u"ann", u"Pictures" },
            { u"/", u"/home/", u"/home/ann/", u"/home/ann/Pictures/" } },
        { u"//home//ann/", { u"/", u"home", u"ann" }, { u"/", u"/home/", u"/home/ann/" } },
        { u"/", { u"/" }, { u"/" } },
        { u"C:\\Users\\Photos", { u"C:", u"Users", u"Photos" }, { u"C:/", u"C:/Users/", u"C:/Users/Photos/" } },
        { u"", {}, {} },
        { u"\\\\", {}, {} },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const std::vector<Component> parts = SplitPath(cases[i].path);
        std::vector<std::u16string> names, paths;
        for (const Component& c : parts) {
            names.push_back(c.name);
            paths.push_back(c.path);
        }
        EXPECT_EQ(names, cases[i].names);
        EXPECT_EQ(paths, cases[i].paths);
    }
}

TEST(BreadCrumbRules, ShallowItemsHideFirstAndTheChevronNever)
{
    // chevron, four components, drop-down arrow
    const std::vector<int> kinds { kChevron, kPathItem, kPathItem, kPathItem, kPathItem, kDropdownArrow };
    const std::vector<int> widths { 39, 30, 50, 60, 70, 20 };
    struct Case {
        int width;
        std::vector<bool> visible;
    };
    const Case cases[] = {
        { 269, { true, true, true, true, true, true } }, // exactly enough: 39 + 230
        { 268, { true, false, true, true, true, true } }, // one pixel short: the shallowest goes
        { 189, { true, false, false, true, true, true } },
        { 129, { true, false, false, false, true, true } },
        { 128, { true, false, false, false, false, true } },
        { 10, { true, false, false, false, false, false } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(VisibleItems(widths, kinds, c.width), c.visible);
    }
}

TEST(BreadCrumbRules, HitPartsAndWidths)
{
    const RECT item { 100, 0, 160, 25 };
    struct Case {
        int kind;
        int x;
        HitPart part;
    };
    const Case cases[] = {
        { kPathItem, 99, kHitNone },
        { kPathItem, 100, kHitName },
        { kPathItem, 147, kHitName },
        { kPathItem, 148, kHitArrow }, // the rightmost 12 pixels, arrow drawn or not
        { kPathItem, 159, kHitArrow },
        { kPathItem, 160, kHitNone },
        { kChevron, 130, kHitChevron },
        { kDropdownArrow, 130, kHitDropdown },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(HitTest(c.kind, item, { c.x, 10 }), c.part);
    }
    EXPECT_EQ(PathItemWidth(40, true), 62);
    EXPECT_EQ(PathItemWidth(40, false), 50);
}

TEST(BreadCrumbRules, ListHeightAndWorkAreaFit)
{
    EXPECT_EQ(ListHeight(1, 17), 25);
    EXPECT_EQ(ListHeight(2, 17), 34);
    EXPECT_EQ(ListHeight(17, 17), 289);
    EXPECT_EQ(ListHeight(18, 17), 300); // 306 is clipped
    EXPECT_EQ(ListHeight(20, 15), 300); // exactly 300
    const RECT work { 0, 0, 1920, 1040 };
    const RECT moved = FitToWorkArea({ 1800, 1000, 2050, 1300 }, work);
    EXPECT_EQ(moved.left, 1670);
    EXPECT_EQ(moved.top, 740);
    EXPECT_EQ(moved.right - moved.left, 250);
    const RECT kept = FitToWorkArea({ 10, 10, 260, 310 }, work);
    EXPECT_EQ(kept.left, 10);
    EXPECT_EQ(kept.top, 10);
}

class BreadCrumbBarTest : public browsetest::BrowseTest, public IVBreadCrumbBarListener {
protected:
    void SetUp() override
    {
        BrowseTest::SetUp();
        std::filesystem::create_directories(Root() / "사진" / "2024 여름" / "바다");
        std::filesystem::create_directories(Root() / "사진" / ".hidden");
        std::filesystem::create_directories(Root() / "empty" / ".only-hidden");
        ASSERT_TRUE(m_bar.Create(m_host, RECT { 10, 10, 470, 35 }, this));
        Pump();
    }
    void TearDown() override
    {
        if (m_bar.IsWindow())
            m_bar.DestroyWindow();
        BrowseTest::TearDown();
    }
    void OnBreadCrumbPathSelected(const std::u16string& path) override { m_chosen.push_back(path); }

    VBreadCrumbBar m_bar;
    std::vector<std::u16string> m_chosen;
};

TEST_F(BreadCrumbBarTest, MissingFolderIsRefusedBeforeAnythingChanges)
{
    const std::u16string photos = U16(Root() / "사진");
    ASSERT_TRUE(m_bar.SetPath(photos, false));
    const size_t items = m_bar.Items().size();
    EXPECT_FALSE(m_bar.SetPath(U16(Root() / "gone"), false));
    EXPECT_EQ(m_bar.GetPath(), photos);
    EXPECT_EQ(m_bar.Items().size(), items);
    EXPECT_EQ(m_bar.Items().back().kind, kDropdownArrow);
    EXPECT_EQ(m_bar.Items().front().kind, kChevron);
    EXPECT_TRUE(m_bar.Items()[items - 2].current);
}

// A list inside an archive shows the archive, and a folder inside it, as the current item; a
// name ending like an archive that is no archive file is refused as any missing folder is.
TEST_F(BreadCrumbBarTest, AnArchiveTheListEnteredIsShownAsTheCurrentItem)
{
    LoadFormatSettings();
    ziptest::WriteZip(Root() / "사진" / "trip.zip", { { "in/a.jpg", "a" } });
    const std::u16string folder = U16(Root() / "사진");
    for (const char* inside : { "trip.zip", "trip.zip/in" }) {
        SCOPED_TRACE(inside);
        ASSERT_TRUE(m_bar.SetPath(folder, false));
        const std::u16string path = U16(Root() / "사진" / inside);
        EXPECT_TRUE(m_bar.SetPath(path, false));
        EXPECT_EQ(m_bar.GetPath(), path);
        const auto& current = m_bar.Items()[m_bar.Items().size() - 2];
        EXPECT_TRUE(current.current);
        EXPECT_EQ(current.path, path + u"/");
    }
    ASSERT_TRUE(m_bar.SetPath(folder, false));
    EXPECT_FALSE(m_bar.SetPath(U16(Root() / "사진" / "gone.zip"), false));
    EXPECT_EQ(m_bar.GetPath(), folder);
}

TEST_F(BreadCrumbBarTest, CurrentItemWithoutVisibleSubfoldersHasNoArrow)
{
    ASSERT_TRUE(m_bar.SetPath(U16(Root() / "empty"), false));
    EXPECT_FALSE(m_bar.Items()[m_bar.Items().size() - 2].hasArrow);
    ASSERT_TRUE(m_bar.SetPath(U16(Root() / "사진"), false));
    EXPECT_TRUE(m_bar.Items()[m_bar.Items().size() - 2].hasArrow);
}

TEST_F(BreadCrumbBarTest, ClickingANameHandsItsPathOnAndTheArrowListsSubfolders)
{
    ASSERT_TRUE(m_bar.SetPath(U16(Root() / "사진"), false));
    Pump();
    const auto& items = m_bar.Items();
    const VBreadCrumbBar::Item& current = items[items.size() - 2];
    ASSERT_TRUE(current.visible);
    ClickAt(m_bar, current.rect.left + 6, 12);
    ASSERT_EQ(m_chosen.size(), 1u);
    EXPECT_EQ(m_chosen[0], U16(Root() / "사진") + u"/");

    ClickAt(m_bar, current.rect.right - 3, 12);
    EXPECT_TRUE(m_bar.IsDropdownOpen());
    ASSERT_EQ(m_bar.DropdownEntries().size(), 1u); // the hidden one is left out
    EXPECT_EQ(m_bar.DropdownEntries()[0].name, u"2024 여름");
    EXPECT_EQ(m_chosen.size(), 1u);
}

// The arrow's list is a popup under the item, 250 wide and at least 25 high; a click on one of
// its rows hands that folder on and closes it.
TEST_F(BreadCrumbBarTest, TheSubfolderListPopsUpAndAClickedRowIsGoneTo)
{
    ASSERT_TRUE(m_bar.SetPath(U16(Root() / "사진"), false));
    Pump();
    const VBreadCrumbBar::Item current = m_bar.Items()[m_bar.Items().size() - 2];
    ClickAt(m_bar, current.rect.right - 3, 12);
    ASSERT_TRUE(m_bar.IsDropdownOpen());
    HWND list = m_bar.Dropdown().m_hWnd;
    ASSERT_TRUE(::IsWindowVisible(list));
    EXPECT_EQ(::GetFocus(), list);
    RECT placed {};
    ::GetWindowRect(list, &placed);
    POINT under { current.rect.right - 50, current.rect.bottom };
    ::ClientToScreen(m_bar, &under);
    EXPECT_EQ(placed.left, under.x);
    EXPECT_EQ(placed.top, under.y);
    EXPECT_EQ(placed.right - placed.left, 250);
    EXPECT_EQ(placed.bottom - placed.top, 25) << "one row of 18: the least height";
    ASSERT_EQ(m_bar.Dropdown().Entries().size(), 1u);

    ClickAt(list, 40, BreadCrumbDropdown::kRowHeight / 2);
    ASSERT_EQ(m_chosen.size(), 1u);
    EXPECT_EQ(m_chosen[0], U16(Root() / "사진" / "2024 여름"));
    EXPECT_FALSE(m_bar.IsDropdownOpen());
    EXPECT_FALSE(::IsWindowVisible(list));

    // Clicking the arrow again opens it again; a second click on the same arrow closes it.
    ClickAt(m_bar, current.rect.right - 3, 12);
    EXPECT_TRUE(::IsWindowVisible(list));
    ClickAt(m_bar, current.rect.right - 3, 12);
    EXPECT_FALSE(m_bar.IsDropdownOpen());
    EXPECT_FALSE(::IsWindowVisible(list));
    EXPECT_EQ(m_chosen.size(), 1u);
}

// The rightmost 12 pixels of an item without an arrow still open its list: with no visible
// sub-folder it is an empty popup of 2 by 2 pixels at the work area's top-left corner. On a
// narrow bar the chevron's list is 250 wide and as high as its rows, and the history list keeps
// its 200-pixel least width.
TEST_F(BreadCrumbBarTest, EmptyChevronAndNarrowLists)
{
    ASSERT_TRUE(m_bar.SetPath(U16(Root() / "empty"), false));
    Pump();
    const VBreadCrumbBar::Item current = m_bar.Items()[m_bar.Items().size() - 2];
    ASSERT_FALSE(current.hasArrow);
    ClickAt(m_bar, current.rect.right - 3, 12);
    ASSERT_TRUE(m_bar.IsDropdownOpen());
    HWND list = m_bar.Dropdown().m_hWnd;
    ASSERT_TRUE(::IsWindowVisible(list));
    EXPECT_TRUE(m_chosen.empty());
    RECT placed {};
    ::GetWindowRect(list, &placed);
    MONITORINFO monitor { sizeof monitor, {}, {}, 0 };
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromRect(&placed, MONITOR_DEFAULTTONEAREST), &monitor));
    EXPECT_EQ(placed.left, monitor.rcWork.left);
    EXPECT_EQ(placed.top, monitor.rcWork.top);
    EXPECT_EQ(placed.right - placed.left, 2);
    EXPECT_EQ(placed.bottom - placed.top, 2);
    ClickAt(m_bar, current.rect.right - 3, 12);
    EXPECT_FALSE(::IsWindowVisible(list));

    ASSERT_TRUE(m_bar.SetPath(U16(Root() / "사진" / "2024 여름" / "바다"), false));
    m_bar.MoveWindow(10, 10, 150, 25);
    Pump();
    const VBreadCrumbBar::Item chevron = m_bar.Items().front();
    ASSERT_EQ(chevron.kind, breadcrumb::kChevron);
    ClickAt(m_bar, (chevron.rect.left + chevron.rect.right) / 2, 12);
    ASSERT_TRUE(::IsWindowVisible(list));
    const int rows = static_cast<int>(m_bar.Dropdown().Entries().size());
    ASSERT_GT(rows, 1);
    ::GetWindowRect(list, &placed);
    EXPECT_EQ(placed.right - placed.left, 250);
    EXPECT_EQ(placed.bottom - placed.top, breadcrumb::ListHeight(rows, BreadCrumbDropdown::kRowHeight));
    ClickAt(m_bar, (chevron.rect.left + chevron.rect.right) / 2, 12);
    EXPECT_FALSE(::IsWindowVisible(list));

    const VBreadCrumbBar::Item arrow = m_bar.Items().back();
    ClickAt(m_bar, (arrow.rect.left + arrow.rect.right) / 2, 12);
    ASSERT_TRUE(::IsWindowVisible(list));
    ::GetWindowRect(list, &placed);
    EXPECT_EQ(placed.right - placed.left, 200) << "the edit frame is narrower";
}

// The drop-down arrow enters edit mode and lists the typed-address history under the edit: an
// empty history gives an empty list 200 pixels high, a long one stops at 300 pixels.
TEST_F(BreadCrumbBarTest, TheHistoryArrowListsTypedAddressesUnderTheEdit)
{
    ASSERT_TRUE(m_bar.SetPath(U16(Root() / "사진"), false));
    std::vector<std::u16string> history;
    m_bar.SetHistorySource([&history] { return history; });
    Pump();
    struct Case {
        size_t entries;
        int height;
    };
    for (const Case& c : { Case { 0, 200 }, Case { 1, 25 }, Case { 16, 288 }, Case { 20, 300 } }) {
        SCOPED_TRACE(c.entries);
        history.clear();
        for (size_t i = 0; i < c.entries; ++i)
            history.push_back(u"/typed/" + win32::FromUtf8(std::to_string(i)));
        const VBreadCrumbBar::Item arrow = m_bar.Items().back();
        ASSERT_EQ(arrow.kind, breadcrumb::kDropdownArrow);
        ClickAt(m_bar, (arrow.rect.left + arrow.rect.right) / 2, 12);
        EXPECT_TRUE(m_bar.IsEditMode());
        HWND list = m_bar.Dropdown().m_hWnd;
        ASSERT_TRUE(::IsWindowVisible(list));
        EXPECT_EQ(m_bar.Dropdown().Entries().size(), c.entries);
        RECT placed {};
        ::GetWindowRect(list, &placed);
        EXPECT_EQ(placed.bottom - placed.top, c.height);
        EXPECT_EQ(placed.right - placed.left, 460 - 6 - arrow.width) << "as wide as the edit frame";
        // The keyboard went to the list, and edit mode stays.
        EXPECT_EQ(::GetFocus(), list);
        // The keyboard going elsewhere with the pointer outside the bar closes the list and
        // leaves edit mode.
        POINT outside { 5, 300 };
        ::ClientToScreen(m_host, &outside);
        user::test::MouseMove(outside.x, outside.y);
        Pump();
        ::SetFocus(m_host);
        Pump();
        EXPECT_FALSE(::IsWindowVisible(list));
        EXPECT_FALSE(m_bar.IsDropdownOpen());
        EXPECT_FALSE(m_bar.IsEditMode());
    }
}

// Every row of the drop-down leads with the system small icon of its path: a 16-pixel square two
// pixels from the left, one from the row's top, the name after it. The icons are drawn by the
// installed small-icon list, here one that paints a plain square and notes the indices.
TEST_F(BreadCrumbBarTest, DropdownRowsLeadWithTheShellIconOfTheirPath)
{
    std::vector<int> drawn;
    CThumbImageCache::IconList small;
    small.size = 16;
    small.draw = [&drawn](HDC dc, int index, int x, int y, int side) {
        drawn.push_back(index);
        const RECT square { x, y, x + side, y + side };
        HBRUSH brush = CreateSolidBrush(RGB(0x20, 0xC0, 0x60));
        FillRect(dc, &square, brush);
        DeleteObject(brush);
        return TRUE;
    };
    CThumbImageCache& cache = CThumbImageCache::GetInstance();
    cache.SetIconLists(small, {}, {});
    struct Uninstall {
        ~Uninstall() { CThumbImageCache::GetInstance().SetIconLists({}, {}, {}); }
    } uninstall;

    browsetest::BrowseTest::MakeFile(Root() / "사진" / "note.txt");
    std::vector<std::u16string> history { U16(Root() / "사진" / "2024 여름"), U16(Root() / "사진" / "note.txt") };
    m_bar.SetHistorySource([&history] { return history; });
    ASSERT_TRUE(m_bar.SetPath(U16(Root() / "사진"), false));
    Pump();
    const VBreadCrumbBar::Item arrow = m_bar.Items().back();
    ClickAt(m_bar, (arrow.rect.left + arrow.rect.right) / 2, 12);
    HWND list = m_bar.Dropdown().m_hWnd;
    ASSERT_TRUE(::IsWindowVisible(list));
    const std::vector<int> icons = m_bar.Dropdown().IconIndices();
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(shell::IconNameOfIndex(icons[0]), "folder");
    EXPECT_NE(icons[1], icons[0]) << "a text file is not shown as a folder";
    drawn.clear();
    ::InvalidateRect(list, nullptr, FALSE);
    Pump();
    EXPECT_EQ(drawn, icons);

    constexpr uint32_t kIcon = 0x20C060;
    constexpr uint32_t kGround = 0xFFFFFF;
    auto pixel = [list](int x, int y) { return user::test::SurfacePixel(list, x, y) & 0xFFFFFF; };
    struct Case {
        int x, y;
        uint32_t colour;
    };
    const int second = BreadCrumbDropdown::kRowHeight;
    for (const Case& c : { Case { 1, 8, kGround }, Case { 2, 8, kIcon }, Case { 17, 8, kIcon }, Case { 18, 8, kGround },
             Case { 8, 0, kGround }, Case { 8, 1, kIcon }, Case { 8, 16, kIcon }, Case { 8, 17, kGround },
             Case { 8, second, kGround }, Case { 8, second + 1, kIcon } }) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(pixel(c.x, c.y), c.colour);
    }
    // The name starts after the icon: nothing of it is drawn left of the text column.
    bool written = false;
    for (int y = 2; y < 16; ++y)
        for (int x = BreadCrumbDropdown::kTextLeft; x < BreadCrumbDropdown::kTextLeft + 30; ++x)
            written = written || pixel(x, y) != kGround;
    EXPECT_TRUE(written);
    for (int y = 0; y < 18; ++y)
        EXPECT_EQ(pixel(BreadCrumbDropdown::kTextLeft - 2, y), kGround) << y;
}

// A path typed and gone to, and one taken again from the history list, go to the history; a
// refused typed path, a sub-folder picked from a component's list and a clicked name do not.
// Command 502 empties the history.
TEST_F(BreadCrumbBarTest, PathsGoneToFromTheEditOrTheHistoryListAreAddedToTheHistory)
{
    std::vector<std::u16string> added;
    int cleared = 0;
    std::vector<std::u16string> history { U16(Root() / "empty") };
    m_bar.SetHistorySource([&history] { return history; });
    m_bar.SetHistoryStore([&added](const std::u16string& path) { added.push_back(path); }, [&cleared] { ++cleared; });
    m_bar.SetNotice([](HWND, const std::u16string&) { });
    ASSERT_TRUE(m_bar.SetPath(U16(Root() / "사진"), false));
    Pump();

    m_bar.OnEditEnter(U16(Root() / "nowhere"));
    EXPECT_TRUE(added.empty()) << "refused";
    m_bar.OnEditEnter(U16(Root() / "사진" / "2024 여름") + u"/");
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0], U16(Root() / "사진" / "2024 여름")) << "without the trailing separator";
    m_bar.SetEditMode(false);

    // A sub-folder from a component's list and a component's name: gone to, not added.
    const VBreadCrumbBar::Item current = m_bar.Items()[m_bar.Items().size() - 2];
    ClickAt(m_bar, current.rect.right - 3, 12);
    ASSERT_TRUE(m_bar.IsDropdownOpen());
    ClickAt(m_bar.Dropdown().m_hWnd, 40, BreadCrumbDropdown::kRowHeight / 2);
    ClickAt(m_bar, current.rect.left + 8, 12);
    EXPECT_EQ(m_chosen.size(), 3u);
    EXPECT_EQ(added.size(), 1u);

    // A row of the history list: added again (it becomes the newest) and gone to.
    const VBreadCrumbBar::Item arrow = m_bar.Items().back();
    ClickAt(m_bar, (arrow.rect.left + arrow.rect.right) / 2, 12);
    ASSERT_TRUE(m_bar.IsDropdownOpen());
    ClickAt(m_bar.Dropdown().m_hWnd, 40, BreadCrumbDropdown::kRowHeight / 2);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[1], U16(Root() / "empty"));
    EXPECT_EQ(m_chosen.back(), U16(Root() / "empty"));

    EXPECT_EQ(cleared, 0);
    ::SendMessageW(m_bar, WM_COMMAND, MAKEWPARAM(VBreadCrumbBar::kCmdClearHistory, 0), 0);
    EXPECT_EQ(cleared, 1);
}

TEST_F(BreadCrumbBarTest, NarrowBarPutsShallowComponentsUnderTheChevron)
{
    const std::u16string deep = U16(Root() / "사진" / "2024 여름" / "바다");
    ASSERT_TRUE(m_bar.SetPath(deep, false));
    m_bar.MoveWindow(10, 10, 200, 25);
    Pump();
    const auto& items = m_bar.Items();
    EXPECT_TRUE(items.front().visible);
    EXPECT_FALSE(items[1].visible);
    EXPECT_TRUE(items[items.size() - 2].visible);
    const auto entries = m_bar.CollectChevronEntries();
    ASSERT_FALSE(entries.empty());
    // Deepest hidden first: the one just above the first visible item.
    size_t firstVisible = 1;
    while (!items[firstVisible].visible)
        ++firstVisible;
    EXPECT_EQ(entries[0].path, items[firstVisible - 1].path);
    EXPECT_EQ(entries[firstVisible - 2].path, u"/");
}

// A typed path that is not a folder is not gone to, and the user is told why, with the path.
TEST_F(BreadCrumbBarTest, TypedPathIsValidatedBeforeItIsHandedOn)
{
    LoadFormatSettings();
    browsetest::BrowseTest::MakeFile(Root() / "file.txt");
    browsetest::BrowseTest::MakeFile(Root() / "사진" / "바다.jpg");
    browsetest::BrowseTest::MakeFile(Root() / "trip.zip");
    std::filesystem::create_directories(Root() / "folder.jpg");
    std::vector<std::u16string> told;
    m_bar.SetNotice([&](HWND, const std::u16string& text) { told.push_back(text); });
    ASSERT_TRUE(m_bar.SetPath(U16(Root() / "사진"), false));
    struct Case {
        const char* name;
        std::u16string typed;
        std::u16string reason; // empty: gone to
    };
    const Case cases[] = {
        { "missing", U16(Root() / "nowhere"), u"폴더를 찾을 수 없습니다." },
        { "inside a missing folder", U16(Root() / "nowhere" / "사진"), u"폴더를 찾을 수 없습니다." },
        { "a file", U16(Root() / "file.txt"), u"폴더가 아닙니다." },
        { "a file with a separator", U16(Root() / "file.txt") + u"/", u"폴더가 아닙니다." },
        { "trailing separators", U16(Root() / "empty") + u"///", u"" },
        { "a photo", U16(Root() / "사진" / "바다.jpg"), u"" },
        { "an archive", U16(Root() / "trip.zip"), u"" },
        { "a folder named like a photo", U16(Root() / "folder.jpg"), u"" },
        { "a missing photo", U16(Root() / "사진" / "산.jpg"), u"폴더를 찾을 수 없습니다." },
        { "the root", u"/", u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        m_chosen.clear();
        m_bar.OnEditEnter(c.typed);
        if (c.reason.empty()) {
            ASSERT_EQ(m_chosen.size(), 1u);
            EXPECT_EQ(m_chosen[0], breadcrumb::TrimTrailingSeparators(c.typed));
            EXPECT_TRUE(told.empty());
            continue;
        }
        EXPECT_TRUE(m_chosen.empty());
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].rfind(c.reason, 0), 0u) << win32::ToUtf8(told[0]);
        EXPECT_NE(told[0].find(u"\n" + c.typed), std::u16string::npos) << "the path is not named";
    }
}

// Told on a real display by a message box, which takes the focus and so closes the edit: the
// typed text is back in the edit afterwards, to be mended.
TEST_F(BreadCrumbBarTest, ARefusedPathStaysInTheEditAfterTheNotice)
{
    ASSERT_TRUE(m_bar.SetPath(U16(Root() / "사진"), false));
    const std::u16string typed = U16(Root() / "nowhere");
    int told = 0;
    m_bar.SetNotice([&](HWND, const std::u16string&) {
        ++told;
        m_bar.SetEditMode(false);
    });
    m_bar.SetEditMode(true);
    const HWND edit = m_bar.EditWindow();
    ::SetWindowTextW(edit, typed.c_str());
    ::SendMessageW(edit, WM_KEYUP, VK_RETURN, 0);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(m_bar.IsEditMode());
    std::u16string text(typed.size() + 8, u'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(edit, text.data(), int(text.size()))));
    EXPECT_EQ(text, typed);
    EXPECT_TRUE(m_chosen.empty());
}

// Linux paths run to 4095 bytes: a deep folder's path can be typed whole and is gone to; past
// what a path can be, the user is told instead of the keys vanishing.
TEST_F(BreadCrumbBarTest, ALongTypedPathIsTakenWholeAndATooLongOneIsTold)
{
    std::filesystem::path deep = Root();
    for (int i = 0; i < 12; ++i)
        deep /= std::string(30, static_cast<char>('a' + i));
    std::filesystem::create_directories(deep);
    const std::u16string typed = U16(deep);
    ASSERT_GT(typed.size(), 360u);
    std::vector<std::u16string> told;
    m_bar.SetNotice([&](HWND, const std::u16string& text) { told.push_back(text); });
    ASSERT_TRUE(m_bar.SetPath(U16(Root() / "empty"), false));
    m_bar.SetEditMode(true);
    const HWND edit = m_bar.EditWindow();
    auto type = [&](const std::u16string& text) {
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
        ::SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
        return static_cast<size_t>(::GetWindowTextLengthW(edit));
    };
    EXPECT_EQ(type(typed), typed.size());
    ::SendMessageW(edit, WM_KEYUP, VK_RETURN, 0);
    ASSERT_EQ(m_chosen.size(), 1u);
    EXPECT_EQ(m_chosen[0], typed);
    EXPECT_TRUE(told.empty());

    // 4095 bytes fit; one more key is refused and told.
    m_bar.SetEditMode(true);
    EXPECT_EQ(type(std::u16string(4095, u'x')), 4095u);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(type(std::u16string(4096, u'x')), 4095u);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(u"4095"), std::u16string::npos);

    // Korean takes three bytes a syllable: the bytes count, not the characters.
    for (const std::u16string prefix : { u"/ab", u"/abc" }) {
        const std::u16string korean = prefix + std::u16string(1364, u'가');
        const size_t bytes = prefix.size() + 3 * 1364;
        SCOPED_TRACE(bytes);
        told.clear();
        m_bar.SetEditMode(true);
        ASSERT_EQ(type(korean), korean.size());
        ::SendMessageW(edit, WM_KEYUP, VK_RETURN, 0);
        // Within the limit the path is looked for (and not found); past it, only its length is told.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].find(u"4095") != std::u16string::npos, bytes > 4095);
        EXPECT_TRUE(m_bar.IsEditMode()) << "the text stays to be mended";
    }
    EXPECT_EQ(m_chosen.size(), 1u);
}

TEST_F(BreadCrumbBarTest, ClickOnEmptySpaceOpensTheEditWithThePath)
{
    ASSERT_TRUE(m_bar.SetPath(U16(Root() / "empty"), false));
    Pump();
    ClickAt(m_bar, 400, 12);
    EXPECT_TRUE(m_bar.IsEditMode());
    char16_t text[300] {};
    ::GetWindowTextW(m_bar.EditWindow(), text, 300);
    EXPECT_EQ(std::u16string(text), U16(Root() / "empty"));
    EXPECT_TRUE(::IsWindowVisible(m_bar.EditWindow()));
}

// Keys in the address edit act on their release: Return hands a typed path on (nothing when the
// edit is empty), Escape leaves the edit without handing anything on.
TEST_F(BreadCrumbBarTest, ReturnAndEscapeInTheEdit)
{
    ASSERT_TRUE(m_bar.SetPath(U16(Root() / "사진"), false));
    Pump();
    auto press = [this](WPARAM key) {
        ::SetFocus(m_bar.EditWindow());
        user::test::Key(key, true);
        Pump();
        user::test::Key(key, false);
        Pump();
    };
    struct Case {
        const char* name;
        std::u16string text;
        WPARAM key;
        bool editAfter;
        std::vector<std::u16string> chosen;
    };
    const Case cases[] = {
        { "escape", U16(Root() / "empty"), VK_ESCAPE, false, {} },
        { "return on an empty edit", u"", VK_RETURN, true, {} },
        { "return", U16(Root() / "empty"), VK_RETURN, false, { U16(Root() / "empty") } },
        { "another key", U16(Root() / "empty"), VK_F5, true, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_chosen.clear();
        m_bar.SetEditMode(true);
        ASSERT_TRUE(m_bar.IsEditMode());
        ::SetWindowTextW(m_bar.EditWindow(), c.text.c_str());
        press(c.key);
        EXPECT_EQ(m_chosen, c.chosen);
        if (c.editAfter) {
            EXPECT_TRUE(m_bar.IsEditMode());
        } else if (c.key == VK_ESCAPE) {
            EXPECT_FALSE(m_bar.IsEditMode());
        }
        m_bar.SetEditMode(false);
        Pump();
    }
}

// With the keyboard on the bar itself, releasing Return hands on what the edit last held, as if
// it had been typed there; with an empty edit nothing happens.
TEST_F(BreadCrumbBarTest, ReturnOnTheBarItselfHandsOnTheEditsText)
{
    ASSERT_TRUE(m_bar.SetPath(U16(Root() / "사진"), false));
    Pump();
    for (const std::u16string& left : { U16(Root() / "empty"), std::u16string() }) {
        SCOPED_TRACE(win32::ToUtf8(left));
        m_chosen.clear();
        m_bar.SetEditMode(true);
        ::SetWindowTextW(m_bar.EditWindow(), left.c_str());
        m_bar.SetEditMode(false);
        ::SetFocus(m_bar);
        Pump();
        ASSERT_EQ(::GetFocus(), static_cast<HWND>(m_bar));
        user::test::Key(VK_RETURN, true);
        Pump();
        EXPECT_TRUE(m_chosen.empty()) << "the press does nothing";
        user::test::Key(VK_RETURN, false);
        Pump();
        if (left.empty()) {
            EXPECT_TRUE(m_chosen.empty());
        } else {
            EXPECT_EQ(m_chosen, std::vector<std::u16string> { left });
        }
    }
}

TEST_F(BreadCrumbBarTest, PlainModeShowsOneDisabledItem)
{
    ASSERT_TRUE(m_bar.SetPath(u"최근 사진", true));
    EXPECT_EQ(m_bar.Items().size(), 2u);
    EXPECT_FALSE(m_bar.IsWindowEnabled());
    ASSERT_TRUE(m_bar.SetPath(U16(Root() / "사진"), false));
    EXPECT_TRUE(m_bar.IsWindowEnabled());
}

TEST_F(BreadCrumbBarTest, DrawsKoreanComponents)
{
    ASSERT_TRUE(m_bar.SetPath(U16(Root() / "사진" / "2024 여름" / "바다"), false));
    Pump();
    KeepPicture("address-bar");
    // The current item's text is lit: some near-white pixel lies inside its rectangle.
    const auto& current = m_bar.Items()[m_bar.Items().size() - 2];
    HDC dc = ::GetDC(m_bar);
    bool lit = false;
    for (int x = current.rect.left; x < current.rect.right && !lit; ++x)
        for (int y = 2; y < 23 && !lit; ++y)
            lit = GetRValue(GetPixel(dc, x, y)) > 200;
    ::ReleaseDC(m_bar, dc);
    EXPECT_TRUE(lit);
}

TEST_F(BreadCrumbBarTest, DrawsItsFieldAndItemsFromThePackage)
{
    UsePackage();
    ASSERT_TRUE(m_bar.SetPath(U16(Root() / "사진" / "2024 여름"), false));
    m_bar.Invalidate();
    Pump();
    KeepPicture("address-bar-package");
    auto pixel = [this](int x, int y) { return user::test::SurfacePixel(m_bar, x, y) & 0xFFFFFF; };
    const auto& items = m_bar.Items();
    ASSERT_GE(items.size(), 3u);
    const auto& arrow = items.back();
    EXPECT_EQ(arrow.width, 20) << "a quarter of the drop-down arrow's strip";
    EXPECT_EQ(arrow.rect.right, 460);
    // The field's middle lies under the free space; its ends round off at the bar's ends.
    const auto& current = items[items.size() - 2];
    ASSERT_LT(current.rect.right + 5, arrow.rect.left);
    EXPECT_EQ(pixel(current.rect.right + 3, 12), 0x2C2E34u);
    EXPECT_EQ(pixel(current.rect.right + 3, 0), 0x1E1F23u) << "the field's edge";
    EXPECT_NE(pixel(0, 0), 0x1E1F23u) << "a rounded corner";

    // Under the pointer a folder's name gets the lit caps; its arrow part is lit too.
    const auto& photos = items[items.size() - 3];
    ASSERT_EQ(photos.kind, kPathItem);
    POINT at { (photos.rect.left + photos.rect.right) / 2 - 6, 3 };
    ::ClientToScreen(m_bar, &at);
    user::test::MouseMove(at.x, at.y);
    Pump();
    KeepPicture("address-bar-hover");
    EXPECT_EQ(pixel(photos.rect.left + 5, 3), 0x4E5159u);
    EXPECT_EQ(pixel(photos.rect.right - 2, 3), 0x4E5159u);
    EXPECT_EQ(pixel(current.rect.left + 5, 3), 0x2C2E34u) << "the other items stay unlit";
}

TEST_F(BreadCrumbBarTest, NarrowBarShowsTheChevronsFolderFromThePackage)
{
    UsePackage();
    m_bar.MoveWindow(10, 10, 150, 25);
    ASSERT_TRUE(m_bar.SetPath(U16(Root() / "사진" / "2024 여름" / "바다"), false));
    m_bar.Invalidate();
    Pump();
    KeepPicture("address-bar-narrow");
    const auto& chevron = m_bar.Items().front();
    ASSERT_EQ(chevron.kind, kChevron);
    EXPECT_EQ(chevron.width, kChevronWidth);
    // The folder sits 3 pixels in, in the dim ink of the cell at rest.
    int dim = 0;
    for (int x = chevron.rect.left + 3; x < chevron.rect.left + 17; ++x)
        dim += (user::test::SurfacePixel(m_bar, x, 12) & 0xFFFFFF) == 0x9A9B9Fu;
    EXPECT_GT(dim, 0);
    for (const auto& item : m_bar.Items()) {
        if (item.visible && item.kind == kPathItem) {
            EXPECT_LE(item.rect.right, m_bar.Items().back().rect.left) << "no item runs under the arrow";
        }
    }
}

} // namespace

} // namespace viewer
