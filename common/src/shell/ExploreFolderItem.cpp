#include "common/shell/ExploreFolderItem.h"

#include "fileapi.h"
#include "processthreadsapi.h"
#include "shlobj.h"

#include <mutex>

namespace common {

namespace {

constexpr intptr_t kShellSuccessAbove = 32;

// The shell runs folders through xdg-open with an argument vector, never a shell line.
BOOL DefaultLauncher(LPCWSTR folder)
{
    auto result
        = reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, u"explore", folder, nullptr, nullptr, SW_SHOWNORMAL));
    return result > kShellSuccessAbove ? TRUE : FALSE;
}

std::mutex& LauncherLock()
{
    static std::mutex lock;
    return lock;
}

FolderLauncher& Launcher()
{
    static FolderLauncher launcher;
    return launcher;
}

} // namespace

void SetFolderLauncher(FolderLauncher launcher)
{
    std::lock_guard lock(LauncherLock());
    Launcher() = std::move(launcher);
}

BOOL ExploreFolderItem(const ITEMIDLIST* item)
{
    if (!item)
        return FALSE;
    WCHAR path[MAX_PATH] {};
    if (!SHGetPathFromIDListW(item, path) || !*path)
        return FALSE;
    // Only folders: a file handed over would be opened with its program instead.
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return FALSE;
    FolderLauncher launcher;
    {
        std::lock_guard lock(LauncherLock());
        launcher = Launcher();
    }
    return launcher ? launcher(path) : DefaultLauncher(path);
}

} // namespace common
