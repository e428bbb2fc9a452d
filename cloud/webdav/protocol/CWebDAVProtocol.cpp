/*
 * Builds requests in one reused buffer and steps the parser through received bytes. Init has to
 * succeed first, since the zero capacity it otherwise leaves makes the building calls return 0.
 * MakeProtocol rewinds m_used and passes this object to the command; MakeRequestHead then starts
 * the text and the append calls continue at m_used. On the way back Parse reports progress, after
 * which GetNotify or GetProtocol takes the content. Reset clears buffer and parser but keeps the
 * header values from Init.
 */
#include "webdav/protocol/CWebDAVProtocol.h"

#include "webdav/commands/HttpCommandGenerator.h"
#include "webdav/util/TextRoutines.h"

#include "winerror.h"

#include <cstdio>
#include <cstring>
#include <random>

namespace webdav {

namespace {

// Position is client type minus 1, so the order matters, and the bound of 8 in ClientProductText
// and Init must match the length.
constexpr const char* kClientProducts[] = {
    "StoviaPC-Client/3.1",
    "StoviaPC-Sync/3.1",
    "StoviaPC-Explorer/3.1",
    "StoviaPC-Shell/3.1",
    "StoviaPC-Widget/3.1",
    "StoviaPC-Uploader/3.1",
    "StoviaPC-Glimmora/3.1",
    "StoviaPC-Mobile/3.1",
};

std::string Cut(std::string_view text)
{
    return std::string(text.substr(0, kHeaderValueChars));
}

} // namespace

const char* ClientProductText(int32_t clientType)
{
    return clientType >= 1 && clientType <= 8 ? kClientProducts[clientType - 1] : "";
}

const std::string& GetClientInstanceId()
{
    // A function-local static is initialised once, even with several threads, so the tag stays the
    // same for the life of the process.
    static const std::string tag = [] {
        std::random_device device;
        std::mt19937_64 random(device());
        char text[32];
        // The mask leaves 48 bits, printed as 12 digits and a brace; only 11 characters are kept,
        // so 123456789ABC} gives 123456789AB.
        std::snprintf(text, sizeof text, "%012llX}", static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFULL));
        return std::string(text, 11);
    }();
    return tag;
}

CWebDAVProtocol::CWebDAVProtocol() = default;
CWebDAVProtocol::~CWebDAVProtocol() = default;

int32_t CWebDAVProtocol::Init(int32_t clientMode, std::string_view host)
{
    if (clientMode < 1 || clientMode > 8) {
        m_sendBuffer.clear();
        m_capacity = 0;
        return 0;
    }
    m_sendBuffer.assign(kSendBufferBytes, '\0');
    m_capacity = kSendBufferBytes;
    m_used = 0;
    m_svcType = Cut(ClientProductText(clientMode));
    m_acceptLanguage = "UTF-8";
    m_host = Cut(host);
    return 1;
}

int32_t CWebDAVProtocol::AppendSvcType(std::string_view tag)
{
    // A tag that does not fit is refused whole, not cut. After the 19 characters of
    // "StoviaPC-Client/3.1" and the bar, 43 remain.
    if (m_svcType.empty() || m_svcType.size() + 1 + tag.size() > kHeaderValueChars)
        return 0;
    m_svcType += '|';
    m_svcType += tag;
    return 1;
}

int32_t CWebDAVProtocol::MakeProtocol(HttpCommandGenerator& command)
{
    m_used = 0;
    return command.MakeRequestHeader(*this);
}

int32_t CWebDAVProtocol::MakeRequestHead(std::string_view method, std::string_view url, bool closeHead)
{
    if (m_capacity == 0)
        return 0;
    std::fill(m_sendBuffer.begin(), m_sendBuffer.end(), '\0');
    std::string head;
    head.reserve(256 + url.size());
    head.append(method).append(" ").append(url).append(" HTTP/1.1\r\n");
    head.append("StoviaSvcType: ").append(m_svcType).append("\r\n");
    head.append("Accept-Language: ").append(m_acceptLanguage).append("\r\n");
    head.append("Host: ").append(m_host).append("\r\n");
    head.append("Connection: Keep-Alive\r\n");
    // Without closeHead the head stays open for further lines; AppendBody needs it open, as it
    // writes the closing blank line itself.
    if (closeHead)
        head.append("\r\n");
    // A head longer than the buffer is cut (and stays terminated) rather than overflowing.
    size_t n = std::min(head.size(), static_cast<size_t>(m_capacity - 1));
    std::memcpy(m_sendBuffer.data(), head.data(), n);
    m_used = static_cast<int32_t>(n);
    return m_used;
}

int32_t CWebDAVProtocol::AppendString(std::string_view bytes)
{
    if (bytes.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The >= keeps one zero byte behind the text: with 10000 of 10240 bytes used, 239 more fit and
    // 240 do not.
    if (static_cast<int64_t>(bytes.size()) + m_used >= m_capacity) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(m_sendBuffer.data() + m_used, bytes.data(), bytes.size());
    m_used += static_cast<int32_t>(bytes.size());
    return 1;
}

int32_t CWebDAVProtocol::AppendBody(std::string_view contentType, const char* bytes, int32_t count)
{
    std::string lines
        = "Content-Type: " + std::string(contentType) + "\r\nContent-Length: " + std::to_string(count) + "\r\n\r\n";
    // Lines and body are measured together before anything is copied, so a refusal leaves the
    // buffer unchanged.
    if (count < 0 || static_cast<int64_t>(lines.size()) + count > m_capacity - m_used)
        return 0;
    std::memcpy(m_sendBuffer.data() + m_used, lines.data(), lines.size());
    m_used += static_cast<int32_t>(lines.size());
    if (count > 0)
        std::memcpy(m_sendBuffer.data() + m_used, bytes, static_cast<size_t>(count));
    m_used += count;
    return 1;
}

void CWebDAVProtocol::ClearSendBuffer()
{
    std::fill(m_sendBuffer.begin(), m_sendBuffer.end(), '\0');
    m_used = 0;
}

int32_t CWebDAVProtocol::Parse(const char* bytes, int32_t count, int32_t& used)
{
    used = 0;
    // Once the header is complete, later calls go straight to the content. While it is incomplete,
    // used stays 0.
    if (!m_parser.headerComplete()) {
        int32_t consumed = 0;
        int32_t r = m_parser.ParseHeader(bytes, count, consumed);
        if (r != kParseHeadComplete)
            return r;
        used = consumed;
    }
    int32_t position = used;
    int32_t r = m_parser.ParseContent(bytes, count, position);
    used = position;
    if (r == kParseBodyComplete)
        return kParseReplyComplete;
    return r;
}

const WebDAVNotifyRecord* CWebDAVProtocol::GetNotify()
{
    if (!m_parser.isNotify() || !m_parser.ParseNotifyBody())
        return nullptr;
    // Points into the parser's own record, so the caller must not free it.
    return &m_parser.notification();
}

int32_t CWebDAVProtocol::GetProtocol(HttpCommandGenerator* command, void* reply, WebDAVHttpStatus* status)
{
    constexpr int32_t kNoTaker = -985;
    constexpr int32_t kRejected = -984;
    if (!command || command->type() == 0 || !reply)
        return kNoTaker;
    m_parser.GetHttpStatus(status);
    if (command->InterpretResponse(m_parser, reply))
        return 0;
    WebDAVResultHeader* header = command->ResultHeader(reply);
    // A code already set by the reply is kept; only 0 is replaced, as it would otherwise look like
    // success beside kRejected.
    if (header->resultCode == 0) {
        header->resultCode = -1;
        header->message = u"error parser";
    }
    return kRejected;
}

void CWebDAVProtocol::Reset()
{
    ClearSendBuffer();
    m_parser.ParserReset();
}

} // namespace webdav
