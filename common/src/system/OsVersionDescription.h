#pragma once

// Names the running Windows version from the version record the system reports.

#include "sysinfoapi.h"
#include "wintypes.h"

namespace common {

struct OsVersionDescription {
    static constexpr size_t kTextLength = 20;

    LONG osCode; // 0 when the version is not one we know by name
    WCHAR osName[kTextLength]; // empty when the version is not one we know by name
    WCHAR versionText[kTextLength]; // " (platform.major.minor.build)"
};

// Known codes; Windows 2000 and Server 2003 share one. Only kOsVista changes behaviour.
constexpr LONG kOsWin95 = 1;
constexpr LONG kOsWin98 = 2;
constexpr LONG kOsWin98SE = 3;
constexpr LONG kOsWinME = 4;
constexpr LONG kOsWinNT = 5;
constexpr LONG kOsWin2000Or2003 = 6;
constexpr LONG kOsWinXP = 7;
constexpr LONG kOsVista = 9;

// false only when no record is given.
bool DescribeOsVersion(OsVersionDescription* description);
bool DescribeOsVersionFrom(const OSVERSIONINFOEXW& version, OsVersionDescription* description);

} // namespace common
