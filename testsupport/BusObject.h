#pragma once

// A D-Bus object of the test's own, served on a thread of its own: one interface (from its
// introspection XML) at one path, its methods answered by a callback, and optionally a
// well-known name owned for it. Include with gio; the object lives until destroyed.

#include <gio/gio.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace glimmora::test {

class BusObject {
public:
    // Runs on the object's thread; answers through the invocation.
    using Method = std::function<void(GDBusConnection* bus, const char* sender, const char* method,
        GVariant* parameters, GDBusMethodInvocation* invocation)>;

    // An empty `name` owns none.
    BusObject(std::string address, std::string xml, std::string path, std::string name, Method method)
        : m_address(std::move(address))
        , m_xml(std::move(xml))
        , m_path(std::move(path))
        , m_name(std::move(name))
        , m_method(std::move(method))
    {
        m_context = g_main_context_new();
        m_loop = g_main_loop_new(m_context, FALSE);
        m_thread = std::thread([this] { Serve(); });
        // Serve() says when the object is registered and its name owned (or refused).
        while (!m_ready.load())
            std::this_thread::yield();
    }
    ~BusObject()
    {
        g_main_context_invoke(m_context, [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        }, m_loop);
        m_thread.join();
        g_main_loop_unref(m_loop);
        g_main_context_unref(m_context);
    }
    BusObject(const BusObject&) = delete;
    BusObject& operator=(const BusObject&) = delete;

    // A new connection to the same bus, the caller's to unref.
    static GDBusConnection* Connect(const std::string& address)
    {
        return g_dbus_connection_new_for_address_sync(address.c_str(),
            GDBusConnectionFlags(
                G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
    }

private:
    static void OnCall(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar* method,
        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
    {
        static_cast<BusObject*>(data)->m_method(bus, sender, method, parameters, invocation);
    }

    void Serve()
    {
        g_main_context_push_thread_default(m_context);
        GDBusConnection* bus = Connect(m_address);
        GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(m_xml.c_str(), nullptr);
        static const GDBusInterfaceVTable kTable = { OnCall, nullptr, nullptr, {} };
        guint object = g_dbus_connection_register_object(
            bus, m_path.c_str(), info->interfaces[0], &kTable, this, nullptr, nullptr);
        if (!m_name.empty()) {
            GVariant* owned = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", m_name.c_str(), 4u),
                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
            if (owned)
                g_variant_unref(owned);
        }
        m_ready = true;
        g_main_loop_run(m_loop);
        g_dbus_connection_unregister_object(bus, object);
        g_dbus_node_info_unref(info);
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
        while (g_main_context_iteration(m_context, FALSE)) { }
        g_main_context_pop_thread_default(m_context);
    }

    std::string m_address;
    std::string m_xml;
    std::string m_path;
    std::string m_name;
    Method m_method;
    GMainContext* m_context { nullptr };
    GMainLoop* m_loop { nullptr };
    std::thread m_thread;
    std::atomic<bool> m_ready { false };
};

} // namespace glimmora::test
