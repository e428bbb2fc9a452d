// Chunked uploads and downloads through the session manager against the fake drive.

#include "fakes/FakeDrive.h"

#include "TempEnv.h"
#include "TestRecords.h"

#include "webdav/session/CSockMgr.h"
#include "webdav/tree/CTransItem.h"
#include "webdav/util/TextRoutines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace webdav {
namespace {

namespace fs = std::filesystem;
using test::FakeDrive;
using test::MakeFileTime;

// Records what the manager reports and can also act as the user who cancels, by changing the
// item's state from inside a notice.
class Progress : public CFileTransCallback {
public:
    void OnProgress(CTransItem* item, int64_t bytes, uint32_t milliseconds) override
    {
        notices.push_back(bytes);
        lastMilliseconds = milliseconds;
        // Compares the count after the new notice is added, so 3 cancels during the third one.
        // Zero, the default, cancels nothing.
        if (cancelAfter && static_cast<int>(notices.size()) == cancelAfter)
            item->state = kItemCancelled;
    }
    void OnSessionClosed(int32_t kind) override { closedKinds.push_back(kind); }
    int64_t Sum() const
    {
        int64_t s = 0;
        for (auto n : notices)
            s += n;
        return s;
    }
    std::vector<int64_t> notices;
    std::vector<int32_t> closedKinds;
    // Starts at a value other than zero, so that a zero seen later must have come from a notice.
    uint32_t lastMilliseconds { 99 };
    int cancelAfter { 0 };
};

// Each byte depends only on its index. A shorter pattern is therefore the beginning of a longer
// one, which the tests with a changed size rely on. The i / 7 term keeps the data from repeating
// every 256 bytes, so a misplaced chunk is more likely to show.
std::string Pattern(size_t size)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    return data;
}

class TransferTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        mirror = tempDir() / "drive";
        fs::create_directories(mirror);
        manager.Init(kSockFile);
        // Local paths are confined to this folder. Items that point outside it end with
        // kTransferLocalOpen.
        manager.SetMirror(mirror);
        // One object fills both callback slots, so an event sent to both is recorded twice.
        manager.SetTransCallback(&progress, 1);
        manager.SetTransCallback(&progress, 0);
        // The login is the first request the server records. Tests that index the request list
        // from the start find their own requests from index 1 on.
        ASSERT_EQ(
            manager.LoginToServer("127.0.0.1", static_cast<uint16_t>(drive.server().port()), u"kim", u"qid=1"), 0);
    }
    // Writes a real file into the mirror and records its true size. Tests that need a file which
    // changed afterwards overwrite the size in the item. The parent is a plain pointer, so the
    // tests declare the root before the item and it outlives the item.
    std::unique_ptr<CTransItem> UploadItem(
        const std::string& name, const std::string& data, CTransItem* parent = nullptr)
    {
        fs::path local = mirror / name;
        // The temporary stream is closed at the end of this statement, so the whole file is on
        // disk before the item is used. Binary mode keeps the pattern's newline bytes as they are.
        std::ofstream(local, std::ios::binary) << data;
        auto item = std::make_unique<CTransItem>(false, parent);
        item->sourcePath = Utf8ToUtf16(local.string());
        item->destinationPath = u"/up/" + Utf8ToUtf16(name);
        item->size = static_cast<int64_t>(data.size());
        return item;
    }
    // Puts the file on the fake drive and aims the download at down.bin in the mirror. The size is
    // not set here; the manager takes it from the server's reply. All items made this way share
    // one local file, so tests with several cases must mind what the last one left.
    std::unique_ptr<CTransItem> DownloadItem(const std::string& drivePath, const std::string& data)
    {
        drive.PutFile(drivePath, data);
        auto item = std::make_unique<CTransItem>(false);
        item->sourcePath = Utf8ToUtf16(drivePath);
        item->destinationPath = Utf8ToUtf16((mirror / "down.bin").string());
        return item;
    }

    // Declared before the manager and so destroyed after it: the drive it is connected to and the
    // callback it calls outlive it.
    FakeDrive drive;
    fs::path mirror;
    Progress progress;
    CSockMgr manager;
    // Filled in by the transfer calls: the server's own code after a refusal, -1 where the server
    // refused nothing.
    int32_t serverCode { 0 };
};

TEST_F(TransferTest, FiveMegabytesGoUpAsOneBodyInChunks)
{
    std::string data = Pattern(5 * 1024 * 1024 + 17);
    auto item = UploadItem("big.bin", data);
    EXPECT_EQ(manager.UploadFile(item.get(), 0, serverCode), kTransferDone);
    EXPECT_EQ(serverCode, -1);
    EXPECT_EQ(drive.File("/up/big.bin"), data);
    // Division rounded up. With chunks of 327680 bytes, 5 MiB is exactly sixteen of them, and the
    // 17 bytes left over make a seventeenth notice.
    EXPECT_EQ(progress.notices.size(), (data.size() + kTransferChunkBytes - 1) / kTransferChunkBytes);
    EXPECT_EQ(progress.Sum(), static_cast<int64_t>(data.size()));
    EXPECT_EQ(item->bytesDone, static_cast<int64_t>(data.size()));
    auto requests = drive.server().Requests();
    // Index 0 is the login from SetUp. The upload then makes three requests in this order: the
    // check, the data and the modification time.
    ASSERT_GE(requests.size(), 4u);
    EXPECT_EQ(requests[1].target.substr(0, 19), "/CheckUpload.stovia");
    EXPECT_EQ(requests[2].method, "PUT");
    EXPECT_EQ(requests[3].method, "PROPPATCH");
}

TEST_F(TransferTest, ExactMultipleOfTheChunkSendsNoEmptyChunk)
{
    std::string data = Pattern(2 * kTransferChunkBytes);
    auto item = UploadItem("two.bin", data);
    EXPECT_EQ(manager.UploadFile(item.get(), 0, serverCode), kTransferDone);
    // Exactly two notices. A loop that stopped only on a short or empty read would add a third one
    // of zero bytes.
    EXPECT_EQ(progress.notices, (std::vector<int64_t> { kTransferChunkBytes, kTransferChunkBytes }));
    EXPECT_EQ(drive.File("/up/two.bin"), data);
}

TEST_F(TransferTest, FiveMegabytesComeDownRangeByRange)
{
    std::string data = Pattern(5 * 1024 * 1024 + 5);
    auto item = DownloadItem("/photos/big.bin", data);
    EXPECT_EQ(manager.DownloadFile(item.get(), 0, serverCode), kTransferDone);
    std::ifstream in(mirror / "down.bin", std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(got, data);
    // The item came without a size, so this value was learned from the server.
    EXPECT_EQ(item->size, static_cast<int64_t>(data.size()));
    EXPECT_EQ(progress.Sum(), static_cast<int64_t>(data.size()));
    // One request for each chunk, with the remainder of 5 bytes taking a request of its own.
    EXPECT_EQ(drive.rangesServed, static_cast<int>((data.size() + kTransferChunkBytes - 1) / kTransferChunkBytes));
}

TEST_F(TransferTest, CancelledDownloadIsAnnouncedAndRemoved)
{
    auto item = DownloadItem("/photos/big.bin", Pattern(3 * 1024 * 1024));
    progress.cancelAfter = 3;
    EXPECT_EQ(manager.DownloadFile(item.get(), 0, serverCode), kTransferCancelled);
    // Three notices up to the cancel, then one more that announces it. The last one carries a
    // chunk's byte count and zero milliseconds.
    ASSERT_EQ(progress.notices.size(), 4u);
    EXPECT_EQ(progress.notices.back(), kTransferChunkBytes);
    EXPECT_EQ(progress.lastMilliseconds, 0u);
    EXPECT_EQ(item->state, kItemCancelled);
    // Part of the data had already arrived, so the manager has to remove what it wrote.
    EXPECT_FALSE(fs::exists(mirror / "down.bin"));
}

TEST_F(TransferTest, UploadCancelledBeforeItsFirstChunk)
{
    // The job's root is cancelled: its items are not transferable.
    CTransItem root(true);
    // Only the root is marked. The item finds the cancel through its parent, and its own state is
    // changed by the manager, as checked below.
    root.state = kItemCancelled;
    auto item = UploadItem("a.bin", Pattern(1000), &root);
    EXPECT_EQ(manager.UploadFile(item.get(), 0, serverCode), kTransferCancelled);
    // The cancel is still announced, with zero bytes because none were sent. The session stays
    // usable since no upload had begun on it.
    EXPECT_EQ(progress.notices, std::vector<int64_t> { 0 });
    EXPECT_EQ(manager.GetConnectState(), kStateConnected);
    EXPECT_EQ(item->state, kItemCancelled);
    // Nothing went up and the local file is as it was.
    for (const auto& request : drive.server().Requests())
        EXPECT_NE(request.method, "PUT");
    std::ifstream in(mirror / "a.bin", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), Pattern(1000));
}

// A range reply shorter than asked: the next range starts at the byte after the last one
// received, and the end of each range is cut at the file's last byte.
TEST_F(TransferTest, ShortRangeRepliesContinueFromTheByteAfterTheLastReceived)
{
    const std::string data = Pattern(500000);
    auto item = DownloadItem("/photos/short.bin", data);
    drive.maxRangeBytes = 100000;
    // Requests up to here belong to the login, so the loop below looks only at those of the
    // download.
    const size_t before = drive.server().Requests().size();
    EXPECT_EQ(manager.DownloadFile(item.get(), 0, serverCode), kTransferDone);
    std::vector<std::string> ranges;
    const auto requests = drive.server().Requests();
    for (size_t i = before; i < requests.size(); ++i)
        if (requests[i].HasHeader("Range"))
            ranges.push_back(requests[i].Header("Range"));
    // Each range asks for 327680 bytes, so the first ends at 327679. The drive sends only 100000,
    // and the next starts at 100000. From 200000 on, the full length would end at 527679, beyond
    // the file, so the end is cut to 499999. Five replies of 100000 bytes complete the file.
    EXPECT_EQ(ranges,
        (std::vector<std::string> {
            "0-327679", "100000-427679", "200000-499999", "300000-499999", "400000-499999" }));
    EXPECT_EQ(progress.notices, (std::vector<int64_t> { 100000, 100000, 100000, 100000, 100000 }));
    std::ifstream in(mirror / "down.bin", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), data);
}

// Only a whole upload sets the drive file's modification time to the local file's; one that
// ended with another size does not.
TEST_F(TransferTest, AWholeUploadThenSetsTheDriveFilesModificationTime)
{
    struct Case {
        const char* name;
        size_t recorded;
        int32_t expected;
        bool timeSet;
    };
    // Both files hold 1000 bytes. In the second case the item says 600, as if the file had grown
    // by 400 after it was listed.
    const Case cases[] = {
        { "whole", 1000, kTransferDone, true },
        { "grew", 600, kTransferSizeChanged, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = UploadItem(std::string(c.name) + ".bin", Pattern(1000));
        item->size = static_cast<int64_t>(c.recorded);
        item->lastWrite = MakeFileTime(2012, 3, 2, 10, 0, 0);
        const size_t before = drive.server().Requests().size();
        EXPECT_EQ(manager.UploadFile(item.get(), 0, serverCode), c.expected);
        const auto requests = drive.server().Requests();
        std::vector<std::string> methods;
        for (size_t i = before; i < requests.size(); ++i)
            methods.push_back(requests[i].method);
        if (!c.timeSet) {
            EXPECT_EQ(std::count(methods.begin(), methods.end(), "PROPPATCH"), 0);
            // The remaining checks read the PROPPATCH request, which this case does not send.
            continue;
        }
        ASSERT_EQ(methods.back(), "PROPPATCH");
        // The whole path is encoded as one text, so its slashes and the dot are escaped too.
        EXPECT_EQ(requests.back().target, "%2Fup%2Fwhole%2Ebin");
        // The clock fields of lastWrite appear unchanged, followed by the +09:00 zone.
        EXPECT_NE(requests.back().body.find("<getlastmodified>2012-03-02T10:00:00+09:00</getlastmodified>"),
            std::string::npos);
        EXPECT_EQ(requests.back().body.find("lastaccessed"), std::string::npos);
    }
}

// Into a shared folder as well: a file that grew after its size was taken did not go up
// whole and ends with its own code, not as done.
TEST_F(TransferTest, ASharedUploadOfAFileThatGrewEndsWithItsOwnCode)
{
    auto item = UploadItem("grown.bin", Pattern(2000));
    // Half of what the file holds now, as if it had doubled since it was listed.
    item->size = 1000;
    item->destinationPath = u"/pics/grown.bin";
    item->shareDescriptor = u"12|34|x|y|/shared/pics|owner|5";
    EXPECT_EQ(manager.UploadShareFile(item.get(), 0, serverCode), kTransferSizeChanged);
    EXPECT_EQ(serverCode, -1);
    // Pattern(1000) equals the first half of Pattern(2000), so this compares the bytes sent and
    // not just their number.
    EXPECT_EQ(drive.File("/pics/grown.bin"), Pattern(1000)) << "only the recorded size goes up";
    // The recorded size went up in full, so the connection is still in step and can be used again.
    EXPECT_EQ(manager.GetConnectState(), kStateConnected);
}

TEST_F(TransferTest, ServerClosingMidUploadDropsTheSession)
{
    // The server hangs up after one of the three MiB, while the client is still sending.
    drive.server().closeAfterBodyBytes = 1024 * 1024;
    auto item = UploadItem("big.bin", Pattern(3 * 1024 * 1024));
    EXPECT_EQ(manager.UploadFile(item.get(), 0, serverCode), kTransferConnectionLost);
    EXPECT_EQ(manager.GetConnectState(), kStateDisconnected);
}

TEST_F(TransferTest, ServerClosingMidDownloadLeavesNoPartialFile)
{
    // Two ranges are answered before the connection ends on the third, so there is partial data to
    // clean up.
    drive.closeOnRange = 3;
    auto item = DownloadItem("/photos/big.bin", Pattern(3 * 1024 * 1024));
    EXPECT_EQ(manager.DownloadFile(item.get(), 0, serverCode), kTransferConnectionLost);
    EXPECT_FALSE(fs::exists(mirror / "down.bin"));
}

TEST_F(TransferTest, RefusalsCarryTheServerCode)
{
    struct Case {
        const char* name;
        int code;
        int32_t expected;
    };
    // Server code 3 has a result of its own, while 6 stands for the codes that end as a plain
    // refusal. Both reach the caller unchanged through serverCode.
    for (const Case& c : { Case { "disk full", 3, kTransferDiskFull }, Case { "other", 6, kTransferRefused } }) {
        SCOPED_TRACE(c.name);
        drive.refuseUploadCode = c.code;
        auto item = UploadItem("r.bin", Pattern(1000));
        EXPECT_EQ(manager.UploadFile(item.get(), 0, serverCode), c.expected);
        EXPECT_EQ(serverCode, c.code);
        // Logs in again so the next case does not depend on the session state that the refusal
        // left behind.
        manager.LoginToServer("127.0.0.1", static_cast<uint16_t>(drive.server().port()), u"kim", u"qid=1");
    }
    drive.refuseDownloadCode = 1;
    auto item = DownloadItem("/photos/x.bin", Pattern(100));
    EXPECT_EQ(manager.DownloadFile(item.get(), 0, serverCode), kTransferRefused);
    EXPECT_EQ(serverCode, 1);
    EXPECT_FALSE(fs::exists(mirror / "down.bin"));
}

TEST_F(TransferTest, NothingLeavesOrEntersFromOutsideTheMirror)
{
    fs::path outside = tempDir() / "secret.txt";
    std::ofstream(outside) << "secret";
    // The second path begins with the mirror's own path and leaves it by way of "..", so comparing
    // prefixes without resolving the path would let it through.
    for (fs::path source : { outside, mirror / ".." / "secret.txt" }) {
        SCOPED_TRACE(source.string());
        CTransItem up(false);
        up.sourcePath = Utf8ToUtf16(source.string());
        up.destinationPath = u"/up/secret.txt";
        // The true length of the text, so the refusal cannot be put down to a size that differs.
        up.size = 6;
        EXPECT_EQ(manager.UploadFile(&up, 0, serverCode), kTransferLocalOpen);
    }
    auto down = DownloadItem("/photos/a.bin", "abc");
    // The same kind of path for a download. The check on evil.bin below shows that the refusal
    // comes before a file is made outside.
    down->destinationPath = Utf8ToUtf16((mirror / ".." / "evil.bin").string());
    EXPECT_EQ(manager.DownloadFile(down.get(), 0, serverCode), kTransferLocalOpen);
    EXPECT_FALSE(fs::exists(tempDir() / "evil.bin"));
    EXPECT_TRUE(drive.File("/up/secret.txt").empty());
}

TEST_F(TransferTest, ADownloadReplacesALinkInItsPlaceAndNeverWritesThroughIt)
{
    const fs::path outsideFile = tempDir() / "precious.txt";
    std::ofstream(outsideFile) << "precious";
    // The target of the dangling link. It must not exist before the test, and its absence at the
    // end proves that nothing was written through the link.
    const fs::path neverMade = tempDir() / "escaped.bin";
    // A link out of the mirror is refused where it is seen, and replaced where it is not (a
    // dangling one looks like a file still to be made): never followed.
    struct Case {
        const char* name;
        fs::path target;
        int32_t expected;
    };
    for (const Case& c :
        { Case { "dangling", neverMade, kTransferDone }, Case { "to a file", outsideFile, kTransferLocalOpen } }) {
        SCOPED_TRACE(c.name);
        // Removes the link itself and not its target. It is needed because a link cannot be
        // created under a name that is taken.
        fs::remove(mirror / "down.bin");
        fs::create_symlink(c.target, mirror / "down.bin");
        auto item = DownloadItem("/photos/a.bin", "fresh data");
        EXPECT_EQ(manager.DownloadFile(item.get(), 0, serverCode), c.expected);
        // In the refused case the link stays as it was. Its target is checked once after the loop.
        if (c.expected != kTransferDone)
            continue;
        // The name now belongs to a regular file that holds the data, and the link is gone.
        EXPECT_FALSE(fs::is_symlink(mirror / "down.bin"));
        std::ifstream in(mirror / "down.bin", std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "fresh data");
    }
    EXPECT_FALSE(fs::exists(neverMade));
    std::ifstream kept(outsideFile);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), "precious");

    // A linked folder on the way is refused.
    const fs::path outsideFolder = tempDir() / "elsewhere";
    fs::create_directories(outsideFolder);
    // By name the destination lies inside the mirror. Only resolving the folder shows that it
    // leads out.
    fs::create_symlink(outsideFolder, mirror / "linked");
    auto item = DownloadItem("/photos/b.bin", "data");
    item->destinationPath = Utf8ToUtf16((mirror / "linked" / "b.bin").string());
    EXPECT_EQ(manager.DownloadFile(item.get(), 0, serverCode), kTransferLocalOpen);
    EXPECT_TRUE(fs::is_empty(outsideFolder));
}

TEST_F(TransferTest, SizesTheServerCannotMeanFailTheDownloadAndLeaveNothing)
{
    struct Case {
        const char* name;
        std::string element;
    };
    // The value one past 2^62 would fit in an int64 and is still refused, so the limit is lower
    // than what the type can hold. In "12abc" a lenient parser would stop at the letters and
    // accept 12.
    const Case cases[] = {
        { "negative", "<getcontentlength>-5</getcontentlength>" },
        { "missing", "" },
        { "empty", "<getcontentlength></getcontentlength>" },
        { "largest int64", "<getcontentlength>9223372036854775807</getcontentlength>" },
        { "beyond int64", "<getcontentlength>99999999999999999999</getcontentlength>" },
        { "one past 2^62", "<getcontentlength>4611686018427387905</getcontentlength>" },
        { "not a number", "<getcontentlength>12abc</getcontentlength>" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drive.SetSizeElement(c.element);
        auto item = DownloadItem("/photos/a.bin", "abc");
        item->size = 0;
        EXPECT_EQ(manager.DownloadFile(item.get(), 0, serverCode), kTransferUnexpected);
        EXPECT_FALSE(fs::exists(mirror / "down.bin"));
        // The size is judged before data is asked for. The drive is shared by all cases, so the
        // counter staying at 0 covers the earlier ones as well.
        EXPECT_EQ(drive.rangesServed, 0);
    }
}

TEST_F(TransferTest, OnlyARangeReplyOrAPlainOneIsData)
{
    struct Case {
        int status;
        int32_t expected;
    };
    // A plain 200 counts as data just like 206. The error statuses must not end up in the file,
    // even if their reply has a body.
    for (const Case& c : { Case { 206, kTransferDone }, Case { 200, kTransferDone }, Case { 500, kTransferUnexpected },
             Case { 404, kTransferUnexpected }, Case { 416, kTransferUnexpected } }) {
        SCOPED_TRACE(c.status);
        drive.rangeStatus = c.status;
        auto item = DownloadItem("/photos/a.bin", "attachment");
        EXPECT_EQ(manager.DownloadFile(item.get(), 0, serverCode), c.expected);
        EXPECT_EQ(fs::exists(mirror / "down.bin"), c.expected == kTransferDone);
        // The cases share one destination, so a file left by a successful case would spoil the
        // next check that none exists. Removing a file that is not there does no harm.
        fs::remove(mirror / "down.bin");
    }
}

TEST_F(TransferTest, AnUploadAnsweredWithAnErrorStatusFailsWhateverItsCode)
{
    struct Case {
        int status;
        int32_t expected;
    };
    // 299 and 300 mark the edge: the whole 2xx class is success and the first status after it is
    // not.
    for (const Case& c : { Case { 200, kTransferDone }, Case { 201, kTransferDone }, Case { 299, kTransferDone },
             Case { 300, kTransferUnexpected }, Case { 500, kTransferUnexpected } }) {
        SCOPED_TRACE(c.status);
        drive.uploadStatus = c.status;
        auto item = UploadItem("u.bin", Pattern(1000));
        EXPECT_EQ(manager.UploadFile(item.get(), 0, serverCode), c.expected);
        // A fresh session for the next case, whatever state the failed upload left.
        manager.LoginToServer("127.0.0.1", static_cast<uint16_t>(drive.server().port()), u"kim", u"qid=1");
    }
}

// The file changed after its size was taken: a shorter one ends unread (and drops the session
// once data went), a longer one ends with the count that differs (the session stays).
TEST_F(TransferTest, AFileThatChangedSizeEndsWithItsOwnCode)
{
    struct Case {
        const char* name;
        size_t recorded;
        size_t actual;
        int32_t expected;
        int32_t state;
    };
    // In the first case the server was promised 2000 bytes and can get only 1000. A request body
    // cut short leaves the connection out of step, so it is dropped. In the second the promised
    // 1000 bytes all go up, and only the result tells that the file is now longer.
    const Case cases[] = {
        { "shrank", 2000, 1000, kTransferReadShort, kStateDisconnected },
        { "grew", 1000, 2000, kTransferSizeChanged, kStateConnected },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = UploadItem(std::string(c.name) + ".bin", Pattern(c.actual));
        item->size = static_cast<int64_t>(c.recorded);
        EXPECT_EQ(manager.UploadFile(item.get(), 0, serverCode), c.expected);
        EXPECT_EQ(manager.GetConnectState(), c.state);
        // Both failures are found on the client's side, so there is no server code to report.
        EXPECT_EQ(serverCode, -1);
        manager.LoginToServer("127.0.0.1", static_cast<uint16_t>(drive.server().port()), u"kim", u"qid=1");
    }
    auto missing = UploadItem("m.bin", "x");
    // The item still names the file, but opening it now fails. That happens before data is sent,
    // so the session stays connected.
    fs::remove(mirror / "m.bin");
    EXPECT_EQ(manager.UploadFile(missing.get(), 0, serverCode), kTransferLocalOpen);
    EXPECT_EQ(manager.GetConnectState(), kStateConnected);
}

// Into a folder shared with the user: the check, then one multipart body in chunks; a refused
// check sends nothing, and a cancelled job stops before its first chunk.
TEST_F(TransferTest, ASharedUploadGoesUpAsOneMultipartBody)
{
    // Two full chunks and a short third one, so both kinds occur in one body.
    const std::string data = Pattern(2 * kTransferChunkBytes + 1000);
    auto item = UploadItem("shared.bin", data);
    item->destinationPath = u"/pics/shared.bin";
    item->shareDescriptor = u"12|34|x|y|/shared/pics|owner|5";
    EXPECT_EQ(manager.UploadShareFile(item.get(), 0, serverCode), kTransferDone);
    EXPECT_EQ(drive.File("/pics/shared.bin"), data);
    // The notices count the file's bytes only. The multipart text around them is not reported as
    // progress.
    EXPECT_EQ(progress.notices,
        (std::vector<int64_t> { kTransferChunkBytes, kTransferChunkBytes, 1000 }));

    // The first upload's notices are dropped, so the checks that the list is empty speak for the
    // next two uploads.
    progress.notices.clear();
    drive.refuseSharedCheckCode = 6;
    auto refused = UploadItem("refused.bin", Pattern(1000));
    refused->destinationPath = u"/pics/refused.bin";
    refused->shareDescriptor = item->shareDescriptor;
    EXPECT_EQ(manager.UploadShareFile(refused.get(), 0, serverCode), kTransferRefused);
    EXPECT_EQ(serverCode, 6);
    EXPECT_EQ(drive.File("/pics/refused.bin"), "");
    EXPECT_TRUE(progress.notices.empty());
    // The check would pass again from here on, which leaves the cancelled root as the only reason
    // for the next upload to stop.
    drive.refuseSharedCheckCode = 0;

    CTransItem root(true);
    root.state = kItemCancelled;
    auto cancelled = UploadItem("c.bin", Pattern(1000), &root);
    cancelled->shareDescriptor = item->shareDescriptor;
    // Differs from a plain upload in the same situation, which ends with kTransferCancelled and
    // sends one notice of zero bytes.
    EXPECT_EQ(manager.UploadShareFile(cancelled.get(), 0, serverCode), kTransferSharedCancelled);
    EXPECT_TRUE(progress.notices.empty()) << "a shared upload's cancel sends no notice";
}

TEST_F(TransferTest, AnEmptyDriveFileComesDownAsAnEmptyFileWithoutARange)
{
    auto item = DownloadItem("/photos/empty.bin", "");
    // The count before the download, compared afterwards to show that a size of zero skips the
    // data requests while the local file is still created.
    const int ranges = drive.rangesServed;
    EXPECT_EQ(manager.DownloadFile(item.get(), 0, serverCode), kTransferDone);
    EXPECT_TRUE(fs::exists(mirror / "down.bin"));
    EXPECT_EQ(fs::file_size(mirror / "down.bin"), 0u);
    EXPECT_EQ(drive.rangesServed, ranges) << "no data request";
}

// The session's item operations over the logged-in connection.
TEST_F(TransferTest, FoldersPropertiesAndSpaceOfTheSession)
{
    CTransItem folder(true);
    folder.destinationPath = u"/new";
    EXPECT_EQ(manager.CreateFolder(&folder, 0, serverCode), kTransferDone);
    EXPECT_EQ(serverCode, -1);
    EXPECT_EQ(drive.server().Requests().back().method, "MKCOL");
    drive.refuseFolderCode = 6;
    EXPECT_EQ(manager.CreateFolder(&folder, 0, serverCode), kTransferRefused);
    EXPECT_EQ(serverCode, 6);
    drive.refuseFolderCode = 0;
    // A cancelled job's folder is not asked for; nor is one the tree flagged.
    CTransItem root(true);
    root.state = kItemCancelled;
    // The cancelled item is two levels above the inner folder and the middle one is not marked
    // itself, so the search has to go up the whole chain of parents.
    CTransItem middle(true, &root);
    CTransItem inner(true, &middle);
    inner.destinationPath = u"/job/inner";
    // Compared after both calls below, so one count proves that neither the cancelled folder nor
    // the flagged one reached the server.
    const size_t asked = drive.server().Requests().size();
    EXPECT_EQ(manager.CreateFolder(&inner, 0, serverCode), kTransferSharedCancelled);
    // The same folder was created without trouble above. The flag alone makes the difference.
    folder.errorCode = kItemTooLarge;
    EXPECT_EQ(manager.CreateFolder(&folder, 0, serverCode), kTransferItemError);
    EXPECT_EQ(drive.server().Requests().size(), asked);

    drive.PutFile("/photos/p.bin", Pattern(1234));
    TransPropertyQuery query;
    query.path = u"/photos/p.bin";
    // Answers 1 for success, as the disk space, delete and write time calls below do. The size is
    // written into the query that was passed in.
    EXPECT_EQ(manager.RequestProperty(query), 1);
    EXPECT_EQ(query.size, 1234);

    // A reply without "filemaxsize" keeps the caller's value.
    int64_t total = -1;
    // Starts at -1, which the drive does not report, so the values checked below must come from
    // the reply.
    int64_t used = -1;
    int64_t largest = 77;
    EXPECT_EQ(manager.GetDiskSpace(total, used, largest), 1);
    EXPECT_EQ(largest, 77);
    // Larger than 32 bits can hold, so a total kept in a narrower type would fail here.
    EXPECT_EQ(total, 5000000000);
    EXPECT_EQ(used, 7);

    CTransItem file(false);
    file.destinationPath = u"/photos/p.bin";
    EXPECT_EQ(manager.DeleteServerFile(&file), 1);
    EXPECT_EQ(drive.server().Requests().back().method, "DELETE");
    EXPECT_EQ(drive.server().Requests().back().Header("force-delete"), "T");
    EXPECT_EQ(manager.ChangeWriteTime(&file), 1);
    EXPECT_EQ(drive.server().Requests().back().method, "PROPPATCH");

    // The owner's close reaches both callbacks with the socket kind; closing clears them.
    manager.OnCloseWebDAV(1);
    // A close with the argument 1 is not passed on, while the same call with 0 is.
    EXPECT_TRUE(progress.closedKinds.empty());
    manager.OnCloseWebDAV(0);
    // Two entries because SetUp registered the same object in both slots.
    EXPECT_EQ(progress.closedKinds, (std::vector<int32_t> { kSockFile, kSockFile }));
    EXPECT_EQ(manager.CloseConnection(), 1);
    EXPECT_EQ(manager.GetConnectState(), kStateDisconnected);
    manager.OnCloseWebDAV(0);
    // Still two: CloseConnection cleared the slots, so the second close reached nobody.
    EXPECT_EQ(progress.closedKinds.size(), 2u);
}

TEST_F(TransferTest, UserInformationAndTheSessionsEnds)
{
    EXPECT_EQ(manager.RequestUserInfo(), 1);
    EXPECT_EQ(manager.RegisterCurrentUser(), 1);
    // The reply still arrives, but a user index of 0 makes both calls answer 0.
    drive.userIdx = 0;
    EXPECT_EQ(manager.RequestUserInfo(), 0) << "no index: not a drive user";
    EXPECT_EQ(manager.RegisterCurrentUser(), 0);

    // A folder's protect change goes to the folder's path with its slash.
    CTransItem folder(true);
    folder.destinationPath = u"/pics";
    EXPECT_EQ(manager.ChangeProtectMode(&folder, 1), 1);
    EXPECT_EQ(drive.server().Requests().back().method, "PROPPATCH");
    // The item's path has no trailing slash. The request adds one because the item is a folder,
    // and it is escaped like the others.
    EXPECT_EQ(drive.server().Requests().back().target, "%2Fpics%2F");

    // A refused login drops the connection; a reset forgets the session.
    drive.refuseLoginCode = 5;
    // 7 is the result for a login the server refused, not the server's own code 5. The failed
    // connection below gives 6, so the caller can tell the two apart.
    EXPECT_EQ(manager.LoginToServer("127.0.0.1", static_cast<uint16_t>(drive.server().port()), u"lee", u"q"), 7);
    EXPECT_EQ(manager.GetConnectState(), kStateDisconnected);
    EXPECT_FALSE(manager.controller().IsConnected());
    EXPECT_EQ(manager.LoginToServer("127.0.0.1", 1, u"lee", u"q"), 6) << "nothing listens there";
    EXPECT_EQ(manager.GetConnectState(), kStateDisconnected);
    manager.ResetSession();
    EXPECT_EQ(manager.userId(), u"");
    EXPECT_EQ(manager.cookie(), u"");
    EXPECT_EQ(manager.serverAddress(), "");
    // The failed login above had stored its own user, cookie and address, so the reset has
    // something to clear.
    EXPECT_EQ(manager.serverPort(), 0);
}

TEST_F(TransferTest, EmptyAndFlaggedItemsAreNotSent)
{
    auto empty = UploadItem("e.bin", "");
    // An empty upload is turned away with its own result, unlike an empty download, which creates
    // an empty file.
    EXPECT_EQ(manager.UploadFile(empty.get(), 0, serverCode), kTransferEmpty);
    auto flagged = UploadItem("f.bin", "x");
    flagged->errorCode = kItemTooLarge;
    EXPECT_EQ(manager.UploadFile(flagged.get(), 0, serverCode), kTransferItemError);
    // The same flagged item serves for both directions. Its paths were filled in for an upload,
    // which does not matter here because the flag ends the download too.
    EXPECT_EQ(manager.DownloadFile(flagged.get(), 0, serverCode), kTransferItemError);
}

// A range answered without a byte (the drive's file is shorter than its size said) fails the
// download at once and leaves nothing; the range is not asked for again.
TEST_F(TransferTest, ARangeAnsweredWithNoBytesFailsTheDownload)
{
    drive.SetSizeElement("<getcontentlength>5</getcontentlength>");
    drive.closeOnRange = 3; // a third range would end the connection
    auto item = DownloadItem("/photos/short.bin", "abc");
    EXPECT_EQ(manager.DownloadFile(item.get(), 0, serverCode), kTransferUnexpected);
    // The first range brings the three bytes that exist and the second, for the other two, brings
    // none. The empty one is counted as served, but it adds no notice.
    EXPECT_EQ(drive.rangesServed, 2);
    EXPECT_EQ(progress.notices, std::vector<int64_t> { 3 });
    EXPECT_FALSE(fs::exists(mirror / "down.bin"));
}

} // namespace
} // namespace webdav
