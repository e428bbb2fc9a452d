/*
 * Drives the portal login, its logout and the related page queries against local fake servers and
 * checks both the results and the exact requests that went out. A login first fetches a page of
 * encryption keys, then posts a form with the credentials encrypted; the number at the start of
 * the form's reply becomes the result, and its headers supply cookies, a redirect chain or a
 * second step. Answers are scripted per path and must be in place before the call that needs them.
 * The servers' addresses are read from settings, so a test that puts up another server has to
 * write its address before the next login.
 */
#include "PortalFixture.h"

#include "account/AccountSettings.h"
#include "account/CLoginProtocol.h"
#include "account/PortalQueries.h"
#include "account/SimpleHttp.h"

#include "LoopbackServer.h"

#include <gtest/gtest.h>

using namespace glimmora::test;
using account::CLoginProtocol;

namespace {

// Fills in the two answers a login needs, the keys page and the form. A FakeReply is written as
// status, body, headers and, last, a raw reply text that a few tests use to send the bytes of an
// answer themselves.
class LoginProtocolTest : public PortalTest {
protected:
    void AnswerKeys() { m_id->Answer(CLoginProtocol::kKeysPath, FakeReply { 200, KeysPage(), {}, {} }); }
    void AnswerForm(FakeReply reply) { m_id->Answer(CLoginProtocol::kLoginPath, std::move(reply)); }
    // Compares the whole target, so the keys request that comes before each form is not counted. A
    // result of zero therefore shows that the login stopped before any credentials were posted.
    std::vector<ReceivedRequest> FormRequests() const
    {
        std::vector<ReceivedRequest> out;
        for (const auto& r : m_id->Requests())
            if (r.target == CLoginProtocol::kLoginPath)
                out.push_back(r);
        return out;
    }
    // One line per request in order of arrival, query included, so a single comparison checks the
    // pages asked, their order and that nothing further was asked.
    static std::string Targets(const FakeAlbumServer& server)
    {
        std::string out;
        for (const auto& r : server.Requests())
            out += r.method + " " + r.target + "\n";
        return out;
    }
};

TEST_F(LoginProtocolTest, EmptyIdOrPasswordSendsNothing)
{
    CLoginProtocol protocol;
    EXPECT_EQ(protocol.Login("kim", "", "", ""), -1);
    EXPECT_EQ(protocol.Login("", "pw", "", ""), -1);
    EXPECT_TRUE(m_id->Requests().empty());
    // A refusal for missing input is told by the result -1 alone; the error text stays empty,
    // unlike the failures after the keys request, which leave a letter or a status.
    EXPECT_EQ(protocol.GetLastErrorText(), "");
}

// The page is four fields split by commas, the third being the modulus and the fourth the
// exponent. The cases separate a page that could not be had (-2, "a"), a wrong number of fields
// (-2, "b") and a modulus that is not a number (-3, "d").
TEST_F(LoginProtocolTest, KeysPageMustHoldFourFields)
{
    const std::string good = KeysPage();
    const auto parts = [&] {
        std::vector<std::string> out;
        size_t start = 0;
        // Each round cuts off the piece before the next comma; the text after the last comma has
        // no comma behind it and is added once the loop ends. Three commas thus give four parts.
        for (size_t comma; (comma = good.find(',', start)) != std::string::npos; start = comma + 1)
            out.push_back(good.substr(start, comma - start));
        out.push_back(good.substr(start));
        return out;
    }();
    // The expected number of form requests is part of each case because a login that fails on its
    // keys must not go on to post anything.
    struct Case {
        const char* name;
        FakeReply keys;
        int code;
        const char* error;
        size_t formRequests;
    };
    // Empty pieces do not count as fields: the fourth case has four commas and five pieces, one of
    // them empty, and still signs in with 11. The stray "g" checks that the modulus is read to its
    // end, since a parser that stopped at the first bad character would accept the digits before
    // it.
    const Case cases[] = {
        { "three fields", { 200, parts[0] + "," + parts[1] + "," + parts[2], {}, {} }, -2, "b", 0 },
        { "five fields", { 200, good + ",x", {}, {} }, -2, "b", 0 },
        { "page missing", { 404, good, {}, {} }, -2, "a", 0 },
        { "empty piece skipped", { 200, parts[0] + ",," + parts[1] + "," + parts[2] + "," + parts[3], {}, {} }, 11, "", 1 },
        { "modulus not hexadecimal", { 200, parts[0] + "," + parts[1] + ",xyz," + parts[3], {}, {} },
            -3, "d", 0 },
        { "modulus with a stray letter", { 200, parts[0] + "," + parts[1] + "," + parts[2] + "g," + parts[3], {}, {} },
            -3, "d", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server per case starts with an empty request list, which keeps the form count to
        // this case. Its address differs from the old one, so the setting has to be written again
        // before the login.
        m_id = std::make_unique<FakeAlbumServer>(LoopbackServer::TrustedTlsContext());
        WriteSetting(account::settings::kIdServiceValue, m_id->Base());
        m_id->Answer(CLoginProtocol::kKeysPath, c.keys);
        // The form is answered in the failing cases too, so a count of zero can only come from the
        // login not asking.
        AnswerForm(FakeReply { 200, "11", {}, {} });
        CLoginProtocol protocol;
        EXPECT_EQ(protocol.Login("kim", "pw", "", ""), c.code);
        EXPECT_EQ(protocol.GetLastErrorText(), c.error);
        EXPECT_EQ(FormRequests().size(), c.formRequests);
    }
}

TEST_F(LoginProtocolTest, FormGoesAsAnEncodedPostBodyWithTheCredentialsEncrypted)
{
    AnswerKeys();
    AnswerForm(FakeReply { 200, "14",
        { { "Captcha", m_id->Base() + "/captcha/img?k=1" }, { "Redirect_url", m_id->Base() + "/second?key=K1&x=" } }, {} });
    CLoginProtocol protocol;
    // The characters are those with a meaning in a form body, plus three UTF-8 bytes for one
    // letter. Together they make 10 bytes, which is the length byte expected in the decrypted text
    // below.
    const std::string password = "p&w=d %\xED\x95\x9C"; // '&', '=', blank, '%' and a Korean letter
    EXPECT_EQ(protocol.Login("kim", password, "a&b", "tok/1"), 14);

    const auto requests = m_id->Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The keys request is a bare GET: it carries no User-Agent, while the form request further
    // down does.
    EXPECT_EQ(FakeAlbumServer::WireBytes(requests[0]),
        "GET /login/ext/keys.tessaly HTTP/1.1\r\nAccept: */*\r\nConnection: Close\r\nHost: " + m_id->Host() + "\r\n\r\n");

    const ReceivedRequest& form = requests[1];
    const std::string encrypted = Field(form.body, "encpw");
    // 1024 bits are 128 bytes, and two hexadecimal digits for each byte make 256 characters.
    ASSERT_EQ(encrypted.size(), 256u) << "1024-bit cipher text in hexadecimal";
    EXPECT_EQ(encrypted.find_first_not_of("0123456789ABCDEF"), std::string::npos) << "upper-case hexadecimal";
    // The plain text is three pieces, each led by one byte with its length: 4 for the key text, 3
    // for the id, 10 for the password, 20 bytes in all. The password goes in raw; the form's
    // percent encoding is not applied inside the encryption.
    EXPECT_EQ(Decrypt(encrypted), std::string("\x04otk1\x03kim\x0Ap&w=d %\xED\x95\x9C", 1 + 4 + 1 + 3 + 1 + 10));
    std::string body = form.body;
    // The cipher text changes with every run, so it is swapped for a fixed mark before the rest of
    // the body is compared.
    body.replace(body.find(encrypted), encrypted.size(), "<enc>");
    // Fields stand in alphabetical order with their values percent-encoded: the third Login
    // argument arrives as "ca", where "a&b" becomes "a%26b", and the fourth as "auto". "encnm" is
    // the name taken from the keys page.
    EXPECT_EQ(body, "auto=tok%2F1&ca=a%26b&encnm=kn7&encpw=<enc>&svc=glimmora&svctype=512&version=1.0");
    ReceivedRequest head = form;
    // Without its body the request gives only its head, while the expected Content-Length still
    // comes from the full body.
    head.body.clear();
    EXPECT_EQ(FakeAlbumServer::WireBytes(head),
        "POST /qidlogin.login HTTP/1.1\r\nUser-Agent: VeloraGlimmora\r\nAccept: */*\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
            + std::to_string(form.body.size()) + "\r\nConnection: Close\r\nHost: " + m_id->Host() + "\r\n\r\n");

    EXPECT_EQ(protocol.GetCaptchaUrl(), m_id->Base() + "/captcha/img?k=1");
    // The value ends at the next "&", so the "x=" behind it is not part of the key.
    EXPECT_EQ(protocol.ExtractKeyParam(), "K1");
}

TEST_F(LoginProtocolTest, PaddingDiffersBetweenTwoEncryptionsOfTheSameText)
{
    std::string modulus, exponent;
    const std::string keys = KeysPage();
    // This is the position of the second comma. The modulus lies between it and the last comma,
    // the exponent behind the last one.
    const size_t a = keys.find(',', keys.find(',') + 1);
    modulus = keys.substr(a + 1, keys.rfind(',') - a - 1);
    exponent = keys.substr(keys.rfind(',') + 1);
    const std::string first = CLoginProtocol::RsaEncryptLoginText("k", "id", "pw", modulus, exponent);
    const std::string second = CLoginProtocol::RsaEncryptLoginText("k", "id", "pw", modulus, exponent);
    ASSERT_FALSE(first.empty());
    // Random padding makes the two cipher texts differ although their plain text is equal. A test
    // that compared cipher text directly would fail on nearly every run, which is why the others
    // decrypt first.
    EXPECT_NE(first, second);
    EXPECT_EQ(Decrypt(first), Decrypt(second));
    // The length in front of each piece is a single byte, so a 300-byte piece is marked with 300 %
    // 256 = 44.
    EXPECT_EQ(CLoginProtocol::LoginPlainText(std::string(300, 'k'), "", "").substr(0, 1), std::string(1, char(300 % 256)));
    // The pieces with their length bytes come to 2 + 3 + 201 = 206 bytes, above the 128 bytes of
    // the modulus. The result is then an empty string and not a shortened cipher text.
    EXPECT_EQ(CLoginProtocol::RsaEncryptLoginText("k", "id", std::string(200, 'p'), modulus, exponent), "")
        << "more than the key holds";
}

TEST_F(LoginProtocolTest, SignedInFollowsTheChainToTheFinalizePageAndKeepsTheFormsCookies)
{
    AnswerKeys();
    // Of the three cookies only those whose name begins with "qid", in either case, are kept, and
    // their attributes are cut off. The reply's "11 ok" also shows that text after the number does
    // no harm.
    AnswerForm(FakeReply { 200, "11 ok",
        { { "Set-Cookie", "qid_a=1; Path=/; Secure; HttpOnly" }, { "Set-Cookie", "other=2" },
            { "Set-Cookie", "QIDb=3" }, { "Location", m_static->Base() + "/sso/step1" } },
        {} });
    // The Location has no host here and is resolved against the static server that sent it.
    m_static->Answer("/sso/step1", FakeReply { 302, "", { { "Location", "/login/sso/finalize.tessaly?r=1" } }, {} });
    // The finalize page points further on, yet "/after" is missing from the expected requests:
    // reaching this page ends the chain whatever it answers.
    m_static->Answer("/login/sso/finalize.tessaly", FakeReply { 302, "", { { "Location", "/after" } }, {} });
    CLoginProtocol protocol;
    EXPECT_EQ(protocol.Login("kim", "pw", "", ""), 11);
    EXPECT_EQ(protocol.GetCookie(), "qid_a=1; QIDb=3");
    EXPECT_EQ(Targets(*m_static), "GET /sso/step1\nGET /login/sso/finalize.tessaly?r=1\n");
    for (const auto& r : m_static->Requests())
        EXPECT_FALSE(r.HasHeader("Cookie")) << "the chain carries no cookie";
}

// What the login reads of a reply: header values without their blanks, the last of a repeated
// name, the cookies of a redirect too, and a body that came in pieces, joined in order.
TEST_F(LoginProtocolTest, ReplyHeadersCookiesAndBodyAreReadWhole)
{
    // The raw reply gives full control over blanks, repeated names and upper and lower case, which
    // the header list of an ordinary FakeReply might not pass on unchanged.
    m_id->Answer("/moved", FakeReply { 0, "", {},
        "HTTP/1.1 302 Found\r\nRedirect_url:   /next?key=K  \r\nX-Twice: one\r\nx-twice: two\r\n"
        "Set-Cookie: qid_z=9; Path=/\r\nSet-Cookie: other=1\r\nContent-Length: 0\r\n\r\n" });
    account::SimpleHttp moved(CLoginProtocol::kUserAgent);
    // A redirect makes Request return false, as a status other than success does, but status,
    // headers and cookies stay readable. The login chain depends on that to find its next address.
    EXPECT_FALSE(moved.Request(m_id->Base() + "/moved"));
    EXPECT_EQ(moved.GetStatus(), 302);
    EXPECT_EQ(moved.GetHeader("Redirect_url"), "/next?key=K");
    EXPECT_EQ(moved.GetHeader("X-TWICE"), "two");
    EXPECT_EQ(moved.GetHeader("Location"), "");
    EXPECT_EQ(moved.GetCookies(), "qid_z=9");

    // The chunks hold 3 and 2 bytes, "11 " and "ok", and join to "11 ok"; the chunk lengths must
    // not turn up in the body, or they would be read as the reply's number.
    m_id->Answer("/pieces", FakeReply { 0, "", {},
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\n11 \r\n2\r\nok\r\n0\r\n\r\n" });
    account::SimpleHttp pieces(CLoginProtocol::kUserAgent);
    EXPECT_TRUE(pieces.Request(m_id->Base() + "/pieces"));
    EXPECT_EQ(pieces.GetBody(), "11 ok");
    EXPECT_EQ(pieces.GetCookies(), "");
}

TEST_F(LoginProtocolTest, RedirectChainIsBoundedAndStaysOnThePortal)
{
    // This server has a certificate the client accepts, so what keeps it from being asked is the
    // check of its address and not a failed handshake.
    FakeAlbumServer elsewhere(LoopbackServer::TrustedTlsContext());
    FakeAlbumServer plain;
    struct Case {
        const char* name;
        std::string location;
        size_t staticRequests;
    };
    // A page that redirects to itself is asked 10 times and then given up. The other cases leave
    // the static server unasked, as a next address on another host, without TLS or on another port
    // is dropped before any connection.
    const Case cases[] = {
        { "a loop ends after the limit", m_static->Base() + "/loop", size_t(10) },
        { "another host is not asked", elsewhere.Base() + "/sso", 0 },
        { "plain http is not asked", plain.Base() + "/sso", 0 },
        { "another port of the static host", "https://127.0.0.1:1/sso", 0 },
    };
    m_static->Answer("/loop", FakeReply { 302, "", { { "Location", "/loop" } }, {} });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_static = std::make_unique<FakeAlbumServer>(LoopbackServer::TrustedTlsContext());
        WriteSetting(account::settings::kIdStaticValue, m_static->Base());
        m_static->Answer("/loop", FakeReply { 302, "", { { "Location", "/loop" } }, {} });
        // The loop case was written with the address of the first static server, which has just
        // been replaced, so the address is built anew from the current one.
        std::string location = c.location;
        if (location.find("/loop") != std::string::npos)
            location = m_static->Base() + "/loop";
        AnswerKeys();
        AnswerForm(FakeReply { 200, "11", { { "Location", location } }, {} });
        CLoginProtocol protocol;
        // The form has already decided the login, so a chain that is cut off or refused does not
        // change the result 11.
        EXPECT_EQ(protocol.Login("kim", "pw", "", ""), 11);
        EXPECT_EQ(m_static->Requests().size(), c.staticRequests);
    }
    EXPECT_TRUE(elsewhere.Requests().empty());
    EXPECT_TRUE(plain.Requests().empty());
}

// When the form request itself fails, Login gives 0 and the error text joins the status and the
// body's leading number: 500 with "57 broken" gives "500-57", and an empty body counts as 0.
TEST_F(LoginProtocolTest, FailedFormRequestsGiveZeroAndStatusText)
{
    struct Case {
        const char* name;
        FakeReply reply;
        std::string error;
    };
    // The cut-short reply promises 50 bytes and brings 2. It ends with the status -4 and the
    // number 0, so the "11" that did arrive is not taken for a successful login.
    const Case cases[] = {
        { "redirect status, empty body", { 302, "", { { "Location", "/x" } }, {} }, "302-0" },
        { "server error with a number", { 500, "57 broken", {}, {} }, "500-57" },
        { "cut short", { 0, "", {}, "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n11" }, "-4-0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerKeys();
        AnswerForm(c.reply);
        CLoginProtocol protocol;
        EXPECT_EQ(protocol.Login("kim", "pw", "", ""), 0);
        EXPECT_EQ(protocol.GetLastErrorText(), c.error);
    }
}

TEST_F(LoginProtocolTest, OnlyVerifiedTlsIsSpokenTo)
{
    struct Case {
        const char* name;
        Poco::Net::Context::Ptr tls;
        bool https;
    };
    // A null context makes the fake server speak plain HTTP.
    const Case cases[] = {
        { "certificate nobody trusts", LoopbackServer::UntrustedTlsContext(), true },
        { "plain http", nullptr, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAlbumServer server(c.tls);
        server.Answer(CLoginProtocol::kKeysPath, FakeReply { 200, KeysPage(), {}, {} });
        WriteSetting(account::settings::kIdServiceValue, server.Base());
        CLoginProtocol protocol;
        // Both cases fail at the keys page with the same -2 and "a" as a missing page, so the
        // caller gets no separate result for a bad certificate.
        EXPECT_EQ(protocol.Login("kim", "pw", "", ""), -2);
        EXPECT_EQ(protocol.GetLastErrorText(), "a");
        if (!c.https) {
            EXPECT_TRUE(server.Requests().empty()) << "nothing goes out in the clear";
        }
    }
}

// A line break in any header text could add headers of its own: such a request is refused
// before anything is sent.
TEST_F(LoginProtocolTest, HeaderTextWithALineBreakIsNeverSent)
{
    m_id->Answer("/page", FakeReply { 200, "ok", {}, {} });
    struct Case {
        const char* name;
        std::string agent, cookie, headerName, headerValue;
        int status;
    };
    const Case cases[] = {
        { "clean", "agent", "qid=1", "Referer", "client://r", 200 },
        { "in the agent", "agent\r\nX: 1", "qid=1", "Referer", "client://r", account::SimpleHttp::kRefused },
        { "in the cookie", "agent", "qid=1\nX: 1", "Referer", "client://r", account::SimpleHttp::kRefused },
        { "in a header's name", "agent", "qid=1", "Referer\r\nX", "client://r", account::SimpleHttp::kRefused },
        { "in a header's value", "agent", "qid=1", "Referer", "client://r\rX: 1", account::SimpleHttp::kRefused },
    };
    // The server is shared by the cases and its request list grows, so the expected length is
    // carried along: it rises to 1 with the clean case, which comes first, and must stay there.
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        account::SimpleHttp http(c.agent);
        http.SetCookie(c.cookie);
        http.SetHeader(c.headerName, c.headerValue);
        // The cases use CR LF, a lone LF and a lone CR, as each of them counts as a line break. A
        // refused request returns false and has kRefused as its status in place of one from a
        // server.
        EXPECT_EQ(http.Request(m_id->Base() + "/page"), c.status == 200);
        EXPECT_EQ(http.GetStatus(), c.status);
        if (c.status == 200) {
            EXPECT_EQ(http.GetBody(), "ok");
            ++sent;
        }
        EXPECT_EQ(m_id->Requests().size(), sent);
    }
}

TEST_F(LoginProtocolTest, OneTimePasswordStepKeepsTheApproval)
{
    CLoginProtocol protocol;
    // No login has supplied the address of a second step yet, so there is nothing to continue and
    // the answer is -4.
    EXPECT_EQ(protocol.ContinueLogin("123456", false), -4);

    AnswerKeys();
    AnswerForm(FakeReply { 200, "35", { { "Redirect_url", "/second?key=K%2B1&otp=" } }, {} });
    m_id->Answer("/second", FakeReply { 200, "11", { { "Auto", "keep-me" }, { "Set-Cookie", "qid_s=9" } }, {} });
    EXPECT_EQ(protocol.Login("kim", "pw", "", ""), 35);
    // The key is handed out as it stands in the address, still encoded. The address built from it
    // encodes it once more, which turns "%2B" into "%252B".
    EXPECT_EQ(protocol.ExtractKeyParam(), "K%2B1");
    EXPECT_EQ(protocol.OtherAuthenticationUrl(), m_id->Base() + "/login/ext/extsecondAuth.tessaly?key=K%252B1");
    // An empty one-time password gives -4 as well, and the step remains open: the next call, with
    // a password, succeeds.
    EXPECT_EQ(protocol.ContinueLogin("", true), -4);

    EXPECT_EQ(protocol.ContinueLogin("12 &34", true), 11);
    const auto requests = m_id->Requests();
    // The password is encoded and appended to an address that already ends in "otp=", and the true
    // argument adds "auto=init". The request must be the last one recorded, as the keys and form
    // requests stand before it.
    EXPECT_EQ(FakeAlbumServer::WireBytes(requests.back()),
        "GET /second?key=K%2B1&otp=12%20%2634&auto=init HTTP/1.1\r\nUser-Agent: VeloraGlimmora\r\nAccept: */*\r\n"
        "Connection: Close\r\nHost: "
            + m_id->Host() + "\r\n\r\n");
    // Token and cookie come from the reply to the second step, not from the form's reply, so they
    // are to be read after ContinueLogin has succeeded.
    EXPECT_EQ(protocol.GetAutoToken(), "keep-me");
    EXPECT_EQ(protocol.GetCookie(), "qid_s=9");
}

TEST_F(LoginProtocolTest, SecondStepAndCaptchaAddressesMustBeTheServices)
{
    AnswerKeys();
    // Both addresses come from reply headers and are checked against the ID service. The captcha
    // lies on the static host, which belongs to the portal, and is still dropped.
    AnswerForm(FakeReply { 200, "35",
        { { "Redirect_url", "https://evil.invalid/second?otp=" }, { "Captcha", m_static->Base() + "/c.png" } }, {} });
    CLoginProtocol protocol;
    EXPECT_EQ(protocol.Login("kim", "pw", "", ""), 35);
    EXPECT_EQ(protocol.GetCaptchaUrl(), "") << "a captcha only from the ID service";
    // The login itself still reports 35, but with the foreign address discarded the one-time
    // password has nowhere to go and is not sent.
    EXPECT_EQ(protocol.ContinueLogin("123456", false), -4);
    EXPECT_EQ(protocol.ExtractKeyParam(), "");
}

TEST_F(LoginProtocolTest, KeyParameterIsTheWholeName)
{
    AnswerKeys();
    // "otpkey=A" stands first on purpose: a plain search for "key=" would find the end of that
    // name and return A.
    AnswerForm(FakeReply { 200, "35", { { "Redirect_url", "/second?otpkey=A&key=B&c=1" } }, {} });
    CLoginProtocol protocol;
    ASSERT_EQ(protocol.Login("kim", "pw", "", ""), 35);
    EXPECT_EQ(protocol.ExtractKeyParam(), "B");
}

TEST_F(LoginProtocolTest, LogoutCompletesWhateverTheServiceDoes)
{
    m_id->Answer(CLoginProtocol::kLogoutPath, FakeReply { 302, "", { { "Location", m_static->Base() + "/login/sso/finalize.tessaly" } }, {} });
    CLoginProtocol protocol;
    // Logout follows the service's redirect to the finalize page as a login does. Its result does
    // not depend on the outcome, so it is 1 even when the connection fails.
    EXPECT_EQ(protocol.Logout(), 1);
    EXPECT_EQ(Targets(*m_id), "GET /qidlogin.logout\n");
    EXPECT_EQ(Targets(*m_static), "GET /login/sso/finalize.tessaly\n");

    WriteSetting(account::settings::kIdServiceValue, "https://127.0.0.1:1");
    EXPECT_EQ(protocol.Logout(), 1) << "service unreachable";
}

TEST_F(LoginProtocolTest, UserIdReplyTable)
{
    struct Case {
        const char* name;
        FakeReply reply;
        bool ok;
        const char* id;
    };
    // Two limits apply, one to the raw reply and one to the trimmed id. 14 letters, 4 line-end
    // bytes and 3 blanks are 21 bytes and pass; one more blank makes 22 and fails, though the id
    // would be the same. Without blanks, 15 letters exceed the 14 an id may have.
    const Case cases[] = {
        { "plain id", { 200, "kim", {}, {} }, true, "kim" },
        { "blanks and line end removed", { 200, " ab\r\n", {}, {} }, true, "ab" },
        { "21 bytes", { 200, "abcdefghijklmn\r\n\r\n   ", {}, {} }, true, "abcdefghijklmn" },
        { "22 bytes", { 200, "abcdefghijklmn\r\n\r\n    ", {}, {} }, false, "" },
        { "15 characters", { 200, "abcdefghijklmno", {}, {} }, false, "" },
        { "empty reply", { 200, "", {}, {} }, false, "" },
        { "blanks only", { 200, " \r\n", {}, {} }, false, "" },
        { "error status", { 500, "kim", {}, {} }, false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_toolbar->Answer(account::kUserIdPath, c.reply);
        // The old value shows that a failed query empties the id, so a caller cannot go on with a
        // stale one.
        std::string id = "old";
        EXPECT_EQ(account::QueryPortalUserId("qid_a=1; qid_b=2", id), c.ok);
        EXPECT_EQ(id, c.id);
    }
    // The server keeps each case's request, so the last one stands for all: the cookie text goes
    // out unchanged as one Cookie header.
    const auto sent = m_toolbar->Requests().back();
    EXPECT_EQ(FakeAlbumServer::WireBytes(sent),
        "GET /app/getVeloraId.jsp HTTP/1.1\r\nUser-Agent: VeloraGlimmora\r\nAccept: */*\r\nCookie: qid_a=1; qid_b=2\r\n"
        "Connection: Close\r\nHost: "
            + m_toolbar->Host() + "\r\n\r\n");
    std::string id;
    EXPECT_FALSE(account::QueryPortalUserId("qid=1\r\nX-Evil: 1", id)) << "a cookie never splits a header";
}

TEST_F(LoginProtocolTest, CaptchaComesOnlyFromTheIdServiceAndIsCapped)
{
    m_id->Answer("/c.png", FakeReply { 200, "PNGDATA", {}, {} });
    // One byte above the cap fails as a whole: the caller gets no picture, not one cut to size.
    m_id->Answer("/big.png", FakeReply { 200, std::string(account::kMaxCaptchaBytes + 1, 'x'), {}, {} });
    m_id->Answer("/edge.png", FakeReply { 200, std::string(account::kMaxCaptchaBytes, 'y'), {}, {} });
    // The static host would serve the same picture, so its empty request list at the end shows
    // that the address was refused before any request.
    m_static->Answer("/c.png", FakeReply { 200, "PNGDATA", {}, {} });
    struct Case {
        const char* name;
        std::string url;
        bool ok;
        size_t size;
    };
    const Case cases[] = {
        { "from the service", m_id->Base() + "/c.png", true, 7 },
        { "at the cap", m_id->Base() + "/edge.png", true, account::kMaxCaptchaBytes },
        { "over the cap", m_id->Base() + "/big.png", false, 0 },
        { "another portal host", m_static->Base() + "/c.png", false, 0 },
        { "plain http", "http://127.0.0.1:" + std::to_string(m_id->Host().size()) + "/c.png", false, 0 },
        { "missing", m_id->Base() + "/none.png", false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The three bytes put in beforehand must be gone after a failure, where the expected size
        // is 0.
        std::string bytes = "old";
        EXPECT_EQ(account::FetchCaptchaPicture(c.url, bytes), c.ok);
        EXPECT_EQ(bytes.size(), c.size);
    }
    EXPECT_TRUE(m_static->Requests().empty());
}

TEST_F(LoginProtocolTest, PortalAddressesAreExactOriginsOrTheDomain)
{
    // The mixed case shows that the configured domain is compared without regard to case, as the
    // host in the address is.
    WriteSetting(account::settings::kPortalDomainValue, "Portal.Invalid");
    struct Case {
        std::string url;
        bool portal, idService;
    };
    // An address passes as an exact origin of a configured server or by its host, which must be
    // the domain or end in a dot and the domain; "evilportal" lacks the dot. By the domain, only
    // https without a port or user part passes. Only the ID service's own origin passes the second
    // check.
    const Case cases[] = {
        { m_id->Base() + "/x", true, true },
        { m_static->Base() + "/x", true, false },
        { "https://nid.portal.invalid/x", true, false },
        { "https://portal.invalid/", true, false },
        { "https://NID.PORTAL.INVALID/", true, false },
        { "https://evilportal.invalid/", false, false },
        { "https://portal.invalid.evil.example/", false, false },
        { "http://nid.portal.invalid/", false, false },
        { "https://nid.portal.invalid:8443/", false, false },
        { "https://user@nid.portal.invalid/", false, false },
        { "https://127.0.0.1:1/", false, false },
        { "not an address", false, false },
        { "", false, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(account::settings::IsPortalUrl(c.url), c.portal) << c.url;
        EXPECT_EQ(account::settings::IsIdServiceUrl(c.url), c.idService) << c.url;
    }
}

TEST(SimpleHttpText, QueryUrlAndNumbers)
{
    struct UrlCase {
        const char* url;
        account::FormParamMap query;
        const char* expected;
    };
    // Adding a query drops the slash at the end of the path, continues an existing query with "&"
    // and uses a "?" already there. A parameter without a name is skipped; as nothing is left to
    // add then, the last address keeps its slash.
    const UrlCase urls[] = {
        { "https://h/p/", { { "b", "" }, { "a", "1" } }, "https://h/p?a=1&b=" },
        { "https://h/p?x=1", { { "y", "a b" } }, "https://h/p?x=1&y=a%20b" },
        { "https://h/p?", { { "y", "2" } }, "https://h/p?y=2" },
        { "https://h/p/", { { "", "skipped" } }, "https://h/p/" },
    };
    for (const UrlCase& c : urls)
        EXPECT_EQ(account::SimpleHttp::BuildQueryUrl(c.url, c.query), c.expected) << c.url;

    struct NumberCase {
        const char* body;
        int number;
    };
    // Blanks before the number and text behind it are ignored. No number at all gives 0, which a
    // caller cannot tell from a real 0.
    const NumberCase numbers[] = { { "11", 11 }, { " 35\n", 35 }, { "14abc", 14 }, { "abc", 0 }, { "", 0 },
        { "-7", -7 } };
    for (const NumberCase& c : numbers)
        EXPECT_EQ(account::LeadingNumber(c.body), c.number) << c.body;
}

} // namespace

namespace {

// The chain ends at the finalize page only: a page of the same length or with a query at the
// same place, or the page's name with more after it, is followed on. The name counts in any case.
TEST_F(LoginProtocolTest, OnlyTheFinalizePageItselfEndsTheChain)
{
    AnswerKeys();
    AnswerForm(FakeReply { 200, "11", { { "Set-Cookie", "qid_a=1" }, { "Location", m_static->Base() + "/sso/step1" } }, {} });
    // Each page leads to the next near miss: one letter changed, then one changed with a query,
    // then the name with an ending. The five requests stay below the chain's limit of 10, so the
    // end after the last one is due to the page's name.
    m_static->Answer("/sso/step1", FakeReply { 302, "", { { "Location", "/login/sso/finalise.tessaly" } }, {} });
    m_static->Answer("/login/sso/finalise.tessaly", FakeReply { 302, "", { { "Location", "/login/sso/finalizX.tessaly?r=1" } }, {} });
    m_static->Answer("/login/sso/finalizX.tessaly", FakeReply { 302, "", { { "Location", "/login/sso/finalize.tessaly.old" } }, {} });
    m_static->Answer("/login/sso/finalize.tessaly.old", FakeReply { 302, "", { { "Location", "/Login/SSO/Finalize.TESSALY" } }, {} });
    m_static->Answer("/Login/SSO/Finalize.TESSALY", FakeReply { 302, "", { { "Location", "/after" } }, {} });
    CLoginProtocol protocol;
    EXPECT_EQ(protocol.Login("kim", "pw", "", ""), 11);
    EXPECT_EQ(Targets(*m_static),
        "GET /sso/step1\nGET /login/sso/finalise.tessaly\nGET /login/sso/finalizX.tessaly?r=1\n"
        "GET /login/sso/finalize.tessaly.old\nGET /Login/SSO/Finalize.TESSALY\n");
}

} // namespace
