#include "lists/loader/ThumbnailLoader.h"

#include "PhotoFiles.h"
#include "TempEnv.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

using namespace editorlists;

namespace {

namespace fs = std::filesystem;

// A photo of random pixels with a varying alpha channel: its thumbnail keeps the alpha, so the
// loader encodes it losslessly, and noise does not compress.
void WriteNoisePng(const fs::path& path, int width, int height)
{
    std::mt19937 random(53);
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (uint8_t& byte : pixels)
        byte = static_cast<uint8_t>(random());
    LTBITMAP bitmap;
    ASSERT_EQ(LtCreateBitmap(
                  &bitmap, TYPE_USER, width, height, 32, ORDER_BGR, nullptr, TOP_LEFT, pixels.data(), pixels.size()),
        LT_SUCCESS);
    fs::create_directories(path.parent_path());
    ASSERT_EQ(LtSaveFile(win32::FromUtf8(path.string()).c_str(), &bitmap, FILE_PNG, 32, 0, nullptr), LT_SUCCESS);
    LtFreeBitmap(&bitmap);
}

class LoaderEdgeTest : public glimmora::test::TempEnvTest {
protected:
    void TearDown() override { DestroyThumbnailLoader(); }

    ContentRefPtr<CZPFolder> Open(const fs::path& dir)
    {
        const std::u16string path = win32::FromUtf8(dir.string());
        auto folder = ContentRefPtr<CZPFolder>::Adopt(m_contents.CreateFolderForPath(path.c_str()));
        int32_t hidden = 0;
        EXPECT_TRUE(folder && folder->Load(hidden));
        folder->Sort(0, 1);
        return folder;
    }

    ContentManager m_contents;
};

// A thumbnail whose encoding is larger than the loader's encode buffer must never be written past
// it: the photo is left without that thumbnail and the loader goes on with the next photos.
TEST_F(LoaderEdgeTest, AThumbnailThatDoesNotFitTheBufferIsDroppedAndTheOthersAreMade)
{
    IsSupportedPhoto(u"a.jpg");
    const fs::path dir = tempDir() / "photos";
    phototest::WritePhoto(dir / "a.jpg", 400, 200, phototest::kRed, phototest::kBlue);
    WriteNoisePng(dir / "b.png", 800, 800);
    phototest::WritePhoto(dir / "c.jpg", 400, 200, phototest::kRed, phototest::kBlue);
    CZPCacheManager* loader = GetThumbnailLoader();
    ASSERT_NE(loader, nullptr);
    auto folder = Open(dir);
    ASSERT_EQ(folder->GetCount(), 3);
    RequestVisible(*loader, folder.Get(), 3, 0, 2, 1);
    ASSERT_TRUE(loader->WaitUntilIdle(60000));
    const auto largeOf = [&](int index, SIZE& size) {
        int32_t large = 1;
        int32_t width = 0;
        int32_t height = 0;
        const bool made = folder->GetAt(index)->GetThumbnailSize(large, width, height);
        size = { width, height };
        return made;
    };
    for (int i : { 0, 2 }) {
        SIZE size {};
        EXPECT_TRUE(largeOf(i, size)) << i;
        EXPECT_EQ(size.cx, 332) << i;
    }
    SIZE size {};
    largeOf(1, size);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 0);
}

// Starting a running loader starts no second worker, and stopping a stopped one returns at once;
// a stopped loader starts again and still makes thumbnails.
TEST_F(LoaderEdgeTest, ASecondStartAndASecondStopDoNothing)
{
    IsSupportedPhoto(u"a.jpg");
    const fs::path dir = tempDir() / "photos";
    phototest::WritePhoto(dir / "a.jpg", 400, 200, phototest::kRed, phototest::kBlue);
    phototest::WritePhoto(dir / "b.jpg", 200, 400, phototest::kRed, phototest::kBlue);
    CZPCacheManager loader(EditorLoaderOptions());
    ASSERT_TRUE(loader.SetCacheFolder(kEditCacheFolder));
    loader.StartThread();
    loader.StartThread();
    loader.SetListShown(1);
    auto folder = Open(dir);
    ASSERT_EQ(folder->GetCount(), 2);
    RequestVisible(loader, folder.Get(), 2, 0, 0, 1);
    ASSERT_TRUE(loader.WaitUntilIdle(30000));
    loader.StopThread();
    loader.StopThread();
    loader.StartThread();
    RequestVisible(loader, folder.Get(), 2, 1, 1, 1);
    ASSERT_TRUE(loader.WaitUntilIdle(30000));
    for (int i : { 0, 1 }) {
        int32_t large = 1;
        int32_t width = 0;
        int32_t height = 0;
        EXPECT_TRUE(folder->GetAt(i)->GetThumbnailSize(large, width, height)) << i;
        EXPECT_GT(width, 0) << i;
    }
    loader.Shutdown();
    loader.StartThread(); // shut down: stays stopped
    loader.Shutdown();
}

} // namespace
