#pragma once

// A small blocking HTTP/1.0 client: one call connects, sends one request (GET, a form POST
// or a multipart POST that may upload files), reads the whole reply and closes again. https
// URLs go over TLS with the certificate checked.

#include "wininet.h"
#include "wintypes.h"

#include <string>
#include <vector>

namespace viewer {

class GenericHTTPClient {
public:
    enum RequestKind { RequestGet = 1, RequestPostForm = 2, RequestPostMultipart = 3 };
    enum ArgumentKind { TextArgument = 1, FileArgument = 2 };

    static constexpr size_t kMaxNameLength = 255;
    // A reply larger than this fails the request rather than being cut.
    static constexpr size_t kMaxResponseBytes = 32 * 1024 * 1024;
    static constexpr const char* kBoundary = "--MULTI-PARTS-FORM-DATA-BOUNDARY";
    static constexpr const char16_t* kNoCookie = u"INVALID_COOKIE";

    struct Argument {
        std::u16string name;
        std::u16string value;
        int kind;
    };

    struct UrlParts {
        std::u16string scheme;
        std::u16string host;
        INTERNET_PORT port { 0 };
        std::u16string object;
    };

    GenericHTTPClient() = default;
    virtual ~GenericHTTPClient();
    GenericHTTPClient(const GenericHTTPClient&) = delete;
    GenericHTTPClient& operator=(const GenericHTTPClient&) = delete;

    void ClearArguments() { m_arguments.clear(); }
    // Names are kept up to 255 characters; values whole.
    void AddArgument(LPCWSTR name, LPCWSTR value, BOOL isFile = FALSE);
    void AddArgumentInt(LPCWSTR name, int number);
    const std::vector<Argument>& GetArguments() const { return m_arguments; }

    // 1 when the connection, the request and a non-empty reply all succeeded, else 0.
    int Request(LPCWSTR cookie, LPCWSTR url, int kind, LPCWSTR userAgent);

    const std::u16string& GetContentText() const { return m_content; }
    const std::u16string& GetHeaderText() const { return m_headers; }
    DWORD GetLastErrorCode() const { return m_lastError; }
    DWORD GetReceivedCount() const { return m_received; }

    static UrlParts ParseUrl(const std::u16string& url);
    // "name=value&..." with names and values percent-encoded as UTF-8.
    std::string BuildFormBody() const;
    // False (with ERROR_INVALID_PARAMETER or the file's error) when a name holds CR or LF or a
    // file cannot be read whole.
    bool BuildMultipartBody(std::string& body);

private:
    bool Connect(const UrlParts& url, LPCWSTR cookie, LPCWSTR userAgent);
    bool SendRequest(const UrlParts& url, int kind);
    bool OpenRequest(const UrlParts& url, LPCWSTR verb, DWORD flags);
    bool ReadResponse();
    bool Fail(DWORD error);
    void CloseHandles();

    std::vector<Argument> m_arguments;
    std::u16string m_content;
    std::u16string m_headers;
    HINTERNET m_session { nullptr };
    HINTERNET m_connection { nullptr };
    HINTERNET m_request { nullptr };
    DWORD m_lastError { 0 };
    DWORD m_received { 0 };
};

} // namespace viewer
