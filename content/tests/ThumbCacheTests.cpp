/*
 * Drives the thumbnail cache through whole cycles on real files: open an index, find or make a
 * folder in it, load the folder, change its maps, save the folder, then save the index. The
 * fixture keeps only paths, so one step's result reaches the next through the disk. Plain numbers
 * stand for the layout: an index is a 564-byte appendix followed by 1616-byte folder records, and
 * a data file is a run of thumbnail records, each a 548-byte header, 20 bytes and the image. Many
 * tests damage or hand-write those bytes, then check what loads and what the next save writes.
 */
#include "content/thumbcache/ThumbCacheIndex.h"

#include "TempEnv.h"
#include "common/log/DebugLog.h"
#include "HeapPeak.h"
#include "ThumbCacheBytes.h"

#include "winutf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace common;

using namespace content;

namespace {

namespace fs = std::filesystem;
using namespace thumbcache_test;
using glimmora::test::ReadFile;
using glimmora::test::WriteFile;

// Goes through UTF-8 because the cache takes its paths as UTF-16 strings, while std::filesystem
// hands out narrow ones here.
std::u16string W(const fs::path& path)
{
    return win32::FromUtf8(path.string());
}

// The process's resident memory, heap or mapped.
size_t ResidentBytes()
{
    // The first two numbers in statm are counts of pages, total and resident, so the second times
    // the page size gives bytes. If the read fails the zeros stay and the result is 0.
    std::ifstream statm("/proc/self/statm");
    size_t total = 0, resident = 0;
    statm >> total >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Copies the image out of the record, so the result compares directly with a Pattern and stays
// valid when the record goes away.
std::vector<uint8_t> ImageOf(const CThumbnailDataObj& record)
{
    return std::vector<uint8_t>(record.GetImageBytes(), record.GetImageBytes() + record.GetImageByteCount());
}

// A data file's records, in order of their bytes: the order of a save is not kept.
std::vector<std::string> RecordsOf(const std::string& file)
{
    std::vector<std::string> records;
    // The condition only guarantees a whole header before the length is read; the records
    // themselves must be whole, with lengths that are not negative. Two records of 668 bytes are
    // cut at 0 and 668, and the loop ends at 1336 because no further header fits.
    for (size_t at = 0; at + 548 <= file.size();) {
        int32_t length = 0;
        // The length at byte 24 of a header counts what follows the 548 header bytes, so for a
        // current record it is 20 plus the image. It is copied with memcpy because a record may
        // start at an address not aligned for an int32_t.
        std::memcpy(&length, file.data() + at + 24, sizeof length);
        records.push_back(file.substr(at, 548 + static_cast<size_t>(length)));
        at += 548 + static_cast<size_t>(length);
    }
    // Sorting both sides of a comparison makes it independent of the order in which a save wrote
    // the records.
    std::sort(records.begin(), records.end());
    return records;
}

// Builds a record whose image is fully determined by its size and seed, so a test can recompute
// the expected bytes later instead of keeping them. On disk such a record takes 568 + `bytes`
// bytes, which is where sizes such as 578, 608 and 668 in the tests come from.
std::unique_ptr<CThumbnailDataObj> Thumb(const std::u16string& name, size_t bytes, uint8_t seed = 1)
{
    const std::vector<uint8_t> image = Pattern(bytes, seed);
    return std::make_unique<CThumbnailDataObj>(name, image.data(), static_cast<int32_t>(image.size()));
}

// Gives each test an index path inside its own temporary folder. No index file exists at first, so
// the first open in a test starts from nothing. Tests that loop over cases delete and recreate
// m_dir themselves, because SetUp runs once per test and not once per case.
class ThumbCache : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        m_dir = tempDir() / "data";
        fs::create_directories(m_dir);
        m_indexFile = m_dir / "zp_cache.idx";
        m_indexPath = W(m_indexFile);
        // The index works out this same folder from its own path, as the first test checks through
        // cacheDir; a change of the name there has to be followed here.
        m_cacheDir = m_dir / "cache";
    }

    // Opens, fills one folder through `fill`, saves the folder and the index.
    void SaveFolder(
        const std::u16string& folderPath, const std::function<void(ThumbCacheFolder&)>& fill, DWORD useTime = 1)
    {
        ThumbCacheIndex index;
        // A failed ASSERT returns from this helper only, not from the test that called it. The
        // failure is recorded, but the calling test goes on with whatever is on disk.
        ASSERT_TRUE(ThumbCacheIndexOpen(index, m_indexPath.c_str()));
        ThumbCacheFolder* folder = ThumbCacheIndexGetFolder(index, folderPath.c_str());
        // Loading first puts the thumbnails of earlier calls into the maps, so `fill` can remove
        // or rename them and the save writes them back along with the new ones.
        ASSERT_TRUE(folder->Load());
        fill(*folder);
        folder->SetUseTime(useTime, 0);
        // The folder is saved before the index because the index stores the folder's counts, byte
        // totals and data file names, and these must be the ones that belong to the files just
        // written. The use time is set before both, so that it reaches the index too.
        EXPECT_TRUE(folder->Save());
        ASSERT_TRUE(ThumbCacheIndexSave(index));
    }

    // Returns the path of the folder's large data file as the index records it. The folder must be
    // in the index, since the pointer found is used without a check.
    fs::path Large(ThumbCacheIndex& index, const std::u16string& folderPath)
    {
        return win32::ToUtf8(ThumbCacheIndexFindFolder(index, folderPath.c_str())->Record().GetLargeFile());
    }

    fs::path m_dir;
    // The same path as m_indexPath, kept in both forms: this one for the file system calls of the
    // tests, the other for the cache.
    fs::path m_indexFile;
    fs::path m_cacheDir;
    std::u16string m_indexPath;
};

TEST_F(ThumbCache, IndexSizesThatOpenAndThoseThatAreReplaced)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The bytes of an index without folders, 564 in all. It is both the first input and the result
    // expected from each case after a save.
    const std::string appendix = AppendixBytes(m_indexPath, 0, 0, 0).String();
    // None of these holds a folder: 1000 bytes are too few for a 1616-byte record, and an appendix
    // of kind 6 is not accepted as it stands. Opening still succeeds in each case with an empty
    // index, so a bad index costs the cached thumbnails but never blocks the cache.
    const std::vector<Case> cases {
        { "appendix only", appendix },
        { "empty file", "" },
        { "appendix and 1000 bytes", appendix + std::string(1000, '\1') },
        { "appendix of kind 6", AppendixBytes(m_indexPath, 0, 0, 0, 6).String() },
    };
    for (const Case& c : cases) {
        WriteFile(m_indexFile, c.bytes);
        ThumbCacheIndex index;
        EXPECT_TRUE(ThumbCacheIndexOpen(index, m_indexPath.c_str())) << c.name;
        EXPECT_EQ(ThumbCacheIndexGetFolderCount(index), 0) << c.name;
        EXPECT_EQ(ThumbCacheIndexGetTotalBytes(index), 0) << c.name;
        EXPECT_EQ(index.cacheDir, W(m_dir) + u"/cache/");
        ASSERT_TRUE(ThumbCacheIndexSave(index)) << c.name;
        EXPECT_EQ(ReadFile(m_indexFile), appendix) << c.name << ": rewritten as a valid empty index";
    }
}

TEST_F(ThumbCache, SavedFolderMatchesTheDocumentedFiles)
{
    const std::u16string photos = u"/home/u/Pictures";
    SaveFolder(
        photos,
        [](ThumbCacheFolder& folder) {
            auto record = Thumb(u"a.jpg", 1000);
            record->SetSourceTime(5, 6);
            EXPECT_TRUE(folder.AddLarge(record));
            // A successful add moves the record out of the caller's pointer. A later add through
            // the same pointer needs a new record first.
            EXPECT_FALSE(record) << "taken";
            // The same name as the large thumbnail is accepted, because the large and the small
            // side are separate maps with separate files.
            auto small = Thumb(u"a.jpg", 200);
            EXPECT_TRUE(folder.AddSmall(small));
        },
        0x1234);

    ThumbCacheIndex index;
    ASSERT_TRUE(ThumbCacheIndexOpen(index, m_indexPath.c_str()));
    ThumbCacheFolder* folder = ThumbCacheIndexFindFolder(index, photos.c_str());
    ASSERT_TRUE(folder);
    const CFolderDataObj& record = folder->Record();
    const fs::path large = win32::ToUtf8(record.GetLargeFile());
    const fs::path small = win32::ToUtf8(record.GetSmallFile());
    EXPECT_EQ(large.parent_path(), m_cacheDir);
    // 1568 is 548 + 20 + 1000 for the large image, and 768 is 548 + 20 + 200 for the small one.
    EXPECT_EQ(fs::file_size(large), 1568u);
    EXPECT_EQ(fs::file_size(small), 768u);

    // The index, byte by byte.
    Header h;
    h.path = photos;
    h.useLow = 0x1234;
    // The appendix sums up the records after it: 1 folder, 2 thumbnails and 1568 + 768 = 2336
    // bytes. The folder record then repeats count and bytes for each side, along with the two file
    // names, which are taken from the opened record because the cache chooses them.
    const std::string expected = AppendixBytes(m_indexPath, 1, 2, 1568 + 768).String()
        + FolderBytes(h, { 1, 1, 1568, 1, 768, record.GetLargeFile(), record.GetSmallFile() }).String();
    EXPECT_EQ(ReadFile(m_indexFile), expected);
    EXPECT_EQ(ThumbCacheIndexGetTotalBytes(index), 1568 + 768);

    // The large data file holds exactly the one record.
    Header th;
    th.path = u"a.jpg";
    th.sourceLow = 5;
    th.sourceHigh = 6;
    // The source time set on the record before the add must come back in the header, since that is
    // what later tells whether the cached image still fits its source.
    EXPECT_EQ(ReadFile(large), ThumbnailBytes(th, {}, Pattern(1000, 1)).String());

    ASSERT_TRUE(folder->Load());
    // The file agrees with what the index lists, so loading leaves the side unmarked and a save
    // has no reason to write it again.
    EXPECT_FALSE(folder->IsLargeDirty());
    const CThumbnailDataObj* found = folder->FindLarge(u"a.jpg");
    ASSERT_TRUE(found);
    EXPECT_EQ(std::vector<uint8_t>(found->GetImageBytes(), found->GetImageBytes() + 1000), Pattern(1000, 1));
    EXPECT_FALSE(folder->FindLarge(u"A.jpg")) << "names differ by case";
}

TEST_F(ThumbCache, AddingANamePresentAlreadyChangesNothing)
{
    ThumbCacheIndex index;
    ASSERT_TRUE(ThumbCacheIndexOpen(index, m_indexPath.c_str()));
    ThumbCacheFolder* folder = ThumbCacheIndexGetFolder(index, u"/p");
    ASSERT_TRUE(folder->Load());
    auto first = Thumb(u"a.jpg", 10);
    auto again = Thumb(u"a.jpg", 50);
    auto otherCase = Thumb(u"A.JPG", 10);
    std::unique_ptr<CThumbnailDataObj> none;
    ASSERT_TRUE(folder->AddLarge(first));
    // The name decides, not the content: the refused record has 50 image bytes and the totals
    // below still count the first one, 548 + 20 + 10 = 578.
    EXPECT_FALSE(folder->AddLarge(again));
    EXPECT_TRUE(again) << "left with the caller";
    EXPECT_EQ(folder->Record().GetLargeCount(), 1);
    EXPECT_EQ(folder->Record().GetLargeBytes(), 578);
    EXPECT_TRUE(folder->AddLarge(otherCase));
    EXPECT_EQ(folder->LargeMap().size(), 2u);
    // A null record is accepted and changes nothing, so the return value alone does not prove that
    // something was added. The count stays at 2.
    EXPECT_TRUE(folder->AddLarge(none));
    EXPECT_EQ(folder->Record().GetLargeCount(), 2);
}

TEST_F(ThumbCache, RemovalsAndRenamesLastAcrossSaves)
{
    const std::u16string photos = u"/p";
    SaveFolder(photos, [](ThumbCacheFolder& folder) {
        for (const char16_t* name : { u"a.jpg", u"b.jpg", u"c.jpg" }) {
            auto record = Thumb(name, 40);
            folder.AddLarge(record);
        }
    });
    // A second full cycle: the changes are made to records read back from disk, so they show that
    // a removal and a rename reach the data file and not just the maps.
    SaveFolder(photos, [](ThumbCacheFolder& folder) {
        EXPECT_TRUE(folder.RemoveLarge(u"a.jpg"));
        // The second removal finds nothing and says so; the same goes for renaming a name that is
        // not there.
        EXPECT_FALSE(folder.RemoveLarge(u"a.jpg"));
        EXPECT_TRUE(folder.RenameEntry(u"b.jpg", u"renamed.jpg"));
        EXPECT_FALSE(folder.RenameEntry(u"missing.jpg", u"x.jpg"));
    });
    ThumbCacheIndex index;
    ASSERT_TRUE(ThumbCacheIndexOpen(index, m_indexPath.c_str()));
    ThumbCacheFolder* folder = ThumbCacheIndexFindFolder(index, photos.c_str());
    ASSERT_TRUE(folder && folder->Load());
    std::set<std::u16string> names;
    for (const auto& [name, record] : folder->LargeMap())
        names.insert(name);
    EXPECT_EQ(names, (std::set<std::u16string> { u"c.jpg", u"renamed.jpg" }));
    EXPECT_EQ(folder->Record().GetLargeCount(), 2);
    // Two records of 548 + 20 + 40 = 608 bytes are left. The removed one takes no space in the
    // file any more, so the save rewrites the file rather than marking the record as deleted.
    EXPECT_EQ(fs::file_size(Large(index, photos)), 2u * 608u);
}

TEST_F(ThumbCache, FolderWithoutThumbnailsLeavesTheIndex)
{
    SaveFolder(u"/keep", [](ThumbCacheFolder& folder) {
        auto record = Thumb(u"k.jpg", 5);
        folder.AddSmall(record);
    });
    SaveFolder(u"/empty", [](ThumbCacheFolder& folder) {
        auto record = Thumb(u"e.jpg", 5);
        folder.AddLarge(record);
    });
    // The save that finds no thumbnails left takes the folder out of the index and removes its
    // data file. The folder must have been saved with one before, otherwise there would be no
    // record and no file to clear away.
    SaveFolder(u"/empty", [](ThumbCacheFolder& folder) { folder.RemoveLarge(u"e.jpg"); });
    ThumbCacheIndex index;
    ASSERT_TRUE(ThumbCacheIndexOpen(index, m_indexPath.c_str()));
    EXPECT_EQ(ThumbCacheIndexGetFolderCount(index), 1);
    EXPECT_TRUE(ThumbCacheIndexHasFolder(index, u"/keep"));
    // One appendix and one folder record, 2180 bytes.
    EXPECT_EQ(fs::file_size(m_indexFile), 564u + 1616u);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_cacheDir))
        ++files;
    // The kept folder has no large thumbnails, and a side without thumbnails gets no file, hence
    // one file and not two.
    EXPECT_EQ(files, 1u) << "only the kept folder's small file remains";
}

// Data files that disagree with the index: whatever whole records they hold are taken over
// and written back; nothing beyond the bytes of the file is read.
TEST_F(ThumbCache, DataFilesThatDisagreeWithTheIndexAreRebuilt)
{
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> damage;
        size_t expectRecords;
    };
    // Each good file is two records of 668 bytes. The first cut leaves 968 bytes, so the second
    // record has its header start but not its end and is dropped. The 700 bytes of garbage are
    // long enough to be taken for a header, so it is the length read from them that must stop the
    // loading.
    const std::vector<Case> cases {
        { "cut inside the second record", [](const std::string& f) { return f.substr(0, 668 + 300); }, 1 },
        { "cut inside the first header", [](const std::string& f) { return f.substr(0, 100); }, 0 },
        { "garbage after the records", [](const std::string& f) { return f + std::string(700, '\x7f'); }, 2 },
        { "empty", [](const std::string&) { return std::string(); }, 0 },
    };
    int n = 0;
    for (const Case& c : cases) {
        // A folder of its own for each case, as all cases share one index file and what one case
        // saved must not be loaded by the next.
        const std::u16string photos = u"/p" + win32::FromUtf8(std::to_string(n++));
        SaveFolder(photos, [](ThumbCacheFolder& folder) {
            for (const char16_t* name : { u"a.jpg", u"b.jpg" }) {
                auto record = Thumb(name, 100);
                folder.AddLarge(record);
            }
        });
        ThumbCacheIndex index;
        ASSERT_TRUE(ThumbCacheIndexOpen(index, m_indexPath.c_str()));
        // The index is opened before the file is damaged, so the folder's record keeps saying two
        // thumbnails and 1336 bytes. That is the disagreement the load has to notice.
        const fs::path large = Large(index, photos);
        const std::string whole = ReadFile(large);
        ASSERT_EQ(whole.size(), 2u * 668u);
        WriteFile(large, c.damage(whole));

        ThumbCacheFolder* folder = ThumbCacheIndexFindFolder(index, photos.c_str());
        // Damage is not a failure of the load: it returns true with what could be read.
        ASSERT_TRUE(folder && folder->Load()) << c.name;
        EXPECT_EQ(folder->LargeMap().size(), c.expectRecords) << c.name;
        // The side is marked as changed although nobody changed it, so that the next save brings
        // file and index into agreement.
        EXPECT_TRUE(folder->IsLargeDirty()) << c.name;
        // The load also corrects the byte total to what was really taken over, for example from
        // 1336 to 668 when one record is left.
        EXPECT_EQ(folder->Record().GetLargeBytes(), static_cast<int64_t>(668 * c.expectRecords)) << c.name;
        auto extra = Thumb(u"new.jpg", 100);
        folder->AddLarge(extra);
        ASSERT_TRUE(folder->Save());
        ASSERT_TRUE(ThumbCacheIndexSave(index));

        ThumbCacheIndex again;
        ThumbCacheIndexOpen(again, m_indexPath.c_str());
        ThumbCacheFolder* reloaded = ThumbCacheIndexFindFolder(again, photos.c_str());
        ASSERT_TRUE(reloaded && reloaded->Load());
        EXPECT_FALSE(reloaded->IsLargeDirty()) << c.name << ": the file agrees with the index again";
        EXPECT_EQ(reloaded->LargeMap().size(), c.expectRecords + 1) << c.name;
        EXPECT_EQ(fs::file_size(large), 668u * (c.expectRecords + 1)) << c.name;
    }
}

// Writes `value` over the bytes at `offset` of the file, leaving the rest as it is.
template <typename T> void Patch(const fs::path& file, std::streamoff offset, T value)
{
    // Opening for reading as well as writing keeps the contents; writing alone would empty the
    // file first. The file has to exist already.
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    stream.seekp(offset);
    stream.write(reinterpret_cast<const char*>(&value), sizeof value);
}

// Files made from a good cache, then damaged: oversized (sparse, so they cost no disk) or
// with lengths that lie. Reading them holds no more memory than the records they list,
// loads what can be trusted, and the next save writes a healthy cache again.
TEST_F(ThumbCache, DamagedFilesCostBoundedMemoryAndHealAtTheNextSave)
{
    // 300 MiB, far above both memory limits checked below, so reading a whole file or trusting its
    // length would show at once.
    constexpr uintmax_t kHuge = 300u << 20;
    constexpr std::streamoff kLengthField = 24;
    // The large byte total of the first folder record in the index.
    constexpr std::streamoff kIndexLargeBytes = 564 + 548 + 8;
    // `damage` receives both files because a case may need them to agree on something wrong.
    // `dirty` tells whether the large side should ask to be written again, which is so when the
    // data file is at odds with the index or holds a record that is refused, and not when only the
    // index was damaged.
    struct Case {
        const char* name;
        std::function<void(const fs::path& index, const fs::path& large)> damage;
        size_t records; // large thumbnails still read
        bool dirty;
    };
    const std::vector<Case> cases {
        { "data file extended", [&](const fs::path&, const fs::path& large) { fs::resize_file(large, kHuge); }, 2,
            true },
        { "length past the listed bytes",
            [&](const fs::path&, const fs::path& large) { Patch<int32_t>(large, kLengthField, INT32_MAX - 600); }, 0,
            true },
        { "record above the image limit, file and index agree",
            [&](const fs::path& index, const fs::path& large) {
                // The header now claims a payload of kHuge bytes. The file is stretched to 548 +
                // kHuge, so that the claim is true, and the second record is put right behind it.
                // With the total in the index patched as well, sizes alone reveal nothing: the
                // image limit has to reject the first record, and its length still leads to the
                // second.
                Patch<int32_t>(large, kLengthField, static_cast<int32_t>(kHuge));
                const std::string second = ReadFile(large).substr(668);
                fs::resize_file(large, 548 + kHuge);
                std::ofstream(large, std::ios::app | std::ios::binary) << second;
                Patch<int64_t>(index, kIndexLargeBytes, static_cast<int64_t>(fs::file_size(large)));
            },
            1, true },
        { "index extended",
            [&](const fs::path& index, const fs::path&) { fs::resize_file(index, 564 + 1616 * (kHuge / 1616)); }, 2,
            false },
        { "index listing more folders than it holds",
            [&](const fs::path& index, const fs::path&) {
                // Byte 548 is the first field after the appendix's header, the number of folders.
                // The count is far above the 48665 records the file has room for, and of those
                // only the first was ever written. Neither the count nor the file size may decide
                // how much memory is set aside.
                Patch<int32_t>(index, 548, INT32_MAX);
                fs::resize_file(index, 564 + 1616 * ((kHuge / 4) / 1616));
            },
            2, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty cache, as the checks below count the exact bytes of the
        // index and the data file.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        SaveFolder(u"/p", [](ThumbCacheFolder& folder) {
            for (const char16_t* name : { u"a.jpg", u"b.jpg" }) {
                auto record = Thumb(name, 100);
                folder.AddLarge(record);
            }
        });
        // The path is fetched through an index that is closed again before the damage, so the
        // index under test is opened from the damaged bytes.
        fs::path large;
        {
            ThumbCacheIndex index;
            ThumbCacheIndexOpen(index, m_indexPath.c_str());
            large = Large(index, u"/p");
        }
        c.damage(m_indexFile, large);

        ThumbCacheIndex index;
        ThumbCacheFolder* folder = nullptr;
        {
            // The scope starts after the setup, so its peak covers the open and the load and not
            // the building of the test files.
            heap_peak::Scope heap;
            ASSERT_TRUE(ThumbCacheIndexOpen(index, m_indexPath.c_str()));
            folder = ThumbCacheIndexFindFolder(index, u"/p");
            // Resident memory is compared before and after, with 32 MiB of room for unrelated
            // growth, while the heap peak is held to 1 MiB. The two are needed together: a mapped
            // file would escape the second.
            ASSERT_TRUE(folder);
            // Data files may be loaded into mapped memory, which the heap count misses.
            const size_t resident = ResidentBytes();
            ASSERT_TRUE(folder->Load());
            EXPECT_LT(ResidentBytes(), resident + (32u << 20));
            EXPECT_LT(heap.Peak(), 1u << 20);
        }
        EXPECT_EQ(folder->LargeMap().size(), c.records);
        EXPECT_EQ(folder->IsLargeDirty(), c.dirty);
        // Adding a thumbnail also makes the side dirty in the cases where the load left it clean,
        // so the save writes the data file in each case.
        auto extra = Thumb(u"new.jpg", 100);
        ASSERT_TRUE(folder->AddLarge(extra));
        ASSERT_TRUE(folder->Save());
        ASSERT_TRUE(ThumbCacheIndexSave(index));

        // Back to one appendix and one folder record, whatever the index had grown to: the zero
        // bytes behind the real record did not turn into folders.
        EXPECT_EQ(fs::file_size(m_indexFile), 564u + 1616u);
        // For a case with two surviving records this is 3 * 668 = 2004 bytes. It is the file that
        // was damaged, so the path did not change in the healing.
        EXPECT_EQ(fs::file_size(large), 668u * (c.records + 1));
        ThumbCacheIndex again;
        ASSERT_TRUE(ThumbCacheIndexOpen(again, m_indexPath.c_str()));
        ThumbCacheFolder* reloaded = ThumbCacheIndexFindFolder(again, u"/p");
        ASSERT_TRUE(reloaded && reloaded->Load());
        EXPECT_FALSE(reloaded->IsLargeDirty());
        EXPECT_EQ(reloaded->LargeMap().size(), c.records + 1);
    }
}

TEST_F(ThumbCache, LoadedThumbnailsMatchWhatWasSavedAndAreWrittenBackUnchanged)
{
    struct Stored {
        const char16_t* name;
        size_t bytes;
        uint8_t seed;
        bool small;
    };
    // The sizes differ widely, from 1 byte to 70000, so a mistake in stepping from one record to
    // the next would misplace those that follow. The name a.jpg stands on both sides with
    // different seeds, which would show a lookup in the wrong map.
    const std::vector<Stored> stored {
        { u"a.jpg", 1, 1, false },
        { u"b.jpg", 100, 2, false },
        { u"c.jpg", 70000, 3, false },
        { u"d.jpg", 4097, 4, false },
        { u"a.jpg", 300, 5, true },
        { u"e.jpg", 9, 6, true },
    };
    SaveFolder(u"/p", [&](ThumbCacheFolder& folder) {
        for (const Stored& s : stored) {
            auto record = Thumb(s.name, s.bytes, s.seed);
            // The seed doubles as the source time, which ties each header to its own image when
            // both are checked after the load.
            record->SetSourceTime(s.seed, 0);
            EXPECT_TRUE(s.small ? folder.AddSmall(record) : folder.AddLarge(record));
        }
    });
    ThumbCacheIndex index;
    ASSERT_TRUE(ThumbCacheIndexOpen(index, m_indexPath.c_str()));
    ThumbCacheFolder* folder = ThumbCacheIndexFindFolder(index, u"/p");
    ASSERT_TRUE(folder);
    const fs::path large = win32::ToUtf8(folder->Record().GetLargeFile());
    const fs::path small = win32::ToUtf8(folder->Record().GetSmallFile());
    const std::string largeBefore = ReadFile(large);
    const std::string smallBefore = ReadFile(small);

    ASSERT_TRUE(folder->Load());
    EXPECT_FALSE(folder->IsLargeDirty());
    EXPECT_FALSE(folder->IsSmallDirty());
    for (const Stored& s : stored) {
        SCOPED_TRACE(win32::ToUtf8(s.name) + (s.small ? " small" : " large"));
        const CThumbnailDataObj* record = s.small ? folder->FindSmall(s.name) : folder->FindLarge(s.name);
        ASSERT_TRUE(record);
        EXPECT_EQ(ImageOf(*record), Pattern(s.bytes, s.seed));
        EXPECT_EQ(record->GetSourceTime().dwLowDateTime, s.seed);
    }

    // Both sides written again from the loaded records.
    auto extra = Thumb(u"extra.jpg", 10);
    // Adding and removing a thumbnail leaves the map as it was but the side marked as changed.
    // Without that, the save would have nothing to write and the comparison below would only see
    // the old file.
    ASSERT_TRUE(folder->AddLarge(extra));
    ASSERT_TRUE(folder->RemoveLarge(u"extra.jpg"));
    // The add above emptied the pointer, so the small side needs a record of its own.
    extra = Thumb(u"extra.jpg", 10);
    ASSERT_TRUE(folder->AddSmall(extra));
    ASSERT_TRUE(folder->RemoveSmall(u"extra.jpg"));
    ASSERT_TRUE(folder->Save());
    const std::string largeAfter = ReadFile(large);
    const std::string smallAfter = ReadFile(small);
    // Sizes are compared apart from the records, since RecordsOf leaves out trailing bytes too
    // short for a header.
    EXPECT_EQ(largeAfter.size(), largeBefore.size());
    EXPECT_EQ(RecordsOf(largeAfter), RecordsOf(largeBefore));
    EXPECT_EQ(smallAfter.size(), smallBefore.size());
    EXPECT_EQ(RecordsOf(smallAfter), RecordsOf(smallBefore));
}

// Data files written by hand, record by record, then listed by the index as they stand.
TEST_F(ThumbCache, DataFilesLoadAsTheirRecordsSay)
{
    // The large count and byte total of the first folder record in the index.
    constexpr std::streamoff kIndexLargeCount = 564 + 548 + 4;
    constexpr std::streamoff kIndexLargeBytes = 564 + 548 + 8;
    struct Stored {
        const char16_t* name;
        uint32_t kind;
        size_t bytes;
        uint8_t seed;
    };
    // `file` is what the data file holds, in that order, and `loaded` what the maps must hold
    // afterwards. `dirty` marks the cases where the two differ, so the file needs writing again.
    struct Case {
        const char* name;
        std::vector<Stored> file;
        std::vector<Stored> loaded;
        bool dirty;
    };
    // Taking the limit from the cache's own constant keeps the last two cases exactly on either
    // side of it if it changes.
    const size_t most = static_cast<size_t>(kThumbImageMaxBytes);
    const std::vector<Case> cases {
        { "records of several sizes", { { u"a.jpg", 7, 1, 1 }, { u"b.jpg", 7, 100, 2 }, { u"c.jpg", 7, 5000, 3 } },
            { { u"a.jpg", 7, 1, 1 }, { u"b.jpg", 7, 100, 2 }, { u"c.jpg", 7, 5000, 3 } }, false },
        { "older kinds are upgraded", { { u"a.jpg", 1, 50, 1 }, { u"b.jpg", 2, 70, 2 }, { u"c.jpg", 7, 10, 3 } },
            { { u"a.jpg", 7, 50, 1 }, { u"b.jpg", 7, 70, 2 }, { u"c.jpg", 7, 10, 3 } }, true },
        { "a later record of the same name replaces",
            { { u"a.jpg", 7, 10, 1 }, { u"b.jpg", 7, 5, 2 }, { u"a.jpg", 7, 20, 3 } },
            { { u"b.jpg", 7, 5, 2 }, { u"a.jpg", 7, 20, 3 } }, true },
        { "the largest image", { { u"big.jpg", 7, most, 4 }, { u"b.jpg", 7, 100, 2 } },
            { { u"big.jpg", 7, most, 4 }, { u"b.jpg", 7, 100, 2 } }, false },
        { "one byte over the largest image", { { u"big.jpg", 7, most + 1, 4 }, { u"b.jpg", 7, 100, 2 } },
            { { u"b.jpg", 7, 100, 2 } }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // The placeholder only makes the cache create a folder record and choose a data file name.
        // Its contents are overwritten below.
        SaveFolder(u"/p", [](ThumbCacheFolder& folder) {
            auto record = Thumb(u"placeholder.jpg", 10);
            folder.AddLarge(record);
        });
        fs::path large;
        {
            ThumbCacheIndex index;
            ASSERT_TRUE(ThumbCacheIndexOpen(index, m_indexPath.c_str()));
            large = Large(index, u"/p");
        }
        Bytes file;
        for (const Stored& s : c.file) {
            Header h;
            h.path = s.name;
            h.kind = s.kind;
            // Kind 7 has 20 bytes between the header and the image, which ThumbnailBytes supplies.
            // Kinds 1 and 2 are written with the image right after the header, so their payload
            // length is the image size alone. An image of 50 bytes thus takes 598 bytes as kind 1
            // and 618 once loaded as kind 7.
            if (s.kind == 7) {
                file.Append(ThumbnailBytes(h, {}, Pattern(s.bytes, s.seed)));
            } else {
                h.payloadLength = static_cast<int32_t>(s.bytes);
                file.Append(HeaderBytes(h)).Raw(Pattern(s.bytes, s.seed));
            }
        }
        WriteFile(large, file.String());
        // Count and total are patched to what the hand-written file holds, so any dirty mark comes
        // from the records themselves and not from a mismatch with the index. The count includes
        // records that will be replaced or refused: 3 for the case with a.jpg twice.
        Patch<int32_t>(m_indexFile, kIndexLargeCount, static_cast<int32_t>(c.file.size()));
        Patch<int64_t>(m_indexFile, kIndexLargeBytes, static_cast<int64_t>(file.data.size()));

        // Loaded, then saved and loaded again: the same thumbnails both times.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round ? "after a save" : "as written");
            ThumbCacheIndex index;
            ASSERT_TRUE(ThumbCacheIndexOpen(index, m_indexPath.c_str()));
            ThumbCacheFolder* folder = ThumbCacheIndexFindFolder(index, u"/p");
            ASSERT_TRUE(folder && folder->Load());
            // The first round saves what it loaded, so in the second round file and index agree
            // and even the cases that began dirty must load clean.
            EXPECT_EQ(folder->IsLargeDirty(), round == 0 && c.dirty);
            EXPECT_EQ(folder->LargeMap().size(), c.loaded.size());
            int64_t total = 0;
            for (const Stored& s : c.loaded) {
                const CThumbnailDataObj* record = folder->FindLarge(s.name);
                ASSERT_TRUE(record) << win32::ToUtf8(s.name);
                EXPECT_EQ(record->GetKind(), s.kind);
                EXPECT_EQ(ImageOf(*record), Pattern(s.bytes, s.seed)) << win32::ToUtf8(s.name);
                // The total follows the loaded form, not the file. In the case with a.jpg twice
                // the file has 578 + 573 + 588 = 1739 bytes, but the expected total is 573 + 588 =
                // 1161.
                total += 548 + 20 + static_cast<int64_t>(s.bytes);
            }
            EXPECT_EQ(folder->Record().GetLargeBytes(), total);
            ASSERT_TRUE(folder->Save());
            ASSERT_TRUE(ThumbCacheIndexSave(index));
        }
    }
}

// Loaded thumbnails share the bytes of their data file: dropping some, or the one that came
// first, leaves the others whole.
TEST_F(ThumbCache, LoadedThumbnailsOutliveTheirNeighbours)
{
    const std::vector<const char16_t*> names { u"a.jpg", u"b.jpg", u"c.jpg", u"d.jpg" };
    SaveFolder(u"/p", [&](ThumbCacheFolder& folder) {
        uint8_t seed = 1;
        for (const char16_t* name : names) {
            // Sizes run from 1001 to 1004 with seeds 1 to 4, so an image that slipped to a
            // neighbour's bytes would differ in both length and content.
            auto record = Thumb(name, 1000 + seed, seed);
            folder.AddLarge(record);
            ++seed;
        }
    });
    ThumbCacheIndex index;
    ASSERT_TRUE(ThumbCacheIndexOpen(index, m_indexPath.c_str()));
    ThumbCacheFolder* folder = ThumbCacheIndexFindFolder(index, u"/p");
    ASSERT_TRUE(folder && folder->Load());
    ASSERT_EQ(folder->LargeMap().size(), names.size());
    // Removes from the front and checks all that remain after each removal. It stops with one name
    // left, which the rename below still needs.
    for (size_t removed = 0; removed + 1 < names.size(); ++removed) {
        ASSERT_TRUE(folder->RemoveLarge(names[removed]));
        for (size_t left = removed + 1; left < names.size(); ++left) {
            const CThumbnailDataObj* record = folder->FindLarge(names[left]);
            ASSERT_TRUE(record);
            // Seeds were given out from 1 in the order of `names`, so the thumbnail at position 3
            // has seed 4 and 1004 bytes.
            const auto seed = static_cast<uint8_t>(left + 1);
            EXPECT_EQ(ImageOf(*record), Pattern(1000 + seed, seed)) << removed << " " << left;
        }
    }
    // A rename must carry the shared image along, even when this is the last thumbnail still using
    // the file's bytes.
    ASSERT_TRUE(folder->RenameEntry(u"d.jpg", u"e.jpg"));
    ASSERT_TRUE(folder->FindLarge(u"e.jpg"));
    EXPECT_EQ(ImageOf(*folder->FindLarge(u"e.jpg")), Pattern(1004, 4));
}

// A record viewing bytes it was handed keeps them alive after their loader let them go.
TEST_F(ThumbCache, SharedRecordOutlivesItsLoader)
{
    Header h;
    h.path = u"a.jpg";
    auto block = std::make_shared<std::vector<uint8_t>>(ThumbnailBytes(h, {}, Pattern(64, 9)).data);
    // Taken now because the pointer is null after the reset. The record is 548 + 20 + 64 = 632
    // bytes, and both the read and the write report that number.
    const size_t size = block->size();
    CThumbnailDataObj record;
    ASSERT_EQ(record.ReadShared(block->data(), size, block), static_cast<int64_t>(size));
    // From here on the record holds the only reference to the block, so the image and the write
    // below depend on the owner passed to ReadShared.
    block.reset();
    EXPECT_EQ(ImageOf(record), Pattern(64, 9));
    std::vector<uint8_t> written(size);
    ASSERT_EQ(record.Write(written.data()), static_cast<int64_t>(size));
    EXPECT_EQ(written, ThumbnailBytes(h, {}, Pattern(64, 9)).data);
}

// A folder sits where a data file should be written: the save that meets it gives the folder
// new data-file names and writes both sides there at once, so nothing made is lost.
TEST_F(ThumbCache, FolderInPlaceOfADataFileHealsAtTheSaveThatMeetsIt)
{
    SaveFolder(u"/p", [](ThumbCacheFolder& folder) {
        auto large = Thumb(u"a.jpg", 100);
        folder.AddLarge(large);
        auto small = Thumb(u"a.jpg", 30);
        folder.AddSmall(small);
    });
    fs::path blocked;
    {
        ThumbCacheIndex index;
        ASSERT_TRUE(ThumbCacheIndexOpen(index, m_indexPath.c_str()));
        blocked = Large(index, u"/p");
        // The large file goes first, since a folder cannot be made where a file stands. Its a.jpg
        // is lost with it, which is why the large map is empty after the load while the small side
        // still has its a.jpg.
        fs::remove(blocked);
        fs::create_directories(blocked);
        ThumbCacheFolder* folder = ThumbCacheIndexFindFolder(index, u"/p");
        ASSERT_TRUE(folder->Load());
        EXPECT_TRUE(folder->LargeMap().empty());
        auto record = Thumb(u"b.jpg", 100);
        ASSERT_TRUE(folder->AddLarge(record));
        // The handler captures nothing, so the list it fills has to have static storage.
        static std::vector<std::u16string> logged;
        SetLogMessageBoxHandler([](const std::u16string& text) { logged.push_back(text); });
        SetLogMask(kLogToMessageBox);
        // Checked with EXPECT and not ASSERT, so that a failure still reaches the two lines that
        // put the log back for the tests after this one.
        EXPECT_TRUE(folder->Save()) << "written under the new names";
        glimmora::detail::ResetLogForTests();
        SetLogMessageBoxHandler(nullptr);
        EXPECT_NE(win32::ToUtf8(folder->Record().GetLargeFile()), blocked.string()) << "new names";
        ASSERT_EQ(logged.size(), 1u) << "the new names are logged";
        EXPECT_NE(logged[0].find(folder->Record().GetLargeFile()), std::u16string::npos) << win32::ToUtf8(logged[0]);
        EXPECT_TRUE(folder->LargeMap().empty()) << "a save empties the maps";
        // The new file names exist only in memory until the index is saved. Without this the
        // reopened index would still point at the blocked path.
        ASSERT_TRUE(ThumbCacheIndexSave(index));
    }
    ThumbCacheIndex index;
    ASSERT_TRUE(ThumbCacheIndexOpen(index, m_indexPath.c_str()));
    ThumbCacheFolder* folder = ThumbCacheIndexFindFolder(index, u"/p");
    ASSERT_TRUE(folder && folder->Load());
    EXPECT_TRUE(folder->FindLarge(u"b.jpg")) << "the side that failed was written at once";
    // The small side was not changed here, yet it must be found after the reopen: both names are
    // replaced together, so its thumbnails have to be written under the new name too.
    EXPECT_TRUE(folder->FindSmall(u"a.jpg")) << "the side that was written moved along";
    EXPECT_EQ(folder->Record().GetLargeCount(), 1);
    EXPECT_FALSE(folder->IsLargeDirty());
    EXPECT_TRUE(fs::is_directory(blocked)) << "what took the place is left alone";
}

// A folder where the index belongs goes to the trash (whatever it holds kept there) and the
// index starts empty; the next save writes it where it belongs.
TEST_F(ThumbCache, FolderInPlaceOfTheIndexGoesToTheTrashAndTheIndexStartsAgain)
{
    SaveFolder(u"/p", [](ThumbCacheFolder& folder) {
        auto record = Thumb(u"a.jpg", 100);
        folder.AddLarge(record);
    });
    fs::remove(m_indexFile);
    fs::create_directories(m_indexFile);
    // A file inside shows that the folder is moved with its contents and not merely removed when
    // empty.
    WriteFile(m_indexFile / "kept.txt", "something of the user's");
    {
        ThumbCacheIndex index;
        ASSERT_TRUE(ThumbCacheIndexOpen(index, m_indexPath.c_str()));
        EXPECT_EQ(ThumbCacheIndexGetFolderCount(index), 0);
        // /p went with the old index file, so another folder is used to show that the new index
        // works.
        ThumbCacheFolder* folder = ThumbCacheIndexGetFolder(index, u"/q");
        ASSERT_TRUE(folder->Load());
        auto record = Thumb(u"b.jpg", 100);
        ASSERT_TRUE(folder->AddLarge(record));
        ASSERT_TRUE(folder->Save());
        ASSERT_TRUE(ThumbCacheIndexSave(index));
    }
    EXPECT_TRUE(fs::is_regular_file(m_indexFile));
    // The test environment supplies its own data home, so the trash looked into here is not the
    // user's. Moved items stand under Trash/files with their own name.
    const fs::path trashed = m_env.dataHome() / "Trash" / "files" / "zp_cache.idx" / "kept.txt";
    EXPECT_EQ(ReadFile(trashed), "something of the user's");
    ThumbCacheIndex index;
    ASSERT_TRUE(ThumbCacheIndexOpen(index, m_indexPath.c_str()));
    ThumbCacheFolder* folder = ThumbCacheIndexFindFolder(index, u"/q");
    ASSERT_TRUE(folder && folder->Load());
    EXPECT_TRUE(folder->FindLarge(u"b.jpg"));
}

TEST_F(ThumbCache, MissingDataFileLoadsNothing)
{
    SaveFolder(u"/p", [](ThumbCacheFolder& folder) {
        auto record = Thumb(u"a.jpg", 10);
        folder.AddLarge(record);
    });
    ThumbCacheIndex index;
    ThumbCacheIndexOpen(index, m_indexPath.c_str());
    // Removed after the open, so the record still lists one thumbnail of 578 bytes. The load
    // succeeds and sets the total back to 0.
    fs::remove(Large(index, u"/p"));
    ThumbCacheFolder* folder = ThumbCacheIndexFindFolder(index, u"/p");
    ASSERT_TRUE(folder->Load());
    EXPECT_TRUE(folder->LargeMap().empty());
    EXPECT_EQ(folder->Record().GetLargeBytes(), 0);
}

TEST_F(ThumbCache, DamagedFolderRecordEndsTheIndexThere)
{
    Header h1, h2, h3;
    h1.path = u"/one";
    h2.path = u"/two";
    // Only the record in the middle is given another kind. All records have the same size, so
    // /three could be found, but reading ends at the first one refused and does not skip ahead.
    h2.kind = 8;
    h3.path = u"/three";
    const std::string bytes = AppendixBytes(m_indexPath, 3, 3, 3000).String()
        + FolderBytes(h1, { 1, 1, 10, 0, 0, u"", u"" }).String()
        + FolderBytes(h2, { 1, 1, 10, 0, 0, u"", u"" }).String()
        + FolderBytes(h3, { 1, 1, 10, 0, 0, u"", u"" }).String();
    WriteFile(m_indexFile, bytes);
    ThumbCacheIndex index;
    ASSERT_TRUE(ThumbCacheIndexOpen(index, m_indexPath.c_str()));
    EXPECT_TRUE(ThumbCacheIndexHasFolder(index, u"/one"));
    EXPECT_FALSE(ThumbCacheIndexHasFolder(index, u"/two"));
    EXPECT_FALSE(ThumbCacheIndexHasFolder(index, u"/three"));
    // The totals in the file spoke of three folders and 3000 bytes. They no longer fit what was
    // kept, so they are not carried over.
    EXPECT_EQ(ThumbCacheIndexGetTotalBytes(index), 0) << "a new appendix";
}

// The index is read from disk: its records must not steer deletions outside the cache folder.
TEST_F(ThumbCache, FolderRecordsNamingForeignFilesAreNotTrusted)
{
    const fs::path victim = tempDir() / "precious.jpg";
    WriteFile(victim, "keep me");
    Header h;
    h.path = u"/p";
    h.useLow = 1;
    // Both sides name the same file outside the cache folder, with 7 bytes each, the true size of
    // its contents. The size therefore gives no reason to reject it; only the place does.
    const std::string bytes = AppendixBytes(m_indexPath, 1, 1, 1000).String()
        + FolderBytes(h, { 1, 1, 7, 1, 7, W(victim), W(victim) }).String();
    WriteFile(m_indexFile, bytes);

    ThumbCacheIndex index;
    ASSERT_TRUE(ThumbCacheIndexOpen(index, m_indexPath.c_str()));
    ThumbCacheFolder* folder = ThumbCacheIndexFindFolder(index, u"/p");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->Record().GetLargeFile(), u"");
    ASSERT_TRUE(folder->Load());
    EXPECT_TRUE(folder->LargeMap().empty());
    EXPECT_NE(folder->Record().GetLargeFile(), W(victim));
    // Removing a folder deletes its data files, so this would take the named file along if the
    // record's names had been kept.
    ThumbCacheIndexRemoveFolder(index, u"/p");
    EXPECT_EQ(ReadFile(victim), "keep me");

    // The same bytes again for the second way a folder is removed: eviction picks the folder by
    // itself and deletes its files as well.
    WriteFile(m_indexFile, bytes);
    ThumbCacheIndex again;
    ThumbCacheIndexOpen(again, m_indexPath.c_str());
    EXPECT_EQ(ThumbCacheIndexEvictOldest(again), 0);
    EXPECT_EQ(ReadFile(victim), "keep me");
}

TEST_F(ThumbCache, SizeLimitEvictsTheFolderUsedLongestAgo)
{
    // Three folders with data files; use times 30, 10 and 20.
    struct Folder {
        std::u16string path;
        DWORD useTime;
    };
    const std::vector<Folder> folders { { u"/a", 30 }, { u"/b", 10 }, { u"/c", 20 } };
    for (const Folder& f : folders)
        SaveFolder(
            f.path,
            [](ThumbCacheFolder& folder) {
                auto record = Thumb(u"x.jpg", 10);
                folder.AddLarge(record);
            },
            f.useTime);
    const std::string saved = ReadFile(m_indexFile);

    // Put the recorded total right at and just above the limit.
    auto withTotal = [&](int64_t total) {
        std::string bytes = saved;
        // Stores the total as eight bytes, lowest first, at 556, which is 8 bytes past the
        // appendix's header. Patching the number avoids making 150 MB of real thumbnails.
        for (int i = 0; i < 8; ++i)
            bytes[556 + i] = static_cast<char>(total >> (8 * i));
        WriteFile(m_indexFile, bytes);
    };
    struct Case {
        int64_t total;
        std::set<std::u16string> left;
    };
    // Exactly 150000000 bytes are still allowed; one more makes the trim evict. /b goes because
    // its use time, 10, is the lowest, and its 578 bytes bring the total to 149999423, so no
    // second folder has to follow.
    for (const Case& c : { Case { 150000000, { u"/a", u"/b", u"/c" } }, Case { 150000001, { u"/a", u"/c" } } }) {
        withTotal(c.total);
        ThumbCacheIndex index;
        ASSERT_TRUE(ThumbCacheIndexOpen(index, m_indexPath.c_str()));
        // Asked for before the trim, as the record that names the file is gone afterwards.
        const fs::path oldestFile = Large(index, u"/b");
        EXPECT_EQ(ThumbCacheIndexTrim(index), c.left.size() < 3 ? TRUE : FALSE);
        std::set<std::u16string> left;
        // The position is advanced by each call, and a null folder ends the walk.
        auto position = ThumbCacheIndexFirstFolder(index);
        while (ThumbCacheFolder* folder = ThumbCacheIndexNextFolder(index, position))
            left.insert(folder->GetPath());
        EXPECT_EQ(left, c.left) << c.total;
        EXPECT_EQ(fs::exists(oldestFile), c.left.size() == 3) << c.total;
    }
}

TEST_F(ThumbCache, EvictionTakesTheOldestAlsoWhenItComesFirst)
{
    for (const auto& [path, time] :
        std::vector<std::pair<std::u16string, DWORD>> { { u"/a", 5 }, { u"/b", 6 }, { u"/c", 7 }, { u"/d", 8 } })
        SaveFolder(
            path,
            [](ThumbCacheFolder& folder) {
                auto record = Thumb(u"x.jpg", 10);
                folder.AddLarge(record);
            },
            time);
    // Whichever folder the map meets first is made the oldest.
    ThumbCacheIndex probe;
    ThumbCacheIndexOpen(probe, m_indexPath.c_str());
    auto position = ThumbCacheIndexFirstFolder(probe);
    const std::u16string first = ThumbCacheIndexNextFolder(probe, position)->GetPath();
    // The map's own order is not known in advance, so the folder met first is found by walking and
    // then given use time 1 against 100 for the others. A search that starts from the first folder
    // and only looks at the rest could miss this case.
    for (auto it = ThumbCacheIndexFirstFolder(probe); it != probe.folders.end(); ++it)
        it->second->SetUseTime(it->first == first ? 1 : 100, 0);
    EXPECT_EQ(ThumbCacheIndexEvictOldest(probe), 0);
    EXPECT_FALSE(ThumbCacheIndexHasFolder(probe, first.c_str()));
    EXPECT_EQ(ThumbCacheIndexGetFolderCount(probe), 3);
    // With no folder left there is nothing to evict, which is told apart from success by -1.
    probe.folders.clear();
    EXPECT_EQ(ThumbCacheIndexEvictOldest(probe), -1);
}

// A save that cannot complete leaves the index on disk exactly as it was.
TEST_F(ThumbCache, FailedSaveLeavesTheOldIndexWhole)
{
    SaveFolder(u"/p", [](ThumbCacheFolder& folder) {
        auto record = Thumb(u"a.jpg", 10);
        folder.AddLarge(record);
    });
    const std::string before = ReadFile(m_indexFile);
    // The temporary name is taken by a folder, so the new index cannot be written.
    fs::create_directories(m_dir / ("zp_cache.idx." + std::to_string(getpid()) + ".tmp"));
    ThumbCacheIndex index;
    ASSERT_TRUE(ThumbCacheIndexOpen(index, m_indexPath.c_str()));
    ThumbCacheFolder* folder = ThumbCacheIndexGetFolder(index, u"/q");
    ASSERT_TRUE(folder->Load());
    auto record = Thumb(u"b.jpg", 10);
    folder->AddLarge(record);
    // The folder's own save is not what is blocked: its data file goes to the cache folder, and
    // only the index save after it has to fail.
    folder->Save();
    EXPECT_FALSE(ThumbCacheIndexSave(index));
    EXPECT_EQ(ThumbCacheIndexGetFolderCount(index), 2) << "kept in memory";
    EXPECT_EQ(ReadFile(m_indexFile), before);
}

TEST_F(ThumbCache, RenamedFolderKeepsItsFiles)
{
    SaveFolder(u"/old", [](ThumbCacheFolder& folder) {
        auto record = Thumb(u"a.jpg", 10);
        folder.AddLarge(record);
    });
    ThumbCacheIndex index;
    ThumbCacheIndexOpen(index, m_indexPath.c_str());
    const fs::path large = Large(index, u"/old");
    EXPECT_TRUE(ThumbCacheIndexRenameFolder(index, u"/old", u"/new"));
    // The old path is gone after the first rename, so a second rename from it finds no folder.
    EXPECT_FALSE(ThumbCacheIndexRenameFolder(index, u"/old", u"/other"));
    ASSERT_TRUE(ThumbCacheIndexSave(index));
    ThumbCacheIndex again;
    ThumbCacheIndexOpen(again, m_indexPath.c_str());
    ASSERT_TRUE(ThumbCacheIndexHasFolder(again, u"/new"));
    // Data file names do not follow the folder's path. A rename therefore changes the index alone,
    // and the thumbnails need not be written again.
    EXPECT_EQ(Large(again, u"/new"), large);
    ThumbCacheFolder* folder = ThumbCacheIndexFindFolder(again, u"/new");
    ASSERT_TRUE(folder->Load());
    EXPECT_TRUE(folder->FindLarge(u"a.jpg"));
    // Dropping takes the data file away as well, which is checked on disk before the index is
    // saved.
    EXPECT_TRUE(ThumbCacheIndexDropFolder(again, u"/new"));
    EXPECT_FALSE(fs::exists(large));
}

TEST_F(ThumbCache, WipeRemovesTheCacheFolderAndTheIndex)
{
    SaveFolder(u"/p", [](ThumbCacheFolder& folder) {
        auto record = Thumb(u"a.jpg", 10);
        folder.AddLarge(record);
    });
    ThumbCacheIndex index;
    ThumbCacheIndexOpen(index, m_indexPath.c_str());
    EXPECT_TRUE(ThumbCacheIndexWipe(index));
    EXPECT_FALSE(fs::exists(m_indexFile));
    EXPECT_FALSE(fs::exists(m_cacheDir));
    EXPECT_EQ(ThumbCacheIndexGetFolderCount(index), 0);
    // A new index on the same path finds neither file nor cache folder, so the second wipe reports
    // false.
    ThumbCacheIndex none;
    ThumbCacheIndexOpen(none, m_indexPath.c_str());
    EXPECT_FALSE(ThumbCacheIndexWipe(none)) << "nothing left to delete";
}

TEST_F(ThumbCache, CachedThumbnailValidity)
{
    CThumbnailDataObj record(u"a.jpg", Pattern(4, 0).data(), 4);
    record.SetSourceTime(10, 20);
    struct Case {
        int32_t flag;
        FILETIME time;
        bool apply;
        bool usable;
    };
    // The time must match exactly: 11 against 10 in the low half is enough to refuse. With
    // matching times the flag decides: 1 is usable only when orientation is applied, 2 only when
    // it is not, and 0 is tested with it applied.
    for (const Case& c : { Case { 0, { 10, 20 }, true, true }, Case { 0, { 11, 20 }, true, false },
             Case { 1, { 10, 20 }, true, true }, Case { 1, { 10, 20 }, false, false },
             Case { 2, { 10, 20 }, false, true }, Case { 2, { 10, 20 }, true, false } }) {
        record.SetOrientationFlag(c.flag);
        EXPECT_EQ(ThumbCacheFolder::IsUsable(record, c.time, c.apply), c.usable) << c.flag << " " << c.apply;
    }
}

TEST_F(ThumbCache, UnusablePathsAreNotCached)
{
    ThumbCacheIndex index;
    ASSERT_TRUE(ThumbCacheIndexOpen(index, m_indexPath.c_str()));
    // A header has room for 260 UTF-16 units of path, from byte 28 to 548, and this path has 301.
    // The folder object is still returned, and it is the load that refuses, so callers must check
    // the load and not just the pointer.
    const std::u16string tooLong = u"/" + std::u16string(300, u'x');
    EXPECT_FALSE(ThumbCacheIndexGetFolder(index, tooLong.c_str())->Load());
    ThumbCacheIndex nowhere;
    // The open does not make the missing parent folder of an index; it fails.
    EXPECT_FALSE(ThumbCacheIndexOpen(nowhere, W(tempDir() / "missing" / "zp_cache.idx").c_str()));
}

} // namespace

// A folder reached by two spellings of its path (mixed, doubled or trailing separators) is one
// folder of the cache, whichever spelling finds, renames or removes it.
TEST_F(ThumbCache, OneFolderUnderEverySpellingOfItsPath)
{
    const std::u16string spellings[] = { u"/photos/2024", u"/photos\\2024", u"\\photos//2024\\", u"/photos/2024/" };
    {
        ThumbCacheIndex index;
        ASSERT_TRUE(ThumbCacheIndexOpen(index, m_indexPath.c_str()));
        // Made through the spelling with a backslash, so the stored path has to be the cleaned one
        // and not simply the first one seen.
        ThumbCacheFolder* first = ThumbCacheIndexGetFolder(index, spellings[1].c_str());
        for (const std::u16string& spelling : spellings) {
            SCOPED_TRACE(win32::ToUtf8(spelling));
            // Comparing pointers proves that no second folder object was made for another
            // spelling.
            EXPECT_EQ(ThumbCacheIndexGetFolder(index, spelling.c_str()), first);
            EXPECT_EQ(ThumbCacheIndexFindFolder(index, spelling.c_str()), first);
        }
        EXPECT_EQ(ThumbCacheIndexGetFolderCount(index), 1);
        EXPECT_EQ(first->GetPath(), u"/photos/2024");
        ASSERT_TRUE(first->Load());
        auto record = Thumb(u"a.jpg", 100);
        ASSERT_TRUE(first->AddLarge(record));
        ASSERT_TRUE(first->Save());
        ASSERT_TRUE(ThumbCacheIndexSave(index));
    }
    ThumbCacheIndex index;
    ASSERT_TRUE(ThumbCacheIndexOpen(index, m_indexPath.c_str()));
    EXPECT_EQ(ThumbCacheIndexGetFolderCount(index), 1);
    // Both arguments are cleaned: the old path ends in a separator it was not stored with, and the
    // new one is found below with forward slashes.
    EXPECT_TRUE(ThumbCacheIndexRenameFolder(index, u"/photos\\2024\\", u"/photos\\2025"));
    EXPECT_TRUE(ThumbCacheIndexFindFolder(index, u"/photos/2025/"));
    EXPECT_FALSE(ThumbCacheIndexFindFolder(index, u"/photos/2024"));
    ThumbCacheIndexRemoveFolder(index, u"\\photos\\2025");
    EXPECT_EQ(ThumbCacheIndexGetFolderCount(index), 0);
}

namespace {

// Tells whether a save wrote into the existing file or put another in its place. Returns 0 when
// the file cannot be examined, so a test should rule out 0 before it compares.
ino_t InodeOf(const fs::path& file)
{
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

// The folder paths of an index file's records, in the order they stand.
std::vector<std::u16string> FolderPathsOf(const std::string& index)
{
    std::vector<std::u16string> paths;
    // Starts behind the appendix and takes only whole records, so an index of 564 bytes gives an
    // empty list.
    for (size_t at = 564; at + 1616 <= index.size(); at += 1616) {
        std::u16string path;
        // The path fills bytes 28 to 548 of the record's header, two bytes a unit with the low one
        // first, and ends at the first zero unit or at the end of the field. The casts to uint8_t
        // matter: a negative char would spread its sign over the high byte.
        for (size_t c = at + 28; c + 1 < at + 548; c += 2) {
            const char16_t ch = static_cast<char16_t>(uint8_t(index[c]) | uint8_t(index[c + 1]) << 8);
            if (!ch)
                break;
            path.push_back(ch);
        }
        paths.push_back(path);
    }
    return paths;
}

} // namespace

// The index is written with its folders in the order of their paths, whatever order the map has.
TEST_F(ThumbCache, IndexListsItsFoldersInPathOrder)
{
    // The order of saving is neither sorted nor reversed, so a file that merely followed it would
    // not pass.
    for (const char16_t* path : { u"/m", u"/b", u"/z", u"/a" })
        SaveFolder(path, [](ThumbCacheFolder& folder) {
            auto record = Thumb(u"x.jpg", 10);
            folder.AddLarge(record);
        });
    EXPECT_EQ(FolderPathsOf(ReadFile(m_indexFile)), (std::vector<std::u16string> { u"/a", u"/b", u"/m", u"/z" }));
}

// A reopen that changes nothing but its folder's use time writes the index where it stands: the
// same file, those eight bytes new. Any other change replaces the file.
TEST_F(ThumbCache, IndexIsRewrittenInPlaceOnlyWhenUseTimesAloneChanged)
{
    struct Case {
        const char* name;
        std::function<void(ThumbCacheIndex&, CFolderDataObj&)> change;
        bool inPlace;
    };
    using I = ThumbCacheIndex;
    using R = CFolderDataObj;
    // The cases press on both edges of the eight bytes: the key ends just before them and the
    // source time begins just after. A comparison off by one byte would take one of those for a
    // change of use time.
    const std::vector<Case> cases {
        { "nothing", [](I&, R&) {}, true },
        { "use time", [](I&, R& r) { r.SetUseTime(0x01020304, 0x05060708); }, true },
        { "use time, high byte", [](I&, R& r) { r.SetUseTime(1, 0x80000000); }, true },
        { "key's high byte, just before the use time", [](I&, R& r) { r.SetKey(0x01000000); }, false },
        { "source time, just after the use time", [](I&, R& r) { r.SetSourceTime(1, 0); }, false },
        { "large count", [](I&, R& r) { r.SetLargeCount(r.GetLargeCount() + 1); }, false },
        { "small file's name", [](I&, R& r) { r.SetSmallFile(r.GetSmallFile() + u"x"); }, false },
        { "the appendix's use time", [](I& index, R&) { index.appendix->SetUseTime(5, 0); }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        for (const char16_t* path : { u"/a", u"/b" })
            SaveFolder(
                path,
                [](ThumbCacheFolder& folder) {
                    auto record = Thumb(u"x.jpg", 10);
                    folder.AddLarge(record);
                },
                7);
        const std::string before = ReadFile(m_indexFile);
        // The inode number is the evidence: writing in place keeps it, while a new file that takes
        // the name while the old one still exists has another.
        const ino_t inode = InodeOf(m_indexFile);
        ASSERT_NE(inode, 0u);

        ThumbCacheIndex index;
        ASSERT_TRUE(ThumbCacheIndexOpen(index, m_indexPath.c_str()));
        ThumbCacheFolder* folder = ThumbCacheIndexFindFolder(index, u"/b");
        ASSERT_TRUE(folder);
        c.change(index, folder->Record());
        const FILETIME useTime = folder->Record().GetUseTime();
        ASSERT_TRUE(ThumbCacheIndexSave(index));

        const std::string after = ReadFile(m_indexFile);
        EXPECT_EQ(InodeOf(m_indexFile) == inode, c.inPlace);
        ASSERT_EQ(after.size(), before.size());
        // "/b" is the second record: only its use time may differ from before.
        const size_t useTimeAt = 564 + 1616 + 4;
        std::string expected = before;
        for (int i = 0; i < 4; ++i) {
            expected[useTimeAt + i] = static_cast<char>(useTime.dwLowDateTime >> (8 * i));
            expected[useTimeAt + 4 + i] = static_cast<char>(useTime.dwHighDateTime >> (8 * i));
        }
        // Works both ways: in place, nothing but the use time may differ, and in the other cases
        // something else must, or the change was lost.
        EXPECT_EQ(after == expected, c.inPlace);

        ThumbCacheIndex reopened;
        ASSERT_TRUE(ThumbCacheIndexOpen(reopened, m_indexPath.c_str()));
        ThumbCacheFolder* read = ThumbCacheIndexFindFolder(reopened, u"/b");
        ASSERT_TRUE(read);
        EXPECT_EQ(read->Record().GetUseTime().dwLowDateTime, useTime.dwLowDateTime);
        EXPECT_EQ(read->Record().GetUseTime().dwHighDateTime, useTime.dwHighDateTime);
        EXPECT_EQ(ThumbCacheIndexGetFolderCount(reopened), 2);
        // Leaves no temporary file behind, whichever way the save went: besides the cache folder
        // only the index may stand here.
        for (const auto& entry : fs::directory_iterator(m_dir))
            EXPECT_EQ(entry.path().extension(), entry.is_directory() ? "" : ".idx") << entry.path();
    }
}

// Another process that saved the index after this one opened it: its file is not written into,
// the save replaces it whole (the last save wins, as before).
TEST_F(ThumbCache, IndexChangedSinceTheOpenIsReplacedNotPatched)
{
    for (const char16_t* path : { u"/a", u"/b" })
        SaveFolder(path, [](ThumbCacheFolder& folder) {
            auto record = Thumb(u"x.jpg", 10);
            folder.AddLarge(record);
        });
    ThumbCacheIndex mine;
    ASSERT_TRUE(ThumbCacheIndexOpen(mine, m_indexPath.c_str()));
    {
        // The other process marks "/a" used at 99.
        ThumbCacheIndex other;
        ASSERT_TRUE(ThumbCacheIndexOpen(other, m_indexPath.c_str()));
        // Only a use time changes, so this save keeps the file's inode and length. The later save
        // cannot tell from those two that the file is no longer the one it opened.
        ThumbCacheIndexFindFolder(other, u"/a")->SetUseTime(99, 0);
        ASSERT_TRUE(ThumbCacheIndexSave(other));
    }
    const ino_t theirs = InodeOf(m_indexFile);
    ThumbCacheIndexFindFolder(mine, u"/b")->SetUseTime(55, 0);
    ASSERT_TRUE(ThumbCacheIndexSave(mine));
    EXPECT_NE(InodeOf(m_indexFile), theirs);
    ThumbCacheIndex reopened;
    ASSERT_TRUE(ThumbCacheIndexOpen(reopened, m_indexPath.c_str()));
    // Back to 1, the value `mine` read at its open: the 99 of the other process is overwritten
    // because the file is written from memory and not merged.
    EXPECT_EQ(ThumbCacheIndexFindFolder(reopened, u"/a")->Record().GetUseTime().dwLowDateTime, 1u);
    EXPECT_EQ(ThumbCacheIndexFindFolder(reopened, u"/b")->Record().GetUseTime().dwLowDateTime, 55u);
}

// Bytes beyond the records the index lists, or a file that was missing, are replaced at the save
// even when no record changed.
TEST_F(ThumbCache, IndexNotReadExactlyIsReplacedAtTheSave)
{
    SaveFolder(u"/a", [](ThumbCacheFolder& folder) {
        auto record = Thumb(u"x.jpg", 10);
        folder.AddLarge(record);
    });
    const std::string saved = ReadFile(m_indexFile);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The appendix still lists one folder, but the file holds its record twice, 3796 bytes. The
    // records in use are unchanged, so only the unread rest can cause the file to be replaced.
    for (const Case& c : { Case { "a record more than listed", saved + saved.substr(564) } }) {
        WriteFile(m_indexFile, c.bytes);
        const ino_t inode = InodeOf(m_indexFile);
        ThumbCacheIndex index;
        ASSERT_TRUE(ThumbCacheIndexOpen(index, m_indexPath.c_str())) << c.name;
        ASSERT_TRUE(ThumbCacheIndexSave(index)) << c.name;
        EXPECT_NE(InodeOf(m_indexFile), inode) << c.name;
        EXPECT_EQ(ReadFile(m_indexFile), saved) << c.name;
    }
    fs::remove(m_indexFile);
    ThumbCacheIndex fresh;
    ASSERT_TRUE(ThumbCacheIndexOpen(fresh, m_indexPath.c_str()));
    // Nothing was read, so there are no earlier bytes to compare with, and the save has to write
    // the file even though no folder was added.
    EXPECT_TRUE(fresh.opened.empty());
    ASSERT_TRUE(ThumbCacheIndexSave(fresh));
    EXPECT_EQ(ReadFile(m_indexFile).size(), 564u);
}

// The large data file is parsed on a thread of its own only from 256 listed thumbnails; either
// way every record is loaded.
TEST_F(ThumbCache, LargeSideParsedApartOnlyWhenLong)
{
    // A count of -1 can come from a damaged record and must not start a thread.
    for (const auto& [count, apart] : std::vector<std::pair<int32_t, bool>> {
             { -1, false }, { 0, false }, { 255, false }, { 256, true }, { 5000, true } })
        EXPECT_EQ(ThumbCacheFolder::ParsesLargeSideApart(count), apart) << count;
    // One folder just below the limit and one at it, so both ways of loading run with nearly the
    // same contents.
    for (const int count : { 255, 256 }) {
        SCOPED_TRACE(count);
        const std::u16string path = u"/n" + win32::FromUtf8(std::to_string(count));
        SaveFolder(path, [&](ThumbCacheFolder& folder) {
            for (int i = 0; i < count; ++i) {
                // Size and seed both follow from the number, so any record can be checked without
                // keeping a list. The last of 256 has 20 + 255 % 7 = 23 bytes and seed 255.
                auto large = Thumb(win32::FromUtf8(std::to_string(i) + ".jpg"), 20 + i % 7, uint8_t(i));
                EXPECT_TRUE(folder.AddLarge(large));
            }
            // A small thumbnail under a name that is also on the large side shows that both maps
            // are complete when the load returns, with or without the extra thread.
            auto small = Thumb(u"0.jpg", 5, 9);
            EXPECT_TRUE(folder.AddSmall(small));
        });
        ThumbCacheIndex index;
        ASSERT_TRUE(ThumbCacheIndexOpen(index, m_indexPath.c_str()));
        ThumbCacheFolder* folder = ThumbCacheIndexFindFolder(index, path.c_str());
        ASSERT_TRUE(folder);
        ASSERT_TRUE(folder->Load());
        EXPECT_EQ(folder->LargeMap().size(), size_t(count));
        EXPECT_EQ(folder->Record().GetLargeCount(), count);
        EXPECT_EQ(folder->SmallMap().size(), 1u);
        // The last record added is looked up because a parse that ended early would be likeliest
        // to miss it.
        const CThumbnailDataObj* last = folder->FindLarge(win32::FromUtf8(std::to_string(count - 1) + ".jpg"));
        ASSERT_TRUE(last);
        EXPECT_EQ(ImageOf(*last), Pattern(20 + (count - 1) % 7, uint8_t(count - 1)));
        EXPECT_FALSE(folder->IsLargeDirty());
    }
}

// An index file removed or grown since the open is written anew, whole.
TEST_F(ThumbCache, IndexRemovedOrGrownSinceTheOpenIsWrittenWhole)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> meanwhile;
    };
    const std::vector<Case> cases {
        { "removed", [](const fs::path& file) { fs::remove(file); } },
        { "a byte appended", [](const fs::path& file) { std::ofstream(file, std::ios::app | std::ios::binary) << '\1'; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        SaveFolder(u"/a", [](ThumbCacheFolder& folder) {
            auto record = Thumb(u"x.jpg", 10);
            folder.AddLarge(record);
        });
        const std::string saved = ReadFile(m_indexFile);
        ThumbCacheIndex index;
        ASSERT_TRUE(ThumbCacheIndexOpen(index, m_indexPath.c_str()));
        // Taken alone this change would be written in place; it is what happens to the file next
        // that rules this out.
        ThumbCacheIndexFindFolder(index, u"/a")->SetUseTime(42, 0);
        c.meanwhile(m_indexFile);
        ASSERT_TRUE(ThumbCacheIndexSave(index));
        const std::string after = ReadFile(m_indexFile);
        // The result is compared by its bytes and not by its inode, since the number of a removed
        // file may be given to the new one. The equal size also shows that the appended byte is
        // gone.
        ASSERT_EQ(after.size(), saved.size());
        EXPECT_EQ(after.substr(0, 564 + 4), saved.substr(0, 564 + 4));
        // The use time fills bytes 568 to 575, lowest first, so 42 is found in the first of them.
        // The parts before and after it must be as they were saved.
        EXPECT_EQ(static_cast<uint8_t>(after[564 + 4]), 42);
        EXPECT_EQ(after.substr(564 + 12), saved.substr(564 + 12));
    }
}
