#pragma once

// The narrow interface through which the image cache loader drives the file transfer
// manager; FileTransferImpl (the name as the suite has always spelled it) forwards every call
// to the manager's singleton.

#include "api/transfer/TransferItems.h"

#include <memory>

namespace cloud {

class IResponseEvent;

class IFileTransfer {
public:
    virtual ~IFileTransfer() = default;
    virtual bool Init(IResponseEvent* responseEvent) = 0;
    virtual int Uninit() = 0;
    virtual TransferTicket AddUpload(std::unique_ptr<StoviaUploadItem> item) = 0;
    virtual void CancelUpload(int id) = 0;
    virtual TransferTicket AddDownload(std::unique_ptr<StoviaDownloadItem> item) = 0;
    virtual void CancelDownload(int id) = 0;
    virtual TransferTicket AddThumbnail(std::unique_ptr<ThumbnailDownloadItem> item) = 0;
    virtual int ClearThumbnails() = 0;
};

class FileTransferImpl : public IFileTransfer {
public:
    bool Init(IResponseEvent* responseEvent) override;
    int Uninit() override;
    TransferTicket AddUpload(std::unique_ptr<StoviaUploadItem> item) override;
    void CancelUpload(int id) override;
    TransferTicket AddDownload(std::unique_ptr<StoviaDownloadItem> item) override;
    void CancelDownload(int id) override;
    TransferTicket AddThumbnail(std::unique_ptr<ThumbnailDownloadItem> item) override;
    int ClearThumbnails() override;
};

} // namespace cloud
