/*
 * Runs the import engine on small photo trees in a temporary folder, with no dialog but its
 * overwrite question. Search walks the source and fills a file list; Run then copies that list to
 * the target, tells the listener about each photo it reaches, and either queues the photo for the
 * backup or records why it was left out. The list survives a run, so several tests change an
 * option and call Run again without searching. The clock and the time zone are fixed so that the
 * names of today's folders are known.
 */
#include "ImportTestSupport.h"

#include "importsend/engine/CImportEngine.h"

#include <algorithm>

namespace viewer {

using namespace importsend;
using namespace importtest;

namespace {

// Acts as both listeners and records what the engine reports. The onCopy hook is called from
// inside a copy report, which lets a test step in while Run is still working.
struct ProgressLog : IShowSearchItem, IShowProgressLocal {
    void OnItemFound(const std::u16string& path, int count) override { found.push_back({ path, count }); }
    void OnSearchCancelled() override { ++cancelled; }
    void OnSearchFinished() override { ++finished; }
    void OnCopyProgress(const std::u16string& path, int number, int total) override
    {
        copied.push_back({ path, number });
        lastTotal = total;
        // Calling an empty std::function throws, and most tests leave the hook unset.
        if (onCopy)
            onCopy(number);
    }
    std::vector<std::pair<std::u16string, int>> found;
    std::vector<std::pair<std::u16string, int>> copied;
    int cancelled { 0 };
    int finished { 0 };
    int lastTotal { 0 };
    std::function<void(int)> onCopy;
};

class ImportEngineTest : public glimmora::test::OwnedDialogTest {
protected:
    void SetUp() override
    {
        OwnedDialogTest::SetUp();
        imaging::RegisterGdiplusCodecs();
        InstallTexts();
        InstallFormats();
        card = tempDir() / "card";
        target = tempDir() / "photos";
        fs::create_directories(target);
        engine.SetSourceFolder(U16(card));
        engine.SetTargetFolder(U16(target));
        engine.SetSearchListener(&log);
        engine.SetCopyListener(&log);
        engine.SetOwnerWindow(owner);
        engine.SetClock([] { return kFixedNow; });
        // The fixed clock alone is not enough, since the local date also depends on the zone.
        // tzset makes the C library take up the new value.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override
    {
        unsetenv("TZ");
        tzset();
        OwnedDialogTest::TearDown();
    }

    std::vector<ImportResult> CopyResults(int code) const
    {
        std::vector<ImportResult> out;
        engine.CollectCopyResults(code, out);
        return out;
    }
    std::vector<ImportResult> BackupResults(int code) const
    {
        std::vector<ImportResult> out;
        engine.CollectBackupResults(code, out);
        return out;
    }
    std::vector<std::u16string> QueuedSources() const
    {
        std::vector<std::u16string> out;
        for (const auto& item : engine.QueuedItems())
            out.push_back(item.source);
        return out;
    }

    fs::path card;
    fs::path target;
    // Declared before the engine and so destroyed after it, because the engine holds this object
    // as its listener.
    ProgressLog log;
    CImportEngine engine;
};

TEST_F(ImportEngineTest, SearchTakesVisibleSupportedPhotosDepthFirstAlsoFromHiddenFolders)
{
    WritePhoto(card / "DCIM" / "100CAM" / "a.jpg");
    WritePhoto(card / "DCIM" / ".thumbs" / "b.jpg");
    WritePhoto(card / "DCIM" / "100CAM" / ".hidden.jpg");
    glimmora::test::WriteFile(card / "DCIM" / "100CAM" / "notes.txt", "text");
    glimmora::test::WriteFile(card / "DCIM" / "100CAM" / "clip.mov", "movie");

    EXPECT_EQ(engine.Search(), 2);
    std::vector<std::u16string> files = engine.Files();
    // Directory order is not specified, so the list is sorted before comparing. A dot sorts before
    // the digit 1, which puts .thumbs ahead of 100CAM.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::u16string> { U16(card / "DCIM/.thumbs/b.jpg"), U16(card / "DCIM/100CAM/a.jpg") }));
    ASSERT_EQ(log.found.size(), 2u);
    EXPECT_EQ(log.found[0].second, 1);
    EXPECT_EQ(log.found[1].second, 2);
    EXPECT_EQ(log.finished, 1);
    EXPECT_EQ(log.cancelled, 0);

    // Without a listener nothing is searched.
    engine.SetSearchListener(nullptr);
    // The earlier search had left two files in the list, so the count of 0 below shows that this
    // call empties it as well.
    EXPECT_EQ(engine.Search(), 0);
    EXPECT_EQ(engine.FileCount(), 0);
}

// A cancel from the listener stops the search at the next entry; what was found stays.
TEST_F(ImportEngineTest, ACancelledSearchStopsAtTheNextEntry)
{
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg" })
        WritePhoto(card / name);
    // Records the photo first and then cancels from inside the report, so the photo that triggers
    // the cancel is still counted.
    struct CancelAtFirst : ProgressLog {
        explicit CancelAtFirst(CImportEngine& e)
            : engine(e)
        {
        }
        void OnItemFound(const std::u16string& path, int count) override
        {
            ProgressLog::OnItemFound(path, count);
            engine.CancelSearch();
        }
        CImportEngine& engine;
    } cancelling(engine);
    engine.SetSearchListener(&cancelling);
    EXPECT_EQ(engine.Search(), 1);
    EXPECT_EQ(cancelling.found.size(), 1u);
    EXPECT_EQ(cancelling.cancelled, 1);
    // The finish is reported for a cancelled search too, so a listener cannot take it as a sign
    // that the whole card was searched.
    EXPECT_EQ(cancelling.finished, 1);
    // The next search starts afresh.
    engine.SetSearchListener(&log);
    // All three photos turn up, so the earlier cancel does not carry over into a new search.
    EXPECT_EQ(engine.Search(), 3);
    EXPECT_EQ(log.cancelled, 0);
}

TEST_F(ImportEngineTest, DateFoldersComeFromStrictExifDatesElseToday)
{
    WritePhoto(card / "DCIM" / "good.jpg", "2011:05:14 13:22:01");
    WritePhoto(card / "DCIM" / "none.jpg");
    // Used as a folder name, this date would climb out of the target, so the photo has to fall
    // back to today's folder.
    WritePhoto(card / "DCIM" / "climb.jpg", "../../../x 13:22:01");
    WritePhoto(card / "DCIM" / "zero.jpg", "0000:00:00 00:00:00");
    engine.SetSubFolder(1);
    engine.SetDateSource(CImportEngine::kDateExif);
    ASSERT_EQ(engine.Search(), 4);
    EXPECT_EQ(engine.Run(), 1);

    EXPECT_TRUE(fs::exists(target / "2011-05-14" / "good.jpg"));
    for (const char* name : { "none.jpg", "climb.jpg", "zero.jpg" })
        EXPECT_TRUE(fs::exists(target / "2023-12-31" / name)) << name;
    // Exactly two folders are expected, 2011-05-14 and 2023-12-31, so none of the refused dates
    // left a folder of its own.
    EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 2);
    EXPECT_EQ(engine.CopyResultCount(), 0);
    EXPECT_EQ(engine.QueuedItems().size(), 4u);

    // Today's date for every photo when today is chosen; straight into the target without
    // sub-folders.
    fs::remove_all(target);
    fs::create_directories(target);
    engine.SetDateSource(CImportEngine::kDateToday);
    // The list of the single search is still in place, so only the changed date source makes a
    // difference to this run.
    EXPECT_EQ(engine.Run(), 1);
    EXPECT_TRUE(fs::exists(target / "2023-12-31" / "good.jpg"));
    engine.SetSubFolder(0);
    EXPECT_EQ(engine.Run(), 1);
    EXPECT_TRUE(fs::exists(target / "good.jpg"));
    EXPECT_TRUE(fs::exists(target / "none.jpg"));
}

TEST_F(ImportEngineTest, OnlySuccessfulCopiesAreQueuedAndAFailedCopyKeepsItsError)
{
    WritePhoto(card / "DCIM" / "a.jpg", "2011:05:14 13:22:01");
    WritePhoto(card / "DCIM" / "b.jpg", "2012:06:01 10:00:00");
    // A file where the date folder of a.jpg should go: its copy cannot be made.
    glimmora::test::WriteFile(target / "2011-05-14", "in the way");
    engine.SetSubFolder(1);
    ASSERT_EQ(engine.Search(), 2);
    // A run returns 1 even when a photo fails. The failure shows only in the copy results, and the
    // photos after it are still copied.
    EXPECT_EQ(engine.Run(), 1);

    const auto failed = CopyResults(kImportFailed);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].path, U16(card / "DCIM" / "a.jpg"));
    EXPECT_NE(failed[0].detail, 0);
    EXPECT_EQ(QueuedSources(), std::vector<std::u16string> { U16(card / "DCIM" / "b.jpg") });
    const auto queued = engine.QueuedItems();
    // The queue keeps the final path with its date folder, so the backup can work from the copy
    // and not from the card.
    EXPECT_EQ(queued[0].target, U16(target / "2012-06-01" / "b.jpg"));
    EXPECT_EQ(queued[0].overwrite, 0);
    EXPECT_EQ(glimmora::test::ReadFile(target / "2011-05-14"), "in the way");
}

TEST_F(ImportEngineTest, ExistingNamesAreSkippedOrAskedAbout)
{
    WritePhoto(card / "one" / "same.jpg");
    WritePhoto(card / "two" / "same.jpg");
    WritePhoto(card / "two" / "other.jpg");
    glimmora::test::WriteFile(target / "other.jpg", "mine");
    ASSERT_EQ(engine.Search(), 3);

    struct Case {
        const char* name;
        int skip;
        std::vector<int> presses; // buttons of the questions, in order; checks the box first when negative
        int questions;
        int skipped;
        std::string other; // the target's other.jpg afterwards: "mine" or "photo"
    };
    const Case cases[] {
        // Two photos named same.jpg meet the same target; other.jpg exists before the run.
        { "skip existing: no question", 1, {}, 0, 2, "mine" },
        { "no to both", 0, { IDCANCEL, IDCANCEL }, 2, 2, "mine" },
        { "yes to both", 0, { IDOK, IDOK }, 2, 0, "photo" },
        { "no to all at the first", 0, { -IDCANCEL }, 1, 2, "mine" },
        { "yes to all at the first", 0, { -IDOK }, 1, 0, "photo" },
    };
    // Three photos are imported and two of them meet an existing name: the second same.jpg finds
    // the first one's copy, and other.jpg finds the older file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(target);
        // The whole target was just removed, so this write also brings the folder back for the
        // run.
        glimmora::test::WriteFile(target / "other.jpg", "mine");
        engine.SetSkipExisting(c.skip);
        int asked = 0;
        for (int press : c.presses)
            steps.push_back([&asked, press](HWND dialog) {
                ++asked;
                if (press < 0)
                    CheckDlgButton(dialog, CImportExistFileDlg::kApplyToAll, BST_CHECKED);
                // Button ids are positive, so the sign is free to mean that the box is ticked
                // first, and abs gives back the id to press.
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(std::abs(press), BN_CLICKED), 0);
            });
        log.copied.clear();
        EXPECT_EQ(engine.Run(), 1);
        EXPECT_EQ(asked, c.questions);
        EXPECT_TRUE(steps.empty());
        EXPECT_EQ(CopyResults(kImportSkipped).size(), size_t(c.skipped));
        // Every photo is reported, skipped ones too.
        EXPECT_EQ(log.copied.size(), 3u);
        EXPECT_EQ(log.copied.back().second, 3);
        // With both clashes skipped 3 - 2 = 1 photo is queued, and with both replaced all 3 are.
        EXPECT_EQ(engine.QueuedItems().size(), size_t(3 - c.skipped));
        const std::string other = glimmora::test::ReadFile(target / "other.jpg");
        // Whatever is no longer the original text counts as the photo, so the image bytes need not
        // be compared.
        EXPECT_EQ(other == "mine" ? "mine" : "photo", c.other);
        // A replaced file leaves nothing of its copy beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 2);
    }
}

TEST_F(ImportEngineTest, AReplaceWithoutAFreeNameBesideTheFileFailsAndKeepsIt)
{
    WritePhoto(card / "a.jpg");
    glimmora::test::WriteFile(target / "a.jpg", "mine");
    // A replacement needs a free name beside the file, numbered from 0 to 99. With all hundred
    // taken it has to give up before it touches the file.
    for (int n = 0; n < 100; ++n)
        glimmora::test::WriteFile(target / ("a.jpg.import-" + std::to_string(n) + ".part"), "");
    ASSERT_EQ(engine.Search(), 1);
    // The question is answered with Yes, so the photo ends up among the failed ones because of the
    // copy and not as skipped.
    steps.push_back([](HWND dialog) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
    EXPECT_EQ(engine.Run(), 1);
    const auto failed = CopyResults(kImportFailed);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].detail, int(ERROR_FILE_EXISTS));
    EXPECT_EQ(glimmora::test::ReadFile(target / "a.jpg"), "mine");
    EXPECT_TRUE(engine.QueuedItems().empty());
}

TEST_F(ImportEngineTest, CancelledCopyMarksTheRestAndPassesResultsToTheBackup)
{
    for (const char* name : { "1.jpg", "2.jpg", "3.jpg", "4.jpg" })
        WritePhoto(card / name);
    ASSERT_EQ(engine.Search(), 4);
    // The hook cancels from within the second report: photos 1 and 2 of the list are still copied,
    // and 3 and 4 are never reported.
    log.onCopy = [this](int number) {
        if (number == 2)
            engine.CancelCopy();
    };
    EXPECT_EQ(engine.Run(), 1);
    // The second photo was reported and copied; the cancel came with its report.
    EXPECT_EQ(log.copied.size(), 2u);
    const auto cancelled = CopyResults(kImportCancelled);
    EXPECT_EQ(cancelled.size(), 2u);
    // The two cancelled photos appear again among the backup's results, with a detail of their own
    // that tells they were lost at the copy.
    const auto passed = BackupResults(kImportCancelled);
    ASSERT_EQ(passed.size(), 2u);
    EXPECT_EQ(passed[0].detail, kCancelledCopyDetail);
    EXPECT_EQ(passed[0].path, cancelled[0].path);
    EXPECT_EQ(engine.QueuedItems().size(), 2u);
    // Cancelling the copy does not empty the queue, so the two finished copies still count as work
    // for the backup.
    EXPECT_EQ(engine.HasBackupWork(), 1);
}

TEST_F(ImportEngineTest, NothingToDoWithoutFilesOrTarget)
{
    // No search has run yet, so the file list is empty and Run returns 0 instead of 1.
    EXPECT_EQ(engine.Run(), 0);
    WritePhoto(card / "a.jpg");
    ASSERT_EQ(engine.Search(), 1);
    // The target is cleared only after a photo was found, so it is the one thing this run lacks.
    engine.SetTargetFolder(u"");
    EXPECT_EQ(engine.Run(), 0);
    EXPECT_EQ(engine.HasBackupWork(), 0);
}

} // namespace

} // namespace viewer
