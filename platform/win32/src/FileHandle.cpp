// File handles: CreateFileW and the calls on an open handle.
//
// Share modes. Every handle has its own open file description, and open-file-description
// locks (F_OFD_SETLK) belong to a description, so they separate two handles of one process as
// well as handles of different processes, and closing an unrelated descriptor never drops
// them. Six bytes far beyond any real data stand for the three kinds of access: a handle takes
// a shared lock on "access k" for each kind it uses and on "deny k" for each kind it does not
// share. After taking its locks an opener checks that nobody else holds "deny k" for a kind it
// uses, nor "access k" for a kind it denies; on a conflict it lets go of everything and
// reports ERROR_SHARING_VIOLATION. Taking before checking means two racing openers can never
// both succeed; a conflict that is gone once the opener has let go was such a race and is
// tried again, so that they rarely both fail.

#include "FileInternal.h"

#include "win32/KernelObject.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace win32;
using namespace win32::file;

namespace {

constexpr off_t kShareLockBase = 0x7FFFFFFFFFFFFF00LL;
enum ShareByte : int { AccessRead, AccessWrite, AccessDelete, DenyRead, DenyWrite, DenyDelete, ShareByteCount };
constexpr DWORD kShareKinds[] = { FILE_SHARE_READ, FILE_SHARE_WRITE, FILE_SHARE_DELETE };

constexpr DWORD kReadAccess = GENERIC_READ | GENERIC_ALL | GENERIC_EXECUTE | FILE_READ_DATA | FILE_EXECUTE;
constexpr DWORD kWriteAccess = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA;
constexpr DWORD kDeleteAccess = GENERIC_ALL | DELETE;
constexpr DWORD kWriteAttributesAccess = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_ATTRIBUTES;

struct flock ShareLock(int byte, short type)
{
    struct flock fl { };
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kShareLockBase + byte;
    fl.l_len = 1;
    return fl;
}

bool LockShareByte(int fd, int byte)
{
    struct flock fl = ShareLock(byte, F_RDLCK);
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

bool HeldByOthers(int fd, int byte)
{
    struct flock fl = ShareLock(byte, F_WRLCK);
    return fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

void ReleaseShare(int fd)
{
    struct flock fl { };
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kShareLockBase;
    fl.l_len = ShareByteCount;
    fcntl(fd, F_OFD_SETLK, &fl);
}

// Within one process the checks run one at a time, so handles of the same process never
// both fail.
std::mutex& ShareMutex()
{
    static std::mutex* m = new std::mutex;
    return *m;
}

bool ConflictVisible(int fd, DWORD kinds, DWORD share)
{
    for (int i = 0; i < 3; ++i) {
        const bool uses = kinds & kShareKinds[i];
        const bool denies = !(share & kShareKinds[i]);
        if ((uses && HeldByOthers(fd, DenyRead + i)) || (denies && HeldByOthers(fd, AccessRead + i)))
            return true;
    }
    return false;
}

constexpr int kShareAttempts = 3;

// kinds: FILE_SHARE_* bits for the access the handle uses. False on a conflict.
bool AcquireShare(int fd, DWORD kinds, DWORD share)
{
    std::lock_guard guard(ShareMutex());
    for (int attempt = 0;; ++attempt) {
        for (int i = 0; i < 3; ++i) {
            bool ok = true;
            if (kinds & kShareKinds[i])
                ok = LockShareByte(fd, AccessRead + i);
            if (ok && !(share & kShareKinds[i]))
                ok = LockShareByte(fd, DenyRead + i);
            // A file system without locks cannot hold share modes; the open goes ahead.
            if (!ok)
                return true;
        }
        if (!ConflictVisible(fd, kinds, share))
            return true;
        ReleaseShare(fd);
        // A conflict that is gone once we let go came from another opener racing us, who
        // backs off the same way; try again rather than both failing.
        if (attempt + 1 == kShareAttempts || ConflictVisible(fd, kinds, share))
            return false;
        sched_yield();
    }
}

class FileObject final : public KernelObject {
public:
    FileObject(int fd, std::string path, DWORD access, bool directory, bool deleteOnClose)
        : m_fd(fd)
        , m_path(std::move(path))
        , m_access(access)
        , m_directory(directory)
        , m_deleteOnClose(deleteOnClose)
    {
        struct stat st { };
        if (fstat(fd, &st) == 0) {
            m_device = st.st_dev;
            m_inode = st.st_ino;
        }
    }

    ~FileObject() override
    {
        if (m_deleteOnClose) {
            // Only the node this handle opened: the name may have been reused meanwhile.
            struct stat st { };
            if (lstat(m_path.c_str(), &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode)
                m_directory ? rmdir(m_path.c_str()) : unlink(m_path.c_str());
        }
        close(m_fd);
    }

    int fd() const { return m_fd; }
    const std::string& path() const { return m_path; }
    bool isDirectory() const { return m_directory; }
    bool canRead() const { return m_access & kReadAccess; }
    bool canWrite() const { return m_access & kWriteAccess; }
    bool canWriteAttributes() const { return m_access & kWriteAttributesAccess; }

private:
    int m_fd;
    std::string m_path;
    DWORD m_access;
    bool m_directory;
    bool m_deleteOnClose;
    dev_t m_device { 0 };
    ino_t m_inode { 0 };
};

std::shared_ptr<FileObject> LookupFile(HANDLE handle)
{
    auto file = LookupHandleAs<FileObject>(handle);
    if (!file)
        SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

HANDLE FailOpen(DWORD error)
{
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

int OpenRetrying(const char* path, int flags, mode_t mode)
{
    int fd;
    do
        fd = open(path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Opens the node with the widest mode that fits the access, so that the share locks (which
// need a readable descriptor) can be taken whenever the file can be read at all.
int OpenForAccess(const std::string& path, int createFlags, mode_t mode, bool wantRead, bool wantWrite, bool backup)
{
    int fd = -1;
    if (wantWrite) {
        fd = OpenRetrying(path.c_str(), O_RDWR | createFlags, mode);
        if (fd < 0 && errno == EACCES && !wantRead)
            fd = OpenRetrying(path.c_str(), O_WRONLY | createFlags, mode);
        if (fd < 0 && errno == EISDIR && backup)
            fd = OpenRetrying(path.c_str(), O_RDONLY | O_DIRECTORY, 0);
        return fd;
    }
    fd = OpenRetrying(path.c_str(), O_RDONLY | O_NONBLOCK | createFlags, mode);
    if (fd < 0 && errno == EACCES && !wantRead && !createFlags)
        fd = OpenRetrying(path.c_str(), O_PATH, 0);
    if (fd >= 0) {
        // O_NONBLOCK only kept a FIFO from hanging the open; reads of other nodes block as usual.
        int flags = fcntl(fd, F_GETFL);
        if (flags >= 0 && !(flags & O_PATH))
            fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return fd;
}

bool ReadAll(int fd, char* buffer, size_t size, int64_t offset, size_t& done)
{
    done = 0;
    while (done < size) {
        ssize_t n = offset >= 0 ? pread(fd, buffer + done, size - done, offset + static_cast<off_t>(done))
                                : read(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const char* buffer, size_t size, int64_t offset, size_t& done)
{
    done = 0;
    while (done < size) {
        ssize_t n = offset >= 0 ? pwrite(fd, buffer + done, size - done, offset + static_cast<off_t>(done))
                                : write(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = ENOSPC; // nothing taken for a non-empty write: the device is full
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

DWORD IoError(int err)
{
    // A descriptor opened without the direction asked for: Windows says access denied.
    return err == EBADF ? ERROR_ACCESS_DENIED : ErrorFromErrno(err);
}

int64_t OverlappedOffset(const OVERLAPPED* overlapped)
{
    if (!overlapped)
        return -1;
    return static_cast<int64_t>((static_cast<uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset);
}

// The new position for a move, or -1 with the last error set.
int64_t MovePointer(const FileObject& file, int64_t distance, DWORD method)
{
    int64_t base = 0;
    switch (method) {
    case FILE_BEGIN: break;
    case FILE_CURRENT: base = lseek(file.fd(), 0, SEEK_CUR); break;
    case FILE_END: {
        struct stat st { };
        base = fstat(file.fd(), &st) == 0 ? st.st_size : -1;
        break;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return -1;
    }
    if (base < 0) {
        SetLastError(ErrorFromErrno(errno));
        return -1;
    }
    int64_t target = 0;
    if (__builtin_add_overflow(base, distance, &target)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return -1;
    }
    if (lseek(file.fd(), target, SEEK_SET) < 0) {
        SetLastError(ErrorFromErrno(errno));
        return -1;
    }
    return target;
}

struct timespec TimeSpecOf(const FILETIME* ft)
{
    struct timespec ts { };
    // A null time, zero, or all ones leaves that time as it is, as on Windows.
    if (!ft || FileTimeValue(*ft) == 0 || FileTimeValue(*ft) == ~0ULL) {
        ts.tv_nsec = UTIME_OMIT;
        return ts;
    }
    int64_t seconds;
    long nanoseconds;
    UnixFromFileTime(*ft, seconds, nanoseconds);
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = nanoseconds;
    return ts;
}

} // namespace

namespace win32::file {

bool DeleteIsDenied(const std::string& path)
{
    // Only regular files hold share locks; opening anything else could have side effects.
    struct stat st { };
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    int fd = OpenRetrying(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool denied = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && HeldByOthers(fd, DenyDelete);
    close(fd);
    return denied;
}

} // namespace win32::file

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES,
    DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE)
{
    if (creationDisposition < CREATE_NEW || creationDisposition > TRUNCATE_EXISTING)
        return FailOpen(ERROR_INVALID_PARAMETER);
    const std::string path = NativePath(fileName);
    if (path.empty())
        return FailOpen(ERROR_PATH_NOT_FOUND);

    const bool wantRead = desiredAccess & kReadAccess;
    const bool wantWrite = desiredAccess & kWriteAccess;
    const bool deleteOnClose = flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE;
    const bool wantDelete = (desiredAccess & kDeleteAccess) || deleteOnClose;
    const bool backup = flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS;
    if (creationDisposition == TRUNCATE_EXISTING && !wantWrite)
        return FailOpen(ERROR_INVALID_PARAMETER);

    // Windows refuses to write to, replace or delete-on-close a read-only file, also for root.
    struct stat before { };
    const bool existedBefore = stat(path.c_str(), &before) == 0;
    if (existedBefore && S_ISREG(before.st_mode) && (wantWrite || deleteOnClose || creationDisposition == CREATE_ALWAYS)
        && creationDisposition != CREATE_NEW && IsReadOnlyMode(before.st_mode, before.st_uid, before.st_gid))
        return FailOpen(ERROR_ACCESS_DENIED);

    const mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    int extraFlags = (flagsAndAttributes & FILE_FLAG_WRITE_THROUGH) ? O_DSYNC : 0;
    if ((desiredAccess & FILE_APPEND_DATA) && !(desiredAccess & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA)))
        extraFlags |= O_APPEND;

    bool existed = false;
    int fd = -1;
    switch (creationDisposition) {
    case CREATE_NEW:
        fd = OpenForAccess(path, O_CREAT | O_EXCL | extraFlags, mode, wantRead, wantWrite, backup);
        if (fd < 0)
            return FailOpen(errno == EEXIST ? ERROR_FILE_EXISTS : ErrorForPath(errno, path));
        break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
        // Exclusive first, to learn whether the file was there.
        for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
            fd = OpenForAccess(path, O_CREAT | O_EXCL | extraFlags, mode, wantRead, wantWrite, backup);
            if (fd >= 0)
                break;
            if (errno != EEXIST)
                break;
            fd = OpenForAccess(path, extraFlags, 0, wantRead, wantWrite, backup);
            if (fd >= 0)
                existed = true;
            else if (errno != ENOENT)
                break;
        }
        if (fd < 0)
            return FailOpen(errno == EISDIR ? ERROR_ACCESS_DENIED : ErrorForPath(errno, path));
        break;
    default:
        fd = OpenForAccess(path, extraFlags, 0, wantRead, wantWrite, backup);
        if (fd < 0)
            return FailOpen(errno == EISDIR ? ERROR_ACCESS_DENIED : ErrorForPath(errno, path));
        existed = true;
        break;
    }

    struct stat st { };
    if (fstat(fd, &st) != 0) {
        close(fd);
        return FailOpen(ErrorFromErrno(errno));
    }
    const bool directory = S_ISDIR(st.st_mode);
    if (directory && (!backup || creationDisposition == CREATE_ALWAYS || creationDisposition == TRUNCATE_EXISTING)) {
        close(fd);
        return FailOpen(ERROR_ACCESS_DENIED);
    }

    // Share modes apply to files; opens for attributes only neither check nor hold them.
    DWORD kinds
        = (wantRead ? FILE_SHARE_READ : 0) | (wantWrite ? FILE_SHARE_WRITE : 0) | (wantDelete ? FILE_SHARE_DELETE : 0);
    const int accessMode = fcntl(fd, F_GETFL);
    const bool lockable = accessMode >= 0 && !(accessMode & O_PATH) && (accessMode & O_ACCMODE) != O_WRONLY;
    if (!directory && kinds && lockable && !AcquireShare(fd, kinds, shareMode)) {
        close(fd);
        return FailOpen(ERROR_SHARING_VIOLATION);
    }

    // Truncation only after the share check, so a refused open never harms the file.
    if (!directory && existed && (creationDisposition == CREATE_ALWAYS || creationDisposition == TRUNCATE_EXISTING)) {
        const int rc = (accessMode & O_ACCMODE) != O_RDONLY ? ftruncate(fd, 0) : truncate(path.c_str(), 0);
        if (rc != 0) {
            const int err = errno;
            close(fd);
            return FailOpen(ErrorFromErrno(err));
        }
    }

    HANDLE handle = RegisterHandle(std::make_shared<FileObject>(fd, path, desiredAccess, directory, deleteOnClose));
    const bool reportExisting = existed && (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS);
    SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD numberOfBytesToRead, LPDWORD numberOfBytesRead, LPOVERLAPPED overlapped)
{
    if (numberOfBytesRead)
        *numberOfBytesRead = 0;
    auto f = LookupFile(file);
    if (!f)
        return FALSE;
    if (f->isDirectory())
        return FailWith(ERROR_INVALID_FUNCTION);
    if (!buffer && numberOfBytesToRead)
        return FailWith(ERROR_NOACCESS);
    if (!f->canRead())
        return FailWith(ERROR_ACCESS_DENIED);
    const int64_t offset = OverlappedOffset(overlapped);
    size_t done = 0;
    const bool ok = ReadAll(f->fd(), static_cast<char*>(buffer), numberOfBytesToRead, offset, done);
    const int err = errno;
    if (offset >= 0)
        lseek(f->fd(), offset + static_cast<off_t>(done), SEEK_SET);
    if (numberOfBytesRead)
        *numberOfBytesRead = static_cast<DWORD>(done);
    if (!ok)
        return FailWith(IoError(err));
    if (overlapped)
        overlapped->InternalHigh = done;
    return TRUE;
}

BOOL WriteFile(
    HANDLE file, LPCVOID buffer, DWORD numberOfBytesToWrite, LPDWORD numberOfBytesWritten, LPOVERLAPPED overlapped)
{
    if (numberOfBytesWritten)
        *numberOfBytesWritten = 0;
    auto f = LookupFile(file);
    if (!f)
        return FALSE;
    if (f->isDirectory())
        return FailWith(ERROR_INVALID_FUNCTION);
    if (!buffer && numberOfBytesToWrite)
        return FailWith(ERROR_NOACCESS);
    if (!f->canWrite())
        return FailWith(ERROR_ACCESS_DENIED);
    const int64_t offset = OverlappedOffset(overlapped);
    size_t done = 0;
    const bool ok = WriteAll(f->fd(), static_cast<const char*>(buffer), numberOfBytesToWrite, offset, done);
    const int err = errno;
    if (offset >= 0)
        lseek(f->fd(), offset + static_cast<off_t>(done), SEEK_SET);
    if (numberOfBytesWritten)
        *numberOfBytesWritten = static_cast<DWORD>(done);
    if (!ok)
        return FailWith(IoError(err));
    if (overlapped)
        overlapped->InternalHigh = done;
    return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distanceToMove, PLONG distanceToMoveHigh, DWORD moveMethod)
{
    auto f = LookupFile(file);
    if (!f)
        return INVALID_SET_FILE_POINTER;
    const int64_t distance = distanceToMoveHigh
        ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceToMoveHigh)) << 32)
            | static_cast<uint32_t>(distanceToMove))
        : static_cast<int64_t>(distanceToMove);
    if (!distanceToMoveHigh) {
        // Without a high half the result must fit in 32 bits; check before moving.
        const off_t current = lseek(f->fd(), 0, SEEK_CUR);
        const int64_t saved = current;
        const int64_t target = MovePointer(*f, distance, moveMethod);
        if (target < 0)
            return INVALID_SET_FILE_POINTER;
        if (target >= 0xFFFFFFFFLL) {
            lseek(f->fd(), saved, SEEK_SET);
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_SET_FILE_POINTER;
        }
        SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(target);
    }
    const int64_t target = MovePointer(*f, distance, moveMethod);
    if (target < 0)
        return INVALID_SET_FILE_POINTER;
    *distanceToMoveHigh = static_cast<LONG>(static_cast<uint64_t>(target) >> 32);
    // Callers tell a real position 0xFFFFFFFF from a failure by the last error.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(target);
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distanceToMove, PLARGE_INTEGER newFilePointer, DWORD moveMethod)
{
    auto f = LookupFile(file);
    if (!f)
        return FALSE;
    const int64_t target = MovePointer(*f, distanceToMove.QuadPart, moveMethod);
    if (target < 0)
        return FALSE;
    if (newFilePointer)
        newFilePointer->QuadPart = target;
    return TRUE;
}

BOOL SetEndOfFile(HANDLE file)
{
    auto f = LookupFile(file);
    if (!f)
        return FALSE;
    if (!f->canWrite())
        return FailWith(ERROR_ACCESS_DENIED);
    const off_t position = lseek(f->fd(), 0, SEEK_CUR);
    if (position < 0 || ftruncate(f->fd(), position) != 0)
        return FailWith(IoError(errno));
    return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh)
{
    LARGE_INTEGER size {};
    if (!GetFileSizeEx(file, &size))
        return INVALID_FILE_SIZE;
    if (fileSizeHigh)
        *fileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(size.QuadPart) >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size.QuadPart);
}

BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER fileSize)
{
    auto f = LookupFile(file);
    if (!f)
        return FALSE;
    if (!fileSize)
        return FailWith(ERROR_INVALID_PARAMETER);
    struct stat st { };
    if (fstat(f->fd(), &st) != 0)
        return FailWithErrno();
    fileSize->QuadPart = S_ISDIR(st.st_mode) ? 0 : st.st_size;
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file)
{
    auto f = LookupFile(file);
    if (!f)
        return FALSE;
    if (!f->canWrite() && !f->isDirectory())
        return FailWith(ERROR_ACCESS_DENIED);
    if (fsync(f->fd()) != 0)
        return FailWith(IoError(errno));
    return TRUE;
}

BOOL GetFileTime(HANDLE file, LPFILETIME creationTime, LPFILETIME lastAccessTime, LPFILETIME lastWriteTime)
{
    auto f = LookupFile(file);
    if (!f)
        return FALSE;
    NodeInfo info;
    if (!QueryNodeFd(f->fd(), f->path(), info))
        return FailWithErrno();
    if (creationTime)
        *creationTime = info.creation;
    if (lastAccessTime)
        *lastAccessTime = info.lastAccess;
    if (lastWriteTime)
        *lastWriteTime = info.lastWrite;
    return TRUE;
}

BOOL SetFileTime(HANDLE file, const FILETIME*, const FILETIME* lastAccessTime, const FILETIME* lastWriteTime)
{
    auto f = LookupFile(file);
    if (!f)
        return FALSE;
    if (!f->canWriteAttributes())
        return FailWith(ERROR_ACCESS_DENIED);
    const struct timespec times[2] = { TimeSpecOf(lastAccessTime), TimeSpecOf(lastWriteTime) };
    if (futimens(f->fd(), times) != 0)
        return FailWithErrno();
    return TRUE;
}

DWORD GetFileType(HANDLE file)
{
    auto f = LookupFile(file);
    if (!f)
        return FILE_TYPE_UNKNOWN;
    struct stat st { };
    if (fstat(f->fd(), &st) != 0) {
        FailWithErrno();
        return FILE_TYPE_UNKNOWN;
    }
    SetLastError(ERROR_SUCCESS);
    if (S_ISCHR(st.st_mode))
        return FILE_TYPE_CHAR;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
        return FILE_TYPE_PIPE;
    return FILE_TYPE_DISK;
}
