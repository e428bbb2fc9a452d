#pragma once

// The base of every request and reply record of the cloud services, its result record, the
// request kinds and the listener interfaces of the framework.

#include <cstdint>
#include <string>

namespace cloud {

// Outcome of a request: 0 success, -1 failure (handlers), -3 no network (queued road only).
struct RequestResult {
    int32_t code { 0 };
    int32_t detail { 0 };
    std::u16string message;
};

namespace RequestKind {
constexpr int DataConfigInfo = 1000;
constexpr int StoviaList = 1001;
constexpr int PathExist = 1002;
constexpr int ImageIdToStoviaPath = 1003;
constexpr int EventPossible = 1004;
constexpr int MultiEditImageList = 1005;
constexpr int SVLogin = 3000;
constexpr int SVUserInfo = 3001;
constexpr int SVList = 3002;
constexpr int SVProperty = 3003;
constexpr int SVDiskSpace = 3004;
constexpr int SVCreateFolder = 3005;
} // namespace RequestKind

// Which handler serves a queued request.
namespace ServiceId {
constexpr uint32_t PhotoAlbum = 0;
constexpr uint32_t Stovia = 1;
} // namespace ServiceId

class IResponseEventListener;

class DataObject {
public:
    virtual ~DataObject() = default;

    IResponseEventListener* GetOwner() const { return m_owner; }
    int GetKind() const { return m_kind; }
    uint32_t GetService() const { return m_service; }
    RequestResult GetResult() const { return m_result; }
    void SetResult(const RequestResult& result) { m_result = result; }
    void SetOwner(IResponseEventListener* owner) { m_owner = owner; }

protected:
    DataObject() = default;
    DataObject(const DataObject&) = default;
    DataObject& operator=(const DataObject&) = default;

    IResponseEventListener* m_owner { nullptr };
    int32_t m_kind { 0 };
    uint32_t m_service { 0 };
    RequestResult m_result;
};

// Records of the photo-album API (service 0).
class PhotoAlbumDataObject : public DataObject {
public:
    PhotoAlbumDataObject() { m_service = ServiceId::PhotoAlbum; }
};

// Records of the cloud drive (service 1).
class StoviaDataObject : public DataObject {
public:
    StoviaDataObject() { m_service = ServiceId::Stovia; }
    StoviaDataObject(const StoviaDataObject&) = default;
    StoviaDataObject& operator=(const StoviaDataObject&) = default;
};

class ThumbnailDownloadItem;
class StoviaDownloadItem;
class StoviaUploadItem;

class IRequestEventListener {
public:
    virtual ~IRequestEventListener() = default;
    virtual bool OnRequest(int kind, DataObject* request, DataObject* reply) = 0;
};

class IResponseEventListener {
public:
    virtual ~IResponseEventListener() = default;
    virtual bool OnResponse(int /*kind*/, DataObject* /*reply*/) { return false; }
    virtual void OnThumbnailDownloaded(bool /*success*/, ThumbnailDownloadItem* /*item*/) { }
    virtual void OnStoviaDownloaded(bool /*success*/, StoviaDownloadItem* /*item*/) { }
    virtual void OnStoviaUploaded(bool /*success*/, StoviaUploadItem* /*item*/) { }
};

class IResponseEvent {
public:
    virtual ~IResponseEvent() = default;
    virtual void AddListener(IResponseEventListener* listener) = 0;
    virtual void RemoveListener(IResponseEventListener* listener) = 0;
    virtual bool IsNetworkAvailable(bool refresh) = 0;
};

class INetworkEventListener {
public:
    virtual ~INetworkEventListener() = default;
    virtual void OnNetworkStateChanged(bool /*available*/) { }
};

} // namespace cloud
