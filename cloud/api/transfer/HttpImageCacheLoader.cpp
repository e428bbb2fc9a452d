/*
 * Answers requests for thumbnails and cloud files from in-memory maps or from the file on disk,
 * and hands the rest to m_transfer as transfer items. Thumbnail and file requests take the same
 * path: refuse empty input, look in the map, look on disk, then queue. With force, the map entry
 * is dropped and the disk check skipped. The maps are filled when a request finds the file on
 * disk, not when a transfer ends; completion events just reach the listeners and tidy
 * m_downloadIds. Init hooks the loader to the event source, and Uninit unhooks it and empties the
 * maps.
 */
#include "api/transfer/HttpImageCacheLoader.h"

#include "api/framework/Communicator.h"
#include "api/transfer/IFileTransfer.h"
#include "api/transfer/IFileTransferSendListener.h"
#include "api/transfer/TransferItems.h"
#include "api/util/CloudStrings.h"

#include "common/system/InstallInfo.h"
#include "common/text/StringUtil.h"
#include "winutf.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

using namespace common;

namespace cloud {

namespace {

constexpr DWORD kDataFolderCapacity = 260;
// The listener's "stopped" state.
constexpr int32_t kStoppedState = 1;
constexpr size_t kRecordPathCapacity = 260;

bool FileExists(const std::u16string& path)
{
    // With an error_code the check does not throw, and a path that cannot be examined counts as
    // absent, so the caller goes on to queue a download.
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::path(win32::ToUtf8(path)), ignored);
}

// A host name with an optional port: anything else from a server reply is not put into a URL.
bool IsHostText(const std::string& text)
{
    // The parameter is unsigned char because isalnum is undefined for negative values, which a
    // plain char can hold for bytes above 127. "host:80" passes; "host/x" fails on its slash.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '-' || c == ':';
    });
}

// The drive client's path fields hold 260 characters with the terminator.
std::u16string RecordPath(const std::u16string& path)
{
    // Cuts at 259 UTF-16 units so the terminator still fits: a 300-unit path loses its last 41.
    // The item's own cloudPath and localPath keep the full text.
    return path.substr(0, kRecordPathCapacity - 1);
}

} // namespace

HttpImageCacheLoader* HttpImageCacheLoader::GetInstance()
{
    // Held through a pointer that is not deleted, so the destructor does not run at program exit.
    static HttpImageCacheLoader* instance = new HttpImageCacheLoader();
    return instance;
}

HttpImageCacheLoader::HttpImageCacheLoader()
    : m_transfer(std::make_shared<FileTransferImpl>())
{
    SetThumbnailType(kDefaultThumbnailType);
    WCHAR buffer[kDataFolderCapacity] {};
    GetLocalLowDataFolder(buffer, kDataFolderCapacity);
    std::u16string folder = std::u16string(buffer) + u"/Thumbnail";
    // Backslashes are turned first because SetThumbnailFolder finds the last folder name by
    // looking for a forward slash.
    ReplaceAllW(folder, u"\\", u"/");
    SetThumbnailFolder(folder);
}

bool HttpImageCacheLoader::Init(IResponseEvent* responseEvent)
{
    // Kept without ownership so that Uninit can unhook from the same source, which therefore has
    // to live until then.
    m_responseEvent = responseEvent;
    if (responseEvent)
        responseEvent->AddListener(this);
    return m_transfer->Init(responseEvent);
}

void HttpImageCacheLoader::Uninit()
{
    // The loader stops listening before the transfer side shuts down, so events this source raises
    // during the shutdown no longer reach it. The thumbnail type and folder are kept.
    if (m_responseEvent)
        m_responseEvent->RemoveListener(this);
    m_responseEvent = nullptr;
    m_transfer->Uninit();
    m_fileCache.clear();
    m_thumbnailCache.clear();
    m_downloadIds.clear();
}

void HttpImageCacheLoader::SetTransferForTests(std::shared_ptr<IFileTransfer> transfer)
{
    // A null argument brings back the real implementation, so m_transfer is not left null.
    m_transfer = transfer ? std::move(transfer) : std::make_shared<FileTransferImpl>();
}

// An id outside the table leaves the current type unchanged. As the constructor sets the default
// first, m_thumbnailType holds a code from the table from then on.
void HttpImageCacheLoader::SetThumbnailType(int id)
{
    for (const ThumbnailType& type : kThumbnailTypeTable) {
        if (type.id == id) {
            m_thumbnailType = std::string(type.code);
            return;
        }
    }
}

int HttpImageCacheLoader::GetThumbnailTypeId() const
{
    for (const ThumbnailType& type : kThumbnailTypeTable) {
        // The lengths must match first because strncasecmp stops after type.code.size()
        // characters: without that test, a current type of "s20" would match the earlier row "s2".
        // Case is ignored.
        if (type.code.size() == m_thumbnailType.size()
            && strncasecmp(type.code.data(), m_thumbnailType.c_str(), type.code.size()) == 0)
            return type.id;
    }
    return -1;
}

// Without a Communicator the domain is empty and so is the result. The key and setidc are escaped
// but the domain goes in as it is, which is why it has to pass IsHostText first.
std::string HttpImageCacheLoader::ThumbnailUrl(const std::string& key) const
{
    Communicator* communicator = Communicator::Existing();
    const std::string domain = communicator ? communicator->GetThumbDomain() : std::string();
    const std::string setidc = communicator ? communicator->GetSetidc() : std::string();
    if (!IsHostText(domain))
        return {};
    std::string url = "http://" + domain + "/" + UrlEncode(key) + "?type=" + m_thumbnailType;
    if (!setidc.empty())
        url += "&setidc=" + UrlEncode(setidc);
    return url;
}

std::u16string HttpImageCacheLoader::RequestThumbnail(const std::u16string& cloudPath, const std::string& key,
    const std::u16string& localPath, const std::u16string& lastModified, int32_t tag, std::shared_ptr<void> ownedBlock,
    bool force)
{
    auto item = std::make_unique<ThumbnailDownloadItem>();
    item->cloudPath = cloudPath;
    item->key = key;
    item->localPath = localPath;
    item->tag = tag;
    item->ownedBlock = std::move(ownedBlock);
    // Of the item info just the modification time is known here; the other overload copies a whole
    // StoviaItemInfo but sets no tag or owned block.
    item->itemInfo.lastModified = lastModified;
    return RequestThumbnailItem(std::move(item), force);
}

std::u16string HttpImageCacheLoader::RequestThumbnail(
    const StoviaItemInfo& info, const std::u16string& localPath, bool force)
{
    auto item = std::make_unique<ThumbnailDownloadItem>();
    item->cloudPath = info.path;
    item->key = info.fileKey;
    item->localPath = localPath;
    item->itemInfo = info;
    return RequestThumbnailItem(std::move(item), force);
}

// Takes ownership of the item. On an early return it is destroyed here, along with its share of
// ownedBlock, and nothing is queued; otherwise it moves on to the transfer side.
std::u16string HttpImageCacheLoader::RequestThumbnailItem(std::unique_ptr<ThumbnailDownloadItem> item, bool force)
{
    if (item->cloudPath.empty() || item->key.empty())
        return {};
    if (auto it = m_thumbnailCache.find(item->key); it != m_thumbnailCache.end()) {
        if (!force)
            return it->second;
        // The old entry goes before the new download is queued, so a later request without force
        // checks the disk again.
        m_thumbnailCache.erase(it);
    }
    if (!force && FileExists(item->localPath)) {
        m_thumbnailCache[item->key] = item->localPath;
        return item->localPath;
    }
    // pathAndQuery carries the key as given, whereas url carries it escaped and with the host.
    item->pathAndQuery = item->key + "?type=" + m_thumbnailType;
    item->url = ThumbnailUrl(item->key);
    m_transfer->AddThumbnail(std::move(item));
    return {};
}

int HttpImageCacheLoader::ClearThumbnailRequests()
{
    m_transfer->ClearThumbnails();
    return 0;
}

std::u16string HttpImageCacheLoader::DownloadStoviaFile(
    const StoviaItemInfo& info, const std::u16string& localPath, IFileTransferSendListener* listener, bool force)
{
    if (info.path.empty() || info.fileKey.empty())
        return {};
    // m_fileCache is shared with DownloadFile, which uses the cloud path as its key; here the
    // UTF-8 file key is widened to fit the map.
    const std::u16string cacheKey = win32::FromUtf8(info.fileKey);
    if (auto it = m_fileCache.find(cacheKey); it != m_fileCache.end()) {
        if (!force)
            return it->second;
        m_fileCache.erase(it);
    }
    if (!force && FileExists(localPath)) {
        m_fileCache[cacheKey] = localPath;
        return localPath;
    }
    auto item = std::make_unique<StoviaDownloadItem>();
    item->cloudPath = info.path;
    item->localPath = localPath;
    item->listener = listener;
    item->itemInfo = info;
    item->transferItem = std::make_unique<TransferRecord>();
    item->transferItem->sourcePath = RecordPath(info.path);
    item->transferItem->destinationPath = RecordPath(localPath);
    // Taken before the move empties item. The pointer serves as an identity for OnStoviaDownloaded
    // to compare and is not followed through the map, since the transfer side owns the object.
    const StoviaDownloadItem* queued = item.get();
    const TransferTicket ticket = m_transfer->AddDownload(std::move(item));
    if (ticket.Queued())
        m_downloadIds[info.fileKey] = { ticket.id, queued };
    else
        TellStopped(listener, localPath);
    return {};
}

// Works like DownloadStoviaFile but knows the file by its cloud path. It also refuses an empty
// localPath, and it records no transfer id, so CancelDownload cannot reach these transfers.
std::u16string HttpImageCacheLoader::DownloadFile(
    const std::u16string& cloudPath, const std::u16string& localPath, IFileTransferSendListener* listener, bool force)
{
    if (cloudPath.empty() || localPath.empty())
        return {};
    if (auto it = m_fileCache.find(cloudPath); it != m_fileCache.end()) {
        if (!force)
            return it->second;
        m_fileCache.erase(it);
    }
    if (!force && FileExists(localPath)) {
        m_fileCache[cloudPath] = localPath;
        return localPath;
    }
    auto item = std::make_unique<StoviaDownloadItem>();
    item->cloudPath = cloudPath;
    item->localPath = localPath;
    item->listener = listener;
    item->transferItem = std::make_unique<TransferRecord>();
    item->transferItem->sourcePath = RecordPath(cloudPath);
    item->transferItem->destinationPath = RecordPath(localPath);
    if (!m_transfer->AddDownload(std::move(item)).Queued())
        TellStopped(listener, localPath);
    return {};
}

void HttpImageCacheLoader::CancelDownload(const std::string& key)
{
    // A key without an entry is ignored. The entry stays after the cancel and goes when the end of
    // its item is reported.
    if (auto it = m_downloadIds.find(key); it != m_downloadIds.end())
        m_transfer->CancelDownload(it->second.id);
}

void HttpImageCacheLoader::CancelDownload(const std::u16string& key)
{
    CancelDownload(win32::ToUtf8(key));
}

bool HttpImageCacheLoader::UploadStoviaFile(const std::u16string& remoteFolder, const std::u16string& fileName,
    const std::u16string& localPath, bool overwrite, IFileTransferSendListener* listener)
{
    if (localPath.empty())
        return false;
    std::u16string folder = remoteFolder;
    // The slash comes before the join, so "/docs" and "/docs/" both give "/docs/a.txt" for the
    // file "a.txt".
    EnsureTrailingSlashW(folder);
    auto item = std::make_unique<StoviaUploadItem>();
    item->remoteFolder = folder;
    item->fileName = fileName;
    item->cloudPath = folder + fileName;
    item->localPath = localPath;
    item->overwrite = overwrite ? 1 : 0;
    item->listener = listener;
    item->transferItem = std::make_unique<TransferRecord>();
    // An upload reads the local path and writes the cloud path, the reverse of the records made
    // for downloads.
    item->transferItem->sourcePath = RecordPath(localPath);
    item->transferItem->destinationPath = RecordPath(item->cloudPath);
    if (m_transfer->AddUpload(std::move(item)).Queued())
        return true;
    TellStopped(listener, localPath);
    return false;
}

void HttpImageCacheLoader::TellStopped(IFileTransferSendListener* listener, const std::u16string& localPath)
{
    if (listener)
        listener->OnTransferProgress(kStoppedState, localPath, 0, 0);
}

void HttpImageCacheLoader::SetThumbnailFolder(const std::string& path)
{
    std::string folder = path;
    // For "/a/b" the last part is "b", so the folders are created and "/a/b/" is stored. For
    // "/a/b/" the last part is empty and nothing is created. A failed creation does not stop the
    // path from being stored.
    const size_t slash = folder.find_last_of('/');
    const std::string last = slash == std::string::npos ? folder : folder.substr(slash + 1);
    if (!last.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
    }
    EnsureTrailingSlashA(folder);
    m_thumbnailFolder = folder;
}

void HttpImageCacheLoader::SetThumbnailFolder(const std::u16string& path)
{
    SetThumbnailFolder(win32::ToUtf8(path));
}

std::u16string HttpImageCacheLoader::GetThumbnailFolderW() const
{
    return win32::FromUtf8(m_thumbnailFolder);
}

void HttpImageCacheLoader::OnThumbnailDownloaded(bool ok, ThumbnailDownloadItem* item)
{
    Notify(&IHttpImageCacheEventListener::OnThumbnailDownloaded, ok, item);
}

void HttpImageCacheLoader::OnStoviaDownloaded(bool ok, StoviaDownloadItem* item)
{
    // Listeners are told first, even of a null item. If one of them starts the same key again, the
    // entry then names the new item, the pointers differ and the new id survives. The item has to
    // outlive this call because its key is read afterwards.
    Notify(&IHttpImageCacheEventListener::OnStoviaDownloaded, ok, item);
    if (!item)
        return;
    if (auto it = m_downloadIds.find(item->itemInfo.fileKey); it != m_downloadIds.end() && it->second.item == item)
        m_downloadIds.erase(it);
}

} // namespace cloud
