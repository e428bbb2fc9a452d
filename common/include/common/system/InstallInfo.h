#pragma once

// Where the product is installed, which system versions it runs on.
//
// On Linux "InstallDir" is always the running program's folder, and the low-integrity data
// folder is the suite's one data folder.

#include "wintypes.h"

#include <string>

namespace common {

// Reads a value of HKLM "SOFTWARE\Tessaly Corporation\Glimmora" raw into the buffer (its first
// character set to 0 first); "InstallDir" answers the program folder. A Win32 error code.
LONG ReadProductRegistryValue(LPWSTR buffer, LPCWSTR valueName, DWORD capacityBytes);
BOOL ReadInstallDir(LPWSTR buffer, DWORD capacityBytes);
// "Install Language", "1042" when it cannot be read.
void ReadInstallLanguage(std::u16string& language);
// The viewer's folder; its length, 0 on failure.
DWORD GetViewerInstallDir(LPWSTR buffer, DWORD capacity);
// "ProgramFilesDir" of the system's current-version key; characters including the terminator,
// 0 with an empty buffer on failure.
DWORD GetProgramFilesDir(LPWSTR buffer, DWORD capacity);
// The per-user data folder without a trailing separator, created when missing. Always 1.
DWORD GetLocalLowDataFolder(LPWSTR buffer, DWORD capacity);
BOOL IsWow64ProcessCached();

// 1 for the 9x family; NT: 40, 50, 51, 52, 60, 61; 0 for anything else (not remembered).
int GetWindowsVersionCode();
// Browser version codes 400 … 900.
int GetIEVersion();
int GetIEVersionFromVector();
BOOL IsIEProtectedModeProcess();

// The 32-bit value of the first line starting with "!", read as comma-separated bytes; 0 when
// there is none or the file cannot be read.
DWORD ReadVersionFromTextFile(LPCWSTR path);

// The default value of the suite's in-process server class key, read into the buffer.
BOOL IsComServerRegistered(LPWSTR buffer, DWORD capacity);

} // namespace common

namespace glimmora::detail {
// Forgets the remembered folders and version codes, for tests.
void ResetRememberedValuesForTests();
} // namespace glimmora::detail
