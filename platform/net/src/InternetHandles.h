#pragma once

#include "UrlParts.h"

#include "wininet.h"

#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Poco::Net {
class HTTPClientSession;
class HTTPResponse;
} // namespace Poco::Net

namespace net {

// Common part of sessions, connections and requests: the kind, the parent whose options
// apply when the handle has none of its own, and the options set on it.
class InternetObject {
public:
    explicit InternetObject(DWORD kind, std::shared_ptr<InternetObject> parent)
        : m_kind(kind)
        , m_parent(std::move(parent))
    {
    }
    virtual ~InternetObject() = default;

    DWORD kind() const { return m_kind; }
    const std::shared_ptr<InternetObject>& parent() const { return m_parent; }

    void SetOption(DWORD option, DWORD value);
    // The value set here or on the nearest parent.
    std::optional<DWORD> Option(DWORD option) const;

    std::mutex m_mutex;

private:
    DWORD m_kind;
    std::shared_ptr<InternetObject> m_parent;
    mutable std::mutex m_optionsMutex;
    std::map<DWORD, DWORD> m_options;
};

class InternetSession : public InternetObject {
public:
    InternetSession()
        : InternetObject(INTERNET_HANDLE_TYPE_INTERNET, nullptr)
    {
    }
    std::string agent;
    DWORD accessType { INTERNET_OPEN_TYPE_PRECONFIG };
    std::string proxy; // "host:port" for INTERNET_OPEN_TYPE_PROXY
    std::string bypass; // hosts that skip that proxy, separated by ';' or blanks
};

class InternetConnection : public InternetObject {
public:
    explicit InternetConnection(std::shared_ptr<InternetObject> session)
        : InternetObject(INTERNET_HANDLE_TYPE_CONNECT_HTTP, std::move(session))
    {
    }
    const InternetSession& session() const { return static_cast<const InternetSession&>(*parent()); }
    std::string host;
    INTERNET_PORT port { INTERNET_DEFAULT_HTTP_PORT };
    DWORD flags { 0 };
};

class InternetRequest : public InternetObject {
public:
    explicit InternetRequest(std::shared_ptr<InternetObject> connection);
    ~InternetRequest() override;
    const InternetConnection& connection() const { return static_cast<const InternetConnection&>(*parent()); }

    std::string verb { "GET" };
    std::string objectName { "/" };
    std::string version { "HTTP/1.1" };
    DWORD flags { 0 };
    std::vector<std::pair<std::string, std::string>> headers; // added by the caller, in order

    // Between HttpSendRequestExW and HttpEndRequestW: the body written so far.
    bool streaming { false };
    std::vector<std::pair<std::string, std::string>> streamHeaders;
    std::string streamBody;

    // Set by a send: the reply and its body.
    std::unique_ptr<Poco::Net::HTTPClientSession> http;
    std::unique_ptr<std::streambuf> ownBodyBuffer; // our decoder, for chunked replies
    std::unique_ptr<std::istream> ownBody;
    std::unique_ptr<Poco::Net::HTTPResponse> response;
    std::istream* body { nullptr };
    std::optional<uint64_t> expectedLength; // from Content-Length
    uint64_t received { 0 };
    bool ended { false };
    DWORD failure { 0 }; // why the body ended early, kept for every later read
    UrlParts url; // where the reply came from, after redirects

    void ResetReply();
};

// Options set with a null handle: the defaults of every handle without its own value.
void SetDefaultOption(DWORD option, DWORD value);

// The time-out (connect, send or receive option) in force for the object, in milliseconds;
// a null object gives the process-wide value.
DWORD EffectiveTimeout(const InternetObject* object, DWORD option);

// The handle table: values are never reused within a run, so a stale handle fails cleanly.
HINTERNET AddHandle(std::shared_ptr<InternetObject> object);
std::shared_ptr<InternetObject> FindHandle(HINTERNET handle);
bool RemoveHandle(HINTERNET handle);

template <typename T> std::shared_ptr<T> FindHandleOf(HINTERNET handle)
{
    std::shared_ptr<InternetObject> object = FindHandle(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto typed = std::dynamic_pointer_cast<T>(object);
    if (!typed)
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return typed;
}

// Sends the request (following redirects as its flags allow) and reads the reply's head.
// 0 on success, else the WinINet error.
using HeaderList = std::vector<std::pair<std::string, std::string>>;
DWORD SendHttpRequest(InternetRequest& request, const HeaderList& extraHeaders, const std::string& body);

// Reads body bytes; 0 on success (bytes may be 0 at the orderly end), else the error.
DWORD ReadHttpBody(InternetRequest& request, char* buffer, size_t size, size_t& read);
DWORD QueryHttpAvailable(InternetRequest& request, DWORD& available);

} // namespace net
