#pragma once

// The local mirror of the user's cloud drive: every cloud item has a thumbnail-sized copy under
// the Thumb tree and its full-size file under the Org tree, both below
// "<data folder>/Stovia/<user>/". Listings come through the facade and are cached; thumbnails
// and files through the image cache loader.
//
// Every local path built from a server's answer is checked: ".." and "." elements, empty or
// backslashed names and absolute or drive-prefixed paths are refused, and the result must lie
// below the drive root. Deletions happen only below a drive root, and only for entries the
// cloud no longer lists or for a folder the drive reported missing.

#include "api/records/Responses.h"
#include "api/transfer/HttpImageCacheLoader.h"

#include "common/system/CSingleton.h"

#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace cloud {

class IFileTransferSendListener;
struct RequestStoviaList;

struct StoviaSyncEntry {
    // Refresh: a file's thumbnail again; Create: a folder, or a file's placeholder and thumbnail.
    enum State { Refresh = 0, Create = 1, Delete = 2, ChildMarker = 4, CoverThumbnail = 5 };
    std::u16string localPath;
    int state { 0 };
    StoviaItemInfo item;
};

class CStoviaFileMgr : public common::CSingleton<CStoviaFileMgr>, public IHttpImageCacheEventListener {
    friend class common::CSingleton<CStoviaFileMgr>;

public:
    static constexpr int kThumb = 1;
    static constexpr int kOrg = 0;
    // The drive's result code of a listing for a folder that no longer exists.
    static constexpr int32_t kFolderMissingDetail = 11;
    static constexpr const char16_t* kChildMarker = u"_123Child";
    static constexpr const char16_t* kDriveName = u"Stovia";

    // Whether the user is signed in; by default the album client's own drive login
    // (AlbumClientLogin), an empty query answers "signed out".
    static void SetLoginQuery(std::function<bool()> isLoggedIn);
    // True while the running communicator's drive login has succeeded.
    static bool AlbumClientLogin();

    // The transfer workers read the user (the mirror's root) while the UI thread may set it.
    void SetUserId(const std::u16string& userId);
    const std::u16string& GetCacheRoot() const { return m_cacheRoot; }
    std::u16string GetUserRoot() const;
    std::u16string GetKindRoot(int flag) const;
    std::u16string GetDriveRoot(int flag) const;

    // "" when the cloud path would leave the drive root.
    std::u16string GetLocalCachePath(const std::u16string& cloudPath, int flag) const;
    // "/" for the drive root, "/a/b.jpg" below it, "" outside it.
    std::u16string GetCloudPath(const std::u16string& localPath, int flag) const;
    std::u16string ToDisplayPath(const std::u16string& localPath, int flag) const;
    std::u16string ThumbPathToOrgPath(const std::u16string& localPath) const;
    std::u16string OrgPathToThumbPath(const std::u16string& localPath) const;
    bool IsInCacheFolder(const std::u16string& path) const;
    // The drive's root in the branch `flag` exists as a folder, made when missing.
    bool MakeDriveFolder(int flag) const;
    bool IsInThumbFolder(const std::u16string& path) const;

    int RequestFolderList(const std::u16string& localFolder, SVListResponse* response);
    // The same listing asked on the communicator's worker, cached the same way: `done` runs on
    // the user-interface thread with whether the listing is in hand. False, and `done` never
    // runs, when nothing was asked (signed out, or a folder outside the drive).
    bool PostFolderList(const std::u16string& localFolder, std::function<void(bool listed)> done);
    // True when the folder's listing was in hand (fetched or cached) and the mirror follows it.
    bool RequestList(const std::u16string& localFolder, bool pump);
    // The folder's last listing, or null when it was never listed.
    const SVListResponse* CachedListing(const std::u16string& localFolder) const;
    // False when the folder's listing could not be had.
    bool BuildSyncList(
        const std::u16string& localFolder, std::vector<StoviaSyncEntry>& entries, SVListResponse& response);
    bool PathExistsOnServer(const std::u16string& localThumbPath);
    // The full-size file of a thumbnail of the mirror (on the disk): 1 when the drive was asked
    // whether the photo still exists. The question runs on the communicator's worker; its
    // answer comes on the user-interface thread (ContinueOrgDownload): the download is queued,
    // or the listener hears that it stopped (a definite "no" also removes the thumbnail).
    // A folder not listed yet, or a full-size file older than the listing says, has its folder
    // listed on the worker first (PostFolderList); the download goes on when that answers.
    int DownloadOrgFile(const std::u16string& localThumbPath, IFileTransferSendListener* listener, bool exclusive);
    void ContinueOrgDownload(const std::u16string& localThumbPath, bool exists, bool definite,
        IFileTransferSendListener* listener, bool exclusive);
    // False (nothing queued) for a file outside the Org tree.
    bool UploadLocalFile(const std::u16string& localPath, IFileTransferSendListener* listener);
    // Asks for a fresh thumbnail of a saved full-size file, once its folder's listing names it
    // (an uncached folder is listed on the communicator's worker first).
    void RefreshCachedItem(const std::u16string& localOrgPath);
    const StoviaItemInfo* FindCachedItem(const std::u16string& localFolder, const std::u16string& name) const;
    void SetListSortOrder(int sort, int order);
    void AddImageCacheListener();
    void RemoveImageCacheListener();

    // "<data folder>/Stovia": the folder every mirror of every user lies in.
    static std::u16string CacheRootFolder();
    // Below what a file is written without following links: the cache root for a path inside
    // it, else the file's own folder (the file itself is never a link that is followed).
    static std::u16string WriteRootFor(const std::u16string& path);

    static std::u16string GetLocalFileTimeText(const std::u16string& path);
    static bool SetFileTimeFromText(const std::u16string& path, const std::u16string& text);
    static int64_t GetLocalFileSize(const std::u16string& path);
    // Makes the file when missing; a link in its place is replaced, never followed.
    static void CreateEmptyFile(const std::u16string& path);
    // Removes a file or folder tree, but only strictly below one of the drive roots.
    bool DeleteLocalPath(const std::u16string& path) const;
    // A local entry the drive no longer lists goes to the desktop's trash, not away: it may hold
    // something the user put there. Only strictly below a drive root.
    bool DiscardStrayPath(const std::u16string& path) const;

    void OnThumbnailDownloaded(bool ok, ThumbnailDownloadItem* item) override;
    void OnStoviaDownloaded(bool ok, StoviaDownloadItem* item) override;

    const std::list<std::string>& PendingDownloads() const { return m_pendingDownloads; }

private:
    friend class PostedListingAnswers;

    CStoviaFileMgr();
    // With the folder's listing as cached: hands over a current full-size file, or queues the
    // download of the item it lists, or tells the listener it stopped when it lists none.
    void FinishOrgDownload(const std::u16string& localThumbPath, IFileTransferSendListener* listener, bool exclusive);
    // A fresh thumbnail of the item the folder's cached listing names; false when it names none.
    bool RequestFreshThumbnail(const std::u16string& thumbPath);
    void SetListOrder(RequestStoviaList& request) const;
    bool IsBelowDriveRoot(const std::u16string& path) const;
    bool CheckCachedOrgFile(const std::u16string& thumbPath, const std::u16string& cloudPath,
        const std::u16string& orgPath, IFileTransferSendListener* listener, StoviaItemInfo& item) const;

    mutable std::mutex m_userLock;
    std::u16string m_userId;
    std::u16string m_cacheRoot;
    std::map<std::u16string, SVListResponse> m_listingCache;
    std::list<std::string> m_pendingDownloads;
    std::map<std::u16string, std::u16string> m_folderTimes;
    int m_listSort { 7 };
    int m_listOrder { 0 };
};

} // namespace cloud
