#pragma once

// The cloud-drive side of the communicator: request kinds 3000-3005 over the drive's client,
// logging in first when needed. One request at a time per drive client; the login state, the
// logged-in user and the cookie are guarded, so any thread may call.

#include "api/framework/DataObject.h"
#include "api/stovia/IStoviaDrive.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace cloud {

struct StoviaItemInfo;

class StoviaApi : public IRequestEventListener {
public:
    enum LoginState { NotLoggedIn = 0, LoggingIn = 1, LoggedIn = 2 };
    // Login codes (the detail of a failed kind 3000 for 2, 3 and 4).
    enum LoginCode {
        LoginOk = 0,
        OtherUser = 1,
        StillConnecting = 2,
        DriveUnavailable = 3,
        LookupFailed = 5,
        ConnectFailed = 6,
        LoginRefused = 7,
        ParallelLoginFailed = 8
    };
    // Outcome of one drive request.
    enum Outcome { Success = 0, TimedOut = 1, NotSent = 2, HttpFailure = 3, ServerFailure = 4 };

    static constexpr size_t kMaxUserIdLength = 31;
    static constexpr int kLoginWaitRounds = 10;
    static constexpr int kLoginWaitMs = 500;

    using DriveFactory = std::function<std::unique_ptr<IStoviaDrive>()>;
    // How new StoviaApi objects get their drive client: the drive's own WebDAV client unless
    // replaced; an empty factory leaves them without one.
    static void SetDriveFactory(DriveFactory factory);
    static DriveFactory WebDavDriveFactory();

    StoviaApi();
    ~StoviaApi() override;

    bool OnRequest(int kind, DataObject* request, DataObject* reply) override;

    void SetCookieText(const std::u16string& text);
    std::u16string GetCookieText() const;
    int GetLoginState() const;

    static Outcome Classify(const DriveCall& call);
    static void ConvertItem(const DriveItemProperty& from, StoviaItemInfo& to);

private:
    bool EnsureDriveReady();
    // `refusal`: the drive's own reason when it refused this login (1 the id may not use the
    // drive, 5 the account does not use it), else 0.
    int EnsureLogin(const std::u16string& userId, const std::u16string& cookie, int32_t& refusal);
    int LoginNow(const std::u16string& userId, const std::u16string& cookie, int32_t& refusal);
    void SetLoginState(int state);
    // A request that found the connection gone (the client closes it when a wait runs out)
    // ends the login, so the next login connects again instead of answering "signed in"
    // over a dead connection. Called with m_driveLock held.
    void NoteLostConnection(const DriveCall& call);
    // The same for a connection found closed before a login. Called with m_driveLock held.
    void EndLoginIfDisconnected();
    // Fills the reply's result for a failed request; false.
    static bool Fail(DataObject* reply, const DriveCall& call);

    std::unique_ptr<IStoviaDrive> m_drive;
    bool m_webDavReady { false };
    mutable std::mutex m_lock;
    std::condition_variable m_loginChanged;
    int m_loginState { NotLoggedIn };
    std::u16string m_serverAddress;
    uint16_t m_serverPort { 0 };
    std::u16string m_loggedInUserId;
    std::u16string m_cookieText;
    std::mutex m_driveLock; // one drive request at a time
};

} // namespace cloud
