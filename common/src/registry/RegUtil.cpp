/*
 * Offers free functions for single registry operations, each of which takes a root and a subkey
 * and keeps no state between calls. A call opens the key, does one thing and closes it again. The
 * write functions pass through the local WriteValue, which creates a missing key. Those returning
 * LONG give back the Windows error code, while those returning BOOL reduce it to success or
 * failure.
 */
#include "common/registry/RegUtil.h"

#include "winreg.h"
#include "winstring.h"

namespace common {

namespace {

// Opens the key for writing, or creates it when that fails.
LONG OpenOrCreateForWrite(HKEY root, LPCWSTR subKey, HKEY& key)
{
    if (RegOpenKeyExW(root, subKey, 0, KEY_WRITE, &key) == ERROR_SUCCESS)
        return ERROR_SUCCESS;
    return RegCreateKeyExW(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr);
}

// The data goes to the registry as it stands, so size must count bytes and, for a string type,
// include the terminator.
LONG WriteValue(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD type, const BYTE* data, DWORD size)
{
    HKEY key = nullptr;
    LONG result = OpenOrCreateForWrite(root, subKey, key);
    if (result != ERROR_SUCCESS)
        return result;
    result = RegSetValueExW(key, valueName, 0, type, data, size);
    RegCloseKey(key);
    return result;
}

} // namespace

// Succeeds for a key that already exists too, since RegCreateKeyExW then just opens it.
LONG CreateRegKey(HKEY root, LPCWSTR subKey)
{
    HKEY key = nullptr;
    LONG result = RegCreateKeyExW(
        root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_CREATE_SUB_KEY, nullptr, &key, nullptr);
    if (result == ERROR_SUCCESS)
        RegCloseKey(key);
    return result;
}

BOOL RegKeyExists(HKEY root, LPCWSTR subKey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    RegCloseKey(key);
    return TRUE;
}

// Without recursive, a key that still has subkeys is left alone and the error is returned; with
// it, the whole tree goes.
LONG DeleteRegKey(HKEY root, LPCWSTR subKey, BOOL recursive)
{
    return recursive ? SHDeleteKeyW(root, subKey) : RegDeleteKeyW(root, subKey);
}

// Takes over the key handle and closes it in every case, even when subKey is refused, so the
// caller must not use or close it afterwards.
BOOL DeleteRegKeyTree(HKEY key, LPCWSTR subKey)
{
    // A null or empty subkey would only empty the open key: that is not deleting a tree.
    LONG result = subKey && *subKey ? RegDeleteTreeW(key, subKey) : static_cast<LONG>(ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

LONG DeleteRegValue(HKEY root, LPCWSTR subKey, LPCWSTR valueName)
{
    HKEY key = nullptr;
    LONG result = RegOpenKeyExW(root, subKey, 0, KEY_SET_VALUE, &key);
    if (result != ERROR_SUCCESS)
        return result;
    result = RegDeleteValueW(key, valueName);
    RegCloseKey(key);
    return result;
}

LONG WriteRegString(HKEY root, LPCWSTR subKey, LPCWSTR valueName, LPCWSTR text)
{
    if (!text)
        text = u"";
    // Counts bytes with the terminator: "abc" gives (3 + 1) * 2 = 8.
    DWORD size = static_cast<DWORD>((wcslen(text) + 1) * sizeof(WCHAR));
    return WriteValue(root, subKey, valueName, REG_SZ, reinterpret_cast<const BYTE*>(text), size);
}

LONG WriteRegDword(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD value)
{
    return WriteValue(root, subKey, valueName, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

LONG WriteRegBinary(HKEY root, LPCWSTR subKey, LPCWSTR valueName, const BYTE* data, DWORD size)
{
    return WriteValue(root, subKey, valueName, REG_BINARY, data, size);
}

// Reads into a local first, so value changes only on success. A stored value longer than four
// bytes fails with ERROR_MORE_DATA.
LONG ReadRegDword(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD& value)
{
    HKEY key = nullptr;
    LONG result = RegOpenKeyExW(root, subKey, 0, KEY_READ, &key);
    if (result != ERROR_SUCCESS)
        return result;
    DWORD read = 0;
    DWORD size = sizeof read;
    result = RegQueryValueExW(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size);
    RegCloseKey(key);
    if (result == ERROR_SUCCESS)
        value = read;
    return result;
}

LONG ReadRegBinary(BYTE* buffer, DWORD capacity, HKEY root, LPCWSTR subKey, LPCWSTR valueName)
{
    if (!buffer)
        return ERROR_INVALID_PARAMETER;
    // Clearing the whole buffer first gives a short value a zero tail: 3 stored bytes in a
    // capacity of 8 leave the last 5 at zero. A missing key or value leaves it all zero.
    for (DWORD i = 0; i < capacity; ++i)
        buffer[i] = 0;
    HKEY key = nullptr;
    LONG result = RegOpenKeyExW(root, subKey, 0, KEY_READ, &key);
    if (result != ERROR_SUCCESS)
        return result;
    DWORD size = capacity;
    // Data larger than capacity makes this fail with ERROR_MORE_DATA; the length actually read is
    // not passed back.
    result = RegQueryValueExW(key, valueName, nullptr, nullptr, buffer, &size);
    RegCloseKey(key);
    return result;
}

// Meant to be called with index 0, 1, 2 and so on until it returns FALSE, which marks the end but
// also a failed open or a name too long for the buffer. capacity counts characters, including the
// terminator. The key is reopened on each call, so deleting subkeys between calls shifts the
// indexes.
BOOL EnumRegSubKey(HKEY root, LPCWSTR subKey, DWORD index, LPWSTR name, DWORD capacity)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    DWORD length = capacity;
    LONG result = RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

BOOL EnumRegValue(HKEY root, LPCWSTR subKey, DWORD index, LPWSTR name, DWORD capacity, DWORD& type)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    DWORD length = capacity;
    DWORD valueType = 0;
    // Asks for no data, only the name and the type.
    LONG result = RegEnumValueW(key, index, name, &length, nullptr, &valueType, nullptr, nullptr);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return FALSE;
    // Set only on success, so a failed call leaves the caller's type as it was.
    type = valueType;
    return TRUE;
}

} // namespace common
