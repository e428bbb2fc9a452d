#pragma once

// The programs' entry to the cloud services: starts and stops the communicator and the image
// cache loader, signs in, and sends each request synchronously, with the login sequence, the
// modification check of one cloud item and the merge of a drive listing with the album
// listing of the same folder.

#include "api/framework/DataObject.h"
#include "api/framework/ResponseEventImpl.h"
#include "api/records/AlbumRecords.h"
#include "api/transfer/HttpImageCacheLoader.h"

#include "common/system/CSingleton.h"

#include <string>
#include <string_view>

namespace cloud {

struct RequestStoviaList;
struct SVListResponse;
struct SVLoginResponse;
struct SVPropertyResponse;
struct ResponsePathExist;
struct ResponseImageIdToStoviaPath;
struct ResponseEventPossible;
struct ResponseMultiEditImageList;
struct ResponseStoviaList;

class CPhotoAlbumApi : public common::CSingleton<CPhotoAlbumApi>,
                       public IResponseEventListener,
                       public IHttpImageCacheEventListener {
    friend class common::CSingleton<CPhotoAlbumApi>;

public:
    ~CPhotoAlbumApi() override;

    bool Start();
    void Stop();
    bool IsLoggedIn() const { return m_loggedIn != 0; }

    void SetCookie(const std::u16string& cookie);
    bool Login(const std::u16string& userId, const std::u16string& cookie, SVLoginResponse* reply);
    void RequestDataConfigInfo();
    bool RequestProperty(const std::u16string& cloudPath, uint8_t isFolder, SVPropertyResponse* reply);
    // 0 when the item's time equals `known` (output untouched); else 1 with the server's time.
    int IsModified(
        const std::u16string& known, const std::u16string& cloudPath, uint8_t isFolder, std::u16string& modified);
    bool RequestPathExist(const std::u16string& path, ResponsePathExist* reply);
    bool RequestImageIdToStoviaPath(const std::u16string& imageId, ResponseImageIdToStoviaPath* reply);
    bool RequestEventPossible(ResponseEventPossible* reply);
    bool RequestMultiEditImageList(
        const std::u16string& userId, const std::u16string& editId, ResponseMultiEditImageList* reply);
    bool RequestAlbumList(const std::u16string& folderPath, ResponseStoviaList* reply);
    // Queued: the reply reaches OnResponse on the user-interface thread.
    int PostListRequest(const std::u16string& folderPath);
    bool SendRequest(DataObject* request, DataObject* reply);
    // 1 when both listings arrived and were merged into `cloudListing`.
    int RequestListWithAlbum(RequestStoviaList* albumRequest, SVListResponse* cloudListing);
    static void MergeAlbumList(SVListResponse& cloudListing, const ResponseStoviaList& albumList);

    int GetResultCode() const { return m_resultCode; }
    void SetResultCode(int code) { m_resultCode = code; }
    void ResetResultCode();
    static int ResultCodeFromText(const char* text);
    std::u16string GetResultMessage() const;

    ResponseEventImpl& ResponseEvent() { return m_responseEvent; }

    bool OnResponse(int kind, DataObject* reply) override;
    void OnThumbnailDownloaded(bool, ThumbnailDownloadItem*) override { }
    void OnStoviaDownloaded(bool, StoviaDownloadItem*) override { }

private:
    CPhotoAlbumApi() = default;

    std::u16string m_cookie;
    std::u16string m_userId;
    uint8_t m_loggedIn { 0 };
    int m_resultCode { 0 };
    ResponseEventImpl m_responseEvent;
};

} // namespace cloud
