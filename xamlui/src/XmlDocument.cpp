/*
 * Turns XML bytes in several encodings into a rapidxml tree and reads it back as UTF-16. Input is
 * first decoded to UTF-8, then parsed in place, so the nodes point into text held by the document
 * and last only until the next parse. FindNodeByPath follows plain child names and can create
 * missing ones, while XmlNavigator also handles parents, attributes and bracketed conditions.
 * Loaders return 0 on failure, and several of them leave a message for the calling thread.
 */
#include "xamlui/XmlDocument.h"

#include "fileapi.h"
#include "handleapi.h"
#include "stringapiset.h"
#include "winutf.h"

#include <algorithm>
#include <cstring>

namespace XamlUi {

namespace {

// The package's code page: documents without a mark or UTF-8 declaration are in it.
constexpr UINT kPackageCodePage = 949;
// Upper limit in bytes on how much of the text before the first "?>" is searched for an encoding
// name.
constexpr size_t kDeclarationReach = 260;
constexpr size_t kLastErrorCapacity = 511;
// Files of 1,048,576 bytes or more are not read; ReadWholeFile reports only their size.
constexpr uint64_t kMaxXmlFileSize = 1u << 20;

// One message for each thread, so parallel loads do not overwrite each other's error.
thread_local std::u16string t_lastError;

std::string Utf8FromCodePage(const char* text, size_t length)
{
    // MultiByteToWideChar treats a length of zero as an error, so empty text is answered here.
    if (length == 0)
        return {};
    // The first call only measures and the second fills the buffer. With an explicit length no
    // terminator is counted or written.
    int wide = MultiByteToWideChar(kPackageCodePage, 0, text, static_cast<int>(length), nullptr, 0);
    if (wide <= 0)
        return {};
    std::u16string out(static_cast<size_t>(wide), u'\0');
    MultiByteToWideChar(kPackageCodePage, 0, text, static_cast<int>(length), out.data(), wide);
    return win32::ToUtf8(out);
}

// Lower-cases the ASCII letters of a code page 949 text, leaving double-byte characters (whose
// second byte may look like a letter) alone.
std::string LowerMultibyte(std::string_view text)
{
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        auto c = static_cast<unsigned char>(out[i]);
        // For the bytes B0 41 42 the pair B0 41 is stepped over and only 42 is lowered, giving B0
        // 41 62. Lowering the 41 would turn the pair into a different character.
        if (c >= 0x81 && i + 1 < out.size()) {
            ++i;
            continue;
        }
        if (c >= 'A' && c <= 'Z')
            out[i] = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool DeclaresUtf8(std::string_view text)
{
    // Without a closing "?>" there is no declaration to trust, and the text falls through to the
    // package code page.
    size_t end = text.find("?>");
    if (end == std::string_view::npos)
        return false;
    std::string declaration = LowerMultibyte(text.substr(0, std::min(end, kDeclarationReach)));
    size_t at = declaration.find("utf-8");
    if (at == std::string::npos)
        at = declaration.find("utf8");
    return at != std::string::npos && at != 0;
}

bool IsTextNode(const rapidxml::xml_node<char>* node)
{
    // Null is accepted, so TextOf can pass the result of first_node() without a check of its own.
    return node && (node->type() == rapidxml::node_data || node->type() == rapidxml::node_cdata);
}

std::u16string TextOf(const rapidxml::xml_node<char>* node, std::u16string_view fallback)
{
    if (!node)
        return std::u16string(fallback);
    if (IsTextNode(node))
        return NodeValue(node);
    // Only the first child counts. <a>x<b/>y</a> gives x, while <a><b/>y</a> and an empty <a></a>
    // give the fallback, just as a missing node does.
    if (IsTextNode(node->first_node()))
        return NodeValue(node->first_node());
    return std::u16string(fallback);
}

std::u16string Trim(std::u16string_view text, std::u16string_view characters = u" \t\r\n")
{
    // Once a first kept character exists, the search from the end must succeed too, so only this
    // result needs a test.
    size_t first = text.find_first_not_of(characters);
    if (first == std::u16string_view::npos)
        return {};
    size_t last = text.find_last_not_of(characters);
    return std::u16string(text.substr(first, last - first + 1));
}

} // namespace

std::optional<std::string> DecodeXmlText(const uint8_t* bytes, size_t length)
{
    // Null input is an empty text, not an error; nullopt is kept for the refused byte order. Byte
    // order marks are tested before the declaration, and the code page is the last resort.
    if (!bytes)
        return std::string();
    if (length >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        SetXmlLastError(kUtf16BigEndianRefused);
        return std::nullopt;
    }
    if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        std::u16string text;
        // Starts after the mark and takes little-endian pairs: FF FE 41 00 42 00 gives AB. An odd
        // last byte is ignored, and a zero character ends the text.
        for (size_t i = 2; i + 1 < length; i += 2) {
            char16_t c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
            if (c == 0)
                break;
            text.push_back(c);
        }
        return win32::ToUtf8(text);
    }
    // 8-bit texts end at their first zero byte.
    const char* text = reinterpret_cast<const char*>(bytes);
    size_t end = std::find(bytes, bytes + length, 0) - bytes;
    if (end >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return win32::ToUtf8(win32::FromUtf8(std::string_view(text + 3, end - 3)));
    std::string_view whole(text, end);
    if (DeclaresUtf8(whole))
        return win32::ToUtf8(win32::FromUtf8(whole));
    return Utf8FromCodePage(text, end);
}

const std::u16string& XmlLastError()
{
    return t_lastError;
}

void SetXmlLastError(std::u16string_view message)
{
    // Longer messages are cut to 511 characters; substr accepts shorter ones unchanged.
    t_lastError.assign(message.substr(0, kLastErrorCapacity));
}

uint64_t ReadWholeFile(const std::u16string& path, std::vector<uint8_t>& out)
{
    // The return value alone does not show success. Zero means failure or an empty file, and a
    // size with out left empty means the file is too large. A 100-byte file that loads returns 100
    // and leaves 102 bytes in out.
    out.clear();
    HANDLE file = CreateFileW(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    LARGE_INTEGER size {};
    uint64_t result = 0;
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0) {
        auto bytes = static_cast<uint64_t>(size.QuadPart);
        if (bytes >= kMaxXmlFileSize) {
            result = bytes;
        } else {
            // The two extra zero bytes terminate 8-bit text as well as UTF-16 text.
            std::vector<uint8_t> buffer(bytes + 2, 0);
            DWORD read = 0;
            // A short read counts as failure, and out stays empty because the buffer is handed
            // over only here.
            if (ReadFile(file, buffer.data(), static_cast<DWORD>(bytes), &read, nullptr) && read == bytes) {
                out = std::move(buffer);
                result = bytes;
            }
        }
    }
    CloseHandle(file);
    return result;
}

std::u16string NodeName(const rapidxml::xml_node<char>* node)
{
    if (!node)
        return {};
    // The stored size is a byte count of UTF-8, so no terminator is relied on.
    return win32::FromUtf8(std::string_view(node->name(), node->name_size()));
}

std::u16string NodeValue(const rapidxml::xml_base<char>* node)
{
    if (!node)
        return {};
    return win32::FromUtf8(std::string_view(node->value(), node->value_size()));
}

// ---- XmlDocument -------------------------------------------------------------------------

XmlDocument::XmlDocument() = default;
XmlDocument::~XmlDocument() = default;

int XmlDocument::Parse(std::string text)
{
    m_loaded = 0;
    // Replacing the tree first means that the old nodes are gone before the text they point into
    // is overwritten.
    m_document = std::make_unique<rapidxml::xml_document<char>>();
    m_text = std::move(text);
    // The parser modifies this buffer and the nodes keep pointers into it, so m_text must not
    // change while the tree is in use. The added zero marks the end for the parser.
    m_text.push_back('\0');
    try {
        m_document->parse<0>(m_text.data());
    } catch (const rapidxml::parse_error& error) {
        std::u16string message = win32::AnsiToWide(error.what());
        // The error position points into m_text, so the message is built before anything else
        // touches that text. At most 1024 bytes of context are converted, and SetXmlLastError then
        // shortens the whole.
        if (const char* where = error.where<char>())
            message += win32::FromUtf8(std::string_view(where, std::min<size_t>(std::strlen(where), 1024)));
        SetXmlLastError(message);
        // Drops the partly built tree, leaving no nodes to hand out.
        m_document.reset();
        return 0;
    }
    m_loaded = 1;
    return m_loaded;
}

int XmlDocument::LoadBuffer(const uint8_t* bytes, size_t length)
{
    // Cleared before the input is checked, so a failed load makes GetDocumentNode return null even
    // if an earlier tree is still held.
    m_loaded = 0;
    if (!bytes || length == 0)
        return 0;
    auto text = DecodeXmlText(bytes, length);
    if (!text)
        return 0;
    return Parse(std::move(*text));
}

int XmlDocument::LoadBuffer(const char* zeroTerminated)
{
    if (!zeroTerminated)
        return 0;
    size_t length = std::strlen(zeroTerminated);
    if (length >= 2 && static_cast<uint8_t>(zeroTerminated[0]) == 0xFF
        && static_cast<uint8_t>(zeroTerminated[1]) == 0xFE) {
        // A UTF-16 text ends at its first zero character, not at its first zero byte.
        length = 2;
        // For FF FE 41 00 00 00 strlen stops at 3, in the middle of a character. This loop moves
        // in pairs from 2 to 4 and stops at the zero pair, giving a length of 4.
        while (zeroTerminated[length] || zeroTerminated[length + 1])
            length += 2;
    }
    return LoadBuffer(reinterpret_cast<const uint8_t*>(zeroTerminated), length);
}

int XmlDocument::LoadUtf8(std::string text)
{
    // No decoding takes place, so the text must already be UTF-8 whatever its declaration says.
    return Parse(std::move(text));
}

int XmlDocument::LoadFile(const char16_t* path)
{
    // A null path leaves an earlier document loaded; failures after this point drop it.
    if (!path)
        return 0;
    m_loaded = 0;
    std::vector<uint8_t> bytes;
    uint64_t size = ReadWholeFile(path, bytes);
    // Tests the bytes and not the size, because an oversized file reports its size without
    // content. The path itself serves as the error message.
    if (bytes.empty()) {
        SetXmlLastError(path);
        return 0;
    }
    if (size < 3) {
        SetXmlLastError(u"xml fileSize less than 3");
        return 0;
    }
    // The length includes the two added zeros, at which the decoder stops.
    return LoadBuffer(bytes.data(), bytes.size());
}

XmlNodePtr XmlDocument::GetDocumentNode()
{
    // This is the document node, so the root element is one of its children.
    return m_loaded ? m_document.get() : nullptr;
}

// ---- node functions ----------------------------------------------------------------------

XmlNodePtr FindNodeByPath(XmlNodePtr context, std::u16string_view path, int create)
{
    if (!context || path.empty())
        return nullptr;
    std::vector<std::u16string_view> pieces;
    // A path with a leading slash is not split; it is looked up as one name.
    if (path.front() == u'/') {
        pieces.push_back(path);
    } else {
        size_t start = 0;
        for (;;) {
            size_t slash = path.find(u'/', start);
            // "a/b" gives a and b. "a/" gives a and an empty piece, and an empty piece ends the
            // lookup with null.
            pieces.push_back(
                path.substr(start, slash == std::u16string_view::npos ? std::u16string_view::npos : slash - start));
            if (slash == std::u16string_view::npos)
                break;
            start = slash + 1;
        }
    }
    XmlNodePtr node = context;
    for (auto piece : pieces) {
        if (piece.empty())
            return nullptr;
        std::string name = win32::ToUtf8(piece);
        XmlNodePtr child = node->first_node(name.c_str(), name.size());
        // Only levels that are missing are added; where several siblings share a name, the first
        // is used.
        if (!child && create)
            child = AppendChildElement(node, piece, nullptr);
        if (!child)
            return nullptr;
        node = child;
    }
    return node;
}

std::u16string GetNodeText(XmlNodePtr context, std::u16string_view path, std::u16string_view defaultText)
{
    // Passing 0 keeps a read from adding nodes to the tree.
    return TextOf(FindNodeByPath(context, path, 0), defaultText);
}

XmlNodePtr AppendChildElement(XmlNodePtr node, std::u16string_view name, const char16_t* value)
{
    if (!node)
        return nullptr;
    // Nodes and strings are allocated from the document's pool so that they live as long as the
    // tree. A node detached from a document has no such pool and is refused.
    XmlNodePtr top = node;
    while (top->parent())
        top = top->parent();
    if (top->type() != rapidxml::node_document)
        return nullptr;
    auto* document = static_cast<rapidxml::xml_document<char>*>(top);
    std::string name8 = win32::ToUtf8(name);
    // The extra byte copies the terminator, while the size given to the node leaves it out.
    char* storedName = document->allocate_string(name8.c_str(), name8.size() + 1);
    XmlNodePtr element = document->allocate_node(rapidxml::node_element, storedName, nullptr, name8.size());
    if (value) {
        std::string value8 = win32::ToUtf8(value);
        element->value(document->allocate_string(value8.c_str(), value8.size() + 1), value8.size());
    }
    node->append_node(element);
    return element;
}

// ---- XmlNavigator ------------------------------------------------------------------------

XmlNavigator::XmlNavigator(XmlNodePtr start, std::u16string_view path, int collect)
    : m_current(start)
    , m_path(path)
    , m_collect(collect)
{
}

// Cuts the next step off the path and moves m_position past it. "items/item[2]/@id" gives items,
// then item with the predicate 2, then @id. It returns false at the end, on an unclosed bracket or
// on an empty name; the last two also move to the end, so Select treats the path as finished.
bool XmlNavigator::NextSegment(std::u16string& name, std::u16string& predicate, bool& bracketed)
{
    if (m_position == 0 && !m_path.empty() && m_path[0] == u'/')
        m_position = 1;
    if (m_position >= m_path.size())
        return false;
    size_t slash = m_path.find(u'/', m_position);
    size_t bracket = m_path.find(u'[', m_position);
    // A bracket belongs to this step only if it comes before the next slash. In "a/b[1]" the first
    // step is plain a; in "a[b/c=1]/d" the slash at 3 follows the bracket at 1, so b/c=1 stays
    // whole as the predicate.
    bracketed = bracket != std::u16string::npos && bracket != 0 && (slash == std::u16string::npos || bracket < slash);
    if (bracketed) {
        size_t close = m_path.find(u']', bracket);
        if (close == std::u16string::npos) {
            m_position = m_path.size();
            return false;
        }
        name = Trim(std::u16string_view(m_path).substr(m_position, bracket - m_position));
        predicate = Trim(std::u16string_view(m_path).substr(bracket + 1, close - bracket - 1));
        m_position = close + 1;
        // Skips the separator after the bracket; otherwise the next step would have an empty name
        // and end the path.
        if (m_position < m_path.size() && m_path[m_position] == u'/')
            ++m_position;
    } else if (slash != std::u16string::npos) {
        name = Trim(std::u16string_view(m_path).substr(m_position, slash - m_position));
        m_position = slash + 1;
    } else {
        name = Trim(std::u16string_view(m_path).substr(m_position));
        m_position = m_path.size();
    }
    if (name.empty()) {
        m_position = m_path.size();
        return false;
    }
    return true;
}

int XmlNavigator::Select(std::u16string& result)
{
    for (;;) {
        if (!m_current)
            return 0;
        std::u16string name, predicate;
        bool bracketed = false;
        // Reaching the end counts as success even when the node has no text, so 1 says that the
        // node exists. Predicates without a value depend on this.
        if (!NextSegment(name, predicate, bracketed)) {
            result = TextOf(m_current, u"");
            return 1;
        }
        if (!bracketed) {
            if (name == u"..") {
                m_current = m_current->parent();
                if (!m_current)
                    return 0;
            } else if (name == u"@") {
                result = TextOf(m_current, u"");
                return 1;
            } else if (name[0] == u'@') {
                // An attribute has no children to walk into, so it ends the search and later steps
                // are not read.
                std::string attributeName = win32::ToUtf8(std::u16string_view(name).substr(1));
                auto* attribute = m_current->first_attribute(attributeName.c_str(), attributeName.size());
                if (!attribute)
                    return 0;
                result = NodeValue(attribute);
                return 1;
            } else {
                std::string childName = win32::ToUtf8(name);
                // Follows the first child of this name only. If the rest of the path fails beneath
                // it, later siblings are not tried.
                XmlNodePtr child = m_current->first_node(childName.c_str(), childName.size());
                if (!child)
                    return 0;
                m_current = child;
            }
            continue;
        }

        std::vector<XmlNodePtr> candidates;
        std::string wanted = win32::ToUtf8(name);
        for (XmlNodePtr child = m_current->first_node(); child; child = child->next_sibling()) {
            if (child->type() != rapidxml::node_element)
                continue;
            if (name == u"*" || std::string_view(child->name(), child->name_size()) == wanted)
                candidates.push_back(child);
        }
        // Matches of an earlier bracketed step are dropped, so m_matches ends up describing the
        // last one.
        if (m_collect)
            m_matches.clear();
        // Empty brackets pass this test too and select index 0.
        bool digits
            = std::all_of(predicate.begin(), predicate.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
        if (predicate == u"*") {
            if (candidates.empty())
                return 0;
            m_current = candidates.front();
            if (m_collect)
                m_matches = candidates;
        } else if (digits) {
            size_t index = 0;
            // Indexes count from zero, so item[0] is the first. The cap keeps index * 10 from
            // overflowing on a long run of digits, and the capped number is still far beyond the
            // candidate count.
            for (char16_t c : predicate)
                index = std::min<size_t>(index * 10 + (c - u'0'), SIZE_MAX / 20);
            if (index >= candidates.size())
                return 0;
            m_current = candidates[index];
            if (m_collect)
                m_matches.push_back(m_current);
        } else {
            std::u16string pathPart = predicate, valuePart;
            bool hasValue = false;
            size_t equals = predicate.find(u'=');
            // "id = '5'" becomes the path id and the value 5, with blanks and single quotes
            // trimmed. Without an equals sign after the first character, the whole predicate is a
            // path that only has to exist.
            if (equals != std::u16string::npos && equals > 0) {
                pathPart = Trim(std::u16string_view(predicate).substr(0, equals));
                valuePart = Trim(Trim(std::u16string_view(predicate).substr(equals + 1)), u"'");
                hasValue = true;
            }
            XmlNodePtr first = nullptr;
            for (XmlNodePtr candidate : candidates) {
                // Each candidate is tested by a navigator of its own that starts at it, so a
                // condition can name a child, a deeper path or an attribute such as @id. It does
                // not collect, and m_matches belongs to the outer search.
                XmlNavigator inner(candidate, pathPart, 0);
                std::u16string text;
                if (inner.Select(text) != 1 || (hasValue && text != valuePart))
                    continue;
                if (!first)
                    first = candidate;
                if (!m_collect)
                    break;
                m_matches.push_back(candidate);
            }
            if (!first)
                return 0;
            // The remaining path continues from the first match, even when several were collected.
            m_current = first;
        }
    }
}

} // namespace XamlUi
