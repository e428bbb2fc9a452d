#include "upgrader/LinuxInstallation.h"

#include "upgrader/ArchiveInstall.h"

#include "common/system/InstallInfo.h"
#include "handleapi.h"
#include "win32/ProgramStart.h"
#include "winver.h"
#include "winutf.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace upgrader {
namespace {

constexpr char16_t kViewer[] = u"KelvoViewer";
const std::vector<std::string> kPrograms = { "KelvoViewer", "KelvoEditor" };

} // namespace

LinuxInstallation::LinuxInstallation(CloseBounds bounds)
    : m_bounds(bounds)
{
}

std::string LinuxInstallation::Folder()
{
    WCHAR folder[MAX_PATH] {};
    if (!ReadInstallDir(folder, sizeof folder))
        return {};
    return win32::ToUtf8(folder);
}

std::string LinuxInstallation::InstalledVersion()
{
    const std::u16string path = win32::FromUtf8(Folder()) + u"/" + kViewer;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (!size)
        return {};
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data()))
        return {};
    WORD* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&translation), &length)
        || length < 4)
        return {};
    char key[64];
    std::snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\ProductVersion", translation[0], translation[1]);
    const std::u16string wideKey = win32::FromUtf8(key);
    WCHAR* text = nullptr;
    if (!VerQueryValueW(block.data(), wideKey.c_str(), reinterpret_cast<LPVOID*>(&text), &length) || !text)
        return {};
    return win32::ToUtf8(text);
}

bool LinuxInstallation::FromPackageManager()
{
    const std::string folder = Folder();
    return folder.rfind("/usr/", 0) == 0 && folder.rfind("/usr/local/", 0) != 0;
}

bool LinuxInstallation::CloseRunningPrograms()
{
    return CloseInstalledPrograms(Folder(), kPrograms, m_bounds);
}

int LinuxInstallation::Install(const std::string& archive)
{
    return InstallArchive(archive, Folder());
}

bool LinuxInstallation::StartViewer()
{
    HANDLE process = win32::StartProgram({ win32::FromUtf8(Folder()) + u"/" + kViewer, {}, true });
    if (!process)
        return false;
    CloseHandle(process);
    return true;
}

bool WritableByOthers(const std::string& folder)
{
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0)
        return true;
    if (info.st_uid != getuid() && info.st_uid != 0)
        return true;
    return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

} // namespace upgrader
