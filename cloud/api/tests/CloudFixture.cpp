/*
 * Prepares each cloud test by pointing the settings, the configuration file and the drive look-up
 * at loopback, and forcing the network probe to report true. Tests then redirect single bases
 * through the setters, which share one registry writer, and wait for posted work by pumping
 * messages in short steps.
 */
#include "CloudFixture.h"

#include "LoopbackServer.h"

#include "api/config/CloudSettings.h"
#include "api/framework/NetworkStateMonitor.h"
#include "api/framework/ResponseNotifier.h"

#include "common/registry/CRegistry.h"
#include "webdav/lookup/CloudDriveSettings.h"
#include "common/windows/WindowUtil.h"
#include "net/NetTesting.h"
#include "winreg.h"
#include "winuser.h"
#include "winutf.h"

#include <fstream>
#include <mutex>

using namespace common;

using namespace cloud;

namespace glimmora::test {

namespace {

// ASSERT_TRUE returns from this helper alone, so after a failed write the test is marked failed
// but the calling setter still returns normally.
void WriteSetting(const char16_t* name, const std::string& value)
{
    CRegistry registry(HKEY_CURRENT_USER);
    const std::u16string wide = win32::FromUtf8(value);
    ASSERT_TRUE(registry.WriteString(CloudSettings::kSettingsKey, name, wide.c_str()));
}

} // namespace

void CloudTest::SetUp()
{
    // The flag is static, so the test authority is registered once per process, however many tests
    // run.
    static std::once_flag trusted;
    std::call_once(trusted, [] { net::TrustCertificateAuthorityForTests(LoopbackServer::TestAuthorityFile()); });
    CloudSettings::SetConfigFileForTests((tempDir() / "GlimmoraCloud.conf").string());
    WriteSigningKey(kTestSigningKey);
    SetServiceDomain("127.0.0.1");
    // A drive look-up no test asked for ends on a closed loopback port, never outside.
    webdav::CloudDriveSettings drive;
    drive.lookupHost = u"127.0.0.1";
    drive.lookupPort = 1;
    drive.allowedDomains = u"127.0.0.1";
    drive.Save();
    NetworkStateMonitor::Instance().SetProbeForTests([] { return true; });
}

void CloudTest::TearDown()
{
    // The monitor is a shared instance that outlives the test, so the always-true probe is
    // replaced here.
    NetworkStateMonitor::Instance().SetProbeForTests({});
    ResponseNotifier::DestroyWindow();
}

void CloudTest::SetAlbumBase(const std::string& base)
{
    WriteSetting(CloudSettings::kAlbumApiBaseValue, base);
}

void CloudTest::SetGatewayBase(const std::string& base)
{
    WriteSetting(CloudSettings::kApiGatewayBaseValue, base);
}

void CloudTest::SetServiceDomain(const std::string& domain)
{
    WriteSetting(CloudSettings::kServiceDomainValue, domain);
}

void CloudTest::WriteSigningKey(const std::string& key)
{
    // Truncating means a second call replaces the earlier key instead of adding another line.
    std::ofstream file(tempDir() / "GlimmoraCloud.conf", std::ios::trunc);
    file << "# packaged cloud configuration\n";
    if (!key.empty())
        file << "gateway-signing-key=" << key << "\n";
}

void CloudTest::PumpOnce()
{
    // The wait ends early when input arrives; otherwise the 100 ms cap lets PumpUntil recheck its
    // condition and deadline even if no message comes.
    constexpr DWORD kWaitMs = 100;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kWaitMs, QS_ALLINPUT);
    PumpMessages();
}

} // namespace glimmora::test
