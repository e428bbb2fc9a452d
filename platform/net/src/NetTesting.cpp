#include "net/NetTesting.h"

#include "net/ClientTls.h"

namespace net {

// Linked without the module (the module itself, the implementation's tests): the one context.
void TrustCertificateAuthorityForTests(const std::string& pemFile)
{
    TrustInClientTlsContextForTests(pemFile);
}

} // namespace net
