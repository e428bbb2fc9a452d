#pragma once

#include <string>

namespace net {

// Adds a certificate authority to the ones this process trusts, so tests can serve HTTPS
// from a loopback server whose certificate it signed.
void TrustCertificateAuthorityForTests(const std::string& pemFile);

} // namespace net
