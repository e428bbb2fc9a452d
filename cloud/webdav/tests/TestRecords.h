/*
 * Turns calendar fields into a FILETIME by way of SYSTEMTIME, with no zone shift and milliseconds
 * left at zero, so tests can write times as plain dates.
 */
#pragma once

#include "wintime.h"

namespace webdav::test {

inline FILETIME MakeFileTime(int year, int month, int day, int hour, int minute, int second)
{
    SYSTEMTIME st {};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    FILETIME ft {};
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

} // namespace webdav::test
