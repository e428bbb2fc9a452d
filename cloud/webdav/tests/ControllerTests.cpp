// One connection against the fake drive: requests and replies, pushes, time-outs, closes and TLS.

#include "fakes/FakeDriveServer.h"

#include "TempEnv.h"
#include "TestRecords.h"

#include "webdav/commands/ShareFileCommands.h"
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
// One entry of 10 bytes under result code 0; the tests recognise a parsed listing by its single
// item.
const std::string kListReply = FakeDriveServer::ResultXml(0, "ok",
    "<response><href>/photos/a.jpg</href><propstat><prop><getcontentlength>10</getcontentlength></prop></propstat>"
    "</response>");

// Records what the controller tells its owner. Notices can arrive while the test thread is doing
// something else, hence the atomic counter and the mutex around the list.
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
    // Has to run before Connect, which reads the port from server. A failed ASSERT in here leaves
    // only this helper and not the test that called it.
    void Start(FakeDriveServer::Handler handler, Poco::Net::Context::Ptr tls = nullptr)
    {
        server = std::make_unique<FakeDriveServer>(std::move(handler), tls);
        controller.SetServiceHost("drive.test");
        ASSERT_EQ(controller.InitWebDAV(&owner, 0, 7), 1);
    }
    // Returns 1 on success and 0 on failure. The fourth argument, 1 here, decides whether a ping
    // on a fresh connection is held back; PingWithoutThePingThreadAlwaysSends passes 0 to see it
    // go out.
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
        // Only the login page has its own answer. Every other target gets the listing, whatever
        // the method.
        if (r.target == "/Login.stovia")
            c.Send(FakeDriveServer::Reply(200, kLoginReply));
        else
            c.Send(FakeDriveServer::Reply(200, kListReply));
    }

    // Members are destroyed in reverse order, so the controller goes first, while the server and
    // the owner it reports to still exist. Keep owner above controller.
    Owner owner;
    std::unique_ptr<FakeDriveServer> server;
    CWebDAVController controller;
    WebDAVListParam list { 0, u"photos", 0, 0, u"" };
};

// Runs the plain path from end to end: the login fills in the user and the set id, and the listing
// then goes out as the second request on the same connection.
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
    // The client text up to and including the bar is 22 characters, and the tag after it adds 11,
    // so the header is 33 long.
    EXPECT_EQ(requests[0].Header("StoviaSvcType").size(), 22u + 11u);
}

// The reply comes in several parts, and the request may not return before it has put them
// together. The 5000 ms are an upper limit, not an expected wait.
TEST_F(ControllerTest, SplitReplyCompletesWhenItsLastByteArrives)
{
    Start([](const DriveRequest&, DriveConnection& c) { c.SendSplit(FakeDriveServer::Reply(200, kListReply), 5); });
    ASSERT_EQ(Connect(), 1);
    WebDAVListResult reply;
    EXPECT_EQ(controller.RequestList(&list, &reply, nullptr, 5000), 0);
    EXPECT_EQ(reply.items.size(), 1u);
}

// The server sends a push, the reply and another push in one go. The controller has to separate
// them: the listing goes to the waiting caller, both pushes go to the owner, and in the order
// sent.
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
            // The lock is taken anew in each pass and dropped before the sleep, otherwise
            // OnServerNotice could not add the push being waited for. The 500 passes of 10 ms give
            // it about 5 seconds, and a closed connection ends the wait early.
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

// The handler holds its reply back past the 300 ms limit. A time-out costs the whole connection,
// because a late reply could otherwise be taken for the answer to the next request.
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
    // Release lets the handler go on to its late reply, and Stop ends the server before the record
    // is examined. The record belongs to the caller, so nothing may write to it once the request
    // has returned.
    server->Release();
    server->Stop();
    EXPECT_TRUE(reply.items.empty());
    EXPECT_EQ(controller.RequestList(&list, &reply, nullptr, 300), kWdNotConnected);
    // Still 1: a request made without a connection fails but brings no second close notice.
    EXPECT_EQ(owner.closes, 1);
}

// The last argument makes the reply announce that the connection ends. The listing must be
// delivered first, and the controller is disconnected by the time the request returns.
TEST_F(ControllerTest, ReplyAskingToCloseStillCounts)
{
    Start([](const DriveRequest&, DriveConnection& c) { c.Send(FakeDriveServer::Reply(200, kListReply, {}, true)); });
    ASSERT_EQ(Connect(), 1);
    WebDAVListResult reply;
    EXPECT_EQ(controller.RequestList(&list, &reply, nullptr, 5000), 0);
    EXPECT_EQ(reply.items.size(), 1u);
    EXPECT_EQ(controller.IsConnected(), 0);
}

// The server closes instead of answering, which must end the wait well before the 20000 ms limit.
// The second round shows that the controller can connect again without a new InitWebDAV and that
// the owner is told of that loss as well.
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

// The header line alone is longer than the receive buffer and the blank line that ends a head
// never comes. Hold keeps the server's side open, so the failure isn't caused by a close from
// there.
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
    // The handler is still waiting in Hold and has to be let go before the fixture tears the
    // server down.
    server->Release();
}

TEST_F(ControllerTest, SendToAPeerThatStopsReadingTimesOut)
{
    Start([](const DriveRequest& r, DriveConnection& c) {
        c.Send(FakeDriveServer::Reply(200, FakeDriveServer::ResultXml(0, "ok")));
        (void)r;
    });
    // Set before Connect, so the server already ignores bodies when the upload arrives.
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
    // Only failure is required here, not a particular code; the lost connection is checked on the
    // next line.
    EXPECT_NE(controller.RequestUpload(&upload, &reply, nullptr, 1, 20000), 0);
    EXPECT_EQ(controller.IsConnected(), 0);
    server->Release();
}

// The result code and message are complete, but the response element is never closed. The 0 that
// stands in the text must not reach the caller as a success.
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

// The sharing-address page's reply is never read: whatever the server answers, the caller
// gets the parser's failure.
TEST_F(ControllerTest, TheSharingAddressReplyIsAlwaysAParserFailure)
{
    Start([](const DriveRequest& r, DriveConnection& c) {
        if (r.target == "/Login.stovia")
            c.Send(FakeDriveServer::Reply(200, kLoginReply));
        else
            c.Send(FakeDriveServer::Reply(200, FakeDriveServer::ResultXml(0, "ok", "<response><url>u</url></response>")));
    });
    ASSERT_EQ(Connect(), 1);
    ASSERT_EQ(Login(), 0);
    WebDAVResultHeader reply;
    // The answer is a complete document with result code 0, unlike the cut-off one in the test
    // before, and the header still reports the parser's failure. The 0 returned here says only
    // that the request was answered.
    EXPECT_EQ(controller.RequestShareGiverGetSharingUrl(&reply, nullptr, 5000), 0);
    EXPECT_EQ(reply.resultCode, -1);
    EXPECT_EQ(reply.message, u"error parser");
    EXPECT_EQ(server->Requests().back().target, "/Url/GetSharingFolder.stovia");
}

// The server answers everything with code 6, so the first step of the creation is already refused.
// That code reaches the caller in the reply while the call itself returns 0, and the request count
// of 1 shows that no further step followed.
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

// The answer reports an offset of 100, so the server already holds data under that name. The
// upload gives up with kWdUploadExists after this one request, and no second one carrying the file
// follows.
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

// Checks calls made out of order. A request before InitWebDAV finds no objects, a second
// InitWebDAV answers 0 because Start has done it already, and a second connect answers 0 without
// disturbing the first connection.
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

// After the server went away: a request fails with -995 without sending anything, and a
// logout still answers 0 and leaves the controller disconnected.
TEST_F(ControllerTest, AfterTheConnectionIsLostRequestsFailAndLogoutStillEnds)
{
    Start([](const DriveRequest&, DriveConnection& c) { c.Close(); });
    ASSERT_EQ(Connect(), 1);
    WebDAVListResult reply;
    EXPECT_EQ(controller.RequestList(&list, &reply, nullptr, 5000), kWdNotConnected);
    EXPECT_EQ(owner.closes, 1);
    // Counted after the loss, so the comparison below covers both the second listing and the
    // logout.
    const size_t sent = server->Requests().size();
    EXPECT_EQ(sent, 1u);
    EXPECT_EQ(controller.IsConnected(), 0);
    EXPECT_EQ(controller.RequestList(&list, &reply, nullptr, 5000), kWdNotConnected);
    EXPECT_EQ(controller.RequestLogout(u"kim"), 0);
    EXPECT_EQ(controller.IsConnected(), 0);
    EXPECT_EQ(server->Requests().size(), sent) << "nothing goes out without a connection";
    EXPECT_EQ(owner.closes, 1) << "one notice per lost connection";
}

// The connection has only just been made, so the ping has nothing to do yet and answers 0 without
// sending.
TEST_F(ControllerTest, PingWithinTheIdleTimeSendsNothing)
{
    Start(Standard);
    ASSERT_EQ(Connect(), 1);
    EXPECT_EQ(controller.RequestPing(nullptr, 1000), 0);
    EXPECT_TRUE(server->Requests().empty());
}

TEST_F(ControllerTest, TlsToATrustedServer)
{
    // The authority has to be known before Connect, since the certificate is judged during the
    // handshake. The login afterwards shows that requests and replies pass over the encrypted
    // connection too.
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

// No authority is added for this server's certificate. The failure is recorded as one of
// connecting, and the empty request list shows that nothing was sent after the handshake failed.
TEST_F(ControllerTest, TlsToAnUntrustedServerIsRefused)
{
    Start(Standard, glimmora::test::LoopbackServer::UntrustedTlsContext());
    EXPECT_EQ(Connect(1), 0);
    EXPECT_EQ(controller.GetLastSocketError(), kSocketConnecting);
    EXPECT_TRUE(server->Requests().empty());
}

TEST(ControllerErrors, ServerResultCodesMapToTheirSystemErrors)
{
    // The right-hand values are Windows system errors, such as 3 for path not found, 112 for disk
    // full, 183 for already exists and 33 for a lock violation.
    struct Case {
        int32_t code;
        int32_t win32;
    };
    // Every listed code, and the neighbours that fall through to access denied.
    const Case cases[] = { { 0, 0 }, { 1, 3 }, { 11, 3 }, { 12, 3 }, { 36, 3 }, { 37, 3 }, { 46, 3 }, { 47, 3 },
        { 57, 3 }, { 102, 3 }, { 202, 3 }, { 3, 112 }, { 22, 112 }, { 23, 112 }, { 6, 183 }, { 7, 183 },
        { 8, 183 }, { 9, 183 }, { 15, 183 }, { 101, 183 }, { 200, 183 }, { 10, 206 }, { 42, 206 }, { 63, 206 },
        { 16, 161 }, { 20, 87 }, { 21, 87 }, { 38, 123 }, { 67, 123 }, { 58, 33 }, { 59, 33 }, { 60, 33 },
        { 61, 33 }, { 62, 33 }, { 68, 33 }, { 213, 1 }, { 2, 5 }, { 4, 5 }, { 5, 5 }, { 13, 5 }, { 14, 5 },
        { 17, 5 }, { 19, 5 }, { 24, 5 }, { 35, 5 }, { 39, 5 }, { 56, 5 }, { 64, 5 }, { 69, 5 }, { 100, 5 },
        { 103, 5 }, { 199, 5 }, { 201, 5 }, { 212, 5 }, { 214, 5 }, { -1, 5 }, { -6, 5 } };
    for (const Case& c : cases)
        EXPECT_EQ(MapWebdavResultToWin32Error(c.code), c.win32) << c.code;
}

TEST_F(ControllerTest, LastErrorHoldsTheResultTheStatusAndTheServersCode)
{
    Start([](const DriveRequest&, DriveConnection& c) {
        c.Send(FakeDriveServer::Reply(200, FakeDriveServer::ResultXml(6, "exists", "")));
    });
    // Each variable starts with a value other than the one expected, so the test notices if the
    // call leaves one unwritten. Before the first request the result is -1 and the other two are
    // 0.
    int32_t result = 0, http = 1, code = 1;
    controller.GetWebdavLastError(result, http, code);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(http, 0);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(Connect(), 1);
    WebDAVCreateFolderParam folder { 0, u"/new" };
    WebDAVResultHeader reply;
    WebDAVHttpStatus status;
    // The three values are independent: the exchange worked (0), the HTTP status was 200, and the
    // server still refused the folder with code 6.
    EXPECT_EQ(controller.RequestCreateFolder(&folder, &reply, &status, 5000), 0);
    controller.GetWebdavLastError(result, http, code);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(http, 200);
    EXPECT_EQ(code, 6);
    // Without the caller's records the status and the code are not known.
    controller.DisconnectServer();
    // With null records the status and code must go back to 0 and not keep the 200 and 6 of the
    // previous request.
    EXPECT_EQ(controller.RequestCreateFolder(&folder, nullptr, nullptr, 100), kWdNotConnected);
    controller.GetWebdavLastError(result, http, code);
    EXPECT_EQ(result, kWdNotConnected);
    EXPECT_EQ(http, 0);
    EXPECT_EQ(code, 0);
}

TEST_F(ControllerTest, PingWithoutThePingThreadAlwaysSends)
{
    Start(Standard);
    uint16_t port = static_cast<uint16_t>(server->port());
    // Differs from Connect in the fourth argument, 0 instead of 1. The ping then goes out at once,
    // as a request with the method LIVE, although the connection is fresh.
    ASSERT_EQ(controller.ConnectServer("127.0.0.1", &port, 1, 0, 1, 0, 0), 1);
    EXPECT_EQ(controller.RequestPing(nullptr, 5000), 0);
    auto requests = server->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "LIVE");
}

// Two calls make up one HTTP request: the first sends the header and six bytes, the second four
// bytes and the end. UploadShareFile relies on this when it judges the HTTP status only after its
// last chunk.
TEST_F(ControllerTest, SharedUploadSendsItsChunksThenTheClosingDelimiterAndWaitsOnlyForTheLast)
{
    Start([](const DriveRequest&, DriveConnection& c) {
        c.Send(FakeDriveServer::Reply(200, FakeDriveServer::ResultXml(0, "ok", "")));
    });
    ASSERT_EQ(Connect(), 1);
    const uint8_t first[] = { 'a', 'b', 'c', 'd', 'e', 'f' };
    const uint8_t last[] = { 'g', 'h', 'i', 'j' };
    WebDAVShareFileParam r;
    r.ownerId = u"own";
    r.path = u"a.bin";
    // The end equals the total size, as UploadShareFile sets it, and not the offset of the last
    // byte as in a download range.
    r.rangeEnd = 10;
    r.totalSize = 10;
    r.makeHeader = 1;
    r.chunkLength = sizeof first;
    r.chunkData = first;
    WebDAVUploadSharedResult reply;
    // A marker the server never sends. It is still there after the first chunk, which shows that
    // no reply was read, and the last chunk replaces it with 0.
    reply.header.resultCode = 77;
    // The first chunk is only sent: nothing answers it yet.
    EXPECT_EQ(controller.RequestShareTakerUpload(&r, &reply, nullptr, 5000), 0);
    EXPECT_EQ(reply.header.resultCode, 77);
    r.makeHeader = 0;
    r.rangeStart = 6;
    r.chunkLength = sizeof last;
    r.chunkData = last;
    r.bEndOfFile = 1;
    EXPECT_EQ(controller.RequestShareTakerUpload(&r, &reply, nullptr, 5000), 0);
    EXPECT_EQ(reply.header.resultCode, 0);
    auto requests = server->Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string tail = "abcdefghij" + MultipartClosingDelimiter();
    // Without this check a body shorter than the tail would make the subtraction below wrap
    // around, and substr would throw instead of reporting a plain failure.
    ASSERT_GE(requests[0].body.size(), tail.size());
    EXPECT_EQ(requests[0].body.substr(requests[0].body.size() - tail.size()), tail);
}

} // namespace
} // namespace webdav
