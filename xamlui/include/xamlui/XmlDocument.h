#pragma once

// XML documents of the asset package: the bytes' encoding is worked out (byte-order mark,
// UTF-8 declaration, otherwise code page 949, the package's), the text is turned into UTF-8
// and parsed with RapidXml over 8-bit characters; names and values come out as UTF-16 through
// the helpers below. (RapidXml over 16-bit characters looks its tables up by the low byte, so
// Hangul whose low byte is '<', '&', a blank or 0 would be misread.)

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace XamlUi {

using XmlNodePtr = rapidxml::xml_node<char>*;

// Why a text could not be decoded.
inline constexpr char16_t kUtf16BigEndianRefused[] = u"fileEncoding utf_16be not supported!";

// The document text in UTF-8, or nothing for a refused encoding (UTF-16 big-endian, recorded
// as the last XML error). `bytes` holds `length` bytes; decoding stops at the first zero
// character of the chosen encoding, as for a zero-terminated text.
std::optional<std::string> DecodeXmlText(const uint8_t* bytes, size_t length);

// The last failure recorded by a load on this thread (at most 511 characters).
const std::u16string& XmlLastError();
void SetXmlLastError(std::u16string_view message);

// A file of 1 to 1,048,575 bytes read whole: its size, and in `out` its bytes followed by two
// zero bytes. A file that cannot be opened or read whole, or an empty one: 0 and `out` empty;
// one of 1 MiB or more: its size and `out` empty.
uint64_t ReadWholeFile(const std::u16string& path, std::vector<uint8_t>& out);

// UTF-16 of a node's name and value.
std::u16string NodeName(const rapidxml::xml_node<char>* node);
std::u16string NodeValue(const rapidxml::xml_base<char>* node);

class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // `bytes` holds `length` bytes (a zero-terminated text may pass strlen + 1). 1 when parsed.
    int LoadBuffer(const uint8_t* bytes, size_t length);
    int LoadBuffer(const char* zeroTerminated);
    // 1 when the file was read and parsed; failures leave their reason as the last XML error.
    int LoadFile(const char16_t* path);
    // Parses UTF-8 text as it stands. 1 when parsed.
    int LoadUtf8(std::string text);

    int IsLoaded() const { return m_loaded; }
    // The document node (null before a successful load).
    XmlNodePtr GetDocumentNode();

private:
    int Parse(std::string text);

    int m_loaded { 0 };
    std::string m_text; // parsed in place; the nodes point into it
    std::unique_ptr<rapidxml::xml_document<char>> m_document;
};

// Node functions over parsed documents. Paths are "/"-separated names, exact and
// case-sensitive; a path that starts with "/" is one piece, so it finds nothing.
XmlNodePtr FindNodeByPath(XmlNodePtr context, std::u16string_view path, int create);
std::u16string GetNodeText(XmlNodePtr context, std::u16string_view path, std::u16string_view defaultText);
// A new last child element of `node`, allocated in its document; null when the node does not
// belong to a document.
XmlNodePtr AppendChildElement(XmlNodePtr node, std::u16string_view name, const char16_t* value);

class XmlNode {
public:
    explicit XmlNode(XmlNodePtr node)
        : m_node(node)
    {
    }
    XmlNodePtr Get() const { return m_node; }
    XmlNodePtr AppendChild(std::u16string_view name, const char16_t* value)
    {
        return AppendChildElement(m_node, name, value);
    }

private:
    XmlNodePtr m_node;
};

// Reads one text by a small XPath-like path: names, "..", "@", "@name", and bracketed
// choices name[*], name[index], name[path], name[path=value].
class XmlNavigator {
public:
    XmlNavigator(XmlNodePtr start, std::u16string_view path, int collect);
    // 1 with the selected text in `result`; 0 when a step finds nothing (`result` unchanged).
    int Select(std::u16string& result);
    const std::vector<XmlNodePtr>& Matches() const { return m_matches; }

private:
    bool NextSegment(std::u16string& name, std::u16string& predicate, bool& bracketed);

    std::vector<XmlNodePtr> m_matches;
    XmlNodePtr m_current;
    std::u16string m_path;
    size_t m_position { 0 };
    int m_collect;
};

} // namespace XamlUi
