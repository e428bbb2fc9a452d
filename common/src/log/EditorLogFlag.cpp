/*
 * Reads a logging mask from the current user's registry and hands a nonzero one to the callback;
 * TRUE means that a well-formed value was found, even if it is zero.
 */
#include "common/log/EditorLogFlag.h"

#include "processthreadsapi.h"
#include "sysinfoapi.h"
#include "winreg.h"

namespace common {

namespace {

constexpr char16_t kProductKey[] = u"Software\\Tessaly Corporation\\Glimmora\\";
constexpr char16_t kLogValue[] = u"BrushwellLog";

} // namespace

BOOL ReadEditorLogFlag(const EnableEditorLog& enableLog)
{
    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kProductKey, 0, KEY_READ | (wow64 ? KEY_WOW64_64KEY : 0), &key)
        != ERROR_SUCCESS)
        return FALSE;
    DWORD type = 0;
    DWORD mask = 0;
    DWORD size = sizeof mask;
    // A value of another type or width is refused, so the mask is used only when all four bytes
    // were filled.
    const bool read
        = RegQueryValueExW(key, kLogValue, nullptr, &type, reinterpret_cast<LPBYTE>(&mask), &size) == ERROR_SUCCESS
        && type == REG_DWORD && size == sizeof mask;
    RegCloseKey(key);
    if (!read)
        return FALSE;
    if (mask != 0 && enableLog)
        enableLog(mask);
    return TRUE;
}

} // namespace common
