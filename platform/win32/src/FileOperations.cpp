// Operations on names: attributes, folders, delete, move and copy.

#include "FileInternal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace win32;
using namespace win32::file;

namespace {

// Bytes moved by one ReadFile and WriteFile pair in CopyFileExW, and so also the most that is
// copied between two progress reports or looks at the cancel flag.
constexpr DWORD kCopyChunk = 1024 * 1024;

// Works on the text alone and ignores trailing slashes: "/a/b/" gives "/a", "/a" gives "/", and a
// bare "name" gives ".", the current folder. The trim stops at one character, so "/" is its own
// parent.
std::string ParentOf(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : trimmed.substr(0, slash);
}

// Best effort: a failed open or fsync is ignored and does not fail the move. It is used on folders
// too, where fsync makes added and removed names durable. O_NONBLOCK keeps the open from waiting
// when the path is a FIFO.
void SyncPath(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Limited to regular files, since the mode bits of a folder or a link do not decide here whether
// its name may be deleted or replaced.
bool IsReadOnlyFile(const struct stat& st)
{
    return S_ISREG(st.st_mode) && IsReadOnlyMode(st.st_mode, st.st_uid, st.st_gid);
}

LARGE_INTEGER Large(int64_t value)
{
    LARGE_INTEGER li;
    li.QuadPart = value;
    return li;
}

// Rename that fails with EEXIST instead of replacing, where the file system allows it.
int RenameNoReplace(const std::string& from, const std::string& to)
{
    // The kernel checks and renames in one step, so a target created in the meantime is not
    // overwritten.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL comes from a file system without RENAME_NOREPLACE, ENOSYS from a kernel without the
    // call. Only these two go on to the check by hand; another errno is left for MoveFileExW to
    // map.
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    struct stat st { };
    // lstat rather than stat, so a link whose target is gone still counts as a taken name. Setting
    // EEXIST makes both routes look the same to the caller.
    if (lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return rename(from.c_str(), to.c_str());
}

void FillAttributeData(const NodeInfo& info, WIN32_FILE_ATTRIBUTE_DATA& data)
{
    data.dwFileAttributes = info.attributes;
    data.ftCreationTime = info.creation;
    data.ftLastAccessTime = info.lastAccess;
    data.ftLastWriteTime = info.lastWrite;
    // The size is split into two 32-bit halves: 5 GiB is 0x140000000, stored as high 1 and low
    // 0x40000000.
    data.nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(info.size);
}

} // namespace

DWORD GetFileAttributesW(LPCWSTR fileName)
{
    const std::string path = NativePath(fileName);
    NodeInfo info;
    if (!QueryNode(path, info)) {
        // An empty path needs its own answer: ErrorForPath would take "." as its parent, find that
        // folder and report ERROR_FILE_NOT_FOUND.
        SetLastError(path.empty() ? ERROR_PATH_NOT_FOUND : ErrorForPath(errno, path));
        return INVALID_FILE_ATTRIBUTES;
    }
    return info.attributes;
}

BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS infoLevel, LPVOID fileInformation)
{
    if (infoLevel != GetFileExInfoStandard || !fileInformation)
        return FailWith(ERROR_INVALID_PARAMETER);
    const std::string path = NativePath(fileName);
    NodeInfo info;
    if (!QueryNode(path, info))
        return FailWith(path.empty() ? ERROR_PATH_NOT_FOUND : ErrorForPath(errno, path));
    FillAttributeData(info, *static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(fileInformation));
    return TRUE;
}

// Takes the native bytes of an entry name, not a Windows path. ErrorForPath is not used because it
// would look up the parent from the current directory instead of folderFd; the folder is already
// open, so ENOENT can simply mean a missing file.
BOOL win32::GetFileAttributesAt(int folderFd, const char* name, WIN32_FILE_ATTRIBUTE_DATA* data)
{
    if (!name || !*name || !data)
        return FailWith(ERROR_INVALID_PARAMETER);
    NodeInfo info;
    if (!QueryNodeAt(folderFd, name, info))
        return FailWith(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(errno));
    FillAttributeData(info, *data);
    return TRUE;
}

BOOL SetFileAttributesW(LPCWSTR fileName, DWORD fileAttributes)
{
    if (fileAttributes == INVALID_FILE_ATTRIBUTES)
        return FailWith(ERROR_INVALID_PARAMETER);
    const std::string path = NativePath(fileName);
    struct stat st { };
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return FailWith(path.empty() ? ERROR_PATH_NOT_FOUND : ErrorForPath(errno, path));
    // Only read-only has a counterpart: the write bits. Folders cannot be made read-only (on
    // Windows that flag does not stop new files in them), but clearing it makes them writable.
    mode_t mode = st.st_mode & 07777;
    // Judged for the calling user, as in the reported attribute. A file of the caller with mode
    // 0644 becomes 0444 when the flag is set, and clearing the flag adds the owner's write bit,
    // giving 0644 again.
    const bool readOnly = IsReadOnlyMode(st.st_mode, st.st_uid, st.st_gid);
    if ((fileAttributes & FILE_ATTRIBUTE_READONLY) && !S_ISDIR(st.st_mode))
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else if (!(fileAttributes & FILE_ATTRIBUTE_READONLY) && readOnly)
        mode |= S_IWUSR;
    // chmod is skipped when no bit changes, so a request that asks for the present state succeeds
    // even on a file the caller does not own.
    if (mode != (st.st_mode & 07777) && chmod(path.c_str(), mode) != 0)
        return FailWithErrno();
    return TRUE;
}

// The security attributes are ignored; the mode is 0777 less the umask of the process.
BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES)
{
    const std::string path = NativePath(pathName);
    if (path.empty())
        return FailWith(ERROR_PATH_NOT_FOUND);
    if (mkdir(path.c_str(), 0777) != 0) {
        if (errno == EEXIST)
            return FailWith(ERROR_ALREADY_EXISTS);
        // mkdir creates just the last component, so ENOENT means that a folder above it is
        // missing.
        return FailWith(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
    }
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR pathName)
{
    const std::string path = NativePath(pathName);
    if (path.empty())
        return FailWith(ERROR_PATH_NOT_FOUND);
    if (rmdir(path.c_str()) != 0) {
        // Saved at once, because the lstat below can overwrite errno.
        const int err = errno;
        // POSIX lets rmdir report a folder that still has entries with either code.
        if (err == ENOTEMPTY || err == EEXIST)
            return FailWith(ERROR_DIR_NOT_EMPTY);
        struct stat st { };
        // ENOTDIR has two causes. If lstat finds the name, the name itself is not a folder; if it
        // fails too, an earlier component is a file, as in "/a/file/x", and ErrorForPath maps the
        // code.
        if (err == ENOTDIR && lstat(path.c_str(), &st) == 0)
            return FailWith(ERROR_DIRECTORY);
        return FailWith(ErrorForPath(err, path));
    }
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR fileName)
{
    const std::string path = NativePath(fileName);
    struct stat st { };
    // lstat looks at the name itself, so a link is judged and removed as a link, even when its
    // target is gone.
    if (path.empty() || lstat(path.c_str(), &st) != 0)
        return FailWith(path.empty() ? ERROR_PATH_NOT_FOUND : ErrorForPath(errno, path));
    // As on Windows: folders and read-only files are not deleted, nor files held open
    // without delete sharing.
    if (S_ISDIR(st.st_mode) || IsReadOnlyFile(st))
        return FailWith(ERROR_ACCESS_DENIED);
    if (DeleteIsDenied(path))
        return FailWith(ERROR_SHARING_VIOLATION);
    if (unlink(path.c_str()) != 0)
        return FailWith(ErrorForPath(errno, path));
    return TRUE;
}

BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName)
{
    return MoveFileExW(existingFileName, newFileName, MOVEFILE_COPY_ALLOWED);
}

// Checks the source, then the target, then tries a rename; only when that fails with EXDEV does it
// fall back to copy and delete. The Windows sharing and read-only rules must be tested beforehand,
// because rename itself knows nothing of them.
BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags)
{
    // Moves at the next start (and deleting by a null target) have no counterpart here.
    if (!existingFileName || !newFileName || (flags & MOVEFILE_DELAY_UNTIL_REBOOT))
        return FailWith(ERROR_INVALID_PARAMETER);
    const std::string from = NativePath(existingFileName);
    const std::string to = NativePath(newFileName);
    struct stat src { };
    if (from.empty() || lstat(from.c_str(), &src) != 0)
        return FailWith(from.empty() ? ERROR_PATH_NOT_FOUND : ErrorForPath(errno, from));
    if (to.empty())
        return FailWith(ERROR_PATH_NOT_FOUND);
    // A move takes the old name away, so it needs the same delete sharing as DeleteFileW.
    if (DeleteIsDenied(from))
        return FailWith(ERROR_SHARING_VIOLATION);

    const bool replace = flags & MOVEFILE_REPLACE_EXISTING;
    struct stat dst { };
    const bool targetExists = lstat(to.c_str(), &dst) == 0;
    // Equal device and inode numbers mean that both names lead to one node, as when a file is
    // moved onto itself. That is not a conflict, so the checks on an existing target are skipped
    // and plain rename is used.
    const bool sameNode = targetExists && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino;
    if (targetExists && !sameNode) {
        if (!replace)
            return FailWith(ERROR_ALREADY_EXISTS);
        if (S_ISDIR(dst.st_mode) || IsReadOnlyFile(dst))
            return FailWith(ERROR_ACCESS_DENIED);
        if (DeleteIsDenied(to))
            return FailWith(ERROR_SHARING_VIOLATION);
    }

    const int rc = (replace || sameNode) ? rename(from.c_str(), to.c_str()) : RenameNoReplace(from, to);
    if (rc == 0) {
        // The old name vanishes from one folder and the new one appears in another, so both
        // folders are synced besides the moved node.
        if (flags & MOVEFILE_WRITE_THROUGH) {
            SyncPath(to);
            SyncPath(ParentOf(to));
            SyncPath(ParentOf(from));
        }
        return TRUE;
    }
    const int err = errno;
    switch (err) {
    case EEXIST: return FailWith(ERROR_ALREADY_EXISTS);
    case ENOTDIR:
    case EISDIR:
    // With a target present these codes mean that the kinds do not match, for example a folder
    // moved onto a file. Without one, ENOTDIR means that some component of a path is not a folder.
    case ENOTEMPTY: return FailWith(targetExists ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
    case ENOENT: return FailWith(ERROR_PATH_NOT_FOUND); // the source exists, so the target's folder is missing
    case EXDEV: break;
    default: return FailWith(ErrorFromErrno(err));
    }

    // Another file system: files may be copied and the source deleted; folders never move.
    if (!(flags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(src.st_mode))
        return FailWith(ERROR_NOT_SAME_DEVICE);
    // The copy can find a target that appeared after the check above. Its ERROR_FILE_EXISTS is
    // turned into ERROR_ALREADY_EXISTS, the code the rename route gives.
    if (!CopyFileExW(existingFileName, newFileName, nullptr, nullptr, nullptr, replace ? 0 : COPY_FILE_FAIL_IF_EXISTS))
        return FailWith(GetLastError() == ERROR_FILE_EXISTS ? ERROR_ALREADY_EXISTS : GetLastError());
    // The copy is synced before the source is unlinked, so that a crash between the two steps does
    // not leave the data in neither place.
    if (flags & MOVEFILE_WRITE_THROUGH) {
        SyncPath(to);
        SyncPath(ParentOf(to));
    }
    if (unlink(from.c_str()) != 0) {
        // Keep "moved" meaning one copy: take back the new one when the old one stays.
        const int unlinkErr = errno;
        unlink(to.c_str());
        return FailWith(ErrorForPath(unlinkErr, from));
    }
    if (flags & MOVEFILE_WRITE_THROUGH)
        SyncPath(ParentOf(from));
    return TRUE;
}

BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists)
{
    return CopyFileExW(
        existingFileName, newFileName, nullptr, nullptr, nullptr, failIfExists ? COPY_FILE_FAIL_IF_EXISTS : 0);
}

// Opens both files through CreateFileW, so its sharing rules apply, then copies in chunks with a
// report after each one. Cancelling, a refusing callback and an I/O error all end in abandon.
BOOL CopyFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, LPPROGRESS_ROUTINE progressRoutine, LPVOID data,
    LPBOOL cancel, DWORD copyFlags)
{
    if (!existingFileName || !newFileName)
        return FailWith(ERROR_INVALID_PARAMETER);
    HANDLE source = CreateFileW(existingFileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (source == INVALID_HANDLE_VALUE)
        return FALSE;
    LARGE_INTEGER total {};
    FILETIME lastWrite {};
    // Read before the target is opened, for the read-only step at the end. A failure here does not
    // stop the copy; that step is then skipped.
    const DWORD sourceAttributes = GetFileAttributesW(existingFileName);
    if (!GetFileSizeEx(source, &total) || !GetFileTime(source, nullptr, nullptr, &lastWrite)) {
        // Kept before CloseHandle, which may change the last error.
        const DWORD err = GetLastError();
        CloseHandle(source);
        return FailWith(err);
    }
    const DWORD disposition = (copyFlags & COPY_FILE_FAIL_IF_EXISTS) ? CREATE_NEW : CREATE_ALWAYS;
    HANDLE target = CreateFileW(newFileName, GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (target == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        CloseHandle(source);
        return FailWith(err);
    }

    // Any failure from here on leaves no partial target behind.
    auto abandon = [&](DWORD err) {
        // Both handles are closed before the name is removed. The error arrives as an argument, so
        // these calls cannot replace it.
        CloseHandle(target);
        CloseHandle(source);
        unlink(NativePath(newFileName).c_str());
        return FailWith(err);
    };

    std::vector<char> buffer(kCopyChunk);
    int64_t done = 0;
    bool quiet = !progressRoutine;
    auto report = [&](DWORD reason) -> bool {
        if (quiet)
            return true;
        // The total never falls below the bytes done, even if the source has grown since its size
        // was read.
        const LARGE_INTEGER size = Large(std::max<int64_t>(total.QuadPart, done));
        const DWORD answer = progressRoutine(size, Large(done), size, Large(done), 1, reason, source, target, data);
        // PROGRESS_QUIET goes on copying without further callbacks; an answer other than this and
        // PROGRESS_CONTINUE aborts.
        if (answer == PROGRESS_QUIET)
            quiet = true;
        return answer == PROGRESS_CONTINUE || answer == PROGRESS_QUIET;
    };
    auto cancelled = [&] { return cancel && *cancel; };

    if (cancelled() || !report(CALLBACK_STREAM_SWITCH))
        return abandon(ERROR_REQUEST_ABORTED);
    bool reported = false;
    for (;;) {
        if (cancelled())
            return abandon(ERROR_REQUEST_ABORTED);
        DWORD got = 0;
        if (!ReadFile(source, buffer.data(), kCopyChunk, &got, nullptr))
            return abandon(GetLastError());
        // An empty file still gets one chunk report: its first read gives 0 with reported false,
        // so it passes through the write and the report and leaves at the lower break. A file with
        // data leaves here, on the read after its last chunk.
        if (got == 0 && reported)
            break;
        DWORD put = 0;
        if (!WriteFile(target, buffer.data(), got, &put, nullptr) || put != got)
            return abandon(GetLastError() ? GetLastError() : ERROR_WRITE_FAULT);
        done += got;
        reported = true;
        if (cancelled() || !report(CALLBACK_CHUNK_FINISHED))
            return abandon(ERROR_REQUEST_ABORTED);
        if (got == 0)
            break;
    }

    // Windows keeps the last-write time and the read-only attribute of the source.
    SetFileTime(target, nullptr, nullptr, &lastWrite);
    CloseHandle(target);
    CloseHandle(source);
    if (sourceAttributes != INVALID_FILE_ATTRIBUTES && (sourceAttributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(newFileName, FILE_ATTRIBUTE_READONLY);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
