#include "suitelists/CZPCacheManager.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "suitelists/ILoadBitmap.h"
#include "content/bitmap/IZPBitmap.h"
#include "core/app/ViewerStartup.h"
#include "ViewerTestSupport.h"
#include "ZipWriter.h"
#include "content/archive/CZPZipFolder.h"
#include "content/bitmap/BitmapThumbnailOps.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/CZPContentBase.h"
#include "common/files/AppFolders.h"
#include "ltfil.h"
#include "ltkrn.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <omp.h>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

using namespace viewer;

using namespace common;

using namespace content;

using namespace suitelists;

namespace {

using namespace viewertest;
namespace fs = std::filesystem;

// What the fake loader was asked to decode, in order.
struct LoadLog {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> full;
    std::vector<std::string> thumbs;
    int orientation { 1 };
    // The thumbnail load of `held` waits until `release` says so (checked under the lock).
    std::string held;
    std::function<bool()> release;
};

// Decodes nothing: makes blank pictures of a fixed size and records the request.
class FakeLoader : public ILoadBitmap {
public:
    explicit FakeLoader(LoadLog& log)
        : m_log(log)
    {
    }
    ThumbnailResult LoadThumbnail(IZPContentBase* content, const BitmapPtr& bitmap, const ThumbnailOptions&) override
    {
        {
            std::unique_lock guard(m_log.lock);
            const std::string name = win32::ToUtf8(content->GetName());
            m_log.thumbs.push_back(name);
            m_log.changed.notify_all();
            if (name == m_log.held && m_log.release)
                m_log.changed.wait(guard, m_log.release);
        }
        ThumbnailResult result;
        result.outcome = Blank(bitmap, 200, 100) ? LoadOutcome::Loaded : LoadOutcome::DecodeFailed;
        result.noEmbedded = true;
        return result;
    }
    LoadOutcome LoadFull(IZPContentBase* content, const BitmapPtr& bitmap, const DecodeOptions&) override
    {
        {
            std::lock_guard guard(m_log.lock);
            m_log.full.push_back(win32::ToUtf8(content->GetName()));
        }
        return Blank(bitmap, 400, 300) ? LoadOutcome::Loaded : LoadOutcome::DecodeFailed;
    }
    LoadOutcome LoadPage(IZPContentBase*, const BitmapPtr&, const DecodeOptions&) override
    {
        return LoadOutcome::NothingToLoad;
    }
    int IsArchive() override { return 0; }
    int NeedsReopen(IZPContentBase*) override { return 0; }
    int IsReady() override { return 1; }

private:
    int Blank(const BitmapPtr& bitmap, int width, int height)
    {
        if (!bitmap->CreateBlank(width, height, 24))
            return 0;
        bitmap->SetOrientation(m_log.orientation);
        return 1;
    }
    LoadLog& m_log;
};

class CacheManagerTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        omp_set_num_threads(1);
        LoadFormatSettings();
        for (int i = 0; i < 10; ++i)
            Make("photos/p" + std::to_string(i) + ".jpg");
    }

    ContentRefPtr<CZPFolder> OpenPhotos()
    {
        const std::u16string path = W(tempDir() / "photos");
        auto folder = ContentRefPtr<CZPFolder>::Adopt(m_contents.CreateFolderForPath(path.c_str()));
        int32_t hidden = 0;
        EXPECT_TRUE(folder && folder->Load(hidden));
        folder->Sort(0, 1);
        return folder;
    }

    std::unique_ptr<CZPCacheManager> MakeManager(int autoRotate = 1)
    {
        auto manager = std::make_unique<CZPCacheManager>();
        manager->SetLoaderFactory(
            [this](IZPContentBase*, const std::u16string&) { return std::make_unique<FakeLoader>(m_log); });
        manager->SetAutoRotate(autoRotate);
        EXPECT_TRUE(manager->SetCacheFolder(u"Thumbnail"));
        manager->StartThread();
        return manager;
    }

    // Sends the request and waits for the worker to finish with it.
    static void Request(
        CZPCacheManager& manager, CZPFolder* folder, int first, int last, int visibleFirst, int visibleLast, int queue)
    {
        manager.RequestContent(folder, first, last, visibleFirst, visibleLast, queue, 0, 1);
        ASSERT_TRUE(manager.WaitUntilIdle(30000));
    }

    std::vector<std::string> TakeFull()
    {
        std::lock_guard guard(m_log.lock);
        return std::exchange(m_log.full, {});
    }
    std::vector<std::string> TakeThumbs()
    {
        std::lock_guard guard(m_log.lock);
        auto thumbs = std::exchange(m_log.thumbs, {});
        std::sort(thumbs.begin(), thumbs.end());
        return thumbs;
    }

    // The large thumbnail of the folder's one photo as the list's 150-pixel cells get it (their
    // picture area is 109 x 76), drawn at its own size.
    struct Drawn {
        int width { 0 };
        int height { 0 };
        std::vector<uint8_t> bgra;
        uint32_t At(int x, int y) const
        {
            const uint8_t* p = &bgra[(size_t(y) * width + x) * 4];
            return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    };
    Drawn DrawInCells(const fs::path& folderPath)
    {
        auto folder = ContentRefPtr<CZPFolder>::Adopt(m_contents.CreateFolderForPath(W(folderPath).c_str()));
        int32_t hidden = 0;
        EXPECT_TRUE(folder && folder->Load(hidden));
        CZPCacheManager manager;
        EXPECT_TRUE(manager.SetCacheFolder(u"Thumbnail"));
        manager.SetCellLayoutSource([](int) { return CZPCacheManager::CellLayout { 10, 14, 129, 105 }; });
        manager.SetCellSize(150, 150);
        manager.SetListShown(1);
        manager.StartThread();
        Request(manager, folder.Get(), 0, 0, 0, 0, CZPCacheManager::kQueueLargeThumbs);
        Drawn drawn;
        IZPContentBase* item = folder->GetAt(0).Get();
        int32_t large = 1, width = 0, height = 0, quality = 1;
        if (item && item->GetThumbnailSize(large, width, height) && width > 0 && height > 0) {
            BITMAPINFO info {};
            info.bmiHeader = { sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
            void* bits = nullptr;
            HDC dc = CreateCompatibleDC(nullptr);
            HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
            HGDIOBJ old = SelectObject(dc, dib);
            EXPECT_TRUE(item->DrawThumbnailAt({ 0, 0, width, height }, dc, large, quality));
            drawn = { width, height,
                std::vector<uint8_t>(
                    static_cast<uint8_t*>(bits), static_cast<uint8_t*>(bits) + size_t(width) * height * 4) };
            SelectObject(dc, old);
            DeleteObject(dib);
            DeleteDC(dc);
        }
        manager.Shutdown();
        return drawn;
    }

    ContentManager m_contents;
    LoadLog m_log;
};

TEST_F(CacheManagerTest, BitmapsAreLoadedVisibleFirstThenForwardThenBackward)
{
    auto folder = OpenPhotos();
    auto manager = MakeManager();
    Request(*manager, folder.Get(), 0, 9, 4, 5, CZPCacheManager::kQueueBitmaps);
    const std::vector<std::string> order
        = { "p4.jpg", "p5.jpg", "p6.jpg", "p7.jpg", "p8.jpg", "p9.jpg", "p3.jpg", "p2.jpg", "p1.jpg", "p0.jpg" };
    EXPECT_EQ(TakeFull(), order);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(manager->HasBitmap(i)) << i;

    // A range that wraps around the end keeps 8, 9, 0 and 1 and lets the rest go, without
    // decoding anything again.
    Request(*manager, folder.Get(), 8, 1, 9, 0, CZPCacheManager::kQueueBitmaps);
    EXPECT_TRUE(TakeFull().empty());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(manager->HasBitmap(i), i >= 8 || i <= 1) << i;

    // Back to the whole folder: only what was let go is decoded, nearest to the visible first.
    Request(*manager, folder.Get(), 0, 9, 9, 9, CZPCacheManager::kQueueBitmaps);
    const std::vector<std::string> again = { "p7.jpg", "p6.jpg", "p5.jpg", "p4.jpg", "p3.jpg", "p2.jpg" };
    EXPECT_EQ(TakeFull(), again);
    manager->Shutdown();
}

// Thumbnails are made for the requested range and nothing outside it, whichever side of the
// visible part is longer and when the range wraps around the end; the visible part being done
// is what a list waits for before its first screenful is complete.
TEST_F(CacheManagerTest, ThumbnailsAreMadeForTheRangeOnly)
{
    struct Case {
        int first, last, visibleFirst, visibleLast;
        std::vector<std::string> made;
    };
    const std::vector<Case> cases = {
        { 3, 8, 4, 4, { "p3.jpg", "p4.jpg", "p5.jpg", "p6.jpg", "p7.jpg", "p8.jpg" } },
        { 2, 5, 4, 5, { "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg" } },
        { 8, 1, 9, 9, { "p0.jpg", "p1.jpg", "p8.jpg", "p9.jpg" } },
    };
    for (const Case& c : cases) {
        auto folder = OpenPhotos();
        auto manager = MakeManager();
        EXPECT_FALSE(manager->VisibleThumbnailsReady()) << "nothing asked yet";
        Request(
            *manager, folder.Get(), c.first, c.last, c.visibleFirst, c.visibleLast, CZPCacheManager::kQueueLargeThumbs);
        EXPECT_EQ(TakeThumbs(), c.made) << "range " << c.first << ".." << c.last;
        EXPECT_TRUE(manager->VisibleThumbnailsReady());
        // A photo of the visible part without its thumbnail: the screenful is not complete.
        int32_t large = 1;
        folder->GetAt(c.visibleFirst)->ReleaseThumbnail(large);
        EXPECT_FALSE(manager->VisibleThumbnailsReady());
        const fs::path index = fs::path(win32::ToUtf8(manager->GetIndexPath()));
        manager->Shutdown();
        // The next case starts without cached thumbnails.
        fs::remove_all(index.parent_path());
    }
}

// Whether a request wakes the worker, seen through the round it runs: a round ends by letting go
// of thumbnails outside the ranges, so a small thumbnail put on a photo outside queue 1's range
// survives a request that did not wake the worker and is gone after one that did.
TEST_F(CacheManagerTest, ARequestWakesTheWorkerOnlyWhenSomethingIsLeftToDo)
{
    auto folder = OpenPhotos();
    auto manager = MakeManager();
    Request(*manager, folder.Get(), 0, 2, 0, 0, CZPCacheManager::kQueueBitmaps);
    Request(*manager, folder.Get(), 0, 4, 0, 4, CZPCacheManager::kQueueSmallThumbs);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(manager->HasBitmap(i)) << i;
    IZPContentBase* outside = folder->GetAt(8).Get();
    auto putThumbnail = [&] {
        BitmapPtr bitmap = std::make_shared<CZPLeadBitmap>();
        ASSERT_TRUE(bitmap->CreateBlank(20, 10, 24));
        int32_t small = 0, ignored = 0, state = 1;
        outside->SetThumbnail(bitmap, small, ignored, state);
    };
    auto woke = [&] {
        EXPECT_TRUE(manager->WaitUntilIdle(30000));
        int32_t small = 0;
        return !outside->HasThumbnail(small);
    };
    struct Case {
        const char* name;
        int first, last, visibleFirst, visibleLast, queue, force, extra;
        bool wakes;
    };
    const int bitmaps = CZPCacheManager::kQueueBitmaps;
    const Case cases[] = {
        { "queue done, same range", 0, 2, 0, 0, bitmaps, 0, 1, false },
        { "only the extra value differs", 0, 2, 0, 0, bitmaps, 0, 7, false },
        { "forced", 0, 2, 0, 0, bitmaps, 1, 1, true },
        { "first differs", 1, 2, 0, 0, bitmaps, 0, 1, true },
        { "back to the range the worker took", 0, 2, 0, 0, bitmaps, 0, 1, true },
        { "last differs", 0, 1, 0, 0, bitmaps, 0, 1, true },
        { "back again", 0, 2, 0, 0, bitmaps, 0, 1, true },
        { "visible first differs", 0, 2, 1, 1, bitmaps, 0, 1, true },
        { "visible last differs", 0, 2, 1, 2, bitmaps, 0, 1, true },
        { "queue done again, same range", 0, 2, 1, 2, bitmaps, 0, 1, false },
        { "thumbnail queue never done in its second pass", 0, 4, 0, 4,
            CZPCacheManager::kQueueSmallThumbs, 0, 1, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putThumbnail();
        manager->RequestContent(folder.Get(), c.first, c.last, c.visibleFirst, c.visibleLast, c.queue, c.force, c.extra);
        EXPECT_EQ(woke(), c.wakes);
    }
    // A request without a folder always wakes the worker, which leaves the folder and its bitmaps.
    ASSERT_TRUE(manager->HasBitmap(1));
    manager->RequestContent(nullptr, 0, 2, 1, 2, bitmaps, 0, 1);
    EXPECT_TRUE(manager->WaitUntilIdle(30000));
    EXPECT_FALSE(manager->HasBitmap(1));
    manager->Shutdown();
}

TEST_F(CacheManagerTest, DecodedBitmapsArePostedWithATicketTakenOnce)
{
    auto folder = OpenPhotos();
    auto manager = MakeManager();
    const HWND window = MakeTestWindow();
    manager->SetNotifyWindow(0, window);
    Request(*manager, folder.Get(), 3, 3, 3, 3, CZPCacheManager::kQueueBitmaps);
    MSG message {};
    ASSERT_TRUE(PeekMessageW(
        &message, window, CZPCacheManager::kBitmapReadyMessage, CZPCacheManager::kBitmapReadyMessage, PM_REMOVE));
    EXPECT_EQ(message.wParam, 3u);
    BitmapPtr bitmap = manager->TakePostedBitmap(message.lParam);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->GetWidth(), 400);
    EXPECT_FALSE(manager->TakePostedBitmap(message.lParam));
    manager->SetNotifyWindow(0, nullptr);
    manager->Shutdown();
    DestroyWindow(window);
}

TEST_F(CacheManagerTest, CachedThumbnailsAreReusedUntilTheFileOrTheOrientationChoiceChanges)
{
    m_log.orientation = 6; // made with the orientation applied
    {
        auto folder = OpenPhotos();
        auto manager = MakeManager(1);
        Request(*manager, folder.Get(), 0, 9, 0, 9, CZPCacheManager::kQueueLargeThumbs);
        EXPECT_EQ(TakeThumbs().size(), 10u);
        int32_t large = 1;
        EXPECT_TRUE(folder->GetAt(0)->HasThumbnail(large));
        manager->Shutdown();
    }
    {
        // A warm cache: nothing is decoded, every thumbnail comes from the records.
        auto folder = OpenPhotos();
        auto manager = MakeManager(1);
        Request(*manager, folder.Get(), 0, 9, 0, 9, CZPCacheManager::kQueueLargeThumbs);
        EXPECT_TRUE(TakeThumbs().empty());
        int32_t large = 1;
        EXPECT_TRUE(folder->GetAt(5)->HasThumbnail(large));
        manager->Shutdown();
    }
    {
        // p2 was written after its thumbnail was made: only it is made again.
        const std::string p2 = (tempDir() / "photos/p2.jpg").string();
        struct stat st { };
        ASSERT_EQ(stat(p2.c_str(), &st), 0);
        utimbuf times { st.st_atime, st.st_mtime + 100 };
        ASSERT_EQ(utime(p2.c_str(), &times), 0);
        auto folder = OpenPhotos();
        auto manager = MakeManager(1);
        Request(*manager, folder.Get(), 0, 9, 0, 9, CZPCacheManager::kQueueLargeThumbs);
        EXPECT_EQ(TakeThumbs(), (std::vector<std::string> { "p2.jpg" }));
        manager->Shutdown();
    }
    {
        // Turning auto-rotation off makes every record made with it stale.
        auto folder = OpenPhotos();
        auto manager = MakeManager(0);
        Request(*manager, folder.Get(), 0, 9, 0, 9, CZPCacheManager::kQueueLargeThumbs);
        EXPECT_EQ(TakeThumbs().size(), 10u);
        manager->Shutdown();
    }
}

// A folder's records read ahead while it is listed serve its first request; records read ahead
// for one folder never serve another, and a folder in view keeps its own records.
TEST_F(CacheManagerTest, RecordsReadAheadServeOnlyTheirFolder)
{
    for (int i = 0; i < 4; ++i)
        Make("other/o" + std::to_string(i) + ".jpg");
    auto make = [this](const char* name) {
        return ContentRefPtr<CZPFolder>::Adopt(m_contents.CreateFolderForPath(W(tempDir() / name).c_str()));
    };
    auto list = [](CZPFolder* folder) {
        int32_t hidden = 0;
        EXPECT_TRUE(folder->Load(hidden));
        folder->Sort(0, 1);
    };
    auto open = [&](const char* name) {
        auto folder = make(name);
        list(folder.Get());
        return folder;
    };
    auto allHaveLarge = [](CZPFolder* folder) {
        for (int i = 0; i < folder->GetCount(); ++i) {
            int32_t large = 1;
            if (!folder->GetAt(i)->HasThumbnail(large))
                return false;
        }
        return true;
    };
    {
        // Both folders' thumbnails made once.
        auto manager = MakeManager();
        for (const char* name : { "photos", "other" }) {
            auto folder = open(name);
            Request(*manager, folder.Get(), 0, folder->GetCount() - 1, 0, 0, CZPCacheManager::kQueueLargeThumbs);
        }
        manager->Shutdown();
        EXPECT_EQ(TakeThumbs().size(), 14u);
    }
    struct Case {
        const char* prepared;
        const char* requested;
    };
    for (const Case& c : { Case { "photos", "photos" }, Case { "photos", "other" }, Case { "other", "photos" } }) {
        SCOPED_TRACE(std::string(c.prepared) + " then " + c.requested);
        auto manager = MakeManager();
        // As a list opens a folder: its records are asked for before it is listed.
        auto prepared = make(c.prepared);
        manager->PrepareFolder(prepared->GetPath());
        ASSERT_TRUE(manager->WaitUntilIdle(30000));
        auto folder = std::string(c.prepared) == c.requested ? prepared : make(c.requested);
        list(folder.Get());
        Request(*manager, folder.Get(), 0, folder->GetCount() - 1, 0, 0, CZPCacheManager::kQueueLargeThumbs);
        EXPECT_TRUE(TakeThumbs().empty()) << "every thumbnail from the cache";
        EXPECT_TRUE(allHaveLarge(folder.Get()));

        // With a folder in view, reading ahead another one leaves the view's records alone.
        manager->PrepareFolder(prepared->GetPath());
        int32_t large = 1;
        folder->GetAt(0)->ReleaseThumbnail(large);
        Request(*manager, folder.Get(), 0, folder->GetCount() - 1, 1, 1, CZPCacheManager::kQueueLargeThumbs);
        EXPECT_TRUE(TakeThumbs().empty()) << "still from the view's own records";
        EXPECT_TRUE(allHaveLarge(folder.Get()));
        manager->Shutdown();
    }
}

// Thumbnails never wait for the cache: whatever keeps it from being used (a folder where its
// index or data files belong, cache file names or a folder path too long for its records), every
// photo gets its thumbnail, and the cache is whole again from the next run on where it can be.
TEST_F(CacheManagerTest, ThumbnailsAreMadeWhenTheCacheCannotBeUsedAndTheCacheHeals)
{
    const fs::path longFolder = [] {
        fs::path relative = "long";
        while (relative.string().size() < 300)
            relative /= "dddddddddd";
        return relative;
    }();
    for (int i = 0; i < 3; ++i)
        Make((longFolder / ("q" + std::to_string(i) + ".jpg")).string());
    const fs::path plainData = m_env.dataHome();
    // Cache file names of "<data>/Velora/Glimmora/Thumbnail/cache/zp_cache_<counter>_L.dat" pass
    // 259 characters.
    const fs::path longData = [&] {
        fs::path data = m_env.root() / "data-long";
        while (data.string().size() < 240)
            data /= "eeeeeeeeee";
        return data;
    }();
    auto dataFolder = [] { return fs::path(win32::ToUtf8(GetUserDataFolder())); };
    auto replaceByFolders = [](const fs::path& folder) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            fs::remove(entry.path());
            fs::create_directories(entry.path());
        }
    };
    struct Case {
        const char* name;
        const fs::path* data;
        const char* photos;
        // Before the run that meets the damage; the cache of a first run is there.
        std::function<void(const fs::path& thumbnails)> damage;
        bool cachedNextRun;
    };
    const Case cases[] = {
        { "index replaced by a folder", &plainData, "photos",
            [](const fs::path& thumbnails) {
                fs::remove(thumbnails / "zp_cache.idx");
                fs::create_directories(thumbnails / "zp_cache.idx" / "inside");
            },
            true },
        { "data files replaced by folders", &plainData, "photos",
            [&](const fs::path& thumbnails) { replaceByFolders(thumbnails / "cache"); }, true },
        { "cache file names too long", &longData, "photos", nullptr, false },
        { "folder path of 300 characters", &plainData, longFolder.c_str(), nullptr, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("XDG_DATA_HOME", c.data->c_str(), 1);
        glimmora::detail::ResetUserDataFolderForTests();
        const fs::path thumbnails = dataFolder() / "Thumbnail";
        fs::remove_all(thumbnails);
        auto run = [&] {
            auto folder = ContentRefPtr<CZPFolder>::Adopt(m_contents.CreateFolderForPath(W(tempDir() / c.photos).c_str()));
            int32_t hidden = 0;
            EXPECT_TRUE(folder && folder->Load(hidden));
            folder->Sort(0, 1);
            const int count = folder->GetCount();
            auto manager = MakeManager();
            Request(*manager, folder.Get(), 0, count - 1, 0, count - 1, CZPCacheManager::kQueueLargeThumbs);
            Request(*manager, folder.Get(), 0, count - 1, 0, count - 1, CZPCacheManager::kQueueSmallThumbs);
            for (int i = 0; i < count; ++i)
                for (int32_t size : { 0, 1 })
                    EXPECT_TRUE(folder->GetAt(i)->HasThumbnail(size)) << i << " size " << size;
            manager->Shutdown();
            return count;
        };
        const int count = run();
        ASSERT_GT(count, 0);
        TakeThumbs();
        if (c.damage) {
            c.damage(thumbnails);
            run();
            EXPECT_EQ(TakeThumbs().size(), static_cast<size_t>(count)) << "made again";
        }
        run();
        EXPECT_EQ(TakeThumbs().size(), c.cachedNextRun ? 0u : static_cast<size_t>(count)) << "the run after";
    }
    setenv("XDG_DATA_HOME", plainData.c_str(), 1);
    glimmora::detail::ResetUserDataFolderForTests();
}

TEST_F(CacheManagerTest, ShutdownWhileBusyStopsTheWorkerBeforeReturning)
{
    auto folder = OpenPhotos();
    auto manager = MakeManager();
    manager->RequestContent(folder.Get(), 0, 9, 0, 9, CZPCacheManager::kQueueBitmaps, 1, 1);
    manager->Shutdown();
    const size_t decoded = TakeFull().size();
    EXPECT_LE(decoded, 10u);
    // After shut-down nothing more happens, whatever is asked.
    manager->RequestContent(folder.Get(), 0, 9, 0, 9, CZPCacheManager::kQueueBitmaps, 1, 1);
    manager->StartThread();
    EXPECT_TRUE(manager->WaitUntilIdle(1000));
    EXPECT_TRUE(TakeFull().empty());
}

// Thumbnails are handed out one at a time to all threads: every photo is made exactly once.
// The first photo's load is held until all others are made, so the small-thumbnail queue's
// second round reaches it while its first round is still running: it must wait for it rather
// than make it a second time.
TEST_F(CacheManagerTest, ThreadsSharingTheListMakeEveryThumbnailOnce)
{
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i)
        names.push_back("p" + std::to_string(i) + ".jpg");
    for (int queue : { CZPCacheManager::kQueueSmallThumbs, CZPCacheManager::kQueueLargeThumbs }) {
        SCOPED_TRACE(queue);
        {
            std::lock_guard guard(m_log.lock);
            m_log.held = "p0.jpg";
            m_log.release = [this] { return m_log.thumbs.size() >= 10; };
        }
        omp_set_num_threads(4);
        auto folder = OpenPhotos();
        auto manager = MakeManager();
        // All visible: one list, so the held load cannot keep another list from starting.
        Request(*manager, folder.Get(), 0, 9, 0, 9, queue);
        EXPECT_EQ(TakeThumbs(), names);
        for (int i = 0; i < 10; ++i) {
            int32_t small = 0;
            EXPECT_TRUE(folder->GetAt(i)->HasThumbnail(small)) << i;
        }
        const fs::path index = fs::path(win32::ToUtf8(manager->GetIndexPath()));
        manager->Shutdown();
        fs::remove_all(index.parent_path());
    }
}

// Shut-down while threads are inside loads of a shared list: it returns once they are out,
// nothing is made twice, and nothing runs afterwards.
TEST_F(CacheManagerTest, ShutdownDuringASharedListStopsEveryThread)
{
    bool open = false;
    {
        std::lock_guard guard(m_log.lock);
        m_log.held = "p0.jpg";
        m_log.release = [&open] { return open; };
    }
    omp_set_num_threads(4);
    auto folder = OpenPhotos();
    auto manager = MakeManager();
    manager->RequestContent(folder.Get(), 0, 9, 0, 9, CZPCacheManager::kQueueLargeThumbs, 1, 1);
    {
        std::unique_lock guard(m_log.lock);
        ASSERT_TRUE(m_log.changed.wait_for(guard, std::chrono::seconds(30),
            [this] { return std::find(m_log.thumbs.begin(), m_log.thumbs.end(), "p0.jpg") != m_log.thumbs.end(); }));
        open = true;
        m_log.changed.notify_all();
    }
    manager->Shutdown();
    const std::vector<std::string> made = TakeThumbs();
    EXPECT_LE(made.size(), 10u);
    EXPECT_EQ(std::adjacent_find(made.begin(), made.end()), made.end()) << "made twice";
    manager->RequestContent(folder.Get(), 0, 9, 0, 9, CZPCacheManager::kQueueLargeThumbs, 1, 1);
    manager->StartThread();
    EXPECT_TRUE(manager->WaitUntilIdle(1000));
    EXPECT_TRUE(TakeThumbs().empty());
}

// Archive entries are not photos of a folder: their size goes into their own record, read and
// written as what they are (this ran through the wrong class before).
TEST_F(CacheManagerTest, PhotosInsideAnArchiveRecordTheirSizeOnTheirEntry)
{
    CZPLeadBitmap made;
    ASSERT_TRUE(made.CreateBlank(120, 45, 24));
    const fs::path jpeg = tempDir() / "made.jpg";
    ASSERT_TRUE(made.SaveFile(W(jpeg).c_str(), 10, 24, 80));
    const fs::path zip = tempDir() / "사진.zip";
    ziptest::WriteZip(
        zip, { { "wide.jpg", glimmora::test::ReadFile(jpeg) }, { "tall.jpg", glimmora::test::ReadFile(jpeg) } });
    auto folder = ContentRefPtr<CZPFolder>::Adopt(m_contents.CreateFolderForPath(W(zip).c_str()));
    ASSERT_TRUE(folder);
    int32_t hidden = 0;
    ASSERT_TRUE(folder->Load(hidden));
    folder->Sort(0, 1);
    ASSERT_EQ(folder->GetCount(), 2);

    auto manager = std::make_unique<CZPCacheManager>();
    manager->SetAutoRotate(1);
    ASSERT_TRUE(manager->SetCacheFolder(u"Thumbnail"));
    manager->StartThread();
    for (int queue : { CZPCacheManager::kQueueSmallThumbs, CZPCacheManager::kQueueBitmaps }) {
        manager->RequestContent(folder.Get(), 0, 1, 0, 1, queue, 0, 1);
        ASSERT_TRUE(manager->WaitUntilIdle(30000));
    }
    for (int i = 0; i < 2; ++i) {
        auto entry = folder->GetAt(i);
        ASSERT_EQ(entry->GetKind(), kKindArchivePhoto);
        auto* photo = dynamic_cast<CZPZipPhotoContent*>(entry.Get());
        ASSERT_NE(photo, nullptr);
        EXPECT_EQ(photo->GetImageWidth(), 120) << i;
        EXPECT_EQ(photo->GetImageHeight(), 45) << i;
        EXPECT_TRUE(manager->HasBitmap(i)) << i;
    }
    manager->Shutdown();
}

// A large thumbnail the list shows in its cells comes from the cache decoded reduced: it must
// come out at the cells' picture size and look as the one fitted from the whole thumbnail did.
TEST_F(CacheManagerTest, ThumbnailsFittedToTheCellsFromTheCacheLookAsWhenMade)
{
    // 100-pixel squares: about 7 pixels in the cell, so a picture decoded smaller than the cell
    // needs would come out blurred.
    const fs::path folderPath = tempDir() / "cells";
    fs::create_directories(folderPath);
    LTBITMAP photo;
    ASSERT_EQ(LtCreateBitmap(&photo, TYPE_CONV, 1600, 1200, 24, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1600; ++x) {
            uint8_t* p = photo.Data + size_t(photo.BytesPerLine) * y + size_t(x) * 3;
            const bool dark = ((x / 100) + (y / 100)) % 2 == 1;
            p[0] = dark ? 200 : 40;
            p[1] = dark ? 90 : 60;
            p[2] = dark ? 40 : 220;
        }
    ASSERT_EQ(LtSaveFile(W(folderPath / "checks.jpg").c_str(), &photo, FILE_JPEG, 24, 2, nullptr), LT_SUCCESS);
    LtFreeBitmap(&photo);
    InstallBitmapThumbnailOps();

    const Drawn made = DrawInCells(folderPath);
    const Drawn cached = DrawInCells(folderPath);
    SetThumbnailBitmapOps({});
    EXPECT_EQ(made.width, 109);
    EXPECT_EQ(made.height, 76);
    ASSERT_EQ(cached.width, made.width);
    ASSERT_EQ(cached.height, made.height);
    double difference = 0;
    for (size_t i = 0; i < made.bgra.size(); ++i)
        if (i % 4 != 3)
            difference += std::abs(int(made.bgra[i]) - int(cached.bgra[i]));
    difference /= double(made.bgra.size()) * 3 / 4;
    EXPECT_LT(difference, 10.0);
}

// A photo larger than the cells' picture area one way only is cut to the area's size about the
// middle of its thumbnail; one larger both ways is cut to the area's shape and resampled to it.
// The strips are red, green and blue thirds along their long side: the middle shows green only.
TEST_F(CacheManagerTest, LargeThumbnailsAreCutAboutTheirMiddleToTheCellsPictureArea)
{
    struct Case {
        const char* name;
        int width, height;
        int cutWidth, cutHeight;
        bool allGreen;
    };
    const Case cases[] = {
        { "wide.png", 2000, 60, 109, 10, true },
        { "tall.png", 60, 2000, 10, 76, true },
        // As high as the area: not higher, so only cut in width.
        { "edge.png", 2000, 76, 109, 12, true },
        // One pixel lower or narrower than the area: the cut, centred with its half rounded
        // toward zero, would reach one row or column past the thumbnail.
        { "low.png", 150, 75, 109, 75, false },
        { "narrow.png", 108, 150, 108, 76, false },
        // Portrait, larger both ways: the area's shape, resampled.
        { "portrait.png", 600, 900, 109, 76, false },
    };
    InstallBitmapThumbnailOps();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folderPath = tempDir() / (std::string("cut-") + c.name);
        fs::create_directories(folderPath);
        LTBITMAP photo;
        ASSERT_EQ(LtCreateBitmap(&photo, TYPE_CONV, c.width, c.height, 24, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
        const bool wide = c.width > c.height;
        const int length = wide ? c.width : c.height;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                uint8_t* p = photo.Data + size_t(photo.BytesPerLine) * y + size_t(x) * 3;
                const int third = (wide ? x : y) * 3 / length;
                p[0] = third == 2 ? 255 : 0;
                p[1] = third == 1 ? 255 : 0;
                p[2] = third == 0 ? 255 : 0;
            }
        ASSERT_EQ(LtSaveFile(W(folderPath / c.name).c_str(), &photo, FILE_PNG, 24, 0, nullptr), LT_SUCCESS);
        LtFreeBitmap(&photo);
        const Drawn drawn = DrawInCells(folderPath);
        EXPECT_EQ(drawn.width, c.cutWidth);
        EXPECT_EQ(drawn.height, c.cutHeight);
        if (!c.allGreen || drawn.width != c.cutWidth || drawn.height != c.cutHeight)
            continue;
        int notGreen = 0;
        for (int y = 0; y < drawn.height; ++y)
            for (int x = 0; x < drawn.width; ++x) {
                const uint32_t p = drawn.At(x, y);
                notGreen += ((p >> 16) & 0xFF) > 40 || ((p >> 8) & 0xFF) < 200 || (p & 0xFF) > 40;
            }
        EXPECT_EQ(notGreen, 0);
    }
    SetThumbnailBitmapOps({});
}

TEST(CacheManagerFit, SmallerPicturesKeepTheirSize)
{
    struct Case {
        int w, h, box, cx, cy;
    };
    const Case cases[] = {
        { 4000, 3000, 340, 340, 255 },
        { 3000, 4000, 340, 255, 340 },
        { 100, 50, 340, 100, 50 },
        { 340, 340, 340, 340, 340 },
        { 1000, 1, 100, 100, 1 },
    };
    for (const Case& c : cases) {
        const SIZE size = CZPCacheManager::FitThumbnail(c.w, c.h, c.box, c.box);
        EXPECT_EQ(size.cx, c.cx) << c.w << "x" << c.h;
        EXPECT_EQ(size.cy, c.cy) << c.w << "x" << c.h;
    }
}

} // namespace
