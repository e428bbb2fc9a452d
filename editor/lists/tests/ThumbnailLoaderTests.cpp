/*
 * Tests the editor's thumbnail loader from its settings up to finished thumbnails on disk. The
 * first tests check the size limit and the index ranges requested for a visible span. The fixture
 * then writes three small photos, opens their folder, requests everything as visible and waits for
 * the loader, after which thumbnail sizes, pixels and cache files are checked. The loader must be
 * shut down before its files are judged, since the size limit is applied at that point.
 */
#include "lists/loader/ThumbnailLoader.h"

#include "PhotoFiles.h"
#include "TempEnv.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "content/thumbcache/ThumbCacheIndex.h"
#include "lists/sync/CThumbListSyncMgr.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace content;

using namespace suitelists;

using namespace editorlists;
using phototest::DibTarget;
using phototest::Near;

namespace {

namespace fs = std::filesystem;

TEST(EditorLoaderOptionsTest, TheWholeCacheGoesOnceItIsOver150MillionBytes)
{
    const CZPCacheManager::Options options = EditorLoaderOptions();
    EXPECT_EQ(options.sizeLimit, 150000000);
    EXPECT_EQ(options.overLimit, CZPCacheManager::Options::OverLimit::WipeAll);
}

TEST(EditRequestsTest, SmallForTheFolderLargeAroundWhatIsShown)
{
    struct Case {
        const char* name;
        int count, visibleFirst, visibleLast;
        CZPCacheManager::Range small, large;
    };
    const CZPCacheManager::Range none {};
    const Case cases[] = {
        { "near the top, clamped at 0", 100, 10, 14, { 0, 99, 10, 14, 1 }, { 0, 34, 10, 14, 1 } },
        { "short span widens by 20", 100, 40, 44, { 0, 99, 40, 44, 1 }, { 20, 64, 40, 44, 1 } },
        { "span of 10 widens by 20", 100, 40, 50, { 0, 99, 40, 50, 1 }, { 20, 70, 40, 50, 1 } },
        { "span of 11 widens by 22", 100, 40, 51, { 0, 99, 40, 51, 1 }, { 18, 73, 40, 51, 1 } },
        { "near the end, clamped at the last", 100, 90, 99, { 0, 99, 90, 99, 1 }, { 70, 99, 90, 99, 1 } },
        { "one item", 1, 0, 0, { 0, 0, 0, 0, 1 }, { 0, 0, 0, 0, 1 } },
        { "visible past the end", 3, 1, 7, { 0, 2, 1, 2, 1 }, { 0, 2, 1, 2, 1 } },
        { "empty folder", 0, 0, 0, none, none },
        { "nothing visible", 10, -1, -1, none, none },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EditRequests r = MakeEditRequests(c.count, c.visibleFirst, c.visibleLast);
        // The extra field has a check of its own below, so the test doesn't rest on SameAs
        // comparing it.
        EXPECT_TRUE(r.small.SameAs(c.small)) << r.small.first << ".." << r.small.last;
        EXPECT_EQ(r.small.extra, c.small.extra);
        EXPECT_TRUE(r.large.SameAs(c.large)) << r.large.first << ".." << r.large.last;
        EXPECT_EQ(r.large.extra, c.large.extra);
    }
}

class ThumbnailLoaderTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        // The folder lists only formats of the suite's table.
        IsSupportedPhoto(u"a.jpg");
        for (int i = 0; i < 3; ++i)
            phototest::WritePhoto(photos() / ("p" + std::to_string(i) + ".jpg"), 400, 200, phototest::kRed,
                phototest::kBlue);
    }
    // Runs after tests that never made the shared loader or have destroyed it already, so
    // DestroyThumbnailLoader has to accept both.
    void TearDown() override { DestroyThumbnailLoader(); }

    fs::path photos() const { return tempDir() / "photos"; }

    // Adopt takes over the reference that CreateFolderForPath hands out. The check is an EXPECT
    // because an ASSERT can't be used in a function that returns a value.
    ContentRefPtr<CZPFolder> OpenPhotos()
    {
        const std::u16string path = win32::FromUtf8(photos().string());
        auto folder = ContentRefPtr<CZPFolder>::Adopt(m_contents.CreateFolderForPath(path.c_str()));
        int32_t hidden = 0;
        EXPECT_TRUE(folder && folder->Load(hidden));
        folder->Sort(0, 1);
        return folder;
    }

    // Marks every item as visible and blocks until the loader is idle, for at most 30 seconds. A
    // failed ASSERT leaves this helper but not the test that called it.
    static void Run(CZPCacheManager& loader, CZPFolder* folder)
    {
        RequestVisible(loader, folder, folder->GetCount(), 0, folder->GetCount() - 1, 1);
        ASSERT_TRUE(loader.WaitUntilIdle(30000));
    }

    static SIZE ThumbSize(CZPFolder* folder, int index, int32_t large)
    {
        int32_t width = 0;
        int32_t height = 0;
        EXPECT_TRUE(folder->GetAt(index)->GetThumbnailSize(large, width, height));
        return { width, height };
    }

    ContentManager m_contents;
};

// The editor's loader keeps its cache in "Edit" and composes large thumbnails into the cell
// 4 px inside each side: a 400 × 200 photo in a 340 cell becomes 332 × 166, its small one
// 100 × 50, both still red on the left and blue on the right.
TEST_F(ThumbnailLoaderTest, MakesBothThumbnailsOfAFolderInItsOwnCache)
{
    CZPCacheManager* loader = GetThumbnailLoader();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(GetThumbnailLoader(), loader);
    EXPECT_EQ(fs::path(win32::ToUtf8(loader->GetIndexPath())), m_env.dataHome() / "Velora" / "Glimmora" / "Edit" / "zp_cache.idx");

    auto folder = OpenPhotos();
    ASSERT_EQ(folder->GetCount(), 3);
    Run(*loader, folder.Get());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The cell leaves 340 - 2 × 4 = 332 for the width, a scale of 0.83, and 200 × 0.83 = 166.
        const SIZE large = ThumbSize(folder.Get(), i, 1);
        EXPECT_EQ(large.cx, 332);
        EXPECT_EQ(large.cy, 166);
        const SIZE small = ThumbSize(folder.Get(), i, 0);
        EXPECT_EQ(small.cx, 100);
        EXPECT_EQ(small.cy, 50);
    }
    // The target has the size of the small thumbnail, so it is drawn unscaled. The points at x 10
    // and x 90 lie well inside the two halves, away from the blurred edge at 50.
    DibTarget target(100, 50);
    int32_t small = 0;
    int32_t quality = 0;
    ASSERT_TRUE(folder->GetAt(1)->DrawThumbnailAt(RECT { 0, 0, 100, 50 }, target.dc(), small, quality));
    EXPECT_TRUE(Near(target.At(10, 25), phototest::kRed));
    EXPECT_TRUE(Near(target.At(90, 25), phototest::kBlue));

    // Shutting down must keep a cache this small, so the index is still there for the next start.
    DestroyThumbnailLoader();
    EXPECT_TRUE(fs::exists(m_env.dataHome() / "Velora" / "Glimmora" / "Edit" / "zp_cache.idx"));
}

// At shutdown the editor wipes a cache grown past the limit; one exactly at the limit is kept.
TEST_F(ThumbnailLoaderTest, ACacheOverTheLimitIsWipedAtExit)
{
    // Takes a loader of its own through its whole life on the editor's cache folder, with just the
    // limit changed. Later runs find the files the earlier ones left. The index path is returned
    // as text because the loader is gone by then.
    const auto runWithLimit = [&](int64_t limit) {
        CZPCacheManager::Options options = EditorLoaderOptions();
        options.sizeLimit = limit;
        CZPCacheManager loader(options);
        EXPECT_TRUE(loader.SetCacheFolder(kEditCacheFolder));
        loader.StartThread();
        loader.SetListShown(1);
        auto folder = OpenPhotos();
        Run(loader, folder.Get());
        loader.Shutdown();
        return win32::ToUtf8(loader.GetIndexPath());
    };
    // The first run has a limit that can't be reached, so its cache survives and can be measured.
    const fs::path index = runWithLimit(INT64_MAX);
    ASSERT_TRUE(fs::exists(index));
    ThumbCacheIndex opened;
    ThumbCacheIndexInit(opened);
    ASSERT_TRUE(ThumbCacheIndexOpen(opened, win32::FromUtf8(index.string()).c_str()));
    const int64_t total = ThumbCacheIndexGetTotalBytes(opened);
    // Closed before the next run opens the same index.
    ThumbCacheIndexFree(opened);
    ASSERT_GT(total, 0);

    // The thumbnails are already cached, so this run has to leave the total as it was. A total
    // equal to the limit is kept; one byte less in the next run tips it over, and both the index
    // and the cache folder go.
    runWithLimit(total);
    EXPECT_TRUE(fs::exists(index)) << "at the limit";
    EXPECT_TRUE(fs::exists(index.parent_path() / "cache"));
    runWithLimit(total - 1);
    EXPECT_FALSE(fs::exists(index)) << "over the limit";
    EXPECT_FALSE(fs::exists(index.parent_path() / "cache"));
}

} // namespace
