/*
 * Sets up portal tests with three HTTPS servers on loopback and supplies the server's side of the
 * RSA login. SetUp resets the online module first, then starts the fakes, writes their base
 * addresses into the registry settings and points the drive look-up. KeysPage and Decrypt share
 * the one key of PrivateKey, so text encrypted with a page's modulus and exponent can be read
 * back.
 */
#include "PortalFixture.h"

#include "account/AccountSettings.h"
#include "account/CloudDriveLogin.h"

#include "LoopbackServer.h"

#include "common/registry/CRegistry.h"
#include "net/NetTesting.h"
#include "online/Online.h"
#include "winreg.h"
#include "winutf.h"

#include <crypto++/hex.h>
#include <crypto++/osrng.h>

#include <mutex>

using namespace common;

namespace glimmora::test {

void TrustTestAuthority()
{
    net::TrustCertificateAuthorityForTests(LoopbackServer::TestAuthorityFile());
    online::TrustCertificateAuthorityForTests(LoopbackServer::TestAuthorityFile());
}

void StartPortalFakes(std::unique_ptr<FakeAlbumServer>& id, std::unique_ptr<FakeAlbumServer>& staticHost,
    std::unique_ptr<FakeAlbumServer>& toolbar)
{
    // Trust is registered once per process, before the first fake exists, while the fakes
    // themselves are made anew on each call.
    static std::once_flag trusted;
    std::call_once(trusted, [] { TrustTestAuthority(); });
    id = std::make_unique<FakeAlbumServer>(LoopbackServer::TrustedTlsContext());
    staticHost = std::make_unique<FakeAlbumServer>(LoopbackServer::TrustedTlsContext());
    toolbar = std::make_unique<FakeAlbumServer>(LoopbackServer::TrustedTlsContext());
    PortalTest::WriteSetting(account::settings::kIdServiceValue, id->Base());
    PortalTest::WriteSetting(account::settings::kIdStaticValue, staticHost->Base());
    PortalTest::WriteSetting(account::settings::kToolbarValue, toolbar->Base());
    PortalTest::WriteSetting(account::settings::kPortalDomainValue, "portal.invalid");
}

void PortalTest::SetUp()
{
    // The module keeps its own registry and data folder: they follow this test's home.
    online::ResetModuleForTests();
    StartPortalFakes(m_id, m_static, m_toolbar);
    PointDriveLookupAt("127.0.0.1", 9);
}

void PortalTest::TearDown()
{
    // The fakes are members, destroyed only after TearDown, so they still exist while the drive
    // closes.
    account::CloseProcessCloudDrive();
}

void PortalTest::PointDriveLookupAt(const std::string& host, int port)
{
    CRegistry registry(HKEY_CURRENT_USER);
    constexpr const char16_t* kDriveKey = u"Software\\Tessaly Corporation\\Glimmora\\CloudDrive";
    // A failed ASSERT returns from this function only: the caller goes on, with a test failure
    // recorded.
    ASSERT_TRUE(registry.WriteString(kDriveKey, u"LookupHost", win32::FromUtf8(host).c_str()));
    ASSERT_TRUE(registry.WriteDword(kDriveKey, u"LookupPort", static_cast<DWORD>(port)));
    ASSERT_TRUE(registry.WriteDword(kDriveKey, u"LookupSecure", 0));
    ASSERT_TRUE(registry.WriteString(kDriveKey, u"AllowedDomain", u"127.0.0.1"));
}

void PortalTest::WriteSetting(const char16_t* name, const std::string& value)
{
    CRegistry registry(HKEY_CURRENT_USER);
    const std::u16string wide = win32::FromUtf8(value);
    ASSERT_TRUE(registry.WriteString(account::settings::kSettingsKey, name, wide.c_str()));
}

const CryptoPP::RSA::PrivateKey& PortalTest::PrivateKey()
{
    static const CryptoPP::RSA::PrivateKey key = [] {
        CryptoPP::AutoSeededRandomPool random;
        CryptoPP::RSA::PrivateKey made;
        // 1024 bits make a modulus of 128 bytes, or 256 hexadecimal digits on the keys page.
        made.GenerateRandomWithKeySize(random, 1024);
        return made;
    }();
    return key;
}

std::string PortalTest::KeysPage(const std::string& oneTimeKey, const std::string& keyName)
{
    const auto hex = [](const CryptoPP::Integer& value) {
        // The minimal size drops leading zero bytes, so an exponent of 17 becomes "11". The source
        // owns the filters created with new; the text lands in out, in lower case.
        std::string bytes(value.MinEncodedSize(), '\0');
        value.Encode(reinterpret_cast<CryptoPP::byte*>(bytes.data()), bytes.size());
        std::string out;
        CryptoPP::StringSource(bytes, true, new CryptoPP::HexEncoder(new CryptoPP::StringSink(out), false));
        return out;
    };
    return oneTimeKey + "," + keyName + "," + hex(PrivateKey().GetModulus()) + ","
        + hex(PrivateKey().GetPublicExponent());
}

std::string PortalTest::Decrypt(const std::string& hex)
{
    try {
        std::string cipher;
        CryptoPP::StringSource(hex, true, new CryptoPP::HexDecoder(new CryptoPP::StringSink(cipher)));
        CryptoPP::AutoSeededRandomPool random;
        const CryptoPP::RSAES_PKCS1v15_Decryptor decryptor(PrivateKey());
        // Room for the longest text: 117 bytes for a 128-byte cipher, cut to the real length
        // below. Bad padding clears isValidCoding, while a cipher of another length throws; both
        // end as "".
        std::string plain(decryptor.MaxPlaintextLength(cipher.size()), '\0');
        const auto result = decryptor.Decrypt(random, reinterpret_cast<const CryptoPP::byte*>(cipher.data()),
            cipher.size(), reinterpret_cast<CryptoPP::byte*>(plain.data()));
        if (!result.isValidCoding)
            return {};
        plain.resize(result.messageLength);
        return plain;
    } catch (const CryptoPP::Exception&) {
        return {};
    }
}

std::string PortalTest::Field(const std::string& form, const std::string& name)
{
    const std::string query = form.substr(form.find('?') == std::string::npos ? 0 : form.find('?') + 1);
    size_t start = 0;
    // A piece must begin with the name and its "=": in "a=1&ab=2", "a" gives "1" and "ab" gives
    // "2". The first match wins. With no "&" left, end is the query's size, so start passes it and
    // the loop stops.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string piece = query.substr(start, end - start);
        if (piece.compare(0, name.size() + 1, name + "=") == 0)
            return piece.substr(name.size() + 1);
        start = end + 1;
    }
    return {};
}

} // namespace glimmora::test
