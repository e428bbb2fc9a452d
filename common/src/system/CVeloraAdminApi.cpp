/*
 * Offers file and registry changes through one shared object, which refuses them until Initialize
 * has found the program's path on disk. After that the operations go straight to the Windows calls
 * and report only success or failure.
 */
#include "common/system/CVeloraAdminApi.h"

#include "common/files/AppFolders.h"

#include "fileapi.h"
#include "shlwapi.h"
#include "winreg.h"

#include <mutex>
#include <string>

namespace common {

namespace {
std::mutex g_initializeLock;
} // namespace

CVeloraAdminApi& CVeloraAdminApi::GetInstance()
{
    static CVeloraAdminApi instance;
    return instance;
}

BOOL CVeloraAdminApi::Initialize()
{
    std::lock_guard guard(g_initializeLock);
    // Success is kept and skips the check from then on, while a failure is not, so a later call
    // can still succeed.
    if (!m_usable) {
        std::u16string program = GetAppPath();
        if (!program.empty() && PathFileExistsW(program.c_str()))
            m_usable = TRUE;
    }
    return m_usable;
}

BOOL CVeloraAdminApi::CreateDirectory(LPCWSTR path)
{
    return m_usable && CreateDirectoryW(path, nullptr);
}

BOOL CVeloraAdminApi::CopyFile(LPCWSTR source, LPCWSTR target)
{
    // FALSE lets the copy overwrite an existing target.
    return m_usable && CopyFileW(source, target, FALSE);
}

BOOL CVeloraAdminApi::DeleteFile(LPCWSTR path)
{
    return m_usable && DeleteFileW(path);
}

BOOL CVeloraAdminApi::RegSetValue(HKEY root, LPCWSTR subKey, DWORD type, LPCWSTR valueName, LPCWSTR data, DWORD length)
{
    if (!m_usable)
        return FALSE;
    // The length counts 16-bit units, not bytes. String types get a terminator only if they lack
    // one: "ab" with length 2 is stored as 3 units, 6 bytes.
    std::u16string text(data ? data : u"", data ? length : 0);
    bool isString = type == REG_SZ || type == REG_EXPAND_SZ;
    if (isString && (text.empty() || text.back() != u'\0'))
        text += u'\0';
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return FALSE;
    LONG result = RegSetValueExW(key, valueName, 0, type, reinterpret_cast<const BYTE*>(text.data()),
        static_cast<DWORD>(text.size() * sizeof(char16_t)));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

BOOL CVeloraAdminApi::RegDelValue(HKEY root, LPCWSTR subKey, LPCWSTR valueName)
{
    if (!m_usable || !subKey)
        return FALSE;
    HKEY key = nullptr;
    // Opens without creating, so deleting a value cannot leave a new key behind.
    if (RegOpenKeyExW(root, subKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS)
        return FALSE;
    const LONG result = RegDeleteValueW(key, valueName);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

BOOL CVeloraAdminApi::RegDelKey(HKEY root, LPCWSTR subKey)
{
    // An empty name would mean the root itself, and SHDeleteKeyW removes a key with everything
    // below it.
    if (!m_usable || !subKey || !*subKey)
        return FALSE;
    return SHDeleteKeyW(root, subKey) == ERROR_SUCCESS;
}

} // namespace common
