/*
 * Reads the service addresses from the settings, falling back to built-in defaults, and decides
 * whether a given URL belongs to one of them. The functions returning an address go through
 * ReadSetting on each call and keep no copy here. The URL tests reduce both sides to scheme, host
 * and port and compare those, so paths and letter case of the host do not matter.
 */
#include "account/AccountSettings.h"

#include "AsciiText.h"
#include "api/config/CloudSettings.h"

#include "online/Online.h"

#include <algorithm>
#include <cctype>

using namespace cloud;

namespace account::settings {

namespace {

constexpr unsigned short kHttpsPort = 443;

std::string ReadSetting(const char16_t* name, const char* fallback)
{
    return CloudSettings::ReadAddressSetting(kSettingsKey, name, fallback);
}


struct Origin {
    std::string scheme, host;
    unsigned short port { 0 };
    bool valid { false };
};

// Without the online module no address reads, so none counts as the portal's.
Origin OriginOf(std::string_view url)
{
    Origin origin;
    online::UrlParts parts;
    if (online::ParseUrl(std::string(url), parts)) {
        origin.scheme = AsciiLower(parts.scheme);
        origin.host = AsciiLower(parts.host);
        origin.port = parts.port;
        // An address without a host, or with user information before the host, stays invalid and
        // so matches nothing.
        origin.valid = !origin.host.empty() && parts.userInfo.empty();
    }
    return origin;
}

bool SameOrigin(const Origin& a, const Origin& b)
{
    return a.valid && b.valid && a.scheme == b.scheme && a.host == b.host && a.port == b.port;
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

std::string EventBase()
{
    return ReadSetting(kEventValue, kDefaultEvent);
}

std::string PortalDomain()
{
    return AsciiLower(ReadSetting(kPortalDomainValue, kDefaultPortalDomain));
}

bool IsIdServiceUrl(std::string_view url)
{
    const Origin origin = OriginOf(url);
    // The scheme is tested apart from the origin: a base configured with plain http matches no
    // address.
    return origin.scheme == "https" && SameOrigin(origin, OriginOf(IdServiceBase()));
}

std::u16string HelpPageAddress()
{
    const std::string address = IdServiceBase() + "/ops/step2/faq.tessaly?parentId=13069&depth=2";
    return std::u16string(address.begin(), address.end());
}

bool IsPortalUrl(std::string_view url)
{
    const Origin origin = OriginOf(url);
    if (!origin.valid || origin.scheme != "https")
        return false;
    if (SameOrigin(origin, OriginOf(IdServiceBase())) || SameOrigin(origin, OriginOf(IdStaticBase())))
        return true;
    // Other hosts of the portal's domain count on port 443 alone, while the two configured bases
    // above match on their own port.
    return origin.port == kHttpsPort && CloudSettings::HostInDomain(origin.host, PortalDomain());
}

} // namespace account::settings
