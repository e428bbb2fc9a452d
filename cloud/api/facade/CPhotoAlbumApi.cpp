/*
 * Passes the programs' requests to the shared Communicator and keeps the little that outlasts a
 * call: cookie, user id, login flag and last result code. Start has to come before the requests
 * and Stop after them. Most methods fill a request record and wait in Send for the reply, while
 * PostListRequest queues its pair and returns at once. RequestListWithAlbum is the longest path:
 * it asks for the drive's listing, then the album's, and joins them in MergeAlbumList, which works
 * on its arguments alone.
 */
#include "api/facade/CPhotoAlbumApi.h"

#include "api/album/AlbumResultCodes.h"
#include "api/framework/Communicator.h"
#include "api/records/Requests.h"
#include "api/records/Responses.h"
#include "api/util/CloudStrings.h"

#include <algorithm>
#include <memory>

namespace cloud {

namespace {

constexpr const char16_t* kCollection = u"collection";
constexpr const char16_t* kDriveRoot = u"/";

} // namespace

CPhotoAlbumApi::~CPhotoAlbumApi() = default;

// Listeners are added before anything is started, so an early reply already finds them. The loader
// gets the same m_responseEvent as the communicator. A false return undoes nothing here; Stop
// takes the listeners off again.
bool CPhotoAlbumApi::Start()
{
    m_responseEvent.AddListener(this);
    HttpImageCacheLoader::GetInstance()->AddListener(this);
    if (!Communicator::GetInstance()->Start(&m_responseEvent))
        return false;
    return HttpImageCacheLoader::GetInstance()->Init(&m_responseEvent);
}

void CPhotoAlbumApi::Stop()
{
    m_responseEvent.RemoveListener(this);
    HttpImageCacheLoader::GetInstance()->RemoveListener(this);
    HttpImageCacheLoader::GetInstance()->Uninit();
    // Existing is asked instead of GetInstance, so that stopping does not first create a
    // communicator.
    if (Communicator* communicator = Communicator::Existing())
        communicator->Stop();
    Communicator::Release();
}

void CPhotoAlbumApi::SetCookie(const std::u16string& cookie)
{
    m_cookie = cookie;
    Communicator::GetInstance()->SetCookie(cookie);
}

bool CPhotoAlbumApi::Login(const std::u16string& userId, const std::u16string& cookie, SVLoginResponse* reply)
{
    m_userId = userId;
    Communicator::GetInstance()->SetUserId(userId);
    SVLoginRequest request;
    request.userId = userId;
    request.cookie = cookie;
    const bool ok = Communicator::GetInstance()->Send(&request, reply);
    // The return value tells only whether the exchange worked; a refused login still returns true.
    // IsLoggedIn needs `success` in the reply as well, so a null `reply` leaves it false.
    m_loggedIn = ok && reply && reply->success ? 1 : 0;
    return ok;
}

void CPhotoAlbumApi::RequestDataConfigInfo()
{
    // The namespace is spelled out because the method of the same name hides the record type
    // inside this class.
    cloud::RequestDataConfigInfo request;
    request.SetOwner(this);
    ResponseDataConfigInfo reply;
    reply.SetOwner(this);
    Communicator* communicator = Communicator::GetInstance();
    // The communicator keeps its earlier setidc unless the reply arrived with code 0.
    if (communicator->Send(&request, &reply) && reply.GetResult().code == 0)
        communicator->SetSetidc(reply.userData.setidc);
}

bool CPhotoAlbumApi::RequestProperty(const std::u16string& cloudPath, uint8_t isFolder, SVPropertyResponse* reply)
{
    SVPropertyRequest request;
    request.path = cloudPath;
    request.isFolder = isFolder;
    return Communicator::GetInstance()->Send(&request, reply);
}

int CPhotoAlbumApi::IsModified(
    const std::u16string& known, const std::u16string& cloudPath, uint8_t isFolder, std::u16string& modified)
{
    SVPropertyResponse reply;
    // An empty path asks about the drive's root. A failed request counts as modified and hands
    // back an empty time, so the caller fetches again rather than trusting old data.
    const bool ok = RequestProperty(cloudPath.empty() ? kDriveRoot : cloudPath, isFolder, &reply);
    if (ok && reply.item.lastModified == known)
        return 0;
    modified = ok ? reply.item.lastModified : std::u16string();
    return 1;
}

bool CPhotoAlbumApi::RequestPathExist(const std::u16string& path, ResponsePathExist* reply)
{
    cloud::RequestPathExist request;
    request.path = path;
    return Communicator::GetInstance()->Send(&request, reply);
}

bool CPhotoAlbumApi::RequestImageIdToStoviaPath(const std::u16string& imageId, ResponseImageIdToStoviaPath* reply)
{
    cloud::RequestImageIdToStoviaPath request;
    request.imageId = imageId;
    return Communicator::GetInstance()->Send(&request, reply);
}

bool CPhotoAlbumApi::RequestEventPossible(ResponseEventPossible* reply)
{
    cloud::RequestEventPossible request;
    return Communicator::GetInstance()->Send(&request, reply);
}

bool CPhotoAlbumApi::RequestMultiEditImageList(
    const std::u16string& userId, const std::u16string& editId, ResponseMultiEditImageList* reply)
{
    cloud::RequestMultiEditImageList request;
    request.userId = userId;
    request.editId = editId;
    return Communicator::GetInstance()->Send(&request, reply);
}

bool CPhotoAlbumApi::RequestAlbumList(const std::u16string& folderPath, ResponseStoviaList* reply)
{
    RequestStoviaList request;
    request.folderPath = folderPath;
    return Communicator::GetInstance()->Send(&request, reply);
}

int CPhotoAlbumApi::PostListRequest(const std::u16string& folderPath)
{
    // Request and reply live on the heap because they outlast this call; ownership passes to the
    // communicator.
    auto request = std::make_unique<RequestStoviaList>();
    request->folderPath = folderPath;
    request->SetOwner(this);
    auto reply = std::make_unique<ResponseStoviaList>();
    reply->SetOwner(this);
    return Communicator::GetInstance()->PostRequest(std::move(request), std::move(reply));
}

bool CPhotoAlbumApi::SendRequest(DataObject* request, DataObject* reply)
{
    return Communicator::GetInstance()->Send(request, reply);
}

int CPhotoAlbumApi::RequestListWithAlbum(RequestStoviaList* albumRequest, SVListResponse* cloudListing)
{
    if (!albumRequest || !cloudListing)
        return 0;
    // This changes the caller's record, so that both listings are asked for the same folder.
    if (albumRequest->folderPath.empty())
        albumRequest->folderPath = kDriveRoot;
    SVListRequest listRequest;
    listRequest.folderPath = albumRequest->folderPath;
    if (!Communicator::GetInstance()->Send(&listRequest, cloudListing))
        return 0;
    // If this second request fails, `cloudListing` already holds the drive's unmerged listing, so
    // its contents count only when 1 is returned.
    ResponseStoviaList albumList;
    if (!Communicator::GetInstance()->Send(albumRequest, &albumList))
        return 0;
    MergeAlbumList(*cloudListing, albumList);
    return 1;
}

// Rebuilds `items` from both sources: folders come from the drive, files only where both listings
// name them. With folders A and B and files 1.jpg and 2.jpg on the drive, and an album listing of
// A and 1.jpg, the result is A, B and 1.jpg, where A also has its cover and image count.
void CPhotoAlbumApi::MergeAlbumList(SVListResponse& cloudListing, const ResponseStoviaList& albumList)
{
    std::vector<StoviaItemInfo> merged;
    for (const StoviaItemInfo& item : cloudListing.items) {
        if (item.resourceType != kCollection)
            continue;
        StoviaItemInfo folder = item;
        folder.isAlbumFolder = 1;
        LastPathComponent(folder.path, folder.name);
        merged.push_back(std::move(folder));
    }
    for (const auto& album : albumList.folders) {
        // The index must still be keyed by full path here. An album the drive does not list is
        // skipped.
        auto it = cloudListing.index.find(album->folderPath);
        if (it == cloudListing.index.end())
            continue;
        StoviaItemInfo& item = it->second;
        item.isAlbumFolder = 1;
        LastPathComponent(item.path, item.name);
        item.coverFileId = album->coverFileId;
        item.coverId = album->coverId;
        item.hasCover = album->coverId.empty() ? 0 : 1;
        item.uploadDate = item.lastModified;
        item.imageCount = album->imageCount;
        // The first loop has usually added this folder already; replacing it in place keeps its
        // position and avoids a second entry.
        auto same
            = std::find_if(merged.begin(), merged.end(), [&](const StoviaItemInfo& m) { return m.path == item.path; });
        if (same != merged.end())
            *same = item;
        else
            merged.push_back(item);
    }
    const std::u16string prefix = ResponseStoviaList::FolderPrefix(albumList.folderPath);
    for (const auto& file : albumList.files) {
        auto it = cloudListing.index.find(prefix + file->fileName);
        if (it == cloudListing.index.end())
            continue;
        StoviaItemInfo& item = it->second;
        item.name = file->fileName;
        item.fileId = file->fileId;
        item.fileKey = file->fileKey;
        item.workYN = file->workYN;
        item.ownerId = file->ownerId;
        item.ownerIdx = file->ownerIdx;
        item.uploadDate = file->uploadDate;
        item.photoDate = file->photoDate;
        merged.push_back(item);
    }
    // `items` is replaced only now, and the index is then keyed by name for later lookups. A
    // merged listing therefore cannot go through this method again, as the path lookups above
    // would find nothing.
    cloudListing.items = std::move(merged);
    cloudListing.RebuildIndexByName();
}

void CPhotoAlbumApi::ResetResultCode()
{
    m_resultCode = kAlbumResultUnknown;
}

int CPhotoAlbumApi::ResultCodeFromText(const char* text)
{
    return AlbumResultCodeFromText(text);
}

std::u16string CPhotoAlbumApi::GetResultMessage() const
{
    return std::u16string(AlbumResultMessage(m_resultCode));
}

bool CPhotoAlbumApi::OnResponse(int kind, DataObject* reply)
{
    // Queued replies need nothing more here: the records are read and deleted by the framework.
    (void)reply;
    return kind == RequestKind::DataConfigInfo || kind == RequestKind::StoviaList;
}

} // namespace cloud
