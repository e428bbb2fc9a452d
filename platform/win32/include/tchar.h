/*
 * Maps generic-text names onto wide functions by plain token replacement, with no narrow branch,
 * so code using them handles 16-bit units whatever build macros are set.
 */
#pragma once

// The C runtime's _t names. TCHAR is WCHAR, so each is the wide function of winstring.h
// or wformat.h.

#include "winstring.h"

#define _tcslen wcslen
#define _tcsnlen wcsnlen
#define _tcscpy_s wcscpy_s
#define _tcsncpy_s wcsncpy_s
#define _tcsncpy wcsncpy
#define _tcscat_s wcscat_s
#define _tcsncat_s wcsncat_s
#define _tcschr wcschr
#define _tcsrchr wcsrchr
#define _tcsstr wcsstr
#define _tcspbrk wcspbrk
#define _tcsspn wcsspn
#define _tcscspn wcscspn
#define _tcstok_s wcstok_s
#define _tcsdup _wcsdup
#define _tcscmp wcscmp
#define _tcsncmp wcsncmp
#define _tcsicmp _wcsicmp
#define _tcsnicmp _wcsnicmp
#define _tcslwr_s _wcslwr_s
#define _tcsupr_s _wcsupr_s
#define _tcslwr _wcslwr
#define _tcsupr _wcsupr
#define _totlower towlower
#define _totupper towupper
#define _istspace iswspace
#define _istdigit iswdigit
#define _istxdigit iswxdigit
#define _istalpha iswalpha
#define _istalnum iswalnum
#define _istupper iswupper
#define _istlower iswlower
#define _ttoi _wtoi
#define _ttol _wtol
#define _ttoi64 _wtoi64
// A second spelling of _ttoi, so both must keep naming the same function.
#define _tstoi _wtoi
#define _tstol _wtol
#define _tstoi64 _wtoi64
#define _ttof _wtof
#define _tstof _wtof
#define _tcstol wcstol
#define _tcstoul wcstoul
#define _tcstoi64 _wcstoi64
#define _tcstoui64 _wcstoui64
#define _tcstod wcstod
#define _itot_s _itow_s
#define _ltot_s _ltow_s
#define _ultot_s _ultow_s
#define _i64tot_s _i64tow_s
#define _ui64tot_s _ui64tow_s
// With no parameter list, the macro also reaches the template overload that deduces the size:
// _stprintf_s(buffer, format) works on an array, while a pointer needs its size passed.
#define _stprintf_s swprintf_s
#define _vstprintf_s vswprintf_s
#define _sntprintf_s _snwprintf_s
#define _vsntprintf_s _vsnwprintf_s
// The terminator is not counted, so a result of 3 needs a buffer of 4 characters.
#define _sctprintf _scwprintf
#define _vsctprintf _vscwprintf

using _TCHAR = TCHAR;
