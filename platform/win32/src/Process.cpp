/*
 * Implements process handles on top of POSIX pids. Spawn starts a program, and AdoptChild wraps
 * the resulting pid in a ProcessObject that all handles to that child share through the Children
 * map; OpenProcess reuses that object or makes one for a process that is not a known child.
 * Nothing announces a process's end: the waiting code and the exit code query ask Ended, which
 * checks the system and latches the answer. WaitMutex guards that latched state, while
 * ChildrenMutex guards the map.
 */
#include "processthreadsapi.h"

#include "win32/KernelObject.h"
#include "ProcessInternal.h"

#include <csignal>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace win32;

namespace {

// A pseudo handle with no object behind it, so each function that accepts it must test for it
// before calling ProcessOf.
const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

// A pidfd keeps naming the same process even if its pid is reused later. A result of -1, from a
// failed call or a missing system call number, makes ProcessObject fall back to kill.
int OpenPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

class ProcessObject final : public KernelObject {
public:
    ProcessObject(pid_t pid, bool child)
        : m_pid(pid)
        , m_child(child)
        , m_pidFd(child ? -1 : OpenPidFd(pid))
    {
    }

    ~ProcessObject() override;

    bool IsWaitable() const override { return true; }
    bool NeedsPolling() const override { return true; }
    bool IsSignaled(DWORD) override { return Ended(); }

    pid_t Pid() const { return m_pid; }

    // With WaitMutex held.
    bool Ended()
    {
        // Must come first: once waitpid has reaped the child, asking again would fail with ECHILD
        // and the pid may belong to another process.
        if (m_ended)
            return true;
        if (m_child) {
            int status = 0;
            // WNOHANG keeps the call from blocking while WaitMutex is held; a result of 0 means
            // the child still runs.
            pid_t result = waitpid(m_pid, &status, WNOHANG);
            if (result == m_pid) {
                if (WIFEXITED(status))
                    End(static_cast<DWORD>(WEXITSTATUS(status)));
                else
                    End(128 + static_cast<DWORD>(WTERMSIG(status)));
            } else if (result < 0 && errno == ECHILD) {
                End(0); // reaped elsewhere; the code is lost
            }
        } else if (m_pidFd >= 0) {
            // A pidfd becomes readable when its process ends. It carries no exit status here, so a
            // process that is not our child is recorded with code 0.
            pollfd p { m_pidFd, POLLIN, 0 };
            if (poll(&p, 1, 0) > 0)
                End(0);
        } else if (kill(m_pid, 0) != 0 && errno == ESRCH) {
            End(0);
        }
        return m_ended;
    }

    // With WaitMutex held.
    DWORD ExitCode() { return Ended() ? m_exitCode : STILL_ACTIVE; }

    // With WaitMutex held.
    bool Terminate(DWORD code)
    {
        if (Ended()) {
            // TerminateProcess reports failures through FailWithErrno, so errno has to be set by
            // hand when no system call has failed.
            errno = EACCES;
            return false;
        }
        int result = -1;
#ifdef SYS_pidfd_send_signal
        if (m_pidFd >= 0)
            result = static_cast<int>(syscall(SYS_pidfd_send_signal, m_pidFd, SIGKILL, nullptr, 0));
        else
#endif
            result = kill(m_pid, SIGKILL);
        if (result != 0)
            return false;
        // The signal is only sent at this point, so the process may still count as running. The
        // requested code is kept until Ended notices the end.
        m_terminateCode = code;
        m_terminated = true;
        return true;
    }

private:
    void End(DWORD code)
    {
        m_ended = true;
        // After Terminate(3) waitpid reports SIGKILL, which would give 137; the code the caller
        // asked for, 3, is stored instead.
        m_exitCode = m_terminated ? m_terminateCode : code;
        if (m_pidFd >= 0) {
            close(m_pidFd);
            m_pidFd = -1;
        }
    }

    const pid_t m_pid;
    const bool m_child;
    int m_pidFd;
    bool m_ended { false };
    DWORD m_exitCode { STILL_ACTIVE };
    bool m_terminated { false };
    DWORD m_terminateCode { 0 };
};

// The main thread of a child: waits end with the process.
class ProcessThreadObject final : public KernelObject {
public:
    explicit ProcessThreadObject(std::shared_ptr<ProcessObject> process)
        : m_process(std::move(process))
    {
    }
    bool IsWaitable() const override { return true; }
    bool NeedsPolling() const override { return true; }
    bool IsSignaled(DWORD thread) override { return m_process->IsSignaled(thread); }

private:
    // Owning the process object keeps the child's status available after the process handle is
    // closed, for as long as the thread handle lives.
    std::shared_ptr<ProcessObject> m_process;
};

std::mutex& ChildrenMutex()
{
    // Never destroyed, because process objects may still be released by destructors that run at
    // exit.
    static std::mutex* m = new std::mutex;
    return *m;
}

// Our unreaped children, so that every handle to one child shares its exit status.
std::map<pid_t, std::weak_ptr<ProcessObject>>& Children()
{
    static auto* children = new std::map<pid_t, std::weak_ptr<ProcessObject>>;
    return *children;
}

ProcessObject::~ProcessObject()
{
    if (m_pidFd >= 0)
        close(m_pidFd);
    if (!m_child)
        return;
    {
        std::lock_guard guard(ChildrenMutex());
        auto it = Children().find(m_pid);
        // The entry may already belong to a newer child that got the same pid. Only an expired one
        // is this object's to erase.
        if (it != Children().end() && it->second.expired())
            Children().erase(it);
    }
    if (!m_ended) {
        // Nobody can ask for the exit code any more; reap the child whenever it ends.
        pid_t pid = m_pid;
        // Thread creation can throw, and an exception leaving a destructor would end the program.
        // The lambda copies the pid because the object is gone by the time the thread waits.
        try {
            std::thread([pid] {
                while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) { }
            }).detach();
        } catch (const std::system_error&) {
        }
    }
}

std::shared_ptr<ProcessObject> ProcessOf(HANDLE process)
{
    auto object = LookupHandleAs<ProcessObject>(process);
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

} // namespace

std::mutex& detail::EnvironmentMutex()
{
    static std::mutex* m = new std::mutex;
    return *m;
}

// A null output pointer means that handle is not wanted. With both null the object dies on return,
// and its destructor hands the child to a reaping thread.
void detail::AdoptChild(pid_t pid, HANDLE* process, HANDLE* thread)
{
    auto object = std::make_shared<ProcessObject>(pid, true);
    {
        // The scope releases the lock before `object` can be destroyed, since the destructor takes
        // the same mutex.
        std::lock_guard guard(ChildrenMutex());
        Children()[pid] = object;
    }
    if (process)
        *process = RegisterHandle(object);
    if (thread)
        *thread = RegisterHandle(std::make_shared<ProcessThreadObject>(object));
}

// Returns 0 or the error number that posix_spawn hands back directly, not through errno; `pid` is
// meaningful only on 0.
int detail::Spawn(const SpawnRequest& request, pid_t& pid)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);

    // The child starts with default signal handling and nothing blocked, whatever this
    // process set up for itself.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // Handlers are reset by exec anyway, but an ignored signal stays ignored in the new program
    // unless it is listed here.
    for (int signal : { SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2 })
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (request.newSession)
        flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attributes, flags);
    if (!request.folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, request.folder.c_str());
    // Closes descriptor 3 and up, leaving the three standard streams to the child.
    if (request.closeDescriptors)
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    // The arrays borrow the request's strings, so the request must stay unchanged until the spawn
    // call returns. Both lists need a closing null pointer.
    std::vector<char*> argv;
    for (const auto& a : request.arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int result = 0;
    {
        // Held across the spawn itself, because `environ` is read during that call when the
        // request brings no environment of its own.
        std::lock_guard guard(EnvironmentMutex());
        std::vector<char*> envp;
        if (request.ownEnvironment) {
            for (const auto& e : request.environment)
                envp.push_back(const_cast<char*>(e.c_str()));
            envp.push_back(nullptr);
        }
        char** environment = request.ownEnvironment ? envp.data() : environ;
        result = request.searchPath
            ? posix_spawnp(&pid, request.program.c_str(), &actions, &attributes, argv.data(), environment)
            : posix_spawn(&pid, request.program.c_str(), &actions, &attributes, argv.data(), environment);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return result;
}

HANDLE GetCurrentProcess()
{
    return kCurrentProcess;
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}

DWORD GetProcessId(HANDLE process)
{
    if (process == kCurrentProcess)
        return GetCurrentProcessId();
    auto object = ProcessOf(process);
    return object ? static_cast<DWORD>(object->Pid()) : 0;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId)
{
    const auto pid = static_cast<pid_t>(processId);
    // Zero and negative pids address process groups in kill, so they are refused before the probe.
    // Ids above 0x7FFFFFFF turn negative in the cast and are caught here too.
    if (pid <= 0 || (kill(pid, 0) != 0 && errno == ESRCH)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    {
        std::lock_guard guard(ChildrenMutex());
        auto it = Children().find(pid);
        if (it != Children().end()) {
            // Sharing the child's object matters because waitpid yields the status once; a second
            // object would find the child already reaped and lose its code.
            if (auto child = it->second.lock())
                return RegisterHandle(child);
        }
    }
    return RegisterHandle(std::make_shared<ProcessObject>(pid, false));
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode)
{
    if (!exitCode)
        return FailWith(ERROR_INVALID_PARAMETER);
    if (process == kCurrentProcess) {
        *exitCode = STILL_ACTIVE;
        return TRUE;
    }
    auto object = ProcessOf(process);
    if (!object)
        return FALSE;
    // ExitCode may reap the child and latch its state, so even this query needs the lock.
    std::lock_guard lock(WaitMutex());
    *exitCode = object->ExitCode();
    return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode)
{
    // _exit does not return and skips atexit handlers and static destructors.
    if (process == kCurrentProcess)
        _exit(static_cast<int>(exitCode));
    auto object = ProcessOf(process);
    if (!object)
        return FALSE;
    {
        std::lock_guard lock(WaitMutex());
        if (!object->Terminate(exitCode))
            return FailWithErrno();
    }
    // Called after the block above has released WaitMutex.
    StateChanged();
    return TRUE;
}
