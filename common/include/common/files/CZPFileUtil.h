#pragma once

// File-system operations on long paths. Most of them hand the system the long-path form of
// the path, so names beyond 260 characters work; the attribute tests use the plain path.
// Every operation is class-wide; failures leave the system's last error for the caller.
//
// Accepted path forms: a drive path ("X:\..."), a short text of at most two characters
// ("X:"), a network path ("\\server\share\...") and a rooted path ("/home/..."). A relative
// path has no long form: operations that need one refuse it with ERROR_BAD_PATHNAME.

#include "atlstr.h"
#include "fileapi.h"
#include "wintypes.h"

#include <string>

namespace common {

class CZPFileUtil {
public:
    virtual ~CZPFileUtil() = default;

    // Writes the long-path form; FALSE with an empty output for a relative path.
    static BOOL ToLongPath(LPCWSTR path, CString& longPath);

    static BOOL LongPathExists(LPCWSTR path);
    static DWORD GetLongPathAttributes(LPCWSTR path);
    static BOOL IsDirectoryPath(LPCWSTR path);
    static BOOL IsDriveRoot(LPCWSTR path);
    static BOOL IsSystemFolder(LPCWSTR path);
    static BOOL IsHiddenFolder(LPCWSTR path);
    static BOOL IsReadOnlyFolder(LPCWSTR path);
    static BOOL CreateDirectoryRecursive(LPCWSTR path);
    static BOOL DeleteToRecycleBin(LPCWSTR path);
    static BOOL MoveLongPath(LPCWSTR source, LPCWSTR target);
    static BOOL MoveReplaceLongPath(LPCWSTR source, LPCWSTR target);
    static BOOL CopyLongPath(LPCWSTR source, LPCWSTR target);
    static BOOL CopyLongPathEx(
        LPCWSTR source, LPCWSTR target, LPPROGRESS_ROUTINE progress, LPVOID data, LPBOOL cancel, DWORD copyFlags);
    static DWORD GetShortPathOfLongPath(LPCWSTR path, LPWSTR output, DWORD capacity);
    // Tries `attempts` times (at least once) while the file is locked by someone else.
    static BOOL WaitForFileAccess(LPCWSTR path, DWORD pauseMs, DWORD attempts);
    static BOOL DeleteFilesInFolder(LPCWSTR folder);
    static ULONGLONG GetLongPathFileSize(LPCWSTR path);
    static BOOL IsEmptyFile(LPCWSTR path);
    // A path as folders are compared: '/' for either separator, no separator at the end.
    static std::u16string ComparableFolderPath(std::u16string path);
};

} // namespace common
