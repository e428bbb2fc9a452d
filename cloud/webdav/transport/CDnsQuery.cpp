/*
 * Turns a host name into IPv4 addresses in network byte order. Query first settles what needs no
 * look-up (an empty name, an address text, a cache-only request), then NeedsWire chooses between
 * the system's getaddrinfo and a direct DNS query, whose resolver settings come from a table by
 * way of ResolverOptions. Both paths append to the vector that Query has cleared and report
 * failure with the same codes. No state is kept between calls.
 */
#include "webdav/transport/CDnsQuery.h"

#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>
#include <sys/socket.h>

#include <cstring>

namespace webdav {

namespace {

// How each query option reaches the resolver: bits it sets and bits it clears.
struct ResolverRow {
    uint32_t option;
    unsigned long set;
    unsigned long clear;
};

// kDnsQueryNoHostsFile and kDnsQueryWireOnly have no row: they choose the wire path but change no
// resolver option.
constexpr ResolverRow kResolverRows[] = {
    { kDnsQueryAcceptTruncated, RES_IGNTC, 0 },
    { kDnsQueryUseTcpOnly, RES_USEVC, 0 },
    { kDnsQueryNoRecursion, 0, RES_RECURSE },
};

// Options that only a query on the wire can honour.
constexpr uint32_t kWireOptions
    = kDnsQueryAcceptTruncated | kDnsQueryUseTcpOnly | kDnsQueryNoRecursion | kDnsQueryNoHostsFile | kDnsQueryWireOnly;

constexpr size_t kAnswerBytes = 4096;

int32_t QuerySystem(const std::string& host, std::vector<uint32_t>& addresses)
{
    addrinfo hints {};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing the same address once per type;
    // AF_INET is what makes the cast to sockaddr_in below valid.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int error = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (error != 0 || !found)
        return error == EAI_NONAME ? kDnsNameError : kDnsServerFailure;
    for (addrinfo* a = found; a; a = a->ai_next)
        addresses.push_back(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return 0;
}

int32_t QueryWire(const std::string& host, uint32_t options, std::vector<uint32_t>& addresses)
{
    struct __res_state state { };
    if (res_ninit(&state) != 0)
        return kDnsServerFailure;
    state.options = CDnsQuery::ResolverOptions(state.options, options);
    unsigned char answer[kAnswerBytes];
    const int length = res_nquery(&state, host.c_str(), ns_c_in, ns_t_a, answer, sizeof answer);
    // The error lives in the resolver state, so it is copied out before the state is closed.
    const int herror = state.res_h_errno;
    res_nclose(&state);
    if (length < 0)
        return herror == HOST_NOT_FOUND ? kDnsNameError : kDnsServerFailure;
    ns_msg message;
    if (ns_initparse(answer, length, &message) != 0)
        return kDnsServerFailure;
    for (int i = 0; i < ns_msg_count(message, ns_s_an); ++i) {
        ns_rr record;
        if (ns_parserr(&message, ns_s_an, i, &record) != 0)
            break;
        if (ns_rr_type(record) != ns_t_a || ns_rr_rdlen(record) != sizeof(uint32_t))
            continue; // an alias on the way to the address
        uint32_t address = 0;
        // Record data has no guaranteed alignment, hence the copy; the bytes stay in network
        // order.
        std::memcpy(&address, ns_rr_rdata(record), sizeof address);
        addresses.push_back(address);
    }
    return 0;
}

} // namespace

unsigned long CDnsQuery::ResolverOptions(unsigned long base, uint32_t options)
{
    for (const ResolverRow& row : kResolverRows) {
        // Options 0x6 (TCP only, no recursion) set RES_USEVC and clear RES_RECURSE; all other bits
        // of the base stay as they were.
        if (options & row.option)
            base = (base | row.set) & ~row.clear;
    }
    return base;
}

bool CDnsQuery::NeedsWire(uint32_t options)
{
    return (options & kWireOptions) != 0;
}

int32_t CDnsQuery::Query(const std::string& host, uint32_t options, std::vector<uint32_t>& addresses) const
{
    addresses.clear();
    if (host.empty())
        return kDnsNameError;
    in_addr literal {};
    // Comes before the option checks, so an address text is answered even for a cache-only query.
    if (inet_pton(AF_INET, host.c_str(), &literal) == 1) {
        addresses.push_back(literal.s_addr);
        return 0;
    }
    // Nothing is cached on this side, so a cache-only query has nothing to answer.
    if (options & kDnsQueryCacheOnly)
        return kDnsNoRecords;
    const int32_t result = NeedsWire(options) ? QueryWire(host, options, addresses) : QuerySystem(host, addresses);
    // A reply may hold aliases and no address; that counts as no records, so 0 means at least one
    // address.
    if (result == 0 && addresses.empty())
        return kDnsNoRecords;
    return result;
}

} // namespace webdav
