/*
 * Builds small archives on disk, opens them with CZPArkLib and checks the item tree, the lookups,
 * the passwords, the extraction and the error codes. Open turns the stored entry paths into a tree
 * of folder, file and archive items. FindItem walks that tree by a path that starts with the
 * archive's own path, and an item's key is what ExtractToFile takes. Most failures are checked
 * twice, by the FALSE result and by GetLastError, so a change to either one shows up here.
 */
#include "ArkFailure.h"
#include "ArkTestArchives.h"
#include "content/archive/CZPArkLib.h"
#include "content/archive/CZPZipFolder.h"
#include "ZipWriter.h"

#include "TempEnv.h"
#include "wintime.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace content;

namespace fs = std::filesystem;
using glimmora::test::ReadFile;
using glimmora::test::TempEnvTest;
using glimmora::test::WriteFile;

namespace {

// The same word in three encodings: the byte strings go into archives as entry names, and the
// UTF-16 one is what the tree must show.
const std::string kKoreanUtf8 = "\xEC\x82\xAC\xEC\xA7\x84"; // 사진
const std::string kKoreanCp949 = "\xBB\xE7\xC1\xF8";
const std::u16string kKorean = u"\uC0AC\uC9C4";

std::u16string W(const fs::path& p)
{
    return win32::FromUtf8(p.string());
}

class ZPArkLibTest : public TempEnvTest {
protected:
    std::u16string Path(const char* name) { return W(root() / name); }

    // Looks up an item by its path inside the open archive, with backslashes between the parts. An
    // archive must be open: GetArchivePath returns null otherwise, and a string can't be built
    // from null.
    CZPZIPBaseItem* Find(const std::u16string& inside)
    {
        std::u16string full = std::u16string(m_reader.GetArchivePath()) + u"\\" + inside;
        return m_reader.FindItem(full.c_str());
    }

    CZPArkLib m_reader;
};

TEST_F(ZPArkLibTest, OpenFailuresSetTheLastError)
{
    EXPECT_FALSE(m_reader.Open(nullptr, Path("missing.zip").c_str(), FALSE));
    EXPECT_EQ(m_reader.GetLastError(), kUnzipFileMissing);
    EXPECT_FALSE(m_reader.IsOpen());
    EXPECT_EQ(m_reader.FindItem(Path("missing.zip").c_str()), nullptr);

    WriteFile(root() / "a.zip", "just some text");
    EXPECT_FALSE(m_reader.Open(nullptr, Path("a.zip").c_str(), FALSE));
    EXPECT_EQ(m_reader.GetLastError(), kUnzipNotArchive);
    // Close reports FALSE because the failed Open left no archive behind; the root item and the
    // path are null for the same reason.
    EXPECT_FALSE(m_reader.Close()) << "nothing open";
    EXPECT_EQ(m_reader.GetRootItem(), nullptr);
    EXPECT_EQ(m_reader.GetArchivePath(), nullptr);

    ziptest::WriteZip(root() / "b.zip", { { "x.jpg", "data" } });
    CZPArkLib other;
    {
        // The library is unavailable only inside this block. The same object and file open right
        // after it, so a failed load must not be remembered.
        arktest::ScopedArkUnavailable unavailable;
        EXPECT_FALSE(other.Open(nullptr, Path("b.zip").c_str(), FALSE));
        EXPECT_EQ(other.GetLastError(), kUnzipInternal);
        EXPECT_FALSE(other.IsOpen());
        EXPECT_FALSE(other.HasEncryptedEntries());
    }
    EXPECT_TRUE(other.Open(nullptr, Path("b.zip").c_str(), FALSE)) << "the next open loads the library";
    EXPECT_EQ(other.GetLastError(), kUnzipOk);
    EXPECT_TRUE(other.Close());
    EXPECT_FALSE(other.IsOpen());
}

TEST_F(ZPArkLibTest, BuildsTheTreeFromEntryPaths)
{
    // The order matters. The first entry gets key 1, the "dir/" entry comes after a file inside it
    // and so meets a folder that already exists, and the last entry repeats the first one's path.
    const std::vector<arktest::Entry> entries {
        { "dir/sub/x.jpg", "jpeg!", AE_IFREG, "", 1'500'000'000 },
        { "inner.rar", "r" },
        { "data.Tar", "t" },
        { "photo.jpg.bak", "b" },
        { "nested/inner.zip", "z" },
        { kKoreanUtf8 + "/" + kKoreanUtf8 + ".jpg", "k" },
        { "dir/", "", AE_IFDIR },
        { "dir/sub/x.jpg", "again" },
    };
    for (const char* format : { "zip", "7zip", "paxr" }) {
        SCOPED_TRACE(format);
        fs::path file = root() / (std::string("tree.") + format);
        arktest::Write(file, { format }, entries);
        ASSERT_TRUE(m_reader.Open(nullptr, W(file).c_str(), FALSE));
        EXPECT_EQ(m_reader.GetLastError(), kUnzipOk);
        // The count is 0 here although eight entries were written, so it can't be used to tell
        // whether an archive is empty.
        EXPECT_EQ(m_reader.GetEntryCount(), 0u);
        CZPZIPFolderItem* root = m_reader.GetRootItem();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->Name(), u"\\");

        CZPZIPBaseItem* dir = Find(u"dir");
        ASSERT_NE(dir, nullptr);
        EXPECT_EQ(dir->GetKind(), kZipItemFolder);
        EXPECT_EQ(static_cast<CZPZIPFolderItem*>(dir)->GetChildCount(), 1) << "the folder entry joins the made folder";
        CZPZIPBaseItem* sub = Find(u"dir\\sub");
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->GetKind(), kZipItemFolder);
        // No entry names dir/sub itself. The folder was made from the path of x.jpg, so it has no
        // index to build a key from and gets -1.
        EXPECT_EQ(sub->GetKey(), -1);
        ASSERT_EQ(static_cast<CZPZIPFolderItem*>(sub)->GetChildCount(), 2) << "the same path twice gives two items";
        CZPZIPBaseItem* x = Find(u"dir\\sub\\x.jpg");
        ASSERT_NE(x, nullptr);
        // When a path occurs twice, the lookup returns the item that came first.
        EXPECT_EQ(x, static_cast<CZPZIPFolderItem*>(sub)->GetChild(0));
        EXPECT_EQ(x->GetKind(), kZipItemFile);
        EXPECT_EQ(x->GetKey(), 1) << "index + 1";
        uint32_t compressed = 0, uncompressed = 0;
        x->GetSizes(compressed, uncompressed);
        EXPECT_EQ(uncompressed, 5u);
        FILETIME expected = UnixTimeToFileTime(1'500'000'000);
        EXPECT_EQ(x->GetFileTime().dwLowDateTime, expected.dwLowDateTime);
        EXPECT_EQ(x->GetFileTime().dwHighDateTime, expected.dwHighDateTime);
        // The stored name is the last part only, not the whole dir/sub/x.jpg.
        WCHAR stored[32];
        ASSERT_TRUE(x->GetStoredName(stored, 32));
        EXPECT_EQ(std::u16string(stored), u"x.jpg");

        // The kind follows the last extension, whatever its case, and not the content: inner.rar
        // holds just one letter yet is an archive, while photo.jpg.bak is a plain file.
        struct Kind {
            const char16_t* path;
            int kind;
        } kinds[] = {
            { u"inner.rar", kZipItemArchive },
            { u"data.Tar", kZipItemArchive },
            { u"photo.jpg.bak", kZipItemFile },
            { u"nested\\inner.zip", kZipItemArchive },
            { u"nested", kZipItemFolder },
        };
        for (const auto& k : kinds) {
            CZPZIPBaseItem* item = Find(k.path);
            ASSERT_NE(item, nullptr) << win32::ToUtf8(k.path);
            EXPECT_EQ(item->GetKind(), k.kind) << win32::ToUtf8(k.path);
        }
        EXPECT_NE(Find(kKorean + u"\\" + kKorean + u".jpg"), nullptr);
        m_reader.Close();
    }
}

// One archive holds a CP949 name and a UTF-8 name, so the encoding has to be settled for each
// entry and not once for the archive. The added 2 keeps the two decoded names apart.
TEST_F(ZPArkLibTest, ZipNamesInBothEncodings)
{
    ziptest::WriteZip(
        root() / "k.zip", { { kKoreanCp949 + ".jpg", "cp949" }, { kKoreanUtf8 + "2.jpg", "utf8", true } });
    ASSERT_TRUE(m_reader.Open(nullptr, Path("k.zip").c_str(), FALSE));
    EXPECT_NE(Find(kKorean + u".jpg"), nullptr);
    EXPECT_NE(Find(kKorean + u"2.jpg"), nullptr);
}

TEST_F(ZPArkLibTest, FindItemComparesThePrefixWithCase)
{
    ziptest::WriteZip(root() / "a.zip", { { "dir/x.jpg", "data" } });
    ASSERT_TRUE(m_reader.Open(nullptr, Path("a.zip").c_str(), FALSE));
    std::u16string archive = Path("a.zip");
    std::u16string upper = W(root()) + u"/A.ZIP";
    // The archive path on its own matches in any case and gives the root item.
    EXPECT_EQ(m_reader.FindItem(upper.c_str()), m_reader.GetRootItem());
    // Once a path inside follows, the archive part must match exactly: A.zip does not find a.zip.
    EXPECT_EQ(m_reader.FindItem((W(root()) + u"/A.zip\\dir\\x.jpg").c_str()), nullptr);
    // Parts that follow a file are ignored, so this still finds x.jpg.
    EXPECT_NE(m_reader.FindItem((archive + u"\\dir\\x.jpg\\more").c_str()), nullptr);
    EXPECT_EQ(m_reader.FindItem((archive + u"\\dir\\x.jpg\\more").c_str()), Find(u"dir\\x.jpg"));
    // A closing backslash with nothing after it finds no item, not even the root.
    EXPECT_EQ(m_reader.FindItem((archive + u"\\").c_str()), nullptr);
}

TEST_F(ZPArkLibTest, PasswordsAreTestedOnAnEncryptedFile)
{
    const std::string secret = ziptest::Payload(3000);
    // The folder entry stands first on purpose. It has no data to decrypt, so the password check
    // has to go on to a real file before it decides.
    arktest::Write(root() / "s.zip", { "zip", nullptr, { { "zip:encryption", "zipcrypt" } }, "right" },
        { { "dir/", "", AE_IFDIR }, { "dir/a.jpg", secret }, { "b.jpg", secret } });
    ASSERT_TRUE(m_reader.Open(nullptr, Path("s.zip").c_str(), FALSE));
    EXPECT_TRUE(m_reader.HasEncryptedEntries());
    CZPZIPBaseItem* a = Find(u"dir\\a.jpg");
    ASSERT_NE(a, nullptr);
    fs::path kelvo = tempDir() / "kelvo";

    EXPECT_FALSE(m_reader.ExtractToFile(a->GetKey(), W(kelvo).c_str()));
    EXPECT_EQ(m_reader.GetLastError(), kUnzipBadPassword);

    // The list includes a password in the wrong case and one with its last letter missing. A
    // rejected password is not kept, so HasPassword stays false.
    for (const char16_t* wrong : { u"wrong", u"", u"RIGHT", u"righ" }) {
        EXPECT_FALSE(m_reader.SetPassword(wrong)) << win32::ToUtf8(wrong);
        EXPECT_EQ(m_reader.GetLastError(), kUnzipBadPassword);
        EXPECT_FALSE(m_reader.HasPassword());
    }
    EXPECT_TRUE(m_reader.SetPassword(u"right")) << "a folder first does not decide";
    EXPECT_TRUE(m_reader.HasPassword());
    EXPECT_EQ(m_reader.GetLastError(), kUnzipOk);

    // The second argument is a folder, and the entry's stored path is added below it: dir/a.jpg
    // ends up in kelvo/dir.
    ASSERT_TRUE(m_reader.ExtractToFile(a->GetKey(), W(kelvo).c_str()));
    EXPECT_EQ(ReadFile(kelvo / "dir" / "a.jpg"), secret);
    CZPZIPBaseItem* b = Find(u"b.jpg");
    ASSERT_TRUE(m_reader.ExtractToFile(b->GetKey(), W(kelvo).c_str()));
    EXPECT_EQ(ReadFile(kelvo / "b.jpg"), secret) << "top-level items land right in the folder";

    // A new open starts without a password.
    ASSERT_TRUE(m_reader.Open(nullptr, Path("s.zip").c_str(), FALSE));
    // The reader was still open when Open ran again, with no Close between, and the accepted
    // password was dropped all the same.
    EXPECT_FALSE(m_reader.HasPassword());
    EXPECT_FALSE(m_reader.ExtractToFile(Find(u"b.jpg")->GetKey(), W(kelvo).c_str()));
    EXPECT_TRUE(m_reader.Close());
    EXPECT_FALSE(m_reader.HasPassword());

    ziptest::WriteZip(root() / "empty.zip", {});
    ASSERT_TRUE(m_reader.Open(nullptr, Path("empty.zip").c_str(), FALSE));
    EXPECT_EQ(m_reader.GetRootItem()->GetChildCount(), 0);
    // There is no encrypted file to try the password on, so it can't be confirmed and the answer
    // is FALSE.
    EXPECT_FALSE(m_reader.SetPassword(u"anything")) << "an empty archive rejects every password";
}

TEST_F(ZPArkLibTest, ExtractionStaysInTheFolder)
{
    // The target lies one level below tmp, so a "../escape.jpg" that was followed would land in
    // tmp, where the check further down looks for it.
    fs::path kelvo = root() / "tmp" / "kelvo";
    ziptest::WriteZip(
        root() / "evil.zip", { { "../escape.jpg", "x" }, { "/abs/escape.jpg", "x" }, { "ok/inner.zip", "nested" } });
    ASSERT_TRUE(m_reader.Open(nullptr, Path("evil.zip").c_str(), FALSE));
    CZPZIPBaseItem* inner = Find(u"ok\\inner.zip");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetKind(), kZipItemArchive);
    ASSERT_TRUE(m_reader.ExtractToFile(inner->GetKey(), W(kelvo).c_str()));
    EXPECT_EQ(ReadFile(kelvo / "ok" / "inner.zip"), "nested");

    // The unsafe names are reachable by key even though the tree drops their ".." parts.
    for (int32_t key = 1; key <= 2; ++key) {
        // Keys 1 and 2 are the ".." entry and the absolute one. Both are refused as bad
        // parameters, and the next checks make sure that no file appeared outside the target.
        EXPECT_FALSE(m_reader.ExtractToFile(key, W(kelvo).c_str())) << key;
        EXPECT_EQ(m_reader.GetLastError(), kUnzipBadParameter);
    }
    EXPECT_FALSE(fs::exists(root() / "tmp" / "escape.jpg"));
    EXPECT_FALSE(fs::exists("/abs/escape.jpg"));
    // The archive has three entries, so key 99 matches none; that error differs from the one for a
    // refused name.
    EXPECT_FALSE(m_reader.ExtractToFile(99, W(kelvo).c_str()));
    EXPECT_EQ(m_reader.GetLastError(), kUnzipEntryMissing);
}

TEST_F(ZPArkLibTest, DamagedArchivesReportErrors)
{
    const std::string payload = ziptest::Payload(200'000);
    ziptest::WriteZip(root() / "good.zip", { { "a.jpg", payload }, { "b.jpg", payload } });
    const std::string bytes = ReadFile(root() / "good.zip");
    // The cuts leave only the 4-byte signature, then a piece of the first entry, then about half
    // the file, and last everything but the final 10 bytes, which damages the closing record of
    // the zip.
    for (size_t cut : { size_t { 4 }, size_t { 100 }, bytes.size() / 2, bytes.size() - 10 }) {
        SCOPED_TRACE(cut);
        WriteFile(root() / "cut.zip", bytes.substr(0, cut));
        // Both outcomes are allowed for a cut archive. It may fail to open with one of these two
        // errors, or it may open with the items that could still be read.
        if (!m_reader.Open(nullptr, Path("cut.zip").c_str(), FALSE)) {
            EXPECT_TRUE(m_reader.GetLastError() == kUnzipNotArchive || m_reader.GetLastError() == kUnzipOpenFailed)
                << m_reader.GetLastError();
            continue;
        }
        for (int i = 0; i < m_reader.GetRootItem()->GetChildCount(); ++i) {
            CZPZIPBaseItem* item = m_reader.GetRootItem()->GetChild(i);
            fs::path out = tempDir() / "out";
            // An extraction that reports success must give the full 200,000 bytes; a shortened
            // file has to come with an error.
            if (m_reader.ExtractToFile(item->GetKey(), W(out).c_str()))
                EXPECT_EQ(ReadFile(out / win32::ToUtf8(item->Name())), payload);
            else
                EXPECT_NE(m_reader.GetLastError(), kUnzipOk);
        }
    }
}

// A reader that has opened nothing extracts nothing and writes no file.
TEST_F(ZPArkLibTest, NothingIsExtractedBeforeAnArchiveIsOpen)
{
    const fs::path out = tempDir() / "out.jpg";
    EXPECT_FALSE(m_reader.ExtractToFile(1, W(out).c_str()));
    EXPECT_FALSE(fs::exists(out));
}

// A loader lists the children of a folder entry: a file entry begins with nothing to list, and
// a loader without an entry does not begin.
TEST_F(ZPArkLibTest, ALoaderOfAFileEntryListsNothing)
{
    arktest::Write(root() / "l.zip", { "zip" }, { { "dir/", "", AE_IFDIR }, { "dir/a.jpg", "a" } });
    ASSERT_TRUE(m_reader.Open(nullptr, Path("l.zip").c_str(), FALSE));
    CZPZIPBaseItem* file = Find(u"dir\\a.jpg");
    ASSERT_NE(file, nullptr);
    CZPZipContentLoader ofFile(file);
    // Begin succeeds even with nothing to list, so a caller learns that the list is empty from the
    // null that Next returns.
    EXPECT_TRUE(ofFile.Begin(nullptr, 0, 0));
    EXPECT_EQ(ofFile.Next(0), nullptr);
    ofFile.End();
    CZPZipContentLoader none(nullptr);
    EXPECT_FALSE(none.Begin(nullptr, 0, 0));
    EXPECT_EQ(none.Next(0), nullptr);
    // End is called here after a Begin that returned FALSE, so it has to cope with a loader that
    // never started.
    none.End();
}

TEST(ZPArkLib, HelpersFollowTheirRules)
{
    // Leading, doubled and trailing backslashes would give empty parts, and those are dropped,
    // which leaves a, b and c.
    EXPECT_EQ(CZPArkLib::SplitPath(u"\\\\a\\\\b\\c\\"), (std::vector<std::u16string> { u"a", u"b", u"c" }));
    EXPECT_TRUE(CZPArkLib::SplitPath(u"\\\\").empty());
    // Leading dots and case are ignored, so "..TAR" counts as tar, while "..." has nothing left to
    // match. The rest must match as a whole: zipx is not accepted for starting with zip.
    struct Case {
        const char16_t* extension;
        bool archive;
    } cases[] = { { u"zip", true }, { u"..TAR", true }, { u"Z", true }, { u"", false }, { u"...", false },
        { u"jpg", false }, { u"zipx", false } };
    for (const auto& c : cases)
        EXPECT_EQ(CZPArkLib::IsArchiveExtension(c.extension), c.archive) << win32::ToUtf8(c.extension);
    EXPECT_FALSE(CZPArkLib::IsArchiveExtension(nullptr));
    // FILETIME counts steps of 100 nanoseconds from 1601, so Unix time 0 is already a large
    // number. One second before it is 10,000,000 steps less, which shows that negative times are
    // converted too.
    FILETIME t = UnixTimeToFileTime(0);
    EXPECT_EQ(win32::FileTimeValue(t), 116'444'736'000'000'000ull);
    t = UnixTimeToFileTime(-1);
    EXPECT_EQ(win32::FileTimeValue(t), 116'444'736'000'000'000ull - 10'000'000ull);
}

} // namespace
