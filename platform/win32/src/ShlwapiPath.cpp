/*
 * Tests, splits and joins paths, taking both slash and backslash as separators. The tests ask the
 * file system through GetFileAttributesW; the rest work on the text alone. The finders return
 * pointers into the caller's string, and the editing functions change it in place, so a buffer
 * that may grow must hold MAX_PATH units.
 */
#include "shlwapi.h"

#include "fileapi.h"
#include "winstring.h"

namespace {

bool IsSeparator(WCHAR c)
{
    return c == u'\\' || c == u'/';
}

// The position after the last separator, or 0.
size_t FileNameStart(LPCWSTR path, size_t length)
{
    for (size_t i = length; i > 0; --i) {
        if (IsSeparator(path[i - 1]))
            return i;
    }
    return 0;
}

} // namespace

BOOL PathFileExistsW(LPCWSTR path)
{
    if (!path || !*path)
        return FALSE;
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

BOOL PathIsDirectoryW(LPCWSTR path)
{
    if (!path || !*path)
        return FALSE;
    DWORD attributes = GetFileAttributesW(path);
    // The failure value has every bit set, so it would pass the directory test below.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    // This is the attribute bit itself, so a directory yields a non-zero value other than TRUE.
    return attributes & FILE_ATTRIBUTE_DIRECTORY;
}

LPWSTR PathFindFileNameW(LPCWSTR path)
{
    if (!path)
        return nullptr;
    size_t length = wcslen(path);
    // A trailing separator belongs to the last component ("a/b/" names "b/").
    size_t end = length;
    while (end > 1 && IsSeparator(path[end - 1]))
        --end;
    return const_cast<LPWSTR>(path + FileNameStart(path, end));
}

LPWSTR PathFindExtensionW(LPCWSTR path)
{
    if (!path)
        return nullptr;
    size_t length = wcslen(path);
    size_t start = FileNameStart(path, length);
    // Stopping at the last separator means "a.b/c" has no extension and yields the terminator, not
    // null.
    for (size_t i = length; i > start; --i) {
        if (path[i - 1] == u'.')
            return const_cast<LPWSTR>(path + i - 1);
    }
    return const_cast<LPWSTR>(path + length);
}

BOOL PathAppendW(LPWSTR path, LPCWSTR more)
{
    if (!path || !more)
        return FALSE;
    size_t length = wcslen(path);
    // Appending "/b" to "a" therefore gives "a/b", not a doubled separator or a new root.
    while (IsSeparator(*more))
        ++more;
    WCHAR separator = u'/';
    for (size_t i = 0; i < length; ++i) {
        if (IsSeparator(path[i])) {
            separator = path[i];
            break;
        }
    }
    bool needSeparator = length > 0 && !IsSeparator(path[length - 1]) && *more;
    size_t moreLength = wcslen(more);
    // Checked before any write, so a refusal leaves path as it was.
    if (length + (needSeparator ? 1 : 0) + moreLength + 1 > MAX_PATH)
        return FALSE;
    if (needSeparator)
        path[length++] = separator;
    for (size_t i = 0; i <= moreLength; ++i)
        path[length + i] = more[i];
    return TRUE;
}

BOOL PathRemoveFileSpecW(LPWSTR path)
{
    if (!path || !*path)
        return FALSE;
    size_t length = wcslen(path);
    size_t start = FileNameStart(path, length);
    if (start == 0) {
        path[0] = 0;
        return TRUE;
    }
    size_t cut = start - 1;
    // Keep the separator of a root, and drop doubled separators before the name.
    while (cut > 0 && IsSeparator(path[cut - 1]))
        --cut;
    // "/a" becomes "/", while a bare "/" stays as it is and returns FALSE.
    if (cut == 0)
        cut = 1;
    bool changed = cut < length;
    path[cut] = 0;
    return changed;
}

LPWSTR PathAddBackslashW(LPWSTR path)
{
    if (!path)
        return nullptr;
    size_t length = wcslen(path);
    // With or without an added separator, the result points at the terminator, where more text can
    // follow.
    if (length > 0 && IsSeparator(path[length - 1]))
        return path + length;
    if (length + 2 > MAX_PATH)
        return nullptr;
    WCHAR separator = u'/';
    for (size_t i = 0; i < length; ++i) {
        if (IsSeparator(path[i])) {
            separator = path[i];
            break;
        }
    }
    path[length] = separator;
    path[length + 1] = 0;
    return path + length + 1;
}
