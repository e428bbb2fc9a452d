#pragma once

// A small drive behind FakeDriveServer: login, upload checks, PUT bodies, properties, ranges
// and listings, with switches for refusals and cut connections.

#include "FakeDriveServer.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace webdav::test {

std::string PercentDecode(std::string_view text);

class FakeDrive {
public:
    FakeDrive();
    FakeDriveServer& server() { return *m_server; }
    std::string File(const std::string& path) const;
    void PutFile(const std::string& path, std::string data);
    // A listing reply for a folder, as the drive would give it.
    void SetListing(const std::string& body);

    std::atomic<int> refuseUploadCode { 0 };
    std::atomic<int> refuseDownloadCode { 0 };
    // Close the connection instead of answering the n-th range request (0: never).
    std::atomic<int> closeOnRange { 0 };
    std::atomic<int> rangesServed { 0 };

private:
    void Handle(const DriveRequest& request, DriveConnection& connection);

    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_files;
    std::string m_listing;
    std::unique_ptr<FakeDriveServer> m_server;
};

} // namespace webdav::test
