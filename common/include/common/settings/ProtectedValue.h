#pragma once

// Where the settings store keeps the remembered login password: the user's keyring (the
// process-wide secret store), under the key path and value name, never in the registry.
// Without a keyring nothing is kept and reading finds nothing. The keyring encrypts the text
// itself; the pass phrase is accepted for the callers' sake and not used.

#include "wintypes.h"

namespace common {

constexpr DWORD kProtectedValueCapacity = 255;

// `text` (thread ANSI code page) holds at most 254 characters; an empty text removes the
// saved one. Returns nonzero once the keyring keeps it (or, for an empty text, has none).
// Only HKEY_CURRENT_USER is kept.
BOOL WriteProtectedValue(HKEY root, LPCWSTR subKey, LPCWSTR valueName, LPCWSTR passPhrase, LPCSTR text);

// `output` has room for *outputCount characters (kProtectedValueCapacity); on success both
// counts receive the length read, without the terminator, and the text is cut to fit.
// Returns 0 (nothing read) and leaves the output alone when no text is kept.
BOOL ReadProtectedValue(HKEY root, LPCWSTR subKey, LPCWSTR valueName, LPCWSTR passPhrase, LPSTR output,
    DWORD* outputCount, DWORD* textCount);

} // namespace common
