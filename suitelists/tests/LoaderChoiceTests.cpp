/*
 * Checks how FitArchiveThumbnail sizes a picture for its box and which loader MakeLoader picks for
 * an item. The loader test fills a temporary folder with one photo and one subfolder, loads and
 * sorts it, and hands the items over. Page items come from a CTifFolder built from a path and a
 * page count, so the test writes no TIFF.
 */
#include "suitelists/BitmapLoaders.h"
#include "suitelists/CTifFolder.h"

#include "TempEnv.h"
#include "content/folders/CSupportFileFormat.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace content;

using namespace suitelists;

namespace {

// Archive thumbnails: a photo that fits keeps its size; a larger one is fitted keeping its shape.
TEST(ArchiveThumbnailFit, SmallerPhotosKeepTheirSize)
{
    struct Case {
        int width, height, box;
        LONG cx, cy;
    };
    const Case cases[] = {
        { 100, 50, 340, 100, 50 },
        { 340, 340, 340, 340, 340 }, // exactly the box
        { 341, 340, 340, 340, 339 },
        { 680, 340, 340, 340, 170 },
        { 20, 60, 40, 13, 40 },
        { 40, 40, 40, 40, 40 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Both sides shrink by the same ratio, the tighter side sets it, and the fraction is
        // dropped: 20x60 in a box of 40 becomes 40 high and 20 * 40 / 60 = 13 wide.
        const SIZE fitted = FitArchiveThumbnail(c.width, c.height, c.box, c.box);
        EXPECT_EQ(fitted.cx, c.cx);
        EXPECT_EQ(fitted.cy, c.cy);
    }
}

class LoaderChoice : public glimmora::test::TempEnvTest {
protected:
    // Held by the fixture, so it outlasts the folder references in a test body.
    ContentManager m_contents;
};

// Each kind of picture has its loader, ready at once; folders and nothing have none.
TEST_F(LoaderChoice, EachPictureKindHasALoaderReadyAtOnce)
{
    GetSupportFileFormat().AddFormat(u"jpg", 0);
    // The content is a single letter and no image, so the choice of loader cannot rest on decoding
    // it.
    glimmora::test::WriteFile(tempDir() / "photos" / "a.jpg", "x");
    std::filesystem::create_directories(tempDir() / "photos" / "sub");
    auto folder = ContentRefPtr<CZPFolder>::Adopt(
        m_contents.CreateFolderForPath(win32::FromUtf8((tempDir() / "photos").string()).c_str()));
    int32_t hidden = 0;
    ASSERT_TRUE(folder && folder->Load(hidden));
    folder->Sort(CZPFolder::kSortByName, 1);
    ASSERT_EQ(folder->GetCount(), 2);
    // The subfolder sorts ahead of the photo, which puts the photo at index 1 and the folder at 0.
    auto photo = folder->GetAt(1);
    ASSERT_EQ(photo->GetKind(), kKindPhoto);
    auto file = MakeLoader(photo.Get(), u"");
    ASSERT_NE(dynamic_cast<CLoadBitmapFile*>(file.get()), nullptr);
    EXPECT_EQ(file->IsReady(), 1);
    EXPECT_EQ(file->IsArchive(), 0);
    EXPECT_EQ(file->NeedsReopen(photo.Get()), 0);

    auto tif = ContentRefPtr<CTifFolder>::Adopt(new CTifFolder(nullptr, u"/pictures/scan.tif", 2, 0, 0));
    ASSERT_TRUE(tif->Load(hidden));
    auto pages = MakeLoader(tif->GetAt(1).Get(), u"");
    ASSERT_NE(dynamic_cast<CLoadBitmapTifFile*>(pages.get()), nullptr);
    EXPECT_EQ(pages->IsReady(), 1);
    EXPECT_EQ(pages->IsArchive(), 0);
    // Pages count from 1 while items count from 0, so item 1 is page 2.
    EXPECT_EQ(CLoadBitmapTifFile::PageOf(tif->GetAt(1).Get()), 2);

    EXPECT_EQ(MakeLoader(folder->GetAt(0).Get(), u""), nullptr) << "a folder";
    EXPECT_EQ(MakeLoader(nullptr, u""), nullptr);
}

} // namespace
