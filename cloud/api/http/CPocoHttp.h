#pragma once

// The small HTTP client of the album API and the thumbnail workers: one session, form-encoded
// requests with keep-alive, extra headers in byte-wise name order, and a cookie collection.
// 200 and 201 succeed; everything else (network failure included) is false with `GetStatus`
// kept for inspection (500 unless a complete reply said otherwise).
//
// https URLs go over TLS with the peer's certificate and host name verified (net::HttpsClientSession,
// loopback hosts included). A URL on another
// scheme, host or port than the session's gets a new session. The cookies and the "userid"
// header go only to hosts of the service domain (CloudSettings::IsServiceHost).

#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NameValueCollection.h>

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace Poco::Net {
class HTTPClientSession;
class HTTPRequest;
} // namespace Poco::Net

namespace net {
class ChunkSource;
} // namespace net

namespace cloud {

class CPocoHttp {
public:
    // A reply body larger than this fails the exchange instead of filling memory.
    static constexpr size_t kMaxResponseBytes = 16 * 1024 * 1024;
    static constexpr size_t kChunkBytes = 8192;
    static constexpr int kDefaultTimeoutSeconds = 10;

    CPocoHttp();
    virtual ~CPocoHttp();
    CPocoHttp(const CPocoHttp&) = delete;
    CPocoHttp& operator=(const CPocoHttp&) = delete;

    // A name already present keeps its first value.
    void AddHeader(const std::string& name, const std::string& value);
    const std::string& GetResponseBody() const { return m_responseBody; }
    int GetStatus() const { return m_status; }
    void SetTimeoutSeconds(int seconds) { m_timeoutSeconds = seconds; }

    bool Get(const std::string& url, const Poco::Net::NameValueCollection* cookies);
    bool Post(const std::string& url, const std::string& body, const Poco::Net::NameValueCollection* cookies);
    bool Request(const std::string& url, const std::string& body, std::string method,
        const Poco::Net::NameValueCollection* cookies, std::string filePath);
    // Files are written below this folder without following any link on the way (see
    // webdav::DriveMirror); without one, below the file's own folder.
    void SetFileRoot(std::string root) { m_fileRoot = std::move(root); }
    // GET streamed into the file (UTF-8 path; missing folders are made). An empty body deletes
    // the file and fails, and so does a file that cannot be made.
    bool Download(const std::string& url, std::string filePath, const Poco::Net::NameValueCollection* cookies);
    bool UploadFile(const std::string& url, std::string filePath, const Poco::Net::NameValueCollection* cookies);

    // Adds each cookie of the last reply (repeated names accumulate).
    void MergeResponseCookies(Poco::Net::NameValueCollection& cookies) const;
    // The field of the last reply head; "" when absent.
    std::string GetResponseHeader(const std::string& name) const;

    // Any thread: the running exchange ends with false.
    void Cancel();
    void Disconnect();

private:
    // Streams the rest of `reply` into the file; false (and no file left) when it cannot be
    // made or written, or the body breaks off.
    bool WriteFile(std::istream& reply, const std::string& filePath, bool keepEmpty);
    // Makes (or keeps) the session for the URL and answers the request target.
    std::string PrepareSession(const std::string& url);
    // The reply's body stream: POCO's, or our decoder's for a chunked body (kept in `chunked`).
    std::istream& BodyOf(std::istream& poco, const std::string& method, std::unique_ptr<std::istream>& chunked);
    void AddFields(Poco::Net::HTTPRequest& request, const Poco::Net::NameValueCollection* cookies) const;

    std::unique_ptr<Poco::Net::HTTPResponse> m_response;
    std::string m_responseBody;
    int m_status { 500 };
    std::map<std::string, std::string> m_headers;
    std::string m_fileRoot;
    int m_timeoutSeconds { kDefaultTimeoutSeconds };
    std::unique_ptr<Poco::Net::HTTPClientSession> m_session;
    // The same session, for reading chunked bodies ourselves (net/ChunkedReply.h).
    net::ChunkSource* m_raw { nullptr };
    std::string m_sessionScheme;
    std::string m_sessionHost;
    uint16_t m_sessionPort { 0 };
    bool m_sendCredentials { false };
    std::mutex m_lock; // guards m_session against Cancel from another thread
    std::atomic<bool> m_cancelled { false };
};

} // namespace cloud
