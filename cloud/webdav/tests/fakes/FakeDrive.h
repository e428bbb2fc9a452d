#pragma once

// A small drive behind FakeDriveServer: login, upload checks, PUT bodies, properties, ranges
// and listings, with switches for refusals and cut connections.

#include "FakeDriveServer.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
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
    // Listings made per folder (the decoded path asked for); they win over SetListing.
    void SetListings(std::function<std::string(const std::string& folder)> make);
    // The size element of property replies, verbatim ("" leaves it out); nullopt: the real size.
    void SetSizeElement(std::optional<std::string> element);

    std::atomic<int> refuseUploadCode { 0 };
    // A login answered with this reply code (0: logged in).
    std::atomic<int> refuseLoginCode { 0 };
    // The user index the user-information pages answer (0: not a drive user).
    std::atomic<int> userIdx { 7 };
    // The check of an upload into a shared folder answers this code when not 0.
    std::atomic<int> refuseSharedCheckCode { 0 };
    std::atomic<int> refuseDownloadCode { 0 };
    // A folder creation answered with this reply code (0: made).
    std::atomic<int> refuseFolderCode { 0 };
    // Close the connection instead of answering the n-th range request (0: never).
    std::atomic<int> closeOnRange { 0 };
    std::atomic<int> rangesServed { 0 };
    // A range reply carries at most this many bytes, however many were asked (0: all asked).
    std::atomic<size_t> maxRangeBytes { 0 };
    std::atomic<int> listingsServed { 0 };
    // After this many listings every further one is refused (a safety net for endless walks).
    std::atomic<int> listingLimit { 1000 };
    // The status of range replies and of the reply to an upload's body.
    std::atomic<int> rangeStatus { 206 };
    std::atomic<int> uploadStatus { 200 };

private:
    void Handle(const DriveRequest& request, DriveConnection& connection);

    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_files;
    std::string m_listing;
    std::function<std::string(const std::string&)> m_listings;
    std::optional<std::string> m_sizeElement;
    std::unique_ptr<FakeDriveServer> m_server;
};

} // namespace webdav::test
