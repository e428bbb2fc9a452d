/*
 * Checks the cookie store from both sides: cookies that come with replies and go out with requests
 * to a loopback server, and cookies set and read directly through the API. The store is shared by
 * the whole process, not held by a session handle, so tests and table rows clear session cookies
 * between them by ending the browser session. Cookies with a lifetime are also kept in a file
 * under the test's own data directory.
 */
#include "LoopbackServer.h"
#include "TempEnv.h"
#include "WinInetTestUtil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

using namespace glimmora::test;

namespace {

class WinInetCookies : public TempEnvTest {
protected:
    // Runs before the members and the base class are torn down. Without it a session cookie of one
    // test could still be there in the next.
    ~WinInetCookies() override { InternetSetOptionW(nullptr, INTERNET_OPTION_END_BROWSER_SESSION, nullptr, 0); }

    InternetHandle m_session { InternetOpenW(u"cookie-test", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0) };

    std::string Fetch(const std::string& url, DWORD flags = 0)
    {
        std::u16string wide = Wide(url);
        InternetHandle request(InternetOpenUrlW(m_session.get(), wide.c_str(), nullptr, 0, flags, 0));
        // A plain EXPECT, since ASSERT can't be used in a function that returns a value. A failed
        // request therefore gives an empty body as well as a test failure.
        EXPECT_TRUE(request) << GetLastError();
        std::string body;
        if (request) {
            EXPECT_EQ(ReadAll(request.get(), body), 0u);
        }
        return body;
    }

    // Puts the error number in angle brackets when there is no cookie text, so that a single
    // string comparison covers both outcomes.
    static std::u16string Get(const char16_t* url, DWORD flags = 0)
    {
        char16_t buffer[512] = {};
        // Counted in characters, not bytes, as this call expects.
        DWORD size = 512;
        if (!InternetGetCookieExW(url, nullptr, buffer, &size, flags, nullptr))
            return u"<" + Wide(std::to_string(GetLastError())) + u">";
        return buffer;
    }

    std::filesystem::path CookieFile() const { return m_env.dataHome() / "Velora" / "Glimmora" / "cookies.db"; }
};

TEST_F(WinInetCookies, ReplyCookiesGoBackOnLaterRequests)
{
    // The third cookie is limited to /only/here and must not go to /page. HttpOnly on the second
    // hides it from plain API reads but not from requests.
    LoopbackServer server([](const ReceivedRequest& request, LoopbackConnection& connection) {
        if (request.target == "/login")
            connection.Send(LoopbackServer::Reply(200, "in",
                { { "Set-Cookie", "sid=abc; Path=/" }, { "Set-Cookie", "keep=1; Max-Age=3600; HttpOnly" },
                    { "Set-Cookie", "deep=2; Path=/only/here" } }));
        else
            connection.Send(LoopbackServer::Reply(200, "page"));
    });
    Fetch(server.Url("/login"));
    Fetch(server.Url("/page"));
    Fetch(server.Url("/page"), INTERNET_FLAG_NO_COOKIES);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_FALSE(requests[0].HasHeader("Cookie"));
    EXPECT_EQ(requests[1].Header("Cookie"), "sid=abc; keep=1");
    // The flag holds cookies back even though the store has two that match this address.
    EXPECT_FALSE(requests[2].HasHeader("Cookie"));
}

TEST_F(WinInetCookies, NoCookiesFlagKeepsReplyCookiesOut)
{
    LoopbackServer server([](const ReceivedRequest&, LoopbackConnection& connection) {
        connection.Send(LoopbackServer::Reply(200, "x", { { "Set-Cookie", "sid=abc" } }));
    });
    Fetch(server.Url("/"), INTERNET_FLAG_NO_COOKIES);
    std::u16string url = Wide(server.Url("/"));
    // The second half of the flag's meaning: a reply's cookie is not stored either, so a direct
    // read finds nothing.
    EXPECT_EQ(Get(url.c_str()), u"<" + Wide(std::to_string(ERROR_NO_MORE_ITEMS)) + u">");
}

TEST_F(WinInetCookies, PersistentCookiesOutliveTheSessionInAPrivateFile)
{
    const char16_t* url = u"http://portal.example.com/";
    ASSERT_TRUE(InternetSetCookieW(url, u"kept", u"1; expires=Fri, 01 Jan 2100 00:00:00 GMT"));
    // With no name given, the data itself holds "name=value". This cookie has no lifetime, so it
    // must go when the session ends, while the one dated 2100 stays.
    ASSERT_TRUE(InternetSetCookieW(url, nullptr, u"session=2"));
    EXPECT_EQ(Get(url), u"kept=1; session=2");

    struct stat info { };
    ASSERT_EQ(::stat(CookieFile().c_str(), &info), 0);
    // Read and write for the owner and nothing for others, as cookies may carry logins.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ASSERT_TRUE(InternetSetOptionW(nullptr, INTERNET_OPTION_END_BROWSER_SESSION, nullptr, 0));
    EXPECT_EQ(Get(url), u"kept=1");

    // Expiring a cookie removes it.
    ASSERT_TRUE(InternetSetCookieW(url, u"kept", u"gone; Max-Age=0"));
    EXPECT_EQ(Get(url), u"<" + Wide(std::to_string(ERROR_NO_MORE_ITEMS)) + u">");
}

TEST_F(WinInetCookies, GetCookieSizesAreInCharacters)
{
    const char16_t* url = u"http://a.example.com/x";
    ASSERT_TRUE(InternetSetCookieW(url, u"n", u"value"));
    DWORD size = 0;
    // Asking without a buffer succeeds and gives the size, unlike asking with a buffer that is too
    // small, which fails but reports the same size.
    ASSERT_TRUE(InternetGetCookieW(url, nullptr, nullptr, &size));
    EXPECT_EQ(size, 8u); // "n=value" and the terminator
    char16_t small[4] = {};
    size = 4;
    EXPECT_FALSE(InternetGetCookieW(url, nullptr, small, &size));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(size, 8u);
    // A failed call leaves no partial text behind.
    EXPECT_EQ(small[0], u'\0');
    char16_t exact[8] = {};
    size = 8;
    ASSERT_TRUE(InternetGetCookieW(url, u"n", exact, &size));
    EXPECT_EQ(std::u16string(exact), u"n=value");
    // The name selects among the address's cookies, so an unknown name finds nothing although "n"
    // is there.
    EXPECT_FALSE(InternetGetCookieW(url, u"other", exact, &size));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
}

TEST_F(WinInetCookies, CookiesReachOnlyTheAddressesTheyBelongTo)
{
    struct Case {
        const char* name;
        const char16_t* setAt;
        // The attributes limit where the cookie shows up. Without a domain it stays with the exact
        // host, whatever the letter case or port. Without a path it gets the directory of the
        // setting address: /dir/page gives /dir, which covers /dir/other but not /else.
        const char16_t* data;
        // A cookie for a foreign domain, for a bare top-level domain or from an address that is
        // not a web address is refused when it is set.
        BOOL accepted;
        const char16_t* askAt;
        DWORD flags;
        // True when reading at `askAt` gives exactly "a=1". An error text such as the one for no
        // cookies counts as not visible.
        bool visible;
    } cases[] = {
        { "domain cookie at a sibling", u"http://www.example.com/", u"a=1; domain=.example.com", TRUE,
            u"http://img.example.com/", 0, true },
        { "host cookie at a sibling", u"http://www.example.com/", u"a=1", TRUE, u"http://img.example.com/", 0, false },
        { "host cookie at its host", u"http://www.example.com/", u"a=1", TRUE, u"http://WWW.example.com:8080/z", 0,
            true },
        { "other site", u"http://www.example.com/", u"a=1; domain=other.com", FALSE, u"http://other.com/", 0, false },
        { "top-level domain", u"http://www.example.com/", u"a=1; domain=com", FALSE, u"http://x.com/", 0, false },
        { "path below", u"http://h.example/", u"a=1; path=/docs", TRUE, u"http://h.example/docs/x", 0, true },
        { "path lookalike", u"http://h.example/", u"a=1; path=/docs", TRUE, u"http://h.example/docsx", 0, false },
        { "path above", u"http://h.example/", u"a=1; path=/docs", TRUE, u"http://h.example/", 0, false },
        { "default path", u"http://h.example/dir/page", u"a=1", TRUE, u"http://h.example/dir/other", 0, true },
        { "default path elsewhere", u"http://h.example/dir/page", u"a=1", TRUE, u"http://h.example/else", 0, false },
        { "secure over https", u"https://s.example/", u"a=1; secure", TRUE, u"https://s.example/", 0, true },
        { "secure over http", u"https://s.example/", u"a=1; secure", TRUE, u"http://s.example/", 0, false },
        { "http-only hidden", u"http://h.example/", u"a=1; HttpOnly", TRUE, u"http://h.example/", 0, false },
        { "http-only asked for", u"http://h.example/", u"a=1; HttpOnly", TRUE, u"http://h.example/",
            INTERNET_COOKIE_HTTPONLY, true },
        { "expired at once", u"http://h.example/", u"a=1; expires=Thu, 01 Jan 1970 00:00:01 GMT", TRUE,
            u"http://h.example/", 0, false },
        { "not a web address", u"file:///tmp/x", u"a=1", FALSE, u"http://tmp/", 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Many rows set the same cookie on the same host, so one left over from an earlier row
        // would make a later "not visible" row fail.
        InternetSetOptionW(nullptr, INTERNET_OPTION_END_BROWSER_SESSION, nullptr, 0);
        EXPECT_EQ(InternetSetCookieW(c.setAt, nullptr, c.data), c.accepted);
        EXPECT_EQ(Get(c.askAt, c.flags) == u"a=1", c.visible)
            << std::string(Get(c.askAt, c.flags).begin(), Get(c.askAt, c.flags).end());
    }
}

} // namespace
