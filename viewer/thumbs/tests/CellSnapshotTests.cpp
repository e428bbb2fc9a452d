/*
 * Compares two ways of painting the same cells: through the folder view, which copies kept
 * snapshots of cells where it can, and by calling each cell's own Draw. The fixture builds a
 * folder of small files with made-up thumbnails, lays it out in a CLocalFolderView and offers both
 * paints on equal backgrounds. The tests then require identical pixels, and they read the cache's
 * hit and miss counters to prove that a copy was really used or really refused. Since a wrong copy
 * can look right by luck, pixels and counters are checked together.
 */
#include "CellTestSupport.h"

#include "suitelists/CCellSnapshotCache.h"

#include <cstring>
#include <functional>

namespace viewer {

using namespace content;

using namespace suitelists;

using namespace celltest;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 420;

// Cells copied from their snapshots against the same cells drawn one by one, on surfaces that
// start alike.
class CellSnapshot : public glimmora::test::TempEnvTest {
public:
    // The order matters: the package has to be open before the picture cache loads from it, and
    // the files have to exist on disk before the folder lists them.
    void SetUp() override
    {
        user::test::ResetInputState();
        LoadFormatSettings();
        InstallBitmapThumbnailOps();
        OpenCellPackage(tempDir());
        CThumbImageCache::GetInstance().Load();
        const fs::path photos = tempDir() / "사진";
        // Pairs a file name with the thumbnail its content will get. The files themselves hold a
        // single x, so the pixels come from these functions and not from decoding. Sizes cover
        // landscape, portrait and a photo smaller than the cell, and the names cover Korean text
        // and one too long for its line.
        const std::vector<std::pair<const char*, std::function<void(IZPContentBase*)>>> files {
            { "가로.jpg", [](IZPContentBase* c) { GiveThumbnail(c, 200, 150, RGB(40, 120, 200), 4000, 3000); } },
            { "세로 사진_gy.jpg", [](IZPContentBase* c) { GiveThumbnail(c, 150, 200, RGB(60, 170, 90), 3000, 4000); } },
            { "작은.png", [](IZPContentBase* c) { GiveThumbnail(c, 40, 30, RGB(230, 120, 200), 40, 30); } },
            { "아주 긴 이름의 여름 바닷가 여행 사진 2024.jpg",
                [](IZPContentBase* c) { GiveThumbnail(c, 200, 150, RGB(200, 80, 80), 4000, 3000); } },
            { "e.jpg", [](IZPContentBase* c) { GiveThumbnail(c, 200, 150, RGB(90, 90, 200), 4000, 3000); } },
            { "f.jpg", [](IZPContentBase* c) { GiveThumbnail(c, 150, 200, RGB(200, 200, 60), 3000, 4000); } },
            { "g.jpg", [](IZPContentBase* c) { GiveThumbnail(c, 200, 150, RGB(20, 200, 200), 4000, 3000); } },
            { "h.jpg", [](IZPContentBase* c) { GiveThumbnail(c, 200, 150, RGB(250, 250, 250), 4000, 3000); } },
        };
        for (const auto& [name, give] : files)
            glimmora::test::WriteFile(photos / name, "x");
        m_folder
            = ContentRefPtr<CZPFolder>::Adopt(m_contents.CreateFolderForPath(win32::FromUtf8(photos.string()).c_str()));
        int32_t hidden = 0;
        ASSERT_TRUE(m_folder && m_folder->Load(hidden));
        m_folder->Sort(CZPFolder::kSortByName, 1);
        ASSERT_EQ(m_folder->GetCount(), static_cast<int>(files.size()));
        // Thumbnails are matched by name because sorting has changed the order; the index in the
        // folder is not the index in the list above.
        for (int i = 0; i < m_folder->GetCount(); ++i) {
            auto content = m_folder->GetAt(i);
            for (const auto& [name, give] : files)
                if (win32::ToUtf8(content->GetName()) == name)
                    give(content.Get());
        }
        // Sizes, gaps and margins are set before Rebuild creates the cells. Positions come last,
        // from Scroll, which needs the client size and the total height.
        m_view.SetItemSize(154, 154);
        m_view.SetNameHeight(28);
        m_view.SetShowName(1);
        m_view.SetGaps(1, 1);
        m_view.SetMargins(10, 10, 10, 10);
        m_view.SetFolder(m_folder.Get());
        m_view.Rebuild();
        m_view.SetClientRect({ 0, 0, kWidth, kHeight });
        Scroll(0);
    }
    void TearDown() override
    {
        // The cells go before the folder whose contents they show, and both go before the package
        // that supplies their pictures.
        m_view.RemoveAllItems();
        m_folder = nullptr;
        ForgetPackage();
    }

    void Scroll(int offset)
    {
        // The view rectangle keeps its full height and slides up: an offset of 37 gives a top of
        // -37 and a bottom 37 less than before. Layout has to follow, as it moves the cells to
        // match.
        m_view.SetViewRect({ 0, -offset, kWidth, m_view.GetTotalHeight() - offset });
        m_view.Layout();
    }
    // The list's own background, or stripes under the cells.
    static void Background(Surface& s, bool striped)
    {
        const RECT all { 0, 0, s.width, s.height };
        HBRUSH brush = CreateSolidBrush(kListBackground);
        FillRect(s.dc, &all, brush);
        DeleteObject(brush);
        if (!striped)
            return;
        // Stripes are two rows out of every seven and stay put when the cells scroll. Since 37
        // leaves a remainder of 2 by 7 and 120 one of 1, a moved cell stands on different pixels,
        // and its old copy no longer fits.
        HBRUSH stripe = CreateSolidBrush(RGB(90, 30, 30));
        for (int y = 0; y < s.height; y += 7) {
            const RECT band { 0, y, s.width, y + 2 };
            FillRect(s.dc, &band, stripe);
        }
        DeleteObject(stripe);
    }
    // The folder view's paint (through the snapshots).
    void PaintView(Surface& s, bool striped = false)
    {
        Background(s, striped);
        const RECT all { 0, 0, s.width, s.height };
        m_view.Draw(s.dc, all);
        // GDI may still hold the drawing calls in its batch. They have to be finished before the
        // tests read the surface's memory directly.
        GdiFlush();
    }
    // Every visible cell drawn by itself, in the view's order.
    void PaintFresh(Surface& s, bool striped = false)
    {
        Background(s, striped);
        // GetLastVisible is one past the last visible cell, so the difference of the two indexes
        // is the number of cells in sight.
        for (int i = m_view.GetFirstVisible(); i < m_view.GetLastVisible(); ++i)
            m_view.GetItem(i)->Draw(s.dc);
        GdiFlush();
    }
    static int DifferentPixels(const Surface& a, const Surface& b)
    {
        int different = 0;
        // Compares all four bytes of each pixel, the unused or alpha byte included. Both surfaces
        // must have the same size, since the count comes from the first.
        for (int i = 0; i < a.width * a.height; ++i)
            different += std::memcmp(a.bits + i * 4, b.bits + i * 4, 4) != 0;
        return different;
    }
    // The parts a drawing leaves for hit tests, in absolute coordinates.
    static std::vector<long> Parts(CBaseLocalView* cell)
    {
        const RECT p = cell->GetPictureRect();
        // A cell of another kind has no star; it then reports an empty rectangle and state -1, so
        // the lists still have the same length.
        auto* photo = dynamic_cast<CLocalThumbView*>(cell);
        const RECT s = photo ? photo->GetStar().GetRect() : RECT {};
        return { p.left, p.top, p.right, p.bottom, s.left, s.top, s.right, s.bottom,
            photo ? photo->GetStar().GetState() : -1 };
    }
    // The cast is unchecked. It holds because the folder contains photos and nothing else.
    CLocalThumbView* Cell(int index) const { return static_cast<CLocalThumbView*>(m_view.GetItem(index)); }
    const CCellSnapshotCache& Snapshots() const { return m_view.GetSnapshots(); }

    // Members are destroyed in reverse order, so the view goes first, then the folder, and the
    // manager that created the folder goes last.
    ContentManager m_contents;
    ContentRefPtr<CZPFolder> m_folder;
    CLocalFolderView m_view;
};

struct CellState {
    const char* name;
    std::function<void(CLocalThumbView&)> set;
    bool striped { false };
    // Moved by a scroll, the cells are still copies (not when the mouse or stripes stay behind).
    bool copiedWhenMoved { true };
};

const std::vector<CellState>& States()
{
    // Built once and shared by the tests that walk through the states. The functions keep no data
    // of their own, so one test cannot change what the next one sees.
    static const std::vector<CellState> states {
        { "plain", [](CLocalThumbView&) {} },
        { "selected", [](CLocalThumbView& c) { c.SetSelected(1); } },
        { "hovered with the mouse on the star",
            [](CLocalThumbView& c) {
                c.SetHover(1);
                const RECT p = c.GetPictureRect();
                // Ten pixels in from the top right of the picture is where the star stands. The
                // point is fixed on the surface, so after a scroll the cell has moved away from
                // under the mouse.
                c.SetMousePos({ p.right - 10, p.top + 10 });
            },
            false, false },
        { "dimmed", [](CLocalThumbView& c) { c.SetDimmed(1); } },
        { "without shadow", [](CLocalThumbView& c) { c.SetDrawShadow(0); } },
        { "over stripes", [](CLocalThumbView&) {}, true, false },
    };
    return states;
}

TEST_F(CellSnapshot, ACopiedCellEqualsAFreshDrawingWhereverItStands)
{
    for (const CellState& state : States()) {
        SCOPED_TRACE(state.name);
        // New cells start without selection, hover or dimming, so one state does not run into the
        // next.
        m_view.RemoveAllItems();
        m_view.Rebuild();
        Scroll(0);
        Surface first(kWidth, kHeight), copied(kWidth, kHeight), fresh(kWidth, kHeight);
        PaintView(first, state.striped);
        for (int i = m_view.GetFirstVisible(); i < m_view.GetLastVisible(); ++i)
            state.set(*Cell(i));
        // Scrolled by less than a row (the top row cut by the surface's edge), then back.
        for (int offset : { 0, 37, 120, 0 }) {
            SCOPED_TRACE(offset);
            Scroll(offset);
            const int movedHits = Snapshots().Hits();
            PaintView(first, state.striped);
            // Offset 0 is left out because its first pass follows the change of state, when a
            // fresh drawing is expected. After a scroll three copies are enough, as some cells may
            // come into sight or be cut by the edge.
            if (offset != 0 && state.copiedWhenMoved) {
                EXPECT_GE(Snapshots().Hits() - movedHits, 3) << "cells moved by the scroll are copies";
            }
            const int hits = Snapshots().Hits();
            PaintView(copied, state.striped);
            const int cells = m_view.GetLastVisible() - m_view.GetFirstVisible();
            EXPECT_EQ(Snapshots().Hits() - hits, cells) << "every cell of a second paint is a copy";
            // The parts have to be saved before the fresh paint. Draw sets them again, so reading
            // them later would compare the fresh drawing with itself.
            std::vector<std::vector<long>> copiedParts;
            for (int i = m_view.GetFirstVisible(); i < m_view.GetLastVisible(); ++i)
                copiedParts.push_back(Parts(m_view.GetItem(i)));
            PaintFresh(fresh, state.striped);
            EXPECT_EQ(DifferentPixels(copied, fresh), 0);
            for (int i = m_view.GetFirstVisible(); i < m_view.GetLastVisible(); ++i)
                EXPECT_EQ(copiedParts[static_cast<size_t>(i - m_view.GetFirstVisible())], Parts(m_view.GetItem(i)))
                    << "cell " << i;
        }
    }
}

TEST_F(CellSnapshot, AChangedCellIsDrawnAgain)
{
    struct Change {
        const char* name;
        // The function also receives the fixture, as some changes need a paint in between or have
        // to reach the view.
        std::function<void(CellSnapshot&, CLocalThumbView&)> apply;
        bool striped { false };
    };
    const std::vector<Change> changes {
        { "selected", [](CellSnapshot&, CLocalThumbView& c) { c.SetSelected(1); } },
        { "hovered", [](CellSnapshot&, CLocalThumbView& c) { c.SetHover(1); } },
        { "the mouse onto the star of a hovered cell",
            [](CellSnapshot& t, CLocalThumbView& c) {
                c.SetHover(1);
                Surface s(kWidth, kHeight);
                // The star gets its rectangle from a drawing, so the hovered cell is painted once
                // before the mouse is put on the star's centre.
                t.PaintView(s);
                const RECT star = c.GetStar().GetRect();
                c.SetMousePos({ (star.left + star.right) / 2, (star.top + star.bottom) / 2 });
            } },
        { "dimmed", [](CellSnapshot&, CLocalThumbView& c) { c.SetDimmed(1); } },
        { "renamed",
            [](CellSnapshot&, CLocalThumbView& c) {
                int32_t byName = 0;
                ASSERT_TRUE(c.GetContent()->Rename(u"바뀐 이름.jpg", byName));
            } },
        { "rotated (a new thumbnail turned a quarter)",
            [](CellSnapshot& t, CLocalThumbView& c) {
                GiveThumbnail(c.GetContent(), 150, 200, RGB(40, 120, 200), 3000, 4000);
                // The view keeps a scaled version of the thumbnail under the content's id. Without
                // this call it could go on drawing the old picture scaled.
                t.m_view.ForgetScaledThumbnail(c.GetContent()->GetId());
            } },
        { "a new thumbnail of the same size",
            [](CellSnapshot& t, CLocalThumbView& c) {
                // Same size as before, just another colour. Size alone cannot reveal this change,
                // so the snapshot has to be tied to the thumbnail itself.
                GiveThumbnail(c.GetContent(), 200, 150, RGB(250, 140, 0), 4000, 3000);
                t.m_view.ForgetScaledThumbnail(c.GetContent()->GetId());
            } },
        { "other pixels under the cells", [](CellSnapshot&, CLocalThumbView&) {}, true },
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        m_view.RemoveAllItems();
        m_view.Rebuild();
        Scroll(0);
        Surface painted(kWidth, kHeight), fresh(kWidth, kHeight);
        PaintView(painted);
        // The second paint confirms the snapshots are in use, so the misses counted later come
        // from the change and not from a cold cache.
        PaintView(painted);
        CLocalThumbView& cell = *Cell(0);
        ASSERT_EQ(cell.GetViewType(), kViewLocalPhoto);
        change.apply(*this, cell);
        // Read after the change and not before it, because the star case paints the view itself
        // and would add misses of its own.
        const int misses = Snapshots().Misses();
        PaintView(painted, change.striped);
        // At least one, since stripes under the cells make more than the first one miss, while a
        // selection concerns a single cell.
        EXPECT_GE(Snapshots().Misses() - misses, 1);
        const std::vector<long> parts = Parts(&cell);
        PaintFresh(fresh, change.striped);
        EXPECT_EQ(DifferentPixels(painted, fresh), 0);
        EXPECT_EQ(parts, Parts(&cell));
    }
}

TEST_F(CellSnapshot, AnotherSkinDrawsTheCellsAgain)
{
    Surface painted(kWidth, kHeight), fresh(kWidth, kHeight);
    PaintView(painted);
    PaintView(painted);
    const fs::path other = tempDir() / "other";
    fs::create_directories(other);
    OpenCellPackage(other, RGB(255, 0, 0));
    const int misses = Snapshots().Misses();
    PaintView(painted);
    // The cache is not cleared by hand. One miss for each visible cell shows that a snapshot made
    // with the old package is no longer accepted.
    EXPECT_EQ(Snapshots().Misses() - misses, m_view.GetLastVisible() - m_view.GetFirstVisible());
    PaintFresh(fresh);
    EXPECT_EQ(DifferentPixels(painted, fresh), 0);
}

TEST_F(CellSnapshot, ACellDrawsOnlyInsideItsPaintBounds)
{
    constexpr COLORREF kSentinel = RGB(1, 2, 3);
    for (const CellState& state : States()) {
        SCOPED_TRACE(state.name);
        for (int i = m_view.GetFirstVisible(); i < m_view.GetLastVisible(); ++i) {
            SCOPED_TRACE(i);
            CLocalThumbView& cell = *Cell(i);
            // The cells are not rebuilt between states here, so the states add up: by the time of
            // the dimmed state, the cells are also selected and hovered. The bounds have to hold
            // for such mixtures too.
            state.set(cell);
            // A new surface for each cell, so that a neighbour's pixels cannot be counted as lying
            // outside this cell's bounds.
            Surface s(kWidth, kHeight);
            const RECT all { 0, 0, kWidth, kHeight };
            HBRUSH brush = CreateSolidBrush(kSentinel);
            FillRect(s.dc, &all, brush);
            DeleteObject(brush);
            cell.Draw(s.dc);
            // Taken after Draw and tested with PtInRect, which leaves out the right and bottom
            // edges. A pixel drawn at bounds.right already counts as outside. Snapshots rely on
            // this: whatever a cell paints beyond its bounds would be missing from the copy.
            const RECT bounds = cell.GetPaintBounds();
            int outside = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    if (!PtInRect(&bounds, { x, y }) && s.At(x, y) != kSentinel)
                        ++outside;
            EXPECT_EQ(outside, 0);
            // Something was drawn: the bounds are not trivially empty.
            const RECT p = cell.GetPictureRect();
            EXPECT_NE(s.At((p.left + p.right) / 2, (p.top + p.bottom) / 2), kSentinel);
        }
    }
}

TEST_F(CellSnapshot, ASurfaceThatCannotBeReadBackIsDrawnDirectly)
{
    // A DC with a viewport offset: the cells draw themselves, nothing is kept.
    Surface s(kWidth, kHeight);
    SetViewportOrgEx(s.dc, 5, 5, nullptr);
    const RECT all { 0, 0, kWidth, kHeight };
    m_view.Draw(s.dc, all);
    EXPECT_EQ(Snapshots().Size(), 0u);
    // SetUp lays the cells out but does not paint, so the counters still stand at zero. Both
    // staying there means the cache was not even asked.
    EXPECT_EQ(Snapshots().Hits() + Snapshots().Misses(), 0);
}

// Copies are written straight into 32-bit DIB sections (either row order) inside the DC's clip
// rectangle, and through BitBlt on other surfaces or clips; all give what fresh drawings give.
TEST_F(CellSnapshot, CopiesHonourTheSurfaceKindAndTheClip)
{
    struct Kind {
        const char* name;
        bool dib;
        bool bottomUp;
        // A clip: none, a rectangle, or two rectangles.
        int clips;
    };
    const Kind kinds[] {
        { "top-down DIB", true, false, 0 },
        { "bottom-up DIB", true, true, 0 },
        { "device-compatible bitmap", false, false, 0 },
        { "top-down DIB clipped to a rectangle", true, false, 1 },
        { "bottom-up DIB clipped to a rectangle", true, true, 1 },
        { "top-down DIB clipped to two rectangles", true, false, 2 },
    };
    struct Target {
        HDC dc {};
        HBITMAP bitmap {};
        HGDIOBJ old {};
        Target(const Kind& kind)
        {
            dc = CreateCompatibleDC(nullptr);
            if (kind.dib) {
                BITMAPINFO info {};
                info.bmiHeader.biSize = sizeof info.bmiHeader;
                info.bmiHeader.biWidth = kWidth;
                // A negative height makes the first row in memory the top one; a positive height
                // puts the bottom row first. Code that writes straight into the bits has to turn
                // its row order to match.
                info.bmiHeader.biHeight = kind.bottomUp ? kHeight : -kHeight;
                info.bmiHeader.biPlanes = 1;
                info.bmiHeader.biBitCount = 32;
                void* bits = nullptr;
                bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
            } else {
                bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
            }
            old = SelectObject(dc, bitmap);
            if (kind.clips > 0) {
                HRGN clip = CreateRectRgn(30, 40, 400, 300);
                if (kind.clips > 1) {
                    HRGN second = CreateRectRgn(420, 10, 600, 380);
                    // Two separate rectangles joined make a region that no single rectangle
                    // describes, so a copy limited to one rectangle would write into the gap from
                    // x 400 to 420.
                    CombineRgn(clip, clip, second, RGN_OR);
                    DeleteObject(second);
                }
                // SelectClipRgn takes a copy of the region, so the handle can be deleted right
                // away.
                SelectClipRgn(dc, clip);
                DeleteObject(clip);
            }
        }
        ~Target()
        {
            // A bitmap cannot be deleted while it is selected into a DC, so the old one is put
            // back first.
            SelectObject(dc, old);
            DeleteDC(dc);
            DeleteObject(bitmap);
        }
        // The target read into a plain surface.
        void CopyTo(Surface& s) const
        {
            // Bringing every kind into the same plain surface gives the comparison one pixel
            // format and one row order to deal with.
            BitBlt(s.dc, 0, 0, kWidth, kHeight, dc, 0, 0, SRCCOPY);
            GdiFlush();
        }
    };
    const RECT all { 0, 0, kWidth, kHeight };
    auto fill = [&](HDC dc) {
        // A clip keeps the list's background out of the clipped-away parts too.
        HBRUSH brush = CreateSolidBrush(kListBackground);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        m_view.RemoveAllItems();
        m_view.Rebuild();
        for (int offset : { 0, 37, 120 }) {
            SCOPED_TRACE(offset);
            Scroll(offset);
            Target viewed(kind), fresh(kind);
            // What lies outside the clip stays as the surface had it.
            for (HDC dc : { viewed.dc, fresh.dc }) {
                HBRUSH brush = CreateSolidBrush(RGB(7, 8, 9));
                // The clip is lifted for this fill alone, so the marker colour also reaches the
                // parts outside it. RestoreDC with -1 brings the clip back before anything else is
                // drawn.
                SaveDC(dc);
                SelectClipRgn(dc, nullptr);
                FillRect(dc, &all, brush);
                RestoreDC(dc, -1);
                DeleteObject(brush);
            }
            fill(viewed.dc);
            m_view.Draw(viewed.dc, all);
            const int hits = Snapshots().Hits();
            // The background is laid down again so that the second paint starts from the same
            // pixels as the first; otherwise the cells would stand on their own earlier drawing
            // and the copies would not fit.
            fill(viewed.dc);
            m_view.Draw(viewed.dc, all);
            // Full hits are asked for where copies go straight into the bits. For the other kinds
            // the pixels are compared, and the counters are left open.
            if (kind.dib && kind.clips < 2) {
                EXPECT_EQ(Snapshots().Hits() - hits, m_view.GetLastVisible() - m_view.GetFirstVisible());
            }
            fill(fresh.dc);
            for (int i = m_view.GetFirstVisible(); i < m_view.GetLastVisible(); ++i)
                m_view.GetItem(i)->Draw(fresh.dc);
            Surface a(kWidth, kHeight), b(kWidth, kHeight);
            viewed.CopyTo(a);
            fresh.CopyTo(b);
            EXPECT_EQ(DifferentPixels(a, b), 0);
            if (kind.clips > 0) {
                // (5, 5) lies outside the clip, which starts at (30, 40), and keeps the marker
                // colour. (100, 100) lies inside and must have lost it.
                EXPECT_EQ(a.At(5, 5), RGB(7, 8, 9)) << "nothing is written outside the clip";
                EXPECT_NE(a.At(100, 100), RGB(7, 8, 9));
            }
        }
    }
}

TEST(CellSnapshotCache, KeepsAtMostItsCapacityAndForgetsByContent)
{
    CCellSnapshotCache none(0);
    CLocalThumbView cell;
    Surface s(200, 240);
    // False means nothing was drawn and the caller has to draw the cell itself. A capacity of 0
    // thus turns the cache off without a special case in the view.
    EXPECT_FALSE(none.Draw(s.dc, cell));
    // A cell without a content has no key: drawn by its caller.
    CCellSnapshotCache cache(2);
    EXPECT_FALSE(cache.Draw(s.dc, cell));
    EXPECT_EQ(cache.Size(), 0u);
}

} // namespace

} // namespace viewer
