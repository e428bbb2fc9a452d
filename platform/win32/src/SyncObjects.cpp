#include "synchapi.h"

#include "win32/KernelObject.h"
#include "ProcessInternal.h"
#include "winutf.h"

#include <fcntl.h>
#include <map>
#include <utility>
#include <unistd.h>

using namespace win32;

namespace {

// ---- Named objects of this process --------------------------------------------------------

// Recursive: dropping the last reference to a named mutex under this lock closes its file,
// which takes the lock again.
std::recursive_mutex& NamesMutex()
{
    static std::recursive_mutex* m = new std::recursive_mutex;
    return *m;
}

std::map<std::u16string, std::weak_ptr<KernelObject>>& Names()
{
    static auto* names = new std::map<std::u16string, std::weak_ptr<KernelObject>>;
    return *names;
}

// "Global\x" and "Local\x" are "x": all our programs run in one session.
std::u16string NormalName(LPCWSTR name)
{
    std::u16string_view text(name);
    for (std::u16string_view prefix : { u"Global\\", u"Local\\" }) {
        if (text.size() >= prefix.size() && detail::EqualsNoCase(text.substr(0, prefix.size()), prefix)) {
            text.remove_prefix(prefix.size());
            break;
        }
    }
    return std::u16string(text);
}

bool IsNamed(LPCWSTR name)
{
    return name && *name;
}

// With NamesMutex held.
std::shared_ptr<KernelObject> FindNamed(const std::u16string& name)
{
    auto it = Names().find(name);
    if (it == Names().end())
        return nullptr;
    auto object = it->second.lock();
    if (!object)
        Names().erase(it);
    return object;
}

template <class T> HANDLE HandleToExisting(const std::shared_ptr<KernelObject>& existing)
{
    if (!std::dynamic_pointer_cast<T>(existing)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HANDLE handle = RegisterHandle(existing);
    SetLastError(ERROR_ALREADY_EXISTS);
    return handle;
}

template <class T> HANDLE OpenNamed(LPCWSTR name)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard guard(NamesMutex());
    auto existing = FindNamed(NormalName(name));
    if (!existing) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (!std::dynamic_pointer_cast<T>(existing)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return RegisterHandle(existing);
}

// ---- Events and semaphores ---------------------------------------------------------------

class EventObject final : public KernelObject {
public:
    EventObject(bool manual, bool signaled)
        : m_manual(manual)
        , m_signaled(signaled)
    {
    }
    bool IsWaitable() const override { return true; }
    bool IsSignaled(DWORD) override { return m_signaled; }
    bool Acquire(DWORD) override
    {
        if (!m_manual)
            m_signaled = false;
        return false;
    }
    void Set(bool signaled) { m_signaled = signaled; }

private:
    const bool m_manual;
    bool m_signaled;
};

class SemaphoreObject final : public KernelObject {
public:
    SemaphoreObject(LONG count, LONG maximum)
        : m_count(count)
        , m_maximum(maximum)
    {
    }
    bool IsWaitable() const override { return true; }
    bool IsSignaled(DWORD) override { return m_count > 0; }
    bool Acquire(DWORD) override
    {
        --m_count;
        return false;
    }
    bool Release(LONG count, LONG* previous)
    {
        if (count > m_maximum - m_count)
            return false;
        if (previous)
            *previous = m_count;
        m_count += count;
        return true;
    }

private:
    LONG m_count;
    const LONG m_maximum;
};

template <class T, class Make> HANDLE CreateNamedOrNot(LPCWSTR name, Make make)
{
    if (!IsNamed(name)) {
        SetLastError(ERROR_SUCCESS);
        return RegisterHandle(make());
    }
    std::lock_guard guard(NamesMutex());
    auto key = NormalName(name);
    if (auto existing = FindNamed(key))
        return HandleToExisting<T>(existing);
    std::shared_ptr<KernelObject> object = make();
    Names()[key] = object;
    SetLastError(ERROR_SUCCESS);
    return RegisterHandle(object);
}

// ---- Mutexes ------------------------------------------------------------------------------

// Byte 0 of a named mutex's lock file is read-locked by every process that has the mutex
// open, byte 1 write-locked by the process whose thread owns it, and byte 2 serialises
// creation. Locks are open-file-description locks, so they go away with the holder. The
// owner also writes 1 into the held-marker byte and 0 when it releases; a new owner that
// finds a 1 knows the previous owner ended without releasing (an abandoned mutex).
constexpr off_t kOpenByte = 0;
constexpr off_t kOwnerByte = 1;
constexpr off_t kGuardByte = 2;
constexpr off_t kHeldMarker = 8;

bool SwapHeldMarker(int fd, char value)
{
    char previous = 0;
    if (pread(fd, &previous, 1, kHeldMarker) != 1)
        previous = 0;
    if (pwrite(fd, &value, 1, kHeldMarker) != 1)
        return false;
    return previous == 1;
}

bool LockByte(int fd, off_t byte, short type, bool wait)
{
    struct flock lock { };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    for (;;) {
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

bool LockedElsewhere(int fd, off_t byte)
{
    struct flock lock { };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    return fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

class MutexObject;

// The mutexes a thread owns, so that they are abandoned when it ends however it ends.
struct OwnedMutexes {
    std::vector<std::weak_ptr<MutexObject>> items;
    ~OwnedMutexes();
};

thread_local OwnedMutexes t_owned;

class MutexObject final : public KernelObject, public std::enable_shared_from_this<MutexObject> {
public:
    explicit MutexObject(int lockFile = -1, bool ownerLockHeld = false)
        : m_file(lockFile)
        , m_fileLocked(ownerLockHeld)
    {
    }
    ~MutexObject() override
    {
        if (m_file >= 0) {
            // Under the names lock, so a new open of the same name never sees our stale locks.
            std::lock_guard guard(NamesMutex());
            close(m_file);
        }
    }

    bool IsWaitable() const override { return true; }
    bool NeedsPolling() const override { return m_file >= 0; }

    bool IsSignaled(DWORD thread) override
    {
        if (m_owner == thread)
            return true;
        if (m_owner != 0)
            return false;
        // The cross-process lock is taken as soon as it is free and kept for the coming
        // Acquire; a multi-object wait that does not complete keeps it until released.
        if (m_file >= 0 && !m_fileLocked)
            m_fileLocked = LockByte(m_file, kOwnerByte, F_WRLCK, false);
        return m_file < 0 || m_fileLocked;
    }

    bool Acquire(DWORD thread) override
    {
        if (m_owner == thread) {
            ++m_count;
            return false;
        }
        m_owner = thread;
        m_count = 1;
        t_owned.items.push_back(weak_from_this());
        bool abandonedElsewhere = m_fileLocked && SwapHeldMarker(m_file, 1);
        return std::exchange(m_abandoned, false) || abandonedElsewhere;
    }

    // With WaitMutex held.
    bool Release(DWORD thread)
    {
        if (m_owner != thread || m_count == 0)
            return false;
        if (--m_count == 0) {
            Free(true);
            std::erase_if(t_owned.items, [this](const auto& item) {
                auto owned = item.lock();
                return !owned || owned.get() == this;
            });
        }
        return true;
    }

    // With WaitMutex held.
    void Abandon(DWORD thread)
    {
        if (m_owner != thread)
            return;
        m_count = 0;
        m_abandoned = true;
        Free(false);
    }

private:
    // `released`: the owner gave the mutex up properly, so the next owner elsewhere is told so.
    void Free(bool released)
    {
        m_owner = 0;
        if (m_fileLocked) {
            if (released)
                SwapHeldMarker(m_file, 0);
            LockByte(m_file, kOwnerByte, F_UNLCK, false);
            m_fileLocked = false;
        }
    }

    const int m_file;
    bool m_fileLocked;
    DWORD m_owner { 0 };
    LONG m_count { 0 };
    bool m_abandoned { false };
};

OwnedMutexes::~OwnedMutexes()
{
    detail::AbandonMutexesOfThisThread();
}

std::string FileNameFor(const std::u16string& name)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string file = "mutex-";
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : ToUtf8(name)) {
        hash = (hash ^ c) * 1099511628211ull;
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
            || c == '.';
        if (plain) {
            file += static_cast<char>(c);
        } else {
            file += '%';
            file += kHex[c >> 4];
            file += kHex[c & 15];
        }
    }
    // Keep within the file-name limit; the hash keeps long names apart.
    if (file.size() > 200) {
        file.resize(180);
        file += '~';
        for (int shift = 60; shift >= 0; shift -= 4)
            file += kHex[(hash >> shift) & 15];
    }
    return file;
}

// Opens the lock file and marks it open by us. `existed` tells whether another process had it
// open. With `takeOwner`, a new mutex's owner lock is taken before anyone else can open it.
int OpenLockFile(const std::u16string& name, bool takeOwner, bool& existed, bool& ownerLocked)
{
    auto folder = detail::RuntimeFolder();
    if (folder.empty())
        return -1;
    auto path = folder / FileNameFor(name);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (!LockByte(fd, kGuardByte, F_WRLCK, true)) {
        int err = errno;
        close(fd);
        errno = err;
        return -1;
    }
    existed = LockedElsewhere(fd, kOpenByte);
    if (!existed)
        SwapHeldMarker(fd, 0); // a new mutex: forget an owner of an earlier run
    ownerLocked = !existed && takeOwner && LockByte(fd, kOwnerByte, F_WRLCK, false);
    bool marked = LockByte(fd, kOpenByte, F_RDLCK, false);
    int err = errno;
    LockByte(fd, kGuardByte, F_UNLCK, false);
    if (!marked) {
        close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

HANDLE CreateOrOpenNamedMutex(LPCWSTR name, bool create, bool takeOwner, bool& created)
{
    created = false;
    std::lock_guard guard(NamesMutex());
    auto key = NormalName(name);
    if (auto existing = FindNamed(key)) {
        if (create)
            return HandleToExisting<MutexObject>(existing);
        if (!std::dynamic_pointer_cast<MutexObject>(existing)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        return RegisterHandle(existing);
    }
    bool existed = false;
    bool ownerLocked = false;
    int fd = OpenLockFile(key, create && takeOwner, existed, ownerLocked);
    if (fd < 0) {
        FailWithErrno();
        return nullptr;
    }
    if (!existed && !create) {
        close(fd);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    auto object = std::make_shared<MutexObject>(fd, ownerLocked);
    Names()[key] = object;
    created = !existed;
    SetLastError(existed && create ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return RegisterHandle(object);
}

} // namespace

void detail::AbandonMutexesOfThisThread()
{
    const DWORD self = CurrentThreadId();
    std::vector<std::shared_ptr<MutexObject>> owned;
    {
        std::lock_guard lock(WaitMutex());
        for (auto& item : t_owned.items) {
            if (auto mutex = item.lock()) {
                mutex->Abandon(self);
                owned.push_back(std::move(mutex));
            }
        }
        t_owned.items.clear();
    }
    if (!owned.empty())
        StateChanged();
    // `owned` may hold the last references; they go after WaitMutex is released.
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    return CreateNamedOrNot<EventObject>(
        name, [&] { return std::make_shared<EventObject>(manualReset, initialState); });
}

HANDLE OpenEventW(DWORD, BOOL, LPCWSTR name)
{
    return OpenNamed<EventObject>(name);
}

namespace {

BOOL SetEventState(HANDLE event, bool signaled)
{
    auto object = LookupHandleAs<EventObject>(event);
    if (!object)
        return FailWith(ERROR_INVALID_HANDLE);
    {
        std::lock_guard lock(WaitMutex());
        object->Set(signaled);
    }
    if (signaled)
        StateChanged();
    return TRUE;
}

} // namespace

BOOL SetEvent(HANDLE event)
{
    return SetEventState(event, true);
}

BOOL ResetEvent(HANDLE event)
{
    return SetEventState(event, false);
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name)
{
    HANDLE handle = nullptr;
    bool created = true;
    if (IsNamed(name)) {
        handle = CreateOrOpenNamedMutex(name, true, initialOwner, created);
    } else {
        handle = RegisterHandle(std::make_shared<MutexObject>());
        SetLastError(ERROR_SUCCESS);
    }
    // As on Windows, the initial ownership is only taken by the creator of the mutex (whose
    // owner lock, for a named one, is already held, so this wait ends at once).
    if (handle && initialOwner && created) {
        DWORD error = GetLastError();
        WaitForSingleObject(handle, INFINITE);
        SetLastError(error);
    }
    return handle;
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool created = false;
    return CreateOrOpenNamedMutex(name, false, false, created);
}

BOOL ReleaseMutex(HANDLE mutex)
{
    auto object = LookupHandleAs<MutexObject>(mutex);
    if (!object)
        return FailWith(ERROR_INVALID_HANDLE);
    {
        std::lock_guard lock(WaitMutex());
        if (!object->Release(CurrentThreadId()))
            return FailWith(ERROR_NOT_OWNER);
    }
    StateChanged();
    return TRUE;
}

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCWSTR name)
{
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateNamedOrNot<SemaphoreObject>(
        name, [&] { return std::make_shared<SemaphoreObject>(initialCount, maximumCount); });
}

HANDLE OpenSemaphoreW(DWORD, BOOL, LPCWSTR name)
{
    return OpenNamed<SemaphoreObject>(name);
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount)
{
    auto object = LookupHandleAs<SemaphoreObject>(semaphore);
    if (!object)
        return FailWith(ERROR_INVALID_HANDLE);
    if (releaseCount <= 0)
        return FailWith(ERROR_INVALID_PARAMETER);
    {
        std::lock_guard lock(WaitMutex());
        if (!object->Release(releaseCount, previousCount))
            return FailWith(ERROR_TOO_MANY_POSTS);
    }
    StateChanged();
    return TRUE;
}
