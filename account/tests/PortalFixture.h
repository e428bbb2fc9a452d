#pragma once

// A temporary home with the portal's addresses pointed at loopback fakes over HTTPS with the
// test authority: the ID service, its static host and the toolbar id service, each a
// FakeAlbumServer answering from tables. The portal domain is one no loopback host is in, so
// only the fakes' own origins count as the portal.

#include "FakeAlbumServer.h"
#include "TempEnv.h"

#include <crypto++/rsa.h>

#include <memory>
#include <string>

namespace glimmora::test {

// The loopback servers' test authority, trusted by the online module (and WinINet's).
void TrustTestAuthority();

// The three fakes, started and named in the settings.
void StartPortalFakes(std::unique_ptr<FakeAlbumServer>& id, std::unique_ptr<FakeAlbumServer>& staticHost,
    std::unique_ptr<FakeAlbumServer>& toolbar);

class PortalTest : public TempEnvTest {
protected:
    // Every test's cloud-drive look-up points at a closed loopback port unless it says otherwise.
    void SetUp() override;
    // Closes the process's cloud drive.
    void TearDown() override;

public:
    // The cloud drive's look-up service (plain HTTP) and the only address it may hand out.
    static void PointDriveLookupAt(const std::string& host, int port);
    static void WriteSetting(const char16_t* name, const std::string& value);
    // "<host>:<port>" of a fake, as the Host header names it.
    static std::string HostOf(const FakeAlbumServer& server) { return server.Host(); }
    // The test's RSA key (made once per run) and a keys page for it.
    static const CryptoPP::RSA::PrivateKey& PrivateKey();
    static std::string KeysPage(const std::string& oneTimeKey = "otk1", const std::string& keyName = "kn7");
    // The plain text of an encpw value, decrypted with the test key; "" when it does not decrypt.
    static std::string Decrypt(const std::string& hex);
    // The value of a field of an urlencoded form or query ("" when absent), as sent.
    static std::string Field(const std::string& form, const std::string& name);

protected:
    std::unique_ptr<FakeAlbumServer> m_id;
    std::unique_ptr<FakeAlbumServer> m_static;
    std::unique_ptr<FakeAlbumServer> m_toolbar;
};

} // namespace glimmora::test
