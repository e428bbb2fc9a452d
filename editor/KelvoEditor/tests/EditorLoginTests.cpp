// The editor's login between the suite's programs, against stand-in suite programs in other
// processes and a user-id service of ours on 127.0.0.1 (HTTPS with the test authority).

#include "EditorLogin.h"
#include "EditorTestSupport.h"
#include "SuitePeerProcess.h"

#include "account/AccountSettings.h"
#include "common/windows/SuiteWindows.h"
#include "suite/db/EditorDb.h"
#include "lists/sync/CThumbListSyncMgr.h"
#include "common/windows/WindowUtil.h"
#include "LoopbackServer.h"
#include "online/Online.h"
#include "common/registry/CRegistry.h"
#include "userchannel.h"
#include "winreg.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <mutex>
#include <tuple>

using namespace suite;

using namespace common;

namespace {

using glimmora::test::LoopbackServer;
using glimmora::test::SuitePeerProcess;

constexpr LPCWSTR kTestMainClass = u"EditorLoginTestMain";
editor::IEditorLogin* g_routed = nullptr;
int g_notices = 0; // 2026 the main window received

// The editor's main window as far as the login goes: it hands the login messages on.
LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_routed) {
        switch (message) {
        case WM_COPYDATA:
            if (g_routed->OnCopyData(wParam, reinterpret_cast<const COPYDATASTRUCT*>(lParam)))
                return 1;
            break;
        case WM_SUITE_LOGIN_CHANGED: g_routed->OnLoginChanged(wParam); return 0;
        case WM_SUITE_LOGIN_REQUEST: g_routed->OnLoginRequest(lParam); return 0;
        case editor::WM_EDITOR_EVENT_NOTICE: ++g_notices; return 0;
        default: break;
        }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The dialog is never run here; the drive opens or refuses as the test says.
class TestServices : public account::ILoginServices {
public:
    explicit TestServices(bool driveOpens)
        : m_driveOpens(driveOpens)
    {
    }
    account::DriveLoginResult DriveLogin(const std::u16string&, const std::string&) override
    {
        return { m_driveOpens, m_driveOpens ? 0 : 1 };
    }
    void ShowDriveRefusal(int detail, const std::u16string& userId, HWND owner) override
    {
        refusals.emplace_back(detail, userId, owner);
    }
    std::vector<std::tuple<int, std::u16string, HWND>> refusals;

private:
    bool m_driveOpens;
};

class EditorLoginTest : public editor::test::EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        online::ResetModuleForTests();
        static std::once_flag trusted;
        std::call_once(trusted, [] { online::TrustCertificateAuthorityForTests(LoopbackServer::TestAuthorityFile()); });
        m_ids = std::make_unique<LoopbackServer>(
            [](const glimmora::test::ReceivedRequest&, glimmora::test::LoopbackConnection& c) {
                c.Send(LoopbackServer::Reply(200, " kim\r\n"));
            },
            LoopbackServer::TrustedTlsContext());
        WriteSetting(account::settings::kToolbarValue, m_ids->Url(""));
        // The ID service's logout goes nowhere: nothing listens there.
        WriteSetting(account::settings::kIdServiceValue, "https://127.0.0.1:9");

        static bool registered = false;
        if (!registered) {
            WNDCLASSEXW wc {};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = MainProc;
            // A class of its own: the program's tests register the editor's real main-window class.
            wc.lpszClassName = kTestMainClass;
            ASSERT_NE(RegisterClassExW(&wc), 0);
            registered = true;
        }
        ASSERT_TRUE(user::JoinChannel());
        m_main = CreateWindowExW(
            0, kTestMainClass, u"editor", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_main, nullptr);
        m_suite = root() / "suite";
    }
    void TearDown() override
    {
        g_routed = nullptr;
        m_login.reset();
        for (SuitePeerProcess* p : { &m_viewer, &m_impostor })
            p->Stop();
        DestroyWindow(m_main);
        user::LeaveChannel();
        m_ids.reset();
        EditorTest::TearDown();
    }
    static void WriteSetting(const char16_t* name, const std::string& value)
    {
        CRegistry registry(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.WriteString(account::settings::kSettingsKey, name, win32::FromUtf8(value).c_str()));
    }
    void MakeLogin(bool driveOpens = true)
    {
        editor::EditorLogin::Options options;
        options.suiteFolder = m_suite.string();
        auto services = std::make_unique<TestServices>(driveOpens);
        m_services = services.get();
        options.services = std::move(services);
        options.showUser = [this](const std::u16string& id) { m_shown.push_back(id); };
        options.eventPossible = [] { return false; };
        m_login = std::make_unique<editor::EditorLogin>(std::move(options));
        m_login->Attach(m_main);
        g_routed = m_login.get();
        g_notices = 0;
    }
    void StartPeers()
    {
        ASSERT_TRUE(m_viewer.Start(SUITE_TESTPEER, m_suite, "KelvoViewer", "VeloraGlimmora", "SID=abc; UID=kim"));
        ASSERT_TRUE(m_impostor.Start(SUITE_TESTPEER, m_suite, "Impostor", "VeloraGlimmora", "SID=planted"));
    }
    // Runs the main window's messages until `done` or a bounded number of rounds.
    void PumpUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 20000 && !done(); ++i) {
            PumpMessages();
            usleep(1000);
        }
    }
    // `peer` hands its login to the main window, which handles it before the peer reports.
    void HandOver(SuitePeerProcess& peer)
    {
        PostMessageW(peer.Window(), glimmora::test::kPeerHandLogin, 0, reinterpret_cast<LPARAM>(m_main));
        PumpUntil([&] { return peer.WaitFor("handed ", 0).has_value(); });
    }
    // `peer` posts `command`'s message to the main window; it is queued there, then handled.
    void PostFrom(SuitePeerProcess& peer, UINT command)
    {
        PostMessageW(peer.Window(), command, 0, reinterpret_cast<LPARAM>(m_main));
        ASSERT_TRUE(peer.WaitFor("posted"));
        PumpMessages();
    }
    std::vector<std::string> CookiesSeen() const
    {
        std::vector<std::string> cookies;
        for (const auto& r : m_ids->Requests())
            cookies.push_back(r.Header("Cookie"));
        return cookies;
    }
    std::string MainId() const { return std::to_string(reinterpret_cast<uintptr_t>(m_main)); }

    std::unique_ptr<LoopbackServer> m_ids;
    std::filesystem::path m_suite;
    HWND m_main { nullptr };
    std::unique_ptr<editor::EditorLogin> m_login;
    TestServices* m_services { nullptr }; // owned by m_login
    std::vector<std::u16string> m_shown;
    SuitePeerProcess m_viewer, m_impostor;
};

TEST_F(EditorLoginTest, ALoginHandedOverByAVerifiedProgramSignsIn)
{
    StartPeers();
    MakeLogin();
    // The impostor's login is refused without asking anyone.
    HandOver(m_impostor);
    EXPECT_FALSE(m_login->IsLoggedIn());
    EXPECT_TRUE(CookiesSeen().empty());

    HandOver(m_viewer);
    ASSERT_TRUE(m_login->IsLoggedIn());
    EXPECT_EQ(m_login->UserId(), u"kim");
    EXPECT_EQ(CookiesSeen(), std::vector<std::string> { "SID=abc; UID=kim" });
    ASSERT_FALSE(m_shown.empty());
    EXPECT_EQ(m_shown.back(), u"kim");
    // The drive opened: the event notice is asked for.
    PumpMessages();
    EXPECT_EQ(g_notices, 1);
    // Signed in, a second hand-over is not taken, and a handed-over login is not handed on.
    HandOver(m_viewer);
    EXPECT_EQ(CookiesSeen().size(), 1u);
    EXPECT_FALSE(m_viewer.WaitFor("copy ", 0));
}

TEST_F(EditorLoginTest, TheLoginIsGivenOnlyToAVerifiedAskerWhileSignedIn)
{
    StartPeers();
    MakeLogin(false);
    // Signed out: nobody gets anything.
    PostFrom(m_viewer, glimmora::test::kPeerAskLogin);
    EXPECT_FALSE(m_viewer.WaitFor("copy ", 0));

    ASSERT_EQ(m_login->Manager().LoginWithCookie("SID=mine"), 0) << "the drive refused";
    ASSERT_TRUE(m_login->IsLoggedIn()) << "the portal login stands";
    // The refusal reaches the given services' notice, with the user and the main window.
    using Refusal = std::tuple<int, std::u16string, HWND>;
    EXPECT_EQ(m_services->refusals, (std::vector<Refusal> { { 1, u"kim", m_main } }));
    PumpMessages();
    EXPECT_EQ(g_notices, 0) << "no notice without the drive";

    PostFrom(m_impostor, glimmora::test::kPeerAskLogin);
    EXPECT_FALSE(m_impostor.WaitFor("copy ", 0));
    PostFrom(m_viewer, glimmora::test::kPeerAskLogin);
    EXPECT_EQ(m_viewer.WaitFor("copy "), MainId() + " 0 SID=mine");
}

TEST_F(EditorLoginTest, SigningOutElsewhereSignsOutHereAndTellsOnlyTheViewers)
{
    StartPeers();
    SuitePeerProcess otherEditor;
    ASSERT_TRUE(otherEditor.Start(SUITE_TESTPEER, m_suite, "KelvoEditor", "VeloraBrushwell"));
    MakeLogin();
    ASSERT_EQ(m_login->Manager().LoginWithCookie("SID=mine"), 1);
    // Signed in elsewhere: the login here stands and its user is shown.
    m_shown.clear();
    m_login->OnLoginChanged(0);
    EXPECT_TRUE(m_login->IsLoggedIn());
    EXPECT_EQ(m_shown, std::vector<std::u16string> { u"kim" });
    PostFrom(m_impostor, glimmora::test::kPeerSignedOut);
    EXPECT_FALSE(m_login->IsLoggedIn());
    EXPECT_EQ(m_login->Manager().GetCookie(), "") << "wiped";
    ASSERT_FALSE(m_shown.empty());
    EXPECT_EQ(m_shown.back(), u"");
    // The logout is told to the viewers, not to editors.
    EXPECT_EQ(m_viewer.WaitFor("state "), "1 0");
    EXPECT_EQ(m_impostor.WaitFor("state "), "1 0");
    EXPECT_FALSE(otherEditor.WaitFor("state ", 200));
}

TEST_F(EditorLoginTest, TheLoginEndsWithTheLastProgramOfTheSuite)
{
    MakeLogin();
    ASSERT_EQ(m_login->Manager().LoginWithCookie("SID=mine"), 1);
    StartPeers();
    m_login->Detach();
    EXPECT_TRUE(m_login->IsLoggedIn()) << "the viewer still runs";
    m_viewer.Stop();
    m_impostor.Stop();
    m_login->Attach(m_main);
    m_login->Detach();
    EXPECT_FALSE(m_login->IsLoggedIn());
}

TEST_F(EditorLoginTest, TheCloudCacheIsAPrefixOfWholeComponents)
{
    const std::u16string data = GetUserDataFolder();
    const std::u16string cache = data + u"/Stovia";
    struct Case {
        std::u16string path;
        bool inside;
    };
    const Case cases[] = {
        { cache + u"/kim/Thumb/Stovia/a.jpg", true },
        { cache + u"/kim/Org/Stovia/사진/b.jpg", true },
        { cache + u"/x", true },
        { cache, false },
        { cache + u"/", false },
        { data + u"/Stovia2/a.jpg", false },
        { cache + u"/../a.jpg", false },
        { cache + u"/kim/../../a.jpg", false },
        { u"/tmp/Stovia/a.jpg", false },
        { u"", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor::IsInCloudCache(c.path), c.inside) << win32::ToUtf8(c.path);
}

TEST_F(EditorLoginTest, CloudPhotosLeaveTheEditSetWithTheLogin)
{
    const std::u16string cloud = GetUserDataFolder() + u"/Stovia/kim/Org/Stovia/a.jpg";
    const std::u16string local = MakeFile("b.jpg");
    auto editable = [] {
        EditorDb db;
        EXPECT_TRUE(db.Open());
        std::vector<std::u16string> paths;
        for (const StoredPath& p : db.GetEditablePaths())
            paths.push_back(p.path);
        return paths;
    };
    {
        EditorDb db;
        ASSERT_TRUE(db.Open());
        ASSERT_EQ(db.AddEditable(local), 1);
        ASSERT_EQ(db.AddEditable(cloud), 1);
    }
    // Another suite program runs: its login may still stand, the cloud photo stays.
    StartPeers();
    MakeLogin();
    EXPECT_EQ(editable().size(), 2u);
    ASSERT_EQ(m_login->Manager().LoginWithCookie("SID=mine"), 1);
    m_login->Logout();
    EXPECT_EQ(editable(), std::vector<std::u16string> { local });
    editorlists::CThumbListSyncMgr::DestroyInstance();

    // Alone and signed out at start: the cloud photo cannot be opened, it goes.
    {
        EditorDb db;
        ASSERT_TRUE(db.Open());
        ASSERT_EQ(db.AddEditable(cloud), 1);
    }
    m_viewer.Stop();
    m_impostor.Stop();
    m_login->Detach();
    m_login->Attach(m_main);
    EXPECT_EQ(editable(), std::vector<std::u16string> { local });
    editorlists::CThumbListSyncMgr::DestroyInstance();
}

TEST_F(EditorLoginTest, WithoutTheAccountPartNothingIsShared)
{
    editor::RemoveEditorLogin();
    editor::IEditorLogin& login = editor::GetEditorLogin();
    EXPECT_FALSE(login.CanLogin());
    EXPECT_FALSE(login.IsLoggedIn());
    EXPECT_EQ(login.Login(m_main), 0);
    std::u16string buffer = u"SID=x";
    buffer.resize(kSuiteLoginChars);
    COPYDATASTRUCT data { 0, static_cast<DWORD>(buffer.size() * 2), buffer.data() };
    EXPECT_FALSE(login.OnCopyData(0, &data));
}

} // namespace
