/*
 * Uses the Windows Restart Manager to shut down and restart the processes that are using Internet
 * Explorer's ieuser.exe. The functions are looked up at run time in a library named by the caller.
 * RestartIEUser then runs a fixed chain of steps in one session; the first failure skips the
 * remaining steps, yet an opened session is still ended.
 */
#include "common/system/CZPRestartManager.h"

#include "libloaderapi.h"
#include "processthreadsapi.h"
#include "strsafe.h"

#include <memory>
#include <new>

namespace common {

namespace {

constexpr DWORD kNoSession = 0xFFFFFFFF;
constexpr char16_t kBrokerPath[] = u"\\internet explorer\\ieuser.exe";
// Where programs are installed when the environment does not say.
constexpr char16_t kDefaultProgramFiles[] = u"/opt";

template <class F> bool Bind(HMODULE module, const char* name, F& entry)
{
    entry = reinterpret_cast<F>(GetProcAddress(module, name));
    return entry != nullptr;
}

} // namespace

CZPRestartManager::CZPRestartManager(LPCWSTR libraryName)
    : m_libraryName(libraryName)
{
}

bool CZPRestartManager::IsRestartManagerPlatform(const OSVERSIONINFOEXW& version)
{
    // NT 5.2 is refused and 6.0 accepted.
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion > 5;
}

bool CZPRestartManager::Load()
{
    OSVERSIONINFOEXW version {};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&version)) || !IsRestartManagerPlatform(version))
        return false;
    if (!m_module)
        m_module = LoadLibraryW(m_libraryName);
    if (!m_module)
        return false;
    // The chain stops at the first missing name, so true means that all six pointers are set.
    return Bind(m_module, "RmStartSession", m_startSession)
        && Bind(m_module, "RmRegisterResources", m_registerResources) && Bind(m_module, "RmGetList", m_getList)
        && Bind(m_module, "RmShutdown", m_shutdown) && Bind(m_module, "RmRestart", m_restart)
        && Bind(m_module, "RmEndSession", m_endSession);
}

LONG CZPRestartManager::RestartIEUser()
{
    WCHAR programFiles[MAX_PATH] {};
    const DWORD length = GetEnvironmentVariableW(u"ProgramFiles", programFiles, MAX_PATH);
    // Zero means the variable is not set or empty; MAX_PATH or more means the value did not fit
    // and the buffer cannot be used.
    if (length == 0 || length >= MAX_PATH)
        StringCchCopyW(programFiles, MAX_PATH, kDefaultProgramFiles);

    if (!Load())
        return kNotAvailable;

    WCHAR broker[MAX_PATH] {};
    StringCchPrintfW(broker, MAX_PATH, u"%s%s", programFiles, kBrokerPath);

    std::unique_ptr<RM_PROCESS_INFO[]> affected(new (std::nothrow) RM_PROCESS_INFO[kAffectedProcessCapacity]);
    if (!affected)
        return ERROR_NOT_ENOUGH_MEMORY;

    DWORD session = kNoSession;
    WCHAR sessionKey[CCH_RM_SESSION_KEY + 1] {};
    DWORD result = m_startSession(&session, 0, sessionKey);
    if (result == ERROR_SUCCESS) {
        LPCWSTR files[] = { broker };
        result = m_registerResources(session, 1, files, 0, nullptr, 0, nullptr);
    }
    if (result == ERROR_SUCCESS) {
        UINT needed = 0;
        // Goes in as the capacity and comes back as the number filled in. If more processes are
        // affected than fit, RmGetList reports ERROR_MORE_DATA and nothing is shut down.
        UINT count = kAffectedProcessCapacity;
        DWORD reasons = 0;
        result = m_getList(session, &needed, &count, affected.get(), &reasons);
    }
    if (result == ERROR_SUCCESS)
        result = m_shutdown(session, 0, nullptr);
    if (result == ERROR_SUCCESS)
        result = m_restart(session, 0, nullptr);

    // The marker is still in place when no session was opened, and then there is nothing to end.
    // The outcome of ending is not passed on, so the caller sees the result of the steps.
    if (session != kNoSession)
        m_endSession(session);
    return static_cast<LONG>(result);
}

} // namespace common
