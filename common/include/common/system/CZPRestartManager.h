#pragma once

// Restarts the browser's per-user broker process through the Restart Manager, which is
// bound by name at run time: where it is missing (as on this platform, unless a stand-in
// library is registered), the restart reports -1 and does nothing.

#include "sysinfoapi.h"
#include "wintypes.h"

namespace common {

constexpr DWORD CCH_RM_SESSION_KEY = 33;
constexpr DWORD CCH_RM_MAX_APP_NAME = 255;
constexpr DWORD CCH_RM_MAX_SVC_NAME = 63;

struct RM_UNIQUE_PROCESS {
    DWORD dwProcessId;
    FILETIME ProcessStartTime;
};

struct RM_PROCESS_INFO {
    RM_UNIQUE_PROCESS Process;
    WCHAR strAppName[CCH_RM_MAX_APP_NAME + 1];
    WCHAR strServiceShortName[CCH_RM_MAX_SVC_NAME + 1];
    DWORD ApplicationType;
    ULONG AppStatus;
    DWORD TSSessionId;
    BOOL bRestartable;
};

using RM_WRITE_STATUS_CALLBACK = void (*)(UINT percentComplete);
using RmStartSessionFn = DWORD (*)(DWORD* session, DWORD flags, WCHAR* sessionKey);
using RmRegisterResourcesFn = DWORD (*)(DWORD session, UINT files, LPCWSTR* fileNames, UINT applications,
    RM_UNIQUE_PROCESS* processes, UINT services, LPCWSTR* serviceNames);
using RmGetListFn
    = DWORD (*)(DWORD session, UINT* needed, UINT* count, RM_PROCESS_INFO* affected, LPDWORD rebootReasons);
using RmShutdownFn = DWORD (*)(DWORD session, ULONG actionFlags, RM_WRITE_STATUS_CALLBACK status);
using RmRestartFn = DWORD (*)(DWORD session, DWORD restartFlags, RM_WRITE_STATUS_CALLBACK status);
using RmEndSessionFn = DWORD (*)(DWORD session);

class CZPRestartManager {
public:
    static constexpr LONG kNotAvailable = -1;
    static constexpr UINT kAffectedProcessCapacity = 100;

    explicit CZPRestartManager(LPCWSTR libraryName = u"RstrtMgr.DLL");

    // Windows Vista and later (NT platform, major version above 5).
    static bool IsRestartManagerPlatform(const OSVERSIONINFOEXW& version);

    // True when the library is loaded and all six entry points are bound. The library
    // stays loaded for the rest of the process.
    bool Load();
    // 0 on success; the code of the first failing step; 8 when the process list cannot be
    // allocated; kNotAvailable without a Restart Manager.
    LONG RestartIEUser();

private:
    LPCWSTR m_libraryName;
    HMODULE m_module { nullptr };
    RmStartSessionFn m_startSession { nullptr };
    RmRegisterResourcesFn m_registerResources { nullptr };
    RmGetListFn m_getList { nullptr };
    RmShutdownFn m_shutdown { nullptr };
    RmRestartFn m_restart { nullptr };
    RmEndSessionFn m_endSession { nullptr };
};

} // namespace common
