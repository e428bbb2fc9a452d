#include "lists/loader/ThumbnailLoader.h"
#include "lists/sync/CThumbListSyncMgr.h"

#include "PhotoFiles.h"
#include "TempEnv.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>

using namespace content;

using namespace suitelists;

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

// A photo of noise with an alpha channel is encoded losslessly and barely compresses: it still
// gets its large thumbnail, beside the others of its folder.
TEST_F(LoaderEdgeTest, ANoisyPhotoWithAlphaGetsItsThumbnailBesideTheOthers)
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
    const SIZE expected[] = { { 332, 166 }, { 332, 332 }, { 332, 166 } };
    for (int i : { 0, 1, 2 }) {
        int32_t large = 1;
        int32_t width = 0;
        int32_t height = 0;
        EXPECT_TRUE(folder->GetAt(i)->GetThumbnailSize(large, width, height)) << i;
        EXPECT_EQ(width, expected[i].cx) << i;
        EXPECT_EQ(height, expected[i].cy) << i;
    }
}

// The encoder writes a thumbnail only into a buffer it fits: one byte short is refused and left
// as it was, exactly its size is taken, and the loader's capacity holds the worst photos a
// thumbnail of the cell's size is made of (noise with alpha as PNG, noise without as JPEG).
TEST_F(LoaderEdgeTest, TheEncodeBufferIsNeverWrittenPastAndTheLoadersCapacityFits)
{
    struct Case {
        const char* name;
        bool alpha;
        const char* file;
    };
    const Case cases[] = {
        { "noise with alpha", true, "n.png" },
        { "noise without alpha", false, "n.jpg" },
    };
    constexpr int kSide = 332;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = tempDir() / "capacity" / c.file;
        if (c.alpha) {
            WriteNoisePng(path, 800, 800);
        } else {
            std::mt19937 random(7);
            std::vector<uint8_t> pixels(size_t(800) * 800 * 3);
            for (uint8_t& byte : pixels)
                byte = static_cast<uint8_t>(random());
            LTBITMAP bitmap;
            ASSERT_EQ(LtCreateBitmap(&bitmap, TYPE_USER, 800, 800, 24, ORDER_BGR, nullptr, TOP_LEFT, pixels.data(),
                          pixels.size()),
                LT_SUCCESS);
            fs::create_directories(path.parent_path());
            ASSERT_EQ(LtSaveFile(win32::FromUtf8(path.string()).c_str(), &bitmap, FILE_JPEG, 24, 2, nullptr),
                LT_SUCCESS);
            LtFreeBitmap(&bitmap);
        }
        CZPLeadBitmap source;
        ASSERT_TRUE(source.LoadFile(win32::FromUtf8(path.string()).c_str(), 0));

        const int capacity = CZPCacheManager::EncodeCapacity(kSide, kSide);
        std::vector<BYTE> roomy(static_cast<size_t>(capacity));
        int size = capacity;
        ASSERT_TRUE(source.MakeThumbnail(kSide, kSide, roomy.data(), &size, 2, 0));
        ASSERT_GT(size, 0);
        EXPECT_LE(size, capacity);
        // The old fixed buffer of a 340-pixel RGB picture was too small for the noise with alpha.
        if (c.alpha) {
            EXPECT_GT(size, 340 * 340 * 3);
            EXPECT_EQ(roomy[1], 'P');
        } else {
            EXPECT_EQ(roomy[0], 0xFF);
            EXPECT_EQ(roomy[1], 0xD8);
        }
        const int encoded = size;

        // Exactly sized buffers, so that the address sanitizer sees a write past them.
        std::vector<BYTE> tight(static_cast<size_t>(encoded) - 1, 0xAB);
        size = encoded - 1;
        EXPECT_FALSE(source.MakeThumbnail(kSide, kSide, tight.data(), &size, 2, 0));
        EXPECT_EQ(size, encoded - 1);
        EXPECT_TRUE(std::all_of(tight.begin(), tight.end(), [](BYTE b) { return b == 0xAB; }));

        std::vector<BYTE> exact(static_cast<size_t>(encoded));
        size = encoded;
        EXPECT_TRUE(source.MakeThumbnail(kSide, kSide, exact.data(), &size, 2, 0));
        EXPECT_EQ(size, encoded);
    }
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
