#pragma once

// A transfer interface that records what the image cache loader asks of it and moves nothing:
// each add answers the next id (or, with `refuseWith` set, refuses with that failure), cancels
// are listed.

#include "api/transfer/IFileTransfer.h"
#include "api/transfer/TransferItems.h"

#include "winutf.h"

#include <memory>
#include <string>
#include <vector>

namespace glimmora::test {

struct RecordingTransfer : cloud::IFileTransfer {
    bool Init(cloud::IResponseEvent*) override { return true; }
    int Uninit() override { return 0; }
    cloud::TransferTicket AddUpload(std::unique_ptr<cloud::StoviaUploadItem> item) override
    {
        uploads.push_back(win32::ToUtf8(item->cloudPath));
        if (refuseWith != 0)
            return { 0, refuseWith };
        return { static_cast<int>(uploads.size()), 0 };
    }
    void CancelUpload(int) override { }
    cloud::TransferTicket AddDownload(std::unique_ptr<cloud::StoviaDownloadItem> item) override
    {
        downloads.push_back(item->itemInfo.fileKey);
        downloadPaths.push_back(win32::ToUtf8(item->cloudPath));
        downloadItems.push_back(std::move(item));
        if (refuseWith != 0)
            return { 0, refuseWith };
        return { static_cast<int>(downloads.size()), 0 };
    }
    void CancelDownload(int id) override { cancelled.push_back(id); }
    cloud::TransferTicket AddThumbnail(std::unique_ptr<cloud::ThumbnailDownloadItem> item) override
    {
        thumbnails.push_back(win32::ToUtf8(item->localPath));
        keys.push_back(item->key);
        tags.push_back(item->tag);
        urls.push_back(item->url);
        return { static_cast<int>(thumbnails.size()), 0 };
    }
    int ClearThumbnails() override { return 0; }

    int refuseWith { 0 };
    std::vector<std::string> thumbnails;
    std::vector<std::string> keys;
    std::vector<int> tags;
    std::vector<std::string> urls;
    std::vector<std::string> downloads;
    std::vector<std::string> downloadPaths;
    // Kept, as the manager keeps them until their end is announced.
    std::vector<std::unique_ptr<cloud::StoviaDownloadItem>> downloadItems;
    std::vector<int> cancelled;
    std::vector<std::string> uploads;
};

} // namespace glimmora::test
