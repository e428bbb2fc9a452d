/*
 * Offers file and folder helpers on top of the Win32 calls. Those meant for long paths first
 * convert the path with LongPathForm and fail with ERROR_BAD_PATHNAME when that yields nothing;
 * the move and copy helpers share this step through WithLongPaths. The folder attribute tests,
 * directory creation, recycling and the emptying of a folder use the path as given.
 */
#include "common/files/CZPFileUtil.h"

#include "common/files/FileFinder.h"
#include "files/LongPathForm.h"

#include "shellfileop.h"
#include "strsafe.h"
#include "synchapi.h"
#include "winstring.h"

#include <vector>

namespace common {

namespace {

constexpr DWORD kShortPathBuffer = MAX_PATH;
constexpr size_t kLongPrefixLength = 4; // "\\?\"
// FOF_ALLOWUNDO is what sends the item to the recycle bin; without it the shell would delete for
// good.
constexpr FILEOP_FLAGS kRecycleFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT;

bool IsSeparator(WCHAR c)
{
    return c == u'\\' || c == u'/';
}

// Runs `call` on the long forms of both paths; a relative path is refused.
template <class Call> BOOL WithLongPaths(LPCWSTR source, LPCWSTR target, Call call)
{
    CString longSource, longTarget;
    if (!CZPFileUtil::ToLongPath(source, longSource) || !CZPFileUtil::ToLongPath(target, longTarget)) {
        SetLastError(ERROR_BAD_PATHNAME);
        return FALSE;
    }
    return call(longSource.GetString(), longTarget.GetString());
}

DWORD PlainAttributes(LPCWSTR path)
{
    // A null path is treated like a missing one, so the folder tests below answer FALSE for it.
    return path ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
}

bool IsExistingFolder(DWORD attributes)
{
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
    // look like a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

BOOL CZPFileUtil::ToLongPath(LPCWSTR path, CString& longPath)
{
    // A null path is converted as empty text. The result tells whether a long form exists, and
    // `longPath` is empty when it does not.
    longPath = LongPathForm(path ? path : u"");
    return longPath.IsEmpty() ? FALSE : TRUE;
}

BOOL CZPFileUtil::LongPathExists(LPCWSTR path)
{
    CString longPath;
    if (!ToLongPath(path, longPath)) {
        SetLastError(ERROR_BAD_PATHNAME);
        return FALSE;
    }
    WIN32_FILE_ATTRIBUTE_DATA data {};
    return GetFileAttributesExW(longPath, GetFileExInfoStandard, &data) ? TRUE : FALSE;
}

DWORD CZPFileUtil::GetLongPathAttributes(LPCWSTR path)
{
    CString longPath;
    if (!ToLongPath(path, longPath)) {
        SetLastError(ERROR_BAD_PATHNAME);
        return INVALID_FILE_ATTRIBUTES;
    }
    return GetFileAttributesW(longPath);
}

BOOL CZPFileUtil::IsDirectoryPath(LPCWSTR path)
{
    return IsExistingFolder(PlainAttributes(path)) ? TRUE : FALSE;
}

BOOL CZPFileUtil::IsDriveRoot(LPCWSTR path)
{
    // Only the form "C:\" counts: "C:" is too short and "C:/" has the wrong separator.
    return path && wcslen(path) == 3 && path[1] == u':' && path[2] == u'\\';
}

// Windows reports drive roots as hidden and system, so they are left out here and in
// IsHiddenFolder; otherwise an ordinary drive would be taken for a special folder.
BOOL CZPFileUtil::IsSystemFolder(LPCWSTR path)
{
    const DWORD attributes = PlainAttributes(path);
    return IsExistingFolder(attributes) && (attributes & FILE_ATTRIBUTE_SYSTEM) && !IsDriveRoot(path);
}

BOOL CZPFileUtil::IsHiddenFolder(LPCWSTR path)
{
    const DWORD attributes = PlainAttributes(path);
    return IsExistingFolder(attributes) && (attributes & FILE_ATTRIBUTE_HIDDEN) && !IsDriveRoot(path);
}

BOOL CZPFileUtil::IsReadOnlyFolder(LPCWSTR path)
{
    const DWORD attributes = PlainAttributes(path);
    return IsExistingFolder(attributes) && (attributes & FILE_ATTRIBUTE_READONLY);
}

BOOL CZPFileUtil::CreateDirectoryRecursive(LPCWSTR path)
{
    if (!path)
        return FALSE;
    const std::u16string text(path);
    // The levels start after the first separator, so a drive or the root is never created.
    size_t first = 0;
    while (first < text.size() && !IsSeparator(text[first]))
        ++first;
    // Each later separator ends one parent level: for "C:\a\b" the loop creates "C:\a", and the
    // call after it creates the full path.
    for (size_t n = first + 1; n < text.size(); ++n) {
        if (!IsSeparator(text[n]))
            continue;
        const std::u16string level = text.substr(0, n);
        // A level that already exists is the normal case and does not stop the walk.
        if (!CreateDirectoryW(level.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return FALSE;
    }
    if (CreateDirectoryW(path, nullptr))
        return TRUE;
    return GetLastError() == ERROR_ALREADY_EXISTS ? TRUE : FALSE;
}

BOOL CZPFileUtil::DeleteToRecycleBin(LPCWSTR path)
{
    if (!path)
        return FALSE;
    // The shell takes a list of names ended by an empty one.
    const size_t length = wcslen(path);
    std::vector<WCHAR> names(length + 2, u'\0');
    std::copy(path, path + length, names.begin());

    SHFILEOPSTRUCTW operation {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = names.data();
    operation.fFlags = kRecycleFlags;
    return SHFileOperationW(&operation) == 0 ? TRUE : FALSE;
}

BOOL CZPFileUtil::MoveLongPath(LPCWSTR source, LPCWSTR target)
{
    // Neither replacing nor copying is allowed here, so the move fails if the target exists or if
    // a file would have to change volumes. Write-through delays the return until the move has
    // reached the disk.
    return WithLongPaths(
        source, target, [](LPCWSTR from, LPCWSTR to) { return MoveFileExW(from, to, MOVEFILE_WRITE_THROUGH); });
}

BOOL CZPFileUtil::MoveReplaceLongPath(LPCWSTR source, LPCWSTR target)
{
    return WithLongPaths(source, target, [](LPCWSTR from, LPCWSTR to) {
        // Unlike MoveLongPath, this replaces an existing file and may fall back to copy and delete
        // when the target is on another volume.
        return MoveFileExW(from, to, MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING);
    });
}

BOOL CZPFileUtil::CopyLongPath(LPCWSTR source, LPCWSTR target)
{
    // FALSE for the last argument lets an existing target be overwritten.
    return WithLongPaths(source, target, [](LPCWSTR from, LPCWSTR to) { return CopyFileW(from, to, FALSE); });
}

BOOL CZPFileUtil::CopyLongPathEx(
    LPCWSTR source, LPCWSTR target, LPPROGRESS_ROUTINE progress, LPVOID data, LPBOOL cancel, DWORD copyFlags)
{
    return WithLongPaths(source, target,
        [&](LPCWSTR from, LPCWSTR to) { return CopyFileExW(from, to, progress, data, cancel, copyFlags); });
}

// Returns 0 on failure. Network paths are passed through unchanged, and a relative path is refused
// although its text is still copied to `output`. After a failed lookup `output` receives the
// original path, except for the ShortText kind, where it is left untouched. The result of a lookup
// counts the long-path prefix that is stripped from `output`, so it can be 4 more than the text's
// length.
DWORD CZPFileUtil::GetShortPathOfLongPath(LPCWSTR path, LPWSTR output, DWORD capacity)
{
    if (!path || !output || capacity == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const LongPathKind kind = ClassifyLongPath(path);
    if (kind == LongPathKind::Network) {
        StringCchCopyW(output, capacity, path);
        return static_cast<DWORD>(wcslen(output));
    }
    if (kind == LongPathKind::Relative) {
        StringCchCopyW(output, capacity, path);
        SetLastError(ERROR_BAD_PATHNAME);
        return 0;
    }

    const std::u16string longPath = LongPathForm(path);
    std::vector<WCHAR> work(kShortPathBuffer);
    DWORD result = GetShortPathNameW(longPath.c_str(), work.data(), static_cast<DWORD>(work.size()));
    // On success the call returns the length without the terminator, and for a small buffer the
    // size it needs, so a result of 300 against 260 characters means a second try with 301.
    if (result >= work.size()) {
        // Long names are common here; ask again with the size the system wants.
        work.resize(result + 1);
        result = GetShortPathNameW(longPath.c_str(), work.data(), static_cast<DWORD>(work.size()));
        if (result >= work.size())
            result = 0;
    }
    if (result != 0) {
        const WCHAR* shortName = work.data();
        // The caller gets the plain form: "\\?\C:\DIR~1" becomes "C:\DIR~1".
        if (result >= kLongPrefixLength && wcsncmp(shortName, u"\\\\?\\", kLongPrefixLength) == 0)
            shortName += kLongPrefixLength;
        StringCchCopyW(output, capacity, shortName);
    } else if (kind != LongPathKind::ShortText) {
        StringCchCopyW(output, capacity, path);
    }
    return result;
}

// Blocks the calling thread until the file can be opened for reading or the attempts run out. Only
// access-denied and sharing errors are retried; any other error, such as a missing file, ends the
// wait at once. With 3 attempts there are at most 3 opens and 2 pauses.
BOOL CZPFileUtil::WaitForFileAccess(LPCWSTR path, DWORD pauseMs, DWORD attempts)
{
    if (!path)
        return FALSE;
    if (ClassifyLongPath(path) == LongPathKind::Relative) {
        SetLastError(ERROR_BAD_PATHNAME);
        return FALSE;
    }
    std::vector<WCHAR> shortName(kShortPathBuffer);
    const DWORD shortLength = GetShortPathOfLongPath(path, shortName.data(), static_cast<DWORD>(shortName.size()));
    // Without a short name, or with one cut to the buffer, the path itself is opened.
    const bool useShort = shortLength != 0 && wcslen(shortName.data()) + 1 < shortName.size();
    // A text of 259 characters fills the 260-character buffer and might have been cut, so it is
    // not used; 258 still passes.
    const LPCWSTR name = useShort ? shortName.data() : path;

    // Zero attempts would wait for ever on a file someone keeps open; try once instead.
    const DWORD limit = attempts == 0 ? 1 : attempts;
    for (DWORD attempt = 1;; ++attempt) {
        // Sharing only reads makes the open fail while another process has the file open for
        // writing.
        HANDLE file
            = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            // This is only a probe: the handle is closed at once, so the caller's own open can
            // still fail later.
            CloseHandle(file);
            return TRUE;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)
            return FALSE;
        if (attempt >= limit)
            return FALSE;
        Sleep(pauseMs);
    }
}

// Deletes the files found directly in the folder and leaves subfolders alone. One failed deletion
// makes the result FALSE but does not stop the rest. If the search finds nothing to start with,
// the result is TRUE.
BOOL CZPFileUtil::DeleteFilesInFolder(LPCWSTR folder)
{
    BOOL result = TRUE;
    FileFinder finder;
    if (!FileFinderFirst(&finder, folder))
        return result;
    do {
        // In a do-while loop `continue` jumps to the condition, so FileFinderNext still advances
        // past a skipped entry.
        if (FileFinderIsDirectory(&finder) || FileFinderIsDots(&finder))
            continue;
        CString name(folder);
        name += u"\\";
        name += FileFinderGetName(&finder);
        if (!DeleteFileW(name))
            result = FALSE;
    } while (FileFinderNext(&finder));
    FileFinderClose(&finder);
    return result;
}

// Returns 0 both for an empty file and when the size cannot be read.
ULONGLONG CZPFileUtil::GetLongPathFileSize(LPCWSTR path)
{
    CString longPath;
    if (!ToLongPath(path, longPath)) {
        SetLastError(ERROR_BAD_PATHNAME);
        return 0;
    }
    WIN32_FILE_ATTRIBUTE_DATA data {};
    if (!GetFileAttributesExW(longPath, GetFileExInfoStandard, &data))
        return 0;
    // The high half is widened before the shift, because a 32-bit value cannot be shifted by 32.
    // High 1 and low 5 give 4294967301.
    return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) + data.nFileSizeLow;
}

// Brings a path into one spelling for comparison: "C:\a\b\" becomes "C:/a/b". A lone "/" is kept,
// and letter case is not changed.
std::u16string CZPFileUtil::ComparableFolderPath(std::u16string path)
{
    for (char16_t& c : path)
        if (c == u'\\')
            c = u'/';
    while (path.size() > 1 && path.back() == u'/')
        path.pop_back();
    return path;
}

BOOL CZPFileUtil::IsEmptyFile(LPCWSTR path)
{
    // An unreadable size also arrives as 0, so TRUE does not prove that the file exists.
    return GetLongPathFileSize(path) == 0 ? TRUE : FALSE;
}

} // namespace common
