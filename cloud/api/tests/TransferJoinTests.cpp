// Cloud files moved by the transfer manager through the drive client's session manager and
// the loopback drive: 5 MB each way with progress on the user-interface thread, a cancel, a
// server that closes mid-transfer, and the local mirror's limits.

#include "JoinedCloudTest.h"

#include "api/facade/CPhotoAlbumApi.h"
#include "api/filemgr/CStoviaFileMgr.h"
#include "api/records/Responses.h"
#include "api/transfer/HttpImageCacheLoader.h"
#include "api/transfer/IFileTransferSendListener.h"
#include "api/transfer/TransferItems.h"

#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <thread>

using namespace cloud;

using namespace glimmora::test;
namespace fs = std::filesystem;

namespace {

constexpr int64_t kChunk = 327680;
// 16 chunks of 327680 bytes make 5242880, so the extra 5 bytes force a seventeenth, short chunk.
constexpr size_t kFiveMegabytes = 5 * 1024 * 1024 + 5;

// With i * 131 alone the bytes would repeat every 256, and a chunk is a multiple of 256, so
// swapped or repeated chunks would look right. The i / 7 term prevents that: byte 0 is 0, while
// byte 327680, the first of the second chunk, is 46811 & 0xFF = 219.
std::string Pattern(size_t size)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    return data;
}

struct Ended {
    bool ok;
    RequestResult result;
};

// Records each notice with the thread it came on. The list has no lock, so it relies on the
// notices arriving on the test's own thread, which ExpectSteps checks.
struct Progress : IFileTransferSendListener {
    struct Step {
        int32_t state;
        std::u16string path;
        int64_t total;
        int64_t transferred;
        std::thread::id thread;
    };
    void OnTransferProgress(int32_t state, std::u16string path, int64_t total, int64_t transferred) override
    {
        // Stored before onStep runs, so the hook gets a count that starts at 1 and can already
        // read the step it is called for.
        steps.push_back({ state, std::move(path), total, transferred, std::this_thread::get_id() });
        if (onStep)
            onStep(steps.size());
    }
    std::vector<Step> steps;
    std::function<void(size_t)> onStep;
};

// Downloads end through the loader, uploads on the response hub.
struct Ends {
    struct Downloads : IHttpImageCacheEventListener {
        explicit Downloads(std::vector<Ended>& ends)
            : m_ends(ends)
        {
        }
        void OnThumbnailDownloaded(bool, ThumbnailDownloadItem*) override { }
        void OnStoviaDownloaded(bool ok, StoviaDownloadItem* item) override { m_ends.push_back({ ok, item->result }); }
        std::vector<Ended>& m_ends;
    };
    struct Uploads : IResponseEventListener {
        explicit Uploads(std::vector<Ended>& ends)
            : m_ends(ends)
        {
        }
        void OnStoviaUploaded(bool ok, StoviaUploadItem* item) override { m_ends.push_back({ ok, item->result }); }
        std::vector<Ended>& m_ends;
    };
    // Declared before the listeners, which keep references to these vectors. A copy of this struct
    // would have listeners that still write into the source's vectors.
    std::vector<Ended> downloads;
    std::vector<Ended> uploads;
    Downloads downloadListener { downloads };
    Uploads uploadListener { uploads };
};

class TransferJoinTest : public JoinedCloudTest {
protected:
    void SetUp() override
    {
        JoinedCloudTest::SetUp();
        CStoviaFileMgr::GetInstance()->SetUserId(u"kim");
        api().SetCookie(u"qid=abc");
        SVLoginResponse login;
        ASSERT_TRUE(api().Login(u"kim", u"qid=abc", &login));
        api().ResponseEvent().AddListener(&m_ends.uploadListener);
        loader().AddListener(&m_ends.downloadListener);
        m_org = CStoviaFileMgr::GetInstance()->GetDriveRoot(CStoviaFileMgr::kOrg);
        fs::create_directories(Native(m_org + u"/photos"));
    }

    // The loader and the response hub hold plain pointers into m_ends, so the listeners are taken
    // out before the fixture and its members go away.
    void TearDown() override
    {
        loader().RemoveListener(&m_ends.downloadListener);
        api().ResponseEvent().RemoveListener(&m_ends.uploadListener);
        JoinedCloudTest::TearDown();
    }

    static HttpImageCacheLoader& loader() { return *HttpImageCacheLoader::GetInstance(); }

    static std::string Read(const std::u16string& path)
    {
        std::ifstream in(Native(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Starts a forced download and pumps messages until its end is announced. The wait is for
    // exactly one end, so a test that downloads again must clear m_ends.downloads first. The file
    // key is "key" each time, which is the name a test uses to cancel.
    void Download(const std::string& drivePath, const std::u16string& local)
    {
        StoviaItemInfo info;
        info.path = win32::FromUtf8(drivePath);
        info.fileKey = "key";
        EXPECT_EQ(loader().DownloadStoviaFile(info, local, &m_progress, true), u"");
        ASSERT_TRUE(PumpUntil([&] { return m_ends.downloads.size() == 1; }));
    }

    // The drive path is /photos/up.bin whatever the local file is called. As with Download,
    // m_ends.uploads must be empty beforehand. Most failures show only in the announced end, since
    // the call itself must answer true here.
    void Upload(const std::u16string& local)
    {
        ASSERT_TRUE(loader().UploadStoviaFile(u"/photos", u"up.bin", local, true, &m_progress));
        ASSERT_TRUE(PumpUntil([&] { return m_ends.uploads.size() == 1; }));
    }

    // Every notice on this thread, each chunk counted once, ending with `last`.
    void ExpectSteps(int64_t size, int32_t last)
    {
        ASSERT_FALSE(m_progress.steps.empty());
        int64_t previous = 0;
        for (size_t i = 0; i < m_progress.steps.size(); ++i) {
            const Progress::Step& step = m_progress.steps[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(step.thread, std::this_thread::get_id());
            EXPECT_EQ(step.total, size);
            // State 0 marks a step on the way, and only the final notice may carry the closing
            // state.
            EXPECT_EQ(step.state, i + 1 == m_progress.steps.size() ? last : 0);
            if (step.state == 0 || step.state == 2) {
                // Each step must add one full chunk or whatever remains. For 5242885 bytes, steps
                // 1 to 16 add 327680 each and step 17 adds 5. A chunk reported twice or left out
                // breaks the sum. A notice with state 1 is not held to this rule.
                EXPECT_EQ(step.transferred - previous, std::min<int64_t>(kChunk, size - previous));
                previous = step.transferred;
            }
        }
    }

    Progress m_progress;
    Ends m_ends;
    std::u16string m_org;
};

TEST_F(TransferJoinTest, FiveMegabytesComeDownIntoTheMirror)
{
    const std::string data = Pattern(kFiveMegabytes);
    m_drive.PutFile("/photos/big.bin", data);
    const std::u16string local = m_org + u"/photos/big.bin";
    Download("/photos/big.bin", local);

    EXPECT_TRUE(m_ends.downloads[0].ok);
    EXPECT_EQ(Read(local), data);
    // Rounded up: (5242885 + 327679) / 327680 = 17.
    EXPECT_EQ(m_progress.steps.size(), (kFiveMegabytes + kChunk - 1) / kChunk);
    ExpectSteps(static_cast<int64_t>(data.size()), 2);
    EXPECT_EQ(m_progress.steps.back().transferred, static_cast<int64_t>(data.size()));
    EXPECT_EQ(m_progress.steps.back().path, local);
}

// A photo whose folder this run never listed: whether it still exists and the folder's listing
// are asked on the communicator's worker. While the drive holds the listing this thread goes
// on with its messages; once the listing answers, the full-size file comes down into the
// mirror. A listing that fails tells the listener the download stopped and leaves the
// thumbnail.
TEST_F(TransferJoinTest, AFullSizeDownloadWaitsForItsFolderListingOffThisThread)
{
    // Just over one chunk, so the download needs a second, short range.
    const std::string data = Pattern(kChunk + 5);
    m_drive.PutFile("/photos/a.jpg", data);
    m_album.Answer("/api/member/pathExists",
        FakeReply { 200, R"({"resultcode":"000","resultvalue":{"existsYN":"Y"}})", {}, {} });
    m_album.Answer("/api/stoviaFolder/getList",
        FakeReply { 200,
            R"({"resultcode":"000","resultvalue":{"folderPath":"/photos","totalCount":1,"list":[)"
            R"({"catalogType":"file","fileId":"key-a","fileName":"a.jpg"}]}})",
            {}, {} });
    CStoviaFileMgr& files = *CStoviaFileMgr::GetInstance();
    const std::u16string thumbs = files.GetDriveRoot(CStoviaFileMgr::kThumb);
    for (const char* name : { "/photos/a.jpg", "/photos/gone/b.jpg" }) {
        fs::create_directories(Native(thumbs + win32::FromUtf8(name)).parent_path());
        std::ofstream(Native(thumbs + win32::FromUtf8(name))) << "t";
    }
    // A listing already cached would let the download go ahead without asking the drive, and the
    // wait would not be tested.
    ASSERT_EQ(files.CachedListing(thumbs + u"/photos"), nullptr);

    // Should the listing be asked on this thread, the drive would hold it: a watchdog lets it
    // go after a while, so the case ends (and fails) instead of hanging.
    m_drive.holdListings = true;
    std::promise<void> letGo;
    std::atomic<bool> rescued { false };
    // The watchdog holds references to locals of this test, and destroying a joinable std::thread
    // ends the process. Until the join below, the checks are therefore EXPECT and not ASSERT,
    // because an early return would skip the join.
    std::thread watchdog([this, done = letGo.get_future(), &rescued] {
        if (done.wait_for(std::chrono::seconds(15)) == std::future_status::timeout) {
            rescued = true;
            m_drive.drive().Release();
        }
    });
    // The 1 says only that the request was taken up. It comes back while the listing is still
    // open, and further down for a folder whose listing fails.
    EXPECT_EQ(files.DownloadOrgFile(thumbs + u"/photos/a.jpg", &m_progress, false), 1);
    EXPECT_TRUE(PumpUntil([&] { return m_drive.listingsHeld > 0; }));
    EXPECT_FALSE(rescued) << "this thread waited for the listing";
    // While the listing is held, neither a progress notice nor an end may have reached this
    // thread.
    EXPECT_TRUE(m_progress.steps.empty());
    EXPECT_TRUE(m_ends.downloads.empty());
    // The watchdog is dismissed and joined before the drive is released, so it cannot release it a
    // second time during the rest of the test.
    letGo.set_value();
    watchdog.join();
    m_drive.drive().Release();
    ASSERT_TRUE(PumpUntil([&] { return m_ends.downloads.size() == 1; }));
    EXPECT_TRUE(m_ends.downloads[0].ok);
    const std::u16string org = m_org + u"/photos/a.jpg";
    EXPECT_EQ(Read(org), data);
    ASSERT_FALSE(m_progress.steps.empty());
    EXPECT_EQ(m_progress.steps.back().state, 2);
    EXPECT_EQ(m_progress.steps.back().path, org);
    ASSERT_NE(files.CachedListing(thumbs + u"/photos"), nullptr);

    // The drive lists no such folder: stopped, nothing downloaded, the thumbnail kept.
    Progress heard;
    EXPECT_EQ(files.DownloadOrgFile(thumbs + u"/photos/gone/b.jpg", &heard, false), 1);
    ASSERT_TRUE(PumpUntil([&] { return !heard.steps.empty(); }));
    EXPECT_EQ(heard.steps.size(), 1u);
    EXPECT_EQ(heard.steps[0].state, 1);
    EXPECT_EQ(heard.steps[0].path, m_org + u"/photos/gone/b.jpg");
    EXPECT_EQ(heard.steps[0].thread, std::this_thread::get_id());
    EXPECT_TRUE(fs::exists(Native(thumbs + u"/photos/gone/b.jpg")));
    EXPECT_EQ(files.CachedListing(thumbs + u"/photos/gone"), nullptr);
    // The failed listing is told to the progress listener alone. No download was started, so the
    // count of ends stays at the one from a.jpg.
    EXPECT_EQ(m_ends.downloads.size(), 1u);
}

TEST_F(TransferJoinTest, FiveMegabytesGoUpFromTheMirror)
{
    const std::string data = Pattern(kFiveMegabytes);
    const std::u16string local = m_org + u"/photos/up.bin";
    std::ofstream(Native(local), std::ios::binary) << data;
    Upload(local);

    EXPECT_TRUE(m_ends.uploads[0].ok);
    EXPECT_EQ(m_drive.File("/photos/up.bin"), data);
    ExpectSteps(static_cast<int64_t>(data.size()), 2);
    // Upload notices name the drive path, while download notices name the local file.
    EXPECT_EQ(m_progress.steps.back().path, u"/photos/up.bin");
}

TEST_F(TransferJoinTest, NothingLandsOrLeavesOutsideTheMirror)
{
    m_drive.PutFile("/photos/a.bin", "DATA");
    const std::u16string outside = win32::FromUtf8((tempDir() / "outside.bin").string());
    Download("/photos/a.bin", outside);
    EXPECT_FALSE(m_ends.downloads[0].ok);
    // The refusal arrives as an ordinary failed end with detail 1, not through the call's return
    // value. The upload below behaves the same way.
    EXPECT_EQ(m_ends.downloads[0].result.detail, 1);
    EXPECT_FALSE(fs::exists(Native(outside)));

    // A link inside the mirror that leads out does not count as inside.
    fs::create_directory_symlink(tempDir(), Native(m_org + u"/photos/link"));
    const std::u16string viaLink = m_org + u"/photos/link/escaped.bin";
    // Download waits for exactly one end, so the one from the first attempt has to go.
    m_ends.downloads.clear();
    Download("/photos/a.bin", viaLink);
    EXPECT_FALSE(m_ends.downloads[0].ok);
    // Looked up at the link's target, where a write that followed the link would have put the
    // file.
    EXPECT_FALSE(fs::exists(tempDir() / "escaped.bin"));

    std::ofstream(Native(outside), std::ios::binary) << "LOCAL";
    ASSERT_TRUE(loader().UploadStoviaFile(u"/photos", u"up.bin", outside, true, &m_progress));
    ASSERT_TRUE(PumpUntil([&] { return m_ends.uploads.size() == 1; }));
    EXPECT_FALSE(m_ends.uploads[0].ok);
    EXPECT_EQ(m_ends.uploads[0].result.detail, 1);
    EXPECT_FALSE(m_drive.HasFile("/photos/up.bin"));
}

TEST_F(TransferJoinTest, ADownloadWithoutAGoodSizeOrWithAnErrorPageFailsAndLeavesNoFile)
{
    struct Case {
        const char* name;
        std::optional<std::string> sizeElement;
        int rangeStatus;
    };
    // The first three rows spoil the size while the ranges would still be answered with 206. The
    // last two leave the size element alone and spoil the range's status. 9223372036854775807 is
    // the largest int64_t, so it still parses as a number but lies beyond the accepted limit.
    const Case cases[] = {
        { "negative size", "<getcontentlength>-1</getcontentlength>", 206 },
        { "no size", "", 206 },
        { "size beyond 2^62", "<getcontentlength>9223372036854775807</getcontentlength>", 206 },
        { "error page", std::nullopt, 500 },
        { "missing page", std::nullopt, 404 },
    };
    m_drive.PutFile("/photos/a.bin", "DATA");
    const std::u16string local = m_org + u"/photos/a.bin";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings are written in each round, so nothing from the previous row carries over.
        m_drive.SetSizeElement(c.sizeElement);
        m_drive.rangeStatus = c.rangeStatus;
        m_ends.downloads.clear();
        Download("/photos/a.bin", local);
        EXPECT_FALSE(m_ends.downloads[0].ok);
        EXPECT_FALSE(fs::exists(Native(local)));
    }
}

// An error status on the upload's body fails it; without the drive's disk space the add is
// refused and nothing is sent.
TEST_F(TransferJoinTest, AnUploadAnsweredWithAnErrorStatusOrWithoutDiskSpaceFails)
{
    const std::u16string local = m_org + u"/photos/up.bin";
    std::ofstream(Native(local), std::ios::binary) << "LOCAL";
    m_drive.uploadStatus = 500;
    Upload(local);
    EXPECT_FALSE(m_ends.uploads[0].ok);

    m_drive.uploadStatus = 200;
    m_drive.diskSpaceCode = 3;
    m_ends.uploads.clear();
    // The first upload already sent its body, so the count is taken here and compared afterwards:
    // an equal number shows that the refused upload sent no PUT at all.
    const size_t sent = m_drive.CountRequests("PUT");
    Upload(local);
    EXPECT_FALSE(m_ends.uploads[0].ok);
    EXPECT_EQ(m_ends.uploads[0].result.detail, ITransferSession::kDiskSpaceUnknown);
    EXPECT_EQ(m_drive.CountRequests("PUT"), sent);
}

TEST_F(TransferJoinTest, ACancelledDownloadIsAnnouncedAndLeavesNoFile)
{
    m_drive.PutFile("/photos/big.bin", Pattern(kFiveMegabytes));
    // The third range is held until the hook below releases it, so the download cannot finish
    // before the cancel is in place.
    m_drive.holdOnRange = 3;
    m_progress.onStep = [this](size_t step) {
        if (step == 1) {
            // Runs inside the message loop on this thread, at the first chunk. The cancel comes
            // before the release; the other way round, the remaining ranges could arrive first and
            // the download could end well.
            loader().CancelDownload(std::string("key"));
            m_drive.drive().Release();
        }
    };
    const std::u16string local = m_org + u"/photos/big.bin";
    Download("/photos/big.bin", local);

    EXPECT_FALSE(m_ends.downloads[0].ok);
    EXPECT_EQ(m_ends.downloads[0].result.code, 1);
    EXPECT_EQ(m_ends.downloads[0].result.detail, 3);
    EXPECT_EQ(m_progress.steps.back().state, 1);
    // Fewer notices than the 17 of a full download, the closing stop included.
    EXPECT_LT(m_progress.steps.size(), (kFiveMegabytes + kChunk - 1) / kChunk);
    EXPECT_FALSE(fs::exists(Native(local)));
}

TEST_F(TransferJoinTest, AServerClosingMidDownloadFailsItWithoutAPartialFile)
{
    m_drive.PutFile("/photos/big.bin", Pattern(kFiveMegabytes));
    m_drive.closeOnRange = 3;
    const std::u16string local = m_org + u"/photos/big.bin";
    Download("/photos/big.bin", local);

    EXPECT_FALSE(m_ends.downloads[0].ok);
    EXPECT_EQ(m_ends.downloads[0].result.code, 0);
    EXPECT_EQ(m_ends.downloads[0].result.detail, 7); // connection lost
    EXPECT_FALSE(fs::exists(Native(local)));
    // One notice for each of the two ranges served before the third was cut. The failure adds no
    // notice of its own and is heard only as the download's end.
    EXPECT_EQ(m_progress.steps.size(), 2u);

    // The next download logs in again instead of failing on the dead connection.
    m_drive.closeOnRange = 0;
    m_ends.downloads.clear();
    // Logins are the drive's POST requests here, so exactly one more POST means one new login for
    // the whole second download.
    const size_t logins = m_drive.CountRequests("POST");
    Download("/photos/big.bin", local);
    EXPECT_TRUE(m_ends.downloads[0].ok);
    EXPECT_EQ(m_drive.CountRequests("POST"), logins + 1);
    EXPECT_EQ(Read(local), Pattern(kFiveMegabytes));
}

TEST_F(TransferJoinTest, AServerClosingMidUploadFailsIt)
{
    const std::u16string local = m_org + u"/photos/up.bin";
    std::ofstream(Native(local), std::ios::binary) << Pattern(kFiveMegabytes);
    // The connection closes after 1 MB of a body of more than 5 MB, so the drive has seen only
    // part of the file.
    m_drive.drive().closeAfterBodyBytes = 1024 * 1024;
    Upload(local);

    EXPECT_FALSE(m_ends.uploads[0].ok);
    EXPECT_EQ(m_ends.uploads[0].result.code, 0);
    // Any detail other than 0 will do. The check pins that a reason is given, not which one.
    EXPECT_NE(m_ends.uploads[0].result.detail, 0);
    EXPECT_FALSE(m_drive.HasFile("/photos/up.bin"));
}

} // namespace
