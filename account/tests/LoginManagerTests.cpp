/*
 * Drives CLoginManager through silent, typed, handed-over and refused logins and through logout,
 * with local fake servers in place of the portal. A login goes from the saved login or the dialog
 * to the id server's form, then with the resulting cookie to the toolbar server for the user id,
 * then to the drive, and last to the listeners and the other windows. The manager owns its
 * scripted services, so these write into a shared log that the test keeps and reads after the
 * call. Tests that run several cases clear that log before building the next manager.
 */
#include "PortalFixture.h"

#include "account/AccountSettings.h"
#include "account/CLoginManager.h"
#include "account/PortalQueries.h"
#include "account/SavedLogin.h"

#include "common/settings/CZPRegData.h"
#include "secret/MemorySecretStore.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace common;

using namespace glimmora::test;
using namespace account;

namespace {

// The saved password is filed under this folder. The manager gets the same value, so it finds what
// SaveLogin stored and TearDown removes.
const std::u16string kInstallFolder = u"/opt/glimmora";

// What the manager asked of the dialog, the drive and the other windows.
struct ServiceLog {
    int dialogRuns { 0 };
    std::u16string dialogId;
    // -1 means that no dialog ran, because 0 is a value the manager really passes when it has no
    // refusal code to show.
    int pendingCode { -1 };
    std::vector<std::pair<bool, std::string>> broadcasts;
    std::vector<std::u16string> driveUsers;
    int driveLogouts { 0 };
    // Refusal notices as "<detail> <user>", and what the listeners had heard by then.
    std::vector<std::string> refusals;
    std::vector<size_t> eventsBeforeRefusal;
    // Borrowed from a listener that lives in the test body. Clearing the log sets it back to null,
    // so it has to be set after the clearing and before the login; null is recorded as zero
    // events.
    const std::vector<int>* events { nullptr };
    HWND refusalOwner { nullptr };
    // A login dialog stands open: the ids it was raised with.
    bool dialogOpen { false };
    // Filled only while dialogOpen is true, so an entry proves that the manager was told of an
    // open dialog.
    std::vector<std::u16string> raised;
};

// Plays the dialog, the drive and the other windows for one manager. The drive's answer is fixed
// at construction, and the dialog is a function that gets the manager's own protocol object, so a
// scripted user really talks to the fake id server.
class ScriptedServices : public ILoginServices {
public:
    ScriptedServices(std::shared_ptr<ServiceLog> log, DriveLoginResult drive,
        std::function<int(CLoginProtocol&)> dialog)
        : m_log(std::move(log))
        , m_drive(drive)
        , m_dialog(std::move(dialog))
    {
    }
    int RunLoginDialog(HWND, const std::u16string& id, int pendingCode, CLoginProtocol& protocol) override
    {
        ++m_log->dialogRuns;
        m_log->dialogId = id;
        m_log->pendingCode = pendingCode;
        // Without a script the dialog returns 0, which the manager takes as cancelled. A script
        // returns 1 for a completed login.
        return m_dialog ? m_dialog(protocol) : 0;
    }
    bool RaiseOpenDialog(const std::u16string& id) override
    {
        if (m_log->dialogOpen)
            m_log->raised.push_back(id);
        // True tells the manager that a dialog already stands open, and it then gives up its own
        // login with 0.
        return m_log->dialogOpen;
    }
    DriveLoginResult DriveLogin(const std::u16string& userId, const std::string&) override
    {
        m_log->driveUsers.push_back(userId);
        return m_drive;
    }
    void DriveLogout() override { ++m_log->driveLogouts; }
    void ShowDriveRefusal(int detail, const std::u16string& userId, HWND owner) override
    {
        m_log->refusals.push_back(std::to_string(detail) + " " + win32::ToUtf8(userId));
        m_log->refusalOwner = owner;
        // The number of events heard so far fixes the order of notice and listeners: 1 here means
        // that the listener was told first.
        m_log->eventsBeforeRefusal.push_back(m_log->events ? m_log->events->size() : 0);
    }
    void BroadcastLoginState(bool signedIn, const std::string& cookie) override
    {
        m_log->broadcasts.emplace_back(signedIn, cookie);
    }

private:
    std::shared_ptr<ServiceLog> m_log;
    DriveLoginResult m_drive;
    std::function<int(CLoginProtocol&)> m_dialog;
};

// Keeps the results in the order they arrive. The event is stored before the hook runs, so a hook
// that removes its own listener still leaves its event on record.
class RecordingListener : public ILoginEventListener {
public:
    void OnLoginEvent(int result) override
    {
        events.push_back(result);
        if (onEvent)
            onEvent();
    }
    std::vector<int> events;
    std::function<void()> onEvent;
};

// The dialog as a user who types the id and password and presses the login button.
std::function<int(CLoginProtocol&)> TypedDialog(const std::string& id, const std::string& password)
{
    // The id and password are captured by value, since the function outlives this call inside the
    // services. The protocol's 11, the body of the form answer in SetUp, becomes the dialog's 1,
    // and any other code becomes 0.
    return [id, password](CLoginProtocol& protocol) { return protocol.Login(id, password, "", "") == 11 ? 1 : 0; };
}

// Sets up a portal where a login succeeds, so a test changes just the part it is about. Managers
// made within one test share the settings, the secret store and the log, so what one of them saves
// or clears is there for the next.
class LoginManagerTest : public PortalTest {
protected:
    void SetUp() override
    {
        PortalTest::SetUp();
        m_settings.Load();
        m_id->Answer(CLoginProtocol::kKeysPath, FakeReply { 200, KeysPage(), {}, {} });
        // The path attribute is there to be dropped: the tests expect the manager's cookie to be
        // qid_a=1 alone.
        AnswerForm(FakeReply { 200, "11", { { "Set-Cookie", "qid_a=1; Path=/" } }, {} });
        // The line break at the end belongs to the reply and not to the id, which the tests expect
        // as plain kim.
        m_toolbar->Answer(kUserIdPath, FakeReply { 200, "kim\r\n", {}, {} });
    }
    void TearDown() override { SavedLogin(&m_store).RemovePassword(kInstallFolder); }

    // Sets the answer on the server m_id holds at that moment, so a test that replaces the server
    // has to call this again.
    void AnswerForm(FakeReply reply) { m_id->Answer(CLoginProtocol::kLoginPath, std::move(reply)); }
    // By default the drive opens and there is no dialog script, so a login that falls through to
    // the dialog ends as cancelled.
    std::unique_ptr<CLoginManager> Make(LoginManagerOptions options = LoginManagerOptions::Editor(),
        DriveLoginResult drive = { true, 0 }, std::function<int(CLoginProtocol&)> dialog = nullptr)
    {
        return std::make_unique<CLoginManager>(options, m_settings, kInstallFolder,
            std::make_unique<ScriptedServices>(m_log, drive, std::move(dialog)), &m_store);
    }
    // Stores id, flags and password together. Flags 7 let the manager log in silently, while 3,
    // which lacks the bit worth 4, keeps the id but opens the dialog, and 0 does not even preset
    // the id. A failed assertion here leaves just this helper and not the calling test.
    void SaveLogin(int flags)
    {
        m_settings.SetOptLoginInfo(0, flags);
        m_settings.SetOptLoginId(0, SavedLogin::EncodeId(u"kim").c_str());
        ASSERT_TRUE(SavedLogin(&m_store).SavePassword(kInstallFolder, u"pw"));
    }
    size_t FormRequests() const
    {
        size_t n = 0;
        // The same server also hands out the keys page, so its full request count would not give
        // the number of login attempts. A matching target adds 1.
        for (const auto& r : m_id->Requests())
            n += r.target == CLoginProtocol::kLoginPath;
        return n;
    }

    // Declared before the settings because they hold a pointer to it: members are built in this
    // order and destroyed in reverse.
    MemorySecretStore m_store;
    CZPRegData m_settings { &m_store };
    std::shared_ptr<ServiceLog> m_log = std::make_shared<ServiceLog>();
};

// Flags, id and password are all in place, so the login has to finish without a dialog and still
// reach the drive, the listener and the other windows.
TEST_F(LoginManagerTest, SilentLoginWithTheSavedLogin)
{
    SaveLogin(7);
    // The saved choice has to come out again as the form's auto field, checked below.
    SavedLogin::SaveOtpChoice(m_settings, true, "approval");
    auto manager = Make();
    RecordingListener listener;
    manager->AddLoginListener(&listener);

    EXPECT_EQ(manager->Login(nullptr), 1);
    EXPECT_EQ(m_log->dialogRuns, 0);
    EXPECT_TRUE(manager->IsLoggedIn());
    EXPECT_EQ(manager->GetCookie(), "qid_a=1");
    EXPECT_EQ(manager->GetUserId(), u"kim");
    EXPECT_EQ(manager->GetStoviaState(), 0);
    EXPECT_EQ(listener.events, std::vector<int> { 1 });
    ASSERT_EQ(m_log->broadcasts.size(), 1u);
    EXPECT_EQ(m_log->broadcasts[0], std::make_pair(true, std::string("qid_a=1")));
    // Each part follows a byte with its length: 4 for otk1, 3 for kim, 2 for pw, which makes 12
    // bytes in all. A hex escape takes in any hex digits after it, so a changed id that starts
    // with a digit or a to f would need its literal split.
    EXPECT_EQ(Decrypt(Field(m_id->Requests().back().body, "encpw")), std::string("\x04otk1\x03kim\x02pw", 12));
    EXPECT_EQ(Field(m_id->Requests().back().body, "auto"), "approval");
    // The cookie that the form set is what the user id is asked with.
    EXPECT_EQ(m_toolbar->Requests().back().Header("Cookie"), "qid_a=1");
}

// Whatever stops the silent login, the dialog runs once. Cancelling it leaves no trace: no event,
// no broadcast and no login.
TEST_F(LoginManagerTest, RefusedSilentLoginOpensTheDialogWithItsCode)
{
    struct Case {
        const char* name;
        int flags;
        bool savePassword;
        size_t formRequests;
        int pending;
        std::u16string presetId;
    };
    // Just the first case reaches the form, so it alone has a code to hand on: body 14 becomes
    // pending code 14. The others lack the password or the permission, send nothing and pass 0.
    // With flags 0 the stored id is still there but is not offered.
    const Case cases[] = {
        { "refused with 14", 7, true, 1, 14, u"kim" },
        { "no saved password", 7, false, 0, 0, u"kim" },
        { "automatic login off", 3, true, 0, 0, u"kim" },
        { "id not kept", 0, true, 0, 0, u"" },
    };
    AnswerForm(FakeReply { 200, "14", {}, {} });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server starts each case with no requests, which keeps the form count per case. It
        // has a new address, so the setting must be rewritten and both answers registered again
        // before the manager is used.
        m_id = std::make_unique<FakeAlbumServer>(LoopbackServer::TrustedTlsContext());
        WriteSetting(account::settings::kIdServiceValue, m_id->Base());
        m_id->Answer(CLoginProtocol::kKeysPath, FakeReply { 200, KeysPage(), {}, {} });
        AnswerForm(FakeReply { 200, "14", {}, {} });
        SaveLogin(c.flags);
        // Has to follow SaveLogin, which stores the password in every case.
        if (!c.savePassword)
            SavedLogin(&m_store).RemovePassword(kInstallFolder);
        *m_log = {};
        auto manager = Make();
        RecordingListener listener;
        manager->AddLoginListener(&listener);
        EXPECT_EQ(manager->Login(nullptr), 0) << "the dialog was cancelled";
        EXPECT_EQ(FormRequests(), c.formRequests);
        EXPECT_EQ(m_log->dialogRuns, 1);
        EXPECT_EQ(m_log->pendingCode, c.pending);
        EXPECT_EQ(m_log->dialogId, c.presetId);
        EXPECT_FALSE(manager->IsLoggedIn());
        // No drive login was tried here; 3 is also the state after a logout.
        EXPECT_EQ(manager->GetStoviaState(), 3);
        EXPECT_TRUE(listener.events.empty());
        EXPECT_TRUE(m_log->broadcasts.empty());
    }
}

// The portal login succeeds in every case and the drive's answer alone decides the result. A
// refusal gives 0 and an event with 0, yet the manager stays logged in.
TEST_F(LoginManagerTest, DialogLoginAndTheDrivesAnswer)
{
    struct Case {
        const char* name;
        DriveLoginResult drive;
        int result;
        int state;
        size_t broadcasts;
        std::vector<std::string> refusals;
    };
    // Detail 5 becomes state 2, 1 stays 1, and 7 ends as 3 without a notice. The last case sets
    // the third field: the drive is open, so the state is 0, but the login still counts as failed
    // and the other windows are not told.
    const Case cases[] = {
        { "drive open", { true, 0 }, 1, 0, 1, {} },
        { "drive not in use", { false, 5 }, 0, 2, 0, { "5 kim" } },
        { "id may not use the drive", { false, 1 }, 0, 1, 0, { "1 kim" } },
        { "other refusal", { false, 7 }, 0, 3, 0, {} },
        { "drive open without its local folder", { true, 0, true }, 0, 0, 0, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *m_log = {};
        auto manager = Make(LoginManagerOptions::Editor(), c.drive, TypedDialog("kim", "pw"));
        RecordingListener listener;
        m_log->events = &listener.events;
        manager->AddLoginListener(&listener);
        manager->SetOwnerWindow(reinterpret_cast<HWND>(7));
        EXPECT_EQ(manager->LoginAs(u"kim", nullptr), c.result);
        EXPECT_EQ(m_log->refusals, c.refusals);
        if (!c.refusals.empty()) {
            EXPECT_EQ(m_log->eventsBeforeRefusal, std::vector<size_t> { 1 }) << "told after the listeners";
            EXPECT_EQ(m_log->refusalOwner, reinterpret_cast<HWND>(7));
        }
        EXPECT_EQ(m_log->dialogId, u"kim");
        EXPECT_TRUE(manager->IsLoggedIn()) << "the portal login stands";
        EXPECT_EQ(manager->GetStoviaState(), c.state);
        // Unlike a cancelled dialog, a drive refusal is reported to the listeners, as 0.
        EXPECT_EQ(listener.events, std::vector<int> { c.result });
        EXPECT_EQ(m_log->broadcasts.size(), c.broadcasts);
        EXPECT_EQ(m_log->driveUsers, std::vector<std::u16string> { u"kim" });
    }
}

TEST_F(LoginManagerTest, ALoginWhileTheDialogIsOpenOnlyRaisesIt)
{
    m_log->dialogOpen = true;
    // This script would log in successfully if it ran, so the failed results below show that the
    // manager stopped before the dialog.
    auto manager = Make(LoginManagerOptions::Editor(), { true, 0 }, TypedDialog("kim", "pw"));
    RecordingListener listener;
    manager->AddLoginListener(&listener);
    EXPECT_EQ(manager->Login(nullptr), 0);
    EXPECT_EQ(manager->LoginAs(u"lee", nullptr), 0);
    // Login has no id to offer and passes an empty one, while LoginAs passes its own.
    EXPECT_EQ(m_log->raised, (std::vector<std::u16string> { u"", u"lee" })) << "LoginAs presets the open dialog";
    EXPECT_EQ(m_log->dialogRuns, 0);
    EXPECT_FALSE(manager->IsLoggedIn());
    EXPECT_TRUE(listener.events.empty());
    EXPECT_TRUE(m_log->driveUsers.empty());

    m_log->dialogOpen = false;
    EXPECT_EQ(manager->LoginAs(u"kim", nullptr), 1) << "once it is closed a login runs";
    EXPECT_EQ(m_log->dialogRuns, 1);
}

// The form accepts the login and sets a cookie, but the login counts only once the toolbar server
// has named the user. Until then the cookie is not kept and the drive is not asked.
TEST_F(LoginManagerTest, NoConfirmedUserIdIsNoLogin)
{
    struct Case {
        const char* name;
        FakeReply reply;
    };
    // The first reply is 14 letters, 4 line break bytes and 4 spaces, 22 in all, and is refused
    // although the letters alone are shorter. The last one carries a usable id, so its status 503
    // is what decides.
    const Case cases[] = {
        { "22 bytes", { 200, "abcdefghijklmn\r\n\r\n    ", {}, {} } },
        { "empty", { 200, "", {}, {} } },
        { "service error", { 503, "kim", {}, {} } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_toolbar->Answer(kUserIdPath, c.reply);
        *m_log = {};
        auto manager = Make(LoginManagerOptions::Editor(), { true, 0 }, TypedDialog("kim", "pw"));
        RecordingListener listener;
        manager->AddLoginListener(&listener);
        EXPECT_EQ(manager->Login(nullptr), 0);
        EXPECT_FALSE(manager->IsLoggedIn());
        EXPECT_EQ(manager->GetCookie(), "");
        EXPECT_TRUE(m_log->driveUsers.empty());
        EXPECT_TRUE(listener.events.empty());
    }
}

TEST_F(LoginManagerTest, HandedOverLoginIsCheckedAndToldAsTheProgramWants)
{
    struct TextCase {
        const char* name;
        std::string cookie;
    };
    // The prefix has 4 bytes, so 4 + 4092 gives 4096, one more than the longest accepted text. The
    // cookie travels in a request header, where a line break would start a second header.
    const TextCase refused[] = {
        { "empty", "" },
        { "4096 bytes", "qid=" + std::string(4092, 'a') },
        { "line break", "qid=1\r\nX-Other: 2" },
    };
    for (const TextCase& c : refused) {
        SCOPED_TRACE(c.name);
        auto manager = Make();
        EXPECT_EQ(manager->LoginWithCookie(c.cookie), 0);
        EXPECT_FALSE(manager->IsLoggedIn());
    }
    EXPECT_TRUE(m_toolbar->Requests().empty()) << "refused texts go nowhere";

    struct ProgramCase {
        const char* name;
        LoginManagerOptions options;
        std::vector<int> events;
    };
    const ProgramCase programs[] = {
        { "editor", LoginManagerOptions::Editor(), { 1 } },
        { "viewer", LoginManagerOptions::Viewer(), {} },
    };
    for (const ProgramCase& c : programs) {
        SCOPED_TRACE(c.name);
        *m_log = {};
        auto manager = Make(c.options);
        // The viewer gets a window too, so its missing event comes from its options and not from a
        // missing owner.
        manager->SetOwnerWindow(reinterpret_cast<HWND>(1));
        RecordingListener listener;
        manager->AddLoginListener(&listener);
        // 4 + 4091 gives 4095 bytes, the longest text that passes.
        const std::string cookie = "qid=" + std::string(4091, 'a');
        EXPECT_EQ(manager->LoginWithCookie(cookie), 1) << "4095 bytes";
        EXPECT_EQ(manager->GetCookie(), cookie);
        EXPECT_EQ(manager->GetUserId(), u"kim");
        EXPECT_EQ(listener.events, c.events);
        EXPECT_TRUE(m_log->broadcasts.empty()) << "the window that handed it over told the others";
    }
}

// Without an owner window the viewer's login succeeds but is not told, while Logout(true) is. Once
// the window is set, Login and ForwardLoginEvent add the two 1s, and Logout(false) adds nothing.
TEST_F(LoginManagerTest, ViewerEventsWaitForTheOwnerWindowButLogoutIsAlwaysTold)
{
    auto manager = Make(LoginManagerOptions::Viewer(), { true, 0 }, TypedDialog("kim", "pw"));
    RecordingListener listener;
    manager->AddLoginListener(&listener);
    EXPECT_EQ(manager->Login(nullptr), 1);
    EXPECT_TRUE(listener.events.empty());
    manager->Logout(true);
    EXPECT_EQ(listener.events, std::vector<int> { 0 });
    manager->SetOwnerWindow(reinterpret_cast<HWND>(1));
    EXPECT_EQ(manager->Login(nullptr), 1);
    manager->ForwardLoginEvent(1);
    manager->Logout(false);
    EXPECT_EQ(listener.events, (std::vector<int> { 0, 1, 1 }));
}

TEST_F(LoginManagerTest, LogoutWipesTheLoginWhateverTheServiceSays)
{
    // The unreachable pass has to come last, because the changed service setting is not put back
    // and a later login would fail.
    for (bool reachable : { true, false }) {
        SCOPED_TRACE(reachable ? "service answers" : "service unreachable");
        *m_log = {};
        auto manager = Make(LoginManagerOptions::Editor(), { true, 0 }, TypedDialog("kim", "pw"));
        ASSERT_EQ(manager->Login(nullptr), 1);
        m_settings.SetLoginCookie(u"qid_a=1");
        m_settings.Save(0);
        // Makes sure the cookie really was stored; otherwise the count of 0 after the logout would
        // prove nothing.
        ASSERT_EQ(m_store.Count(), 1u);
        // Changed after the login, which still needs the working server, so that the logout
        // request alone fails.
        if (!reachable)
            WriteSetting(account::settings::kIdServiceValue, "https://127.0.0.1:1");
        RecordingListener listener;
        // Added after the login, so the list holds the logout's event alone.
        manager->AddLoginListener(&listener);
        EXPECT_EQ(manager->Logout(), 1);
        EXPECT_FALSE(manager->IsLoggedIn());
        EXPECT_EQ(manager->GetCookie(), "");
        EXPECT_EQ(manager->GetUserId(), u"");
        EXPECT_EQ(manager->GetStoviaState(), 3);
        EXPECT_EQ(listener.events, std::vector<int> { 0 });
        EXPECT_EQ(m_log->driveLogouts, 1);
        // The first broadcast comes from the login, the second from the logout, with an empty
        // cookie.
        ASSERT_EQ(m_log->broadcasts.size(), 2u);
        EXPECT_EQ(m_log->broadcasts[1], std::make_pair(false, std::string()));
        EXPECT_EQ(m_store.Count(), 0u) << "the kept cookie is gone";
        EXPECT_EQ(manager->GetLoginId(), u"") << "no saved id either";
        if (reachable) {
            EXPECT_EQ(m_id->Requests().back().target, CLoginProtocol::kLogoutPath);
        }
    }
}

// Logout serves as the event source, since it tells the listeners even when no one is logged in.
// The hooks change the list from inside a call, which would hang if the manager held a plain lock
// during the round.
TEST_F(LoginManagerTest, ListenersAreCalledOutsideTheirLock)
{
    auto manager = Make(LoginManagerOptions::Editor(), { true, 0 }, TypedDialog("kim", "pw"));
    RecordingListener twice;
    RecordingListener added;
    RecordingListener selfRemoving;
    manager->AddLoginListener(&twice);
    // Adding a listener again is not ignored: it gets one call per entry.
    manager->AddLoginListener(&twice);
    manager->AddLoginListener(&selfRemoving);
    // Removes itself and adds another while the round is running. The round must go on
    // undisturbed, and the new listener has to wait for the next one.
    selfRemoving.onEvent = [&] {
        manager->RemoveLoginListener(&selfRemoving);
        manager->AddLoginListener(&added);
    };
    manager->Logout();
    EXPECT_EQ(twice.events, (std::vector<int> { 0, 0 }));
    EXPECT_EQ(selfRemoving.events, std::vector<int> { 0 });
    EXPECT_TRUE(added.events.empty()) << "added during the round: heard from the next one on";

    manager->RemoveLoginListener(&twice);
    manager->Logout();
    EXPECT_EQ(twice.events.size(), 2u) << "one removal takes both entries";
    EXPECT_EQ(added.events, std::vector<int> { 0 });
    EXPECT_EQ(selfRemoving.events.size(), 1u);

    // A listener removed by an earlier one during the round is not called.
    RecordingListener later;
    // The order matters: added stands before later in the list, so its hook runs before later's
    // turn comes.
    added.onEvent = [&] { manager->RemoveLoginListener(&later); };
    manager->AddLoginListener(&later);
    manager->Logout();
    EXPECT_EQ(added.events.size(), 2u);
    EXPECT_TRUE(later.events.empty());
}

// Before a login the id comes from the settings. After it, the id confirmed by the toolbar server
// wins, here lee, even though kim was typed and saved.
TEST_F(LoginManagerTest, LoginIdFallsBackToTheSavedId)
{
    SaveLogin(1);
    auto manager = Make(LoginManagerOptions::Editor(), { true, 0 }, TypedDialog("kim", "pw"));
    EXPECT_EQ(manager->GetLoginId(), u"kim");
    m_toolbar->Answer(kUserIdPath, FakeReply { 200, "lee", {}, {} });
    ASSERT_EQ(manager->Login(nullptr), 1);
    EXPECT_EQ(manager->GetLoginId(), u"lee");
}

} // namespace
