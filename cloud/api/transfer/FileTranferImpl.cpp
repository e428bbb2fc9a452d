#include "api/framework/Communicator.h"
#include "api/transfer/FileTransferMgr.h"
#include "api/transfer/IFileTransfer.h"

bool FileTranferImpl::Init(IResponseEvent* responseEvent)
{
    return FileTransferMgr::GetInstance()->Init(responseEvent, &Communicator::GetInstance()->GetNotifier());
}

int FileTranferImpl::Uninit()
{
    return FileTransferMgr::GetInstance()->Uninit();
}

TransferTicket FileTranferImpl::AddUpload(StoviaUploadItem* item)
{
    return FileTransferMgr::GetInstance()->AddUpload(item);
}

void FileTranferImpl::CancelUpload(int id)
{
    FileTransferMgr::GetInstance()->CancelUpload(id);
}

TransferTicket FileTranferImpl::AddDownload(StoviaDownloadItem* item)
{
    return FileTransferMgr::GetInstance()->AddDownload(item);
}

void FileTranferImpl::CancelDownload(int id)
{
    FileTransferMgr::GetInstance()->CancelDownload(id);
}

TransferTicket FileTranferImpl::AddThumbnail(ThumbnailDownloadItem* item)
{
    return FileTransferMgr::GetInstance()->AddThumbnail(item);
}

int FileTranferImpl::ClearThumbnails()
{
    return FileTransferMgr::GetInstance()->ClearThumbnails();
}
