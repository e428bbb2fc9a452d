#pragma once

// A scripted transfer session: downloads "move" their record's size in chunks through the
// progress sink, optionally holding the first transfer until the test lets it go or the
// record is stopped.

#include "api/transfer/TransferSession.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace glimmora::test {

class FakeTransferSession : public cloud::ITransferSession {
public:
    static constexpr int64_t kChunk = 327680;

    void Init(int) override { }
    int GetLoginState() override;
    int Login(const std::u16string& userId, const std::u16string& cookie, int userIndex) override;
    void SetTransCallback(cloud::ITransferProgressSink* sink, int direction) override;
    int DownloadFile(cloud::TransferRecord& record, int& serverCode) override;
    int UploadFile(cloud::TransferRecord& record, bool overwrite, int& serverCode) override;
    int CreateFolder(const std::u16string& remoteFolder, int& serverCode) override;
    int AddLocalPath(const std::u16string& localPath, const std::u16string& remoteFolder, int64_t size) override;
    int CloseConnection() override { return 1; }

    // Scripted answers.
    int loginAnswer { 0 };
    int64_t downloadSize { 2 * kChunk + 100 };
    int downloadAnswer { 0 };
    int createFolderAnswer { 0 };
    int createFolderCode { 0 };
    int addLocalPathAnswer { 0 };

    void ResetScript()
    {
        createFolderAnswer = 0;
        createFolderCode = 0;
        addLocalPathAnswer = 0;
    }

    // Holding: the next transfer waits inside until Release or its record is stopped.
    void Hold();
    void Release();
    void WaitUntilHeld();

    std::mutex lock;
    int loginState { NoSession };
    int logins { 0 };
    std::vector<std::u16string> folders;
    std::vector<std::u16string> downloaded;
    std::vector<int64_t> uploadSizes;
    std::vector<int> uploadModes;

private:
    int Move(cloud::TransferRecord& record, int direction);

    std::condition_variable m_changed;
    cloud::ITransferProgressSink* m_sinks[2] {};
    bool m_hold { false };
    bool m_held { false };
};

} // namespace glimmora::test
