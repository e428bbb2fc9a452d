/*
 * Checks how an address is split into its parts and which proxy, if any, a request to it goes
 * through. The choice follows the session's access type: the environment's proxy variables, a list
 * of the session's own, or a direct line. Since the environment belongs to the whole process, the
 * fixture empties the proxy variables before each test and puts them back afterwards.
 */
#include "ProxyChoice.h"

#include "TempEnv.h"
#include "wininet.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class ProxyChoice : public glimmora::test::TempEnvTest {
protected:
    ProxyChoice()
    {
        // Both spellings of each variable are cleared, or a setting of the machine running the
        // tests could decide a case.
        for (const char* name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY" })
            Save(name);
    }
    ~ProxyChoice() override
    {
        for (auto& [name, had, value] : m_saved) {
            // `had` keeps a variable that was set but empty apart from one that was not set at
            // all.
            if (had)
                ::setenv(name, value.c_str(), 1);
            else
                ::unsetenv(name);
        }
    }

private:
    void Save(const char* name)
    {
        const char* value = std::getenv(name);
        // The value is copied before the variable is removed, because the pointer from getenv need
        // not stay valid after that. The name is kept as a pointer, which holds for the string
        // literals passed in.
        m_saved.push_back({ name, value != nullptr, value ? value : "" });
        ::unsetenv(name);
    }
    struct Saved {
        const char* name;
        bool had;
        std::string value;
    };
    std::vector<Saved> m_saved;
};

TEST_F(ProxyChoice, FollowsTheEnvironmentOrTheSessionsList)
{
    ::setenv("http_proxy", "http://user:pw@proxy.lan:3128/", 1);
    ::setenv("HTTPS_PROXY", "secure.lan:8443", 1);
    ::setenv("no_proxy", "direct.example, .inside.example", 1);
    struct Case {
        const char* name;
        DWORD access;
        const char* list;
        const char* bypass;
        const char* url;
        const char* proxy; // "host:port", "" for direct
    } cases[] = {
        { "environment, http", INTERNET_OPEN_TYPE_PRECONFIG, "", "", "http://portal.example/", "proxy.lan:3128" },
        { "environment, https", INTERNET_OPEN_TYPE_PRECONFIG, "", "", "https://portal.example/", "secure.lan:8443" },
        { "no_proxy host", INTERNET_OPEN_TYPE_PRECONFIG, "", "", "http://direct.example/", "" },
        { "no_proxy suffix", INTERNET_OPEN_TYPE_PRECONFIG, "", "", "http://a.inside.example/", "" },
        { "no_proxy is no prefix", INTERNET_OPEN_TYPE_PRECONFIG, "", "", "http://notdirect.example/",
            "proxy.lan:3128" },
        { "loopback", INTERNET_OPEN_TYPE_PRECONFIG, "", "", "http://127.0.0.1:8080/", "" },
        { "direct session", INTERNET_OPEN_TYPE_DIRECT, "", "", "http://portal.example/", "" },
        { "own list", INTERNET_OPEN_TYPE_PROXY, "own.lan:81", "", "http://portal.example/", "own.lan:81" },
        { "own list per scheme", INTERNET_OPEN_TYPE_PROXY, "http=h.lan:1 https=s.lan:2", "", "https://portal.example/",
            "s.lan:2" },
        { "own bypass", INTERNET_OPEN_TYPE_PROXY, "own.lan:81", "portal.example", "http://portal.example/", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto url = net::ParseHttpUrl(c.url);
        ASSERT_TRUE(url);
        auto proxy = net::ChooseProxy(c.access, c.list, c.bypass, *url);
        std::string chosen = proxy ? proxy->host + ":" + std::to_string(proxy->port) : "";
        EXPECT_EQ(chosen, c.proxy);
    }
    // Without a proxy for the scheme the system settings mean a direct line.
    ::unsetenv("HTTPS_PROXY");
    auto secure = net::ParseHttpUrl("https://portal.example/");
    ASSERT_TRUE(secure);
    // http_proxy is still set here, so this also shows that an https address does not borrow the
    // http proxy.
    EXPECT_FALSE(net::ChooseProxy(INTERNET_OPEN_TYPE_PRECONFIG, "", "", *secure));
}

TEST_F(ProxyChoice, UrlsSplitAsRequestsNeedThem)
{
    // The host comes out in lower case, without credentials or IPv6 brackets, and a missing port
    // becomes 80 or 443. The rest stays as written, "%2F" and fragment included, except that a
    // missing path becomes "/", so "?q" turns into "/?q".
    struct Case {
        const char* url;
        bool valid;
        const char* host;
        unsigned port;
        const char* pathEtc;
    } cases[] = {
        { "http://Host.Example:8080/a/b?c=%2F#f", true, "host.example", 8080, "/a/b?c=%2F#f" },
        { "HTTPS://host", true, "host", 443, "/" },
        { "http://host?q", true, "host", 80, "/?q" },
        { "http://u:p@host/x", true, "host", 80, "/x" },
        { "http://[::1]:81/", true, "::1", 81, "/" },
        { "http://host:0/", false, "", 0, "" },
        { "http://host:http/", false, "", 0, "" },
        { "http:///x", false, "", 0, "" },
        { "ftp://host/", false, "", 0, "" },
        { "host/x", false, "", 0, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto url = net::ParseHttpUrl(c.url);
        ASSERT_EQ(url.has_value(), c.valid);
        // A refused address has no parts to compare.
        if (!url)
            continue;
        EXPECT_EQ(url->host, c.host);
        EXPECT_EQ(url->port, c.port);
        EXPECT_EQ(url->pathEtc, c.pathEtc);
    }
}

} // namespace
