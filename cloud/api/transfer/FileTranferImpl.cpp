/*
 * Forwards each transfer call to the one FileTransferMgr and returns its answer unchanged, keeping
 * no state of its own. Init also hands over the notifier of the Communicator singleton, through
 * which the manager posts ends and progress. Added items are moved along, so the caller gives up
 * ownership even when the ticket comes back refused.
 */
#include "api/framework/Communicator.h"
#include "api/transfer/FileTransferMgr.h"
#include "api/transfer/IFileTransfer.h"

namespace cloud {

bool FileTranferImpl::Init(IResponseEvent* responseEvent)
{
    return FileTransferMgr::GetInstance()->Init(responseEvent, &Communicator::GetInstance()->GetNotifier());
}

int FileTranferImpl::Uninit()
{
    return FileTransferMgr::GetInstance()->Uninit();
}

TransferTicket FileTranferImpl::AddUpload(std::unique_ptr<StoviaUploadItem> item)
{
    return FileTransferMgr::GetInstance()->AddUpload(std::move(item));
}

void FileTranferImpl::CancelUpload(int id)
{
    FileTransferMgr::GetInstance()->CancelUpload(id);
}

TransferTicket FileTranferImpl::AddDownload(std::unique_ptr<StoviaDownloadItem> item)
{
    return FileTransferMgr::GetInstance()->AddDownload(std::move(item));
}

void FileTranferImpl::CancelDownload(int id)
{
    FileTransferMgr::GetInstance()->CancelDownload(id);
}

TransferTicket FileTranferImpl::AddThumbnail(std::unique_ptr<ThumbnailDownloadItem> item)
{
    return FileTransferMgr::GetInstance()->AddThumbnail(std::move(item));
}

int FileTranferImpl::ClearThumbnails()
{
    return FileTransferMgr::GetInstance()->ClearThumbnails();
}

} // namespace cloud
