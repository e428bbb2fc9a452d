#pragma once

// Path helpers of the shell's light-weight utility library. Both "\" and "/" separate
// components; there are no drive letters, so a root is a leading separator. Buffers are
// MAX_PATH characters unless a call says otherwise.

#include "wintypes.h"

#include <string_view>

// TRUE when a file or folder exists at the path.
BOOL PathFileExistsW(LPCWSTR path);
// FILE_ATTRIBUTE_DIRECTORY when the path names a folder, else FALSE.
BOOL PathIsDirectoryW(LPCWSTR path);
// The file-name part: the text after the last separator (the whole text when there is none).
LPWSTR PathFindFileNameW(LPCWSTR path);
// The last "." of the file-name part with what follows, or the terminator when the name has no
// extension (a name that is only a leading dot, ".profile", counts as an extension as on Windows).
LPWSTR PathFindExtensionW(LPCWSTR path);
// Joins `more` to `path` (a MAX_PATH buffer) with exactly one separator: the one the path
// already uses, "/" when it has none. FALSE, path unchanged, when the result would not fit.
BOOL PathAppendW(LPWSTR path, LPCWSTR more);
// Cuts the last component and its separator; a root keeps its separator ("/a" gives "/").
// TRUE when something was removed.
BOOL PathRemoveFileSpecW(LPWSTR path);
// Appends a separator unless the text already ends in one; the pointer to the new terminator,
// or null when it would not fit in MAX_PATH characters.
LPWSTR PathAddBackslashW(LPWSTR path);

// Hue, luminance and saturation on the 0..240 scale of the colour dialog. A grey has no hue;
// it answers 160.
void ColorRGBToHLS(COLORREF rgb, WORD* hue, WORD* luminance, WORD* saturation);
// The colour of a hue, luminance and saturation on the 0..240 scale (hue wraps around).
COLORREF ColorHLSToRGB(WORD hue, WORD luminance, WORD saturation);

// The file manager's name order: without case (units lowered as _wcsicmp lowers them), and
// where both names have a run of digits (0-9) at the same place, the runs compared as numbers
// of any length, so "IMG_9" comes before "IMG_10". Names that are equal so but differ come in
// a fixed order: fewer leading zeros first (at the first run where they differ), then by code
// unit with case. -1, 0 or 1; 0 only for equal names. A null name is an empty one.
int StrCmpLogicalW(LPCWSTR a, LPCWSTR b);

namespace win32 {

// StrCmpLogicalW's order of two names already lowered by ToLowerChar, without its last step:
// 0 for names equal but for case, which the caller then orders by their own units.
int CompareLogicalFolded(std::u16string_view a, std::u16string_view b);

} // namespace win32
