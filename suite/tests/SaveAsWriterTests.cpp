/*
 * Runs the photo writer on real files under `root()` and checks what it reports against the disk,
 * the trash and the favourites database. A test makes sources with `Photo`, turns them into a
 * request, changes the fields it is about and passes it to SaveAll, whose result holds the code,
 * the counts and the failed paths. Questions, progress and the cloud drive reach the writer as
 * callbacks in `Services`, so tests answer them with lambdas or `FakeCloud`; an empty `Services`
 * leaves them out. Separate tests cover the format and depth rules and the upload listener.
 */
#include "PhotoFiles.h"
#include "suite/db/FavoriteDb.h"
#include "suite/saveas/CSaveAsFileSendListener.h"
#include "suite/saveas/SaveAsFormats.h"
#include "suite/saveas/SaveAsWriter.h"

#include "ExifFiles.h"
#include "LocalDbTestSupport.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "synchapi.h"
#include "winerror.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <unistd.h>

using namespace suite;

using namespace content;

namespace fs = std::filesystem;
using namespace phototest;
using saveas::Destination;
using saveas::Duplicates;

namespace {

std::u16string W(const fs::path& p)
{
    return win32::FromUtf8(p.string());
}

// Reads the file unchanged, without newline translation. A file that cannot be opened gives an
// empty string, so a comparison with known content fails instead of throwing.
std::string Bytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a decoded file turned out to be. A file that does not decode keeps `ok` false and
// everything else zero.
struct Loaded {
    bool ok { false };
    int width { 0 }, height { 0 }, format { 0 };
    COLORREF left {}, right {};
};

Loaded Load(const fs::path& p)
{
    Loaded l;
    CZPLeadBitmap b;
    if (!b.LoadFile(W(p).c_str(), 1))
        return l;
    l.ok = true;
    l.width = b.GetWidth();
    l.height = b.GetHeight();
    l.format = b.GetFileFormat();
    // Samples are taken at mid-height, 2 pixels in from each side: (2, 15) and (37, 15) for a
    // photo of 40 by 30. That keeps them away from the middle, where lossy compression could mix
    // the left and right colours.
    b.GetDisplayPixel(2, l.height / 2, &l.left);
    b.GetDisplayPixel(l.width - 3, l.height / 2, &l.right);
    return l;
}

class SaveAsWriterTest : public LocalDbTest {
protected:
    fs::path Dir(const std::string& name) const { return root() / "사진" / name; }
    // The extension in `name` does not choose the encoding. A JPEG has to be asked for with format
    // 10; without it the photo is written as PNG, format 75.
    fs::path Photo(const std::string& folder, const std::string& name, COLORREF left = kRed, COLORREF right = kBlue,
        int format = 75)
    {
        fs::path p = Dir(folder) / name;
        WritePhoto(p, 40, 30, left, right, format, 24, format == 10 ? 2 : 0);
        return p;
    }
    // Starts from a simple run: PNG, that format's own depth, replacing whatever is there, and the
    // destination left at its default, beside each photo. `formatIndex` is a row of
    // kSaveAsFormats, not a format id, and it indexes the table directly, so it must be in range.
    saveas::Request Request(std::vector<fs::path> photos, int formatIndex = 1)
    {
        saveas::Request r;
        for (auto& p : photos)
            r.photos.push_back(W(p));
        r.formatIndex = formatIndex;
        r.bits = kSaveAsFormats[formatIndex].defaultBits;
        r.duplicates = Duplicates::Overwrite;
        return r;
    }
    fs::path TrashFiles() const { return m_env.dataHome() / "Trash" / "files"; }
};

TEST(SaveAsFormatRules, ExtensionsBitsAndQuality)
{
    // Only the part after the last dot of the last path component counts, in upper or lower case.
    // So `b.png.txt` and `dir.png/file` give 0, as does `.png`, where nothing stands before the
    // dot.
    struct Case {
        const char16_t* name;
        int format;
    } names[] = {
        { u"/a/b.JPG", 10 },
        { u"b.jpeg", 10 },
        { u"b.Png", 75 },
        { u"b.bmp", 6 },
        { u"b.gif", 2 },
        { u"b.tif", 3 },
        { u"b.TIFF", 3 },
        { u"b.pcx", 1 },
        { u"noext", 0 },
        { u".png", 0 },
        { u"dir.png/file", 0 },
        { u"b.webp", 0 },
        { u"b.png.txt", 0 },
    };
    for (const auto& c : names)
        EXPECT_EQ(saveas::FormatIdForName(c.name), c.format) << win32::ToUtf8(c.name);

    EXPECT_EQ(saveas::BitsForFormat(2, 24), 8);
    EXPECT_EQ(saveas::BitsForFormat(6, 16), 24);
    EXPECT_EQ(saveas::BitsForFormat(6, 8), 8);
    EXPECT_EQ(saveas::BitsForFormat(75, 32), 32);
    // JPEG factors run against quality: quality 0 gives factor 255, and one more than the factor
    // for 90 already falls below 90. PNG turns 100 into 9, while BMP gives 0.
    EXPECT_EQ(LtJpegQualityFromFactor(saveas::KitQuality(10, 100)), 100);
    EXPECT_EQ(saveas::KitQuality(10, 0), 255);
    EXPECT_EQ(LtJpegQualityFromFactor(saveas::KitQuality(10, 90)), 90) << "the factor keeps the quality asked for";
    EXPECT_LT(LtJpegQualityFromFactor(saveas::KitQuality(10, 90) + 1), 90) << "and is the smallest file that does";
    EXPECT_EQ(saveas::KitQuality(75, 100), 9);
    EXPECT_EQ(saveas::KitQuality(6, 100), 0);
}

TEST_F(SaveAsWriterTest, EveryFormatRoundTrips)
{
    struct Case {
        const char* name;
        int formatIndex;
        int bits;
        int tolerance;
    } cases[] = {
        { "JPG", 0, 24, 60 },
        { "PNG 32", 1, 32, 0 },
        { "PNG 8", 1, 8, 0 },
        { "BMP 24", 2, 24, 0 },
        { "BMP 16 written at 24", 2, 16, 0 },
        { "BMP 8", 2, 8, 0 },
        { "GIF 8, colours reduced", 3, 8, 0 },
        { "TIF 24", 4, 24, 0 },
        { "TIF 8", 4, 8, 0 },
    };
    fs::path source = Photo("a", "원본.png");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = Request({ source }, c.formatIndex);
        request.bits = c.bits;
        request.destination = Destination::ChosenFolder;
        // A folder for each case, since several would otherwise write the same name, such as
        // 원본.png for both PNG rows. None exists beforehand; the writer has to make it.
        request.chosenFolder = W(root() / "out" / c.name);
        saveas::Writer writer({});
        auto result = writer.SaveAll(request);
        EXPECT_EQ(result.code, saveas::kSaved);
        EXPECT_EQ(result.saved, 1);
        EXPECT_TRUE(result.failed.empty());
        fs::path target = root() / "out" / c.name / ("원본" + win32::ToUtf8(kSaveAsFormats[c.formatIndex].extension));
        Loaded l = Load(target);
        ASSERT_TRUE(l.ok);
        // A JPEG read back with id 21 instead of 10 is accepted as JPEG too.
        EXPECT_EQ(l.format == 21 ? 10 : l.format, kSaveAsFormats[c.formatIndex].formatId);
        EXPECT_EQ(l.width, 40);
        EXPECT_EQ(l.height, 30);
        EXPECT_TRUE(Near(l.left, kRed, c.tolerance + 10));
        EXPECT_TRUE(Near(l.right, kBlue, c.tolerance + 10));
    }
    EXPECT_TRUE(fs::exists(source)) << "the source stays";
}

TEST_F(SaveAsWriterTest, DestinationsPerPhotoPrefixAndProgress)
{
    fs::path a = Photo("봄", "a.jpg", kRed, kRed, 10);
    fs::path b = Photo("여름", "b.png");
    auto request = Request({ a, b }, 1);
    request.addPrefix = true;
    request.prefix = u"new_";
    std::vector<std::pair<int, int>> steps;
    saveas::Services services;
    services.progress = [&](int n, int total) { steps.push_back({ n, total }); };
    saveas::Writer writer(services);
    auto result = writer.SaveAll(request);
    EXPECT_EQ(result.code, saveas::kSaved);
    EXPECT_EQ(result.saved, 2);
    EXPECT_TRUE(fs::exists(Dir("봄") / "new_a.png")) << "each photo beside itself";
    EXPECT_TRUE(fs::exists(Dir("여름") / "new_b.png"));
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>> { { 1, 2 }, { 2, 2 } }));

    // The same request is used again, so each block changes only what differs. `subFolder` keeps
    // its value in the last run, where the chosen folder decides and it has no effect.
    request.addPrefix = false;
    request.destination = Destination::SubFolder;
    request.subFolder = u"변환/png";
    EXPECT_EQ(saveas::Writer({}).SaveAll(request).saved, 2);
    EXPECT_TRUE(fs::exists(Dir("봄") / "변환/png/a.png"));
    EXPECT_TRUE(fs::exists(Dir("여름") / "변환/png/b.png"));

    request.destination = Destination::ChosenFolder;
    request.chosenFolder = W(root() / "모음");
    EXPECT_EQ(saveas::Writer({}).SaveAll(request).saved, 2);
    EXPECT_TRUE(fs::exists(root() / "모음" / "a.png"));
    EXPECT_TRUE(fs::exists(root() / "모음" / "b.png"));
}

TEST_F(SaveAsWriterTest, SavingOntoItselfKeepsTheOriginalInTheTrash)
{
    fs::path a = Photo("a", "a.jpg", kRed, kRed, 10);
    const std::string before = Bytes(a);
    // Saving a JPEG as JPEG beside itself makes source and target the same path, so the original
    // is set aside under a temporary name. This file occupies number 00, so the writer must move
    // on to 01, and that is the name the original bears in the trash.
    std::ofstream(Dir("a") / "a.jpg_origin_temp00.jpg") << "taken";
    {
        // The inner scope closes this database before the writer runs; the one opened at the end
        // then reads what is really stored.
        FavoriteDb favorites;
        FavoriteRecord record;
        record.path = W(a);
        record.important = 4;
        record.memo = u"바다";
        ASSERT_TRUE(favorites.Save(record));
    }
    auto request = Request({ a }, 0);
    request.quality = 40;
    auto result = saveas::Writer({}).SaveAll(request);
    EXPECT_EQ(result.saved, 1);
    EXPECT_NE(Bytes(a), before) << "written anew at another quality";
    EXPECT_TRUE(Load(a).ok);
    EXPECT_EQ(Bytes(Dir("a") / "a.jpg_origin_temp00.jpg"), "taken") << "a name in use is left alone";
    EXPECT_FALSE(fs::exists(Dir("a") / "a.jpg_origin_temp01.jpg"));
    EXPECT_EQ(Bytes(TrashFiles() / "a.jpg_origin_temp01.jpg"), before) << "the original went to the trash";
    FavoriteDb favorites;
    auto record = favorites.Get(W(a));
    EXPECT_EQ(record.important, 4);
    EXPECT_EQ(record.memo, u"바다");
}

TEST_F(SaveAsWriterTest, TheFavouritesRecordFollowsToTheNewName)
{
    fs::path marked = Photo("a", "marked.jpg", kRed, kRed, 10);
    fs::path plain = Photo("a", "plain.jpg", kRed, kRed, 10);
    {
        FavoriteDb favorites;
        // The fields are path, important, tag and memo, in that order. The record is copied to the
        // target's path, not moved, so the source's own is still there afterwards.
        ASSERT_TRUE(favorites.Save({ W(marked), 3, u"여행", u"바다" }));
    }
    auto result = saveas::Writer({}).SaveAll(Request({ marked, plain }, 1));
    EXPECT_EQ(result.saved, 2);
    FavoriteDb favorites;
    const FavoriteRecord copied = favorites.Get(W(Dir("a") / "marked.png"));
    EXPECT_EQ(copied.path, W(Dir("a") / "marked.png"));
    EXPECT_EQ(copied.important, 3);
    EXPECT_EQ(copied.tag, u"여행");
    EXPECT_EQ(copied.memo, u"바다");
    EXPECT_EQ(favorites.Get(W(marked)).important, 3) << "the source keeps its own";
    // A source without a record gives its new file an empty one.
    EXPECT_TRUE(favorites.Exists(W(Dir("a") / "plain.png")));
    EXPECT_EQ(favorites.Get(W(Dir("a") / "plain.png")).important, 0);
}

// The digits in the name run from 00 to 99. With 99 names taken the last one is still returned;
// with all hundred taken the result is an empty string, which a caller has to check for before
// using it as a path.
TEST_F(SaveAsWriterTest, OriginTempNamesRunOutAfterAHundred)
{
    fs::path a = Dir("a") / "a";
    fs::create_directories(a.parent_path());
    for (int n = 0; n < 99; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "a_origin_temp%02d.jpg", n);
        std::ofstream(Dir("a") / name) << "x";
    }
    EXPECT_EQ(saveas::OriginTempName(W(a)), W(Dir("a") / "a_origin_temp99.jpg")) << "no extension: .jpg";
    std::ofstream(Dir("a") / "a_origin_temp99.jpg") << "x";
    EXPECT_EQ(saveas::OriginTempName(W(a)), u"");
}

TEST_F(SaveAsWriterTest, ExistingTargetsByDuplicateMode)
{
    fs::path a = Photo("a", "a.jpg", kRed, kRed, 10);
    fs::path b = Photo("a", "b.jpg", kRed, kRed, 10);
    // Plain text under the target names, so the bytes alone tell whether a target was replaced.
    std::ofstream(Dir("a") / "a.png") << "old a";
    std::ofstream(Dir("a") / "b.png") << "old b";

    auto request = Request({ a, b }, 1);
    request.duplicates = Duplicates::Skip;
    auto result = saveas::Writer({}).SaveAll(request);
    EXPECT_EQ(result.code, saveas::kNothingProcessed);
    EXPECT_EQ(result.skipped, 2);
    EXPECT_EQ(Bytes(Dir("a") / "a.png"), "old a");

    request.duplicates = Duplicates::Ask;
    std::vector<std::u16string> asked;
    saveas::Services services;
    // Gets the target's path, once for each target that exists; true means replace. Here a.png is
    // refused and b.png allowed, which gives one skipped and one saved.
    services.askOverwrite = [&](const std::u16string& t) {
        asked.push_back(t);
        return t.find(u"b.png") != std::u16string::npos;
    };
    saveas::Writer answering(services);
    result = answering.SaveAll(request);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(result.saved, 1);
    EXPECT_EQ(result.skipped, 1);
    EXPECT_EQ(Bytes(Dir("a") / "a.png"), "old a") << "No keeps the file";
    EXPECT_TRUE(Load(Dir("a") / "b.png").ok) << "Yes replaces it";

    // Still in Ask mode but without a callback: the writer takes that as No for both, including
    // the b.png it has just written.
    result = saveas::Writer({}).SaveAll(request);
    EXPECT_EQ(result.skipped, 2) << "nobody to ask: nothing replaced";
}

TEST_F(SaveAsWriterTest, TwoPhotosOfARunNeverShareATarget)
{
    // Both names become z/a.png. The first photo in the list gets it and the second is reported as
    // failed, even though the request allows overwriting: that mode does not extend to a file
    // written by the same run.
    fs::path a = Photo("x", "a.jpg", kRed, kRed, 10);
    fs::path b = Photo("y", "a.png", kBlue, kBlue);
    auto request = Request({ a, b }, 1);
    request.destination = Destination::ChosenFolder;
    request.chosenFolder = W(root() / "z");
    auto result = saveas::Writer({}).SaveAll(request);
    EXPECT_EQ(result.saved, 1);
    ASSERT_EQ(result.failed.size(), 1u);
    EXPECT_EQ(result.failed[0], W(b));
    EXPECT_TRUE(Near(Load(root() / "z" / "a.png").left, kRed, 10));
}

TEST_F(SaveAsWriterTest, FailuresAreCountedAndSourcesKept)
{
    fs::path good = Photo("a", "good.png");
    fs::path broken = Dir("a") / "broken.jpg";
    std::ofstream(broken) << "not a photo";
    // A chosen folder that cannot be made: a file stands in its way.
    std::ofstream(root() / "blocked") << "file";
    auto request = Request({ good, broken }, 0);
    request.destination = Destination::ChosenFolder;
    request.chosenFolder = W(root() / "blocked" / "out");
    auto result = saveas::Writer({}).SaveAll(request);
    // The code says that the run went through, not that a file was saved; whoever reads it must
    // look at `saved` and `failed` too.
    EXPECT_EQ(result.code, saveas::kSaved);
    EXPECT_EQ(result.saved, 0);
    EXPECT_EQ(result.failed.size(), 2u);

    // A name the file system refuses (over 255 bytes) after passing the 260-character rule.
    request.destination = Destination::OwnFolder;
    request.addPrefix = true;
    // Each of these characters takes three bytes in UTF-8, so the prefix is 270 bytes but only 90
    // characters.
    request.prefix = std::u16string(90, u'가');
    result = saveas::Writer({}).SaveAll(request);
    EXPECT_EQ(result.saved, 0);
    EXPECT_EQ(result.failed.size(), 2u);
    EXPECT_EQ(Bytes(broken), "not a photo");
    EXPECT_TRUE(Load(good).ok);
    // Nothing may be left over from the failed attempts, a half-written file under a temporary
    // name included.
    for (auto& e : fs::directory_iterator(Dir("a")))
        EXPECT_TRUE(e.path().filename() == "good.png" || e.path().filename() == "broken.jpg") << e.path();
}

TEST_F(SaveAsWriterTest, ReadOnlyFolderFailsWithoutTouchingTheSource)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    fs::path a = Photo("ro", "a.png");
    const std::string before = Bytes(a);
    // Read and execute let the photo be found and opened while creating a file is refused. The
    // photo has to be written before this.
    fs::permissions(Dir("ro"), fs::perms::owner_read | fs::perms::owner_exec);
    auto result = saveas::Writer({}).SaveAll(Request({ a }, 0));
    // Given back right after the run; otherwise the folder's content could not be deleted.
    fs::permissions(Dir("ro"), fs::perms::owner_all);
    EXPECT_EQ(result.failed.size(), 1u);
    EXPECT_EQ(Bytes(a), before);
}

TEST_F(SaveAsWriterTest, BadNamesStopTheRunBeforeAnythingIsWritten)
{
    fs::path a = Photo("a", "a.png");
    // CheckNames gives the exact reason, while SaveAll folds each of these into kNoFolder.
    // `x/../../y` is refused because its second `..` leaves the photo's folder: into x, back to
    // the start, then above it.
    struct Case {
        const char* name;
        Destination destination;
        std::u16string sub, chosen, prefix;
        saveas::NameProblem problem;
    } cases[] = {
        { "prefix with a separator", Destination::OwnFolder, u"", u"", u"../x", saveas::NameProblem::BadPrefix },
        { "prefix with a control character", Destination::OwnFolder, u"", u"", u"a\nb",
            saveas::NameProblem::BadPrefix },
        { "sub-folder climbing out", Destination::SubFolder, u"x/../../y", u"", u"",
            saveas::NameProblem::BadSubFolder },
        { "absolute sub-folder", Destination::SubFolder, u"/tmp", u"", u"", saveas::NameProblem::BadSubFolder },
        { "empty sub-folder", Destination::SubFolder, u"", u"", u"", saveas::NameProblem::BadSubFolder },
        { "relative chosen folder", Destination::ChosenFolder, u"", u"rel", u"", saveas::NameProblem::BadChosenFolder },
        { "over 260 characters", Destination::OwnFolder, u"", u"", std::u16string(250, u'a'),
            saveas::NameProblem::TooLong },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = Request({ a }, 1);
        request.destination = c.destination;
        request.subFolder = c.sub;
        request.chosenFolder = c.chosen;
        // An empty prefix switches the option off, so the folder cases are judged on the folder
        // alone.
        request.addPrefix = !c.prefix.empty();
        request.prefix = c.prefix;
        EXPECT_EQ(saveas::CheckNames(request), c.problem);
        EXPECT_EQ(saveas::Writer({}).SaveAll(request).code, saveas::kNoFolder);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir("a")), {}), 1) << "nothing was written";
    EXPECT_EQ(saveas::Writer({}).SaveAll(Request({}, 1)).code, saveas::kNoPhotos);
}

TEST_F(SaveAsWriterTest, ExifGoesWithTheNewFileAndOrientationBecomesUpright)
{
    fs::path a = Dir("a") / "turned.jpg";
    WritePhoto(a, 40, 30, kRed, kBlue, 10, 24, 2);
    // Orientation 6 asks a viewer for a quarter turn. The writer turns the pixels instead, so 40
    // by 30 becomes 30 by 40, and the tag must become 1, or viewers would turn the picture a
    // second time. The camera make and the date are carried over unchanged.
    glimmora::test::WriteExif(a,
        { { "Exif.Image.Orientation", "6" }, { "Exif.Image.Make", "Velora" },
            { "Exif.Photo.DateTimeOriginal", "2026:07:01 10:00:00" } });
    auto request = Request({ a }, 0);
    request.destination = Destination::SubFolder;
    request.subFolder = u"out";
    ASSERT_EQ(saveas::Writer({}).SaveAll(request).saved, 1);
    fs::path t = Dir("a") / "out" / "turned.jpg";
    EXPECT_EQ(glimmora::test::ReadExif(t, "Exif.Image.Orientation"), "1");
    EXPECT_EQ(glimmora::test::ReadExif(t, "Exif.Image.Make"), "Velora");
    EXPECT_EQ(glimmora::test::ReadExif(t, "Exif.Photo.DateTimeOriginal"), "2026:07:01 10:00:00");
    Loaded l = Load(t);
    EXPECT_EQ(l.width, 30) << "written upright";
    EXPECT_EQ(l.height, 40);
}

// The cloud drive as the writer sees it: photos under "/cache/" are drive photos whose
// full-size file is "<path>.org"; the write-back and the upload answer as told.
struct FakeCloud {
    std::map<std::u16string, saveas::InPlace> writes; // by full-size path; Written when absent
    bool signedIn { true };
    bool uploadQueues { true };
    std::vector<std::u16string> written, uploaded;

    // The lambdas hold a pointer to this object, so it must outlive the writer they are given to.
    // Being signed out shows as an empty full-size path.
    saveas::Services Services()
    {
        saveas::Services services;
        services.isCloudPhoto = [](const std::u16string& p) { return p.find(u"/cache/") != std::u16string::npos; };
        services.cloudFullSizePath = [this](const std::u16string& p) {
            return signedIn ? p + u".org" : std::u16string();
        };
        services.saveSurfaceInPlace = [this](const std::u16string& full) {
            // Noted before the answer is looked up, so failed and not-open attempts are listed
            // too.
            written.push_back(full);
            const auto found = writes.find(full);
            return found == writes.end() ? saveas::InPlace::Written : found->second;
        };
        services.uploadCloudPhoto = [this](const std::u16string& full) {
            uploaded.push_back(full);
            return uploadQueues;
        };
        return services;
    }
};

TEST_F(SaveAsWriterTest, CloudPhotosAreWrittenBackThenUploadedAndARunOfThemAloneSucceeds)
{
    FakeCloud cloud;
    const std::u16string a = W(root() / "cache" / "a.jpg"), bad = W(root() / "cache" / "bad.jpg"),
                         closed = W(root() / "cache" / "closed.jpg");
    // The answers are keyed by the full-size path, the one the write-back is called with, while
    // `failed` names the photo as it was requested.
    cloud.writes[bad + u".org"] = saveas::InPlace::Failed;
    cloud.writes[closed + u".org"] = saveas::InPlace::NotOpen;
    auto request = Request({ root() / "cache" / "a.jpg", root() / "cache" / "bad.jpg", root() / "cache" / "closed.jpg" }, 1);
    auto result = saveas::Writer(cloud.Services()).SaveAll(request);
    // One photo in each state: a.jpg is written back and uploaded, bad.jpg fails and closed.jpg is
    // skipped. The code is still kSaved, though no new file was made.
    EXPECT_EQ(result.code, saveas::kSaved);
    EXPECT_EQ(result.cloud, 1);
    EXPECT_EQ(result.skipped, 1) << "a photo not open has nothing to write back";
    EXPECT_EQ(result.failed, std::vector<std::u16string> { bad }) << "a write-back that failed is reported";
    EXPECT_EQ(cloud.written, (std::vector<std::u16string> { a + u".org", bad + u".org", closed + u".org" }));
    // Only the file that holds the edits goes up: never the cache's older copy.
    EXPECT_EQ(cloud.uploaded, std::vector<std::u16string> { a + u".org" });
    EXPECT_EQ(result.uploaded, cloud.uploaded);
    EXPECT_TRUE(result.written.empty()) << "no new file beside a cloud photo";
    EXPECT_FALSE(fs::exists(root() / "cache")) << "nothing converted into the cache";
}

TEST_F(SaveAsWriterTest, WithoutTheDriveACloudPhotoIsNeitherWrittenNorUploadedNorClaimed)
{
    // `written` counts the write-backs attempted. It is 1 only when the drive refuses the upload:
    // by then the photo has been written back, yet it is still reported as failed.
    struct Case {
        const char* name;
        bool signedIn;
        bool uploadQueues;
        bool withHooks;
        size_t written;
    };
    const Case cases[] = {
        { "signed out", false, true, true, 0 },
        { "no drive hooks", true, true, false, 0 },
        // Written, but the drive took nothing: not reported as saved.
        { "upload not queued", true, false, true, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCloud cloud;
        cloud.signedIn = c.signedIn;
        cloud.uploadQueues = c.uploadQueues;
        saveas::Services services = cloud.Services();
        // Only the two acting callbacks are removed. The photo is still recognised as a cloud
        // photo, so it fails instead of being converted like a local file.
        if (!c.withHooks) {
            services.saveSurfaceInPlace = nullptr;
            services.uploadCloudPhoto = nullptr;
        }
        const auto result = saveas::Writer(services).SaveAll(Request({ root() / "cache" / "a.jpg" }, 1));
        EXPECT_EQ(result.cloud, 0);
        EXPECT_TRUE(result.uploaded.empty());
        EXPECT_EQ(result.failed, std::vector<std::u16string> { W(root() / "cache" / "a.jpg") });
        EXPECT_EQ(cloud.written.size(), c.written);
        EXPECT_FALSE(fs::exists(root() / "cache"));
    }
}

TEST(SaveAsFileSendListener, TheEndsOfAnUploadSignalAndRefreshTheCachedPhotoOtherCodesDoNothing)
{
    struct Case {
        int code;
        bool ends;
    };
    // 1, 2 and -1 end an upload. The neighbours 0, 3 and -2 show that the rule is neither a range
    // nor a matter of sign.
    const Case cases[] = { { 1, true }, { 2, true }, { -1, true }, { 0, false }, { 3, false }, { -2, false },
        { 5, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // New for each case, because an event set by one code could still be set for the next.
        CSaveAsFileSendListener listener;
        std::vector<std::u16string> refreshed;
        listener.SetRefresh([&](const std::u16string& path) { refreshed.push_back(path); });
        ASSERT_NE(listener.UploadEvent(), nullptr);
        // A timeout of 0 only asks for the state, without waiting: WAIT_TIMEOUT means not set yet.
        EXPECT_EQ(WaitForSingleObject(listener.UploadEvent(), 0), WAIT_TIMEOUT);
        listener.OnSendResult(c.code, u"/m/Org/Stovia/a.jpg");
        EXPECT_EQ(WaitForSingleObject(listener.UploadEvent(), 0), c.ends ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
        EXPECT_EQ(listener.EndsHeard(), c.ends ? 1 : 0);
        EXPECT_EQ(refreshed,
            c.ends ? std::vector<std::u16string> { u"/m/Org/Stovia/a.jpg" } : std::vector<std::u16string> {});
    }
    // Without a refresh an end still signals.
    CSaveAsFileSendListener bare;
    bare.OnSendResult(2, u"/m/Org/Stovia/a.jpg");
    EXPECT_EQ(WaitForSingleObject(bare.UploadEvent(), 0), WAIT_OBJECT_0);
}

} // namespace

namespace {

// The depths each format is written with, whatever depth was asked for.
TEST(SaveAsDepths, EachFormatWritesTheDepthsItCan)
{
    struct Case {
        int formatId;
        int asked;
        int written;
    };
    // Depths are matched exactly, not rounded: JPEG keeps 8 but turns both 7 and 9 into 24. GIF
    // comes down to 8 when asked for 24, and keeps 4.
    const Case cases[] = {
        { 10, 8, 8 }, // JPEG: grey
        { 10, 24, 24 },
        { 10, 7, 24 },
        { 10, 9, 24 },
        { 10, 32, 24 },
        { 2, 24, 8 }, // GIF
        { 2, 4, 4 },
        { 6, 16, 24 }, // BMP
        { 6, 8, 8 },
        { 75, 32, 32 }, // PNG as asked
    };
    for (const Case& c : cases)
        EXPECT_EQ(saveas::BitsForFormat(c.formatId, c.asked), c.written) << c.formatId << " " << c.asked;
}

} // namespace
