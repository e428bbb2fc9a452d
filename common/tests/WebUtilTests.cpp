/*
 * Checks the web helpers: picking cookie fields, storing portal login cookies, splitting and
 * comparing text, turning the last error into an exception, waiting for data and opening a page in
 * a browser. Requests go to a loopback server inside the test. The cookie store and the registry
 * are shared by the process, so the WebUtil fixture clears the registry before and after each test
 * and ends the browser session afterwards. OpenInBrowser builds on it and puts recording scripts
 * in place of the real programs, which report through a named pipe.
 */
#include "common/web/WebUtil.h"

#include "LoopbackServer.h"
#include "TempEnv.h"

#include "wininet.h"
#include "winreg.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace common;

using glimmora::test::LoopbackConnection;
using glimmora::test::LoopbackServer;
using glimmora::test::ReceivedRequest;
using glimmora::test::TempEnvTest;

namespace {

// Cuts each unit down to one char, which is enough for the ASCII texts shown in traces.
std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

class WebUtil : public TempEnvTest {
protected:
    WebUtil() { win32::ResetRegistryForTests(); }
    ~WebUtil() override
    {
        // Ending the browser session drops the session cookies, which would otherwise be seen by
        // the next test.
        InternetSetOptionW(nullptr, INTERNET_OPTION_END_BROWSER_SESSION, nullptr, 0);
        win32::ResetRegistryForTests();
    }

    // Gives an empty string both when the portal has no cookies and when the call fails. The size
    // passed in counts characters, not bytes.
    static std::u16string PortalCookies()
    {
        char16_t buffer[1024] = {};
        DWORD size = 1024;
        std::u16string url = GetPortalHomeUrl();
        if (!InternetGetCookieW(url.c_str(), nullptr, buffer, &size))
            return u"";
        return buffer;
    }
};

TEST_F(WebUtil, FindCookieFieldTakesTheFirstFieldNamingIt)
{
    // A field matches if its name contains the wanted text, so myqid_inf comes before the exact
    // qid_inf; a match in the value alone does not count, nor does another letter case. Fields end
    // at a semicolon or an ampersand. Capacity 5 leaves room for four characters and the
    // terminator and still counts as found. Without a match the buffer is not written.
    struct Case {
        const char16_t* cookies;
        int capacity;
        BOOL found;
        const char16_t* buffer;
    } cases[] = {
        { u"A=1; qid_inf=ab; B=2", 4096, TRUE, u"qid_inf=ab" },
        { u"x=qid_inf", 4096, FALSE, u"untouched" },
        { u"a=1&&;;qid_inf=z&b=2", 4096, TRUE, u"qid_inf=z" },
        { u"QID_INF=1", 4096, FALSE, u"untouched" },
        { u"myqid_inf=5; qid_inf=6", 4096, TRUE, u"myqid_inf=5" },
        { u"qid_inf; =qid_inf", 4096, FALSE, u"untouched" },
        { u" \tqid_inf=v w ", 4096, TRUE, u"qid_inf=v w " },
        { u"qid_inf=abcdef", 5, TRUE, u"qid_" },
        { u"", 4096, FALSE, u"untouched" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.cookies));
        char16_t buffer[4096] = u"untouched";
        EXPECT_EQ(FindCookieField(u"qid_inf", c.cookies, buffer, c.capacity), c.found);
        EXPECT_EQ(std::u16string(buffer), c.buffer);
    }
}

TEST_F(WebUtil, PortalLoginCookiesReachTheCookieStore)
{
    // A call can succeed without storing every field: in the first row only qid_a reaches the
    // store. Blanks around name and value are removed, and only the first equals sign separates
    // them, so qid_t keeps the value a=b.
    struct Case {
        const char16_t* cookies;
        BOOL result;
        const char16_t* stored;
    } cases[] = {
        { u"qid_a=1; qid_sid=2; zvid_ssl=3; other=4", TRUE, u"qid_a=1" },
        { u"other=4; zvid_ssl=3", FALSE, u"" },
        { u" QIDX = v ;qid_t=a=b", TRUE, u"QIDX=v; qid_t=a=b" },
        { u"qi=1", FALSE, u"" },
        { u"", FALSE, u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.cookies));
        // Without this, cookies stored for the previous row would appear in the next one.
        InternetSetOptionW(nullptr, INTERNET_OPTION_END_BROWSER_SESSION, nullptr, 0);
        EXPECT_EQ(SetPortalLoginCookies(c.cookies), c.result);
        EXPECT_EQ(PortalCookies(), c.stored);
    }
}

TEST_F(WebUtil, LoginCookiesGoWithRequestsToThePortal)
{
    LoopbackServer server([](const ReceivedRequest&, LoopbackConnection& connection) {
        connection.Send(LoopbackServer::Reply(200, "ok"));
    });
    std::u16string home(u"http://127.0.0.1:");
    for (char ch : std::to_string(server.port()))
        home += static_cast<char16_t>(ch);
    home += u"/";
    // The cookies are filed under the home address, so it has to point at the loopback server
    // while they are set. It is cleared before the request, which shows that the header comes from
    // the cookie store.
    SetPortalHomeUrl(home.c_str());
    ASSERT_TRUE(SetPortalLoginCookies(u"qid_a=1; qid_b=2"));
    SetPortalHomeUrl(nullptr);

    HINTERNET session = InternetOpenW(u"t", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    HINTERNET request = InternetOpenUrlW(session, (home + u"page").c_str(), nullptr, 0, 0, 0);
    ASSERT_TRUE(request) << GetLastError();
    EXPECT_TRUE(WaitInternetDataAvailable(request));
    InternetCloseHandle(request);
    InternetCloseHandle(session);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Header("Cookie"), "qid_a=1; qid_b=2");
}

TEST_F(WebUtil, SplitNextTokenWalksToTheDelimiter)
{
    struct Case {
        const char16_t* text;
        const char16_t* delimiter;
        const char16_t* token;
        const char16_t* rest;
    } cases[] = {
        { u"a;b", u";", u"a", u"b" },
        { u"abc", u";", u"abc", u"" },
        { u"aXYb", u"xy", u"a", u"b" },
        { u";b", u";", u"", u"b" },
        { u"", u";", u"", u"" },
        { u"a=b=c", u"=", u"a", u"b=c" },
        { u"ab", u"", u"ab", u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        // SplitNextToken ends the token inside the text itself, so it needs a writable copy. It
        // moves the cursor behind the delimiter, or to the empty end of the text if there is none.
        // The delimiter is matched as a whole and without regard to case: "xy" splits aXYb.
        std::u16string text(c.text);
        LPWSTR cursor = text.data();
        LPWSTR token = SplitNextToken(cursor, c.delimiter);
        EXPECT_EQ(std::u16string(token), c.token);
        EXPECT_EQ(std::u16string(cursor), c.rest);
    }
}

TEST_F(WebUtil, TrimSpacesAndCompareNoCaseN)
{
    struct TrimCase {
        const char16_t* text;
        const char16_t* trimmed;
    } trims[] = {
        { u"  abcd", u"abcd" },
        { u"\t x \r\n", u"x" },
        { u"   ", u"" },
        { u"", u"" },
        { u"a b", u"a b" },
    };
    for (const TrimCase& c : trims) {
        std::u16string text(c.text);
        TrimSpaces(text.data());
        // The text is trimmed in place while the string object keeps its old length, so the
        // comparison has to stop at the terminator.
        EXPECT_EQ(std::u16string(text.c_str()), c.trimmed);
    }

    struct CompareCase {
        const char16_t* a;
        const char16_t* b;
        int count;
        bool equal;
    } compares[] = {
        { u"QIDabc", u"qid", 3, true },
        { u"qi", u"qid", 3, false },
        { u"Qid", u"qID", 3, true },
        { u"abc", u"abd", 2, true },
        { u"abc", u"abd", 3, false },
        { u"x", u"y", 0, true },
    };
    for (const CompareCase& c : compares) {
        SCOPED_TRACE(Narrow(c.a) + "/" + Narrow(c.b));
        // At most count characters are compared. "qi" differs from "qid" because it ends early,
        // and a count of 0 makes any two texts equal.
        EXPECT_EQ(CompareNoCaseN(c.a, c.b, c.count) == 0, c.equal);
    }
}

TEST_F(WebUtil, FailedCallsThrowTheLastError)
{
    SetLastError(1234);
    // Any pointer that is not null will do. The calls that do not throw must also leave 1234 in
    // place for the check below.
    EXPECT_NO_THROW(ThrowLastErrorIfNull(this));
    EXPECT_NO_THROW(ThrowLastErrorIfFalse(TRUE));
    try {
        ThrowLastErrorIfNull(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (DWORD error) {
        EXPECT_EQ(error, 1234u);
    }
    SetLastError(ERROR_INTERNET_TIMEOUT);
    try {
        ThrowLastErrorIfFalse(FALSE);
        ADD_FAILURE() << "no exception";
    } catch (DWORD error) {
        EXPECT_EQ(error, ERROR_INTERNET_TIMEOUT);
    }
}

TEST_F(WebUtil, WaitForDataFailsOnBrokenRequests)
{
    LoopbackServer server([](const ReceivedRequest&, LoopbackConnection& connection) {
        // Announces ten bytes and sends none, so the request opens normally and the failure only
        // appears while waiting for data.
        connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n");
    });
    HINTERNET session = InternetOpenW(u"t", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    // A session handle has no response to wait for, so the wait must fail.
    EXPECT_FALSE(WaitInternetDataAvailable(session));
    std::string url = server.Url("/");
    HINTERNET request = InternetOpenUrlW(session, std::u16string(url.begin(), url.end()).c_str(), nullptr, 0, 0, 0);
    ASSERT_TRUE(request);
    EXPECT_FALSE(WaitInternetDataAvailable(request));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_CONNECTION_ABORTED);
    InternetCloseHandle(request);
    InternetCloseHandle(session);
}

// Stands in for the browser and for xdg-open: each writes its arguments into a pipe the test
// waits on.
class OpenInBrowser : public WebUtil {
protected:
    OpenInBrowser()
    {
        m_bin = tempDir() / "bin";
        std::filesystem::create_directories(m_bin);
        m_pipe = tempDir() / "opened";
        EXPECT_EQ(::mkfifo(m_pipe.c_str(), 0600), 0);
        // Opened without blocking, since opening a pipe for reading would otherwise wait for a
        // writer. Having the reader open first also lets the script open its end at once.
        m_reader = ::open(m_pipe.c_str(), O_RDONLY | O_NONBLOCK);
        WriteRecorder(m_bin / "xdg-open", "xdg-open");
        const char* path = std::getenv("PATH");
        // The old search path is kept behind the test folder: the recorder is found first and
        // other programs can still be found.
        m_savedPath = path ? path : "";
        ::setenv("PATH", (m_bin.string() + ":" + m_savedPath).c_str(), 1);
    }
    ~OpenInBrowser() override
    {
        ::setenv("PATH", m_savedPath.c_str(), 1);
        if (m_reader >= 0)
            ::close(m_reader);
    }

    // The script joins its arguments into one line after the label. The address is passed to
    // printf as an argument and not as its format, so a percent sign in it stays as it is.
    void WriteRecorder(const std::filesystem::path& file, const std::string& label)
    {
        glimmora::test::WriteFile(file, "#!/bin/sh\nprintf '" + label + " %s\\n' \"$*\" > '" + m_pipe.string() + "'\n");
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }

    // What the started program wrote, once it closed the pipe (10 s at most, as a safety net).
    std::string Opened()
    {
        std::string text;
        for (;;) {
            pollfd fd { m_reader, POLLIN, 0 };
            if (::poll(&fd, 1, 10000) <= 0)
                return text + "<timeout>";
            char buffer[256];
            // A result of 0 means the script has closed its end and the text is complete. On an
            // error the loop polls again.
            ssize_t n = ::read(m_reader, buffer, sizeof buffer);
            if (n > 0)
                text.append(buffer, static_cast<size_t>(n));
            else if (n == 0)
                return text;
        }
    }

    std::filesystem::path m_bin;
    std::filesystem::path m_pipe;
    int m_reader { -1 };
    std::string m_savedPath;
};

TEST_F(OpenInBrowser, WithoutTheBrowserFileTheDefaultBrowserOpens)
{
    // The registry was reset, so no program folder is known and the call falls back to xdg-open.
    EXPECT_TRUE(OpenInInternetExplorer(u"http://portal.example/page?a=1", 5));
    EXPECT_EQ(Opened(), "xdg-open http://portal.example/page?a=1\n");
}

TEST_F(OpenInBrowser, TheNamedBrowserOpensWhenItExists)
{
    std::filesystem::path programFiles = tempDir() / "Program Files";
    std::filesystem::create_directories(programFiles / "Internet Explorer");
    WriteRecorder(programFiles / "Internet Explorer" / "iexplore.exe", "browser");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0, nullptr, 0,
                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    std::u16string value;
    for (char ch : programFiles.string())
        value += static_cast<char16_t>(ch);
    // The size of a REG_SZ value is in bytes and includes the terminator, hence the added 1 and
    // the factor.
    ASSERT_EQ(RegSetValueExW(key, u"ProgramFilesDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                  static_cast<DWORD>((value.size() + 1) * sizeof(char16_t))),
        ERROR_SUCCESS);
    RegCloseKey(key);

    EXPECT_TRUE(OpenInInternetExplorer(u"http://portal.example/", 5));
    // Both recorders could have answered; the label proves that the browser file found through
    // ProgramFilesDir was preferred to xdg-open.
    EXPECT_EQ(Opened(), "browser http://portal.example/\n");
}

} // namespace
