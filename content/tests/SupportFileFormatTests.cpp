/*
 * Exercises the extension table first in memory, then through its registry storage, then against
 * real files. The in-memory tests fill a CSupportFileFormat with AddFormat and query it by path or
 * by bare extension. The registry tests seed keys, run LoadFormatTable or SaveFormatTable, and
 * compare both the table and the user key, since a load can write as well as read. The file tests
 * create small trees under root() and check how folders and archives are judged from what is on
 * disk.
 */
#include "ArkFailure.h"
#include "content/folders/CSupportFileFormat.h"
#include "ZipWriter.h"

#include "TempEnv.h"
#include "winreg.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace content;

namespace fs = std::filesystem;
using glimmora::test::TempEnvTest;
using glimmora::test::WriteFile;

namespace {

// Converts a path to the UTF-16 string the table takes. The narrow string is read as UTF-8, so
// p.string() has to yield UTF-8 for the names used here.
std::u16string W(const fs::path& p)
{
    return win32::FromUtf8(p.string());
}

// Each value is a set of bits: 5 is binary 101 and sets bits 0 and 2, 4 sets only bit 2, 1 sets
// only bit 0. Bits 1 and 3 are clear in every row, so the test expects false for both throughout.
TEST(SupportFileFormat, DefaultTableRowByRow)
{
    // The expected bits are spelled out beside the value instead of being computed from it, so a
    // wrong shift in the flag lookup cannot be hidden by the same mistake here.
    struct Row {
        const char16_t* extension;
        int32_t value;
        bool bit0;
        bool bit2;
    } rows[] = {
        { u"jpg", 5, true, true },
        { u"jpeg", 5, true, true },
        { u"jpe", 5, true, true },
        { u"png", 0, false, false },
        { u"gif", 0, false, false },
        { u"bmp", 1, true, false },
        { u"tga", 0, false, false },
        { u"psp", 0, false, false },
        { u"tif", 5, true, true },
        { u"tiff", 5, true, true },
        { u"psd", 4, false, true },
        { u"pcx", 0, false, false },
        { u"cur", 0, false, false },
        { u"ico", 0, false, false },
        { u"ani", 0, false, false },
        { u"cal", 0, false, false },
        { u"fax", 0, false, false },
        { u"hdp", 0, false, false },
        { u"mac", 0, false, false },
        { u"pbm", 0, false, false },
        { u"pcd", 0, false, false },
        { u"pct", 0, false, false },
        { u"pgm", 0, false, false },
        { u"ppm", 0, false, false },
        { u"ras", 0, false, false },
        { u"wmf", 0, false, false },
    };
    // Must be an ASSERT: the loop below indexes rows with positions from kDefaultFormats, and a
    // shorter rows array would be read past its end.
    ASSERT_EQ(std::size(rows), kDefaultFormats.size());
    CSupportFileFormat table;
    for (size_t i = 0; i < kDefaultFormats.size(); ++i) {
        // The order is checked on the default list itself, because the table sorts its entries and
        // loses it.
        EXPECT_EQ(std::u16string(kDefaultFormats[i].extension), rows[i].extension) << "order at " << i;
        table.AddFormat(kDefaultFormats[i].extension, kDefaultFormats[i].value);
    }
    for (const auto& row : rows) {
        SCOPED_TRACE(win32::ToUtf8(row.extension));
        // No row has the value -1, so a png result of 0 proves that the lookup wrote the output
        // and did not just leave it alone.
        int32_t value = -1;
        std::u16string path = u"/photos/IMG_0001." + std::u16string(row.extension);
        ASSERT_TRUE(table.IsSupportedImage(path.c_str(), &value));
        EXPECT_EQ(value, row.value);
        EXPECT_EQ(table.TestFormatFlag(path.c_str(), 0), row.bit0);
        EXPECT_FALSE(table.TestFormatFlag(path.c_str(), 1));
        EXPECT_EQ(table.TestFormatFlag(path.c_str(), 2), row.bit2);
        EXPECT_FALSE(table.TestFormatFlag(path.c_str(), 3));
        // The extension variant takes no bit number and reports bit 0: psd with value 4 gives
        // false, bmp with value 1 gives true.
        EXPECT_EQ(table.TestExtensionFlag(row.extension), row.bit0);
    }
    // Map order is plain code-unit order.
    SupportFormatIter it;
    // The formats were added starting with jpg, yet ani must come out first and wmf last.
    // Collecting the names also proves that the iterator visits 26 entries and then stops.
    std::vector<std::u16string> order;
    for (it.Begin(table); !it.AtEnd(); it.Next())
        order.push_back(it.CurrentExtension());
    ASSERT_EQ(order.size(), 26u);
    EXPECT_EQ(order[0], u"ani");
    EXPECT_EQ(order[1], u"bmp");
    EXPECT_EQ(order[2], u"cal");
    EXPECT_EQ(order.back(), u"wmf");
}

// The extension is whatever follows the last dot of the whole string, with no regard to directory
// separators. That is why "C:\\photos.2010\\IMG_0001" yields "2010\\IMG_0001", which then matches
// no image, archive or annotation extension.
TEST(SupportFileFormat, PathsAndExtensions)
{
    CSupportFileFormat table;
    for (const auto& f : kDefaultFormats)
        table.AddFormat(f.extension, f.value);
    // GetExtension returns the case as written, so "a.JPG" yields "JPG", while the image, archive
    // and annotation checks accept either case. A trailing dot, a missing dot and an empty path
    // all yield an empty extension, which is not supported.
    struct Case {
        const char16_t* path;
        const char16_t* extension;
        bool image;
        bool archive;
        bool annotation;
    } cases[] = {
        { u"C:\\photos.2010\\IMG_0001", u"2010\\IMG_0001", false, false, false },
        { u"/home/a/photos.2010/IMG_0001", u"2010/IMG_0001", false, false, false },
        { u"a.JPG", u"JPG", true, false, false },
        { u"a.jpg", u"jpg", true, false, false },
        { u"x.tar.gz", u"gz", false, true, false },
        { u"x.Z", u"Z", false, true, false },
        { u"photo.jpg.bak", u"bak", false, false, false },
        { u"notes.ANN", u"ANN", false, false, true },
        { u"noextension", u"", false, false, false },
        { u"dot.", u"", false, false, false },
        { u"", u"", false, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win32::ToUtf8(c.path));
        EXPECT_EQ(CSupportFileFormat::GetExtension(c.path), c.extension);
        EXPECT_EQ(table.IsSupportedImage(c.path), c.image);
        // With FALSE the archive check goes by the name alone, so these paths need not exist. For
        // "x.tar.gz" only the final "gz" counts.
        EXPECT_EQ(table.IsArchiveFile(c.path, FALSE), c.archive);
        EXPECT_EQ(CSupportFileFormat::IsAnnotationFile(c.path), c.annotation);
    }
    for (auto name : kArchiveExtensions) {
        std::u16string upper = u"x.";
        // Upper-cases ASCII by hand: 'z' is 122 and becomes 90, which is 'Z'. Characters outside a
        // to z, such as digits, are kept.
        for (char16_t c : name)
            upper += (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
        EXPECT_TRUE(table.IsArchiveFile(upper.c_str(), FALSE)) << win32::ToUtf8(upper);
    }
    EXPECT_EQ(kArchiveExtensions.size(), 23u);
    // The whole extension has to match: "zipx" begins with the known "zip" but is not an archive
    // name.
    EXPECT_FALSE(table.IsArchiveFile(u"x.zipx", FALSE));
    EXPECT_FALSE(table.IsArchiveFile(nullptr, FALSE));
}

// SetFormatFlag returns true only when it really alters the stored value, and such a change raises
// IsChanged. SaveFormatTable depends on that mark, so AddFormat must leave it at 0 or a freshly
// loaded table would look edited.
TEST(SupportFileFormat, FlagSetterMarksTheTableChanged)
{
    CSupportFileFormat table;
    table.AddFormat(u"png", 0);
    table.AddFormat(u"png", 7); // an existing extension keeps its value
    int32_t value = -1;
    ASSERT_TRUE(table.FindFormat(u"png", &value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(table.IsChanged(), 0);

    // The value of png is 0, so bit 0 is already clear and clearing it again alters nothing.
    EXPECT_FALSE(table.SetFormatFlag(u"png", FALSE)) << "no change";
    EXPECT_EQ(table.IsChanged(), 0);
    EXPECT_TRUE(table.SetFormatFlag(u"png", TRUE));
    EXPECT_EQ(table.IsChanged(), 1);
    EXPECT_TRUE(table.TestExtensionFlag(u"png"));
    EXPECT_FALSE(table.SetFormatFlag(u"PNG", TRUE)) << "stored names are matched exactly";
    // An extension that is not in the table is refused with false.
    EXPECT_FALSE(table.SetFormatFlag(u"webp", TRUE));
    EXPECT_TRUE(table.SetFormatFlag(u"png", FALSE));
    EXPECT_FALSE(table.TestExtensionFlag(u"png"));
}

// Clears the emulated registry before and after each test. The load tests depend on this: values
// left by another test would turn a first run into an ordinary load and change which branch is
// taken.
class FormatRegistryTest : public TempEnvTest {
protected:
    void SetUp() override { win32::ResetRegistryForTests(); }
    void TearDown() override { win32::ResetRegistryForTests(); }

    // The same subkey path serves under both HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE; only the
    // root differs between user and machine settings.
    const std::u16string m_key = FormatTableKey();

    // Creates the key when it is absent, so a test may seed a root that has nothing yet. A null
    // name writes the key's unnamed default value, which is where the table keeps its marker.
    void SetDword(HKEY root, const char16_t* name, DWORD value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(
            RegCreateKeyExW(root, m_key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
        RegCloseKey(key);
    }

    // Takes type and bytes separately so that they can disagree, for example a REG_DWORD with two
    // bytes or with two thousand. SetDword can only produce well-formed values.
    void SetRaw(const char16_t* name, DWORD type, const std::string& bytes)
    {
        HKEY key = nullptr;
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_CURRENT_USER, m_key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        RegSetValueExW(
            key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
        RegCloseKey(key);
    }

    // Value of the user key, or -1 when missing.
    int64_t UserValue(const char16_t* name)
    {
        DWORD value = 0;
        DWORD size = sizeof(value);
        // The type filter makes a value of another type fail too, so -1 also covers a value that
        // exists but is not a REG_DWORD.
        if (RegGetValueW(HKEY_CURRENT_USER, m_key.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size)
            != ERROR_SUCCESS)
            return -1;
        // Widening an unsigned DWORD to 64 bits keeps it non-negative: 0xFFFFFFFF comes back as
        // 4294967295 and cannot be confused with the -1 for a missing value.
        return value;
    }

    // Returns 0 both for an absent key and for a key without values. The unnamed default value is
    // counted like the named ones, so the marker adds one.
    DWORD UserValueCount()
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, m_key.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return 0;
        DWORD count = 0;
        RegQueryInfoKeyW(
            key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr);
        RegCloseKey(key);
        return count;
    }
};

// With neither a user key nor a machine key, a load called with TRUE fills the table from the
// defaults and also stores them. The marker is the unnamed value, so it appears in the registry
// count but not among the 26 formats.
TEST_F(FormatRegistryTest, FirstRunWritesTheDefaultsAndTheMarker)
{
    CSupportFileFormat table;
    ASSERT_TRUE(LoadFormatTable(table, HKEY_CURRENT_USER, m_key.c_str(), TRUE));
    EXPECT_EQ(table.Formats().size(), 26u);
    EXPECT_EQ(UserValueCount(), 27u) << "26 extensions and the marker";
    EXPECT_EQ(UserValue(nullptr), 1);
    for (const auto& f : kDefaultFormats)
        EXPECT_EQ(UserValue(f.extension), f.value) << win32::ToUtf8(f.extension);
    EXPECT_EQ(m_key, u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Format");
}

// The first load stores the defaults and the marker. Because the marker is then present, the
// second load takes the edited values as they are instead of resetting them: png goes from 0 to 1,
// webp is added with 5, and jpg keeps its default 5.
TEST_F(FormatRegistryTest, UserValuesOverrideAndExtendTheTable)
{
    {
        // This table is thrown away; only what the load wrote to the registry carries over to the
        // second one.
        CSupportFileFormat first;
        LoadFormatTable(first, HKEY_CURRENT_USER, m_key.c_str(), TRUE);
    }
    SetDword(HKEY_CURRENT_USER, u"png", 1);
    SetDword(HKEY_CURRENT_USER, u"webp", 5);
    SetDword(HKEY_CURRENT_USER, u"BMP", 0); // value names ignore case: this is "bmp"
    // The explicit length keeps the terminating null in the string. The value is skipped because
    // its type is REG_SZ, although its text looks like a number.
    SetRaw(u"text", REG_SZ, std::string("5\0", 2));
    // Two bytes, 07 00, in a value declared as four. It is still loaded, as 7, with the absent
    // high bytes counting as zero.
    SetRaw(u"short", REG_DWORD, std::string("\x07\x00", 2));
    // An oversized value is skipped entirely; its first four bytes are not taken as a number.
    SetRaw(u"huge", REG_DWORD, std::string(2000, '\x01'));
    // The data here is a well-formed 1, so the 300-character name alone is what keeps this entry
    // out of the table.
    SetRaw(std::u16string(300, u'n').c_str(), REG_DWORD, std::string("\x01\x00\x00\x00", 4));

    CSupportFileFormat table;
    ASSERT_TRUE(LoadFormatTable(table, HKEY_CURRENT_USER, m_key.c_str(), TRUE));
    // The two bmp rows belong together: the registry matched "BMP" to the existing value and kept
    // the stored spelling "bmp", and FindFormat compares exactly, so only the lower-case name is
    // found, now with 0.
    struct Case {
        const char16_t* extension;
        bool present;
        int32_t value;
    } cases[] = {
        { u"png", true, 1 },
        { u"webp", true, 5 },
        { u"jpg", true, 5 },
        { u"bmp", true, 0 },
        { u"BMP", false, 0 },
        { u"text", false, 0 },
        { u"short", true, 7 },
        { u"huge", false, 0 },
    };
    for (const auto& c : cases) {
        int32_t value = -1;
        EXPECT_EQ(table.FindFormat(c.extension, &value), c.present) << win32::ToUtf8(c.extension);
        if (c.present) {
            EXPECT_EQ(value, c.value) << win32::ToUtf8(c.extension);
        }
    }
    EXPECT_TRUE(table.TestFormatFlag(u"a.JPG", 0)) << "a.JPG is looked up as jpg";
    EXPECT_TRUE(table.IsSupportedImage(u"b.webp"));
    // The user's 0 replaces the default 1, so bit 0 is now clear for bmp files.
    EXPECT_FALSE(table.TestFormatFlag(u"c.bmp", 0));
    EXPECT_FALSE(table.FindFormat(std::u16string(300, u'n')));
}

// Path lookups lower-case the extension before searching, so "a.JPG" looks for "jpg" and misses
// the stored "JPG". FindFormat searches for the name exactly as given and does find it.
TEST_F(FormatRegistryTest, UpperCaseValueNamesAreLoadedButNeverMatched)
{
    // The marker has to be in place before the load; without it the defaults would be written and
    // the table would hold more than this single entry.
    SetDword(HKEY_CURRENT_USER, nullptr, 1);
    SetDword(HKEY_CURRENT_USER, u"JPG", 1);
    CSupportFileFormat table;
    ASSERT_TRUE(LoadFormatTable(table, HKEY_CURRENT_USER, m_key.c_str(), TRUE));
    EXPECT_EQ(table.Formats().size(), 1u);
    EXPECT_TRUE(table.FindFormat(u"JPG"));
    EXPECT_FALSE(table.IsSupportedImage(u"a.JPG"));
    EXPECT_FALSE(table.IsSupportedImage(u"a.jpg"));
}

// A reset writes every default over the user's value, so jpg goes from 0 back to 5, but removes
// nothing, so webp survives and is loaded with the rest.
TEST_F(FormatRegistryTest, MissingMarkerResetsTheDefaults)
{
    {
        CSupportFileFormat first;
        LoadFormatTable(first, HKEY_CURRENT_USER, m_key.c_str(), TRUE);
    }
    SetDword(HKEY_CURRENT_USER, u"jpg", 0);
    SetDword(HKEY_CURRENT_USER, u"webp", 1);
    // The marker is set to 0 and not deleted: a zero marker counts as missing.
    SetDword(HKEY_CURRENT_USER, nullptr, 0);

    CSupportFileFormat table;
    ASSERT_TRUE(LoadFormatTable(table, HKEY_CURRENT_USER, m_key.c_str(), TRUE));
    EXPECT_EQ(UserValue(u"jpg"), 5) << "defaults overwrite";
    EXPECT_EQ(UserValue(u"webp"), 1) << "extras stay";
    EXPECT_EQ(UserValue(nullptr), 1);
    int32_t value = -1;
    EXPECT_TRUE(table.FindFormat(u"webp", &value));
    EXPECT_EQ(value, 1);
}

// When the user key is absent but the machine key has values, those are copied to the user key in
// place of the defaults. The user key ends up with jpg, raw and the marker, and png stays missing.
TEST_F(FormatRegistryTest, MachineKeyIsCopiedWithoutDefaults)
{
    SetDword(HKEY_LOCAL_MACHINE, u"jpg", 1);
    SetDword(HKEY_LOCAL_MACHINE, u"raw", 4);
    CSupportFileFormat table;
    ASSERT_TRUE(LoadFormatTable(table, HKEY_CURRENT_USER, m_key.c_str(), TRUE));
    EXPECT_EQ(table.Formats().size(), 2u);
    EXPECT_EQ(UserValue(u"jpg"), 1);
    EXPECT_EQ(UserValue(u"raw"), 4);
    EXPECT_EQ(UserValue(nullptr), 1);
    EXPECT_EQ(UserValue(u"png"), -1);
}

// Passing FALSE turns off the creation of defaults on load and the forced write on save. The load
// then fails and leaves the table empty, and a save writes only after a real change.
TEST_F(FormatRegistryTest, SavingAndLoadingWithoutTheKey)
{
    CSupportFileFormat table;
    EXPECT_FALSE(LoadFormatTable(table, HKEY_CURRENT_USER, m_key.c_str(), FALSE));
    EXPECT_TRUE(table.Formats().empty());
    table.AddFormat(u"jpg", 5);
    EXPECT_TRUE(SaveFormatTable(table, m_key.c_str(), FALSE)) << "unchanged: nothing to do";
    EXPECT_EQ(UserValueCount(), 0u);
    // Clearing bit 0 turns 5 into 4 and leaves bit 2 set. It also marks the table changed, which
    // is what makes the next unforced save write.
    table.SetFormatFlag(u"jpg", FALSE);
    EXPECT_TRUE(SaveFormatTable(table, m_key.c_str(), FALSE));
    EXPECT_EQ(UserValue(u"jpg"), 4);
    EXPECT_EQ(UserValue(nullptr), -1) << "the marker is written only when forced";
}

// Gives the file tests their own fixture name; the temporary directory behind root() comes from
// the base class.
class SupportFileFormatFiles : public TempEnvTest { };

// Each of the first four entries breaks one condition: the file is empty, its name starts with a
// dot, bit 0 is off for png, or the entry is a directory. Only the non-empty IMG.BMP meets them
// all, and it matches bmp regardless of case.
TEST_F(SupportFileFormatFiles, FolderHasSupportedFiles)
{
    CSupportFileFormat table;
    for (const auto& f : kDefaultFormats)
        table.AddFormat(f.extension, f.value);
    fs::path folder = root() / "photos";
    WriteFile(folder / "empty.jpg", "");
    WriteFile(folder / ".hidden.jpg", "data");
    WriteFile(folder / "flag-off.png", "data");
    fs::create_directories(folder / "dir.jpg");
    EXPECT_FALSE(table.FolderHasSupportedFiles(W(folder).c_str()));
    WriteFile(folder / "IMG.BMP", "data");
    EXPECT_TRUE(table.FolderHasSupportedFiles(W(folder).c_str()));
    // A folder that does not exist gives the same false as a folder without matching files.
    EXPECT_FALSE(table.FolderHasSupportedFiles(W(root() / "missing").c_str()));
}

// TRUE decides by content and FALSE by name, and two files are built to make the modes disagree:
// named.dat is a zip under a foreign name, text.zip is plain text under an archive name. The table
// stays empty because neither mode needs image formats.
TEST_F(SupportFileFormatFiles, LibraryModeJudgesContent)
{
    CSupportFileFormat table;
    ziptest::WriteZip(root() / "real.zip", { { "a.jpg", "data" } });
    fs::copy_file(root() / "real.zip", root() / "named.dat");
    WriteFile(root() / "text.zip", "not a zip at all");
    EXPECT_TRUE(table.IsArchiveFile(W(root() / "real.zip").c_str(), TRUE));
    EXPECT_TRUE(table.IsArchiveFile(W(root() / "named.dat").c_str(), TRUE));
    EXPECT_FALSE(table.IsArchiveFile(W(root() / "named.dat").c_str(), FALSE));
    EXPECT_FALSE(table.IsArchiveFile(W(root() / "text.zip").c_str(), TRUE));
    EXPECT_TRUE(table.IsArchiveFile(W(root() / "text.zip").c_str(), FALSE));
    EXPECT_FALSE(table.IsArchiveFile(W(root() / "missing.zip").c_str(), TRUE));
}

// While the library is unavailable the content check reports false instead of falling back to the
// name, though the name check still works. The same table then succeeds after the scope ends, so a
// failed load must not be remembered.
TEST_F(SupportFileFormatFiles, LibraryModeWithoutTheLibraryIsAlwaysFalse)
{
    ziptest::WriteZip(root() / "x.zip", { { "a.jpg", "data" } });
    CSupportFileFormat table;
    {
        arktest::ScopedArkUnavailable unavailable;
        EXPECT_FALSE(table.IsArchiveFile(W(root() / "x.zip").c_str(), TRUE));
        EXPECT_TRUE(table.IsArchiveFile(W(root() / "x.zip").c_str(), FALSE));
    }
    EXPECT_TRUE(table.IsArchiveFile(W(root() / "x.zip").c_str(), TRUE)) << "a later test loads it";
}

// Compares addresses, not contents: callers must share one object, so that a flag changed through
// one call is seen through the next.
TEST(SupportFileFormat, OneTableForTheProcess)
{
    EXPECT_EQ(&GetSupportFileFormat(), &GetSupportFileFormat());
}

} // namespace
