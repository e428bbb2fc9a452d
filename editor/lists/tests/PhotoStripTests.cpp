#include "lists/edit/CEditToolThumbList.h"
#include "lists/ImageBoxLists.h"
#include "lists/edit/CLayoutThumbList.h"

#include "../../tools/tests/DragScript.h"
#include "CloudCache.h"
#include "FakeEditWindow.h"
#include "PhotoFiles.h"
#include "RealDisplay.h"
#include "TempEnv.h"
#include "UIInterfaceMgr.h"
#include "WindowPump.h"
#include "common/files/AppFolders.h"
#include "gdiplus.h"
#include "ole2.h"
#include "oleidl.h"
#include "suitelists/CThumbImageCache.h"
#include "suitelists/DragOut.h"
#include "user/UserBackend.h"
#include "winuserdlg.h"
#include "xamlui/ZipManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace common;

using namespace suitelists;

using namespace editorlists;
using glimmora::test::PumpAndPaint;
using glimmora::test::ShownColour;
using listtest::FakeEditWindow;

namespace {

// The editing cells' frame, 2 px round the picture grown by 1.
constexpr uint32_t kBlueFrame = 0x1B90FF;

bool Reddish(uint32_t rgb)
{
    return ((rgb >> 16) & 0xFF) > 200 && ((rgb >> 8) & 0xFF) < 80 && (rgb & 0xFF) < 80;
}

bool Bluish(uint32_t rgb)
{
    return ((rgb >> 16) & 0xFF) < 80 && ((rgb >> 8) & 0xFF) < 80 && (rgb & 0xFF) > 200;
}

// Three photos (red, blue, green) in the edit set, shown by a strip 105 px wide and 200 high in a
// top-level window of the null display.
class PhotoStripTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        glimmora::detail::ResetUserDataFolderForTests();
        m_sync.SetNotice([] { });
        m_sync.SetAskUser([](HWND, const std::u16string&, const std::u16string&, UINT) { return IDYES; });
        for (const auto& [name, colour] : { std::pair { "red.jpg", phototest::kRed },
                 std::pair { "blue.jpg", phototest::kBlue }, std::pair { "green.jpg", phototest::kGreen } }) {
            const std::filesystem::path path = tempDir() / name;
            phototest::WritePhoto(path, 60, 40, colour, colour);
            m_paths.push_back(path.u16string());
        }
        m_sync.AddFiles(m_paths, 0);
        editor::UIInterfaceMgr::EditWindowParts parts;
        parts.window = &m_editWindow;
        editor::UIInterfaceMgr::SetEditWindowParts(parts);

        m_frame = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 105, 200, nullptr, nullptr,
            nullptr, nullptr);
        ASSERT_NE(m_strip.Create(m_frame, { 0, 0, 105, 200 }, WS_CHILD | WS_VISIBLE), nullptr);
        PumpAndPaint();
    }
    void TearDown() override
    {
        m_strip.DestroyWindow();
        DestroyWindow(m_frame);
        PumpAndPaint();
        editor::UIInterfaceMgr::ClearEditWindowParts();
        glimmora::detail::ResetUserDataFolderForTests();
    }

    void Click(int x, int y)
    {
        m_strip.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        m_strip.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        PumpAndPaint();
    }

    void OpenPackage()
    {
        XamlUi::ZipManager::ReleaseInstance();
        ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(GLIMMORA_PACKAGE_DIR u"/GlimmoraApp.zip"));
        CThumbImageCache::GetInstance().Unload();
        CThumbImageCache::GetInstance().Load();
        ASSERT_NE(CThumbImageCache::GetInstance().GetImage(24), nullptr);
        ASSERT_NE(CThumbImageCache::GetInstance().GetImage(26), nullptr);
    }
    // The pixels where a cell shows the edited mark.
    std::vector<uint32_t> MarkPlace(const RECT& cell)
    {
        Gdiplus::Image* mark = CThumbImageCache::GetInstance().GetImage(24);
        // 3 px into the picture, itself 3 px inside the cell.
        const POINT at { cell.left + 6, cell.top + 6 };
        std::vector<uint32_t> pixels;
        for (int y = at.y; y < at.y + static_cast<int>(mark->GetHeight()); ++y)
            for (int x = at.x; x < at.x + static_cast<int>(mark->GetWidth()); ++x)
                pixels.push_back(ShownColour(m_strip, x, y));
        return pixels;
    }
    void Hover(int x, int y)
    {
        // The frame lies at the screen's origin: the pointer is really there, so no leave follows.
        SetCursorPos(x, y);
        m_strip.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        // What the system sends once the pointer rested there.
        m_strip.SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(x, y));
        PumpAndPaint();
    }

    CThumbListSyncMgr m_sync;
    std::vector<std::u16string> m_paths;
    FakeEditWindow m_editWindow;
    HWND m_frame { nullptr };
    CEditToolThumbList m_strip { m_sync };
};

// One column of the shared editing cells, square to the strip's width inside 10-pixel margins
// and 2 px apart; a cell is hit over its picture, the white box 3 px inside it.
TEST_F(PhotoStripTest, TheCellsAreOneColumnOfEditingCellsHitOverTheirPictures)
{
    EXPECT_EQ(StripLayout { 105 }.ItemSize(), 85);
    EXPECT_EQ(StripLayout { 15 }.ItemSize(), 1);
    ASSERT_EQ(m_strip.GetItemCount(), 3);
    const RECT cells[] = { { 10, 10, 95, 95 }, { 10, 97, 95, 182 } };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(m_strip.CellAt(i), nullptr);
        EXPECT_EQ(m_strip.CellAt(i)->GetViewType(), kViewEditTool);
        EXPECT_TRUE(EqualRect(&m_strip.CellAt(i)->GetRect(), &cells[i]));
        RECT inner = cells[i];
        InflateRect(&inner, -3, -3);
        EXPECT_TRUE(EqualRect(&m_strip.CellAt(i)->GetPictureRect(), &inner));
    }
    struct Case {
        int x;
        int y;
        int index;
    };
    const Case cases[] = {
        { 13, 13, 0 },
        { 91, 91, 0 },
        { 12, 50, -1 },
        { 92, 50, -1 },
        { 50, 12, -1 },
        { 50, 96, -1 }, // the gap
        { 50, 99, -1 },
        { 50, 100, 1 },
        { 50, 178, 1 },
        { 50, 179, -1 },
        { 5, 150, -1 }, // the margin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(m_strip.IndexAt({ c.x, c.y }), c.index);
    }
}

TEST_F(PhotoStripTest, ShowsTheSetInOrderAndOpensAClickedPhoto)
{
    EXPECT_EQ(m_strip.GetPaths(), m_paths);
    EXPECT_TRUE(Reddish(ShownColour(m_strip, 52, 52))) << std::hex << ShownColour(m_strip, 52, 52);
    EXPECT_TRUE(Bluish(ShownColour(m_strip, 52, 139))) << std::hex << ShownColour(m_strip, 52, 139);
    EXPECT_EQ(ShownColour(m_strip, 5, 52), 0xEDEDEDu); // the margin shows the ground
    std::vector<std::u16string> selected;
    m_strip.GetSelectedPaths(selected);
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(m_strip.GetSelectedCount(), 0);

    Click(52, 139);
    EXPECT_EQ(m_strip.GetSelectedIndex(), 1);
    EXPECT_EQ(m_editWindow.loaded, std::vector<std::u16string> { u"blue.jpg" });
    EXPECT_EQ(ShownColour(m_strip, 12, 100), kBlueFrame); // round the picture, 3 px in
    EXPECT_EQ(ShownColour(m_strip, 12, 13), 0xFFFFFFu); // not round the first
    Click(52, 96); // the gap between cells
    EXPECT_EQ(m_strip.GetSelectedIndex(), 1);
    EXPECT_EQ(m_editWindow.loaded.size(), 1u);

    // The wheel scrolls by 100 up to the last page (content 279 high, client 200).
    m_strip.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(m_strip.GetScrollOffset(), 79);
    m_strip.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(m_strip.GetScrollOffset(), 0);
}

TEST_F(PhotoStripTest, KeysMoveTheSelectionAndOpenThePhoto)
{
    struct Case {
        WPARAM key;
        int selected;
        size_t opened; // photos opened so far
    };
    const Case cases[] = {
        { VK_DOWN, 0, 1 },
        { VK_DOWN, 1, 2 },
        { VK_END, 2, 3 },
        { VK_DOWN, 2, 3 }, // at the end: stays, nothing opened again
        { VK_UP, 1, 4 },
        { VK_HOME, 0, 5 },
        { VK_UP, 0, 5 },
        { VK_LEFT, 0, 5 }, // not the strip's key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        m_strip.SendMessage(WM_KEYDOWN, c.key, 0);
        EXPECT_EQ(m_strip.GetSelectedIndex(), c.selected);
        EXPECT_EQ(m_editWindow.loaded.size(), c.opened);
    }
    EXPECT_EQ(m_editWindow.loaded.back(), u"red.jpg");
}

TEST_F(PhotoStripTest, AddedPhotosSelectTheFirstAndOpenTheFirstAdded)
{
    Click(52, 139);
    const std::filesystem::path added = tempDir() / "added.jpg";
    phototest::WritePhoto(added, 30, 30, phototest::kRed, phototest::kRed);
    m_sync.AddFiles({ added.u16string() }, 1);
    PumpAndPaint();
    EXPECT_EQ(m_strip.GetPaths().front(), added.u16string());
    EXPECT_EQ(m_strip.GetSelectedIndex(), 0);
    EXPECT_EQ(m_editWindow.loaded.back(), u"added.jpg");
    // Nothing added, nothing opened.
    m_strip.OnFilesAdded({});
    EXPECT_EQ(m_editWindow.loaded.size(), 2u);
}

TEST_F(PhotoStripTest, FollowsEditsModesAndRemovalsOfTheSet)
{
    OpenPackage();
    const std::vector<uint32_t> bare = MarkPlace({ 10, 97, 95, 182 });
    const std::vector<uint32_t> other = MarkPlace({ 10, 10, 95, 95 });
    m_sync.SetState(m_paths[1], kStateModified);
    PumpAndPaint();
    // The edited mark at the picture's top left, 3 px in; none on the unedited photo.
    EXPECT_NE(MarkPlace({ 10, 97, 95, 182 }), bare);
    EXPECT_EQ(MarkPlace({ 10, 10, 95, 95 }), other);
    m_sync.SetState(m_paths[1], kStateNormal);
    PumpAndPaint();
    EXPECT_EQ(MarkPlace({ 10, 97, 95, 182 }), bare);
    m_sync.SetState(m_paths[1], kStateModified);

    // The selected photo is edited: edited-only keeps it selected and opens nothing more.
    Click(52, 139);
    m_sync.SetMode(kModeEditedOnly);
    EXPECT_EQ(m_strip.GetSelectedIndex(), 0);
    EXPECT_EQ(m_editWindow.loaded, std::vector<std::u16string> { u"blue.jpg" });
    m_sync.SetMode(kModeAllPhotos);
    m_editWindow.loaded.clear();

    Click(52, 52);
    m_sync.SetMode(kModeEditedOnly);
    PumpAndPaint();
    EXPECT_EQ(m_strip.GetPaths(), std::vector<std::u16string> { m_paths[1] });
    // The selected photo left the list, so the first one left is selected and opened.
    EXPECT_EQ(m_strip.GetSelectedIndex(), 0);
    EXPECT_EQ(m_editWindow.loaded, (std::vector<std::u16string> { u"red.jpg", u"blue.jpg" }));

    m_sync.SetMode(kModeAllPhotos);
    m_sync.RemoveFiles({ m_paths[0] });
    PumpAndPaint();
    EXPECT_EQ(m_strip.GetPaths(), (std::vector<std::u16string> { m_paths[1], m_paths[2] }));
    EXPECT_TRUE(Bluish(ShownColour(m_strip, 52, 52)));
}

TEST_F(PhotoStripTest, RemovingAPhotoMovesToItsNeighbour)
{
    Click(52, 139);
    m_editWindow.loaded.clear();
    m_strip.RemovePhoto(m_paths[1]); // the middle one: the next takes its place
    PumpAndPaint();
    EXPECT_EQ(m_strip.GetPaths(), (std::vector<std::u16string> { m_paths[0], m_paths[2] }));
    EXPECT_EQ(m_editWindow.loaded, std::vector<std::u16string> { u"green.jpg" });
    EXPECT_EQ(m_editWindow.closed, std::vector<std::u16string> { u"blue.jpg" });
    EXPECT_EQ(m_strip.GetSelectedIndex(), 1);

    m_strip.RemovePhoto(m_paths[2]); // the last one: the one before it
    EXPECT_EQ(m_editWindow.loaded.back(), u"red.jpg");
    EXPECT_EQ(m_strip.GetSelectedIndex(), 0);

    // An edited photo the user keeps stays, and the edit window stays in front.
    std::vector<int> shown;
    editor::UIInterfaceMgr::SetMainAreaSwitcher([&](int id) { shown.push_back(id); });
    m_sync.SetState(m_paths[0], kStateModified);
    m_sync.SetAskUser([](HWND, const std::u16string&, const std::u16string&, UINT) { return IDNO; });
    m_strip.RemovePhoto(m_paths[0]);
    EXPECT_EQ(m_strip.GetPaths(), std::vector<std::u16string> { m_paths[0] });
    EXPECT_TRUE(shown.empty());

    // The last photo gone, the main area shows the photo basket.
    m_strip.RemoveSelectedLater();
    m_sync.SetAskUser([](HWND, const std::u16string&, const std::u16string&, UINT) { return IDYES; });
    PumpAndPaint();
    EXPECT_TRUE(m_strip.GetPaths().empty());
    EXPECT_EQ(shown, std::vector<int> { 0 });
    editor::UIInterfaceMgr::SetMainAreaSwitcher(nullptr);
}

TEST_F(PhotoStripTest, RemovingSeveralPhotosOpensTheFirstLeft)
{
    Click(52, 139);
    m_editWindow.loaded.clear();
    m_strip.RemovePhotos({ m_paths[0], m_paths[2] });
    PumpAndPaint();
    EXPECT_EQ(m_strip.GetPaths(), std::vector<std::u16string> { m_paths[1] });
    EXPECT_EQ(m_editWindow.closed, (std::vector<std::u16string> { u"red.jpg", u"green.jpg" }));
    EXPECT_EQ(m_editWindow.loaded, std::vector<std::u16string> { u"blue.jpg" });
    EXPECT_EQ(m_strip.GetSelectedIndex(), 0);

    // Without the edit window the strip removes nothing.
    editor::UIInterfaceMgr::ClearEditWindowParts();
    m_strip.RemovePhotos({ m_paths[1] });
    m_strip.RemovePhoto(m_paths[1]);
    EXPECT_EQ(m_strip.GetPaths(), std::vector<std::u16string> { m_paths[1] });

    // With it, the last one goes and the main area shows the photo basket.
    std::vector<int> shown;
    editor::UIInterfaceMgr::SetMainAreaSwitcher([&](int id) { shown.push_back(id); });
    editor::UIInterfaceMgr::EditWindowParts parts;
    parts.window = &m_editWindow;
    editor::UIInterfaceMgr::SetEditWindowParts(parts);
    m_strip.RemovePhotos({ m_paths[1] });
    EXPECT_TRUE(m_strip.GetPaths().empty());
    EXPECT_EQ(shown, std::vector<int> { 0 });
    editor::UIInterfaceMgr::SetMainAreaSwitcher(nullptr);
}

TEST(CentreCropTest, TheThumbnailFillsTheAreaCutAboutItsMiddle)
{
    struct Case {
        const char* name;
        int width, height, areaWidth, areaHeight;
        RECT crop;
    };
    const Case cases[] = {
        { "landscape into a square", 160, 120, 100, 100, { 20, 0, 140, 120 } },
        { "portrait into a square", 120, 160, 100, 100, { 0, 20, 120, 140 } },
        { "small landscape into the drag area", 60, 40, 88, 88, { 10, 0, 50, 40 } },
        { "square", 88, 88, 88, 88, { 0, 0, 88, 88 } },
        { "landscape into a wider area", 160, 120, 200, 100, { 0, 20, 160, 100 } },
        { "landscape into a less wide area", 200, 100, 160, 120, { 33, 0, 166, 100 } },
        // Never past the thumbnail: the whole height, the width the area's proportions give.
        { "portrait into a narrower area", 90, 100, 50, 100, { 20, 0, 70, 100 } },
        { "no thumbnail", 0, 40, 88, 88, { 0, 0, 0, 0 } },
        { "one pixel wide", 1, 2, 1, 2, { 0, 0, 1, 2 } },
        { "one pixel high", 2, 1, 2, 1, { 0, 0, 2, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT crop = CentreCrop(c.width, c.height, c.areaWidth, c.areaHeight);
        EXPECT_EQ(crop.left, c.crop.left);
        EXPECT_EQ(crop.top, c.crop.top);
        EXPECT_EQ(crop.right, c.crop.right);
        EXPECT_EQ(crop.bottom, c.crop.bottom);
    }
}

// A strip that does not scroll shows its scroll bar greyed along its right edge, in its right
// margin: the 8 × 12 up arrow at the top, the down arrow at the bottom, the light track between
// (their face 0xDDE0E6, the arrows' marks in the disabled ink, the up mark's tip on top). A strip
// with its own scroll bar draws none.
TEST_F(PhotoStripTest, AStripThatDoesNotScrollShowsItsGreyedScrollBar)
{
    OpenPackage();
    m_strip.Invalidate(FALSE);
    PumpAndPaint();
    constexpr uint32_t kFace = 0xDDE0E6;
    constexpr uint32_t kGround = 0xEDEDED;
    RECT client {};
    m_strip.GetClientRect(&client);
    ASSERT_EQ(client.right, 105);
    ASSERT_EQ(client.bottom, 200);
    // Per row of an arrow: how many of its columns carry the mark.
    const auto markWidths = [&](int top) {
        std::vector<int> widths;
        for (int y = top; y < top + 12; ++y) {
            int marked = 0;
            for (int x = 97; x < 105; ++x)
                marked += ShownColour(m_strip, x, y) != kFace ? 1 : 0;
            if (marked > 0)
                widths.push_back(marked);
        }
        return widths;
    };
    struct Case {
        const char* name;
        int top;
        bool tipOnTop;
    };
    const Case arrows[] = { { "up arrow", 0, true }, { "down arrow", 188, false } };
    for (const Case& c : arrows) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShownColour(m_strip, 97, c.top), kFace);
        EXPECT_EQ(ShownColour(m_strip, 104, c.top + 11), kFace);
        EXPECT_EQ(ShownColour(m_strip, 96, c.top + 6), kGround) << "the bar starts 8 px from the edge";
        const std::vector<int> widths = markWidths(c.top);
        ASSERT_GE(widths.size(), 2u);
        EXPECT_EQ(widths.front() < widths.back(), c.tipOnTop);
    }
    for (int y : { 12, 100, 187 }) {
        SCOPED_TRACE(y);
        for (int x = 97; x < 105; ++x)
            EXPECT_EQ(ShownColour(m_strip, x, y), kFace) << x;
        EXPECT_EQ(ShownColour(m_strip, 96, y), kGround);
    }

    m_strip.ModifyStyle(0, WS_VSCROLL);
    m_strip.Invalidate(FALSE);
    PumpAndPaint();
    m_strip.GetClientRect(&client);
    for (int y : { 0, 100, client.bottom - 1 })
        EXPECT_EQ(ShownColour(m_strip, client.right - 1, y), kGround) << y;
}

TEST_F(PhotoStripTest, TheHoveredCellShowsItsRemoveButtonWhichRemovesThePhoto)
{
    OpenPackage();
    Gdiplus::Image* button = CThumbImageCache::GetInstance().GetImage(26);
    const int frame = static_cast<int>(button->GetWidth()) / 4;
    // At the picture's top right (the picture 3 px inside the cell), 2 px in and 3 px down.
    const RECT close { 92 - 2 - frame, 100 + 3, 92 - 2, 100 + 3 + static_cast<int>(button->GetHeight()) };
    const POINT centre { (close.left + close.right) / 2, (close.top + close.bottom) / 2 };

    auto buttonPixels = [&] {
        std::vector<uint32_t> pixels;
        for (int y = close.top; y < close.bottom; ++y)
            for (int x = close.left; x < close.right; ++x)
                pixels.push_back(ShownColour(m_strip, x, y));
        return pixels;
    };
    const std::vector<uint32_t> bareButton = buttonPixels();
    Hover(52, 52); // over the first cell: the second shows no button
    EXPECT_EQ(m_strip.GetHoverIndex(), 0);
    EXPECT_EQ(buttonPixels(), bareButton);
    Hover(20, 150); // over the second cell, off the button
    EXPECT_EQ(m_strip.GetHoverIndex(), 1);
    const std::vector<uint32_t> shown = buttonPixels();
    EXPECT_NE(shown, bareButton);
    Hover(centre.x, centre.y); // on the button: its lit state
    EXPECT_NE(buttonPixels(), shown);
    const RECT drawn = m_strip.CellAt(1)->GetCloseButton().GetRect();
    EXPECT_TRUE(EqualRect(&drawn, &close));

    m_strip.SendMessage(WM_MOUSELEAVE, 0, 0);
    PumpAndPaint();
    EXPECT_EQ(m_strip.GetHoverIndex(), -1);
    EXPECT_EQ(buttonPixels(), bareButton);

    // A click where the button would be does not remove a photo that shows no button.
    Click(centre.x, centre.y);
    EXPECT_EQ(m_strip.GetPaths().size(), 3u);
    EXPECT_EQ(m_strip.GetSelectedIndex(), 1);
    Click(52, 52);
    m_editWindow.loaded.clear();
    Hover(centre.x, centre.y);
    Click(centre.x, centre.y);
    EXPECT_EQ(m_strip.GetPaths(), (std::vector<std::u16string> { m_paths[0], m_paths[2] }));
    EXPECT_EQ(m_editWindow.closed, std::vector<std::u16string> { u"blue.jpg" });
}

// The collage as its photo list uses it: where each photo was put or taken out.
class FakeLayout : public editor::ILayout {
public:
    std::vector<std::u16string> put;
    std::vector<std::u16string> removed;

    void OpenLayout(const std::vector<std::u16string>&) override { }
    void SetCellLineValue(int) override { }
    void SetBackgroundColor(COLORREF) override { }
    void SetBackgroundSkin(const std::u16string&) override { }
    void SetCellLineWidth(int) override { }
    void SetCellLineFlag(bool) override { }
    void SetCellLineColor(COLORREF) override { }
    void ApplyTemplate(const std::u16string&) override { }
    void ClearCells() override { }
    void PutPhoto(const std::u16string& path) override { put.push_back(std::filesystem::path(path).filename().u16string()); }
    void FillCells(const std::vector<std::u16string>& paths) override
    {
        std::vector<std::u16string> names;
        for (const std::u16string& path : paths)
            names.push_back(std::filesystem::path(path).filename().u16string());
        filled.push_back(names);
    }
    std::vector<std::vector<std::u16string>> filled;
    void RotateSelectedCell(int) override { }
    void SetSelectedCellValue(int) override { }
    void ClearCellAt(POINT) override { }
    void RemovePhoto(const std::u16string& path) override
    {
        removed.push_back(std::filesystem::path(path).filename().u16string());
    }
    bool IsSelectedCellEmpty() override { return true; }
    int GetFilledCellCount() override { return 0; }
    void ExcludeSelectedPhoto() override { }
    void ApplyLayout() override { }
    bool IsLayoutModified() override { return false; }
};

class FakeTools : public editor::IEditToolWnd {
public:
    int mode { kCollageMode };
    void SetCollageMode(int on) override { mode = on; }
    int GetToolMode() override { return mode; }
    void OpenCollage(const std::vector<std::u16string>&) override { }
};

class LayoutListTest : public PhotoStripTest {
protected:
    void SetUp() override
    {
        PhotoStripTest::SetUp();
        editor::UIInterfaceMgr::EditWindowParts parts;
        parts.window = &m_editWindow;
        parts.layout = &m_layout;
        parts.editToolWnd = &m_tools;
        editor::UIInterfaceMgr::SetEditWindowParts(parts);
        ASSERT_NE(m_list.Create(m_frame, { 0, 0, 105, 200 }, WS_CHILD | WS_VISIBLE), nullptr);
        m_strip.ShowWindow(SW_HIDE);
        PumpAndPaint();
    }
    void TearDown() override
    {
        suitelists::SetDragLoopForTests(nullptr);
        m_list.DestroyWindow();
        PhotoStripTest::TearDown();
    }
    void ClickList(int x, int y)
    {
        m_list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        m_list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        PumpAndPaint();
    }
    std::vector<std::u16string> Used() const
    {
        std::vector<std::u16string> names;
        std::vector<std::u16string> paths;
        m_list.GetUsedPaths(paths);
        for (const std::u16string& path : paths)
            names.push_back(std::filesystem::path(path).filename().u16string());
        return names;
    }

    FakeLayout m_layout;
    FakeTools m_tools;
    CLayoutThumbList m_list { m_sync };
};

TEST_F(LayoutListTest, AClickPutsAPhotoInOrTakesItOutAndTheFrameFollowsTheCollage)
{
    EXPECT_EQ(m_list.GetLayoutThumbList(), static_cast<editor::ILayoutThumbList*>(&m_list));
    ClickList(52, 139);
    EXPECT_EQ(m_layout.put, std::vector<std::u16string> { u"blue.jpg" });
    EXPECT_TRUE(Used().empty()); // until the collage says so
    EXPECT_EQ(ShownColour(m_list, 12, 100), 0xFFFFFFu); // pressed, but not framed
    m_list.SetPhotoUsed(m_paths[1], true);
    PumpAndPaint();
    EXPECT_EQ(Used(), std::vector<std::u16string> { u"blue.jpg" });
    EXPECT_EQ(ShownColour(m_list, 12, 100), kBlueFrame); // framed
    EXPECT_TRUE(m_editWindow.loaded.empty()); // the collage list opens nothing for editing

    ClickList(52, 139);
    EXPECT_EQ(m_layout.removed, std::vector<std::u16string> { u"blue.jpg" });
    ClickList(52, 52); // the first photo too
    EXPECT_EQ(m_layout.put, (std::vector<std::u16string> { u"blue.jpg", u"red.jpg" }));
    m_list.SetPhotoUsed(m_paths[1], false);
    EXPECT_TRUE(Used().empty());

    // Its selection is the used photos; a path it does not list marks nothing.
    m_list.SelectIndexes({ 0, 2, 7 }, 1);
    EXPECT_EQ(Used(), (std::vector<std::u16string> { u"red.jpg", u"green.jpg" }));
    EXPECT_EQ(m_list.GetSelectedCount(), 2);
    std::vector<int> indexes;
    m_list.GetSelectedIndexes(indexes);
    EXPECT_EQ(indexes, (std::vector<int> { 0, 2 }));
    m_list.SetPhotoUsed(u"/nowhere.jpg", true);
    EXPECT_EQ(m_list.GetSelectedCount(), 2);
    std::vector<std::u16string> unused;
    m_list.GetUnusedPaths(unused, 50);
    EXPECT_EQ(unused, std::vector<std::u16string> { m_paths[1] });
    unused.clear();
    m_list.GetUnusedPaths(unused, 1);
    EXPECT_TRUE(unused.empty());
    m_list.SetAllPhotosUsed(true);
    EXPECT_EQ(m_list.GetSelectedCount(), 3);
    m_list.SetAllPhotosUsed(false);
    EXPECT_EQ(m_list.GetSelectedCount(), 0);
}

// Filling the collage from the list: the photos at the given places, in the order given (a place
// that lists nothing left out), every mark gone until the collage calls back; from paths, each
// photo marked at once. Without the collage nothing happens.
TEST_F(LayoutListTest, TheCollageIsFilledFromPlacesOrPaths)
{
    m_list.SetPhotoUsed(m_paths[1], true);
    m_list.FillLayoutFromIndexes({ 2, -1, 3, 0 }, 1);
    ASSERT_EQ(m_layout.filled.size(), 1u);
    EXPECT_EQ(m_layout.filled[0], (std::vector<std::u16string> { u"green.jpg", u"red.jpg" }));
    EXPECT_TRUE(Used().empty());
    PumpAndPaint();
    EXPECT_EQ(ShownColour(m_list, 12, 100), 0xFFFFFFu); // the frame went with the mark

    m_list.FillLayoutWithPaths({ m_paths[1], m_paths[2] }, 1);
    ASSERT_EQ(m_layout.filled.size(), 2u);
    EXPECT_EQ(m_layout.filled[1], (std::vector<std::u16string> { u"blue.jpg", u"green.jpg" }));
    EXPECT_EQ(Used(), (std::vector<std::u16string> { u"blue.jpg", u"green.jpg" }));
    // Without clearing first the earlier marks stay.
    m_list.FillLayoutWithPaths({ m_paths[0] }, 0);
    EXPECT_EQ(Used(), (std::vector<std::u16string> { u"red.jpg", u"blue.jpg", u"green.jpg" }));
    m_list.FillLayoutWithPaths({ m_paths[0] }, 1);
    EXPECT_EQ(Used(), std::vector<std::u16string> { u"red.jpg" });

    editor::UIInterfaceMgr::EditWindowParts parts = editor::UIInterfaceMgr::EditParts();
    parts.layout = nullptr;
    editor::UIInterfaceMgr::SetEditWindowParts(parts);
    m_list.FillLayoutFromIndexes({ 1 }, 1);
    m_list.FillLayoutWithPaths({ m_paths[2] }, 1);
    EXPECT_EQ(m_layout.filled.size(), 4u);
    EXPECT_EQ(Used(), std::vector<std::u16string> { u"red.jpg" });
}

TEST_F(LayoutListTest, ReloadsKeepTheMarksOfThePhotosStillListed)
{
    m_list.SetPhotoUsed(m_paths[0], true);
    m_list.SetPhotoUsed(m_paths[2], true);
    const std::filesystem::path added = tempDir() / "added.jpg";
    phototest::WritePhoto(added, 30, 30, phototest::kRed, phototest::kRed);
    // The synchroniser reads its table again after an addition: the list reloads with it.
    m_sync.AddFiles({ added.u16string() }, 1);
    EXPECT_EQ(m_list.GetPaths().size(), 4u);
    EXPECT_EQ(Used(), (std::vector<std::u16string> { u"red.jpg", u"green.jpg" }));
    EXPECT_TRUE(m_layout.put.empty());
    m_sync.RemoveFiles({ m_paths[0] });
    EXPECT_EQ(m_list.GetPaths().size(), 3u);
    EXPECT_EQ(Used(), std::vector<std::u16string> { u"green.jpg" });

    // While the edit tools are shown too: the collage, opened later, finds the set as it is.
    m_tools.mode = editor::IEditToolWnd::kEditMode;
    m_sync.RemoveFiles({ m_paths[2] });
    EXPECT_EQ(m_list.GetPaths().size(), 2u);
    EXPECT_TRUE(Used().empty());
}

TEST_F(LayoutListTest, APressMovedMoreThanTenPixelsDragsThePhotoAndPutsNothing)
{
    int drags = 0;
    std::vector<DWORD> effects;
    DWORD answer = DROPEFFECT_NONE;
    suitelists::SetDragLoopForTests([&](IDataObject*, DWORD ok) -> DWORD {
        ++drags;
        effects.push_back(ok);
        return answer;
    });
    m_list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(52, 52));
    m_list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(62, 62));
    EXPECT_EQ(drags, 0);
    m_list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(63, 52));
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(effects, std::vector<DWORD> { static_cast<DWORD>(DROPEFFECT_COPY) });
    m_list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(63, 52));
    EXPECT_TRUE(m_layout.put.empty());
    // Moved off its cell, a press drags nothing.
    m_list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(52, 52));
    m_list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(52, 96));
    m_list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(52, 96));
    EXPECT_EQ(drags, 1);
    EXPECT_TRUE(m_layout.put.empty());

    // The drag answers what the receiver took; past the last photo nothing is dragged.
    answer = DROPEFFECT_COPY;
    EXPECT_EQ(m_list.DragPhoto(1), static_cast<DWORD>(DROPEFFECT_COPY));
    answer = DROPEFFECT_NONE;
    EXPECT_EQ(m_list.DragPhoto(2), static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(m_list.DragPhoto(3), static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(drags, 3);
}

// The collage list's drag shows the pressed photo's thumbnail filling the drag area.
TEST_F(LayoutListTest, TheDragPictureIsThePhotoFillingTheDragArea)
{
    EXPECT_EQ(m_list.DragImageOf(3).Get(), nullptr);
    EXPECT_EQ(m_list.DragImageOf(-1).Get(), nullptr);
    // A photo that cannot be read has no thumbnail, so no picture.
    const std::filesystem::path broken = tempDir() / "broken.jpg";
    glimmora::test::WriteFile(broken, "not a photo");
    m_sync.AddFiles({ broken.u16string() }, 1);
    PumpAndPaint();
    const std::vector<std::u16string> listed = m_list.GetPaths();
    const auto at = std::find(listed.begin(), listed.end(), broken.u16string());
    ASSERT_NE(at, listed.end());
    EXPECT_EQ(m_list.DragImageOf(static_cast<int>(at - listed.begin())).Get(), nullptr);
    const int first = static_cast<int>(std::find(listed.begin(), listed.end(), m_paths[0]) - listed.begin());
    const GdiObject<HBITMAP> picture = m_list.DragImageOf(first);
    HBITMAP image = picture.Get();
    ASSERT_NE(image, nullptr);
    BITMAP info {};
    GetObjectW(image, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 112);
    EXPECT_EQ(info.bmHeight, 105);
    // Read whole, top row first, as 0x00RRGGBB.
    std::vector<uint32_t> rows(112 * 105);
    BITMAPINFO format {};
    format.bmiHeader = { sizeof(BITMAPINFOHEADER), 112, -105, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
    HDC screen = GetDC(nullptr);
    ASSERT_EQ(GetDIBits(screen, image, 0, 105, rows.data(), &format, DIB_RGB_COLORS), 105);
    ReleaseDC(nullptr, screen);
    const COLORREF key = suitelists::kDragImageKey;
    const uint32_t seeThrough = (GetRValue(key) << 16) | (GetGValue(key) << 8) | GetBValue(key);
    struct Case {
        int x, y;
        bool photo;
    };
    const Case cases[] = {
        { 12, 12, true }, { 99, 99, true }, { 56, 56, true }, { 11, 56, false }, { 100, 56, false },
        { 56, 11, false }, { 56, 100, false }, { 2, 2, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const uint32_t rgb = rows[static_cast<size_t>(c.y * 112 + c.x)] & 0xFFFFFF;
        if (c.photo)
            EXPECT_TRUE(Reddish(rgb));
        else
            EXPECT_EQ(rgb, seeThrough);
    }
}

// Signing out asks about edited cloud photos: the synchroniser asks the image box's list that is
// shown (the strip while editing, the collage list in collage mode), as long as the photo-edit
// window is the main area.
TEST_F(LayoutListTest, EditedCloudPhotosAreFoundInTheImageBoxListShown)
{
    const std::u16string cloud = listtest::WriteCloudPhoto("cloud.jpg", phototest::kBlue).u16string();
    m_sync.AddFiles({ cloud }, 1);
    editor::UIInterfaceMgr::EditWindowParts parts = editor::UIInterfaceMgr::EditParts();
    parts.editToolList = &m_strip;
    parts.layoutList = &m_list;
    editor::UIInterfaceMgr::SetEditWindowParts(parts);
    editor::UIInterfaceMgr::SetCurrentAreaId(editor::UIInterfaceMgr::kEditWindowId);
    const struct {
        const std::u16string& path;
        int state;
        int mode;
        bool found;
    } steps[] = {
        { cloud, 0, editor::IEditToolWnd::kEditMode, false },
        { m_paths[0], 1, editor::IEditToolWnd::kEditMode, false }, // edited, on this computer
        { cloud, 1, editor::IEditToolWnd::kEditMode, true },
        { cloud, 1, editor::IEditToolWnd::kCollageMode, true },
        { cloud, 0, editor::IEditToolWnd::kCollageMode, false },
    };
    for (const auto& step : steps) {
        m_sync.SetState(step.path, step.state);
        m_tools.mode = step.mode;
        EXPECT_EQ(m_sync.HasModifiedCloudPhotos(), step.found) << static_cast<int>(&step - steps);
    }
    m_sync.SetState(cloud, 1);
    EXPECT_EQ(m_strip.GetModifiedCloudCount(), 1);
    EXPECT_EQ(m_list.GetModifiedCloudCount(), 1);
    // The basket shown instead, and none registered: no list to ask.
    editor::UIInterfaceMgr::SetCurrentAreaId(editor::UIInterfaceMgr::kBasketWindowId);
    EXPECT_FALSE(m_sync.HasModifiedCloudPhotos());
    editor::UIInterfaceMgr::SetCurrentAreaId(editor::UIInterfaceMgr::kEditWindowId);
}

// The platform's own drag, from the press's move to the drop: the pressed photo's picture hangs
// under the pointer at the drag's hot spot and follows it.
TEST_F(LayoutListTest, ThePressedPhotosPictureFollowsThePointerThroughTheDrag)
{
    using editor::tools::test::DragScript;
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    SetForegroundWindow(m_frame);
    struct Seen {
        bool shown { false };
        RECT rect {};
        uint32_t middle { 0 };
    };
    std::vector<Seen> seen;
    const auto look = [&] {
        Seen now;
        if (HWND picture = FindWindowW(u"GlimmoraDragPicture", nullptr)) {
            now.shown = IsWindowVisible(picture) != FALSE;
            GetWindowRect(picture, &now.rect);
            now.middle = ShownColour(picture, 56, 56);
        }
        seen.push_back(now);
    };
    user::test::MouseMove(52, 52);
    user::test::MouseButton(VK_LBUTTON, true);
    PumpAndPaint();
    {
        DragScript script({ look, [] { user::test::MouseMove(150, 120); }, look,
            [] { user::test::MouseButton(VK_LBUTTON, false); } });
        // The move past ten pixels starts the drag; its loop runs the script.
        user::test::MouseMove(63, 52);
        PumpAndPaint();
        EXPECT_TRUE(DragScript::Done());
    }
    user::test::ResetInputState();
    PumpAndPaint();
    const POINT hot = suitelists::kDragHotSpot;
    ASSERT_EQ(seen.size(), 2u);
    const POINT pointers[] = { { 63, 52 }, { 150, 120 } };
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(seen[i].shown);
        EXPECT_EQ(seen[i].rect.left, pointers[i].x - hot.x);
        EXPECT_EQ(seen[i].rect.top, pointers[i].y - hot.y);
        EXPECT_EQ(seen[i].rect.right - seen[i].rect.left, 112);
        EXPECT_EQ(seen[i].rect.bottom - seen[i].rect.top, 105);
        EXPECT_TRUE(Reddish(seen[i].middle)) << std::hex << seen[i].middle;
    }
    EXPECT_EQ(FindWindowW(u"GlimmoraDragPicture", nullptr), nullptr) << "gone with the drag";
    EXPECT_TRUE(m_layout.put.empty());
    OleUninitialize();
}

// What a real drag on an X server showed, seen from inside its loop.
struct RealDrag {
    int step { 0 };
    int ticks { 0 };
    bool pictureOver { false }; // the picture's middle on the screen where it belongs
    uint32_t middle { 0 };
    bool pointerWindowSeen { false };
    int pointerWindow[4] {};
    bool released { false };
};
RealDrag* g_realDrag = nullptr;

// Runs in the drag's loop: once the picture is up, takes the pointer to (52, 178), waits for the
// picture's middle (56 px right of and 39 above the pointer's place in it) to show red there on
// the screen, looks at the window under the pointer and lets go.
void CALLBACK RealDragTick(HWND, UINT, UINT_PTR, DWORD)
{
    namespace xd = listtest::xdisplay;
    RealDrag& d = *g_realDrag;
    ++d.ticks;
    const bool late = d.ticks > 1000;
    if (d.step == 0 && FindWindowW(u"GlimmoraDragPicture", nullptr)) {
        xd::MovePointer(52, 178);
        d.step = 1;
    } else if (d.step == 1) {
        d.middle = xd::ScreenColour(52, 139);
        d.pictureOver = Reddish(d.middle);
        if (d.pictureOver || late) {
            int* w = d.pointerWindow;
            d.pointerWindowSeen = xd::WindowUnderPointer(w[0], w[1], w[2], w[3]);
            xd::LeftButton(false);
            d.released = true;
            d.step = 2;
        }
    } else if (d.step == 0 && late) {
        xd::LeftButton(false);
        d.released = true;
        d.step = 2;
    }
}

// On an X server the drag's picture is a window of the server over the list, and the pointer
// goes through it to the window below. Runs where the sdl display is chosen (xvfb-run).
TEST_F(LayoutListTest, OnARealDisplayThePictureShowsOverTheListAndThePointerGoesThroughIt)
{
    namespace xd = listtest::xdisplay;
    if (std::string(user::Backend().Name()) != "sdl" || !xd::Open())
        GTEST_SKIP() << "no real display";
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    const auto waitFor = [](const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            PumpAndPaint();
        }
        return done();
    };
    // The list is on the screen: the blue photo's middle.
    ASSERT_TRUE(waitFor([] { return Bluish(xd::ScreenColour(52, 139)); })) << std::hex << xd::ScreenColour(52, 139);
    RealDrag drag;
    g_realDrag = &drag;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, RealDragTick);
    xd::MovePointer(52, 52);
    xd::LeftButton(true);
    EXPECT_TRUE(waitFor([] {
        POINT at {};
        GetCursorPos(&at);
        return at.x == 52 && at.y == 52 && (GetKeyState(VK_LBUTTON) & 0x8000);
    }));
    xd::MovePointer(63, 52); // past the drag's threshold
    EXPECT_TRUE(waitFor([&] { return drag.step == 2 && !FindWindowW(u"GlimmoraDragPicture", nullptr); }));
    KillTimer(nullptr, timer);
    g_realDrag = nullptr;
    EXPECT_TRUE(drag.pictureOver) << std::hex << drag.middle;
    ASSERT_TRUE(drag.pointerWindowSeen);
    // The frame (0, 0, 105 x 200), not the picture (112 x 105).
    EXPECT_EQ(drag.pointerWindow[0], 0);
    EXPECT_EQ(drag.pointerWindow[1], 0);
    EXPECT_EQ(drag.pointerWindow[2], 105);
    EXPECT_EQ(drag.pointerWindow[3], 200);
    EXPECT_TRUE(waitFor([] { return Bluish(xd::ScreenColour(52, 139)); })) << "the picture went with the drag";
    if (!drag.released)
        xd::LeftButton(false);
    xd::Close();
    OleUninitialize();
}

TEST_F(PhotoStripTest, TheImageBoxGetsTheStripForKindZeroAndTheCollageListForKindOne)
{
    InstallImageBoxLists();
    const editor::ImageBoxListFactory& factory = editor::UIInterfaceMgr::GetImageBoxListFactory();
    ASSERT_TRUE(factory);
    std::unique_ptr<editor::IImageBoxList> strip = factory(editor::IImageBoxList::kEditToolList);
    std::unique_ptr<editor::IImageBoxList> collage = factory(editor::IImageBoxList::kLayoutList);
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(collage, nullptr);
    EXPECT_EQ(strip->GetLayoutThumbList(), nullptr);
    EXPECT_NE(collage->GetLayoutThumbList(), nullptr);
    EXPECT_EQ(factory(2), nullptr);
    strip.reset();
    collage.reset();
    editor::UIInterfaceMgr::SetImageBoxListFactory(nullptr);
    editor::UIInterfaceMgr::SetBasketWindowFactory(nullptr);
    editor::UIInterfaceMgr::SetListCommandHandler(nullptr);
    CThumbListSyncMgr::DestroyInstance();
}

} // namespace

namespace {

// A used photo's cell holds the mark 1, whichever way it was marked, and 0 once taken out.
TEST_F(LayoutListTest, AUsedCellsMarkIsOneWhicheverWayItWasMarked)
{
    const auto marks = [&] {
        std::vector<int> out;
        for (int i = 0; i < 3; ++i)
            if (const auto* cell = dynamic_cast<const CLayoutThumbView*>(m_list.CellAt(i)))
                out.push_back(cell->IsCurrent());
            else
                out.push_back(-1);
        return out;
    };
    m_list.SelectIndexes({ 0, 2 }, 1);
    EXPECT_EQ(marks(), (std::vector<int> { 1, 0, 1 }));
    m_list.SelectIndexes({ 1 }, 0);
    EXPECT_EQ(marks(), (std::vector<int> { 1, 1, 1 }));
    m_list.SelectIndexes({ 1 }, 1);
    EXPECT_EQ(marks(), (std::vector<int> { 0, 1, 0 }));
    m_list.SetPhotoUsed(m_paths[2], true);
    EXPECT_EQ(marks(), (std::vector<int> { 0, 1, 1 }));
    m_list.SetAllPhotosUsed(true);
    EXPECT_EQ(marks(), (std::vector<int> { 1, 1, 1 }));
    m_list.SetAllPhotosUsed(false);
    EXPECT_EQ(marks(), (std::vector<int> { 0, 0, 0 }));
}

} // namespace

namespace {

// The strip keeps one photo selected: the last valid place asked for replaces the one before,
// also at the first place and without clearing first; with no valid place the selection stays
// unless cleared.
TEST_F(PhotoStripTest, TheLastValidPlaceAskedForIsTheOneSelected)
{
    ASSERT_EQ(m_strip.GetItemCount(), 3);
    m_strip.SelectIndexes({ 2 }, 1);
    struct Case {
        const char* name;
        std::vector<int> asked;
        int clearFirst;
        std::vector<int> selected;
    };
    // Each case starts where the one before left the strip.
    const Case cases[] = {
        { "the first place, not cleared first", { 0 }, 0, { 0 } },
        { "the last valid of several", { 1, 7, 2 }, 0, { 2 } },
        { "nothing valid, not cleared", { 7, -1 }, 0, { 2 } },
        { "nothing valid, cleared", { 3 }, 1, {} },
        { "the first place after nothing", { 0 }, 0, { 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_strip.SelectIndexes(c.asked, c.clearFirst), static_cast<int>(c.asked.size()));
        std::vector<int> selected;
        m_strip.GetSelectedIndexes(selected);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(m_strip.GetSelectedCount(), static_cast<int>(c.selected.size()));
    }
}

} // namespace

namespace {

// The strip's one selected photo counts once when edited, not at all otherwise.
TEST_F(PhotoStripTest, TheSelectedEditedPhotoCountsOnce)
{
    m_sync.SetState(m_paths[1], kStateModified);
    struct Case {
        const char* name;
        int selected;
        int modified;
    };
    const Case cases[] = {
        { "the edited photo", 1, 1 },
        { "an unedited one before it", 0, 0 },
        { "an unedited one after it", 2, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_strip.SelectIndexes({ c.selected }, 1);
        EXPECT_EQ(m_strip.GetSelectedModifiedCount(), c.modified);
    }
    m_strip.SelectIndexes({}, 1);
    EXPECT_EQ(m_strip.GetSelectedModifiedCount(), 0) << "nothing selected";
    EXPECT_EQ(m_strip.GetModifiedCloudCount(), 0) << "no photo of the drive's cache";
}

} // namespace
