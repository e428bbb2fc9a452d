#include "CellTestSupport.h"
#include "ltfil.h"
#include "ltkrn.h"

#include "suitelists/CBaseNameView.h"
#include "suitelists/CFolderThumbViews.h"
#include "suitelists/ThumbCellServices.h"

#include "content/folders/ContentId.h"

#include <cstdlib>
#include <set>

namespace viewer {

using namespace content;

using namespace suitelists;

using namespace celltest;
namespace fs = std::filesystem;

namespace {

constexpr COLORREF kLandscape = RGB(40, 120, 200);
constexpr COLORREF kPortrait = RGB(60, 170, 90);
constexpr COLORREF kScan = RGB(200, 80, 80);
constexpr COLORREF kSmall = RGB(230, 120, 200);
constexpr COLORREF kInside = RGB(250, 250, 120);

class CellDraw : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        user::test::ResetInputState();
        LoadFormatSettings();
        InstallBitmapThumbnailOps();
        OpenCellPackage(tempDir());
        CThumbImageCache::GetInstance().Load();
        const fs::path photos = tempDir() / "사진";
        for (const char* name :
            { "풍경.jpg", "가족 여행 2024년 여름 바닷가에서 찍은 사진.jpg", "scan.tif", "SCAN2.TIF", "작은.png" })
            glimmora::test::WriteFile(photos / name, "x");
        for (const char* name : { "a.jpg", "b.jpg", "c.jpg" })
            glimmora::test::WriteFile(photos / "새 폴더" / name, "x");
        fs::create_directories(photos / "빈 폴더");
        m_folder
            = ContentRefPtr<CZPFolder>::Adopt(m_contents.CreateFolderForPath(win32::FromUtf8(photos.string()).c_str()));
        int32_t hidden = 0;
        ASSERT_TRUE(m_folder && m_folder->Load(hidden));
        m_folder->Sort(CZPFolder::kSortByName, 1);
        for (int i = 0; i < m_folder->GetCount(); ++i) {
            auto content = m_folder->GetAt(i);
            const std::string name = win32::ToUtf8(content->GetName());
            if (name == "풍경.jpg")
                GiveThumbnail(content.Get(), 200, 150, kLandscape, 4000, 3000);
            else if (name.rfind("가족", 0) == 0)
                GiveThumbnail(content.Get(), 150, 200, kPortrait, 3000, 4000);
            else if (name == "scan.tif")
                GiveThumbnail(content.Get(), 100, 140, kScan, 1000, 1400, 0, 12);
            else if (name == "SCAN2.TIF")
                GiveThumbnail(content.Get(), 100, 140, kScan, 1000, 1400, 0, 3);
            else if (name == "작은.png")
                GiveThumbnail(content.Get(), 40, 30, kSmall, 40, 30);
            else if (auto* sub = dynamic_cast<CZPFolder*>(content.Get())) {
                ASSERT_TRUE(sub->Load(hidden));
                sub->Sort(CZPFolder::kSortByName, 1);
                if (sub->GetCount() > 0)
                    GiveThumbnail(sub->GetAt(0).Get(), 120, 90, kInside, 1200, 900);
            }
        }
        m_view.SetItemSize(154, 154);
        m_view.SetNameHeight(28);
        m_view.SetShowName(1);
        m_view.SetGaps(1, 1);
        m_view.SetMargins(10, 10, 10, 10);
        m_view.SetHasUpItem(1);
        m_view.SetFolder(m_folder.Get());
        m_window = std::make_unique<PaintedView>(m_view, 800, 420);
        m_view.Rebuild();
        m_view.SetClientRect({ 0, 0, 800, 420 });
        m_view.SetViewRect({ 0, 0, 800, m_view.GetTotalHeight() });
        m_view.Layout();
    }
    void TearDown() override
    {
        m_window.reset();
        m_view.RemoveAllItems();
        m_folder = nullptr;
        ForgetPackage();
    }

    CBaseLocalView* Cell(const std::string& name) const
    {
        for (int i = 0; i < m_view.GetItemCount(); ++i) {
            IZPContentBase* content = m_view.GetItem(i)->GetContent();
            if (content && win32::ToUtf8(content->GetName()) == name)
                return m_view.GetItem(i);
        }
        return nullptr;
    }
    COLORREF At(POINT p) const { return m_window->Pixel(p.x, p.y); }
    static POINT Middle(const RECT& r) { return { (r.left + r.right) / 2, (r.top + r.bottom) / 2 }; }
    void Screenshot(const std::string& name) const
    {
        ASSERT_TRUE(user::WriteWindowPng(m_window->hwnd(), (tempDir() / name).string()));
        if (const char* dir = std::getenv("CELLS_SCREENSHOT_DIR"))
            user::WriteWindowPng(m_window->hwnd(), (fs::path(dir) / name).string());
    }

    ContentManager m_contents;
    ContentRefPtr<CZPFolder> m_folder;
    CLocalFolderView m_view;
    std::unique_ptr<PaintedView> m_window;
};

TEST_F(CellDraw, PhotosSitInTheirCellsWithTheirColours)
{
    ASSERT_EQ(m_view.GetItemCount(), 8);
    EXPECT_EQ(m_view.GetItem(0)->GetViewType(), kViewUpFolder);
    m_window->Paint();
    Screenshot("cells.png");

    for (const auto& [name, colour] : std::vector<std::pair<std::string, COLORREF>> { { "풍경.jpg", kLandscape },
             { "가족 여행 2024년 여름 바닷가에서 찍은 사진.jpg", kPortrait }, { "작은.png", kSmall } }) {
        SCOPED_TRACE(name);
        CBaseLocalView* cell = Cell(name);
        ASSERT_NE(cell, nullptr);
        const RECT picture = cell->GetPictureRect();
        ASSERT_FALSE(IsRectEmpty(&picture));
        // Inside the cell's picture area, inset by 4.
        RECT inner = cell->GetPictureArea();
        InflateRect(&inner, -4, -4);
        EXPECT_GE(picture.left, inner.left);
        EXPECT_LE(picture.right, inner.right);
        EXPECT_GE(picture.top, inner.top);
        EXPECT_LE(picture.bottom, inner.bottom);
        EXPECT_TRUE(Near(At(Middle(picture)), colour)) << std::hex << At(Middle(picture));
    }
    // A photo of 40 × 30 shows at its size in a 55 × 55 box.
    const RECT small = Cell("작은.png")->GetPictureRect();
    EXPECT_EQ(small.right - small.left, 55);
    EXPECT_EQ(small.bottom - small.top, 55);
    EXPECT_TRUE(Near(At({ Middle(small).x - 19, Middle(small).y }), kSmall));
    EXPECT_TRUE(Near(At({ Middle(small).x - 21, Middle(small).y }), kListBackground));
    // The landscape photo fills the width of the inset area.
    const RECT landscape = Cell("풍경.jpg")->GetPictureRect();
    EXPECT_EQ(landscape.right - landscape.left, 146);
}

TEST_F(CellDraw, LabelsAreWrittenUnderThePictureAndTurnBlueWhenSelected)
{
    CBaseLocalView* cell = Cell("풍경.jpg");
    m_window->Paint();
    const RECT name = cell->GetNameRect();
    auto countOf = [&](auto test) {
        int n = 0;
        for (int y = name.top; y < name.bottom; ++y)
            for (int x = name.left; x < name.right; ++x)
                n += test(m_window->Pixel(x, y)) ? 1 : 0;
        return n;
    };
    auto grey = [](COLORREF c) { return Near(c, RGB(129, 130, 134), 30) && !Near(c, kListBackground, 30); };
    auto blue = [](COLORREF c) { return GetBValue(c) > 150 && GetRValue(c) < 120; };
    EXPECT_GT(countOf(grey), 10);
    EXPECT_EQ(countOf(blue), 0);
    cell->SetSelected(1);
    m_window->Paint();
    Screenshot("selected.png");
    EXPECT_GT(countOf(blue), 10);
    // The selection stroke replaces shadow and corners: blue just left of the picture.
    const RECT picture = cell->GetPictureRect();
    const COLORREF stroke = At({ picture.left - 2, Middle(picture).y });
    EXPECT_TRUE(Near(stroke, CThumbShadowDrawer::kStrokeColour, 10)) << std::hex << stroke;
    EXPECT_TRUE(Near(At({ picture.left, picture.top + 20 }), kLandscape));
}

TEST_F(CellDraw, MultiPageTiffsShowTheirPageBadgeInAnyCase)
{
    m_window->Paint();
    for (const char* name : { "scan.tif", "SCAN2.TIF" }) {
        SCOPED_TRACE(name);
        const RECT p = Cell(name)->GetPictureRect();
        // The badge's right piece ends 4 pixels left of the picture's right edge, 3 above its bottom.
        EXPECT_TRUE(Near(At({ p.right - 5, p.bottom - 4 }), RGB(20, 20, 20)));
        EXPECT_TRUE(Near(At({ p.right - 5, p.top + 4 }), kScan));
    }
    const RECT plain = Cell("풍경.jpg")->GetPictureRect();
    EXPECT_TRUE(Near(At({ plain.right - 5, plain.bottom - 4 }), kLandscape));
}

TEST_F(CellDraw, FoldersShowTheirFirstPhotoAndCount)
{
    m_window->Paint();
    CBaseLocalView* full = Cell("새 폴더");
    CBaseLocalView* empty = Cell("빈 폴더");
    ASSERT_NE(full, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(full->GetViewType(), kViewFolder);
    const RECT p = full->GetPictureRect();
    EXPECT_EQ(p.right - p.left, 138);
    EXPECT_EQ(p.bottom - p.top, 111);
    EXPECT_TRUE(Near(At(Middle(p)), kInside)) << std::hex << At(Middle(p));
    EXPECT_TRUE(Near(At({ p.left + 2, p.top + 2 }), kOverlayColour));
    // The count 3: one digit whose right edge is 11 pixels left of the picture's, bottom 10 up.
    EXPECT_TRUE(Near(At({ p.right - 11 - 1, p.bottom - 10 - 1 }), RGB(60, 60, 60), 12));
    EXPECT_FALSE(Near(At({ p.right - 11 - 10, p.bottom - 10 - 1 }), RGB(60, 60, 60), 12));
    const RECT e = empty->GetPictureRect();
    EXPECT_TRUE(Near(At(Middle(e)), kFolderColour));
    EXPECT_TRUE(Near(At({ e.right - 12, e.bottom - 11 }), kFolderColour)) << "no badge";
}

// A folder's first photo smaller than the picture's window keeps its own size; one larger than
// the window both ways fills it with its middle, not squeezed into it.
TEST_F(CellDraw, AFoldersFirstPhotoIsNeverEnlargedNorSqueezed)
{
    CBaseLocalView* cell = Cell("새 폴더");
    ASSERT_NE(cell, nullptr);
    auto* folder = dynamic_cast<CZPFolder*>(cell->GetContent());
    ASSERT_NE(folder, nullptr);
    IZPContentBase* first = folder->GetAt(0).Get();
    // Bounds of the pixels near a colour inside the cell's picture.
    const auto bounds = [&](COLORREF colour) {
        const RECT p = cell->GetPictureRect();
        RECT b { INT_MAX, INT_MAX, -1, -1 };
        for (int y = p.top; y < p.bottom; ++y)
            for (int x = p.left; x < p.right; ++x)
                if (Near(At({ x, y }), colour, 6)) {
                    b.left = std::min<LONG>(b.left, x);
                    b.top = std::min<LONG>(b.top, y);
                    b.right = std::max<LONG>(b.right, x + 1);
                    b.bottom = std::max<LONG>(b.bottom, y + 1);
                }
        return b;
    };

    GiveThumbnail(first, 40, 30, kSmall, 40, 30, 1);
    m_window->Paint();
    Screenshot("folder-small-photo.png");
    const RECT small = bounds(kSmall);
    EXPECT_EQ(small.right - small.left, 40);
    EXPECT_EQ(small.bottom - small.top, 30);

    // Three bands: the outer 40 pixels of a 240-wide photo lie outside its middle of the
    // window's shape, so neither shows.
    auto bitmap = std::make_shared<CZPLeadBitmap>();
    ASSERT_TRUE(bitmap->CreateBlank(240, 90, 24));
    HDC dc = bitmap->GetImageDC();
    const struct {
        RECT r;
        COLORREF c;
    } bands[] = { { { 0, 0, 40, 90 }, kScan }, { { 40, 0, 200, 90 }, kInside }, { { 200, 0, 240, 90 }, kPortrait } };
    for (const auto& band : bands) {
        HBRUSH brush = CreateSolidBrush(band.c);
        FillRect(dc, &band.r, brush);
        DeleteObject(brush);
    }
    bitmap->ReleaseImageDC(dc);
    int32_t large = 1, ignored = 0, state = 1;
    first->SetThumbnail(bitmap, large, ignored, state);
    int32_t sw = 2400, sh = 900, bits = 24, pages = 1;
    dynamic_cast<CZPPhotoContent*>(first)->SetImageInfo(sw, sh, bits, pages);
    m_window->Paint();
    Screenshot("folder-wide-photo.png");
    EXPECT_EQ(bounds(kScan).right, -1) << "the left band was squeezed in";
    EXPECT_EQ(bounds(kPortrait).right, -1) << "the right band was squeezed in";
    const RECT middle = bounds(kInside);
    EXPECT_GT(middle.right - middle.left, 100) << "the window is filled";
}

TEST_F(CellDraw, TheStarShowsOnHoverOnly)
{
    auto* cell = static_cast<CLocalThumbView*>(Cell("풍경.jpg"));
    m_window->Paint();
    const RECT p = cell->GetPictureRect();
    const POINT star { p.right - 2 - 8, p.top + 3 + 8 };
    EXPECT_TRUE(Near(At(star), kLandscape));
    cell->SetHover(1);
    m_window->Paint();
    EXPECT_TRUE(Near(At(star), kStarColour)) << std::hex << At(star);
    // No favourites store: a click saves nothing and the star stays as it was.
    int counted = 0;
    SetThumbClickStatisticSink([&](int kind, int entry) { counted += kind == 1 && entry == 6; });
    EXPECT_EQ(cell->HandleClick(star), 0);
    EXPECT_EQ(cell->IsFavorite(), 0);
    EXPECT_EQ(counted, 1);
    SetThumbClickStatisticSink(nullptr);
}

// A favourites table of the paths it was given.
class FavouritesOf : public IFavoriteStore {
public:
    bool Contains(const std::u16string& path) override { return m_paths.count(path) != 0; }
    FavoriteRow Get(const std::u16string& path) override { return { path, m_paths.count(path) ? 1 : 0, {}, {} }; }
    int Save(const FavoriteRow& row) override
    {
        saved.push_back(row);
        return answer;
    }
    void Add(const std::u16string& path) { m_paths.insert(path); }

    std::vector<FavoriteRow> saved;
    int answer { 1 };

private:
    std::set<std::u16string> m_paths;
};

// A favourite shows the filled star without the mouse. A star click the table saves makes it an
// ordinary photo, whose star shows only under the mouse; a click the table refuses changes
// nothing.
TEST_F(CellDraw, AFavouriteKeepsItsFilledStarUntilAClickTheTableSaves)
{
    constexpr COLORREF kFavouriteStar = RGB(255, 140, 0);
    auto* cell = static_cast<CLocalThumbView*>(Cell("풍경.jpg"));
    auto* other = static_cast<CLocalThumbView*>(Cell("가족 여행 2024년 여름 바닷가에서 찍은 사진.jpg"));
    ASSERT_TRUE(cell && other);
    FavouritesOf store;
    store.Add(cell->GetPath());
    SetThumbFavoriteStore(&store);
    m_window->Paint();
    auto starOf = [](CBaseLocalView* view) {
        const RECT p = view->GetPictureRect();
        return POINT { p.right - 2 - 8, p.top + 3 + 8 };
    };
    const POINT star = starOf(cell);
    EXPECT_TRUE(Near(At(star), kFavouriteStar)) << std::hex << At(star);
    EXPECT_TRUE(Near(At(starOf(other)), kPortrait)) << "no star on an ordinary photo without the mouse";

    store.answer = 0;
    EXPECT_EQ(cell->HandleClick(star), 0);
    m_window->Paint();
    EXPECT_TRUE(Near(At(star), kFavouriteStar)) << "a refused save keeps the star";

    store.answer = 1;
    EXPECT_EQ(cell->HandleClick(star), 1);
    ASSERT_EQ(store.saved.size(), 2u);
    EXPECT_EQ(store.saved[1].path, cell->GetPath());
    EXPECT_EQ(store.saved[1].important, 0) << "the row records the state the click turns to";
    m_window->Paint();
    EXPECT_TRUE(Near(At(star), kLandscape)) << std::hex << At(star);
    cell->SetHover(1);
    m_window->Paint();
    EXPECT_TRUE(Near(At(star), kStarColour)) << std::hex << At(star);
    // A click now marks it again.
    EXPECT_EQ(cell->HandleClick(star), 1);
    EXPECT_EQ(store.saved.back().important, 1);
    SetThumbFavoriteStore(nullptr);
}

// The star belongs to photos of folders: a photo inside an archive has none, even under the
// mouse and even when the table names it.
TEST_F(CellDraw, AnArchivePhotoNeverShowsTheStar)
{
    IZPContentBase* photo = Cell("풍경.jpg")->GetContent();
    FavouritesOf store;
    SetThumbFavoriteStore(&store);
    for (int favourite : { 0, 1 }) {
        SCOPED_TRACE(favourite);
        if (favourite)
            store.Add(Cell("풍경.jpg")->GetPath());
        for (int type : { kViewLocalPhoto, kViewArchivePhoto }) {
            SCOPED_TRACE(type);
            auto view = CThumbViewFactory::GetInstance().CreateView(type);
            view->SetContent(photo);
            view->SetRect({ 10, 10, 164, 192 });
            view->SetHover(1);
            Surface s(200, 220);
            view->Draw(s.dc);
            const RECT p = view->GetPictureRect();
            const COLORREF at = s.At(p.right - 2 - 8, p.top + 3 + 8);
            if (type == kViewArchivePhoto)
                EXPECT_TRUE(Near(at, kLandscape)) << std::hex << at;
            else
                EXPECT_TRUE(Near(at, favourite ? RGB(255, 140, 0) : kStarColour)) << std::hex << at;
        }
    }
    SetThumbFavoriteStore(nullptr);
}

TEST_F(CellDraw, TheRubberBandIsATranslucentBlueRectangle)
{
    m_window->Paint();
    m_view.OnLButtonDown({ 5, 400 }, 0, { 0, 0, 800, 420 });
    m_view.OnMouseMove(300, 300, 1);
    m_window->Paint();
    Screenshot("band.png");
    const COLORREF inside = At({ 6, 399 });
    EXPECT_GT(GetBValue(inside), GetBValue(kListBackground) + 20);
    EXPECT_TRUE(Near(At({ 300, 350 }), CFolderView::kBandEdge, 10));
}

} // namespace

namespace {

TEST_F(CellDraw, ATiffPageCellShowsItsPageInAWhiteBoxWithItsNumber)
{
    int32_t id = NextContentId();
    auto page = ContentRefPtr<CZPPhotoContent>::Adopt(new CZPPhotoContent(id, nullptr, nullptr, u"7"));
    GiveThumbnail(page.Get(), 60, 80, kScan, 600, 800);
    auto cell = CThumbViewFactory::GetInstance().CreateView(kViewTifPage);
    cell->SetContent(page.Get());
    cell->SetRect({ 10, 10, 84, 113 });
    Surface s(100, 130);
    cell->Draw(s.dc);
    const RECT p = cell->GetPictureRect();
    EXPECT_EQ(p.left, 12);
    EXPECT_EQ(p.right, 82);
    EXPECT_EQ(p.bottom, 111);
    EXPECT_TRUE(Near(s.At(47, 60), kScan))
        << "the page fills its box " << std::hex << s.At(47, 60) << " " << s.At(20, 20) << " " << s.At(47, 100);
    EXPECT_TRUE(Near(s.At(11, 60), RGB(255, 255, 255))) << "white one pixel round the box";
    // One digit: 7 wide plus 7, so the box's left piece ends at 82 - (3 + 14 + 4) = 61.
    EXPECT_TRUE(Near(s.At(61, 105), RGB(20, 20, 20)));
    EXPECT_TRUE(Near(s.At(58, 105), RGB(20, 20, 20)));
    EXPECT_FALSE(Near(s.At(57, 105), RGB(20, 20, 20)));
    cell->SetSelected(1);
    cell->Draw(s.dc);
    EXPECT_TRUE(Near(s.At(11, 60), CTifThumbView::kSelectionColour)) << "a pen frame round the box";
    cell.reset();
}

} // namespace

namespace {

// A thumbnail whose left half is fully transparent, the right half `colour`.
void GiveHalfTransparentThumbnail(IZPContentBase* content, const fs::path& dir, COLORREF colour)
{
    LTBITMAP half;
    ASSERT_EQ(LtCreateBitmap(&half, TYPE_CONV, 200, 150, 32, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
    for (int y = 0; y < 150; ++y) {
        uint8_t* row = half.Data + size_t(half.BytesPerLine) * y;
        for (int x = 0; x < 200; ++x) {
            const bool right = x >= 100;
            row[x * 4 + 0] = right ? GetBValue(colour) : 0;
            row[x * 4 + 1] = right ? GetGValue(colour) : 0;
            row[x * 4 + 2] = right ? GetRValue(colour) : 0;
            row[x * 4 + 3] = right ? 255 : 0;
        }
    }
    const fs::path png = dir / "half.png";
    ASSERT_EQ(LtSaveFile(win32::FromUtf8(png.string()).c_str(), &half, FILE_PNG, 32, 6, nullptr), LT_SUCCESS);
    LtFreeBitmap(&half);
    auto bitmap = std::make_shared<CZPLeadBitmap>();
    ASSERT_TRUE(bitmap->LoadFile(win32::FromUtf8(png.string()).c_str(), 0));
    int32_t size = 0, ignored = 0, state = 1;
    // A thumbnail of the same size would not replace the one the cell has.
    content->ReleaseThumbnail(size);
    content->SetThumbnail(bitmap, size, ignored, state);
    if (auto* photo = dynamic_cast<CZPPhotoContent*>(content)) {
        int32_t sw = 2000, sh = 1500, bits = 32, pages = 1;
        photo->SetImageInfo(sw, sh, bits, pages);
    }
}

} // namespace

TEST_F(CellDraw, TransparentPartsOfAThumbnailShowTheGroundUnderTheCell)
{
    m_view.SetGround(kListBackground);
    CBaseLocalView* cell = Cell("풍경.jpg");
    ASSERT_NE(cell, nullptr);
    GiveHalfTransparentThumbnail(cell->GetContent(), tempDir(), kLandscape);
    m_view.ForgetScaledThumbnail(cell->GetContent()->GetId());
    m_window->Paint();
    Screenshot("cells-transparent.png");
    const RECT picture = cell->GetPictureRect();
    ASSERT_FALSE(IsRectEmpty(&picture));
    const int y = (picture.top + picture.bottom) / 2;
    const int quarter = (picture.right - picture.left) / 4;
    EXPECT_TRUE(Near(At({ picture.left + quarter, y }), kListBackground)) << std::hex << At({ picture.left + quarter, y });
    EXPECT_TRUE(Near(At({ picture.right - quarter, y }), kLandscape)) << std::hex << At({ picture.right - quarter, y });
}

namespace {

// One cell drawn alone onto the list's ground, in a picture of the test window's size.
struct CellPicture {
    ATL::CImage image;
    explicit CellPicture(CBaseLocalView& cell)
    {
        image.Create(800, 420, 32);
        HDC dc = image.GetDC();
        HBRUSH ground = CreateSolidBrush(kListBackground);
        RECT all { 0, 0, 800, 420 };
        FillRect(dc, &all, ground);
        DeleteObject(ground);
        cell.Draw(dc);
        image.ReleaseDC();
    }
    COLORREF At(int x, int y) { return image.GetPixel(x, y); }
};

} // namespace

// An unselected photo with shadows has rounded corners (a corner's pixel one in from both edges
// is partly the ground) and a shadow frame outside; a selected one is a plain square box with no
// frame (the stroke replaces both); a photo drawn without shadows is square with its frame. Both
// ways of drawing a photo: its scaled copy, and a box that it does not cover (the scaled copy is
// only used for a photo filling its box). The stroke is drawn without corner pictures here, so
// the box's corners show.
TEST_F(CellDraw, SelectedOrShadowlessPhotosHaveSquareCornersAndOnlyShadowedOnesAFrame)
{
    ForgetPackage();
    OpenCellPackage(tempDir(), RGB(0, 0, 0), false);
    struct Case {
        const char* name;
        int selected;
        int shadow;
        bool rounded;
        bool frame;
    };
    const Case cases[] = {
        { "shadowed", 0, 1, true, true },
        { "selected", 1, 1, false, false },
        { "selected without shadows", 1, 0, false, false },
        { "without shadows", 0, 0, false, true },
    };
    for (bool scaledCopy : { true, false }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (scaledCopy ? ", scaled copy" : ", box buffer"));
            m_view.Layout(); // gives every cell the view's scaled copies again
            CBaseLocalView* cell = Cell("풍경.jpg");
            ASSERT_NE(cell, nullptr);
            if (!scaledCopy)
                cell->SetScaledCache(nullptr);
            cell->SetSelected(c.selected);
            cell->SetDrawShadow(c.shadow);
            CellPicture picture(*cell);
            const RECT p = cell->GetPictureRect();
            ASSERT_EQ(p.right - p.left, 146);
            const int midX = (p.left + p.right) / 2, midY = (p.top + p.bottom) / 2;
            // Along the edges (the frame's bottom band covers the box's last row) the photo.
            for (POINT e : { POINT { midX, p.top }, POINT { midX, p.bottom - 2 }, POINT { p.left, midY },
                     POINT { p.right - 1, midY }, POINT { p.left + 5, p.top }, POINT { p.left, p.top + 5 } })
                EXPECT_TRUE(Near(picture.At(e.x, e.y), kLandscape)) << e.x << "," << e.y;
            // One pixel in from both edges of each corner: 120 of 255 of the photo when rounded.
            for (POINT probe : { POINT { p.left + 1, p.top + 1 }, POINT { p.right - 2, p.top + 1 },
                     POINT { p.left + 1, p.bottom - 2 }, POINT { p.right - 2, p.bottom - 2 } }) {
                const COLORREF pixel = picture.At(probe.x, probe.y);
                SCOPED_TRACE(testing::Message() << "corner " << probe.x << "," << probe.y << " " << std::hex << pixel);
                EXPECT_EQ(Near(pixel, kLandscape), !c.rounded);
                if (c.rounded) {
                    EXPECT_FALSE(Near(pixel, kListBackground, 10));
                }
            }
            // The outermost pixel of a top corner: the ground when rounded.
            EXPECT_EQ(Near(picture.At(p.left, p.top), kListBackground, 2), c.rounded);
            EXPECT_EQ(Near(picture.At(p.right - 1, p.top), kListBackground, 2), c.rounded);
            // Six pixels left of the box lies the frame's left piece (past the stroke's reach),
            // six below it the bottom band.
            for (POINT outside : { POINT { p.left - 6, midY }, POINT { midX, p.bottom + 6 } }) {
                const COLORREF pixel = picture.At(outside.x, outside.y);
                SCOPED_TRACE(testing::Message() << "outside " << outside.x << "," << outside.y);
                if (c.frame)
                    EXPECT_FALSE(Near(pixel, kListBackground, 4)) << std::hex << pixel;
                else
                    EXPECT_EQ(pixel, kListBackground) << std::hex << pixel;
            }
        }
    }
}

namespace {

// The label of a photo cell drawn in a row `width` pixels wide at (50, 5), black on white.
struct LabelPicture {
    ATL::CImage image;
    static constexpr int kLeft = 50, kTop = 5, kRowHeight = 22;
    LabelPicture(CPhotoNameView& label, const std::u16string& text, int width, int selected = 0)
    {
        Blank();
        HDC dc = image.GetDC();
        label.Draw(dc, kLeft, kTop, kLeft + width, kTop + kRowHeight, reinterpret_cast<LPCWSTR>(text.c_str()),
            selected);
        image.ReleaseDC();
    }
    // The same text written whole, centred on one line without any cut, as the label would
    // place it: 10 pixels down in the row, in `colour`.
    LabelPicture(HFONT font, const std::u16string& text, int width, COLORREF colour)
    {
        Blank();
        HDC dc = image.GetDC();
        const HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, colour);
        TEXTMETRICW metrics {};
        GetTextMetricsW(dc, &metrics);
        RECT row { kLeft, kTop + 10, kLeft + width, std::max<LONG>(kTop + kRowHeight, kTop + 10 + metrics.tmHeight) };
        DrawTextW(dc, reinterpret_cast<LPCWSTR>(text.c_str()), -1, &row, DT_NOPREFIX | DT_SINGLELINE | DT_CENTER);
        SelectObject(dc, old);
        image.ReleaseDC();
    }
    void Blank()
    {
        image.Create(400, 60, 32);
        HDC dc = image.GetDC();
        RECT all { 0, 0, 400, 60 };
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        image.ReleaseDC();
    }
    bool SameAs(ATL::CImage& other)
    {
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 400; ++x)
                if (image.GetPixel(x, y) != other.GetPixel(x, y))
                    return false;
        return true;
    }
    // The columns holding ink: first and one past the last (0, 0 without any).
    std::pair<int, int> InkColumns()
    {
        int first = -1, last = -1;
        for (int x = 0; x < 400; ++x)
            for (int y = 0; y < 60; ++y)
                if (image.GetPixel(x, y) != RGB(255, 255, 255)) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return first < 0 ? std::pair { 0, 0 } : std::pair { first, last + 1 };
    }
    int FirstInkRow()
    {
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 400; ++x)
                if (image.GetPixel(x, y) != RGB(255, 255, 255))
                    return y;
        return -1;
    }
};

} // namespace

// A label is one centred line 10 pixels down its row. A name that fits the row exactly is
// written whole; one pixel less and it is cut with an ellipsis that stays inside the row. An
// ampersand is written as it is.
TEST_F(CellDraw, ALabelEndsInAnEllipsisOnlyWhenTheNameIsWiderThanItsRow)
{
    CPhotoNameView label;
    label.SetColor(RGB(0, 0, 0));
    label.SetSelectedColor(RGB(35, 147, 250));
    ASSERT_TRUE(label.GetFont());
    const std::u16string name = u"가족 여행 2024년 바닷가 사진.jpg";
    HDC measure = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(measure, label.GetFont());
    SIZE extent {};
    GetTextExtentPoint32W(measure, reinterpret_cast<LPCWSTR>(name.c_str()), int(name.size()), &extent);
    SelectObject(measure, old);
    DeleteDC(measure);
    const int E = extent.cx;
    ASSERT_GT(E, 60);
    ASSERT_LT(E, 300);

    struct Case {
        int width;
        bool whole;
    };
    for (const Case& c : { Case { E + 20, true }, Case { E + 1, true }, Case { E, true }, Case { E - 1, false },
             Case { E - 30, false } }) {
        SCOPED_TRACE(testing::Message() << "row " << c.width << " for a name of " << E);
        LabelPicture drawn(label, name, c.width);
        LabelPicture whole(label.GetFont(), name, c.width, RGB(0, 0, 0));
        EXPECT_EQ(drawn.SameAs(whole.image), c.whole);
        EXPECT_GE(drawn.FirstInkRow(), LabelPicture::kTop + 10);
        const auto [first, end] = drawn.InkColumns();
        EXPECT_GE(first, LabelPicture::kLeft);
        EXPECT_LE(end, LabelPicture::kLeft + c.width);
        if (!c.whole) {
            // Cut, not only clipped: the cut line is centred, so its ink ends short of the row's
            // right edge by about what it starts after the left one, and it reaches beyond its
            // middle.
            EXPECT_GT(end - first, c.width / 2);
        }
    }
    // The ampersand is a character, not a mnemonic mark.
    const std::u16string amp = u"A&B.jpg";
    LabelPicture drawn(label, amp, 200);
    LabelPicture plain(label.GetFont(), amp, 200, RGB(0, 0, 0));
    EXPECT_TRUE(drawn.SameAs(plain.image));
    // Selected, the same label in the selected colour.
    LabelPicture selected(label, amp, 200, 1);
    LabelPicture blue(label.GetFont(), amp, 200, RGB(35, 147, 250));
    EXPECT_TRUE(selected.SameAs(blue.image));
}

} // namespace viewer
