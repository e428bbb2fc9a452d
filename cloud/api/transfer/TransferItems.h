#pragma once

// Transfer items: what the image cache loader asks the transfer manager to move. Registered
// in the TransferRegistry, which owns them from then on.

#include "api/framework/DataObject.h"
#include "api/records/StoviaItemInfo.h"
#include "api/transfer/TransferSession.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace cloud {

class IFileTransferSendListener;

class FileDownloadItem {
public:
    virtual ~FileDownloadItem() = default;

    std::u16string cloudPath;
    std::u16string localPath;
    RequestResult result;
    std::atomic<uint8_t> cancelled { 0 };
    std::atomic<uint8_t> done { 0 };
};

class ThumbnailDownloadItem : public FileDownloadItem {
public:
    static constexpr const char* kDefaultTypeCode = "w400";

    int32_t tag { 0 };
    std::string key;
    std::string pathAndQuery;
    std::string url;
    std::string typeCode { kDefaultTypeCode };
    // A block the requester handed over with the request, released with the item.
    std::shared_ptr<void> ownedBlock;
    StoviaItemInfo itemInfo;
};

class StoviaDownloadItem : public FileDownloadItem {
public:
    StoviaItemInfo itemInfo;
    std::unique_ptr<TransferRecord> transferItem;
    IFileTransferSendListener* listener { nullptr };
};

class StoviaUploadItem : public FileDownloadItem {
public:
    std::u16string remoteFolder; // ends in '/'
    std::u16string fileName;
    uint8_t overwrite { 0 };
    StoviaItemInfo itemInfo;
    std::unique_ptr<TransferRecord> transferItem;
    IFileTransferSendListener* listener { nullptr };
};

// A progress report, posted from a worker and deleted by the user-interface thread.
struct TransferProgress {
    IFileTransferSendListener* listener { nullptr };
    int32_t state { -1 }; // 0 in progress, 1 stopped, 2 complete
    std::u16string path;
    int64_t total { 0 };
    int64_t transferred { 0 };
};

// What adding a transfer gave: an id, or why there is none. Ids and failure codes never
// share one number.
struct TransferTicket {
    int id { 0 };
    int failure { 0 }; // the session's login code when the login failed, else 0
    bool Queued() const { return id > 0; }
};

} // namespace cloud
