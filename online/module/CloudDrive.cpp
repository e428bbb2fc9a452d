// The cloud drive behind the module's table: the album client's drive sign-in and the local
// mirror of CStoviaFileMgr, with the notices of their worker threads relayed to the program.

#include "online/OnlineModule.h"

#include "api/facade/CPhotoAlbumApi.h"
#include "api/filemgr/CStoviaFileMgr.h"
#include "api/framework/ResponseEventImpl.h"
#include "api/framework/ResponseNotifier.h"
#include "api/records/Responses.h"
#include "api/transfer/IFileTransferSendListener.h"
#include "api/transfer/TransferItems.h"

#include "common/files/AppFolders.h"
#include "winreg.h"
#include "winutf.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>

using namespace common;

using namespace cloud;

namespace {

std::atomic<bool> g_open { false };

// The loader keeps the listener it was given until the download ends, so the program's
// listener is reached through one of these, which outlives a forgotten listener.
class DownloadRelay final : public IFileTransferSendListener {
public:
    explicit DownloadRelay(online::IDriveDownloadListener* target)
        : m_target(target)
    {
    }
    void OnTransferProgress(int32_t state, std::u16string path, int64_t total, int64_t done) override
    {
        if (m_target)
            m_target->OnDownloadProgress(state, path, total, done);
    }
    void Forget() { m_target = nullptr; }

private:
    online::IDriveDownloadListener* m_target;
};

// An album download's request: who hears its end, and the request's last flag. The loader
// keeps it with its thumbnail request and drops it with the request.
struct AlbumBlock {
    online::IAlbumDownloadListener* listener { nullptr };
    bool last { false };
};

// The loader tells every listener of every thumbnail; only the requests this drive made (known
// by their block, held weakly so a dropped request's address is never taken for ours) go on.
class AlbumEnds final : public IHttpImageCacheEventListener {
public:
    void Track(const std::shared_ptr<AlbumBlock>& block) { m_blocks[block.get()] = block; }
    void Forget(online::IAlbumDownloadListener* listener)
    {
        for (auto& [key, weak] : m_blocks)
            if (const std::shared_ptr<AlbumBlock> block = weak.lock(); block && block->listener == listener)
                block->listener = nullptr;
    }
    void Clear() { m_blocks.clear(); }

    void OnThumbnailDownloaded(bool ok, ThumbnailDownloadItem* item) override
    {
        if (!item || !item->ownedBlock)
            return;
        const auto found = m_blocks.find(item->ownedBlock.get());
        if (found == m_blocks.end())
            return;
        const std::shared_ptr<AlbumBlock> block = found->second.lock();
        m_blocks.erase(found);
        if (!block || block.get() != item->ownedBlock.get() || !block->listener)
            return;
        block->listener->OnAlbumDownloaded(ok && item->done != 0, item->localPath, block->last);
    }

private:
    std::map<const void*, std::weak_ptr<AlbumBlock>> m_blocks;
};

// An upload's listener as the loader holds it: the program's listener hears the progress with the
// local path, and exactly one end. The drive keeps it until the drive goes, since a report the
// transfer posted may still be on its way after the end.
class UploadRelay final : public IFileTransferSendListener {
public:
    UploadRelay(std::u16string localPath, std::shared_ptr<online::IDriveUploadProgress> target)
        : m_localPath(std::move(localPath))
        , m_target(std::move(target))
    {
    }
    void OnTransferProgress(int32_t state, std::u16string, int64_t total, int64_t done) override
    {
        if (!m_target)
            return;
        m_total = total;
        m_sent = done;
        const std::shared_ptr<online::IDriveUploadProgress> target = m_target;
        if (state == 1 || state == 2)
            m_target.reset();
        target->OnUploadProgress(state, m_localPath, total, done);
    }
    // The transfer is over: an end it did not report is told now (-1 unless the drive has it).
    void Finish(bool ok)
    {
        if (!m_target)
            return;
        if (m_total < 0)
            m_total = CStoviaFileMgr::GetLocalFileSize(m_localPath);
        OnTransferProgress(ok ? 2 : -1, {}, m_total, ok ? m_total : std::max<int64_t>(m_sent, 0));
        m_target.reset();
    }
    bool Ended() const { return !m_target; }

private:
    const std::u16string m_localPath;
    std::shared_ptr<online::IDriveUploadProgress> m_target;
    int64_t m_total { -1 };
    int64_t m_sent { 0 };
};

// The ends of the uploads this drive started, from the cloud services' listener hub.
class UploadEnds final : public IResponseEventListener {
public:
    UploadRelay* Start(const std::u16string& localPath, std::shared_ptr<online::IDriveUploadProgress> target)
    {
        m_relays.push_back(std::make_unique<UploadRelay>(localPath, std::move(target)));
        return m_relays.back().get();
    }
    void Dropped() { m_relays.pop_back(); }
    void OnStoviaUploaded(bool success, StoviaUploadItem* item) override
    {
        if (!item)
            return;
        for (const std::unique_ptr<UploadRelay>& relay : m_relays)
            if (relay.get() == item->listener)
                relay->Finish(success);
    }
    // The client stops: an upload whose end never came is told it ended.
    void FinishAll()
    {
        for (const std::unique_ptr<UploadRelay>& relay : m_relays)
            relay->Finish(false);
    }

private:
    std::vector<std::unique_ptr<UploadRelay>> m_relays;
};

class ModuleCloudDrive final : public online::ICloudDrive {
public:
    ModuleCloudDrive(online::NoticeRelay relay, void* context) { ResponseNotifier::SetRelay(relay, context); }

    ~ModuleCloudDrive() override
    {
        SignOut();
        ResponseNotifier::SetRelay(nullptr, nullptr);
        g_open = false;
    }

    online::DriveSignIn SignIn(const std::u16string& userId, const std::string& cookie) override
    {
        SignOut();
        if (userId.empty())
            return {};
        CPhotoAlbumApi& api = *CPhotoAlbumApi::GetInstance();
        if (!api.Start()) {
            StopClient();
            return {};
        }
        m_started = true;
        CStoviaFileMgr& files = *CStoviaFileMgr::GetInstance();
        files.AddImageCacheListener();
        // After the mirror's own listener, which stamps a finished file first.
        HttpImageCacheLoader::GetInstance()->AddListener(&m_albumEnds);
        api.ResponseEvent().AddListener(&m_uploadEnds);
        // The mirror is keyed by the user before the drive answers, as the login manager does.
        files.SetUserId(userId);
        const std::u16string cookieText = win32::FromUtf8(cookie);
        api.SetCookie(cookieText);
        SVLoginResponse reply;
        const bool answered = api.Login(userId, cookieText, &reply);
        if (answered && reply.success) {
            api.RequestDataConfigInfo();
            m_open = true;
            return { true, 0, !files.MakeDriveFolder(CStoviaFileMgr::kThumb) };
        }
        const int detail = reply.GetResult().detail;
        StopClient();
        return { false, detail };
    }

    void SignOut() override
    {
        m_open = false;
        StopClient();
    }

    bool IsOpen() override { return m_open && CPhotoAlbumApi::GetInstance()->IsLoggedIn(); }

    bool EventPossible() override
    {
        if (!IsOpen())
            return false;
        ResponseEventPossible reply;
        return CPhotoAlbumApi::GetInstance()->RequestEventPossible(&reply) && reply.possible != 0;
    }

    std::u16string FullSizePath(const std::u16string& thumbPath) override
    {
        return IsOpen() ? CStoviaFileMgr::GetInstance()->ThumbPathToOrgPath(thumbPath) : std::u16string();
    }

    bool DownloadFullSize(const std::u16string& thumbPath, online::IDriveDownloadListener* listener) override
    {
        if (!listener || FullSizePath(thumbPath).empty())
            return false;
        std::unique_ptr<DownloadRelay>& relay = m_relays[listener];
        if (!relay)
            relay = std::make_unique<DownloadRelay>(listener);
        return CStoviaFileMgr::GetInstance()->DownloadOrgFile(thumbPath, relay.get(), true) == 1;
    }

    void ForgetDownloadListener(online::IDriveDownloadListener* listener) override
    {
        auto found = m_relays.find(listener);
        if (found == m_relays.end())
            return;
        found->second->Forget();
        // Kept: the loader may still hold it until its download ends.
        m_forgotten.push_back(std::move(found->second));
        m_relays.erase(found);
    }

    bool AlbumImagePaths(const std::u16string& imageId, std::vector<online::AlbumPhoto>& photos) override
    {
        photos.clear();
        ResponseImageIdToStoviaPath reply;
        if (!IsOpen() || !CPhotoAlbumApi::GetInstance()->RequestImageIdToStoviaPath(imageId, &reply)
            || reply.GetResult().code != 0)
            return false;
        for (const PAImageIdToStoviaPath& entry : reply.entries)
            photos.push_back({ entry.imageId, entry.path, {} });
        return true;
    }

    bool MultiEditPhotos(const std::u16string& userId, const std::u16string& editId,
        std::vector<online::AlbumPhoto>& photos, std::u16string& message) override
    {
        photos.clear();
        message.clear();
        if (!IsOpen())
            return false;
        ResponseMultiEditImageList reply;
        const bool answered = CPhotoAlbumApi::GetInstance()->RequestMultiEditImageList(userId, editId, &reply);
        if (!answered || reply.GetResult().code != 0) {
            message = reply.GetResult().message;
            return false;
        }
        for (const std::unique_ptr<PAEditImage>& image : reply.images)
            photos.push_back({ image->imageId, image->path, image->modifyDate });
        return true;
    }

    bool ItemStamp(const std::u16string& cloudPath, std::u16string& stamp) override
    {
        SVPropertyResponse reply;
        if (!IsOpen() || cloudPath.empty() || !CPhotoAlbumApi::GetInstance()->RequestProperty(cloudPath, 0, &reply)
            || reply.GetResult().code != 0 || reply.item.lastModified.empty())
            return false;
        stamp = reply.item.lastModified;
        return true;
    }

    std::u16string CachePath(const std::u16string& cloudPath, bool thumb) override
    {
        if (!IsOpen())
            return {};
        return CStoviaFileMgr::GetInstance()->GetLocalCachePath(
            cloudPath, thumb ? CStoviaFileMgr::kThumb : CStoviaFileMgr::kOrg);
    }

    std::u16string FileStamp(const std::u16string& path) override { return CStoviaFileMgr::GetLocalFileTimeText(path); }

    bool DownloadToCache(const online::AlbumPhoto& photo, const std::u16string& target, bool last,
        online::IAlbumDownloadListener* listener) override
    {
        CStoviaFileMgr& files = *CStoviaFileMgr::GetInstance();
        // Only to the photo's own place in the mirror: nothing from the request picks the file.
        if (!IsOpen() || !listener || photo.imageId.empty() || photo.stamp.empty() || target.empty()
            || target != files.GetLocalCachePath(photo.cloudPath, CStoviaFileMgr::kThumb))
            return false;
        auto block = std::make_shared<AlbumBlock>(AlbumBlock { listener, last });
        m_albumEnds.Track(block);
        HttpImageCacheLoader::GetInstance()->RequestThumbnail(
            photo.cloudPath, win32::ToUtf8(photo.imageId), target, photo.stamp, 0, block, true);
        return true;
    }

    void ForgetAlbumListener(online::IAlbumDownloadListener* listener) override { m_albumEnds.Forget(listener); }

    bool UploadFullSize(
        const std::u16string& fullSizePath, std::shared_ptr<online::IDriveUploadProgress> listener) override
    {
        std::error_code error;
        if (!IsOpen() || !listener || fullSizePath.empty()
            || !std::filesystem::is_regular_file(std::filesystem::path(win32::ToUtf8(fullSizePath)), error))
            return false;
        UploadRelay* relay = m_uploadEnds.Start(fullSizePath, std::move(listener));
        if (CStoviaFileMgr::GetInstance()->UploadLocalFile(fullSizePath, relay))
            return true;
        m_uploadEnds.Dropped();
        return false;
    }

    void RefreshFullSize(const std::u16string& fullSizePath) override
    {
        if (IsOpen())
            CStoviaFileMgr::GetInstance()->RefreshCachedItem(fullSizePath);
    }

    std::u16string DriveRoot() override
    {
        return IsOpen() ? CStoviaFileMgr::GetInstance()->GetDriveRoot(CStoviaFileMgr::kThumb) : std::u16string();
    }

    bool SyncFolder(const std::u16string& mirrorFolder, std::vector<online::DriveEntry>& entries) override
    {
        entries.clear();
        CStoviaFileMgr& files = *CStoviaFileMgr::GetInstance();
        if (!IsOpen() || files.GetCloudPath(mirrorFolder, CStoviaFileMgr::kThumb).empty())
            return false;
        if (!files.RequestList(mirrorFolder, false))
            return false;
        const SVListResponse* listing = files.CachedListing(mirrorFolder);
        if (!listing)
            return false;
        const std::u16string folder
            = files.GetLocalCachePath(files.GetCloudPath(mirrorFolder, CStoviaFileMgr::kThumb), CStoviaFileMgr::kThumb);
        for (const StoviaItemInfo& item : listing->items) {
            // Only what the mirror holds directly in this folder: hostile names map nowhere.
            const std::u16string local = files.GetLocalCachePath(item.path, CStoviaFileMgr::kThumb);
            const size_t slash = local.find_last_of(u'/');
            if (local.empty() || slash != folder.size() || local.compare(0, slash, folder) != 0)
                continue;
            entries.push_back({ local.substr(slash + 1), item.isAlbumFolder == 1 });
        }
        return true;
    }

    std::u16string ToDisplayPath(const std::u16string& mirrorPath) override
    {
        return CStoviaFileMgr::GetInstance()->ToDisplayPath(mirrorPath, CStoviaFileMgr::kThumb);
    }

    bool IsInCacheFolder(const std::u16string& path) override
    {
        return CStoviaFileMgr::GetInstance()->IsInCacheFolder(path);
    }

    void Deliver(unsigned message, uintptr_t argument) override { ResponseNotifier::Deliver(message, argument); }

private:
    void StopClient()
    {
        if (!m_started)
            return;
        m_started = false;
        CPhotoAlbumApi::GetInstance()->ResponseEvent().RemoveListener(&m_uploadEnds);
        m_uploadEnds.FinishAll();
        HttpImageCacheLoader::GetInstance()->RemoveListener(&m_albumEnds);
        m_albumEnds.Clear();
        CStoviaFileMgr::GetInstance()->RemoveImageCacheListener();
        CPhotoAlbumApi::GetInstance()->Stop();
        CPhotoAlbumApi::DestroyInstance();
    }

    bool m_started { false };
    bool m_open { false };
    AlbumEnds m_albumEnds;
    UploadEnds m_uploadEnds;
    std::map<online::IDriveDownloadListener*, std::unique_ptr<DownloadRelay>> m_relays;
    std::vector<std::unique_ptr<DownloadRelay>> m_forgotten;
};

} // namespace

namespace online::module {

ICloudDrive* OpenCloudDrive(NoticeRelay relay, void* context)
{
    bool expected = false;
    if (!relay || !g_open.compare_exchange_strong(expected, true))
        return nullptr;
    try {
        return new ModuleCloudDrive(relay, context);
    } catch (...) {
        g_open = false;
        return nullptr;
    }
}

void ResetForTests()
{
    win32::ResetRegistryForTests();
    glimmora::detail::ResetUserDataFolderForTests();
    if (!g_open)
        CStoviaFileMgr::DestroyInstance();
}

} // namespace online::module
