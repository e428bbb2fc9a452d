#include "CellPictures.h"

#include "suitelists/CBaseNameView.h"
#include "suitelists/CFolderView.h"
#include "suitelists/CThumbImageCache.h"
#include "suitelists/CThumbShadowDrawer.h"
#include "suitelists/CThumbView.h"

#include "TempEnv.h"
#include "content/bitmap/BitmapThumbnailOps.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "content/folders/CSupportFileFormat.h"
#include "gdiplus.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace content;

using namespace suitelists;

using namespace cellpictures;

namespace {

namespace fs = std::filesystem;

const std::string kShadow = "Assets/Images/Main/Shadow/img_body_shadow_";

// The eight pieces of the first shadow style, half see-through, each its own colour so that
// two blends of one pixel show; `leftPiece` false leaves the left side out.
std::vector<ziptest::Entry> ShadowPieces(const fs::path& dir, bool leftPiece = true, int rightWidth = 6)
{
    struct Piece {
        const char* name;
        int w, h;
        COLORREF colour;
    };
    const Piece pieces[] = {
        { "top_l", 6, 3, RGB(200, 0, 0) },
        { "top_m", 1, 3, RGB(0, 200, 0) },
        { "top_r", 6, 3, RGB(0, 0, 200) },
        { "mid_l", 6, 1, RGB(200, 200, 0) },
        { "mid_r", rightWidth, 1, RGB(0, 200, 200) },
        { "btm_l", 6, 9, RGB(200, 0, 200) },
        { "btm_m", 1, 9, RGB(100, 0, 0) },
        { "btm_r", 6, 9, RGB(0, 100, 0) },
    };
    std::vector<ziptest::Entry> entries;
    for (const Piece& p : pieces)
        if (leftPiece || std::string(p.name) != "mid_l")
            entries.push_back({ kShadow + p.name + "_01.png", Png(dir, p.w, p.h, p.colour, 128) });
    return entries;
}

class ShadowFrames : public glimmora::test::TempEnvTest {
protected:
    void TearDown() override { ClosePackage(); }
};

bool SamePixels(const Surface& a, const Surface& b)
{
    GdiFlush();
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.At(x, y) != b.At(x, y)) {
                ADD_FAILURE() << "first difference at " << x << "," << y;
                return false;
            }
    return true;
}

// A frame kept for its size draws the pixels its pieces drawn one by one do, the first time
// and every time after.
TEST_F(ShadowFrames, AKeptFrameDrawsWhatItsPiecesDrawOneByOne)
{
    OpenPackage(ShadowPieces(tempDir() / "pieces"));
    CThumbShadowDrawer drawer;
    drawer.LoadImages();
    const SIZE sizes[] = { { 100, 80 }, { 30, 30 }, { 12, 4 }, { 2, 2 }, { 1, 1 } };
    for (const SIZE size : sizes) {
        SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy));
        const RECT box { 20, 20, 20 + size.cx, 20 + size.cy };
        Surface alone(160, 140);
        drawer.DrawShadowFrameOneByOne(alone.dc, box, 0);
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            Surface kept(160, 140);
            drawer.DrawShadowFrame(kept.dc, box, 0);
            EXPECT_TRUE(SamePixels(kept, alone));
        }
    }
    EXPECT_GE(drawer.CapturedFrames(), 1u);
    EXPECT_LE(drawer.CapturedFrames(), 5u);
}

// Without a left piece the sides are 6 pixels wide, whatever the right piece's own width.
TEST_F(ShadowFrames, WithoutALeftPieceTheSidesAreSixPixelsWide)
{
    OpenPackage(ShadowPieces(tempDir() / "pieces", false, 4));
    CThumbShadowDrawer drawer;
    drawer.LoadImages();
    const RECT box { 20, 20, 70, 120 };
    for (const bool kept : { false, true }) {
        SCOPED_TRACE(kept);
        Surface s(100, 150);
        if (kept)
            drawer.DrawShadowFrame(s.dc, box, 0);
        else
            drawer.DrawShadowFrameOneByOne(s.dc, box, 0);
        EXPECT_FALSE(s.White(70, 60));
        EXPECT_FALSE(s.White(75, 60));
        EXPECT_TRUE(s.White(76, 60));
        EXPECT_TRUE(s.White(19, 60)) << "no left side";
    }
}

// The second style has corner pieces of its own; there is no third.
TEST_F(ShadowFrames, TheSecondStyleDrawsItsOwnCorners)
{
    const fs::path dir = tempDir() / "corners";
    std::vector<ziptest::Entry> entries;
    for (const char* corner : { "top_l", "top_r", "btm_l", "btm_r" })
        entries.push_back({ kShadow + corner + "_02.png", Png(dir, 6, 3, RGB(0, 0, 0)) });
    OpenPackage(entries);
    CThumbShadowDrawer drawer;
    drawer.LoadImages();
    const RECT box { 20, 20, 70, 80 };
    struct Case {
        int style;
        bool drawn;
    };
    for (const Case c : { Case { 0, false }, Case { 1, true }, Case { 2, false } }) {
        SCOPED_TRACE(c.style);
        Surface s(100, 100);
        drawer.DrawShadowFrameOneByOne(s.dc, box, c.style);
        // The top left corner stands 6 px left of and 3 px above the box.
        EXPECT_EQ(!s.White(14, 17), c.drawn);
        EXPECT_EQ(!s.White(19, 19), c.drawn);
        EXPECT_TRUE(s.White(13, 17));
        EXPECT_TRUE(s.White(14, 16));
    }
}

// Folder cells: a folder picture of 138 × 111 at the 154-pixel step.
class FolderCells : public glimmora::test::TempEnvTest {
protected:
    static constexpr COLORREF kFolderColour = RGB(240, 196, 80);

    void SetUp() override
    {
        GetSupportFileFormat().AddFormat(u"jpg", 0);
        const fs::path dir = tempDir() / "pictures";
        const std::string base = "Assets/Images/Main/ThumnailList/Folder/";
        OpenPackage({ { base + "Folder/154.png", Png(dir, 138, 111, kFolderColour) },
            { base + "Folder/select/154.png", Png(dir, 138, 111, kFolderColour) } });
        fs::create_directories(tempDir() / "empty");
        fs::create_directories(tempDir() / "full");
        glimmora::test::WriteFile(tempDir() / "full" / "a.jpg", "x");
    }
    void TearDown() override { ClosePackage(); }

    ContentRefPtr<CZPFolder> Folder(const char* name)
    {
        auto folder = ContentRefPtr<CZPFolder>::Adopt(
            m_contents.CreateFolderForPath(win32::FromUtf8((tempDir() / name).string()).c_str()));
        int32_t hidden = 0;
        EXPECT_TRUE(folder && folder->Load(hidden));
        return folder;
    }

    ContentManager m_contents;
};

// A cell squeezed to its label draws no photo window: an empty folder still shows its plain
// picture, a folder of photos nothing.
TEST_F(FolderCells, ACellWithoutPictureHeightDrawsOnlyAnEmptyFoldersPicture)
{
    struct Case {
        const char* folder;
        int pictureHeight;
        bool drawn;
        int top; // the picture's top when drawn
    };
    // The area's top is 100; the 111 rows of the picture are centred on its middle.
    const Case cases[] = {
        { "empty", 0, true, 45 },
        { "full", 0, false, 45 },
        { "empty", 120, true, 104 },
        { "full", 120, true, 104 }, // its photo has no thumbnail: the plain picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + std::to_string(c.pictureHeight));
        ContentRefPtr<CZPFolder> folder = Folder(c.folder);
        ASSERT_EQ(folder->GetCount(), std::string(c.folder) == "full" ? 1 : 0);
        auto cell = CThumbViewFactory::GetInstance().CreateView(kViewFolder);
        cell->SetContent(folder.Get());
        cell->SetNameHeight(20);
        cell->SetRect({ 0, 100, 154, 100 + c.pictureHeight + 20 });
        Surface s(160, 300);
        cell->Draw(s.dc);
        EXPECT_EQ(Near(s.At(77, c.top), kFolderColour), c.drawn);
        EXPECT_EQ(Near(s.At(8, c.top + 110), kFolderColour), c.drawn);
        EXPECT_TRUE(s.White(77, c.top - 1));
        EXPECT_TRUE(s.White(7, c.top + 50));
    }
}

// A photo cell's drawing key holds its star's state; a star the cell tracks (under the
// pointer) is drawn from the pointer alone, so its hover is kept as normal.
TEST_F(FolderCells, APhotoCellsKeyKeepsAnUntrackedStarsState)
{
    InstallBitmapThumbnailOps();
    ContentRefPtr<CZPFolder> folder = Folder("full");
    CZPFolder::Holder photo = folder->GetAt(0);
    ASSERT_EQ(photo->GetKind(), kKindPhoto);
    auto bitmap = std::make_shared<CZPLeadBitmap>();
    ASSERT_TRUE(bitmap->CreateBlank(40, 30, 24));
    int32_t small = 0, ignored = 0, state = 1;
    photo->SetThumbnail(bitmap, small, ignored, state);
    int32_t width = 400, height = 300, bits = 24, pages = 1;
    static_cast<CZPPhotoContent*>(photo.Get())->SetImageInfo(width, height, bits, pages);

    struct Case {
        int hover;
        int star;
        int inKey;
    };
    const Case cases[] = {
        { 0, CThumbCellButton::kHover, CThumbCellButton::kHover },
        { 0, CThumbCellButton::kNormal, CThumbCellButton::kNormal },
        { 1, CThumbCellButton::kHover, CThumbCellButton::kNormal },
        { 1, CThumbCellButton::kPressed, CThumbCellButton::kPressed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hover) + " " + std::to_string(c.star));
        auto cell = CThumbViewFactory::GetInstance().CreateView(kViewLocalPhoto);
        auto* local = static_cast<CBaseLocalThumbView*>(cell.get());
        cell->SetContent(photo.Get());
        cell->SetRect({ 0, 0, 154, 140 });
        cell->SetNameHeight(20);
        cell->SetHover(c.hover);
        local->GetStar().SetState(c.star);
        cell->PrepareDraw();
        CellDrawKey key;
        ASSERT_TRUE(cell->GetDrawKey(key));
        EXPECT_EQ(key.values[18], c.inKey);
    }
}

TEST(EditToolCell, ItsInnerBoxIsThreePixelsInsideThePictureArea)
{
    auto cell = CThumbViewFactory::GetInstance().CreateView(kViewEditTool);
    cell->SetRect({ 10, 20, 110, 140 });
    cell->SetNameHeight(20);
    const RECT inner = static_cast<CEditToolThumbView*>(cell.get())->GetInnerRect();
    EXPECT_EQ(inner.left, 13);
    EXPECT_EQ(inner.top, 23);
    EXPECT_EQ(inner.right, 107);
    EXPECT_EQ(inner.bottom, 117);
}

// Labels are white, selected or not, until told otherwise.
TEST(NameLabels, AreWhiteUntilGivenTheirColours)
{
    CPhotoNameView label;
    EXPECT_EQ(label.GetColor(0), RGB(255, 255, 255));
    EXPECT_EQ(label.GetColor(1), RGB(255, 255, 255));
    Surface s(120, 40);
    const RECT all { 0, 0, 120, 40 };
    FillRect(s.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    label.Draw(s.dc, 0, 0, 120, 30, u"사진 MMM", 1);
    // The letters' pixels are grey steps of white over the black; none is coloured.
    int bright = 0, coloured = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            const COLORREF c = s.At(x, y);
            if (GetRValue(c) != GetGValue(c) || GetGValue(c) != GetBValue(c))
                ++coloured;
            else if (GetRValue(c) >= 128)
                ++bright;
        }
    EXPECT_GT(bright, 0);
    EXPECT_EQ(coloured, 0);
    label.SetSelectedColor(RGB(255, 0, 0));
    EXPECT_EQ(label.GetColor(1), RGB(255, 0, 0));
    EXPECT_EQ(label.GetColor(0), RGB(255, 255, 255));
}

// The picture of an empty list sits in the middle of the view, its own size.
TEST(EmptyListPicture, IsCentredInTheView)
{
    Gdiplus::Bitmap picture(40, 20, Gdiplus::PixelFormat32bppARGB);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            picture.SetPixel(x, y, Gdiplus::Color(255, 200, 0, 0));
    CFolderView view;
    view.SetEmptyImage(&picture);
    view.SetViewRect({ 10, 20, 310, 220 });
    Surface s(320, 240);
    view.Draw(s.dc, { 0, 0, 320, 240 });
    // The view's middle is (160, 120): the picture from (140, 110) to (179, 129).
    EXPECT_TRUE(Near(s.At(140, 110), RGB(200, 0, 0)));
    EXPECT_TRUE(Near(s.At(179, 129), RGB(200, 0, 0)));
    EXPECT_TRUE(s.White(139, 110));
    EXPECT_TRUE(s.White(140, 109));
    EXPECT_TRUE(s.White(180, 129));
    EXPECT_TRUE(s.White(179, 130));
}

// The named list pictures and where they are in the package.
TEST(ListPictures, NamedIndexesReadTheirOwnPictures)
{
    struct Case {
        int index;
        const char16_t* path;
    };
    const Case cases[] = {
        { CThumbImageCache::kStarOff, u"/Assets/Images/Main/ThumnailList/btn_body_star_01.png" },
        { CThumbImageCache::kStarOn, u"/Assets/Images/Main/ThumnailList/btn_body_star_02.png" },
        { CThumbImageCache::kEditing, u"/Assets/Images/Main/ThumnailList/img_editing_01.png" },
        { CThumbImageCache::kCloudBig, u"/Assets/Images/Main/ThumnailList/img_list_stovia_big_01.png" },
        { CThumbImageCache::kTifBoxLeft, u"/Assets/Images/Main/Tif/img_TIFF_box_left_01.png" },
        { CThumbImageCache::kTifBoxCentre, u"/Assets/Images/Main/Tif/img_TIFF_box_center_01.png" },
        { CThumbImageCache::kTifBoxRight, u"/Assets/Images/Main/Tif/img_TIFF_box_right_01.png" },
        { 0, u"/Assets/Images/Main/ThumnailList/Folder_Top_Left.png" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ASSERT_NE(CThumbImageCache::PathOf(c.index), nullptr);
        EXPECT_EQ(std::u16string(CThumbImageCache::PathOf(c.index)), c.path);
    }
    EXPECT_EQ(CThumbImageCache::PathOf(-1), nullptr);
    EXPECT_EQ(CThumbImageCache::PathOf(38), nullptr);
}

} // namespace
