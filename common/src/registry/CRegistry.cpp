/*
 * Reads, writes, deletes and walks registry keys relative to a root key that it holds but does not
 * close. Each operation opens the key it needs and closes it again before returning, so no handle
 * is kept between calls. The typed reads and writes convert through a temporary CRegValue and
 * share ReadValue and WriteValue. Walk goes depth first through a key and hands what it finds to
 * OnValue and OnSubKey, whose return value decides whether the walk goes on.
 */
#include "common/registry/CRegistry.h"

#include "common/registry/CRegValue.h"

#include "winreg.h"
#include "winstring.h"

#include <vector>

namespace common {

namespace {

// Covers both uses in Delete: KEY_SET_VALUE lets RegDeleteValueW remove a value, and KEY_READ lets
// DeleteKeyTree count and enumerate subkeys.
constexpr REGSAM kDeleteAccess = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

// Closes a key this code opened, never a predefined root it was handed.
class KeyCloser {
public:
    KeyCloser(HKEY key, bool owns)
        : m_key(key)
        , m_owns(owns)
    {
    }
    ~KeyCloser()
    {
        if (m_owns)
            RegCloseKey(m_key);
    }
    // Copying is barred because two closers for one handle would close it twice.
    KeyCloser(const KeyCloser&) = delete;
    KeyCloser& operator=(const KeyCloser&) = delete;

private:
    HKEY m_key;
    bool m_owns;
};

} // namespace

CRegistry::CRegistry(HKEY root)
    : m_root(root)
{
}

CRegistry::CRegistry(const CRegistry& other)
    : m_root(other.m_root)
{
}

// Hands back the former root so that the caller can restore it; neither handle is closed here.
HKEY CRegistry::SetRoot(HKEY root)
{
    HKEY previous = m_root;
    m_root = root;
    return previous;
}

// Queries twice, first for the size and then for the data. If the value grows between the two
// calls, the second one fails and the read returns FALSE with the block freed.
BOOL CRegistry::ReadValue(LPCWSTR subKey, LPCWSTR valueName, CRegValue& value)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(m_root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    KeyCloser closer(key, true);
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return FALSE;
    // For an empty value Allocate still returns a real pointer, so the second call is a data query
    // and not another size query.
    BYTE* data = value.Allocate(size);
    if (RegQueryValueExW(key, valueName, nullptr, &type, data, &size) != ERROR_SUCCESS) {
        value.Free();
        return FALSE;
    }
    // The second query reports the bytes it really delivered, which may be fewer than were
    // allocated if the value shrank meanwhile.
    value.m_size = size;
    value.SetType(type);
    return TRUE;
}

// Leaves value untouched on failure, so a caller can put its default there beforehand, as
// CZPRegData::LoadSection does.
BOOL CRegistry::ReadDword(LPCWSTR subKey, LPCWSTR valueName, DWORD& value)
{
    CRegValue read;
    return ReadValue(subKey, valueName, read) && read.GetDword(value);
}

BOOL CRegistry::ReadString(LPCWSTR subKey, LPCWSTR valueName, std::u16string& text)
{
    CRegValue read;
    return ReadValue(subKey, valueName, read) && read.GetString(text);
}

BOOL CRegistry::ReadBinary(LPCWSTR subKey, LPCWSTR valueName, BYTE* data, DWORD size)
{
    CRegValue read;
    return ReadValue(subKey, valueName, read) && read.GetBinary(data, size);
}

// Creates the key when it does not exist yet, so writing a value needs no earlier CreateKey.
BOOL CRegistry::WriteValue(LPCWSTR subKey, LPCWSTR valueName, const CRegValue& value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(m_root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return FALSE;
    LONG result = RegSetValueExW(key, valueName, 0, value.GetType(), value.GetData(), value.GetSize());
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

BOOL CRegistry::WriteDword(LPCWSTR subKey, LPCWSTR valueName, DWORD value)
{
    return WriteValue(subKey, valueName, CRegValue(value));
}

BOOL CRegistry::WriteString(LPCWSTR subKey, LPCWSTR valueName, LPCWSTR text)
{
    return WriteValue(subKey, valueName, CRegValue(text));
}

BOOL CRegistry::WriteBinary(LPCWSTR subKey, LPCWSTR valueName, const BYTE* data, DWORD size)
{
    return WriteValue(subKey, valueName, CRegValue(data, size));
}

// A non-null valueName removes that one value; a null one removes the whole key with everything
// below it.
BOOL CRegistry::Delete(LPCWSTR subKey, LPCWSTR valueName)
{
    if (valueName) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(m_root, subKey, 0, kDeleteAccess, &key) != ERROR_SUCCESS)
            return FALSE;
        LONG result = RegDeleteValueW(key, valueName);
        RegCloseKey(key);
        return result == ERROR_SUCCESS;
    }
    // An empty subkey would name the root itself, so a tree deletion must name a key below it.
    if (!subKey || !*subKey)
        return FALSE;
    return DeleteKeyTree(m_root, subKey);
}

// Empties the key depth first, because RegDeleteKeyW refuses a key that still has subkeys. There
// is no rollback: when a descendant cannot be removed, those deleted before it stay deleted.
BOOL CRegistry::DeleteKeyTree(HKEY parent, LPCWSTR subKey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, subKey, 0, kDeleteAccess, &key) != ERROR_SUCCESS)
        return FALSE;
    // Asks for the count again on each round and takes index 0, since every deletion shifts the
    // remaining subkeys down. Counting the index upwards would skip some of them.
    for (;;) {
        DWORD subKeys = 0;
        DWORD longest = 0;
        if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &longest, nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr)
            != ERROR_SUCCESS) {
            RegCloseKey(key);
            return FALSE;
        }
        if (subKeys == 0)
            break;
        // The reported length leaves out the terminator, so a longest name of 5 characters needs
        // room for 6.
        std::vector<WCHAR> name(longest + 1);
        DWORD length = longest + 1;
        if (RegEnumKeyExW(key, 0, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS
            || !DeleteKeyTree(key, name.data())) {
            RegCloseKey(key);
            return FALSE;
        }
    }
    RegCloseKey(key);
    return RegDeleteKeyW(parent, subKey) == ERROR_SUCCESS;
}

// Returns TRUE only for a key that has at least one subkey or value. FALSE therefore covers an
// empty key as well as one that cannot be opened, and both counts are then 0. Either pointer may
// be null.
BOOL CRegistry::GetKeyCounts(LPCWSTR subKey, DWORD* subKeyCount, DWORD* valueCount)
{
    if (subKeyCount)
        *subKeyCount = 0;
    if (valueCount)
        *valueCount = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(m_root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    DWORD subKeys = 0;
    DWORD values = 0;
    LONG result = RegQueryInfoKeyW(
        key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return FALSE;
    if (subKeyCount)
        *subKeyCount = subKeys;
    if (valueCount)
        *valueCount = values;
    return subKeys != 0 || values != 0;
}

BOOL CRegistry::CreateKey(LPCWSTR subKey)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(m_root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return FALSE;
    RegCloseKey(key);
    return TRUE;
}

BOOL CRegistry::KeyExists(LPCWSTR subKey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(m_root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    RegCloseKey(key);
    return TRUE;
}

// A null subKey walks the root itself, which is not closed afterwards and is reported to OnValue
// with a null path. Otherwise WalkKey takes over the opened key and closes it.
BOOL CRegistry::Walk(LPCWSTR subKey, DWORD flags)
{
    if (!subKey)
        return WalkKey(m_root, false, nullptr, flags, 0);
    HKEY key = nullptr;
    if (RegOpenKeyExW(m_root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    std::u16string path = subKey;
    return WalkKey(key, true, &path, flags, 0);
}

// Reports the values of a key before its subkeys. FALSE from a callback, or from a key whose sizes
// cannot be queried, passes up through every level and ends the whole walk; TRUE means the subkeys
// ran out.
BOOL CRegistry::WalkKey(HKEY key, bool ownsKey, const std::u16string* keyPath, DWORD flags, WORD depth)
{
    KeyCloser closer(key, ownsKey);
    DWORD subKeys = 0;
    DWORD longestSubKey = 0;
    DWORD values = 0;
    DWORD longestValueName = 0;
    DWORD largestData = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &longestSubKey, nullptr, &values, &longestValueName,
            &largestData, nullptr, nullptr)
        != ERROR_SUCCESS)
        return FALSE;

    if (flags & WalkValues) {
        CRegValue value;
        std::vector<WCHAR> name(longestValueName + 1);
        for (DWORD index = 0;; ++index) {
            BYTE* data = value.Allocate(largestData);
            // Both lengths are set anew for each value because RegEnumValueW overwrites them with
            // the actual sizes. Without this, a 3-character name would leave too little room for a
            // longer one after it.
            DWORD nameLength = longestValueName + 1;
            DWORD dataSize = largestData;
            DWORD type = 0;
            LONG result = RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type, data, &dataSize);
            if (result == ERROR_NO_MORE_ITEMS)
                break;
            if (result != ERROR_SUCCESS)
                continue;
            value.m_size = dataSize;
            value.SetType(type);
            if (!OnValue(keyPath ? keyPath->c_str() : nullptr, name.data(), value, depth))
                return FALSE;
        }
    }

    std::vector<WCHAR> name(longestSubKey + 1);
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = longestSubKey + 1;
        LONG result = RegEnumKeyExW(key, index, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            return TRUE;
        if (result != ERROR_SUCCESS)
            continue;
        // The flag governs only the report: without WalkSubKeys the walk still descends, so values
        // deeper down are reached.
        if ((flags & WalkSubKeys) && !OnSubKey(name.data(), depth))
            return FALSE;
        HKEY child = nullptr;
        // A subkey that cannot be opened for reading is passed over with all its descendants, and
        // the walk continues with the next one.
        if (RegOpenKeyExW(key, name.data(), 0, KEY_READ, &child) != ERROR_SUCCESS)
            continue;
        // Child "B" under path "A" becomes "A\B"; when the walk began with a null path it becomes
        // "\B".
        std::u16string childPath = (keyPath ? *keyPath : std::u16string()) + u"\\" + name.data();
        if (!WalkKey(child, true, &childPath, flags, static_cast<WORD>(depth + 1)))
            return FALSE;
    }
}

// FALSE stops the walk, so this default ends it at the first value reported.
BOOL CRegistry::OnValue(LPCWSTR, LPCWSTR, const CRegValue&, WORD)
{
    return FALSE;
}

// Ends the walk at the first subkey reported, as the default OnValue does for values.
BOOL CRegistry::OnSubKey(LPCWSTR, WORD)
{
    return FALSE;
}

} // namespace common
