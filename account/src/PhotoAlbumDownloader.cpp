/*
 * Takes the album address of a start request to photos in the edit window. Start signs in as the
 * requested user, _DownloadImageList asks the drive for one photo or a set, and DownloadItem
 * compares each with its cached file, then either queues a download or hands the file to the host
 * at once. Queued photos arrive later in OnAlbumDownloaded. Both ends lower m_pending, the number
 * of photos still open, which decides when a set is reported complete.
 */
#include "account/PhotoAlbumDownloader.h"

#include "account/SavedLogin.h"

#include "common/log/CLogEntry.h"
#include "winutf.h"

#include <filesystem>
#include <system_error>

using namespace common;

namespace account {
namespace {

void LogRefusal(const std::u16string& text)
{
    // __LINE__ is the same for each refusal logged here, so only the text tells them apart.
    CLogEntry(u"PhotoAlbum\\PhotoAlbumDownLoader", "CPhotoAlbumDownLoader::_DownloadImageList", __LINE__,
        CLogEntry::Logging)
        << text;
}

// A file of the mirror that holds something (an empty one is a placeholder).
bool HasContent(const std::u16string& path)
{
    std::error_code error;
    const std::filesystem::path file(win32::ToUtf8(path));
    // The error check is needed besides the size: on failure file_size returns the largest value
    // of its type, which would pass as greater than 0.
    return std::filesystem::is_regular_file(file, error) && std::filesystem::file_size(file, error) > 0 && !error;
}

bool Exists(const std::u16string& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(win32::ToUtf8(path)), error);
}

} // namespace

// The drive is fetched through the source at each use instead of being kept. Both the source and
// its result may be null.
CPhotoAlbumDownLoader::CPhotoAlbumDownLoader(IAlbumLogin& login, IAlbumEditHost& host, DriveSource drive)
    : m_login(login)
    , m_host(host)
    , m_drive(std::move(drive))
{
}

CPhotoAlbumDownLoader::~CPhotoAlbumDownLoader()
{
    // Downloads still running end unheard.
    if (online::ICloudDrive* drive = m_drive ? m_drive() : nullptr)
        drive->ForgetAlbumListener(this);
}

void CPhotoAlbumDownLoader::Start(HWND parent, const AlbumRequest* request)
{
    m_parent = parent;
    // Only a start that carried an album address is handled.
    if (!request) {
        m_request.reset();
        return;
    }
    // The request is copied, so the caller's object need not outlive this call; a null request
    // clears the former one.
    m_request = *request;
    const std::u16string id = request->userId;
    if (ContinueSignedIn(id))
        _DownloadImageList(id, request->editId);
}

// True means that the requested user is now signed in. A refused question leaves the present login
// as it is. With no one signed in, the question comes up only when a saved password belongs to
// another id; with no saved password LoginAs runs directly.
bool CPhotoAlbumDownLoader::ContinueSignedIn(const std::u16string& id)
{
    if (m_login.IsLoggedIn()) {
        if (id == m_login.LoginId())
            return true;
        // Another user is signed in: only with the user's leave is that login ended.
        if (!m_host.AskDifferentId(m_parent))
            return false;
        m_login.Logout();
        return m_login.LoginAs(id, m_parent) == 1;
    }
    if (m_login.SavedLoginFlags() & kSavePassword) {
        if (id == m_login.LoginId())
            return m_login.Login(m_parent) == 1;
        return m_host.AskDifferentId(m_parent) && m_login.LoginAs(id, m_parent) == 1;
    }
    return m_login.LoginAs(id, m_parent) == 1;
}

// A result of 0 is a refusal or a failed lookup. A result of 1 does not prove that a photo was
// opened: an "edit" without an image id, a failed "medit" list and an unknown type give it too.
int CPhotoAlbumDownLoader::_DownloadImageList(const std::u16string& userId, const std::u16string& editId)
{
    if (!m_login.IsLoggedIn()) {
        LogRefusal(u"LoginState is FALSE ");
        return 0;
    }
    if (userId.empty()) {
        LogRefusal(u"szUserId is NULL");
        return 0;
    }
    if (!m_request) {
        LogRefusal(u"pParameter is NULL");
        return 0;
    }
    if (!m_request->isUrl) {
        LogRefusal(u"Not UrlProtocol");
        return 0;
    }
    online::ICloudDrive* drive = m_drive ? m_drive() : nullptr;
    const std::u16string type = m_request->type;
    if (type == u"edit") {
        const std::u16string imageId = m_request->imageId;
        if (imageId.empty())
            return 1;
        std::vector<online::AlbumPhoto> photos;
        if (!drive || !drive->AlbumImagePaths(imageId, photos))
            return 0;
        if (photos.empty()) {
            LogRefusal(u"_DownloadImageList : StoviaPath is NULL");
            return 0;
        }
        // The empty stamp makes DownloadItem ask the drive for it; the photos of a set bring
        // theirs along.
        DownloadItem(imageId, photos.front().cloudPath, {}, true);
    } else if (type == u"medit") {
        if (editId.empty()) {
            LogRefusal(u"_DownloadImageList : szEditId is NULL");
            return 0;
        }
        std::vector<online::AlbumPhoto> photos;
        std::u16string message;
        if (!drive || !drive->MultiEditPhotos(userId, editId, photos, message)) {
            LogRefusal(u"_DownloadImageList GetMultiEditImageLIst(): response fail" + message);
            return 1;
        }
        // The count must be set before the loop, since DownloadItem may lower it at once. Of three
        // photos only the third is passed as last.
        m_pending = static_cast<int>(photos.size());
        for (size_t i = 0; i < photos.size(); ++i)
            DownloadItem(photos[i].imageId, photos[i].cloudPath, photos[i].stamp, i + 1 == photos.size());
    }
    return 1;
}

// Each photo lowers m_pending once: here when it fails or is ready, in OnAlbumDownloaded when its
// download was queued.
int CPhotoAlbumDownLoader::DownloadItem(
    const std::u16string& imageId, const std::u16string& cloudPath, std::u16string stamp, bool last)
{
    online::ICloudDrive* drive = m_drive ? m_drive() : nullptr;
    if (stamp.empty() && (!drive || !drive->ItemStamp(cloudPath, stamp))) {
        m_host.ShowMessage(kDriveErrorText, kDriveErrorCaption);
        --m_pending;
        return 0;
    }
    // The target is the file that is compared, written and opened; the second path serves only to
    // ask whether the edit window shows the photo.
    const std::u16string target = drive->CachePath(cloudPath, true);
    const std::u16string org = drive->CachePath(cloudPath, false);
    if (target.empty() || org.empty()) {
        // A drive path that would leave the mirror: nothing is written for it.
        --m_pending;
        return 0;
    }

    bool queue = false;
    std::vector<std::u16string> ready;
    if (!HasContent(target)) {
        queue = true;
    } else if (m_host.EditWindowShows(org)) {
        // The edit window already shows this photo's original: it is opened again only when
        // the drive's copy changed.
        if (drive->FileStamp(target) != stamp) {
            queue = true;
        } else {
            --m_pending;
            // Photos already shown and unchanged go no further while others are open. With three
            // of them the count runs 2, 1, 0, and only the third is handed on.
            if (m_pending != 0)
                return 1;
            ready.push_back(target);
        }
    } else if (drive->FileStamp(target) == stamp) {
        --m_pending;
        ready.push_back(target);
    } else {
        queue = true;
    }

    if (queue) {
        // A download that was not queued brings no callback, so it is counted off here.
        if (!drive->DownloadToCache({ imageId, cloudPath, stamp }, target, last, this))
            --m_pending;
        return 1;
    }
    // The last photo is the one opened and selected, and it completes the set with 1. Another
    // photo completes it only if it brings the count to 0.
    if (last) {
        m_host.OpenInEditWindow(target);
        m_host.AddToEditSet(ready, 1);
        m_host.SelectInList({ target });
    } else {
        m_host.AddToEditSet(ready, m_pending == 0 ? 1 : 0);
    }
    return 1;
}

void CPhotoAlbumDownLoader::OnAlbumDownloaded(bool ok, const std::u16string& localPath, bool last)
{
    // Counted before the checks, so that a failed download does not keep the set open.
    --m_pending;
    if (!ok || !Exists(localPath))
        return;
    if (last) {
        m_host.OpenInEditWindow(localPath);
        m_host.AddToEditSet({ localPath }, 1);
        m_host.SelectInList({ localPath });
    } else {
        m_host.AddToEditSet({ localPath }, m_pending == 0 ? 1 : 0);
    }
}

} // namespace account
