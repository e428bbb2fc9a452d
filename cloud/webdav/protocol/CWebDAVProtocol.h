#pragma once

// The HTTP/1.1 layer between a controller and its commands: builds one request at a time in a
// fixed send buffer (request line, the fixed header lines, the command's own lines and body)
// and finds complete replies in the received bytes through its parser.

#include "webdav/parser/CWebDAVParser.h"

#include <cstdint>
#include <string>
#include <vector>

namespace webdav {

class HttpCommandGenerator;

constexpr int32_t kSendBufferBytes = 10240;
constexpr size_t kHeaderValueChars = 63;

// The client product text of a client type 1..8 (empty for any other type).
const char* ClientProductText(int32_t clientType);
// The per-process client tag: 11 upper-case hexadecimal characters of a random id.
const std::string& GetClientInstanceId();

class CWebDAVProtocol {
public:
    CWebDAVProtocol();
    virtual ~CWebDAVProtocol();
    CWebDAVProtocol(const CWebDAVProtocol&) = delete;
    CWebDAVProtocol& operator=(const CWebDAVProtocol&) = delete;

    // Client type 1..8; the host is the drive service's host name (the Host header).
    int32_t Init(int32_t clientMode, std::string_view host);
    int32_t AppendSvcType(std::string_view tag);
    int32_t MakeProtocol(HttpCommandGenerator& command);
    int32_t MakeRequestHead(std::string_view method, std::string_view url, bool closeHead);
    int32_t AppendString(std::string_view bytes);
    int32_t AppendBody(std::string_view contentType, const char* bytes, int32_t count);
    const char* sendBuffer() const { return m_sendBuffer.data(); }
    int32_t usedLength() const { return m_used; }
    void ClearSendBuffer();

    int32_t Parse(const char* bytes, int32_t count, int32_t& used);
    const WebDAVNotifyRecord* GetNotify();
    bool IsConnectionClose() const { return m_parser.connection() == u"close"; }
    int32_t GetProtocol(HttpCommandGenerator* command, void* reply, WebDAVHttpStatus* status);
    void ResetParser() { m_parser.ParserReset(); }
    void Reset();

    const std::string& svcType() const { return m_svcType; }
    CWebDAVParser& parser() { return m_parser; }

private:
    std::vector<char> m_sendBuffer;
    int32_t m_capacity { 0 };
    int32_t m_used { 0 };
    CWebDAVParser m_parser;
    std::string m_svcType;
    std::string m_acceptLanguage;
    std::string m_host;
};

} // namespace webdav
