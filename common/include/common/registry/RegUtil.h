#pragma once

// One-shot registry value helpers: each opens its key, acts and closes it again. Results are
// Win32 error codes (ERROR_SUCCESS = 0) unless a function says otherwise.

#include "wintypes.h"

namespace common {

LONG CreateRegKey(HKEY root, LPCWSTR subKey);
BOOL RegKeyExists(HKEY root, LPCWSTR subKey);
// With `recursive` the key goes with everything below it; without, only when it has no subkeys.
LONG DeleteRegKey(HKEY root, LPCWSTR subKey, BOOL recursive);
// Deletes `subKey` below the open `key` with everything below it, then closes `key`.
BOOL DeleteRegKeyTree(HKEY key, LPCWSTR subKey);
LONG DeleteRegValue(HKEY root, LPCWSTR subKey, LPCWSTR valueName);

// The key is opened for writing or created; the result is that of the write itself.
LONG WriteRegString(HKEY root, LPCWSTR subKey, LPCWSTR valueName, LPCWSTR text);
LONG WriteRegDword(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD value);
LONG WriteRegBinary(HKEY root, LPCWSTR subKey, LPCWSTR valueName, const BYTE* data, DWORD size);

// Reads at most 4 bytes; `value` is left alone on failure.
LONG ReadRegDword(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD& value);
// Zeroes the whole buffer, then reads at most `capacity` bytes into it.
LONG ReadRegBinary(BYTE* buffer, DWORD capacity, HKEY root, LPCWSTR subKey, LPCWSTR valueName);

// TRUE when an entry exists at `index`; its name (and type) are returned.
BOOL EnumRegSubKey(HKEY root, LPCWSTR subKey, DWORD index, LPWSTR name, DWORD capacity);
BOOL EnumRegValue(HKEY root, LPCWSTR subKey, DWORD index, LPWSTR name, DWORD capacity, DWORD& type);

} // namespace common
