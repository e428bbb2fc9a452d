/*
 * Answers the special folder and known folder calls with Linux folders. A folder number, or a
 * known folder ID mapped to one, goes through SpecialFolderPath, and the path comes back as an
 * item ID list, in the caller's buffer or in a new allocation. The first two ways require the
 * folder to exist, while the known folder call hands out the path without looking.
 */
#include "ShellPlaces.h"
#include "shlobj.h"
#include "winutf.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

std::string DataHome()
{
    // A value that is not an absolute path is ignored in favour of the home folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return xdg;
    return shell::HomeFolder() + "/.local/share";
}

// The Linux folder of a special folder; empty for those without one.
std::string SpecialFolderPath(int folder)
{
    // Callers may combine the create flag with the folder number, so it is masked off before the
    // cases are compared.
    switch (folder & ~CSIDL_FLAG_CREATE) {
    case CSIDL_DESKTOPDIRECTORY: return shell::UserFolder("DESKTOP", "Desktop");
    case CSIDL_PERSONAL: return shell::UserFolder("DOCUMENTS", "Documents");
    case CSIDL_MYPICTURES: return shell::UserFolder("PICTURES", "Pictures");
    case CSIDL_MYMUSIC: return shell::UserFolder("MUSIC", "Music");
    case CSIDL_MYVIDEO: return shell::UserFolder("VIDEOS", "Videos");
    case CSIDL_APPDATA:
    // Roaming and local data share one folder here.
    case CSIDL_LOCAL_APPDATA: return DataHome();
    case CSIDL_PROFILE: return shell::HomeFolder();
    default: return {};
    }
}

struct KnownFolder {
    const KNOWNFOLDERID* id;
    int csidl;
};

// An ID missing from this table makes SHGetKnownFolderPath return E_INVALIDARG.
constexpr KnownFolder kKnownFolders[] = {
    { &FOLDERID_LocalAppData, CSIDL_LOCAL_APPDATA },
    { &FOLDERID_LocalAppDataLow, CSIDL_LOCAL_APPDATA },
    { &FOLDERID_RoamingAppData, CSIDL_APPDATA },
    { &FOLDERID_Pictures, CSIDL_MYPICTURES },
    { &FOLDERID_Documents, CSIDL_PERSONAL },
    { &FOLDERID_Desktop, CSIDL_DESKTOPDIRECTORY },
};

} // namespace

HRESULT SHGetSpecialFolderLocation(HWND, int folder, LPITEMIDLIST* list)
{
    if (!list)
        return E_INVALIDARG;
    *list = nullptr;
    // The desktop is the root of the shell's tree, so it is an empty list, just the closing zero
    // count, and needs no folder on disk.
    if (folder == CSIDL_DESKTOP) {
        *list = static_cast<LPITEMIDLIST>(CoTaskMemAlloc(sizeof(USHORT)));
        if (!*list)
            return E_OUTOFMEMORY;
        (*list)->mkid.cb = 0;
        return S_OK;
    }
    const std::string path = SpecialFolderPath(folder);
    std::error_code ec;
    // The create flag creates nothing in this call; a folder that is not there is a failure.
    if (path.empty() || !std::filesystem::is_directory(path, ec))
        return E_FAIL;
    *list = ILCreateFromPathW(win32::FromUtf8(path).c_str());
    return *list ? S_OK : E_FAIL;
}

HRESULT SHGetFolderPathW(HWND, int folder, HANDLE, DWORD, LPWSTR path)
{
    if (!path)
        return E_INVALIDARG;
    // A failure further down then leaves the caller with an empty string.
    path[0] = 0;
    const std::string native = SpecialFolderPath(folder);
    if (native.empty())
        return E_FAIL;
    std::error_code ec;
    if (folder & CSIDL_FLAG_CREATE)
        std::filesystem::create_directories(native, ec);
    // This check decides the outcome, so an error from create_directories needs no handling of its
    // own.
    if (!std::filesystem::is_directory(native, ec))
        return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    const std::u16string wide = win32::FromUtf8(native);
    // MAX_PATH includes the terminator, so with its usual value of 260 the longest path that fits
    // has 259 characters.
    if (wide.size() >= MAX_PATH)
        return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    std::memcpy(path, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    return S_OK;
}

HRESULT SHGetKnownFolderPath(REFKNOWNFOLDERID id, DWORD, HANDLE, LPWSTR* path)
{
    if (!path)
        return E_INVALIDARG;
    *path = nullptr;
    for (const auto& known : kKnownFolders) {
        // IDs are compared by value, so the caller may pass its own copy of one.
        if (!(*known.id == id))
            continue;
        // The caller owns the block and frees it with CoTaskMemFree.
        const std::u16string wide = win32::FromUtf8(SpecialFolderPath(known.csidl));
        *path = static_cast<LPWSTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(char16_t)));
        if (!*path)
            return E_OUTOFMEMORY;
        std::memcpy(*path, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
        return S_OK;
    }
    return E_INVALIDARG;
}
