/*
 * Drives the collage side bar and its size, type and line panels as real windows and compares the
 * commands they hand on with those recorded by fakes. The base fixture makes a host window, points
 * the shared edit object at the fakes and clears those pointers before the windows and fakes go.
 * Input arrives through SendMessage or a direct handler call, both finished on return, so controls
 * and recorded calls can be read straight afterwards. The panels reach the collage through the
 * edit object's interface pointers, so setting one to null stands for a side bar without an edit
 * window. The popup placement is checked as plain arithmetic, with no window at all.
 */
#include "ToolFixture.h"
#include "MenuHookCheck.h"

#include "PanelHub.h"
#include "shell/CollageInterfaces.h"
#include "Effect/Composition/ResizeLayoutEffect.h"
#include "tools/collage/CLayoutLinePanel.h"
#include "tools/collage/CLayoutSizePanel.h"
#include "tools/collage/CLayoutTool.h"
#include "tools/collage/CLayoutTypePanel.h"
#include "tools/collage/CLayoutWnd.h"
#include "tools/collage/LayoutTemplate.h"
#include "winutf.h"
#include "xamlui/ZipManager.h"

#include "atlimage.h"

#include <string>
#include <vector>

using namespace skin;

namespace editor::tools::test {
namespace {

// The collage commands, recorded as text.
struct FakeLayout : ILayout {
    void OpenLayout(const std::vector<std::u16string>&) override { calls.push_back("OpenLayout"); }
    void SetCellLineValue(int value) override { calls.push_back("Spacing " + std::to_string(value)); }
    // A COLORREF keeps red in its lowest byte, so the decimal text for RGB(255, 0, 0) is 255 and
    // for RGB(0, 0, 255) it is 16711680.
    void SetBackgroundColor(COLORREF colour) override { calls.push_back("Background " + std::to_string(colour)); }
    void SetBackgroundSkin(const std::u16string& name) override { calls.push_back("Skin " + win32::ToUtf8(name)); }
    void SetCellLineWidth(int width) override { calls.push_back("LineWidth " + std::to_string(width)); }
    void SetCellLineFlag(bool none) override { calls.push_back(std::string("NoBorder ") + (none ? "1" : "0")); }
    void SetCellLineColor(COLORREF colour) override { calls.push_back("LineColour " + std::to_string(colour)); }
    void ApplyTemplate(const std::u16string& path) override { calls.push_back("Template " + win32::ToUtf8(path)); }
    // The overrides with empty bodies leave no trace in the record, so a test that expects an
    // empty list says nothing about them.
    void ClearCells() override { }
    void PutPhoto(const std::u16string&) override { }
    void FillCells(const std::vector<std::u16string>&) override { }
    void RotateSelectedCell(int) override { }
    void SetSelectedCellValue(int) override { }
    void ClearCellAt(POINT) override { }
    void RemovePhoto(const std::u16string&) override { }
    bool IsSelectedCellEmpty() override { return true; }
    int GetFilledCellCount() override { return 0; }
    void ExcludeSelectedPhoto() override { }
    void ApplyLayout() override { calls.push_back("ApplyLayout"); }
    bool IsLayoutModified() override { return false; }
    // Kept in the order of arrival. The tests compare the whole list, so an extra, repeated or
    // reordered command fails them too.
    std::vector<std::string> calls;
};

// Stands in for the canvas whose size the panel reads and changes. The current size (600 x 450)
// differs from the default (600 x 600) so that a test can tell which of the two the panel took.
struct FakeResize : ILayoutReSize {
    SIZE GetLayoutSize() override { return size; }
    SIZE GetDefaultLayoutSize() override { return { 600, 600 }; }
    void ResizeLayout(std::shared_ptr<CResizeLayoutProperty> property) override
    {
        // The asked size is written down but not stored in the size field, so GetLayoutSize goes
        // on answering 600 x 450 however many resizes were sent.
        const SIZE s = property->GetSize();
        sent.push_back(std::to_string(s.cx) + "x" + std::to_string(s.cy));
    }
    SIZE size { 600, 450 };
    std::vector<std::string> sent;
};

// Reads a window's caption as UTF-8. The buffer holds 127 characters and the terminator, so a
// longer caption is cut; it starts zeroed, so a failed read gives an empty text.
std::string Text(HWND window)
{
    char16_t buffer[128] {};
    ::GetWindowTextW(window, buffer, 128);
    return win32::ToUtf8(buffer);
}

// Keeps the click reports as (kind, index) pairs in the order they were sent.
struct FakeStatistics : panels::IClickStatistics {
    void Send(int kind, int index) override { sent.push_back({ kind, index }); }
    std::vector<std::pair<int, int>> sent;
};

class CollageSideBarTest : public ToolTest {
protected:
    CollageSideBarTest()
    {
        // The template folder and the statistics receiver are process-wide settings, not members
        // of the fixture, so the destructor has to put both back or the next test would inherit
        // them.
        SetLayoutTemplateFolder(win32::FromUtf8(GLIMMORA_LAYOUT_TEMPLATES));
        panels::PanelHub::SetStatistics(&stats);
        // The host is visible because IsWindowVisible is true for a child only when its parents
        // are visible as well; under a hidden host the visibility checks would fail.
        host = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 400, nullptr, nullptr, nullptr, nullptr);
        edit.layout = &layout;
    }
    ~CollageSideBarTest() override
    {
        // The pointers are cleared first, so that nothing done while the windows are being
        // destroyed can reach a panel or a fake through the edit object.
        edit.layout = nullptr;
        edit.layoutType = nullptr;
        // The type panel exists only in tests that called MakeTypePanel. It is destroyed ahead of
        // the host, which would otherwise take its child windows along.
        if (types.m_hWnd)
            types.DestroyWindow();
        DestroyWindow(host);
        // The stats member dies when this destructor ends, so the hub must not keep its address.
        panels::PanelHub::SetStatistics(nullptr);
        SetLayoutTemplateFolder(u"");
    }
    // Also registers the panel as the edit object's layout type, the way by which a layout tool
    // reports its template. Call it before making such a tool.
    void MakeTypePanel()
    {
        types.Create(host, 0);
        types.ShowWindow(SW_SHOW);
        edit.layoutType = &types;
    }
    // A grid that was not made counts as not shown, so a null pointer is allowed here.
    static bool Shown(panels::ImageCustomWnd* grid) { return grid && grid->IsWindowVisible(); }
    // Gives the index of the first selected thumbnail, or -1 when none is selected. The grid must
    // not be null, hence the ASSERT_NE before its use in the tests.
    static int SelectedIndex(panels::ImageCustomWnd* grid)
    {
        for (int i = 0; i < grid->GetItemCount(); ++i)
            if (grid->GetItemAt(i)->IsSelected())
                return i;
        return -1;
    }

    HWND host {};
    FakeLayout layout;
    FakeStatistics stats;
    CLayoutTypePanel types;
};

TEST_F(CollageSideBarTest, TypeButtonsShowThumbnailsAndKeepTheTemplateInUse)
{
    // Browsing and applying are kept apart: a type button changes which thumbnails are visible,
    // while the template in use is remembered by type and index and gets its mark back when its
    // type is shown again.
    MakeTypePanel();
    RECT client {};
    types.GetClientRect(&client);
    EXPECT_EQ(client.right, 230);
    EXPECT_EQ(client.bottom, 189);
    // The collage uses template 2 of three photos.
    types.SelectType(602, 2);
    ASSERT_NE(types.GetGrid(602), nullptr);
    EXPECT_EQ(SelectedIndex(types.GetGrid(602)), 2);
    EXPECT_EQ(types.GetTypeButton(602)->GetCheckState(), 1);
    // Type 604's button shows its thumbnails, none selected; the collage is not changed.
    types.SendMessage(WM_COMMAND, MAKEWPARAM(604, BN_CLICKED), 0);
    EXPECT_EQ(types.GetShownType(), 604);
    ASSERT_NE(types.GetGrid(604), nullptr);
    EXPECT_TRUE(Shown(types.GetGrid(604)));
    EXPECT_FALSE(Shown(types.GetGrid(602)));
    EXPECT_EQ(types.GetGrid(604)->GetItemCount(), CLayoutTypePanel::ThumbnailCount(604));
    EXPECT_EQ(SelectedIndex(types.GetGrid(604)), -1);
    EXPECT_EQ(types.GetTypeButton(602)->GetCheckState(), 0);
    EXPECT_EQ(types.GetTypeButton(604)->GetCheckState(), 1);
    // SelectType and the type button both leave the collage alone; a template command here would
    // mean that looking through the types already alters the user's collage.
    EXPECT_TRUE(layout.calls.empty());
    // Back to 602: the template in use is selected again.
    types.SendMessage(WM_COMMAND, MAKEWPARAM(602, BN_CLICKED), 0);
    EXPECT_TRUE(Shown(types.GetGrid(602)));
    EXPECT_EQ(SelectedIndex(types.GetGrid(602)), 2);
    // The reported index follows the button, 604 giving 17 and 602 giving 15. SelectType came
    // first and added no entry, so a selection made by code is not counted as a click.
    EXPECT_EQ(stats.sent, (std::vector<std::pair<int, int>> { { 25, 17 }, { 25, 15 } }));
}

TEST_F(CollageSideBarTest, AThumbnailAppliesItsTemplate)
{
    MakeTypePanel();
    types.SendMessage(WM_COMMAND, MAKEWPARAM(601, BN_CLICKED), 0);
    panels::ImageCustomWnd* grid = types.GetGrid(601);
    ASSERT_NE(grid, nullptr);
    ASSERT_GE(grid->GetItemCount(), 1);
    // The grid's callback is called directly instead of by mouse. Thumbnail 0 of type 601, the
    // two-photo type, becomes the path 2\layout_0.json.
    types.OnImageSelected(*grid->GetItemAt(0));
    EXPECT_EQ(layout.calls, (std::vector<std::string> { "Template 2\\layout_0.json" }));
    // Without the edit window nothing is applied.
    edit.layout = nullptr;
    types.OnImageSelected(*grid->GetItemAt(0));
    EXPECT_EQ(layout.calls.size(), 1u);
}

TEST_F(CollageSideBarTest, ThumbnailsFollowTheShippedTemplates)
{
    // The number in both paths is the photo count, type - 599: 601 gives 2 and 606 gives 7. Types
    // 600 and 607 lie just outside the range and must give an empty folder.
    struct Case {
        int type;
        const char* folder;
        const char* second;
    } cases[] = {
        { 601, "/Assets/Images/editor/Layout/sideBar/thumbnail/2/", "2\\layout_1.json" },
        { 606, "/Assets/Images/editor/Layout/sideBar/thumbnail/7/", "7\\layout_1.json" },
        { 600, "", "" },
        { 607, "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(win32::ToUtf8(CLayoutTypePanel::ThumbnailFolder(c.type)), c.folder);
        // An empty second path means that no template is asked for, which leaves TemplateOf
        // uncalled for the two types outside the range.
        if (*c.second) {
            EXPECT_EQ(win32::ToUtf8(CLayoutTypePanel::TemplateOf(c.type, 1)), c.second);
        }
    }
    // One per template file, as many as the side bar offers for two to seven photos.
    const int counts[] = { 6, 16, 17, 22, 22, 24 };
    for (int type = 601; type <= 606; ++type)
        EXPECT_EQ(CLayoutTypePanel::ThumbnailCount(type), counts[type - 601]) << type;
    EXPECT_EQ(CLayoutTypePanel::ThumbnailCount(600), 0);
}

// Every template the side bar offers has its picture in the package, drawn from its cells: the
// centre of each cell is the photo blue, the page around them white, the edge a grey line.
TEST_F(CollageSideBarTest, EveryShippedTemplateHasAThumbnailOfItsCells)
{
    // Starts from a new manager, so the pictures come from the package opened on the next line and
    // not from one an earlier test left open.
    XamlUi::ZipManager::ReleaseInstance();
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(GLIMMORA_PACKAGE_DIR u"/GlimmoraApp.zip"));
    constexpr COLORREF kCell = RGB(0x2F, 0x80, 0xED);
    constexpr COLORREF kPage = RGB(0xFF, 0xFF, 0xFF);
    constexpr COLORREF kEdge = RGB(0xC9, 0xD1, 0xDA);
    int pictures = 0;
    for (int type = CLayoutTypePanel::kFirstType; type <= CLayoutTypePanel::kLastType; ++type) {
        const int count = CLayoutTypePanel::ThumbnailCount(type);
        EXPECT_GE(count, 6) << type;
        for (int id = 0; id < count; ++id) {
            // Picture files count from 1 and templates from 0: id 0 of type 601 pairs
            // thumbnail/2/1.png with 2\layout_0.json. Dropping the + 1 would compare pictures with
            // their neighbours' cells.
            const std::u16string name
                = CLayoutTypePanel::ThumbnailFolder(type) + win32::FromUtf8(std::to_string(id + 1)) + u".png";
            SCOPED_TRACE(win32::ToUtf8(name));
            ATL::CImage* picture = XamlUi::ZipManager::GetInstance()->GetCImage(name);
            // These checks are ASSERTs because the lines below use the picture and the cells;
            // going on after a failure would dereference a null pointer or an empty optional.
            ASSERT_NE(picture, nullptr);
            ASSERT_EQ(picture->GetWidth(), 48);
            ASSERT_EQ(picture->GetHeight(), 48);
            const auto cells = LoadLayoutTemplate(GetTemplatePath(CLayoutTypePanel::TemplateOf(type, id)));
            ASSERT_TRUE(cells.has_value());
            // Two opposite corners stand for the whole border: at 48 x 48 pixels the last column
            // and row are 47.
            EXPECT_EQ(picture->GetPixel(0, 0), kEdge);
            EXPECT_EQ(picture->GetPixel(47, 47), kEdge);
            // The page shows between the border and the cells.
            EXPECT_EQ(picture->GetPixel(2, 2), kPage);
            for (const LayoutEntry& cell : *cells) {
                // 2 + 44 * percent / 100: the cell's box on the 44-pixel page inside the border.
                const int x = 2 + 44 * (cell.left + cell.right) / 200;
                const int y = 2 + 44 * (cell.top + cell.bottom) / 200;
                EXPECT_EQ(picture->GetPixel(x, y), kCell) << x << "," << y;
            }
            ++pictures;
        }
    }
    // Guards against a loop that passes because it saw too little: a type range or count that
    // shrank would leave fewer pictures to check and no other failure beyond the minimum of six.
    EXPECT_EQ(pictures, 107);
    XamlUi::ZipManager::ReleaseInstance();
}

TEST_F(CollageSideBarTest, TheLayoutToolShowsItsTemplateInTheSideBar)
{
    MakeTypePanel();
    auto collage = std::make_unique<CWorkspace>();
    collage->OpenImage(u"/photos/collage.png", MakeFilled(200, 200, 0));
    collage->SetClientSize(400, 400);
    // Three entries make a three-photo collage, hence type 602. The raw pointer is kept because
    // the next line hands ownership to the workspace, and the tool is still needed for
    // ApplyTemplate.
    auto* tool = new CLayoutTool(collage.get(), std::vector<std::u16string> { u"", u"", u"" });
    collage->AddToolShape(std::unique_ptr<IToolShape>(tool));
    // No template has been applied by the test yet: adding the tool is enough to bring the side
    // bar to its type, at template 0.
    EXPECT_EQ(types.GetShownType(), 602);
    EXPECT_EQ(types.GetLastAppliedIndex(), 0);
    ASSERT_TRUE(tool->ApplyTemplate(u"3\\layout_2.json"));
    EXPECT_EQ(types.GetLastAppliedType(), 602);
    EXPECT_EQ(SelectedIndex(types.GetGrid(602)), 2);
    // A template that cannot be read changes nothing, in the collage or the side bar.
    EXPECT_FALSE(tool->ApplyTemplate(u"4\\layout_99.json"));
    EXPECT_EQ(types.GetShownType(), 602);
}

// Adds the size panel and its canvas fake. The panel is created but left hidden, because sending
// depends on its being visible; tests that expect sizes call ShowWindow first.
class LayoutSizePanelTest : public CollageSideBarTest {
protected:
    LayoutSizePanelTest()
    {
        // Set before the panel is created, so that anything it sends while starting up would
        // already be recorded.
        edit.layoutResize = &resize;
        sizes.Create(host, 0);
    }
    ~LayoutSizePanelTest() override
    {
        // This runs before the base destructor, so the panel is gone by the time its host is
        // destroyed.
        edit.layoutResize = nullptr;
        if (sizes.m_hWnd)
            sizes.DestroyWindow();
    }
    void Command(int id) { sizes.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    FakeResize resize;
    CLayoutSizePanel sizes;
};

TEST_F(LayoutSizePanelTest, StartsAtTheDefaultSizeAndSendsNothingWhileHidden)
{
    RECT client {};
    sizes.GetClientRect(&client);
    EXPECT_EQ(client.bottom, 96);
    EXPECT_EQ(Text(sizes.PresetButton()), "레이아웃 기본 크기");
    EXPECT_EQ(Text(sizes.RatioButton()), "1:1");
    // Both edits show the fake's default of 600 x 600, not its current size of 600 x 450.
    EXPECT_EQ(sizes.WidthEdit().Number(), 600);
    EXPECT_EQ(sizes.HeightEdit().Number(), 600);
    EXPECT_EQ(sizes.HorizontalButton().GetCheckState(), 1);
    EXPECT_TRUE(resize.sent.empty());
    // The two edits side by side on the third row.
    RECT width {};
    RECT height {};
    // GetWindowRect answers in screen coordinates; mapping each rectangle as two points brings it
    // into the panel's own, where the expected numbers do not depend on where the host stands.
    sizes.WidthEdit().GetWindowRect(&width);
    sizes.HeightEdit().GetWindowRect(&height);
    ::MapWindowPoints(nullptr, sizes.m_hWnd, reinterpret_cast<POINT*>(&width), 2);
    ::MapWindowPoints(nullptr, sizes.m_hWnd, reinterpret_cast<POINT*>(&height), 2);
    EXPECT_EQ(RectText(width), "17,70,105,90");
    EXPECT_EQ(RectText(height), "125,70,213,90");
    // Hidden, a choice still changes the panel but sends nothing.
    Command(706);
    EXPECT_EQ(sizes.WidthEdit().Number(), 800);
    EXPECT_TRUE(resize.sent.empty());
}

TEST_F(LayoutSizePanelTest, PresetsRatiosAndOrientationsGiveTheCanvasSize)
{
    sizes.ShowWindow(SW_SHOW);
    Command(706);
    Command(804);
    Command(603);
    Command(602);
    Command(714);
    Command(805);
    // Each size builds on the last. Width 800 at 1:1 gives 800x800, ratio 804 (4:3) 800x600, and
    // 603 and 602 turn it upright and back. Preset 714 keeps 4:3, so 2560 * 3 / 4 = 1920, and 805
    // (16:9) makes it 2560 * 9 / 16 = 1440.
    EXPECT_EQ(resize.sent, (std::vector<std::string> { "800x800", "800x600", "600x800", "800x600", "2560x1920", "2560x1440" }));
    EXPECT_EQ(Text(sizes.PresetButton()), "가로 2560 px");
    EXPECT_EQ(Text(sizes.RatioButton()), "16:9");
    EXPECT_EQ(sizes.HeightEdit().Number(), 1440);
    // The two entries belong to the orientation buttons, 603 and then 602. The presets and ratios
    // send sizes but no click report.
    EXPECT_EQ(stats.sent, (std::vector<std::pair<int, int>> { { 25, 13 }, { 25, 12 } }));
}

TEST_F(LayoutSizePanelTest, APresetWithoutARatioKeepsTheCanvasHeight)
{
    sizes.ShowWindow(SW_SHOW);
    // Item 801 switches the ratio off, and with it the orientation buttons lose their use.
    // Whatever it sends is cleared so that the next check sees the preset alone.
    Command(801);
    EXPECT_TRUE(sizes.HorizontalButton().IsWindowEnabled() == FALSE);
    resize.sent.clear();
    Command(703);
    // Without a ratio the height comes from the canvas: 450 is the fake's current height, while
    // the height edit started at 600.
    EXPECT_EQ(resize.sent, (std::vector<std::string> { "500x450" }));
    // Free size turns the ratio off and sends nothing.
    Command(701);
    EXPECT_FALSE(sizes.RatioButton().IsWindowEnabled());
    EXPECT_EQ(resize.sent.size(), 1u);
}

TEST_F(LayoutSizePanelTest, TypedSizesAreBroughtIntoTheLimitsOnlyWhenTheEditReports)
{
    sizes.ShowWindow(SW_SHOW);
    sizes.WidthEdit().SetText(u"100");
    // Return with a width below the limit of 120 sends nothing and leaves the typing alone. The
    // preset caption still changes to the free size, since the numbers no longer belong to a
    // preset.
    sizes.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(resize.sent.empty());
    EXPECT_EQ(Text(sizes.PresetButton()), "자유롭게 크기 조절");
    // The WPARAM carries the handle of the edit that reports, which tells the panel which of the
    // two numbers to bring into 120 to 5120.
    sizes.SendMessage(CLayoutSizePanel::kLimitMessage, reinterpret_cast<WPARAM>(sizes.WidthEdit().m_hWnd), 0);
    EXPECT_EQ(sizes.WidthEdit().Number(), 120);
    EXPECT_EQ(resize.sent, (std::vector<std::string> { "120x600" }));
    struct Case {
        const char16_t* width;
        const char16_t* height;
        bool fromWidth;
        // An empty text means that nothing may be sent. That happens in two ways: with 119 x 5121
        // reported by the width, the height is still too large; with 800 x 5120 the reporting
        // height is within the limits and needs no correction.
        const char* sent;
    } cases[] = {
        { u"5121", u"600", true, "5120x600" },
        { u"0", u"600", true, "120x600" },
        { u"9999", u"600", true, "5120x600" },
        { u"119", u"5121", true, "" },
        { u"800", u"119", false, "800x120" },
        { u"800", u"5120", false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win32::ToUtf8(c.width) + "x" + win32::ToUtf8(c.height));
        resize.sent.clear();
        sizes.WidthEdit().SetText(c.width);
        sizes.HeightEdit().SetText(c.height);
        // Both edits are filled before the report, so the handle alone decides which number is
        // corrected.
        HWND from = c.fromWidth ? sizes.WidthEdit().m_hWnd : sizes.HeightEdit().m_hWnd;
        sizes.SendMessage(CLayoutSizePanel::kLimitMessage, reinterpret_cast<WPARAM>(from), 0);
        EXPECT_EQ(resize.sent, *c.sent ? std::vector<std::string> { c.sent } : std::vector<std::string> {});
    }
    // A size typed within the limits goes as it is.
    resize.sent.clear();
    sizes.WidthEdit().SetText(u"1000");
    sizes.HeightEdit().SetText(u"700");
    sizes.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(resize.sent, (std::vector<std::string> { "1000x700" }));
}

TEST_F(LayoutSizePanelTest, WithoutTheEditWindowARatioIsNotTaken)
{
    sizes.ShowWindow(SW_SHOW);
    edit.layoutResize = nullptr;
    // A ratio needs the canvas it would resize. With none to reach, the choice is refused as a
    // whole and the caption stays at 1:1 instead of showing a ratio that was not applied.
    Command(806);
    EXPECT_EQ(Text(sizes.RatioButton()), "1:1");
    edit.layoutResize = &resize;
    Command(806);
    EXPECT_EQ(Text(sizes.RatioButton()), "16:10");
    // A ratio that would leave the limits is not taken either.
    Command(701);
    sizes.WidthEdit().SetText(u"5120");
    sizes.HeightEdit().SetText(u"600");
    Command(714);
    // The ratio chosen before the free size is taken up again by the preset, which replaces both
    // typed numbers: 2560 * 10 / 16 = 1600. Only the last entry is compared, as the steps before
    // may have sent sizes of their own.
    EXPECT_EQ(resize.sent.back(), "2560x1600");
}

class LayoutLinePanelTest : public CollageSideBarTest {
protected:
    LayoutLinePanelTest()
    {
        lines.Create(host, 0);
        // Shown from the start, unlike the size panel's fixture.
        lines.ShowWindow(SW_SHOW);
    }
    ~LayoutLinePanelTest() override
    {
        if (lines.m_hWnd)
            lines.DestroyWindow();
    }
    void Command(int id) { lines.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // Plays the colour button's part after a pick: the button takes the colour, then its parent
    // gets the notification. An id other than kBackgroundColour goes to the border button. The
    // structure may live on the stack because SendMessage returns after the panel has read it.
    void ColourChosen(int id, COLORREF colour)
    {
        CColorButton& button = id == CLayoutLinePanel::kBackgroundColour ? lines.BackgroundButton() : lines.BorderButton();
        button.SetColor(colour);
        ColorButtonNotify notify {};
        notify.hdr.idFrom = static_cast<UINT_PTR>(id);
        notify.hdr.code = CLRBN_SELENDOK;
        notify.colourValid = TRUE;
        notify.colour = colour;
        lines.SendMessage(WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&notify));
    }
    CLayoutLinePanel lines;
};

TEST_F(LayoutLinePanelTest, TheThicknessItemsAreBarsOfTheirThickness)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // Made from a memory DC that still holds its default bitmap, so this bitmap is monochrome.
    // That is enough for black bars on white, but other colours could not be told apart.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 130, 24);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int id : { 800, 802, 805 }) {
        SCOPED_TRACE(id);
        RECT all { 0, 0, 130, 24 };
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        DRAWITEMSTRUCT item {};
        item.itemID = UINT(id);
        // The item is 20 rows high and the bitmap 24, so the rows from 20 on also show that
        // nothing is drawn below the item.
        RECT rect { 0, 0, 130, 20 };
        CLayoutLinePanel::DrawMenuItem(dc, &item, &rect);
        // (id − 799) rows from 10 − thickness / 2 + 1, across 40 … 119.
        const int thickness = id - 799;
        // Whole-number division sets the start: 800 is 1 thick from row 11, 802 is 3 thick from
        // row 10 (10 to 12), and 805 is 6 thick from row 8 (8 to 13).
        const int top = 10 - thickness / 2 + 1;
        for (int y = 0; y < 24; ++y)
            EXPECT_EQ(GetPixel(dc, 60, y) == RGB(0, 0, 0), y >= top && y < top + thickness) << y;
        EXPECT_EQ(GetPixel(dc, 40, top), RGB(0, 0, 0));
        EXPECT_EQ(GetPixel(dc, 39, top), RGB(255, 255, 255));
        EXPECT_EQ(GetPixel(dc, 119, top), RGB(0, 0, 0));
        EXPECT_EQ(GetPixel(dc, 120, top), RGB(255, 255, 255));
    }
    MEASUREITEMSTRUCT first {};
    first.itemID = 800;
    // The answer depends on the item: 103 for 800 and 0 for 801.
    EXPECT_EQ(CLayoutLinePanel::MeasureMenuItem(nullptr, &first), 103);
    first.itemID = 801;
    EXPECT_EQ(CLayoutLinePanel::MeasureMenuItem(nullptr, &first), 0);
    // The old bitmap goes back first, since GDI does not delete a bitmap that is still selected
    // into a DC.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(LayoutLinePanelTest, StartsAsTheDefaultCollageAndSendsNothing)
{
    RECT client {};
    lines.GetClientRect(&client);
    EXPECT_EQ(client.bottom, 130);
    EXPECT_EQ(lines.Slider().GetPos(), 16);
    EXPECT_EQ(lines.BackgroundButton().GetColor(), RGB(255, 255, 255));
    EXPECT_EQ(lines.BorderButton().GetColor(), CLayoutLinePanel::kNoBorder);
    // The fake was in place before the panel was created, so a command sent while the controls get
    // their first values would show up here and would have altered the collage on opening.
    EXPECT_TRUE(layout.calls.empty());
}

TEST_F(LayoutLinePanelTest, TheSliderSendsHalfItsPositionWithinItsRange)
{
    // From 59 the first plus reaches the end at 60, and the second stays there but still sends 60
    // / 2 = 30. From 1 the two minus steps send 0 in the same way.
    lines.Slider().SetPos(59);
    Command(CLayoutLinePanel::kPlus);
    Command(CLayoutLinePanel::kPlus);
    EXPECT_EQ(lines.Slider().GetPos(), 60);
    lines.Slider().SetPos(1);
    Command(CLayoutLinePanel::kMinus);
    Command(CLayoutLinePanel::kMinus);
    // Positions reported past the ends are taken at the ends.
    lines.SendMessage(4024, 61, 0);
    // The negative position travels as an unsigned WPARAM and has to be read back as a signed int;
    // taken as unsigned it would land at the upper end and send 30 instead of 0.
    lines.SendMessage(4025, static_cast<WPARAM>(-3), 0);
    // An odd position is rounded down: 33 / 2 = 16.
    lines.SendMessage(4024, 33, 0);
    EXPECT_EQ(layout.calls, (std::vector<std::string> { "Spacing 30", "Spacing 30", "Spacing 0", "Spacing 0",
                                "Spacing 30", "Spacing 0", "Spacing 16" }));
}

TEST_F(LayoutLinePanelTest, SkinsAndColoursTakeTurnsOnTheBackground)
{
    lines.SkinPopup().Show(lines.m_hWnd, { 10, 10, 40, 30 });
    ASSERT_EQ(lines.SkinPopup().Grid().GetItemCount(), 6);
    // Item 2 is the third skin, and the file names count from 1, hence 3.png on the button and
    // 03_01.png for the collage.
    lines.OnImageSelected(*lines.SkinPopup().Grid().GetItemAt(2));
    EXPECT_EQ(win32::ToUtf8(lines.SkinButtonPicture()), "/Assets/Images/editor/Layout/sideBar/popupBtn/3.png");
    // The same picture marks whichever button is not in use. Picking a skin puts it on the colour
    // button; picking a colour moves it to the skin button, so a background never looks like both.
    EXPECT_EQ(win32::ToUtf8(lines.BackgroundButtonPicture()), "/Assets/Images/editor/Layout/sideBar/btn_right_bg_01.png");
    EXPECT_FALSE(lines.SkinPopup().IsWindowVisible());
    ColourChosen(CLayoutLinePanel::kBackgroundColour, RGB(0, 0, 255));
    EXPECT_EQ(lines.BackgroundButtonPicture(), u"");
    EXPECT_EQ(win32::ToUtf8(lines.SkinButtonPicture()), "/Assets/Images/editor/Layout/sideBar/btn_right_bg_01.png");
    EXPECT_EQ(layout.calls, (std::vector<std::string> { "Skin 03_01.png", "Background " + std::to_string(RGB(0, 0, 255)) }));
}

TEST_F(LayoutLinePanelTest, TheBorderIsAColourOrNoneWithAThickness)
{
    // A colour sends two commands, the border flag first and then the colour. Choosing none sends
    // them as well, with the flag set and kNoBorder passed as the colour.
    ColourChosen(CLayoutLinePanel::kBorderColour, RGB(255, 0, 0));
    ColourChosen(CLayoutLinePanel::kBorderColour, CLayoutLinePanel::kNoBorder);
    // The thickness is id - 799, so 800 to 806 give 1 to 7. Item 807 is past the end and sends
    // nothing: four border commands and seven widths make the 11 counted below.
    for (int id = 800; id <= 806; ++id)
        Command(id);
    Command(807);
    EXPECT_EQ(layout.calls, (std::vector<std::string> { "NoBorder 0", "LineColour 255", "NoBorder 1",
                                "LineColour " + std::to_string(CLayoutLinePanel::kNoBorder), "LineWidth 1", "LineWidth 2",
                                "LineWidth 3", "LineWidth 4", "LineWidth 5", "LineWidth 6", "LineWidth 7" }));
    // Without the edit window the controls change only themselves.
    edit.layout = nullptr;
    ColourChosen(CLayoutLinePanel::kBorderColour, RGB(0, 255, 0));
    Command(800);
    EXPECT_EQ(layout.calls.size(), 11u);
}

TEST_F(CollageSideBarTest, TheSideBarHoldsTheThreePanelsOpenAndSavesTheCollage)
{
    // The bar makes its own three panels, so the fixture's type panel stays uncreated here.
    CLayoutWnd bar;
    ASSERT_TRUE(bar.Create(host, { 0, 0, 240, 400 }));
    CTabLayout& page = bar.Page();
    ASSERT_TRUE(page.m_hWnd);
    EXPECT_TRUE(page.IsWindowVisible());
    ASSERT_EQ(page.GetItemCount(), 3);
    EXPECT_EQ(page.GetItemAt(0)->GetId(), CTabLayout::kSizeItem);
    EXPECT_EQ(page.GetItemAt(0)->GetWindow(), page.SizePanel().m_hWnd);
    EXPECT_EQ(page.GetItemAt(1)->GetWindow(), page.TypePanel().m_hWnd);
    EXPECT_EQ(page.GetItemAt(2)->GetWindow(), page.LinePanel().m_hWnd);
    EXPECT_EQ(bar.GetLayoutType(), static_cast<ILayoutType*>(&page.TypePanel()));
    // The page fills the bar above the 34-pixel strip of the save button.
    RECT pageRect {};
    page.GetWindowRect(&pageRect);
    RECT barRect {};
    bar.GetWindowRect(&barRect);
    EXPECT_EQ(pageRect.bottom, barRect.bottom - 34);
    EXPECT_EQ(pageRect.left, barRect.left + 1);
    RECT save {};
    bar.SaveButton().GetWindowRect(&save);
    EXPECT_EQ(save.left - barRect.left, 167);
    // The button sits 5 pixels into the 34-pixel strip at the bottom: 400 - 34 + 5 = 371.
    EXPECT_EQ(save.top - barRect.top, 400 - 34 + 5);
    // One click gives both the command to the collage and a click report.
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(CLayoutWnd::kSaveButton, BN_CLICKED), 0);
    EXPECT_EQ(layout.calls, (std::vector<std::string> { "ApplyLayout" }));
    EXPECT_EQ(stats.sent, (std::vector<std::pair<int, int>> { { 25, 24 } }));
    // Another page hides the collage page.
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(CLayoutWnd::kSecondPage, BN_CLICKED), 0);
    EXPECT_FALSE(page.IsWindowVisible());
    bar.DestroyWindow();
}

// The side bar and its three panels are attached to the menu hook while they live (a popup
// they are told of comes back owner-drawn) and let go of it in their own WM_DESTROY.
TEST_F(CollageSideBarTest, TheSideBarAndItsPanelsAreSkinnedWhileTheyLive)
{
    // Declared before the bar, so it is destroyed after it and the hook is still there while the
    // bar and its panels detach.
    glimmora::test::ScopedMenuHook hook;
    CLayoutWnd bar;
    ASSERT_TRUE(bar.Create(host, { 0, 0, 240, 400 }));
    CTabLayout& page = bar.Page();
    struct Case {
        const char* name;
        HWND window;
    };
    // The handles are copied now because they are needed again after the windows are destroyed,
    // when the window objects can no longer be asked for them.
    const Case cases[] = {
        { "side bar", bar.m_hWnd },
        { "size panel", page.SizePanel().m_hWnd },
        { "type panel", page.TypePanel().m_hWnd },
        { "line panel", page.LinePanel().m_hWnd },
    };
    // Filled in the order of the cases, so that one index finds both the probe and its window
    // after the destruction.
    std::vector<std::unique_ptr<glimmora::test::DetachProbe>> probes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.window, nullptr);
        EXPECT_TRUE(skin::CSkinMenu_IsAttached(c.window));
        EXPECT_TRUE(glimmora::test::PopupComesBackSkinned(c.window));
        // A window gets WM_DESTROY before its children do. A probe under the panel can therefore
        // tell, at its own end, whether the panel had already let go; checking after DestroyWindow
        // alone would not show when that happened.
        probes.push_back(std::make_unique<glimmora::test::DetachProbe>(c.window));
        ASSERT_TRUE(probes.back()->Made());
    }
    // The page between them opens no menu.
    EXPECT_FALSE(skin::CSkinMenu_IsAttached(page.m_hWnd));
    bar.DestroyWindow();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_TRUE(probes[i]->Destroyed());
        EXPECT_FALSE(probes[i]->ParentWasAttached());
        EXPECT_FALSE(skin::CSkinMenu_IsAttached(cases[i].window));
    }
}

TEST(BgImagePopupTest, ThePopupStaysOnTheMonitorAndOpensAboveNearTheBottom)
{
    // The popup measures 106 x 74 and normally hangs from the button's lower left corner. Too far
    // right it moves back to 1920 - 106 = 1814, and left of the monitor it starts at 0. A button
    // ending at 1031 would need 1105 rows, so the popup opens above, from 1006 - 74 = 932. Ending
    // at 1006 it reaches exactly 1080, which still fits below.
    const RECT monitor { 0, 0, 1920, 1080 };
    struct Case {
        RECT button;
        RECT expected;
    } cases[] = {
        { { 100, 100, 130, 125 }, { 100, 125, 206, 199 } },
        { { 1900, 100, 1930, 125 }, { 1814, 125, 1920, 199 } },
        { { -20, 100, 10, 125 }, { 0, 125, 106, 199 } },
        { { 100, 1006, 130, 1031 }, { 100, 932, 206, 1006 } },
        { { 100, 981, 130, 1006 }, { 100, 1006, 206, 1080 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(RectText(CBgImagePopup::Place(c.button, monitor)), RectText(c.expected)) << RectText(c.button);
}

// With the package's pictures, the tab (disabled, so drawn in its see-through frame) and the save
// button show the bar's own colours under them, never the black of a buffer nobody painted.
TEST_F(CollageSideBarTest, TheTabAndTheSaveButtonDrawOverTheBarsBackground)
{
    XamlUi::ZipManager::ReleaseInstance();
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(GLIMMORA_PACKAGE_DIR u"/GlimmoraApp.zip"));
    CLayoutWnd bar;
    ASSERT_TRUE(bar.Create(host, { 0, 0, 240, 400 }));
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen DC, not the memory DC, which would give a monochrome bitmap in which
    // the bar's grey could not be read.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 240, 400);
    HGDIOBJ old = SelectObject(dc, bitmap);
    bar.SendMessage(WM_PAINT, reinterpret_cast<WPARAM>(dc));
    for (skin::CImageButton* button : { &bar.TabButton(), &bar.SaveButton() }) {
        RECT r {};
        button->GetClientRect(&r);
        ASSERT_GT(r.right, 0);
        RECT all { 0, 0, 240, 400 };
        // Black is the marker: a pixel the button leaves undrawn keeps it and is counted. The fill
        // is repeated for the second button, which would otherwise be drawn over the first one's
        // picture.
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // WM_PRINTCLIENT draws the client area at the DC's origin, so the pixels to read run from
        // 0, 0 whatever the button's place in the bar.
        button->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        int black = 0;
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 0; x < r.right; ++x)
                black += GetPixel(dc, x, y) == RGB(0, 0, 0) ? 1 : 0;
        EXPECT_EQ(black, 0) << "button " << button->GetDlgCtrlID();
    }
    // Under the tab at its top-left corner: the bar's grey (the first column is the bar's black line).
    bar.TabButton().SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    EXPECT_EQ(GetPixel(dc, 30, 2), RGB(243, 243, 243));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    // The bar is destroyed while the package manager its pictures come from still exists.
    // Releasing the manager afterwards keeps the opened package from reaching other tests.
    bar.DestroyWindow();
    XamlUi::ZipManager::ReleaseInstance();
}

} // namespace
} // namespace editor::tools::test
