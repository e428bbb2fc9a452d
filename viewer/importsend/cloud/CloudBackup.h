#pragma once

// The import's cloud-drive side: the backup's drive over the cloud-drive session manager and
// the photo-album page of the backup folder.

#include <string>

namespace viewer {

namespace importsend {

// Installs both into the import (SetBackupDriveFactory, SetAlbumPageOpener); Remove takes them
// out again.
void InstallCloudBackup();
void RemoveCloudBackup();

// The address of a drive folder's album page: the album service's base, then
// "/#type=folder&albumId=" and the folder as percent-encoded UTF-8.
std::u16string AlbumPageAddress(const std::u16string& folder);

} // namespace importsend

} // namespace viewer
