// The file transfer manager against the fake drive: each item on the worker, the batch's
// counters, how each item ends for the listener, folders that exist already, cancels.

#include "fakes/FakeDrive.h"

#include "TempEnv.h"

#include "webdav/session/CFileTransMgr.h"
#include "webdav/util/TextRoutines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace webdav {
namespace {

namespace fs = std::filesystem;
using test::FakeDrive;

// Collects what the manager reports at the end of an item, as pairs of UTF-8 path and end code in
// the order reported. The reports and the test's reads can come from different threads, so both
// methods take the same lock.
class Ends : public IFileTransListener {
public:
    void OnTransferEnd(const std::u16string& path, int32_t code) override
    {
        std::lock_guard lock(m_lock);
        ends.emplace_back(Utf16ToUtf8(path), code);
    }
    // Swaps the list for an empty one under the lock, so each check sees only the ends reported
    // since the previous Take and a test can compare whole lists.
    std::vector<std::pair<std::string, int32_t>> Take()
    {
        std::lock_guard lock(m_lock);
        return std::exchange(ends, {});
    }

private:
    std::mutex m_lock;
    std::vector<std::pair<std::string, int32_t>> ends;
};

std::string Bytes(size_t size, char seed)
{
    std::string data(size, '\0');
    // Steps of 7, cut to a byte: seed 'a' gives 97, 104, 111 and so on, repeating only after 256
    // bytes. The same size and seed give the same data, so tests can rebuild the expected content.
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>(seed + i * 7);
    return data;
}

class FileTransMgrTest : public glimmora::test::TempEnvTest {
protected:
    // The manager is given the address of a session that has already logged in, so the login must
    // come first. If it fails, the assert leaves SetUp before Init.
    void SetUp() override
    {
        ASSERT_EQ(main.LoginToServer("127.0.0.1", static_cast<uint16_t>(drive.server().port()), u"kim", u"qid=1"), 0);
        manager.Init(&main, &ends);
    }
    std::string MakeLocal(const std::string& name, const std::string& data)
    {
        const fs::path path = tempDir() / "photos" / name;
        fs::create_directories(path.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the whole file is on
        // disk before its path is returned.
        std::ofstream(path, std::ios::binary) << data;
        return path.string();
    }
    // Writes the source file and builds an item for it. A child only points at its parent here;
    // the caller still has to put it into parent->files, as Folder does.
    std::unique_ptr<CTransItem> File(const std::string& name, const std::string& data, CTransItem* parent = nullptr)
    {
        auto item = std::make_unique<CTransItem>(false, parent);
        item->sourcePath = Utf8ToUtf16(MakeLocal(name, data));
        item->destinationPath = u"/up/" + Utf8ToUtf16(name);
        // The prefix makes this name differ from the source path, so a test can tell which of the
        // two the listener was given.
        item->originalName = u"orig-" + Utf8ToUtf16(name);
        // A child's size goes through SetFileSize and its parent's file count is raised; a lone
        // file just has its size set. The folder tests rely on this: files of 40 and 60 bytes are
        // expected to show up as 2 files and 100 bytes.
        if (parent) {
            item->SetFileSize(static_cast<int64_t>(data.size()));
            parent->IncrementFileCount();
        } else {
            item->size = static_cast<int64_t>(data.size());
        }
        return item;
    }
    // A folder "/up/set" with the files given.
    std::unique_ptr<CTransItem> Folder(const std::vector<std::pair<std::string, std::string>>& files)
    {
        auto folder = std::make_unique<CTransItem>(true);
        fs::create_directories(tempDir() / "photos");
        folder->sourcePath = Utf8ToUtf16((tempDir() / "photos").string());
        folder->destinationPath = u"/up/set";
        for (auto& [name, data] : files) {
            auto file = File(name, data, folder.get());
            // Replaces the "/up/" path that File chose, so that the child lies under the folder's
            // own destination.
            file->destinationPath = u"/up/set/" + Utf8ToUtf16(name);
            folder->files.push_back(std::move(file));
        }
        return folder;
    }
    // The owner's wait: polled until the worker is done with the item; the state then.
    static int32_t Run(CFileTransMgr& m, int32_t key)
    {
        // The loop below ends at the first poll that finds the manager idle, so it counts on
        // IsBusy being true as soon as StartTransfer returns.
        m.StartTransfer(key);
        // 4000 polls of 5 ms give a transfer at least 20 seconds. After that the expectation
        // fails, but the state is still returned.
        for (int i = 0; i < 4000 && m.IsBusy(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(m.IsBusy());
        return m.State();
    }
    int32_t Run(int32_t key) { return Run(manager, key); }
    // Requests of that method ("" any) whose target starts with `start`.
    int Requests(const std::string& method, const std::string& start = "")
    {
        int n = 0;
        // Each match adds 1. rfind with position 0 can match only at the very start of the target,
        // and an empty start matches every target.
        for (auto& r : drive.server().Requests())
            n += (method.empty() || r.method == method) && r.target.rfind(start, 0) == 0;
        return n;
    }

    // Members are destroyed in reverse order: the manager goes first, while the session and
    // listener it was given by address, and the drive they talk to, still exist.
    FakeDrive drive;
    CSockMgr main;
    Ends ends;
    CFileTransMgr manager;
};

TEST_F(FileTransMgrTest, FilesGoUpOneByOneAndAreCounted)
{
    // The large file is two full chunks and 5 bytes, so it covers both the repeated chunk and a
    // short last one.
    const std::string small = Bytes(1000, 'a'), large = Bytes(2 * kTransferChunkBytes + 5, 'b');
    auto first = File("a.jpg", small);
    auto second = File("b.jpg", large);
    // The paths are copied now because the items are moved into the manager below.
    const std::string firstPath = Utf16ToUtf8(first->sourcePath), secondPath = Utf16ToUtf8(second->sourcePath);
    EXPECT_EQ(manager.AddItem(std::move(first)), 1);
    EXPECT_EQ(manager.AddItem(std::move(second)), 2);
    EXPECT_EQ(Run(1), CFileTransMgr::kIdle);
    EXPECT_EQ(Run(2), CFileTransMgr::kIdle);
    EXPECT_EQ(drive.File("/up/a.jpg"), small);
    EXPECT_EQ(drive.File("/up/b.jpg"), large);
    EXPECT_EQ(ends.Take(), (std::vector<std::pair<std::string, int32_t>> { { firstPath, kEndDone }, { secondPath, kEndDone } }));
    const FileTransStats stats = manager.Stats();
    EXPECT_EQ(stats.totalFiles, 2);
    EXPECT_EQ(stats.succeededFiles, 2);
    EXPECT_EQ(stats.failedFiles, 0);
    const int64_t total = static_cast<int64_t>(small.size() + large.size());
    EXPECT_EQ(stats.totalBytes, total);
    EXPECT_EQ(stats.transferredBytes, total);
    EXPECT_EQ(stats.movedBytes, total);
    EXPECT_EQ(stats.skippedBytes, 0);
    // The data went through the manager's own session, logged in as the owner's.
    EXPECT_EQ(Requests("", "/Login.stovia"), 2);
}

TEST_F(FileTransMgrTest, HowARefusedFileEnds)
{
    struct Case {
        int serverCode;
        int32_t end;
        int32_t itemError;
    };
    // Each row gives the drive's answer to an upload, the end code the listener hears and the
    // errorCode left on the item. Of these, only code 3 sets an item error.
    const Case cases[] = {
        { 5, kEndFailed, 0 },
        { 7, kEndSkipped, 0 },
        { 9, kEndSkipped, 0 },
        { 15, kEndSkipped, 0 },
        { 3, kEndFailed, 4 }, // the drive is full
    };
    int64_t queued = 0;
    int failed = 0;
    for (const Case& c : cases) {
        drive.refuseUploadCode = c.serverCode;
        auto item = File("r" + std::to_string(c.serverCode) + ".jpg", Bytes(300, 'r'));
        // The manager takes ownership, so the raw pointer is the way to read the item afterwards.
        // This relies on the manager keeping finished items.
        CTransItem* kept = item.get();
        const std::string path = Utf16ToUtf8(item->sourcePath);
        // The counters run on across the batch: skipped bytes are expected at 300 after the first
        // case and 1500 after the fifth.
        queued += 300;
        Run(manager.AddItem(std::move(item)));
        EXPECT_EQ(ends.Take(), (std::vector<std::pair<std::string, int32_t>> { { path, c.end } })) << c.serverCode;
        EXPECT_EQ(kept->errorCode, c.itemError) << c.serverCode;
        EXPECT_EQ(kept->state, c.end == kEndSkipped ? kItemCancelled : kItemFailed) << c.serverCode;
        // Raised for every case: an item that ends as skipped also counts among the failed files.
        ++failed;
        const FileTransStats stats = manager.Stats();
        EXPECT_EQ(stats.failedFiles, failed);
        EXPECT_EQ(stats.skippedBytes, queued);
        EXPECT_EQ(stats.transferredBytes, 0);
    }
}

TEST_F(FileTransMgrTest, BytesOfAFileThatFailsHalfWayCountAsSkipped)
{
    // Every chunk goes up, but the drive refuses the last one's status.
    const std::string data = Bytes(2 * kTransferChunkBytes + 100, 'h');
    // A file that succeeds first puts 50 bytes in the counters, which shows that the later failure
    // takes back only its own bytes.
    auto good = File("good.jpg", Bytes(50, 'g'));
    drive.uploadStatus = 200;
    Run(manager.AddItem(std::move(good)));
    drive.uploadStatus = 500;
    auto item = File("half.jpg", data);
    const std::string path = Utf16ToUtf8(item->sourcePath);
    Run(manager.AddItem(std::move(item)));
    auto got = ends.Take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], std::make_pair(path, kEndFailed));
    const FileTransStats stats = manager.Stats();
    EXPECT_EQ(stats.succeededFiles, 1);
    EXPECT_EQ(stats.failedFiles, 1);
    EXPECT_EQ(stats.transferredBytes, 50) << "the failed file's sent chunks are taken back";
    EXPECT_EQ(stats.skippedBytes, static_cast<int64_t>(data.size()));
    // Moved bytes are not taken back: the good file's 50 and the two full chunks stay, while the
    // refused last 100 bytes are never added.
    EXPECT_EQ(stats.movedBytes, 50 + 2 * static_cast<int64_t>(kTransferChunkBytes));
}

// Cancels the batch once the first chunk of an item has gone up.
class CancellingMgr : public CFileTransMgr {
public:
    void OnProgress(CTransItem* item, int64_t bytes, uint32_t milliseconds) override
    {
        // The base class counts the chunk before the cancel, which is why the test below finds one
        // chunk in movedBytes.
        CFileTransMgr::OnProgress(item, bytes, milliseconds);
        // True for the first notice only. The notice that follows the cancel does not cancel
        // again, nor do those of a file sent after ResetState.
        if (++chunks == 1)
            Cancel();
    }
    int chunks { 0 };
};

TEST_F(FileTransMgrTest, CancelledItemsEndWithTheirOriginalName)
{
    auto first = File("c1.jpg", Bytes(10, 'c'));
    // Cancelled before it is queued, so the upload must not start at all; the drive is checked for
    // that below.
    first->state = kItemCancelled;
    Run(manager.AddItem(std::move(first)));
    EXPECT_EQ(ends.Take(), (std::vector<std::pair<std::string, int32_t>> { { "orig-c1.jpg", kEndCancelled } }));
    EXPECT_EQ(manager.Stats().failedFiles, 1);
    EXPECT_EQ(drive.File("/up/c1.jpg"), "");
}

TEST_F(FileTransMgrTest, ACancelEndsTheItemInFlightAndHoldsUntilReset)
{
    CancellingMgr cancelling;
    cancelling.Init(&main, &ends);
    const std::string data = Bytes(3 * kTransferChunkBytes, 'd');
    auto item = File("big.jpg", data);
    CTransItem* kept = item.get();
    // The state stays at cancelling even after the worker has finished, and only ResetState brings
    // it back to idle.
    EXPECT_EQ(Run(cancelling, cancelling.AddItem(std::move(item))), CFileTransMgr::kCancelling)
        << "the owner resets it";
    EXPECT_EQ(ends.Take(), (std::vector<std::pair<std::string, int32_t>> { { "orig-big.jpg", kEndCancelled } }));
    EXPECT_EQ(kept->state, kItemCancelled);
    EXPECT_EQ(cancelling.chunks, 2) << "the chunk sent, then the cancel's notice";
    FileTransStats stats = cancelling.Stats();
    EXPECT_EQ(stats.transferredBytes, 0);
    // The whole file counts as skipped, including the chunk that did go up, so transferred and
    // skipped bytes together still make up the total.
    EXPECT_EQ(stats.skippedBytes, static_cast<int64_t>(data.size()));
    EXPECT_EQ(stats.movedBytes, static_cast<int64_t>(kTransferChunkBytes)) << "the repeated last chunk is not counted";

    cancelling.ResetState();
    EXPECT_EQ(cancelling.State(), CFileTransMgr::kIdle);
    auto next = File("next.jpg", Bytes(20, 'n'));
    EXPECT_EQ(Run(cancelling, cancelling.AddItem(std::move(next))), CFileTransMgr::kIdle);
    EXPECT_EQ(drive.File("/up/next.jpg"), Bytes(20, 'n')) << "the file session logs in again";
    cancelling.CloseFTM();
}

TEST_F(FileTransMgrTest, TheRateAndTheEstimateFollowTheBytesMoved)
{
    const std::string data = Bytes(3000, 'r');
    Run(manager.AddItem(File("rate.jpg", data)));
    // A file said to be large, never started: it is what remains.
    auto waiting = File("later.jpg", "x");
    // Only the claimed size matters, as this one-byte file is never started. The total becomes
    // 3000 + 2^30, and with 3000 transferred exactly 2^30 remains.
    waiting->size = int64_t(1) << 30;
    manager.AddItem(std::move(waiting));
    // A slow first upload may already have been sampled: the figures read are those of a
    // sample taken after the waiting file was added.
    const uint32_t sampledBefore = manager.Stats().elapsedMs;
    FileTransStats stats;
    // A changed elapsedMs is the sign of a new sample, so the loop waits for that, again for at
    // least 20 seconds.
    for (int i = 0; i < 4000 && (stats = manager.Stats()).elapsedMs == sampledBefore; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(stats.elapsedMs, sampledBefore) << "the statistics run once a transfer started";
    EXPECT_EQ(stats.movedBytes, 3000);
    // Within the first 20 samples the oldest sample is the start.
    if (stats.elapsedMs < 3000) {
        // Bytes per second in whole numbers: 3000 bytes after 600 ms give 3000 * 1000 / 600 =
        // 5000.
        EXPECT_EQ(stats.rate, stats.movedBytes * 1000 / stats.elapsedMs);
    }
    // Must hold before the estimate is checked, since that divides by the rate.
    ASSERT_GT(stats.rate, 0);
    const int64_t remaining = stats.totalBytes - stats.skippedBytes - stats.transferredBytes;
    EXPECT_EQ(remaining, int64_t(1) << 30);
    // The estimate covers the whole run, time already spent included. With 600 ms elapsed and a
    // rate of 5000, 2^30 bytes need 214748364 ms more, which makes 214748 seconds.
    EXPECT_EQ(stats.estimateSec, static_cast<uint32_t>((stats.elapsedMs + remaining * 1000 / stats.rate) / 1000));
}

TEST_F(FileTransMgrTest, AKeyThatIsNotQueuedEndsIdleUntold)
{
    // Nothing was added, so key 7 matches no item; the run must still finish, without a call to
    // the listener.
    EXPECT_EQ(Run(7), CFileTransMgr::kIdle);
    EXPECT_TRUE(ends.Take().empty());
}

TEST_F(FileTransMgrTest, AFolderThatExistsIsOverwrittenOnlyByChoice)
{
    drive.refuseFolderCode = 6;
    // No choice: the folder fails and its files are not sent.
    auto refused = Folder({ { "f1.jpg", Bytes(40, 'f') }, { "f2.jpg", Bytes(60, 'f') } });
    // Folder uses the same local directory each time, so this one path also serves for the two
    // later folders.
    const std::string folderPath = Utf16ToUtf8(refused->sourcePath);
    Run(manager.AddItem(std::move(refused)));
    EXPECT_EQ(ends.Take(), (std::vector<std::pair<std::string, int32_t>> { { folderPath, kEndFailed } }));
    EXPECT_EQ(drive.File("/up/set/f1.jpg"), "");
    FileTransStats stats = manager.Stats();
    // Only the two files are counted, not the folder. Both count as failed although the listener
    // heard just one end, the folder's.
    EXPECT_EQ(stats.totalFiles, 2);
    EXPECT_EQ(stats.failedFiles, 2);
    EXPECT_EQ(stats.skippedBytes, 100);
    EXPECT_EQ(Requests("PROPPATCH"), 0);

    // Overwrite: the folder is protected and its files go up with overwrite.
    auto chosen = Folder({ { "f1.jpg", Bytes(40, 'g') } });
    chosen->choice = 2;
    CTransItem* kept = chosen.get();
    Run(manager.AddItem(std::move(chosen)));
    EXPECT_EQ(drive.File("/up/set/f1.jpg"), Bytes(40, 'g'));
    auto got = ends.Take();
    ASSERT_EQ(got.size(), 2u) << "the file, then the folder";
    EXPECT_EQ(got[0].second, kEndDone);
    EXPECT_EQ(got[1], std::make_pair(folderPath, kEndDone));
    // The file was created without a choice, so the 2 found here was handed down from its folder.
    EXPECT_EQ(kept->files[0]->choice, 2);
    EXPECT_EQ(kept->folderOutcome, 2);
    EXPECT_EQ(kept->succeeded, 1);
    EXPECT_GE(Requests("PROPPATCH"), 1);
    stats = manager.Stats();
    EXPECT_EQ(stats.succeededFiles, 1);
    EXPECT_EQ(stats.failedFiles, 2);

    // Skip chosen for all folders: the folder is skipped, nothing of it is sent.
    manager.SetStoredChoices(0, 3);
    auto skipped = Folder({ { "f3.jpg", Bytes(10, 'h') } });
    Run(manager.AddItem(std::move(skipped)));
    EXPECT_EQ(ends.Take(), (std::vector<std::pair<std::string, int32_t>> { { folderPath, kEndSkipped } }));
    EXPECT_EQ(drive.File("/up/set/f3.jpg"), "");
}

TEST_F(FileTransMgrTest, AFolderWithAFailedChildIsMarked)
{
    auto folder = Folder({ { "ok.jpg", Bytes(10, 'o') }, { "gone.jpg", Bytes(10, 'x') } });
    // Removed after its 10 bytes were registered with the item, so they are part of the total and
    // have to turn up as skipped.
    fs::remove(Utf16ToUtf8(folder->files[1]->sourcePath));
    CTransItem* kept = folder.get();
    Run(manager.AddItem(std::move(folder)));
    auto got = ends.Take();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].second, kEndFailed) << "the missing source";
    EXPECT_EQ(got[2].second, kEndDone) << "the folder itself ends done";
    EXPECT_EQ(kept->folderOutcome, 4);
    EXPECT_EQ(kept->hasFailures, 1);
    EXPECT_EQ(kept->succeeded, 1);
    // Only the file that went up counts as completed; the failed one shows in hasFailures and in
    // the folder's outcome.
    EXPECT_EQ(kept->completed, 1);
    const FileTransStats stats = manager.Stats();
    EXPECT_EQ(stats.succeededFiles, 1);
    EXPECT_EQ(stats.failedFiles, 1) << "not counted again by the folder";
    EXPECT_EQ(stats.skippedBytes, 10);
}

} // namespace
} // namespace webdav
