/*
 * Appends a time stamp and a keyed digest to a URL. SignUrl fetches the key and picks the joiner,
 * MakeSignatureQuery reads the clock, and MakeSignatureQueryAt works from its arguments alone, so
 * a fixed time gives a repeatable result.
 */
#include "api/http/SignedUrl.h"

#include "api/config/CloudSettings.h"
#include "api/util/CloudStrings.h"

#include <Poco/Base64Encoder.h>
#include <Poco/HMACEngine.h>
#include <Poco/SHA1Engine.h>

#include <ctime>
#include <sstream>

namespace cloud {

namespace {

constexpr size_t kSignedUrlBytes = 255;
constexpr int64_t kMillisecondsPerSecond = 1000;

} // namespace

std::string SignUrl(const std::string& url)
{
    const std::string key = CloudSettings::SigningKey();
    if (key.empty())
        return {};
    // "/a" gets '?' and "/a?x=1" gets '&'. The digest covers the URL as passed in, without this
    // joiner.
    const char joiner = url.find('?') == std::string::npos ? '?' : '&';
    return url + joiner + MakeSignatureQuery(url, key);
}

std::string MakeSignatureQuery(const std::string& url, const std::string& key)
{
    return MakeSignatureQueryAt(url, key, static_cast<int64_t>(std::time(nullptr)) * kMillisecondsPerSecond);
}

std::string MakeSignatureQueryAt(const std::string& url, const std::string& key, int64_t timeStamp)
{
    // The same time stamp must go into both places, since the digest is computed over it.
    return "msgpad=" + std::to_string(timeStamp) + "&md=" + MakeUrlDigest(MakeSignedMessage(url, timeStamp), key);
}

std::string MakeSignedMessage(const std::string& url, int64_t timeStamp)
{
    // A 300-byte URL gives its first 255 bytes, a shorter one all of them; the digits follow with
    // no separator.
    return url.substr(0, kSignedUrlBytes) + std::to_string(timeStamp);
}

std::string MakeUrlDigest(const std::string& message, const std::string& key)
{
    Poco::HMACEngine<Poco::SHA1Engine> hmac(key);
    hmac.update(message);
    const Poco::DigestEngine::Digest& digest = hmac.digest();
    std::ostringstream base64;
    {
        Poco::Base64Encoder encoder(base64);
        // Zero turns line breaks off, as they would become part of the value.
        encoder.rdbuf()->setLineLength(0);
        encoder.write(reinterpret_cast<const char*>(digest.data()), static_cast<std::streamsize>(digest.size()));
        // Writes the last, incomplete group: the 20 digest bytes end in a group of two, giving 28
        // characters with one '='. It must come before base64.str() is read.
        encoder.close();
    }
    return UrlEncode(base64.str());
}

} // namespace cloud
