/*
 * Runs the photo list and the resource that walks, decodes and measures its photos against real
 * picture files, written for each test into a temporary folder. The list and its current position
 * are reached through free functions and shared by every resource object, so the fixture empties
 * the list before and after each test. A typical test writes files, adds their paths, sets the
 * position and then asks a fresh resource for items. A loaded item carries a raw image pointer,
 * which the test takes over and deletes.
 */
#include "SlideshowTestSupport.h"

#include "slideshow/photos/CZPEPhotoResouce.h"
#include "slideshow/photos/SlidePhotoList.h"
#include "slideshow/themes/ThemeRandom.h"

#include "ExifFiles.h"
#include "TempEnv.h"

#include "gdiplus.h"
#include "imaging/GdiplusCodecs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace viewer {

using namespace slideshow;
namespace fs = std::filesystem;

namespace {

// Each byte becomes one UTF-16 unit with no decoding, so this holds for ASCII paths only.
std::u16string U16(const fs::path& p)
{
    const std::string s = p.string();
    return std::u16string(s.begin(), s.end());
}

using slidetest::EncoderFor;

class PhotoResourceTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        imaging::RegisterGdiplusCodecs();
        // The list outlives the fixture object, so a test must not start with paths left by
        // another one.
        ClearSlidePhotos();
    }
    void TearDown() override { ClearSlidePhotos(); }

    // Five tiny photos "1.png" .. "5.png" in the list.
    void MakeFive()
    {
        // Names count from 1 like the list's positions, so "3.png" sits at position 3 and a name
        // can be checked straight against an index.
        for (int i = 1; i <= 5; ++i)
            Add(Write(std::to_string(i) + ".png", 4, 3));
    }
    // Draws a red picture with a blue left edge and saves it through the encoder for `mime`. The
    // caller has to pass a mime type that fits the extension in `name`, as the JPEG tests do.
    fs::path Write(const std::string& name, int w, int h, const char16_t* mime = u"image/png")
    {
        CLSID clsid {};
        EXPECT_TRUE(EncoderFor(mime, &clsid));
        Gdiplus::Bitmap b(w, h, Gdiplus::PixelFormat32bppARGB);
        {
            // The inner scope ends the drawing object before the bitmap is saved.
            Gdiplus::Graphics g(&b);
            Gdiplus::SolidBrush red { Gdiplus::Color(255, 200, 0, 0) };
            g.FillRectangle(&red, 0, 0, w, h);
            // A blue column on the left shows which way the picture was turned.
            Gdiplus::SolidBrush blue { Gdiplus::Color(255, 0, 0, 200) };
            // The column is a quarter of the width but at least one pixel: 2400 gives 600, 4 gives
            // 1, and a width of 3 would otherwise give 0.
            g.FillRectangle(&blue, 0, 0, std::max(1, w / 4), h);
        }
        const fs::path path = tempDir() / name;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has
        // to return a path.
        EXPECT_EQ(b.Save(U16(path).c_str(), &clsid), Gdiplus::Ok);
        return path;
    }
    void Add(const fs::path& p) { AddSlidePhoto(U16(p)); }
    // Cuts the item's path down to its file name, so expectations do not depend on the temporary
    // folder. An item without a photo comes out as "".
    static std::string Name(const PhotoItem* item)
    {
        if (item->path.empty())
            return "";
        return fs::path(std::string(item->path.begin(), item->path.end())).filename().string();
    }
};

TEST_F(PhotoResourceTest, TheWalkWrapsBothWays)
{
    MakeFive();
    CZPEPhotoResouce r;
    struct Case {
        const char* name;
        int from;
        int delta; // 0: GetNextPhoto
        std::string photo;
        int position;
    };
    // With five photos the new position is (from - 1 + delta) mod 5, taken as non-negative, plus
    // 1. Back two from 1 gives -2, which wraps to 3, so position 4. The huge step gives 2 +
    // 2147483647, which leaves 4, so position 5; that sum does not fit a 32-bit int, so the walk
    // must not add it as one.
    const Case cases[] = {
        { "next past the last", 5, 0, "1.png", 1 },
        { "next", 2, 0, "3.png", 3 },
        { "back two from the first", 1, -2, "4.png", 4 },
        { "back six from the first", 1, -6, "5.png", 5 },
        { "back to zero", 1, -1, "5.png", 5 },
        { "back a whole round", 5, -5, "5.png", 5 },
        { "seven on from three", 3, 7, "5.png", 5 },
        { "four on from three", 3, 4, "2.png", 2 },
        { "two on from three", 3, 2, "5.png", 5 },
        { "a huge step", 3, 2147483647, "5.png", 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSlidePhotoIndex(c.from);
        PhotoItem* item = c.delta == 0 ? r.GetNextPhoto() : r.MovePhoto(c.delta);
        EXPECT_EQ(Name(item), c.photo);
        EXPECT_EQ(item->kind, PhotoItem::kPath);
        // Moving changes the shared position as well as returning the item.
        EXPECT_EQ(r.GetCurrentIndex(), c.position);
    }
    // A position past the end is accepted here and resolved on the next read: 9 of 5 photos falls
    // back to the first, and the index then reads 1.
    SetSlidePhotoIndex(9);
    EXPECT_EQ(Name(r.GetCurrentPhoto()), "1.png");
    EXPECT_EQ(r.GetCurrentIndex(), 1);
    EXPECT_EQ(r.GetPhotoCount(), 5);
    SetSlidePhotoIndex(3);
    // GetPhotoAt counts from 0, unlike the position. Outside 0 to 4 it gives an empty item instead
    // of wrapping.
    EXPECT_EQ(Name(r.GetPhotoAt(0)), "1.png");
    EXPECT_EQ(Name(r.GetPhotoAt(4)), "5.png");
    EXPECT_EQ(Name(r.GetPhotoAt(5)), "");
    EXPECT_EQ(Name(r.GetPhotoAt(-1)), "");
    // The position is still 3, since GetPhotoAt does not move it. The 7 is not a step: seven on
    // from three would be "5.png", but the walk goes one on to "4.png".
    EXPECT_EQ(Name(r.GetNextPhotoEx(7, 1.5f)), "4.png");
    EXPECT_EQ(r.GetCurrentIndex(), 4);
}

TEST_F(PhotoResourceTest, AnEmptyListGivesEmptyItemsAndAFailedBitmap)
{
    CZPEPhotoResouce r;
    EXPECT_EQ(r.GetPhotoCount(), 0);
    // All five calls run before the first check, so each returned pointer must still be valid
    // after the later calls. None of them may be null.
    for (PhotoItem* item : { r.GetCurrentPhoto(), r.GetNextPhoto(), r.MovePhoto(-3), r.GetRandomPhoto(), r.GetPhotoAt(0) })
        EXPECT_TRUE(item->path.empty());
    // Neither the step on nor the step back moves the position of an empty list off 1.
    EXPECT_EQ(r.GetCurrentIndex(), 1);
    // A failed load still gives an image object, one of width 0, so callers can tell failure by
    // the size without a null check.
    std::unique_ptr<Gdiplus::Image> image(r.LoadCurrentPhoto()->image);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 0u);
}

TEST_F(PhotoResourceTest, DeletedPhotosAreSkippedAndAListOfDeletedFilesEnds)
{
    MakeFive();
    CZPEPhotoResouce r;
    // Only the file goes; the list keeps its entry. That is why "4.png" is still at position 4
    // below and not at 3.
    fs::remove(tempDir() / "3.png");
    SetSlidePhotoIndex(3);
    EXPECT_EQ(Name(r.GetCurrentPhoto()), "4.png");
    EXPECT_EQ(r.GetCurrentIndex(), 4);
    SetSlidePhotoIndex(2);
    EXPECT_EQ(Name(r.GetNextPhoto()), "4.png");

    // "3.png" is already gone, and fs::remove just returns false for a missing file.
    for (int i = 1; i <= 5; ++i)
        fs::remove(tempDir() / (std::to_string(i) + ".png"));
    SetSlidePhotoIndex(2);
    // Every entry now fails the search for an existing file, so each of these calls has to give up
    // after a bounded number of tries or the test would hang.
    for (PhotoItem* item : { r.GetCurrentPhoto(), r.GetNextPhoto(), r.MovePhoto(2), r.GetRandomPhoto() })
        EXPECT_TRUE(item->path.empty());
    std::unique_ptr<Gdiplus::Image> image(r.LoadNextPhoto()->image);
    EXPECT_EQ(image->GetWidth(), 0u);
}

TEST_F(PhotoResourceTest, OnlyPhotoExtensionsJoinTheList)
{
    struct Case {
        const char16_t* path;
        bool added;
    };
    // Only the last extension of the file name counts, compared whole and without regard to case.
    // So "a.jpg.txt", the dot in the folder "p.jpg" and "jpgx" all fail. None of these files
    // exists, so adding looks at the name alone.
    const Case cases[] = { { u"/p/a.jpg", true }, { u"/p/a.JPEG", true }, { u"/p/a.Jfif", true }, { u"/p/a.exif", true },
        { u"/p/a.jpe", true }, { u"/p/a.bmp", true }, { u"/p/a.gif", true }, { u"/p/a.png", true },
        { u"/p/a.tif", true }, { u"/p/a.tiff", true }, { u"/p/a.raw", false }, { u"/p/noext", false },
        { u"/p/a.jpg.txt", false }, { u"/p.jpg/noext", false }, { u"/p/a.jpgx", false } };
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)));
        AddSlidePhoto(c.path);
        expected += c.added ? 1 : 0;
        EXPECT_EQ(GetSlidePhotoCount(), expected);
        EXPECT_EQ(IsSlidePhotoFile(c.path), c.added);
    }
    // A path longer than the old 260-character limit is kept whole.
    const std::u16string deep = u"/p/" + std::u16string(400, u'd') + u"/photo.jpg";
    AddSlidePhoto(deep);
    // Positions count from 1, so the count is also the position of the photo just added. The path
    // is 3 + 400 + 10 = 413 characters long.
    EXPECT_EQ(GetSlidePhotoPath(GetSlidePhotoCount()), deep);
}

TEST_F(PhotoResourceTest, DecodedPhotosAreCappedAtNineteenTwentyPixels)
{
    struct Case {
        int w, h;
        int cw, ch;
    };
    // The longer side is brought down to 1920 and the other follows in proportion: 2560 x 1920 is
    // scaled by 0.75 to 1920 x 1440. For 1921 x 10 the height works out at 9.99 and is cut to 9,
    // not rounded to 10. Exactly 1920 is left alone.
    const Case cases[] = { { 2560, 1920, 1920, 1440 }, { 700, 2100, 640, 1920 }, { 1920, 40, 1920, 40 },
        { 1921, 10, 1920, 9 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        // Each round reuses the same file name, so the list is emptied to leave one entry at
        // position 1.
        ClearSlidePhotos();
        Add(Write("big.png", c.w, c.h));
        CZPEPhotoResouce r;
        PhotoItem* item = r.LoadCurrentPhoto();
        std::unique_ptr<Gdiplus::Image> image(item->image);
        EXPECT_EQ(item->kind, PhotoItem::kImage);
        // Loading adds the image and changes the kind, but the item keeps the path it came from.
        EXPECT_FALSE(item->path.empty());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(static_cast<int>(image->GetWidth()), c.cw);
        EXPECT_EQ(static_cast<int>(image->GetHeight()), c.ch);
    }
}

TEST_F(PhotoResourceTest, ATurnedPhotoComesOutUprightBeforeTheCap)
{
    CLSID jpeg {};
    ASSERT_TRUE(EncoderFor(u"image/jpeg", &jpeg));
    const fs::path turned = Write("turned.jpg", 2400, 1200, u"image/jpeg");
    // The tag goes into the finished file, since Write saves only pixels. Orientation 6 asks for a
    // quarter turn clockwise when shown.
    glimmora::test::WriteExif(turned, { { "Exif.Image.Orientation", "6" } });
    Add(turned);
    CZPEPhotoResouce r;
    std::unique_ptr<Gdiplus::Image> image(r.LoadCurrentPhoto()->image);
    ASSERT_NE(image, nullptr);
    // 2400 x 1200 turned a quarter is 1200 x 2400, then capped to 960 x 1920.
    EXPECT_EQ(image->GetWidth(), 960u);
    EXPECT_EQ(image->GetHeight(), 1920u);
    // The blue column on the left of the stored picture is at the top after a clockwise turn.
    Gdiplus::Color top, bottom;
    auto* bitmap = static_cast<Gdiplus::Bitmap*>(image.get());
    // The blue quarter covers rows 0 to 479 of the capped 1920, so row 10 lies well inside it and
    // row 1900 well inside the red. The limit of 150 leaves room for JPEG loss on channels drawn
    // at 200.
    bitmap->GetPixel(480, 10, &top);
    bitmap->GetPixel(480, 1900, &bottom);
    EXPECT_GT(top.GetB(), 150);
    EXPECT_GT(bottom.GetR(), 150);

    // An item the walk handed out decodes later the same way; an item holding a made image gives none.
    std::unique_ptr<Gdiplus::Image> later(r.DecodePhoto(*r.GetCurrentPhoto()));
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->GetWidth(), 960u);
    EXPECT_EQ(later->GetHeight(), 1920u);
    PhotoItem made;
    made.kind = PhotoItem::kImage;
    // Only borrowed: `image` still owns the picture and deletes it.
    made.image = image.get();
    EXPECT_EQ(r.DecodePhoto(made), nullptr);
}

TEST_F(PhotoResourceTest, EncodedBytesInMemoryAreTurnedUprightButNotCapped)
{
    const fs::path turned = Write("turned.jpg", 2400, 40, u"image/jpeg");
    glimmora::test::WriteExif(turned, { { "Exif.Image.Orientation", "6" } });
    // The item points into this string, so the string has to stay alive and unchanged while the
    // item is used.
    const std::string bytes = glimmora::test::ReadFile(turned);
    PhotoItem item;
    item.kind = PhotoItem::kData;
    item.data = reinterpret_cast<const uint8_t*>(bytes.data());
    item.dataSize = static_cast<int>(bytes.size());
    // Decoding needs neither the list nor a resource object. The 2400 side stays past 1920, which
    // shows that the cap belongs to the path route and not to this one.
    std::unique_ptr<Gdiplus::Image> image(CZPEPhotoResouce::DecodeItem(item));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 40u);
    EXPECT_EQ(image->GetHeight(), 2400u);
    // The size read from the bytes' header alone is the decode's, uncapped too.
    CZPEPhotoResouce r;
    int w = -1, h = -1;
    ASSERT_TRUE(r.GetPhotoSize(item, &w, &h));
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 2400);

    // A size of 0 counts as no data even though the pointer is still set.
    item.dataSize = 0;
    EXPECT_EQ(CZPEPhotoResouce::DecodeItem(item), nullptr);
    EXPECT_FALSE(r.GetPhotoSize(item, &w, &h));
    item.kind = 4;
    EXPECT_EQ(CZPEPhotoResouce::DecodeItem(item), nullptr);
}

TEST_F(PhotoResourceTest, ThePhotoSizeFromTheHeaderIsTheSizeOfTheDecode)
{
    struct Case {
        const char* name;
        int w, h;
        const char* orientation; // null: none written
        int sw, sh;
    };
    // Expected sizes apply the turn first and the cap second. With orientation 6, 2400 x 1200
    // becomes 1200 x 2400 and is scaled by 0.8 to 960 x 1920. Orientations 5 and 8 swap the sides,
    // while 3 keeps them.
    const Case cases[] = {
        { "small", 4, 3, nullptr, 4, 3 },
        { "at the cap", 1920, 40, nullptr, 1920, 40 },
        { "one over the cap", 1921, 10, nullptr, 1920, 9 },
        { "turned a quarter, then capped", 2400, 1200, "6", 960, 1920 },
        { "turned a quarter the other way", 300, 200, "8", 200, 300 },
        { "turned half", 300, 200, "3", 300, 200 },
        { "mirrored across a diagonal", 300, 200, "5", 200, 300 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearSlidePhotos();
        const fs::path photo = Write("size.jpg", c.w, c.h, u"image/jpeg");
        if (c.orientation)
            glimmora::test::WriteExif(photo, { { "Exif.Image.Orientation", c.orientation } });
        Add(photo);
        CZPEPhotoResouce r;
        // A copy, so the size and the decode work from the same item whatever the resource does
        // with its own.
        const PhotoItem item = *r.GetCurrentPhoto();
        int w = -1, h = -1;
        ASSERT_TRUE(r.GetPhotoSize(item, &w, &h));
        EXPECT_EQ(w, c.sw);
        EXPECT_EQ(h, c.sh);
        std::unique_ptr<Gdiplus::Image> decoded(r.DecodePhoto(item));
        ASSERT_NE(decoded, nullptr);
        // Checked against the decode itself as well as the table, so the header route and the
        // decode cannot drift apart.
        EXPECT_EQ(static_cast<int>(decoded->GetWidth()), w);
        EXPECT_EQ(static_cast<int>(decoded->GetHeight()), h);
    }
}

TEST_F(PhotoResourceTest, AnItemWithoutAPhotoToReadHasNoSize)
{
    CZPEPhotoResouce r;
    int w = -1, h = -1;
    // Nothing to read: the outputs stay as they were.
    const fs::path text = tempDir() / "notes.jpg";
    // The extension passes for a photo but the content has no picture header, so the failure has
    // to come from reading the file.
    std::FILE* f = std::fopen(text.string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a picture", f);
    std::fclose(f);
    Gdiplus::Bitmap made(5, 5, Gdiplus::PixelFormat32bppARGB);
    const fs::path real = Write("real.png", 4, 3);
    PhotoItem none[4];
    none[0].kind = PhotoItem::kPath; // an empty path
    none[1].kind = PhotoItem::kPath;
    none[1].path = U16(tempDir() / "gone.jpg");
    none[2].kind = PhotoItem::kPath;
    none[2].path = U16(text);
    // A made image has no photo of its own, whatever its path names.
    none[3].kind = PhotoItem::kImage;
    none[3].image = &made;
    none[3].path = U16(real);
    for (const PhotoItem& n : none) {
        // Reset to a value that no size can have, so a write to the outputs would show.
        w = h = -1;
        EXPECT_FALSE(r.GetPhotoSize(n, &w, &h));
        EXPECT_EQ(w, -1);
        EXPECT_EQ(h, -1);
    }
}

TEST_F(PhotoResourceTest, ArtworkTablesAnswerKnownIdsOnly)
{
    CZPEPhotoResouce r;
    EXPECT_EQ(r.GetThemeArt(33, 1), nullptr);
    EXPECT_EQ(r.GetThemeArt(-1, 0), nullptr);
    PhotoItem* line = r.GetThemeArt(27, 0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->path, u"line.png");
    EXPECT_EQ(line->kind, PhotoItem::kImage);
    // No asset package is open: the picture is missing, the item still answers.
    EXPECT_EQ(line->image, nullptr);
    EXPECT_EQ(r.GetThemeArt(19, 0)->path, u"img_frame_03");

    struct Metric {
        int id, value;
    };
    // Ids 28 and 33 lie just outside the four that have a metric and answer 0.
    for (Metric m : { Metric { 29, 16 }, Metric { 30, 16 }, Metric { 31, 8 }, Metric { 32, 8 }, Metric { 28, 0 },
             Metric { 33, 0 } })
        EXPECT_EQ(r.GetArtMetric(m.id), m.value) << m.id;

    struct Size {
        int id, w, h;
    };
    for (Size s : { Size { 15, 445, 600 }, Size { 16, 600, 445 }, Size { 19, 130, 93 }, Size { 25, 47, 67 },
             Size { 26, -7, -7 }, Size { 14, -7, -7 } }) {
        // For an id without a frame size the outputs must stay untouched, which the -7 shows. Ids
        // 15 and 16 have the same sides swapped.
        int w = -7, h = -7;
        r.GetArtFrameSize(s.id, &w, &h);
        EXPECT_EQ(w, s.w) << s.id;
        EXPECT_EQ(h, s.h) << s.id;
    }
}

TEST_F(PhotoResourceTest, TheRandomPickFollowsTheGeneratorAndKeepsThePosition)
{
    MakeFive();
    RandomSource s;
    int draws = 0;
    // Draws run 7, 8 and so on. The second, 8 mod 5 = 3, picks the fourth photo.
    s.next = [&draws] { return 7 + draws++; };
    SetRandomSource(s);
    CZPEPhotoResouce r;
    SetSlidePhotoIndex(1);
    EXPECT_EQ(Name(r.GetRandomPhoto()), "3.png"); // 7 mod 5 = 2, the third photo
    EXPECT_EQ(Name(r.GetRandomPhoto()), "4.png");
    EXPECT_EQ(r.GetCurrentIndex(), 1);
    // The generator is shared beyond this test and its lambda refers to the local `draws`, so it
    // must be put back before returning. The checks above are EXPECTs, so a mismatch still reaches
    // this line.
    ResetRandomSource();
}

} // namespace

} // namespace viewer
