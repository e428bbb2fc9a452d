#pragma once

// Writes that need administrator rights on Windows (the shell's class keys, protected
// folders). Linux has no such rights to ask for here: the operations are done directly as the
// user, with the results the callers expect.

#include "wintypes.h"

#include <atomic>

namespace common {

class CVeloraAdminApi {
public:
    // The process-wide instance, made on first use.
    static CVeloraAdminApi& GetInstance();

    CVeloraAdminApi() = default;
    CVeloraAdminApi(const CVeloraAdminApi&) = delete;
    CVeloraAdminApi& operator=(const CVeloraAdminApi&) = delete;

    // Usable once the running program's file has been found; tried again until it succeeds.
    BOOL Initialize();
    BOOL IsUsable() const { return m_usable; }

    // Nonzero on success; 0 without trying while not usable.
    BOOL CreateDirectory(LPCWSTR path);
    BOOL CopyFile(LPCWSTR source, LPCWSTR target);
    BOOL DeleteFile(LPCWSTR path);
    // `data` is text of `length` characters; string values are stored with a terminator.
    BOOL RegSetValue(HKEY root, LPCWSTR subKey, DWORD type, LPCWSTR valueName, LPCWSTR data, DWORD length);
    // Deletes one value of a key.
    BOOL RegDelValue(HKEY root, LPCWSTR subKey, LPCWSTR valueName);
    // Deletes the key with everything below it.
    BOOL RegDelKey(HKEY root, LPCWSTR subKey);

private:
    std::atomic<BOOL> m_usable { FALSE };
};

} // namespace common
