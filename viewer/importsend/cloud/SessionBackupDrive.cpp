/*
 * Adapts an upload session of the online module to the import's backup interface. Calls pass
 * straight to the session, and its upload outcomes are translated into the import's own codes, so
 * users of the interface see no online types. The function at the end builds the adapter only
 * around a session that exists, which is why the methods use it without a null check.
 */
#include "importsend/engine/IBackupDrive.h"

#include "online/Online.h"

namespace viewer {

namespace importsend {

namespace {

// The backup's drive over an upload session of the online module (the drive's session
// manager, opened on first use).
class SessionBackupDrive final : public IBackupDrive {
public:
    explicit SessionBackupDrive(std::unique_ptr<online::IDriveUploader> session)
        : m_session(std::move(session))
    {
    }
    // Ends the session even if the owner never called Close; after an explicit Close the session
    // gets a second one.
    ~SessionBackupDrive() override { Close(); }

    int Login(const std::u16string& userId, const std::u16string& cookie, int& replyCode) override
    {
        // No reply code comes from this session, so the caller's variable is set to 0 and the
        // return value alone tells the outcome.
        replyCode = 0;
        return m_session->Login(userId, cookie);
    }

    bool EnsureFolder(const std::u16string& remoteFolder) override { return m_session->EnsureFolder(remoteFolder); }

    BackupUpload Upload(const std::u16string& localPath, const std::u16string& remotePath, bool overwrite) override
    {
        switch (m_session->Upload(localPath, remotePath, overwrite)) {
        case online::DriveUpload::Done: return BackupUpload::Done;
        case online::DriveUpload::Exists: return BackupUpload::Exists;
        case online::DriveUpload::Cancelled: return BackupUpload::Cancelled;
        case online::DriveUpload::SpaceUnknown: return BackupUpload::SpaceUnknown;
        case online::DriveUpload::Refused: return BackupUpload::Refused;
        case online::DriveUpload::NoRoom: return BackupUpload::NoRoom;
        // An outcome without its own case, such as one added to the session later, counts as a
        // failure.
        default: return BackupUpload::Failed;
        }
    }

    void Cancel() override { m_session->Cancel(); }
    void Close() override { m_session->Close(); }

private:
    std::unique_ptr<online::IDriveUploader> m_session;
};

} // namespace

// Null without the online module: the backup is then unavailable.
std::unique_ptr<IBackupDrive> MakeSessionBackupDrive()
{
    std::unique_ptr<online::IDriveUploader> session = online::CreateDriveUploader();
    if (!session)
        return nullptr;
    return std::make_unique<SessionBackupDrive>(std::move(session));
}

} // namespace importsend

} // namespace viewer
