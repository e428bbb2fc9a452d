/*
 * Runs the registry wrapper against real keys under HKEY_CURRENT_USER and checks writing, typed
 * reading, value layout, deletion, counting and the recursive walk. Most tests write through the
 * wrapper and read back; where a type or size is needed that its typed writers would not produce,
 * SetRaw plants the bytes directly. The walk is observed through a subclass that turns its
 * callbacks into lines of text, so that order and depth can be compared as one list.
 */
#include "common/registry/CRegValue.h"
#include "common/registry/CRegistry.h"

#include "RegistryTestSupport.h"
#include "winutf.h"

#include <cstring>
#include <string>
#include <vector>

using namespace common;

namespace {

class CRegistryTest : public RegistryTest {
protected:
    CRegistry m_registry { HKEY_CURRENT_USER };

    // Stores exactly the bytes, type and size given, so the size may disagree with the type. The
    // ASSERT leaves only this helper: after a failed write the calling test goes on and its later
    // checks fail as well.
    void SetRaw(const char16_t* name, DWORD type, const void* data, DWORD size)
    {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kBase, name, type, data, size), ERROR_SUCCESS);
    }
};

TEST_F(CRegistryTest, ReadsBackWhatItWrote)
{
    const char16_t* deep = u"Software\\Tessaly Corporation\\GlimmoraTest\\A\\B\\C";
    // No CreateKey comes first, so the write itself has to make the path down to C.
    EXPECT_TRUE(m_registry.WriteDword(deep, u"Dword", 0x12345678));
    EXPECT_TRUE(m_registry.WriteString(deep, u"Text", u"\uD55C\uAE00"));
    BYTE placement[44];
    // Every byte differs from its neighbours, so a shifted or shortened copy shows up in the
    // memcmp.
    for (int i = 0; i < 44; ++i)
        placement[i] = static_cast<BYTE>(i);
    EXPECT_TRUE(m_registry.WriteBinary(deep, u"SaveEditWindowPos", placement, sizeof placement));
    EXPECT_TRUE(m_registry.KeyExists(deep));

    DWORD dword = 0;
    EXPECT_TRUE(m_registry.ReadDword(deep, u"Dword", dword));
    EXPECT_EQ(dword, 0x12345678u);
    std::u16string text;
    EXPECT_TRUE(m_registry.ReadString(deep, u"Text", text));
    EXPECT_EQ(text, u"\uD55C\uAE00");
    BYTE read[44] {};
    EXPECT_TRUE(m_registry.ReadBinary(deep, u"SaveEditWindowPos", read, sizeof read));
    EXPECT_EQ(std::memcmp(read, placement, sizeof read), 0);

    CRegValue value;
    ASSERT_TRUE(m_registry.ReadValue(deep, u"Text", value));
    EXPECT_EQ(value.GetType(), static_cast<DWORD>(REG_SZ));
    // Sizes are in bytes and include the terminator: (2 + 1) * 2 = 6.
    EXPECT_EQ(value.GetSize(), 6u);
}

TEST_F(CRegistryTest, FailedReadsKeepDefaults)
{
    // Eight bytes would be enough to fill a DWORD, so this value can only be refused by its type.
    const DWORD qword[2] = { 1, 2 };
    SetRaw(u"Qword", REG_QWORD, qword, sizeof qword);
    const BYTE bigEndian[4] = { 0x12, 0x34, 0x56, 0x78 };
    SetRaw(u"BigEndian", REG_DWORD_BIG_ENDIAN, bigEndian, sizeof bigEndian);
    const BYTE shortDword[2] = { 0xAA, 0xBB };
    SetRaw(u"ShortDword", REG_DWORD, shortDword, sizeof shortDword);
    const char16_t empty[1] = { 0 };
    SetRaw(u"EmptyText", REG_SZ, empty, sizeof empty);
    // No bytes at all is a failed read, while EmptyText above, holding just a terminator, is a
    // valid empty string.
    SetRaw(u"ZeroBytes", REG_SZ, nullptr, 0);
    // Four bytes without a NUL: the reader has to take the length from the stored size, not search
    // for a terminator.
    const char16_t unterminated[2] = { u'o', u'k' };
    SetRaw(u"Unterminated", REG_SZ, unterminated, sizeof unterminated);
    std::vector<BYTE> blob(44, 0x5A);
    SetRaw(u"Blob", REG_BINARY, blob.data(), 44);
    SetRaw(u"Text", REG_SZ, u"t", 4);

    struct DwordCase {
        const char16_t* name;
        bool ok;
        DWORD expected;
    };
    DWORD stored;
    // The expected number is whatever the four bytes mean in the machine's own order; on a
    // little-endian machine that is 0x78563412.
    std::memcpy(&stored, bigEndian, 4);
    const DwordCase dwords[] = {
        { u"Missing", false, 99 },
        { u"Qword", false, 99 },
        { u"BigEndian", true, stored }, // stored bytes, not swapped
        { u"ShortDword", false, 99 }, // never read past the two bytes
        { u"Text", false, 99 },
    };
    for (const DwordCase& c : dwords) {
        // Each row starts from 99 again, so a failed read that touched the output would be
        // noticed. The text rows use "default" in the same way.
        DWORD value = 99;
        EXPECT_EQ(m_registry.ReadDword(kBase, c.name, value), c.ok ? TRUE : FALSE) << win32::ToUtf8(c.name);
        EXPECT_EQ(value, c.expected);
    }

    struct TextCase {
        const char16_t* name;
        bool ok;
        std::u16string expected;
    };
    const TextCase texts[] = {
        { u"EmptyText", true, u"" },
        { u"ZeroBytes", false, u"default" },
        { u"Unterminated", true, u"ok" },
        { u"Blob", false, u"default" },
        { u"Missing", false, u"default" },
    };
    for (const TextCase& c : texts) {
        std::u16string value = u"default";
        EXPECT_EQ(m_registry.ReadString(kBase, c.name, value), c.ok ? TRUE : FALSE) << win32::ToUtf8(c.name);
        EXPECT_EQ(value, c.expected);
    }

    // With 40 bytes of room for a 44-byte value the read fails as a whole; the first byte is still
    // 1, so no part was copied.
    BYTE small[40];
    std::memset(small, 1, sizeof small);
    EXPECT_FALSE(m_registry.ReadBinary(kBase, u"Blob", small, sizeof small));
    EXPECT_EQ(small[0], 1);
    BYTE exact[44] {};
    EXPECT_TRUE(m_registry.ReadBinary(kBase, u"Blob", exact, sizeof exact));
    EXPECT_EQ(exact[43], 0x5A);
}

// Each reader takes every type of its own set and no other: texts from REG_SZ, REG_EXPAND_SZ
// (not expanded) and REG_LINK; bytes from REG_BINARY and the two resource types, only at their
// exact size.
TEST_F(CRegistryTest, EachReaderTakesEveryTypeOfItsSet)
{
    const char16_t text[] = u"%HOME%";
    struct Case {
        const char* name;
        DWORD type;
        bool asText;
        bool asBytes;
    };
    const Case cases[] = {
        { "REG_SZ", REG_SZ, true, false },
        { "REG_EXPAND_SZ", REG_EXPAND_SZ, true, false },
        { "REG_LINK", REG_LINK, true, false },
        { "REG_MULTI_SZ", REG_MULTI_SZ, false, false },
        { "REG_BINARY", REG_BINARY, false, true },
        { "REG_RESOURCE_LIST", REG_RESOURCE_LIST, false, true },
        { "REG_FULL_RESOURCE_DESCRIPTOR", REG_FULL_RESOURCE_DESCRIPTOR, false, true },
        { "REG_RESOURCE_REQUIREMENTS_LIST", REG_RESOURCE_REQUIREMENTS_LIST, false, false },
        { "REG_NONE", REG_NONE, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows reuse one value name, so each write replaces both the type and the data of the
        // row before. The text takes 7 * 2 = 14 bytes with its terminator.
        SetRaw(u"Typed", c.type, text, sizeof text);
        std::u16string read = u"default";
        EXPECT_EQ(m_registry.ReadString(kBase, u"Typed", read), c.asText ? TRUE : FALSE);
        EXPECT_EQ(read, c.asText ? u"%HOME%" : u"default");
        BYTE bytes[sizeof text] {};
        EXPECT_EQ(m_registry.ReadBinary(kBase, u"Typed", bytes, sizeof bytes), c.asBytes ? TRUE : FALSE);
        // The buffer starts zeroed, so a 0 here means that a refused read wrote nothing at its
        // start. On success the first byte is the low half of the "%" character.
        EXPECT_EQ(bytes[0], c.asBytes ? '%' : 0);
        BYTE larger[sizeof text + 2] {};
        EXPECT_FALSE(m_registry.ReadBinary(kBase, u"Typed", larger, sizeof larger)) << "the size must match";
    }
}

TEST_F(CRegistryTest, ValueSizesFollowTheirTypes)
{
    CRegValue value;
    value.SetString(u"ab", FALSE);
    EXPECT_EQ(value.GetSize(), 6u);
    EXPECT_EQ(value.GetType(), static_cast<DWORD>(REG_SZ));
    // A null text is stored as an empty one, which leaves the 2-byte terminator. The second
    // argument chooses between REG_SZ and REG_EXPAND_SZ.
    value.SetString(nullptr, TRUE);
    EXPECT_EQ(value.GetSize(), 2u);
    EXPECT_EQ(value.GetType(), static_cast<DWORD>(REG_EXPAND_SZ));

    // An empty list still holds two NUL characters, hence 4 bytes.
    value.SetMultiString(nullptr, 0);
    EXPECT_EQ(value.GetSize(), 4u);
    const BYTE fourZeros[4] {};
    EXPECT_EQ(std::memcmp(value.GetData(), fourZeros, 4), 0);
    EXPECT_EQ(value.GetType(), static_cast<DWORD>(REG_MULTI_SZ));

    // Each string brings its own NUL and one more closes the list: 3 + 2 + 1 = 6 characters, 12
    // bytes.
    const char16_t* list[] = { u"ab", u"c" };
    value.SetMultiString(list, 2);
    EXPECT_EQ(value.GetSize(), 12u);
    const char16_t expected[] = { u'a', u'b', 0, u'c', 0, 0 };
    EXPECT_EQ(std::memcmp(value.GetData(), expected, 12), 0);
    LPCWSTR data = nullptr;
    EXPECT_TRUE(value.GetStringData(data));
    // Index 3 lies behind the first NUL, so the pointer gives access to the whole list and not
    // just its first string.
    EXPECT_EQ(data[3], u'c');

    // Free drops the bytes but keeps the type, so the type alone does not tell whether a value
    // holds data. The failed GetDword leaves its output at 5.
    value.Free();
    EXPECT_EQ(value.GetSize(), 0u);
    EXPECT_EQ(value.GetType(), static_cast<DWORD>(REG_MULTI_SZ));
    DWORD dword = 5;
    EXPECT_FALSE(value.GetDword(dword));
    EXPECT_EQ(dword, 5u);

    // Written as read: the type and bytes go to the registry unchanged.
    CRegValue list1;
    const char16_t* one[] = { u"x" };
    list1.SetMultiString(one, 1);
    ASSERT_TRUE(m_registry.WriteValue(kBase, u"List", list1));
    CRegValue read;
    ASSERT_TRUE(m_registry.ReadValue(kBase, u"List", read));
    EXPECT_EQ(read.GetType(), static_cast<DWORD>(REG_MULTI_SZ));
    EXPECT_EQ(read.GetSize(), 6u);
}

TEST_F(CRegistryTest, DeletesValuesAndWholeTrees)
{
    std::u16string top = std::u16string(kBase) + u"\\Tree";
    // The leaves give the tree several levels and siblings, so deleting it has to reach every
    // branch and not a single chain of keys.
    for (const char16_t* leaf : { u"\\a\\b\\c\\d", u"\\a\\x", u"\\e" }) {
        ASSERT_TRUE(m_registry.WriteDword((top + leaf).c_str(), u"v", 1));
    }
    ASSERT_TRUE(m_registry.WriteDword(top.c_str(), u"v", 1));

    // With a name only that value goes, and a second try fails because it is no longer there. A
    // null name, used below, removes the key with everything under it.
    EXPECT_TRUE(m_registry.Delete(top.c_str(), u"v"));
    EXPECT_FALSE(m_registry.Delete(top.c_str(), u"v"));
    EXPECT_TRUE(m_registry.Delete(top.c_str(), nullptr));
    EXPECT_FALSE(m_registry.KeyExists(top.c_str()));
    EXPECT_TRUE(m_registry.KeyExists(kBase));
    EXPECT_FALSE(m_registry.Delete(top.c_str(), nullptr));

    // The root itself is never emptied.
    EXPECT_FALSE(m_registry.Delete(u"", nullptr));
    EXPECT_FALSE(m_registry.Delete(nullptr, nullptr));
    EXPECT_TRUE(m_registry.KeyExists(kBase));
}

TEST_F(CRegistryTest, CountsCreatesAndRoots)
{
    std::u16string key = std::u16string(kBase) + u"\\Counts";
    // Unlike the readers, GetKeyCounts overwrites its outputs when it fails: both go from 9 to 0.
    DWORD subKeys = 9;
    DWORD values = 9;
    EXPECT_FALSE(m_registry.GetKeyCounts(key.c_str(), &subKeys, &values));
    EXPECT_EQ(subKeys, 0u);
    EXPECT_EQ(values, 0u);
    EXPECT_TRUE(m_registry.CreateKey(key.c_str()));
    // A key with neither values nor subkeys answers FALSE just like a missing one; KeyExists is
    // what tells them apart.
    EXPECT_FALSE(m_registry.GetKeyCounts(key.c_str(), &subKeys, &values)); // empty key
    m_registry.CreateKey((key + u"\\One").c_str());
    m_registry.WriteDword(key.c_str(), u"a", 1);
    m_registry.WriteDword(key.c_str(), u"b", 1);
    // Either output may be null when the caller wants only the other count.
    EXPECT_TRUE(m_registry.GetKeyCounts(key.c_str(), &subKeys, nullptr));
    EXPECT_EQ(subKeys, 1u);
    EXPECT_TRUE(m_registry.GetKeyCounts(key.c_str(), nullptr, &values));
    EXPECT_EQ(values, 2u);

    CRegistry copy(m_registry);
    EXPECT_EQ(copy.GetRoot(), HKEY_CURRENT_USER);
    // SetRoot returns the root that was in use before the change.
    EXPECT_EQ(copy.SetRoot(HKEY_LOCAL_MACHINE), HKEY_CURRENT_USER);
    EXPECT_FALSE(copy.KeyExists(key.c_str()));
}

// Records what the walk visits and stops where it is told to.
class Recorder : public CRegistry {
public:
    Recorder()
        : CRegistry(HKEY_CURRENT_USER)
    {
    }
    std::vector<std::u16string> seen;
    // The callback that brings the list to this length returns FALSE: with 3, the third entry is
    // still recorded and then ends the walk. The default is far above what these tests visit.
    size_t stopAfter { 1000 };

protected:
    // Writes one line per value, such as "V path x=2 d1". Number and depth are added to the
    // character "0", so they read as digits only from 0 to 9.
    BOOL OnValue(LPCWSTR keyPath, LPCWSTR valueName, const CRegValue& value, WORD depth) override
    {
        DWORD number = 0;
        value.GetDword(number);
        seen.push_back(u"V " + std::u16string(keyPath ? keyPath : u"(root)") + u" " + valueName + u"="
            + std::u16string(1, static_cast<char16_t>(u'0' + number)) + u" d"
            + std::u16string(1, static_cast<char16_t>(u'0' + depth)));
        return seen.size() < stopAfter;
    }
    BOOL OnSubKey(LPCWSTR name, WORD depth) override
    {
        // Here only the subkey's own name arrives, and the depth is that of its parent: "a" is
        // reported at 0 while the values inside it come at 1.
        seen.push_back(u"K " + std::u16string(name) + u" d" + std::u16string(1, static_cast<char16_t>(u'0' + depth)));
        return seen.size() < stopAfter;
    }
};

TEST_F(CRegistryTest, WalkVisitsTheTreeAndStopsWhenAsked)
{
    const char16_t* top = u"Software\\Tessaly Corporation\\GlimmoraTest\\Walk";
    CRegistry writer(HKEY_CURRENT_USER);
    writer.WriteDword(top, u"root", 1);
    writer.WriteDword(u"Software\\Tessaly Corporation\\GlimmoraTest\\Walk\\a", u"x", 2);
    writer.WriteDword(u"Software\\Tessaly Corporation\\GlimmoraTest\\Walk\\a\\deep", u"y", 3);
    writer.CreateKey(u"Software\\Tessaly Corporation\\GlimmoraTest\\Walk\\b");

    Recorder all;
    EXPECT_TRUE(all.Walk(top, CRegistry::WalkValues | CRegistry::WalkSubKeys));
    // A key's values come first. Then each subkey is announced and its whole subtree visited
    // before the next sibling, which is why "b" comes after everything below "a".
    const std::vector<std::u16string> expected = {
        u"V Software\\Tessaly Corporation\\GlimmoraTest\\Walk root=1 d0",
        u"K a d0",
        u"V Software\\Tessaly Corporation\\GlimmoraTest\\Walk\\a x=2 d1",
        u"K deep d1",
        u"V Software\\Tessaly Corporation\\GlimmoraTest\\Walk\\a\\deep y=3 d2",
        u"K b d0",
    };
    EXPECT_EQ(all.seen, expected);

    Recorder valuesOnly;
    // Without WalkSubKeys the walk still goes down the tree and finds all three values; the flag
    // only decides whether subkeys are reported.
    EXPECT_TRUE(valuesOnly.Walk(top, CRegistry::WalkValues));
    EXPECT_EQ(valuesOnly.seen.size(), 3u);

    Recorder stopping;
    stopping.stopAfter = 3;
    // The stop comes inside "a" and ends the outer levels too, so neither "deep" nor "b" is
    // reported.
    EXPECT_FALSE(stopping.Walk(top, CRegistry::WalkValues | CRegistry::WalkSubKeys));
    EXPECT_EQ(stopping.seen.size(), 3u);

    // The base class answers FALSE: the walk stops at the first value, or the first subkey.
    CRegistry plain(HKEY_CURRENT_USER);
    EXPECT_FALSE(plain.Walk(top, CRegistry::WalkValues));
    EXPECT_FALSE(plain.Walk(top, CRegistry::WalkSubKeys));
    // This key has no values, so no callback is asked and the walk succeeds. FALSE stands both for
    // a stopped walk and, as the next line shows, for a key that does not exist.
    EXPECT_TRUE(plain.Walk(u"Software\\Tessaly Corporation\\GlimmoraTest\\Walk\\b", CRegistry::WalkValues));
    EXPECT_FALSE(plain.Walk(u"Software\\Tessaly Corporation\\GlimmoraTest\\NoSuchKey", CRegistry::WalkValues));
}

} // namespace
