#include "importsend/engine/CBackUpImageCtrl.h"

#include "common/windows/WindowUtil.h"
#include "dialogs/xaml/DialogMessages.h"
#include "importsend/dialogs/ImportDialogKit.h"
#include "importsend/engine/CImportEngine.h"

#include "fileapi.h"
#include "shlwapi.h"

#include <chrono>

namespace viewer {

using namespace common;

namespace importsend {

namespace {

constexpr size_t kMaxFolderChars = 259;

bool Unreachable(int login)
{
    return login == 2 || login == 3 || login == 4;
}

bool Readable(const std::u16string& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

BackupDriveFactory& InstalledFactory()
{
    static BackupDriveFactory factory;
    return factory;
}

AlbumPageOpener& InstalledOpener()
{
    static AlbumPageOpener opener;
    return opener;
}

} // namespace

void SetBackupDriveFactory(BackupDriveFactory factory)
{
    InstalledFactory() = std::move(factory);
}

const BackupDriveFactory& GetBackupDriveFactory()
{
    return InstalledFactory();
}

void SetAlbumPageOpener(AlbumPageOpener opener)
{
    InstalledOpener() = std::move(opener);
}

const AlbumPageOpener& GetAlbumPageOpener()
{
    return InstalledOpener();
}

CBackUpImageCtrl::CBackUpImageCtrl(CImportEngine& engine)
    : m_engine(engine)
{
}

bool CBackUpImageCtrl::HasDrive() const
{
    return m_drive || m_factory || GetBackupDriveFactory();
}

CBackUpImageCtrl::~CBackUpImageCtrl()
{
    m_stop = true;
    if (m_drive)
        m_drive->Cancel();
    m_engine.WakeBackupWaiters();
    if (m_worker.joinable())
        m_worker.join();
}

void CBackUpImageCtrl::SetDriveFactory(DriveFactory factory)
{
    m_factory = std::move(factory);
    m_drive.reset();
}

std::u16string CBackUpImageCtrl::BackupFolder()
{
    std::u16string name = ImportText(u"IMPORT_BACKUP_UPLOADFOLDER");
    if (name.size() > kMaxFolderChars)
        name.resize(kMaxFolderChars);
    // The name comes from an editable package: one plain name at the drive's root, nothing else.
    if (name.empty() || name == u"." || name == u"..")
        return {};
    for (char16_t c : name)
        if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F)
            return {};
    return u"/" + name;
}

void CBackUpImageCtrl::Reset()
{
    m_finished = true;
    m_overwriteAll = 0;
    m_done = 0;
}

int CBackUpImageCtrl::Start(const std::u16string& userId, const std::u16string& cookie)
{
    if (m_worker.joinable())
        m_worker.join(); // the last backup's worker has ended (finished or stopped)
    if (!m_drive) {
        const DriveFactory& factory = m_factory ? m_factory : GetBackupDriveFactory();
        if (factory)
            m_drive = factory();
    }
    if (!m_drive)
        return 0;
    m_stop = false;
    m_folderReady = false;
    int reply = 0;
    const int login = m_drive->Login(userId, cookie, reply);
    if (login != 0) {
        const std::u16string text = Unreachable(login)
            ? ImportText(u"IDS_CAPTURE_INTERNET_NOT")
            : FormatImportText(u"IDS_STOVIA_ERR_CONNECT", {}, { login, reply });
        AskDialogQuestion(nullptr, text, ImportText(u"TITLE"), MB_ICONINFORMATION);
        return 0;
    }
    m_done = 0;
    m_finished = false;
    m_worker = std::thread([this] { WorkerLoop(); });
    return 1;
}

void CBackUpImageCtrl::SetListener(IShowProgressStovia* listener)
{
    std::lock_guard lock(m_listenerLock);
    m_listener = listener;
}

void CBackUpImageCtrl::StopAndWait()
{
    m_engine.CloseBackupOverwriteDialog();
    m_stop = true;
    if (m_drive)
        m_drive->Cancel();
    m_engine.WakeBackupWaiters();
    // The worker may be waiting for this thread to answer a question: keep its messages going.
    std::unique_lock lock(m_finishLock);
    while (!m_finished) {
        lock.unlock();
        PumpMessages();
        lock.lock();
        m_finishedSignal.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_finished.load(); });
    }
    lock.unlock();
    if (m_worker.joinable())
        m_worker.join();
}

void CBackUpImageCtrl::CountNotQueued(const std::u16string& source)
{
    if (m_finished)
        return;
    ++m_done;
    Report(source);
}

void CBackUpImageCtrl::WorkerLoop()
{
    BackupQueueItem item;
    while (!m_stop && m_engine.WaitBackupItem(m_stop, item))
        UploadOne(item);
    if (m_stop) {
        if (m_drive)
            m_drive->Close();
    } else {
        Finish();
    }
    {
        std::lock_guard lock(m_finishLock);
        m_finished = true;
    }
    m_finishedSignal.notify_all();
}

void CBackUpImageCtrl::UploadOne(const BackupQueueItem& item)
{
    const bool overwrite = m_overwriteAll == 1 || item.overwrite == 1;
    if (!Readable(item.target))
        return OnTransferEnd(item.target, item.source, BackupUpload::Cancelled, kDetailFileUnreadable);
    const std::u16string folder = BackupFolder();
    if (!m_folderReady)
        m_folderReady = !folder.empty() && m_drive->EnsureFolder(folder);
    if (!m_folderReady)
        return OnTransferEnd(item.target, item.source, BackupUpload::Cancelled, kDetailFolderRefused);
    const std::u16string remote = folder + u"/" + PathFindFileNameW(item.target.c_str());
    const BackupUpload result = m_drive->Upload(item.target, remote, overwrite);
    // An upload that could not start ends as not started, with the reason as its detail.
    switch (result) {
    case BackupUpload::SpaceUnknown:
        return OnTransferEnd(item.target, item.source, BackupUpload::Cancelled, kDetailSpaceUnknown);
    case BackupUpload::Refused:
        return OnTransferEnd(item.target, item.source, BackupUpload::Cancelled, kDetailRefused);
    case BackupUpload::NoRoom: return OnTransferEnd(item.target, item.source, BackupUpload::Cancelled, kDetailNoRoom);
    default: return OnTransferEnd(item.target, item.source, result, 0);
    }
}

void CBackUpImageCtrl::OnTransferEnd(
    const std::u16string& target, const std::u16string& source, BackupUpload result, int detail)
{
    switch (result) {
    case BackupUpload::Done:
        ++m_done;
        Report(source);
        break;
    case BackupUpload::Exists:
        if (m_engine.AskBackupOverwrite(target) == 1) {
            m_engine.RequeueForOverwrite(source, target);
            break;
        }
        ++m_done;
        m_engine.SetBackupResult(source, kImportSkipped, detail);
        Report(source);
        break;
    case BackupUpload::Failed:
        ++m_done;
        m_engine.SetBackupResult(source, kImportFailed, detail);
        Report(source);
        break;
    case BackupUpload::Cancelled:
        ++m_done;
        m_engine.SetBackupResult(source, kImportCancelled, detail);
        break;
    }
}

void CBackUpImageCtrl::Report(const std::u16string& source)
{
    std::lock_guard lock(m_listenerLock);
    if (m_listener)
        m_listener->OnBackupProgress(source, m_done, m_total);
}

void CBackUpImageCtrl::Finish()
{
    m_engine.MergeCopyResults();
    {
        std::lock_guard lock(m_listenerLock);
        if (m_listener)
            m_listener->OnBackupProgress(u"", m_total, m_total);
    }
    m_done = 0;
}

} // namespace importsend

} // namespace viewer
