#pragma once

// The cloud-drive API's drive over the drive's own WebDAV-style client: the server look-up
// (whose address must lie in the allowed domain), one kept-alive connection (TLS when the
// look-up names the https port) and one synchronous request at a time, each waiting 20000 ms.

#include "api/stovia/IStoviaDrive.h"

#include "webdav/controller/CWebDAVController.h"

namespace cloud {

class WebDavDrive final : public IStoviaDrive, private webdav::IWebDAVCallback {
public:
    WebDavDrive() = default;
    ~WebDavDrive() override;

    bool Init() override;
    int LookupServer(const std::u16string& cookie, std::u16string& address, uint16_t& port) override;
    bool IsConnected() override;
    bool Connect(const std::u16string& address, uint16_t port) override;
    void Disconnect() override;

    DriveCall Login(const std::u16string& userId, const std::u16string& cookie) override;
    DriveCall UserInfo(const std::u16string& userId, DriveUserInfo& info) override;
    DriveCall List(const std::u16string& folderPath, std::vector<DriveItemProperty>& items) override;
    DriveCall Property(const std::u16string& path, DriveItemProperty& item) override;
    DriveCall DiskSpace(int32_t word, DiskSpaceInfo& space) override;
    DriveCall CreateFolder(const std::u16string& folderPath) override;

    static DriveItemProperty Convert(const webdav::WebDAVItem& item);

private:
    webdav::CWebDAVController m_controller;
};

} // namespace cloud
