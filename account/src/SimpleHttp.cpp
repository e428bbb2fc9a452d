#include "account/SimpleHttp.h"

#include "AsciiText.h"
#include "api/util/CloudStrings.h"
#include "net/ClientTls.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/URI.h>

#include <algorithm>
#include <cctype>
#include <istream>
#include <memory>

namespace account {

namespace {

constexpr int kFirstSuccess = 200;
constexpr int kLastSuccess = 299;
constexpr size_t kReadChunk = 4096;


bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

// "name=value" of a Set-Cookie value whose name starts with "qid"; "" for any other.
std::string LoginCookiePair(const std::string& setCookie)
{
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
        if (!text.empty())
            text += '&';
        text += UrlEncode(name) + "=" + UrlEncode(value);
    }
    return text;
}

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
    const auto it = m_headers.find(AsciiLower(name));
    return it == m_headers.end() ? std::string() : it->second;
}

bool SimpleHttp::Request(const std::string& url, const FormParamMap* query)
{
    return Exchange(Poco::Net::HTTPRequest::HTTP_GET, query ? BuildQueryUrl(url, *query) : url, nullptr);
}

bool SimpleHttp::Post(const std::string& url, const FormParamMap& form)
{
    const std::string body = EncodeFields(form);
    return Exchange(Poco::Net::HTTPRequest::HTTP_POST, url, &body);
}

bool SimpleHttp::Exchange(const std::string& method, const std::string& url, const std::string* form)
{
    m_status = kNotSent;
    m_body.clear();
    m_cookies.clear();
    m_headers.clear();
    m_requestUrl = url;

    std::unique_ptr<Poco::Net::HTTPClientSession> session;
    std::string target;
    try {
        const Poco::URI uri(url);
        const std::string scheme = AsciiLower(uri.getScheme());
        const bool tls = scheme == "https";
        if ((!tls && (scheme != "http" || !m_allowPlainHttp)) || uri.getHost().empty() || !uri.getUserInfo().empty()
            || HasLineBreak(m_cookie) || HasLineBreak(m_userAgent)
            || std::any_of(m_extraHeaders.begin(), m_extraHeaders.end(),
                [](const auto& header) { return HasLineBreak(header.first) || HasLineBreak(header.second); })) {
            m_status = kRefused;
            return false;
        }
        if (tls)
            session = std::make_unique<net::HttpsClientSession>(uri.getHost(), uri.getPort(), net::ClientTlsContext());
        else
            session = std::make_unique<Poco::Net::HTTPClientSession>(uri.getHost(), uri.getPort());
        target = uri.getPathEtc();
        if (target.empty())
            target = "/";
    } catch (const Poco::Exception&) {
        m_status = kRefused;
        return false;
    }
    session->setTimeout(Poco::Timespan(m_timeoutSeconds, 0));

    Poco::Net::HTTPResponse response;
    std::istream* reply = nullptr;
    try {
        Poco::Net::HTTPRequest request(method, target, Poco::Net::HTTPMessage::HTTP_1_1);
        if (!m_userAgent.empty())
            request.set("User-Agent", m_userAgent);
        request.set("Accept", "*/*");
        if (!m_cookie.empty())
            request.set("Cookie", m_cookie);
        for (const auto& [name, value] : m_extraHeaders)
            request.set(name, value);
        if (form) {
            request.setContentType("application/x-www-form-urlencoded");
            request.setContentLength(std::streamsize(form->size()));
            session->sendRequest(request) << *form;
        } else {
            session->sendRequest(request);
        }
        reply = &session->receiveResponse(response);
    } catch (const Poco::Exception&) {
        m_status = kNotOpened;
        return false;
    } catch (const std::exception&) {
        m_status = kNotOpened;
        return false;
    }

    for (const auto& [name, value] : response) {
        const std::string key = AsciiLower(name);
        m_headers[key] = value;
        if (key == "set-cookie") {
            const std::string pair = LoginCookiePair(value);
            if (!pair.empty())
                m_cookies += (m_cookies.empty() ? "" : "; ") + pair;
        }
    }
    m_status = int(response.getStatus());

    try {
        char chunk[kReadChunk];
        while (reply->read(chunk, sizeof chunk) || reply->gcount() > 0) {
            m_body.append(chunk, size_t(reply->gcount()));
            if (m_body.size() > m_maxBody) {
                m_body.clear();
                m_status = kReadFailed;
                return false;
            }
        }
        if (reply->bad()) {
            m_body.clear();
            m_status = kReadFailed;
            return false;
        }
    } catch (const Poco::Exception&) {
        m_status = kReadFailed;
        return false;
    }
    // A body cut short of its announced length is not a whole reply.
    if (response.hasContentLength() && response.getContentLength64() != Poco::Int64(m_body.size())) {
        m_body.clear();
        m_status = kReadFailed;
        return false;
    }
    return m_status >= kFirstSuccess && m_status <= kLastSuccess;
}

} // namespace account
