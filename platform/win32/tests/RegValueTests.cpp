/*
 * Checks the registry value functions directly through the API: storing, querying, deleting, typed
 * reads and handle rights. Tests create keys through the fixture, write with WriteValue or the raw
 * call, and compare status, type, size and bytes. ReadValue covers the ordinary size-then-data
 * path, while raw calls are used where buffer sizes, output parameters or flags are the point. The
 * fixture gives each test an empty database, and its key handles stay open until teardown.
 */
#include "RegTestSupport.h"

#include <cstdlib>

namespace {

using regtest::Bytes;
using regtest::DwordBytes;
using regtest::ReadValue;
using regtest::WideBytes;
using regtest::WriteValue;

class RegValues : public regtest::RegTest { };

// Each type keeps exactly the bytes it was given, across a reopening of the database.
TEST_F(RegValues, KeepTypeAndBytesAsGiven)
{
    // Types are labels here, not constraints: a one-byte REG_DWORD, a string without its
    // terminator and an unknown type number must all come back unchanged. Only RegGetValueW,
    // tested further down, looks at whether data fits its type.
    struct Case {
        const char16_t* name;
        DWORD type;
        Bytes data;
    } cases[] = {
        { u"sz", REG_SZ, WideBytes(u"사진 folder") }, // (9 + 1) * 2 bytes
        { u"empty sz", REG_SZ, WideBytes(u"") },
        { u"zero-byte sz", REG_SZ, {} },
        { u"sz without nul", REG_SZ, WideBytes(u"ab", false) },
        { u"expand", REG_EXPAND_SZ, WideBytes(u"%HOME%\\x") },
        { u"multi", REG_MULTI_SZ, WideBytes(std::u16string_view(u"a\0bc\0", 5)) },
        { u"empty multi", REG_MULTI_SZ, { 0, 0, 0, 0 } },
        { u"dword", REG_DWORD, DwordBytes(0x12345678) },
        { u"big endian", REG_DWORD_BIG_ENDIAN, { 0x12, 0x34, 0x56, 0x78 } },
        { u"short dword", REG_DWORD, { 7 } },
        { u"qword", REG_QWORD, { 1, 2, 3, 4, 5, 6, 7, 8 } },
        { u"binary", REG_BINARY, Bytes(44, 0xA5) },
        { u"empty binary", REG_BINARY, {} },
        { u"none", REG_NONE, { 0, 1, 0 } },
        { u"unknown type", 0x1234, { 9 } },
    };
    HKEY key = Key(u"Software\\Types");
    for (const auto& c : cases)
        ASSERT_EQ(WriteValue(key, c.name, c.type, c.data), ERROR_SUCCESS);

    // The first pass reads with the registry state that took the writes. The reset at its end
    // drops that state but not the stored values, so the second pass has to load them again from
    // the database.
    for (int pass = 0; pass < 2; ++pass) {
        HKEY reopened = Open(u"Software\\Types");
        ASSERT_NE(reopened, nullptr);
        for (const auto& c : cases) {
            SCOPED_TRACE(win32::ToUtf8(c.name));
            DWORD type = 0;
            // A null data pointer makes this a pure size query, so the incoming size must not
            // matter. Starting from 0xFFFF shows that the size is really written, even for the
            // values of zero bytes.
            DWORD size = 0xFFFF;
            ASSERT_EQ(RegQueryValueExW(reopened, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
            EXPECT_EQ(type, c.type);
            EXPECT_EQ(size, c.data.size());
            auto read = ReadValue(reopened, c.name);
            EXPECT_EQ(read.status, ERROR_SUCCESS);
            EXPECT_EQ(read.data, c.data);
        }
        win32::ResetRegistryForTests();
    }
}

TEST_F(RegValues, ShortBufferGivesMoreDataWithTheSizeNeeded)
{
    HKEY key = Key(u"Software\\Sizes");
    const Bytes data = WideBytes(u"1042"); // 10 bytes
    ASSERT_EQ(WriteValue(key, u"Install Language", REG_SZ, data), ERROR_SUCCESS);

    struct Case {
        DWORD capacity;
        LSTATUS status;
    } cases[] = { { 0, ERROR_MORE_DATA }, { 9, ERROR_MORE_DATA }, { 10, ERROR_SUCCESS }, { 64, ERROR_SUCCESS } };
    // The size comes back as 10 whether the call succeeds or not, so a caller can allocate and
    // retry. Capacity 9 is one byte short and must fail, while 10 is an exact fit. The query
    // spells the name in lower case, because names match without regard to case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        // The 0xEE fill marks untouched bytes. On failure the byte at index capacity, the first
        // one outside the stated space, must still hold it.
        Bytes buffer(64, 0xEE);
        DWORD type = 0;
        DWORD size = c.capacity;
        EXPECT_EQ(RegQueryValueExW(key, u"install language", nullptr, &type, buffer.data(), &size), c.status);
        EXPECT_EQ(size, 10u);
        EXPECT_EQ(type, REG_SZ);
        if (c.status == ERROR_SUCCESS)
            EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 10), data);
        else
            EXPECT_EQ(buffer[c.capacity], 0xEE) << "wrote past the capacity";
    }

    // A data pointer without a size pointer leaves the capacity unknown, so the call is refused.
    BYTE one = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"Install Language", nullptr, nullptr, &one, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(RegValues, MissingValueLeavesOutputsAlone)
{
    HKEY key = Key(u"Software\\Missing");
    // These starting values are recognisable, so a failed lookup that cleared or changed an output
    // would show.
    DWORD type = 77;
    DWORD size = 4;
    DWORD value = 1234;
    EXPECT_EQ(RegQueryValueExW(key, u"nothing", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
        ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(type, 77u);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(value, 1234u);
    EXPECT_EQ(RegDeleteValueW(key, u"nothing"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegValues, OverwriteReplacesTypeAndSize)
{
    HKEY key = Key(u"Software\\Overwrite");
    ASSERT_EQ(WriteValue(key, u"AutoUpdate", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);
    // The name differs from the first write only in case, so this replaces the same value,
    // changing both its type (4 to 1) and its length (4 bytes to 8).
    ASSERT_EQ(WriteValue(key, u"AUTOUPDATE", REG_SZ, WideBytes(u"yes")), ERROR_SUCCESS);
    auto read = ReadValue(key, u"autoupdate");
    EXPECT_EQ(read.type, REG_SZ);
    EXPECT_EQ(read.data, WideBytes(u"yes"));
    // A count of 1 proves that no second entry was added under the other spelling.
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                  nullptr, nullptr),
        ERROR_SUCCESS);
    EXPECT_EQ(values, 1u);
}

TEST_F(RegValues, NullAndEmptyNameAreTheDefaultValue)
{
    HKEY key = Key(u"Software\\Default");
    // Writing with null and reading with the empty name, then deleting with the empty name and
    // reading with null, shows that both spellings reach one value.
    ASSERT_EQ(WriteValue(key, nullptr, REG_SZ, WideBytes(u"{A17A4844-C619-42FF-AD22-25620E887761}")), ERROR_SUCCESS);
    EXPECT_EQ(ReadValue(key, u"").data, WideBytes(u"{A17A4844-C619-42FF-AD22-25620E887761}"));
    ASSERT_EQ(RegDeleteValueW(key, u""), ERROR_SUCCESS);
    EXPECT_EQ(ReadValue(key, nullptr).status, ERROR_FILE_NOT_FOUND);
}

TEST_F(RegValues, SetValueAndQueryValueUseTheSubkeysDefault)
{
    HKEY root = Key(u"Software\\Classes");
    // The call creates the whole missing subkey path and stores the text as the default value of
    // the last key. The size argument is 0, yet the full text is stored, so the length comes from
    // the terminator.
    ASSERT_EQ(RegSetValueW(root, u"*\\shellex\\ContextMenuHandlers\\Pictrove", REG_SZ, u"{CLSID}", 0), ERROR_SUCCESS);
    HKEY handler = Open(u"Software\\Classes\\*\\shellex\\ContextMenuHandlers\\Pictrove");
    ASSERT_NE(handler, nullptr);
    auto read = ReadValue(handler, nullptr);
    EXPECT_EQ(read.type, REG_SZ);
    EXPECT_EQ(read.data, WideBytes(u"{CLSID}"));

    char16_t text[16] = {};
    // The size is in bytes, not characters: 32 go in, and (7 + 1) * 2 = 16 come out for the text
    // and its terminator.
    LONG size = sizeof text;
    ASSERT_EQ(RegQueryValueW(root, u"*\\shellex\\ContextMenuHandlers\\Pictrove", text, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(text), u"{CLSID}");
    EXPECT_EQ(size, 16);

    // A key without a default value reads as the empty text; a missing key fails.
    size = sizeof text;
    ASSERT_EQ(RegQueryValueW(root, u"*\\shellex", text, &size), ERROR_SUCCESS);
    // The 2 bytes are the terminator alone. The key exists only because it was created on the way
    // to Pictrove.
    EXPECT_EQ(size, 2);
    EXPECT_EQ(text[0], u'\0');
    EXPECT_EQ(RegQueryValueW(root, u"nothing", text, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegSetValueW(root, u"x", REG_DWORD, u"1", 0), ERROR_INVALID_PARAMETER);
}

TEST_F(RegValues, SetRejectsMissingDataOfNonZeroSize)
{
    HKEY key = Key(u"Software\\Null");
    // A null pointer is an error only when bytes are promised. With size 0 it stores a value that
    // exists and is empty.
    EXPECT_EQ(RegSetValueExW(key, u"v", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
    EXPECT_EQ(RegSetValueExW(key, u"v", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    EXPECT_EQ(ReadValue(key, u"v").data, Bytes());
}

// Rights asked for when opening are the rights the handle has.
TEST_F(RegValues, HandleRightsAreEnforced)
{
    // Creating the nested key also creates Rights, which the two handles below open with different
    // access.
    Key(u"Software\\Rights\\Existing");
    HKEY reader = Open(u"Software\\Rights", KEY_READ | KEY_WOW64_64KEY);
    HKEY writer = Open(u"Software\\Rights", KEY_WRITE);
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(writer, nullptr);

    EXPECT_EQ(WriteValue(reader, u"v", REG_DWORD, DwordBytes(1)), ERROR_ACCESS_DENIED);
    EXPECT_EQ(WriteValue(writer, u"v", REG_DWORD, DwordBytes(1)), ERROR_SUCCESS);
    // Write access does not include read access, so the writer cannot read back the value it has
    // just stored.
    EXPECT_EQ(ReadValue(writer, u"v").status, ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadValue(reader, u"v").data, DwordBytes(1));
    EXPECT_EQ(RegDeleteValueW(reader, u"v"), ERROR_ACCESS_DENIED);

    HKEY sub = nullptr;
    // The create call needs the right to create subkeys only when the key is missing. The reader
    // is refused for New, and the output handle stays null, but it may open Existing through the
    // same call.
    EXPECT_EQ(RegCreateKeyExW(reader, u"New", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(sub, nullptr);
    EXPECT_FALSE(Exists(u"Software\\Rights\\New"));
    DWORD disposition = 0;
    ASSERT_EQ(
        RegCreateKeyExW(reader, u"Existing", 0, nullptr, 0, KEY_READ, nullptr, &sub, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(sub);
    ASSERT_EQ(RegCreateKeyExW(writer, u"New", 0, nullptr, 0, KEY_READ, nullptr, &sub, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(sub);
}

TEST_F(RegValues, GetValueFiltersTypesAndTerminatesStrings)
{
    // One variable is set and the other is not, so a single string shows both outcomes: a known
    // name is replaced, and an unknown one stays as written with its percent signs.
    setenv("GLIMMORA_REG_TEST", "/data/사진", 1);
    HKEY key = Key(u"Software\\Get");
    // Several entries are deliberately malformed for their type: "sz" has no terminator, "multi"
    // lacks its closing empty string, and "short dword" has 2 bytes instead of 4.
    struct Stored {
        const char16_t* name;
        DWORD type;
        Bytes data;
    } stored[] = {
        { u"dword", REG_DWORD, DwordBytes(5) },
        { u"qword", REG_QWORD, Bytes(8, 1) },
        { u"bin4", REG_BINARY, Bytes(4, 2) },
        { u"bin3", REG_BINARY, Bytes(3, 2) },
        { u"sz", REG_SZ, WideBytes(u"ab", false) },
        { u"expand", REG_EXPAND_SZ, WideBytes(u"%GLIMMORA_REG_TEST%\\x %NOT_SET_ANYWHERE%") },
        { u"multi", REG_MULTI_SZ, WideBytes(u"a") },
        { u"short dword", REG_DWORD, Bytes(2, 1) },
    };
    for (const auto& s : stored)
        ASSERT_EQ(WriteValue(key, s.name, s.type, s.data), ERROR_SUCCESS);

    // Flags choose the accepted types, and fixed-size types must also have the right length.
    // RRF_RT_DWORD accepts binary data, so bin4 passes and bin3 is a mismatch. Missing terminators
    // are added on reading: "sz" is stored as 4 bytes and returned as 6. Expanded text is reported
    // as REG_SZ, and asking for REG_EXPAND_SZ without RRF_NOEXPAND is an invalid request.
    struct Case {
        const char16_t* name;
        DWORD flags;
        LSTATUS status;
        DWORD type;
        Bytes data;
    } cases[] = {
        { u"dword", RRF_RT_REG_DWORD, ERROR_SUCCESS, REG_DWORD, DwordBytes(5) },
        { u"dword", RRF_RT_DWORD, ERROR_SUCCESS, REG_DWORD, DwordBytes(5) },
        { u"dword", RRF_RT_REG_SZ, ERROR_UNSUPPORTED_TYPE, 0, {} },
        { u"qword", RRF_RT_DWORD, ERROR_UNSUPPORTED_TYPE, 0, {} },
        { u"qword", RRF_RT_QWORD, ERROR_SUCCESS, REG_QWORD, Bytes(8, 1) },
        { u"bin4", RRF_RT_DWORD, ERROR_SUCCESS, REG_BINARY, Bytes(4, 2) },
        { u"bin3", RRF_RT_DWORD, ERROR_DATATYPE_MISMATCH, 0, {} },
        { u"short dword", RRF_RT_ANY, ERROR_DATATYPE_MISMATCH, 0, {} },
        { u"sz", RRF_RT_REG_SZ, ERROR_SUCCESS, REG_SZ, WideBytes(u"ab") },
        { u"expand", RRF_RT_REG_SZ, ERROR_SUCCESS, REG_SZ, WideBytes(u"/data/사진\\x %NOT_SET_ANYWHERE%") },
        { u"expand", RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, ERROR_SUCCESS, REG_EXPAND_SZ,
            WideBytes(u"%GLIMMORA_REG_TEST%\\x %NOT_SET_ANYWHERE%") },
        { u"expand", RRF_RT_REG_EXPAND_SZ, ERROR_INVALID_PARAMETER, 0, {} },
        { u"multi", RRF_RT_REG_MULTI_SZ, ERROR_SUCCESS, REG_MULTI_SZ, WideBytes(std::u16string_view(u"a\0", 2)) },
        { u"dword", 0, ERROR_INVALID_PARAMETER, 0, {} },
        { u"missing", RRF_RT_ANY, ERROR_FILE_NOT_FOUND, 0, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win32::ToUtf8(c.name) + " flags " + std::to_string(c.flags));
        DWORD type = 0;
        DWORD size = 0;
        // Even the size query has to give the final status, and the size must already count
        // expansion and added terminators.
        ASSERT_EQ(RegGetValueW(key, nullptr, c.name, c.flags, &type, nullptr, &size), c.status);
        if (c.status != ERROR_SUCCESS)
            continue;
        EXPECT_EQ(type, c.type);
        // The buffer has exactly the reported size, so too small a report fails the second call
        // and too large a one leaves extra bytes that break the comparison. The second call names
        // the key by root and subkey path, the first by handle.
        Bytes buffer(size);
        ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, u"Software\\Get", c.name, c.flags, &type, buffer.data(), &size),
            ERROR_SUCCESS);
        EXPECT_EQ(buffer, c.data);
    }
    // The environment belongs to the whole process, so the variable would otherwise still be there
    // for later tests.
    unsetenv("GLIMMORA_REG_TEST");
}

TEST_F(RegValues, GetValueZeroesTheBufferOnFailureWhenAsked)
{
    HKEY key = Key(u"Software\\Zero");
    ASSERT_EQ(WriteValue(key, u"sz", REG_SZ, WideBytes(u"long enough text")), ERROR_SUCCESS);
    // The value needs (16 + 1) * 2 = 34 bytes, so 8 cannot hold it. All 8 must be zeroed, while
    // size still reports the 34 needed.
    Bytes buffer(8, 0xEE);
    DWORD size = 8;
    EXPECT_EQ(RegGetValueW(key, nullptr, u"sz", RRF_RT_REG_SZ | RRF_ZEROONFAILURE, nullptr, buffer.data(), &size),
        ERROR_MORE_DATA);
    EXPECT_EQ(size, WideBytes(u"long enough text").size());
    EXPECT_EQ(buffer, Bytes(8, 0));
}

} // namespace
