/*
 * Checks how a colour is obtained through the desktop portal when the screen itself cannot be
 * read. The first tests cover the pure parts: turning a portal channel into a byte, a screen made
 * of one colour, and the choice between desktop and portal. The others run against a private
 * session bus, where a fake portal answers PickColor as an Answer describes. A test fills in the
 * Answer, starts the portal with it, calls PickColourThroughPortal and compares the outcome. The
 * portal must be stopped before the next Answer is put in place.
 */
#include "pixelpicker/HuepickerProgram.h"
#include "pixelpicker/PortalPick.h"
#include "pixelpicker/ScreenSource.h"

#include "BusObject.h"
#include "PrivateSessionBus.h"
#include "TempEnv.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

using namespace pixelpicker;

namespace {

TEST(PortalChannel, ScaledRoundedAndClamped)
{
    struct Case {
        double value;
        unsigned channel;
    };
    // Channels are value * 255, rounded: 0.5 gives 127.5 and so 128, 1.49 / 255 gives 1 and 1.5 /
    // 255 gives 2. Values outside 0 to 1 are clamped to the nearer end, and NaN, which has no
    // nearer end, must give 0.
    const Case cases[] = {
        { 0.0, 0 },
        { 1.0, 255 },
        { 0.2, 51 },
        { 0.5, 128 },
        { 1.5 / 255, 2 },
        { 1.49 / 255, 1 },
        { 0.49 / 255, 0 },
        { -0.1, 0 },
        { 1.7, 255 },
        { std::nan(""), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(PortalChannel(c.value), c.channel);
    }
}

TEST(PickedColourScreen, EveryPixelIsThePick)
{
    auto screen = PickedColourScreen(RGB(12, 34, 56));
    std::vector<uint32_t> pixels;
    // The rectangle the magnifier reads for a pointer at (100, 50): 109 - 91 = 18 columns by 58 -
    // 43 = 15 rows.
    ASSERT_TRUE(screen->Read(RECT { 91, 43, 109, 58 }, pixels));
    ASSERT_EQ(pixels.size(), 18u * 15u);
    for (uint32_t p : pixels)
        EXPECT_EQ(p, RGB(12, 34, 56));
    // A rectangle without area is a failed read, not a successful one with no pixels.
    EXPECT_FALSE(screen->Read(RECT { 5, 5, 5, 9 }, pixels)) << "no width";
    EXPECT_FALSE(screen->Read(RECT { 5, 5, 9, 5 }, pixels)) << "no height";
    ASSERT_TRUE(screen->Read(RECT { 5, 5, 6, 6 }, pixels)) << "one pixel";
    EXPECT_EQ(pixels.size(), 1u);
    // The pointer is always known, at the origin: the picker shows the pick at once.
    POINT pointer { 7, 7 };
    EXPECT_TRUE(screen->Pointer(pointer));
    EXPECT_EQ(pointer.x, 0);
    EXPECT_EQ(pointer.y, 0);
}

// Each row gives what ChooseScreen is told and what must come back: a screen to show, or an exit
// code, with a message to the user only when there is no portal.
TEST(ChooseScreen, TheDesktopWhenReadableElseOnePortalPick)
{
    struct Case {
        const char* name;
        bool readable;
        PortalPick pick;
        bool screen;
        std::optional<int> exitCode;
        bool tell;
        bool asked;
    };
    // The first row offers a pick as well, to show that a readable desktop wins and the portal is
    // not even asked. Cancelling is the user's own choice and ends with 0 silently; a missing
    // portal ends with 1 and the message.
    const Case cases[] = {
        { "a readable desktop", true, { PortalPick::Outcome::Picked, RGB(1, 2, 3) }, true, std::nullopt, false, false },
        { "picked", false, { PortalPick::Outcome::Picked, RGB(1, 2, 3) }, true, std::nullopt, false, true },
        { "cancelled", false, { PortalPick::Outcome::Cancelled, 0 }, false, 0, false, true },
        { "no portal", false, { PortalPick::Outcome::Unavailable, 0 }, false, 1, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool asked = false;
        // The callback stands in for the portal call and records that it was made.
        ScreenChoice choice = ChooseScreen(c.readable, [&] {
            asked = true;
            return c.pick;
        });
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(choice.screen != nullptr, c.screen);
        EXPECT_EQ(choice.exitCode, c.exitCode);
        EXPECT_EQ(choice.tellNoScreen, c.tell);
        // Only a picked screen has known pixels; those of the real desktop depend on the machine.
        if (c.screen && !c.readable) {
            std::vector<uint32_t> pixels;
            ASSERT_TRUE(choice.screen->Read(RECT { 0, 0, 2, 2 }, pixels));
            EXPECT_EQ(pixels, std::vector<uint32_t>(4, RGB(1, 2, 3)));
        }
    }
}

// A session bus of our own (dbus-daemon) and, on a thread, a portal that answers PickColor the
// way a test case says.
class PortalBus : public glimmora::test::TempEnvTest {
protected:
    // The defaults describe a portal that returns the expected handle and then sends response 0
    // with an empty dictionary. A test changes only the fields it is about.
    struct Answer {
        bool own { true };              // the portal's name is taken at all
        bool reply { true };            // PickColor returns a request handle
        bool samePath { true };         // ... the one the caller expects
        bool respond { true };          // the request's Response signal follows
        // The tests below expect 0 with a colour to be a pick, 1 a cancellation and 2 a failure.
        guint32 response { 0 };
        GVariant* results { nullptr };  // floating; taken by the signal
        bool strangerFirst { false };   // a Response from another connection comes first
        bool otherRequestFirst { false }; // the portal answers another request first
        bool answerTwice { false };     // a second Response (red) right behind the first, both
                                        // sent before the call's reply
    };

    void SetUp() override
    {
        TempEnvTest::SetUp();
        m_bus.emplace();
        // A fatal failure here keeps the test body from running, so no test goes on without its
        // bus.
        ASSERT_TRUE(m_bus->Started()) << "dbus-daemon did not start";
        m_address = m_bus->Address();
    }

    void TearDown() override
    {
        // The portal is connected to the private bus, so it goes before the bus does.
        StopPortal();
        m_bus.reset();
        TempEnvTest::TearDown();
    }

    void StartPortal(Answer answer)
    {
        // Stored before the portal exists, because OnCall reads it on the portal's thread as soon
        // as a call comes in.
        m_answer = answer;
        m_portal.emplace(m_address,
            "<node><interface name='org.freedesktop.portal.Screenshot'>"
            "<method name='PickColor'><arg type='s' direction='in'/>"
            "<arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
            "</interface></node>",
            "/org/freedesktop/portal/desktop", answer.own ? "org.freedesktop.portal.Desktop" : "",
            [this](GDBusConnection* bus, const char* sender, const char* method, GVariant* parameters,
                GDBusMethodInvocation* invocation) { OnCall(bus, sender, method, parameters, invocation); });
    }

    // Needed between the cases of a loop: the old portal must be gone before StartPortal
    // overwrites the answer it reads.
    void StopPortal() { m_portal.reset(); }

    // A further connection to the private bus; the caller owns the reference and has to unref it.
    GDBusConnection* Connect() { return glimmora::test::BusObject::Connect(m_address); }

private:
    // Plays the portal for one call: refuses it, or works out the request path, returns it as the
    // handle and sends the Response signals the Answer asks for. Signals go to the caller alone,
    // by its unique bus name.
    void OnCall(GDBusConnection* bus, const char* sender, const char* method, GVariant* parameters,
        GDBusMethodInvocation* invocation)
    {
        const Answer& a = m_answer;
        if (std::string(method) != "PickColor" || !a.reply) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.Failed", "no");
            return;
        }
        const gchar* token = "";
        GVariant* options = g_variant_get_child_value(parameters, 1);
        // "&s" lends a pointer into the options instead of copying, so they may be released only
        // after the path has been built from the token. Without a token the empty string stays.
        g_variant_lookup(options, "handle_token", "&s", &token);
        // The caller can work out the request path in advance from its own bus name, without the
        // colon and with dots as underscores: ":1.42" with token "t" gives ".../request/1_42/t".
        std::string name = sender + 1;
        for (char& c : name)
            if (c == '.')
                c = '_';
        // The other path cannot be foreseen by the caller, who learns it only from the reply.
        const std::string path = a.samePath ? "/org/freedesktop/portal/desktop/request/" + name + "/" + token
                                            : std::string("/org/freedesktop/portal/desktop/request/other/1");
        g_variant_unref(options);
        // The results are handed on as they are here, so a test that sets answerTwice must also
        // set results.
        if (a.answerTwice) {
            // Both answers are on their way before the call returns: the caller finds them
            // queued together once it starts waiting.
            g_dbus_connection_emit_signal(bus, sender, path.c_str(), "org.freedesktop.portal.Request", "Response",
                g_variant_new("(u@a{sv})", a.response, a.results), nullptr);
            GVariantBuilder red;
            g_variant_builder_init(&red, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&red, "{sv}", "color", g_variant_new("(ddd)", 1.0, 0.0, 0.0));
            g_dbus_connection_emit_signal(bus, sender, path.c_str(), "org.freedesktop.portal.Request", "Response",
                g_variant_new("(ua{sv})", 0u, &red), nullptr);
            // Sent on the same connection after both signals, so the caller receives it behind
            // them.
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
            return;
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
        if (a.strangerFirst) {
            // Someone else on the bus sends a Response on the request's path: not the portal.
            GDBusConnection* stranger = Connect();
            GVariantBuilder colour;
            g_variant_builder_init(&colour, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&colour, "{sv}", "color", g_variant_new("(ddd)", 1.0, 0.0, 0.0));
            g_dbus_connection_emit_signal(stranger, sender, path.c_str(), "org.freedesktop.portal.Request", "Response",
                g_variant_new("(ua{sv})", 0u, &colour), nullptr);
            // Pushes the stranger's signal out before the portal sends its own, so the false
            // answer really is ahead of the true one.
            g_dbus_connection_flush_sync(stranger, nullptr, nullptr);
            g_object_unref(stranger);
        }
        if (a.otherRequestFirst) {
            GVariantBuilder colour;
            g_variant_builder_init(&colour, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&colour, "{sv}", "color", g_variant_new("(ddd)", 1.0, 0.0, 0.0));
            // The real path with a "0" appended: a caller comparing only the beginning of the path
            // would wrongly accept this one.
            g_dbus_connection_emit_signal(bus, sender, (path + "0").c_str(), "org.freedesktop.portal.Request",
                "Response", g_variant_new("(ua{sv})", 0u, &colour), nullptr);
        }
        if (a.respond) {
            GVariant* results = a.results;
            // The "@a{sv}" format needs a finished dictionary, so missing results are sent as an
            // empty one.
            if (!results) {
                GVariantBuilder empty;
                g_variant_builder_init(&empty, G_VARIANT_TYPE_VARDICT);
                results = g_variant_builder_end(&empty);
            }
            g_dbus_connection_emit_signal(bus, sender, path.c_str(), "org.freedesktop.portal.Request", "Response",
                g_variant_new("(u@a{sv})", a.response, results), nullptr);
        }
    }

    // Members are destroyed in reverse order, so the portal goes before the answer it reads and
    // the bus it is connected to.
    std::optional<glimmora::test::PrivateSessionBus> m_bus;
    std::string m_address;
    Answer m_answer;
    std::optional<glimmora::test::BusObject> m_portal;
};

// The result is a floating reference that the signal takes over, so each call serves one answer
// only; a second one needs a new call.
GVariant* ColourResults(double r, double g, double b)
{
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&results, "{sv}", "color", g_variant_new("(ddd)", r, g, b));
    return g_variant_builder_end(&results);
}

TEST_F(PortalBus, TheUsersPickIsTheColour)
{
    Answer answer;
    answer.results = ColourResults(0.2, 0.4, 0.6);
    StartPortal(answer);
    const PortalPick pick = PickColourThroughPortal(std::chrono::seconds(20));
    EXPECT_EQ(pick.outcome, PortalPick::Outcome::Picked);
    // 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153; three different values also reveal swapped
    // channels.
    EXPECT_EQ(pick.colour, RGB(51, 102, 153));
}

TEST_F(PortalBus, AnAnswerOnThePortalsOwnPathCounts)
{
    Answer answer;
    // The handle differs from the one worked out in advance, so the caller must listen on the path
    // in the reply to hear the answer.
    answer.samePath = false;
    answer.results = ColourResults(1.0, 0.0, 1.0);
    StartPortal(answer);
    const PortalPick pick = PickColourThroughPortal(std::chrono::seconds(20));
    EXPECT_EQ(pick.outcome, PortalPick::Outcome::Picked);
    EXPECT_EQ(pick.colour, RGB(255, 0, 255));
}

TEST_F(PortalBus, OnlyThePortalsAnswerToOurRequestIsHeard)
{
    // The false answer is red and the true one blue, so the colour shows which was taken. One
    // round gets the sender wrong, the other the path.
    for (const bool stranger : { true, false }) {
        SCOPED_TRACE(stranger ? "a stranger answers first" : "the portal answers another request first");
        Answer answer;
        answer.strangerFirst = stranger;
        answer.otherRequestFirst = !stranger;
        answer.results = ColourResults(0.0, 0.0, 1.0);
        StartPortal(answer);
        const PortalPick pick = PickColourThroughPortal(std::chrono::seconds(20));
        EXPECT_EQ(pick.outcome, PortalPick::Outcome::Picked);
        EXPECT_EQ(pick.colour, RGB(0, 0, 255)) << "the first answer's red must not count";
        StopPortal();
    }
}

// The first answer is the pick: a second one right behind it changes nothing.
TEST_F(PortalBus, OnlyTheFirstAnswerCounts)
{
    Answer answer;
    answer.answerTwice = true;
    answer.results = ColourResults(0.0, 1.0, 0.0);
    StartPortal(answer);
    const PortalPick pick = PickColourThroughPortal(std::chrono::seconds(20));
    EXPECT_EQ(pick.outcome, PortalPick::Outcome::Picked);
    // Red here would mean that the second answer had overwritten the first.
    EXPECT_EQ(pick.colour, RGB(0, 255, 0));
}

TEST_F(PortalBus, AnythingButAColourIsNoPick)
{
    struct Case {
        const char* name;
        guint32 response;
        // A function rather than a value: the floating dictionary is made only when its case runs,
        // and is used up by that one signal.
        GVariant* (*results)();
        PortalPick::Outcome outcome;
    };
    // The first two rows carry a proper colour, so only the response code can turn them down. The
    // last two have the code for success but no usable colour.
    const Case cases[] = {
        { "cancelled by the user", 1, [] { return ColourResults(0.1, 0.1, 0.1); }, PortalPick::Outcome::Cancelled },
        { "failed", 2, [] { return ColourResults(0.1, 0.1, 0.1); }, PortalPick::Outcome::Unavailable },
        { "no colour", 0, []() -> GVariant* { return nullptr; }, PortalPick::Outcome::Unavailable },
        { "colour of the wrong type",
            0,
            [] {
                GVariantBuilder b;
                g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
                // Three integers under the right key, where a colour is three doubles.
                g_variant_builder_add(&b, "{sv}", "color", g_variant_new("(iii)", 1, 2, 3));
                return g_variant_builder_end(&b);
            },
            PortalPick::Outcome::Unavailable },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer answer;
        answer.response = c.response;
        answer.results = c.results();
        StartPortal(answer);
        EXPECT_EQ(PickColourThroughPortal(std::chrono::seconds(20)).outcome, c.outcome);
        StopPortal();
    }
}

// Each block breaks the way to an answer at a later or more basic point, and all must end as
// Unavailable rather than Cancelled, since the user decided nothing.
TEST_F(PortalBus, NoPortalNoAnswerNoBus)
{
    {
        SCOPED_TRACE("nobody owns the portal's name");
        Answer answer;
        answer.own = false;
        StartPortal(answer);
        EXPECT_EQ(PickColourThroughPortal(std::chrono::seconds(20)).outcome, PortalPick::Outcome::Unavailable);
        StopPortal();
    }
    {
        SCOPED_TRACE("the call is refused");
        Answer answer;
        answer.reply = false;
        StartPortal(answer);
        EXPECT_EQ(PickColourThroughPortal(std::chrono::seconds(20)).outcome, PortalPick::Outcome::Unavailable);
        StopPortal();
    }
    {
        SCOPED_TRACE("the user never answers: the wait ends at its limit");
        Answer answer;
        answer.respond = false;
        StartPortal(answer);
        // The handle arrives but no Response does, so this case lasts the whole limit; 200 ms
        // keeps it short.
        EXPECT_EQ(PickColourThroughPortal(std::chrono::milliseconds(200)).outcome, PortalPick::Outcome::Unavailable);
        StopPortal();
    }
    {
        SCOPED_TRACE("no session bus");
        // Comes last because the address stays changed for the rest of the test, and the cases
        // above need the private bus.
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        EXPECT_EQ(PickColourThroughPortal(std::chrono::seconds(20)).outcome, PortalPick::Outcome::Unavailable);
    }
}

} // namespace
