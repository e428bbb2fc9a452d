#pragma once

// INI files ("private profiles").
//
// A file name without any folder lives in the Windows folder, which here is
// $XDG_CONFIG_HOME/glimmora (see GetWindowsDirectoryW); a null file name means "win.ini"
// there. "\" in paths is taken as "/". Files are read as UTF-16 with a byte-order mark,
// UTF-8 with a mark, UTF-8 without one when the bytes are valid UTF-8 beyond ASCII, and
// otherwise as the ANSI code page (949). Writing keeps the file's encoding; an ANSI file
// (and a new file) becomes UTF-16LE with a mark only when its text cannot be written in
// code page 949. Section and key names are compared without regard to case.

#include "winerror.h"
#include "wintypes.h"

// With section null: the section names; with key null: the key names of the section; each
// name ends with a NUL and the list with another. A list that does not fit is cut and ends
// with two NULs, and nSize - 2 is returned; a value that does not fit is cut and nSize - 1
// is returned. Otherwise the number of characters copied, final NUL not counted.
DWORD GetPrivateProfileStringW(
    LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR returned, DWORD size, LPCWSTR fileName);
// The value as a decimal number; the default when the key is missing or its value empty.
UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);
// A null value deletes the key; a null key deletes the section. The file is created when
// needed (not its folder); other lines, comments included, are kept as they are.
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName);

// The section's lines ("key=value"), each ending with a NUL, the list with another.
DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR returned, DWORD size, LPCWSTR fileName);
DWORD GetPrivateProfileSectionNamesW(LPWSTR returned, DWORD size, LPCWSTR fileName);
// Replaces the section's lines by the given list ("key=value\0...\0\0"); null deletes it.
BOOL WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR lines, LPCWSTR fileName);
