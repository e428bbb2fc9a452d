/*
 * Carries out the login conversation with the ID service over HTTP. Login fetches fresh keys,
 * encrypts the ID and password with RSA and posts them; TakeReply then reads the number that
 * starts the reply body as the result code. A successful reply is followed through its portal
 * redirects, while another one may leave an address in m_redirectUrl for ContinueLogin to send a
 * second step to. The cookie, captcha address and token stay in members between calls, so
 * ContinueLogin only works after a reply that set m_redirectUrl.
 */
#include "account/CLoginProtocol.h"

#include "AsciiText.h"
#include "account/AccountSettings.h"
#include "account/SimpleHttp.h"

#include "api/util/CloudStrings.h"

#include <crypto++/hex.h>
#include <crypto++/integer.h>
#include <crypto++/osrng.h>
#include <crypto++/rsa.h>

#include "online/Online.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

using namespace cloud;

namespace account {

namespace {

constexpr size_t kKeyFields = 4;


// Empty pieces are dropped: "a,,b" gives "a" and "b". A key reply with a blank field therefore
// comes out short and fails the count check in FetchLoginKeys.
std::vector<std::string> SplitNonEmpty(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// The absolute address a Location names, relative ones taken from `base`; "" when unreadable.
std::string Resolve(const std::string& base, const std::string& location)
{
    return online::ResolveUrl(base, location);
}

bool IsFinalizePage(const std::string& url)
{
    const std::string page = AsciiLower(settings::IdStaticBase() + CLoginProtocol::kFinalizePath);
    const std::string lower = AsciiLower(url);
    if (lower.compare(0, page.size(), page) != 0)
        return false;
    // A matching prefix is not enough: the address must end there or go on with a query or
    // fragment, so a longer page name does not count.
    return lower.size() == page.size() || lower[page.size()] == '?' || lower[page.size()] == '#';
}

} // namespace

// Reads " -12abc" as -12. Text without a leading number gives 0, which callers cannot tell from a
// real 0.
int LeadingNumber(const std::string& body)
{
    size_t i = body.find_first_not_of(" \t\r\n");
    if (i == std::string::npos)
        return 0;
    bool negative = false;
    if (body[i] == '-' || body[i] == '+')
        negative = body[i++] == '-';
    long value = 0;
    bool digits = false;
    while (i < body.size() && std::isdigit(static_cast<unsigned char>(body[i])) && value < 1000000000L) {
        value = value * 10 + (body[i++] - '0');
        digits = true;
    }
    if (!digits)
        return 0;
    return int(negative ? -value : value);
}

void CLoginProtocol::Clear()
{
    m_captchaUrl.clear();
    m_redirectUrl.clear();
    m_autoToken.clear();
    m_lastError.clear();
    m_cookie.clear();
}

// Each attempt fetches its own keys. The early return codes tell which stage failed before the
// form was sent, and m_lastError holds a letter for the exact step.
int CLoginProtocol::Login(
    const std::string& id, const std::string& password, const std::string& captcha, const std::string& autoToken)
{
    m_lastError.clear();
    if (id.empty() || password.empty())
        return kEmptyCredentials;
    LoginKeys keys;
    if (!FetchLoginKeys(keys))
        return kKeysFailed;
    std::string encrypted;
    if (!EncryptCredentials(keys, id, password, encrypted))
        return kEncryptFailed;
    return SubmitLoginForm(encrypted, keys.keyName, captcha, autoToken);
}

bool CLoginProtocol::FetchLoginKeys(LoginKeys& keys)
{
    SimpleHttp http;
    if (!http.Request(settings::IdServiceBase() + kKeysPath)) {
        m_lastError = "a";
        return false;
    }
    const auto pieces = SplitNonEmpty(http.GetBody(), ',');
    if (pieces.size() != kKeyFields) {
        m_lastError = "b";
        return false;
    }
    // Filled by position, so this order must match the order in which LoginKeys declares its
    // fields.
    keys = { pieces[0], pieces[1], pieces[2], pieces[3] };
    return true;
}

bool CLoginProtocol::EncryptCredentials(
    const LoginKeys& keys, const std::string& id, const std::string& password, std::string& encrypted)
{
    if (keys.oneTimeKey.empty() || keys.modulus.empty() || keys.exponent.empty() || id.empty() || password.empty()) {
        m_lastError = "c";
        return false;
    }
    encrypted = RsaEncryptLoginText(keys.oneTimeKey, id, password, keys.modulus, keys.exponent);
    if (encrypted.empty()) {
        m_lastError = "d";
        return false;
    }
    return true;
}

// Puts a length byte before each part so that the parts can be told apart without a separator. Key
// "ab", ID "joe" and password "xyz" give 2 "ab" 3 "joe" 3 "xyz", 11 bytes in all. One byte can
// express lengths up to 255.
std::string CLoginProtocol::LoginPlainText(
    const std::string& oneTimeKey, const std::string& id, const std::string& password)
{
    std::string plain;
    for (const std::string* part : { &oneTimeKey, &id, &password }) {
        plain += static_cast<char>(part->size() & 0xFF);
        plain += *part;
    }
    return plain;
}

// Gives the encrypted text as upper-case hex, or "" for bad key text, an unusable key, too long a
// text or a Crypto++ exception. The padding is random, so the same input encrypts differently each
// time.
std::string CLoginProtocol::RsaEncryptLoginText(const std::string& oneTimeKey, const std::string& id,
    const std::string& password, const std::string& modulusHex, const std::string& exponentHex)
{
    const auto isHex = [](const std::string& text) {
        return !text.empty()
            && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
    };
    if (!isHex(modulusHex) || !isHex(exponentHex))
        return {};
    try {
        // The "h" suffix makes Crypto++ read the digits as hexadecimal: "10001h" is 65537.
        const CryptoPP::Integer modulus((modulusHex + "h").c_str());
        const CryptoPP::Integer exponent((exponentHex + "h").c_str());
        CryptoPP::RSA::PublicKey key;
        key.Initialize(modulus, exponent);
        CryptoPP::AutoSeededRandomPool random;
        if (!key.Validate(random, 1))
            return {};
        const CryptoPP::RSAES_PKCS1v15_Encryptor encryptor(key);
        const std::string plain = LoginPlainText(oneTimeKey, id, password);
        // PKCS #1 v1.5 padding takes at least 11 bytes, so a 1024-bit key (128 bytes) leaves 117
        // for the text.
        if (plain.size() > encryptor.FixedMaxPlaintextLength())
            return {};
        std::string cipher(encryptor.CiphertextLength(plain.size()), '\0');
        encryptor.Encrypt(random, reinterpret_cast<const CryptoPP::byte*>(plain.data()), plain.size(),
            reinterpret_cast<CryptoPP::byte*>(cipher.data()));
        std::string hex;
        // Each filter owns the one attached to it and deletes it, so the new objects need no
        // delete here.
        CryptoPP::StringSource(cipher, true, new CryptoPP::HexEncoder(new CryptoPP::StringSink(hex), true));
        return hex;
    } catch (const CryptoPP::Exception&) {
        return {};
    }
}

void CLoginProtocol::SetRequestError(int status, const std::string& body)
{
    char text[32];
    // Status 500 with a body starting "12" becomes "500-12". Two ints of up to 11 characters, the
    // dash and the terminator need 24 bytes at most.
    std::snprintf(text, sizeof text, "%d-%d", status, LeadingNumber(body));
    m_lastError = text;
}

int CLoginProtocol::SubmitLoginForm(
    const std::string& encrypted, const std::string& keyName, const std::string& captcha, const std::string& autoToken)
{
    const FormParamMap form {
        { "auto", autoToken },
        { "ca", captcha },
        { "encnm", keyName },
        { "encpw", encrypted },
        { "svc", "glimmora" },
        { "svctype", "512" },
        { "version", "1.0" },
    };
    const std::string url = settings::IdServiceBase() + kLoginPath;
    SimpleHttp http(kUserAgent);
    // The post is an argument, so it has finished before TakeReply reads the reply from http.
    const int code = TakeReply(http, http.Post(url, form), url);
    if (code != kRequestFailed && code != kSignedIn) {
        // The captcha picture comes only from the ID service itself.
        const std::string captchaUrl = Resolve(url, http.GetHeader("Captcha"));
        m_captchaUrl = settings::IsIdServiceUrl(captchaUrl) ? captchaUrl : std::string();
    }
    return code;
}

int CLoginProtocol::TakeReply(const SimpleHttp& http, bool ok, const std::string& url)
{
    if (!ok) {
        SetRequestError(http.GetStatus(), http.GetBody());
        return kRequestFailed;
    }
    const int code = LeadingNumber(http.GetBody());
    // Replaced by each reply that arrives, whatever its code; the redirects followed below do not
    // change it.
    m_cookie = http.GetCookies();
    if (code == kSignedIn) {
        FollowLoginRedirects(http.GetHeader("Location"), url);
    } else {
        const std::string next = Resolve(url, http.GetHeader("Redirect_url"));
        // Kept only for portal addresses, because ContinueLogin later adds the user's text to it
        // and requests it.
        m_redirectUrl = settings::IsPortalUrl(next) ? next : std::string();
    }
    return code;
}

void CLoginProtocol::FollowLoginRedirects(std::string url, const std::string& from)
{
    if (url.empty())
        return;
    // The first address is relative to the page that answered, later ones to the hop before.
    url = Resolve(from, url);
    for (int hop = 0; hop < kMaxRedirects && !url.empty() && settings::IsPortalUrl(url); ++hop) {
        SimpleHttp http(kUserAgent);
        http.Request(url);
        // Checked after the request, because the final page has to be visited before the chain
        // ends.
        if (IsFinalizePage(url))
            return;
        const std::string location = http.GetHeader("Location");
        if (location.empty())
            return;
        url = Resolve(url, location);
    }
}

int CLoginProtocol::ContinueLogin(const std::string& text, bool keep)
{
    m_lastError.clear();
    if (m_redirectUrl.empty() || text.empty())
        return kNoSecondStep;
    // The text is appended directly, so the stored address must end where the value belongs.
    // Encoding keeps a "&" in the text from starting a new parameter.
    std::string url = m_redirectUrl + UrlEncode(text);
    if (keep)
        url += "&auto=init";
    SimpleHttp http(kUserAgent);
    const int code = TakeReply(http, http.Request(url), url);
    if (code == kSignedIn && keep)
        m_autoToken = http.GetHeader("Auto");
    return code;
}

int CLoginProtocol::Logout()
{
    const std::string url = settings::IdServiceBase() + kLogoutPath;
    SimpleHttp http(kUserAgent);
    http.Request(url);
    FollowLoginRedirects(http.GetHeader("Location"), url);
    // Local state is cleared whether or not the service answered.
    Clear();
    return 1;
}

std::string CLoginProtocol::ExtractKeyParam() const
{
    // The parameter itself, not one whose name merely ends in "key".
    size_t at = m_redirectUrl.find("key=");
    // In "?monkey=1&key=abc" the first hit follows "n" and is passed over; the second follows "&"
    // and yields "abc".
    while (at != std::string::npos && at > 0 && m_redirectUrl[at - 1] != '?' && m_redirectUrl[at - 1] != '&')
        at = m_redirectUrl.find("key=", at + 1);
    if (at == std::string::npos)
        return {};
    const size_t start = at + 4;
    const size_t end = m_redirectUrl.find('&', start);
    return m_redirectUrl.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string CLoginProtocol::OtherAuthenticationUrl() const
{
    const std::string key = ExtractKeyParam();
    if (key.empty())
        return {};
    return settings::IdServiceBase() + kOtherAuthPath + "?key=" + UrlEncode(key);
}

} // namespace account
