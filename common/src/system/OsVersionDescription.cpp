/*
 * Turns a Windows version record into a known code, a display name and a version text. The record
 * is compared with an ordered table, and the first row that fits supplies the code and the name.
 * The version text comes from the raw numbers, whether or not a row fitted. One entry point asks
 * the system for the record and passes it to the other, which works on whatever record it is
 * given.
 */
#include "system/OsVersionDescription.h"

#include "strsafe.h"

#include <iterator>

namespace common {

namespace {

enum class Match {
    AnyVersion,
    Exact,
    ExactWithServicePackA, // second character of the service-pack text is "A"
    // Ignores the minor number: with major 4 it takes in 3.51 as well as 4.0.
    MajorAtMost,
};

struct VersionRow {
    DWORD platform;
    Match match;
    DWORD major;
    DWORD minor;
    LONG code;
    const char16_t* name;
};

// First matching row wins.
constexpr VersionRow kVersions[] = {
    { VER_PLATFORM_WIN32s, Match::AnyVersion, 0, 0, 0, u"Ms Windows" },
    { VER_PLATFORM_WIN32_WINDOWS, Match::Exact, 4, 0, kOsWin95, u"Ms Windows 95" },
    { VER_PLATFORM_WIN32_WINDOWS, Match::ExactWithServicePackA, 4, 10, kOsWin98SE, u"Ms Windows 98 SE" },
    { VER_PLATFORM_WIN32_WINDOWS, Match::Exact, 4, 10, kOsWin98, u"Ms Windows 98" },
    { VER_PLATFORM_WIN32_WINDOWS, Match::AnyVersion, 0, 0, kOsWinME, u"Ms Windows ME" },
    { VER_PLATFORM_WIN32_NT, Match::Exact, 6, 0, kOsVista, u"Ms Windows Vista" },
    { VER_PLATFORM_WIN32_NT, Match::Exact, 5, 2, kOsWin2000Or2003, u"Ms Windows 2003" },
    { VER_PLATFORM_WIN32_NT, Match::Exact, 5, 1, kOsWinXP, u"Ms Windows XP" },
    { VER_PLATFORM_WIN32_NT, Match::Exact, 5, 0, kOsWin2000Or2003, u"Ms Windows 2000" },
    { VER_PLATFORM_WIN32_NT, Match::MajorAtMost, 4, 0, kOsWinNT, u"Ms Windows NT" },
};

bool Matches(const VersionRow& row, const OSVERSIONINFOEXW& v)
{
    // Version numbers repeat across platforms (4.0 is both Windows 95 and NT 4), so the platform
    // has to agree before the numbers mean anything.
    if (row.platform != v.dwPlatformId)
        return false;
    switch (row.match) {
    case Match::AnyVersion: return true;
    case Match::Exact: return v.dwMajorVersion == row.major && v.dwMinorVersion == row.minor;
    case Match::ExactWithServicePackA:
        // The first character is tested so that an empty service-pack text never matches on what
        // lies behind its terminator.
        return v.dwMajorVersion == row.major && v.dwMinorVersion == row.minor && v.szCSDVersion[0] != 0
            && v.szCSDVersion[1] == u'A';
    case Match::MajorAtMost: return v.dwMajorVersion <= row.major;
    }
    return false;
}

} // namespace

bool DescribeOsVersionFrom(const OSVERSIONINFOEXW& version, OsVersionDescription* description)
{
    if (!description)
        return false;
    *description = {};
    for (const VersionRow& row : kVersions) {
        if (Matches(row, version)) {
            description->osCode = row.code;
            StringCchCopyW(description->osName, std::size(description->osName), row.name);
            break;
        }
    }
    StringCchPrintfW(description->versionText, std::size(description->versionText), u" (%d.%d.%d.%d)",
        static_cast<int>(version.dwPlatformId), static_cast<int>(version.dwMajorVersion),
        static_cast<int>(version.dwMinorVersion), static_cast<int>(version.dwBuildNumber));
    return true;
}

bool DescribeOsVersion(OsVersionDescription* description)
{
    if (!description)
        return false;
    OSVERSIONINFOEXW version {};
    // GetVersionExW tells the plain record from the extended one by this size, so it must be set
    // before the call.
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&version));
    return DescribeOsVersionFrom(version, description);
}

} // namespace common
