#pragma once

// The cloud drive as the import's backup sees it: one signed-in session that makes a folder
// and uploads files one at a time. Called on the backup's worker thread, except Login and
// Cancel.

#include <functional>
#include <memory>
#include <string>

namespace viewer {

namespace importsend {

enum class BackupUpload {
    Done,
    Exists, // a file of that name is on the drive and replacing it was not asked for
    Failed,
    Cancelled,
    // Not started: the drive's disk space could not be read; the drive refused the file (name,
    // path or size over its limits); the drive has no room for it.
    SpaceUnknown,
    Refused,
    NoRoom,
};

class IBackupDrive {
public:
    virtual ~IBackupDrive() = default;
    // 0 signed in; 2, 3 or 4 the drive could not be reached; anything else refused, with the
    // service's reply code.
    virtual int Login(const std::u16string& userId, const std::u16string& cookie, int& replyCode) = 0;
    // True when the folder is there afterwards (made now or before).
    virtual bool EnsureFolder(const std::u16string& remoteFolder) = 0;
    virtual BackupUpload Upload(const std::u16string& localPath, const std::u16string& remotePath, bool overwrite) = 0;
    // Ends an upload in flight (any thread); later uploads fail until the next Login.
    virtual void Cancel() = 0;
    virtual void Close() = 0;
};

// The drive each new backup uses. The cloud-drive part installs it (importsend/cloud); without
// it the backup is unavailable and the import dialog offers none.
using BackupDriveFactory = std::function<std::unique_ptr<IBackupDrive>()>;
void SetBackupDriveFactory(BackupDriveFactory factory);
const BackupDriveFactory& GetBackupDriveFactory();

// The photo-album page of a cloud-drive folder, opened in the user's browser; installed with
// the drive. Without it the album buttons are disabled.
using AlbumPageOpener = std::function<void(const std::u16string& folder)>;
void SetAlbumPageOpener(AlbumPageOpener opener);
const AlbumPageOpener& GetAlbumPageOpener();

} // namespace importsend

} // namespace viewer
