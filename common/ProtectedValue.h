#pragma once

// Where the settings store keeps the remembered login password. Nothing is kept yet: saving
// stores nothing and reading reports that nothing could be read, so the password always
// reads back empty. A real store must keep the text out of the registry (a keyring), never
// in the clear.

#include "wintypes.h"

constexpr DWORD kProtectedValueCapacity = 255;

// `text` holds at most 254 characters. Returns 0: nothing was stored.
BOOL WriteProtectedValue(HKEY root, LPCWSTR subKey, LPCWSTR valueName, LPCWSTR passPhrase, LPCSTR text);

// `output` has room for kProtectedValueCapacity characters; both counts carry that capacity
// in and the length read out. Returns 0 (nothing read) and leaves the output alone.
BOOL ReadProtectedValue(HKEY root, LPCWSTR subKey, LPCWSTR valueName, LPCWSTR passPhrase, LPSTR output,
    DWORD* outputCount, DWORD* textCount);
