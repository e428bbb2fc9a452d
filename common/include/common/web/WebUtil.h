#pragma once

// Login cookie and web helpers of the portal login and the web launcher.

#include "wintypes.h"

#include <string>

namespace common {

// Copies the first "name=value" field of `cookies` (fields split at '&' and ';') whose name
// part contains `name` into `buffer`, without leading blanks and cut to `capacity` characters.
// FALSE, with the buffer untouched, when no field matches.
BOOL FindCookieField(LPCWSTR name, LPCWSTR cookies, LPWSTR buffer, int capacity);

// Hands the login cookies ("qid…" names, except "qid_sid" and "zvid_ssl") of a portal cookie
// text to the internet cookie store for the portal's home address. The result of the last
// cookie set; FALSE when none was.
BOOL SetPortalLoginCookies(LPCWSTR cookies);

// The address the login cookies are stored for; a setting of the account services.
std::u16string GetPortalHomeUrl();
void SetPortalHomeUrl(LPCWSTR url);

// Returns the token at `cursor` and moves `cursor` past the next `delimiter` (matched without
// case), ending the token there with a NUL; at the end of the text the cursor rests on its NUL.
LPWSTR SplitNextToken(LPWSTR& cursor, LPCWSTR delimiter);

// Removes leading and trailing white space in place.
void TrimSpaces(LPWSTR text);

// 0 when the first `count` characters of both texts (fewer where a text ends) are equal for
// the user's locale ignoring case; non-zero otherwise.
int CompareNoCaseN(LPCWSTR a, LPCWSTR b, int count);

// Opens the page in the browser: the one named by "ProgramFilesDir" + "Internet Explorer"
// when present, else the user's default browser. Always TRUE.
BOOL OpenInInternetExplorer(LPCWSTR url, int showCommand);

// Asks whether data is available on a request, again while the answer is ERROR_IO_PENDING
// (1025 attempts at most). TRUE at the first success.
BOOL WaitInternetDataAvailable(HINTERNET request);

// Throw the thread's last Win32 error code when the handle is null or the result FALSE. The
// code itself is the exception (callers around the WinINet calls `catch (DWORD)`), the one
// place an error code is thrown bare; code of our own returns its errors instead.
void ThrowLastErrorIfNull(const void* handle);
void ThrowLastErrorIfFalse(BOOL result);

} // namespace common
