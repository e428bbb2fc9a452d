/*
 * Checks the upgrader's decisions one at a time: reading the command line and the update
 * description, comparing versions, verifying modules and archives, and swapping the install
 * folder. Most tests are tables of cases run in a loop, with SCOPED_TRACE naming the failing row.
 * Those that need files build them under the fixture's temporary folder and look at what is on
 * disk afterwards. The install tests write real zip archives, first a good one and then refused
 * ones, so that each refusal can be seen to leave the good installation in place.
 */
#include "upgrader/ArchiveInstall.h"
#include "upgrader/LinuxInstallation.h"
#include "upgrader/MainController.h"
#include "upgrader/UpdateInfo.h"
#include "upgrader/UpgraderLog.h"
#include "upgrader/UpgraderWindows.h"

#include "TempEnv.h"
#include "common/files/FileVersion.h"
#include "winutf.h"
#include "TestSigning.h"
#include "ZipWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace common;

using namespace upgrader;
namespace fs = std::filesystem;

namespace {

TEST(Mode, OnlyTheFirstArgumentLowerCasedAndWhole)
{
    struct Case {
        const char* argument;
        int mode;
    };
    // Case is ignored but the whole word must match, so "-silentx" is no mode. Whatever is not
    // recognised, an empty or null argument included, gives -1.
    const Case cases[] = {
        { "-silent", 0 }, { "-SILENT", 0 }, { "-Silent", 0 }, { "-downview", 2 }, { "-updateinfo", 3 },
        { "-install", 4 }, { "-INSTALL", 4 }, { "-silentx", -1 }, { "/silent", -1 }, { "silent", -1 }, { "", -1 },
        { nullptr, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument ? c.argument : "(none)");
        EXPECT_EQ(ModeFromArgument(c.argument), c.mode);
    }
}

TEST(Description, ReadsTheRootAndItsEntries)
{
    // The byte order mark in front and the line breaks behind are there for TrimToMarkup to cut
    // off. The second history entry has an empty langId and the second module an empty filename;
    // both must be dropped without failing the whole description.
    const std::string text = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n"
                             "<description appId=\"a\" version=\"1.2.300.4\" updateLink=\"https://h/u.zip\" "
                             "updateHash=\"ABCDEF\" updateSignature=\"00\" silent=\" 2\">"
                             "<updateInfoHistory lang=\"ko\" langId=\"1042\" url=\"https://h/ko.txt\"/>"
                             "<updateInfoHistory lang=\"en\" langId=\"\" url=\"https://h/en.txt\"/>"
                             "<module filename=\"f.so\" path=\"%MAIN%/lib\" md5hash=\"0A0B\"/>"
                             "<module filename=\"\" path=\"x\" md5hash=\"1\"/>"
                             "<other/></description>\n\n";
    UpdateInfo info;
    ASSERT_EQ(ParseUpdateInfo(TrimToMarkup(text), info), kCheckOk);
    EXPECT_TRUE(info.read);
    EXPECT_EQ(info.version, "1.2.300.4");
    EXPECT_EQ(info.updateLink, "https://h/u.zip");
    // The archive's digest keeps the case it was sent in, while a module's digest is lower-cased
    // on reading ("0A0B" becomes "0a0b" below).
    EXPECT_EQ(info.updateHash, "ABCDEF");
    // The leading space in " 2" is accepted; the next test shows that trailing characters, as in
    // "2x", are not.
    EXPECT_EQ(info.silent, 2);
    ASSERT_EQ(info.infos.size(), 1u);
    EXPECT_EQ(info.infos[0].url, "https://h/ko.txt");
    ASSERT_EQ(info.modules.size(), 1u);
    EXPECT_EQ(info.modules[0].md5hash, "0a0b");
}

TEST(Description, InvalidDocumentsAndIgnoredSilentValues)
{
    struct Case {
        const char* text;
        int code;
        int silent;
    };
    // The first five rows lack something required: a digest, a link, the right root element, a
    // closing bracket, or any text at all. In the others a silent value that is out of range or
    // not a number is ignored and leaves -1, without making the document invalid.
    const Case cases[] = {
        { R"(<description version="1" updateLink="l" updateHash=""/>)", kBadUpdateInfo, -1 },
        { R"(<description version="1" updateHash="h"/>)", kBadUpdateInfo, -1 },
        { R"(<other version="1" updateLink="l" updateHash="h"/>)", kBadUpdateInfo, -1 },
        { R"(<description version="1" updateLink="l" updateHash="h")", kBadUpdateInfo, -1 },
        { "", kBadUpdateInfo, -1 },
        { R"(<description version="1" updateLink="l" updateHash="h" silent="7"/>)", kCheckOk, -1 },
        { R"(<description version="1" updateLink="l" updateHash="h" silent="yes"/>)", kCheckOk, -1 },
        { R"(<description version="1" updateLink="l" updateHash="h" silent="2x"/>)", kCheckOk, -1 },
        { R"(<description version="1" updateLink="l" updateHash="h" silent="-2"/>)", kCheckOk, -1 },
        { R"(<description version="1" updateLink="l" updateHash="h" silent="-1"/>)", kCheckOk, -1 },
        { R"(<description version="1" updateLink="l" updateHash="h" silent="3"/>)", kCheckOk, 3 },
        { R"(<description version="1" updateLink="l" updateHash="h" silent="0"/>)", kCheckOk, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        UpdateInfo info;
        EXPECT_EQ(ParseUpdateInfo(TrimToMarkup(c.text), info), c.code);
        EXPECT_EQ(info.silent, c.silent);
    }
    // The text is cut from the first '<' to the last '>'; with no '<' nothing remains.
    EXPECT_EQ(TrimToMarkup("no markup"), "");
    EXPECT_EQ(TrimToMarkup("x<a/>y"), "<a/>");
    // Without a '>' after the first '<' only the front goes.
    EXPECT_EQ(TrimToMarkup("<a"), "<a");
    // The '>' here stands before the first '<', so it closes nothing and must not be taken for the
    // end.
    EXPECT_EQ(TrimToMarkup("><a"), "<a");
    EXPECT_EQ(TrimToMarkup("x><a"), "<a");
}

TEST(Versions, ComparedAsNumbers)
{
    struct Case {
        const char* a;
        const char* b;
        // Empty when either text is not a well-formed version, which is different from 0 for equal
        // ones.
        std::optional<int> order;
    };
    const Case cases[] = {
        { "1.2.300.4", "1.2.300.4", 0 },
        { "1.2.300.5", "1.2.300.4", 1 },
        { "1.2.300.3", "1.2.300.4", -1 },
        { "1.10", "1.9", 1 },
        { "1.2", "1.2.0.0", 0 },
        { "2", "1.99.99", 1 },
        { "1, 2, 300, 4", "1.2.300.4", std::nullopt },
        { "", "1", std::nullopt },
        { "1..2", "1", std::nullopt },
        { "1.2.", "1", std::nullopt },
        { "1.2a", "1", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(CompareVersions(c.a, c.b), c.order);
    }
}

class Files : public glimmora::test::TempEnvTest { };

TEST_F(Files, ModulesAreCheckedByTheirDigestUnderTheInstallFolder)
{
    const fs::path install = tempDir() / "inst";
    // %MAIN% in the module's path stands for the install folder, so this is the file that
    // "%MAIN%/plugins" and "a.so" lead to.
    glimmora::test::WriteFile(install / "plugins/a.so", "abc");
    UpdateInfo info;
    // MD5("abc") = 900150983cd24fb0d6963f7d28e17f72, given in upper case as a server might.
    ASSERT_EQ(ParseUpdateInfo(R"(<description version="1" updateLink="l" updateHash="h">)"
                              R"(<module filename="a.so" path="%MAIN%/plugins" md5hash="900150983CD24FB0D6963F7D28E17F72"/>)"
                              R"(</description>)",
                  info),
        kCheckOk);
    EXPECT_TRUE(CheckModules(info, install.string()));
    // The length stays the same, so only the digest can notice the change.
    glimmora::test::WriteFile(install / "plugins/a.so", "abd");
    EXPECT_FALSE(CheckModules(info, install.string()));
    fs::remove(install / "plugins/a.so");
    EXPECT_FALSE(CheckModules(info, install.string()));
    // With no modules listed there is nothing to contradict, so the check passes.
    EXPECT_TRUE(CheckModules(UpdateInfo {}, install.string()));
}

TEST_F(Files, AnArchiveNeedsItsDigestAndASignatureOverItsVersion)
{
    const fs::path archive = tempDir() / "u.zip";
    glimmora::test::WriteFile(archive, "archive bytes");
    const TestKey key;
    const TestKey other(7);
    const std::string md5 = *Md5OfFile(archive.string());
    struct Case {
        const char* name;
        std::string hash;
        std::string signature;
        ArchiveCheck result;
    };
    // Each failing row spoils one thing only. "wrong digest" carries a good signature, so its
    // result must come from the digest, and the signature rows carry the right digest. The version
    // is part of the signed text, so a signature made for 1.2.2 fails for 1.2.3 over the same
    // bytes. The 'z' row has the proper 128 characters, so its length is not what refuses it.
    const Case cases[] = {
        { "valid", md5, key.SignArchive("1.2.3", archive.string()), ArchiveCheck::Valid },
        { "digest in upper case", Upper(md5), key.SignArchive("1.2.3", archive.string()), ArchiveCheck::Valid },
        { "wrong digest", std::string(32, '0'), key.SignArchive("1.2.3", archive.string()), ArchiveCheck::WrongDigest },
        { "another key", md5, other.SignArchive("1.2.3", archive.string()), ArchiveCheck::BadSignature },
        { "signed for an older version", md5, key.SignArchive("1.2.2", archive.string()), ArchiveCheck::BadSignature },
        { "no signature", md5, "", ArchiveCheck::BadSignature },
        { "not hexadecimal", md5, std::string(128, 'z'), ArchiveCheck::BadSignature },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateInfo info;
        info.version = "1.2.3";
        info.updateHash = c.hash;
        info.updateSignature = c.signature;
        EXPECT_EQ(CheckArchive(info, archive.string(), key.Public()), c.result);
    }
    UpdateInfo info;
    info.version = "1.2.3";
    info.updateHash = md5;
    info.updateSignature = key.SignArchive("1.2.3", archive.string());
    // Digest and signature are both right here, so a missing file must be reported as such and not
    // as a wrong digest.
    EXPECT_EQ(CheckArchive(info, (tempDir() / "missing.zip").string(), key.Public()), ArchiveCheck::Unreadable);
}

TEST(ArchiveNames, OnlyNamesThatStayInside)
{
    struct Case {
        const char* name;
        bool safe;
    };
    // Names are judged part by part: "a..b" is an ordinary name, while a part that is "..", "." or
    // empty is refused. One trailing slash is allowed because it marks a folder entry. A backslash
    // is refused as well, so a Windows-style path cannot hide a "..".
    const Case cases[] = {
        { "KelvoViewer", true }, { "lib/a.so", true }, { "lib/", true }, { "a..b", true },
        { "../x", false }, { "lib/../../x", false }, { "/etc/x", false }, { "a//b", false }, { "./a", false },
        { "a\\..\\b", false }, { "", false }, { "..", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SafeEntryName(c.name), c.safe);
    }
}

TEST_F(Files, InstallSwapsTheFolderWholeOrNotAtAll)
{
    // The install folder gets a parent of its own, so that anything left beside it can be counted.
    const fs::path install = tempDir() / "suite/bin";
    glimmora::test::WriteFile(install / "KelvoViewer", "old viewer");
    glimmora::test::WriteFile(install / "obsolete.so", "old");
    const fs::path good = tempDir() / "good.zip";
    ziptest::WriteZip(good, { { "KelvoViewer", "new viewer" }, { "lib/", "" }, { "lib/a.so", "new lib" } });
    ASSERT_EQ(InstallArchive(good.string(), install.string()), kInstallOk);
    EXPECT_EQ(glimmora::test::ReadFile(install / "KelvoViewer"), "new viewer");
    EXPECT_EQ(glimmora::test::ReadFile(install / "lib/a.so"), "new lib");
    // A file missing from the new archive must go: the folder is replaced, not merged with the old
    // one.
    EXPECT_FALSE(fs::exists(install / "obsolete.so"));
    // Nothing is left beside the installed folder.
    int entries = 0;
    for (const auto& e : fs::directory_iterator(tempDir() / "suite")) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);

    struct Case {
        const char* name;
        std::vector<ziptest::ZipEntry> entries;
        int code;
    };
    // The first archive does contain the viewer, so the name "../escape" alone is the reason for
    // refusing it.
    const std::vector<Case> cases = {
        { "an entry leaving the folder", { { "KelvoViewer", "x" }, { "../escape", "x" } }, kInstallBadArchive },
        { "no viewer in it", { { "other", "x" } }, kInstallBadArchive },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path bad = tempDir() / "bad.zip";
        ziptest::WriteZip(bad, c.entries);
        EXPECT_EQ(InstallArchive(bad.string(), install.string()), c.code);
        // Still the content of the good archive above: a refused archive must leave the
        // installation as it was.
        EXPECT_EQ(glimmora::test::ReadFile(install / "KelvoViewer"), "new viewer");
        EXPECT_FALSE(fs::exists(tempDir() / "suite/escape"));
        // Counts the entries of the parent folder; 1 means that no unpacking folder or backup
        // stayed behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(tempDir() / "suite"), fs::directory_iterator()), 1);
    }
    glimmora::test::WriteFile(tempDir() / "notzip.zip", "not a zip");
    EXPECT_EQ(InstallArchive((tempDir() / "notzip.zip").string(), install.string()), kInstallBadArchive);
}

TEST_F(Files, TheLogStartsAfreshEachRun)
{
    const fs::path folder = tempDir() / "log";
    fs::create_directories(folder);
    UseLogFolderForTests(folder.string());
    WriteLog("first run %d", 1);
    WriteLog(nullptr);
    // Setting the folder again stands for a new run: the next write replaces the old log instead
    // of adding to it.
    UseLogFolderForTests(folder.string());
    WriteLog("second run");
    WriteLog("\t%s", "more");
    const std::string text = glimmora::test::ReadFile(folder / "Glimmora_update.log");
    EXPECT_EQ(text.find("first run"), std::string::npos);
    // The search starts at the bracket that ends the time stamp, so the test does not depend on
    // the clock.
    EXPECT_NE(text.find("] second run\n"), std::string::npos);
    EXPECT_NE(text.find("] \tmore\n"), std::string::npos);

    UseLogFolderForTests(folder.string());
    // A null message as the first of a run must still produce a line, written as "(null)".
    WriteLog(nullptr);
    EXPECT_NE(glimmora::test::ReadFile(folder / "Glimmora_update.log").find("] (null)\n"), std::string::npos);

    std::tm t {};
    // tm_mon counts from 0, so 10 is November and prints as 11. The other fields are padded to two
    // digits.
    t.tm_mon = 10;
    t.tm_mday = 2;
    t.tm_hour = 3;
    t.tm_min = 7;
    t.tm_sec = 9;
    EXPECT_EQ(LogLine("message", t), "[11/02 03:07:09] message\n");
}

TEST(Gauge, FillWidth)
{
    struct Case {
        int percentage, width, fill;
    };
    // The values fit (width - 6) * percentage / 100, rounded down. For 152 that leaves 146, so 50
    // gives 73, 99 gives 144 (from 144.54) and 1 gives 1 (from 1.46). Percentages below 0 count as
    // 0 and those above 100 as 100.
    const Case cases[] = { { 50, 152, 73 }, { 0, 152, 0 }, { 99, 152, 144 }, { 100, 152, 146 }, { 150, 152, 146 },
        { 1, 152, 1 }, { -1, 152, 0 }, { -100, 152, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percentage);
        EXPECT_EQ(GaugeFill(c.percentage, c.width), c.fill);
    }
}

} // namespace

namespace {

TEST_F(Files, TheProgramFolderMustBeWritableByItsOwnerOnly)
{
    struct Case {
        const char* name;
        fs::perms perms;
        bool refused;
    };
    // Reading and entering by others is fine. Write permission for the group or for others is each
    // enough to refuse the folder.
    const Case cases[] = {
        { "owner only", fs::perms::owner_all, false },
        { "readable by all", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read
                | fs::perms::group_exec | fs::perms::others_exec,
            false },
        { "group writable", fs::perms::owner_all | fs::perms::group_write, true },
        { "world writable", fs::perms::owner_all | fs::perms::others_write, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = tempDir() / c.name;
        fs::create_directories(folder);
        // Replacing the bits after creation gives exactly the listed permissions, whatever the
        // umask took away when the folder was made.
        fs::permissions(folder, c.perms, fs::perm_options::replace);
        EXPECT_EQ(WritableByOthers(folder.string()), c.refused);
    }
    // A folder that cannot be examined is refused, not let through.
    EXPECT_TRUE(WritableByOthers((tempDir() / "missing").string()));
    // /tmp is world-writable even with its sticky bit.
    EXPECT_TRUE(WritableByOthers("/tmp"));
}

// Every program of the suite carries the version it was built as; other files carry none.
TEST_F(Files, ProgramsCarryTheVersionTheyWereBuiltAs)
{
    // Joins the four numbers as "major.minor.build.revision", the form GLIMMORA_VERSION has. An
    // empty string means that no version could be read.
    auto numbers = [](const char* path) {
        FileVersion v {};
        if (!GetFileVersionW(win32::FromUtf8(path).c_str(), &v))
            return std::string();
        return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.build) + "."
            + std::to_string(v.revision);
    };
    EXPECT_EQ(numbers(KELVO_VIEWER), GLIMMORA_VERSION);
    EXPECT_EQ(numbers(KELVO_UPGRADER), GLIMMORA_VERSION);
    EXPECT_EQ(numbers(KELVO_EDITOR), GLIMMORA_VERSION);
    // A real program, but not one of the suite, so being executable is not enough to have a
    // version. The missing and the empty file below must fail in the same quiet way.
    EXPECT_EQ(numbers("/bin/true"), "");
    EXPECT_EQ(numbers((tempDir() / "missing").string().c_str()), "");
    glimmora::test::WriteFile(tempDir() / "empty", "");
    EXPECT_EQ(numbers((tempDir() / "empty").string().c_str()), "");
    // The text the upgrader compares: the viewer's product version, found by its folder.
    std::u16string text;
    // Takes the folder and not the program's path; the viewer is looked for inside it.
    ASSERT_TRUE(GetViewerProductVersion(win32::FromUtf8(fs::path(KELVO_VIEWER).parent_path().string()), text));
    EXPECT_EQ(win32::ToUtf8(text), GLIMMORA_VERSION);
    EXPECT_FALSE(GetViewerProductVersion(win32::FromUtf8(tempDir().string()), text)) << "no viewer there";
}

} // namespace

namespace {

// An archive made on a Unix host: each entry carries its file type and permission bits.
struct UnixEntry {
    std::string name;
    std::string data;
    // The whole Unix mode in octal, type bits included: 0100755 is a regular file that can be run,
    // 040755 a folder.
    unsigned mode;
};

// Returns void because the ASSERT macros need it. A failed one leaves this function only, and the
// calling test goes on.
void WriteUnixZip(const fs::path& file, const std::vector<UnixEntry>& entries)
{
    zipFile zip = zipOpen(file.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const UnixEntry& e : entries) {
        zip_fileinfo info {};
        // Zip keeps the Unix mode in the upper 16 bits of the external attributes.
        info.external_fa = uLong(e.mode) << 16;
        // The high byte names the host system, 3 for Unix, and the low byte the zip format
        // version, 20 for 2.0. The host tells a reader how to understand the attributes above.
        const uLong madeOnUnix = (3 << 8) | 20;
        // The negative window size asks for raw deflate without a zlib header, which is what zip
        // entries hold.
        ASSERT_EQ(zipOpenNewFileInZip4(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                      Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, madeOnUnix, 0),
            ZIP_OK);
        // Folder entries have no data and are only opened and closed.
        if (!e.data.empty())
            zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

// Programs stay runnable, other files do not become so, the installed folder is readable by
// all (not the 0700 of the folder it was unpacked in), and every kind of entry other than a
// file or a folder (links, pipes, sockets, devices) refuses the whole archive.
TEST_F(Files, AnArchiveMadeOnUnixKeepsItsModesAndRefusesLinksAndDevices)
{
    const fs::path install = tempDir() / "suite/bin";
    glimmora::test::WriteFile(install / "KelvoViewer", "old viewer");
    const fs::path good = tempDir() / "unix.zip";
    WriteUnixZip(good,
        { { "KelvoViewer", "new viewer", 0100755 }, { "lib/", "", 040755 }, { "lib/a.so", "new lib", 0100644 } });
    ASSERT_EQ(InstallArchive(good.string(), install.string()), kInstallOk);
    EXPECT_EQ(glimmora::test::ReadFile(install / "KelvoViewer"), "new viewer");
    EXPECT_EQ(glimmora::test::ReadFile(install / "lib/a.so"), "new lib");
    const auto perms = [](const fs::path& p) { return fs::status(p).permissions(); };
    // Both directions are checked: the viewer was stored as 0755 and must run, the library as 0644
    // and must not have become runnable.
    EXPECT_NE(perms(install / "KelvoViewer") & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(perms(install / "lib/a.so") & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(perms(install), fs::perms(0755));

    struct Case {
        const char* name;
        unsigned mode;
    };
    // The digits above the lowest three give the type: 0120000 is a link, 010000 a pipe, 0140000 a
    // socket, 020000 a character device and 060000 a block device. The permission bits are
    // ordinary, so only the type can cause the refusal.
    const Case cases[] = {
        { "symbolic link", 0120777 }, { "pipe", 010644 }, { "socket", 0140644 },
        { "character device", 020644 }, { "block device", 060644 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path bad = tempDir() / "odd.zip";
        fs::remove(bad);
        // The viewer entry is valid, which leaves the odd entry as the only reason to refuse. For
        // the symbolic link the data is the path it would point to.
        WriteUnixZip(bad, { { "KelvoViewer", "odd viewer", 0100755 }, { "odd", "/etc/passwd", c.mode } });
        EXPECT_EQ(InstallArchive(bad.string(), install.string()), kInstallBadArchive);
        // "odd viewer" must not have reached the install folder, although its entry comes before
        // the refused one.
        EXPECT_EQ(glimmora::test::ReadFile(install / "KelvoViewer"), "new viewer");
        EXPECT_EQ(std::distance(fs::directory_iterator(tempDir() / "suite"), fs::directory_iterator()), 1);
    }
}

} // namespace
