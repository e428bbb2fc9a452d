/*
 * Tests the archive library through CArkLib, from loading and format detection to listing,
 * extraction, passwords and error codes. Tests built on the ArkTest fixture start with a freshly
 * loaded library and a temporary folder, write an archive there, open it, and extract to a folder
 * or to a stream that records what it is given. A large part concerns input that must be refused:
 * links and names leading out of the destination, damaged data, wrong passwords. There the tests
 * check the error code and also that nothing was left on disk. GetLastError reflects the latest
 * operation, so it is read straight after the call it belongs to.
 */
#include "ArkLib.h"
#include "ArkTestArchives.h"

#include "TempEnv.h"
#include "libloaderapi.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using glimmora::test::ReadFile;
using glimmora::test::TempEnvTest;
using glimmora::test::WriteFile;

namespace {

// The library takes UTF-16 paths while std::filesystem gives bytes here, taken as UTF-8.
std::u16string W(const fs::path& p)
{
    return win32::FromUtf8(p.string());
}

// One name in two encodings: UTF-8 for entries and disk paths, UTF-16 for what the library lists.
// The bytes EC 82 AC are the code unit C0AC.
const std::string kKoreanUtf8 = "\xEC\x82\xAC\xEC\xA7\x84"; // 사진
const std::u16string kKorean = u"\uC0AC\uC9C4";

class ArkTest : public TempEnvTest {
protected:
    void SetUp() override
    {
        // The module has to be registered before Create can load it by name. A failed assertion
        // here keeps the test body from running.
        vendor::RegisterArkLibrary();
        ASSERT_TRUE(m_ark.Create(u"Ark32.dll"));
    }

    // Puts the archive directly under root(), so its name must not clash with other files of the
    // same test.
    fs::path Make(const std::string& name, const arktest::Format& format, const std::vector<arktest::Entry>& entries)
    {
        fs::path p = root() / name;
        arktest::Write(p, format, entries);
        return p;
    }

    // Finds an item by its listed path, which uses backslashes, and returns the first match or -1.
    // Looking up by name keeps tests independent of the order in which a format lists its items.
    int IndexOf(std::u16string_view name)
    {
        for (int i = 0; i < m_ark.GetItemCount(); ++i)
            if (m_ark.GetItem(i)->path == name)
                return i;
        return -1;
    }

    CArkLib m_ark;
};

// Records what an extraction hands to the stream.
class RecordingStream final : public IArkSimpleOutStream {
public:
    BOOL Open(LPCWSTR path) override
    {
        calls += "open ";
        openedPath = path;
        return TRUE;
    }
    BOOL SetSize(INT64 size) override
    {
        declaredSize = size;
        return TRUE;
    }
    BOOL Write(const void* data, UINT32 size, UINT32* written) override
    {
        // A refused write records nothing and leaves *written alone, so the extraction has to go
        // by the return value.
        if (failWrites)
            return FALSE;
        bytes.append(static_cast<const char*>(data), size);
        *written = size;
        return TRUE;
    }
    BOOL Close() override
    {
        calls += "close ";
        return TRUE;
    }
    BOOL CreateFolder(LPCWSTR path) override
    {
        calls += "folder ";
        openedPath = path;
        return TRUE;
    }

    // Calls in order, each followed by a space, so "open close " shows both that they came and in
    // which order. Writes and sizes are left out because their number may vary.
    std::string calls;
    std::u16string openedPath;
    // Starts at -1 so that a size never declared differs from a declared size of 0.
    INT64 declaredSize { -1 };
    std::string bytes;
    bool failWrites { false };
};

// Goes below the wrapper to check the module itself: the name is found without its extension and
// in another case, and the export hands out an engine only for the exact interface version.
TEST_F(ArkTest, LoadsThroughTheModuleTable)
{
    HMODULE module = LoadLibraryW(u"ark32");
    ASSERT_NE(module, nullptr);
    auto create = reinterpret_cast<CreateArkFunction>(GetProcAddress(module, "CreateArk"));
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create(kArkInterfaceVersion + 1), nullptr) << "another kit version is refused";
    IArk* ark = create(kArkInterfaceVersion);
    ASSERT_NE(ark, nullptr);
    // The engine is released while its module is still loaded, the same order CArkLib::Destroy
    // keeps.
    ark->Release();
    FreeLibrary(module);

    CArkLib missing;
    EXPECT_FALSE(missing.Create(u"NoSuchArk.dll"));
    // With no engine loaded the answer is unknown rather than not found, since nobody looks at the
    // path.
    EXPECT_EQ(missing.CheckFormat(u"/x.zip"), kArkFormatUnknown);
}

// The extension must play no part in the answer, so several files here carry one that misleads.
TEST_F(ArkTest, CheckFormatJudgesByContent)
{
    const std::vector<arktest::Entry> one { { "a.jpg", "jpeg bytes" } };
    fs::path gz = root() / "photo.jpg.gz";
    arktest::Write(root() / "tmp.tar", { "ustar" }, one);
    {
        // A single gzip-compressed file, not a tar inside.
        archive* a = archive_write_new();
        // The raw format writes the bytes with no archive structure around them, leaving only the
        // gzip layer.
        archive_write_set_format_raw(a);
        archive_write_add_filter_gzip(a);
        archive_write_open_filename(a, gz.c_str());
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, "data");
        archive_entry_set_filetype(e, AE_IFREG);
        archive_write_header(a, e);
        archive_write_data(a, "hello gz", 8);
        archive_entry_free(e);
        archive_write_close(a);
        archive_write_free(a);
    }
    WriteFile(root() / "text.zip", "this is plain text, not an archive\n");
    WriteFile(root() / "empty.zip", "");

    // An existing file that is no archive, even an empty one, is unknown. A missing path and a
    // folder are both not found. A zip without entries is still a zip.
    struct Case {
        fs::path path;
        int format;
    } cases[] = {
        { Make("a.zip", { "zip" }, one), kArkFormatZip },
        { Make("a.7z", { "7zip" }, one), kArkFormat7z },
        { root() / "tmp.tar", kArkFormatTar },
        { Make("a.tgz", { "paxr", "gzip" }, one), kArkFormatTar },
        { Make("named.jpg", { "zip" }, one), kArkFormatZip }, // content, not name
        { Make("empty-list.zip", { "zip" }, {}), kArkFormatZip },
        { gz, kArkFormatCompressedFile },
        { root() / "text.zip", kArkFormatUnknown },
        { root() / "empty.zip", kArkFormatUnknown },
        { root() / "missing.zip", kArkFormatNotFound },
        { root(), kArkFormatNotFound },
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_ark.CheckFormat(W(c.path).c_str()), c.format) << c.path;

    // A lone compressed file opens as an archive of one item. Its name comes from the file on disk
    // less the .gz, so photo.jpg.gz gives photo.jpg and the "data" used above is nowhere seen.
    ASSERT_TRUE(m_ark.Open(W(gz).c_str()));
    ASSERT_EQ(m_ark.GetItemCount(), 1);
    EXPECT_EQ(std::u16string(m_ark.GetItem(0)->path), u"photo.jpg");
    RecordingStream out;
    ASSERT_TRUE(m_ark.ExtractItem(0, &out));
    EXPECT_EQ(out.bytes, "hello gz");
}

// Runs the same entries through three formats, which must look alike to the caller despite their
// different ways of storing names, times and sizes.
TEST_F(ArkTest, ListsItemsWithPathsTimesSizesAndAttributes)
{
    const std::string big(100'000, 'x');
    for (const char* format : { "zip", "7zip", "paxr" }) {
        SCOPED_TRACE(format);
        // The folder dir/sub has no entry of its own. The count of 4 below therefore also shows
        // that missing parent folders are not added to the list.
        fs::path p = Make(std::string("list.") + format, { format },
            {
                { "dir/", "", AE_IFDIR, "", 1'400'000'000 },
                { "dir/sub/x.jpg", big, AE_IFREG, "", 1'500'000'000 },
                { kKoreanUtf8 + "/" + kKoreanUtf8 + ".png", "png", AE_IFREG, "", 1'600'000'000 },
                { "inner.zip", "zip bytes" },
            });
        ASSERT_TRUE(m_ark.Open(W(p).c_str()));
        EXPECT_TRUE(m_ark.IsOpen());
        EXPECT_EQ(std::u16string(m_ark.GetArchivePath()), W(p));
        EXPECT_FALSE(m_ark.IsEncrypted());
        ASSERT_EQ(m_ark.GetItemCount(), 4);

        int dir = IndexOf(u"dir");
        ASSERT_GE(dir, 0) << "folder names keep no trailing separator";
        EXPECT_TRUE(m_ark.GetItem(dir)->IsFolder());

        // Slashes in the archive come out as backslashes.
        int x = IndexOf(u"dir\\sub\\x.jpg");
        ASSERT_GE(x, 0);
        const ArkItemRecord* item = m_ark.GetItem(x);
        EXPECT_FALSE(item->IsFolder());
        EXPECT_EQ(item->uncompressedSize, 100'000);
        EXPECT_EQ(item->time, 1'500'000'000);
        // Tested through a mask because other attribute bits may be set as well.
        EXPECT_EQ(item->attributes & kArkAttrFile, kArkAttrFile);
        EXPECT_FALSE(item->encrypted);

        EXPECT_GE(IndexOf(kKorean + u"\\" + kKorean + u".png"), 0);
        // With 4 items the valid indexes are 0 to 3; the first one past the end and a negative one
        // both give null.
        EXPECT_EQ(m_ark.GetItem(4), nullptr);
        EXPECT_EQ(m_ark.GetItem(-1), nullptr);
        // After closing, the library stays loaded and answers as empty, so the next format in the
        // loop can be opened with the same object.
        m_ark.Close();
        EXPECT_FALSE(m_ark.IsOpen());
        EXPECT_EQ(m_ark.GetItemCount(), 0);
        EXPECT_EQ(m_ark.GetArchivePath(), nullptr);
    }
}

// A zip without the UTF-8 flag doesn't say how its names are encoded; the library has to read such
// names as CP949.
TEST_F(ArkTest, ZipNamesWithoutTheUtf8FlagAreKorean)
{
    fs::path p
        = Make("cp949.zip", { "zip", nullptr, { { "zip:hdrcharset", "CP949" } } }, { { kKoreanUtf8 + ".jpg", "x" } });
    // The name bytes in the file are CP949 (BB E7 C1 F8), not UTF-8.
    std::string bytes = ReadFile(p);
    // Checks the archive before the library: if the writer had stored UTF-8, the comparison at the
    // end would pass without testing any conversion.
    ASSERT_NE(bytes.find("\xBB\xE7\xC1\xF8.jpg"), std::string::npos);
    ASSERT_TRUE(m_ark.Open(W(p).c_str()));
    ASSERT_EQ(m_ark.GetItemCount(), 1);
    EXPECT_EQ(std::u16string(m_ark.GetItem(0)->path), kKorean + u".jpg");
}

// Extracts one file both ways and compares what arrives, then checks the errors for a refusing
// stream, a bad index and a missing stream.
TEST_F(ArkTest, ExtractsToAFolderAndToAStream)
{
    fs::path p = Make("x.zip", { "zip" },
        { { "dir/", "", AE_IFDIR }, { "dir/sub/" + kKoreanUtf8 + ".jpg", "photo data", AE_IFREG, "", 1'500'000'000 } });
    ASSERT_TRUE(m_ark.Open(W(p).c_str()));
    int file = IndexOf(u"dir\\sub\\" + kKorean + u".jpg");
    ASSERT_GE(file, 0);

    // The test doesn't make this folder; extraction has to create it along with dir and sub.
    fs::path dest = tempDir() / "kelvo";
    ASSERT_TRUE(m_ark.ExtractItem(file, W(dest).c_str())) << m_ark.GetLastError();
    fs::path written = dest / "dir" / "sub" / (kKoreanUtf8 + ".jpg");
    EXPECT_EQ(ReadFile(written), "photo data");
    struct stat st { };
    ASSERT_EQ(stat(written.c_str(), &st), 0);
    // The file gets the time stored in the archive, not the time of extraction.
    EXPECT_EQ(st.st_mtime, 1'500'000'000);
    // Again over the existing file.
    EXPECT_TRUE(m_ark.ExtractItem(file, W(dest).c_str()));

    RecordingStream out;
    ASSERT_TRUE(m_ark.ExtractItem(file, &out));
    EXPECT_EQ(out.calls, "open close ");
    EXPECT_EQ(out.openedPath, u"dir\\sub\\" + kKorean + u".jpg");
    // "photo data" is 10 bytes, and the stream learns that size apart from the data itself.
    EXPECT_EQ(out.declaredSize, 10);
    EXPECT_EQ(out.bytes, "photo data");

    RecordingStream folder;
    // A folder item leads to a single CreateFolder call, with no open or close around it.
    ASSERT_TRUE(m_ark.ExtractItem(IndexOf(u"dir"), &folder));
    EXPECT_EQ(folder.calls, "folder ");

    RecordingStream refusing;
    refusing.failWrites = true;
    EXPECT_FALSE(m_ark.ExtractItem(file, &refusing));
    EXPECT_EQ(m_ark.GetLastError(), kArkErrStream);
    EXPECT_EQ(refusing.calls, "open close ") << "an opened stream is always closed";

    EXPECT_FALSE(m_ark.ExtractItem(99, &out));
    EXPECT_EQ(m_ark.GetLastError(), kArkErrBadIndex);
    // The cast picks the stream overload, as a bare nullptr would fit the folder one too. Index 0
    // is valid, so the null stream is the only thing wrong.
    EXPECT_FALSE(m_ark.ExtractItem(0, static_cast<IArkSimpleOutStream*>(nullptr)));
    EXPECT_EQ(m_ark.GetLastError(), kArkErrInvalidParam);
}

// Covers both zip encryption methods with no password, wrong ones, the right one, and none again,
// all on one open archive.
TEST_F(ArkTest, EncryptedEntriesNeedTheRightPassword)
{
    for (const char* encryption : { "zipcrypt", "aes256" }) {
        SCOPED_TRACE(encryption);
        // Both rounds extract a.jpg to the same folder. Without this, the file left by the first
        // round would make the second round's check for half-written files fail.
        fs::remove_all(tempDir() / "out");
        fs::path p
            = Make(std::string(encryption) + ".zip", { "zip", nullptr, { { "zip:encryption", encryption } }, "s3cret" },
                { { "a.jpg", std::string(5000, 'a') + "end" } });
        // Opening and listing work without a password; only the data needs it.
        ASSERT_TRUE(m_ark.Open(W(p).c_str()));
        EXPECT_TRUE(m_ark.IsEncrypted());
        EXPECT_TRUE(m_ark.GetItem(0)->encrypted);

        RecordingStream out;
        EXPECT_FALSE(m_ark.ExtractItem(0, &out));
        EXPECT_EQ(m_ark.GetLastError(), kArkErrPassword);

        // An unrelated word, the password one letter short, and the password in the wrong case:
        // comparison has to be exact.
        for (const char16_t* wrong : { u"wrong", u"s3cre", u"S3CRET" }) {
            // A new password takes effect on the archive already open; it need not be opened
            // again.
            m_ark.SetPassword(wrong);
            RecordingStream bad;
            EXPECT_FALSE(m_ark.ExtractItem(0, &bad)) << win32::ToUtf8(wrong);
            EXPECT_EQ(m_ark.GetLastError(), kArkErrPassword);
            EXPECT_FALSE(m_ark.ExtractItem(0, W(tempDir() / "out").c_str()));
            EXPECT_FALSE(fs::exists(tempDir() / "out" / "a.jpg")) << "no half-written file stays";
        }

        m_ark.SetPassword(u"s3cret");
        RecordingStream good;
        ASSERT_TRUE(m_ark.ExtractItem(0, &good)) << m_ark.GetLastError();
        EXPECT_EQ(good.bytes, std::string(5000, 'a') + "end");
        ASSERT_TRUE(m_ark.ExtractItem(0, W(tempDir() / "out").c_str()));
        EXPECT_EQ(ReadFile(tempDir() / "out" / "a.jpg"), std::string(5000, 'a') + "end");

        // Clearing must really forget the password, as the extraction that just worked now fails.
        // It also lets the next round begin without one.
        m_ark.ClearPassword();
        EXPECT_FALSE(m_ark.ExtractItem(0, &out));
    }
}

// Traditional zip encryption checks a password against one byte: one wrong password in 256 gets
// past it and only the inflated data shows it was wrong. "wrong283" is such a password for this
// archive ("a.jpg" under "s3cret").
TEST_F(ArkTest, AWrongPasswordPastTheCheckByteIsStillAPasswordError)
{
    // Stored as bytes because the result depends on this exact encryption header; an archive
    // written anew would get another header, and the chosen wrong password would no longer pass
    // the check byte.
    static const char kZip[] =
        "\x50\x4b\x03\x04\x14\x00\x09\x00\x08\x00\xa8\xbc\x8f\x5d\x07\xf7\x29\x81\x27\x00\x00\x00\x8b\x13"
        "\x00\x00\x05\x00\x00\x00\x61\x2e\x6a\x70\x67\x61\x17\xec\x77\x61\x6f\xce\xfe\x5b\x62\x1f\xfa\xb0"
        "\xe9\xb7\xb9\xd6\x53\xa4\xd9\x59\x2a\xb4\x20\x5c\xae\x06\x13\x69\x41\x55\xcb\x94\xcb\xd9\x95\xcd"
        "\xfe\x17\x50\x4b\x07\x08\x07\xf7\x29\x81\x27\x00\x00\x00\x8b\x13\x00\x00\x50\x4b\x01\x02\x1e\x03"
        "\x14\x00\x09\x00\x08\x00\xa8\xbc\x8f\x5d\x07\xf7\x29\x81\x27\x00\x00\x00\x8b\x13\x00\x00\x05\x00"
        "\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\xa4\x81\x00\x00\x00\x00\x61\x2e\x6a\x70\x67\x50\x4b\x05"
        "\x06\x00\x00\x00\x00\x01\x00\x01\x00\x33\x00\x00\x00\x5a\x00\x00\x00\x00\x00";
    const fs::path p = tempDir() / "checkbyte.zip";
    {
        // The size leaves out the zero that ends the literal. The temporary stream closes at the
        // end of the statement, so the file is complete before Open reads it.
        std::ofstream(p, std::ios::binary).write(kZip, sizeof kZip - 1);
    }
    ASSERT_TRUE(m_ark.Open(W(p).c_str()));
    m_ark.SetPassword(u"wrong283");
    RecordingStream bad;
    // Only the result and the code are checked: decryption had begun, so the stream may already
    // have received some bytes.
    EXPECT_FALSE(m_ark.ExtractItem(0, &bad));
    EXPECT_EQ(m_ark.GetLastError(), kArkErrPassword);
    EXPECT_FALSE(m_ark.ExtractItem(0, W(tempDir() / "out").c_str()));
    EXPECT_EQ(m_ark.GetLastError(), kArkErrPassword);
    EXPECT_FALSE(fs::exists(tempDir() / "out" / "a.jpg"));

    // The failures before must not spoil the open archive for the right password.
    m_ark.SetPassword(u"s3cret");
    RecordingStream good;
    ASSERT_TRUE(m_ark.ExtractItem(0, &good)) << m_ark.GetLastError();
    EXPECT_EQ(good.bytes, std::string(5000, 'a') + "end");
}

// Each entry tries another way out: parent steps, absolute and drive paths, links up or to an
// absolute place, and a hard link. A few harmless ones are mixed in to show that the refusal is
// not wholesale.
TEST_F(ArkTest, ExtractionNeverWritesOutsideTheFolder)
{
    fs::path outside = root() / "outside";
    fs::create_directories(outside);
    fs::path p = Make("evil.tar", { "paxr" },
        {
            { "../escape.txt", "x" },
            { "/abs/escape.txt", "x" },
            { "a/../../escape.txt", "x" },
            { "C:\\escape.txt", "x" },
            { "up", "", AE_IFLNK, "../outside" },
            { "abs", "", AE_IFLNK, outside.string() },
            { "deep/up", "", AE_IFLNK, "../../outside" },
            { "hard", "", AE_IFREG, "/etc/passwd" },
            { "fifo", "", AE_IFIFO },
            { "ok/inner", "", AE_IFLNK, "../fine.txt" },
            { "fine.txt", "fine" },
            { "via/x.txt", "through a link" },
        });
    ASSERT_TRUE(m_ark.Open(W(p).c_str()));
    // Two levels below root(), so a name that climbs one or two steps still lands inside the
    // test's own folder, where the checks below can find it.
    fs::path dest = root() / "dest" / "kelvo";
    // Names and links that lead out are unsafe paths. The hard link and the fifo are refused for
    // their type, whatever they point to.
    struct Case {
        std::u16string name;
        int error;
    } refused[] = {
        { u"..\\escape.txt", kArkErrUnsafePath },
        { u"\\abs\\escape.txt", kArkErrUnsafePath },
        { u"a\\..\\..\\escape.txt", kArkErrUnsafePath },
        { u"C:\\escape.txt", kArkErrUnsafePath },
        { u"up", kArkErrUnsafePath },
        { u"abs", kArkErrUnsafePath },
        { u"deep\\up", kArkErrUnsafePath },
        { u"hard", kArkErrUnsupported },
        { u"fifo", kArkErrUnsupported },
    };
    for (const auto& c : refused) {
        int index = IndexOf(c.name);
        // Refused items are still listed, under the names the archive gives them; refusal comes at
        // extraction.
        ASSERT_GE(index, 0) << win32::ToUtf8(c.name);
        EXPECT_FALSE(m_ark.ExtractItem(index, W(dest).c_str())) << win32::ToUtf8(c.name);
        EXPECT_EQ(m_ark.GetLastError(), c.error) << win32::ToUtf8(c.name);
    }
    EXPECT_FALSE(fs::exists(root() / "escape.txt"));
    EXPECT_FALSE(fs::exists(root() / "dest" / "escape.txt"));

    // A link that stays inside is made; so is the file.
    EXPECT_TRUE(m_ark.ExtractItem(IndexOf(u"ok\\inner"), W(dest).c_str())) << m_ark.GetLastError();
    // Its target fine.txt is extracted only afterwards, so a link is judged by where it leads and
    // not by whether the target exists yet.
    EXPECT_TRUE(fs::is_symlink(dest / "ok" / "inner"));
    EXPECT_TRUE(m_ark.ExtractItem(IndexOf(u"fine.txt"), W(dest).c_str()));

    // A link already in the folder is not followed out of it: refused, or replaced by a folder.
    fs::create_directory_symlink(outside, dest / "via");
    // The result is ignored because both outcomes are allowed; the two checks that follow rule out
    // a write through the link.
    m_ark.ExtractItem(IndexOf(u"via\\x.txt"), W(dest).c_str());
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_TRUE(!fs::exists(dest / "via" / "x.txt") || !fs::is_symlink(dest / "via"));

    // A folder reached through a link is fine as the destination itself.
    fs::create_directory_symlink(dest, root() / "alias");
    // The caller chose the destination, so a link there is followed; the rules apply to what lies
    // below it.
    EXPECT_TRUE(m_ark.ExtractItem(IndexOf(u"fine.txt"), W(root() / "alias").c_str()));
}

// Cuts and alters archives in several formats. An extraction may fail, but if it reports success
// the bytes have to be the true ones.
TEST_F(ArkTest, DamagedArchivesGiveErrorsNotCrashes)
{
    std::string payload;
    // Pseudo-random digits keep the packed data long enough for the cuts and changes below to fall
    // inside it.
    for (int i = 0; i < 20000; ++i)
        payload += std::to_string(i * 7919 % 10007);
    // Every extraction from a damaged archive either fails with a code or gives the true bytes.
    auto extractAll = [&](const fs::path& file) {
        // Counts what went wrong. An archive that won't open counts as 1, as does one listing
        // fewer than the two entries written, so an entry lost without an error is noticed too.
        int failures = 0;
        if (!m_ark.Open(W(file).c_str())) {
            EXPECT_NE(m_ark.GetLastError(), kArkOk);
            return 1;
        }
        for (int i = 0; i < m_ark.GetItemCount(); ++i) {
            RecordingStream out;
            if (!m_ark.ExtractItem(i, &out)) {
                ++failures;
                EXPECT_NE(m_ark.GetLastError(), kArkOk);
            } else {
                EXPECT_EQ(out.bytes, payload) << "damaged data reported as good";
            }
        }
        return failures + (m_ark.GetItemCount() < 2 ? 1 : 0);
    };
    struct Case {
        const char* format;
        const char* filter;
    } cases[] = { { "zip", nullptr }, { "7zip", nullptr }, { "paxr", "gzip" }, { "paxr", nullptr } };
    for (const auto& c : cases) {
        std::string ext = std::string(c.format) + (c.filter ? ".gz" : "");
        SCOPED_TRACE(ext);
        fs::path good = Make("good." + ext, { c.format, c.filter }, { { "a.txt", payload }, { "b.txt", payload } });
        std::string bytes = ReadFile(good);
        // From an empty file to one that lacks only its last 30 bytes.
        for (size_t cut : { size_t { 0 }, size_t { 10 }, bytes.size() / 4, bytes.size() / 2, bytes.size() - 30 }) {
            fs::path damaged = root() / ("cut." + ext);
            WriteFile(damaged, bytes.substr(0, cut));
            int failures = extractAll(damaged);
            // No failure is demanded of the longest cut: in a plain tar the last 30 bytes are only
            // padding, and both entries can still be read whole.
            if (cut <= bytes.size() / 2) {
                EXPECT_GT(failures, 0) << "cut at " << cut;
            }
        }
        std::string flipped = bytes;
        // XOR with a value other than zero changes every byte it touches, so these 64 bytes are
        // sure to differ from the original.
        for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 64; ++i)
            flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
        fs::path damaged = root() / ("flip." + ext);
        WriteFile(damaged, flipped);
        if (std::string(c.format) != "paxr" || c.filter) { // plain tar carries no data checksum
            EXPECT_GT(extractAll(damaged), 0);
        }
    }

    EXPECT_FALSE(m_ark.Open(W(root() / "none.zip").c_str()));
    EXPECT_EQ(m_ark.GetLastError(), kArkErrCantOpenFile);
    WriteFile(root() / "text.zip", "plain text");
    EXPECT_FALSE(m_ark.Open(W(root() / "text.zip").c_str()));
    EXPECT_EQ(m_ark.GetLastError(), kArkErrUnknownFormat);
    RecordingStream out;
    // A failed Open leaves nothing open, not even an archive opened earlier, so extraction reports
    // not opened instead of a bad index.
    EXPECT_FALSE(m_ark.ExtractItem(0, &out));
    EXPECT_EQ(m_ark.GetLastError(), kArkErrNotOpened);
}

// Every link below the folder, followed to its end, stays inside it.
void ExpectEverythingResolvesInside(const fs::path& dest)
{
    // The destination may itself be reached through links, so it is resolved before comparing it
    // with resolved paths.
    const fs::path base = fs::canonical(dest);
    // The iterator lists links but by default doesn't enter them, so a link to its own folder
    // can't make it loop.
    for (auto it = fs::recursive_directory_iterator(dest); it != fs::recursive_directory_iterator(); ++it) {
        std::error_code ec;
        // The weak form accepts links whose target doesn't exist: it resolves the part that does
        // and appends the rest.
        const fs::path real = fs::weakly_canonical(it->path(), ec);
        ASSERT_FALSE(ec) << it->path();
        const std::string r = real.string(), b = base.string();
        // The slash belongs to the comparison: without it /t/dest2 would count as inside /t/dest.
        EXPECT_TRUE(r == b || r.compare(0, b.size() + 1, b + "/") == 0) << it->path() << " -> " << real;
    }
}

// Judging a link by its text is not enough, because a step through another link changes what ".."
// means. Each case builds such a chain and names the items that have to be refused.
TEST_F(ArkTest, LinkChainsNeverLeadOutOfTheFolder)
{
    // In the first case a/l leads to the destination itself. The text l/.. in a/l2 looks like the
    // folder a, but followed through l it is the destination's parent, so item 2 is refused.
    struct Case {
        const char* name;
        // The order matters, as an entry is judged against the links and folders that earlier ones
        // have made, and a later one may change what an earlier link means. In the step-counting
        // case three steps up from a/b/c reach the destination itself and are allowed; a fourth
        // leaves it.
        std::vector<arktest::Entry> entries;
        std::vector<int> refused; // items whose extraction must fail
    } cases[] = {
        { "a link through an earlier link to the parent",
            { { "a", "", AE_IFDIR }, { "a/l", "", AE_IFLNK, ".." }, { "a/l2", "", AE_IFLNK, "l/.." } }, { 2 } },
        { "a link to the folder itself, then up through it",
            { { "l", "", AE_IFLNK, "." }, { "l2", "", AE_IFLNK, "l/.." } }, { 1 } },
        { "a link up through a part made later", { { "x", "", AE_IFLNK, "y/.." }, { "y", "", AE_IFLNK, "." } }, { 0 } },
        { "a folder replaced by a link after a link went up through it",
            { { "d", "", AE_IFDIR }, { "l", "", AE_IFLNK, "d/.." }, { "d", "", AE_IFLNK, "." } }, { 2 } },
        { "up through a dangling link", { { "s", "", AE_IFLNK, "sub" }, { "t", "", AE_IFLNK, "s/../.." } }, { 1 } },
        { "down and up again, one step too far",
            { { "a/b/c", "", AE_IFDIR }, { "up", "", AE_IFLNK, "a/b/c/../../.." },
                { "up2", "", AE_IFLNK, "a/b/c/../../../.." } },
            { 2 } },
        { "links that stay inside",
            { { "pics/2024/p.jpg", "jpeg" }, { "pics/latest", "", AE_IFLNK, "2024/p.jpg" },
                { "pics/2024/same", "", AE_IFLNK, "../2024/./p.jpg" }, { "future", "", AE_IFLNK, "not/yet" } },
            {} },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a parent folder of its own holding nothing but dest, so that one entry is
        // the right count at the end.
        const fs::path top = root() / ("case" + std::to_string(n));
        const fs::path dest = top / "dest";
        fs::create_directories(dest);
        fs::path p = Make("links" + std::to_string(n++) + ".tar", { "paxr" }, c.entries);
        ASSERT_TRUE(m_ark.Open(W(p).c_str()));
        for (int i = 0; i < m_ark.GetItemCount(); ++i) {
            const std::u16string name = m_ark.GetItem(i)->path;
            const bool refuse = std::find(c.refused.begin(), c.refused.end(), i) != c.refused.end();
            // A refused item doesn't end the loop; the later ones are extracted on top of what is
            // there.
            const BOOL ok = m_ark.ExtractItem(i, W(dest).c_str());
            EXPECT_EQ(ok != FALSE, !refuse) << win32::ToUtf8(name);
            if (refuse) {
                EXPECT_EQ(m_ark.GetLastError(), kArkErrUnsafePath) << win32::ToUtf8(name);
            }
        }
        m_ark.Close();
        ExpectEverythingResolvesInside(dest);
        // Nothing appeared beside the folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(top), fs::directory_iterator()), 1);
    }
    // Extracting the same archive again remakes its links.
    fs::path again = Make("again.tar", { "paxr" }, { { "l", "", AE_IFLNK, "f" } });
    ASSERT_TRUE(m_ark.Open(W(again).c_str()));
    EXPECT_TRUE(m_ark.ExtractItem(0, W(root() / "again").c_str()));
    // The first call left a link whose target is missing. The second has to notice the link itself
    // and replace it, not fail because the name is taken.
    EXPECT_TRUE(m_ark.ExtractItem(0, W(root() / "again").c_str())) << m_ark.GetLastError();
}

// Extraction to disk fails partway through the data here, and the partial file has to be gone
// afterwards.
TEST_F(ArkTest, AFailedEntryLeavesNoFileBehind)
{
    std::string payload;
    for (int i = 0; i < 40000; ++i)
        payload += std::to_string(i * 7919 % 10007);
    const fs::path good = Make("good.zip", { "zip" }, { { "photo.jpg", payload } });
    const std::string bytes = ReadFile(good);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        { "data bytes changed (CRC or inflate error)",
            [&] {
                std::string b = bytes;
                // Offset 200 lies beyond the short header and name at the front, so the damage
                // hits the packed data and not the listing.
                for (size_t i = 200; i < 260; ++i)
                    b[i] = static_cast<char>(b[i] ^ 0x33);
                return b;
            }() },
        { "data cut inside the entry",
            [&] {
                std::string b = bytes.substr(0, bytes.size() / 2);
                // Keep the central directory so the entry is still listed.
                b += bytes.substr(bytes.find("PK\x01\x02"));
                return b;
            }() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = root() / "damaged.zip";
        WriteFile(file, c.bytes);
        const fs::path dest = root() / "out";
        // Clears what an earlier case may have left, so that a missing photo.jpg speaks for this
        // case alone.
        fs::remove_all(dest);
        if (!m_ark.Open(W(file).c_str()))
            continue; // refused whole: nothing written either
        ASSERT_EQ(m_ark.GetItemCount(), 1);
        EXPECT_FALSE(m_ark.ExtractItem(0, W(dest).c_str()));
        EXPECT_NE(m_ark.GetLastError(), kArkOk);
        EXPECT_FALSE(fs::exists(dest / "photo.jpg"));
        m_ark.Close();
    }
}

// Callers get these numbers from GetLastError; each must stay what it is.
TEST(ArkErrors, EveryErrorKeepsItsNumber)
{
    // The numbers are written out rather than taken from the enum, so a code slipped in between
    // others and shifting the rest fails here. New codes belong at the end, with a line of their
    // own.
    const std::pair<ArkError, int> numbers[] = { { kArkOk, 0 }, { kArkErrNotOpened, 1 }, { kArkErrCantOpenFile, 2 },
        { kArkErrUnknownFormat, 3 }, { kArkErrCorrupted, 4 }, { kArkErrPassword, 5 }, { kArkErrBadIndex, 6 },
        { kArkErrUnsafePath, 7 }, { kArkErrCantWrite, 8 }, { kArkErrStream, 9 }, { kArkErrTooLarge, 10 },
        { kArkErrUnsupported, 11 }, { kArkErrInvalidParam, 12 } };
    for (const auto& [error, number] : numbers)
        EXPECT_EQ(static_cast<int>(error), number);
}

// An item name of 32 KiB is the longest an archive may hold; one byte more and it is refused.
TEST_F(ArkTest, ItemNamesLongerThanThirtyTwoKilobytesAreTooLarge)
{
    // The 2 characters of "d/" and 32766 letters make exactly 32768 bytes.
    const std::string longest = "d/" + std::string(32 * 1024 - 2, 'n');
    ASSERT_TRUE(m_ark.Open(W(Make("longest.tar", { "paxr" }, { { longest, "x" } })).c_str()));
    EXPECT_EQ(m_ark.GetItemCount(), 1);
    m_ark.Close();
    // With 32769 bytes the archive is refused as a whole when opened, not just the one item.
    EXPECT_FALSE(m_ark.Open(W(Make("over.tar", { "paxr" }, { { longest + "n", "x" } })).c_str()));
    EXPECT_EQ(m_ark.GetLastError(), kArkErrTooLarge);
}

// CheckFormat's numbers, as callers compare them.
TEST(ArkFormats, EveryFormatKeepsItsNumber)
{
    // The values are not contiguous: 11 is followed by 20, then 255 and 256. The last doesn't fit
    // in a byte, so a caller that stores the result in one would confuse not found with zip.
    const std::pair<ArkFormat, int> numbers[] = { { kArkFormatZip, 0 }, { kArkFormatTar, 1 }, { kArkFormat7z, 2 },
        { kArkFormatRar, 3 }, { kArkFormatCab, 4 }, { kArkFormatIso, 5 }, { kArkFormatLha, 6 }, { kArkFormatAr, 7 },
        { kArkFormatCpio, 8 }, { kArkFormatXar, 9 }, { kArkFormatWarc, 10 }, { kArkFormatCompressedFile, 11 },
        { kArkFormatOther, 20 }, { kArkFormatUnknown, 255 }, { kArkFormatNotFound, 256 } };
    for (const auto& [format, number] : numbers)
        EXPECT_EQ(static_cast<int>(format), number);
}

// Extracting to a folder needs a folder and an item that exists; neither failure writes anything.
TEST_F(ArkTest, ExtractingToAFolderNeedsAFolderAndAnItem)
{
    ASSERT_TRUE(m_ark.Open(W(Make("x.zip", { "zip" }, { { "a.txt", "text" } })).c_str()));
    const fs::path dest = tempDir() / "out";
    EXPECT_FALSE(m_ark.ExtractItem(0, u""));
    EXPECT_EQ(m_ark.GetLastError(), kArkErrInvalidParam);
    // The cast selects the folder overload; null and the empty string are refused alike.
    EXPECT_FALSE(m_ark.ExtractItem(0, static_cast<LPCWSTR>(nullptr)));
    EXPECT_EQ(m_ark.GetLastError(), kArkErrInvalidParam);
    // The archive has one item, so 1 is the first index past the end.
    for (int index : { -1, 1, 99 }) {
        EXPECT_FALSE(m_ark.ExtractItem(index, W(dest).c_str())) << index;
        EXPECT_EQ(m_ark.GetLastError(), kArkErrBadIndex) << index;
    }
    // The index is checked before the destination is touched, so not even the folder has been
    // made. The extraction after this shows that the failures left the archive usable.
    EXPECT_FALSE(fs::exists(dest));
    ASSERT_TRUE(m_ark.ExtractItem(0, W(dest).c_str()));
    EXPECT_EQ(ReadFile(dest / "a.txt"), "text");
}

// A link already in the folder that leads out of it: no link of the archive may go through it.
TEST_F(ArkTest, LinksThroughALinkThatAlreadyLeadsOutAreRefused)
{
    const fs::path dest = root() / "dest";
    const fs::path outside = root() / "outside";
    fs::create_directories(dest);
    fs::create_directories(outside);
    // This link was made by the test, not by the archive, so the library can know of it only by
    // looking at the disk.
    fs::create_directory_symlink(outside, dest / "ext");
    // The third link is the subtle one. Followed through ext, ext/../dest goes to outside, up to
    // root() and back into dest, so it ends inside but is refused because its way leads out.
    ASSERT_TRUE(m_ark.Open(W(Make("through.tar", { "paxr" },
        { { "l", "", AE_IFLNK, "ext" }, { "m", "", AE_IFLNK, "ext/x" }, { "n", "", AE_IFLNK, "ext/../dest" } }))
                               .c_str()));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(m_ark.ExtractItem(i, W(dest).c_str())) << i;
        EXPECT_EQ(m_ark.GetLastError(), kArkErrUnsafePath) << i;
    }
    // symlink_status looks at the link itself. A plain exists follows it and would report a
    // dangling link as absent, hiding one that had been made.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dest / "l")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dest / "m")));
    EXPECT_TRUE(fs::is_empty(outside));
}

// A folder with files in it where the archive has a file: nothing can replace it, and saying so
// is the answer even for a file without bytes.
TEST_F(ArkTest, AFileThatCannotTakeItsPlaceIsAWriteError)
{
    const fs::path dest = root() / "dest";
    // The kept folder inside makes each place non-empty, so it can't be removed simply to make
    // room for the file.
    fs::create_directories(dest / "empty.txt" / "kept");
    fs::create_directories(dest / "full.txt" / "kept");
    ASSERT_TRUE(m_ark.Open(W(Make("taken.tar", { "paxr" }, { { "empty.txt", "" }, { "full.txt", "bytes" } })).c_str()));
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(m_ark.ExtractItem(i, W(dest).c_str())) << i;
        EXPECT_EQ(m_ark.GetLastError(), kArkErrCantWrite) << i;
    }
    // The refusal must not have cost the user what was there.
    EXPECT_TRUE(fs::is_directory(dest / "empty.txt" / "kept"));
    EXPECT_TRUE(fs::is_directory(dest / "full.txt" / "kept"));
}

} // namespace

// A file that is missing and one that is no archive fail with errors of their own: the caller
// tells the user which.
TEST_F(ArkTest, AMissingFileAndANonArchiveFailDifferently)
{
    EXPECT_FALSE(m_ark.Open(W(tempDir() / "none.zip").c_str()));
    // Saved at once, because the next Open sets its own error.
    const int missing = m_ark.GetLastError();
    WriteFile(tempDir() / "text.zip", "plain text");
    EXPECT_FALSE(m_ark.Open(W(tempDir() / "text.zip").c_str()));
    const int junk = m_ark.GetLastError();
    EXPECT_EQ(missing, kArkErrCantOpenFile);
    EXPECT_EQ(junk, kArkErrUnknownFormat);
    EXPECT_NE(missing, junk);
}
