/*
 * Drives CZPUnzipper over zip archives that each test builds, and often damages, in a temporary
 * directory. A test writes an archive under root(), opens it with the fixture's reader, looks up
 * items by archive path plus inner path, then extracts by key or by name into a file or buffer.
 * Failures are read through GetLastError right after the call, so the order of call and check
 * matters. Opening another archive with the same reader needs no Close first, and a failed Open
 * leaves the reader closed, with no root item.
 */
#include "ArkTestArchives.h"
#include "archive/CZPZIPExtractor.h"
#include "content/archive/CZPUnzipper.h"
#include "ZipWriter.h"

#include "TempEnv.h"
#include "wintime.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace content;

namespace fs = std::filesystem;
using glimmora::test::ReadFile;
using glimmora::test::TempEnvTest;
using glimmora::test::WriteFile;

namespace {

// The same two characters in three encodings: three bytes each in UTF-8, two each in CP949, one
// unit each in UTF-16. The byte strings go into the zips as entry names, and kKorean is what the
// reader must turn both into.
const std::string kKoreanUtf8 = "\xEC\x82\xAC\xEC\xA7\x84"; // 사진
const std::string kKoreanCp949 = "\xBB\xE7\xC1\xF8";
const std::u16string kKorean = u"\uC0AC\uC9C4";

std::u16string W(const fs::path& p)
{
    return win32::FromUtf8(p.string());
}

class Progress final : public IZPUnzipProgress {
public:
    void OnProgress(LPCWSTR name, uint64_t done, uint64_t total, BYTE* cancel) override
    {
        names.emplace_back(name);
        dones.push_back(done);
        totals.push_back(total);
        // Counted after the push, so calls are numbered from 1. With the default 0 nothing is ever
        // cancelled, since the size is at least 1 here.
        if (cancelAtCall == static_cast<int>(dones.size()))
            *cancel = 1;
    }
    std::vector<std::u16string> names;
    std::vector<uint64_t> dones;
    std::vector<uint64_t> totals;
    int cancelAtCall { 0 };
};

class ZPUnzipperTest : public TempEnvTest {
protected:
    std::u16string Path(const std::string& name) { return W(root() / name); }

    // Lookups take the archive's own path, a backslash and the inner path, such as
    // ".../list.zip\dir\a.jpg". An archive must be open: GetArchivePath gives null otherwise, and
    // a string can't be built from that.
    CZPZIPBaseItem* Find(const std::u16string& inside)
    {
        std::u16string full = std::u16string(m_reader.GetArchivePath()) + u"\\" + inside;
        return m_reader.FindItem(full.c_str());
    }

    CZPUnzipper m_reader;
};

TEST_F(ZPUnzipperTest, OpensOnlyZipFilesByNameAndSignature)
{
    ziptest::WriteZip(root() / "photos.ZIP", { { "a.jpg", "data" } });
    const std::string bytes = ReadFile(root() / "photos.ZIP");
    WriteFile(root() / "photos.cbz", bytes);
    // The zip is intact but its signature no longer stands at offset 0. The end record could still
    // be found from the back, so this pins the check to the first bytes.
    WriteFile(root() / "sfx.zip", std::string("MZ stub of a self-extractor") + bytes);
    WriteFile(root() / "text.zip", "not a zip");
    // Name and leading signature both pass here, so the failure comes later, when no directory is
    // found. That is why this row expects kUnzipOpenFailed and not kUnzipNotArchive.
    WriteFile(root() / "head-only.zip", "PK\x03\x04 and then nothing a zip needs");
    // With no entries there is no local header to start the file, so the signature check turns it
    // away.
    ziptest::WriteZip(root() / "empty.zip", {});
    ziptest::WriteZip(root() / kKoreanUtf8 / "a.zip", { { "a.jpg", "data" } });
    fs::create_directories(root() / "folder.zip");
    // A plain blocking open of a FIFO without a writer waits forever, so a reader that opened it
    // that way would hang the test instead of failing it.
    ASSERT_EQ(mkfifo((root() / "pipe.zip").c_str(), 0600), 0);

    // The rows share one reader, so their order counts. A failing row after an opening one shows
    // that the old archive is dropped, and the last row must open because the checks after the
    // loop use its path.
    struct Case {
        std::string name;
        bool opens;
        DWORD error;
    } cases[] = {
        { "photos.ZIP", true, kUnzipOk },
        { "photos.cbz", false, kUnzipNotArchive },
        { "sfx.zip", false, kUnzipNotArchive },
        { "text.zip", false, kUnzipNotArchive },
        { "empty.zip", false, kUnzipNotArchive },
        { "missing.zip", false, kUnzipFileMissing },
        { "folder.zip", false, kUnzipNotArchive },
        { "pipe.zip", false, kUnzipNotArchive },
        { "head-only.zip", false, kUnzipOpenFailed },
        { kKoreanUtf8 + "/a.zip", true, kUnzipOk },
    };
    for (const auto& c : cases) {
        // A marker value that no row expects, so Open has to set the code itself, even to kUnzipOk
        // on success.
        SetUnZipLastError(99);
        EXPECT_EQ(m_reader.Open(nullptr, Path(c.name).c_str(), FALSE), c.opens) << c.name;
        EXPECT_EQ(m_reader.GetLastError(), c.error) << c.name;
        EXPECT_EQ(m_reader.IsOpen(), c.opens) << c.name;
        EXPECT_EQ(m_reader.GetRootItem() != nullptr, c.opens) << c.name;
    }
    EXPECT_STREQ(win32::ToUtf8(m_reader.GetArchivePath()).c_str(), (root() / kKoreanUtf8 / "a.zip").c_str());
    EXPECT_TRUE(m_reader.Close());
    // A second Close has nothing left to close and says so by returning false.
    EXPECT_FALSE(m_reader.Close());
    EXPECT_EQ(m_reader.GetArchivePath(), nullptr);
    EXPECT_EQ(m_reader.GetEntryCount(), 0u);

    // Unlike CZPUnzipper, which swaps archives on Open, this class refuses a second Open while one
    // archive is held, even for the same path.
    CZPUnZip extractor;
    ASSERT_TRUE(extractor.Open(nullptr, Path("photos.ZIP").c_str()));
    EXPECT_FALSE(extractor.Open(nullptr, Path("photos.ZIP").c_str()));
    EXPECT_EQ(GetUnZipLastError(), kUnzipAlreadyOpen);
}

// Nine entries shared by the tree and flat tests. They cover a folder listed before its file and
// one listed after it, a zero-length name without a slash, two inner archives of which one is a
// zip, and Korean names in both encodings. The third field is true only for the name written as
// UTF-8.
std::vector<ziptest::ZipEntry> ListingEntries()
{
    return {
        { "dir/", "" },
        { "dir/a.jpg", "jpeg data", false, Z_DEFLATED, 0x3C8F'6000 },
        { "empty.jpg", "" },
        { "inner.zip", "zip data" },
        { "inner.rar", "rar data" },
        { kKoreanCp949 + ".jpg", "cp949", false, 0 },
        { kKoreanUtf8 + "2.jpg", "utf8", true },
        { "late/x.jpg", "x" },
        { "late/", "" },
    };
}

TEST_F(ZPUnzipperTest, TreeModeListsEntriesAsTheZipHasThem)
{
    ziptest::WriteZip(root() / "list.zip", ListingEntries());
    ASSERT_TRUE(m_reader.Open(nullptr, Path("list.zip").c_str(), FALSE));
    EXPECT_EQ(m_reader.GetEntryCount(), 9u);
    EXPECT_FALSE(m_reader.HasEncryptedEntries());

    // A null stored name skips that check. An empty entry such as "empty.jpg" counts as a folder
    // even without a trailing slash, and of the inner archives only the zip gets the archive kind.
    // The stored names differ too: "dir" comes from its own entry and has lost its slash, while
    // the "late" that is found was implied by "late/x.jpg" and keeps it.
    struct Case {
        std::u16string path;
        int kind;
        const char16_t* stored;
    } cases[] = {
        { u"dir", kZipItemFolder, u"dir" },
        { u"dir\\a.jpg", kZipItemFile, u"dir/a.jpg" },
        { u"empty.jpg", kZipItemFolder, u"empty.jpg" },
        { u"inner.zip", kZipItemArchive, u"inner.zip" },
        { u"inner.rar", kZipItemFile, u"inner.rar" },
        { kKorean + u".jpg", kZipItemFile, nullptr },
        { kKorean + u"2.jpg", kZipItemFile, nullptr },
        { u"late", kZipItemFolder, u"late/" },
        { u"late\\x.jpg", kZipItemFile, u"late/x.jpg" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win32::ToUtf8(c.path));
        CZPZIPBaseItem* item = Find(c.path);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetKind(), c.kind);
        if (c.stored) {
            WCHAR stored[64];
            ASSERT_TRUE(item->GetStoredName(stored, 64));
            EXPECT_EQ(std::u16string(stored), c.stored);
        }
    }
    // "late/" after "late/x.jpg" adds a second folder item; lookups find the first.
    int lates = 0;
    for (int i = 0; i < m_reader.GetRootItem()->GetChildCount(); ++i)
        lates += m_reader.GetRootItem()->GetChild(i)->Name() == u"late";
    EXPECT_EQ(lates, 2);

    CZPZIPBaseItem* a = Find(u"dir\\a.jpg");
    uint32_t compressed = 0, uncompressed = 0;
    a->GetSizes(compressed, uncompressed);
    EXPECT_EQ(uncompressed, 9u);
    EXPECT_GT(compressed, 0u);
    EXPECT_EQ(a->GetEntryInfo()->method, Z_DEFLATED);
    EXPECT_EQ(Find(kKorean + u".jpg")->GetEntryInfo()->method, 0);
    // This is the entry's DOS stamp 0x3C8F6000 unpacked. The date half 0x3C8F holds 30 years after
    // 1980, month 4 and day 15, and the time half 0x6000 holds hour 12 with no minutes or seconds.
    // The third field is the weekday, which the conversion ignores.
    SYSTEMTIME st { 2010, 4, 0, 15, 12, 0, 0, 0 };
    FILETIME expected {};
    ASSERT_TRUE(SystemTimeToFileTime(&st, &expected));
    EXPECT_EQ(win32::FileTimeValue(a->GetFileTime()), win32::FileTimeValue(expected));
    EXPECT_GT(a->GetKey(), 0);
}

TEST_F(ZPUnzipperTest, FlatModeListsFullPathsInDirectoryOrder)
{
    ziptest::WriteZip(root() / "list.zip", ListingEntries());
    ASSERT_TRUE(m_reader.Open(nullptr, Path("list.zip").c_str(), TRUE));
    std::vector<std::u16string> names;
    for (int i = 0; i < m_reader.GetRootItem()->GetChildCount(); ++i)
        names.push_back(m_reader.GetRootItem()->GetChild(i)->Name());
    // Each entry gives one child of the root, named by its whole path. No folder is implied by a
    // file's path here, so "late" appears once and after its file, where tree mode has two.
    EXPECT_EQ(names,
        (std::vector<std::u16string> { u"dir", u"dir\\a.jpg", u"empty.jpg", u"inner.zip", u"inner.rar",
            kKorean + u".jpg", kKorean + u"2.jpg", u"late\\x.jpg", u"late" }));
    CZPZIPBaseItem* a = Find(u"dir\\a.jpg");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Name(), u"dir\\a.jpg");
    EXPECT_EQ(Find(u"inner.zip")->GetKind(), kZipItemArchive);
}

TEST_F(ZPUnzipperTest, ExtractsByKeyAndByNameToFilesAndBuffers)
{
    const std::string big = ziptest::Payload(100'000);
    ziptest::WriteZip(root() / "x.zip",
        { { "Dir/Big.jpg", big }, { kKoreanCp949 + ".jpg", "cp949 bytes" },
            { kKoreanUtf8 + "2.jpg", "utf8 bytes", true } });
    ASSERT_TRUE(m_reader.Open(nullptr, Path("x.zip").c_str(), FALSE));
    CZPZIPBaseItem* item = Find(u"Dir\\Big.jpg");
    ASSERT_NE(item, nullptr);

    fs::path out = root() / "out.jpg";
    ASSERT_TRUE(m_reader.ExtractToFile(item->GetKey(), W(out).c_str()));
    EXPECT_EQ(m_reader.GetLastError(), kUnzipOk);
    EXPECT_EQ(ReadFile(out), big);

    fs::path named = root() / "named.jpg";
    ASSERT_TRUE(m_reader.ExtractNamedToFile(u"dir\\big.JPG", W(named).c_str())) << "ASCII case is ignored";
    EXPECT_EQ(ReadFile(named), big);

    // Ten bytes longer than the entry and filled with 0xEE, so a write past the end would show in
    // the byte right after the data.
    std::vector<BYTE> buffer(big.size() + 10, 0xEE);
    ASSERT_TRUE(m_reader.ExtractToBuffer(item->GetKey(), buffer.data(), static_cast<DWORD>(buffer.size())));
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + big.size()), big);
    EXPECT_EQ(buffer[big.size()], 0xEE) << "nothing written past the entry";
    // One byte too few is refused as a bad parameter; the entry is not cut to fit.
    EXPECT_FALSE(m_reader.ExtractToBuffer(item->GetKey(), buffer.data(), static_cast<DWORD>(big.size() - 1)));
    EXPECT_EQ(m_reader.GetLastError(), kUnzipBadParameter);

    std::vector<BYTE> small(32);
    ASSERT_TRUE(m_reader.ExtractNamedToBuffer((kKorean + u".jpg").c_str(), small.data(), 32));
    EXPECT_EQ(std::string(small.begin(), small.begin() + 11), "cp949 bytes");
    ASSERT_TRUE(m_reader.ExtractNamedToBuffer((kKorean + u"2.jpg").c_str(), small.data(), 32));
    EXPECT_EQ(std::string(small.begin(), small.begin() + 10), "utf8 bytes");

    // The calls are wrapped so that each runs inside the loop, after the error code is reset.
    // Otherwise a code left by the row before could pass for the right one.
    struct Failure {
        const char* what;
        std::function<BOOL()> call;
        DWORD error;
    } failures[] = {
        { "missing name", [&] { return m_reader.ExtractNamedToFile(u"nope.jpg", W(named).c_str()); },
            kUnzipEntryMissing },
        { "bad key", [&] { return m_reader.ExtractToFile(1234567, W(named).c_str()); }, kUnzipEntryMissing },
        { "no buffer", [&] { return m_reader.ExtractToBuffer(item->GetKey(), nullptr, 10); }, kUnzipBadParameter },
        { "no folder", [&] { return m_reader.ExtractToFile(item->GetKey(), W(root() / "none" / "x.jpg").c_str()); },
            kUnzipCreateFailed },
        { "name too long",
            [&] { return m_reader.ExtractNamedToFile(std::u16string(600, u'a').c_str(), W(named).c_str()); },
            kUnzipEntryMissing },
    };
    for (const auto& f : failures) {
        SetUnZipLastError(kUnzipOk);
        EXPECT_FALSE(f.call()) << f.what;
        EXPECT_EQ(m_reader.GetLastError(), f.error) << f.what;
    }

    ASSERT_FALSE(m_reader.ExtractToFile(1234567, W(named).c_str()));
    EXPECT_TRUE(m_reader.ExtractNamedToFile(u"Dir\\Big.jpg", W(named).c_str())) << "a failed seek does not stick";

    // A reader that was never opened must answer each call with false or null.
    CZPUnzipper closed;
    EXPECT_FALSE(closed.ExtractToFile(1, W(named).c_str()));
    EXPECT_FALSE(closed.SetPassword(u"x"));
    EXPECT_EQ(closed.FindItem(Path("x.zip").c_str()), nullptr);
}

TEST_F(ZPUnzipperTest, ProgressReportsEveryBlockAndCanCancel)
{
    const std::string big = ziptest::Payload(100'000);
    // Stored, not deflated, so the block sizes checked below follow from the entry's size alone.
    ziptest::WriteZip(root() / "p.zip", { { "big.jpg", big, false, 0 } });
    Progress progress;
    ASSERT_TRUE(m_reader.Open(&progress, Path("p.zip").c_str(), FALSE));
    CZPZIPBaseItem* item = Find(u"big.jpg");
    fs::path out = root() / "out.jpg";
    ASSERT_TRUE(m_reader.ExtractToFile(item->GetKey(), W(out).c_str()));
    // The counts are running totals in steps of 40960 bytes, and the last block carries the
    // remaining 100000 - 81920 = 18080. The final call therefore reports done equal to total.
    EXPECT_EQ(progress.dones, (std::vector<uint64_t> { 40960, 81920, 100000 }));
    EXPECT_EQ(progress.totals, (std::vector<uint64_t> { 100000, 100000, 100000 }));
    EXPECT_EQ(progress.names.front(), u"big.jpg");

    // Assigning keeps the object's address, which Open was given, so the reader goes on reporting
    // to it with empty lists and a call count starting over.
    progress = Progress {};
    progress.cancelAtCall = 2;
    EXPECT_FALSE(m_reader.ExtractToFile(item->GetKey(), W(out).c_str()));
    EXPECT_EQ(m_reader.GetLastError(), kUnzipCancelled);
    // The second call reports 81920 bytes, yet the file holds only 40960, so the callback comes
    // before its block is written. A cancelled extraction keeps this partial file, while a damaged
    // entry has its file removed.
    EXPECT_EQ(ReadFile(out), big.substr(0, 40960)) << "the first block stays";

    progress = Progress {};
    progress.cancelAtCall = 1;
    std::vector<BYTE> buffer(big.size());
    EXPECT_FALSE(m_reader.ExtractToBuffer(item->GetKey(), buffer.data(), static_cast<DWORD>(buffer.size())));
    EXPECT_EQ(m_reader.GetLastError(), kUnzipCancelled);
}

TEST_F(ZPUnzipperTest, EncryptedEntriesNeedAnAcceptedPassword)
{
    const std::string secret = ziptest::Payload(70'000);
    // The password must work whether the decrypted bytes still go through the inflater or are
    // already the content.
    for (const char* method : { "deflate", "store" }) {
        SCOPED_TRACE(method);
        fs::path file = root() / (std::string(method) + ".zip");
        // The folder entry comes first on purpose: it has no content to test a password on, so
        // SetPassword must look further.
        arktest::Write(file,
            { "zip", nullptr, { { "zip:encryption", "zipcrypt" }, { "zip:compression", method } }, "right" },
            { { "dir/", "", AE_IFDIR }, { "dir/a.jpg", secret }, { kKoreanUtf8 + ".jpg", "short" } });
        ASSERT_TRUE(m_reader.Open(nullptr, W(file).c_str(), FALSE));
        EXPECT_TRUE(m_reader.HasEncryptedEntries());
        CZPZIPBaseItem* a = Find(u"dir\\a.jpg");
        ASSERT_NE(a, nullptr);
        fs::path out = root() / "out.jpg";

        // No password is set yet. On the second pass this also shows that the one accepted for the
        // first archive is not carried over to the next.
        EXPECT_FALSE(m_reader.ExtractToFile(a->GetKey(), W(out).c_str()));
        EXPECT_EQ(m_reader.GetLastError(), kUnzipPasswordNeeded);
        std::vector<BYTE> buffer(secret.size());
        EXPECT_FALSE(m_reader.ExtractToBuffer(a->GetKey(), buffer.data(), static_cast<DWORD>(buffer.size())));
        EXPECT_EQ(m_reader.GetLastError(), kUnzipPasswordNeeded);

        // Case and trailing spaces count, and an empty password is not taken as a match. After a
        // refusal no password is held, so HasPassword stays false.
        for (const char16_t* wrong : { u"wrong", u"", u"Right", u"right " }) {
            EXPECT_FALSE(m_reader.SetPassword(wrong)) << win32::ToUtf8(wrong);
            EXPECT_EQ(m_reader.GetLastError(), kUnzipBadPassword);
            EXPECT_FALSE(m_reader.HasPassword());
        }
        EXPECT_FALSE(m_reader.SetPassword(nullptr));
        ASSERT_TRUE(m_reader.SetPassword(u"right")) << "the folder listed first does not decide";
        EXPECT_TRUE(m_reader.HasPassword());

        ASSERT_TRUE(m_reader.ExtractToFile(a->GetKey(), W(out).c_str())) << m_reader.GetLastError();
        EXPECT_EQ(ReadFile(out), secret);
        ASSERT_TRUE(m_reader.ExtractToBuffer(a->GetKey(), buffer.data(), static_cast<DWORD>(buffer.size())));
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), secret);
        // The size given is exactly the entry's five bytes, which is enough: no room for a
        // terminator is needed.
        ASSERT_TRUE(m_reader.ExtractNamedToBuffer((kKorean + u".jpg").c_str(), buffer.data(), 5));
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 5), "short");
        EXPECT_TRUE(m_reader.Close());
    }
}

TEST_F(ZPUnzipperTest, PasswordCheckByteFromTheCrc)
{
    // Without a data descriptor the header's check byte is the CRC's high byte.
    const std::string secret = ziptest::Payload(5000);
    ziptest::WriteZip(root() / "crc.zip", { { "a.jpg", secret, false, 0, 0x3C8F'6000, "pw" } });
    const std::string bytes = ReadFile(root() / "crc.zip");
    // Byte 6 of a local header, after the 4-byte signature and 2-byte version, is the low byte of
    // the flags. Bit 3 announces a data descriptor and bit 0 encryption. Both are asserted because
    // with bit 3 set the test would no longer exercise the CRC check byte.
    ASSERT_EQ(bytes[6] & 0x08, 0) << "no data descriptor";
    ASSERT_EQ(bytes[6] & 0x01, 1);

    ASSERT_TRUE(m_reader.Open(nullptr, Path("crc.zip").c_str(), FALSE));
    EXPECT_TRUE(m_reader.HasEncryptedEntries());
    EXPECT_FALSE(m_reader.SetPassword(u"PW"));
    ASSERT_TRUE(m_reader.SetPassword(u"pw"));
    std::vector<BYTE> buffer(secret.size());
    ASSERT_TRUE(m_reader.ExtractNamedToBuffer(u"a.jpg", buffer.data(), static_cast<DWORD>(buffer.size())))
        << m_reader.GetLastError();
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), secret);
}

TEST_F(ZPUnzipperTest, DamagedZipsGiveCodesNotCrashes)
{
    const std::string payload = ziptest::Payload(120'000);
    ziptest::WriteZip(root() / "good.zip", { { "a.jpg", payload }, { "b.jpg", payload, false, 0 } });
    const std::string bytes = ReadFile(root() / "good.zip");
    // Searched from the back because the end record closes the file, and the same four bytes could
    // turn up earlier in the payload.
    const size_t eocd = bytes.rfind("PK\x05\x06");
    ASSERT_NE(eocd, std::string::npos);

    // Opens an archive and extracts each child of its root, returning the open error, the last
    // extraction error, or kUnzipOk when everything worked. A later success does not clear an
    // earlier failure. Entries that do extract are compared in full, so damage to one must not
    // spoil the other.
    auto extractAll = [&](const std::string& name, BOOL flat) {
        if (!m_reader.Open(nullptr, Path(name).c_str(), flat))
            return m_reader.GetLastError();
        DWORD last = kUnzipOk;
        for (int i = 0; i < m_reader.GetRootItem()->GetChildCount(); ++i) {
            std::vector<BYTE> buffer(payload.size());
            CZPZIPBaseItem* item = m_reader.GetRootItem()->GetChild(i);
            if (m_reader.ExtractToBuffer(item->GetKey(), buffer.data(), static_cast<DWORD>(buffer.size())))
                EXPECT_EQ(std::string(buffer.begin(), buffer.end()), payload) << name;
            else
                last = m_reader.GetLastError();
        }
        return last;
    };

    // Flipped bytes inside the deflated data, and inside the stored data (caught by the CRC).
    std::string flipped = bytes;
    for (size_t i = 2000; i < 2100; ++i)
        flipped[i] = static_cast<char>(flipped[i] ^ 0x33);
    WriteFile(root() / "flip-deflate.zip", flipped);
    DWORD error = extractAll("flip-deflate.zip", FALSE);
    // Changed deflate data may break the inflater or may decode to wrong bytes that only the CRC
    // catches, so either code is right.
    EXPECT_TRUE(error == kUnzipReadFailed || error == kUnzipEntryFailed) << error;

    flipped = bytes;
    // The first match is the name in the local header, since the central directory follows the
    // data. Five bytes skip the name, and 5000 more land well inside the 120000 stored bytes.
    size_t stored = bytes.find("b.jpg") + 5 + 5000;
    flipped[stored] = static_cast<char>(flipped[stored] ^ 0x01);
    WriteFile(root() / "flip-stored.zip", flipped);
    EXPECT_EQ(extractAll("flip-stored.zip", FALSE), kUnzipEntryFailed);

    // Cut before the central directory ends.
    WriteFile(root() / "cut.zip", bytes.substr(0, eocd + 10));
    EXPECT_EQ(extractAll("cut.zip", FALSE), kUnzipOpenFailed);
    // Half the file ends inside the entries' data, so no end record is left at all.
    WriteFile(root() / "half.zip", bytes.substr(0, bytes.size() / 2));
    EXPECT_EQ(extractAll("half.zip", FALSE), kUnzipOpenFailed);

    // The end record promises more entries than the directory holds.
    std::string inflated = bytes;
    // The end record keeps the entry count twice, at offsets 8 and 10, as 16-bit little-endian
    // numbers. Setting both low bytes turns 2 into 50 and keeps the two in agreement.
    inflated[eocd + 8] = 50;
    inflated[eocd + 10] = 50;
    WriteFile(root() / "count.zip", inflated);
    for (BOOL flat : { FALSE, TRUE }) {
        error = extractAll("count.zip", flat);
        EXPECT_TRUE(error == kUnzipReadListFailed || error == kUnzipOpenFailed) << error;
        // Entries read before the shortage must not remain as a partial tree.
        EXPECT_EQ(m_reader.GetRootItem(), nullptr);
        EXPECT_FALSE(m_reader.IsOpen());
    }

    // Directory offsets that point nowhere.
    std::string offsets = bytes;
    // The directory's offset is a 32-bit little-endian number at offset 16, and this overwrites
    // its two low bytes with 0x7F7F. Which code results is left open; only success is ruled out.
    offsets[eocd + 16] = '\x7f';
    offsets[eocd + 17] = '\x7f';
    WriteFile(root() / "offset.zip", offsets);
    EXPECT_NE(extractAll("offset.zip", FALSE), kUnzipOk);
}

TEST_F(ZPUnzipperTest, ADamagedEntryLeavesNoFileBehind)
{
    const std::string big = ziptest::Payload(100'000);
    struct Case {
        const char* name;
        int method;
        std::function<void(std::string&, size_t dataAt)> damage;
    } cases[] = {
        { "stored, bytes changed (CRC error)", 0, [](std::string& z, size_t at) { z[at + 70'000] ^= 0x20; } },
        { "deflated, bytes changed (inflate or CRC error)", Z_DEFLATED,
            [](std::string& z, size_t at) {
                for (size_t i = 40; i < 90; ++i)
                    z[at + i] = static_cast<char>(z[at + i] ^ 0x5A);
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path zip = root() / "damaged.zip";
        ziptest::WriteZip(zip, { { "big.jpg", big, false, c.method } });
        std::string bytes = ReadFile(zip);
        // The entry's data starts at 37, after a fixed 30-byte header and the 7 letters of
        // "big.jpg". The stored case thus changes byte 70037 of the file, and the deflated case
        // bytes 77 to 126.
        c.damage(bytes, 30 + 7); // local header and name
        WriteFile(zip, bytes);
        ASSERT_TRUE(m_reader.Open(nullptr, W(zip).c_str(), FALSE));
        CZPZIPBaseItem* item = Find(u"big.jpg");
        ASSERT_NE(item, nullptr);
        const fs::path out = root() / "out.jpg";
        // With a file already there, its absence afterwards proves that the failed extraction
        // removed it, and not merely that none was created. The older content is lost as well.
        WriteFile(out, "an older file of the same name");
        EXPECT_FALSE(m_reader.ExtractToFile(item->GetKey(), W(out).c_str()));
        EXPECT_NE(m_reader.GetLastError(), kUnzipOk);
        EXPECT_FALSE(fs::exists(out));
        EXPECT_FALSE(m_reader.ExtractNamedToFile(u"big.jpg", W(out).c_str()));
        EXPECT_FALSE(fs::exists(out));
        // The next pass rewrites the same path, so the reader lets go of it first.
        m_reader.Close();
    }
}

} // namespace
