#pragma once

// Small readers over TinyXML elements shared by the reply routines.

#include "webdav/util/TextRoutines.h"

#include <tinyxml.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace webdav::xml {

// An element "with text" has a first child node; its text is that node's value.
inline bool HasText(const TiXmlElement* e)
{
    return e && e->FirstChild();
}

inline const char* RawText(const TiXmlElement* e)
{
    return HasText(e) ? e->FirstChild()->Value() : "";
}

inline std::u16string Text(const TiXmlElement* e, size_t capacity = 0)
{
    std::u16string text = Utf8ToUtf16(RawText(e));
    return capacity ? Truncated(text, capacity) : text;
}

// atoi/_atoi64 without their overflow: leading digits count, out-of-range values saturate.
inline int64_t ToInt64(const char* text)
{
    if (!text)
        return 0;
    errno = 0;
    long long v = std::strtoll(text, nullptr, 10);
    return static_cast<int64_t>(v);
}

inline int32_t ToInt32(const char* text)
{
    int64_t v = ToInt64(text);
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

inline bool Named(const TiXmlElement* e, const char* name)
{
    return e && std::strcmp(e->Value(), name) == 0;
}

inline char FirstUpper(const char* text)
{
    char c = text ? text[0] : 0;
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

inline int32_t OwnershipCode(const char* text)
{
    return FirstUpper(text) == 'W' ? 7 : 1;
}

inline int32_t SharedInfoCode(const char* text)
{
    switch (FirstUpper(text)) {
    case 'N': return 4;
    case 'S': return 32;
    case 'U': return 8;
    case 'X': return 12;
    default: return 0;
    }
}

inline int32_t YesCode(const char* text)
{
    return std::strcmp(text, "Y") == 0 ? 1 : 0;
}

inline int32_t CollectionCode(const char* text)
{
    return std::strcmp(text, "collection") == 0 ? 1 : 0;
}

inline int32_t CopyrightCode(const char* text)
{
    return FirstUpper(text) == 'Y' ? 0x40000 : 0;
}

inline int32_t VirusCode(const char* text)
{
    switch (FirstUpper(text)) {
    case 'R': return 0x10000;
    case 'Y': return 0x20000;
    default: return 0;
    }
}

// The child elements with text of a parent (none for a null parent), by name.
template <typename F> void ForEachWithText(const TiXmlElement* parent, F&& f)
{
    for (auto* e = parent ? parent->FirstChildElement() : nullptr; e; e = e->NextSiblingElement())
        if (HasText(e))
            f(std::string_view(e->Value()), e, RawText(e));
}

} // namespace webdav::xml
