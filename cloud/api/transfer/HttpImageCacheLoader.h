#pragma once

// The user-interface thread's front end for cloud transfers: thumbnails, downloads of cloud
// files and uploads. Repeated requests are answered from memory or from the file on disk;
// the rest become transfer items for the file transfer manager. Completion events come back
// on the user-interface thread and go to the loader's own listeners.

#include "api/framework/DataObject.h"
#include "api/framework/Observed.h"
#include "api/records/StoviaItemInfo.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace cloud {

class IFileTransfer;
class IFileTransferSendListener;

class IHttpImageCacheEventListener {
public:
    virtual ~IHttpImageCacheEventListener() = default;
    virtual void OnThumbnailDownloaded(bool ok, ThumbnailDownloadItem* item) = 0;
    virtual void OnStoviaDownloaded(bool /*ok*/, StoviaDownloadItem* /*item*/) { }
    virtual void OnStoviaUploaded(bool /*ok*/, StoviaUploadItem* /*item*/) { }
};

struct ThumbnailType {
    int id;
    std::string_view code;
};

inline constexpr std::array<ThumbnailType, 31> kThumbnailTypeTable { {
    { 0, "s1" },
    { 1, "s2" },
    { 2, "s3" },
    { 3, "s4" },
    { 4, "s5" },
    { 5, "s20" },
    { 6, "m1" },
    { 7, "m2" },
    { 8, "m3" },
    { 9, "m20" },
    { 10, "r1" },
    { 11, "r2" },
    { 12, "r3" },
    { 13, "r4" },
    { 14, "f20" },
    { 15, "crop5" },
    { 16, "crop6" },
    { 17, "m21" },
    { 18, "m22" },
    { 19, "m23" },
    { 20, "w200" },
    { 21, "w400" },
    { 22, "w600" },
    { 23, "w800" },
    { 24, "w1000" },
    { 25, "f200_200" },
    { 26, "f400_400" },
    { 27, "f600_600" },
    { 28, "f800_800" },
    { 29, "f1000_1000" },
    { 30, "f97_97" },
} };

class HttpImageCacheLoader : public Observed<IHttpImageCacheEventListener>, public IResponseEventListener {
public:
    static constexpr int kDefaultThumbnailType = 21; // "w400"

    static HttpImageCacheLoader* GetInstance();

    bool Init(IResponseEvent* responseEvent);
    void Uninit();
    void AddListener(IHttpImageCacheEventListener* listener) { Add(listener); }
    void RemoveListener(IHttpImageCacheEventListener* listener) { Remove(listener); }

    void SetThumbnailType(int id);
    int GetThumbnailTypeId() const;
    const std::string& GetThumbnailType() const { return m_thumbnailType; }

    // The local path when the thumbnail is already there; "" when a download was queued or
    // nothing was done.
    std::u16string RequestThumbnail(const std::u16string& cloudPath, const std::string& key,
        const std::u16string& localPath, const std::u16string& lastModified, int32_t tag,
        std::shared_ptr<void> ownedBlock, bool force);
    std::u16string RequestThumbnail(const StoviaItemInfo& item, const std::u16string& localPath, bool force);
    int ClearThumbnailRequests();

    std::u16string DownloadStoviaFile(
        const StoviaItemInfo& item, const std::u16string& localPath, IFileTransferSendListener* listener, bool force);
    std::u16string DownloadFile(const std::u16string& cloudPath, const std::u16string& localPath,
        IFileTransferSendListener* listener, bool force);
    void CancelDownload(const std::string& key);
    void CancelDownload(const std::u16string& key);
    // False when nothing was queued (no local path, or the manager refused it).
    bool UploadStoviaFile(const std::u16string& remoteFolder, const std::u16string& fileName,
        const std::u16string& localPath, bool overwrite, IFileTransferSendListener* listener);

    void SetThumbnailFolder(const std::string& path);
    void SetThumbnailFolder(const std::u16string& path);
    const std::string& GetThumbnailFolder() const { return m_thumbnailFolder; }
    std::u16string GetThumbnailFolderW() const;

    // The thumbnail address of a key: http://<thumbnail domain>/<key>?type=<code>[&setidc=…];
    // "" while the thumbnail domain is not a plain host name.
    std::string ThumbnailUrl(const std::string& key) const;

    void OnThumbnailDownloaded(bool ok, ThumbnailDownloadItem* item) override;
    void OnStoviaDownloaded(bool ok, StoviaDownloadItem* item) override;

    // Replaces the transfer interface (tests).
    void SetTransferForTests(std::shared_ptr<IFileTransfer> transfer);

private:
    HttpImageCacheLoader();
    std::u16string RequestThumbnailItem(std::unique_ptr<ThumbnailDownloadItem> item, bool force);
    // A transfer the manager refused (no drive session, a failed login) never runs and is never
    // announced: its listener hears "stopped" at once instead of waiting for nothing.
    static void TellStopped(IFileTransferSendListener* listener, const std::u16string& localPath);

    std::map<std::u16string, std::u16string> m_fileCache;
    std::map<std::string, std::u16string> m_thumbnailCache;
    std::shared_ptr<IFileTransfer> m_transfer;
    std::string m_thumbnailType;
    std::string m_thumbnailFolder;
    // The transfer id of each key's latest download, and its item: only that item's end
    // forgets the key, so an earlier download of the same key ending cannot.
    struct QueuedDownload {
        int id { 0 };
        const StoviaDownloadItem* item { nullptr };
    };
    std::map<std::string, QueuedDownload> m_downloadIds;
    IResponseEvent* m_responseEvent { nullptr };
};

} // namespace cloud
