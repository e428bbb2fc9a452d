#pragma once

// One HTTP request of the login exchange, keeping what the login needs of the reply: status,
// body, headers and the ID service's "qid" cookies. Redirects are never followed, so the
// caller sees every reply of a chain, and no cookie store is read or written.
//
// Only https goes out unless the caller allows plain HTTP (the click statistics may be
// configured so); the server's certificate and name are always verified. Query and form
// values are percent-encoded as UTF-8.

#include <cstddef>
#include <map>
#include <string>

namespace account {

// Names to values, walked in byte order of the names.
using FormParamMap = std::map<std::string, std::string>;

class SimpleHttp {
public:
    static constexpr int kNotSent = -1;
    static constexpr int kRefused = -2; // not https, or an address that cannot be read
    static constexpr int kNotOpened = -3; // no connection, TLS refused, no reply
    static constexpr int kReadFailed = -4; // body cut short or larger than allowed
    static constexpr size_t kDefaultMaxBody = 1024 * 1024;
    static constexpr int kDefaultTimeoutSeconds = 30;

    explicit SimpleHttp(std::string userAgent = {});
    virtual ~SimpleHttp() = default;

    // A body that fails to arrive whole is dropped.
    // GET of `url` with the fields appended as its query (fields with an empty name are left
    // out). True when the whole body was read and the status is 200 to 299.
    bool Request(const std::string& url, const FormParamMap* query = nullptr);
    // POST of the fields as an application/x-www-form-urlencoded body.
    bool Post(const std::string& url, const FormParamMap& form);

    // Sent as the "Cookie" header; text with line breaks is never sent (the request fails).
    void SetCookie(std::string cookieText) { m_cookie = std::move(cookieText); }
    // One more request header (set again: replaced); with a line break the request fails.
    void SetHeader(const std::string& name, std::string value) { m_extraHeaders[name] = std::move(value); }
    void AllowPlainHttp(bool allow) { m_allowPlainHttp = allow; }
    void SetMaxBody(size_t bytes) { m_maxBody = bytes; }
    void SetTimeoutSeconds(int seconds) { m_timeoutSeconds = seconds; }

    int GetStatus() const { return m_status; }
    const std::string& GetBody() const { return m_body; }
    // The last value of that header (any case); "" when absent.
    std::string GetHeader(const std::string& name) const;
    // The "qid" cookies of the reply as "name=value" pairs joined by "; " (attributes left out).
    const std::string& GetCookies() const { return m_cookies; }
    const std::string& GetRequestUrl() const { return m_requestUrl; }

    // The URL with the query appended: trailing '/' dropped before a new "?", "&" after an
    // existing query.
    static std::string BuildQueryUrl(const std::string& url, const FormParamMap& query);
    static std::string EncodeFields(const FormParamMap& fields);

private:
    bool Exchange(const std::string& method, const std::string& url, const std::string* form);

    std::string m_userAgent;
    std::string m_cookie;
    std::map<std::string, std::string> m_extraHeaders;
    bool m_allowPlainHttp { false };
    size_t m_maxBody { kDefaultMaxBody };
    int m_timeoutSeconds { kDefaultTimeoutSeconds };

    int m_status { kNotSent };
    std::string m_body;
    std::string m_cookies;
    std::string m_requestUrl;
    std::map<std::string, std::string> m_headers; // lower-case names
};

} // namespace account
