/*
 * A small HTTP client on top of the online module. Request and Post prepare the address or form
 * body, and Exchange clears the previous reply, checks the header values, sends, and keeps status,
 * headers, login cookies and body for reading afterwards. One object can serve several exchanges,
 * but holds only the latest reply.
 */
#include "account/SimpleHttp.h"

#include "AsciiText.h"
#include "api/util/CloudStrings.h"
#include "online/Online.h"

#include <algorithm>
#include <cctype>

using namespace cloud;

namespace account {

namespace {

constexpr int kFirstSuccess = 200;
constexpr int kLastSuccess = 299;


// A line break inside a header value would end it and start another header line.
bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

// "name=value" of a Set-Cookie value whose name starts with "qid"; "" for any other.
std::string LoginCookiePair(const std::string& setCookie)
{
    // Takes the part before the first ';', or the whole text if there is none: " QID=a; path=/"
    // gives "QID=a".
    std::string pair = setCookie.substr(0, setCookie.find(';'));
    const auto first = pair.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    pair.erase(0, first);
    while (!pair.empty() && (pair.back() == ' ' || pair.back() == '\t'))
        pair.pop_back();
    if (pair.size() < 3 || AsciiLower(pair.substr(0, 3)) != "qid" || pair.find('=') == std::string::npos)
        return {};
    return pair;
}

} // namespace

// The module's codes of a failed exchange are handed on as they are.
static_assert(online::kRefused == SimpleHttp::kRefused && online::kNotOpened == SimpleHttp::kNotOpened
    && online::kReadFailed == SimpleHttp::kReadFailed);

SimpleHttp::SimpleHttp(std::string userAgent)
    : m_userAgent(std::move(userAgent))
{
}

std::string SimpleHttp::EncodeFields(const FormParamMap& fields)
{
    std::string text;
    for (const auto& [name, value] : fields) {
        if (name.empty())
            continue;
        // The separator depends on the text so far, not on the position, so a skipped nameless
        // field leaves no stray '&'.
        if (!text.empty())
            text += '&';
        text += UrlEncode(name) + "=" + UrlEncode(value);
    }
    return text;
}

// Fields join whatever query is there: "host/a/" with x=1 becomes "host/a?x=1", and "host/a?b=2"
// becomes "host/a?b=2&x=1". Slashes at the end are dropped only if the address has no '?'.
std::string SimpleHttp::BuildQueryUrl(const std::string& url, const FormParamMap& query)
{
    const std::string fields = EncodeFields(query);
    if (fields.empty())
        return url;
    std::string out = url;
    if (out.find('?') == std::string::npos) {
        while (!out.empty() && out.back() == '/')
            out.pop_back();
        out += '?';
    } else if (out.back() != '?' && out.back() != '&') {
        out += '&';
    }
    return out + fields;
}

std::string SimpleHttp::GetHeader(const std::string& name) const
{
    // Names are stored in lower case, so any spelling matches. A missing header and an empty one
    // both give "".
    const auto it = m_headers.find(AsciiLower(name));
    return it == m_headers.end() ? std::string() : it->second;
}

bool SimpleHttp::Request(const std::string& url, const FormParamMap* query)
{
    return Exchange("GET", query ? BuildQueryUrl(url, *query) : url, nullptr);
}

bool SimpleHttp::Post(const std::string& url, const FormParamMap& form)
{
    const std::string body = EncodeFields(form);
    return Exchange("POST", url, &body);
}

bool SimpleHttp::Exchange(const std::string& method, const std::string& url, const std::string* form)
{
    // Everything is reset before the first check, so a refused exchange shows nothing of the
    // previous reply.
    m_status = kNotSent;
    m_body.clear();
    m_cookies.clear();
    m_headers.clear();
    m_requestUrl = url;

    if (HasLineBreak(m_cookie) || HasLineBreak(m_userAgent)
        || std::any_of(m_extraHeaders.begin(), m_extraHeaders.end(),
            [](const auto& header) { return HasLineBreak(header.first) || HasLineBreak(header.second); })) {
        m_status = kRefused;
        return false;
    }
    online::HttpRequest request;
    request.method = method;
    request.url = url;
    request.userAgent = m_userAgent;
    if (!m_cookie.empty())
        request.headers.emplace_back("Cookie", m_cookie);
    for (const auto& header : m_extraHeaders)
        request.headers.push_back(header);
    if (form) {
        // The flag tells an empty form from no form at all.
        request.hasForm = true;
        request.form = *form;
    }
    request.allowPlainHttp = m_allowPlainHttp;
    request.timeoutSeconds = m_timeoutSeconds;
    request.maxBody = m_maxBody;

    // Without the online module the exchange fails as not connected.
    online::HttpReply reply;
    online::Exchange(request, reply);
    for (const auto& [name, value] : reply.headers) {
        const std::string key = AsciiLower(name);
        // A repeated header keeps its last value. Set-Cookie often repeats, so its login pairs are
        // gathered separately, as in "qid1=a; qid2=b".
        m_headers[key] = value;
        if (key == "set-cookie") {
            const std::string pair = LoginCookiePair(value);
            if (!pair.empty())
                m_cookies += (m_cookies.empty() ? "" : "; ") + pair;
        }
    }
    m_status = reply.status;
    // Below 200 the body stays empty. A status such as 404 returns false as well, but its body is
    // kept for the caller to read.
    if (m_status < kFirstSuccess)
        return false;
    m_body = std::move(reply.body);
    return m_status <= kLastSuccess;
}

} // namespace account
