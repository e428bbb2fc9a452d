/*
 * Checks three independent pieces of the viewer with GoogleTest: scroll offset arithmetic, an
 * event handler list, and the rules for a typed file name. The scroll and name tests walk tables
 * of cases, with a trace label per row so a failure names its input. The event tests hook small
 * recording objects into a list, raise it with a number, and compare the shared log, so both who
 * was called and in what order are pinned, including when handlers change or destroy the list
 * during the raise.
 */
#include "thumbs/browser/EventHandlerList.h"
#include <memory>
#include "scroll/ListScroll.h"
#include "common/files/FileNameRules.h"
#include "winuser.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace viewer {

using namespace common;

namespace {

TEST(ListScrollTest, ScrollBarRequests)
{
    // Range 0..1000, page 300, at 500.
    const ListScroll::BarState bar { 0, 1000, 300, 500 };
    // These two sit within one 20-unit line step of a limit: 10 - 20 is held at 0, and 690 + 20 =
    // 710 is held at 701. That upper limit is the scroll bar's own, 1000 - 300 + 1, because its
    // range includes both ends.
    const ListScroll::BarState top { 0, 1000, 300, 10 };
    const ListScroll::BarState end { 0, 1000, 300, 690 };
    struct Case {
        const char* name;
        ListScroll::BarState bar;
        unsigned request;
        // Used for the thumb track request; the thumb position row passes 999 here to prove that
        // its answer, 345, comes from the request's high word instead.
        int track;
        int expected;
    };
    const Case cases[] = {
        { "line up", bar, SB_LINEUP, 0, 480 },
        { "line up at 10 stops at 0", top, SB_LINEUP, 0, 0 },
        { "line down", bar, SB_LINEDOWN, 0, 520 },
        { "line down near the end", end, SB_LINEDOWN, 0, 701 },
        { "page up", bar, SB_PAGEUP, 0, 200 },
        { "page down", bar, SB_PAGEDOWN, 0, 701 },
        { "thumb position from the high word", bar, SB_THUMBPOSITION | (345u << 16), 999, 345 },
        { "thumb track from the second parameter", bar, SB_THUMBTRACK | (345u << 16), 123, 123 },
        { "top", bar, SB_TOP, 0, 0 },
        { "bottom is the maximum", bar, SB_BOTTOM, 0, 1000 },
        { "end scroll keeps", bar, SB_ENDSCROLL, 0, 500 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ListScroll::OffsetForRequest(c.bar, c.request, c.track), c.expected);
    }
    // The layout's clamp brings the bottom request back to the last page.
    EXPECT_EQ(ListScroll::ClampOffset(1000, 1000, 300), 700);
    // Content shorter than the client area would give a negative last offset, 200 - 300 = -100, so
    // the lower bound of 0 has to win.
    EXPECT_EQ(ListScroll::ClampOffset(50, 200, 300), 0);
    EXPECT_EQ(ListScroll::ClampOffset(700, 1000, 300), 700);
}

// A wheel delta of 120 moves the offset by 100 against its sign, and the result is kept between 0
// and content minus client height, here 1000 - 300 = 700. From 650 a downward step would reach 750
// and stops at 700.
TEST(ListScrollTest, WheelAndAutoScroll)
{
    struct Case {
        const char* name;
        int offset;
        int delta;
        int content;
        int expected;
    };
    // Client 0..300.
    const Case wheel[] = {
        { "up from 60 goes to 0", 60, 120, 1000, 0 },
        { "up from 250", 250, 120, 1000, 150 },
        { "down", 100, -120, 1000, 200 },
        { "down, exactly room for a step", 600, -120, 1000, 700 },
        { "down near the end stops at the last page", 650, -120, 1000, 700 },
        { "short content stays at 0", 0, -120, 200, 0 },
    };
    for (const Case& c : wheel) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ListScroll::WheelOffset(c.offset, c.delta, 0, 300, c.content), c.expected);
    }
    // Auto-scroll depends on where the second argument lies relative to the client height: -5 is
    // above the top and steps back by 100, 305 is past 300 and steps forward, and 150 is inside,
    // so the offset stays put.
    EXPECT_EQ(ListScroll::AutoScrollOffset(0, -5, 300, 1000), 0);
    EXPECT_EQ(ListScroll::AutoScrollOffset(150, -5, 300, 1000), 50);
    EXPECT_EQ(ListScroll::AutoScrollOffset(650, 305, 300, 1000), 700);
    EXPECT_EQ(ListScroll::AutoScrollOffset(700, 305, 300, 1000), 700);
    EXPECT_EQ(ListScroll::AutoScrollOffset(100, 150, 300, 1000), 100);
}

// Each handler logs the name followed by the raised value before it touches the list, so an entry
// such as "k1" proves the call happened whatever the list change does. The pointers are borrowed;
// the list, log and other receiver must outlive the raise.
struct Receiver {
    EventHandlerList<int>* list { nullptr };
    std::vector<std::string>* log { nullptr };
    std::string name;
    Receiver* other { nullptr };
    void Plain(int value) { log->push_back(name + std::to_string(value)); }
    void UnhookSelf(int value)
    {
        log->push_back(name + std::to_string(value));
        list->Unhook(this, &Receiver::UnhookSelf);
    }
    void UnhookOther(int value)
    {
        log->push_back(name + std::to_string(value));
        list->Unhook(other, &Receiver::Plain);
    }
    void HookAnother(int value)
    {
        log->push_back(name + std::to_string(value));
        list->Hook(other, &Receiver::Plain);
    }
};

TEST(EventHandlerListTest, OrderDuplicatesAndUnhookResults)
{
    EventHandlerList<int> list;
    std::vector<std::string> log;
    Receiver r1 { &list, &log, "r1" };
    Receiver r2 { &list, &log, "r2" };
    list.Raise(1);
    EXPECT_TRUE(log.empty());
    list.Hook(&r1, &Receiver::Plain);
    list.Hook(&r2, &Receiver::Plain);
    list.Raise(2);
    // Handlers run newest first: r2 was hooked last and logs "r2" plus the value 2 ahead of r1.
    EXPECT_EQ(log, (std::vector<std::string> { "r22", "r12" }));
    list.Hook(&r1, &Receiver::Plain);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Unhook(&r1, &Receiver::UnhookSelf), 1); // never hooked with that handler
    EXPECT_EQ(list.Count(), 3);
    // Unhook returns 0 when it removed something and 1 when nothing matched. Hooking r1 twice made
    // two entries, and each call takes out just one, so the third call finds none and only r2 is
    // left.
    EXPECT_EQ(list.Unhook(&r1, &Receiver::Plain), 0);
    EXPECT_EQ(list.Unhook(&r1, &Receiver::Plain), 0);
    EXPECT_EQ(list.Unhook(&r1, &Receiver::Plain), 1);
    EXPECT_EQ(list.Count(), 1);
}

TEST(EventHandlerListTest, HandlersMayUnhookAndHookDuringARaise)
{
    EventHandlerList<int> list;
    std::vector<std::string> log;
    Receiver victim { &list, &log, "v" };
    Receiver self { &list, &log, "s" };
    Receiver killer { &list, &log, "k", &victim };
    Receiver adder { &list, &log, "a", &self };
    list.Hook(&victim, &Receiver::Plain);
    list.Hook(&self, &Receiver::UnhookSelf);
    list.Hook(&killer, &Receiver::UnhookOther);
    list.Raise(1);
    // The killer runs first and removes the victim, which is then not called; the self
    // unhooker runs once.
    EXPECT_EQ(log, (std::vector<std::string> { "k1", "s1" }));
    log.clear();
    // The list now holds only the killer, since the first raise removed the other two. The adder,
    // being newest, runs first and hooks self's Plain handler while the raise is under way.
    list.Hook(&adder, &Receiver::HookAnother);
    list.Raise(2);
    // A handler hooked during a raise is first called by the next one.
    EXPECT_EQ(log, (std::vector<std::string> { "a2", "k2" }));
    log.clear();
    list.Unhook(&adder, &Receiver::HookAnother);
    // The list is now killer, then self with Plain, so newest first gives "s3" before "k3".
    list.Raise(3);
    EXPECT_EQ(log, (std::vector<std::string> { "s3", "k3" }));
}

// A window's last handler may destroy the window, and with it the source's list, mid-raise.
struct Destroyer {
    // Points at the owning pointer rather than the list, so a second reset after the list is gone
    // acts on a null pointer and does nothing.
    std::unique_ptr<EventHandlerList<int>>* owner { nullptr };
    int calls { 0 };
    void Destroy(int)
    {
        ++calls;
        owner->reset();
    }
};

TEST(EventHandlerListTest, AHandlerMayDestroyTheListItIsCalledFrom)
{
    auto list = std::make_unique<EventHandlerList<int>>();
    Destroyer first { &list };
    Destroyer second { &list };
    list->Hook(&second, &Destroyer::Destroy);
    list->Hook(&first, &Destroyer::Destroy);
    // The first handler frees the list while Raise is still on the stack, so Raise must continue
    // from state that outlives the list object. This differs from an explicit unhook, which does
    // stop a pending call.
    list->Raise(1);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(first.calls, 1);
    // The handlers present when the raise started still run; the list's end does not cut it short.
    EXPECT_EQ(second.calls, 1);
}

TEST(RenameNameTest, NamesAreOnePathComponentHoweverTheyCame)
{
    struct Case {
        const char16_t* typed;
        common::RenameVerdict verdict;
        const char16_t* name;
    };
    // The length limit is 255 bytes of UTF-8, not characters: 255 letters pass and 256 fail, while
    // 86 Hangul syllables at 3 bytes each also fail. These strings must stay alive through the
    // loop because the table keeps raw pointers into them.
    const std::u16string longName(256, u'a');
    const std::u16string longest(255, u'a');
    const std::u16string hangul(86, u'가'); // 258 bytes of UTF-8
    const Case cases[] = {
        { u"여름 바다", common::RenameVerdict::Ok, u"여름 바다" },
        { u"  photo  ", common::RenameVerdict::Ok, u"photo" },
        { u"", common::RenameVerdict::Empty, u"" },
        { u"   ", common::RenameVerdict::Empty, u"" },
        { u".", common::RenameVerdict::DotName, u"" },
        { u"..", common::RenameVerdict::DotName, u"" },
        { u"../escape", common::RenameVerdict::Separator, u"" },
        { u"a/b", common::RenameVerdict::Separator, u"" },
        { u"a\\b", common::RenameVerdict::Separator, u"" },
        { u"pasted\nline", common::RenameVerdict::ForbiddenChar, u"" },
        { u"tab\tinside", common::RenameVerdict::ForbiddenChar, u"" },
        { u"what?", common::RenameVerdict::ForbiddenChar, u"" },
        { u"a:b", common::RenameVerdict::ForbiddenChar, u"" },
        { longest.c_str(), common::RenameVerdict::Ok, longest.c_str() },
        { longName.c_str(), common::RenameVerdict::TooLong, u"" },
        { hangul.c_str(), common::RenameVerdict::TooLong, u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win32::ToUtf8(c.typed));
        // Outer spaces are trimmed before the name is judged, so blanks alone count as Empty,
        // while inner spaces survive. "../escape" reports Separator, as DotName is for the exact
        // names "." and "..". Any verdict other than Ok comes with an empty name.
        const common::RenameCheck check = common::CheckRenameComponent(c.typed);
        EXPECT_EQ(check.verdict, c.verdict);
        EXPECT_EQ(check.name, std::u16string(c.name));
    }
    // The old extension is carried over with its case intact. A leading dot does not start an
    // extension, so ".hidden" contributes nothing, just like a name with no dot.
    EXPECT_EQ(common::WithOldExtension(u"new", u"old.JPG"), u"new.JPG");
    EXPECT_EQ(common::WithOldExtension(u"new", u".hidden"), u"new");
    EXPECT_EQ(common::WithOldExtension(u"new", u"plain"), u"new");
}

} // namespace

} // namespace viewer
