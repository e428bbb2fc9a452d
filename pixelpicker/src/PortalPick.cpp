/*
 * Asks the desktop portal over D-Bus to let the user pick a colour, and wraps the result as a
 * screen of that one colour. PickColourThroughPortal finds the portal's unique name, subscribes to
 * the Response signal, calls PickColor and then runs a private main context until OnResponse or
 * OnTimeout sets a flag in the shared Wait. A failure along the way leaves the outcome at its
 * default, Unavailable.
 */
#include "pixelpicker/PortalPick.h"

#include "pixelpicker/ScreenSource.h"

#include <gio/gio.h>

#include <atomic>
#include <cmath>
#include <string>
#include <unistd.h>

namespace pixelpicker {
namespace {

constexpr char kPortalName[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kScreenshot[] = "org.freedesktop.portal.Screenshot";
constexpr char kRequest[] = "org.freedesktop.portal.Request";
// Limits a single bus call; the user's time to answer is limited separately.
constexpr int kCallTimeoutMs = 25000;
constexpr guint32 kResponseSuccess = 0;
constexpr guint32 kResponseCancelled = 1;

// Owns one GLib pointer and frees it at the end of its scope unless null. Copying is disabled, as
// two owners would free it twice.
template <class T, void (*Free)(T*)> struct GPtr {
    T* p { nullptr };
    GPtr() = default;
    explicit GPtr(T* value) : p(value) { }
    GPtr(const GPtr&) = delete;
    GPtr& operator=(const GPtr&) = delete;
    ~GPtr()
    {
        if (p)
            Free(p);
    }
};
// g_object_unref takes an untyped pointer, so it does not fit GPtr's typed Free parameter
// directly; g_free needs the same kind of wrapper below.
void UnrefObject(GDBusConnection* c) { g_object_unref(c); }
using Connection = GPtr<GDBusConnection, UnrefObject>;
using Variant = GPtr<GVariant, g_variant_unref>;
using Context = GPtr<GMainContext, g_main_context_unref>;
void FreeString(gchar* s) { g_free(s); }
using Text = GPtr<gchar, FreeString>;

// Lives on the stack of PickColourThroughPortal, and both callbacks get its address, so the
// subscription and the timer must be gone before that function returns.
struct Wait {
    std::string portal; // the unique name that owns the portal's name
    std::string path;   // the request the portal answers on (its reply to PickColor)
    bool answered { false };
    bool timedOut { false };
    PortalPick pick;
};

// Runs only while we iterate our context, after the call returned and `path` is known.
void OnResponse(GDBusConnection*, const gchar* sender, const gchar* path, const gchar*, const gchar*,
    GVariant* parameters, gpointer data)
{
    Wait& wait = *static_cast<Wait*>(data);
    // Anyone on the bus can send us a signal; only the portal's, on our request, is the answer.
    if (wait.answered || !sender || wait.portal != sender || wait.path != path
        || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})")))
        return;
    // Set before the contents are examined, so a refusal or a reply without a colour ends the wait
    // too.
    wait.answered = true;
    guint32 response = 0;
    GVariant* results = nullptr;
    // The "@" form hands over a reference of our own, which the Variant below releases on each
    // return path.
    g_variant_get(parameters, "(u@a{sv})", &response, &results);
    Variant owned(results);
    if (response == kResponseCancelled) {
        wait.pick.outcome = PortalPick::Outcome::Cancelled;
        return;
    }
    if (response != kResponseSuccess)
        return;
    // Gives null when the entry is missing or is not three doubles; the pick then stays
    // Unavailable.
    Variant colour(g_variant_lookup_value(results, "color", G_VARIANT_TYPE("(ddd)")));
    if (!colour.p)
        return;
    double r = 0, g = 0, b = 0;
    g_variant_get(colour.p, "(ddd)", &r, &g, &b);
    wait.pick.outcome = PortalPick::Outcome::Picked;
    wait.pick.colour = RGB(PortalChannel(r), PortalChannel(g), PortalChannel(b));
}

gboolean OnTimeout(gpointer data)
{
    static_cast<Wait*>(data)->timedOut = true;
    return G_SOURCE_REMOVE;
}

class PickedColour final : public ScreenSource {
public:
    explicit PickedColour(COLORREF colour) : m_colour(colour) { }
    bool Pointer(POINT& pt) override
    {
        // A pointer that never moves makes the dialog draw on its first tick and after that just
        // when the hex box changes.
        pt = POINT { 0, 0 };
        return true;
    }
    bool Read(const RECT& rect, std::vector<uint32_t>& pixels) override
    {
        const long width = rect.right - rect.left, height = rect.bottom - rect.top;
        if (width <= 0 || height <= 0)
            return false;
        // The position is ignored: an 18 by 15 request gives 270 copies of the colour wherever it
        // lies.
        pixels.assign(static_cast<size_t>(width * height), m_colour);
        return true;
    }

private:
    COLORREF m_colour;
};

} // namespace

// Written as a negated comparison so that NaN also gives 0. For 0.5 the product 127.5 rounds to
// 128.
unsigned PortalChannel(double value)
{
    if (!(value > 0))
        return 0;
    if (value >= 1)
        return 255;
    return static_cast<unsigned>(std::lround(value * 255));
}

PortalPick PickColourThroughPortal(std::chrono::milliseconds limit)
{
    // Returning here needs no cleanup; once the context is pushed, failures must run on to the pop
    // at the end.
    Text address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!address.p)
        return {};
    // A context of our own: the wait below dispatches only the portal's answer.
    Context context(g_main_context_new());
    // Signals are delivered to the context that is the thread's default at subscription time, so
    // this must come before subscribing.
    g_main_context_push_thread_default(context.p);
    Wait wait;
    {
        // The inner scope releases the connection and its replies before the context is drained
        // and freed.
        Connection bus(g_dbus_connection_new_for_address_sync(address.p,
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr));
        Variant owner(bus.p ? g_dbus_connection_call_sync(bus.p, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                  "org.freedesktop.DBus", "GetNameOwner", g_variant_new("(s)", kPortalName),
                                  G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr)
                            : nullptr);
        if (owner.p) {
            const gchar* unique = nullptr;
            g_variant_get(owner.p, "(&s)", &unique);
            // Copied, because "&s" only lends a pointer into the reply.
            wait.portal = unique;
            static std::atomic<unsigned> serial { 0 };
            // Process id plus counter keeps tokens apart across processes and calls: process 4242
            // sends huepicker4242_1 first.
            const std::string token = "huepicker" + std::to_string(getpid()) + "_" + std::to_string(++serial);
            // Subscribed before the call, so an answer sent at once is queued for the wait below;
            // it is dispatched only once the reply told the request's path. The sender is
            // checked in OnResponse against the name's owner.
            const guint subscription = g_dbus_connection_signal_subscribe(bus.p, nullptr, kRequest,
                "Response", nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, &wait, nullptr);
            GVariantBuilder options;
            g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
            g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
            // The reply carries just the request's path; the colour comes later in the Response
            // signal. Building the arguments also consumes the options builder, so it needs no
            // clearing.
            Variant reply(g_dbus_connection_call_sync(bus.p, kPortalName, kPortalPath, kScreenshot, "PickColor",
                g_variant_new("(sa{sv})", "", &options), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE,
                kCallTimeoutMs, nullptr, nullptr));
            if (reply.p) {
                const gchar* handle = nullptr;
                g_variant_get(reply.p, "(&o)", &handle);
                wait.path = handle;
                // Started after the reply, so the limit covers the user's answer and not the call
                // itself. Five minutes become 300000 ms.
                GSource* timer = g_timeout_source_new(static_cast<guint>(limit.count()));
                g_source_set_callback(timer, OnTimeout, &wait, nullptr);
                g_source_attach(timer, context.p);
                while (!wait.answered && !wait.timedOut)
                    g_main_context_iteration(context.p, TRUE);
                // Destroying detaches the timer from the context; the unref then drops the
                // reference we got on creation.
                g_source_destroy(timer);
                g_source_unref(timer);
            }
            g_dbus_connection_signal_unsubscribe(bus.p, subscription);
            g_dbus_connection_close_sync(bus.p, nullptr, nullptr);
        }
    }
    // Drop what the closed connection left queued before the context goes.
    while (g_main_context_iteration(context.p, FALSE)) { }
    // Must pair with the push above, on the same thread.
    g_main_context_pop_thread_default(context.p);
    return wait.pick;
}

std::unique_ptr<ScreenSource> PickedColourScreen(COLORREF colour)
{
    return std::make_unique<PickedColour>(colour);
}

} // namespace pixelpicker
