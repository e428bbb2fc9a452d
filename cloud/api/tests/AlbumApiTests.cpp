/*
 * Checks the album client against a local fake server: the exact bytes sent, how replies become
 * result codes, and which hosts may receive or set cookies. AlbumApiTest points the album and the
 * gateway addresses at one FakeAlbumServer, whose log then shows what was sent, or that nothing
 * was. Many tests go through the Communicator singleton, where cookies and user data last from one
 * Send to the next, so the order of requests within a test matters. Tests about the last result
 * code use an AlbumApi of their own.
 */
#include "CloudFixture.h"
#include "FakeAlbumServer.h"

#include "api/album/AlbumApi.h"
#include "api/album/AlbumResultCodes.h"
#include "api/config/CloudSettings.h"
#include "api/framework/Communicator.h"
#include "api/http/SignedUrl.h"
#include "api/records/Requests.h"
#include "api/records/Responses.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace cloud;

using namespace glimmora::test;

namespace {

// Gives each test its own server and a known cookie text. gtest builds a new fixture object per
// test, so the request log starts empty.
class AlbumApiTest : public CloudTest {
protected:
    void SetUp() override
    {
        // The base class prepares first and, in TearDown, cleans up last, so the steps here run
        // within its set-up.
        CloudTest::SetUp();
        SetAlbumBase(m_server.Base());
        SetGatewayBase(m_server.Base());
        // Gives every kind a usable reply; a test then replaces just the one it is about with
        // Answer.
        m_server.AnswerAllKinds();
        Communicator::GetInstance()->SetCookie(u"a=1; b=2");
    }

    void TearDown() override
    {
        // The singleton and AlbumApi's cookies are shared by the whole process. Left in place, a
        // cookie or user id from one test would appear in the next one's requests.
        Communicator::Release();
        AlbumApi::SetCookies({});
        CloudTest::TearDown();
    }

    // The port differs between runs, so expected texts hold a placeholder. Only the first one is
    // replaced, and a text without any makes replace throw std::out_of_range.
    std::string Golden(std::string text) const
    {
        const std::string placeholder = "{host}";
        text.replace(text.find(placeholder), placeholder.size(), m_server.Host());
        return text;
    }

    FakeAlbumServer m_server;
};

struct KindCase {
    const char* name;
    // Builds new records when the case runs, so no reply data passes from one case to another.
    std::function<std::pair<std::unique_ptr<DataObject>, std::unique_ptr<DataObject>>()> make;
    const char* wire; // "{host}" stands for the server's host and port
};

// Makes a request and its matching reply; without `fill` the request keeps its default values,
// which the expected bytes then show.
template <class Request, class Reply>
std::pair<std::unique_ptr<DataObject>, std::unique_ptr<DataObject>> Pair(std::function<void(Request&)> fill = {})
{
    auto request = std::make_unique<Request>();
    if (fill)
        fill(*request);
    return { std::move(request), std::make_unique<Reply>() };
}

TEST_F(AlbumApiTest, EachKindSendsItsGoldenRequest)
{
    // The order matters: the reply to kind 1000 supplies the user id, so the later cases expect
    // "userid: kim" while the first has no such header. The lengths count the encoded body:
    // "path=%2Fa%2Fb%2F" is 5 + 11 = 16 bytes.
    const KindCase cases[] = {
        { "1000 data configuration", [] { return Pair<RequestDataConfigInfo, ResponseDataConfigInfo>(); },
            "GET /api/member/getInitData HTTP/1.1\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nConnection: Keep-Alive\r\n"
            "Cookie: a=1; b=2\r\nContent-Length: 0\r\nHost: {host}\r\n\r\n" },
        { "1001 folder list",
            [] {
                // The path gains a trailing slash before it is encoded, and the other four fields
                // come from the request's defaults.
                return Pair<RequestStoviaList, ResponseStoviaList>(
                    [](RequestStoviaList& r) { r.folderPath = u"/photos"; });
            },
            "POST /api/stoviaFolder/getList HTTP/1.1\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nConnection: Keep-Alive\r\nuserid: kim\r\n"
            "Cookie: a=1; b=2\r\nContent-Length: 70\r\nHost: {host}\r\n\r\n"
            "displayCount=10000&folderPath=%2Fphotos%2F&order=D&sort=N&startIndex=0" },
        { "1002 path exists",
            [] { return Pair<RequestPathExist, ResponsePathExist>([](RequestPathExist& r) { r.path = u"/a/b"; }); },
            "POST /api/member/pathExists HTTP/1.1\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nConnection: Keep-Alive\r\nuserid: kim\r\n"
            "Cookie: a=1; b=2\r\nContent-Length: 16\r\nHost: {host}\r\n\r\npath=%2Fa%2Fb%2F" },
        { "1003 image id to path",
            [] {
                // A space must become %20 and an ampersand %26; a bare ampersand would start a new
                // form field.
                return Pair<RequestImageIdToStoviaPath, ResponseImageIdToStoviaPath>(
                    [](RequestImageIdToStoviaPath& r) { r.imageId = u"9 9&"; });
            },
            "POST /api/imageProperty/getStovPath HTTP/1.1\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nConnection: Keep-Alive\r\nuserid: kim\r\n"
            "Cookie: a=1; b=2\r\nContent-Length: 16\r\nHost: {host}\r\n\r\nimageId=9%209%26" },
        { "1004 event entry", [] { return Pair<RequestEventPossible, ResponseEventPossible>(); },
            "POST /api/event/getGlimmoraEntryPossibility HTTP/1.1\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nConnection: Keep-Alive\r\nuserid: kim\r\n"
            "Cookie: a=1; b=2\r\nContent-Length: 0\r\nHost: {host}\r\n\r\n" },
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto [request, reply] = c.make();
        ASSERT_TRUE(Communicator::GetInstance()->Send(request.get(), reply.get()));
        // The log keeps growing over the loop, so the last entry is the request of this case.
        const auto sent = m_server.Requests();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(FakeAlbumServer::WireBytes(sent.back()), Golden(c.wire));
    }
}

TEST_F(AlbumApiTest, MultiEditListGoesSignedToTheGatewayWithTheAgentHeaderFirst)
{
    RequestDataConfigInfo init;
    ResponseDataConfigInfo initReply;
    // Needed first: it supplies the user id that the header check below expects as "kim".
    ASSERT_TRUE(Communicator::GetInstance()->Send(&init, &initReply));

    RequestMultiEditImageList request;
    // The slash shows that query values are encoded: e/1 has to arrive as e%2F1.
    request.editId = u"e/1";
    request.userId = u"kim";
    ResponseMultiEditImageList reply;
    ASSERT_TRUE(Communicator::GetInstance()->Send(&request, &reply));
    const ReceivedRequest sent = m_server.Requests().back();

    const std::string unsigned_ = "/glimmora/kelvo/brushwell_getImageList.json?editId=e%2F1&userId=kim";
    // rfind with position 0 tests for a prefix, so the stamp must follow the last query value
    // directly.
    ASSERT_EQ(sent.target.rfind(unsigned_ + "&msgpad=", 0), 0u) << sent.target;
    // 8 is the length of "&msgpad="; the stamp runs from there up to "&md=", whose 4 characters
    // are skipped below to reach the digest.
    const size_t stampAt = unsigned_.size() + 8;
    const size_t mdAt = sent.target.find("&md=");
    const std::string stamp = sent.target.substr(stampAt, mdAt - stampAt);
    // The stamp is a number that ends in three zeros, so it changes in steps of 1000.
    EXPECT_EQ(stamp.substr(stamp.size() - 3), "000");
    // The digest is computed again from the address without its signature parts and from the stamp
    // read out of the request, so the test does not depend on the clock.
    EXPECT_EQ(sent.target.substr(mdAt + 4),
        MakeUrlDigest(MakeSignedMessage(m_server.Base() + unsigned_, std::stoll(stamp)), kTestSigningKey));
    // Header order counts here, as the comparison covers the whole request: the agent header
    // stands before userid and Cookie.
    EXPECT_EQ(FakeAlbumServer::WireBytes(sent),
        "GET " + sent.target
            + " HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\nConnection: Keep-Alive\r\n"
              "API-Agent: Brushwell\r\nuserid: kim\r\nCookie: a=1; b=2\r\nContent-Length: 0\r\nHost: "
            + m_server.Host() + "\r\n\r\n");
    ASSERT_EQ(reply.images.size(), 1u);
    EXPECT_EQ(reply.images[0]->imageId, u"i1");
}

// The empty request log is the point: the send has to fail before anything reaches the gateway,
// not because of a bad answer from it.
TEST_F(AlbumApiTest, WithoutASigningKeyTheGatewayIsNotAsked)
{
    WriteSigningKey("");
    RequestMultiEditImageList request;
    ResponseMultiEditImageList reply;
    EXPECT_FALSE(Communicator::GetInstance()->Send(&request, &reply));
    EXPECT_EQ(reply.GetResult().code, -1);
    EXPECT_TRUE(m_server.Requests().empty());

    WriteSigningKey("short0key");
    // The log is still empty after this second failure, so neither attempt went out.
    EXPECT_FALSE(Communicator::GetInstance()->Send(&request, &reply));
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(AlbumApiTest, UserIdHeaderIsEmptyUntilTheDataConfigurationSucceeds)
{
    RequestEventPossible request;
    ResponseEventPossible reply;
    ASSERT_TRUE(Communicator::GetInstance()->Send(&request, &reply));
    // Header returns text, so the presence of the header is tested separately: it is sent, but
    // with no value.
    EXPECT_TRUE(m_server.Requests().back().HasHeader("userid"));
    EXPECT_EQ(m_server.Requests().back().Header("userid"), "");

    // The exchange itself works with status 200, but result code 201 makes it a failure, and no
    // user id may be taken from it.
    m_server.Answer("/api/member/getInitData", FakeReply { 200, R"({"resultcode":"201"})", {}, {} });
    RequestDataConfigInfo init;
    ResponseDataConfigInfo initReply;
    EXPECT_FALSE(Communicator::GetInstance()->Send(&init, &initReply));
    ASSERT_TRUE(Communicator::GetInstance()->Send(&request, &reply));
    EXPECT_EQ(m_server.Requests().back().Header("userid"), "");
    // Other kinds still succeed without a user id.
    EXPECT_EQ(reply.possible, 1);
}

TEST_F(AlbumApiTest, DataConfigurationKeepsTheUserDataAndMergesReplyCookies)
{
    // Uses the normal reply body and adds a cookie, so that the user data and the cookie can be
    // checked from one exchange.
    m_server.Answer("/api/member/getInitData",
        FakeReply { 200, kAlbumKindReplies[0].body, { { "Set-Cookie", "sess=42; Path=/" } }, {} });
    RequestDataConfigInfo init;
    ResponseDataConfigInfo reply;
    ASSERT_TRUE(Communicator::GetInstance()->Send(&init, &reply));
    EXPECT_EQ(reply.userData.userid, "kim");
    EXPECT_EQ(reply.userData.useridx, 7);
    EXPECT_EQ(reply.userData.nickname, u"김");
    EXPECT_EQ(reply.userData.limits.tag, u"10");
    EXPECT_EQ(reply.userData.limits.emailPubLimit, 5);
    EXPECT_EQ(Communicator::GetInstance()->GetThumbDomain(), "thumb.tessaly.com");

    RequestEventPossible request;
    ResponseEventPossible possible;
    ASSERT_TRUE(Communicator::GetInstance()->Send(&request, &possible));
    // The new cookie is added after the two set by the fixture, and its Path attribute is not sent
    // back.
    EXPECT_EQ(m_server.Requests().back().Header("Cookie"), "a=1; b=2; sess=42");
}

TEST_F(AlbumApiTest, ServerGivenValuesCannotAddHeaders)
{
    // The JSON escapes decode to a real carriage return and line feed, which would end the header
    // line if they were sent unchanged.
    m_server.Answer("/api/member/getInitData",
        FakeReply { 200, R"({"resultcode":"000","resultvalue":{"server":{"userid":"kim\r\nEvil: 1"}}})", {}, {} });
    RequestDataConfigInfo init;
    ResponseDataConfigInfo initReply;
    ASSERT_TRUE(Communicator::GetInstance()->Send(&init, &initReply));
    RequestEventPossible request;
    ResponseEventPossible reply;
    ASSERT_TRUE(Communicator::GetInstance()->Send(&request, &reply));
    // The whole value is dropped, not just the part after the line break; the request still goes
    // out.
    EXPECT_EQ(m_server.Requests().back().Header("userid"), "");
    EXPECT_FALSE(m_server.Requests().back().HasHeader("Evil"));
}

TEST_F(AlbumApiTest, CookiesSetByAHostOutsideTheDomainAreNotKept)
{
    SetServiceDomain("tessaly.com");
    m_server.Answer("/api/member/getInitData",
        FakeReply { 200, kAlbumKindReplies[0].body, { { "Set-Cookie", "sess=42; Path=/" } }, {} });
    RequestDataConfigInfo init;
    ResponseDataConfigInfo initReply;
    ASSERT_TRUE(Communicator::GetInstance()->Send(&init, &initReply));
    // Brings the server back into the domain. Otherwise no Cookie header would be sent at all and
    // the missing sess=42 would prove nothing.
    SetServiceDomain("127.0.0.1");
    RequestEventPossible request;
    ResponseEventPossible reply;
    ASSERT_TRUE(Communicator::GetInstance()->Send(&request, &reply));
    EXPECT_EQ(m_server.Requests().back().Header("Cookie"), "a=1; b=2");
}

// Every reply form of one request kind (path exists), from a fresh client.
TEST_F(AlbumApiTest, ReplyFormsDecideTheOutcome)
{
    struct Case {
        const char* name;
        FakeReply reply;
        // Whether the reply's result code should be 0 or -1.
        bool ok;
        // The expected last result code, or -1 where the reply carries none.
        int lastCode;
    };
    // Well-formed JSON with a success code and a path of 17 * 1024 * 1024 = 17825792 characters,
    // so its size is the only reason to fail.
    const std::string oversized
        = R"({"resultcode":"000","resultvalue":{"path":")" + std::string(17 * 1024 * 1024, 'x') + "\"}}";
    // An object without a resultcode counts as an unknown code (39), whereas an empty object, a
    // bare value or a non-JSON page sets no code. "cut short" announces 100 bytes and sends fewer;
    // with "garbled head" it gives the raw bytes instead of a status and body.
    const Case cases[] = {
        { "success", { 200, R"({"resultcode":"000","resultvalue":{"existsYN":"Y"}})", {}, {} }, true, 0 },
        { "created counts as success", { 201, R"({"resultcode":"000","resultvalue":{}})", {}, {} }, true, 0 },
        { "missing parameter", { 200, R"({"resultcode":"301"})", {}, {} }, false, 11 },
        { "code in other case", { 200, R"({"resultcode":"000","resultvalue":null})", {}, {} }, true, 0 },
        { "unknown code", { 200, R"({"resultcode":"123"})", {}, {} }, false, 39 },
        { "code that is a number", { 200, R"({"resultcode":0})", {}, {} }, false, 39 },
        { "no code", { 200, R"({"other":1})", {}, {} }, false, 39 },
        { "field of the wrong type", { 200, R"({"resultcode":"000","resultvalue":{"existsYN":{}}})", {}, {} }, false,
            38 },
        { "empty object", { 200, "{}", {}, {} }, false, -1 },
        { "bare value", { 200, "5", {}, {} }, false, -1 },
        { "html page", { 200, "<html>error</html>", {}, {} }, false, -1 },
        { "no content", { 204, "", {}, {} }, false, -1 },
        { "redirect", { 302, "", { { "Location", "http://127.0.0.1:1/" } }, {} }, false, -1 },
        { "server error", { 500, R"({"resultcode":"000"})", {}, {} }, false, -1 },
        { "cut short", { 0, "", {}, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"resultcode\":" }, false, -1 },
        { "garbled head", { 0, "", {}, "HELLO\r\n\r\n" }, false, -1 },
        { "oversized", { 200, oversized, {}, {} }, false, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.Answer("/api/member/pathExists", c.reply);
        // A new object per case starts with last code 0, so no case sees the result of the one
        // before.
        AlbumApi api;
        RequestPathExist request;
        request.path = u"/a";
        ResponsePathExist reply;
        // Called directly, OnRequest returns true even when the exchange fails; the outcome has to
        // be read from the reply's result.
        ASSERT_TRUE(api.OnRequest(RequestKind::PathExist, &request, &reply));
        EXPECT_EQ(reply.GetResult().code, c.ok ? 0 : -1);
        // The detail stays 0 in failures too; the server's code is found only through
        // GetLastResultCode.
        EXPECT_EQ(reply.GetResult().detail, 0);
        // -1: the code of the previous reply stays (here the initial 0).
        EXPECT_EQ(api.GetLastResultCode(), c.lastCode == -1 ? 0 : c.lastCode);
    }
}

// The server's last code lives on from reply to reply: a reply that carries none (not JSON, an
// empty object) fails and leaves the one before it.
TEST_F(AlbumApiTest, AReplyWithoutACodeKeepsTheLastOne)
{
    struct Step {
        const char* name;
        const char* body;
        int lastCode;
    };
    // Each reply without a code follows one that set a code other than 0, so a reset would show:
    // 11 must survive two such replies and 39 one.
    const Step steps[] = {
        { "missing parameter", R"({"resultcode":"301"})", 11 },
        { "html page", "<html>error</html>", 11 },
        { "empty object", "{}", 11 },
        { "unknown code", R"({"resultcode":"123"})", 39 },
        { "bare value", "[1]", 39 },
        { "success", R"({"resultcode":"000","resultvalue":{}})", 0 },
    };
    std::vector<FakeReply> replies;
    for (const Step& step : steps)
        replies.push_back(FakeReply { 200, step.body, {}, {} });
    // Given a list, the server hands out the replies in turn, one per request.
    m_server.Answer("/api/member/pathExists", replies);
    // One object for all steps, unlike the test above, because the code under test lives in it.
    AlbumApi api;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        RequestPathExist request;
        request.path = u"/a";
        ResponsePathExist reply;
        api.OnRequest(RequestKind::PathExist, &request, &reply);
        // A kept code does not decide the outcome: the page after the 301 fails by itself and the
        // last code only stays 11.
        EXPECT_EQ(reply.GetResult().code, step.lastCode == 0 ? 0 : -1);
        EXPECT_EQ(api.GetLastResultCode(), step.lastCode);
    }
}

TEST_F(AlbumApiTest, FolderListPagesUntilTheTotalIsCovered)
{
    // Reports 10000 files in total but lists one, so paging depends on totalCount and not on the
    // number of entries received.
    const char* page
        = R"({"resultcode":"000","resultvalue":{"folderPath":"/p","totalCount":10000,"list":[{"fileId":"f","fileName":"x.jpg"}]}})";
    m_server.Answer("/api/stoviaFolder/getList",
        std::vector<FakeReply> { { 200, page, {}, {} }, { 200, R"({"resultcode":"300"})", {}, {} } });
    RequestStoviaList request;
    request.folderPath = u"/p";
    ResponseStoviaList reply;
    // The second page fails, but the first succeeded.
    EXPECT_TRUE(Communicator::GetInstance()->Send(&request, &reply));
    const auto sent = m_server.Requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[0].body.find("startIndex=0"), std::string::npos);
    // With the default page size of 10000 the next start is 10000, which is not beyond the total
    // of 10000, so a second page is asked for.
    EXPECT_NE(sent[1].body.find("startIndex=10000"), std::string::npos);
    // The failed second page adds nothing and does not remove what the first one brought.
    EXPECT_EQ(reply.files.size(), 1u);

    m_server.Answer("/api/stoviaFolder/getList", FakeReply { 200, page, {}, {} });
    RequestStoviaList small;
    small.folderPath = u"/p";
    // One more than the total: the next start would be 10001, past 10000, so a single request is
    // enough.
    small.displayCount = 10001;
    ResponseStoviaList smallReply;
    EXPECT_TRUE(Communicator::GetInstance()->Send(&small, &smallReply));
    // The log still holds the two requests from above, so 3 means one new request.
    EXPECT_EQ(m_server.Requests().size(), 3u);
}

// The image id keeps its default; the failure has to come before any request is sent.
TEST_F(AlbumApiTest, EmptyImageIdFailsWithoutAnExchange)
{
    RequestImageIdToStoviaPath request;
    ResponseImageIdToStoviaPath reply;
    EXPECT_FALSE(Communicator::GetInstance()->Send(&request, &reply));
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(AlbumApiTest, APathWithoutAnExtensionIsAskedAsAFolder)
{
    struct Case {
        const char16_t* path;
        const char* body;
    };
    // The bodies show the rule: a path with a dot before its trailing dots is sent unchanged,
    // other paths get one closing slash, and a slash already there is not doubled. In /a.d/b the
    // dot belongs to a folder name but still counts.
    const Case cases[] = {
        { u"/a/b", "path=%2Fa%2Fb%2F" },
        { u"/a/b/", "path=%2Fa%2Fb%2F" },
        { u"/a/b.jpg", "path=%2Fa%2Fb.jpg" },
        { u"/a.d/b", "path=%2Fa.d%2Fb" }, // a dot anywhere before the end counts
        { u"/a/b.", "path=%2Fa%2Fb.%2F" }, // dots only at the end: no extension
        { u"...", "path=..." }, // only dots: left alone
        { u"", "path=" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        RequestPathExist request;
        request.path = c.path;
        ResponsePathExist reply;
        // The result is ignored, since only the body that was sent matters here.
        Communicator::GetInstance()->Send(&request, &reply);
        ASSERT_FALSE(m_server.Requests().empty());
        EXPECT_EQ(m_server.Requests().back().body, c.body);
    }
}

// Codes are positions in a list with gaps: 300 is at 10 and 312 at 22, so 301 is at 11, as the
// reply tests expect. Most cases are the first or last of a run, where a missing or extra entry
// would show. 103 and 313 lie just past a run and fall back to 39, the code that 999 also has.
TEST(AlbumResultCodes, EachTextHasItsPositionAndOthersAreUnknown)
{
    struct Case {
        const char* text;
        int code;
    };
    const Case cases[] = { { "000", 0 }, { "100", 1 }, { "102", 3 }, { "200", 4 }, { "205", 9 }, { "300", 10 },
        { "312", 22 }, { "400", 23 }, { "408", 31 }, { "500", 32 }, { "501", 33 }, { "700", 34 }, { "800", 35 },
        { "802", 37 }, { "998", 38 }, { "999", 39 }, { "103", 39 }, { "313", 39 }, { "", 39 }, { "00", 39 } };
    for (const Case& c : cases)
        EXPECT_EQ(AlbumResultCodeFromText(c.text), c.code) << c.text;
}

TEST_F(AlbumApiTest, CookiesAndUserIdGoOnlyToTheServiceDomain)
{
    RequestDataConfigInfo init;
    ResponseDataConfigInfo initReply;
    // Succeeds while the server is inside the domain, so there are a user id and cookies that
    // could be sent afterwards.
    ASSERT_TRUE(Communicator::GetInstance()->Send(&init, &initReply));

    SetServiceDomain("tessaly.com");
    RequestEventPossible request;
    ResponseEventPossible reply;
    ASSERT_TRUE(Communicator::GetInstance()->Send(&request, &reply));
    // The headers must be missing altogether, not sent empty; the request itself still goes out
    // and succeeds.
    EXPECT_FALSE(m_server.Requests().back().HasHeader("Cookie"));
    EXPECT_FALSE(m_server.Requests().back().HasHeader("userid"));

    struct Case {
        const char* host;
        bool allowed;
    };
    // The domain and its subdomains match in any letter case. The match has to start at a dot, so
    // eviltessaly.com fails, and it has to reach the end of the host, so tessaly.com.evil.org
    // fails.
    const Case hosts[] = { { "tessaly.com", true }, { "photo.tessaly.com", true }, { "PHOTO.Tessaly.COM", true },
        { "eviltessaly.com", false }, { "tessaly.com.evil.org", false }, { "", false }, { ".tessaly.com", false } };
    for (const Case& c : hosts) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(CloudSettings::IsServiceHost(c.host), c.allowed);
    }
}

// Starts from CloudTest, as each block below creates its own TLS server.
class AlbumTlsTest : public CloudTest { };

TEST_F(AlbumTlsTest, HttpsVerifiesTheServerCertificate)
{
    {
        // The positive half: without it, the refusal below could come from TLS not working at all.
        FakeAlbumServer server(LoopbackServer::TrustedTlsContext());
        server.AnswerAllKinds();
        SetAlbumBase(server.Base());
        // Makes sure the exchange really uses TLS; over plain http the certificate would not be
        // tested.
        ASSERT_EQ(server.Base().rfind("https://", 0), 0u);
        AlbumApi api;
        RequestEventPossible request;
        ResponseEventPossible reply;
        api.OnRequest(RequestKind::EventPossible, &request, &reply);
        EXPECT_EQ(reply.GetResult().code, 0);
        EXPECT_EQ(reply.possible, 1);
    }
    {
        // Same steps and same prepared replies; only the certificate differs, so it is what makes
        // the request fail.
        FakeAlbumServer server(LoopbackServer::UntrustedTlsContext());
        server.AnswerAllKinds();
        SetAlbumBase(server.Base());
        AlbumApi api;
        RequestEventPossible request;
        ResponseEventPossible reply;
        api.OnRequest(RequestKind::EventPossible, &request, &reply);
        EXPECT_EQ(reply.GetResult().code, -1);
        EXPECT_EQ(reply.possible, 0);
        // The connection has to end before the request is written, so the server logs nothing.
        EXPECT_TRUE(server.Requests().empty());
    }
}

} // namespace
