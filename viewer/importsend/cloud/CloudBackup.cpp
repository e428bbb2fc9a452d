/*
 * Connects the import to the cloud drive through two hooks: a factory for drives and an opener
 * that sends an album address to the web launcher. Removing them sets both back to null.
 */
#include "importsend/cloud/CloudBackup.h"

#include "api/config/CloudSettings.h"
#include "api/util/CloudStrings.h"
#include "core/net/CVeloraWebLauncher.h"
#include "importsend/engine/IBackupDrive.h"

#include "winutf.h"

namespace viewer {

using namespace cloud;

namespace importsend {

// Defined in SessionBackupDrive.cpp and declared here by hand, so the two signatures must stay the
// same.
std::unique_ptr<IBackupDrive> MakeSessionBackupDrive();

std::u16string AlbumPageAddress(const std::u16string& folder)
{
    const std::string address
        = CloudSettings::AlbumApiBase() + "/#type=folder&albumId=" + UrlEncode(win32::ToUtf8(folder));
    return win32::FromUtf8(address);
}

void InstallCloudBackup()
{
    SetBackupDriveFactory(MakeSessionBackupDrive);
    SetAlbumPageOpener([](const std::u16string& folder) {
        const std::u16string address = AlbumPageAddress(folder);
        CVeloraWebLauncher_OpenPage(address.c_str(), nullptr, nullptr, nullptr, 0);
    });
}

void RemoveCloudBackup()
{
    SetBackupDriveFactory(nullptr);
    SetAlbumPageOpener(nullptr);
}

} // namespace importsend

} // namespace viewer
