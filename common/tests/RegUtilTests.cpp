/*
 * Drives the registry helper functions with values written by one helper and read back by another,
 * or by RegGetValueW where the stored type and size matter. The tests build their keys under
 * HKEY_CURRENT_USER in the database that RegistryTest resets around each test, so none relies on
 * keys left by another. The read, write, create and delete-by-path helpers answer 0 for success,
 * while the existence, enumeration and tree-delete helpers answer a truth value.
 */
#include "common/registry/RegUtil.h"

#include "RegistryTestSupport.h"

#include <cstring>

using namespace common;

namespace {

class RegUtil : public RegistryTest { };

TEST_F(RegUtil, WritesAndReadsEachTypeCreatingTheKey)
{
    // No CreateRegKey call comes first, so the opening write has to create the missing levels of
    // this path itself.
    const char16_t* key = u"Software\\Tessaly Corporation\\GlimmoraTest\\New\\Levels";
    // U+AE00 does not fit in one byte, so a store that narrowed the text would fail the comparison
    // below.
    EXPECT_EQ(WriteRegString(HKEY_CURRENT_USER, key, u"Name", u"\uAE00x"), 0);
    EXPECT_EQ(WriteRegDword(HKEY_CURRENT_USER, key, u"Count", 42), 0);
    const BYTE bytes[] = { 1, 2, 3, 4, 5, 6 };
    EXPECT_EQ(WriteRegBinary(HKEY_CURRENT_USER, key, u"Blob", bytes, sizeof bytes), 0);
    EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, key));

    DWORD type = 0;
    char16_t text[16] {};
    // RegGetValueW counts bytes here, not characters: 32 go in and the size of the stored data
    // comes out.
    DWORD size = sizeof text;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, key, u"Name", RRF_RT_ANY, &type, text, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 6u); // (length + 1) × 2
    EXPECT_EQ(std::u16string(text), u"\uAE00x");

    DWORD count = 0;
    EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, key, u"Count", count), 0);
    EXPECT_EQ(count, 42u);

    BYTE read[8];
    // The stored value has six bytes and the buffer eight. The fill proves that ReadRegBinary
    // itself sets the last two to zero.
    std::memset(read, 0xCC, sizeof read);
    EXPECT_EQ(ReadRegBinary(read, sizeof read, HKEY_CURRENT_USER, key, u"Blob"), 0);
    const BYTE expected[] = { 1, 2, 3, 4, 5, 6, 0, 0 };
    EXPECT_EQ(std::memcmp(read, expected, sizeof read), 0);
}

TEST_F(RegUtil, FailedReadsKeepTheCallersValue)
{
    DWORD value = 7;
    EXPECT_NE(ReadRegDword(HKEY_CURRENT_USER, kBase, u"Missing", value), 0);
    EXPECT_EQ(value, 7u);

    // A value longer than 4 bytes does not fit the DWORD.
    const BYTE eight[8] = { 1, 1, 1, 1, 1, 1, 1, 1 };
    // This write also creates kBase, so the earlier read failed with no key there, while the
    // binary read below fails only for want of the value.
    WriteRegBinary(HKEY_CURRENT_USER, kBase, u"Long", eight, sizeof eight);
    EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, kBase, u"Long", value), static_cast<LONG>(ERROR_MORE_DATA));
    EXPECT_EQ(value, 7u);

    // Unlike ReadRegDword, a failed ReadRegBinary does not keep the old content but clears it. The
    // OR of the four bytes is 0 only when each one is.
    BYTE buffer[4] = { 9, 9, 9, 9 };
    EXPECT_NE(ReadRegBinary(buffer, sizeof buffer, HKEY_CURRENT_USER, kBase, u"Missing"), 0);
    EXPECT_EQ(buffer[0] | buffer[1] | buffer[2] | buffer[3], 0);
}

TEST_F(RegUtil, WriteReportsTheWriteItself)
{
    // A key name beyond 255 characters cannot be created: the error comes back.
    std::u16string tooLong = std::u16string(kBase) + u"\\" + std::u16string(300, u'k');
    EXPECT_NE(WriteRegDword(HKEY_CURRENT_USER, tooLong.c_str(), u"v", 1), 0);
    // A value name beyond 16383 characters fails in the write, after the key opened.
    std::u16string longName(17000, u'n');
    EXPECT_NE(WriteRegDword(HKEY_CURRENT_USER, kBase, longName.c_str(), 1), 0);
}

TEST_F(RegUtil, DeletesKeysAndValues)
{
    std::u16string parent = std::u16string(kBase) + u"\\Parent";
    std::u16string child = parent + u"\\Child\\Grandchild";
    // One call creates Parent, Child and Grandchild together.
    ASSERT_EQ(CreateRegKey(HKEY_CURRENT_USER, child.c_str()), 0);
    WriteRegDword(HKEY_CURRENT_USER, parent.c_str(), u"v", 1);

    EXPECT_EQ(DeleteRegValue(HKEY_CURRENT_USER, parent.c_str(), u"v"), 0);
    // The value is already gone, and in the next call the key is missing too: both count as
    // errors, not as a delete with nothing to do.
    EXPECT_NE(DeleteRegValue(HKEY_CURRENT_USER, parent.c_str(), u"v"), 0);
    EXPECT_NE(DeleteRegValue(HKEY_CURRENT_USER, (parent + u"\\Nope").c_str(), u"v"), 0);

    // Without the flag a key with subkeys stays.
    EXPECT_NE(DeleteRegKey(HKEY_CURRENT_USER, parent.c_str(), FALSE), 0);
    // Looking at the deepest key shows that the refused delete did not remove part of the tree
    // either.
    EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, child.c_str()));
    EXPECT_EQ(DeleteRegKey(HKEY_CURRENT_USER, parent.c_str(), TRUE), 0);
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, parent.c_str()));

    ASSERT_EQ(CreateRegKey(HKEY_CURRENT_USER, child.c_str()), 0);
    HKEY base = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kBase, 0, KEY_ALL_ACCESS, &base), ERROR_SUCCESS);
    // Takes an open key and a name relative to it, and must leave the open key itself in place.
    EXPECT_TRUE(DeleteRegKeyTree(base, u"Parent"));
    EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, parent.c_str()));
    EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, kBase));
}

TEST_F(RegUtil, EnumeratesSubKeysAndValues)
{
    std::u16string key = std::u16string(kBase) + u"\\Enum";
    CreateRegKey(HKEY_CURRENT_USER, (key + u"\\Beta").c_str());
    CreateRegKey(HKEY_CURRENT_USER, (key + u"\\alpha").c_str());
    WriteRegDword(HKEY_CURRENT_USER, key.c_str(), u"First", 1);
    WriteRegString(HKEY_CURRENT_USER, key.c_str(), u"Second", u"x");

    char16_t name[32] {};
    ASSERT_TRUE(EnumRegSubKey(HKEY_CURRENT_USER, key.c_str(), 0, name, 32));
    // Beta was created first, yet alpha has index 0: the order ignores case. By plain character
    // codes 'B' (0x42) would come before 'a' (0x61).
    EXPECT_EQ(std::u16string(name), u"alpha");
    ASSERT_TRUE(EnumRegSubKey(HKEY_CURRENT_USER, key.c_str(), 1, name, 32));
    EXPECT_EQ(std::u16string(name), u"Beta");
    EXPECT_FALSE(EnumRegSubKey(HKEY_CURRENT_USER, key.c_str(), 2, name, 32));
    // A name that does not fit is no entry.
    EXPECT_FALSE(EnumRegSubKey(HKEY_CURRENT_USER, key.c_str(), 0, name, 3));

    DWORD type = 0;
    ASSERT_TRUE(EnumRegValue(HKEY_CURRENT_USER, key.c_str(), 1, name, 32, type));
    EXPECT_EQ(std::u16string(name), u"Second");
    EXPECT_EQ(type, REG_SZ);
    EXPECT_FALSE(EnumRegValue(HKEY_CURRENT_USER, key.c_str(), 2, name, 32, type));
    EXPECT_FALSE(EnumRegValue(HKEY_CURRENT_USER, (key + u"\\None").c_str(), 0, name, 32, type));
}

} // namespace
