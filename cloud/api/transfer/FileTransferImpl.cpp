/*
 * Passes transfer requests straight through to the shared FileTransferMgr, so every instance works
 * on the same queues and session. Init pairs the caller's response event with the Communicator's
 * notifier, and the manager refuses to start if the event is null. Items change owner on the way
 * in; afterwards the caller has only the ticket's id to cancel by.
 */
#include "api/framework/Communicator.h"
#include "api/transfer/FileTransferMgr.h"
#include "api/transfer/IFileTransfer.h"

namespace cloud {

bool FileTransferImpl::Init(IResponseEvent* responseEvent)
{
    return FileTransferMgr::GetInstance()->Init(responseEvent, &Communicator::GetInstance()->GetNotifier());
}

int FileTransferImpl::Uninit()
{
    return FileTransferMgr::GetInstance()->Uninit();
}

TransferTicket FileTransferImpl::AddUpload(std::unique_ptr<StoviaUploadItem> item)
{
    return FileTransferMgr::GetInstance()->AddUpload(std::move(item));
}

void FileTransferImpl::CancelUpload(int id)
{
    FileTransferMgr::GetInstance()->CancelUpload(id);
}

TransferTicket FileTransferImpl::AddDownload(std::unique_ptr<StoviaDownloadItem> item)
{
    return FileTransferMgr::GetInstance()->AddDownload(std::move(item));
}

void FileTransferImpl::CancelDownload(int id)
{
    FileTransferMgr::GetInstance()->CancelDownload(id);
}

TransferTicket FileTransferImpl::AddThumbnail(std::unique_ptr<ThumbnailDownloadItem> item)
{
    return FileTransferMgr::GetInstance()->AddThumbnail(std::move(item));
}

int FileTransferImpl::ClearThumbnails()
{
    return FileTransferMgr::GetInstance()->ClearThumbnails();
}

} // namespace cloud
