/*
 * Saves pictures to files and to memory, then loads or inspects the results to check pixels,
 * formats, metadata and failure behaviour. The fixture keeps its source pictures outside the
 * folder it saves to, so that folder can be searched for leftovers after a failed save. Pending
 * comments are toolkit state shared between bitmaps, and several tests check that a save neither
 * loses nor leaks them; TearDown clears them. Full disks and read-only folders are imitated with
 * process limits and permissions, which must be lifted before the results are checked.
 */
#include "content/bitmap/CZPLeadBitmap.h"
#include "BitmapFiles.h"

#include "TempEnv.h"

#include "winuser.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/resource.h>
#include <unistd.h>

using namespace content;

using namespace bitmap_test;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes unchanged for exact comparison. A file that cannot be opened gives
// an empty string.
std::string Bytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Comment(const fs::path& p, int id)
{
    // With no buffer the call just reports the size, and the second call fills a buffer of that
    // size. A size of 0 or less means there is no such comment, and the result is an empty string.
    const int size = LtReadFileComment(U16(p).c_str(), id, nullptr, 0);
    if (size <= 0)
        return {};
    std::string text(size_t(size), '\0');
    LtReadFileComment(U16(p).c_str(), id, reinterpret_cast<uint8_t*>(text.data()), uint32_t(size));
    // Building the string from the C pointer cuts it at the first zero byte, so the stored
    // terminator does not spoil comparisons with literals.
    return std::string(text.c_str());
}

// Writes the tag straight into the file on disk, past the bitmap object. A later save can thus get
// the text from nowhere but the file it replaces.
void TagMake(const fs::path& p, const std::string& make)
{
    LTEXIFTAG tag;
    tag.Id = 0x010F;
    tag.Group = EXIF_GROUP_IMAGE;
    tag.Type = 2;
    tag.Value.assign(make.begin(), make.end());
    // EXIF text values end with a zero byte, which the string's own range does not include.
    tag.Value.push_back(0);
    ASSERT_EQ(LtWriteExifTags(U16(p).c_str(), { tag }), LT_SUCCESS);
}

// Files in the folder other than the ones named: what a failed save might leave behind.
std::vector<std::string> Others(const fs::path& dir, const std::vector<std::string>& known)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end())
            out.push_back(name);
    }
    return out;
}

// Writes beyond `bytes` fail with EFBIG for the life of the object, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Going over the limit raises SIGXFSZ, which ends the process by default. It must be
        // ignored before the limit is set, so that the write returns an error instead.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        // Lowering just the soft limit lets the destructor raise it again without special rights.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        // The limit is lifted before the signal handler returns, so no write can meet the limit
        // with the default handler active. Both settings cover the whole process, which is why
        // objects of this class should live briefly.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int);
};

class LeadBitmapSaveTest : public glimmora::test::TempEnvTest {
protected:
    fs::path Dir() const { return root() / "pics"; }
    void SetUp() override { fs::create_directories(Dir()); }
    // A comment left pending by one test would otherwise be written into files saved by the next.
    void TearDown() override { LtClearComments(); }

    // A loaded 48 x 32 picture with the corner marks (and transparent left half when alpha).
    BitmapPtr Loaded(bool alpha = false)
    {
        LTBITMAP picture = Marked(48, 32, alpha ? 32 : 24);
        if (alpha)
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 24; ++x)
                    picture.Data[size_t(picture.BytesPerLine) * y + x * 4 + 3] = 0;
        // A transparent picture goes through PNG to keep its alpha, an opaque one through BMP.
        // Both are lossless, so later differences come from the save under test.
        const fs::path source = root() / (alpha ? "source.png" : "source.bmp");
        EXPECT_TRUE(Write(source, picture, alpha ? FILE_PNG : FILE_BMP, alpha ? 32 : 24));
        BitmapPtr b = CreateBitmapObject(1);
        EXPECT_TRUE(b->LoadFile(U16(source).c_str(), 1));
        return b;
    }

    // The pointer is borrowed from the BitmapPtr, which must outlive its use.
    static CZPLeadBitmap* Lead(const BitmapPtr& p) { return dynamic_cast<CZPLeadBitmap*>(p.get()); }
};

// One save and what the file should hold afterwards. bits is what the caller asks for and fileBits
// what the format delivers, such as 32 asked and 24 stored for JPEG. A tolerance of 0 demands
// exact colours.
struct RoundTrip {
    const char* name;
    int format;
    int bits;
    int quality;
    int fileBits; // what the file then says
    int tolerance;
};

TEST_F(LeadBitmapSaveTest, EachFormatRoundTripsWithItsBitsAndQuality)
{
    const RoundTrip cases[] = {
        { "best.jpg", FILE_JPEG, 24, 2, 24, 30 },
        { "deep.jpg", FILE_JPEG, 32, 2, 24, 30 }, // JPEG holds at most 24 bits
        { "small.jpg", FILE_JPEG_411, 24, 200, 24, 80 },
        { "a.png", FILE_PNG, 24, 9, 24, 0 },
        { "level20.png", FILE_PNG, 24, 20, 24, 0 }, // level limited to 9
        { "a.bmp", FILE_BMP, 24, 0, 24, 0 },
        { "a.tif", FILE_TIF, 24, 0, 24, 0 },
        { "a.gif", FILE_GIF, 24, 0, 8, 0 }, // GIF holds 8 bits
        { "a.pcx", FILE_PCX, 32, 0, 24, 0 },
    };
    // One object serves all the formats, so a save that altered the loaded pixels would show up in
    // the cases after it.
    BitmapPtr b = Loaded();
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = Dir() / c.name;
        ASSERT_TRUE(b->SaveFile(U16(p).c_str(), c.format, c.bits, c.quality));
        LTFILEINFO info;
        ASSERT_EQ(LtFileInfo(U16(p).c_str(), &info, 0, nullptr), LT_SUCCESS);
        EXPECT_EQ(info.BitsPerPixel, c.fileBits);
        EXPECT_EQ(info.Width, 48);
        EXPECT_EQ(info.Height, 32);

        // A new object reads the file, so the colours come from disk and not from the picture just
        // saved.
        BitmapPtr back = CreateBitmapObject(1);
        ASSERT_TRUE(back->LoadFile(U16(p).c_str(), 1));
        COLORREF red = 0, green = 0, grey = 0;
        ASSERT_TRUE(Lead(back)->GetDisplayPixel(3, 3, &red));
        ASSERT_TRUE(Lead(back)->GetDisplayPixel(44, 3, &green));
        ASSERT_TRUE(Lead(back)->GetDisplayPixel(24, 20, &grey));
        EXPECT_TRUE(Near(red, kRed, c.tolerance)) << std::hex << red;
        EXPECT_TRUE(Near(green, kGreen, c.tolerance)) << std::hex << green;
        EXPECT_TRUE(Near(grey, kGrey, c.tolerance)) << std::hex << grey;
    }
    // Quality reaches the encoder: the finer JPEG is the larger, and level 20 is level 9.
    std::vector<uint8_t> level9;
    // Encoding the same bitmap directly at level 9 gives the reference. Equal bytes prove that 20
    // was limited to 9 rather than replaced by some default.
    ASSERT_EQ(LtSaveMemory(Lead(b)->GetBitmap(), level9, FILE_PNG, 24, 9, nullptr), LT_SUCCESS);
    EXPECT_EQ(Bytes(Dir() / "level20.png"), std::string(level9.begin(), level9.end()));
    // A lower JPEG quality number means finer compression: 2 must give a larger file than 200.
    EXPECT_GT(fs::file_size(Dir() / "best.jpg"), fs::file_size(Dir() / "small.jpg"));
}

TEST_F(LeadBitmapSaveTest, TransparencySurvivesAPngSave)
{
    BitmapPtr b = Loaded(true);
    ASSERT_TRUE(b->HasAlphaContent());
    const fs::path p = Dir() / "alpha.png";
    ASSERT_TRUE(b->SaveFile(U16(p).c_str(), FILE_PNG, 32, 6));
    BitmapPtr back = CreateBitmapObject(1);
    ASSERT_TRUE(back->LoadFile(U16(p).c_str(), 1));
    EXPECT_TRUE(back->HasAlphaContent());
    // Starting at 255 makes the expected 0 meaningful, since an untouched variable would fail the
    // check.
    BYTE alpha = 255;
    ASSERT_TRUE(Lead(back)->GetDisplayPixel(3, 20, nullptr, &alpha));
    EXPECT_EQ(alpha, 0);
    ASSERT_TRUE(Lead(back)->GetDisplayPixel(40, 20, nullptr, &alpha));
    EXPECT_EQ(alpha, 255);
}

TEST_F(LeadBitmapSaveTest, BadPathsAndEmptyBitmapsAreRefused)
{
    BitmapPtr b = Loaded();
    // More than 4100 characters is beyond what the save functions accept. SaveFileWithResult
    // answers -1 for it, while the others return false.
    const std::u16string longPath = U16(Dir()) + u"/" + std::u16string(4100, u'a') + u".png";
    EXPECT_EQ(b->SaveFileWithResult(longPath.c_str(), FILE_PNG, 24, 6), -1);
    EXPECT_FALSE(b->SaveFile(longPath.c_str(), FILE_PNG, 24, 6));
    EXPECT_FALSE(b->SaveFileWithProgress(nullptr, longPath.c_str(), FILE_PNG, 24, 6));
    EXPECT_FALSE(b->SaveRegion(longPath.c_str(), FILE_PNG, 24, 6, nullptr, 1, 1.0));
    EXPECT_EQ(b->SaveFileWithResult(nullptr, FILE_PNG, 24, 6), -1);

    BitmapPtr empty = CreateBitmapObject(1);
    const std::u16string fine = U16(Dir() / "x.png");
    EXPECT_EQ(empty->SaveFileWithResult(fine.c_str(), FILE_PNG, 24, 6), -1);
    EXPECT_FALSE(empty->SaveFile(fine.c_str(), FILE_PNG, 24, 6));
    EXPECT_FALSE(empty->SaveToRecordedFile(FILE_PNG, 24, 6));
    EXPECT_FALSE(empty->ResaveInPlace(6));
    // The outputs start with junk values, so null and 0 afterwards prove that a failed call resets
    // them. A caller can then pass the pointer to delete[] without harm.
    BYTE* data = reinterpret_cast<BYTE*>(1);
    int size = 7;
    EXPECT_FALSE(empty->SaveToMemory(&data, &size, FILE_PNG, 24, 6));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
    // Refused saves must not leave even an empty file behind.
    EXPECT_FALSE(fs::exists(Dir() / "x.png"));
}

TEST_F(LeadBitmapSaveTest, AFailedSaveReportsFailureAndLeavesTheOriginalWhole)
{
    BitmapPtr b = Loaded();
    const fs::path original = Dir() / "keep.bmp";
    ASSERT_TRUE(b->SaveFile(U16(original).c_str(), FILE_BMP, 24, 0));
    // SaveToRecordedFile and ResaveInPlace take no path; they write to the file last loaded.
    // Without this load they would aim at the source picture in the parent folder.
    ASSERT_TRUE(b->LoadFile(U16(original).c_str(), 1)); // the recorded file is now keep.bmp
    const std::string before = Bytes(original);

    // Formats the kit cannot write.
    EXPECT_FALSE(b->SaveFile(U16(original).c_str(), FILE_PSD, 24, 0));
    // The toolkit's own error codes are negative, and this function passes them on where SaveFile
    // gives false.
    EXPECT_LT(b->SaveFileWithResult(U16(original).c_str(), zpformat::kLimit24, 24, 0), 0);
    EXPECT_FALSE(b->SaveToRecordedFile(FILE_PSD, 24, 0));
    EXPECT_EQ(Bytes(original), before);

    // Every path that writes over the original, with the disk full after 1 KB.
    const std::u16string target = U16(original);
    // The region is smaller than the picture but still needs 40 * 3 * 30 = 3600 bytes of pixels,
    // well past the 1024 byte limit.
    const RECT part { 0, 0, 40, 30 };
    struct Save {
        const char* name;
        std::function<int()> save;
        int failed; // the answer of a failed save
    };
    // The lambdas refer to the bitmap and target by reference, so the same list can run twice:
    // first with the limit, then without it.
    const Save saves[] = {
        { "SaveFile", [&] { return b->SaveFile(target.c_str(), FILE_BMP, 24, 0); }, 0 },
        { "SaveFileWithResult", [&] { return b->SaveFileWithResult(target.c_str(), FILE_BMP, 24, 0); },
            LTERR_FILE_WRITE },
        { "SaveFileWithProgress", [&] { return b->SaveFileWithProgress(nullptr, target.c_str(), FILE_BMP, 24, 0); },
            0 },
        { "SaveRegion", [&] { return b->SaveRegion(target.c_str(), FILE_BMP, 24, 0, &part, 1, 1.0); }, 0 },
        { "SaveToRecordedFile", [&] { return b->SaveToRecordedFile(FILE_BMP, 24, 0); }, 0 },
        { "ResaveInPlace", [&] { return b->ResaveInPlace(0); }, 0 },
    };
    for (const Save& s : saves) {
        SCOPED_TRACE(s.name);
        int result = 1;
        {
            // The inner scope ends the limit before the checks run, so reading files and reporting
            // failures are not affected by it.
            FileSizeLimit full(1024);
            result = s.save();
        }
        EXPECT_EQ(result, s.failed);
        EXPECT_EQ(Bytes(original), before);
        // A partly written temporary file must be removed as well, not just kept away from the
        // original.
        EXPECT_EQ(Others(Dir(), { "keep.bmp" }), std::vector<std::string>());
    }

    // And each of them works once the disk has room.
    for (const Save& s : saves) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.save(), 1);
    }
}

TEST_F(LeadBitmapSaveTest, AReadOnlyFolderKeepsTheOriginal)
{
    // Root may write regardless of permission bits, so the save would succeed and the test would
    // prove nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not bind root";
    BitmapPtr b = Loaded();
    const fs::path original = Dir() / "keep.png";
    ASSERT_TRUE(b->SaveFile(U16(original).c_str(), FILE_PNG, 24, 6));
    const std::string before = Bytes(original);
    // The folder loses its write permission but the file keeps its own. Writing straight into the
    // file would still work; creating a new file beside it does not.
    fs::permissions(Dir(), fs::perms::owner_read | fs::perms::owner_exec);
    const int r = b->SaveFileWithResult(U16(original).c_str(), FILE_BMP, 24, 0);
    // Write access comes back before any check, so that the temporary folder can be deleted even
    // when a check fails.
    fs::permissions(Dir(), fs::perms::owner_all);
    EXPECT_EQ(r, LTERR_FILE_WRITE);
    EXPECT_EQ(Bytes(original), before);
}

TEST_F(LeadBitmapSaveTest, SavingOverAFileCarriesItsCommentsAndNothingElseDoes)
{
    BitmapPtr b = Loaded();
    const fs::path photo = Dir() / "photo.jpg";
    ASSERT_TRUE(b->SaveFile(U16(photo).c_str(), FILE_JPEG, 24, 2));
    TagMake(photo, "Kelvo Camera");
    ASSERT_EQ(Comment(photo, CMNT_SZMAKE), "Kelvo Camera");

    // The edited picture saved over the photo keeps the photo's comments.
    ASSERT_TRUE(b->SaveFile(U16(photo).c_str(), FILE_JPEG, 24, 10));
    EXPECT_EQ(Comment(photo, CMNT_SZMAKE), "Kelvo Camera");
    EXPECT_GT(LtReadFileComment(U16(photo).c_str(), CMNT_EXIF_BLOCK, nullptr, 0), 0);
    // Also into another type that holds them.
    const fs::path png = Dir() / "photo.png";
    ASSERT_TRUE(b->SaveFile(U16(png).c_str(), FILE_PNG, 24, 6));
    TagMake(png, "Png Maker");
    ASSERT_TRUE(b->SaveFile(U16(png).c_str(), FILE_PNG, 24, 6));
    EXPECT_EQ(Comment(png, CMNT_SZMAKE), "Png Maker");

    // Comments of the replaced file never reach a later save of anything else.
    const fs::path fresh = Dir() / "new.jpg";
    // There is no file at this path yet, so there are no comments to carry over. Those taken from
    // the photo a moment ago must not appear.
    ASSERT_TRUE(b->SaveFile(U16(fresh).c_str(), FILE_JPEG, 24, 2));
    EXPECT_EQ(LtReadFileComment(U16(fresh).c_str(), CMNT_EXIF_BLOCK, nullptr, 0), 0);
    BYTE* data = nullptr;
    int size = 0;
    // Saving over the photo again makes the toolkit read its comments right before the memory
    // save, which is the moment when they could leak.
    ASSERT_TRUE(b->SaveFile(U16(photo).c_str(), FILE_JPEG, 24, 10));
    ASSERT_TRUE(b->SaveToMemory(&data, &size, FILE_JPEG, 24, 2));
    EXPECT_EQ(LtReadMemoryComment(data, CMNT_SZMAKE, nullptr, 0, size_t(size)), 0);
    // SaveToMemory hands over an array that the caller must release with delete[].
    delete[] data;
    BYTE thumb[65536];
    // Holds the buffer's capacity on the way in and the number of bytes used on the way out.
    int thumbSize = sizeof thumb;
    ASSERT_TRUE(b->MakeThumbnail(24, 16, thumb, &thumbSize, 0, 1));
    EXPECT_EQ(LtReadMemoryComment(thumb, CMNT_SZMAKE, nullptr, 0, size_t(thumbSize)), 0);

    // Pending comments set by hand are dropped when a save reads the destination's.
    const char stale[] = "Stale";
    // The size includes the closing zero byte, and the toolkit returns the number of bytes it
    // took.
    ASSERT_EQ(LtSetComment(CMNT_SZARTIST, reinterpret_cast<const uint8_t*>(stale), sizeof stale), int(sizeof stale));
    const fs::path other = Dir() / "other.jpg";
    // The destination does not exist, so reading its comments yields none, and that empty result
    // replaces the one set by hand.
    ASSERT_TRUE(b->SaveFile(U16(other).c_str(), FILE_JPEG, 24, 2));
    EXPECT_EQ(Comment(other, CMNT_SZARTIST), "");
}

TEST_F(LeadBitmapSaveTest, LoadFileCommentsMakesAFilesCommentsPending)
{
    BitmapPtr b = Loaded();
    const fs::path photo = Dir() / "photo.jpg";
    ASSERT_TRUE(b->SaveFile(U16(photo).c_str(), FILE_JPEG, 24, 2));
    TagMake(photo, "Kelvo Camera");
    // From 0 to CMNT_LAST covers the full range of comment ids.
    b->LoadFileComments(U16(photo).c_str(), 0, CMNT_LAST);
    std::vector<uint8_t> out;
    // A direct toolkit save writes whatever is pending, which makes the pending set visible. The
    // bitmap's own save functions would replace it first.
    ASSERT_EQ(LtSaveMemory(Lead(b)->GetBitmap(), out, FILE_JPEG, 24, 2, nullptr), LT_SUCCESS);
    EXPECT_GT(LtReadMemoryComment(out.data(), CMNT_SZMAKE, nullptr, 0, out.size()), 0);
    // A file without comments clears what was pending.
    b->LoadFileComments(U16(Dir() / "missing.jpg").c_str(), 0, CMNT_LAST);
    ASSERT_EQ(LtSaveMemory(Lead(b)->GetBitmap(), out, FILE_JPEG, 24, 2, nullptr), LT_SUCCESS);
    EXPECT_EQ(LtReadMemoryComment(out.data(), CMNT_SZMAKE, nullptr, 0, out.size()), 0);
}

TEST_F(LeadBitmapSaveTest, SaveToMemoryGivesTheEncodedFile)
{
    BitmapPtr b = Loaded();
    BYTE* data = nullptr;
    int size = 0;
    ASSERT_TRUE(b->SaveToMemory(&data, &size, FILE_PNG, 24, 6));
    ASSERT_NE(data, nullptr);
    ASSERT_GT(size, 8);
    BitmapPtr back = CreateBitmapObject(1);
    ASSERT_TRUE(back->LoadFromMemory(data, size, 1, 0));
    delete[] data;
    // The format is recognised from the bytes themselves, as no file name was given.
    EXPECT_EQ(back->GetFileFormat(), FILE_PNG);
    EXPECT_EQ(back->GetWidth(), 48);
    COLORREF c = 0;
    ASSERT_TRUE(Lead(back)->GetDisplayPixel(44, 3, &c));
    EXPECT_EQ(c, kGreen);
    // data still holds the address released above, so null afterwards shows that a failed save
    // clears the pointer instead of leaving it.
    EXPECT_FALSE(b->SaveToMemory(&data, &size, FILE_PSD, 24, 0));
    EXPECT_EQ(data, nullptr);
}

TEST_F(LeadBitmapSaveTest, SaveRegionCutsTheShownPictureAndScales)
{
    // Orientation 6: the picture is shown 32 wide, 48 high, red at the top right.
    const fs::path turned = root() / "turned.jpg";
    ASSERT_TRUE(Write(turned, Marked(48, 32), FILE_JPEG, 24));
    ASSERT_EQ(LtWriteFileOrientation(U16(turned).c_str(), 6), LT_SUCCESS);
    BitmapPtr b = CreateBitmapObject(1);
    ASSERT_TRUE(b->LoadFile(U16(turned).c_str(), 1));
    ASSERT_EQ(b->GetWidth(), 32);

    struct Case {
        const char* name;
        bool whole;
        RECT rect;
        int keepScale;
        double zoom;
        int width, height;
        POINT redAt; // a pixel of the red mark in the saved file, or -1
    };
    // Sizes are cut to whole pixels after zooming: 32 / 3 gives 10, not 11. The last rectangle
    // hangs over the top and right edges and is cut to x 24 to 32, y 0 to 8, which leaves 8 x 8. A
    // red position is the shown one less the corner, times the zoom: (28, 3) in "double.png"
    // becomes ((28 - 16) * 2, 3 * 2) = (24, 6), next to the pixel tested.
    const Case cases[] = {
        { "all.png", true, {}, 1, 1.0, 32, 48, { 28, 3 } },
        { "corner.png", false, { 16, 0, 32, 16 }, 1, 1.0, 16, 16, { 12, 3 } },
        { "double.png", false, { 16, 0, 32, 16 }, 0, 2.0, 32, 32, { 25, 6 } },
        { "half.png", false, { 0, 0, 32, 48 }, 0, 0.5, 16, 24, { 14, 1 } },
        { "third.png", false, { 0, 0, 32, 48 }, 0, 1.0 / 3, 10, 16, { -1, -1 } },
        { "clipped.png", false, { 24, -10, 40, 8 }, 1, 1.0, 8, 8, { 4, 4 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = Dir() / c.name;
        ASSERT_TRUE(b->SaveRegion(U16(p).c_str(), FILE_PNG, 24, 6, c.whole ? nullptr : &c.rect, c.keepScale, c.zoom));
        LTFILEINFO info;
        ASSERT_EQ(LtFileInfo(U16(p).c_str(), &info, 0, nullptr), LT_SUCCESS);
        EXPECT_EQ(info.Width, c.width);
        EXPECT_EQ(info.Height, c.height);
        // The saved pixels are really turned, so the file needs no orientation of its own. A
        // viewer that obeyed a leftover one would turn the picture twice.
        EXPECT_EQ(info.ViewPerspective, TOP_LEFT);
        if (c.redAt.x >= 0) {
            BitmapPtr back = CreateBitmapObject(1);
            ASSERT_TRUE(back->LoadFile(U16(p).c_str(), 1));
            COLORREF red = 0;
            ASSERT_TRUE(Lead(back)->GetDisplayPixel(c.redAt.x, c.redAt.y, &red));
            EXPECT_TRUE(Near(red, kRed)) << std::hex << red;
        }
    }
    // Nothing of the picture, or no size left after zooming: nothing saved.
    const RECT outside { 40, 0, 60, 10 };
    EXPECT_FALSE(b->SaveRegion(U16(Dir() / "none.png").c_str(), FILE_PNG, 24, 6, &outside, 1, 1.0));
    const RECT tiny { 0, 0, 2, 2 };
    // 2 * 0.1 is 0.2, which leaves 0 pixels. The huge zoom after it gives a size no integer can
    // hold, and it too must be refused before any conversion.
    EXPECT_FALSE(b->SaveRegion(U16(Dir() / "none.png").c_str(), FILE_PNG, 24, 6, &tiny, 0, 0.1));
    EXPECT_FALSE(b->SaveRegion(U16(Dir() / "none.png").c_str(), FILE_PNG, 24, 6, &tiny, 0, 1e300));
    EXPECT_FALSE(fs::exists(Dir() / "none.png"));
}

TEST_F(LeadBitmapSaveTest, ResaveInPlaceUsesTheFilesOwnNameAndType)
{
    BitmapPtr b = Loaded();
    const fs::path p = Dir() / "own.png";
    // Level 0 stores the pixels without compression, which gives a size that the resave at level 9
    // must not exceed.
    ASSERT_TRUE(b->SaveFile(U16(p).c_str(), FILE_PNG, 24, 0));
    const auto stored = fs::file_size(p);
    ASSERT_TRUE(b->LoadFile(U16(p).c_str(), 1));
    ASSERT_TRUE(b->ResaveInPlace(9));
    EXPECT_LE(fs::file_size(p), stored);
    LTFILEINFO info;
    ASSERT_EQ(LtFileInfo(U16(p).c_str(), &info, 0, nullptr), LT_SUCCESS);
    EXPECT_EQ(info.Format, FILE_PNG);
    // The type comes from the argument and not from the name, so own.png now holds BMP data.
    ASSERT_TRUE(b->SaveToRecordedFile(FILE_BMP, 24, 0));
    ASSERT_EQ(LtFileInfo(U16(p).c_str(), &info, 0, nullptr), LT_SUCCESS);
    EXPECT_EQ(info.Format, FILE_BMP);

    // A picture that came from memory has no recorded file.
    BYTE* data = nullptr;
    int size = 0;
    ASSERT_TRUE(b->SaveToMemory(&data, &size, FILE_PNG, 24, 6));
    BitmapPtr memory = CreateBitmapObject(1);
    // Loading from memory gives no path, so both saves that rely on a recorded file must fail.
    ASSERT_TRUE(memory->LoadFromMemory(data, size, 1, 0));
    delete[] data;
    EXPECT_FALSE(memory->ResaveInPlace(6));
    EXPECT_FALSE(memory->SaveToRecordedFile(FILE_PNG, 24, 6));
}

// A global, because the window procedure is a plain function with no link to the test that uses
// it.
int g_progressMessages = 0;

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Just the test's own message is counted; creating and destroying the window sends others,
    // which go to the default handler.
    if (message == WM_APP) {
        ++g_progressMessages;
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(LeadBitmapSaveTest, TheProgressSaveKeepsTheWindowAnswering)
{
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ProgressProc;
    wc.lpszClassName = u"SaveProgressTest";
    RegisterClassExW(&wc);
    HWND window
        = CreateWindowExW(0, u"SaveProgressTest", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    g_progressMessages = 0;
    // Posting puts messages in the queue without delivering them. The test runs no message loop,
    // so a count of 3 after the save proves that the save itself handled them.
    for (int i = 0; i < 3; ++i)
        PostMessageW(window, WM_APP, 0, 0);

    BitmapPtr b = Loaded();
    const fs::path p = Dir() / "progress.png";
    ASSERT_TRUE(b->SaveFileWithProgress(window, U16(p).c_str(), FILE_PNG, 24, 6));
    EXPECT_EQ(g_progressMessages, 3);
    std::vector<uint8_t> direct;
    // Handling messages during the save must not change the output, so the file has to match a
    // direct encoding byte for byte.
    ASSERT_EQ(LtSaveMemory(Lead(b)->GetBitmap(), direct, FILE_PNG, 24, 6, nullptr), LT_SUCCESS);
    EXPECT_EQ(Bytes(p), std::string(direct.begin(), direct.end()));
    DestroyWindow(window);
}

} // namespace
