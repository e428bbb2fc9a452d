/*
 * Checks the registry calls against the behaviour Windows programs rely on: names matched without
 * case, separate root trees, delete rules, enumeration order, buffer sizes and handles to deleted
 * keys. A test typically builds a small tree with Key, acts through the Reg functions, then looks
 * at the result with Open, Exists, ReadValue or the fixture's two enumeration helpers. The last
 * two tests go down to the SQLite file: they reset the registry so that the next call opens the
 * database again, once in another folder and once with its stored names altered through sqlite3.
 */
#include "RegTestSupport.h"

#include <sqlite3.h>

#include <filesystem>
#include <functional>

namespace {

using regtest::Bytes;
using regtest::DwordBytes;
using regtest::ReadValue;
using regtest::WideBytes;
using regtest::WriteValue;

class RegKeys : public regtest::RegTest {
protected:
    // Walks the indexes from 0 until the call stops succeeding. Any end other than
    // ERROR_NO_MORE_ITEMS fails the test, but the names gathered so far are still returned.
    std::vector<std::u16string> SubKeys(HKEY key)
    {
        std::vector<std::u16string> names;
        char16_t name[256];
        for (DWORD i = 0;; ++i) {
            // Set again on each round, because the call takes the capacity here and leaves the
            // length of the name in its place.
            DWORD length = 256;
            LSTATUS status = RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
            if (status != ERROR_SUCCESS) {
                EXPECT_EQ(status, ERROR_NO_MORE_ITEMS);
                return names;
            }
            names.emplace_back(name, length);
        }
    }
    // Same walk as SubKeys, for values. A name longer than 255 units would not fit with its NUL
    // and would show up as a failed expectation.
    std::vector<std::u16string> ValueNames(HKEY key)
    {
        std::vector<std::u16string> names;
        char16_t name[256];
        for (DWORD i = 0;; ++i) {
            DWORD length = 256;
            LSTATUS status = RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
            if (status != ERROR_SUCCESS) {
                EXPECT_EQ(status, ERROR_NO_MORE_ITEMS);
                return names;
            }
            names.emplace_back(name, length);
        }
    }
};

TEST_F(RegKeys, CreateMakesMissingLevelsAndReportsDisposition)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    // One call has to make the whole chain of levels, and the disposition speaks of the last one.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Environ", 0, nullptr,
                  REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, &disposition),
        ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(key);
    EXPECT_TRUE(Exists(u"SOFTWARE\\Tessaly Corporation"));

    // The lower-case path must land on the key just made. A second tree under the other spelling
    // would report REG_CREATED_NEW_KEY.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"software\\tessaly corporation\\glimmora\\environ", 0, nullptr,
                  REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, &disposition),
        ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);

    HKEY legacy = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Bookmark\\PC", &legacy),
        ERROR_SUCCESS);
    EXPECT_EQ(WriteValue(legacy, u"Count", REG_DWORD, DwordBytes(0)), ERROR_SUCCESS);
    RegCloseKey(legacy);

    // No sub-key names the key itself: the same handle, nothing new to close.
    for (const char16_t* none : { static_cast<const char16_t*>(nullptr), u"" }) {
        HKEY same = nullptr;
        EXPECT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, none, &same), ERROR_SUCCESS);
        EXPECT_EQ(same, HKEY_CURRENT_USER);
        // Cleared so that the open below cannot pass on the handle left by the create.
        same = nullptr;
        EXPECT_EQ(RegOpenKeyW(HKEY_CURRENT_USER, none, &same), ERROR_SUCCESS);
        EXPECT_EQ(same, HKEY_CURRENT_USER);
    }

    // key still holds the value of the handle closed above, so the null check after this call
    // shows that a failed open clears the output.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Nowhere", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegOpenKeyW(HKEY_CURRENT_USER, u"SOFTWARE\\Nowhere", &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegKeys, NamesMatchWithoutCaseAndKeepTheirSpelling)
{
    // same tells whether the two spellings must name one key. The false rows set the limits: "ß"
    // is not expanded to "ss", and a trailing space is part of the name.
    struct Case {
        const char16_t* stored;
        const char16_t* asked;
        bool same;
    } cases[] = {
        { u"MixedCase", u"MIXEDCASE", true },
        { u"Ärger", u"äRGER", true },
        { u"Привет", u"пРИВЕТ", true },
        { u"사진", u"사진", true },
        { u"a", u"b", false },
        { u"ss", u"ß", false },
        { u"abc", u"abc ", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win32::ToUtf8(c.stored) + " / " + win32::ToUtf8(c.asked));
        HKEY parent = Key(u"Software\\Names");
        // A null sub-key empties parent but keeps it, so the sub-key counts below see nothing of
        // the previous case.
        RegDeleteTreeW(parent, nullptr);
        HKEY stored = Key((std::u16string(u"Software\\Names\\") + c.stored).c_str());
        // The value carries the same name as its key, so one pair of spellings tests the matching
        // of both key names and value names.
        ASSERT_EQ(WriteValue(stored, c.stored, REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);

        EXPECT_EQ(Exists((std::u16string(u"Software\\Names\\") + c.asked).c_str()), c.same);
        EXPECT_EQ(ReadValue(stored, c.asked).status, c.same ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);

        // Writing under the other spelling reaches the same key and value, which keep the first one.
        HKEY asked = Key((std::u16string(u"Software\\Names\\") + c.asked).c_str());
        ASSERT_EQ(WriteValue(asked, c.asked, REG_DWORD, DwordBytes(2)), ERROR_SUCCESS);
        // For a matching pair, Key found the stored key and one sub-key remains. Otherwise it made
        // a second key beside the first, which gives two.
        if (c.same)
            EXPECT_EQ(SubKeys(parent), std::vector<std::u16string> { c.stored });
        else
            EXPECT_EQ(SubKeys(parent).size(), 2u);
        EXPECT_EQ(ValueNames(stored).front(), c.stored);
        // The write of 2 replaces the stored 1 only when both spellings mean the same value. For
        // "a" and "b" it went to the other key, and 1 is still there.
        EXPECT_EQ(ReadValue(stored, c.stored).data, DwordBytes(c.same ? 2 : 1));
    }
}

TEST_F(RegKeys, SeparatorsAtTheEdgesAreIgnored)
{
    HKEY target = Key(u"Software\\Sep\\Inner");
    ASSERT_EQ(WriteValue(target, u"v", REG_DWORD, DwordBytes(3)), ERROR_SUCCESS);
    const char16_t* spellings[]
        = { u"Software\\Sep\\Inner", u"\\Software\\Sep\\Inner", u"Software\\Sep\\Inner\\", u"Software\\\\Sep\\Inner" };
    // A leading, trailing or doubled separator adds no empty level, so each path must reach the
    // value written through the plain one.
    for (const char16_t* path : spellings) {
        SCOPED_TRACE(win32::ToUtf8(path));
        HKEY key = Open(path);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(ReadValue(key, u"v").data, DwordBytes(3));
    }
    // '/' is an ordinary character in key names, as in "image/jpeg".
    Key(u"Software\\Sep\\image/jpeg");
    // Splitting at '/' would have made "image" a level of its own, so its absence shows that the
    // name stayed whole.
    EXPECT_FALSE(Exists(u"Software\\Sep\\image"));
    EXPECT_TRUE(Exists(u"Software\\Sep\\IMAGE/JPEG"));
}

TEST_F(RegKeys, EmptySubkeyOpensTheSameKey)
{
    HKEY key = Key(u"Software\\Same");
    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyExW(key, u"", 0, KEY_ALL_ACCESS, &again), ERROR_SUCCESS);
    // For an ordinary key the empty sub-key gives a second handle that needs its own close. A
    // root, tested below, comes back as the same handle.
    EXPECT_NE(again, key);
    EXPECT_EQ(WriteValue(again, u"v", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);
    EXPECT_EQ(ReadValue(key, u"v").status, ERROR_SUCCESS);
    RegCloseKey(again);

    HKEY root = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, nullptr, 0, KEY_READ, &root), ERROR_SUCCESS);
    EXPECT_EQ(root, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST_F(RegKeys, RootsAreSeparateTreesWithWindowsHandleValues)
{
    // The cast keeps the low 32 bits, so the comparison holds whether or not the 64-bit handle
    // value is sign-extended.
    EXPECT_EQ(static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(HKEY_CLASSES_ROOT)), 0x80000000u);
    EXPECT_EQ(static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(HKEY_CURRENT_USER)), 0x80000001u);
    EXPECT_EQ(static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(HKEY_LOCAL_MACHINE)), 0x80000002u);
    EXPECT_EQ(static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(HKEY_USERS)), 0x80000003u);

    const HKEY roots[] = { HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS };
    // All four roots are written before the first is read back. If two shared a tree, the later
    // write would win: HKEY_CLASSES_ROOT would read 1 instead of 0.
    for (DWORD i = 0; i < 4; ++i)
        ASSERT_EQ(WriteValue(Key(u"Shared\\Path", roots[i]), u"which", REG_DWORD, DwordBytes(i)), ERROR_SUCCESS);
    for (DWORD i = 0; i < 4; ++i)
        EXPECT_EQ(ReadValue(Open(u"Shared\\Path", KEY_READ, roots[i]), u"which").data, DwordBytes(i));
    // Windows shows HKEY_CLASSES_ROOT as a merged view of the Software\Classes keys. Here what is
    // written to it does not appear under the current user.
    EXPECT_FALSE(Exists(u"Software\\Classes\\Shared", HKEY_CURRENT_USER));

    // A number that no open or create call returned must be refused by both opening and closing.
    HKEY bogus = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x1234));
    HKEY out = nullptr;
    EXPECT_EQ(RegOpenKeyExW(bogus, u"x", 0, KEY_READ, &out), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(bogus), ERROR_INVALID_HANDLE);
}

TEST_F(RegKeys, DeleteKeyRefusesChildrenWhileTreeDeletesRecurse)
{
    using DeleteFn = std::function<LSTATUS(HKEY, const char16_t*)>;
    // path is passed to remove under HKEY_CURRENT_USER, and the two flags say what is left of
    // Parent and Child afterwards. The leaf row deletes a key that holds a value: sub-keys block
    // RegDeleteKeyW, values do not.
    struct Case {
        const char* what;
        DeleteFn remove;
        const char16_t* path;
        LSTATUS status;
        bool parentRemains;
        bool childRemains;
    } cases[] = {
        { "RegDeleteKeyW on a parent", [](HKEY k, const char16_t* p) { return RegDeleteKeyW(k, p); },
            u"Software\\T\\Parent", ERROR_ACCESS_DENIED, true, true },
        { "RegDeleteKeyExW on a parent",
            [](HKEY k, const char16_t* p) { return RegDeleteKeyExW(k, p, KEY_WOW64_64KEY, 0); }, u"Software\\T\\Parent",
            ERROR_ACCESS_DENIED, true, true },
        { "RegDeleteKeyW on a leaf", [](HKEY k, const char16_t* p) { return RegDeleteKeyW(k, p); },
            u"Software\\T\\Parent\\Child\\Grandchild", ERROR_SUCCESS, true, true },
        { "RegDeleteTreeW", [](HKEY k, const char16_t* p) { return RegDeleteTreeW(k, p); }, u"Software\\T\\Parent",
            ERROR_SUCCESS, false, false },
        { "SHDeleteKeyW", [](HKEY k, const char16_t* p) { return SHDeleteKeyW(k, p); }, u"software\\t\\PARENT",
            ERROR_SUCCESS, false, false },
        { "RegDeleteKeyW on a missing key", [](HKEY k, const char16_t* p) { return RegDeleteKeyW(k, p); },
            u"Software\\T\\Missing", ERROR_FILE_NOT_FOUND, true, true },
        { "RegDeleteTreeW on a missing key", [](HKEY k, const char16_t* p) { return RegDeleteTreeW(k, p); },
            u"Software\\T\\Missing", ERROR_FILE_NOT_FOUND, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same three levels, whatever the one before removed. The status
        // is ignored because on the first round there may be nothing to delete.
        SHDeleteKeyW(HKEY_CURRENT_USER, u"Software\\T");
        HKEY grandchild = Key(u"Software\\T\\Parent\\Child\\Grandchild");
        ASSERT_EQ(WriteValue(grandchild, u"v", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);
        ASSERT_EQ(WriteValue(Key(u"Software\\T\\Parent"), u"v", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);

        EXPECT_EQ(c.remove(HKEY_CURRENT_USER, c.path), c.status);
        EXPECT_EQ(Exists(u"Software\\T\\Parent"), c.parentRemains);
        EXPECT_EQ(Exists(u"Software\\T\\Parent\\Child"), c.childRemains);
        // The level above the deleted key must survive even when the whole tree below it goes.
        EXPECT_TRUE(Exists(u"Software\\T"));
    }
    // Removed with the tree: nothing of it comes back when the path is made again.
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\T\\Parent"), ERROR_SUCCESS);
    // The last case deletes nothing, so Grandchild still held its value before the tree delete
    // above. Finding it missing now shows that the values went along with their keys.
    HKEY again = Key(u"Software\\T\\Parent\\Child\\Grandchild");
    EXPECT_EQ(ReadValue(again, u"v").status, ERROR_FILE_NOT_FOUND);

    // Null and empty differ: RegDeleteKeyW rejects a null name as a bad parameter, while the empty
    // name given to RegDeleteTreeW means the root itself and is denied. A null name for
    // RegDeleteTreeW is left out here, since it empties the key.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED);
}

// No root can be deleted, whichever way it is named; a key just below one can.
TEST_F(RegKeys, EveryRootIsProtected)
{
    const HKEY roots[] = { HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG };
    for (HKEY root : roots) {
        SCOPED_TRACE(static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(root)));
        HKEY child = Key(u"Child", root);
        ASSERT_EQ(WriteValue(child, u"v", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);
        RegCloseKey(child);
        // The empty path and a lone separator both come down to the root. The refusal must come
        // before anything is removed, which the read of Child's value below confirms.
        EXPECT_EQ(RegDeleteTreeW(root, u""), ERROR_ACCESS_DENIED);
        EXPECT_EQ(RegDeleteTreeW(root, u"\\"), ERROR_ACCESS_DENIED);
        EXPECT_EQ(RegDeleteKeyW(root, u"\\"), ERROR_ACCESS_DENIED);
        EXPECT_EQ(SHDeleteKeyW(root, u"\\"), ERROR_ACCESS_DENIED);
        EXPECT_EQ(ReadValue(Open(u"Child", KEY_READ, root), u"v").data, DwordBytes(1)) << "the root and its keys stay";
        EXPECT_EQ(RegDeleteKeyW(root, u"Child"), ERROR_SUCCESS);
        EXPECT_FALSE(Exists(u"Child", root));
    }
}

TEST_F(RegKeys, DeleteTreeWithoutSubkeyEmptiesTheKey)
{
    HKEY key = Key(u"Software\\Empty");
    ASSERT_EQ(WriteValue(key, u"v", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);
    Key(u"Software\\Empty\\A\\B");
    // With a null sub-key the values and all levels below go, but the key itself stays. The handle
    // therefore remains usable, as the write at the end of the test shows.
    ASSERT_EQ(RegDeleteTreeW(key, nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(Exists(u"Software\\Empty"));
    EXPECT_TRUE(SubKeys(key).empty());
    EXPECT_TRUE(ValueNames(key).empty());
    EXPECT_EQ(WriteValue(key, u"after", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);
}

// Subkeys come sorted by name without regard to case (upper-case order, as Windows sorts);
// values in the order they were first set.
TEST_F(RegKeys, EnumerationOrderIsStable)
{
    HKEY key = Key(u"Software\\Order");
    for (const char16_t* name : { u"b", u"_x", u"C", u"a", u"가" })
        Key((std::u16string(u"Software\\Order\\") + name).c_str());
    // Upper-case order puts '_' (0x5F) after 'C' (0x43). Comparing lower-case forms would put it
    // before 'a' (0x61), and "_x" would come first.
    EXPECT_EQ(SubKeys(key), (std::vector<std::u16string> { u"a", u"b", u"C", u"_x", u"가" }));

    for (const char16_t* name : { u"z", u"a", u"M" })
        ASSERT_EQ(WriteValue(key, name, REG_DWORD, DwordBytes(0)), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(key), (std::vector<std::u16string> { u"z", u"a", u"M" }));
    // Overwriting under another spelling and with another type keeps both the place in the order
    // and the first spelling.
    ASSERT_EQ(WriteValue(key, u"A", REG_SZ, WideBytes(u"changed")), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(key), (std::vector<std::u16string> { u"z", u"a", u"M" }));
    // Deleting gives up the place: set again, "z" counts as new and moves from first to last.
    ASSERT_EQ(RegDeleteValueW(key, u"z"), ERROR_SUCCESS);
    ASSERT_EQ(WriteValue(key, u"z", REG_DWORD, DwordBytes(0)), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(key), (std::vector<std::u16string> { u"a", u"M", u"z" }));
}

TEST_F(RegKeys, EnumerationBuffersFollowWindowsRules)
{
    HKEY key = Key(u"Software\\Buffers");
    Key(u"Software\\Buffers\\Five5");
    const Bytes data = WideBytes(u"payload");
    ASSERT_EQ(WriteValue(key, u"Name4", REG_SZ, data), ERROR_SUCCESS);

    char16_t name[8];
    DWORD length = 5; // room for "Five5" but not its NUL
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    // On input the length counts the NUL, on output it does not: 6 goes in for "Five5" and 5 comes
    // back.
    length = 6;
    FILETIME written {};
    ASSERT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, &written), ERROR_SUCCESS);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(std::u16string(name), u"Five5");
    // The high half of a FILETIME grows by one about every seven minutes since 1601, so zero would
    // mean that no real time was filled in.
    EXPECT_NE(written.dwHighDateTime, 0u);
    // RegEnumKeyW takes the capacity by value and returns no length. The limit is the same: 6
    // units are enough, 5 are not.
    EXPECT_EQ(RegEnumKeyW(key, 0, name, 6), ERROR_SUCCESS);
    EXPECT_EQ(RegEnumKeyW(key, 0, name, 5), ERROR_MORE_DATA);
    EXPECT_EQ(RegEnumKeyW(key, 1, name, 8), ERROR_NO_MORE_ITEMS);

    length = 5;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    length = 6; // "Name4" and its NUL, exactly
    EXPECT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(length, 5u);
    DWORD type = 0;
    DWORD size = 0;
    length = 8;
    // A null data pointer with a size pointer asks only how much room is needed, so a size of 0 is
    // no error here.
    ASSERT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, data.size());
    Bytes buffer(data.size());
    // One byte too few must fail, yet still report the full size.
    size = static_cast<DWORD>(data.size() - 1);
    length = 8;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, &type, buffer.data(), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, data.size());
    length = 8;
    // size is deliberately not set again: the failed call left the needed size in it, and that is
    // exactly the capacity of buffer. Only length has to be restored.
    ASSERT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, &type, buffer.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(buffer, data);
    length = 8;
    EXPECT_EQ(RegEnumValueW(key, 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

TEST_F(RegKeys, QueryInfoGivesCountsMaximaAndWriteTime)
{
    HKEY key = Key(u"Software\\Info");
    // Starts at 9 so that the expected 0 can only come from the call, not from a variable left
    // untouched.
    DWORD subKeys = 9;
    DWORD values = 9;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                  nullptr, nullptr),
        ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 0u);
    EXPECT_EQ(values, 0u);

    Key(u"Software\\Info\\ab");
    Key(u"Software\\Info\\📷xyz"); // five UTF-16 units
    Key(u"Software\\Info\\ab\\deeper than the rest"); // not a direct subkey
    ASSERT_EQ(WriteValue(key, u"LastDir", REG_BINARY, Bytes(1040, 0)), ERROR_SUCCESS);
    ASSERT_EQ(WriteValue(key, u"s", REG_SZ, WideBytes(u"x")), ERROR_SUCCESS);

    DWORD maxSubKey = 0, maxValueName = 0, maxValue = 0, maxClass = 9, classLength = 9;
    FILETIME written {};
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, &classLength, nullptr, &subKeys, &maxSubKey, &maxClass, &values,
                  &maxValueName, &maxValue, nullptr, &written),
        ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 2u);
    // Lengths are in UTF-16 units without the NUL: the camera sign takes a surrogate pair, so 2 +
    // 3 = 5. The 20-unit name one level deeper must not count.
    EXPECT_EQ(maxSubKey, 5u);
    EXPECT_EQ(values, 2u);
    // "LastDir" has 7 units. The data maximum below is in bytes and comes from the same value.
    EXPECT_EQ(maxValueName, 7u);
    EXPECT_EQ(maxValue, 1040u);
    EXPECT_EQ(maxClass, 0u);
    EXPECT_EQ(classLength, 0u);

    // FILETIME of now: 100 ns units since 1601, compared to the clock.
    const uint64_t stamp = (static_cast<uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    // Seconds since 1970 become 100 ns units, then the offset from 1601 to 1970 is added.
    const uint64_t now = static_cast<uint64_t>(time(nullptr)) * 10000000ull + 116444736000000000ull;
    // Allows 2 seconds ahead, since time() drops the fraction of a second, and 60 seconds behind
    // for a slow run.
    EXPECT_LE(stamp, now + 20000000ull);
    EXPECT_GE(stamp, now - 600000000ull);
}

TEST_F(RegKeys, HandleToDeletedKeyFailsWithKeyDeleted)
{
    HKEY stale = Key(u"Software\\Gone\\Inner");
    ASSERT_EQ(WriteValue(stale, u"v", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Gone"), ERROR_SUCCESS);

    // The same path made again is a new key; the old handle stays with the deleted one.
    HKEY fresh = Key(u"Software\\Gone\\Inner");
    // With a live key at the same path, a handle that was looked up again by its path would
    // succeed below instead of failing.
    ASSERT_EQ(WriteValue(fresh, u"v", REG_DWORD, DwordBytes(2)), ERROR_SUCCESS);

    char16_t name[16];
    DWORD length = 16;
    DWORD size = 4;
    HKEY sub = nullptr;
    EXPECT_EQ(ReadValue(stale, u"v").status, ERROR_KEY_DELETED);
    EXPECT_EQ(WriteValue(stale, u"v", REG_DWORD, DwordBytes(3)), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteValueW(stale, u"v"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCreateKeyExW(stale, u"x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegOpenKeyExW(stale, u"x", 0, KEY_READ, &sub), ERROR_KEY_DELETED);
    EXPECT_EQ(RegEnumKeyExW(stale, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegEnumValueW(stale, 0, name, &length, nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryInfoKeyW(stale, nullptr, nullptr, nullptr, &size, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr),
        ERROR_KEY_DELETED);
    EXPECT_EQ(RegFlushKey(stale), ERROR_KEY_DELETED);
    // Still 2: the refused write of 3 through the old handle did not reach the new key.
    EXPECT_EQ(ReadValue(fresh, u"v").data, DwordBytes(2));

    HKEY closing = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Gone\\Inner", 0, KEY_READ, &closing), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Gone\\Inner"), ERROR_SUCCESS);
    // Closing is the one call that still works on a handle whose key is gone. It releases the
    // handle, so a second close finds it invalid.
    EXPECT_EQ(RegCloseKey(closing), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(closing), ERROR_INVALID_HANDLE);
}

TEST_F(RegKeys, DatabaseFollowsTheConfigFolder)
{
    const std::filesystem::path expected = m_env.configHome() / "glimmora" / "registry.db";
    EXPECT_EQ(win32::RegistryDatabasePath(), expected.string());
    ASSERT_EQ(WriteValue(Key(u"Software\\Where"), u"v", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::exists(expected));
    EXPECT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);

    // Another folder after a reset is another, empty registry.
    const std::filesystem::path other = root() / "other-config";
    // The variable is changed before the reset, so the next registry call already opens the
    // database in the new folder.
    setenv("XDG_CONFIG_HOME", other.c_str(), 1);
    win32::ResetRegistryForTests();
    EXPECT_FALSE(Exists(u"Software\\Where"));
    EXPECT_EQ(win32::RegistryDatabasePath(), (other / "glimmora" / "registry.db").string());
    // Nothing was written here: the lookup in Exists was enough to create the file.
    EXPECT_TRUE(std::filesystem::exists(other / "glimmora" / "registry.db"));
}

// The stored folded names follow the folding in use, even when it changed since they were written.
TEST_F(RegKeys, NamesFoldedByAnotherMappingAreFoldedAgain)
{
    ASSERT_EQ(WriteValue(Key(u"Software\\Ärger"), u"Wert", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);
    const std::string path = win32::RegistryDatabasePath();
    // Resets the registry before the file is edited from outside, so that the Open below starts
    // from what the file then holds.
    win32::ResetRegistryForTests();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Spoils the folded names. Adding the id keeps those of the keys distinct, rows without a
    // parent are left alone, and one text is enough for the single value written here. The 0 in
    // meta makes the recorded mapping differ from the one in use.
    EXPECT_EQ(sqlite3_exec(db,
                  "UPDATE keys SET fold = 'stale' || id WHERE parent IS NOT NULL;"
                  "UPDATE vals SET fold = 'stale';"
                  "UPDATE meta SET value = 0 WHERE name = 'fold'",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);

    // Both lookups use another spelling than the stored one, so they succeed only if the folded
    // names were rebuilt from the real names.
    HKEY key = Open(u"SOFTWARE\\äRGER");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(ReadValue(key, u"wert").data, DwordBytes(1));
}

} // namespace
