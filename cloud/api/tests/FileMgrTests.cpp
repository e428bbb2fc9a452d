#include "CloudFixture.h"
#include "FakeAlbumServer.h"
#include "FakeDrive.h"
#include "RecordingTransfer.h"

#include "api/album/AlbumApi.h"
#include "api/facade/CPhotoAlbumApi.h"
#include "api/filemgr/CStoviaFileMgr.h"
#include "api/framework/Communicator.h"
#include "api/stovia/StoviaApi.h"
#include "api/transfer/HttpImageCacheLoader.h"
#include "api/transfer/IFileTransfer.h"
#include "api/transfer/IFileTransferSendListener.h"
#include "api/util/CacheFolder.h"
#include "api/util/CloudStrings.h"

#include "common/files/AppFolders.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>

using namespace common;

using namespace cloud;

using namespace glimmora::test;
namespace fs = std::filesystem;

namespace {

class FileMgrTest : public CloudTest {
protected:
    void SetUp() override
    {
        CloudTest::SetUp();
        glimmora::detail::ResetUserDataFolderForTests();
        SetAlbumBase(m_server.Base());
        m_server.AnswerAllKinds();
        StoviaApi::SetDriveFactory([state = m_drive] { return std::make_unique<FakeDrive>(state); });
        CStoviaFileMgr::SetLoginQuery([] { return true; });
        ASSERT_TRUE(CPhotoAlbumApi::GetInstance()->Start());
        m_mgr = CStoviaFileMgr::GetInstance();
        m_mgr->SetUserId(u"kim");
        m_root = m_mgr->GetDriveRoot(CStoviaFileMgr::kThumb);
        fs::create_directories(Native(m_root));
    }

    void TearDown() override
    {
        HttpImageCacheLoader::GetInstance()->SetTransferForTests(nullptr);
        CStoviaFileMgr::DestroyInstance();
        CPhotoAlbumApi::GetInstance()->Stop();
        CPhotoAlbumApi::DestroyInstance();
        CStoviaFileMgr::SetLoginQuery({});
        StoviaApi::SetDriveFactory({});
        AlbumApi::SetCookies({});
        glimmora::detail::ResetUserDataFolderForTests();
        CloudTest::TearDown();
    }

    static fs::path Native(const std::u16string& path) { return fs::path(win32::ToUtf8(path)); }

    // The loader's transfers are recorded, not made, until the test ends.
    static std::shared_ptr<RecordingTransfer> RecordTransfers()
    {
        auto transfer = std::make_shared<RecordingTransfer>();
        HttpImageCacheLoader::GetInstance()->SetTransferForTests(transfer);
        return transfer;
    }

    DriveItemProperty File(const std::u16string& href, uint64_t seconds = 1000)
    {
        DriveItemProperty item;
        item.href = href;
        item.lastModifiedTime = 116444736000000000ull + seconds * 10000000ull;
        return item;
    }

    void AlbumLists(const std::string& folder, const std::vector<std::string>& files)
    {
        std::string list;
        for (const std::string& name : files)
            list += std::string(list.empty() ? "" : ",") + R"({"catalogType":"file","fileId":"key-)" + name
                + R"(","fileName":")" + name + "\"}";
        m_server.Answer("/api/stoviaFolder/getList",
            FakeReply { 200,
                R"({"resultcode":"000","resultvalue":{"folderPath":")" + folder + R"(","totalCount":1,"list":[)" + list
                    + "]}}",
                {}, {} });
    }

    FakeAlbumServer m_server;
    std::shared_ptr<FakeDriveState> m_drive { std::make_shared<FakeDriveState>() };
    CStoviaFileMgr* m_mgr { nullptr };
    std::u16string m_root;
};

TEST_F(FileMgrTest, CloudPathsMapBelowTheDriveRootOrNowhere)
{
    struct Case {
        const char16_t* cloud;
        const char16_t* local; // relative to the drive root; nullptr: refused
    };
    const Case cases[] = {
        { u"/", u"" },
        { u"/a/b.jpg", u"/a/b.jpg" },
        { u"//a//b", u"/a/b" },
        { u"/사진/1.jpg", u"/사진/1.jpg" },
        { u"/a/../../../etc/passwd", nullptr },
        { u"/..", nullptr },
        { u"/a/./b", nullptr },
        { u"/C:/x", nullptr },
        { u"/a\\..\\..\\b", nullptr },
        { u"/a/b\\c", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win32::ToUtf8(c.cloud));
        EXPECT_EQ(m_mgr->GetLocalCachePath(c.cloud, CStoviaFileMgr::kThumb), c.local ? m_root + c.local : u"");
    }
}

TEST_F(FileMgrTest, LocalPathsMapBackOnlyFromInsideTheDriveTree)
{
    struct Case {
        std::u16string local;
        const char16_t* cloud;
    };
    const Case cases[] = {
        { m_root, u"/" },
        { m_root + u"/", u"/" },
        { m_root + u"/a/b/", u"/a/b" },
        { m_root + u"/a/b.jpg", u"/a/b.jpg" },
        { m_root + u"X/a", u"" },
        { u"/elsewhere" + m_root + u"/a", u"" },
        { m_root + u"/../a", u"" },
        { u"/tmp/a", u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win32::ToUtf8(c.local));
        EXPECT_EQ(m_mgr->GetCloudPath(c.local, CStoviaFileMgr::kThumb), c.cloud);
    }
    const std::u16string org = m_mgr->GetDriveRoot(CStoviaFileMgr::kOrg);
    EXPECT_EQ(m_mgr->ThumbPathToOrgPath(m_root + u"/a.jpg"), org + u"/a.jpg");
    EXPECT_EQ(m_mgr->OrgPathToThumbPath(org + u"/a.jpg"), m_root + u"/a.jpg");
    EXPECT_EQ(m_mgr->ThumbPathToOrgPath(u"/tmp/a.jpg"), u"");
    EXPECT_EQ(m_mgr->ToDisplayPath(m_root + u"/a", CStoviaFileMgr::kThumb), u"Stovia/a");
    EXPECT_EQ(m_mgr->ToDisplayPath(u"/tmp", CStoviaFileMgr::kThumb), u"Stovia");
    EXPECT_TRUE(m_mgr->IsInThumbFolder(m_root + u"/a"));
    EXPECT_FALSE(m_mgr->IsInThumbFolder(u"/x" + m_root));
    EXPECT_FALSE(m_mgr->IsInCacheFolder(m_mgr->GetCacheRoot() + u"Other/a"));
    EXPECT_TRUE(m_mgr->IsInCacheFolder(m_mgr->GetCacheRoot() + u"/kim"));
    // A whole-component prefix of the normalised path: dot steps and a root named further in
    // do not count.
    EXPECT_TRUE(m_mgr->IsInCacheFolder(m_mgr->GetCacheRoot()));
    EXPECT_TRUE(m_mgr->IsInCacheFolder(m_mgr->GetCacheRoot() + u"/kim/./a/../b.jpg"));
    EXPECT_FALSE(m_mgr->IsInCacheFolder(m_mgr->GetCacheRoot() + u"/kim/../../b.jpg"));
    EXPECT_FALSE(m_mgr->IsInCacheFolder(u"/elsewhere" + m_mgr->GetCacheRoot() + u"/kim"));
    EXPECT_FALSE(m_mgr->IsInCacheFolder(u""));
}

// Judged on what the paths name: a link in the cache that leads out is outside, a link from
// outside into the cache is inside; '\' separates as '/' does.
TEST_F(FileMgrTest, TheCacheFolderTestFollowsLinks)
{
    const fs::path cache = Native(m_mgr->GetCacheRoot());
    const fs::path outside = tempDir() / "outside";
    fs::create_directories(outside / "sub");
    fs::create_directories(cache / "kim" / "real");
    fs::create_directory_symlink(outside, cache / "kim" / "away");
    fs::create_directory_symlink(cache / "kim" / "real", outside / "in");
    const auto wide = [](const fs::path& path) { return win32::FromUtf8(path.string()); };
    const struct {
        std::u16string path;
        bool inside;
    } cases[] = {
        { wide(cache / "kim" / "away"), false },
        { wide(cache / "kim" / "away" / "sub" / "a.jpg"), false },
        { wide(cache / "kim" / "away" / ".." / "real"), false }, // ".." after the link: outside's parent
        { wide(outside / "in"), true },
        { wide(outside / "in" / "a.jpg"), true },
        { wide(cache / "kim" / "real") + u"\\a.jpg", true },
        { wide(cache) + u"/", true },
        { wide(outside), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win32::ToUtf8(c.path));
        EXPECT_EQ(m_mgr->IsInCacheFolder(c.path), c.inside);
    }
    // Without a root nothing is inside.
    EXPECT_FALSE(cloud::IsInCacheFolder(u"", wide(cache / "kim")));
    EXPECT_FALSE(cloud::IsInCacheFolder(u"", u"/"));
}

// One cache root for every asker: the file manager's, the shared rule's, and what the editor's
// lists test against. A separator at the end of the data folder's setting changes nothing.
TEST_F(FileMgrTest, TheCacheRootIsTheStoviaFolderOfTheDataFolder)
{
    const std::string expected = (m_env.dataHome() / "Velora" / "Glimmora" / "Stovia").lexically_normal().string();
    for (const std::string& setting : { m_env.dataHome().string(), m_env.dataHome().string() + "//" }) {
        SCOPED_TRACE(setting);
        setenv("XDG_DATA_HOME", setting.c_str(), 1);
        glimmora::detail::ResetUserDataFolderForTests();
        EXPECT_EQ(win32::ToUtf8(cloud::CacheRootFolder()), expected);
        EXPECT_EQ(win32::ToUtf8(CStoviaFileMgr::CacheRootFolder()), expected);
    }
    EXPECT_EQ(win32::ToUtf8(m_mgr->GetCacheRoot()), expected);
    EXPECT_EQ(m_root, win32::FromUtf8(expected) + u"/kim/Thumb/Stovia");
}

// The user id names the user's folder only when it is one plain name: anything that would climb
// or reach elsewhere keeps the user root at the cache root.
TEST_F(FileMgrTest, OnlyAPlainUserIdNamesTheUsersFolder)
{
    const std::u16string cache = m_mgr->GetCacheRoot();
    const struct {
        std::u16string user;
        std::u16string root;
    } cases[] = {
        { u"kim", cache + u"/kim" },
        { u"", cache },
        { u"..", cache },
        { u".", cache },
        { u"a/b", cache },
        { u"a\\b", cache },
        { u"C:x", cache },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win32::ToUtf8(c.user));
        m_mgr->SetUserId(c.user);
        EXPECT_EQ(m_mgr->GetUserRoot(), c.root);
    }
}

// Without a data folder (its setting too long to be had) there is no mirror: no root, and no
// path is built on the empty one, so nothing lands under "/" or the working folder.
TEST_F(FileMgrTest, WithoutADataFolderNoPathIsInTheMirror)
{
    const std::string tooLong = (m_env.dataHome() / std::string(300, 'd')).string();
    setenv("XDG_DATA_HOME", tooLong.c_str(), 1);
    glimmora::detail::ResetUserDataFolderForTests();
    ASSERT_EQ(GetUserDataFolder(), u"");
    EXPECT_EQ(cloud::CacheRootFolder(), u"");
    CStoviaFileMgr::DestroyInstance();
    m_mgr = CStoviaFileMgr::GetInstance();
    m_mgr->SetUserId(u"kim");
    for (int flag : { CStoviaFileMgr::kThumb, CStoviaFileMgr::kOrg }) {
        SCOPED_TRACE(flag);
        EXPECT_EQ(m_mgr->GetDriveRoot(flag), u"");
        EXPECT_EQ(m_mgr->GetKindRoot(flag), u"");
        EXPECT_EQ(m_mgr->GetLocalCachePath(u"/사진/a.jpg", flag), u"");
        EXPECT_EQ(m_mgr->GetCloudPath(u"/kim/Thumb/Stovia/a.jpg", flag), u"");
        EXPECT_EQ(m_mgr->GetCloudPath(u"/a.jpg", flag), u"");
        EXPECT_FALSE(m_mgr->MakeDriveFolder(flag));
    }
    EXPECT_EQ(m_mgr->GetUserRoot(), u"");
    EXPECT_EQ(m_mgr->ThumbPathToOrgPath(u"/Thumb/a.jpg"), u"");
    EXPECT_FALSE(m_mgr->IsInThumbFolder(u"/Thumb/a.jpg"));
    EXPECT_FALSE(m_mgr->IsInCacheFolder(u"/kim/Thumb/Stovia/a.jpg"));
    EXPECT_FALSE(m_mgr->IsInCacheFolder(u"Stovia/kim"));
    EXPECT_FALSE(m_mgr->DeleteLocalPath(win32::FromUtf8(tempDir().string())));
    EXPECT_TRUE(fs::exists(tempDir()));
}

TEST_F(FileMgrTest, SynchronisingKeepsListedFilesAndRemovesTheRest)
{
    WriteFile(Native(m_root) / "keep.jpg", "old");
    WriteFile(Native(m_root) / "gone.jpg", "stale");
    fs::create_directories(Native(m_root) / "oldfolder/inner");
    const fs::path outside = Native(m_mgr->GetUserRoot()) / "outside.jpg";
    WriteFile(outside, "mine");
    m_drive->items = { File(u"/keep.jpg"), File(u"/new.jpg"), File(u"/../outside.jpg"), File(u"/other/x.jpg") };
    AlbumLists("/", { "keep.jpg", "new.jpg", "outside.jpg", "x.jpg" });

    m_mgr->RequestList(m_root, false);
    EXPECT_TRUE(fs::exists(Native(m_root) / "keep.jpg"));
    EXPECT_FALSE(fs::exists(Native(m_root) / "gone.jpg"));
    EXPECT_FALSE(fs::exists(Native(m_root) / "oldfolder"));
    EXPECT_EQ(ReadFile(outside), "mine");
    EXPECT_FALSE(fs::exists(Native(m_root) / "other"));
}

// New drive items appear at once (folders, empty placeholders whose thumbnails are asked
// for); a placeholder that holds its thumbnail at the drive's time is left alone, one that is
// empty or of another time is asked for again.
TEST_F(FileMgrTest, NewItemsAppearAndOnlyMissingOrOlderThumbnailsAreAskedFor)
{
    auto transfer = RecordTransfers();
    constexpr uint64_t kDriveSeconds = 1330561800;
    m_drive->items = { File(u"/newfolder/", kDriveSeconds), File(u"/new.jpg", kDriveSeconds),
        File(u"/current.jpg", kDriveSeconds), File(u"/older.jpg", kDriveSeconds), File(u"/empty.jpg", kDriveSeconds) };
    m_drive->items[0].resourceType = u"collection";
    AlbumLists("/", { "new.jpg", "current.jpg", "older.jpg", "empty.jpg" });
    const fs::path root = Native(m_root);
    WriteFile(root / "current.jpg", "thumb");
    WriteFile(root / "older.jpg", "thumb");
    WriteFile(root / "empty.jpg", "");
    const auto setTime = [](const fs::path& path, time_t seconds) {
        ASSERT_TRUE(CStoviaFileMgr::SetFileTimeFromText(
            win32::FromUtf8(path.string()), FileTimeToText(116444736000000000ull + uint64_t(seconds) * 10000000ull)));
    };
    setTime(root / "current.jpg", kDriveSeconds);
    setTime(root / "older.jpg", kDriveSeconds - 60);
    setTime(root / "empty.jpg", kDriveSeconds);

    EXPECT_TRUE(m_mgr->RequestList(m_root, false));
    EXPECT_TRUE(fs::is_directory(root / "newfolder"));
    ASSERT_TRUE(fs::exists(root / "new.jpg"));
    EXPECT_EQ(fs::file_size(root / "new.jpg"), 0u);
    EXPECT_EQ(ReadFile(root / "current.jpg"), "thumb");
    std::vector<std::string> asked = transfer->thumbnails;
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked,
        (std::vector<std::string> { (root / "empty.jpg").string(), (root / "new.jpg").string(),
            (root / "older.jpg").string() }));
}

// Album folders with subfolders get a child marker, and lose it when they have none; an album
// folder with a cover and no files gets an empty placeholder whose cover is asked for with the
// cover's tag, and the cover's arrival leaves the placeholder's time alone.
TEST_F(FileMgrTest, AlbumFoldersGetTheirChildMarkersAndCoverPlaceholders)
{
    auto transfer = RecordTransfers();
    const fs::path root = Native(m_root);
    fs::create_directories(root / "plain" / CStoviaFileMgr::kChildMarker);
    fs::create_directories(root / CStoviaFileMgr::kChildMarker);
    m_drive->items = { File(u"/trip/"), File(u"/plain/") };
    for (DriveItemProperty& folder : m_drive->items)
        folder.resourceType = u"collection";
    m_drive->items[0].subfolderCount = 2;
    m_server.Answer("/api/stoviaFolder/getList",
        FakeReply { 200,
            R"({"resultcode":"000","resultvalue":{"folderPath":"/","totalCount":1,"list":[
                {"catalogType":"folder","folderPath":"/trip/","coverId":"c9"}]}})",
            {}, {} });

    EXPECT_TRUE(m_mgr->RequestList(m_root, false));
    EXPECT_TRUE(fs::is_directory(root / "trip" / CStoviaFileMgr::kChildMarker));
    EXPECT_FALSE(fs::exists(root / "plain" / CStoviaFileMgr::kChildMarker)) << "no subfolders, no marker";
    EXPECT_FALSE(fs::exists(root / CStoviaFileMgr::kChildMarker)) << "the folder's own marker goes";
    const fs::path cover = root / "trip" / "c9.jpg";
    ASSERT_TRUE(fs::exists(cover));
    EXPECT_EQ(fs::file_size(cover), 0u);
    ASSERT_EQ(transfer->thumbnails.size(), 1u);
    EXPECT_EQ(transfer->thumbnails[0], cover.string());
    EXPECT_EQ(transfer->keys[0], "c9");
    EXPECT_EQ(transfer->tags[0], 1);

    const std::u16string before = CStoviaFileMgr::GetLocalFileTimeText(win32::FromUtf8(cover.string()));
    ThumbnailDownloadItem arrived;
    arrived.localPath = win32::FromUtf8(cover.string());
    arrived.itemInfo.lastModified = u"20010101000000";
    arrived.tag = 1;
    m_mgr->OnThumbnailDownloaded(true, &arrived);
    EXPECT_EQ(CStoviaFileMgr::GetLocalFileTimeText(arrived.localPath), before) << "a cover keeps its time";
    arrived.tag = 0;
    m_mgr->OnThumbnailDownloaded(false, &arrived);
    EXPECT_EQ(CStoviaFileMgr::GetLocalFileTimeText(arrived.localPath), before) << "a failed one changes nothing";
    m_mgr->OnThumbnailDownloaded(true, &arrived);
    EXPECT_EQ(CStoviaFileMgr::GetLocalFileTimeText(arrived.localPath), u"20010101000000");

    // A folder that holds a file already gets no placeholder.
    transfer->thumbnails.clear();
    fs::remove(cover);
    WriteFile(root / "trip" / "a.jpg", "x");
    CStoviaFileMgr::DestroyInstance();
    m_mgr = CStoviaFileMgr::GetInstance();
    m_mgr->SetUserId(u"kim");
    m_mgr->RequestList(m_root, false);
    EXPECT_FALSE(fs::exists(cover));
    EXPECT_TRUE(transfer->thumbnails.empty());
}

TEST_F(FileMgrTest, TheListingAsksInTheSortAndOrderSet)
{
    struct Case {
        int sort;
        int order;
        const char* body;
    };
    const Case cases[] = {
        { 7, 0, "order=D&sort=U" }, // as made
        { 6, 1, "order=A&sort=E" },
        { 3, 2, "order=D&sort=N" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        CStoviaFileMgr::DestroyInstance();
        m_mgr = CStoviaFileMgr::GetInstance();
        m_mgr->SetUserId(u"kim");
        if (c.sort != 7)
            m_mgr->SetListSortOrder(c.sort, c.order);
        SVListResponse listing;
        m_mgr->RequestFolderList(m_root, &listing);
        std::string body;
        for (const ReceivedRequest& request : m_server.Requests())
            if (request.target == "/api/stoviaFolder/getList")
                body = request.body;
        EXPECT_NE(body.find(c.body), std::string::npos) << body;
    }
}

// What a download's listener hears.
struct HeardStates : IFileTransferSendListener {
    void OnTransferProgress(int32_t state, std::u16string path, int64_t, int64_t) override
    {
        states.push_back(state);
        paths.push_back(path);
    }
    std::vector<int32_t> states;
    std::vector<std::u16string> paths;
};

// In exclusive mode a full-size download stops the ones asked for before it that have not
// ended; an ended one is not stopped again.
TEST_F(FileMgrTest, AnExclusiveDownloadStopsTheOnesBeforeIt)
{
    auto transfer = RecordTransfers();
    m_drive->items = { File(u"/a.jpg"), File(u"/b.jpg"), File(u"/c.jpg") };
    AlbumLists("/", { "a.jpg", "b.jpg", "c.jpg" });
    SVListResponse listing;
    ASSERT_EQ(m_mgr->RequestFolderList(m_root, &listing), 1);
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg" })
        WriteFile(Native(m_root) / name, "t");
    // Each download is queued once the drive said its photo exists.
    const auto download = [&](const char16_t* name, bool exclusive) {
        const size_t before = transfer->downloads.size();
        EXPECT_EQ(m_mgr->DownloadOrgFile(m_root + name, nullptr, exclusive), 1);
        EXPECT_TRUE(PumpUntil([&] { return transfer->downloads.size() > before; }));
    };

    download(u"/a.jpg", true);
    EXPECT_TRUE(transfer->cancelled.empty());
    download(u"/b.jpg", true);
    EXPECT_EQ(transfer->cancelled, std::vector<int> { 1 }) << "a's transfer";
    // b ends: the next one stops a again (its key stays listed) but not b.
    StoviaDownloadItem ended;
    ended.itemInfo.fileKey = "key-b.jpg";
    m_mgr->OnStoviaDownloaded(false, &ended);
    transfer->cancelled.clear();
    download(u"/c.jpg", true);
    EXPECT_EQ(transfer->cancelled, std::vector<int> { 1 });
    // Without exclusive mode nothing is stopped.
    transfer->cancelled.clear();
    download(u"/a.jpg", false);
    EXPECT_TRUE(transfer->cancelled.empty());
    EXPECT_EQ(transfer->downloads,
        (std::vector<std::string> { "key-a.jpg", "key-b.jpg", "key-c.jpg", "key-a.jpg" }));

    // A photo whose full-size file is already here still stops the ones before it in exclusive
    // mode, and queues nothing of its own.
    const std::u16string org = m_mgr->GetDriveRoot(CStoviaFileMgr::kOrg) + u"/c.jpg";
    WriteFile(Native(org), "full");
    const StoviaItemInfo* item = m_mgr->FindCachedItem(m_root, u"c.jpg");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(CStoviaFileMgr::SetFileTimeFromText(org, item->lastModified));
    for (const bool exclusive : { false, true }) {
        SCOPED_TRACE(exclusive ? "exclusive" : "not exclusive");
        transfer->cancelled.clear();
        HeardStates heard;
        EXPECT_EQ(m_mgr->DownloadOrgFile(m_root + u"/c.jpg", &heard, exclusive), 1);
        ASSERT_TRUE(PumpUntil([&] { return !heard.states.empty(); }));
        EXPECT_EQ(heard.states, std::vector<int32_t> { 2 }) << "complete";
        EXPECT_EQ(transfer->cancelled, exclusive ? (std::vector<int> { 4, 3 }) : std::vector<int> {})
            << "a's second transfer and c's";
        EXPECT_EQ(transfer->downloads.size(), 4u) << "nothing new queued";
    }
}

// Only a download that succeeded gives the full-size file the drive's time: an older copy left
// by a failed one must not pass for current (it would be handed over instead of fetched again).
TEST_F(FileMgrTest, OnlyASucceededDownloadGivesTheFullSizeFileTheDrivesTime)
{
    const std::u16string org = m_mgr->GetDriveRoot(CStoviaFileMgr::kOrg) + u"/a.jpg";
    WriteFile(Native(org), "old");
    ASSERT_TRUE(CStoviaFileMgr::SetFileTimeFromText(org, u"20100101000000"));
    StoviaDownloadItem ended;
    ended.itemInfo.path = u"/a.jpg";
    ended.itemInfo.fileKey = "key-a.jpg";
    ended.itemInfo.lastModified = u"20120301093000";
    m_mgr->OnStoviaDownloaded(false, &ended);
    EXPECT_EQ(CStoviaFileMgr::GetLocalFileTimeText(org), u"20100101000000");
    m_mgr->OnStoviaDownloaded(true, &ended);
    EXPECT_EQ(CStoviaFileMgr::GetLocalFileTimeText(org), u"20120301093000");
}

// A saved full-size file asks for a fresh thumbnail of its item, once the folder's listing
// names it; an uncached folder is listed on the communicator's worker, not on this thread.
TEST_F(FileMgrTest, ARefreshedItemAsksForItsThumbnail)
{
    auto transfer = RecordTransfers();
    m_drive->items = { File(u"/a.jpg") };
    AlbumLists("/", { "a.jpg" });
    const std::u16string org = m_mgr->GetDriveRoot(CStoviaFileMgr::kOrg) + u"/a.jpg";
    m_mgr->RefreshCachedItem(org);
    EXPECT_TRUE(transfer->thumbnails.empty()) << "nothing before the listing answers";
    ASSERT_TRUE(PumpUntil([&] { return !transfer->thumbnails.empty(); }));
    ASSERT_EQ(transfer->thumbnails.size(), 1u);
    EXPECT_EQ(transfer->thumbnails[0], (Native(m_root) / "a.jpg").string());
    // Listed now: asked at once.
    m_mgr->RefreshCachedItem(org);
    EXPECT_EQ(transfer->thumbnails.size(), 2u);

    // An item no listing names asks for nothing, once its folder's listing has answered (the
    // worker takes requests in order: a later listing's answer comes after it).
    m_mgr->RefreshCachedItem(m_mgr->GetDriveRoot(CStoviaFileMgr::kOrg) + u"/unknown.jpg");
    bool flushed = false;
    ASSERT_TRUE(m_mgr->PostFolderList(m_root, [&](bool) { flushed = true; }));
    ASSERT_TRUE(PumpUntil([&] { return flushed; }));
    EXPECT_EQ(transfer->thumbnails.size(), 2u);
    // Outside the mirror: nothing is asked.
    const size_t asked = m_server.Requests().size();
    m_mgr->RefreshCachedItem(win32::FromUtf8((tempDir() / "elsewhere.jpg").string()));
    PumpOnce();
    EXPECT_EQ(m_server.Requests().size(), asked);
    EXPECT_EQ(transfer->thumbnails.size(), 2u);
}

TEST_F(FileMgrTest, AMissingFolderGoesButTheDriveRootStays)
{
    const fs::path sub = Native(m_root) / "sub";
    WriteFile(sub / "a.jpg", "x");
    WriteFile(Native(m_root) / "top.jpg", "x");
    m_drive->call = { 0, 200, CStoviaFileMgr::kFolderMissingDetail, {} };
    m_mgr->RequestList(m_root + u"/sub", false);
    EXPECT_FALSE(fs::exists(sub));
    EXPECT_TRUE(fs::exists(Native(m_root) / "top.jpg"));
    EXPECT_TRUE(fs::exists(Native(m_root)));

    // Any other failure deletes nothing.
    WriteFile(sub / "a.jpg", "x");
    m_drive->call = { DriveCall::kTimedOut, 0, 0, {} };
    m_mgr->RequestList(m_root + u"/sub", false);
    EXPECT_TRUE(fs::exists(sub / "a.jpg"));
}

// Signed out, a synchronisation fetches and queues nothing and leaves the mirror alone, except
// that the folder's own child marker goes (its children are as present as they will get).
TEST_F(FileMgrTest, SignedOutOnlyTheFoldersOwnChildMarkerGoes)
{
    auto transfer = RecordTransfers();
    const fs::path sub = Native(m_root) / "sub";
    WriteFile(sub / "a.jpg", "");
    fs::create_directories(sub / "inner" / "_123Child");
    fs::create_directories(sub / "_123Child");
    CStoviaFileMgr::SetLoginQuery([] { return false; });
    const size_t driveRequests = m_drive->askedPaths.size();
    EXPECT_FALSE(m_mgr->RequestList(m_root + u"/sub", false));
    EXPECT_FALSE(fs::exists(sub / "_123Child"));
    EXPECT_TRUE(fs::exists(sub / "inner" / "_123Child"));
    EXPECT_TRUE(fs::exists(sub / "a.jpg"));
    EXPECT_TRUE(transfer->thumbnails.empty());
    EXPECT_EQ(m_drive->askedPaths.size(), driveRequests);
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(FileMgrTest, AnUnchangedFolderIsServedFromTheCache)
{
    m_drive->items = { File(u"/a.jpg") };
    AlbumLists("/", { "a.jpg" });
    SVListResponse first;
    ASSERT_EQ(m_mgr->RequestFolderList(m_root, &first), 1);
    ASSERT_EQ(first.items.size(), 1u);
    const size_t albumRequests = m_server.Requests().size();
    const size_t driveRequests = m_drive->askedPaths.size();
    SVListResponse second;
    ASSERT_EQ(m_mgr->RequestFolderList(m_root, &second), 1);
    EXPECT_EQ(second.items.size(), 1u);
    EXPECT_EQ(m_server.Requests().size(), albumRequests);
    EXPECT_EQ(m_drive->askedPaths.size(), driveRequests + 1); // the property request only
    ASSERT_NE(m_mgr->FindCachedItem(m_root, u"a.jpg"), nullptr);

    CStoviaFileMgr::SetLoginQuery({});
    SVListResponse none;
    EXPECT_EQ(m_mgr->RequestFolderList(m_root, &none), 0);
}

// A listing posted to the communicator's worker answers later on this thread and is cached as
// a listing asked on this thread is; a folder not changed since is served from the cache. A
// listing that fails, at the drive or at the album, is not cached and answers once; signed
// out, or for a folder outside the drive, nothing is asked.
TEST_F(FileMgrTest, APostedListingAnswersOnThisThreadAndIsCached)
{
    m_drive->items = { File(u"/a.jpg") };
    AlbumLists("/", { "a.jpg" });
    // A listing's answers once it has answered, and then a listing of the root: the worker
    // takes requests in order, so once that one answers, any step the first queued has too.
    const auto listed = [&](const std::u16string& folder) {
        auto heard = std::make_shared<std::vector<bool>>();
        auto flushed = std::make_shared<std::vector<bool>>();
        EXPECT_TRUE(m_mgr->PostFolderList(folder, [heard](bool ok) { heard->push_back(ok); }));
        EXPECT_TRUE(PumpUntil([&] { return !heard->empty(); }));
        EXPECT_TRUE(m_mgr->PostFolderList(m_root, [flushed](bool ok) { flushed->push_back(ok); }));
        EXPECT_TRUE(PumpUntil([&] { return !flushed->empty(); }));
        return *heard;
    };

    std::vector<bool> first;
    ASSERT_TRUE(m_mgr->PostFolderList(m_root, [&](bool ok) { first.push_back(ok); }));
    EXPECT_TRUE(first.empty()) << "answered later";
    EXPECT_EQ(m_mgr->CachedListing(m_root), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !first.empty(); }));
    EXPECT_EQ(first, std::vector<bool> { true });
    const StoviaItemInfo* item = m_mgr->FindCachedItem(m_root, u"a.jpg");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->fileKey, "key-a.jpg");

    // Unchanged: the property alone is asked.
    const size_t albumRequests = m_server.Requests().size();
    const size_t driveRequests = m_drive->askedPaths.size();
    std::vector<bool> again;
    ASSERT_TRUE(m_mgr->PostFolderList(m_root, [&](bool ok) { again.push_back(ok); }));
    ASSERT_TRUE(PumpUntil([&] { return !again.empty(); }));
    EXPECT_EQ(again, std::vector<bool> { true });
    EXPECT_EQ(m_server.Requests().size(), albumRequests);
    EXPECT_EQ(m_drive->askedPaths.size(), driveRequests + 1);
    // Changed since: listed again, with what it holds now.
    m_drive->property = File(u"/", 2000);
    m_drive->items = { File(u"/a.jpg"), File(u"/b.jpg") };
    AlbumLists("/", { "a.jpg", "b.jpg" });
    std::vector<bool> changed;
    ASSERT_TRUE(m_mgr->PostFolderList(m_root, [&](bool ok) { changed.push_back(ok); }));
    ASSERT_TRUE(PumpUntil([&] { return !changed.empty(); }));
    EXPECT_EQ(changed, std::vector<bool> { true });
    EXPECT_NE(m_mgr->FindCachedItem(m_root, u"b.jpg"), nullptr);

    const std::u16string sub = m_root + u"/sub";
    fs::create_directories(Native(sub));
    struct Case {
        const char* name;
        DriveCall drive;
        FakeReply album;
    } failures[] = {
        { "the drive's listing failed", { DriveCall::kTimedOut, 0, 0, {} },
            FakeReply { 200, R"({"resultcode":"000","resultvalue":{"folderPath":"/sub","list":[]}})", {}, {} } },
        { "the album listing failed", { 0, 200, 0, {} }, FakeReply { 500, "", {}, {} } },
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        m_drive->call = c.drive;
        m_server.Answer("/api/stoviaFolder/getList", c.album);
        EXPECT_EQ(listed(sub), std::vector<bool> { false });
        EXPECT_EQ(m_mgr->CachedListing(sub), nullptr);
    }

    // Nothing is asked signed out or outside the drive, and nothing answers.
    m_drive->call = { 0, 200, 0, {} };
    const size_t asked = m_drive->askedPaths.size();
    bool called = false;
    CStoviaFileMgr::SetLoginQuery([] { return false; });
    EXPECT_FALSE(m_mgr->PostFolderList(m_root, [&](bool) { called = true; }));
    CStoviaFileMgr::SetLoginQuery([] { return true; });
    EXPECT_FALSE(m_mgr->PostFolderList(win32::FromUtf8(tempDir().string()), [&](bool) { called = true; }));
    PumpOnce();
    EXPECT_FALSE(called);
    EXPECT_EQ(m_drive->askedPaths.size(), asked);
}

TEST_F(FileMgrTest, OnlyADefiniteAnswerRemovesAThumbnailBeforeADownload)
{
    const fs::path thumb = Native(m_root) / "a.jpg";
    WriteFile(thumb, "t");
    const std::u16string org = m_mgr->GetDriveRoot(CStoviaFileMgr::kOrg) + u"/a.jpg";
    struct Case {
        const char* what;
        FakeReply reply;
        bool kept;
    } cases[] = {
        { "the question failed", FakeReply { 500, "", {}, {} }, true },
        { "the drive has it no more",
            FakeReply { 200, R"({"resultcode":"000","resultvalue":{"existsYN":"N"}})", {}, {} }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_server.Answer("/api/member/pathExists", c.reply);
        HeardStates heard;
        EXPECT_EQ(m_mgr->DownloadOrgFile(m_root + u"/a.jpg", &heard, false), 1);
        ASSERT_TRUE(PumpUntil([&] { return !heard.states.empty(); }));
        EXPECT_EQ(heard.states, std::vector<int32_t> { 1 }) << "stopped";
        EXPECT_EQ(heard.paths, std::vector<std::u16string> { org });
        EXPECT_EQ(fs::exists(thumb), c.kept);
    }
    // No thumbnail on the disk, or none of the mirror: nothing is asked.
    const size_t asked = m_server.Requests().size();
    HeardStates heard;
    EXPECT_EQ(m_mgr->DownloadOrgFile(m_root + u"/a.jpg", &heard, false), 0);
    WriteFile(tempDir() / "elsewhere.jpg", "t");
    EXPECT_EQ(m_mgr->DownloadOrgFile(win32::FromUtf8((tempDir() / "elsewhere.jpg").string()), &heard, false), 0);
    EXPECT_EQ(m_mgr->DownloadOrgFile(m_root, &heard, false), 0);
    PumpOnce();
    EXPECT_EQ(m_server.Requests().size(), asked);
    EXPECT_TRUE(heard.states.empty());
}

// The drive is asked whether the photo still exists on the communicator's worker: the call
// returns before the answer, which comes on this thread and then queues the download.
TEST_F(FileMgrTest, TheFullSizeQuestionIsAnsweredLaterOnThisThread)
{
    auto transfer = RecordTransfers();
    m_drive->items = { File(u"/a.jpg") };
    AlbumLists("/", { "a.jpg" });
    SVListResponse listing;
    ASSERT_EQ(m_mgr->RequestFolderList(m_root, &listing), 1);
    WriteFile(Native(m_root) / "a.jpg", "t");
    m_server.Answer(
        "/api/member/pathExists", FakeReply { 200, R"({"resultcode":"000","resultvalue":{"existsYN":"Y"}})", {}, {} });
    HeardStates heard;
    EXPECT_EQ(m_mgr->DownloadOrgFile(m_root + u"/a.jpg", &heard, true), 1);
    EXPECT_TRUE(transfer->downloads.empty()) << "nothing before the answer";
    ASSERT_TRUE(PumpUntil([&] { return !transfer->downloads.empty(); }));
    EXPECT_EQ(transfer->downloads, std::vector<std::string> { "key-a.jpg" });
    EXPECT_TRUE(heard.states.empty()) << "the download itself tells how it goes";
    bool asked = false;
    for (const ReceivedRequest& request : m_server.Requests())
        asked = asked || request.target == "/api/member/pathExists";
    EXPECT_TRUE(asked);

    // A full-size file already as new as the drive's is handed over, and nothing is downloaded.
    const std::u16string org = m_mgr->GetDriveRoot(CStoviaFileMgr::kOrg) + u"/a.jpg";
    WriteFile(Native(org), "full");
    const StoviaItemInfo* item = m_mgr->FindCachedItem(m_root, u"a.jpg");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(CStoviaFileMgr::SetFileTimeFromText(org, item->lastModified));
    EXPECT_EQ(m_mgr->DownloadOrgFile(m_root + u"/a.jpg", &heard, true), 1);
    ASSERT_TRUE(PumpUntil([&] { return !heard.states.empty(); }));
    EXPECT_EQ(heard.states, std::vector<int32_t> { 2 }) << "complete";
    EXPECT_EQ(heard.paths, std::vector<std::u16string> { org });
    PumpOnce();
    EXPECT_EQ(transfer->downloads, std::vector<std::string> { "key-a.jpg" }) << "no second download";
}

TEST_F(FileMgrTest, UploadsComeOnlyFromTheMirror)
{
    WriteFile(tempDir() / "elsewhere.jpg", "x");
    EXPECT_FALSE(m_mgr->UploadLocalFile(win32::FromUtf8((tempDir() / "elsewhere.jpg").string()), nullptr));
    EXPECT_FALSE(m_mgr->UploadLocalFile(m_mgr->GetDriveRoot(CStoviaFileMgr::kOrg) + u"/../../x.jpg", nullptr));
}

TEST_F(FileMgrTest, SynchronisingNeverWritesThroughALinkOutOfTheMirror)
{
    const fs::path outside = tempDir() / "outside";
    fs::create_directories(outside);
    fs::create_symlink(outside / "made.jpg", Native(m_root) / "keep.jpg");
    fs::create_symlink(outside, Native(m_root) / "album");
    DriveItemProperty album = File(u"/album");
    album.resourceType = u"collection";
    album.subfolderCount = 1;
    m_drive->items = { File(u"/keep.jpg"), album };
    m_server.Answer("/api/stoviaFolder/getList",
        FakeReply { 200,
            R"({"resultcode":"000","resultvalue":{"folderPath":"/","totalCount":2,"list":[)"
            R"({"catalogType":"folder","folderPath":"/album","coverId":"c1","folderCount":1},)"
            R"({"catalogType":"file","fileId":"key-keep.jpg","fileName":"keep.jpg"}]}})",
            {}, {} });

    m_mgr->RequestList(m_root, false);
    EXPECT_FALSE(fs::exists(outside / "made.jpg"));
    EXPECT_FALSE(fs::exists(outside / "c1.jpg"));
    EXPECT_FALSE(fs::exists(outside / CStoviaFileMgr::kChildMarker));
    EXPECT_TRUE(fs::is_empty(outside));
    // The link in the file's place became the file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Native(m_root) / "keep.jpg")));
}

TEST_F(FileMgrTest, ReTimingNeverFollowsALink)
{
    const fs::path outside = tempDir() / "outside.jpg";
    WriteFile(outside, "x");
    struct stat before { };
    ASSERT_EQ(stat(outside.c_str(), &before), 0);
    fs::create_symlink(outside, Native(m_root) / "a.jpg");
    fs::create_symlink(tempDir(), Native(m_root) / "linked");
    for (const std::u16string& path : { m_root + u"/a.jpg", m_root + u"/linked/outside.jpg" }) {
        SCOPED_TRACE(win32::ToUtf8(path));
        EXPECT_FALSE(CStoviaFileMgr::SetFileTimeFromText(path, u"20120131235959"));
    }
    struct stat after { };
    ASSERT_EQ(stat(outside.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    WriteFile(Native(m_root) / "b.jpg", "x");
    EXPECT_TRUE(CStoviaFileMgr::SetFileTimeFromText(m_root + u"/b.jpg", u"20120131235959"));
}

TEST_F(FileMgrTest, DeletionStaysBelowTheDriveRoots)
{
    fs::create_directories(Native(m_root) / "d");
    const fs::path elsewhere = tempDir() / "precious";
    WriteFile(elsewhere / "f", "x");
    fs::create_symlink(elsewhere, Native(m_root) / "link");
    EXPECT_FALSE(m_mgr->DeleteLocalPath(m_root));
    EXPECT_FALSE(m_mgr->DeleteLocalPath(m_root + u"/.."));
    EXPECT_FALSE(m_mgr->DeleteLocalPath(m_root + u"/link/f"));
    EXPECT_FALSE(m_mgr->DeleteLocalPath(win32::FromUtf8(elsewhere.string())));
    EXPECT_TRUE(fs::exists(elsewhere / "f"));
    EXPECT_TRUE(m_mgr->DeleteLocalPath(m_root + u"/d"));
    EXPECT_FALSE(fs::exists(Native(m_root) / "d"));
}

TEST_F(FileMgrTest, StrayEntriesGoToTheTrashAndOnlyBelowTheDriveRoots)
{
    WriteFile(Native(m_root) / "mine" / "note.txt", "the user's own");
    const fs::path elsewhere = tempDir() / "precious";
    WriteFile(elsewhere / "f", "x");
    fs::create_symlink(elsewhere, Native(m_root) / "link");
    EXPECT_FALSE(m_mgr->DiscardStrayPath(m_root));
    EXPECT_FALSE(m_mgr->DiscardStrayPath(m_root + u"/link/f"));
    EXPECT_TRUE(fs::exists(elsewhere / "f"));

    EXPECT_TRUE(m_mgr->DiscardStrayPath(m_root + u"/mine"));
    EXPECT_FALSE(fs::exists(Native(m_root) / "mine"));
    const fs::path trash = m_env.dataHome() / "Trash";
    EXPECT_EQ(ReadFile(trash / "files" / "mine" / "note.txt"), "the user's own");
    EXPECT_TRUE(fs::exists(trash / "info" / "mine.trashinfo"));
}

class FileTimeZoneTest : public TempEnvTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override { m_zone.emplace(GetParam()); }
    void TearDown() override { m_zone.reset(); }

private:
    std::optional<ScopedTimeZone> m_zone;
};

TEST_P(FileTimeZoneTest, LastWriteTimeIsSetAsLocalTimeAndReadBack)
{
    const fs::path file = tempDir() / "t.jpg";
    WriteFile(file, "x");
    struct stat before { };
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    const std::u16string path = win32::FromUtf8(file.string());
    ASSERT_TRUE(CStoviaFileMgr::SetFileTimeFromText(path, u"20120131235959"));
    EXPECT_EQ(CStoviaFileMgr::GetLocalFileTimeText(path), u"20120131235959");
    struct stat after { };
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec);
    tm local {};
    const time_t written = after.st_mtim.tv_sec;
    localtime_r(&written, &local);
    EXPECT_EQ(local.tm_hour, 23);
    EXPECT_EQ(local.tm_mday, 31);
    EXPECT_FALSE(CStoviaFileMgr::SetFileTimeFromText(path, u"2012"));
    // A short key: the parts it lacks are 0; a date needs all eight digits.
    ASSERT_TRUE(CStoviaFileMgr::SetFileTimeFromText(path, u"20120315"));
    EXPECT_EQ(CStoviaFileMgr::GetLocalFileTimeText(path), u"20120315000000");
    ASSERT_TRUE(CStoviaFileMgr::SetFileTimeFromText(path, u"2012031509"));
    EXPECT_EQ(CStoviaFileMgr::GetLocalFileTimeText(path), u"20120315090000");
    EXPECT_FALSE(CStoviaFileMgr::SetFileTimeFromText(path, u"2012031"));
    EXPECT_EQ(CStoviaFileMgr::GetLocalFileTimeText(path), u"20120315090000");
    EXPECT_FALSE(CStoviaFileMgr::SetFileTimeFromText(path, u"2012031x"));
    EXPECT_EQ(CStoviaFileMgr::GetLocalFileTimeText(u"/no/such/file"), u"");
    EXPECT_EQ(CStoviaFileMgr::GetLocalFileSize(u"/no/such/file"), 0);
}

INSTANTIATE_TEST_SUITE_P(Zones, FileTimeZoneTest, ::testing::Values("UTC", "Asia/Seoul"));

} // namespace
