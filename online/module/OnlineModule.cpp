/*
 * Performs single HTTP or HTTPS exchanges, reads and resolves URLs, makes drive clients, and hands
 * these calls out as one constant table of function pointers. Exchange clears the reply and calls
 * RunExchange, which checks the URL, opens a fresh session, sends, reads, and stores the body
 * last, once it is known to be whole. What goes wrong in an exchange, a URL call or
 * CreateStoviaDrive comes back as a status code, false or null instead of an exception.
 */
#include "online/OnlineModule.h"

#include "api/config/CloudSettings.h"
#include "api/stovia/WebDavDrive.h"
#include "net/ChunkedReply.h"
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

using namespace cloud;

namespace online::module {
online::ICloudDrive* OpenCloudDrive(online::NoticeRelay relay, void* context);
void ResetForTests();
online::IDriveUploader* CreateDriveUploader();
} // namespace online::module

namespace {

constexpr size_t kReadChunk = 4096;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

void RunExchange(const online::HttpRequest& request, online::HttpReply& reply)
{
    std::unique_ptr<Poco::Net::HTTPClientSession> session;
    // Borrowed from the object that session owns. It is taken before the move, because the
    // base-class pointer does not offer the raw reads that ChunkedBodyStream needs.
    net::ChunkSource* raw = nullptr;
    std::string target;
    try {
        const Poco::URI uri(request.url);
        const std::string scheme = Lower(uri.getScheme());
        const bool tls = scheme == "https";
        // Plain http passes only with allowPlainHttp, and that flag lets in no other scheme. A URL
        // without a host or with user info is refused before a connection is made.
        if ((!tls && (scheme != "http" || !request.allowPlainHttp)) || uri.getHost().empty()
            || !uri.getUserInfo().empty()) {
            reply.status = online::kRefused;
            return;
        }
        if (tls) {
            auto secure = std::make_unique<net::RawReadSession<net::HttpsClientSession>>(
                uri.getHost(), uri.getPort(), net::ClientTlsContext());
            raw = secure.get();
            session = std::move(secure);
        } else {
            auto plain
                = std::make_unique<net::RawReadSession<Poco::Net::HTTPClientSession>>(uri.getHost(), uri.getPort());
            raw = plain.get();
            session = std::move(plain);
        }
        target = uri.getPathEtc();
        if (target.empty())
            target = "/";
    } catch (const Poco::Exception&) {
        reply.status = online::kRefused;
        return;
    }
    session->setTimeout(Poco::Timespan(request.timeoutSeconds, 0));

    Poco::Net::HTTPResponse response;
    std::istream* body = nullptr;
    try {
        Poco::Net::HTTPRequest out(request.method, target, Poco::Net::HTTPMessage::HTTP_1_1);
        if (!request.userAgent.empty())
            out.set("User-Agent", request.userAgent);
        out.set("Accept", "*/*");
        for (const auto& [name, value] : request.headers)
            out.set(name, value);
        if (request.hasForm) {
            out.setContentType("application/x-www-form-urlencoded");
            out.setContentLength(std::streamsize(request.form.size()));
            session->sendRequest(out) << request.form;
        } else {
            session->sendRequest(out);
        }
        body = &session->receiveResponse(response);
    } catch (const std::exception&) {
        // Connecting, the TLS handshake, sending and reading the reply's head share this try, so a
        // failure in any of them gives the same code.
        reply.status = online::kNotOpened;
        return;
    }

    for (const auto& header : response)
        reply.headers.push_back(header);
    // From here on a failed read replaces the status but keeps the headers, with the body still
    // empty.
    reply.status = int(response.getStatus());

    // POCO's own chunked stream takes a body cut short (or badly framed) for a whole one.
    std::unique_ptr<net::ChunkedBodyStream> chunked;
    if (net::HasChunkedBody(request.method, response)) {
        chunked = std::make_unique<net::ChunkedBodyStream>(*raw);
        body = chunked.get();
    }

    std::string read;
    try {
        char chunk[kReadChunk];
        // read() reports failure on the last short piece, so gcount() is what saves it: a
        // 5000-byte body comes as 4096 and then 904 bytes.
        while (body->read(chunk, sizeof chunk) || body->gcount() > 0) {
            read.append(chunk, size_t(body->gcount()));
            if (read.size() > request.maxBody) {
                reply.status = online::kReadFailed;
                return;
            }
        }
        // A normal end sets eof and fail but not bad, so bad() picks out a stream whose reading
        // broke, such as by a timeout.
        if (body->bad()) {
            reply.status = online::kReadFailed;
            return;
        }
    } catch (const std::exception&) {
        reply.status = online::kReadFailed;
        return;
    }
    // A body cut short of its announced length is not a whole reply. A chunked body's own
    // framing says where it ends, whatever length is announced beside it.
    if (!chunked && response.hasContentLength() && response.getContentLength64() != Poco::Int64(read.size())) {
        reply.status = online::kReadFailed;
        return;
    }
    reply.body = std::move(read);
}

// Nothing thrown leaves the module.
void Exchange(const online::HttpRequest& request, online::HttpReply& reply)
{
    reply = {};
    try {
        RunExchange(request, reply);
    } catch (...) {
        // Drops the status and headers that RunExchange may have stored before it threw.
        reply = {};
        reply.status = online::kNotOpened;
    }
}

bool ParseUrl(const std::string& url, online::UrlParts& parts)
{
    parts = {};
    try {
        const Poco::URI uri(url);
        if (!uri.isRelative()) {
            parts.scheme = uri.getScheme();
            parts.userInfo = uri.getUserInfo();
            parts.host = uri.getHost();
            parts.port = uri.getPort();
            parts.pathEtc = uri.getPathEtc();
            return true;
        }
    } catch (...) {
    }
    parts = {};
    return false;
}

bool ResolveUrl(const std::string& base, const std::string& reference, std::string& resolved)
{
    resolved.clear();
    try {
        Poco::URI uri(base);
        uri.resolve(reference);
        resolved = uri.toString();
        return true;
    } catch (...) {
        resolved.clear();
        return false;
    }
}

IStoviaDrive* CreateStoviaDrive()
{
    try {
        return new WebDavDrive();
    } catch (...) {
        return nullptr;
    }
}

void TrustForTests(const char* pemFile)
{
    net::TrustInClientTlsContextForTests(pemFile);
}

void UseCloudConfigForTests(const char* path)
{
    CloudSettings::SetConfigFileForTests(path ? path : "");
}

// The entries are positional, so their order must match the members of GlimmoraOnlineTable. Static
// storage keeps the pointer valid while the module is loaded.
const GlimmoraOnlineTable kTable = {
    sizeof(GlimmoraOnlineTable),
    Exchange,
    ParseUrl,
    ResolveUrl,
    CreateStoviaDrive,
    TrustForTests,
    online::module::OpenCloudDrive,
    online::module::ResetForTests,
    online::module::CreateDriveUploader,
    UseCloudConfigForTests,
};

} // namespace

const GlimmoraOnlineTable* GlimmoraOnlineCalls()
{
    return &kTable;
}
