/*
 * Exercises the zip reader against archives built in memory, so that each header field and data
 * byte can be damaged at a known offset. Most tests take the same path: build an archive, wrap its
 * bytes in a data source, open it, locate an entry, then open, read and close that entry. The
 * reader holds one current entry, so locating must come before opening, and opening before
 * reading. Results are plain ints: 1 is success, 0 the end of a list or of an entry's data, and
 * negative values are errors. The CRC verdict comes from closing the entry, which is why the
 * shared read helper returns the result of the close.
 */
#include "xamlui/CZPUnzipFile.h"

#include "ZipFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace XamlUi;

using ziptest::Entry;

namespace {

// Tests pass temporary strings that die with the statement calling Open, while entries are read
// later, so they rely on the source keeping its own bytes.
std::unique_ptr<IZPZipData> Source(const std::string& bytes)
{
    return std::make_unique<CZPMemoryData>(bytes.data(), bytes.size());
}

// Makes repeatable bytes in which a misplaced or repeated chunk shows up. The i / 7 term breaks
// the 256-byte period that i * 131 alone would have: index 7 gives 917 + 1 = 918, which is 150
// after the mask.
std::string Payload(size_t size)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    return s;
}

// The whole entry as the asset package reads it: located, opened, read, CRC checked.
int ReadWhole(CZPUnzipFile& zip, const char* name, std::string& out)
{
    // The 0 asks for a match that ignores case, so callers may pass a name in another spelling
    // than the archive's.
    int r = zip.LocateFile(name, 0);
    if (r != 1)
        return r;
    ZipEntryInfo info {};
    zip.GetCurrentFileInfo(&info);
    r = zip.OpenCurrentFile();
    if (r != 1)
        return r;
    // The buffer takes its size from the header, so this waits until the open has succeeded. An
    // absurd size such as 0xFFFFFFFF is refused there with -500 and is not allocated here.
    out.assign(info.uncompressedSize, '\0');
    size_t done = 0;
    // For an empty entry the loop body does not run, and the close alone decides the result.
    while (done < out.size()) {
        int n = zip.ReadCurrentFile(out.data() + done, static_cast<unsigned>(out.size() - done));
        // A 0 here means the data ended before the size in the header was reached. That is no
        // error code of the reader, so the helper reports its own -9999 to keep a short entry
        // apart from a failed one.
        if (n <= 0) {
            // The entry is closed on this path too, so that the reader is not left with it open.
            // The result of this close is dropped because the read has already settled the
            // outcome.
            zip.CloseCurrentFile();
            return n < 0 ? n : -9999;
        }
        done += static_cast<size_t>(n);
    }
    // A wrong checksum surfaces here as -300, after every read has succeeded.
    return zip.CloseCurrentFile();
}

} // namespace

TEST(UnzipFile, StoredAndDeflatedEntriesReadBackExactly)
{
    const std::string big = Payload(100000);
    // The same large payload is stored and deflated, so a difference between the two points at the
    // decompression path. The empty entries cover both methods with no bytes to deliver.
    const std::vector<Entry> entries = {
        { "a/stored.bin", big, false },
        { "a/deflated.bin", big, true },
        { "empty.txt", "", false },
        { "empty-deflated.txt", "", true },
        { "small.xaml", "<Grid/>", true },
    };
    // Look-ups must give the same answers with and without the name cache, so the whole set runs
    // under both settings.
    for (bool cache : { false, true }) {
        SCOPED_TRACE(cache ? "name cache" : "no name cache");
        CZPUnzipFile zip;
        ASSERT_TRUE(zip.Open(Source(ziptest::Build(entries)), cache));
        EXPECT_EQ(zip.GetEntryCount(), 5);
        for (const auto& e : entries) {
            SCOPED_TRACE(e.name);
            std::string out;
            EXPECT_EQ(ReadWhole(zip, e.name.c_str(), out), 1);
            EXPECT_EQ(out, e.data);
        }
    }
}

TEST(UnzipFile, ReadsInChunksAndStopsAtTheEndOfTheEntry)
{
    const std::string data = Payload(40000);
    for (bool deflate : { false, true }) {
        SCOPED_TRACE(deflate ? "deflate" : "stored");
        CZPUnzipFile zip;
        ASSERT_TRUE(zip.Open(Source(ziptest::Build({ { "x", data, deflate } })), false));
        ASSERT_EQ(zip.LocateFile("x", 1), 1);
        ASSERT_EQ(zip.OpenCurrentFile(), 1);
        std::string out;
        // The chunk size does not divide the entry: 40000 is five chunks of 7000 and a rest of
        // 5000, so the end falls inside a chunk.
        char chunk[7000];
        int n;
        while ((n = zip.ReadCurrentFile(chunk, sizeof(chunk))) > 0)
            out.append(chunk, static_cast<size_t>(n));
        // The loop also stops on a negative error; this tells a proper end from a failure.
        EXPECT_EQ(n, 0);
        EXPECT_EQ(out, data);
        // Asking past the end gives nothing more.
        EXPECT_EQ(zip.ReadCurrentFile(chunk, sizeof(chunk)), 0);
        // The entry is still open and at its end, yet a null buffer or a zero length is reported
        // as a bad argument and not as 0.
        EXPECT_EQ(zip.ReadCurrentFile(nullptr, 5), CZPUnzipFile::kBadBuffer);
        EXPECT_EQ(zip.ReadCurrentFile(chunk, 0), CZPUnzipFile::kBadBuffer);
        // All bytes have been read, so this 1 also says that the checksum matched.
        EXPECT_EQ(zip.CloseCurrentFile(), 1);
        EXPECT_EQ(zip.ReadCurrentFile(chunk, 1), CZPUnzipFile::kNotOpen);
        // Closing twice gives the local header code, -100, and not the kNotOpen that a read gives
        // in the same state.
        EXPECT_EQ(zip.CloseCurrentFile(), CZPUnzipFile::kBadLocalHeader);
    }
}

TEST(UnzipFile, ArchivesBehindAStubAndBeforeALongCommentAreFound)
{
    const std::vector<Entry> entries = { { "one.txt", "first", false }, { "two.txt", "second", true } };
    struct Case {
        const char* name;
        std::string prefix;
        std::string comment;
    };
    // The end record is found from the back of the data, behind a comment whose length field has
    // 16 bits, so 65535 is the longest possible. The fixed part of the record has 22 bytes, which
    // puts its start 65557 bytes from the end in the third case. In the last case 22 + 65513 makes
    // exactly 65535, another boundary for a backward search.
    const Case cases[] = {
        { "plain", "", "" },
        { "stub before", std::string(5000, 'M'), "" },
        { "longest comment", "", std::string(65535, 'c') },
        { "stub and comment", std::string(100, 'S'), std::string(65513, 'c') },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CZPUnzipFile zip;
        ASSERT_TRUE(zip.Open(Source(ziptest::Build(entries, nullptr, c.prefix, c.comment)), true));
        std::string out;
        // The second entry is read because it needs both a walk through the directory and a
        // correct local header position behind the stub.
        EXPECT_EQ(ReadWhole(zip, "two.txt", out), 1);
        EXPECT_EQ(out, "second");
    }
}

TEST(UnzipFile, NonZipDataAndEmptyArchivesHaveNoEntries)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool isZip;
    };
    // The signature case has the four bytes that start an end record but not the rest of its 22,
    // so finding the signature must not be enough. An archive without entries is still a valid
    // one.
    const Case cases[] = {
        { "empty", "", false },
        { "text", "this is not a zip archive at all", false },
        { "signature only", "PK\x05\x06", false },
        { "empty archive", ziptest::Build({}), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CZPUnzipFile zip;
        EXPECT_EQ(zip.Open(Source(c.bytes), true), c.isZip);
        // A refused source and an empty archive answer alike from here on: there is no current
        // entry to search from or to open.
        EXPECT_EQ(zip.LocateFile("a", 0), CZPUnzipFile::kNoCurrentEntry);
        EXPECT_EQ(zip.OpenCurrentFile(), CZPUnzipFile::kNoCurrentEntry);
    }
    // Without any call to Open the code is kNoSource instead. It comes back even for a null info
    // pointer, and stepping on reports the end of the list.
    CZPUnzipFile none;
    EXPECT_EQ(none.LocateFile("a", 0), CZPUnzipFile::kNoSource);
    EXPECT_EQ(none.GetCurrentFileInfo(nullptr), CZPUnzipFile::kNoSource);
    EXPECT_EQ(none.GoToNextFile(), 0);
}

TEST(UnzipFile, NamesOfUpTo511BytesCanBeLocated)
{
    // 511 bytes is the longest name accepted. One byte more is a bad name, which callers can tell
    // from a well-formed name that is absent.
    std::string longest(511, 'n');
    CZPUnzipFile zip;
    ASSERT_TRUE(zip.Open(Source(ziptest::Build({ { longest, "x", false } })), true));
    EXPECT_EQ(zip.LocateFile(longest.c_str(), 1), 1);
    std::string tooLong(512, 'n');
    EXPECT_EQ(zip.LocateFile(tooLong.c_str(), 1), CZPUnzipFile::kBadName);
    EXPECT_EQ(zip.LocateFile("missing", 1), CZPUnzipFile::kNotFound);
}

TEST(UnzipFile, CaseInsensitiveLookUpDoesNotDependOnEarlierLookUps)
{
    const std::vector<Entry> entries = {
        { "Assets/Images/a.png", "A", false },
        { "assets/images/A.PNG", "second spelling", false },
        { "Xamls/language.xaml", "L", false },
    };
    using Step = std::pair<const char*, int>;
    // Each history leaves the reader, and the cache when there is one, in a different state before
    // the look-up under test. A search that started from the current entry, or trusted whichever
    // spelling was cached last, would find the second picture in some of them.
    const std::vector<std::vector<Step>> histories = {
        {},
        { { "Xamls/language.xaml", 1 } }, // scans past both spellings
        { { "missing", 1 } }, // scans the whole directory
        { { "assets/images/A.PNG", 1 } },
    };
    for (bool cache : { false, true }) {
        for (const auto& history : histories) {
            SCOPED_TRACE(testing::Message() << "cache " << cache << ", history " << history.size());
            CZPUnzipFile zip;
            ASSERT_TRUE(zip.Open(Source(ziptest::Build(entries)), cache));
            // The results are ignored on purpose: one of the names does not exist, and what
            // matters is the state left behind.
            for (const auto& [name, sensitive] : history)
                zip.LocateFile(name, sensitive);
            std::string out;
            // Without case the first entry of the directory that matches wins, every time.
            EXPECT_EQ(ReadWhole(zip, "ASSETS/IMAGES/A.png", out), 1);
            // The two spellings hold different data, so the content shows which entry was chosen.
            EXPECT_EQ(out, "A");
            ASSERT_EQ(zip.LocateFile("assets/images/A.PNG", 1), 1);
            EXPECT_EQ(zip.GetCurrentFileName(), "assets/images/A.PNG");
            // The same text was found a moment ago without regard to case. An exact look-up must
            // not be answered from that match.
            EXPECT_EQ(zip.LocateFile("ASSETS/IMAGES/A.png", 1), CZPUnzipFile::kNotFound);
        }
    }
}

// Damages one property of the first entry per case and expects a particular code from the open.
// Fields that stand in both headers lie two bytes further on in the central one: flags at 6 and 8,
// method at 8 and 10, CRC at 14 and 16, sizes at 18 and 20, then 22 and 24. Patching one side
// tests that the headers are compared; patching both tests the value itself.
TEST(UnzipFile, DamagedHeadersAreRefusedWithTheirCode)
{
    const std::string data = Payload(3000);
    struct Case {
        const char* name;
        bool deflate;
        std::function<void(std::string&, const ziptest::Layout&)> damage;
        int openResult;
    };
    const Case cases[] = {
        { "local signature", false, [](std::string& z, const ziptest::Layout& l) { z[l.localHeaders[0]] = 'X'; },
            -100 },
        { "local method differs", false,
            [](std::string& z, const ziptest::Layout& l) { ziptest::Patch16(z, l.localHeaders[0] + 8, 8); }, -200 },
        { "unknown method in both", false,
            [](std::string& z, const ziptest::Layout& l) {
                // Both headers get the same method, so the comparison passes and the refusal has
                // to come from the method being neither stored nor deflated.
                ziptest::Patch16(z, l.localHeaders[0] + 8, 12);
                ziptest::Patch16(z, l.centralHeaders[0] + 10, 12);
            },
            -200 },
        { "encrypted", true,
            [](std::string& z, const ziptest::Layout& l) {
                // Bit 0 of the flags marks an encrypted entry. It is refused with the code for a
                // bad method.
                ziptest::Patch16(z, l.localHeaders[0] + 6, 1);
                ziptest::Patch16(z, l.centralHeaders[0] + 8, 1);
            },
            -200 },
        { "local crc differs", true,
            [](std::string& z, const ziptest::Layout& l) { ziptest::Patch32(z, l.localHeaders[0] + 14, 1234); }, -300 },
        { "local compressed size differs", true,
            [](std::string& z, const ziptest::Layout& l) { ziptest::Patch32(z, l.localHeaders[0] + 18, 1); }, -400 },
        { "local size differs", true,
            [](std::string& z, const ziptest::Layout& l) { ziptest::Patch32(z, l.localHeaders[0] + 22, 1); }, -500 },
        { "local name length differs", false,
            [](std::string& z, const ziptest::Layout& l) { ziptest::Patch16(z, l.localHeaders[0] + 26, 2); }, -600 },
        { "local header offset beyond the data", false,
            [](std::string& z, const ziptest::Layout& l) {
                // A local header has 30 fixed bytes, so from this offset its end is 0x10000000E. A
                // bounds check done in 32 bits would wrap to 14 and pass.
                ziptest::Patch32(z, l.centralHeaders[0] + 42, 0xFFFFFFF0u);
            },
            -100 },
        { "compressed size beyond the data", true,
            [](std::string& z, const ziptest::Layout& l) {
                // The headers agree on this size, so it can be refused only by comparing it with
                // the bytes that exist.
                ziptest::Patch32(z, l.localHeaders[0] + 18, 0xFFFFFFFFu);
                ziptest::Patch32(z, l.centralHeaders[0] + 20, 0xFFFFFFFFu);
            },
            -400 },
        { "huge uncompressed size", true,
            [](std::string& z, const ziptest::Layout& l) {
                // The claimed size has to be turned down at the open, before a caller allocates a
                // buffer of nearly 4 GiB from it.
                ziptest::Patch32(z, l.localHeaders[0] + 22, 0xFFFFFFFFu);
                ziptest::Patch32(z, l.centralHeaders[0] + 24, 0xFFFFFFFFu);
            },
            -500 },
        { "stored sizes disagree", false,
            [](std::string& z, const ziptest::Layout& l) {
                // A stored entry has equal sizes by nature. Here the compressed size stays 3000
                // while the other says 5000, and the code is the one for the compressed size.
                ziptest::Patch32(z, l.localHeaders[0] + 22, 5000);
                ziptest::Patch32(z, l.centralHeaders[0] + 24, 5000);
            },
            -400 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ziptest::Layout layout;
        std::string archive = ziptest::Build({ { "x.bin", data, c.deflate }, { "y", "y", false } }, &layout);
        c.damage(archive, layout);
        CZPUnzipFile zip;
        ASSERT_TRUE(zip.Open(Source(archive), true));
        // Locating succeeds in every case, because the damage is judged when the entry is opened.
        ASSERT_EQ(zip.LocateFile("x.bin", 0), 1);
        EXPECT_EQ(zip.OpenCurrentFile(), c.openResult);
        char b[16];
        // A failed open must leave no entry open, or this read would deliver data from a refused
        // entry.
        EXPECT_EQ(zip.ReadCurrentFile(b, sizeof(b)), CZPUnzipFile::kNotOpen);
        // The neighbour is still readable.
        std::string out;
        // Moving on to another entry must work after the failure, without opening the archive
        // again.
        EXPECT_EQ(ReadWhole(zip, "y", out), 1);
    }
}

TEST(UnzipFile, DamagedDataIsReportedWithoutHanging)
{
    const std::string data = Payload(50000);
    struct Case {
        const char* name;
        bool deflate;
        std::function<void(std::string&, const ziptest::Layout&)> damage;
        int wholeRead; // what ReadWhole gives
    };
    // Every case here passes the open, so the damage has to show while reading or closing. In the
    // flipped byte case the sizes still fit and the reads succeed, which leaves the checksum as
    // the one thing that can reveal it.
    const Case cases[] = {
        { "wrong crc, stored", false,
            [](std::string& z, const ziptest::Layout& l) {
                // Both copies get the same wrong value. With one of them patched, the open would
                // already refuse the entry for differing headers.
                ziptest::Patch32(z, l.localHeaders[0] + 14, 77);
                ziptest::Patch32(z, l.centralHeaders[0] + 16, 77);
            },
            -300 },
        { "wrong crc, deflated", true,
            [](std::string& z, const ziptest::Layout& l) {
                ziptest::Patch32(z, l.localHeaders[0] + 14, 77);
                ziptest::Patch32(z, l.centralHeaders[0] + 16, 77);
            },
            -300 },
        { "flipped data byte, stored", false,
            [](std::string& z, const ziptest::Layout& l) { z[l.dataStarts[0] + 10] ^= 0x5A; }, -300 },
        { "garbage deflate stream", true,
            [](std::string& z, const ziptest::Layout& l) {
                // The low three bits of the first 0xFF read as a final block of type 3, which
                // deflate reserves, so inflating fails at once.
                for (size_t i = 0; i < 64; ++i)
                    z[l.dataStarts[0] + i] = static_cast<char>(0xFF);
            },
            Z_DATA_ERROR },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ziptest::Layout layout;
        std::string archive = ziptest::Build({ { "x", data, c.deflate } }, &layout);
        c.damage(archive, layout);
        CZPUnzipFile zip;
        ASSERT_TRUE(zip.Open(Source(archive), true));
        std::string out;
        int r = ReadWhole(zip, "x", out);
        // In this table Z_DATA_ERROR stands for any of three outcomes: the zlib error itself, an
        // entry that ends short, or a checksum mismatch. What matters is that the read ends and
        // does not report success.
        if (c.wholeRead == Z_DATA_ERROR)
            EXPECT_TRUE(r == Z_DATA_ERROR || r == -9999 || r == -300) << r;
        else
            EXPECT_EQ(r, c.wholeRead);
    }
}

TEST(UnzipFile, TruncatedArchivesAreRefusedOrReadShort)
{
    const std::string data = Payload(20000);
    ziptest::Layout layout;
    const std::string archive = ziptest::Build({ { "a", data, true }, { "b", data, false } }, &layout);
    // Every cut: the reader never reads outside the bytes it has and never reports a whole entry.
    for (size_t keep : { size_t(0), size_t(10), layout.dataStarts[0] + 100, layout.dataStarts[1] + 5,
             layout.centralHeaders[1], layout.endRecord + 10, archive.size() - 1 }) {
        SCOPED_TRACE(keep);
        CZPUnzipFile zip;
        bool opened = zip.Open(Source(archive.substr(0, keep)), true);
        // Refusing the archive is a valid outcome. Just the cuts that still open have to prove
        // that the entry does not read as whole.
        if (!opened)
            continue;
        std::string out;
        EXPECT_NE(ReadWhole(zip, "a", out), 1);
    }
    // A cut comment leaves the directory readable.
    std::string withComment = ziptest::Build({ { "a", "z", false } }, nullptr, "", "comment");
    // The record announces seven comment bytes and four remain, so the length in the record must
    // not be required to fit the data.
    CZPUnzipFile zip;
    EXPECT_TRUE(zip.Open(Source(withComment.substr(0, withComment.size() - 3)), true));
}

// A source whose reads of the entry's data fail (a file cut or unreadable under the reader):
// the entry reads short, never as bytes that were not read.
class FailingDataReads final : public IZPZipData {
public:
    // The failing range is half open: a read at failFrom fails, one at failTo works.
    FailingDataReads(const std::string& bytes, uint64_t failFrom, uint64_t failTo)
        : m_data(bytes.data(), bytes.size())
        , m_failFrom(failFrom)
        , m_failTo(failTo)
    {
    }
    void Seek(uint64_t position) override { m_data.Seek(position); }
    int Read(void* destination, int count) override
    {
        // The position at the start of the read decides. A read that begins before the range and
        // runs into it is passed through whole.
        const uint64_t at = m_data.GetPosition();
        return at >= m_failFrom && at < m_failTo ? 0 : m_data.Read(destination, count);
    }
    // The small reads bypass the failing range, so header fields fetched through them stay
    // readable wherever they lie.
    bool ReadUInt32(uint32_t& out) override { return m_data.ReadUInt32(out); }
    bool ReadUInt16(uint32_t& out) override { return m_data.ReadUInt16(out); }
    bool ReadByte(uint32_t& out) override { return m_data.ReadByte(out); }
    uint64_t GetSize() const override { return m_data.GetSize(); }
    uint64_t GetPosition() const override { return m_data.GetPosition(); }

private:
    CZPMemoryData m_data;
    uint64_t m_failFrom;
    uint64_t m_failTo;
};

TEST(UnzipFile, AFailedReadOfTheDataEndsTheEntryShort)
{
    const std::string data = Payload(3000);
    for (bool deflate : { false, true }) {
        SCOPED_TRACE(deflate);
        ziptest::Layout layout;
        const std::string archive = ziptest::Build({ { "x", data, deflate } }, &layout);
        CZPUnzipFile zip;
        // The range runs from the first data byte up to the central header. The headers stay
        // outside it, so opening and locating succeed and the failure first appears while data is
        // read.
        ASSERT_TRUE(zip.Open(std::make_unique<FailingDataReads>(archive, layout.dataStarts[0], layout.centralHeaders[0]), true));
        std::string out;
        // Stored and deflated entries must both end with a read of 0, which the helper turns into
        // -9999. A byte count here would pass off unread memory as content.
        EXPECT_EQ(ReadWhole(zip, "x", out), -9999);
    }
}

TEST(UnzipFile, DirectoryEntriesOutsideTheDirectoryAreRefused)
{
    ziptest::Layout layout;
    std::string archive = ziptest::Build({ { "a", "1", false }, { "b", "2", false } }, &layout);
    // The second entry's name length points past the end of the directory.
    ziptest::Patch16(archive, layout.centralHeaders[1] + 28, 500);
    CZPUnzipFile zip;
    // The archive still opens, and the entry ahead of the damaged one stays reachable. The broken
    // one counts as not found.
    ASSERT_TRUE(zip.Open(Source(archive), false));
    EXPECT_EQ(zip.LocateFile("a", 1), 1);
    EXPECT_EQ(zip.LocateFile("b", 1), CZPUnzipFile::kNotFound);
    // Directory offset beyond the end record: not an archive.
    std::string bad = ziptest::Build({ { "a", "1", false } }, &layout);
    ziptest::Patch32(bad, layout.endRecord + 16, 0x7FFFFFFF);
    // The same object is opened again after holding a good archive, so earlier success must not
    // carry over.
    EXPECT_FALSE(zip.Open(Source(bad), true));
    // Entry counts that disagree, or another disk.
    bad = ziptest::Build({ { "a", "1", false } }, &layout);
    // Offset 8 holds the number of entries on this disk. It now says 2 while the total beside it
    // still says 1.
    ziptest::Patch16(bad, layout.endRecord + 8, 2);
    EXPECT_FALSE(zip.Open(Source(bad), true));
    bad = ziptest::Build({ { "a", "1", false } }, &layout);
    // Offset 4 is the number of the disk itself, so any value but 0 means an archive split over
    // several.
    ziptest::Patch16(bad, layout.endRecord + 4, 1);
    EXPECT_FALSE(zip.Open(Source(bad), true));
}

TEST(UnzipFile, WalksTheDirectoryInOrder)
{
    CZPUnzipFile zip;
    ASSERT_TRUE(zip.Open(Source(ziptest::Build({ { "1", "", false }, { "2", "", false }, { "3", "", false } })), true));
    std::string names;
    for (int r = zip.GoToFirstFile(); r == 1; r = zip.GoToNextFile())
        names += zip.GetCurrentFileName();
    EXPECT_EQ(names, "123");
    // Stepping on at the end keeps reporting the end and does not wrap round to the first entry.
    EXPECT_EQ(zip.GoToNextFile(), 0);
}

TEST(UnzipFile, DirectoryTreeMergesFolderNamesThatDifferInCase)
{
    CZPUnzipFile zip;
    ASSERT_TRUE(zip.Open(Source(ziptest::Build({ { "Images/", "", false, 0x10 }, { "Images/Main/a.png", "a", false },
                             { "images/Main/b.png", "b", false }, { "top.txt", "t", false } })),
        true));
    ZipDirectoryNode root;
    EXPECT_EQ(zip.BuildDirectoryTree(&root), 1);
    EXPECT_STREQ(root.GetName(), "root");
    // The two spellings of the folder become one node, and top.txt adds none because the tree
    // holds folders, not files.
    ASSERT_EQ(root.GetChildCount(), 1);
    ZipDirectoryNode* images = root.GetChild(0);
    // The spelling met first is the one the node keeps.
    EXPECT_STREQ(images->GetName(), "Images");
    EXPECT_EQ(images->GetParent(), &root);
    ASSERT_EQ(images->GetChildCount(), 1);
    EXPECT_STREQ(images->GetChild(0)->GetName(), "Main");
    EXPECT_EQ(images->GetChild(0)->GetChildCount(), 0);
    // An index outside the children gives null on either side, so callers can probe without asking
    // for the count.
    EXPECT_EQ(images->GetChild(-1), nullptr);
    EXPECT_EQ(images->GetChild(1), nullptr);
    EXPECT_EQ(CZPUnzipFile::FindChild(nullptr, "x"), nullptr);
    EXPECT_EQ(zip.BuildDirectoryTree(nullptr), 0);
}

TEST(UnzipFile, CompareNamesOrdersBytesUnsigned)
{
    struct Case {
        const char* a;
        const char* b;
        int sensitive;
        int expected;
    };
    // Results are exactly -1, 0 or 1, and a name that is the beginning of another sorts before it.
    // The byte 0xB0 is 176 unsigned but -80 as a signed char, so a signed comparison would put it
    // before "a", which is 97.
    const Case cases[] = {
        { "abc", "abc", 1, 0 },
        { "abc", "ABC", 1, 1 },
        { "abc", "ABC", 0, 0 },
        { "ab", "abc", 1, -1 },
        { "\xB0\xA1", "a", 1, 1 }, // a Korean lead byte sorts after ASCII
        { "\xB0\xA1", "\xB0\xA1", 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(CZPUnzipFile::CompareNames(c.a, c.b, c.sensitive), c.expected);
    }
}

// The result codes are numbers callers see and log: each keeps its value.
TEST(UnzipFile, ResultCodesKeepTheirNumbers)
{
    const std::pair<int, int> codes[] = {
        { CZPUnzipFile::kOk, 1 },
        { CZPUnzipFile::kEndOfList, 0 },
        { CZPUnzipFile::kNotFound, -1 },
        { CZPUnzipFile::kBadLocalHeader, -100 },
        { CZPUnzipFile::kBadMethod, -200 },
        { CZPUnzipFile::kBadCrc, -300 },
        { CZPUnzipFile::kBadCompressedSize, -400 },
        { CZPUnzipFile::kBadUncompressedSize, -500 },
        { CZPUnzipFile::kBadName, -600 },
        { CZPUnzipFile::kNoCurrentEntry, -700 },
        { CZPUnzipFile::kBadBuffer, -800 },
        { CZPUnzipFile::kNotOpen, -900 },
        { CZPUnzipFile::kNoSource, -1000 },
    };
    for (const auto& [code, number] : codes)
        EXPECT_EQ(code, number);
    CZPUnzipFile zip;
    ASSERT_TRUE(zip.Open(Source(ziptest::Build({})), true));
    // Writes the bare number instead of the constant, to check what a caller really receives from
    // a look-up.
    EXPECT_EQ(zip.LocateFile("a", 0), -700);
}

// A deflated entry whose headers claim more than its data holds ends after what it holds: later
// reads give 0, never a byte count.
TEST(UnzipFile, AnEntryShorterThanItsHeadersSayEndsAfterItsData)
{
    ziptest::Layout layout;
    std::string archive = ziptest::Build({ { "x.bin", "hello world", true } }, &layout);
    // Both headers claim 20 bytes, so they agree and the open succeeds, although the stream
    // inflates to 11.
    ziptest::Patch32(archive, layout.localHeaders[0] + 22, 20);
    ziptest::Patch32(archive, layout.centralHeaders[0] + 24, 20);
    CZPUnzipFile zip;
    ASSERT_TRUE(zip.Open(Source(archive), true));
    ASSERT_EQ(zip.LocateFile("x.bin", 0), 1);
    ASSERT_EQ(zip.OpenCurrentFile(), 1);
    char b[64] {};
    // The caller offers 64 bytes and the headers promise 20, but the count is the 11 that were
    // produced.
    EXPECT_EQ(zip.ReadCurrentFile(b, sizeof b), 11);
    EXPECT_EQ(std::string(b, 11), "hello world");
    EXPECT_EQ(zip.ReadCurrentFile(b, sizeof b), 0);
    EXPECT_EQ(zip.ReadCurrentFile(b, sizeof b), 0);
}
