#pragma once

// What the cloud-drive API needs of the drive's WebDAV-style client (cloud/webdav): the
// server look-up, the connection and one synchronous request at a time. The program installs
// an adapter over that client with StoviaApi::SetDriveFactory; without one the drive is
// unavailable and every cloud-drive request fails.

#include "api/records/Responses.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cloud {

// How one request ended: the client's answer (0 a reply arrived, -995 the wait ran out, other
// values: not sent), the reply's HTTP status and the reply record's own code and message.
struct DriveCall {
    static constexpr int kTimedOut = -995;
    int returnValue { 0 };
    int httpStatus { 0 };
    int32_t resultCode { 0 };
    std::u16string message;
};

// One item of a listing or property reply; times are Windows file times (0 = none).
struct DriveItemProperty {
    int32_t uploadStatus { 0 };
    int32_t ownership { 0 };
    int32_t sharedInfo { 0 };
    int32_t flags { 0 };
    int32_t extraValue { 0 };
    int32_t shareNo { 0 };
    int32_t subfolderCount { 0 };
    int64_t extraCount { 0 };
    int64_t contentLength { 0 };
    uint64_t creationTime { 0 };
    uint64_t lastAccessTime { 0 };
    uint64_t lastModifiedTime { 0 };
    uint64_t extraTime { 0 };
    std::u16string href;
    std::u16string resourceType;
    std::u16string extraText;
    std::u16string lastModifiedUser;
};

struct DriveUserInfo {
    std::u16string userId;
    int32_t userIdx { 0 };
    std::u16string registeredUserId;
};

class IStoviaDrive {
public:
    static constexpr int kRequestWaitMs = 20000;

    virtual ~IStoviaDrive() = default;
    // Sets the client up (socket kind 0, mode 7); false when it cannot be.
    virtual bool Init() = 0;
    // The drive server for the portal cookie: 0 and the address, else the look-up's code.
    virtual int LookupServer(const std::u16string& cookie, std::u16string& address, uint16_t& port) = 0;
    virtual bool IsConnected() = 0;
    virtual bool Connect(const std::u16string& address, uint16_t port) = 0;
    virtual void Disconnect() = 0;

    virtual DriveCall Login(const std::u16string& userId, const std::u16string& cookie) = 0;
    virtual DriveCall UserInfo(const std::u16string& userId, DriveUserInfo& info) = 0;
    virtual DriveCall List(const std::u16string& folderPath, std::vector<DriveItemProperty>& items) = 0;
    virtual DriveCall Property(const std::u16string& path, DriveItemProperty& item) = 0;
    virtual DriveCall DiskSpace(int32_t word, DiskSpaceInfo& space) = 0;
    virtual DriveCall CreateFolder(const std::u16string& folderPath) = 0;
};

} // namespace cloud
