// Finding the drive's server, and connecting and logging in through it.

#include "fakes/FakeDrive.h"

#include "TempEnv.h"

#include "webdav/lookup/CHttpRead.h"
#include "webdav/lookup/CloudDriveSettings.h"
#include "webdav/lookup/CmsInfoLookup.h"
#include "webdav/session/CSockMgr.h"
#include "webdav/util/TextRoutines.h"

#include "LoopbackServer.h"

#include <gtest/gtest.h>

#include <future>

namespace webdav {
namespace {

using glimmora::test::LoopbackConnection;
using glimmora::test::LoopbackServer;
using glimmora::test::ReceivedRequest;

// The texts go into the XML unescaped, so extra can carry whole elements; they land inside
// resultvalue, right after the address. The port text 8443 occurs once in the reply, and
// SessionTest relies on that to swap in a real port.
std::string CmsReply(int code, const std::string& ip, const std::string& extra = "", int mode = 1)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><result><resultcode>" + std::to_string(code)
        + "</resultcode><message>msg</message><resultvalue><mode>" + std::to_string(mode)
        + "</mode><serverport>8443</serverport><serverid>s1</serverid><serverdomain>drive.tessaly.com</serverdomain>"
          "<serverip>"
        + ip + "</serverip>" + extra + "</resultvalue></result>";
}

// The lookup call takes no server address, so the saved settings are what leads it to the loopback
// server. Serve must therefore run before each call that needs a new reply.
class LookupTest : public glimmora::test::TempEnvTest {
protected:
    // Replaces the server of an earlier call, so Requests() starts empty and at(0) is the request
    // of the latest lookup. The handler copies body and status because it runs after this method
    // has returned.
    void Serve(std::string body, int status = 200)
    {
        server = std::make_unique<LoopbackServer>([body, status](const ReceivedRequest&, LoopbackConnection& c) {
            c.Send(LoopbackServer::Reply(status, body));
        });
        CloudDriveSettings settings;
        settings.lookupHost = u"127.0.0.1";
        // The port is known only once the server exists, so the settings are saved after it and
        // again for every new server.
        settings.lookupPort = static_cast<int>(server->port());
        // The loopback address is listed beside the service domain, so a reply may name either and
        // pass the domain check.
        settings.allowedDomains = u"tessaly.com;127.0.0.1";
        settings.Save();
    }
    std::unique_ptr<LoopbackServer> server;
    // Shared by the calls of one test and not reset by Serve, so a check after a second call also
    // shows what that call overwrote or cleared.
    WebDAVCmsInfoResult info;
};

// The address passes because tessaly.com follows a dot in 10.drive.tessaly.com. The request is
// checked too: the cookie text goes out unchanged, and client type 7 selects the Glimmora agent.
TEST_F(LookupTest, AddressInsideTheServiceDomain)
{
    Serve(CmsReply(0, "10.drive.tessaly.com"));
    EXPECT_EQ(SVAPI_GetCmsInfoFromEms(7, u"qid=abc", &info), kLookupOk);
    EXPECT_EQ(info.serverIp, u"10.drive.tessaly.com");
    EXPECT_EQ(info.serverPort, 8443);
    auto requests = server->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/xapi/general/getCmsInfo.tessaly");
    EXPECT_EQ(requests[0].Header("Cookie"), "qid=abc");
    EXPECT_EQ(requests[0].Header("User-Agent"), "StoviaPC-Glimmora/3.1");
}

// The three addresses miss the domain in different ways: another domain, the same ending without a
// dot before it, and a bare number that is not listed. A refusal leaves serverIp empty, so no
// caller can connect to the refused address.
TEST_F(LookupTest, AddressOutsideTheServiceDomainIsRefused)
{
    for (std::string ip : { "evil.example.com", "eviltessaly.com", "203.0.113.9" }) {
        SCOPED_TRACE(ip);
        Serve(CmsReply(0, ip));
        EXPECT_EQ(SVAPI_GetCmsInfoFromEms(7, u"", &info), kLookupRefused);
        EXPECT_TRUE(info.serverIp.empty());
        // An empty cookie text sends no Cookie header at all, rather than one with an empty value.
        EXPECT_FALSE(server->Requests().at(0).HasHeader("Cookie"));
    }
}

// The two replies show where a notice ends up: with code 0 it goes to noticeText beside a usable
// address, with code 999 it becomes the error message of a refused lookup.
TEST_F(LookupTest, NoticesCodesAndModes)
{
    Serve(CmsReply(0, "127.0.0.1",
        "<plannedInterruptionInfo><checkType>period</checkType><startDate>1일</startDate><endDate>2일</endDate>"
        "</plannedInterruptionInfo>",
        2));
    EXPECT_EQ(SVAPI_GetCmsInfoFromEms(7, u"", &info), kLookupOk);
    EXPECT_EQ(info.noticePresent, 1);
    EXPECT_EQ(info.noticeText, u"Stovia 탐색기가 다음과 같이 정기점검을 진행할 예정입니다.\r\n시작: 1일\r\n종료: 2일");
    // In mode 2 the domain is replaced by the address, although the reply names drive.tessaly.com;
    // mode 1 keeps the domain.
    EXPECT_EQ(info.serverDomain, u"127.0.0.1");

    // Code 999 is reported as 1017. The message is taken from the one inside resultvalue, not the
    // outer "msg", and the dates are joined to it on a second line.
    Serve(CmsReply(999, "x", "<message>점검 중</message><startDate>a</startDate><endDate>b</endDate>"));
    EXPECT_EQ(SVAPI_GetCmsInfoFromEms(7, u"", &info), kLookupRefused);
    EXPECT_EQ(info.header.resultCode, 1017);
    EXPECT_EQ(info.header.message, u"점검 중\r\n일시: a - b");

    struct Case {
        int code, mapped;
    };
    // A code without a mapping passes through unchanged, as 7 does here.
    for (const Case& c : { Case { 491, 1012 }, Case { 492, 1010 }, Case { 495, 1014 }, Case { 7, 7 } })
        EXPECT_EQ(MapEmsResultCode(c.code), c.mapped);
}

TEST_F(LookupTest, NoticeKindWordFollowsTheCheckType)
{
    struct Case {
        const char* checkType;
        const char16_t* word;
    };
    // The comparison is case-sensitive: "Period" gets the same word as an empty type, not the one
    // for "period".
    const Case cases[] = { { "period", u"정기" }, { "urgent", u"긴급" }, { "Period", u"임시" }, { "", u"임시" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checkType);
        Serve(CmsReply(0, "127.0.0.1",
            std::string("<plannedInterruptionInfo><checkType>") + c.checkType
                + "</checkType><startDate>s</startDate><endDate>e</endDate></plannedInterruptionInfo>",
            2));
        // Cleared each round, so a notice left by the previous case cannot satisfy the checks
        // below.
        info = {};
        EXPECT_EQ(SVAPI_GetCmsInfoFromEms(7, u"", &info), kLookupOk);
        EXPECT_EQ(info.noticePresent, 1);
        EXPECT_EQ(info.noticeText,
            std::u16string(u"Stovia 탐색기가 다음과 같이 ") + c.word + u"점검을 진행할 예정입니다.\r\n시작: s\r\n종료: e");
    }
}

TEST_F(LookupTest, EachClientTypeSaysItsProductAndTheFieldsKeepTheirSize)
{
    struct Case {
        int type;
        const char* agent;
    };
    // Types 0 and 9 lie outside the known ones and fall back to the plain client name without a
    // version.
    const Case cases[] = { { 1, "StoviaPC-Client/3.1" }, { 3, "StoviaPC-Explorer/3.1" },
        { 8, "StoviaPC-Mobile/3.1" }, { 0, "StoviaPC-Client" }, { 9, "StoviaPC-Client" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Serve(CmsReply(0, "127.0.0.1"));
        EXPECT_EQ(SVAPI_GetCmsInfoFromEms(c.type, u"", &info), kLookupOk);
        EXPECT_EQ(server->Requests().at(0).Header("User-Agent"), c.agent);
        EXPECT_EQ(info.serverDomain, u"drive.tessaly.com") << "mode 1 keeps the domain";
        EXPECT_EQ(info.mode, 1);
        EXPECT_EQ(info.serverId, u"s1");
        EXPECT_EQ(info.noticePresent, 0);
    }
    // Texts are cut to their fields: 63 characters of a name.
    const std::string longId(80, 'i');
    // The 80 characters of the id are cut to 63, and the lookup still succeeds. The serverdomain
    // element is left out, so the domain kept from the loop above must be overwritten with an
    // empty text.
    Serve("<result><resultcode>0</resultcode><message>m</message><resultvalue><mode>1</mode><serverport>1</serverport>"
          "<serverid>"
        + longId + "</serverid><serverip>127.0.0.1</serverip></resultvalue></result>");
    EXPECT_EQ(SVAPI_GetCmsInfoFromEms(7, u"", &info), kLookupOk);
    EXPECT_EQ(info.serverId, std::u16string(63, u'i'));
    EXPECT_EQ(info.serverDomain, u"") << "a missing element is empty";
}

// Three failures with three results: an HTTP error counts whatever its body says, an empty body
// has no text to parse, and result code 0 without an address is refused.
TEST_F(LookupTest, FailedAndEmptyReplies)
{
    Serve("<result/>", 404);
    EXPECT_EQ(SVAPI_GetCmsInfoFromEms(7, u"", &info), kLookupRequestFailed);
    Serve("");
    EXPECT_EQ(SVAPI_GetCmsInfoFromEms(7, u"", &info), kLookupNoText);
    Serve("<result><resultcode>0</resultcode></result>");
    EXPECT_EQ(SVAPI_GetCmsInfoFromEms(7, u"", &info), kLookupRefused);
}

TEST_F(LookupTest, ACutOrOversizedReplyIsNoAnswer)
{
    const std::string whole = CmsReply(0, "10.drive.tessaly.com");
    struct Case {
        const char* name;
        std::string body;
        int32_t result;
    };
    const Case cases[] = {
        { "whole", whole, kLookupOk },
        { "cut after the address", whole.substr(0, whole.find("</serverip>")), kLookupRefused },
        { "cut before the end", whole.substr(0, whole.size() - 3), kLookupRefused },
        // Padding keeps it a good document: only its size refuses it.
        { "at the limit",
            whole + std::string(CHttpRead::kMaxReplyBytes - whole.size(), ' '), kLookupOk },
        { "one byte over", whole + std::string(CHttpRead::kMaxReplyBytes - whole.size() + 1, ' '),
            kLookupRequestFailed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(c.body);
        EXPECT_EQ(SVAPI_GetCmsInfoFromEms(7, u"qid=abc", &info), c.result);
        // The first case fills serverIp and nothing resets info before the second, so an empty
        // value here means that the failing call cleared it.
        EXPECT_EQ(info.serverIp, c.result == kLookupOk ? u"10.drive.tessaly.com" : u"");
    }
    // Without a length the body is counted as it comes.
    server = std::make_unique<LoopbackServer>([&](const ReceivedRequest&, LoopbackConnection& c) {
        // There is no Content-Length, so closing the connection ends the body. Its size is the
        // whole reply plus kMaxReplyBytes, which is over the limit by the length of the reply.
        c.Send("HTTP/1.0 200 OK\r\n\r\n" + whole + std::string(CHttpRead::kMaxReplyBytes, ' '));
        c.Close();
    });
    // Loaded rather than built anew, so the host and the allowed domains saved by Serve stay and
    // only the port changes.
    CloudDriveSettings settings = CloudDriveSettings::Load();
    settings.lookupPort = static_cast<int>(server->port());
    settings.Save();
    EXPECT_EQ(SVAPI_GetCmsInfoFromEms(7, u"", &info), kLookupRequestFailed);
}

TEST_F(LookupTest, ARedirectIsNotFollowedAndTheCookieStaysHome)
{
    // Would give a perfectly good answer, so a lookup that followed the redirect would succeed and
    // be noticed.
    LoopbackServer elsewhere([](const ReceivedRequest&, LoopbackConnection& c) {
        c.Send(LoopbackServer::Reply(200, CmsReply(0, "10.drive.tessaly.com")));
    });
    // The first target is another port under a different spelling of the loopback address, the
    // second another path on the same server.
    for (const std::string& location :
        { "http://127.1:" + std::to_string(elsewhere.port()) + "/xapi/general/getCmsInfo.tessaly",
            std::string("/xapi/general/other") }) {
        SCOPED_TRACE(location);
        server = std::make_unique<LoopbackServer>([location](const ReceivedRequest&, LoopbackConnection& c) {
            c.Send(LoopbackServer::Reply(302, "", { { "Location", location } }));
        });
        CloudDriveSettings settings = CloudDriveSettings::Load();
        settings.lookupHost = u"127.0.0.1";
        settings.lookupPort = static_cast<int>(server->port());
        // 127.1 is allowed too, so the domain check cannot be what stops the first redirect.
        settings.allowedDomains = u"tessaly.com;127.0.0.1;127.1";
        settings.Save();
        EXPECT_EQ(SVAPI_GetCmsInfoFromEms(7, u"qid=abc", &info), kLookupRequestFailed);
        // One request means that the path on the same server was not fetched either.
        EXPECT_EQ(server->Requests().size(), 1u);
    }
    EXPECT_TRUE(elsewhere.Requests().empty());
}

// A host matches when it equals a listed domain or ends with it after a dot. Case is ignored, a
// leading dot in the list makes no difference, and entries are separated by semicolons.
TEST(AllowedDomain, DotBoundariesAndCase)
{
    EXPECT_TRUE(IsHostInAllowedDomain(u"a.Tessaly.COM", u"tessaly.com"));
    EXPECT_TRUE(IsHostInAllowedDomain(u"tessaly.com", u".tessaly.com"));
    EXPECT_FALSE(IsHostInAllowedDomain(u"eviltessaly.com", u"tessaly.com"));
    EXPECT_FALSE(IsHostInAllowedDomain(u"tessaly.com.evil", u"tessaly.com"));
    EXPECT_FALSE(IsHostInAllowedDomain(u"", u"tessaly.com"));
    EXPECT_TRUE(IsHostInAllowedDomain(u"127.0.0.1", u"x.org;127.0.0.1"));
}

// A connect runs through two servers: the lookup server names the drive's address and port, and
// the manager then logs in there. Members are destroyed in reverse order, so lookup, whose handler
// reads drive, goes before drive does.
class SessionTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        // The drive's port is read when a request comes, and replaces the four characters of
        // "8443". The reply is built twice: once to search for the position and once to change.
        lookup = std::make_unique<LoopbackServer>([this](const ReceivedRequest&, LoopbackConnection& c) {
            c.Send(LoopbackServer::Reply(200,
                CmsReply(0, "127.0.0.1")
                    .replace(CmsReply(0, "127.0.0.1").find("8443"), 4, std::to_string(drive.server().port()))));
        });
        CloudDriveSettings settings;
        settings.lookupHost = u"127.0.0.1";
        settings.lookupPort = static_cast<int>(lookup->port());
        settings.allowedDomains = u"127.0.0.1";
        settings.Save();
    }
    test::FakeDrive drive;
    std::unique_ptr<LoopbackServer> lookup;
    CSockMgr manager;
};

// A second connect for the same user returns 0 from the kept state; another user gets 1 while the
// first is connected.
TEST_F(SessionTest, ConnectOnceForAUser)
{
    manager.Init(kSockFile);
    EXPECT_EQ(manager.Connect(u"kim", u"qid=1", 3), 0);
    EXPECT_EQ(manager.GetConnectState(), kStateConnected);
    // Counted after the first connect, so an equal count below proves that neither later call
    // reached the drive.
    size_t requests = drive.server().Requests().size();
    EXPECT_EQ(manager.Connect(u"kim", u"qid=1", 3), 0);
    EXPECT_EQ(manager.Connect(u"lee", u"qid=1", 3), 1);
    EXPECT_EQ(drive.server().Requests().size(), requests);
    EXPECT_EQ(drive.server().Requests().at(0).Field("userid"), "kim");
}

// Of 40 characters 31 are kept. The repeated call passes all 40 again, which no longer equal the
// kept 31, so it gets the code for a different user.
TEST_F(SessionTest, LongUserIdIsKeptCut)
{
    std::u16string id(40, u'k');
    EXPECT_EQ(manager.Connect(id, u"q", 0), 0);
    EXPECT_EQ(manager.userId().size(), 31u);
    EXPECT_EQ(manager.Connect(id, u"q", 0), 1);
}

// Either thread may come first. The later one must get the finished result of the same user, not
// an error for a connect still under way.
TEST_F(SessionTest, SecondThreadWaitsForTheFirst)
{
    auto first = std::async(std::launch::async, [this] { return manager.Connect(u"kim", u"q", 0); });
    auto second = std::async(std::launch::async, [this] { return manager.Connect(u"kim", u"q", 0); });
    EXPECT_EQ(first.get(), 0);
    EXPECT_EQ(second.get(), 0);
    EXPECT_EQ(manager.GetConnectState(), kStateConnected);
}

TEST_F(SessionTest, FailedLookupLeavesTheStateDisconnected)
{
    CloudDriveSettings settings = CloudDriveSettings::Load();
    settings.allowedDomains = u"tessaly.com";
    settings.Save();
    EXPECT_EQ(manager.Connect(u"kim", u"q", 0), 5);
    EXPECT_EQ(manager.GetConnectState(), kStateDisconnected);
    EXPECT_TRUE(drive.server().Requests().empty());
}

} // namespace
} // namespace webdav
