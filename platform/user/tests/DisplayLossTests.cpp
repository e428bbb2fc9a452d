#include "../src/DisplayLoss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

// After gtest: Xlib defines macros (None, Bool) that gtest uses as names.
#include <X11/Xlib.h>

namespace {

using user::detail::DisplayLoss;
using user::detail::DisplayLossActions;

// Records what the threads that lost the display did, in order.
struct Journal {
    std::mutex lock;
    std::vector<std::string> steps;

    void Add(const char* step)
    {
        std::lock_guard g(lock);
        steps.push_back(step);
    }
    int Count(const std::string& step)
    {
        std::lock_guard g(lock);
        return static_cast<int>(std::count(steps.begin(), steps.end(), step));
    }
    DisplayLossActions Actions()
    {
        return { [this] { Add("report"); }, [this] { Add("exit"); }, [this] { Add("wait"); }, [this] { Add("end"); } };
    }
};

TEST(DisplayLoss, OnlyTheFirstThreadRunsTheExitPath)
{
    struct Case {
        const char* name;
        int threads;
    };
    const Case cases[] = {
        { "one connection", 1 },
        { "the display and the clipboard threads", 2 },
        { "many threads at once", 8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayLoss loss;
        Journal journal;
        const DisplayLossActions actions = journal.Actions();
        std::atomic<bool> go { false };
        std::vector<std::thread> threads;
        for (int i = 0; i < c.threads; ++i)
            threads.emplace_back([&] {
                while (!go)
                    std::this_thread::yield();
                loss.Lost(actions);
            });
        go = true;
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(journal.Count("report"), 1);
        EXPECT_EQ(journal.Count("exit"), 1);
        EXPECT_EQ(journal.Count("wait"), c.threads - 1);
        // Only reached here because the test's exit path returns: each thread then ends at once.
        EXPECT_EQ(journal.Count("end"), c.threads);
    }
}

// A thread whose connection breaks while the first is in the exit path waits for it.
TEST(DisplayLoss, ALaterThreadWaitsForTheExitPathInsteadOfRunningIt)
{
    DisplayLoss loss;
    Journal journal;
    DisplayLossActions later = journal.Actions();
    DisplayLossActions first = journal.Actions();
    first.exitProcess = [&] {
        journal.Add("exit");
        std::thread([&] { loss.Lost(later); }).join();
    };
    loss.Lost(first);
    const std::vector<std::string> expected { "report", "exit", "wait", "end", "end" };
    EXPECT_EQ(journal.steps, expected);
}

// Both connections of a process break, as when the server goes away: one line, status 1, and
// no exit handlers or static destructors run on the display threads while the main thread is
// still using what they would destroy.
void BreakTwoConnections()
{
    user::detail::HandleDisplayLoss();
    std::atexit([] { std::fputs("exit handlers ran\n", stderr); });
    Display* a = XOpenDisplay(nullptr);
    Display* b = XOpenDisplay(nullptr);
    if (!a || !b)
        std::_Exit(2);
    auto waitForEvent = [](Display* d) {
        XEvent e;
        XNextEvent(d, &e);
    };
    std::thread first(waitForEvent, a);
    std::thread second(waitForEvent, b);
    shutdown(ConnectionNumber(a), SHUT_RDWR);
    shutdown(ConnectionNumber(b), SHUT_RDWR);
    first.join();
    second.join();
}

TEST(SdlDisplayLoss, TwoBrokenConnectionsEndTheProgramOnce)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no X display";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(BreakTwoConnections(), testing::ExitedWithCode(1),
        "^glimmora: the connection to the X display was lost; the program ends\n$");
}

// A request about a window that no longer exists is told on stderr; the program goes on.
void SendToAVanishedWindow()
{
    user::detail::HandleDisplayLoss();
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        std::_Exit(2);
    const Window gone = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(d, gone);
    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.window = gone;
    e.xclient.format = 32;
    XSendEvent(d, gone, False, NoEventMask, &e);
    XSync(d, False);
    std::fputs("still running\n", stderr);
    std::_Exit(0);
}

TEST(SdlDisplayLoss, ARequestAboutAVanishedWindowIsToldNotFatal)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no X display";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(SendToAVanishedWindow(), testing::ExitedWithCode(0),
        "^glimmora: X request 25 failed \\(BadWindow[^\n]*\\); ignored\nstill running\n$");
}

} // namespace
