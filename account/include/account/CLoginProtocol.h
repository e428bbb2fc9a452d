#pragma once

// The sign-in exchange with the portal's ID service: a one-time RSA key, the id and password
// encrypted with it in a login form, the single-sign-on redirects, the second step (one-time
// password) and the logout. Every request goes over verified TLS to the configured portal
// hosts (account/AccountSettings.h); a redirect chain is bounded and never leaves them.
//
// One object per program; the login dialog drives it on the user-interface thread.

#include <string>

namespace account {

class SimpleHttp;

class CLoginProtocol {
public:
    static constexpr int kEmptyCredentials = -1;
    static constexpr int kKeysFailed = -2;
    static constexpr int kEncryptFailed = -3;
    static constexpr int kNoSecondStep = -4;
    static constexpr int kRequestFailed = 0;
    static constexpr int kSignedIn = 11;
    static constexpr int kCaptchaNeeded = 14;
    static constexpr int kOtpNeeded = 35;
    static constexpr int kMaxRedirects = 10;
    static constexpr const char* kUserAgent = "VeloraGlimmora";
    static constexpr const char* kKeysPath = "/login/ext/keys.tessaly";
    static constexpr const char* kLoginPath = "/qidlogin.login";
    static constexpr const char* kLogoutPath = "/qidlogin.logout";
    static constexpr const char* kFinalizePath = "/login/sso/finalize.tessaly";
    static constexpr const char* kOtherAuthPath = "/login/ext/extsecondAuth.tessaly";

    // -1 id or password empty, -2 key page failed, -3 encryption failed, 0 the form request
    // failed, else the number the reply body starts with (11 signed in).
    int Login(const std::string& id, const std::string& password, const std::string& captcha,
        const std::string& autoToken);
    // The second step: `text` (the one-time password, UTF-8) percent-encoded after the
    // second-step address the last refusal named; "&auto=init" asks to keep the approval.
    // -4 without an address or text, 0 the request failed, else the reply's number.
    int ContinueLogin(const std::string& text, bool keep);
    // Asks the service to end the login; whatever it answers, the caller's login ends. 1.
    int Logout();

    std::string GetCookie() const { return m_cookie; }
    std::string GetCaptchaUrl() const { return m_captchaUrl; }
    std::string GetAutoToken() const { return m_autoToken; }
    std::string GetLastErrorText() const { return m_lastError; }
    // The "key=" parameter of the second-step address, up to the next "&"; "" when absent.
    std::string ExtractKeyParam() const;
    // The "other authentication" page for the current second step, its key percent-encoded;
    // "" without a key.
    std::string OtherAuthenticationUrl() const;
    // Forgets the cookie and the second-step state.
    void Clear();

    // The plain text the credentials are encrypted from: each of key, id and password as one
    // length byte (its length modulo 256) and its bytes.
    static std::string LoginPlainText(const std::string& oneTimeKey, const std::string& id, const std::string& password);
    // RSAES-PKCS1-v1_5 under the hexadecimal modulus and exponent, padding from the operating
    // system's generator; upper-case hexadecimal, "" on any failure.
    static std::string RsaEncryptLoginText(const std::string& oneTimeKey, const std::string& id,
        const std::string& password, const std::string& modulusHex, const std::string& exponentHex);

private:
    struct LoginKeys {
        std::string oneTimeKey, keyName, modulus, exponent;
    };
    bool FetchLoginKeys(LoginKeys& keys);
    bool EncryptCredentials(const LoginKeys& keys, const std::string& id, const std::string& password,
        std::string& encrypted);
    int SubmitLoginForm(const std::string& encrypted, const std::string& keyName, const std::string& captcha,
        const std::string& autoToken);
    // The outcome of a form or second-step reply: the code, the cookies, and the sign-on
    // chain (11) or the next second-step address.
    int TakeReply(const SimpleHttp& http, bool ok, const std::string& url);
    void FollowLoginRedirects(std::string url, const std::string& from);
    void SetRequestError(int status, const std::string& body);

    std::string m_captchaUrl;
    std::string m_redirectUrl;
    std::string m_autoToken;
    std::string m_lastError;
    std::string m_cookie;
};

// The number a reply body starts with (after blanks); 0 when there is none.
int LeadingNumber(const std::string& body);

} // namespace account
