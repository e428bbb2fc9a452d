/*
 * Takes apart messages that may arrive in pieces: a head, a body if one is announced, and the XML
 * in that body. ParseHeader comes first and sets the content length and the notify flag,
 * ParseContent then gathers that many bytes in m_body, and after that ParseNotifyBody or the
 * result methods read the XML. ParserReset must run between messages, because the completed head
 * and the received count would otherwise carry over. m_body is kept one byte longer than its
 * capacity, and that last zero ends the text for TinyXML.
 */
#include "webdav/parser/CWebDAVParser.h"

#include "webdav/parser/WebDAVDate.h"
#include "webdav/parser/XmlText.h"
#include "webdav/util/TextRoutines.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>

namespace webdav {

using namespace xml;

namespace {

constexpr size_t kNotifyPathBytes = 1023;

bool StartsWith(const char* line, int32_t length, const char* prefix)
{
    auto n = static_cast<int32_t>(std::strlen(prefix));
    return length >= n && std::memcmp(line, prefix, static_cast<size_t>(n)) == 0;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "%41" gives 4 * 16 + 1 = 65, an 'A'. A '%' without two hex digits after it, as in "100%", is
// copied as it stands. Each escape is decoded once, so "%2541" gives "%41". The result is bytes: a
// character spread over several escapes can be converted from UTF-8 only afterwards.
std::string PercentDecode(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() + 0 && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// "/a/b/" becomes "/a/b"; a lone "/" is kept, as it would otherwise turn into an empty path.
std::u16string WithoutFinalSlash(std::u16string text)
{
    if (text.size() > 1 && text.back() == u'/')
        text.pop_back();
    return text;
}

} // namespace

CWebDAVParser::CWebDAVParser()
    : m_body(static_cast<size_t>(kBodyCapacity) + 1, '\0')
    , m_document(std::make_unique<TiXmlDocument>())
{
}

CWebDAVParser::~CWebDAVParser() = default;

void CWebDAVParser::ParserReset()
{
    if (m_bodyCapacity > kBodyCapacity) {
        // A large body made the buffer grow. Swapping in a new vector gives that memory back,
        // which clear or resize would not.
        std::vector<char>(static_cast<size_t>(kBodyCapacity) + 1, '\0').swap(m_body);
        m_bodyCapacity = kBodyCapacity;
    } else {
        // Past the received bytes the buffer is still zero, so only the used part is cleared. This
        // needs the old m_bodyReceived and must stay ahead of its reset.
        std::fill_n(m_body.begin(), std::min<size_t>(m_body.size(), static_cast<size_t>(m_bodyReceived) + 1), '\0');
    }
    m_headerComplete = false;
    m_headerLength = 0;
    m_bodyReceived = 0;
    m_connection.clear();
    m_contentLength = 0;
    m_contentType.clear();
    m_status = {};
    m_result = {};
    m_notification = {};
    m_notify = false;
    m_attachment = false;
    m_firstLineSeen = false;
    m_lockToken.clear();
}

// Hands each line ending in CR LF to ParseHeaderLine until an empty line closes the head. While
// the head is incomplete, consumed is not set and the next call scans from the front of data
// again, so the same bytes have to be offered with the new ones added; m_firstLineSeen keeps the
// first line from being read twice.
int32_t CWebDAVParser::ParseHeader(const char* data, int32_t length, int32_t& consumed)
{
    if (m_headerComplete)
        return kParseHeadComplete;
    if (!data || length < 2)
        return kParseHeadIncomplete;
    int32_t lineStart = 0;
    bool first = true;
    for (int32_t i = 0; i + 1 < length; ++i) {
        if (data[i] != '\r' || data[i + 1] != '\n')
            continue;
        // For "HTTP/1.1 200 OK" and two CR LF, the first pair is at 15, the next line starts at
        // 17, and the pair found there gives a head of 19 bytes.
        if (i == lineStart) {
            m_headerComplete = true;
            m_headerLength = i + 2;
            consumed = m_headerLength;
            return kParseHeadComplete;
        }
        if (!ParseHeaderLine(data + lineStart, i + 2 - lineStart, first))
            return kParseNoMemory;
        if (m_firstLineSeen && first && !m_notify && m_status.version.empty())
            return kParseNotHttp;
        first = false;
        lineStart = i + 2;
        ++i;
    }
    return kParseHeadIncomplete;
}

// One head line with its CR LF. Returns 0 for a line that cannot be taken (out of memory) and
// marks a first line that is neither a status line nor a notification by leaving the version
// empty with the notify flag clear.
int32_t CWebDAVParser::ParseHeaderLine(const char* line, int32_t length, bool first)
{
    std::string_view text(line, static_cast<size_t>(length - 2));
    if (first && !m_firstLineSeen) {
        m_firstLineSeen = true;
        m_connection.clear();
        if (text.starts_with("NOTIFY")) {
            m_notify = true;
            m_notification = {};
            std::string_view rest = text.substr(6);
            while (!rest.empty() && rest.front() == ' ')
                rest.remove_prefix(1);
            std::string_view token = rest.substr(0, std::min(rest.find(' '), kNotifyPathBytes));
            std::string path = PercentDecode(token);
            // This one path is not stored, so its notification keeps an empty path.
            if (path != "/KickOut.stovia") {
                m_notification.path = Truncated(Utf8ToUtf16(path), kPathCapacity);
                // Holds the path's length until an ownership element in the body replaces it.
                m_notification.ownership = static_cast<int32_t>(m_notification.path.size());
            }
            return 1;
        }
        // "HTTP/1.1 404 Not Found" gives version "HTTP/1.1", code 404 and reason "Not Found" with
        // a CR LF appended, which code that compares the reason has to expect.
        if (text.starts_with("HTTP")) {
            m_notify = false;
            m_status = {};
            size_t blank = text.find(' ');
            std::string_view version = text.substr(0, std::min(blank, kNotifyPathBytes));
            m_status.version = AnsiToUtf16(version);
            std::string_view rest = blank == std::string_view::npos ? std::string_view() : text.substr(blank);
            while (!rest.empty() && rest.front() == ' ')
                rest.remove_prefix(1);
            m_status.statusCode = ToInt32(std::string(rest.substr(0, rest.find(' '))).c_str());
            size_t afterCode = rest.find(' ');
            rest = afterCode == std::string_view::npos ? std::string_view() : rest.substr(afterCode);
            while (!rest.empty() && rest.front() == ' ')
                rest.remove_prefix(1);
            m_status.reason = Truncated(AnsiToUtf16(std::string(rest) + "\r\n"), kStatusTextCapacity);
            return 1;
        }
        m_status.version.clear();
        return 1;
    }
    // Prefixes match byte for byte, letter case included, and lines that fit none are passed over.
    // The length compared includes the CR LF, but no prefix contains those, so a match leaves
    // substr within the text.
    auto value = [&](const char* prefix) { return std::string(text.substr(std::strlen(prefix))); };
    if (StartsWith(line, length, "Content-Type: ")) {
        m_contentType = Truncated(AnsiToUtf16(value("Content-Type: ")), kStatusTextCapacity);
    } else if (StartsWith(line, length, "Content-Length: ")) {
        // At most 15 characters, so the number fits 64 bits. Without the cap below, 4294967301
        // would shrink to 5 in the cast to 32 bits.
        std::string digits = value("Content-Length: ").substr(0, 15);
        int64_t n = ToInt64(digits.c_str());
        // A length beyond what a reply may carry is kept as such so that ParseContent refuses it.
        m_contentLength = n > kMaxBodyBytes ? static_cast<int32_t>(kMaxBodyBytes + 1) : static_cast<int32_t>(n);
    } else if (StartsWith(line, length, "Connection: ")) {
        m_connection = Truncated(AnsiToUtf16(value("Connection: ")), kStatusTextCapacity);
    } else if (StartsWith(line, length, "Type: ")) {
        m_notification.type = ToInt32(value("Type: ").substr(0, 7).c_str());
    } else if (StartsWith(line, length, "Lock-Token: ")) {
        m_lockToken = Utf8ToUtf16(value("Lock-Token: ").substr(0, 127));
    } else if (StartsWith(line, length, "Content-Disposition: ")) {
        m_attachment = true;
    }
    return 1;
}

// Copies what is still owed or what is at hand, whichever is less, and moves position past it.
// With a length of 10, 4 bytes received, and data of 20 read from 5, take is min(6, 15) = 6 and
// position becomes 11; the bytes after that are left to the caller.
int32_t CWebDAVParser::ParseContent(const char* data, int32_t length, int32_t& position)
{
    int32_t n = m_contentLength;
    int32_t take = std::min(n - m_bodyReceived, length - position);
    // A negative length (or a position past the data) cannot be a body of any size.
    if (take < 0)
        return kParseBadSize;
    if (n <= 0)
        return kParseBodyComplete;
    if (n > kMaxBodyBytes)
        return kParseNoMemory;
    // Grows to the full announced size in one step; resize keeps the bytes already received and
    // adds the closing zero.
    if (m_bodyCapacity < n) {
        try {
            m_body.resize(static_cast<size_t>(n) + 1, '\0');
        } catch (const std::bad_alloc&) {
            return kParseNoMemory;
        }
        m_bodyCapacity = n;
    }
    if (m_bodyReceived + take > m_bodyCapacity)
        return kParseBadSize;
    std::memcpy(m_body.data() + m_bodyReceived, data + position, static_cast<size_t>(take));
    m_bodyReceived += take;
    position += take;
    return m_bodyReceived < n ? kParseBodyIncomplete : kParseBodyComplete;
}

void CWebDAVParser::GetHttpStatus(WebDAVHttpStatus* status) const
{
    if (status)
        *status = m_status;
}

void CWebDAVParser::ReadResultChildren(const TiXmlElement* result)
{
    // Emptied first, so a reply lacking one of the two elements does not show the previous reply's
    // value.
    m_result = {};
    for (auto* child = result->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (!HasText(child))
            continue;
        if (Named(child, "resultcode"))
            m_result.resultCode = ToInt32(RawText(child));
        else if (Named(child, "message"))
            m_result.message = Text(child, kMessageCapacity);
    }
}

// The element returned lives in the caller's document and dies with it. Mode 1 looks for the body
// element and leaves m_result alone; other modes look for result and fill it.
TiXmlElement* CWebDAVParser::ParseResultElement(TiXmlDocument& document, int mode)
{
    if (m_body.empty())
        return nullptr;
    TiXmlBase::SetCondenseWhiteSpace(false);
    document.Parse(m_body.data(), nullptr, TIXML_ENCODING_UTF8);
    if (mode == 1)
        return document.FirstChildElement("body");
    TiXmlElement* result = document.FirstChildElement("result");
    if (!result)
        return nullptr;
    ReadResultChildren(result);
    return result;
}

// The element returned belongs to m_document, so it is valid only until the next call here or the
// end of the parser. On a parse error, or with no result element, the caller's record is left
// untouched.
TiXmlElement* CWebDAVParser::ParseResultElementAndCopyResponse(WebDAVResultHeader* record)
{
    if (!m_document || m_body.empty())
        return nullptr;
    m_document->Clear();
    TiXmlBase::SetCondenseWhiteSpace(false);
    m_document->Parse(m_body.data(), nullptr, TIXML_ENCODING_UTF8);
    if (m_document->Error())
        return nullptr;
    TiXmlElement* result = m_document->FirstChildElement("result");
    if (!result)
        return nullptr;
    ReadResultChildren(result);
    if (record)
        *record = m_result;
    return result;
}

// Returns 0 only when the message is no notification; without a body element it gives 1 with what
// the head supplied. Fields are written into the existing m_notification, so the path and type
// from the head remain. Where several element names share a field, the later element wins.
int32_t CWebDAVParser::ParseNotifyBody()
{
    if (!m_notify)
        return 0;
    TiXmlDocument document;
    const TiXmlElement* body = ParseResultElement(document, 1);
    if (!body)
        return 1;
    WebDAVNotifyRecord& n = m_notification;
    for (auto* e = body->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (!HasText(e))
            continue;
        const char* raw = RawText(e);
        std::string_view name = e->Value();
        auto path = [&] { return WithoutFinalSlash(Text(e, kPathCapacity)); };
        if (name == "ownership")
            n.ownership = OwnershipCode(raw);
        else if (name == "targetNo")
            n.targetNo = ToInt32(raw);
        else if (name == "msgNo")
            n.msgNo = ToInt32(raw);
        else if (name == "wusernickname")
            n.writerNickname = Text(e, kNameCapacity);
        else if (name == "pwusernickname")
            n.previousWriterNickname = Text(e, kNameCapacity);
        else if (name == "resourcetype")
            n.isFolder = std::strcmp(raw, "collection") == 0;
        else if (name == "date" || name == "createtime")
            ReadDateFormatString(Text(e), n.created);
        else if (name == "accesstime")
            ReadDateFormatString(Text(e), n.accessed);
        else if (name == "modifytime")
            ReadDateFormatString(Text(e), n.modified);
        else if (name == "size")
            n.size = ToInt64(raw);
        else if (name == "userid")
            n.userId = Text(e, kNameCapacity);
        else if (name == "owneridx")
            n.ownerIdx = ToInt32(raw);
        else if (name == "owneridc")
            n.ownerIdc = ToInt32(raw);
        else if (name == "ownerid")
            n.ownerId = Text(e, kNameCapacity);
        else if (name == "ownernickname")
            n.ownerNickname = Text(e, kNameCapacity);
        else if (name == "action")
            n.action = Text(e, 32);
        else if (name == "shareno")
            n.shareNo = ToInt32(raw);
        else if (name == "sharedinfo")
            n.sharedInfo = SharedInfoCode(raw);
        else if (name == "resourceno")
            n.resourceNo = ToInt32(raw);
        else if (name == "sharedfolderpath")
            n.sharedPath = Text(e, kPathCapacity);
        else if (name == "notipath")
            n.sharedPath = path();
        else if (name == "ownerpath") {
            // Drops the first and last characters, so "/docs/" becomes "docs"; a text under two
            // characters gives an empty path.
            std::u16string t = Text(e);
            n.sharedPath = t.size() < 2 ? std::u16string() : Truncated(t.substr(1, t.size() - 2), kPathCapacity);
        } else if (name == "syncorgpath" || name == "orgpath")
            n.sourcePath = path();
        else if (name == "syncdstpath" || name == "dstpath" || name == "subpath")
            n.destinationPath = path();
        else if (name == "clienttype") {
            std::string_view t = raw;
            // "A|B|7" gives "7"; without a bar the whole text is used. At most 11 characters are
            // kept.
            size_t bar = t.rfind('|');
            n.clientType = Utf8ToAnsi(bar == std::string_view::npos ? t : t.substr(bar + 1)).substr(0, 11);
        }
    }
    return 1;
}

} // namespace webdav
