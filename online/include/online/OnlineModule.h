#pragma once

// The calls of our online module (libglimmora_online.so): the portal exchange's HTTP(S)
// transport and address parsing, and the cloud drive's client. They are the suite's users of
// POCO and OpenSSL outside WinINet, so they live in a module the programs open on first use
// (Online.h) rather than link: a run that never signs in maps neither library.
//
// The table passes C++ types: the module is built with the programs, and one that is not of
// the same build (another table size) is not used.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class IStoviaDrive;

#define GLIMMORA_ONLINE_EXPORT __attribute__((visibility("default")))

namespace online {

// One request. Headers go out in this order after "User-Agent" (when given) and "Accept".
struct HttpRequest {
    std::string method;
    std::string url;
    std::string userAgent;
    std::vector<std::pair<std::string, std::string>> headers;
    // Sent as an application/x-www-form-urlencoded body when `hasForm`.
    bool hasForm { false };
    std::string form;
    bool allowPlainHttp { false };
    int timeoutSeconds { 30 };
    size_t maxBody { 1024 * 1024 };
};

// Status codes of an exchange that did not end in a whole reply.
constexpr int kRefused = -2; // not https (or http when allowed), no host, user info in the address
constexpr int kNotOpened = -3; // no connection, TLS refused, no reply, or no module
constexpr int kReadFailed = -4; // body cut short of its length, or larger than allowed

struct HttpReply {
    // The HTTP status, or one of the codes above.
    int status { kNotOpened };
    // Every header as it came, in order (names as sent).
    std::vector<std::pair<std::string, std::string>> headers;
    // Empty unless the whole body arrived.
    std::string body;
};

// The parts of an absolute address; the port is the scheme's when none is written.
struct UrlParts {
    std::string scheme;
    std::string userInfo;
    std::string host;
    uint16_t port { 0 };
    // Path, query and fragment as written ("" for none).
    std::string pathEtc;
};

} // namespace online

extern "C" {

struct GlimmoraOnlineTable {
    // sizeof(GlimmoraOnlineTable) as the module was built.
    size_t size;
    void (*Exchange)(const online::HttpRequest& request, online::HttpReply& reply);
    bool (*ParseUrl)(const std::string& url, online::UrlParts& parts);
    bool (*ResolveUrl)(const std::string& base, const std::string& reference, std::string& resolved);
    // The cloud drive's client behind the cloud API's drive interface; the caller owns it.
    IStoviaDrive* (*CreateStoviaDrive)();
    // Adds a certificate authority to the module's TLS context (tests' loopback servers).
    void (*TrustCertificateAuthorityForTests)(const char* pemFile);
};

// The module's one export; the table lives as long as the process.
GLIMMORA_ONLINE_EXPORT const GlimmoraOnlineTable* GlimmoraOnlineCalls();

} // extern "C"
