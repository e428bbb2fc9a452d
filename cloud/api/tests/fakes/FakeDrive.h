#pragma once

// A scripted cloud-drive client for the cloud-drive API: answers from fields the test sets,
// counts what was asked, and can hold a login until the test lets it go.

#include "api/stovia/IStoviaDrive.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace glimmora::test {

struct FakeDriveState {
    bool initOk { true };
    int lookupCode { 0 };
    bool connectOk { true };
    cloud::DriveCall loginCall { 0, 200, 0, {} };
    cloud::DriveCall call { 0, 200, 0, {} };
    std::vector<cloud::DriveItemProperty> items;
    cloud::DriveItemProperty property;
    cloud::DriveUserInfo userInfo;
    cloud::DiskSpaceInfo space;

    int lookups { 0 };
    int logins { 0 };
    int disconnects { 0 };
    std::vector<std::u16string> askedPaths;
    std::vector<std::u16string> createdFolders;
    int32_t diskSpaceWord { -1 };
    // The server closes the connection: the client finds it closed when it next looks.
    std::atomic<bool> dropConnection { false };

    // While held, Login waits until Release.
    std::mutex lock;
    std::condition_variable changed;
    bool holdLogin { false };
    bool loginEntered { false };
    void Release();
    void WaitUntilLoginEntered();
};

class FakeDrive : public cloud::IStoviaDrive {
public:
    explicit FakeDrive(std::shared_ptr<FakeDriveState> state)
        : m_state(std::move(state))
    {
    }

    bool Init() override { return m_state->initOk; }
    int LookupServer(const std::u16string& cookie, std::u16string& address, uint16_t& port) override;
    bool IsConnected() override
    {
        if (m_state->dropConnection.exchange(false))
            m_connected = false;
        return m_connected;
    }
    bool Connect(const std::u16string&, uint16_t) override { return m_connected = m_state->connectOk; }
    void Disconnect() override;
    cloud::DriveCall Login(const std::u16string& userId, const std::u16string& cookie) override;
    cloud::DriveCall UserInfo(const std::u16string& userId, cloud::DriveUserInfo& info) override;
    cloud::DriveCall List(const std::u16string& folderPath, std::vector<cloud::DriveItemProperty>& items) override;
    cloud::DriveCall Property(const std::u16string& path, cloud::DriveItemProperty& item) override;
    cloud::DriveCall DiskSpace(int32_t word, cloud::DiskSpaceInfo& space) override;
    cloud::DriveCall CreateFolder(const std::u16string& folderPath) override;

private:
    cloud::DriveCall Answer();

    std::shared_ptr<FakeDriveState> m_state;
    bool m_connected { false };
};

} // namespace glimmora::test
