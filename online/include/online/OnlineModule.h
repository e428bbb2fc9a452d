#pragma once

// The calls of our online module (libglimmora_online.so): the portal exchange's HTTP(S)
// transport and address parsing, and the cloud drive's client. They are the suite's users of
// POCO and OpenSSL outside WinINet, so they live in a module the programs open on first use
// (Online.h) rather than link: a run that never signs in maps neither library.
//
// The table passes C++ types: the module is built with the programs, and one that is not of
// the same build (another table size) is not used.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace cloud { class IStoviaDrive; }

#define GLIMMORA_ONLINE_EXPORT __attribute__((visibility("default")))

namespace online {

// One request. Headers go out in this order after "User-Agent" (when given) and "Accept".
struct HttpRequest {
    std::string method;
    std::string url;
    std::string userAgent;
    std::vector<std::pair<std::string, std::string>> headers;
    // Sent as an application/x-www-form-urlencoded body when `hasForm`.
    bool hasForm { false };
    std::string form;
    bool allowPlainHttp { false };
    int timeoutSeconds { 30 };
    size_t maxBody { 1024 * 1024 };
};

// Status codes of an exchange that did not end in a whole reply.
constexpr int kRefused = -2; // not https (or http when allowed), no host, user info in the address
constexpr int kNotOpened = -3; // no connection, TLS refused, no reply, or no module
constexpr int kReadFailed = -4; // body cut short of its length, or larger than allowed

struct HttpReply {
    // The HTTP status, or one of the codes above.
    int status { kNotOpened };
    // Every header as it came, in order (names as sent).
    std::vector<std::pair<std::string, std::string>> headers;
    // Empty unless the whole body arrived.
    std::string body;
};

// One entry of a cloud-drive folder as the local mirror holds it.
struct DriveEntry {
    std::u16string name;
    bool folder { false };
};

// How the cloud drive's sign-in ended.
struct DriveSignIn {
    bool open { false };
    // The drive's own code when refused (1: the id may not use it, 5: not in use); 0 otherwise.
    int detail { 0 };
    // Open, but the drive's local mirror folder could be neither found nor made.
    bool mirrorMissing { false };
};

// The module's notices from its worker threads, to be brought to the user-interface thread
// and there handed to ICloudDrive::Deliver. Called from any thread; false when not taken.
using NoticeRelay = bool (*)(void* context, unsigned message, uintptr_t argument);

// Progress of a full-size download, on the user-interface thread (through Deliver): state 0
// running, 1 stopped, 2 done; the file's bytes in all and so far.
class IDriveDownloadListener {
public:
    virtual ~IDriveDownloadListener() = default;
    virtual void OnDownloadProgress(int state, const std::u16string& localPath, int64_t total, int64_t done) = 0;
};

// One photo an album page sends for editing: its album image id, its path on the drive and
// the drive's modification stamp ("%04d%02d%02d%02d%02d%02d", local time; empty when the
// request gave none).
struct AlbumPhoto {
    std::u16string imageId;
    std::u16string cloudPath;
    std::u16string stamp;
};

class IDriveUploadProgress;

// The end of a download into the mirror, on the user-interface thread (through Deliver): the
// file is there and carries the photo's stamp when `ok`. `last` is what the request was given.
class IAlbumDownloadListener {
public:
    virtual ~IAlbumDownloadListener() = default;
    virtual void OnAlbumDownloaded(bool ok, const std::u16string& localPath, bool last) = 0;
};

// The cloud drive as the programs use it: the drive's sign-in through the album client, and
// its local mirror (a Thumb tree of thumbnails under "<data>/Stovia/<user>/"). One per
// process; every call on the user-interface thread.
class ICloudDrive {
public:
    virtual ~ICloudDrive() = default;
    // Starts the album client and signs the portal user in to the drive with the login cookie.
    virtual DriveSignIn SignIn(const std::u16string& userId, const std::string& cookie) = 0;
    // Stops the album client; the mirror is left on disk.
    virtual void SignOut() = 0;
    virtual bool IsOpen() = 0;
    // The signed-in user's mirror of the drive root (Thumb tree); "" while signed out.
    virtual std::u16string DriveRoot() = 0;
    // Brings one mirror folder in step with the drive (placeholders, thumbnails queued, strays to
    // the trash) and gives the entries the drive lists directly in it. False, and nothing
    // given, when signed out, outside the mirror, or when the listing could not be had.
    virtual bool SyncFolder(const std::u16string& mirrorFolder, std::vector<DriveEntry>& entries) = 0;
    // "Stovia/a/b" for a mirror path ("Stovia" outside it).
    virtual std::u16string ToDisplayPath(const std::u16string& mirrorPath) = 0;
    // Whether a path lies in the cache folder of any user's mirror.
    virtual bool IsInCacheFolder(const std::u16string& path) = 0;
    // One notice the relay brought.
    virtual void Deliver(unsigned message, uintptr_t argument) = 0;
    // Whether the album service lets the signed-in user take part in the current event;
    // false while signed out or when it cannot be asked.
    virtual bool EventPossible() = 0;
    // The full-size file of a thumbnail of the mirror (its "Org" branch); "" for any other path.
    virtual std::u16string FullSizePath(const std::u16string& thumbPath) = 0;
    // Downloads that full-size file, telling `listener` (which must stay until it is forgotten);
    // false when nothing was started (signed out, not a thumbnail, gone from the drive).
    virtual bool DownloadFullSize(const std::u16string& thumbPath, IDriveDownloadListener* listener) = 0;
    // No more progress for `listener`.
    virtual void ForgetDownloadListener(IDriveDownloadListener* listener) = 0;

    // The album service's requests of an album page's "edit" and "medit" starts; each false
    // while signed out or when the service could not be asked (or refused: `message` then holds
    // its text). The drive paths of one album image:
    virtual bool AlbumImagePaths(const std::u16string& imageId, std::vector<AlbumPhoto>& photos)
    {
        (void)imageId, (void)photos;
        return false;
    }
    // The photos of a multi-edit set, in the service's order.
    virtual bool MultiEditPhotos(const std::u16string& userId, const std::u16string& editId,
        std::vector<AlbumPhoto>& photos, std::u16string& message)
    {
        (void)userId, (void)editId, (void)photos, (void)message;
        return false;
    }
    // The drive's modification stamp of one item.
    virtual bool ItemStamp(const std::u16string& cloudPath, std::u16string& stamp)
    {
        (void)cloudPath, (void)stamp;
        return false;
    }
    // The mirror's file of a drive path, in its Thumb branch (`thumb`) or its Org branch; ""
    // while signed out or when the path would leave the mirror.
    virtual std::u16string CachePath(const std::u16string& cloudPath, bool thumb)
    {
        (void)cloudPath, (void)thumb;
        return {};
    }
    // A local file's last write as a stamp; "" when it is missing.
    virtual std::u16string FileStamp(const std::u16string& path)
    {
        (void)path;
        return {};
    }
    // Downloads the photo (by its image id, from the thumbnail host) into `target`, a file of
    // the mirror's Thumb branch, stamped with the photo's stamp; `listener` (which must stay
    // until it is forgotten) hears the end. False when nothing was queued.
    virtual bool DownloadToCache(
        const AlbumPhoto& photo, const std::u16string& target, bool last, IAlbumDownloadListener* listener)
    {
        (void)photo, (void)target, (void)last, (void)listener;
        return false;
    }
    // No more ends for `listener`.
    virtual void ForgetAlbumListener(IAlbumDownloadListener* listener) { (void)listener; }

    // Sends a full-size file of the mirror (its Org branch) back over the drive's item of that
    // path, replacing it. `listener` hears on the user-interface thread (through Deliver), with
    // the local path: state 0 after each part the drive took, then once how it ended: 2 the
    // drive has it, 1 it stopped short, -1 it ended without the transfer saying so (refused
    // before it started, failed, or the drive signed out first). The drive holds the listener
    // until then. False, and nothing told, when nothing was queued: signed out, a path outside
    // the Org branch, or no such file.
    virtual bool UploadFullSize(const std::u16string& fullSizePath, std::shared_ptr<IDriveUploadProgress> listener)
    {
        (void)fullSizePath, (void)listener;
        return false;
    }
    // Asks for a fresh thumbnail of a full-size file of the mirror (its item's listing is asked
    // first when the folder was not listed); nothing while signed out.
    virtual void RefreshFullSize(const std::u16string& fullSizePath) { (void)fullSizePath; }
};

enum class DriveUpload {
    Done,
    Exists, // a file of that name is on the drive and replacing it was not asked for
    Failed,
    Cancelled,
    // Not started: the drive's disk space could not be read; the drive refused the file (name,
    // path or size over its limits); the drive has no room for it.
    SpaceUnknown,
    Refused,
    NoRoom,
};

// How far a file that went up is: state 0 while it goes (after each part the drive took), then 1
// when it stopped short of the drive or 2 once the drive has it; the local file, its size and
// the bytes sent. An IDriveUploader tells it on the upload's threads (the transfer's worker, the
// caller of Upload), never the user interface's, and nothing of an upload refused before it
// started; ICloudDrive::UploadFullSize tells it on the user interface's (see there).
class IDriveUploadProgress {
public:
    virtual ~IDriveUploadProgress() = default;
    virtual void OnUploadProgress(int state, const std::u16string& localPath, int64_t total, int64_t sent) = 0;
};

// A session of its own with the cloud drive that makes folders and uploads files one at a
// time (an import's backup). Login and Cancel on any thread, the rest on one worker.
class IDriveUploader {
public:
    virtual ~IDriveUploader() = default;
    // Who hears the uploads' progress from now on (null: nobody); it must stay until replaced.
    virtual void SetProgressListener(IDriveUploadProgress* listener) = 0;
    // 0 signed in; 2, 3 or 4 the drive could not be reached; anything else refused.
    virtual int Login(const std::u16string& userId, const std::u16string& cookie) = 0;
    // True when the folder is there afterwards (made now or before).
    virtual bool EnsureFolder(const std::u16string& remoteFolder) = 0;
    virtual DriveUpload Upload(const std::u16string& localPath, const std::u16string& remotePath, bool overwrite) = 0;
    // Ends an upload in flight; later uploads fail until the next Login.
    virtual void Cancel() = 0;
    virtual void Close() = 0;
};

// The parts of an absolute address; the port is the scheme's when none is written.
struct UrlParts {
    std::string scheme;
    std::string userInfo;
    std::string host;
    uint16_t port { 0 };
    // Path, query and fragment as written ("" for none).
    std::string pathEtc;
};

} // namespace online

extern "C" {

struct GlimmoraOnlineTable {
    // sizeof(GlimmoraOnlineTable) as the module was built.
    size_t size;
    void (*Exchange)(const online::HttpRequest& request, online::HttpReply& reply);
    bool (*ParseUrl)(const std::string& url, online::UrlParts& parts);
    bool (*ResolveUrl)(const std::string& base, const std::string& reference, std::string& resolved);
    // The cloud drive's client behind the cloud API's drive interface; the caller owns it.
    cloud::IStoviaDrive* (*CreateStoviaDrive)();
    // Adds a certificate authority to the module's TLS context (tests' loopback servers).
    void (*TrustCertificateAuthorityForTests)(const char* pemFile);
    // The process's cloud drive, its notices going through `relay`; the caller owns it, and
    // there is at most one at a time (null while another lives).
    online::ICloudDrive* (*OpenCloudDrive)(online::NoticeRelay relay, void* context);
    // Tests: the module's copies of the registry and the data folder follow the environment again.
    void (*ResetForTests)();
    // A new upload session with the drive; the caller owns it.
    online::IDriveUploader* (*CreateDriveUploader)();
    // Tests: the packaged cloud configuration is read from this file ("" for the program's).
    void (*UseCloudConfigForTests)(const char* path);
};

// The module's one export; the table lives as long as the process.
GLIMMORA_ONLINE_EXPORT const GlimmoraOnlineTable* GlimmoraOnlineCalls();

} // extern "C"
