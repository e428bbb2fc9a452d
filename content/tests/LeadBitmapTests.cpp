/*
 * Checks the lead bitmap against real encoded pictures. Most tests write a small picture with a
 * red block top left, a green one top right and grey bottom right, load it back through a
 * BitmapPtr, and read pixels near the corners to see which way up it is shown. The fixture gives
 * these tests a folder for their files, while the factory and fit-rule tests need none. ASSERT
 * checks guard the steps that later ones build on, and EXPECT checks let a test go on and report
 * more. Colour tolerances follow the format: zero where the pixels must survive exactly, wider for
 * lossy or palette formats.
 */
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/bitmap/ZPImageEvents.h"
#include "BitmapFiles.h"

#include "TempEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace content;

using namespace bitmap_test;
namespace fs = std::filesystem;

namespace {

// Dir() sits under the root of the base fixture, and SetUp creates it before each test, so test
// bodies can write files there at once.
class LeadBitmapTest : public glimmora::test::TempEnvTest {
protected:
    fs::path Dir() const { return root() / "pics"; }
    void SetUp() override { fs::create_directories(Dir()); }

    // The result is borrowed from the shared pointer, so it is usable only while some BitmapPtr
    // still holds the object. It is null when the object is of another type.
    static CZPLeadBitmap* Lead(const BitmapPtr& p) { return dynamic_cast<CZPLeadBitmap*>(p.get()); }

    // Colour of the display pixel in the middle of the 8 x 8 block at a corner of the shown picture.
    static COLORREF Corner(CZPLeadBitmap* b, int cornerX, int cornerY)
    {
        // For a shown width of 48 the right-hand column read is 44, inside the block spanning 40
        // to 47; on the left it is 3, inside 0 to 7. Staying away from the block edge keeps JPEG
        // colour bleeding out of the comparison. The size is the shown one, so the corners follow
        // the picture after a turn.
        const int x = cornerX ? b->GetWidth() - 4 : 3;
        const int y = cornerY ? b->GetHeight() - 4 : 3;
        COLORREF c = 0;
        // ASSERT cannot be used in a function that returns a value, so a refused read is recorded
        // here and the caller gets 0, which is black.
        EXPECT_TRUE(b->GetDisplayPixel(x, y, &c));
        return c;
    }
};

TEST(BitmapFactory, OnlyKindOneMakesALeadBitmap)
{
    // Kinds without a bitmap type give an empty pointer, so callers have to test the result before
    // using it.
    EXPECT_FALSE(CreateBitmapObject(0));
    EXPECT_FALSE(CreateBitmapObject(2));
    BitmapPtr made = CreateBitmapObject(1);
    ASSERT_TRUE(made);
    EXPECT_NE(dynamic_cast<CZPLeadBitmap*>(made.get()), nullptr);
    // A new object holds no image: its size reads 0, and Free returns false because there was
    // nothing to release.
    EXPECT_FALSE(made->IsAllocated());
    EXPECT_EQ(made->GetWidth(), 0);
    EXPECT_FALSE(made->Free());
}

// The tolerance is passed to Near for the corner colours: 40 for JPEG, which is lossy, 12 for GIF,
// whose 8-bit palette may shift a colour, and 0 for the formats that must return the pixels
// exactly.
struct FormatCase {
    const char* name;
    int format;
    int bits;
    int tolerance;
};

TEST_F(LeadBitmapTest, DecodesEachFormatFromFileAndMemory)
{
    const FormatCase cases[] = {
        { "a.jpg", FILE_JPEG, 24, 40 },
        { "a.png", FILE_PNG, 24, 0 },
        { "a.bmp", FILE_BMP, 24, 0 },
        { "a.gif", FILE_GIF, 8, 12 },
        { "a.tif", FILE_TIF, 24, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = Dir() / c.name;
        ASSERT_TRUE(Write(path, Marked(48, 24), c.format, c.bits, c.format == FILE_PNG ? 6 : 2));
        BitmapPtr b = CreateBitmapObject(1);
        ASSERT_TRUE(b->LoadFile(U16(path).c_str(), 1));
        EXPECT_TRUE(b->IsAllocated());
        EXPECT_TRUE(b->IsDisplayable());
        EXPECT_EQ(b->GetWidth(), 48);
        EXPECT_EQ(b->GetHeight(), 24);
        EXPECT_EQ(b->GetFileWidth(), 48);
        EXPECT_EQ(b->GetFileHeight(), 24);
        // The GIF is written with 8 bits but must still be shown with at least 24, so this is the
        // depth of the decoded picture and not of the file.
        EXPECT_GE(b->GetBitsPerPixel(), 24);
        // A JPEG is only asked to belong to the JPEG family, as the format reported after a load
        // need not be the constant used for saving. The other formats must match exactly.
        EXPECT_EQ(LtIsJpegFormat(b->GetFileFormat()), c.format == FILE_JPEG);
        if (c.format != FILE_JPEG) {
            EXPECT_EQ(b->GetFileFormat(), c.format);
        }
        EXPECT_EQ(b->GetFilePath(), U16(path));
        // After a load the user value holds the number of pages: 1 here, and 2 for the two-page
        // GIF in the animation test.
        EXPECT_EQ(b->GetUserValue(), 1);
        EXPECT_TRUE(Near(Corner(Lead(b), 0, 0), kRed, c.tolerance));
        EXPECT_TRUE(Near(Corner(Lead(b), 1, 0), kGreen, c.tolerance));
        EXPECT_TRUE(Near(Corner(Lead(b), 1, 1), kGrey, c.tolerance));

        // The same file goes through the memory path as raw bytes. The pixels must agree with the
        // file load, but no path can be known, so GetFilePath stays empty.
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        BitmapPtr m = CreateBitmapObject(1);
        ASSERT_TRUE(m->LoadFromMemory(bytes.data(), int(bytes.size()), 1, 0));
        EXPECT_EQ(m->GetWidth(), 48);
        EXPECT_TRUE(Near(Corner(Lead(m), 0, 0), kRed, c.tolerance));
        EXPECT_TRUE(m->GetFilePath().empty());

        // The outputs start at -1, so one that the call leaves unset cannot pass for a real value.
        int bits = -1, w = -1, h = -1, pages = -1;
        ASSERT_TRUE(b->GetFileInfo(U16(path).c_str(), &bits, &w, &h, &pages));
        EXPECT_EQ(w, 48);
        EXPECT_EQ(h, 24);
        EXPECT_EQ(pages, 1);
        EXPECT_TRUE(b->IsLoadableFile(U16(path).c_str()));
    }
}

// Where the stored top-left (red) and top-right (green) blocks show for each EXIF
// orientation: corner x, corner y (0 left/top, 1 right/bottom).
struct OrientationCase {
    // With swapped set, width and height change places: the stored 48 x 24 is shown as 24 x 48.
    // For orientation 6 the clockwise quarter turn takes the stored top left to the top right, so
    // red is at (1, 0), and the stored top right to the bottom right, so green is at (1, 1).
    int orientation;
    int redX, redY;
    int greenX, greenY;
    bool swapped;
};

constexpr OrientationCase kOrientations[] = {
    { 1, 0, 0, 1, 0, false }, // upright
    { 2, 1, 0, 0, 0, false }, // mirrored
    { 3, 1, 1, 0, 1, false }, // half turn
    { 4, 0, 1, 1, 1, false }, // flipped
    { 5, 0, 0, 0, 1, true }, // transposed
    { 6, 1, 0, 1, 1, true }, // stored picture needs a clockwise quarter turn
    { 7, 1, 1, 1, 0, true }, // transversed
    { 8, 0, 1, 0, 0, true }, // stored picture needs an anticlockwise quarter turn
};

TEST_F(LeadBitmapTest, AllEightOrientationsShowUpright)
{
    // Red and green together settle the case. Red alone would not do, because orientations 1 and 5
    // both leave it at the top left and differ in where green lands.
    for (const auto& c : kOrientations) {
        SCOPED_TRACE(c.orientation);
        const fs::path path = Dir() / ("o" + std::to_string(c.orientation) + ".jpg");
        ASSERT_TRUE(Write(path, Marked(48, 24), FILE_JPEG, 24));
        // The orientation is written into the finished file, so the stored pixels are the same in
        // all eight cases and only the tag differs.
        ASSERT_EQ(LtWriteFileOrientation(U16(path).c_str(), c.orientation), LT_SUCCESS);

        BitmapPtr b = CreateBitmapObject(1);
        EXPECT_EQ(b->GetFileOrientation(U16(path).c_str()), c.orientation);
        ASSERT_TRUE(b->LoadFile(U16(path).c_str(), 1));
        EXPECT_TRUE(b->IsOrientationApplied());
        EXPECT_EQ(b->GetOrientation(), c.orientation);
        // The file width stays 48 even when the shown width becomes 24: the file size describes
        // the picture as stored, before any turn.
        EXPECT_EQ(b->GetFileWidth(), 48);
        EXPECT_EQ(b->GetWidth(), c.swapped ? 24 : 48);
        EXPECT_EQ(b->GetHeight(), c.swapped ? 48 : 24);
        EXPECT_TRUE(Near(Corner(Lead(b), c.redX, c.redY), kRed));
        EXPECT_TRUE(Near(Corner(Lead(b), c.greenX, c.greenY), kGreen));

        // Without applying it the pixels show as stored, and the file still says it.
        ASSERT_TRUE(b->LoadFile(U16(path).c_str(), 0));
        // The same object is loaded again, so the applied flag and the size must be replaced by
        // this load and not left over from the turned one.
        EXPECT_FALSE(b->IsOrientationApplied());
        EXPECT_EQ(b->GetOrientation(), c.orientation);
        EXPECT_EQ(b->GetWidth(), 48);
        EXPECT_TRUE(Near(Corner(Lead(b), 0, 0), kRed));
        EXPECT_TRUE(Near(Corner(Lead(b), 1, 0), kGreen));

        // The thumbnail load turns the same way (scaled decode: the file has no embedded one).
        int embedded = 1;
        // The 100 x 100 box is larger than the picture in both directions, so nothing is scaled
        // and only the turn can change the size. The embedded flag starts at 1 to show that the
        // call really clears it.
        ASSERT_TRUE(b->LoadFileAsThumbnail(U16(path).c_str(), &embedded, 1, 100, 100, 0xFFFFFF, 1, SIZE_RESAMPLE, 1));
        EXPECT_EQ(embedded, 0);
        EXPECT_EQ(b->GetWidth(), c.swapped ? 24 : 48);
        EXPECT_TRUE(Near(Corner(Lead(b), c.redX, c.redY), kRed));
        EXPECT_TRUE(Near(Corner(Lead(b), c.greenX, c.greenY), kGreen));

        // A memory load follows the same rule.
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        ASSERT_TRUE(b->LoadFromMemory(bytes.data(), int(bytes.size()), 1, 0));
        EXPECT_TRUE(Near(Corner(Lead(b), c.redX, c.redY), kRed));
    }
}

// A reduced memory load decodes a JPEG at the strongest DCT reduction that still keeps the
// asked side (rounding up, as the decoder does) and tells the size as stored; other types
// come whole.
TEST_F(LeadBitmapTest, ReducedMemoryLoadsKeepTheAskedSide)
{
    // The smaller side decides. At 1/8 the height of 255 becomes 32, so asking for 32 takes 1/8,
    // while asking for 33 has to step back to 1/4 with its height of 64. In the same way 128 is
    // met by 1/2, but 129 needs the full picture, and so does 1000, as nothing is enlarged.
    struct Case {
        int format;
        int minSide;
        int width, height;
    };
    // 340 x 255 as 1/2, 1/4 and 1/8: 170 x 128, 85 x 64, 43 x 32.
    const Case cases[] = {
        { FILE_JPEG, 32, 43, 32 },
        { FILE_JPEG, 33, 85, 64 },
        { FILE_JPEG, 64, 85, 64 },
        { FILE_JPEG, 65, 170, 128 },
        { FILE_JPEG, 128, 170, 128 },
        { FILE_JPEG, 129, 340, 255 },
        { FILE_JPEG, 1000, 340, 255 },
        { FILE_PNG, 32, 340, 255 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " at " + std::to_string(c.minSide));
        const fs::path path = Dir() / (c.format == FILE_PNG ? "r.png" : "r.jpg");
        ASSERT_TRUE(Write(path, Marked(340, 255), c.format, 24, c.format == FILE_PNG ? 6 : 2));
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        CZPLeadBitmap b;
        SIZE stored {};
        ASSERT_TRUE(b.LoadFromMemoryAtLeast(bytes.data(), int(bytes.size()), c.minSide, &stored));
        EXPECT_EQ(b.GetWidth(), c.width);
        EXPECT_EQ(b.GetHeight(), c.height);
        // The stored size is reported in full whatever the reduction, so a caller can still learn
        // the real size from a 43 x 32 decode.
        EXPECT_EQ(stored.cx, 340);
        EXPECT_EQ(stored.cy, 255);
        // Only the grey corner is read, since the coloured blocks shrink with the picture: at 1/8
        // the red one is about a pixel wide, and the fixed offset of 3 in Corner would miss it.
        EXPECT_TRUE(Near(Corner(&b, 1, 1), kGrey, 20));
    }
}

TEST_F(LeadBitmapTest, BmpThumbnailsAreNeverTurned)
{
    const fs::path path = Dir() / "a.bmp";
    ASSERT_TRUE(Write(path, Marked(48, 24), FILE_BMP, 24));
    BitmapPtr b = CreateBitmapObject(1);
    int embedded = 0;
    // The box is larger than the picture, so a width of 48 and red at the top left mean the pixels
    // came through unscaled and unturned.
    ASSERT_TRUE(b->LoadFileAsThumbnail(U16(path).c_str(), &embedded, 1, 100, 100, 0, 1, 0, 1));
    EXPECT_EQ(b->GetWidth(), 48);
    EXPECT_TRUE(Near(Corner(Lead(b), 0, 0), kRed, 0));
}

// The limiting side fills the box and the other is rounded down: 600 x 100 in a 160 x 120 box
// gives width 160 and height 160 * 100 / 600 = 26.67, so 26. A square is limited by the height,
// giving 120 x 120, and 100 x 50 already fits and keeps its size.
struct ThumbCase {
    int fileW, fileH, boxW, boxH;
    int wantW, wantH;
};

TEST_F(LeadBitmapTest, ThumbnailLoadsFitTheBoxWithoutEnlarging)
{
    const ThumbCase cases[] = {
        { 400, 300, 160, 120, 160, 120 },
        { 100, 50, 160, 120, 100, 50 },
        { 300, 300, 160, 120, 120, 120 },
        { 600, 100, 160, 120, 160, 26 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fileW) + "x" + std::to_string(c.fileH));
        // Each case writes over the same file, so the sizes checked below must come from the file
        // as it is now.
        const fs::path path = Dir() / "t.jpg";
        ASSERT_TRUE(Write(path, Marked(c.fileW, c.fileH), FILE_JPEG, 24, 20));
        BitmapPtr b = CreateBitmapObject(1);
        int embedded = 1;
        ASSERT_TRUE(b->LoadFileAsThumbnail(U16(path).c_str(), &embedded, 1, c.boxW, c.boxH, 0, 1, SIZE_RESAMPLE, 1));
        EXPECT_EQ(embedded, 0); // no embedded thumbnail: the scaled decode was used
        EXPECT_EQ(b->GetWidth(), c.wantW);
        EXPECT_EQ(b->GetHeight(), c.wantH);
        EXPECT_EQ(b->GetFileWidth(), c.fileW);
        EXPECT_EQ(b->GetFilePath(), U16(path));
    }
}

TEST(LeadBitmapFit, FitRule)
{
    // The scale comes from the tighter side: 3000 x 4000 in 160 x 120 is held by the height, so
    // the width is 120 * 3000 / 4000 = 90. Very thin pictures would round down to nothing, as 1000
    // x 1 gives a height of 0.1, so a side is kept at 1 or more.
    const struct {
        int w, h, boxW, boxH, cx, cy;
    } cases[] = {
        { 4000, 3000, 160, 120, 160, 120 },
        { 3000, 4000, 160, 120, 90, 120 },
        { 1000, 1, 100, 100, 100, 1 },
        { 1, 5000, 100, 100, 1, 100 },
    };
    for (const auto& c : cases) {
        const SIZE s = CZPLeadBitmap::FitInto(c.w, c.h, c.boxW, c.boxH);
        EXPECT_EQ(s.cx, c.cx);
        EXPECT_EQ(s.cy, c.cy);
    }
}

TEST_F(LeadBitmapTest, GifPagesDecideTheAnimatedFlag)
{
    LTPAGELIST list;
    list.Pages.push_back(Marked(16, 16));
    list.Pages.push_back(Marked(16, 16));
    list.Width = list.Height = 16;
    for (auto& p : list.Pages)
        p.DelayMs = 100;
    const fs::path two = Dir() / "two.gif", one = Dir() / "one.gif";
    ASSERT_EQ(LtSaveFilePages(U16(two).c_str(), &list, FILE_GIF, 8, 0, nullptr), LT_SUCCESS);
    ASSERT_TRUE(Write(one, Marked(16, 16), FILE_GIF, 8));
    BitmapPtr b = CreateBitmapObject(1);
    ASSERT_TRUE(b->LoadFile(U16(one).c_str(), 1));
    EXPECT_FALSE(b->IsAnimated());
    // The same object goes from a one-page file to a two-page one, so the animated flag has to be
    // worked out afresh at each load.
    ASSERT_TRUE(b->LoadFile(U16(two).c_str(), 1));
    EXPECT_TRUE(b->IsAnimated());
    EXPECT_EQ(b->GetUserValue(), 2);
    // The page count is only the starting content of the user value; a caller may replace it with
    // its own number.
    b->SetUserValue(7);
    EXPECT_EQ(b->GetUserValue(), 7);
}

TEST_F(LeadBitmapTest, FailuresAreNeverReportedAsSuccess)
{
    const fs::path good = Dir() / "good.jpg";
    ASSERT_TRUE(Write(good, Marked(64, 64), FILE_JPEG, 24));
    const fs::path cut = Dir() / "cut.jpg";
    fs::copy_file(good, cut);
    Truncate(cut, 0.5);
    const fs::path cutPng = Dir() / "cut.png";
    ASSERT_TRUE(Write(cutPng, Marked(64, 64), FILE_PNG, 24, 6));
    Truncate(cutPng, 0.6);
    const fs::path junk = Dir() / "junk.jpg";
    std::ofstream(junk) << "not a picture at all";
    const fs::path missing = Dir() / "missing.jpg";

    // Paths are limited by the system (4095 characters and the terminator), not by 260: one
    // past that is refused before any access, though its folder exists.
    fs::path longDir = Dir();
    // Each step adds 151 characters, the slash included, so the folder path ends between 3900 and
    // 4050 long. That leaves 45 to 195 characters for the file name, within the usual limit of 255
    // for a single name.
    while (longDir.string().size() < 3900)
        longDir /= std::string(150, 'd');
    fs::create_directories(longDir);
    // The 1 taken off is the slash between folder and name, so the whole path comes to exactly
    // 4096 characters. Dropping one letter of the name then gives the longest path that fits,
    // 4095.
    std::string name(4096 - longDir.string().size() - 1, 'n');
    const fs::path tooLong = longDir / name;
    ASSERT_EQ(tooLong.string().size(), 4096u);
    const fs::path justFits = longDir / name.substr(1);
    ASSERT_EQ(justFits.string().size(), 4095u);
    // The copy throws if the system itself cannot take a path of this length, so the loads below
    // are tried on a file that really exists.
    fs::copy_file(good, justFits);
    fs::path overWindows = Dir();
    while (overWindows.string().size() < 300)
        overWindows /= "dddddddddd";
    fs::create_directories(overWindows);
    fs::copy_file(good, overWindows / "p.jpg");

    for (const fs::path& fits : { overWindows / "p.jpg", justFits }) {
        SCOPED_TRACE(fits.string().size());
        BitmapPtr ok = CreateBitmapObject(1);
        EXPECT_TRUE(ok->LoadFile(U16(fits).c_str(), 1));
        int embedded = 1;
        BitmapPtr thumb = CreateBitmapObject(1);
        EXPECT_TRUE(thumb->LoadFileAsThumbnail(U16(fits).c_str(), &embedded, 1, 32, 32, 0, 1, 0, 1));
        int bits = 0, w = 0, h = 0, pages = 0;
        EXPECT_TRUE(ok->GetFileInfo(U16(fits).c_str(), &bits, &w, &h, &pages));
        EXPECT_EQ(w, 64);
    }

    // Each failing call is followed by a check that the object holds neither an image nor a path,
    // so a caller cannot mistake a half-finished load for a picture.
    for (const auto& path : { cut, cutPng, junk, missing, tooLong }) {
        SCOPED_TRACE(path.filename().string());
        const std::u16string p = U16(path);
        BitmapPtr b = CreateBitmapObject(1);
        EXPECT_FALSE(b->LoadFile(p.c_str(), 1));
        EXPECT_FALSE(b->IsAllocated());
        EXPECT_FALSE(b->LoadFileWithCallback(p.c_str(), nullptr, nullptr, 1, 1));
        int embedded = 1;
        EXPECT_FALSE(b->LoadFileAsThumbnail(p.c_str(), &embedded, 1, 32, 32, 0, 1, 0, 1));
        EXPECT_FALSE(b->IsAllocated());
        EXPECT_FALSE(b->LoadFileToOwnBuffer(p.c_str()));
        EXPECT_TRUE(b->GetFilePath().empty());
    }
    // The two cut files are left out here, because a file that lost its end may still have a
    // readable header and so give valid information.
    for (const auto& path : { junk, missing, tooLong }) {
        const std::u16string p = U16(path);
        BitmapPtr b = CreateBitmapObject(1);
        // The 9s tell two kinds of failure apart: an unreadable or missing file sets the width to
        // 0, while a path that is too long leaves the variables as they were.
        int bits = 9, w = 9, h = 9, pages = 9;
        EXPECT_FALSE(b->GetFileInfo(p.c_str(), &bits, &w, &h, &pages));
        EXPECT_FALSE(b->IsLoadableFile(p.c_str()));
        // Real orientations run from 1 to 8, so 0 can stand for none found.
        EXPECT_EQ(b->GetFileOrientation(p.c_str()), 0);
        EXPECT_EQ(w, path == tooLong ? 9 : 0); // a long path is refused before anything is touched
    }

    BitmapPtr b = CreateBitmapObject(1);
    EXPECT_FALSE(b->LoadFile(nullptr, 1));
    ASSERT_TRUE(b->LoadFile(U16(good).c_str(), 1));
    // A file without readable information leaves the image; a failed decode empties it.
    EXPECT_FALSE(b->LoadFile(U16(missing).c_str(), 1));
    EXPECT_TRUE(b->IsAllocated());
    for (const auto& damaged : { cut, cutPng }) {
        // The good picture is loaded again for each damaged file, since the failure before may
        // have emptied the object and there must be an image to lose.
        ASSERT_TRUE(b->LoadFile(U16(good).c_str(), 1));
        LTFILEINFO info;
        // Where the cut falls decides which rule applies, so the test asks the library whether the
        // header can still be read. If it can, the decode starts and its failure empties the
        // object; if not, the earlier image stays.
        const bool headerReadable = LtFileInfo(U16(damaged).c_str(), &info, 0, nullptr) == LT_SUCCESS;
        EXPECT_FALSE(b->LoadFile(U16(damaged).c_str(), 1));
        EXPECT_EQ(b->IsAllocated(), headerReadable ? 0 : 1) << damaged.filename();
    }

    std::ifstream in(cut, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_FALSE(b->LoadFromMemory(bytes.data(), int(bytes.size()), 1, 0));
    EXPECT_FALSE(b->LoadFromMemory(nullptr, 10, 1, 0));
    EXPECT_FALSE(b->LoadFromMemory(bytes.data(), 0, 1, 0));
    int size = 1000;
    // The return value is a byte count on success, so failure is given as -1.
    EXPECT_EQ(b->LoadMemoryAsThumbnail(16, 16, bytes.data(), int(bytes.size()), 20, &size, 0, 1), -1);
}

TEST_F(LeadBitmapTest, CallbackLoadReportsProgressToTheEnd)
{
    const fs::path path = Dir() / "p.png";
    ASSERT_TRUE(Write(path, Marked(40, 100), FILE_PNG, 24, 6));
    struct Seen {
        int calls { 0 };
        int last { -1 };
    } seen;
    // The plus sign turns the lambda into a plain function pointer, which is possible only because
    // it captures nothing. The counters therefore travel through the user data pointer, and seen
    // must stay alive until the load returns.
    auto callback = +[](IFileReadCBData* rows) {
        auto* s = static_cast<Seen*>(rows->GetUserData());
        ++s->calls;
        // The rows of this call are added to its first row, so a last call at row 90 with 10 rows
        // gives 100 * 100 / 100 = 100 percent. The sum is widened to 64 bits before the
        // multiplication, so a tall picture does not overflow there.
        s->last = int(int64_t(rows->GetRow() + rows->GetLineCount()) * 100 / rows->GetHeight());
        return 1;
    };
    BitmapPtr b = CreateBitmapObject(1);
    ASSERT_TRUE(b->LoadFileWithCallback(U16(path).c_str(), callback, &seen, 1, 1));
    // At least two calls are needed to show that progress comes along the way and not just once at
    // the end.
    EXPECT_GE(seen.calls, 2);
    EXPECT_EQ(seen.last, 100);
    EXPECT_EQ(b->GetHeight(), 100);
}

TEST_F(LeadBitmapTest, PixelAccessAndSizes)
{
    BitmapPtr b = CreateBitmapObject(1);
    // Rows are padded to a multiple of 4 bytes: 10 pixels of 24 bits take 30 bytes, padded to 32,
    // and 10 rows make 320. Three 8-bit pixels take 4 bytes a row, so two rows make 8. A zero or
    // negative side gives 0.
    const struct {
        int w, h, bits;
        int64_t bytes;
    } sizes[] = { { 10, 10, 24, 320 }, { 3, 2, 8, 8 }, { 5, 3, 32, 60 }, { 0, 5, 24, 0 }, { -1, 5, 24, 0 } };
    for (const auto& s : sizes)
        EXPECT_EQ(b->GetImageByteSize(s.w, s.h, s.bits), s.bytes) << s.w << "x" << s.h << "@" << s.bits;

    ASSERT_TRUE(b->CreateBlank(30, 20, 32));
    EXPECT_EQ(b->GetWidth(), 30);
    EXPECT_EQ(b->GetBitsPerPixel(), 32);
    // This pointer stays good through the loads below, because they replace the picture inside the
    // object and not the object itself.
    auto* lead = Lead(b);
    COLORREF c = 0;
    // Valid positions run from 0 to the size less one, so (29, 19) is the last pixel of 30 x 20
    // and both 30 and 20 are already outside.
    EXPECT_TRUE(lead->GetDisplayPixel(29, 19, &c));
    EXPECT_FALSE(lead->GetDisplayPixel(30, 0, &c));
    EXPECT_FALSE(lead->GetDisplayPixel(0, 20, &c));
    EXPECT_FALSE(lead->GetDisplayPixel(-1, 0, &c));
    EXPECT_FALSE(b->CreateBlank(0, 10, 24));

    const fs::path path = Dir() / "own.png";
    ASSERT_TRUE(Write(path, Marked(33, 17), FILE_PNG, 24, 6));
    ASSERT_TRUE(b->LoadFileToOwnBuffer(U16(path).c_str()));
    EXPECT_EQ(b->GetWidth(), 33);
    EXPECT_TRUE(Near(Corner(lead, 0, 0), kRed, 0));
    EXPECT_TRUE(Near(Corner(lead, 1, 0), kGreen, 0));
}

TEST_F(LeadBitmapTest, PartialJpegBlocks)
{
    // JPEG stores whole blocks, so a side that is no multiple of the block size leaves a partly
    // filled one at the edge. 60 and 36 are not multiples of 8, while 64 and 32 fill their blocks.
    // A PNG has no such blocks and gives 0 whatever its size.
    const struct {
        int w, h, format;
        BOOL partial;
    } cases[] = {
        { 64, 32, FILE_JPEG, 0 },
        { 60, 32, FILE_JPEG, 1 },
        { 64, 36, FILE_JPEG, 1 },
        { 60, 30, FILE_PNG, 0 },
    };
    for (const auto& c : cases) {
        const fs::path path = Dir() / (c.format == FILE_PNG ? "b.png" : "b.jpg");
        ASSERT_TRUE(Write(path, Marked(c.w, c.h), c.format, 24, c.format == FILE_PNG ? 6 : 2));
        BitmapPtr b = CreateBitmapObject(1);
        // The file query runs while the object is still empty, so it has to answer from the path
        // alone. The query after the load must agree with it.
        EXPECT_EQ(b->HasPartialJpegBlocksFile(U16(path).c_str()), c.partial) << c.w << "x" << c.h;
        ASSERT_TRUE(b->LoadFile(U16(path).c_str(), 1));
        EXPECT_EQ(b->HasPartialJpegBlocks(), c.partial);
    }
}

TEST_F(LeadBitmapTest, AlphaIsFoundOnlyWhenSomePixelIsSeeThrough)
{
    LTBITMAP opaque = Marked(16, 16, 32);
    LTBITMAP clear = Marked(16, 16, 32);
    // With 4 bytes to a pixel, index 3 is the alpha of the first pixel in the buffer. Both files
    // have an alpha channel, so having the channel is not enough: one pixel below full opacity
    // makes the difference.
    clear.Data[3] = 10;
    const fs::path a = Dir() / "opaque.png", b = Dir() / "clear.png";
    ASSERT_TRUE(Write(a, opaque, FILE_PNG, 32, 6));
    ASSERT_TRUE(Write(b, clear, FILE_PNG, 32, 6));
    BitmapPtr bm = CreateBitmapObject(1);
    ASSERT_TRUE(bm->LoadFile(U16(a).c_str(), 1));
    EXPECT_FALSE(bm->HasAlphaContent());
    ASSERT_TRUE(bm->LoadFile(U16(b).c_str(), 1));
    EXPECT_TRUE(bm->HasAlphaContent());
}

// A bitmap that says when it is destroyed.
class CountedBitmap : public CZPLeadBitmap {
public:
    explicit CountedBitmap(int* deaths)
        : m_deaths(deaths)
    {
    }
    ~CountedBitmap() override { ++*m_deaths; }

private:
    // Points to a counter owned by the test, which must outlive the bitmap because the destructor
    // writes to it.
    int* m_deaths;
};

TEST_F(LeadBitmapTest, SharedPointersDeleteWithTheLastHolder)
{
    // Declared before the pointers, so it is destroyed after them and the destructor always has a
    // live counter to raise.
    int deaths = 0;
    BitmapPtr first = std::make_shared<CountedBitmap>(&deaths);
    ASSERT_TRUE(first->CreateBlank(8, 8, 24));
    BitmapPtr second = first;
    EXPECT_EQ(second.get(), first.get());
    // One holder is left after this. Assigning third makes two, clearing second makes one again,
    // and only the reset of third brings the count to zero and destroys the bitmap.
    first.reset();
    EXPECT_EQ(deaths, 0);
    EXPECT_TRUE(second->IsAllocated());
    BitmapPtr third;
    third = second;
    second = BitmapPtr();
    EXPECT_EQ(deaths, 0);
    third.reset();
    EXPECT_EQ(deaths, 1);
}

TEST_F(LeadBitmapTest, CopyToMakesAnIndependentCopy)
{
    const fs::path path = Dir() / "c.jpg";
    ASSERT_TRUE(Write(path, Marked(48, 24), FILE_JPEG, 24));
    ASSERT_EQ(LtWriteFileOrientation(U16(path).c_str(), 6), LT_SUCCESS);
    BitmapPtr source = CreateBitmapObject(1);
    ASSERT_TRUE(source->LoadFile(U16(path).c_str(), 1));
    BitmapPtr empty;
    // CopyTo fills an existing object and does not create one, so an empty pointer is refused.
    EXPECT_FALSE(source->CopyTo(empty));

    BitmapPtr copy = CreateBitmapObject(1);
    ASSERT_TRUE(source->CopyTo(copy));
    EXPECT_EQ(copy->GetWidth(), 24);
    EXPECT_EQ(copy->GetOrientation(), 6);
    EXPECT_TRUE(copy->IsOrientationApplied());
    EXPECT_EQ(copy->GetFileWidth(), 48);
    // The source is destroyed before the pixels of the copy are read, so a copy that merely shared
    // them would show up here. Red is expected at the top right because orientation 6 was already
    // applied when the source was loaded.
    source.reset();
    EXPECT_TRUE(copy->IsAllocated());
    EXPECT_TRUE(Near(Corner(Lead(copy), 1, 0), kRed));

    BitmapPtr again = CreateBitmapObject(1);
    ASSERT_TRUE(again->LoadFromBitmapObject(copy.get()));
    EXPECT_EQ(again->GetWidth(), 24);
    BitmapPtr blank = CreateBitmapObject(1);
    EXPECT_FALSE(again->LoadFromBitmapObject(blank.get()));
}

TEST_F(LeadBitmapTest, MakeThumbnailEncodesWithinTheCallersBuffer)
{
    const fs::path path = Dir() / "m.jpg";
    ASSERT_TRUE(Write(path, Marked(200, 100), FILE_JPEG, 24));
    ASSERT_EQ(LtWriteFileOrientation(U16(path).c_str(), 8), LT_SUCCESS);
    BitmapPtr b = CreateBitmapObject(1);
    ASSERT_TRUE(b->LoadFile(U16(path).c_str(), 1));

    // Sixteen bytes cannot hold a JPEG. The fill pattern and the unchanged size show that a result
    // that does not fit is refused whole, with no part of it written.
    std::vector<uint8_t> tiny(16, 0xAB);
    int size = int(tiny.size());
    EXPECT_FALSE(b->MakeThumbnail(40, 80, tiny.data(), &size, SIZE_RESAMPLE, 1));
    EXPECT_EQ(size, 16);
    EXPECT_EQ(tiny, std::vector<uint8_t>(16, 0xAB));
    EXPECT_FALSE(b->MakeThumbnail(0, 80, tiny.data(), &size, 0, 1));
    EXPECT_FALSE(b->MakeThumbnail(40, 80, nullptr, &size, 0, 1));

    std::vector<uint8_t> buffer(64 * 1024);
    // The size works both ways: it goes in as the room in the buffer and comes back as the number
    // of bytes written.
    size = int(buffer.size());
    BitmapPtr thumb = b->MakeThumbnail(40, 80, buffer.data(), &size, SIZE_RESAMPLE, 1);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->GetWidth(), 40);
    EXPECT_EQ(thumb->GetHeight(), 80);
    EXPECT_TRUE(thumb->IsOrientationApplied());
    ASSERT_GT(size, 0);
    ASSERT_LT(size, int(buffer.size()));
    // The bytes are the upright thumbnail.
    BitmapPtr decoded = CreateBitmapObject(1);
    ASSERT_TRUE(decoded->LoadFromMemory(buffer.data(), size, 1, 0));
    EXPECT_EQ(decoded->GetWidth(), 40);
    EXPECT_EQ(decoded->GetHeight(), 80);
    EXPECT_EQ(decoded->GetFileFormat(), FILE_JPEG);
    COLORREF corner = 0; // the red block is 8 * 0.4 pixels wide in the thumbnail
    // Orientation 8 shows the stored 200 x 100 as 100 x 200, with red at the bottom left and green
    // at the top left. At 40 x 80 the blocks are only about 3 pixels wide, so the test reads one
    // pixel in from each corner, not the offset of 3 used by Corner.
    ASSERT_TRUE(Lead(decoded)->GetDisplayPixel(1, 78, &corner));
    EXPECT_TRUE(Near(corner, kRed, 60));
    ASSERT_TRUE(Lead(decoded)->GetDisplayPixel(1, 1, &corner));
    EXPECT_TRUE(Near(corner, kGreen, 60));

    BitmapPtr empty = CreateBitmapObject(1);
    EXPECT_FALSE(empty->MakeThumbnail(10, 10, buffer.data(), &size, 0, 1));

    // Each unusable argument alone, beside a buffer that would hold the thumbnail: nothing is
    // made and nothing written.
    struct Case {
        const char* name;
        int width, height;
        bool withBuffer, withSize;
        int size;
    };
    const Case cases[] = {
        { "no width", 0, 80, true, true, 64 * 1024 },
        { "no height", 40, 0, true, true, 64 * 1024 },
        { "no buffer", 40, 80, false, true, 64 * 1024 },
        { "no size", 40, 80, true, false, 0 },
        { "a negative size", 40, 80, true, true, -1 },
    };
    // The buffer is filled anew for each case, so a stray write by one call cannot hide behind
    // another. The size variable must also keep the value it was given.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> room(64 * 1024, 0xCD);
        int given = c.size;
        EXPECT_FALSE(b->MakeThumbnail(c.width, c.height, c.withBuffer ? room.data() : nullptr,
            c.withSize ? &given : nullptr, SIZE_RESAMPLE, 1));
        EXPECT_EQ(given, c.size);
        EXPECT_EQ(room, std::vector<uint8_t>(64 * 1024, 0xCD));
    }
}

TEST_F(LeadBitmapTest, MemoryThumbnailCountsTheCompressedBytes)
{
    const fs::path path = Dir() / "s.jpg";
    ASSERT_TRUE(Write(path, Marked(200, 100), FILE_JPEG, 24));
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    BitmapPtr b = CreateBitmapObject(1);
    int size = int(bytes.size());
    const int small = b->LoadMemoryAsThumbnail(50, 25, bytes.data(), int(bytes.size()), 20, &size, SIZE_RESAMPLE, 1);
    ASSERT_GT(small, 0);
    EXPECT_EQ(size, small);
    EXPECT_EQ(b->GetWidth(), 50);
    EXPECT_EQ(b->GetHeight(), 25);
    // The call before left its result in size, so the variable is set again before the next one.
    size = int(bytes.size());
    const int large = b->LoadMemoryAsThumbnail(100, 50, bytes.data(), int(bytes.size()), 20, &size, SIZE_RESAMPLE, 1);
    // Twice the width and height at the same quality must cost more bytes, which shows that the
    // count follows the encoded thumbnail and not the source.
    EXPECT_GT(large, small);

    // Zero and negative sides, zero quality, an empty source and a null size pointer must each
    // give -1, so a caller can test for failure in one way.
    const struct {
        int w, h, quality, sourceSize;
        bool sizePtr;
    } bad[] = { { 0, 10, 20, 100, true }, { 10, -1, 20, 100, true }, { 10, 10, 0, 100, true }, { 10, 10, 20, 0, true },
        { 10, 10, 20, 100, false } };
    for (const auto& c : bad) {
        int s = 100;
        EXPECT_EQ(
            b->LoadMemoryAsThumbnail(c.w, c.h, bytes.data(), c.sourceSize, c.quality, c.sizePtr ? &s : nullptr, 0, 1),
            -1);
    }
}

} // namespace
