// Whole runs of the update controller: the real download client against a loopback HTTPS
// server, with the installation and the windows stood in for.

#include "upgrader/MainController.h"
#include "upgrader/NetUpdateServer.h"
#include "upgrader/UpgraderLog.h"
#include "upgrader/UpgraderTexts.h"

#include "LoopbackServer.h"
#include "TempEnv.h"
#include "TestSigning.h"
#include "net/NetTesting.h"
#include "libloaderapi.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

using namespace upgrader;
using glimmora::test::LoopbackConnection;
using glimmora::test::LoopbackServer;
using glimmora::test::ReceivedRequest;
namespace fs = std::filesystem;

namespace {

// Records what the controller asks of the installation and answers from plain fields that tests
// set beforehand. Tests read the records after Run has returned, so they do not take the lock. The
// mutex also makes the object impossible to assign, so a test that runs several times resets its
// fields one by one.
class FakeInstallation final : public Installation {
public:
    std::string folder { "/opt/glimmora" };
    std::string version { "1.2.300.4" };
    bool closes { true };
    int installCode { 0 };
    std::mutex lock;
    int closeCalls { 0 };
    std::vector<std::string> installed; // what each Install saw: the archive's bytes
    std::vector<std::string> names; // and the archive's file name
    int viewerStarts { 0 };

    std::string Folder() override { return folder; }
    std::string InstalledVersion() override { return version; }
    bool FromPackageManager() override { return false; }
    bool CloseRunningPrograms() override
    {
        std::lock_guard g(lock);
        ++closeCalls;
        return closes;
    }
    int Install(const std::string& archive) override
    {
        std::lock_guard g(lock);
        // Read during the call, since the download folder is expected to be empty once the run is
        // over, and the file gone with it.
        installed.push_back(glimmora::test::ReadFile(archive));
        names.push_back(fs::path(archive).filename().string());
        return installCode;
    }
    bool StartViewer() override
    {
        ++viewerStarts;
        return true;
    }
};

// Records calls instead of showing anything. The two callbacks run inside the controller's own
// call, which lets a test act as the user at an exact moment: press update as the notes open, or
// stop at a given progress. Being copyable, the view can be reset by assigning a fresh one.
class FakeView final : public UpgraderView {
public:
    std::vector<std::u16string> messages;
    std::vector<int> progress;
    int downloadWindows { 0 };
    int informWindows { 0 };
    std::u16string notes;
    std::function<void()> onInform;
    std::function<void(int)> onProgress;

    bool OpenDownloadWindow() override
    {
        ++downloadWindows;
        return true;
    }
    bool OpenInformWindow(const std::u16string& text, const std::string&) override
    {
        ++informWindows;
        notes = text;
        if (onInform)
            onInform();
        return true;
    }
    void SetProgress(int p) override
    {
        progress.push_back(p);
        if (onProgress)
            onProgress(p);
    }
    void ShowMessage(const std::u16string& text, const std::u16string&) override { messages.push_back(text); }
    void CloseWindows() override { }
};

constexpr char kInfoPath[] = "/velora/KelvoViewer/setup/update_remote_info_x64.xml";
constexpr char kArchivePath[] = "/files/KelvoViewer-1.2.301.0.zip";
// 204800 bytes, so a reply can be broken off well inside the body: Cut sends 1000 of them, Stall
// 102400.
const std::string kArchive(200 * 1024, 'z');

class Run : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        net::TrustCertificateAuthorityForTests(LoopbackServer::TestAuthorityFile());
        UseLogFolderForTests(tempDir().string());
        fs::create_directories(tempDir() / "downloads");
        glimmora::test::WriteFile(tempDir() / "archive", kArchive);
        signature = key.SignArchive(remoteVersion, (tempDir() / "archive").string());
        hash = *Md5OfFile((tempDir() / "archive").string());
    }

    std::string Description() const
    {
        return "<description appId=\"g\" version=\"" + remoteVersion + "\" updateLink=\"" + link + "\" updateHash=\""
            + hash + "\" updateSignature=\"" + signature + "\"" + (silent.empty() ? "" : " silent=\"" + silent + "\"")
            + "><updateInfoHistory lang=\"ko\" langId=\"1042\" url=\"" + notesUrl + "\"/></description>";
    }

    // Serves the description, the notes and the archive as the fields say.
    void Serve(const ReceivedRequest& r, LoopbackConnection& c)
    {
        // Targets are compared whole, so an archive address with a query would end in the 404
        // below unless serveAnyArchive is set.
        if (r.target == kInfoPath) {
            c.Send(infoStatus == 200 ? LoopbackServer::Reply(200, Description())
                                     : LoopbackServer::Reply(infoStatus, "gone"));
        } else if (r.target == "/notes.txt") {
            c.Send(LoopbackServer::Reply(200, "새 기능:\n빠른 시작"));
        } else if (r.target == kArchivePath || serveAnyArchive) {
            if (archiveMode == ArchiveMode::Whole) {
                c.Send(LoopbackServer::Reply(200, kArchive));
            } else if (archiveMode == ArchiveMode::Cut) {
                // The header promises 204800 bytes but the connection is reset after 1000, so the
                // client sees a body that ends early.
                c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kArchive.size()) + "\r\n\r\n"
                    + kArchive.substr(0, 1000));
                c.Reset();
            } else {
                c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kArchive.size()) + "\r\n\r\n"
                    + kArchive.substr(0, kArchive.size() / 2));
                // Holds the reply open half way until a test sets released and wakes the server,
                // then resets it so that no more of the archive arrives.
                c.StallUntil([this] { return released.load(); });
                c.Reset();
            }
        } else {
            c.Send(LoopbackServer::Reply(404, "no"));
        }
    }

    int RunWith(int mode)
    {
        server = std::make_unique<LoopbackServer>(
            [this](const ReceivedRequest& r, LoopbackConnection& c) { Serve(r, c); },
            LoopbackServer::TrustedTlsContext());
        // The address is known only once the server is up. A link that is already set is kept, so
        // a test can supply its own; one that repeats downloads has to clear it, or the
        // description would still name the earlier server.
        if (link.empty())
            link = server->Url(archiveTarget);
        if (notesUrl.empty())
            notesUrl = server->Url("/notes.txt");
        ControllerOptions options;
        options.server = server->Url("");
        if (!options.server.empty() && options.server.back() == '/')
            options.server.pop_back();
        options.key = key.Public();
        options.downloadParent = (tempDir() / "downloads").string();
        options.installTickMs = 1;
        controller = std::make_unique<MainController>(net, installation, view, options);
        const int code = controller->Run(mode);
        state = controller->State();
        finalMode = controller->Mode();
        return code;
    }

    // Looks at the latest run's server, as RunWith replaces it each time.
    bool Requested(const std::string& path) const
    {
        for (const auto& r : server->Requests())
            if (r.target == path)
                return true;
        return false;
    }

    bool DownloadsLeft() const { return !fs::is_empty(tempDir() / "downloads"); }

    enum class ArchiveMode { Whole, Cut, Stall };
    TestKey key;
    std::string remoteVersion { "1.2.301.0" };
    std::string link, notesUrl, hash, signature, silent;
    int infoStatus { 200 };
    ArchiveMode archiveMode { ArchiveMode::Whole };
    std::atomic<bool> released { false };
    std::string archiveTarget { kArchivePath };
    bool serveAnyArchive { false }; // every other address gives the archive too
    FakeInstallation installation;
    FakeView view;
    NetUpdateServer net;
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<MainController> controller;
    int state { 0 };
    int finalMode { 0 };
};

const std::u16string kStopped = u"업데이트가 중단되었습니다.";

TEST_F(Run, AGoodUpdateIsVerifiedInstalledAndTheViewerRestarted)
{
    EXPECT_EQ(RunWith(kModeDownView), 0);
    EXPECT_EQ(state, kStateCompleted);
    EXPECT_EQ(installation.closeCalls, 1);
    ASSERT_EQ(installation.installed.size(), 1u);
    EXPECT_EQ(installation.installed[0], kArchive);
    EXPECT_EQ(installation.viewerStarts, 1);
    EXPECT_EQ(view.downloadWindows, 1);
    EXPECT_TRUE(view.messages.empty());
    ASSERT_FALSE(view.progress.empty());
    EXPECT_EQ(view.progress.back(), 100);
    EXPECT_FALSE(DownloadsLeft());
    // The log lands in the test's folder because SetUp redirected it, which also makes the first
    // line of this run start the file anew.
    const std::string log = glimmora::test::ReadFile(tempDir() / "Glimmora_update.log");
    EXPECT_NE(log.find("\t_CheckValidSetupFile() succeed."), std::string::npos);
    EXPECT_NE(log.find("**************** update finished ****************"), std::string::npos);
}

TEST_F(Run, WhatIsNotInstalled)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::u16string message;
    };
    // Each case breaks one thing in an otherwise valid update and gives the whole message
    // expected. The first signs with a different key than the one whose public half the controller
    // gets; the second keeps an MD5's 32 characters but not its value. The cut download and the
    // plain http link give the general message with no second line.
    const std::vector<Case> cases = {
        { "bad signature", [this] { signature = TestKey(9).SignArchive(remoteVersion, (tempDir() / "archive").string()); },
            kStopped + u"\n" + Text("message.error.invalidfile") },
        { "wrong hash", [this] { hash = std::string(32, 'a'); },
            kStopped + u"\n" + Text("message.error.invalidfile") },
        { "cut download", [this] { archiveMode = ArchiveMode::Cut; }, kStopped },
        { "archive not over https", [this] { link = "http://127.0.0.1:9/u.zip"; }, kStopped },
        { "installation fails", [this] { installation.installCode = 3; },
            kStopped + u"\n" + Text("message.error.opensetup") },
        { "a program that does not close", [this] { installation.closes = false; },
            kStopped + u"\n" + Text("message.error.running") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view = FakeView();
        installation.installCode = 0;
        installation.closes = true;
        installation.installed.clear();
        installation.viewerStarts = 0;
        link.clear();
        archiveMode = ArchiveMode::Whole;
        // Run again by hand to renew the hash and signature an earlier case may have spoiled. It
        // has to come before arrange, or it would undo the fault the case puts in.
        SetUp();
        c.arrange();
        EXPECT_EQ(RunWith(kModeDownView), -1);
        EXPECT_EQ(state, kStateError);
        ASSERT_EQ(view.messages.size(), 1u);
        EXPECT_EQ(view.messages[0], c.message);
        // With code 3 the archive does reach Install, so its record is not empty; the other cases
        // have to fail before that point.
        if (installation.installCode == 0) {
            EXPECT_TRUE(installation.installed.empty());
        }
        // An error does not bring the viewer back, unlike a stopped run or one with nothing to
        // install.
        EXPECT_EQ(installation.viewerStarts, 0);
        EXPECT_FALSE(DownloadsLeft());
    }
}

TEST_F(Run, TheInstallSwitchVerifiesToo)
{
    // The signature stays good, so the hash alone has to stop the run.
    hash = std::string(32, 'b');
    EXPECT_EQ(RunWith(kModeInstall), -1);
    EXPECT_EQ(state, kStateError);
    EXPECT_TRUE(installation.installed.empty());
}

TEST_F(Run, AnOlderOrEqualVersionIsNotDownloaded)
{
    for (const char* version : { "1.2.299.9", "1.2.300.4", "1.2.300" }) {
        SCOPED_TRACE(version);
        remoteVersion = version;
        installation.viewerStarts = 0;
        EXPECT_EQ(RunWith(kModeDownView), -1);
        EXPECT_EQ(state, kStateNothing);
        EXPECT_FALSE(Requested(kArchivePath));
        EXPECT_EQ(installation.closeCalls, 0);
        EXPECT_EQ(installation.viewerStarts, 1);
        EXPECT_TRUE(view.messages.empty());
    }
}

TEST_F(Run, AnUnreachableDescription)
{
    infoStatus = 404;
    // No switch: the mode stays silent, so no message; the viewer starts again.
    EXPECT_EQ(RunWith(kModeUnknown), -1);
    EXPECT_EQ(finalMode, kModeSilent);
    EXPECT_EQ(state, kStateNothing);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(installation.viewerStarts, 1);

    installation.viewerStarts = 0;
    EXPECT_EQ(RunWith(kModeDownView), -1);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0], kStopped + u"\n" + Text("message.error.updateinfo"));
    EXPECT_EQ(installation.viewerStarts, 1);
}

// The hidden main window's class takes the program's icon resource 128, big and small.
TEST_F(Run, TheMainWindowClassCarriesTheProgramIcon)
{
    // An earlier test in this process may have left the class registered with its icons; removing
    // it makes the run register it again after RegisterProgramIcon.
    UnregisterClassW(kUpgraderClass, nullptr);
    RegisterProgramIcon();
    infoStatus = 404;
    EXPECT_EQ(RunWith(kModeUnknown), -1);
    const HINSTANCE program = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    ASSERT_TRUE(GetClassInfoExW(program, kUpgraderClass, &wc));
    ASSERT_NE(wc.hIcon, nullptr);
    // Both loads give shared handles, so equal handles mean the same resource at the same size.
    EXPECT_EQ(wc.hIcon, LoadIconW(program, MAKEINTRESOURCEW(128)));
    EXPECT_EQ(wc.hIconSm, LoadImageW(program, MAKEINTRESOURCEW(128), IMAGE_ICON, 16, 16, LR_SHARED));
    EXPECT_NE(wc.hIconSm, wc.hIcon);
}

TEST_F(Run, TheServerCannotMakeTheRunSilent)
{
    silent = "0";
    // Acts as a press of the update button while the notes window is being opened, so the download
    // starts without a real click.
    view.onInform = [this] { controller->StartDownload(); };
    EXPECT_EQ(RunWith(kModeUnknown), 0);
    EXPECT_EQ(finalMode, kModeUpdateInfo);
    EXPECT_EQ(view.informWindows, 1);
    // Still with a bare \n: the change to \r\n belongs to the real window.
    EXPECT_EQ(view.notes, u"새 기능:\n빠른 시작");
    EXPECT_EQ(state, kStateCompleted);
    EXPECT_EQ(installation.installed.size(), 1u);
}

TEST_F(Run, StoppingTheDownloadLeavesNothingBehind)
{
    archiveMode = ArchiveMode::Stall;
    view.onProgress = [this](int p) {
        // The stop goes in before released is set, so the reset that follows cannot be what ends
        // the run; that would count as an error, not a stop. Half of the archive has to bring
        // progress to 21 or more, or the reply would go on waiting.
        if (p >= 21 && !released) {
            controller->OnViewEvent(2);
            released = true;
            server->Wake();
        }
    };
    EXPECT_EQ(RunWith(kModeDownView), -1);
    EXPECT_EQ(state, kStateStopped);
    EXPECT_TRUE(view.messages.empty());
    EXPECT_TRUE(installation.installed.empty());
    EXPECT_EQ(installation.viewerStarts, 1);
    EXPECT_FALSE(DownloadsLeft());
}

} // namespace

// The windows tell the run 1 (go on) or 2 (stop); any other event leaves it going.
TEST_F(Run, OtherViewEventsLeaveTheRunGoing)
{
    bool told = false;
    view.onProgress = [this, &told](int p) {
        if (p >= 21 && !told) {
            told = true;
            controller->OnViewEvent(0);
            controller->OnViewEvent(3);
        }
    };
    EXPECT_EQ(RunWith(kModeDownView), 0);
    EXPECT_TRUE(told);
    EXPECT_EQ(state, kStateCompleted);
    EXPECT_EQ(installation.installed.size(), 1u);
}

namespace {

// The archive is saved under the last part of its address, without query or fragment; an
// address that ends in no name, "." or ".." saves it as update.zip.
TEST_F(Run, TheArchiveIsSavedUnderTheLastPartOfItsAddress)
{
    serveAnyArchive = true;
    struct Case {
        const char* target;
        const char* name;
    };
    const Case cases[] = {
        { "/files/KelvoViewer-1.2.301.0.zip", "KelvoViewer-1.2.301.0.zip" },
        { "/files/KelvoViewer-1.2.301.0.zip?sig=1#top", "KelvoViewer-1.2.301.0.zip" },
        { "/files/", "update.zip" },
        { "/files/.", "update.zip" },
        { "/files/..", "update.zip" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        view = FakeView();
        installation.installed.clear();
        installation.names.clear();
        // Cleared so that RunWith builds the address from archiveTarget.
        link.clear();
        archiveTarget = c.target;
        EXPECT_EQ(RunWith(kModeDownView), 0);
        EXPECT_EQ(state, kStateCompleted);
        // Comparing the whole list also shows that Install ran once in this pass.
        EXPECT_EQ(installation.names, std::vector<std::string> { c.name });
        EXPECT_FALSE(DownloadsLeft());
    }
}

} // namespace
