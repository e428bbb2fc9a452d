#pragma once

// File version information. A Windows program or library (PE file) carries it as its version
// resource; a Linux program of the suite carries the same block, unchanged, in an ELF section
// named ".glimmora.version" (see win32::BuildVersionResource). Files without either fail with
// ERROR_RESOURCE_TYPE_NOT_FOUND.

#include "winerror.h"
#include "wintypes.h"

#include <string>
#include <utility>
#include <vector>

constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000;

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52, "VS_FIXEDFILEINFO keeps the Windows layout");

// The size of the file's version block; 0 with the last error set when it has none.
// `handle` (may be null) is set to 0.
DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle);
// Copies the block; a buffer smaller than the size fails with ERROR_INSUFFICIENT_BUFFER.
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD size, LPVOID data);
// "\" gives the VS_FIXEDFILEINFO (52 bytes); "\VarFileInfo\Translation" the language and
// code-page pairs (bytes); "\StringFileInfo\<lang><codepage>\<name>" a text (length in
// characters, terminator included). Keys compare without case. The pointer points into `block`.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length);

namespace win32 {

// A version block as Windows lays it out: the fixed information, one string table for the
// language and code page, and the translation entry. Used by the build to stamp programs.
std::vector<BYTE> BuildVersionResource(const VS_FIXEDFILEINFO& fixed, WORD language, WORD codePage,
    const std::vector<std::pair<std::u16string, std::u16string>>& strings);

} // namespace win32
