// Cases the planted-fault runs showed unpinned: every comment of a replaced file carried over,
// the guards of the GDI+ bitmap one operand at a time, and the archive error codes kept apart.

#include "content/archive/IZPUnzipper.h"
#include "content/bitmap/CZPGdiplusBitmap.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/thumbcache/ThumbCacheIndex.h"
#include "BitmapFiles.h"

#include "TempEnv.h"

#include "wingdi.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using namespace content;

using namespace bitmap_test;
namespace fs = std::filesystem;

namespace content_edge_cases {

std::string CommentText(const fs::path& p, int id)
{
    const int size = LtReadFileComment(U16(p).c_str(), id, nullptr, 0);
    if (size <= 0)
        return {};
    std::string text(size_t(size), '\0');
    LtReadFileComment(U16(p).c_str(), id, reinterpret_cast<uint8_t*>(text.data()), uint32_t(size));
    return std::string(text.c_str());
}

class ContentEdgeCaseTest : public glimmora::test::TempEnvTest {
protected:
    fs::path Dir() const { return root() / "pics"; }
    void SetUp() override { fs::create_directories(Dir()); }
    void TearDown() override { LtClearComments(); }
};

// A file with three comments (the camera make, the JPEG note, the EXIF block) keeps all three
// when an edited picture is saved over it, not only the first one read.
TEST_F(ContentEdgeCaseTest, SavingOverAFileCarriesEveryCommentNotOnlyTheFirst)
{
    const fs::path photo = Dir() / "photo.jpg";
    const char note[] = "Harbour at dusk";
    ASSERT_EQ(LtSetComment(CMNT_JPEG_COMMENT, reinterpret_cast<const uint8_t*>(note), sizeof note), int(sizeof note));
    ASSERT_TRUE(Write(photo, Marked(48, 32), FILE_JPEG, 24));
    LtClearComments();
    LTEXIFTAG make;
    make.Id = 0x010F;
    make.Group = EXIF_GROUP_IMAGE;
    make.Type = 2;
    const std::string maker = "Kelvo Camera";
    make.Value.assign(maker.begin(), maker.end());
    make.Value.push_back(0);
    ASSERT_EQ(LtWriteExifTags(U16(photo).c_str(), { make }), LT_SUCCESS);
    ASSERT_EQ(CommentText(photo, CMNT_SZMAKE), "Kelvo Camera");
    ASSERT_EQ(CommentText(photo, CMNT_JPEG_COMMENT), "Harbour at dusk");

    const fs::path source = root() / "source.bmp";
    ASSERT_TRUE(Write(source, Marked(48, 32), FILE_BMP, 24));
    BitmapPtr b = CreateBitmapObject(1);
    ASSERT_TRUE(b->LoadFile(U16(source).c_str(), 1));
    ASSERT_TRUE(b->SaveFile(U16(photo).c_str(), FILE_JPEG, 24, 10));
    EXPECT_EQ(CommentText(photo, CMNT_SZMAKE), "Kelvo Camera");
    EXPECT_EQ(CommentText(photo, CMNT_JPEG_COMMENT), "Harbour at dusk");
}

// A 20 x 10 opaque red picture.
Gdiplus::Bitmap* Red()
{
    auto* b = new Gdiplus::Bitmap(20, 10, Gdiplus::PixelFormat32bppARGB);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            b->SetPixel(x, y, Gdiplus::Color(255, 200, 0, 0));
    return b;
}

TEST_F(ContentEdgeCaseTest, GdiplusDrawRefusesEachMissingArgumentAlone)
{
    CZPGdiplusBitmap b;
    ASSERT_TRUE(b.Attach(Red()));
    Gdiplus::Bitmap target(20, 10, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(&target);
    HDC dc = g.GetHDC();
    const RECT dest { 0, 0, 20, 10 };
    EXPECT_FALSE(b.Draw(dc, nullptr, nullptr, nullptr, nullptr, 0)) << "no destination";
    EXPECT_FALSE(b.Draw(nullptr, nullptr, nullptr, &dest, nullptr, 0)) << "no device context";
    CZPGdiplusBitmap empty;
    EXPECT_FALSE(empty.Draw(dc, nullptr, nullptr, &dest, nullptr, 0)) << "no picture";
    g.ReleaseHDC(dc);
    Gdiplus::Color c;
    ASSERT_EQ(target.GetPixel(5, 5, &c), Gdiplus::Ok);
    EXPECT_EQ(c.GetValue(), 0u) << "nothing was drawn";
}

// Without the imaging kit's codecs registered, GDI+ has no GIF or TIFF encoder: saving in
// those formats fails and leaves the file that was there.
int SaveWithoutEncoders(const fs::path& dir)
{
    int faults = 0;
    auto fault = [&faults](const std::string& what) {
        fprintf(stderr, "%s\n", what.c_str());
        ++faults;
    };
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok)
        fault("no encoder list size");
    std::vector<uint8_t> block(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(block.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok)
        fault("no encoder list");
    for (UINT i = 0; i < count; ++i) {
        const std::u16string mime = codecs[i].MimeType;
        if (mime == u"image/gif" || mime == u"image/tiff")
            fault("an encoder for " + win32::ToUtf8(mime) + " is registered");
    }
    CZPGdiplusBitmap saver;
    if (!saver.Attach(Red()))
        fault("no picture to save");
    const struct {
        const char* name;
        int format;
    } cases[] = { { "old.gif", zpformat::kGif }, { "old.tif", zpformat::kTiff } };
    for (const auto& c : cases) {
        const fs::path existing = dir / c.name;
        std::ofstream(existing) << "old";
        if (saver.SaveFile(U16(existing).c_str(), c.format, 24, 100))
            fault(std::string(c.name) + ": saved without an encoder");
        if (saver.SaveFileDefault(U16(existing).c_str(), c.format))
            fault(std::string(c.name) + ": saved by default without an encoder");
        std::error_code error;
        if (fs::file_size(existing, error) != 3u)
            fault(std::string(c.name) + ": the old file is gone or changed");
    }
    return faults;
}

// Other cases in this program register the kit's codecs, which lasts the process: the saves run
// in a fresh copy of the program that runs this case alone.
TEST_F(ContentEdgeCaseTest, GdiplusSaveWithoutAnEncoderKeepsTheOldFile)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(SaveWithoutEncoders(Dir()) == 0 ? 0 : 1), ::testing::ExitedWithCode(0), "^$");
}

// Callers tell a missing entry from a wrong password (and every other failure) by the code.
TEST(ArchiveErrorCodes, EveryCodeIsItsOwn)
{
    const DWORD codes[] = { kUnzipOk, kUnzipFileMissing, kUnzipNotArchive, kUnzipCancelled, kUnzipOpenFailed,
        kUnzipReadListFailed, kUnzipEntryMissing, kUnzipBadPassword, kUnzipBadParameter, kUnzipDamaged,
        kUnzipInternal, kUnzipCreateFailed, kUnzipNoMemory, kUnzipReadFailed, kUnzipWriteFailed, kUnzipEntryFailed,
        kUnzipPasswordNeeded, kUnzipAlreadyOpen };
    EXPECT_EQ(std::set<DWORD>(std::begin(codes), std::end(codes)).size(), std::size(codes));
    EXPECT_EQ(kUnzipOk, 0u);
}

// The cache folder sits so deep that a data file's name would not fit a record's path: the
// folder is not loaded (nothing could be saved for it) and no data file is made.
TEST_F(ContentEdgeCaseTest, ThumbCacheFolderWhoseDataFileNamesCannotFitIsNotLoaded)
{
    // 240 characters of folder, then "/cache/" and "zp_cache_<number>" pass 260.
    fs::path deep = root();
    while (deep.string().size() < 230)
        deep /= "deeper";
    deep /= std::string(240 - deep.string().size() - 1, 'd');
    ASSERT_EQ(deep.string().size(), 240u);
    fs::create_directories(deep);
    const std::u16string indexPath = win32::FromUtf8((deep / "zp_cache.idx").string());
    ThumbCacheIndex index;
    ASSERT_TRUE(ThumbCacheIndexOpen(index, indexPath.c_str()));
    ThumbCacheFolder* folder = ThumbCacheIndexGetFolder(index, u"/photos");
    ASSERT_NE(folder, nullptr);
    EXPECT_FALSE(folder->Load());
    EXPECT_EQ(folder->Record().GetSmallFile(), u"");
    EXPECT_EQ(folder->Record().GetLargeFile(), u"");
    if (fs::exists(deep / "cache")) {
        EXPECT_TRUE(fs::is_empty(deep / "cache"));
    }
}

} // namespace content_edge_cases
