#include "account/AccountSettings.h"

#include "AsciiText.h"
#include "common/registry/CRegistry.h"

#include "winreg.h"
#include "winutf.h"

#include <Poco/Exception.h>
#include <Poco/URI.h>

#include <algorithm>
#include <cctype>

namespace account::settings {

namespace {

constexpr unsigned short kHttpsPort = 443;

std::string ReadSetting(const char16_t* name, const char* fallback)
{
    CRegistry registry(HKEY_CURRENT_USER);
    std::u16string text;
    if (!registry.ReadString(kSettingsKey, name, text) || text.empty())
        return fallback;
    std::string value = win32::ToUtf8(text);
    while (!value.empty() && value.back() == '/')
        value.pop_back();
    return value;
}


struct Origin {
    std::string scheme, host;
    unsigned short port { 0 };
    bool valid { false };
};

Origin OriginOf(std::string_view url)
{
    Origin origin;
    try {
        const Poco::URI uri { std::string(url) };
        origin.scheme = AsciiLower(uri.getScheme());
        origin.host = AsciiLower(uri.getHost());
        origin.port = uri.getPort();
        origin.valid = !origin.host.empty() && uri.getUserInfo().empty();
    } catch (const Poco::Exception&) {
    }
    return origin;
}

bool SameOrigin(const Origin& a, const Origin& b)
{
    return a.valid && b.valid && a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

bool InDomain(const std::string& host, const std::string& domain)
{
    if (domain.empty() || host.size() < domain.size())
        return false;
    if (host == domain)
        return true;
    return host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0
        && host[host.size() - domain.size() - 1] == '.';
}

} // namespace

std::string IdServiceBase()
{
    return ReadSetting(kIdServiceValue, kDefaultIdService);
}

std::string IdStaticBase()
{
    return ReadSetting(kIdStaticValue, kDefaultIdStatic);
}

std::string ToolbarBase()
{
    return ReadSetting(kToolbarValue, kDefaultToolbar);
}

std::string StatisticsBase()
{
    return ReadSetting(kStatisticsValue, "");
}

std::string PortalDomain()
{
    return AsciiLower(ReadSetting(kPortalDomainValue, kDefaultPortalDomain));
}

bool IsIdServiceUrl(std::string_view url)
{
    const Origin origin = OriginOf(url);
    return origin.scheme == "https" && SameOrigin(origin, OriginOf(IdServiceBase()));
}

bool IsPortalUrl(std::string_view url)
{
    const Origin origin = OriginOf(url);
    if (!origin.valid || origin.scheme != "https")
        return false;
    if (SameOrigin(origin, OriginOf(IdServiceBase())) || SameOrigin(origin, OriginOf(IdStaticBase())))
        return true;
    return origin.port == kHttpsPort && InDomain(origin.host, PortalDomain());
}

} // namespace account::settings
