// The viewer's account services against the portal's loopback fakes: the login handed over by
// another suite window, the menus' log-out, and the update check at start.

#include "PortalFixture.h"

#include "AccountServices.h"
#include "ProgramMenus.h"
#include "ProgramServices.h"
#include "ViewerStartup.h"
#include "account/CLoginProtocol.h"
#include "account/PortalQueries.h"
#include "common/registry/CRegistry.h"
#include "login/LoginSharing.h"
#include "secret/MemorySecretStore.h"
#include "secretstore.h"
#include "upgrader/UpdateInfo.h"
#include "winreg.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace glimmora::test;

namespace {

class ViewerAccountTest : public PortalTest {
protected:
    void SetUp() override
    {
        win32::ResetRegistryForTests();
        secret::SetDefaultStoreForTests(&m_secrets);
        PortalTest::SetUp();
    }
    void TearDown() override
    {
        secret::SetDefaultStoreForTests(nullptr);
        win32::ResetRegistryForTests();
    }
    static void PointUpdateServerAt(const std::string& base)
    {
        ASSERT_TRUE(CRegistry(HKEY_CURRENT_USER)
                .WriteString(u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Upgrader", u"Server",
                    win32::FromUtf8(base).c_str()));
    }

    MemorySecretStore m_secrets;
};

// A login handed over by another suite window counts once the user-id service confirms it; the
// menu's log-out (no editor running) ends it here and tells the service.
TEST_F(ViewerAccountTest, AHandedOverLoginIsConfirmedAndTheMenusLogOutEndsIt)
{
    m_toolbar->Answer(account::kUserIdPath, std::vector<FakeReply> { { 200, "kim01\n", {}, {} }, { 200, "", {}, {} } });
    m_id->Answer(account::CLoginProtocol::kLogoutPath, FakeReply { 200, "", {}, {} });
    InstallProgramServices();

    EXPECT_EQ(GetLoginManager().ApplySharedLogin(u"qid=abc; qidB=2"), 1);
    EXPECT_TRUE(GetLoginManager().IsSignedIn());
    EXPECT_EQ(GetLoginManager().GetUserId(), u"kim01");
    EXPECT_EQ(GetLoginManager().GetSharedLoginText(), u"qid=abc; qidB=2");
    const auto asked = m_toolbar->Requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].target, account::kUserIdPath);
    EXPECT_EQ(asked[0].Header("Cookie"), "qid=abc; qidB=2");

    CProgramMenus menus;
    menus.Logout();
    EXPECT_FALSE(GetLoginManager().IsSignedIn());
    EXPECT_EQ(GetLoginManager().GetSharedLoginText(), u"");
    EXPECT_EQ(GetLoginManager().GetUserId(), u"");
    const auto ended = m_id->Requests();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].target, account::CLoginProtocol::kLogoutPath);

    // An empty reply of the user-id service is no login.
    EXPECT_EQ(GetLoginManager().ApplySharedLogin(u"qid=def"), 0);
    EXPECT_FALSE(GetLoginManager().IsSignedIn());
    RemoveProgramServices();
}

// The update check at start asks the upgrader's server setting, here a loopback fake. The
// description and its signature are fetched; one not signed by the release key is no update.
TEST_F(ViewerAccountTest, TheUpdateCheckAsksTheConfiguredServerAndRefusesAForeignSignature)
{
    FakeAlbumServer updates(LoopbackServer::TrustedTlsContext());
    const std::string description = "<description version=\"99.0\" updateLink=\"https://127.0.0.1/u.zip\" "
                                    "updateHash=\"00\" updateSignature=\"00\" silent=\"3\"/>";
    updates.Answer(upgrader::kUpdateInfoPath, FakeReply { 200, description, {}, {} });
    updates.Answer(std::string(upgrader::kUpdateInfoPath) + ".sig", FakeReply { 200, std::string(128, 'a'), {}, {} });
    PointUpdateServerAt(updates.Base());

    const std::unique_ptr<IUpdateCheck> service = MakeAccountUpdateService();
    int available = 1, kind = 0;
    EXPECT_EQ(service->QueryUpdateRemoteInfo(available, kind), 2001);
    EXPECT_EQ(available, 0);
    const auto asked = updates.Requests();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].target, upgrader::kUpdateInfoPath);
    EXPECT_EQ(asked[1].target, std::string(upgrader::kUpdateInfoPath) + ".sig");

    // Not reachable: nothing offered either.
    PointUpdateServerAt("https://127.0.0.1:9");
    available = 1;
    EXPECT_EQ(service->QueryUpdateRemoteInfo(available, kind), 2001);
    EXPECT_EQ(available, 0);
}

} // namespace
