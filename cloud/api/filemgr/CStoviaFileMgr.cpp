/*
 * Keeps a local mirror of the cloud drive, with one tree for thumbnails and one for originals, in
 * step with the server. Paths move between the trees and the cloud by cutting off one root and
 * adding another. Folder listings are fetched directly or in queued steps and kept in
 * m_listingCache, with the folders' times in m_folderTimes. RequestList turns a listing into
 * changes on disk, while downloads and thumbnail refreshes look up their item in the cached one.
 * Queued answers come back through listener objects that reach the manager by GetInstance.
 */
#include "api/filemgr/CStoviaFileMgr.h"

#include "api/facade/CPhotoAlbumApi.h"
#include "api/framework/Communicator.h"
#include "api/framework/ResponseEventImpl.h"
#include "api/stovia/StoviaApi.h"
#include "api/records/Requests.h"
#include "api/transfer/IFileTransferSendListener.h"
#include "api/transfer/TransferItems.h"
#include "api/util/CacheFolder.h"
#include "api/util/CloudStrings.h"

#include "webdav/tree/DriveMirror.h"
#include "common/windows/WindowUtil.h"
#include "shellfileop.h"
#include "winutf.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

using namespace common;

namespace fs = std::filesystem;

namespace cloud {

namespace {

constexpr const char16_t* kThumbFolder = u"Thumb";
constexpr const char16_t* kOrgFolder = u"Org";
constexpr int kThumbnailTypeW400 = 21;
constexpr int kCoverTag = 1;
// States for OnTransferProgress: stopped when there is nothing to download, complete when the
// original is already here and current.
constexpr int32_t kStoppedState = 1;
constexpr int32_t kCompleteState = 2;
// Sent as both counts of a stopped report, where no real size is known.
constexpr int64_t kUnknownItemProgress = 1000;
// The FILETIME of 1 January 1970, in 100-nanosecond ticks since 1601. One second after that moment
// is 116444736000000000 + 10000000 = 116444736010000000.
constexpr uint64_t kUnixEpochTicks = 116444736000000000ull;
constexpr uint64_t kTicksPerSecond = 10000000ull;
constexpr size_t kDateDigits = 8;
constexpr size_t kTimeKeyDigits = 14;

std::mutex g_loginLock;
std::function<bool()> g_isLoggedIn = CStoviaFileMgr::AlbumClientLogin;

bool IsLoggedIn()
{
    // The lock is held while the query runs, so a query must not call SetLoginQuery, which takes
    // the same mutex. An empty function counts as logged out.
    std::lock_guard lock(g_loginLock);
    return g_isLoggedIn && g_isLoggedIn();
}

fs::path Native(const std::u16string& path)
{
    return fs::path(win32::ToUtf8(path));
}

std::u16string Wide(const fs::path& path)
{
    return win32::FromUtf8(path.string());
}

// '\' read as '/', "." and ".." resolved, no trailing '/'.
std::u16string Lexical(std::u16string path)
{
    std::replace(path.begin(), path.end(), u'\\', u'/');
    // Works on the text alone and leaves links unresolved; IsBelowDriveRoot resolves them itself.
    // "a\b\..\c/" becomes "a/c".
    std::string normal = Native(path).lexically_normal().string();
    // The size test keeps the root "/" from being cut down to an empty path.
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return win32::FromUtf8(normal);
}

// The part of `path` after `root` ("" for the root itself), or false when outside it.
bool RelativeTo(const std::u16string& path, const std::u16string& root, std::u16string& rest)
{
    // No root (no data folder) holds nothing, rather than every absolute path.
    if (root.empty())
        return false;
    // Only `path` is normalized here. `root` is compared as given, so it must already be in the
    // form Lexical yields.
    const std::u16string p = Lexical(path);
    if (p == root) {
        rest.clear();
        return true;
    }
    // The '/' right after the root keeps "/c/Thumb2" from counting as inside "/c/Thumb". It also
    // stays at the front of the rest, so "/c/Thumb/a.jpg" gives "/a.jpg", ready to be added to
    // another root.
    if (p.size() > root.size() && p.compare(0, root.size(), root) == 0 && p[root.size()] == u'/') {
        rest = p.substr(root.size());
        return true;
    }
    return false;
}

// One element of a cloud path as a local name: no separators, no "." or "..", no drive prefix.
bool IsSafeName(const std::u16string& name)
{
    if (name.empty() || name == u"." || name == u"..")
        return false;
    // A NUL inside the name would cut the path short in calls that take C strings, such as stat.
    if (name.find_first_of(u"\\/") != std::u16string::npos || name.find(u'\0') != std::u16string::npos)
        return false;
    return !(name.size() >= 2 && name[1] == u':');
}

std::u16string ParentOf(const std::u16string& path)
{
    // Splits at '/' only, so the path should already be in Lexical form: "/a/b" gives "/a", but
    // "/a/b/" would give "/a/b". Both "/a" and "a" give an empty parent.
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

std::u16string NameOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

bool Exists(const std::u16string& path)
{
    std::error_code ignored;
    return fs::exists(Native(path), ignored);
}

bool IsDirectory(const std::u16string& path)
{
    std::error_code ignored;
    return fs::is_directory(Native(path), ignored);
}

webdav::DriveMirror MirrorFor(const std::u16string& path)
{
    return webdav::DriveMirror(Native(CStoviaFileMgr::WriteRootFor(path)));
}

void MakeFolders(const std::u16string& path)
{
    MirrorFor(path).MakeFolders(Native(path));
}

bool ContainsFiles(const std::u16string& folder)
{
    // Looks at direct entries only and stops at the first that is not a directory. A missing or
    // unreadable folder counts as holding no files, so BuildSyncList also asks for the cover of an
    // album folder that is yet to be made.
    std::error_code error;
    for (fs::directory_iterator it(Native(folder), error), end; !error && it != end; it.increment(error)) {
        if (!it->is_directory(error))
            return true;
    }
    return false;
}

} // namespace

bool CStoviaFileMgr::AlbumClientLogin()
{
    // No communicator yet means logged out.
    Communicator* communicator = Communicator::Existing();
    return communicator && communicator->Stovia().GetLoginState() == StoviaApi::LoggedIn;
}

void CStoviaFileMgr::SetUserId(const std::u16string& userId)
{
    std::lock_guard lock(m_userLock);
    m_userId = userId;
}

void CStoviaFileMgr::SetLoginQuery(std::function<bool()> isLoggedIn)
{
    std::lock_guard lock(g_loginLock);
    g_isLoggedIn = std::move(isLoggedIn);
}

CStoviaFileMgr::CStoviaFileMgr()
    : m_cacheRoot(CacheRootFolder())
{
}

std::u16string CStoviaFileMgr::CacheRootFolder()
{
    return cloud::CacheRootFolder();
}

// Picks the folder a DriveMirror is opened on for a write. With the cache root "/c", "/c/u/a.jpg"
// gives "/c", while "/tmp/x.jpg" lies outside and gives its parent "/tmp". For "/x.jpg" the parent
// is empty and "/" is used.
std::u16string CStoviaFileMgr::WriteRootFor(const std::u16string& path)
{
    const std::u16string root = CacheRootFolder();
    std::u16string rest;
    if (RelativeTo(path, root, rest) && !rest.empty())
        return root;
    const std::u16string parent = ParentOf(Lexical(path));
    return parent.empty() ? u"/" : parent;
}

// A user id that cannot be a single folder name, such as "a/b" or "..", falls back to the cache
// root too, so an id cannot lead paths out of it.
std::u16string CStoviaFileMgr::GetUserRoot() const
{
    std::u16string user;
    {
        std::lock_guard lock(m_userLock);
        user = m_userId;
    }
    // Without a user (before login) the user root is the cache root itself. Without a data
    // folder there is no mirror at all: every root is empty, and so is every path built on one.
    if (m_cacheRoot.empty() || user.empty() || !IsSafeName(user))
        return m_cacheRoot;
    return m_cacheRoot + u"/" + user;
}

std::u16string CStoviaFileMgr::GetKindRoot(int flag) const
{
    const std::u16string user = GetUserRoot();
    // An empty user root has to stay empty: adding to it would give "/Thumb", an absolute path
    // outside the mirror. Any flag other than kThumb means the originals.
    return user.empty() ? user : user + u"/" + (flag == kThumb ? kThumbFolder : kOrgFolder);
}

std::u16string CStoviaFileMgr::GetDriveRoot(int flag) const
{
    const std::u16string kind = GetKindRoot(flag);
    return kind.empty() ? kind : kind + u"/" + kDriveName;
}

bool CStoviaFileMgr::MakeDriveFolder(int flag) const
{
    const std::u16string root = GetDriveRoot(flag);
    if (root.empty())
        return false;
    MakeFolders(root);
    // MakeFolders returns nothing, so success is read back from the disk.
    return IsDirectory(root);
}

std::u16string CStoviaFileMgr::GetLocalCachePath(const std::u16string& cloudPath, int flag) const
{
    std::u16string local = GetDriveRoot(flag);
    if (local.empty())
        return {};
    size_t at = 0;
    // Empty parts are skipped, so "/a//b.jpg" gives the drive root plus "/a/b.jpg", and "/" gives
    // the drive root itself. One unfit part, such as "..", refuses the whole path; callers take
    // the empty result as "no local place" and leave the item out.
    while (at <= cloudPath.size()) {
        size_t end = cloudPath.find(u'/', at);
        if (end == std::u16string::npos)
            end = cloudPath.size();
        const std::u16string name = cloudPath.substr(at, end - at);
        if (!name.empty()) {
            if (!IsSafeName(name))
                return {};
            local += u"/" + name;
        }
        at = end + 1;
    }
    return local;
}

std::u16string CStoviaFileMgr::GetCloudPath(const std::u16string& localPath, int flag) const
{
    std::u16string rest;
    if (!RelativeTo(localPath, GetDriveRoot(flag), rest))
        return {};
    // Empty already means outside the tree, so the drive root must come back as "/" to be told
    // apart from it.
    return rest.empty() ? u"/" : rest;
}

std::u16string CStoviaFileMgr::ToDisplayPath(const std::u16string& localPath, int flag) const
{
    std::u16string rest;
    // A path outside the tree is shown as the bare drive name.
    if (!RelativeTo(localPath, GetDriveRoot(flag), rest))
        return kDriveName;
    return kDriveName + rest;
}

std::u16string CStoviaFileMgr::ThumbPathToOrgPath(const std::u16string& localPath) const
{
    std::u16string rest;
    // Starts from the kind root, one level above the drive folder, so the rest keeps the drive's
    // name and only "Thumb" changes to "Org". A path outside the thumbnail tree gives an empty
    // string.
    return RelativeTo(localPath, GetKindRoot(kThumb), rest) ? GetKindRoot(kOrg) + rest : std::u16string();
}

std::u16string CStoviaFileMgr::OrgPathToThumbPath(const std::u16string& localPath) const
{
    std::u16string rest;
    return RelativeTo(localPath, GetKindRoot(kOrg), rest) ? GetKindRoot(kThumb) + rest : std::u16string();
}

bool CStoviaFileMgr::IsInCacheFolder(const std::u16string& path) const
{
    return cloud::IsInCacheFolder(m_cacheRoot, path);
}

bool CStoviaFileMgr::IsInThumbFolder(const std::u16string& path) const
{
    std::u16string rest;
    return RelativeTo(path, GetKindRoot(kThumb), rest);
}

bool CStoviaFileMgr::IsBelowDriveRoot(const std::u16string& path) const
{
    // Compared on resolved paths, so a link inside the mirror cannot lead a deletion out of it.
    std::error_code error;
    // weakly_canonical resolves the part of the path that exists and takes the remainder as text,
    // so a path that is already gone can still be judged.
    const fs::path resolved = fs::weakly_canonical(Native(Lexical(path)), error);
    if (error)
        return false;
    for (int flag : { kThumb, kOrg }) {
        // The root is resolved as well; if the cache root were itself reached through a link, a
        // resolved path would not match the unresolved root.
        const fs::path root = fs::weakly_canonical(Native(GetDriveRoot(flag)), error);
        if (error)
            continue;
        std::u16string rest;
        // An empty rest is the drive root itself, which is refused, so neither drive root can be
        // deleted through this test.
        if (RelativeTo(Wide(resolved), Lexical(Wide(root)), rest) && !rest.empty())
            return true;
    }
    return false;
}

bool CStoviaFileMgr::DeleteLocalPath(const std::u16string& path) const
{
    if (!IsBelowDriveRoot(path))
        return false;
    std::error_code error;
    // Removes for good, unlike DiscardStrayPath. remove_all sees no error in a missing path, so
    // the result is true when there was nothing to delete.
    fs::remove_all(Native(Lexical(path)), error);
    return !error;
}

bool CStoviaFileMgr::DiscardStrayPath(const std::u16string& path) const
{
    if (!IsBelowDriveRoot(path))
        return false;
    // Double-null terminated, as the shell operation reads its list.
    const std::u16string from = Wide(Native(Lexical(path))) + u'\0';
    SHFILEOPSTRUCTW operation {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    // FOF_ALLOWUNDO asks the shell for a deletion that can be undone, so a stray file is not
    // simply lost. The other flags keep progress, questions and error boxes off the screen.
    operation.fFlags = FOF_ALLOWUNDO | FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    // An operation cut short can still return 0, so the aborted flag is checked as well.
    return SHFileOperationW(&operation) == 0 && !operation.fAnyOperationsAborted;
}

int CStoviaFileMgr::RequestFolderList(const std::u16string& localFolder, SVListResponse* response)
{
    if (!response || !IsLoggedIn())
        return 0;
    // m_listingCache is keyed by this form. The lookups apply Lexical too, so a path with '\' or a
    // trailing '/' finds the same entry.
    const std::u16string folder = Lexical(localFolder);
    const std::u16string cloudPath = GetCloudPath(folder, kThumb);
    if (cloudPath.empty())
        return 0;

    CPhotoAlbumApi& api = *CPhotoAlbumApi::GetInstance();
    std::u16string modified;
    const auto known = m_folderTimes.find(cloudPath);
    // A folder not seen before is compared with an empty time, so a server time that is not empty
    // counts as changed.
    const int changed
        = api.IsModified(known == m_folderTimes.end() ? std::u16string() : known->second, cloudPath, 1, modified);
    // An unchanged time is not enough by itself. Times are kept by cloud path but listings by
    // local folder, which contains the user's folder, so after a change of user the time can match
    // while no listing is there.
    const auto cached = m_listingCache.find(folder);
    if (changed == 0 && cached != m_listingCache.end()) {
        *response = cached->second;
        return 1;
    }
    m_folderTimes[cloudPath] = modified;

    RequestStoviaList request;
    request.folderPath = cloudPath;
    SetListOrder(request);
    if (!api.RequestListWithAlbum(&request, response))
        return 0;
    m_listingCache[folder] = *response;
    return 1;
}

void CStoviaFileMgr::SetListOrder(RequestStoviaList& request) const
{
    // Translates the stored list settings into the request's own codes: SetListSortOrder(7, 1)
    // sends sort 1 and order 1, while (3, 0) sends sort 2 and order 0. Direct and queued listings
    // both come through here, so they ask for the same order.
    request.SetSort(m_listSort == 6 ? 0 : m_listSort == 7 ? 1 : 2);
    request.SetOrder(m_listOrder == 1 ? 1 : 0);
}

namespace {

// What a posted listing carries from step to step: the folder's property (is the cached
// listing still good?), the drive's listing, then the album listing merged into it.
struct PostedListing {
    std::u16string folder;
    std::u16string cloudPath;
    // Gets true when m_listingCache holds a listing for `folder` that was found unchanged or has
    // just been fetched, false when a step failed. May be empty.
    std::function<void(bool listed)> done;
};

// The reply object itself carries the job while the request waits, and its type tells OnResponse
// which step has been answered.
struct ListingPropertyAnswer final : SVPropertyResponse {
    PostedListing job;
};

struct ListingDriveAnswer final : SVListResponse {
    PostedListing job;
};

struct ListingAlbumAnswer final : ResponseStoviaList {
    PostedListing job;
    // The drive's listing from the step before, held until the album listing arrives.
    SVListResponse listing;
};

} // namespace

// The steps of posted listings, answered on the user-interface thread. Registered with the
// facade until exit, so a step answered after the file manager was remade still finds one.
class PostedListingAnswers final : public IResponseEventListener {
public:
    static PostedListingAnswers& Get()
    {
        static auto* answers = new PostedListingAnswers;
        return *answers;
    }

    // The first step: the folder's property.
    static bool Start(PostedListing job)
    {
        auto request = std::make_unique<SVPropertyRequest>();
        request->path = job.cloudPath;
        request->isFolder = 1;
        auto reply = std::make_unique<ListingPropertyAnswer>();
        reply->job = std::move(job);
        return Queue(std::move(request), std::move(reply)) != 0;
    }

    bool OnResponse(int, DataObject* reply) override
    {
        if (auto* answer = dynamic_cast<ListingPropertyAnswer*>(reply))
            OnProperty(*answer);
        else if (auto* answer = dynamic_cast<ListingDriveAnswer*>(reply))
            OnDriveList(*answer);
        else if (auto* answer = dynamic_cast<ListingAlbumAnswer*>(reply))
            OnAlbumList(*answer);
        else
            return false;
        return true;
    }

private:
    // A step whose reply comes back here; 0 when it could not be queued.
    static int Queue(std::unique_ptr<DataObject> request, std::unique_ptr<DataObject> reply)
    {
        ResponseEventImpl& hub = CPhotoAlbumApi::GetInstance()->ResponseEvent();
        // Registered before the request is posted, so the answer cannot come ahead of its
        // listener. The Contains test keeps later steps from adding it again.
        if (!hub.Contains(&Get()))
            hub.AddListener(&Get());
        reply->SetOwner(&Get());
        return Communicator::GetInstance()->PostRequest(std::move(request), std::move(reply));
    }

    // A later step; one that cannot be queued ends the listing unlisted.
    static void Next(std::unique_ptr<DataObject> request, std::unique_ptr<DataObject> reply, const PostedListing& job)
    {
        // `job` must not be the copy inside `reply`, which has been moved away by now. The callers
        // pass the one in the answer they are handling, which is why they copy it into the next
        // reply instead of moving it.
        if (Queue(std::move(request), std::move(reply)) == 0)
            End(job, false);
    }

    static void End(const PostedListing& job, bool listed)
    {
        if (job.done)
            job.done(listed);
    }

    // As RequestFolderList: an unchanged folder with a cached listing needs no listing.
    static void OnProperty(ListingPropertyAnswer& answer)
    {
        CStoviaFileMgr& files = *CStoviaFileMgr::GetInstance();
        const bool ok = answer.GetResult().code == 0;
        const auto known = files.m_folderTimes.find(answer.job.cloudPath);
        const bool unchanged
            = ok && answer.item.lastModified == (known == files.m_folderTimes.end() ? u"" : known->second);
        if (unchanged && files.m_listingCache.count(answer.job.folder)) {
            End(answer.job, true);
            return;
        }
        files.m_folderTimes[answer.job.cloudPath] = ok ? answer.item.lastModified : std::u16string();
        auto request = std::make_unique<SVListRequest>();
        request->folderPath = answer.job.cloudPath;
        auto reply = std::make_unique<ListingDriveAnswer>();
        reply->job = answer.job;
        Next(std::move(request), std::move(reply), answer.job);
    }

    static void OnDriveList(ListingDriveAnswer& answer)
    {
        // A failed drive listing ends the job here; without it there would be nothing to merge the
        // album listing into.
        if (answer.GetResult().code != 0) {
            End(answer.job, false);
            return;
        }
        auto request = std::make_unique<RequestStoviaList>();
        request->folderPath = answer.job.cloudPath;
        CStoviaFileMgr::GetInstance()->SetListOrder(*request);
        auto reply = std::make_unique<ListingAlbumAnswer>();
        reply->job = answer.job;
        // Copies only the listing part of the answer; its job is copied separately above.
        reply->listing = static_cast<const SVListResponse&>(answer);
        Next(std::move(request), std::move(reply), answer.job);
    }

    static void OnAlbumList(ListingAlbumAnswer& answer)
    {
        if (answer.GetResult().code != 0) {
            End(answer.job, false);
            return;
        }
        // The answer is itself the album listing. The merge changes the drive's listing in place,
        // and only the finished result goes into the cache, so a failed step does not leave half a
        // listing there.
        CPhotoAlbumApi::MergeAlbumList(answer.listing, answer);
        CStoviaFileMgr::GetInstance()->m_listingCache[answer.job.folder] = std::move(answer.listing);
        End(answer.job, true);
    }
};

// Returns once the first step is queued. False means that nothing was queued and `done` will not
// be called, so a caller that depends on it has to go on by itself, as ContinueOrgDownload does.
bool CStoviaFileMgr::PostFolderList(const std::u16string& localFolder, std::function<void(bool listed)> done)
{
    if (!IsLoggedIn())
        return false;
    const std::u16string folder = Lexical(localFolder);
    const std::u16string cloudPath = GetCloudPath(folder, kThumb);
    if (cloudPath.empty())
        return false;
    return PostedListingAnswers::Start({ folder, cloudPath, std::move(done) });
}

// Compares the listing with the disk and only describes the differences; RequestList carries them
// out. If the listing fails for a reason other than a missing folder, no entries are added, so
// being offline deletes nothing.
bool CStoviaFileMgr::BuildSyncList(
    const std::u16string& localFolder, std::vector<StoviaSyncEntry>& entries, SVListResponse& response)
{
    const std::u16string folder = Lexical(localFolder);
    if (!RequestFolderList(folder, &response)) {
        // Only the drive's own "no such folder" removes the local copy, and never the drive
        // root or anything above it.
        if (response.GetResult().detail == kFolderMissingDetail && IsBelowDriveRoot(folder)) {
            entries.push_back({ folder, StoviaSyncEntry::Delete, {} });
            // The parent still shows the vanished folder, so it is compared as well, one level
            // further up each time the server reports a missing folder. The drive root ends the
            // climb. A separate response keeps the failure visible in the caller's own.
            SVListResponse parent;
            BuildSyncList(ParentOf(folder), entries, parent);
        }
        return false;
    }

    // Paths found on disk, marked 0 until the listing names them. They are matched as text with
    // the results of GetLocalCachePath, so both must be spelled alike.
    std::map<std::u16string, int> local;
    std::error_code error;
    for (fs::directory_iterator it(Native(folder), error), end; !error && it != end; it.increment(error))
        local[Wide(it->path())] = 0;

    for (const StoviaItemInfo& item : response.items) {
        const std::u16string path = GetLocalCachePath(item.path, kThumb);
        // Hostile names, and items that do not belong to this folder, are left out.
        if (path.empty() || ParentOf(path) != folder)
            continue;
        if (auto it = local.find(path); it == local.end()) {
            entries.push_back({ path, StoviaSyncEntry::Create, item });
            local[path] = 1;
        } else {
            // A placeholder whose thumbnail never came, or one older than the drive's file.
            if (!item.isAlbumFolder && (GetLocalFileSize(path) == 0 || GetLocalFileTimeText(path) != item.lastModified))
                entries.push_back({ path, StoviaSyncEntry::Refresh, item });
            it->second = 1;
        }
        // The cover lies inside the album folder under its id: cover "123" becomes "123.jpg"
        // there. The id comes from the server, so it is checked like any other name, and it is
        // fetched only while the folder holds no file.
        const std::u16string cover = win32::FromUtf8(item.coverId) + u".jpg";
        if (item.hasCover == 1 && IsSafeName(cover) && !ContainsFiles(path))
            entries.push_back({ path + u"/" + cover, StoviaSyncEntry::CoverThumbnail, item });
        // An album with subfolders gets a marker folder inside it. RequestList removes the marker
        // when the album itself is opened or has no subfolders left.
        if (item.isAlbumFolder == 1 && item.subfolderCount > 0)
            entries.push_back({ path, StoviaSyncEntry::ChildMarker, item });
    }
    for (const auto& [path, mark] : local) {
        if (mark != 0)
            continue;
        StoviaSyncEntry entry { path, StoviaSyncEntry::Delete, {} };
        // No listed item exists for a stray, so its kind is read from the disk; RequestList picks
        // its switch by this flag.
        entry.item.isAlbumFolder = IsDirectory(path) ? 1 : 0;
        entries.push_back(entry);
    }
    return true;
}

bool CStoviaFileMgr::RequestList(const std::u16string& localFolder, bool pump)
{
    HttpImageCacheLoader& loader = *HttpImageCacheLoader::GetInstance();
    // Has to come first: after the loop below it would throw away this folder's own requests.
    loader.ClearThumbnailRequests();
    const std::u16string folder = Lexical(localFolder);
    std::vector<StoviaSyncEntry> entries;
    SVListResponse response;
    const bool listed = BuildSyncList(folder, entries, response);

    // BuildSyncList describes only markers to be made, so an album that has lost its last
    // subfolder loses its marker here.
    for (const StoviaItemInfo& item : response.items) {
        const std::u16string path = GetLocalCachePath(item.path, kThumb);
        if (!path.empty() && item.subfolderCount < 1 && IsDirectory(path + u"/" + kChildMarker))
            DeleteLocalPath(path + u"/" + kChildMarker);
    }
    if (IsDirectory(folder + u"/" + kChildMarker))
        DeleteLocalPath(folder + u"/" + kChildMarker);

    // The order of the entries matters: BuildSyncList puts an album's Create before its cover and
    // marker, so the folder is there when they are written.
    for (const StoviaSyncEntry& entry : entries) {
        // Message handlers can run between two entries. The loop works on local copies, which a
        // handler that lists another folder does not change.
        if (pump)
            PumpMessages();
        if (entry.item.isAlbumFolder == 1) {
            switch (entry.state) {
            case StoviaSyncEntry::Create: MakeFolders(entry.localPath); break;
            case StoviaSyncEntry::Delete: DiscardStrayPath(entry.localPath); break;
            case StoviaSyncEntry::ChildMarker: MakeFolders(entry.localPath + u"/" + kChildMarker); break;
            case StoviaSyncEntry::CoverThumbnail:
                CreateEmptyFile(entry.localPath);
                loader.SetThumbnailType(kThumbnailTypeW400);
                // kCoverTag makes OnThumbnailDownloaded leave the time of a cover file alone.
                loader.RequestThumbnail(entry.item.path, entry.item.coverId, entry.localPath, entry.item.lastModified,
                    kCoverTag, nullptr, true);
                break;
            default: break;
            }
            continue;
        }
        switch (entry.state) {
        case StoviaSyncEntry::Create:
            // The placeholder holds the item's place until the thumbnail arrives. If it never
            // does, the size of 0 makes the next BuildSyncList add a Refresh entry.
            CreateEmptyFile(entry.localPath);
            loader.SetThumbnailType(kThumbnailTypeW400);
            loader.RequestThumbnail(entry.item, entry.localPath, true);
            break;
        case StoviaSyncEntry::Delete: DiscardStrayPath(entry.localPath); break;
        case StoviaSyncEntry::Refresh:
            // Keeps what the file holds; a link in its place becomes the file.
            CreateEmptyFile(entry.localPath);
            loader.SetThumbnailType(kThumbnailTypeW400);
            loader.RequestThumbnail(entry.item, entry.localPath, true);
            break;
        default: break;
        }
    }
    return listed;
}

bool CStoviaFileMgr::PathExistsOnServer(const std::u16string& localThumbPath)
{
    const std::u16string cloudPath = GetCloudPath(localThumbPath, kThumb);
    if (cloudPath.empty())
        return false;
    ResponsePathExist reply;
    // Waits for the server on the calling thread. A failed request gives false too, so false does
    // not prove that the file is gone; the queued check in DownloadOrgFile keeps the two apart.
    return CPhotoAlbumApi::GetInstance()->RequestPathExist(cloudPath, &reply) && reply.exists;
}

// True only when the original is on disk and its time text equals the listed one. `item` is filled
// as soon as the cached listing names the path, even when the result is false, so the caller can
// download from it; an empty item.path afterwards means the photo is not listed.
bool CStoviaFileMgr::CheckCachedOrgFile(const std::u16string& thumbPath, const std::u16string& cloudPath,
    const std::u16string& orgPath, IFileTransferSendListener* listener, StoviaItemInfo& item) const
{
    const auto cached = m_listingCache.find(ParentOf(Lexical(thumbPath)));
    if (cached == m_listingCache.end())
        return false;
    for (const StoviaItemInfo& candidate : cached->second.items) {
        if (candidate.path != cloudPath)
            continue;
        item = candidate;
        if (Exists(orgPath) && GetLocalFileTimeText(orgPath) == candidate.lastModified) {
            if (listener) {
                const int64_t size = GetLocalFileSize(orgPath);
                // Size given as both counts reports a finished transfer, though nothing was
                // fetched.
                listener->OnTransferProgress(kCompleteState, orgPath, size, size);
            }
            return true;
        }
        return false;
    }
    return false;
}

namespace {

// The drive's answer to whether a photo still exists, with what its download needs once it
// comes back on the user-interface thread.
struct OrgPathAnswer final : ResponsePathExist {
    std::u16string thumbPath;
    // Used long after DownloadOrgFile has returned, so a listener that is not null has to stay
    // alive until its last report.
    IFileTransferSendListener* listener { nullptr };
    bool exclusive { false };
};

class OrgPathAnswers final : public IResponseEventListener {
public:
    bool OnResponse(int, DataObject* reply) override
    {
        auto* answer = dynamic_cast<OrgPathAnswer*>(reply);
        if (!answer)
            return false;
        // Only a parsed "no" is definite; a failed question leaves the local copy alone.
        const bool answered = answer->GetResult().code == 0;
        CStoviaFileMgr::GetInstance()->ContinueOrgDownload(
            answer->thumbPath, answered && answer->exists, answered, answer->listener, answer->exclusive);
        return true;
    }
};

OrgPathAnswers& Answers()
{
    static auto* answers = new OrgPathAnswers; // registered with the facade until exit
    return *answers;
}

} // namespace

// Starts a chain: the server is asked whether the photo exists, ContinueOrgDownload takes the
// answer, and FinishOrgDownload starts the transfer, if need be after a new listing. A result of 1
// means only that the question was queued. The drive root, a path outside the thumbnail tree or a
// missing thumbnail gives 0.
int CStoviaFileMgr::DownloadOrgFile(
    const std::u16string& localThumbPath, IFileTransferSendListener* listener, bool exclusive)
{
    const std::u16string cloudPath = GetCloudPath(localThumbPath, kThumb);
    const std::u16string orgPath = ThumbPathToOrgPath(localThumbPath);
    if (cloudPath.empty() || orgPath.empty() || cloudPath == u"/" || !Exists(localThumbPath))
        return 0;
    MakeFolders(ParentOf(orgPath));

    // The question goes to the communicator's worker: the caller (the user-interface thread)
    // never waits on the network.
    ResponseEventImpl& answers = CPhotoAlbumApi::GetInstance()->ResponseEvent();
    if (!answers.Contains(&Answers()))
        answers.AddListener(&Answers());
    auto request = std::make_unique<RequestPathExist>();
    request->path = cloudPath;
    auto reply = std::make_unique<OrgPathAnswer>();
    reply->SetOwner(&Answers());
    reply->thumbPath = localThumbPath;
    reply->listener = listener;
    reply->exclusive = exclusive;
    return Communicator::GetInstance()->PostRequest(std::move(request), std::move(reply)) != 0 ? 1 : 0;
}

void CStoviaFileMgr::ContinueOrgDownload(const std::u16string& localThumbPath, bool exists, bool definite,
    IFileTransferSendListener* listener, bool exclusive)
{
    // The paths are worked out again because the user may have changed while the question was
    // waiting; a path outside the present user's tree then maps to nothing and the download is
    // dropped.
    const std::u16string cloudPath = GetCloudPath(localThumbPath, kThumb);
    const std::u16string orgPath = ThumbPathToOrgPath(localThumbPath);
    if (cloudPath.empty() || orgPath.empty())
        return;
    if (!exists) {
        if (definite)
            DeleteLocalPath(localThumbPath);
        // The listener is told of the stop whether the photo is gone or the question failed; only
        // the deletion above depends on a definite answer.
        if (listener)
            listener->OnTransferProgress(kStoppedState, orgPath, kUnknownItemProgress, kUnknownItemProgress);
        return;
    }

    StoviaItemInfo item;
    // No listener is passed because FinishOrgDownload repeats this check and reports completion
    // itself; otherwise the report would come twice.
    if (CheckCachedOrgFile(localThumbPath, cloudPath, orgPath, nullptr, item)) {
        FinishOrgDownload(localThumbPath, listener, exclusive);
        return;
    }
    // The folder is listed on the communicator's worker; a listing that fails leaves the
    // cache as it was, and the download goes on with what that holds.
    const bool posted = PostFolderList(ParentOf(Lexical(localThumbPath)),
        [localThumbPath, listener, exclusive](bool) {
            CStoviaFileMgr::GetInstance()->FinishOrgDownload(localThumbPath, listener, exclusive);
        });
    if (!posted)
        FinishOrgDownload(localThumbPath, listener, exclusive);
}

void CStoviaFileMgr::FinishOrgDownload(
    const std::u16string& localThumbPath, IFileTransferSendListener* listener, bool exclusive)
{
    const std::u16string cloudPath = GetCloudPath(localThumbPath, kThumb);
    const std::u16string orgPath = ThumbPathToOrgPath(localThumbPath);
    if (cloudPath.empty() || orgPath.empty())
        return;
    StoviaItemInfo item;
    // Checked again since a new listing may have arrived meanwhile. This fills `item` for the
    // download and, when the original is current, tells the listener.
    const bool current = CheckCachedOrgFile(localThumbPath, cloudPath, orgPath, listener, item);

    HttpImageCacheLoader& loader = *HttpImageCacheLoader::GetInstance();
    if (exclusive) {
        // The photo now wanted replaces the ones asked for before, even when its own file is
        // already here: the user has moved on from them.
        for (const std::string& key : m_pendingDownloads)
            loader.CancelDownload(key);
    }
    if (current)
        return; // the loader would skip a file that is already here
    // No listing names the photo (none could be had): there is nothing to download.
    if (item.path.empty() || item.fileKey.empty()) {
        if (listener)
            listener->OnTransferProgress(kStoppedState, orgPath, kUnknownItemProgress, kUnknownItemProgress);
        return;
    }
    // Only exclusive downloads are remembered, so a later exclusive one cancels these and leaves
    // ordinary downloads running. OnStoviaDownloaded takes the key out again.
    if (exclusive)
        m_pendingDownloads.push_back(item.fileKey);
    loader.DownloadStoviaFile(item, orgPath, listener, true);
}

bool CStoviaFileMgr::UploadLocalFile(const std::u16string& localPath, IFileTransferSendListener* listener)
{
    // Only files of the mirror go back to the drive.
    const std::u16string path = Lexical(localPath);
    // Only the tree of originals counts: a file in the thumbnail tree or elsewhere gives an empty
    // folder and is refused, while one directly in the drive root goes to "/".
    const std::u16string remoteFolder = GetCloudPath(ParentOf(path), kOrg);
    if (remoteFolder.empty())
        return false;
    return HttpImageCacheLoader::GetInstance()->UploadStoviaFile(remoteFolder, NameOf(path), path, true, listener);
}

void CStoviaFileMgr::RefreshCachedItem(const std::u16string& localOrgPath)
{
    const std::u16string thumbPath = OrgPathToThumbPath(localOrgPath);
    if (thumbPath.empty())
        return;
    if (RequestFreshThumbnail(thumbPath))
        return;
    // Not listed yet: the listing is asked on the communicator's worker (the caller, the
    // user-interface thread, never waits on the network), and the thumbnail once it answers.
    PostFolderList(
        ParentOf(thumbPath), [thumbPath](bool) { CStoviaFileMgr::GetInstance()->RequestFreshThumbnail(thumbPath); });
}

bool CStoviaFileMgr::RequestFreshThumbnail(const std::u16string& thumbPath)
{
    // Lookup by name works because listings are cached only after the merge, which leaves their
    // index keyed by name.
    const StoviaItemInfo* item = FindCachedItem(ParentOf(thumbPath), NameOf(thumbPath));
    if (!item)
        return false;
    HttpImageCacheLoader& loader = *HttpImageCacheLoader::GetInstance();
    loader.SetThumbnailType(kThumbnailTypeW400);
    loader.RequestThumbnail(*item, thumbPath, true);
    return true;
}

const SVListResponse* CStoviaFileMgr::CachedListing(const std::u16string& localFolder) const
{
    const auto cached = m_listingCache.find(Lexical(localFolder));
    return cached == m_listingCache.end() ? nullptr : &cached->second;
}

// The result points into m_listingCache, and a new listing of the folder replaces what it points
// to. Use it at once or copy the item.
const StoviaItemInfo* CStoviaFileMgr::FindCachedItem(
    const std::u16string& localFolder, const std::u16string& name) const
{
    const auto cached = m_listingCache.find(Lexical(localFolder));
    if (cached == m_listingCache.end())
        return nullptr;
    const auto it = cached->second.index.find(name);
    return it == cached->second.index.end() ? nullptr : &it->second;
}

void CStoviaFileMgr::SetListSortOrder(int sort, int order)
{
    m_listSort = sort;
    m_listOrder = order;
}

void CStoviaFileMgr::AddImageCacheListener()
{
    HttpImageCacheLoader::GetInstance()->AddListener(this);
}

void CStoviaFileMgr::RemoveImageCacheListener()
{
    HttpImageCacheLoader::GetInstance()->RemoveListener(this);
}

std::u16string CStoviaFileMgr::GetLocalFileTimeText(const std::u16string& path)
{
    struct stat info { };
    if (stat(win32::ToUtf8(path).c_str(), &info) != 0)
        return {};
    // Only whole seconds are used; the fraction is dropped. CheckCachedOrgFile and BuildSyncList
    // compare this text directly with the listing's lastModified.
    return FileTimeToText(static_cast<uint64_t>(info.st_mtim.tv_sec) * kTicksPerSecond + kUnixEpochTicks);
}

bool CStoviaFileMgr::SetFileTimeFromText(const std::u16string& path, const std::u16string& text)
{
    // The parts a short key lacks count as 0 (a date alone is midnight); without a whole date
    // there is no time.
    std::u16string key = text;
    // "20240131" has 8 digits and becomes "20240131000000". A shorter text such as "2024" is left
    // unpadded, so no month and day of zeros are made up for it.
    if (key.size() >= kDateDigits && key.size() < kTimeKeyDigits)
        key.resize(kTimeKeyDigits, u'0');
    const uint64_t fileTime = FileTimeFromText(key);
    if (fileTime == 0)
        return false;
    return MirrorFor(path).SetModifiedTime(
        Native(path), static_cast<time_t>((fileTime - kUnixEpochTicks) / kTicksPerSecond));
}

int64_t CStoviaFileMgr::GetLocalFileSize(const std::u16string& path)
{
    struct stat info { };
    // A missing file gives 0, the same as an empty placeholder.
    if (stat(win32::ToUtf8(path).c_str(), &info) != 0)
        return 0;
    return static_cast<int64_t>(info.st_size);
}

void CStoviaFileMgr::CreateEmptyFile(const std::u16string& path)
{
    // KeepContent leaves an existing file's data alone, so despite the name this does not empty a
    // thumbnail that is already there.
    MirrorFor(path).OpenForWriting(Native(path), webdav::DriveMirror::Write::KeepContent, false);
}

void CStoviaFileMgr::OnThumbnailDownloaded(bool ok, ThumbnailDownloadItem* item)
{
    // BuildSyncList compares the file's time with the drive's. Without this stamp the time of the
    // download would differ from it, and the next sync would fetch the same thumbnail again.
    if (ok && item && item->tag != kCoverTag && Exists(item->localPath))
        SetFileTimeFromText(item->localPath, item->itemInfo.lastModified);
}

void CStoviaFileMgr::OnStoviaDownloaded(bool ok, StoviaDownloadItem* item)
{
    if (!item)
        return;
    // Done before `ok` is looked at, since a failed download is no longer pending either. One key
    // is removed for each finished download.
    if (auto it = std::find(m_pendingDownloads.begin(), m_pendingDownloads.end(), item->itemInfo.fileKey);
        it != m_pendingDownloads.end())
        m_pendingDownloads.erase(it);
    // The drive's time marks the file current: an older copy left by a failed download must
    // not get it, or it would be handed over instead of fetched again.
    if (!ok)
        return;
    // Built from the cloud path by the same rules as other local paths, so an unfit name gives an
    // empty path and no file is stamped.
    const std::u16string orgPath = GetLocalCachePath(item->itemInfo.path, kOrg);
    if (!orgPath.empty() && Exists(orgPath))
        SetFileTimeFromText(orgPath, item->itemInfo.lastModified);
}

} // namespace cloud
