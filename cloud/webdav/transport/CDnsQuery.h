#pragma once

// The host look-up of the drive connection. A plain query goes through the system's resolver
// (hosts file, then DNS); options that ask for the DNS wire itself (no hosts file, TCP only, no
// recursion, truncated answers) query DNS directly with those resolver settings.

#include <cstdint>
#include <string>
#include <vector>

namespace webdav {

// Query options of the connection's owners; every owner passes kDnsQueryStandard.
constexpr uint32_t kDnsQueryStandard = 0x0;
constexpr uint32_t kDnsQueryAcceptTruncated = 0x1;
constexpr uint32_t kDnsQueryUseTcpOnly = 0x2;
constexpr uint32_t kDnsQueryNoRecursion = 0x4;
constexpr uint32_t kDnsQueryBypassCache = 0x8;
constexpr uint32_t kDnsQueryCacheOnly = 0x10;
constexpr uint32_t kDnsQueryNoHostsFile = 0x40;
constexpr uint32_t kDnsQueryWireOnly = 0x100;

// What a failed query answers (the Windows codes of the same failures).
constexpr int32_t kDnsNameError = 9003;
constexpr int32_t kDnsNoRecords = 9501;
constexpr int32_t kDnsServerFailure = 9002;

class CDnsQuery {
public:
    // 0 and the host's IPv4 addresses (network order) in the answer's order, else an error.
    // An address text is its own answer.
    int32_t Query(const std::string& host, uint32_t options, std::vector<uint32_t>& addresses) const;

    // The resolver's option word for these query options, starting from `base`.
    static unsigned long ResolverOptions(unsigned long base, uint32_t options);
    static bool NeedsWire(uint32_t options);
};

} // namespace webdav
