/*
 * Fills the constant table through which the loader reaches this module's WinINet calls.
 */
#include "net/NetModule.h"

#include "net/NetTesting.h"

#include "winerror.h"

namespace {

void TrustForTests(const char* pemFile)
{
    net::TrustCertificateAuthorityForTests(pemFile);
}

#define GLIMMORA_NET_TABLE_ENTRY(name) &::name,

// Initialised by position, so the entries must keep the struct's field order.
const GlimmoraNetTable kTable = {
    sizeof(GlimmoraNetTable),
    &::GetLastError,
    &::SetLastError,
    GLIMMORA_NET_WININET_CALLS(GLIMMORA_NET_TABLE_ENTRY) TrustForTests,
};

} // namespace

const GlimmoraNetTable* GlimmoraNetCalls()
{
    return &kTable;
}
