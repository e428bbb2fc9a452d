#pragma once

// A file manager on a test's own session bus that records what ShowItems was asked (the URIs of
// each call, in order), or refuses every call. Include with gio.

#include "BusObject.h"

#include <gio/gio.h>

#include <mutex>
#include <string>
#include <vector>

namespace glimmora::test {

class FakeFileManager {
public:
    FakeFileManager(const std::string& address, bool refuse)
        : m_refuse(refuse)
        , m_object(address,
              "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
              "<arg type='as' direction='in'/><arg type='s' direction='in'/></method></interface></node>",
              "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
              [this](GDBusConnection*, const char*, const char* method, GVariant* parameters,
                  GDBusMethodInvocation* invocation) { OnCall(method, parameters, invocation); })
    {
    }

    std::vector<std::vector<std::string>> Calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

private:
    void OnCall(const char* method, GVariant* parameters, GDBusMethodInvocation* invocation)
    {
        std::vector<std::string> uris;
        GVariantIter* list = nullptr;
        const gchar* startup = nullptr;
        g_variant_get(parameters, "(as&s)", &list, &startup);
        const gchar* uri = nullptr;
        while (g_variant_iter_next(list, "&s", &uri))
            uris.emplace_back(uri);
        g_variant_iter_free(list);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_calls.push_back(uris);
        }
        if (m_refuse || std::string(method) != "ShowItems")
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "no");
        else
            g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    bool m_refuse;
    std::mutex m_mutex;
    std::vector<std::vector<std::string>> m_calls;
    BusObject m_object; // last: its thread stops before the rest goes
};

} // namespace glimmora::test
