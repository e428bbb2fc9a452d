// Selecting files in the file manager goes through the desktop's FileManager1 service, which
// every common Linux file manager answers; the session bus is reached only where it already
// is (no bus is started for us), so a desktop without one falls back to opening the folder.

#include "shlobj.h"

#include "fileapi.h"
#include "processthreadsapi.h"
#include "shell/ItemIdList.h"

#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A file manager started by the call (bus activation) may take a moment to answer.
constexpr int kShowTimeoutMs = 5000;

std::string SessionBusAddress()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat info {};
        if (stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode))
            return "unix:path=" + socket;
    }
    return {};
}

bool ShowItemsOnBus(const std::vector<std::string>& uris)
{
    const std::string address = SessionBusAddress();
    if (address.empty())
        return false;
    GError* error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
    for (const std::string& uri : uris)
        g_variant_builder_add(&list, "s", uri.c_str());
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &list, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, kShowTimeoutMs, nullptr, &error);
    const bool shown = reply != nullptr;
    if (reply)
        g_variant_unref(reply);
    g_clear_error(&error);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return shown;
}

bool Exists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

bool IsFolder(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

} // namespace

HRESULT SHOpenFolderAndSelectItems(PCIDLIST_ABSOLUTE folder, UINT count, PCUITEMID_CHILD_ARRAY items, DWORD)
{
    if (!folder || (count > 0 && !items))
        return E_INVALIDARG;
    const std::string folderPath = shell::PathOfIdList(folder);
    if (folderPath.empty())
        return E_FAIL;
    std::vector<std::string> paths;
    if (count == 0)
        paths.push_back(folderPath);
    for (UINT i = 0; i < count; ++i) {
        if (!items[i])
            return E_INVALIDARG;
        ItemIdListPtr whole(ILCombine(folder, items[i]));
        const std::string path = whole ? shell::PathOfIdList(whole.Get()) : std::string();
        if (path.empty())
            return E_FAIL;
        paths.push_back(path);
    }
    std::vector<std::string> uris;
    for (const std::string& path : paths) {
        if (!Exists(path))
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        uris.push_back(win32::FileUri(path));
    }
    if (ShowItemsOnBus(uris))
        return S_OK;
    // No file manager answers: the folder that holds the items, or a lone folder itself.
    std::string open = folderPath;
    if (count == 0 && !IsFolder(folderPath))
        open = std::filesystem::path(folderPath).parent_path().string();
    const std::u16string wide = win32::WidePath(open);
    const auto result
        = reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, u"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32 ? S_OK : E_FAIL;
}
