/*
 * Lets a test play the cloud drive step by step. The test sets root, album and the stamps;
 * DownloadToCache only queues, and Finish later stores the copy and calls the listener. ItemStamp
 * looks up driveStamps by cloud path, FileStamp looks up fileStamps by mirror path, so a test can
 * make the two stamps of a photo agree or differ.
 */
#pragma once

// A cloud drive for the album downloader's tests: the album service answers from a list, the
// mirror is a temporary folder (Thumb files "<root>/T/<path>", Org files "<root>/O/<path>"),
// stamps are kept here, and downloads wait until the test finishes them.

#include "online/OnlineModule.h"

#include "TempEnv.h"
#include "winutf.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace glimmora::test {

struct ScriptedAlbumDrive : online::ICloudDrive {
    online::DriveSignIn SignIn(const std::u16string&, const std::string&) override { return {}; }
    void SignOut() override { }
    bool IsOpen() override { return true; }
    std::u16string DriveRoot() override { return {}; }
    bool SyncFolder(const std::u16string&, std::vector<online::DriveEntry>&) override { return false; }
    std::u16string ToDisplayPath(const std::u16string&) override { return {}; }
    bool IsInCacheFolder(const std::u16string&) override { return false; }
    void Deliver(unsigned, uintptr_t) override { }
    bool EventPossible() override { return false; }
    std::u16string FullSizePath(const std::u16string&) override { return {}; }
    bool DownloadFullSize(const std::u16string&, online::IDriveDownloadListener*) override { return false; }
    void ForgetDownloadListener(online::IDriveDownloadListener*) override { }

    // The list is replaced, not added to, and keeps the album's order. It is filled even when
    // serviceAnswers is false, so the return value alone tells of a refusal.
    bool AlbumImagePaths(const std::u16string& imageId, std::vector<online::AlbumPhoto>& photos) override
    {
        ++albumAsked;
        photos.clear();
        for (const online::AlbumPhoto& photo : album)
            if (photo.imageId == imageId)
                photos.push_back(photo);
        return serviceAnswers;
    }
    // Hands over the whole album whatever ids are given; they are only recorded, "kim" and "e1" as
    // "kim/e1". The counter is shared with AlbumImagePaths.
    bool MultiEditPhotos(const std::u16string& userId, const std::u16string& editId,
        std::vector<online::AlbumPhoto>& photos, std::u16string& message) override
    {
        ++albumAsked;
        asked = userId + u"/" + editId;
        photos = album;
        message = serviceAnswers ? u"" : u" 권한 없음";
        return serviceAnswers;
    }
    bool ItemStamp(const std::u16string& cloudPath, std::u16string& stamp) override
    {
        const auto found = driveStamps.find(cloudPath);
        if (found == driveStamps.end())
            return false;
        stamp = found->second;
        return true;
    }
    std::u16string CachePath(const std::u16string& cloudPath, bool thumb) override
    {
        if (cloudPath.find(u"..") != std::u16string::npos)
            return {};
        // No separator is added, so a cloud path must begin with "/": root "/m" and "/a/b.jpg"
        // give "/m/T/a/b.jpg" for a thumb.
        return root + (thumb ? u"/T" : u"/O") + cloudPath;
    }
    std::u16string FileStamp(const std::u16string& path) override
    {
        const auto found = fileStamps.find(path);
        // The disk is not consulted: a file without an entry here has an empty stamp, even if it
        // exists.
        return found == fileStamps.end() ? std::u16string() : found->second;
    }
    bool DownloadToCache(const online::AlbumPhoto& photo, const std::u16string& target, bool last,
        online::IAlbumDownloadListener* listener) override
    {
        // True means queued, not downloaded. The listener is kept as a plain pointer and must
        // still be alive when Finish uses it.
        queued.push_back({ photo, target, last, listener });
        return true;
    }
    // Only records the call: queued entries keep their pointer, so a Finish afterwards would still
    // reach this listener.
    void ForgetAlbumListener(online::IAlbumDownloadListener* listener) override { forgotten.push_back(listener); }

    // A cached copy in the mirror with a stamp.
    void Cache(const std::u16string& cloudPath, const std::string& bytes, const std::u16string& stamp)
    {
        const std::u16string path = CachePath(cloudPath, true);
        WriteFile(std::filesystem::path(win32::ToUtf8(path)), bytes);
        // Filed under the mirror path, the key FileStamp searches by.
        fileStamps[path] = stamp;
    }
    // Ends the n-th queued download as the drive would.
    void Finish(size_t index, bool ok)
    {
        // Entries are never removed, so an index stays valid for the whole test; at() throws for
        // one that was not queued.
        const Queued& download = queued.at(index);
        // The copy and its stamp are in place before the listener hears of them, so it can look
        // them up at once. A failure writes nothing.
        if (ok)
            Cache(download.photo.cloudPath, "PHOTO", download.photo.stamp);
        download.listener->OnAlbumDownloaded(ok, download.target, download.last);
    }

    struct Queued {
        online::AlbumPhoto photo;
        std::u16string target;
        bool last;
        online::IAlbumDownloadListener* listener;
    };
    std::u16string root;
    std::vector<online::AlbumPhoto> album;
    bool serviceAnswers { true };
    int albumAsked { 0 };
    std::u16string asked;
    std::map<std::u16string, std::u16string> driveStamps;
    std::map<std::u16string, std::u16string> fileStamps;
    std::vector<Queued> queued;
    std::vector<online::IAlbumDownloadListener*> forgotten;
};

} // namespace glimmora::test
