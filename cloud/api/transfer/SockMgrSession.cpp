/*
 * Runs the file transfer manager's downloads, uploads and folder creation over the drive's session
 * manager. Each file transfer copies its record into a CTransItem on the stack, registers the pair
 * in m_running with Begin, blocks in m_manager, and unregisters it with End. Meanwhile OnProgress
 * finds the record by the item's address, passes size and cancels across, and tells the sink.
 * m_lock guards m_running and is released before sinks or the manager are called.
 */
#include "api/transfer/SockMgrSession.h"

#include "api/filemgr/CStoviaFileMgr.h"

#include "webdav/tree/CTransItem.h"
#include "webdav/tree/CTransItemTree.h"
#include "webdav/util/TextRoutines.h"

namespace cloud {

using webdav::CTransItem;

namespace {

constexpr int32_t kLostConnectionCaller = 7;

// A cancel on either side reaches the other: the manager's record is cancelled from the user-
// interface thread, the drive's item by the drive itself.
void ShareState(CTransItem& item, TransferRecord& record)
{
    // Just the cancelled state crosses over. The record is looked at first, then the item, so
    // after both tests a cancel on either side shows on both.
    if (record.state == TransferRecord::kStopped)
        item.state = webdav::kItemCancelled;
    if (item.state == webdav::kItemCancelled)
        record.state = TransferRecord::kStopped;
}

} // namespace

SockMgrSession::SockMgrSession(MirrorRoot mirrorRoot)
    : m_mirrorRoot(std::move(mirrorRoot))
{
}

SockMgrSession::~SockMgrSession()
{
    // Closing here, in the destructor body, happens while m_lock and m_running still exist, so a
    // notice raised by the close can still be handled.
    m_manager.CloseConnection();
}

FileTransferMgr::SessionFactory SockMgrSession::DefaultFactory()
{
    // Each call of the factory makes a separate session. The root is looked up anew at each
    // transfer, and without a file manager it is empty, which keeps the earlier mirror.
    return [] {
        return std::make_shared<SockMgrSession>([] {
            CStoviaFileMgr* files = CStoviaFileMgr::GetInstance();
            return files ? files->GetDriveRoot(CStoviaFileMgr::kOrg) : std::u16string();
        });
    };
}

void SockMgrSession::Init(int socketKind)
{
    m_manager.Init(socketKind);
}

int SockMgrSession::GetLoginState()
{
    return m_manager.GetConnectState();
}

int SockMgrSession::Login(const std::u16string& userId, const std::u16string& cookie, int userIndex)
{
    return m_manager.Connect(userId, cookie, userIndex);
}

// The manager is given this session as its callback, not the sink, so that items can be turned
// back into records first. A null sink removes the callback. A direction other than Upload counts
// as Download.
void SockMgrSession::SetTransCallback(ITransferProgressSink* sink, int direction)
{
    {
        // The lock ends with this block: std::mutex is not recursive, so a notice arriving on this
        // thread from the call below would otherwise deadlock.
        std::lock_guard lock(m_lock);
        m_running[direction == Upload ? Upload : Download].sink = sink;
    }
    m_manager.SetTransCallback(sink ? this : nullptr, direction == Upload ? 1 : 0);
}

void SockMgrSession::RefreshMirror()
{
    if (!m_mirrorRoot)
        return;
    if (const std::u16string root = m_mirrorRoot(); !root.empty())
        m_manager.SetMirror(webdav::Utf16ToUtf8(root));
}

void SockMgrSession::Begin(int direction, CTransItem& item, TransferRecord& record)
{
    // Done before the transfer starts, so a record stopped while it was still waiting gives an
    // item that is cancelled from the outset.
    ShareState(item, record);
    std::lock_guard lock(m_lock);
    m_running[direction].item = &item;
    m_running[direction].record = &record;
}

// Clears the pointers before the caller's stack item goes out of scope, then copies back the final
// size and any cancel. The sink stays registered for the next transfer in this direction.
void SockMgrSession::End(int direction, CTransItem& item, TransferRecord& record)
{
    {
        std::lock_guard lock(m_lock);
        m_running[direction].item = nullptr;
        m_running[direction].record = nullptr;
    }
    record.size = item.size;
    ShareState(item, record);
}

int SockMgrSession::AfterTransfer(int result)
{
    // A lost connection ends the session, so that the next transfer logs in again instead of
    // failing on the dead connection for as long as the program runs.
    if (result == webdav::kTransferConnectionLost)
        m_manager.DisconnectCMS(kLostConnectionCaller);
    return result;
}

int SockMgrSession::DownloadFile(TransferRecord& record, int& serverCode)
{
    RefreshMirror();
    CTransItem item(false);
    item.sourcePath = record.sourcePath;
    item.destinationPath = record.destinationPath;
    item.size = record.size;
    Begin(Download, item, record);
    // The caller sees -1 as the server code if the manager sets none.
    int32_t code = -1;
    const int result = m_manager.DownloadFile(&item, 0, code);
    End(Download, item, record);
    serverCode = code;
    return AfterTransfer(result);
}

// Follows the same steps as DownloadFile, with the transfer mode and the file's last write time
// added. item.size stays the record's size; the size read from disk is not copied into it.
int SockMgrSession::UploadFile(TransferRecord& record, bool overwrite, int& serverCode)
{
    RefreshMirror();
    CTransItem item(false);
    item.sourcePath = record.sourcePath;
    item.destinationPath = record.destinationPath;
    item.size = record.size;
    item.transferMode = record.transMode;
    // The drive keeps modification times as its own wall clock.
    int64_t size = 0;
    webdav::GetLocalFileTimeAndSize(record.sourcePath, size, item.lastWrite);
    Begin(Upload, item, record);
    int32_t code = -1;
    const int result = m_manager.UploadFile(&item, overwrite ? 1 : 0, code);
    End(Upload, item, record);
    serverCode = code;
    return AfterTransfer(result);
}

// Skips Begin and End, so a folder creation has no record to report progress to or to take a
// cancel from. A lost connection still ends the session through AfterTransfer.
int SockMgrSession::CreateFolder(const std::u16string& remoteFolder, int& serverCode)
{
    CTransItem folder(true);
    folder.destinationPath = remoteFolder;
    int32_t code = -1;
    const int result = m_manager.CreateFolder(&folder, 0, code);
    serverCode = code;
    return AfterTransfer(result);
}

int SockMgrSession::AddLocalPath(const std::u16string& localPath, const std::u16string& remoteFolder, int64_t size)
{
    webdav::CTransItemTree tree(&m_manager);
    // Only the drive's own limits count: without them the add fails.
    if (!tree.GetDiskSpace())
        return ITransferSession::kDiskSpaceUnknown;
    // Nothing else is promised yet: the add counts the file's own size once.
    tree.SetCounters(0, size);
    return tree.AddLocalPath(localPath, remoteFolder, nullptr, nullptr);
}

int SockMgrSession::CloseConnection()
{
    return m_manager.CloseConnection();
}

void SockMgrSession::OnProgress(CTransItem* item, int64_t bytes, uint32_t milliseconds)
{
    // A copy is taken under the lock and used after it is released, so the sink may call back into
    // this session. An item that matches no running transfer leaves record null and the notice is
    // dropped; so does a null item, because idle slots hold a null record too.
    Running running;
    {
        std::lock_guard lock(m_lock);
        for (const Running& r : m_running) {
            if (r.item == item)
                running = r;
        }
    }
    if (!running.record)
        return;
    running.record->size = item->size;
    ShareState(*item, *running.record);
    if (running.sink)
        running.sink->OnProgress(*running.record, bytes, milliseconds);
    // A cancel made while the sink was told is seen before the next chunk.
    ShareState(*item, *running.record);
}

void SockMgrSession::OnSessionClosed(int32_t sockType)
{
    // Copied under the lock and told outside it, the download sink first. A sink registered for
    // both directions is told twice.
    ITransferProgressSink* sinks[2];
    {
        std::lock_guard lock(m_lock);
        sinks[0] = m_running[Download].sink;
        sinks[1] = m_running[Upload].sink;
    }
    for (ITransferProgressSink* sink : sinks) {
        if (sink)
            sink->OnConnectionClosed(sockType);
    }
}

} // namespace cloud
