/*
 * Runs CChangeAllWorker on real image files in a temporary directory and checks what is left on
 * disk. A test writes photos into the input folder, queues them with Add, sets the options and
 * calls Run, whose three flags turn on resizing, renaming and format conversion in that order. The
 * worker puts its questions and progress to TestHost, which gives preset answers and records the
 * calls. Results are read from Run's return value, the per-photo reports, the output files and the
 * favourites database. Items and options stay in the worker between runs, so a test that runs
 * twice clears or changes them itself.
 */
#include "suite/batch/CChangeAllWorker.h"
#include "suite/batch/ChangeAllRules.h"
#include "suite/batch/IChangeAllHost.h"

#include "LocalDbTestSupport.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "suite/db/FavoriteDb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace suite;

using namespace content;

namespace fs = std::filesystem;

namespace {

// Photo passes these numbers to SaveFile, and the conversion test compares them with what Inspect
// reads back.
constexpr int kJpeg = 10, kPng = 75, kBmp = 6, kGif = 2, kPcx = 1, kTif = 3;

// Answers the worker's questions as a test tells it to, and records the progress it shows.
class TestHost : public IChangeAllHost {
public:
    // A value of 0 afterwards means the worker never complained about a length.
    void ShowNameTooLong(int limit) override { tooLong = limit; }
    bool AskOverwrite(const std::u16string& target) override
    {
        asked.push_back(target);
        return replace;
    }
    // The total starts at -1, so progress reported before this call would fail the count check in
    // SetProgress.
    void BeginProgress(int64_t count) override { total = count; }
    void SetProgress(int64_t done, int64_t count) override
    {
        // Recorded before the nested run, so CancelRequested and the tests see one entry for each
        // report. The nested Run happens while the outer one is still on the stack; if the worker
        // let it start, it would report progress and come back here again.
        positions.push_back(done);
        EXPECT_EQ(count, total);
        // What a second "save" handled between photos would do.
        if (reenter)
            nested.push_back(reenter->Run(0, 0, 1));
    }
    // A negative cancelAfter never cancels. With 2, the answer turns to yes once two progress
    // reports have arrived.
    bool CancelRequested() override { return cancelAfter >= 0 && static_cast<int>(positions.size()) >= cancelAfter; }
    void EndProgress() override { ended = true; }

    bool replace { false };
    int cancelAfter { -1 };
    int tooLong { 0 };
    int64_t total { -1 };
    bool ended { false };
    std::vector<std::u16string> asked;
    std::vector<int64_t> positions;
    // Not owned; null means that no second run is attempted.
    CChangeAllWorker* reenter { nullptr };
    std::vector<int> nested;
};

FILETIME FileTimeOf(time_t seconds)
{
    // FILETIME counts 100 ns units from 1601, and 11,644,473,600 seconds lie between that and the
    // Unix epoch, so second 0 becomes 116,444,736,000,000,000. The low half goes first, as the
    // structure is laid out.
    const uint64_t units = (uint64_t(seconds) + 11'644'473'600ULL) * 10'000'000ULL;
    return { static_cast<DWORD>(units), static_cast<DWORD>(units >> 32) };
}

struct ImageFacts {
    int format { 0 };
    int width { 0 };
    int height { 0 };
};

// Size comes from the file information and format from the loaded bitmap, so the file must be
// loaded before GetFileFormat is asked. A file whose information cannot be read is not loaded and
// keeps format 0.
ImageFacts Inspect(const fs::path& path)
{
    CZPLeadBitmap bitmap;
    int bits = 0, pages = 0;
    ImageFacts facts;
    if (bitmap.GetFileInfo(path.u16string().c_str(), &bits, &facts.width, &facts.height, &pages)) {
        bitmap.LoadFile(path.u16string().c_str(), 0);
        facts.format = bitmap.GetFileFormat();
    }
    return facts;
}

class ChangeAllWorkerTest : public LocalDbTest {
protected:
    void SetUp() override
    {
        // The base set-up comes before the first use of tempDir().
        LocalDbTest::SetUp();
        in = tempDir() / "사진";
        out = tempDir() / "out";
        fs::create_directories(in);
        fs::create_directories(out);
        worker.SetHost(&host);
        // The folder ends with a slash, and the length test counts that slash as part of the path.
        worker.Options().destinationFolder = out.u16string() + u"/";
    }
    void TearDown() override
    {
        // The output folder of the read-only case must be writable again to be removed.
        fs::permissions(out, fs::perms::owner_all, fs::perm_options::add);
        LocalDbTest::TearDown();
    }

    // Saves a blank 24-bit picture in the input folder and returns its path. GIF is stored at 8
    // bits because it holds at most 256 colours. Factor 26 is what QualityFactor gives for JPEG
    // quality 90. The checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    fs::path Photo(const std::string& name, int width, int height, int format = kJpeg)
    {
        CZPLeadBitmap bitmap;
        EXPECT_TRUE(bitmap.CreateBlank(width, height, 24));
        fs::path path = in / name;
        EXPECT_TRUE(
            bitmap.SaveFile(path.u16string().c_str(), format, format == kGif ? 8 : 24, format == kJpeg ? 26 : 0))
            << name;
        return path;
    }
    // Queues one photo and fills in the name and size that the worker would otherwise be handed by
    // its caller. They take effect only when Run's matching flag is set. A failed ASSERT leaves
    // just this helper, not the test that called it.
    void Add(const fs::path& path, const std::u16string& newName = {}, int width = 0, int height = 0)
    {
        ASSERT_EQ(worker.AddPhotoFile(path.u16string(), FileTimeOf(1331000000)), 1);
        worker.Items().back()->newName = newName;
        worker.Items().back()->targetWidth = width;
        worker.Items().back()->targetHeight = height;
    }
    // Takes a position in kFormats, not a format number: 1 is JPEG and 2 is PNG, as the conversion
    // test shows. The quality matters for JPEG alone, since other formats get factor 0.
    void Format(int index, int bits = 24, int quality = 90)
    {
        const auto& entry = changeall::kFormats[static_cast<size_t>(index)];
        worker.Options().formatId = entry.formatId;
        worker.Options().extension = entry.extension;
        worker.Options().bitsPerPixel = bits;
        worker.Options().qualityFactor = changeall::QualityFactor(entry.formatId, quality);
    }
    // Outcomes follow the order in which photos were added, with photos never reached included, so
    // whole lists can be compared.
    std::vector<PhotoOutcome> Outcomes() const
    {
        std::vector<PhotoOutcome> outcomes;
        for (const PhotoReport& r : worker.Reports())
            outcomes.push_back(r.outcome);
        return outcomes;
    }
    static std::vector<std::string> Names(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted before tests compare
        // them.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path in, out;
    TestHost host;
    // Declared after host and therefore destroyed before it, so the pointer given to SetHost stays
    // valid for the worker's whole life.
    CChangeAllWorker worker;
};

using O = PhotoOutcome;

} // namespace

TEST_F(ChangeAllWorkerTest, ConvertsEveryFormatIntoTheDestinationKeepingTheSources)
{
    struct Case {
        int index;
        int bits;
        int format;
        const char* extension;
    };
    const Case cases[] { { 1, 24, kJpeg, ".jpg" }, { 2, 24, kPng, ".png" }, { 3, 8, kBmp, ".bmp" },
        { 4, 8, kGif, ".gif" }, { 5, 24, kPcx, ".pcx" }, { 6, 24, kTif, ".tif" } };
    // One PNG feeds all six conversions. The PNG to PNG case is still a real write, because the
    // output goes to another folder.
    const fs::path source = Photo("봄.png", 40, 30, kPng);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        // Without this the items of earlier passes would run again, and progress would no longer
        // be the single position 1.
        worker.ClearItems();
        Add(source);
        Format(c.index, c.bits);
        host.positions.clear();
        EXPECT_EQ(worker.Run(0, 0, 1), kRunDone);
        const fs::path target = out / (std::string("봄") + c.extension);
        ImageFacts facts = Inspect(target);
        // JPEG has more than one format number, so any of them is accepted for that case.
        EXPECT_EQ(facts.format == c.format || (c.format == kJpeg && changeall::IsJpegFormat(facts.format)), true)
            << facts.format;
        EXPECT_EQ(facts.width, 40);
        EXPECT_EQ(facts.height, 30);
        EXPECT_EQ(host.positions, std::vector<int64_t> { 1 });
    }
    EXPECT_TRUE(fs::exists(source));
    // No temporary file is left beside the outputs.
    EXPECT_EQ(Names(out).size(), 6u);
}

TEST_F(ChangeAllWorkerTest, ConvertedPhotosTakeTheirFavouriteAndFailedOnesDoNot)
{
    const fs::path good = Photo("좋은.png", 20, 10, kPng);
    // The extension promises a PNG but the content is text, so this photo fails on reading and not
    // on its name.
    glimmora::test::WriteFile(in / "broken.png", "not a photo");
    {
        // The inner block ends this database object before the worker runs, and the checks below
        // open a fresh one.
        FavoriteDb favourites;
        ASSERT_TRUE(favourites.Save({ good.u16string(), 5, u"꽃", u"memo", false }));
        ASSERT_TRUE(favourites.Save({ (in / "broken.png").u16string(), 2, u"x", u"y", false }));
    }
    Add(good);
    Add(in / "broken.png");
    Format(1, 24);
    worker.Run(0, 0, 1);
    FavoriteDb favourites;
    const FavoriteRecord copied = favourites.Get((out / "좋은.jpg").u16string());
    EXPECT_EQ(copied.important, 5);
    EXPECT_EQ(copied.tag, u"꽃");
    EXPECT_EQ(favourites.Get(good.u16string()).important, 5) << "the kept source keeps its record";
    // A favourite must not be created for a target that was never written.
    EXPECT_FALSE(favourites.Exists((out / "broken.jpg").u16string()));
}

TEST_F(ChangeAllWorkerTest, NamesWithCountersAndKoreanTextAndResizesInOnePass)
{
    const fs::path a = Photo("a.jpg", 4000, 3000);
    const fs::path b = Photo("b.jpg", 300, 400);
    // Name and size are set ready-made here; the worker applies them and does not compute the
    // counter or the ratio. The second photo is enlarged, from 300x400 to 450x600, so both
    // directions of scaling are covered in one run.
    Add(a, u"여행_01.jpg", 800, 600);
    Add(b, u"여행_02.jpg", 450, 600);
    EXPECT_EQ(worker.Run(1, 1, 0), kRunDone);
    EXPECT_EQ(Outcomes(), (std::vector<O> { O::Written, O::Written }));
    ImageFacts first = Inspect(out / "여행_01.jpg");
    ImageFacts second = Inspect(out / "여행_02.jpg");
    EXPECT_EQ(first.width, 800);
    EXPECT_EQ(first.height, 600);
    EXPECT_EQ(second.width, 450);
    EXPECT_EQ(second.height, 600);
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
    EXPECT_EQ(host.positions, (std::vector<int64_t> { 1, 2 }));
    EXPECT_TRUE(host.ended);
    EXPECT_EQ(worker.WrittenTargets().size(), 2u);
}

TEST_F(ChangeAllWorkerTest, RenameInPlaceMovesThePhotoAndItsFavourite)
{
    const fs::path a = Photo("a.jpg", 10, 10);
    {
        FavoriteDb favourites;
        ASSERT_TRUE(favourites.Open());
        // The apostrophe in the memo checks that quotes in stored text survive when the record
        // moves to the new path.
        ASSERT_TRUE(favourites.Save({ a.u16string(), 3, u"바다", u"it's", false }));
    }
    // With the destination equal to the source folder, a rename moves the file instead of copying
    // it, so the old path must be gone even though no deletion was asked for.
    worker.Options().destinationFolder = in.u16string() + u"/";
    Add(a, u"바다 1.jpg");
    EXPECT_EQ(worker.Run(0, 1, 0), kRunDone);
    EXPECT_FALSE(fs::exists(a));
    ASSERT_TRUE(fs::exists(in / "바다 1.jpg"));
    FavoriteDb favourites;
    ASSERT_TRUE(favourites.Open());
    FavoriteRecord moved = favourites.Get((in / "바다 1.jpg").u16string());
    EXPECT_EQ(moved.important, 3);
    EXPECT_EQ(moved.tag, u"바다");
    EXPECT_EQ(moved.memo, u"it's");
}

TEST_F(ChangeAllWorkerTest, RefusedNamesFailThatPhotoOnly)
{
    const fs::path a = Photo("a.jpg", 10, 10);
    const fs::path b = Photo("b.jpg", 10, 10);
    const fs::path c = Photo("c.jpg", 10, 10);
    const fs::path d = Photo("d.jpg", 10, 10);
    worker.Options().destinationFolder = in.u16string() + u"/";
    // The valid name comes last, to show that three refusals do not stop the batch. A single
    // failure is still enough for Run to return kRunWriteFailures.
    Add(a, u"../escape.jpg");
    Add(b, u"noextension");
    Add(c, u"..");
    Add(d, u"fine.jpg");
    EXPECT_EQ(worker.Run(0, 1, 0), kRunWriteFailures);
    EXPECT_EQ(Outcomes(), (std::vector<O> { O::BadName, O::BadName, O::BadName, O::Written }));
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
    EXPECT_TRUE(fs::exists(c));
    // This is where "../escape.jpg" would land when joined to the input folder.
    EXPECT_FALSE(fs::exists(tempDir() / "escape.jpg"));
    // Refused photos count as progress too, so the bar still reaches 4 of 4.
    EXPECT_EQ(host.positions.back(), 4);
}

TEST_F(ChangeAllWorkerTest, DuplicatesFollowTheChosenMode)
{
    struct Case {
        const char* name;
        int mode;
        bool answer;
        bool replaced;
        size_t asked;
        O outcome;
    };
    // Where no question is expected, the prepared answer is the opposite of the result: overwrite
    // is paired with "no" and do not convert with "yes". A worker that consulted the host anyway
    // would therefore be caught by the outcome as well as by the count. A mode outside the named
    // ones, here 3, acts like overwrite.
    const Case cases[] {
        { "ask, yes", kDuplicateAsk, true, true, 1, O::Written },
        { "ask, no", kDuplicateAsk, false, false, 1, O::Skipped },
        { "overwrite", kDuplicateOverwrite, false, true, 0, O::Written },
        { "do not convert", kDuplicateSkip, true, false, 0, O::Skipped },
        { "any other mode replaces", 3, false, true, 0, O::Written },
    };
    const fs::path a = Photo("a.png", 20, 10, kPng);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Put back on each pass, because an earlier case may have replaced it. The text is no
        // image, so a width of 20 afterwards proves that the photo took its place.
        glimmora::test::WriteFile(out / "a.jpg", "old");
        ::chmod((out / "a.jpg").c_str(), 0640);
        worker.ClearItems();
        Add(a);
        Format(1);
        worker.Options().duplicateMode = c.mode;
        host.replace = c.answer;
        host.asked.clear();
        worker.Run(0, 0, 1);
        EXPECT_EQ(Outcomes(), std::vector<O> { c.outcome });
        EXPECT_EQ(host.asked.size(), c.asked);
        EXPECT_EQ(Inspect(out / "a.jpg").width == 20, c.replaced);
        struct stat st { };
        ASSERT_EQ(::stat((out / "a.jpg").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u) << "a replaced file keeps its mode";
    }
}

TEST_F(ChangeAllWorkerTest, NeverWritesOverAnotherPhotoOfTheSameBatch)
{
    // Both become "x.jpg": the second would replace the first one's output.
    const fs::path a = Photo("x.png", 10, 10, kPng);
    // The differing sizes tell whose output survived: 10 for the first photo, 12 for the second.
    const fs::path b = Photo("x.bmp", 12, 12, kBmp);
    Add(a);
    Add(b);
    Format(1);
    // Even overwrite mode does not allow one photo of a batch to replace the output of another;
    // that mode concerns files that were there before.
    worker.Options().duplicateMode = kDuplicateOverwrite;
    worker.Options().deleteSource = 1;
    EXPECT_EQ(worker.Run(0, 0, 1), kRunWriteFailures);
    EXPECT_EQ(Outcomes(), (std::vector<O> { O::Written, O::Collision }));
    EXPECT_EQ(Inspect(out / "x.jpg").width, 10);
    EXPECT_FALSE(fs::exists(a)) << "its output is complete, so the source went to the trash";
    EXPECT_TRUE(fs::exists(b)) << "the refused photo keeps its source";

    // Renaming a photo onto the name of one still waiting its turn.
    worker.ClearItems();
    worker.Options().destinationFolder = in.u16string() + u"/";
    worker.Options().deleteSource = 0;
    const fs::path c = Photo("c.jpg", 10, 10);
    const fs::path d = Photo("d.jpg", 10, 10);
    // The worker keeps the queue order and does not move d out of the way first. So c is refused
    // because d.jpg still belongs to a waiting photo, while d goes on to become e.jpg.
    Add(c, u"d.jpg");
    Add(d, u"e.jpg");
    Format(0);
    worker.Run(0, 1, 0);
    EXPECT_EQ(Outcomes(), (std::vector<O> { O::Collision, O::Written }));
    EXPECT_TRUE(fs::exists(c));
    EXPECT_TRUE(fs::exists(in / "e.jpg"));
}

TEST_F(ChangeAllWorkerTest, UnreadablePhotoIsReportedAndKept)
{
    glimmora::test::WriteFile(in / "broken.jpg", "not a photo");
    const fs::path good = Photo("good.jpg", 8, 8);
    // Both photos get a target size, so Run has to decode them, and the broken one fails there.
    Add(in / "broken.jpg", {}, 4, 4);
    Add(good, {}, 4, 4);
    // Deletion is switched on to show that a source is removed only after its output was written;
    // the unreadable file must stay.
    worker.Options().deleteSource = 1;
    EXPECT_EQ(worker.Run(1, 0, 0), kRunReadFailures);
    EXPECT_EQ(Outcomes(), (std::vector<O> { O::ReadFailed, O::Written }));
    EXPECT_TRUE(fs::exists(in / "broken.jpg"));
    EXPECT_FALSE(fs::exists(out / "broken.jpg"));
    EXPECT_EQ(Inspect(out / "good.jpg").width, 4);
    EXPECT_EQ(host.positions, (std::vector<int64_t> { 1, 2 }));
}

TEST_F(ChangeAllWorkerTest, MissingOutputFolderFailsThePhotoAndKeepsItsSource)
{
    const fs::path a = Photo("a.jpg", 8, 8);
    Add(a);
    Format(2);
    worker.Options().deleteSource = 1;
    // This folder is never created, and the worker is expected to report a write failure for the
    // photo.
    worker.Options().destinationFolder = (tempDir() / "gone").u16string() + u"/";
    EXPECT_EQ(worker.Run(0, 0, 1), kRunWriteFailures);
    EXPECT_EQ(Outcomes(), std::vector<O> { O::WriteFailed });
    EXPECT_TRUE(fs::exists(a));
}

TEST_F(ChangeAllWorkerTest, ReadOnlyOutputFolderFailsEveryPhotoAndKeepsTheSources)
{
    // Permission bits do not hold root back, so the writes would succeed and the test would prove
    // nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const fs::path a = Photo("a.jpg", 8, 8);
    const fs::path b = Photo("b.png", 8, 8, kPng);
    // Read and execute still allow the folder to be listed and entered, while creating a file in
    // it fails. TearDown gives the permissions back.
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec);
    Add(a);
    Add(b);
    Format(2);
    worker.Options().deleteSource = 1;
    EXPECT_EQ(worker.Run(0, 0, 1), kRunWriteFailures);
    EXPECT_EQ(Outcomes(), (std::vector<O> { O::WriteFailed, O::WriteFailed }));
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
    EXPECT_EQ(host.positions.back(), 2) << "progress reaches the end";
}

TEST_F(ChangeAllWorkerTest, SameFileIsLeftAloneOrRewrittenInPlace)
{
    const fs::path a = Photo("a.jpg", 40, 20);
    worker.Options().destinationFolder = in.u16string() + u"/";
    worker.Options().deleteSource = 1;
    // The target size is stored on the item but ignored by the first run, whose resize flag is 0.
    Add(a, {}, 20, 10);
    // Nothing asked to change it: untouched and not removed.
    EXPECT_EQ(worker.Run(0, 0, 0), kRunDone);
    EXPECT_EQ(Outcomes(), std::vector<O> { O::Unchanged });
    EXPECT_TRUE(host.asked.empty());
    EXPECT_EQ(Inspect(a).width, 40);
    // Resized in place: with delete source on, no question, and the photo stays.
    EXPECT_EQ(worker.Run(1, 0, 0), kRunDone);
    EXPECT_EQ(Inspect(a).width, 20);
    EXPECT_TRUE(host.asked.empty());
    // With delete source off, the in-place rewrite is asked about.
    worker.Options().deleteSource = 0;
    host.replace = false;
    // The item from the first run is reused with a smaller target. The file is 20 wide by now, so
    // a refused rewrite must leave it at 20 and not 10.
    worker.Items().back()->targetWidth = 10;
    worker.Items().back()->targetHeight = 5;
    EXPECT_EQ(worker.Run(1, 0, 0), kRunDone);
    EXPECT_EQ(Outcomes(), std::vector<O> { O::Skipped });
    // The list was not cleared between the three runs, so this one question is the total for all
    // of them.
    EXPECT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(Inspect(a).width, 20);
}

TEST_F(ChangeAllWorkerTest, CancelStopsBetweenPhotos)
{
    for (int i = 0; i < 5; ++i)
        Add(Photo("p" + std::to_string(i) + ".jpg", 6, 6));
    Format(2);
    // The host says stop after the second report, which leaves p2 to p4 untouched and marked
    // NotProcessed.
    host.cancelAfter = 2;
    EXPECT_EQ(worker.Run(0, 0, 1), kRunCancelled);
    EXPECT_EQ(
        Outcomes(), (std::vector<O> { O::Written, O::Written, O::NotProcessed, O::NotProcessed, O::NotProcessed }));
    EXPECT_EQ(Names(out), (std::vector<std::string> { "p0.png", "p1.png" }));
    // A cancelled run must still close its progress display and clear its running state, or the
    // next Run would be refused as busy.
    EXPECT_TRUE(host.ended);
    EXPECT_FALSE(worker.IsRunning());
}

TEST_F(ChangeAllWorkerTest, TargetLengthIsCheckedBeforeAnythingIsWritten)
{
    const std::u16string folder = worker.Options().destinationFolder;
    const fs::path a = Photo("a.jpg", 6, 6);
    Add(a);
    // What the limit leaves for the file name once the folder with its slash is counted, in UTF-16
    // units.
    const size_t room = kChangeAllMaxPath - folder.size();
    struct Case {
        size_t nameLength;
        int result;
    };
    for (Case c : { Case { room, kRunDone }, Case { room + 1, kRunRefused } }) {
        // Four units are kept for ".jpg", so the whole path is exactly at the limit in the first
        // case and one over in the second. Exactly at the limit is allowed.
        worker.Items().back()->newName = std::u16string(c.nameLength - 4, u'a') + u".jpg";
        host.tooLong = 0;
        host.positions.clear();
        EXPECT_EQ(worker.Run(0, 1, 0), c.result) << c.nameLength;
        EXPECT_EQ(host.tooLong, c.result == kRunRefused ? kChangeAllMaxPath : 0);
        // Progress must be missing in just the refused case, which shows that the length check
        // comes before the first photo is handled.
        EXPECT_EQ(host.positions.empty(), c.result == kRunRefused);
    }
}

TEST_F(ChangeAllWorkerTest, DatesAreLocal)
{
    // tzset makes the C library take up the new zone. The path added below does not exist, so the
    // date can come only from the file time passed in.
    setenv("TZ", "Asia/Seoul", 1);
    tzset();
    // 2012-03-04 15:30 UTC is 2012-03-05 00:30 in Seoul.
    ASSERT_EQ(worker.AddPhotoFile(u"/x/a.jpg", FileTimeOf(1330875000)), 1);
    const ChangeAllItem& item = *worker.Items().back();
    EXPECT_EQ(item.year, 2012);
    EXPECT_EQ(item.month, 3);
    EXPECT_EQ(item.day, 5);
    unsetenv("TZ");
    tzset();
    // A null photo is refused with 0, where an accepted one returns 1.
    EXPECT_EQ(worker.AddPhoto(nullptr), 0);
}

TEST_F(ChangeAllWorkerTest, ASecondRunCannotStartWhileOneIsGoing)
{
    Add(Photo("a.jpg", 6, 6));
    Add(Photo("b.jpg", 6, 6));
    Format(2);
    host.reenter = &worker;
    EXPECT_EQ(worker.Run(0, 0, 1), kRunDone);
    // One refused attempt for each of the two progress reports. A nested run that did start would
    // disturb the reports checked below.
    EXPECT_EQ(host.nested, (std::vector<int> { kRunBusy, kRunBusy }));
    EXPECT_EQ(Names(out), (std::vector<std::string> { "a.png", "b.png" }));
    EXPECT_EQ(Outcomes(), (std::vector<O> { O::Written, O::Written })) << "the running batch's reports are kept";
}

TEST_F(ChangeAllWorkerTest, NameOnlyCopiesToAnotherFolderAndRecyclesTheSourceOnlyWhenAsked)
{
    struct Case {
        const char* name;
        int deleteSource;
        bool sourceKept;
    };
    const Case cases[] { { "delete source off", 0, true }, { "delete source on", 1, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made again on each pass, so that a case does not depend on whether the one before
        // removed its source.
        const fs::path a = Photo("a.jpg", 10, 10);
        // Clears the previous output; otherwise the second pass would meet an existing target and
        // the duplicate rules would come into play. Removing a missing file is not an error.
        fs::remove(out / "새 이름.jpg");
        worker.ClearItems();
        Add(a, u"새 이름.jpg");
        worker.Options().deleteSource = c.deleteSource;
        EXPECT_EQ(worker.Run(0, 1, 0), kRunDone);
        EXPECT_EQ(Outcomes(), std::vector<O> { O::Written });
        EXPECT_EQ(Inspect(out / "새 이름.jpg").width, 10);
        EXPECT_EQ(fs::exists(a), c.sourceKept);
    }
}

// Same folder, same format, no new name: with delete source off every existing photo is asked
// about (a "yes" changes nothing either); with it on nothing is asked.
TEST_F(ChangeAllWorkerTest, TargetsThatAreTheirOwnPhotosAreAskedAboutOnlyWithoutDeleteSource)
{
    const fs::path a = Photo("a.jpg", 10, 10);
    const fs::path b = Photo("b.jpg", 10, 10);
    worker.Options().destinationFolder = in.u16string() + u"/";
    Add(a);
    Add(b);
    struct Case {
        int deleteSource;
        std::vector<std::u16string> asked;
    };
    // Questions come in queue order, one for each photo. Both cases run the same two queued items,
    // as nothing is cleared between them.
    const Case cases[] { { 0, { a.u16string(), b.u16string() } }, { 1, {} } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleteSource);
        worker.Options().deleteSource = c.deleteSource;
        // Even with a "yes" both photos end as Unchanged, and the last check shows that switching
        // deletion on does not remove a photo that is its own target.
        host.replace = true;
        host.asked.clear();
        EXPECT_EQ(worker.Run(0, 0, 0), kRunDone);
        EXPECT_EQ(host.asked, c.asked);
        EXPECT_EQ(Outcomes(), (std::vector<O> { O::Unchanged, O::Unchanged }));
        EXPECT_EQ(Names(in), (std::vector<std::string> { "a.jpg", "b.jpg" }));
    }
}

#include <cstdlib>
namespace {

// A photo written whose source the trash will not take is reported as such, and its source stays.
TEST_F(ChangeAllWorkerTest, ASourceTheTrashRefusesIsKeptAndSaidSo)
{
    // The desktop trash lives in the Trash folder under this directory. The variable must be set,
    // or the blocking file below would have no known place to go.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(dataHome, nullptr);
    // A file where the trash folder belongs: nothing can be moved into it.
    glimmora::test::WriteFile(fs::path(dataHome) / "Trash", "not a folder");
    const fs::path a = Photo("a.png", 10, 10, kPng);
    Add(a);
    Format(1);
    worker.Options().deleteSource = 1;
    // The run counts as failed although the output exists, so a caller learns that a source was
    // left behind.
    EXPECT_EQ(worker.Run(0, 0, 1), kRunWriteFailures);
    EXPECT_EQ(Outcomes(), std::vector<O> { O::SourceKept });
    EXPECT_TRUE(fs::exists(a));
    EXPECT_EQ(Inspect(out / "a.jpg").width, 10) << "the photo itself was written";
    // A photo with outcome SourceKept is still listed among the written targets.
    ASSERT_EQ(worker.WrittenTargets().size(), 1u);
}

} // namespace
