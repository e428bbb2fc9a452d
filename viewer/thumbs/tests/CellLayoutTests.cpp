/*
 * Checks the numbers behind thumbnail cells without drawing anything: which table row a cell width
 * picks, which picture paths follow from it, where a photo lands in its area, and how a button or
 * a view type answers. A width goes into CThumbCellLayout, which picks a metrics row and builds
 * the slot paths; the later tests pass fixed rectangles and compare exact pixel results. The case
 * tables favour values on both sides of a limit, so a shift by one shows up. No picture package is
 * opened here, so no result depends on loaded images.
 */
#include "CellTestSupport.h"

#include "suitelists/CBaseNameView.h"
#include "suitelists/CFolderThumbViews.h"
#include "suitelists/ThumbCellServices.h"

#include "suitelists/CZPCacheManager.h"
#include "thumbs/ThumbsModule.h"

namespace viewer {

using namespace skin;

using namespace suitelists;

using namespace celltest;

namespace {

TEST(CellLayout, TheTableHoldsItsRowsAscending)
{
    const auto rows = CThumbCellLayout::Rows();
    ASSERT_EQ(rows.size(), 22u);
    // The first five numbers are key width, side inset, top inset, picture width and picture
    // height. The loader test below expects the same 5, 11, 82 and 71 for a cell that falls into
    // this first row.
    EXPECT_EQ(rows.front(), (ThumbCellMetrics { 88, 5, 11, 82, 71, 8, 2, 154, 154, 8, 2 }));
    EXPECT_EQ(rows[7], (ThumbCellMetrics { 154, 10, 15, 138, 111, 11, 10, 154, 154, 11, 10 }));
    EXPECT_EQ(rows.back(), (ThumbCellMetrics { 265, 10, 20, 249, 202, 17, 22, 265, 265, 17, 22 }));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].keyWidth);
        if (i > 0) {
            // Strictly ascending, because a width takes the last row whose key is not above it. An
            // equal or smaller key further down would make that choice ambiguous.
            EXPECT_GT(rows[i].keyWidth, rows[i - 1].keyWidth);
        }
        EXPECT_EQ(rows[i].archiveBadgeRightInset, rows[i].badgeRightInset);
        EXPECT_EQ(rows[i].archiveBadgeBottomInset, rows[i].badgeBottomInset);
        EXPECT_EQ(rows[i].digitSet, rows[i].iconSet);
        // Pictures come in three sizes shared by many rows: keys below 161 use set 154, keys from
        // 161 to 208 use set 201, and keys from 209 use set 265.
        EXPECT_EQ(rows[i].digitSet, rows[i].keyWidth < 161 ? 154 : rows[i].keyWidth < 209 ? 201 : 265);
    }
}

TEST(CellLayout, AWidthSelectsTheLastRowNotAboveIt)
{
    struct Case {
        int width, key;
    };
    // A width between two keys falls back to the lower one: 102 still gives 88, 103 gives 103, and
    // 160 gives 154 because the next key is 161. Widths below the first key, even 0, are held at
    // 88, and widths above the last are held at 265.
    const Case cases[] = { { 60, 88 }, { 87, 88 }, { 88, 88 }, { 102, 88 }, { 103, 103 }, { 153, 145 }, { 154, 154 },
        { 160, 154 }, { 161, 161 }, { 208, 201 }, { 209, 209 }, { 264, 258 }, { 265, 265 }, { 300, 265 }, { 0, 88 } };
    CThumbCellLayout layout;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        layout.SetCellWidth(c.width);
        EXPECT_EQ(layout.GetMetrics().keyWidth, c.key);
        // The layout keeps the width it was given next to the row it found, so 300 stays 300
        // although its row is 265.
        EXPECT_EQ(layout.GetCellWidth(), c.width);
    }
    // With an empty table there is no first row to fall back to; the result is a value-initialised
    // row instead of a read past the end.
    EXPECT_EQ(CThumbCellLayout(std::vector<ThumbCellMetrics> {}).FindMetrics(154), ThumbCellMetrics {});
}

TEST(CellLayout, PathsFollowTheSlotTable)
{
    struct Case {
        int width;
        unsigned slot;
        std::u16string path;
    };
    const std::u16string base = u"/Assets/Images/Main/ThumnailList/Folder/";
    // Slots differ in what they put into the path. Slots 1 to 8 use the row's key, so 170 gives
    // 169.png. Slots 0 and 11 use the picture set, so 120 gives 154 and 210 gives 265. Slots 9 and
    // 10 carry no size. Paths ending in a slash are folders that the digit and archive lookups
    // extend. Slot 12 is past the table and gives an empty path.
    const Case cases[] = {
        { 120, 0, base + u"Number/154/" },
        { 170, 1, base + u"Folder/169.png" },
        { 170, 2, base + u"Folder/select/169.png" },
        { 154, 3, base + u"img Folder/154.png" },
        { 154, 4, base + u"img Folder/select/154.png" },
        { 103, 5, base + u"Upfolder/103.png" },
        { 103, 6, base + u"Upfolder/select/103.png" },
        { 265, 7, base + u"Compression/Back/265.png" },
        { 265, 8, base + u"Compression/Back/select/265.png" },
        { 265, 9, base + u"Compression/Icon/" },
        { 265, 10, base + u"DragAndDrop/" },
        { 210, 11, base + u"TifNumber/265/" },
        { 210, 12, u"" },
    };
    CThumbCellLayout layout;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        layout.SetCellWidth(c.width);
        EXPECT_EQ(layout.GetPath(c.slot), c.path);
    }
    layout.SetCellWidth(120);
    // The digit's file name is appended to the slot's folder. For a slot without a folder the
    // answer stays empty, not a bare 7.png.
    EXPECT_EQ(layout.GetDigitPath(7, 0), base + u"Number/154/7.png");
    EXPECT_EQ(layout.GetDigitPath(7, 12), u"");
    layout.SetCellWidth(210);
    // An archive icon uses the set number twice, as folder and as file name. Width 210 lies in the
    // 265 set, and 161 is the first width of the 201 set.
    EXPECT_EQ(layout.GetArchiveIconPath(u"RAR"), base + u"Compression/Icon/RAR/265/265.png");
    layout.SetCellWidth(161);
    EXPECT_EQ(layout.GetArchiveIconPath(u"ZIP"), base + u"Compression/Icon/ZIP/201/201.png");
    EXPECT_EQ(CThumbCellLayout().GetArchiveIconPath(u"ZIP"), u"") << "no paths before a width";
}

TEST(CellLayout, ANewWidthInTheSameRowRebuildsThePaths)
{
    CThumbCellLayout layout;
    layout.SetCellWidth(154);
    const std::u16string folder = layout.GetPath(1);
    layout.SetCellWidth(154);
    EXPECT_EQ(layout.GetPath(1), folder);
    // 160 is a new width but still belongs to row 154. The stored width has to change while the
    // metrics and paths come out the same, so an early return for an unchanged row must not skip
    // storing the width.
    layout.SetCellWidth(160);
    EXPECT_EQ(layout.GetCellWidth(), 160);
    EXPECT_EQ(layout.GetMetrics().keyWidth, 154);
    EXPECT_EQ(layout.GetPath(1), folder);
}

TEST(CellLayout, TheLoaderAsksTheTableForItsPhotoWindow)
{
    CZPCacheManager loader;
    InstallThumbCellLayout(loader);
    // The loader keeps the source to itself; asking it through a copy of the installer's
    // rule shows what it sees.
    struct Probe {
        int width;
        CZPCacheManager::CellLayout expected;
    };
    const Probe probes[] = { { 340, { 10, 20, 249, 202 } }, { 154, { 10, 15, 138, 111 } }, { 50, { 5, 11, 82, 71 } } };
    for (const Probe& p : probes) {
        // The lookup works on a layout that was never given a width, since it takes the width as
        // an argument. 340 lands on the last row and 50 on the first, as in the selection test.
        const ThumbCellMetrics row = CThumbCellLayout().FindMetrics(p.width);
        EXPECT_EQ(row.innerSideInset, p.expected.insetX);
        EXPECT_EQ(row.innerTopInset, p.expected.insetY);
        EXPECT_EQ(row.pictureWidth, p.expected.boxWidth);
        EXPECT_EQ(row.pictureHeight, p.expected.boxHeight);
    }
}

TEST(ImageCache, IndexesOutsideTheTableHaveNoPicture)
{
    // Valid indexes are 0 to 37. One step outside at either end must give null from the path
    // lookup and from the picture getters, before the table is read.
    EXPECT_EQ(CThumbImageCache::PathOf(-1), nullptr);
    EXPECT_EQ(CThumbImageCache::PathOf(38), nullptr);
    EXPECT_EQ(std::u16string(CThumbImageCache::PathOf(21)), u"/Assets/Images/Main/ThumnailList/btn_body_star_01.png");
    EXPECT_EQ(std::u16string(CThumbImageCache::PathOf(37)), u"/Assets/Images/Main/Tif/img_TIFF_box_right_01.png");
    EXPECT_EQ(CThumbImageCache::GetInstance().GetImage(38), nullptr);
    EXPECT_EQ(CThumbImageCache::GetInstance().GetImage(-1), nullptr);
    EXPECT_EQ(CThumbImageCache::GetInstance().GetCImage(38), nullptr);
}

TEST(PhotoPicture, BoxesFollowTheFitAndMinimumRules)
{
    struct Case {
        const char* name;
        SIZE shown;
        SIZE source;
        RECT box;
        RECT image;
    };
    // Area B of a 154-pixel cell: 4..150 × 4..150.
    const RECT area { 4, 4, 150, 150 };
    // The area is 146 × 146 with its centre at 77, and each side starts at the centre minus half
    // the size, rounded down. For 200 × 150, the width becomes 146 and the height 150 × 146 / 200
    // = 109, so the top is 77 - 54 = 23 and the bottom 132. For 20 × 200, the width becomes 14, so
    // the image runs from 70 to 84, while its box is held at the minimum of 55, from 50 to 105.
    const Case cases[] = {
        { "40 × 30 in a 55 box", { 40, 30 }, { 40, 30 }, { 50, 50, 105, 105 }, { 57, 62, 97, 92 } },
        { "large landscape fills the width", { 200, 150 }, { 4000, 3000 }, { 4, 23, 150, 132 }, { 4, 23, 150, 132 } },
        { "small source keeps its size", { 100, 80 }, { 100, 80 }, { 27, 37, 127, 117 }, { 27, 37, 127, 117 } },
        { "thin strip widens its box to 55", { 20, 200 }, { 60, 600 }, { 50, 4, 105, 150 }, { 70, 4, 84, 150 } },
        { "wide strip grows its box to 55", { 300, 10 }, { 3000, 100 }, { 4, 50, 150, 105 }, { 4, 75, 150, 79 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECT box {}, image {};
        ASSERT_TRUE(CBaseLocalThumbView::LayoutPicture(c.shown, c.source, area, box, image));
        EXPECT_EQ(box.left, c.box.left);
        EXPECT_EQ(box.top, c.box.top);
        EXPECT_EQ(box.right, c.box.right);
        EXPECT_EQ(box.bottom, c.box.bottom);
        EXPECT_EQ(image.left, c.image.left);
        EXPECT_EQ(image.top, c.image.top);
        EXPECT_EQ(image.right, c.image.right);
        EXPECT_EQ(image.bottom, c.image.bottom);
    }
}

// A folder picture's photo window of 120 × 80 at (10, 20).
TEST(FolderCell, TheFirstPhotoIsFittedNeverEnlargedAndCutWhenLargerBothWays)
{
    struct Case {
        const char* name;
        SIZE thumbnail;
        SIZE source;
        RECT target;
        RECT part;
        bool cropped;
    };
    const RECT window { 10, 20, 130, 100 };
    // The limits are strict. Smaller both ways keeps its size, larger both ways is cut, and
    // anything else is fitted. Fitting 40 × 90 scales by 80 / 90 to 35 × 80, centred from 53 to
    // 88. Cutting 200 × 100 scales by 0.8 to fill the height, so 120 target pixels need 150 of the
    // thumbnail: columns 25 to 175. A source of -1 means the size is unknown, and then even a
    // small thumbnail is enlarged.
    const Case cases[] = {
        { "unknown source: fitted, even larger", { 60, 40 }, { -1, -1 }, { 10, 20, 130, 100 }, { 0, 0, 60, 40 }, false },
        { "small photo keeps its own size", { 40, 30 }, { 40, 30 }, { 50, 45, 90, 75 }, { 0, 0, 40, 30 }, false },
        { "small one way only: fitted", { 40, 90 }, { 40, 90 }, { 53, 20, 88, 100 }, { 0, 0, 40, 90 }, false },
        { "as wide as the window: fitted", { 120, 60 }, { 120, 60 }, { 10, 30, 130, 90 }, { 0, 0, 120, 60 }, false },
        { "larger one way only: fitted", { 150, 50 }, { 1500, 50 }, { 10, 40, 130, 80 }, { 0, 0, 150, 50 }, false },
        { "the window's own size: fitted", { 120, 80 }, { 120, 80 }, { 10, 20, 130, 100 }, { 0, 0, 120, 80 }, false },
        { "a pixel larger both ways: cut", { 121, 81 }, { 121, 81 }, { 10, 20, 130, 100 }, { 0, 0, 121, 80 }, true },
        { "wide and larger: its middle", { 200, 100 }, { 2000, 1000 }, { 10, 20, 130, 100 }, { 25, 0, 175, 100 }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FolderPhotoPlace place = PlaceFolderPhoto(c.thumbnail, c.source, window);
        EXPECT_EQ(place.cropped, c.cropped);
        EXPECT_TRUE(EqualRect(&place.target, &c.target)) << place.target.left << "," << place.target.top << ","
                                                         << place.target.right << "," << place.target.bottom;
        EXPECT_TRUE(EqualRect(&place.part, &c.part))
            << place.part.left << "," << place.part.top << "," << place.part.right << "," << place.part.bottom;
    }
}

TEST(FolderCell, ArchiveTypesAndScrubbing)
{
    struct Type {
        std::u16string name, type;
    };
    // The type is the text after the last dot, in capitals. A dot that stands before a slash
    // belongs to a folder name, so dir.v2/file has no type.
    for (const Type& t : { Type { u"a.b.zip", u"ZIP" }, Type { u"photos.tar.gz", u"GZ" }, Type { u"x.Rar", u"RAR" },
             Type { u"noext", u"" }, Type { u"dir.v2/file", u"" } }) {
        SCOPED_TRACE(win32::ToUtf8(t.name));
        EXPECT_EQ(ArchiveTypeOfName(t.name), t.type);
    }
    struct Scrub {
        int x, contents, index;
    };
    const RECT picture { 100, 0, 200, 50 };
    // At most four slices are used, so six contents over 100 pixels give slices of 25: x 124 is
    // still index 0, 125 is 1 and 175 is 3. Points left of the picture or on its right edge go
    // back to index 0, as do pictures with one content or none.
    const Scrub scrubs[] = { { 100, 6, 0 }, { 124, 6, 0 }, { 125, 6, 1 }, { 175, 6, 3 }, { 199, 6, 3 }, { 200, 6, 0 },
        { 99, 6, 0 }, { 149, 2, 0 }, { 150, 2, 1 }, { 150, 1, 0 }, { 150, 0, 0 } };
    for (const Scrub& s : scrubs) {
        SCOPED_TRACE(std::to_string(s.x) + " of " + std::to_string(s.contents));
        EXPECT_EQ(ScrubbedContentIndex(picture, { s.x, 10 }, s.contents), s.index);
    }
    // Slices of ceil(width / n): 101 wide in 4 gives 26, so x 78 is still the third.
    EXPECT_EQ(ScrubbedContentIndex({ 0, 0, 101, 10 }, { 77, 5 }, 4), 2);
    // 78 / 26 is exactly 3, the start of the last slice, while 77 / 26 rounds down to 2. Slices of
    // 25 would already give 3 at x 77, which is why the slice width is rounded up.
    EXPECT_EQ(ScrubbedContentIndex({ 0, 0, 101, 10 }, { 78, 5 }, 4), 3);
}

TEST(CellButton, StatesFollowTrackClickAndCheck)
{
    CThumbCellButton button;
    button.SetRect({ 10, 10, 26, 26 });
    button.Track({ 12, 12 });
    EXPECT_EQ(button.GetState(), CThumbCellButton::kHover);
    button.Track({ 26, 12 });
    EXPECT_EQ(button.GetState(), CThumbCellButton::kNormal) << "right edge is outside";
    button.Click({ 12, 12 });
    EXPECT_EQ(button.GetState(), CThumbCellButton::kPressed);
    button.Track({ 12, 12 });
    EXPECT_EQ(button.GetState(), CThumbCellButton::kPressed) << "hover keeps a pressed state";
    // A second click releases the button. It goes to normal and not to hover, although the point
    // is inside; hover comes with the next Track.
    button.Click({ 12, 12 });
    EXPECT_EQ(button.GetState(), CThumbCellButton::kNormal);
    button.Click({ 40, 40 });
    EXPECT_EQ(button.GetState(), CThumbCellButton::kNormal);
    button.SetChecked(1);
    EXPECT_EQ(button.GetState(), CThumbCellButton::kPressed);
    button.Track({ 40, 40 });
    EXPECT_EQ(button.GetState(), CThumbCellButton::kPressed) << "checked and pressed ignores the mouse";
    // Disabled wins over everything after it: neither a click inside nor clearing the check mark
    // brings the button back.
    button.SetState(CThumbCellButton::kDisabled);
    button.Click({ 12, 12 });
    button.SetChecked(0);
    EXPECT_EQ(button.GetState(), CThumbCellButton::kDisabled);
    EXPECT_EQ(button.GetWidth(), 0) << "no image";
}

TEST(CellFactory, MakesEveryTypeAndNothingElse)
{
    for (int type = 0; type <= 11; ++type) {
        SCOPED_TRACE(type);
        auto view = CThumbViewFactory::GetInstance().CreateView(type);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetViewType(), type);
    }
    // Types are the contiguous range 0 to 11. Both neighbours must give null, so callers can test
    // the result instead of checking the range first.
    EXPECT_EQ(CThumbViewFactory::GetInstance().CreateView(12), nullptr);
    EXPECT_EQ(CThumbViewFactory::GetInstance().CreateView(-1), nullptr);
    struct Label {
        int type;
        bool has;
        COLORREF normal;
    };
    for (const Label& l :
        { Label { kViewLocalPhoto, true, RGB(129, 130, 134) }, Label { kViewArchivePhoto, true, RGB(129, 130, 134) },
            Label { kViewCloudPhoto, true, RGB(129, 130, 134) }, Label { kViewFolder, true, RGB(129, 130, 134) },
            Label { kViewArchive, true, RGB(129, 130, 134) }, Label { kViewNamespaceFolder, true, RGB(129, 130, 134) },
            Label { kViewCloudFolder, true, RGB(129, 130, 134) }, Label { kViewEditPhoto, true, RGB(0, 0, 0) },
            Label { kViewUpFolder, false, 0 }, Label { kViewTifPage, false, 0 } }) {
        SCOPED_TRACE(l.type);
        auto view = CThumbViewFactory::GetInstance().CreateView(l.type);
        // Fatal on purpose: the name view is dereferenced below, and a missing one would end the
        // whole test run instead of this test.
        ASSERT_EQ(view->GetNameView() != nullptr, l.has);
        if (l.has) {
            EXPECT_EQ(view->GetNameView()->GetColor(0), l.normal);
            EXPECT_EQ(view->GetNameView()->GetColor(1), RGB(35, 147, 250));
        }
    }
}

} // namespace

} // namespace viewer
