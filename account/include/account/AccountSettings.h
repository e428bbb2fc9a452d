#pragma once

// Where the portal's services live, read from the settings (HKCU
// "SOFTWARE\Tessaly Corporation\Glimmora\Account") on every call, so a changed value counts
// from the next request on. Every address has a built-in default except the click statistics,
// which are sent nowhere until someone configures an address.

#include <string>
#include <string_view>

namespace account::settings {

constexpr const char16_t* kSettingsKey = u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Account";
constexpr const char16_t* kIdServiceValue = u"IdServiceBase";
constexpr const char16_t* kIdStaticValue = u"IdStaticBase";
constexpr const char16_t* kToolbarValue = u"ToolbarBase";
constexpr const char16_t* kPortalDomainValue = u"PortalDomain";
constexpr const char16_t* kStatisticsValue = u"StatisticsBase";
constexpr const char16_t* kEventValue = u"EventBase";

constexpr const char* kDefaultIdService = "https://nid.tessaly.com";
constexpr const char* kDefaultIdStatic = "https://static.nid.tessaly.com";
constexpr const char* kDefaultToolbar = "https://toolbar.tessaly.com";
constexpr const char* kDefaultPortalDomain = "tessaly.com";
constexpr const char* kDefaultEvent = "https://static.tessaly.com";

// Scheme, host and port, without a trailing slash.
std::string IdServiceBase();
std::string IdStaticBase();
std::string ToolbarBase();
// "" unless configured: then no click leaves the machine.
std::string StatisticsBase();
std::string PortalDomain();
// The content server of the event notice.
std::string EventBase();
// The suite's help page (the programs' F1), on the ID service's host.
std::u16string HelpPageAddress();

// An https address the login may go to: on the ID service's or its static host (host and port
// as configured), or on the portal domain or one of its sub-domains at the standard port.
bool IsPortalUrl(std::string_view url);
// An https address on the ID service's own host and port.
bool IsIdServiceUrl(std::string_view url);

} // namespace account::settings
