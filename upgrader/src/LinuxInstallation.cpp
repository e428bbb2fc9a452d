/*
 * Answers questions about the installed programs on Linux and changes them: version, closing,
 * installing and starting all begin from the folder that ReadInstallDir reports. Folder is asked
 * afresh by each of these calls, and an empty string means that no folder could be read.
 */
#include "upgrader/LinuxInstallation.h"

#include "upgrader/ArchiveInstall.h"

#include "common/files/FileVersion.h"
#include "common/system/InstallInfo.h"
#include "handleapi.h"
#include "win32/ProgramStart.h"
#include "winutf.h"

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace common;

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
    std::u16string version;
    if (!GetViewerProductVersion(win32::FromUtf8(Folder()), version))
        return {};
    return win32::ToUtf8(version);
}

bool LinuxInstallation::FromPackageManager()
{
    const std::string folder = Folder();
    // rfind at position 0 is a prefix test: /usr/lib/x counts as packaged, /usr/local/x and /opt/x
    // do not.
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
    // Only the handle is given up; the viewer runs on.
    CloseHandle(process);
    return true;
}

// A folder that cannot be examined counts as writable. A foreign owner other than root counts too,
// whatever the mode, because an owner can change the mode at will.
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
