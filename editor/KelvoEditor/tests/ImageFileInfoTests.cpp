#include "EditorTestSupport.h"
#include "ImageFileInfo.h"
#include "PhotoFixtures.h"
#include "common/settings/CRegDataMgr.h"
#include "gdiplus.h"

#include <filesystem>
#include <fstream>

using namespace common;

namespace editor::test {
namespace {

namespace fs = std::filesystem;

class ImageFileInfoTest : public EditorTest {
protected:
    // Automatic rotation on, as a new user has it, whatever an earlier test left.
    void SetUp() override
    {
        EditorTest::SetUp();
        CRegDataMgr::GetInstance()->SetAutoRotate(0, 1);
    }
    void TearDown() override
    {
        CRegDataMgr::GetInstance()->SetAutoRotate(0, 1);
        EditorTest::TearDown();
    }
    fs::path Folder() const
    {
        const fs::path folder = tempDir() / "photos";
        fs::create_directories(folder);
        return folder;
    }
    static uint32_t PixelAt(Gdiplus::Bitmap& bitmap, int x, int y)
    {
        Gdiplus::Color colour;
        bitmap.GetPixel(x, y, &colour);
        return colour.GetValue();
    }
};

TEST_F(ImageFileInfoTest, WhatIsNoPictureIsNotRead)
{
    const fs::path text = Folder() / "notes.jpg";
    std::ofstream(text) << "not a picture";
    struct Case {
        const char* name;
        std::u16string path;
    };
    const Case cases[] = {
        { "empty path", u"" },
        { "missing file", (Folder() / "missing.jpg").u16string() },
        { "folder", Folder().u16string() },
        { "text under a picture's name", text.u16string() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageFileInfo info;
        EXPECT_FALSE(info.SetPathAndQuery(c.path));
        EXPECT_EQ(info.GetPath(), c.path) << "the path stays";
        EXPECT_EQ(info.width, 0);
        EXPECT_EQ(info.formatId, 0);
    }
}

TEST_F(ImageFileInfoTest, AQuarterTurnedJpegIsReadUprightAndItsStoredSidesKept)
{
    const fs::path photo = Folder() / "turned.jpg";
    WriteJpeg(photo, 64, 32, 6);
    ImageFileInfo info;
    ASSERT_TRUE(info.SetPathAndQuery(photo.u16string()));
    EXPECT_TRUE(LtIsJpegFormat(info.formatId));
    EXPECT_EQ(info.viewPerspective, 6);
    EXPECT_EQ(info.width, 32);
    EXPECT_EQ(info.height, 64);
    EXPECT_EQ(info.GetWidth(), 64);
    EXPECT_EQ(info.GetHeight(), 32);
    EXPECT_EQ(info.GetBitsPerPixel(), 24);
    EXPECT_EQ(info.GetFileSize(), fs::file_size(photo));
    EXPECT_EQ(info.FileName(), u"turned.jpg");

    std::unique_ptr<Gdiplus::Bitmap> upright = info.LoadGdiplusBitmap();
    ASSERT_NE(upright, nullptr);
    EXPECT_EQ(upright->GetWidth(), 32u);
    EXPECT_EQ(upright->GetHeight(), 64u);

    // Automatic rotation switched off: the picture as stored, and the descriptor says so.
    CRegDataMgr::GetInstance()->SetAutoRotate(0, 0);
    std::unique_ptr<Gdiplus::Bitmap> stored = info.LoadGdiplusBitmap();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetWidth(), 64u);
    EXPECT_EQ(stored->GetHeight(), 32u);
    EXPECT_EQ(info.viewPerspective, 1);
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.GetWidth(), 64);
    // The gradient's red grows along the stored x.
    EXPECT_LT(PixelAt(*stored, 0, 0) & 0xFF0000u, PixelAt(*stored, 63, 0) & 0xFF0000u);
}

// A file past 4 GB (a JPEG with a long tail, sparse on disk) reports its whole size, whether
// or not the imaging library takes it.
TEST_F(ImageFileInfoTest, TheFileSizeIsKeptWholePastFourGigabytes)
{
    const fs::path photo = Folder() / "long.jpg";
    WriteJpeg(photo, 16, 8, 1);
    constexpr uint64_t kSize = 5ull << 30;
    std::error_code error;
    fs::resize_file(photo, kSize, error);
    if (error)
        GTEST_SKIP() << "no sparse file here: " << error.message();
    ImageFileInfo info;
    info.SetPathAndQuery(photo.u16string());
    EXPECT_EQ(info.GetFileSize(), kSize);
    fs::remove(photo);
}

TEST_F(ImageFileInfoTest, ABottomUpBitmapComesUprightAndEveryPixelOpaque)
{
    // A 2 x 2 BMP of 24 bits stored bottom up: the file's first row is the picture's last.
    const fs::path bmp = Folder() / "bottomup.bmp";
    {
        std::ofstream out(bmp, std::ios::binary);
        const uint8_t header[54] = { 'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0,
            1, 0, 24, 0 };
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        // Rows of 6 bytes padded to 8, BGR: bottom row blue, top row red.
        const uint8_t rows[16] = { 255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0 };
        out.write(reinterpret_cast<const char*>(rows), sizeof rows);
    }
    ImageFileInfo info;
    ASSERT_TRUE(info.SetPathAndQuery(bmp.u16string()));
    std::unique_ptr<Gdiplus::Bitmap> bitmap = info.LoadGdiplusBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(PixelAt(*bitmap, 0, 0), 0xFFFF0000u) << "red on top";
    EXPECT_EQ(PixelAt(*bitmap, 1, 1), 0xFF0000FFu) << "blue below";

    // A PNG with see-through pixels is handed out opaque.
    const fs::path png = Folder() / "clear.png";
    CSurface clear(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            *clear.GetPixel(x, y) = 0x00336699u;
    LTBITMAP lead;
    ASSERT_TRUE(clear.CopyToLeadBitmap(&lead));
    ASSERT_EQ(LtSaveFile(png.u16string().c_str(), &lead, FILE_PNG, 32, 0, nullptr), LT_SUCCESS);
    LTFILEINFO facts;
    ASSERT_EQ(LtFileInfo(png.u16string().c_str(), &facts, 0, nullptr), LT_SUCCESS);
    ASSERT_TRUE(facts.Flags & FILEINFO_HAS_ALPHA) << "the file does carry its transparency";
    ASSERT_TRUE(info.SetPathAndQuery(png.u16string()));
    bitmap = info.LoadGdiplusBitmap();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(PixelAt(*bitmap, 2, 2) >> 24, 0xFFu);
}

} // namespace
} // namespace editor::test
