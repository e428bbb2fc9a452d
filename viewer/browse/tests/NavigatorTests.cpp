/*
 * Drives a real strip window over a folder of made-up photos, with a fake page view standing on
 * the other side. A photo change reaches the strip as a message carrying a folder index; a click
 * goes back through the fake, which records it and posts the same message in return. Each test
 * opens the folder first and then reports a current photo, since the strip lists nothing before
 * that. Results are read from the strip's own state or, after the message queue has been pumped,
 * from the pixels it painted.
 */
#include "browse/navigator/CThumbNailNavi.h"
#include "BrowseFixture.h"

#include "core/input/ViewerInputHandlers.h"
#include "core/app/ViewerStartup.h"
#include "usertest_paint.h"
#include "content/bitmap/BitmapThumbnailOps.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/IZPContentBase.h"
#include "ltfil.h"
#include "ltkrn.h"
#include "winutf.h"

#include <gtest/gtest.h>

namespace viewer {

using namespace content;

namespace fs = std::filesystem;

namespace {

// The page view's half of the exchange. ShowPhotoAt posts its answer instead of sending it, so the
// strip finishes handling the click before it hears of the change, and a test must pump before it
// looks at the outcome.
struct FakePageView : INaviPageView {
    ContentManager::FolderHolder folder;
    int current { 0 };
    HWND navi { nullptr };
    std::vector<int> shown;
    int GetCurrentIndex() override { return current; }
    ContentManager::FolderHolder GetFolder() override { return folder; }
    void ShowPhotoAt(int index) override
    {
        shown.push_back(index);
        current = index;
        if (navi)
            ::PostMessageW(navi, CThumbNailNavi::kMsgPhotoChanged, static_cast<WPARAM>(index), 0);
    }
    void SetNaviWindow(HWND window) override { navi = window; }
};

class NavigatorTest : public browsetest::BrowseTest {
protected:
    // Makes the files, loads and sorts the folder, then creates the strip over it. The folder has
    // to be in m_page before the strip exists, because the strip gets it from there. A failed
    // ASSERT leaves only this helper, not the test that called it.
    void Open(int photos, int width)
    {
        LoadFormatSettings();
        const fs::path dir = Root() / "photos";
        // The sub-folder shifts each photo's folder index one away from its place in the strip, so
        // a mix-up of the two numberings shows in the tests.
        fs::create_directories(dir / "sub");
        for (int i = 0; i < photos; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "p%03d.jpg", i);
            MakeFile(dir / name);
        }
        m_page.folder = m_manager.OpenFolder(dir.u16string().c_str(), 0, 0);
        ASSERT_TRUE(m_page.folder);
        int32_t hidden = 0;
        ASSERT_TRUE(m_page.folder->Load(hidden));
        int32_t key = 0, ascending = 1;
        m_page.folder->Sort(key, ascending);
        RECT area { 0, 0, width, CThumbNailNavi::kStripHeight };
        ASSERT_TRUE(m_navi.Create(m_host, area, nullptr, WS_CHILD | WS_VISIBLE));
        m_navi.Refresh(true);
    }
    void TearDown() override
    {
        // The strip goes before the base fixture takes down what it set up, the strip's parent
        // window being m_host.
        if (m_navi.IsWindow())
            m_navi.DestroyWindow();
        BrowseTest::TearDown();
    }
    // The folder index of photo n (the sub-folder comes first).
    int IndexOf(int n) const { return n + 1; }
    // Gives the first photo a thumbnail of this size, each row of the colour `rowColour` gives,
    // and shows it in the strip.
    void ShowFirstThumbnail(int width, int height, COLORREF (*rowColour)(int y))
    {
        InstallBitmapThumbnailOps();
        LTBITMAP picture;
        ASSERT_EQ(LtCreateBitmap(&picture, TYPE_CONV, width, height, 24, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // BytesPerLine is the row stride, which may be more than width × 3, so rows are
                // found through it.
                uint8_t* p = picture.Data + size_t(picture.BytesPerLine) * y + size_t(x) * 3;
                const COLORREF c = rowColour(y);
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
            }
        const fs::path png = Root() / "thumbnail.png";
        // PNG keeps the colours exactly, which the pixel comparisons need; a lossy format could
        // shift them.
        ASSERT_EQ(LtSaveFile(win32::FromUtf8(png.string()).c_str(), &picture, FILE_PNG, 24, 6, nullptr), LT_SUCCESS);
        LtFreeBitmap(&picture);
        auto bitmap = std::make_shared<CZPLeadBitmap>();
        ASSERT_TRUE(bitmap->LoadFile(win32::FromUtf8(png.string()).c_str(), 0));
        auto photo = m_page.folder->GetAt(IndexOf(0));
        ASSERT_TRUE(photo);
        // Both sizes get the picture, so the result does not depend on which one the strip asks
        // for.
        for (int32_t large : { 0, 1 }) {
            int32_t ignored = 0, state = 1;
            photo->SetThumbnail(bitmap, large, ignored, state);
        }
        ::SendMessageW(m_navi, CThumbNailNavi::kMsgPhotoChanged, IndexOf(0), 0);
        m_navi.Invalidate();
        Pump();
    }

    // Members are destroyed from the last to the first: the strip, which holds a pointer to the
    // page, then the page with its folder, then the manager that opened it.
    ContentManager m_manager;
    FakePageView m_page;
    CThumbNailNavi m_navi { &m_page };
};

TEST_F(NavigatorTest, WaitsForTheFirstPhotoThenListsPhotosOnly)
{
    Open(3, 600);
    EXPECT_EQ(m_page.navi, m_navi.m_hWnd);
    EXPECT_EQ(m_navi.GetCount(), 0) << "nothing before the page view reports a photo";
    ::SendMessageW(m_navi, CThumbNailNavi::kMsgPhotoChanged, IndexOf(0), 0);
    // SendMessage returns only when the strip has handled the change, so no pump is needed. The
    // count is 3, not 4: the sub-folder is left out.
    EXPECT_EQ(m_navi.GetCount(), 3);
    EXPECT_FALSE(m_navi.SliderShown());
    EXPECT_EQ(m_navi.CellTop(), 16);
    EXPECT_EQ(m_navi.ScrollOffset(), 0);
    EXPECT_EQ(m_navi.LeftArrowState(), CThumbNailNavi::kDisabled);
    EXPECT_EQ(m_navi.RightArrowState(), CThumbNailNavi::kDisabled);
    Pump();
    KeepPicture("navigator-few");
}

TEST_F(NavigatorTest, CentresTheCurrentPhotoAndPagesToTheEnd)
{
    // The side widths are added so that exactly 440 pixels remain for cells. Photo 50 then gives
    // (50 - 6 + 1) × 44 = 1980; taking its folder index 51 by mistake would give 2024.
    Open(100, 440 + 2 * navi::kSideWidth);
    ::SendMessageW(m_navi, CThumbNailNavi::kMsgPhotoChanged, IndexOf(50), 0);
    EXPECT_EQ(m_navi.ViewWidth(), 440);
    EXPECT_EQ(m_navi.ScrollOffset(), 1980);
    EXPECT_TRUE(m_navi.SliderShown());
    EXPECT_EQ(m_navi.LeftArrowState(), CThumbNailNavi::kNormal);
    // Five pages are enough: 2420, 2860, 3300, 3740, and then the end at 3964. The other five must
    // leave the offset there.
    for (int i = 0; i < 10; ++i)
        m_navi.PageNext();
    EXPECT_EQ(m_navi.ScrollOffset(), navi::TotalWidth(100) - 440);
    EXPECT_EQ(m_navi.RightArrowState(), CThumbNailNavi::kDisabled);
    Pump();
    KeepPicture("navigator-many");
}

TEST_F(NavigatorTest, ClickShowsAnotherPhotoAndTheCurrentOneChangesNothing)
{
    Open(20, 300);
    ::SendMessageW(m_navi, CThumbNailNavi::kMsgPhotoChanged, IndexOf(0), 0);
    Pump();
    const int y = m_navi.CellTop() + 10;
    ClickAt(m_navi, 23 + 5, y); // photo 0, already shown
    EXPECT_TRUE(m_page.shown.empty());
    // Two pitches along and 5 pixels in, the click falls on the third cell, photo 2, whose folder
    // index is 3.
    ClickAt(m_navi, 23 + 2 * navi::kPitch + 5, y);
    ASSERT_EQ(m_page.shown.size(), 1u);
    EXPECT_EQ(m_page.shown[0], IndexOf(2));
    Pump();
    EXPECT_EQ(m_navi.ScrollOffset(), 0) << "a cell in view is not scrolled to the middle";
}

TEST_F(NavigatorTest, DrawsTheSliderArrowsAndEmptyCellsFromThePackage)
{
    UsePackage();
    Open(100, 440 + 2 * navi::kSideWidth);
    ::SendMessageW(m_navi, CThumbNailNavi::kMsgPhotoChanged, IndexOf(50), 0);
    m_navi.Invalidate();
    Pump();
    KeepPicture("navigator-package");
    // The mask drops the top byte, leaving red, green and blue from high to low, the reverse of a
    // COLORREF.
    auto pixel = [this](int x, int y) { return user::test::SurfacePixel(m_navi, x, y) & 0xFFFFFF; };
    ASSERT_TRUE(m_navi.SliderShown());
    // The track's middle between its rounded ends; the grip at the thumb's place.
    EXPECT_EQ(pixel(navi::kSideWidth + 2, 51), 0x46484Eu);
    EXPECT_NE(pixel(navi::kSideWidth, 47), 0x46484Eu) << "the rounded left end";
    const int gripX = navi::kSideWidth + m_navi.ThumbLeft() + 6;
    EXPECT_EQ(pixel(gripX, 50), 0x96989Eu);
    // Cells without thumbnails show the empty picture (its face), framed in white; the
    // current photo's is not dimmed, the others are.
    const int current = navi::kSideWidth + 4 + 50 * navi::kPitch - m_navi.ScrollOffset();
    EXPECT_EQ(pixel(current + 3, m_navi.CellTop() + 3), 0x5A5C62u);
    EXPECT_EQ(pixel(current, m_navi.CellTop() + 3), 0xFFFFFFu);
    EXPECT_EQ(pixel(current - navi::kPitch + 3, m_navi.CellTop() + 3), 0x484A4Eu);

    // Under the pointer the grip and an arrow light up.
    struct Case {
        int x, y;
        uint32_t gripFace;
        int leftArrow;
    };
    // The order matters: the second case moves the pointer from the grip to the arrow, so it also
    // proves that the grip loses its light.
    const Case cases[] = {
        { gripX, 50, 0xC8CAD0u, CThumbNailNavi::kNormal },
        { 8, 25, 0x96989Eu, CThumbNailNavi::kHover },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        POINT at { c.x, c.y };
        ::ClientToScreen(m_navi, &at);
        user::test::MouseMove(at.x, at.y);
        Pump();
        EXPECT_EQ(pixel(gripX, 50), c.gripFace);
        EXPECT_EQ(m_navi.LeftArrowState(), c.leftArrow);
    }
    KeepPicture("navigator-package-hover");
}

// A portrait thumbnail is cut about its middle to the cell's 40 × 30, not squeezed into it: a
// 40 × 90 picture of blue, red and green thirds shows only its red third.
TEST_F(NavigatorTest, ACellShowsTheMiddleOfAPortraitThumbnailUnstretched)
{
    Open(2, 600);
    ShowFirstThumbnail(
        40, 90, [](int y) { return y < 30 ? RGB(0, 0, 255) : y < 60 ? RGB(255, 0, 0) : RGB(0, 255, 0); });
    KeepPicture("navigator-portrait");
    auto pixel = [this](int x, int y) { return user::test::SurfacePixel(m_navi, x, y) & 0xFFFFFF; };
    const int left = navi::kSideWidth + 4, top = m_navi.CellTop();
    // Squeezing 90 rows into 30 would put source row 6, blue, at row 2 and source row 81, green,
    // at row 27. Red at all three heights rules that out.
    for (const int y : { top + 2, top + 15, top + 27 }) {
        SCOPED_TRACE(y - top);
        EXPECT_EQ(pixel(left + 2, y), 0xFF0000u);
        EXPECT_EQ(pixel(left + 37, y), 0xFF0000u);
    }
}

// A thumbnail one pixel wide has no middle of the cell's shape (its 40:30 cut is no row high):
// the cell stays empty rather than smearing the picture's column over it.
TEST_F(NavigatorTest, AThumbnailTooNarrowForTheCellsShapeLeavesTheCellEmpty)
{
    Open(2, 600);
    ShowFirstThumbnail(1, 120, [](int) { return RGB(255, 0, 0); });
    auto pixel = [this](int x, int y) { return user::test::SurfacePixel(m_navi, x, y) & 0xFFFFFF; };
    const int left = navi::kSideWidth + 4, top = m_navi.CellTop();
    // Nine points over the cell, near its edges and in its middle, so that a smeared column would
    // be caught wherever it fell.
    for (const int y : { top + 1, top + 15, top + 28 })
        for (const int x : { left + 1, left + 20, left + 38 })
            EXPECT_NE(pixel(x, y), 0xFF0000u) << x - left << "," << y - top;
}

TEST_F(NavigatorTest, ClicksAreCountedForTheHostsWindowKind)
{
    Open(100, 440 + 2 * navi::kSideWidth);
    ::SendMessageW(m_navi, CThumbNailNavi::kMsgPhotoChanged, IndexOf(50), 0);
    std::vector<std::pair<int, int>> clicks;
    SetClickCodeSender([&](int kind, int entry) { clicks.emplace_back(kind, entry); });
    struct Case {
        int kind;
        std::vector<std::pair<int, int>> counted;
    };
    // The same three actions, in the order next page, previous page, cell click, give different
    // entry numbers by kind: 14, 13 and 6 for kind 5, but 13, 12 and 6 for kind 7.
    const Case cases[] = {
        { 5, { { 5, 14 }, { 5, 13 }, { 5, 6 } } }, { 7, { { 7, 13 }, { 7, 12 }, { 7, 6 } } },
        { 0, {} }, // a host that names no window kind counts nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        clicks.clear();
        m_navi.SetClickKind(c.kind);
        m_navi.PageNext();
        m_navi.PagePrev();
        // The remainder of the offset is how far the first cell is cut off at the left. Here 1980
        // % 44 is 0, so the click lands 20 pixels into photo 45.
        const int cellX = navi::kSideWidth + 4 - (m_navi.ScrollOffset() % navi::kPitch) + 20;
        ClickAt(m_navi, cellX, m_navi.CellTop() + 10);
        EXPECT_EQ(clicks, c.counted);
    }
    // The sender refers to the local vector, so it must be removed before the vector goes out of
    // scope.
    SetClickCodeSender(nullptr);
}

} // namespace

} // namespace viewer
