/*
 * Keeps a list of texts in memory between one read from the registry and one write back. Load
 * remembers where the list lives and appends the stored values, Add and Clear change the list and
 * set m_dirty, and the destructor calls Save only if that is set. Save renumbers the entries from
 * 1, then uses NumberOf to find leftover values.
 */
#include "core/util/CZPRecentList.h"

#include "stringapiset.h"
#include "winreg.h"
#include "winutf.h"

#include <algorithm>
#include <vector>

namespace viewer {

namespace {

std::u16string NumberedName(const std::u16string& baseName, UINT n)
{
    return baseName + win32::FromUtf8(std::to_string(n));
}

// The number of a value named base + decimal digits (no sign, no leading zero), else 0.
UINT NumberOf(const std::u16string& name, const std::u16string& baseName)
{
    // At most nine digits are taken, so the number stays within 999999999 and cannot overflow. The
    // base is compared without regard to case, as registry value names are.
    if (name.size() <= baseName.size() || name.size() > baseName.size() + 9
        || CompareStringOrdinal(name.c_str(), static_cast<int>(baseName.size()), baseName.c_str(),
               static_cast<int>(baseName.size()), TRUE)
            != CSTR_EQUAL)
        return 0;
    UINT number = 0;
    for (size_t i = baseName.size(); i < name.size(); ++i) {
        if (name[i] < u'0' || name[i] > u'9' || (i == baseName.size() && name[i] == u'0'))
            return 0;
        // For the digits "12" this gives 1, then 1 * 10 + 2 = 12.
        number = number * 10 + (name[i] - u'0');
    }
    return number;
}

// A value of any type, read as text up to its first zero; values above 1024 bytes fail.
// The bytes read bound the text, so a value stored without its terminating zero is not
// read past its end.
bool ReadAnyValue(HKEY key, const std::u16string& name, std::u16string& text)
{
    constexpr DWORD kBufferBytes = 1024;
    BYTE buffer[kBufferBytes] {};
    DWORD size = kBufferBytes;
    // The type is not asked for, so every type is accepted.
    if (RegQueryValueExW(key, name.c_str(), nullptr, nullptr, buffer, &size) != ERROR_SUCCESS)
        return false;
    // An odd size is rounded up: 5 bytes give 3 units, the last one completed from the zeroed
    // buffer. A full 1024 bytes give 512 units, still inside it.
    const size_t units = (std::min<DWORD>(size, kBufferBytes) + 1) / sizeof(char16_t);
    text.clear();
    for (size_t i = 0; i < units; ++i) {
        const char16_t unit = static_cast<char16_t>(buffer[2 * i] | (buffer[2 * i + 1] << 8));
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    return true;
}

} // namespace

CZPRecentList::~CZPRecentList()
{
    if (m_dirty)
        Save();
}

BOOL CZPRecentList::Load(HKEY root, const std::u16string& subKey, const std::u16string& baseName, UINT limit)
{
    m_root = root;
    m_subKey = subKey;
    m_baseName = baseName;
    m_limit = limit;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    // Gaps and overlong texts are skipped: if only 1 and 3 exist, the list gets two entries, and a
    // later save stores them as 1 and 2.
    for (UINT n = 1; n <= limit; ++n) {
        std::u16string text;
        if (ReadAnyValue(key, NumberedName(baseName, n), text) && text.size() <= kMaxEntryLength)
            m_entries.push_back(std::move(text));
    }
    RegCloseKey(key);
    return TRUE;
}

LPCWSTR CZPRecentList::GetAt(UINT index) const
{
    if (index >= m_entries.size())
        return nullptr;
    return std::next(m_entries.begin(), index)->c_str();
}

void CZPRecentList::Add(const std::u16string& text, int move)
{
    const auto found = std::find(m_entries.begin(), m_entries.end(), text);
    if (found == m_entries.end()) {
        // A limit of 0 means no cap. With limit 3, adding d to a, b, c leaves b, c, d.
        if (m_limit > 0 && m_entries.size() >= m_limit)
            m_entries.pop_front();
        m_entries.push_back(text);
    } else {
        if (move != 1)
            return;
        m_entries.splice(m_entries.end(), m_entries, found);
    }
    m_dirty = 1;
}

void CZPRecentList::Clear()
{
    m_entries.clear();
    // Makes the destructor save the empty list, which removes the stored values.
    m_dirty = 1;
}

void CZPRecentList::Save()
{
    // m_root stays null until Load is called, and then there is nowhere to write.
    if (!m_root)
        return;
    HKEY key = nullptr;
    if (RegCreateKeyExW(
            m_root, m_subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return;
    UINT n = 0;
    for (const std::u16string& entry : m_entries) {
        const std::u16string name = NumberedName(m_baseName, ++n);
        // The size is in bytes and includes the final zero: "ab" takes (2 + 1) * 2 = 6.
        RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(entry.c_str()),
            static_cast<DWORD>((entry.size() + 1) * sizeof(char16_t)));
    }
    // Every numbered value above the count goes, also those beyond the limit left by an
    // earlier, longer list.
    std::vector<std::u16string> stale;
    // Names are collected first and deleted afterwards, because deleting during the enumeration
    // would shift the indexes.
    for (DWORD i = 0;; ++i) {
        WCHAR name[256] {};
        DWORD length = 256;
        if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // With two entries, base + "3" is stale; unrelated names count as 0 and are kept.
        if (NumberOf(name, m_baseName) > n)
            stale.push_back(name);
    }
    for (const std::u16string& name : stale)
        RegDeleteValueW(key, name.c_str());
    RegCloseKey(key);
}

} // namespace viewer
