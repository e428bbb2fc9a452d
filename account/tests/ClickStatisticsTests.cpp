/*
 * Checks click statistics from the code tables to the bytes on the wire. A kind and an index
 * select a code, the manager queues it, and a sender thread turns it into a GET on /cc that a
 * loopback server records. Sending is asynchronous, so most tests call WaitUntilIdle before they
 * read the server's requests or change what the sender may still use. The two queue tests hold the
 * first reply back with HangingServer and release it by hand before they wait for idle or destroy
 * the manager.
 */
#include "account/AccountSettings.h"
#include "account/CTallyoManager.h"

#include "FakeAlbumServer.h"
#include "LoopbackServer.h"
#include "TempEnv.h"

#include "common/registry/CRegistry.h"
#include "winreg.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace common;

using namespace glimmora::test;
using account::CTallyoManager;

namespace {

constexpr const char* kPath = "/cc";

// A statistics server that holds every request until released.
struct HangingServer {
    // Guards `arrived`, which the server's handler raises while the test waits for it in
    // WaitForFirst.
    std::mutex lock;
    std::condition_variable arrivedSignal;
    int arrived { 0 };
    // Atomic because Release sets it without taking `lock` while the stalled handler reads it.
    std::atomic<bool> released { false };
    // Declared last and so destroyed first: the handler captures `this` and uses the lock, the
    // signal and the flag above, which have to outlive it.
    LoopbackServer server { [this](const ReceivedRequest&, LoopbackConnection& connection) {
        {
            // Counting under the lock keeps the wake-up from falling between the waiter's look at
            // `arrived` and its sleep.
            std::lock_guard guard(lock);
            ++arrived;
        }
        arrivedSignal.notify_all();
        // `released` is not set back to false, so one Release also lets the later requests pass
        // without a stall.
        connection.StallUntil([this] { return released.load(); });
        connection.Send(LoopbackServer::Reply(200, ""));
    } };

    std::string Base() const
    {
        // The manager adds "/cc" to the base itself, so the slash at the end is cut; otherwise the
        // path would begin with two.
        std::string base = server.Url("/");
        base.pop_back();
        return base;
    }
    void WaitForFirst()
    {
        std::unique_lock guard(lock);
        // The condition also covers a request that came before this call: `arrived` is then 1
        // already and the wait returns at once.
        arrivedSignal.wait(guard, [this] { return arrived > 0; });
    }
    void Release()
    {
        // Set before Wake, or a woken handler could still find it false and go on waiting.
        released = true;
        server.Wake();
    }
};

std::vector<std::string> Queries(const FakeAlbumServer& server)
{
    std::vector<std::string> out;
    for (const auto& r : server.Requests())
        out.push_back(r.target);
    return out;
}

TEST(ClickCodes, TablesHoldTheirCodes)
{
    struct Case {
        int kind;
        size_t count;
        int index;
        const char* area;
        const char* code;
    };
    const Case cases[] = {
        { 0, 18, 0, "mnu", "mnu.new" },
        { 1, 17, 16, "lst", "lst.ibox" },
        { 9, 18, 17, "set", "set.dkey" },
        { 13, 4, 3, "log", "log.auto" },
        { 19, 47, 46, "dci", "dci.find" },
        { 21, 21, 20, "", "" },
        { 22, 32, 15, "pve", "pve.save" },
        { 24, 1, 0, "wtp", "wtp.login" },
        { 25, 27, 3, "pim", "pim.layout " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto codes = account::TallyoCodes(c.kind);
        // Fatal on a wrong size, so that the index below stays inside the table.
        ASSERT_EQ(codes.size(), c.count);
        EXPECT_EQ(codes[size_t(c.index)].area, c.area);
        EXPECT_EQ(codes[size_t(c.index)].code, c.code);
    }
    // Every kind's size and ends: a row lost or added anywhere shifts every caller's index.
    struct Ends {
        size_t count;
        const char* first;
        const char* last;
    };
    const Ends ends[account::kTallyoKindCount] = { { 18, "mnu.new", "bmn.edit" }, { 17, "nav.prev", "lst.ibox" },
        { 22, "prc.new", "prc.applyall" }, { 6, "lrc.new", "lrc.window" }, { 9, "els.list", "els.edit" },
        { 24, "viw.original", "viw.pcphoto" }, { 18, "vrc.fullscreen", "vrc.applyall" },
        { 21, "ful.original", "ful.edit" }, { 18, "sli.time", "src.all" }, { 18, "set.rclick", "set.dkey" },
        { 17, "lhk.new", "lhk.lrot" }, { 16, "ihk.pre", "ihk.close" }, { 7, "imp.folder", "imp.copy" },
        { 4, "log.login", "log.auto" }, { 19, "epl.ftp", "epl.iedit" }, { 11, "edt.cop", "edt.scopy" },
        { 26, "crs.res", "crr.reset" }, { 24, "rvs.sunset", "rvr.red" }, { 31, "eff.filter", "eff.reset" },
        { 47, "dcs.frame", "dci.find" }, { 10, "mye.myedit", "hse.close" }, { 21, "epl.ftb", "" },
        { 32, "ipe.ftb", "irc.window" }, { 4, "svm.login", "svm.open" }, { 1, "wtp.login", "wtp.login" },
        { 27, "pvm.edit", "els.layout" } };
    for (int kind = 0; kind < account::kTallyoKindCount; ++kind) {
        SCOPED_TRACE(kind);
        const auto codes = account::TallyoCodes(kind);
        // None of the expected counts is 0, so front and back are valid once this holds.
        ASSERT_EQ(codes.size(), ends[kind].count);
        EXPECT_EQ(codes.front().code, ends[kind].first);
        EXPECT_EQ(codes.back().code, ends[kind].last);
    }
    // Kind 21 ends with an empty row at index 20, so its last real code is at index 19.
    EXPECT_EQ(account::TallyoCodes(21)[19].code, "erc.window") << "the viewer's last row of kind 21";
    EXPECT_TRUE(account::TallyoCodes(26).empty());
    EXPECT_TRUE(account::TallyoCodes(-1).empty());
    size_t total = 0;
    for (int kind = 0; kind < account::kTallyoKindCount; ++kind)
        for (const auto& entry : account::TallyoCodes(kind)) {
            ++total;
            // The area is the code up to its first dot: "pim.layout " gives "pim". The empty row
            // passes too, since find returns npos and the part taken from an empty code is empty.
            EXPECT_EQ(entry.area, entry.code.substr(0, entry.code.find('.'))) << entry.code;
        }
    EXPECT_EQ(total, 468u);
}

TEST(ClickStatistics, ClicksGoOutPercentEncoded)
{
    FakeAlbumServer server;
    server.Answer(kPath, FakeReply { 200, "", {}, {} });
    CTallyoManager manager([&] { return server.Base(); });
    struct Case {
        int kind, index;
        const char* query; // nullptr: nothing sent
    };
    // An unknown kind or an index past the table sends nothing: kind 0 has 18 rows, so index 18 is
    // one too far. Rows 10 and 15 of kind 1 share a code and both go out, and the empty code of
    // kind 21 is still sent, as "a=".
    const Case cases[] = {
        { 22, 15, "/cc?m=0&u=about%20blank&nsc=vantle.app&a=pve.save" },
        { 5, 10, "/cc?m=0&u=about%20blank&nsc=vantle.app&a=viw.slide" },
        { 23, 0, "/cc?m=0&u=about%20blank&nsc=vantle.app&a=svm.login" },
        { 24, 0, "/cc?m=0&u=about%20blank&nsc=vantle.app&a=wtp.login" },
        { 25, 3, "/cc?m=0&u=about%20blank&nsc=vantle.app&a=pim.layout%20" },
        { 21, 20, "/cc?m=0&u=about%20blank&nsc=vantle.app&a=" },
        { 1, 10, "/cc?m=0&u=about%20blank&nsc=vantle.app&a=lst.delete" },
        { 1, 15, "/cc?m=0&u=about%20blank&nsc=vantle.app&a=lst.delete" },
        { 26, 0, nullptr },
        { -1, 0, nullptr },
        { 0, 18, nullptr },
        { 0, -1, nullptr },
        { 24, 1, nullptr },
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        // Refused pairs add nothing to `expected`, so comparing the whole lists also shows that
        // they caused no request and that the others kept their order.
        manager.Send(c.kind, c.index);
        if (c.query)
            expected.push_back(c.query);
    }
    manager.WaitUntilIdle();
    EXPECT_EQ(Queries(server), expected);
    const auto first = server.Requests().front();
    EXPECT_EQ(FakeAlbumServer::WireBytes(first),
        "GET /cc?m=0&u=about%20blank&nsc=vantle.app&a=pve.save HTTP/1.1\r\nUser-Agent: Glimmora_Desktop\r\n"
        "Accept: */*\r\nReferer: client://veloraglimmora\r\nConnection: Close\r\nHost: "
            + server.Host() + "\r\n\r\n");
    // Space, &, = and % in a code are all encoded, so a code cannot start another query field.
    EXPECT_EQ(CTallyoManager::BuildUrl("https://s", "a b&c=%"), "https://s/cc?m=0&u=about%20blank&nsc=vantle.app&a=a%20b%26c%3D%25");
}

TEST(ClickStatistics, NothingLeavesWithoutAnAddress)
{
    ScopedTempEnv env;
    // Built without an address function, the manager takes the address from the settings, which
    // are written further down while it is alive.
    CTallyoManager byDefault;
    EXPECT_EQ(account::settings::StatisticsBase(), "");
    byDefault.Send(22, 15);
    EXPECT_FALSE(byDefault.SendClick("pve.save"));
    EXPECT_FALSE(byDefault.SenderStarted()) << "no thread either";

    FakeAlbumServer server;
    CRegistry(HKEY_CURRENT_USER)
        .WriteString(account::settings::kSettingsKey, account::settings::kStatisticsValue,
            win32::FromUtf8(server.Base()).c_str());
    EXPECT_TRUE(byDefault.SendClick("pve.save")) << "configured: from the next click on";
    byDefault.WaitUntilIdle();
    EXPECT_EQ(server.Requests().size(), 1u);
}

// A click that cannot be sent is lost on the sender's thread; a redirect is not followed; the
// next click still goes.
TEST(ClickStatistics, FailuresStayOnTheSendersThread)
{
    FakeAlbumServer server;
    server.Answer(kPath, FakeReply { 302, "", { { "Location", server.Base() + "/elsewhere" } }, {} });
    // The test starts no server on this port, so the click is meant to fail. SendClick still
    // returns true, as it tells whether the click was queued and not whether it arrived.
    std::string base = "http://127.0.0.1:9";
    CTallyoManager manager([&] { return base; });
    EXPECT_TRUE(manager.SendClick("lost"));
    manager.WaitUntilIdle();
    // The lambda refers to `base`, so the next click sees the new address. The change waits for
    // idle, when no click is under way that could be reading the string.
    base = server.Base();
    manager.Send(22, 15);
    manager.WaitUntilIdle();
    // A redirect that was followed would show here as a second target, /elsewhere.
    EXPECT_EQ(Queries(server), (std::vector<std::string> { "/cc?m=0&u=about%20blank&nsc=vantle.app&a=pve.save" }));
}

TEST(ClickStatistics, QueueIsBoundedWhileTheServerHangs)
{
    HangingServer hanging;
    LoopbackServer& server = hanging.server;
    const std::string base = hanging.Base();
    {
        // The inner scope ends the manager before the server it talks to.
        CTallyoManager manager([&] { return base; });
        ASSERT_TRUE(manager.SendClick("first"));
        // The first click is in flight once the server has it; the queue then fills.
        hanging.WaitForFirst();
        // 64 wait in the queue; the five after them are refused.
        size_t accepted = 0;
        for (size_t i = 0; i < 69; ++i)
            accepted += manager.SendClick("more");
        EXPECT_EQ(accepted, 64u);
        hanging.Release();
        manager.WaitUntilIdle();
        // One click in flight and 64 from the queue make 65; the five refused ones leave no
        // request.
        EXPECT_EQ(server.Requests().size(), 65u);
    }
}

TEST(ClickStatistics, ShutdownJoinsTheSenderAndDropsTheRest)
{
    HangingServer hanging;
    LoopbackServer& server = hanging.server;
    const std::string base = hanging.Base();
    // Held by pointer so that reset() can run the destructor at a chosen moment.
    auto manager = std::make_unique<CTallyoManager>([&] { return base; });
    ASSERT_TRUE(manager->SendClick("first"));
    ASSERT_TRUE(manager->SendClick("second"));
    hanging.WaitForFirst();
    hanging.Release();
    manager.reset();
    // An upper bound, because the second click may or may not leave before the destructor drops
    // the queue.
    EXPECT_LE(server.Requests().size(), 2u);
}

} // namespace
