// One connection against the fake drive: requests and replies, pushes, time-outs, closes and TLS.

#include "fakes/FakeDriveServer.h"

#include "TempEnv.h"
#include "TestRecords.h"

#include "webdav/controller/CWebDAVController.h"

#include "LoopbackServer.h"
#include "net/NetTesting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <mutex>

namespace webdav {
namespace {

using test::DriveConnection;
using test::DriveRequest;
using test::FakeDriveServer;

const std::string kLoginReply = FakeDriveServer::LoginReplyXml();
const std::string kListReply = FakeDriveServer::ResultXml(0, "ok",
    "<response><href>/photos/a.jpg</href><propstat><prop><getcontentlength>10</getcontentlength></prop></propstat>"
    "</response>");

class Owner : public IWebDAVCallback {
public:
    void OnConnectionClosed(uint32_t key, int32_t) override
    {
        EXPECT_EQ(key, 0u);
        ++closes;
    }
    int32_t OnServerNotice(uint32_t, const WebDAVNotifyRecord& record) override
    {
        std::lock_guard lock(mutex);
        notices.push_back(record.path);
        return 0;
    }
    std::atomic<int> closes { 0 };
    std::mutex mutex;
    std::vector<std::u16string> notices;
};

class ControllerTest : public glimmora::test::TempEnvTest {
protected:
    void Start(FakeDriveServer::Handler handler, Poco::Net::Context::Ptr tls = nullptr)
    {
        server = std::make_unique<FakeDriveServer>(std::move(handler), tls);
        controller.SetServiceHost("drive.test");
        ASSERT_EQ(controller.InitWebDAV(&owner, 0, 7), 1);
    }
    int32_t Connect(int32_t ssl = 0)
    {
        uint16_t port = static_cast<uint16_t>(server->port());
        return controller.ConnectServer("127.0.0.1", &port, 1, 1, 1, 0, ssl);
    }
    int32_t Login()
    {
        WebDAVLoginParam login { 0, u"kim", u"qid=1" };
        WebDAVLoginResult reply;
        return controller.RequestLogin(&login, &reply, nullptr, 5000);
    }
    // Answers the login and the listing.
    static void Standard(const DriveRequest& r, DriveConnection& c)
    {
        if (r.target == "/Login.stovia")
            c.Send(FakeDriveServer::Reply(200, kLoginReply));
        else
            c.Send(FakeDriveServer::Reply(200, kListReply));
    }

    Owner owner;
    std::unique_ptr<FakeDriveServer> server;
    CWebDAVController controller;
    WebDAVListParam list { 0, u"photos", 0, 0, u"" };
};

TEST_F(ControllerTest, LoginThenListOverOneConnection)
{
    Start(Standard);
    ASSERT_EQ(Connect(), 1);
    ASSERT_EQ(Login(), 0);
    EXPECT_EQ(controller.loginUser().userId, "kim");
    EXPECT_EQ(controller.loginUser().userIdx, 7);
    EXPECT_EQ(controller.loginSetId(), 9);
    WebDAVListResult reply;
    WebDAVHttpStatus status;
    EXPECT_EQ(controller.RequestList(&list, &reply, &status, 5000), 0);
    ASSERT_EQ(reply.items.size(), 1u);
    EXPECT_EQ(reply.items[0].contentLength, 10);
    EXPECT_EQ(status.statusCode, 200);
    auto requests = server->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, "PROPFIND");
    // The process's tag follows the client text.
    EXPECT_EQ(requests[0].Header("StoviaSvcType").find("StoviaPC-Glimmora/3.1|"), 0u);
    EXPECT_EQ(requests[0].Header("StoviaSvcType").size(), 22u + 11u);
}

TEST_F(ControllerTest, SplitReplyCompletesWhenItsLastByteArrives)
{
    Start([](const DriveRequest&, DriveConnection& c) { c.SendSplit(FakeDriveServer::Reply(200, kListReply), 5); });
    ASSERT_EQ(Connect(), 1);
    WebDAVListResult reply;
    EXPECT_EQ(controller.RequestList(&list, &reply, nullptr, 5000), 0);
    EXPECT_EQ(reply.items.size(), 1u);
}

TEST_F(ControllerTest, PushDuringARequestReachesTheOwnerAndTheReplyTheCaller)
{
    Start([](const DriveRequest&, DriveConnection& c) {
        c.Send(FakeDriveServer::Notify("/pushed", "<body><size>1</size></body>")
            + FakeDriveServer::Reply(200, kListReply) + FakeDriveServer::Notify("/after", ""));
    });
    ASSERT_EQ(Connect(), 1);
    WebDAVListResult reply;
    EXPECT_EQ(controller.RequestList(&list, &reply, nullptr, 5000), 0);
    EXPECT_EQ(reply.items.size(), 1u);
    // The push after the reply may come in a later read: wait for it (a safety net, not a timing).
    for (int i = 0; i < 500 && owner.closes == 0; ++i) {
        {
            std::lock_guard lock(owner.mutex);
            if (owner.notices.size() >= 2)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard lock(owner.mutex);
    ASSERT_EQ(owner.notices.size(), 2u);
    EXPECT_EQ(owner.notices[0], u"/pushed");
    EXPECT_EQ(owner.notices[1], u"/after");
}

TEST_F(ControllerTest, NoReplyTimesOutAndALateReplyIsNotWritten)
{
    Start([](const DriveRequest&, DriveConnection& c) {
        c.Hold();
        c.Send(FakeDriveServer::Reply(200, kListReply));
    });
    ASSERT_EQ(Connect(), 1);
    WebDAVListResult reply;
    EXPECT_EQ(controller.RequestList(&list, &reply, nullptr, 300), kWdNotConnected);
    EXPECT_EQ(owner.closes, 1);
    EXPECT_EQ(controller.IsConnected(), 0);
    server->Release();
    server->Stop();
    EXPECT_TRUE(reply.items.empty());
    EXPECT_EQ(controller.RequestList(&list, &reply, nullptr, 300), kWdNotConnected);
    EXPECT_EQ(owner.closes, 1);
}

TEST_F(ControllerTest, ReplyAskingToCloseStillCounts)
{
    Start([](const DriveRequest&, DriveConnection& c) { c.Send(FakeDriveServer::Reply(200, kListReply, {}, true)); });
    ASSERT_EQ(Connect(), 1);
    WebDAVListResult reply;
    EXPECT_EQ(controller.RequestList(&list, &reply, nullptr, 5000), 0);
    EXPECT_EQ(reply.items.size(), 1u);
    EXPECT_EQ(controller.IsConnected(), 0);
}

TEST_F(ControllerTest, ServerClosingWakesTheRequestAndTheOwnerHearsOfEveryConnection)
{
    Start([](const DriveRequest&, DriveConnection& c) { c.Close(); });
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(Connect(), 1);
        WebDAVListResult reply;
        EXPECT_EQ(controller.RequestList(&list, &reply, nullptr, 20000), kWdNotConnected);
        EXPECT_EQ(owner.closes, round);
    }
}

TEST_F(ControllerTest, ReplyHeadLargerThanTheBufferFailsFast)
{
    Start([](const DriveRequest&, DriveConnection& c) {
        c.Send("HTTP/1.1 200 OK\r\nX-Fill: " + std::string(CWebDAVSocket::kReceiveBufferBytes + 10, 'a'));
        c.Hold();
    });
    ASSERT_EQ(Connect(), 1);
    WebDAVListResult reply;
    EXPECT_EQ(controller.RequestList(&list, &reply, nullptr, 20000), kWdNotConnected);
    EXPECT_EQ(owner.closes, 1);
    server->Release();
}

TEST_F(ControllerTest, SendToAPeerThatStopsReadingTimesOut)
{
    Start([](const DriveRequest& r, DriveConnection& c) {
        c.Send(FakeDriveServer::Reply(200, FakeDriveServer::ResultXml(0, "ok")));
        (void)r;
    });
    server->stopReadingBodies = true;
    controller.SetSocketTimeouts(5000, 300);
    ASSERT_EQ(Connect(), 1);
    // More than loopback socket buffers hold, so the send has to wait for the peer.
    std::vector<uint8_t> data(32 * 1024 * 1024, 0x5A);
    WebDAVFileParam upload;
    upload.szTargetPath = u"/big.bin";
    upload.ullTotalFileSize = data.size();
    upload.dwChunkLength = static_cast<uint32_t>(data.size());
    upload.pChunkData = data.data();
    WebDAVFileResult reply;
    EXPECT_NE(controller.RequestUpload(&upload, &reply, nullptr, 1, 20000), 0);
    EXPECT_EQ(controller.IsConnected(), 0);
    server->Release();
}

TEST_F(ControllerTest, AReplyThatCannotBeReadFailsWithTheParsersMessage)
{
    Start([](const DriveRequest& r, DriveConnection& c) {
        if (r.target == "/Login.stovia")
            c.Send(FakeDriveServer::Reply(200, kLoginReply));
        else
            c.Send(FakeDriveServer::Reply(200, "<result><resultcode>0</resultcode><message>ok</message><response>"));
    });
    ASSERT_EQ(Connect(), 1);
    ASSERT_EQ(Login(), 0);
    WebDAVListResult reply;
    // The request is answered; the caller reads the failure from the reply.
    EXPECT_EQ(controller.RequestList(&list, &reply, nullptr, 5000), 0);
    EXPECT_EQ(reply.header.resultCode, -1);
    EXPECT_EQ(reply.header.message, u"error parser");
}

TEST_F(ControllerTest, CreateFileStopsAtARefusedCheck)
{
    Start([](const DriveRequest&, DriveConnection& c) {
        c.Send(FakeDriveServer::Reply(200, FakeDriveServer::ResultXml(6, "exists")));
    });
    ASSERT_EQ(Connect(), 1);
    WebDAVFileParam file;
    file.szTargetPath = u"/a.bin";
    file.ullTotalFileSize = 10;
    WebDAVFileResult reply;
    EXPECT_EQ(controller.RequestCreateFile(&file, &reply, nullptr, 5000), 0);
    EXPECT_EQ(reply.header.resultCode, 6);
    EXPECT_EQ(server->Requests().size(), 1u);
}

TEST_F(ControllerTest, UploadOverPartHeldByTheServerIsRefused)
{
    Start([](const DriveRequest&, DriveConnection& c) {
        c.Send(FakeDriveServer::Reply(200, "<result><resultcode>0</resultcode><offset>100</offset></result>"));
    });
    ASSERT_EQ(Connect(), 1);
    uint8_t data[10] = {};
    WebDAVFileParam file;
    file.szTargetPath = u"/a.bin";
    file.ullTotalFileSize = 10;
    file.dwChunkLength = 10;
    file.pChunkData = data;
    WebDAVFileResult reply;
    EXPECT_EQ(controller.RequestUpload(&file, &reply, nullptr, 1, 5000), kWdUploadExists);
    EXPECT_EQ(server->Requests().size(), 1u);
}

TEST_F(ControllerTest, EntriesBeforeInitAndSecondConnect)
{
    CWebDAVController fresh;
    WebDAVListResult reply;
    EXPECT_EQ(fresh.RequestList(&list, &reply, nullptr, 100), kWdNoObjects);
    Start(Standard);
    EXPECT_EQ(controller.InitWebDAV(&owner, 0, 7), 0);
    ASSERT_EQ(Connect(), 1);
    EXPECT_EQ(Connect(), 0);
    EXPECT_EQ(controller.IsConnected(), 1);
    EXPECT_EQ(controller.RequestLogout(u"kim"), 0);
    EXPECT_EQ(controller.IsConnected(), 0);
}

TEST_F(ControllerTest, PingWithinTheIdleTimeSendsNothing)
{
    Start(Standard);
    ASSERT_EQ(Connect(), 1);
    EXPECT_EQ(controller.RequestPing(nullptr, 1000), 0);
    EXPECT_TRUE(server->Requests().empty());
}

TEST_F(ControllerTest, TlsToATrustedServer)
{
    net::TrustCertificateAuthorityForTests(glimmora::test::LoopbackServer::TestAuthorityFile());
    Start(Standard, glimmora::test::LoopbackServer::TrustedTlsContext());
    ASSERT_EQ(Connect(1), 1);
    EXPECT_EQ(Login(), 0);
    EXPECT_EQ(controller.loginUser().userId, "kim");
}

TEST_F(ControllerTest, TlsToAHostTheCertificateDoesNotNameIsRefused)
{
    net::TrustCertificateAuthorityForTests(glimmora::test::LoopbackServer::TestAuthorityFile());
    Start(Standard, glimmora::test::LoopbackServer::TrustedTlsContext());
    uint16_t port = static_cast<uint16_t>(server->port());
    // The same loopback server by a name its certificate does not give.
    EXPECT_EQ(controller.ConnectServer("127.1", &port, 1, 0, 0, 0, 1), 0);
    EXPECT_TRUE(server->Requests().empty());
}

TEST_F(ControllerTest, TlsToAnUntrustedServerIsRefused)
{
    Start(Standard, glimmora::test::LoopbackServer::UntrustedTlsContext());
    EXPECT_EQ(Connect(1), 0);
    EXPECT_EQ(controller.GetLastSocketError(), kSocketConnecting);
    EXPECT_TRUE(server->Requests().empty());
}

} // namespace
} // namespace webdav
