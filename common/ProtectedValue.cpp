/*
 * Both calls ignore their arguments and report failure at once.
 */
#include "ProtectedValue.h"

BOOL WriteProtectedValue(HKEY, LPCWSTR, LPCWSTR, LPCWSTR, LPCSTR)
{
    return FALSE;
}

BOOL ReadProtectedValue(HKEY, LPCWSTR, LPCWSTR, LPCWSTR, LPSTR, DWORD*, DWORD*)
{
    return FALSE;
}
