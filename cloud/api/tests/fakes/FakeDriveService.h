#pragma once

// The cloud drive as the album client meets it, on loopback: the look-up service (an HTTP
// server handing out the drive's address) and a drive over the drive client's own fake
// server, holding folders and files, answering login, user info, disk space, listings,
// properties, folder creation, deletion and chunked transfers. Switches refuse folders, cut
// downloads and add hostile names to listings.

#include "webdav/tests/fakes/FakeDriveServer.h"

#include "LoopbackServer.h"

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace glimmora::test {

class FakeDriveService {
public:
    // Drive result codes the fake answers with.
    static constexpr int kNoSuchItem = 11;

    FakeDriveService();
    ~FakeDriveService();

    // Points the drive client's settings at this service (look-up host, port and domain).
    void UseFromSettings() const;

    void AddFolder(const std::string& path);
    void PutFile(const std::string& path, std::string data);
    std::string File(const std::string& path) const;
    bool HasFolder(const std::string& path) const;
    bool HasFile(const std::string& path) const;
    // Raw listing entries added to every listing of that folder (hostile names).
    void AddRawEntry(const std::string& folder, const std::string& href, bool folderEntry);

    webdav::test::FakeDriveServer& drive() { return *m_drive; }
    LoopbackServer& lookup() { return *m_lookup; }
    std::vector<webdav::test::DriveRequest> Requests() const { return m_drive->Requests(); }
    size_t CountRequests(const std::string& method) const;

    // Switches.
    std::atomic<int> refuseFolderCode { 0 };
    // Close the connection instead of answering the next request.
    std::atomic<bool> closeNextRequest { false };
    // Close the connection instead of serving the n-th range request (0: never).
    std::atomic<int> closeOnRange { 0 };
    std::atomic<int> rangesServed { 0 };
    // Hold the n-th range request until drive().Release() (0: never).
    std::atomic<int> holdOnRange { 0 };
    // Hold every folder listing until drive().Release(); counts those held.
    std::atomic<bool> holdListings { false };
    std::atomic<int> listingsHeld { 0 };
    // The status of range replies and of the reply to an upload's body.
    std::atomic<int> rangeStatus { 206 };
    std::atomic<int> uploadStatus { 200 };
    // The disk-space reply: refused with this code (0: answered), and the space it tells.
    std::atomic<int> diskSpaceCode { 0 };
    std::atomic<int64_t> totalSpace { 5368709120 };
    // The size element of a file's property reply, verbatim ("" leaves it out); nullopt: the real size.
    void SetSizeElement(std::optional<std::string> element);

    static constexpr const char* kModified = "2012-03-01T09:30:00+09:00";

private:
    void Handle(const webdav::test::DriveRequest& request, webdav::test::DriveConnection& connection);
    std::string Entry(const std::string& href, bool folder, size_t size) const;
    std::string Listing(const std::string& folder) const;

    mutable std::mutex m_lock;
    std::set<std::string> m_folders { "/" };
    std::map<std::string, std::string> m_files;
    std::multimap<std::string, std::string> m_rawEntries;
    std::optional<std::string> m_sizeElement;
    std::unique_ptr<webdav::test::FakeDriveServer> m_drive;
    std::unique_ptr<LoopbackServer> m_lookup;
};

} // namespace glimmora::test
