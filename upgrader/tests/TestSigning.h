/*
 * Makes repeatable Ed25519 key pairs and signs archives with them, so that tests can give the
 * upgrader's check both matching and foreign signatures. The seed alone decides the key; the
 * public half goes to the check and the signature into the update description.
 */
#pragma once

// A signing key of the tests' own (the release key's private half is not in the sources).

#include "upgrader/UpdateInfo.h"

#include <crypto++/hex.h>
#include <crypto++/xed25519.h>

#include <cctype>
#include <string>

class TestKey {
public:
    explicit TestKey(uint8_t seed = 1)
    {
        CryptoPP::byte secret[32];
        // The cast keeps the low byte: seed 1 gives 31 to 62, seed 7 gives 217 to 248.
        for (int i = 0; i < 32; ++i)
            secret[i] = static_cast<CryptoPP::byte>(seed * 31 + i);
        m_signer = CryptoPP::ed25519Signer(secret);
    }
    upgrader::PublicKey Public() const
    {
        const auto& key = static_cast<const CryptoPP::ed25519PrivateKey&>(m_signer.GetPrivateKey());
        upgrader::PublicKey out {};
        std::copy(key.GetPublicKeyBytePtr(), key.GetPublicKeyBytePtr() + 32, out.begin());
        return out;
    }
    // Hexadecimal signature of the text the upgrader checks for this archive and version.
    std::string SignArchive(const std::string& version, const std::string& archive) const
    {
        // The archive must already be on disk, as its digest is used without a test.
        const std::string text = upgrader::SignedUpdateText(version, *upgrader::Sha256OfFile(archive));
        std::string signature(CryptoPP::ed25519Signer::SIGNATURE_LENGTH, '\0');
        // Ed25519 signing is deterministic, so it needs no random source.
        m_signer.SignMessage(CryptoPP::NullRNG(), reinterpret_cast<const CryptoPP::byte*>(text.data()), text.size(),
            reinterpret_cast<CryptoPP::byte*>(signature.data()));
        std::string hex;
        // `true` runs everything through at once; 64 bytes become 128 lower-case digits.
        CryptoPP::StringSource(signature, true, new CryptoPP::HexEncoder(new CryptoPP::StringSink(hex), false));
        return hex;
    }

private:
    CryptoPP::ed25519Signer m_signer;
};

inline std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
