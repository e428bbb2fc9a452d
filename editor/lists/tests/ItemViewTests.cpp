#include "suitelists/CThumbView.h"

#include "suitelists/CThumbCellButton.h"
#include "suitelists/CThumbImageCache.h"
#include "suitelists/ThumbCellServices.h"
#include "content/bitmap/BitmapThumbnailOps.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/CZPContentBase.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentId.h"
#include "content/folders/ContentRefPtr.h"
#include "gdi/DibInfo.h"
#include "gdiplus.h"
#include "wingdi.h"
#include "winuser.h"
#include "xamlui/ZipManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

using namespace content;

using namespace suitelists;

namespace {

// A photo of `sourceW` × `sourceH` pixels (-1: not measured) with solid thumbnails of the sizes
// given (0 × 0: none of that kind).
ContentRefPtr<CZPPhotoContent> Photo(
    SIZE large, SIZE small, int sourceW, int sourceH, const char16_t* name = u"photo.jpg", int pages = 1)
{
    int32_t id = NextContentId();
    auto photo = ContentRefPtr<CZPPhotoContent>::Adopt(new CZPPhotoContent(id, nullptr, nullptr, name));
    const auto give = [&](SIZE size, int32_t kind) {
        if (size.cx <= 0)
            return;
        auto bitmap = std::make_shared<CZPLeadBitmap>();
        EXPECT_TRUE(bitmap->CreateBlank(size.cx, size.cy, 24));
        HDC dc = bitmap->GetImageDC();
        const RECT all { 0, 0, size.cx, size.cy };
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        bitmap->ReleaseImageDC(dc);
        int32_t ignored = 0, state = 1;
        photo->SetThumbnail(bitmap, kind, ignored, state);
    };
    give(large, 1);
    give(small, 0);
    if (sourceW > 0) {
        int32_t w = sourceW, h = sourceH, bits = 24, count = pages;
        photo->SetImageInfo(w, h, bits, count);
    }
    return photo;
}

// A photo's box and picture in an item's picture area less 4 px: fitted to the area, never
// enlarged past the photo's own size, and at least 55 × 55 (a smaller picture keeps its size in
// the middle of the box).
TEST(ItemViewTest, APhotosBoxFollowsTheFitTheFileSizeAndTheLeastBox)
{
    struct Case {
        const char* name;
        SIZE shown;
        SIZE source;
        RECT area;
        RECT box;
        RECT image;
    };
    const Case cases[] = {
        // 150-pixel item: area 4..146 each way.
        { "30 x 20 photo in a 150 item", { 30, 20 }, { 30, 20 }, { 4, 4, 146, 146 }, { 48, 48, 103, 103 },
            { 60, 65, 90, 85 } },
        { "4000 x 3000 photo in a 150 item", { 332, 249 }, { 4000, 3000 }, { 4, 4, 146, 146 }, { 4, 22, 146, 128 },
            { 4, 22, 146, 128 } },
        // 40-pixel item: area 4..36; the fitted 32 × 24 keeps its size in a 55 × 55 box.
        { "4000 x 3000 photo in a 40 item", { 320, 240 }, { 4000, 3000 }, { 4, 4, 36, 36 }, { -7, -7, 48, 48 },
            { 4, 8, 36, 32 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECT box {}, image {};
        ASSERT_TRUE(CBaseLocalThumbView::LayoutPicture(c.shown, c.source, c.area, box, image));
        EXPECT_TRUE(EqualRect(&box, &c.box)) << box.left << "," << box.top << "," << box.right << "," << box.bottom;
        EXPECT_TRUE(EqualRect(&image, &c.image))
            << image.left << "," << image.top << "," << image.right << "," << image.bottom;
    }
}

// The large thumbnail when the photo has it, else the small one, else none (the file's icon).
TEST(ItemViewTest, AnItemDrawsItsLargeThumbnailElseItsSmallOne)
{
    struct Case {
        const char* name;
        SIZE large;
        SIZE small;
        int choice;
    };
    const Case cases[] = {
        { "both", { 120, 90 }, { 40, 30 }, 1 },
        { "large only", { 120, 90 }, { 0, 0 }, 1 },
        { "small only", { 0, 0 }, { 40, 30 }, 0 },
        { "neither", { 0, 0 }, { 0, 0 }, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto photo = Photo(c.large, c.small, 400, 300);
        auto cell = CThumbViewFactory::GetInstance().CreateView(kViewLocalPhoto);
        cell->SetContent(photo.Get());
        EXPECT_EQ(static_cast<CBaseLocalThumbView&>(*cell).ChooseThumbnail(), c.choice);
    }
}

// A favourites table of one photo whose mark the test sets.
class OneFavourite : public IFavoriteStore {
public:
    bool Contains(const std::u16string&) override { return true; }
    FavoriteRow Get(const std::u16string& path) override { return { path, mark, {}, {} }; }
    int Save(const FavoriteRow& row) override
    {
        saved.push_back(row.important);
        return 1;
    }
    int mark { 0 };
    std::vector<int> saved;
};

class ItemStarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallBitmapThumbnailOps();
        XamlUi::ZipManager::ReleaseInstance();
        ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(GLIMMORA_PACKAGE_DIR u"/GlimmoraApp.zip"));
        CThumbImageCache::GetInstance().Unload();
        CThumbImageCache::GetInstance().Load();
        SetThumbFavoriteStore(&m_store);
        m_owner = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_owner, nullptr);
        m_photo = Photo({ 120, 90 }, { 40, 30 }, 1200, 900);
        m_cell = CThumbViewFactory::GetInstance().CreateView(kViewLocalPhoto);
        m_cell->SetContent(m_photo.Get());
        m_cell->SetWindow(m_owner);
        m_cell->SetRect({ 10, 10, 160, 160 });
        BITMAPINFO info = gdi::TopDownDibInfo(200, 200);
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_dc = CreateCompatibleDC(nullptr);
        m_old = SelectObject(m_dc, m_bitmap);
    }
    void TearDown() override
    {
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
        m_cell.reset();
        DestroyWindow(m_owner);
        SetThumbFavoriteStore(nullptr);
        CThumbImageCache::GetInstance().Unload();
        XamlUi::ZipManager::ReleaseInstance();
    }
    CBaseLocalThumbView& Cell() { return static_cast<CBaseLocalThumbView&>(*m_cell); }
    // The star's middle once drawn under the pointer.
    POINT Star()
    {
        m_cell->SetHover(1);
        const RECT picture = m_cell->GetPictureRect();
        m_cell->SetMousePos({ picture.right - 8, picture.top + 8 });
        m_cell->Draw(m_dc);
        const RECT star = Cell().GetStar().GetRect();
        return { (star.left + star.right) / 2, (star.top + star.bottom) / 2 };
    }

    OneFavourite m_store;
    HWND m_owner { nullptr };
    ContentRefPtr<CZPPhotoContent> m_photo;
    std::unique_ptr<CBaseLocalView> m_cell;
    HBITMAP m_bitmap {};
    HDC m_dc {};
    HGDIOBJ m_old {};
};

// A click on the star the table saves tells the list window: 6025 with the star's command 1156
// and the button's new state, pressed for a photo that became a favourite, then released.
TEST_F(ItemStarTest, AStarClickTellsTheListWindowTheStarsCommandAndState)
{
    m_cell->Draw(m_dc);
    const POINT star = Star();
    ASSERT_EQ(Cell().IsFavorite(), 0);
    struct Step {
        int saved;
        LPARAM state;
        int favourite;
    };
    const Step steps[] = { { 1, CThumbCellButton::kPressed, 1 }, { 0, CThumbCellButton::kNormal, 0 } };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.saved);
        EXPECT_EQ(Cell().HandleClick(star), 1);
        EXPECT_EQ(m_store.saved.back(), s.saved);
        EXPECT_EQ(Cell().IsFavorite(), s.favourite);
        MSG msg {};
        ASSERT_TRUE(PeekMessageW(&msg, m_owner, CThumbCellButton::kClickMessage, CThumbCellButton::kClickMessage, PM_REMOVE));
        EXPECT_EQ(msg.wParam, WPARAM { CBaseLocalThumbView::kStarCommand });
        EXPECT_EQ(msg.lParam, s.state);
        EXPECT_FALSE(PeekMessageW(&msg, m_owner, CThumbCellButton::kClickMessage, CThumbCellButton::kClickMessage, PM_REMOVE));
    }
    // Beside the star nothing is saved or told.
    const RECT picture = m_cell->GetPictureRect();
    EXPECT_EQ(Cell().HandleClick({ picture.left + 5, picture.bottom - 5 }), 0);
    EXPECT_EQ(m_store.saved.size(), 2u);
}

// The favourite mark is read once and again only after a refresh, which also repaints the
// item's picture area in its list window.
TEST_F(ItemStarTest, TheFavouriteMarkIsReadAgainOnlyAfterARefresh)
{
    m_store.mark = 1;
    m_cell->Draw(m_dc);
    EXPECT_EQ(Cell().IsFavorite(), 1);
    m_store.mark = 0;
    m_cell->Draw(m_dc);
    EXPECT_EQ(Cell().IsFavorite(), 1) << "not read again";
    ShowWindow(m_owner, SW_SHOWNA);
    ValidateRect(m_owner, nullptr);
    m_cell->RefreshState();
    RECT dirty {};
    EXPECT_TRUE(GetUpdateRect(m_owner, &dirty, FALSE));
    const RECT area = m_cell->GetPictureArea();
    EXPECT_TRUE(EqualRect(&dirty, &area));
    m_cell->Draw(m_dc);
    EXPECT_EQ(Cell().IsFavorite(), 0);
}

// A photo's drag picture: its small thumbnail fitted into the drag area, at the photo's own size
// when that is no larger either way, placed `dx` right of the area's left and `dy` above its
// bottom.
TEST_F(ItemStarTest, APhotosDragPictureTakesItsOwnSizeWhenNoLargerThanTheFit)
{
    struct Case {
        const char* name;
        SIZE small;
        SIZE source;
        SIZE drawn;
    };
    const Case cases[] = {
        { "large photo: the fit", { 100, 50 }, { 1000, 500 }, { 88, 44 } },
        { "as wide as the fit, less high: its own size", { 100, 50 }, { 88, 40 }, { 88, 40 } },
        { "smaller both ways: its own size", { 100, 50 }, { 60, 30 }, { 60, 30 } },
        { "higher than the fit: the fit", { 100, 50 }, { 80, 45 }, { 88, 44 } },
        { "no small thumbnail: nothing", { 0, 0 }, { 60, 30 }, { 0, 0 } },
    };
    const RECT area { 12, 12, 100, 100 };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto photo = Photo({ 0, 0 }, c.small, c.source.cx, c.source.cy);
        auto cell = CThumbViewFactory::GetInstance().CreateView(kViewLocalPhoto);
        cell->SetContent(photo.Get());
        const RECT drawn = cell->DrawDragImage(m_dc, area, 6, 3);
        if (c.drawn.cx == 0) {
            EXPECT_TRUE(IsRectEmpty(&drawn));
            continue;
        }
        EXPECT_EQ(drawn.left, area.left + 6);
        EXPECT_EQ(drawn.bottom, area.bottom - 3);
        EXPECT_EQ(drawn.right - drawn.left, c.drawn.cx);
        EXPECT_EQ(drawn.bottom - drawn.top, c.drawn.cy);
    }
}

// A multi-page TIFF's page count sits in its box at the picture's bottom right: the box's right
// end 4 px in, its middle part 7 px wider than one digit (the digit 4 px after the left end) or
// 1 px wider than two (the first 1 px after it). The white digits (5 × 7 glyphs in 6-px cells) on
// a black picture show where each begins.
TEST_F(ItemStarTest, APageCountSitsInItsBoxAtThePicturesBottomRight)
{
    struct Case {
        int pages;
        int left, right; // the digits' white columns, from the picture's right edge
    };
    // "3" fills its five columns; "1" its middle three, then "2" all five.
    const Case cases[] = { { 3, -18, -14 }, { 12, -20, -11 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        auto scan = Photo({ 120, 90 }, { 40, 30 }, 1200, 900, u"scan.tif", c.pages);
        auto cell = CThumbViewFactory::GetInstance().CreateView(kViewLocalPhoto);
        cell->SetContent(scan.Get());
        cell->SetRect({ 10, 10, 160, 160 });
        const RECT all { 0, 0, 200, 200 };
        FillRect(m_dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        cell->Draw(m_dc);
        GdiFlush();
        const RECT p = cell->GetPictureRect();
        ASSERT_GT(p.right - p.left, 40);
        int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
        for (int y = p.bottom - 20; y < p.bottom; ++y)
            for (int x = p.right - 40; x < p.right; ++x) {
                const COLORREF colour = GetPixel(m_dc, x, y);
                if (GetRValue(colour) > 200 && GetGValue(colour) > 200 && GetBValue(colour) > 200) {
                    left = std::min(left, x - p.right);
                    right = std::max(right, x - p.right);
                    top = std::min(top, y - p.bottom);
                    bottom = std::max(bottom, y - p.bottom);
                }
            }
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
        EXPECT_EQ(top, -14);
        EXPECT_EQ(bottom, -8);
    }
}

} // namespace

// A photo whose size is not known yet shows its file's icon centred in the picture area less
// 4 px. The editor's cells take the icon's square as their picture (the selection frame goes
// round it); the viewer's keep what the last drawing left there.
TEST_F(ItemStarTest, AnUnmeasuredPhotosIconIsTheEditorCellsPicture)
{
    constexpr COLORREF kIcon = RGB(200, 0, 200);
    CThumbImageCache::IconList square;
    square.size = 32;
    square.draw = [](HDC dc, int, int x, int y, int side) {
        HBRUSH brush = CreateSolidBrush(kIcon);
        const RECT r { x, y, x + side, y + side };
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        return TRUE;
    };
    CThumbImageCache::GetInstance().SetIconLists({}, square, {});
    const RECT kept { 1, 2, 3, 4 };
    // The cell 10..160 each way. The strip's cells (strip, collage) show a white box 3 px inside
    // it, 13..157, which is their picture whatever it holds: the 32-pixel icon in its middle at
    // 69..101, or the thumbnail filling it; their frame lies on the two columns left of the box
    // (11, 12) and on its last column and the one after it (156, 157).
    const RECT box { 13, 13, 157, 157 };
    struct Case {
        const char* name;
        int type;
        int sourceW;
        RECT picture;
        bool stripCell;
    };
    const Case cases[] = {
        { "editor's strip cell", kViewEditTool, -1, box, true },
        { "editor's collage cell", kViewLayout, -1, box, true },
        { "viewer's cell", kViewLocalPhoto, -1, kept, false },
        { "editor's cell, size known", kViewEditTool, 1200, box, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT all { 0, 0, 200, 200 };
        FillRect(m_dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        auto photo = Photo({ 120, 90 }, { 40, 30 }, c.sourceW, 900);
        auto cell = CThumbViewFactory::GetInstance().CreateView(c.type);
        ASSERT_NE(cell, nullptr);
        cell->SetContent(photo.Get());
        cell->SetRect({ 10, 10, 160, 160 });
        cell->SetDrawShadow(0);
        cell->SetSelected(1);
        if (auto* layout = dynamic_cast<CLayoutThumbView*>(cell.get()))
            layout->SetCurrent(1); // framed when the collage uses the photo
        cell->SetPictureRect(kept);
        cell->Draw(m_dc);
        const RECT picture = cell->GetPictureRect();
        EXPECT_TRUE(EqualRect(&picture, &c.picture))
            << picture.left << "," << picture.top << "," << picture.right << "," << picture.bottom;
        const COLORREF frame = c.stripCell ? CTifThumbView::kSelectionColour : RGB(255, 255, 255);
        if (c.sourceW < 0) {
            EXPECT_EQ(GetPixel(m_dc, 69, 69), kIcon);
            EXPECT_EQ(GetPixel(m_dc, 100, 100), kIcon);
            EXPECT_NE(GetPixel(m_dc, 68, 85), kIcon);
            EXPECT_NE(GetPixel(m_dc, 101, 85), kIcon);
        } else {
            EXPECT_NE(GetPixel(m_dc, 85, 85), kIcon);
        }
        for (int x : { 11, 12, 156, 157 })
            EXPECT_EQ(GetPixel(m_dc, x, 85), frame) << x;
        for (int x : { 10, 158 })
            EXPECT_EQ(GetPixel(m_dc, x, 85), RGB(255, 255, 255)) << x;
    }
    CThumbImageCache::GetInstance().SetIconLists({}, {}, {});
}

namespace {

// The strip's cells in a 150-pixel cell at 10, 10: the white box 13..157 each way is their
// picture.
class StripCellTest : public ItemStarTest {
protected:
    static constexpr COLORREF kWhite = RGB(255, 255, 255);
    static constexpr COLORREF kBlack = RGB(0, 0, 0);

    std::unique_ptr<CBaseLocalView> Strip(ContentRefPtr<CZPPhotoContent>& photo, int type = kViewEditTool)
    {
        const RECT all { 0, 0, 200, 200 };
        FillRect(m_dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        auto cell = CThumbViewFactory::GetInstance().CreateView(type);
        cell->SetContent(photo.Get());
        cell->SetWindow(m_owner);
        cell->SetRect({ 10, 10, 160, 160 });
        return cell;
    }
    static std::vector<COLORREF> Block(HDC dc, const RECT& r)
    {
        std::vector<COLORREF> out;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                out.push_back(GetPixel(dc, x, y));
        return out;
    }
};

// A photo smaller than its thumbnail keeps its own size in the middle of the white box; a larger
// one fills the box.
TEST_F(StripCellTest, APhotoSmallerThanItsThumbnailIsDrawnAtItsSizeInTheWhiteBox)
{
    struct Case {
        const char* name;
        int sourceW, sourceH;
        POINT black[2];
        POINT white[4];
    };
    // 40 x 30 in the 144 x 144 box: 65..105 across, 70..100 down.
    const Case cases[] = {
        { "40 x 30 photo, 160 x 120 thumbnail", 40, 30, { { 65, 70 }, { 104, 99 } },
            { { 64, 85 }, { 105, 85 }, { 85, 69 }, { 85, 100 } } },
        { "1600 x 1200 photo", 1600, 1200, { { 13, 13 }, { 156, 156 } },
            { { 12, 85 }, { 157, 85 }, { 85, 12 }, { 85, 157 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto photo = Photo({ 160, 120 }, { 40, 30 }, c.sourceW, c.sourceH);
        auto cell = Strip(photo);
        cell->Draw(m_dc);
        for (const POINT& p : c.black)
            EXPECT_EQ(GetPixel(m_dc, p.x, p.y), kBlack) << p.x << "," << p.y;
        for (const POINT& p : c.white)
            EXPECT_EQ(GetPixel(m_dc, p.x, p.y), kWhite) << p.x << "," << p.y;
        const RECT picture = cell->GetPictureRect();
        const RECT box { 13, 13, 157, 157 };
        EXPECT_TRUE(EqualRect(&picture, &box));
    }
}

// The edited mark at the box's top left (3 px in), the cloud mark at its bottom left (5 px in);
// each only when the list set it.
TEST_F(StripCellTest, TheEditedAndCloudMarksShowOnlyWhenSet)
{
    Gdiplus::Image* edited = CThumbImageCache::GetInstance().GetImage(CEditToolThumbView::kEditMarkImage);
    Gdiplus::Image* cloud = CThumbImageCache::GetInstance().GetImage(CEditToolThumbView::kCloudMarkImage);
    ASSERT_NE(edited, nullptr);
    ASSERT_NE(cloud, nullptr);
    const RECT editedAt { 16, 16, 16 + int(edited->GetWidth()), 16 + int(edited->GetHeight()) };
    const RECT cloudAt { 18, 157 - int(cloud->GetHeight()) - 5, 18 + int(cloud->GetWidth()), 157 - 5 };
    auto photo = Photo({ 160, 120 }, { 40, 30 }, 1600, 1200);
    struct Case {
        const char* name;
        int editedMark, cloudMark;
    };
    const Case cases[] = { { "none", 0, 0 }, { "edited", 1, 0 }, { "cloud", 0, 1 }, { "both", 1, 1 } };
    auto bare = Strip(photo);
    bare->Draw(m_dc);
    const std::vector<COLORREF> bareEdited = Block(m_dc, editedAt), bareCloud = Block(m_dc, cloudAt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = Strip(photo);
        auto& strip = static_cast<CEditToolThumbView&>(*cell);
        strip.SetEditMark(c.editedMark);
        strip.SetCloudMark(c.cloudMark);
        cell->Draw(m_dc);
        EXPECT_EQ(Block(m_dc, editedAt) != bareEdited, c.editedMark != 0);
        EXPECT_EQ(Block(m_dc, cloudAt) != bareCloud, c.cloudMark != 0);
    }
}

// The remove button shows only under the pointer, at the box's top right (2 px in, 3 down), lit
// under the pointer; a press on it answers 1 and tells nobody.
TEST_F(StripCellTest, TheRemoveButtonShowsUnderThePointerAndAPressOnItTellsNobody)
{
    Gdiplus::Image* button = CThumbImageCache::GetInstance().GetImage(CEditToolThumbView::kCloseButtonImage);
    ASSERT_NE(button, nullptr);
    const int frame = int(button->GetWidth()) / 4;
    const RECT place { 157 - 2 - frame, 13 + 3, 157 - 2, 13 + 3 + int(button->GetHeight()) };
    const POINT on { (place.left + place.right) / 2, (place.top + place.bottom) / 2 };
    auto photo = Photo({ 160, 120 }, { 40, 30 }, 1600, 1200);
    auto cell = Strip(photo);
    cell->Draw(m_dc);
    const std::vector<COLORREF> bare = Block(m_dc, place);
    EXPECT_EQ(cell->HandleClick(on), 0) << "no button without the pointer";

    cell->SetHover(1);
    cell->SetMousePos({ 30, 100 });
    cell->Draw(m_dc);
    const std::vector<COLORREF> shown = Block(m_dc, place);
    EXPECT_NE(shown, bare);
    const RECT drawn = static_cast<CEditToolThumbView&>(*cell).GetCloseButton().GetRect();
    EXPECT_TRUE(EqualRect(&drawn, &place));
    cell->SetMousePos(on);
    cell->Draw(m_dc);
    EXPECT_NE(Block(m_dc, place), shown) << "lit under the pointer";

    struct Case {
        const char* name;
        POINT at;
        int taken;
    };
    const Case cases[] = {
        { "its middle", on, 1 },
        { "its top left", { place.left, place.top }, 1 },
        { "left of it", { place.left - 1, place.top }, 0 },
        { "below it", { place.left, place.bottom }, 0 },
    };
    MSG message {};
    while (PeekMessageW(&message, m_owner, 0, 0, PM_REMOVE)) { }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cell->HandleClick(c.at), c.taken);
    }
    EXPECT_FALSE(PeekMessageW(&message, m_owner, 0, 0, PM_REMOVE));
}

// The collage's cell is framed when the collage uses its photo, whatever the selection; the
// strip's when selected.
TEST_F(StripCellTest, TheBlueFrameFollowsTheSelectionInTheStripAndTheUseInTheCollage)
{
    auto photo = Photo({ 160, 120 }, { 40, 30 }, 1600, 1200);
    struct Case {
        const char* name;
        int type;
        int selected, current;
        bool framed;
    };
    const Case cases[] = {
        { "strip, selected", kViewEditTool, 1, 0, true },
        { "strip, not selected", kViewEditTool, 0, 0, false },
        { "collage, used", kViewLayout, 0, 1, true },
        { "collage, selected only", kViewLayout, 1, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = Strip(photo, c.type);
        cell->SetSelected(c.selected);
        if (auto* layout = dynamic_cast<CLayoutThumbView*>(cell.get()))
            layout->SetCurrent(c.current);
        cell->Draw(m_dc);
        EXPECT_EQ(GetPixel(m_dc, 11, 85) == CTifThumbView::kSelectionColour, c.framed);
        EXPECT_EQ(GetPixel(m_dc, 12, 85) == CTifThumbView::kSelectionColour, c.framed);
    }
}

} // namespace

namespace {

// Only a photo smaller than its thumbnail both ways keeps its own size; one as large as the
// thumbnail, or as wide, fills the white box.
TEST_F(StripCellTest, APhotoAsLargeAsItsThumbnailFillsTheWhiteBox)
{
    struct Case {
        const char* name;
        int sourceW, sourceH;
        std::vector<POINT> black, white;
    };
    // 159 x 119 at its size in the 144 x 144 box: 25..144 down.
    const Case cases[] = {
        { "as large as the thumbnail", 160, 120, { { 85, 13 }, { 85, 156 }, { 13, 85 }, { 156, 85 } }, {} },
        { "as wide, a pixel lower", 160, 119, { { 85, 13 }, { 85, 156 } }, {} },
        { "as high, a pixel narrower", 159, 120, { { 85, 13 }, { 85, 156 } }, {} },
        { "a pixel smaller each way", 159, 119, { { 85, 25 }, { 85, 143 }, { 13, 85 }, { 156, 85 } },
            { { 85, 24 }, { 85, 144 }, { 85, 13 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto photo = Photo({ 160, 120 }, { 40, 30 }, c.sourceW, c.sourceH);
        auto cell = Strip(photo);
        cell->Draw(m_dc);
        for (const POINT& p : c.black)
            EXPECT_EQ(GetPixel(m_dc, p.x, p.y), kBlack) << p.x << "," << p.y;
        for (const POINT& p : c.white)
            EXPECT_EQ(GetPixel(m_dc, p.x, p.y), kWhite) << p.x << "," << p.y;
    }
}

} // namespace
