// Loading a large folder (batches read on helper threads) and sorting it by keys read once:
// both must give exactly what the one-by-one listing and the pairwise comparison give.

#include "content/folders/CSupportFileFormat.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentId.h"
#include "content/folders/IZPFileOperator.h"
#include "content/folders/PidlUtil.h"
#include "content/folders/HelperThreads.h"
#include "TempEnv.h"

#include "winstring.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace content;

namespace {

namespace fs = std::filesystem;

// path.string() gives the path's native bytes, taken here as UTF-8, and FromUtf8 turns them into
// the UTF-16 the folder code works with, so Korean names come through whole.
std::u16string W(const fs::path& path)
{
    return win32::FromUtf8(path.string());
}

// A folder that lets the test ask the pairwise comparison its sort is held to.
class ComparedFolder : public CZPFolder {
public:
    using CZPFolder::CZPFolder;
    // Passes its arguments on unchanged, so an order computed here follows the folder's own
    // CompareContents and not a copy of its rules.
    int Compare(IZPContentBase* a, IZPContentBase* b, int32_t key, IShellFolder* shell)
    {
        return CompareContents(a, b, key, shell);
    }
};

// Each test gets a directory with a Korean name inside the temporary one, so non-ASCII text is in
// every path from the start. The tests fill it with Make, then open it with OpenFolder and call
// Load.
class FolderListing : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        // Only these two extensions are registered as pictures. The uppercase .PNG files must
        // match as well, while the .txt files must stay out of the listing.
        for (const auto* ext : { u"jpg", u"png" })
            GetSupportFileFormat().AddFormat(ext, 0);
        // TearDown undoes these three steps in the reverse order.
        InitDesktopGlobals();
        AcquireShellAllocator();
        SetGlobalOperatorBuilder(&m_builder);
        m_dir = tempDir() / "목록";
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        // The global pointer refers to the member m_builder, so it is cleared before the fixture
        // is destroyed.
        SetGlobalOperatorBuilder(nullptr);
        ReleaseShellAllocator();
        FreeDesktopGlobals();
    }

    // The time is set after the temporary stream has closed at the end of its statement; closing
    // it later would write the data out and renew the time. Ages count back from m_now, so two
    // files with the same hoursAgo get the same time.
    void Make(const std::string& name, size_t bytes, int hoursAgo) const
    {
        std::ofstream(m_dir / name) << std::string(bytes, 'x');
        fs::last_write_time(m_dir / name, m_now - std::chrono::hours(hoursAgo));
    }

    // The absolute list is freed only after the constructor has run, because the child item from
    // PidlFindLast is a position inside that list.
    ContentRefPtr<ComparedFolder> OpenFolder() const
    {
        LPITEMIDLIST absolute = nullptr;
        EXPECT_TRUE(ParsePathFromDesktop(W(m_dir).c_str(), &absolute));
        int32_t id = NextContentId();
        auto* folder = new ComparedFolder(
            id, absolute, PidlFindLast(absolute), W(m_dir.parent_path()).c_str(), W(m_dir.filename()).c_str());
        PidlFree(absolute);
        return ContentRefPtr<ComparedFolder>::Adopt(folder);
    }

    // Takes the folder's present order as a separate vector, so a later Sort or Load does not
    // disturb the sequence a test still compares with.
    static std::vector<CZPFolder::Holder> Contents(CZPFolder& folder)
    {
        std::vector<CZPFolder::Holder> contents;
        for (int32_t i = 0; i < folder.GetCount(); ++i)
            contents.push_back(folder.GetAt(i));
        return contents;
    }

    static std::string Name(const CZPFolder::Holder& content) { return win32::ToUtf8(content->GetName()); }

    CZPShellOperatorBuilder m_builder;
    fs::path m_dir;
    // Read once per fixture: calling now() for every file would make the times differ slightly and
    // leave the sort tests without ties.
    const fs::file_time_type m_now = fs::file_time_type::clock::now();
};

// Several batches, the later ones read on helper threads: every photo, archive and folder
// once, in the shell's order, each with the size and time of its own file.
TEST_F(FolderListing, LargeFolderListsEveryItemOnceWithItsOwnAttributes)
{
    constexpr int kPhotos = 1500;
    std::map<std::string, size_t> sizes;
    for (int i = 0; i < kPhotos; ++i) {
        // Two prefixes and two extensions are mixed: 0 gives "IMG_0.PNG", 1 gives "사진 1.jpg" and 3
        // gives "사진 3.PNG".
        const std::string name = (i % 2 ? "사진 " : "IMG_") + std::to_string(i) + (i % 3 ? ".jpg" : ".PNG");
        // Size repeats every 97 files and age every 50, so the pair repeats only after 4850, more
        // than the 1500 made here. Attributes swapped between two photos therefore always show.
        // Photo 100, for example, has 3 bytes and age 0.
        sizes[name] = static_cast<size_t>(i % 97);
        Make(name, sizes[name], i % 50);
    }
    // The notes must never be listed, the dot files only when hidden items are asked for, and the
    // folders in every full load.
    for (int i = 0; i < 40; ++i) {
        Make("note " + std::to_string(i) + ".txt", 3, 1);
        Make(".hidden " + std::to_string(i) + ".jpg", 5, 1);
        fs::create_directories(m_dir / ("폴더 " + std::to_string(i)));
    }
    Make("backup.zip", 7, 2);
    // The target is never created, so the entry can be classed only by its own name. The link to a
    // folder below counts as a folder, which makes 41 of them.
    fs::create_symlink(m_dir / "gone.jpg", m_dir / "dangling.jpg");
    fs::create_symlink(m_dir / "폴더 0", m_dir / "link to folder");

    auto folder = OpenFolder();
    int32_t hidden = 0;
    ASSERT_TRUE(folder->Load(hidden));
    const auto contents = Contents(*folder);
    // Photos, the dangling link (a photo by its name), the archive, folders and the folder link.
    ASSERT_EQ(contents.size(), size_t(kPhotos + 1 + 1 + 40 + 1));
    EXPECT_EQ(folder->GetCountOfKind(kKindPhoto), kPhotos + 1);
    EXPECT_EQ(folder->GetCountOfKind(kKindFolder), 41);
    EXPECT_EQ(folder->GetCountOfKind(kKindArchive), 1);

    std::vector<std::u16string> names;
    int64_t total = 0;
    for (const auto& content : contents) {
        names.push_back(content->GetName());
        // Folders are left out of the expected total, which the folder's own GetFileSize must
        // match below.
        if (content->GetKind() != kKindFolder)
            total += content->GetFileSize();
        // The links, the archive and the folders are not in the map, so they skip the checks for
        // each file.
        const auto found = sizes.find(Name(content));
        if (found == sizes.end())
            continue;
        SCOPED_TRACE(Name(content));
        EXPECT_EQ(content->GetKind(), kKindPhoto);
        EXPECT_EQ(content->GetFileSize(), int64_t(found->second));
        // The expected time is read back with stat, so it is what the file system stored, whatever
        // precision it kept of the time Make set.
        struct stat st { };
        ASSERT_EQ(::stat((m_dir / Name(content)).c_str(), &st), 0);
        const FILETIME written = content->GetLastWriteTime();
        const uint64_t ticks = (uint64_t(written.dwHighDateTime) << 32) | written.dwLowDateTime;
        // FILETIME counts 100 ns ticks from 1601 and stat counts from 1970, 11644473600 seconds
        // later. A file written 1 s and 250 ns after 1970 gives 11644473601 * 10000000 + 2 ticks.
        EXPECT_EQ(ticks, uint64_t(st.st_mtim.tv_sec + 11644473600LL) * 10000000 + uint64_t(st.st_mtim.tv_nsec / 100));
    }
    EXPECT_EQ(folder->GetFileSize(), total) << "what every file added, folders nothing";
    // Plain comparison of UTF-16 units, so "IMG_10.jpg" comes before "IMG_2.jpg" here, unlike
    // after a sort by name.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << "added in the shell's listing order";
    EXPECT_EQ(std::set<std::u16string>(names.begin(), names.end()).size(), names.size()) << "each item once";

    // A second Load replaces the contents and does not add to them: 1543 items become 1583.
    hidden = 1;
    ASSERT_TRUE(folder->Load(hidden));
    EXPECT_EQ(folder->GetCount(), int32_t(contents.size() + 40)) << "hidden photos too";

    // The second argument caps the count, and 0 means no cap. The result of 1501 also shows that
    // LoadKind leaves the hidden photos out, although the Load before it included them.
    ASSERT_TRUE(folder->LoadKind(kKindPhoto, 10));
    EXPECT_EQ(folder->GetCount(), 10);
    ASSERT_TRUE(folder->LoadKind(kKindPhoto, 0));
    EXPECT_EQ(folder->GetCount(), kPhotos + 1);
    EXPECT_EQ(folder->GetCountOfKind(kKindFolder), 0);
}

// The sort orders by keys read once per content; it must make the same order as sorting
// with the pairwise comparison, equal keys included (the sort is not stable, so equal
// contents keep whatever place the same comparisons give them).
TEST_F(FolderListing, SortGivesTheOrderOfThePairwiseComparison)
{
    // The names differ by leading zeros, by case, by script or by digit runs too long for a 64-bit
    // integer, the places where a key read once could part from the pairwise comparison.
    const std::vector<std::string> tricky = { "IMG_7.jpg", "IMG_07.jpg", "IMG_007.jpg", "IMG_0007.jpg", "IMG_70.jpg",
        "IMG_8.jpg", "img_7.jpg", "a12345678901234567890123456789.jpg", "a12345678901234567890123456788.jpg", "a9.jpg",
        "a10.jpg", "사진A.jpg", "사진a.jpg", "a사진.jpg", "A사진.jpg", "사진 10.jpg", "사진 9.jpg", "Photo.JPG",
        "photo.jpg", "PHOTO.jpg", "pHoTo.jpg", "Ä.jpg", "ä.jpg", "ß.jpg", "ẞ.jpg", "İ.jpg", "i.jpg", "I.jpg", "K.jpg",
        "k.jpg", "Ω.jpg", "ω.jpg", "😀.jpg", "\xEF\xBD\x81.jpg", "_x.jpg", "-x.jpg", "x.jpg", "X.jpg", "x .jpg",
        "x..jpg", "1.jpg", "01.jpg", "001.jpg", "IMG_9.jpg", "IMG_10.jpg", "IMG_010.jpg", "img_10.jpg", "a1b2.jpg",
        "a1b10.jpg", "a1B10.jpg", "a01b10.jpg", "a999999999999999999999999999999.jpg",
        "a0999999999999999999999999999999.jpg", "a1000000000000000000000000000000.jpg", "사진 2.jpg", "사진 02.jpg",
        "사진2.jpg", "0.jpg", "00.jpg", "9x.jpg", "10x.jpg" };
    int i = 0;
    for (const std::string& name : tricky) {
        Make(name, static_cast<size_t>(i % 4), i % 3); // many equal sizes and times
        ++i;
    }
    // 7919 shares no factor with 300, so consecutive values of i never give the same name, yet the
    // files are made out of numeric order: 100 gives n200.png and 101 gives n19.png.
    for (; i < 300; ++i)
        Make("n" + std::to_string(i * 7919 % 300) + ".png", static_cast<size_t>(i % 5), i % 4);
    for (const char* name : { "Sub", "sub", "가", "_x", "10", "9", "010", "2 폴더" })
        fs::create_directories(m_dir / name);

    auto folder = OpenFolder();
    int32_t hidden = 0;
    ASSERT_TRUE(folder->Load(hidden));
    struct Case {
        int32_t key;
        int32_t ascending;
    };
    // All cases run on one folder, so each sort starts from the order the previous one left.
    // Values other than 1, here 0, 2 and -1, all mean descending.
    const Case cases[] = {
        { CZPFolder::kSortByName, 1 },
        { CZPFolder::kSortBySize, 1 },
        { CZPFolder::kSortByName, 0 },
        { CZPFolder::kSortByModified, 1 },
        { CZPFolder::kSortBySize, 0 },
        { CZPFolder::kSortByCreated, 1 },
        { CZPFolder::kSortByModified, 2 },
        { CZPFolder::kSortByType, 1 },
        { CZPFolder::kSortByDimensions, 1 },
        { CZPFolder::kSortByName, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.key) + " ascending " + std::to_string(c.ascending));
        // The pairwise sort from the same starting order.
        std::vector<CZPFolder::Holder> expected = Contents(*folder);
        // Stays null for size and the two times, whose comparison is called without a shell
        // folder.
        IShellFolder* shell = nullptr;
        if (c.key == CZPFolder::kSortByName || c.key == CZPFolder::kSortByType
            || c.key == CZPFolder::kSortByDimensions) {
            ASSERT_TRUE(BindFolder(folder->GetAbsolutePidl(), &shell));
        }
        std::sort(expected.begin(), expected.end(), [&](const CZPFolder::Holder& a, const CZPFolder::Holder& b) {
            // Kind decides first and the key only within one kind. Descending reverses the whole
            // result, so the kinds swap ends too.
            const int kinds = a->GetKind() < b->GetKind() ? -1 : (b->GetKind() < a->GetKind() ? 1 : 0);
            const int order = kinds ? kinds : folder->Compare(a.Get(), b.Get(), c.key, shell);
            return c.ascending == 1 ? order < 0 : order > 0;
        });
        // Released only after std::sort, whose comparator uses it on each call.
        if (shell)
            shell->Release();

        folder->Sort(c.key, c.ascending);
        const std::vector<CZPFolder::Holder> sorted = Contents(*folder);
        ASSERT_EQ(sorted.size(), expected.size());
        // Compares object pointers, so two contents with equal keys that changed places still
        // fail.
        for (size_t k = 0; k < sorted.size(); ++k)
            ASSERT_EQ(sorted[k].Get(), expected[k].Get())
                << "at " << k << ": " << Name(sorted[k]) << " instead of " << Name(expected[k]);
    }
}

// Names sort as the file manager lists them: folders first, digit runs as numbers, and names
// equal but for leading zeros or case in one fixed order.
TEST_F(FolderListing, NameSortReadsDigitRunsAsNumbers)
{
    // Size and age are the same for all of these. The long x names differ in the last digit or in
    // length, so a number cut to 64 bits or rounded to a double would misplace them.
    const std::vector<std::string> files = { "IMG_9.jpg", "IMG_10.jpg", "img_10.jpg", "IMG_010.jpg", "IMG_11.jpg",
        "a1b2.jpg", "a1b10.jpg", "x999999999999999999999999999998.jpg", "x999999999999999999999999999999.jpg",
        "x1000000000000000000000000000000.jpg", "사진 2.jpg", "사진 10.jpg" };
    for (const std::string& name : files)
        Make(name, 1, 0);
    for (const char* name : { "10", "9", "010" })
        fs::create_directories(m_dir / name);
    auto folder = OpenFolder();
    int32_t hidden = 0;
    ASSERT_TRUE(folder->Load(hidden));

    // 9 precedes 10 although '1' is the smaller character. For equal numbers fewer leading zeros
    // come first, and that outranks case: IMG_10, img_10, IMG_010.
    const std::vector<std::string> ascending = { "9", "10", "010", "a1b2.jpg", "a1b10.jpg", "IMG_9.jpg", "IMG_10.jpg",
        "img_10.jpg", "IMG_010.jpg", "IMG_11.jpg", "x999999999999999999999999999998.jpg",
        "x999999999999999999999999999999.jpg", "x1000000000000000000000000000000.jpg", "사진 2.jpg", "사진 10.jpg" };
    folder->Sort(CZPFolder::kSortByName, 1);
    std::vector<std::string> names;
    for (const auto& content : Contents(*folder))
        names.push_back(Name(content));
    EXPECT_EQ(names, ascending);
}

// The name order compares each name's lowered text; that equals _wcsicmp only because no
// character lowers to the terminator.
TEST(FolderSortKeys, NoCharacterLowersToTheTerminator)
{
    // Starts at 1 because 0 is the terminator itself. The counter is wider than char16_t, which
    // would wrap at 0xFFFF and never end the loop.
    for (char32_t c = 1; c < 0x10000; ++c)
        ASSERT_NE(win32::ToLowerChar(static_cast<char16_t>(c)), u'\0') << std::hex << uint32_t(c);
}

// One HelperThreads object serves all rounds of a case, so work left over from an earlier round
// would show up as a wrong count in a later one.
TEST(HelperThreadsTest, EveryIndexOnceInEveryRound)
{
    struct Case {
        const char* name;
        unsigned helpers;
        std::vector<size_t> rounds;
    };
    // A round of 0 must return without a call, and the round of 3 right after 4096 must not run an
    // index of the larger one.
    const Case cases[] = {
        { "no helper: the caller does all", 0, { 5, 300 } },
        { "helpers over rounds of every size", 3, { 0, 1, 4, 5, 257, 4096, 3, 1000 } },
        { "more helpers than items", 8, { 2, 7 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HelperThreads helpers(c.helpers);
        // Fewer helpers than asked for are accepted; the rounds must still be complete.
        EXPECT_LE(helpers.Count(), c.helpers);
        for (size_t count : c.rounds) {
            std::vector<std::atomic<int>> calls(count);
            // ForEach has to return only after the last call has finished, since the counters are
            // read right after it and destroyed at the end of the round. They are atomic because
            // several threads may be adding at once.
            helpers.ForEach(count, [&](size_t i) { calls[i].fetch_add(1); });
            for (size_t i = 0; i < count; ++i)
                ASSERT_EQ(calls[i].load(), 1) << "index " << i << " of " << count;
        }
    }
}

} // namespace
