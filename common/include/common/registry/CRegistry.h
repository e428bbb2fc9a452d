#pragma once

// Registry access bound to one root key. Every call opens the subkey it names, does one thing
// and closes what it opened, so an instance holds no open key between calls. Results are BOOL;
// outputs are written only on success, so callers keep their defaults.

#include "wintypes.h"

#include <string>

namespace common {

class CRegValue;

class CRegistry {
public:
    static constexpr DWORD WalkValues = 1;
    static constexpr DWORD WalkSubKeys = 2;

    explicit CRegistry(HKEY root);
    CRegistry(const CRegistry& other);
    CRegistry& operator=(const CRegistry&) = delete;
    virtual ~CRegistry() = default;

    HKEY SetRoot(HKEY root);
    HKEY GetRoot() const { return m_root; }

    BOOL ReadValue(LPCWSTR subKey, LPCWSTR valueName, CRegValue& value);
    BOOL ReadDword(LPCWSTR subKey, LPCWSTR valueName, DWORD& value);
    BOOL ReadString(LPCWSTR subKey, LPCWSTR valueName, std::u16string& text);
    BOOL ReadBinary(LPCWSTR subKey, LPCWSTR valueName, BYTE* data, DWORD size);

    // Creates missing levels of the subkey path.
    BOOL WriteValue(LPCWSTR subKey, LPCWSTR valueName, const CRegValue& value);
    BOOL WriteDword(LPCWSTR subKey, LPCWSTR valueName, DWORD value);
    BOOL WriteString(LPCWSTR subKey, LPCWSTR valueName, LPCWSTR text);
    BOOL WriteBinary(LPCWSTR subKey, LPCWSTR valueName, const BYTE* data, DWORD size);

    // With a value name, deletes that value; with null, the subkey and everything below it.
    // An empty subkey path with no value name is refused: the root is never emptied.
    BOOL Delete(LPCWSTR subKey, LPCWSTR valueName);
    // TRUE when the key was queried and has at least one subkey or value.
    BOOL GetKeyCounts(LPCWSTR subKey, DWORD* subKeyCount, DWORD* valueCount);
    BOOL CreateKey(LPCWSTR subKey);
    BOOL KeyExists(LPCWSTR subKey);
    // Visits the tree below the subkey (the root for null): values with WalkValues, subkeys
    // with WalkSubKeys. FALSE as soon as a callback answers FALSE.
    BOOL Walk(LPCWSTR subKey, DWORD flags);

protected:
    // Return TRUE to go on, FALSE to stop the walk.
    virtual BOOL OnValue(LPCWSTR keyPath, LPCWSTR valueName, const CRegValue& value, WORD depth);
    virtual BOOL OnSubKey(LPCWSTR subKeyName, WORD depth);

private:
    BOOL DeleteKeyTree(HKEY parent, LPCWSTR subKey);
    BOOL WalkKey(HKEY key, bool ownsKey, const std::u16string* keyPath, DWORD flags, WORD depth);

    HKEY m_root;
};

} // namespace common
