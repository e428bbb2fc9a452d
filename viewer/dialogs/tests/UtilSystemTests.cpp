/*
 * Tests three unrelated helpers: monitor geometry, the TCP reachability probe and the throttled
 * update check. The monitor tests replace the display layout with two made-up screens, the probe
 * runs against real loopback sockets, and the update tests pass in the current time and compare it
 * with a date kept in the registry. No test needs a real display layout, an outside host or the
 * actual clock time.
 */
#include "DialogsTestSupport.h"

#include "core/util/MonitorInfo.h"
#include "core/util/TcpReachable.h"
#include "core/util/UpdateCheck.h"
#include "account/CUpdateCheck.h"

#include "common/registry/CRegistry.h"
#include "usertest.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace viewer {

using namespace common;

namespace {

// The layout is set through free functions rather than held by the fixture, so TearDown puts it
// back even when an ASSERT ends the test early.
class MonitorInfoTest : public DialogsRegistryTest {
protected:
    void TearDown() override
    {
        user::test::ResetMonitors();
        DialogsRegistryTest::TearDown();
    }
};

TEST_F(MonitorInfoTest, WindowsBelongToTheMonitorHoldingMostOfThem)
{
    user::DisplayMonitor primary;
    primary.bounds = { 0, 0, 1920, 1080 };
    primary.work = { 0, 0, 1920, 1040 };
    primary.primary = true;
    user::DisplayMonitor left;
    // Lies to the left of the primary, so its x values are negative. The virtual screen then runs
    // from -1280 to 1920, 3200 wide, and its bottom is the larger of 1080 and 1024.
    left.bounds = { -1280, 0, 0, 1024 };
    left.work = { -1280, 0, 0, 1024 };
    user::test::SetMonitors({ primary, left });

    RECT rect {};
    GetVirtualScreenRect(rect);
    EXPECT_EQ(rect.left, -1280);
    EXPECT_EQ(rect.right - rect.left, 1920 + 1280);
    EXPECT_EQ(rect.bottom, 1080);

    MonitorInfo::Primary().GetMonitorRect(rect);
    EXPECT_EQ(rect.right, 1920);
    MonitorInfo::Primary().GetWorkAreaRect(rect);
    EXPECT_EQ(rect.bottom, 1040) << "the bar's top edge";

    struct Case {
        const char* name;
        RECT window;
        LONG expectedLeft;
    };
    // Both windows are 1200 wide and cross x = 0. The first has 1000 of its columns on the left
    // screen and 200 on the primary; the second has 200 and 1000. The window's left edge alone
    // would give the wrong answer for the second.
    const Case cases[] = {
        { "mostly on the left one", { -1000, 100, 200, 500 }, -1280 },
        { "mostly on the primary", { -200, 100, 1000, 500 }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, c.window.left, c.window.top,
            c.window.right - c.window.left, c.window.bottom - c.window.top, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        MonitorInfo::FromWindow(window).GetMonitorRect(rect);
        EXPECT_EQ(rect.left, c.expectedLeft);
        DestroyWindow(window);
    }
}

// A listening socket on 127.0.0.1; with `fill` its accept queue is filled so that further
// connections get no answer.
class Listener {
public:
    explicit Listener(bool fill)
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // The address was bound with port 0, which lets the system pick a free port, so the real
        // number has to be read back. The updated address is also what the filling clients connect
        // to.
        socklen_t size = sizeof address;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        listen(m_fd, fill ? 0 : 16);
        for (int i = 0; fill && i < 4; ++i) {
            // Non-blocking, because a connect to a full queue would otherwise hold up the
            // constructor. The sockets stay open until the destructor so that they keep their
            // places.
            int client = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
            m_clients.push_back(client);
        }
    }
    ~Listener()
    {
        for (int client : m_clients)
            close(client);
        Close();
    }
    void Close()
    {
        if (m_fd >= 0)
            close(m_fd);
        // Lets the destructor call Close again after a test has done so; closing the old number
        // twice could hit a descriptor opened since.
        m_fd = -1;
    }
    int port() const { return m_port; }

private:
    int m_fd { -1 };
    int m_port { 0 };
    std::vector<int> m_clients;
};

TEST(UtilReachability, AnswersForListeningRefusingAndSilentPorts)
{
    Listener open(false);
    EXPECT_EQ(TcpReachable("127.0.0.1", open.port(), 2000), 1);
    EXPECT_EQ(TcpReachableAsync("localhost", open.port(), 2000).get(), 1) << "off the caller's thread";

    Listener refusing(false);
    const int closedPort = refusing.port();
    // The port was free a moment ago and now has no listener, so a connection is refused rather
    // than left unanswered. The time-out of a minute would make a probe that waits it out easy to
    // notice.
    refusing.Close();
    EXPECT_EQ(TcpReachable("127.0.0.1", closedPort, 60000), 0) << "a refusal ends the wait at once";

    Listener silent(true);
    EXPECT_EQ(TcpReachable("127.0.0.1", silent.port(), 150), 0) << "the time-out is in milliseconds";

    EXPECT_EQ(TcpReachable("", open.port(), 100), 0);
    EXPECT_EQ(TcpReachable("127.0.0.1", 0, 100), 0);
    // 70000 doesn't fit in 16 bits; cut down it would become 70000 - 65536 = 4464, a different
    // port.
    EXPECT_EQ(TcpReachable("127.0.0.1", 70000, 100), 0);
}

class UpdateThrottleTest : public DialogsRegistryTest {
protected:
    static constexpr const char16_t* kKey = u"Software\\Tessaly Corporation\\Glimmora";
    CRegistry m_registry { HKEY_CURRENT_USER };

    // Builds a local time, matching the local date the check stores. tm counts years from 1900 and
    // months from 0, so January 2012 is 112 and 0; -1 leaves it to mktime to find out whether
    // daylight saving applies.
    static std::time_t Local(int year, int month, int day, int hour, int minute)
    {
        std::tm date {};
        date.tm_year = year - 1900;
        date.tm_mon = month - 1;
        date.tm_mday = day;
        date.tm_hour = hour;
        date.tm_min = minute;
        date.tm_isdst = -1;
        return std::mktime(&date);
    }
    std::u16string Stored()
    {
        std::u16string text;
        m_registry.ReadString(kKey, u"UpdateDate", text);
        return text;
    }
};

TEST_F(UpdateThrottleTest, ACheckIsDueAfterSixWholeHours)
{
    struct Case {
        const char* name;
        const char16_t* stored;
        std::time_t now;
        int due;
    };
    // From 10:00 to 15:59 only 5 whole hours have passed, and at 16:00 it is 6. A stored date
    // ahead of now is not due. The malformed texts are tried at 11:00, just an hour after the
    // 10:00 that two of them still hint at, so being due must come from the text being rejected.
    const Case cases[] = {
        { "5 whole hours", u"2012-1-5-10-0-0", Local(2012, 1, 5, 15, 59), 0 },
        { "6 whole hours", u"2012-1-5-10-0-0", Local(2012, 1, 5, 16, 0), 1 },
        { "a date in the future", u"2012-1-6-10-0-0", Local(2012, 1, 5, 16, 0), 0 },
        { "five numbers", u"2012-1-5-10-0", Local(2012, 1, 5, 11, 0), 1 },
        { "not numbers", u"yesterday", Local(2012, 1, 5, 11, 0), 1 },
        { "a sign is not a number", u"2012-1-5-10-+0-0", Local(2012, 1, 5, 11, 0), 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_registry.WriteString(kKey, u"UpdateDate", c.stored));
        EXPECT_EQ(account::CUpdateCheck::UpdateCheckDue(c.now), c.due);
        std::tm local {};
        localtime_r(&c.now, &local);
        char now[64] {};
        std::strftime(now, sizeof now, "%Y-%m-%d-%H-%M-%S", &local);
        // A check that is due also stores the time it was given, with padded numbers such as
        // 2012-01-05-16-00-00. One that is not due leaves the old text exactly as it was, so the
        // six hours keep counting from the earlier check.
        EXPECT_EQ(Stored(), c.due ? Wide(now) : std::u16string(c.stored));
    }
    // Removes just the value; the key stays, unlike in the next test.
    m_registry.Delete(kKey, u"UpdateDate");
    EXPECT_EQ(account::CUpdateCheck::UpdateCheckDue(Local(2012, 1, 5, 11, 0)), 1) << "never checked";
}

TEST_F(UpdateThrottleTest, NoProductKeyIsMadeAndNoUpdateIsFoundWithoutTheService)
{
    EXPECT_EQ(account::CUpdateCheck::UpdateCheckDue(Local(2012, 1, 5, 11, 0)), 1);
    // Being due normally stores the date, but here the key doesn't exist and the check must not
    // create it.
    EXPECT_FALSE(m_registry.KeyExists(kKey));

    ThrottledUpdateCheck check(nullptr);
    // Starts at 1 so that the 0 expected below can come only from the call itself.
    int available = 1;
    int kind = 3;
    EXPECT_EQ(check.QueryUpdateRemoteInfo(available, kind), 2001);
    EXPECT_EQ(available, 0);
    EXPECT_NE(check.StartUpgrade(0), 0);
}

} // namespace

} // namespace viewer
