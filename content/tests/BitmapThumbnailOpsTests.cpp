/*
 * Follows thumbnails of folder items from decoding to painted pixels, and checks the compressed
 * bytes made for the thumbnail cache. The first fixture sets up process-wide shell and thumbnail
 * hooks, which loading a folder and drawing its items rely on, and takes them down after each
 * test. Its tests hand decoded bitmaps to the items, once straight from the files and once from a
 * cache that was saved and opened again. The second fixture needs none of those hooks: it decodes
 * the same small picture twice and compares MakeCacheThumbnail with MakeThumbnail, which serves as
 * the reference.
 */
#include "content/bitmap/BitmapThumbnailOps.h"

#include "BitmapFiles.h"
#include "content/folders/CSupportFileFormat.h"
#include "content/folders/CZPFolder.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/ContentId.h"
#include "content/bitmap/IZPBitmap.h"
#include "content/folders/IZPFileOperator.h"
#include "content/folders/PidlUtil.h"
#include "TempEnv.h"
#include "content/thumbcache/ThumbCacheIndex.h"

#include "wingdi.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace content;

namespace {

namespace fs = std::filesystem;
using namespace bitmap_test;

// Decodes the path as UTF-8, unlike U16 in BitmapFiles.h, which widens byte by byte and so suits
// ASCII names.
std::u16string W(const fs::path& path)
{
    return win32::FromUtf8(path.string());
}

// A memory DC over a white 32-bit bitmap.
class Canvas {
public:
    Canvas(int w, int h)
    {
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateCompatibleBitmap(m_dc, w, h);
        // The object selected before is kept because the destructor has to put it back.
        m_old = SelectObject(m_dc, m_bitmap);
        const RECT all { 0, 0, w, h };
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(m_dc, &all, white);
        // The brush was passed to FillRect and not selected into the DC, so it can go at once.
        DeleteObject(white);
    }
    ~Canvas()
    {
        // The order matters: GDI does not delete a bitmap properly while it is selected into a DC,
        // so the old object goes back in first.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    HDC dc() const { return m_dc; }

private:
    HDC m_dc { nullptr };
    HBITMAP m_bitmap { nullptr };
    HGDIOBJ m_old { nullptr };
};

// Gives each test a folder of one wide and one tall JPEG, with the global hooks for content items
// installed around it.
class BitmapThumbnails : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        GetSupportFileFormat().AddFormat(u"jpg", 0);
        InitDesktopGlobals();
        AcquireShellAllocator();
        // The global gets the address of a fixture member, so it has to be cleared before the
        // fixture is destroyed.
        SetGlobalOperatorBuilder(&m_builder);
        InstallBitmapThumbnailOps();
        m_dir = tempDir() / "photos";
        fs::create_directories(m_dir);
        // Wide and tall pictures, each with a red block at its top-left corner.
        ASSERT_TRUE(Write(m_dir / "wide.jpg", Marked(200, 100), FILE_JPEG, 24));
        ASSERT_TRUE(Write(m_dir / "tall.jpg", Marked(60, 120), FILE_JPEG, 24));
    }
    void TearDown() override
    {
        // The hooks are undone in the reverse order of SetUp, with the desktop globals last.
        SetThumbnailBitmapOps({});
        SetGlobalOperatorBuilder(nullptr);
        ReleaseShellAllocator();
        FreeDesktopGlobals();
    }

    ContentRefPtr<CZPFolder> LoadFolder() const
    {
        LPITEMIDLIST absolute = nullptr;
        // The checks here are EXPECT and not ASSERT because a fatal assertion needs a function
        // that returns void, and this one returns the folder.
        EXPECT_TRUE(ParsePathFromDesktop(W(m_dir).c_str(), &absolute));
        int32_t id = NextContentId();
        auto* folder = new CZPFolder(
            id, absolute, PidlFindLast(absolute), W(m_dir.parent_path()).c_str(), W(m_dir.filename()).c_str());
        // Freed only after the constructor has run, since two of its arguments come from this
        // list.
        PidlFree(absolute);
        auto holder = ContentRefPtr<CZPFolder>::Adopt(folder);
        int32_t hidden = 0;
        EXPECT_TRUE(holder->Load(hidden));
        holder->Sort(0, 1);
        return holder;
    }

    // The thumbnail size is the source fitted into a 100 x 100 box with its proportions kept: 200
    // x 100 is halved to 100 x 50, and 60 x 120 becomes 60 * 100 / 120 = 50 wide and 100 high.
    struct Expected {
        SIZE thumb;
        SIZE source;
    };
    const std::map<std::u16string, Expected> m_expected {
        { u"wide.jpg", { { 100, 50 }, { 200, 100 } } },
        { u"tall.jpg", { { 50, 100 }, { 60, 120 } } },
    };

    // Checks sizes and paints the content's small thumbnail centred in a 120 x 120 box.
    void ExpectDrawn(IZPContentBase& content)
    {
        // An item whose name is not in the table makes at() throw, which fails the test.
        const Expected& e = m_expected.at(content.GetName());
        int32_t small = 0, w = 0, h = 0, hq = 1, centre = 1;
        ASSERT_TRUE(content.GetThumbnailSize(small, w, h));
        EXPECT_EQ(std::make_pair(w, h), std::make_pair(int32_t(e.thumb.cx), int32_t(e.thumb.cy)));
        ASSERT_TRUE(content.GetThumbnailSourceSize(small, w, h));
        EXPECT_EQ(std::make_pair(w, h), std::make_pair(int32_t(e.source.cx), int32_t(e.source.cy)));

        Canvas canvas(120, 120);
        RECT out {};
        ASSERT_TRUE(content.DrawThumbnailFit(out, canvas.dc(), 0, 0, 120, 120, small, hq, centre));
        // Centring leaves equal margins. The wide picture lies at x 10 to 110 and y 35 to 85, the
        // tall one at x 35 to 85 and y 10 to 110.
        EXPECT_EQ(out.left, (120 - e.thumb.cx) / 2);
        EXPECT_EQ(out.right - out.left, e.thumb.cx);
        EXPECT_EQ(out.bottom - out.top, e.thumb.cy);
        // The 8-pixel red block shrinks to 4 pixels in the wide picture and to between 6 and 7 in
        // the tall one, so one pixel in from the corner is still red. The tolerance allows for
        // JPEG loss and resampling.
        EXPECT_TRUE(Near(GetPixel(canvas.dc(), out.left + 1, out.top + 1), kRed, 60)) << "the picture's top-left block";
        // The middle is (60, 60) for both pictures, far from the coloured corners.
        EXPECT_TRUE(Near(GetPixel(canvas.dc(), (out.left + out.right) / 2, (out.top + out.bottom) / 2), kGrey, 40));
        // The probes sit one pixel outside the picture: at x 9 and y 34 for the wide one, x 34 and
        // y 9 for the tall one. They must still show the canvas's white.
        EXPECT_EQ(GetPixel(canvas.dc(), out.left - 1, 60), RGB(255, 255, 255))
            << "nothing painted beside the thumbnail";
        EXPECT_EQ(GetPixel(canvas.dc(), 60, out.top - 1), RGB(255, 255, 255));
    }

    // A member, so that it outlives every use through the global pointer during a test.
    CZPShellOperatorBuilder m_builder;
    fs::path m_dir;
};

TEST_F(BitmapThumbnails, FolderThumbnailsAreMeasuredAndDrawnByTheBitmaps)
{
    auto folder = LoadFolder();
    ASSERT_EQ(folder->GetCount(), 2);
    for (int32_t i = 0; i < folder->GetCount(); ++i) {
        auto content = folder->GetAt(i);
        BitmapPtr bitmap = CreateBitmapObject(kZPBitmapLead);
        int embedded = 0;
        const std::u16string path = W(m_dir) + u"/" + content->GetName();
        // The 100 x 100 box is what the expected thumbnail sizes are worked out from.
        ASSERT_TRUE(bitmap->LoadFileAsThumbnail(path.c_str(), &embedded, 1, 100, 100, 0xFFFFFF, 1, SIZE_RESAMPLE, 1));
        int32_t small = 0, ignored = 0, state = 1;
        content->SetThumbnail(bitmap, small, ignored, state);
        ExpectDrawn(*content);
    }
}

// The way the loaders use it: thumbnails made once, kept in the cache, and shown in a later run
// from the cached bytes alone.
TEST_F(BitmapThumbnails, CachedThumbnailsComeBackThroughTheBitmaps)
{
    const std::u16string indexPath = W(tempDir() / "zp_cache.idx");
    {
        // Everything in this block stands for the first run. The folder, index and bitmaps are
        // gone at its end, so the second half depends on what was saved to disk.
        auto folder = LoadFolder();
        ThumbCacheIndex index;
        ASSERT_TRUE(ThumbCacheIndexOpen(index, indexPath.c_str()));
        ThumbCacheFolder* cache = ThumbCacheIndexGetFolder(index, folder->GetPath());
        ASSERT_TRUE(cache->Load());
        for (int32_t i = 0; i < folder->GetCount(); ++i) {
            auto content = folder->GetAt(i);
            const std::u16string path = W(m_dir) + u"/" + content->GetName();
            BitmapPtr photo = CreateBitmapObject(kZPBitmapLead);
            ASSERT_TRUE(photo->LoadFile(path.c_str(), 1));
            const SIZE fit = CZPLeadBitmap::FitInto(photo->GetWidth(), photo->GetHeight(), 100, 100);
            std::vector<BYTE> buffer(256 * 1024);
            // Goes in as the capacity of the buffer and comes back as the number of bytes written,
            // which is the length the record is given.
            int size = static_cast<int>(buffer.size());
            ASSERT_TRUE(photo->MakeThumbnail(fit.cx, fit.cy, buffer.data(), &size, SIZE_RESAMPLE, 1));
            auto record = std::make_unique<CThumbnailDataObj>(content->GetName(), buffer.data(), size);
            const FILETIME written = content->GetLastWriteTime();
            // The file's write time is stored with the thumbnail because IsUsable is later given
            // the file's time to judge the record by.
            record->SetSourceTime(written.dwLowDateTime, written.dwHighDateTime);
            // The size of the original is stored too, since the compressed thumbnail holds just
            // the reduced picture, 100 x 50 for a 200 x 100 source.
            record->SetInfo1(photo->GetFileWidth());
            record->SetInfo2(photo->GetFileHeight());
            ASSERT_TRUE(cache->AddSmall(record));
        }
        cache->SetUseTime(1, 0);
        // Both saves are needed: the second run opens the index first and then loads the folder's
        // data through it.
        ASSERT_TRUE(cache->Save());
        ASSERT_TRUE(ThumbCacheIndexSave(index));
    }

    auto folder = LoadFolder();
    ThumbCacheIndex index;
    ASSERT_TRUE(ThumbCacheIndexOpen(index, indexPath.c_str()));
    // Looks the folder up where the first run used the call that also supplies a new one. A null
    // result means the index did not keep the folder.
    ThumbCacheFolder* cache = ThumbCacheIndexFindFolder(index, folder->GetPath());
    ASSERT_TRUE(cache && cache->Load());
    for (int32_t i = 0; i < folder->GetCount(); ++i) {
        auto content = folder->GetAt(i);
        const CThumbnailDataObj* record = cache->FindSmall(content->GetName());
        ASSERT_TRUE(record);
        ASSERT_TRUE(ThumbCacheFolder::IsUsable(*record, content->GetLastWriteTime(), true));
        BitmapPtr thumb = CreateBitmapObject(kZPBitmapLead);
        // The bitmap is made from the record's bytes; the photo file is not decoded in this half.
        ASSERT_TRUE(thumb->LoadFromMemory(record->GetImageBytes(), record->GetImageByteCount(), 1, 0));
        int32_t small = 0, ignored = 0, state = 1;
        content->SetThumbnail(thumb, small, ignored, state);
        int32_t w = 0, h = 0;
        content->GetThumbnailSize(small, w, h);
        // The two info fields must give back the original's size, such as 200 and 100 for
        // wide.jpg, not that of the thumbnail.
        EXPECT_EQ(std::make_pair(int(record->GetInfo1()), int(record->GetInfo2())),
            std::make_pair(
                int(m_expected.at(content->GetName()).source.cx), int(m_expected.at(content->GetName()).source.cy)));
        const Expected& e = m_expected.at(content->GetName());
        EXPECT_EQ(std::make_pair(w, h), std::make_pair(int32_t(e.thumb.cx), int32_t(e.thumb.cy)));
        Canvas canvas(120, 120);
        RECT out {};
        int32_t hq = 1, centre = 1;
        ASSERT_TRUE(content->DrawThumbnailFit(out, canvas.dc(), 0, 0, 120, 120, small, hq, centre));
        EXPECT_EQ(out.right - out.left, e.thumb.cx);
        EXPECT_TRUE(Near(GetPixel(canvas.dc(), out.left + 1, out.top + 1), kRed, 60));
    }
}

} // namespace

namespace {

// Decoded writes and reads the file afresh on each call, so two calls give equal but separate
// bitmaps. The tests need that, because one goes to MakeThumbnail and the other may be taken over
// as the result.
class CacheThumbnail : public glimmora::test::TempEnvTest {
protected:
    // A decoded thumbnail as the cache manager gets it: a 120 × 80 JPEG, stored left half red and
    // right half green, read into the 340 box (so at its own size) as a file of the given
    // orientation is read, the orientation kept for the view when it is applied.
    BitmapPtr Decoded(int orientation, int apply)
    {
        const fs::path path = tempDir() / "halves.jpg";
        LTBITMAP halves = Halves(120, 80);
        EXPECT_TRUE(Write(path, halves, FILE_JPEG, 24, 10));
        auto bitmap = std::make_shared<CZPLeadBitmap>();
        int stamp = 0;
        EXPECT_TRUE(bitmap->LoadFileAsThumbnail(W(path).c_str(), &stamp, 0, 340, 340, 0xFFFFFF, 1, 0, 1));
        bitmap->SetOrientation(orientation);
        // The orientation is recorded on the bitmap in both cases, but the view is turned only
        // when it is to be applied. Otherwise TOP_LEFT shows the rows as they are stored.
        bitmap->GetBitmap()->ViewPerspective = apply ? orientation : TOP_LEFT;
        return bitmap;
    }

    // The picture the stored bytes show.
    static std::unique_ptr<CZPLeadBitmap> Stored(const std::vector<BYTE>& bytes)
    {
        auto shown = std::make_unique<CZPLeadBitmap>();
        EXPECT_TRUE(shown->LoadFromMemory(bytes.data(), static_cast<int>(bytes.size()), 0, 0));
        return shown;
    }

    // Reads the stored rows directly, without regard to the view orientation. Pixels lie as blue,
    // green, red: at 24 bits, x = 30 starts 90 bytes into its row. There is no range check, so
    // callers must stay inside the picture.
    static COLORREF At(CZPLeadBitmap& bitmap, int x, int y)
    {
        const LTBITMAP* b = bitmap.GetBitmap();
        const uint8_t* p = b->Data + size_t(b->BytesPerLine) * size_t(y) + size_t(x) * size_t(b->BitsPerPixel / 8);
        return RGB(p[2], p[1], p[0]);
    }
};

// 346,800 bytes, the size of a full 340 x 340 picture at 3 bytes a pixel. It serves as buffer size
// and as the limit passed on.
constexpr int kMaxBytes = 340 * 340 * 3;

} // namespace

// A decoded picture that has the thumbnail size already is the cache's thumbnail itself,
// compressed from its own rows: it shows, and its bytes store, what MakeThumbnail makes of a
// copy, turned or not as asked.
TEST_F(CacheThumbnail, APictureOfThumbnailSizeIsStoredWithoutACopyAsMakeThumbnailStoresIt)
{
    struct Case {
        const char* name;
        int orientation;
        int apply;
    };
    const Case cases[] = {
        { "upright", TOP_LEFT, 1 },
        { "turned, applied", RIGHT_TOP, 1 },
        { "turned, not applied", RIGHT_TOP, 0 },
        { "mirrored, applied", TOP_RIGHT, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapPtr copied = Decoded(c.orientation, c.apply);
        // Asking for the bitmap's own size is what allows MakeCacheThumbnail to take the source
        // over.
        const int width = copied->GetWidth();
        const int height = copied->GetHeight();
        std::vector<BYTE> oldBytes(kMaxBytes);
        int oldSize = kMaxBytes;
        BitmapPtr oldThumb = copied->MakeThumbnail(width, height, oldBytes.data(), &oldSize, 2, c.apply);
        ASSERT_TRUE(oldThumb);
        oldBytes.resize(static_cast<size_t>(oldSize));

        BitmapPtr source = Decoded(c.orientation, c.apply);
        std::vector<BYTE> bytes;
        BitmapPtr thumb = MakeCacheThumbnail(source, width, height, 2, c.apply, kMaxBytes, true, bytes);
        ASSERT_TRUE(thumb);
        // The same pointer proves that no second bitmap was made.
        EXPECT_EQ(thumb.get(), source.get()) << "taken over, not copied";
        EXPECT_EQ(thumb->GetWidth(), oldThumb->GetWidth());
        EXPECT_EQ(thumb->GetHeight(), oldThumb->GetHeight());

        // Both results are decoded and compared by colour, because compressing the original rows
        // need not give the same bytes as compressing a copy.
        auto before = Stored(oldBytes);
        auto now = Stored(bytes);
        ASSERT_EQ(now->GetWidth(), before->GetWidth());
        ASSERT_EQ(now->GetHeight(), before->GetHeight());
        // For a 120 x 80 result the points below are (30, 20), (90, 20), (30, 60) and (90, 60),
        // well away from the edge between the halves at x = 60.
        const int w = now->GetWidth(), h = now->GetHeight();
        // The middle of each quarter, clear of the colour edge that chroma subsampling blurs.
        for (const POINT p : { POINT { w / 4, h / 4 }, POINT { 3 * w / 4, h / 4 }, POINT { w / 4, 3 * h / 4 },
                 POINT { 3 * w / 4, 3 * h / 4 } })
            EXPECT_TRUE(Near(At(*now, p.x, p.y), At(*before, p.x, p.y), 24)) << p.x << "," << p.y;
    }
}

// Another size, or a source that must stay as it is, goes through MakeThumbnail unchanged.
TEST_F(CacheThumbnail, AnotherSizeOrAKeptSourceIsMadeByMakeThumbnail)
{
    struct Case {
        const char* name;
        int width, height;
        bool takeSource;
    };
    // Each case breaks one condition for taking the source over: the first asks for another size,
    // the second does not permit it.
    const Case cases[] = {
        { "smaller", 60, 40, true },
        { "same size, source kept", 120, 80, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapPtr copied = Decoded(TOP_LEFT, 1);
        std::vector<BYTE> oldBytes(kMaxBytes);
        int oldSize = kMaxBytes;
        ASSERT_TRUE(copied->MakeThumbnail(c.width, c.height, oldBytes.data(), &oldSize, 2, 1));
        oldBytes.resize(static_cast<size_t>(oldSize));

        BitmapPtr source = Decoded(TOP_LEFT, 1);
        std::vector<BYTE> bytes;
        BitmapPtr thumb = MakeCacheThumbnail(source, c.width, c.height, 2, 1, kMaxBytes, c.takeSource, bytes);
        ASSERT_TRUE(thumb);
        // A different pointer shows that the source was not handed back, even in the first case,
        // where taking it was permitted.
        EXPECT_NE(thumb.get(), source.get());
        EXPECT_EQ(thumb->GetWidth(), c.width);
        // Here the bytes must match exactly, since both come from MakeThumbnail with equal input.
        EXPECT_EQ(bytes, oldBytes);
        EXPECT_EQ(source->GetWidth(), 120) << "the source is left as it was";
    }
}

// Bytes that would not fit the record's limit give no thumbnail at all.
TEST_F(CacheThumbnail, BytesAboveTheLimitGiveNoThumbnail)
{
    // Runs with the source offered and with it kept, so the limit is checked on both ways of
    // making the thumbnail.
    for (const bool take : { true, false }) {
        BitmapPtr source = Decoded(TOP_LEFT, 1);
        std::vector<BYTE> bytes;
        // The limit is 16 bytes, far too few for a compressed 120 x 80 picture. The result must be
        // null and the output vector left empty.
        EXPECT_FALSE(MakeCacheThumbnail(source, 120, 80, 2, 1, 16, take, bytes)) << take;
        EXPECT_TRUE(bytes.empty());
    }
}
