/*
 * Creates folder chains and deletes folder trees or the files in them. Both delete functions first
 * normalize the path with FolderOf and stop at IsRefused, before anything on disk is touched.
 * DeleteFolderTree and DeleteContents then call each other down the tree, while DeleteFilesBelow
 * recurses by itself and leaves the folders standing. Symbolic links are checked before
 * descending, so that files outside the tree are not reached through them.
 */
#include "common/files/FolderTree.h"

#include "common/text/StringUtil.h"

#include "fileapi.h"
#include "shlwapi.h"
#include "synchapi.h"
#include "winstring.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace common {

namespace {

constexpr size_t kShortestDeletablePath = 5;
constexpr int kDeleteAttempts = 7;
constexpr DWORD kDeleteRetryDelayMs = 500;

bool IsSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

// The folder named by `path`, without a trailing "*.*" pattern or separators.
std::u16string FolderOf(LPCWSTR path)
{
    std::u16string folder = path ? path : u"";
    if (folder.size() >= 4 && folder.compare(folder.size() - 3, 3, u"*.*") == 0
        && IsSeparator(folder[folder.size() - 4]))
        folder.resize(folder.size() - 4);
    // The size test keeps a lone "/" from shrinking to an empty string.
    while (folder.size() > 1 && IsSeparator(folder.back()))
        folder.pop_back();
    return folder;
}

// Too short to be anything but a drive or a root, or nothing but separators.
bool IsRefused(LPCWSTR path, const std::u16string& folder)
{
    // Both lengths count, as the pattern can hide a short folder: "C:\*.*" has six characters, but
    // its folder "C:" has two.
    if (!path || wcslen(path) < kShortestDeletablePath || folder.size() < kShortestDeletablePath)
        return true;
    for (char16_t c : folder) {
        // One other character is enough to pass; "../.." has none and is refused.
        if (!IsSeparator(c) && c != u'.')
            return false;
    }
    return true;
}

std::u16string Join(const std::u16string& folder, const char16_t* name)
{
    // A backslash is used just when the folder has backslashes and no slash, so the joined path
    // keeps the caller's style.
    char16_t separator
        = folder.find(u'/') == std::u16string::npos && folder.find(u'\\') != std::u16string::npos ? u'\\' : u'/';
    return folder + separator + name;
}

bool IsSymbolicLink(const std::u16string& path)
{
    std::error_code error;
    // symlink_status looks at the link itself instead of following it. A path that can't be
    // examined counts as no link.
    return std::filesystem::is_symlink(std::filesystem::symlink_status(win32::NativePath(path), error));
}

bool RemoveLink(const std::u16string& path)
{
    std::error_code error;
    return std::filesystem::remove(win32::NativePath(path), error);
}

// A file another handle holds without delete sharing may be let go soon: retry a few times.
bool DeleteWithRetries(const std::u16string& path)
{
    for (int attempt = 1;; ++attempt) {
        if (DeleteFileW(path.c_str()))
            return true;
        // Other errors won't pass with waiting, so they end the loop at once. Seven attempts have
        // six pauses of 500 ms between them, about 3 seconds for a file that stays held.
        if (GetLastError() != ERROR_SHARING_VIOLATION || attempt == kDeleteAttempts)
            return false;
        Sleep(kDeleteRetryDelayMs);
    }
}

bool IsDotName(const WCHAR* name)
{
    return name[0] == u'.';
}

template <class Visit> bool ForEachEntry(const std::u16string& folder, Visit visit)
{
    WIN32_FIND_DATAW data {};
    HANDLE find = FindFirstFileW(Join(folder, u"*.*").c_str(), &data);
    // False means the listing could not be started; what the visitor did with the entries is not
    // reported.
    if (find == INVALID_HANDLE_VALUE)
        return false;
    do {
        visit(data);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return true;
}

bool DeleteContents(const std::u16string& folder)
{
    return ForEachEntry(folder, [&](const WIN32_FIND_DATAW& data) {
        std::u16string entry = Join(folder, data.cFileName);
        if (IsSymbolicLink(entry)) {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsDotName(data.cFileName))
                RemoveLink(entry);
            return;
        }
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!IsDotName(data.cFileName))
                DeleteFolderTree(entry.c_str());
            return;
        }
        // DeleteFileW refuses a read-only file with an error that DeleteWithRetries does not
        // retry, so the attribute is cleared first.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
            SetFileAttributesW(entry.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteWithRetries(entry);
    });
}

bool DeleteFilesBelow(const std::u16string& folder, LPCWSTR keepName)
{
    return ForEachEntry(folder, [&](const WIN32_FIND_DATAW& data) {
        std::u16string entry = Join(folder, data.cFileName);
        bool link = IsSymbolicLink(entry);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!link && !IsDotName(data.cFileName))
                DeleteFilesBelow(entry, keepName);
            // A directory entry that is a link is neither entered nor removed.
            return;
        }
        // The kept name is compared without regard to case and applies at every level of the
        // recursion; a null name keeps nothing.
        if (keepName && _wcsicmp(data.cFileName, keepName) == 0)
            return;
        if (link)
            RemoveLink(entry);
        else
            DeleteWithRetries(entry);
    });
}

} // namespace

BOOL CreateFolderTree(LPCWSTR path)
{
    if (!path || !*path)
        return FALSE;
    // An existing plain file gives FALSE here, since no folder can be made in its place.
    if (PathFileExistsW(path))
        return PathIsDirectoryW(path);
    if (CreateDirectoryW(path, nullptr))
        return TRUE;
    // Go up only while there is something above; a root or a bare name ends the climb.
    std::u16string parent = GetParentFolderPath(path);
    if (parent.empty() || parent == path)
        return FALSE;
    // The result is not needed, because the next call shows whether the parent is there. With just
    // "/a" present, "/a/b/c" climbs once, makes "/a/b" and then "c". The final directory test
    // accepts a folder that someone else made in the meantime.
    CreateFolderTree(parent.c_str());
    return CreateDirectoryW(path, nullptr) || PathIsDirectoryW(path);
}

BOOL CreateFolderOrTrim(LPWSTR path)
{
    if (!path)
        return FALSE;
    if (CreateDirectoryW(path, nullptr))
        return TRUE;
    // The caller's buffer is cut to the parent folder, also when creation failed because the
    // folder exists. TRUE therefore does not prove that a folder was created.
    return PathRemoveFileSpecW(path);
}

BOOL DeleteFolderTree(LPCWSTR path)
{
    std::u16string folder = FolderOf(path);
    if (IsRefused(path, folder))
        return FALSE;
    // A link given as the tree itself goes as a link; its target is not ours to empty.
    if (IsSymbolicLink(folder))
        return RemoveLink(folder);
    if (!DeleteContents(folder))
        return FALSE;
    // Failures on single entries are not passed up; they show here, because a folder that still
    // has entries can't be removed.
    return RemoveDirectoryW(folder.c_str());
}

BOOL DeleteFilesExcept(LPCWSTR path, LPCWSTR keepName)
{
    std::u16string folder = FolderOf(path);
    if (IsRefused(path, folder) || IsSymbolicLink(folder))
        return FALSE;
    return DeleteFilesBelow(folder, keepName);
}

} // namespace common
