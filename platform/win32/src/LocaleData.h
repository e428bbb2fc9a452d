#pragma once

// The locale tables shared by the locale information and formatting functions.

#include "winlocale.h"

#include <string>
#include <string_view>

namespace win32::locale_detail {

struct LocaleEntry {
    LCTYPE type;
    const char16_t* text;
    bool numeric;
    DWORD number;
};

struct LocaleTable {
    LCID lcid;
    const char16_t* name;
    const LocaleEntry* entries;
    size_t count;
    const LocaleTable* fallback; // names and values shared with another table
};

// The table of a locale id (LOCALE_USER_DEFAULT and friends resolved), null when unknown.
const LocaleTable* FindLocale(LCID locale);
// The table of a locale name (null means the user default), null when unknown.
const LocaleTable* FindLocaleByName(LPCWSTR name);
const LocaleEntry* FindEntry(const LocaleTable& table, LCTYPE type);
// The text of an entry, empty when the locale has none.
std::u16string_view Text(const LocaleTable& table, LCTYPE type);
DWORD Number(const LocaleTable& table, LCTYPE type);

// Copies a result by Windows' size rules: capacity 0 asks for the size (terminator
// included); too small fails with ERROR_INSUFFICIENT_BUFFER.
int CopyResult(std::u16string_view text, LPWSTR out, int capacity);

} // namespace win32::locale_detail
