// The sync-host, sync-folder, server-clock and waste-bin requests over one connection to the
// fake drive: what each puts on the wire and what its reply fills in.

#include "fakes/FakeDriveServer.h"

#include "TempEnv.h"
#include "TestRecords.h"

#include "webdav/controller/CWebDAVController.h"

#include <gtest/gtest.h>

#include <functional>

namespace webdav {
namespace {

using test::DriveConnection;
using test::DriveRequest;
using test::FakeDriveServer;

// Built once and sent by each server that Start makes as the answer to the login request.
const std::string kLoginReply = FakeDriveServer::LoginReplyXml();

// InitWebDAV is given a pointer to a callback object, so the tests need one. This one drops the
// close event and answers 0 to each notice, because the checks here look only at requests and
// replies.
class NoOwner : public IWebDAVCallback {
public:
    void OnConnectionClosed(uint32_t, int32_t) override { }
    int32_t OnServerNotice(uint32_t, const WebDAVNotifyRecord&) override { return 0; }
};

class SyncAndWasteTest : public glimmora::test::TempEnvTest {
protected:
    // The login gets its answer, every later request `reply`.
    void Start(std::string reply)
    {
        // Stored before the server exists, since the handler reads m_reply through the captured
        // this pointer when a request arrives.
        m_reply = std::move(reply);
        server = std::make_unique<FakeDriveServer>([this](const DriveRequest& r, DriveConnection& c) {
            c.Send(FakeDriveServer::Reply(200, r.target == "/Login.stovia" ? kLoginReply : m_reply));
        });
        // A controller is initialised once: each server gets a fresh one.
        controllerHolder = std::make_unique<CWebDAVController>();
        CWebDAVController& controller = *controllerHolder;
        // The steps depend on their order: host name and owner first, then the connection, then
        // the login. The forms checked below carry the user's id and index, so a test can send its
        // request only after all four have succeeded.
        controller.SetServiceHost("drive.test");
        ASSERT_EQ(controller.InitWebDAV(&owner, 0, 7), 1);
        uint16_t port = static_cast<uint16_t>(server->port());
        ASSERT_EQ(controller.ConnectServer("127.0.0.1", &port, 1, 1, 1, 0, 0), 1);
        WebDAVLoginParam login { 0, u"kim", u"qid=1" };
        WebDAVLoginResult loginReply;
        // ASSERT macros return from the function they stand in, which is why Start returns void.
        ASSERT_EQ(controller.RequestLogin(&login, &loginReply, nullptr, 5000), 0);
    }
    // The newest request the server has seen. With none recorded it gives an empty request, so a
    // test fails on a comparison and does not read the back of an empty vector.
    DriveRequest Last() const
    {
        auto requests = server->Requests();
        return requests.empty() ? DriveRequest {} : requests.back();
    }

    CWebDAVController& Controller() { return *controllerHolder; }

    // Members are destroyed in reverse order, so the controller goes before the server it talks to
    // and before the owner whose address it was given.
    NoOwner owner;
    std::unique_ptr<FakeDriveServer> server;
    std::unique_ptr<CWebDAVController> controllerHolder;
    std::string m_reply;
};

TEST_F(SyncAndWasteTest, FormCommandsPostTheirFieldsAndReadTheResult)
{
    // The four commands take different parameter types, a host record or a pointer to a number.
    // The std::function hides that, so one loop can run and check them all.
    struct Case {
        const char* name;
        std::function<int32_t(CWebDAVController&, WebDAVResultHeader*)> run;
        const char* target;
        const char* body;
    };
    // Static, so that the lambdas below can use these three values without a capture.
    static const WebDAVSyncHostParam host { 5, u"사무실 PC" };
    static const int32_t syncNo = 12;
    static const int32_t clientKey = 5;
    const Case cases[] = {
        { "set sync host",
            [](CWebDAVController& c, WebDAVResultHeader* r) { return c.RequestSetSyncHost(&host, r, nullptr, 5000); },
            "/AddSyncHost.stovia", "userid=kim&useridx=7&clientkey=5&hostname=사무실 PC" },
        { "change sync host",
            [](CWebDAVController& c, WebDAVResultHeader* r) {
                return c.RequestChangeSyncHost(&host, r, nullptr, 5000);
            },
            "/ChangeSyncHost.stovia", "userid=kim&useridx=7&clientkey=5&hostname=사무실 PC" },
        { "remove sync path",
            [](CWebDAVController& c, WebDAVResultHeader* r) {
                return c.RequestRemoveSyncPath(&syncNo, r, nullptr, 5000);
            },
            "/DelSyncInfo.stovia", "userid=kim&useridx=7&syncno=12" },
        { "clear sync paths",
            [](CWebDAVController& c, WebDAVResultHeader* r) {
                return c.RequestClearSyncPath(&clientKey, r, nullptr, 5000);
            },
            "/DelAllSyncInfo.stovia", "userid=kim&useridx=7&clientkey=5" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The code is deliberately not zero, so the checks can tell a header that was filled in
        // from one left alone.
        Start(FakeDriveServer::ResultXml(1103, "not yours"));
        WebDAVResultHeader reply;
        // The call returns 0 although the server answered 1103. The return value covers the
        // exchange itself, and the server's verdict arrives in the header.
        EXPECT_EQ(c.run(Controller(), &reply), 0);
        const DriveRequest sent = Last();
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(sent.target, c.target);
        EXPECT_EQ(sent.Header("Content-Type"), "application");
        // The user's id and index come first, then the command's own fields. The Korean host name
        // goes out as plain UTF-8 and is not percent-encoded.
        EXPECT_EQ(sent.body, c.body);
        EXPECT_EQ(reply.resultCode, 1103);
        EXPECT_EQ(reply.message, u"not yours");
        // Taken down from the client side first. Start replaces the server before the controller,
        // so without this the old controller would still be connected when its server went away.
        Controller().DisconnectServer();
        controllerHolder.reset();
        server.reset();
    }
}

TEST_F(SyncAndWasteTest, ServerTimePostsOnlyTheUserAndReadsTheClock)
{
    Start(FakeDriveServer::ResultXml(0, "ok", "<response><servertime>2012-03-01T09:30:00+09:00</servertime></response>"));
    WebDAVServerTimeResult reply;
    EXPECT_EQ(Controller().RequestGetServerTime(44, &reply, nullptr, 5000), 0);
    const DriveRequest sent = Last();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/GetServerTime.stovia");
    // The argument is kept by the command, not sent.
    EXPECT_EQ(sent.body, "userid=kim&useridx=7");
    // The server's clock in its zone (+09:00) is kept as UTC.
    const FILETIME expected = test::MakeFileTime(2012, 3, 1, 0, 30, 0);
    // 09:30 less nine hours is 00:30 on the same day. The two halves are compared one by one
    // because FILETIME has no equality operator.
    EXPECT_EQ(reply.serverTime.dwHighDateTime, expected.dwHighDateTime);
    EXPECT_EQ(reply.serverTime.dwLowDateTime, expected.dwLowDateTime);
}

TEST_F(SyncAndWasteTest, WasteInfoIsAQueryAndReadsSizeAndCycle)
{
    Start(FakeDriveServer::ResultXml(
        0, "ok", "<response><getcontentlength>5368709120</getcontentlength><cycle>30</cycle></response>"));
    WebDAVWasteInfoResult reply;
    EXPECT_EQ(Controller().RequestGetWasteInfo(&reply, nullptr, 5000), 0);
    const DriveRequest sent = Last();
    EXPECT_EQ(sent.method, "GET");
    // The same user fields that the other commands post stand in the query here, which leaves the
    // body empty.
    EXPECT_EQ(sent.target, "/GetWasteInfo.stovia?userid=kim&useridx=7");
    EXPECT_TRUE(sent.body.empty());
    // Five times 2^30 does not fit in 32 bits. Cut to 32 bits it would read 1073741824, so this
    // also proves that the size is kept whole.
    EXPECT_EQ(reply.size, 5368709120LL);
    EXPECT_EQ(reply.cycle, 30);
}

} // namespace
} // namespace webdav
