/*
 * Turns the second start argument into checked key and value pairs, or into nothing. The
 * constructor tests the scheme, has ParseUrl fill m_values, then lets HasValidValues decide
 * m_isUrl; a refused address loses its values, so GetValue answers empty for every key.
 * GetEncodedValue passes a value through PercentEncode for use in a request.
 */
#include "CUrlProtocolMgr.h"

#include "PathText.h"

#include "winutf.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace editor {
namespace {

struct KeyName {
    int id;
    std::u16string_view key;
};
constexpr std::array<KeyName, 4> kKeys { { { CUrlProtocolMgr::kKeyType, u"type" }, { CUrlProtocolMgr::kKeyId, u"id" },
    { CUrlProtocolMgr::kKeyEditId, u"editid" }, { CUrlProtocolMgr::kKeyImageId, u"imageid" } } };

// The album downloader's two kinds and the ids each one reads.
struct TypeRule {
    std::u16string_view type;
    std::array<int, 2> ids;
};
// The 0 fills the slot "edit" does not need, and HasValidValues skips it.
constexpr std::array<TypeRule, 2> kTypes { { { u"edit", { CUrlProtocolMgr::kKeyImageId, 0 } },
    { u"medit", { CUrlProtocolMgr::kKeyId, CUrlProtocolMgr::kKeyEditId } } } };

// 18 digits always fit the album's 64-bit ids.
constexpr size_t kMaxIdDigits = 18;

// Only ASCII digits pass, so signs, spaces and an empty or missing value are refused.
bool IsDecimal(const std::u16string& text)
{
    return !text.empty() && text.size() <= kMaxIdDigits
        && std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Empty pieces are dropped, so separators side by side act as one: "id='5'" split at ' and = gives
// "id" and "5".
std::vector<std::u16string> Split(std::u16string_view text, std::u16string_view separators)
{
    std::vector<std::u16string> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find_first_of(separators, start), text.size());
        // Without a further separator end is the text's size, which makes start pass it and ends
        // the loop.
        if (end > start)
            pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

} // namespace

std::u16string PercentEncode(const std::u16string& value)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::u16string out;
    // The unsigned type keeps c >> 4 within 0 to 15; a signed byte above 127 would index before
    // kHex. "é" is C3 A9 in UTF-8 and becomes "%C3%A9".
    for (unsigned char c : win32::ToUtf8(value)) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += char16_t(c);
        } else {
            out += u'%';
            out += char16_t(kHex[c >> 4]);
            out += char16_t(kHex[c & 0xF]);
        }
    }
    return out;
}

std::u16string IUrlProtocolParameter::GetEncodedValue(int keyId) const
{
    return PercentEncode(GetValue(keyId));
}

CUrlProtocolMgr::CUrlProtocolMgr(const std::vector<std::u16string>& arguments) : IUrlProtocolParameter(arguments)
{
    if (arguments.size() > 1)
        m_url = arguments[1];
    // The scheme must start the argument: an address buried in other text is not one.
    if (AsciiLower(m_url).rfind(kScheme, 0) == 0 && ParseUrl() == 1)
        m_isUrl = HasValidValues();
    if (!m_isUrl)
        m_values.clear();
}

std::u16string CUrlProtocolMgr::Name() const
{
    return m_isUrl ? m_url : u"DIZ://";
}

int CUrlProtocolMgr::Execute()
{
    m_layoutStart = false;
    m_openStart = true;
    return kStartUrl;
}

// Keys outside kKeys may be stored by ParseUrl but cannot be read from here.
std::u16string CUrlProtocolMgr::GetValue(int keyId) const
{
    for (const KeyName& key : kKeys) {
        if (key.id != keyId)
            continue;
        const auto found = m_values.find(std::u16string(key.key));
        return found == m_values.end() ? std::u16string() : found->second;
    }
    return {};
}

int CUrlProtocolMgr::ParseUrl()
{
    m_values.clear();
    const size_t marker = m_url.find(u"://");
    if (marker == std::u16string::npos)
        return 0;
    std::u16string rest;
    // Slashes and quotes go wherever they stand, so "type=edit&imageid=12/" still yields the
    // number 12.
    for (char16_t c : m_url.substr(marker + 3))
        if (c != u'/' && c != u'"')
            rest += c;
    const size_t first = std::find_if_not(rest.begin(), rest.end(), IsBlank) - rest.begin();
    const size_t last = std::find_if_not(rest.rbegin(), rest.rend(), IsBlank).base() - rest.begin();
    rest = first < last ? rest.substr(first, last - first) : std::u16string();
    for (const std::u16string& token : Split(rest, u"&")) {
        const std::vector<std::u16string> pieces = Split(token, u"'=");
        // A token needs exactly one key and one value: "id=" gives one piece and "a=b=c" three,
        // and both are ignored. A repeated key keeps its last value.
        if (pieces.size() == 2)
            m_values[pieces[0]] = pieces[1];
    }
    return 1;
}

bool CUrlProtocolMgr::HasValidValues() const
{
    const std::u16string type = GetValue(kKeyType);
    for (const TypeRule& rule : kTypes) {
        if (type != rule.type)
            continue;
        // For "medit" both id and editid must be numbers; one missing refuses the whole address.
        for (int id : rule.ids)
            if (id != 0 && !IsDecimal(GetValue(id)))
                return false;
        return true;
    }
    return false;
}

} // namespace editor
