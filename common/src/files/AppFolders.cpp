/*
 * Works out the folders the program uses: those derived from the path of the running executable,
 * and a per-user data folder under LOCALAPPDATA. The user data folder is kept in a global after
 * the first successful lookup, guarded by a mutex, while the executable's path is asked for again
 * on each call.
 */
#include "common/files/AppFolders.h"

#include "libloaderapi.h"
#include "processthreadsapi.h"
#include "strsafe.h"
#include "winstring.h"

#include <mutex>

namespace common {

namespace {

constexpr DWORD kModulePathCapacity = 520;
constexpr char16_t kDataFolderName[] = u"Velora/Glimmora/";

std::mutex g_dataFolderLock;
std::u16string g_dataFolder;

bool IsSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

// Adds a separator only where one is missing, so "C:\App" and "BGM" give "C:\App/BGM". An empty
// folder gives the bare name, which is a relative path.
std::u16string JoinComponent(std::u16string folder, std::u16string_view name)
{
    if (!folder.empty() && !IsSeparator(folder.back()))
        folder += u'/';
    folder += name;
    return folder;
}

} // namespace

} // namespace common

namespace glimmora::detail {
using namespace common;

std::u16string LocalAppDataFolder()
{
    WCHAR buffer[MAX_PATH] {};
    DWORD length = GetEnvironmentVariableW(u"LOCALAPPDATA", buffer, MAX_PATH);
    // When the buffer is too small the call returns the size it needs, so a length at or above the
    // capacity means there is no usable text.
    if (length == 0 || length >= MAX_PATH)
        return {};
    std::u16string folder(buffer, length);
    // One character is always left, so a lone root separator survives.
    while (folder.size() > 1 && IsSeparator(folder.back()))
        folder.pop_back();
    return folder;
}

void ResetUserDataFolderForTests()
{
    std::lock_guard guard(g_dataFolderLock);
    g_dataFolder.clear();
}

} // namespace glimmora::detail

namespace common {

std::u16string GetAppPath()
{
    WCHAR buffer[kModulePathCapacity] {};
    DWORD length = GetModuleFileNameW(nullptr, buffer, kModulePathCapacity);
    // A cut path is reported by a length equal to the capacity; it is dropped because a partial
    // path would name something else.
    if (length == 0 || length >= kModulePathCapacity)
        return {};
    return std::u16string(buffer, length);
}

std::u16string GetAppFolder()
{
    std::u16string path = GetAppPath();
    size_t separator = path.find_last_of(u"\\/");
    if (separator == std::u16string::npos)
        return {};
    // A separator at index 0 is kept, so "/app" gives "/" and not an empty string.
    return path.substr(0, separator == 0 ? 1 : separator);
}

std::u16string GetAppFileName()
{
    std::u16string path = GetAppPath();
    size_t separator = path.find_last_of(u"\\/");
    return separator == std::u16string::npos ? path : path.substr(separator + 1);
}

std::u16string GetBgmFolder()
{
    return JoinComponent(GetAppFolder(), u"BGM");
}

std::u16string GetUserDataFolder()
{
    std::lock_guard guard(g_dataFolderLock);
    // A failed lookup leaves the cache empty, so the next call tries again.
    if (g_dataFolder.empty()) {
        std::u16string local = glimmora::detail::LocalAppDataFolder();
        if (!local.empty())
            g_dataFolder = JoinComponent(local, kDataFolderName);
    }
    return g_dataFolder;
}

void GetHistoryImageFolder(LPWSTR buffer, DWORD capacity)
{
    std::u16string folder = JoinComponent(GetUserDataFolder(), u"HistoryImageFile");
    StringCchCopyW(buffer, capacity, folder.c_str());
}

} // namespace common
