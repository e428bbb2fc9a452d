#pragma once

// The cloud drive as the import's backup sees it: one signed-in session that makes a folder
// and uploads files one at a time. Called on the backup's worker thread, except Login and
// Cancel.

#include <memory>
#include <string>

namespace importsend {

enum class BackupUpload {
    Done,
    Exists, // a file of that name is on the drive and replacing it was not asked for
    Failed,
    Cancelled,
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

// The drive behind the cloud-drive session manager (lookup, connection, login).
std::unique_ptr<IBackupDrive> MakeSessionBackupDrive();

} // namespace importsend
