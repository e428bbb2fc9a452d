/*
 * Runs the update check, the upgrader start and the download client against a loopback server, a
 * temporary folder and the registry. A typical test serves a description with its signature,
 * builds a CUpdateCheck from the fixture's Environment and compares return codes and output
 * arguments. The fixture owns the server, the signing key and the list of busy messages. Answers
 * must be set before the check is asked, and a replaced server needs a new Environment, because
 * the address is copied when that is built.
 */
#include "account/CUpdateCheck.h"
#include "upgrader/NetUpdateServer.h"

#include "FakeAlbumServer.h"
#include "LoopbackServer.h"
#include "TempEnv.h"
#include "TestSigning.h"

#include "common/crypto/Md5.h"
#include "common/registry/CRegistry.h"
#include "PortalFixture.h"
#include "net/NetTesting.h"
#include "synchapi.h"
#include "handleapi.h"
#include "winreg.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace common;

using namespace glimmora::test;
using account::CUpdateCheck;

namespace {

// The arguments go into the XML unescaped, so they must already be valid there. An empty `silent`
// leaves the attribute out instead of writing an empty one: Description("9.0") has neither a
// silent attribute nor modules.
std::string Description(const std::string& version, const std::string& silent = {}, const std::string& modules = {})
{
    std::string text = "<description appId=\"kelvo\" version=\"" + version
        + "\" updateLink=\"https://u/a.zip\" updateHash=\"00112233445566778899aabbccddeeff\"";
    if (!silent.empty())
        text += " silent=\"" + silent + "\"";
    return text + ">" + modules + "</description>";
}

class UpdateCheckTest : public TempEnvTest {
protected:
    void SetUp() override
    {
        // SetUp runs before each test, but the trust is set up once per process; it has to be in
        // place before the first HTTPS request.
        static std::once_flag trusted;
        std::call_once(trusted, [] { TrustTestAuthority(); });
        m_server = std::make_unique<FakeAlbumServer>(LoopbackServer::TrustedTlsContext());
    }
    // The signature is served beside the description, at the same path with ".sig" added. Loops
    // call this again per case and rely on the later answers replacing the earlier ones.
    void Serve(const std::string& description, const std::string& signature)
    {
        m_server->Answer(upgrader::kUpdateInfoPath, FakeReply { 200, description, {}, {} });
        m_server->Answer(std::string(upgrader::kUpdateInfoPath) + ".sig", FakeReply { 200, signature, {}, {} });
    }
    // The signature covers the exact text served. The newline after it is not part of the signed
    // text, so the check has to accept a signature that ends in one; the signature test serves it
    // without.
    void ServeSigned(const std::string& description) { Serve(description, m_key.SignText(description) + "\n"); }
    // An empty `installed` makes the version callback return false, which stands for an unreadable
    // product version. The address and version are captured by value, but tellBusy captures the
    // fixture, so a check must not outlive its test.
    CUpdateCheck::Environment Environment(std::string installed = "2.0.0.1")
    {
        CUpdateCheck::Environment environment;
        environment.key = m_key.Public();
        const std::string base = m_server->Base();
        environment.serverBase = [base] { return base; };
        environment.installedVersion = [installed](std::u16string& version) {
            version = win32::FromUtf8(installed);
            return !installed.empty();
        };
        environment.programFolder = win32::FromUtf8(tempDir().string());
        environment.tellBusy = [this](const std::u16string& text) { m_told.push_back(text); };
        return environment;
    }

    TestKey m_key { 7 };
    std::unique_ptr<FakeAlbumServer> m_server;
    std::vector<std::u16string> m_told;
};

TEST_F(UpdateCheckTest, VersionsAreComparedAsVersions)
{
    struct Case {
        const char* name;
        std::string offered, installed, silent;
        int code;
        bool needed;
        int kind;
    };
    // Versions compare part by part as numbers: as text "1.10" would sort before "1.9", yet 10 is
    // more than 9, so an update is needed. The kind stays 2 for "2" and becomes 3 for "0", "1",
    // "5", "2a" or no attribute.
    const Case cases[] = {
        { "equal", "2.0.0.1", "2.0.0.1", "", 0, false, 3 },
        { "newer", "2.0.0.2", "2.0.0.1", "2", 0, true, 2 },
        { "older", "2.0.0.0", "2.0.0.1", "3", 0, false, 3 },
        { "ten after nine", "1.10", "1.9", "", 0, true, 3 },
        { "missing parts are 0", "2.0", "2.0.0.0", "", 0, false, 3 },
        { "server asks for silence", "2.0.0.2", "2.0.0.1", "0", 0, true, 3 },
        { "download without asking", "2.0.0.2", "2.0.0.1", "1", 0, true, 3 },
        { "out of range", "2.0.0.2", "2.0.0.1", "5", 0, true, 3 },
        { "not a number", "2.0.0.2", "2.0.0.1", "2a", 0, true, 3 },
        { "offered version not a version", "2.0-beta", "2.0.0.1", "", CUpdateCheck::kNoUpdateInfo, false, -7 },
        { "installed version unreadable", "2.0.0.2", "", "", CUpdateCheck::kNoProductVersion, false, -7 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServeSigned(Description(c.offered, c.silent));
        CUpdateCheck check(Environment(c.installed));
        // Both outputs start with values that expose a missing write. A false result must have
        // been stored by the check, even on failure, while the -7 in the two failing rows shows
        // that the kind is left untouched there.
        bool needed = true;
        int kind = -7;
        EXPECT_EQ(check.CheckForUpdate(needed, kind, false), c.code);
        EXPECT_EQ(needed, c.needed);
        EXPECT_EQ(kind, c.kind);
    }
}

TEST_F(UpdateCheckTest, OnlyADescriptionSignedByTheKeyCounts)
{
    const std::string description = Description("9.0");
    const TestKey other { 8 };
    struct Case {
        const char* name;
        std::string body, signature;
        int fetched;
    };
    // Each bad row breaks one thing. The last one carries a valid signature over "<other/>", so
    // its rejection comes from the content alone; "changed after signing" pairs the text for 9.1
    // with the signature for 9.0.
    const Case cases[] = {
        { "signed", description, m_key.SignText(description), CUpdateCheck::kOk },
        { "another key", description, other.SignText(description), CUpdateCheck::kBadUpdateInfo },
        { "changed after signing", Description("9.1"), m_key.SignText(description), CUpdateCheck::kBadUpdateInfo },
        { "signature cut", description, m_key.SignText(description).substr(2), CUpdateCheck::kBadUpdateInfo },
        { "no signature", description, "", CUpdateCheck::kBadUpdateInfo },
        { "not a description", "<other/>", m_key.SignText("<other/>"), CUpdateCheck::kBadUpdateInfo },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(c.body, c.signature);
        CUpdateCheck check(Environment());
        upgrader::UpdateInfo info;
        EXPECT_EQ(check.FetchUpdateInfo(info), c.fetched);
        EXPECT_EQ(info.read, c.fetched == CUpdateCheck::kOk);
        bool needed = false;
        int kind = 0;
        EXPECT_EQ(check.CheckForUpdate(needed, kind, false),
            c.fetched == CUpdateCheck::kOk ? CUpdateCheck::kOk : CUpdateCheck::kNoUpdateInfo);
        EXPECT_EQ(needed, c.fetched == CUpdateCheck::kOk);
    }
}

TEST_F(UpdateCheckTest, DescriptionComesOnlyOverVerifiedHttps)
{
    const std::string description = Description("9.0");
    struct Case {
        const char* name;
        Poco::Net::Context::Ptr tls;
    };
    // A null context makes the server speak plain HTTP. Both rows serve a correctly signed
    // description, so the signature cannot be what makes the fetch fail.
    const Case cases[] = { { "plain http", nullptr }, { "untrusted certificate", LoopbackServer::UntrustedTlsContext() } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server is replaced before Environment() below reads its address; the other order
        // would send the check to the old one.
        m_server = std::make_unique<FakeAlbumServer>(c.tls);
        ServeSigned(description);
        CUpdateCheck check(Environment());
        upgrader::UpdateInfo info;
        EXPECT_EQ(check.FetchUpdateInfo(info), CUpdateCheck::kNoUpdateInfo);
    }
    ServeSigned(description);
    m_server->Answer(std::string(upgrader::kUpdateInfoPath) + ".sig", FakeReply { 404, "", {}, {} });
    CUpdateCheck check(Environment());
    upgrader::UpdateInfo info;
    EXPECT_EQ(check.FetchUpdateInfo(info), CUpdateCheck::kNoUpdateInfo) << "signature missing";
}

TEST_F(UpdateCheckTest, EqualVersionUpdatesWhenAModuleDiffers)
{
    WriteFile(tempDir() / "Skins" / "a.png", "skin");
    uint8_t digest[16];
    ASSERT_EQ(FileMd5((tempDir() / "Skins" / "a.png").c_str(), digest), 0);
    // Two upper-case digits per byte, 32 in total, and the terminator. The size 3 leaves room for
    // the terminator of each pair, which the next pair overwrites.
    char hex[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + 2 * i, 3, "%02X", digest[i]);
    struct Case {
        const char* name;
        std::string file;
        bool checkModules, needed;
    };
    // The offered version equals the installed one, so the modules alone decide. b.png does not
    // exist, which matters only when modules are checked. The first row passes only if %MAIN%
    // leads to the program folder, here the temporary one.
    const Case cases[] = {
        { "module as listed", "a.png", true, false },
        { "module missing", "b.png", true, true },
        { "modules not checked", "b.png", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServeSigned(Description("2.0.0.1", "",
            "<module filename=\"" + c.file + "\" path=\"%MAIN%/Skins\" md5hash=\"" + std::string(hex) + "\"/>"));
        CUpdateCheck check(Environment());
        bool needed = true;
        int kind = 0;
        EXPECT_EQ(check.CheckForUpdate(needed, kind, c.checkModules), CUpdateCheck::kOk);
        EXPECT_EQ(needed, c.needed);
    }
}

TEST_F(UpdateCheckTest, UpgraderIsStartedWithItsSwitchUnlessAnInstallationRuns)
{
    struct SwitchCase {
        int type;
        const char16_t* expected;
    };
    // Types 1 and 2 share a switch, and 5, beyond the listed types, gets the same one as 0.
    const SwitchCase switches[] = { { 0, u"-silent" }, { 1, u"-downview" }, { 2, u"-downview" }, { 3, u"-updateinfo" },
        { 4, u"-install" }, { 5, u"-silent" } };
    for (const SwitchCase& c : switches)
        EXPECT_EQ(std::u16string(CUpdateCheck::UpgraderSwitch(c.type)), c.expected) << c.type;

    CUpdateCheck check(Environment());
    // This must come before the script below is written, since it expects the start to fail while
    // the program folder has no upgrader.
    EXPECT_EQ(check.StartUpgrade(2), 1006) << "no upgrader beside the program";

    const auto record = tempDir() / "arguments";
    // The script writes to a ".part" file and renames it, so the record appears only when complete
    // and the wait below cannot read half of it. A bar follows each argument, so "-updateinfo|"
    // proves that exactly one was passed.
    WriteFile(tempDir() / "KelvoUpgrader", "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + record.string() + ".part\"\nmv \""
            + record.string() + ".part\" \"" + record.string() + "\"\n");
    std::filesystem::permissions(tempDir() / "KelvoUpgrader", std::filesystem::perms::owner_all);
    for (const char16_t* name : { u"GLIMMORA_INSTALL", u"GLIMMORA_UNINSTALL" }) {
        // The existence of the named mutex is what marks a running installation or removal; nobody
        // has to own it. The handle is closed in each round so that the next name is tested alone
        // and the later start is not blocked.
        HANDLE held = CreateMutexW(nullptr, FALSE, name);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(check.StartUpgrade(2), CUpdateCheck::kInstallerRunning);
        CloseHandle(held);
    }
    // The messages come in the order of the loop: first that updating is impossible during
    // installation, then during removal.
    EXPECT_EQ(m_told, (std::vector<std::u16string> { u"설치 중에는 업데이트 할 수 없습니다.",
                          u"삭제 중에는 업데이트 할 수 없습니다." }));
    EXPECT_FALSE(std::filesystem::exists(record)) << "nothing started";

    EXPECT_EQ(check.StartUpgrade(3), CUpdateCheck::kOk);
    // The stand-in writes its arguments once; the limit is a safety net only.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadFile(record), "-updateinfo|");
}

// The update's download client: what each kind of reply ends as, what the progress said and
// whether a file was left.
TEST_F(UpdateCheckTest, TheDownloadEndsFailedWholeOrStopped)
{
    const std::string body(3000, 'z');
    m_server->Answer("/whole", FakeReply { 200, body, {}, {} });
    // Without a Content-Length the body ends when the connection closes, so no share of it can be
    // computed: after the opening 0 only 100 may be reported.
    m_server->Answer("/unlengthed", FakeReply { 0, "", {}, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body });
    // Promises 1000 bytes and sends 600. The download must count as failed although the connection
    // ended normally, and the partial file stays.
    m_server->Answer("/short", FakeReply { 0, "", {}, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + body.substr(0, 600) });
    m_server->Answer("/missing", FakeReply { 404, "no", {}, {} });
    struct Case {
        const char* path;
        bool cancelAtFirstReport;
        int result;
        bool fileLeft;
        bool reportsAfterTheFirstAre100;
    };
    const Case cases[] = {
        { "/missing", false, upgrader::kDownloadFailed, false, false },
        { "/unlengthed", false, upgrader::kDownloaded, true, true },
        { "/short", false, upgrader::kDownloadFailed, true, false },
        { "/whole", false, upgrader::kDownloaded, true, false },
        { "/whole", true, upgrader::kDownloadStopped, true, false },
    };
    upgrader::NetUpdateServer net;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.cancelAtFirstReport ? " cancelled" : ""));
        const std::filesystem::path target = tempDir() / "setup.zip";
        // The rows share one target, so a file left by an earlier row would make the existence
        // check below meaningless. Removing a file that is not there is no error.
        std::filesystem::remove(target);
        std::atomic<bool> running { true };
        std::vector<int> reports;
        // The cancelling row clears the flag from inside the progress callback, so the download
        // has to look at it again after reporting.
        const int result = net.Download(m_server->Base() + c.path, target.string(), running, [&](int percent) {
            reports.push_back(percent);
            if (c.cancelAtFirstReport)
                running = false;
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(std::filesystem::exists(target), c.fileLeft);
        if (c.fileLeft) {
            // Stops the test before front() and back(), which are undefined on an empty vector.
            // Rows that end as downloaded also leave a file, so the later back() is covered too.
            ASSERT_FALSE(reports.empty());
            EXPECT_EQ(reports.front(), 0);
            EXPECT_LE(reports.back(), 100);
        }
        if (c.reportsAfterTheFirstAre100) {
            // With a single report the loop below would check nothing and pass.
            ASSERT_GT(reports.size(), 1u);
            for (size_t i = 1; i < reports.size(); ++i)
                EXPECT_EQ(reports[i], 100);
        }
        if (c.result == upgrader::kDownloaded) {
            EXPECT_EQ(ReadFile(target), body);
            EXPECT_EQ(reports.back(), 100);
        }
    }
}

TEST_F(UpdateCheckTest, CheckIsDueEverySixHours)
{
    // Formats a time as the registry value holds it: six numbers in local time, joined by hyphens.
    const auto stored = [](std::time_t when) {
        std::tm local {};
        localtime_r(&when, &local);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d-%H-%M-%S", &local);
        return std::string(text);
    };
    const std::time_t now = std::time(nullptr);
    struct Case {
        const char* name;
        std::string value; // "" : none stored
        int due;
    };
    // The limit is 21600 seconds. The row just under it keeps 60 seconds of slack for the time the
    // test itself takes; the row over it starts at 21601 and only grows older. The last two rows
    // cut the seconds off a value one minute old: a lenient reader would take them as recent and
    // answer 0, so 1 shows they were rejected.
    const Case cases[] = {
        { "never checked", "", 1 },
        { "just now", stored(now), 0 },
        { "five hours and 59 minutes ago", stored(now - 6 * 3600 + 60), 0 },
        { "six hours ago", stored(now - 6 * 3600 - 1), 1 },
        { "five numbers", "2026-12-15-10-00", 1 },
        { "a day ahead", stored(now + 24 * 3600), 0 },
        { "a second ahead", stored(now + 1), 0 },
        // Recent dates that must not be read as such.
        { "five numbers of a minute ago", stored(now - 60).substr(0, stored(now - 60).rfind('-')), 1 },
        { "a sign is not a number", stored(now - 60).substr(0, stored(now - 60).rfind('-')) + "-+0", 1 },
    };
    const char16_t* key = u"Software\\Tessaly Corporation\\Glimmora";
    // The check writes only into an existing product key.
    ASSERT_TRUE(CRegistry(HKEY_CURRENT_USER).WriteString(key, u"UpdateDate", u""));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRegistry registry(HKEY_CURRENT_USER);
        // Clears what the previous row or its check stored, so that an empty value really means
        // none.
        registry.Delete(key, u"UpdateDate");
        if (!c.value.empty()) {
            ASSERT_TRUE(registry.WriteString(key, u"UpdateDate", win32::FromUtf8(c.value).c_str()));
        }
        // The call also writes: when a check is due it stores the current time, which is why the
        // value must be readable afterwards even in the row that stored none.
        EXPECT_EQ(CUpdateCheck::UpdateCheckDue(), c.due);
        std::u16string after;
        ASSERT_EQ(registry.ReadString(key, u"UpdateDate", after), c.due == 1 || !c.value.empty());
        if (c.due == 1) {
            // The second call finds the time just stored. When no check was due the old value must
            // stay, or frequent calls would keep pushing the next check away.
            EXPECT_EQ(CUpdateCheck::UpdateCheckDue(), 0) << "stored now";
        } else {
            EXPECT_EQ(win32::ToUtf8(after), c.value) << "left as it was";
        }
    }
}

} // namespace
