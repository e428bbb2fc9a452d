/*
 * Runs the real cache manager and its worker thread over a temporary photo folder, with a fake
 * loader in place of decoding. Each test requests a range of items, waits until the worker is
 * idle, and then looks at which names the loader was asked for or which thumbnails and bitmaps are
 * present. The loader's record is shared between the worker and the test, so it is guarded by a
 * mutex.
 */
#include "suitelists/CZPCacheManager.h"

#include "suitelists/ILoadBitmap.h"

#include "TempEnv.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/CSupportFileFormat.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <omp.h>
#include <string>
#include <vector>

using namespace content;

using namespace suitelists;

namespace {

// What the fake loader was asked for.
struct Asked {
    // Guards both members below: the loader writes them during loading while the test thread may
    // be reading.
    std::mutex lock;
    std::vector<std::string> thumbs;
    int full { 0 };
};

// Decodes nothing: blank pictures of a fixed size.
class BlankLoader : public ILoadBitmap {
public:
    explicit BlankLoader(Asked& asked)
        : m_asked(asked)
    {
    }
    // The name is noted before the blank bitmap is made, so a request counts even if it fails. A
    // thumbnail taken from the disk cache never gets here, which is what the cache test relies on.
    ThumbnailResult LoadThumbnail(IZPContentBase* content, const BitmapPtr& bitmap, const ThumbnailOptions&) override
    {
        {
            std::lock_guard guard(m_asked.lock);
            m_asked.thumbs.push_back(win32::ToUtf8(content->GetName()));
        }
        ThumbnailResult result;
        result.outcome = bitmap->CreateBlank(200, 100, 24) ? LoadOutcome::Loaded : LoadOutcome::DecodeFailed;
        result.noEmbedded = true;
        return result;
    }
    LoadOutcome LoadFull(IZPContentBase*, const BitmapPtr& bitmap, const DecodeOptions&) override
    {
        {
            std::lock_guard guard(m_asked.lock);
            ++m_asked.full;
        }
        return bitmap->CreateBlank(40, 30, 24) ? LoadOutcome::Loaded : LoadOutcome::DecodeFailed;
    }
    LoadOutcome LoadPage(IZPContentBase*, const BitmapPtr&, const DecodeOptions&) override
    {
        return LoadOutcome::NothingToLoad;
    }
    int IsArchive() override { return 0; }
    int NeedsReopen(IZPContentBase*) override { return 0; }
    int IsReady() override { return 1; }

private:
    Asked& m_asked;
};

// The fixture owns the record that the loaders refer to, so a manager must be gone before the
// fixture is; the tests hold theirs in locals.
class CacheManagerWork : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        omp_set_num_threads(1);
        GetSupportFileFormat().AddFormat(u"jpg", 0);
        // One byte of text is enough for each file, as BlankLoader never opens them.
        for (int i = 0; i < 6; ++i)
            glimmora::test::WriteFile(tempDir() / "photos" / ("p" + std::to_string(i) + ".jpg"), "x");
    }

    ContentRefPtr<CZPFolder> OpenPhotos()
    {
        auto folder = ContentRefPtr<CZPFolder>::Adopt(
            m_contents.CreateFolderForPath(win32::FromUtf8((tempDir() / "photos").string()).c_str()));
        int32_t hidden = 0;
        EXPECT_TRUE(folder && folder->Load(hidden));
        // Sorting by name makes index i the photo p followed by i while the folder holds just
        // these six files.
        folder->Sort(CZPFolder::kSortByName, 1);
        return folder;
    }
    // The loader factory and the cache folder are set before the thread starts, so the worker
    // cannot begin without them.
    std::unique_ptr<CZPCacheManager> Start()
    {
        auto manager = std::make_unique<CZPCacheManager>();
        manager->SetLoaderFactory(
            [this](IZPContentBase*, const std::u16string&) { return std::make_unique<BlankLoader>(m_asked); });
        EXPECT_TRUE(manager->SetCacheFolder(u"Thumbnail"));
        manager->StartThread();
        return manager;
    }
    // Empties the list as it reads it, so each call reports only the requests since the last one.
    // The names are sorted because the tests check which photos were loaded, not in what order.
    std::vector<std::string> TakeThumbs()
    {
        std::lock_guard guard(m_asked.lock);
        std::vector<std::string> thumbs = std::move(m_asked.thumbs);
        // A moved-from vector has no guaranteed contents, so it is cleared explicitly.
        m_asked.thumbs.clear();
        std::sort(thumbs.begin(), thumbs.end());
        return thumbs;
    }

    ContentManager m_contents;
    Asked m_asked;
};

// Thumbnails made once are kept on disk: the next run of the loader takes them from there.
TEST_F(CacheManagerWork, ThumbnailsMadeOnceAreTakenFromTheCacheNextTime)
{
    const std::vector<std::string> all { "p0.jpg", "p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg" };
    // Folder and manager are built anew in each pass, so only the files on disk carry over. The
    // first pass must load all six photos and the second none.
    for (const bool warm : { false, true }) {
        SCOPED_TRACE(warm);
        auto folder = OpenPhotos();
        auto manager = Start();
        manager->RequestContent(folder.Get(), 0, 5, 0, 5, CZPCacheManager::kQueueLargeThumbs, 0, 1);
        ASSERT_TRUE(manager->WaitUntilIdle(30000));
        EXPECT_EQ(TakeThumbs(), warm ? std::vector<std::string> {} : all);
        int32_t large = 1;
        // The thumbnail must be there in both passes; otherwise an empty request list could just
        // mean that nothing was done.
        EXPECT_TRUE(folder->GetAt(3)->HasThumbnail(large));
        manager->Shutdown();
    }
}

// A bitmap walk that got every bitmap of its range is done: asking for the same range again
// leaves the worker asleep. Seen through the round's end, which lets go of thumbnails outside
// the ranges asked for.
TEST_F(CacheManagerWork, ARangeOfBitmapsAllLoadedIsNotWalkedAgain)
{
    auto folder = OpenPhotos();
    auto manager = Start();
    manager->RequestContent(folder.Get(), 0, 2, 0, 2, CZPCacheManager::kQueueSmallThumbs, 0, 1);
    ASSERT_TRUE(manager->WaitUntilIdle(30000));
    manager->RequestContent(folder.Get(), 0, 2, 0, 0, CZPCacheManager::kQueueBitmaps, 0, 1);
    ASSERT_TRUE(manager->WaitUntilIdle(30000));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(manager->HasBitmap(i)) << i;
    // Item 5 lies outside the requested range 0 to 2, so a round that ends lets go of its
    // thumbnail.
    IZPContentBase* outside = folder->GetAt(5).Get();
    // Plants the marker again before each case, since a round in the case before may have removed
    // it. A failed assertion in here leaves only the lambda, not the test.
    auto putThumbnail = [&] {
        BitmapPtr bitmap = std::make_shared<CZPLeadBitmap>();
        ASSERT_TRUE(bitmap->CreateBlank(20, 10, 24));
        int32_t small = 0, ignored = 0, state = 1;
        outside->SetThumbnail(bitmap, small, ignored, state);
    };
    struct Case {
        const char* name;
        int visibleFirst;
        bool wakes;
    };
    // The order matters: each case is compared with the request before it. The second moves the
    // visible item from 0 to 1 and wakes the worker; the third repeats that request and must not.
    const Case cases[] = {
        { "the same range", 0, false },
        { "another visible item", 1, true },
        { "that one again", 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putThumbnail();
        manager->RequestContent(folder.Get(), 0, 2, c.visibleFirst, c.visibleFirst, CZPCacheManager::kQueueBitmaps, 0, 1);
        ASSERT_TRUE(manager->WaitUntilIdle(30000));
        int32_t small = 0;
        // A missing marker means a round ran to its end, a remaining one that the worker stayed
        // asleep.
        EXPECT_EQ(!outside->HasThumbnail(small), c.wakes);
    }
    manager->Shutdown();
}

// A folder's preview is its first photos' thumbnails, made through the folder's own record.
TEST_F(CacheManagerWork, AFoldersPreviewIsMadeOfItsFirstPhotos)
{
    for (const char* name : { "q0.jpg", "q1.jpg" })
        glimmora::test::WriteFile(tempDir() / "photos" / "sub" / name, "x");
    auto folder = OpenPhotos();
    // Six photos plus the subfolder make seven entries.
    ASSERT_EQ(folder->GetCount(), 7);
    int sub = -1;
    // The subfolder is looked up by name, so the test does not depend on where sorting puts it
    // among the photos.
    for (int i = 0; i < folder->GetCount(); ++i)
        if (win32::ToUtf8(folder->GetAt(i)->GetName()) == "sub")
            sub = i;
    ASSERT_GE(sub, 0);
    auto manager = Start();
    manager->RequestContent(folder.Get(), sub, sub, sub, sub, CZPCacheManager::kQueueSmallPreviews, 0, 1);
    ASSERT_TRUE(manager->WaitUntilIdle(30000));
    // Only the subfolder's two photos may be asked for; a name starting with p would mean that the
    // request reached beyond the one index given.
    EXPECT_EQ(TakeThumbs(), (std::vector<std::string> { "q0.jpg", "q1.jpg" }));
    manager->Shutdown();
}

} // namespace
