/*
 * Drives thumbnails, downloads and uploads from the loader's calls to their announced ends,
 * without a real drive. With TransferTest, requests pass through the real manager and worker
 * threads to a scripted session or a loopback server, and their ends reach the listeners while the
 * test pumps messages. With LoaderTest, a recorder takes the manager's place, so only the loader's
 * own memory of files and keys is checked. The loader, the communicator and the manager are
 * singletons shared by the tests, so the fixtures put back what they change.
 */
#include "CloudFixture.h"
#include "FakeAlbumServer.h"
#include "RecordingTransfer.h"
#include "FakeTransferSession.h"
#include "LoopbackServer.h"

#include "api/album/AlbumApi.h"
#include "api/framework/Communicator.h"
#include "api/framework/ResponseEventImpl.h"
#include "api/framework/ResponseNotifier.h"
#include "api/framework/TransferRegistry.h"
#include "api/records/Requests.h"
#include "api/records/Responses.h"
#include "api/transfer/FileTransferMgr.h"
#include "api/transfer/HttpImageCacheLoader.h"
#include "api/transfer/IFileTransferSendListener.h"
#include "api/transfer/ThumbnailDownloadPool.h"

#include "winutf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace cloud;

using namespace glimmora::test;

namespace {

// One record for the three kinds of transfer. The tag is filled for thumbnails only and is 0
// otherwise, and for uploads localPath holds the cloud path.
struct Done {
    bool ok;
    int32_t tag;
    std::u16string localPath;
    RequestResult result;
};

// Uploads are not relayed by the loader: they are heard on the response hub.
struct UploadEvents : IResponseEventListener {
    void OnStoviaUploaded(bool ok, StoviaUploadItem* item) override
    {
        uploads.push_back({ ok, 0, item->cloudPath, item->result });
    }
    std::vector<Done> uploads;
};

struct Events : IHttpImageCacheEventListener {
    void OnThumbnailDownloaded(bool ok, ThumbnailDownloadItem* item) override
    {
        thumbnails.push_back({ ok, item->tag, item->localPath, item->result });
    }
    void OnStoviaDownloaded(bool ok, StoviaDownloadItem* item) override
    {
        downloads.push_back({ ok, 0, item->localPath, item->result });
    }

    std::vector<Done> thumbnails;
    std::vector<Done> downloads;
};

// Drops the path and keeps only the state and the two byte counts, which are all the progress
// checks here need.
struct Progress : IFileTransferSendListener {
    struct Step {
        int32_t state;
        int64_t total;
        int64_t transferred;
    };
    void OnTransferProgress(int32_t state, std::u16string, int64_t total, int64_t transferred) override
    {
        steps.push_back({ state, total, transferred });
    }
    std::vector<Step> steps;
};

class TransferTest : public CloudTest {
protected:
    void SetUp() override
    {
        CloudTest::SetUp();
        SetAlbumBase(m_server.Base());
        m_server.AnswerAllKinds();
        // The factory hands out the same session each time, so a test can script it beforehand and
        // read afterwards what it was asked. The captured shared_ptr keeps it alive until the
        // factory is replaced in TearDown.
        FileTransferMgr::SetSessionFactory([session = m_session] { return session; });
        m_hub.AddListener(&m_uploads);
        ASSERT_TRUE(Communicator::GetInstance()->Start(&m_hub));
        m_loader.AddListener(&m_events);
        ASSERT_TRUE(m_loader.Init(&m_hub));
    }

    // The session is released first, so a worker that a test left held can go on before the loader
    // is shut down. The communicator is stopped while m_hub still exists, since it was started
    // with a pointer to it.
    void TearDown() override
    {
        m_session->Release();
        m_loader.RemoveListener(&m_events);
        m_loader.Uninit();
        Communicator::GetInstance()->Stop();
        Communicator::Release();
        FileTransferMgr::SetSessionFactory({});
        AlbumApi::SetCookies({});
        CloudTest::TearDown();
    }

    std::u16string Local(const std::string& name) const { return win32::FromUtf8((tempDir() / name).string()); }

    // The cloud path follows from the key: "d1" gives /cloud/d1.jpg.
    StoviaItemInfo Item(const std::string& key) const
    {
        StoviaItemInfo item;
        item.path = u"/cloud/" + win32::FromUtf8(key) + u".jpg";
        item.fileKey = key;
        return item;
    }

    FakeAlbumServer m_server;
    std::shared_ptr<FakeTransferSession> m_session { std::make_shared<FakeTransferSession>() };
    ResponseEventImpl m_hub;
    Events m_events;
    UploadEvents m_uploads;
    HttpImageCacheLoader& m_loader { *HttpImageCacheLoader::GetInstance() };
};

TEST_F(TransferTest, ThumbnailsComeFromTheThumbnailHostAndAreAnnouncedHere)
{
    // The thumbnail host is learned from this reply. Without it the loader has no address to
    // build, so the request is sent before any thumbnail is asked for.
    m_server.Answer("/api/member/getInitData",
        FakeReply { 200,
            R"({"resultcode":"000","resultvalue":{"server":{"userid":"kim","thumbdomain":")" + m_server.Host()
                + R"("}}})",
            {}, {} });
    RequestDataConfigInfo init;
    ResponseDataConfigInfo initReply;
    ASSERT_TRUE(Communicator::GetInstance()->Send(&init, &initReply));
    // Set only so that its absence from the thumbnail request can be checked below.
    Communicator::GetInstance()->SetCookie(u"sid=9");
    m_server.Answer("/k1", FakeReply { 200, "JPEGDATA", {}, {} });
    m_server.Answer("/k2", FakeReply { 404, "gone", {}, {} });

    const std::u16string first = Local("thumbs/a/k1.jpg");
    // An empty answer means the file is not there yet and its end will be announced. The tags 7
    // and 8 tell the two ends apart, because they may arrive in either order.
    EXPECT_EQ(m_loader.RequestThumbnail(u"/cloud/k1.jpg", "k1", first, u"20120101000000", 7, nullptr, false), u"");
    EXPECT_EQ(m_loader.RequestThumbnail(u"/cloud/k2.jpg", "k2", Local("thumbs/k2.jpg"), u"", 8, nullptr, false), u"");
    ASSERT_TRUE(PumpUntil([&] { return m_events.thumbnails.size() == 2; }));

    for (const Done& done : m_events.thumbnails) {
        SCOPED_TRACE(done.tag);
        EXPECT_EQ(done.ok, done.tag == 7);
    }
    // The test never made thumbs/a, so the download has to create the missing folders itself.
    EXPECT_EQ(ReadFile(tempDir() / "thumbs/a/k1.jpg"), "JPEGDATA");
    // The 404 reply has a body too, and it must not be saved as a picture.
    EXPECT_FALSE(std::filesystem::exists(tempDir() / "thumbs/k2.jpg"));
    const auto sent = m_server.Requests();
    // The requests come from several threads and share the server with the album calls, so k1 is
    // searched for and not expected at a fixed place.
    const auto k1 = std::find_if(
        sent.begin(), sent.end(), [](const ReceivedRequest& r) { return r.target.rfind("/k1", 0) == 0; });
    ASSERT_NE(k1, sent.end());
    EXPECT_EQ(k1->target, "/k1?type=w400");
    EXPECT_FALSE(k1->HasHeader("Cookie")) << "the login cookie never goes over plain HTTP";

    // Present on disk now: answered at once, and from memory after that.
    EXPECT_EQ(m_loader.RequestThumbnail(u"/cloud/k1.jpg", "k1", first, u"", 0, nullptr, false), first);
    // With the file gone, only the loader's memory can still give the path.
    std::filesystem::remove(tempDir() / "thumbs/a/k1.jpg");
    EXPECT_EQ(m_loader.RequestThumbnail(u"/cloud/k1.jpg", "k1", first, u"", 0, nullptr, false), first);
    // Ended transfers leave the registry, so their ids no longer lead to an item.
    EXPECT_EQ(TransferRegistry::GetInstance()->Lookup(1), nullptr);
}

// Clearing drops the thumbnails no thread has taken: they are neither fetched nor announced,
// while the ones in flight end as usual. The thumbnail host holds every request until told.
TEST_F(TransferTest, ClearingDropsTheThumbnailsNoThreadHasTaken)
{
    // Both are atomic because the host's connection threads use them while the test thread waits.
    std::atomic<bool> open { false };
    std::atomic<unsigned> arrived { 0 };
    // Every connection on a thread of its own, so all the held requests arrive together.
    LoopbackServer host(LoopbackServer::ConnectionHandler([&](LoopbackConnection& c) {
        std::string head;
        // A request may arrive in pieces, so it counts only once the blank line that ends its head
        // is there. A connection that closes earlier is not counted.
        while (head.find("\r\n\r\n") == std::string::npos)
            if (!c.Receive(head))
                return;
        ++arrived;
        c.StallUntil([&] { return open.load(); });
        c.Send(LoopbackServer::Reply(200, "JPEGDATA"));
    }));
    // The album calls keep going to m_server, and only the thumbnails are sent to the holding
    // host.
    m_server.Answer("/api/member/getInitData",
        FakeReply { 200,
            R"({"resultcode":"000","resultvalue":{"server":{"userid":"kim","thumbdomain":"127.0.0.1:)"
                + std::to_string(host.port()) + R"("}}})",
            {}, {} });
    RequestDataConfigInfo init;
    ResponseDataConfigInfo initReply;
    ASSERT_TRUE(Communicator::GetInstance()->Send(&init, &initReply));

    unsigned threads = 0;
    ASSERT_TRUE(ThumbnailDownloadPool::GetProcessorCount(threads));
    // Five more than the pool has threads. With 8 threads, 13 are asked for, 8 are held at the
    // host and 5 wait in the queue.
    const int asked = static_cast<int>(threads) + 5;
    for (int i = 0; i < asked; ++i) {
        const std::string key = "k" + std::to_string(i);
        EXPECT_EQ(m_loader.RequestThumbnail(u"/cloud/" + win32::FromUtf8(key) + u".jpg", key,
                      Local("thumbs/" + key + ".jpg"), u"", i, nullptr, false),
            u"");
    }
    // Every thread holds one at the host; the rest wait in the queue.
    ASSERT_TRUE(PumpUntil([&] { return arrived == threads; })) << arrived << " of " << threads;
    // The answer is 0 although five requests are dropped, so it must not be read as the number
    // dropped. Clearing before every thread had taken a request would drop more than five.
    EXPECT_EQ(m_loader.ClearThumbnailRequests(), 0);
    // The flag is set before the wake, so a connection that wakes up finds its condition already
    // true.
    open = true;
    host.Wake();
    ASSERT_TRUE(PumpUntil([&] { return m_events.thumbnails.size() == threads; }));
    // That something does not happen cannot be waited for directly. The messages are pumped for
    // another 300 ms, so a dropped thumbnail that was fetched after all would have time to show
    // up.
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    PumpUntil([&] { return std::chrono::steady_clock::now() > settle; });
    EXPECT_EQ(m_events.thumbnails.size(), threads);
    EXPECT_EQ(arrived, threads);
    // The ids start at 1 and cover the dropped requests as well, which must also have left the
    // registry.
    for (int id = 1; id <= asked; ++id)
        EXPECT_EQ(TransferRegistry::GetInstance()->Lookup(id), nullptr) << id;
}

TEST_F(TransferTest, ThumbnailAddressesAreBuiltOnlyOnAPlainHostName)
{
    struct Case {
        const char* domain;
        const char* url;
    };
    // A host may carry a port, but no characters that would change the shape of the address. With
    // "evil.org/x?" the key would land in the query instead of the path. The setidc value is
    // escaped, so "s/1" appears as s%2F1.
    const Case cases[] = {
        { "thumb.tessaly.com", "http://thumb.tessaly.com/k1?type=w400&setidc=s%2F1" },
        { "127.0.0.1:8080", "http://127.0.0.1:8080/k1?type=w400&setidc=s%2F1" },
        { "evil.org/x?", "" },
        { "a b", "" },
        { "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.domain);
        m_server.Answer("/api/member/getInitData",
            FakeReply { 200,
                std::string(R"({"resultcode":"000","resultvalue":{"server":{"thumbdomain":")") + c.domain + "\"}}}", {},
                {} });
        RequestDataConfigInfo init;
        ResponseDataConfigInfo reply;
        // Sent again in each round, because the host in use changes only with a new reply.
        ASSERT_TRUE(Communicator::GetInstance()->Send(&init, &reply));
        Communicator::GetInstance()->SetSetidc("s/1");
        EXPECT_EQ(m_loader.ThumbnailUrl("k1"), c.url);
    }
    Communicator::GetInstance()->SetSetidc("");
    EXPECT_EQ(m_loader.ThumbnailUrl("k1"), "");
}

TEST_F(TransferTest, ThumbnailRequestsNeedPathAndKey)
{
    // Both calls force the request, so the empty answer is not a matter of what is on disk. A
    // missing path or key stops it, and nothing is left in the queue.
    EXPECT_EQ(m_loader.RequestThumbnail(u"", "k", Local("x.jpg"), u"", 0, nullptr, true), u"");
    EXPECT_EQ(m_loader.RequestThumbnail(Item(""), Local("x.jpg"), true), u"");
    EXPECT_EQ(m_loader.ClearThumbnailRequests(), 0);
    // The ids run from 0 to 30. 31 has no row and leaves the type at 21, while 30 is the last one
    // accepted.
    m_loader.SetThumbnailType(31);
    EXPECT_EQ(m_loader.GetThumbnailTypeId(), 21);
    m_loader.SetThumbnailType(30);
    EXPECT_EQ(m_loader.GetThumbnailType(), "f97_97");
    // The loader outlives this test, so the type goes back to 21, the w400 that other tests expect
    // in their addresses.
    m_loader.SetThumbnailType(21);
}

TEST_F(TransferTest, ThumbnailPoolHasOneThreadPerLogicalProcessor)
{
    Poco::NotificationQueue queue;
    ThumbnailDownloadPool pool(queue);
    ASSERT_TRUE(pool.Start());
    // hardware_concurrency may answer 0 when the number is unknown, hence the floor of one thread.
    EXPECT_EQ(pool.ThreadCount(), static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    // Starting a pool that already runs answers true again and is not an error.
    EXPECT_TRUE(pool.Start());
    pool.Stop();
    EXPECT_FALSE(pool.IsRunning());
}

TEST_F(TransferTest, DownloadsReportProgressPerItemAndEndOnThisThread)
{
    Progress progress;
    std::filesystem::create_directories(tempDir() / "org");
    // The first target already exists and the second does not, so both ways into a forced download
    // are taken.
    WriteFile(tempDir() / "org/old.jpg", "stale");
    m_loader.DownloadStoviaFile(Item("d1"), Local("org/old.jpg"), &progress, true);
    m_loader.DownloadStoviaFile(Item("d2"), Local("org/new.jpg"), &progress, true);
    ASSERT_TRUE(PumpUntil([&] { return m_events.downloads.size() == 2; }));
    PumpOnce();
    // Two downloads share one session login.
    EXPECT_EQ(m_session->logins, 1);
    EXPECT_FALSE(std::filesystem::exists(tempDir() / "org/old.jpg")); // replaced by the transfer

    const int64_t size = m_session->downloadSize;
    // The scripted session reports three steps for a file: one chunk, two chunks, then the full
    // size.
    const std::vector<int64_t> perItem { FakeTransferSession::kChunk, 2 * FakeTransferSession::kChunk, size };
    ASSERT_EQ(progress.steps.size(), 6u);
    for (size_t i = 0; i < progress.steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(progress.steps[i].total, size);
        // The count starts again with each item: step 3, the first of the second file, is back at
        // one chunk. This order also shows that the two downloads ran one after the other and did
        // not mix their notices.
        EXPECT_EQ(progress.steps[i].transferred, perItem[i % 3]);
        EXPECT_EQ(progress.steps[i].state, i % 3 == 2 ? 2 : 0);
    }
    EXPECT_TRUE(m_events.downloads[0].ok);
}

TEST_F(TransferTest, CancelStopsTheRunningDownloadAndAnnouncesTheWaitingOnes)
{
    m_session->Hold();
    m_loader.DownloadStoviaFile(Item("r"), Local("r.jpg"), nullptr, true);
    // Makes sure that "r" is the running transfer before the others are queued. Otherwise the
    // cancel might meet it while it still waits, which is a different case.
    m_session->WaitUntilHeld();
    m_loader.DownloadStoviaFile(Item("w1"), Local("w1.jpg"), nullptr, true);
    m_loader.DownloadStoviaFile(Item("w2"), Local("w2.jpg"), nullptr, true);
    // Cancelling the running download ends the waiting ones with it: all three are announced as
    // failed with code 1 and detail 3, though only "r" was named.
    m_loader.CancelDownload(std::string("r"));
    ASSERT_TRUE(PumpUntil([&] { return m_events.downloads.size() == 3; }));
    for (const Done& done : m_events.downloads) {
        EXPECT_FALSE(done.ok);
        EXPECT_EQ(done.result.code, 1);
        EXPECT_EQ(done.result.detail, 3);
    }
    EXPECT_TRUE(m_session->downloaded.empty());
    // A key that names no transfer is simply ignored.
    m_loader.CancelDownload(std::string("unknown"));
}

TEST_F(TransferTest, CancellingAWaitingDownloadLetsTheRunningOneFinish)
{
    m_session->Hold();
    m_loader.DownloadStoviaFile(Item("r"), Local("r.jpg"), nullptr, true);
    m_session->WaitUntilHeld();
    m_loader.DownloadStoviaFile(Item("w1"), Local("w1.jpg"), nullptr, true);
    // Goes through the UTF-16 overload with the key of a waiting item. Unlike a cancel of the
    // running one, it touches nothing else.
    m_loader.CancelDownload(std::u16string(u"w1"));
    // Released only after the cancel, so "w1" cannot have started by then.
    m_session->Release();
    ASSERT_TRUE(PumpUntil([&] { return m_events.downloads.size() == 2; }));
    int finished = 0;
    for (const Done& done : m_events.downloads)
        finished += done.ok ? 1 : 0;
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(m_session->downloaded, std::vector<std::u16string> { Local("r.jpg") });
}

TEST_F(TransferTest, UploadsArePreparedAndTheirResultsArrive)
{
    WriteFile(tempDir() / "up.jpg", "0123456789");
    // The script changes the session's answers for one row. The last three fields are the
    // announced end: whether it succeeded, its code and its detail.
    struct Case {
        const char* name;
        std::u16string folder;
        std::u16string fileName;
        std::function<void(FakeTransferSession&)> script;
        bool ok;
        int32_t code;
        int32_t detail;
    };
    // One slash, 248 letters and one slash make 250 characters. With "abc" the cloud path is 253
    // long and passes; with "abcd" it is 254 and fails.
    const std::u16string folder250 = u"/" + std::u16string(248, u'f') + u"/";
    // A failed preparation ends with code 2, and the detail tells why. The session's answers 2, 6
    // and kDiskSpaceUnknown come through as the details 2, 6 and 11, while the unknown answer 9
    // becomes 0.
    const Case cases[] = {
        { "root makes no folder", u"/", u"up.jpg", {}, true, 0, 0 },
        { "folder is made first", u"/a", u"up.jpg", {}, true, 0, 0 },
        { "253 characters pass", folder250, u"abc", {}, true, 0, 0 },
        { "254 characters fail", folder250, u"abcd", {}, false, 2, 0 },
        { "folder already there", u"/a", u"up.jpg",
            [](FakeTransferSession& s) {
                // Both folder rows answer 10, and the second number decides. 8 counts as a folder
                // that already exists, so the upload goes on; 3 ends it with detail 14.
                s.createFolderAnswer = 10;
                s.createFolderCode = 8;
            },
            true, 0, 0 },
        { "folder cannot be made", u"/a", u"up.jpg",
            [](FakeTransferSession& s) {
                s.createFolderAnswer = 10;
                s.createFolderCode = 3;
            },
            false, 2, 14 },
        { "session refuses the file", u"/a", u"up.jpg", [](FakeTransferSession& s) { s.addLocalPathAnswer = 2; }, false,
            2, 2 },
        { "odd answer of the session", u"/a", u"up.jpg", [](FakeTransferSession& s) { s.addLocalPathAnswer = 9; },
            false, 2, 0 },
        { "the local file is missing", u"/a", u"up.jpg", [](FakeTransferSession& s) { s.addLocalPathAnswer = 6; },
            false, 2, 6 },
        { "the drive's disk space unknown", u"/a", u"up.jpg",
            [](FakeTransferSession& s) { s.addLocalPathAnswer = ITransferSession::kDiskSpaceUnknown; }, false, 2, 11 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous row's answers. The two lists below are emptied as well, because the
        // wait is for exactly one end and the folder check reads only this round.
        m_session->ResetScript();
        if (c.script)
            c.script(*m_session);
        m_uploads.uploads.clear();
        m_session->folders.clear();
        // Also true for the rows that fail: the upload is accepted here, and its failure is
        // announced later.
        ASSERT_TRUE(m_loader.UploadStoviaFile(c.folder, c.fileName, Local("up.jpg"), true, nullptr));
        ASSERT_TRUE(PumpUntil([&] { return m_uploads.uploads.size() == 1; }));
        EXPECT_EQ(m_uploads.uploads[0].ok, c.ok);
        EXPECT_EQ(m_uploads.uploads[0].result.code, c.code);
        EXPECT_EQ(m_uploads.uploads[0].result.detail, c.detail);
        if (c.folder == u"/") {
            EXPECT_TRUE(m_session->folders.empty());
        }
    }
    m_uploads.uploads.clear();
    ASSERT_TRUE(m_loader.UploadStoviaFile(u"A", u"b.jpg", Local("missing.jpg"), false, nullptr));
    ASSERT_TRUE(PumpUntil([&] { return m_uploads.uploads.size() == 1; }));
    // One slash is put between folder and name, but none in front: "A" stays relative. The
    // record's localPath field holds the cloud path for uploads.
    EXPECT_EQ(m_uploads.uploads[0].localPath, u"A/b.jpg");
    EXPECT_EQ(m_uploads.uploads[0].result.detail, 6);
    // An upload without a local path is refused on the spot and is never announced.
    EXPECT_FALSE(m_loader.UploadStoviaFile(u"A", u"b.jpg", u"", false, nullptr));
}

TEST_F(TransferTest, AnOverwritingUploadMayReplaceTheRemoteFile)
{
    WriteFile(tempDir() / "up.jpg", "0123456789");
    for (const bool overwrite : { true, false }) {
        m_uploads.uploads.clear();
        ASSERT_TRUE(m_loader.UploadStoviaFile(u"/", u"up.jpg", Local("up.jpg"), overwrite, nullptr));
        ASSERT_TRUE(PumpUntil([&] { return m_uploads.uploads.size() == 1; }));
    }
    // The session gets mode 2 when the remote file may be replaced and 0 when it may not. Each
    // upload is waited for before the next, so the order is fixed.
    EXPECT_EQ(m_session->uploadModes, (std::vector<int> { 2, 0 }));
    EXPECT_EQ(m_session->uploadSizes, (std::vector<int64_t> { 10, 10 }));
}

TEST(TransferManagerStart, NeedsItsEventsAndItsNotifier)
{
    ResponseEventImpl events;
    ResponseNotifier notifier;
    EXPECT_FALSE(FileTransferMgr::GetInstance()->Init(nullptr, &notifier));
    EXPECT_FALSE(FileTransferMgr::GetInstance()->Init(&events, nullptr));
}

TEST_F(TransferTest, FilesOfFourGigabytesAndMoreKeepTheirSize)
{
    const auto big = tempDir() / "big.bin";
    {
        std::ofstream touch(big);
    }
    std::error_code error;
    // Stretches the file without writing its content. 5,000,000,000 does not fit 32 bits and would
    // show up as 705,032,704 if any step cut it down.
    std::filesystem::resize_file(big, 5'000'000'000ull, error);
    if (error)
        GTEST_SKIP() << "no sparse files here";
    ASSERT_TRUE(m_loader.UploadStoviaFile(u"/", u"big.bin", win32::FromUtf8(big.string()), false, nullptr));
    ASSERT_TRUE(PumpUntil([&] { return m_uploads.uploads.size() == 1; }));
    ASSERT_EQ(m_session->uploadSizes.size(), 1u);
    EXPECT_EQ(m_session->uploadSizes[0], 5'000'000'000);
}

TEST_F(TransferTest, AFailedSessionLoginQueuesNothing)
{
    m_session->loginAnswer = 5;
    auto item = std::make_unique<StoviaUploadItem>();
    item->cloudPath = u"/a";
    item->localPath = u"/b";
    item->transferItem = std::make_unique<TransferRecord>();
    // The login happens while the item is being added, so its failure comes back in the ticket at
    // once. The session's answer 5 is passed on unchanged.
    const TransferTicket ticket = FileTransferMgr::GetInstance()->AddUpload(std::move(item));
    EXPECT_FALSE(ticket.Queued());
    EXPECT_EQ(ticket.failure, 5);
}

// With no factory there is no session to log in to. The ticket then carries a failure value of the
// manager's own instead of an answer from a session.
TEST(TransferWithoutSession, CloudTransfersFailWithoutADriveSession)
{
    FileTransferMgr::SetSessionFactory({});
    auto item = std::make_unique<StoviaDownloadItem>();
    item->cloudPath = u"/a";
    item->localPath = u"/b";
    const TransferTicket ticket = FileTransferMgr::GetInstance()->AddDownload(std::move(item));
    EXPECT_FALSE(ticket.Queued());
    EXPECT_EQ(ticket.failure, FileTransferMgr::kSessionUnavailable);
}

// The loader's own bookkeeping, over a transfer that only records what it was asked.
class LoaderTest : public CloudTest {
protected:
    // Replaces the manager behind the loader, so no worker thread, session or server takes part
    // and each call can be checked as soon as it returns.
    void SetUp() override
    {
        CloudTest::SetUp();
        m_loader.SetTransferForTests(m_transfer);
    }
    // The loader lives on after the test. Uninit makes it forget the files it remembered, the
    // recorder is taken out, and the type returns to 21.
    void TearDown() override
    {
        m_loader.Uninit();
        m_loader.SetTransferForTests(nullptr);
        m_loader.SetThumbnailType(21);
        CloudTest::TearDown();
    }
    std::u16string Local(const std::string& name) const { return win32::FromUtf8((tempDir() / name).string()); }

    std::shared_ptr<RecordingTransfer> m_transfer { std::make_shared<RecordingTransfer>() };
    HttpImageCacheLoader& m_loader { *HttpImageCacheLoader::GetInstance() };
};

TEST_F(LoaderTest, ForceAlwaysAsksAgainAndUninitForgetsWhatWasFound)
{
    const std::u16string path = Local("t/k.jpg");
    WriteFile(tempDir() / "t/k.jpg", "x");
    // Found on disk, so the path is answered and the recorder hears nothing.
    EXPECT_EQ(m_loader.RequestThumbnail(u"/c/k.jpg", "k", path, u"", 0, nullptr, false), path);
    EXPECT_TRUE(m_transfer->keys.empty());
    EXPECT_EQ(m_loader.RequestThumbnail(u"/c/k.jpg", "k", path, u"", 0, nullptr, true), u"");
    EXPECT_EQ(m_transfer->keys, std::vector<std::string> { "k" }) << "force asks although the file is there";
    EXPECT_EQ(m_transfer->urls.back().find("?type=w400"), std::string::npos) << "no thumbnail host: no address";

    // Remembered again by the disk check, then forgotten by Uninit: the file's removal shows.
    EXPECT_EQ(m_loader.RequestThumbnail(u"/c/k.jpg", "k", path, u"", 0, nullptr, false), path);
    std::filesystem::remove(tempDir() / "t/k.jpg");
    // The file is already gone, so this answer comes from memory and not from the disk.
    EXPECT_EQ(m_loader.RequestThumbnail(u"/c/k.jpg", "k", path, u"", 0, nullptr, false), path);
    m_loader.Uninit();
    EXPECT_EQ(m_loader.RequestThumbnail(u"/c/k.jpg", "k", path, u"", 0, nullptr, false), u"");
    // Two requests in all: the forced one, and the one made after Uninit when neither the memory
    // nor the disk had the file.
    EXPECT_EQ(m_transfer->keys.size(), 2u);
}

TEST_F(LoaderTest, CloudFilesAreRememberedByKeyOrPathAndCancelledByKey)
{
    StoviaItemInfo info;
    info.path = u"/c/a.jpg";
    info.fileKey = "ka";
    const std::u16string local = Local("org/a.jpg");
    EXPECT_EQ(m_loader.DownloadStoviaFile(info, local, nullptr, false), u"");
    EXPECT_EQ(m_transfer->downloads, std::vector<std::string> { "ka" });
    m_loader.CancelDownload(std::string("unknown"));
    EXPECT_TRUE(m_transfer->cancelled.empty());
    m_loader.CancelDownload(u"ka");
    // The recorder numbers its transfers from 1, so this shows that the key led to the first
    // download.
    EXPECT_EQ(m_transfer->cancelled, std::vector<int> { 1 });
    // A second download of the key takes its place: the first one's end (or another item of
    // the same key) does not forget it.
    EXPECT_EQ(m_loader.DownloadStoviaFile(info, local, nullptr, true), u"");
    ASSERT_EQ(m_transfer->downloadItems.size(), 2u);
    // Has the same key but is a different object. An end clears the key only if its item is the
    // one remembered, so neither this one nor the replaced first download may remove the second.
    StoviaDownloadItem stranger;
    stranger.itemInfo.fileKey = "ka";
    m_loader.OnStoviaDownloaded(false, &stranger);
    m_loader.OnStoviaDownloaded(true, m_transfer->downloadItems[0].get());
    m_loader.CancelDownload(std::string("ka"));
    // The key still leads to transfer 2 after two ends that were not its own.
    EXPECT_EQ(m_transfer->cancelled, (std::vector<int> { 1, 2 }));
    // Once its own end is announced, the key no longer names a transfer.
    m_loader.OnStoviaDownloaded(true, m_transfer->downloadItems[1].get());
    m_loader.CancelDownload(std::string("ka"));
    EXPECT_EQ(m_transfer->cancelled.size(), 2u);

    StoviaItemInfo keyless = info;
    keyless.fileKey.clear();
    // Without a key nothing is asked, even when forced, so the recorder still counts two
    // downloads.
    EXPECT_EQ(m_loader.DownloadStoviaFile(keyless, local, nullptr, true), u"");
    EXPECT_EQ(m_transfer->downloads.size(), 2u);

    // A present file is answered, remembered, and asked for again only with force.
    WriteFile(tempDir() / "org/a.jpg", "A");
    EXPECT_EQ(m_loader.DownloadStoviaFile(info, local, nullptr, false), local);
    std::filesystem::remove(tempDir() / "org/a.jpg");
    // Answered although the file was just removed, so the loader remembers a present file and does
    // not look again. Callers that need a fresh copy have to force it.
    EXPECT_EQ(m_loader.DownloadStoviaFile(info, local, nullptr, false), local);
    EXPECT_EQ(m_loader.DownloadStoviaFile(info, local, nullptr, true), u"");
    EXPECT_EQ(m_transfer->downloads.size(), 3u);

    // By cloud path: the same, with the path as the key.
    EXPECT_EQ(m_loader.DownloadFile(u"/c/b.jpg", Local("org/b.jpg"), nullptr, false), u"");
    EXPECT_EQ(m_transfer->downloadPaths.back(), "/c/b.jpg");
    EXPECT_EQ(m_loader.DownloadFile(u"", Local("org/b.jpg"), nullptr, false), u"");
    // The recorder notes the path of keyed downloads too: three of those and the one by path make
    // four. The empty path adds none.
    EXPECT_EQ(m_transfer->downloadPaths.size(), 4u);
}

// A transfer the manager refuses (no drive session, a failed login) is never announced: its
// listener hears "stopped" at once, an upload answers false, and no key is kept for cancelling.
TEST_F(LoaderTest, ARefusedTransferTellsItsListenerItStopped)
{
    struct Heard : IFileTransferSendListener {
        void OnTransferProgress(int32_t state, std::u16string path, int64_t, int64_t) override
        {
            states.push_back(state);
            paths.push_back(std::move(path));
        }
        std::vector<int32_t> states;
        std::vector<std::u16string> paths;
    } heard;
    StoviaItemInfo info;
    info.path = u"/c/a.jpg";
    info.fileKey = "ka";
    m_transfer->refuseWith = 5;
    // A refused download returns the same empty text as one that was queued, so the listener's
    // notice is the caller's only sign of the refusal. An upload can also tell by its false.
    EXPECT_EQ(m_loader.DownloadStoviaFile(info, Local("org/a.jpg"), &heard, false), u"");
    EXPECT_EQ(m_loader.DownloadFile(u"/c/b.jpg", Local("org/b.jpg"), &heard, false), u"");
    EXPECT_FALSE(m_loader.UploadStoviaFile(u"/c", u"u.jpg", Local("u.jpg"), true, &heard));
    // Without a listener the refusal must not try to notify anyone. The false is all the caller
    // gets, so there are three notices for four calls.
    EXPECT_FALSE(m_loader.UploadStoviaFile(u"/c", u"u.jpg", Local("u.jpg"), true, nullptr));
    EXPECT_EQ(heard.states, (std::vector<int32_t> { 1, 1, 1 }));
    // The local path is named in all three, the upload included, while an upload that runs reports
    // its cloud path.
    EXPECT_EQ(heard.paths, (std::vector<std::u16string> { Local("org/a.jpg"), Local("org/b.jpg"), Local("u.jpg") }));
    m_loader.CancelDownload(std::string("ka"));
    EXPECT_TRUE(m_transfer->cancelled.empty());

    // Accepted transfers are heard of from the manager, not here.
    m_transfer->refuseWith = 0;
    EXPECT_EQ(m_loader.DownloadStoviaFile(info, Local("org/a.jpg"), &heard, false), u"");
    EXPECT_TRUE(m_loader.UploadStoviaFile(u"/c", u"u.jpg", Local("u.jpg"), true, &heard));
    // Still the three from before: a transfer that was accepted brings no notice from the loader
    // itself.
    EXPECT_EQ(heard.states.size(), 3u);
}

TEST_F(LoaderTest, UploadsGoToTheFolderWithOneSlash)
{
    // A missing local path is refused before the transfer is asked, so it leaves no entry in the
    // list checked below.
    EXPECT_FALSE(m_loader.UploadStoviaFile(u"/A", u"b.jpg", u"", true, nullptr));
    EXPECT_TRUE(m_loader.UploadStoviaFile(u"/A", u"b.jpg", Local("b.jpg"), true, nullptr));
    EXPECT_TRUE(m_loader.UploadStoviaFile(u"/A/", u"b.jpg", Local("b.jpg"), true, nullptr));
    // An empty folder stands for the root, so the name gets a leading slash.
    EXPECT_TRUE(m_loader.UploadStoviaFile(u"", u"b.jpg", Local("b.jpg"), true, nullptr));
    EXPECT_EQ(m_transfer->uploads, (std::vector<std::string> { "/A/b.jpg", "/A/b.jpg", "/b.jpg" }));
}

TEST_F(LoaderTest, EveryThumbnailTypeHasItsCode)
{
    // The position in this list is the type's id, so the order matters: w400 stands at 21 and
    // f97_97 at 30, the last one.
    const char* codes[] = { "s1", "s2", "s3", "s4", "s5", "s20", "m1", "m2", "m3", "m20", "r1", "r2", "r3", "r4",
        "f20", "crop5", "crop6", "m21", "m22", "m23", "w200", "w400", "w600", "w800", "w1000", "f200_200",
        "f400_400", "f600_600", "f800_800", "f1000_1000", "f97_97" };
    for (int id = 0; id < 31; ++id) {
        m_loader.SetThumbnailType(id);
        EXPECT_EQ(m_loader.GetThumbnailType(), codes[id]) << id;
        EXPECT_EQ(m_loader.GetThumbnailTypeId(), id);
    }
    m_loader.SetThumbnailType(-1);
    EXPECT_EQ(m_loader.GetThumbnailType(), "f97_97") << "no row: the code stays";

    // The folder is made and keeps one trailing slash.
    const std::string folder = (tempDir() / "thumbs" / "deep").string();
    m_loader.SetThumbnailFolder(folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(m_loader.GetThumbnailFolder(), folder + "/");
    // The UTF-16 overload, this time with a slash already at the end, which must not be doubled.
    m_loader.SetThumbnailFolder(win32::FromUtf8(folder + "/"));
    EXPECT_EQ(m_loader.GetThumbnailFolder(), folder + "/");
}

// By cloud path, as by key: a present file is answered at once and remembered; force asks the
// drive although it is there.
TEST_F(LoaderTest, AFileByCloudPathIsAnsweredFromDiskUnlessForced)
{
    const std::u16string local = Local("org/p.jpg");
    WriteFile(tempDir() / "org/p.jpg", "P");
    EXPECT_EQ(m_loader.DownloadFile(u"/c/p.jpg", local, nullptr, false), local);
    // The disk check alone answered, so the transfer was not asked. It is still empty after the
    // remembered answer below.
    EXPECT_TRUE(m_transfer->downloadPaths.empty());
    std::filesystem::remove(tempDir() / "org/p.jpg");
    EXPECT_EQ(m_loader.DownloadFile(u"/c/p.jpg", local, nullptr, false), local) << "remembered";
    EXPECT_TRUE(m_transfer->downloadPaths.empty());
    EXPECT_EQ(m_loader.DownloadFile(u"/c/p.jpg", local, nullptr, true), u"");
    EXPECT_EQ(m_transfer->downloadPaths, std::vector<std::string> { "/c/p.jpg" });
    // Forced while the file is on disk: asked again, not answered from the disk.
    WriteFile(tempDir() / "org/q.jpg", "Q");
    EXPECT_EQ(m_loader.DownloadFile(u"/c/q.jpg", Local("org/q.jpg"), nullptr, true), u"");
    EXPECT_EQ(m_transfer->downloadPaths, (std::vector<std::string> { "/c/p.jpg", "/c/q.jpg" }));
}

} // namespace
