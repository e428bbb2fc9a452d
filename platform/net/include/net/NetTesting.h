#pragma once

#include <string>

namespace net {

// Adds a certificate authority to the ones this process trusts, so tests can serve HTTPS
// from a loopback server whose certificate it signed. It reaches the WinINet module's TLS
// context (opening the module) and the program's own (ClientTls.h) when it links one.
void TrustCertificateAuthorityForTests(const std::string& pemFile);

// For tests, before the first WinINet call of a process: open `path` as the WinINet module
// instead of the one beside the program or in the build.
void UseModuleFileForTests(const char* path);

} // namespace net
