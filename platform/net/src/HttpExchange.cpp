/*
 * Runs HTTP exchanges over Poco and hands out the reply's body piece by piece. SendHttpRequest
 * opens a new session for each hop, follows redirects and leaves the final session, head and body
 * stream in the InternetRequest. ReadHttpBody and QueryHttpAvailable then draw on that stream, and
 * both refuse to work until a send has set it. Once the body ends or breaks, ended and failure
 * hold the outcome for later calls. Exceptions become WinINet codes in ErrorFromCurrentException.
 * Nothing here locks the request, so calls on the same one must not overlap.
 */
#include "CookieJar.h"
#include "InternetHandles.h"
#include "NetTls.h"
#include "ProxyChoice.h"
#include "net/ChunkedReply.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SSLException.h>
#include <Poco/String.h>
#include <Poco/Timespan.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <new>

namespace net {

namespace {

// Ten redirects are followed, which makes at most eleven requests; a redirect in the eleventh
// reply is an error.
constexpr int kMaxRedirects = 10;

std::string Lower(std::string text)
{
    std::transform(
        text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Poco counts in microseconds: 30000 ms becomes 30000000. The cast widens the value before the
// multiplication, which would wrap in a DWORD above 4294967 ms.
Poco::Timespan Milliseconds(const InternetObject& object, DWORD option)
{
    return Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(EffectiveTimeout(&object, option)) * 1000);
}

// Other 3xx codes, such as 304, are handed to the caller as ordinary replies.
bool IsRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Headers that speak for the user: they go to the host the caller asked for and never follow a
// redirect to another one.
bool IsCredentialHeader(const std::string& name)
{
    static constexpr const char* kCredentials[] = { "Cookie", "Cookie2", "Authorization" };
    for (const char* credential : kCredentials)
        if (Poco::icompare(name, credential) == 0)
            return true;
    return false;
}

void StoreCookies(const Poco::Net::HTTPResponse& response, const UrlParts& url)
{
    // One time for the whole reply, so that a Max-Age is turned into a date and checked for expiry
    // against the same clock reading.
    int64_t now = UnixNow();
    // Walks all headers because Set-Cookie may occur several times and a lookup by name would give
    // just one of them.
    for (const auto& [name, value] : response) {
        if (Poco::icompare(name, "Set-Cookie") != 0)
            continue;
        if (std::optional<Cookie> cookie = ParseSetCookie(value, url, now))
            CookieJar::Store(*cookie, now);
    }
}

// Applies one header the way HttpSendRequestW adds its extra headers: same name replaced.
void SetHeader(Poco::Net::HTTPRequest& request, const std::string& name, const std::string& value)
{
    // Cookies are joined instead of replaced: "a=1" already present and "b=2" added give "a=1;
    // b=2" in one header.
    if (Poco::icompare(name, "Cookie") == 0 && request.has("Cookie"))
        request.set("Cookie", request.get("Cookie") + "; " + value);
    else
        request.set(name, value);
}

} // namespace

// Call it only from inside a catch block: it rethrows the active exception to sort it by type, and
// a bare throw without one ends the program. The first matching handler wins, so derived types
// must stand before their bases: the specific network errors before NetException, and that before
// IOException.
DWORD ErrorFromCurrentException()
{
    try {
        throw;
    } catch (const Poco::Net::CertificateValidationException&) {
        return ERROR_INTERNET_SEC_INVALID_CERT;
    } catch (const Poco::Net::SSLException& e) {
        // Certificate trouble can also arrive as a general SSLException, and then only the message
        // text tells it from other TLS failures.
        std::string text = Lower(e.displayText());
        if (text.find("certificate") != std::string::npos)
            return ERROR_INTERNET_INVALID_CA;
        return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    } catch (const Poco::TimeoutException&) {
        return ERROR_INTERNET_TIMEOUT;
    } catch (const Poco::Net::ConnectionRefusedException&) {
        return ERROR_INTERNET_CANNOT_CONNECT;
    } catch (const Poco::Net::ConnectionResetException&) {
        return ERROR_INTERNET_CONNECTION_RESET;
    } catch (const Poco::Net::ConnectionAbortedException&) {
        return ERROR_INTERNET_CONNECTION_ABORTED;
    } catch (const Poco::Net::HostNotFoundException&) {
        return ERROR_INTERNET_NAME_NOT_RESOLVED;
    } catch (const Poco::Net::NoAddressFoundException&) {
        return ERROR_INTERNET_NAME_NOT_RESOLVED;
    } catch (const Poco::Net::DNSException&) {
        return ERROR_INTERNET_NAME_NOT_RESOLVED;
    } catch (const Poco::Net::NoMessageException&) {
        return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    } catch (const Poco::Net::MessageException&) {
        return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    } catch (const Poco::Net::NetException&) {
        return ERROR_INTERNET_CONNECTION_ABORTED;
    } catch (const Poco::IOException&) {
        return ERROR_INTERNET_CONNECTION_ABORTED;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    } catch (...) {
        return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

// Each pass of the loop is one complete exchange that ends in a return or, after a redirect, in
// another pass. The old reply is dropped first, so after a failed send the request does not serve
// the body of an earlier one.
DWORD SendHttpRequest(InternetRequest& request, const HeaderList& extraHeaders, const std::string& initialBody)
{
    request.ResetReply();
    const InternetConnection& connection = request.connection();
    const InternetSession& session = connection.session();

    UrlParts url;
    url.scheme = (request.flags & INTERNET_FLAG_SECURE) ? "https" : "http";
    url.host = Lower(connection.host);
    // An IPv6 literal loses its brackets: "[::1]" becomes "::1".
    if (url.host.size() > 2 && url.host.front() == '[' && url.host.back() == ']')
        url.host = url.host.substr(1, url.host.size() - 2);
    url.port = connection.port != INTERNET_INVALID_PORT_NUMBER
        ? connection.port
        : (url.secure() ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT);
    // The target must start with a slash: "index.html" becomes "/index.html" and an empty name
    // "/".
    url.pathEtc = request.objectName.empty() || request.objectName.front() != '/' ? "/" + request.objectName
                                                                                  : request.objectName;

    // Working copies, since a redirect may change verb and body while the request keeps its own
    // for another send.
    std::string verb = request.verb;
    std::string body = initialBody;
    // This flag turns off both sending from the store and saving to it. A Cookie header set by the
    // caller is still sent.
    bool useCookies = !(request.flags & INTERNET_FLAG_NO_COOKIES);
    bool followRedirects = !(request.flags & INTERNET_FLAG_NO_AUTO_REDIRECT);
    // Taken before the loop because url changes with each redirect. A later hop that returns to
    // this host gets the caller's credentials again.
    const std::string askedHost = url.host;

    for (int hop = 0;; ++hop) {
        try {
            std::unique_ptr<Poco::Net::HTTPClientSession> http;
            // A second, non-owning view of the session, taken while its concrete type is still
            // known. Moving the unique_ptr does not move the object, so the pointer holds for as
            // long as http lives.
            ChunkSource* raw = nullptr;
            if (url.secure()) {
                auto secure = std::make_unique<RawReadSession<HttpsClientSession>>(
                    url.host, static_cast<Poco::UInt16>(url.port), ClientTlsContext());
                raw = secure.get();
                http = std::move(secure);
            } else {
                auto plain = std::make_unique<RawReadSession<Poco::Net::HTTPClientSession>>(
                    url.host, static_cast<Poco::UInt16>(url.port));
                raw = plain.get();
                http = std::move(plain);
            }
            // Chosen anew for each hop, as a redirect may change the host or scheme that the
            // choice depends on.
            if (std::optional<ProxyAddress> proxy = ChooseProxy(session.accessType, session.proxy, session.bypass, url))
                http->setProxy(proxy->host, static_cast<Poco::UInt16>(proxy->port));
            http->setTimeout(Milliseconds(request, INTERNET_OPTION_CONNECT_TIMEOUT),
                Milliseconds(request, INTERNET_OPTION_SEND_TIMEOUT),
                Milliseconds(request, INTERNET_OPTION_RECEIVE_TIMEOUT));
            http->setKeepAlive(false);

            Poco::Net::HTTPRequest head(verb, url.pathEtc, request.version);
            head.set("Host", url.hostForHeader());
            if (!session.agent.empty())
                head.set("User-Agent", session.agent);
            // The caller's cookies and credentials go to the host it asked for only; the store's
            // cookies follow their own domain rules.
            const bool askedHostOnly = url.host == askedHost;
            // The request's own headers are added, so repeated names survive; the extra ones go
            // through SetHeader and replace.
            for (const auto& [name, value] : request.headers)
                if (askedHostOnly || !IsCredentialHeader(name))
                    head.add(name, value);
            for (const auto& [name, value] : extraHeaders)
                if (askedHostOnly || !IsCredentialHeader(name))
                    SetHeader(head, name, value);
            // Comes after the caller's headers so that the stored cookies join a Cookie header
            // already there instead of being followed by a second one.
            if (useCookies) {
                if (std::string jar = CookieJar::HeaderFor(url, UnixNow()); !jar.empty())
                    SetHeader(head, "Cookie", jar);
            }
            // An empty POST or PUT still announces a length of 0. For other verbs without a body,
            // a length set by the caller is removed, for instance after a redirect turned a POST
            // into a GET, since it would announce bytes that are not sent.
            if (!body.empty() || verb == "POST" || verb == "PUT")
                head.setContentLength64(static_cast<Poco::Int64>(body.size()));
            else
                head.erase(Poco::Net::HTTPMessage::CONTENT_LENGTH);

            std::ostream& out = http->sendRequest(head);
            out.write(body.data(), static_cast<std::streamsize>(body.size()));
            out.flush();
            // A stream reports a failed write through its state and not by an exception, so the
            // catch block below would miss it.
            if (!out)
                return ERROR_INTERNET_CONNECTION_ABORTED;

            auto response = std::make_unique<Poco::Net::HTTPResponse>();
            std::istream& in = http->receiveResponse(*response);
            // Done before the redirect test, so that cookies set by a redirecting reply can
            // already go out with the next hop.
            if (useCookies)
                StoreCookies(*response, url);

            int status = static_cast<int>(response->getStatus());
            if (followRedirects && IsRedirect(status) && response->has("Location")) {
                // Only to http and https: never to a file, a program or any other scheme.
                std::optional<UrlParts> next = ResolveLocation(url, response->get("Location"));
                if (!next || hop >= kMaxRedirects)
                    return ERROR_HTTP_REDIRECT_FAILED;
                // These cases go on as a GET without a body. A 307 or 308 repeats the verb and the
                // body unchanged.
                if (status == 303 || ((status == 301 || status == 302) && verb == "POST")) {
                    verb = "GET";
                    body.clear();
                }
                url = *next;
                continue;
            }

            // Hides the string of the same name: from here on body is the reply's stream.
            std::istream* body = &in;
            // Such replies may still carry a Content-Length, as one to HEAD does. Expecting 0
            // bytes keeps FinishBody from reporting the absent body as cut short.
            bool noBody = verb == "HEAD" || status < 200 || status == 204 || status == 304;
            if (noBody)
                request.expectedLength = 0;
            else if (response->hasContentLength() && !response->getChunkedTransferEncoding())
                request.expectedLength = static_cast<uint64_t>(response->getContentLength64());
            // The stream behind in belongs to the session, so the session has to live in the
            // request for as long as the body is read.
            request.http = std::move(http);
            // A body that stops before its last chunk fails the read with
            // ERROR_INTERNET_CONNECTION_ABORTED, broken framing with ERROR_HTTP_INVALID_SERVER_RESPONSE.
            if (HasChunkedBody(verb, *response)) {
                // The decoder reads through raw, which points into request.http; it must be
                // destroyed before that session, and ResetReply keeps to this order.
                request.ownBodyBuffer = std::make_unique<ChunkedBodyBuf>(*raw);
                request.ownBody = std::make_unique<std::istream>(request.ownBodyBuffer.get());
                body = request.ownBody.get();
            }
            request.response = std::move(response);
            request.body = body;
            request.url = url;
            return ERROR_SUCCESS;
        } catch (...) {
            return ErrorFromCurrentException();
        }
    }
}

namespace {

// The body ended: complete when it carried every announced byte.
DWORD FinishBody(InternetRequest& request)
{
    request.ended = true;
    if (request.expectedLength && request.received < *request.expectedLength)
        request.failure = ERROR_INTERNET_CONNECTION_ABORTED;
    return request.failure;
}

} // namespace

// Blocks until the buffer is full or the body ends. If 40 of 100 bytes arrive before the
// connection breaks, this call succeeds with 40 and the next one returns the error with 0.
DWORD ReadHttpBody(InternetRequest& request, char* buffer, size_t size, size_t& read)
{
    read = 0;
    if (!request.body)
        return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
    if (request.ended)
        return request.failure;
    // The streambuf is used directly because istream::read would catch an exception and keep only
    // a bad state, losing the reason.
    std::streambuf* source = request.body->rdbuf();
    // Straight from the buffer, so bytes that arrived before a failure are still handed out.
    bool atEnd = false;
    try {
        while (read < size) {
            std::streamsize buffered = source->in_avail();
            if (buffered <= 0) {
                // Nothing is buffered, so this peek waits for the network and refills the buffer
                // without consuming a byte; the next pass copies what came.
                if (source->sgetc() == std::char_traits<char>::eof()) {
                    atEnd = true;
                    break;
                }
                continue;
            }
            // Never asks for more than is buffered. A larger sgetn could hit the network and throw
            // after copying, and those bytes would be missing from read.
            std::streamsize take = std::min<std::streamsize>(buffered, static_cast<std::streamsize>(size - read));
            read += static_cast<size_t>(source->sgetn(buffer + read, take));
        }
    } catch (...) {
        request.ended = true;
        request.failure = ErrorFromCurrentException();
    }
    request.received += read;
    if (atEnd)
        FinishBody(request);
    // An orderly end also lands here, with failure still 0: success with no bytes is how the
    // caller sees the end.
    if (read == 0 && request.ended)
        return request.failure;
    return ERROR_SUCCESS;
}

// May block until a first byte arrives. It consumes nothing, so received stays as it is and the
// bytes counted here are still there for ReadHttpBody.
DWORD QueryHttpAvailable(InternetRequest& request, DWORD& available)
{
    available = 0;
    if (!request.body)
        return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
    if (request.ended)
        return request.failure;
    try {
        if (request.body->rdbuf()->sgetc() == std::char_traits<char>::eof())
            return FinishBody(request);
        std::streamsize buffered = request.body->rdbuf()->in_avail();
        // The peek has just shown that a byte exists, so at least 1 is reported; 0 is left to mean
        // the end.
        available = static_cast<DWORD>(std::max<std::streamsize>(buffered, 1));
    } catch (...) {
        request.ended = true;
        request.failure = ErrorFromCurrentException();
        return request.failure;
    }
    return ERROR_SUCCESS;
}

} // namespace net
