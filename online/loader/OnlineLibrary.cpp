// The online module's calls as programs link them: the module is opened on first use.

#include "online/Online.h"

#include "api/stovia/IStoviaDrive.h"
#include "win32/SystemLibrary.h"

#include <string>

namespace {

std::string g_moduleFileForTests;

struct Entry {
    GLIMMORA_LIBRARY_CALL(GlimmoraOnlineCalls)
    bool loaded { false };
};

std::string ModuleFile()
{
    if (!g_moduleFileForTests.empty())
        return g_moduleFileForTests;
    return win32::OwnModuleFile(GLIMMORA_ONLINE_MODULE_NAME, GLIMMORA_ONLINE_MODULE);
}

// The module's table; null when the module or its export is missing, or it is of another build.
const GlimmoraOnlineTable* Module()
{
    static const GlimmoraOnlineTable* const table = [] {
        const Entry& entry
            = win32::LibraryCalls<Entry>(ModuleFile().c_str(), [](const win32::SystemLibrary& library, Entry& calls) {
                  return library.Bind(calls.GlimmoraOnlineCalls, "GlimmoraOnlineCalls");
              });
        const GlimmoraOnlineTable* calls = entry.loaded ? entry.GlimmoraOnlineCalls() : nullptr;
        return calls && calls->size == sizeof(GlimmoraOnlineTable) ? calls : nullptr;
    }();
    return table;
}

} // namespace

namespace online {

bool Available()
{
    return Module() != nullptr;
}

void Exchange(const HttpRequest& request, HttpReply& reply)
{
    reply = {};
    if (const GlimmoraOnlineTable* module = Module())
        module->Exchange(request, reply);
    else
        reply.status = kNotOpened;
}

bool ParseUrl(const std::string& url, UrlParts& parts)
{
    parts = {};
    const GlimmoraOnlineTable* module = Module();
    return module && module->ParseUrl(url, parts);
}

std::string ResolveUrl(const std::string& base, const std::string& reference)
{
    std::string resolved;
    const GlimmoraOnlineTable* module = Module();
    if (!module || !module->ResolveUrl(base, reference, resolved))
        return {};
    return resolved;
}

std::unique_ptr<IStoviaDrive> CreateStoviaDrive()
{
    const GlimmoraOnlineTable* module = Module();
    return std::unique_ptr<IStoviaDrive>(module ? module->CreateStoviaDrive() : nullptr);
}

void TrustCertificateAuthorityForTests(const std::string& pemFile)
{
    if (const GlimmoraOnlineTable* module = Module())
        module->TrustCertificateAuthorityForTests(pemFile.c_str());
}

void UseModuleFileForTests(const char* path)
{
    g_moduleFileForTests = path;
}

} // namespace online
