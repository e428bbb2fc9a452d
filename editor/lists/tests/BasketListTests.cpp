#include "lists/ImageBoxLists.h"
#include "lists/basket/CEditThumbList.h"
#include "lists/basket/CImageListEditWnd.h"
#include "lists/edit/CLayoutThumbList.h"
#include "lists/loader/ThumbnailLoader.h"

#include "CloudCache.h"
#include "FakeEditWindow.h"
#include "LoopbackServer.h"
#include "PhotoFiles.h"
#include "TempEnv.h"
#include "account/AccountSettings.h"
#include "account/CTallyoManager.h"
#include "common/registry/CRegistry.h"
#include "UIInterfaceMgr.h"
#include "WindowPump.h"
#include "usertest.h"
#include "common/files/AppFolders.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/CZPContentBase.h"
#include "content/folders/CZPFolder.h"
#include "suitelists/CThumbView.h"
#include "EditCommandIds.h"
#include "suite/db/EditorDb.h"
#include "suite/db/FavoriteDb.h"
#include "suite/db/MruDb.h"
#include "common/dragdrop/CIDataObject.h"
#include "common/dragdrop/CIDropSource.h"
#include "common/dragdrop/CIDropTarget.h"
#include "gdiplus.h"
#include "lists/basket/ThumbListMenu.h"
#include "menu/CSkinMenu.h"
#include "ole2.h"
#include "oleidl.h"
#include "suitelists/DragOut.h"
#include "userdropfiles.h"
#include "suitelists/CThumbImageCache.h"
#include "winreg.h"
#include "winuseredit.h"
#include "winutf.h"
#include "winuserdlg.h"
#include "xamlui/ZipManager.h"
#include <set>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace suite;

using namespace common;

using namespace skin;

using namespace content;

using namespace suitelists;

using namespace editorlists;
using glimmora::test::PumpAndPaint;
using glimmora::test::ShownColour;

namespace {

struct Told {
    std::vector<std::pair<int, int>> selections; // has selection, state
    std::vector<int> zooms;
    std::vector<std::u16string> names;
    std::vector<int> counts;
};

class Listener : public editor::IEidtThumbListListener, public editor::IEditListFileChangeListener {
public:
    explicit Listener(Told& told) : m_told(told) { }
    void OnZoomWheel(int up) override { m_told.zooms.push_back(up); }
    void OnSelectionChanged(int has, int state) override { m_told.selections.emplace_back(has, state); }
    void OnFileChanged(const std::u16string& path, int, int, unsigned, unsigned, int, int count) override
    {
        m_told.names.push_back(std::filesystem::path(path).filename().u16string());
        m_told.counts.push_back(count);
    }

private:
    Told& m_told;
};

// A solid thumbnail on a photo of the list, as the loader would leave it.
void GiveThumbnail(IZPContentBase* content, int w, int h, COLORREF colour)
{
    auto bitmap = std::make_shared<CZPLeadBitmap>();
    ASSERT_TRUE(bitmap->CreateBlank(w, h, 24));
    HDC dc = bitmap->GetImageDC();
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all { 0, 0, w, h };
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    bitmap->ReleaseImageDC(dc);
    int32_t size = 1, ignored = 0, state = 1;
    content->SetThumbnail(bitmap, size, ignored, state);
    if (auto* photo = dynamic_cast<CZPPhotoContent*>(content)) {
        int32_t sw = w, sh = h, bits = 24, pages = 1;
        photo->SetImageInfo(sw, sh, bits, pages);
    }
}

bool NearShown(uint32_t rgb, COLORREF colour)
{
    const int r = static_cast<int>((rgb >> 16) & 0xFF), g = static_cast<int>((rgb >> 8) & 0xFF),
              b = static_cast<int>(rgb & 0xFF);
    return std::abs(r - GetRValue(colour)) < 40 && std::abs(g - GetGValue(colour)) < 40
        && std::abs(b - GetBValue(colour)) < 40;
}

// Three photos (red, blue, green) in the edit set, shown by the basket list 400 × 150 in a
// top-level window of the null display, cells of 103 px.
class BasketListTest : public glimmora::test::TempEnvTest {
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
            m_colours.push_back(colour);
        }
        m_sync.AddFiles(m_paths, 0);
        m_frame = CreateWindowExW(
            0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 150, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_list.CreateList(m_frame, { 0, 0, 400, 150 }, 1), nullptr);
        // The list fills its whole client area in this test: no bar takes part of it.
        m_list.ModifyStyle(WS_VSCROLL, 0);
        m_list.SetWindowPos(nullptr, 0, 0, 400, 150, SWP_NOZORDER | SWP_FRAMECHANGED);
        m_list.SetItemSize(103, 103);
        m_list.AddThumbListListener(&m_listener);
        m_list.AddFileChangeListener(&m_listener);
        m_list.SetCommandSink([this](int id) { m_commands.push_back(id); });
        Load();
    }
    void TearDown() override
    {
        m_list.DestroyWindow();
        DestroyWindow(m_frame);
        PumpAndPaint();
        glimmora::detail::ResetUserDataFolderForTests();
    }
    void Load()
    {
        m_list.LoadFolder();
        CZPFolder* folder = m_list.GetCurrentFolder();
        ASSERT_NE(folder, nullptr);
        for (int i = 0; i < folder->GetCount(); ++i) {
            const std::u16string path = m_list.PathAt(i);
            for (size_t p = 0; p < m_paths.size(); ++p)
                if (m_paths[p] == path)
                    GiveThumbnail(folder->GetAt(i).Get(), 60, 40, m_colours[p]);
        }
        m_list.Invalidate(FALSE);
        PumpAndPaint();
    }
    std::vector<std::u16string> Listed() const
    {
        std::vector<std::u16string> names;
        for (int i = 0; i < m_list.GetItemCount(); ++i)
            names.push_back(std::filesystem::path(m_list.PathAt(i)).filename().u16string());
        return names;
    }
    POINT CentreOf(int index) const
    {
        const RECT r = m_list.GetFolderView()->GetItem(index)->GetPictureRect();
        return { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
    }
    void Press(POINT p, WPARAM keys = MK_LBUTTON)
    {
        m_list.SendMessage(WM_LBUTTONDOWN, keys, MAKELPARAM(p.x, p.y));
        m_list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        PumpAndPaint();
    }

    CThumbListSyncMgr m_sync;
    std::vector<std::u16string> m_paths;
    std::vector<COLORREF> m_colours;
    HWND m_frame { nullptr };
    CEditThumbList m_list { m_sync };
    Told m_told;
    Listener m_listener { m_told };
    std::vector<int> m_commands;
};

TEST_F(BasketListTest, ShowsTheSetAsCellsOnTheBasketGround)
{
    EXPECT_EQ(Listed(), (std::vector<std::u16string> { u"red.jpg", u"blue.jpg", u"green.jpg" }));
    // Margins 30 and 10, cells 103 wide and 103 + 22 high, 5 px apart: three in a row.
    const RECT first = m_list.GetFolderView()->GetItem(0)->GetRect();
    const RECT third = m_list.GetFolderView()->GetItem(2)->GetRect();
    EXPECT_EQ(first.left, 30);
    EXPECT_EQ(first.top, 10);
    EXPECT_EQ(first.right, 133);
    EXPECT_EQ(first.bottom, 135);
    EXPECT_EQ(third.left, 246);
    EXPECT_EQ(m_list.GetContentHeight(), 155);

    EXPECT_EQ(ShownColour(m_list, 10, 60), 0xBABABAu);
    for (int i = 0; i < 3; ++i) {
        const POINT c = CentreOf(i);
        SCOPED_TRACE(i);
        EXPECT_TRUE(NearShown(ShownColour(m_list, c.x, c.y), m_colours[static_cast<size_t>(i)]))
            << std::hex << ShownColour(m_list, c.x, c.y);
    }
}

TEST_F(BasketListTest, EachCellWritesItsNameUnderThePicture)
{
    XamlUi::ZipManager::ReleaseInstance();
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(GLIMMORA_PACKAGE_DIR u"/GlimmoraApp.zip"));
    CThumbImageCache::GetInstance().Unload();
    m_list.Invalidate(FALSE);
    PumpAndPaint();
    // The name row under the picture.
    const RECT name = m_list.GetFolderView()->GetItem(0)->GetNameRect();
    ASSERT_GT(name.bottom, name.top);
    int written = 0;
    for (int y = name.top; y < name.bottom + 6; ++y)
        for (int x = name.left; x < name.right; ++x)
            written += ShownColour(m_list, x, y) != 0xBABABAu;
    EXPECT_GT(written, 20);
}

TEST_F(BasketListTest, AnEmptyBasketShowsItsPictureAndShadowsEdgeTheList)
{
    XamlUi::ZipManager::ReleaseInstance();
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(GLIMMORA_PACKAGE_DIR u"/GlimmoraApp.zip"));
    CThumbImageCache::GetInstance().Unload();
    m_list.Invalidate(FALSE);
    PumpAndPaint();
    // Six-pixel shadows along the top and the bottom edge, over the margins too.
    struct Edge {
        const char* name;
        int y;
        bool shaded;
    } edges[] {
        { "top row", 0, true },
        { "last top shadow row", 5, true },
        { "under the top shadow", 6, false },
        { "over the bottom shadow", 143, false },
        { "first bottom shadow row", 144, true },
        { "bottom row", 149, true },
    };
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.name);
        for (int x : { 0, 10, 200 })
            EXPECT_EQ(ShownColour(m_list, x, e.y) != 0xBABABAu, e.shaded) << x;
    }

    m_sync.RemoveAll();
    PumpAndPaint();
    ASSERT_TRUE(Listed().empty());
    Gdiplus::Image* picture = CThumbImageCache::GetInstance().GetImage(25);
    ASSERT_NE(picture, nullptr);
    const int w = static_cast<int>(picture->GetWidth()), h = static_cast<int>(picture->GetHeight());
    // Centred in the area the list lays its cells out in.
    const RECT area = m_list.GetFolderView()->GetViewRect();
    const int cx = area.left + (area.right - area.left) / 2, cy = area.top + (area.bottom - area.top) / 2;
    const RECT box { cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h };
    int drawn = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            drawn += ShownColour(m_list, x, y) != 0xBABABAu;
    EXPECT_GT(drawn, w * h / 10);
    // Centred: nothing around it.
    for (int x = box.left - 2; x < box.right + 2; ++x) {
        EXPECT_EQ(ShownColour(m_list, x, box.top - 2), 0xBABABAu) << x;
        EXPECT_EQ(ShownColour(m_list, x, box.bottom + 1), 0xBABABAu) << x;
    }
    for (int y = box.top; y < box.bottom; ++y) {
        EXPECT_EQ(ShownColour(m_list, box.left - 2, y), 0xBABABAu) << y;
        EXPECT_EQ(ShownColour(m_list, box.right + 1, y), 0xBABABAu) << y;
    }
}

TEST_F(BasketListTest, ClickSelectsAndTellsTheToolbars)
{
    Press(CentreOf(1));
    std::vector<std::u16string> selected;
    m_list.GetSelectedPaths(selected);
    EXPECT_EQ(selected, std::vector<std::u16string> { m_paths[1] });
    ASSERT_FALSE(m_told.names.empty());
    EXPECT_EQ(m_told.names.back(), u"blue.jpg");
    EXPECT_EQ(m_told.counts.back(), 1);
    ASSERT_FALSE(m_told.selections.empty());
    EXPECT_EQ(m_told.selections.back(), std::make_pair(1, 0));

    // A press on a photo of a multiple selection keeps the selection until the button is up.
    m_list.SelectIndexes({ 1, 2 }, 1);
    const POINT third = CentreOf(2);
    m_list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(third.x, third.y));
    EXPECT_EQ(m_list.GetSelectedCount(), 2);
    EXPECT_EQ(m_told.counts.back(), 2);
    m_list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(third.x, third.y));
    PumpAndPaint();
    selected.clear();
    m_list.GetSelectedPaths(selected);
    EXPECT_EQ(selected, std::vector<std::u16string> { m_paths[2] });

    // A press between the cells clears the selection and says so.
    m_told = {};
    Press({ 10, 60 });
    EXPECT_EQ(m_list.GetSelectedCount(), 0);
    ASSERT_FALSE(m_told.selections.empty());
    EXPECT_EQ(m_told.selections.back(), std::make_pair(0, 0));
    ASSERT_FALSE(m_told.names.empty());
    EXPECT_EQ(m_told.names.back(), u"");

    // A double click without a selection runs nothing; with one, the edit command.
    m_list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 60));
    EXPECT_TRUE(m_commands.empty());
    Press(CentreOf(0));
    m_list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(CentreOf(0).x, CentreOf(0).y));
    EXPECT_EQ(m_commands, std::vector<int> { CEditThumbList::kEditEachCommand });
}

TEST_F(BasketListTest, WheelScrollsAndCtrlWheelZooms)
{
    m_list.ModifyStyle(0, WS_VSCROLL);
    // Content 155 high in 150: one notch down stops at the last page, up goes back to 0.
    m_list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(m_list.GetScrollPosition(), m_list.GetContentHeight() - 150);
    m_list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(m_list.GetScrollPosition(), 0);

    m_list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), 0);
    m_list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(m_told.zooms, (std::vector<int> { 1, 0 }));
    EXPECT_EQ(m_list.GetScrollPosition(), 0); // zooming does not scroll

    // Without WS_VSCROLL the wheel does nothing.
    m_list.ModifyStyle(WS_VSCROLL, 0);
    m_list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(m_list.GetScrollPosition(), 0);
}

TEST_F(BasketListTest, FollowsTheSynchroniser)
{
    Press(CentreOf(2));
    m_sync.SetState(m_paths[1], kStateModified);
    EXPECT_EQ(m_list.GetSelectedModifiedCount(), 0);
    m_sync.SetMode(kModeEditedOnly);
    EXPECT_EQ(Listed(), std::vector<std::u16string> { u"blue.jpg" });
    // The selected photo left the list: the first one listed is selected.
    EXPECT_EQ(m_list.GetFirstSelectedIndex(), 0);
    EXPECT_EQ(m_list.GetSelectedModifiedCount(), 1);

    m_sync.SetMode(kModeAllPhotos);
    EXPECT_EQ(Listed().size(), 3u);
    m_sync.RemoveFiles({ m_paths[0] });
    EXPECT_EQ(Listed(), (std::vector<std::u16string> { u"blue.jpg", u"green.jpg" }));

    // A photo whose file is gone is not shown, but stays in the set.
    std::filesystem::remove(std::filesystem::path(m_paths[2]));
    m_sync.SyncWithDb(1);
    EXPECT_EQ(Listed(), std::vector<std::u16string> { u"blue.jpg" });
    std::vector<std::u16string> all;
    m_sync.GetAllPaths(all);
    EXPECT_EQ(all.size(), 2u);

    m_sync.RemoveAll();
    EXPECT_EQ(m_list.GetItemCount(), 0);
}

TEST_F(BasketListTest, SelectsByIndexesAndPaths)
{
    EXPECT_EQ(m_list.SelectIndexes({ 0, 2, 7, -1 }, 1), 4);
    std::vector<int> indexes;
    m_list.GetSelectedIndexes(indexes);
    EXPECT_EQ(indexes, (std::vector<int> { 0, 2 }));
    EXPECT_EQ(m_list.SelectPaths({ m_paths[1], u"/nowhere.jpg" }, 1), 2);
    indexes.clear();
    m_list.GetSelectedIndexes(indexes);
    EXPECT_EQ(indexes, std::vector<int> { 1 });
    EXPECT_EQ(m_list.GetNextSelectedIndex(1), -1);
    EXPECT_EQ(m_list.GetNextSelectedIndex(-1), 1);
    EXPECT_EQ(m_list.GetNextSelectedIndex(2), -1); // the index after the last is out of range
}

// The whole screen: the list in its window with the toolbars, the size buttons and the actions.
// A photo under the data folder's "Stovia" (the cloud drive's cache), reached directly or through
// a link, is a cloud photo; the count is of the cloud photos that are also edited.
TEST_F(BasketListTest, EditedPhotosOfTheCloudDrivesCacheAreCounted)
{
    namespace fs = std::filesystem;
    const std::u16string sea = listtest::WriteCloudPhoto("sea.jpg", phototest::kBlue).u16string();
    fs::create_symlink(listtest::WriteCloudPhoto("hill.jpg", phototest::kGreen), tempDir() / "link.jpg");
    const std::u16string link = (tempDir() / "link.jpg").u16string();
    // Beside the cache, not in it, though its name begins the same.
    const fs::path beside = fs::path(GetUserDataFolder()) / "Stovia2";
    fs::create_directories(beside);
    phototest::WritePhoto(beside / "near.jpg", 60, 40, phototest::kRed, phototest::kRed);
    const std::u16string near = (beside / "near.jpg").u16string();
    m_sync.AddFiles({ sea, link, near }, 0);
    Load();
    ASSERT_EQ(m_list.GetItemCount(), 6);
    EXPECT_EQ(m_list.GetModifiedCloudCount(), 0);
    const struct {
        std::u16string path;
        int state;
        int count;
    } steps[] = {
        { sea, 1, 1 },
        { m_paths[0], 1, 1 }, // edited, but on this computer
        { near, 1, 1 },
        { link, 1, 2 },
        { sea, 0, 1 },
        { link, 0, 0 },
    };
    for (const auto& step : steps) {
        m_sync.SetState(step.path, step.state);
        EXPECT_EQ(m_list.GetModifiedCloudCount(), step.count) << static_cast<int>(&step - steps);
    }
}

// A cloud photo's name line starts with the cloud badge: the line, centred under the cell, widens
// by the badge and its 3-pixel gap, so the same name ends further right than a local photo's.
TEST_F(BasketListTest, ACloudPhotosNameCarriesTheCloudBadge)
{
    XamlUi::ZipManager::ReleaseInstance();
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(GLIMMORA_PACKAGE_DIR u"/GlimmoraApp.zip"));
    CThumbImageCache::GetInstance().Unload();
    CThumbImageCache::GetInstance().Load();
    Gdiplus::Image* badge = CThumbImageCache::GetInstance().GetImage(CThumbImageCache::kCloudBig);
    ASSERT_NE(badge, nullptr);
    const std::u16string cloud = listtest::WriteCloudPhoto("same.jpg", phototest::kBlue).u16string();
    std::filesystem::create_directories(tempDir() / "here");
    phototest::WritePhoto(tempDir() / "here" / "same.jpg", 30, 20, phototest::kRed, phototest::kRed);
    const std::u16string local = (tempDir() / "here" / "same.jpg").u16string();
    m_sync.RemoveFiles(m_paths);
    m_sync.AddFiles({ cloud, local }, 0);
    Load();
    ASSERT_EQ(m_list.PathAt(0), cloud);
    ASSERT_EQ(m_list.PathAt(1), local);
    // The first and last columns of the name line drawn on the list's ground, from the row's left;
    // the list's shadows (its first and last 6 rows) are no part of it.
    RECT client {};
    m_list.GetClientRect(&client);
    const auto drawn = [&](int index) {
        const RECT name = m_list.GetFolderView()->GetItem(index)->GetNameRect();
        const int above = std::max<int>(name.top, client.top + 6);
        const int below = std::min<int>(name.bottom + 6, client.bottom - 6);
        int first = -1, last = -1;
        for (int x = name.left; x < name.right; ++x)
            for (int y = above; y < below; ++y)
                if (ShownColour(m_list, x, y) != 0xBABABAu) {
                    first = first < 0 ? x - name.left : first;
                    last = x - name.left;
                }
        return std::pair { first, last };
    };
    const auto [cloudFirst, cloudLast] = drawn(0);
    const auto [localFirst, localLast] = drawn(1);
    ASSERT_GE(localFirst, 0);
    EXPECT_LT(cloudFirst, localFirst);
    // Half of the 24-pixel badge and its gap, give or take the centring's rounding.
    ASSERT_EQ(badge->GetWidth(), 24u);
    EXPECT_NEAR(cloudLast - localLast, 13, 1);
}

class BasketScreenTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        glimmora::detail::ResetUserDataFolderForTests();
        m_sync.SetNotice([] { });
        m_sync.SetAskUser([](HWND, const std::u16string&, const std::u16string&, UINT) { return IDYES; });
        for (const char* name : { "a.jpg", "b.jpg" }) {
            const std::filesystem::path path = tempDir() / name;
            phototest::WritePhoto(path, 30, 20, phototest::kRed, phototest::kRed);
            m_paths.push_back(path.u16string());
        }
        m_sync.AddFiles(m_paths, 0);
        m_frame = CreateWindowExW(
            0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 500, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_screen.Create(m_frame, { 0, 0, 800, 500 }, WS_CHILD | WS_VISIBLE), nullptr);
        PumpAndPaint();
    }
    void TearDown() override
    {
        m_screen.DestroyWindow();
        DestroyWindow(m_frame);
        PumpAndPaint();
        editor::UIInterfaceMgr::SetCurrentAreaId(editor::UIInterfaceMgr::kEditWindowId);
        // The screen's list took the process's loader, which lives until the program ends.
        DestroyThumbnailLoader();
        glimmora::detail::ResetUserDataFolderForTests();
    }

    CThumbListSyncMgr m_sync;
    std::vector<std::u16string> m_paths;
    HWND m_frame { nullptr };
    CImageListEditWnd m_screen { m_sync };
};

// The mode button writes its mode in the bar's bold face, which the button keeps as its own.
TEST_F(BasketScreenTest, TheModeButtonWritesItsModeInBold)
{
    // A screen made once the package, with the button's picture, is open.
    XamlUi::ZipManager::ReleaseInstance();
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(GLIMMORA_PACKAGE_DIR u"/GlimmoraApp.zip"));
    CImageListEditWnd screen { m_sync };
    ASSERT_NE(screen.Create(m_frame, { 0, 0, 800, 500 }, WS_CHILD | WS_VISIBLE), nullptr);
    PumpAndPaint();
    CImageListTopToolbar& top = screen.GetImageListWnd().GetTopToolbar();
    const HWND mode = top.GetModeButton();
    ASSERT_NE(mode, nullptr);
    const auto bold = reinterpret_cast<HFONT>(SendMessageW(mode, WM_GETFONT, 0, 0));
    ASSERT_NE(bold, nullptr);
    LOGFONTW face {};
    ASSERT_EQ(GetObjectW(bold, sizeof face, &face), static_cast<int>(sizeof face));
    EXPECT_EQ(face.lfWeight, FW_BOLD);

    RECT c {};
    GetClientRect(mode, &c);
    ASSERT_GT(c.right, 0);
    const auto shown = [&] {
        InvalidateRect(mode, nullptr, FALSE);
        PumpAndPaint();
        std::vector<uint32_t> pixels;
        for (int y = 0; y < c.bottom; ++y)
            for (int x = 0; x < c.right; ++x)
                pixels.push_back(ShownColour(mode, x, y));
        return pixels;
    };
    const auto differing = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i)
            n += a[i] != b[i];
        return n;
    };
    const std::vector<uint32_t> inBold = shown();
    SetWindowTextW(mode, u"");
    const std::vector<uint32_t> bare = shown();
    top.ShowMode(kModeAllPhotos);
    EXPECT_EQ(shown(), inBold);
    face.lfWeight = FW_NORMAL;
    HFONT regular = CreateFontIndirectW(&face);
    SendMessageW(mode, WM_SETFONT, reinterpret_cast<WPARAM>(regular), TRUE);
    const std::vector<uint32_t> inRegular = shown();
    const int boldInk = differing(inBold, bare);
    const int regularInk = differing(inRegular, bare);
    EXPECT_GT(regularInk, 20) << "no text drawn";
    EXPECT_GT(boldInk, regularInk + regularInk / 10) << boldInk << " against " << regularInk;
    SendMessageW(mode, WM_SETFONT, reinterpret_cast<WPARAM>(bold), FALSE);
    DeleteObject(regular);
    screen.DestroyWindow();
}

TEST_F(BasketScreenTest, ShowsTheSetAndStepsTheThumbnailSize)
{
    EXPECT_EQ(editor::UIInterfaceMgr::GetCurrentAreaId(), editor::UIInterfaceMgr::kBasketWindowId);
    EXPECT_EQ(CImageListEditWnd::Current(), &m_screen);
    CEditThumbList& list = m_screen.GetImageListWnd().GetThumbList();
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(m_screen.GetBaseThumbList(), &list);

    CImageListEditToolbar& toolbar = m_screen.GetEditToolbar();
    EXPECT_EQ(toolbar.GetThumbSize(), 150); // nothing saved yet
    EXPECT_EQ(list.GetItemSize().cx, 150);
    struct Case {
        int from;
        bool up;
        int to;
    };
    const Case cases[] = {
        { 265, true, 265 },
        { 103, false, 103 },
        { 132, false, 103 },
        { 136, false, 130 },
        { 150, true, 170 },
        { 149, true, 150 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        toolbar.SetThumbSize(c.from);
        toolbar.SendMessage(WM_COMMAND, MAKEWPARAM(c.up ? CImageListEditToolbar::kEnlargeButton
                                                        : CImageListEditToolbar::kShrinkButton,
                                            0),
            0);
        EXPECT_EQ(toolbar.GetThumbSize(), c.to);
        EXPECT_EQ(list.GetItemSize().cx, c.to);
        EXPECT_EQ(list.GetItemSize().cy, c.to);
    }
    // Ctrl+wheel over the list steps the size too.
    toolbar.SetThumbSize(150);
    list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), 0);
    EXPECT_EQ(toolbar.GetThumbSize(), 170);

    // The upload panel: shown from a report on, cleared by 100.
    EXPECT_EQ(toolbar.GetUploadProgress(), -1);
    toolbar.ShowUploadProgress(40, u"a.jpg");
    EXPECT_EQ(toolbar.GetUploadProgress(), 40);
    toolbar.ShowUploadProgress(100, u"a.jpg");
    EXPECT_EQ(toolbar.GetUploadProgress(), -1);
}

// An upload's reports, told on its own thread, reach the screen's panel: the track (195 px from
// 20 px into the centred 235-px panel, its pieces 6 px high from 25 px above the toolbar's
// bottom) fills to the percentage, and the panel goes once the upload ended, on the drive or
// stopped short.
TEST_F(BasketScreenTest, TheUploadPanelFollowsAnUploadsReportsFromItsThread)
{
    XamlUi::ZipManager::ReleaseInstance();
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(GLIMMORA_PACKAGE_DIR u"/GlimmoraApp.zip"));
    const std::u16string folder = u"/Assets/Images/editor/editwnd/Stovia/";
    CImage* onMiddle = XamlUi::ZipManager::GetInstance()->GetCImage(folder + u"img_btm_progress_on_m_01.png");
    CImage* offMiddle = XamlUi::ZipManager::GetInstance()->GetCImage(folder + u"img_btm_progress_off_m_01.png");
    ASSERT_TRUE(onMiddle && offMiddle);
    const auto rgb = [](COLORREF c) { return (uint32_t(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c); };
    const uint32_t on = rgb(onMiddle->GetPixel(0, 3));
    const uint32_t off = rgb(offMiddle->GetPixel(0, 3));
    ASSERT_NE(on, off);

    CImageListEditToolbar& toolbar = m_screen.GetEditToolbar();
    toolbar.Invalidate(FALSE);
    PumpAndPaint();
    RECT c {};
    toolbar.GetClientRect(&c);
    const int x0 = (c.right - 235) / 2;
    const int barY = c.bottom - 22;
    const auto bar = [&](int x) { return ShownColour(toolbar, x, barY); };
    const int probes[] = { 24, 97, 98, 116, 117, 211, 212, 213 };
    std::vector<uint32_t> ground;
    for (int x : probes)
        ground.push_back(bar(x0 + x));
    const auto noPanel = [&] {
        for (size_t i = 0; i < ground.size(); ++i)
            if (bar(x0 + probes[i]) != ground[i])
                return false;
        return true;
    };
    const std::u16string photo = u"/data/Stovia/kim/Org/Stovia/바다.jpg";
    const auto tell = [&](int state, int64_t total, int64_t sent) {
        std::thread upload([&] { UploadProgressRelay::Instance().OnUploadProgress(state, photo, total, sent); });
        upload.join();
        PumpAndPaint();
    };
    struct Step {
        const char* what;
        int state;
        int64_t total;
        int64_t sent;
        int progress; // -1: no panel
        int filledTo; // the track's last filled x past x0
    };
    const Step steps[] = {
        { "nothing sent yet", 0, 1000, 0, -1, 0 },
        { "40 %: 78 px of 195", 0, 1000, 400, 40, 97 },
        { "all sent", 0, 1000, 1000, -1, 0 },
        { "on the drive", 2, 1000, 1000, -1, 0 },
        { "a second photo at half: 97 px", 0, 1000, 500, 50, 116 },
        { "99 %: the right piece closes the filled part", 0, 1000, 990, 99, 212 },
        { "stopped short", 1, 1000, 990, -1, 0 },
        { "a total of 0", 0, 0, 0, -1, 0 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        tell(step.state, step.total, step.sent);
        EXPECT_EQ(toolbar.GetUploadProgress(), step.progress);
        if (step.progress < 0) {
            EXPECT_TRUE(noPanel()) << std::hex << bar(x0 + 24);
            continue;
        }
        EXPECT_EQ(bar(x0 + 24), on) << std::hex << bar(x0 + 24);
        EXPECT_EQ(bar(x0 + step.filledTo), on) << std::hex << bar(x0 + step.filledTo);
        EXPECT_NE(bar(x0 + step.filledTo + 1), on) << std::hex << bar(x0 + step.filledTo + 1);
        if (step.filledTo < 200) {
            EXPECT_EQ(bar(x0 + step.filledTo + 1), off) << std::hex << bar(x0 + step.filledTo + 1);
            EXPECT_EQ(bar(x0 + 211), off) << std::hex << bar(x0 + 211);
        }
    }
    // 1 %: 1 px of 195, only the filled left piece's first column; past it the empty track.
    CImage* offLeft = XamlUi::ZipManager::GetInstance()->GetCImage(folder + u"img_btm_progress_off_l_01.png");
    ASSERT_NE(offLeft, nullptr);
    tell(0, 1000, 10);
    EXPECT_EQ(toolbar.GetUploadProgress(), 1);
    EXPECT_EQ(toolbar.GetUploadName(), u"바다.jpg");
    EXPECT_EQ(bar(x0 + 21), rgb(offLeft->GetPixel(1, 3))) << std::hex << bar(x0 + 21);
    EXPECT_EQ(bar(x0 + 22), rgb(offLeft->GetPixel(2, 3))) << std::hex << bar(x0 + 22);
    EXPECT_EQ(bar(x0 + 24), off);
    tell(1, 1000, 10);
    EXPECT_TRUE(noPanel());
    // Shown at 0 % (before a report fills any of it): the whole track empty.
    toolbar.ShowUploadProgress(0, u"바다.jpg");
    PumpAndPaint();
    EXPECT_EQ(bar(x0 + 24), off);
    EXPECT_EQ(bar(x0 + 116), off);
    toolbar.ShowUploadProgress(100, u"");
    toolbar.Invalidate(FALSE);
    PumpAndPaint();
    EXPECT_TRUE(noPanel());
    // The bar's top edge: one black row over the ground.
    EXPECT_EQ(ShownColour(toolbar, c.right / 2, 0), 0x000000u);
    EXPECT_NE(ShownColour(toolbar, c.right / 2, 1), 0x000000u);

    // Without a screen the reports go nowhere, and none waits for the next one.
    UploadProgressRelay::Instance().SetTarget(nullptr);
    tell(0, 1000, 300);
    EXPECT_TRUE(UploadProgressRelay::Instance().Take().empty());
    UploadProgressRelay::Instance().SetTarget(m_screen.m_hWnd);
    EXPECT_EQ(toolbar.GetUploadProgress(), -1);
}

TEST_F(BasketScreenTest, TheLoaderGivesTheListsPhotosTheirThumbnails)
{
    CZPCacheManager* loader = GetThumbnailLoader();
    ASSERT_NE(loader, nullptr);
    ASSERT_TRUE(loader->WaitUntilIdle(30000));
    PumpAndPaint();
    CZPFolder* folder = m_screen.GetImageListWnd().GetThumbList().GetCurrentFolder();
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        int32_t large = 1, small = 0;
        EXPECT_TRUE(folder->GetAt(i)->HasThumbnail(small));
        EXPECT_TRUE(folder->GetAt(i)->HasThumbnail(large));
    }
    // The arrived thumbnails were posted to the list, which drew them.
    CEditThumbList& list = m_screen.GetImageListWnd().GetThumbList();
    list.Invalidate(FALSE);
    PumpAndPaint();
    const RECT picture = list.GetFolderView()->GetItem(0)->GetPictureRect();
    ASSERT_GT(picture.right - picture.left, 0);
    EXPECT_TRUE(NearShown(ShownColour(list, (picture.left + picture.right) / 2, (picture.top + picture.bottom) / 2),
        phototest::kRed));
}

TEST_F(BasketScreenTest, AScreenMadeInAHiddenWindowStillAsksForThumbnails)
{
    // As at the program's start: the main window is shown after the screen was made in it.
    DestroyThumbnailLoader();
    HWND hidden = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 800, 500, nullptr, nullptr, nullptr, nullptr);
    {
        CImageListEditWnd screen { m_sync };
        ASSERT_NE(screen.Create(hidden, { 0, 0, 800, 500 }, WS_CHILD | WS_VISIBLE), nullptr);
        ShowWindow(hidden, SW_SHOW);
        CZPCacheManager* loader = GetThumbnailLoader();
        ASSERT_NE(loader, nullptr);
        ASSERT_TRUE(loader->WaitUntilIdle(30000));
        CZPFolder* folder = screen.GetImageListWnd().GetThumbList().GetCurrentFolder();
        ASSERT_NE(folder, nullptr);
        ASSERT_EQ(folder->GetCount(), 2);
        int32_t large = 1;
        EXPECT_TRUE(folder->GetAt(0)->HasThumbnail(large));
        screen.DestroyWindow();
    }
    DestroyWindow(hidden);
    PumpAndPaint();
}

TEST_F(BasketScreenTest, AddRefusesLayeredPhotosAndExcludeRemovesTheSelection)
{
    CImageListBottomToolbar& bottom = m_screen.GetImageListWnd().GetBottomToolbar();
    const std::filesystem::path added = tempDir() / "c.jpg";
    phototest::WritePhoto(added, 30, 20, phototest::kBlue, phototest::kBlue);
    std::vector<std::u16string> notices;
    bottom.SetChooseFiles([&](HWND, const std::u16string&) {
        return std::vector<std::u16string> { added.u16string(), (tempDir() / "layers.PSD").u16string() };
    });
    bottom.SetShowNotice([&](HWND, const std::u16string& text, const std::u16string&) { notices.push_back(text); });
    bottom.AddPhotos();
    PumpAndPaint();
    CEditThumbList& list = m_screen.GetImageListWnd().GetThumbList();
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.PathAt(0), added.u16string());
    EXPECT_EQ(notices.size(), 1u);

    // The exclude menu's items are edit commands; the program's edit control hands them to the
    // lists' handler, which acts on the basket shown.
    std::vector<int> commands;
    editor::UIInterfaceMgr::SetBasketWindow(&m_screen);
    editor::UIInterfaceMgr::SetEditCommandHandler([&](int id, int argument) {
        commands.push_back(id);
        return HandleListCommand(id, argument, m_sync);
    });
    list.SelectPaths({ m_paths[0] }, 1);
    bottom.SendMessage(WM_COMMAND, MAKEWPARAM(CImageListBottomToolbar::kRemoveSelected, 0), 0);
    PumpAndPaint();
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.IndexOfPath(m_paths[0]), -1);
    bottom.SendMessage(WM_COMMAND, MAKEWPARAM(CImageListBottomToolbar::kRemoveAll, 0), 0);
    PumpAndPaint();
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(commands, (std::vector<int> { editor::kCmdRemoveSelectedThumb, editor::kCmdRemoveAllThumb }));
    editor::UIInterfaceMgr::SetEditCommandHandler(nullptr);
    editor::UIInterfaceMgr::SetBasketWindow(nullptr);
}

// Without the edit control (no command handler) the exclude menu changes nothing: the set is
// only ever emptied through the commands.
TEST_F(BasketScreenTest, TheExcludeMenuGoesThroughTheEditCommandsOnly)
{
    CImageListBottomToolbar& bottom = m_screen.GetImageListWnd().GetBottomToolbar();
    CEditThumbList& list = m_screen.GetImageListWnd().GetThumbList();
    list.SelectPaths({ m_paths[0] }, 1);
    editor::UIInterfaceMgr::SetEditCommandHandler(nullptr);
    for (int id : { CImageListBottomToolbar::kRemoveSelected, CImageListBottomToolbar::kRemoveAll })
        bottom.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    PumpAndPaint();
    EXPECT_EQ(m_sync.GetEntries().size(), 2u);
    EXPECT_EQ(list.GetItemCount(), 2);

    struct Case {
        const char* name;
        int menuId;
        int command;
    };
    const Case cases[] = {
        { "선택 사진 비우기", CImageListBottomToolbar::kRemoveSelected, editor::kCmdRemoveSelectedThumb },
        { "전체 사진 비우기", CImageListBottomToolbar::kRemoveAll, editor::kCmdRemoveAllThumb },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> commands;
        editor::UIInterfaceMgr::SetEditCommandHandler([&](int id, int) {
            commands.push_back(id);
            return 1;
        });
        bottom.SendMessage(WM_COMMAND, MAKEWPARAM(c.menuId, 0), 0);
        EXPECT_EQ(commands, std::vector<int> { c.command });
        EXPECT_EQ(m_sync.GetEntries().size(), 2u);
    }
    editor::UIInterfaceMgr::SetEditCommandHandler(nullptr);
}

TEST_F(BasketScreenTest, TheBatchButtonFollowsTheSelectionAndTheSetFollowsTheTableAfterIt)
{
    CImageListBottomToolbar& bottom = m_screen.GetImageListWnd().GetBottomToolbar();
    HWND batch = GetDlgItem(bottom.m_hWnd, CImageListBottomToolbar::kBatchButton);
    ASSERT_NE(batch, nullptr);
    EXPECT_FALSE(IsWindowEnabled(batch));

    // Enabled exactly while the selection's information has a file name.
    const struct {
        const char16_t* path;
        int count;
        bool enabled;
    } told[] = {
        { u"/photos/a.jpg", 1, true },
        { u"", 0, false },
        { u"b.jpg", 2, true },
        { u"", 3, false },
    };
    for (const auto& t : told) {
        bottom.OnFileChanged(t.path, 30, 20, 100, 0, 24, t.count);
        EXPECT_EQ(IsWindowEnabled(batch) != FALSE, t.enabled) << static_cast<int>(&t - told);
    }

    // The dialog renames b.jpg; the set reads the table again afterwards.
    const std::filesystem::path small = tempDir() / "b_small.jpg";
    phototest::WritePhoto(small, 15, 10, phototest::kRed, phototest::kRed);
    const std::u16string renamed = small.u16string();
    std::vector<std::vector<std::u16string>> runs;
    bottom.SetBatchRunner([&](HWND, const std::vector<std::u16string>& paths) {
        runs.push_back(paths);
        EditorDb db;
        db.RemoveEditable(m_paths[1]);
        db.AddEditable(renamed);
    });
    CEditThumbList& list = m_screen.GetImageListWnd().GetThumbList();
    list.SelectPaths({}, 1);
    bottom.SendMessage(WM_COMMAND, MAKEWPARAM(CImageListBottomToolbar::kBatchButton, 0), 0);
    EXPECT_TRUE(runs.empty());
    list.SelectPaths({ m_paths[1] }, 1);
    bottom.SendMessage(WM_COMMAND, MAKEWPARAM(CImageListBottomToolbar::kBatchButton, BN_DOUBLECLICKED), 0);
    EXPECT_TRUE(runs.empty());
    bottom.SendMessage(WM_COMMAND, MAKEWPARAM(CImageListBottomToolbar::kBatchButton, 0), 0);
    PumpAndPaint();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], std::vector<std::u16string> { m_paths[1] });
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.IndexOfPath(m_paths[1]), -1);
    EXPECT_NE(list.IndexOfPath(renamed), -1);
}

// A photo of the cloud drive's cache among the selection turns the batch button off, whatever
// the information names; without a selection the name alone decides.
TEST_F(BasketScreenTest, ACloudDrivePhotoInTheSelectionTurnsTheBatchButtonOff)
{
    const std::u16string cloud = listtest::WriteCloudPhoto("cloud.jpg", phototest::kBlue).u16string();
    m_sync.AddFiles({ cloud }, 1);
    PumpAndPaint();
    CEditThumbList& list = m_screen.GetImageListWnd().GetThumbList();
    ASSERT_NE(list.IndexOfPath(cloud), -1);
    CImageListBottomToolbar& bottom = m_screen.GetImageListWnd().GetBottomToolbar();
    HWND batch = GetDlgItem(bottom.m_hWnd, CImageListBottomToolbar::kBatchButton);
    ASSERT_NE(batch, nullptr);
    const struct {
        std::vector<std::u16string> selected;
        const char16_t* name;
        int count;
        bool enabled;
    } cases[] = {
        { { m_paths[0] }, u"a.jpg", 1, true },
        { { cloud }, u"cloud.jpg", 1, false },
        { { m_paths[0], cloud }, u"a.jpg", 2, false },
        { { m_paths[0] }, u"a.jpg", 1, true },
        { { cloud }, u"cloud.jpg", 0, true }, // no count: the selection is not looked at
        { {}, u"", 0, false },
    };
    for (const auto& c : cases) {
        list.SelectPaths(c.selected, 1);
        bottom.OnFileChanged(c.name, 30, 20, 100, 0, 24, c.count);
        EXPECT_EQ(IsWindowEnabled(batch) != FALSE, c.enabled) << static_cast<int>(&c - cases);
    }
}

// Every button of the screen counts its click once, through the suite's statistics sender, to
// the configured address (a server of ours on 127.0.0.1).
TEST_F(BasketScreenTest, EachButtonCountsItsClickWithTheSuitesSender)
{
    glimmora::test::LoopbackServer server(
        [](const glimmora::test::ReceivedRequest&, glimmora::test::LoopbackConnection& connection) {
            connection.Send(glimmora::test::LoopbackServer::Reply(200, ""));
        });
    std::string base = server.Url("/");
    base.pop_back();
    CRegistry(HKEY_CURRENT_USER)
        .WriteString(account::settings::kSettingsKey, account::settings::kStatisticsValue,
            win32::FromUtf8(base).c_str());
    // The menus the buttons open are closed as soon as they wait for the user.
    static WNDPROC s_original = nullptr;
    const auto closeMenus = [](HWND window) {
        s_original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC,
            reinterpret_cast<LONG_PTR>(+[](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
                if (message == WM_ENTERIDLE && wParam == MSGF_MENU) {
                    EndMenu();
                    return 0;
                }
                return CallWindowProcW(s_original, hwnd, message, wParam, lParam);
            })));
    };
    CImageListTopToolbar& top = m_screen.GetImageListWnd().GetTopToolbar();
    CImageListBottomToolbar& bottom = m_screen.GetImageListWnd().GetBottomToolbar();
    CImageListEditToolbar& edit = m_screen.GetEditToolbar();
    bottom.SetChooseFiles([](HWND, const std::u16string&) { return std::vector<std::u16string> {}; });
    const auto press = [](HWND window, int id) { SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0); };
    closeMenus(top.m_hWnd);
    press(top.m_hWnd, CImageListTopToolbar::kModeButton);
    SetWindowLongPtrW(top.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_original));
    press(bottom.m_hWnd, CImageListBottomToolbar::kAddButton);
    closeMenus(bottom.m_hWnd);
    press(bottom.m_hWnd, CImageListBottomToolbar::kExcludeButton);
    SetWindowLongPtrW(bottom.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_original));
    press(bottom.m_hWnd, CImageListBottomToolbar::kBatchButton);
    press(bottom.m_hWnd, CImageListBottomToolbar::kRemoveSelected);
    press(edit.m_hWnd, CImageListEditToolbar::kViewerButton);
    press(edit.m_hWnd, CImageListEditToolbar::kEditButton);
    press(edit.m_hWnd, CImageListEditToolbar::kCollageButton);
    press(bottom.m_hWnd, CImageListBottomToolbar::kRemoveAll);
    // Not clicks: another notification of a button, and the size buttons.
    SendMessageW(bottom.m_hWnd, WM_COMMAND, MAKEWPARAM(CImageListBottomToolbar::kAddButton, BN_DOUBLECLICKED), 0);
    press(edit.m_hWnd, CImageListEditToolbar::kShrinkButton);
    account::CTallyoManager::GetInstance().WaitUntilIdle();
    std::vector<std::string> codes;
    for (const glimmora::test::ReceivedRequest& request : server.Requests()) {
        const size_t at = request.target.rfind("&a=");
        codes.push_back(at == std::string::npos ? request.target : request.target.substr(at + 3));
    }
    EXPECT_EQ(codes, (std::vector<std::string> { "epl.ftb", "epl.add", "epl.deb", "epl.applyall", "epl.cpd",
                         "epl.vop", "pvm.edit", "pvm.layout", "epl.apd" }));
    win32::ResetRegistryForTests();
}

TEST_F(BasketScreenTest, EditingTheSelectionSwitchesToTheEditWindow)
{
    // Without the edit window nothing happens.
    CEditThumbList& list = m_screen.GetImageListWnd().GetThumbList();
    list.SelectPaths({ m_paths[1] }, 1);
    m_screen.RunCommand(CEditThumbList::kEditEachCommand);
    EXPECT_EQ(editor::UIInterfaceMgr::GetCurrentAreaId(), editor::UIInterfaceMgr::kBasketWindowId);
    EXPECT_TRUE(m_screen.IsWindowVisible());
    m_screen.ShowArea(editor::UIInterfaceMgr::kEditWindowId);
    EXPECT_FALSE(m_screen.IsWindowVisible());
    EXPECT_EQ(editor::UIInterfaceMgr::GetCurrentAreaId(), editor::UIInterfaceMgr::kEditWindowId);
    m_screen.ShowArea(editor::UIInterfaceMgr::kBasketWindowId);
    EXPECT_TRUE(m_screen.IsWindowVisible());
}

std::vector<std::u16string> SetNames(const CThumbListSyncMgr& sync)
{
    std::vector<std::u16string> names;
    for (const EditEntry& entry : sync.GetEntries())
        names.push_back(std::filesystem::path(entry.path).filename().u16string());
    return names;
}

// What the OLE loop was given.
struct DragSeen {
    int calls { 0 };
    DWORD okEffects { 0 };
    std::vector<std::u16string> files;
};

void WatchDrags(DragSeen& seen)
{
    suitelists::SetDragLoopForTests([&seen](IDataObject* data, DWORD ok) -> DWORD {
        ++seen.calls;
        seen.okEffects = ok;
        FORMATETC format { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
        STGMEDIUM medium {};
        if (data->GetData(&format, &medium) == S_OK) {
            seen.files = user::ReadDropFiles(medium.hGlobal);
            ReleaseStgMedium(&medium);
        }
        return DROPEFFECT_NONE;
    });
}

struct EditCommandsWatched {
    std::vector<int> ids;
    EditCommandsWatched()
    {
        editor::UIInterfaceMgr::SetEditCommandHandler([this](int id, int) {
            ids.push_back(id);
            return 1;
        });
    }
    ~EditCommandsWatched()
    {
        editor::UIInterfaceMgr::SetEditCommandHandler(nullptr);
        suitelists::SetDragLoopForTests(nullptr);
    }
};

TEST_F(BasketListTest, APressMovedMoreThanTenPixelsDragsTheSelectedPhotos)
{
    EditCommandsWatched watched;
    DragSeen seen;
    WatchDrags(seen);
    const POINT at = CentreOf(1);
    m_list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    m_list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x + 10, at.y - 10));
    EXPECT_EQ(seen.calls, 0); // 10 px is still a click
    m_list.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(at.x + 30, at.y)); // the button is no longer held
    EXPECT_EQ(seen.calls, 0);
    m_list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y + 11));
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.okEffects, static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(seen.files, std::vector<std::u16string> { m_paths[1] });
    m_list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y + 11));
    // The photo stays where it is and in the set.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(m_paths[1])));
    EXPECT_EQ(m_sync.GetEntries().size(), 3u);

    // A press on nothing drags nothing.
    m_list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 60));
    m_list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 60));
    m_list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 60));
    EXPECT_EQ(seen.calls, 1);

    // Two selected photos: the picture stacks both; all of them go.
    m_list.SelectIndexes({ 0, 2 }, 1);
    int drawn = 0;
    const GdiObject<HBITMAP> image = m_list.CreateDragImage(&drawn);
    EXPECT_EQ(drawn, 2);
    ASSERT_NE(image.Get(), nullptr);
    m_list.StartDrag();
    EXPECT_EQ(seen.files, (std::vector<std::u16string> { m_paths[0], m_paths[2] }));
    m_list.SetDragOut(0);
    m_list.StartDrag();
    EXPECT_EQ(seen.calls, 2);

    // A list whose window is not made yet has no view: no picture and no drag.
    CEditThumbList unmade { m_sync };
    EXPECT_EQ(unmade.CreateDragImage().Get(), nullptr);
    EXPECT_EQ(unmade.StartDrag(), static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(seen.calls, 2);
}

TEST_F(BasketListTest, ARightPressSelectsThePhotoAndItsMenuSendsTheEditCommand)
{
    EditCommandsWatched watched;
    std::vector<int>& commands = watched.ids;
    std::vector<std::set<UINT>> greyedSeen;
    UINT answer = 32815;
    m_list.SetMenuChooser([&](HMENU menu, POINT) {
        std::set<UINT> greyed;
        for (const ThumbMenuItem& item : ThumbListMenuItems())
            if (item.id && (GetMenuState(menu, item.id, MF_BYCOMMAND) & MF_GRAYED))
                greyed.insert(item.id);
        greyedSeen.push_back(greyed);
        return answer;
    });
    m_list.SelectIndexes({ 0, 2 }, 1);
    // On a photo outside the selection: that photo alone, then the menu.
    const POINT blue = CentreOf(1);
    m_list.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(blue.x, blue.y));
    std::vector<std::u16string> selected;
    m_list.GetSelectedPaths(selected);
    EXPECT_EQ(selected, std::vector<std::u16string> { m_paths[1] });
    ASSERT_EQ(greyedSeen.size(), 1u);
    EXPECT_EQ(greyedSeen[0], (std::set<UINT> { 32940 }));
    EXPECT_EQ(commands, std::vector<int> { editor::kCmdRemoveSelectedThumb });

    // On a photo of a multiple selection: the selection stays; save-as is greyed and sends nothing.
    m_list.SelectIndexes({ 0, 1 }, 1);
    answer = 32787;
    m_list.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(blue.x, blue.y));
    EXPECT_EQ(m_list.GetSelectedCount(), 2);
    ASSERT_EQ(greyedSeen.size(), 2u);
    EXPECT_EQ(greyedSeen[1], (std::set<UINT> { 32787, 32940 }));
    EXPECT_EQ(commands.size(), 1u);

    // On nothing: the selection is cleared and no menu shows.
    m_list.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 60));
    EXPECT_EQ(m_list.GetSelectedCount(), 0);
    EXPECT_EQ(greyedSeen.size(), 2u);
}

TEST_F(BasketListTest, ItsMenuIsDrawnInTheSuitesSkinWhileTheListLives)
{
    ASSERT_TRUE(CSkinMenu_InstallHook());
    // What the menu shows is asked of the list as the menu opens: its items are then drawn by
    // the skin, on the skin's ground.
    HMENU menu = BuildThumbListMenu({ 1, false, true });
    m_list.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    MENUITEMINFOW info {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 0, TRUE, &info));
    EXPECT_TRUE(info.fType & MFT_OWNERDRAW);

    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 120, 24);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all { 0, 0, 120, 24 };
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(dc, &all, black);
    DeleteObject(black);
    DRAWITEMSTRUCT item {};
    item.CtlType = ODT_MENU;
    item.itemID = GetMenuItemID(menu, 0);
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = reinterpret_cast<HWND>(menu);
    item.hDC = dc;
    item.rcItem = all;
    item.itemData = 1;
    m_list.SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(GetPixel(dc, 118, 1), skinmenu::kBackground);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DestroyMenu(menu);

    EXPECT_TRUE(CSkinMenu_IsAttached(m_list.m_hWnd));
    const HWND list = m_list.m_hWnd;
    m_list.DestroyWindow();
    EXPECT_FALSE(CSkinMenu_IsAttached(list));
    CSkinMenu_RemoveHook();
}

TEST_F(BasketListTest, RenameKeepsThePhotoInItsFolderAndItsPlaceInTheSet)
{
    int notices = 0;
    m_sync.SetNotice([&notices] { ++notices; });
    m_sync.SetState(m_paths[1], kStateModified);
    {
        FavoriteRecord star;
        star.path = m_paths[1];
        star.important = 3;
        star.tag = u"바다";
        ASSERT_TRUE(FavoriteDb().Save(star));
        MruDb recent;
        ASSERT_TRUE(recent.Open());
        ASSERT_TRUE(recent.Enqueue(m_paths[1]));
        ASSERT_TRUE(recent.Enqueue(m_paths[2]));
    }
    ASSERT_TRUE(m_list.RenamePhoto(1, u"사진 it's.jpg"));
    const std::filesystem::path renamed = tempDir() / u"사진 it's.jpg";
    EXPECT_TRUE(std::filesystem::exists(renamed));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(m_paths[1])));
    EXPECT_EQ(SetNames(m_sync), (std::vector<std::u16string> { u"red.jpg", u"사진 it's.jpg", u"green.jpg" }));
    EXPECT_EQ(m_sync.GetState(renamed.u16string()), kStateModified);
    // Its favourite and recent-files rows moved with it.
    const FavoriteRecord moved = FavoriteDb().Get(renamed.u16string());
    EXPECT_EQ(moved.important, 3);
    EXPECT_EQ(moved.tag, u"바다");
    EXPECT_FALSE(FavoriteDb().Exists(m_paths[1]));
    {
        MruDb recent;
        ASSERT_TRUE(recent.Open());
        std::vector<std::u16string> listed;
        for (const StoredPath& row : recent.GetList())
            listed.push_back(row.path);
        EXPECT_NE(std::find(listed.begin(), listed.end(), renamed.u16string()), listed.end());
        EXPECT_EQ(std::find(listed.begin(), listed.end(), m_paths[1]), listed.end());
        EXPECT_NE(std::find(listed.begin(), listed.end(), m_paths[2]), listed.end());
    }
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(m_list.PathAt(1), renamed.u16string());
    ASSERT_FALSE(m_told.names.empty());
    EXPECT_EQ(m_told.names.back(), u"사진 it's.jpg"); // the bottom toolbar shows the new name
    std::vector<std::u16string> selected;
    m_list.GetSelectedPaths(selected);
    EXPECT_EQ(selected, std::vector<std::u16string> { renamed.u16string() });
    // The table follows: a fresh read finds the new name and not the old one.
    CThumbListSyncMgr fresh;
    fresh.Reload();
    std::vector<std::u16string> stored;
    fresh.GetAllPaths(stored);
    EXPECT_NE(std::find(stored.begin(), stored.end(), renamed.u16string()), stored.end());
    EXPECT_EQ(std::find(stored.begin(), stored.end(), m_paths[1]), stored.end());

    // Never another folder, never over another file, never a dot name or an empty one.
    for (const std::u16string bad : { u"../out.jpg", u"sub/out.jpg", u"..", u".", u"", u"green.jpg", u" red.jpg" }) {
        SCOPED_TRACE(std::string(bad.begin(), bad.end()));
        EXPECT_FALSE(m_list.RenamePhoto(0, bad));
    }
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(m_paths[0])));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(m_paths[2])));
    EXPECT_EQ(m_sync.GetEntries().size(), 3u);
}

TEST_F(BasketListTest, F2OpensTheNameEditAndEnterRenamesWithTheOldExtension)
{
    // Without a selection, and for other keys, no edit opens.
    m_list.SendMessage(WM_KEYDOWN, VK_F2, 0);
    EXPECT_FALSE(m_list.IsRenaming());
    m_list.SelectIndexes({ 2 }, 1);
    m_list.SendMessage(WM_KEYDOWN, VK_F3, 0);
    EXPECT_FALSE(m_list.IsRenaming());
    m_list.SendMessage(WM_KEYDOWN, VK_F2, 0);
    ASSERT_TRUE(m_list.IsRenaming());
    HWND edit = ::GetFocus();
    ASSERT_NE(edit, nullptr);
    // An 18-pixel band 8 px below the top of the name's row.
    const RECT name = m_list.GetFolderView()->GetItem(2)->GetNameRect();
    RECT placed {};
    ::GetWindowRect(edit, &placed);
    ::MapWindowPoints(nullptr, m_list, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.top, name.top + 8);
    EXPECT_EQ(placed.bottom - placed.top, 18);
    EXPECT_EQ(placed.left, name.left);
    WCHAR text[64] {};
    ::GetWindowTextW(edit, text, 64);
    EXPECT_EQ(std::u16string(text), u"green"); // without its extension
    // The whole stem is selected, so typing replaces it.
    DWORD from = 1, to = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 5u);
    ::SetWindowTextW(edit, u"초록");
    ::SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0); // Enter commits
    PumpAndPaint();
    EXPECT_FALSE(m_list.IsRenaming());
    EXPECT_EQ(::GetFocus(), m_list.m_hWnd); // the keys go back to the list
    EXPECT_TRUE(std::filesystem::exists(tempDir() / u"초록.jpg"));
    EXPECT_EQ(SetNames(m_sync).back(), u"초록.jpg");
}

// A slow second click: a press on the name of the only selected photo, when the last press fell
// on a photo, waits 500 ms and then sends 32777 to the command sink, once. A double click, a
// press elsewhere, Ctrl or a change of the selection in between make it an ordinary press; so does
// a press on a photo selected without the mouse.
TEST_F(BasketListTest, ASlowSecondClickOnTheNameSendsTheRenameCommandAfterItsWait)
{
    user::test::UseManualClock();
    const RECT name = m_list.GetFolderView()->GetItem(1)->GetNameRect();
    ASSERT_FALSE(IsRectEmpty(&name));
    const POINT onName { (name.left + name.right) / 2, (name.top + name.bottom) / 2 };
    const POINT onNameEdge { name.right - 1, name.bottom - 1 };
    const POINT onOtherName { onName.x - (name.right - name.left) - 1, onName.y };
    struct Case {
        const char* name;
        POINT first;
        POINT second;
        WPARAM keys;
        std::function<void(CEditThumbList&)> between;
        int renames;
    };
    const auto nothing = [](CEditThumbList&) { };
    const Case cases[] = {
        { "second press on the name", CentreOf(1), onName, MK_LBUTTON, nothing, 1 },
        { "on the name's last pixel", CentreOf(1), onNameEdge, MK_LBUTTON, nothing, 1 },
        { "first press on the name", onName, onName, MK_LBUTTON, nothing, 1 },
        { "second press on the picture", CentreOf(1), CentreOf(1), MK_LBUTTON, nothing, 0 },
        { "second press with Ctrl", CentreOf(1), onName, MK_LBUTTON | MK_CONTROL, nothing, 0 },
        { "another photo's name", CentreOf(1), onOtherName, MK_LBUTTON, nothing, 0 },
        { "a double click", CentreOf(1), onName, MK_LBUTTON,
            [](CEditThumbList& list) { list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, 0); }, 0 },
        { "a second photo selected meanwhile", CentreOf(1), onName, MK_LBUTTON,
            [](CEditThumbList& list) { list.SelectIndexes({ 0, 1 }, 1); }, 0 },
        { "the photo unselected meanwhile", CentreOf(1), onName, MK_LBUTTON,
            [](CEditThumbList& list) { list.ClearSelection(0); }, 0 },
        { "selected without the mouse", { -1, -1 }, onName, MK_LBUTTON, nothing, 0 },
    };
    const auto renames = [&] { return std::count(m_commands.begin(), m_commands.end(), CEditThumbList::kRenameCommand); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_list.ClearSelection(0);
        m_list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-5, -5)); // on nothing: no press state
        m_list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(-5, -5));
        if (c.first.x < 0)
            m_list.SelectIndexes({ 1 }, 1);
        else
            Press(c.first);
        ASSERT_EQ(m_list.GetSelectedCount(), 1);
        ASSERT_EQ(m_list.GetFirstSelectedIndex(), 1);
        m_commands.clear();
        Press(c.second, c.keys);
        c.between(m_list);
        user::test::AdvanceClock(CFolderView::kSlowClickMs - 1);
        PumpAndPaint();
        EXPECT_EQ(renames(), 0) << "before the wait is over";
        user::test::AdvanceClock(1);
        PumpAndPaint();
        EXPECT_EQ(renames(), c.renames);
        user::test::AdvanceClock(5 * CFolderView::kSlowClickMs);
        PumpAndPaint();
        EXPECT_EQ(renames(), c.renames) << "once";
        EXPECT_FALSE(m_list.IsRenaming()) << "the command is the sink's to act on";
    }
    user::test::UseSystemClock();
}

// A drag from another program carrying these files, as the drop target hands it to the list.
class FilesDrag {
public:
    explicit FilesDrag(const std::vector<std::u16string>& files)
    {
        m_source = new CIDropSource();
        m_source->AddRef();
        m_data = new CIDataObject(m_source);
        m_data->AddRef();
        FORMATETC format { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
        STGMEDIUM medium {};
        medium.tymed = TYMED_HGLOBAL;
        medium.hGlobal = user::MakeDropFiles(files);
        m_data->SetData(&format, &medium, TRUE);
    }
    ~FilesDrag()
    {
        m_data->Release();
        m_source->Release();
    }
    DWORD Send(HWND list, UINT message, bool withData = true)
    {
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        DropTargetEvent event { withData ? m_data : nullptr, 0, { 50, 50 }, &effect };
        ::SendMessageW(list, message, reinterpret_cast<WPARAM>(&event), 0);
        return effect;
    }

private:
    CIDropSource* m_source { nullptr };
    CIDataObject* m_data { nullptr };
};

TEST_F(BasketListTest, FilesDroppedFromOutsideJoinTheSetWhenOneIsAnEditablePhoto)
{
    const std::filesystem::path jpeg = tempDir() / "dropped.jpg";
    const std::filesystem::path psd = tempDir() / "layers.psd";
    const std::filesystem::path tif = tempDir() / "pages.TIF";
    phototest::WritePhoto(jpeg, 30, 30, phototest::kRed, phototest::kRed);
    for (const auto& path : { psd, tif })
        std::filesystem::copy_file(jpeg, path);

    FilesDrag layered({ tif.u16string(), psd.u16string() });
    EXPECT_EQ(layered.Send(m_list, WM_DROPTARGET_DRAGENTER), static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(layered.Send(m_list, WM_DROPTARGET_DRAGOVER, false), static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(layered.Send(m_list, WM_DROPTARGET_DROP), static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(m_sync.GetEntries().size(), 3u);

    FilesDrag mixed({ psd.u16string(), jpeg.u16string() });
    EXPECT_EQ(mixed.Send(m_list, WM_DROPTARGET_DRAGENTER), static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(mixed.Send(m_list, WM_DROPTARGET_DRAGOVER, false), static_cast<DWORD>(DROPEFFECT_COPY));
    ::SendMessageW(m_list, WM_DROPTARGET_DRAGOVER, 0, 0); // no record: nothing to write
    // The source is never told its files were taken: they stay where they are.
    EXPECT_EQ(mixed.Send(m_list, WM_DROPTARGET_DROP), static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(SetNames(m_sync), (std::vector<std::u16string> { u"dropped.jpg", u"red.jpg", u"blue.jpg", u"green.jpg" }));
    EXPECT_TRUE(std::filesystem::exists(jpeg));
    PumpAndPaint();
    EXPECT_EQ(m_list.GetItemCount(), 4);

    // Events without their record change nothing.
    ::SendMessageW(m_list, WM_DROPTARGET_DRAGENTER, 0, 0);
    ::SendMessageW(m_list, WM_DROPTARGET_DROP, 0, 0);
    EXPECT_EQ(m_sync.GetEntries().size(), 4u);

    // A drop without an accepted enter adds nothing.
    const std::filesystem::path other = tempDir() / "other.jpg";
    phototest::WritePhoto(other, 30, 30, phototest::kRed, phototest::kRed);
    FilesDrag late({ other.u16string() });
    late.Send(m_list, WM_DROPTARGET_DROP);
    EXPECT_EQ(m_sync.GetEntries().size(), 4u);
}


// The size grip of the edit toolbar's bottom right corner (dots along its diagonal, the last
// one 2 px inside the 12-px picture) lies 3 px from both edges while the main window is not
// maximized; maximized, the corner shows the toolbar's ground alone.
TEST_F(BasketScreenTest, TheSizeGripShowsOnlyWhileTheMainWindowIsNotMaximized)
{
    XamlUi::ZipManager::ReleaseInstance();
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(GLIMMORA_PACKAGE_DIR u"/GlimmoraApp.zip"));
    CImageListEditToolbar& toolbar = m_screen.GetEditToolbar();
    RECT c {};
    toolbar.GetClientRect(&c);
    ASSERT_EQ(c.bottom, CImageListEditToolbar::kHeight);
    toolbar.Invalidate(FALSE);
    PumpAndPaint();
    constexpr int kCorner = 24;
    const auto corner = [&] {
        std::vector<uint32_t> pixels;
        for (int y = c.bottom - kCorner; y < c.bottom; ++y)
            for (int x = c.right - kCorner; x < c.right; ++x)
                pixels.push_back(ShownColour(toolbar, x, y));
        return pixels;
    };
    // The grip's dots are dark on the light ground: the first one (row by row) is the top dot,
    // 2 px square from 9, 1 px in from the picture's top right; the last is the bottom right one's
    // corner, 2 px in from the picture's bottom right.
    const auto ink = [](uint32_t rgb) { return (rgb >> 16) < 0xA0; };
    const std::vector<uint32_t> gripped = corner();
    std::vector<POINT> dots;
    for (size_t i = 0; i < gripped.size(); ++i)
        if (ink(gripped[i]))
            dots.push_back({ LONG(i % kCorner) + c.right - kCorner, LONG(i / kCorner) + c.bottom - kCorner });
    ASSERT_FALSE(dots.empty());
    EXPECT_EQ(dots.front().x, c.right - 6);
    EXPECT_EQ(dots.front().y, c.bottom - 14);
    EXPECT_EQ(dots.back().x, c.right - 5);
    EXPECT_EQ(dots.back().y, c.bottom - 5);

    SetWindowLongW(m_frame, GWL_STYLE, GetWindowLongW(m_frame, GWL_STYLE) | WS_MAXIMIZE);
    toolbar.SendMessage(WM_SIZE, 0, MAKELPARAM(c.right, c.bottom));
    PumpAndPaint();
    const std::vector<uint32_t> plain = corner();
    // What changed is the grip's 12 × 12 picture 3 px inside the corner, and nothing else.
    int changed = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (plain[i] == gripped[i])
            continue;
        ++changed;
        const int x = int(i % kCorner) + c.right - kCorner;
        const int y = int(i / kCorner) + c.bottom - kCorner;
        EXPECT_GE(x, c.right - 15) << x << "," << y;
        EXPECT_LT(x, c.right - 3) << x << "," << y;
        EXPECT_GE(y, c.bottom - 15) << x << "," << y;
        EXPECT_LT(y, c.bottom - 3) << x << "," << y;
    }
    EXPECT_GT(changed, 6);

    SetWindowLongW(m_frame, GWL_STYLE, GetWindowLongW(m_frame, GWL_STYLE) & ~WS_MAXIMIZE);
    toolbar.SendMessage(WM_SIZE, 0, MAKELPARAM(c.right, c.bottom));
    PumpAndPaint();
    EXPECT_EQ(corner(), gripped);
}

// The bars write in the package's face at 8 points of the screen: 11 px high at 96 dpi, regular.
TEST_F(BasketScreenTest, TheBarsWriteInThePackagesFaceAtEightPoints)
{
    HDC screen = GetDC(nullptr);
    ASSERT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    ReleaseDC(nullptr, screen);
    const HFONT fonts[] = { m_screen.GetImageListWnd().GetBottomToolbar().GetFont(), m_screen.GetEditToolbar().GetFont() };
    for (HFONT font : fonts) {
        ASSERT_NE(font, nullptr);
        LOGFONTW face {};
        ASSERT_EQ(GetObjectW(font, sizeof face, &face), int(sizeof face));
        EXPECT_EQ(face.lfHeight, -11);
        EXPECT_EQ(face.lfWeight, FW_NORMAL);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(face.lfFaceName)), u"MiruvoGothic");
    }
}

// The screen, the list window and the edit toolbar let the pointer through where no control of
// theirs is (to the main window under them, which moves and sizes itself there); the two bars
// of the list take it.
TEST_F(BasketScreenTest, TheScreenItsListWindowAndItsEditToolbarAreSeeThroughToThePointer)
{
    struct Case {
        const char* name;
        HWND window;
        LRESULT hit;
    };
    CImageListWnd& listWnd = m_screen.GetImageListWnd();
    const Case cases[] = {
        { "screen", m_screen.m_hWnd, HTTRANSPARENT },
        { "list window", listWnd.m_hWnd, HTTRANSPARENT },
        { "edit toolbar", m_screen.GetEditToolbar().m_hWnd, HTTRANSPARENT },
        { "top toolbar", listWnd.GetTopToolbar().m_hWnd, HTCLIENT },
        { "bottom toolbar", listWnd.GetBottomToolbar().m_hWnd, HTCLIENT },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECT r {};
        ::GetWindowRect(c.window, &r);
        EXPECT_EQ(::SendMessageW(c.window, WM_NCHITTEST, 0, MAKELPARAM(r.left + 1, r.bottom - 2)), c.hit);
    }
}

// The three bars draw their menus (the mode menu, the exclude menu) in the suite's skin from
// their creation until their destruction.
TEST_F(BasketScreenTest, TheBarsMenusAreSkinnedWhileTheBarsLive)
{
    CImageListWnd& listWnd = m_screen.GetImageListWnd();
    const HWND bars[] = { listWnd.GetTopToolbar().m_hWnd, listWnd.GetBottomToolbar().m_hWnd,
        m_screen.GetEditToolbar().m_hWnd };
    for (HWND bar : bars)
        EXPECT_TRUE(CSkinMenu_IsAttached(bar));
    m_screen.DestroyWindow();
    for (HWND bar : bars)
        EXPECT_FALSE(CSkinMenu_IsAttached(bar));
}

// The edit button takes the edit window out of the collage whenever that window exists, and
// opens the selected photos there only when there is a selection.
TEST_F(BasketScreenTest, TheEditButtonLeavesTheCollageAndOpensOnlyASelection)
{
    class Tools : public editor::IEditToolWnd {
    public:
        int mode { kCollageMode };
        void SetCollageMode(int on) override { mode = on; }
        int GetToolMode() override { return mode; }
        void OpenCollage(const std::vector<std::u16string>&) override { }
    };
    struct Case {
        const char* name;
        bool editWindow;
        bool selection;
        int mode;
        std::vector<std::u16string> loaded;
        int area;
    };
    const Case cases[] = {
        { "no edit window", false, true, editor::IEditToolWnd::kCollageMode, {},
            editor::UIInterfaceMgr::kBasketWindowId },
        { "nothing selected", true, false, editor::IEditToolWnd::kEditMode, {},
            editor::UIInterfaceMgr::kBasketWindowId },
        { "a selection", true, true, editor::IEditToolWnd::kEditMode, { u"b.jpg" },
            editor::UIInterfaceMgr::kEditWindowId },
    };
    CEditThumbList& list = m_screen.GetImageListWnd().GetThumbList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listtest::FakeEditWindow window;
        Tools tools;
        editor::UIInterfaceMgr::EditWindowParts parts;
        parts.window = c.editWindow ? &window : nullptr;
        parts.editToolWnd = &tools;
        editor::UIInterfaceMgr::SetEditWindowParts(parts);
        m_screen.ShowArea(editor::UIInterfaceMgr::kBasketWindowId);
        list.SelectPaths(c.selection ? std::vector<std::u16string> { m_paths[1] } : std::vector<std::u16string> {}, 1);
        m_screen.GetEditToolbar().SendMessage(WM_COMMAND, MAKEWPARAM(CImageListEditToolbar::kEditButton, 0), 0);
        EXPECT_EQ(tools.mode, c.mode);
        EXPECT_EQ(window.loaded, c.loaded);
        EXPECT_EQ(editor::UIInterfaceMgr::GetCurrentAreaId(), c.area);
        editor::UIInterfaceMgr::SetEditWindowParts({});
    }
}

// The collage side of the photo-edit window as the collage button drives it: one log of what was
// asked, by file name.
struct CollageLog {
    std::vector<std::string> steps;
    void Add(const std::string& what, const std::vector<std::u16string>& paths = {})
    {
        std::string line = what;
        for (const std::u16string& path : paths)
            line += " " + std::filesystem::path(path).filename().string();
        steps.push_back(line);
    }
};

class LoggedLayout : public editor::ILayout {
public:
    explicit LoggedLayout(CollageLog& log) : m_log(log) { }
    void OpenLayout(const std::vector<std::u16string>&) override { }
    void SetCellLineValue(int) override { }
    void SetBackgroundColor(COLORREF) override { }
    void SetBackgroundSkin(const std::u16string&) override { }
    void SetCellLineWidth(int) override { }
    void SetCellLineFlag(bool) override { }
    void SetCellLineColor(COLORREF) override { }
    void ApplyTemplate(const std::u16string&) override { }
    void ClearCells() override { m_log.Add("clear"); }
    void PutPhoto(const std::u16string&) override { }
    void FillCells(const std::vector<std::u16string>& paths) override
    {
        m_log.Add("fill", paths);
        // As the collage does: it tells the list which photos its cells took.
        if (editor::ILayoutThumbList* list = editor::UIInterfaceMgr::GetLayoutThumbList())
            for (const std::u16string& path : paths)
                list->SetPhotoUsed(path, true);
    }
    void RotateSelectedCell(int) override { }
    void SetSelectedCellValue(int) override { }
    void ClearCellAt(POINT) override { }
    void RemovePhoto(const std::u16string&) override { }
    bool IsSelectedCellEmpty() override { return true; }
    int GetFilledCellCount() override { return 0; }
    void ExcludeSelectedPhoto() override { }
    void ApplyLayout() override { }
    bool IsLayoutModified() override { return false; }

private:
    CollageLog& m_log;
};

class LoggedTools : public editor::IEditToolWnd {
public:
    explicit LoggedTools(CollageLog& log) : m_log(log) { }
    void SetCollageMode(int on) override { m_log.Add(on ? "collage mode" : "edit mode"); }
    int GetToolMode() override { return kCollageMode; }
    void OpenCollage(const std::vector<std::u16string>& paths) override { m_log.Add("open", paths); }

private:
    CollageLog& m_log;
};

// The collage button opens the collage with the selected photos, empties its cells and has the
// collage's own list fill them from the same places, so the list's marks follow the cells.
// Whatever part of the edit window is missing ends the flow there.
TEST_F(BasketScreenTest, TheCollageButtonOpensTheCollageAndFillsItFromItsList)
{
    const std::filesystem::path third = tempDir() / "c.jpg";
    phototest::WritePhoto(third, 30, 20, phototest::kBlue, phototest::kBlue);
    m_sync.AddFiles({ third.u16string() }, 1);
    PumpAndPaint();
    CEditThumbList& list = m_screen.GetImageListWnd().GetThumbList();
    ASSERT_EQ(list.GetItemCount(), 3); // c, a, b

    struct Case {
        const char* name;
        bool tools;
        bool layout;
        bool layoutList;
        std::vector<std::string> steps;
        std::vector<std::string> used;
    };
    const Case cases[] = {
        { "all there", true, true, true, { "open c.jpg b.jpg", "clear", "fill c.jpg b.jpg" }, { "c.jpg", "b.jpg" } },
        { "no collage list", true, true, false, { "open c.jpg b.jpg", "clear" }, {} },
        { "no collage", true, false, true, { "open c.jpg b.jpg" }, { "a.jpg" } },
        { "no side bar", false, true, true, {}, { "a.jpg" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollageLog log;
        listtest::FakeEditWindow window;
        LoggedLayout layout { log };
        LoggedTools tools { log };
        CLayoutThumbList photos { m_sync };
        ASSERT_NE(photos.Create(m_frame, { 0, 0, 105, 200 }, WS_CHILD), nullptr);
        photos.SetPhotoUsed(m_paths[0], true); // a mark left from an earlier collage
        editor::UIInterfaceMgr::EditWindowParts parts;
        parts.window = &window;
        parts.editToolWnd = c.tools ? &tools : nullptr;
        parts.layout = c.layout ? &layout : nullptr;
        parts.layoutList = c.layoutList ? &photos : nullptr;
        editor::UIInterfaceMgr::SetEditWindowParts(parts);
        m_screen.ShowArea(editor::UIInterfaceMgr::kBasketWindowId);
        list.SelectIndexes({ 0, 2 }, 1);
        m_screen.GetEditToolbar().SendMessage(WM_COMMAND, MAKEWPARAM(CImageListEditToolbar::kCollageButton, 0), 0);
        EXPECT_EQ(log.steps, c.steps);
        EXPECT_EQ(editor::UIInterfaceMgr::GetCurrentAreaId(), editor::UIInterfaceMgr::kEditWindowId);
        if (c.layoutList) {
            std::vector<std::u16string> usedPaths;
            photos.GetUsedPaths(usedPaths);
            std::vector<std::string> used;
            for (const std::u16string& path : usedPaths)
                used.push_back(std::filesystem::path(path).filename().string());
            EXPECT_EQ(used, c.used);
        }
        editor::UIInterfaceMgr::SetEditWindowParts({});
        photos.DestroyWindow();
    }
}

} // namespace
