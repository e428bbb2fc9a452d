#pragma once

// The calls of our WinINet module (libglimmora_net.so). POCO, OpenSSL and the libraries they
// pull in are mapped only by a process that talks to the network: `net` forwards each WinINet
// call of wininet.h through this table, opening the module the first time one is made.

#include "wininet.h"

#include <stddef.h>

#define GLIMMORA_NET_EXPORT __attribute__((visibility("default")))

// The calls of wininet.h, in the order of the table.
#define GLIMMORA_NET_WININET_CALLS(X)                                                                                  \
    X(InternetOpenW)                                                                                                   \
    X(InternetConnectW)                                                                                                \
    X(InternetOpenUrlW)                                                                                                \
    X(InternetCloseHandle)                                                                                             \
    X(HttpOpenRequestW)                                                                                                \
    X(HttpAddRequestHeadersW)                                                                                          \
    X(HttpSendRequestW)                                                                                                \
    X(HttpSendRequestExW)                                                                                              \
    X(InternetWriteFile)                                                                                               \
    X(HttpEndRequestW)                                                                                                 \
    X(HttpQueryInfoW)                                                                                                  \
    X(InternetReadFile)                                                                                                \
    X(InternetQueryDataAvailable)                                                                                      \
    X(InternetSetOptionW)                                                                                              \
    X(InternetQueryOptionW)                                                                                            \
    X(InternetSetCookieW)                                                                                              \
    X(InternetGetCookieW)                                                                                              \
    X(InternetGetCookieExW)                                                                                            \
    X(InternetGetConnectedState)                                                                                       \
    X(InternetAttemptConnect)

#define GLIMMORA_NET_TABLE_CALL(name) decltype(&::name) name;

extern "C" {

struct GlimmoraNetTable {
    // sizeof(GlimmoraNetTable) as the module was built: a module of another build is not used.
    size_t size;
    // The module has its own last error per thread (its own copy of win32): a caller hands its
    // error in before a call and takes the call's out afterwards, as if the call were its own.
    DWORD (*GetLastError)();
    void (*SetLastError)(DWORD error);
    GLIMMORA_NET_WININET_CALLS(GLIMMORA_NET_TABLE_CALL)
    // net::TrustCertificateAuthorityForTests for the module's TLS context.
    void (*TrustCertificateAuthorityForTests)(const char* pemFile);
};

// The module's one export; the table lives as long as the process.
GLIMMORA_NET_EXPORT const GlimmoraNetTable* GlimmoraNetCalls();

} // extern "C"
