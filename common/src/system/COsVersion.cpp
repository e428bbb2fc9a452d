/*
 * Turns the Windows version record into a small code and remembers it. The constructor already
 * asks for it; a code of 0 means unknown, so GetOsVersionCode asks again as long as it has nothing
 * better.
 */
#include "common/system/COsVersion.h"

#include "sysinfoapi.h"

namespace common {

namespace {

constexpr DWORD kPlatformWin32s = 0;
constexpr DWORD kPlatformWindows9x = 1;
constexpr DWORD kPlatformNt = 2;

struct NtVersion {
    DWORD major;
    DWORD minor;
    int code;
};

// NT versions by number; anything not listed from 5.0 upward is "newer" (11).
constexpr NtVersion kNtVersions[] = {
    { 7, 0, 11 },
    { 6, 0, 10 },
    { 5, 2, 7 },
    { 5, 1, 8 },
    { 5, 0, 7 },
};

} // namespace

int COsVersion::CodeFrom(const OSVERSIONINFOEXW& info)
{
    switch (info.dwPlatformId) {
    case kPlatformWin32s: return 1;
    case kPlatformWindows9x:
        if (info.dwMajorVersion == 4 && info.dwMinorVersion == 0)
            return 2;
        // For 4.10 the second character of the service pack text decides: " A" gives 4, other
        // texts give 3.
        if (info.dwMajorVersion == 4 && info.dwMinorVersion == 10)
            return info.szCSDVersion[1] == u'A' ? 4 : 3;
        return 5;
    case kPlatformNt:
        for (const NtVersion& v : kNtVersions) {
            if (info.dwMajorVersion == v.major && info.dwMinorVersion == v.minor)
                return v.code;
        }
        // Reached by unlisted versions: 4.0 gives 6, and 6.1 gives 11.
        return info.dwMajorVersion <= 4 ? 6 : 11;
    default: return 0;
    }
}

COsVersion::COsVersion()
{
    GetOsVersionCode();
}

int COsVersion::GetOsVersionCode()
{
    if (m_code == 0) {
        OSVERSIONINFOEXW info {};
        // GetVersionExW reads this size to learn which structure it was given, so it must be set
        // first.
        info.dwOSVersionInfoSize = sizeof info;
        if (GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)))
            m_code = CodeFrom(info);
    }
    return m_code;
}

} // namespace common
