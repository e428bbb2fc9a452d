#pragma once

// The narrow interface through which the image cache loader drives the file transfer
// manager; FileTranferImpl forwards every call to the manager's singleton.

#include "api/transfer/TransferItems.h"

class IResponseEvent;

class IFileTransfer {
public:
    virtual ~IFileTransfer() = default;
    virtual bool Init(IResponseEvent* responseEvent) = 0;
    virtual int Uninit() = 0;
    virtual TransferTicket AddUpload(StoviaUploadItem* item) = 0;
    virtual void CancelUpload(int id) = 0;
    virtual TransferTicket AddDownload(StoviaDownloadItem* item) = 0;
    virtual void CancelDownload(int id) = 0;
    virtual TransferTicket AddThumbnail(ThumbnailDownloadItem* item) = 0;
    virtual int ClearThumbnails() = 0;
};

class FileTranferImpl : public IFileTransfer {
public:
    bool Init(IResponseEvent* responseEvent) override;
    int Uninit() override;
    TransferTicket AddUpload(StoviaUploadItem* item) override;
    void CancelUpload(int id) override;
    TransferTicket AddDownload(StoviaDownloadItem* item) override;
    void CancelDownload(int id) override;
    TransferTicket AddThumbnail(ThumbnailDownloadItem* item) override;
    int ClearThumbnails() override;
};
