/*
 * Checks the call order, removal and lifetime rules of EventHandlerList. Handlers append to a
 * string or bump a counter, and each test compares that trace after Raise. The sender and
 * arguments raised here are null, so a handler added to these tests must not dereference them.
 */
#include "xamlui/EventHandlerList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace XamlUi;

namespace {

struct Receiver {
    std::string* log;
    std::string tag;
    void OnA(FrameworkElement*, EventArgs*) { *log += tag + "a"; }
    void OnB(FrameworkElement*, EventArgs*) { *log += tag + "b"; }
};

TEST(EventHandlerList, NewestHandlerRunsFirstAndDuplicatesCount)
{
    std::string log;
    Receiver r { &log, "r" };
    EventHandlerList list;
    list.Add(&r, &Receiver::OnA);
    list.Add(&r, &Receiver::OnB);
    // Adding the same receiver and member again makes a second entry, not a replacement, so Raise
    // gives "ra", "rb", "ra".
    list.Add(&r, &Receiver::OnA);
    list.Raise(nullptr, nullptr);
    EXPECT_EQ(log, "rarbra");
    EXPECT_EQ(list.Count(), 3u);
}

TEST(EventHandlerList, HandlersCanBeRemoved)
{
    struct Case {
        const char* name;
        void (*remove)(EventHandlerList&, Receiver&, Receiver&, EventHandlerList::Connection&);
        const char* want;
    };
    // Untouched, the list would give "rbqara", newest first: r.OnB, q.OnA, r.OnA. Each wanted
    // string is that trace minus the removed entries; the last case names a pair that was never
    // added and so removes nothing.
    const Case cases[] = {
        { "by connection", [](auto&, auto&, auto&, auto& c) { c.Disconnect(); }, "rbqa" },
        { "by receiver", [](auto& l, auto& r, auto&, auto&) { l.Remove(&r); }, "qa" },
        { "by receiver and member", [](auto& l, auto& r, auto&, auto&) { l.Remove(&r, &Receiver::OnB); }, "qara" },
        { "other receiver untouched", [](auto& l, auto&, auto& q, auto&) { l.Remove(&q, &Receiver::OnB); }, "rbqara" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log;
        Receiver r { &log, "r" }, q { &log, "q" };
        EventHandlerList list;
        auto first = list.Add(&r, &Receiver::OnA);
        list.Add(&q, &Receiver::OnA);
        list.Add(&r, &Receiver::OnB);
        c.remove(list, r, q, first);
        list.Raise(nullptr, nullptr);
        EXPECT_EQ(log, c.want);
    }
}

TEST(EventHandlerList, ScopedConnectionRemovesWhenTheReceiverGoesFirst)
{
    std::string log;
    EventHandlerList list;
    {
        // Declared inside the block, after the list, so the closing brace disconnects it while the
        // list is still alive.
        EventHandlerList::ScopedConnection scoped = list.Add([&](FrameworkElement*, EventArgs*) { log += "x"; });
        list.Raise(nullptr, nullptr);
        EXPECT_TRUE(scoped.Connected());
    }
    list.Raise(nullptr, nullptr);
    EXPECT_EQ(log, "x");
    EXPECT_EQ(list.Count(), 0u);
}

TEST(EventHandlerList, ConnectionOutlivingTheListDoesNothing)
{
    // Must be declared before the list's block, so that it is destroyed after the list.
    EventHandlerList::ScopedConnection scoped;
    {
        EventHandlerList list;
        scoped = list.Add([](FrameworkElement*, EventArgs*) {});
    }
    EXPECT_FALSE(scoped.Connected());
    scoped.Disconnect(); // must not touch the freed list
}

TEST(EventHandlerList, HandlerRemovedDuringRaiseIsSkipped)
{
    std::string log;
    EventHandlerList list;
    EventHandlerList::Connection later;
    // Added first, so it runs last; the newer handler gets the chance to disconnect it before its
    // turn.
    later = list.Add([&](FrameworkElement*, EventArgs*) { log += "late"; });
    list.Add([&](FrameworkElement*, EventArgs*) {
        log += "first,";
        later.Disconnect();
    });
    list.Raise(nullptr, nullptr);
    EXPECT_EQ(log, "first,");
}

TEST(EventHandlerList, HandlerMayDeleteTheListItRunsFrom)
{
    auto list = std::make_unique<EventHandlerList>();
    int calls = 0;
    list->Add([&](FrameworkElement*, EventArgs*) { ++calls; });
    // This newer handler runs first and frees the list in mid-raise. The count of 2 shows that the
    // older handler is still called afterwards.
    list->Add([&](FrameworkElement*, EventArgs*) {
        ++calls;
        list.reset();
    });
    list->Raise(nullptr, nullptr);
    EXPECT_EQ(calls, 2);
}

} // namespace
